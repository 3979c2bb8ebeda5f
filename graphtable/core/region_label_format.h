#pragma once
// The text label an evaluation draws next to each of its objects on the
// image (a region, a spot, a band): which result columns make up its lines,
// what each line shows (name, value, unit), the font and how the label is
// drawn. Stored with the evaluation and as keys of the module's ini group.

#include "base/persist/load_data.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class ReportColumns;
class ReportInterface;
class XAppExtension;
class XColumn;
class XLoader;

class RegionLabelFormat : public SV::LinkHdl, public XLoadData
{
public:
    // Label flags: what a line shows.
    enum : int32_t
    {
        LABEL_UNIT = 0x01,
        LABEL_VALUE = 0x02,
        LABEL_NAME = 0x04,
        LABEL_BRACKETS = 0x08,
        LABEL_PLAIN = 0x10,
        LABEL_PLAIN_WITHOUT_DOUBLES = 0x20,
        LABEL_TRIM = 0x40,
        LABEL_DEFAULT = 0xF2,
    };
    // Draw flag of a transparent label background (follows the font).
    static constexpr int32_t DRAW_TRANSPARENT = 0x1000;

    enum : int
    {
        TAG_FONT = 1,
        TAG_DRAW_FLAGS = 2,
        TAG_COLUMNS = 3,
        TAG_LABEL_FLAGS = 4,
    };

    RegionLabelFormat();
    RegionLabelFormat(const RegionLabelFormat& other);
    RegionLabelFormat& operator=(const RegionLabelFormat& other);
    ~RegionLabelFormat() override;

    bool operator==(const RegionLabelFormat& other) const;
    bool operator!=(const RegionLabelFormat& other) const { return !(*this == other); }

    void Registrate(XLoadList* list, short access, void* user) override;
    // Keys prefix.Label, .Escape, .Size, .FontMode and .Name of the
    // extension's group; reading takes the current values as defaults.
    void WriteKeys(XAppExtension* ext, const SV::String& prefix) const;
    void ReadKeys(const XAppExtension* ext, const SV::String& prefix);

    bool HasLabel() const { return !m_columns.empty(); }
    bool HasColumn(unsigned long id) const;
    const std::vector<unsigned short>& GetColumnSelection() const { return m_columns; }
    void SetColumnSelection(const std::vector<unsigned short>& ids) { m_columns = ids; }
    void SetColumnsAsString(const SV::String& text);
    SV::String GetColumnsAsString() const;

    int32_t GetDrawFlags() const { return m_drawFlags; }
    // Also sets the font's transparency from 0x1000.
    void SetDrawFlags(long flags);
    void SetDrawFlags(long bits, bool on);
    void AddDrawFlags(long bits) { SetDrawFlags(bits, true); }
    void ClearDrawFlags(long bits) { SetDrawFlags(bits, false); }
    bool HasDrawFlags(long bits) const;

    int32_t GetLabelFlags() const { return m_labelFlags; }
    void SetLabelFlags(long flags) { m_labelFlags = static_cast<int32_t>(flags); }
    void SetLabelFlags(long bits, bool on);
    void AddLabelFlags(long bits) { SetLabelFlags(bits, true); }
    void ClearLabelFlags(long bits) { SetLabelFlags(bits, false); }
    bool HasLabelFlags(long bits) const;

    const SV::Font& GetFont() const { return m_font; }
    // Draw flag 0x1000 follows the font's transparency.
    void SetFont(const SV::Font& font);

    // The label of one object (row data), one line per listed column; flags
    // 0 means the format's own.
    SV::String GetLabelText(int32_t row, const ReportColumns& columns, const ReportInterface* iface,
                            long flags) const;
    // Every listed column's name and bracketed unit, one per line.
    SV::String GetLegendText(const ReportColumns& columns, const ReportInterface* iface) const;
    // Whether one of the label's columns has a value for the row: false when
    // every one shows that it has none ("--", "not def.", "-"), or when the
    // label names no column that exists.
    bool HasValueIn(int32_t row, const ReportColumns& columns, const ReportInterface* iface) const;

protected:
    SV::String GetOneLabelLine(const XColumn* column, int32_t row, const ReportInterface* iface,
                               long flags) const;

private:
    void ColumnsLink(XLoader* loader, bool write);

    std::vector<unsigned short> m_columns;
    int32_t m_labelFlags = LABEL_DEFAULT;
    int32_t m_drawFlags = DRAW_TRANSPARENT;
    SV::Font m_font;
};
