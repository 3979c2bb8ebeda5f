// The measurement control's two costly paths. Painting 10,000 distance
// lines and angles with their length and angle labels against the same
// segments drawn as plain lines; and one snap of a placed point onto the
// intensity maximum of a 10,000 x 10,000 16-bit image against one on a
// 1,000 x 1,000 image (goal: at most 1.2: only the search box is read).
#include "bench/bench_images.h"

#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/display/gray_scale_image.h"
#include "modules/crystallography/max_snapper.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// Measurements alternate between the two kinds, so this gives 5,000 distances with one segment
// each and 5,000 angles with two, 15,000 plain segments in all.
constexpr int kMeasurements = 10000;

// 5,000 distances and 5,000 angles spread over a 10,000 x 10,000 image.
struct Drawing
{
    // Members are destroyed in reverse order, so output goes before device, whose address it is
    // given in the constructor. Keep device declared above output.
    MeasurementList list{CrystallographyMeasurementVariant()};
    std::vector<std::pair<LPoint, LPoint>> segments;
    SV::VirtualDevice device;
    std::unique_ptr<XOutput> output;

    Drawing()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt reads the platform variable when the application is constructed, so it has to be set
        // before this call. The 0 passed to setenv keeps a value the caller has already chosen.
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        device.SetOutputSizePixel(SV::T_SIZE<short>(1600, 1000));
        // Rectangle corners are inclusive: 10,000 x 10,000 image units go onto 1,600 x 1,000
        // pixels, 6.25 units a pixel across and 10 down.
        output = std::make_unique<XOutput>(LRect(0, 0, 9999, 9999),
                                           SV::T_RECTANGLE<short>(0, 0, 1599, 999), 0);
        output->SetOutputDevice(&device);
        output->SetPixelSize(0.05);
        const std::vector<std::uint8_t> noise =
            VexaBench::NoiseBytes(size_t(kMeasurements) * 6, 95);
        // Scales a byte to an image coordinate: 100 becomes 3,900 and the largest, 255, becomes
        // 9,945, so every point stays inside the 0 to 9,999 area.
        auto at = [&](size_t i) { return int32_t(noise[i]) * 39; };
        for (int i = 0; i < kMeasurements; ++i) {
            // Measurement i owns bytes 6i to 6i + 5, so i = 2 reads 12 to 17. A distance leaves
            // its last two, point c, unused.
            const size_t k = size_t(i) * 6;
            const LPoint a(at(k), at(k + 1)), b(at(k + 2), at(k + 3)), c(at(k + 4), at(k + 5));
            if (i % 2 == 0) {
                auto line = std::make_shared<MeaDistanceOverlay>();
                line->SetEdge(0, a);
                line->SetEdge(1, b);
                line->SetUnit(XUNIT_MM);
                list.push_back(line);
                segments.emplace_back(a, b);
            } else {
                auto angle = std::make_shared<AngleOverlay>();
                angle->SetEdge(0, a);
                angle->SetEdge(1, b);
                angle->SetEdge(2, c);
                list.push_back(angle);
                // The plain counterpart of an angle is its two legs, both starting at edge 0.
                segments.emplace_back(a, b);
                segments.emplace_back(a, c);
            }
        }
    }
};

Drawing& TheDrawing()
{
    // Built on the first call and then shared, so both benchmarks draw the same geometry through
    // the same output. Callers fetch it before their timing loop, which keeps the construction out
    // of the measured time.
    static Drawing d;
    return d;
}

void PlainLines(benchmark::State& state)
{
    Drawing& d = TheDrawing();
    for (auto _ : state) {
        for (const auto& s : d.segments)
            d.output->DrawLine(s.first, s.second, false);
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("segments", d.segments.size())
        .Add("drawn as", "plain lines")
        .Report(state);
}

void LabelledMeasurements(benchmark::State& state)
{
    Drawing& d = TheDrawing();
    for (auto _ : state) {
        // One iteration paints the whole list, as one iteration of PlainLines draws all segments,
        // so the two times compare directly.
        d.list.PaintOverlays(*d.output);
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("measurements", kMeasurements)
        .Add("drawn with", "length and angle labels")
        .Report(state);
}

// A grey image shown 1:1 in a 1,600 x 1,000 view.
struct Shown
{
    GrayScaleImage image;
    SV::VirtualDevice device;

    explicit Shown(SmartImageFileAccess access)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SV::TestSupport::EnsureApplication();
        // Timing a snap without pixels would give a meaningless number, so a null access or a
        // failed load ends the process. The access is tested first, which keeps a null one from
        // reaching LoadImage.
        if (!access || image.LoadImage(access, false) != XERR_NONE) std::abort();
        device.SetOutputSizePixel(SV::T_SIZE<short>(1600, 1000));
        // Equal raw and device rectangles give one raw pixel per screen pixel. Both images get the
        // same view, even though the small one is only 1,000 pixels wide, so the scale cannot
        // account for a difference.
        image.GetOutput().SetupWorkArea(LRect(0, 0, 1599, 999),
                                        SV::T_RECTANGLE<short>(0, 0, 1599, 999), 1, 0);
        image.GetOutput().SetOutputDevice(&device);
    }
};

Shown& Small()
{
    static Shown s(
        VexaBench::TheImageFiles().Open(VexaBench::TheImageFiles().Image("small.raw", 1000, 1000)));
    return s;
}

Shown& Big()
{
    static Shown s(VexaBench::TheImageFiles().OpenBigInMemory());
    return s;
}

// Runs the same sequence of start points on whichever image it is given, leaving the image as the
// only difference between the two benchmarks.
void Snap(benchmark::State& state, Shown& shown)
{
    MaxSnapper snapper(&shown.image,
                       SV::T_SIZE<short>(MaxSnapper::DISTANCE_BOX, MaxSnapper::DISTANCE_BOX));
    int32_t step = 0;
    for (auto _ : state) {
        // Start points stay within x 500 to 536 and y 400 to 422, inside both images. Step 40
        // gives (503, 417). As 37 and 23 share no factor, a point recurs only after 851 steps.
        // Making p anew keeps one search from moving the start of the next.
        LPoint p(500 + step % 37, 400 + step % 23);
        ++step;
        benchmark::DoNotOptimize(snapper.Snap(p));
        benchmark::DoNotOptimize(p);
    }
    // Needed for the report only; without raw data the size is given as 0 x 0.
    const auto raw = shown.image.GetImageRawData();
    VexaBench::Setup()
        .Add("image", int64_t(raw ? raw->GetDataWidth() : 0),
             int64_t(raw ? raw->GetDataHeight() : 0))
        .Add("search box", int(MaxSnapper::DISTANCE_BOX))
        .Report(state);
}

void SnapSmall(benchmark::State& state)
{
    Snap(state, Small());
}

void SnapBig(benchmark::State& state)
{
    // The image is loaded while this argument is evaluated, before the timing loop in Snap begins.
    Snap(state, Big());
}

} // namespace

BENCHMARK(PlainLines)->Name("meapaint/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LabelledMeasurements)
    ->Name("meapaint/labelled")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SnapSmall)->Name("measnap/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SnapBig)->Name("measnap/big_image")->Unit(benchmark::kMicrosecond)->UseRealTime();
