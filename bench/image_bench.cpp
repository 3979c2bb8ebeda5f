// The image library's whole-image passes against the memory bandwidth of
// copying the same bytes in the same run: loading 10,000 x 10,000 16-bit
// pixels from the test plug-in (against copy plus SHA-256, as the load
// digests the pixels), histogram lines, line reads through the cache on an
// image 1.5 times the cache, a turned copy, area sums, maxima, and bitmap
// and GIF files of a 4,000 x 4,000 picture.
#include "bench/bench_images.h"

#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/bitmap/packed_dib.h"
#include "image/lines/line_list_util.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/image_tools.h"
#include "platform/sv/dir_entry.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t kSide = VexaBench::kImageSide;
using VexaBench::BigImage;
using VexaBench::S;

VexaBench::ImageFiles& TheFiles()
{
    return VexaBench::TheImageFiles();
}

// The image a kernel ran on, for its label.
VexaBench::Setup& Describe(VexaBench::Setup& s, const GrayScaleImageRawData& d)
{
    // Returns the caller's own setup so that more entries can be chained on. The parameter is a
    // non-const reference, so callers need a named Setup; a temporary would not bind to it.
    return s.Add("image", int64_t(d.GetDataWidth()), int64_t(d.GetDataHeight()))
        .Add("bits", d.GetBitsPerSample())
        .Add("held", d.IsInMemory() ? "in memory" : "behind the line cache");
}

// ---------------------------------------------------------------- load

void LoadBaseline(benchmark::State& state)
{
    const size_t n = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state) {
        VexaBench::CopyBytes(to, from);
        // Each pass gets a new digest object, so that no pass carries on the hash of the one
        // before.
        std::unique_ptr<MessageDigest> d(MessageDigest::CreateSHA256());
        // The length goes in as 32 bits. The 200,000,000 bytes fit; with two bytes a pixel the
        // cast would hold up to a side of 46,340.
        d->Update(to.data(), uint32_t(n));
        benchmark::DoNotOptimize(d->GetDigest());
    }
    VexaBench::Setup().Bytes("copied and digested", n).Report(state);
}

void Load(benchmark::State& state, bool cached)
{
    // Opening the file, creating the raw data and loading it are all inside the loop; just the
    // making of the file is left out of the time.
    const std::string file = TheFiles().Image("big.raw", kSide, kSide);
    // Set before the file is opened and loaded, as it steers where the pixels end up. The image
    // has 200,000,000 bytes, so a limit of 1 MiB sends it through the line cache and the largest
    // 32-bit value lets it stay in memory.
    CachedAccess::SetCacheMaxMemSize(cached ? 1u << 20 : 0xFFFFFFFFu);
    std::string label;
    for (auto _ : state) {
        SmartImageFileAccess a = TheFiles().Open(file);
        auto d = GrayScaleImageRawData::Create(a.get());
        // Besides a failed load this catches data held in the wrong place: with cached set the
        // data must not be in memory, and without it it must be. Otherwise the result would be
        // filed under the wrong name.
        if (d->LoadRawData(a) != XERR_NONE || d->IsInMemory() == cached)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(d->GetHistogram()[0]);
        // The raw data lives for one pass only, so the label is put together inside the loop, in
        // the first pass, and kept for use after it.
        if (label.empty()) {
            VexaBench::Setup setup;
            label = Describe(setup, *d)
                        .Add("with", a->HasImageFileDigest() ? "histogram and digest"
                                                             : "histogram, no digest")
                        .Str();
        }
    }
    state.SetLabel(label);
}
void LoadMemory(benchmark::State& s)
{
    Load(s, false);
}
void LoadCached(benchmark::State& s)
{
    Load(s, true);
}

BENCHMARK(LoadBaseline)
    ->Name("load/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(LoadMemory)
    ->Name("load/memory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(LoadCached)
    ->Name("load/cached")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// ---------------------------------------------------------------- histogram

// Raw data whose histogram interface counts lines without a digest.
template <class Base> struct Counting : Base
{
    // Must run before the first Count: it sets the width and level count and gives the histogram
    // one entry for each level. The members belong to a base that depends on the template
    // parameter, so they are found only through this->.
    void Prepare(int32_t width, int32_t levels)
    {
        this->m_width = width;
        this->m_levels = uint32_t(levels);
        this->m_histogram.Resize(levels);
    }
    void Count(const void* line) { this->m_histogramInterface->AddHistogramLine(line, *this); }
};

template <class Base> void HistogramLines(benchmark::State& state)
{
    // The argument is in bits: 8, 16, 24 and 48 become 1, 2, 3 and 6 bytes a pixel.
    const int bytes = int(state.range(0)) / 8;
    const int32_t width = kSide;
    const int lines = 1000;
    const std::vector<uint8_t> data = VexaBench::NoiseBytes(size_t(width) * bytes * lines);
    Counting<Base> counter;
    // What counts is the size of one sample, not of the pixel. One and three bytes a pixel mean
    // one-byte samples with 256 levels; two and six bytes mean two-byte samples with 65,536.
    counter.Prepare(width, bytes == 1 || bytes == 3 ? 256 : 65536);
    for (auto _ : state)
        for (int y = 0; y < lines; ++y)
            counter.Count(data.data() + size_t(y) * width * bytes);
    // Using one count after the loop keeps the counting from being dropped as unused work. The
    // histogram is not emptied between passes, so the count covers them all.
    benchmark::DoNotOptimize(counter.GetHistogram()[1]);
    VexaBench::Setup()
        .Add("lines", lines)
        .Add("pixels a line", width)
        .Add("bits", bytes * 8)
        .Add("levels", counter.GetHistogram().GetLevels())
        .Add("digest", "none")
        .Report(state);
}

void HistogramBaseline(benchmark::State& state)
{
    // The bytes of the same 1,000 lines that HistogramLines counts: at 24 bits 10,000 x 1,000 x 3
    // = 30,000,000.
    const size_t n = size_t(kSide) * 1000 * size_t(state.range(0) / 8);
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void Histogram8(benchmark::State& s)
{
    HistogramLines<GrayScaleImageRawData8>(s);
}
void Histogram16(benchmark::State& s)
{
    HistogramLines<GrayScaleImageRawData16>(s);
}
void Histogram24(benchmark::State& s)
{
    HistogramLines<GrayScaleImageRawData24>(s);
}
void Histogram48(benchmark::State& s)
{
    HistogramLines<GrayScaleImageRawData48>(s);
}

BENCHMARK(HistogramBaseline)->Name("histogram/baseline")->Arg(8)->Arg(16)->Arg(24)->Arg(48);
// The four kernels share one name and are told apart by the argument. It must match the pixel type
// of the function, since HistogramLines works out the bytes a pixel from it and not from the type.
BENCHMARK(Histogram8)->Name("histogram/lines")->Arg(8);
BENCHMARK(Histogram16)->Name("histogram/lines")->Arg(16);
BENCHMARK(Histogram24)->Name("histogram/lines")->Arg(24);
BENCHMARK(Histogram48)->Name("histogram/lines")->Arg(48);

// ---------------------------------------------------------------- levels

// Histograms and level sums of the whole 10,000 x 10,000 image in memory
// (16 and 8 bits) against a plain sum of the same pixels: the load's
// counting of every line, an area histogram and a level sum over the whole
// image through the area walk.

template <class T> uint64_t PlainSum(const T* p, int32_t n)
{
    // Needs 64 bits: 100,000,000 pixels of up to 65,535 can add up to about 6.6 million million.
    uint64_t s = 0;
    for (int32_t i = 0; i < n; ++i)
        s += p[i];
    return s;
}

// T must be the pixel type of the data, because the untyped line pointer is cast to it and then
// stepped through w pixels.
template <class T> void LevelBaseline(benchmark::State& state, const GrayScaleImageRawData& data)
{
    const int32_t w = data.GetDataWidth(), h = data.GetDataHeight();
    for (auto _ : state) {
        uint64_t s = 0;
        for (int32_t y = 0; y < h; ++y)
            s += PlainSum(static_cast<const T*>(data.getRawLine(y)), w);
        benchmark::DoNotOptimize(s);
    }
    VexaBench::Setup setup;
    Describe(setup, data).Add("a plain sum of", "every pixel").Report(state);
}

// The load's counting (no digest) of every line of the data.
template <class Base> void LoadCount(benchmark::State& state, const GrayScaleImageRawData& data)
{
    // Counts into a counter of its own and only reads lines from the data, so the histogram held
    // by the data stays as it was. Base must fit the pixel type of the data, as with the cast in
    // LevelBaseline.
    Counting<Base> counter;
    counter.Prepare(data.GetDataWidth(), int32_t(data.GetLevels()));
    for (auto _ : state)
        for (int32_t y = 0; y < data.GetDataHeight(); ++y)
            counter.Count(data.getRawLine(y));
    benchmark::DoNotOptimize(counter.GetHistogram()[1]);
    VexaBench::Setup setup;
    Describe(setup, data).Add("levels", counter.GetHistogram().GetLevels()).Report(state);
}

ImageLineList WholeOf(const GrayScaleImageRawData& data)
{
    const int32_t w = data.GetDataWidth(), h = data.GetDataHeight();
    // The corners are pixel positions, so the last column and row are w - 1 and h - 1, which is
    // 9,999 for a side of 10,000.
    const SV::T_POINT<int32_t> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    ImageLineList list;
    LineListUtil::BuildFromPolygon(list, corners, 4);
    return list;
}

// A histogram of an area through its runs, as the region histograms count:
// by the run's kernel, or by a walk of its own over the run's levels.
template <bool kernel> struct AreaCount : GrayScaleImageRawData::LevelCalcArea
{
    // One count for each level. The levels index the counts directly, so the number passed in must
    // be above the highest level in the area.
    AreaCount(const ImageLineList& list, int32_t levels) : LevelCalcArea(list), counts(levels) {}
    // Counts just as ProcessRun does, so the result is the same whether a pixel arrives alone or
    // as part of a run.
    void ProcessPixel(int32_t, int32_t, int32_t level) override { ++counts[level]; }
    void ProcessRun(const PixelRun& run) override
    {
        // The choice is a template argument and is settled when compiling, so the two variants
        // differ in how they count and not by a test made for every run.
        if (kernel)
            run.CountLevels(counts.data());
        else
            run.ForEachLevel([this](int32_t level) { ++counts[level]; });
    }
    Histogram counts;
};

// The sum of an area's levels through its runs, the same two ways.
template <bool kernel> struct AreaLevelSum : GrayScaleImageRawData::LevelCalcArea
{
    using LevelCalcArea::LevelCalcArea;
    void ProcessPixel(int32_t, int32_t, int32_t level) override { sum += uint64_t(level); }
    void ProcessRun(const PixelRun& run) override
    {
        // Both ways add the same levels; the kernel returns the total of a run in one call, the
        // walk adds level by level.
        if (kernel)
            sum += run.SumLevels();
        else
            run.ForEachLevel([this](int32_t level) { sum += uint64_t(level); });
    }
    uint64_t sum = 0;
};

template <bool kernel>
void AreaHistogram(benchmark::State& state, const GrayScaleImageRawData& data)
{
    // The line list is built once, outside the loop, so filling the polygon is not part of the
    // time.
    const ImageLineList whole = WholeOf(data);
    for (auto _ : state) {
        // A new object for each pass starts from empty counts. Making its histogram is therefore
        // timed as well, with one entry for each level of the image.
        AreaCount<kernel> count(whole, int32_t(data.GetLevels()));
        data.ProcessCalcArea(count);
        benchmark::DoNotOptimize(count.counts[1]);
    }
    VexaBench::Setup setup;
    Describe(setup, data)
        .Add("area pixels", int64_t(whole.GetArea()))
        .Add("runs", kernel ? "counted by the kernel" : "walked level by level")
        .Report(state);
}

template <bool kernel>
void AreaSumOfLevels(benchmark::State& state, const GrayScaleImageRawData& data)
{
    const ImageLineList whole = WholeOf(data);
    for (auto _ : state) {
        // Made anew for each pass, so that the sum starts at zero.
        AreaLevelSum<kernel> sum(whole);
        data.ProcessCalcArea(sum);
        benchmark::DoNotOptimize(sum.sum);
    }
    VexaBench::Setup setup;
    Describe(setup, data)
        .Add("area pixels", int64_t(whole.GetArea()))
        .Add("runs", kernel ? "summed by the kernel" : "walked level by level")
        .Report(state);
}

// Argument 0: the noise image, 1: the plate.
const GrayScaleImageRawData& Data16(const benchmark::State& s)
{
    return s.range(0) ? *VexaBench::BigPlate16() : *BigImage();
}
const GrayScaleImageRawData& Data8(const benchmark::State& s)
{
    return s.range(0) ? *VexaBench::BigPlate8() : *VexaBench::BigImage8();
}

void Levels16Baseline(benchmark::State& s)
{
    LevelBaseline<uint16_t>(s, Data16(s));
}
void Levels16Load(benchmark::State& s)
{
    LoadCount<GrayScaleImageRawData16>(s, Data16(s));
}
void Levels16Area(benchmark::State& s)
{
    AreaHistogram<true>(s, Data16(s));
}
void Levels16AreaWalk(benchmark::State& s)
{
    AreaHistogram<false>(s, Data16(s));
}
void Levels16Sum(benchmark::State& s)
{
    AreaSumOfLevels<true>(s, Data16(s));
}
void Levels16SumWalk(benchmark::State& s)
{
    AreaSumOfLevels<false>(s, Data16(s));
}
void Levels8Baseline(benchmark::State& s)
{
    LevelBaseline<uint8_t>(s, Data8(s));
}
void Levels8Load(benchmark::State& s)
{
    LoadCount<GrayScaleImageRawData8>(s, Data8(s));
}
void Levels8Area(benchmark::State& s)
{
    AreaHistogram<true>(s, Data8(s));
}
void Levels8AreaWalk(benchmark::State& s)
{
    AreaHistogram<false>(s, Data8(s));
}
void Levels8Sum(benchmark::State& s)
{
    AreaSumOfLevels<true>(s, Data8(s));
}
void Levels8SumWalk(benchmark::State& s)
{
    AreaSumOfLevels<false>(s, Data8(s));
}

// Registers a kernel for both images: the argument 0 or 1 reaches Data16 or Data8, which picks the
// image by it. The macro ends without a semicolon, so each use supplies its own. New kernels
// registered this way must read their image through one of those two functions, or both rows would
// measure the same data.
#define VEXA_LEVELS(function, name)                                                                \
    BENCHMARK(function)->Name(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
VEXA_LEVELS(Levels16Baseline, "levels16/baseline");
VEXA_LEVELS(Levels16Load, "levels16/histogram_load");
VEXA_LEVELS(Levels16Area, "levels16/histogram_area");
VEXA_LEVELS(Levels16AreaWalk, "levels16/histogram_walk");
VEXA_LEVELS(Levels16Sum, "levels16/sum_area");
VEXA_LEVELS(Levels16SumWalk, "levels16/sum_walk");
VEXA_LEVELS(Levels8Baseline, "levels8/baseline");
VEXA_LEVELS(Levels8Load, "levels8/histogram_load");
VEXA_LEVELS(Levels8Area, "levels8/histogram_area");
VEXA_LEVELS(Levels8AreaWalk, "levels8/histogram_walk");
VEXA_LEVELS(Levels8Sum, "levels8/sum_area");
VEXA_LEVELS(Levels8SumWalk, "levels8/sum_walk");

// Level sums over the circle of radius 2,000 (12.6 Mpx) centred in the
// image against a plain sum of the same rows.
void CircleLevelBaseline(benchmark::State& state, const GrayScaleImageRawData& data, bool wide)
{
    ImageLineList circle;
    // The circle is built around the origin, so its rows and starts run into negative numbers
    // until the centre is added.
    LineListUtil::BuildCircle(circle, 2000);
    // Through the const reference the loop below uses the read-only iteration of the list.
    const ImageLineList& rows = circle;
    for (auto _ : state) {
        uint64_t s = 0;
        for (const ImageLineSegment& r : rows) {
            const void* line = data.getRawLine(r.GetY() + 5000);
            // The cast comes before the offset, so 5,000 plus the start counts pixels and not
            // bytes. For 16-bit data each step is two bytes, so wide must agree with the data.
            if (wide)
                s += PlainSum(static_cast<const uint16_t*>(line) + 5000 + r.GetXs(), r.GetLength());
            else
                s += PlainSum(static_cast<const uint8_t*>(line) + 5000 + r.GetXs(), r.GetLength());
        }
        benchmark::DoNotOptimize(s);
    }
    VexaBench::Setup setup;
    Describe(setup, data)
        .Add("circle radius", 2000)
        .Add("circle pixels", int64_t(circle.GetArea()))
        .Report(state);
}

void CircleLevelSum(benchmark::State& state, const GrayScaleImageRawData& data)
{
    ImageLineList circle;
    LineListUtil::BuildCircle(circle, 2000);
    for (auto _ : state) {
        AreaLevelSum<true> sum(circle);
        // The point shifts the circle from the origin to the same place in the image that the
        // baseline reaches by adding 5,000 itself.
        data.ProcessCalcArea(sum, SV::T_POINT<int32_t>(5000, 5000));
        benchmark::DoNotOptimize(sum.sum);
    }
    VexaBench::Setup setup;
    Describe(setup, data)
        .Add("circle radius", 2000)
        .Add("circle pixels", int64_t(circle.GetArea()))
        .Report(state);
}

void CircleLevels16Baseline(benchmark::State& s)
{
    CircleLevelBaseline(s, Data16(s), true);
}
void CircleLevels16(benchmark::State& s)
{
    CircleLevelSum(s, Data16(s));
}
// The last argument says whether pixels have 16 bits. It is false for the 8-bit data and must
// change together with the data function.
void CircleLevels8Baseline(benchmark::State& s)
{
    CircleLevelBaseline(s, Data8(s), false);
}
void CircleLevels8(benchmark::State& s)
{
    CircleLevelSum(s, Data8(s));
}

VEXA_LEVELS(CircleLevels16Baseline, "circlelevels16/baseline");
VEXA_LEVELS(CircleLevels16, "circlelevels16/sum");
VEXA_LEVELS(CircleLevels8Baseline, "circlelevels8/baseline");
VEXA_LEVELS(CircleLevels8, "circlelevels8/sum");

// ---------------------------------------------------------------- memory limit

// The whole big image's activity sum as the installed format list leaves
// it (the machine's limit: held in memory) against the same with the old
// installed limit of 14 MB, under which it goes through the line cache.
struct WholeSum : GrayScaleImageRawData::ActivityCalcArea
{
    using ActivityCalcArea::ActivityCalcArea;
    double sum = 0;
    void ProcessPixel(int32_t, int32_t, double activity, int32_t) override { sum += activity; }
    // Takes the activities of a run in one call. ProcessPixel adds the same quantity one pixel at
    // a time, so both routes lead to the same kind of total.
    void ProcessRun(const PixelRun& run) override { sum += run.SumActivities(); }
};

void LimitSum(benchmark::State& state, uint32_t limit)
{
    const std::string file = TheFiles().Image("big.raw", kSide, kSide);
    // The limit must be in force before the load, which is where the data goes either to memory or
    // behind the line cache.
    CachedAccess::SetCacheMaxMemSize(limit);
    SmartImageFileAccess a = TheFiles().Open(file);
    auto d = GrayScaleImageRawData::Create(a.get());
    if (d->LoadRawData(a) != XERR_NONE) state.SkipWithError("load failed");
    // Reports 1 or 0, which shows in the results whether the limit had the effect that the two
    // runs are meant to compare.
    state.counters["in_memory"] = d->IsInMemory();
    // Loading and building the area are done before the loop; the time covers just the walk over
    // the pixels, and with the small limit the line reads that it causes.
    const ImageLineList whole = WholeOf(*d);
    for (auto _ : state) {
        WholeSum sum(whole);
        d->ProcessCalcArea(sum);
        benchmark::DoNotOptimize(sum.sum);
    }
    VexaBench::Setup setup;
    Describe(setup, *d).Bytes("memory limit", limit).Add("sum of", "every activity").Report(state);
}
void LimitMachine(benchmark::State& s)
{
    LimitSum(s, CachedAccess::MachineMaxMemSize());
}
void LimitOld(benchmark::State& s)
{
    // 14 x 1,048,576 = 14,680,064 bytes, far less than the 200,000,000 of the image.
    LimitSum(s, 14u << 20);
}

BENCHMARK(LimitMachine)->Name("memlimit/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LimitOld)->Name("memlimit/old14")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- cache

struct CacheImage
{
    // Declared before the cache, which works on this access through a plain pointer. Members are
    // destroyed in reverse order, so the cache goes first and never outlives its source.
    SmartImageFileAccess access;
    std::unique_ptr<CachedAccess> cache;
    int32_t height = 0;
};

CacheImage& TheCacheImage()
{
    // Built at the first call and then shared by the baseline and the cache kernels, so the large
    // file and the first pass over it are paid for once.
    static CacheImage c = [] {
        CacheImage image;
        // Asks how many lines of 20,000 bytes the cache plans for 1 GiB, so that the image can be
        // sized from the cache and not the other way round.
        const int32_t lines = CachedAccess::PlannedLineCount(kSide * 2, 1 << 30);
        // Half as many lines again as planned: a plan of 50,000 lines would give an image of
        // 75,000. The lines cannot all be held at once, so a pass has to fetch some again.
        image.height = lines * 3 / 2;
        image.access = TheFiles().Open(TheFiles().Image("tall.raw", kSide, image.height));
        image.cache = std::make_unique<CachedAccess>(image.access.get());
        // One pass first: the slots' memory is touched before timing.
        for (int32_t y = 0; y < image.height; ++y)
            image.cache->getLine(y);
        return image;
    }();
    return c;
}

// Copying the lines of an image of the same size from memory, in the same
// order as the kernel reads them.
void CacheBaseline(benchmark::State& state)
{
    // Needed here for its height alone, so that both kernels handle the same number of lines.
    CacheImage& c = TheCacheImage();
    const size_t line = size_t(kSide) * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(line * size_t(c.height));
    std::vector<uint8_t> to(line);
    // CacheRead uses the same seed and draws in the same way, so both kernels follow an identical
    // random order. Change the two together.
    std::mt19937 rng(7);
    // Holds as many entries as the image has lines. In random order a line may turn up several
    // times and another not at all, but the number of lines copied stays the same. The order is
    // drawn before the loop, so the generator is not timed.
    std::vector<int32_t> order(size_t(c.height));
    for (int32_t y = 0; y < c.height; ++y)
        order[size_t(y)] = state.range(0) ? int32_t(rng() % uint32_t(c.height)) : y;
    for (auto _ : state)
        for (int32_t y : order) {
            std::memcpy(to.data(), from.data() + size_t(y) * line, line);
            // Makes the compiler treat the buffer as read by others. Each copy overwrites the one
            // before, so without this the earlier copies could be left out.
            benchmark::ClobberMemory();
        }
    VexaBench::Setup()
        .Add("lines", c.height)
        .Bytes("a line", line)
        .Add("order", state.range(0) ? "random" : "sequential")
        .Add("from", "memory")
        .Report(state);
}

void CacheRead(benchmark::State& state, bool random)
{
    CacheImage& c = TheCacheImage();
    std::vector<int32_t> order(size_t(c.height));
    std::mt19937 rng(7);
    for (int32_t y = 0; y < c.height; ++y)
        order[size_t(y)] = random ? int32_t(rng() % uint32_t(c.height)) : y;
    std::vector<uint8_t> to(size_t(kSide) * 2);
    for (auto _ : state)
        for (int32_t y : order) {
            // The line is copied out before the next one is asked for. There are fewer slots than
            // lines, so a slot is used again for other lines and the pointer must not be kept.
            const void* line = c.cache->getLine(y);
            std::memcpy(to.data(), line, to.size());
            benchmark::ClobberMemory();
        }
    // The slots actually in use, to be compared with the number of lines in the label.
    state.counters["slots"] = c.cache->GetCacheLineCount();
    VexaBench::Setup()
        .Add("lines", c.height)
        .Bytes("a line", to.size())
        .Add("order", random ? "random" : "sequential")
        .Add("from", "the line cache")
        .Add("cache slots", int64_t(c.cache->GetCacheLineCount()))
        .Report(state);
}
void CacheReads(benchmark::State& s)
{
    CacheRead(s, s.range(0) != 0);
}

// Argument 0: a sequential pass, 1: random lines.
BENCHMARK(CacheBaseline)
    ->Name("cache/baseline")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CacheReads)
    ->Name("cache/reads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- turned copy

void RotateBaseline(benchmark::State& state)
{
    // The kernel ignores its argument. It is registered with 2, 4 and 7 all the same, so that
    // every operation has a baseline row of its own with the same number.
    const size_t n = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void RotateLabel(benchmark::State& state, const GrayScaleImageRawData& d, const char* how)
{
    // The operation is read back from the benchmark argument, the same value that the kernels pass
    // to RotOpAccess.
    VexaBench::Setup setup;
    Describe(setup, d).Add("operation", int(state.range(0))).Add("copied", how).Report(state);
}

void RotateCopy(benchmark::State& state)
{
    auto data = BigImage();
    // Two bytes a pixel and square. A quarter turn swaps width and height, and with equal sides
    // the turned image still fits the target.
    MemoryAccess target(2, kSide, kSide, nullptr);
    // The target's pages are touched before timing, as the copy baseline's
    // are.
    for (int32_t y = 0; y < kSide; ++y)
        target.setLine(y, data->getRawLine(y));
    for (auto _ : state) {
        // The turned view is made anew in each pass, so anything it prepares for itself is part of
        // the time and nothing carries over to the next pass.
        RotOpAccess turned(2, *data->GetRawAccess(), short(state.range(0)));
        // Runs over the height of the turned view, not of the source: every line is first produced
        // by the view and then copied, which is the extra step that RotateInto does without.
        for (int32_t y = 0; y < turned.getHeight(); ++y)
            target.setLine(y, turned.getLine(y));
        benchmark::ClobberMemory();
    }
    RotateLabel(state, *data, "line by line");
}

// The whole turned view copied into the target at once: tiles turned
// straight into the target's lines.
void RotateInto(benchmark::State& state)
{
    auto data = BigImage();
    MemoryAccess target(2, kSide, kSide, nullptr);
    // Fills the target once so that its pages exist before timing, as RotateCopy does; otherwise
    // the first pass would also pay for them.
    for (int32_t y = 0; y < kSide; ++y)
        target.setLine(y, data->getRawLine(y));
    for (auto _ : state) {
        RotOpAccess turned(2, *data->GetRawAccess(), short(state.range(0)));
        // The view writes into the target by itself and returns false if it could not, in which
        // case the run is reported as an error and not as a time.
        if (!turned.copyTo(target)) state.SkipWithError("copy failed");
        benchmark::ClobberMemory();
    }
    RotateLabel(state, *data, "in tiles");
}

// Argument: the operation (2 a quarter turn, 7 the transpose, 4 a half
// turn).
BENCHMARK(RotateBaseline)
    ->Name("rotate/baseline")
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RotateCopy)
    ->Name("rotate/copy")
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RotateInto)
    ->Name("rotate/into")
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- areas

struct Sum : GrayScaleImageRawData::ActivityCalcArea
{
    using ActivityCalcArea::ActivityCalcArea;
    double sum = 0;
    void ProcessPixel(int32_t, int32_t, double activity, int32_t) override { sum += activity; }
    void ProcessRun(const PixelRun& run) override { sum += run.SumActivities(); }
};

// Centred on the origin, unlike Star, whose points are already image positions. The caller has to
// pass the centre as the offset for this list and none for the other.
ImageLineList Circle()
{
    ImageLineList list;
    LineListUtil::BuildCircle(list, 2000);
    return list;
}

ImageLineList Star()
{
    std::vector<SV::T_POINT<int32_t>> p;
    for (int i = 0; i < 20; ++i) {
        // Even points lie 3,000 from the centre and odd ones 1,200, which makes a star of ten
        // tips. It spans 2,000 to 8,000 and so stays inside the image.
        const double r = i % 2 ? 1200 : 3000;
        // A step of 18 degrees, so 20 points close the circle. Point 0 is (8000, 5000); point 1,
        // on the inner radius, is (6141, 5370) once the fractions are cut off.
        const double a = i * 3.14159265358979 / 10;
        p.emplace_back(int32_t(5000 + r * std::cos(a)), int32_t(5000 + r * std::sin(a)));
    }
    ImageLineList list;
    LineListUtil::BuildFromPolygon(list, p.data(), int(p.size()));
    return list;
}

void AreaBaseline(benchmark::State& state, const ImageLineList& list)
{
    // Two bytes for each pixel of the area, the amount that summing the 16-bit image has to read.
    // The circle of about 12.6 million pixels makes some 25 million bytes.
    const size_t n = size_t(list.GetArea()) * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Add("area pixels", int64_t(list.GetArea())).Report(state);
}

void AreaSum(benchmark::State& state, const ImageLineList& list, const SV::T_POINT<int32_t>& at)
{
    auto data = BigImage();
    for (auto _ : state) {
        Sum sum(list);
        // The offset is added to the positions in the list, so the same list can be laid anywhere
        // in the image as long as the shifted area stays within it.
        data->ProcessCalcArea(sum, at);
        benchmark::DoNotOptimize(sum.sum);
    }
    VexaBench::Setup setup;
    Describe(setup, *data)
        .Add("area pixels", int64_t(list.GetArea()))
        .Add("sum of", "activities")
        .Report(state);
}

void CircleBaseline(benchmark::State& s)
{
    // Static, because the library may call the function several times while it settles the number
    // of iterations; the circle is built at the first call only.
    static const ImageLineList c = Circle();
    AreaBaseline(s, c);
}
void CircleSum(benchmark::State& s)
{
    static const ImageLineList c = Circle();
    AreaSum(s, c, SV::T_POINT<int32_t>(5000, 5000)); // centred in the image
}
void PolygonBaseline(benchmark::State& s)
{
    static const ImageLineList p = Star();
    AreaBaseline(s, p);
}
void PolygonSum(benchmark::State& s)
{
    static const ImageLineList p = Star();
    // No shift, as the corners of the star already include the centre of 5,000.
    AreaSum(s, p, SV::T_POINT<int32_t>(0, 0));
}
void PolygonFill(benchmark::State& s)
{
    // Times the working out of the corners and the filling of the polygon, without touching image
    // data. Asking for the area uses the result, so the work cannot be dropped.
    for (auto _ : s)
        benchmark::DoNotOptimize(Star().GetArea());
    VexaBench::Setup()
        .Add("polygon vertices", 20)
        .Add("area pixels", int64_t(Star().GetArea()))
        .Report(s);
}

BENCHMARK(CircleBaseline)->Name("circle/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CircleSum)->Name("circle/sum")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PolygonBaseline)->Name("polygon/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PolygonSum)->Name("polygon/sum")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PolygonFill)->Name("polygon/fill")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- maxima

void GlobalMaxBaseline(benchmark::State& state)
{
    const size_t n = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void GlobalMax(benchmark::State& state)
{
    auto data = BigImage();
    for (auto _ : state) {
        // The descriptor carries both the mode and the result points, so a new one for each pass
        // keeps points from piling up. The mode comes from the argument: 1 is registered as levels
        // and 3 as activities.
        ImageGlobalMaxFinderDesc desc(int(state.range(0)));
        data->ApplyTool(*data, desc, SV::T_RECTANGLE<int32_t>());
        benchmark::DoNotOptimize(desc.GetResultPoints());
    }
    VexaBench::Setup setup;
    Describe(setup, *data)
        .Add("searched", "the whole image")
        .Add("finder mode", int(state.range(0)))
        .Report(state);
}

void LocalMaxBaseline(benchmark::State& state)
{
    // Covers the searched part and not the whole image: 2,000 x 2,000 pixels of two bytes, or
    // 8,000,000 bytes.
    const size_t n = size_t(2000) * 2000 * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void LocalMax(benchmark::State& state)
{
    auto data = BigImage();
    for (auto _ : state) {
        ImageLocalMaxFinderDesc desc(ImageLocalMaxFinderDesc::Maximum, 5);
        // The corners are inclusive, so 0 to 1,999 searches 2,000 x 2,000 pixels, the same area
        // that LocalMaxBaseline copies.
        data->ApplyTool(*data, desc, SV::T_RECTANGLE<int32_t>(0, 0, 1999, 1999));
        benchmark::DoNotOptimize(desc.GetResultPoints());
    }
    VexaBench::Setup().Add("searched", 2000, 2000).Add("reach", 5).Report(state);
}

// The baseline does not read the argument; 1 and 3 give each finder mode below a row to compare
// with.
BENCHMARK(GlobalMaxBaseline)
    ->Name("globalmax/baseline")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(GlobalMax)
    ->Name("globalmax/levels")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(GlobalMax)
    ->Name("globalmax/activities")
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LocalMaxBaseline)
    ->Name("localmax/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LocalMax)->Name("localmax/reach5")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- files

// A 4,000 x 4,000 picture: smooth bands with noise, as display pictures
// of real images look.
const PackedDIB& Picture()
{
    static PackedDIB dib = [] {
        PackedDIB d(SV::T_SIZE<int32_t>(4000, 4000), PackedDIB::DIB_PAL8);
        // Only 64 lines of noise are made. Line y uses noise line y % 64, so the pattern repeats
        // every 64 lines and 256,000 bytes serve the whole picture.
        const std::vector<uint8_t> noise = VexaBench::NoiseBytes(4000 * 64);
        for (int32_t y = 0; y < 4000; ++y) {
            uint8_t* line = d.getLine(y);
            const uint8_t* n = noise.data() + size_t(y % 64) * 4000;
            // Diagonal bands 16 pixels wide, with noise of 0 to 7 on top, wrapped to 8 bits. For x
            // = 3000 and y = 2000 the band is 5000 / 16 = 312; with a noise of 5 that makes 317,
            // stored as 61.
            for (int32_t x = 0; x < 4000; ++x)
                line[x] = uint8_t(((x + y) / 16 + (n[x] & 7)) & 0xFF);
        }
        return d;
    }();
    return dib;
}

void FileBaseline(benchmark::State& state)
{
    // One byte a pixel, as the picture has an 8-bit palette: 16,000,000 bytes.
    const size_t n = size_t(4000) * 4000;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void WriteFile(benchmark::State& state, PackedDIB::DIBFileFormat format)
{
    // Fetched before the loop, because the first call builds the picture and that must not count
    // as writing time.
    const PackedDIB& d = Picture();
    // Every pass writes to the same path, so the folder ends up holding one file for each format,
    // however many passes run.
    const std::string file =
        TheFiles().Folder() + (format == PackedDIB::DIB_FILE_BMP ? "/p.bmp" : "/p.gif");
    for (auto _ : state)
        if (d.WriteToFile(S(file), format) != XERR_NONE) state.SkipWithError("write failed");
    // The size is taken after the loop, from the file that the last pass left. It shows how far
    // the format packs the 16,000,000 pixels.
    VexaBench::Setup()
        .Add("picture", int64_t(d.Width()), int64_t(d.Height()))
        .Add("pixels", "8-bit palette")
        .Bytes("file", uint64_t(std::filesystem::file_size(file)))
        .Report(state);
}
void WriteBmp(benchmark::State& s)
{
    WriteFile(s, PackedDIB::DIB_FILE_BMP);
}
void WriteGif(benchmark::State& s)
{
    WriteFile(s, PackedDIB::DIB_FILE_GIF);
}

// The same baseline is registered again under the gif name, so that each format has one in its own
// group.
BENCHMARK(FileBaseline)->Name("bmp/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBmp)->Name("bmp/write")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileBaseline)->Name("gif/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteGif)->Name("gif/write")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
