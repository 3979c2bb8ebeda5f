// The whole start-up of the program in this process: the studies' modules
// that are not built yet fail to link with their message boxes, and the
// main window comes up with its menu bar, study menu and tool boxes; closing
// it by its frame ends the program through the shut-down.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/x_ids.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/svmain.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

std::string ScreenshotPath()
{
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    const char* home = std::getenv("HOME");
    return std::string(dir && *dir ? dir : (home ? home : "/tmp")) + "/vexa-main-window.png";
}

TEST(StartupMain, MainWindowComesUpWithMenusAndToolBoxesAndClosesByItsFrame)
{
    static int argc = 1;
    static char name[] = "vexa510_tests";
    static char* args[] = {name, nullptr};
    SV::ImplCreateToolkitApplication(argc, args);

    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.GetStr());
        return SV::RET_OK;
    });
    std::vector<std::string> dialogs;
    answers.OnDialog([&](SV::ModalDialog& d) { dialogs.push_back(d.GetText().GetStr()); });
    answers.OnUnanswered([](const std::string&) {});

    VexaApp app;
    const auto inspect = [&](SV::WorkWindow* window) {
        EXPECT_TRUE(window->IsVisible());
        EXPECT_EQ(std::string(window->GetText().GetStr()).rfind("Vexa", 0), 0u)
            << window->GetText().GetStr();
        SV::MenuBar* bar = SV::Application::GetAppMenu();
        ASSERT_NE(bar, nullptr) << "the menu bar is shown";
        SV::PopupMenu* file = bar->GetPopupMenu(MENU_FILE);
        ASSERT_NE(file, nullptr);
        EXPECT_NE(file->GetItemPos(ID_OPEN), SV::MENU_ITEM_NOTFOUND) << "Open";
        EXPECT_NE(file->GetItemPos(ID_EXIT), SV::MENU_ITEM_NOTFOUND) << "Exit";
        EXPECT_EQ(file->GetItemPos(ID_ACQUIRE), SV::MENU_ITEM_NOTFOUND)
            << "Acquire leaves the menu without a TWAIN source";
        EXPECT_EQ(file->GetItemPos(ID_SELECT_SOURCE), SV::MENU_ITEM_NOTFOUND);
        // Commands whose work comes with the image modules stay in the menu,
        // disabled.
        // Convert Dravon Data works without them.
        ASSERT_NE(file->GetItemPos(ID_CONVERT_DRAVON), SV::MENU_ITEM_NOTFOUND);
        EXPECT_TRUE(file->IsItemEnabled(ID_CONVERT_DRAVON)) << "Convert Dravon Data";
        SV::PopupMenu* options = bar->GetPopupMenu(MENU_OPTIONS);
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options->GetItemPos(ID_IMAGE_SEARCH_PATH), SV::MENU_ITEM_NOTFOUND);
        EXPECT_TRUE(options->IsItemEnabled(ID_IMAGE_SEARCH_PATH)) << "Image Search Path";
        EXPECT_TRUE(options->IsItemEnabled(ID_PREFERENCES)) << "Preferences";
        EXPECT_EQ(app.GetUserInfo().level, 0) << "an empty user database: login off";
        EXPECT_EQ(std::string(options->GetItemText(ID_REGISTRATION).GetStr()),
                  "Create User ~Registration...");
        EXPECT_NE(app.GetAppToolBox(), nullptr) << "the application tool box";
        EXPECT_NE(app.GetMouseToolBox(), nullptr) << "the mouse tool box";
        EXPECT_TRUE(SV::TestSupport::GrabToPng(*window, ScreenshotPath().c_str()));
    };
    // Without a scanner the items leave the menu once the source manager has
    // looked in the background.
    EXPECT_TRUE(VexaTest::RunWithMainWindow(app, inspect, [&] { return !app.IsTwainLooking(); }))
        << "the event loop ran with the main window";
    EXPECT_EQ(SV::Application::GetAppWindow(), nullptr) << "the main window is gone";
    int failedLinks = 0, failedExtensions = 0, linkBoxes = 0;
    for (const std::string& m : messages) {
        if (m.find("Loading extension") != std::string::npos) ++linkBoxes;
        for (size_t at = m.find("Loading extension library"); at != std::string::npos;
             at = m.find("Loading extension library", at + 1))
            ++failedLinks;
        if (m.find("Loading extension 'Histogram' failed.") != std::string::npos)
            ++failedExtensions;
        EXPECT_EQ(m.find("vximg510"), std::string::npos) << "the grey image module loads: " << m;
        EXPECT_EQ(m.find("vxim_510"), std::string::npos) << "the display control loads: " << m;
        EXPECT_EQ(m.find("vxout510"), std::string::npos) << "the publishing module loads: " << m;
    }
    // The default study's modules that this build does not make yet are
    // reported in one box, one line each.
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    int missing = 0;
    for (const char* module : {"vxim_510.so", "vxout510.so"})
        if (!std::filesystem::exists(bin / module)) ++missing;
    EXPECT_EQ(failedLinks, missing) << "the default study's missing modules are reported";
    EXPECT_EQ(linkBoxes, missing > 0 ? 1 : 0) << "in one box";
    EXPECT_EQ(failedExtensions, 0) << "the grey image module offers the histogram";
    EXPECT_TRUE(dialogs.empty()) << "login off and level 0: no login and no exit dialog, first "
                                 << (dialogs.empty() ? std::string() : dialogs[0]);

    // The picture shows the menu bar's texts above the empty, flat workspace.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(ScreenshotPath())) << shot.Error();
    EXPECT_GT(shot.CountPixels(0, 0, 220, 18, VexaTest::PngImage::IsDark), 30)
        << "the menu texts File, Evaluation, Options, Help";
    const VexaTest::PngImage::Rgb workspace = shot.Pixel(shot.Width() / 2, shot.Height() / 2);
    EXPECT_EQ(shot.CountOther(50, 100, shot.Width() - 50, shot.Height() - 50, workspace), 0)
        << "no window in the workspace";
    EXPECT_FALSE(VexaTest::PngImage::IsDark(workspace));
}

// With a scanner (SANE's test backend) and nothing remembered, the main
// window comes up while the source manager still looks for sources, with
// Acquire and Select Source in the File menu, disabled; once it has found
// the scanner they are enabled, and the source is remembered for the next
// start.
TEST(StartupMainWithScanner, AcquireAndSelectSourceAreLiveWithASource)
{
    static int argc = 1;
    static char name[] = "vexa510_tests";
    static char* args[] = {name, nullptr};
    SV::ImplCreateToolkitApplication(argc, args);
    const char* sane = std::getenv("SANE_CONFIG_DIR");
    ASSERT_TRUE(sane && *sane) << "the test run gives SANE_CONFIG_DIR";
    std::filesystem::create_directories(sane);
    {
        std::ofstream(std::string(sane) + "/dll.conf") << "test\n";
        std::ofstream(std::string(sane) + "/test.conf") << "number_of_devices 1\n";
    }
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    answers.OnDialog([](SV::ModalDialog&) {});
    answers.OnUnanswered([](const std::string&) {});

    VexaApp app;
    const auto ready = [&] {
        if (!app.IsTwainLooking()) return true;
        // Meanwhile the items are there, disabled.
        SV::PopupMenu* file = SV::Application::GetAppMenu()->GetPopupMenu(MENU_FILE);
        EXPECT_TRUE(file && file->GetItemPos(ID_ACQUIRE) != SV::MENU_ITEM_NOTFOUND &&
                    !file->IsItemEnabled(ID_ACQUIRE));
        return false;
    };
    const bool checked = VexaTest::RunWithMainWindow(
        app,
        [&](SV::WorkWindow*) {
            EXPECT_TRUE(app.IsTwainAvailable());
            SV::PopupMenu* file = SV::Application::GetAppMenu()->GetPopupMenu(MENU_FILE);
            ASSERT_NE(file, nullptr);
            for (unsigned short id : {ID_ACQUIRE, ID_SELECT_SOURCE}) {
                EXPECT_NE(file->GetItemPos(id), SV::MENU_ITEM_NOTFOUND) << id;
                EXPECT_TRUE(file->IsItemEnabled(id)) << id;
            }
        },
        ready);
    EXPECT_TRUE(checked) << "the event loop ran with the main window";
}

} // namespace VEXA_UNITY_ID
} // namespace
