// Menu tidying and list reordering of the shared toolbox.
#include "gui/gdi_util.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small menus and list boxes, runs the shared tidying and reordering helpers on them and
// compares what is left. List contents are flattened into one string in which a star follows each
// selected entry, so order and selection are checked in one comparison. EnsureApplication runs
// before a menu or window is made.
std::string Entries(const SV::ListBox& lb)
{
    std::string s;
    for (uint16_t i = 0; i < lb.GetEntryCount(); ++i) {
        s += lb.GetEntry(i).GetStr();
        if (lb.IsEntryPosSelected(i)) s += "*";
    }
    return s;
}

TEST(GdiUtil, RemoveDoubleSeparatorsLeavesOneBetweenItems)
{
    SV::TestSupport::EnsureApplication();
    SV::Menu menu;
    menu.InsertSeparator();
    menu.InsertItem(1, SV::String("a"));
    menu.InsertSeparator();
    menu.InsertSeparator();
    menu.InsertItem(2, SV::String("b"));
    menu.InsertSeparator();
    GdiUtil::RemoveDoubleSeparators(menu);
    // Six entries go in and three stay: the separators at both ends vanish and the pair in the
    // middle becomes one.
    ASSERT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItemId(0), 1);
    EXPECT_EQ(menu.GetItemType(1), SV::MENUITEM_SEPARATOR);
    EXPECT_EQ(menu.GetItemId(2), 2);
}

TEST(GuiUtil, ListBoxMoveSelectedWrapsAndKeepsOrder)
{
    SV::TestSupport::EnsureApplication();
    // With b and c selected, a move up gives b*c*ad; with a and b selected, both wrap to the end
    // in their old order, cda*b*.
    const struct
    {
        std::vector<uint16_t> select;
        short direction;
        const char* want;
    } cases[] = {
        {{0}, -1, "bcda*"}, {{1, 2}, -1, "b*c*ad"}, {{3}, 1, "d*abc"},
        {{1}, 1, "acb*d"},  {{0, 1}, -1, "cda*b*"},
    };
    for (const auto& c : cases) {
        SV::WorkWindow parent(nullptr);
        SV::MultiListBox lb(&parent);
        for (const char* e : {"a", "b", "c", "d"})
            lb.InsertEntry(SV::String(e));
        for (uint16_t p : c.select)
            lb.SelectEntryPos(p);
        GuiUtil::ListBoxMoveSelected(lb, c.direction);
        EXPECT_EQ(Entries(lb), c.want) << "direction " << c.direction;
    }
}

} // namespace
