/*
 * Turns the array's probe list into the rows, columns and cells of a table. A row carries only a
 * one-based number into that list; a cell request resolves it to a probe, offers it to the
 * variant, and otherwise reads the quantity through one shared switch on the column id.
 * InitColumns and InitRows prepare what the cell calls rely on: the array, the held list, the
 * ratio settings and the units, cached in members that const methods change. The filter, slide and
 * compare variants supply default columns, ratio rules and units. Selection runs the other way,
 * from the table to the probes, and is then announced through the table's data.
 */
#include "modules/array-analysis/feature_table_report.h"

#include "array/display/elemental_data.h"
#include "array/grid/feature_value.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/data/x_data.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/array-analysis/feature_table_columns.h"
#include "modules/array-analysis/feature_table_doc.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace FeatureTableColumns;

// The result of GetData is cast without a type check, so each id must stay paired with its class:
// 10 with GrayScaleImage, 16 with MultiGrayScaleImage, 72 with ElementalData.
constexpr short kGreyImageXId = 10;
constexpr short kMultiImageXId = 16;
constexpr short kElementalXId = 72;
constexpr short kRowType = 2;

void TextCell(CellValue& cell, const SV::String& text)
{
    cell.SetAttribute(CellValue::ATTR_LEFT, true);
    cell.SetValue(text);
}

// A mean or deviation: "--" also for a value that is not finite.
void Put(CellValue& cell, double v)
{
    if (std::isfinite(v))
        cell.SetValue(v);
    else
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
}

// The value in the column's unit: the factor applies to defined values.
double Scaled(double v, double factor)
{
    // An undefined value is a marker and must pass through unchanged, since scaling would turn it
    // into an ordinary-looking number. A defined 0.25 with factor 100 becomes 25.
    return GridDotValues::IsDefined(v) ? v * factor : v;
}

// Writes the channel into the column's sub-column slot for one call.
class SubIdScope
{
public:
    // The shared cell code reads its channel from the column's sub id. The compare table uses that
    // slot for the side instead, so it lends the column a real channel for one call.
    SubIdScope(const XColumn& column, short channel) : m_column(column), m_old(column.GetSubId())
    {
        m_column.SetSubId(channel);
    }
    // Restoring in the destructor covers every way out of the scope. Without it a client column
    // would lose its sub id 1 and be taken for a master column at the next cell.
    ~SubIdScope() { m_column.SetSubId(m_old); }
    // A copy would write the old sub id back a second time, at a moment nobody expects.
    SubIdScope(const SubIdScope&) = delete;
    SubIdScope& operator=(const SubIdScope&) = delete;

private:
    const XColumn& m_column;
    short m_old;
};

// Gives null without data, so callers test the result before reading ratio settings or units from
// it.
ElementalData* ElementalOf(const XData* data)
{
    return data ? static_cast<ElementalData*>(data->GetData(kElementalXId)) : nullptr;
}

} // namespace

// ---- compare ratio settings

ProbeRatioSide
FeatureTableReportInterface::GetCompareRatioValue::Master(const ArrayFeature& probe) const
{
    // The side holds the address of this object's cut-off, so it may not outlive the settings
    // object; here it lasts for one call of the rule.
    return ProbeRatioSide{&probe, m_master, &m_masterCutOff};
}

// The client side is the probe's partner from the compare array. It is null for a probe without a
// partner, and the rule is handed that null as it is.
ProbeRatioSide
FeatureTableReportInterface::GetCompareRatioValue::Client(const ArrayFeature& probe) const
{
    return ProbeRatioSide{probe.GetCompareFeature(), m_client, &m_clientCutOff};
}

void FeatureTableReportInterface::GetCompareRatioValue::GetMeanNormalizedRatio(
    CellValue& cell, const ArrayFeature& probe) const
{
    m_rule.GetMeanNormalizedRatio(cell, Master(probe), Client(probe));
}

void FeatureTableReportInterface::GetCompareRatioValue::GetDeltaLogNormalized(
    CellValue& cell, const ArrayFeature& probe) const
{
    m_rule.GetDeltaLogNormalized(cell, Master(probe), Client(probe));
}

void FeatureTableReportInterface::GetCompareRatioValue::GetLogRatioMean(
    CellValue& cell, const ArrayFeature& probe) const
{
    // The master and client spots belong to different probes here, hence COMPARE_SPOT; the slide
    // variant compares two channels of one probe and passes SAME_SPOT. The deviation below must
    // name the same partner as this mean, or the two columns would describe different sets of
    // ratios.
    m_rule.GetLogRatioMean(cell, Master(probe), Client(probe),
                           ProbeRatioValue::Partner::COMPARE_SPOT);
}

void FeatureTableReportInterface::GetCompareRatioValue::GetLogRatioDeviation(
    CellValue& cell, const ArrayFeature& probe) const
{
    m_rule.GetLogRatioDeviation(cell, Master(probe), Client(probe),
                                ProbeRatioValue::Partner::COMPARE_SPOT);
}

void FeatureTableReportInterface::GetCompareRatioValue::GetExpression(
    CellValue& cell, const ArrayFeature& probe) const
{
    m_rule.GetExpression(cell, Master(probe), Client(probe));
}

// ---- shared

FeatureTableReportInterface::FeatureTableReportInterface(FeatureTableDocData& table)
    : GridReportInterface(table, table), m_table(table)
{
}

FeatureTableReportInterface::~FeatureTableReportInterface() = default;

// Row values start at 1, so with three probes 1 to 3 are accepted and row 3 reads index 2; 0 and
// anything beyond the count give null. The pointer is borrowed from the list and must not be kept.
ArrayFeature* FeatureTableReportInterface::GetRowFeature(const RowData& row) const
{
    const int32_t i = row.Value();
    if (!m_features || i < 1 || i > m_features->GetCount()) return nullptr;
    // A list the array has dropped may point at spots that are gone: its
    // rows show nothing until they are built anew.
    if (!m_array || m_array->GetFeatureList() != m_features) return nullptr;
    return m_features->GetFeature(i - 1).get();
}

// Finds where a row currently stands in the sorted table, or -1. The answers are cached by row
// value and checked on use, so sorting needs no explicit reset. With rows in the order 3, 1, 2 the
// cache is {-1, 1, 2, 0}, and row 3 is found at position 0.
int32_t FeatureTableReportInterface::GetRowPosition(const RowData& row) const
{
    const XReport& report = GetTableData();
    const int32_t d = row.Value();
    // A cached position counts only if the table still has the same row value there; after a new
    // sort or a shorter table the check fails and the cache is refilled.
    auto known = [&]() {
        if (d < 1 || size_t(d) >= m_position.size()) return -1;
        const int32_t p = m_position[size_t(d)];
        return p >= 0 && p < report.GetRowCount() && report.RowDataAtIndex(p) == d ? p : -1;
    };
    if (const int32_t p = known(); p >= 0) return p;
    // One slot more than there are probes, because row values start at 1; slot 0 is never filled.
    m_position.assign(m_features ? size_t(m_features->GetCount()) + 1 : 1, -1);
    for (int32_t p = 0; p < report.GetRowCount(); ++p) {
        const int32_t at = report.RowDataAtIndex(p);
        if (at >= 1 && size_t(at) < m_position.size()) m_position[size_t(at)] = p;
    }
    // A row that the table does not hold is still -1 after the refill.
    return known();
}

// The inverse of GetRowFeature. Since row values start at 1, 0 can stand for a probe that is not
// in the held list.
int32_t FeatureTableReportInterface::GetFeatureRowData(const ArrayFeature* probe) const
{
    const auto it = m_rowOf.find(probe);
    return it == m_rowOf.end() ? 0 : it->second;
}

// Writes one quantity of one probe, in the channel named by the column's sub id. Callers whose sub
// id means something else must set the channel first, as the compare variant does.
void FeatureTableReportInterface::GetFeatureCellValue(const XColumn& column,
                                                      const ArrayFeature& probe, CellValue& cell)
{
    const short channel = column.GetSubId();
    const double factor = column.GetFactor();
    auto mean = [&](GridDotValuesGetter getter) {
        return GetFeatureMeanGoodValue(getter, channel)(probe);
    };
    // A deviation of one value is not defined (the functor gives it as 0).
    auto deviation = [&](GridDotValuesGetter getter) {
        const double d = GetFeatureDeviationGoodValue(getter, channel)(probe);
        // The good spots are counted per channel, so one probe can show a deviation in one channel
        // and none in another.
        return GridDotValues::IsDefined(d) && probe.GetGoodCount(channel) == 1
                   ? GridDotValues::NOT_FORMED
                   : d;
    };
    // The low 12 bits name the quantity and the higher bits the column group, so 20484 (0x5004)
    // and 24580 (0x6004) both arrive at case 4.
    switch (column.Id() & 0xFFF) {
    case COL_TYPE:
        TextCell(cell, probe.GetType());
        break;
    case 4:
        Put(cell, mean(&GridDotValues::GetIntegral));
        break;
    case 5:
        // The column's factor is applied to the per-area quantities alone (5, 9, 79 and 80); it is
        // set together with the units and converts the area.
        Put(cell, Scaled(mean(&GridDotValues::GetIntegralPerArea), factor));
        break;
    case 6:
        Put(cell, mean(&GridDotValues::GetIntegralBkg));
        break;
    case 8:
        Put(cell, mean(&GridDotValues::GetIntegralMinusBkg));
        break;
    case 9:
        Put(cell, Scaled(mean(&GridDotValues::GetIntegralPerAreaMinusBkg), factor));
        break;
    case 10:
    case 11:
        // Shown as a percentage with a fixed 100, independent of the column's factor: 0.125
        // becomes 12.5. Case 61 shows the same mean unscaled.
        Put(cell, Scaled(mean(&GridDotValues::GetNormalized), 100));
        break;
    case COL_NAME:
        TextCell(cell, probe.GetName());
        break;
    case COL_IDENTIFIER:
        TextCell(cell, probe.GetIdentifier());
        break;
    case COL_LINK3:
        TextCell(cell, probe.GetLink3());
        break;
    case COL_LINK4:
        TextCell(cell, probe.GetLink4());
        break;
    case COL_REPEATED:
        cell.SetValue(long(probe.GetRepeatCount()));
        break;
    case COL_GOOD:
        cell.SetValue(long(probe.GetGoodCount(channel)));
        break;
    case 51:
        Put(cell, mean(&GridDotValues::GetMedian));
        break;
    case 52:
        Put(cell, mean(&GridDotValues::GetMedianMinusBkg));
        break;
    case 54:
        Put(cell, mean(&GridDotValues::GetMean));
        break;
    case 55:
        Put(cell, mean(&GridDotValues::GetBackground));
        break;
    case 56:
        Put(cell, mean(&GridDotValues::GetMeanMinusBkg));
        break;
    case 61:
    case COL_NORMALIZED_MEAN:
        Put(cell, mean(&GridDotValues::GetNormalized));
        break;
    case COL_NORMALIZED_SD:
        Put(cell, deviation(&GridDotValues::GetNormalized));
        break;
    case COL_LOG_NORMALIZED_MEAN:
        Put(cell, mean(&GridDotValues::GetLogNormalized));
        break;
    case COL_LOG_NORMALIZED_SD:
        Put(cell, deviation(&GridDotValues::GetLogNormalized));
        break;
    case 76:
        Put(cell, deviation(&GridDotValues::GetIntegral));
        break;
    case 77:
        Put(cell, deviation(&GridDotValues::GetIntegralBkg));
        break;
    case 78:
        Put(cell, deviation(&GridDotValues::GetIntegralMinusBkg));
        break;
    case 79:
        Put(cell, Scaled(deviation(&GridDotValues::GetIntegralPerArea), factor));
        break;
    case 80:
        Put(cell, Scaled(deviation(&GridDotValues::GetIntegralPerAreaMinusBkg), factor));
        break;
    default:
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    }
}

// True means that the cell is finished, even if it was deliberately left empty; false passes it on
// to the shared code.
bool FeatureTableReportInterface::GetVariantCellValue(const XColumn&, const ArrayFeature&,
                                                      const RowData&, CellValue&) const
{
    return false;
}

// The variant is asked first so that it can replace any column, including those the shared switch
// knows. A row without a probe leaves the cell as it came.
void FeatureTableReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                               CellValue& cell) const
{
    const ArrayFeature* probe = GetRowFeature(row);
    if (!probe) return;
    if (GetVariantCellValue(column, *probe, row, cell)) return;
    if (column.Id() == COL_INDEX) {
        // The index column shows the place in the current sorting, not the place in the probe
        // list: row value 3 sorted to the top shows 1.
        const int32_t i = GetRowPosition(row);
        if (i >= 0) cell.SetValue(long(i + 1));
        return;
    }
    GetFeatureCellValue(column, *probe, cell);
}

// Compares keys the caller has already computed. The result is reduced to -1, 0 or 1 before the
// direction is applied, so a comparison of 5 in descending order gives -1. Equal keys give 0 in
// both directions.
int FeatureTableReportInterface::DoCompareKeyedRows(const XColumn&, const RowData& a,
                                                    const CellValue& keyA, const RowData& b,
                                                    const CellValue& keyB, int direction) const
{
    if (int32_t(a) == int32_t(b)) return 0;
    const int c = keyA.compare(keyB);
    const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return direction < 0 ? -sign : sign;
}

bool FeatureTableReportInterface::IsCellSelected(const XColumn&, const RowData& row,
                                                 const int32_t& index) const
{
    return IsRowSelected(row, index);
}

// The selected state lives in the probe and not in the table, so a selection made elsewhere shows
// up here without being copied.
bool FeatureTableReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const ArrayFeature* probe = GetRowFeature(row);
    return probe && probe->IsSelected();
}

// The column does not matter, as whole rows are selected. Only the probe is changed here; others
// learn of it through NotifySelectionChanged.
void FeatureTableReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    if (ArrayFeature* probe = GetRowFeature(row)) probe->Select(select);
}

void FeatureTableReportInterface::NotifySelectionWillChange()
{
    if (!m_array) return;
    // Spots selected elsewhere go; the probes selected in the table keep
    // their spots, so that a row toggled with Ctrl adds to the selection
    // (the table unselects the rows it leaves itself).
    std::vector<ArrayFeature*> selected;
    if (m_features)
        for (int32_t i = 0; i < m_features->GetCount(); ++i)
            if (ArrayFeature* probe = m_features->GetFeature(i).get())
                if (probe->IsSelected()) selected.push_back(probe);
    // This also clears the table's own probes, which is why they were collected beforehand and are
    // selected again afterwards.
    m_array->UnselectAll();
    for (ArrayFeature* probe : selected)
        probe->Select(true);
}

void FeatureTableReportInterface::NotifySelectionChanged()
{
    m_table.UpdateChanges(FeatureTableDocData::CHG_SELECTION);
}

void FeatureTableReportInterface::NotifyColumnChanged(const XColumn&)
{
    // Column settings are part of what the evaluation stores, unlike the rows, so a change to them
    // marks the data as modified.
    m_table.SetDirty();
}

// Brings the held list in line with the array's. An unchanged list keeps its rows unless a rebuild
// is pending; a different or absent list replaces the probe map and empties the rows. Without a
// rows argument the table's own row list is emptied.
void FeatureTableReportInterface::TakeFeatureList(ReportRows* rows) const
{
    m_array = m_table.GetGridArray();
    const std::shared_ptr<ArrayFeatureList> list =
        m_array ? m_array->GetFeatureList() : std::shared_ptr<ArrayFeatureList>();
    // Two null lists do not count as unchanged: without a list the code below must still run to
    // remove leftover rows.
    if (list && list == m_features) {
        // Emptying is the signal to rebuild, since InitRows adds rows only to an empty list.
        if (rows && m_table.HasPendingChanges(FeatureTableDocData::CHG_ANNOUNCE |
                                              FeatureTableDocData::CHG_ROWS))
            rows->Clear();
        return;
    }
    // Holding the list by shared pointer keeps a dropped one alive until this point, so a new list
    // cannot reuse its address and pass for the old one in the comparisons here and in
    // GetRowFeature.
    m_features = list;
    m_rowOf.clear();
    if (m_features) {
        m_rowOf.reserve(size_t(m_features->GetCount()));
        // The number is the index plus one, the same value InitRows gives the row, so both
        // directions of the lookup agree.
        for (int32_t i = 0; i < m_features->GetCount(); ++i)
            m_rowOf.emplace(m_features->GetFeature(i).get(), i + 1);
    }
    // Rows of the list that went would show other probes.
    (rows ? *rows : m_table.GetRowList()).Clear();
}

// Safe to call repeatedly in the sense that existing rows, and with them their sorted order, stay
// as long as the list is the same and no rebuild is pending.
int32_t FeatureTableReportInterface::InitRows(ReportRows& rows) const
{
    TakeFeatureList(&rows);
    if (rows.GetCount() == 0 && m_features) {
        rows.Reserve(m_features->GetCount());
        for (int32_t i = 0; i < m_features->GetCount(); ++i)
            rows.AddRow(ReportRow(kRowType, i + 1, false));
        // The widths depend on the probes' texts, and InitColumns may have run before this list
        // was taken, so they are measured again with the new rows.
        InitWidestTexts(m_table.GetColumns());
    }
    return rows.GetCount();
}

namespace {

// Any id other than the first three yields the fourth link, so call this only with one of the four
// text columns.
SV::String ProbeText(const ArrayFeature& probe, unsigned short id)
{
    switch (id) {
    case FeatureTableColumns::COL_NAME:
        return probe.GetName();
    case FeatureTableColumns::COL_IDENTIFIER:
        return probe.GetIdentifier();
    case FeatureTableColumns::COL_LINK3:
        return probe.GetLink3();
    default:
        return probe.GetLink4();
    }
}

} // namespace

void FeatureTableReportInterface::InitWidestTexts(ReportColumns& columns) const
{
    // The header counts as a value, so that a column of empty texts still
    // shows its header whole ("ID" over probes without identifier showed as
    // "D"). Without a window the longer text counts, a value before the
    // header of the same length (values are mostly digits and capitals).
    const TableDrawWindow* device = m_table.GetTableWindow();
    // Between two probes a tie keeps the earlier text; against the header a tie goes to the
    // probe's text. Without a window "AB12" therefore wins over a header "Name", both being four
    // characters long.
    auto wider = [device](const SV::String& a, const SV::String& b, bool tie) {
        const int32_t wa = device ? device->GetTextWidth(a) : int32_t(a.Len());
        const int32_t wb = device ? device->GetTextWidth(b) : int32_t(b.Len());
        return wa > wb || (tie && wa == wb);
    };
    for (const unsigned short id : {COL_NAME, COL_IDENTIFIER, COL_LINK3, COL_LINK4}) {
        XColumn* column = columns.ColumnById(id);
        if (!column) continue;
        SV::String widest;
        if (m_features)
            for (int32_t i = 0; i < m_features->GetCount(); ++i)
                if (const ArrayFeature* probe = m_features->GetFeature(i).get()) {
                    SV::String text = ProbeText(*probe, id);
                    if (wider(text, widest, false)) widest = std::move(text);
                }
        const SV::String header = column->GetHeader();
        // With no probes, or only empty texts, the widest text is empty and any header that takes
        // up space wins.
        column->SetWidestValue(wider(widest, header, true) ? widest : header);
    }
}

// Hides a link column when the array has no link set for it and no probe has a text for it. It
// never makes a column visible again.
void FeatureTableReportInterface::HideUnusedLinkColumns(ReportColumns& columns) const
{
    if (!m_array) return;
    // Asks the array itself, because InitColumns can get here before TakeFeatureList has set the
    // held list.
    const std::shared_ptr<ArrayFeatureList> list = m_array->GetFeatureList();
    for (const auto& [id, link] : {std::pair<unsigned short, int>{COL_LINK3, 3}, {COL_LINK4, 4}}) {
        XColumn* column = columns.ColumnById(id);
        if (!column || m_array->GetUrlLink(link).IsSet()) continue;
        bool texts = false;
        if (list)
            for (int32_t i = 0; i < list->GetCount() && !texts; ++i)
                if (const ArrayFeature* probe = list->GetFeature(i).get())
                    texts = !ProbeText(*probe, id).IsEmpty();
        if (!texts) column->SetVisible(false);
    }
}

void FeatureTableReportInterface::InitVariantColumns(ReportColumns&) const {}

void FeatureTableReportInterface::InitColumnChannels(ReportColumns&) const {}

// The order matters: ratio settings, then the columns, their channels and order, then headers,
// widest texts and units, each step working on what the earlier ones left. Columns that already
// exist are kept, so a stored layout survives.
void FeatureTableReportInterface::InitColumns(ReportColumns& columns) const
{
    m_array = m_table.GetGridArray();
    // Runs even when the columns already exist, because the cells need the ratio settings either
    // way.
    InitVariantColumns(columns);
    if (columns.GetCount() == 0) {
        AddDefaultColumns(columns);
        // Only default columns get the link check, so that it does not override a stored choice of
        // visible columns. The flag carries the check over to a later call when there is no array
        // yet.
        m_linksUnchecked = true;
    }
    // The links of the array decide once, when it is there.
    if (m_linksUnchecked && m_array) {
        HideUnusedLinkColumns(columns);
        m_linksUnchecked = false;
    }
    InitColumnChannels(columns);
    SortColumnsByIndex(columns);
    // Must come before the widest texts are taken, since those are measured against the headers.
    InitUrlColumnsHeader(columns, m_array);
    InitWidestTexts(columns);
    UpdateColumnUnits(columns);
}

// Sets the units first and the widths after them, and leaves the widths alone when there is no
// window to measure with.
void FeatureTableReportInterface::UpdateColumnUnits(ReportColumns& columns) const
{
    InitColumnUnits(columns);
    if (TableDrawWindow* window = m_table.GetTableWindow())
        m_table.RecalcColumnsWidth(window, true);
    // The columns are up to date now; a bit left pending would ask for the same rebuild again.
    // What remains to be done is the repaint.
    m_table.ClearPendingChanges(FeatureTableDocData::CHG_COLUMNS);
    m_table.UpdateChanges(FeatureTableDocData::CHG_REPAINT);
}

// ---- filter

void ArrayFeatureReportInterface::AddDefaultColumns(ReportColumns& columns) const
{
    AddFilterColumns(columns);
}

// Takes the units from the grey image and returns without touching the columns if the image or the
// array is missing.
void ArrayFeatureReportInterface::InitColumnUnits(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image = data ? static_cast<GrayScaleImage*>(data->GetData(kGreyImageXId)) : nullptr;
    if (!image || !m_array) return;
    const ResUnit& resolution = image->GetViewResolution();
    SV::String unit;
    if (const auto raw = image->GetImageRawData()) {
        unit = raw->GetActivityUnit();
        // The array's unit is copied, changed and written back, so this call updates the array as
        // well as the table. Without raw data the array keeps its unit and the columns get an
        // empty text.
        DataUnit dataUnit = m_array->GetDataUnit();
        dataUnit.SetUnitString(unit);
        dataUnit.SetDigits(short(raw->GetActivityDigits(0)));
        dataUnit.SetMaxData(raw->GetMaxActivity());
        m_array->SetDataUnit(dataUnit);
    }
    // A factor of zero, below zero or not finite is replaced by 1.0, which leaves the per-area
    // values as they are; a zero would turn every one of them into 0.
    const double area = resolution.GetAreaFactor();
    InitArrayColumnsUnit(columns, unit, resolution.GetUnitString(),
                         area > 0 && std::isfinite(area) ? area : 1.0);
}

// ---- slide

void SlideFeatureReportInterface::AddDefaultColumns(ReportColumns& columns) const
{
    AddSlideColumns(columns);
}

void SlideFeatureReportInterface::InitVariantColumns(ReportColumns&) const
{
    if (!m_array) return;
    const RatioParameter& p = m_array->GetRatioParameter();
    const short master = p.GetMasterIndex();
    // The index is checked before the channel is read: with two channels only 0 and 1 are looked
    // up, and any other master gets default cut-offs.
    const RatioCutOff cutOff = master >= 0 && master < m_array->GetChannels()
                                   ? m_array->GetChannelInfo(master).GetRatioCutOff()
                                   : RatioCutOff();
    m_ratio = GridDotReportInterface::GetSlideRatioValue(master, p.GetMaxRatio(), p.GetLowerRatio(),
                                                         p.GetUpperRatio(), cutOff);
}

void SlideFeatureReportInterface::InitColumnChannels(ReportColumns& columns) const
{
    // Applied to stored columns as well as default ones, so the table follows the number of
    // channels the array has now.
    if (m_array) InitSlideColumnsChannelCount(columns, m_array->GetChannels());
}

// Answers the five ratio columns and leaves the rest to the shared code. The master is the channel
// chosen in the ratio settings, the client the channel in the column's sub id.
bool SlideFeatureReportInterface::GetVariantCellValue(const XColumn& column,
                                                      const ArrayFeature& probe, const RowData&,
                                                      CellValue& cell) const
{
    const unsigned short id = column.Id();
    if (id != COL_RATIO && id != COL_EXPRESSION && id != COL_DELTA_LOG_NORMALIZED &&
        id != COL_LOG_RATIO_MEAN && id != COL_LOG_RATIO_SD)
        return false;
    const short channel = column.GetSubId();
    const short master = m_ratio.GetMasterChannel();
    // The master channel against itself has no ratio.
    if (channel == master &&
        (id == COL_RATIO || id == COL_EXPRESSION || id == COL_DELTA_LOG_NORMALIZED))
        return true;
    // A column can name a channel the array does not have; this must be caught before the
    // channel's cut-offs are read below.
    if (!m_array || channel < 0 || channel >= m_array->GetChannels()) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return true;
    }
    const ProbeRatioValue rule(m_ratio.GetMaximumRatio(), m_ratio.GetLowerRatio(),
                               m_ratio.GetUpperRatio());
    // Both sides are the same probe and differ only in channel and cut-offs.
    const ProbeRatioSide masterSide{&probe, master, &m_ratio.GetMasterCutOff()};
    const ProbeRatioSide clientSide{&probe, channel,
                                    &m_array->GetChannelInfo(channel).GetRatioCutOff()};
    switch (id) {
    case COL_RATIO:
        rule.GetMeanNormalizedRatio(cell, masterSide, clientSide);
        break;
    case COL_EXPRESSION:
        rule.GetExpression(cell, masterSide, clientSide);
        break;
    case COL_DELTA_LOG_NORMALIZED:
        rule.GetDeltaLogNormalized(cell, masterSide, clientSide);
        break;
    case COL_LOG_RATIO_MEAN:
        rule.GetLogRatioMean(cell, masterSide, clientSide, ProbeRatioValue::Partner::SAME_SPOT);
        break;
    // Only COL_LOG_RATIO_SD can arrive here, because the test at the top has turned away all other
    // ids.
    default:
        rule.GetLogRatioDeviation(cell, masterSide, clientSide,
                                  ProbeRatioValue::Partner::SAME_SPOT);
        break;
    }
    return true;
}

void SlideFeatureReportInterface::InitColumnUnits(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image = data ? static_cast<MultiGrayScaleImage*>(data->GetData(kMultiImageXId)) : nullptr;
    if (!image || !m_array) return;
    // One set of parameters serves all channels, so every channel gets the same unit. As in the
    // filter variant, the array's own data unit is updated too.
    const MultiGrayScaleImage::CommonParameter& common = image->GetCommonParameter();
    DataUnit unit = m_array->GetDataUnit();
    unit.SetUnitString(common.GetActivityUnit());
    unit.SetMaxData(common.GetMaxActivity());
    unit.SetDigits(common.GetActivityDigits());
    m_array->SetDataUnit(unit);
    InitSlideColumnsUnit(columns, common.GetActivityUnit());
}

// ---- compare

void CompareFeatureReportInterface::AddDefaultColumns(ReportColumns& columns) const
{
    AddCompareColumns(columns);
}

void CompareFeatureReportInterface::InitVariantColumns(ReportColumns&) const
{
    if (const ElementalData* elemental = ElementalOf(m_table.GetXData())) {
        const ElementalRatioParameter& p = elemental->GetRatioParameter();
        m_master = p.GetMasterIndex();
        m_client = p.GetClientIndex();
        m_ratio = GetCompareRatioValue(p.GetMaxRatio(), p.GetLowerRatio(), p.GetUpperRatio(),
                                       m_master, m_client, elemental->GetMasterCutOff(),
                                       elemental->GetClientCutOff());
    } else {
        // Without the elemental data the settings go back to their defaults, so that values from
        // an earlier compare do not linger.
        m_master = m_client = 0;
        m_ratio = GetCompareRatioValue();
    }
}

SV::String CompareFeatureReportInterface::GetSubHeaderText(const XColumn& column)
{
    return SV::String(column.GetSubId() == 1 ? "Client" : "Master");
}

// Answers everything except the index column. The ratio columns need both probes and are told
// apart by their full id; in the others the sub id names the side, 1 for the client and anything
// else for the master, and is swapped for that side's channel while the value is read.
bool CompareFeatureReportInterface::GetVariantCellValue(const XColumn& column,
                                                        const ArrayFeature& probe, const RowData&,
                                                        CellValue& cell) const
{
    switch (column.Id()) {
    case COL_INDEX:
        return false;
    case COL_RATIO:
        m_ratio.GetMeanNormalizedRatio(cell, probe);
        return true;
    case COL_EXPRESSION:
    case COL_COMPARE_EXPRESSION:
        m_ratio.GetExpression(cell, probe);
        return true;
    case COL_DELTA_LOG_NORMALIZED:
        m_ratio.GetDeltaLogNormalized(cell, probe);
        return true;
    case COL_LOG_RATIO_MEAN:
        m_ratio.GetLogRatioMean(cell, probe);
        return true;
    case COL_LOG_RATIO_SD:
        m_ratio.GetLogRatioDeviation(cell, probe);
        return true;
    default:
        break;
    }
    if (column.GetSubId() == 1) {
        // The client side: the compare probe in the client channel, empty
        // without one.
        if (const ArrayFeature* other = probe.GetCompareFeature()) {
            // With client channel 0, the sub id goes from 1 to 0, the partner's channel 0 is read,
            // and the sub id returns to 1 when the scope ends.
            SubIdScope scope(column, m_client);
            GetFeatureCellValue(column, *other, cell);
        }
        // True also without a partner: returning false would let the shared code fill the client's
        // cell with the master probe's value.
        return true;
    }
    SubIdScope scope(column, m_master);
    GetFeatureCellValue(column, probe, cell);
    return true;
}

void CompareFeatureReportInterface::InitColumnUnits(ReportColumns& columns) const
{
    if (!m_array) return;
    auto unit = [&](unsigned short id, const SV::String& text) {
        // Columns the table does not have are skipped. The factor is fixed at 1.0, so these
        // columns show their values unscaled.
        if (XColumn* c = columns.ColumnById(id)) c->SetUnit(text, 1.0);
    };
    const SV::String master = m_array->GetDataUnit().GetUnitString();
    const SV::String masterLength = m_array->GetResUnit().GetUnitString();
    // Master ids are 20480 plus the quantity number of the shared switch, client ids 24576 plus
    // the same number: 20484 and 24580 are both quantity 4.
    unit(20484, master);
    unit(20488, master);
    unit(20485, master + "/" + masterLength);
    unit(20489, master + "/" + masterLength);
    // Quantities 10 and 11 are already multiplied by 100 when the cell is written, so only the
    // sign is added here.
    unit(20490, SV::String("%"));
    unit(20491, SV::String("%"));
    // The client side's texts come from the table's own array, which
    // nothing fills: they stay empty.
    const GridArray& own = m_table.GetOwnArray();
    const SV::String client = own.GetDataUnit().GetUnitString();
    const SV::String clientLength = own.GetResUnit().GetUnitString();
    unit(24580, client);
    unit(24584, client);
    unit(24585, client + "/" + clientLength);
    unit(24581, client + "/" + clientLength);
    unit(24586, SV::String("%"));
    unit(24587, SV::String("%"));
    const ElementalData* elemental = ElementalOf(m_table.GetXData());
    // An empty text is set when there is no elemental data, which removes a unit left from before.
    unit(61440, elemental ? elemental->GetUnitString(false) : SV::String());
}
