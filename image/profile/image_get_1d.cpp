#include "image/profile/image_get_1d.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/progress.h"
#include "gui/x_output.h"
#include "image/profile/circ_profile_calculator.h"
#include "image/profile/profile_pixels.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// The points a line walker visits, collected once per line so that lines of
// the same shape are walked as runs of pixels (the walkers depend only on
// the line's extent, not on where it starts).
std::vector<T_POINT<int32_t>> Walk4(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b)
{
    std::vector<T_POINT<int32_t>> points;
    points.reserve(
        size_t(std::llabs(int64_t(b.X()) - a.X()) + std::llabs(int64_t(b.Y()) - a.Y()) + 1));
    if (a.X() == b.X() || a.Y() == b.Y()) {
        // Along a line or a column the walk is every point from a to b.
        const int32_t sx = b.X() > a.X() ? 1 : b.X() < a.X() ? -1 : 0;
        const int32_t sy = b.Y() > a.Y() ? 1 : b.Y() < a.Y() ? -1 : 0;
        for (T_POINT<int32_t> p = a;; p = T_POINT<int32_t>(p.X() + sx, p.Y() + sy)) {
            points.push_back(p);
            if (p == b) break;
        }
        return points;
    }
    LineDDA_s(a.X(), a.Y(), b.X(), b.Y(), points);
    return points;
}

// Consecutive points of a walk on one line with x moving by one pixel in one
// direction: points first .. first + count - 1 of the walk.
struct Run
{
    int32_t first; // index of the run's first point in the walk
    int32_t count;
    int32_t dx;   // offset of the first point
    int32_t dy;   // offset of the line
    int32_t step; // +1 or -1 along x
};

// The runs of a walk given as offsets from its first point.
std::vector<Run> Runs(const std::vector<T_POINT<int32_t>>& pts)
{
    std::vector<Run> runs;
    if (pts.empty()) return runs;
    const T_POINT<int32_t> o = pts[0];
    size_t i = 0;
    while (i < pts.size()) {
        Run r{int32_t(i), 1, pts[i].X() - o.X(), pts[i].Y() - o.Y(), 1};
        size_t j = i + 1;
        if (j < pts.size() && pts[j].Y() == pts[i].Y() && std::abs(pts[j].X() - pts[i].X()) == 1) {
            r.step = pts[j].X() - pts[i].X();
            while (j < pts.size() && pts[j].Y() == pts[i].Y() &&
                   pts[j].X() - pts[j - 1].X() == r.step)
                ++j;
            r.count = int32_t(j - i);
        }
        runs.push_back(r);
        i = j;
    }
    return runs;
}

// The part [t0, t1) of a run starting at column x0 whose columns lie in [left, right].
inline bool ClipRun(int64_t x0, int32_t count, int32_t step, int32_t left, int32_t right,
                    int32_t& t0, int32_t& t1)
{
    int64_t a, b; // t range as int64
    if (step > 0) {
        a = std::max<int64_t>(0, int64_t(left) - x0);
        b = std::min<int64_t>(count, int64_t(right) - x0 + 1);
    } else {
        a = std::max<int64_t>(0, x0 - right);
        b = std::min<int64_t>(count, x0 - left + 1);
    }
    if (a >= b) return false;
    t0 = int32_t(a);
    t1 = int32_t(b);
    return true;
}

// Adds the activities of a run of pixels of one line: into out[t] (add) or
// their sum (returned).
// Adds the activities of a run of pixels of one line into out[t0 .. t1 - 1]
// (the run's pixel t at column x0 + step t).
template <class Reader>
inline void AddRun(const ProfilePixels::Source& s, const Reader& r, const void* line, int64_t x0,
                   int32_t step, int32_t t0, int32_t t1, double* out)
{
    const double* table = s.table;
    const int32_t top = s.maxLevel;
    const int32_t base = int32_t(x0);
    if (step > 0) {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += table[std::min(r.Level(line, base + t), top)];
    } else {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += table[std::min(r.Level(line, base - t), top)];
    }
}

// The highest level a reader can give.
template <class T> constexpr int32_t MaxOf(const GrayPixelOps::PixelReader<T>&)
{
    return sizeof(T) == 1 || sizeof(T) == 3 ? 255 : 65535;
}
template <class E> constexpr int32_t MaxOf(const GrayPixelOps::ChannelReader<E>&)
{
    return sizeof(E) == 1 ? 255 : 65535;
}

// The same with the levels themselves added (a linear activity table).
template <class Reader, class Sum>
inline void AddRunLevels(const ProfilePixels::Source& s, const Reader& r, const void* line,
                         int64_t x0, int32_t step, int32_t t0, int32_t t1, Sum* __restrict out)
{
    const int32_t top = s.maxLevel;
    const int32_t base = int32_t(x0);
    const Reader rd = r;
    if (step > 0 && top >= MaxOf(r)) {
        // No level can exceed the highest: nothing to bound.
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(rd.Level(line, base + t));
    } else if (step > 0) {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(std::min(rd.Level(line, base + t), top));
    } else {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(std::min(rd.Level(line, base - t), top));
    }
}

template <class Reader>
inline double SumRun(const ProfilePixels::Source& s, const Reader& r, const void* line, int32_t xa,
                     int32_t xb)
{
    const double* table = s.table;
    const int32_t top = s.maxLevel;
    double sum = 0.0;
    for (int32_t x = xa; x <= xb; ++x)
        sum += table[std::min(r.Level(line, x), top)];
    return sum;
}

template <class Reader>
inline uint64_t SumRunLevels(const ProfilePixels::Source& s, const Reader& r, const void* line,
                             int32_t xa, int32_t xb)
{
    const int32_t top = s.maxLevel;
    const Reader rd = r;
    if (top >= MaxOf(r) && (int64_t(xb) - xa + 1) * int64_t(top) <= int64_t(UINT32_MAX)) {
        uint32_t sum = 0;
        for (int32_t x = xa; x <= xb; ++x)
            sum += uint32_t(rd.Level(line, x));
        return sum;
    }
    uint64_t sum = 0;
    for (int32_t x = xa; x <= xb; ++x)
        sum += uint32_t(std::min(rd.Level(line, x), top));
    return sum;
}

// Asks for the cache lines that hold the bytes from .. to (exclusive) ahead
// of their use: every line from the one the first byte is in, also where
// the bytes start inside a line and so end in one more.
inline void PrefetchBytes(const void* from, const void* to)
{
    constexpr uintptr_t kLine = 64;
    const uintptr_t end = reinterpret_cast<uintptr_t>(to);
    for (uintptr_t q = reinterpret_cast<uintptr_t>(from) & ~(kLine - 1); q < end; q += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(q));
}

// How the activities of a segment are added: through the table, or, where
// the table is the line a + b level, as sums of levels and counts of pixels
// (exact integers, turned into activities once per sample).
struct Adding
{
    bool linear = false;
    double a = 0.0, b = 0.0;
    bool inMemory = false; // any row may be asked for ahead of use
};

// Whether the profiles take the general walk only (ImageGet1D::UseGeneralPathForTests).
bool g_generalPath = false;

// The general walk of a segment down or up the image: for each along point
// in turn, the runs of its cross line in their order, each summed from its
// leftmost pixel inside the clip. The kernels below give the same sums to
// the bit.
template <class Reader>
void SumCrossLines(const ProfilePixels::Source& s, const Reader& r, const Adding& how,
                   const T_RECTANGLE<int32_t>& clip, const std::vector<Run>& runs,
                   const std::vector<T_POINT<int32_t>>& along, double* work, XProgress* progress,
                   int32_t points)
{
    // The rows of a sample lie far apart: the rows a few samples ahead
    // are asked for early, in memory or where the line cache holds them
    // (the cache is not made to read a line out of turn).
    constexpr size_t kAhead = 32;
    auto touch = [&](size_t k) {
        if (k >= along.size() || runs.size() != 1) return;
        const Run& run = runs[0];
        const int64_t y = int64_t(along[k].Y()) + run.dy;
        if (y < clip.Top() || y > clip.Bottom()) return;
        const int64_t x0 = int64_t(along[k].X()) + run.dx;
        int32_t t0 = 0, t1 = 0;
        if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) return;
        const char* line =
            static_cast<const char*>(how.inMemory ? s.Line(int32_t(y)) : s.Peek(int32_t(y)));
        if (!line) return;
        const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
        PrefetchBytes(r.At(line, int32_t(xa)), r.At(line, int32_t(xa + (t1 - t0))));
    };
    for (size_t k = 0; k < std::min(kAhead, along.size()); ++k)
        touch(k);
    for (size_t k = 0; k < along.size(); ++k) {
        touch(k + kAhead);
        const T_POINT<int32_t>& c = along[k];
        double sum = 0.0;
        uint64_t levels = 0, inside = 0;
        for (const Run& run : runs) {
            const int64_t y = int64_t(c.Y()) + run.dy;
            if (y < clip.Top() || y > clip.Bottom()) continue;
            const int64_t x0 = int64_t(c.X()) + run.dx;
            int32_t t0 = 0, t1 = 0;
            if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) continue;
            const void* line = s.Line(int32_t(y));
            if (!line) continue;
            const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
            const int64_t xb = run.step > 0 ? x0 + t1 - 1 : x0 - t0;
            if (how.linear) {
                levels += SumRunLevels(s, r, line, int32_t(xa), int32_t(xb));
                inside += uint64_t(xb - xa + 1);
            } else {
                sum += SumRun(s, r, line, int32_t(xa), int32_t(xb));
            }
        }
        work[k] += how.linear ? how.a * double(inside) + how.b * double(levels) : sum;
        if (progress) progress->IncrProgress(points);
    }
}

#if defined(__SSE2__)
// Level sums of 8- and 16-bit grey pixels as vectors, exact integers.
// 16-bit levels are moved by -32,768 into signed lanes, bounded there, and
// their pairs added by a multiply-add with ones into four 32-bit lanes
// (each vector adds at most 65,536 in size to a lane, so 32,767 vectors
// stay within it), every lane taken (a cleared one as level 0) adding
// 32,768 back at the end; 8-bit levels are bounded and their bytes added
// by sums of absolute differences from zero into two 64-bit lanes.
template <class T> struct LevelVectors;

template <> struct LevelVectors<uint16_t>
{
    static constexpr int32_t kLanes = 8;
    static constexpr int32_t kMostVectors = 32767;
    explicit LevelVectors(int32_t top)
        : limit(_mm_set1_epi16(short(std::max(top, 0) ^ 0x8000))), bound(top < 65535)
    {
    }
    __m128i Take(__m128i v) const
    {
        v = _mm_xor_si128(v, _mm_set1_epi16(short(0x8000)));
        if (bound) v = _mm_min_epi16(v, limit);
        return _mm_madd_epi16(v, _mm_set1_epi16(1));
    }
    static __m128i Add(const __m128i& a, const __m128i& b) { return _mm_add_epi32(a, b); }
    // The levels of a sum of `vectors` vectors taken.
    static uint64_t Levels(const __m128i& sum, int64_t vectors)
    {
        alignas(16) int32_t q[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(q), sum);
        return uint64_t(int64_t(q[0]) + q[1] + q[2] + q[3] + vectors * kLanes * 32768);
    }
    __m128i limit;
    bool bound;
};

template <> struct LevelVectors<uint8_t>
{
    static constexpr int32_t kLanes = 16;
    static constexpr int32_t kMostVectors = INT32_MAX;
    explicit LevelVectors(int32_t top)
        : limit(_mm_set1_epi8(char(std::max(top, 0)))), bound(top < 255)
    {
    }
    __m128i Take(__m128i v) const
    {
        if (bound) v = _mm_min_epu8(v, limit);
        return _mm_sad_epu8(v, _mm_setzero_si128());
    }
    static __m128i Add(const __m128i& a, const __m128i& b) { return _mm_add_epi64(a, b); }
    static uint64_t Levels(const __m128i& sum, int64_t)
    {
        return uint64_t(_mm_cvtsi128_si64(sum)) +
               uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
    }
    __m128i limit;
    bool bound;
};

// The first `count` lanes of a vector of `lanes` lanes set.
inline void FirstLanes(uint8_t (&mask)[16], int32_t lanes, int32_t count)
{
    for (int32_t i = 0; i < 16; ++i)
        mask[i] = i < count * (16 / lanes) ? 0xFF : 0;
}
#endif

// The pixels a vector of the kernels below takes of 8-bit and of 16-bit
// grey data; 0 where they do not serve (other pixels, no vectors).
int32_t VectorLanes(const GrayScaleImageRawData& data)
{
#if defined(__SSE2__)
    if (dynamic_cast<const GrayScaleImageRawData2<unsigned char>*>(&data)) return 16;
    if (dynamic_cast<const GrayScaleImageRawData2<unsigned short>*>(&data)) return 8;
#else
    (void)data;
#endif
    return 0;
}

// A segment whose cross line is summed at each sample (a lane running down
// or up the image), read line by line: the cross line at sample k is the
// runs of the cross walk moved to along point k. A straight cross walk
// steps one row at a time, so its runs lie on rows one after another, run
// r of sample k on row Y(k) + dy_r. The along walk moves monotonically over
// the rows, so the samples with a piece on a row are a window of
// consecutive samples that slides along as the rows go by, and each row is
// asked for once, its pieces of every sample summed together.
//
// Each sample gets the sums it gets from its own cross line read run by
// run: where the table is a line, its levels and pixels (exact integers,
// in any order) turned into its activity once at the end; otherwise its
// runs' sums in the order of the runs, added straight into the sample
// where the rows meet the runs in their order, kept apart per run and
// added in order at the end where they meet them backwards.
//
// Where the table is a line, the pixels 8- or 16-bit grey and every piece
// inside the line with room for whole vectors after it, each piece is
// added as whole vectors into its sample's vector of partial sums (the
// pixels after a piece masked off), which is summed once at the end.
class CrossRows
{
public:
    // The samples go into out[0 .. Samples() - 1] (zeros). `ownOrder`: the
    // rows are met in the order of the runs (up the image where the runs go
    // up it) where the table is no line, else always down the image.
    // `lanes`: VectorLanes of the data.
    CrossRows(const T_POINT<int32_t>& p0, const T_POINT<int32_t>& p1, const T_POINT<int32_t>& p2,
              const T_RECTANGLE<int32_t>& clip, const Adding& how, bool ownOrder, int32_t lanes)
        : m_seq(Walk4(p0, p2)), m_linear(how.linear), m_a(how.a), m_b(how.b)
    {
        const std::vector<Run> runs = Runs(Walk4(p0, p1));
        const int32_t n = Samples();
        const int32_t count = int32_t(runs.size());
        const bool runsDown = count < 2 || runs[1].dy > runs[0].dy;
        m_dir = ownOrder && !m_linear && !runsDown ? -1 : 1;
        m_kept = !m_linear && count > 1 && runsDown != (m_dir > 0);
        const int64_t dyLo = std::min(runs.front().dy, runs.back().dy);
        const int64_t dyHi = std::max(runs.front().dy, runs.back().dy);
        m_dyLo = int32_t(dyLo);
        int64_t loX = INT64_MAX, hiX = INT64_MIN, vecX = INT64_MIN, vectors = 0;
        m_pieces.resize(runs.size());
        for (int32_t r = 0; r < count; ++r) {
            const Run& run = runs[size_t(r)];
            // By the row from the lowest: each run lies on a row of its own.
            Piece& piece = m_pieces[size_t(run.dy - dyLo)];
            piece.run = r;
            // The run's columns from its leftmost pixel.
            piece.left = run.step > 0 ? run.dx : run.dx - (run.count - 1);
            piece.count = run.count;
            m_points += run.count;
            loX = std::min(loX, int64_t(piece.left));
            hiX = std::max(hiX, int64_t(piece.left) + run.count - 1);
#if defined(__SSE2__)
            if (lanes > 0) {
                piece.whole = run.count / lanes;
                const int32_t rest = run.count % lanes;
                piece.tail = rest > 0;
                // The first `rest` lanes of the last vector.
                FirstLanes(piece.mask, lanes, rest);
                const int64_t v = piece.whole + (piece.tail ? 1 : 0);
                vecX = std::max(vecX, int64_t(piece.left) + v * lanes - 1);
                vectors += v;
            }
#endif
        }
        // The samples in the order their rows are met (out[] keeps the
        // walk's order).
        const bool alongDown = m_seq.back().Y() >= m_seq.front().Y();
        m_kStep = alongDown == (m_dir > 0) ? 1 : -1;
        m_kFirst = m_kStep > 0 ? 0 : n - 1;
        if (m_kStep < 0) std::reverse(m_seq.begin(), m_seq.end());
        // The rows and columns every piece lies in: the along walk keeps to
        // its ends' box, each cross line to its first and last run's rows.
        const T_POINT<int32_t>& a = m_seq.front();
        const T_POINT<int32_t>& b = m_seq.back();
        const int64_t top = std::min<int64_t>(a.Y(), b.Y()) + dyLo;
        const int64_t bottom = std::max<int64_t>(a.Y(), b.Y()) + dyHi;
        const int64_t left = std::min<int64_t>(a.X(), b.X()) + loX;
        const int64_t right = std::max<int64_t>(a.X(), b.X()) + hiX;
        m_crossLeft = int32_t(loX);
        m_crossRight = int32_t(hiX);
        // Only the rows inside are met: the columns are what may need a clip.
        m_inside = !clip.IsEmpty() && left >= clip.Left() && right <= clip.Right();
        m_clipLeft = clip.Left();
        m_clipRight = clip.Right();
        const int64_t from = std::max<int64_t>(top, clip.Top());
        const int64_t to = std::min<int64_t>(bottom, clip.Bottom());
        m_rows = !clip.IsEmpty() && from <= to;
        m_first = int32_t(m_dir > 0 ? from : to);
        m_last = int32_t(m_dir > 0 ? to : from);
        // The columns move by at most one a row: the drift over kAhead rows.
        const int64_t dy = int64_t(b.Y()) - a.Y();
        m_drift = dy ? int32_t((int64_t(b.X()) - a.X()) * kAhead * m_dir / dy) : 0;
        // A sample's first and last row met, from its along row.
        m_enter = int32_t(m_dir > 0 ? dyLo : dyHi);
        m_leave = int32_t(m_dir > 0 ? dyHi : dyLo);
        // The samples whose pieces all lie before the first row met.
        while (m_rows && m_done < n &&
               (int64_t(m_seq[size_t(m_done)].Y()) + m_leave - m_first) * m_dir < 0)
            ++m_done;
        m_entered = m_done;
#if defined(__SSE2__)
        // Vectors: the last one of each piece ends inside the line, and
        // each 32-bit lane of a sample's sums takes at most 65,536 a vector.
        m_lanes = m_linear && m_inside && lanes > 0 &&
                          std::max<int64_t>(a.X(), b.X()) + vecX <= clip.Right() &&
                          (lanes == 16 || vectors <= LevelVectors<uint16_t>::kMostVectors)
                      ? lanes
                      : 0;
        if (m_lanes) {
            m_vectors = int32_t(vectors);
            // The pieces on rows above or below the clip (at the ends of
            // the walk, whose rows run monotonically) are never met.
            for (const Piece& piece : m_pieces) {
                const int64_t dyPiece = dyLo + (&piece - m_pieces.data());
                const auto outside = [&](int32_t j) {
                    const int64_t y = int64_t(m_seq[size_t(j)].Y()) + dyPiece;
                    return !m_rows || y < clip.Top() || y > clip.Bottom();
                };
                int32_t j = 0;
                for (; j < n && outside(j); ++j)
                    Lose(j, piece);
                for (int32_t i = n - 1; i >= j && outside(i); --i)
                    Lose(i, piece);
            }
            m_sums.assign(size_t(n), Partial{_mm_setzero_si128()});
            return;
        }
#endif
        if (m_linear) {
            m_levels.assign(size_t(n), 0);
            m_pixels.assign(size_t(n), 0);
        } else if (m_kept) {
            m_parts.assign(size_t(n) * size_t(count), 0.0);
        }
    }

    static constexpr int32_t kAhead = 32; // rows asked for ahead of their use

    int32_t Samples() const
    {
        return int32_t(m_seq.size());
    }
    // The number of cross points of a sample.
    int32_t Points() const
    {
        return m_points;
    }
    // Whether any row of the segment lies in the clip; the first and last
    // of them in the order they are met, and the step between them.
    bool HasRows() const
    {
        return m_rows;
    }
    int32_t FirstRow() const
    {
        return m_first;
    }
    int32_t LastRow() const
    {
        return m_last;
    }
    int32_t Direction() const
    {
        return m_dir;
    }
    // The samples whose pieces are all met (for progress).
    int32_t Done() const
    {
        return m_done;
    }

    // The pieces of row y (the rows met in turn from the first), its line
    // at `line` (none: the pieces add nothing). The columns the pieces
    // cover go into [lo, hi] (lo > hi for none).
    template <class Reader>
    void AddRow(const ProfilePixels::Source& s, const Reader& rd, double* out, int32_t y,
                const void* line, int32_t& lo, int32_t& hi)
    {
        Slide(y, m_done, m_entered);
        lo = 0;
        hi = -1;
        if (line) Span(m_done, m_entered, lo, hi);
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned short>>) {
            if (m_lanes) {
                AddPieces(static_cast<const uint16_t*>(line), LevelVectors<uint16_t>(s.maxLevel), y,
                          m_done, m_entered);
                return;
            }
        } else if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned char>>) {
            if (m_lanes) {
                AddPieces(static_cast<const uint8_t*>(line), LevelVectors<uint8_t>(s.maxLevel), y,
                          m_done, m_entered);
                return;
            }
        }
#endif
        if (!line) return;
        const size_t runs = m_pieces.size();
        for (int32_t j = m_done; j < m_entered; ++j) {
            const T_POINT<int32_t>& at = m_seq[size_t(j)];
            const Piece& piece = m_pieces[size_t(int64_t(y) - at.Y() - m_dyLo)];
            int64_t xa = int64_t(at.X()) + piece.left;
            int64_t xb = xa + piece.count - 1;
            if (!m_inside) {
                xa = std::max<int64_t>(xa, m_clipLeft);
                xb = std::min<int64_t>(xb, m_clipRight);
                if (xa > xb) continue;
            }
            if (m_linear) {
                m_levels[size_t(j)] += SumRunLevels(s, rd, line, int32_t(xa), int32_t(xb));
                m_pixels[size_t(j)] += uint32_t(xb - xa + 1);
            } else if (m_kept) {
                m_parts[size_t(j) * runs + size_t(piece.run)] =
                    SumRun(s, rd, line, int32_t(xa), int32_t(xb));
            } else {
                out[Out(j)] += SumRun(s, rd, line, int32_t(xa), int32_t(xb));
            }
        }
    }

    // The pieces of rows from .. to (down the image, the rows met in turn
    // from the first), the line of row y at lineAt(y).
    template <class Reader, class Lines>
    void AddRows(const ProfilePixels::Source& s, const Reader& rd, double* out, int32_t from,
                 int32_t to, Lines&& lineAt)
    {
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned short>>) {
            if (m_lanes) {
                AddVectorRows<uint16_t>(s, from, to, lineAt);
                return;
            }
        } else if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned char>>) {
            if (m_lanes) {
                AddVectorRows<uint8_t>(s, from, to, lineAt);
                return;
            }
        }
#endif
        for (int32_t y = from; y <= to; ++y) {
            int32_t lo = 0, hi = -1;
            AddRow(s, rd, out, y, lineAt(y), lo, hi);
        }
    }

    // Every row in turn where the pieces are added as vectors (false where
    // they are not): the state kept at hand from the first row to the last,
    // each line asked for once, the columns of the row kAhead rows on asked
    // for early (in memory, or where the line cache holds that row); then
    // the samples' activities into out.
    template <class Reader>
    bool SumVectorRows(const ProfilePixels::Source& s, const Reader& rd, const Adding& how,
                       double* out, XProgress* progress)
    {
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned short>>) {
            if (!m_lanes) return false;
            SumVectors<uint16_t>(s, rd, how, progress);
            Finish(out);
            return true;
        } else if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned char>>) {
            if (!m_lanes) return false;
            SumVectors<uint8_t>(s, rd, how, progress);
            Finish(out);
            return true;
        }
#endif
        (void)s;
        (void)rd;
        (void)how;
        (void)out;
        (void)progress;
        return false;
    }

    // The columns of the row kAhead rows on from one whose pieces cover
    // lo .. hi: the same moved by the drift, two pixels either side (the
    // walk keeps within a pixel of the straight line).
    bool Ahead(int32_t lo, int32_t hi, int32_t& from, int32_t& to) const
    {
        if (lo > hi) return false;
        from = int32_t(std::max<int64_t>(int64_t(lo) + m_drift - 2, m_clipLeft));
        to = int32_t(std::min<int64_t>(int64_t(hi) + m_drift + 2, m_clipRight));
        return from <= to;
    }

    // The samples' activities once every row is met.
    void Finish(double* out) const
    {
        const int32_t n = Samples();
#if defined(__SSE2__)
        if (m_lanes) {
            for (int32_t j = 0; j < n; ++j) {
                const __m128i v = m_sums[size_t(j)].v;
                uint32_t vectors = uint32_t(m_vectors), pixels = uint32_t(m_points);
                if (!m_lost.empty()) {
                    vectors -= m_lost[size_t(j)].vectors;
                    pixels -= m_lost[size_t(j)].pixels;
                }
                const uint64_t levels = m_lanes == 16 ? LevelVectors<uint8_t>::Levels(v, vectors)
                                                      : LevelVectors<uint16_t>::Levels(v, vectors);
                out[Out(j)] += m_a * double(uint64_t(pixels)) + m_b * double(levels);
            }
            return;
        }
#endif
        if (m_linear) {
            for (int32_t j = 0; j < n; ++j)
                out[Out(j)] +=
                    m_a * double(uint64_t(m_pixels[size_t(j)])) + m_b * double(m_levels[size_t(j)]);
        } else if (m_kept) {
            // A run that read nothing adds its zero, which changes no sum
            // (a sum begun at +0 is never -0).
            const size_t runs = m_pieces.size();
            for (int32_t j = 0; j < n; ++j) {
                double sum = 0.0;
                for (size_t r = 0; r < runs; ++r)
                    sum += m_parts[size_t(j) * runs + r];
                out[Out(j)] += sum;
            }
        }
    }

private:
    // A run of the cross line, by its row: its place among the runs, its
    // first column from the sample's along point and its pixels; for the
    // vectors its whole vectors and whether a last, masked one follows.
    struct Piece
    {
        alignas(16) uint8_t mask[16] = {};
        int32_t run = 0, left = 0, count = 0, whole = 0;
        bool tail = false;
    };

    // Where the j-th sample met goes in out[].
    size_t Out(int32_t j) const
    {
        return size_t(m_kFirst + j * m_kStep);
    }
    // The window of samples with a piece on row y (the rows met in turn):
    // those entering, and those whose pieces are all met.
    void Slide(int32_t y, int32_t& done, int32_t& entered) const
    {
        const int32_t n = Samples();
        if (m_dir > 0) {
            while (entered < n && int64_t(m_seq[size_t(entered)].Y()) + m_enter <= y)
                ++entered;
            while (done < entered && int64_t(m_seq[size_t(done)].Y()) + m_leave < y)
                ++done;
        } else {
            while (entered < n && int64_t(m_seq[size_t(entered)].Y()) + m_enter >= y)
                ++entered;
            while (done < entered && int64_t(m_seq[size_t(done)].Y()) + m_leave > y)
                ++done;
        }
    }
    // The columns the pieces of a row of the window done .. entered - 1
    // lie in: the cross line's from the window's along points (the pieces
    // of a row are its runs, each from a sample a row or so apart).
    void Span(int32_t done, int32_t entered, int32_t& lo, int32_t& hi) const
    {
        if (done >= entered) return;
        const int32_t a = m_seq[size_t(done)].X(), b = m_seq[size_t(entered - 1)].X();
        lo = std::max(std::min(a, b) + m_crossLeft, m_clipLeft);
        hi = std::min(std::max(a, b) + m_crossRight, m_clipRight);
    }

#if defined(__SSE2__)
    // What a sample missed of lines outside the clip or that could not be
    // had.
    struct Lost
    {
        uint32_t vectors = 0, pixels = 0;
    };
    void Lose(int32_t j, const Piece& piece)
    {
        if (m_lost.empty()) m_lost.assign(m_seq.size(), Lost());
        m_lost[size_t(j)].vectors += uint32_t(piece.whole + (piece.tail ? 1 : 0));
        m_lost[size_t(j)].pixels += uint32_t(piece.count);
    }

    // The pieces on row y of the samples done .. entered - 1 (in the order
    // met) added as vectors into their samples' sums, or, where the line
    // could not be had, counted as lost.
    template <class T>
    void AddPieces(const T* line, const LevelVectors<T>& lv, int32_t y, int32_t done,
                   int32_t entered)
    {
        constexpr int32_t kLanes = LevelVectors<T>::kLanes;
        const T_POINT<int32_t>* const seq = m_seq.data();
        const Piece* const pieces = m_pieces.data();
        // pieces[row - Y] is the piece on row y of a sample whose along row is Y.
        const int32_t row = y - m_dyLo;
        Partial* const sums = m_sums.data();
        if (!line) {
            for (int32_t j = done; j < entered; ++j)
                Lose(j, pieces[row - seq[j].Y()]);
            return;
        }
        for (int32_t j = done; j < entered; ++j) {
            const T_POINT<int32_t> at = seq[j];
            const Piece& piece = pieces[row - at.Y()];
            const T* p = line + (at.X() + piece.left);
            __m128i sum = sums[j].v;
            for (int32_t i = piece.whole; i > 0; --i, p += kLanes)
                sum = lv.Add(sum, lv.Take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
            if (piece.tail)
                sum =
                    lv.Add(sum, lv.Take(_mm_and_si128(
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(piece.mask)))));
            sums[j].v = sum;
        }
    }

    template <class T, class Lines>
    void AddVectorRows(const ProfilePixels::Source& s, int32_t from, int32_t to, Lines&& lineAt)
    {
        const LevelVectors<T> lv(s.maxLevel);
        int32_t done = m_done, entered = m_entered;
        for (int32_t y = from; y <= to; ++y) {
            Slide(y, done, entered);
            AddPieces(static_cast<const T*>(lineAt(y)), lv, y, done, entered);
        }
        m_done = done;
        m_entered = entered;
    }

    template <class T, class Reader>
    void SumVectors(const ProfilePixels::Source& s, const Reader& rd, const Adding& how,
                    XProgress* progress)
    {
        const LevelVectors<T> lv(s.maxLevel);
        const int32_t n = Samples(), dir = m_dir, last = m_last, drift = m_drift;
        int32_t done = m_done, entered = m_entered, reported = 0;
        if (m_rows)
            for (int32_t y = m_first;; y += dir) {
                const T* line = static_cast<const T*>(s.Line(y));
                Slide(y, done, entered);
                AddPieces(line, lv, y, done, entered);
                // The row kAhead rows on, where its pieces will lie.
                const int64_t ahead = int64_t(y) + int64_t(kAhead) * dir;
                int32_t lo = 0, hi = -1;
                if (line) Span(done, entered, lo, hi);
                if (lo <= hi && (ahead - last) * dir <= 0) {
                    const auto* next = static_cast<const T*>(how.inMemory ? s.Line(int32_t(ahead))
                                                                          : s.Peek(int32_t(ahead)));
                    const int32_t from = std::max(lo + drift - 2, m_clipLeft);
                    const int32_t to = std::min(hi + drift + 2, m_clipRight);
                    if (next && from <= to) PrefetchBytes(rd.At(next, from), rd.At(next, to + 1));
                }
                if (progress) {
                    progress->IncrProgress(int32_t(int64_t(done - reported) * m_points));
                    reported = done;
                }
                if (y == last) break;
            }
        if (progress) progress->IncrProgress(int32_t(int64_t(n - reported) * m_points));
        m_done = done;
        m_entered = entered;
    }

    // A sample's vector of partial sums (wrapped: a vector type's attributes
    // do not pass into a template argument).
    struct Partial
    {
        __m128i v;
    };
    std::vector<Partial> m_sums;
    std::vector<Lost> m_lost;
    int32_t m_lanes = 0, m_vectors = 0;
#endif

    std::vector<T_POINT<int32_t>> m_seq; // the along points in the order met
    std::vector<Piece> m_pieces;         // by row, from the lowest
    std::vector<uint64_t> m_levels;
    std::vector<uint32_t> m_pixels;
    std::vector<double> m_parts;
    bool m_linear, m_kept = false, m_inside = false, m_rows = false;
    double m_a, m_b;
    int32_t m_dir = 1, m_first = 0, m_last = -1, m_points = 0, m_drift = 0;
    int32_t m_clipLeft = 0, m_clipRight = -1;
    int32_t m_crossLeft = 0, m_crossRight = -1; // a cross line's columns from its along point
    int32_t m_dyLo = 0, m_kStep = 1, m_kFirst = 0, m_enter = 0, m_leave = 0;
    int32_t m_done = 0, m_entered = 0; // the window of samples, in the order met
};

// The rows of a segment met in turn, each line asked for once and the
// columns its pieces cover on the row kAhead rows on asked for early (in
// memory, or where the line cache holds that row), then its samples.
template <class Reader>
void SumRows(const ProfilePixels::Source& s, const Reader& rd, const Adding& how, CrossRows& rows,
             double* out, XProgress* progress)
{
    if (rows.SumVectorRows(s, rd, how, out, progress)) return;
    int32_t reported = 0;
    if (rows.HasRows())
        for (int32_t y = rows.FirstRow();; y += rows.Direction()) {
            int32_t lo = 0, hi = -1, from = 0, to = -1;
            rows.AddRow(s, rd, out, y, s.Line(y), lo, hi);
            const int64_t ahead = int64_t(y) + int64_t(CrossRows::kAhead) * rows.Direction();
            if ((ahead - rows.LastRow()) * rows.Direction() <= 0 && rows.Ahead(lo, hi, from, to)) {
                const char* line = static_cast<const char*>(how.inMemory ? s.Line(int32_t(ahead))
                                                                         : s.Peek(int32_t(ahead)));
                if (line) PrefetchBytes(rd.At(line, from), rd.At(line, to + 1));
            }
            if (progress) {
                const int32_t done = rows.Done();
                progress->IncrProgress(int32_t(int64_t(done - reported) * rows.Points()));
                reported = done;
            }
            if (y == rows.LastRow()) break;
        }
    if (progress)
        progress->IncrProgress(int32_t(int64_t(rows.Samples() - reported) * rows.Points()));
    rows.Finish(out);
}

#if defined(__SSE2__)
// A straight column of one run as vectors: sample k the pixels xa .. xb of
// row y0 + k sy inside the clip's rows (n samples, the last vector of each
// ending inside the line). Up to kFixed whole vectors a row the count is
// known to the loop, so that a row's sum has no branch and the processor
// runs ahead over the rows by itself; in memory the rows are then not asked
// for early, which measured slower. Otherwise the rows kAhead samples on
// are asked for early (in memory, or where the line cache holds them).
template <class T, class Reader>
void ColumnVectors(const ProfilePixels::Source& s, const Reader& rd, const Adding& how,
                   const T_RECTANGLE<int32_t>& clip, int64_t y0, int64_t sy, int64_t n, int32_t xa,
                   int32_t xb, double* work, XProgress* progress, int32_t points)
{
    constexpr int32_t kLanes = LevelVectors<T>::kLanes;
    constexpr int64_t kAhead = 32;
    constexpr int32_t kFixed = 8;
    const LevelVectors<T> lv(s.maxLevel);
    const int32_t count = xb - xa + 1, whole = count / kLanes;
    const bool tail = count % kLanes != 0;
    alignas(16) uint8_t bytes[16];
    FirstLanes(bytes, kLanes, count % kLanes);
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    const int64_t vectors = whole + (tail ? 1 : 0);
    const auto inRows = [&](int64_t y) { return y >= clip.Top() && y <= clip.Bottom(); };
    // fixed: the whole vectors a row as a constant, or -1 for `whole`.
    const auto rows = [&](auto fixed) {
        constexpr int32_t kWhole = decltype(fixed)::value;
        const bool early = kWhole < 0 || !how.inMemory;
        const auto touch = [&](int64_t k) {
            const int64_t y = y0 + k * sy;
            if (k >= n || !inRows(y)) return;
            const void* line = how.inMemory ? s.Line(int32_t(y)) : s.Peek(int32_t(y));
            if (line) PrefetchBytes(rd.At(line, xa), rd.At(line, xb + 1));
        };
        if (early)
            for (int64_t k = 0; k < std::min(kAhead, n); ++k)
                touch(k);
        for (int64_t k = 0; k < n; ++k) {
            if (early) touch(k + kAhead);
            const int64_t y = y0 + k * sy;
            const T* line = inRows(y) ? static_cast<const T*>(s.Line(int32_t(y))) : nullptr;
            uint64_t levels = 0, inside = 0;
            if (line) {
                const T* p = line + xa;
                __m128i sum = _mm_setzero_si128();
                for (int32_t i = kWhole < 0 ? whole : kWhole; i > 0; --i, p += kLanes)
                    sum =
                        lv.Add(sum, lv.Take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
                if (tail)
                    sum = lv.Add(sum,
                                 lv.Take(_mm_and_si128(
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mask)));
                levels = lv.Levels(sum, vectors);
                inside = uint64_t(count);
            }
            work[k] += how.a * double(inside) + how.b * double(levels);
            if (progress) progress->IncrProgress(points);
        }
    };
    const auto upTo = [&](auto fixed, auto&& self) {
        constexpr int32_t kWhole = decltype(fixed)::value;
        if constexpr (kWhole > kFixed) {
            rows(std::integral_constant<int32_t, -1>());
        } else if (whole == kWhole) {
            rows(fixed);
        } else {
            self(std::integral_constant<int32_t, kWhole + 1>(), self);
        }
    };
    upTo(std::integral_constant<int32_t, 0>(), upTo);
}

// Whether a column of the pixels xa .. xb is summed as vectors.
template <class Reader>
bool ColumnAsVectors(const Reader&, const Adding& how, const T_RECTANGLE<int32_t>& clip, int64_t xa,
                     int64_t xb)
{
    int32_t lanes = 0;
    if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned short>>) lanes = 8;
    if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned char>>) lanes = 16;
    if (!how.linear || !lanes || xa > xb) return false;
    const int64_t vectors = (xb - xa + lanes) / lanes;
    return xa + vectors * lanes - 1 <= clip.Right() &&
           (lanes == 16 || vectors <= LevelVectors<uint16_t>::kMostVectors);
}
#endif

// One segment's work array: work[k] gets the activities of the k-th sample
// along the lane over all cross positions. Points outside the clip add
// nothing but still take their sample.
template <class Reader>
void WalkSegment(const ProfilePixels::Source& s, const Reader& r, const Adding& how,
                 const T_RECTANGLE<int32_t>& clip, const T_POINT<int32_t>& p0,
                 const T_POINT<int32_t>& p1, const T_POINT<int32_t>& p2, double* work,
                 XProgress* progress)
{
    const bool horizontal =
        std::llabs(int64_t(p0.Y()) - p2.Y()) < std::llabs(int64_t(p0.X()) - p2.X());
    if (horizontal) {
        // Outer walk across the lane, inner walk along it: the inner lines
        // run along the image lines.
        const std::vector<T_POINT<int32_t>> cross = Walk4(p0, p1);
        const std::vector<T_POINT<int32_t>> alongPts = Walk4(p0, p2);
        const std::vector<Run> runs = Runs(alongPts);
        const int32_t points = int32_t(alongPts.size());
        // Level sums fit 32 bits unless the lane is very wide and deep.
        const bool narrow =
            uint64_t(cross.size()) * uint64_t(std::max(s.maxLevel, 0)) <= uint64_t(UINT32_MAX);
        std::vector<uint32_t> sum32;
        std::vector<uint64_t> sum64;
        std::vector<uint32_t> counts;
        if (how.linear) {
            if (narrow)
                sum32.assign(size_t(points), 0);
            else
                sum64.assign(size_t(points), 0);
            if (how.a != 0.0) counts.assign(size_t(points), 0);
        }
        for (const T_POINT<int32_t>& c : cross) {
            for (const Run& run : runs) {
                const int64_t y = int64_t(c.Y()) + run.dy;
                if (y < clip.Top() || y > clip.Bottom()) continue;
                const int64_t x0 = int64_t(c.X()) + run.dx;
                int32_t t0 = 0, t1 = 0;
                if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) continue;
                const void* line = s.Line(int32_t(y));
                if (!line) continue;
                if (!how.linear) {
                    AddRun(s, r, line, x0, run.step, t0, t1, work + run.first);
                    continue;
                }
                if (narrow)
                    AddRunLevels(s, r, line, x0, run.step, t0, t1, sum32.data() + run.first);
                else
                    AddRunLevels(s, r, line, x0, run.step, t0, t1, sum64.data() + run.first);
                if (!counts.empty())
                    for (int32_t t = t0; t < t1; ++t)
                        ++counts[size_t(run.first + t)];
            }
            if (progress) progress->IncrProgress(points);
        }
        if (how.linear)
            for (int32_t k = 0; k < points; ++k) {
                const double levels = narrow ? double(sum32[size_t(k)]) : double(sum64[size_t(k)]);
                const double n = counts.empty() ? 0.0 : double(counts[size_t(k)]);
                work[k] += how.a * n + how.b * levels;
            }
    } else {
        // Outer walk along the lane, the cross line summed at each sample.
        const std::vector<Run> runs = Runs(Walk4(p0, p1));
        int32_t points = 0;
        for (const Run& run : runs)
            points += run.count;
        if (g_generalPath) {
            SumCrossLines(s, r, how, clip, runs, Walk4(p0, p2), work, progress, points);
            return;
        }
        if (runs.size() == 1 && p0.X() == p2.X()) {
            // Along a column with a cross line of one run (a straight
            // vertical lane): every sample reads the same columns of the
            // next row, so the clip across is found once and no point list
            // is walked.
            const Run& run = runs[0];
            const int64_t n = std::llabs(int64_t(p2.Y()) - p0.Y()) + 1;
            const int64_t sy = p2.Y() > p0.Y() ? 1 : p2.Y() < p0.Y() ? -1 : 0;
            const int64_t x0 = int64_t(p0.X()) + run.dx;
            int32_t t0 = 0, t1 = 0;
            const bool across = ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1);
            const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
            const int64_t xb = run.step > 0 ? x0 + t1 - 1 : x0 - t0;
            const int64_t y0 = int64_t(p0.Y()) + run.dy;
#if defined(__SSE2__)
            if (across && ColumnAsVectors(r, how, clip, xa, xb)) {
                if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned short>>)
                    ColumnVectors<uint16_t>(s, r, how, clip, y0, sy, n, int32_t(xa), int32_t(xb),
                                            work, progress, points);
                if constexpr (std::is_same_v<Reader, GrayPixelOps::PixelReader<unsigned char>>)
                    ColumnVectors<uint8_t>(s, r, how, clip, y0, sy, n, int32_t(xa), int32_t(xb),
                                           work, progress, points);
                return;
            }
#endif
            auto row = [&](int64_t k) { return y0 + k * sy; };
            auto inRows = [&](int64_t y) { return y >= clip.Top() && y <= clip.Bottom(); };
            constexpr int64_t kAhead = 32;
            auto touch = [&](int64_t k) {
                if (!across || k >= n || !inRows(row(k))) return;
                const int32_t y = int32_t(row(k));
                const char* line = static_cast<const char*>(how.inMemory ? s.Line(y) : s.Peek(y));
                if (!line) return;
                PrefetchBytes(r.At(line, int32_t(xa)), r.At(line, int32_t(xb + 1)));
            };
            for (int64_t k = 0; k < std::min(kAhead, n); ++k)
                touch(k);
            for (int64_t k = 0; k < n; ++k) {
                touch(k + kAhead);
                double sum = 0.0;
                uint64_t levels = 0, inside = 0;
                const int64_t y = row(k);
                const void* line = across && inRows(y) ? s.Line(int32_t(y)) : nullptr;
                if (line) {
                    if (how.linear) {
                        levels = SumRunLevels(s, r, line, int32_t(xa), int32_t(xb));
                        inside = uint64_t(xb - xa + 1);
                    } else {
                        sum = SumRun(s, r, line, int32_t(xa), int32_t(xb));
                    }
                }
                work[k] += how.linear ? how.a * double(inside) + how.b * double(levels) : sum;
                if (progress) progress->IncrProgress(points);
            }
            return;
        }
        // Any other segment down or up the image: line by line.
        CrossRows rows(p0, p1, p2, clip, how, true, VectorLanes(*s.data));
        SumRows(s, r, how, rows, work, progress);
    }
}

int32_t Manhattan(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b)
{
    const int64_t d = std::llabs(int64_t(a.X()) - b.X()) + std::llabs(int64_t(a.Y()) - b.Y());
    return d > INT32_MAX - 1 ? INT32_MAX - 1 : int32_t(d);
}

// Writes n values computed into the array at position pos by fill(target),
// keeping only what falls inside [0, count).
template <class Fill>
void WriteClipped(double* values, int32_t count, int64_t pos, int32_t n, Fill&& fill)
{
    if (n <= 0) return;
    if (pos >= 0 && pos + n <= count) {
        fill(values + pos);
        return;
    }
    if (pos >= count || pos + n <= 0) return;
    std::vector<double> tmp(size_t(n), 0.0);
    fill(tmp.data());
    for (int32_t j = 0; j < n; ++j) {
        const int64_t at = pos + j;
        if (at >= 0 && at < count) values[at] = tmp[size_t(j)];
    }
}

} // namespace

// ---------------------------------------------------------------- ImageGet1DInt

ImageGet1DInt::~ImageGet1DInt() = default;

ImageGet1DInt* ImageGet1DInt::CreateGetter(LaneRegion& lane, const GrayScaleImageRawData& data,
                                           const XOutput& output)
{
    if (auto* line = dynamic_cast<LineLaneRegion*>(&lane))
        return new (std::nothrow) ImageGet1D(output, data, *line);
    if (auto* angle = dynamic_cast<AngleLaneRegion*>(&lane))
        return new (std::nothrow) CircProfileCalculator(*angle, data, output, false);
    if (auto* radial = dynamic_cast<RadialLaneRegion*>(&lane))
        return new (std::nothrow) CircProfileByRadiusCalculator(*radial, data, output, false);
    return nullptr;
}

// ---------------------------------------------------------------- ImageGet1D

ImageGet1D::ImageGet1D(const XOutput& output, const GrayScaleImageRawData& data,
                       const LineLaneRegion& lane)
    : m_data(data), m_output(output), m_lane(lane),
      m_clip(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
{
}

ImageGet1D::~ImageGet1D() = default;

void ImageGet1D::UseGeneralPathForTests(bool on)
{
    g_generalPath = on;
}

int32_t ImageGet1D::GetNData()
{
    return m_lane.RelLength();
}

T_RECTANGLE<int32_t> ImageGet1D::ImageRect() const
{
    const int32_t w = m_data.IsValid() ? m_data.GetDataWidth() : 0;
    const int32_t h = m_data.IsValid() ? m_data.GetDataHeight() : 0;
    if (w <= 0 || h <= 0)
        return T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    return T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1);
}

namespace {

// The corners of one segment of a line lane and its extents in pixel steps.
struct Corners
{
    T_POINT<int32_t> p0, p1, p2, p3;
    int32_t along = 0, across = 0;
};

// A lane's segments with the longest and the pixels of all.
struct LanePlan
{
    std::vector<Corners> segs;
    int32_t maxAlong = 0;
    int64_t total = 0;
};

LanePlan PlanLane(LineLaneRegion& lane)
{
    LanePlan plan;
    for (int i = 0; i + 1 < int(lane.size()); ++i) {
        Corners c;
        lane.GetVertices(i, c.p0, c.p1, c.p2, c.p3);
        c.along = Manhattan(c.p0, c.p2);
        c.across = Manhattan(c.p0, c.p1);
        plan.maxAlong = std::max(plan.maxAlong, c.along);
        plan.total += (int64_t(c.along) + 1) * (int64_t(c.across) + 1);
        plan.segs.push_back(c);
    }
    return plan;
}

// Whether a segment is walked along the lane with the cross line summed at
// each sample (rather than across it along image lines).
bool CrossesLines(const Corners& c)
{
    return !(std::llabs(int64_t(c.p0.Y()) - c.p2.Y()) < std::llabs(int64_t(c.p0.X()) - c.p2.X()));
}

// Segment i's samples from its work array resampled to the lane's positions.
void PutSegment(const LineLaneRegion& lane, size_t i, const Corners& c, double* work, double width,
                double* values, int32_t count)
{
    const int64_t from = lane.Pos(i);
    const int64_t n = int64_t(lane.Pos(i + 1)) - from + 1;
    const double factor = width / (double(c.across) + 1.0);
    if (n >= 1 && n <= int64_t(c.along) + 1)
        WriteClipped(values, count, from, int32_t(n), [&](double* target) {
            CompressInterpol(target, work, int32_t(n), c.along + 1, factor);
        });
}

Adding HowToAdd(const GrayScaleImageRawData& data, const ProfilePixels::Source& src)
{
    Adding how;
    const ActivityLine& line = data.GetActivityLine();
    how.linear = src.table && line.linear;
    how.a = line.offset;
    how.b = line.slope;
    how.inMemory = data.IsInMemory();
    return how;
}

// A segment of a batch summed in the pass over the lines: a straight
// column with a cross line of one run (its one stream below), or any other
// segment met line by line.
struct PassSegment
{
    size_t job = 0, seg = 0;
    int32_t samples = 0;
    std::unique_ptr<CrossRows> rows; // none: the column
    double* out = nullptr;           // the samples (the lane's own values or work)
    std::vector<double> work;        // where out is not the lane's values
};

// A straight column of one run met line by line: its samples k, k + step,
// .. before end, each the pixels xa .. xb of its line (none where xa > xb),
// the samples above the image skipped; the line of sample k, the step of
// the line from one sample to the next, and the samples written.
struct Stream
{
    int32_t k, end, step;
    int32_t xa = 0, xb = -1;
    int64_t y = 0, dy = 0;
    double* out = nullptr;
};

} // namespace

int32_t ImageGet1D::GetImageData(LaneRegion& region, double* values, int32_t count,
                                 XProgress* progress)
{
    auto* lane = dynamic_cast<LineLaneRegion*>(&region);
    if (!lane || lane->size() == 0) return lane ? 1 : 0;
    m_clip = ImageRect();
    const LanePlan plan = PlanLane(*lane);
    std::vector<double> work;
    try {
        work.assign(size_t(plan.maxAlong) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_progress = progress;
    m_progressCount = 0;
    if (progress) {
        progress->SetMaximum(int32_t(std::min<int64_t>(plan.total, INT32_MAX)));
        progress->SetValue(0);
    }
    const ProfilePixels::Source src(m_data);
    const Adding how = HowToAdd(m_data, src);
    const double width = 2.0 * lane->GetWidth() + 1.0;
    m_position = lane->Pos(0);
    for (size_t i = 0; i < plan.segs.size(); ++i) {
        const Corners& c = plan.segs[i];
        std::fill(work.begin(), work.begin() + c.along + 1, 0.0);
        if (src.table && !m_clip.IsEmpty())
            ProfilePixels::WithReader(m_data, [&](const auto& reader) {
                WalkSegment(src, reader, how, m_clip, c.p0, c.p1, c.p2, work.data(), progress);
            });
        PutSegment(*lane, i, c, work.data(), width, values, count);
        m_position = lane->Pos(i + 1);
    }
    m_progress = nullptr;
    return GeometryRounding::TruncateTowardZero(m_position + 1.5);
}

bool ImageGet1D::GetImageDataOfLanes(const GrayScaleImageRawData& data, std::vector<LaneJob>& jobs,
                                     XProgress* progress)
{
    const int32_t w = data.IsValid() ? data.GetDataWidth() : 0;
    const int32_t h = data.IsValid() ? data.GetDataHeight() : 0;
    const T_RECTANGLE<int32_t> clip =
        w > 0 && h > 0
            ? T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1)
            : T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    const ProfilePixels::Source src(data);
    const Adding how = HowToAdd(data, src);
    const bool sampling = src.table && !clip.IsEmpty();
    const int32_t lanes = VectorLanes(data);

    std::vector<LanePlan> plans(jobs.size());
    std::vector<PassSegment> pass;
    std::vector<Stream> streams;
    std::vector<size_t> byFirstRow; // the line-by-line segments by their first row
    int64_t walked = 0;
    try {
        // Every segment that sums a cross line at each sample goes in the
        // pass; the others are walked lane by lane afterwards.
        for (size_t j = 0; j < jobs.size(); ++j) {
            auto* lane = dynamic_cast<LineLaneRegion*>(jobs[j].lane);
            if (!lane || lane->size() == 0) continue;
            plans[j] = PlanLane(*lane);
            for (size_t i = 0; i < plans[j].segs.size(); ++i) {
                const Corners& c = plans[j].segs[i];
                if (!sampling || !CrossesLines(c) || g_generalPath) {
                    ++walked;
                    continue;
                }
                PassSegment seg;
                seg.job = j;
                seg.seg = i;
                const std::vector<Run> runs = Runs(Walk4(c.p0, c.p1));
                if (c.p0.X() == c.p2.X() && runs.size() == 1) {
                    seg.samples = c.along + 1;
                    const Run& run = runs[0];
                    const int32_t sy = c.p2.Y() > c.p0.Y() ? 1 : c.p2.Y() < c.p0.Y() ? -1 : 0;
                    const bool up = sy < 0;
                    Stream st = up ? Stream{seg.samples - 1, -1, -1} : Stream{0, seg.samples, 1};
                    const int64_t x0 = int64_t(c.p0.X()) + run.dx;
                    int32_t t0 = 0, t1 = 0;
                    if (ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) {
                        st.xa = int32_t(run.step > 0 ? x0 + t0 : x0 - (t1 - 1));
                        st.xb = int32_t(run.step > 0 ? x0 + t1 - 1 : x0 - t0);
                    }
                    // The samples on lines above the image read nothing.
                    const int64_t y0 = int64_t(c.p0.Y()) + run.dy;
                    while (st.k != st.end && y0 + int64_t(st.k) * sy < clip.Top())
                        st.k += st.step;
                    st.y = y0 + int64_t(st.k) * sy;
                    st.dy = int64_t(sy) * st.step; // +1, or 0 for one sample
                    streams.push_back(st);
                } else {
                    seg.rows =
                        std::make_unique<CrossRows>(c.p0, c.p1, c.p2, clip, how, false, lanes);
                    seg.samples = seg.rows->Samples();
                    if (seg.rows->HasRows()) byFirstRow.push_back(pass.size());
                }
                pass.push_back(std::move(seg));
            }
        }
        size_t column = 0;
        for (PassSegment& seg : pass) {
            LaneJob& job = jobs[seg.job];
            const LineLaneRegion& lane = static_cast<const LineLaneRegion&>(*job.lane);
            const int64_t n = int64_t(lane.Pos(1)) - lane.Pos(0) + 1;
            if (lane.size() == 2 && lane.Pos(0) == 0 && n == seg.samples && n <= job.count) {
                // A lane of one segment as long as its samples: summed into
                // its own values (zeros, as the caller gives them) and
                // resampled there.
                seg.out = job.values;
            } else {
                seg.work.assign(size_t(seg.samples), 0.0);
                seg.out = seg.work.data();
            }
            if (!seg.rows) streams[column++].out = seg.out;
        }
        std::stable_sort(byFirstRow.begin(), byFirstRow.end(), [&](size_t a, size_t b) {
            return pass[a].rows->FirstRow() < pass[b].rows->FirstRow();
        });
    } catch (const std::bad_alloc&) {
        for (LaneJob& job : jobs)
            job.result = 0;
        return false;
    }

    if (progress) {
        progress->SetMaximum(int32_t(std::min<int64_t>(int64_t(h) + walked, INT32_MAX)));
        progress->SetValue(0);
    }
    if (!streams.empty() || !byFirstRow.empty())
        ProfilePixels::WithReader(data, [&](const auto& reader) {
            // Band by band of rows, every segment that reads them: the
            // columns line by line, then each segment met line by line whose
            // rows have begun and not yet ended, over its rows of the band in
            // one go. In memory a band is kBand lines, all at hand at once;
            // behind the line cache it is one line (the cache is not made to
            // hold more). A line is asked for only where a segment reads it.
            constexpr int32_t kBand = 32;
            const int32_t band = data.IsInMemory() ? kBand : 1;
            const void* lines[kBand] = {};
            bool asked[kBand] = {};
            int32_t top = clip.Top();
            const auto lineAt = [&](int32_t y) {
                const int32_t i = y - top;
                if (!asked[i]) {
                    lines[i] = src.Line(y);
                    asked[i] = true;
                }
                return lines[i];
            };
            std::vector<PassSegment*> active;
            size_t next = 0;
            for (; top <= clip.Bottom(); top += band) {
                const int32_t bottom =
                    int32_t(std::min<int64_t>(int64_t(top) + band - 1, clip.Bottom()));
                std::fill(asked, asked + band, false);
                for (int32_t y = top; y <= bottom; ++y)
                    for (Stream& st : streams) {
                        // Down a column: at most one sample per line, the
                        // same pixels of each, the lines one after another.
                        if (st.k == st.end || st.y != y) continue;
                        const int32_t k = st.k;
                        st.k += st.step;
                        st.y += st.dy;
                        const void* line = lineAt(y);
                        if (!line || st.xa > st.xb) continue;
                        // The sample's one sum, added to its zero: the
                        // sample is written, not read first.
                        if (how.linear)
                            st.out[k] =
                                0.0 +
                                (how.a * double(uint64_t(uint32_t(st.xb - st.xa + 1))) +
                                 how.b * double(SumRunLevels(src, reader, line, st.xa, st.xb)));
                        else
                            st.out[k] = 0.0 + SumRun(src, reader, line, st.xa, st.xb);
                    }
                while (next < byFirstRow.size() &&
                       pass[byFirstRow[next]].rows->FirstRow() <= bottom)
                    active.push_back(&pass[byFirstRow[next++]]);
                if (!active.empty()) {
                    size_t kept = 0;
                    for (PassSegment* seg : active) {
                        CrossRows& rows = *seg->rows;
                        rows.AddRows(src, reader, seg->out, std::max(top, rows.FirstRow()),
                                     std::min(bottom, rows.LastRow()), lineAt);
                        if (rows.LastRow() > bottom) active[kept++] = seg;
                    }
                    active.resize(kept);
                }
                if (progress) progress->IncrProgress(bottom - top + 1);
            }
        });
    for (PassSegment& seg : pass)
        if (seg.rows) seg.rows->Finish(seg.out);

    // Each lane's segments, walked or from the pass, resampled to the
    // lane's positions.
    std::vector<double> work;
    size_t next = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        LaneJob& job = jobs[j];
        auto* lane = dynamic_cast<LineLaneRegion*>(job.lane);
        job.result = lane ? 1 : 0;
        if (!lane || lane->size() == 0) continue;
        const double width = 2.0 * lane->GetWidth() + 1.0;
        for (size_t i = 0; i < plans[j].segs.size(); ++i) {
            const Corners& c = plans[j].segs[i];
            double* samples = nullptr;
            if (next < pass.size() && pass[next].job == j && pass[next].seg == i) {
                samples = pass[next++].out;
            } else {
                try {
                    work.assign(size_t(c.along) + 1, 0.0);
                } catch (const std::bad_alloc&) {
                    job.result = 0;
                    break;
                }
                if (sampling)
                    ProfilePixels::WithReader(data, [&](const auto& reader) {
                        WalkSegment(src, reader, how, clip, c.p0, c.p1, c.p2, work.data(), nullptr);
                    });
                if (progress) progress->IncrProgress(1);
                samples = work.data();
            }
            PutSegment(*lane, i, c, samples, width, job.values, job.count);
        }
        if (job.result != 0)
            job.result =
                GeometryRounding::TruncateTowardZero(double(lane->Pos(lane->size() - 1)) + 1.5);
    }
    return true;
}

void ImageGet1D::AddDisplayPoint(int32_t x, int32_t y)
{
    const int64_t at = int64_t(m_alongPos) - m_startPos;
    if (Inside(x, y) && at >= 0 && at < m_workCount)
        m_work[at] += GetDisplayValue(T_POINT<short>(short(x), short(y)));
    ++m_alongPos;
}

void ImageGet1D::AddCrossPoint(int32_t x, int32_t y)
{
    const int32_t dx = m_p2.X() - m_p0.X(), dy = m_p2.Y() - m_p0.Y();
    m_alongPos = m_startPos;
    LineDDA(x, y, x + dx, y + dy, static_cast<LineDDAProc>(&ImageGet1D::AddDisplayPoint), this);
    const int64_t at = int64_t(m_alongPos) - m_startPos;
    if (Inside(x + dx, y + dy) && at >= 0 && at < m_workCount)
        m_work[at] += GetDisplayValue(T_POINT<short>(short(x + dx), short(y + dy)));
}

int32_t ImageGet1D::GetDisplayData(LaneRegion& region, double* values, int32_t count)
{
    auto* lane = dynamic_cast<LineLaneRegion*>(&region);
    if (!lane) return 0;
    const T_RECTANGLE<short>& d = m_output.GetDeviceDataRect();
    m_clip = d.IsEmpty() ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY,
                                                T_RECTANGLE<int32_t>::EMPTY)
                         : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    const double width = 2.0 * lane->GetWidth() + 1.0;
    m_position = 0.0;
    std::vector<double> seg;
    for (int i = 0; i + 1 < int(lane->size()); ++i) {
        lane->GetVertices(i, m_p0, m_p1, m_p2, m_p3);
        const int64_t s = GeometryRounding::RoundHalfAway(m_position);
        const int32_t nAlong = int32_t(std::max(std::llabs(int64_t(m_p0.X()) - m_p2.X()),
                                                std::llabs(int64_t(m_p0.Y()) - m_p2.Y())));
        const int32_t nAcross = int32_t(std::max(std::llabs(int64_t(m_p0.X()) - m_p1.X()),
                                                 std::llabs(int64_t(m_p0.Y()) - m_p1.Y())));
        const double len = std::hypot(double(m_p0.X()) - m_p2.X(), double(m_p0.Y()) - m_p2.Y());
        const int32_t lr = GeometryRounding::RoundHalfAway(len);
        // The segment's values worked on a copy of the array's part from s,
        // so that no position outside the array is touched.
        const int32_t n = std::max(nAlong, lr) + 1;
        seg.assign(size_t(n), 0.0);
        for (int32_t j = 1; j < n; ++j)
            if (s + j >= 0 && s + j < count) seg[size_t(j)] = values[s + j];
        m_work = seg.data();
        m_workCount = n;
        m_startPos = 0;
        LineDDA(m_p0.X(), m_p0.Y(), m_p1.X(), m_p1.Y(),
                static_cast<LineDDAProc>(&ImageGet1D::AddCrossPoint), this);
        AddCrossPoint(m_p1.X(), m_p1.Y());
        ExpandInterpol(seg.data(), lr + 1, nAlong + 1, width / (double(nAcross) + 1.0));
        for (int32_t j = 0; j < n; ++j)
            if (s + j >= 0 && s + j < count) values[s + j] = seg[size_t(j)];
        m_work = nullptr;
        m_workCount = 0;
        m_position += len;
    }
    return GeometryRounding::TruncateTowardZero(m_position + 1.5);
}

template <class Get>
int32_t ImageGet1D::BandSum(const T_RECTANGLE<int32_t>& clip, int32_t cx, int32_t cy, int32_t hx,
                            int32_t hy, double* out, bool horizontal, Get&& get) const
{
    if (hx < 0 || hy < 0 || !out) return 0;
    const int64_t n = horizontal ? 2 * int64_t(hy) + 1 : 2 * int64_t(hx) + 1;
    std::fill(out, out + n, 0.0);
    if (clip.IsEmpty()) return 0;
    const int64_t x0 = std::max<int64_t>(int64_t(cx) - hx, clip.Left());
    const int64_t x1 = std::min<int64_t>(int64_t(cx) + hx, clip.Right());
    const int64_t y0 = std::max<int64_t>(int64_t(cy) - hy, clip.Top());
    const int64_t y1 = std::min<int64_t>(int64_t(cy) + hy, clip.Bottom());
    if (x0 > x1 || y0 > y1) return 0;
    const int64_t ox = int64_t(cx) - hx, oy = int64_t(cy) - hy;
    for (int64_t y = y0; y <= y1; ++y)
        get(int32_t(y), int32_t(x0), int32_t(x1), horizontal ? out + (y - oy) : out + (x0 - ox));
    return int32_t(horizontal ? y1 - y0 + 1 : x1 - x0 + 1);
}

int32_t ImageGet1D::GetImageHorzSum(const T_POINT<int32_t>& c, int32_t hx, int32_t hy, double* out)
{
    m_clip = ImageRect();
    const ProfilePixels::Source src(m_data);
    return BandSum(m_clip, c.X(), c.Y(), hx, hy, out, true,
                   [&](int32_t y, int32_t xa, int32_t xb, double* row) {
                       const void* line = src.table ? src.Line(y) : nullptr;
                       if (!line) return;
                       ProfilePixels::WithReader(
                           m_data, [&](const auto& r) { *row += SumRun(src, r, line, xa, xb); });
                   });
}

int32_t ImageGet1D::GetImageVertSum(const T_POINT<int32_t>& c, int32_t hx, int32_t hy, double* out)
{
    m_clip = ImageRect();
    const ProfilePixels::Source src(m_data);
    return BandSum(m_clip, c.X(), c.Y(), hx, hy, out, false,
                   [&](int32_t y, int32_t xa, int32_t xb, double* cols) {
                       const void* line = src.table ? src.Line(y) : nullptr;
                       if (!line) return;
                       ProfilePixels::WithReader(m_data, [&](const auto& r) {
                           AddRun(src, r, line, xa, 1, 0, xb - xa + 1, cols);
                       });
                   });
}

int32_t ImageGet1D::GetDisplayHorzSum(const T_POINT<short>& c, int32_t hx, int32_t hy, double* out)
{
    const T_RECTANGLE<short>& d = m_output.GetDeviceDataRect();
    const T_RECTANGLE<int32_t> clip =
        d.IsEmpty()
            ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
            : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    return BandSum(clip, c.X(), c.Y(), hx, hy, out, true,
                   [&](int32_t y, int32_t xa, int32_t xb, double* row) {
                       for (int32_t x = xa; x <= xb; ++x)
                           *row += GetDisplayValue(T_POINT<short>(short(x), short(y)));
                   });
}

int32_t ImageGet1D::GetDisplayVertSum(const T_POINT<short>& c, int32_t hx, int32_t hy, double* out)
{
    const T_RECTANGLE<short>& d = m_output.GetDeviceWorkRect();
    const T_RECTANGLE<int32_t> clip =
        d.IsEmpty()
            ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
            : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    return BandSum(clip, c.X(), c.Y(), hx, hy, out, false,
                   [&](int32_t y, int32_t xa, int32_t xb, double* cols) {
                       for (int32_t x = xa; x <= xb; ++x)
                           cols[x - xa] += GetDisplayValue(T_POINT<short>(short(x), short(y)));
                   });
}

double ImageGet1D::GetRawValue(const T_POINT<int32_t>& point) const
{
    return m_data.IsValid() ? m_data.GetPixelActivity(point) : 0.0;
}

double ImageGet1D::GetDisplayValue(const T_POINT<short>& point) const
{
    return GetRawValue(m_output.toRaw(point));
}
