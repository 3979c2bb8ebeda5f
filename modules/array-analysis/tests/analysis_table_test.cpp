// The analysis table: its creation and kinds, its rows against a Python
// model of the filter over the exported whole table, the manual marks, a
// clause on the second channel through save and open, the sort as a strict
// weak order with its tie-break in grid order, the update bits and the
// messages, its storage and settings, and its exports (text by csv, Excel
// by xlrd, an empty table's header, a failed write that keeps the old file).
#include "array/grid/grid_spotting_matrix.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/extension/x_app_ext_factory.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/tests/analysis_table_fixture.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/menu.h"
#include "testing/strict_weak_order.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace analysistabletest;

// The analysis table's part of an evaluation file (block 77).
struct TableBlock : XLoadData
{
    AnalysisTableDocData& part;
    explicit TableBlock(AnalysisTableDocData& p) : part(p) {}
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(77, XLoadList::RegisterLink([this](XLoadList* l, short m, void* u) {
                             part.Registrate(l, m, u);
                         }));
    }
};

std::shared_ptr<AndDotConditionCollection> Clauses(std::vector<DotConditionPtr> clauses)
{
    auto list = std::make_shared<AndDotConditionCollection>();
    list->GetItems() = std::move(clauses);
    return list;
}

TEST_F(AnalysisTableTest, MadeByNameWithTheKindOfItsStudy)
{
    // The factory makes the table for its name in any case; its texts come
    // from its resources. A new part is a filter, slide or compare table as
    // the study and a loaded compare document say, and stays so.
    std::unique_ptr<XAppExtension> made(
        ArrayAnalysis::CreateExtension(DynamicLibrary(), "zidi2510test", "array analysis TABLE"));
    auto* table = dynamic_cast<AnalysisTableDoc*>(made.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->XId(), 77);
    EXPECT_EQ(table->GetName().StdString(), "Analysis Table");
    EXPECT_TRUE(table->HasAllFlags(AnalysisTableDoc::FLAG_EXPORTS_RESULTS));

    XData* a = NewData(NamedValueGrid(1, 2, 2));
    EXPECT_NE(dynamic_cast<ArrayAnalysisTableDocData*>(Table(a)), nullptr);
    EXPECT_EQ(Table(a)->GetRowCount(), 4);
    UseStudy(slide);
    XData* b = NewData(NamedValueGrid(1, 2, 2, 2));
    EXPECT_NE(dynamic_cast<SlideAnalysisTableDocData*>(Table(b)), nullptr);
    LoadCompareDocument();
    XData* c = NewData(NamedValueGrid(1, 2, 2));
    EXPECT_NE(dynamic_cast<CompareAnalysisTableDocData*>(Table(c)), nullptr);
    EXPECT_NE(dynamic_cast<ArrayAnalysisTableDocData*>(Table(a)), nullptr) << "parts stay as made";
    XData* none = NewData(nullptr);
    ASSERT_NE(Table(none), nullptr);
    EXPECT_EQ(Table(none)->GetRowCount(), 0) << "no grid: no rows";
    EXPECT_EQ(Table(none)->GetReportInterface()->InitRows(Table(none)->GetRowList()), 0);
}

TEST_F(AnalysisTableTest, RowsAreWhatAPythonModelOfTheFilterKeeps)
{
    // 48 spots of every type, some of bad quality, some inserted or removed
    // by hand. The whole table is exported first; then for each filter the
    // filtered table's names must be the spots the model accepts on the
    // whole table's cells. Thresholds equal to cells test the equality.
    XData* data = NewData(NamedValueGrid(3, 4, 4));
    AnalysisTableDocData* table = Table(data);
    ShowEveryColumn(data);
    const std::string full = dir / "full.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(full), S("Table ASCII File")));
    ASSERT_EQ(table->GetRowCount(), 48);

    const std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    for (size_t i = 0; i < dots.size(); ++i) {
        GridDot& d = *dots[i];
        if (i % 11 == 1) d.SetFlags(GridEntry::EMPTY, true);
        if (i % 11 == 2) d.SetFlags(GridEntry::GUIDE, true);
        if (i % 11 == 3) d.SetBkg(true);
        if (i % 11 == 4) d.SetRef(true);
        if (i % 7 == 5) d.GetValues(0).SetQuality(1);
        if (i % 9 == 6) d.SetManualInAnalysisResult(true);
        if (i % 13 == 7) d.SetManualNotInAnalysisResult(true);
    }
    const std::string spots = dir / "spots.txt";
    {
        std::ofstream out(spots);
        for (const GridDot* d : dots)
            out << d->GetName().StdString() << ' ' << d->GetFlags() << ' ' << d->HasBadQuality(-1)
                << ' ' << d->IsManualInAnalysisResult() << ' ' << d->IsManualNotInAnalysisResult()
                << '\n';
    }
    const XColumn& integral = Column(data, 4);
    const XColumn& net = Column(data, 8);
    const XColumn& normalized = Column(data, 61);
    // Spot 5's values: thresholds the cells equal.
    const double net5 = dots[5]->GetValues(0).GetIntegralMinusBkg();
    const double integral9 = dots[9]->GetValues(0).GetIntegral();
    struct Case
    {
        const char* what;
        uint16_t types;
        short quality;
        std::vector<std::vector<std::pair<char, std::pair<const XColumn*, double>>>> alternatives;
    };
    const Case cases[] = {
        {"nothing excluded, no alternatives", 0, 0, {}},
        {"one clause at a cell's value", 0, 0, {{{'<', {&net, net5}}}}},
        {"two alternatives of two clauses",
         0x0300,
         0xFF,
         {{{'>', {&integral, integral9}}, {'<', {&net, 900}}}, {{'>', {&normalized, 4.0}}}}},
        {"background and reference", 0x3000, 0, {{{'>', {&net, 300}}}}},
        {"an impossible clause", 0x0100, 0xFF, {{{'>', {&integral, 1e6}}}}},
    };
    for (const Case& c : cases) {
        ArrayAnalysisFilter& filter = table->GetFilter();
        filter.SetExclusion(GridDotFilter(c.types, c.quality));
        filter.GetAlternatives().GetItems().clear();
        const std::string spec = dir / "filter.txt";
        std::ofstream out(spec);
        out << "exclude\t" << c.types << '\t' << c.quality << '\n';
        for (const auto& alternative : c.alternatives) {
            out << "or\n";
            std::vector<DotConditionPtr> clauses;
            for (const auto& [op, clause] : alternative) {
                const auto& [column, threshold] = clause;
                if (op == '<')
                    clauses.push_back(
                        std::make_shared<DotCellValueBelowCondition>(*column, threshold));
                else
                    clauses.push_back(
                        std::make_shared<DotCellValueAboveCondition>(*column, threshold));
                char text[64];
                std::snprintf(text, sizeof text, "%.17g", threshold);
                out << "clause\t" << column->GetHeader().StdString() << '\t'
                    << (op == '<' ? "<=" : ">=") << '\t' << text << '\n';
            }
            filter.GetAlternatives().GetItems().push_back(Clauses(clauses));
        }
        out.close();
        table->Update(AnalysisTableDocData::UPDATE_FILTER);
        const std::string filtered = dir / "filtered.txt";
        ASSERT_TRUE(doc->ExportDoc(*data, S(filtered), S("Table ASCII File"))) << c.what;
        const std::string result =
            RunScript("analysis_filter_check.py",
                      "'" + spots + "' '" + full + "' '" + spec + "' '" + filtered + "'");
        EXPECT_EQ(result.find('\n'), result.size() - 1) << c.what << ": " << result;
        EXPECT_EQ(result.rfind("checked 48 spots", 0), 0u) << c.what << ": " << result;
    }
}

TEST_F(AnalysisTableTest, ManualMarksOfTheSelectedSpots)
{
    // Only selected spots change; inserting twice changes nothing the
    // second time; inserting a removed spot makes it inserted; clearing
    // needs a mark. Each visit answers the spots it changed.
    XData* data = NewData(NamedValueGrid(1, 2, 2));
    GridData& grid = Grid(data);
    const std::vector<GridDot*> dots = gridtest::Dots(grid);
    dots[0]->Select(true);
    dots[1]->Select(true);
    dots[1]->SetManualNotInAnalysisResult(true);
    dots[2]->SetManualNotInAnalysisResult(true);
    auto words = [&] {
        std::string s;
        for (const GridDot* d : dots)
            s += d->IsManualInAnalysisResult() ? 'I' : d->IsManualNotInAnalysisResult() ? 'R' : '-';
        return s;
    };
    InsertSelectionToAnalysisVisitor insert;
    RemoveSelectionFromAnalysisVisitor remove;
    ClearSelectionFromAnalysisVisitor clear;
    EXPECT_EQ(grid.Accept(insert), 2);
    EXPECT_EQ(words(), "IIR-");
    EXPECT_EQ(grid.Accept(insert), 0) << "inserted twice counts once";
    EXPECT_EQ(grid.Accept(remove), 2);
    EXPECT_EQ(words(), "RRR-");
    EXPECT_EQ(grid.Accept(clear), 2);
    EXPECT_EQ(words(), "--R-");
    EXPECT_EQ(grid.Accept(clear), 0);
    Table(data)->Update(AnalysisTableDocData::UPDATE_FILTER);
    EXPECT_EQ(RowNames(data), (std::vector<std::string>{"S0", "S1", "S3"}));
}

TEST_F(AnalysisTableTest, ASecondChannelClauseAfterSaveAndOpen)
{
    // On a slide, a clause made on channel 2 of the integral keeps testing
    // channel 2 once the table is stored and read into another evaluation.
    UseStudy(slide);
    XData* data = NewData(NamedValueGrid(1, 3, 3, 2));
    AnalysisTableDocData* table = Table(data);
    const XColumn& integral = Column(data, 4);
    ASSERT_EQ(integral.GetSubCount(), 2);
    integral.SetSubId(1);
    // Channel 2 holds 1100 and more, channel 1 less than 1100.
    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueAboveCondition>(integral, 1300)})};
    integral.SetSubId(0);
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    const std::vector<std::string> rows = RowNames(data);
    ASSERT_FALSE(rows.empty());
    ASSERT_LT(rows.size(), 9u);

    const std::string path = dir / "slide.vdx";
    {
        TableBlock block(*table);
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&block), XERR_NONE);
    }
    XData* again = NewData(NamedValueGrid(1, 3, 3, 2));
    {
        TableBlock block(*Table(again));
        XLoader reader(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&block), XERR_NONE);
    }
    Table(again)->InitData(*again, INITDATA_LOADED);
    EXPECT_EQ(RowNames(again), rows);
}

TEST_F(AnalysisTableTest, TheSortIsAStrictWeakOrderWithTiesInGridOrder)
{
    // Random rows with many equal cells: every sort column compares as a
    // strict weak order. The label sorts by the spots' serial indexes;
    // equal cells stay in grid order, also after sorting again.
    XData* data = NewData(NamedValueGrid(2, 4, 5));
    AnalysisTableDocData* table = Table(data);
    const std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    std::mt19937 random(7);
    for (GridDot* d : dots)
        SetSpot(*d, 0, double(random() % 4) * 100, 10, 1, double(random() % 3));
    dots[3]->GetValues(0).SetIntegral(1e100);
    dots[4]->GetValues(0).SetIntegral(-1e100);
    table->Update(AnalysisTableDocData::UPDATE_ROWS);
    AnalysisTableReportInterface* report = table->GetAnalysisReport();
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < table->GetRowCount(); ++i)
        rows.push_back(table->GetRowDataAtIndex(i));
    std::shuffle(rows.begin(), rows.end(), random);
    rows.resize(40);
    for (const unsigned short id : {4, 8, 61, 2, 23, 24, 12, 39, 1}) {
        const XColumn& column = Column(data, id);
        for (const int direction : {1, -1}) {
            auto compare = [&](int32_t a, int32_t b) {
                CellValue ka(column.GetCellType(), 0, 0), kb(column.GetCellType(), 0, 0);
                report->GetCellValue(column, a, ka);
                report->GetCellValue(column, b, kb);
                return report->DoCompareKeyedRows(column, a, ka, b, kb, direction);
            };
            EXPECT_EQ(VexaTest::StrictWeakOrderViolation(rows, compare), "")
                << "column " << id << " direction " << direction;
        }
        auto plain = [&](int32_t a, int32_t b) { return report->DoCompareCell(column, a, b); };
        EXPECT_EQ(VexaTest::StrictWeakOrderViolation(rows, plain), "") << "column " << id;
    }

    auto serial = [&](int32_t i) {
        const GridDot* d = report->GetRowDot(table->GetRowDataAtIndex(i));
        return std::vector<int32_t>{d->GetSerialIndex(2, true), d->GetSerialIndex(1, true),
                                    d->GetSerialIndex(0, true)};
    };
    ASSERT_TRUE(table->SortBy(2, 0, -1));
    for (int32_t i = 1; i < table->GetRowCount(); ++i)
        EXPECT_GT(serial(i - 1), serial(i)) << "label descending, row " << i;
    ASSERT_TRUE(table->SortBy(4, 0, 1));
    auto checkTies = [&] {
        for (int32_t i = 1; i < table->GetRowCount(); ++i) {
            const GridDot* a = report->GetRowDot(table->GetRowDataAtIndex(i - 1));
            const GridDot* b = report->GetRowDot(table->GetRowDataAtIndex(i));
            const double va = a->GetValues(0).GetIntegral(), vb = b->GetValues(0).GetIntegral();
            EXPECT_LE(va, vb) << i;
            if (va == vb) {
                EXPECT_LT(serial(i - 1), serial(i)) << "equal cells in grid order " << i;
            }
        }
    };
    checkTies();
    EXPECT_EQ(table->GetRowDataAtIndex(table->GetRowCount() - 1), report->GetDotRowData(*dots[3]))
        << "\"--\" last";
    EXPECT_EQ(table->GetRowDataAtIndex(0), report->GetDotRowData(*dots[4])) << "\"not def.\" first";
    table->Update(AnalysisTableDocData::UPDATE_ROWS);
    checkTies();
    // The row number column numbers the rows as shown.
    const XColumn& number = Column(data, 1);
    for (int32_t i = 0; i < table->GetRowCount(); ++i)
        EXPECT_EQ(number.GetCellText(table->GetRowDataAtIndex(i), report).StdString(),
                  std::to_string(i + 1));
}

TEST_F(AnalysisTableTest, UpdateBitsAndWhatTheyAnnounce)
{
    // 0x2 rebuilds, repaints, marks the data dirty and sends (77, 8), not
    // the command 1001; 0x1 sends 1001 and (77, 1); 0x80 with a window
    // selects the rows of the selected spots.
    XData* data = NewData(NamedValueGrid(1, 2, 3));
    AnalysisTableDocData* table = Table(data);
    table->ClearDirty();
    listener->heard.clear();
    Array(data)->commands.clear();
    Grid(data).GetFirstSelectedDot();
    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueBelowCondition>(Column(data, 4), 150)})};
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_TRUE(table->IsDirty());
    EXPECT_EQ(listener->Count(77, 8), 1);
    EXPECT_EQ(listener->Count(77, 1), 0);
    EXPECT_TRUE(Array(data)->commands.empty());
    table->Update(AnalysisTableDocData::UPDATE_SELECTION);
    EXPECT_EQ(Array(data)->commands, std::vector<int>{1001});
    EXPECT_EQ(listener->Count(77, 1), 1);
    EXPECT_EQ(listener->Count(77, 8), 1);
    EXPECT_FALSE(table->HasPendingFlags(~0));

    XDocWin* window = doc->NewDocWin(data);
    ASSERT_NE(window, nullptr);
    const std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    table->GetFilter().GetAlternatives().GetItems().clear();
    table->Update(AnalysisTableDocData::UPDATE_ROWS);
    dots[4]->Select(true);
    Grid(data).SetFirstSelectedDot(dots[4]);
    EXPECT_EQ(doc->ReceiveMessage(70, 1, 0x1, data), 1);
    const int32_t row = table->GetAnalysisReport()->GetRowPosition(
        table->GetAnalysisReport()->GetDotRowData(*dots[4]));
    ASSERT_GE(row, 0);
    EXPECT_TRUE(table->GetRowList()[row].IsSelected());
    EXPECT_EQ(table->GetRowSelCount(), 1);
    data->CloseAllWindow(true);
}

TEST_F(AnalysisTableTest, MessagesTheTableAnswers)
{
    // Each message against an array whose spots changed: the answer,
    // whether the rows are rebuilt (one spot removed by hand shows) and
    // whether the table announces (77, 8).
    struct Case
    {
        short sender;
        int message;
        XParam flags;
        XParam answer;
        bool rows;
    };
    const Case cases[] = {
        {70, 8, 0x10000, 1, true},  {70, 8, 0x40, 1, true},     {70, 8, 0x10, 1, true},
        {70, 8, 0x20000, 1, false}, {70, 8, 0x40000, 1, false}, {70, 8, 0, 1, false},
        {70, 1, 0x3, 1, false},     {70, 3, 0x10, 0, false},    {71, 8, 0, 1, true},
        {71, 1003, 0, 1, true},     {71, 5, 0, 0, false},       {72, 1, 0, 1, false},
        {79, 1, 0, 1, false},       {72, 8, 0, 0, false},       {10, 2, 0, 1, false},
        {55, 8, 0x10, 0, false},    {77, 8, 0, 0, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        ++k;
        XData* data = NewData(NamedValueGrid(1, 1, 4));
        AnalysisTableDocData* table = Table(data);
        ASSERT_EQ(table->GetRowCount(), 4);
        gridtest::Dots(Grid(data))[2]->SetManualNotInAnalysisResult(true);
        const int announced = listener->Count(77, 8);
        EXPECT_EQ(doc->ReceiveMessage(c.sender, c.message, c.flags, data), c.answer) << k;
        EXPECT_EQ(table->GetRowCount(), c.rows ? 3 : 4) << k;
        EXPECT_EQ(listener->Count(77, 8) - announced, c.rows ? 1 : 0) << k;
        EXPECT_FALSE(table->HasPendingFlags(~0)) << k;
    }
}

TEST_F(AnalysisTableTest, ColumnChangesRebuildOnlyForAClausesColumn)
{
    // A changed column that a clause uses rebuilds the rows with the new
    // settings; another column only marks the data changed.
    XData* data = NewData(NamedValueGrid(1, 1, 4));
    AnalysisTableDocData* table = Table(data);
    XColumn& net = Column(data, 8);
    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueAboveCondition>(net, 0)})};
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    listener->heard.clear();
    table->ClearDirty();
    table->GetReportInterface()->NotifyColumnChanged(Column(data, 4));
    EXPECT_TRUE(table->IsDirty());
    EXPECT_EQ(listener->Count(77, 8), 0);
    net.ChangePrecision(5);
    table->GetReportInterface()->NotifyColumnChanged(net);
    EXPECT_EQ(listener->Count(77, 8), 1);
    const auto* list = dynamic_cast<const DotConditionCollection*>(
        table->GetFilter().GetAlternatives().GetItem(0).get());
    ASSERT_NE(list, nullptr) << "an alternative is a list of clauses";
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0)->GetText(*table).StdString(), "Integral-Bkg >= 0.00000");
}

TEST_F(AnalysisTableTest, CompareValueColumnsWithoutElementalData)
{
    // Without elemental data both sides show channel 0: sub-column 0 the
    // spot's value, sub-column 1 its compare spot's; a spot without compare
    // spot leaves the client cell empty. The sub-column slot is given back.
    LoadCompareDocument();
    auto mine = NamedValueGrid(1, 1, 3);
    auto theirs = NamedValueGrid(1, 1, 3);
    const std::vector<GridDot*> a = gridtest::Dots(*mine), b = gridtest::Dots(*theirs);
    for (size_t i = 0; i < b.size(); ++i)
        b[i]->GetValues(0).SetIntegral(5000.0 + double(i));
    a[0]->GetOwner()->SetCompareGrid(b[0]->GetOwner());
    XData* data = NewData(std::move(mine));
    AnalysisTableDocData* table = Table(data);
    auto* report = dynamic_cast<CompareAnalysisReportInterface*>(table->GetReportInterface());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetMasterChannel(), 0);
    EXPECT_EQ(report->GetClientChannel(), 0);
    ASSERT_EQ(table->GetRowCount(), 3);
    XColumn integral(4, CellValue::TYPE_DOUBLE, S("Integral"), 0, 1, 10, 0x4);
    integral.SetSubCount(2);
    for (const short sub : {0, 1}) {
        integral.SetSubId(sub);
        CellValue cell(CellValue::TYPE_DOUBLE, 0, 0);
        report->GetCellValue(integral, report->GetDotRowData(*a[1]), cell);
        EXPECT_EQ(double(cell), sub == 0 ? a[1]->GetValues(0).GetIntegral() : 5001.0) << sub;
        EXPECT_EQ(integral.GetSubId(), sub);
    }
    EXPECT_EQ(report->GetSubHeaderText(integral).StdString(), "Client");
}

TEST_F(AnalysisTableTest, StoredUnderItsOwnTagsAndSettings)
{
    // The block holds the filter (1) and the report, print settings and
    // export parameter under 101 to 103, as an outside lister reads it. The
    // filter keys of the settings: "65535" reads as 0xFF00, "511" as 0x00FF;
    // written back as decimal numbers (Python's configparser reads them);
    // saving the print settings alone (150) leaves them unwritten, loading
    // with -1 does not read them but repaints.
    XData* data = NewData(NamedValueGrid(1, 2, 2));
    AnalysisTableDocData* table = Table(data);
    table->GetFilter().SetExclusion(GridDotFilter(0x0300, 0xFF));
    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueBelowCondition>(Column(data, 8), 7.5)})};
    const std::string path = dir / "table.vdx";
    {
        TableBlock block(*table);
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&block), XERR_NONE);
    }
    std::string error;
    const auto entries = VexaTest::TaggedEntries(path, &error);
    ASSERT_FALSE(entries.empty()) << error;
    for (const char* present : {"77.0/1.0", "77.0/1.0/1.0", "77.0/1.0/2.0/1.0/4.0", "77.0/101.0",
                                "77.0/102.0", "77.0/103.0"})
        EXPECT_EQ(entries.count(present), 1u) << present;
    for (const char* absent : {"77.0/10.0", "77.0/20.0", "77.0/21.0"})
        EXPECT_EQ(entries.count(absent), 0u) << absent;
    EXPECT_EQ(entries.at("77.0/1.0/2.0/1.0/4.0/2.0"), "6 7.5");

    doc->WriteKey(S("ExcludeDotTypes"), S("65535"));
    doc->WriteKey(S("ExcludeDotQuality"), S("511"));
    doc->LoadConfig(*data, -1);
    EXPECT_EQ(table->GetFilter().GetExcludeDotTypes(), 0x0300) << "-1 reads no settings";
    doc->LoadConfig(*data, 0);
    EXPECT_EQ(table->GetFilter().GetExcludeDotTypes(), 0xFF00);
    EXPECT_EQ(table->GetFilter().GetExcludeDotQuality(), 0x00FF);
    table->GetFilter().SetExclusion(GridDotFilter(0x2100, 0));
    doc->SaveConfig(*data, AnalysisTableDoc::CONFIG_PRINT_ONLY);
    EXPECT_EQ(doc->ReadKey(S("ExcludeDotTypes"), S("")).StdString(), "65535");
    doc->SaveConfig(*data, 0);
    const std::string ini = dir / "prefs.ini";
    const std::string read = imagetest::RunCommand(
        "/usr/bin/python3 -c \"import configparser; c = configparser.ConfigParser(); c.read('" +
        ini + "'); s = c['" + doc->GetName().StdString() +
        "']; print(s['ExcludeDotTypes'], s['ExcludeDotQuality'])\"");
    EXPECT_EQ(read, "8448 0\n");
}

TEST_F(AnalysisTableTest, ExportsReadByCsvAndXlrd)
{
    // The text export (csv) and the Excel export (xlrd) hold the same rows;
    // each export first has every spot calculated (1006). An empty table's
    // text export still has its header.
    XData* data = NewData(NamedValueGrid(1, 3, 3));
    AnalysisTableDocData* table = Table(data);
    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueAboveCondition>(Column(data, 4), 250)})};
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    const std::vector<std::string> names = RowNames(data);
    const std::string text = dir / "table.txt", excel = dir / "table.xls";
    Array(data)->commands.clear();
    ASSERT_TRUE(doc->ExportDoc(*data, S(text), S("Table ASCII File")));
    ASSERT_TRUE(doc->ExportDoc(*data, S(excel), S("Excel File")));
    EXPECT_EQ(Array(data)->commands, (std::vector<int>{1006, 1006}));
    const std::string listed =
        RunScript("analysis_export_check.py", "'" + text + "' '" + excel + "'");
    std::string expected;
    for (const std::string& n : names)
        expected += n + " ";
    EXPECT_EQ(listed, "text " + expected + "\nexcel " + expected + "\n");

    table->GetFilter().GetAlternatives().GetItems() = {
        Clauses({std::make_shared<DotCellValueAboveCondition>(Column(data, 4), 1e9)})};
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    ASSERT_EQ(table->GetRowCount(), 0);
    const std::string empty = dir / "empty.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(empty), S("Table ASCII File")));
    EXPECT_EQ(RunScript("analysis_export_check.py", "'" + empty + "'"), "text \n");
}

TEST_F(AnalysisTableTest, AFailedExportKeepsThePreviousFile)
{
    // A write that fails half way shows error 10 and leaves the previous
    // export whole and no other file; a file that cannot be made shows
    // error 7; without the table's part nothing is exported.
    XData* data = NewData(NamedValueGrid(4, 10, 10));
    ShowEveryColumn(data);
    const std::string target = dir / "export.txt";
    ASSERT_TRUE(VexaTest::WriteFile(target, "the previous export\n"));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = doc->ExportDoc(*data, S(target), S("Table ASCII File"));
        const bool told =
            messages.size() == 1 && messages[0].find("export.txt") != std::string::npos;
        _exit(written ? 1 : told ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported written, 2: no message naming the file";
    EXPECT_EQ(VexaTest::ReadFile(target), "the previous export\n");
    std::vector<std::string> files = dir.Files();
    files.erase(std::remove(files.begin(), files.end(), "prefs.ini"), files.end());
    EXPECT_EQ(files, std::vector<std::string>{"export.txt"}) << "no temporary file left";

    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "no/such/folder.txt"), S("Table ASCII File")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no/such/folder.txt"), std::string::npos) << messages[0];
    XData* bare = new XData(&app, 1, false);
    EXPECT_FALSE(doc->ExportDoc(*bare, S(dir / "bare.txt"), S("Table ASCII File")));
    delete bare;
}

TEST_F(AnalysisTableTest, TheWindowAndItsEditMenu)
{
    // The window selects and unselects the spots of every row; copy content
    // and unselect need a selected row, select all an unselected one; cut,
    // copy, paste and delete are never offered.
    XData* data = NewData(NamedValueGrid(1, 2, 2));
    AnalysisTableDocData* table = Table(data);
    auto* window = dynamic_cast<AnalysisTableDocWindow*>(doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetAnalysisData(), table);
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
    auto selected = [&] {
        const std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
        return std::count_if(dots.begin(), dots.end(), [](GridDot* d) { return d->IsSelected(); });
    };
    XEdit& edit = window->GetEdit();
    EXPECT_FALSE(edit.HasCut());
    EXPECT_TRUE(edit.HasSelect());
    (void)edit.EditCmd(window, 7, nullptr);
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(enabled(), "0000011");
    EXPECT_EQ(Array(data)->commands.back(), 1001);
    (void)edit.EditCmd(window, 8, nullptr);
    EXPECT_EQ(selected(), 0);
    window->Invalidate();
    window->Update();
    data->CloseAllWindow(true);
}

TEST_F(AnalysisTableTest, TheWindowFitsIndexAndTheTextColumnsWhole)
{
    // As in the result table: "Index" counts rows and needs no integral's
    // width, the spots' labels stand whole, and a text column without
    // values keeps room around its header (the window showed "ID" as "D").
    XData* data = NewData(NamedValueGrid(3, 4, 4));
    AnalysisTableDocData* table = Table(data);
    auto* window = dynamic_cast<AnalysisTableDocWindow*>(doc->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    window->Show();
    TableDrawWindow* device = table->GetTableWindow();
    ASSERT_NE(device, nullptr);
    const int cw = table->GetCharWidth();
    ASSERT_GT(cw, 0);
    auto chars = [&](const SV::String& text) { return (device->GetTextWidth(text) + cw - 1) / cw; };
    const XColumn* index = table->GetColumns().ColumnById(1);
    const XColumn* label = table->GetColumns().ColumnById(2);
    ASSERT_TRUE(index && label);
    EXPECT_LT(index->GetFullWidth(), chars(S("-0000000000000")) + 1) << "no integral's width";
    SV::String longest;
    for (GridDot* dot : gridtest::Dots(Grid(data)))
        if (device->GetTextWidth(dot->GetLabel()) > device->GetTextWidth(longest))
            longest = dot->GetLabel();
    ASSERT_GT(longest.Len(), 0);
    EXPECT_GE(label->GetFullWidth(), chars(longest) + 1) << longest.StdString() << " whole";
    for (unsigned short id : {3, 12, 13}) {
        const XColumn* text = table->GetColumns().ColumnById(id);
        if (!text) continue;
        EXPECT_GE(text->GetFullWidth(), chars(text->GetHeader()) + 1) << text->GetHeader().StdString();
    }
    data->CloseAllWindow(true);
}

} // namespace VEXA_UNITY_ID
} // namespace
