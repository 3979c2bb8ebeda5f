// Multi-line text placement, line wrapping and aligned digits.
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "gui/x_output.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

// Checks text output on a virtual device of 200 x 200 pixels that carries the same font as the
// fixture, so measured widths and drawn text agree. Placement is read from the result rectangle,
// and wrapping from the returned string, mostly with limits measured on the same device. The
// contrast cases paint a ground, draw a label in a pen colour and then scan the bitmap for the
// strongest contrast or for an exact colour. The ratio itself is compared with a second
// calculation of the sRGB formula.
struct TextCanvas
{
    SV::VirtualDevice dev;
    SV::Font font{SV::String("Liberation Sans"), T_SIZE<short>(0, 12)};
    TextCanvas()
    {
        SV::TestSupport::EnsureApplication();
        dev.SetOutputSizePixel(T_SIZE<short>(200, 200));
        dev.ChangeFont(font);
    }
    // Height of one line as the placement test counts it: the font height plus the leading that
    // the device reports.
    int32_t LineHeight()
    {
        const SV::FontMetric m = dev.GetFontMetric(font);
        return font.GetSize().Height() + m.GetLeading();
    }
};

TEST(MultiLineText, VerticalPlacementByAlignment)
{
    // Three lines at orientation 0 measured through the result rectangle.
    const struct
    {
        int32_t valign;
        // For three lines, 0 puts the top at p, -3 puts it one and a half lines higher so that the
        // block is centred on p, and -6 puts it three lines higher so that the block ends at p.
        int top_in_lines_times_2; // top of the block relative to p, in half lines
    } cases[] = {{0x10, 0}, {0x20, -3}, {0x40, -6}};
    for (const auto& c : cases) {
        TextCanvas t;
        const int32_t b = t.LineHeight();
        T_RECTANGLE<short> r;
        OutputDeviceDrawTextMultiLine(t.dev, T_POINT<short>(50, 100), SV::String("one\ntwo\nsix"),
                                      t.font, XTEXT_DEVICE_SIZE | XTEXT_LEFT | c.valign, &r);
        ASSERT_FALSE(r.IsEmpty());
        // With a line height of 14 the expected tops are 100, 79 and 58. Multiplying before
        // halving keeps the half lines exact to less than a pixel.
        EXPECT_NEAR(r.Top(), 100 + c.top_in_lines_times_2 * b / 2, 3) << "flags " << c.valign;
        EXPECT_EQ(r.Left(), 50);
    }
}

TEST(MultiLineText, MeasureOnlyDrawsNothingAndGivesAnEmptyRectangle)
{
    TextCanvas t;
    // Starts non-empty, so an empty result has to come from the call.
    T_RECTANGLE<short> r(1, 2, 3, 4);
    OutputDeviceDrawTextMultiLine(t.dev, T_POINT<short>(5, 6), SV::String("x"), t.font,
                                  XTEXT_MEASURE_ONLY, &r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Left(), 5);
}

TEST(TextWrapping, BreaksAfterTheSeparatorThatStillFits)
{
    TextCanvas t;
    // One pixel more than the first two pieces need with their trailing spaces, so the break has
    // to fall before "cc".
    const int width = t.dev.GetTextWidth(SV::String("aa bb ")) + 1;
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("aa bb cc"), ' ', t.dev, width).GetStr(),
                 "aa bb \ncc");
    // Regression: a first piece wider than the limit was preceded by an
    // empty line. Such a piece stays on its own line, first or not.
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("wide"), ' ', t.dev, 1).GetStr(), "wide");
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("wide more"), ' ', t.dev, 1).GetStr(),
                 "wide \nmore");
    // Only "aa " fits, so the wide piece in the middle needs a break on both sides.
    const int narrow = t.dev.GetTextWidth(SV::String("aa ")) + 1;
    EXPECT_STREQ(
        GdiUtil::InsertLineBreaks(SV::String("aa verywide bb"), ' ', t.dev, narrow).GetStr(),
        "aa \nverywide \nbb");
    // Existing line ends are kept.
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("a\r\nb"), ' ', t.dev, 1000).GetStr(),
                 "a\nb");
}

// The ground of a canvas, the text drawn over it and the contrast of the
// drawn pixel that stands out most from that ground.
struct GroundCanvas : TextCanvas
{
    SV::Color ground;
    explicit GroundCanvas(const SV::Color& g) : ground(g)
    {
        // Pen and brush share the colour; a different outline would count as a contrasting pixel
        // in the scans.
        dev.ChangePen(SV::Pen(g));
        dev.ChangeFillInBrush(SV::Brush(g));
        dev.DrawRect(T_RECTANGLE<short>(0, 0, 199, 199));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    }
    // Draws "HI8" at (40, 80) in the pen colour.
    void Draw(const SV::Color& pen, int32_t flags, const SV::Font* own = nullptr)
    {
        dev.ChangePen(SV::Pen(pen));
        SV::Font f(own ? *own : font);
        // The default label lets the ground show between its strokes, while a font passed in keeps
        // its own background setting.
        if (!own) f.ChangeTransparent(true);
        OutputDeviceDrawTextMultiLine(dev, T_POINT<short>(40, 80), SV::String("HI8"), f,
                                      XTEXT_DEVICE_SIZE | XTEXT_LEFT | flags, &box);
    }
    // Blended pixels at the edges of a stroke score lower than its solid part, so the maximum
    // stands for the text colour. A ratio cannot be below 1, which is also the result when all
    // pixels equal the given colour.
    double BestContrast(const SV::Color& against) const
    {
        SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(200, 200));
        double best = 1;
        for (short y = 0; y < 200; ++y)
            for (short x = 0; x < 200; ++x)
                best = std::max(best, ContrastRatio(b.GetPixelColor(x, y), against));
        return best;
    }
    // Compares exactly: one unblended pixel is enough, and a blend with the ground does not count.
    bool Shows(const SV::Color& c) const
    {
        SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(200, 200));
        for (short y = 0; y < 200; ++y)
            for (short x = 0; x < 200; ++x)
                if (b.GetPixelColor(x, y).GetRGB() == c.GetRGB()) return true;
        return false;
    }
    T_RECTANGLE<short> box;
};

const SV::Color kDarkBlue = SV::Color::FromRGB8(0, 0, 128);

TEST(LabelContrast, RatioOfRelativeLuminances)
{
    const SV::Color black = SV::Color::FromRGB8(0, 0, 0),
                    white = SV::Color::FromRGB8(255, 255, 255);
    // White has luminance 1 and black 0, which gives 1.05 / 0.05 = 21 in either order.
    EXPECT_NEAR(ContrastRatio(black, white), 21.0, 1e-6);
    EXPECT_NEAR(ContrastRatio(white, black), 21.0, 1e-6);
    EXPECT_NEAR(ContrastRatio(kDarkBlue, kDarkBlue), 1.0, 1e-9);
    EXPECT_LT(ContrastRatio(kDarkBlue, black), 2.0) << "dark blue is hard to read on black";
    // Every component value against the sRGB formula itself, to the bit.
    auto linear = [](int v) {
        const double x = v / 255.0;
        // 10 / 255 is 0.039 and takes the linear branch, 11 / 255 is 0.043 and takes the power.
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](int r, int g, int b) {
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    auto ratio = [](double a, double b) {
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    };
    // The fixed seed repeats the same colours in each run. Over the loop r, g2 and b2 take every
    // value from 0 to 255, so each channel is covered in full.
    std::mt19937 random(106);
    for (int v = 0; v < 256; ++v) {
        const int r = v, g = int(random() % 256), b = int(random() % 256);
        const int r2 = int(random() % 256), g2 = 255 - v, b2 = v;
        // Comparing doubles with EXPECT_EQ allows no rounding difference, so even a reordered sum
        // in ContrastRatio can fail here.
        EXPECT_EQ(ContrastRatio(SV::Color::FromRGB8(uint8_t(r), uint8_t(g), uint8_t(b)),
                                SV::Color::FromRGB8(uint8_t(r2), uint8_t(g2), uint8_t(b2))),
                  ratio(luminance(r, g, b), luminance(r2, g2, b2)))
            << v;
    }
}

TEST(LabelContrast, ADarkLabelOnADarkGroundIsLightenedUntilItStandsOut)
{
    const SV::Color black = SV::Color::FromRGB8(10, 10, 10);
    GroundCanvas plain(black);
    plain.Draw(kDarkBlue, 0);
    EXPECT_LT(plain.BestContrast(black), 2.0) << "without the flag the label keeps its colour";
    GroundCanvas contrasted(black);
    contrasted.Draw(kDarkBlue, XTEXT_CONTRAST);
    EXPECT_GE(contrasted.BestContrast(black), 4.5);
    EXPECT_FALSE(contrasted.Shows(kDarkBlue));
    EXPECT_EQ(contrasted.box, plain.box) << "only the colour changes";
}

TEST(LabelContrast, ALabelThatStandsOutKeepsItsColour)
{
    GroundCanvas light(SV::Color::FromRGB8(240, 240, 240));
    light.Draw(kDarkBlue, XTEXT_CONTRAST);
    EXPECT_TRUE(light.Shows(kDarkBlue));
    // A light label on a light ground is darkened.
    GroundCanvas pale(SV::Color::FromRGB8(230, 230, 230));
    pale.Draw(SV::Color::FromRGB8(255, 255, 160), XTEXT_CONTRAST);
    // Even white reaches only about 1.25 against this ground, so the label can get to 4.5 only by
    // going darker.
    EXPECT_GE(pale.BestContrast(pale.ground), 4.5);
}

TEST(LabelContrast, ALabelWithABackgroundContrastsWithTheBackground)
{
    // A light image, but the label brings a black box of its own.
    GroundCanvas light(SV::Color::FromRGB8(250, 250, 250));
    SV::Font boxed(light.font);
    boxed.ChangeTransparent(false);
    boxed.ChangeFillColor(SV::Color::FromRGB8(0, 0, 0));
    // Dark blue stands out from the light ground but has a ratio of only about 1.3 to the black
    // fill, so a changed colour shows that the fill was the reference.
    light.Draw(kDarkBlue, XTEXT_CONTRAST, &boxed);
    EXPECT_FALSE(light.Shows(kDarkBlue));
    EXPECT_GE(light.BestContrast(SV::Color::FromRGB8(0, 0, 0)), 4.5);
}

} // namespace
