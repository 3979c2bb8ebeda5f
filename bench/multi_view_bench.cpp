// The composed picture of six 10,000 x 10,000 16-bit channels (red, green,
// blue, cyan, magenta, yellow) for a 1,920 x 1,080 view, as a multi-channel
// evaluation's window draws it: at 1:1 over a part of the channels and
// zoomed out to a quarter over 7,680 x 4,320 of them, against copying the
// view's bytes (the 24-bit picture) in the same run.
#include "bench/bench_multi.h"

#include <memory>
#include <string>

namespace {

constexpr int32_t kViewWidth = 1920, kViewHeight = 1080, kChannels = VexaBench::kSixChannels;

// The six channels, each its own access of the big image held in memory,
// moved against each other by a few pixels as aligned scans are.
MultiGrayScaleImage& Image()
{
    static std::unique_ptr<MultiGrayScaleImage> image = [] {
        const std::string file = VexaBench::TheImageFiles().Image("big.raw", VexaBench::kImageSide,
                                                                  VexaBench::kImageSide);
        auto m = VexaBench::SixChannelImage([&file](int) { return file; });
        for (int i = 0; i < kChannels; ++i) {
            MultiGrayScaleImage::ChannelParameter moved = m->GetChannelParameter(uint32_t(i));
            moved.SetDataOffset(SV::T_POINT<int32_t>(3 * i, -2 * i));
            m->SetChannelParameter(uint32_t(i), moved);
        }
        return m;
    }();
    return *image;
}

// The view's output over the raw rectangle at the view's size.
XOutput View(int32_t rawWidth, int32_t rawHeight)
{
    MultiGrayScaleImage& image = Image();
    XOutput out = image.GetOutput();
    const SV::T_RECTANGLE<int32_t> raw(1000, 1000, 1000 + rawWidth - 1, 1000 + rawHeight - 1);
    out.SetFullAreas(image.GetCommonParameter().GetDataRect(),
                     image.GetCommonParameter().GetDataRect());
    out.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, kViewWidth - 1, kViewHeight - 1), 1, 0);
    return out;
}

void Compose(benchmark::State& state, int32_t zoom)
{
    MultiGrayScaleImage& image = Image();
    if (image.GetChannelCount() != kChannels) {
        state.SkipWithError("channels not loaded");
        return;
    }
    auto& itf = static_cast<MultiGrayScaleImageInterface&>(*image.GetOutputInterface());
    const XOutput view = View(kViewWidth * zoom, kViewHeight * zoom);
    for (auto _ : state) {
        std::unique_ptr<PackedDIB> dib(itf.BuildOverlaidDIB(view, view.GetDeviceDataRect()));
        if (!dib || dib->Width() != kViewWidth || dib->Height() != kViewHeight) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(dib->getLine(540)[3 * 960]);
    }
    VexaBench::Setup()
        .Add("channels", int(image.GetChannelCount()))
        .Add("channel", 10000, 10000)
        .Add("view", kViewWidth, kViewHeight)
        .Add("over raw", int64_t(kViewWidth) * zoom, int64_t(kViewHeight) * zoom)
        .Add("picture", "24-bit")
        .Report(state);
}

void ViewBaseline(benchmark::State& state)
{
    const size_t n = size_t(kViewWidth) * kViewHeight * 3;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

BENCHMARK(ViewBaseline)
    ->Name("big_compose/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(Compose, one, 1)
    ->Name("big_compose/six_10000_at_1_1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(Compose, quarter, 4)
    ->Name("big_compose/six_10000_at_1_4")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
