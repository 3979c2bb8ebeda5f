// Arbitrary bytes read as a histogram file. The histogram takes the number
// of levels and the dimensions the file announces (levels up to 65536), so
// that the counts are read too; then its statistics and auto range. A
// damaged file must give false, never a crash or a read past the counts.
#include "base/persist/file_io.h"
#include "fuzz/fuzz_input.h"
#include "image/display/histogram.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath()
{
    return FuzzInputPath("histogram_reader_fuzz", ".his");
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    int32_t levels = 256, d1 = 640, d2 = 480;
    if (size >= 16) {
        const uint32_t announced = U32(data + 4);
        if (announced >= 1 && announced <= 65536) levels = int32_t(announced);
        const bool shortForm = data[0] == 0 && data[1] == 1;
        d1 = shortForm ? int32_t(data[8] | (data[9] << 8)) : int32_t(U32(data + 8));
        d2 = shortForm ? int32_t(data[10] | (data[11] << 8)) : int32_t(U32(data + 12));
    }
    const int handle = openFile(SV::String(std::string_view(path)), XFILE_READ);
    if (handle >= 0) {
        Histogram h(levels);
        h.ReadBin(handle, d1, d2);
        (void)closeFile(handle);
        h.CalcStatistics(SmartActivityLookUp());
        int32_t low = 0, high = 0;
        h.GetAutoRangeLevels(low, high, 10);
        h.CanShiftRight(3);
    }
    std::remove(path.c_str());
    return 0;
}
