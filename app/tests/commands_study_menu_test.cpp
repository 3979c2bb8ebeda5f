// The study change chosen from the program's own menus, by the keyboard and
// by the mouse, in the running program: the menus it rebuilds include the
// one whose key or click chose it.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/data/study.h"
#include "framework/x_ids.h"
#include "platform/sv/application.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

std::string ActiveStudy(const VexaApp& app)
{
    const Study* study = app.GetActiveStudy();
    return study ? study->GetName().StdString() : std::string();
}

// Regression: Alt+A, Return (Change Evaluation Mode) and a study chosen
// crashed in the menu's key handler, as the study change deleted the menu
// bar whose popup was still handling the Return key; where it did not
// crash, the toolkit wrote into the freed menu, and the program once hung
// in its exit after such a session. The exit after the changes is quick.
TEST(StudyMenu, StudyChangeChosenByKeyAndByClickRebuildsTheMenusSafely)
{
    VexaTest::StartProgramToolkit();
    std::vector<std::string> dialogs;
    std::string chosen;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    answers.OnDialog([&](SV::ModalDialog& d) {
        dialogs.push_back(d.GetText().StdString());
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        if (!list || chosen.empty()) {
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
            return;
        }
        list->SelectEntry(SV::String(chosen.c_str()));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    answers.OnUnanswered([](const std::string&) {});

    VexaApp app;
    std::chrono::steady_clock::time_point closed;
    const auto inspect = [&](SV::WorkWindow*) {
        using SV::TestSupport::IsPopupMenuOpen;
        using SV::TestSupport::ProcessEventsUntil;
        // By the keyboard: Alt+A opens the Evaluation popup on its first
        // item, Change Evaluation Mode, which Return chooses.
        chosen = "2D Densitometry";
        ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_A | SV::KEY_MOD2, 'a'))
            << "the main window has the keyboard";
        ASSERT_TRUE(ProcessEventsUntil(IsPopupMenuOpen, 3000)) << "Alt+A opens Evaluation";
        ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_RETURN));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ActiveStudy(app) == chosen; }, 5000))
            << ActiveStudy(app);
        ProcessEventsUntil([] { return false; }, 200);
        EXPECT_FALSE(IsPopupMenuOpen());

        // By the mouse: Evaluation on the menu bar, then the item.
        chosen = "2D Densitometry+";
        SV::MenuBar* bar = SV::Application::GetAppMenu();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(SV::TestSupport::ClickMenuItem(*bar, MENU_EVALUATION));
        ASSERT_TRUE(ProcessEventsUntil(IsPopupMenuOpen, 3000)) << "a click opens Evaluation";
        SV::PopupMenu* evaluation = bar->GetPopupMenu(MENU_EVALUATION);
        ASSERT_TRUE(evaluation);
        ASSERT_TRUE(SV::TestSupport::ClickMenuItem(*evaluation, ID_EVALUATION_MODE));
        EXPECT_TRUE(ProcessEventsUntil([&] { return ActiveStudy(app) == chosen; }, 5000))
            << ActiveStudy(app);
        ProcessEventsUntil([] { return false; }, 200);

        // The menus built by the change work as the old ones did.
        bar = SV::Application::GetAppMenu();
        ASSERT_TRUE(bar && bar->GetPopupMenu(MENU_EVALUATION));
        chosen.clear();
        ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_A | SV::KEY_MOD2, 'a'));
        ASSERT_TRUE(ProcessEventsUntil(IsPopupMenuOpen, 3000));
        ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_RETURN));
        ProcessEventsUntil([] { return false; }, 200);
        EXPECT_EQ(ActiveStudy(app), "2D Densitometry+") << "cancelled: no change";
        closed = std::chrono::steady_clock::now();
    };
    EXPECT_TRUE(VexaTest::RunWithMainWindow(app, inspect, [&] { return !app.IsTwainLooking(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(30))
        << "the program ends soon after its window is closed";
    EXPECT_EQ(dialogs.size(), 3u) << "the study dialog, once for each choice";
}

} // namespace VEXA_UNITY_ID
} // namespace
