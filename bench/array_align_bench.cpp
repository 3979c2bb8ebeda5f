// The array alignment against plain references in the same run: aligning
// the grid of a synthetic membrane of 5,000 and 10,000 Gaussian spots, laid
// a few pixels off, against integrating the same spots once (the cost grows
// with the spots); the adapted segmentation of 1,000 spots on two channels
// against integrating them on both (with the pixel operations per spot);
// the grid-area level histogram of a 75 Mpx channel against copying its
// lines.
#include "bench/array_setups.h"
#include "bench/bench_images.h"
#include "bench/bench_util.h"

#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_array.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/multi_image_align.h"
#include "array/quantify/single_image_align.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/cached_access.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;

// Room for 100 spots at 20 px with a margin: the widest grid made below ends at x = 2012 and, with
// ten block rows, at y = 2007.
constexpr int32_t kSide = 2040;
constexpr int32_t kPitch = 20;

// Spots of deviation 3 px and peak 6000 on a lattice of 20 px from (20, 20)
// over a background of 1000 with a little noise.
std::string Membrane(int channel)
{
    return VexaBench::TheImageFiles().Lines(
        channel == 0 ? "membrane0.raw" : "membrane1.raw", kSide, kSide,
        [channel](int32_t y, uint16_t* line) {
            static const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(kSide) * 64);
            const uint8_t* n = noise.data() + size_t((y + 17 * channel) % 64) * size_t(kSide);
            // The signed distance to the nearest lattice line, from -10 to 9: y = 20 gives 0, y =
            // 29 gives 9 and y = 30 gives -10, which already belongs to the spot at 40.
            const int32_t dy = (y + kPitch / 2) % kPitch - kPitch / 2;
            for (int32_t x = 0; x < kSide; ++x) {
                const int32_t dx = (x + kPitch / 2) % kPitch - kPitch / 2;
                // The divisor 18 is twice the square of the deviation of 3 px.
                const double spot = 6000.0 * std::exp(-(dx * dx + dy * dy) / 18.0);
                // Noise adds 0 to 63, so the highest level is 1000 + 63 + 6000 = 7063, well inside
                // 16 bits. Channel 1 gets half the spot height, 3000 at the centre, over the same
                // background.
                line[x] = uint16_t(1000 + (n[x] & 63) + int32_t(spot) / (1 + channel));
            }
        });
}

GrayScaleData& Grey()
{
    // Loaded on the first call and shared by the benchmarks that use it, so the loading must
    // happen before their timed loops: they take the reference first.
    static std::unique_ptr<GrayScaleData> image = [] {
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        SmartImageFileAccess a = VexaBench::TheImageFiles().Open(Membrane(0));
        auto g = std::make_unique<GrayScaleData>();
        if (g->LoadRawData(a) != XERR_NONE) g.reset();
        return g;
    }();
    return *image;
}

MultiGrayScaleImage& TwoChannels()
{
    static std::unique_ptr<MultiGrayScaleImage> image = [] {
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        auto m = std::make_unique<MultiGrayScaleImage>();
        for (int c = 0; c < 2; ++c) {
            SmartImageFileAccess a = VexaBench::TheImageFiles().Open(Membrane(c));
            (void)m->LoadChannel(a, MultiGrayScaleImage::ChannelParameter(), false);
        }
        return m;
    }();
    return *image;
}

// Blocks of 10 x 10 spots at the lattice, 10 blocks a row, laid 3 px right
// and 2 px up of the spots.
std::unique_ptr<GridArray> MakeGrid(int64_t spots, short channels = 1)
{
    // A block row is 10 blocks of 100 spots, so 5,000 spots make 5 rows. The count should be a
    // multiple of 1000, as the division drops the rest and anything below 1000 leaves no row at
    // all.
    const short blockRows = short(spots / 1000);
    auto frame = std::make_shared<FieldMatrixInfo>(blockRows, short(10));
    auto spotting = std::make_shared<SpottingMatrixInfo>(short(10), short(10));
    spotting->SetSpotRadius(4);
    spotting->SetMaxRadius(4);
    spotting->InitInfo();
    auto array = std::make_unique<GridArray>();
    GridField& root = array->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    // A cell's centre lies 10 px inside its edge, so the first one falls on (23, 18) while the
    // spot sits at (20, 20). That is the offset the alignment has to find.
    const int32_t left = 10 + 3, top = 10 - 2;
    // The edges are inclusive, hence the - 1: 100 columns of 20 px from 13 end at 2012.
    const int32_t right = left + 100 * kPitch - 1, bottom = top + 10 * kPitch * blockRows - 1;
    // The corners run from top left down, across and up again; GridAreaHistogram lists its corners
    // in the same order.
    const LPoint corners[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    root.SetEdges(corners);
    root.SetFieldMatrix(frame, array.get());
    // Fetched only after SetFieldMatrix has given the array its matrix. All blocks then share the
    // one spotting description, so a change to it would concern every block.
    GridFieldMatrix* top_ = array->GetFieldMatrix();
    for (GridField* f = top_->begin(); f != top_->end(); ++f)
        f->SetSpotting(spotting, top_);
    array->SetChannels(channels);
    array->InitGrid(15);
    array->UnselectAll();
    return array;
}

// The grid on the membrane image.
void Label(benchmark::State& state, const GridArray& grid)
{
    state.SetLabel(VexaBench::SetUp()
                       .Grid(grid)
                       .Count(VexaBench::SpotDiameter(grid), "px spot diameter")
                       .Add(std::to_string(kSide) + " x " + std::to_string(kSide) + " px")
                       .Text());
}

void IntegrateOnce(benchmark::State& state)
{
    GrayScaleData& image = Grey();
    auto grid = MakeGrid(state.range(0));
    for (auto _ : state) {
        // The values of the pass before are cleared with the clock stopped, so each pass
        // integrates from the same state and the clearing is not counted.
        state.PauseTiming();
        grid->ClearDotValues(&GridDot::ClearCalculated, true);
        state.ResumeTiming();
        SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    }
    Label(state, *grid);
}

void AlignMembrane(benchmark::State& state)
{
    GrayScaleData& image = Grey();
    const FilterAlignmentParameter p;
    int32_t visits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Aligning changes the grid, so a grid used twice would start the second pass from an
        // already aligned position. Making it here and freeing it below both happen with the clock
        // stopped.
        auto grid = MakeGrid(state.range(0));
        state.ResumeTiming();
        visits = SingleImageAlignCalculator(image, *grid, nullptr, p).Calculate();
        benchmark::DoNotOptimize(visits);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    // Only the last pass's count is looked at. Zero means that no spot was handled, and a time for
    // that would say nothing.
    if (visits == 0) state.SkipWithError("nothing aligned");
    // The loop's grids are gone by now, so the label describes a fresh one of the same size.
    Label(state, *MakeGrid(state.range(0)));
}

// The slide grid with its channels' background already known.
std::unique_ptr<GridArray> SlideGrid(int64_t spots)
{
    auto grid = MakeGrid(spots, 2);
    for (short c = 0; c < 2; ++c) {
        GridArray::ChannelInfo& info = grid->GetChannelInfo(c);
        // The background of Membrane runs from 1000 to 1063, and 1032 is the middle of that range.
        // Other levels or another noise mask there call for another value here.
        info.SetNoise(1, 1032);
        info.SetNoise(2, 18);
        info.SetFlags(GridArray::ChannelInfo::NOISE_ESTIMATED);
    }
    return grid;
}

void IntegrateTwoChannels(benchmark::State& state)
{
    MultiGrayScaleImage& image = TwoChannels();
    auto grid = SlideGrid(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        grid->ClearDotValues(&GridDot::ClearCalculated, true);
        state.ResumeTiming();
        MultiImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    }
    Label(state, *grid);
}

void AdaptedSegmentation(benchmark::State& state)
{
    MultiGrayScaleImage& image = TwoChannels();
    SlideAlignmentParameter p;
    p.SetSegmentation(2);
    p.SetSpotDiameter(9);
    p.SetMinDiameter(3);
    p.SetMaxDiameter(15);
    int64_t pixels = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = SlideGrid(state.range(0));
        state.ResumeTiming();
        // A new visitor for each pass, so its pixel count covers that pass alone and can simply be
        // added up.
        AdaptedDiameterSegmentationVisitor visitor(image, p, nullptr);
        grid->Accept(visitor);
        pixels += visitor.GetPixelOperations();
        ++runs;
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    Label(state, *SlideGrid(state.range(0)));
    // The total is shared out over passes and spots: three passes over 1,000 spots divide by
    // 3,000. Without a pass there is nothing to divide by, so the counter is left out.
    if (runs) state.counters["pixels/spot"] = double(pixels) / double(runs * state.range(0));
}

// 7,500 x 10,000 16-bit levels.
constexpr int32_t kWide = 7500;
constexpr int32_t kTall = 10000;

std::shared_ptr<GrayScaleImageRawData> Channel75()
{
    static std::shared_ptr<GrayScaleImageRawData> raw = [] {
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
        SmartImageFileAccess a = files.Open(files.Image("channel75.raw", kWide, kTall));
        // Static, so that the image stays alive alongside the raw data taken from it. A failed
        // load yields a null pointer instead, which both users of this function check for.
        static GrayScaleData image;
        if (image.LoadRawData(a) != XERR_NONE) return std::shared_ptr<GrayScaleImageRawData>();
        return image.GetImageRawData();
    }();
    return raw;
}

void ChannelLabel(benchmark::State& state)
{
    state.SetLabel(VexaBench::SetUp()
                       .Add(std::to_string(kWide) + " x " + std::to_string(kTall) + " px channel")
                       .Text());
}

void CopyLines(benchmark::State& state)
{
    const auto raw = Channel75();
    // One line long and used again for every line, so the baseline is mostly reading: 15,000 bytes
    // a line, 150 million bytes a pass.
    std::vector<uint16_t> buffer(kWide);
    for (auto _ : state) {
        for (int32_t y = 0; y < kTall; ++y) {
            const void* line = raw ? raw->getRawLine(y) : nullptr;
            // A missing channel and a missing line both end up here as a null pointer; the
            // benchmark is then reported as failed and left at once.
            if (!line) {
                state.SkipWithError("line missing");
                return;
            }
            std::memcpy(buffer.data(), line, sizeof(uint16_t) * kWide);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    ChannelLabel(state);
}

void GridAreaHistogram(benchmark::State& state)
{
    const auto raw = Channel75();
    if (!raw) {
        state.SkipWithError("no channel");
        return;
    }
    const LPoint corners[4] = {{0, 0}, {0, kTall - 1}, {kWide - 1, kTall - 1}, {kWide - 1, 0}};
    for (auto _ : state) {
        ImageCalcHistogram histogram;
        // Levels start at 0, so their number is the highest level plus one: 65535 would need
        // 65,536 counters. The histogram is new in each pass, and its set-up is part of the
        // measured time.
        histogram.Init(raw->GetMaxLevel() + 1, corners);
        raw->ProcessCalcArea(histogram);
        benchmark::DoNotOptimize(histogram.GetCounts());
    }
    ChannelLabel(state);
}

} // namespace

BENCHMARK(IntegrateOnce)
    ->Name("align/baseline")
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AlignMembrane)
    ->Name("align/membrane")
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
// 1,000 spots are a single block row, the smallest grid MakeGrid can lay out.
BENCHMARK(IntegrateTwoChannels)->Name("segment/baseline")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(AdaptedSegmentation)->Name("segment/adapted")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyLines)->Name("histogram/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GridAreaHistogram)->Name("histogram/gridarea")->Unit(benchmark::kMillisecond);
