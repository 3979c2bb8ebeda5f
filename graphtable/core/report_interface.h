#pragma once
// The contract between a result table and the evaluation whose results it
// shows: the evaluation fills the rows, sets up the columns, delivers every
// cell, compares rows for sorting and keeps the selection. The table holds
// for every row one opaque row-data value that only the interface
// understands. ReportRow and ReportRows are the table's row list.

#include "graphtable/core/cell_value.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class ReportColumns;
class ReportRow;
class ReportRows;
class XColumn;

class ReportInterface
{
public:
    // The interface's own meaning of a row (an index, a key, an address);
    // 0 means no row.
    class RowData
    {
    public:
        RowData() = default;
        RowData(int32_t value) : m_value(value) {}
        operator int32_t() const { return m_value; }
        RowData& operator=(int32_t value)
        {
            m_value = value;
            return *this;
        }
        const int32_t& Value() const { return m_value; }

    private:
        int32_t m_value = 0;
    };

    ReportInterface();
    virtual ~ReportInterface();

    // Fills the cell (which arrives with the column's type and precision);
    // the column's sub id says which sub-column. The base leaves it alone.
    virtual void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const;
    // The sub-column header: the column's sub id + 1.
    virtual SV::String GetSubHeaderText(const XColumn& column);
    virtual bool IsCellSelected(const XColumn& column, const RowData& row,
                                const int32_t& index) const;
    virtual bool IsRowSelected(const RowData& row, const int32_t& index) const;
    // Negative, zero or positive as row a comes before, with or after row b.
    virtual int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const;
    // The order of two rows when the table is sorted by the column in the
    // direction (1 ascending, -1 descending): -1, 0 or 1. The base turns the
    // cell comparison by the direction; an interface whose rows keep an
    // order of their own (groups with their computed rows) turns only the
    // part that the column's cells decide.
    virtual int DoCompareRows(const XColumn& column, const RowData& a, const RowData& b,
                              int direction) const;
    // Sorting by keys: with SortsByKeys true, a sort computes each row's
    // cell in the column once (its key, through GetCellValue, of the
    // column's type) and orders rows by DoCompareKeyedRows, which then must
    // agree with DoCompareRows. The base sorts without keys, and its
    // DoCompareKeyedRows is DoCompareRows.
    virtual bool SortsByKeys() const { return false; }
    virtual int DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue& keyA,
                                   const RowData& b, const CellValue& keyB, int direction) const;
    // Around the comparisons of one sort by the column: BeginSort before the
    // first and before SortsByKeys is asked (an interface may form keys of
    // its own for the rows there, and then decline the cell keys), EndSort
    // after the last. Nothing in the base.
    virtual void BeginSort(const XColumn& column) const;
    virtual void EndSort() const;
    // The order of the rows sorted by the column in the direction, where the
    // interface can give it from keys of its own (after BeginSort): order[i]
    // is the place in rows of the i-th row sorted, exactly as a stable sort
    // by DoCompareRows puts them. False (the base) leaves the sort to the
    // comparisons.
    virtual bool SortOrder(const XColumn& column, const std::vector<ReportRow>& rows, int direction,
                           std::vector<uint32_t>& order) const;
    virtual void DoSelectCell(const XColumn& column, const RowData& row, bool select);
    virtual void NotifySelectionWillChange();
    virtual void NotifySelectionChanged();
    virtual void NotifyColumnChanged(const XColumn& column);
    virtual bool DoEditSelection(const XColumn& column, const RowData& row);
    // The row of this interface that corresponds to a row of other.
    virtual RowData GetSimilarRowData(const RowData& row, const ReportInterface* other);
    // The reference row of a column (percent columns divide by its value).
    virtual RowData GetReferenceRowData(const XColumn& column, const RowData& row);
    // Creates or completes the column list; the base orders it by index.
    virtual void InitColumns(ReportColumns& columns) const;
    // Fills the row list; returns the number of rows.
    virtual int32_t InitRows(ReportRows& rows) const;

    void SortColumnsByIndex(ReportColumns& columns) const;
};

class ReportRow
{
public:
    enum KIND : short
    {
        KIND_NORMAL = 0,
        KIND_TITLE = 1, // one text across the row
        KIND_EMPTY = 4, // no text, no lines
    };
    enum DRAWFLAGS : int
    {
        DRAW_NONE = 0,
        DRAW_VERTICAL = 0x1,   // separators between the cells
        DRAW_HORIZONTAL = 0x2, // separator along the row
    };

    ReportRow() = default;
    ReportRow(short kind, int32_t data, bool selected)
        : m_kind(kind), m_data(data), m_selected(selected)
    {
    }

    short GetType() const { return m_kind; }
    const ReportInterface::RowData& GetData() const { return m_data; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool on) { m_selected = on; }
    DRAWFLAGS GetDrawFlags() const;

private:
    short m_kind = KIND_NORMAL;
    ReportInterface::RowData m_data;
    bool m_selected = false;
    [[maybe_unused]] uint8_t m_reserved = 0;
};

class ReportRows
{
public:
    static constexpr int32_t npos = -1;
    using Rows = std::vector<ReportRow>;

    ReportRows();
    ReportRows(const ReportRows&) = default;
    ReportRows(ReportRows&&) noexcept = default;
    ReportRows& operator=(const ReportRows&) = default;
    ReportRows& operator=(ReportRows&&) noexcept = default;

    void AddRow(const ReportRow& row) { m_rows.push_back(row); }
    void RemoveAt(int32_t i);
    void Reserve(int32_t n);
    // No rows, room for at least 100, no last selected row.
    void Clear();
    // The rows only; the last selected index stays.
    void Copy(const ReportRows& src) { m_rows = src.m_rows; }

    int32_t GetCount() const { return int32_t(m_rows.size()); }
    int32_t GetSize() const { return GetCount(); }
    size_t GetCapacity() const { return m_rows.capacity(); }
    ReportRow& operator[](int32_t i) { return m_rows[size_t(i)]; }
    const ReportRow& operator[](int32_t i) const { return m_rows[size_t(i)]; }
    ReportRow& GetRow(int32_t i) { return m_rows[size_t(i)]; }
    const ReportRow& GetRow(int32_t i) const { return m_rows[size_t(i)]; }
    Rows::iterator begin() { return m_rows.begin(); }
    Rows::iterator end() { return m_rows.end(); }
    Rows::const_iterator begin() const { return m_rows.begin(); }
    Rows::const_iterator end() const { return m_rows.end(); }

    // Marks row i; selecting makes it the last selected row, unselecting the
    // last selected row leaves none.
    void Select(int32_t i, bool on);
    ReportRow::DRAWFLAGS GetDrawFlags(int32_t i) const { return m_rows[size_t(i)].GetDrawFlags(); }
    int32_t GetLastSelIndex() const { return m_lastSel; }
    void SetLastSelIndex(int32_t i) { m_lastSel = i; }

private:
    Rows m_rows;
    int32_t m_lastSel = npos;
};

// Every dst column takes name, unit and factor from the first src column
// with its id or alias id, and is marked as having a changed header.
void SetColumnHeaderNamesUndUnit(ReportColumns& dst, const ReportColumns& src);
