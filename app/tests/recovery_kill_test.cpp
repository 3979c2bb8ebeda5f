// A program killed after an autosave leaves a complete temporary copy of
// each changed evaluation and nothing for the others, and the next start
// offers all of them at once, each under the name of the evaluation it
// copies, and opens the chosen ones: a child process makes four
// evaluations, changes three, runs the autosave pass and is killed
// (SIGKILL).

#include "app/recovery.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "base/persist/loader.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "testing/child_guard.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The test process hands a child process a file path in an environment variable, waits for that
// file to appear, kills the child and then plays the next start itself. The file is the only
// signal the child gives, so it is written last, after the autosave pass and the child's own
// check. The descriptions carry the proof: numbered 0 to 2 in the child, they are read back from
// the copies by LoadingOpenSave and compared at the end.
const char kReadyVariable[] = "VEXA_RECOVERY_READY";
const char kDescription[] = "bands annotated since the last save";

// Directory order is unspecified, so callers can use the number and the members of the result, not
// their positions.
std::vector<std::string> Copies()
{
    std::vector<std::string> found;
    const std::string folder = SV::System::GetTempFolder().GetStr();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 tests the prefix only: vexa12.vd~ counts, old-vexa.vd~ and
        // vexa12.vdx do not.
        if (name.rfind("vexa", 0) == 0 && entry.path().extension() == ".vd~")
            found.push_back(entry.path().string());
    }
    return found;
}

// The child's side: four evaluations (one saved in the folder of the ready
// file, one of an image never saved, one made without a name, one left
// unchanged), three of them changed, one autosave pass, then it waits to be
// killed.
VEXA_TEST_CHILD(AutosaveThenWait)
{
    const char* ready = std::getenv(kReadyVariable);
    // Each early return (2 without a path, 4 when gel-1.vdx cannot be written, 3 when a change is
    // left uncopied) comes before the ready file is written, so the parent's wait fails.
    if (!ready) return 2;
    VexaTest::StartProgramToolkit();
    VexaApp app;
    app.InitVersion();
    const std::string folder = std::filesystem::path(ready).parent_path().string();
    std::vector<XData*> data = {new XData(&app, 1, false), new XData(&app, 1, false),
                                new XData(&app, 1, true), new XData(&app, 1, false)};
    data[0]->SetFullName(SV::String((folder + "/gel-1.vdx").c_str()));
    {
        XLoader writer((folder + "/gel-1.vdx").c_str(), XLOAD_SAVE);
        if (writer.Write(data[0]) != XERR_NONE || writer.Close() != 0) return 4;
    }
    // Cleared only after the file is written and closed; this is the one evaluation expected as
    // "changed since saved".
    data[0]->ClearNew();
    data[1]->SetFullName(SV::String("/lab/blot.tif"));
    data[3]->SetFullName(SV::String("/lab/plate.vdx"));
    // The changes come after the save and stop before data[3], which must therefore leave no copy.
    for (int i = 0; i < 3; ++i)
        data[size_t(i)]->ChangeDescription(SV::String(kDescription) + SV::String(i));
    app.AutoSaveData();
    for (XData* d : data)
        if (d->HasChangedSinceTemp()) return 3;
    // The temporary stream closes at the end of the statement. The parent tests only that the file
    // exists, which is enough because the copies are already complete.
    std::ofstream(ready) << "1";
    // Never returning keeps the destructors of app from running, so the copies stay as a crash
    // leaves them.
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
    // The filter is recorded even if loading fails, the description only on success, so three
    // descriptions mean three error-free loads.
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
        // Ends on the file, on 60 seconds passing, or at once when the child has ended.
        while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < until) {
            if (!children.Running(pid)) FAIL() << "the child ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(std::filesystem::exists(ready));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting for the child's end ensures that nothing is still being written when the copies
        // are listed.
        ASSERT_TRUE(children.Wait(pid, status));
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 3u) << "a copy of each changed evaluation only, none empty";
    for (const std::string& copy : copies)
        EXPECT_GE(std::filesystem::file_size(copy), 8u) << "large enough to be offered";

    // The next start.
    VexaTest::StartProgramToolkit();
    SV::ResMgr resources("vexa510");
    SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
    VexaApp app;
    app.InitVersion();
    // The raw pointer is kept to read the recorded lists, so the checks on it must precede the
    // replacement of the interface below.
    auto* openSave = new LoadingOpenSave;
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(openSave));
    std::vector<std::string> entries;
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* dialog = dynamic_cast<DlgRecovery*>(&d);
        ASSERT_TRUE(dialog) << d.GetText().StdString();
        for (uint16_t i = 0; i < dialog->GetList().GetEntryCount(); ++i)
            entries.push_back(dialog->GetList().GetEntry(i).StdString());
        // No entry is selected first, so the three expected loads rely on the dialog starting with
        // all of them chosen.
        dialog->GetOpen().Click();
    });
    EXPECT_TRUE(app.OfferRecovery());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"blot.tif  (never saved)",
                                                 "gel-1.vdx  (changed since saved)",
                                                 "noname  (never saved)"}))
        << "all at once, each under the name of its evaluation";
    ASSERT_EQ(openSave->descriptions.size(), 3u) << "each opens without an error";
    // The texts differ only in their last digit, so sorting puts number i at index i.
    std::sort(openSave->descriptions.begin(), openSave->descriptions.end());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(openSave->descriptions[size_t(i)], kDescription + std::to_string(i))
            << "what was changed before the crash";
    EXPECT_EQ(openSave->filters[0], "VEXA Backup Files");
    for (const std::string& copy : copies)
        EXPECT_TRUE(std::filesystem::exists(copy)) << "kept until the evaluation is saved";
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
    // The local resources end with this function, so the earlier manager is put back first.
    SV::Resource::SetResManager(previous);
}

} // namespace VEXA_UNITY_ID
} // namespace
