#include "array/quantify/image_calc_area.h"

#include <algorithm>
#include <cmath>

namespace {

// The k-th and (k+1)-th smallest of the levels (k + 1 below their count):
// the high byte's bucket first, then the low byte within it; one pass of
// each when both lie in one bucket.
void SelectLevels(const std::vector<uint16_t>& levels, size_t k, uint16_t& first, uint16_t& second)
{
    uint32_t high[256] = {};
    for (uint16_t v : levels)
        ++high[v >> 8];
    auto bucket = [&](size_t rank, size_t& below) {
        size_t b = 0;
        below = 0;
        while (below + high[b] <= rank)
            below += high[b++];
        return b;
    };
    auto within = [&](size_t b, size_t below, size_t rank) {
        uint32_t low[256] = {};
        for (uint16_t v : levels)
            if (size_t(v >> 8) == b) ++low[v & 0xFF];
        size_t l = 0;
        while (below + low[l] <= rank)
            below += low[l++];
        return uint16_t((b << 8) | l);
    };
    size_t below1 = 0, below2 = 0;
    const size_t b1 = bucket(k, below1), b2 = bucket(k + 1, below2);
    if (b1 != b2) {
        first = within(b1, below1, k);
        second = within(b2, below2, k + 1);
        return;
    }
    uint32_t low[256] = {};
    for (uint16_t v : levels)
        if (size_t(v >> 8) == b1) ++low[v & 0xFF];
    size_t l = 0, below = below1;
    while (below + low[l] <= k)
        below += low[l++];
    first = uint16_t((b1 << 8) | l);
    while (below + low[l] <= k + 1)
        below += low[l++];
    second = uint16_t((b1 << 8) | l);
}

} // namespace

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
    m_count = 0;
    m_sum = 0;
    m_sumOfSquares = 0;
    m_median = 0;
    const size_t area = size_t(std::max(GetLineList().GetArea(), 0));
    if (m_monotone)
        m_levels.reserve(area);
    else
        m_values.reserve(area);
    return ActivityCalcArea::GetFirst(segment);
}

bool ImageCalcLineBuffer::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    FinishMedian();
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
                SelectLevels(m_levels, n / 2 - 1, a, b);
                m_median = (m_table[a] + m_table[b]) / 2;
            } else {
                SelectLevels(m_levels, n / 2 - 1, a, b);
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

void ImageCalcLineBuffer::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    ++m_count;
    m_sum += activity;
    m_sumOfSquares += activity * activity;
    m_values.push_back(activity);
}

void ImageCalcLineBuffer::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    double sum = 0, squares = 0;
    if (m_monotone && run.maxLevel <= 0xFFFF && (!m_table || m_table == table)) {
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
    } else {
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            sum += a;
            squares += a * a;
            m_values.push_back(a);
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
