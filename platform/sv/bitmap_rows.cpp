/*
 * Copies one bitmap row into an RGB byte buffer, reading 32-bit images straight from the scan line
 * and others through QImage::pixel.
 */
#include "platform/sv/bitmap_rows.h"

#include "platform/sv/bitmap.h"

#include <QImage>

namespace SV {

bool GetRowRGB8(const Bitmap& bitmap, short y, uint8_t* rgb)
{
    if (bitmap.IsEmpty() || !rgb) return false;
    const QImage& image = bitmap.GetImage();
    // Every check stands before the first write, so a refused row leaves the buffer as it was.
    if (y < 0 || y >= image.height()) return false;
    const int w = image.width();
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) {
        // The colour of a pixel as QImage::pixel gives it (alpha ignored).
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb v = line[x];
            rgb[3 * x] = uint8_t(qRed(v));
            rgb[3 * x + 1] = uint8_t(qGreen(v));
            rgb[3 * x + 2] = uint8_t(qBlue(v));
        }
        return true;
    }
    // Index images land here, as QImage::pixel looks each index up in the colour table. Pixel x
    // fills bytes 3x to 3x + 2, so pixel 2 writes bytes 6, 7 and 8.
    for (int x = 0; x < w; ++x) {
        const QRgb v = image.pixel(x, y);
        rgb[3 * x] = uint8_t(qRed(v));
        rgb[3 * x + 1] = uint8_t(qGreen(v));
        rgb[3 * x + 2] = uint8_t(qBlue(v));
    }
    return true;
}

} // namespace SV
