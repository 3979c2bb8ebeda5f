// Channel adjustment and display of six 16-bit channels of 4,000 x 4,000
// pixels: the automatic adjustment's search (15 pairs, 33 correlations
// each over sampled rows) against copying the same sampled rows, and one
// display drag step of one channel (new display range, the 1,920 x 1,080
// view's combined picture built again, from the other channels' kept
// values and with every channel sampled anew) against copying the view's
// bytes.
#include "bench/bench_multi.h"

#include "modules/multi-channel/channel_correlation.h"

#include <memory>
#include <string>

namespace {

constexpr int32_t kSide = 4000, kChannels = VexaBench::kSixChannels;
constexpr int32_t kViewWidth = 1920, kViewHeight = 1080;

// Six channels in memory, the view fitting them into 1,920 x 1,080.
MultiGrayScaleImage& Image()
{
    static std::unique_ptr<MultiGrayScaleImage> image = [] {
        auto m = VexaBench::SixChannelImage([](int i) {
            return VexaBench::TheImageFiles().Image("adjust" + std::to_string(i) + ".raw", kSide,
                                                    kSide);
        });
        VexaBench::ShowWholeArea(*m, kViewWidth, kViewHeight);
        return m;
    }();
    return *image;
}

std::vector<ChannelCorrelation::Channel> Channels(const MultiGrayScaleImage& image)
{
    std::vector<ChannelCorrelation::Channel> channels(image.GetChannelCount());
    for (uint32_t i = 0; i < image.GetChannelCount(); ++i) {
        channels[i].raw = image.GetChannel(i)->GetImageRawData().get();
        channels[i].dataRect = image.GetChannelParameter(i).GetDataRect();
        channels[i].offset = image.GetChannelParameter(i).GetDataOffset();
    }
    return channels;
}

// The bytes the search reads: per correlation the sampled rows of both
// channels, 33 correlations for each of the 15 pairs.
void AdjustBaseline(benchmark::State& state)
{
    const size_t rows = size_t(ChannelCorrelation::SampleRows(kSide));
    const size_t bytes = rows * size_t(kSide) * 2 * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(bytes), to(bytes);
    const int copies = 15 * 33;
    for (auto _ : state)
        for (int k = 0; k < copies; ++k)
            VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Add("copies", copies).Bytes("each", bytes).Report(state);
}

void AdjustSix(benchmark::State& state)
{
    MultiGrayScaleImage& image = Image();
    if (image.GetChannelCount() != kChannels) state.SkipWithError("channels not loaded");
    const std::vector<ChannelCorrelation::Channel> channels = Channels(image);
    for (auto _ : state) {
        ChannelCorrelation correlation(image.GetCommonParameter().GetDataRect(), 0x9E3779B9u);
        ChannelAlignment table(kChannels);
        table.Search([&](uint32_t i, uint32_t j, int32_t dx,
                         int32_t dy) { return correlation.Calc(channels[i], channels[j], dx, dy); },
                     {});
        benchmark::DoNotOptimize(table.At(0, 1).correlation);
    }
    VexaBench::Setup()
        .Add("channels", int(image.GetChannelCount()))
        .Add("channel", int64_t(kSide), int64_t(kSide))
        .Add("pairs", kChannels * (kChannels - 1) / 2)
        .Add("correlations a pair", 33)
        .Report(state);
}

void DragBaseline(benchmark::State& state)
{
    const size_t n = size_t(kViewWidth) * kViewHeight * 3;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

// One step of a range drag in the histogram of channel 2: the channel's new
// display settings, then the view's combined picture built again (from the
// other channels' kept values), or with fresh all channels sampled anew
// through a copy of the view's output, as every picture was made before
// the values were kept.
void DragStep(benchmark::State& state, bool fresh)
{
    MultiGrayScaleImage& image = Image();
    if (image.GetChannelCount() != kChannels) state.SkipWithError("channels not loaded");
    auto& itf = static_cast<MultiGrayScaleImageInterface&>(*image.GetOutputInterface());
    int32_t lower = 100;
    for (auto _ : state) {
        ImageDisplayData d = image.GetChannelDisplayData(2);
        d.ClearAutoRange();
        lower = lower == 100 ? 200 : 100;
        d.SetLowerLevel(lower);
        d.SetUpperLevel(60000);
        image.SetChannelDisplayData(2, d);
        std::unique_ptr<PackedDIB> dib(
            fresh ? itf.BuildOverlaidDIB(XOutput(image.GetOutput()), image.GetDeviceDataRect())
                  : itf.BuildOverlaidDIB(image.GetDeviceDataRect()));
        if (!dib) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(dib->getLine(dib->Height() / 2)[0]);
    }
    VexaBench::Setup()
        .Add("channels", int(image.GetChannelCount()))
        .Add("channel", int64_t(kSide), int64_t(kSide))
        .Add("view", kViewWidth, kViewHeight)
        .Add("channels sampled", fresh ? "every one anew" : "the changed one")
        .Report(state);
}

BENCHMARK(AdjustBaseline)
    ->Name("adjust/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(AdjustSix)
    ->Name("adjust/six_channels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(DragBaseline)
    ->Name("drag/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(DragStep, kept, false)
    ->Name("drag/six_channels_step")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(DragStep, fresh, true)
    ->Name("drag/six_channels_step_all_sampled")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
