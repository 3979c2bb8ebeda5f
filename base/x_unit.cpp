/*
 * Converts between pixels, millimetres and display units, and works out how many decimals a value
 * needs. Pixels times pixel size times the unit's factor give the unit value; the way back divides
 * by the same product, and a zero divisor yields XUNIT_IMPOSSIBLE. XLength applies this with its
 * own unit and a separate pixel size for each axis. The field functions at the end use it to show
 * a pixel length and read it back.
 */
#include "base/x_unit.h"

#include "base/geometry/d_point.h"
#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "base/string_util.h"
#include "platform/sv/field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct UnitRow
{
    const char* name;
    double factor;
    int decimals;
};

// Indexed by unit type, so the rows must keep the order of the XUNIT_ constants. The angle rows
// have factor 0, which makes Divide refuse them as lengths.
const UnitRow kUnits[XUNIT_COUNT] = {
    {"", 1.0, 0},         {"pixel", 1.0, 0},       {"inch", 0.03937007874015748, 2},
    {"mm", 1.0, 1},       {"cm", 0.1, 2},          {"\xB5m", 1000.0, 1},
    {"nm", 1000000.0, 1}, {"\xC5", 10000000.0, 1}, {"\xB0", 0.0, 0},
    {"", 0.0, 0},         {"m", 0.001, 3},
};

constexpr double kDegree = 0.017453292519943295;

const UnitRow& Row(short type)
{
    // A type outside the table is treated as type 0, with factor 1 and no name.
    return kUnits[type >= 0 && type < XUNIT_COUNT ? type : 0];
}

bool Unscaled(short type)
{
    return type == XUNIT_NONE || type == XUNIT_PIXEL;
}

double Divide(double value, double by)
{
    return by == 0.0 ? XUNIT_IMPOSSIBLE : value / by;
}

} // namespace

SV::String XUnit::GetUnitString(short type, bool squared)
{
    SV::String text(Row(type).name);
    if (squared && type != XUNIT_PIXEL) text += '\xB2';
    return text;
}

short XUnit::GetUnitType(const SV::String& text)
{
    SV::String name = text;
    StringUtil::StringParenthesesDelete(name, '[');
    // The lowest type wins, so an empty text gives type 0 and never radian, whose name is empty
    // too.
    for (short t = 0; t < XUNIT_COUNT; ++t)
        if (name == kUnits[t].name) return t;
    return XUNIT_NONE;
}

bool XUnit::IsDistanceUnit(short type)
{
    return (type >= XUNIT_PIXEL && type <= XUNIT_ANGSTROM) || type == XUNIT_M;
}

double XUnit::GetFactor(short type)
{
    return Row(type).factor;
}

double XUnit::GetFactor(short type, double pixelSize)
{
    const double f = Row(type).factor * pixelSize;
    return type == XUNIT_PIXEL || f == 0.0 ? 1.0 : f;
}

double XUnit::ToUnit(short type, double millimetres)
{
    return Unscaled(type) ? millimetres : Row(type).factor * millimetres;
}

double XUnit::ToMillimeter(short type, double value)
{
    return Unscaled(type) ? value : Divide(value, Row(type).factor);
}

double XUnit::ToUnit(short type, double pixels, double pixelSize)
{
    return Unscaled(type) ? pixels : Row(type).factor * pixelSize * pixels;
}

double XUnit::ToPixel(short type, double value, double pixelSize)
{
    return Unscaled(type) ? value : Divide(value, Row(type).factor * pixelSize);
}

double XUnit::Resolution(short type, double pixelSize)
{
    const double f = Row(type).factor * pixelSize;
    // Differs from GetFactor with a pixel size only for type 0, which gives 1.0 here and the pixel
    // size there.
    return Unscaled(type) || f == 0.0 ? 1.0 : f;
}

double XUnit::FromUnitToUnit(short from, short to, double value, double pixelSize)
{
    if (from == to) return value;
    // Angles are handled before the pixel route, where their zero factor would fail.
    if (from == XUNIT_DEGREE) return value * kDegree;
    if (from == XUNIT_RADIAN) return value / kDegree;
    if (to == XUNIT_RADIAN || to == XUNIT_DEGREE) return XUNIT_IMPOSSIBLE;
    // Lengths go through pixels: 5 \xB5m at 0.0005 mm a pixel is 5 / 0.5 = 10 pixels, then 10 *
    // 500 = 5000 nm. The pixel size must not be zero, even though it cancels out.
    const double pixels = ToPixel(from, value, pixelSize);
    // Scaling the marker would turn it into an ordinary number that callers could not recognise.
    return pixels == XUNIT_IMPOSSIBLE ? XUNIT_IMPOSSIBLE : ToUnit(to, pixels, pixelSize);
}

double XUnit::FromUnitToUnit(short from, short to, const char* value, double pixelSize)
{
    return FromUnitToUnit(from, to, value ? std::atof(value) : 0.0, pixelSize);
}

double XUnit::Distance(short type, const DPoint& d, double pixelWidth, double pixelHeight)
{
    // Each axis is scaled before the root is taken, so pixels need not be square: (3, 4) at 0.5 mm
    // is hypot(1.5, 2) = 2.5 mm.
    return std::hypot(d.X() * pixelWidth, d.Y() * pixelHeight) * Row(type).factor;
}

int XUnit::GetDecimalDigits(short type)
{
    return Row(type).decimals;
}

int XUnit::GetDecimalDigits(short type, double pixelSize)
{
    if (type < XUNIT_INCH || type > XUNIT_ANGSTROM) return 0;
    double p = Row(type).factor * pixelSize;
    // Without this exit a zero size would never leave the loop below.
    if (p <= 1e-10) return 1;
    if (p - std::floor(p) < 1e-10) return 0;
    int n = 1;
    p *= 10;
    while (p < 0.9999999999) {
        p *= 10;
        ++n;
    }
    // A remainder under one half earns an extra decimal: 0.0625 reaches 6.25 with n = 2 and gives
    // 3, while 0.0375 reaches 3.75 and gives 2.
    return p - std::floor(p) < 0.5 ? n + 1 : n;
}

int XUnit::PixelDecimals(double f)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(f > 0.0) || !std::isfinite(f)) return 0;
    // The 1e-9 keeps exact powers of ten from rounding up: 0.01 gives 2, and 0.05 gives
    // ceil(1.301) = 2.
    return std::clamp(int(std::ceil(-std::log10(f) - 1e-9)), 0, 9);
}

SV::String XUnit::GetValueAsFormattedString(short type, double value, int width,
                                            unsigned short flags)
{
    return FormatUtil::FormattedValue(GetDecimalDigits(type), value, width, flags);
}

void XLength::SetPixelSize(const DSize& size)
{
    m_width = size.Width();
    m_height = size.Height();
}

DSize XLength::GetPixelSize() const
{
    return DSize(m_width, m_height);
}

double XLength::XToUnit(double pixels) const
{
    return m_type > XUNIT_PIXEL ? XUnit::GetFactor(m_type) * m_width * pixels : pixels;
}

double XLength::YToUnit(double pixels) const
{
    return m_type > XUNIT_PIXEL ? XUnit::GetFactor(m_type) * m_height * pixels : pixels;
}

double XLength::XToPixel(double value) const
{
    // With a real unit and a width of 0, ResUnit's default, this gives XUNIT_IMPOSSIBLE, whereas
    // XToUnit gives 0.
    return m_type > XUNIT_PIXEL ? Divide(value, XUnit::GetFactor(m_type) * m_width) : value;
}

double XLength::YToPixel(double value) const
{
    return m_type > XUNIT_PIXEL ? Divide(value, XUnit::GetFactor(m_type) * m_height) : value;
}

double XLength::GetXFactor() const
{
    return XUnit::GetFactor(m_type, m_width);
}

double XLength::GetYFactor() const
{
    return XUnit::GetFactor(m_type, m_height);
}

double XLength::PtToUnit(const DPoint& p) const
{
    return XUnit::Distance(m_type, p, m_width, m_height);
}

int XLength::GetDecimalDigits() const
{
    return XUnit::GetDecimalDigits(m_type, (m_width + m_height) / 2);
}

SV::String XLength::GetUnitString(bool squared) const
{
    return XUnit::GetUnitString(m_type, squared);
}

ResUnit::~ResUnit() = default;

void ResUnit::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_type);
    list->Registrate(2, &m_width);
    list->Registrate(3, &m_height);
}

double ResUnit::GetAreaFactor() const
{
    if (m_type == XUNIT_PIXEL) return 1.0;
    const double f = XUnit::GetFactor(m_type);
    const double fw = f * m_width, fh = f * m_height;
    // An axis with no size counts as 1, so the area is not wiped out. In \xB5m, 0.0005 by 0.002 mm
    // gives 0.5 * 2 = 1.
    return (fw != 0.0 ? fw : 1.0) * (fh != 0.0 ? fh : 1.0);
}

void SetPixelValue(SV::NumericField& field, double pixels, const XLength& length)
{
    const int32_t value = DoubleToLong(length.XToUnit(pixels), field.GetDecimalDigits());
    // The qualified call runs NumericFormatter's own version, bypassing any override in the field
    // class.
    if (value != field.SV::NumericFormatter::GetValue())
        field.SV::NumericFormatter::SetValue(value);
}

double GetPixelValue(const SV::NumericField& field, const XLength& length)
{
    // Uses the pixel width, as SetPixelValue does, so both directions agree; the result is only as
    // fine as the field's decimals.
    return length.XToPixel(
        LongToDouble(field.SV::NumericFormatter::GetValue(), field.GetDecimalDigits()));
}
