#pragma once
// One result table: its column list, its row list and the report interface
// of the evaluation that owns the rows, with the sort key, the selection
// gestures, the storing of its settings in the binary tagged format, and
// its geometry and drawing. The table holds no cell values: every cell is
// asked from the interface when it is drawn, compared or exported.

#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class XLoader;
class XLoadList;

namespace SV {
class OutputDevice;
class Window;
} // namespace SV

class XReport : public SV::LinkHdl
{
public:
    using Rect = SV::T_RECTANGLE<short>;
    static constexpr int NoColPos = -1;
    static constexpr int32_t NoRowPos = -1;

    // Tags of the binary tagged format.
    enum : int
    {
        TAG_COLUMN = 8,
        TAG_SORT_ID = 9,
        TAG_SORT_DIRECTION = 10,
        TAG_HEADER_ROWS = 15,
        TAG_SORT_SUB_ID = 22,
    };

    // Key modifiers of a selection click.
    enum : int
    {
        SELECT_RANGE = 0x1000,
        SELECT_TOGGLE = 0x2000,
    };

    // Rows above this count are sorted with a progress display.
    static constexpr int32_t SORT_PROGRESS_ROWS = 5000;

    XReport();
    explicit XReport(const std::shared_ptr<ReportInterface>& iface);
    XReport(const XReport& other);
    XReport& operator=(const XReport& other);
    ~XReport() override;

    // The settings of src (char width through current column); with data
    // also clones of its columns and a copy of its rows.
    void Copy(const XReport& src, bool withData);
    // The header height and sort key of src, its column settings pasted
    // into the own columns (which the interface makes first when there are
    // none), sorted by index.
    void ImportData(const XReport& src);

    void SetReportInterface(const std::shared_ptr<ReportInterface>& iface) { m_iface = iface; }
    ReportInterface* GetReportInterface() const { return m_iface.get(); }
    const std::shared_ptr<ReportInterface>& GetReportInterfaceShared() const { return m_iface; }

    void InitColumns();
    // The interface fills the rows, which are then sorted again.
    int32_t InitReport();

    ReportColumns& GetColumns() { return m_columns; }
    const ReportColumns& GetColumns() const { return m_columns; }
    ReportColumns& GetColumnList() { return m_columns; }
    const ReportColumns& GetColumnList() const { return m_columns; }
    ReportRows& GetRowList() { return m_rows; }
    const ReportRows& GetRowList() const { return m_rows; }
    int32_t GetRowCount() const { return m_rows.GetCount(); }
    const ReportRow& GetRowAtIndex(int32_t i) const { return m_rows[i]; }
    ReportInterface::RowData GetRowDataAtIndex(int32_t i) const { return m_rows[i].GetData(); }
    int32_t RowDataAtIndex(int32_t i) const { return m_rows[i].GetData(); }
    int32_t GetRowIndexAtData(const ReportInterface::RowData& data) const;
    ReportInterface::RowData GetRowDataSimilar(const int32_t& data,
                                               const ReportInterface* other) const;
    bool IsColumnVisible(unsigned short id) const;

    SV::String GetSubHeaderText(const XColumn* column) const;
    void NotifyColumnChanged(const XColumn* column) const;
    void NotifySelectionChanged() const;
    bool DoEditSelection(const XColumn* column, ReportInterface::RowData data) const;

    short GetHeaderHeight() const { return m_headerRows; }
    void SetHeaderHeight(short rows) { m_headerRows = rows; }
    unsigned short GetSortColumnId() const { return m_sortId; }
    short GetSortColSubId() const { return m_sortSubId; }
    short GetSortDirection() const { return m_sortDirection; }
    void SetTableRect(const Rect& rect) { m_tableRect = rect; }
    const Rect& GetTableRect() const { return m_tableRect; }
    short GetCharWidth() const { return m_charWidth; }
    short GetXOrigin() const { return m_xOrigin; }
    int GetFirstColumn() const { return m_firstColumn; }
    int32_t GetFirstRow() const { return m_firstRow; }
    void SetFirstRow(int32_t row) { m_firstRow = row; }
    void SetCurrentColumn(int i) { m_currentColumn = i; }
    // The entry of the current column index (the caller keeps it valid).
    XColumn* GetCurrentColumn() const;
    int GetCurrentColumnIndex() const { return m_currentColumn; }

    // Sorting. SortBy stores the key (reset when the column is missing or
    // not sortable) and sorts when the key changed; true when it changed.
    // Sorts are stable: rows the interface orders equal keep their order.
    bool SortBy(unsigned short id, short sub, short direction);
    void Resort();

    // Selection, through the interface.
    bool IsRowSelected(int32_t i) const;
    int32_t GetRowSelCount() const;
    int32_t GetFirstSelectedRowIndex() const;
    int32_t GetLastSelectedRowIndex() const;
    int32_t SelectAllRows();
    int32_t UnselectAllRows();
    // Sets the table's own mark of the row and redraws it; the interface is
    // not told.
    void SelectRow(SV::OutputDevice* device, const ReportInterface::RowData& data, bool select);
    // A click on cell (col, row) with the key modifiers: 0x1000 a range,
    // 0x2000 a toggle, else the single row.
    void ExtendedRowSelection(SV::OutputDevice* device, const Rect& area, int col, int32_t row,
                              int modifier);
    void ClickCell(int col, int32_t row) const;
    // The column's pointer over the cell, else the arrow (false).
    bool SetCellPointer(SV::Window* window, int col, int32_t row) const;

    // Binary tagged format: sort key, header rows and one entry per column.
    void RegistrateReport(XLoadList* list, short access, void* user);

    // Geometry in pixels (column widths and positions in character units).
    void SetSizeUnit(const SV::T_SIZE<short>& size);
    short GetRowHeight() const { return m_rowHeight; }
    Rect GetHeaderRect() const;
    Rect GetHeaderRect(int i) const;
    Rect GetRowRect(int32_t r) const;
    Rect GetCellRect(int i, int32_t r) const;
    Rect GetColumnRect(int i) const;
    int GetColumnPosPixelAtIndex(int i) const;
    int GetColumnWidthPixelAtIndex(int i) const;
    // Full widths of the shown columns with index from to to, in characters.
    int GetScrollWidth(int from, int to) const;
    void OffsetPos(int dx);
    void RecalcColumnsWidth(SV::OutputDevice* device, bool all);
    // Every shown column of one sub-column widened (never narrowed) to its
    // widest cell text on the device, half a character of room each side;
    // title and empty rows do not count. One cell text per row and column.
    void FitColumnsToCells(SV::OutputDevice* device);
    // The same for other columns (a printed copy, say) over the rows first
    // to end (exclusive), with the device's character width.
    void FitColumnsToCells(SV::OutputDevice& device, ReportColumns& columns, int charWidth,
                           int32_t first, int32_t end) const;

    // Drawing: on a window with selection colours and 3D separators, on
    // other devices plainly.
    int Draw(SV::OutputDevice* device, const Rect& area, int xScroll, int32_t firstRow);
    int Print(SV::OutputDevice* device, const Rect& area);
    void DrawHeader(SV::OutputDevice* device, const Rect& area);
    void DrawTable(SV::OutputDevice* device, const Rect& area);
    void DrawRow(SV::OutputDevice* device, int32_t row);

protected:
    // The index of the first column whose right edge lies beyond x
    // (characters); the last index when none does; never below 0.
    int GetColIndexAtPos(int x) const;
    // Rows lo to hi sorted by the key through the interface's
    // DoCompareRows: a merge sort of sorted runs, with a progress display
    // (one step a merge pass) above SORT_PROGRESS_ROWS rows. A cancelled
    // sort keeps the rows of the last complete pass and clears the key.
    void SortRows(int32_t lo, int32_t hi);

private:
    void ReadColumn(XLoader* loader, void*);
    void SingleRowSelection(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                            int32_t row);
    void RangeRowSelection(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                           int32_t row);
    void ToggleRowSelection(SV::OutputDevice* device, const XColumn& column, int32_t row);
    // Every row selected exactly when inside [from, to]; the rows from the
    // first one on redrawn from the top of area.
    void SelectRange(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                     int32_t from, int32_t to);
    bool DrawRow_(SV::OutputDevice* device, const Rect& rect, int32_t row,
                  ReportRow::DRAWFLAGS flags);
    void DrawCell(SV::OutputDevice* device, const Rect& rect, const XColumn* column,
                  int32_t rowData);

    ReportColumns m_columns;
    ReportRows m_rows;
    short m_charWidth = 0;
    short m_rowHeight = 0;
    short m_headerRows = 1;
    unsigned short m_sortId = 0;
    short m_sortSubId = 0;
    short m_sortDirection = 1;
    Rect m_tableRect = Rect(0, 0, Rect::EMPTY, Rect::EMPTY);
    short m_xOrigin = 0;
    int m_firstColumn = 0;
    int32_t m_firstRow = 0;
    int m_currentColumn = 0;
    std::shared_ptr<ReportInterface> m_iface;
};
