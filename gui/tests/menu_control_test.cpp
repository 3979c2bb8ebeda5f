// The choice button shows and checks exactly its current item.
#include "gui/menu_control.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

// Follows one button from empty through two selections to cleared, comparing its current id, its
// text and the check marks of its popup menu on the way.
TEST(MenuControl, CurrentItemIsCheckedAndShown)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow owner(nullptr);
    MenuControl button(&owner, SV::ResId(1));
    EXPECT_EQ(button.GetCurrentId(), MenuControl::NO_ITEM);
    button.InsertItem(10, SV::String("Red"), 0, SV::MENU_APPEND);
    button.InsertItem(20, SV::String("Green"), 0, SV::MENU_APPEND);
    ASSERT_NE(button.GetPopupMenu(), nullptr);
    EXPECT_EQ(button.GetPopupMenu()->GetItemCount(), 2);

    // Item 10 is made current first so that the change to 20 has an earlier check mark to remove.
    button.SetCurItem(10);
    button.SetCurItem(20);
    EXPECT_EQ(button.GetCurrentId(), 20);
    EXPECT_EQ(button.GetText().GetStr(), std::string("Green"));
    EXPECT_FALSE(button.GetPopupMenu()->IsItemChecked(10)) << "the former item is unchecked";
    EXPECT_TRUE(button.GetPopupMenu()->IsItemChecked(20));

    // Clear has to reset the current id and the text as well, or the button would go on showing an
    // item that has left its menu.
    button.Clear();
    EXPECT_EQ(button.GetCurrentId(), MenuControl::NO_ITEM);
    EXPECT_EQ(button.GetText().Len(), 0);
    EXPECT_EQ(button.GetPopupMenu()->GetItemCount(), 0);
}

} // namespace
