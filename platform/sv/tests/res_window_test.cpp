// A plain window built inside a dialog from a resource takes the Window
// record's place, size, text and flags; the work area of its monitor is a
// part of the screen.
#include "platform/sv/dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

using namespace SV;

TEST(ResWindow, PlacedByTheDialogRecord)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    ModalDialog dlg(nullptr, ResId(102, &mgr));
    Window picture(&dlg, ResId(7, &mgr));
    Window hidden(&dlg, ResId(8, &mgr));
    Window missing(&dlg, ResId(99, &mgr));
    dlg.FreeResource();

    EXPECT_EQ(picture.GetParent(), &dlg);
    EXPECT_EQ(picture.GetPosPixel(), T_POINT<short>(20, 30));
    EXPECT_EQ(picture.GetSizePixel(), T_SIZE<short>(120, 80));
    EXPECT_EQ(picture.GetText().StdString(), "Picture");
    EXPECT_EQ(picture.GetHelpText().StdString(), "The picture");
    EXPECT_TRUE(picture.IsVisible());
    EXPECT_TRUE(picture.IsEnabled());

    EXPECT_EQ(hidden.GetPosPixel(), T_POINT<short>(150, 30));
    EXPECT_EQ(hidden.GetSizePixel(), T_SIZE<short>(100, 60));
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_FALSE(hidden.IsEnabled());

    EXPECT_EQ(missing.GetParent(), &dlg) << "no record: a plain child";
    EXPECT_FALSE(missing.IsVisible());
}

TEST(ResWindow, WorkAreaOfTheMonitor)
{
    TestSupport::EnsureApplication();
    Window top(nullptr);
    Window child(&top);
    const T_RECTANGLE<short> area = top.GetDesktopRectPixel();
    EXPECT_GT(area.GetWidth(), 0);
    EXPECT_GT(area.GetHeight(), 0);
    EXPECT_EQ(child.GetDesktopRectPixel(), area) << "a child is on its top window's monitor";
}
