// The probe table of 30,000 probes (two replicate blocks of 150 x 200
// spots, 60,000 spots; also half of it, to show that the ratio does not
// grow with the size): its rows built, sorted by "Normalized Mean" and
// every row's export text formed, and each of the three alone, against one
// plain visit of the grid that reads every spot's normalised value once.
#include "bench/bench_grid.h"
#include "bench/bench_util.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "graphtable/documents/report_export_parameter.h"
#include "modules/array-analysis/feature_table_doc.h"
#include "modules/array-analysis/feature_table_report.h"

#include <memory>
#include <string>

namespace {

// Spots in one row of a block; the number of rows is the benchmark's argument.
constexpr short kCols = 200;

// Two blocks side by side, each rows x kCols spots, given the same pattern entry so that they
// count as replicates: 75 rows make 15,000 probes on 30,000 spots. The rectangle allows 20 units
// per spot, here 8,000 x 1,500.
std::unique_ptr<GridData> Grid(short rows)
{
    auto frame = gridtest::Fields(1, 2);
    frame->InitRepeatPattern(true);
    for (short c = 0; c < 2; ++c)
        frame->SetRepeatPatternEntry(0, c, PatternEntry(0, 5, -1), true);
    auto grid = gridtest::OneLevel<GridData>(
        frame, [rows](short, short) { return gridtest::Spotting(rows, kCols); },
        gridtest::LRect(0, 0, 2 * kCols * 20 - 1, rows * 20 - 1));
    // Xorshift from a fixed seed, so each run gets the same values. The seed must not be zero, or
    // every number would be zero.
    uint32_t x = 2463534242u;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        GridDotValues& v = dot->GetValues(0);
        v.SetArea(40);
        v.SetIntegral(1000 + x % 50000);
        v.SetBackground(2);
        // Gives 0.1 to 10.106 in steps of 0.001, always above zero. With only 10,007 different
        // values, 30,000 spots or more must share some.
        v.SetNormalized(0.1 + double(x % 10007) / 1000);
    }
    return grid;
}

// What a plain visit does: every spot's normalised value read once.
class SumVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override
    {
        sum += dot.GetValues(0).GetNormalized();
        return 1;
    }
    double sum = 0;
};

// A document with one grid and the feature table on top of it. part is a plain pointer handed to
// data, and this struct never deletes it.
struct Fixture
{
    // Called after the loops, so the row count is that of the table as the benchmark left it.
    std::string Label() const
    {
        return VexaBench::SetUp()
            .Grid(part->Grid())
            .Count(table->GetRowCount(), "probe rows")
            .Text();
    }
    // The grid part joins the document before the table is initialised from that document; the
    // other way round the table would find no grid.
    explicit Fixture(short rows) : data(nullptr, 1, true)
    {
        part = new VexaBench::ArrayPart(&data, Grid(rows));
        data.AddDocData(part, false);
        table = std::make_unique<ArrayFeatureTableDocData>(nullptr, FeatureTableDoc::XID, &data);
        table->InitData(data, INITDATA_NEW);
    }
    // The table was built on data and so goes first. The member order alone would do the same; the
    // reset keeps it so if members are moved.
    ~Fixture() { table.reset(); }

    XData data;
    VexaBench::ArrayPart* part = nullptr;
    std::unique_ptr<FeatureTableDocData> table;
};

void Baseline(benchmark::State& state)
{
    Fixture f(short(state.range(0)));
    for (auto _ : state) {
        // A new visitor per pass starts the sum at zero.
        SumVisitor visitor;
        benchmark::DoNotOptimize(f.part->Grid().Accept(visitor));
        benchmark::DoNotOptimize(visitor.sum);
    }
    state.SetLabel(f.Label());
}

void Table(benchmark::State& state)
{
    Fixture f(short(state.range(0)));
    FeatureTableDocData& table = *f.table;
    const TableVisibleExportParameter parameter(true, true);
    // Grows over all passes and is not reported; it only keeps the texts in use, so that forming
    // them is not optimised away.
    size_t bytes = 0;
    for (auto _ : state) {
        // Emptying the list makes each pass sort freshly built rows, not the ones the previous
        // pass left in order.
        table.GetRowList().Clear();
        table.GetReportInterface()->InitRows(table.GetRowList());
        (void)table.SortBy(67, 0, 1);
        for (int32_t r = 0; r < table.GetRowCount(); ++r)
            bytes += parameter.GetTableRowIndexText(r, table).Len();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(f.Label());
}

// The first part of Table alone, with the same clearing before each build.
void RowsOnly(benchmark::State& state)
{
    Fixture f(short(state.range(0)));
    FeatureTableDocData& table = *f.table;
    for (auto _ : state) {
        table.GetRowList().Clear();
        table.GetReportInterface()->InitRows(table.GetRowList());
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label());
}
// Two sorts: up, then down (the second does not find the rows in order).
void SortOnly(benchmark::State& state)
{
    Fixture f(short(state.range(0)));
    FeatureTableDocData& table = *f.table;
    // Each pass holds two sorts, so halve the time before setting it against the single sort in
    // Table. From the second pass on, the upward sort starts from the downward order.
    for (auto _ : state) {
        (void)table.SortBy(67, 0, 1);
        (void)table.SortBy(67, 0, -1);
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetLabel(f.Label());
}
// The last part of Table alone, on the rows as InitData left them; no sort comes before it.
void TextOnly(benchmark::State& state)
{
    Fixture f(short(state.range(0)));
    FeatureTableDocData& table = *f.table;
    const TableVisibleExportParameter parameter(true, true);
    size_t bytes = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < table.GetRowCount(); ++r)
            bytes += parameter.GetTableRowIndexText(r, table).Len();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(f.Label());
}
} // namespace

// Spot rows per block: 75 (15,000 probes) and 150 (30,000).
BENCHMARK(Baseline)->Name("probe_table/baseline")->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);
// UseRealTime is not set in this group, so the library goes by the CPU time of the main thread.
BENCHMARK(Table)
    ->Name("probe_table/rows_sorted_exported")
    ->Arg(75)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RowsOnly)->Name("probe_table/rows")->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(SortOnly)->Name("probe_table/sort")->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(TextOnly)->Name("probe_table/text")->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond);
