/*
 * Checks how numbers, bytes, digests, fonts and angles are turned into text and, where a reader
 * exists, back again. Most expectations are exact strings, since blanks, padding and separators
 * belong to the format that the readers split into tokens. Number formatting takes either a count
 * of significant digits or of decimals, and a national separator can be passed to both writer and
 * reader, which have to agree on it.
 */
#include "base/geometry/angle_formatter.h"
#include "base/geometry/format_util.h"
#include "base/geometry/tests/geometry_test_util.h"

#include "platform/sv/application.h"
#include "platform/sv/font.h"
#include "platform/sv/international.h"

#include <gtest/gtest.h>

namespace {

using geomtest::PI;

TEST(FormatUtil, SignificantAndFixedDigits)
{
    // The flag fixed decides what precision means: decimals if true, significant digits if false.
    struct Case
    {
        double v;
        int precision;
        bool fixed;
        const char* text;
    };
    // Without fixed, the rounding step is 10^(t - precision + 1), with t the logarithm truncated
    // toward zero. For 1234.5678 t is 3 and the step 10, giving 1230; for 0.0123 t is -1 and the
    // step 0.001, so only two digits remain. Halves round away from zero.
    const Case cases[] = {
        {1234.5678, 3, false, "1230"},
        {0.0123, 3, false, "0.012"},
        {2.5, 0, true, "3"},
        {-2.5, 0, true, "-3"},
        {0.5, 2, true, "0.50"},
        {0, 3, false, "0.00"},
        {123456.0, 2, false, "120000"},
        // log10 of 0.98765 truncates to 0, so the step is 0.1.
        {-0.98765, 2, false, "-1.0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatUtil::FloatToString(c.v, c.precision, c.fixed).GetStr(), c.text) << c.v;
    // No thousands grouping, so that the text reads back with "%lg".
    EXPECT_STREQ(FormatUtil::FloatToString(1234567.0, 0, true).GetStr(), "1234567");
    EXPECT_STREQ(FormatUtil::FloatToString(5e12, 1, true).GetStr(), "5000000000000.0")
        << "beyond 32 bits the C form is used";
}

TEST(FormatUtil, NationalDecimalSeparator)
{
    SV::International comma;
    comma.ChangeNumDecimalSep(',');
    const SV::String t = FormatUtil::FloatToString(0.5, 2, true, comma);
    EXPECT_STREQ(t.GetStr(), "0,50");
    bool ok = false;
    // The text "0,50" reads back as 0.5 only with the settings that wrote it.
    EXPECT_EQ(FormatUtil::StringToFloat(t, comma, &ok), 0.5);
    EXPECT_TRUE(ok);
    // The value 0 alone does not show a failure, as 0 is also a proper number; the flag does. It
    // may be left out by passing null, as below.
    EXPECT_EQ(FormatUtil::StringToFloat("no number", comma, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(FormatUtil::StringToFloat("  -1e3", SV::International(), nullptr), -1000);
    // Six significant digits would allow 1234.50, but no zero is added here.
    EXPECT_STREQ(FormatUtil::FloatToString(1234.5, 6, false, SV::International()).GetStr(),
                 "1234.5");
    const SV::String huge = FormatUtil::FloatToString(1e300, 2, true, comma);
    // 1e300 has 301 digits before the separator, followed by the separator and two decimals.
    EXPECT_EQ(huge.Len(), 301 + 3);
    EXPECT_STREQ(huge.Copy(huge.Len() - 3).GetStr(), ",00");
}

TEST(FormatUtil, PlainForms)
{
    EXPECT_STREQ(FormatUtil::MakeDoubleString(1.0 / 3).GetStr(), "0.3333333333");
    EXPECT_STREQ(FormatUtil::MakeDoubleString(1e20).GetStr(), "1E+20");
    // With 0 as last argument the width 4 covers only the places before the point, so the text has
    // 4 + 1 + 2 = 7 characters. With 1 it covers the whole text, which 3.14 already fills.
    EXPECT_STREQ(FormatUtil::FormattedValue(2, 3.14159, 4, 0).GetStr(), "   3.14");
    EXPECT_STREQ(FormatUtil::FormattedValue(2, 3.14159, 4, 1).GetStr(), "3.14");
    EXPECT_EQ(FormatUtil::FormattedValue(0, 1, 500, 1).Len(), 190) << "width limited to 190";
    // The values from 0x80 on are negative where char is signed and must still give two digits
    // each. The leading 0 byte shows that the length, not a terminator, ends the input.
    const char bytes[] = {0x00, 0x7F, char(0x80), char(0xFF)};
    EXPECT_STREQ(FormatUtil::BytesToString(bytes, 4).GetStr(), "007F80FF");
    EXPECT_TRUE(FormatUtil::BytesToString(bytes, 0).IsEmpty());
    EXPECT_STREQ(FormatUtil::ByteToString(char(0xAB)).GetStr(), "AB");

    SV::String hex;
    // 64 digits make eight groups of eight. With true, every fourth group ends in a line break
    // instead of a blank; with false, as below, an incomplete last group still gets its blank.
    for (int i = 0; i < 64; ++i)
        hex += "0123456789abcdef"[i % 16];
    const SV::String d = FormatUtil::FormatDigest(hex, true);
    EXPECT_STREQ(d.GetStr(), "01234567 89abcdef 01234567 89abcdef\n"
                             "01234567 89abcdef 01234567 89abcdef\n");
    EXPECT_STREQ(FormatUtil::FormatDigest("123456789", false).GetStr(), "12345678 9 ");
    EXPECT_TRUE(FormatUtil::FormatDigest("", true).IsEmpty());
}

TEST(FormatUtil, FontText)
{
    SV::Font f("Times New Roman", SV::T_SIZE<short>(0, 12));
    f.ChangeWeight(SV::FontWeight(7));
    f.ChangeItalic(true);
    f.ChangeTransparent(true);
    f.ChangeLineOrientation(900);
    const SV::String t = FormatUtil::FontToString(f);
    // Blanks in the name are written as \x01, because a blank separates the tokens. In this
    // literal the hex escape ends only because N and R are no hex digits; a word starting with A
    // to F would need a split literal.
    EXPECT_STREQ(t.GetStr(), "Times\x01New\x01Roman 0 12 900 0 0 0 0 7 0 0 3 ");
    const SV::Font b = FormatUtil::StringToFont(t);
    EXPECT_EQ(b.GetName(), SV::String("Times New Roman"));
    EXPECT_EQ(b.GetSize().Height(), 12);
    EXPECT_EQ(b.GetLineOrientation(), 900);
    EXPECT_EQ(int(b.GetWeight()), 7);
    EXPECT_TRUE(b.IsItalic());
    EXPECT_TRUE(b.IsTransparent());
    EXPECT_STREQ(FormatUtil::FontToString(SV::Font()).Copy(0, 6).GetStr(), "Arial ");
    const SV::Font shortText = FormatUtil::StringToFont("Arial 0 10");
    EXPECT_EQ(shortText.GetSize().Height(), 10);
    EXPECT_FALSE(shortText.IsItalic()) << "missing tokens read as 0";
}

TEST(AngleFormatter, FormatsAndStoresItsSettings)
{
    const AngleFormatter deg(AngleFormatter::FMT(10), 1);
    // The same angle of 3π/2 shows the two ranges: this format gives 270.0, the one with code 2
    // gives -90.0.
    EXPECT_STREQ(deg.GetFormattedValueString(XAngle(3 * PI / 2)).GetStr(), "270.0");
    EXPECT_STREQ(deg.GetUnitString().GetStr(), "\xB0");
    const AngleFormatter signedDeg(AngleFormatter::FMT(2), 1);
    EXPECT_STREQ(signedDeg.GetFormattedValueString(XAngle(3 * PI / 2)).GetStr(), "-90.0");
    const AngleFormatter rad(AngleFormatter::FMT(0x19), 3);
    EXPECT_STREQ(rad.GetFormattedValueString(XAngle(PI)).GetStr(), "3.142");
    EXPECT_STREQ(rad.GetUnitString().GetStr(), "rad");
    EXPECT_TRUE(AngleFormatter(AngleFormatter::FMT(1), 0).GetUnitString().IsEmpty());
    XAngle turned(4 * PI + 0.5);
    EXPECT_STREQ(
        AngleFormatter(AngleFormatter::FMT(0x09), 2).GetFormattedValueString(turned).GetStr(),
        "0.50")
        << "the bias is ignored";

    AngleFormatter f;
    EXPECT_EQ(f.GetFormat(), 10);
    EXPECT_EQ(f.GetPrecision(), 0);
    // The text has the precision first and the format second, the reverse of the constructor's
    // order.
    f.SetParam("AngleFormatter 2 10");
    EXPECT_EQ(f.GetPrecision(), 2);
    EXPECT_EQ(f.GetFormat(), 10);
    EXPECT_STREQ(f.GetParam().GetStr(), "AngleFormatter 2 10");
    // A text that begins with another name is ignored, so the precision of 2 stays.
    f.SetParam("Other 5 1");
    EXPECT_EQ(f.GetPrecision(), 2);
    AngleFormatter g;
    g.SetParam(rad.GetParam());
    EXPECT_TRUE(g == rad);
    EXPECT_EQ(double(rad.GetAngle("1.5")), 0);
}

} // namespace
