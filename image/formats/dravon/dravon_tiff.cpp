#include "base/persist/file_io.h"
#include "image/formats/dravon/dravon_data.h"
#include "image/formats/tiffio/tiff_stream.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>

namespace Dravon {

namespace {

constexpr uint32_t kScalePixelTag = 33446;

// Registered on the writing handle only; the handle is closed before this
// function returns.
TIFFFieldInfo kScalePixelField = {kScalePixelTag, 1, 1, TIFF_RATIONAL,
                                  FIELD_CUSTOM,   1, 0, const_cast<char*>("ScalePixel")};

} // namespace

XERROR SaveDravonTIFF(const SV::String& fileName, const PixelArea& area, const MetaData& meta,
                      const SaveOptions& options)
{
    if (!area.IsValid() || options.pixelSize <= 0) return XERR_BADDATA;
    uint32_t largest = 0;
    for (uint32_t c : area.counts)
        largest = std::max(largest, c);
    double scale = 1;
    if (options.rescaleCounts && largest > 65535) scale = 65535.0 / largest;
    const int bits = largest < 4096 ? 12 : largest < 16384 ? 14 : 16;

    const int handle = createFile(fileName, XFILE_READ | XFILE_WRITE, "", "");
    if (handle == -1) return XERR_OPEN;
    TIFF* tif = TiffStream::Open(handle, "w", fileName.GetStr());
    if (!tif) {
        (void)closeFile(handle);
        (void)killFile(fileName);
        return XERR_OPEN;
    }
    TIFFMergeFieldInfo(tif, &kScalePixelField, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, area.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, area.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE, uint16_t(1u << (bits - 1)));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_PACKBITS));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(10000.0 / options.pixelSize));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(10000.0 / options.pixelSize));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, meta.description.GetStr());
    TIFFSetField(tif, TIFFTAG_MAKE, "Tz4q");
    TIFFSetField(tif, TIFFTAG_MODEL, meta.deviceName.GetStr());
    TIFFSetField(tif, TIFFTAG_ARTIST, meta.operatorName.GetStr());
    char dateTime[32];
    std::snprintf(dateTime, sizeof dateTime, "%04u:%02u:%02u %02u:%02u:%02u",
                  unsigned(meta.date.GetYear()) % 10000, unsigned(meta.date.GetMonth()) % 100,
                  unsigned(meta.date.GetDay()) % 100, unsigned(meta.time.GetHour()) % 100,
                  unsigned(meta.time.GetMin()) % 100, unsigned(meta.time.GetSec()) % 100);
    TIFFSetField(tif, TIFFTAG_DATETIME, dateTime);
    TIFFSetField(tif, kScalePixelTag, 1.0 / scale);

    XERROR e = XERR_NONE;
    std::vector<uint16_t> line(area.width);
    for (uint32_t y = 0; y < area.height && !e; ++y) {
        const uint32_t* row = area.counts.data() + size_t(y) * area.width;
        for (uint32_t x = 0; x < area.width; ++x) {
            const double v = row[x] * scale;
            line[x] = v > 65535 ? uint16_t(65535) : uint16_t(v);
        }
        if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) e = XERR_WRITE;
    }
    if (!e && (!TIFFFlush(tif) || TiffStream::Failed(tif))) e = XERR_WRITE;
    TIFFClose(tif);
    if (closeFile(handle) != XERR_NONE && !e) e = XERR_WRITE;
    // A file that could not be written completely is not left behind.
    if (e) (void)killFile(fileName);
    return e;
}

} // namespace Dravon
