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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

    // A 16-bit image of noise, written on first use.
    std::string Image(const std::string& name, int32_t width, int32_t height)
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
        const std::vector<uint8_t> noise = NoiseBytes(size_t(width) * 2 * 64);
        for (int32_t y = 0; y < height; ++y)
            (void)a->WriteLine(noise.data() + size_t(y % 64) * size_t(width) * 2);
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

} // namespace VexaBench
