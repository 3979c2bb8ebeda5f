#pragma once
// Nearest palette colours for capturing true-colour pictures into 8-bit
// ones: the palette entry with the smallest sum of channel differences
// (lowest index on ties), with up to 256 colours already seen kept in sorted
// slots so that the full palette search runs once per new colour.

#include <cstdint>
#include <vector>

namespace SV {
class Palette;
}

class NearestColorCache
{
public:
    explicit NearestColorCache(const SV::Palette& palette);

    uint8_t Lookup(uint8_t red, uint8_t green, uint8_t blue);
    // The full palette search, without the cache.
    uint8_t Nearest(uint8_t red, uint8_t green, uint8_t blue) const;
    int GetUsedSlots() const { return m_used; }

private:
    struct Slot
    {
        uint8_t red, green, blue, index;
    };
    static int Compare(const Slot& s, uint8_t r, uint8_t g, uint8_t b);

    std::vector<Slot> m_palette;
    Slot m_slots[256];
    int m_used = 0;
    int m_step = 1;
};
