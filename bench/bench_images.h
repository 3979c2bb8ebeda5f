#pragma once
// The image files of the image benchmarks: a folder of their own with a
// "VexaImg.ini" naming the test raw format, 16-bit noise images written
// once into it, and the big image's grey data held in memory. The folder is
// removed at exit.

#include "bench/bench_util.h"

#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VexaBench {

constexpr int32_t kImageSide = 10000;

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

class ImageFiles
{
public:
    ImageFiles()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/image-bench.XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            std::perror("image benchmarks: no temporary folder");
            std::exit(1);
        }
        m_folder = buf.data();
        std::ofstream(m_folder + "/VexaImg.ini") << "[ImageFormats]\nraw=vmtst510.dll\n";
        ImageFormatList::InitFormats(S(m_folder + "/VexaImg.ini"));
    }
    ~ImageFiles()
    {
        ImageFormatList::TerminateFormats();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    ImageFiles(const ImageFiles&) = delete;
    ImageFiles& operator=(const ImageFiles&) = delete;

    const std::string& Folder() const { return m_folder; }

    // An image of noise (16 or 8 bits), written on first use.
    std::string Image(const std::string& name, int32_t width, int32_t height, int bits = 16)
    {
        const std::string file = m_folder + "/" + name;
        if (std::filesystem::exists(file)) return file;
        ImageFormatInfo f;
        f.SetWidth(width);
        f.SetHeight(height);
        f.SetBitsPerPixel(short(bits));
        f.SetBitsPerSample(short(bits));
        f.SetPhotometric(0);
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, true));
        a->SetFormatInfo(f);
        (void)a->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        const size_t line = size_t(width) * size_t(bits / 8);
        const std::vector<uint8_t> noise = NoiseBytes(line * 64);
        for (int32_t y = 0; y < height; ++y)
            (void)a->WriteLine(noise.data() + size_t(y % 64) * line);
        (void)a->Close(false);
        return file;
    }

    // A plate of 16 or 8 bits as lab images look: a background rising
    // across the plate, lanes of bands on it, and a little noise; written
    // on first use.
    std::string Plate(const std::string& name, int32_t side, int bits)
    {
        const std::string file = m_folder + "/" + name;
        if (std::filesystem::exists(file)) return file;
        ImageFormatInfo f;
        f.SetWidth(side);
        f.SetHeight(side);
        f.SetBitsPerPixel(short(bits));
        f.SetBitsPerSample(short(bits));
        f.SetPhotometric(0);
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, true));
        a->SetFormatInfo(f);
        (void)a->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        // Per column: background and lane profile; per line: band profile.
        std::vector<double> background(static_cast<size_t>(side)), lane(background),
            band(background);
        for (int32_t i = 0; i < side; ++i) {
            background[size_t(i)] = 1200.0 + 800.0 * i / side;
            const int32_t inLane = i % 600;
            lane[size_t(i)] = inLane >= 100 && inLane < 500 ? 1.0 : 0.0;
            const double d = (i % 300 - 150) / 25.0;
            band[size_t(i)] = 30000.0 * std::exp(-d * d) * (1 + (i / 300) % 5) / 5;
        }
        const std::vector<uint8_t> noise = NoiseBytes(size_t(side) * 64);
        std::vector<uint8_t> line(size_t(side) * size_t(bits / 8));
        for (int32_t y = 0; y < side; ++y) {
            const uint8_t* n = noise.data() + size_t(y % 64) * size_t(side);
            for (int32_t x = 0; x < side; ++x) {
                const double v = background[size_t(x)] + lane[size_t(x)] * band[size_t(y)];
                const uint32_t level = uint32_t(v) + (n[x] & 63);
                if (bits == 8)
                    line[size_t(x)] = uint8_t(std::min<uint32_t>(level >> 7, 255));
                else
                    reinterpret_cast<uint16_t*>(line.data())[x] =
                        uint16_t(std::min<uint32_t>(level, 65535));
            }
            (void)a->WriteLine(line.data());
        }
        (void)a->Close(false);
        return file;
    }

    // A 16-bit image whose lines the function fills (line number, the
    // line's levels), written on first use.
    std::string Lines(const std::string& name, int32_t width, int32_t height,
                      const std::function<void(int32_t, uint16_t*)>& fill)
    {
        const std::string file = m_folder + "/" + name;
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
        (void)a->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        std::vector<uint16_t> line(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            fill(y, line.data());
            (void)a->WriteLine(line.data());
        }
        (void)a->Close(false);
        return file;
    }

    SmartImageFileAccess Open(const std::string& file)
    {
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(file), "", &e, false));
        if (a) (void)a->Open(SV::DirEntry(S(file)), XFILE_READ, false);
        return a;
    }

    // The 10,000 x 10,000 image opened for reading, with the cache large
    // enough to hold it in memory. The format list reads the cache size
    // from its ini file, so the size is set after it.
    SmartImageFileAccess OpenBigInMemory()
    {
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        return Open(Image("big.raw", kImageSide, kImageSide));
    }

private:
    std::string m_folder;
};

inline ImageFiles& TheImageFiles()
{
    static ImageFiles files;
    return files;
}

// Grey data of the big image, loaded once, in memory.
inline std::shared_ptr<GrayScaleImageRawData> BigImage()
{
    static std::shared_ptr<GrayScaleImageRawData> data = [] {
        SmartImageFileAccess a = TheImageFiles().OpenBigInMemory();
        auto d = GrayScaleImageRawData::Create(a.get());
        (void)d->LoadRawData(a);
        return d;
    }();
    return data;
}

// A file loaded into memory.
inline std::shared_ptr<GrayScaleImageRawData> LoadInMemory(const std::string& file)
{
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    SmartImageFileAccess a = TheImageFiles().Open(file);
    auto d = GrayScaleImageRawData::Create(a.get());
    (void)d->LoadRawData(a);
    return d;
}

// The big image's size in 8 bits of noise, loaded once, in memory.
inline std::shared_ptr<GrayScaleImageRawData> BigImage8()
{
    static std::shared_ptr<GrayScaleImageRawData> data =
        LoadInMemory(TheImageFiles().Image("big8.raw", kImageSide, kImageSide, 8));
    return data;
}

// Plates of the big image's size, 16 and 8 bits, loaded once, in memory.
inline std::shared_ptr<GrayScaleImageRawData> BigPlate16()
{
    static std::shared_ptr<GrayScaleImageRawData> plate =
        LoadInMemory(TheImageFiles().Plate("plate16.raw", kImageSide, 16));
    return plate;
}
inline std::shared_ptr<GrayScaleImageRawData> BigPlate8()
{
    static std::shared_ptr<GrayScaleImageRawData> plate =
        LoadInMemory(TheImageFiles().Plate("plate8.raw", kImageSide, 8));
    return plate;
}

} // namespace VexaBench
