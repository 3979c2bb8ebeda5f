#pragma once
// Pixel types of image lines: 8- and 16-bit grey values and 8- and 16-bit
// red, green, blue triples. Lines are arrays of these without padding.
// Wherever a colour pixel stands for a grey level, its grey value is
// (299 red + 587 green + 114 blue) / 1000 in integer arithmetic.

#include <cstdint>

struct BYTE_RGB
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const BYTE_RGB& a, const BYTE_RGB& b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

struct USHORT_RGB
{
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    friend bool operator==(const USHORT_RGB& a, const USHORT_RGB& b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

static_assert(sizeof(BYTE_RGB) == 3, "a BYTE_RGB pixel is three bytes");
static_assert(sizeof(USHORT_RGB) == 6, "a USHORT_RGB pixel is six bytes");

// The grey value (level) of a pixel: the value itself for grey pixels.
inline uint8_t GetGrayValue(uint8_t v)
{
    return v;
}
inline uint16_t GetGrayValue(uint16_t v)
{
    return v;
}
inline uint8_t GetGrayValue(const BYTE_RGB& p)
{
    return static_cast<uint8_t>((299u * p.red + 587u * p.green + 114u * p.blue) / 1000u);
}
inline uint16_t GetGrayValue(const USHORT_RGB& p)
{
    return static_cast<uint16_t>((299u * p.red + 587u * p.green + 114u * p.blue) / 1000u);
}
