/*
 * Counts levels and gathers sums and moments over runs of 8- and 16-bit pixels, each level bounded
 * to top. Counting is plain C++ everywhere; the sums and moments are built with SSE2 vectors where
 * the compiler offers them and with scalar loops otherwise, giving the same integers. The vector
 * loops take whole steps, empty any 32-bit lanes into 64-bit ones before they can overflow, and
 * leave the last few pixels to scalar code. Nothing is kept between calls: counting adds to the
 * caller's table, so one histogram can grow over many runs, and the caller clears it first.
 */
#include "image/raw/level_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LevelKernels {

namespace {

// From this many pixels on, four tables of 8-bit counts pay for clearing
// and merging them.
constexpr int32_t kTablesFrom = 512;

// The moments of p[0 .. n - 1] pixel by pixel, added to m.
template <class T> void AddMomentsOf(const T* p, int32_t n, uint32_t top, Moments& m)
{
    uint64_t s = 0, q = 0;
    // Starting from the bounds already in m lets this loop continue where a vector loop ended. In
    // a fresh m the first value replaces both UINT32_MAX and 0.
    uint32_t lo = m.min, hi = m.max;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = std::min<uint32_t>(p[i], top);
        s += v;
        q += uint64_t(v) * v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    m.sum += s;
    m.squares += q;
    m.min = lo;
    m.max = hi;
}

} // namespace

void CountLevels(const uint8_t* p, int32_t n, uint32_t top, uint32_t* counts)
{
    if (n <= 0) return;
    if (n >= kTablesFrom) {
        // Neighbours go to different tables: a run of equal values makes four
        // chains of increments instead of one.
        uint32_t t[4][256];
        // Only the local tables are cleared. The caller's counts may already hold earlier runs and
        // are added to below.
        std::memset(t, 0, sizeof t);
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++t[0][p[i]];
            ++t[1][p[i + 1]];
            ++t[2][p[i + 2]];
            ++t[3][p[i + 3]];
        }
        // Up to three pixels are left over: 515 pixels make 128 rounds of four and three single
        // steps.
        for (; i < n; ++i)
            ++t[0][p[i]];
        // The tables are indexed by the unbounded byte, so top is applied once per entry here
        // instead of once per pixel. With top = 200 the entries 200 to 255 all fold into
        // counts[200]; with top = 255 or more, rest is entry 255 alone.
        const uint32_t last = std::min<uint32_t>(top, 255);
        for (uint32_t v = 0; v < last; ++v)
            counts[v] += t[0][v] + t[1][v] + t[2][v] + t[3][v];
        uint32_t rest = 0;
        for (uint32_t v = last; v < 256; ++v)
            rest += t[0][v] + t[1][v] + t[2][v] + t[3][v];
        counts[last] += rest;
        return;
    }
    // A byte cannot exceed 255, so such a top needs no comparison per pixel.
    if (top >= 255) {
        for (int32_t i = 0; i < n; ++i)
            ++counts[p[i]];
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t v = p[i];
            ++counts[v < top ? v : top];
        }
    }
}

void CountLevels(const uint16_t* p, int32_t n, uint32_t top, uint32_t* counts)
{
    // Tables of 65,536 counts cost more to clear and merge than they save:
    // one table, four increments an iteration.
    int32_t i = 0;
    // No 16-bit value can exceed this top, so the values index counts directly; counts then needs
    // all 65,536 entries.
    if (top >= 65535) {
        for (; i + 4 <= n; i += 4) {
            ++counts[p[i]];
            ++counts[p[i + 1]];
            ++counts[p[i + 2]];
            ++counts[p[i + 3]];
        }
        for (; i < n; ++i)
            ++counts[p[i]];
        return;
    }
    // Bounding before indexing keeps every access within counts[0 .. top]: with top = 4,095 a
    // pixel of 5,000 counts in entry 4,095.
    const auto bound = [top](uint32_t v) { return v < top ? v : top; };
    for (; i + 4 <= n; i += 4) {
        ++counts[bound(p[i])];
        ++counts[bound(p[i + 1])];
        ++counts[bound(p[i + 2])];
        ++counts[bound(p[i + 3])];
    }
    for (; i < n; ++i)
        ++counts[bound(p[i])];
}

#if defined(__SSE2__)

uint64_t SumLevels(const uint8_t* p, int32_t n, uint32_t top)
{
    if (n <= 0) return 0;
    const uint8_t bound = uint8_t(std::min<uint32_t>(top, 255));
    // The cast to char changes the type, not the bits: 200 stays the byte 0xC8, and _mm_min_epu8
    // compares bytes as unsigned.
    const __m128i limit = _mm_set1_epi8(char(bound));
    const __m128i zero = _mm_setzero_si128();
    // Sums of absolute differences from 0: eight bytes into each 64-bit lane.
    __m128i a0 = zero, a1 = zero;
    int32_t i = 0;
    // Each step adds at most 8 x 255 = 2,040 to a 64-bit lane, so these sums need no emptying in
    // between. The loads are unaligned, so p may start anywhere.
    for (; i + 32 <= n; i += 32) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_min_epu8(v0, limit), zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_min_epu8(v1, limit), zero));
    }
    const __m128i a = _mm_add_epi64(a0, a1);
    // The low lane can be read directly; the high one is first moved down by the unpack.
    uint64_t s =
        uint64_t(_mm_cvtsi128_si64(a)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
    for (; i < n; ++i)
        s += std::min(p[i], bound);
    return s;
}

uint64_t SumLevels(const uint16_t* p, int32_t n, uint32_t top)
{
    if (n <= 0) return 0;
    // The minimum comes before the cast, which alone would cut a top of 70,000 down to 4,464.
    const uint16_t bound = uint16_t(std::min<uint32_t>(top, 65535));
    const __m128i limit = _mm_set1_epi16(short(bound));
    const __m128i zero = _mm_setzero_si128();
    __m128i wide = zero; // two 64-bit lanes
    int32_t i = 0;
    // Each round takes one block of whole steps. With 1,000 pixels left, & ~15 makes a block of
    // 992, and the last eight go to the scalar loop.
    while (i + 16 <= n) {
        // 32-bit lanes take four values of at most 65,535 per step: 8,192
        // steps stay below 2^31.
        const int32_t end = i + std::min<int32_t>((n - i) & ~15, 8192 * 16);
        __m128i a0 = zero, a1 = zero;
        for (; i < end; i += 16) {
            __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            // min(v, bound) = v - (v - bound, saturated at 0).
            v0 = _mm_sub_epi16(v0, _mm_subs_epu16(v0, limit));
            v1 = _mm_sub_epi16(v1, _mm_subs_epu16(v1, limit));
            // Interleaving with zero widens the unsigned 16-bit values to 32 bits. A lane of a0
            // thus gains two values a step, and a1 the same.
            a0 = _mm_add_epi32(
                a0, _mm_add_epi32(_mm_unpacklo_epi16(v0, zero), _mm_unpackhi_epi16(v0, zero)));
            a1 = _mm_add_epi32(
                a1, _mm_add_epi32(_mm_unpacklo_epi16(v1, zero), _mm_unpackhi_epi16(v1, zero)));
        }
        const __m128i a = _mm_add_epi32(a0, a1);
        // The 32-bit lanes are widened the same way, with zeros as upper halves, and a0 and a1
        // start again from 0 in the next block.
        wide = _mm_add_epi64(
            wide, _mm_add_epi64(_mm_unpacklo_epi32(a, zero), _mm_unpackhi_epi32(a, zero)));
    }
    uint64_t s = uint64_t(_mm_cvtsi128_si64(wide)) +
                 uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
    for (; i < n; ++i)
        s += std::min(p[i], bound);
    return s;
}

Moments MomentsOf(const uint8_t* p, int32_t n, uint32_t top)
{
    Moments m;
    if (n <= 0) return m;
    const uint8_t bound = uint8_t(std::min<uint32_t>(top, 255));
    const __m128i limit = _mm_set1_epi8(char(bound));
    const __m128i zero = _mm_setzero_si128();
    // The opposite ends of the range, so that the first vector replaces both.
    __m128i lo = _mm_set1_epi8(char(0xFF)), hi = zero;
    __m128i sum = zero, squares = zero; // 64-bit lanes
    int32_t i = 0;
    while (i + 16 <= n) {
        // 32-bit lanes of squares take at most 4 x 255^2 a step: 8,192
        // steps stay below 2^32.
        const int32_t end = i + std::min<int32_t>((n - i) & ~15, 8192 * 16);
        __m128i q = zero;
        for (; i < end; i += 16) {
            const __m128i v =
                _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), limit);
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, v);
            sum = _mm_add_epi64(sum, _mm_sad_epu8(v, zero));
            // The bytes become 16-bit lanes for the multiply-add, which reads them as signed; 255
            // at most fits. Each madd lane is the sum of two squares.
            const __m128i a = _mm_unpacklo_epi8(v, zero), b = _mm_unpackhi_epi8(v, zero);
            q = _mm_add_epi32(q, _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b)));
        }
        squares = _mm_add_epi64(
            squares, _mm_add_epi64(_mm_unpacklo_epi32(q, zero), _mm_unpackhi_epi32(q, zero)));
    }
    // With fewer than 16 pixels no vector was taken: m keeps its defaults and the scalar loop does
    // all the work.
    if (i > 0) {
        alignas(16) uint8_t l[16], h[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
        m.min = *std::min_element(l, l + 16);
        m.max = *std::max_element(h, h + 16);
        m.sum = uint64_t(_mm_cvtsi128_si64(sum)) +
                uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
        m.squares = uint64_t(_mm_cvtsi128_si64(squares)) +
                    uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(squares, squares)));
    }
    // Adds the up to 15 remaining pixels to the sums and extends min and max; with none left it
    // changes nothing.
    AddMomentsOf(p + i, n - i, bound, m);
    return m;
}

Moments MomentsOf(const uint16_t* p, int32_t n, uint32_t top)
{
    Moments m;
    if (n <= 0) return m;
    const uint16_t bound = uint16_t(std::min<uint32_t>(top, 65535));
    const __m128i limit = _mm_set1_epi16(short(bound));
    const __m128i zero = _mm_setzero_si128();
    // SSE2 compares and multiplies 16-bit lanes as signed numbers: values
    // are taken less 32,768 (the top bit flipped), and pairs of them are
    // added into 32-bit lanes by a multiply-add with 1.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    // Bounds in flipped form: 0x7FFF stands for 65,535 and 0x8000 for 0.
    __m128i lo = _mm_set1_epi16(0x7FFF), hi = flip;
    __m128i sum = zero, squaresLow = zero, squaresHigh = zero; // 64-bit lanes
    const bool bounded = bound < 65535;
    // Reads the 32-bit lanes as unsigned, so signed sums must have their bias added before they
    // come here.
    const auto widen = [zero](__m128i a) {
        return _mm_add_epi64(_mm_unpacklo_epi32(a, zero), _mm_unpackhi_epi32(a, zero));
    };
    int32_t i = 0;
    while (i + 8 <= n) {
        // A step adds at most 2 x 65,535 less 65,536 to a lane, at least
        // -65,536: 16,384 steps stay inside 32 signed bits, and the lane
        // plus 65,536 a step (the values' true sum) inside 32 unsigned bits.
        const int32_t steps = std::min<int32_t>((n - i) / 8, 16384);
        const int32_t end = i + 8 * steps;
        __m128i s = zero, ql = zero, qh = zero;
        for (; i < end; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // min(v, bound) = v - (v - bound, saturated at 0).
            if (bounded) v = _mm_sub_epi16(v, _mm_subs_epu16(v, limit));
            const __m128i f = _mm_xor_si128(v, flip);
            lo = _mm_min_epi16(lo, f);
            hi = _mm_max_epi16(hi, f);
            s = _mm_add_epi32(s, _mm_madd_epi16(f, ones));
            // v^2 = 65,536 high + low: the two halves summed apart.
            const __m128i low = _mm_xor_si128(_mm_mullo_epi16(v, v), flip);
            // Both halves are unsigned, so they are flipped like the values before the signed
            // multiply-add. For v = 300 the square 90,000 is 1 x 65,536 + 24,464.
            const __m128i high = _mm_xor_si128(_mm_mulhi_epu16(v, v), flip);
            ql = _mm_add_epi32(ql, _mm_madd_epi16(low, ones));
            qh = _mm_add_epi32(qh, _mm_madd_epi16(high, ones));
        }
        // Gives back the 2 x 32,768 that each step took from a lane. The pair 40,000 and 10 enters
        // as 7,232 - 32,758 = -25,526, and adding 65,536 makes 40,010.
        const __m128i bias = _mm_set1_epi32(int32_t(uint32_t(steps) << 16));
        sum = _mm_add_epi64(sum, widen(_mm_add_epi32(s, bias)));
        squaresLow = _mm_add_epi64(squaresLow, widen(_mm_add_epi32(ql, bias)));
        squaresHigh = _mm_add_epi64(squaresHigh, widen(_mm_add_epi32(qh, bias)));
    }
    if (i > 0) {
        alignas(16) int16_t l[8], h[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
        // Undoes the flip: the signed -32,768 is level 0 again.
        m.min = uint32_t(*std::min_element(l, l + 8) + 32768);
        m.max = uint32_t(*std::max_element(h, h + 8) + 32768);
        const auto total = [](__m128i a) {
            return uint64_t(_mm_cvtsi128_si64(a)) +
                   uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
        };
        m.sum = total(sum);
        // Puts the squares together from their halves; the shift restores the weight of 65,536 of
        // the high ones.
        m.squares = (total(squaresHigh) << 16) + total(squaresLow);
    }
    AddMomentsOf(p + i, n - i, bound, m);
    return m;
}

#else

namespace {

template <class T> uint64_t Sum(const T* p, int32_t n, uint32_t top)
{
    // ~T(0) is computed as an int, -1; the cast back to T makes it 255 or 65,535, the largest
    // value of the type.
    const T bound = T(std::min<uint32_t>(top, T(~T(0))));
    // Four partial sums, so that an addition need not wait for the one before it. For n <= 0 both
    // loops are skipped and the result is 0.
    uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += std::min(p[i], bound);
        s1 += std::min(p[i + 1], bound);
        s2 += std::min(p[i + 2], bound);
        s3 += std::min(p[i + 3], bound);
    }
    for (; i < n; ++i)
        s0 += std::min(p[i], bound);
    return s0 + s1 + s2 + s3;
}

} // namespace

uint64_t SumLevels(const uint8_t* p, int32_t n, uint32_t top)
{
    return Sum(p, n, top);
}

uint64_t SumLevels(const uint16_t* p, int32_t n, uint32_t top)
{
    return Sum(p, n, top);
}

Moments MomentsOf(const uint8_t* p, int32_t n, uint32_t top)
{
    Moments m;
    // For n <= 0 nothing is added and m keeps its defaults, as in the vector version.
    AddMomentsOf(p, n, std::min<uint32_t>(top, 255), m);
    return m;
}

Moments MomentsOf(const uint16_t* p, int32_t n, uint32_t top)
{
    Moments m;
    AddMomentsOf(p, n, std::min<uint32_t>(top, 65535), m);
    return m;
}

#endif

} // namespace LevelKernels
