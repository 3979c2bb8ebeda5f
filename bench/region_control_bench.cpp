// The region control's kernels, each against a plain reference in the same
// run: a point region snapped with the small spot tool (its 23 x 23 search
// window) on the 10,000 x 10,000 16-bit image against reading that window
// through the image's line access; and 10,000 regions with their number
// labels painted into a 1,920 x 1,080 view against the same outlines
// without labels.
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_raw_access.h"
#include "modules/2d-densitometry/region_mouse_commands.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <memory>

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
}

void PaintOutlines(benchmark::State& state)
{
    Paint(state, false);
}

void PaintLabelled(benchmark::State& state)
{
    Paint(state, true);
}

} // namespace

BENCHMARK(SnapBaseline)->Name("snap23/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Snap)->Name("snap23/snap")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PaintOutlines)->Name("paint10000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PaintLabelled)->Name("paint10000/labels")->Unit(benchmark::kMillisecond)->UseRealTime();
