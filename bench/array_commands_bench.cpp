// The array commands that mark spots, at 60,000 spots, each against a
// baseline in the same run: a background click (SetBkgDotCommand, which on
// a fully calculated array takes its snapshot and clears every value,
// then undone from the snapshot) against a memcpy of the spots' values,
// and SetBadQualityCommand on 30,000 selected spots (its snapshot and the
// marking visit) against one plain visit of the grid.
#include "bench/bench_util.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "modules/array-measurement/array_quality_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/test_support.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// 10 x 10 blocks of 20 x 30 spots over 3,000 x 2,000 pixels, every spot
// integrated with a background and a normalised value.
struct Table
{
    XData data;
    ArrayResultsDocData table{nullptr, 70, &data};
    std::unique_ptr<GridData> grid;

    Table()
    {
        SV::TestSupport::EnsureApplication();
        grid = gridtest::OneLevel<GridData>(
            gridtest::Fields(10, 10), [](short, short) { return gridtest::Spotting(20, 30, 3); },
            gridtest::LRect(40, 40, 2959, 1959));
        table.GetArrayData() = *grid;
        table.GetArrayData().InitGrid(15);
        int n = 0;
        for (GridDot* dot : gridtest::Dots(table.GetArrayData())) {
            GridDotValues& v = dot->GetValues(0);
            v.SetArea(29);
            v.SetDiameter(7);
            v.SetIntegral(1000.0 + (n * 7919) % 60000);
            v.SetBackground(100.0 + n % 17);
            v.SetNormalized(0.5 + (n % 101) / 100.0);
            ++n;
        }
        table.InitTable(nullptr, 1);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
    }
    std::vector<GridDot*> Dots() { return gridtest::Dots(table.GetArrayData()); }
};

class PlainVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override
    {
        benchmark::DoNotOptimize(&dot);
        return 1;
    }
};

void ClickBaseline(benchmark::State& state)
{
    const size_t bytes = 60000 * sizeof(GridDotValues);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}

void BackgroundClick(benchmark::State& state)
{
    Table t;
    GridDot* spot = t.Dots()[12345];
    UndoBuffer& undo = t.data.GetUndoBuffer();
    for (auto _ : state) {
        // The spot sits at its place after every undo; the command finds it
        // there.
        SetBkgDotCommand click(t.data, &t.table, spot, true);
        if (!click.Do()) {
            state.SkipWithError("the click changed nothing");
            return;
        }
        t.table.UpdateChanges(click.GetChangeFlags());
        undo.Undo();
        if (t.table.GetArrayData().CountDotsWithProperty(&GridDot::HasBackground) != 60000) {
            state.SkipWithError("the undo did not bring the values back");
            return;
        }
        spot = t.Dots()[12345];
    }
}

void QualityBaseline(benchmark::State& state)
{
    Table t;
    for (auto _ : state) {
        PlainVisitor visitor;
        benchmark::DoNotOptimize(t.table.GetArrayData().Accept(visitor));
    }
}

void BadQualityOfSelection(benchmark::State& state)
{
    Table t;
    std::vector<GridDot*> dots = t.Dots();
    for (size_t i = 0; i < dots.size(); i += 2)
        dots[i]->Select(true);
    short code = 1;
    for (auto _ : state) {
        SetBadQualityCommand mark(t.data, &t.table, -1, code, true);
        if (!mark.Do()) {
            state.SkipWithError("no spot was marked");
            return;
        }
        code = short(code % 7 + 1);
    }
}

} // namespace

BENCHMARK(ClickBaseline)
    ->Name("array_bkg_click/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BackgroundClick)
    ->Name("array_bkg_click/click_and_undo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(QualityBaseline)
    ->Name("array_bad_marks/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BadQualityOfSelection)
    ->Name("array_bad_marks/30000_selected")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
