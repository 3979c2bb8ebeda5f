#pragma once
// The "Export Options" dialog shown before an interactive text export: the
// information block and header line, all or the selected rows and columns,
// the list and the decimal delimiter.

#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>

class TableVisibleExportParameter;

namespace SV {
class CancelButton;
class CheckBox;
class FixedLine;
class GroupBox;
class OKButton;
class PushButton;
class RadioButton;
} // namespace SV

class DlgReportExportOptions : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_DIALOG = 1106,
        CHECK_HEADER = 1,
        CHECK_PARAMETER = 2,
        RADIO_ALL_ROWS = 1,
        RADIO_SELECTED_ROWS = 2,
        RADIO_ALL_COLUMNS = 3,
        RADIO_SELECTED_COLUMNS = 4,
        RADIO_POINT = 5,
        RADIO_DECIMAL_COMMA = 6,
        RADIO_TAB = 7,
        RADIO_COMMA = 8,
        RADIO_SEMICOLON = 9,
    };

    // Centred on the parent; the title is the name, a blank and the
    // resource title.
    static DlgReportExportOptions* Create(SV::Window* parent, const SV::String& name);
    ~DlgReportExportOptions() override;

    void SetExportInfo(const TableVisibleExportParameter& parameter, bool selectedColumns);
    void GetExportInfo(TableVisibleExportParameter& parameter) const;

    SV::RadioButton* GetRadio(uint16_t id) const;
    SV::CheckBox* GetCheck(uint16_t id) const;
    SV::PushButton* GetDefaultButton() const { return m_defaults; }

private:
    DlgReportExportOptions(SV::Window* parent, const SV::String& name);
    int32_t DefaultClickHdl(SV::PushButton* button);

    SV::CheckBox* m_parameter;
    SV::CheckBox* m_header;
    SV::RadioButton* m_radios[9];
    SV::GroupBox* m_groups[3];
    SV::PushButton* m_defaults;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::FixedLine* m_line;
};
