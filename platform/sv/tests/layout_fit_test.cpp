// What a reader sees whole: list boxes of one line made drop-down lists,
// and the finder of texts, lists and controls that their windows cut, run
// over a dialog record built control by control.
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SV;

namespace {

bool Has(const std::vector<std::string>& found, const std::string& part)
{
    return std::any_of(found.begin(), found.end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

// The built control of a type and id (the first in building order).
template <class T> T* Built(Window& top)
{
    std::vector<Window*> todo{&top};
    while (!todo.empty()) {
        Window* w = todo.back();
        todo.pop_back();
        if (auto* t = dynamic_cast<T*>(w); t && w != &top) return t;
        for (uint16_t i = 0; i < w->GetChildCount(); ++i)
            todo.push_back(w->GetChild(i));
    }
    return nullptr;
}

} // namespace

TEST(LayoutFit, ListOfOneChoiceTooLowForTwoEntriesDropsDown)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    std::unique_ptr<Window> dlg = TestSupport::BuildResource(mgr, RSC_MODALDIALOG, 120);
    ASSERT_NE(dlg, nullptr);
    std::vector<ListBox*> lists;
    for (uint16_t i = 0; i < dlg->GetChildCount(); ++i)
        if (auto* l = dynamic_cast<ListBox*>(dlg->GetChild(i))) lists.push_back(l);
    ASSERT_EQ(lists.size(), 3u);
    ASSERT_NE(lists[0]->ImplGetDropDown(), nullptr) << "24 pixels show one entry: a drop-down";
    EXPECT_EQ(lists[0]->GetEntryCount(), 2);
    EXPECT_EQ(lists[0]->GetSizePixel().Height(), 24);
    EXPECT_EQ(lists[1]->ImplGetDropDown(), nullptr) << "a list high enough stays a list";
    EXPECT_EQ(lists[2]->ImplGetDropDown(), nullptr) << "a list of several choices stays a list";
}

TEST(LayoutFit, FinderNamesWhatIsCutAndOnlyThat)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    std::unique_ptr<Window> dlg = TestSupport::BuildResource(mgr, RSC_MODALDIALOG, 120);
    ASSERT_NE(dlg, nullptr);
    const std::vector<std::string> found = TestSupport::FindUnreadable(*dlg);
    EXPECT_TRUE(Has(found, "CheckBox 'A check box whose text is long': needs"));
    EXPECT_TRUE(Has(found, "MultiListBox") || Has(found, "ListWidget 'one' (two entries)"))
        << "the list of several choices shows one entry";
    EXPECT_TRUE(Has(found, "CheckBox 'Past the edge': cut by the window holding it"));
    EXPECT_FALSE(Has(found, "This text fits"));
    EXPECT_FALSE(Has(found, "'Inside'")) << "the nested window's own text 1, not the dialog's";
    EXPECT_EQ(found.size(), 3u) << ::testing::PrintToString(found);

    // A tool box too narrow for its text items hides some of them.
    Window top(nullptr);
    top.SetOutputSizePixel(T_SIZE<short>(300, 100));
    ToolBox box(&top);
    box.SetPosSizePixel(T_POINT<short>(0, 0), T_SIZE<short>(60, 30));
    for (uint16_t id = 1; id <= 4; ++id)
        box.InsertItem(id, String("Rotate Counterclockwise"));
    top.Show();
    box.Show();
    TestSupport::ProcessEvents();
    EXPECT_TRUE(Has(TestSupport::FindUnreadable(top), "items hidden behind the extension button"));
}
