// Opening a 10,000 x 10,000 16-bit TIFF: the image data alone (read,
// counted and digested) against the digest of the same pixels alone
// ("digest"), and through the format list up to the first painted view (the
// file read and digested, the histogram counted, the view's picture built
// and painted into a 1,600 x 1,000 pane), against libtiff reading the same
// file in the same run: a second image of a program, whose pixels take the
// memory the image before had, against libtiff reading into memory already
// mapped ("open"); the first image of a program, in fresh memory (the
// memory kept from the image before given back between runs), against
// libtiff reading into fresh memory ("openfresh"). The counter "rss/pixels"
// is the memory the open image takes (resident set growth) against the size
// of its pixels.
#include "bench/bench_images.h"
#include "bench/bench_view.h"

#include "base/persist/message_digest.h"
#include "gui/scroll_zoom.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_memory.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t kSide = VexaBench::kImageSide;
constexpr short kPaneW = 1600, kPaneH = 1000;

// A folder with a format list naming the TIFF plug-in and the test file,
// written once with libtiff in strips of 16 lines.
class TiffFile
{
public:
    TiffFile()
    {
        m_folder = VexaBench::TheImageFiles().Folder() + "/tiff";
        std::filesystem::create_directories(m_folder);
        m_file = m_folder + "/big.tif";
        std::ofstream(m_folder + "/VexaImg.ini") << "[ImageFormats]\ntif=vmtif510\n";
        ImageFormatList::TerminateFormats();
        ImageFormatList::InitFormats(VexaBench::S(m_folder + "/VexaImg.ini"));
        TIFF* t = TIFFOpen(m_file.c_str(), "w");
        if (!t) return;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(kSide) * 2 * 64);
        bool ok = true;
        for (int32_t y = 0; y < kSide && ok; ++y)
            ok = TIFFWriteScanline(
                     t, const_cast<uint8_t*>(noise.data()) + size_t(y % 64) * size_t(kSide) * 2,
                     uint32_t(y), 0) == 1;
        TIFFClose(t);
        m_ok = ok;
    }
    const std::string& File() const { return m_file; }
    bool Ok() const { return m_ok; }

private:
    std::string m_folder, m_file;
    bool m_ok = false;
};

TiffFile& TheTiff()
{
    static TiffFile file;
    return file;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// libtiff reading every line into memory: into a buffer whose pages are
// already mapped (the read alone), or into fresh memory each time, whose
// pages are mapped and cleared on first touch as an opened image's are.
void ReadWithLibtiff(benchmark::State& state, bool fresh)
{
    if (!TheTiff().Ok()) state.SkipWithError("no TIFF file");
    const size_t n = size_t(kSide) * kSide * 2;
    std::unique_ptr<uint8_t[]> kept(new uint8_t[n]);
    std::fill_n(kept.get(), n, uint8_t(0));
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> own(fresh ? new uint8_t[n] : nullptr);
        uint8_t* pixels = fresh ? own.get() : kept.get();
        TIFF* t = TIFFOpen(TheTiff().File().c_str(), "r");
        if (!t) {
            state.SkipWithError("libtiff cannot open the file");
            break;
        }
        for (int32_t y = 0; y < kSide; ++y)
            TIFFReadScanline(t, pixels + size_t(y) * kSide * 2, uint32_t(y), 0);
        TIFFClose(t);
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("TIFF", kSide, kSide)
        .Add("bits", 16)
        .Add("read by", "libtiff")
        .Add("into", fresh ? "fresh memory" : "memory already mapped")
        .Report(state);
}
void OpenBaseline(benchmark::State& s)
{
    ReadWithLibtiff(s, false);
}
void OpenFreshBaseline(benchmark::State& s)
{
    ReadWithLibtiff(s, true);
}

// Opened into memory another image had (a second image of a program), or
// into fresh memory (its first): the blocks kept from the image before are
// given back between the runs.
void OpenToView(benchmark::State& state, bool fresh)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SV::TestSupport::EnsureApplication();
    if (!TheTiff().Ok()) state.SkipWithError("no TIFF file");
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    double growth = 0;
    for (auto _ : state) {
        const long before = ResidentBytes();
        const SV::String file = VexaBench::S(TheTiff().File());
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(file, "", &e, false));
        if (!a || a->Open(SV::DirEntry(file), XFILE_READ, false) != XERR_NONE) {
            state.SkipWithError("the TIFF plug-in cannot open the file");
            break;
        }
        auto image = std::make_unique<GrayScaleImage>();
        if (image->LoadImage(a, false) != XERR_NONE) {
            state.SkipWithError("load failed");
            break;
        }
        a.unlink();
        auto window = std::make_unique<VexaBench::ViewWindow>(*image, kPaneW, kPaneH);
        image->GetOutputInterface()->ZoomAll();
        auto* dib = static_cast<SingleDIBViewInterface*>(image->getDIBViewInterface());
        dib->RebuildDIB();
        window->Paint(SV::T_RECTANGLE<short>(0, 0, kPaneW - 1, kPaneH - 1));
        benchmark::DoNotOptimize(dib->GetDIB());
        growth = double(ResidentBytes() - before);
        state.PauseTiming();
        window.reset();
        image.reset();
        if (fresh) ImageMemory::ReleaseKept();
        state.ResumeTiming();
    }
    state.counters["rss/pixels"] = growth / (double(kSide) * kSide * 2);
    VexaBench::Setup()
        .Add("TIFF", kSide, kSide)
        .Add("bits", 16)
        .Add("to", "the first painted view")
        .Add("pane", kPaneW, kPaneH)
        .Add("into", fresh ? "fresh memory" : "the memory of the image before")
        .Report(state);
}
void OpenReused(benchmark::State& s)
{
    OpenToView(s, false);
}
void OpenFresh(benchmark::State& s)
{
    OpenToView(s, true);
}

// The SHA-256 digest of the file's pixels, held in memory, alone: the part
// of an open that is left when everything else of it overlaps the digest.
void DigestBaseline(benchmark::State& state)
{
    if (!TheTiff().Ok()) state.SkipWithError("no TIFF file");
    const size_t line = size_t(kSide) * 2;
    std::vector<uint8_t> pixels(line * size_t(kSide));
    if (TIFF* t = TIFFOpen(TheTiff().File().c_str(), "r")) {
        for (int32_t y = 0; y < kSide; ++y)
            TIFFReadScanline(t, pixels.data() + size_t(y) * line, uint32_t(y), 0);
        TIFFClose(t);
    }
    for (auto _ : state) {
        std::unique_ptr<MessageDigest> d(MessageDigest::CreateSHA256());
        d->Update(pixels.data(), uint32_t(pixels.size()));
        benchmark::DoNotOptimize(d->GetDigest());
    }
    VexaBench::Setup().Bytes("SHA-256 of the pixels in memory,", pixels.size()).Report(state);
}

// The open of the image data alone: the file through the TIFF plug-in into
// memory, its levels counted and its pixels digested.
void OpenLoad(benchmark::State& state)
{
    if (!TheTiff().Ok()) state.SkipWithError("no TIFF file");
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    for (auto _ : state) {
        const SV::String file = VexaBench::S(TheTiff().File());
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(file, "", &e, false));
        if (!a || a->Open(SV::DirEntry(file), XFILE_READ, false) != XERR_NONE) {
            state.SkipWithError("the TIFF plug-in cannot open the file");
            break;
        }
        std::shared_ptr<GrayScaleImageRawData> data = GrayScaleImageRawData::Create(a.get());
        if (!data || data->LoadRawData(a) != XERR_NONE || !data->IsInMemory()) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(a->GetImageFileDigest());
        state.PauseTiming();
        data.reset();
        a.unlink();
        state.ResumeTiming();
    }
    VexaBench::Setup()
        .Add("TIFF", kSide, kSide)
        .Add("bits", 16)
        .Add("read by", "the TIFF plug-in into memory")
        .Add("with", "histogram and digest")
        .Report(state);
}

BENCHMARK(DigestBaseline)->Name("digest/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenLoad)->Name("digest/open")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenBaseline)->Name("open/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenReused)->Name("open/toview")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenFreshBaseline)
    ->Name("openfresh/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenFresh)->Name("openfresh/toview")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
