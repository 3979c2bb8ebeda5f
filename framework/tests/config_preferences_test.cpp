// The application's preferences in its preferences file: keys and their
// text forms, the autosave time-out, overlay colours, recent files, last
// used paths, and that everything survives a restart of the program.

#include "framework/tests/support/test_app.h"

#include "base/geometry/d_point.h"
#include "framework/data/color_ex_vector.h"
#include "framework/x_ids.h"
#include "gui/color_ctl.h"
#include "gui/mru_list.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "platform/sv/color.h"
#include "platform/sv/config.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class PreferencesFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XPen::Init();
        for (int i = 0; i < XPEN_COUNT; ++i)
            m_savedColors.push_back(XPen::GetColor(XPEN(i)));
        m_savedXOrDrag = XPalette::isXOrDrag();
        ASSERT_TRUE(m_folder.IsValid());
        m_path = m_folder / "vexa510.ini";
    }
    void TearDown() override
    {
        XPen::Init();
        for (int i = 0; i < XPEN_COUNT; ++i)
            XPen::SetColor(XPEN(i), m_savedColors[size_t(i)]);
        XPalette::SetXOrDrag(m_savedXOrDrag);
        std::remove(m_path.c_str());
    }

    // A fresh application object over the test's preferences file.
    void Open(TestXApp& app) { app.SetPreferencesName(SV::String(m_path.c_str())); }

    VexaTest::TempFolder m_folder{std::getenv("HOME"), "config"};
    std::string m_path;
    std::vector<SV::Color> m_savedColors;
    bool m_savedXOrDrag = false;
};

// What one program run saves, the next one reads from the same file: the
// eight last used paths and filters, autosave and its interval, the drag
// mode, the overlay colours and the recent files.
TEST_F(PreferencesFileTest, PreferencesSurviveARestart)
{
    const SV::Color green(SV::COL_GREEN);
    SV::Color custom(SV::COL_BLACK);
    custom.ChangeColorName(SV::COL_RGB);
    custom.ChangeRed(10);
    custom.ChangeGreen(200);
    custom.ChangeBlue(30);
    {
        TestXApp app;
        Open(app);
        app.LoadConfig(); // as at start-up
        app.SetLastUsedPath("/data/gels/*.tif", "TIFF Image", XApp::USEDPATH_OPEN, 0x2000);
        app.SetLastUsedPath("/data/out/run1.vxd", "VEXA Evaluation", XApp::USEDPATH_SAVEAS_DATA,
                            0x2000);
        app.SetLastUsedPath("/data/tpl/*.vtf", "Template In", XApp::USEDPATH_IMPORT, 0x2000);
        app.SetLastUsedPath("/data/exp/*.vtf", "Template Out", XApp::USEDPATH_EXPORT, 0x2000);
        app.SetLastUsedPath("/data/gels/blot7.tif", "", XApp::USEDPATH_OPEN, 0x1000);
        app.GetAutoSaveTimer().SetTimeout(120000);
        app.SetAutoSaveOn(true);
        XPalette::SetXOrDrag(true);
        XPen::SetColor(XPEN_RED_3, green);
        XPen::SetColor(XPEN_BLUE_20, custom);
        app.SaveConfig();
    }
    // The program ends; the shared pens and the drag mode start afresh.
    XPen::Init();
    XPen::SetColor(XPEN_RED_3, SV::Color(SV::COL_RED));
    XPen::SetColor(XPEN_BLUE_20, SV::Color(SV::COL_BLUE));
    XPalette::SetXOrDrag(false);

    TestXApp app;
    Open(app);
    app.LoadConfig();

    struct Pair
    {
        XApp::USEDPATHFOR kind;
        const char* path;
        const char* filter;
    };
    for (const Pair& p : {Pair{XApp::USEDPATH_OPEN, "/data/gels/*.tif", "TIFF Image"},
                          Pair{XApp::USEDPATH_SAVEAS, "/data/out/*.vxd", "VEXA Evaluation"},
                          Pair{XApp::USEDPATH_IMPORT, "/data/tpl/*.vtf", "Template In"},
                          Pair{XApp::USEDPATH_EXPORT, "/data/exp/*.vtf", "Template Out"}}) {
        SV::String path, filter;
        ASSERT_TRUE(app.GetLastUsedPath(path, filter, p.kind)) << "kind " << p.kind;
        EXPECT_STREQ(path.GetStr(), p.path) << "kind " << p.kind;
        EXPECT_STREQ(filter.GetStr(), p.filter) << "kind " << p.kind;
    }
    EXPECT_TRUE(app.IsAutoSaveOn());
    EXPECT_EQ(app.GetAutoSaveTimer().GetTimeout(), 120000u);
    EXPECT_TRUE(app.GetAutoSaveTimer().IsActive()) << "autosave on must start its timer";
    EXPECT_TRUE(XPalette::isXOrDrag());
    EXPECT_EQ(XPen::GetColor(XPEN_RED_3), green);
    EXPECT_EQ(XPen::GetColor(XPEN_BLUE_20), custom);
    ASSERT_NE(app.GetRecentFiles(), nullptr);
    EXPECT_STREQ(app.GetRecentFiles()->GetFullName(1150, 1150).GetStr(), "/data/gels/blot7.tif");
    app.GetAutoSaveTimer().Stop();
}

// The file is an ordinary ini file that another program reads with the
// texts the keys are specified with.
TEST_F(PreferencesFileTest, AnOutsideIniReaderSeesTheKeys)
{
    if (VexaTest::FindProgram("python3").empty()) GTEST_SKIP() << "python3 is not available";
    {
        TestXApp app;
        Open(app);
        app.GetAutoSaveTimer().SetTimeout(90000);
        app.SetAutoSaveOn(false);
        XPalette::SetXOrDrag(false);
        XPen::SetColor(XPEN_RED_3, SV::Color(SV::COL_GREEN));
        app.SaveConfig();
    }
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "g=c['XApplication']\n"
        "print(g['AutoSave'],g['AutoSaveTimeOut'],g['XOrDrag'],g['OverlayColors.3'],"
        "'OverlayColors.20' in g,'OverlayColors.21' in g, sep='|')\n";
    const VexaTest::ProgramResult read =
        VexaTest::RunProgram({"python3", "-c", script, m_path}, {.keepErrors = false});
    ASSERT_EQ(read.exitCode, 0) << read;
    EXPECT_EQ(read.output, "0|90000.000000000000|0|ColorEx 10|True|False\n")
        << "21 colour keys, the time-out with twelve decimals";
}

// Autosave runs only while it is on and its interval is at least a minute
// (or the minimum set by hand, never below a second); the stored interval is
// truncated to whole milliseconds as written. A file that never held the
// keys (a new installation) starts with autosave every five minutes.
TEST_F(PreferencesFileTest, AutoSaveTimeOutDecidesWhetherTheTimerRuns)
{
    struct Case
    {
        const char* timeOut; // null: no key
        const char* autoSave;
        uint32_t expectedMs;
        bool running;
        const char* minimum = nullptr; // null: no key
    };
    const Case cases[] = {
        {"59999.999999999999", "1", 59999, false}, // just below a minute
        {"120000.000000000000", "1", 120000, true},
        {"60000.000000000000", "1", 60000, true},
        {"120000.000000000000", "0", 120000, false},
        {"120000.000000000000", nullptr, 120000, false},
        {nullptr, "1", 60000, true}, // the default interval
        {"", "1", 60000, true},      // empty reads as missing
        {"-120000.000000000000", "1", 0, false},
        {"soon", "1", 0, false}, // no number: 0
        {"1.2e5", "1", 120000, true},
        {"99999999999999", "1", 4294967295u, true},
        {nullptr, "0", 60000, false},
        {nullptr, nullptr, 300000, true}, // never stored: a new installation
        {"", "", 300000, true},
        {"2000.000000000000", "1", 2000, true, "1000"},
        {"2000.000000000000", "1", 2000, false, "5000"},
        {nullptr, "1", 5000, true, "5000"},          // the default interval is the minimum
        {"500.000000000000", "1", 500, false, "10"}, // never below a second
    };
    for (const Case& c : cases) {
        std::string text = "[XApplication]\n";
        if (c.timeOut) text += std::string("AutoSaveTimeOut=") + c.timeOut + "\n";
        if (c.autoSave) text += std::string("AutoSave=") + c.autoSave + "\n";
        if (c.minimum) text += std::string("AutoSaveMinimum=") + c.minimum + "\n";
        WriteText(m_path, text);
        TestXApp app;
        Open(app);
        app.GetAutoSaveTimer().SetTimeout(1000);
        app.GetAutoSaveTimer().Start();
        app.LoadConfig();
        const std::string which = std::string(c.timeOut ? c.timeOut : "(none)") + " / " +
                                  (c.autoSave ? c.autoSave : "(none)") + " / " +
                                  (c.minimum ? c.minimum : "(none)");
        EXPECT_EQ(app.GetAutoSaveTimer().GetTimeout(), c.expectedMs) << which;
        EXPECT_EQ(app.GetAutoSaveTimer().IsActive(), c.running) << which;
        EXPECT_EQ(app.IsAutoSaveOn(), c.running) << which;
        app.GetAutoSaveTimer().Stop();
    }
}

// Loading and saving again without a change leaves every line as it was.
TEST_F(PreferencesFileTest, SavingUnchangedPreferencesKeepsEveryText)
{
    {
        TestXApp app;
        Open(app);
        app.LoadConfig();
        app.SetLastUsedPath("/data/a b/*.tif", "TIFF Image", XApp::USEDPATH_OPEN, 0x2000);
        app.SetLastUsedPath("/data/a b/x.tif", "", XApp::USEDPATH_OPEN, 0x1000);
        app.GetAutoSaveTimer().SetTimeout(123456);
        app.SetAutoSaveOn(true);
        SV::Color rgb(SV::COL_RGB);
        rgb.ChangeRed(1);
        rgb.ChangeGreen(2);
        rgb.ChangeBlue(3);
        XPen::SetColor(XPEN_GREEN_13, rgb);
        app.SaveConfig();
        app.GetAutoSaveTimer().Stop();
    }
    const std::string first = ReadText(m_path);
    ASSERT_NE(first.find("AutoSaveTimeOut=123456.000000000000"), std::string::npos) << first;
    {
        TestXApp app;
        Open(app);
        app.LoadConfig();
        app.SaveConfig();
        app.GetAutoSaveTimer().Stop();
    }
    EXPECT_EQ(ReadText(m_path), first);
}

// A file that names one colour changes only that pen.
TEST_F(PreferencesFileTest, OneColourKeyChangesOnlyItsPen)
{
    WriteText(m_path, "[XApplication]\nOverlayColors.3=ColorEx 29 10 20 30 \n");
    std::vector<SV::Color> before;
    for (int i = 0; i < 21; ++i)
        before.push_back(XPen::GetColor(XPEN(i)));
    TestXApp app;
    Open(app);
    app.LoadConfig();
    app.GetAutoSaveTimer().Stop();
    for (int i = 0; i < 21; ++i) {
        if (i == 3) continue;
        EXPECT_EQ(XPen::GetColor(XPEN(i)), before[size_t(i)]) << "pen " << i;
    }
    const SV::Color third = XPen::GetColor(XPEN_RED_3);
    EXPECT_EQ(third.GetColorName(), SV::COL_RGB);
    EXPECT_EQ(third.GetRed(), 10);
    EXPECT_EQ(third.GetGreen(), 20);
    EXPECT_EQ(third.GetBlue(), 30);
}

// Before the shared pens exist (or after they are gone) the colour keys are
// neither applied nor written.
TEST_F(PreferencesFileTest, WithoutSharedPensColoursAreLeftAlone)
{
    WriteText(m_path, "[XApplication]\nOverlayColors.3=ColorEx 10\n");
    {
        TestXApp app;
        Open(app);
        XPen::Terminate();
        app.LoadConfig();
        app.SaveConfig();
        app.GetAutoSaveTimer().Stop();
    }
    const std::string text = ReadText(m_path);
    EXPECT_NE(text.find("OverlayColors.3=ColorEx 10"), std::string::npos) << text;
    EXPECT_EQ(text.find("OverlayColors.0"), std::string::npos) << text;
    // The file held no autosave keys: autosave starts on, as in a new
    // installation, and the keys are written.
    EXPECT_NE(text.find("AutoSave=1"), std::string::npos) << text;
}

// A recent file shows at once in the File popup of both menu bars, above
// Exit, and again after a restart.
TEST_F(PreferencesFileTest, RecentFilesShowInTheFilePopupOfBothBars)
{
    SV::ResMgr resources("xapptest");
    SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
    auto check = [](TestXApp& app, const char* when) {
        for (SV::MenuBar* bar : {app.GetMainMenuBar(), app.GetInitMenuBar()}) {
            ASSERT_NE(bar, nullptr) << when;
            SV::PopupMenu* file = bar->GetPopupMenu(MENU_FILE);
            ASSERT_NE(file, nullptr) << when;
            ASSERT_NE(file->GetItemPos(ID_RECENT_FILES_BASE), SV::MENU_ITEM_NOTFOUND) << when;
            EXPECT_NE(file->GetItemText(ID_RECENT_FILES_BASE).StdString().find("gel1.tif"),
                      std::string::npos)
                << when;
            EXPECT_EQ(file->GetItemId(uint16_t(file->GetItemCount() - 1)), 1121)
                << when << ": Exit stays last";
        }
    };
    {
        TestXApp app;
        Open(app);
        app.InitMenuBar();
        app.LoadConfig();
        app.SetLastUsedPath("/lab/gel1.tif", "", XApp::USEDPATH_OPEN, 0x1000);
        check(app, "after the open");
        app.SaveConfig();
        app.GetAutoSaveTimer().Stop();
    }
    {
        TestXApp app;
        Open(app);
        app.InitMenuBar();
        app.LoadConfig();
        check(app, "after a restart");
        app.GetAutoSaveTimer().Stop();
    }
    SV::Resource::SetResManager(previous);
}

// The colour vector over a pen table: one entry per pen, keys "prefix.i"
// in the current group, and no entries without pens.
TEST_F(PreferencesFileTest, ColourVectorWritesAndReadsOneKeyPerPen)
{
    TestXApp app;
    Open(app);
    SV::Pen pens[3] = {SV::Pen(SV::Color(SV::COL_RED)), SV::Pen(SV::Color(SV::COL_GREEN)),
                       SV::Pen(SV::Color(SV::COL_BLUE))};
    ColorExVectorEx colors(pens, 3);
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_TRUE(ColorExVectorEx(nullptr, 5).empty());
    app.SetGroup("Colours");
    colors.WriteKeys(&app, "Pens");
    EXPECT_STREQ(app.ReadKey(SV::String("Pens.2"), SV::String()).GetStr(), "ColorEx 9 ")
        << "as it was written";
    EXPECT_EQ(app.GetKeyCount(), 3);

    app.WriteKey(SV::String("Pens.0"), SV::String("ColorEx 14"));
    app.WriteKey(SV::String("Pens.1"), SV::String("not a colour"));
    ColorExVectorEx read(pens, 3);
    read.ReadKeys(&app, "Pens");
    EXPECT_EQ(read[0], SV::Color(SV::COL_YELLOW));
    EXPECT_EQ(read[1], SV::Color(SV::COL_GREEN)) << "an unreadable text keeps the colour";
    EXPECT_EQ(read[2], SV::Color(SV::COL_BLUE));
}

// The remembered folders and filters of the file dialogs by kind, and which
// kinds add the file to the recent files.
TEST_F(PreferencesFileTest, LastUsedPathsByKind)
{
    TestXApp app;
    Open(app);
    SV::String path, filter;
    ASSERT_TRUE(app.GetLastUsedPath(path, filter, XApp::USEDPATH_OPEN));
    const SV::String openPath = path, openFilter = filter;
    MostRecentUsedList* recent = app.GetRecentFiles();
    ASSERT_NE(recent, nullptr);

    // An open with an empty filter records the recent file only.
    app.SetLastUsedPath("/lab/a.tif", "", XApp::USEDPATH_OPEN, 0x3000);
    ASSERT_TRUE(app.GetLastUsedPath(path, filter, XApp::USEDPATH_OPEN));
    EXPECT_EQ(path, openPath);
    EXPECT_EQ(filter, openFilter);
    EXPECT_STREQ(recent->GetFullName(1150, 1150).GetStr(), "/lab/a.tif");

    // Save as keeps the folder as a pattern of the file's extension; both
    // save-as kinds share it.
    app.SetLastUsedPath("/lab/run/e1.vxd", "Evaluation", XApp::USEDPATH_SAVEAS, 0x2000);
    for (XApp::USEDPATHFOR kind : {XApp::USEDPATH_SAVEAS, XApp::USEDPATH_SAVEAS_DATA}) {
        ASSERT_TRUE(app.GetLastUsedPath(path, filter, kind));
        EXPECT_STREQ(path.GetStr(), "/lab/run/*.vxd");
        EXPECT_STREQ(filter.GetStr(), "Evaluation");
    }

    // Import and export never reach the recent files.
    app.SetLastUsedPath("/lab/t.vtf", "VEXA Template Format", XApp::USEDPATH_IMPORT, 0x3000);
    app.SetLastUsedPath("/lab/u.vtf", "VEXA Template Format", XApp::USEDPATH_EXPORT, 0x3000);
    ASSERT_TRUE(app.GetLastUsedPath(path, filter, XApp::USEDPATH_IMPORT));
    EXPECT_STREQ(path.GetStr(), "/lab/t.vtf");
    ASSERT_TRUE(app.GetLastUsedPath(path, filter, XApp::USEDPATH_EXPORT));
    EXPECT_STREQ(path.GetStr(), "/lab/u.vtf");
    EXPECT_STREQ(recent->GetFullName(1150, 1150).GetStr(), "/lab/a.tif");
    EXPECT_EQ(recent->GetCount(), 1);

    // Kind 1 is no kind: nothing is kept and nothing is returned.
    app.SetLastUsedPath("/lab/k1.tif", "K", XApp::USEDPATHFOR(1), 0x3000);
    path = "unchanged";
    filter = "unchanged";
    EXPECT_FALSE(app.GetLastUsedPath(path, filter, XApp::USEDPATHFOR(1)));
    EXPECT_STREQ(path.GetStr(), "unchanged");
    EXPECT_STREQ(filter.GetStr(), "unchanged");
    EXPECT_EQ(recent->GetCount(), 1);
}

// The text forms of numbers, fonts and points in the preferences file.
TEST_F(PreferencesFileTest, KeyTextForms)
{
    TestXApp app;
    Open(app);
    app.SetGroup("Forms");
    app.WriteKey(SV::String("Short"), short(-5));
    app.WriteKey(SV::String("Long"), int32_t(-2000000000));
    app.WriteKey(SV::String("Double"), 0.5);
    app.WriteKey(SV::String("Empty"), SV::String(""));
    app.WriteKey(SV::String("Word"), SV::String("abc"));
    app.WriteKey(SV::String("Group"), SV::String("Forms"));

    SV::Config file(SV::String(m_path.c_str()));
    file.SetGroup("Forms");
    EXPECT_STREQ(file.ReadKey("Short").GetStr(), "-5");
    EXPECT_STREQ(file.ReadKey("Long").GetStr(), "-2000000000");
    EXPECT_STREQ(file.ReadKey("Double").GetStr(), "0.500000000000");

    EXPECT_EQ(app.ReadKey(SV::String("Short"), short(7)), -5);
    EXPECT_EQ(app.ReadKey(SV::String("Long"), int32_t(7)), -2000000000);
    EXPECT_DOUBLE_EQ(app.ReadKey(SV::String("Double"), 7.0), 0.5);
    // Empty and missing texts give the default, text that is no number 0.
    for (const char* key : {"Empty", "Missing"}) {
        EXPECT_EQ(app.ReadKey(SV::String(key), short(7)), 7) << key;
        EXPECT_EQ(app.ReadKey(SV::String(key), int32_t(7)), 7) << key;
        EXPECT_DOUBLE_EQ(app.ReadKey(SV::String(key), 7.0), 7.0) << key;
    }
    EXPECT_EQ(app.ReadKey(SV::String("Word"), short(7)), 0);
    EXPECT_DOUBLE_EQ(app.ReadKey(SV::String("Word"), 7.0), 0.0);
    // A string's default applies only when the key is missing.
    EXPECT_STREQ(app.ReadKey(SV::String("Empty"), SV::String("d")).GetStr(), "");
    EXPECT_STREQ(app.ReadKey(SV::String("Missing"), SV::String("d")).GetStr(), "d");

    // The index forms walk the current group.
    ASSERT_EQ(app.GetKeyCount(), 6);
    EXPECT_STREQ(app.GetKeyName(2).GetStr(), "Double");
    EXPECT_STREQ(app.ReadKey(uint16_t(4)).GetStr(), "abc");

    // Fonts and points name their group.
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 12));
    font.ChangeItalic(true);
    const DPoint point(1.25, -3.5);
    app.WriteKey(SV::String("Looks"), SV::String("Font"), font);
    app.WriteKey(SV::String("Looks"), SV::String("Point"), point);
    app.SetGroup("Forms");
    EXPECT_EQ(app.ReadKey(SV::String("Looks"), SV::String("Font"), SV::Font()), font);
    EXPECT_EQ(app.ReadKey(SV::String("Looks"), SV::String("Point"), DPoint()), point);
    EXPECT_STREQ(app.GetGroup().GetStr(), "Looks");
    const DPoint fallback(9, 9);
    EXPECT_EQ(app.ReadKey(SV::String("Looks"), SV::String("None"), fallback), fallback);
}

} // namespace VEXA_UNITY_ID
} // namespace
