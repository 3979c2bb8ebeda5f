// The tab control: tabs by id in insertion order, selection by program
// without the handler, selection by the user with it.

#include "platform/sv/tab_control.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QTabBar>

namespace {

using namespace SV;

// Checks the order of a TabControl's pages and which selections reach its handler. Counter is
// linked in as that handler and notes the number of calls and the page current at the last one.
// Its count is compared after inserts, after a selection by id and after a change on the Qt tab
// bar.
class Counter : public LinkHdl
{
public:
    int32_t Activated(TabControl* control)
    {
        ++calls;
        last = control ? control->GetCurPageId() : 0;
        return 1;
    }
    int calls = 0;
    uint16_t last = 0;
};

TEST(TabControl, PagesByIdAndTheActivateHandler)
{
    TestSupport::EnsureApplication();
    WorkWindow parent(nullptr);
    parent.SetOutputSizePixel(T_SIZE<short>(300, 200));
    TabControl tabs(&parent);
    Counter counter;
    tabs.ChangeActivatePageHdl(LINK(&counter, Counter, Activated));
    tabs.InsertItem(3, String("Evaluation"));
    // Position 0 puts page 1 ahead of page 3, so the order ends as 1, 3, 4.
    tabs.InsertItem(1, String("Image"), 0);
    tabs.InsertItem(4, String("Audit Trail"));
    ASSERT_EQ(tabs.GetPageCount(), 3);
    EXPECT_EQ(tabs.GetPageId(0), 1);
    EXPECT_EQ(tabs.GetPageId(1), 3);
    EXPECT_EQ(tabs.GetPageId(2), 4);
    EXPECT_EQ(tabs.GetPageId(7), 0);
    EXPECT_EQ(tabs.GetPagePos(4), 2);
    EXPECT_EQ(tabs.GetPagePos(9), TAB_PAGE_NOTFOUND);
    EXPECT_EQ(tabs.GetPageText(3), String("Evaluation"));
    EXPECT_EQ(counter.calls, 0) << "inserting selects no page for the user";

    tabs.SetCurPageId(3);
    EXPECT_EQ(tabs.GetCurPageId(), 3);
    EXPECT_EQ(counter.calls, 0) << "the program's selection calls nothing";
    // Index 2 is page 4; QTabBar signals a change only when the index differs from the current
    // one.
    tabs.ImplGetTabBar()->setCurrentIndex(2); // as a click on the tab does
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, 4);
    EXPECT_GT(tabs.GetTabBarHeight(), 0);
    tabs.Clear();
    EXPECT_EQ(tabs.GetPageCount(), 0);
    EXPECT_EQ(tabs.GetCurPageId(), 0);
}

} // namespace
