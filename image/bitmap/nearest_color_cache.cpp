/*
 * Maps RGB colours to palette indices through a sorted table of colours already met. Lookup
 * searches the table by halving steps and, on a miss, asks Nearest and inserts the answer at the
 * place where the search ended.
 */
#include "image/bitmap/nearest_color_cache.h"

#include "platform/sv/color.h"

#include <cstdlib>
#include <cstring>

NearestColorCache::NearestColorCache(const SV::Palette& palette)
{
    // More entries could not be told apart by an 8-bit index.
    const uint16_t n = palette.GetEntryCount() < 256 ? palette.GetEntryCount() : 256;
    for (uint16_t i = 0; i < n; ++i) {
        const SV::Color c = palette.GetColor(i);
        m_palette.push_back(
            {uint8_t(c.GetRed() >> 8), uint8_t(c.GetGreen() >> 8), uint8_t(c.GetBlue() >> 8), 0});
    }
    // Black and white bound the order; the unused slots hold white too, so the table is sorted
    // from the start.
    m_slots[0] = {0, 0, 0, Nearest(0, 0, 0)};
    const uint8_t white = Nearest(255, 255, 255);
    for (int i = 1; i < 256; ++i)
        m_slots[i] = {255, 255, 255, white};
    m_used = 2;
    m_step = 1;
}

uint8_t NearestColorCache::Nearest(uint8_t r, uint8_t g, uint8_t b) const
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        const Slot& p = m_palette[i];
        const int d = std::abs(p.red - r) + std::abs(p.green - g) + std::abs(p.blue - b);
        // An empty palette leaves best at 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

int NearestColorCache::Compare(const Slot& s, uint8_t r, uint8_t g, uint8_t b)
{
    if (r != s.red) return r < s.red ? -1 : 1;
    if (g != s.green) return g < s.green ? -1 : 1;
    if (b != s.blue) return b < s.blue ? -1 : 1;
    return 0;
}

uint8_t NearestColorCache::Lookup(uint8_t r, uint8_t g, uint8_t b)
{
    int step = m_step;
    int at = 2 * step - 1;
    while (step > 0) {
        const int c = Compare(m_slots[at], r, g, b);
        if (c == 0) return m_slots[at].index;
        at += c < 0 ? -step : step;
        if (at < 0) at = 0;
        if (at > 255) at = 255;
        step /= 2;
    }
    const int c = Compare(m_slots[at], r, g, b);
    if (c == 0) return m_slots[at].index;
    const int insert = c < 0 ? at : at + 1;
    const uint8_t index = Nearest(r, g, b);
    if (m_used < 256 && insert < 256) {
        // Moves the larger colours up by one; the white slot at the end drops out.
        std::memmove(&m_slots[insert + 1], &m_slots[insert], sizeof(Slot) * size_t(255 - insert));
        m_slots[insert] = {r, g, b, index};
        ++m_used;
        // The fourth used slot raises the step from 1 to 2, so the next search starts at slot 3.
        // Once 256 slots are used, new colours are no longer stored.
        if (m_used == 4 * m_step && m_step < 64) m_step *= 2;
    }
    return index;
}
