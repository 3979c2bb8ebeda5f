#pragma once
// A one-channel grey TIFF written with libtiff for tests: the value at
// (x, y) is level(x, y), 16 bits per pixel, or its low byte for 8; with a
// resolution (dpi above 0) in pixels per inch.

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// False when the file cannot be made.
template <class Level>
bool WriteGreyTiff(const std::string& file, uint32_t width, uint32_t height, int bits, Level level,
                   uint16_t photometric = PHOTOMETRIC_MINISBLACK, float dpi = 0)
{
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    if (dpi > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    std::vector<uint8_t> row(size_t(width) * size_t(bits / 8));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint16_t v = uint16_t(level(int(x), int(y)));
            if (bits == 16)
                reinterpret_cast<uint16_t*>(row.data())[x] = v;
            else
                row[x] = uint8_t(v);
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return true;
}

} // namespace imagetest
