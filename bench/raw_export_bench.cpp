// The level conversions of the raw image export over a 10,000 x 10,000
// 16-bit image in memory, line by line as the export writes them (shift to
// 8 bits, dithered range reduction, display table, activity table, floating
// point, a turned shift), against copying the same lines.
#include "bench/bench_util.h"

#include "image/access/image_format_info.h"
#include "image/output/export/raw_export_converter.h"
#include "image/raw/image_raw_access.h"

#include <memory>

namespace {

constexpr int32_t kSide = 10000;

// One sample a pixel makes bits per sample and bits per pixel the same number. Source and target
// formats come from here with the same sides, so a converter pair differs in depth, and in
// photometric value when 32 bits are asked for.
ImageFormatInfo Grey(int bits)
{
    ImageFormatInfo f;
    f.SetWidth(kSide);
    f.SetHeight(kSide);
    f.SetSamplesPerPixel(1);
    f.SetBitsPerSample(short(bits));
    f.SetBitsPerPixel(short(bits));
    f.SetPhotometric(bits == 32 ? 8 : 1);
    return f;
}

// Built on the first call and then shared; callers fetch it before their timed loop, so filling
// 200 MB isn't measured. One noise line of 20,000 bytes serves all 10,000 rows.
MemoryAccess& Source()
{
    static std::unique_ptr<MemoryAccess> source = [] {
        auto access = std::make_unique<MemoryAccess>(2, kSide, kSide, nullptr);
        const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(kSide) * 2);
        for (int32_t y = 0; y < kSide; ++y)
            access->setLine(y, noise.data());
        return access;
    }();
    return *source;
}

// One entry for each 16-bit level, growing with its square: level 100 gives 1.0. The factors are
// cast to double first because i * i would overflow int32_t from 46,341 up.
SmartActivityLookUp Activities()
{
    SmartActivityLookUp table;
    table.Resize(65536);
    for (int32_t i = 0; i < 65536; ++i)
        table.data()[i] = double(i) * double(i) * 1e-4;
    return table;
}

void Run(benchmark::State& state, ImageDataConverter* converter, int targetBytes, short op)
{
    ConverterAccess access(Source(), targetBytes, op, converter);
    // At least two bytes a pixel: 20,000 bytes for 1- and 2-byte targets, 40,000 for floating
    // point.
    std::vector<uint8_t> line(size_t(kSide) * size_t(targetBytes > 2 ? targetBytes : 2));
    for (auto _ : state) {
        // The row count is asked of the access, not taken from kSide, so the loop follows the
        // height it reports for the given op.
        for (int32_t y = 0; y < access.getHeight(); ++y)
            access.copyLine(y, line.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("image", int64_t(kSide), int64_t(kSide))
        .Add("from bits", 16)
        .Add("to bytes a pixel", targetBytes)
        .Add("turn", int(op))
        .Add("lines", access.getHeight())
        .Report(state);
}

void Baseline(benchmark::State& state)
{
    MemoryAccess& source = Source();
    std::vector<uint8_t> line(size_t(kSide) * 2);
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            source.copyLine(y, line.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("image", int64_t(kSide), int64_t(kSide))
        .Add("lines", "copied as they are")
        .Report(state);
}

void Shift(benchmark::State& state)
{
    // The shift of 8 is the difference of the two depths: 65535 becomes 255.
    Run(state, new ShiftRightConverter(PixelCodec(Grey(16), false), PixelCodec(Grey(8), false), 8),
        1, 0);
}

void Dither(benchmark::State& state)
{
    Run(state,
        new LevelRangeReducer(PixelCodec(Grey(16), false), PixelCodec(Grey(8), false), 100, 60000),
        1, 0);
}

void Display(benchmark::State& state)
{
    auto* c = new LookUpTableConverter(PixelCodec(Grey(16), false), PixelCodec(Grey(8), false));
    // Each entry holds its index shifted by 8, the mapping of Shift, so the two runs compare a
    // table lookup with arithmetic.
    for (size_t i = 0; i < c->Table().size(); ++i)
        c->Table()[i] = uint32_t(i >> 8);
    Run(state, c, 1, 0);
}

void Activity(benchmark::State& state)
{
    auto* c = new LookUpTableConverter(PixelCodec(Grey(16), false), PixelCodec(Grey(16), false));
    c->FillFromActivities(Activities(), 0, 65534);
    Run(state, c, 2, 0);
}

void Float(benchmark::State& state)
{
    // The only target of 4 bytes a pixel, which takes the 32-bit branch in Grey.
    Run(state,
        new CopyActivityConverter(PixelCodec(Grey(16), false), PixelCodec(Grey(32), false),
                                  Activities()),
        4, 0);
}

void Turned(benchmark::State& state)
{
    // Same converter as Shift with op 2 in place of 0, so the distance to raw/shift8 is the cost
    // of the turn.
    Run(state, new ShiftRightConverter(PixelCodec(Grey(16), false), PixelCodec(Grey(8), false), 8),
        1, 2);
}

} // namespace

// UseRealTime bases the iteration count and the rates on wall-clock time, not on the CPU time of
// the calling thread.
BENCHMARK(Baseline)->Name("raw/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Shift)->Name("raw/shift8")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Dither)->Name("raw/dither")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Display)->Name("raw/display_table")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Activity)->Name("raw/activity16")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Float)->Name("raw/float")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Turned)->Name("raw/turned_shift8")->Unit(benchmark::kMillisecond)->UseRealTime();
