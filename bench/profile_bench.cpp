// Profiles along lanes against copying the bytes they read in the same run:
// a straight lane of 101 x 10,000 pixels across a 10,000 x 10,000 16-bit
// image, horizontal, vertical and leaning from the vertical by 0.7, 2 and
// 5 degrees as lanes on real gels lean (the same copy: a leaning lane reads
// as many pixels within a few hundredths), and the angle profile of a ring
// of about 2.4 million pixels.
#include "bench/bench_images.h"

#include "base/geometry/d_ring.h"
#include "base/persist/file_io.h"
#include "gui/x_output.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/lines/image_line_list.h"
#include "image/profile/circ_profile_calculator.h"
#include "image/profile/image_get_1d.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/dir_entry.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = VexaBench::kImageSide;
// On each side of the centre line: 2 x 50 + 1 = 101.
constexpr double kHalfWidth = 50.0; // 101 pixels across

// Shared by the lane and ring baselines, which differ only in the byte count. Both buffers are
// made before the loop, so only the copy is timed.
void CopyBaseline(benchmark::State& state, size_t bytes)
{
    std::vector<uint8_t> from = VexaBench::NoiseBytes(bytes), to(bytes);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", bytes).Report(state);
}

// ---------------------------------------------------------------- line lanes

void LaneBaseline(benchmark::State& state)
{
    // 101 x 10,000 pixels at two bytes each: 2,020,000 bytes.
    CopyBaseline(state, size_t(2 * kHalfWidth + 1) * kSide * 2);
}

// A lane across the image, vertical ones leaning right by the angle (in
// degrees) from the top row to the bottom one.
void LaneProfile(benchmark::State& state, bool vertical, double degrees = 0)
{
    // degrees matters only for vertical lanes. Region and getter are built once, ahead of the
    // loop, so a pass times the reading of the profile alone.
    const GrayScaleImageRawData& d = *VexaBench::BigImage();
    const XOutput out(d.GetDataRect(), 0, SV::Fraction(1, 1));
    const int32_t mid = kSide / 2;
    // Columns the lane shifts between the first row and the last, rounded; acos(-1) is pi. Over
    // 9,999 rows, 0.7 degrees give 122, 2 give 349 and 5 give 875.
    const int32_t lean =
        int32_t(std::lround((kSide - 1) * std::tan(degrees * std::acos(-1.0) / 180)));
    // The shift is split around the middle column: with 122 the lane runs from column 4,939 to
    // 5,061. A lane without a shift keeps the plain vertical type, any other gets the poly type.
    LineLaneRegion lane(vertical ? SV::T_POINT<int32_t>(mid - lean / 2, 0)
                                 : SV::T_POINT<int32_t>(0, mid),
                        vertical ? SV::T_POINT<int32_t>(mid - lean / 2 + lean, kSide - 1)
                                 : SV::T_POINT<int32_t>(kSide - 1, mid),
                        kHalfWidth, 65535,
                        !vertical ? LANE_HORIZONTAL
                        : lean    ? LANE_VERTICAL_POLY
                                  : LANE_VERTICAL);
    // Done before the getter is made from the lane, as the getter's sample count sizes the
    // profile.
    lane.InitLength(nullptr);
    ImageGet1D getter(out, d, lane);
    std::vector<double> profile(size_t(getter.GetNData()));
    for (auto _ : state) {
        // Every pass starts from zeros, not from the last result; the clearing is part of the
        // time.
        std::fill(profile.begin(), profile.end(), 0.0);
        // A short count is a failure too: all samples must be delivered.
        if (getter.GetImageData(lane, profile.data(), int32_t(profile.size()), nullptr) !=
            int32_t(profile.size()))
            state.SkipWithError("profile failed");
        benchmark::DoNotOptimize(profile[100]);
    }
    VexaBench::Setup()
        .Add("lane", vertical ? "vertical" : "horizontal")
        .Add("leaning in columns", lean)
        .Add("pixels across", int(2 * kHalfWidth + 1))
        .Add("samples", profile.size())
        .Add("image", int64_t(d.GetDataWidth()), int64_t(d.GetDataHeight()))
        .Report(state);
}
void LaneHorizontal(benchmark::State& s)
{
    LaneProfile(s, false);
}
void LaneVertical(benchmark::State& s)
{
    LaneProfile(s, true);
}

BENCHMARK(LaneBaseline)->Name("lane/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LaneHorizontal)->Name("lane/horizontal")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LaneVertical)->Name("lane/vertical")->Unit(benchmark::kMicrosecond)->UseRealTime();
// The variable exists only so that its initialiser registers the three leaning lanes before main
// runs. The angle is captured as a number, so each benchmark carries its own value after the loop
// has ended.
[[maybe_unused]] const bool leaning = [] {
    for (const char* degrees : {"0.7", "2", "5"})
        benchmark::RegisterBenchmark(
            (std::string("lane/leaning-") + degrees).c_str(),
            [d = std::stod(degrees)](benchmark::State& state) { LaneProfile(state, true, d); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    return true;
}();

// ---------------------------------------------------------------- angle profile

DRingSegment BenchRing()
{
    // Outer radius 2,000, inner 0.9 of it: pi x 2,000 x 2,000 x (1 - 0.81) is about 2.39 million
    // pixels. The ring ends near column 7,000, well inside the image, and its centre lies between
    // pixel positions.
    return DRingSegment(DEllipse(DPoint(5000.3, 4999.6), DPoint(2000, 0), DPoint(0, 2000)), 0.9);
}

// Asks the calculator for the ring's lines, so that the copy covers as many pixels as the ring
// holds, at two bytes each: about 4.8 million bytes. Building the list is not timed.
void AngleBaseline(benchmark::State& state)
{
    const GrayScaleImageRawData& d = *VexaBench::BigImage();
    const XOutput out(d.GetDataRect(), 0, SV::Fraction(1, 1));
    AngleLaneRegion lane(BenchRing());
    CircProfileCalculator calc(lane, d, out, true);
    ImageLineList list;
    calc.GetLineList(list);
    CopyBaseline(state, size_t(list.GetArea()) * 2);
}

void AngleProfile(benchmark::State& state)
{
    const GrayScaleImageRawData& d = *VexaBench::BigImage();
    const XOutput out(d.GetDataRect(), 0, SV::Fraction(1, 1));
    AngleLaneRegion lane(BenchRing());
    CircProfileCalculator calc(lane, d, out, true);
    // An error set ahead of the loop makes it run no pass, so the data of an empty profile is not
    // touched.
    if (calc.GetNData() <= 0) state.SkipWithError("no profile length");
    for (auto _ : state) {
        // The same calculator is used for all passes; setting it up is outside the time.
        if (!calc.calculate(nullptr, nullptr)) state.SkipWithError("profile failed");
        benchmark::DoNotOptimize(calc.GetData()[10]);
    }
    // Only for the report: the list gives the exact pixel count and is fetched after the timing.
    ImageLineList list;
    calc.GetLineList(list);
    VexaBench::Setup()
        .Add("angle bins", calc.GetNData())
        .Add("ring pixels", int64_t(list.GetArea()))
        .Add("image", int64_t(d.GetDataWidth()), int64_t(d.GetDataHeight()))
        .Report(state);
}

// Wall-clock time, as for the lanes, so that work on other threads would count as well.
BENCHMARK(AngleBaseline)->Name("angle/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AngleProfile)->Name("angle/profile")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
