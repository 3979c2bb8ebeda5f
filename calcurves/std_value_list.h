#pragma once
// Standard values: the known values a user assigns one after another to
// bands or regions, as a list with a current position. A list can also be
// built from the standard tables of several lanes (references): each value
// then counts the tables that hold it.

#include <cstddef>
#include <cstdint>
#include <vector>

class XYArray;

struct StdValue
{
    double value = 0.0;
    // 0 for a value of the list itself; a value added by AddReference keeps
    // STDVALUE_REFERENCED and counts its tables in the low bits.
    uint16_t mark = 0;

    StdValue() = default;
    StdValue(double v, uint16_t m = 0) : value(v), mark(m) {}
    bool operator==(const StdValue& o) const { return value == o.value && mark == o.mark; }
};

constexpr uint16_t STDVALUE_REFERENCED = 0x8000;
constexpr uint16_t STDVALUE_COUNT_MASK = 0x7FFF;

class StdValueList
{
public:
    using iterator = std::vector<StdValue>::iterator;
    using const_iterator = std::vector<StdValue>::const_iterator;

    StdValueList() = default;
    StdValueList(const StdValueList&) = default;
    StdValueList(StdValueList&&) noexcept = default;
    StdValueList& operator=(const StdValueList&) = default;
    StdValueList& operator=(StdValueList&&) noexcept = default;
    virtual ~StdValueList();

    bool operator==(const StdValueList& o) const;

    int GetCount() const { return int(m_values.size()); }
    bool IsEmpty() const { return m_values.empty(); }
    const StdValue& operator[](int i) const { return m_values[size_t(i)]; }
    StdValue& operator[](int i) { return m_values[size_t(i)]; }
    iterator begin() { return m_values.begin(); }
    iterator end() { return m_values.end(); }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    const std::vector<StdValue>& GetValueVector() const { return m_values; }

    void Add(const StdValue& v) { m_values.push_back(v); }
    void Add(double v) { m_values.emplace_back(v, 0); }
    // Removes every value; the current index becomes -1.
    void Clear();
    // Removes the value at i (nothing for an invalid index); a current index
    // behind it moves down with it, one on it becomes -1.
    void RemoveAt(int i);

    // -1 for none.
    short GetCurrentIndex() const { return m_current; }
    // An index outside the values gives -1 (no current value).
    void SetCurrentIndex(int i);
    // The current value; false (value unchanged) when there is none.
    bool GetCurrentValue(double& value) const;
    // Moves to the next value (from none to the first) and gives it; false
    // at the end, where the current index stays.
    bool GetNextValue(double& value);
    // Writes every value to values (when not null); returns the count.
    int GetValues(double* values) const;
    std::vector<double> GetValues() const;

    // Adds the x values of a standard table: a value not held yet is
    // appended as a referenced value, one held already counts one table more.
    void AddReference(const XYArray& table);
    // Removes the values that only references brought and sets the count of
    // the others back to 0; a current index that no longer names a value
    // becomes -1 (one that still does keeps naming the same value).
    void ClearReference();

    // A further word that travels with the list (stored and copied, not read).
    short GetFlags() const { return m_flags; }
    void SetFlags(short f) { m_flags = f; }

protected:
    std::vector<StdValue> m_values;
    short m_current = -1;
    short m_flags = 0;
};
