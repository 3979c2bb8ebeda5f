/*
 * Holds physical quantities as a value times a power of ten with a dimension, and turns them into
 * numbers, unit texts and the program's XUnit types. A dimension is a fraction of integers in
 * which each base unit is a factor, so multiplying and dividing quantities only needs fraction
 * arithmetic, and factoring gives the symbols back. RPhysicalQuantity does the calculation and
 * picks a readable prefix through Normalize, which its unit getters call and which can change
 * value and exponent. PhysQuanFormatter instead keeps a fixed exponent and precision and converts
 * copies to it. PhysQuanXUnit translates between these dimensions and the length and angle types.
 */
#include "base/phys_quantity.h"

#include "base/persist/load_list.h"
#include "base/primes.h"
#include "base/string_util.h"
#include "base/x_unit.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The symbols are single-byte Latin-1 characters, as are the powers and the micro sign further
// down, so the texts built from them are not UTF-8. A factor that is no known base unit shows as
// "?".
const char* Symbol(int32_t prime)
{
    switch (prime) {
    case PQ_METRE:
        return "m";
    case PQ_SECOND:
        return "s";
    case PQ_GRAM:
        return "g";
    case PQ_AMPERE:
        return "A";
    case PQ_RADIAN:
        return "rad";
    case PQ_LITRE:
        return "l";
    case PQ_DEGREE:
        return "\xB0";
    default:
        return "?";
    }
}

// The symbols of a product of base units, runs of equal factors with powers.
void AppendSymbols(std::string& text, int32_t product)
{
    std::vector<int32_t> factors;
    Primes::GetFactors(factors, product);
    // Counts only neighbours, so a run is complete only if the factor list keeps equal factors
    // together.
    for (size_t i = 0; i < factors.size();) {
        size_t j = i;
        while (j < factors.size() && factors[j] == factors[i])
            ++j;
        const char* sym = Symbol(factors[i]);
        size_t run = j - i;
        while (run > 0) {
            // Only superscripts 2 and 3 are used, so longer runs are split. Cubes are taken off
            // while at least five remain, and four becomes two squares, because a cube would leave
            // a single factor over: 7 gives a cube and two squares, 5 a cube and a square.
            if (run >= 5) {
                text += sym;
                text += '\xB3';
                run -= 3;
            } else if (run == 4) {
                (text += sym) += '\xB2';
                (text += sym) += '\xB2';
                run = 0;
            } else {
                text += sym;
                if (run == 3)
                    text += '\xB3';
                else if (run == 2)
                    text += '\xB2';
                run = 0;
            }
        }
        i = j;
    }
}

void CopyTo(char (&buffer)[40], const std::string& text)
{
    // Longer texts are cut to 39 bytes to leave room for the closing zero.
    const size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::string Shortest(double v)
{
    char buf[64];
    // Without a precision to_chars writes the fewest digits that read back to the same double, and
    // it ignores the locale. The 64 bytes are more than a double can need.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Blank-separated tokens (runs of blanks count once).
std::vector<std::string> Tokens(const SV::String& text)
{
    std::vector<std::string> r;
    std::string cur;
    for (char c : text.View()) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) r.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last token has no blank behind it to push it in the loop.
    if (!cur.empty()) r.push_back(cur);
    return r;
}

double Pow10(int e)
{
    return std::pow(10.0, e);
}

} // namespace

// ---------------------------------------------------------------- RPhysicalQuantity

RPhysicalQuantity::RPhysicalQuantity(double value, short exponent, int32_t numerator,
                                     int32_t denominator)
{
    SetValExp(value, exponent, numerator, denominator);
}

// The buffers for unit texts are not copied; the getters fill them anew on each call, so a copy
// needs nothing from them.
RPhysicalQuantity::RPhysicalQuantity(const RPhysicalQuantity& o)
    : XLoadData(o), m_value(o.m_value), m_exponent(o.m_exponent), m_numerator(o.m_numerator),
      m_denominator(o.m_denominator)
{
}

RPhysicalQuantity& RPhysicalQuantity::operator=(const RPhysicalQuantity& o)
{
    m_value = o.m_value;
    m_exponent = o.m_exponent;
    m_numerator = o.m_numerator;
    m_denominator = o.m_denominator;
    return *this;
}

RPhysicalQuantity::~RPhysicalQuantity() = default;

// The numbers identify the fields in stored data, so changing or swapping them would make existing
// data read into the wrong members. The mode is ignored: the same four fields are registered each
// time.
void RPhysicalQuantity::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_value);
    list->Registrate(2, &m_exponent);
    list->Registrate(3, &m_numerator);
    list->Registrate(4, &m_denominator);
}

void RPhysicalQuantity::SetValExp(double value, short exponent, int32_t numerator,
                                  int32_t denominator)
{
    m_value = value;
    m_exponent = exponent;
    // The pair is passed through Fraction so that it is stored in the form the multiplying and
    // dividing operators also store. IsEqual compares the two integers directly and relies on
    // that.
    const SV::Fraction d(numerator, denominator);
    m_numerator = d.GetNumerator();
    m_denominator = d.GetDenominator();
}

// Gives the pair as it stands, without normalizing; GetValTimesExp gives the single number, for
// example 0.005 for 5 with exponent -3.
void RPhysicalQuantity::GetValExp(double& value, short& exponent) const
{
    value = m_value;
    exponent = m_exponent;
}

double RPhysicalQuantity::GetValTimesExp() const
{
    return m_value * Pow10(m_exponent);
}

void RPhysicalQuantity::ConvertToExp(short exponent)
{
    // Keeps the quantity the same while moving the power: 5 with exponent -3 converted to -6 is
    // divided by 10^-3 and becomes 5000.
    m_value /= Pow10(exponent - m_exponent);
    m_exponent = exponent;
}

void RPhysicalQuantity::Normalize()
{
    // Zero has to leave here because multiplying by 1000 would never lift it out of the second
    // loop, and infinity because dividing never ends the first. Infinity and NaN keep their value
    // and exponent; tiny values become a plain 0 with exponent 0.
    if (m_value == 0.0 || std::fabs(m_value) < 1e-12 || !std::isfinite(m_value)) {
        if (m_value == 0.0 || std::fabs(m_value) < 1e-12) {
            m_value = 0.0;
            m_exponent = 0;
        }
        return;
    }
    // The exponent down to a multiple of three (5e-4 becomes 500e-6).
    int e = m_exponent;
    // Integer division cuts towards zero, which rounds positive exponents down but negative ones
    // up, so the negative side adds 2 first: -2 gives -(4 / 3) * 3 = -3 and -4 gives -(6 / 3) * 3
    // = -6.
    int r = e >= 0 ? (e / 3) * 3 : -((-e + 2) / 3) * 3;
    m_value *= Pow10(e - r);
    e = r;
    // Steps of three keep the exponent a multiple of three. At the end the magnitude is above 0.1
    // and below 1000: 1500 becomes 1.5 with 3 added, 0.05 becomes 50 with 3 taken off, and 0.5
    // stays.
    while (std::fabs(m_value) >= 1000.0) {
        m_value /= 1000.0;
        e += 3;
    }
    while (std::fabs(m_value) <= 0.1) {
        m_value *= 1000.0;
        e -= 3;
    }
    m_exponent = static_cast<short>(e);
}

bool RPhysicalQuantity::IsNormalized() const
{
    // The limits are the ones at which the loops of Normalize stop. The remainder test also works
    // below zero: -6 % 3 is 0, while -4 % 3 is -1.
    return m_value > 0.1 && m_value < 1000.0 && m_exponent % 3 == 0;
}

RPhysicalQuantity& RPhysicalQuantity::operator*=(const RPhysicalQuantity& o)
{
    m_value *= o.m_value;
    m_exponent = static_cast<short>(m_exponent + o.m_exponent);
    // Values multiply, exponents add and the dimensions multiply as fractions: 2e-3 m times 3e-3 m
    // is 6e-6 square metres. The fraction is finished before either member is written, so a
    // quantity can be multiplied by itself. The result is not normalized here.
    const SV::Fraction d = GetDimension() * o.GetDimension();
    m_numerator = d.GetNumerator();
    m_denominator = d.GetDenominator();
    return *this;
}

RPhysicalQuantity& RPhysicalQuantity::operator/=(const RPhysicalQuantity& o)
{
    m_value /= o.m_value;
    m_exponent = static_cast<short>(m_exponent - o.m_exponent);
    // Equal units cancel in the fraction, so metres over metres leaves no dimension. The exponents
    // are subtracted to match the division of the values.
    const SV::Fraction d = GetDimension() / o.GetDimension();
    m_numerator = d.GetNumerator();
    m_denominator = d.GetDenominator();
    return *this;
}

RPhysicalQuantity& RPhysicalQuantity::operator+=(const RPhysicalQuantity& o)
{
    // The sum takes over the exponent of o: 1 with exponent 0 plus 500 with exponent -3 becomes
    // 1000 + 500 = 1500 with exponent -3. The dimensions are neither compared nor changed, so the
    // caller has to make sure they agree, for example with HasSameDimension.
    ConvertToExp(o.m_exponent);
    m_value += o.m_value;
    return *this;
}

RPhysicalQuantity& RPhysicalQuantity::operator-=(const RPhysicalQuantity& o)
{
    // Works like the addition, with the result in the exponent of o and the same demand on the
    // dimensions.
    ConvertToExp(o.m_exponent);
    m_value -= o.m_value;
    return *this;
}

bool RPhysicalQuantity::IsEqual(const RPhysicalQuantity& o) const
{
    // Brings o to this exponent before comparing, so 5000 with exponent -6 equals 5 with exponent
    // -3. The tolerance grows with the value, and its fixed part lets two zeros pass the strict
    // comparison.
    const double other = o.m_value * Pow10(o.m_exponent - m_exponent);
    return std::fabs(other - m_value) < std::fabs(other) * 1e-12 + 1e-12 &&
           m_numerator == o.m_numerator && m_denominator == o.m_denominator;
}

bool RPhysicalQuantity::HasSameDimension(const RPhysicalQuantity& o) const
{
    return GetDimension() == o.GetDimension();
}

// Apart from -2 for centi, the known exponents are multiples of three, as Normalize produces them.
// Others, such as 18 or -4, give "?".
const char* RPhysicalQuantity::GetPrefix(int exponent)
{
    switch (exponent) {
    case 15:
        return "P";
    case 12:
        return "T";
    case 9:
        return "G";
    case 6:
        return "M";
    case 3:
        return "k";
    case 0:
        return "";
    case -2:
        return "c";
    case -3:
        return "m";
    case -6:
        return "\xB5";
    case -9:
        return "n";
    case -12:
        return "p";
    case -15:
        return "f";
    default:
        return "?";
    }
}

// The prefix stands before the first symbol, and the denominator follows after a single slash.
// With no prefix and no numerator symbols a "1" takes their place, so a pure reciprocal of seconds
// reads "1/s".
SV::String RPhysicalQuantity::GetDimensionText(int32_t numerator, int32_t denominator,
                                               const char* prefix)
{
    std::string text = prefix ? prefix : "";
    AppendSymbols(text, numerator);
    // A fill, not a copy from a literal: gcc 12 at -O3 reports a false
    // overlap (-Wrestrict) for assigning "1" here.
    if (text.empty()) text.assign(1, '1');
    if (denominator != 1) {
        text += '/';
        AppendSymbols(text, denominator);
    }
    return SV::String(text);
}

const char* RPhysicalQuantity::GetUnitAsChars()
{
    // This can change the stored value and exponent, so read the value after asking for the unit:
    // 0.05 with exponent 0 becomes 50 with exponent -3 and the unit "mm". The returned pointer
    // belongs to this object and its text lasts until the next call that fills m_unit.
    if (!IsNormalized()) Normalize();
    CopyTo(m_unit, GetDimensionText(m_numerator, m_denominator, GetPrefix(m_exponent)).StdString());
    return m_unit;
}

const char* RPhysicalQuantity::GetUnitAsCharsWithSpaceAndBrackets()
{
    // A second buffer is used because GetUnitAsChars fills m_unit. Both bracket variants share it,
    // so a call of one replaces the text returned by the other.
    CopyTo(m_bracketed, std::string(" [") + GetUnitAsChars() + "]");
    return m_bracketed;
}

const char* RPhysicalQuantity::GetUnitAsCharsWithBrackets()
{
    CopyTo(m_bracketed, std::string("[") + GetUnitAsChars() + "]");
    return m_bracketed;
}

const char* RPhysicalQuantity::GetExpChars()
{
    if (!IsNormalized()) Normalize();
    // Writes just the prefix into the buffer of GetUnitAsChars, so a pointer obtained there shows
    // the prefix after this call. Copy the first text if both are needed.
    CopyTo(m_unit, GetPrefix(m_exponent));
    return m_unit;
}

// The value is written with the shortest text that reads back exactly.
SV::String RPhysicalQuantity::GetParam() const
{
    // The order is class name, value, exponent, numerator, denominator; SetParam reads the tokens
    // by these positions.
    return SV::String(std::string(ClassName()) + " " + Shortest(m_value) + " " +
                      std::to_string(m_exponent) + " " + std::to_string(m_numerator) + " " +
                      std::to_string(m_denominator));
}

void RPhysicalQuantity::SetParam(const SV::String& text)
{
    const std::vector<std::string> t = Tokens(text);
    // The leading class name is optional: when it is there, the numbers are counted from the token
    // behind it.
    const size_t first = !t.empty() && t[0] == ClassName() ? 1 : 0;
    auto at = [&](size_t i) { return first + i < t.size() ? t[first + i].c_str() : "0"; };
    m_value = std::atof(at(0));
    m_exponent = static_cast<short>(std::atoi(at(1)));
    m_numerator = std::atoi(at(2));
    m_denominator = std::atoi(at(3));
}

// ---------------------------------------------------------------- PhysQuanFormatter

PhysQuanFormatter::PhysQuanFormatter(short exponent, int32_t numerator, int32_t denominator,
                                     short precision)
    : m_dimension(numerator, denominator), m_exponent(exponent), m_precision(precision)
{
}

// Takes dimension and exponent from the quantity but starts with no decimals, so 2.7 would be
// printed as "3" until another precision is set.
PhysQuanFormatter::PhysQuanFormatter(const RPhysicalQuantity& q)
    : m_dimension(q.GetDimension()), m_exponent(q.GetExponent()), m_precision(0)
{
}

PhysQuanFormatter::~PhysQuanFormatter() = default;

void PhysQuanFormatter::Registrate(XLoadList* list, short, void*)
{
    // Precision is number 2 and exponent number 3, the other way round than in the constructor.
    // Stored data depends on these numbers.
    list->Registrate(1, &m_dimension);
    list->Registrate(2, &m_precision);
    list->Registrate(3, &m_exponent);
}

const std::vector<short>& PhysQuanFormatter::OfferedExponents()
{
    // The order here is the order of the texts from AddAllowedUnitStrings, beginning with the unit
    // without prefix. The list is built once, so the returned reference stays valid.
    static const std::vector<short> list = {0, 3, 6, 9, 12, 15, -2, -3, -6, -9, -12, -15};
    return list;
}

SV::String PhysQuanFormatter::GetFormattedValueString(const RPhysicalQuantity& q) const
{
    // Converts a copy, so the caller's quantity keeps its exponent. With exponent -3 and precision
    // 1, a value of 0.0125 with exponent 0 gives "12.5"; the unit is left to GetUnitString, and
    // the dimension of q is not checked.
    RPhysicalQuantity v = q;
    v.ConvertToExp(m_exponent);
    double value;
    short e;
    v.GetValExp(value, e);
    return StringUtil::StringPrintf("%.*lf", static_cast<int>(m_precision), value);
}

// Uses the formatter's fixed exponent without normalizing, so the unit fits the numbers from
// GetFormattedValueString.
SV::String PhysQuanFormatter::GetUnitString() const
{
    return RPhysicalQuantity::GetDimensionText(m_dimension.GetNumerator(),
                                               m_dimension.GetDenominator(),
                                               RPhysicalQuantity::GetPrefix(m_exponent));
}

void PhysQuanFormatter::AddAllowedUnitStrings(std::vector<SV::String>& list) const
{
    // Appends one text per offered exponent and does not clear the list, so entries the caller
    // already has stay in front.
    for (short e : OfferedExponents())
        list.push_back(RPhysicalQuantity::GetDimensionText(m_dimension.GetNumerator(),
                                                           m_dimension.GetDenominator(),
                                                           RPhysicalQuantity::GetPrefix(e)));
}

bool PhysQuanFormatter::HasSameDimension(const RPhysicalQuantity& q) const
{
    return m_dimension == q.GetDimension();
}

bool PhysQuanFormatter::HasSameDimension(const PhysQuanFormatter& f) const
{
    return m_dimension == f.m_dimension;
}

bool PhysQuanFormatter::HasSameDimension(const SV::String& unitText) const
{
    // Brackets are removed from a copy. The rest must equal one of the offered texts exactly,
    // prefix included, so a formatter for metres accepts "mm" or "cm" whatever its own exponent
    // is.
    SV::String text = unitText;
    StringUtil::StringParenthesesDelete(text, '[');
    std::vector<SV::String> allowed;
    AddAllowedUnitStrings(allowed);
    for (const SV::String& s : allowed)
        if (s == text) return true;
    return false;
}

bool PhysQuanFormatter::operator==(const PhysQuanFormatter& o) const
{
    // Stricter than HasSameDimension: formatters for the same unit with different decimals or
    // prefixes are unequal.
    return m_dimension == o.m_dimension && m_precision == o.m_precision &&
           m_exponent == o.m_exponent;
}

SV::String PhysQuanFormatter::GetParam() const
{
    // Precision comes before the exponent here, unlike in the constructor, and SetParam reads in
    // this same order.
    return SV::String(std::string(ClassName()) + " " + std::to_string(m_precision) + " " +
                      std::to_string(m_exponent) + " " +
                      std::to_string(m_dimension.GetNumerator()) + " " +
                      std::to_string(m_dimension.GetDenominator()));
}

void PhysQuanFormatter::SetParam(const SV::String& text)
{
    const std::vector<std::string> t = Tokens(text);
    const size_t first = !t.empty() && t[0] == ClassName() ? 1 : 0;
    auto at = [&](size_t i) { return first + i < t.size() ? std::atoi(t[first + i].c_str()) : 0; };
    m_precision = static_cast<short>(at(0));
    m_exponent = static_cast<short>(at(1));
    // A missing denominator is read as 1, not as 0 like the other missing numbers, because a
    // fraction cannot have the denominator 0.
    m_dimension = SV::Fraction(at(2), first + 3 < t.size() ? at(3) : 1);
}

RPhysicalQuantity PhysQuanFormatter::GetPhysQuan(const SV::String&) const
{
    return RPhysicalQuantity(0.0, 0, 1, 1);
}

// ---------------------------------------------------------------- PhysQuanXUnit

void PhysQuanXUnit::ToPhysQuan(RPhysicalQuantity& q, double value, short type, double pixelSize)
{
    if (XUnit::IsDistanceUnit(type)) {
        // Millimetres are taken over directly; other distance units go through pixels, so
        // pixelSize has to be the one the value belongs to. The result is stored as metres with
        // exponent -3, so 25.4 mm stays 25.4.
        const double mm =
            type == XUNIT_MM
                ? value
                : XUnit::ToUnit(XUNIT_MM, XUnit::ToPixel(type, value, pixelSize), pixelSize);
        q.SetValExp(mm, -3, PQ_METRE, PQ_NONE);
    } else if (type == XUNIT_DEGREE) {
        q.SetValExp(value, 0, PQ_DEGREE, PQ_NONE);
    } else if (type == XUNIT_RADIAN) {
        q.SetValExp(value, 0, PQ_RADIAN, PQ_NONE);
    } else if (type == XUNIT_NONE) {
        q.SetValExp(value, 0, PQ_NONE, PQ_NONE);
    }
}

void PhysQuanXUnit::ToXUnit(double& value, short& type, const RPhysicalQuantity& q)
{
    const int32_t n = q.GetDimension().GetNumerator();
    short t;
    if (n == PQ_METRE)
        t = XUNIT_M;
    else if (n == PQ_RADIAN)
        t = XUNIT_RADIAN;
    else if (n == PQ_DEGREE)
        t = XUNIT_DEGREE;
    else
        return;
    // The exponent is worked into the number because the chosen types carry no prefix: 25.4 with
    // exponent -3 in metres becomes 0.0254 of XUNIT_M. For other numerators the function has
    // returned above, with value and type untouched.
    value = q.GetValTimesExp();
    type = t;
}

namespace {
// The one list behind the three functions below, so that offered and accepted units agree; its
// order is the order in which they are offered. Compound dimensions, such as metres per second or
// square metres, have no matching type and give an empty list.
std::vector<short> TypesFor(const PhysQuanFormatter& f)
{
    if (f.GetDimension().GetDenominator() != 1) return {};
    switch (f.GetDimension().GetNumerator()) {
    case PQ_NONE:
        return {XUNIT_NONE};
    case PQ_METRE:
        return {XUNIT_INCH, XUNIT_MM, XUNIT_CM, XUNIT_UM, XUNIT_NM, XUNIT_ANGSTROM, XUNIT_M};
    case PQ_RADIAN:
        return {XUNIT_DEGREE, XUNIT_RADIAN};
    default:
        return {};
    }
}
} // namespace

void PhysQuanXUnit::AddAllowedUnitStrings(const PhysQuanFormatter& f, std::vector<SV::String>& list)
{
    // Appends the names XUnit uses, which include units that no prefix can express, such as
    // inches.
    for (short t : TypesFor(f))
        list.push_back(XUnit::GetUnitString(t));
}

bool PhysQuanXUnit::HasSameDimension(const PhysQuanFormatter& f, short type)
{
    // With an empty list the loop does not run and the answer is false, so a compound dimension
    // matches no type.
    for (short t : TypesFor(f))
        if (t == type) return true;
    return false;
}

bool PhysQuanXUnit::HasSameDimension(const PhysQuanFormatter& f, const SV::String& unitText)
{
    // Compares with the XUnit names and not with the prefixed texts of the formatter's own check,
    // so the two can accept different texts for one dimension.
    SV::String text = unitText;
    StringUtil::StringParenthesesDelete(text, '[');
    for (short t : TypesFor(f))
        if (XUnit::GetUnitString(t) == text) return true;
    return false;
}
