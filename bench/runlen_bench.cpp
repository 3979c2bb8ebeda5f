// The run-length calibration of a gel of 50 straight lanes of 10,000 samples
// (five of them standard lanes with a curved smile): the whole calibration
// of the direction (combined table, grid, the standard lanes' curves and
// every other lane from its three nearest standard lanes), the
// normalisation of every profile onto the reference coordinate, and every
// sample of every lane taken to the reference coordinate, each against one
// plain bisection per sample over the same lanes' grids (std::upper_bound
// and a linear interpolation), the least any mapping of the samples to the
// grid does. The walk from the middle of the valid range that the
// reference coordinate took before is timed beside them.
#include "bench/bench_util.h"

#include "calcurves/calibration_param.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/runlen/runlen_graph_data.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kLanes = 50;
constexpr int32_t kSamples = 10000;
constexpr int32_t kWidth = kLanes * 40;

class Graph : public RunlenGraphData
{
public:
    XCommand* CreateGraphCommand(unsigned short) override { return nullptr; }
};

struct Gel
{
    LaneData data;
    Graph graph;

    Gel()
    {
        LaneList& list = data.GetLanes();
        list.SetChannelCount(1);
        list.SetApply(LANE_IS_ANY);
        list.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kSamples), DEllipse());
        const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(size_t(kSamples), 3);
        // Fragment sizes at rows of the middle lane; the rows sag towards the
        // edges of the gel.
        const double sizes[] = {10000, 6000, 4000, 3000, 2000, 1500, 1000, 700, 500, 300, 200};
        for (int l = 0; l < kLanes; ++l) {
            const int32_t x = 20 + 40 * l;
            const double dx = double(x - kWidth / 2) / kWidth;
            const double sag = 400 * dx * dx;
            LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, kSamples - 1),
                                  8, 65535, LANE_VERTICAL);
            region.InitLength(nullptr);
            auto lane = std::make_shared<LineLane>(region, "", 1);
            lane->SetId(list.NewId());
            std::vector<double> y(static_cast<size_t>(kSamples));
            std::vector<int32_t> at;
            for (double v : sizes)
                at.push_back(int32_t(std::lround(9000 - 2000 * std::log10(v) + sag)));
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = 200 + noise[i] / 4.0;
            for (int32_t p : at)
                for (int32_t d = -20; d <= 20; ++d)
                    y[size_t(p + d)] += 900 * std::exp(-0.02 * d * d);
            ImgProfile& p = *lane->GetImgProfile(0);
            p.SetData(y);
            const bool standard = l % 12 == 0;
            for (size_t b = 0; b < at.size(); ++b) {
                const PeakIndex i = p.AddPeak(Peak(at[b] - 20, at[b] + 20, at[b]), ADD_OVERLAP);
                if (standard) p.PeakListRef().SetRStd(i, sizes[b]);
            }
            list.AddLane(lane);
        }
        list.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kSamples), DEllipse());
        graph.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kSamples));
        graph.SetLanes(&data, 0);
        graph.SetEquationParameter(EquationParam(10));
        if (graph.Calibrate(RLEN_VERTICAL) != XERR_NONE) std::abort();
    }
};

Gel& TheGel()
{
    static Gel g;
    return g;
}

// One bisection per sample over each lane's grid positions and the
// interpolation between the two grid points found.
void BisectBaseline(benchmark::State& state)
{
    Gel& g = TheGel();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : g.graph.GetRecords()) {
            const std::vector<double>& grid = r->GetGridPositions();
            const auto lo = grid.begin() + r->GetFirst(), hi = grid.begin() + r->GetLast() + 1;
            for (int32_t x = 0; x < kSamples; ++x) {
                const auto it = std::clamp(std::upper_bound(lo, hi, double(x)), lo + 1, hi - 1);
                const double a = *(it - 1), b = *it;
                sum += double(it - grid.begin()) - (b - x) / (b - a);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup()
        .Add("lanes", g.graph.GetRecords().size())
        .Add("samples a lane", kSamples)
        .Add("each", "bisected in the lane's grid")
        .Report(state);
}

void Calibrate(benchmark::State& state)
{
    Gel& g = TheGel();
    for (auto _ : state)
        if (g.graph.Calibrate(RLEN_VERTICAL) != XERR_NONE) state.SkipWithError("calibration");
    VexaBench::Setup()
        .Add("lanes", g.graph.GetRecords().size())
        .Add("samples a lane", kSamples)
        .Add("standard lanes", 5)
        .Add("work", "the whole calibration of the direction")
        .Report(state);
}

void Normalize(benchmark::State& state)
{
    Gel& g = TheGel();
    for (auto _ : state)
        if (g.graph.Normalize(RLEN_VERTICAL, true) != XERR_NONE) state.SkipWithError("normalise");
    VexaBench::Setup()
        .Add("lanes", g.graph.GetRecords().size())
        .Add("samples a lane", kSamples)
        .Add("work", "every profile onto the reference coordinate")
        .Report(state);
}

void ToReference(benchmark::State& state)
{
    Gel& g = TheGel();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : g.graph.GetRecords())
            for (int32_t x = 0; x < kSamples; ++x)
                sum += r->ToReference(double(x));
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup()
        .Add("lanes", g.graph.GetRecords().size())
        .Add("samples a lane", kSamples)
        .Add("work", "every sample to the reference coordinate")
        .Report(state);
}

// The same samples by the walk of Floor and Ceil from the middle of each
// lane's valid range, as the reference coordinate was found before it
// bisected: O(grid) per sample.
void Walk(benchmark::State& state)
{
    Gel& g = TheGel();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : g.graph.GetRecords()) {
            const std::vector<double>& grid = r->GetGridPositions();
            const unsigned hint = unsigned((r->GetFirst() + r->GetLast()) / 2);
            for (int32_t x = 0; x < kSamples; ++x)
                sum += Floor(grid, double(x), hint) + Ceil(grid, double(x), hint);
        }
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup()
        .Add("lanes", g.graph.GetRecords().size())
        .Add("samples a lane", kSamples)
        .Add("work", "the walk from the middle of the valid range")
        .Report(state);
}

} // namespace

BENCHMARK(BisectBaseline)->Name("runlen/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Calibrate)->Name("runlen/calibrate")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Normalize)->Name("runlen/normalize")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToReference)->Name("runlen/toreference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Walk)->Name("runlen/walk")->Unit(benchmark::kMillisecond)->UseRealTime();
