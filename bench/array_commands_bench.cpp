// The array commands that mark spots, at 60,000 spots, each against a
// baseline in the same run: a background click (SetBkgDotCommand, which on
// a fully calculated array keeps the spots' states for its undo and clears
// every background value, then undone) against a memcpy of the spots'
// values, with one and with two channels, the click and its undo also
// apart; SetBadQualityCommand on 30,000 selected spots (its undo states and
// the marking visit) against one plain visit of the grid; and the clicks of
// the bad-spot tool and of the plain pointer on a two-channel slide whose
// result table is open and sorted by "Integral" (the click's spot selected
// and marked bad on every channel, the table updated as the program's
// click editor does; its undo; a select click) against one plain visit.
#include "bench/bench_util.h"
#include "bench/result_table_setup.h"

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

// The result table of calculated spots: every spot integrated with a
// background and a normalised value.
struct Application
{
    Application() { SV::TestSupport::EnsureApplication(); }
};

struct Table : Application, VexaBench::ResultTable
{
    explicit Table(short channels = 1) : ResultTable(channels, true) {}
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
    const size_t bytes = 60000 * size_t(state.range(0)) * sizeof(GridDotValues);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetLabel(VexaBench::SetUp()
                       .Count(60000, "spots")
                       .Count(state.range(0), "channels")
                       .Count(int64_t(bytes), "bytes")
                       .Text());
}

// The click with its undo entry (kept: 1), its undo (2), or both (3).
void BackgroundClick(benchmark::State& state, int timed)
{
    Table t(short(state.range(0)));
    GridDot* spot = t.Dots()[12345];
    UndoBuffer& undo = t.data.GetUndoBuffer();
    for (auto _ : state) {
        if (!(timed & 1)) state.PauseTiming();
        // The spot sits at its place after every undo; the command finds it
        // there.
        SetBkgDotCommand click(t.data, &t.table, spot, true);
        if (!click.Do()) {
            state.SkipWithError("the click changed nothing");
            return;
        }
        t.table.UpdateChanges(click.GetChangeFlags());
        if (!(timed & 1)) state.ResumeTiming();
        if (!(timed & 2)) state.PauseTiming();
        undo.Undo();
        if (!(timed & 2)) state.ResumeTiming();
        // The check and the spot's place again are not the user's wait.
        state.PauseTiming();
        if (t.table.GetArrayData().CountDotsWithProperty(&GridDot::HasBackground) != 60000) {
            state.SkipWithError("the undo did not bring the values back");
            return;
        }
        spot = t.Dots()[12345];
        state.ResumeTiming();
    }
    state.SetLabel(t.Label().Text());
}

// A two-channel slide of calculated spots, its table open and sorted by
// "Integral".
struct ShownSlide : Application, VexaBench::ResultTable
{
    ShownSlide() : ResultTable(2, true, SLIDE, true) { table.SortBy(4, 0, 1); }
    // The click editor's click on the spot: it is selected, the handler's
    // command runs, the table takes both changes in one update, told the
    // spots whose look the click changed (the clicked one and those whose
    // selection turned).
    void Click(GridDot& spot, uint32_t handled)
    {
        const GridEntry::Point at = spot.GetPosition();
        const GridDocData::SpotSelection before = table.TakeSelection();
        uint32_t changes = Grid().SelectAt(3, at, GridEntry::Size(2, 2), 0) ? 0x101u : 0u;
        std::vector<const GridDot*> looks{&spot};
        if (table.TurnedSpots(before, looks)) table.ShowSpotsOnce(std::move(looks));
        table.UpdateChanges(changes | handled);
    }
};

// The bad-spot tool's click (1), its undo (2), or both (3); 0: the plain
// pointer's select click on two spots in turn.
void SlideClick(benchmark::State& state, int timed)
{
    ShownSlide t;
    const std::vector<GridDot*> dots = t.Dots();
    UndoBuffer& undo = t.data.GetUndoBuffer();
    short code = 1;
    size_t k = 0;
    for (auto _ : state) {
        GridDot* spot = dots[12345 + (k++ % 2) * 777];
        if (timed == 0) {
            t.Click(*spot, 0);
            continue;
        }
        if (!(timed & 1)) state.PauseTiming();
        SetBadDotCommand mark(t.data, &t.table, spot, -1, code);
        if (!mark.Do()) {
            state.SkipWithError("the click changed nothing");
            return;
        }
        t.Click(*spot, uint32_t(mark.GetChangeFlags()));
        if (!(timed & 1)) state.ResumeTiming();
        if (!(timed & 2)) state.PauseTiming();
        undo.Undo();
        if (!(timed & 2)) state.ResumeTiming();
        code = short(code % 7 + 1);
    }
    state.SetLabel(t.Label().Text());
}

void SlideBaseline(benchmark::State& state)
{
    ShownSlide t;
    for (auto _ : state) {
        PlainVisitor visitor;
        benchmark::DoNotOptimize(t.Grid().Accept(visitor));
    }
    state.SetLabel(t.Label().Text());
}

void QualityBaseline(benchmark::State& state)
{
    Table t;
    for (auto _ : state) {
        PlainVisitor visitor;
        benchmark::DoNotOptimize(t.table.GetArrayData().Accept(visitor));
    }
    state.SetLabel(t.Label().Text());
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
    state.SetLabel(
        t.Label()
            .Count(t.table.GetArrayData().CountDotsWithProperty(&GridDot::IsSelected), "selected")
            .Text());
}

} // namespace

BENCHMARK(ClickBaseline)
    ->Name("array_bkg_click/baseline")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BackgroundClick, click_and_undo, 3)
    ->Name("array_bkg_click/click_and_undo")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BackgroundClick, click, 1)
    ->Name("array_bkg_click/click")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BackgroundClick, undo, 2)
    ->Name("array_bkg_click/undo")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SlideBaseline)
    ->Name("array_slide_click/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SlideClick, select, 0)
    ->Name("array_slide_click/select_sorted")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SlideClick, bad_mark, 1)
    ->Name("array_slide_click/bad_mark_sorted")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SlideClick, undo, 2)
    ->Name("array_slide_click/undo_sorted")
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
