// The application object with its main window: the window's place kept in
// the per-user settings, the system message hook, the title, progress
// disabling the window, the built-in print preview linked by name and an
// extension's context menu.

#include "base/geometry/format_util.h"
#include "base/version.h"
#include "framework/app/single_instance_block.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/module/module_log.h"
#include "framework/tests/support/test_app.h"
#include "gui/x_printer.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/win/file.h"
#include "platform/win/file_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Module of the logging test parts; its log lines name it without the file extension, as in "Log
// Control@xtestmod510".
constexpr const char* kMod = "xtestmod510.dll";

// The stored text of a rectangle.
SV::String RectText(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return FormatUtil::LRectangleToString(SV::T_RECTANGLE<int32_t>(left, top, right, bottom));
}

// The framework tests' resources, current while it lives (the main window
// is built from them).
struct Resources
{
    // mgr is declared before previous and so is fully built when its address is handed over here.
    // Swapping the two members would install a manager that is not yet constructed.
    Resources() : previous(SV::Resource::SetResManager(&mgr)) {}
    ~Resources() { SV::Resource::SetResManager(previous); }
    SV::ResMgr mgr{"xapptest"};
    SV::ResMgr* previous;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ids 3001 and 3002 are the menu ids by which tests switch studies. Study One is the
        // default and brings "Log Control"; Study Two has no parts.
        app.AddStudy("Study One", 1000, 1000, 3001, 0, {}, {{"Log Control", kMod}}, {});
        app.AddStudy("Study Two", 1010, 1010, 3002, 0, {}, {}, {});
        app.SetDefaultStudyId(1000);
        // Settings left by an earlier test would otherwise place the new window.
        std::remove(app.GetUserAppIniPath().GetStr());
        window = std::make_unique<XAppWin>();
        app.SetAppWin(window.get());
    }
    void TearDown() override
    {
        // Some tests stop the application themselves, so the study list decides whether a stop is
        // still due. It comes before the window is destroyed, because stopping still reads the
        // window's place.
        if (app.GetStudyList()) app.Stop();
        window.reset();
    }
    void WriteWindowKeys(const char* pos, const char* maximized, const char* minimized)
    {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup("Application");
        // A null argument leaves its key unwritten.
        if (pos) ini.WriteKey("AppWindowPos", pos);
        if (maximized) ini.WriteKey("AppWindowMaximized", maximized);
        if (minimized) ini.WriteKey("AppWindowMinimized", minimized);
    }
    SV::String ReadKey(const char* key)
    {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup("Application");
        // The default text tells a missing key from any value the tests expect.
        return ini.ReadKey(key, "(none)");
    }

    // Declared first so that it is destroyed last: the window is built from these resources and
    // goes while they are still current.
    Resources resources;
    ModuleLog log;
    TestXApp app;
    std::unique_ptr<XAppWin> window;
};

TEST_F(MainWindowTest, ThePlaceOfTheMainWindowIsKept)
{
    const SV::String stored =
        FormatUtil::LRectangleToString(SV::T_RECTANGLE<int32_t>(30, 40, 529, 339));
    // The keys have to be in the file before the application starts, as the window takes its place
    // from them.
    WriteWindowKeys(stored, "0", "0");
    app.Start();
    window->Show();
    EXPECT_EQ(window->GetPosPixel(), SV::T_POINT<short>(30, 40));
    // Right and bottom edges belong to the rectangle: 529 - 30 + 1 = 500 and 339 - 40 + 1 = 300.
    EXPECT_EQ(window->GetSizePixel(), SV::T_SIZE<short>(500, 300));
    EXPECT_FALSE(window->IsMaximized());

    window->SetPosSizePixel(SV::T_POINT<short>(60, 70), SV::T_SIZE<short>(640, 480));
    app.Stop();
    // Stopping the application writes the place back, again with inclusive edges: 60 + 640 - 1 =
    // 699 and 70 + 480 - 1 = 549.
    EXPECT_EQ(ReadKey("AppWindowPos"), RectText(60, 70, 699, 549));
    EXPECT_EQ(ReadKey("AppWindowMaximized"), "0");
    EXPECT_EQ(ReadKey("AppWindowMinimized"), "0");
}

// A place saved on another screen or at another scale factor comes back
// within this screen's work area: moved into it, and no larger than it.
struct StoredPlaceTest : MainWindowTest
{
    // Starts the application with the stored rectangle and checks what holds for every such case:
    // the window lies wholly inside the work area. The tests then compare the exact place and size
    // kept in the members.
    void Restore(const SV::T_RECTANGLE<int32_t>& stored)
    {
        area = window->GetDesktopRectPixel();
        ASSERT_FALSE(area.IsEmpty());
        WriteWindowKeys(FormatUtil::LRectangleToString(stored), "0", "0");
        app.Start();
        window->Show();
        pos = window->GetPosPixel();
        size = window->GetSizePixel();
        EXPECT_GE(pos.X(), area.Left());
        EXPECT_GE(pos.Y(), area.Top());
        // Left plus width is one past the last column on both sides of the comparison, so a window
        // that touches the edge still passes.
        EXPECT_LE(pos.X() + size.Width(), area.Left() + area.GetWidth());
        EXPECT_LE(pos.Y() + size.Height(), area.Top() + area.GetHeight());
    }
    SV::T_RECTANGLE<short> area;
    SV::T_POINT<short> pos;
    SV::T_SIZE<short> size;
};

TEST_F(StoredPlaceTest, LargerThanTheScreenIsShrunkToIt)
{
    Restore(SV::T_RECTANGLE<int32_t>(-100, -50, 2419, 1749)); // 2520 x 1800
    // Expects a work area no larger than 2520 x 1800; then both directions are cut to the area and
    // only its top left corner is left as a position.
    EXPECT_EQ(size, area.GetSize());
    EXPECT_EQ(pos, area.TopLeft());
}

TEST_F(StoredPlaceTest, OffTheScreenIsMovedOntoItAtItsSize)
{
    Restore(SV::T_RECTANGLE<int32_t>(9000, 8000, 9499, 8299)); // 500 x 300
    EXPECT_EQ(size, SV::T_SIZE<short>(500, 300));
    // The window is moved just far enough to fit, so it ends flush with the edges it lay beyond
    // and is not centred or put at the origin.
    EXPECT_EQ(pos.X() + size.Width(), area.Left() + area.GetWidth()) << "at the right edge";
    EXPECT_EQ(pos.Y() + size.Height(), area.Top() + area.GetHeight()) << "at the bottom edge";
}

TEST_F(MainWindowTest, AMaximizedWindowLeavesTheStoredPlace)
{
    const SV::String stored =
        FormatUtil::LRectangleToString(SV::T_RECTANGLE<int32_t>(30, 40, 529, 339));
    // The minimized key starts as "-1" so that the "0" read after the stop must have been written
    // by the application.
    WriteWindowKeys(stored, "1", "-1");
    app.Start();
    window->Show();
    EXPECT_TRUE(window->IsMaximized());
    app.Stop();
    EXPECT_EQ(ReadKey("AppWindowMaximized"), "1");
    EXPECT_EQ(ReadKey("AppWindowMinimized"), "0");
    // What is stored is the place the window returns to, not the maximized area; otherwise the
    // next start would lose the user's own size.
    EXPECT_EQ(ReadKey("AppWindowPos"), RectText(30, 40, 529, 339));
}

TEST_F(MainWindowTest, WithoutAStoredPlaceTheWindowLibraryPlacesTheWindow)
{
    // Set before the start, so the unchanged values afterwards show that starting without a stored
    // place does not move the window.
    window->SetPosSizePixel(SV::T_POINT<short>(11, 12), SV::T_SIZE<short>(420, 260));
    app.Start(); // empty settings: "??"
    EXPECT_EQ(window->GetPosPixel(), SV::T_POINT<short>(11, 12));
    EXPECT_EQ(window->GetSizePixel(), SV::T_SIZE<short>(420, 260));
}

TEST_F(MainWindowTest, TheTitleNamesTheStudy)
{
    app.Start();
    EXPECT_EQ(window->GetText(), "Vexa Test") << "the default study adds nothing";
    app.ChangeStudyByMenuId(3002);
    EXPECT_EQ(window->GetText(), "Vexa Test/Study Two");
}

TEST_F(MainWindowTest, TheGxpModeShowsInTheTitleUntilAPartFails)
{
    app.AddStudy("Glp Study", 1020, 1020, 3003, 0x1, {}, {}, {{"Log Glp", kMod}});
    app.Start();
    app.ChangeStudyByMenuId(3003);
    // The study's own flag alone does not mark the title; the suffix appears only once the mode is
    // set below.
    EXPECT_EQ(window->GetText(), "Vexa Test/Glp Study");
    app.SetStudyGlpMode(0x6, true);
    EXPECT_EQ(window->GetText(), "Vexa Test/Glp Study (GxP)");
    EXPECT_EQ(app.GetStudyName(), "Glp Study (GxP)");
    // Entered again with nobody logged in: the GxP part cannot be set up.
    app.ChangeStudyByMenuId(3003);
    EXPECT_EQ(window->GetText(), "Vexa Test/Glp Study");
    // Besides the title, the mode itself has to be gone, so that the study does not count as GxP
    // without its part.
    EXPECT_FALSE(app.IsStudyGlp());
}

TEST_F(MainWindowTest, SystemMessages)
{
    app.Start();
    EXPECT_EQ(SV::Sysdepen::GetHook(), &TestXApp::XAppSystemHook);
    const uint32_t main = SV::Sysdepen::GethWnd(window.get());
    XAppExtension* control = app.GetXCtlList()->XExtAtIdentifier("Log Control");
    ASSERT_NE(control, nullptr);
    app.GetXCtlList()->SetActive(control);
    // Drops what the start logged, so that the cases below count only their own messages.
    log.Take();

    struct Case
    {
        // The first four fields are the hook's arguments. handled is its expected return value,
        // newPrinter says whether the printer is made anew, and repaint whether the active control
        // receives message 1000.
        uint32_t hWnd;
        uint32_t message;
        uintptr_t wParam;
        const char* text;
        bool handled;
        bool newPrinter;
        bool repaint;
    } cases[] = {
        {main, 0x001A, 0, "intl", false, false, false},
        {main, 0x001A, 0, "Windows", true, true, false},
        {main, 0x001A, 0, "DEVICES", true, true, false},
        {main, 0x001A, 0, nullptr, true, true, false},
        {main, 0x001B, 0, nullptr, true, true, false},
        {main + 1000, 0x001B, 0, nullptr, false, false, false}, // not the main window
        {main, 0x0311, main, nullptr, true, false, false},      // caused by the main window
        {main, 0x0311, 4711, nullptr, true, false, true},
        {main, 0x030F, 0, nullptr, true, false, true},
        {main, 0x0123, 0, nullptr, false, false, false},
    };
    // A new printer may take the freed memory of the old one: its
    // generation tells them apart, its address does not.
    const auto generation = [&] {
        const XPrinter* printer = app.GetPrinterA();
        // Without a printer the generation reads as 0.
        return printer ? printer->GetGeneration() : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + (c.text ? c.text : ""));
        const uint64_t before = generation();
        // A start value that no case expects: a later 0 or 1 can only have been written by the
        // hook.
        int32_t result = -5;
        bool handled = TestXApp::XAppSystemHook(c.hWnd, c.message, c.wParam,
                                                reinterpret_cast<intptr_t>(c.text), result);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(generation() != before, c.newPrinter);
        // Taking the lines also empties the log, so no case sees the messages of the one before.
        std::vector<std::string> lines = log.Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "message 1000 Log Control@xtestmod510"),
                  c.repaint ? 1 : 0);
        if (c.message == 0x0311) {
            // For this message the result tells whether a repaint was sent: 1 for the foreign
            // window 4711, 0 when the main window itself was the cause, which would otherwise
            // answer its own change.
            EXPECT_EQ(result, c.repaint ? 1 : 0);
        }
    }
    // Delivered by the window library like any sent message.
    EXPECT_EQ(SV::Sysdepen::SendMessage(main, 0x030F, 0, 0), 1);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"message 1000 Log Control@xtestmod510"});
    app.Stop();
    // The hook is a static function that works on the application, so it must not stay installed
    // after the stop.
    EXPECT_NE(SV::Sysdepen::GetHook(), &TestXApp::XAppSystemHook);
}

// Regression: a later start waited, until its answer timed out, for a
// message that opening its file showed in the running program ("Access
// denied ..."). The files are opened once the hand-over is answered.
TEST_F(MainWindowTest, HandedOverFilesOpenAfterTheLaterStartHasItsAnswer)
{
    app.Start();
    // The test plays the later start: it creates the shared block under the software title, the
    // name by which the running program finds it, and writes the arguments there before it sends
    // the message.
    const Win::HANDLE mapping =
        Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                SingleInstanceBlock::kSize, XVersion::SoftwareTitle());
    ASSERT_TRUE(mapping);
    auto* block =
        static_cast<unsigned char*>(Win::MapViewOfFile(mapping, Win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(block);
    const uint32_t main = SV::Sysdepen::GethWnd(window.get());
    // The program name and "-d" are dropped and the remaining paths are joined by line breaks into
    // one Open event. With no path left there is no event at all.
    const struct
    {
        std::vector<const char*> args;
        const char* opened; // empty: nothing
    } cases[] = {
        {{"vexa", "-d", "/data/a.vdx", "/data/b.tif"}, "Open:/data/a.vdx\n/data/b.tif"},
        {{"vexa", "-d"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        SingleInstanceBlock::WriteArgs(block, int(c.args.size()), c.args.data());
        app.appEvents.clear();
        int32_t result = -1;
        // The hook reads the block and answers at once; the opening is left to the event loop,
        // which runs only further down.
        EXPECT_TRUE(TestXApp::XAppSystemHook(main, 0x501, 0, 0, result));
        EXPECT_TRUE(app.appEvents.empty()) << "answered before anything opens";
        const bool expected = *c.opened;
        // With files the wait ends as soon as the event arrives, and 3000 is only its upper limit.
        // Without files the whole 200 has to pass, because only that shows that nothing opens.
        EXPECT_EQ(SV::TestSupport::ProcessEventsUntil([&] { return !app.appEvents.empty(); },
                                                      expected ? 3000 : 200),
                  expected);
        if (expected) {
            EXPECT_EQ(app.appEvents, std::vector<std::string>{c.opened});
        }
    }
    // The view is released before the handle of its mapping, in reverse order of their creation.
    Win::UnmapViewOfFile(block);
    Win::CloseHandle(mapping);
    app.Stop();
}

TEST_F(MainWindowTest, ProgressWithTheDisablingFlag)
{
    // The last argument, 2, is the flag that disables the window while the progress runs. Ending
    // the same level has to enable it again, or the user would be locked out.
    XProgress* level = app.BeginProgress("working", 10, 2);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_TRUE(app.EndProgress(level));
    EXPECT_TRUE(window->IsEnabled());
}

TEST_F(MainWindowTest, ThePreviewEntryLinksTheBuiltInPreviewAmongTheDocuments)
{
    app.AddStudy("Preview Study", 1020, 1020, 3003, 0, {}, {{"preview", nullptr}}, {});
    app.Start();
    app.ChangeStudyByMenuId(3003);
    // The study lists the entry as "preview", without a module and among its controls. It is found
    // here under another spelling and in the document list.
    XAppExtension* preview = app.GetXDocList()->XExtAtIdentifier("Preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->XId(), 50);
    // The entry must not appear here as well, and "Log Control" of the default study has to be
    // gone after the switch.
    EXPECT_EQ(app.GetXCtlList()->size(), 0u);
    // Closing everything closes the preview first; nothing else is open.
    EXPECT_TRUE(app.CloseAll());
}

TEST_F(MainWindowTest, AnExtensionsContextMenuRunsTheApplicationsCommands)
{
    app.Start();
    XAppExtension* control = app.GetXCtlList()->XExtAtIdentifier("Log Control");
    ASSERT_NE(control, nullptr);
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> shown;
    // Stands in for the user: it notes the texts of the items shown and then chooses item 102,
    // which has to arrive in the application's list of commands.
    answers.OnPopupMenu([&shown](SV::PopupMenu& menu) {
        for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
            shown.push_back(menu.GetItemText(menu.GetItemId(i)).StdString());
        return uint16_t(102);
    });
    control->BackMenu(100, SV::T_POINT<short>(5, 5));
    EXPECT_EQ(shown, (std::vector<std::string>{"Back One", "Back Two"}));
    EXPECT_EQ(app.commands, std::vector<int>{102});
    // A menu the extension's resources do not hold shows nothing.
    control->BackMenu(99, SV::T_POINT<short>(5, 5));
    // The handler adds a text for each item of a menu that opens, so the unchanged count shows
    // that no second menu came up.
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(MainWindowTest, AControlWithoutAPartIsNoSeparator)
{
    // The plain test control answers XId -1, as a separator does.
    Study* a = app.AddStudy("Control A", 1030, 1030, 3004, 0, {},
                            {{"Plain Control", "xtestctl510.dll"}}, {});
    // Written in lower case on purpose: the master control is matched to the listed "Plain
    // Control" without regard to case.
    a->SetMasterCtl("plain control");
    app.AddStudy("Control B", 1040, 1040, 3005, 0, {},
                 {{"Separator", nullptr}, {"Plain Control", "xtestctl510.dll"}}, {});
    app.Start();
    app.ChangeStudyByMenuId(3004);
    XControl* control = app.XCtlAtIdentifier("Plain Control");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->XId(), -1);
    // XId -1 therefore cannot serve as the test for a separator; code that tells them apart has to
    // ask IsSeparator.
    EXPECT_FALSE(control->IsSeparator());
    EXPECT_EQ(app.GetStudyMasterCtl(), control);
    // Kept by the next study that lists it, behind its separator.
    app.ChangeStudyByMenuId(3005);
    ASSERT_EQ(app.GetXCtlList()->size(), 2u);
    EXPECT_TRUE((*app.GetXCtlList())[0]->IsSeparator());
    // The same pointer shows that the control was carried over and not unloaded and linked again,
    // so it keeps its state across the change of study.
    EXPECT_EQ((*app.GetXCtlList())[1], control);
    EXPECT_EQ(app.GetStudyMasterCtl(), nullptr) << "this study names no master control";
}

} // namespace VEXA_UNITY_ID
} // namespace
