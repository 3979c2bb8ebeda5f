#pragma once
// The ordered column list of one result table, and the free functions that
// turn a column selection into a list of ids and back. Entries are shared:
// copies of a list hold the same column objects; Copy clones them.

#include "graphtable/core/x_column.h"

#include <memory>
#include <vector>

class ReportInterface;

class ReportColumns
{
public:
    using Entries = std::vector<std::shared_ptr<XColumn>>;
    static constexpr int npos = -1;

    ReportColumns();
    ReportColumns(const ReportColumns& other);
    ReportColumns& operator=(const ReportColumns& other);
    ~ReportColumns();

    // Sets or clears the column's visible flag, then appends it.
    void Add(const std::shared_ptr<XColumn>& column, bool visible);
    void AddEntry(const std::shared_ptr<XColumn>& column);
    // Removes the first entry holding this column object.
    void RemoveEntry(const XColumn* column);

    const std::shared_ptr<XColumn>& GetEntry(int i) const { return m_entries[size_t(i)]; }
    int GetCount() const { return int(m_entries.size()); }
    int GetSize() const { return GetCount(); }
    void Resize(int n) { m_entries.resize(size_t(n < 0 ? 0 : n)); }
    Entries::iterator begin() { return m_entries.begin(); }
    Entries::iterator end() { return m_entries.end(); }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }

    // Entry i becomes the active column; an index outside the list clears it.
    XColumn* ActivateAt(int i);
    XColumn* GetActive() const { return m_active.get(); }

    // The first column whose id, or else whose alias id, equals id (both
    // tested per column before the next); a negative alias id never matches.
    XColumn* ColumnById(unsigned short id);
    const XColumn* ColumnById(unsigned short id) const;
    int IndexOfId(unsigned short id) const;
    // The first column whose GetName(), or else whose GetAlias(), is the text.
    XColumn* ColumnByName(const SV::String& text);
    const XColumn* ColumnByName(const SV::String& text) const;

    // False without such a column or when its precision is p already.
    bool ChangePrecision(unsigned short id, int precision);
    // Clones of every column of src (of the shown ones unless all).
    void Copy(const ReportColumns& src, bool all);
    // Pastes into every own column the first src column with its id or alias id.
    void Paste(const ReportColumns& src);
    // By index, ascending.
    void Sort();

private:
    Entries m_entries;
    std::shared_ptr<XColumn> m_active;
};

// The ids of the shown columns in list order.
std::vector<unsigned short> GetColumnSelection(const ReportColumns& columns);
// Shows the listed columns in the listed order after the others are hidden,
// tells the interface (when given) of every column shown or hidden anew, and
// sorts the list.
void ApplyColumnSelection(ReportInterface* iface, ReportColumns& columns,
                          const std::vector<unsigned short>& ids);
// Unsigned decimal numbers separated by white space, up to the first other item.
void SetColumnSelectionFromString(const SV::String& text, std::vector<unsigned short>& ids);
// Every id followed by one blank.
SV::String GetColumnSelectionAsString(const std::vector<unsigned short>& ids);
