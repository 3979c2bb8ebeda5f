// Asking for a tool box button's options: a context-menu request over an
// enabled button reaches ItemOptions with that button as the current item.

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

} // namespace
