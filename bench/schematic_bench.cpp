// The schematic display's kernels against plain references in the same
// run: painting 100,000 spots into a window (the symbol cache rendered,
// one bitmap copy per spot) against copying 100,000 bitmaps of the same
// size to the same places; and one update pass of the display data with
// 0x0110 (the copy of the result table's array, the diagram layout and the
// statistics) over 10,000 and 100,000 spots against a deep copy of the
// array.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "gui/x_output.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/schematic_drawing.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// n spots (a square matrix of side ceil(sqrt(n))) with integrals.
std::unique_ptr<GridData> MakeGrid(int64_t n, double radius)
{
    // Rounding up means the grid may hold more than n spots: 10,000 gives a side of 100 exactly,
    // but 100,000 gives 317 and so 100,489 spots.
    const auto side = short(std::ceil(std::sqrt(double(n))));
    auto grid = std::make_unique<GridData>();
    GridField& root = grid->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    // The corners are listed in order round the square, not row by row.
    const SV::T_POINT<int32_t> corners[4] = {{0, 0}, {0, 9999}, {9999, 9999}, {9999, 0}};
    root.SetEdges(corners);
    // A single field, so begin() on this matrix is the only entry wherever it is used below.
    root.SetFieldMatrix(std::make_shared<FieldMatrixInfo>(1, 1), grid.get());
    auto info = std::make_shared<SpottingMatrixInfo>(side, side);
    // Both radii are set before InitInfo and before the info is attached to the field.
    info->SetSpotRadius(radius);
    info->SetMaxRadius(radius);
    info->InitInfo();
    grid->GetFieldMatrix()->begin()->SetSpotting(info, grid->GetFieldMatrix());
    grid->InitGrid(15);
    grid->UnselectAll();
    grid->InitLevel(3);
    // The same xorshift series in every run, from a seed that must not be zero. The integrals are
    // whole numbers from 0 to 99,999.
    uint32_t x = 12345u;
    // The cast is unchecked and relies on SetSpotting above having given the field a spotting
    // matrix.
    auto* m = static_cast<GridSpottingMatrix*>(grid->GetFieldMatrix()->begin()->GetEntry().get());
    for (GridDot* d = m->begin(); d != m->end(); ++d) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        d->GetValues(0).SetIntegral(double(x % 100000));
    }
    return grid;
}

// The result table's part: GetData answers the grid.
class GridPart : public XDocData
{
public:
    GridPart(XData* data, std::unique_ptr<GridData> g)
        : XDocData(nullptr, 70, data), grid(std::move(g))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    // The pointer is a plain GridData* seen as void*; the part remains the owner.
    void* GetData() override { return grid.get(); }
    bool HasData() const override { return true; }
    std::unique_ptr<GridData> grid;
};

// An evaluation with two parts: the one holding the grid, added first, and the schematic display
// that copies its array from there. Both are handed to data, and the members only refer to them.
struct Evaluation
{
    explicit Evaluation(int64_t n, double radius = 2)
    {
        grid = new GridPart(&data, MakeGrid(n, radius));
        data.AddDocData(grid);
        part = new ArrayElementalDocData(nullptr, 72, &data);
        data.AddDocData(part);
        // A changed copy takes effect only once it is set back, and this is done before the
        // colours and the first update.
        ElementalParameter p = part->GetElementalData().GetElementalParameter();
        p.SetElemental(0);
        part->GetElementalData().SetElementalParameter(p);
        part->GetElementalData().InitColors();
        // The first pass fills the compare master and lays out the diagram. Screen and
        // PaintBaseline read both without updating themselves, and Update then times repeated
        // passes rather than the first.
        part->UpdateData(0x0110);
    }
    XData data;
    GridPart* grid = nullptr;
    ArrayElementalDocData* part = nullptr;
};

void UpdateBaseline(benchmark::State& state)
{
    const auto grid = MakeGrid(state.range(0), 2);
    for (auto _ : state) {
        // The copy dies at the end of each iteration, so the time includes freeing it as well as
        // making it.
        std::shared_ptr<GridRefEntry> copy = grid->Clone(nullptr, nullptr, true);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetLabel(VexaBench::SetUp().Grid(*grid).Text());
}

void Update(benchmark::State& state)
{
    Evaluation e(state.range(0));
    for (auto _ : state)
        e.part->UpdateData(0x0110);
    state.SetLabel(VexaBench::SetUp().Grid(e.part->GetCompareMaster()).Text());
}

// A window whose paint runs the given drawing.
class PaintWindow : public SV::WorkWindow
{
public:
    explicit PaintWindow(short side) : SV::WorkWindow(nullptr)
    {
        // The window is shown and its pending events handled here, so that the work of first
        // showing it does not fall into the timed loop.
        SetOutputSizePixel(SV::T_SIZE<short>(side, side));
        Show();
        SV::TestSupport::ProcessEvents();
    }
    void Paint(const SV::T_RECTANGLE<short>&) override
    {
        // The constructor's events can already ask for a paint, before a drawing has been
        // assigned.
        if (paint) paint();
    }
    void Repaint()
    {
        // Invalidate marks the whole window and Update has it painted at once; without Update the
        // painting would wait for the event loop and escape the timing.
        Invalidate();
        Update();
    }
    // The benchmarks assign lambdas that capture their locals by reference, so a drawing is valid
    // only while those locals live.
    std::function<void()> paint;
};

// Joins an evaluation of 100,000 requested spots of radius 1 to a window of 1200 x 1200 pixels by
// mapping the full data rectangle onto it. The application has to exist before one is built, as it
// opens a window.
struct Screen
{
    Screen() : e(100000, 1), window(1200)
    {
        XOutput& out = e.part->GetOutput();
        out.SetupWorkArea(out.GetFullDataRect(), SV::T_RECTANGLE<short>(0, 0, 1199, 1199), 1, 0);
        out.SetOutputDevice(&window);
    }
    Evaluation e;
    PaintWindow window;
    std::string Label() const
    {
        return VexaBench::SetUp().Grid(*e.grid->grid).Add("1200 x 1200 px window").Text();
    }
};

void PaintBaseline(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    Screen s;
    XOutput& out = s.e.part->GetOutput();
    // The places and the bitmap size the drawing uses.
    std::vector<SV::T_POINT<short>> places;
    SV::T_SIZE<short> size(1, 1);
    // The positions come from the display's own copy, since the update pass lays out the diagram
    // there and not in the source grid.
    auto* m = static_cast<GridSpottingMatrix*>(
        s.e.part->GetCompareMaster().GetFieldMatrix()->begin()->GetEntry().get());
    for (const GridDot* d = m->begin(); d != m->end(); ++d) {
        // Two diagram units to each side of the spot, converted to pixels: a spot at (100, 60)
        // covers 98 to 102 by 58 to 62 before the conversion.
        const SV::T_POINT<int32_t> p = d->GetDiagramPos();
        const SV::T_RECTANGLE<short> r =
            out.toDevice(SV::T_RECTANGLE<int32_t>(p.X() - 2, p.Y() - 2, p.X() + 2, p.Y() + 2));
        places.push_back(r.TopLeft());
        // Overwritten for each spot, so the last one's size serves for all the copies; 1 x 1
        // remains only if there are no spots.
        size = SV::T_SIZE<short>(short(r.GetWidth()), short(r.GetHeight()));
    }
    // Made once outside the loop, so that only the copying is timed.
    const SV::Bitmap bitmap(size, 24);
    s.window.paint = [&]() {
        for (const auto& p : places)
            s.window.DrawBitmap(p, bitmap);
    };
    for (auto _ : state)
        s.window.Repaint();
    state.SetLabel(s.Label());
}

void Paint(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    Screen s;
    // Goes through the display's whole drawing path, which ends in the window because Screen made
    // it the output device.
    s.window.paint = [&]() {
        s.e.part->GetOutputInterface()->Draw(s.e.part->GetOutput(), DRAW_WINDOW);
    };
    for (auto _ : state)
        s.window.Repaint();
    state.SetLabel(s.Label());
}

} // namespace

// Wall-clock time decides here, so work or waiting outside the benchmark's own thread counts too.
BENCHMARK(UpdateBaseline)
    ->Name("update/baseline")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Update)
    ->Name("update/pass")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The paint benchmarks take no argument because Screen fixes the number of spots.
BENCHMARK(PaintBaseline)->Name("paint/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Paint)->Name("paint/spots")->Unit(benchmark::kMillisecond)->UseRealTime();
