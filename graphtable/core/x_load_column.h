#pragma once
// Reads a stored column of any kind: the base fields and, from the tags
// only some kinds write, an angle format, a physical-quantity format or a
// link template. CreateColumn makes the column of the kind those show.

#include "base/geometry/angle_formatter.h"
#include "base/persist/load_data.h"
#include "graphtable/core/x_column.h"
#include "platform/sv/link.h"

#include <memory>

class PhysQuanFormatter;
class XLoader;

class XLoadColumn : public SV::LinkHdl, public XColumn
{
public:
    class AngleFormatterLoadData : public XLoadData, public AngleFormatter
    {
    public:
        AngleFormatterLoadData(FMT format, short precision) : AngleFormatter(format, precision) {}
    };

    class URLLinkLoadData : public XLoadData
    {
    public:
        URLLinkLoadData() = default;
        explicit URLLinkLoadData(const SV::String& link) : m_link(link) {}
        const SV::String& GetLink() const { return m_link; }
        SV::String& Link() { return m_link; }

    private:
        SV::String m_link;
    };

    XLoadColumn();
    XLoadColumn(const XLoadColumn& other);
    ~XLoadColumn() override;

    // The base tags, and when reading tags 18, 19 and 20 (the last of them
    // read wins).
    void Registrate(XLoadList* list, short access, void* user) override;
    std::unique_ptr<XColumn> Clone() const override;
    // A physical-quantity, angle or URL column from the base fields when the
    // extra data say so, else a plain column; then pasted from this one.
    std::unique_ptr<XColumn> CreateColumn() const;

    const XLoadData* GetExtraData() const { return m_extra.get(); }
    const AngleFormatter* GetAngleFormatter() const;
    const PhysQuanFormatter* GetPhysQuanFormatter() const;
    const URLLinkLoadData* GetUrlLinkData() const;

private:
    void ReadAngle(XLoader* loader, void*);
    void ReadPhysQuan(XLoader* loader, void*);
    void ReadUrl(XLoader* loader, void*);

    std::unique_ptr<XLoadData> m_extra;
};
