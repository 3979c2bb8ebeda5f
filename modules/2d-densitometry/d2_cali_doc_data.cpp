/*
 * Turns the standard regions of a region table into calibration points, calibrates the table's
 * regions with them and shows the points as report rows. RecalibrateRegionTable drives this:
 * UpdateStds collects and measures the standards, then Calibrate computes the values and writes
 * them back to the regions. The ids in m_stds tie the parts together, since the upper 16 bits of a
 * report row's key are a position in that list. Selection lives in the regions; the rows mirror
 * it. While a calibration is imported there are no regions behind its rows, and the report falls
 * back on the base class.
 */
#include "modules/2d-densitometry/d2_cali_doc_data.h"

#include "base/time_util.h"
#include "calcurves/calibration.h"
#include "data2d/region/region_data.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/documents/table_draw_window.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/application.h"

#include <memory>

namespace {

// Serves both as the method name that selects the measure per area and as the default axis name,
// so changing the text changes which calibrations count as concentration.
const char kConcentration[] = "Concentration";

// The busy pointer for the lifetime of the object.
struct BusyPointer
{
    // Ends the wait in the destructor, so the early returns of RecalibrateRegionTable restore the
    // pointer too. Copying is ruled out because a copy would end the wait a second time.
    BusyPointer() { SV::Application::Wait(true); }
    ~BusyPointer() { SV::Application::Wait(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

// --- data ----------------------------------------------------------------------

D2CaliDocData::D2CaliDocData(GraphTableDoc* doc, short id, XData* data, int channels)
    : GraphData(), TableData(), CaliDocData(doc, id, data, channels)
{
    // The report interface keeps a reference to this object, so it must not be used after the data
    // is gone.
    SetReportInterface(std::make_shared<D2CalibrationReportInterface>(*this));
}

D2CaliDocData::~D2CaliDocData() = default;

REGCALI_TYPE D2CaliDocData::GetRegCaliType() const
{
    // Without a calibration, and for each method name other than "Concentration", the integral
    // type applies.
    const auto c = GetCalibration(0);
    return c && c->GetStdParam().GetMethodName() == SV::String(kConcentration) ? REGCALI_AREA
                                                                               : REGCALI_INTEGRAL;
}

bool D2CaliDocData::IsImported() const
{
    return IsImportedCalibration();
}

double D2CaliDocData::StdMeasure(const RegionData& region, REGCALI_TYPE type, double pixelSize)
{
    // A region without area measures 0 for both types.
    if (region.GetArea() == 0) return 0;
    if (type != REGCALI_AREA) return region.GetIntegralMinusBkg();
    const double perArea = region.GetIntegralPerAreaMinusBkg();
    const double areaFactor = pixelSize * pixelSize;
    // Converts from per pixel to per unit of area: 50 per pixel at a pixel size of 0.5 gives 50 /
    // 0.25 = 200. A pixel size of 0 leaves the value per pixel instead of dividing by zero.
    return areaFactor != 0 ? perArea / areaFactor : perArea;
}

// Regions are held by id and looked up at each use, so one that no longer exists is skipped and no
// pointer goes stale. The result can then be shorter than m_stds, and its positions must not be
// used as standard indexes; GetStdRegion is for that.
std::vector<RegionData*> D2CaliDocData::GetStdRegions() const
{
    std::vector<RegionData*> out;
    out.reserve(m_stds.size());
    for (int32_t id : m_stds)
        if (RegionData* r = RegionData::FindById(id)) out.push_back(r);
    return out;
}

// The index is a position in m_stds. Null means either an index past the end or a region that no
// longer exists, so callers have to test the result.
RegionData* D2CaliDocData::GetStdRegion(size_t index) const
{
    return index < m_stds.size() ? RegionData::FindById(m_stds[index]) : nullptr;
}

void D2CaliDocData::initData(GraphTableDoc* doc, int flags)
{
    // Bit 0x1000 asks for default axis names without units. The base class runs in either case and
    // receives the flags unchanged.
    if (flags & 0x1000) {
        if (GetRegCaliType() == REGCALI_AREA) {
            SetXAxis(SV::String(kConcentration), SV::String(), 0, 1.0);
            SetYAxis(SV::String("Intensity/Area"), SV::String(), 0, 1.0);
        } else {
            SetXAxis(SV::String("Quantity"), SV::String(), 0, 1.0);
            SetYAxis(SV::String("Intensity"), SV::String(), 0, 1.0);
        }
    }
    CaliDocData::initData(doc, flags);
}

void D2CaliDocData::MethodInit(const SV::String& activityUnit, const SV::String& unit)
{
    const auto c = GetCalibration(0);
    SV::String xName, yName, yUnit;
    if (GetRegCaliType() == REGCALI_AREA) {
        // The table's own wording takes precedence; the fixed names serve as long as no table is
        // bound.
        xName = m_table ? m_table->GetConcentrationName() : SV::String(kConcentration);
        yName = m_table ? m_table->GetDensityName() : SV::String("Integral/Area");
        // The signal is per area here, so "Bq" and "mm2" become "Bq/mm2"; the integral branch
        // keeps plain "Bq".
        yUnit = activityUnit + "/" + unit;
    } else {
        xName = m_table ? m_table->GetQuantityName() : SV::String("Quantity");
        yName = m_table ? m_table->GetIntensityName() : SV::String("Integral");
        yUnit = activityUnit;
    }
    // The suffix is left out only when the calibration is marked as having no background at its
    // standards; without a calibration it is added.
    if (!(c && c->HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED))) yName += "-Bkg";
    // Reads the current x unit, digits and factors back and sets them again, so renaming the axes
    // does not lose the user's settings; of the units only that of y is replaced.
    SetXAxis(xName, GetXUnit(), GetXDigits(), GetXUnitFactor());
    SetYAxis(yName, yUnit, GetYDigits(), GetYUnitFactor());
    InitReportHeader();
}

bool D2CaliDocData::UpdateStds(RegionList& list)
{
    std::vector<RegionData*> stds;
    const size_t n = list.GetStds(stds);
    // Rebuilt in the order of the list. The position of a region here is also the id given to its
    // point below, which is how a report row finds its region again.
    m_stds.clear();
    for (RegionData* r : stds)
        m_stds.push_back(r->GetId());
    const auto c = GetCalibration(0);
    if (n > 0) {
        const REGCALI_TYPE type = GetRegCaliType();
        std::vector<double> x, y;
        std::vector<long> ids;
        x.reserve(n);
        y.reserve(n);
        ids.reserve(n);
        size_t withBkg = 0, withoutBkg = 0;
        for (size_t i = 0; i < n; ++i) {
            x.push_back(stds[i]->GetStd());
            // Measured for the current type, so the points have to be collected again after a
            // switch between quantity and concentration.
            y.push_back(StdMeasure(*stds[i], type, list.GetDistanceFactor()));
            ids.push_back(long(i));
            (list.HasBkg(stds[i]) ? withBkg : withoutBkg)++;
        }
        const int result = ChangeStdsAndIds(0, x, y, ids);
        if (c) {
            // Standards of the regions have replaced the points, so the imported mark goes, except
            // when the call returned 1.
            if (result != 1) c->ClearFlags(CALI_FLAG_IMPORTED);
            // Two flags describe three cases. With 3 standards having a background and 2 without,
            // only "not completed" is set; with 0 and 5 only "not determined" is set; with 5 and 0
            // neither is.
            if (withBkg && withoutBkg)
                c->AddFlags(CALI_FLAG_BKG_NOT_COMPLETED);
            else
                c->ClearFlags(CALI_FLAG_BKG_NOT_COMPLETED);
            if (withBkg == 0)
                c->AddFlags(CALI_FLAG_BKG_NOT_DETERMINED);
            else
                c->ClearFlags(CALI_FLAG_BKG_NOT_DETERMINED);
        }
    } else if (!IsImported()) {
        // No region is a standard any more: the calibration's own points are replaced by empty
        // lists. An imported calibration does not come here and keeps its points, as they never
        // depended on the regions.
        std::vector<double> x, y;
        std::vector<long> ids;
        (void)ChangeStdsAndIds(0, x, y, ids);
    }
    // The rows are renewed in each case, because their keys hold positions in the list rebuilt
    // above.
    InitReport();
    if (TableDrawWindow* w = GetTableWindow()) w->Invalidate();
    return true;
}

bool D2CaliDocData::Calibrate(RegionList& list)
{
    const REGCALI_TYPE type = GetRegCaliType();
    // The list writes through a plain pointer without a length, so the buffer must be sized for
    // the same type that is passed to the calls below.
    std::vector<CaliValueInfo> values(list.GetCaliValueCount(type));
    list.GetCaliValueInfo(values.data(), type);
    const auto c = GetCalibration(0);
    // Without a calibration, or when it returns an error, the regions lose their calibrated
    // values, so none from an earlier curve remain. On success the values computed in place are
    // written back.
    if (!c || c->Calibrate(values) != 0)
        list.ClearCalibration();
    else
        list.SetCaliValueInfo(values.data(), type);
    return true;
}

void D2CaliDocData::ClearCalibration()
{
    // Tested before the base class clears the points; afterwards the count could no longer tell
    // whether there was anything to lose.
    if (const auto c = GetCalibration(0); c && c->GetStdCount() != 0 && GetXData())
        GetXData()->SetChanged();
    CaliDocData::ClearCalibration();
    // The regions must lose their standard flag before m_stds is emptied, since GetStdRegions
    // finds them through it.
    for (RegionData* r : GetStdRegions())
        r->SetFlag(REGFLAG_STD, false);
    m_stds.clear();
}

bool D2CaliDocData::ClearStds()
{
    if (m_table && !IsImported()) {
        if (m_stds.empty()) return false;
        std::vector<int32_t> kept;
        bool removed = false;
        // Sorts the ids three ways: selected regions lose the flag, other existing ones are kept,
        // and ids without a region are dropped. From {4, 7, 9} with 7 selected and 9 gone, {4}
        // remains.
        for (int32_t id : m_stds) {
            RegionData* r = RegionData::FindById(id);
            if (r && r->IsSelected()) {
                r->SetFlag(REGFLAG_STD, false);
                removed = true;
            } else if (r) {
                kept.push_back(id);
            }
        }
        // Swapped in even when nothing was selected, which still rids the list of ids without a
        // region, and before the table is updated, so that the update meets the shortened list.
        m_stds.swap(kept);
        if (!removed) return false;
        m_table->Update(0x10050);
        return true;
    }
    // Without a table, or for an imported calibration, the points are deleted in the calibration
    // itself and the region flags stay untouched.
    const int deleted = DeleteStd(false);
    if (deleted && m_table) m_table->Update(0x10010);
    return deleted != 0;
}

void D2CaliDocData::UpdateSelection()
{
    if (IsImported()) return;
    ReportRows& rows = GetRowList();
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        const int32_t key = rows[i].GetData();
        // The shift is done unsigned, so a key with its top bit set does not turn into a huge
        // index. Key 0x00030002 stands for position 3 in m_stds and point 2.
        const RegionData* r = GetStdRegion(size_t(uint32_t(key) >> 16));
        const bool selected = r && r->IsSelected();
        // Only rows that differ are changed; a row whose region is gone becomes unselected.
        if (rows[i].IsSelected() != selected) rows.Select(i, selected);
    }
    if (TableDrawWindow* w = GetTableWindow()) w->Invalidate();
}

void D2CaliDocData::SelectRegion(int index, bool select)
{
    if (index != -1) {
        // Selecting a single standard does not update the table or deselect other regions; that
        // happens only in the pass over all standards below.
        if (RegionData* r = GetStdRegion(size_t(index))) r->Select(select);
        return;
    }
    bool changed = false;
    for (RegionData* r : GetStdRegions())
        if (r->IsSelected() != select) {
            r->Select(select);
            changed = true;
        }
    // One update for all regions together, and none if the selection was already as wanted. Other
    // regions are deselected first, so the table sees a selection of standards only.
    if (changed && m_table) {
        m_table->GetRegionList().SelectNonStd(false);
        m_table->Update(0x8000);
    }
}

// --- report --------------------------------------------------------------------

D2CalibrationReportInterface::D2CalibrationReportInterface(D2CaliDocData& data)
    : CalibrationReportInterface(data), m_data(data)
{
}

D2CalibrationReportInterface::~D2CalibrationReportInterface() = default;

RegionData* D2CalibrationReportInterface::Region(const RowData& row) const
{
    // The upper half of the row's key is the position in m_stds. The result is null when the
    // region is gone, and the callers treat that as an empty cell or an unselected row.
    return m_data.GetStdRegion(size_t(uint32_t(int32_t(row)) >> 16));
}

void D2CalibrationReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                CellValue& cell) const
{
    // The rows of an imported calibration are made by the base class and do not carry the packed
    // key, so they must not reach Region().
    if (Imported()) return CalibrationReportInterface::GetCellValue(column, row, cell);
    const RegionData* r = Region(row);
    switch (column.Id()) {
    case 1:
    case COL_NUMBER:
        // Regions with a computed flag show no number, and neither do rows whose region is gone.
        if (!r || r->HasSomeFlags(REGMASK_COMPUTED))
            cell.SetValue(SV::String());
        else
            cell.SetValue(short(r->GetRegionNumber()));
        return;
    case 3:
    case COL_NUMBER_OWN:
        cell.SetValue(r ? r->GetName() : SV::String());
        return;
    case 4:
        cell.SetValue(r ? r->GetRegionType() : SV::String());
        return;
    case 29:
        cell.SetValue(r ? TimeUtil::ConvertToISO8601String(r->GetTimeStamp()) : SV::String());
        return;
    case 30:
        cell.SetValue(r ? r->GetNameId() : SV::String());
        return;
    case 31:
        cell.SetValue(r ? r->GetStampUser() : SV::String());
        return;
    case 32:
        cell.SetValue(r ? r->GetStampComment() : SV::String());
        return;
    // The lower half of the key is the point index, and the upper half has to be masked off before
    // the base class sees it: key 0x00030002 becomes 2.
    default:
        // The calibration's columns read the point of the first calibration.
        CalibrationReportInterface::GetCellValue(column, RowData(int32_t(row) & 0xFFFF), cell);
        return;
    }
}

bool D2CalibrationReportInterface::IsCellSelected(const XColumn& column, const RowData& row,
                                                  const int32_t& index) const
{
    if (Imported()) return CalibrationReportInterface::IsCellSelected(column, row, index);
    const RegionData* r = Region(row);
    // Selection belongs to the region, so each cell of a row gives the same answer and the column
    // plays no part.
    return r && r->IsSelected();
}

bool D2CalibrationReportInterface::IsRowSelected(const RowData& row, const int32_t& index) const
{
    if (Imported()) return CalibrationReportInterface::IsRowSelected(row, index);
    const RegionData* r = Region(row);
    return r && r->IsSelected();
}

int D2CalibrationReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                                const RowData& b) const
{
    // Without standard ids there are no rows with packed keys, so the base class compares the rows
    // as they are.
    if (Imported() || GetStdIds().empty())
        return CalibrationReportInterface::DoCompareCell(column, a, b);
    const RegionData* ra = Region(a);
    const RegionData* rb = Region(b);
    auto texts = [](const SV::String& x, const SV::String& y) {
        const SV::StringCompare c = x.ICompare(y);
        return c == SV::COMPARE_LESS ? -1 : c == SV::COMPARE_GREATER ? 1 : 0;
    };
    // When either region is gone, or the column is not one of these, the comparison falls through
    // to the base class with both keys reduced to their point index.
    if (ra && rb) switch (column.Id()) {
        case 1:
        case COL_NUMBER: {
            const int d = ra->GetRegionNumber() - rb->GetRegionNumber();
            return d > 0 ? 1 : d < 0 ? -1 : 0;
        }
        case 3:
        case COL_NUMBER_OWN:
            return texts(ra->GetName(), rb->GetName());
        case 30:
            return texts(ra->GetNameId(), rb->GetNameId());
        case 31:
            return texts(ra->GetStampUser(), rb->GetStampUser());
        case 32:
            return texts(ra->GetStampComment(), rb->GetStampComment());
        default:
            break;
        }
    return CalibrationReportInterface::DoCompareCell(column, RowData(int32_t(a) & 0xFFFF),
                                                     RowData(int32_t(b) & 0xFFFF));
}

void D2CalibrationReportInterface::DoSelectCell(const XColumn& column, const RowData& row,
                                                bool select)
{
    if (Imported()) return CalibrationReportInterface::DoSelectCell(column, row, select);
    // Changes the region itself; the table is told about it separately in NotifySelectionChanged.
    if (RegionData* r = Region(row)) r->Select(select);
}

void D2CalibrationReportInterface::NotifySelectionChanged()
{
    if (Imported()) return CalibrationReportInterface::NotifySelectionChanged();
    if (RegionTableHost* table = m_data.GetRegionTable()) {
        // Selecting rows leaves only standards selected among the regions. The update follows the
        // deselection, so the table sees the final state.
        table->GetRegionList().SelectNonStd(false);
        table->Update(0x2000);
    }
}

void D2CalibrationReportInterface::InitRegionStdColumns(ReportColumns& columns,
                                                        unsigned short studyId)
{
    columns.Resize(0);
    // The study id decides two things: three ids add the stamp columns, and two of these also use
    // "Activity" in place of "Quantity".
    const bool stamped = studyId == 5210 || studyId == 5200 || studyId == 5110;
    const SV::String q(studyId == 5210 || studyId == 5200 ? "Activity" : "Quantity");
    columns.Add(std::make_shared<IntegerColumn>(COL_NUMBER, SV::String("No"), 3, 0, 4, 0x10), true);
    columns.Add(std::make_shared<StringColumn>(COL_NUMBER_OWN, SV::String("Name"), 1, 8, 0x10),
                false);
    // First position of the value columns, after number and name at 0 and 1. The four stamp
    // columns take 2 to 5 and move it to 6, so "Rel. Deviation" with offset 6 lands at 8 or at 12.
    short d = 2;
    if (stamped) {
        struct Text
        {
            unsigned short id;
            const char* name;
            short index;
            int width;
        };
        // The ids must match the cases in GetCellValue, which fills these columns from the region.
        static const Text texts[] = {{30, "Name ID", 2, 14},
                                     {31, "User Name", 3, 14},
                                     {32, "User ID", 4, 14},
                                     {29, "Date and Time", 5, 26}};
        for (const Text& t : texts)
            columns.Add(
                std::make_shared<StringColumn>(t.id, SV::String(t.name), t.index, t.width, 0x10),
                false);
        d = 6;
    }
    struct Value
    {
        unsigned short id;
        SV::String name;
        const char* alias;
        short precision;
        short offset;
        bool shown;
        const char* unit;
    };
    // Built anew on each call, unlike the texts above, because two of the names contain the word
    // chosen by study id.
    const Value values[] = {
        {COL_MEASURED, SV::String("Intensity"), "Value", 1, 0, true, nullptr},
        {COL_STANDARD, SV::String("Std. ") + q, "Standard", 1, 1, true, nullptr},
        {COL_RECALCULATED, SV::String("Recalc. ") + q, "Recalculate", 2, 2, true, nullptr},
        {COL_DIFFERENCE, SV::String("Difference"), nullptr, 1, 3, false, nullptr},
        {COL_REL_ERROR, SV::String("Rel. Error"), "Relative Error", 4, 4, false, "%"},
        {COL_DEVIATION, SV::String("Deviation"), nullptr, 4, 5, false, nullptr},
        {COL_REL_DEVIATION, SV::String("Rel. Deviation"), nullptr, 4, 6, false, "%"},
    };
    for (const Value& v : values) {
        auto c =
            std::make_shared<DoubleColumn>(v.id, v.name, v.precision, short(d + v.offset), 24, 0);
        if (v.alias) c->SetAlias(SV::String(v.alias), -1);
        if (v.unit) c->SetUnit(SV::String(v.unit), 1.0);
        columns.Add(c, v.shown);
    }
}

void D2CalibrationReportInterface::InitColumns(ReportColumns& columns) const
{
    if (Imported()) return CalibrationReportInterface::InitColumns(columns);
    // The name column marks a set already made for regions. It is then kept as it stands, with the
    // columns shown or hidden in it, and only the header is renewed. Without an application, study
    // id 0 gives the plain set.
    if (!columns.ColumnById(COL_NUMBER_OWN)) {
        XApp* app = XApp::Get();
        InitRegionStdColumns(columns, app ? app->GetUniqueStudyId() : 0);
    }
    InitHeader(columns);
}

int32_t D2CalibrationReportInterface::InitRows(ReportRows& rows) const
{
    if (Imported()) return CalibrationReportInterface::InitRows(rows);
    rows.Clear();
    rows.Reserve(100);
    const std::vector<long>& ids = GetStdIds();
    // The point index has to fit into the lower 16 bits, hence the limit of 65536 rows. Standard
    // id 3 at point 2 gives (3 << 16) | 2 = 196610. Both are stored because neither is assumed to
    // equal the other.
    for (size_t i = 0; i < ids.size() && i <= 0xFFFF; ++i)
        rows.AddRow(ReportRow(ROW_KIND_STANDARD, int32_t((ids[i] << 16) | long(i)), false));
    return rows.GetCount();
}

// --- the region table's recalibration -------------------------------------------

void RecalibrateRegionTable(RegionTableHost& table, bool updateStds, const RegionImageUnits* image)
{
    BusyPointer busy;
    RegionList& list = table.GetRegionList();
    // Groups are brought up to date before anything is measured, and also when the table has no
    // calibration.
    list.UpdateGroups(false);
    D2CaliDocData* cali = table.GetCalibration();
    if (!cali) return;
    // New standards have to be in place before the regions are calibrated. Without updateStds the
    // points already held are used again.
    if (updateStds) cali->UpdateStds(list);
    cali->Calibrate(list);
    // Without image units the axes and the report header stay as they are.
    if (!image) return;
    // Read after UpdateStds, which may just have changed this flag, so the suffix matches the
    // standards in use.
    const auto c = cali->GetCalibration(0);
    const bool bkg = !(c && c->HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED));
    if (cali->GetRegCaliType() == REGCALI_AREA) {
        // Without raw data the density axis is still renamed, with an empty unit, whereas the
        // intensity axis below is left alone altogether.
        const SV::String unit =
            image->hasRawData ? image->activityUnit + "/" + image->scaleUnit : SV::String();
        SV::String name = table.GetDensityName();
        if (bkg) name += "-Bkg";
        // Digits and factor go back to 0 and 1.0 here, unlike in MethodInit, which keeps the
        // current ones.
        cali->SetYAxis(name, unit, 0, 1.0);
    } else {
        SV::String name = table.GetIntensityName();
        if (bkg) name += "-Bkg";
        if (image->hasRawData) cali->SetYAxis(name, image->activityUnit, 0, 1.0);
    }
    // Comes last, so that the header is made after the axes have their final names and units.
    cali->InitReportHeader();
}
