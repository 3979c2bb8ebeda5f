// Window placement on the work area, the focus frame and device font choice.
#include "gui/gdi_util.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

TEST(GdiUtil, CenterOnParentKeepsTheWindowInsideTheWorkArea)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow parent(nullptr);
    const T_RECTANGLE<short> work = parent.GetDesktopRectPixel();
    ASSERT_FALSE(work.IsEmpty());
    const short wl = work.Left(), wt = work.Top();
    const short ww = work.GetWidth(), wh = work.GetHeight();
    const struct
    {
        T_POINT<short> parentPos;
        T_SIZE<short> parentSize, size;
        T_POINT<short> want;
    } cases[] = {
        // Centred on the parent's centre.
        {{short(wl + 100), short(wt + 100)},
         {200, 100},
         {100, 50},
         {short(wl + 150), short(wt + 125)}},
        // Would leave the work area at the right and bottom: pulled back.
        {{short(wl + ww - 50), short(wt + wh - 50)},
         {100, 100},
         {200, 120},
         {short(wl + ww - 200), short(wt + wh - 120)}},
        // Would leave it at the left and top: pushed to the edges.
        {{wl, wt}, {20, 20}, {200, 120}, {wl, wt}},
        // Larger than the work area: ends at its left and top edges.
        {{wl, wt}, {100, 100}, {short(ww + 40), short(wh + 40)}, {wl, wt}},
    };
    for (const auto& c : cases) {
        parent.SetPosSizePixel(c.parentPos, c.parentSize);
        SV::WorkWindow win(&parent);
        win.SetSizePixel(c.size);
        GdiUtil::CenterOnParent(win);
        EXPECT_EQ(win.GetPosPixel().X(), c.want.X());
        EXPECT_EQ(win.GetPosPixel().Y(), c.want.Y());
    }
}

// Regression: the dialogs of a control panel opened at the top left of the
// screen, centred on the panel's position inside the main window.
TEST(GdiUtil, CenterOnParentOfAChildWindowCentresOnItsTopLevelWindow)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow main(nullptr);
    const T_RECTANGLE<short> work = main.GetDesktopRectPixel();
    ASSERT_FALSE(work.IsEmpty());
    const short wl = work.Left(), wt = work.Top();
    main.SetPosSizePixel(T_POINT<short>(short(wl + 100), short(wt + 80)), T_SIZE<short>(600, 400));
    SV::Window panel(&main);
    panel.SetPosSizePixel(T_POINT<short>(420, 10), T_SIZE<short>(160, 300));
    SV::Window field(&panel);
    field.SetPosSizePixel(T_POINT<short>(5, 5), T_SIZE<short>(50, 20));
    for (SV::Window* parent : {&panel, &field}) {
        SV::WorkWindow dialog(parent);
        dialog.SetSizePixel(T_SIZE<short>(200, 100));
        GdiUtil::CenterOnParent(dialog);
        EXPECT_EQ(dialog.GetPosPixel().X(), wl + 100 + 300 - 100) << "centred on the main window";
        EXPECT_EQ(dialog.GetPosPixel().Y(), wt + 80 + 200 - 50);
    }
}

TEST(GdiUtil, WindowWithoutParentGoesToTheWorkAreaCentre)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow win(nullptr);
    win.SetSizePixel(T_SIZE<short>(100, 60));
    const T_RECTANGLE<short> work = win.GetDesktopRectPixel();
    GdiUtil::CenterOnParent(win);
    EXPECT_EQ(win.GetPosPixel().X(), work.Left() + work.GetWidth() / 2 - 50);
    EXPECT_EQ(win.GetPosPixel().Y(), work.Top() + work.GetHeight() / 2 - 30);
}

std::set<std::pair<int, int>> Dark(const SV::VirtualDevice& dev, short size)
{
    SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(size, size));
    std::set<std::pair<int, int>> dark;
    for (short y = 0; y < size; ++y)
        for (short x = 0; x < size; ++x)
            if (b.GetPixelColor(x, y).GetRed() < 0x8000) dark.insert({x, y});
    return dark;
}

TEST(GdiUtil, FocusFrameInvertsEveryOtherPixelInsideTheRectangle)
{
    SV::TestSupport::EnsureApplication();
    const short size = 12;
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(size, size));
    const SV::Color white = SV::Color::FromRGB8(255, 255, 255);
    dev.ChangePen(SV::Pen(white));
    dev.ChangeFillInBrush(SV::Brush(white));
    dev.DrawRect(T_RECTANGLE<short>(0, 0, size - 1, size - 1));

    T_RECTANGLE<short> rect(1, 2, 7, 6); // frame on x 2..6, y 3..5
    GdiUtil::DrawFocusRect(&dev, rect);
    const std::set<std::pair<int, int>> want = {{2, 3}, {4, 3}, {6, 3}, {6, 5}, {4, 5}, {2, 5}};
    EXPECT_EQ(Dark(dev, size), want);
    EXPECT_EQ(dev.GetRasterOp(), SV::ROP_OVERPAINT);

    GdiUtil::DrawFocusRect(&dev, rect);
    EXPECT_TRUE(Dark(dev, size).empty()) << "a second frame removes the first";
}

TEST(GdiUtil, FontWithCertainPropertiesTakesTheFirstBestScore)
{
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice dev;
    SV::Font font;
    const uint16_t count = dev.GetDevFontCount();
    if (count == 0) {
        EXPECT_EQ(GdiUtil::GetFontWithCertainProperties(&font, dev, 0, 0, SV::String(), 0), 0);
        return;
    }
    const SV::Font first = dev.GetDevFont(0);
    EXPECT_EQ(GdiUtil::GetFontWithCertainProperties(&font, dev, 0, 0, SV::String(), 0), 3);
    EXPECT_EQ(font.GetName(), first.GetName());

    // A name part found in no font scores the other two only.
    EXPECT_EQ(GdiUtil::GetFontWithCertainProperties(&font, dev, 0, 0,
                                                    SV::String("\x01no such font\x01"), 0),
              2);
    // The name of the last font selects it, or an earlier one containing it.
    const SV::Font last = dev.GetDevFont(uint16_t(count - 1));
    EXPECT_EQ(GdiUtil::GetFontWithCertainProperties(&font, dev, 0, 0, last.GetName(), 0), 3);
    EXPECT_NE(font.GetName().Search(last.GetName()), SV::STRING_NOTFOUND);
}

} // namespace
