// Arbitrary bytes taken as a packed-DIB block from outside (a clipboard or
// file block): the sized constructor must refuse a block whose header does
// not fit it; an accepted picture goes through the pixel operations, a copy,
// the bitmap form and both file writers. Never a crash or a read past the
// block.
#include "fuzz/fuzz_input.h"
#include "image/bitmap/packed_dib.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Touch : PackedDIB::PixelTool
{
    unsigned sum = 0;
    bool Process(unsigned char* pixel) override
    {
        sum += *pixel;
        return true;
    }
};

std::string TempPath(const char* ext)
{
    return FuzzInputPath("packed_dib_fuzz", ext);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The block in memory of exactly its size, so that a read past it is
    // caught.
    std::vector<uint8_t> block(data, data + size);
    PackedDIB dib(block.empty() ? nullptr : block.data(), uint32_t(block.size()));
    if (!dib.isValid()) return 0;
    // Pictures far larger than the block cannot be accepted; keep the rest
    // of the run small anyway.
    if (int64_t(dib.Width()) * dib.Height() > 1 << 20) return 0;
    Touch touch;
    dib.ProcessDIB(touch);
    dib.GetColorTable();
    PackedDIB copy(dib, dib.getRect());
    copy.Invert();
    copy.shiftRightData(2);
    copy.ScrollBy(1, 1);
    copy.Copy(dib, SV::T_POINT<int32_t>(-1, 1), SV::T_RECTANGLE<int32_t>(1, 0, 3, 2));
    PackedDIB joined(&copy, nullptr, &dib);
    if (void* h = PackedDIB::CreatehDIB(dib)) std::free(h);
    SV::Bitmap bitmap;
    dib.SetBitmapBits(bitmap);
    static const std::string bmp = TempPath(".bmp");
    static const std::string gif = TempPath(".gif");
    (void)dib.WriteToFile(SV::String(std::string_view(bmp)), PackedDIB::DIB_FILE_BMP);
    (void)dib.WriteToFile(SV::String(std::string_view(gif)), PackedDIB::DIB_FILE_GIF);
    std::remove(bmp.c_str());
    std::remove(gif.c_str());
    return 0;
}
