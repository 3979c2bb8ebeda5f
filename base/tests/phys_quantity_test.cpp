/*
 * Checks two ways of handling measured values and the bridge between them. XUnit and XLength work
 * with unit codes and a pixel size in millimetres, while RPhysicalQuantity holds a value, a
 * decimal exponent and a dimension written as a fraction of primes, such as 2/3 for metres per
 * second. PhysQuanFormatter prints such a quantity in a chosen unit, and PhysQuanXUnit carries
 * values from one system to the other. Expected texts are spelled in Latin-1 bytes, so \xB5 is the
 * micro sign and \xB2 the superscript two.
 */
#include "base/phys_quantity.h"
#include "base/x_unit.h"

#include "base/geometry/d_point.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(XUnit, NamesAndTypes)
{
    EXPECT_EQ(XUnit::GetUnitType("[mm]"), XUNIT_MM);
    EXPECT_EQ(XUnit::GetUnitType("MM"), XUNIT_NONE) << "names compare with regard to case";
    EXPECT_EQ(XUnit::GetUnitType("pixel"), XUNIT_PIXEL);
    EXPECT_EQ(XUnit::GetUnitType("\xB5m"), XUNIT_UM);
    // The second argument asks for the area form: lengths gain a superscript two, while pixels
    // keep their plain name.
    EXPECT_EQ(XUnit::GetUnitString(XUNIT_MM, true), "mm\xB2");
    EXPECT_EQ(XUnit::GetUnitString(XUNIT_PIXEL, true), "pixel");
    EXPECT_EQ(XUnit::GetUnitString(XUNIT_ANGSTROM), "\xC5");
    EXPECT_TRUE(XUnit::IsDistanceUnit(XUNIT_M));
    EXPECT_FALSE(XUnit::IsDistanceUnit(XUNIT_DEGREE));
}

TEST(XUnit, Conversions)
{
    // The last argument is millimetres per pixel: 1 mm / 0.1 gives 10 pixels, and 1 cm is first
    // turned into 10 mm, giving 100.
    EXPECT_DOUBLE_EQ(XUnit::ToPixel(XUNIT_MM, 1.0, 0.1), 10.0);
    EXPECT_DOUBLE_EQ(XUnit::ToPixel(XUNIT_CM, 1.0, 0.1), 100.0);
    // The way back multiplies: 10 pixels * 0.1 mm = 1 mm = 1000 micrometres.
    EXPECT_DOUBLE_EQ(XUnit::ToUnit(XUNIT_UM, 10.0, 0.1), 1000.0);
    EXPECT_DOUBLE_EQ(XUnit::ToUnit(XUNIT_PIXEL, 10.0, 0.1), 10.0) << "pixels stay pixels";
    EXPECT_DOUBLE_EQ(XUnit::ToMillimeter(XUNIT_INCH, 1.0), 25.4);
    EXPECT_EQ(XUnit::ToMillimeter(XUNIT_DEGREE, 1.0), XUNIT_IMPOSSIBLE)
        << "no division by a zero factor";
    EXPECT_EQ(XUnit::ToPixel(XUNIT_MM, 1.0, 0.0), XUNIT_IMPOSSIBLE);

    // Lengths and angles share no base unit, so the result is the marker value XUNIT_IMPOSSIBLE;
    // callers must compare with it before using the number.
    EXPECT_EQ(XUnit::FromUnitToUnit(XUNIT_MM, XUNIT_DEGREE, 1.0, 0.1), XUNIT_IMPOSSIBLE);
    EXPECT_EQ(XUnit::FromUnitToUnit(XUNIT_MM, XUNIT_RADIAN, 1.0, 0.1), XUNIT_IMPOSSIBLE);
    EXPECT_DOUBLE_EQ(XUnit::FromUnitToUnit(XUNIT_DEGREE, XUNIT_RADIAN, 180.0, 1), M_PI);
    EXPECT_DOUBLE_EQ(XUnit::FromUnitToUnit(XUNIT_RADIAN, XUNIT_DEGREE, M_PI, 1), 180.0);
    // Both units are real lengths, so the pixel size of 0.02 has no influence on the 5000.
    EXPECT_DOUBLE_EQ(XUnit::FromUnitToUnit(XUNIT_CM, XUNIT_UM, 0.5, 0.02), 5000.0);
    // The value may also come as text: 2.5 mm / 0.5 mm per pixel = 5 pixels.
    EXPECT_DOUBLE_EQ(XUnit::FromUnitToUnit(XUNIT_MM, XUNIT_PIXEL, "2.5", 0.5), 5.0);
    EXPECT_DOUBLE_EQ(XUnit::Distance(XUNIT_MM, DPoint(3, 4), 1.0, 1.0), 5.0);
}

// Decimals follow from the size of one pixel in the chosen unit. A pixel of 0.0423 mm needs 3
// decimals in millimetres but 4 in centimetres, where the same pixel is 0.00423. Pixels themselves
// need none, and a size of zero still yields an answer, 1.
TEST(XUnit, DecimalsForOnePixel)
{
    const struct
    {
        short type;
        double size;
        int decimals;
    } cases[] = {{XUNIT_MM, 0.0423, 3}, {XUNIT_MM, 1.0, 0}, {XUNIT_MM, 0.0, 1},
                 {XUNIT_UM, 0.0423, 2}, {XUNIT_MM, 0.5, 2}, {XUNIT_PIXEL, 0.0423, 0},
                 {XUNIT_CM, 0.0423, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(XUnit::GetDecimalDigits(c.type, c.size), c.decimals) << c.type << " " << c.size;
}

TEST(XLength, PixelsToUnitAndBack)
{
    // Pixel sizes are given in millimetres whatever the unit, so 0.01 and 0.02 become factors of
    // 10 and 20 micrometres per pixel; 5 pixels are then 50 across and 100 down.
    const XLength l(XUNIT_UM, 0.01, 0.02);
    EXPECT_DOUBLE_EQ(l.XToUnit(5), 50.0);
    EXPECT_DOUBLE_EQ(l.YToUnit(5), 100.0);
    EXPECT_DOUBLE_EQ(l.XToPixel(50.0), 5.0);
    EXPECT_DOUBLE_EQ(l.GetYFactor(), 20.0);
    EXPECT_DOUBLE_EQ(XLength().XToUnit(7), 7.0);
    EXPECT_TRUE(XLength(XUNIT_MM, 1, 1) != XLength(XUNIT_MM, 1, 2));

    // The area factor is the product of both pixel sides, 0.5 * 0.25 = 0.125 square millimetres
    // per pixel; a default object has factor 1 and so changes nothing.
    const ResUnit area(XUNIT_MM, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(area.GetAreaFactor(), 0.125);
    EXPECT_DOUBLE_EQ(ResUnit().GetAreaFactor(), 1.0);
}

// Normalizing moves the exponent to a multiple of three and the magnitude into the range from 1 to
// below 1000, so that a unit prefix fits. 5e-4 becomes 500e-6 and 1e2 becomes 100e0. Zero loses
// its exponent, and 1e-13 is small enough to be turned into zero. The sign plays no part: -2000
// becomes -2e3.
TEST(RPhysicalQuantity, Normalizing)
{
    const struct
    {
        double value;
        short exponent;
        double nv;
        short ne;
    } cases[] = {{1500, -3, 1.5, 0}, {5, -4, 500, -6},  {0, 7, 0, 0},   {1e-13, 0, 0, 0},
                 {0.05, 0, 50, -3},  {-2000, 0, -2, 3}, {1, 2, 100, 0}, {999, 0, 999, 0}};
    for (const auto& c : cases) {
        RPhysicalQuantity q(c.value, c.exponent, PQ_METRE, PQ_NONE);
        q.Normalize();
        double v;
        short e;
        q.GetValExp(v, e);
        EXPECT_NEAR(v, c.nv, 1e-9) << c.value << "e" << c.exponent;
        EXPECT_EQ(e, c.ne) << c.value << "e" << c.exponent;
    }
    EXPECT_FALSE(RPhysicalQuantity(-5, 0, 1, 1).IsNormalized());
    // Dividing infinity by 1000 leaves infinity, so a loop that waits for a value below 1000 would
    // not end by itself.
    RPhysicalQuantity inf(INFINITY, 0, 1, 1);
    inf.Normalize(); // must return
}

// The unit text comes from the prime factors of the dimension: 2 stands for metre and 3 for
// second, so 4/3 reads as square metres per second. Powers above three are split, 16 = 2^4 into
// two squares and 32 = 2^5 into a cube and a square. A factor without a unit, such as 13, prints
// as a question mark.
TEST(RPhysicalQuantity, UnitTexts)
{
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 4, 3).GetUnitAsChars(), "m\xB2/s");
    EXPECT_STREQ(RPhysicalQuantity(1, 3, 1, 1).GetUnitAsChars(), "k");
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 1, 1).GetUnitAsChars(), "1");
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 1, 9).GetUnitAsChars(), "1/s\xB2");
    EXPECT_STREQ(RPhysicalQuantity(2, -6, 2, 1).GetUnitAsCharsWithSpaceAndBrackets(), " [\xB5m]");
    EXPECT_STREQ(RPhysicalQuantity(2, -6, 2, 1).GetUnitAsCharsWithBrackets(), "[\xB5m]");
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 16, 1).GetUnitAsChars(), "m\xB2m\xB2");
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 32, 1).GetUnitAsChars(), "m\xB3m\xB2");
    EXPECT_STREQ(RPhysicalQuantity(1, 0, 2 * 13, 1).GetUnitAsChars(), "m?");
    EXPECT_STREQ(RPhysicalQuantity(1, 4, 1, 1).GetExpChars(), "k") << "normalised first";
    // Only some exponents have a prefix; 1 has none and gives a question mark instead of a null
    // pointer.
    EXPECT_STREQ(RPhysicalQuantity::GetPrefix(1), "?");
}

TEST(RPhysicalQuantity, Arithmetic)
{
    // Products and quotients work on the dimension fractions as on the values: 2/1 divided by 3/1
    // is 2/3, and 2/1 times 2/1 is 4/1.
    const RPhysicalQuantity metres(3, 0, PQ_METRE, PQ_NONE), seconds(2, 0, PQ_SECOND, PQ_NONE);
    const RPhysicalQuantity speed = metres / seconds;
    EXPECT_EQ(speed.GetDimension(), SV::Fraction(2, 3));
    EXPECT_DOUBLE_EQ(speed.GetValTimesExp(), 1.5);
    const RPhysicalQuantity area = metres * metres;
    EXPECT_EQ(area.GetDimension(), SV::Fraction(4, 1));

    // Operands with different exponents are brought to a common one before adding: 1500e-3 + 1e3 =
    // 1.0015e3, which is 1001.5 metres.
    const RPhysicalQuantity mm(1500, -3, PQ_METRE, PQ_NONE), km(1, 3, PQ_METRE, PQ_NONE);
    const RPhysicalQuantity sum = mm + km;
    EXPECT_EQ(sum.GetExponent(), 3) << "the sum takes the right operand's exponent";
    EXPECT_NEAR(sum.GetValTimesExp(), 1001.5, 1e-9);
    EXPECT_TRUE(RPhysicalQuantity(1.5, 0, 2, 1) == mm);
    EXPECT_FALSE(RPhysicalQuantity(1.5, 0, 3, 1) == mm) << "dimensions must match";
    // A difference of 1e-10 already makes two quantities unequal, so equality leaves little room
    // for rounding.
    EXPECT_TRUE(RPhysicalQuantity(1.5000000001, 0, 2, 1) != mm);
}

// The parameter text must carry enough digits to give back the identical double, hence the plain
// comparison below instead of one with a tolerance.
TEST(RPhysicalQuantity, ParamTextReadsBackExactly)
{
    const RPhysicalQuantity q(0.1234567890123457, -6, 4, 3);
    RPhysicalQuantity back;
    back.SetParam(q.GetParam());
    double v;
    short e;
    back.GetValExp(v, e);
    EXPECT_EQ(v, 0.1234567890123457);
    EXPECT_EQ(e, -6);
    EXPECT_EQ(back.GetDimension(), SV::Fraction(4, 3));
    RPhysicalQuantity bare;
    // Four bare numbers are accepted too, in the order value, exponent, numerator, denominator:
    // 2.5e3 = 2500.
    bare.SetParam("2.5 3 2 1");
    EXPECT_DOUBLE_EQ(bare.GetValTimesExp(), 2500.0);

    PhysQuanFormatter f(-3, 2, 1, 2), g;
    g.SetParam(f.GetParam());
    EXPECT_TRUE(f == g);
}

TEST(PhysQuanFormatter, FormatsInItsUnit)
{
    // Exponent -3 on metres selects millimetres, with two decimals, so 1.23456 m is printed as
    // 1234.56.
    const PhysQuanFormatter f(-3, PQ_METRE, PQ_NONE, 2);
    EXPECT_EQ(f.GetFormattedValueString(RPhysicalQuantity(1.23456, 0, 2, 1)), "1234.56");
    EXPECT_EQ(f.GetUnitString(), "mm");
    std::vector<SV::String> units;
    f.AddAllowedUnitStrings(units);
    // The list order matters to anyone who picks by index: the plain unit comes first, then
    // prefixed ones, with the centimetre at index 6.
    ASSERT_EQ(units.size(), 12u);
    EXPECT_EQ(units[0], "m");
    EXPECT_EQ(units[1], "km");
    EXPECT_EQ(units[6], "cm");
    EXPECT_TRUE(f.HasSameDimension(SV::String("[\xB5m]")));
    EXPECT_FALSE(f.HasSameDimension(SV::String("[s]")));
}

TEST(PhysQuanXUnit, BetweenTheTwoSystems)
{
    RPhysicalQuantity q;
    // A length arrives in metres with exponent -3, so 2 cm is held as 20e-3.
    PhysQuanXUnit::ToPhysQuan(q, 2.0, XUNIT_CM, 0.1);
    EXPECT_DOUBLE_EQ(q.GetValTimesExp(), 0.02);
    EXPECT_EQ(q.GetExponent(), -3);
    PhysQuanXUnit::ToPhysQuan(q, 10.0, XUNIT_PIXEL, 0.5);
    EXPECT_DOUBLE_EQ(q.GetValTimesExp(), 0.005) << "10 pixels of 0.5 mm";
    double v = 0;
    short t = -1;
    PhysQuanXUnit::ToXUnit(v, t, q);
    EXPECT_EQ(t, XUNIT_M);
    EXPECT_DOUBLE_EQ(v, 0.005);
    // A time has no counterpart among the unit codes, so both outputs keep the values of the call
    // before; callers should preset them.
    PhysQuanXUnit::ToXUnit(v, t, RPhysicalQuantity(1, 0, PQ_SECOND, 1));
    EXPECT_EQ(t, XUNIT_M) << "other dimensions leave the outputs";

    std::vector<SV::String> names;
    PhysQuanXUnit::AddAllowedUnitStrings(PhysQuanFormatter(0, PQ_RADIAN, 1, 0), names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "\xB0");
    EXPECT_TRUE(PhysQuanXUnit::HasSameDimension(PhysQuanFormatter(0, PQ_METRE, 1, 0), XUNIT_NM));
    // The denominator 3 makes this metres per second, so it no longer matches a length unit.
    EXPECT_FALSE(PhysQuanXUnit::HasSameDimension(PhysQuanFormatter(0, PQ_METRE, 3, 0), XUNIT_NM));
    EXPECT_TRUE(
        PhysQuanXUnit::HasSameDimension(PhysQuanFormatter(0, PQ_METRE, 1, 0), SV::String("[cm]")));
}

} // namespace
