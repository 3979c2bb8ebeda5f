/*
 * Supplies the neutral behaviour an evaluation inherits until it overrides it, and the table's row
 * list with its selection. By default nothing is selected, no row has a counterpart and no rows
 * are filled. Sorting passes from DoCompareKeyedRows through DoCompareRows to DoCompareCell, which
 * fetches both cells with GetCellValue, so overriding a lower step also changes the base steps
 * above it.
 */
#include "graphtable/core/report_interface.h"

#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"

ReportInterface::ReportInterface() = default;
ReportInterface::~ReportInterface() = default;

void ReportInterface::GetCellValue(const XColumn&, const RowData&, CellValue&) const {}

SV::String ReportInterface::GetSubHeaderText(const XColumn& column)
{
    return SV::String(int(column.GetSubId()) + 1);
}

bool ReportInterface::IsCellSelected(const XColumn&, const RowData&, const int32_t&) const
{
    return false;
}

bool ReportInterface::IsRowSelected(const RowData&, const int32_t&) const
{
    return false;
}

int ReportInterface::DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const
{
    if (int32_t(a) == int32_t(b)) return 0;
    CellValue ca(column.GetCellType(), 0, 0);
    CellValue cb(column.GetCellType(), 0, 0);
    GetCellValue(column, a, ca);
    GetCellValue(column, b, cb);
    return ca.compare(cb);
}

int ReportInterface::DoCompareRows(const XColumn& column, const RowData& a, const RowData& b,
                                   int direction) const
{
    const int c = DoCompareCell(column, a, b);
    // Reduced to -1, 0 or 1 before it is turned, since negating the smallest int would overflow. A
    // comparison of 7 with direction -1 gives -1; direction 0 counts as ascending.
    const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return direction < 0 ? -sign : sign;
}

void ReportInterface::BeginSort(const XColumn&) const {}

void ReportInterface::EndSort() const {}

bool ReportInterface::SortOrder(const XColumn&, const std::vector<ReportRow>&, int,
                                std::vector<uint32_t>&) const
{
    return false;
}

int ReportInterface::DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue&,
                                        const RowData& b, const CellValue&, int direction) const
{
    // The direction is passed on unchanged because DoCompareRows applies it; turning the result
    // again here would undo it.
    return DoCompareRows(column, a, b, direction);
}

void ReportInterface::DoSelectCell(const XColumn&, const RowData&, bool) {}
void ReportInterface::NotifySelectionWillChange() {}
void ReportInterface::NotifySelectionChanged() {}
void ReportInterface::NotifyColumnChanged(const XColumn&) {}

bool ReportInterface::DoEditSelection(const XColumn&, const RowData&)
{
    return false;
}

ReportInterface::RowData ReportInterface::GetSimilarRowData(const RowData&, const ReportInterface*)
{
    return RowData(0);
}

ReportInterface::RowData ReportInterface::GetReferenceRowData(const XColumn&, const RowData&)
{
    return RowData(0);
}

void ReportInterface::InitColumns(ReportColumns& columns) const
{
    SortColumnsByIndex(columns);
}

int32_t ReportInterface::InitRows(ReportRows&) const
{
    return 0;
}

void ReportInterface::SortColumnsByIndex(ReportColumns& columns) const
{
    columns.Sort();
}

ReportRow::DRAWFLAGS ReportRow::GetDrawFlags() const
{
    if (m_kind == KIND_EMPTY) return DRAW_NONE;
    if (m_kind == KIND_TITLE) return DRAW_HORIZONTAL;
    // Kinds outside the enum also end here, since the kind is stored as a plain short.
    return DRAWFLAGS(DRAW_VERTICAL | DRAW_HORIZONTAL);
}

ReportRows::ReportRows()
{
    m_rows.reserve(100);
}

void ReportRows::RemoveAt(int32_t i)
{
    if (i >= 0 && i < GetCount()) m_rows.erase(m_rows.begin() + i);
}

void ReportRows::Reserve(int32_t n)
{
    // A negative count cast to size_t would be huge and make reserve throw.
    if (n > 0) m_rows.reserve(size_t(n));
}

void ReportRows::Clear()
{
    m_rows.clear();
    // Clearing a vector keeps its capacity, so this matters for a list that has less room after
    // being copied or moved from.
    m_rows.reserve(100);
    m_lastSel = npos;
}

void ReportRows::Select(int32_t i, bool on)
{
    if (i < 0 || i >= GetCount()) return;
    ReportRow& r = m_rows[size_t(i)];
    // Selecting a row that is already selected does not make it the last one: after selecting 2, 5
    // and 2 again the last stays 5, and unselecting 5 then leaves none, not 2.
    if (r.IsSelected() == on) return;
    r.SetSelected(on);
    if (on)
        m_lastSel = i;
    else if (m_lastSel == i)
        m_lastSel = npos;
}

void SetColumnHeaderNamesUndUnit(ReportColumns& dst, const ReportColumns& src)
{
    for (const auto& c : dst) {
        if (!c) continue;
        const XColumn* s = src.ColumnById(c->Id());
        if (!s) continue;
        c->SetName(s->GetName());
        c->SetUnit(s->GetUnitWithoutBrackets(), s->GetFactor());
        c->AddFlags(XColumn::COL_HEADER_CHANGED);
    }
}
