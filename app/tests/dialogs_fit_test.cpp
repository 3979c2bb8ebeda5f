// Every dialog and panel of the program, as its resource lays it out, shows
// its texts, lists and fields whole: each is built offscreen control by
// control and every control's text is measured against its size. ctest runs
// these tests once more under QT_SCALE_FACTOR=1.5 (app/CMakeLists.txt). The
// document windows of every study show an icon, their own or the program's.

#include "app/dlg_preferences.h"
#include "app/tests/toolkit_start.h"
#include "calibration/cali_ctl_panels.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/panels/ctl_panel_list.h"
#include "framework/print/preview_tool_box.h"
#include "framework/window/x_doc_win.h"
#include "image/tests/grey_tiff.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The program's resource files, as the build lists them (joined by '|').
std::vector<std::string> ResourceFiles()
{
    std::vector<std::string> files;
    std::istringstream list(VEXA_PROGRAM_RESOURCE_FILES);
    for (std::string file; std::getline(list, file, '|');)
        if (!file.empty()) files.push_back(file);
    return files;
}

std::string Scale()
{
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    return scale && *scale ? scale : "1";
}

TEST(DialogsFit, EveryDialogAndPanelShowsItsTextsWhole)
{
    const std::vector<std::string> files = ResourceFiles();
    ASSERT_GT(files.size(), 10u) << "the build lists the program's resource files";
    int built = 0;
    for (const std::string& file : files) {
        SV::ResMgr mgr(file.c_str());
        ASSERT_TRUE(mgr.IsValid()) << file << ": " << mgr.GetError();
        for (uint16_t type : {SV::RSC_MODALDIALOG, SV::RSC_MODELESSDIALOG, SV::RSC_DIALOG,
                              SV::RSC_WINDOW, SV::RSC_CONTROL})
            for (uint16_t id : mgr.GetIds(type)) {
                std::unique_ptr<SV::Window> window = SV::TestSupport::BuildResource(mgr, type, id);
                ASSERT_NE(window, nullptr) << file << " " << SV::ResTypeName(type) << " " << id;
                ++built;
                if (const char* shots = std::getenv("VEXA_FIT_SHOTS"))
                    SV::TestSupport::GrabToPng(
                        *window, (std::string(shots) + "/" + file.substr(file.rfind('/') + 1) +
                                  "-" + SV::ResTypeName(type) + "-" + std::to_string(id) + ".png")
                                     .c_str());
                for (const std::string& finding : SV::TestSupport::FindUnreadable(*window))
                    ADD_FAILURE() << file.substr(file.rfind('/') + 1) << " "
                                  << SV::ResTypeName(type) << " " << id << " at scale " << Scale()
                                  << ": " << finding;
            }
    }
    EXPECT_GT(built, 80) << "the dialogs and panels of every resource file were built";
}

TEST(DialogsFit, RegressionThePanelDialogsShowTheirDocumentTabsWhole)
{
    // The automatic export dialogs get one tab a document in their empty
    // tool box when they open. Given the longest names the documents put
    // there, every tab shows whole: the horizontal box, 64 wide, showed a
    // piece of one tab and hid the others behind its overflow arrow.
    const char* const tabs[] = {"2D Region Report", "Region Calibration", "Quantity Calibration",
                                "Runlength Calibration"};
    int boxes = 0;
    for (const std::string& file : ResourceFiles()) {
        if (file.find("auto_export.res") == std::string::npos) continue;
        SV::ResMgr mgr(file.c_str());
        ASSERT_TRUE(mgr.IsValid()) << file;
        for (uint16_t id : {uint16_t(2125), uint16_t(2127)}) {
            std::unique_ptr<SV::Window> window =
                SV::TestSupport::BuildResource(mgr, SV::RSC_MODALDIALOG, id);
            ASSERT_NE(window, nullptr) << id;
            for (uint16_t i = 0; i < window->GetChildCount(); ++i) {
                auto* box = dynamic_cast<SV::ToolBox*>(window->GetChild(i));
                if (!box) continue;
                ++boxes;
                uint16_t item = 3010;
                for (const char* tab : tabs)
                    box->InsertItem(item++, SV::Bitmap(), SV::String(tab));
            }
            window->Show();
            SV::TestSupport::ProcessEvents();
            for (const std::string& finding : SV::TestSupport::FindUnreadable(*window))
                ADD_FAILURE() << "dialog " << id << " at scale " << Scale() << ": " << finding;
            // The box is as wide as its tabs ask: a narrower one cuts their texts.
            for (uint16_t i = 0; i < window->GetChildCount(); ++i) {
                auto* box = dynamic_cast<SV::ToolBox*>(window->GetChild(i));
                if (!box) continue;
                EXPECT_LE(box->CalcWindowSizePixel().Width(), box->GetSizePixel().Width())
                    << "dialog " << id << " at scale " << Scale() << ": tabs cut";
            }
        }
    }
    EXPECT_EQ(boxes, 2) << "both dialogs have their tool box";
}

// What a calibration's equation panel shows at most: the coefficient of
// determination and the intercept of a calibration with every warning.
const char kWidestCalibrationInfo[] = "Coeff. of Determ. r\xB2 = 0.999999\nIntercept x = "
                                      "-99999.9999\n";
const char kWidestCalibrationWarnings[] = "\n  accuracy insufficient\n  standard not monoton\n"
                                          "  correlation insufficient\n  bkg not determined";

// The print preview's document, which is not shown as a window of its own.
constexpr short kPreviewXId = 50;

// A gel of four lanes of Gaussian bands on a dark background.
int GelLevel(int x, int y)
{
    double v = 600;
    for (int lane = 0; lane < 4; ++lane)
        for (int band = 0; band < 3; ++band) {
            const double dx = (x - 40 - 50 * lane) / 8.0,
                         dy = (y - 40 - 45 * band - 7 * lane) / 5.0;
            v += (9000 + 7000 * band) * std::exp(-0.5 * (dx * dx + dy * dy));
        }
    return int(std::lround(std::min(v, 65535.0)));
}

// A 16-bit gel of 300 dpi named `name` in the test's home; its path.
std::string WriteGel(const char* name)
{
    const char* home = std::getenv("HOME");
    const std::string gel = std::string(home ? home : "/tmp") + "/" + name;
    EXPECT_TRUE(
        imagetest::WriteGreyTiff(gel, 240, 200, 16, GelLevel, PHOTOMETRIC_MINISBLACK, 0, 300));
    return gel;
}

// Saving questions are answered No (evaluations close unsaved), every other
// question Yes, so that the program ends when its main window is closed;
// file dialogs are cancelled.
void AnswerAsAWalkThroughTheStudies(SV::DialogTestHook::Answers& answers)
{
    answers.OnMessage([](const SV::MessageInfo& m) {
        if (!(m.nStyle & (SV::WB_YES_NO | SV::WB_YES_NO_CANCEL))) return SV::RET_OK;
        return m.aText.StdString().find("ave") != std::string::npos ? SV::RET_NO : SV::RET_YES;
    });
    answers.OnFileDialog([](SV::FileDialog& d) { d.Cancel(); });
    answers.OnUnanswered([](const std::string&) {});
}

// Every study of the program's table entered in turn, the gel opened in it
// and made active: visit(study, its evaluation or null).
template <typename Visit>
void ForEveryStudyWithTheGel(VexaApp& app, const std::string& gel, Visit visit)
{
    std::vector<Study*> all(app.GetStudyList()->begin(), app.GetStudyList()->end());
    for (Study* study : all) {
        app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
        if (app.GetActiveStudy() != study) continue;
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        const size_t before = app.GetXDataList().size();
        XData* data = nullptr;
        if (open && open->OpenOneFile(SV::String(gel.c_str()), SV::String(), 515) &&
            app.GetXDataList().size() > before)
            data = app.GetXDataList().back();
        if (data) app.ActivateData(data);
        visit(*study, data);
        if (data) (void)app.CloseAll();
    }
}

TEST(DialogsFit, EveryStudysControlPanelsAndDocumentWindowsShowTheirTextsWhole)
{
    // The test above builds each panel alone from its resource, with the
    // resource's texts. In the program the panels and the document windows'
    // tool lines show values, units and names set at run time, which they
    // cut ("smoothed by 0.0000 in", "t Pr" for the button "Select
    // Profiles", "r\xB2 = 0.366"). Every study of the program's table is
    // entered with a gel of 300 dpi open, every document window of the
    // evaluation opened and every control activated in turn: what the main
    // window then shows is readable whole.
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    AnswerAsAWalkThroughTheStudies(answers);
    // A dialog the walk opens is looked at as the program filled it, then
    // cancelled.
    std::map<std::string, std::string> findings; // what, and where it was seen first
    answers.OnDialog([&](SV::ModalDialog& d) {
        for (const std::string& finding : SV::TestSupport::FindUnreadable(d))
            findings.emplace(finding, "dialog '" + d.GetText().StdString() + "'");
        d.EndDialog(0);
    });
    const std::string gel = WriteGel("fit-gel.tif");

    VexaApp app;
    int studies = 0, controls = 0, windows = 0;
    int shot = 0;
    const auto look = [&](SV::Window& window, const std::string& where) {
        SV::TestSupport::ProcessEvents();
        if (const char* shots = std::getenv("VEXA_FIT_SHOTS"))
            SV::TestSupport::GrabToPng(
                window,
                (std::string(shots) + "/program-" + std::to_string(++shot) + ".png").c_str());
        for (const std::string& finding : SV::TestSupport::FindUnreadable(window))
            findings.emplace(finding, where);
    };
    const auto inspect = [&](SV::WorkWindow* main) {
        // The size of the screen the program is tried on.
        main->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1600, 1000));
        // The evaluation modes to choose from, every study's name.
        (void)ChangeEvaluationMode(app, main);
        ForEveryStudyWithTheGel(app, gel, [&](Study& study, XData* data) {
            ++studies;
            const std::string name = study.GetName().StdString();
            if (data) {
                // Every document of the study in a window of its own (the
                // print preview aside), with or without results.
                for (XAppExtension* ext : *app.GetXDocList()) {
                    auto* document = dynamic_cast<XDocument*>(ext);
                    if (!document || document->XId() == kPreviewXId ||
                        data->HasWindow(document->XId()))
                        continue;
                    if (document->NewDocWin(data)) ++windows;
                }
            }
            for (XAppExtension* ext : *app.GetXCtlList()) {
                auto* control = dynamic_cast<XControl*>(ext);
                if (!control) continue;
                // As the control's menu item takes it up.
                if (!app.AcquireXCtl(control->GetFirstMenuId()) && app.ActiveXCtl() != control)
                    continue;
                ++controls;
                // The calibration's result lines as wide as they come.
                CtlPanelList& panels = control->GetPanelList();
                for (int i = 0; i < panels.GetCount(); ++i)
                    if (auto* equation = dynamic_cast<PanelCaliEquation*>(panels.GetPanel(i)))
                        equation->SetWarnText(SV::String(kWidestCalibrationInfo),
                                              SV::String(kWidestCalibrationWarnings));
                if (SV::Window* column = control->GetMenuWindow())
                    look(*column, name + ", " + control->GetName().StdString());
            }
            // The document windows with their tool lines, and the tool boxes.
            look(*main, name);
        });
    };
    ASSERT_TRUE(VexaTest::RunWithMainWindow(app, inspect));
    EXPECT_GT(studies, 10) << "the studies of the program's table";
    EXPECT_GT(controls, 20) << "their controls";
    EXPECT_GT(windows, 5) << "their document windows";
    for (const auto& [finding, where] : findings)
        ADD_FAILURE() << where << " at scale " << Scale() << ": " << finding;
    std::filesystem::remove(gel);
}

TEST(ToolBar, EveryStudysToolsShowInTheMainWindowOfA1024PixelScreen)
{
    // On a screen 1024 pixels wide the main window opens 9/10 of it wide
    // (XAppWin). Every study entered with a gel open: the main, mouse and
    // evaluation tool boxes show every item, none behind the extension
    // button, and no item's text is cut.
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    AnswerAsAWalkThroughTheStudies(answers);
    answers.OnDialog([](SV::ModalDialog& d) { d.EndDialog(0); });
    const std::string gel = WriteGel("toolbar-gel.tif");

    VexaApp app;
    std::map<std::string, std::string> findings; // what, and in which study
    int studies = 0;
    const auto inspect = [&](SV::WorkWindow* main) {
        XAppWin* window = app.GetAppWin();
        ASSERT_NE(window, nullptr);
        main->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(921, 691));
        ForEveryStudyWithTheGel(app, gel, [&](Study& study, XData*) {
            ++studies;
            SV::TestSupport::ProcessEvents();
            for (SV::Window* box : {static_cast<SV::Window*>(window->GetMainBox()),
                                    static_cast<SV::Window*>(window->GetMouseBox()),
                                    static_cast<SV::Window*>(window->GetEvaluationBox())})
                for (const std::string& finding : SV::TestSupport::FindUnreadable(*box))
                    findings.emplace(finding, study.GetName().StdString());
            // The row's boxes as wide as they ask, side by side.
            const int needs = window->GetMainBox()->CalcWindowSizePixel().Width() + 22 +
                              window->GetMouseBox()->CalcWindowSizePixel().Width() +
                              window->GetEvaluationBox()->GetNeededWidth();
            const int has = window->GetOutputSizePixel().Width();
            if (needs > has)
                findings.emplace("the tool boxes need " + std::to_string(needs) +
                                     " px, the window is " + std::to_string(has) + " px wide",
                                 study.GetName().StdString());
        });
    };
    ASSERT_TRUE(VexaTest::RunWithMainWindow(app, inspect));
    EXPECT_GT(studies, 10) << "the studies of the program's table";
    for (const auto& [finding, study] : findings)
        ADD_FAILURE() << study << " at scale " << Scale() << ": " << finding;
    std::filesystem::remove(gel);
}

TEST(DocumentIcons, EveryStudysDocumentWindowsShowTheirDocumentsIconOrTheProgramsNeverTheToolkits)
{
    // Every study entered with a gel open and every document window of the
    // evaluation opened as the program opens them: a document with an icon
    // of its own (Icon 3000 + its resource index) shows it, every other
    // window the program's icon; none shows the toolkit's. The windows the
    // guide pictured with the toolkit's icon have icons of their own (the
    // audit trail's, which needs a user, in its module's tests).
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    AnswerAsAWalkThroughTheStudies(answers);
    answers.OnDialog([](SV::ModalDialog& d) { d.EndDialog(0); });
    const std::string gel = WriteGel("icon-gel.tif");

    VexaApp app;
    std::map<std::string, std::string> findings; // what, and in which study
    std::set<std::string> own;                   // the windows with an icon of their own
    int windows = 0;
    const auto inspect = [&](SV::WorkWindow* main) {
        ASSERT_NE(app.GetAppWin(), nullptr);
        const SV::Bitmap& program = app.GetAppWin()->GetIcon();
        ASSERT_FALSE(program.IsEmpty()) << "the program's icon is read from its resources";
        EXPECT_TRUE(SV::TestSupport::ShowsIcon(*main, program)) << "the main window";
        ForEveryStudyWithTheGel(app, gel, [&](Study& study, XData* data) {
            if (!data) return;
            for (XAppExtension* ext : *app.GetXDocList()) {
                auto* document = dynamic_cast<XDocument*>(ext);
                if (!document || document->XId() == kPreviewXId) continue;
                XDocWin* window = data->GetDocWindow(document->XId());
                if (!window) window = document->NewDocWin(data);
                if (!window) continue;
                ++windows;
                SV::Bitmap expected = program;
                if (document->IsResAvailable(SV::RSC_ICON, 3000)) {
                    SV::ResMgr* previous = document->SetResManager();
                    expected = SV::Bitmap(document->MakeResId(3000).SetRT(SV::RSC_ICON));
                    SV::Resource::SetResManager(previous);
                    own.insert(document->GetName().StdString());
                }
                if (!SV::TestSupport::ShowsIcon(*window, expected))
                    findings.emplace(window->GetText().StdString() + " (" +
                                         document->GetName().StdString() + ")",
                                     study.GetName().StdString());
            }
        });
    };
    ASSERT_TRUE(VexaTest::RunWithMainWindow(app, inspect));
    EXPECT_GT(windows, 20) << "the studies' document windows";
    for (const auto& [window, study] : findings)
        ADD_FAILURE() << study << ": the window " << window
                      << " shows neither its document's icon nor the program's";
    for (const char* name :
         {"2D Region Report", "Array Result Table", "Schematic Display", "Colony Table"})
        EXPECT_TRUE(own.count(name)) << name << " has an icon of its own";
    std::filesystem::remove(gel);
}

} // namespace VEXA_UNITY_ID
} // namespace
