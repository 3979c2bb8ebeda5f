// Exit: without a logged-in user the program ends at once; otherwise the
// exit dialog decides between ending and a new login.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Runs VexaApp::QueryExit on a real application object while hooks answer its dialogs and
// messages. A test sets the user level and the exit flag, installs a reply with AnswerExit and
// then calls QueryExit, comparing its result with IsExitProgram. The hooks leave what was shown in
// titles, messages and exitCheckedAtStart, so AnswerExit has to come before QueryExit and the
// checks after it.
class ProgramExit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        resources = std::make_unique<SV::ResMgr>("vexa510");
        previous = SV::Resource::SetResManager(resources.get());
        app = std::make_unique<VexaApp>();
        app->InitVersion();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            return SV::RET_OK;
        });
    }
    void TearDown() override
    {
        app.reset();
        // The manager in use before is put back while this one still exists: resources is freed
        // only with the fixture, after TearDown, and the toolkit would otherwise keep a dangling
        // pointer.
        SV::Resource::SetResManager(previous);
    }

    // Answers the exit dialog: which radio button to choose (1 log in
    // again, 2 exit, 0 none) and whether to press OK.
    void AnswerExit(uint16_t choose, bool ok)
    {
        // choose and ok are captured by value because the handler runs later, inside QueryExit,
        // when AnswerExit has returned.
        answers.OnDialog([this, choose, ok](SV::ModalDialog& d) {
            titles.push_back(d.GetText().GetStr());
            auto* relogin = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 1);
            auto* exit = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 2);
            ASSERT_NE(relogin, nullptr);
            ASSERT_NE(exit, nullptr);
            // Read before the buttons are changed below, so it holds the dialog's own
            // preselection.
            exitCheckedAtStart = exit->IsChecked();
            if (choose == 1) {
                exit->Check(false);
                relogin->Check(true);
            } else if (choose == 2) {
                relogin->Check(false);
                exit->Check(true);
            }
            d.PressButton(ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
        });
    }

    std::unique_ptr<SV::ResMgr> resources;
    SV::ResMgr* previous = nullptr;
    std::unique_ptr<VexaApp> app;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    std::vector<std::string> titles;
    bool exitCheckedAtStart = false;
};

TEST_F(ProgramExit, WithoutProtectedLoginExitEndsWithoutTheDialog)
{
    for (short level : {-1, 0}) {
        app->GetUserInfo().level = level;
        // Starting from false shows that QueryExit sets the flag itself. The reply installed next
        // would choose a new login, so a dialog shown by mistake would also appear in titles.
        app->SetExitProgram(false);
        AnswerExit(1, true);
        EXPECT_TRUE(app->QueryExit()) << "level " << level;
        EXPECT_TRUE(titles.empty()) << "no exit dialog at level " << level;
        EXPECT_TRUE(app->IsExitProgram());
    }
}

TEST_F(ProgramExit, DialogChoosesBetweenEndingAndANewLogin)
{
    app->GetUserInfo().level = 2;

    app->SetExitProgram(true);
    AnswerExit(0, false);
    EXPECT_FALSE(app->QueryExit()) << "Cancel keeps the program running";
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Exit Vexa");
    EXPECT_TRUE(exitCheckedAtStart) << "the dialog starts from the current choice";

    AnswerExit(2, true);
    EXPECT_TRUE(app->QueryExit()) << "Exit the Vexa program";
    EXPECT_TRUE(app->IsExitProgram());

    // Log in again: the login cannot succeed here (no configuration folder),
    // and a failed new login ends the program.
    messages.clear();
    // The result and the flag part here: the flag turns false for the new login, yet QueryExit
    // returns true because that login fails.
    AnswerExit(1, true);
    EXPECT_TRUE(app->QueryExit());
    EXPECT_FALSE(app->IsExitProgram()) << "the choice is remembered";
    ASSERT_FALSE(messages.empty()) << "the login says why it failed";
    EXPECT_NE(messages[0].find("Insuffient previleges on Vexa config directory"), std::string::npos)
        << messages[0];
}

} // namespace VEXA_UNITY_ID
} // namespace
