#pragma once
// The lines of a packed bitmap in an image's own sample order, for copying
// an acquired bitmap into an image file: a colour bitmap holds blue, green,
// red, an image red, green, blue. Header only.

#include "image/bitmap/packed_dib.h"
#include "image/raw/image_raw_access.h"

#include <cstdint>
#include <cstring>
#include <vector>

class DIBImageLines : public ImageRawAccess
{
public:
    // samples: 1 for grey bitmaps, 3 for colour ones.
    DIBImageLines(PackedDIB& dib, int samples)
        : ImageRawAccess((dib.BitsPerPixel() + 7) / 8, dib.Width(), dib.Height(), true, nullptr),
          m_lines(dib, nullptr), m_samples(samples), m_line(m_lineSize)
    {
    }

    const void* getLine(int32_t y) const override
    {
        const auto* line = static_cast<const uint8_t*>(m_lines.getLine(y));
        if (!line || m_samples != 3) return line;
        const size_t sample = size_t(m_bytesPerPixel / 3);
        for (size_t x = 0; x < size_t(m_width); ++x) {
            const uint8_t* from = line + x * 3 * sample;
            uint8_t* to = m_line.data() + x * 3 * sample;
            std::memcpy(to, from + 2 * sample, sample);
            std::memcpy(to + sample, from + sample, sample);
            std::memcpy(to + 2 * sample, from, sample);
        }
        return m_line.data();
    }
    void setLine(int32_t, const void*) override {}
    bool valid() const override { return m_lines.valid(); }

private:
    DIBAccess m_lines;
    int m_samples;
    mutable std::vector<uint8_t> m_line;
};
