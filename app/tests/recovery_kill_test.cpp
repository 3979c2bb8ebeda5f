// A program killed after an autosave leaves a complete temporary copy of
// each changed evaluation and nothing for the others, and the next start
// offers that copy and opens it: a child process makes two evaluations,
// changes one, runs the autosave pass and is killed (SIGKILL).

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "testing/child_guard.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char kReadyVariable[] = "VEXA_RECOVERY_READY";
const char kDescription[] = "bands annotated since the last save";

std::vector<std::string> Copies()
{
    std::vector<std::string> found;
    const std::string folder = SV::System::GetTempFolder().GetStr();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vexa", 0) == 0 && entry.path().extension() == ".vd~")
            found.push_back(entry.path().string());
    }
    return found;
}

// The child's side: two evaluations, one of them changed, one autosave
// pass, then it waits to be killed.
VEXA_TEST_CHILD(AutosaveThenWait)
{
    const char* ready = std::getenv(kReadyVariable);
    if (!ready) return 2;
    VexaTest::StartProgramToolkit();
    VexaApp app;
    app.InitVersion();
    auto* changed = new XData(&app, 1, true);
    new XData(&app, 1, true);
    changed->ChangeDescription(SV::String(kDescription));
    app.AutoSaveData();
    if (changed->HasChangedSinceTemp()) return 3;
    std::ofstream(ready) << "1";
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Opens what it is given as an evaluation and keeps its description.
class LoadingOpenSave : public OpenSaveXDataInterface
{
public:
    LoadingOpenSave() : OpenSaveXDataInterface(DynamicLibrary()) {}
    bool Open() override { return true; }
    bool OpenOneFile(const SV::String&, const SV::String&, unsigned short) override { return true; }
    bool SaveAs(XData&) override { return true; }
    bool Save(XData&) override { return true; }
    bool SaveEvaluationAs(XData&) override { return true; }
    bool SaveEvaluation(XData&) override { return true; }
    XERROR LoadEvaluation(XData*, const SV::String&, unsigned short, unsigned) override
    {
        return XERR_NONE;
    }
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short, unsigned short,
                unsigned) override
    {
        filters.push_back(filter.GetStr());
        XData data;
        const XERROR error = data.LoadInfo(file);
        if (error == XERR_NONE) descriptions.push_back(data.GetDescription().GetStr());
        return error;
    }

    std::vector<std::string> filters;
    std::vector<std::string> descriptions;
};

TEST(RecoveryKill, CopyOfAKilledProgramIsCompleteAndOfferedAtTheNextStart)
{
    const std::string ready = VexaTest::TestFolder() + "/child.ready";
    {
        VexaTest::ChildGuard children;
        const pid_t pid = children.Spawn(VexaTest::ChildCommand("AutosaveThenWait"), std::string(),
                                         {std::string(kReadyVariable) + "=" + ready});
        ASSERT_GT(pid, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < until) {
            if (!children.Running(pid)) FAIL() << "the child ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(std::filesystem::exists(ready));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status));
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 1u) << "a copy of the changed evaluation only, none empty";
    EXPECT_GE(std::filesystem::file_size(copies[0]), 8u) << "large enough to be offered";

    // The next start.
    VexaTest::StartProgramToolkit();
    VexaApp app;
    app.InitVersion();
    auto* openSave = new LoadingOpenSave;
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(openSave));
    std::vector<std::string> questions;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        questions.push_back(m.aText.GetStr());
        return short(SV::RET_YES);
    });
    EXPECT_TRUE(app.OfferRecovery());
    ASSERT_EQ(questions.size(), 1u) << "the copy is offered, and opens without an error";
    EXPECT_NE(questions[0].find("was not closed correctly"), std::string::npos) << questions[0];
    ASSERT_EQ(openSave->descriptions.size(), 1u);
    EXPECT_EQ(openSave->descriptions[0], kDescription) << "what was changed before the crash";
    EXPECT_EQ(openSave->filters[0], "VEXA Backup Files");
    EXPECT_FALSE(std::filesystem::exists(copies[0])) << "the opened copy is gone";
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
}

} // namespace VEXA_UNITY_ID
} // namespace
