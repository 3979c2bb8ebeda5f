// The differences of an imported master name table: the tables written by
// Python, read by the program's reader, compared with a Python model of
// the four passes; the list of the changes dialog.

#include "data2d/names/name_table.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/master_table_compare.h"
#include "modules/audit-trail/master_table_text.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;

// The script writes a "-current" and a "-new" file per case into the folder and prints the lines
// its own model expects. Every case is then checked twice: through the list MasterTableDifferences
// returns and through the entries the dialog shows, both in the order the script printed.
TEST(MasterTableChanges, EqualAPythonModelOfTheFourPasses)
{
    VexaTest::TempFolder dir("glp-compare");
    std::string error;
    const std::vector<std::string> out = RunPython("table_changes.py", {dir.Path()}, &error);
    if (out.empty()) GTEST_SKIP() << error;
    std::map<std::string, std::vector<std::string>> expected;
    std::string current;
    // A line "case liver" opens the case "liver" (the text from index 5 on), and the lines after
    // it are its expected differences. The subscript alone creates the entry, so a case without
    // differences still stands in the map with an empty list and counts among the six.
    for (const std::string& line : out) {
        if (line.rfind("case ", 0) == 0)
            expected[current = line.substr(5)];
        else
            expected[current].push_back(line);
    }
    ASSERT_EQ(expected.size(), 6u);
    // One result spelled out by hand ties the model down: if the script and the program shared a
    // misreading, comparing them with each other would not show it.
    EXPECT_EQ(expected.at("liver"), std::vector<std::string>{"changed: 5, Liver becomes 7, Liver"});

    SV::TestSupport::EnsureApplication();
    SV::ResMgr resources("vxglp510test");
    // The dialog takes its texts from this manager. It is a local of the test, which is why the
    // previous one is kept here and put back on the last line.
    SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
    for (const auto& [name, lines] : expected) {
        SCOPED_TRACE(name);
        MasterNameTable oldTable, newTable;
        ASSERT_EQ(ReadMasterTableText(S(dir / (name + "-current.txt")), oldTable), XERR_NONE);
        ASSERT_EQ(ReadMasterTableText(S(dir / (name + "-new.txt")), newTable), XERR_NONE);
        std::vector<std::string> got;
        // The new table comes first, the current one second. Swapped, the liver case would read as
        // 7 becoming 5, and added and deleted entries would trade places.
        for (const SV::String& line : MasterTableDifferences(newTable, oldTable))
            got.push_back(line.StdString());
        EXPECT_EQ(got, lines);

        DlgMasterTableChanges dialog(nullptr);
        EXPECT_EQ(dialog.GetText(), S("Changes in Master Nametable"));
        EXPECT_EQ(dialog.CompareTables(newTable, oldTable), !lines.empty())
            << "identical entries under another table name are no change";
        // This has to be an ASSERT: the loop below uses one index for both lists and may only run
        // when they are equally long.
        ASSERT_EQ(dialog.GetList().GetEntryCount(), lines.size());
        for (uint16_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(dialog.GetList().GetEntry(i).StdString(), lines[i]);
    }
    SV::Resource::SetResManager(previous);
}

TEST(MasterTableChanges, AMissingNameMeetsTheEmptyEntry)
{
    // A current entry without a name finds the empty entry in a table that
    // lacks it: same (empty) name, another id.
    MasterNameTable oldTable, newTable;
    oldTable.push_back(NameTable::Entry(S(""), S("5")));
    newTable.push_back(NameTable::Entry(S("Liver"), S("7")));
    std::vector<std::string> got;
    for (const SV::String& line : MasterTableDifferences(newTable, oldTable))
        got.push_back(line.StdString());
    // The entry 5 without a name is reported twice. It is not in the new table, so it counts as
    // deleted; its empty name then matches the empty entry with the empty id, which gives
    // "changed: 5,  becomes , ". Liver is unknown to the old table and comes last as added.
    EXPECT_EQ(got, (std::vector<std::string>{"deleted: 5, ", "changed: 5,  becomes , ",
                                             "added: 7, Liver"}));
}

// The hooks answer all dialogs from the variables file, filter and changesAnswer, which they hold
// by reference. Each step therefore sets these first and then calls the import or export. The
// steps build on each other: the remembered folders and filters checked at the end come from the
// earlier calls.
TEST(MasterTableImport, ConfirmedDifferencesReplaceTheTableAndTheDialogsRememberTheirFolders)
{
    VexaTest::TempFolder dir("glp-import");
    std::string error;
    if (RunPython("table_changes.py", {dir.Path()}, &error).empty()) GTEST_SKIP() << error;
    SV::TestSupport::EnsureApplication();
    GlpControl control(DynamicLibrary(), "vxglp510test", "GxP Control");
    SV::ResMgr* previous = control.SetResManager();
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, titles, folders;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_OK);
    });
    std::string file;
    std::string filter;
    answers.OnFileDialog([&](SV::FileDialog& d) {
        // Title, folder and filter are noted before the cancel branch, so a cancelled dialog
        // leaves its record too. The last checks of the test depend on that.
        titles.push_back(d.GetText().StdString());
        folders.push_back(d.GetPath().StdString() + "|" + d.GetCurFilter().StdString());
        // An empty file name stands for a user who cancels.
        if (file.empty()) {
            d.Cancel();
            return;
        }
        if (!filter.empty()) {
            EXPECT_TRUE(d.SelectFilter(S(filter)));
        }
        d.SelectFile(S(file));
        EXPECT_TRUE(d.Accept());
    });
    short changesAnswer = SV::RET_OK;
    std::vector<size_t> listed;
    answers.OnDialog([&](SV::ModalDialog& d) {
        // The cast is to a reference, so a modal dialog of another type throws instead of being
        // answered unnoticed.
        listed.push_back(dynamic_cast<DlgMasterTableChanges&>(d).GetList().GetEntryCount());
        d.EndDialog(changesAnswer);
    });

    MasterNameTable table;
    ASSERT_EQ(ReadMasterTableText(S(dir / "liver-current.txt"), table), XERR_NONE);
    const MasterNameTable before = table;

    // Cancelled file dialog: nothing.
    EXPECT_FALSE(ImportMasterNameTable(control, nullptr, table));
    // Identical entries under another name: the message, the table kept.
    file = dir / "identical-new.txt";
    // A table of its own, so that the liver table stays as read for the steps after this one.
    MasterNameTable identical;
    ASSERT_EQ(ReadMasterTableText(S(dir / "identical-current.txt"), identical), XERR_NONE);
    EXPECT_FALSE(ImportMasterNameTable(control, nullptr, identical));
    // Exactly one message so far also shows that the cancelled file dialog before it brought up
    // none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No changes applied to master nametable. Both tables are identical.");
    EXPECT_EQ(identical.GetName(), S("Organs"));
    // The changes cancelled: kept; confirmed: replaced with name, id, entries.
    file = dir / "liver-new.txt";
    filter = "Table ASCII File";
    changesAnswer = SV::RET_CANCEL;
    EXPECT_FALSE(ImportMasterNameTable(control, nullptr, table));
    EXPECT_EQ(table.GetName(), before.GetName());
    EXPECT_EQ(table[0].GetId(), S("5"));
    changesAnswer = SV::RET_OK;
    EXPECT_TRUE(ImportMasterNameTable(control, nullptr, table));
    EXPECT_EQ(table.GetName(), S("Other liver"));
    EXPECT_EQ(table[0].GetId(), S("7"));
    // One listed difference for the cancelled and one for the confirmed import. The identical
    // tables add no number, so their import opened no changes dialog.
    EXPECT_EQ(listed, (std::vector<size_t>{1, 1}));
    // Index 2 holds the memory of the import and index 3 that of the export. The path is the
    // folder with the pattern of the chosen filter, without the name of the picked file.
    EXPECT_EQ(control.GetCurrentPath(2).StdString(), dir.Path() + "/*.txt");
    EXPECT_EQ(control.GetCurrentFilter(2), S("Table ASCII File"));

    // Export: written as Python reads it; its own memory.
    file = dir / "out.csv";
    filter = "CSV File";
    EXPECT_TRUE(ExportMasterNameTable(control, nullptr, table));
    EXPECT_EQ(control.GetCurrentFilter(3), S("CSV File"));
    EXPECT_EQ(control.GetCurrentFilter(2), S("Table ASCII File"));
    const std::vector<std::string> rows =
        RunPython("name_tables.py", {"read", dir / "out.csv"}, &error);
    ASSERT_EQ(rows.size(), 2u) << error;
    // The script prints id and name as hex bytes: 37 is the character 7, and 4c 69 76 65 72 spells
    // Liver.
    EXPECT_EQ(rows[0], "entry 37 4c69766572"); // 7, Liver
    // The next dialogs of each kind open where the last one of the kind ended.
    file.clear();
    EXPECT_FALSE(ImportMasterNameTable(control, nullptr, table));
    EXPECT_FALSE(ExportMasterNameTable(control, nullptr, table));
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[titles.size() - 2], "Import Master Name Table");
    EXPECT_EQ(titles.back(), "Export Master Name Table");
    // The last two records belong to the two cancelled dialogs, import before export. The bar in
    // the search text makes sure that the filter part matches and not a piece of the folder.
    EXPECT_NE(folders[folders.size() - 2].find("|Table ASCII File"), std::string::npos);
    EXPECT_NE(folders.back().find("|CSV File"), std::string::npos);
    SV::Resource::SetResManager(previous);
}

} // namespace VEXA_UNITY_ID
} // namespace
