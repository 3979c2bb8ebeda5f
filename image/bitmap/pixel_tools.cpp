/*
 * Each Process reads one sample at m_current, steps past it, writes the pixel and returns whether
 * input is left. The end is tested only after the read, so a line's range must hold a whole number
 * of samples, at least one.
 */
#include "image/bitmap/pixel_tools.h"

#include <algorithm>

bool StoreMinIsBlack_8::Process(unsigned char* pixel)
{
    const unsigned char v = *m_current++;
    pixel[0] = pixel[1] = pixel[2] = v;
    return m_current < m_end;
}

bool StoreMinIsWhite_8::Process(unsigned char* pixel)
{
    const unsigned char v = uint8_t(255 - *m_current++);
    pixel[0] = pixel[1] = pixel[2] = v;
    return m_current < m_end;
}

StoreMinIsBlack_16::StoreMinIsBlack_16(int bits) : m_shift(16 - std::clamp(bits, 1, 16)) {}

bool StoreMinIsBlack_16::Process(unsigned char* pixel)
{
    const uint32_t v = uint32_t(m_current[0]) | (uint32_t(m_current[1]) << 8);
    m_current += 2;
    // With 12 bits the shift is 4: 0x0ABC becomes 0xABC0 and gives 0xAB; bits above the
    // significant ones are masked off.
    const unsigned char g = uint8_t(((v << m_shift) >> 8) & 0xFF);
    pixel[0] = pixel[1] = pixel[2] = g;
    return m_current < m_end;
}

bool StoreMinIsWhite_16::Process(unsigned char* pixel)
{
    const uint32_t v = uint32_t(m_current[0]) | (uint32_t(m_current[1]) << 8);
    m_current += 2;
    const unsigned char g = uint8_t(255 - (((v << m_shift) >> 8) & 0xFF));
    pixel[0] = pixel[1] = pixel[2] = g;
    return m_current < m_end;
}

bool StoreRGB_48::Process(unsigned char* pixel)
{
    pixel[2] = m_current[1];
    pixel[1] = m_current[3];
    pixel[0] = m_current[5];
    m_current += 6;
    return m_current < m_end;
}
