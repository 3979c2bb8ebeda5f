// The name-table dialogs on a name-table file of the test's own: choosing,
// creating, renaming and removing tables, the editors' refusals, and the
// work-table editor's names taken from the master name table.
#include "framework/tests/support/test_app.h"
#include "modules/2d-densitometry/name_table_dialogs.h"
#include "modules/2d-densitometry/region_config.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Entry = NameTable::Entry;

// Reads the titles from the file and not from a dialog, so the tests see what was really stored.
// The default empty master selects the free tables.
std::vector<std::string> Titles(const SV::String& master = SV::String())
{
    std::vector<SV::String> t;
    GetNameTableFile().GetAllTitles(t, master);
    std::vector<std::string> out;
    for (const SV::String& s : t)
        out.push_back(s.StdString());
    return out;
}

// Writes each entry as "name=id". An entry without an id ends in the equals sign, as in "Liver=".
std::vector<std::string> Entries(const WorkNameTable& t)
{
    std::vector<std::string> out;
    for (const Entry& e : t.GetEntries())
        out.push_back(e.GetName().StdString() + "=" + e.GetId().StdString());
    return out;
}

// The module's resources current, a name-table file in a folder of the
// test's own, message boxes recorded and answered with the given answer.
class NameTableDialogs : public ::testing::Test
{
protected:
    NameTableDialogs() : m_resources(SV::ResMgr::CreateResMgr("vxd2_510test"))
    {
        // The previous manager is remembered so that the destructor can put it back.
        m_previous = SV::Resource::GetResManager();
        SV::Resource::SetResManager(m_resources.get());
        // The accessor returns a reference, so this assignment redirects the name-table file for
        // all code that uses it. It has to happen before a test stores a table or builds a dialog.
        GetNameTableFilePath() = SV::String(m_folder.Path() + "/d2-name.tbl");
        // The lambda reads the answer member when a message appears, not when it is registered. A
        // test can therefore change the answer between two calls.
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return answer;
        });
    }
    ~NameTableDialogs() override
    {
        // The previous manager is made current again before the members are destroyed; otherwise
        // the current one would point to the deleted m_resources.
        SV::Resource::SetResManager(m_previous);
        GetNameTableFilePath() = SV::String();
        // The master table is shared by the whole process. Resetting it keeps the entries of one
        // test out of the next.
        RegionMasterNameTable::Instance() = MasterNameTable();
    }
    void Store(const char* title, std::initializer_list<Entry> entries, const char* master = "")
    {
        WorkNameTable t;
        t.SetTitle(title);
        t.SetMasterDescriptor(master);
        for (const Entry& e : entries)
            t.GetEntries().push_back(e);
        // A failed ASSERT leaves only this helper. The test is marked as failed but goes on after
        // the call.
        ASSERT_TRUE(GetNameTableFile().WriteTable(t));
    }

    // Members are destroyed in reverse order of declaration, so the application outlives the
    // folder and the resources.
    TestXApp m_app;
    VexaTest::TempFolder m_folder{"names"};
    std::unique_ptr<SV::ResMgr> m_resources;
    SV::ResMgr* m_previous = nullptr;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    short answer = SV::RET_YES;
};

TEST_F(NameTableDialogs, RemovingSelectsTheTitleThatMovesIntoItsPlace)
{
    // Three titles give a middle, a last and an only one to remove, the three cases of what gets
    // selected afterwards.
    Store("A", {Entry("a", "")});
    Store("B", {Entry("b1", ""), Entry("b2", "")});
    Store("C", {Entry("c", "")});
    DlgSelectNameTable dlg(nullptr, SV::String());
    EXPECT_EQ(dlg.GetTitleList()->GetEntryCount(), 3);
    EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled()) << "nothing selected yet";
    WorkNameTable b;
    GetNameTableFile().ReadTable("B", SV::String(), b);
    // SetTable selects the title of the given table and fills the names list, which enables the
    // buttons that need a selection.
    dlg.SetTable(b);
    EXPECT_EQ(dlg.GetTitleList()->GetSelectEntry(), "B");
    EXPECT_EQ(dlg.GetNameList()->GetEntryCount(), 2);
    EXPECT_TRUE(dlg.GetRemoveButton()->IsEnabled());

    // "No" keeps everything.
    answer = SV::RET_NO;
    // The handlers are called directly with a null button, so no click has to be simulated.
    dlg.RemoveTable(nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "C"}));
    // ASSERT is used because the next check reads element 0, which must exist.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "This operation cannot be undone.\nDo you really want to remove this "
                           "name list?");
    answer = SV::RET_YES;
    dlg.RemoveTable(nullptr);
    // B stood at index 1. Once it is gone C has index 1, and C is the title expected as selected
    // and loaded.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(dlg.GetTitleList()->GetSelectEntry(), "C") << "the title that moved into its place";
    EXPECT_EQ(dlg.GetCurrentTable().GetTitle(), "C");
    EXPECT_EQ(dlg.GetNameList()->GetEntry(0), "c");
    // C is now the last of two titles, so nothing moves into its place and the selection falls
    // back to A.
    dlg.RemoveTable(nullptr);
    EXPECT_EQ(dlg.GetTitleList()->GetSelectEntry(), "A") << "the removed one was last";
    // Removing the only title leaves an empty current table and no selection, so the buttons that
    // act on a table are disabled again.
    dlg.RemoveTable(nullptr);
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(dlg.GetCurrentTable().GetTitle(), "");
    EXPECT_EQ(dlg.GetTitleList()->GetEntryCount(), 0);
    EXPECT_FALSE(dlg.GetTitleList()->IsEnabled()) << "an empty titles list is disabled";
    EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled());
    EXPECT_FALSE(dlg.GetRemoveButton()->IsEnabled());
}

TEST_F(NameTableDialogs, NewAndRenamedFreeTablesAreWrittenAtOnce)
{
    Store("A", {Entry("a", "")});
    DlgSelectNameTable dlg(nullptr, SV::String());
    // "New": the free editor, its blank lines dropped.
    answers.OnDialog([](SV::ModalDialog& d) {
        // The callback runs while NewTable is waiting in its modal editor. It plays the user: it
        // checks the kind of editor, fills the fields and presses OK.
        auto* editor = dynamic_cast<DlgEditFreeNameTable*>(&d);
        ASSERT_NE(editor, nullptr) << "a free table for an empty master descriptor";
        editor->GetTitleField()->SetText("Organs");
        // The text holds an empty line and one made of blanks only. Both count as blank, so two of
        // the four lines remain as entries.
        editor->GetNamesField()->SetText("Liver\n\n  \nKidney\n");
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    dlg.NewTable(nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "Organs"}));
    EXPECT_EQ(dlg.GetTitleList()->GetSelectEntry(), "Organs");
    WorkNameTable t;
    // The table is read back from the file to show that it was written without the selection
    // dialog being closed.
    GetNameTableFile().ReadTable("Organs", SV::String(), t);
    EXPECT_EQ(Entries(t), (std::vector<std::string>{"Liver=", "Kidney="}))
        << "blank lines are dropped";

    // "Modify" with a new title: both tables stay in the file.
    answers.OnDialog([](SV::ModalDialog& d) {
        // Only the title field is needed here, so the cast goes to the common editor class. Being
        // a reference cast, it throws if another kind of dialog turns up.
        dynamic_cast<DlgEditNameTable&>(d).GetTitleField()->SetText("Organs 2");
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    // Modify works on the current table, "Organs", which NewTable left selected.
    dlg.ModifyTable(nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "Organs", "Organs 2"}));
    EXPECT_EQ(dlg.GetCurrentTable().GetTitle(), "Organs 2");
}

TEST_F(NameTableDialogs, AcceptRefusesEmptyAndTakenTitles)
{
    // The stored table has no entries, because only its title matters for the refusals.
    Store("Spots", {});
    struct Case
    {
        // The first field is the title the table had before editing. It separates a table that
        // keeps its own title from a new one that takes a title already in use: "Spots" is refused
        // for an untitled table and accepted for the table "Spots" itself. "SPOTS" is refused too,
        // so case makes no difference.
        const char* before;
        const char* typed;
        const char* message; // empty: accepted
    } cases[] = {
        {"", "", "Please enter a title, or click on the Cancel button to abort editing the table."},
        {"", "Spots",
         "The new title is already used by another list. Please type in a unique name."},
        {"", "SPOTS",
         "The new title is already used by another list. Please type in a unique name."},
        {"Spots", "Spots", ""},
        {"", "Fresh", ""},
    };
    for (const Case& c : cases) {
        // The messages are cleared for each case so that the count below covers this case alone.
        messages.clear();
        WorkNameTable t;
        t.SetTitle(c.before);
        DlgEditFreeNameTable editor(nullptr, &t);
        editor.GetTitleField()->SetText(c.typed);
        editor.GetNamesField()->SetText("x");
        // Accept returns 0 when it refuses and 1 when it has stored the table.
        const int32_t accepted = editor.Accept(nullptr);
        if (*c.message) {
            EXPECT_EQ(accepted, 0) << c.typed;
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0], c.message) << c.typed;
        } else {
            EXPECT_EQ(accepted, 1) << c.typed;
            EXPECT_TRUE(messages.empty()) << c.typed;
            EXPECT_TRUE(GetNameTableFile().HasTable(c.typed, SV::String())) << c.typed;
        }
    }
    // The refused cases left nothing in the file, and accepting "Spots" again replaced the table
    // without adding a second one.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Spots", "Fresh"}));
}

TEST_F(NameTableDialogs, WorkTablesTakeTheirNamesFromTheMaster)
{
    // The shared instance is filled through a reference, so the editor finds these entries; the
    // fixture empties it afterwards.
    MasterNameTable& master = RegionMasterNameTable::Instance();
    master.push_back(Entry("Liver", "L7"));
    master.push_back(Entry("Heart", "H2"));
    master.push_back(Entry("Lung", "U1"));
    // The descriptor is taken when all three entries are in. It binds the work table to this
    // master and is needed again below to read the table back.
    const SV::String d = master.GetDescriptorAsString();
    WorkNameTable t;
    t.SetMasterDescriptor(d);
    // "Bone" is not in the master, so it stands for a free entry in a bound table.
    t.GetEntries().push_back(Entry("Bone", ""));
    DlgEditWorkNameTable editor(nullptr, &t);
    SV::MultiListBox* work = editor.GetWorkList();
    SV::MultiListBox* masterList = editor.GetMasterList();
    EXPECT_EQ(masterList->GetEntryCount(), 3);
    EXPECT_TRUE(masterList->HasEntryBitmap(0)) << "master entries carry the mark";
    EXPECT_FALSE(work->HasEntryBitmap(0)) << "a free entry carries none";
    EXPECT_FALSE(editor.GetTakeButton()->IsEnabled());
    EXPECT_FALSE(editor.GetRemoveButton()->IsEnabled());
    EXPECT_TRUE(editor.GetTakeButton()->HasBitmap());

    // "Add": an empty field beeps and adds nothing; a master name is marked,
    // another name is plain; with no line selected both are appended.
    editor.GetNameField()->SetText("");
    EXPECT_EQ(editor.AddName(nullptr), 0);
    editor.GetNameField()->SetText("Heart");
    editor.AddName(nullptr);
    editor.GetNameField()->SetText("Skin");
    editor.AddName(nullptr);
    // The list now holds Bone, Heart and Skin. Heart at index 1 is marked as a master name, Skin
    // at index 2 is not.
    ASSERT_EQ(work->GetEntryCount(), 3);
    EXPECT_TRUE(work->HasEntryBitmap(1));
    EXPECT_FALSE(work->HasEntryBitmap(2));
    EXPECT_EQ(work->GetSelectEntryCount(), 0) << "appended without selection";

    // Taking selected master names inserts them before the selected line,
    // selected.
    work->SelectEntryPos(1);
    // Entries 0 and 2 are Liver and Lung. Leaving out Heart shows that a selection with a gap
    // keeps its order when it is inserted.
    masterList->SelectEntryPos(0);
    masterList->SelectEntryPos(2);
    // The selection handler is called by hand before the state of the Take button is checked.
    editor.MasterSelected(masterList);
    EXPECT_TRUE(editor.GetTakeButton()->IsEnabled());
    editor.InsertSelectedNames(nullptr);
    std::vector<std::string> lines;
    for (uint16_t i = 0; i < work->GetEntryCount(); ++i)
        lines.push_back(work->GetEntry(i).StdString());
    // Heart at index 1 was the selected line, so Liver and Lung take indexes 1 and 2 and push
    // Heart to 3.
    EXPECT_EQ(lines, (std::vector<std::string>{"Bone", "Liver", "Lung", "Heart", "Skin"}));
    // The count of 2 shows that the selection has moved from Heart to the inserted lines. The
    // removal below relies on this: it takes away exactly those two and leaves Bone, Heart and
    // Skin.
    EXPECT_EQ(work->GetSelectEntryCount(), 2);
    EXPECT_TRUE(editor.GetRemoveButton()->IsEnabled());
    // Removing the selected lines.
    editor.RemoveSelectedNames(nullptr);
    EXPECT_EQ(work->GetEntryCount(), 3);
    EXPECT_FALSE(editor.GetRemoveButton()->IsEnabled());

    // Accept stores master names as the master's entries, others as free.
    editor.GetTitleField()->SetText("Mine");
    ASSERT_EQ(editor.Accept(nullptr), 1);
    WorkNameTable stored;
    GetNameTableFile().ReadTable("Mine", d, stored);
    // Heart was typed as a bare name and still comes back with the id H2, which Accept took from
    // the master.
    EXPECT_EQ(Entries(stored), (std::vector<std::string>{"Bone=", "Heart=H2", "Skin="}));

    // The selection dialog of that master lists the bound table and marks
    // its master names.
    DlgSelectNameTable dlg(nullptr, d);
    // "Mine" is the only table bound to this master. Its names are Bone, Heart and Skin, so only
    // the second carries the mark.
    EXPECT_EQ(dlg.GetTitleList()->GetEntryCount(), 1);
    dlg.GetTitleList()->SelectEntryPos(0);
    dlg.TitleSelected(dlg.GetTitleList());
    ASSERT_EQ(dlg.GetNameList()->GetEntryCount(), 3);
    EXPECT_FALSE(dlg.GetNameList()->HasEntryBitmap(0));
    EXPECT_TRUE(dlg.GetNameList()->HasEntryBitmap(1));
    // An empty descriptor asks for free tables. The file holds nothing but the bound "Mine", so
    // this list is empty.
    DlgSelectNameTable freeTables(nullptr, SV::String());
    EXPECT_EQ(freeTables.GetTitleList()->GetEntryCount(), 0) << "bound tables are not free ones";
}

} // namespace VEXA_UNITY_ID
} // namespace
