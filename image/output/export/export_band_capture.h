#pragma once
// Capturing the bands of a composed export bitmap: the rows of the band
// a device shows go into the same rows of the export bitmap, each colour as its
// nearest entry of the export palette (8-bit bitmaps) or as it is (24-bit
// ones). The result is what a capture of one device of the whole size
// gives; where the device still shows the 8-bit picture's own colour, the
// entry found once for that picture index is taken.

#include "image/bitmap/nearest_color_cache.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

class PackedDIB;

namespace SV {
class Palette;
class VirtualDevice;
} // namespace SV

class ExportBandCapture
{
public:
    // out is the export bitmap (8-bit with the palette as its colour table,
    // or 24-bit); picture the image bitmap that the bands show at rect
    // (device pixels). Neither is owned; both outlive the capture.
    ExportBandCapture(PackedDIB& out, const SV::Palette& palette, const PackedDIB& picture,
                      const SV::T_RECTANGLE<short>& rect);

    // The device's rows top .. top + rows - 1 into the same rows of the
    // export bitmap; false when the device cannot give one of them.
    bool Take(SV::VirtualDevice& device, int32_t top, int32_t rows);

private:
    struct Seen
    {
        uint32_t key = 0; // the colour with bit 31 set; 0 for none
        uint8_t index = 0;
    };
    static constexpr int kSeenBits = 14;

    // The nearest entry of a colour 0x..RRGGBB, found once per colour seen.
    uint8_t Index(uint32_t rgb)
    {
        const uint32_t key = 0x80000000u | (rgb & 0xFFFFFFu);
        Seen& slot = m_seen[(key * 2654435761u) >> (32 - kSeenBits)];
        if (slot.key != key) {
            slot.key = key;
            slot.index = m_nearest.Lookup(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
        }
        return slot.index;
    }
    void IndexRun(uint8_t* out, const uint32_t* pixels, int32_t count);

    PackedDIB& m_out;
    const PackedDIB& m_picture;
    SV::T_RECTANGLE<short> m_rect;
    bool m_indexed;
    bool m_pictureIndexed;
    NearestColorCache m_nearest;
    std::vector<Seen> m_seen;
    // Per picture index: its colour as the device shows it (0xRRGGBB) and
    // that colour's entry.
    uint32_t m_shown[256] = {};
    uint8_t m_entry[256] = {};
};
