// The application object: several in one process, folders and settings
// files, start-up and shut-down keys, temporary names, progress levels,
// the status bar and the lookups over the extension lists.

#include "base/progress.h"
#include "base/version.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/support/test_app.h"
#include "platform/sv/application.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/window.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"
#include "testing/test_environment.h"
#include "testing/test_installation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

bool IsDir(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A program installed in a folder of its own: <root>/bin/vexa510.
struct Installation
{
    Installation()
    {
        ::mkdir((root + "/bin").c_str(), 0700);
        program = root + "/bin/vexa510";
    }
    VexaTest::TempFolder folder{"install"};
    std::string root = folder.Path();
    std::string program;
};

TEST(AppObject, SeveralApplicationObjectsOneAfterTheOther)
{
    for (int i = 0; i < 3; ++i) {
        TestXApp app;
        EXPECT_EQ(XApp::Get(), &app);
        EXPECT_EQ(SV::GetpApp(), &app);
        ASSERT_NE(app.GetStudyList(), nullptr);
        ASSERT_NE(app.GetXCtlList(), nullptr);
        ASSERT_NE(app.GetXDocList(), nullptr);
        ASSERT_NE(app.GetXExtList(), nullptr);
        EXPECT_EQ(app.GetMouseMode(), 1901);
        EXPECT_EQ(app.GetUserInfo().level, -1);
        app.AddStudy("One", 1000, 1000, 3000, 0, {{"Test Document", "xtestmod510.dll"}});
        EXPECT_EQ(app.GetStudyList()->size(), 1u);
        EXPECT_FALSE(app.IsInProgress());
    }
    EXPECT_EQ(XApp::Get(), nullptr);
}

TEST(AppObject, TempNamesCount)
{
    TestXApp app;
    EXPECT_EQ(app.GetTempName(), "noname1");
    EXPECT_EQ(app.GetTempName(), "noname2");
    EXPECT_EQ(app.GetTempName(), "noname3");
    TestXApp other; // every object counts on its own
    EXPECT_EQ(other.GetTempName(), "noname1");
}

TEST(AppObject, StartUpWithEmptySettingsAndShutDownKeys)
{
    Installation inst;
    TestXApp app;
    app.AddStudy("Default", 1000, 1000, 3001, 0, {});
    app.AddStudy("Other", 1010, 1010, 3002, 0, {});
    app.SetDefaultStudyId(1000);
    app.InitXApp(inst.program.c_str());

    EXPECT_EQ(app.GetProgramPath().StdString(), inst.root + "/bin");
    const std::string home = std::getenv("XDG_CONFIG_HOME");
    const std::string appName = SV::Application::GetAppName().StdString();
    EXPECT_EQ(app.GetPreferencesPath().StdString(), home + "/Kolvane/" + appName);
    EXPECT_TRUE(IsDir(app.GetPreferencesPath().StdString()));
    EXPECT_EQ(app.GetUserAppIniPath().StdString(), home + "/Kolvane/" + appName + "/vexa510.ini");
    EXPECT_EQ(app.GetPreferencesName(),
              app.GetPreferencesPath() + SV::String("/") + XVersion::DefaultIniName());
    EXPECT_EQ(app.GetUserInfo().userName, "");
    EXPECT_EQ(app.GetUserInfo().level, -1);
    EXPECT_EQ(XAppExtension::GetUserLevel(), -1);
    EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), 1000);

    app.GetUserInfo().userName = "anna";
    app.ChangeStudyByMenuId(3002);
    SV::String prefs = app.GetPreferencesName();
    app.ShutDown();
    EXPECT_EQ(app.GetStudyList(), nullptr);
    EXPECT_EQ(app.GetXExtList(), nullptr);
    EXPECT_EQ(app.GetPreferencesConfig(), nullptr);
    // After shut-down there is nothing left to switch.
    app.ChangeStudyByStudyId(1000, 1000);
    app.ChangeStudyByMenuId(3001);
    EXPECT_EQ(app.GetActiveStudy(), nullptr);

    SV::Config ini(app.GetUserAppIniPath());
    ini.SetGroup("Application");
    EXPECT_EQ(ini.ReadKey("Current", "?"), "Other");
    EXPECT_EQ(ini.ReadKey("LastUser", "?"), "anna");
    // No main window: no window keys.
    EXPECT_EQ(ini.ReadKey("AppWindowPos", "none"), "none");
    ini.SetGroup("Configuration");
    EXPECT_EQ(ini.ReadKey("Current", ""), SV::DirEntry(prefs).GetName());
    EXPECT_EQ(ini.ReadKey("Path", ""), SV::DirEntry(prefs).GetPath().GetFull());
}

TEST(AppObject, StartUpReturnsToTheLastStudyAndUser)
{
    struct Case
    {
        const char* current;
        unsigned short expected;
    } cases[] = {
        {"Other", 1010},
        {"other", 1010},   // names match without regard to case
        {"Nowhere", 1000}, // unknown: the default study
        {"", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        TestXApp app;
        app.AddStudy("Default", 1000, 1000, 3001, 0, {});
        app.AddStudy("Other", 1010, 1010, 3002, 0, {});
        app.SetDefaultStudyId(1000);
        {
            SV::Config ini(app.GetUserAppIniPath());
            ini.SetGroup("Application");
            ini.WriteKey("Current", c.current);
            ini.WriteKey("LastUser", "bert");
            ini.SetGroup("Configuration");
            ini.WriteKey("Current", "mine.ini");
        }
        // The program's own file: its settings file is the one written above.
        app.InitXApp(nullptr);
        EXPECT_EQ(app.GetUniqueStudyId(), c.expected);
        EXPECT_EQ(app.GetUserInfo().userName, "bert");
        EXPECT_EQ(SV::DirEntry(app.GetPreferencesName()).GetName(), "mine.ini");
        app.ShutDown();
        if (&c == &cases[3]) std::remove(app.GetUserAppIniPath().GetStr());
    }
}

// A program started by a relative name (or one found on the search path)
// still finds its own files: the program path is the full path of the
// program's own folder, not a path relative to where it was started.
TEST(AppObject, ARelativeProgramNameGivesTheProgramsOwnFolder)
{
    const std::string own =
        SV::DirEntry(SV::Application::GetAppFileName()).GetPath().GetFull().StdString();
    ASSERT_FALSE(own.empty());
    for (const char* name : {"build/release/bin/vexa510", "vexa510"}) {
        TestXApp app;
        app.InitXApp(name);
        EXPECT_EQ(app.GetProgramPath().StdString(), own) << name;
        EXPECT_EQ(app.GetProgramPath().StdString().front(), '/') << name;
        app.ShutDown();
    }
}

// A test's program runs in an installation of the test's own, whose
// configuration holds what the build ships and nothing else: a user
// registration that a program started from the build folder made in the
// build's config/ folder never reaches a test (it made every test that
// starts the program wait for a login). The same for the program file a
// test starts as a process of its own.
TEST(AppObject, ATestsProgramRunsInAnInstallationOfTheTestsOwn)
{
    namespace fs = std::filesystem;
    const std::string root = VexaTest::TestFolder() + "/installation";
    TestXApp app;
    app.InitXApp(nullptr);
    EXPECT_EQ(app.GetProgramPath().StdString(), root + "/bin");
    app.ShutDown();

    const fs::path build = fs::canonical(root + "/bin").parent_path();
    std::set<std::string> shipped;
    {
        std::ifstream in(build / "testing/shipped-config.txt");
        for (std::string name; std::getline(in, name);)
            if (!name.empty()) shipped.insert(name);
    }
    ASSERT_TRUE(shipped.count("VexaImg.ini")) << build;
    const std::string program = VexaTest::InstalledProgram("vexa510");
    ASSERT_FALSE(fs::is_symlink(program)) << "the program finds its folder through its own file";
    for (const fs::path& config :
         {fs::path(root) / "config", fs::path(program).parent_path().parent_path() / "config"}) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(config))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, shipped) << config;
    }
}

TEST(AppObject, SettingsFoldersWithAndWithoutSharedData)
{
    Installation inst;
    const char* shared = std::getenv("VEXA_SHARED_DIR");
    ASSERT_TRUE(shared && *shared);
    const std::string sharedDir = shared;
    {
        TestXApp app;
        const std::string appName = SV::Application::GetAppName().StdString();
        app.InitXApp(inst.program.c_str());
        EXPECT_EQ(app.GetConfigPath().StdString(), sharedDir + "/Kolvane/" + appName);
        EXPECT_EQ(app.GetSharedAppIniPath().StdString(),
                  sharedDir + "/Kolvane/" + appName + "/vexa510.ini");
        app.ShutDown();
    }
    {
        VexaTest::ScopedEnv noShared("VEXA_SHARED_DIR", nullptr);
        TestXApp app;
        app.InitXApp(inst.program.c_str());
        // Without shared data the installation's config folder serves.
        EXPECT_EQ(app.GetConfigPath().StdString(), inst.root + "/config");
        EXPECT_TRUE(IsDir(inst.root + "/config"));
        EXPECT_EQ(app.GetSharedAppIniPath(), SV::Config::GetDefaultName());
        app.ShutDown();
    }
}

TEST(AppObject, ConfigFilesAreCopiedFromTheInstallation)
{
    Installation inst;
    TestXApp app;
    app.InitXApp(inst.program.c_str());
    ::mkdir((inst.root + "/config").c_str(), 0700);
    std::ofstream(inst.root + "/config/vexa.pwd") << "installed";
    EXPECT_FALSE(app.CheckConfigFile("absent.cfg"));
    ASSERT_TRUE(app.CheckConfigFile("vexa.pwd"));
    std::string target = app.GetConfigPath().StdString() + "/vexa.pwd";
    std::string text;
    std::getline(std::ifstream(target), text);
    EXPECT_EQ(text, "installed");
    // A file already there is kept.
    std::ofstream(target) << "local";
    EXPECT_TRUE(app.CheckConfigFile("vexa.pwd"));
    std::getline(std::ifstream(target), text);
    EXPECT_EQ(text, "local");
    // A copy has the rights of the shared files: its owner's alone, or in a
    // folder that carries a group (root may give it one here) the group's.
    std::ofstream(inst.root + "/config/d2-quant.std") << "standards";
    ::chmod((inst.root + "/config/d2-quant.std").c_str(), 0644);
    const auto modeOf = [](const std::string& file) {
        struct stat st;
        return ::stat(file.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    };
    const std::string folder = app.GetConfigPath().StdString();
    struct stat before;
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);
    ASSERT_TRUE(app.CheckConfigFile("d2-quant.std"));
    EXPECT_EQ(modeOf(folder + "/d2-quant.std"), 0600u) << "not everyone's";
    if (::geteuid() == 0) {
        constexpr gid_t LAB = 47100;
        ASSERT_EQ(::chown(folder.c_str(), uid_t(-1), LAB), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
        std::remove((folder + "/d2-quant.std").c_str());
        ASSERT_TRUE(app.CheckConfigFile("d2-quant.std"));
        struct stat st;
        ASSERT_EQ(::stat((folder + "/d2-quant.std").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, LAB);
        ASSERT_EQ(::chown(folder.c_str(), uid_t(-1), before.st_gid), 0);
        ASSERT_EQ(::chmod(folder.c_str(), before.st_mode & 07777), 0);
    }
    app.ShutDown();
}

TEST(AppObject, NestedProgressLevels)
{
    TestXApp app;
    // Through the base library's factory, as every module calls it.
    XProgress* outer = XProgress::BeginProgress("outer", 10, 4);
    ASSERT_NE(outer, nullptr);
    XProgress* inner = XProgress::BeginProgress("inner", 5, 4);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(app.Progress(2));
    EXPECT_TRUE(XProgress::EndProgress(inner));
    EXPECT_TRUE(app.IsInProgress()) << "the outer level keeps the dialog";
    EXPECT_TRUE(XProgress::EndProgress(outer));
    EXPECT_FALSE(app.IsInProgress());

    // A cancel during the inner level ends both levels cancelled.
    outer = app.BeginProgress("outer", 10, 4);
    inner = app.BeginProgress("inner", 5, 4);
    EXPECT_TRUE(app.AbortProgress());
    EXPECT_FALSE(app.Progress(3));
    EXPECT_FALSE(app.EndProgress(inner));
    EXPECT_FALSE(app.EndProgress(outer));
    EXPECT_FALSE(app.IsInProgress());

    // Without a dialog nothing is there to set, end or cancel.
    EXPECT_FALSE(app.Progress(1));
    EXPECT_FALSE(app.EndProgress(nullptr));
    EXPECT_FALSE(app.AbortProgress());
}

TEST(AppObject, StatusBarTexts)
{
    TestXApp app;
    app.SetStatusText("nothing to show"); // no bar: nothing happens
    SV::WorkWindow frame(nullptr, SV::WB_STDWORK);
    SV::StatusBar bar(&frame);
    bar.InsertItem(7, 40);
    app.SetStatus(&bar);
    EXPECT_EQ(app.GetStatusBar(), &bar);
    EXPECT_TRUE(bar.IsVisible());
    app.SetStatusText("Ready");
    EXPECT_EQ(bar.GetText(), "Ready");
    EXPECT_TRUE(bar.AreItemsVisible());
    app.SetStatusItemText(7, "x=3");
    EXPECT_EQ(bar.GetItemText(7), "x=3");
    app.SetStatusItemText(8, "no such item");
    EXPECT_FALSE(bar.HasItem(8));
    // The status bar's own text goes through the base library too.
    XProgress::SetStatusText("from a module");
    EXPECT_EQ(bar.GetText(), "from a module");
    app.SetStatus(nullptr);
}

TEST(AppObject, ClosingAllStopsAtTheFirstRefusal)
{
    TestXApp app;
    auto* first = new XData(&app, 1, true);
    auto* second = new XData(&app, 1, true);
    ASSERT_EQ(app.GetXDataList().size(), 2u);
    app.allowClose = false;
    EXPECT_FALSE(app.CloseAll());
    EXPECT_EQ(app.closeAsked, std::vector<XData*>{first});
    EXPECT_EQ(app.GetXDataList().size(), 2u) << "a refused evaluation keeps the rest open";
    app.allowClose = true;
    app.closeAsked.clear();
    EXPECT_TRUE(app.CloseAll());
    EXPECT_EQ(app.closeAsked, (std::vector<XData*>{first, second}));
    EXPECT_TRUE(app.GetXDataList().empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
