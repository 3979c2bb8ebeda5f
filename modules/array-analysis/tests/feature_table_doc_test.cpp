// The probe table document: its creation for both names with its texts,
// the variant of the new part, the messages it answers and what each does
// to rows and columns, the changes it announces, its edit menu, its
// window, its exports and their failures, its settings and the default
// columns of the automatic export.
#include "framework/data/default_parameter.h"
#include "graphtable/documents/report_export_parameter.h"
#include "gui/x_key.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace probetabletest;

std::unique_ptr<GridData> NamedGrid(short blocks, short spots)
{
    auto grid = ReplicateGrid(1, blocks, 1, spots, 1);
    grid->SetUrlLink(1, UrlLink(S("Name"), SV::String()));
    return grid;
}

TEST_F(FeatureTableTest, CreatedForBothNamesWithItsTexts)
{
    for (const char* name : {"Array Probe Table", "Slide Probe Table"}) {
        std::unique_ptr<XAppExtension> made(
            CreateFeatureTableDoc(DynamicLibrary(), "zidi2510test", name));
        auto* table = dynamic_cast<FeatureTableDoc*>(made.get());
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(table->XId(), 78);
        EXPECT_EQ(table->GetName().StdString(), "Probe Table");
        EXPECT_TRUE(table->HasAllFlags(FeatureTableDoc::FLAG_EXPORTS_RESULTS));
    }
}

TEST_F(FeatureTableTest, TheVariantOfANewPart)
{
    // Filter in the filter study, slide in the slide study, compare as soon
    // as a compare document is loaded, also in the slide study.
    XData* a = NewData(NamedGrid(2, 2));
    EXPECT_NE(dynamic_cast<ArrayFeatureTableDocData*>(Table(a)), nullptr);
    UseStudy(slide);
    XData* b = NewData(NamedGrid(2, 2));
    EXPECT_NE(dynamic_cast<SlideFeatureTableDocData*>(Table(b)), nullptr);
    LoadCompareDocument();
    XData* c = NewData(NamedGrid(2, 2));
    EXPECT_NE(dynamic_cast<CompareFeatureTableDocData*>(Table(c)), nullptr);
    EXPECT_NE(dynamic_cast<ArrayFeatureTableDocData*>(Table(a)), nullptr) << "parts stay as made";
    // Without an array part: no rows, no error.
    XData* none = NewData(nullptr);
    ASSERT_NE(Table(none), nullptr);
    EXPECT_EQ(Table(none)->GetRowCount(), 0);
}

TEST_F(FeatureTableTest, MessagesRebuildRowsAndColumns)
{
    // Each message against a changed array (fewer probes, a renamed link):
    // whether it answers, rebuilds the rows, rebuilds the columns, and
    // whether the table announces (78, 8).
    struct Case
    {
        short sender;
        int message;
        XParam flags;
        XParam answer;
        bool rows;
        bool columns;
    };
    const Case cases[] = {
        {70, 8, 0x10000, 1, true, false},  {70, 8, 0x40, 1, true, false},
        {70, 8, 0x10, 1, true, true},      {70, 8, 0x20000, 1, false, true},
        {70, 8, 0x40000, 1, false, false}, {70, 8, 0, 1, false, false},
        {70, 1, 0x3, 1, false, false},     {70, 3, 0x10, 0, false, false},
        {71, 8, 0x1, 1, true, true},       {71, 8, 0, 1, false, false},
        {71, 1002, 0, 1, true, true},      {71, 5, 0, 0, false, false},
        {72, 1, 0, 1, false, false},       {77, 1, 0, 1, false, false},
        {72, 8, 0, 0, false, false},       {10, 2, 0, 1, false, false},
        {55, 8, 0x10, 0, false, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        ++k;
        XData* data = NewData(NamedGrid(1, 4));
        FeatureTableDocData* table = Table(data);
        ASSERT_EQ(table->GetRowCount(), 4);
        GridData& grid = Grid(data);
        auto fewer = std::make_shared<ArrayFeatureList>();
        fewer->AddFeature(grid.GetFeatureList()->GetFeature(1));
        grid.SetFeatureList(fewer);
        grid.SetUrlLink(1, UrlLink(S("Renamed"), SV::String()));
        const int announced = listener->Count(78, 8);
        EXPECT_EQ(doc->ReceiveMessage(c.sender, c.message, c.flags, data), c.answer) << k;
        EXPECT_EQ(table->GetRowCount(), c.rows ? 1 : 4) << k;
        EXPECT_EQ(Column(data, 12).GetName().StdString(), c.columns ? "Renamed" : "Name") << k;
        EXPECT_EQ(listener->Count(78, 8) - announced, c.rows ? 1 : 0) << k;
        EXPECT_TRUE(table->HasPendingChanges(~0u) == false) << k;
    }
}

TEST_F(FeatureTableTest, RowsOfADroppedFeatureListShowNothing)
{
    // The array builds new probes (its old ones may point at spots that are
    // gone): until the message that rebuilds the rows arrives, the rows
    // show empty cells and select nothing.
    XData* data = NewData(NamedGrid(1, 3));
    FeatureTableDocData* table = Table(data);
    const XColumn& name = Column(data, 12);
    Grid(data).GetFeatureList()->GetFeature(0)->GetRepeatDot(0)->SetName(S("first"));
    EXPECT_EQ(CellText(*table, name, 0), "first");
    Grid(data).InitFeatureList();
    EXPECT_EQ(CellText(*table, name, 0), "");
    EXPECT_EQ(CellText(*table, Column(data, 48), 0), "");
    table->EditSelectAll(nullptr);
    EXPECT_EQ(Grid(data).SelCount(3), 0);
    EXPECT_EQ(doc->ReceiveMessage(70, 8, 0x10000, data), 1);
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(CellText(*table, name, 0), "first");
}

TEST_F(FeatureTableTest, TheEditMenu)
{
    // Copy content and unselect need a selected row, select all a row that
    // is not; cut, copy, paste and delete are never offered.
    XData* data = NewData(NamedGrid(1, 3));
    FeatureTableDocData* table = Table(data);
    SV::Menu menu;
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, S("item"));
    auto enabled = [&] {
        table->EditActivate(&menu);
        std::string s;
        for (uint16_t id = 1203; id <= 1209; ++id)
            s += menu.IsItemEnabled(id) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "0000100");
    table->EditSelectAll(nullptr);
    EXPECT_EQ(enabled(), "0000011");
    ReportInterface* report = table->GetReportInterface();
    report->NotifySelectionWillChange();
    report->DoSelectCell(Column(data, 12), table->GetRowDataAtIndex(1), false);
    report->NotifySelectionChanged();
    EXPECT_EQ(enabled(), "0000111");

    auto* window = dynamic_cast<FeatureTableDocWindow*>(doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetFeatureData(), table);
    XEdit& edit = window->GetEdit();
    EXPECT_FALSE(edit.HasCut());
    EXPECT_FALSE(edit.HasDelete());
    EXPECT_TRUE(edit.HasSelect());
    EXPECT_TRUE(edit.HasUnselect());
    EXPECT_TRUE(edit.HasCopyContent());
    (void)edit.EditCmd(window, 8, nullptr);
    EXPECT_EQ(table->GetRowSelCount(), 0) << "unselect";
    (void)edit.EditCmd(window, 7, nullptr);
    EXPECT_EQ(table->GetRowSelCount(), 3) << "select all";
    window->Invalidate();
    window->Update();
    data->CloseAllWindow(true);
}

TEST_F(FeatureTableTest, ExportFailures)
{
    // No probe part: false without a message. A cancelled options dialog:
    // false, no file, no calculation asked. A file that cannot be made:
    // error 7 with the file name, nothing written.
    XData* data = NewData(NamedGrid(1, 2));
    XData* bare = new XData(&app, 1, false);
    bare->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    EXPECT_FALSE(doc->ExportDoc(*bare, S(dir / "none.txt"), S("Table ASCII File")));
    EXPECT_TRUE(messages.empty());
    delete bare;

    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "cancelled.txt"), S("table ascii file")));
    EXPECT_FALSE(std::filesystem::exists(dir / "cancelled.txt"));
    EXPECT_TRUE(Array(data)->commands.empty());

    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    const std::string missing = dir / "no-such-folder/probes.txt";
    EXPECT_FALSE(doc->ExportDoc(*data, S(missing), S("Table ASCII File")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no-such-folder/probes.txt"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FeatureTableTest, SettingsAndTheAutomaticExport)
{
    // Saving with index 150 (print settings) leaves the table's own keys
    // unwritten; any other index writes them.
    XData* data = NewData(NamedGrid(1, 2));
    doc->SaveConfig(*data, 150);
    const auto keys = [&] { return moduletest::Keys(config, S("Probe Table")); };
    const std::vector<std::string> before = keys();
    EXPECT_EQ(std::count(before.begin(), before.end(), "HeaderRows"), 0);
    doc->SaveConfig(*data, 0);
    const std::vector<std::string> written = keys();
    EXPECT_EQ(std::count(written.begin(), written.end(), "HeaderRows"), 1);
    doc->LoadConfig(*data, 0);
    EXPECT_EQ(Table(data)->GetRowCount(), 2);

    // The automatic export of a new evaluation lists the filter set.
    const ParameterSet set = data->GetParameterSet(S(DefaultParameter::AutoExportName()));
    const TableConfiguredExportParameter exported(set.GetParameterForId(78));
    ASSERT_TRUE(exported.HasData());
    const ReportColumns& columns = exported.GetColumnList();
    ASSERT_EQ(columns.GetCount(), 21);
    EXPECT_EQ(columns.GetEntry(7)->Id(), 4);
    EXPECT_EQ(columns.GetEntry(20)->Id(), 70);
}

TEST_F(FeatureTableTest, ChangesAnnouncedToAll)
{
    // A row rebuild announces (78, 8); a selection change sends 1001 to the
    // array and (78, 1) to all; the current spot's probe row is scrolled to
    // once the table has a window.
    XData* data = NewData(NamedGrid(1, 3));
    FeatureTableDocData* table = Table(data);
    listener->heard.clear();
    table->UpdateChanges(FeatureTableDocData::CHG_ROWS);
    EXPECT_EQ(listener->Count(78, 8), 1);
    EXPECT_EQ(listener->Count(78, 1), 0);
    table->UpdateChanges(FeatureTableDocData::CHG_SELECTION);
    EXPECT_EQ(listener->Count(78, 1), 1);
    EXPECT_EQ(Array(data)->commands, std::vector<int>{1001});
    XDocWin* window = doc->NewDocWin(data);
    ASSERT_NE(window, nullptr);
    const ArrayFeature* probe = Grid(data).GetFeatureList()->GetFeature(2).get();
    probe->GetRepeatDot(0)->Select(true);
    Grid(data).SetFirstSelectedDot(probe->GetRepeatDot(0));
    EXPECT_EQ(doc->ReceiveMessage(70, 1, 0x1, data), 1);
    EXPECT_TRUE(table->GetReportInterface()->IsRowSelected(table->GetRowDataAtIndex(2), 2))
        << "the probe of the selected spot";
    data->CloseAllWindow(true);
}

} // namespace VEXA_UNITY_ID
} // namespace
