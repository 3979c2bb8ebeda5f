// The finders' kernels, each against a plain reference in the same run: the
// XM lane finder's strips of a 4,000 x 4,000 16-bit image (lanes along y and
// along x) against one sequential read of the image's lines; the whole XM
// search on a 2,000 x 2,000 synthetic gel against its strips alone; the ZD
// band and baseline searches of 100 profiles of 10,000 samples against one
// smoothing pass over the same profiles; the QRV lane search on a 4,000 x
// 4,000 synthetic TLC plate against its cross-profile sampling alone.
#include "bench/bench_images.h"

#include "data1d/baseline/base_line.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak_list.h"
#include "data1d/tools/array_util.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_data.h"
#include "image/display/gray_scale_image.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/qrv/lane_searcher_qrv.h"
#include "lanefind/qrv/quer_profile.h"
#include "lanefind/xm/ls_image.h"
#include "lanefind/zd/base_searcher_zd.h"
#include "lanefind/zd/peak_searcher_zd.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

// A 16-bit gel of width x height: lanes 40 pixels apart and 25 wide with
// Gaussian bands, a sloped background and noise, written once through the
// test raw format.
std::string GelFile(const std::string& name, int32_t width, int32_t height)
{
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    // All the synthetic images share this folder, so each caller passes a name of its own; a
    // second image under the same name would be written over the first.
    const std::string file = files.Folder() + "/" + name;
    ImageFormatInfo f;
    f.SetWidth(width);
    f.SetHeight(height);
    f.SetBitsPerPixel(16);
    f.SetBitsPerSample(16);
    f.SetPhotometric(0);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(VexaBench::S(file), "", &e, true));
    a->SetFormatInfo(f);
    (void)a->Open(SV::DirEntry(VexaBench::S(file)), XFILE_WRITE, false);
    // The noise is a tile of 97 rows that repeats down the image. 97 shares no factor with the
    // band period of 90, so noise and bands fall in step again only after 8,730 rows, more than
    // the tallest gel made here has.
    const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(width) * 97);
    std::vector<double> across(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        // Distance from the nearest lane centre; the centres lie at x = 20, 60, 100 and so on, so
        // x = 20 gives 0 and x = 40 gives 20.
        const double d = std::fabs(std::fmod(double(x), 40.0) - 20.0);
        // A soft-edged lane profile, worked out once per column because it does not depend on y.
        // It passes one half at 12.5 pixels from the centre, which makes the lane 25 wide; it is
        // almost 1 at the centre and about 0.002 midway between two lanes.
        across[size_t(x)] = 1.0 / (1.0 + std::exp((d - 12.5) / 1.2));
    }
    std::vector<uint8_t> line(static_cast<size_t>(width) * 2);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Bands every 90 rows, shifted from lane to lane.
            const int32_t lane = x / 40;
            // Signed distance in rows from the band centre. Lane 0 has centres at y = 45, 135 and
            // so on; lane 1, shifted by 17, has them at y = 28, 118 and so on.
            const double r = std::fmod(double(y + 17 * lane), 90.0) - 45.0;
            // A Gaussian with a standard deviation of 3 rows and a peak of 20,000 levels.
            const double band = 20000.0 * std::exp(-0.5 * r * r / 9.0);
            const double v = 2000 + 0.3 * x + 0.2 * y + across[size_t(x)] * band +
                             noise[size_t((y % 97) * width + x) % noise.size()] * 2.0;
            // The clamp keeps the conversion to 16 bits from wrapping. At 4000 x 4000 the sum
            // stays below about 24,600 (background up to 4,000, band 20,000, noise 510), so it
            // matters only if the constants or the size grow.
            const uint16_t level = uint16_t(std::min(65535.0, v));
            // The low byte goes first whatever the byte order of the machine.
            line[size_t(2 * x)] = uint8_t(level);
            line[size_t(2 * x + 1)] = uint8_t(level >> 8);
        }
        (void)a->WriteLine(line.data());
    }
    (void)a->Close(false);
    return file;
}

// A 16-bit TLC plate: 20 lanes 190 pixels apart and 60 wide, each with
// round spots along it, on a background that rises across the plate.
std::string PlateFile(const std::string& name, int32_t side)
{
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    const std::string file = files.Folder() + "/" + name;
    ImageFormatInfo f;
    f.SetWidth(side);
    f.SetHeight(side);
    f.SetBitsPerPixel(16);
    f.SetBitsPerSample(16);
    f.SetPhotometric(0);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(VexaBench::S(file), "", &e, true));
    a->SetFormatInfo(f);
    (void)a->Open(SV::DirEntry(VexaBench::S(file)), XFILE_WRITE, false);
    const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(side) * 89);
    std::vector<uint8_t> line(static_cast<size_t>(side) * 2);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            // Each lane owns a cell of 190 columns starting at x = 100, so x = 100 to 289 is lane
            // 0 with its centre at 195. The limits give the margins to the outer lanes: x = 3950
            // would be lane 20 and becomes 19. The count of 20 is fixed, so a side much below
            // 4,000 would cut lanes off.
            const int32_t lane = std::min(19, std::max(0, (x - 100) / 190));
            const double dx = x - (195.0 + 190 * lane);
            // A spot every 400 rows, shifted from lane to lane.
            const double dy = std::fmod(double(y + 97 * lane), 400.0) - 200.0;
            // A round spot with a standard deviation of 20 pixels both ways. At the edge of a
            // cell, 95 pixels from the centre, less than one level is left, so going over to the
            // next lane leaves no step in the background.
            const double spot = 30000.0 * std::exp(-0.5 * (dx * dx + dy * dy) / 400.0);
            const double v =
                3000 + 0.5 * x + spot + noise[size_t((y % 89) * side + x) % noise.size()];
            const uint16_t level = uint16_t(std::min(65535.0, v));
            line[size_t(2 * x)] = uint8_t(level);
            line[size_t(2 * x + 1)] = uint8_t(level >> 8);
        }
        (void)a->WriteLine(line.data());
    }
    (void)a->Close(false);
    return file;
}

// The plate as the view shows it: at a quarter of its size.
GrayScaleImage& Plate()
{
    // Built on the first call and kept until the program ends, so the sampling and the search
    // benchmarks work on the same loaded plate.
    static std::unique_ptr<GrayScaleImage> image = [] {
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        auto i = std::make_unique<GrayScaleImage>();
        (void)i->LoadImage(VexaBench::S(PlateFile("plate4000.raw", 4000)), SV::String(""), false);
        // The output map and the zoom scale carry the same quarter and have to be changed
        // together. The rectangle stays in image pixels with inclusive ends, so 4,000 columns take
        // up 1,000 on the view.
        i->GetOutput() = XOutput(LRect(0, 0, 3999, 3999), 0, SV::Fraction(1, 4));
        i->SetZoomScale(SV::Fraction(1, 4));
        return i;
    }();
    return *image;
}

// The grey data of the file, held in memory.
std::shared_ptr<GrayScaleData> Load(const std::string& file)
{
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    SmartImageFileAccess a = VexaBench::TheImageFiles().Open(file);
    auto data = std::make_shared<GrayScaleData>();
    (void)data->LoadRawData(a);
    return data;
}

std::shared_ptr<GrayScaleData> Gel4000()
{
    // Written and loaded once, on first use. The benchmarks on this gel fetch it before their
    // timed loops, so that cost stays out of their figures.
    static std::shared_ptr<GrayScaleData> data = Load(GelFile("gel4000.raw", 4000, 4000));
    return data;
}

std::shared_ptr<GrayScaleData> Gel2000()
{
    static std::shared_ptr<GrayScaleData> data = Load(GelFile("gel2000.raw", 2000, 2000));
    return data;
}

// Every line of the image read once, in order, into one buffer.
void ReadLines(benchmark::State& state, const GrayScaleData& data)
{
    const auto raw = data.GetImageRawData();
    const std::shared_ptr<ImageRawAccess> access = raw->GetRawAccess();
    std::vector<uint8_t> buffer(access->getLineSize());
    for (auto _ : state) {
        for (int32_t y = 0; y < access->getHeight(); ++y)
            std::memcpy(buffer.data(), access->getLine(y), buffer.size());
        // The buffer is overwritten by every line and never read, so without these two calls the
        // compiler could drop the copies and the reference would time nothing.
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("image", int64_t(raw->GetDataWidth()), int64_t(raw->GetDataHeight()))
        .Add("lines read", access->getHeight())
        .Report(state);
}

// Times CreateStrips alone for one lane direction, 0 for lanes along y and 1 for lanes along x.
// The LsImage is made once before the loop; it is given the addresses of the data and the output,
// which both outlive it here.
void Strips(benchmark::State& state, const GrayScaleData& data, int direction)
{
    const XOutput output;
    const auto raw = data.GetImageRawData();
    const LsImage image(&data, &output, direction,
                        LRect(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1));
    // A lane width of 40: strips every 10 pixels.
    size_t made = 0;
    for (auto _ : state) {
        // The vector goes out of scope in each round, so releasing the strips is timed together
        // with making them.
        const std::vector<LsStripPtr> strips = image.CreateStrips(10);
        made = strips.size();
        benchmark::DoNotOptimize(strips.data());
    }
    VexaBench::Setup()
        .Add("image", int64_t(raw->GetDataWidth()), int64_t(raw->GetDataHeight()))
        .Add("lanes along", direction ? "x" : "y")
        .Add("strips", made)
        .Add("every", "10 pixels")
        .Report(state);
}

void Read4000(benchmark::State& state)
{
    ReadLines(state, *Gel4000());
}
void StripsAlongY(benchmark::State& state)
{
    Strips(state, *Gel4000(), 0);
}
void StripsAlongX(benchmark::State& state)
{
    Strips(state, *Gel4000(), 1);
}

void Strips2000(benchmark::State& state)
{
    // The strips the search below makes: lane width 25, every 6 pixels.
    const XOutput output;
    const LsImage image(Gel2000().get(), &output, 0, LRect(0, 0, 1999, 1999));
    size_t made = 0;
    for (auto _ : state) {
        // A quarter of the lane width, rounded down: 25 / 4 gives 6, as 40 gives 10 above. If the
        // lane width in Search2000 changes, this step must follow, or the two times no longer
        // compare.
        const std::vector<LsStripPtr> strips = image.CreateStrips(6);
        made = strips.size();
        benchmark::DoNotOptimize(strips.data());
    }
    VexaBench::Setup()
        .Add("gel", 2000, 2000)
        .Add("strips", made)
        .Add("every", "6 pixels")
        .Report(state);
}

// Times the whole search on the gel that Strips2000 cuts into strips. The gel holds 2000 / 40 = 50
// lanes, the number to hold the "lanes" counter against.
void Search2000(benchmark::State& state)
{
    const XOutput output;
    LaneSearchInfo_XM info;
    info.SetLaneWidthPixel(25);
    size_t found = 0;
    for (auto _ : state) {
        // A fresh list in each round keeps the lanes of earlier rounds out of the count.
        LaneList lanes;
        (void)info.SearchLanesML(*Gel2000(), output, LRect(0, 0, 1999, 1999), lanes);
        found = size_t(lanes.GetCount());
    }
    state.counters["lanes"] = double(found);
    VexaBench::Setup()
        .Add("gel", 2000, 2000)
        .Add("lane width", 25)
        .Add("lanes found", found)
        .Report(state);
}

// 100 profiles of 10,000 samples: bands of different widths over a slope.
const std::vector<std::vector<double>>& Profiles()
{
    static const std::vector<std::vector<double>> profiles = [] {
        std::vector<std::vector<double>> all;
        for (uint32_t p = 0; p < 100; ++p) {
            const std::vector<uint8_t> noise = VexaBench::NoiseBytes(10000, 101 + p);
            std::vector<double> v(10000);
            for (size_t i = 0; i < v.size(); ++i) {
                const double x = double(i);
                double y = 300 + 0.02 * x + noise[i] / 16.0;
                for (int b = 0; b < 40; ++b) {
                    // Centres are 240 samples apart and move on by 7 from profile to profile; the
                    // standard deviation runs from 3 to 9, so neighbouring bands do not overlap.
                    // From p = 70 the last centre, 150 + 9360 + 490 = 10000, lies past the final
                    // sample, so those profiles have 39 band centres inside instead of 40.
                    const double c = 150 + 240.0 * b + 7 * p, s = 3 + (b + p) % 7;
                    y += 1000.0 * std::exp(-0.5 * (x - c) * (x - c) / (s * s));
                }
                v[i] = y;
            }
            all.push_back(v);
        }
        return all;
    }();
    return profiles;
}

// The reference for SearchProfiles: one smoothing of each profile, with a single output vector
// serving them all.
void SmoothProfiles(benchmark::State& state)
{
    const std::vector<std::vector<double>>& profiles = Profiles();
    std::vector<double> out;
    for (auto _ : state) {
        for (const std::vector<double>& p : profiles)
            (void)ArrayUtil::AverageSmooth(out, p, 5);
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup()
        .Add("profiles", profiles.size())
        .Add("samples", profiles.front().size())
        .Add("smoothed over", 5)
        .Report(state);
}

void SearchProfiles(benchmark::State& state)
{
    // Both searchers are made once and reused for all the profiles, so setting them up is not
    // timed.
    PeakSearcher_ZD peaks(5, 20, 10);
    BaseSearcher_ZD base(5, 10);
    const std::vector<std::vector<double>>& profiles = Profiles();
    size_t bands = 0;
    for (auto _ : state) {
        // Reset in each round, so the counter ends as the bands of one pass over the 100 profiles
        // and not as a sum over all iterations.
        bands = 0;
        for (const std::vector<double>& p : profiles) {
            PeakList list;
            (void)peaks.SearchPeaks(p, nullptr, SV::T_RANGE<int32_t>(0, -1), list);
            BaseLine line;
            (void)base.SearchBaseLine(p, SV::T_RANGE<int32_t>(0, -1), line);
            bands += list.size();
        }
    }
    state.counters["bands"] = double(bands);
    VexaBench::Setup()
        .Add("profiles", profiles.size())
        .Add("samples", profiles.front().size())
        .Add("bands found", bands)
        .Add("searched", "bands and baseline")
        .Report(state);
}

void SamplePlate(benchmark::State& state)
{
    GrayScaleImage& image = Plate();
    // These arguments must match those in SearchPlate, or the sampling is no longer the same work
    // as in the search. The 20 is the number of lanes PlateFile paints.
    const LaneSearchInfo_QRV2 info(28, 20, LANESEARCH_DEFAULT_FLAGS);
    // The profile set takes the QRV searcher as a plain pointer, hence the cast to the concrete
    // type; this shared pointer keeps the searcher alive for every set made in the loop.
    const auto searcher = std::dynamic_pointer_cast<LaneSearcher_QRV>(info.CreateLaneSearcher());
    for (auto _ : state) {
        // Making the set is the work being timed. The rectangle is in full image pixels although
        // the plate is shown at a quarter.
        const QuerProfileSet set(image, LRect(0, 0, 3999, 3999), searcher.get(), 5);
        benchmark::DoNotOptimize(set.Strips().data());
    }
    VexaBench::Setup()
        .Add("plate", 4000, 4000)
        .Add("work", "the cross profiles sampled")
        .Report(state);
}

// Times the complete QRV search on the plate SamplePlate samples, so the difference between the
// two is what the search spends beyond sampling.
void SearchPlate(benchmark::State& state)
{
    GrayScaleImage& image = Plate();
    const LaneSearchInfo_QRV2 info(28, 20, LANESEARCH_DEFAULT_FLAGS);
    size_t found = 0;
    for (auto _ : state) {
        LaneList lanes;
        (void)info.SearchLanes(image, LRect(0, 0, 3999, 3999), lanes);
        found = size_t(lanes.GetCount());
    }
    state.counters["lanes"] = double(found);
    VexaBench::Setup()
        .Add("plate", 4000, 4000)
        .Add("lanes placed", 20)
        .Add("lanes found", found)
        .Report(state);
}

} // namespace

// The part of the name before the slash ties a reference to the benchmarks measured against it.
// Real time is used, so work done on other threads would count as elapsed time.
BENCHMARK(Read4000)->Name("strips4000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StripsAlongY)->Name("strips4000/along_y")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StripsAlongX)->Name("strips4000/along_x")->Unit(benchmark::kMillisecond)->UseRealTime();
// Benchmarks run in the order registered by default, so this one has already built the 2,000 pixel
// gel when the search asks for it inside its timed loop. With the two swapped, writing and loading
// the file would fall into the search's time.
BENCHMARK(Strips2000)->Name("xm2000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search2000)->Name("xm2000/search")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmoothProfiles)->Name("zd100/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchProfiles)->Name("zd100/search")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SamplePlate)->Name("qrv4000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchPlate)->Name("qrv4000/search")->Unit(benchmark::kMillisecond)->UseRealTime();
