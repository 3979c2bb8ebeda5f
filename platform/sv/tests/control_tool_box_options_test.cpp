// Asking for a tool box button's options: a context-menu request over an
// enabled button reaches ItemOptions with that button as the current item.
// The pointer over a button and off it again: Highlight with the button,
// then with no item (so a help text shown for it goes).

#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QWidget>

#include <vector>

namespace {

struct Options : SV::LinkHdl
{
    int32_t Highlighted(SV::ToolBox* box)
    {
        highlighted.push_back(box->GetCurItemId());
        return 1;
    }
    std::vector<uint16_t> highlighted;
    int32_t Asked(SV::ToolBox* box)
    {
        ids.push_back(box->GetCurItemId());
        return 1;
    }
    std::vector<uint16_t> ids;
};

// The request a right click on the button gives.
void RightClick(SV::ToolBox& box, uint16_t id)
{
    QToolBar* bar = box.ImplGetToolBar();
    QWidget* button = bar->widgetForAction(box.ImplGetAction(id));
    ASSERT_NE(button, nullptr);
    const QPoint local = button->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, button->mapToGlobal(local));
    QApplication::sendEvent(button, &event);
}

TEST(ToolBoxOptions, RightClickOnAButtonAsksForItsOptions)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow window(nullptr);
    SV::ToolBox box(&window);
    box.InsertItem(11, SV::String("Zoom"));
    box.InsertSeparator();
    box.InsertItem(12, SV::String("Move"));
    box.SetSizePixel(box.CalcWindowSizePixel());
    window.Show();
    box.Show();
    SV::TestSupport::ProcessEvents();
    Options options;
    box.ChangeItemOptionsHdl(LINK(&options, Options, Asked));

    RightClick(box, 12);
    RightClick(box, 11);
    box.EnableItem(12, false);
    RightClick(box, 12);
    EXPECT_EQ(options.ids, (std::vector<uint16_t>{12, 11})) << "not for a disabled button";
}

// Real pointer moves through the main window: onto a button, onto the
// next, then off the box.
TEST(ToolBoxOptions, PointerLeavingAButtonEndsItsHighlight)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow window(nullptr);
    window.SetSizePixel(SV::T_SIZE<short>(400, 300));
    SV::ToolBox box(&window);
    box.InsertItem(11, SV::String("Zoom"));
    box.InsertItem(12, SV::String("Move"));
    box.SetHelpText(11, SV::String("Zoom the image"));
    box.SetSizePixel(box.CalcWindowSizePixel());
    window.Show();
    box.Show();
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return window.IsActive(); }, 3000));
    // The pointer starts away from the box.
    SV::TestSupport::PointerMove(window, SV::T_POINT<short>(300, 250));
    Options options;
    box.ChangeHighlightHdl(LINK(&options, Options, Highlighted));
    auto centre = [&](uint16_t id) {
        const SV::T_RECTANGLE<short> r = box.GetItemRect(id);
        return SV::T_POINT<short>(short((r.Left() + r.Right()) / 2),
                                  short((r.Top() + r.Bottom()) / 2));
    };
    SV::TestSupport::PointerMove(box, centre(11));
    SV::TestSupport::PointerMove(box, centre(12));
    SV::TestSupport::PointerMove(window, SV::T_POINT<short>(300, 250));
    EXPECT_EQ(options.highlighted, (std::vector<uint16_t>{11, 0, 12, 0}));
    EXPECT_EQ(box.GetCurItemId(), 0);
}

} // namespace
