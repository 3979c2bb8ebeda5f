/*
 * Answers range, direction and nearest-index queries on a table of doubles held by a shared
 * pointer. Extremes and direction come from the first and last entries alone, and the index search
 * bisects, so the entries must be in monotone order. Queries on an empty table give 0 or CONSTANT.
 */
#include "image/display/activity_look_up.h"

#include <cmath>

SmartActivityLookUp::SmartActivityLookUp() : m_table(std::make_shared<std::vector<double>>()) {}

void SmartActivityLookUp::Resize(int32_t n)
{
    m_table->resize(n > 0 ? size_t(n) : 0);
}

XERROR SmartActivityLookUp::Reserve(int32_t n)
{
    if (n > kMaxEntries) return XERR_MEMORY;
    if (n > 0) m_table->reserve(size_t(n));
    return XERR_NONE;
}

double SmartActivityLookUp::GetMaxValue() const
{
    if (m_table->empty()) return 0.0;
    return std::max(m_table->front(), m_table->back());
}

double SmartActivityLookUp::GetMinValue() const
{
    if (m_table->empty()) return 0.0;
    return std::min(m_table->front(), m_table->back());
}

SmartActivityLookUp::MONOTONY SmartActivityLookUp::GetMonotony() const
{
    if (m_table->empty()) return CONSTANT;
    if (m_table->back() > m_table->front()) return RISING;
    if (m_table->back() < m_table->front()) return FALLING;
    return CONSTANT;
}

int32_t SmartActivityLookUp::GetIndex(double x) const
{
    const std::vector<double>& t = *m_table;
    if (t.empty()) return 0;
    int32_t lo = 0;
    int32_t hi = int32_t(t.size()) - 1;
    const bool rising = t.back() > t.front();
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const double v = t[size_t(mid)];
        if (x == v) return mid;
        if ((x > v) == rising)
            lo = mid;
        else
            hi = mid;
    }
    // A tie goes to hi: in 0, 10, 20, 40, both 14 and 15 end with lo 1 and hi 2, but 14 gives 1
    // and 15 gives 2.
    return std::fabs(t[size_t(hi)] - x) > std::fabs(t[size_t(lo)] - x) ? lo : hi;
}

bool SmartActivityLookUp::IsLine(const double* table, int32_t count, int32_t top, double& a,
                                 double& b)
{
    if (!table || top < 0 || count <= top) return false;
    // The first two entries fix the line, and a and b stay set even when a later entry fails the
    // exact comparison.
    a = table[0];
    b = top > 0 ? table[1] - table[0] : 0.0;
    for (int32_t i = 0; i <= top; ++i)
        if (table[i] != a + b * double(i)) return false;
    return true;
}
