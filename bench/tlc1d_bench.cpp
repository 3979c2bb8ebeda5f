// The 1D TLC part re-normalising 100 straight lanes of 10,000 samples onto
// the Rf axis of a plate with a parabolic front (every lane crossed with
// the origin and the front line, the mean Rf length, every profile's Rf
// map) against the same lanes resampled by the lane list's own
// normalisation.
#include "bench/bench_util.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "overlay/core/overlay_event.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kLanes = 100;
constexpr int32_t kSamples = 10000;
constexpr int32_t kWidth = kLanes * 40;

struct Plate
{
    LaneList lanes;
    D1TlcDocData tlc{nullptr, D1TlcDocData::XID, nullptr};

    Plate()
    {
        lanes.SetChannelCount(1);
        lanes.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kSamples), DEllipse());
        const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(size_t(kSamples), 7);
        for (int l = 0; l < kLanes; ++l) {
            LineLaneRegion region(SV::T_POINT<int32_t>(20 + 40 * l, 0),
                                  SV::T_POINT<int32_t>(20 + 40 * l, kSamples - 1), 8, 65535,
                                  LANE_VERTICAL);
            region.InitLength(nullptr);
            auto lane = std::make_shared<LineLane>(region, "", 1);
            std::vector<double> y(static_cast<size_t>(kSamples));
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = 100 + noise[(i + size_t(l) * 37) % noise.size()];
            lane->GetImgProfile(0)->SetData(y);
            lanes.AddLane(lane);
        }
        // The plate over the lanes, its origin straight at 500, its front
        // a parabola from 9,400 at the sides to 9,200 in the middle.
        const auto& plate = tlc.GetPlateParam();
        plate->Transform(LinXForm(kWidth, 0, 0, 0, kSamples, 0));
        OverlayEvent accept(plate, OVREVT_ACCEPT, 0);
        (void)tlc.OverlayPlateEventHandler(&accept);
        const auto start = plate->Start(), front = plate->Front();
        start->SetEdge(0, SV::T_POINT<int32_t>(0, 500));
        start->SetEdge(1, SV::T_POINT<int32_t>(kWidth, 500));
        front->SetEdge(0, SV::T_POINT<int32_t>(0, 9400));
        front->SetEdge(1, SV::T_POINT<int32_t>(kWidth, 9400));
        front->InsertEdge(1, SV::T_POINT<int32_t>(kWidth / 2, 9200));
        front->SetLineType(LANE_LINETYPE_PARABEL);
        tlc.RunDirectionReset(8);
        (void)tlc.OverlayPlateEventHandler(&accept);
        if (tlc.UpdateLaneRF(lanes) != kLanes) std::abort();
    }
};

Plate& ThePlate()
{
    static Plate p;
    return p;
}

void Resample(benchmark::State& state)
{
    Plate& p = ThePlate();
    for (auto _ : state)
        if (p.lanes.Normalize(D1TlcData::LANES_VERTICAL, true) != XERR_NONE)
            state.SkipWithError("normalise");
    VexaBench::Setup()
        .Add("lanes", kLanes)
        .Add("samples a lane", kSamples)
        .Add("work", "resampled by the lane list")
        .Report(state);
}

void RfNormalize(benchmark::State& state)
{
    Plate& p = ThePlate();
    for (auto _ : state)
        if (p.tlc.RFNormalizeLanes(p.lanes, D1TlcData::LANES_VERTICAL, true) != XERR_NONE)
            state.SkipWithError("Rf");
    VexaBench::Setup()
        .Add("lanes", kLanes)
        .Add("samples a lane", kSamples)
        .Add("front", "parabolic")
        .Add("work", "every profile onto the Rf axis")
        .Report(state);
}

} // namespace

BENCHMARK(Resample)->Name("tlc1d/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RfNormalize)->Name("tlc1d/rfnormalize")->Unit(benchmark::kMillisecond)->UseRealTime();
