// The array display's kernels against plain references in the same run:
// the statistics of an elemental display (its statistic getter over every
// spot into the running statistics, then the default thresholds) and the
// colours of every spot, over 10,000 to 40,000 spots, against one pass
// reading the spots' values; and the cells of every shown column of the
// array result table over 30,000 rows against one plain loop over the same
// values; and painting the grid of 10,000 and 30,000 spots at 1:8, 1:1 and
// 4:1 against drawing one point at every spot's centre on the same device.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/display/draw_grid_visitor.h"
#include "array/display/elemental_data.h"
#include "array/display/grid_report_interface.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"
#include "base/geometry/statistic_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// n spots of two channels, integrated with background and normalised, in
// features of four replicates.
struct Spots
{
    // The spots are held by pointer so that their addresses stay the same while the vector grows;
    // the features are handed these raw addresses.
    std::vector<std::unique_ptr<GridDot>> dots;
    std::vector<std::shared_ptr<ArrayFeature>> features;
};

// The generator starts from a fixed seed, so equal n gives equal values and each benchmark of a
// size works on the same data as its baseline.
Spots MakeSpots(int64_t n)
{
    Spots s;
    uint32_t x = 12345u;
    for (int64_t i = 0; i < n; ++i) {
        // A new feature starts at spots 0, 4, 8 and so on, so back() below is valid from the first
        // spot on; 10,000 spots give 2,500 features. If n is no multiple of four, the last feature
        // has fewer replicates.
        if (i % 4 == 0) s.features.push_back(std::make_shared<ArrayFeature>(0x400, int32_t(i)));
        auto dot = std::make_unique<GridDot>();
        dot->ResizeValues(2);
        for (short c = 0; c < 2; ++c) {
            // A xorshift step: from a seed other than zero it never reaches zero, where it would
            // stay. All the values of one channel are taken from the same draw.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            GridDotValues& v = dot->GetValues(c);
            v.SetArea(80);
            v.SetIntegral(double(x % 100000));
            v.SetBackground(double(x % 97));
            v.SetMedian(double(x % 1000));
            // The range is 0.01 to 10.009. The offset keeps the value above zero, since the ratio
            // in ValuesBaseline divides by it.
            v.SetNormalized(0.01 + double(x % 10000) / 1000);
            v.SetDeviation(3);
        }
        dot->SetFeature(s.features.back());
        s.features.back()->AddRepeatDot(dot.get());
        // The move comes last because it leaves dot null, and the two links above still need it.
        s.dots.push_back(std::move(dot));
    }
    return s;
}

// The spots, their channels and features.
std::string SpotsLabel(const Spots& s)
{
    // front() on an empty vector is undefined, so no spots are labelled as zero channels.
    const short channels = s.dots.empty() ? 0 : s.dots.front()->GetChannels();
    return VexaBench::SetUp()
        .Count(int64_t(s.dots.size()), "spots")
        .Count(channels, "channels")
        .Count(int64_t(s.features.size()), "features")
        .Text();
}

ElementalData RatioDisplay()
{
    ElementalData d;
    // p and r are copies: a change reaches the display only through the setter that follows.
    ElementalParameter p = d.GetElementalParameter();
    p.SetElemental(4);
    p.SetNumColors(7);
    d.SetElementalParameter(p);
    ElementalRatioParameter r = d.GetRatioParameter();
    r.SetClientIndex(1);
    d.SetRatioParameter(r);
    d.InitColors();
    d.InitElemental(DataUnit(), true);
    return d;
}

// Takes the ratio of channel 1 to channel 0 with nothing of the display around it, the least work
// a pass over the spots' normalised values needs.
void ValuesBaseline(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& d : s.dots)
            sum += d->GetValues(1).GetNormalized() / d->GetValues(0).GetNormalized();
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(SpotsLabel(s));
}

void Statistics(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ElementalData d = RatioDisplay();
    for (auto _ : state) {
        // The getter is built inside the loop, so its cost is timed along with the pass over the
        // spots and the thresholds.
        const auto getter = d.BuildGetStatisticValue(0);
        SimpleStatisticInfo info;
        for (const auto& dot : s.dots) {
            double v = 0;
            // A return of 2 keeps the spot out of the statistics.
            if (getter->GetValue(v, dot.get(), dot.get()) != 2) info.AddDataValue(v);
        }
        d.SetDataStatisticInfo(info, true);
        benchmark::DoNotOptimize(d.GetThreshold(0));
    }
    state.SetLabel(SpotsLabel(s));
}

void Colours(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ElementalData d = RatioDisplay();
    SimpleStatisticInfo info;
    // Two fixed values set the thresholds instead of the spots' own statistics, so the run times
    // the colouring alone.
    info.AddDataValue(0.5);
    info.AddDataValue(2);
    d.SetDataStatisticInfo(info, true);
    for (auto _ : state) {
        const auto color = d.BuildGetElementalColor(0);
        // The sum only makes each colour count as used; unsigned wrap-around is well defined and
        // does no harm here.
        uint32_t sum = 0;
        for (const auto& dot : s.dots)
            sum += color->GetDotColor(dot.get(), dot.get());
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(SpotsLabel(s));
}

void CellsBaseline(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& d : s.dots) {
            const GridDotValues& v = d->GetValues(0);
            // Twelve getters of channel 0 are read; the label below states that number by hand, so
            // change both together.
            sum += v.GetIntegral() + v.GetBackground() + v.GetIntegralMinusBkg() + v.GetMean() +
                   v.GetMeanMinusBkg() + v.GetMedian() + v.GetMedianMinusBkg() + v.GetNormalized() +
                   v.GetReference() + double(v.GetArea()) + v.GetDeviation() +
                   double(v.GetQuality());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(SpotsLabel(s) + ", 12 values a row");
}

void TableCells(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ReportColumns columns;
    short counter = 0;
    GridDotReportInterface::InitArrayColumns(columns, counter);
    // These pointers refer to columns owned by the list above, which must outlive them. The choice
    // is made before the loop, so it is not timed.
    std::vector<const XColumn*> shown;
    for (const auto& c : columns)
        if (c->IsVisible() && c->Id() != 1) shown.push_back(c.get());
    for (auto _ : state) {
        int64_t cells = 0;
        for (const auto& d : s.dots)
            for (const XColumn* c : shown) {
                // Each cell starts anew from its column's initial value, so nothing carries over
                // from the column before.
                CellValue cell = c->InitialCellValue();
                // The probe values are tried first, and the general dot values are asked only when
                // that returns false.
                if (!GridDotReportInterface::GetProbeCellValue(
                        *c, *d, &GridDotValues::GetIntegralMinusBkg, cell))
                    GridReportInterface::GetDotCellValue(*c, *d, cell);
                cells += cell.HasValue();
            }
        benchmark::DoNotOptimize(cells);
    }
    state.SetLabel(SpotsLabel(s) + ", " + std::to_string(shown.size()) + " columns a row");
}

void Spotted(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void Rows(benchmark::internal::Benchmark* b)
{
    b->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A one-level grid of n spots: blocks of 40 x 25 spots of diameter 5 at
// 6 pixels, 5 blocks across.
std::unique_ptr<GridData> PaintGrid(int64_t n)
{
    // A row of blocks holds 5 x 40 x 25 = 5,000 spots, so 10,000 give 2 rows and 30,000 give 6.
    // Other counts round down, and below 5,000 no row is left.
    const short blockRows = short(n / 5000);
    return gridtest::OneLevel<GridData>(
        gridtest::Fields(blockRows, 5), [](short, short) { return gridtest::Spotting(40, 25, 2); },
        gridtest::LRect(0, 0, 5 * 150 - 1, blockRows * 240 - 1));
}

// The device showing the grid's whole bound at the zoom (argument 1: 0 is
// 1:8, 1 is 1:1, 2 is 4:1).
struct PaintDevice
{
    SV::VirtualDevice dev;
    // Takes the address of dev, so dev must stay declared first; it is then also destroyed after
    // out.
    XOutput out{&dev};
    explicit PaintDevice(const GridData& grid, int64_t zoom)
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        GridEntry::Rect raw;
        grid.GetOverlayRawBound(raw);
        raw = GridEntry::Rect(0, 0, raw.Right() + 8, raw.Bottom() + 8);
        const int num = zoom == 2 ? 4 : 1, den = zoom == 0 ? 8 : 1;
        // Multiplying before dividing keeps the precision. A right edge of 749 becomes 757 with
        // the margin, so the width is 758 pixels at 1:1, 3,032 at 4:1 and 94 at 1:8, the fraction
        // cut off. The result must fit a short, which limits larger grids at 4:1.
        const SV::T_SIZE<short> size(short((raw.Right() + 1) * num / den),
                                     short((raw.Bottom() + 1) * num / den));
        dev.SetOutputSizePixel(size);
        out.SetFullAreas(raw, raw);
        out.SetupWorkArea(
            raw, SV::T_RECTANGLE<short>(0, 0, short(size.Width() - 1), short(size.Height() - 1)), 0,
            0);
        out.SetPixelSize(0.05);
        out.ChangePen(XPen::GetPen(XPEN_BLUE_9));
    }
};

// The grid and the zoom.
void PaintLabel(benchmark::State& state, const GridData& grid)
{
    // The order must match the zoom numbers that PaintDevice turns into its scale.
    static const char* const zooms[] = {"1:8", "1:1", "4:1"};
    state.SetLabel(VexaBench::SetUp()
                       .Grid(grid)
                       .Count(VexaBench::SpotDiameter(grid), "px spot diameter")
                       .Add(std::string("at ") + zooms[state.range(1) % 3])
                       .Text());
}

void PointsBaseline(benchmark::State& state)
{
    auto grid = PaintGrid(state.range(0));
    PaintDevice d(*grid, state.range(1));
    // The dots are collected before the loop, so the baseline times the drawing and not the walk
    // through the grid. The pointers need the grid alive.
    const auto dots = gridtest::Dots(*grid);
    for (auto _ : state) {
        for (const GridDot* dot : dots)
            d.out.DrawPoint(dot->GetPosition(), true);
        // Painting returns no value to hold on to, so this makes the compiler treat the writes to
        // memory as seen.
        benchmark::ClobberMemory();
    }
    PaintLabel(state, *grid);
}

void PaintSpots(benchmark::State& state)
{
    auto grid = PaintGrid(state.range(0));
    PaintDevice d(*grid, state.range(1));
    for (auto _ : state) {
        grid->PaintOverlays(3, d.out, 0);
        benchmark::ClobberMemory();
    }
    PaintLabel(state, *grid);
}

void Painted(benchmark::internal::Benchmark* b)
{
    // Six runs, each size at each zoom: n arrives as range(0) and the zoom as range(1).
    for (int64_t n : {10000, 30000})
        for (int64_t zoom : {0, 1, 2})
            b->Args({n, zoom});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// A baseline shares its name's prefix and its argument function with the runs it is compared with,
// so they get the same sizes and units.
BENCHMARK(PointsBaseline)->Name("paint/baseline")->Apply(Painted);
BENCHMARK(PaintSpots)->Name("paint/grid")->Apply(Painted);
BENCHMARK(ValuesBaseline)->Name("elemental/baseline")->Apply(Spotted);
BENCHMARK(Statistics)->Name("elemental/statistics")->Apply(Spotted);
BENCHMARK(Colours)->Name("elemental/colours")->Apply(Spotted);
BENCHMARK(CellsBaseline)->Name("cells/baseline")->Apply(Rows);
BENCHMARK(TableCells)->Name("cells/array")->Apply(Rows);
