// Colour bars: the samples of the bar bitmap through the look-up table and
// the drawn bar with its frame and the ticks of the display range.
#include "image/display/color_bar.h"
#include "image/display/display_palette.h"
#include "image/display/transfer_look_up.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

namespace {

// Palette entry i is (i, 255 - i, 0) so that a pixel tells its index.
SV::Palette Marked()
{
    SV::Palette p(256);
    for (int i = 0; i < 256; ++i)
        p.ChangeColor(uint16_t(i), SV::Color::FromRGB8(uint8_t(i), uint8_t(255 - i), 0));
    return p;
}

} // namespace

TEST(DisplayColorBar, SamplesRunThroughTheTable)
{
    // An empty table gives the palette order; a vertical bar starts at the top level.
    SV::TestSupport::EnsureApplication();
    SV::Bitmap plain = BuildColorBar(Marked(), TransferLookUp(), false);
    ASSERT_EQ(plain.GetSizePixel(), SV::T_SIZE<short>(256, 1));
    for (int x : {0, 17, 255})
        EXPECT_EQ(plain.GetPixelColor(x, 0).GetRGB().red, x) << x;

    TransferLookUp wide(65536);
    for (int32_t i = 0; i < 65536; ++i)
        wide.begin()[i] = uint8_t(i >> 8);
    wide.begin()[65535] = 77;
    SV::Bitmap up = BuildColorBar(Marked(), wide, true);
    ASSERT_EQ(up.GetSizePixel(), SV::T_SIZE<short>(1, 256));
    EXPECT_EQ(up.GetPixelColor(0, 0).GetRGB().red, 77) << "table[65535] first";
    EXPECT_EQ(up.GetPixelColor(0, 255).GetRGB().red, 0) << "table[0] last";
    SV::Bitmap across = BuildColorBar(Marked(), wide, false);
    EXPECT_EQ(across.GetPixelColor(128, 0).GetRGB().red, 128);
}

TEST(DisplayColorBar, DrawnBarMarksTheRange)
{
    // The bar fills 2 x 20 text heights above the position; the ticks mark low and high.
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice dev;
    ASSERT_TRUE(dev.SetOutputSizePixel(SV::T_SIZE<short>(300, 500)));
    dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 14)));
    const int h = dev.GetTextSize(SV::String("X")).Height();
    ASSERT_GT(h, 2);
    SV::Palette red(256);
    for (int i = 0; i < 256; ++i)
        red.ChangeColor(uint16_t(i), SV::Color::FromRGB8(255, 0, 0));
    const SV::Bitmap bar = BuildColorBar(red, TransferLookUp(), true);
    const SV::T_POINT<short> pos(10, short(30 + 20 * h));
    DrawColorBar(&dev, pos, 0, 65535, 16, bar);
    const int x0 = 10 + h, y0 = 30, w = 2 * h;
    SV::Bitmap shot = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(300, 500));
    auto at = [&](int x, int y) { return shot.GetPixelColor(x, y).GetRGB(); };
    EXPECT_EQ(at(x0 + w / 2, y0 + 10 * h), (SV::RGB8{255, 0, 0})) << "inside the bar";
    EXPECT_EQ(at(x0 - 1, y0 + 10 * h), (SV::RGB8{0, 0, 0})) << "the frame";
    EXPECT_EQ(at(x0 + w + 2, y0 + 10 * h), (SV::RGB8{255, 255, 255})) << "right of the bar";
    const int yHigh = y0 + 20 * h - (20 * h * 255 + 128) / 256;
    EXPECT_EQ(at(x0 - w / 4, yHigh), (SV::RGB8{0, 0, 0})) << "high tick";
    EXPECT_EQ(at(x0 - w / 4, y0 + 20 * h), (SV::RGB8{0, 0, 0})) << "low tick at the bottom edge";
    EXPECT_EQ(at(x0 - w / 4, y0 + 10 * h), (SV::RGB8{255, 255, 255})) << "no tick between";
    EXPECT_EQ(dev.GetFont().GetLineOrientation(), 0) << "the font is restored";
}
