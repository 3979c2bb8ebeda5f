// A view of a 10,000 x 10,000 16-bit image at 1:1 in a 1,600 x 1,000 pane:
// scrolling by 32 pixels (the picture is shifted in memory and only the
// band that comes in is built) and one zoom step (the picture built at the
// new scale) against building the whole picture anew,
// both against copying the picture's bytes in the same run.
#include "bench/bench_images.h"
#include "bench/bench_view.h"

#include "base/persist/file_io.h"
#include "gui/scroll_zoom.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/cached_access.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSide = VexaBench::kImageSide;
constexpr short kPaneW = 1600, kPaneH = 1000;

VexaBench::BigImageView& TheView()
{
    static VexaBench::BigImageView view(kPaneW, kPaneH, [](GrayScaleImage& image) {
        image.ZoomToScale(SV::Fraction(1, 1));
        image.ScrollTo(SV::T_POINT<int32_t>(kSide / 2, kSide / 2));
    });
    return view;
}

void Label(benchmark::State& state, VexaBench::BigImageView& v, const char* what)
{
    const auto raw = v.image.GetImageRawData();
    VexaBench::Setup()
        .Add("image", int64_t(raw ? raw->GetDataWidth() : 0),
             int64_t(raw ? raw->GetDataHeight() : 0))
        .Add("pane", kPaneW, kPaneH)
        .Add("scale", "1:1")
        .Add("step", what)
        .Report(state);
}

void ViewBaseline(benchmark::State& state)
{
    VexaBench::CopyPaneBaseline(state, kPaneW, kPaneH);
}

void ViewRebuild(benchmark::State& state)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    for (auto _ : state) {
        v.Dib().InvalidateDIB();
        v.Dib().RebuildDIB();
        benchmark::DoNotOptimize(v.Dib().GetDIB());
    }
    Label(state, v, "the whole picture built");
}

// Back and forth by 32 pixels, so that the view stays in the image.
void ViewScroll(benchmark::State& state, bool vertical)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    int32_t step = 32;
    for (auto _ : state) {
        v.image.ScrollBy(vertical ? SV::T_POINT<int32_t>(0, step) : SV::T_POINT<int32_t>(step, 0));
        step = -step;
        if (!v.Dib().GetDIB()) {
            state.SkipWithError("the picture was dropped");
            break;
        }
    }
    Label(state, v,
          vertical ? "scrolled 32 pixels down and back" : "scrolled 32 pixels across and back");
}
void ViewScrollH(benchmark::State& s)
{
    ViewScroll(s, false);
}
void ViewScrollV(benchmark::State& s)
{
    ViewScroll(s, true);
}

// One zoom step and back (1:1 to 1:2 and again), each building the picture
// at the new scale.
void ViewZoom(benchmark::State& state)
{
    VexaBench::BigImageView& v = TheView();
    if (!v.ok) state.SkipWithError("no view");
    bool reduced = false;
    for (auto _ : state) {
        reduced = !reduced;
        v.image.ZoomToScale(reduced ? SV::Fraction(1, 2) : SV::Fraction(1, 1));
        v.Dib().RebuildDIB();
        benchmark::DoNotOptimize(v.Dib().GetDIB());
    }
    v.image.ZoomToScale(SV::Fraction(1, 1));
    Label(state, v, "zoomed 1:1 to 1:2 and back");
}

BENCHMARK(ViewBaseline)->Name("view/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ViewRebuild)->Name("view/rebuild")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ViewScrollH)->Name("view/scroll32x")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ViewScrollV)->Name("view/scroll32y")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ViewZoom)->Name("view/zoomstep")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
