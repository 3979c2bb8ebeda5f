// The array quantification against plain references in the same run:
// integrating 30,000 spots of diameter 20 on a 2,500 x 7,500 16-bit image
// against copying the lines they touch (and against summing the same
// circles alone); the full evaluation of a grey and of a two-channel image
// at 30,000 spots with the ring background (mode 5, the ring 1 pixel out
// and 4 pixels wide) against the integration alone; the background outside
// the spots (mode 4) and around the blocks (mode 7) at 15,000 and 30,000
// spots (the cost doubles), and the distance-weighted background spots
// (mode 2), which grows as spots times background spots, against one walk;
// the local backgrounds (outside the spot, mode 4, and the ring of the
// neighbours, mode 5, by mean and by median) of the 30,000 spots against
// their integration (group localbkg);
// one objective and gradient of the variance-stabilising fit at N = 10,000,
// C = 2 against a plain asinh pass, and the whole fit.
#include "bench/array_setups.h"
#include "bench/bench_images.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/background_calculator.h"
#include "array/quantify/normalisation.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/cached_access.h"
#include "platform/rstat/rstat.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;

constexpr int32_t kWidth = VexaBench::kQuantifyWidth;
constexpr int32_t kHeight = VexaBench::kQuantifyHeight;

GrayScaleData& Image(int channel = 0)
{
    VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
    static std::unique_ptr<GrayScaleData> images[2];
    std::unique_ptr<GrayScaleData>& image = images[channel];
    if (!image) {
        const std::string file =
            files.Image(channel == 0 ? "spots0.raw" : "spots1.raw", kWidth, kHeight);
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        SmartImageFileAccess access = files.Open(file);
        image = std::make_unique<GrayScaleData>();
        if (image->LoadRawData(access) != XERR_NONE) image.reset();
    }
    return *image;
}

MultiGrayScaleImage& TwoChannels()
{
    static std::unique_ptr<MultiGrayScaleImage> image = [] {
        VexaBench::ImageFiles& files = VexaBench::TheImageFiles();
        auto m = std::make_unique<MultiGrayScaleImage>();
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        for (int i = 0; i < 2; ++i) {
            SmartImageFileAccess a =
                files.Open(files.Image(i == 0 ? "spots0.raw" : "spots1.raw", kWidth, kHeight));
            (void)m->LoadChannel(a, MultiGrayScaleImage::ChannelParameter(), false);
        }
        return m;
    }();
    return *image;
}

std::unique_ptr<GridArray> MakeGrid(int64_t dots, short channels = 1)
{
    return VexaBench::QuantifyGrid(dots, channels);
}

// The set-up measured: the grid with its spot diameter and, where an
// evaluation takes one, its background; and the time a spot ("spot", in
// seconds, as the goals name it).
void Label(benchmark::State& state, GridArray& grid,
           const BackgroundParameter* background = nullptr)
{
    state.counters["spot"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    VexaBench::SetUp setup;
    setup.Grid(grid).Count(VexaBench::SpotDiameter(grid), "px spot diameter");
    if (background) setup.Background(grid, *background);
    state.SetLabel(setup.Text());
}

// Copying every line the spots touch once.
void IntegrateBaseline(benchmark::State& state)
{
    const auto raw = Image().GetImageRawData();
    auto grid = MakeGrid(state.range(0));
    const int32_t lines = std::min<int32_t>(kHeight, 250 * int32_t(state.range(0) / 1000));
    std::vector<uint16_t> buffer(kWidth);
    for (auto _ : state) {
        for (int32_t y = 0; y < lines; ++y) {
            const void* line = raw->getRawLine(y);
            if (!line) {
                state.SkipWithError("line missing");
                return;
            }
            std::memcpy(buffer.data(), line, sizeof(uint16_t) * kWidth);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(VexaBench::SetUp().Grid(*grid).Count(lines, "lines copied").Text());
}

void IntegrateSpots(benchmark::State& state)
{
    GrayScaleData& image = Image();
    auto grid = MakeGrid(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        grid->ClearDotValues(&GridDot::ClearCalculated, true);
        state.ResumeTiming();
        SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    }
    Label(state, *grid);
}

// The same circles summed alone (count and sum, no values kept).
void IntegralsAlone(benchmark::State& state)
{
    const auto raw = Image().GetImageRawData();
    auto grid = MakeGrid(state.range(0));
    struct Sum : GridVisitor
    {
        explicit Sum(const GrayScaleImageRawData& r) : raw(r) {}
        int32_t VisitDot(GridDot& dot) override
        {
            ImageLineList list = circles.GetCircle(20);
            list.MoveBy(dot.GetPosition().X(), dot.GetPosition().Y());
            ImageCalcIntegral area(list);
            raw.ProcessCalcArea(area);
            total += area.GetSum();
            return 1;
        }
        const GrayScaleImageRawData& raw;
        CircleLineListHashTable circles;
        double total = 0;
    };
    for (auto _ : state) {
        Sum sum(*raw);
        grid->Accept(sum);
        benchmark::DoNotOptimize(sum.total);
    }
    Label(state, *grid);
}

// The full evaluation with the ring background around every spot (mode 5,
// the ring of a full evaluation).
void FullSingle(benchmark::State& state)
{
    GrayScaleData& image = Image();
    auto grid = MakeGrid(state.range(0));
    const BackgroundParameter p = VexaBench::LocalBackground(*grid, 5);
    grid->SetBackgroundParameter(p);
    for (auto _ : state)
        SingleImageAllCalculator(image, *grid, nullptr, true).Calculate();
    Label(state, *grid, &p);
}

void FullMulti(benchmark::State& state)
{
    MultiGrayScaleImage& image = TwoChannels();
    auto grid = MakeGrid(state.range(0), 2);
    const BackgroundParameter p = VexaBench::LocalBackground(*grid, 5);
    grid->SetBackgroundParameter(p);
    for (auto _ : state)
        MultiImageAllCalculator(image, *grid, nullptr, true).Calculate();
    Label(state, *grid, &p);
}

// One walk over the spots reading a value: what any pass costs at least.
void WalkBaseline(benchmark::State& state)
{
    auto grid = MakeGrid(state.range(0));
    struct Walk : GridVisitor
    {
        int32_t VisitDot(GridDot& dot) override
        {
            sum += dot.GetValues(0).GetIntegral() + dot.GetPosition().X();
            return 1;
        }
        double sum = 0;
    };
    for (auto _ : state) {
        Walk walk;
        grid->Accept(walk);
        benchmark::DoNotOptimize(walk.sum);
    }
    Label(state, *grid);
}

void BackgroundMode(benchmark::State& state, short mode, short valueMode = 0)
{
    GrayScaleData& image = Image();
    auto grid = MakeGrid(state.range(0));
    SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    const BackgroundParameter p = VexaBench::LocalBackground(*grid, mode, valueMode);
    grid->SetBackgroundParameter(p);
    for (auto _ : state) {
        std::unique_ptr<ArrayCalculator> c(p.CreateCalculator(image, *grid, nullptr));
        c->Calculate();
    }
    Label(state, *grid, &p);
}

// Reference values of two channels.
std::vector<double> VsnData(uint32_t n)
{
    std::mt19937 random(79);
    std::normal_distribution<double> noise(0, 0.05);
    std::uniform_real_distribution<double> level(-1, 1.5);
    std::vector<double> y(size_t(n) * 2);
    for (uint32_t k = 0; k < n; ++k) {
        const double mu = level(random);
        y[2 * k] = (std::sinh(mu + noise(random)) + 0.1) / 0.01;
        y[2 * k + 1] = (std::sinh(mu + noise(random)) - 0.2) / 0.003;
    }
    return y;
}

void VsnLabel(benchmark::State& state, const std::vector<double>& y)
{
    state.SetLabel(VexaBench::SetUp()
                       .Count(int64_t(y.size() / 2), "reference spots")
                       .Count(2, "channels")
                       .Text());
}

void AsinhBaseline(benchmark::State& state)
{
    const std::vector<double> y = VsnData(uint32_t(state.range(0)));
    std::vector<double> z(y.size());
    for (auto _ : state) {
        for (size_t i = 0; i < y.size(); ++i)
            z[i] = std::asinh(0.1 + 0.01 * y[i]);
        benchmark::DoNotOptimize(z.data());
        benchmark::ClobberMemory();
    }
    VsnLabel(state, y);
}

void VsnObjectiveAndGradient(benchmark::State& state)
{
    std::vector<double> y = VsnData(uint32_t(state.range(0)));
    std::vector<double> h(y.size()), z(y.size()), r(y.size()), g(4);
    optim_param p;
    p.data = y.data();
    p.dots = uint32_t(state.range(0));
    p.channels = 2;
    p.work_h = h.data();
    p.work_z = z.data();
    p.work_r = r.data();
    const double x[4] = {0.1, -0.2, 0.01, 0.003};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReferenceDotsVarianceStabilisation::Objective(4, x, &p));
        ReferenceDotsVarianceStabilisation::Gradient(4, x, g.data(), &p);
        benchmark::DoNotOptimize(g.data());
    }
    VsnLabel(state, y);
}

void VsnFit(benchmark::State& state)
{
    const std::vector<double> y = VsnData(uint32_t(state.range(0)));
    std::vector<double> a, b;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceDotsVarianceStabilisation::Fit(
            y.data(), uint32_t(state.range(0)), 2, nullptr, a, b));
    VsnLabel(state, y);
}

} // namespace

BENCHMARK(IntegrateBaseline)->Name("integrate/baseline")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegrateSpots)->Name("integrate/spots")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegralsAlone)->Name("integrate/sumsalone")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegrateSpots)->Name("full/baseline")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(FullSingle)->Name("full/single")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(FullMulti)->Name("full/multi2")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkBaseline)
    ->Name("background/baseline")
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode4, 4)
    ->Name("background/mode4")
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode5, 5)
    ->Name("background/mode5")
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode7, 7)
    ->Name("background/mode7")
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode2, 2)
    ->Name("background/mode2")
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
// The local backgrounds against integrating the same spots (a ring or the
// area between the spots holds about as many pixels as a spot), by mean and
// by median.
BENCHMARK(IntegrateSpots)->Name("localbkg/baseline")->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode4, 4)
    ->Name("localbkg/mode4")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode4median, 4, 1)
    ->Name("localbkg/mode4median")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode5, 5)
    ->Name("localbkg/mode5")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BackgroundMode, mode5median, 5, 1)
    ->Name("localbkg/mode5median")
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AsinhBaseline)->Name("vsn/baseline")->Arg(10000);
BENCHMARK(VsnObjectiveAndGradient)->Name("vsn/objective")->Arg(10000);
BENCHMARK(VsnFit)->Name("vsn/fit")->Arg(10000);
