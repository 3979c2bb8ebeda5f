#pragma once
// The text-export settings of an audit trail: the text settings of an
// export (id -1) and the heading the text form begins with, the trail path
// of the evaluation being exported (empty for the clipboard).

#include "framework/data/ascii_export_parameter.h"
#include "platform/sv/sv_string.h"

class AuditTrailExportInfo : public AsciiExportParameter
{
public:
    AuditTrailExportInfo() : AsciiExportParameter(short(-1)) {}
    explicit AuditTrailExportInfo(const SV::String& heading)
        : AsciiExportParameter(short(-1)), m_heading(heading)
    {
    }

    const SV::String& GetHeading() const { return m_heading; }
    void SetHeading(const SV::String& heading) { m_heading = heading; }

private:
    SV::String m_heading;
};
