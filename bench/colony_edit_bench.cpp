// Disjoining a colony along a drawn line against the colony's own runs in
// the same run: a round colony of about 20,000 pixels (a 720-vertex
// polygon of radius 76) split by a 200-vertex line that wanders across its
// middle, with the crossing test, the pixels' signed distances, the two
// parts and their traced polygons, against BuildLineList of the colony
// alone. The split walks every pixel once per line segment, so its ratio
// grows with the line's vertices, not with the square of the pixels.
#include "bench/bench_util.h"

#include "data2d/region/polygon_overlay.h"
#include "image/lines/image_line_list.h"
#include "modules/colonies/colony_disjoin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;

constexpr double kPi = 3.14159265358979323846;

// A polygon whose area is set as an integration over the image sets it.
class MeasuredPolygon : public PolygonOverlay
{
public:
    using PolygonOverlay::SetMeasured;
};

std::shared_ptr<MeasuredPolygon> Colony()
{
    auto disc = std::make_shared<MeasuredPolygon>();
    std::vector<LPoint>& points = disc->GetPolyPoints().Points();
    for (int k = 0; k < 720; ++k) {
        const double a = 2 * kPi * k / 720;
        points.push_back(LPoint(int32_t(std::lround(1000 + 76 * std::cos(a))),
                                int32_t(std::lround(1000 + 76 * std::sin(a)))));
    }
    disc->recalcBounds();
    ImageLineList runs;
    disc->BuildLineList(runs);
    double area = 0;
    for (const ImageLineSegment& r : runs)
        area += r.GetXe() - r.GetXs() + 1;
    disc->SetMeasured(0, 0, 0, area, 0, DPair(1000, 1000));
    return disc;
}

std::vector<LPoint> Line()
{
    std::vector<LPoint> line;
    for (int k = 0; k < 200; ++k)
        line.push_back(LPoint(int32_t(1000 + std::lround(6 * std::sin(k * 0.05))), 900 + k));
    return line;
}

void Runs(benchmark::State& state)
{
    const auto colony = Colony();
    for (auto _ : state) {
        ImageLineList runs;
        colony->BuildLineList(runs);
        benchmark::DoNotOptimize(runs.GetCount());
    }
    state.counters["pixels"] = colony->GetArea();
    VexaBench::Setup()
        .Add("colony pixels", colony->GetArea())
        .Add("work", "its runs built")
        .Report(state);
}

void Split(benchmark::State& state)
{
    const auto colony = Colony();
    const std::vector<LPoint> line = Line();
    size_t vertices = 0;
    for (auto _ : state) {
        ImageLineList one, two;
        if (!ColonyDisjoin::Crosses(line, *colony) ||
            !ColonyDisjoin::SplitPixels(*colony, line, 2, one, two)) {
            state.SkipWithError("no split");
            break;
        }
        const auto a = ColonyDisjoin::MakePolygon(one), b = ColonyDisjoin::MakePolygon(two);
        if (!a || !b) {
            state.SkipWithError("no polygon");
            break;
        }
        vertices = a->GetEdgeCount() + b->GetEdgeCount();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    VexaBench::Setup()
        .Add("colony pixels", colony->GetArea())
        .Add("line vertices", line.size())
        .Add("polygons' vertices", vertices)
        .Report(state);
}

} // namespace

BENCHMARK(Runs)->Name("disjoin/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Split)->Name("disjoin/split")->Unit(benchmark::kMillisecond)->UseRealTime();
