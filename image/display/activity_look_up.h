#pragma once
// The interpretation table of a grey-scale image: one activity (double) per
// grey level. Copies share one vector, and Resize and Reserve act on the
// shared vector, so every copy sees the change.

#include "base/persist/xerror.h"
#include "image/raw/pixel_types.h"

#include <cstdint>
#include <memory>
#include <vector>

class SmartActivityLookUp
{
public:
    enum MONOTONY
    {
        FALLING = -1,
        CONSTANT = 0,
        RISING = 1
    };

    // A new empty table (not shared with any other).
    SmartActivityLookUp();

    // The entry of a level; the level must be below GetCount().
    const double& operator[](unsigned char level) const { return (*m_table)[level]; }
    const double& operator[](unsigned short level) const { return (*m_table)[level]; }
    const double& operator[](int32_t level) const { return (*m_table)[size_t(level)]; }
    // The entry of a colour pixel's grey value.
    const double& operator[](const BYTE_RGB& p) const { return (*m_table)[GetGrayValue(p)]; }
    const double& operator[](const USHORT_RGB& p) const { return (*m_table)[GetGrayValue(p)]; }

    int32_t GetCount() const { return int32_t(m_table->size()); }
    int32_t GetLevels() const { return GetCount(); }
    bool IsValid() const { return !m_table->empty(); }
    bool empty() const { return m_table->empty(); }

    const double& front() const { return m_table->front(); }
    const double& back() const { return m_table->back(); }
    double* data() { return m_table->data(); }
    const double* data() const { return m_table->data(); }
    std::vector<double>::iterator begin() { return m_table->begin(); }
    std::vector<double>::iterator end() { return m_table->end(); }
    std::vector<double>::const_iterator begin() const { return m_table->begin(); }
    std::vector<double>::const_iterator end() const { return m_table->end(); }
    operator const double*() const { return m_table->data(); }

    // The most entries a table holds.
    static constexpr int32_t kMaxEntries = 0x20000000 - 1;

    // Both change the vector that every copy shares. Reserve refuses more
    // than kMaxEntries with XERR_MEMORY and leaves the table as it was.
    void Resize(int32_t n);
    XERROR Reserve(int32_t n);

    // 0 for an empty table, else the larger (smaller) of the end entries.
    double GetMaxValue() const;
    double GetMinValue() const;
    MONOTONY GetMonotony() const;
    // The level whose entry is nearest to the activity, by bisection of a
    // monotone table; the table must not be empty.
    int32_t GetIndex(double activity) const;

    // Whether the entries of the levels 0 .. top are exactly a + b level,
    // with a the entry of level 0 and b the step to level 1 (false for
    // no table or fewer entries).
    static bool IsLine(const double* table, int32_t count, int32_t top, double& a, double& b);

    // True when both handles share one vector.
    bool Shares(const SmartActivityLookUp& other) const { return m_table == other.m_table; }

private:
    std::shared_ptr<std::vector<double>> m_table;
};
