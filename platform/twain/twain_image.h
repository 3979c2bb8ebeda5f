#pragma once
// Checks and sizes of a TWAIN image for the code that receives it (the
// grey image document): which images can be taken, how many bytes they
// need, and the rows of a memory strip as full image lines. Header only:
// the receiver does not link the source manager.

#include "platform/sv/sv_string.h"
#include "platform/twain/twain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The description of one transferred image that the program hands to the
// grey image document with the image (command 18): the source's names, the
// negotiated unit, bit depth and pixel flavour, the image's pixel type and
// its resolution in dots per unit.
struct TwainImageInfo
{
    SV::String manufacturer;
    SV::String productName;
    TW_UINT16 units = 0; // TWUN_*: 0 inches, 1 centimetres, 2 picas, 3 points, others
    TW_UINT16 bitDepth = 0;
    TW_UINT16 pixelType = 0;    // TWPT_GRAY or TWPT_RGB
    TW_UINT16 pixelFlavour = 0; // TWPF_VANILLA (1): a pixel value of 0 is white
    double xResolution = 0.0;
    double yResolution = 0.0;
};

namespace TwainImage {

// Grey images of 8 or 16 bits with one sample, RGB images of 24 or 48 bits
// with three samples of a third each; anything else is refused (the
// receiver reports error 18).
inline bool IsSupported(const TW_IMAGEINFO& info)
{
    if (info.ImageWidth <= 0 || info.ImageLength <= 0) return false;
    if (info.PixelType == TWPT_GRAY)
        return info.SamplesPerPixel == 1 && (info.BitsPerPixel == 8 || info.BitsPerPixel == 16);
    if (info.PixelType == TWPT_RGB)
        return info.SamplesPerPixel == 3 && (info.BitsPerPixel == 24 || info.BitsPerPixel == 48) &&
               info.BitsPerSample[0] * 3 == info.BitsPerPixel;
    return false;
}

// Bytes of one full image line, rounded up to whole bytes, in 64 bits.
inline uint64_t LineBytes(const TW_IMAGEINFO& info)
{
    if (info.ImageWidth <= 0 || info.BitsPerPixel <= 0) return 0;
    return (uint64_t(info.ImageWidth) * uint64_t(info.BitsPerPixel) + 7) / 8;
}

// Bytes of the whole image in 64 bits: an image of 10,000 by 10,000 pixels
// of 48 bits needs 600,000,000, and larger ones pass 32 bits.
inline uint64_t ImageBytes(const TW_IMAGEINFO& info)
{
    if (info.ImageLength <= 0) return 0;
    return LineBytes(info) * uint64_t(info.ImageLength);
}

// The rows of one memory strip, each handed out as a full image line: a
// zero-filled buffer of the larger of the strip's BytesPerRow and the
// line's bytes, so that a reader of a full line never reads past a short
// row. Rows that the strip's memory does not hold whole are not handed out.
class StripRows
{
public:
    StripRows(const TW_IMAGEMEMXFER& strip, uint64_t lineBytes)
        : m_strip(strip), m_buffer(size_t(std::max<uint64_t>(strip.BytesPerRow, lineBytes)), 0)
    {
        const uint64_t held = std::min<uint64_t>(strip.Memory.Length, strip.BytesWritten);
        const uint64_t whole = strip.BytesPerRow ? held / strip.BytesPerRow : 0;
        m_rows = uint32_t(std::min<uint64_t>(strip.Rows, whole));
    }

    // Rows that can be handed out.
    uint32_t Count() const { return m_rows; }
    // The image line of row i of the strip.
    uint32_t LineOf(uint32_t row) const { return m_strip.YOffset + row; }
    // Row i as a full line (buffer size bytes); null past the rows held.
    const uint8_t* Row(uint32_t row)
    {
        if (row >= m_rows || !m_strip.Memory.TheMem) return nullptr;
        const auto* memory = static_cast<const uint8_t*>(m_strip.Memory.TheMem);
        std::memcpy(m_buffer.data(), memory + uint64_t(row) * m_strip.BytesPerRow,
                    m_strip.BytesPerRow);
        return m_buffer.data();
    }
    size_t Size() const { return m_buffer.size(); }

private:
    TW_IMAGEMEMXFER m_strip;
    std::vector<uint8_t> m_buffer;
    uint32_t m_rows = 0;
};

} // namespace TwainImage
