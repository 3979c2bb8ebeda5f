#include "array/quantify/image_calc_area.h"

#include "image/raw/level_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Levels are compared as signed 16-bit numbers with the top bit flipped,
// which keeps their order.
#if defined(__SSE2__)

const __m128i kFlip = _mm_set1_epi16(short(0x8000));

uint32_t Lanes(__m128i counts)
{
    // Eight 16-bit counts into four 32-bit sums, then one.
    __m128i s = _mm_madd_epi16(counts, _mm_set1_epi16(1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(s));
}

// How many of p[0 .. n - 1] lie above x.
size_t CountAbove(const uint16_t* p, size_t n, uint16_t x)
{
    const __m128i limit = _mm_xor_si128(_mm_set1_epi16(short(x)), kFlip);
    size_t above = 0, i = 0;
    while (i + 8 <= n) {
        // A 16-bit lane counts at most 32,767 steps.
        const size_t end = i + std::min<size_t>((n - i) & ~size_t(7), size_t(8) * 32767);
        __m128i c = _mm_setzero_si128();
        for (; i < end; i += 8) {
            const __m128i v =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), kFlip);
            c = _mm_sub_epi16(c, _mm_cmpgt_epi16(v, limit));
        }
        above += Lanes(c);
    }
    for (; i < n; ++i)
        above += p[i] > x ? 1 : 0;
    return above;
}

// The smallest and the largest of p[0 .. n - 1] (n > 0).
void Range(const uint16_t* p, size_t n, uint16_t& lo, uint16_t& hi)
{
    size_t i = 0;
    uint16_t a = 0xFFFF, b = 0;
    if (n >= 8) {
        __m128i mn = _mm_set1_epi16(0x7FFF), mx = _mm_set1_epi16(short(0x8000));
        for (; i + 8 <= n; i += 8) {
            const __m128i v =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), kFlip);
            mn = _mm_min_epi16(mn, v);
            mx = _mm_max_epi16(mx, v);
        }
        alignas(16) uint16_t l[8], h[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(mn, kFlip));
        _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_xor_si128(mx, kFlip));
        for (int k = 0; k < 8; ++k) {
            a = std::min(a, l[k]);
            b = std::max(b, h[k]);
        }
    }
    for (; i < n; ++i) {
        a = std::min(a, p[i]);
        b = std::max(b, p[i]);
    }
    lo = a;
    hi = b;
}

// The smallest of p[0 .. n - 1] above x (0xFFFF when none is).
uint16_t SmallestAbove(const uint16_t* p, size_t n, uint16_t x)
{
    const __m128i limit = _mm_xor_si128(_mm_set1_epi16(short(x)), kFlip);
    const __m128i none = _mm_set1_epi16(0x7FFF);
    __m128i mn = none;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), kFlip);
        const __m128i above = _mm_cmpgt_epi16(v, limit);
        mn =
            _mm_min_epi16(mn, _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, none)));
    }
    alignas(16) uint16_t l[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(mn, kFlip));
    uint16_t m = 0xFFFF;
    for (int k = 0; k < 8; ++k)
        m = std::min(m, l[k]);
    for (; i < n; ++i)
        if (p[i] > x) m = std::min(m, p[i]);
    return m;
}

#else

size_t CountAbove(const uint16_t* p, size_t n, uint16_t x)
{
    size_t above = 0;
    for (size_t i = 0; i < n; ++i)
        above += p[i] > x ? 1 : 0;
    return above;
}

void Range(const uint16_t* p, size_t n, uint16_t& lo, uint16_t& hi)
{
    uint16_t a = 0xFFFF, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = std::min(a, p[i]);
        b = std::max(b, p[i]);
    }
    lo = a;
    hi = b;
}

uint16_t SmallestAbove(const uint16_t* p, size_t n, uint16_t x)
{
    uint16_t m = 0xFFFF;
    for (size_t i = 0; i < n; ++i)
        if (p[i] > x) m = std::min(m, p[i]);
    return m;
}

#endif

// Half of 2^53, below which every whole number is a double: the margin
// covers the rounding of the bound's own product.
constexpr double kExactUpTo = 4503599627370496.0;

} // namespace

void ImageCalcLineBuffer::SelectLevels(const uint16_t* levels, size_t n, size_t k, uint16_t& first,
                                       uint16_t& second)
{
    // The smallest x with more than k levels at or below it, by bisection
    // between the smallest and the largest level; at hi there are always
    // more than k.
    uint16_t low = 0, high = 0;
    Range(levels, n, low, high);
    uint32_t lo = low, hi = high;
    size_t atHi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const size_t atMost = n - CountAbove(levels, n, uint16_t(mid));
        if (atMost > k) {
            hi = mid;
            atHi = atMost;
        } else {
            lo = mid + 1;
        }
    }
    first = uint16_t(hi);
    second = atHi > k + 1 ? first : SmallestAbove(levels, n, first);
}

ImageCalcLineBuffer::~ImageCalcLineBuffer() = default;

bool ImageCalcLineBuffer::ActivityIsMonotone(const GrayScaleImageRawData& data)
{
    bool rising = true, falling = true;
    for (int32_t l = 1; l <= data.GetMaxLevel() && (rising || falling); ++l) {
        const double a = data.GetLevelActivity(l - 1), b = data.GetLevelActivity(l);
        rising = rising && a <= b;
        falling = falling && a >= b;
    }
    return rising || falling;
}

bool ImageCalcLineBuffer::GetFirst(ImageLineSegment& segment)
{
    m_values.clear();
    m_levels.clear();
    m_table = nullptr;
    m_lastByLine = false;
    m_lastKept = 0;
    m_lineOff = false;
    m_lineTable = nullptr;
    m_lineTop = -1;
    m_count = 0;
    m_sum = 0;
    m_sumOfSquares = 0;
    m_median = 0;
    m_levelCount = 0;
    m_levelSum = 0;
    m_levelSquares = 0;
    if (m_medianWanted) {
        const size_t area = size_t(std::max(GetLineList().GetArea(), 0));
        if (m_monotone)
            m_levels.reserve(area);
        else
            m_values.reserve(area);
    }
    return ActivityCalcArea::GetFirst(segment);
}

bool ImageCalcLineBuffer::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    FoldLevels();
    if (m_medianWanted) FinishMedian();
    return false;
}

void ImageCalcLineBuffer::FinishMedian()
{
    if (!m_levels.empty()) {
        if (m_values.empty()) {
            const size_t n = m_levels.size();
            uint16_t a = 0, b = 0;
            if (n == 1) {
                m_median = m_table[m_levels[0]];
            } else if (n % 2 == 0) {
                SelectLevels(m_levels.data(), n, n / 2 - 1, a, b);
                m_median = (m_table[a] + m_table[b]) / 2;
            } else {
                SelectLevels(m_levels.data(), n, n / 2 - 1, a, b);
                m_median = m_table[b];
            }
            return;
        }
        // Pixels were also handed one by one: select among activities.
        for (uint16_t l : m_levels)
            m_values.push_back(m_table[l]);
        m_levels.clear();
    }
    const size_t n = m_values.size();
    if (n == 0) return;
    // The middle value by selection; for an even count its lower neighbour
    // is the largest value below it.
    const auto mid = m_values.begin() + ptrdiff_t(n / 2);
    std::nth_element(m_values.begin(), mid, m_values.end());
    m_median = *mid;
    if (n % 2 == 0) m_median = (*std::max_element(m_values.begin(), mid) + m_median) / 2;
}

void ImageCalcLineBuffer::FoldLevels()
{
    if (m_levelCount == 0) return;
    using Wide = __int128;
    const Wide n = m_levelCount, a = m_line.a, b = m_line.b;
    const Wide sum = Wide(m_levelSum), squares = Wide(m_levelSquares);
    m_sum += double(a * n + b * sum);
    m_sumOfSquares += double(a * a * n + 2 * a * b * sum + b * b * squares);
    m_levelCount = 0;
    m_levelSum = 0;
    m_levelSquares = 0;
}

bool ImageCalcLineBuffer::ByLine(const PixelRun& run)
{
    if (!m_line.integer || m_lineOff) return false;
    const double* table = run.activity;
    const int64_t top = run.maxLevel;
    if (table != m_lineTable || top != m_lineTop) {
        // The line must be the run's table and its levels within 16 bits;
        // the sums of the area then stay within the bound up to this many
        // pixels.
        const int64_t highest = m_line.a + m_line.b * top;
        const double most = double(std::max(std::abs(m_line.a), std::abs(highest)));
        if (top < 0 || top > 0xFFFF || table[0] != double(m_line.a) ||
            table[top] != double(highest)) {
            m_lineOff = true;
            FoldLevels();
            return false;
        }
        m_lineTable = table;
        m_lineTop = top;
        const double squares = std::max(most * most, most);
        m_lineMostPixels =
            squares > 0 ? int64_t(std::min(kExactUpTo / squares, 1e18)) : INT64_MAX / 2;
    }
    if (m_levelCount + int64_t(run.count) > m_lineMostPixels) {
        m_lineOff = true;
        FoldLevels();
        return false;
    }
    return true;
}

bool ImageCalcLineBuffer::LastRunMaxActivity(double& most) const
{
    if (!m_lastByLine) return false;
    most = double(std::max(m_line.a + m_line.b * int64_t(m_lastMin),
                           m_line.a + m_line.b * int64_t(m_lastMax)));
    return true;
}

void ImageCalcLineBuffer::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    // The integer sums first, so that the doubles add in the order of the
    // pixels.
    m_lineOff = true;
    FoldLevels();
    m_lastByLine = false;
    m_lastKept = 0;
    ++m_count;
    m_sum += activity;
    m_sumOfSquares += activity * activity;
    if (m_medianWanted) m_values.push_back(activity);
}

void ImageCalcLineBuffer::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    m_lastByLine = false;
    m_lastKept = 0;
    if (!table || run.count <= 0) return;
    const bool keepLevels =
        m_medianWanted && m_monotone && run.maxLevel <= 0xFFFF && (!m_table || m_table == table);
    if (keepLevels) m_lastKept = run.count;
    if (ByLine(run)) {
        // Short runs (rings, circles) in one inline pass with the levels
        // kept; long ones through the image library's kernel.
        uint64_t sum = 0, squares = 0;
        uint32_t lo = UINT32_MAX, hi = 0;
        // Inlined into every pixel kind's walk (a call a pixel otherwise).
        const auto moments = [&](int32_t level) __attribute__((always_inline))
        {
            const uint32_t v = uint32_t(level);
            sum += v;
            squares += uint64_t(v) * v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        };
        if (keepLevels) {
            m_table = table;
            const size_t first = m_levels.size();
            m_levels.resize(first + size_t(run.count));
            uint16_t* out = m_levels.data() + first;
            // These walks too are inlined whole: moments forced into them
            // makes them too large to be inlined of their own accord.
            run.ForEachLevel([&](int32_t level) __attribute__((always_inline)) {
                moments(level);
                *out++ = uint16_t(level);
            });
        } else if (m_medianWanted) {
            run.ForEachLevel([&](int32_t level) __attribute__((always_inline)) {
                moments(level);
                m_values.push_back(table[level]);
            });
        } else if (run.count >= 32) {
            const LevelKernels::Moments m = run.LevelMoments();
            sum = m.sum;
            squares = m.squares;
            lo = m.min;
            hi = m.max;
        } else {
            run.ForEachLevel(moments);
        }
        m_levelCount += run.count;
        m_levelSum += sum;
        m_levelSquares += squares;
        m_count += run.count;
        m_lastByLine = true;
        m_lastMin = lo;
        m_lastMax = hi;
        return;
    }
    double sum = 0, squares = 0;
    if (keepLevels) {
        m_table = table;
        const size_t first = m_levels.size();
        m_levels.resize(first + size_t(run.count));
        uint16_t* out = m_levels.data() + first;
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            sum += a;
            squares += a * a;
            *out++ = uint16_t(level);
        });
    } else if (m_medianWanted) {
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            sum += a;
            squares += a * a;
            m_values.push_back(a);
        });
    } else {
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            sum += a;
            squares += a * a;
        });
    }
    m_count += run.count;
    m_sum += sum;
    m_sumOfSquares += squares;
}

double ImageCalcLineBuffer::GetDeviation() const
{
    if (m_count <= 1) return 0.0;
    const double bracket = m_sumOfSquares - m_sum * m_sum / double(m_count);
    return bracket > 0 ? std::sqrt(bracket / double(m_count - 1)) : 0.0;
}
