// Arbitrary bytes read as a list-mode measurement file: the header, a scan
// into two areas and the converted TIFF of one. Damaged files must end
// with an error code, never a crash or an unbounded allocation.
#include "base/progress.h"
#include "fuzz/fuzz_input.h"
#include "image/formats/dravon/dravon_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* ext)
{
    return FuzzInputPath("daf_reader_fuzz", ext);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath(".daf");
    static const std::string out = TempPath(".tif");
    if (!WriteFuzzInput(path, data, size)) return 0;
    const SV::String name{std::string_view(path)};
    Dravon::MetaData meta;
    if (Dravon::GetFileInfo(name, meta) == XERR_NONE) {
        ProgressLevels progress;
        Dravon::PixelArea a(0, 0, 16, 16), b(-4, 8, 8, 8);
        std::vector<Dravon::PixelArea*> areas{&a, &b};
        (void)Dravon::ScanDravonFile(progress, name, 1 + (size % 400), areas);
        Dravon::SaveOptions options;
        options.rescaleCounts = size % 2;
        (void)Dravon::SaveDravonTIFF(SV::String(std::string_view(out)), a, meta, options);
        std::remove(out.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
