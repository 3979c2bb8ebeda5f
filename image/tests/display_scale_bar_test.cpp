// Scale bars: the round length chosen for a length, and the bar drawn at
// the right edge of an area in alternating white and grey segments.
#include "base/x_unit.h"
#include "gui/x_output.h"
#include "image/display/scale_bar.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

TEST(DisplayScaleBar, RoundLengths)
{
    // The leading digit becomes 2, 3, 5, 7 or 10 of its power of ten.
    struct Case
    {
        double length;
        int m, e;
    } cases[] = {{37, 3, 1},  {0.45, 5, -1}, {250, 2, 2},  {1.5, 10, -1}, {4.2, 5, 0},
                 {6.1, 7, 0}, {8.8, 10, 0},  {9.9, 10, 0}, {75, 7, 1},    {0.02, 2, -2}};
    for (const Case& c : cases) {
        int m = 0, e = 0;
        ScaleBarLength(c.length, m, e);
        EXPECT_EQ(m, c.m) << c.length;
        EXPECT_EQ(e, c.e) << c.length;
    }
}

TEST(DisplayScaleBar, regressionTheLeadingDigitIsTheOneTheDecimalTextShows)
{
    // The digit was taken by dividing by a power of ten and truncating:
    // 0.3 / 0.1 is 2.9999999999999996, so an image 0.3 mm wide got a 0.2 mm
    // bar and one 0.6 mm wide a 0.5 mm bar. Every length d x 10^e, given as
    // its decimal text and as a width of pixels times a pixel size, takes
    // the round length of the digit that its text shows.
    const auto rounded = [](int digit, int e) {
        // 1 -> 10 of the power below; 4, 6, 9 -> one more; 8 -> 10.
        switch (digit) {
        case 1:
            return std::pair<int, int>(10, e - 1);
        case 4:
        case 6:
        case 9:
            return std::pair<int, int>(digit + 1, e);
        case 8:
            return std::pair<int, int>(10, e);
        default:
            return std::pair<int, int>(digit, e);
        }
    };
    int checked = 0;
    for (int e = -4; e <= 3; ++e)
        for (int digit = 1; digit <= 9; ++digit) {
            // The decimal text of digit x 10^e, as a user reads the width.
            std::string text;
            if (e >= 0)
                text = std::to_string(digit) + std::string(size_t(e), '0');
            else
                text = "0." + std::string(size_t(-e - 1), '0') + std::to_string(digit);
            const double pixel = std::strtod(("1e" + std::to_string(e - 2)).c_str(), nullptr);
            for (double length : {std::strtod(text.c_str(), nullptr), digit * 100 * pixel}) {
                int m = 0, p = 0;
                ScaleBarLength(length, m, p);
                const std::pair<int, int> expected = rounded(digit, e);
                EXPECT_EQ(m, expected.first) << text << " (" << length << ")";
                EXPECT_EQ(p, expected.second) << text << " (" << length << ")";
                ++checked;
            }
        }
    EXPECT_EQ(checked, 144);
    // Just below a round length the digit below counts: 0.29999 mm is 2.
    int m = 0, p = 0;
    ScaleBarLength(0.29999, m, p);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(p, -1);
}

TEST(DisplayScaleBar, BarAtTheRightEdgeInSegments)
{
    // 37 mm across the area: a 30 mm bar of three segments, white, grey, white.
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice dev;
    ASSERT_TRUE(dev.SetOutputSizePixel(SV::T_SIZE<short>(400, 200)));
    XOutput out(SV::T_RECTANGLE<int32_t>(0, 0, 399, 199), SV::T_RECTANGLE<short>(0, 0, 399, 199),
                0);
    out.SetOutputDevice(&dev);
    const ResUnit unit(XUNIT_MM, 0.1, 0.1);
    const SV::T_RECTANGLE<short> area(10, 10, 379, 150); // 370 pixels = 37 mm
    DrawScaleBar(unit, out, area, SV::T_SIZE<short>(0, 12), SV::T_SIZE<short>(1000, 2000));
    SV::Bitmap shot = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(400, 200));
    const int top = 10 + 18, right = 379, left = right - 300;
    auto at = [&](int x) { return shot.GetPixelColor(short(x), short(top + 10)).GetRGB(); };
    EXPECT_EQ(at(left + 50), (SV::RGB8{255, 255, 255})) << "first segment white";
    EXPECT_EQ(at(left + 150), SV::Color::GetNamedRGB(SV::COL_GRAY)) << "second segment grey";
    EXPECT_EQ(at(left + 250), (SV::RGB8{255, 255, 255})) << "third segment white";
    EXPECT_EQ(at(left), (SV::RGB8{0, 0, 0})) << "outline at the left end";
}
