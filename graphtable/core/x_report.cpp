/*
 * Holds the rows and columns of a result table and controls their order, selection and storage,
 * while a report interface supplies the contents. Rows carry only a data value, which is handed to
 * the interface whenever a cell must be compared, selected or clicked. Columns have to exist
 * before rows are sorted or stored columns are read, since both look them up by id. Selection is
 * recorded twice, in the interface and as a flag in each row, and the methods differ in which of
 * the two they consult. Most calls tolerate a null interface and then do nothing or return a
 * neutral value.
 */
#include "graphtable/core/x_report.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/progress.h"
#include "graphtable/core/x_load_column.h"
#include "platform/sv/pointer.h"
#include "platform/sv/region.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The column a whole selection change or a click outside the columns hands
// to the interface: id 0, text type.
const XColumn& DefaultColumn()
{
    static const XColumn column;
    return column;
}

} // namespace

XReport::XReport() = default;

XReport::XReport(const std::shared_ptr<ReportInterface>& iface) : m_iface(iface) {}

XReport::XReport(const XReport& other) = default;
XReport& XReport::operator=(const XReport& other) = default;
XReport::~XReport() = default;

// The interface is not copied, so the target goes on asking its own. Without data only the view
// and sort state move over, and the target's rows keep their present order until they are sorted
// again.
void XReport::Copy(const XReport& src, bool withData)
{
    m_charWidth = src.m_charWidth;
    m_rowHeight = src.m_rowHeight;
    m_headerRows = src.m_headerRows;
    m_sortId = src.m_sortId;
    m_sortSubId = src.m_sortSubId;
    m_sortDirection = src.m_sortDirection;
    m_tableRect = src.m_tableRect;
    m_xOrigin = src.m_xOrigin;
    m_firstColumn = src.m_firstColumn;
    m_firstRow = src.m_firstRow;
    m_currentColumn = src.m_currentColumn;
    if (withData) {
        m_columns.Copy(src.m_columns, true);
        m_rows.Copy(src.m_rows);
    }
}

// Takes over the settings but no rows. An empty table first gets its columns from the interface,
// so that Paste has something to paste into. The imported sort order reaches the rows only with a
// later Resort or InitReport.
void XReport::ImportData(const XReport& src)
{
    m_headerRows = src.m_headerRows;
    m_sortId = src.m_sortId;
    m_sortSubId = src.m_sortSubId;
    m_sortDirection = src.m_sortDirection;
    if (m_columns.GetCount() == 0 && m_iface) m_iface->InitColumns(m_columns);
    m_columns.Paste(src.m_columns);
    m_columns.Sort();
}

void XReport::InitColumns()
{
    if (m_iface) m_iface->InitColumns(m_columns);
}

int32_t XReport::InitReport()
{
    // Freshly filled rows come in the interface's order, so the remembered sort has to be applied
    // again.
    const int32_t n = m_iface ? m_iface->InitRows(m_rows) : 0;
    Resort();
    return n;
}

int32_t XReport::GetRowIndexAtData(const ReportInterface::RowData& data) const
{
    // Both sides are compared as 32-bit integers, and the first match wins when several rows carry
    // the same data.
    for (int32_t i = 0; i < m_rows.GetCount(); ++i)
        if (int32_t(m_rows[i].GetData()) == int32_t(data)) return i;
    return NoRowPos;
}

ReportInterface::RowData XReport::GetRowDataSimilar(const int32_t& data,
                                                    const ReportInterface* other) const
{
    return m_iface ? m_iface->GetSimilarRowData(data, other) : ReportInterface::RowData(0);
}

bool XReport::IsColumnVisible(unsigned short id) const
{
    const XColumn* c = m_columns.ColumnById(id);
    return c && c->IsVisible();
}

SV::String XReport::GetSubHeaderText(const XColumn* column) const
{
    if (!column) return SV::String();
    // Without an interface sub-columns are numbered from 1, so sub id 0 gives 1.
    return m_iface ? m_iface->GetSubHeaderText(*column) : SV::String(int(column->GetSubId()) + 1);
}

void XReport::NotifyColumnChanged(const XColumn* column) const
{
    if (m_iface && column) m_iface->NotifyColumnChanged(*column);
}

void XReport::NotifySelectionChanged() const
{
    if (m_iface) m_iface->NotifySelectionChanged();
}

bool XReport::DoEditSelection(const XColumn* column, ReportInterface::RowData data) const
{
    if (!column || !m_iface) return false;
    return m_iface->DoEditSelection(*column, data);
}

XColumn* XReport::GetCurrentColumn() const
{
    // The index is stored separately from the columns and may lie outside them, for instance after
    // Copy without data.
    if (m_currentColumn < 0 || m_currentColumn >= m_columns.GetCount()) return nullptr;
    return m_columns.GetEntry(m_currentColumn).get();
}

// Sorting.

bool XReport::SortBy(unsigned short id, short sub, short direction)
{
    const XColumn* column = m_columns.ColumnById(id);
    // An unknown or unsortable column clears the remembered sort, but the rows stay where they
    // are.
    if (!column || !column->IsSortable()) {
        m_sortId = 0;
        m_sortSubId = 0;
        m_sortDirection = 1;
        return false;
    }
    // A sub-column the column does not have falls back to the first one.
    if (sub < 0 || sub >= column->GetSubCount()) sub = 0;
    const bool changed =
        column->Id() != m_sortId || sub != m_sortSubId || direction != m_sortDirection;
    m_sortId = column->Id();
    m_sortSubId = sub;
    m_sortDirection = direction;
    // Asking for the same id, sub-column and direction again sorts nothing and returns false.
    // After a change in the data, Resort is the call that forces a new pass.
    if (changed && m_rows.GetCount() > 1) SortRows(0, m_rows.GetCount() - 1);
    return changed;
}

// Unlike SortBy, this keeps the sort state when the column is missing or not sortable, so the
// order can apply again once the column is back.
void XReport::Resort()
{
    const XColumn* column = m_columns.ColumnById(m_sortId);
    if (!column || !column->IsSortable() || m_sortSubId < 0 || m_sortSubId >= column->GetSubCount())
        return;
    if (m_rows.GetCount() > 1) SortRows(0, m_rows.GetCount() - 1);
}

// Sorts the rows lo to hi, both included, and leaves the others alone. An order supplied by the
// interface is preferred, then comparison by precomputed keys, then comparison by row data.
void XReport::SortRows(int32_t lo, int32_t hi)
{
    const XColumn* column = m_columns.ColumnById(m_sortId);
    if (!column || !m_iface || lo >= hi || lo < 0 || hi >= m_rows.GetCount()) return;
    const size_t n = size_t(hi - lo + 1);
    // The comparisons receive only the column, so the sub-column to sort by travels inside it. It
    // must be set before BeginSort and the first key, and it stays set afterwards.
    column->SetSubId(m_sortSubId);
    // Any negative value becomes -1 and everything else, zero included, becomes 1. The comparison
    // itself has to apply the direction, as the sort below always puts a negative result first.
    const int direction = m_sortDirection < 0 ? -1 : 1;
    const ReportInterface& iface = *m_iface;
    // A copy is needed because the write-back overwrites m_rows while it still reads the old rows.
    // All indexes below count from 0 in this copy, not from lo.
    const std::vector<ReportRow> rows(m_rows.begin() + lo, m_rows.begin() + hi + 1);
    // An interface that compares keys gets each row's cell computed once
    // here instead of twice in every comparison.
    iface.BeginSort(*column);
    // Pairs EndSort with BeginSort on every way out, including the early return and an exception
    // from a comparison.
    struct EndSort
    {
        const ReportInterface& iface;
        ~EndSort() { iface.EndSort(); }
    } end{iface};
    std::vector<uint32_t> order;
    // An order of the wrong length is ignored and the general sort runs instead. The entries must
    // be a permutation of 0 to n - 1, since each one picks a row from the copy.
    if (iface.SortOrder(*column, rows, direction, order) && order.size() == n) {
        for (size_t i = 0; i < n; ++i)
            m_rows[lo + int32_t(i)] = rows[order[i]];
        return;
    }
    order.clear();
    const bool keyed = iface.SortsByKeys();
    std::vector<CellValue> keys;
    if (keyed) {
        keys.reserve(n);
        // Keys are stored parallel to the copied rows, so one index reaches both.
        for (const ReportRow& row : rows) {
            keys.emplace_back(column->GetCellType(), 0, 0);
            iface.GetCellValue(*column, row.GetData(), keys.back());
        }
    }
    // Equal rows give false both ways round, which the standard algorithms require and which lets
    // them keep the previous order of ties.
    auto before = [&](uint32_t a, uint32_t b) {
        const int c =
            keyed ? iface.DoCompareKeyedRows(*column, rows[a].GetData(), keys[a], rows[b].GetData(),
                                             keys[b], direction)
                  : iface.DoCompareRows(*column, rows[a].GetData(), rows[b].GetData(), direction);
        return c < 0;
    };

    // The rows' places sorted: runs of 32 sorted in place, then merged
    // pairwise pass by pass; the merge takes the left run's row of an
    // equal pair first.
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = uint32_t(i);
    constexpr size_t run = 32;
    // With 100 rows the runs are 0 to 31, 32 to 63, 64 to 95 and a short one from 96 to 99.
    for (size_t i = 0; i < n; i += run)
        std::stable_sort(order.begin() + ptrdiff_t(i),
                         order.begin() + ptrdiff_t(std::min(n, i + run)), before);
    // Counts the merge passes in advance as the length of the progress display: none up to 32
    // rows, one for 33, two for 100 (widths 32 and 64).
    int passes = 0;
    for (size_t w = run; w < n; w *= 2)
        ++passes;
    XProgress* progress = nullptr;
    if (int32_t(n) > SORT_PROGRESS_ROWS && passes > 0)
        progress = XProgress::BeginProgress("Sorting report table", passes, 7);
    bool cancelled = false;
    std::vector<uint32_t> merged(n);
    for (size_t w = run; w < n && !cancelled; w *= 2) {
        // The bounds are clamped to n. With 70 rows and width 32, the second step starts at 64 and
        // has both middle and last at 70, so the lone run is merely copied. That copy is needed
        // because merged becomes the current order after the pass.
        for (size_t i = 0; i < n; i += 2 * w) {
            const auto first = order.begin() + ptrdiff_t(i);
            const auto middle = order.begin() + ptrdiff_t(std::min(n, i + w));
            const auto last = order.begin() + ptrdiff_t(std::min(n, i + 2 * w));
            std::merge(first, middle, middle, last, merged.begin() + ptrdiff_t(i), before);
        }
        order.swap(merged);
        // Cancelling takes effect only between passes, when order is again a complete permutation.
        // The write-back below therefore loses or doubles no row, even though the result is only
        // partly sorted.
        if (progress && !progress->IncrProgress(1)) cancelled = true;
    }
    for (size_t i = 0; i < n; ++i)
        m_rows[lo + int32_t(i)] = rows[order[i]];
    if (progress) {
        // A cancelled sort leaves the table unsorted.
        if (cancelled || !progress->IncrProgress(0)) m_sortId = 0;
        XProgress::EndProgress(progress);
    }
}

// Selection.

bool XReport::IsRowSelected(int32_t i) const
{
    // The interface decides here, not the flag in the row.
    if (!m_iface || i < 0 || i >= m_rows.GetCount()) return false;
    return m_iface->IsRowSelected(m_rows[i].GetData(), i);
}

int32_t XReport::GetRowSelCount() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_rows.GetCount(); ++i)
        if (IsRowSelected(i)) ++n;
    return n;
}

int32_t XReport::GetFirstSelectedRowIndex() const
{
    for (int32_t i = 0; i < m_rows.GetCount(); ++i)
        if (IsRowSelected(i)) return i;
    return NoRowPos;
}

int32_t XReport::GetLastSelectedRowIndex() const
{
    for (int32_t i = m_rows.GetCount() - 1; i >= 0; --i)
        if (IsRowSelected(i)) return i;
    return NoRowPos;
}

// Brings both records of the selection up to date and returns how many rows changed. It neither
// draws nor calls NotifySelectionChanged, which is left to the caller.
int32_t XReport::SelectAllRows()
{
    int32_t changed = 0;
    if (!m_iface) return 0;
    for (int32_t i = 0; i < m_rows.GetCount(); ++i) {
        if (IsRowSelected(i)) continue;
        m_rows.Select(i, true);
        m_iface->DoSelectCell(DefaultColumn(), m_rows[i].GetData(), true);
        ++changed;
    }
    return changed;
}

int32_t XReport::UnselectAllRows()
{
    int32_t changed = 0;
    if (!m_iface) return 0;
    for (int32_t i = 0; i < m_rows.GetCount(); ++i) {
        if (!IsRowSelected(i)) continue;
        m_rows.Select(i, false);
        m_iface->DoSelectCell(DefaultColumn(), m_rows[i].GetData(), false);
        ++changed;
    }
    return changed;
}

// Sets only the flag in the row and does not tell the interface, unlike the click methods below.
// Data without a row and a state already reached are ignored.
void XReport::SelectRow(SV::OutputDevice* device, const ReportInterface::RowData& data, bool select)
{
    const int32_t i = GetRowIndexAtData(data);
    if (i == NoRowPos || m_rows[i].IsSelected() == select) return;
    m_rows.Select(i, select);
    if (device && i >= m_firstRow) DrawRow_(device, GetRowRect(i), i, m_rows.GetDrawFlags(i));
}

void XReport::ExtendedRowSelection(SV::OutputDevice* device, const Rect& area, int col, int32_t row,
                                   int modifier)
{
    // The three methods called below index the rows without a check of their own, so this test
    // guards them.
    if (row < 0 || row >= m_rows.GetCount()) return;
    const XColumn& column = col >= 0 && col < m_columns.GetCount() && m_columns.GetEntry(col)
                                ? *m_columns.GetEntry(col)
                                : DefaultColumn();
    // The range bit wins when both modifier bits are set.
    if (modifier & SELECT_RANGE)
        RangeRowSelection(device, area, column, row);
    else if (modifier & SELECT_TOGGLE)
        ToggleRowSelection(device, column, row);
    else
        SingleRowSelection(device, area, column, row);
}

// Replaces the whole selection: rows from from to to are selected and all others deselected, in
// the interface and in the row flags alike. Drawing is combined with this loop, so area must begin
// at the top of the first visible row.
void XReport::SelectRange(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                          int32_t from, int32_t to)
{
    // The clip region is narrowed only for this drawing, and the Pop at the end must match this
    // Push.
    if (device) {
        device->Push();
        device->IntersectClipRegion(m_tableRect);
    }
    short top = area.Top();
    for (int32_t i = 0; i < m_rows.GetCount(); ++i) {
        const bool selected = i >= from && i <= to;
        if (m_iface) m_iface->DoSelectCell(column, m_rows[i].GetData(), selected);
        m_rows.Select(i, selected);
        // Rows scrolled off above do not move top, and rows below the area are still updated but
        // not drawn. With a row height of 20 and a top of 100, the first row covers 100 to 119 and
        // the next starts at 120.
        if (device && i >= m_firstRow && top < area.Bottom()) {
            const Rect rect(area.Left(), top, m_tableRect.Right(), short(top + m_rowHeight - 1));
            DrawRow_(device, rect, i, m_rows.GetDrawFlags(i));
            top = short(rect.Bottom() + 1);
        }
    }
    if (device) device->Pop();
}

void XReport::SingleRowSelection(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                                 int32_t row)
{
    SelectRange(device, area, column, row, row);
    // This row becomes the anchor for a later range selection.
    m_rows.SetLastSelIndex(row);
}

void XReport::RangeRowSelection(SV::OutputDevice* device, const Rect& area, const XColumn& column,
                                int32_t row)
{
    // Without an anchor the clicked row is the anchor.
    int32_t anchor = m_rows.GetLastSelIndex();
    if (anchor < 0 || anchor >= m_rows.GetCount()) anchor = row;
    SelectRange(device, area, column, std::min(anchor, row), std::max(anchor, row));
    // The anchor stays put over successive range clicks: with anchor 5, a click on 9 selects 5 to
    // 9, and a following click on 2 selects 2 to 5.
    m_rows.SetLastSelIndex(anchor);
}

void XReport::ToggleRowSelection(SV::OutputDevice* device, const XColumn& column, int32_t row)
{
    const ReportInterface::RowData data = m_rows[row].GetData();
    // The present state is asked for the clicked cell rather than the row, so an interface can
    // answer differently per column.
    const bool selected = !(m_iface && m_iface->IsCellSelected(column, data, row));
    if (m_iface) m_iface->DoSelectCell(column, data, selected);
    m_rows.Select(row, selected);
    if (device && row >= m_firstRow)
        DrawRow_(device, GetRowRect(row), row, m_rows.GetDrawFlags(row));
}

void XReport::ClickCell(int col, int32_t row) const
{
    if (col < 0 || col >= m_columns.GetCount() || row < 0 || row >= m_rows.GetCount()) return;
    // The column receives the row's data value, not its position in the table, and the interface
    // pointer may be null.
    if (const auto& c = m_columns.GetEntry(col)) c->Click(m_rows[row].GetData(), m_iface.get());
}

bool XReport::SetCellPointer(SV::Window* window, int col, int32_t row) const
{
    if (col >= 0 && col < m_columns.GetCount() && row >= 0 && row < m_rows.GetCount()) {
        const auto& c = m_columns.GetEntry(col);
        if (c && c->SetCellPointer(m_rows[row].GetData(), m_iface.get(), window)) return true;
    }
    // Restores the default pointer when no column has set its own, so that one from a previously
    // visited cell does not linger.
    if (window) window->SetPointer(SV::Pointer());
    return false;
}

// Storage.

void XReport::RegistrateReport(XLoadList* list, short access, void*)
{
    const bool writing = access == XLOAD_SAVE || access == XLOAD_EXPORT;
    list->Registrate(TAG_SORT_ID, &m_sortId);
    list->Registrate(TAG_SORT_SUB_ID, &m_sortSubId);
    list->Registrate(TAG_SORT_DIRECTION, &m_sortDirection);
    // Gives a stored report without this tag one header row. An import keeps the present value in
    // that case.
    if (access == XLOAD_LOAD) m_headerRows = 1;
    list->Registrate(TAG_HEADER_ROWS, &m_headerRows);
    if (writing) {
        short index = 0;
        for (const auto& c : m_columns) {
            if (!c) continue;
            // Writing renumbers the live columns as well: empty entries are skipped, so the stored
            // indexes run from 0 without gaps in the current order.
            c->SetIndex(index++);
            list->Registrate(TAG_COLUMN, c.get());
        }
    } else {
        list->Registrate(TAG_COLUMN, XLoadList::LoaderLink(this, &XReport::ReadColumn));
    }
}

void XReport::ReadColumn(XLoader* loader, void*)
{
    // Reading goes into a temporary column, so a failed read leaves the table's own columns
    // untouched.
    XLoadColumn stored;
    if (loader->Read(&stored) != XERR_NONE) return;
    int i = m_columns.IndexOfId(stored.Id());
    // The stored id is tried first and the alias id only when it has no match. With id 40 and
    // alias id 7, column 7 is used only if there is no column 40. A negative alias id means there
    // is none.
    if (i == ReportColumns::npos && stored.GetAliasId() >= 0)
        i = m_columns.IndexOfId(static_cast<unsigned short>(stored.GetAliasId()));
    if (i == ReportColumns::npos) return; // no own partner: dropped
    XColumn& own = *m_columns.GetEntry(i);
    own.Paste(stored);
    // A stored column counts as shown only if visible and not disabled: flags 0x0004 show it,
    // 0x0104 hide it. This runs after Paste so that the stored state has the last word.
    own.SetVisible((stored.GetFlags() & (XColumn::COL_VISIBLE | XColumn::COL_DISABLED)) ==
                   XColumn::COL_VISIBLE);
    own.SetForExport(stored.IsForExport());
}
