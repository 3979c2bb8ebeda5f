#pragma once
// Lists of grid nodes that editors and visitors collect: fields, field
// matrices and spotting matrices by shared pointer. The lists share the
// nodes' ownership (a field shares that of the array it lives in), so a
// collected node outlives a change of the grid while the list holds it.

#include <cstdint>
#include <memory>
#include <vector>

class GridField;
class GridFieldMatrix;
class GridSpottingMatrix;

template <class T> class GridEntryList
{
public:
    using Entry = std::shared_ptr<T>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    void AddEntry(const Entry& entry) { m_entries.push_back(entry); }
    const Entry& GetEntry(int32_t i) const { return m_entries[size_t(i)]; }
    const Entry& operator[](int32_t i) const { return m_entries[size_t(i)]; }
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    int32_t GetSize() const { return GetCount(); }
    void Reserve(int32_t n) { m_entries.reserve(size_t(n > 0 ? n : 0)); }
    void Resize(int32_t n) { m_entries.resize(size_t(n > 0 ? n : 0)); }
    void Clear() { m_entries.clear(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    // Removes the first entry that points to the node; nothing when none
    // does.
    void RemoveEntry(const T* node)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->get() == node) {
                m_entries.erase(it);
                return;
            }
    }

protected:
    std::vector<Entry> m_entries;
};

class GridFieldList : public GridEntryList<GridField>
{
public:
    // Removes the entry at a valid index; an index outside does nothing.
    void Erase(int32_t i)
    {
        if (i >= 0 && i < GetCount()) m_entries.erase(m_entries.begin() + i);
    }
};

class GridFieldMatrixList : public GridEntryList<GridFieldMatrix>
{
};

class GridSpottingMatrixList : public GridEntryList<GridSpottingMatrix>
{
};
