#pragma once
// Whether an activity table is exactly the line a + b level over every
// level, so that sums of activities can be taken as sums of levels (exact
// integers) and turned into activities once. A getter checks its image's
// table once: the check reads the whole table.

#include <cstdint>

class ProfileLinearity
{
public:
    // The table of levels 0 .. top (null: none, never linear).
    bool IsLinear(const double* table, int32_t top)
    {
        if (!table) return false;
        if (table != m_table || top != m_top) {
            m_table = table;
            m_top = top;
            m_a = table[0];
            m_b = top > 0 ? table[1] - table[0] : 0.0;
            m_linear = true;
            for (int32_t i = 0; i <= top && m_linear; ++i)
                m_linear = table[i] == m_a + m_b * double(i);
        }
        return m_linear;
    }
    double A() const { return m_a; }
    double B() const { return m_b; }

private:
    const double* m_table = nullptr;
    int32_t m_top = -1;
    bool m_linear = false;
    double m_a = 0.0, m_b = 0.0;
};
