/*
 * Turns region records into report cells, puts the rows in order, and keeps titles, units and
 * decimals of the columns in step with the evaluation. A row carries only a key; the record is
 * looked up at each use and may be missing. Lengths and areas are scaled by the distance factor
 * when a cell is filled, so the unit texts set on the columns have to match that scaling. Sorting
 * always ends in CompareRows, where group and kind of row outrank the chosen column.
 * InitHeaderNames and UpdateColumnUnits both write the calibration titles and need the same
 * wording.
 */
#include "modules/2d-densitometry/region_report_interface.h"

#include "base/geometry/x_angle.h"
#include "base/time_util.h"
#include "base/x_unit.h"
#include "data2d/list/region_list.h"
#include "framework/data/x_command.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_doc.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Header rows, sums, remainders, totals and averages.
bool IsComputed(const RegionData& r)
{
    return r.HasSomeFlags(REGMASK_COMPUTED);
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// -1, 0 or 1 of b's text against a's: the group name order of the rows.
int GroupNameOrder(const SV::String& a, const SV::String& b)
{
    return Sign(int(b.Compare(a)));
}

// The format has to take a precision and a double, twice over. With "%.*lf , %.*lf", precision 2
// and the values 1.5 and 20 the text is "1.50 , 20.00". Anything past 127 characters is cut off.
SV::String Printf(const char* format, int precision, double x, double y)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, precision, x, precision, y);
    return SV::String(buffer);
}

} // namespace

// ---------------------------------------------------------------- cells

RegionListReportInterface::RegionListReportInterface(TableDocData& table, RegionList& list)
    : TableDataReportInterface(table, table), m_table(table), m_list(list)
{
}

RegionListReportInterface::~RegionListReportInterface() = default;

void RegionListReportInterface::GetRegionCellValue(const XColumn& column, const RowData& row,
                                                   CellValue& cell) const
{
    const RegionData* r = RegionList::GetRecordAtRow(row);
    if (!r) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return;
    }
    // The group's name appears only in its second kind of header row; in other rows this column
    // leaves the cell as it came.
    if (column.Id() == RCOL_TITLE) {
        if (r->HasSomeFlags(REGFLAG_HEADER2)) {
            cell.SetAttribute(CellValue::ATTR_BOLD | CellValue::ATTR_LEFT, true);
            cell.SetValue(m_list.GetGroupName(r));
        }
        return;
    }
    // Lengths take the factor once, areas twice. With f = 0.1, an area of 200 pixels becomes 2,
    // and a density of 50 per pixel becomes 5000 per unit area.
    const double f = m_list.GetDistanceFactor();
    const double f2 = f * f;
    const bool computed = IsComputed(*r);
    const bool stdsGrouped = m_list.StdsAreGrouped();
    // A percent column differs from its plain column by one bit. With that bit masked off both get
    // the same value here, and no share is worked out.
    switch (column.Id() & ~RCOL_PERCENT) {
    case RCOL_NUMBER:
        // Sums, headers and the like carry no region number worth showing, so the cell gets an
        // empty text.
        if (computed)
            cell.SetValue(SV::String());
        else
            cell.SetValue(short(r->GetRegionNumber()));
        break;
    case RCOL_GROUP:
        // While the standards are grouped they show as one group of their own, just as CompareRows
        // sets them apart from the samples.
        if (r->IsStd() && stdsGrouped)
            cell.SetValue(SV::String("std"));
        else
            cell.SetValue(int(r->GetGroupNumber()));
        break;
    case RCOL_NAME:
        cell.SetAttribute(CellValue::ATTR_LEFT, true);
        cell.SetValue(r->GetName());
        break;
    case RCOL_TYPE:
        cell.SetAttribute(CellValue::ATTR_LEFT, true);
        cell.SetValue(r->GetRegionType());
        break;
    case RCOL_AREA:
        cell.SetValue(r->GetArea() * f2);
        break;
    case RCOL_POSITION:
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(Printf("%.*lf , %.*lf", column.GetPrecision(), r->GetPosition().A() * f,
                                 r->GetPosition().B() * f));
        break;
    case RCOL_INTEGRAL:
        cell.SetValue(r->GetIntegral());
        break;
    case RCOL_INTEGRAL_BKG:
        cell.SetValue(r->GetIntegralMinusBkg());
        break;
    case RCOL_DENSITY: {
        const double v = r->GetIntegralPerArea();
        // REG_UNDEFINED and above mark a missing value and pass through unscaled. Divided by an f2
        // of 100, the marker would fall below the limit and look like a measurement.
        cell.SetValue(v >= REG_UNDEFINED ? v : v / f2);
        break;
    }
    case RCOL_DENSITY_BKG: {
        const double v = r->GetIntegralPerAreaMinusBkg();
        cell.SetValue(v >= REG_UNDEFINED ? v : v / f2);
        break;
    }
    case RCOL_STD:
        if (r->IsStd())
            cell.SetValue(r->GetStd());
        else
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    case RCOL_RECALC:
    case RCOL_RECALC_AREA: {
        // A background region measures what is taken off the others: it
        // is no sample, and its quantity (the curve at no signal) none.
        if (r->IsBkg()) {
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
            break;
        }
        // A calibration that failed is reported as not defined, which differs from a quantity that
        // was never measured, below.
        if (r->IsCaliNotOk()) {
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
            break;
        }
        double v = r->GetCalibrated();
        if (v >= REG_UNDEFINED) {
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
            break;
        }
        if ((column.Id() & ~RCOL_PERCENT) == RCOL_RECALC_AREA) {
            // Per physical area, as the column's unit says: area times f².
            const double area = r->GetArea() * f2;
            // Written so that zero, negative and NaN areas are all caught before the division. For
            // a good one: quantity 12, 400 pixels and f = 0.1 give an area of 4 and a result of 3.
            if (!(area > 0)) {
                cell.SetValue(CellValue::INVALID_NOT_DEFINED);
                break;
            }
            v /= area;
        }
        cell.SetValue(v);
        // Italics mark a quantity that was extrapolated.
        cell.SetAttribute(CellValue::ATTR_ITALIC, r->IsExtrapolated());
        cell.SetAttribute(CellValue::ATTR_STRIKEOUT, r->IsCaliNotOk());
        break;
    }
    case RCOL_LIMITS:
        if (r->HasLimits())
            cell.SetValue(SV::String(int(r->GetLowLimit())) + "-" +
                          SV::String(int(r->GetHighLimit())));
        else
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    case RCOL_DEVIATION:
        cell.SetValue(r->GetDeviation());
        break;
    case RCOL_GROUP_NAME:
        if (r->IsStd() && stdsGrouped)
            cell.SetValue(SV::String("std"));
        else
            cell.SetValue(m_list.GetGroupName(r));
        break;
    case RCOL_RF1:
        cell.SetValue(r->GetRFPoint().A());
        break;
    case RCOL_RF2:
        cell.SetValue(r->GetRFPoint().B());
        break;
    case RCOL_POLAR:
        // The text is split in three because two question marks followed by a hyphen form a
        // trigraph, which older language standards replace by another character. Adjacent literals
        // are joined only after that replacement, so the pieces come through unchanged.
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(SV::String("?-?"
                                     "?-?"
                                     "?"));
        break;
    case RCOL_RADIAL:
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(DPolarPoint(r->GetTransformedPosition()).Radius() * f);
        // The radius is a length and takes the factor; the angle in the next case does not depend
        // on the scale.
        break;
    case RCOL_ANGULAR:
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(AngleColumn::GetAngleString(
                &column, DPolarPoint(r->GetTransformedPosition()).Angle()));
        break;
    case RCOL_POS_X:
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(r->GetPosition().A() * f);
        break;
    case RCOL_POS_Y:
        if (computed)
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else
            cell.SetValue(r->GetPosition().B() * f);
        break;
    case RCOL_DATE:
        cell.SetValue(TimeUtil::ConvertToISO8601String(r->GetTimeStamp()));
        break;
    case RCOL_NAME_ID:
        cell.SetValue(r->GetNameId());
        break;
    case RCOL_USER_NAME:
        cell.SetAttribute(CellValue::ATTR_LEFT, true);
        cell.SetValue(r->GetStampUser());
        break;
    case RCOL_USER_ID:
        cell.SetAttribute(CellValue::ATTR_LEFT, true);
        cell.SetValue(r->GetStampComment());
        break;
    case RCOL_DESCRIPTION:
        cell.SetValue(r->GetRegionInfo());
        break;
    // An id not handled above leaves the cell as it came.
    default:
        break;
    }
}

// Selection belongs to the region, so every cell of a row gives the same answer as IsRowSelected.
bool RegionListReportInterface::IsCellSelected(const XColumn&, const RowData& row,
                                               const int32_t&) const
{
    const RegionData* r = RegionList::GetRecordAtRow(row);
    return r && r->IsSelected();
}

bool RegionListReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const RegionData* r = RegionList::GetRecordAtRow(row);
    return r && r->IsSelected();
}

void RegionListReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    if (RegionData* r = RegionList::GetRecordAtRow(row)) r->Select(select);
}

// ---------------------------------------------------------------- row order

int RegionListReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                             const RowData& b) const
{
    // Even for a single cell the full row order applies, with the direction fixed as rising.
    return DoCompareRows(column, a, b, 1);
}

int RegionListReportInterface::DoCompareRows(const XColumn& column, const RowData& a,
                                             const RowData& b, int direction) const
{
    return CompareRows(column, a, b, direction, nullptr, nullptr);
}

// The keys are cell values worked out beforehand. They replace only the cell step of CompareRows;
// group and kind of row are still read from the records.
int RegionListReportInterface::DoCompareKeyedRows(const XColumn& column, const RowData& a,
                                                  const CellValue& keyA, const RowData& b,
                                                  const CellValue& keyB, int direction) const
{
    return CompareRows(column, a, b, direction, &keyA, &keyB);
}

// Negative puts a before b. The steps run from coarse to fine, and the first difference decides:
// missing records, grouped standards, group, kind of row, cell value, and at last type or number.
// Sorting integrals downward therefore leaves group 1 ahead of group 2, puts 50 before 30 inside
// each group, and still shows the sum below them.
int RegionListReportInterface::CompareRows(const XColumn& column, const RowData& rowA,
                                           const RowData& rowB, int direction,
                                           const CellValue* keyA, const CellValue* keyB) const
{
    const RegionData* a = RegionList::GetRecordAtRow(rowA);
    const RegionData* b = RegionList::GetRecordAtRow(rowB);
    // Also true when neither row has a record, which makes two such rows equal.
    if (a == b) return 0;
    // Rows without a record (gone since) sort last, as they came.
    if (!a) return 1;
    if (!b) return -1;
    const uint32_t fa = a->GetFlags(), fb = b->GetFlags();

    // Grouped standards go behind all other rows, whatever their group number.
    if (m_list.StdsAreGrouped() && a->IsStd() != b->IsStd()) return a->IsStd() ? 1 : -1;

    const unsigned short id = column.Id();
    // Here the names come first; groups of the same name fall through to their numbers.
    if (id == RCOL_GROUP_NAME) {
        const int c = GroupNameOrder(m_list.GetGroupName(a), m_list.GetGroupName(b));
        if (c) return c;
    }
    const int ga = a->GetGroupNumber(), gb = b->GetGroupNumber();
    if (ga != gb) {
        // Sorting by region name still keeps each group together, and the groups themselves follow
        // their names. If two groups share a name the number decides, so that their rows do not
        // mix.
        if (id == RCOL_NAME) {
            const int c = GroupNameOrder(m_list.GetGroupName(a), m_list.GetGroupName(b));
            if (c) return c;
        }
        return ga > gb ? 1 : -1;
    }

    // Within a group: header rows first, then the measured regions,
    // background regions and averages, then sums, remainders and totals.
    struct Rank
    {
        // One of these bits is enough, which lets a single rank cover both total flags.
        uint32_t bits;
        int a; // the result when a alone has the bits
    };
    // The first rank that tells two rows apart decides, so of the ranks with 1 the earliest ends
    // up lowest. For rows with one flag each this gives header 1, header 2, plain regions,
    // averages, background regions, sums, remainders, totals. An average against a background
    // region is settled at REGFLAG_BKG, before REGFLAG_AVERAGE is reached. Moving an entry changes
    // the order of the report.
    static const Rank ranks[] = {
        {REGFLAG_HEADER1, -1},  {REGFLAG_HEADER2, -1}, {REGFLAG_TOTAL_REGION | REGFLAG_TOTAL, 1},
        {REGFLAG_REMAINDER, 1}, {REGFLAG_SUM, 1},      {REGFLAG_BKG, 1},
        {REGFLAG_AVERAGE, 1},
    };
    for (const Rank& rank : ranks) {
        const bool ha = (fa & rank.bits) != 0, hb = (fb & rank.bits) != 0;
        if (ha && !hb) return rank.a;
        // The mirror of the line above: swapping the two rows has to flip the sign, or the sort
        // has no consistent order to work with.
        if (hb && !ha) return -rank.a;
        // Both of one kind (two totals of a group): the next rank decides,
        // so that the order stays one order for every pair.
    }

    // Only here does the direction count.
    const int cell = Sign(keyA && keyB ? keyA->compare(*keyB)
                                       : ReportInterface::DoCompareCell(column, rowA, rowB));
    if (cell) return direction < 0 ? -cell : cell;

    // Ties between two averages go by their type, others by rising region number, both regardless
    // of the direction.
    if ((fa & REGFLAG_AVERAGE) && (fb & REGFLAG_AVERAGE))
        return int(a->GetRegionType().Compare(b->GetRegionType()));
    return Sign(int(a->GetRegionNumber()) - int(b->GetRegionNumber()));
}

// ---------------------------------------------------------------- region report

RegionReportInterface::RegionReportInterface(RegionDocData& table)
    : RegionListReportInterface(table, table.GetRegionList()), m_data(table)
{
}

RegionReportInterface::~RegionReportInterface() = default;

void RegionReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                         CellValue& cell) const
{
    GetRegionCellValue(column, row, cell);
}

void RegionReportInterface::NotifySelectionChanged()
{
    // Settled before Update, so that the change is announced with the final selection.
    m_list.SelectHidden(false);
    m_data.Update(REGCHG_SEL_TABLE);
}

void RegionReportInterface::NotifyColumnChanged(const XColumn& column)
{
    // The change is applied to the table's own column of that id, which need not be the object
    // passed in.
    XColumn* own = m_data.GetColumns().ColumnById(column.Id());
    if (auto* angle = dynamic_cast<AngleColumn*>(own)) {
        // The unit texts are rebuilt because they contain the angle unit. With an area unit of mm²
        // and degrees the polar column reads "mm, °". The polar column is set to factor 1, while
        // the angular one keeps the factor it has.
        const SV::String angleUnit = angle->GetFormatter().GetUnitString();
        if (column.Id() == RCOL_POLAR)
            angle->SetUnit(LengthUnit() + ", " + angleUnit, 1.0);
        else if (column.Id() == RCOL_ANGULAR)
            angle->SetUnit(angleUnit, angle->GetFactor());
    }
    m_data.Update(REGCHG_DIRTY | REGCHG_INVALIDATE);
}

// Maps the column to the menu command that edits it, then runs and destroys that command here. The
// row is not used. False means the column has no such command, there is no evaluation, or the
// command was not made or not carried out.
bool RegionReportInterface::DoEditSelection(const XColumn& column, const RowData&)
{
    XData* data = m_data.GetXData();
    if (!data) return false;
    uint16_t id = 0;
    switch (column.Id()) {
    case RCOL_NAME:
        id = 3254;
        break;
    case RCOL_STD:
        id = 3255;
        break;
    case RCOL_GROUP_NAME:
        id = 3283;
        break;
    case RCOL_DESCRIPTION:
        id = REGCMD_DESCRIPTION;
        break;
    default:
        return false;
    }
    std::unique_ptr<XCommand> command(RegionMenuCommands::Create(id, *data, m_data));
    return command && command->Do();
}

ReportInterface::RowData RegionReportInterface::GetSimilarRowData(const RowData& row,
                                                                  const ReportInterface*)
{
    const RegionData* r = RegionList::GetRecordAtRow(row);
    const RegionData* similar = r ? m_list.RegionSimilar(*r) : nullptr;
    // Row data 0 stands for no row, here and in GetReferenceRowData.
    return similar ? RowData(similar->GetId()) : RowData(0);
}

ReportInterface::RowData RegionReportInterface::GetReferenceRowData(const XColumn&,
                                                                    const RowData& row)
{
    const RegionData* ref = m_list.GetRefRegion(RegionList::GetRecordAtRow(row));
    return ref ? RowData(ref->GetId()) : RowData(0);
}

void RegionReportInterface::InitColumns(ReportColumns& columns) const
{
    // Columns that already exist are left to the base; the standard set below is meant for an
    // empty report only.
    if (columns.GetCount() > 0) {
        ReportInterface::InitColumns(columns);
        return;
    }
    const unsigned short study = CurrentStudyId();
    // next is handed from one builder to the following one, so that added columns continue where
    // the last set stopped. Channel columns need a normalizer as well as the right study.
    short next = CreateRegionColumns(columns, study);
    if (study == STUDY_MULTI_LABELING && m_data.GetNormalizer())
        next = AddChannelColumns(columns, next);
    m_data.SortBy(RCOL_NUMBER, 0, 1);
    if (study == STUDY_CRYSTALLOGRAPHY) AddPolarColumns(columns, next);
}

int32_t RegionReportInterface::InitRows(ReportRows& rows) const
{
    // The rows are already there; only their selected state is brought in line with the regions. A
    // row without a record becomes unselected.
    for (ReportRow& row : rows) {
        const RegionData* r = RegionList::GetRecordAtRow(row.GetData());
        row.SetSelected(r && r->IsSelected());
    }
    return rows.GetCount();
}

// The name follows the calibration mode: a quantity for integrals, a concentration per area. In
// other modes it is empty, and the titles built with it keep only their fixed words.
SV::String RegionReportInterface::QuantityName() const
{
    switch (m_list.GetCalibrationMode()) {
    case REGCALI_INTEGRAL:
        return m_data.GetQuantityName();
    case REGCALI_AREA:
        return m_data.GetConcentrationName();
    default:
        return SV::String();
    }
}

// Gives the per-area column enough decimals to show one step of the quantity column. Both columns
// are needed, and the id is compared again so that a column with another id is left alone.
void RegionReportInterface::FitPerAreaPrecision(ReportColumns& columns) const
{
    XColumn* perArea = columns.ColumnById(RCOL_RECALC_AREA);
    const XColumn* quantity = columns.ColumnById(RCOL_RECALC);
    if (!perArea || perArea->Id() != RCOL_RECALC_AREA || !quantity || quantity->Id() != RCOL_RECALC)
        return;
    // The largest area among the regions whose quantity the column divides.
    const double f2 = m_list.GetDistanceFactor() * m_list.GetDistanceFactor();
    double largest = 0;
    for (size_t i = 0; i < m_list.size(); ++i) {
        const RegionOverlay* r = m_list.GetRegionAt(i);
        // Leaves out the regions for which the cell shows no value, and computed rows, whose
        // summed areas could be larger than that of a single region.
        if (!r || IsComputed(*r) || r->IsBkg() || r->IsCaliNotOk() ||
            !(r->GetCalibrated() < REG_UNDEFINED))
            continue;
        largest = std::max(largest, r->GetArea() * f2);
    }
    // Without a usable region there is no area to divide by, and the precision stays.
    if (!(largest > 0)) return;
    // One step of the quantity's last shown decimal over that area.
    const double step = std::pow(10.0, -std::max(0, quantity->GetPrecision())) / largest;
    const int digits = XUnit::PixelDecimals(step);
    // Only ever raised, so that a larger number of decimals chosen before is kept.
    if (perArea->GetPrecision() < digits) perArea->ChangePrecision(digits);
}

SV::String RegionReportInterface::LengthUnit() const
{
    SV::String unit = m_list.GetAreaUnit();
    const uint16_t n = unit.Len();
    // 0xB2 is the superscript two in Latin-1, so mm² becomes mm, and a unit without it is returned
    // unchanged. The cast matters where char is signed: the byte would otherwise read as -78 and
    // never equal 178.
    if (n > 0 && static_cast<unsigned char>(unit.GetStr()[n - 1]) == 0xB2) unit.Erase(n - 1, 1);
    return unit;
}

void RegionReportInterface::InitHeaderNames(ReportColumns& columns) const
{
    // Sets a plain column and its percent twin to the same title; title, further down, touches the
    // plain column alone.
    auto name = [&](unsigned short id, const SV::String& text) {
        const unsigned short ids[] = {id, static_cast<unsigned short>(id | RCOL_PERCENT)};
        for (unsigned short i : ids)
            if (XColumn* c = columns.ColumnById(i); c && c->Id() == i) c->SetName(text);
    };
    const SV::String& intensity = m_data.GetIntensityName();
    const SV::String& density = m_data.GetDensityName();
    const SV::String q = QuantityName();
    name(RCOL_INTEGRAL, intensity);
    name(RCOL_INTEGRAL_BKG, intensity + "-Bkg");
    name(RCOL_DENSITY, density);
    name(RCOL_DENSITY_BKG, density + "-Bkg");
    name(RCOL_STD, SV::String("Std. ") + q);
    name(RCOL_RECALC, SV::String("Recalc. ") + q);
    name(RCOL_RECALC_AREA, SV::String("Recalc. ") + q + "/Area");
    if (auto* angle = dynamic_cast<AngleColumn*>(columns.ColumnById(RCOL_ANGULAR)))
        angle->SetUnit(angle->GetFormatter().GetUnitString(), angle->GetFactor());
    // The second channel and the normalized columns get titles only when there is a normalizer.
    if (!m_data.GetNormalizer()) return;
    // Shortens the name to three letters and a full stop: "Intensity" gives "Int." and so
    // "Int.-Bkg Chan. 2". A name of three letters or fewer stays whole.
    const SV::String n = intensity.Len() <= 3 ? intensity : intensity.Copy(0, 3) + SV::String(".");
    auto title = [&](unsigned short id, const SV::String& text) {
        if (XColumn* c = columns.ColumnById(id); c && c->Id() == id) c->SetName(text);
    };
    title(RCOL_CHANNEL2, n + " Chan. 2");
    title(RCOL_CHANNEL2_BKG, n + "-Bkg Chan. 2");
    name(RCOL_NORM, n + " Norm.");
    name(RCOL_NORM_BKG, n + "-Bkg Norm.");
}

// kinds is a set of bits naming what has changed, and columns that do not depend on any of it are
// left alone.
void RegionReportInterface::UpdateColumnUnits(ReportColumns& columns, unsigned kinds) const
{
    auto unit = [&](unsigned short id, const SV::String& text) {
        // The factor is 1 because GetRegionCellValue has already scaled the values; any other
        // factor would scale them twice.
        if (XColumn* c = columns.ColumnById(id); c && c->Id() == id) c->SetUnit(text, 1.0);
    };
    const SV::String area = m_list.GetAreaUnit();
    const SV::String length = LengthUnit();
    const SV::String activity = m_list.GetActivityUnit();
    SV::String perArea = activity;
    // Bq and mm² give Bq/mm². With no area unit the activity stands alone, without a stray slash.
    if (area.Len() > 0) perArea += SV::String("/") + area;
    // A density depends on both units, so a change of either one renews it.
    if (kinds & (UNITS_ACTIVITY | UNITS_DISTANCE)) {
        if (kinds & UNITS_ACTIVITY) {
            unit(RCOL_INTEGRAL, activity);
            unit(RCOL_INTEGRAL_BKG, activity);
        }
        unit(RCOL_DENSITY, perArea);
        unit(RCOL_DENSITY_BKG, perArea);
    }
    if (kinds & UNITS_DISTANCE) {
        unit(RCOL_AREA, area);
        // An area is a count of pixels: never fewer decimals than one
        // pixel's area needs in the unit, more where they were chosen.
        if (XColumn* c = columns.ColumnById(RCOL_AREA); c && c->Id() == RCOL_AREA) {
            const double f = m_list.GetDistanceFactor();
            // f * f is the area of one pixel: with f = 0.05 it is 0.0025, and the column must be
            // able to show that.
            const int digits = XUnit::PixelDecimals(f * f);
            if (c->GetPrecision() < digits) c->ChangePrecision(digits);
        }
        for (unsigned short id : {RCOL_POSITION, RCOL_POS_X, RCOL_POS_Y, RCOL_RADIAL})
            unit(id, length);
        if (XColumn* c = columns.ColumnById(RCOL_POLAR); c && c->Id() == RCOL_POLAR) {
            // The cell holds a length and an angle, so the unit names both, in that order.
            SV::String text = length + ", ";
            if (auto* angle = dynamic_cast<AngleColumn*>(c))
                text += angle->GetFormatter().GetUnitString();
            c->SetUnit(text, 1.0);
        }
        // Column 35 divides by the physical area: its unit follows the
        // area unit too, unless the calibration per area disables it.
        if (XColumn* c = columns.ColumnById(RCOL_RECALC_AREA);
            c && c->Id() == RCOL_RECALC_AREA && !c->IsDisabled()) {
            const SV::String& cali = m_list.GetCalibrationUnit();
            c->SetUnit(area.Len() > 0 ? cali + "/" + area : cali, 1.0);
        }
    }
    if (kinds & UNITS_CALIBRATION) {
        const SV::String q = QuantityName();
        const SV::String& cali = m_list.GetCalibrationUnit();
        // A null unit means that only the title changes, which is how the percent columns keep the
        // unit they have.
        auto titled = [&](unsigned short id, const SV::String& title, const SV::String* u) {
            XColumn* c = columns.ColumnById(id);
            if (!c || c->Id() != id) return;
            c->SetName(title);
            if (u) c->SetUnit(*u, 1.0);
        };
        titled(RCOL_STD, SV::String("Std. ") + q, &cali);
        titled(RCOL_STD | RCOL_PERCENT, SV::String("Std. ") + q, nullptr);
        titled(RCOL_RECALC, SV::String("Recalc. ") + q, &cali);
        titled(RCOL_RECALC | RCOL_PERCENT, SV::String("Recalc. ") + q, nullptr);
        const bool perAreaType = m_list.GetCalibrationMode() == REGCALI_AREA;
        const unsigned short perAreaIds[] = {
            RCOL_RECALC_AREA, static_cast<unsigned short>(RCOL_RECALC_AREA | RCOL_PERCENT)};
        for (unsigned short id : perAreaIds) {
            XColumn* c = columns.ColumnById(id);
            if (!c || c->Id() != id) continue;
            // In this mode the recalculated quantity is itself a concentration, and dividing it by
            // the area again would mean nothing. Title and unit of the disabled columns stay as
            // they were.
            if (perAreaType) {
                c->AddFlags(XColumn::COL_DISABLED);
                continue;
            }
            // Back from the per-area mode, title and unit are written anew together with the flag.
            // The distance branch above skips a disabled column, so its unit may still be that of
            // an earlier area unit.
            c->ClearFlags(XColumn::COL_DISABLED);
            c->SetName(SV::String("Recalc. ") + q + "/Area");
            if (id == RCOL_RECALC_AREA) c->SetUnit(area.Len() > 0 ? cali + "/" + area : cali, 1.0);
        }
    }
}
