// The region control's kernels, each against a plain reference in the same
// run: one marker move of the integration limits dialog (the preview mask of
// a region filling a 1,920 x 1,080 view of the noise image at 1 : 1 built
// again and blitted) against building the view's picture of the same area,
// and against the former way of marking the pixels run by run (one filled
// rectangle per run of marked pixels); a point region snapped with the small spot tool (its 23 x 23
// search window) on the 10,000 x 10,000 16-bit image against reading that window through the
// image's line access; and 10,000 regions with their number labels painted into a 1,920 x 1,080
// view against the same outlines without labels.
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/gray_scale_image.h"
#include "image/lines/image_line_list.h"
#include "image/raw/image_raw_access.h"
#include "modules/2d-densitometry/integration_dialogs.h"
#include "modules/2d-densitometry/region_mouse_commands.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
using LSize = SV::T_SIZE<int32_t>;
constexpr int32_t kSide = VexaBench::kImageSide;

GrayScaleImage& BigGrey()
{
    static std::unique_ptr<GrayScaleImage> image = [] {
        auto owned = std::make_unique<GrayScaleImage>();
        SmartImageFileAccess big = VexaBench::TheImageFiles().OpenBigInMemory();
        if (owned->LoadImage(big, false) != XERR_NONE) owned.reset();
        return owned;
    }();
    static GrayScaleImage none;
    return image ? *image : none;
}

constexpr unsigned short kSmallSpot = 1914; // "Snap Point in Small Region"
const LPoint kClick(kSide / 2, kSide / 3);

void SnapBaseline(benchmark::State& state)
{
    GrayScaleImage& image = BigGrey();
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw || !raw->GetRawAccess()) {
        state.SkipWithError("no image");
        return;
    }
    const ImageRawAccess& access = *raw->GetRawAccess();
    const LRect window = SnapRegionMouseCommand::SearchRect(kClick, LSize(23, 23));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int32_t y = window.Top(); y <= window.Bottom(); ++y) {
            const auto* line = static_cast<const uint16_t*>(access.getLine(y));
            for (int32_t x = window.Left(); x <= window.Right(); ++x)
                sum += line[x];
        }
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup()
        .Add("window", int64_t(window.GetWidth()), int64_t(window.GetHeight()))
        .Add("read by", "the line access")
        .Report(state);
}

void Snap(benchmark::State& state)
{
    GrayScaleImage& image = BigGrey();
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<PointRegionOverlay> point =
            SnapRegionMouseCommand::MakePointRegion(kSmallSpot, image, kClick, LSize(23, 23));
        benchmark::DoNotOptimize(point.get());
    }
    VexaBench::Setup()
        .Add("search window", 23, 23)
        .Add("image", int64_t(kSide), int64_t(kSide))
        .Add("tool", "small spot")
        .Report(state);
}

// 10,000 rectangles of 12 x 6 pixels, 100 by 100 over a 1,920 x 1,080 view
// at 1 : 1, numbered, labelled by number or not at all.
struct Scene
{
    RegionList list;
    SV::VirtualDevice device;
    XOutput output{LRect(0, 0, 1919, 1079), 0, SV::Fraction(1, 1)};
};

Scene& TheScene(bool labels)
{
    static std::unique_ptr<Scene> scenes[2];
    std::unique_ptr<Scene>& scene = scenes[labels ? 1 : 0];
    if (scene) return *scene;
    // Drawing needs the window system's application and the shared pens.
    SV::TestSupport::EnsureApplication();
    if (!XPen::IsInitialised()) XPen::Init();
    scene = std::make_unique<Scene>();
    Scene& s = *scene;
    (void)s.device.SetOutputSizePixel(SV::T_SIZE<short>(1920, 1080));
    s.output.SetFullAreas(LRect(0, 0, 1919, 1079), LRect(0, 0, 1919, 1079));
    s.output.SetOutputDevice(&s.device);
    for (int32_t i = 0; i < 10000; ++i) {
        const int32_t x = 4 + (i % 100) * 19, y = 4 + (i / 100) * 10;
        auto r = std::make_shared<RectangleOverlay>(false);
        r->SetTransformator(LinXForm(12, 0, double(x), 0, 6, double(y)));
        r->recalcBounds();
        r->SetRegionNumber(int16_t(i + 1));
        (void)s.list.AppendRegion(r);
    }
    // Number labels as the list gives them in label mode 1 ("R" and the
    // number); making their texts is timed with the region list.
    if (labels)
        for (size_t i = 0; i < s.list.GetRegionCount(); ++i)
            s.list.GetRegionAt(i)->UpdateLabel(SV::String("R") + SV::String(int(i + 1)));
    if (labels && !s.list.GetRegionAt(0)->HasLabel()) s.list.clear();
    return s;
}

void Paint(benchmark::State& state, bool labels)
{
    Scene& s = TheScene(labels);
    if (s.list.size() != 10000) {
        state.SkipWithError("no regions");
        return;
    }
    for (auto _ : state) {
        s.list.PaintOverlays(s.output);
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("regions", s.list.size())
        .Add("view", 1920, 1080)
        .Add("labels", labels ? "numbers" : "none")
        .Report(state);
}

void PaintOutlines(benchmark::State& state)
{
    Paint(state, false);
}

void PaintLabelled(benchmark::State& state)
{
    Paint(state, true);
}

// The view of 1,920 x 1,080 pixels at 1 : 1 around the big image's centre.
XOutput ViewOutput()
{
    const LRect work(kSide / 2 - 960, kSide / 2 - 540, kSide / 2 + 959, kSide / 2 + 539);
    XOutput out(work, 0, SV::Fraction(1, 1));
    out.SetFullAreas(LRect(0, 0, kSide - 1, kSide - 1), LRect(0, 0, kSide - 1, kSide - 1));
    return out;
}

void PreviewBaseline(benchmark::State& state)
{
    GrayScaleImage& image = BigGrey();
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput out = ViewOutput();
    for (auto _ : state) {
        std::unique_ptr<PackedDIB> dib(
            image.BuildDIB(out.GetDeviceDataRect(), out, SV::Fraction(1, 1)));
        benchmark::DoNotOptimize(dib.get());
    }
    VexaBench::Setup()
        .Add("view", 1920, 1080)
        .Add("scale", "1:1")
        .Add("built", "the view's picture")
        .Report(state);
}

// The dialog on the view of the big image, its region the whole view.
struct PreviewSetup
{
    explicit PreviewSetup(GrayScaleImage& image) : resources("vxd2_510bench")
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        previous = SV::Resource::SetResManager(&resources);
        image.GetOutput() = ViewOutput();
        const LRect work = image.GetOutput().GetRawWorkRect();
        for (int32_t y = work.Top(); y <= work.Bottom(); ++y)
            lines.AddLine(y, work.Left(), work.Right());
        dialog = std::make_unique<IntLimitsDialog>(nullptr);
        dialog->SetPreview(&image, lines);
        (void)device.SetOutputSizePixel(SV::T_SIZE<short>(1920, 1080));
        paint = ViewOutput();
        paint.SetOutputDevice(&device);
    }
    ~PreviewSetup()
    {
        dialog->SetPreview(nullptr, ImageLineList());
        dialog.reset();
        SV::Resource::SetResManager(previous);
    }
    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    ImageLineList lines;
    std::unique_ptr<IntLimitsDialog> dialog;
    SV::VirtualDevice device;
    XOutput paint;
};

void Preview(benchmark::State& state)
{
    GrayScaleImage& image = BigGrey();
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    PreviewSetup setup(image);
    IntLimitsDialog& dialog = *setup.dialog;
    long lower = 0x4000;
    for (auto _ : state) {
        // The lower marker one level on, as a drag step moves it; the
        // noise image's levels split its pixels into short runs.
        dialog.SetLowerLimit(lower++);
        dialog.SetUpperLimit(0xC000);
        dialog.BuildPreview();
        (void)dialog.PaintPreview(&setup.paint);
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = double(dialog.GetPreviewRuns().size());
    VexaBench::Setup()
        .Add("view", 1920, 1080)
        .Add("region", "the whole view")
        .Add("marked runs", dialog.GetPreviewRuns().size())
        .Add("built", "the preview mask, blitted")
        .Report(state);
}

// The former preview: the marked runs found in image pixels and each drawn
// as a filled rectangle.
void PreviewByRuns(benchmark::State& state)
{
    GrayScaleImage& image = BigGrey();
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    const std::shared_ptr<ImageRawAccess> access = raw ? raw->GetRawAccess() : nullptr;
    if (!access || access->getBytesPerPixel() != 2) {
        state.SkipWithError("no 16-bit image");
        return;
    }
    PreviewSetup setup(image);
    XOutput& output = setup.paint;
    SV::OutputDevice& device = setup.device;
    std::vector<ImageLineSegment> marked;
    long lower = 0x4000;
    const long upper = 0xC000;
    for (auto _ : state) {
        marked.clear();
        for (const ImageLineSegment& run : setup.lines) {
            const auto* p16 = static_cast<const uint16_t*>(access->getLine(run.GetY()));
            if (!p16) continue;
            int32_t start = -1;
            for (int32_t x = run.GetXs(); x <= run.GetXe(); ++x) {
                const bool in = p16[x] >= lower && p16[x] <= upper;
                if (in && start < 0) start = x;
                if (!in && start >= 0) {
                    marked.emplace_back(run.GetY(), start, x - 1);
                    start = -1;
                }
            }
            if (start >= 0) marked.emplace_back(run.GetY(), start, run.GetXe());
        }
        const SV::Pen pen = device.ChangePen(SV::Pen(SV::PEN_NULL));
        const SV::Brush brush = device.ChangeFillInBrush(SV::Brush(SV::Color(0, 0x8000, 0)));
        for (const ImageLineSegment& run : marked) {
            const SV::T_POINT<short> a = output.toDevice(LPoint(run.GetXs(), run.GetY()));
            const SV::T_POINT<short> b = output.toDevice(LPoint(run.GetXe() + 1, run.GetY() + 1));
            device.DrawRect(SV::T_RECTANGLE<short>(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()),
                                                   short(std::max(a.X(), b.X()) - 1),
                                                   short(std::max(a.Y(), b.Y()) - 1)));
        }
        (void)device.ChangeFillInBrush(brush);
        (void)device.ChangePen(pen);
        ++lower;
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = double(marked.size());
    VexaBench::Setup()
        .Add("view", 1920, 1080)
        .Add("marked runs", marked.size())
        .Add("drawn as", "one filled rectangle a run")
        .Report(state);
}

} // namespace

BENCHMARK(PreviewBaseline)
    ->Name("limits1920/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Preview)->Name("limits1920/preview")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreviewByRuns)->Name("limits1920/by_runs")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SnapBaseline)->Name("snap23/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Snap)->Name("snap23/snap")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PaintOutlines)->Name("paint10000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PaintLabelled)->Name("paint10000/labels")->Unit(benchmark::kMillisecond)->UseRealTime();
