// One step of dragging the display range of a 10,000 x 10,000 16-bit image
// shown whole in a 1,920 x 1,080 pane with its overview map: the new
// settings go to the image, the view's picture and the map's thumbnail are
// built again; against copying the view's bytes in the same run. And the
// chart of the histogram window at 65,536 levels against copying the
// histogram.
#include "bench/bench_images.h"
#include "bench/bench_view.h"

#include "image/bitmap/dib_view_interface.h"
#include "image/display/gray_scale_image.h"
#include "image/display/histogram.h"
#include "image/output/display/histo_win.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr short kPaneW = 1920, kPaneH = 1080;

VexaBench::BigImageView& TheView()
{
    static VexaBench::BigImageView view(kPaneW, kPaneH);
    return view;
}

void DragBaseline(benchmark::State& state)
{
    VexaBench::CopyPaneBaseline(state, kPaneW, kPaneH);
}

// Steps the lower bound by 40 levels, back and forth, and rebuilds the
// view's picture and overview map each time; with resample, the view's kept
// levels are dropped first.
void RunDragSteps(benchmark::State& state, VexaBench::BigImageView& v, bool resample = false)
{
    int32_t step = 40;
    for (auto _ : state) {
        ImageDisplayData d = v.image.GetDisplayData();
        d.SetLowerLevel(d.GetLowerLevel() + step);
        step = -step;
        v.image.SetDisplayData(d);
        if (resample) v.Dib().InvalidateDIB();
        v.Dib().RebuildDIB();
        std::unique_ptr<PackedDIB> map(v.Dib().CreateViewMapDIB());
        benchmark::DoNotOptimize(v.Dib().GetDIB());
        benchmark::DoNotOptimize(map.get());
    }
    const auto raw = v.image.GetImageRawData();
    VexaBench::Setup()
        .Add("image", int64_t(raw ? raw->GetDataWidth() : 0),
             int64_t(raw ? raw->GetDataHeight() : 0))
        .Add("pane", kPaneW, kPaneH)
        .Add("step", "lower level by 40, picture and overview map rebuilt")
        .Add("curve",
             v.image.GetDisplayData().GetActiveTransferFunction().HasGamma() ? "gamma" : "linear")
        .Add("levels", resample ? "sampled again" : "kept")
        .Report(state);
}

// The lower bound moves by 40 levels each step, back and forth.
void DragStep(benchmark::State& state)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    RunDragSteps(state, v);
}

// The same step with the gamma curve active, whose table costs an exp and a
// log for every level it evaluates.
void DragStepGamma(benchmark::State& state)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    ImageDisplayData start = v.image.GetDisplayData();
    ImageDisplayData gamma = start;
    for (short i = 0; i < 4; ++i)
        if (gamma.GetTransferFunction(i) && gamma.GetTransferFunction(i).HasGamma() &&
            gamma.GetTransferFunction(i).GetName() == SV::String("Gamma")) {
            gamma.SetActiveTransferIndex(i);
            break;
        }
    if (!gamma.GetActiveTransferFunction().HasGamma()) state.SkipWithError("no gamma curve");
    gamma.SetGamma(1.8);
    v.image.SetDisplayData(gamma);
    RunDragSteps(state, v);
    v.image.SetDisplayData(start);
}

// The same step with the view's kept levels dropped first, so that the
// picture and the map sample the image again (what every step cost before
// the levels were kept).
void DragStepResampled(benchmark::State& state)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    RunDragSteps(state, v, true);
}

Histogram& BigHistogram()
{
    static Histogram h = [] {
        Histogram r(65536);
        uint32_t x = 2463534242u;
        for (int32_t i = 0; i < 65536; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            r[i] = int32_t(x % 5000);
        }
        return r;
    }();
    return h;
}

void ChartBaseline(benchmark::State& state)
{
    const Histogram& h = BigHistogram();
    for (auto _ : state) {
        Histogram copy(h);
        benchmark::DoNotOptimize(copy.data());
    }
    VexaBench::Setup().Add("histogram levels", h.GetLevels()).Add("copied", "once").Report(state);
}

void ChartBuild(benchmark::State& state)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow parent(nullptr);
    parent.SetOutputSizePixel(SV::T_SIZE<short>(400, 300));
    HistoWin win(&parent, SV::ResId(1));
    win.SetOutputSizePixel(SV::T_SIZE<short>(172, 120));
    win.Resize();
    const Histogram& h = BigHistogram();
    int scale = 1;
    for (auto _ : state) {
        // Another scale each time, so that the chart is built anew.
        scale = scale == 1 ? 2 : 1;
        win.SetHistogram(&h, scale, false);
        benchmark::DoNotOptimize(win.GetHistoBitmap().IsEmpty());
    }
    VexaBench::Setup().Add("histogram levels", h.GetLevels()).Add("chart", 172, 120).Report(state);
}

BENCHMARK(DragBaseline)->Name("drag/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragStep)->Name("drag/rangestep")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragStepGamma)
    ->Name("drag/rangestep_gamma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DragStepResampled)
    ->Name("drag/rangestep_resampled")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ChartBaseline)->Name("chart/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ChartBuild)->Name("chart/histobitmap")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
