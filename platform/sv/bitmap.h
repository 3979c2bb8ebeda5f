#pragma once
// SV::Bitmap: a picture of 1, 4, 8 or 24 bits per pixel. Pictures of 1, 4 and
// 8 bits hold palette indexes; 24-bit pictures hold RGB values. Copies share
// the pixels until one of them changes (the pixels live in a QImage).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sv/geometry.h"

class QImage;

namespace SV {

class Color;
class Palette;
class ResId;

class Bitmap
{
public:
    // The largest picture a bitmap or a virtual device takes (2^28 pixels,
    // 1 GiB at 32 bits); larger ones are refused rather than risked.
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 28;

    // An empty bitmap (no pixels, bit count 0).
    Bitmap();
    // A bitmap of the given size and bit count (1, 4, 8 or 24; any other
    // count, or a size beyond MAX_PIXELS, gives an empty bitmap). Index bitmaps get the palette
    // when one is given and its count fits, else a grey ramp (black and white for 1 bit); pixels
    // start at index 0 (24 bits: black).
    Bitmap(const T_SIZE<short>& size, uint16_t bitCount, const Palette* palette = nullptr);
    // Takes the picture of a Qt image: indexed images of up to 2, 16 or 256
    // colours become 1-, 4- or 8-bit bitmaps, every other format 24 bits.
    explicit Bitmap(const QImage& image);
    // The picture of a Bitmap resource record as a 24-bit bitmap; transparent
    // pixels become white (the paper). An id of type RSC_ICON reads the Icon
    // record of that id instead, its transparent pixels kept. A missing
    // record gives an empty bitmap.
    explicit Bitmap(const ResId& rResId);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    bool IsEmpty() const;
    T_SIZE<short> GetSizePixel() const;
    uint16_t GetBitCount() const;
    // Number of colours: the palette's size for index bitmaps, 2^24 for 24 bits.
    uint32_t GetColorCount() const;

    // The palette of an index bitmap (an empty palette for 24 bits).
    Palette GetPalette() const;
    // Replaces the palette of an index bitmap; a palette larger than the bit
    // count allows is cut. Ignored for 24 bits.
    void ChangePalette(const Palette& palette);

    // Pixel access; positions outside the bitmap read 0 / black and write
    // nothing. An index is taken modulo the palette size.
    uint8_t GetPixelIndex(short x, short y) const;
    void SetPixelIndex(short x, short y, uint8_t index);
    Color GetPixelColor(short x, short y) const;
    // For index bitmaps the nearest palette entry is set.
    void SetPixelColor(short x, short y, const Color& color);

    // A device-independent bitmap of this picture, as Windows metafiles and
    // the clipboard carry it: BITMAPINFOHEADER with colour table, and the
    // bottom-up rows padded to 4 bytes.
    void GetDIB(std::vector<uint8_t>& header, std::vector<uint8_t>& bits) const;
    // Takes the picture of a device-independent bitmap of 8 or 24 bits per
    // pixel (header: BITMAPINFOHEADER, for 8 bits followed by a colour table
    // of biClrUsed entries, 256 when 0; bits: the bottom-up rows padded to 4
    // bytes). False, and the bitmap unchanged, for other bit counts, a
    // compressed or top-down picture or one beyond MAX_PIXELS.
    bool SetDIB(const void* header, const void* bits);

    bool operator==(const Bitmap& other) const; // same pixels and palette
    bool operator!=(const Bitmap& other) const { return !(*this == other); }

    // The picture as a Qt image (for the layer's own drawing code).
    const QImage& GetImage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

} // namespace SV
