// Times the basic operations on one image file, each on its own, so that
// the same file can be timed against other programs in one run:
//
//   image_timing [--ini VexaImg.ini] [--format NAME] [--cache MB] FILE
//
// The file is opened through the image-format list of the ini file (the
// program's own by default), loaded into memory (or the line
// cache when it is larger than --cache megabytes) and then: its histogram
// counted, stretched (binned) into a 1,000 x 1,000 bitmap, copied turned by
// 90 degrees, and its grey levels summed over the largest centred circle.
// One line per operation: its name, milliseconds, and a check value.
#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/display_palette.h"
#include "image/display/histogram.h"
#include "image/display/transfer_look_up.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "image/raw/cached_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/raw/image_raw_access.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

class Stopwatch
{
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double Milliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

void Report(const char* operation, double ms, double check)
{
    std::printf("%-10s %10.1f ms   %.6g\n", operation, ms, check);
}

struct LevelCount : GrayScaleImageRawData::LevelCalcArea
{
    LevelCount(const ImageLineList& list, int32_t levels) : LevelCalcArea(list), counts(levels) {}
    void ProcessPixel(int32_t, int32_t, int32_t level) override { ++counts[level]; }
    void ProcessRun(const PixelRun& run) override { run.CountLevels(counts.data()); }
    Histogram counts;
};

struct LevelSum : GrayScaleImageRawData::LevelCalcArea
{
    using LevelCalcArea::LevelCalcArea;
    void ProcessPixel(int32_t, int32_t, int32_t level) override { sum += uint64_t(level); }
    void ProcessRun(const PixelRun& run) override { sum += run.SumLevels(); }
    uint64_t sum = 0;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: image_timing [--ini VexaImg.ini] [--format NAME] [--cache MB] FILE\n");
    return 2;
}

// The program's format list: config/VexaImg.ini of the build folder (the
// folder above bin/), or one beside the program.
std::string DefaultIni(const char* argv0)
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    const std::filesystem::path dir =
        ec ? std::filesystem::path(argv0).parent_path() : exe.parent_path();
    const std::filesystem::path built = dir.parent_path() / "config" / "VexaImg.ini";
    return (std::filesystem::exists(built) ? built : dir / "VexaImg.ini").string();
}

} // namespace

int main(int argc, char** argv)
{
    std::string ini = DefaultIni(argv[0]), format, file;
    long cacheMB = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--ini" || arg == "--format" || arg == "--cache") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--ini")
                ini = value;
            else if (arg == "--format")
                format = value;
            else
                cacheMB = std::strtol(value.c_str(), nullptr, 10);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (file.empty()) {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();
    if (!std::filesystem::exists(ini)) {
        std::fprintf(stderr, "image_timing: no image-format list %s (give --ini)\n", ini.c_str());
        return 1;
    }
    ImageFormatList::InitFormats(S(ini));
    // The format list takes the cache size from its ini file; by default the
    // whole image is held in memory, as the timing is of the operations.
    CachedAccess::SetCacheMaxMemSize(cacheMB < 0 ? 0xFFFFFFFFu
                                                 : uint32_t(std::min(cacheMB, 4095L) << 20));
    int result = 0;
    {
        Stopwatch open;
        XERROR error = XERR_NONE;
        SmartImageFileAccess access(ImageFileAccess::Make(S(file), S(format), &error, false));
        if (access && error == XERR_NONE)
            error = access->Open(SV::DirEntry(S(file)), XFILE_READ, false);
        std::shared_ptr<GrayScaleImageRawData> data;
        if (access && error == XERR_NONE) {
            data = GrayScaleImageRawData::Create(access.get());
            if (!data)
                error = XERR_MEMORY;
            else
                error = data->LoadRawData(access);
        }
        if (!access || error != XERR_NONE || !data) {
            std::fprintf(stderr, "image_timing: %s cannot be opened (error %d)\n", file.c_str(),
                         int(error ? error : XERR_MEMORY));
            ImageFormatList::TerminateFormats();
            return 1;
        }
        const int32_t width = data->GetDataWidth(), height = data->GetDataHeight();
        Report("open", open.Milliseconds(), double(width) * double(height));

        // The whole image as one area, counted level by level.
        ImageLineList whole;
        const SV::T_POINT<int32_t> corners[4] = {
            {0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
        LineListUtil::BuildFromPolygon(whole, corners, 4);
        {
            Stopwatch t;
            LevelCount count(whole, int32_t(data->GetLevels()));
            data->ProcessCalcArea(count);
            int64_t total = 0;
            for (int32_t c : count.counts)
                total += c;
            Report("histogram", t.Milliseconds(), double(total));
        }
        {
            TransferLookUp table(int32_t(data->GetLevels()));
            table.Rescale(0, int32_t(data->GetLevels()) - 1, LinearTransferFunction(0), 0);
            const SV::Palette palette = BuildPaletteOfType(1, SV::Color(), SV::Color());
            Stopwatch t;
            std::unique_ptr<PackedDIB> dib(data->StretchBinningDIB(
                data->GetDataRect(), SV::T_RECTANGLE<short>(0, 0, 999, 999), palette, table, 0));
            const double ms = t.Milliseconds();
            if (!dib || !dib->isValid()) {
                std::fprintf(stderr, "image_timing: stretching failed\n");
                result = 1;
            } else {
                Report("stretch", ms, double(dib->getLine(500)[500]));
            }
        }
        {
            const int bytes = int(access->GetFormatInfo().GetBytesPerPixel());
            Stopwatch t;
            RotOpAccess turned(bytes, *data->GetRawAccess(), 2);
            MemoryAccess target(bytes, turned.getWidth(), turned.getHeight(), nullptr);
            if (!target.valid()) {
                std::fprintf(stderr, "image_timing: no memory for the turned copy\n");
                result = 1;
            } else {
                if (!turned.copyTo(target)) {
                    std::fprintf(stderr, "image_timing: the turned copy failed\n");
                    result = 1;
                }
                Report("rotate90", t.Milliseconds(),
                       double(static_cast<const uint8_t*>(target.getLine(0))[0]));
            }
        }
        {
            ImageLineList circle;
            const double radius = std::max(0, std::min(width, height) / 2 - 1);
            LineListUtil::BuildCircle(circle, radius);
            Stopwatch t;
            LevelSum sum(circle);
            data->ProcessCalcArea(sum, SV::T_POINT<int32_t>(width / 2, height / 2));
            Report("circle", t.Milliseconds(), double(sum.sum));
        }
    }
    ImageFormatList::TerminateFormats();
    return result;
}
