#pragma once
// An image as a source has scanned it: rows top-down, each of exactly
// width × channels × bytes per sample bytes, channels red, green, blue for
// colour, 16-bit samples little-endian. The transfers make their native
// bitmaps, memory strips and files from it.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ScannedImage
{
    int32_t width = 0;
    int32_t height = 0;
    int channels = 1;      // 1 grey, 3 RGB
    int bitsPerSample = 8; // 8 or 16
    double xDpi = 0;       // dots per inch, 0 when not known
    double yDpi = 0;
    std::vector<uint8_t> pixels;

    size_t BytesPerPixel() const { return size_t(channels) * size_t(bitsPerSample / 8); }
    size_t RowBytes() const { return size_t(width) * BytesPerPixel(); }
    const uint8_t* Row(int32_t y) const { return pixels.data() + size_t(y) * RowBytes(); }
    uint8_t* Row(int32_t y) { return pixels.data() + size_t(y) * RowBytes(); }
};
