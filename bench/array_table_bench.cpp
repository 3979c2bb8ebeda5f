// The array result table at 60,000 spots, each against a baseline in the
// same run: updates of a two-channel slide's table shown in its window, as
// the program shows it (the text columns measured on the window, the rows
// sorted), against one plain visit of the grid: UpdateChanges(0x40) (rows
// rebuilt from the grid and resorted by "Label" and by "Integral", an
// order that does not change), a real sort (by "Integral", ascending and
// descending in turn) and an update after new values (every integral new,
// the rows sorted by them again); the undo snapshot of the grid
// (SaveSnapshot plus RestoreSnapshot) with two channels of values per spot
// against a memcpy of those values, and the grid with its spot labels
// painted over the image window at 1:1 (PaintOverlays) against an empty
// paint of the same window.
#include "bench/bench_util.h"
#include "bench/result_table_setup.h"

#include "array/display/draw_grid_visitor.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Application
{
    Application() { SV::TestSupport::EnsureApplication(); }
};

// 10 x 10 blocks of 20 x 30 spots: 60,000 spots over 3,000 x 2,000 pixels,
// a margin of 40 pixels left for the labels.
constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 2000;

// The result table of two channels of integrated spots.
struct Table : VexaBench::ResultTable
{
    Table() : ResultTable(2, false) {}
};

// The same spots as a slide's, its table shown in its window.
struct Shown : Application, VexaBench::ResultTable
{
    Shown() : ResultTable(2, false, SLIDE, true) {}
};

class CountVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override
    {
        benchmark::DoNotOptimize(&dot);
        return 1;
    }
};

void UpdateBaseline(benchmark::State& state)
{
    Table t;
    for (auto _ : state) {
        CountVisitor visitor;
        benchmark::DoNotOptimize(t.table.GetArrayData().Accept(visitor));
    }
    state.SetLabel(t.Label().Text());
}

void UpdateSorted(benchmark::State& state, unsigned short column)
{
    Shown t;
    t.table.SortBy(column, 0, 1);
    for (auto _ : state) {
        t.table.UpdateChanges(GridDocData::CHG_OVERLAY);
        benchmark::DoNotOptimize(t.table.GetRowCount());
    }
    state.SetLabel(t.Label().Count(t.table.GetRowCount(), "rows").Text());
}

void UpdateByLabel(benchmark::State& state)
{
    UpdateSorted(state, 2);
}

void UpdateByIntegral(benchmark::State& state)
{
    UpdateSorted(state, 4);
}

// A real sort each time: by "Integral", the other way than before.
void SortByIntegral(benchmark::State& state)
{
    Shown t;
    short direction = 1;
    t.table.SortBy(4, 0, direction);
    const GridDot* first = t.table.GetRowDot(0);
    for (auto _ : state) {
        direction = short(-direction);
        t.table.SortBy(4, 0, direction);
        benchmark::DoNotOptimize(t.table.GetRowDot(0));
    }
    if (t.table.GetRowDot(0) == first && direction < 0)
        state.SkipWithError("the order did not turn");
    state.SetLabel(t.Label().Count(t.table.GetRowCount(), "rows").Add("both ways in turn").Text());
}

// New integrals for every spot (not timed), then the update after new
// values: the rows sorted by them again.
void UpdateNewValues(benchmark::State& state)
{
    Shown t;
    t.table.SortBy(4, 0, 1);
    const std::vector<GridDot*> dots = t.Dots();
    int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        int64_t n = 0;
        for (GridDot* dot : dots) {
            for (short c = 0; c < 2; ++c)
                dot->GetValues(c).SetIntegral(
                    double(1000 + (n * 7919 + round * 104729 + c) % 60000));
            ++n;
        }
        state.ResumeTiming();
        t.table.UpdateChanges(0x610);
        benchmark::DoNotOptimize(t.table.GetRowDot(0));
    }
    state.SetLabel(t.Label().Count(t.table.GetRowCount(), "rows").Add("all integrals new").Text());
}

// The snapshot helpers of the modify commands.
class SnapshotCommand : public ArrayModifyCommand
{
public:
    using ArrayModifyCommand::ArrayModifyCommand;
    XCommand* clone() const override { return new SnapshotCommand(*this); }
    bool DoAction() override { return true; }
    void Save() { SaveSnapshot(); }
    void Restore() { RestoreSnapshot(); }
};

void SnapshotBaseline(benchmark::State& state)
{
    Table t;
    const size_t bytes = 60000 * 2 * sizeof(GridDotValues);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetLabel(t.Label().Count(int64_t(bytes), "bytes").Text());
}

void SnapshotSaveRestore(benchmark::State& state)
{
    Table t;
    SnapshotCommand command(t.data, &t.table, true);
    for (auto _ : state) {
        command.Save();
        command.Restore();
        benchmark::DoNotOptimize(command.GetSnapshot().get());
    }
    state.SetLabel(t.Label().Text());
}

// The image window at 1:1 over the whole image, white.
struct Window
{
    SV::VirtualDevice device;
    XOutput output{&device};
    Window()
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        device.SetOutputSizePixel(SV::T_SIZE<short>(kWidth, kHeight));
        const gridtest::LRect raw(0, 0, kWidth - 1, kHeight - 1);
        output.SetFullAreas(raw, raw);
        output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, kWidth - 1, kHeight - 1), 0, 0);
        output.SetPixelSize(0.1);
        Erase();
    }
    // The window's own paint: its background, nothing over it.
    void Erase()
    {
        device.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        device.DrawRect(SV::T_RECTANGLE<short>(0, 0, kWidth - 1, kHeight - 1));
    }
    int64_t Inked() const
    {
        int64_t n = 0;
        for (short y = 0; y < kHeight; ++y) {
            const uint32_t* row = device.GetRowPixels(y);
            for (int32_t x = 0; x < kWidth; ++x)
                n += (row[x] & 0xFFFFFF) != 0xFFFFFF;
        }
        return n;
    }
};

// Spot labels at every block edge, 8 points high.
void Label(Table& t)
{
    DrawLabelParameter labels = t.table.GetArrayData().GetDrawLabelParameter();
    labels.SetMode(short(DrawLabelInfo::SIDES | DrawLabelInfo::LEVEL_3));
    labels.SetFontSize(SV::T_SIZE<short>(0, 80));
    t.table.SetDrawLabelInfo(labels);
}

void PaintBaseline(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        w.Erase();
        benchmark::ClobberMemory();
    }
    state.SetLabel(VexaBench::SetUp()
                       .Add(std::to_string(kWidth) + " x " + std::to_string(kHeight) + " px window")
                       .Text());
}

void PaintLabelled(benchmark::State& state)
{
    Table t;
    Label(t);
    Window w;
    // Every spot leaves ink, and the labels some more: the paint is real.
    t.table.PaintOverlays(w.output, 0);
    const int64_t inked = w.Inked();
    if (inked < 60000) {
        state.SkipWithError("the grid left too little ink");
        return;
    }
    for (auto _ : state) {
        w.Erase();
        t.table.PaintOverlays(w.output, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel(t.Label().Add("8 pt labels at the block sides").Count(inked, "px inked").Text());
}

} // namespace

BENCHMARK(PaintBaseline)
    ->Name("array_paint/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PaintLabelled)
    ->Name("array_paint/labelled_spots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateBaseline)
    ->Name("array_update/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateByLabel)
    ->Name("array_update/rows_sorted_by_label")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateByIntegral)
    ->Name("array_update/rows_sorted_by_integral")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SortByIntegral)
    ->Name("array_update/real_sort_by_integral")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateNewValues)
    ->Name("array_update/new_values_sorted_by_integral")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SnapshotBaseline)
    ->Name("array_snapshot/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SnapshotSaveRestore)
    ->Name("array_snapshot/save_restore")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
