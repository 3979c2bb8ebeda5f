/*
 * Supplies the rows, cells, columns and sort order of the analysis table from the grid's spots.
 * InitRows sends a visitor through the grid that lists the spots in m_dots and adds a row for
 * those the filter accepts. A row's data is the spot's place in that list, counted from 1, and
 * cells, positions and sort keys are looked up by it. The caches hold only for the current list,
 * so ClearDots drops them together with it. The three report classes differ in their columns and
 * ratios; the last visitors set or clear the manual marks of selected spots.
 */
#include "modules/array-analysis/analysis_table_rows.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "base/x_unit.h"
#include "framework/data/x_data.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/analysis_table_doc.h"

#include <cmath>

namespace {

using namespace ArrayAnalysis;

constexpr short kAnalysisRowKind = 2;
// Either of these bits, when pending, makes InitRows throw away the present rows.
constexpr int kAnalysisRebuild =
    AnalysisTableDocData::UPDATE_FILTER | AnalysisTableDocData::UPDATE_ROWS;

// Compares instead of subtracting, as the difference of two distant numbers could overflow.
int CompareInts(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Two texts or two whole numbers as cells, any other pair by their numbers
// ("--" 1e100, "not def." -1e100, NaN taken as "--"): the pair's types, not
// the first cell's, pick the comparison, so that it stays antisymmetric.
int CompareAnalysisCells(const CellValue& a, const CellValue& b)
{
    const short type = a.GetCellType();
    if (type == b.GetCellType() && (type == CellValue::TYPE_STRING || type == CellValue::TYPE_LONG))
        return a.compare(b);
    double x = double(a), y = double(b);
    // NaN is neither smaller nor greater than anything, so left alone it would tie with every
    // number and spoil the sort. As 1e100 it goes behind ordinary values, while -1e100 goes before
    // them.
    if (std::isnan(x)) x = 1e100;
    if (std::isnan(y)) y = 1e100;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The spot value the slide table's ratios use, by the normalisation's
// "Value".
GridDotValuesGetter SlideValueGetter(short value)
{
    switch (value) {
    case 1:
        return &GridDotValues::GetMean;
    case 2:
        return &GridDotValues::GetMedian;
    case 3:
        return &GridDotValues::GetIntegralMinusBkg;
    case 4:
        return &GridDotValues::GetMeanMinusBkg;
    case 5:
        return &GridDotValues::GetMedianMinusBkg;
    // A number outside 1 to 5 also ends here and uses the plain integral.
    default:
        return &GridDotValues::GetIntegral;
    }
}

// Channels count from 0. Without a grid, or with a channel it does not have, the default cut-off
// is returned and no channel info is read.
RatioCutOff ChannelRatioCutOff(const GridData* grid, short channel)
{
    if (!grid || channel < 0 || channel >= grid->GetChannels()) return RatioCutOff();
    return grid->GetChannelInfo(channel).GetRatioCutOff();
}

// Writes the channel into the column's sub-column for one call and puts
// the given one back after it.
class ChannelScope
{
public:
    // The sub-column is shared state of a column that other code reads too. Restoring it in the
    // destructor covers each way out of the caller's block, an early return included.
    ChannelScope(const XColumn& column, short channel, short after)
        : m_column(column), m_after(after)
    {
        m_column.SetSubId(channel);
    }
    ~ChannelScope() { m_column.SetSubId(m_after); }
    // A copy would write the sub-column back a second time, so copying is ruled out.
    ChannelScope(const ChannelScope&) = delete;
    ChannelScope& operator=(const ChannelScope&) = delete;

private:
    const XColumn& m_column;
    short m_after;
};

} // namespace

// ---- shared

AnalysisTableReportInterface::AnalysisTableReportInterface(AnalysisTableDocData& table)
    : GridDotReportInterface(table, table), m_table(table)
{
}

AnalysisTableReportInterface::~AnalysisTableReportInterface() = default;

// Fetches the grid at first need and keeps it. While there is none, each call tries again.
void AnalysisTableReportInterface::TakeGrid() const
{
    if (m_grid) return;
    if (XData* data = m_table.GetXData())
        m_grid = static_cast<GridData*>(data->GetData(XID_RESULT_TABLE));
}

// Drops the spot list with everything derived from it. If one of the caches survived, an old row
// number or matrix start would lead to a spot of the new list. The cast is needed because the
// const InitRows calls this and the list is not mutable.
void AnalysisTableReportInterface::ClearDots() const
{
    auto& self = const_cast<AnalysisTableReportInterface&>(*this);
    self.m_dots.clear();
    m_matrixBase.clear();
    m_lastMatrix = nullptr;
    m_lastBase = 0;
    m_position.clear();
    InvalidateSortKeys();
}

// Appends the matrix's spots without gaps and in matrix order, and returns the row number of the
// first. GetDotRowData relies on this layout to compute a number from a spot's offset.
int32_t AnalysisTableReportInterface::AppendMatrixDots(GridSpottingMatrix& matrix) const
{
    auto& self = const_cast<AnalysisTableReportInterface&>(*this);
    const int32_t first = int32_t(m_dots.size()) + 1;
    for (GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        self.m_dots.push_back(d);
    m_matrixBase[&matrix] = first;
    return first;
}

// Finds the row number of a spot without a search through the list: the start of its matrix plus
// its offset there. The result 0 means that the spot is not listed. A valid number does not mean
// that the filter kept the spot; GetRowPosition tells that.
ReportInterface::RowData AnalysisTableReportInterface::GetDotRowData(const GridDot& dot) const
{
    const GridSpottingMatrix* owner = dot.GetOwner();
    if (!owner) return RowData(0);
    // The last matrix found is remembered, so the map is searched only when a spot of another
    // matrix comes along. ClearDots resets this memory with the map.
    if (owner != m_lastMatrix) {
        const auto it = m_matrixBase.find(owner);
        if (it == m_matrixBase.end()) return RowData(0);
        m_lastMatrix = owner;
        m_lastBase = it->second;
    }
    const ptrdiff_t offset = &dot - owner->begin();
    if (offset < 0 || offset >= owner->end() - owner->begin()) return RowData(0);
    // With a matrix that starts at 97, its third spot has offset 2 and gets 99, stored at index 98
    // of the list.
    const int32_t row = m_lastBase + int32_t(offset);
    // The matrix may have changed since the spots were listed.
    if (row < 1 || size_t(row) > m_dots.size() || m_dots[size_t(row - 1)] != &dot)
        return RowData(0);
    return RowData(row);
}

// Turns a row number into its present place in the table, or -1 if it has no row. A remembered
// place is checked against the table before use, so sorting need not report anything: an outdated
// entry fails the check and leads to a new build. A spot without a row fails it at each call,
// which costs a pass over the rows.
int32_t AnalysisTableReportInterface::GetRowPosition(const RowData& row) const
{
    const XReport& report = m_table;
    const int32_t d = row.Value();
    auto known = [&]() {
        if (d < 1 || size_t(d) >= m_position.size()) return -1;
        const int32_t p = m_position[size_t(d)];
        return p >= 0 && p < report.GetRowCount() && report.RowDataAtIndex(p) == d ? p : -1;
    };
    if (const int32_t p = known(); p >= 0) return p;
    // The order changed: all positions anew, once.
    m_position.assign(m_dots.size() + 1, -1);
    for (int32_t p = 0; p < report.GetRowCount(); ++p) {
        const int32_t at = report.RowDataAtIndex(p);
        if (at >= 1 && size_t(at) < m_position.size()) m_position[size_t(at)] = p;
    }
    return known();
}

void AnalysisTableReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                CellValue& cell) const
{
    // A row without a spot leaves the cell as the caller made it.
    if (!GetRowDot(row)) return;
    // The running number is the place in the current order counted from 1, so it changes with
    // sorting while the row's data does not.
    if (column.Id() == 1) {
        const int32_t p = GetRowPosition(row);
        if (p >= 0) cell.SetValue(int32_t(p + 1));
        return;
    }
    GetArrayCellValue(column, row, cell);
}

// Reads the three serial indexes of the listed spots at first use and keeps them until the keys
// are invalidated, which spares the sort repeated calls into the spots. A row number outside the
// list gets -1 at each level.
const std::array<int32_t, 3>& AnalysisTableReportInterface::SerialOf(const RowData& row) const
{
    // Static, because a reference to it is returned.
    static const std::array<int32_t, 3> none{-1, -1, -1};
    if (!m_serialValid) {
        m_serial.resize(m_dots.size());
        for (size_t i = 0; i < m_dots.size(); ++i) {
            const GridDot* dot = m_dots[i];
            // Stored with level 2 first, as CompareSerial goes through the array from the front.
            m_serial[i] = {dot->GetSerialIndex(2, true), dot->GetSerialIndex(1, true),
                           dot->GetSerialIndex(0, true)};
        }
        m_serialValid = true;
    }
    const int32_t i = row.Value();
    return i >= 1 && size_t(i) <= m_serial.size() ? m_serial[size_t(i - 1)] : none;
}

// The first level that differs decides: {0, 3, 9} comes before {1, 0, 0}.
int AnalysisTableReportInterface::CompareSerial(const RowData& a, const RowData& b) const
{
    const std::array<int32_t, 3>& sa = SerialOf(a);
    const std::array<int32_t, 3>& sb = SerialOf(b);
    for (size_t level = 0; level < 3; ++level)
        if (const int c = CompareInts(sa[level], sb[level])) return c;
    return 0;
}

// Column 23 orders by the first logic index and then the second, column 24 the other way round. Of
// the spots (1, 5) and (2, 3), column 23 puts (1, 5) first and column 24 puts (2, 3) first.
int AnalysisTableReportInterface::CompareLogic(const XColumn& column, const RowData& a,
                                               const RowData& b) const
{
    if (!m_logicValid) {
        m_logic.resize(m_dots.size());
        for (size_t i = 0; i < m_dots.size(); ++i) {
            const GridEntry::LPair p = m_dots[i]->GetTotalLogicIndex();
            m_logic[i] = {p.A(), p.B()};
        }
        m_logicValid = true;
    }
    auto at = [&](const RowData& r) {
        const int32_t i = r.Value();
        return i >= 1 && size_t(i) <= m_logic.size() ? m_logic[size_t(i - 1)]
                                                     : std::array<int32_t, 2>{-1, -1};
    };
    const std::array<int32_t, 2> pa = at(a);
    const std::array<int32_t, 2> pb = at(b);
    const int rows = CompareInts(pa[0], pb[0]);
    const int cols = CompareInts(pa[1], pb[1]);
    if (column.Id() == 23) return rows != 0 ? rows : cols;
    return cols != 0 ? cols : rows;
}

// Compares two rows by their cells and breaks ties by serial index, so equal values still get a
// fixed order. Columns 23 and 24 go by logic index, and column 2 goes straight to the serial
// order.
int AnalysisTableReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                                const RowData& b) const
{
    if (int32_t(a) == int32_t(b)) return 0;
    const unsigned short id = column.Id();
    if (id == 23 || id == 24) return CompareLogic(column, a, b);
    if (id != 2) {
        CellValue ca(column.GetCellType(), column.GetPrecision(), 0);
        CellValue cb(column.GetCellType(), column.GetPrecision(), 0);
        GetCellValue(column, a, ca);
        GetCellValue(column, b, cb);
        if (const int c = CompareAnalysisCells(ca, cb)) return c;
    }
    return CompareSerial(a, b);
}

// Gives the order of DoCompareCell from cell values that the caller has already fetched, so a
// change to one of the two methods has to be made in the other as well.
int AnalysisTableReportInterface::DoCompareKeyedRows(const XColumn& column, const RowData& a,
                                                     const CellValue& keyA, const RowData& b,
                                                     const CellValue& keyB, int direction) const
{
    if (int32_t(a) == int32_t(b)) return 0;
    const unsigned short id = column.Id();
    int c;
    if (id == 23 || id == 24) {
        c = CompareLogic(column, a, b);
    } else {
        c = id == 2 ? 0 : CompareAnalysisCells(keyA, keyB);
        if (c == 0) c = CompareSerial(a, b);
    }
    const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
    // The direction turns the whole result, tie-breaks included, so a descending sort is the exact
    // reverse of the ascending one.
    return direction < 0 ? -sign : sign;
}

void AnalysisTableReportInterface::NotifySelectionWillChange()
{
    TakeGrid();
    // Works on the whole grid, so spots that have no row in this table lose their selection too.
    if (m_grid) m_grid->UnselectAll();
}

void AnalysisTableReportInterface::NotifySelectionChanged()
{
    // The row-selection bit is not set: the change comes from the rows, so they need not be read
    // back from the spots.
    m_table.Update(AnalysisTableDocData::UPDATE_SELECTION);
}

// A changed column costs a rebuild of the rows only if UpdateColumn reports that the filter's
// alternatives are affected; otherwise the table is just marked dirty.
void AnalysisTableReportInterface::NotifyColumnChanged(const XColumn& column)
{
    m_table.SetDirty();
    if (m_table.GetFilter().GetAlternatives().UpdateColumn(column))
        m_table.Update(AnalysisTableDocData::UPDATE_FILTER);
}

// Fills the list only when it is empty. A call with rows present and neither rebuild bit pending
// returns the present count without visiting the grid.
int32_t AnalysisTableReportInterface::InitRows(ReportRows& rows) const
{
    TakeGrid();
    if (m_table.HasPendingFlags(kAnalysisRebuild)) rows.Clear();
    if (rows.GetCount() == 0) {
        // Cleared even when there is no grid, so no spot of an earlier list stays reachable.
        ClearDots();
        if (m_grid) {
            AddReportRowsVisitor visitor(*this, rows, m_table.GetFilter());
            m_grid->Accept(visitor);
        }
        // The spots' matrices hold the kept rows' spots: their texts bound
        // the text columns. The window that asked for the rows repaints.
        FitSpotColumns(m_table.GetColumns(), m_dots, size_t(rows.GetCount()),
                       m_table.GetTableWindow());
        if (TableDrawWindow* window = m_table.GetTableWindow())
            m_table.RecalcColumnsWidth(window, true);
    }
    return rows.GetCount();
}

// Repeats the fit of InitRows for rows that already exist. The window calls it when it is made,
// because the rows may have been built before there was a window to measure with.
void AnalysisTableReportInterface::FitColumns() const
{
    FitSpotColumns(m_table.GetColumns(), m_dots, size_t(m_table.GetRowCount()),
                   m_table.GetTableWindow());
    if (TableDrawWindow* window = m_table.GetTableWindow())
        m_table.RecalcColumnsWidth(window, true);
}

void AnalysisTableReportInterface::FinishColumnsUnit() const
{
    if (TableDrawWindow* window = m_table.GetTableWindow())
        m_table.RecalcColumnsWidth(window, true);
    // Cleared before Update, which would otherwise find the bit, build the columns again and come
    // back here.
    m_table.ClearPendingFlags(AnalysisTableDocData::UPDATE_COLUMNS);
    m_table.Update(AnalysisTableDocData::UPDATE_REPAINT);
}

// ---- filter arrays

void ArrayAnalysisReportInterface::InitColumns(ReportColumns& columns) const
{
    TakeGrid();
    // Defaults are put in only for an empty list, so columns that were loaded or chosen stay.
    if (columns.GetCount() == 0) {
        short index = 1;
        InitArrayColumns(columns, index);
    }
    SortColumnsByIndex(columns);
    InitUrlColumnsHeader(columns, m_grid);
    InitColumnsUnit(columns);
}

void ArrayAnalysisReportInterface::InitColumnsUnit(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image = data ? static_cast<GrayScaleImage*>(data->GetData(XID_GREY_IMAGE)) : nullptr;
    const auto raw = image ? image->GetImageRawData() : nullptr;
    SV::String activity;
    ResUnit resolution;
    // Without an image, its raw data or a grid, the unit stays empty, the resolution keeps its
    // default and the grid's data unit is not touched.
    if (image && raw && m_grid) {
        activity = raw->GetActivityUnit();
        resolution = image->GetViewResolution();
        m_grid->SetDataUnit(
            DataUnit(activity, short(raw->GetActivityDigits(0)), raw->GetMaxActivity(), 0.0));
    }
    double area = XUnit::GetFactor(resolution.GetUnit(), resolution.GetWidth()) *
                  XUnit::GetFactor(resolution.GetUnit(), resolution.GetHeight());
    // The negated test also catches NaN, which "area <= 0" would let through. Zero, negative and
    // infinite products become 1.0 as well, so the columns get a usable factor.
    if (!(area > 0) || !std::isfinite(area)) area = 1.0;
    InitArrayColumnsUnit(columns, activity, resolution.GetUnitString(true), area);
    FinishColumnsUnit();
}

// ---- slides

void SlideAnalysisReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                CellValue& cell) const
{
    const unsigned short id = column.Id();
    // The ratio columns need the column's channel and the slide ratio, so they are worked out
    // here; the other columns go to the shared method.
    if (id != 57 && id != 58 && id != 59) {
        AnalysisTableReportInterface::GetCellValue(column, row, cell);
        return;
    }
    const GridDot* dot = GetRowDot(row);
    if (!dot) return;
    const short channel = column.GetSubId();
    // This is the cut-off of the column's own channel. That of the master channel was put into
    // m_ratio by InitColumns.
    const RatioCutOff cutOff = ChannelRatioCutOff(m_grid, channel);
    if (id == 57)
        m_ratio.GetRatio(cell, *dot, channel, cutOff);
    else if (id == 58)
        m_ratio.GetExpression(cell, *dot, channel, cutOff);
    else
        m_ratio.GetLogRatio(cell, *dot, channel, cutOff);
}

void SlideAnalysisReportInterface::InitColumns(ReportColumns& columns) const
{
    TakeGrid();
    auto& self = const_cast<SlideAnalysisReportInterface&>(*this);
    if (m_grid) {
        // The value getter and the ratio are taken from the grid again at each build, so changed
        // settings reach the cells when the columns are rebuilt. Without a grid both stay as they
        // were.
        self.SetValueGetter(SlideValueGetter(m_grid->GetNormalisationParameter().GetElemental()));
        const RatioParameter& ratio = m_grid->GetRatioParameter();
        const short master = ratio.GetMasterIndex();
        m_ratio = GetSlideRatioValue(master, ratio.GetMaxRatio(), ratio.GetLowerRatio(),
                                     ratio.GetUpperRatio(), ChannelRatioCutOff(m_grid, master));
    }
    if (columns.GetCount() == 0) {
        short index = 1;
        InitSlideColumns(columns, index);
    }
    // Applied to an existing list too, since its channel count may differ from the grid's. Without
    // a grid one channel is assumed.
    InitSlideColumnsChannelCount(columns, m_grid ? m_grid->GetChannels() : short(1));
    columns.Sort();
    InitUrlColumnsHeader(columns, m_grid);
    InitColumnsUnit(columns);
}

void SlideAnalysisReportInterface::InitColumnsUnit(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image =
        data ? static_cast<MultiGrayScaleImage*>(data->GetData(XID_MULTI_CHANNEL)) : nullptr;
    // Without a multi-channel image the unit is passed as an empty text.
    InitSlideColumnsUnit(columns,
                         image ? image->GetCommonParameter().GetActivityUnit() : SV::String());
    FinishColumnsUnit();
}

// ---- compared arrays

SV::String CompareAnalysisReportInterface::GetSubHeaderText(const XColumn& column)
{
    // Sub-column 1 is the client and any other number the master, the same split that GetCellValue
    // makes.
    return SV::String(column.GetSubId() == 1 ? "Client" : "Master");
}

void CompareAnalysisReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                  CellValue& cell) const
{
    const GridDot* dot = GetRowDot(row);
    if (!dot) return;
    switch (column.Id()) {
    case 1:
        AnalysisTableReportInterface::GetCellValue(column, row, cell);
        return;
    case 57:
        m_ratio.GetRatio(cell, *dot);
        return;
    case 59:
        m_ratio.GetLogRatio(cell, *dot);
        return;
    // The expression has the id 0x7000 here, while the slide table uses 58.
    case 0x7000:
        m_ratio.GetExpression(cell, *dot);
        return;
    default:
        break;
    }
    // The sub-column first tells which side is wanted and then, for one call, holds the channel.
    // With client channel 2 it goes from 1 to 2 and back to 1.
    if (column.GetSubId() == 1) {
        const GridDot* other = dot->GetCompareDot();
        // A spot without a compare spot leaves its client cell unset.
        if (!other) return;
        ChannelScope scope(column, m_client, 1);
        GetDotCellValue(column, *other, cell);
        return;
    }
    ChannelScope scope(column, m_master, 0);
    GetDotCellValue(column, *dot, cell);
}

void CompareAnalysisReportInterface::InitColumns(ReportColumns& columns) const
{
    TakeGrid();
    XData* data = m_table.GetXData();
    const auto* elemental =
        data ? static_cast<const ElementalData*>(data->GetData(XID_ELEMENTAL)) : nullptr;
    if (elemental) {
        const ElementalRatioParameter& p = elemental->GetRatioParameter();
        m_master = p.GetMasterIndex();
        m_client = p.GetClientIndex();
        m_ratio = GetCompareRatioValue(p.GetMaxRatio(), p.GetLowerRatio(), p.GetUpperRatio(),
                                       m_master, m_client, elemental->GetMasterCutOff(),
                                       elemental->GetClientCutOff());
    } else {
        // Reset explicitly, so that channels and limits of earlier elemental data do not stay in
        // use.
        m_master = m_client = 0;
        m_ratio = GetCompareRatioValue();
    }
    if (columns.GetCount() == 0) {
        short index = 1;
        InitCompareColumns(columns, index);
    }
    SortColumnsByIndex(columns);
    InitColumnsUnit(columns);
}

void CompareAnalysisReportInterface::InitColumnsUnit(ReportColumns&) const
{
    // This kind passes no unit to its columns and just finishes the pass, and without a grid it
    // does not do that either.
    if (m_grid) FinishColumnsUnit();
}

// ---- visitors

AddReportRowsVisitor::AddReportRowsVisitor(const AnalysisTableReportInterface& report,
                                           ReportRows& rows, const ArrayAnalysisFilter& filter)
    : m_report(report), m_rows(rows), m_filter(filter)
{
}

int32_t AddReportRowsVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    // The matrix's spots are listed first, so that a clause finds the cell
    // of the spot it tests.
    m_next = m_report.AppendMatrixDots(matrix);
    return GridVisitor::VisitSpottingMatrix(matrix);
}

// Numbers are used up by rejected spots too, which keeps them in step with the spot list. If a
// matrix starts at 97 and its second spot is rejected, the rows carry 97 and 99, and 98 names a
// spot without a row. This needs the base to visit the spots in list order without leaving any
// out.
int32_t AddReportRowsVisitor::VisitDot(GridDot& dot)
{
    const int32_t row = m_next++;
    if (m_filter.Accepts(m_report.GetAnalysisTable(), dot, dot.GetCompareDot()))
        m_rows.AddRow(ReportRow(kAnalysisRowKind, row, false));
    return 1;
}

// Marks a selected spot as inserted by hand and returns 1 if the mark is new. The opposite mark is
// cleared first, since the two exclude each other. The rows do not change until the table is
// updated with UPDATE_FILTER.
int32_t InsertSelectionToAnalysisVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsSelected() || dot.IsManualInAnalysisResult()) return 0;
    dot.SetManualNotInAnalysisResult(false);
    dot.SetManualInAnalysisResult(true);
    return 1;
}

// The counterpart of the insertion: the same steps with the marks exchanged, and 0 for a spot
// already marked as removed.
int32_t RemoveSelectionFromAnalysisVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsSelected() || dot.IsManualNotInAnalysisResult()) return 0;
    dot.SetManualInAnalysisResult(false);
    dot.SetManualNotInAnalysisResult(true);
    return 1;
}

// Takes back either manual mark of a selected spot. A spot with no mark returns 0, so the result
// tells whether something changed.
int32_t ClearSelectionFromAnalysisVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsSelected()) return 0;
    if (!dot.IsManualInAnalysisResult() && !dot.IsManualNotInAnalysisResult()) return 0;
    dot.ClearManualAnalysisResult();
    return 1;
}
