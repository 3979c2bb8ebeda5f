#pragma once
// Little-endian fields appended to a byte buffer (bitmap and metafile
// writers).

#include <cstdint>
#include <vector>

namespace SV::le {

inline void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, static_cast<uint16_t>(x & 0xFFFF));
    Put16(v, static_cast<uint16_t>(x >> 16));
}

} // namespace SV::le
