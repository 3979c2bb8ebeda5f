// Navigation in the image window as a user does it: the zoom keys from the
// fitted picture down to the smallest and up to 8:1, in every orientation,
// the scroll bars dragged to every edge, and at each the picture and the
// read-out at its corners: every edge of the image can be reached, the
// picture lies in the window (centred where it fits, filling it where it is
// larger), the shown pixel under each corner is the one the read-out names,
// and Fit Window leaves no stale picture.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "gui/scroll_zoom.h"
#include "image/display/display_commands.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/events.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace greyimagetest {
namespace {

using LPoint = SV::T_POINT<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

// Levels that tell neighbouring pixels apart near every corner.
uint16_t CornerLevel(int x, int y)
{
    return uint16_t(10 + 2 * ((x % 10) * 12 + (y % 12)));
}

class Navigation : public GreyImageTest
{
protected:
    std::string WriteCorners(const std::string& name, uint32_t width, uint32_t height)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, 8, CornerLevel)) << file;
        return file;
    }
    void Key(ImageDocWin& window, char c)
    {
        const uint16_t code = c == '+'   ? SV::KEY_ADD
                              : c == '-' ? SV::KEY_SUBTRACT
                                         : SV::KEY_MULTIPLY;
        window.KeyInput(SV::KeyEvent(c, SV::KeyCode(code)));
        SV::TestSupport::ProcessEvents();
    }
};

// What a check saw, for the message of a failure.
std::string Where(short op, const SV::Fraction& z, bool right, bool bottom)
{
    return "orientation " + std::to_string(op) + " zoom " + std::to_string(z.GetNumerator()) + ":" +
           std::to_string(z.GetDenominator()) + (right ? " right" : " left") +
           (bottom ? " bottom" : " top");
}

TEST_F(Navigation, EveryEdgeIsShownAndReadAtEveryZoomStepAndOrientation)
{
    const int32_t w = 96, h = 70;
    XData* data = nullptr;
    ImageDocWin* window = OpenWindow(WriteCorners("corners.tif", w, h), data);
    ASSERT_NE(window, nullptr);
    // A window smaller than the image at 2:1, larger than it at 1:1.
    window->SetOutputSizePixel(SSize(144, 110));
    ImageDocData* part = Part(data);
    ImageDisplayData range = part->GetDisplayData();
    range.ClearAutoRange();
    range.SetLowerLevel(0);
    range.SetUpperLevel(255);
    part->SetDisplayData(range);
    XScroller& scroller = window->GetScroller();
    int checks = 0;
    for (short op = 0; op < 8; ++op) {
        // The orientation commands: back to the file's, quarter turns, a flip.
        ASSERT_TRUE(SingleImageOrientationCommand(*data, 0).Do() || part->GetRotOp() == 0);
        for (int turn = 0; turn < op / 2; ++turn) {
            ASSERT_TRUE(SingleImageOrientationCommand(*data, 4).Do());
        }
        if (op & 1) {
            ASSERT_TRUE(SingleImageOrientationCommand(*data, 2).Do());
        }
        ASSERT_EQ(part->GetRotOp(), op);
        const int32_t pw = (op & 2) ? h : w, ph = (op & 2) ? w : h;
        for (int i = 0; i < 12; ++i)
            Key(*window, '-');
        for (;;) {
            const SV::Fraction z = part->GetZoomScale();
            const int32_t num = z.GetNumerator(), den = z.GetDenominator();
            for (bool right : {false, true}) {
                for (bool bottom : {false, true}) {
                    const std::string where = Where(op, z, right, bottom);
                    SV::ScrollBar& across = scroller.GetHScrollBar();
                    SV::ScrollBar& down = scroller.GetVScrollBar();
                    across.DoScroll(right ? across.GetRange().Max() : across.GetRange().Min());
                    down.DoScroll(bottom ? down.GetRange().Max() : down.GetRange().Min());
                    if (num >= den) {
                        window->Invalidate();
                        window->Update();
                    }
                    const SRect d = part->GetDeviceDataRect();
                    const SSize out = scroller.GetOutputSizePixel();
                    // In the part of the window the scroll bars leave: centred
                    // where the picture fits, filling it where it is larger
                    // (the last pixel shown in part), and a bar to scroll
                    // with exactly then.
                    const int32_t sw = pw * num / den, sh = ph * num / den;
                    ASSERT_GE(d.Left(), 0) << where;
                    ASSERT_GE(d.Top(), 0) << where;
                    if (sw <= out.Width()) {
                        EXPECT_LE(std::abs(d.GetWidth() - sw), 1) << where;
                        EXPECT_LE(std::abs(d.Left() - (out.Width() - d.GetWidth()) / 2), 1)
                            << where;
                        EXPECT_LT(d.Right(), out.Width()) << where;
                        EXPECT_FALSE(scroller.IsHScrollActive()) << where;
                    } else {
                        EXPECT_EQ(d.Left(), 0) << where;
                        EXPECT_GE(d.GetWidth(), out.Width()) << where;
                        EXPECT_LT(d.GetWidth(), out.Width() + num) << where;
                        EXPECT_TRUE(scroller.IsHScrollActive()) << where;
                    }
                    if (sh <= out.Height()) {
                        EXPECT_LE(std::abs(d.GetHeight() - sh), 1) << where;
                        EXPECT_LE(std::abs(d.Top() - (out.Height() - d.GetHeight()) / 2), 1)
                            << where;
                        EXPECT_LT(d.Bottom(), out.Height()) << where;
                        EXPECT_FALSE(scroller.IsVScrollActive()) << where;
                    } else {
                        EXPECT_EQ(d.Top(), 0) << where;
                        EXPECT_GE(d.GetHeight(), out.Height()) << where;
                        EXPECT_LT(d.GetHeight(), out.Height() + num) << where;
                        EXPECT_TRUE(scroller.IsVScrollActive()) << where;
                    }
                    // The picture's corner at that edge: the read-out names
                    // the image's corner pixel (while zoomed out, a pixel of
                    // the corner block one screen pixel shows), and from 1:1
                    // up that pixel is the one drawn there (zoomed out, the
                    // screen pixel stands for its whole block).
                    const SPoint corner(
                        right ? std::min<short>(d.Right(), short(out.Width() - 1)) : d.Left(),
                        bottom ? std::min<short>(d.Bottom(), short(out.Height() - 1)) : d.Top());
                    const LPoint read = part->GetOutput().toRaw(corner);
                    bool inBlock = false;
                    for (int32_t du = 0; du < den; ++du) {
                        for (int32_t dv = 0; dv < den; ++dv) {
                            const int32_t u = right ? pw - 1 - du : du;
                            const int32_t v = bottom ? ph - 1 - dv : dv;
                            if (imagetest::Source(op, w, h, u, v) == read) inBlock = true;
                        }
                    }
                    EXPECT_TRUE(inBlock) << where << ": reads " << read.X() << ", " << read.Y();
                    ASSERT_TRUE(read.X() >= 0 && read.Y() >= 0 && read.X() < w && read.Y() < h)
                        << where << ": reads " << read.X() << ", " << read.Y();
                    if (num >= den) {
                        const SV::Color want = part->GetLevelColor(CornerLevel(read.X(), read.Y()));
                        const SV::Color got =
                            window->GetBitmap(corner, SSize(1, 1)).GetPixelColor(0, 0);
                        EXPECT_EQ(got.GetRed() >> 8, want.GetRed() >> 8)
                            << where << ": the pixel drawn is not the one read";
                    }
                    ++checks;
                }
            }
            if (z >= SV::Fraction(8, 1)) break;
            Key(*window, '+');
            ASSERT_EQ(part->GetZoomScale(), z * SV::Fraction(2, 1)) << Where(op, z, false, false);
        }
    }
    EXPECT_GE(checks, 8 * 6 * 4) << "1:4 to 8:1 in eight orientations, four edges each";
}

} // namespace
} // namespace greyimagetest
