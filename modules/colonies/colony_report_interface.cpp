/*
 * Turns the colony data into a table: it builds the columns, lists the rows, fills the cells,
 * compares rows and passes selection on. A row holds only the id of a region record, and cell,
 * comparison and selection calls look that record up again through Record, so a row may outlive
 * its colony. Values are kept in pixels in the records; SetColumnUnits puts the length factors
 * into the columns, and GetCellValue multiplies by them when a cell is asked for.
 */
#include "modules/colonies/colony_report_interface.h"

#include "base/x_unit.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "modules/colonies/colony_doc_data.h"

#include <cstdio>
#include <memory>
#include <string>

ColonyReportInterface::ColonyReportInterface(ColonyDocData& data)
    : TableDataReportInterface(data, data), m_colonies(data)
{
}

ColonyReportInterface::~ColonyReportInterface() = default;

RegionData* ColonyReportInterface::Record(const RowData& row)
{
    // The lookup can give null when the record is gone; callers test for that before they use it.
    return RegionData::FindById(row.Value());
}

namespace {

// The position's cells are texts of two numbers, "x , y".
class PositionColumn : public DoubleColumn
{
public:
    using DoubleColumn::DoubleColumn;
    std::unique_ptr<XColumn> Clone() const override
    {
        return std::make_unique<PositionColumn>(*this);
    }
    // Room for two numbers and the separator between them, since the base class measures a single
    // number.
    SV::String GetWidestValue() const override
    {
        const SV::String number = DoubleColumn::GetWidestValue();
        return number + " , " + number;
    }
};

} // namespace

// Starts from an empty list, so a second call does not double the columns. The index each column
// gets is its place in the list, counted from 0: the argument is read before add raises it.
void ColonyReportInterface::BuildColumns(ReportColumns& columns)
{
    columns.Resize(0);
    short index = 0;
    auto add = [&](std::shared_ptr<XColumn> c, bool shown) {
        columns.Add(c, shown);
        ++index;
    };
    // Fitted to their headers, the value columns keep room for their
    // widest values: areas, perimeters and intensities those of a large
    // 16-bit image (the columns' default), positions the 10,000 pixels of a
    // large image in micrometres, circularities a few units, numbers seven
    // digits.
    add(std::make_shared<IntegerColumn>(COL_NUMBER, SV::String("No"), 0, index, 15, 16), true);
    columns.ColumnById(COL_NUMBER)->SetWidestValue(short(7));
    add(std::make_shared<StringColumn>(COL_NAME, SV::String("Name"), index, 20, 16), false);
    add(std::make_shared<StringColumn>(COL_TYPE, SV::String("Type"), index, 20, 16), false);
    add(std::make_shared<DoubleColumn>(COL_AREA, SV::String("Area"), 3, index, 12, 0), true);
    add(std::make_shared<DoubleColumn>(COL_PERIMETER, SV::String("Perimeter"), 3, index, 12, 0),
        true);
    add(std::make_shared<DoubleColumn>(COL_CIRCULARITY, SV::String("Circularity"), 3, index, 10, 0),
        true);
    columns.ColumnById(COL_CIRCULARITY)->SetWidestValue(short(2));
    add(std::make_shared<PositionColumn>(COL_POSITION, SV::String("Position"), 3, index, 20, 16),
        true);
    columns.ColumnById(COL_POSITION)->SetWidestValue(short(7));
    add(std::make_shared<DoubleColumn>(COL_INTEGRAL, SV::String("Integral"), 1, index, 15, 0),
        true);
    add(std::make_shared<DoubleColumn>(COL_MAX_INTENSITY, SV::String("Max. Intensity"), 1, index,
                                       15, 0),
        true);
}

void ColonyReportInterface::InitColumns(ReportColumns& columns) const
{
    // Columns that are there already are left to the base class, which keeps them from being
    // replaced by the defaults.
    if (columns.GetCount() > 0) {
        ReportInterface::InitColumns(columns);
        return;
    }
    BuildColumns(columns);
    SetColumnUnits(columns, UNITS_ALL);
}

// Sets the units of the columns named by the bits of mode; an id the list does not hold is passed
// over, so it works on a reduced list too.
void ColonyReportInterface::SetColumnUnits(ReportColumns& columns, int mode) const
{
    const ColonyDocData::ImageUnits units = m_colonies.GetImageUnits();
    if (mode & UNITS_ACTIVITY) {
        const unsigned short ids[] = {COL_INTEGRAL, COL_MAX_INTENSITY, 11, 12};
        // The factor 1.0 matches GetCellValue, which writes activities without scaling them.
        for (unsigned short id : ids)
            if (XColumn* c = columns.ColumnById(id)) c->SetUnit(units.activityUnit, 1.0);
    }
    if (mode & UNITS_LENGTH) {
        const short unit = units.resolution.GetUnit();
        const double fx = XUnit::GetFactor(unit, units.resolution.GetWidth());
        const double fy = XUnit::GetFactor(unit, units.resolution.GetHeight());
        // An area scales with both pixel sides, a length with their mean: sides of 0.1 and 0.2
        // give 0.02 for the area and 0.15 for the length. With square pixels the mean is simply
        // the side.
        if (XColumn* c = columns.ColumnById(COL_AREA))
            c->SetUnit(units.resolution.GetUnitString(true), fx * fy);
        for (unsigned short id : {COL_PERIMETER, COL_POSITION})
            if (XColumn* c = columns.ColumnById(id))
                c->SetUnit(units.resolution.GetUnitString(false), (fx + fy) * 0.5);
    }
}

void ColonyReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                         CellValue& cell) const
{
    const RegionData* r = Record(row);
    // The cell is left as it came when the record is gone.
    if (!r) return;
    const double factor = column.GetFactor();
    switch (column.Id()) {
    case COL_CAPTION: {
        // The segment rows show their caption across the row.
        if (!r->HasAllFlags(0x30000)) return;
        const SegmentList& segments = m_colonies.GetSearchArea().GetSegments();
        // Group numbers count from 1 and the segment list from 0: group 1 is segments[0]. A group
        // number without a segment leaves the cell unset.
        const int32_t i = int32_t(r->GetGroupNumber()) - 1;
        if (i < 0 || size_t(i) >= segments.size()) return;
        const Segment& s = segments[size_t(i)];
        SV::String text;
        if (!s.GetName().IsEmpty()) text += s.GetName();
        // A segment named "A" with one colony reads "A: 1 colony found"; without a name the text
        // begins with the colon.
        text += ": ";
        const size_t n = s.GetColonies().size();
        text += SV::String(std::to_string(n).c_str());
        text += n == 1 ? " colony found" : " colonies found";
        cell.SetValue(text);
        cell.SetAttribute(257, true);
        return;
    }
    case COL_NUMBER:
        cell.SetValue(short(r->GetRegionNumber()));
        return;
    case COL_NAME:
        cell.SetValue(r->GetName());
        return;
    case COL_POSITION: {
        // Records with one of these flags, among them the 0x8000 and 0x10000 rows that
        // DoCompareCell puts first, have no position to show.
        if (r->HasSomeFlags(0x1881A)) {
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
            return;
        }
        const int p = column.GetPrecision();
        char text[128];
        std::snprintf(text, sizeof text, "%.*lf , %.*lf", p, r->GetPosition().A() * factor, p,
                      r->GetPosition().B() * factor);
        cell.SetValue(SV::String(text));
        return;
    }
    case COL_MAX_INTENSITY:
        cell.SetValue(r->GetMaxActivity());
        return;
    case COL_AREA:
        cell.SetValue(r->GetArea() * factor);
        return;
    case COL_INTEGRAL:
        cell.SetValue(r->GetIntegral());
        return;
    case COL_PERIMETER:
        cell.SetValue(r->GetPerimeter() * factor);
        return;
    case COL_CIRCULARITY:
        cell.SetValue(r->GetCircularity());
        return;
    default:
        return;
    }
}

bool ColonyReportInterface::IsCellSelected(const XColumn&, const RowData& row, const int32_t&) const
{
    const RegionData* r = Record(row);
    return r && r->IsSelected();
}

bool ColonyReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const RegionData* r = Record(row);
    return r && r->IsSelected();
}

// The column plays no part: selecting one cell selects the whole record, and IsCellSelected then
// answers true for each cell of the row.
void ColonyReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    if (RegionData* r = Record(row)) r->Select(select);
}

void ColonyReportInterface::NotifySelectionChanged()
{
    m_colonies.Update(1);
}

// Compares by a chain of rules, the first that differs deciding: record present, segment, kind of
// row, column value, region number. All but the column value go through fixed. For example, in a
// descending sort segment 1 against segment 2 gives 1 here, the table turns it to -1, and segment
// 1 stays first.
int ColonyReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                         const RowData& b) const
{
    const RegionData* ra = Record(a);
    const RegionData* rb = Record(b);
    // The table turns every answer round for a descending sort: the order of
    // segments and of the rows in a segment is turned back here, so that it
    // holds in both directions and only the column's order follows the sort.
    const int fixed = GetTableData().GetSortDirection() < 0 ? -1 : 1;
    // Rows whose record is gone go to the end; two of them count as equal.
    if (!ra || !rb) return fixed * (ra ? -1 : rb ? 1 : 0);
    if (ra == rb) return 0;
    if (ra->GetGroupNumber() != rb->GetGroupNumber())
        return fixed * (ra->GetGroupNumber() < rb->GetGroupNumber() ? -1 : 1);
    const uint32_t fa = ra->GetFlags(), fb = rb->GetFlags();
    if (fa & 0x8000) return -fixed;
    if (fb & 0x8000) return fixed;
    if (fa & 0x10000) return -fixed;
    if (fb & 0x10000) return fixed;
    // The mask tested first sorts last: 0x14 ends up behind 0x8, and 0x8 behind 0x2.
    for (uint32_t later : {0x14u, 0x8u, 0x2u}) {
        if (fa & later) return fixed;
        if (fb & later) return -fixed;
    }
    // Reached only without the flags above; plain colonies stand before those with flag 1.
    if ((fa & 1) != (fb & 1)) return fixed * ((fa & 1) ? 1 : -1);
    // Returned without fixed, so this is the one answer that follows the sort direction.
    const int c = ReportInterface::DoCompareCell(column, a, b);
    if (c != 0) return c;
    if (ra->GetRegionNumber() != rb->GetRegionNumber())
        return fixed * (ra->GetRegionNumber() < rb->GetRegionNumber() ? -1 : 1);
    return 0;
}

// Rebuilds all rows from the segments. Two segments with 2 and 1 colonies give 6 rows: segment,
// two colonies, separator, segment, one colony.
int32_t ColonyReportInterface::InitRows(ReportRows& rows) const
{
    rows.Clear();
    rows.Reserve(100);
    rows.SetLastSelIndex(-1);
    const SegmentList& segments = m_colonies.GetSearchArea().GetSegments();
    bool first = true;
    for (const Segment& s : segments) {
        // The separator carries the id of the segment's sum record, not of its own record, so the
        // two rows stay distinct.
        if (!first)
            rows.AddRow(ReportRow(ROW_SEPARATOR, s.GetSum().GetId(), s.GetSum().IsSelected()));
        first = false;
        const SegmentData& own = s.GetSegmentData();
        rows.AddRow(ReportRow(ROW_SEGMENT, own.GetId(), own.IsSelected()));
        for (const OverlayPtr& o : s.GetColonies())
            if (auto* colony = dynamic_cast<const RegionOverlay*>(o.get()))
                rows.AddRow(ReportRow(ROW_COLONY, colony->GetId(), colony->IsSelected()));
    }
    return rows.GetCount();
}
