// The spot scatter plot of a slide of 10,000 and 100,000 spots (two
// blocks, every spot with a replicate in the other block): drawing its
// points into a 1000 x 800 pixel device against filling as many squares of
// the same size at the same places directly; and a rubber band over the
// middle of the plot in the replicate mode (a replicate inside selects the
// spot) against one visit of the plotted points reading their values.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/ratio_parameter.h"
#include "array/tests/grid_test_util.h"
#include "base/geometry/x_map.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "gui/x_pen.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/slide_scatter_plots.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

// Stands in the evaluation for the part that holds the array. It owns the grid and hands out a
// bare GridData pointer as void*, so a caller has to cast back to exactly GridData* and must not
// delete it.
class GridPart : public XDocData
{
public:
    GridPart(XData* data, std::unique_ptr<GridData> grid)
        : XDocData(nullptr, 70, data), m_grid(std::move(grid))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return m_grid.get(); }
    bool HasData() const override { return true; }

private:
    std::unique_ptr<GridData> m_grid;
};

// A 32-bit xorshift step that updates the caller's state in place and returns it; a state of 1
// gives 270369. Zero would stay zero for good, so the seed must not be zero.
uint32_t Next(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Two blocks of rows x 200 spots, two channels, spot i of one block the
// replicate of spot i of the other; every spot its own compare spot.
std::unique_ptr<GridData> Slide(short rows)
{
    auto frame = gridtest::Fields(1, 2);
    // Both columns get an equal pattern entry, which is what pairs the two blocks as replicates.
    frame->InitRepeatPattern(true);
    for (short c = 0; c < 2; ++c)
        frame->SetRepeatPatternEntry(0, c, PatternEntry(0, 5, -1), true);
    // The spotting ignores the field's position, so both blocks come out alike. The rectangle
    // allows 20 units a spot: 25 rows give 8,000 x 500 units, the last coordinates being 7999 and
    // 499.
    auto grid = gridtest::OneLevel<GridData>(
        frame, [=](short, short) { return gridtest::Spotting(rows, 200); },
        gridtest::LRect(0, 0, 2 * 200 * 20 - 1, rows * 20 - 1));
    grid->SetChannels(2);
    // The fixed seed gives every run the same values, so timings stay comparable.
    uint32_t x = 2463534242u;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        dot->ResizeValues(2);
        // Channel 0 lies between 0.01 and about 100 and is never zero. Channel 1 is that value
        // times 0.25 to 2.248: draws of 50000 and 375 give 50.01 and a factor of 1. Each spot
        // takes two draws in this order, and changing that changes the whole plot.
        const double n0 = 0.01 + double(Next(x) % 100000) / 1000.0;
        dot->GetValues(0).SetNormalized(n0);
        dot->GetValues(1).SetNormalized(n0 * (0.25 + double(Next(x) % 1000) / 500.0));
        dot->GetOwner()->SetCompareGrid(dot->GetOwner());
    }
    grid->InitFeatureList();
    return grid;
}

// Builds the slide, its evaluation and a plot that has been drawn once, so that a benchmark only
// times its own loop. The raw pointers refer to parts handed over to data and are not deleted
// here.
struct Fixture
{
    explicit Fixture(int64_t spots) : data(nullptr, 1, true)
    {
        SV::TestSupport::EnsureApplication();
        // Each benchmark run builds a new fixture in the same process, so the pens may already be
        // there.
        if (!XPen::IsInitialised()) XPen::Init();
        // Two blocks of 200 columns make 400 spots a row: 10,000 spots give 25 rows and 100,000
        // give 250. The division truncates, so a count that is no multiple of 400 yields fewer
        // spots.
        auto* part = new GridPart(&data, Slide(short(spots / 400)));
        data.AddDocData(part);
        grid = static_cast<GridData*>(part->GetData());
        grid->SetSelectMode(CorrelationDocData::SELECT_MODE_REPLICATES, true);
        elemental = new SlideElementalDocData(nullptr, 72, &data);
        data.AddDocData(elemental);
        // The setters change a local copy; the elemental data sees the choice only when the
        // parameter is set back.
        ScatterPlotParameter scatter = elemental->GetElementalData().GetScatterPlotParameter();
        scatter.SetChannel(1);
        scatter.SetElemental(0);
        elemental->GetElementalData().SetScatterPlotParameter(scatter);
        doc = std::make_unique<SlideDotCorrelationDoc>(DynamicLibrary(), "zidi2510",
                                                       SlideDotCorrelationDoc::NAME);
        // The plot is built on a bare pointer to doc, so doc has to exist first and outlive it.
        plot = std::make_unique<SlideDotCorrelationDocData>(doc.get(), &data);
        plot->InitData(data, INITDATA_NEW);
        (void)device.SetOutputSizePixel(SSize(1000, 800));
        // One drawing before any timing, over the full device (0 to 999 by 0 to 799), so the
        // benchmarks take the map and the marker size from a plot laid out at this size.
        plot->DrawGraph(&device, CoordinateAxes::Rect(0, 0, 999, 799));
    }
    // The plot goes before the document it points to, and both before the device and data. Left to
    // the members' reverse order, the device would go first.
    ~Fixture()
    {
        plot.reset();
        doc.reset();
    }

    // Declared first and so destroyed last, since the parts and the plot are built with its
    // address.
    XData data;
    GridData* grid = nullptr;
    SlideElementalDocData* elemental = nullptr;
    std::unique_ptr<SlideDotCorrelationDoc> doc;
    std::unique_ptr<SlideDotCorrelationDocData> plot;
    SV::VirtualDevice device;
    std::string Label() const
    {
        // Counts the points the plot really visits, which need not equal the number of spots.
        int64_t points = 0;
        plot->VisitPoints(plot->GetMap(), [&](const GridDot&, double, double, short) { ++points; });
        return VexaBench::SetUp().Grid(*grid).Count(points, "points").Add("1000 x 800 px").Text();
    }
};

void DrawBaseline(benchmark::State& state)
{
    Fixture f(state.range(0));
    const XMap& map = f.plot->GetMap();
    // The places are worked out before the loop, so the baseline times the filling alone and not
    // the visit or the mapping.
    std::vector<SPoint> places;
    f.plot->VisitPoints(map, [&](const GridDot&, double x, double y, short) {
        places.push_back(map.ToViewPoint(x, y));
    });
    const short h = f.plot->GetMarkerHalfSize();
    for (auto _ : state) {
        f.device.ChangePen(SV::Pen(SV::PEN_NULL));
        f.device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_RED)));
        // A square runs from its point 2 * h to the right and down: with h = 2, a point at (100,
        // 50) gives a rectangle to (104, 54).
        for (const SPoint& p : places)
            f.device.DrawRect(
                SV::T_RECTANGLE<short>(p.X(), p.Y(), short(p.X() + 2 * h), short(p.Y() + 2 * h)));
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.Label());
}

void Draw(benchmark::State& state)
{
    Fixture f(state.range(0));
    // A copy, so whatever DrawPlot does to the map leaves the plot's own untouched.
    XMap map = f.plot->GetMap();
    for (auto _ : state) {
        f.plot->DrawPlot(&f.device, map);
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.Label());
}

void BandBaseline(benchmark::State& state)
{
    Fixture f(state.range(0));
    const XMap& map = f.plot->GetMap();
    for (auto _ : state) {
        double sum = 0;
        // The sum uses every value passed to the visitor, and DoNotOptimize keeps the compiler
        // from dropping the visit. The inner state is the point's and hides the benchmark's.
        f.plot->VisitPoints(
            map, [&](const GridDot&, double x, double y, short state) { sum += x + y + state; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(f.Label());
}

void Band(benchmark::State& state)
{
    Fixture f(state.range(0));
    const XMap& map = f.plot->GetMap();
    const SV::T_RECTANGLE<short>& view = map.ViewRect();
    const short w = short(view.Right() - view.Left()), h = short(view.Bottom() - view.Top());
    // The middle half of the view each way: a view from 100 to 900 gives a band from 300 to 700.
    // The products are computed as int and only the results narrowed to short.
    const CoordinateAxes::Rect band(short(view.Left() + w / 4), short(view.Top() + h / 4),
                                    short(view.Left() + 3 * w / 4), short(view.Top() + 3 * h / 4));
    for (auto _ : state) {
        // Nothing clears the selection between passes, so from the second pass on the band meets
        // what the previous one left.
        f.plot->SelectInRect(band, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.Label() + ", replicates selected");
}

} // namespace

// The argument is the spot count that reaches the fixture through state.range(0); keep it a
// multiple of 400.
BENCHMARK(DrawBaseline)
    ->Name("scatter_draw/baseline")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Draw)->Name("scatter_draw/spots")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BandBaseline)
    ->Name("scatter_band/baseline")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Band)
    ->Name("scatter_band/replicates")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
