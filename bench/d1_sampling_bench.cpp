// The 1D module's profile sampling of 50 vertical lanes 40 pixels wide and
// 5,000 long (a 2,000 x 5,000 16-bit image), lane by lane and all in one
// pass over the lines, against a tight loop that sums the same pixels line
// by line in the same run, with the image held in memory and read through
// the line cache (a cache of 4 MB for the 20 MB image); and the pass over
// the lines alone, without the profiles built from its samples.
#include "bench/bench_images.h"

#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_data.h"
#include "image/profile/image_get_1d.h"
#include "modules/1d-evaluation/img_profile_calculator.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 2000;
constexpr int32_t kHeight = 5000;
constexpr int32_t kLanes = 50;
constexpr int32_t kLaneWidth = 40; // half width 19.5
constexpr uint32_t kSmallCache = 4u << 20;

// The image loaded once per kind, in memory or behind the cache.
GrayScaleData& Image(bool cached)
{
    // The files (and the plug-in that reads them) are made first, so that
    // they go last: the images' accesses are freed while the plug-in is loaded.
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    static std::unique_ptr<GrayScaleData> images[2];
    std::unique_ptr<GrayScaleData>& image = images[cached ? 1 : 0];
    if (!image) {
        const std::string file = files.Image("lanes.raw", kWidth, kHeight);
        CachedAccess::SetCacheMaxMemSize(cached ? kSmallCache : 0xFFFFFFFFu);
        SmartImageFileAccess access = files.Open(file);
        image = std::make_unique<GrayScaleData>();
        if (image->LoadRawData(access) != XERR_NONE) image.reset();
    }
    return *image;
}

// Lane k covers the columns 40 k .. 40 k + 39 from the first to the last row.
std::vector<std::shared_ptr<LineLane>> Lanes()
{
    std::vector<std::shared_ptr<LineLane>> lanes;
    for (int32_t k = 0; k < kLanes; ++k) {
        // A lane of half width 19.5 about x + 0.5: its cross line covers
        // x - 19 .. x + 20 once rounded; the centre column is x.
        const int32_t x = k * kLaneWidth + 19;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, kHeight - 1),
                              (kLaneWidth - 1) * 0.5, 0, LANE_VERTICAL);
        (void)region.InitLength(nullptr);
        lanes.push_back(std::make_shared<LineLane>(region, "", 1));
    }
    return lanes;
}

// The same pixels summed line by line straight from the raw lines.
void SumBaseline(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    std::vector<double> sums(size_t(kLanes) * kHeight);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            const auto* line = static_cast<const uint16_t*>(raw->getRawLine(y));
            if (!line) {
                state.SkipWithError("line missing");
                return;
            }
            for (int32_t k = 0; k < kLanes; ++k) {
                uint32_t s = 0;
                for (int32_t i = 0; i < kLaneWidth; ++i)
                    s += line[k * kLaneWidth + i];
                sums[size_t(k) * kHeight + size_t(y)] = double(s);
            }
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
}

void Sampling(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output(image.GetImageRawData()->GetDataRect(), 0, SV::Fraction(1, 1));
    const std::vector<std::shared_ptr<LineLane>> lanes = Lanes();
    for (auto _ : state) {
        for (const auto& lane : lanes) {
            GetImageProfileDataCalculator calculator(lane, 0, 0, 0, image, output);
            if (calculator.Calculate() != XERR_NONE) state.SkipWithError("sampling failed");
        }
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
}

// The same lanes sampled together, in one pass over the image lines.
void Batch(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output(image.GetImageRawData()->GetDataRect(), 0, SV::Fraction(1, 1));
    const std::vector<std::shared_ptr<LineLane>> lanes = Lanes();
    const std::vector<std::shared_ptr<Lane>> all(lanes.begin(), lanes.end());
    for (auto _ : state) {
        if (GetImageProfileDataCalculator::CalculateLanes(all, 0, 0, 0, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
}

// The pass over the lines alone, into arrays made once, without the
// profiles' stages.
void Pass(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    const std::vector<std::shared_ptr<LineLane>> lanes = Lanes();
    std::vector<std::vector<double>> values(lanes.size());
    std::vector<ImageGet1D::LaneJob> jobs;
    for (size_t k = 0; k < lanes.size(); ++k) {
        values[k].assign(size_t(lanes[k]->GetLaneRegion().RelLength()), 0.0);
        jobs.push_back(ImageGet1D::LaneJob{&lanes[k]->GetLaneRegion(), values[k].data(),
                                           int32_t(values[k].size()), 0});
    }
    for (auto _ : state) {
        if (!ImageGet1D::GetImageDataOfLanes(*raw, jobs, nullptr))
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(values.back().data());
        benchmark::ClobberMemory();
    }
}

// Each kernel on the image in memory and behind the line cache, the plain
// sum of the same pixels first in each group.
[[maybe_unused]] const bool registered = [] {
    struct Kernel
    {
        const char* name;
        void (*run)(benchmark::State&, bool);
    };
    const Kernel kernels[] = {
        {"baseline", SumBaseline}, {"lanes", Sampling}, {"batch", Batch}, {"pass", Pass}};
    for (const bool cached : {false, true})
        for (const Kernel& k : kernels)
            benchmark::RegisterBenchmark(
                (std::string(cached ? "cached/" : "memory/") + k.name).c_str(),
                [run = k.run, cached](benchmark::State& state) { run(state, cached); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return true;
}();

} // namespace
