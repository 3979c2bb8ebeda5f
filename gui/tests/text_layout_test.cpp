// Multi-line text placement, line wrapping and aligned digits.
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "gui/x_output.h"
#include "platform/sv/font.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

namespace {

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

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
        int top_in_lines_times_2; // top of the block relative to p, in half lines
    } cases[] = {{0x10, 0}, {0x20, -3}, {0x40, -6}};
    for (const auto& c : cases) {
        TextCanvas t;
        const int32_t b = t.LineHeight();
        T_RECTANGLE<short> r;
        OutputDeviceDrawTextMultiLine(t.dev, T_POINT<short>(50, 100), SV::String("one\ntwo\nsix"),
                                      t.font, XTEXT_DEVICE_SIZE | XTEXT_LEFT | c.valign, &r);
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_NEAR(r.Top(), 100 + c.top_in_lines_times_2 * b / 2, 3) << "flags " << c.valign;
        EXPECT_EQ(r.Left(), 50);
    }
}

TEST(MultiLineText, MeasureOnlyDrawsNothingAndGivesAnEmptyRectangle)
{
    TextCanvas t;
    T_RECTANGLE<short> r(1, 2, 3, 4);
    OutputDeviceDrawTextMultiLine(t.dev, T_POINT<short>(5, 6), SV::String("x"), t.font,
                                  XTEXT_MEASURE_ONLY, &r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Left(), 5);
}

TEST(TextWrapping, BreaksAfterTheSeparatorThatStillFits)
{
    TextCanvas t;
    const int width = t.dev.GetTextWidth(SV::String("aa bb ")) + 1;
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("aa bb cc"), ' ', t.dev, width).GetStr(),
                 "aa bb \ncc");
    // Regression: a first piece wider than the limit was preceded by an
    // empty line. Such a piece stays on its own line, first or not.
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("wide"), ' ', t.dev, 1).GetStr(), "wide");
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("wide more"), ' ', t.dev, 1).GetStr(),
                 "wide \nmore");
    const int narrow = t.dev.GetTextWidth(SV::String("aa ")) + 1;
    EXPECT_STREQ(
        GdiUtil::InsertLineBreaks(SV::String("aa verywide bb"), ' ', t.dev, narrow).GetStr(),
        "aa \nverywide \nbb");
    // Existing line ends are kept.
    EXPECT_STREQ(GdiUtil::InsertLineBreaks(SV::String("a\r\nb"), ' ', t.dev, 1000).GetStr(),
                 "a\nb");
}

} // namespace
