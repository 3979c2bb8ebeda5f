// The colony search of one segment on a dish of 3.5 Mpx (a 2,112 x 2,112
// 16-bit image held in memory), against memcpy of the image in the same
// run: plates of 100, 500 and 2,000 domed colonies on a background with a
// gradient and noise, with ten background regions over some of them, and
// the flat worst case: faint colonies on a background of one level, which
// the plain recursion would trace at hundreds of windows one above the
// other. The ratios of the three plates show how the cost grows with the
// number of colonies (at most as n^1.2: 36 times from 100 to 2,000).
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/colony_list.h"
#include "modules/colonies/colony_search.h"
#include "modules/colonies/search_area_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 2112;
constexpr double kRadius = 1055; // pi R^2 = 3.5 Mpx

struct Plate
{
    std::shared_ptr<GrayScaleImageRawData> raw;
    std::vector<std::pair<double, double>> colonies;
};

uint32_t Next(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Writes the plate through the test raw format and loads it into memory.
std::shared_ptr<GrayScaleImageRawData> Load(const std::string& name,
                                            const std::vector<uint16_t>& pixels)
{
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    const std::string file = files.Folder() + "/" + name;
    ImageFormatInfo f;
    f.SetWidth(kSide);
    f.SetHeight(kSide);
    f.SetBitsPerPixel(16);
    f.SetBitsPerSample(16);
    f.SetPhotometric(1);
    XERROR e = XERR_NONE;
    {
        SmartImageFileAccess a(ImageFileAccess::Make(VexaBench::S(file), "", &e, true));
        a->SetFormatInfo(f);
        (void)a->Open(SV::DirEntry(VexaBench::S(file)), XFILE_WRITE, false);
        for (int32_t y = 0; y < kSide; ++y)
            (void)a->WriteLine(reinterpret_cast<const uint8_t*>(pixels.data() + size_t(y) * kSide));
        (void)a->Close(false);
    }
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    SmartImageFileAccess a = files.Open(file);
    auto raw = GrayScaleImageRawData::Create(a.get());
    (void)raw->LoadRawData(a);
    return raw;
}

// n colonies of radius 4 to 12 in the dish (none overlapping), domed, on a
// background of 6,000 with a gradient and noise; or, flat, colonies 60
// levels above a background of 30,000 with noise of +-2.
const Plate& ThePlate(int n, bool flat)
{
    // Never destroyed: the memory of the pictures comes from a table of the
    // Win32 layer that may be gone by the time statics are destroyed.
    static auto* plates = new std::map<std::pair<int, bool>, Plate>;
    auto it = plates->find({n, flat});
    if (it != plates->end()) return it->second;
    Plate& plate = (*plates)[{n, flat}];
    std::vector<uint16_t> pixels(size_t(kSide) * kSide);
    std::vector<float> colony(pixels.size(), 0);
    uint32_t seed = uint32_t(n) * 2654435761u + (flat ? 7u : 3u);
    const double c = kSide / 2.0;
    std::vector<std::tuple<double, double, double>> placed;
    for (int k = 0; k < n; ++k) {
        for (int tries = 0; tries < 1000; ++tries) {
            const double r = 4 + double(Next(seed) % 800) / 100;
            const double x = double(Next(seed) % uint32_t(kSide)),
                         y = double(Next(seed) % uint32_t(kSide));
            if (std::hypot(x - c, y - c) > kRadius - r - 4) continue;
            bool free = true;
            for (const auto& [px, py, pr] : placed)
                if (std::hypot(x - px, y - py) < r + pr + 4) {
                    free = false;
                    break;
                }
            if (!free) continue;
            placed.emplace_back(x, y, r);
            plate.colonies.emplace_back(x, y);
            const double height = flat ? 60 : 4000 + double(Next(seed) % 6000);
            for (int32_t yy = int32_t(y - r); yy <= int32_t(y + r); ++yy)
                for (int32_t xx = int32_t(x - r); xx <= int32_t(x + r); ++xx) {
                    const double q = ((xx - x) * (xx - x) + (yy - y) * (yy - y)) / (r * r);
                    if (q > 1) continue;
                    colony[size_t(yy) * kSide + size_t(xx)] =
                        float(height * (flat ? 1 : 1 + 0.25 * (1 - q)));
                }
            break;
        }
    }
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const double bg = flat ? 30000 : 6000 + 2000.0 * x / kSide;
            const double amplitude = flat ? 2 : 120;
            const double v = bg + colony[size_t(y) * kSide + size_t(x)] +
                             amplitude * (double(Next(noise) % 2001) / 1000 - 1);
            pixels[size_t(y) * kSide + size_t(x)] = uint16_t(std::clamp(v, 0.0, 65535.0));
        }
    plate.raw = Load("plate" + std::to_string(n) + (flat ? "f" : "") + ".raw", pixels);
    return plate;
}

void Copy(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kSide) * kSide * 2, 7), to(from.size());
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Add("image", kSide, kSide).Bytes("copied", from.size()).Report(state);
}

void Search(benchmark::State& state, int n, bool flat)
{
    const Plate& plate = ThePlate(n, flat);
    CircularSearchAreaOverlay dish;
    const double c = kSide / 2.0;
    dish.SetTransformator(LinXForm(2 * kRadius, 0, c - kRadius, 0, 2 * kRadius, c - kRadius));
    dish.recalcBounds();
    // Ten backgrounds over colonies: the colonies under them go.
    ColonyList backgrounds;
    for (size_t k = 0; k < 10 && k < plate.colonies.size(); ++k) {
        auto bkg = std::make_shared<BkgRegionOverlay>();
        const auto [x, y] = plate.colonies[k * plate.colonies.size() / 10];
        bkg->SetTransformator(LinXForm(20, 0, x - 10, 0, 20, y - 10));
        bkg->recalcBounds();
        backgrounds.push_back(bkg);
    }
    ColonySearch::Settings settings;
    settings.maxArea = 600;
    size_t found = 0;
    ColonySearch::Statistics statistics;
    for (auto _ : state) {
        ColonySearch search(*plate.raw, settings);
        ColonyList list;
        int32_t low = 0, high = 0;
        if (!search.StartRange(low, high)) state.SkipWithError("no start window");
        (void)search.SearchColonyLevels(list, 1, dish, low, high, nullptr);
        (void)ColonySearch::RemoveBackgroundColonies(list, backgrounds);
        found = list.size();
        statistics = search.GetStatistics();
        benchmark::DoNotOptimize(found);
    }
    state.counters["colonies"] = double(found);
    state.counters["placed"] = double(plate.colonies.size());
    // Windows traced, and windows passed over by jumps.
    state.counters["windows"] = double(statistics.frames);
    state.counters["jumped"] = double(statistics.jumps);
    VexaBench::Setup()
        .Add("image", kSide, kSide)
        .Add("dish radius", double(kRadius))
        .Add("colonies placed", plate.colonies.size())
        .Add("found", found)
        .Add("plate", flat ? "flat" : "with colonies of 4,000 to 10,000 over a slope")
        .Add("background regions", backgrounds.size())
        .Report(state);
}

void Search100(benchmark::State& s)
{
    Search(s, 100, false);
}
void Search500(benchmark::State& s)
{
    Search(s, 500, false);
}
void Search2000(benchmark::State& s)
{
    Search(s, 2000, false);
}
void SearchFlat(benchmark::State& s)
{
    Search(s, 100, true);
}

} // namespace

BENCHMARK(Copy)->Name("dish/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search100)->Name("dish/search100")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search500)->Name("dish/search500")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search2000)->Name("dish/search2000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchFlat)->Name("dish/flat")->Unit(benchmark::kMillisecond)->UseRealTime();
