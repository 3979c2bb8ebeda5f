#pragma once
// Whether an activity table is exactly the line a + b level over every
// level, so that sums of activities can be taken as sums of levels (exact
// integers) and turned into activities once. A getter checks its image's
// table once: the check reads the whole table.

#include "image/display/activity_look_up.h"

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
            m_linear = SmartActivityLookUp::IsLine(table, top + 1, top, m_a, m_b);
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
