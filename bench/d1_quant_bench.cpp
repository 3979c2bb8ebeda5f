// The 1D quantity calibration's recalculation of 100 lanes of 50 bands
// with 20 standards (the standards collected, the curve fitted, every
// band's value handed to the calibration and its quantity written back)
// against the calibration library's conversion of the same 5,000 values
// alone (the module's classes from its object library).
#include "bench/bench_util.h"
#include "calcurves/calibration.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "platform/sv/test_support.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kLanes = 100;
constexpr int kBands = 50;
// 50 bands at a spacing of 40 samples fill a lane exactly; the last one spans samples 1,962 to
// 1,991.
constexpr size_t kSamples = 2000;

// 100 lanes of 50 bands of 30 samples over a ramp; every 250th band a
// standard of a value in proportion to its height.
void Fill(LaneList& list)
{
    list.SetChannelCount(1);
    list.SetApply(LANE_IS_ANY);
    list.SetRawSize(SV::T_SIZE<int32_t>(20 * kLanes, int32_t(kSamples)), DEllipse());
    int counted = 0;
    for (int l = 0; l < kLanes; ++l) {
        const int32_t x = 10 + 20 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0),
                              SV::T_POINT<int32_t>(x, int32_t(kSamples) - 1), 4, 65535,
                              LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", 1);
        lane->SetId(list.NewId());
        lane->SetNumber(short(l + 1));
        std::vector<double> y(kSamples);
        // The eighth power of the sine gives narrow crests every 12.7 x pi = 39.9 samples, almost
        // the spacing of the bands. The first lies near sample 20 and the last near 1,975, so the
        // small drift leaves each within its band. Heights step by 20 from 1,000 to 1,240, by lane
        // and band.
        for (size_t i = 0; i < kSamples; ++i)
            y[i] = 100 + 0.01 * double(i) +
                   (1000 + 20 * ((l + int(i / 40)) % 13)) * std::pow(std::sin(double(i) / 12.7), 8);
        ImgProfile& p = *lane->GetImgProfile(0);
        p.SetData(y);
        PeakList bands;
        for (int b = 0; b < kBands; ++b)
            bands.AddPeak(Peak(b * 40 + 2, b * 40 + 31, b * 40 + 16));
        p.SetPeakList(bands);
        // The count runs on across the lanes, and 250 bands are five lanes, so the standards fall
        // on the first band of lanes 0, 5, 10 and so on to 95. Their values go from 1 to 20: lane
        // 5 has count 250 and gets 2.
        for (int b = 0; b < kBands; ++b, ++counted)
            if (counted % 250 == 0) {
                // The bands are changed in a copy, which has to be set back for the profile to get
                // the standard.
                PeakList withStd = p.GetPeakList();
                (void)withStd.SetQStd(PeakIndex(b), 1.0 + double(counted / 250));
                p.SetPeakList(withStd);
            }
        list.AddLane(lane);
    }
}

struct Evaluation
{
    XData data;
    LaneList lanes;
    D1CaliDocData* cali = nullptr;
    Evaluation()
    {
        SV::TestSupport::EnsureApplication();
        // The lanes are filled before the calibration receives them, so the recalculation at the
        // end of the constructor finds all bands and standards, and both benchmarks start with a
        // fitted curve.
        Fill(lanes);
        cali = new D1CaliDocData(nullptr, D1CaliDocData::XID, &data, 1);
        data.AddDocData(cali);
        cali->GetCalibration(0)->SetEquationParam(EquationParam(2, 0, 0));
        // The calibration gets the address of the member, so an Evaluation must stay where it was
        // built.
        cali->SetLaneList(&lanes);
        cali->RecalculateAll();
    }
};

void RecalculateBaseline(benchmark::State& state)
{
    Evaluation e;
    const Calibration& c = *e.cali->GetCalibration(0);
    // Room for all 5,000 intensities of channel 0, read once before the loop so that only the
    // conversion is timed.
    std::vector<CaliValueInfo> values(size_t(e.lanes.GetIntensityCount(0)));
    (void)e.lanes.GetIntensities(values.data(), 0);
    for (auto _ : state) {
        (void)c.Calibrate(values);
        benchmark::DoNotOptimize(values.data());
    }
    VexaBench::Setup()
        .Add("values converted", values.size())
        .Add("standards", int64_t(c.GetStdCount()))
        .Report(state);
}

void RecalculateBands(benchmark::State& state)
{
    Evaluation e;
    // Without its 20 standards the recalculation would have less to do than the benchmark claims
    // to measure.
    if (e.cali->GetCalibration(0)->GetStdCount() != 20) {
        state.SkipWithError("the standards were not collected");
        return;
    }
    for (auto _ : state) {
        // Runs the whole path each time, from collecting the standards to writing the quantities
        // into the lanes.
        e.cali->RecalculateAll();
        benchmark::DoNotOptimize(e.lanes.GetLaneAt(0).get());
    }
    VexaBench::Setup()
        .Add("lanes", int64_t(e.lanes.GetCount()))
        .Add("bands a lane", kBands)
        .Add("standards", int64_t(e.cali->GetCalibration(0)->GetStdCount()))
        .Report(state);
}

} // namespace

BENCHMARK(RecalculateBaseline)
    ->Name("d1_quant_recalculate/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecalculateBands)
    ->Name("d1_quant_recalculate/bands")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
