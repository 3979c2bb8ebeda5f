// Aligned text in a status bar item leaves the bar's drawing state as it was.
#include "gui/gdi_util.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

// Gives a status bar a transparent font, a red pen of width 2 and a blue fill brush, writes
// aligned text into one of its items, and checks that these settings read back unchanged
// afterwards.
TEST(GdiUtil, StatusBarItemTextRestoresFontPenAndBrush)
{
    SV::TestSupport::EnsureApplication();
    GdiUtil::StatusBarSetItemTextMonospaced(nullptr, 1, SV::String("12"), "0"); // no bar: nothing

    SV::WorkWindow owner(nullptr);
    owner.SetSizePixel(SV::T_SIZE<short>(300, 80));
    owner.Show();
    SV::StatusBar bar(&owner);
    bar.SetPosSizePixel(SV::T_POINT<short>(0, 50), SV::T_SIZE<short>(300, 24));
    bar.InsertItem(1, 80);
    bar.Show();
    SV::Font font = bar.GetFont();
    // Transparency is set on a copy and reaches the bar only through ChangeFont.
    font.ChangeTransparent(true);
    bar.ChangeFont(font);
    bar.ChangePen(SV::Pen(SV::Color(SV::COL_RED), 2));
    bar.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLUE)));

    GdiUtil::StatusBarSetItemTextMonospaced(&bar, 1, SV::String("123.4"), "0");
    // Runs before the checks, so the path for an unknown item must leave the same state behind as
    // the one for item 1.
    GdiUtil::StatusBarSetItemTextMonospaced(&bar, 99, SV::String("5"), "0"); // no such item
    EXPECT_TRUE(bar.GetFont().IsTransparent());
    EXPECT_EQ(bar.GetPen().GetWidth(), 2);
    EXPECT_EQ(bar.GetPen().GetColor().GetRGB(), SV::Color(SV::COL_RED).GetRGB());
    EXPECT_EQ(bar.GetFillInBrush().GetColor().GetRGB(), SV::Color(SV::COL_BLUE).GetRGB());
}

} // namespace
