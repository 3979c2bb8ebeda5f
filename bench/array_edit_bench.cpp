// Grid editing against the grid's own drawing and copying in the same run:
// one drag step of the frame editor (a corner moved, the fields laid out
// anew, the selected matrix drawn through the outline) and of the spotting
// editor (the outline moved, the matrix drawn through it) over a grid of
// 30,720 spots, against painting that grid once; and placing a template of
// 40,960 spots (the previous scaling undone, the new one and the spot
// diameters applied) against a deep clone of it.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/display/array_overlays.h"
#include "array/display/grid_template_overlay.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// rows x cols blocks of 16 x 16 spots over the outline, everything selected.
std::unique_ptr<GridData> MakeGrid(short rows, short cols, const LRect& outline)
{
    auto grid = std::make_unique<GridData>();
    GridField& root = grid->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const LPoint corners[4] = {outline.TopLeft(), outline.BottomLeft(), outline.BottomRight(),
                               outline.TopRight()};
    root.SetEdges(corners);
    auto frame = std::make_shared<FieldMatrixInfo>(rows, cols);
    root.SetFieldMatrix(frame, grid.get());
    auto spotting = std::make_shared<SpottingMatrixInfo>(16, 16);
    spotting->SetSpotRadius(4);
    spotting->SetMaxRadius(4);
    spotting->InitInfo();
    GridFieldMatrix* top = grid->GetFieldMatrix();
    for (GridField* f = top->begin(); f != top->end(); ++f)
        f->SetSpotting(spotting, top);
    grid->InitGrid(15);
    grid->SetFrameInfo(frame);
    grid->SelectAll();
    return grid;
}

struct Screen
{
    SV::VirtualDevice device;
    std::unique_ptr<XOutput> output;
    std::unique_ptr<GridData> grid;

    Screen()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        device.SetOutputSizePixel(SV::T_SIZE<short>(1000, 1000));
        output = std::make_unique<XOutput>(LRect(0, 0, 3999, 3999),
                                           SV::T_RECTANGLE<short>(0, 0, 999, 999), 0);
        output->SetOutputDevice(&device);
        output->SetPixelSize(0.01);
        // 10 x 12 blocks: 30,720 spots.
        grid = MakeGrid(10, 12, LRect(100, 100, 3899, 3899));
    }
    std::string Label() const
    {
        return VexaBench::SetUp()
            .Grid(*grid)
            .Count(grid->CountDotsWithProperty(&GridDot::IsSelected), "selected")
            .Add("1000 x 1000 px view")
            .Text();
    }
};

void PaintBaseline(benchmark::State& state)
{
    Screen s;
    for (auto _ : state)
        s.grid->PaintOverlays(1, *s.output, 0);
    state.SetLabel(s.Label());
}

void FrameDrag(benchmark::State& state)
{
    Screen s;
    auto top = std::static_pointer_cast<GridFieldMatrix>(s.grid->GetField().GetEntry());
    GridFrameOverlay original(top, s.grid->GetFrameInfoPtr());
    auto frame = std::static_pointer_cast<GridFrameOverlay>(original.clone(true));
    int step = 0;
    for (auto _ : state) {
        // Corner 2 dragged back and forth; the fields follow it.
        ++step;
        frame->SetEdge(2, LPoint(3899 + (step % 2 ? 40 : 0), 3899 + (step % 2 ? 30 : 0)));
        frame->Draw(*s.output);
    }
    state.SetLabel(s.Label());
}

void SpottingDrag(benchmark::State& state)
{
    Screen s;
    auto top = std::static_pointer_cast<GridFieldMatrix>(s.grid->GetField().GetEntry());
    SpottingMatrixInfoList used;
    GridSpottingOverlay original(top, s.grid->GetSpottingList(), used);
    auto spotting = std::static_pointer_cast<GridSpottingOverlay>(original.clone(true));
    int step = 0;
    for (auto _ : state) {
        ++step;
        spotting->MoveBy(LPoint(step % 2 ? 7 : -7, step % 2 ? 5 : -5));
        spotting->Draw(*s.output);
    }
    state.SetLabel(s.Label());
}

// A template of 16 x 10 blocks of 16 x 16 spots: 40,960 spots.
std::shared_ptr<GridArray> MakeTemplate()
{
    static std::unique_ptr<GridData> grid = MakeGrid(16, 10, LRect(0, 0, 3999, 3999));
    return std::static_pointer_cast<GridArray>(grid->Clone(nullptr, nullptr, true));
}

void CloneBaseline(benchmark::State& state)
{
    const std::shared_ptr<GridArray> array = MakeTemplate();
    for (auto _ : state) {
        auto copy = array->Clone(nullptr, nullptr, true);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetLabel(VexaBench::SetUp().Grid(*array).Text());
}

void ApplyPosition(benchmark::State& state)
{
    auto overlay = std::make_shared<GridTemplateOverlay>(MakeTemplate(), 1);
    auto a = std::make_shared<TemplatePositionInfo>();
    a->SetTemplateResolution(ResUnit(XUNIT_MM, 0.01, 0.01));
    a->SetAppliedResolution(ResUnit(XUNIT_MM, 0.02, 0.02));
    a->SetSpotRadius(2);
    a->SetPosition(LPoint(20, 30));
    auto b = std::make_shared<TemplatePositionInfo>(*a);
    b->SetAppliedResolution(ResUnit(XUNIT_UM, 25, 25));
    b->SetSpotRadius(1.5);
    int step = 0;
    for (auto _ : state)
        overlay->ApplyPosition(++step % 2 ? a : b);
    state.SetLabel(VexaBench::SetUp().Grid(*overlay->GetArray()).Text());
}

BENCHMARK(PaintBaseline)->Name("gridedit/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameDrag)->Name("gridedit/frame_drag")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpottingDrag)
    ->Name("gridedit/spotting_drag")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CloneBaseline)->Name("placement/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyPosition)->Name("placement/apply_position")->Unit(benchmark::kMillisecond);

} // namespace
