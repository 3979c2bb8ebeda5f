#include "image/output/export/export_band_capture.h"

#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>

ExportBandCapture::ExportBandCapture(PackedDIB& out, const SV::Palette& palette,
                                     const PackedDIB& picture, const SV::T_RECTANGLE<short>& rect)
    : m_out(out), m_picture(picture), m_rect(rect),
      m_indexed(out.GetDIBType() == PackedDIB::DIB_PAL8),
      m_pictureIndexed(picture.GetDIBType() == PackedDIB::DIB_PAL8), m_nearest(palette),
      m_seen(size_t(1) << kSeenBits)
{
    if (!m_indexed || !m_pictureIndexed) return;
    // The picture's colour table as the device draws it (blue, green, red
    // and a spare byte per entry after the 40-byte header); an entry the
    // device draws otherwise only misses this shortcut.
    const auto* table = static_cast<const uint8_t*>(PackedDIB::GetDIBitmapInfo(picture)) + 40;
    for (int i = 0; i < 256; ++i) {
        m_shown[i] =
            uint32_t(table[4 * i + 2]) << 16 | uint32_t(table[4 * i + 1]) << 8 | table[4 * i];
        m_entry[i] = Index(m_shown[i]);
    }
}

void ExportBandCapture::IndexRun(uint8_t* out, const uint32_t* pixels, int32_t count)
{
    uint32_t last = 0xFFFFFFFFu;
    uint8_t index = 0;
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t rgb = pixels[x] & 0xFFFFFFu;
        if (rgb != last) {
            last = rgb;
            index = Index(rgb);
        }
        out[x] = index;
    }
}

bool ExportBandCapture::Take(SV::VirtualDevice& device, int32_t top, int32_t rows)
{
    const SV::T_SIZE<short> size = device.GetOutputSizePixel();
    const int32_t width = std::min<int32_t>(m_out.Width(), size.Width());
    rows = std::min<int32_t>(rows, m_out.Height() - top);
    // The picture's columns on the device.
    const int32_t left = std::clamp<int32_t>(m_rect.Left(), 0, width);
    const int32_t right = std::clamp<int32_t>(int32_t(m_rect.Right()) + 1, left, width);
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* pixels = device.GetRowPixels(short(top + y));
        if (!pixels) return false;
        uint8_t* out = m_out.getLine(top + y);
        if (!m_indexed) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t v = pixels[x];
                out[3 * x] = uint8_t(v);
                out[3 * x + 1] = uint8_t(v >> 8);
                out[3 * x + 2] = uint8_t(v >> 16);
            }
            continue;
        }
        const int32_t line = top + y - m_rect.Top();
        if (!m_pictureIndexed || line < 0 || line >= m_picture.Height() || left >= right) {
            IndexRun(out, pixels, width);
            continue;
        }
        IndexRun(out, pixels, left);
        // Where the device shows the picture's colour of the pixel beneath,
        // that index's entry; elsewhere the colour drawn over it.
        const uint8_t* in = m_picture.getLine(line) + (left - m_rect.Left());
        for (int32_t x = left; x < right; ++x) {
            const uint8_t i = in[x - left];
            const uint32_t rgb = pixels[x] & 0xFFFFFFu;
            out[x] = rgb == m_shown[i] ? m_entry[i] : Index(rgb);
        }
        IndexRun(out + right, pixels + right, width - right);
    }
    return true;
}
