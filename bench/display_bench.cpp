// The display half of the image library against copying the same bytes in
// the same run: stretching a 10,000 x 10,000 16-bit image to a 1,000 x
// 1,000 bitmap, sampled (only the kept rows are read) and binned (every
// pixel read once).
#include "bench/bench_images.h"

#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/display_palette.h"
#include "image/display/transfer_look_up.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int32_t kSide = VexaBench::kImageSide;
using VexaBench::BigImage;

// Builds a linear table over exactly the given number of levels. Levels count from 0, so the top
// of the range is levels - 1: 65,536 levels give the range 0 to 65,535.
TransferLookUp Table(int32_t levels)
{
    TransferLookUp t(levels);
    t.Rescale(0, levels - 1, LinearTransferFunction(0), 0);
    return t;
}

void StretchBaseline(benchmark::State& state)
{
    // Two bytes a pixel: a side of 10,000 makes 200,000,000 bytes, the size of the image that the
    // other two kernels stretch.
    const size_t n = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Bytes("copied", n).Report(state);
}

void Stretch(benchmark::State& state, bool binning)
{
    // Image, table and palette are made before the loop, so that only the stretching is timed.
    auto d = BigImage();
    const TransferLookUp t = Table(int32_t(d->GetLevels()));
    const SV::Palette pal = BuildPaletteOfType(1, SV::Color(), SV::Color());
    // Both corners belong to the rectangle, so 0 to 999 gives the 1,000 columns and rows named in
    // the label.
    const SV::T_RECTANGLE<short> target(0, 0, 999, 999);
    for (auto _ : state) {
        // The caller owns the returned bitmap. It is freed at the end of each pass, so making and
        // freeing it are part of the time measured.
        std::unique_ptr<PackedDIB> dib(
            binning ? d->StretchBinningDIB(d->GetDataRect(), target, pal, t, 0)
                    : d->StretchDIB(d->GetDataRect(), target, pal, t, 0));
        if (!dib || !dib->isValid()) state.SkipWithError("no bitmap");
        benchmark::DoNotOptimize(dib->getLine(500)[500]);
    }
    VexaBench::Setup()
        .Add("image", int64_t(d->GetDataWidth()), int64_t(d->GetDataHeight()))
        .Add("bitmap", 1000, 1000)
        .Add("pixels read", binning ? "every one, binned" : "the kept rows, sampled")
        .Report(state);
}
void StretchSampled(benchmark::State& s)
{
    Stretch(s, false);
}
void StretchBinned(benchmark::State& s)
{
    Stretch(s, true);
}

// Real time is what counts here, and the passes repeat until about two seconds of it are measured.
BENCHMARK(StretchBaseline)
    ->Name("stretch/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(StretchSampled)
    ->Name("stretch/sampled")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(StretchBinned)
    ->Name("stretch/binned")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
