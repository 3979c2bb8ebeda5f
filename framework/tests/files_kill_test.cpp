// A program killed while it saves leaves the evaluation file as the old or
// as the new version, complete and verified: a child process saves one
// evaluation over and over and is killed (SIGKILL) at random moments. The
// same for the autosave: the copy left is whole and names its evaluation.

#include "base/persist/loader.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "testing/child_guard.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace {
namespace VEXA_UNITY_ID {

using namespace filestest;

const char kChildVariable[] = "VEXA_FILES_SAVE_CHILD";
const char kCopyChildVariable[] = "VEXA_FILES_AUTOSAVE_CHILD";

// A description large enough that writing and signing take a moment.
SV::String Description(int version)
{
    std::string text = "version " + std::to_string(version) + " ";
    text.append(30000, char('a' + version % 26));
    return S(text);
}

// Starts this test program's saving child (below) on the folder.
pid_t StartChild(VexaTest::ChildGuard& children, const std::string& folder)
{
    return children.Spawn(VexaTest::ChildCommand("SaveOverAndOver"), std::string(),
                          {std::string(kChildVariable) + "=" + folder});
}

// The file is a complete evaluation of one of the saved versions and its
// signature verifies.
void ExpectWholeVersion(const std::string& file, const std::string& keys)
{
    XData data;
    ASSERT_EQ(data.LoadInfo(S(file)), XERR_NONE) << file;
    std::string description = data.GetDescription().StdString();
    ASSERT_EQ(description.rfind("version ", 0), 0u) << description.substr(0, 40);
    int version = std::stoi(description.substr(8));
    EXPECT_EQ(data.GetDescription(), Description(version));
    XLoader reader(file.c_str(), XLOAD_LOAD);
    EXPECT_TRUE(SigningKeys(S(keys)).Verify(reader)) << file;
}

// The child's side, started by the test below: saves one evaluation over and
// over until it is killed.
VEXA_TEST_CHILD(SaveOverAndOver)
{
    const char* folder = std::getenv(kChildVariable);
    if (!folder) return 2;
    SigningFolder signing(folder);
    const std::string file = std::string(folder) + "/plate.vdx";
    Evaluation e;
    for (int version = 1;; ++version) {
        e.data.ChangeDescription(Description(version));
        e.Part()->value = version;
        if (!SaveXDataCommand(e.data, S(file), S(file)).Do()) return 3;
        if (version == 1) WriteBytes(std::string(folder) + "/child.ready", "1");
    }
}

TEST(FilesKill, KilledSaveLeavesOldOrNewFile)
{
    Folder dir;
    InstallKeys(dir.Path(), TestKeys(0));
    const std::string file = dir / "plate.vdx";
    {
        SigningFolder signing(dir.Path());
        Evaluation e;
        e.data.ChangeDescription(Description(0));
        ASSERT_TRUE(SaveXDataCommand(e.data, S(file), SV::String()).Do());
    }
    std::mt19937 random(12345);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::remove((dir / "child.ready").c_str());
        VexaTest::ChildGuard children;
        const pid_t pid = StartChild(children, dir.Path());
        ASSERT_GT(pid, 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Exists(dir / "child.ready") && std::chrono::steady_clock::now() < until) {
            if (!children.Running(pid)) FAIL() << "the child ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Exists(dir / "child.ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status));
        ASSERT_TRUE(WIFSIGNALED(status));
        ExpectWholeVersion(file, dir.Path());
        if (Exists(dir / "plate.vd~")) ExpectWholeVersion(dir / "plate.vd~", dir.Path());
    }
}

// The child's side of the autosave test: one evaluation of a file, changed
// and copied over and over until it is killed; the copy's path goes to
// child.ready after the first pass.
VEXA_TEST_CHILD(AutosaveOverAndOver)
{
    const char* folder = std::getenv(kCopyChildVariable);
    if (!folder) return 2;
    SV::TestSupport::EnsureApplication();
    DocumentsApp app;
    app.AddDocument(10, "Image");
    Study* study = app.AddStudy("One", 1000, 1000, 3000, 0, {});
    study->SetLoadTag(1000);
    app.SetActiveStudy(study);
    auto* data = new XData(&app, 1, false);
    data->SetFullName(S(std::string(folder) + "/plate.vdx"));
    data->ClearNew();
    for (int version = 1;; ++version) {
        data->ChangeDescription(Description(version));
        app.AutoSaveData();
        if (data->HasChangedSinceTemp()) return 3;
        if (version == 1)
            WriteBytes(std::string(folder) + "/child.ready", data->GetTempName().StdString());
    }
}

TEST(FilesKill, KilledAutosaveLeavesAWholeCopyThatNamesItsEvaluation)
{
    Folder dir;
    std::mt19937 random(4711);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::remove((dir / "child.ready").c_str());
        VexaTest::ChildGuard children;
        const pid_t pid =
            children.Spawn(VexaTest::ChildCommand("AutosaveOverAndOver"), std::string(),
                           {std::string(kCopyChildVariable) + "=" + dir.Path()});
        ASSERT_GT(pid, 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Exists(dir / "child.ready") && std::chrono::steady_clock::now() < until) {
            if (!children.Running(pid)) FAIL() << "the child ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Exists(dir / "child.ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status));
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string copy = Bytes(dir / "child.ready");
        XData info;
        ASSERT_EQ(info.LoadInfo(S(copy)), XERR_NONE) << copy;
        ASSERT_TRUE(info.GetCopyOrigin().present);
        EXPECT_EQ(info.GetCopyOrigin().fullName.StdString(), dir / "plate.vdx");
        const std::string description = info.GetDescription().StdString();
        ASSERT_EQ(description.rfind("version ", 0), 0u) << description.substr(0, 40);
        EXPECT_EQ(info.GetDescription(), Description(std::stoi(description.substr(8))));
        std::remove(copy.c_str());
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
