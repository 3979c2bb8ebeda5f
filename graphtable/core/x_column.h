#pragma once
// One column of a result table: identity (id, alias), cell type, header
// (name and unit), display state, order and widths in character units, and
// the precision and factor of its numbers. Columns persist in the binary
// tagged format as part of their table, describe themselves in a parameter
// text and a short settings text (kept in ini keys), and get their cells
// from the report interface.

#include "base/persist/load_data.h"
#include "framework/data/x_tracked.h"
#include "graphtable/core/cell_value.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ReportInterface;

namespace SV {
class OutputDevice;
class Window;
} // namespace SV

class XColumn : public XLoadData, public XTrackable
{
public:
    // Flag bits.
    enum : uint16_t
    {
        COL_NOT_SORTABLE = 0x0002,
        COL_VISIBLE = 0x0004,
        COL_PERCENT = 0x0008,
        COL_NO_SETTINGS = 0x0010,
        COL_FIXED_WIDTH = 0x0020,
        COL_EXPORT = 0x0040,
        COL_EDITABLE = 0x0080,
        COL_DISABLED = 0x0100,
        COL_FOREIGN = 0x1000,
        COL_CALCULATED = 0x2000,
        COL_HEADER_CHANGED = 0x4000,
        COL_USER_CHANGED = 0x8000,
    };

    // Tags of the binary tagged format.
    enum : int
    {
        TAG_ID = 1,
        TAG_NAME = 2,
        TAG_PRECISION = 3,
        TAG_WIDTH = 4,
        TAG_INDEX = 5,
        TAG_FACTOR = 11,
        TAG_FLAGS = 12,
        TAG_UNIT = 13,
        TAG_TYPE = 14,
        TAG_ALIAS_ID = 16,
        TAG_ALIAS = 17,
        TAG_ANGLE = 18,
        TAG_PHYSQUAN = 19,
        TAG_URL = 20,
        TAG_SUB_WIDTH = 21,
    };

    XColumn();
    XColumn(unsigned short id, short type, const SV::String& name, short precision, short index,
            int width, unsigned short flags);
    XColumn(const XColumn& other);
    XColumn& operator=(const XColumn& other) = default;
    ~XColumn() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    static SV::String ClassName() { return "XColumn"; }
    virtual SV::String Name() const;
    // A new copy of the same kind.
    virtual std::unique_ptr<XColumn> Clone() const;
    // The full parameter text: kind name and twelve fields, each token
    // followed by one blank; blanks in texts become the character 1.
    virtual SV::String GetParameter() const;
    virtual void SetParameter(const SV::String& text);
    // The settings text "code;sub width;precision;index;" (code 1 shown plus
    // 4 exported).
    virtual SV::String ToColString() const;
    // Ignored unless the text has four ";" fields.
    virtual void FromColString(const SV::String& text);
    // Flags, precision, index and widths of src.
    virtual void Paste(const XColumn& src);
    virtual SV::String GetName() const;
    // An empty cell of the column's type and precision.
    virtual CellValue InitialCellValue() const;
    virtual void ChangePrecision(int precision);
    virtual void Click(const int32_t& row, const ReportInterface* iface) const;
    virtual bool SetCellPointer(const int32_t& row, const ReportInterface* iface,
                                SV::Window* window) const;
    // Asks the interface for the cell of this column in the row.
    virtual void GetCellValue(const int32_t& row, const ReportInterface* iface,
                              CellValue& cell) const;

    unsigned short Id() const { return m_id; }
    void SetId(unsigned short id) { m_id = id; }
    short GetSubCount() const { return m_subCount; }
    void SetSubCount(short n);
    short GetSubId() const { return m_subId; }
    // Const: the sub-column in hand while cells and headers are produced.
    void SetSubId(short sub) const { m_subId = sub; }
    short GetCellType() const { return m_cellType; }
    void SetCellType(short type) { m_cellType = type; }
    unsigned short GetFlags() const { return m_flags; }
    void SetFlags(unsigned short flags) { m_flags = flags; }
    bool HasSomeFlags(unsigned short bits) const { return (m_flags & bits) != 0; }
    bool HasAllFlags(unsigned short bits) const { return (m_flags & bits) == bits; }
    void AddFlags(unsigned short bits) { m_flags = static_cast<unsigned short>(m_flags | bits); }
    void ClearFlags(unsigned short bits) { m_flags = static_cast<unsigned short>(m_flags & ~bits); }
    void SetVisible(bool on) { on ? AddFlags(COL_VISIBLE) : ClearFlags(COL_VISIBLE); }
    void SetForExport(bool on) { on ? AddFlags(COL_EXPORT) : ClearFlags(COL_EXPORT); }
    // Shown: visible and not disabled.
    bool IsVisible() const { return (m_flags & (COL_VISIBLE | COL_DISABLED)) == COL_VISIBLE; }
    bool IsForExport() const { return HasSomeFlags(COL_EXPORT); }
    bool IsSortable() const { return !HasSomeFlags(COL_NOT_SORTABLE); }
    bool HasSettings() const { return !HasSomeFlags(COL_NO_SETTINGS); }
    bool IsEditable() const { return HasSomeFlags(COL_EDITABLE); }
    bool IsDisabled() const { return HasSomeFlags(COL_DISABLED); }

    // Name and unit changes mark the header as changed (0x4000).
    void SetName(const SV::String& name);
    const SV::String& GetUnitWithoutBrackets() const { return m_unit; }
    void SetUnit(const SV::String& unit, double factor);
    // The alias, or the name when there is none.
    SV::String GetAlias() const;
    short GetAliasId() const { return m_aliasId; }
    void SetAlias(const SV::String& alias, short aliasId);
    // "name [unit]", or the name alone.
    SV::String GetHeader() const;
    // "[unit]", or empty.
    SV::String GetUnit() const;

    short GetIndex() const { return m_index; }
    void SetIndex(short index) { m_index = index; }
    short GetPos() const { return m_pos; }
    void SetPos(short pos) { m_pos = pos; }
    short GetFullWidth() const { return m_fullWidth; }
    void SetFullWidth(int width);
    short GetSubWidth() const { return m_subWidth; }
    void SetSubWidth(int width);
    int GetPrecision() const { return m_precision; }
    double GetFactor() const { return m_factor; }
    void SetFactor(double factor) { m_factor = factor; }

    // The cell of the row as text, and as fixed-width text.
    SV::String GetCellText(const int32_t& row, const ReportInterface* iface) const;
    SV::String GetCellTextFormatted(const int32_t& row, const ReportInterface* iface, int intWidth,
                                    int fracWidth) const;
    // Widens the column to its header text and to its widest value (a
    // width the user fixed is kept unless header or values need more).
    void RecalcWidth(const SV::OutputDevice& device, int charWidth, int headerRows);

    // The digits before the point of the largest value of an integral: the
    // sum of a whole 10,000 x 10,000 image of 16-bit levels, 6,553,500,000,000.
    static constexpr short FULL_INTEGRAL_DIGITS = 13;
    // The widest value a cell of the column shows, so that fitting the
    // column to its header never cuts a value: a number of so many digits
    // before the point, with a sign and the decimals of the column's
    // precision, or a text (for a text column, or a value column whose
    // cells are texts). Number columns hold a whole integral unless their
    // module gives them less; text columns hold their header only.
    void SetWidestValue(short digits);
    void SetWidestValue(const SV::String& text);
    // The widest cell text as the column shows it now; empty when the
    // header alone sizes the column.
    virtual SV::String GetWidestValue() const;

protected:
    // Reads the base fields of a parameter text; returns the number of the
    // token after the last one read, where the kinds find their own fields.
    int ReadParameterTokens(const SV::String& text);
    // The base parameter text with the kind's name as first token.
    SV::String WriteParameterTokens() const;
    // Full width from the sub width and count.
    void FullWidthFromSubWidth();
    void SetPrecisionField(short precision) { m_precision = precision; }

private:
    unsigned short m_id = 0;
    short m_subCount = 1;
    mutable short m_subId = 0;
    short m_cellType = 0;
    unsigned short m_flags = 0;
    SV::String m_name;
    SV::String m_unit;
    SV::String m_alias;
    short m_aliasId = -1;
    short m_index = 0;
    short m_pos = 0;
    short m_fullWidth = 0;
    short m_subWidth = 0;
    short m_precision = 0;
    double m_factor = 1.0;
    // Not stored: the module sets them whenever it builds its columns. -1:
    // a whole integral for number columns.
    short m_widestDigits = -1;
    SV::String m_widestText;
};
