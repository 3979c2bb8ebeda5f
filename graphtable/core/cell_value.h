#pragma once
// The value of one result-table cell: text, integer, floating point or an
// invalid marker ("--" not measured, "not def." not defined, "-" does not
// apply), with its display precision, attribute bits and colours. A cell is
// a handle on shared data; the data are copied only when a shared cell
// changes.

#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class CellValue
{
public:
    enum InvalidType : short
    {
        INVALID_NOT_MEASURED = 0,   // 1e100 or more, shown "--"
        INVALID_NOT_DEFINED = 1,    // -1e100 or less, shown "not def."
        INVALID_NOT_APPLICABLE = 2, // shown "-"
    };

    // Cell types.
    enum : short
    {
        TYPE_INVALID = -1,
        TYPE_STRING = 0,
        TYPE_LONG = 1,
        TYPE_DOUBLE = 2,
    };

    // Attribute bits.
    enum : int32_t
    {
        ATTR_BOLD = 0x001,
        ATTR_LIGHT = 0x002,
        ATTR_ITALIC = 0x004,
        ATTR_UNDERLINE = 0x008,
        ATTR_DOUBLE_UNDERLINE = 0x010,
        ATTR_STRIKEOUT = 0x020,
        ATTR_DOUBLE_STRIKEOUT = 0x040,
        ATTR_OWN_COLORS = 0x080,
        ATTR_LEFT = 0x100,
        ATTR_HIDDEN = 0x200,
    };

    // Base of the value kinds; each is owned by one record.
    class RefValue
    {
    public:
        virtual ~RefValue();
        virtual int32_t convertToLong() const;
        virtual short convertToShort() const;
        virtual double convertToDouble() const;
        virtual SV::String convertToString(int precision) const;
        // A new value of the same kind and content.
        virtual std::unique_ptr<RefValue> clone() const = 0;
    };

    class LongValue : public RefValue
    {
    public:
        explicit LongValue(int32_t v) : m_value(v) {}
        int32_t convertToLong() const override;
        short convertToShort() const override;
        double convertToDouble() const override;
        SV::String convertToString(int precision) const override;
        std::unique_ptr<RefValue> clone() const override;

    private:
        int32_t m_value;
    };

    class DoubleValue : public RefValue
    {
    public:
        explicit DoubleValue(double v) : m_value(v) {}
        int32_t convertToLong() const override;
        short convertToShort() const override;
        double convertToDouble() const override;
        SV::String convertToString(int precision) const override;
        std::unique_ptr<RefValue> clone() const override;

    private:
        double m_value;
    };

    class StringValue : public RefValue
    {
    public:
        explicit StringValue(const SV::String& v) : m_value(v) {}
        int32_t convertToLong() const override;
        short convertToShort() const override;
        double convertToDouble() const override;
        SV::String convertToString(int precision) const override;
        std::unique_ptr<RefValue> clone() const override;

    private:
        SV::String m_value;
    };

    class InvalidValue : public RefValue
    {
    public:
        explicit InvalidValue(InvalidType k) : m_kind(k) {}
        int32_t convertToLong() const override;
        short convertToShort() const override;
        double convertToDouble() const override;
        SV::String convertToString(int precision) const override;
        std::unique_ptr<RefValue> clone() const override;
        InvalidType GetKind() const { return m_kind; }

    private:
        InvalidType m_kind;
    };

    struct RefData
    {
        short type = TYPE_STRING;
        short precision = 0;
        int32_t attributes = 0;
        SV::Color textColor = SV::Color(SV::COL_WINDOWTEXT);
        SV::Color fillColor = SV::Color(SV::COL_DISPLAYBACKGROUND);
        std::unique_ptr<RefValue> value;
    };

    explicit CellValue(short type = TYPE_INVALID, int precision = 0, long attributes = 0);
    CellValue(const CellValue&) = default;
    CellValue(CellValue&&) noexcept = default;
    CellValue& operator=(const CellValue&) = default;
    CellValue& operator=(CellValue&&) noexcept = default;
    ~CellValue();

    CellValue& operator=(const SV::String& v);
    CellValue& operator=(short v);
    CellValue& operator=(int v);
    CellValue& operator=(long v);
    CellValue& operator=(double v);
    CellValue& operator=(InvalidType v);

    void SetValue(const SV::String& v);
    void SetValue(short v);
    void SetValue(int v);
    // Kept as a 32-bit value (its low 32 bits).
    void SetValue(long v);
    // -1e100 or less: "not def."; 1e100 or more: "--".
    void SetValue(double v);
    void SetValue(InvalidType kind);
    // "not def." for -1e100 or less, "--" otherwise.
    void SetInvalid(double x);

    void SetPrecision(short precision);
    void SetAttribute(long bits, bool on);
    void SetTextColor(const SV::Color& color);
    void SetFillInColor(const SV::Color& color);

    short GetCellType() const;
    bool Is(short type) const { return GetCellType() == type; }
    short GetPrecision() const;
    int32_t GetAttributes() const;
    bool HasAttribute(long bits) const;
    SV::Color GetTextColor() const;
    SV::Color GetFillInColor() const;
    bool HasValue() const;

    // Conversions of the value; 0 or an empty text without a value. (int(c)
    // picks the short conversion: read 32-bit values with long(c).)
    operator short() const;
    operator long() const;
    operator double() const;
    operator SV::String() const { return GetText(); }
    // The text with the cell's precision.
    SV::String GetText() const;

    // -1, 0 or +1; the type of this cell picks the comparison.
    int compare(const CellValue& other) const;
    // The comparison of two number cells' values (TYPE_DOUBLE and
    // TYPE_INVALID cells, a cell without a value as 0).
    static int CompareNumbers(double a, double b);
    // The text padded for fixed-width output: numbers aligned at their point
    // (intWidth characters before it, fracWidth after), other texts right-
    // aligned in intWidth + fracWidth + 1 characters.
    SV::String GetTextBlownUp(int intWidth, int fracWidth) const;
    // The font with weight, italic, strike-out and underline as the
    // attributes say (all four always written) and, with 0x080, the cell's
    // colours.
    SV::Font ModifyFont(SV::Font font) const;

    // Whether two cells share one record (for tests of the sharing).
    bool SharesDataWith(const CellValue& other) const { return m_data == other.m_data; }

private:
    void SetValue(std::unique_ptr<RefValue> value, short type);
    const RefData* data() const { return m_data.get(); }
    RefData* uniquedata();

    std::shared_ptr<RefData> m_data;
};
