// The option dialogs of the program (preferences file, evaluation mode,
// drag mode, overlay colours, autosave) answered head-less, and what of
// them survives a restart through the preferences file.

#include "app/autosave_settings.h"
#include "app/dlg_overlay_colors.h"
#include "app/dlg_preferences.h"
#include "app/vexa_app.h"
#include "platform/sv/tests/support/dialog_answers.h"

#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The program's application object, started as the program starts it up
// to the login, and shut down at the end.
class App
{
public:
    // The member initialisers run first, so the resource file is opened and `app` constructed
    // before this body starts. The body then installs the resource manager and runs the three Init
    // calls, which the tests rely on having finished.
    App() : resources("vexa510")
    {
        SV::TestSupport::EnsureApplication();
        previous = SV::Resource::SetResManager(&resources);
        app.InitVersion();
        app.InitAppEnvironment(false);
        app.InitXApp(nullptr);
    }
    ~App()
    {
        // The application is shut down before the shared pointers, pens, palette and default
        // parameters are released. The previous resource manager goes back last, while `resources`
        // still exists, so the global setting does not keep pointing at a destroyed member.
        app.ShutDown();
        XPointer::Terminate();
        XPen::Terminate();
        XPalette::Terminate();
        DefaultParameter::Terminate();
        SV::Resource::SetResManager(previous);
    }
    // Declaration order matters: `resources` is built before `app` and destroyed after it, so the
    // manager outlives the application object that is used with it.
    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    VexaApp app;
};

// A look at a dialog when VEXA_SCREENSHOT_DIR names a folder for it.
void Shot(SV::Window& w, const char* name)
{
    // With the variable unset nothing is drawn or checked, so the tests do not depend on a picture
    // being written here.
    if (const char* dir = std::getenv("VEXA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(SV::TestSupport::GrabToPng(w, (std::string(dir) + "/" + name).c_str()));
    }
}

// Presses a button from inside a dialog answer. The ASSERT leaves only this helper when it fails,
// so the calling answer carries on with its next statement. Callers therefore press as their last
// step.
void Press(SV::ModalDialog& d, uint16_t type, uint16_t id)
{
    ASSERT_TRUE(d.PressButton(type, id))
        << "button " << id << " of '" << d.GetText().GetStr() << "'";
}

class Settings : public ::testing::Test
{
protected:
    void SetUp() override { SV::TestSupport::EnsureApplication(); }
};

// Autosave interval, drag mode and overlay colours go into the preferences
// file and come back after a restart.
TEST_F(Settings, AutosaveDragModeAndColoursSurviveARestart)
{
    // Answers are queued ahead of the call that opens their dialog. The queue lives outside both
    // App scopes because dialogs of the first and the second run draw on it.
    Answers a;
    // Declared outside the first run because the second run compares the reloaded pen with it.
    SV::Color chosen;
    {
        // The closing brace of this block destroys the App, so the next block starts a new one:
        // that is the restart under test.
        App p;
        // 150000 ms is two and a half minutes. The dialog works in whole minutes and drops the
        // half, hence the 2 expected below. Entering 5 then gives 5 * 60000 = 300000 ms.
        p.app.GetAutoSaveTimer().SetTimeout(150000);
        p.app.SetAutoSaveOn(true);
        a.Then([](SV::ModalDialog& d) {
            auto& dlg = dynamic_cast<DlgAutoSave&>(d);
            EXPECT_EQ(dlg.GetMinutes(), 2) << "150000 ms shows as 2 minutes";
            Shot(d, "autosave.png");
            dlg.GetField().SetValue(5);
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        EXPECT_TRUE(EditAutoSave(p.app, nullptr));
        EXPECT_EQ(p.app.GetAutoSaveTimer().GetTimeout(), 300000u);
        EXPECT_TRUE(p.app.IsAutoSaveOn());

        // A known starting value, so that the dialog has something to change and its first button
        // must come up checked.
        XPalette::SetXOrDrag(true);
        a.Then([](SV::ModalDialog& d) {
            auto* xorButton = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 1);
            auto* bitmapButton = d.GetControl<SV::RadioButton>(SV::RSC_RADIOBUTTON, 2);
            // A failed ASSERT returns from this lambda only, which keeps the null pointers from
            // being used but does not end the test.
            ASSERT_TRUE(xorButton && bitmapButton);
            EXPECT_TRUE(xorButton->IsChecked());
            Shot(d, "drag_mode.png");
            bitmapButton->Check();
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        EXPECT_TRUE(EditDragMode(nullptr));
        EXPECT_FALSE(XPalette::isXOrDrag()) << "the second button turns XOR dragging off";

        // The active colour (line 1) becomes the last colour of the list.
        a.Then([&](SV::ModalDialog& d) {
            auto& dlg = dynamic_cast<DlgOverlayColors&>(d);
            OneColorLine* active = dlg.GetColorLine(1);
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->GetLogicPen(), 9);
            SV::ListBox& list = active->GetListBox();
            // Positions count from 0, so the last one is the entry count less one. The list must
            // not be empty: 0 - 1 would become 65535 in a uint16_t.
            list.SelectEntryPos(uint16_t(list.GetEntryCount() - 1));
            // The colour is read while the dialog and its lines still exist, before OK is pressed.
            chosen = active->GetColor();
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        EXPECT_TRUE(EditOverlayColors(p.app, nullptr));
        EXPECT_EQ(XPen::GetColor(XPEN_BLUE_9), chosen);
        EXPECT_EQ(XPen::GetColor(XPEN_BLUE_1), chosen) << "pen 1 follows the active colour";
        EXPECT_EQ(XPen::GetColor(XPEN_MAGENTA_2), XPen::GetColor(XPEN_MAGENTA_11));
        // Written while the first application is still running; the second run's LoadConfig has to
        // find these values.
        p.app.SaveConfig();
    }
    {
        App p;
        // Other values first, so that only the file can bring them back.
        XPalette::SetXOrDrag(true);
        // Pens and drag mode are reached through static functions rather than the App object, so a
        // value left over in the process could otherwise pass for one read from the file.
        XPen::SetColor(XPEN_BLUE_9, SV::Color(SV::COL_BLACK));
        p.app.GetAutoSaveTimer().SetTimeout(60000);
        p.app.SetAutoSaveOn(false);
        p.app.LoadConfig();
        EXPECT_EQ(p.app.GetAutoSaveTimer().GetTimeout(), 300000u);
        EXPECT_TRUE(p.app.IsAutoSaveOn());
        EXPECT_FALSE(XPalette::isXOrDrag());
        EXPECT_EQ(XPen::GetColor(XPEN_BLUE_9), chosen);

        // Confirming 0 turns autosave off and leaves the timer stopped.
        a.Then([](SV::ModalDialog& d) {
            auto& dlg = dynamic_cast<DlgAutoSave&>(d);
            // 300000 ms from the file is shown as 5, so the dialog starts from the loaded interval
            // and not from the 60000 ms set above.
            EXPECT_EQ(dlg.GetMinutes(), 5);
            dlg.GetField().SetValue(0);
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        // Entering 0 is still a confirmed dialog, so the result is true although autosave ends up
        // off.
        EXPECT_TRUE(EditAutoSave(p.app, nullptr));
        EXPECT_FALSE(p.app.IsAutoSaveOn());
        EXPECT_FALSE(p.app.GetAutoSaveTimer().IsActive());
    }
    // Checked after both runs, so it covers all four answers queued above.
    EXPECT_TRUE(a.Done());
}

// The overlay colours of the program's studies include the profiles; the
// dialog is arranged in one column without overlaps; Cancel changes
// nothing.
TEST_F(Settings, OverlayColoursLinesAndCancel)
{
    Answers a;
    App p;
    // The precondition for the eight lines expected in the dialog; the dialog built without
    // profiles at the end of this test has four.
    EXPECT_TRUE(StudiesHaveProfiles(p.app)) << "the study table has \"1D Profile\" studies";
    // Kept to show after Cancel that the pen still has the colour it had before the dialog opened.
    const SV::Color before = XPen::GetColor(XPEN_RED_12);
    a.Then([](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgOverlayColors&>(d);
        EXPECT_EQ(d.GetText(), SV::String("Overlay Colors"));
        EXPECT_EQ(dlg.GetNoColsInDlg(), 8);
        const char* labels[] = {"inactive", "active", "selected", "editing",
                                "first",    "second", "third",    "fourth"};
        // Indexed by line number, which is not the order on screen. The checks below demand the
        // order 2, 4, 5, 6, 7, 3 from top to bottom.
        std::vector<short> ys;
        for (int i = 0; i < 8; ++i) {
            OneColorLine* line = dlg.GetColorLine(i);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetText(), SV::String(labels[i]));
            ys.push_back(line->GetPosPixel().Y());
        }
        // Lines 4 to 7 stand between selected and editing.
        EXPECT_LT(ys[2], ys[4]);
        EXPECT_LT(ys[7], ys[3]);
        for (int i = 5; i < 8; ++i)
            EXPECT_LT(ys[i - 1], ys[i]);
        EXPECT_LT(ys[3] + dlg.GetColorLine(3)->GetSizePixel().Height(),
                  d.GetOutputSizePixel().Height());
        auto* peaks = d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 4);
        ASSERT_NE(peaks, nullptr);
        EXPECT_FALSE(peaks->IsVisible());
        d.Show();
        const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
        // Unlike Shot, this picture is needed by the colour check, so it is written even when no
        // screenshot folder is named. HOME must then be set.
        const std::string shot =
            std::string(dir ? dir : std::getenv("HOME")) + "/overlay_colors.png";
        ASSERT_TRUE(SV::TestSupport::GrabToPng(d, shot.c_str()));
        // The picture shows each line's colour in the swatch of its list's
        // selected entry (tinted by the selection, hence the tolerance).
        if (VexaTest::PngImage::ReaderAvailable()) {
            // Without a PNG reader only the colour check is skipped; the layout checks above have
            // already run.
            VexaTest::PngImage picture;
            ASSERT_TRUE(picture.Load(shot)) << picture.Error();
            for (int i = 0; i < 8; ++i) {
                const SV::Color c = dlg.GetColorLine(i)->GetColor();
                // The shift brings the colour's channels to the 0 to 255 scale of the picture:
                // 0xFF00 becomes 255.
                const int want[3] = {c.GetRed() >> 8, c.GetGreen() >> 8, c.GetBlue() >> 8};
                const SV::ListBox& list = dlg.GetColorLine(i)->GetListBox();
                // The list's position is used directly as picture coordinates, so it has to be
                // relative to the dialog that was grabbed. Only the upper half of the list's
                // height is searched.
                const int left = list.GetPosPixel().X();
                const int right = left + list.GetSizePixel().Width();
                const int top = list.GetPosPixel().Y();
                const int bottom = top + list.GetSizePixel().Height() / 2;
                int near = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x) {
                        const VexaTest::PngImage::Rgb p = picture.Pixel(x, y);
                        // Adds 1 for a pixel whose three channels each differ by less than 72. For
                        // a wanted value of 255, 184 still counts and 183 does not. At least 31
                        // such pixels are required per line.
                        near += std::abs(p.r - want[0]) < 72 && std::abs(p.g - want[1]) < 72 &&
                                std::abs(p.b - want[2]) < 72;
                    }
                EXPECT_GT(near, 30) << "the colour of line " << i << " (" << want[0] << ","
                                    << want[1] << "," << want[2] << ") in its list's swatch";
            }
        }
        // A selection is made first so that Cancel has an edit to discard.
        dlg.GetColorLine(3)->GetListBox().SelectEntryPos(0);
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(EditOverlayColors(p.app, nullptr));
    EXPECT_EQ(XPen::GetColor(XPEN_RED_12), before);

    // Without profile documents only the four overlay lines exist.
    DlgOverlayColors plain(nullptr, false);
    // This dialog is built directly instead of through EditOverlayColors, so its lines have to be
    // created by hand before they are counted. Valid indexes are then 0 to 3, and asking for 4
    // gives null.
    plain.InitColorLines();
    EXPECT_EQ(plain.GetNoColsInDlg(), 4);
    EXPECT_EQ(plain.GetColorLine(4), nullptr);
}

// The evaluation mode list leaves out separators, shows the current study
// selected, and choosing it again changes nothing but still confirms.
TEST_F(Settings, EvaluationModeList)
{
    Answers a;
    App p;
    const SV::String current = p.app.GetStudyName(false);
    a.Then([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgSelectStudy&>(d);
        EXPECT_EQ(d.GetText(), SV::String("Change Evaluation Mode"));
        SV::ListBox& list = dlg.GetList();
        // A minimum length, so that the loop below cannot pass merely because the list is empty.
        EXPECT_GT(list.GetEntryCount(), 10);
        for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
            EXPECT_FALSE(list.GetEntry(i).IEquals(SV::String("Separator")));
        EXPECT_TRUE(dlg.GetSelected().IEquals(current)) << current.GetStr();
        Shot(d, "evaluation_mode.png");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    // The selection is left as it was: the result says that the dialog was confirmed, not that the
    // study changed. Cancel below returns false.
    EXPECT_TRUE(ChangeEvaluationMode(p.app, nullptr));
    EXPECT_TRUE(p.app.GetStudyName(false).IEquals(current));
    a.Then([](SV::ModalDialog& d) { Press(d, SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(ChangeEvaluationMode(p.app, nullptr));
}

// The preferences dialog lists the ini files beside the current one;
// without an evaluation "Load" and "Save" are disabled; a new name typed in
// switches to that file in the same folder, and a path is not taken.
TEST_F(Settings, PreferencesFileByName)
{
    Answers a;
    App p;
    const SV::String current = p.app.GetPreferencesName();
    ASSERT_FALSE(current.IsEmpty());
    // Split into folder, base name and extension, because the dialog shows the base name alone and
    // the expected paths are put together from the parts.
    const SV::DirEntry entry(current);
    const std::string folder = entry.GetPath().GetFull().StdString();
    {
        // The file must be on disk before the dialog opens and lists the folder. The temporary
        // Config is already destroyed by then.
        SV::Config(SV::String((folder + "/other.ini").c_str())).WriteKey("x", "1");
    }

    a.Then([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgPreferences&>(d);
        EXPECT_EQ(dlg.GetComboBox().GetText(), entry.GetBase());
        EXPECT_NE(dlg.GetComboBox().GetEntryPos(SV::String("other")), SV::COMBOBOX_ENTRY_NOTFOUND);
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 1)->IsEnabled());
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 2)->IsEnabled());
        Shot(d, "preferences.png");
        // The text is only tried out here; no button is pressed, so the dialog stays open and the
        // next text replaces it.
        dlg.GetComboBox().SetText("../elsewhere");
        EXPECT_TRUE(dlg.GetChosenPath().IsEmpty()) << "a path leads nowhere";
        dlg.GetComboBox().SetText("lab");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(EditPreferences(p.app, nullptr));
    // The typed name has neither folder nor extension and takes both from the previous file: with
    // "first.ini" in use, "lab" becomes "lab.ini" beside it.
    EXPECT_EQ(p.app.GetPreferencesName().StdString(),
              folder + "/lab." + entry.GetExtension().StdString());

    a.Then([](SV::ModalDialog& d) {
        dynamic_cast<DlgPreferences&>(d).GetComboBox().SetText("cancelled");
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    // Cancel must keep the file chosen in the step before, not return to the one in use at the
    // start.
    EXPECT_FALSE(EditPreferences(p.app, nullptr));
    EXPECT_EQ(p.app.GetPreferencesName().StdString(),
              folder + "/lab." + entry.GetExtension().StdString());
}

// A template exported from an evaluation is offered as "*.vtf", written
// remembered as the last export, and imported again;
// a cancelled import changes nothing.
TEST_F(Settings, TemplateExportAndImport)
{
    Answers a;
    App p;
    ASSERT_NE(p.app.GetActiveStudy(), nullptr);
    // Declared after `p`, so it is destroyed before the application it points to even when an
    // ASSERT ends the test early.
    auto data = std::make_unique<XData>(&p.app, 1, true);
    data->ApplyStudy(p.app.GetActiveStudy());
    const std::string file = std::string(std::getenv("HOME")) + "/settings.vtf";

    SV::DialogTestHook::Answers files;
    std::vector<std::string> seen;
    // One handler serves all three file dialogs: export, import and the cancelled import. It
    // records "title|path" first, so the size of `seen` tells which dialog is open.
    files.OnFileDialog([&](SV::FileDialog& d) {
        seen.push_back(d.GetText().StdString() + "|" + d.GetPath().StdString());
        EXPECT_NE(d.GetFilterCount(), 0);
        bool hasFilter = false;
        for (uint16_t i = 0; i < d.GetFilterCount(); ++i)
            hasFilter |= d.GetFilterName(i) == SV::String("VEXA Template Format") &&
                         d.GetFilterWildcard(i) == SV::String("*.vtf");
        EXPECT_TRUE(hasFilter);
        // The third dialog is the one to cancel; the first two accept the same file, so the import
        // reads what the export wrote.
        if (seen.size() == 3) {
            d.Cancel();
            return;
        }
        d.SelectFile(SV::String(file.c_str()));
        EXPECT_TRUE(d.Accept());
    });
    EXPECT_TRUE(ExportTemplate(*data, nullptr));
    ASSERT_EQ(seen.size(), 1u);
    // Only the first 15 characters, the length of "Export Template", are compared, because the
    // rest of the title varies with the evaluation.
    EXPECT_EQ(seen[0].substr(0, 15), "Export Template") << "the evaluation adds its name";
    EXPECT_EQ(seen[0].substr(seen[0].size() - 5), "*.vtf") << seen[0];
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 32u) << "the evaluation's information block is written";
    SV::String path, filter;
    // Export and import paths are remembered under separate keys, so each is asked for after its
    // own dialog.
    ASSERT_TRUE(p.app.GetLastUsedPath(path, filter, XApp::USEDPATH_EXPORT));
    EXPECT_EQ(path.StdString(), file);

    ImportTemplateCommand import(*data, nullptr, p.app.GetActiveStudy(), p.app.GetStudyName(false));
    EXPECT_TRUE(import.Do());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].substr(0, 15), "Import Template");
    ASSERT_TRUE(p.app.GetLastUsedPath(path, filter, XApp::USEDPATH_IMPORT));
    EXPECT_EQ(path.StdString(), file);

    // Plants an import path whose folder does not exist. The next dialog must then fall back to
    // the bare wildcard, and the planted value also shows whether a cancelled import overwrites
    // the remembered path.
    p.app.SetLastUsedPath(SV::String("/nowhere/x.vtf"), SV::String("VEXA Template Format"),
                          XApp::USEDPATH_IMPORT, 0x2000);
    ImportTemplateCommand cancelled(*data, nullptr, p.app.GetActiveStudy(),
                                    p.app.GetStudyName(false));
    EXPECT_FALSE(cancelled.Do());
    ASSERT_EQ(seen.size(), 3u);
    // Cuts off the title and keeps the separator, so "|*.vtf" means the dialog's path was the
    // wildcard without any folder.
    EXPECT_EQ(seen[2].substr(seen[2].find('|')), "|*.vtf") << "no usable last path";
    ASSERT_TRUE(p.app.GetLastUsedPath(path, filter, XApp::USEDPATH_IMPORT));
    EXPECT_EQ(path.StdString(), "/nowhere/x.vtf");
    // The evaluation goes before `p` is destroyed and shuts the application down.
    data.reset();
}

} // namespace VEXA_UNITY_ID
} // namespace
