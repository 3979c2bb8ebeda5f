// The display half of the image library against copying the same bytes in
// the same run: stretching a 10,000 x 10,000 16-bit image to a 1,000 x
// 1,000 bitmap, sampled (only the kept rows are read) and binned (every
// pixel read once).
#include "bench/bench_util.h"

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

constexpr int32_t kSide = 10000;

SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

// A folder with the ini file and the image, made once and removed at exit.
struct Files
{
    std::string folder;

    Files()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/display-bench.XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        folder = mkdtemp(buf.data());
        std::ofstream(folder + "/VexaImg.ini") << "[ImageFormats]\nraw=vmtst510.dll\n";
        ImageFormatList::InitFormats(S(folder + "/VexaImg.ini"));
    }
    ~Files()
    {
        ImageFormatList::TerminateFormats();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A 16-bit image of noise.
    std::string Image(const std::string& name, int32_t width, int32_t height)
    {
        const std::string file = folder + "/" + name;
        if (std::filesystem::exists(file)) return file;
        ImageFormatInfo f;
        f.SetWidth(width);
        f.SetHeight(height);
        f.SetBitsPerPixel(16);
        f.SetBitsPerSample(16);
        f.SetPhotometric(0);
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, true));
        a->SetFormatInfo(f);
        a->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(width) * 2 * 64);
        for (int32_t y = 0; y < height; ++y)
            a->WriteLine(noise.data() + size_t(y % 64) * size_t(width) * 2);
        a->Close(false);
        return file;
    }

    SmartImageFileAccess Open(const std::string& file)
    {
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, false));
        if (a) a->Open(SV::DirEntry(S(file)), XFILE_READ, false);
        return a;
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Grey data of the big image in memory, with raw levels as activities.
std::shared_ptr<GrayScaleImageRawData> BigImage()
{
    static std::shared_ptr<GrayScaleImageRawData> data = [] {
        // The format list reads the cache size from its ini file: set the
        // size after it, so that the image is held in memory.
        Files& files = TheFiles();
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        SmartImageFileAccess a = files.Open(files.Image("big.raw", kSide, kSide));
        auto d = GrayScaleImageRawData::Create(a.get());
        d->LoadRawData(a);
        return d;
    }();
    return data;
}

TransferLookUp Table(int32_t levels)
{
    TransferLookUp t(levels);
    t.Rescale(0, levels - 1, LinearTransferFunction(0), 0);
    return t;
}

void StretchBaseline(benchmark::State& state)
{
    const size_t n = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
}

void Stretch(benchmark::State& state, bool binning)
{
    auto d = BigImage();
    const TransferLookUp t = Table(int32_t(d->GetLevels()));
    const SV::Palette pal = BuildPaletteOfType(1, SV::Color(), SV::Color());
    const SV::T_RECTANGLE<short> target(0, 0, 999, 999);
    for (auto _ : state) {
        std::unique_ptr<PackedDIB> dib(
            binning ? d->StretchBinningDIB(d->GetDataRect(), target, pal, t, 0)
                    : d->StretchDIB(d->GetDataRect(), target, pal, t, 0));
        if (!dib || !dib->isValid()) state.SkipWithError("no bitmap");
        benchmark::DoNotOptimize(dib->getLine(500)[500]);
    }
}
void StretchSampled(benchmark::State& s)
{
    Stretch(s, false);
}
void StretchBinned(benchmark::State& s)
{
    Stretch(s, true);
}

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
