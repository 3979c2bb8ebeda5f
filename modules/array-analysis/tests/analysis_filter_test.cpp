// The row filter of the analysis table: clauses against thresholds with
// equality, "--" and "not def.", the AND and OR lists with their texts, the
// order of the exclusions and manual marks, the column settings a clause
// takes over, and the stored form: tags as an outside lister reads them,
// kinds without a class skipped, and nesting deeper than 16 collections
// not read (a crafted file must not exhaust the stack).
#include "array/grid/grid_dot.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/x_report.h"
#include "modules/array-analysis/analysis_filter.h"
#include "testing/tagged_entries.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Cells a test sets per spot and column; a spot's row data is its position
// plus 1 in the list of spots given.
class FakeCells : public ReportInterface, public DotRowSource
{
public:
    std::vector<const GridDot*> dots;
    std::map<std::pair<const GridDot*, int>, std::function<void(CellValue&)>> cells;

    RowData GetDotRowData(const GridDot& dot) const override
    {
        for (size_t i = 0; i < dots.size(); ++i)
            if (dots[i] == &dot) return RowData(int32_t(i + 1));
        return RowData(0);
    }
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override
    {
        const int32_t i = row.Value();
        if (i < 1 || size_t(i) > dots.size()) return;
        // The key: column id times 10 plus the sub-column in hand.
        const auto it = cells.find({dots[size_t(i - 1)], column.Id() * 10 + column.GetSubId()});
        if (it != cells.end()) it->second(cell);
    }
    SV::String GetSubHeaderText(const XColumn& column) override
    {
        return SV::String("Ch") + SV::String(int(column.GetSubId()) + 1);
    }
};

struct FilterFixture : ::testing::Test
{
    FilterFixture() : report(cells) {}
    std::shared_ptr<FakeCells> cells = std::make_shared<FakeCells>();
    XReport report;
    DoubleColumn value{6, SV::String("Integral-Bkg"), 2, 1, 12, 0x4};
};

TEST_F(FilterFixture, ClausesCompareTheCellWithEquality)
{
    // Both comparisons include equality; "--" and "-" count as 1e100, "not
    // def." as -1e100, a cell without value as 0; a spot the table has no
    // row for tests 0 too.
    struct Case
    {
        const char* what;
        std::function<void(CellValue&)> fill;
        double threshold;
        bool below;
        bool above;
    };
    const Case cases[] = {
        {"smaller", [](CellValue& c) { c.SetValue(499.999); }, 500, true, false},
        {"equal", [](CellValue& c) { c.SetValue(500.0); }, 500, true, true},
        {"greater", [](CellValue& c) { c.SetValue(500.001); }, 500, false, true},
        {"unrounded", [](CellValue& c) { c.SetValue(12.344); }, 12.34, false, true},
        {"--", [](CellValue& c) { c.SetValue(CellValue::INVALID_NOT_MEASURED); }, 1e99, false,
         true},
        {"-", [](CellValue& c) { c.SetValue(CellValue::INVALID_NOT_APPLICABLE); }, 1e99, false,
         true},
        {"not def.", [](CellValue& c) { c.SetValue(CellValue::INVALID_NOT_DEFINED); }, -1e99, true,
         false},
        {"no value", [](CellValue&) {}, 0, true, true},
        {"negative", [](CellValue& c) { c.SetValue(-3.0); }, -2, true, false},
    };
    std::vector<GridDot> spots(std::size(cases));
    for (size_t i = 0; i < spots.size(); ++i) {
        cells->dots.push_back(&spots[i]);
        cells->cells[{&spots[i], 60}] = cases[i].fill;
    }
    for (size_t i = 0; i < spots.size(); ++i) {
        const Case& c = cases[i];
        const DotCellValueBelowCondition below(value, c.threshold);
        const DotCellValueAboveCondition above(value, c.threshold);
        EXPECT_EQ(below.Test(report, spots[i]), c.below) << c.what;
        EXPECT_EQ(above.Test(report, spots[i]), c.above) << c.what;
    }
    GridDot stranger;
    EXPECT_TRUE(DotCellValueBelowCondition(value, 0).Test(report, stranger));
    EXPECT_FALSE(DotCellValueAboveCondition(value, 0.5).Test(report, stranger));
}

TEST_F(FilterFixture, ListsAndTheirTexts)
{
    // An empty AND and an empty OR pass; an OR passes with one passing
    // alternative, an AND fails with one failing clause. A clause reads as
    // its header, the operator and the threshold at the column's
    // precision; a column of several sub-columns adds its sub-header; the
    // clause keeps testing the sub-column it was made on.
    GridDot spot;
    cells->dots.push_back(&spot);
    cells->cells[{&spot, 60}] = [](CellValue& c) { c.SetValue(10.0); };
    cells->cells[{&spot, 61}] = [](CellValue& c) { c.SetValue(30.0); };
    EXPECT_TRUE(AndDotConditionCollection().Test(report, spot));
    EXPECT_TRUE(OrDotConditionCollection().Test(report, spot));

    auto low = std::make_shared<DotCellValueBelowCondition>(value, 12.34);
    auto high = std::make_shared<DotCellValueAboveCondition>(value, 20);
    AndDotConditionCollection both;
    both.GetItems() = {low, high};
    EXPECT_FALSE(both.Test(report, spot));
    auto lowOnly = std::make_shared<AndDotConditionCollection>();
    lowOnly->GetItems() = {low};
    OrDotConditionCollection either;
    either.GetItems() = {std::make_shared<AndDotConditionCollection>(both), lowOnly};
    EXPECT_TRUE(either.Test(report, spot));

    EXPECT_EQ(low->GetText(report).StdString(), "Integral-Bkg <= 12.34");
    EXPECT_EQ(high->GetText(report).StdString(), "Integral-Bkg >= 20.00");
    EXPECT_EQ(both.GetText(report).StdString(), "Clause list");
    EXPECT_EQ(either.GetText(report).StdString(), "Alternative list");

    DoubleColumn channels(6, SV::String("Integral-Bkg"), 0, 1, 12, 0x4);
    channels.SetUnit(SV::String("cts"), 1.0);
    channels.SetSubCount(3);
    channels.SetSubId(1);
    const DotCellValueAboveCondition second(channels, 25);
    channels.SetSubId(0);
    EXPECT_EQ(second.GetText(report).StdString(), "Integral-Bkg [cts] Ch2 >= 25");
    EXPECT_TRUE(second.Test(report, spot)) << "the second sub-column's 30, not the first's 10";
    EXPECT_EQ(second.GetSubId(), 1);
    EXPECT_EQ(second.GetSubCount(), 3);
}

TEST_F(FilterFixture, ClausesTakeOverTheirColumnsSettings)
{
    // A changed column of the clause's id is pasted into its copy (the
    // precision of its text follows); another column is not. A list asks
    // every item.
    auto clause = std::make_shared<DotCellValueBelowCondition>(value, 1.5);
    AndDotConditionCollection list;
    list.GetItems() = {std::make_shared<DotCellValueAboveCondition>(value, 0), clause};
    DoubleColumn other(7, SV::String("Other"), 5, 1, 12, 0x4);
    EXPECT_FALSE(list.UpdateColumn(other));
    DoubleColumn changed = value;
    changed.ChangePrecision(4);
    EXPECT_TRUE(list.UpdateColumn(changed));
    EXPECT_EQ(clause->GetText(report).StdString(), "Integral-Bkg <= 1.5000");
    EXPECT_EQ(list.GetItem(0)->GetText(report).StdString(), "Integral-Bkg >= 0.0000");
}

TEST_F(FilterFixture, ExclusionsComeBeforeTheManualMarks)
{
    // Removed by hand: never; an excluded type or bad quality (of the spot
    // or of its compare spot): never, even when inserted by hand; inserted:
    // always else; otherwise the alternatives decide.
    GridDot plain, removed, inserted, guide, insertedGuide, bad, insertedBad, partnerOfGuide;
    removed.SetManualNotInAnalysisResult(true);
    inserted.SetManualInAnalysisResult(true);
    guide.SetFlags(GridEntry::GUIDE, true);
    insertedGuide.SetFlags(GridEntry::GUIDE, true);
    insertedGuide.SetManualInAnalysisResult(true);
    bad.GetValues(0).SetQuality(1);
    insertedBad.GetValues(0).SetQuality(1);
    insertedBad.SetManualInAnalysisResult(true);
    partnerOfGuide.SetManualInAnalysisResult(true);

    ArrayAnalysisFilter filter;
    filter.SetExclusion(GridDotFilter(0x0200, 0x00FF));
    auto never = std::make_shared<AndDotConditionCollection>();
    never->GetItems() = {std::make_shared<DotCellValueAboveCondition>(value, 1)};
    filter.GetAlternatives().GetItems() = {never};
    struct Case
    {
        const char* what;
        const GridDot* dot;
        const GridDot* compare;
        bool accepted;
    };
    const Case cases[] = {
        {"plain, failing the clause", &plain, nullptr, false},
        {"removed", &removed, nullptr, false},
        {"inserted", &inserted, nullptr, true},
        {"guide", &guide, nullptr, false},
        {"inserted guide", &insertedGuide, nullptr, false},
        {"bad", &bad, nullptr, false},
        {"inserted bad", &insertedBad, nullptr, false},
        {"inserted, compare spot a guide", &partnerOfGuide, &guide, false},
        {"inserted, compare spot bad", &partnerOfGuide, &bad, false},
        {"inserted, compare spot plain", &partnerOfGuide, &plain, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.Accepts(report, *c.dot, c.compare), c.accepted) << c.what;
    filter.GetAlternatives().GetItems().clear();
    EXPECT_TRUE(filter.Accepts(report, plain, nullptr)) << "no alternatives: every spot";
    filter.GetAlternatives().GetItems() = {std::make_shared<AndDotConditionCollection>()};
    EXPECT_TRUE(filter.Accepts(report, plain, nullptr)) << "an alternative without clauses";
}

// The filter as the analysis table stores it, under tag 1 of a block.
struct FilterBlock : XLoadData
{
    ArrayAnalysisFilter& filter;
    explicit FilterBlock(ArrayAnalysisFilter& f) : filter(f) {}
    void Registrate(XLoadList* list, short, void* user) override
    {
        list->Registrate(1, static_cast<XLoadData*>(&filter), user);
    }
};

XERROR ReadFilter(const std::string& path, ArrayAnalysisFilter& filter)
{
    FilterBlock block(filter);
    XLoader reader(path.c_str(), XLOAD_LOAD);
    return reader.Read(&block);
}

// How deep the collections of a condition nest.
int Depth(const DotCondition& condition)
{
    const auto* list = dynamic_cast<const DotConditionCollection*>(&condition);
    if (!list) return 0;
    int deepest = 0;
    for (const DotConditionPtr& item : list->GetItems())
        deepest = std::max(deepest, Depth(*item));
    return deepest + 1;
}

TEST_F(FilterFixture, StoredAsTheOutsideListerReadsIt)
{
    // Tag 1 the exclusion (1 types, 2 quality), tag 2 the alternatives: one
    // entry per alternative under its kind 1, inside one per clause under 4
    // or 5 with the column (1), threshold (2), sub-column (3) and count (4).
    // Read back, the filter tests and reads the same; excluded types keep
    // their high byte and the quality its low byte.
    VexaTest::TempFolder dir("analysis-filter");
    ArrayAnalysisFilter filter;
    filter.SetExclusion(GridDotFilter(0x1200, 0x00FF));
    DoubleColumn channels(6, SV::String("Integral-Bkg"), 2, 1, 12, 0x4);
    channels.SetSubCount(2);
    channels.SetSubId(1);
    auto first = std::make_shared<AndDotConditionCollection>();
    first->GetItems() = {std::make_shared<DotCellValueBelowCondition>(value, 12.34),
                         std::make_shared<DotCellValueAboveCondition>(channels, 5)};
    auto second = std::make_shared<AndDotConditionCollection>();
    second->GetItems() = {std::make_shared<DotCellValueAboveCondition>(value, 1e3)};
    filter.GetAlternatives().GetItems() = {first, second};
    const std::string path = dir / "filter.vdx";
    {
        FilterBlock block(filter);
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&block), XERR_NONE);
    }
    std::string error;
    const auto entries = VexaTest::TaggedEntries(path, &error);
    ASSERT_FALSE(entries.empty()) << error;
    const std::map<std::string, std::string> expected = {
        {"1.0/1.0/1.0", "4 4608"},           {"1.0/1.0/2.0", "4 255"},
        {"1.0/2.0/1.0/4.0/2.0", "6 12.34"},  {"1.0/2.0/1.0/4.0/3.0", "4 0"},
        {"1.0/2.0/1.0/4.0/4.0", "4 1"},      {"1.0/2.0/1.0/5.0/2.0", "6 5.0"},
        {"1.0/2.0/1.0/5.0/3.0", "4 1"},      {"1.0/2.0/1.0/5.0/4.0", "4 2"},
        {"1.0/2.0/1.1/5.0/2.0", "6 1000.0"}, {"1.0/2.0/1.0/4.0/1.0/1.0", "4 6"},
    };
    for (const auto& [where, what] : expected) {
        const auto it = entries.find(where);
        ASSERT_NE(it, entries.end()) << where;
        EXPECT_EQ(it->second, what) << where;
    }

    ArrayAnalysisFilter read;
    ASSERT_EQ(ReadFilter(path, read), XERR_NONE);
    EXPECT_EQ(read.GetExcludeDotTypes(), 0x1200);
    EXPECT_EQ(read.GetExcludeDotQuality(), 0x00FF);
    const OrDotConditionCollection& alternatives = read.GetAlternatives();
    ASSERT_EQ(alternatives.GetCount(), 2);
    const auto* again =
        dynamic_cast<const AndDotConditionCollection*>(alternatives.GetItem(0).get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetCount(), 2);
    EXPECT_EQ(again->GetItem(0)->GetText(report).StdString(), "Integral-Bkg <= 12.34");
    EXPECT_EQ(again->GetItem(1)->GetText(report).StdString(), "Integral-Bkg Ch2 >= 5.00");
    const auto* clause = dynamic_cast<const DotCellValueCondition*>(again->GetItem(1).get());
    ASSERT_NE(clause, nullptr);
    EXPECT_EQ(clause->GetColumn().GetSubCount(), 2);
    EXPECT_EQ(clause->GetColumn().GetSubId(), 1);
}

TEST_F(FilterFixture, ReadingSkipsKindsWithoutClassAndDeepNesting)
{
    // Files written by hand: an alternative list holding a kind 3 between
    // two alternatives keeps both; a stored exclusion with low type bits
    // and high quality bits keeps only the high and the low byte; a list
    // nested 40 and one nested 100,000 deep read only 16 levels and end
    // without error.
    VexaTest::TempFolder dir("analysis-filter");
    auto clause = [](unsigned kind, double threshold) {
        ByteBuilder b;
        b.Open(1, 13).Entry(1, 4, ByteBuilder().U16(6)).End().Close();
        b.Entry(2, 6, ByteBuilder().F64(threshold));
        b.Entry(3, 4, ByteBuilder().U16(0)).Entry(4, 4, ByteBuilder().U16(1));
        ByteBuilder entry;
        entry.Entry(kind, 13, ByteBuilder().Raw(b.End().Bytes()));
        return entry.Bytes();
    };
    ByteBuilder file;
    file.Header().Open(1, 13);
    file.Open(1, 13)
        .Entry(1, 4, ByteBuilder().U16(0x12FF))
        .Entry(2, 4, ByteBuilder().U16(0x1F0))
        .End()
        .Close();
    file.Open(2, 13);
    file.Open(1, 13).Raw(clause(4, 7)).End().Close();
    file.Open(3, 13).Raw(clause(4, 99)).End().Close();
    file.Open(1, 13).Raw(clause(5, 8)).End().Close();
    file.End().Close();
    file.End().Close().End();
    WriteBytes(dir / "kind3.vdx", file.Bytes());
    ArrayAnalysisFilter read;
    ASSERT_EQ(ReadFilter(dir / "kind3.vdx", read), XERR_NONE);
    EXPECT_EQ(read.GetExcludeDotTypes(), 0x1200);
    EXPECT_EQ(read.GetExcludeDotQuality(), 0x00F0);
    ASSERT_EQ(read.GetAlternatives().GetCount(), 2);
    EXPECT_EQ(read.GetAlternatives().GetItem(0)->GetKind(), 1);
    EXPECT_EQ(read.GetAlternatives().GetItem(1)->GetKind(), 1);

    for (const int levels : {40, 100000}) {
        // Alternative lists in alternative lists, a clause at the bottom.
        std::string inner = clause(4, 1);
        ByteBuilder nested;
        nested.Header().Open(1, 13);
        for (int i = 0; i < levels; ++i)
            nested.Open(2, 13);
        nested.Raw(inner);
        for (int i = 0; i < levels; ++i)
            nested.End().Close();
        nested.End().Close().End();
        const std::string path = dir / ("deep" + std::to_string(levels) + ".vdx");
        WriteBytes(path, nested.Bytes());
        ArrayAnalysisFilter deep;
        EXPECT_EQ(ReadFilter(path, deep), XERR_NONE) << levels;
        EXPECT_EQ(Depth(deep.GetAlternatives()), DotConditionCollection::MAX_READ_DEPTH) << levels;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
