// The 1D module's profile sampling of 49 vertical lanes 40 pixels wide and
// 5,000 long side by side, 20 columns from either edge (a 2,000 x 5,000
// 16-bit image), with the image held in memory and read through the line
// cache (a cache of 4 MB for the 20 MB image):
// lane by lane ("lanes") and all in one pass over the lines ("batch"), the
// lanes' profiles built from the samples as the module builds them, and
// the pass over the lines alone ("pass"), against a tight loop that sums
// the same pixels line by line in the same run; and one lane sampled alone
// with its profile, as the module samples a lane that changed, against the
// same lane's pixels summed row by row ("one"). The same with the lanes
// leaning as on a real gel (0.7, 2 and 5 degrees, the image wider by the
// lean; "lean-0.7/...", "one-0.7/..."), against the lanes' bands summed
// row by row: each row's 40 pixels of a lane from where its centre line
// crosses the row. The set-up is bench/d1_sampling_setup.h, which the 1D
// module's tests check.
#include "bench/bench_images.h"
#include "bench/d1_sampling_setup.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const D1Sampling::Setup kSetup;

// The set-up of lanes leaning by the angle (in degrees).
D1Sampling::Setup Leaning(double degrees)
{
    D1Sampling::Setup s;
    s.lean = D1Sampling::Setup::LeanOf(degrees, s.height);
    return s;
}

// The image of a set-up loaded once per kind, in memory or behind the cache.
GrayScaleData& Image(const D1Sampling::Setup& setup, bool cached)
{
    // The files (and the plug-in that reads them) are made first, so that
    // they go last: the images' accesses are freed while the plug-in is loaded.
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    static std::map<std::pair<int32_t, bool>, std::unique_ptr<GrayScaleData>> images;
    std::unique_ptr<GrayScaleData>& image = images[{setup.Width(), cached}];
    if (!image) {
        const std::string file = files.Image("lanes" + std::to_string(setup.Width()) + ".raw",
                                             setup.Width(), setup.height);
        CachedAccess::SetCacheMaxMemSize(cached ? setup.smallCache : 0xFFFFFFFFu);
        SmartImageFileAccess access = files.Open(file);
        image = std::make_unique<GrayScaleData>();
        if (image->LoadRawData(access) != XERR_NONE) image.reset();
    }
    return *image;
}

std::string Where(const D1Sampling::Setup& setup, bool cached)
{
    return cached ? "behind a line cache of " + std::to_string(setup.smallCache >> 20) + " MB"
                  : "in memory";
}

// Lanes from .. to - 1 of the set-up, their bands summed row by row
// straight from the raw lines: row y of lane k is the lane width's pixels
// from First(k, y).
void SumBands(benchmark::State& state, const D1Sampling::Setup& setup, bool cached, int32_t from,
              int32_t to)
{
    GrayScaleData& image = Image(setup, cached);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    // The width every set-up shares, known to the compiler as it is to the
    // loop of a program that sums bands of one width.
    const int32_t w = kSetup.laneWidth, h = setup.height, lanes = to - from;
    if (setup.laneWidth != w) {
        state.SkipWithError("another lane width");
        return;
    }
    // Where each row's bands start, worked out before the loop.
    std::vector<int32_t> shift(static_cast<size_t>(h)), first(static_cast<size_t>(lanes));
    for (int32_t y = 0; y < h; ++y)
        shift[size_t(y)] = setup.First(0, y) - setup.First(0);
    for (int32_t k = 0; k < lanes; ++k)
        first[size_t(k)] = setup.First(from + k);
    std::vector<double> sums(size_t(lanes) * size_t(h));
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            const auto* line = static_cast<const uint16_t*>(raw->getRawLine(y));
            if (!line) {
                state.SkipWithError("line missing");
                return;
            }
            line += shift[size_t(y)];
            for (int32_t k = 0; k < lanes; ++k) {
                const uint16_t* band = line + first[size_t(k)];
                uint32_t s = 0;
                for (int32_t i = 0; i < w; ++i)
                    s += band[i];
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
        .Add("lean in columns", setup.lean)
        .Add("image", int64_t(raw->GetDataWidth()), int64_t(raw->GetDataHeight()))
        .Add("image", Where(setup, cached))
        .Report(state);
}

void SumBaseline(benchmark::State& state, const D1Sampling::Setup& setup, bool cached)
{
    SumBands(state, setup, cached, 0, setup.lanes);
}

void Sampling(benchmark::State& state, const D1Sampling::Setup& setup, bool cached)
{
    GrayScaleData& image = Image(setup, cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(setup);
    for (auto _ : state) {
        if (D1Sampling::SampleEach(lanes, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("lane by lane, " + D1Sampling::Built(lanes, image));
}

// The same lanes sampled together, in one pass over the image lines.
void Batch(benchmark::State& state, const D1Sampling::Setup& setup, bool cached)
{
    GrayScaleData& image = Image(setup, cached);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(setup);
    for (auto _ : state) {
        if (D1Sampling::SampleTogether(lanes, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(lanes.back()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("together, " + D1Sampling::Built(lanes, image));
}

// The pass over the lines alone, into arrays made once, without the
// profiles' stages.
void Pass(benchmark::State& state, const D1Sampling::Setup& setup, bool cached)
{
    GrayScaleData& image = Image(setup, cached);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    const auto lanes = D1Sampling::Lanes(setup);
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
// band summed row by row.
void OneBaseline(benchmark::State& state, const D1Sampling::Setup& setup, bool)
{
    SumBands(state, setup, false, setup.lanes / 2, setup.lanes / 2 + 1);
}

void OneLane(benchmark::State& state, const D1Sampling::Setup& setup, bool)
{
    GrayScaleData& image = Image(setup, false);
    if (!image.GetImageRawData()) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(setup);
    const std::vector<std::shared_ptr<LineLane>> one{lanes[size_t(setup.lanes / 2)]};
    for (auto _ : state) {
        if (D1Sampling::SampleEach(one, image, output) != XERR_NONE)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(one.front()->GetImgProfile(0)->GetRawData().Y().data());
    }
    state.SetLabel("one lane, lean " + std::to_string(setup.lean) + " columns, " +
                   D1Sampling::Built(one, image));
}

// The same lane's samples alone, into an array made once: the lane
// sampled without the module's profile stages around it.
void OneSamples(benchmark::State& state, const D1Sampling::Setup& setup, bool)
{
    GrayScaleData& image = Image(setup, false);
    const auto raw = image.GetImageRawData();
    if (!raw) {
        state.SkipWithError("no image");
        return;
    }
    const XOutput output = D1Sampling::OutputOf(image);
    const auto lanes = D1Sampling::Lanes(setup);
    LineLaneRegion& region = lanes[size_t(setup.lanes / 2)]->GetLineLaneRegion();
    ImageGet1D getter(output, *raw, region);
    std::vector<double> samples(size_t(region.RelLength()));
    for (auto _ : state) {
        std::fill(samples.begin(), samples.end(), 0.0);
        if (getter.GetImageData(region, samples.data(), int32_t(samples.size()), nullptr) <= 0)
            state.SkipWithError("sampling failed");
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("lanes", 1)
        .Add("samples", samples.size())
        .Add("lean in columns", setup.lean)
        .Add("image", int64_t(raw->GetDataWidth()), int64_t(raw->GetDataHeight()))
        .Add("image", Where(setup, false))
        .Report(state);
}

using Kernel = void (*)(benchmark::State&, const D1Sampling::Setup&, bool);

void Register(const std::string& name, Kernel run, const D1Sampling::Setup& setup, bool cached,
              benchmark::TimeUnit unit)
{
    benchmark::RegisterBenchmark(
        name.c_str(), [run, setup, cached](benchmark::State& state) { run(state, setup, cached); })
        ->Unit(unit)
        ->UseRealTime();
}

// Each kernel on the image in memory and behind the line cache, the plain
// sum of the same pixels first in each group; one lane alone; then the
// leaning lanes in memory, all of them and one alone.
[[maybe_unused]] const bool registered = [] {
    struct Named
    {
        const char* name;
        Kernel run;
    };
    const Named kernels[] = {
        {"baseline", SumBaseline}, {"lanes", Sampling}, {"batch", Batch}, {"pass", Pass}};
    for (const bool cached : {false, true})
        for (const Named& k : kernels)
            Register(std::string(cached ? "cached/" : "memory/") + k.name, k.run, kSetup, cached,
                     benchmark::kMillisecond);
    Register("one/baseline", OneBaseline, kSetup, false, benchmark::kMicrosecond);
    Register("one/lane", OneLane, kSetup, false, benchmark::kMicrosecond);
    Register("one/samples", OneSamples, kSetup, false, benchmark::kMicrosecond);
    // The upright lane on an image as wide as the leaning 0.7 degrees: its
    // lines more than 4 KB apart, as the leaning images' are (and a large
    // gel's), where the plain row sum runs slower than on lines of 4000 bytes.
    D1Sampling::Setup wide;
    wide.margin = 70;
    Register("one-wide/baseline", OneBaseline, wide, false, benchmark::kMicrosecond);
    Register("one-wide/lane", OneLane, wide, false, benchmark::kMicrosecond);
    Register("one-wide/samples", OneSamples, wide, false, benchmark::kMicrosecond);
    for (const char* degrees : {"0.7", "2", "5"}) {
        const D1Sampling::Setup leaning = Leaning(std::stod(degrees));
        for (const Named& k : kernels)
            Register(std::string("lean-") + degrees + "/" + k.name, k.run, leaning, false,
                     benchmark::kMillisecond);
        Register(std::string("one-") + degrees + "/baseline", OneBaseline, leaning, false,
                 benchmark::kMicrosecond);
        Register(std::string("one-") + degrees + "/lane", OneLane, leaning, false,
                 benchmark::kMicrosecond);
        Register(std::string("one-") + degrees + "/samples", OneSamples, leaning, false,
                 benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
