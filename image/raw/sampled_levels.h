#pragma once
// The raw levels behind a view's picture: the nearest samples a stretch
// takes, kept line by line as the lines go to the bitmap (each bounded to
// the look-up's last entry). A new look-up table turns them into the same
// picture a fresh stretch would give, without reading the image again.

#include "platform/sv/color.h"

#include <algorithm>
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

namespace GrayStretch {

// The rule by which a stretch picks the pixels it shows, for code that must
// find the source pixel behind a pixel of the picture: sample k of a line of
// N samples from SW source pixels takes pixel ceil((k + 1) SW / N) - 1 when
// shrinking (the last of its group) and floor(k SW / N) when enlarging;
// target lines choose their source rows by the same rule.

// Where target line i goes for an orientation code, and how its samples run.
struct Orientation
{
    bool columns = false;  // lines are columns of the target
    bool reversed = false; // the source row fills the line from its far end
    bool fromEnd = false;  // line i is row H - 1 - i (column W - 1 - i)
    bool valid = false;

    explicit Orientation(short code)
    {
        // code: columns, reversed, fromEnd.
        static constexpr bool kTable[8][3] = {
            {false, false, false}, {false, false, true}, {true, false, true}, {true, true, true},
            {false, true, true},   {false, true, false}, {true, true, false}, {true, false, false},
        };
        if (code < 0 || code > 7) return;
        columns = kTable[code][0];
        reversed = kTable[code][1];
        fromEnd = kTable[code][2];
        valid = true;
    }
};

// The source index of each of n targets from sw sources (the rule above).
inline std::vector<int32_t> SampleIndexes(int32_t sw, int32_t n)
{
    std::vector<int32_t> idx(size_t(std::max(n, 0)));
    for (int32_t k = 0; k < n; ++k) {
        if (sw >= n)
            idx[size_t(k)] = int32_t(((int64_t(k) + 1) * sw + n - 1) / n - 1);
        else
            idx[size_t(k)] = int32_t(int64_t(k) * sw / n);
    }
    return idx;
}

} // namespace GrayStretch
