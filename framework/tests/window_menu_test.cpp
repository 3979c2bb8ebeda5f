// The application's menu bars and tool boxes: ids handed to documents and
// controls, what each popup holds after a study change, item states in the
// main, initial and preview menus, the registration item, the undo items
// and where chosen items go.

#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/window_fixture.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "framework/x_ids.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/help.h"
#include "platform/sv/menu.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "platform/win/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The ids (0 for a separator) of a menu's or tool box's items.
template <class M> std::vector<int> Ids(const M* menu)
{
    // A null menu gives the same empty list as a menu without items. The ids are widened to int so
    // that they compare with plain lists of numbers.
    std::vector<int> ids;
    if (!menu) return ids;
    for (uint16_t i = 0; i < menu->GetItemCount(); ++i)
        ids.push_back(menu->GetItemId(i));
    return ids;
}

// An application that records the commands it is handed.
class CommandApp : public WindowApp
{
public:
    // Returning true reports the command as handled. The commands are kept in the order they
    // arrive, so an empty list shows that an item was dealt with before it reached the
    // application.
    bool AppCommand(int command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<int> commands;
};

// An open/save interface with chosen abilities that opens nothing; records
// the files it is handed.
class LimitedInterface : public OpenSaveXDataInterface
{
public:
    // Made in the test program and not loaded from a module, hence the empty library. The
    // abilities replace whatever the base class has set and decide which menu and tool box items
    // are offered.
    explicit LimitedInterface(uint32_t abilities) : OpenSaveXDataInterface(DynamicLibrary())
    {
        m_abilities = abilities;
    }
    bool Open() override { return false; }
    // Keeps the path and the access value as one text, such as "/data/a.tim 515". The result true
    // counts as an opened file, which lets the window's Drop succeed.
    bool OpenOneFile(const SV::String& file, const SV::String&, unsigned short access) override
    {
        opened.push_back(file.StdString() + " " + std::to_string(access));
        return true;
    }
    bool SaveAs(XData&) override { return false; }
    bool SaveEvaluationAs(XData&) override { return false; }
    bool SaveEvaluation(XData&) override { return false; }
    XERROR LoadEvaluation(XData*, const SV::String&, unsigned short, unsigned) override
    {
        return XERR_NOTPROCESSED;
    }
    XERROR Load(const SV::String&, const SV::String&, unsigned short, unsigned short,
                unsigned) override
    {
        return XERR_NOTPROCESSED;
    }
    std::vector<std::string> opened;
};

// A command whose steps succeed without touching the evaluation, so the tests see the undo buffer
// and the menu texts alone. Its name "Shift" comes back in quotes in the Undo and Redo items. A
// clone is a new object made with the copy constructor.
class ShiftCommand : public XCommand
{
public:
    explicit ShiftCommand(XData& data) : XCommand(data)
    {
        EnableUndo(SV::String("Shift"), true, true);
    }
    XCommand* clone() const override { return new ShiftCommand(*this); }
    bool DoAction() override { return true; }
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// Holds an application that records its commands, and finds popups of the main and the initial
// menu bar by id. The tests fetch a popup again after the menus have been rebuilt and don't go on
// using the earlier pointer.
class WindowMenuTest : public ::testing::Test
{
protected:
    // Makes the study active but builds no menus. InitStudyMenu has to follow once the documents,
    // controls and manuals are in place, because that is when they get their ids and items.
    Study* UseStudy(uint16_t flags)
    {
        Study* study = app.AddStudy("Gel Study", 3000, 3000, 1001, flags, {});
        app.GetStudyList()->SetActiveStudy(study);
        return study;
    }
    SV::PopupMenu* MainPopup(uint16_t id) { return app.GetMainMenuBar()->GetPopupMenu(id); }
    SV::PopupMenu* InitPopup(uint16_t id) { return app.GetInitMenuBar()->GetPopupMenu(id); }

    CommandApp app;
};

TEST_F(WindowMenuTest, StudyMenuHandsOutIdsInListOrderAndFillsThePopups)
{
    UseStudy(0);
    // The flags set the three documents apart: the first has 0x4 and 0x20000 and appears in the
    // View and Export popups, the second has 0x4 alone and appears in View, and the third has
    // neither and appears in neither.
    app.AddModeDocument(10, "Image", 3, 0x4 | 0x20000);
    app.AddModeDocument(20, "Profile", 1, 0x4);
    app.AddModeDocument(30, "Table", 1, 0);
    XControl* mouse = app.LinkControl("Mouse Control");
    app.AppendSeparator();
    XControl* plain = app.LinkControl("Plain Control");
    // A separator at the end of the list, which must not show up at the end of the control tool
    // box.
    app.AppendSeparator();
    ASSERT_TRUE(mouse && plain);
    app.InitStudyMenu();

    const XAppExtList& docs = *app.GetXDocList();
    // Each document starts where the one before it stopped. The first owns 3001 to 3003, the
    // second gets 3004 and the third 3005, whether or not it is listed in a popup. Controls are
    // counted separately from 1501.
    EXPECT_EQ(docs[0]->GetFirstMenuId(), 3001);
    EXPECT_EQ(docs[0]->GetNthMenuId(2), 3003);
    EXPECT_EQ(docs[1]->GetFirstMenuId(), 3004) << "after the three ids of the first";
    EXPECT_EQ(docs[2]->GetFirstMenuId(), 3005);
    EXPECT_EQ(mouse->GetFirstMenuId(), 1501);
    EXPECT_EQ(plain->GetFirstMenuId(), 1502) << "separators take no id";

    // Only documents listed in the View menu appear there, below the
    // status bar item.
    EXPECT_EQ(Ids(MainPopup(MENU_VIEW)), (std::vector<int>{1601, 0, 3001, 3004}));
    SV::Menu* exportMenu = app.GetAppSubMenu(APPMENU_EXPORT);
    SV::Menu* importMenu = app.GetAppSubMenu(APPMENU_IMPORT);
    // A document is listed once, by its first id, even when it owns several: 3002 and 3003 of the
    // image don't appear here or in the View popup.
    EXPECT_EQ(Ids(exportMenu), (std::vector<int>{1108, 0, 3001}));
    EXPECT_EQ(exportMenu->GetItemText(ID_EXPORT_TEMPLATE), SV::String("~Template..."));
    EXPECT_EQ(exportMenu->GetHelpText(ID_EXPORT_TEMPLATE),
              SV::String("Export evaluation data as template file"));
    EXPECT_EQ(Ids(importMenu), (std::vector<int>{1107})) << "no trailing separator";
    EXPECT_EQ(importMenu->GetHelpText(ID_IMPORT_TEMPLATE),
              SV::String("Import template file to evaluation data"));

    // Controls in both Evaluation popups and in the control tool box, where
    // only the first separator of the list stands.
    for (SV::Menu* tools :
         {app.GetAppSubMenu(APPMENU_EVALUATION), app.GetAppSubMenu(APPMENU_INIT_EVALUATION)}) {
        EXPECT_EQ(Ids(tools), (std::vector<int>{1300, 0, 1501, 1502}));
        EXPECT_EQ(tools->GetItemText(ID_FIRST_CONTROL), SV::String("~Measuring Tools"));
        EXPECT_EQ(tools->GetHelpText(ID_FIRST_CONTROL),
                  SV::String("Measure with the test control"));
        EXPECT_EQ(tools->GetItemText(1502), SV::String("Plain Control"));
    }
    SV::ToolBox* controls = app.GetControlToolBox();
    ASSERT_NE(controls, nullptr);
    // The same id carries different texts in the two places: the popups show the control's menu
    // text, the tool box its name. The second control's name also serves as its help text.
    EXPECT_EQ(Ids(controls), (std::vector<int>{1501, 0, 1502}));
    EXPECT_EQ(controls->GetItemText(ID_FIRST_CONTROL), SV::String("Mouse Control"));
    EXPECT_EQ(controls->GetHelpText(ID_FIRST_CONTROL), SV::String("Measure with the test control"));
    EXPECT_EQ(controls->GetHelpText(1502), SV::String("Plain Control"));
}

TEST_F(WindowMenuTest, StudyWithoutTemplatesOrViewDocumentsLeavesThosePopupsEmpty)
{
    // With 0x20 in the study's flags neither template item is offered. The test above, with no
    // flags, has 1107 in the Import popup and 1108 in the Export popup.
    UseStudy(0x20);
    app.AddModeDocument(10, "Image", 1, 0);
    app.InitStudyMenu();
    EXPECT_EQ(Ids(MainPopup(MENU_VIEW)), std::vector<int>{1601}) << "no document items";
    EXPECT_EQ(Ids(MainPopup(MENU_EVALUATION)), std::vector<int>{1300}) << "no control items";
    EXPECT_TRUE(Ids(app.GetAppSubMenu(APPMENU_EXPORT)).empty());
    EXPECT_TRUE(Ids(app.GetAppSubMenu(APPMENU_IMPORT)).empty());
}

TEST_F(WindowMenuTest, ResultDocumentsDecideTheResultItemsOfTheToolBox)
{
    // The expected items for each combination of two document flags. 0x400000 brings the item for
    // exporting results and takes away the one for exporting a template; 0x800000 brings the item
    // for viewing results. Together they do both.
    struct Case
    {
        uint32_t docFlags;
        bool viewResults, exportResults, exportTemplate;
    } cases[] = {
        {0, false, false, true},
        {0x400000, false, true, false},
        {0x800000, true, false, true},
        {0xC00000, true, true, false},
    };
    for (const Case& c : cases) {
        // A fresh application for each case, so that no items or study flags are left over from
        // the case before.
        CommandApp local;
        Study* study = local.AddStudy("Gel", 3000, 3000, 1001, 0, {});
        local.GetStudyList()->SetActiveStudy(study);
        local.AddModeDocument(10, "Image", 1, c.docFlags);
        local.InitStudyMenu();
        XToolBox* box = local.GetAppToolBox();
        const uint16_t none = SV::TOOLBOX_ITEM_NOTFOUND;
        EXPECT_EQ(box->GetItemPos(ID_VIEW_RESULTS) != none, c.viewResults) << c.docFlags;
        EXPECT_EQ(box->GetItemPos(ID_EXPORT_RESULTS) != none, c.exportResults) << c.docFlags;
        EXPECT_EQ(box->GetItemPos(ID_EXPORT_TEMPLATE) != none, c.exportTemplate) << c.docFlags;
        EXPECT_EQ(box->GetItemPos(ID_TRANSFER), none) << "transfer only without a study";
        // The study was created without flags, so these two come from its documents when the menus
        // are built: 0x100 goes with exporting results and 0x200 with viewing them.
        EXPECT_EQ(study->HasAllFlags(0x100), c.exportResults);
        EXPECT_EQ(study->HasAllFlags(0x200), c.viewResults);
    }
}

TEST_F(WindowMenuTest, HelpPopupListsTheStudysManualsAboveTheProgramsItems)
{
    Study* study = UseStudy(0);
    study->GetManualList().Add(SV::String("Gel Manual"), SV::String("gel.pdf"));
    study->GetManualList().Add(SV::String("Quick Guide"), SV::String("quick.hlp"));
    app.InitStudyMenu();
    for (SV::PopupMenu* help : {MainPopup(MENU_HELP), InitPopup(MENU_HELP)}) {
        // The manuals take their ids from 1810 upwards in list order and stand above a separator
        // and the program's own items. Both menu bars get them.
        EXPECT_EQ(Ids(help), (std::vector<int>{1810, 1811, 0, 1804, 0, 1803}));
        EXPECT_EQ(help->GetItemText(1811), SV::String("Quick Guide"));
    }
    study->GetManualList().Clear();
    // Rebuilding with an empty list has to remove the manuals and their separator again, and must
    // leave the program's items as they were.
    app.InitStudyMenu();
    EXPECT_EQ(Ids(MainPopup(MENU_HELP)), (std::vector<int>{1804, 0, 1803}));
}

TEST_F(WindowMenuTest, UndoItemsFollowTheStudyAndTheActiveEvaluation)
{
    // Without undo in the study the Edit popup has no undo items at all.
    UseStudy(0);
    app.InitStudyMenu();
    SV::PopupMenu* edit = MainPopup(MENU_EDIT);
    EXPECT_EQ(Ids(edit), (std::vector<int>{1209, 1203, 1204, 1205, 1206, 0, 1208, 1207}));

    // Another study, now with 0x400, which puts the undo items at the top of the Edit popup. The
    // popup is fetched anew after the rebuild.
    UseStudy(0x400);
    app.InitStudyMenu();
    edit = MainPopup(MENU_EDIT);
    ASSERT_EQ(Ids(edit).front(), 1201);
    // Calling the handler directly stands for the user opening the menu; this is the moment when
    // texts and states are brought up to date.
    app.ActivateEditHdl(edit);
    EXPECT_EQ(edit->GetItemText(ID_UNDO), SV::String("~Undo"));
    EXPECT_FALSE(edit->IsItemEnabled(ID_UNDO));
    EXPECT_FALSE(edit->IsItemEnabled(ID_COPY)) << "no document window to copy from";

    XData data(&app, 1, true);
    app.SetActive(&data);
    ShiftCommand shift(data);
    // Do carries the command out and leaves it in the evaluation's undo buffer, from which the
    // menu takes the name.
    ASSERT_TRUE(shift.Do());
    app.ActivateEditHdl(edit);
    EXPECT_EQ(edit->GetItemText(ID_UNDO), SV::String("~Undo 'Shift'"));
    EXPECT_TRUE(edit->IsItemEnabled(ID_UNDO));
    EXPECT_EQ(edit->GetItemText(ID_REDO), SV::String("~Redo"));
    EXPECT_FALSE(edit->IsItemEnabled(ID_REDO));
    // Undoing in the buffer moves the command to the redo side. The menu shows this only after it
    // is activated again.
    data.GetUndoBuffer().Undo();
    app.ActivateEditHdl(edit);
    EXPECT_EQ(edit->GetItemText(ID_UNDO), SV::String("~Undo"));
    EXPECT_EQ(edit->GetItemText(ID_REDO), SV::String("~Redo 'Shift'"));
    app.DeactivateEditHdl(edit);
    // Closing the menu enables Copy even though there is still no document window. The state shown
    // in the open menu is not kept for the keys.
    EXPECT_TRUE(edit->IsItemEnabled(ID_COPY));
    // The evaluation lives on this stack and must not stay active after it is gone.
    app.SetActive(nullptr);
}

// Once the menu closes its items are enabled again, so that their keys
// reach the handler: while an editor runs, Undo (Ctrl+Z) does what the
// open menu shows, nothing; after the editor it undoes.
TEST_F(WindowMenuTest, UndoKeyWaitsWhileAnEditorRuns)
{
    UseStudy(0x400);
    app.InitStudyMenu();
    SV::PopupMenu* edit = MainPopup(MENU_EDIT);
    TestDocument* doc = app.AddDocument(10, "Image");
    XData* data = doc->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    // Makes the new evaluation's window the active one. The Undo item looks for a running editor
    // there, so the checks that follow would mean nothing with another window active.
    app.ActivateXDoc(doc, data);
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(app.GetActiveDocWin(), window);
    ShiftCommand shift(*data);
    ASSERT_TRUE(shift.Do());

    // An editor without any behaviour of its own is enough, since the test depends on the window
    // having one and not on what it does.
    struct Editor : XEditor
    {
    } editor;
    window->SetXEditor(&editor);
    app.ActivateEditHdl(edit);
    EXPECT_FALSE(edit->IsItemEnabled(ID_UNDO)) << "the open menu shows no undo";
    app.DeactivateEditHdl(edit);
    // SelectItem returning true says only that the item was enabled and its handler ran. That the
    // handler held back is seen from the buffer, which can still undo.
    EXPECT_TRUE(edit->SelectItem(ID_UNDO)) << "the key reaches the item";
    EXPECT_TRUE(data->GetUndoBuffer().CanUndo()) << "nothing was undone under the editor";

    // Ends the editing, and also keeps the window from holding a pointer to an editor on this
    // stack.
    window->SetXEditor(nullptr);
    EXPECT_TRUE(edit->SelectItem(ID_UNDO));
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "without the editor the key undoes";
    EXPECT_TRUE(data->GetUndoBuffer().CanRedo());
    app.ActivateXDoc(nullptr, nullptr);
}

// What the editing shows in the status bar (a cut's size) keeps the hint of
// how the editing ends beside it, and goes alone once the editor has ended.
TEST_F(WindowMenuTest, StatusTextsOfAnEditingKeepItsHint)
{
    UseStudy(0x400);
    app.InitStudyMenu();
    TestDocument* doc = app.AddDocument(10, "Image");
    XData* data = doc->NewDoc(nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    app.ActivateXDoc(doc, data);
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(app.GetStatusBar(), nullptr);
    struct Editor : XEditor
    {
    } editor;
    // The hint is asked from the editor instead of being spelled out, so a new wording doesn't
    // break this test.
    const std::string hint = editor.GetHint().StdString();
    window->SetXEditor(&editor);
    EXPECT_EQ(app.Status().StdString(), hint) << "the hint when the editing starts";
    app.SetStatusText(SV::String("(1, 2) - (3 * 4) pixel"));
    // The text comes first, followed by a semicolon, a blank and the hint. The text set is thus
    // not the text shown while an editor runs.
    EXPECT_EQ(app.Status().StdString(), "(1, 2) - (3 * 4) pixel; " + hint);
    // Setting the hint itself must not add it a second time, which would give the hint, a
    // semicolon and the hint again.
    app.SetStatusText(SV::String(hint.c_str()));
    EXPECT_EQ(app.Status().StdString(), hint) << "the hint alone is not doubled";
    window->SetXEditor(nullptr);
    app.SetStatusText(SV::String("(1, 2) - (3 * 4) pixel"));
    EXPECT_EQ(app.Status().StdString(), "(1, 2) - (3 * 4) pixel") << "no editor, no hint";
    app.ActivateXDoc(nullptr, nullptr);
}

// The level decides both the item's text and its help text: 0 offers to create the database, 1
// starts the manager, and 2 as well as the negative level offer a change of password.
TEST_F(WindowMenuTest, RegistrationItemNamesWhatTheUserMayDo)
{
    struct Case
    {
        short level;
        const char* text;
        const char* help;
    } cases[] = {
        {0, "Create User ~Registration...", "Create the VEXA user registration database"},
        {1, "User ~Registration...", "Start the user registration manager"},
        {2, "Change Pass~word...", "Change your password in the VEXA user registration"},
        {-1, "Change Pass~word...", "Change your password in the VEXA user registration"},
    };
    for (const Case& c : cases) {
        app.GetUserInfo().level = c.level;
        // The wording is chosen when the menu bars are built, so the level is set first and the
        // bars are built again for each case. The popups are fetched after that.
        app.InitMenuBar();
        for (SV::PopupMenu* options : {MainPopup(MENU_OPTIONS), InitPopup(MENU_OPTIONS)}) {
            EXPECT_EQ(options->GetItemText(ID_REGISTRATION), SV::String(c.text)) << c.level;
            EXPECT_EQ(options->GetHelpText(ID_REGISTRATION), SV::String(c.help)) << c.level;
        }
    }
}

TEST_F(WindowMenuTest, MainAndInitialMenusSetToolBoxAndStatusBar)
{
    UseStudy(0x200);
    app.InitStudyMenu();
    XToolBox* box = app.GetAppToolBox();
    SV::StatusBar* bar = app.GetStatusBar();

    // The initial menu is the one for a program without an open evaluation: Open stays available,
    // while the items that need an evaluation are disabled in the tool box, and so are the mouse
    // modes.
    app.SetInitMenu();
    EXPECT_EQ(app.GetAppMenu(), app.GetInitMenuBar());
    for (uint16_t id : {1104, 1107, 1116, 1118, 1402, 1611})
        EXPECT_FALSE(box->IsItemEnabled(id)) << id;
    EXPECT_TRUE(box->IsItemEnabled(ID_OPEN));
    // The status bar has item 101 under both menus. Item 100 comes with the main menu alone and is
    // then placed in front of it.
    EXPECT_TRUE(bar->HasItem(101));
    EXPECT_FALSE(bar->HasItem(100));
    for (uint16_t i = 0; i < app.GetMouseToolBox()->GetItemCount(); ++i)
        EXPECT_FALSE(app.GetMouseToolBox()->IsItemEnabled(app.GetMouseToolBox()->GetItemId(i)));

    // SetAppMenu switches to the main menu even though no document window is shown. CheckAppMenu
    // at the end does look for one and goes back to the initial menu.
    app.SetAppMenu();
    EXPECT_EQ(app.GetAppMenu(), app.GetMainMenuBar());
    for (uint16_t id : {1104, 1107, 1116, 1118, 1402, 1611})
        EXPECT_TRUE(box->IsItemEnabled(id)) << id;
    EXPECT_FALSE(box->IsItemChecked(ID_OPEN));
    EXPECT_TRUE(bar->HasItem(100));
    EXPECT_TRUE(bar->HasItem(101));
    EXPECT_LT(bar->GetItemPos(100), bar->GetItemPos(101));
    EXPECT_TRUE(MainPopup(MENU_WINDOW)->IsMDIWindowList());
    // The check mark is compared with the bar's real visibility, so the test doesn't assume that
    // the bar is shown.
    EXPECT_EQ(MainPopup(MENU_VIEW)->IsItemChecked(ID_STATUS_BAR), bar->IsVisible());
    EXPECT_TRUE(app.GetMouseToolBox()->IsItemChecked(app.GetMouseMode()));

    // Without a visible document window the initial menu is the right one.
    app.CheckAppMenu();
    EXPECT_EQ(app.GetAppMenu(), app.GetInitMenuBar());
}

TEST_F(WindowMenuTest, PreviewMenuLeavesOnlySavePrintPreviewAndExit)
{
    UseStudy(0);
    app.InitStudyMenu();
    app.SetAppMenu();
    SV::PopupMenu* file = MainPopup(MENU_FILE);
    // The preview state is laid over the main menu and doesn't replace it: the same popup pointer
    // is used before, during and after it.
    app.SetPreviewMenu(true);
    for (uint16_t i = 0; i < file->GetItemCount(); ++i) {
        const uint16_t id = file->GetItemId(i);
        if (id == 0) continue;
        // Four items of the File popup keep working under the preview. The loop walks the whole
        // popup, so an item added to it later is expected to be disabled unless it is named here.
        const bool stays = id == 1104 || id == 1116 || id == 1118 || id == 1121;
        EXPECT_EQ(file->IsItemEnabled(id), stays) << id;
    }
    EXPECT_TRUE(file->IsItemChecked(ID_PREVIEW));
    EXPECT_TRUE(MainPopup(MENU_WINDOW)->IsItemEnabled(ID_CLOSE_WINDOW));
    EXPECT_FALSE(MainPopup(MENU_WINDOW)->IsItemEnabled(ID_CASCADE));
    // These popups are disabled as a whole through their ids in the menu bar, so their own items
    // need not be looked at.
    for (uint16_t id : {1200, 1500, 1400, 1600})
        EXPECT_FALSE(app.GetMainMenuBar()->IsItemEnabled(id)) << id;
    EXPECT_FALSE(app.GetAppToolBox()->IsItemEnabled(ID_OPEN));
    EXPECT_TRUE(app.GetAppToolBox()->IsItemChecked(ID_PREVIEW));

    // Leaving the preview has to bring back the items, the popups and the tool box, and take away
    // both check marks.
    app.SetPreviewMenu(false);
    EXPECT_TRUE(file->IsItemEnabled(ID_OPEN));
    EXPECT_FALSE(file->IsItemChecked(ID_PREVIEW));
    EXPECT_TRUE(app.GetMainMenuBar()->IsItemEnabled(1200));
    EXPECT_TRUE(app.GetAppToolBox()->IsItemEnabled(ID_OPEN));
    EXPECT_FALSE(app.GetAppToolBox()->IsItemChecked(ID_PREVIEW));
}

TEST_F(WindowMenuTest, ChosenItemsReachTheApplicationAndHelpTextsTheStatusBar)
{
    UseStudy(0);
    app.InitStudyMenu();
    app.SetAppMenu();
    SV::MenuBar* bar = app.GetMainMenuBar();
    // Three menu items and one tool box button, all ending in AppCommand with their own id. The
    // list below also shows that each arrives once and in the order chosen.
    ASSERT_TRUE(bar->SelectItem(ID_OPEN));
    ASSERT_TRUE(bar->SelectItem(ID_TILE));
    ASSERT_TRUE(bar->SelectItem(ID_EVALUATION_MODE)) << "the Evaluation popup's own item";
    ASSERT_TRUE(app.GetAppToolBox()->ClickItem(ID_PRINT));
    EXPECT_EQ(app.commands, (std::vector<int>{1102, 1702, 1300, 1116}));

    // Highlighting an item shows its help text in the status bar without choosing it, so no
    // command is recorded.
    ASSERT_TRUE(MainPopup(MENU_FILE)->HighlightItem(1105));
    EXPECT_EQ(
        app.GetStatusBar()->GetText(),
        SV::String("Save the active evaluation, or its image in an image format, with a new name"));
    app.DeactivateBoxHdl(app.GetAppToolBox());
    EXPECT_TRUE(app.GetStatusBar()->GetText().IsEmpty());
    // The help text takes the place of the status bar's items for as long as it is shown, so
    // clearing it has to bring them back.
    EXPECT_TRUE(app.GetStatusBar()->AreItemsVisible());

    // Regression: what a chosen item's command says in the status line
    // outlasts the box (its deactivation cleared it at once); a box pressed
    // without a word from its command clears the line as before.
    app.ActivateBoxHdl(app.GetAppToolBox());
    ASSERT_TRUE(MainPopup(MENU_FILE)->HighlightItem(1105));
    app.SetStatusText(SV::String("3 of 3 lanes have no baseline"));
    app.DeactivateBoxHdl(app.GetAppToolBox());
    EXPECT_EQ(app.GetStatusBar()->GetText(), SV::String("3 of 3 lanes have no baseline"));
    // Activating the box starts afresh: the text left over from the earlier command no longer
    // counts as said by this one, and the deactivation clears it.
    app.ActivateBoxHdl(app.GetAppToolBox());
    app.DeactivateBoxHdl(app.GetAppToolBox());
    EXPECT_TRUE(app.GetStatusBar()->GetText().IsEmpty());
}

TEST_F(WindowMenuTest, PopupsFollowTheActiveEvaluationAndDocument)
{
    UseStudy(0);
    // Both documents can be listed in the View and Export popups. Their other flags differ, and
    // the overlay, fit and zoom items below follow the one that is active.
    ModeDocument* image = app.AddModeDocument(10, "Image", 1, 0x4 | 0x20000 | 0x100000 | 0x1000);
    ModeDocument* table = app.AddModeDocument(20, "Table", 1, 0x4 | 0x20000 | 0x20);
    app.InitStudyMenu();
    app.SetAppMenu();
    ASSERT_EQ(image->GetFirstMenuId(), 3001);
    ASSERT_EQ(table->GetFirstMenuId(), 3002);

    XData data(&app, 1, true);
    // Only the image document gets data in this evaluation. That is why its item 3001 is enabled
    // in the Export and View popups, while the table's 3002 is not.
    auto* part = new NumberPart(image, 10, &data);
    part->Set(5);
    data.AddDocData(part);
    app.SetActive(&data);
    app.GetXDocList()->SetActive(image);

    SV::Menu* exportMenu = app.GetAppSubMenu(APPMENU_EXPORT);
    app.ActivateExportHdl(exportMenu);
    EXPECT_TRUE(exportMenu->IsItemEnabled(ID_EXPORT_TEMPLATE));
    EXPECT_TRUE(exportMenu->IsItemEnabled(ID_FIRST_DOCUMENT)) << "the evaluation holds image data";
    EXPECT_FALSE(exportMenu->IsItemEnabled(3002)) << "no table data";
    SV::PopupMenu* view = MainPopup(MENU_VIEW);
    app.ActivateViewHdl(view);
    EXPECT_TRUE(view->IsItemEnabled(ID_FIRST_DOCUMENT));
    EXPECT_FALSE(view->IsItemEnabled(3002));

    // Overlay settings are named after the active document that has them.
    SV::PopupMenu* options = MainPopup(MENU_OPTIONS);
    // The second round shows that opening the menu again sets the name anew and does not put
    // another "Image" in front of it.
    for (int round = 0; round < 2; ++round) {
        app.ActivateOptionHdl(options);
        EXPECT_EQ(options->GetItemText(ID_OVERLAYS), SV::String("Image ~Overlays...")) << round;
        EXPECT_TRUE(options->IsItemEnabled(ID_OVERLAYS));
    }
    EXPECT_TRUE(options->IsItemEnabled(ID_PREFERENCES));
    SV::PopupMenu* window = MainPopup(MENU_WINDOW);
    app.ActivateWindowHdl(window);
    EXPECT_TRUE(window->IsItemEnabled(ID_FIT_WINDOW));
    EXPECT_FALSE(window->IsItemEnabled(ID_ZOOM_ALL));

    // The active evaluation stays the same and only the document changes. The overlay item has to
    // lose the image's name again, and the Fit and Zoom items swap their states.
    app.GetXDocList()->SetActive(table);
    app.ActivateOptionHdl(options);
    EXPECT_EQ(options->GetItemText(ID_OVERLAYS), SV::String("~Overlays..."));
    EXPECT_FALSE(options->IsItemEnabled(ID_OVERLAYS));
    app.ActivateWindowHdl(window);
    EXPECT_FALSE(window->IsItemEnabled(ID_FIT_WINDOW));
    EXPECT_TRUE(window->IsItemEnabled(ID_ZOOM_ALL));
    // As with the Edit popup, closing the menu enables its items again, even Fit, which the table
    // had switched off a moment before.
    app.DeactivateWindowHdl(window);
    EXPECT_TRUE(window->IsItemEnabled(ID_FIT_WINDOW));

    SV::PopupMenu* file = MainPopup(MENU_FILE);
    app.ActivateFileHdl(file);
    for (uint16_t id : {1107, 1108, 1116})
        EXPECT_TRUE(file->IsItemEnabled(id)) << id;
    app.SetActive(nullptr);
    // The handlers are run once more because a change of the active evaluation doesn't alter the
    // items by itself; their states are worked out when a popup is activated.
    app.ActivateFileHdl(file);
    app.ActivateExportHdl(exportMenu);
    app.ActivateOptionHdl(options);
    for (uint16_t id : {1107, 1108, 1116})
        EXPECT_FALSE(file->IsItemEnabled(id)) << id;
    EXPECT_FALSE(exportMenu->IsItemEnabled(ID_EXPORT_TEMPLATE));
    EXPECT_FALSE(exportMenu->IsItemEnabled(ID_FIRST_DOCUMENT));
    EXPECT_FALSE(options->IsItemEnabled(ID_PREFERENCES));
    app.GetXDocList()->SetActive(nullptr);
}

TEST_F(WindowMenuTest, StatusBarItemShowsAndHidesTheBar)
{
    UseStudy(0);
    app.InitStudyMenu();
    app.SetAppMenu();
    SV::StatusBar* bar = app.GetStatusBar();
    ASSERT_TRUE(bar->IsVisible());
    SV::PopupMenu* view = MainPopup(MENU_VIEW);
    // Choosing the item switches the bar and its own check mark, and choosing it again switches
    // both back.
    ASSERT_TRUE(view->SelectItem(ID_STATUS_BAR));
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(view->IsItemChecked(ID_STATUS_BAR));
    // The hidden bar's height goes to the document windows, leaving the output height less the
    // tool boxes. With 700 and a box height of 40 that is 660.
    EXPECT_EQ(app.window->GetMaxChildSize().Height(),
              short(app.window->GetOutputSizePixel().Height() - app.window->GetBoxHeight()));
    ASSERT_TRUE(view->SelectItem(ID_STATUS_BAR));
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(view->IsItemChecked(ID_STATUS_BAR));
    EXPECT_TRUE(app.commands.empty()) << "handled by the menu itself";

    // One call reaches the menu item and the tool box button of the same id, so the two can't show
    // different states.
    app.EnableAppCommand(ID_SAVE, false);
    EXPECT_FALSE(MainPopup(MENU_FILE)->IsItemEnabled(ID_SAVE));
    EXPECT_FALSE(app.GetAppToolBox()->IsItemEnabled(ID_SAVE));
    app.EnableAppCommand(ID_SAVE, true);
    EXPECT_TRUE(MainPopup(MENU_FILE)->IsItemEnabled(ID_SAVE));
}

TEST_F(WindowMenuTest, ManualsOpenFromTheInstallationsFolders)
{
    // A PDF manual goes to the desktop's viewer from "Manuals", any other
    // file is a help file from "Help", both below the installation root.
    std::string dir = ::testing::TempDir();
    // Drops the slash that TempDir usually ends with, since the paths are compared as text below
    // and a double slash would make them differ.
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    dir += "/manuals-" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    const std::string seen = dir + "/seen.txt";
    const std::string launcher = dir + "/launcher.sh";
    // Stands in for the desktop's viewer: the script writes its first argument to a file. Using
    // printf '%s' adds no line break, so the content can be compared with the path as it is.
    std::ofstream(launcher) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen << "'\n";
    ::chmod(launcher.c_str(), 0700);
    Win::SetShellLauncher(launcher);

    Study* study = UseStudy(0);
    study->GetManualList().Add(SV::String("Gel ~Manual"), SV::String("gel.pdf"));
    study->GetManualList().Add(SV::String("Quick Guide"), SV::String("quick.hlp"));
    ::mkdir((dir + "/bin").c_str(), 0700);
    ::mkdir((dir + "/Manuals").c_str(), 0700);
    std::ofstream(dir + "/Manuals/gel.pdf") << "%PDF-1.4\n";
    // The program's folder is bin, and the manuals are looked for in Manuals beside it. The folder
    // above bin is thus taken as the installation root.
    app.SetProgramPath((dir + "/bin").c_str());
    app.InitStudyMenu();
    SV::PopupMenu* help = MainPopup(MENU_HELP);
    ASSERT_TRUE(help->SelectItem(ID_FIRST_MANUAL));
    // The launcher runs in a process of its own, so the test waits up to five seconds for its
    // result. The shell creates the file before printf has written to it, hence the wait for a
    // first character and not just for the file.
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
        [&] { return std::ifstream(seen).good() && std::ifstream(seen).peek() != EOF; }, 5000));
    std::stringstream text;
    text << std::ifstream(seen).rdbuf();
    EXPECT_EQ(text.str(), dir + "/Manuals/gel.pdf");

    ASSERT_TRUE(help->SelectItem(1811));
    // The help file's path is set although no Help folder was made here; for this kind of manual
    // the check is about the path alone.
    EXPECT_EQ(SV::Help::GetHelpFile().StdString(), dir + "/Help/quick.hlp");

    // Without the manual's file and without the guide: said so plainly,
    // with the places it belongs (the manual's file, then the guide's page
    // in each of the guide's folders).
    std::remove(seen.c_str());
    // With the file gone and the guide's variable naming a folder that doesn't exist, the search
    // runs through all its places and ends in the message.
    std::remove((dir + "/Manuals/gel.pdf").c_str());
    ::setenv("VEXA_GUIDE_DIR", (dir + "/guide").c_str(), 1);
    std::vector<std::string> boxes;
    {
        // The answers are in force just for this one choice, where a message box is expected.
        SV::DialogTestHook::Answers answers;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            boxes.push_back(m.aText.GetStr());
            return short(SV::RET_OK);
        });
        ASSERT_TRUE(help->SelectItem(ID_FIRST_MANUAL));
    }
    ::unsetenv("VEXA_GUIDE_DIR");
    // The guide is also looked for one level above the installation root. For a root of /t/x the
    // last two places are /t/x/share/doc/vexa/guide and /t/share/doc/vexa/guide.
    const std::string up = dir.substr(0, dir.rfind('/'));
    ASSERT_EQ(boxes.size(), 1u);
    // The item's text appears without its mnemonic mark, so "Gel ~Manual" is named as Gel Manual.
    // The order of the paths is the order of the search.
    EXPECT_EQ(boxes[0], "The manual \"Gel Manual\" is not installed.\n\nIt is looked for as\n" +
                            dir + "/Manuals/gel.pdf\n" + dir + "/guide/index.html\n" + dir +
                            "/share/doc/vexa/guide/index.html\n" + up +
                            "/share/doc/vexa/guide/index.html");
    // The launcher's file was removed before this choice, so finding none proves that the launcher
    // has not run again.
    EXPECT_FALSE(std::ifstream(seen).good()) << "no viewer is started";
    ASSERT_TRUE(help->SelectItem(ID_ABOUT));
    // The two manuals chosen before left no command behind; they are opened by the menu, and the
    // first one that reaches the application is this item.
    EXPECT_EQ(app.commands, std::vector<int>{1803}) << "the program's own items";

    // The launcher is set outside the fixture and would stay in force for later tests, which would
    // then start a script that has been deleted.
    Win::SetShellLauncher(std::string());
    for (const std::string& f : {seen, launcher, dir + "/Manuals/gel.pdf"})
        std::remove(f.c_str());
    // The files are removed first and the inner folders before the outer one, since rmdir takes
    // away only empty folders.
    for (const std::string& d : {dir + "/Manuals", dir + "/bin", dir})
        ::rmdir(d.c_str());
}

// The Help menu's manuals open the user guide's page of their subject in
// the desktop's viewer when their own file is not installed; the guide is
// looked for in $VEXA_GUIDE_DIR, then beside the program's folder as the
// build folder and the installation lay it out.
TEST_F(WindowMenuTest, HelpOpensTheGuidePageOfEachManual)
{
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    dir += "/guide-" + std::to_string(::getpid());
    const std::string seen = dir + "/seen.txt";
    const std::string launcher = dir + "/launcher.sh";
    // Folders laid out around the program's bin: one guide lies under the folder that holds bin,
    // another under the folder above that, and the third is reached through the variable alone.
    const std::string program = dir + "/lib/vexa/bin";
    const std::string beside = dir + "/lib/vexa/share/doc/vexa/guide";
    const std::string above = dir + "/lib/share/doc/vexa/guide";
    const std::string chosen = dir + "/chosen";
    for (const std::string& d : {program, beside, above, chosen})
        std::filesystem::create_directories(d);
    std::ofstream(launcher) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen << "'\n";
    ::chmod(launcher.c_str(), 0700);
    Win::SetShellLauncher(launcher);
    app.SetProgramPath(program.c_str());

    // Each manual's menu text, its own file and the guide page expected in its place. Several
    // manuals share a page. The order of the rows gives the menu ids, so the loop below can count
    // up from ID_FIRST_MANUAL.
    struct Case
    {
        const char* item;
        const char* file;
        const char* page;
    } cases[] = {
        {"Vexa ~Array", "Vexa Array Quorix.pdf", "arrays"},
        {"Vexa ~Microarray", "Vexa Microarray.pdf", "arrays"},
        {"Vexa ~1D TLC", "Vexa 1D-TLC.pdf", "tlc"},
        {"Vexa ~2D TLC", "Vexa 2D-TLC.pdf", "tlc"},
        {"Vexa ~1D Evaluation", "Vexa 1D-Evaluation.pdf", "1d-evaluation"},
        {"Vexa ~1D Evaluation+", "Vexa 1D-Evaluation+.pdf", "1d-evaluation"},
        {"Vexa ~Multi Labeling", "Performing 1D-Multilabeling.pdf", "1d-evaluation"},
        {"Vexa ~2D Densitometry", "Vexa 2D-Densitometry.pdf", "2d-densitometry"},
        {"Vexa ~WBA", "Vexa Whole Body Autoradiography.pdf", "2d-densitometry"},
        {"Vexa ~Colony Counting", "Vexa Colony Counting.pdf", "colonies"},
        {"Vexa ~Basic", "Vexa Image Analyzer Basic.pdf", "images"},
        {"Vexa ~Image Processing", "Vexa Image Processing.pdf", "images"},
        {"~Crystallography", "", "measurement"},
        {"Vexa ~Manual", "Vexa.pdf", "index"},
    };
    Study* study = UseStudy(0);
    for (const Case& c : cases)
        study->GetManualList().Add(SV::String(c.item), SV::String(c.file));
    app.InitStudyMenu();
    SV::PopupMenu* help = MainPopup(MENU_HELP);
    // Chooses an item and returns the path handed to the launcher. The result of the choice before
    // is removed first, or it would be read again. A failure comes back as a text in brackets,
    // which matches no path and shows up in the test's message.
    auto opened = [&](uint16_t id) {
        std::remove(seen.c_str());
        if (!help->SelectItem(id)) return std::string("(no item)");
        if (!SV::TestSupport::ProcessEventsUntil(
                [&] { return std::ifstream(seen).good() && std::ifstream(seen).peek() != EOF; },
                5000))
            return std::string("(nothing opened)");
        std::stringstream text;
        text << std::ifstream(seen).rdbuf();
        return text.str();
    };
    // Writes a small page. The unnamed stream is closed when the statement ends, so the page is
    // complete before an item looks for it.
    auto writePage = [](const std::string& folder, const std::string& page) {
        std::ofstream(folder + "/" + page + ".html")
            << "<html><title>" << page << "</title></html>";
    };

    // Each in the folder beside the program's (the installation's link and
    // the build folder); a folder further up only when that has no page;
    // $VEXA_GUIDE_DIR before both.
    uint16_t id = ID_FIRST_MANUAL;
    for (const Case& c : cases) {
        writePage(beside, c.page);
        writePage(above, c.page);
        // For the page tlc, the choices open it beside the program, then in the folder further up
        // once the first is deleted, and then in the chosen folder while the variable is set. Rows
        // that share a page write it again, so each row starts with the same folders filled.
        EXPECT_EQ(opened(id), beside + "/" + c.page + ".html") << c.item;
        std::remove((beside + "/" + c.page + ".html").c_str());
        EXPECT_EQ(opened(id), above + "/" + c.page + ".html") << c.item;
        writePage(chosen, c.page);
        ::setenv("VEXA_GUIDE_DIR", chosen.c_str(), 1);
        EXPECT_EQ(opened(id), chosen + "/" + c.page + ".html") << c.item;
        ::unsetenv("VEXA_GUIDE_DIR");
        ++id;
    }

    // The manual's own PDF, when installed, comes first.
    std::filesystem::create_directories(dir + "/lib/vexa/Manuals");
    std::ofstream(dir + "/lib/vexa/Manuals/Vexa Array Quorix.pdf") << "%PDF-1.4\n";
    // The guide page for this manual still lies in the folder further up, so the result shows the
    // PDF being preferred and not merely being the one thing left to open.
    EXPECT_EQ(opened(ID_FIRST_MANUAL), dir + "/lib/vexa/Manuals/Vexa Array Quorix.pdf");

    // The launcher is reset before its script is deleted together with the folder.
    Win::SetShellLauncher(std::string());
    std::filesystem::remove_all(dir);
}

TEST_F(WindowMenuTest, OpenSaveInterfaceAbilitiesDecideSaveAsAndCutArea)
{
    // Three sets of abilities: all of them, cutting alone and saving under a new name alone. The
    // last two show that each ability controls its own item and leaves the other alone.
    struct Case
    {
        uint32_t abilities;
        bool saveAs, cutArea;
    } cases[] = {
        {0xFFFFFFFFu, true, true},
        {OpenSaveXDataInterface::CAN_CUT, false, true},
        {OpenSaveXDataInterface::CAN_SAVEAS, true, false},
    };
    UseStudy(0);
    for (const Case& c : cases) {
        auto* iface = new LimitedInterface(c.abilities);
        // The interface is installed before the menus are built, since InitStudyMenu reads its
        // abilities. It also takes the place of the one from the case before.
        app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(iface));
        // The menus are built twice with the same interface, so that an item left out the first
        // time doesn't come back, and one that is offered doesn't get lost.
        for (int change = 0; change < 2; ++change) { // after every study change
            app.InitStudyMenu();
            EXPECT_EQ(MainPopup(MENU_FILE)->GetItemPos(ID_SAVE_AS) != SV::MENU_ITEM_NOTFOUND,
                      c.saveAs)
                << c.abilities;
            // The Cut item is looked up in the template of the mouse tool box, where InitStudyMenu
            // puts it in or leaves it out.
            EXPECT_EQ(app.GetMouseToolBoxTemplate()->GetItemPos(ID_MOUSE_CUT) !=
                          SV::TOOLBOX_ITEM_NOTFOUND,
                      c.cutArea)
                << c.abilities;
        }
    }

    // With an interface, every dropped file goes to it for reading and
    // writing, others kept from writing.
    auto* iface = new LimitedInterface(0xFFFFFFFFu);
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>(iface));
    SV::DropEvent drop(SV::T_POINT<short>(5, 5), SV::DROP_COPY);
    drop.AddFile(SV::String("/data/a.tim"));
    drop.AddFile(SV::String("/data/b.vdx"));
    EXPECT_TRUE(app.window->Drop(drop));
    // Both files arrive in the order they were added and with the same access value. The list is
    // read while the interface is still installed, before the empty one below replaces it.
    EXPECT_EQ(iface->opened, (std::vector<std::string>{"/data/a.tim 515", "/data/b.vdx 515"}));
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
}

} // namespace VEXA_UNITY_ID
} // namespace
