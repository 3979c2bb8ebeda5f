// The analysis table's rows made and sorted: every spot of a 10,000 and of
// a 100,000 spot array tested against a filter of three clauses (two
// alternatives) and the kept rows sorted by "Integral", against
// std::sort of as many doubles. And the rows rebuilt after a change of the
// filter (two alternatives of two clauses) at 60,000 spots, against one
// visit of the spots that asks the same four cells of each.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "graphtable/core/report_columns.h"
#include "modules/array-analysis/analysis_filter.h"
#include "modules/array-analysis/analysis_table_doc.h"
#include "modules/array-analysis/analysis_table_rows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The document part that carries the grid. It owns the grid for as long as it lives, and GetData
// lends out a plain pointer, so nobody who asks for the data may delete it. Registrate does
// nothing, so the part has no stored form.
class ArrayPart : public XDocData
{
public:
    ArrayPart(XData* data, std::unique_ptr<GridData> grid)
        : XDocData(nullptr, 70, data), m_grid(std::move(grid))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return m_grid.get(); }
    bool HasData() const override { return true; }

private:
    std::unique_ptr<GridData> m_grid;
};

// A xorshift step on 32 bits: the caller's state is advanced in place and is also the result, so
// the same seed gives the same sequence. The state must not start at zero, because shifting and
// xoring zero gives zero forever.
uint32_t Next(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// 10,000 spots: 100 x 100; 60,000: 200 x 300; 100,000: 250 x 400.
std::unique_ptr<GridData> Grid(int spots)
{
    // The row count is picked by threshold and the columns follow by integer division, so 60,000
    // spots give 200 rows and 60000 / 200 = 300 columns. A count that the rows do not divide loses
    // its remainder: 10,050 would still make 100 x 100.
    const short rows = spots >= 100000 ? 250 : spots >= 60000 ? 200 : 100;
    const short cols = short(spots / rows);
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1), [=](short, short) { return gridtest::Spotting(rows, cols); },
        gridtest::LRect(0, 0, cols * 20 - 1, rows * 20 - 1));
    // The seed is fixed so that every run filters and sorts the same values. Each spot takes three
    // draws in the order area, integral, background; changing that order changes the data and with
    // it the number of rows kept.
    uint32_t x = 2463534242u;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        GridDotValues& v = dot->GetValues(0);
        // The remainder bounds the area to 20 to 59, so a limit of 55 on it lets through only
        // about a tenth of the spots.
        v.SetArea(20 + Next(x) % 40);
        v.SetIntegral(1000 + Next(x) % 50000);
        v.SetBackground(Next(x) % 100);
    }
    return grid;
}

// A document with one array and the analysis table on it, filtered and sorted once. The table is
// set up from the document, so data is declared first and outlives it.
struct Fixture
{
    // The row count is read at the time of the call, so the benchmarks ask for the label after
    // their loop, when it tells what the last pass kept.
    std::string Label() const
    {
        return VexaBench::SetUp()
            .Grid(*table->GetGrid())
            .Count(table->GetRowCount(), "rows kept")
            .Text();
    }
    explicit Fixture(int spots) : data(nullptr, 1, true)
    {
        // The array part goes into the document before InitData hands that document to the table.
        data.AddDocData(new ArrayPart(&data, Grid(spots)), false);
        table = std::make_unique<ArrayAnalysisTableDocData>(nullptr, AnalysisTableDoc::XID, &data);
        table->InitData(data, INITDATA_NEW);
        // Columns are found by id, not by position. The ids must exist among the table's columns,
        // as the pointers are dereferenced for the clauses below.
        const XColumn* integral = table->GetColumns().ColumnById(4);
        const XColumn* net = table->GetColumns().ColumnById(8);
        const XColumn* area = table->GetColumns().ColumnById(7);
        auto first = std::make_shared<AndDotConditionCollection>();
        // Both clauses of an alternative must hold, but one alternative is enough. A spot with
        // integral 3000 and area 58 fails here and is still kept by the second alternative.
        first->GetItems() = {std::make_shared<DotCellValueAboveCondition>(*integral, 5000),
                             std::make_shared<DotCellValueBelowCondition>(*net, 40000)};
        auto second = std::make_shared<AndDotConditionCollection>();
        second->GetItems() = {std::make_shared<DotCellValueAboveCondition>(*area, 55)};
        table->GetFilter().GetAlternatives().GetItems() = {first, second};
        (void)table->SortBy(4, 0, 1);
    }
    ~Fixture() { table.reset(); }

    XData data;
    std::unique_ptr<AnalysisTableDocData> table;
};

void Baseline(benchmark::State& state)
{
    std::vector<double> keys(size_t(state.range(0)));
    uint32_t x = 88172645u;
    for (double& k : keys)
        k = double(Next(x) % 50000);
    // Declared outside the loop so that its memory is reused from pass to pass. The keys are
    // copied back before each sort, since otherwise all passes but the first would sort numbers
    // already in order; the copy is part of the measured time.
    std::vector<double> sorted;
    for (auto _ : state) {
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetLabel(VexaBench::SetUp().Count(int64_t(keys.size()), "doubles").Text());
}

void RowsSorted(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    AnalysisTableDocData& table = *f.table;
    for (auto _ : state) {
        // Emptying the list first lets each pass build its rows from nothing, not on top of those
        // of the pass before.
        table.GetRowList().Clear();
        table.GetReportInterface()->InitRows(table.GetRowList());
        // Resort is given no column: the order is the one that SortBy set in the fixture.
        table.Resort();
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label() + ", 3 clauses");
}

// The two steps alone: the rows made, and the made rows sorted up and down
// (the second sort does not find them in order).
void RowsOnly(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    AnalysisTableDocData& table = *f.table;
    for (auto _ : state) {
        // The same steps as in RowsSorted without Resort, so the difference between the two
        // timings is the cost of sorting.
        table.GetRowList().Clear();
        table.GetReportInterface()->InitRows(table.GetRowList());
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label() + ", 3 clauses");
}
void SortOnly(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    AnalysisTableDocData& table = *f.table;
    // The rows are made outside the loop, which leaves only the two sorts in the measured time.
    table.GetReportInterface()->InitRows(table.GetRowList());
    for (auto _ : state) {
        (void)table.SortBy(4, 0, -1);
        (void)table.SortBy(4, 0, 1);
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label());
}

// Two alternatives of two clauses on Integral, Integral-Bkg, Area and Bkg.
std::shared_ptr<OrDotConditionCollection> TwoByTwo(const AnalysisTableDocData& table)
{
    const ReportColumns& columns = table.GetColumns();
    auto first = std::make_shared<AndDotConditionCollection>();
    first->GetItems() = {
        std::make_shared<DotCellValueAboveCondition>(*columns.ColumnById(4), 8000),
        std::make_shared<DotCellValueBelowCondition>(*columns.ColumnById(8), 40000)};
    auto second = std::make_shared<AndDotConditionCollection>();
    second->GetItems() = {std::make_shared<DotCellValueAboveCondition>(*columns.ColumnById(7), 50),
                          std::make_shared<DotCellValueBelowCondition>(*columns.ColumnById(6), 60)};
    auto alternatives = std::make_shared<OrDotConditionCollection>();
    // An Or of two Ands. FilterChangeBaseline casts its way down exactly these two levels, so a
    // deeper or mixed tree here would break those casts.
    alternatives->GetItems() = {first, second};
    return alternatives;
}

void FilterChangeBaseline(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    AnalysisTableDocData& table = *f.table;
    const std::shared_ptr<OrDotConditionCollection> alternatives = TwoByTwo(table);
    // Plain pointers into the tree that alternatives holds, which therefore has to live as long as
    // this list.
    std::vector<const DotCellValueCondition*> clauses;
    for (const DotConditionPtr& alternative : alternatives->GetItems())
        for (const DotConditionPtr& clause :
             static_cast<const DotConditionCollection&>(*alternative).GetItems())
            clauses.push_back(static_cast<const DotCellValueCondition*>(clause.get()));
    const std::vector<GridDot*> dots = gridtest::Dots(*table.GetGrid());
    for (auto _ : state) {
        double sum = 0;
        // With 60,000 spots and four clauses this reads 240,000 cells a pass. No clause is
        // skipped, whereas a filter can stop at the first one that decides. The sum keeps the
        // reads from being optimised away.
        for (const GridDot* dot : dots)
            for (const DotCellValueCondition* clause : clauses)
                sum += clause->GetCellValue(table, *dot);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(VexaBench::SetUp()
                       .Grid(*table.GetGrid())
                       .Count(int64_t(clauses.size()), "cells a spot")
                       .Text());
}

// The filter changed (its alternatives swapped for a copy) and the rows
// rebuilt, as the alternatives command does it.
void FilterChange(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    AnalysisTableDocData& table = *f.table;
    const std::shared_ptr<OrDotConditionCollection> alternatives = TwoByTwo(table);
    for (auto _ : state) {
        // The first pass replaces the fixture's three clauses, and later ones put equal clauses in
        // again, so from then on the kept rows stay the same while the work is repeated.
        table.GetFilter().GetAlternatives().SetItems(alternatives->GetItems());
        table.Update(AnalysisTableDocData::UPDATE_FILTER);
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label() + ", 4 clauses");
}

} // namespace

BENCHMARK(FilterChangeBaseline)
    ->Name("analysis_filter_change/baseline")
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FilterChange)
    ->Name("analysis_filter_change/rows_rebuilt")
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)
    ->Name("analysis_table/baseline")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RowsSorted)
    ->Name("analysis_table/rows_filtered_sorted")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RowsOnly)
    ->Name("analysis_table/rows")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// One pass holds two sorts, down and up, so the time shown is that of both together.
BENCHMARK(SortOnly)
    ->Name("analysis_table/sort_twice")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
