#pragma once
// The raw levels behind a view's picture: the nearest samples a stretch
// takes, kept line by line as the lines go to the bitmap (each bounded to
// the look-up's last entry). A new look-up table turns them into the same
// picture a fresh stretch would give, without reading the image again.

#include "platform/sv/color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PackedDIB;
class TransferLookUp;

struct SampledLevels
{
    int32_t width = 0, height = 0; // of the bitmap
    int32_t n = 0, m = 0;          // samples per line, number of lines
    bool columns = false;          // lines are columns of the bitmap
    bool fromEnd = false;          // line i is row (column) m - 1 - i
    int32_t lookUpSize = 0;        // the table size the levels are bounded to
    std::vector<uint16_t> levels;  // m lines of n levels
    std::vector<uint8_t> have;     // line i was read (others stay unwritten)

    bool IsValid() const
    {
        return n > 0 && m > 0 && levels.size() == std::size_t(n) * std::size_t(m);
    }
    // A new bitmap of the levels through the table with the palette; null
    // when the table does not fit the levels or no bitmap can be made.
    PackedDIB* Map(const SV::Palette& palette, const TransferLookUp& lookUp) const;
};
