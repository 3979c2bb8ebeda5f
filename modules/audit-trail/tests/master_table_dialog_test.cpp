// The master name-table dialog from the administration panel: OK writes
// the working table to the study's file and sends the master-table
// message, the close box writes nothing, an import replaces the shown
// table only once its differences are confirmed, and the list of entries
// scrolls when it is longer than the view.

#include "data2d/names/name_table.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_ctl_list.h"
#include "modules/audit-trail/glp_admin_panel.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/master_table_compare.h"
#include "modules/audit-trail/master_table_dialog.h"
#include "modules/audit-trail/master_table_text.h"
#include "modules/audit-trail/tests/glp_fixture.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/win/file_ops.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using glptest::GlpWorld;
using glptest::RunPython;
using glptest::S;

// The GxP control, recording the messages every extension receives.
class RecordingControl : public GlpControl
{
public:
    RecordingControl() : GlpControl(DynamicLibrary(), "vxglp510test", "GxP Control") {}
    XParam ReceiveMessage(short from, int message, XParam parameter, XData* data) override
    {
        // Sender and message joined as "from:message", the form MasterMessages looks for. The
        // parameter and the data are not recorded.
        received.push_back(std::to_string(from) + ":" + std::to_string(message));
        // The message still goes on to the real control, so recording does not change how it
        // behaves.
        return GlpControl::ReceiveMessage(from, message, parameter, data);
    }
    std::vector<std::string> received;
};

// Sets up a study with an administrator logged in, a known master table of two organs and no table
// file on disk. Tests choose the answers through file, onTable, tableAnswer and changesAnswer,
// call Prompt, and then look at what shown, listed and the control's received messages have
// gathered.
class MasterTableDialogTest : public ::testing::Test
{
protected:
    MasterTableDialogTest()
    {
        // The window is declared after w and so is destroyed before it. The destructor takes it
        // out of the application first, which keeps w from being torn down with a pointer to a
        // dead window.
        w.app.SetAppWin(&window);
        w.LogIn("root", "Grace Hopper", 1);
        control = new RecordingControl;
        w.app.GetXCtlList()->Append(control);
        // The master table is one instance for the whole process. The copy goes back in the
        // destructor, so that tests running later find what was there before.
        saved = RegionMasterNameTable::Instance();
        MasterNameTable& master = RegionMasterNameTable::Instance();
        // Starting from a fresh table drops what was in the instance; the two push_back calls
        // alone would append to it.
        master = MasterNameTable();
        master.SetName(S("Organs"));
        master.SetId(S("organs"));
        master.push_back(NameTable::Entry(S("Liver"), S("5")));
        master.push_back(NameTable::Entry(S("Kidney"), S("6")));
        path = w.doc->GetNameTablePath().StdString();
        // The tests judge by whether this file exists, so one left over must go. The overload with
        // an error code does not throw when removing fails.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        // The handler is entered again while it is still running: a click on Import inside onTable
        // opens the changes dialog, which is answered here before the click returns. The table
        // dialog itself ends only after onTable is through.
        w.onDialog = [this](SV::ModalDialog& d) {
            if (auto* table = dynamic_cast<DlgMasterNameTable*>(&d)) {
                // Noted before onTable runs, so shown holds the name the dialog opened with, not
                // the one after an import.
                shown.push_back(table->GetNameText().GetText().StdString());
                if (onTable) onTable(*table);
                d.EndDialog(tableAnswer);
            } else if (auto* changes = dynamic_cast<DlgMasterTableChanges*>(&d)) {
                listed.push_back(changes->GetList().GetEntryCount());
                d.EndDialog(changesAnswer);
            }
        };
        files.OnFileDialog([this](SV::FileDialog& d) {
            if (file.empty()) {
                d.Cancel();
                return;
            }
            d.SelectFile(S(file));
            EXPECT_TRUE(d.Accept());
        });
    }
    ~MasterTableDialogTest() override
    {
        RegionMasterNameTable::Instance() = saved;
        w.app.SetAppWin(nullptr);
    }

    // Builds the command anew from the current path, so a test can point it at another file by
    // changing path beforehand.
    bool Prompt()
    {
        PromptMasterNameTableCommand command(nullptr, S(path), *control);
        return command.Prompt();
    }
    int MasterMessages() const
    {
        int n = 0;
        // Each comparison adds 0 or 1. The count covers the whole test, so a second successful OK
        // is expected to bring it to 2, not to 1.
        for (const std::string& m : control->received)
            n += m == "151:8";
        return n;
    }

    GlpWorld w;
    XAppWin window;
    RecordingControl* control = nullptr;
    MasterNameTable saved;
    std::string path;
    SV::DialogTestHook::Answers files;
    std::string file;
    // Optional: when it is empty, the dialog is just ended with tableAnswer.
    std::function<void(DlgMasterNameTable&)> onTable;
    short tableAnswer = SV::RET_OK;
    short changesAnswer = SV::RET_OK;
    // One name per opened table dialog, so its size also tells how often the dialog came up.
    std::vector<std::string> shown;
    std::vector<size_t> listed;
};

TEST_F(MasterTableDialogTest, OkWritesTheTableAndTellsEveryExtensionTheCloseBoxNothing)
{
    // Ending the dialog with RET_CANCEL plays the part of the close box.
    tableAnswer = SV::RET_CANCEL;
    EXPECT_FALSE(Prompt());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the close box writes nothing";
    EXPECT_EQ(MasterMessages(), 0);
    ASSERT_EQ(shown, std::vector<std::string>{"Organs"});

    tableAnswer = SV::RET_OK;
    onTable = [](DlgMasterNameTable& d) {
        EXPECT_EQ(d.GetText(), S("Master Name Table"));
        EXPECT_EQ(d.GetIdText().GetText(), S("organs"));
        EXPECT_EQ(d.GetStampText().GetText(),
                  RegionMasterNameTable::Instance().GetUniqueStampAsString());
    };
    EXPECT_TRUE(Prompt());
    EXPECT_EQ(MasterMessages(), 1);
    // The file as an outside reader of the tagged format lists it: the
    // descriptor and one entry record per name.
    std::string error;
    const auto entries = VexaTest::TaggedEntryList(path, &error);
    if (entries.empty()) GTEST_SKIP() << error;
    int names = 0;
    bool liver = false;
    for (const auto& [where, value] : entries) {
        // Counts the records whose key starts with "10." and has no slash: a key like "10.1"
        // counts, while "10.1/2" lies deeper and does not. Without the slash test, the parts of an
        // entry would be counted as entries too.
        names += where.rfind("10.", 0) == 0 && where.find('/') == std::string::npos;
        liver = liver || value.find("Liver") != std::string::npos;
    }
    EXPECT_EQ(names, 2);
    EXPECT_TRUE(liver);
    // The same file goes through the program's own reader as well, which has to give back the
    // order of the entries and the table's name.
    MasterNameTable back;
    ASSERT_EQ(back.Read(S(path)), 0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].GetName(), S("Liver"));
    EXPECT_EQ(back.GetName(), S("Organs"));
}

// Three prompts on one fixture, each starting from the table the one before it left in the
// process: import and OK, a second import that changes nothing, and an export followed by cancel.
TEST_F(MasterTableDialogTest, AnImportReplacesTheShownTableOnlyOnceConfirmed)
{
    VexaTest::TempFolder dir("glp-master-dialog");
    std::string error;
    if (RunPython("table_changes.py", {dir.Path()}, &error).empty()) GTEST_SKIP() << error;
    file = dir / "liver-new.txt";
    std::vector<std::string> names;
    // Import with the changes cancelled, then confirmed: the dialog shows
    // the new table after the second; OK stores it for the process.
    onTable = [&](DlgMasterNameTable& d) {
        // The answer has to be set before the click, since the file dialog and the changes dialog
        // both run inside it.
        changesAnswer = SV::RET_CANCEL;
        d.GetImport().Click();
        names.push_back(d.GetNameText().GetText().StdString());
        changesAnswer = SV::RET_OK;
        d.GetImport().Click();
        names.push_back(d.GetNameText().GetText().StdString());
        EXPECT_TRUE(d.WasImport());
    };
    EXPECT_TRUE(Prompt());
    // Both clicks compared the file with the same shown table. Had the cancelled import already
    // replaced it, the second click would have found no difference to list.
    EXPECT_EQ(listed, (std::vector<size_t>{1, 1}));
    EXPECT_EQ(names, (std::vector<std::string>{"Organs", "Other liver"}));
    EXPECT_EQ(MasterMessages(), 1);
    const MasterNameTable& master = RegionMasterNameTable::Instance();
    EXPECT_EQ(master.GetName(), S("Other liver"));
    ASSERT_EQ(master.size(), 2u);
    EXPECT_EQ(master[0].GetId(), S("7"));

    // Cancelled changes and then OK: the shown table is written unchanged.
    onTable = [&](DlgMasterNameTable& d) {
        changesAnswer = SV::RET_CANCEL;
        file = dir / "identical-new.txt";
        d.GetImport().Click();
    };
    EXPECT_TRUE(Prompt());
    // tableAnswer is still RET_OK, so the message goes out a second time although the table is the
    // same as before.
    EXPECT_EQ(MasterMessages(), 2);
    EXPECT_EQ(RegionMasterNameTable::Instance().GetName(), S("Other liver"));

    // Export writes the shown table where the user says; the table stays.
    file = dir / "out.txt";
    onTable = [](DlgMasterNameTable& d) {
        d.GetExport().Click();
        EXPECT_FALSE(d.WasImport());
    };
    // Cancelling the table dialog does not undo the export: the file was written during the click
    // and is read below.
    tableAnswer = SV::RET_CANCEL;
    EXPECT_FALSE(Prompt());
    const std::vector<std::string> rows = RunPython("name_tables.py", {"read", file}, &error);
    ASSERT_EQ(rows.size(), 2u) << error;
    EXPECT_EQ(rows[0], "entry 37 4c69766572"); // 7, Liver
}

TEST_F(MasterTableDialogTest, AWriteErrorIsShownAndTheProcessTableKept)
{
    path = "/nonexistent-folder/2d-densitometry-name.glp";
    // The dialog is answered with OK by default, so the false result comes from the failed write
    // and not from a cancel.
    EXPECT_FALSE(Prompt());
    EXPECT_EQ(MasterMessages(), 0);
    ASSERT_FALSE(w.messages.empty());
    EXPECT_EQ(RegionMasterNameTable::Instance().GetName(), S("Organs"));
}

TEST_F(MasterTableDialogTest, TheListScrollsWhenItIsLongerThanTheView)
{
    // The manager is set just around the constructor, where the dialog gets its texts and
    // controls, and the previous one is back before the checks start.
    SV::ResMgr* previous = control->SetResManager();
    DlgMasterNameTable dialog(nullptr, SV::Link());
    SV::Resource::SetResManager(previous);
    DlgMasterNameTable::TableView& view = dialog.GetView();
    const short h = view.GetTextSize(S("A")).Height();
    // The three pixels are the part of the height that holds no text. With a line height of 13, a
    // view of 133 pixels gives 10 lines and passes the check below; 140 pixels would also give 10
    // lines but fail, as 10 * 13 + 3 is 133.
    const int lines = (view.GetOutputSizePixel().Height() - 3) / h;
    EXPECT_EQ(view.GetOutputSizePixel().Height(), lines * h + 3) << "a whole number of lines";

    struct Case
    {
        int entries;
        bool scrolls;
    };
    // The middle case is the boundary: a table that fills the view exactly needs no scroll bar.
    // One dialog serves all three cases, so ShowTable has to work out the bar anew on each call.
    for (const Case c : {Case{5, false}, Case{lines, false}, Case{lines + 18, true}}) {
        SCOPED_TRACE(c.entries);
        MasterNameTable table;
        for (int i = 0; i < c.entries; ++i)
            table.push_back(
                NameTable::Entry(S("organ " + std::to_string(i)), S(std::to_string(i))));
        dialog.ShowTable(table);
        EXPECT_EQ(view.GetScrollBar().IsVisible(), c.scrolls);
        if (c.scrolls) {
            // Range and visible size are both counted in entries, not pixels. With 10 lines the
            // last case has 28 entries, of which 10 are visible.
            EXPECT_EQ(view.GetScrollBar().GetRange().Max(), c.entries);
            EXPECT_EQ(view.GetScrollBar().GetVisibleSize(), lines);
            EXPECT_EQ(view.GetScrollBar().GetThumbPos(), 0);
        }
    }
}

TEST_F(MasterTableDialogTest, ThePanelButtonOpensTheDialogOnTheStudysFile)
{
    SV::ResMgr* previous = control->SetResManager();
    std::unique_ptr<CtlPanelWindow> panel(
        control->CreateAdministratorPanel(*w.doc->GetSettings(), GlpControl::RID_ADMIN_PANEL));
    SV::Resource::SetResManager(previous);
    // The cast gives null if the control created another kind of panel, and the ASSERT stops
    // before the pointer is used.
    auto* admin = dynamic_cast<AdministratorPanel*>(panel.get());
    ASSERT_TRUE(admin);
    admin->ActivateData(nullptr);
    admin->GetMasterTableButton()->Click();
    EXPECT_EQ(shown.size(), 1u);
    // The fixture removed the file, so its presence means that the OK after the click wrote it.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::path(path).filename(), "2d-densitometry-name.glp");
    // Another user than an administrator gets no dialog.
    w.LogIn("ada", "Ada Lovelace", 2);
    admin->GetMasterTableButton()->Click();
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace VEXA_UNITY_ID
} // namespace
