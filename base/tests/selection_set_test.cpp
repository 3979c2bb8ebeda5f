/*
 * Checks the selection state of a list, where an item is unselected (0), selected (1) or
 * second-selected (2). The second level builds on the first: an item must be selected before it
 * can be second-selected, and it loses both at once. The tests send clicks with modifiers, ranges
 * and whole-list calls, then compare the states as text. The set also keeps counts and the last
 * selected item, which must follow each change.
 */
#include "base/selection_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The states as a text of digits, one per item, for compact expectations.
std::string States(const XSelect& s)
{
    std::string r;
    for (int i = 0; i < s.Count_(); ++i)
        r += char('0' + s.GetSelect()[i]);
    return r;
}

// Selects in the order of the list, so the last index given becomes the last selected item, which
// serves as the anchor for ranges.
XSelect With(int n, std::initializer_list<int> selected)
{
    XSelect s(n);
    for (int i : selected)
        s.Select(i, true);
    return s;
}

// The counts always equal the numbers of items in their states.
void ExpectConsistent(const XSelect& s)
{
    int sel = 0, sec = 0;
    for (int i = 0; i < s.Count_(); ++i) {
        // The queries yield 0 or 1 per item, so adding them recounts the items independently of
        // the stored counts.
        sel += s.Selected(i);
        sec += s.Seconded(i);
    }
    EXPECT_EQ(s.SelCount(), sel) << States(s);
    EXPECT_EQ(s.SecCount(), sec) << States(s);
}

TEST(SelectionSet, ConstructionGivesAtLeastOneItemOrNone)
{
    // Only the default constructor gives an empty set; a count of zero or less is raised to one
    // item.
    XSelect none;
    EXPECT_EQ(none.Count_(), 0);
    EXPECT_EQ(none.FirstSelected(), -1);
    EXPECT_EQ(XSelect(0).Count_(), 1);
    EXPECT_EQ(XSelect(-4).Count_(), 1);
}

TEST(SelectionSet, PlainClickSelectsOnlyTheItem)
{
    XSelect only3 = With(10, {3});
    EXPECT_EQ(only3.ExtentSelect(3, 0), 0) << "clicking the only selected item changes nothing";

    XSelect two = With(10, {1, 3});
    // The result says whether something changed: dropping item 1 while keeping 3 gives 1.
    EXPECT_EQ(two.ExtentSelect(3, 0), 1);
    EXPECT_EQ(States(two), "0001000000");
    EXPECT_EQ(two.LastSelected(), 3);
    ExpectConsistent(two);
}

TEST(SelectionSet, ModifierClicks)
{
    XSelect s(5);
    EXPECT_EQ(s.ExtentSelect(2, XSelectModifier::First), 1);
    EXPECT_EQ(s.ExtentSelect(2, XSelectModifier::First), 1);
    EXPECT_EQ(States(s), "00000") << "toggling twice restores the item";

    s = With(5, {1});
    EXPECT_EQ(s.ExtentSelect(3, XSelectModifier::Second), 1);
    EXPECT_EQ(States(s), "01010");
    // Unlike First, the Second modifier does not toggle: repeating it on a selected item changes
    // nothing.
    EXPECT_EQ(s.ExtentSelect(3, XSelectModifier::Second), 0);
    // Items 1 and 3 are dropped and 4 is selected, yet the result is 1, so it is no count of
    // changed items.
    EXPECT_EQ(s.ExtentSelect(4, XSelectModifier::ShiftFirst), 1);
    EXPECT_EQ(States(s), "00001");
    EXPECT_EQ(s.ExtentSelect(0, XSelectModifier::Shift), 0) << "a shift click is a range";
    EXPECT_EQ(s.ExtentSelect(-1, 0), 1) << "a click beside the items clears the selection";
    EXPECT_EQ(s.SelCount(), 0);
    EXPECT_EQ(s.ExtentSelect(-1, 0), 0);
    ExpectConsistent(s);
}

TEST(SelectionSet, Ranges)
{
    XSelect s(10);
    EXPECT_EQ(s.SelectRange(2, 5), 1);
    EXPECT_EQ(States(s), "0011110000");
    EXPECT_EQ(s.SelectRange(2, 5), 0) << "the same range again changes nothing";

    // A start of -1 means the last selected item, here 7. The range may run backwards, so it
    // covers 4 to 7.
    XSelect anchored = With(10, {7});
    EXPECT_EQ(anchored.SelectRange(-1, 4), 1);
    EXPECT_EQ(States(anchored), "0000111100");
    EXPECT_EQ(anchored.SelCount(), 4);

    XSelect fresh(4);
    EXPECT_EQ(fresh.SelectRange(-1, 2), 1) << "without an anchor the item alone is selected";
    EXPECT_EQ(States(fresh), "0010");
    // Only -1 has this meaning; other negative starts and a negative end are refused without a
    // change.
    EXPECT_EQ(fresh.SelectRange(-5, 2), 0);
    EXPECT_EQ(fresh.SelectRange(0, -1), 0);
}

TEST(SelectionSet, SecondLevel)
{
    XSelect s(10);
    EXPECT_FALSE(s.Second(5, true)) << "an unselected item cannot be second-selected";
    EXPECT_EQ(s.SecCount(), 0);

    s = With(10, {2, 4, 9});
    // The range 1 to 6 affects only items that are already selected, here 2 and 4, and the result
    // is their number.
    EXPECT_EQ(s.SecondRange(1, 6), 2);
    EXPECT_EQ(States(s), "0020200001");

    // Second-selecting 9 alone takes 2 and 4 back to plainly selected instead of clearing them.
    EXPECT_EQ(s.ExtentSecond(9, 0), 1);
    EXPECT_EQ(States(s), "0010100002");
    EXPECT_EQ(s.ExtentSecond(9, 0), 0);
    // The range runs from 9 back to 2. The result counts all three selected items in it, although
    // 9 was second-selected before.
    EXPECT_EQ(s.ExtentSecond(2, XSelectModifier::Shift), 3) << "range from the last second item";
    EXPECT_EQ(States(s), "0020200002");

    // Unselecting drops the second level as well, so state 2 goes straight to 0 and both counts
    // must go down.
    s.Select(4, false);
    EXPECT_EQ(States(s), "0020000002");
    ExpectConsistent(s);
    EXPECT_TRUE(s.ToggleSelect(4));
    EXPECT_FALSE(s.ToggleSelect(2)) << "a second-selected item toggles to unselected";
    ExpectConsistent(s);
}

TEST(SelectionSet, IndicesAmongSelected)
{
    XSelect s = With(8, {1, 3, 5});
    // SelIndex gives the place among the selected items: in 1, 3, 5 the item 5 is at place 2.
    // Unselected items and bad indices give -1.
    EXPECT_EQ(s.SelIndex(5), 2);
    EXPECT_EQ(s.SelIndex(0), -1);
    EXPECT_EQ(s.SelIndex(-1), -1);
    EXPECT_EQ(s.FirstSelected(), 1);
    EXPECT_EQ(s.NextSelected(3), 5);
    EXPECT_EQ(s.NextSelected(5), -1);
    EXPECT_EQ(s.NextSelected(-2), -1);
}

TEST(SelectionSet, WholeListOperations)
{
    XSelect s = With(4, {1});
    // The result is the size of the list, not the number of changes: item 1 was already selected.
    // Zero means that nothing changed.
    EXPECT_EQ(s.SelectAll(), 4);
    EXPECT_EQ(s.SelectAll(), 0);
    EXPECT_EQ(s.SecondAll(), 4);
    EXPECT_EQ(s.SecondAll(), 0);
    EXPECT_EQ(s.UnsecondAll(), 4);
    EXPECT_EQ(s.UnselectAll(), 4);
    EXPECT_EQ(s.UnselectAll(), 0);
    ExpectConsistent(s);

    // With the second argument 1 the items from the index to the end are selected, with 0 those
    // from the start up to and including it; the rest are cleared. The result compares old and new
    // states at the first difference: going from 001111 to 111000, item 0 was lower, so -1.
    XSelect r(6);
    EXPECT_EQ(r.SelectAll(2, 1), -1) << "old state lower at the first difference";
    EXPECT_EQ(States(r), "001111");
    EXPECT_EQ(r.SelectAll(2, 1), 0);
    EXPECT_EQ(r.SelectAll(2, 0), -1);
    EXPECT_EQ(States(r), "111000");
    EXPECT_EQ(r.SelectAll(4, 1), 1) << "old state higher at the first difference";
    EXPECT_EQ(r.SelectAll(-1, 0), 1);
    EXPECT_EQ(r.SelCount(), 0) << "clearing every state also clears the count";
    ExpectConsistent(r);
}

TEST(SelectionSet, ResizeKeepsLeadingStates)
{
    XSelect s = With(10, {2, 8});
    // Cutting the list removes item 8, the last selected one, so the anchor must fall back to item
    // 2. Growing it again adds unselected items and does not bring 8 back.
    s.Resize(5);
    EXPECT_EQ(States(s), "00100");
    EXPECT_EQ(s.SelCount(), 1);
    EXPECT_EQ(s.LastSelected(), 2);
    s.Resize(7);
    EXPECT_EQ(States(s), "0010000");
    s.Resize(0);
    EXPECT_EQ(s.Count_(), 1);
}

} // namespace
