/*
 * Keeps standard values in the order they were added, together with a current position that steps
 * through them. Whatever removes values also has to correct the position, as RemoveAt, Clear and
 * ClearReference do. AddReference mixes values from tables into the same vector and tells them
 * apart by a bit in the mark, which ClearReference later uses to take them out again.
 */
#include "calcurves/std_value_list.h"

#include "base/geometry/xy_array.h"

#include <algorithm>

StdValueList::~StdValueList() = default;

bool StdValueList::operator==(const StdValueList& o) const
{
    // The position and the flags count too: equal values with a different current index make
    // unequal lists.
    return m_values == o.m_values && m_current == o.m_current && m_flags == o.m_flags;
}

void StdValueList::Clear()
{
    // m_flags is left as it is.
    m_values.clear();
    m_current = -1;
}

void StdValueList::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount()) return;
    m_values.erase(m_values.begin() + i);
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
}

void StdValueList::SetCurrentIndex(int i)
{
    // The position is stored as a short, so an index above 0x7FFF would not fit and is treated as
    // none.
    m_current = (i >= 0 && i < GetCount() && i <= 0x7FFF) ? short(i) : short(-1);
}

bool StdValueList::GetCurrentValue(double& value) const
{
    if (m_current < 0 || m_current >= GetCount()) return false;
    value = m_values[size_t(m_current)].value;
    return true;
}

bool StdValueList::GetNextValue(double& value)
{
    const int next = m_current < 0 ? 0 : m_current + 1;
    if (next >= GetCount() || next > 0x7FFF) return false;
    m_current = short(next);
    value = m_values[size_t(next)].value;
    return true;
}

int StdValueList::GetValues(double* values) const
{
    if (values)
        for (size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_values[i].value;
    return GetCount();
}

std::vector<double> StdValueList::GetValues() const
{
    std::vector<double> v(m_values.size());
    GetValues(v.data());
    return v;
}

void StdValueList::AddReference(const XYArray& table)
{
    if (!table.HasXValues()) return;
    const uint32_t n = std::min<uint32_t>(table.GetCount(), uint32_t(table.GetX().size()));
    for (uint32_t i = 0; i < n; ++i) {
        const double x = table.X(i);
        // The comparison is exact, so 0.3 and 0.1 + 0.2 become two values.
        auto it = std::find_if(m_values.begin(), m_values.end(),
                               [x](const StdValue& v) { return v.value == x; });
        if (it == m_values.end()) {
            m_values.emplace_back(x, uint16_t(STDVALUE_REFERENCED | 1));
        } else if ((it->mark & STDVALUE_COUNT_MASK) < STDVALUE_COUNT_MASK) {
            // The count stops at 0x7FFF. One more would carry into STDVALUE_REFERENCED, and
            // ClearReference would then delete a value that belongs to the list itself.
            ++it->mark;
        }
    }
}

void StdValueList::ClearReference()
{
    const bool hadCurrent = m_current >= 0 && m_current < GetCount();
    // Value and mark are read before the vector is replaced, because the old index means nothing
    // afterwards.
    const double currentValue = hadCurrent ? m_values[size_t(m_current)].value : 0.0;
    const bool currentStays =
        hadCurrent && !(m_values[size_t(m_current)].mark & STDVALUE_REFERENCED);
    std::vector<StdValue> kept;
    kept.reserve(m_values.size());
    for (const StdValue& v : m_values)
        if (!(v.mark & STDVALUE_REFERENCED)) kept.emplace_back(v.value, 0);
    m_values = std::move(kept);
    m_current = -1;
    if (currentStays)
        for (int i = 0; i < GetCount(); ++i)
            if (m_values[size_t(i)].value == currentValue) {
                // With own values 5 and 7, a referenced 3 between them and the 7 current, the
                // index goes from 2 to 1.
                m_current = short(i);
                break;
            }
}
