#pragma once
// SORTEDLIST: a vector of entries kept in the order the derived list's
// Before gives. Entries are compared by value (shared pointers by identity
// where they are found). The order need not be a strict weak order (lanes
// that cross compare as neither before nor after each other): the sort is a
// merge sort, which never reads outside the list whatever Before answers,
// and keeps entries that compare equal in their present order.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, class I> class SORTEDLIST
{
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SORTEDLIST() = default;
    SORTEDLIST(const SORTEDLIST&) = default;
    SORTEDLIST& operator=(const SORTEDLIST&) = default;
    virtual ~SORTEDLIST() = default;

    I GetCount() const { return I(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    // Valid for 0 <= index < GetCount() only.
    const T& operator[](I index) const { return m_entries[size_t(index)]; }
    T& operator[](I index) { return m_entries[size_t(index)]; }
    bool IsIndex(I index) const { return index >= 0 && size_t(index) < m_entries.size(); }

    // Appends, then sorts.
    void AddEntry(const T& entry)
    {
        m_entries.push_back(entry);
        Resort();
    }
    // Appends without sorting; the caller sorts (Resort) when done.
    void AppendEntry(const T& entry) { m_entries.push_back(entry); }
    // The first entry equal to the given one; false when there is none.
    bool RemoveEntry(const T& entry)
    {
        const I i = FindEntry(entry);
        if (i < 0) return false;
        m_entries.erase(m_entries.begin() + i);
        return true;
    }
    // False for an index outside the list.
    bool RemoveEntry(I index)
    {
        if (!IsIndex(index)) return false;
        m_entries.erase(m_entries.begin() + index);
        return true;
    }
    // The position after the removed entry.
    iterator RemoveEntry(const_iterator position) { return m_entries.erase(position); }
    // Replaces the entry, then sorts; nothing for an index outside the list.
    void SetEntry(I index, const T& entry)
    {
        if (!IsIndex(index)) return;
        m_entries[size_t(index)] = entry;
        Resort();
    }
    // -1 when no entry equals the given one.
    I FindEntry(const T& entry) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i] == entry) return I(i);
        return I(-1);
    }
    I indexOf(const_iterator position) const { return I(position - m_entries.begin()); }
    // New entries are default values; the list is not sorted.
    void Resize(I count) { m_entries.resize(count > 0 ? size_t(count) : 0); }
    void Clear() { m_entries.clear(); }

    // Bottom-up merge sort by Before.
    void Resort()
    {
        const size_t n = m_entries.size();
        if (n < 2) return;
        std::vector<T> buffer(n);
        std::vector<T>* from = &m_entries;
        std::vector<T>* to = &buffer;
        for (size_t width = 1; width < n; width *= 2) {
            for (size_t lo = 0; lo < n; lo += 2 * width) {
                const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                size_t a = lo, b = mid, out = lo;
                while (a < mid && b < hi)
                    (*to)[out++] = Before((*from)[b], (*from)[a]) ? (*from)[b++] : (*from)[a++];
                while (a < mid)
                    (*to)[out++] = (*from)[a++];
                while (b < hi)
                    (*to)[out++] = (*from)[b++];
            }
            std::swap(from, to);
        }
        if (from != &m_entries) m_entries.swap(*from);
    }

protected:
    // True when a goes before b.
    virtual bool Before(const T& a, const T& b) const = 0;

    std::vector<T> m_entries;
};
