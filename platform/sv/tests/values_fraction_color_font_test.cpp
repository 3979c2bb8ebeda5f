// Fractions reduce and compare; colours keep kind and channels as given;
// fonts are values whose every Change... returns the previous value.
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/pen_brush.h"

#include <gtest/gtest.h>

using SV::Fraction;

// Each row holds the pair passed in and the reduced pair expected back. The sign always ends up in
// the numerator, so 6/-8 reads as -3/4 and -6/-8 as 3/4, and zero becomes 0/1 whatever its
// denominator was. The INT32_MIN row is the edge of the range: its magnitude, 2147483648, does not
// fit an int32_t, so reducing must not go through a 32-bit negation.
TEST(ValuesFraction, ReducedOnConstruction)
{
    struct Case
    {
        int32_t n, d, rn, rd;
    } cases[] = {
        {6, 8, 3, 4},
        {-6, 8, -3, 4},
        {6, -8, -3, 4},
        {-6, -8, 3, 4},
        {0, 5, 0, 1},
        {7, 1, 7, 1},
        {INT32_MIN, 2, INT32_MIN / 2, 1},
        {100, 100, 1, 1},
    };
    for (const Case& c : cases) {
        Fraction f(c.n, c.d);
        EXPECT_EQ(f.GetNumerator(), c.rn) << c.n << '/' << c.d;
        EXPECT_EQ(f.GetDenominator(), c.rd) << c.n << '/' << c.d;
    }
}

TEST(ValuesFraction, ArithmeticCompareAndConversion)
{
    Fraction a(2, 3), b(3, 4);
    EXPECT_EQ(a * b, Fraction(1, 2));
    // Dividing multiplies by the reciprocal: 2/3 * 4/3 = 8/9.
    EXPECT_EQ(a / b, Fraction(8, 9));
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(Fraction(4, 6) == a);
    EXPECT_TRUE(Fraction(3, 2) > 1) << "a zoom factor above one";

    EXPECT_EQ(Fraction(7, 2).ToLong(), 3);
    EXPECT_EQ(Fraction(-7, 2).ToLong(), -3) << "truncates toward zero";
    EXPECT_EQ(Fraction(5, 0).ToLong(), 0) << "no denominator gives 0";
    EXPECT_FALSE(Fraction(5, 0).IsValid());
    // An invalid fraction equals nothing, not even one built from the same numbers, so validity
    // has to be asked with IsValid and not by comparing.
    EXPECT_FALSE(Fraction(1, 0) == Fraction(1, 0));
    EXPECT_FALSE((a / Fraction(0, 1)).IsValid()) << "division by zero";

    // Products beyond 32 bits keep their ratio approximately instead of wrapping.
    Fraction big = Fraction(2000000011, 1999999943) * Fraction(1999999973, 2000000033);
    EXPECT_TRUE(big.IsValid());
    // The numerators multiply to about 4e18, far beyond 32 bits. The true ratio is about 1 + 4e-9,
    // so the tolerance of 1e-9 is tight enough that a result rounded to exactly 1/1 would fail.
    EXPECT_NEAR(big.ToDouble(), 2000000011.0 / 1999999943 * 1999999973.0 / 2000000033, 1e-9);
}

// A colour of kind 29 carries its channels (8-bit value * 256); named kinds
// keep whatever channels were stored with them.
TEST(ValuesColor, KindAndChannelsKeptAsGiven)
{
    SV::Color rgb = SV::Color::FromRGB8(143, 0, 255);
    EXPECT_EQ(rgb.GetColorName(), SV::COL_RGB);
    // 143 * 256 = 36608, and GetRGB must lead back to the 8-bit values that went in.
    EXPECT_EQ(rgb.GetRed(), 143 * 256);
    EXPECT_EQ(rgb.GetBlue(), 255 * 256) << "x256, not x257";
    EXPECT_EQ((SV::RGB8{143, 0, 255}), rgb.GetRGB());

    SV::Color c;
    EXPECT_EQ(c.GetColorName(), SV::COL_BLACK) << "default kind 0";
    c.ChangeRed(0x1234);
    EXPECT_EQ(c.ChangeColorName(12), 0);
    EXPECT_EQ(c.GetColorName(), 12);
    EXPECT_EQ(c.GetRed(), 0x1234) << "changing the kind keeps the channels";
    // The two colours need not hold the same channels: c still carries red 0x1234, yet equality
    // for a named kind looks at the kind alone.
    EXPECT_EQ(c, SV::Color(SV::COL_RED)) << "named colours compare by kind";
    // For a named kind the RGB value comes from the kind and not from the stored channels, or red
    // would read 0x12 here instead of 255.
    EXPECT_EQ(c.GetRGB(), (SV::RGB8{255, 0, 0}));
    EXPECT_NE(SV::Color::FromRGB8(1, 2, 3), SV::Color::FromRGB8(1, 2, 4));

    SV::Palette p(3);
    EXPECT_EQ(p.GetEntryCount(), 3);
    p.ChangeColor(2, rgb);
    EXPECT_EQ(p.GetColor(2), rgb);
    // Three entries have the indices 0 to 2; reading index 7 falls back to a default colour
    // instead of failing.
    EXPECT_EQ(p.GetColor(7), SV::Color()) << "past the end reads black";
}

// The font is fresh, so each returned previous value is also the default of that attribute. This
// pins the defaults along with the return rule: an empty name, black on white, top alignment and
// "don't know" for family, pitch and weight.
TEST(ValuesFont, EveryChangeReturnsThePreviousValue)
{
    SV::Font f;
    EXPECT_EQ(f.ChangeName("Arial"), "");
    EXPECT_EQ(f.ChangeSize(SV::T_SIZE<short>(0, 12)), SV::T_SIZE<short>());
    EXPECT_EQ(f.ChangeLineOrientation(900), 0);
    EXPECT_EQ(f.ChangeCharOrientation(450), 0);
    EXPECT_EQ(f.ChangeFamily(SV::FAMILY_SWISS), SV::FAMILY_DONTKNOW);
    EXPECT_EQ(f.ChangePitch(SV::PITCH_FIXED), SV::PITCH_DONTKNOW);
    EXPECT_EQ(f.ChangeAlign(SV::ALIGN_BOTTOM), SV::ALIGN_TOP);
    EXPECT_EQ(f.ChangeWeight(SV::WEIGHT_BOLD), SV::WEIGHT_DONTKNOW);
    EXPECT_EQ(f.ChangeUnderline(SV::UNDERLINE_SINGLE), SV::UNDERLINE_NONE);
    EXPECT_EQ(f.ChangeStrikeout(SV::STRIKEOUT_SINGLE), SV::STRIKEOUT_NONE);
    EXPECT_FALSE(f.ChangeItalic(true));
    EXPECT_FALSE(f.ChangeTransparent(true));
    EXPECT_EQ(f.ChangeColor(SV::COL_RED), SV::Color(SV::COL_BLACK));
    EXPECT_EQ(f.ChangeFillColor(SV::COL_YELLOW), SV::Color(SV::COL_WHITE));

    SV::Font copy = f;
    EXPECT_EQ(copy, f);
    EXPECT_EQ(copy.GetName(), "Arial");
    EXPECT_EQ(copy.GetSize().Height(), 12);
    EXPECT_EQ(copy.GetLineOrientation(), 900);
    EXPECT_EQ(copy.GetCharOrientation(), 450);
    EXPECT_EQ(copy.GetWeight(), SV::WEIGHT_BOLD);
    EXPECT_TRUE(copy.IsItalic());
    EXPECT_TRUE(copy.IsTransparent());
    // Changing the copy must leave f alone; if the two shared their state they would still compare
    // equal below.
    copy.ChangeItalic(false);
    EXPECT_NE(copy, f);
}

TEST(ValuesPenBrush, DefaultsAndStyles)
{
    SV::Pen pen;
    EXPECT_EQ(pen.GetStyle(), SV::PEN_SOLID);
    EXPECT_EQ(pen.GetColor(), SV::Color(SV::COL_BLACK));
    SV::Pen white(SV::COL_WHITE, 0, SV::PEN_SOLID);
    EXPECT_EQ(white.ChangeWidth(3), 0);
    EXPECT_NE(white, pen);
    EXPECT_TRUE(SV::Brush(SV::BRUSH_NULL).IsTransparent()) << "style 0 fills nothing";
    // A brush made from a colour alone gets a style that fills.
    EXPECT_FALSE(SV::Brush(SV::COL_RED).IsTransparent());
}
