// The 2D region library's integration on the big 10,000 x 10,000 16-bit
// image held in memory, each against a plain reference in the same run: the
// whole image as a rectangle against memcpy of its 200 MB, an ellipse and a
// polygon of about 4 Mpx against memcpy of the same pixels, and a local
// background frame against the plain integration of the same rectangle;
// the level contours of 50 % speckle (the noise image's lower half of
// levels) on a square of side 2,000 against one of side 1,000, where a
// cost linear in the pixels gives 4.
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/region/contour_buffer.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "image/lines/image_line_list.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;

// The shape on the rectangle (l, t) to (r, b): unit-square shapes scaled.
void Place(LinXOverlayData& shape, int32_t l, int32_t t, int32_t r, int32_t b)
{
    shape.SetTransformator(LinXForm(double(r - l), 0, double(l), 0, double(b - t), double(t)));
    shape.recalcBounds();
}

// memcpy of `pixels` 16-bit values, the bytes a region of that size reads.
void Copy(benchmark::State& state, size_t pixels)
{
    std::vector<uint16_t> from(pixels, 7), to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

constexpr int32_t kSide = VexaBench::kImageSide;
// An ellipse of 2,257 x 2,257 holds about 4 Mpx.
constexpr int32_t kEllipse = 2257;
constexpr size_t kEllipsePixels = size_t(3.14159265 / 4 * kEllipse * kEllipse);

void RectCopy(benchmark::State& state)
{
    Copy(state, size_t(kSide) * size_t(kSide));
}

void RectIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    Place(rect, 0, 0, kSide - 1, kSide - 1);
    for (auto _ : state) {
        rect.Integrate(*raw);
        benchmark::DoNotOptimize(rect.GetIntegral());
    }
}

void EllipseCopy(benchmark::State& state)
{
    Copy(state, kEllipsePixels);
}

void EllipseIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    EllipseOverlay ellipse;
    Place(ellipse, 3000, 3000, 3000 + kEllipse, 3000 + kEllipse);
    for (auto _ : state) {
        ellipse.Integrate(*raw);
        benchmark::DoNotOptimize(ellipse.GetIntegral());
    }
}

// An octagon inscribed in the ellipse's box: about 0.83 of the box, 4.2 Mpx.
void PolygonIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    PolygonOverlay polygon;
    polygon.SetTransformator(LinXForm(1, 0, 0, 0, 1, 0));
    const double c = 3000 + kEllipse / 2.0, r = kEllipse / 2.0;
    std::vector<LPoint> points;
    for (int k = 0; k < 8; ++k) {
        const double a = (k + 0.5) * 3.14159265 / 4;
        points.push_back(LPoint(int32_t(std::lround(c + r * std::cos(a))),
                                int32_t(std::lround(c + r * std::sin(a)))));
    }
    if (!polygon.SetPoints(points)) state.SkipWithError("the polygon takes no points");
    for (auto _ : state) {
        polygon.Integrate(*raw);
        benchmark::DoNotOptimize(polygon.GetIntegral());
    }
}

void PlainIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    Place(rect, 2000, 2000, 4000, 4000);
    for (auto _ : state) {
        rect.Integrate(*raw);
        benchmark::DoNotOptimize(rect.GetIntegral());
    }
}

void LocalBkgIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    Place(rect, 2000, 2000, 4000, 4000);
    rect.AddFlags(REGFLAG_LOCAL_BKG);
    rect.SetBkgFrame(20, BKGSHAPE_RECTANGLE);
    for (auto _ : state) {
        rect.Integrate(*raw);
        benchmark::DoNotOptimize(rect.GetBkg());
    }
}

// The contours of the levels 0..32767 inside a square of the given side.
void Speckle(benchmark::State& state, int32_t side)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    Place(rect, 100, 100, 100 + side - 1, 100 + side - 1);
    ImageLineList list;
    rect.BuildLineList(list);
    for (auto _ : state) {
        PolyContour contours;
        if (contours.GetContourByLevels(*raw, list, 0, 32767, nullptr) != CONTOUR_OK)
            state.SkipWithError("the contours failed");
        benchmark::DoNotOptimize(contours.Count());
    }
}

void Speckle1000(benchmark::State& state)
{
    Speckle(state, 1000);
}

void Speckle2000(benchmark::State& state)
{
    Speckle(state, 2000);
}

} // namespace

BENCHMARK(RectCopy)->Name("rect10000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RectIntegrate)->Name("rect10000/integrate")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EllipseCopy)->Name("ellipse4M/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EllipseIntegrate)
    ->Name("ellipse4M/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EllipseCopy)->Name("polygon4M/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PolygonIntegrate)
    ->Name("polygon4M/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainIntegrate)->Name("localbkg/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LocalBkgIntegrate)->Name("localbkg/frame")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Speckle1000)->Name("speckle/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Speckle2000)->Name("speckle/double")->Unit(benchmark::kMillisecond)->UseRealTime();
