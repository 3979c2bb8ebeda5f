// The 1D module's profile sampling of 49 vertical lanes 40 pixels wide and
// 5,000 long side by side, 20 columns from either edge (a 2,000 x 5,000
// 16-bit image), with the image held in memory and read through the line
// cache (a cache of 4 MB for the 20 MB image):
// lane by lane ("lanes") and all in one pass over the lines ("batch"), the
// lanes' profiles built from the samples as the module builds them, and
// the pass over the lines alone ("pass"), against a tight loop that sums
// the same pixels line by line in the same run; and one lane sampled alone
// with its profile, as the module samples a lane that changed, against the
// same lane's pixels summed row by row ("one"). The set-up is
// bench/d1_sampling_setup.h, which the 1D module's tests check.
#include "bench/bench_images.h"
#include "bench/d1_sampling_setup.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const D1Sampling::Setup kSetup;

// The image loaded once per kind, in memory or behind the cache.
GrayScaleData& Image(bool cached)
{
    // The files (and the plug-in that reads them) are made first, so that
    // they go last: the images' accesses are freed while the plug-in is loaded.
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    static std::unique_ptr<GrayScaleData> images[2];
    std::unique_ptr<GrayScaleData>& image = images[cached ? 1 : 0];
    if (!image) {
        const std::string file = files.Image("lanes.raw", kSetup.Width(), kSetup.height);
        CachedAccess::SetCacheMaxMemSize(cached ? kSetup.smallCache : 0xFFFFFFFFu);
        SmartImageFileAccess access = files.Open(file);
        image = std::make_unique<GrayScaleData>();
        if (image->LoadRawData(access) != XERR_NONE) image.reset();
    }
    return *image;
}

std::string Where(bool cached)
{
    return cached ? "behind a line cache of " + std::to_string(kSetup.smallCache >> 20) + " MB"
                  : "in memory";
}

// The pixels of the first `lanes` lanes summed line by line straight from
// the raw lines.
void SumLanes(benchmark::State& state, bool cached, int32_t lanes)
{
    GrayScaleData& image = Image(cached);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    const int32_t w = kSetup.laneWidth, h = kSetup.height;
    std::vector<double> sums(size_t(lanes) * size_t(h));
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            const auto* line = static_cast<const uint16_t*>(raw->getRawLine(y));
            if (!line) {
                state.SkipWithError("line missing");
                return;
            }
            for (int32_t k = 0; k < lanes; ++k) {
                uint32_t s = 0;
                for (int32_t i = 0; i < w; ++i)
                    s += line[kSetup.First(k) + i];
                sums[size_t(k) * size_t(h) + size_t(y)] = double(s);
            }
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("lanes", lanes)
        .Add("pixels a line of a lane", w)
        .Add("lines", h)
        .Add("image", int64_t(raw->GetDataWidth()), int64_t(raw->GetDataHeight()))
        .Add("image", Where(cached))
        .Report(state);
}

void SumBaseline(benchmark::State& state, bool cached)
{
    SumLanes(state, cached, kSetup.lanes);
}

void Sampling(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(kSetup);
    for (auto _ : state) {
        if (D1Sampling::SampleEach(lanes, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("lane by lane, " + D1Sampling::Built(lanes, image));
}

// The same lanes sampled together, in one pass over the image lines.
void Batch(benchmark::State& state, bool cached)
{
    GrayScaleData& image = Image(cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(kSetup);
    for (auto _ : state) {
        if (D1Sampling::SampleTogether(lanes, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("together, " + D1Sampling::Built(lanes, image));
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
    const auto lanes = D1Sampling::Lanes(kSetup);
    D1Sampling::Pass pass(lanes);
    for (auto _ : state) {
        if (!pass.Run(*raw)) state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(pass.values.back().data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("the pass alone into " + std::to_string(pass.values.size()) + " arrays of " +
                   std::to_string(pass.values.front().size()) + " samples, " +
                   D1Sampling::Built(lanes, image));
}

// One lane alone (the middle one), its profile built, against its own
// pixels summed row by row.
void OneBaseline(benchmark::State& state)
{
    GrayScaleData& image = Image(false);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    const int32_t w = kSetup.laneWidth, h = kSetup.height, x0 = kSetup.First(kSetup.lanes / 2);
    std::vector<double> sums(static_cast<size_t>(h));
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            const auto* line = static_cast<const uint16_t*>(raw->getRawLine(y)) + x0;
            uint32_t s = 0;
            for (int32_t i = 0; i < w; ++i)
                s += line[i];
            sums[size_t(y)] = double(s);
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("lanes", 1)
        .Add("pixels a line of a lane", w)
        .Add("lines", h)
        .Add("image", Where(false))
        .Report(state);
}

void OneLane(benchmark::State& state)
{
    GrayScaleData& image = Image(false);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(kSetup);
    const std::vector<std::shared_ptr<LineLane>> one{lanes[size_t(kSetup.lanes / 2)]};
    for (auto _ : state) {
        if (D1Sampling::SampleEach(one, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(one.front()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("one lane, " + D1Sampling::Built(one, image));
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
    benchmark::RegisterBenchmark("one/baseline", OneBaseline)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("one/lane", OneLane)->Unit(benchmark::kMicrosecond)->UseRealTime();
    return true;
}();

} // namespace
