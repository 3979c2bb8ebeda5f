// The automatic export settings in the program: a setting edited in the
// table document's set-up panel, saved under a name and chosen for one
// evaluation makes saving that evaluation write its table beside the file
// (read back with Python's csv reader), while another evaluation keeps its
// own; undo takes the choice back; who may edit, save and delete; the
// default setting; the save dialog's refusals; and the command that hands
// menu commands to an evaluation's master document.

#include "app/auto_export_settings.h"
#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "base/audit_trail_info.h"
#include "base/param/parameter_set_file.h"
#include "base/time_util.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/files/x_file_commands.h"
#include "framework/tests/files_test_util.h"
#include "graphtable/documents/table_auto_export_panels.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using tabletest::Answers;
using tabletest::BandTableData;
using tabletest::BandTableDoc;
using tabletest::kTableXId;

// The number serves as study id, family id and load tag of the test study. SetUp casts it to short
// for the load tag, so it has to stay at or below 32767.
constexpr uint16_t kTableStudy = 7201;
// Menu command ids as given to AppCommand. The id a document receives can differ: 1120 arrives as
// 1120, but 1405 arrives as 2, which the last test checks.
constexpr int ID_AUTO_EXPORT = 1411;
constexpr int ID_DEFAULT_AUTO_EXPORT = 1412;
constexpr int ID_INFORMATION = 1120;
constexpr int ID_IMAGE_ATTRIBUTES = 1405;

// Buttons of the view dialog.
constexpr uint16_t kSelectSetting = 1, kEditSetting = 2, kSaveSetting = 3;

// A look at a dialog when VEXA_SCREENSHOT_DIR names a folder for it.
void Shot(SV::Window& w, const char* name)
{
    // With the variable unset nothing is drawn or written, so a normal run leaves no pictures
    // behind. A failed grab is reported, but the dialog handler carries on.
    if (const char* dir = std::getenv("VEXA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(SV::TestSupport::GrabToPng(w, (std::string(dir) + "/" + name).c_str()));
    }
}

// The ASSERT returns from Press alone, not from the handler or test that called it. After a button
// that could not be pressed the handler still runs its next lines, so the first failure reported
// is the one to look at.
void Press(SV::ModalDialog& d, uint16_t type, uint16_t id)
{
    ASSERT_TRUE(d.PressButton(type, id))
        << "button " << id << " of '" << d.GetText().StdString() << "'";
}

// The table part that records what it is asked to write to the audit
// trail and refuses when told.
class TrailTableData : public BandTableData
{
public:
    using BandTableData::BandTableData;
    // Each entry becomes one string of tag, an exclamation mark if it asks for confirmation, a
    // space and the text; tag 102 with confirm set gives "102! Automatic Export Setting ...".
    // Returning true means the entry was refused and the caller has to drop the change. Entries
    // are recorded before the answer, so a refused one is in the list too.
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        for (const TrailChange& c : info)
            trail.push_back(std::to_string(c.tag) + (c.confirm ? "!" : "") + " " +
                            c.text.StdString());
        return refuse;
    }
    std::vector<std::string> trail;
    bool refuse = false;
};

// The table document that also records the commands handed to it.
class RecordingTableDoc : public BandTableDoc
{
public:
    // Puts the recording part in place of the plain one for the table's id, so that the audit
    // trail test can cast the evaluation's part to TrailTableData. Other ids go to the base class
    // unchanged.
    XDocData* NewDocData(short xid, XData* data) override
    {
        if (xid == kTableXId) return new TrailTableData(this, xid, data, bands);
        return BandTableDoc::NewDocData(xid, data);
    }
    // Command 2 is answered with 0 and every other command with 1, so a test can see both a failed
    // and a successful result come back from the document. The command is recorded and not passed
    // on to the base class.
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override
    {
        received.push_back({cmd, param, data});
        return cmd == 2 ? 0 : 1;
    }
    // One call as it came in. The evaluation is kept as a plain pointer for comparing; it is not
    // owned and must not be followed once the evaluation is deleted.
    struct Received
    {
        int cmd;
        XParam param;
        XData* data;
    };
    std::vector<Received> received;
};

// Starts the whole program anew for each test, with one study and one table document. A test
// queues handlers in answers.dialogs, then runs a menu command or calls a dialog function; each
// dialog that opens takes the next handler, and answers.next counts those used. A handler that
// presses a button opening a further dialog is still running while the next handler deals with
// that one, so handlers are queued in the order in which the dialogs open, not in which they
// close.
class AutoExportSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        filestest::InstallKeys(keys.Path(), filestest::TestKeys(0));
        // The former resource manager is kept so that TearDown can put it back before this
        // fixture's own one is destroyed.
        previous = SV::Resource::SetResManager(&resources);
        window = new XAppWin();
        app.SetAppWin(window);
        app.SetAppWindow(window);
        window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1000, 760));
        app.InitVersion();
        app.InitAppEnvironment(false);
        app.InitXApp(nullptr);
        // The study has to be in the program's list before ChangeStudyByStudyId can find it by its
        // ids. The ASSERT after the change stops SetUp early if no study became active, since the
        // document set-up below builds on it.
        auto* study = new Study;
        study->SetName(SV::String("Table Study"));
        study->SetUniqueId(kTableStudy);
        study->SetFamilyId(kTableStudy);
        study->SetMenuId(3101);
        study->SetVersionLong(1);
        study->SetMenuText(SV::String("Table Study"));
        study->SetLoadTag(short(kTableStudy));
        app.GetStudyList()->AddEntry(study);
        app.ChangeStudyByStudyId(kTableStudy, kTableStudy);
        ASSERT_NE(app.GetActiveStudy(), nullptr);
        document = new RecordingTableDoc();
        app.GetXDocList()->Append(document);
        document->InitMenuIds(4100);
        document->CreateXDocument();
        // Drops whatever start-up left unanswered, so that the check in TearDown speaks for the
        // test body alone.
        answers.unanswered.clear();
    }

    void TearDown() override
    {
        // A dialog or question that no handler or reply was queued for fails the test here, even
        // if every expectation in the body held.
        EXPECT_TRUE(answers.unanswered.empty())
            << (answers.unanswered.empty() ? "" : answers.unanswered[0]);
        // Evaluations go first, while the program and its documents still exist. The loop ends
        // because deleting an evaluation takes it out of the program's list; it takes a fresh look
        // at the list on each round for that reason.
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
        app.ShutDown();
        // The program lets go of the window before the window is deleted, so it is not left with a
        // pointer to freed memory. The shared pointers, pens, palettes and default parameters are
        // then released, so the next test starts with new ones, for example without the default
        // setting saved by another test.
        app.SetAppWindow(nullptr);
        app.SetAppWin(nullptr);
        delete window;
        XPointer::Terminate();
        XPen::Terminate();
        XPalette::Terminate();
        DefaultParameter::Terminate();
        SV::Resource::SetResManager(previous);
    }

    // Also makes the new evaluation the active one, which is the one the menu commands work on.
    // After two calls the second is active, so a test that wants the first must activate it
    // itself. Returns null if none could be made.
    XData* NewTable()
    {
        XData* data = app.NewDoc(kTableXId, nullptr, nullptr);
        if (data) app.ActivateData(data);
        return data;
    }

    // Gives null for a null evaluation, and also when the evaluation's part for the table id is
    // missing or of another type. Callers that follow the result directly rely on having checked
    // the evaluation first.
    BandTableData* Table(XData* data) const
    {
        return data ? dynamic_cast<BandTableData*>(data->GetDocData(kTableXId)) : nullptr;
    }

    ParameterSet SettingOf(const XData& data) const
    {
        return data.GetParameterSet(SV::String(DefaultParameter::AutoExportName()));
    }

    // Built on each call from the program's configuration folder and the automatic export name,
    // the place where the dialogs' settings are found too. What a test writes here can thus be
    // picked in a dialog, and what a dialog saves can be listed here.
    ParameterSetFile SettingFiles() const
    {
        return ParameterSetFile(app.GetConfigPath(),
                                SV::String(DefaultParameter::AutoExportName()));
    }

    std::vector<std::string> SavedNames() const
    {
        ParameterDescriptorList list;
        SettingFiles().List(list);
        std::vector<std::string> names;
        for (int i = 0; i < list.GetParameterCount(); ++i)
            names.push_back(list.GetDescriptorParameterAtIndex(i).GetDescriptorName().StdString());
        return names;
    }

    // Writes a saved setting of the table's export on save.
    void SaveSetting(const char* name, short exportSetting, bool glp)
    {
        // The set is taken from a real evaluation instead of being put together by hand: the
        // export setting is changed in a scratch table, and the evaluation's set is then copied
        // out. The copy has to be made before the scratch is deleted, and the scratch is
        // deactivated before that, so no evaluation is active when this returns.
        XData* scratch = NewTable();
        ASSERT_NE(scratch, nullptr);
        Table(scratch)->GetTableExportParameter().SetAutoExportSetting(exportSetting);
        ParameterSet set = SettingOf(*scratch);
        app.ActivateData(nullptr);
        delete scratch;
        UniqueDescriptorParameter descriptor;
        descriptor.SetDescriptorName(SV::String(name));
        // The id is derived from the name: "Plain" gets "ID-Plain". The tests on audit trail and
        // deletion look for the pair "(Plain, ID-Plain)" or "(Taken, ID-Taken)" in the texts, so
        // changing this prefix breaks them.
        descriptor.SetDescriptorId(SV::String("ID-") + name);
        descriptor.SetDescriptorGlp(glp);
        set.SetUniqueDescriptor(descriptor);
        ASSERT_EQ(SettingFiles().Write(SV::String(name), set), 0);
    }

    // The list of saved settings has the number 1 in the select dialog and in the save dialog
    // alike, so Choose works for both.
    static SV::ListBox& List(SV::ModalDialog& d)
    {
        return *d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
    }

    // Setting the position marks the entry; the Select call after it lets the dialog react as to a
    // user's click, which fills in the shown name and id. A name that is not listed ends Choose
    // without a selection, but the calling handler goes on.
    static void Choose(SV::ModalDialog& d, const char* name)
    {
        SV::ListBox& list = List(d);
        const uint16_t pos = list.GetEntryPos(SV::String(name));
        ASSERT_NE(pos, SV::LISTBOX_ENTRY_NOTFOUND) << name;
        list.SelectEntryPos(pos);
        list.Select();
    }

    bool Save(XData& data, const std::string& file)
    {
        return SaveXDataCommand(data, SV::String(file.c_str()), SV::String()).Do();
    }

    // The order of these members matters: signing is built from the path of keys, so keys comes
    // first. Members are destroyed in reverse, so app goes before answers, resources and the
    // folders it was using.
    filestest::Folder dir, keys;
    filestest::SigningFolder signing{keys.Path()};
    SV::ResMgr resources{"vexa510"};
    SV::ResMgr* previous = nullptr;
    Answers answers;
    VexaApp app;
    XAppWin* window = nullptr;
    RecordingTableDoc* document = nullptr;
};

// Edited in the set-up panel, saved under a name and confirmed, the setting
// is the evaluation's: saving writes its table beside the evaluation file,
// which Python's csv reader reads as the band rows. A second evaluation
// keeps the default and writes nothing until the saved setting is selected
// for it; undo on the first takes the export on save back.
TEST_F(AutoExportSettings, EditedSavedAndChosenPerEvaluationTheExportRunsOnSave)
{
    XData* first = NewTable();
    XData* second = NewTable();
    ASSERT_TRUE(first && second && first != second);
    ASSERT_EQ(Table(first)->GetTableExportParameter().GetAutoExportSetting(), 0);
    // The stamp tells one setting from another even when neither has a name, so it is what shows
    // that editing made a new setting.
    const std::string before =
        SettingOf(*first).GetUniqueDescriptor().GetDescriptorStampAsString().StdString();

    // Pressing the edit button opens the set-up dialog and pressing the save button opens the save
    // dialog, each handled by the next handler in the queue before Press returns. The lines after
    // each Press therefore see the result of the inner dialog.
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetText().StdString().rfind("Automatic Export Setting", 0), 0u)
            << d.GetText().StdString();
        auto& view = dynamic_cast<DlgViewAutoExportSetting&>(d);
        EXPECT_TRUE(view.GetEditButton().IsVisible());
        EXPECT_TRUE(view.GetSaveButton().IsVisible());
        EXPECT_TRUE(view.GetShownName().IsEmpty());
        Press(d, SV::RSC_PUSHBUTTON, kEditSetting);
        EXPECT_TRUE(view.GetShownName().IsEmpty()) << "an edited setting has no name";
        EXPECT_FALSE(view.GetShownStamp().IsEmpty());
        EXPECT_NE(view.GetShownStamp().StdString(), before) << "the edited setting is a new one";
        Press(d, SV::RSC_PUSHBUTTON, kSaveSetting);
        EXPECT_EQ(view.GetShownName().StdString(), "Gel export");
        EXPECT_EQ(view.GetShownId().StdString(), "G-7");
        Shot(d, "auto_export_view.png");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    // The set-up panel: export on save "Automatic", the columns Name and
    // Count included.
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& edit = dynamic_cast<DlgEditAutoExportSetting&>(d);
        ASSERT_EQ(edit.GetPanels().size(), 1u) << "the table document's set-up panel";
        auto* setup = dynamic_cast<TableAutoExportSetup*>(edit.GetPanels()[0]);
        ASSERT_NE(setup, nullptr);
        // Position 1 of the list is the value 1 that GetAutoExportSetting gives after the dialog
        // is confirmed; position 0 would leave the export on save off.
        setup->GetSettingList()->SelectEntryPos(1);
        setup->GetSettingList()->Select();
        SV::ListBox& columns = *setup->GetColumnListBox();
        ASSERT_GE(columns.GetEntryCount(), 4u);
        // The box for including a column belongs to the column selected at the moment, so each one
        // has to be selected before the box is set. Positions 0 and 1 are ticked, all later ones
        // cleared, which gives the two columns Name and Count in the file read below.
        for (uint16_t pos = 0; pos < columns.GetEntryCount(); ++pos) {
            columns.SelectEntryPos(pos);
            columns.Select();
            setup->GetIncludedBox()->Check(pos < 2);
        }
        columns.SelectEntryPos(0);
        columns.Select();
        Shot(d, "auto_export_edit.png");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& save = dynamic_cast<DlgSaveAutoExportSetting&>(d);
        EXPECT_TRUE(save.GetNameEdit().GetText().IsEmpty());
        save.GetNameEdit().SetText(SV::String("Gel export"));
        save.GetIdEdit().SetText(SV::String("G-7"));
        Shot(d, "auto_export_save.png");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    // The second evaluation was made last and is active, so without this line the command would
    // change the wrong one.
    app.ActivateData(first);
    EXPECT_TRUE(app.AppCommand(ID_AUTO_EXPORT));
    ASSERT_EQ(answers.next, 3u);
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"Gel export"});
    EXPECT_EQ(Table(first)->GetTableExportParameter().GetAutoExportSetting(), 1);
    EXPECT_EQ(Table(second)->GetTableExportParameter().GetAutoExportSetting(), 0)
        << "the other evaluation keeps its own setting";
    EXPECT_EQ(SettingOf(*first).GetUniqueDescriptor().GetDescriptorName().StdString(),
              "Gel export");
    ASSERT_TRUE(first->GetUndoBuffer().CanUndo());
    EXPECT_EQ(first->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Change Automatic Export Setting");
    EXPECT_TRUE(first->IsDirty());

    const std::string firstFile = dir.Path() + "/first.vdx";
    const std::string secondFile = dir.Path() + "/second.vdx";
    ASSERT_TRUE(Save(*first, firstFile));
    ASSERT_TRUE(Save(*second, secondFile));
    // The name comes from the evaluation file: "first.vdx" loses its extension and gets the
    // table's name and ".txt", giving "first.Band Table.txt" in the same folder.
    const std::string exported = dir.Path() + "/first.Band Table.txt";
    ASSERT_TRUE(tabletest::FileExists(exported)) << "the export on save of the first";
    EXPECT_FALSE(tabletest::FileExists(dir.Path() + "/second.Band Table.txt"));
    // The script reads the file as tab separated text in code page 1252 and leaves out empty rows
    // and those starting with "#", which hold the notes about file and setting. What remains is
    // the heading and the four band rows in table order.
    const std::string rows =
        tabletest::Python("import csv\n"
                          "rows = list(csv.reader(open('" +
                              exported +
                              "', newline='', encoding='cp1252'), delimiter='\\t'))\n"
                              "print([r for r in rows if r and not r[0].startswith('#')])\n",
                          dir.Path());
    EXPECT_EQ(rows, "[['Name', 'Count'], ['b', '30'], ['d', '10'], ['a', '20'], ['c', '40']]\n")
        << tabletest::ReadFile(exported);
    EXPECT_NE(tabletest::ReadFile(exported).find("# Evaluation file: " + firstFile),
              std::string::npos)
        << "the export names the evaluation just saved";
    EXPECT_NE(tabletest::ReadFile(exported).find("# Export setting: "), std::string::npos);

    // The saved setting selected for the second evaluation.
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& view = dynamic_cast<DlgViewAutoExportSetting&>(d);
        Press(d, SV::RSC_PUSHBUTTON, kSelectSetting);
        EXPECT_EQ(view.GetShownName().StdString(), "Gel export");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& select = dynamic_cast<DlgSelectAutoExportSetting&>(d);
        EXPECT_TRUE(select.GetShownName().IsEmpty()) << "nothing selected yet";
        Choose(d, "Gel export");
        EXPECT_EQ(select.GetShownName().StdString(), "Gel export");
        EXPECT_EQ(select.GetShownId().StdString(), "G-7");
        EXPECT_TRUE(select.GetDeleteButton().IsEnabled());
        Shot(d, "auto_export_select.png");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    app.ActivateData(second);
    EXPECT_TRUE(app.AppCommand(ID_AUTO_EXPORT));
    ASSERT_EQ(answers.next, 5u);
    EXPECT_EQ(Table(second)->GetTableExportParameter().GetAutoExportSetting(), 1);
    ASSERT_TRUE(Save(*second, secondFile));
    EXPECT_TRUE(tabletest::FileExists(dir.Path() + "/second.Band Table.txt"));

    // Choosing the same setting again changes nothing and adds no undo step.
    const size_t steps = second->GetUndoBuffer().PastSize();
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Press(d, SV::RSC_PUSHBUTTON, kSelectSetting);
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Choose(d, "Gel export");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(app.AppCommand(ID_AUTO_EXPORT));
    EXPECT_EQ(second->GetUndoBuffer().PastSize(), steps);
    EXPECT_FALSE(second->IsDirty());

    // Undo on the first: no export on save any more.
    app.ActivateData(first);
    first->GetUndoBuffer().Undo();
    EXPECT_EQ(Table(first)->GetTableExportParameter().GetAutoExportSetting(), 0);
    // The file from the earlier save is removed first; otherwise it would still be there and the
    // check after saving could not tell whether a new one had been written.
    std::filesystem::remove(exported);
    ASSERT_TRUE(Save(*first, firstFile));
    EXPECT_FALSE(tabletest::FileExists(exported)) << "the undone setting exports nothing";
    first->GetUndoBuffer().Redo();
    EXPECT_EQ(Table(first)->GetTableExportParameter().GetAutoExportSetting(), 1);
}

// Cancel leaves the evaluation as it was, with no undo step.
TEST_F(AutoExportSettings, CancelledChangesNothing)
{
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Press(d, SV::RSC_PUSHBUTTON, kEditSetting);
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    // The inner dialog is confirmed and just the outer one is cancelled. This shows that a
    // confirmed edit stays with the view dialog and reaches the evaluation no sooner than that
    // dialog's own OK.
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto* setup = dynamic_cast<TableAutoExportSetup*>(
            dynamic_cast<DlgEditAutoExportSetting&>(d).GetPanels().at(0));
        ASSERT_NE(setup, nullptr);
        setup->GetSettingList()->SelectEntryPos(1);
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(app.AppCommand(ID_AUTO_EXPORT));
    EXPECT_EQ(Table(data)->GetTableExportParameter().GetAutoExportSetting(), 0);
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

// In a GxP study an evaluation's setting can only be selected: no edit, no
// save, and the select dialog offers no delete.
TEST_F(AutoExportSettings, InAGxpStudyTheSettingCanOnlyBeSelected)
{
    SaveSetting("Plain", 1, false);
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    // The evaluation exists before GxP mode is switched on, so the dialogs have to judge the mode
    // when they open. The mode is switched off again at the end of the test.
    app.SetStudyGlpMode(0x7, true);
    ASSERT_TRUE(app.IsStudyGlp());
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& view = dynamic_cast<DlgViewAutoExportSetting&>(d);
        EXPECT_FALSE(view.GetEditButton().IsVisible());
        EXPECT_FALSE(view.GetEditButton().IsEnabled());
        EXPECT_FALSE(view.GetSaveButton().IsVisible());
        EXPECT_TRUE(view.GetSelectButton().IsVisible());
        Press(d, SV::RSC_PUSHBUTTON, kSelectSetting);
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& select = dynamic_cast<DlgSelectAutoExportSetting&>(d);
        Choose(d, "Plain");
        EXPECT_FALSE(select.GetDeleteButton().IsVisible());
        EXPECT_FALSE(select.GetDeleteButton().IsEnabled());
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    app.AppCommand(ID_AUTO_EXPORT);
    EXPECT_EQ(answers.next, 2u);
    app.SetStudyGlpMode(0x7, false);
}

// The default setting: a user without administrator rights only looks; an
// administrator who edits and leaves it unsaved is asked, and Yes discards
// the change; saved, it becomes the default that new evaluations take.
TEST_F(AutoExportSettings, TheDefaultSettingIsEditedByAdministratorsOnly)
{
    // Held as a copy, so its stamp can still be compared after the dialogs have worked on the
    // default.
    const ParameterSet original =
        DefaultParameter::Instance()->GetParameter(SV::String(DefaultParameter::AutoExportName()));
    // Level 2 stands for a user without administrator rights and level 1 for an administrator. The
    // same command is run with both, and what the view dialog offers differs.
    app.GetUserInfo().level = 2;
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& view = dynamic_cast<DlgViewAutoExportSetting&>(d);
        EXPECT_FALSE(view.GetEditButton().IsVisible());
        EXPECT_FALSE(view.GetSaveButton().IsVisible());
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(app.AppCommand(ID_DEFAULT_AUTO_EXPORT)) << "looked at and confirmed";
    EXPECT_TRUE(answers.messages.empty()) << "only administrators are asked about unsaved sets";

    app.GetUserInfo().level = 1;
    const auto edit = [&](SV::ModalDialog& d) {
        auto* setup = dynamic_cast<TableAutoExportSetup*>(
            dynamic_cast<DlgEditAutoExportSetting&>(d).GetPanels().at(0));
        ASSERT_NE(setup, nullptr);
        setup->GetSettingList()->SelectEntryPos(1);
        Press(d, SV::RSC_OKBUTTON, 1);
    };
    // The replies are used in order. The first OK brings the question, No is answered and the
    // dialog stays; the second OK brings it again, Yes ends the dialog as cancelled, and the
    // command returns false. Two messages are therefore expected.
    answers.replies = {SV::RET_NO, SV::RET_YES};
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& view = dynamic_cast<DlgViewAutoExportSetting&>(d);
        EXPECT_TRUE(view.GetEditButton().IsVisible());
        Press(d, SV::RSC_PUSHBUTTON, kEditSetting);
        Press(d, SV::RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute()) << "No keeps the dialog open";
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    answers.dialogs.push_back(edit);
    EXPECT_FALSE(app.AppCommand(ID_DEFAULT_AUTO_EXPORT)) << "Yes ends the dialog cancelled";
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[0], "Current parameter set is not saved yet.\nQuit dialog anyway?");
    ParameterSet now =
        DefaultParameter::Instance()->GetParameter(SV::String(DefaultParameter::AutoExportName()));
    EXPECT_EQ(now.GetUniqueDescriptor().GetDescriptorStampAsString(),
              original.GetUniqueDescriptor().GetDescriptorStampAsString())
        << "the change was discarded";

    // Edited and saved: the default, which a new evaluation starts with.
    answers.messages.clear();
    // The same edit is now followed by a save, so OK asks no question. The queue must read view,
    // edit, save, as the view dialog opens the other two in turn.
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Press(d, SV::RSC_PUSHBUTTON, kEditSetting);
        Press(d, SV::RSC_PUSHBUTTON, kSaveSetting);
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    answers.dialogs.push_back(edit);
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        dynamic_cast<DlgSaveAutoExportSetting&>(d).GetNameEdit().SetText(SV::String("Lab"));
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(app.AppCommand(ID_DEFAULT_AUTO_EXPORT));
    EXPECT_TRUE(answers.messages.empty());
    now =
        DefaultParameter::Instance()->GetParameter(SV::String(DefaultParameter::AutoExportName()));
    EXPECT_EQ(now.GetUniqueDescriptor().GetDescriptorName().StdString(), "Lab");
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Table(data)->GetTableExportParameter().GetAutoExportSetting(), 1)
        << "a new evaluation takes the default";
}

// The save dialog refuses an empty name and a name in use and stays open;
// deleting a GxP setting needs administrator rights; another is deleted
// after the question.
TEST_F(AutoExportSettings, SaveDialogRefusalsAndDeletes)
{
    SaveSetting("Taken", 1, false);
    SaveSetting("Locked", 2, true);
    app.GetUserInfo().level = 2;
    ParameterSet set = SettingOf(*NewTable());
    struct Case
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Please enter a name, or click on the Cancel button to abort saving the setting."},
        {"Taken", "The name is already used by another setting. Please type in an unique name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The next counter is a position in the list of handlers, so it goes back to 0 whenever
        // the list is emptied. Clearing one without the other would leave the new handler unused.
        answers.messages.clear();
        answers.next = 0;
        answers.dialogs.clear();
        answers.dialogs.push_back([&](SV::ModalDialog& d) {
            auto& save = dynamic_cast<DlgSaveAutoExportSetting&>(d);
            save.GetNameEdit().SetText(SV::String(c.name));
            Press(d, SV::RSC_OKBUTTON, 1);
            EXPECT_TRUE(d.IsInExecute()) << "the dialog stays";
            // With an empty name there is no existing setting to point at, so just the name in use
            // is expected to be shown as selected.
            if (*c.name) {
                EXPECT_EQ(save.GetShownName().StdString(), c.name) << "the entry is shown";
            }
            Press(d, SV::RSC_CANCELBUTTON, 1);
        });
        EXPECT_FALSE(SaveAutoExportSetting(NewTable(), set));
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], c.message);
    }
    EXPECT_EQ(SavedNames().size(), 2u);

    // Deleting: the GxP setting is refused, the other asked for and removed.
    answers.messages.clear();
    answers.next = 0;
    answers.dialogs.clear();
    // RET_OK closes the refusal for "Locked", which is a message without a choice, and RET_YES
    // confirms the removal of "Taken". The user's level is still 2 from the start of the test,
    // which is why the GxP setting is refused.
    answers.replies = {SV::RET_OK, SV::RET_YES};
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        auto& save = dynamic_cast<DlgSaveAutoExportSetting&>(d);
        Choose(d, "Locked");
        // Push button 1 is the delete button in this dialog, whereas in the view dialog the same
        // number selects a setting.
        Press(d, SV::RSC_PUSHBUTTON, 1);
        Choose(d, "Taken");
        Press(d, SV::RSC_PUSHBUTTON, 1);
        EXPECT_EQ(save.GetList().GetEntryCount(), 1u) << "listed again";
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(SaveAutoExportSetting(NewTable(), set));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[0], "This operation requieres administrator previleges.");
    // The beginning and the end of the question are checked separately, because the stretch
    // between them is not fixed text.
    EXPECT_EQ(answers.messages[1].rfind("This operation cannot be undone.\nDo you really want to "
                                        "remove 'Automatic Export' setting file \n'",
                                        0),
              0u)
        << answers.messages[1];
    EXPECT_NE(answers.messages[1].find("(Taken, ID-Taken)'?"), std::string::npos);
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"Locked"});
}

// A saved setting whose file has gone by the time it is chosen (another
// user deleted it) keeps the select dialog open without a message and
// leaves the setting as it was.
TEST_F(AutoExportSettings, ASavedSettingThatCannotBeReadIsNotTaken)
{
    SaveSetting("Gone", 1, false);
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    ParameterSet set = SettingOf(*data);
    const SV::String stamp = set.GetUniqueDescriptor().GetDescriptorStampAsString();
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Choose(d, "Gone");
        // The file is removed after the entry is chosen and before OK. The name is therefore still
        // listed, and it is the reading on OK that fails.
        std::filesystem::remove(SettingFiles().GetFileName(SV::String("Gone")).StdString());
        Press(d, SV::RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute()) << "the dialog stays";
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(SelectAutoExportSetting(data, set));
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(set.GetUniqueDescriptor().GetDescriptorStampAsString(), stamp);
    EXPECT_EQ(Table(data)->GetTableExportParameter().GetAutoExportSetting(), 0);
}

// In a GxP evaluation the change is written to the audit trail (data id
// 102, to be confirmed) naming the old and the new setting; a refused
// entry leaves the setting as it was and adds no undo step.
TEST_F(AutoExportSettings, AGxpEvaluationTrailsTheChangeAndARefusalKeepsTheSetting)
{
    SaveSetting("Plain", 1, false);
    // Here the mode is switched on before the evaluation is made, so that the evaluation itself is
    // a GxP one, as the check on IsGlp confirms.
    app.SetStudyGlpMode(0x7, true);
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->IsGlp());
    auto* table = dynamic_cast<TrailTableData*>(data->GetDocData(kTableXId));
    ASSERT_NE(table, nullptr);
    const std::string before =
        TimeUtil::ConvertToString(UniqueDescriptor(SettingOf(*data).GetUniqueDescriptor()))
            .StdString();
    const auto choose = [&] {
        answers.dialogs.push_back([&](SV::ModalDialog& d) {
            Press(d, SV::RSC_PUSHBUTTON, kSelectSetting);
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        answers.dialogs.push_back([&](SV::ModalDialog& d) {
            Choose(d, "Plain");
            Press(d, SV::RSC_OKBUTTON, 1);
        });
    };
    // The refusal has to come first. It leaves the setting untouched, so the text in before is
    // still the old setting in the second round; after an accepted change it would not be, and
    // choosing "Plain" again would change nothing.
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        table->refuse = refuse;
        table->trail.clear();
        choose();
        // The command reports success even when the entry is refused; the refusal shows in the
        // unchanged setting and the absent undo step.
        EXPECT_TRUE(app.AppCommand(ID_AUTO_EXPORT));
        ASSERT_EQ(table->trail.size(), 1u);
        EXPECT_EQ(
            table->trail[0].rfind("102! Automatic Export Setting '" + before + "' changed to '", 0),
            0u)
            << table->trail[0];
        EXPECT_NE(table->trail[0].find("(Plain, ID-Plain)'"), std::string::npos) << table->trail[0];
        EXPECT_EQ(table->GetTableExportParameter().GetAutoExportSetting(), refuse ? 0 : 1);
        EXPECT_EQ(data->GetUndoBuffer().CanUndo(), !refuse);
    }
    app.SetStudyGlpMode(0x7, false);
}

// "I~nformation..." and "~Image Attributes..." reach the master document
// as commands 1120 and 2 with the evaluation; the command's result is the
// document's; without a master document nothing is sent.
TEST_F(AutoExportSettings, MenuCommandsGoToTheMasterDocument)
{
    XData* data = NewTable();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetMasterId(), kTableXId);
    EXPECT_TRUE(app.AppCommand(ID_INFORMATION));
    // True although the document answers command 2 with 0: the menu command's result does not
    // carry the document's answer, while Do below returns it.
    EXPECT_TRUE(app.AppCommand(ID_IMAGE_ATTRIBUTES));
    ASSERT_EQ(document->received.size(), 2u);
    EXPECT_EQ(document->received[0].cmd, 1120);
    EXPECT_EQ(document->received[1].cmd, 2);
    EXPECT_EQ(document->received[0].data, data);
    EXPECT_EQ(document->received[0].param, 0);
    EXPECT_TRUE(SendToMasterCommand(*data, 1120, 0).Do());
    EXPECT_FALSE(SendToMasterCommand(*data, 2, 0).Do()) << "the document answered 0";
    // Made on the stack, so it is gone when the test body ends and before TearDown deletes the
    // remaining evaluations.
    XData orphan(&app, 1, true);
    EXPECT_FALSE(SendToMasterCommand(orphan, 1120, 0).Do());
    // Two calls came from the menu and two from the commands run directly; the evaluation without
    // a master document added none.
    EXPECT_EQ(document->received.size(), 4u);
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "no undo step";
}

} // namespace VEXA_UNITY_ID
} // namespace
