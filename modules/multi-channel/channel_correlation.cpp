/*
 * Finds how far image channels are displaced against each other and moves them into register.
 * ChannelCorrelation draws rows from the area two channels share, reads their levels into two
 * buffers through RowLevels and turns integer sums into a coefficient. ChannelAlignment tries
 * displacements through a callback that supplies such coefficients, keeps the best per pair in a
 * table, and then applies the table. Search must have returned true before Apply, which uses the
 * table up. The random state and the buffers live in the ChannelCorrelation object, so results
 * depend on the order of calls and one object cannot serve two threads at once.
 */
#include "modules/multi-channel/channel_correlation.h"

#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/multi-channel/multi_local.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

using mchanlocal::Moved;

// Copies the levels of the runs into rows of a buffer, row k of the list at
// k * width (the runs come in the order of the list's rows).
class RowLevels : public GrayScaleImageRawData::LevelCalcArea
{
public:
    // The buffer is held by reference and written without a size check, so the caller must have
    // sized it to rows times width before the pass.
    RowLevels(const ImageLineList& list, int32_t left, int32_t width, std::vector<int32_t>& out)
        : LevelCalcArea(list), m_left(left), m_width(width), m_out(out)
    {
    }
    bool GetFirst(ImageLineSegment& segment) override
    {
        m_row = 0;
        return LevelCalcArea::GetFirst(segment);
    }
    bool GetNext(ImageLineSegment& segment) override
    {
        // Counts segments, not lines of the image: this gives the right buffer row as long as each
        // row of the list is one segment.
        ++m_row;
        return LevelCalcArea::GetNext(segment);
    }
    void ProcessPixel(int32_t column, int32_t, int32_t level) override
    {
        const int64_t i = int64_t(column) - m_left;
        if (i >= 0 && i < m_width) m_out[size_t(m_row) * size_t(m_width) + size_t(i)] = level;
    }
    void ProcessRun(const PixelRun& run) override
    {
        const int64_t first = int64_t(run.column) - m_left;
        // A run reaching past either edge would spill into a neighbouring buffer row, so it is
        // left to the base class instead of being copied in one go.
        if (first < 0 || first + run.count > m_width) {
            LevelCalcArea::ProcessRun(run);
            return;
        }
        int32_t* p = m_out.data() + size_t(m_row) * size_t(m_width) + size_t(first);
        run.ForEachLevel([&p](int32_t level) { *p++ = level; });
    }

private:
    int32_t m_left, m_width;
    std::vector<int32_t>& m_out;
    int64_t m_row = 0;
};

} // namespace

// ---------------------------------------------------------------- ChannelCorrelation

ChannelCorrelation::ChannelCorrelation(const LRect& frame, uint32_t seed) : m_frame(frame)
{
    // Goes through Seed, which turns 0 into 1: from state 0 the generator would return 0 for ever.
    Seed(seed);
}

uint32_t ChannelCorrelation::Next()
{
    // xorshift32: repeatable from the seed, independent of rand().
    uint32_t s = m_state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    m_state = s;
    return s;
}

// Each data area is shifted by minus its offset into the common frame. With frame and both areas
// at columns 0 to 99, no offsets and dx = 8, b covers -8 to 91, so 0 to 91 remain.
LRect ChannelCorrelation::CommonArea(const Channel& a, const Channel& b, int32_t dx,
                                     int32_t dy) const
{
    const LPoint oa = a.offset;
    const LPoint ob(b.offset.X() + dx, b.offset.Y() + dy);
    return m_frame.GetIntersection(Moved(a.dataRect, -oa.X(), -oa.Y()))
        .GetIntersection(Moved(b.dataRect, -ob.X(), -ob.Y()));
}

int32_t ChannelCorrelation::SampleRows(int32_t height)
{
    // The division is integral: height 200 gives max(5, 4) + 1 = 6 rows, the minimum, and height
    // 1000 gives 21.
    return std::max<int32_t>(5, height / 50) + 1;
}

std::optional<double> ChannelCorrelation::Calc(const Channel& a, const Channel& b, int32_t dx,
                                               int32_t dy)
{
    const LRect area = CommonArea(a, b, dx, dy);
    // Must come before the draw, where an area of height 0 would mean a remainder by zero.
    if (area.IsEmpty() || !a.raw || !b.raw) return std::nullopt;
    const int32_t height = area.GetHeight();
    const int32_t n = SampleRows(height);
    m_drawn.resize(size_t(n));
    // Rows are drawn with replacement, so they can repeat: an area of 3 lines still gets 6 draws.
    for (int32_t k = 0; k < n; ++k)
        m_drawn[size_t(k)] = area.Top() + int32_t(Next() % uint32_t(height));
    // Rows in ascending order read the channels' lines in order (a cached
    // image reads forward); the coefficient does not depend on the order.
    std::sort(m_drawn.begin(), m_drawn.end());
    return CalcRows(a, b, dx, dy, m_drawn);
}

bool ChannelCorrelation::ReadRows(const Channel& c, const LPoint& offset,
                                  const std::vector<int32_t>& rows, int32_t left, int32_t width,
                                  std::vector<int32_t>& out) const
{
    // Pixels the channel does not deliver keep the -1, which CalcRows recognises as missing
    // because real levels are not negative.
    out.assign(rows.size() * size_t(width), -1);
    ImageLineList list;
    for (int32_t y : rows)
        list.AddLine(y, left, left + width - 1);
    RowLevels levels(list, left, width, out);
    return c.raw->ProcessCalcArea(levels, offset);
}

std::optional<double> ChannelCorrelation::CalcRows(const Channel& a, const Channel& b, int32_t dx,
                                                   int32_t dy, const std::vector<int32_t>& rows)
{
    const LRect area = CommonArea(a, b, dx, dy);
    if (area.IsEmpty() || !a.raw || !b.raw) return std::nullopt;
    std::vector<int32_t> inside;
    inside.reserve(rows.size());
    for (int32_t y : rows)
        if (y >= area.Top() && y <= area.Bottom()) inside.push_back(y);
    if (inside.empty()) return std::nullopt;
    const int32_t left = area.Left(), width = area.GetWidth();
    // Must be the same displaced offset that CommonArea uses, or the rows read would not belong to
    // the area computed.
    const LPoint ob(b.offset.X() + dx, b.offset.Y() + dy);
    if (!ReadRows(a, a.offset, inside, left, width, m_rowsA) ||
        !ReadRows(b, ob, inside, left, width, m_rowsB))
        return std::nullopt;

    // Integer sums of levels (at most 16 bits): exact, so a constant sample
    // gives a spread of exactly 0. A row's sums fit in 64 bits; the totals
    // are kept in 128.
    int64_t n = 0, sx = 0, sy = 0;
    __int128 sxx = 0, syy = 0, sxy = 0;
    const size_t w = size_t(width);
    for (size_t row = 0; row < inside.size(); ++row) {
        const int32_t* pa = m_rowsA.data() + row * w;
        const int32_t* pb = m_rowsB.data() + row * w;
        int64_t rn = 0, rx = 0, ry = 0, rxx = 0, ryy = 0, rxy = 0;
        // Starts at 0, so it drops below 0 exactly when a pixel is missing in either channel.
        int32_t least = 0;
        for (size_t i = 0; i < w; ++i)
            least = std::min(least, std::min(pa[i], pb[i]));
        if (least >= 0) {
            // Every pixel of the row is there (the usual case): no test per
            // pixel, so the loop runs on whole vectors.
            rn = int64_t(w);
            for (size_t i = 0; i < w; ++i) {
                const int64_t x = pa[i], y = pb[i];
                rx += x;
                ry += y;
                rxx += x * x;
                ryy += y * y;
                rxy += x * y;
            }
        } else {
            for (size_t i = 0; i < w; ++i) {
                const int64_t x = pa[i], y = pb[i];
                // The sign bit of x | y is set if either value is -1, so a pixel missing in one
                // channel is left out of both sums.
                if ((x | y) < 0) continue;
                ++rn;
                rx += x;
                ry += y;
                rxx += x * x;
                ryy += y * y;
                rxy += x * y;
            }
        }
        n += rn;
        sx += rx;
        sy += ry;
        sxx += rxx;
        syy += ryy;
        sxy += rxy;
    }
    if (n < 2) return std::nullopt;
    // This is n squared times the variance; cxy below carries the same factor, so it cancels.
    // Levels 1, 2, 3 against 2, 4, 6 give vx = 6, vy = 24, cxy = 12 and r = 12 / 12 = 1.
    const __int128 vx = __int128(n) * sxx - __int128(sx) * sx;
    const __int128 vy = __int128(n) * syy - __int128(sy) * sy;
    if (vx <= 0 || vy <= 0) return std::nullopt;
    const __int128 cxy = __int128(n) * sxy - __int128(sx) * sy;
    // The product is formed in double because it could exceed 128 bits; the clamp removes rounding
    // past 1 or -1.
    const double r = double(cxy) / std::sqrt(double(vx) * double(vy));
    return std::clamp(r, -1.0, 1.0);
}

// ---------------------------------------------------------------- ChannelAlignment

ChannelAlignment::ChannelAlignment(uint32_t count)
    : m_count(count), m_entries(size_t(count) * count)
{
}

bool ChannelAlignment::SearchPair(
    const std::function<std::optional<double>(int32_t, int32_t)>& correlate, const Advance& advance,
    Entry& best)
{
    static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                          {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    int32_t cx = 0, cy = 0;
    std::optional<double> top = correlate(0, 0);
    // If the coefficient falls off evenly around dx = 5, dy = 0, the centre's x goes 0, 8, 4, 4,
    // 5: at step 2 both 4 and 6 are one pixel off, and the tie keeps the centre.
    for (int32_t s = 8; s > 0; s /= 2) {
        if (advance && !advance()) return false;
        // The winner is collected apart from the centre, so all eight neighbours are taken around
        // the same point.
        int32_t nx = cx, ny = cy;
        for (const auto& d : kAround) {
            const int32_t x = cx + d[0] * s, y = cy + d[1] * s;
            const std::optional<double> r = correlate(x, y);
            if (r && (!top || *r > *top)) {
                top = r;
                nx = x;
                ny = y;
            }
        }
        cx = nx;
        cy = ny;
    }
    best.correlation = top ? *top : 0.0;
    best.dx = top ? cx : 0;
    best.dy = top ? cy : 0;
    return true;
}

bool ChannelAlignment::Search(const Correlate& correlate, const Advance& advance)
{
    for (uint32_t i = 0; i < m_count; ++i) {
        for (uint32_t j = i + 1; j < m_count; ++j) {
            Entry e;
            const bool done = SearchPair(
                [&](int32_t dx, int32_t dy) { return correlate(i, j, dx, dy); }, advance, e);
            if (!done) return false;
            At(i, j) = e;
            At(j, i) = Entry{e.correlation, -e.dx, -e.dy};
        }
    }
    return true;
}

void ChannelAlignment::Moved(uint32_t c, int32_t dx, int32_t dy)
{
    for (uint32_t k = 0; k < m_count; ++k) {
        if (k == c) continue;
        // (k, c): what c still has to move to lie on k; (c, k) its negation.
        Entry& kc = At(k, c);
        // When a whole group moves, a pair inside it is changed twice, once for each channel, and
        // the two changes cancel.
        kc.dx -= dx;
        kc.dy -= dy;
        Entry& ck = At(c, k);
        ck.dx = -kc.dx;
        ck.dy = -kc.dy;
    }
}

void ChannelAlignment::Apply(const Move& move)
{
    std::vector<uint32_t> group(m_count);
    std::iota(group.begin(), group.end(), 0u);
    // Each pass clears one pair's entries, so the loop ends after at most one pass per pair.
    for (;;) {
        uint32_t bi = 0, bj = 0;
        double top = 0.0;
        bool found = false;
        for (uint32_t i = 0; i < m_count; ++i)
            for (uint32_t j = i + 1; j < m_count; ++j)
                if (!found || At(i, j).correlation > top) {
                    top = At(i, j).correlation;
                    bi = i;
                    bj = j;
                    found = true;
                }
        if (!found || !(top > 0.0)) return;
        // Copied before the entries are cleared. Moved may later write displacements into them
        // again, but their correlation stays 0, so the pair is not picked twice.
        const Entry e = At(bi, bj);
        At(bi, bj) = Entry{};
        At(bj, bi) = Entry{};
        // A group is named by its lowest channel; that group stays.
        const uint32_t gi = group[bi], gj = group[bj];
        if (gi == gj) continue;
        const bool moveJ = gj > gi;
        const uint32_t moving = moveJ ? gj : gi, staying = moveJ ? gi : gj;
        // The entry says how bj gets onto bi. With (3, -2) and bi's group moving instead, that
        // group moves by (-3, 2).
        const int32_t dx = moveJ ? e.dx : -e.dx, dy = moveJ ? e.dy : -e.dy;
        for (uint32_t c = 0; c < m_count; ++c) {
            if (group[c] != moving) continue;
            // A zero displacement needs no move, yet the groups are still joined below.
            if (dx != 0 || dy != 0) {
                move(c, dx, dy);
                Moved(c, dx, dy);
            }
            group[c] = staying;
        }
    }
}
