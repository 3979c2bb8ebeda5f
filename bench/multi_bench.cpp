// The combined picture of a multi-channel image: six 16-bit channels of
// 1,920 x 1,080 pixels (red, green, blue, cyan, magenta, yellow) composed
// at 1:1 into one 24-bit picture, against copying the channels' bytes in
// the same run.
#include "bench/bench_multi.h"

#include <memory>
#include <string>

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080, kChannels = VexaBench::kSixChannels;

// The image with its view at 1:1 over the whole data area.
MultiGrayScaleImage& Image()
{
    static std::unique_ptr<MultiGrayScaleImage> image = [] {
        auto m = VexaBench::SixChannelImage([](int i) {
            return VexaBench::TheImageFiles().Image("channel" + std::to_string(i) + ".raw", kWidth,
                                                    kHeight);
        });
        VexaBench::ShowWholeArea(*m, kWidth, kHeight);
        return m;
    }();
    return *image;
}

void ComposeBaseline(benchmark::State& state)
{
    const size_t n = size_t(kWidth) * kHeight * 2 * kChannels;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

// The view's picture made again as its window redraws it (unchanged
// channels from their kept values), or with fresh every channel sampled
// anew through a copy of the view's output.
void ComposeSix(benchmark::State& state, bool fresh)
{
    MultiGrayScaleImage& image = Image();
    if (image.GetChannelCount() != kChannels) state.SkipWithError("channels not loaded");
    auto& itf = static_cast<MultiGrayScaleImageInterface&>(*image.GetOutputInterface());
    for (auto _ : state) {
        std::unique_ptr<PackedDIB> dib(
            fresh ? itf.BuildOverlaidDIB(XOutput(image.GetOutput()), image.GetDeviceDataRect())
                  : itf.BuildOverlaidDIB(image.GetDeviceDataRect()));
        if (!dib || dib->Width() != kWidth || dib->Height() != kHeight) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(dib->getLine(540)[3 * 960]);
    }
    VexaBench::Setup()
        .Add("channels", int(image.GetChannelCount()))
        .Add("channel", kWidth, kHeight)
        .Add("bits", 16)
        .Add("picture", "24-bit at 1:1")
        .Add("channels sampled", fresh ? "every one anew" : "the changed ones (none)")
        .Report(state);
}

BENCHMARK(ComposeBaseline)
    ->Name("compose/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(ComposeSix, kept, false)
    ->Name("compose/six_channels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(ComposeSix, fresh, true)
    ->Name("compose/six_channels_all_sampled")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
