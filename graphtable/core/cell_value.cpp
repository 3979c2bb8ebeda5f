/*
 * Keeps a cell's value, type and look in a record that copied cells share until one of them
 * changes. Setters go through uniquedata(), which detaches the record first; readers use it as it
 * is and convert through the virtual methods of the stored value kind. Doubles at or beyond 1e100
 * in magnitude become invalid markers when stored, and a marker read as a double gives such a
 * limit back, so invalid results survive a trip through plain doubles.
 */
#include "graphtable/core/cell_value.h"

#include "base/c_number.h"
#include "base/string_util.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

// CompareNumbers tests for these two values with ==. That works because markers convert to exactly
// these constants and SetValue stores no double at or beyond them.
constexpr double kNotMeasured = 1e100;
constexpr double kNotDefined = -1e100;
constexpr int32_t kOutOfRange = std::numeric_limits<int32_t>::min();

// A double as a 32-bit integer; values no 32-bit integer holds (NaN
// included) give the smallest one.
int32_t ToInt32(double v)
{
    // The cast cuts toward zero, so -2147483648.9 still fits and the lower bound lies one below
    // the smallest integer. The condition is negated because comparisons with NaN are false;
    // casting a value out of range would be undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return kOutOfRange;
    return static_cast<int32_t>(v);
}

short Low16(int32_t v)
{
    // Keeps the low 16 bits: 70000 gives 4464 and 40000 gives -25536.
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

} // namespace

// Value kinds.

CellValue::RefValue::~RefValue() = default;

int32_t CellValue::RefValue::convertToLong() const
{
    return 0;
}

short CellValue::RefValue::convertToShort() const
{
    return 0;
}

double CellValue::RefValue::convertToDouble() const
{
    return 0.0;
}

SV::String CellValue::RefValue::convertToString(int) const
{
    return SV::String();
}

int32_t CellValue::LongValue::convertToLong() const
{
    return m_value;
}

short CellValue::LongValue::convertToShort() const
{
    return Low16(m_value);
}

double CellValue::LongValue::convertToDouble() const
{
    return double(m_value);
}

SV::String CellValue::LongValue::convertToString(int) const
{
    return SV::String(int(m_value));
}

std::unique_ptr<CellValue::RefValue> CellValue::LongValue::clone() const
{
    return std::make_unique<LongValue>(m_value);
}

int32_t CellValue::DoubleValue::convertToLong() const
{
    if (m_value >= kNotMeasured) return 0;
    // Halves away from zero.
    return ToInt32(m_value < 0 ? m_value - 0.5 : m_value + 0.5);
}

short CellValue::DoubleValue::convertToShort() const
{
    if (m_value >= kNotMeasured) return 0;
    // Rounds halves upward, unlike convertToLong: -2.5 gives -2 here and -3 there.
    return Low16(ToInt32(std::floor(m_value + 0.5)));
}

double CellValue::DoubleValue::convertToDouble() const
{
    return m_value;
}

SV::String CellValue::DoubleValue::convertToString(int precision) const
{
    // A cell holds no such double, since SetValue turns it into a marker; the two tests serve a
    // DoubleValue created on its own.
    if (m_value >= kNotMeasured) return "--";
    if (m_value <= kNotDefined) return "not def.";
    SV::String text = CNumber::Printf("%.*lf", precision, m_value);
    // A value that rounds to zero at the decimals shown is 0, not "-0"
    // (-0.34 at no decimals, -0.004 at two).
    const std::string_view v = text.View();
    // Only zeros and the point may follow the sign, so "-0.00" loses it and "-0.3" keeps it. The
    // view points into text, so the new string is built before text is replaced.
    if (!v.empty() && v.front() == '-' && v.find_first_not_of("0.", 1) == std::string_view::npos)
        text = SV::String(v.substr(1));
    return text;
}

std::unique_ptr<CellValue::RefValue> CellValue::DoubleValue::clone() const
{
    return std::make_unique<DoubleValue>(m_value);
}

int32_t CellValue::StringValue::convertToLong() const
{
    return m_value.ToLong();
}

short CellValue::StringValue::convertToShort() const
{
    return m_value.ToShort();
}

double CellValue::StringValue::convertToDouble() const
{
    return CNumber::ToDouble(m_value);
}

SV::String CellValue::StringValue::convertToString(int) const
{
    return m_value;
}

std::unique_ptr<CellValue::RefValue> CellValue::StringValue::clone() const
{
    return std::make_unique<StringValue>(m_value);
}

int32_t CellValue::InvalidValue::convertToLong() const
{
    // As an integer an invalid cell cannot be told from a real 0; check the type first or read it
    // as a double.
    return 0;
}

short CellValue::InvalidValue::convertToShort() const
{
    return 0;
}

double CellValue::InvalidValue::convertToDouble() const
{
    // "-" shares 1e100 with "--", so passing it through a double turns it into "--".
    return m_kind == INVALID_NOT_DEFINED ? kNotDefined : kNotMeasured;
}

SV::String CellValue::InvalidValue::convertToString(int) const
{
    if (m_kind == INVALID_NOT_DEFINED) return "not def.";
    if (m_kind == INVALID_NOT_APPLICABLE) return "-";
    return "--";
}

std::unique_ptr<CellValue::RefValue> CellValue::InvalidValue::clone() const
{
    return std::make_unique<InvalidValue>(m_kind);
}

// The cell.

CellValue::CellValue(short type, int precision, long attributes)
    : m_data(std::make_shared<RefData>())
{
    // Sets the type without a value: even a TYPE_LONG cell has HasValue() false, reads as 0 and
    // shows an empty text until a value is assigned.
    m_data->type = type;
    m_data->precision = static_cast<short>(precision);
    m_data->attributes = static_cast<int32_t>(attributes);
}

CellValue::~CellValue() = default;

// Every change must get its record here; writing to m_data directly would alter all cells that
// share it.
CellValue::RefData* CellValue::uniquedata()
{
    // A cell that was moved from has no record and gets a fresh default one.
    if (!m_data) {
        m_data = std::make_shared<RefData>();
    } else if (m_data.use_count() > 1) {
        // The record owns its value through a unique_ptr and cannot be copied as a whole. A field
        // added to RefData must be copied here too, or it is lost when a shared cell changes.
        auto copy = std::make_shared<RefData>();
        copy->type = m_data->type;
        copy->precision = m_data->precision;
        copy->attributes = m_data->attributes;
        copy->textColor = m_data->textColor;
        copy->fillColor = m_data->fillColor;
        if (m_data->value) copy->value = m_data->value->clone();
        m_data = std::move(copy);
    }
    return m_data.get();
}

CellValue& CellValue::operator=(const SV::String& v)
{
    SetValue(v);
    return *this;
}

CellValue& CellValue::operator=(short v)
{
    SetValue(v);
    return *this;
}

CellValue& CellValue::operator=(int v)
{
    SetValue(v);
    return *this;
}

CellValue& CellValue::operator=(long v)
{
    SetValue(v);
    return *this;
}

CellValue& CellValue::operator=(double v)
{
    SetValue(v);
    return *this;
}

CellValue& CellValue::operator=(InvalidType v)
{
    SetValue(v);
    return *this;
}

void CellValue::SetValue(std::unique_ptr<RefValue> value, short type)
{
    // Value and type change together because the type picks the comparison; precision, attributes
    // and colours stay.
    RefData* d = uniquedata();
    d->value = std::move(value);
    d->type = type;
}

void CellValue::SetValue(const SV::String& v)
{
    SetValue(std::make_unique<StringValue>(v), TYPE_STRING);
}

void CellValue::SetValue(short v)
{
    SetValue(std::make_unique<LongValue>(int32_t(v)), TYPE_LONG);
}

void CellValue::SetValue(int v)
{
    SetValue(std::make_unique<LongValue>(int32_t(v)), TYPE_LONG);
}

void CellValue::SetValue(long v)
{
    SetValue(std::make_unique<LongValue>(static_cast<int32_t>(static_cast<uint32_t>(v))),
             TYPE_LONG);
}

void CellValue::SetValue(double v)
{
    // Infinities end up as markers here as well.
    if (v <= kNotDefined)
        SetValue(INVALID_NOT_DEFINED);
    else if (v >= kNotMeasured)
        SetValue(INVALID_NOT_MEASURED);
    else
        SetValue(std::make_unique<DoubleValue>(v), TYPE_DOUBLE);
}

void CellValue::SetValue(InvalidType kind)
{
    SetValue(std::make_unique<InvalidValue>(kind), TYPE_INVALID);
}

void CellValue::SetInvalid(double x)
{
    SetValue(x <= kNotDefined ? INVALID_NOT_DEFINED : INVALID_NOT_MEASURED);
}

void CellValue::SetPrecision(short precision)
{
    uniquedata()->precision = precision;
}

void CellValue::SetAttribute(long bits, bool on)
{
    RefData* d = uniquedata();
    const auto b = static_cast<int32_t>(bits);
    // Other bits are untouched: switching 0x004 off in 0x005 leaves 0x001.
    d->attributes = on ? (d->attributes | b) : (d->attributes & ~b);
}

void CellValue::SetTextColor(const SV::Color& color)
{
    uniquedata()->textColor = color;
}

void CellValue::SetFillInColor(const SV::Color& color)
{
    uniquedata()->fillColor = color;
}

short CellValue::GetCellType() const
{
    // Without a record the getters answer with the defaults of RefData, as for an empty text cell.
    return m_data ? m_data->type : short(TYPE_STRING);
}

short CellValue::GetPrecision() const
{
    return m_data ? m_data->precision : short(0);
}

int32_t CellValue::GetAttributes() const
{
    return m_data ? m_data->attributes : 0;
}

bool CellValue::HasAttribute(long bits) const
{
    // One matching bit is enough: 0x003 is true for bold or light.
    return (GetAttributes() & static_cast<int32_t>(bits)) != 0;
}

SV::Color CellValue::GetTextColor() const
{
    return m_data ? m_data->textColor : SV::Color(SV::COL_WINDOWTEXT);
}

SV::Color CellValue::GetFillInColor() const
{
    return m_data ? m_data->fillColor : SV::Color(SV::COL_DISPLAYBACKGROUND);
}

bool CellValue::HasValue() const
{
    return m_data && m_data->value;
}

CellValue::operator short() const
{
    return HasValue() ? m_data->value->convertToShort() : short(0);
}

CellValue::operator long() const
{
    return HasValue() ? long(m_data->value->convertToLong()) : 0L;
}

CellValue::operator double() const
{
    return HasValue() ? m_data->value->convertToDouble() : 0.0;
}

SV::String CellValue::GetText() const
{
    // Precision only affects doubles: 2.345 at one decimal gives "2.3".
    return HasValue() ? m_data->value->convertToString(m_data->precision) : SV::String();
}

int CellValue::CompareNumbers(double a, double b)
{
    // "not def." is equal to everything; "--" comes before every number.
    if (a == kNotDefined || b == kNotDefined) return 0;
    // Without the two tests "--" would rank as 1e100, above the numbers.
    if (a == kNotMeasured) return b == kNotMeasured ? 0 : -1;
    if (b == kNotMeasured) return 1;
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

int CellValue::compare(const CellValue& other) const
{
    // The other cell is converted to this cell's type, so swapping the two can change the result:
    // integer 2 against 2.4 compares 2 with 2 and gives 0, while 2.4 against 2 gives 1.
    switch (GetCellType()) {
    case TYPE_DOUBLE:
    case TYPE_INVALID:
        return CompareNumbers(double(*this), double(other));
    case TYPE_LONG: {
        const long a = long(*this);
        const long b = long(other);
        return a > b ? 1 : a < b ? -1 : 0;
    }
    case TYPE_STRING: {
        // The other text is the object of the comparison, this one the
        // argument: "less" means the other text is the smaller one.
        const SV::StringCompare r = other.GetText().Compare(GetText());
        return r == SV::COMPARE_LESS ? -1 : r == SV::COMPARE_GREATER ? 1 : 0;
    }
    default:
        return 0;
    }
}

SV::String CellValue::GetTextBlownUp(int intWidth, int fracWidth) const
{
    const SV::String text = GetText();
    const short type = GetCellType();
    // The extra character stands for the decimal point: widths 5 and 2 give 8 characters, as wide
    // as the number columns.
    if ((type != TYPE_LONG && type != TYPE_DOUBLE) || text == "not def." || text == "--")
        return StringUtil::StringBlowUp(text, intWidth + fracWidth + 1, 1);
    return StringUtil::StringBlowUpNumber(text, intWidth, fracWidth);
}

SV::Font CellValue::ModifyFont(SV::Font font) const
{
    const int32_t a = GetAttributes();
    // If both bits of a pair are set, the first one tested wins: 0x003 gives bold, 0x060 a single
    // strike-out.
    font.ChangeWeight((a & ATTR_BOLD)    ? SV::WEIGHT_BOLD
                      : (a & ATTR_LIGHT) ? SV::WEIGHT_LIGHT
                                         : SV::WEIGHT_NORMAL);
    font.ChangeItalic((a & ATTR_ITALIC) != 0);
    font.ChangeStrikeout((a & ATTR_STRIKEOUT)          ? SV::STRIKEOUT_SINGLE
                         : (a & ATTR_DOUBLE_STRIKEOUT) ? SV::STRIKEOUT_DOUBLE
                                                       : SV::STRIKEOUT_NONE);
    font.ChangeUnderline((a & ATTR_UNDERLINE)          ? SV::UNDERLINE_SINGLE
                         : (a & ATTR_DOUBLE_UNDERLINE) ? SV::UNDERLINE_DOUBLE
                                                       : SV::UNDERLINE_NONE);
    // Colours set on the cell reach the font only with this bit; SetTextColor and SetFillInColor
    // do not set it.
    if (a & ATTR_OWN_COLORS) {
        font.ChangeColor(GetTextColor());
        font.ChangeFillColor(GetFillInColor());
    }
    return font;
}
