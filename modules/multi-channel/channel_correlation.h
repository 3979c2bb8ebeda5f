#pragma once
// The arithmetic of the automatic channel adjustment, apart from documents
// and windows: the correlation of two channels at a trial displacement, the
// search for the displacement of best correlation of each pair, and the
// order in which the pairs' displacements are applied.
//
// Channels are seen in the common frame: channel pixel q shows at view
// point q - offset. Displacing channel b by (dx, dy) means adding (dx, dy) to
// its offset.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GrayScaleImageRawData;

// Pearson's coefficient of the grey levels of two channels over their
// common area, from rows drawn at random with a seeded generator: the same
// seed and the same calls give the same values. An empty common area, a
// channel without data or a constant sample has no coefficient (nullopt):
// such a displacement is no evidence of a match and must never win.
class ChannelCorrelation
{
public:
    struct Channel
    {
        const GrayScaleImageRawData* raw = nullptr;
        // The channel's own pixel area.
        SV::T_RECTANGLE<int32_t> dataRect;
        SV::T_POINT<int32_t> offset;
    };

    // frame: the common data rectangle that limits every area.
    explicit ChannelCorrelation(const SV::T_RECTANGLE<int32_t>& frame, uint32_t seed = 1u);

    void Seed(uint32_t seed) { m_state = seed ? seed : 1u; }

    // The area of the common frame that both cover, b displaced by (dx, dy).
    SV::T_RECTANGLE<int32_t> CommonArea(const Channel& a, const Channel& b, int32_t dx,
                                        int32_t dy) const;
    // The number of rows drawn for an area of that height: at least 5, about
    // one per 50 lines.
    static int32_t SampleRows(int32_t height);

    // The coefficient over max(5, height / 50) + 1 rows drawn at random
    // from the common area.
    std::optional<double> Calc(const Channel& a, const Channel& b, int32_t dx, int32_t dy);
    // The coefficient over the given rows of the common frame (rows outside
    // the common area are skipped).
    std::optional<double> CalcRows(const Channel& a, const Channel& b, int32_t dx, int32_t dy,
                                   const std::vector<int32_t>& rows);

private:
    uint32_t Next();
    // The levels of the rows over columns [left, left + width), -1 where the
    // channel has no pixel; false when the data cannot be read.
    bool ReadRows(const Channel& c, const SV::T_POINT<int32_t>& offset,
                  const std::vector<int32_t>& rows, int32_t left, int32_t width,
                  std::vector<int32_t>& out) const;

    SV::T_RECTANGLE<int32_t> m_frame;
    uint32_t m_state = 1u;
    std::vector<int32_t> m_rowsA, m_rowsB, m_drawn;
};

// The table of best displacements between every pair of n channels and
// their application. Entry (i, j) with i < j holds the best coefficient of
// channels i and j and the displacement to add to channel j's offset to lay
// it on channel i; entry (j, i) holds the same coefficient and the negated
// displacement (to add to channel i's offset to lay it on j).
class ChannelAlignment
{
public:
    struct Entry
    {
        double correlation = 0.0;
        int32_t dx = 0;
        int32_t dy = 0;
    };
    // The coefficient of channels i and j with j displaced by (dx, dy) from
    // its present offset; nullopt where there is none.
    using Correlate =
        std::function<std::optional<double>(uint32_t i, uint32_t j, int32_t dx, int32_t dy)>;
    // Called once per search step; false when the user cancelled.
    using Advance = std::function<bool()>;
    // Adds (dx, dy) to channel j's offset.
    using Move = std::function<void(uint32_t j, int32_t dx, int32_t dy)>;

    // The search steps 8, 4, 2, 1 per pair.
    static constexpr int kStepsPerPair = 4;

    explicit ChannelAlignment(uint32_t count);

    uint32_t GetCount() const { return m_count; }
    Entry& At(uint32_t i, uint32_t j) { return m_entries[size_t(i) * m_count + j]; }
    const Entry& At(uint32_t i, uint32_t j) const { return m_entries[size_t(i) * m_count + j]; }

    // The displacement of best coefficient of one pair, by halving steps
    // from 8 around the present best (shifts up to 15 pixels in x and y):
    // of the eight neighbours at the step, in the order (-s,-s), (-s,0),
    // (-s,+s), (0,-s), (0,+s), (+s,-s), (+s,0), (+s,+s), the first strictly
    // better one wins; the centre wins ties. A pair with no coefficient
    // anywhere gets correlation 0 (never applied). False when cancelled.
    static bool SearchPair(const std::function<std::optional<double>(int32_t, int32_t)>& correlate,
                           const Advance& advance, Entry& best);
    // Every pair (i < j, i then j ascending) into the table; false when
    // cancelled (the table is then incomplete and must not be applied).
    bool Search(const Correlate& correlate, const Advance& advance);

    // Applies the pairs, best coefficient first (ties: the first in the
    // order of Search), while the best is above 0. The channels laid on
    // each other so far form groups; a pair joins two groups by moving the
    // group without the lower-numbered channel as a whole (the pair's
    // displacement, or its negation when channel i's group moves), so that
    // no alignment made before is broken, and every pair between the moved
    // group and the others keeps the displacement still missing after the
    // move. A pair within one group is already laid and is dropped. Each
    // pair is applied at most once; Move is called per moved channel.
    void Apply(const Move& move);

private:
    // Channel c moved by (dx, dy): the remaining displacements of its pairs.
    void Moved(uint32_t c, int32_t dx, int32_t dy);

    uint32_t m_count;
    std::vector<Entry> m_entries;
};
