// Tab in a window that is no dialog: a window with WB_DIALOGCONTROL (a
// panel of fields in the main window) moves the focus through the controls
// inside it, those of the windows it holds included, round the end and
// back with Shift+Tab; without the style Tab stays a key of the window.

#include "platform/sv/edit.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace SV;

// A window in the main window with an edit of its own, an inner window
// holding two edits, and a last edit of its own.
struct Panel
{
    Panel(Window* parent, uint32_t style, short x)
        : window(parent, style), first(&window, 0), inner(&window, 0), second(&inner, 0),
          third(&inner, 0), last(&window, 0)
    {
        window.SetPosSizePixel(T_POINT<short>(x, 10), T_SIZE<short>(200, 200));
        inner.SetPosSizePixel(T_POINT<short>(0, 40), T_SIZE<short>(200, 80));
        short y = 0;
        for (Edit* e : {&first, &last}) {
            e->SetPosSizePixel(T_POINT<short>(10, y), T_SIZE<short>(100, 24));
            y = 140;
        }
        second.SetPosSizePixel(T_POINT<short>(10, 0), T_SIZE<short>(100, 24));
        third.SetPosSizePixel(T_POINT<short>(10, 40), T_SIZE<short>(100, 24));
        for (Window* w : std::vector<Window*>{&window, &first, &inner, &second, &third, &last})
            w->Show();
    }
    // The edit with the focus, or null.
    Edit* Focused()
    {
        for (Edit* e : {&first, &second, &third, &last})
            if (e->HasFocus()) return e;
        return nullptr;
    }
    Window window;
    Edit first;
    Window inner;
    Edit second;
    Edit third;
    Edit last;
};

struct WindowTabTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        main = std::make_unique<WorkWindow>(nullptr);
        main->SetPosSizePixel(T_POINT<short>(20, 20), T_SIZE<short>(500, 260));
        main->Show();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return main->IsActive(); }, 3000));
    }
    static void Focus(Edit& edit)
    {
        edit.GrabFocus();
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return edit.HasFocus(); }, 3000));
    }
    static void Tab(bool back = false)
    {
        ASSERT_TRUE(TestSupport::TypeKey(KEY_TAB | (back ? KEY_SHIFT : 0)));
        TestSupport::ProcessEvents();
    }
    std::unique_ptr<WorkWindow> main;
};

TEST_F(WindowTabTest, DialogControlWindowMovesTheFocusThroughItsControlsRoundTheEnd)
{
    Panel panel(main.get(), WB_DIALOGCONTROL, 10);
    Focus(panel.first);
    std::vector<Edit*> forward;
    for (int i = 0; i < 4; ++i) {
        Tab();
        forward.push_back(panel.Focused());
    }
    EXPECT_EQ(forward, (std::vector<Edit*>{&panel.second, &panel.third, &panel.last, &panel.first}))
        << "into the inner window, out of it and round the end";
    Tab(true);
    EXPECT_EQ(panel.Focused(), &panel.last) << "Shift+Tab goes back round the start";
    Tab(true);
    EXPECT_EQ(panel.Focused(), &panel.third);

    // Typing after Tab goes to the field Tab moved to, its text replaced.
    Focus(panel.first);
    panel.second.SetText(String("old"));
    ASSERT_TRUE(TestSupport::TypeText("12"));
    Tab();
    ASSERT_TRUE(TestSupport::TypeText("9"));
    EXPECT_EQ(panel.first.GetText().StdString(), "12");
    EXPECT_EQ(panel.second.GetText().StdString(), "9");
}

TEST_F(WindowTabTest, WithoutTheStyleTabStaysInTheWindow)
{
    // Two panels: Tab moves only in the one with the style, and never into
    // the other.
    Panel plain(main.get(), 0, 10);
    Panel fields(main.get(), WB_DIALOGCONTROL, 260);
    Focus(plain.second);
    Tab();
    EXPECT_EQ(plain.Focused(), &plain.second) << "no dialog control: the focus stays";
    Focus(fields.last);
    Tab();
    EXPECT_EQ(fields.Focused(), &fields.first);
    EXPECT_EQ(plain.Focused(), nullptr);
}

} // namespace
