// The table of the quantity calibration: rows, cells, selection and the
// standard markers of its graph.
#include "base/geometry/x_map.h"
#include "calcurves/calibration.h"
#include "data1d/kvd1_510.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "gui/draw_helpers.h"
#include "gui/x_pen.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "modules/1d-evaluation/quant_std_commands.h"
#include "platform/sv/output_device.h"
#include "platform/sv/window.h"

#include <cmath>

namespace {

// Standards no larger than this in magnitude count as zero in the relative columns, where they
// would otherwise be the divisor.
constexpr double QrkZero = 1e-10;

// Reduces a difference to the -1, 0 or 1 that the comparisons return. NaN gives 0, because both
// tests are false for it.
int QrSign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The pen table is read only once it is initialised; until then markers are drawn in gray.
SV::Color QrPenColor(XPEN kind)
{
    return XPen::IsInitialised() ? XPen::GetColor(kind) : SV::Color(SV::COL_GRAY);
}

} // namespace

// Looking up the lanes here fills m_lanes early: BandMode and Band read that pointer without
// refreshing it.
D1CalibrationReportInterface::D1CalibrationReportInterface(D1CaliDocData& data)
    : CalibrationReportInterface(data), m_data(data)
{
    (void)Lanes();
}

D1CalibrationReportInterface::~D1CalibrationReportInterface() = default;

// Finds the band list and caches it in m_lanes. The evaluation's profile data comes first and is
// looked up on every call, so a replaced list is picked up; the list held by the document data
// serves only while nothing has been found. Call it before BandMode wherever the evaluation may
// have changed.
LaneList* D1CalibrationReportInterface::Lanes() const
{
    if (XData* data = m_data.GetXData())
        if (auto* lanes = static_cast<LaneDocData*>(data->GetData(D1XID_PROFILE)))
            m_lanes = &lanes->GetLanes();
    if (!m_lanes) m_lanes = m_data.GetLaneList();
    return m_lanes;
}

// True when a lane list is cached and the first calibration is not in table mode. That one
// calibration decides for the whole table, so the channels are never shown in mixed modes.
bool D1CalibrationReportInterface::BandMode() const
{
    return m_lanes && !m_data.IsTableMode();
}

// A row carries lane, channel and band position rather than a pointer, so the band is looked up
// anew each time and the result should not be kept across changes of the bands.
Peak* D1CalibrationReportInterface::Band(const RowData& row) const
{
    return m_lanes ? m_lanes->PeakAt(RowDataToMultipleIndex(row)) : nullptr;
}

void D1CalibrationReportInterface::InitBandColumns(ReportColumns& columns)
{
    columns.Resize(0);
    columns.Add(std::make_shared<StringColumn>(COL_PROFILE, SV::String("Profile"), 0, 8, 0), false);
    columns.Add(std::make_shared<IntegerColumn>(COL_PEAK, SV::String("Peak"), 3, 1, 4, 0), true);
    columns.Add(std::make_shared<StringColumn>(COL_NAME, SV::String("Name"), 2, 4, 0), false);
    struct Def
    {
        unsigned short id;
        const char* name;
        short precision;
        short index;
        bool shown;
        const char* alias;
        short aliasId;
    };
    // A null alias skips SetAlias below, so the -1 beside it is never used. The ids are the ones
    // GetCellValue switches on; a column added here needs a case there, or its cells stay
    // untouched.
    static const Def defs[] = {
        {COL_MEASURED, "Integral-Bkg", 1, 3, true, "Value", ALIAS_VALUE},
        {COL_STANDARD, "Std. Quantity", 1, 4, true, "Standard", ALIAS_STANDARD},
        {COL_RECALCULATED, "Recalc. Quantity", 2, 5, true, "Recalculate", ALIAS_RECALCULATE},
        {COL_DIFFERENCE, "Difference", 1, 6, false, "", 19},
        {COL_REL_ERROR, "Rel. Error", 4, 7, false, "Relative Error", 20},
        {COL_DEVIATION, "Deviation", 4, 8, false, nullptr, -1},
        {COL_REL_DEVIATION, "Rel. Deviation", 4, 9, false, nullptr, -1},
    };
    for (const Def& d : defs) {
        auto c =
            std::make_shared<DoubleColumn>(d.id, SV::String(d.name), d.precision, d.index, 24, 0);
        if (d.alias) c->SetAlias(SV::String(d.alias), d.aliasId);
        columns.Add(c, d.shown);
    }
}

void D1CalibrationReportInterface::InitColumns(ReportColumns& columns) const
{
    if (m_data.IsTableMode()) {
        CalibrationReportInterface::InitColumns(columns);
        return;
    }
    (void)Lanes();
    // The band columns are built only if the profile column is missing. A list that already has it
    // keeps its columns and their settings, while one left over from table mode is replaced.
    if (!columns.ColumnById(COL_PROFILE)) InitBandColumns(columns);
    InitHeader(columns);
}

void D1CalibrationReportInterface::InitHeader(ReportColumns& columns) const
{
    // The base class must run first: it sets the headers, and the signal name is then put back
    // over its result.
    CalibrationReportInterface::InitHeader(columns);
    if (m_data.IsTableMode()) return;
    if (XColumn* signal = columns.ColumnById(COL_MEASURED))
        if (signal->Id() == COL_MEASURED) signal->SetName(SV::String("Integral-Bkg"));
}

// Works in two passes in band mode: the standards of every channel are first handed to the
// calibrations, then the rows are rebuilt from the bands marked as standards. Without a lane list,
// or in table mode, the base class supplies the rows.
int32_t D1CalibrationReportInterface::InitRows(ReportRows& rows) const
{
    (void)Lanes();
    if (!BandMode()) return CalibrationReportInterface::InitRows(rows);
    const int channels = m_lanes->GetChannelCount();
    for (int i = 0; i < channels; ++i) {
        // One element more than the channel has bands, so the buffers are not empty even for a
        // channel without bands.
        const long room = m_lanes->GetChannelPeakCount(i, 0, true, true) + 1;
        std::vector<double> standards(static_cast<size_t>(room)),
            signals(static_cast<size_t>(room));
        std::vector<long> ids(static_cast<size_t>(room));
        long got = m_lanes->GetQStds(standards.data(), signals.data(), ids.data(), i);
        // The count is forced into the range 0 to room before the vectors are cut to it. With 5
        // bands room is 6; a result of 3 leaves three entries, and a negative result leaves none,
        // which hands the calibration an empty set of standards.
        if (got < 0) got = 0;
        if (got > room) got = room;
        standards.resize(size_t(got));
        signals.resize(size_t(got));
        ids.resize(size_t(got));
        (void)m_data.ChangeStdsAndIds(i, standards, signals, ids);
    }
    rows.Clear();
    rows.Reserve(100);
    // Rows come out grouped by channel, then by lane, then by band position.
    for (int channel = 0; channel < channels; ++channel)
        for (LaneIndex lane = 0; lane < m_lanes->GetCount(); ++lane) {
            const LaneList::LanePtr& l = m_lanes->GetLaneAt(lane);
            // Empty lanes and missing profiles are skipped without renumbering: the row stores the
            // real lane index, which Band needs to find the band again.
            if (!l) continue;
            const std::shared_ptr<ImgProfile>& profile = l->GetImgProfile(channel);
            if (!profile) continue;
            const PeakList& bands = profile->GetPeakList();
            for (PeakIndex b = 0; b < PeakIndex(bands.size()); ++b)
                if (bands.GetPeakAt(b).IsQStd())
                    rows.AddRow(
                        ReportRow(ROW_KIND_STANDARD, PeakRowData(lane, short(channel), b), false));
        }
    return rows.GetCount();
}

// Band mode computes the cell from the band and the fit of its own channel, so nothing is stored
// in the row. The signal and the standard need no fit; the other numeric columns do and show "not
// defined" when Calibrate fails.
void D1CalibrationReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                CellValue& cell) const
{
    if (!BandMode()) {
        CalibrationReportInterface::GetCellValue(column, row, cell);
        return;
    }
    const Peak* band = Band(row);
    const MultipleIndex index = RowDataToMultipleIndex(row);
    const auto c = m_data.GetCalibration(index.channel);
    // The band may be gone since the rows were built, or its channel may have no calibration.
    if (!band || !c) {
        cell.SetValue(CellValue::INVALID_NOT_APPLICABLE);
        return;
    }
    const unsigned short id = column.Id();
    if (id == COL_PROFILE || id == COL_PEAK || id == COL_NAME) {
        // With an imported calibration the profile, peak and name cells are left as they were
        // passed in.
        if (!c->HasAllFlags(CALI_FLAG_IMPORTED)) m_lanes->GetCellValue(column, band, cell);
        return;
    }
    const double s = band->GetQStd();
    const double x = band->GetIntegralMinusBkg();
    double z = 0.0;
    // Zero from Calibrate means success. After a failure z must not be shown, hence the test of
    // this flag in each case below that uses z.
    const bool calibrated = c->Calibrate(x, z) == 0;
    switch (id) {
    case COL_MEASURED:
        cell.SetValue(x);
        return;
    case COL_STANDARD:
        cell.SetValue(s);
        return;
    case COL_RECALCULATED:
        if (calibrated) cell.SetValue(z);
        break;
    case COL_DIFFERENCE:
        if (calibrated) cell.SetValue(std::fabs(s - z));
        break;
    case COL_DEVIATION:
        if (calibrated) cell.SetValue(z - s);
        break;
    case COL_REL_ERROR:
    case COL_REL_DEVIATION: {
        if (!calibrated) break;
        // Example: with standard 50 and recalculated 47 the relative error is 3 * 100 / 50 = 6 and
        // the relative deviation is -3 * 100 / 50 = -6.
        const double e = id == COL_REL_ERROR ? std::fabs(s - z) : z - s;
        // For a standard of practically zero no percentage exists: an exact match shows 0,
        // anything else "not defined".
        if (std::fabs(s) > QrkZero)
            cell.SetValue(e * 100.0 / s);
        else if (e == 0.0)
            cell.SetValue(0.0);
        else
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        return;
    }
    default:
        return;
    }
    // Reached by the break of the cases above; it marks the cells that lack a fitted value.
    if (!calibrated) cell.SetValue(CellValue::INVALID_NOT_DEFINED);
}

int D1CalibrationReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                                const RowData& b) const
{
    if (!BandMode()) return CalibrationReportInterface::DoCompareCell(column, a, b);
    const Peak* pa = Band(a);
    const Peak* pb = Band(b);
    // The subtraction is done in double because the difference of two 32-bit values can overflow,
    // for instance 2147483647 minus -1. This order is the fallback when a row no longer has a
    // band.
    const int byRow = QrSign(double(int32_t(a)) - double(int32_t(b)));
    if (!pa || !pb) return byRow;
    if (column.Id() == COL_PROFILE || column.Id() == COL_PEAK || column.Id() == COL_NAME)
        return m_lanes->CompareCell(&column, pa, pb);
    // Any other column by its cell value; rows without one after the others,
    // ties by lane, channel and band.
    CellValue ca, cb;
    // Going through GetCellValue keeps the sort order in step with the displayed numbers,
    // including the cells that are "not defined".
    GetCellValue(column, a, ca);
    GetCellValue(column, b, cb);
    const bool va = ca.Is(CellValue::TYPE_DOUBLE), vb = cb.Is(CellValue::TYPE_DOUBLE);
    if (va && vb) {
        const int s = QrSign(double(ca) - double(cb));
        return s != 0 ? s : m_lanes->CompareCell(nullptr, pa, pb);
    }
    if (va != vb) return va ? -1 : 1;
    return m_lanes->CompareCell(nullptr, pa, pb);
}

// In band mode the band owns the selection, so the column plays no part and all cells of a row
// agree.
bool D1CalibrationReportInterface::IsCellSelected(const XColumn& column, const RowData& row,
                                                  const int32_t& index) const
{
    if (BandMode()) {
        const Peak* band = Band(row);
        return band && band->IsSelected();
    }
    return CalibrationReportInterface::IsCellSelected(column, row, index);
}

bool D1CalibrationReportInterface::IsRowSelected(const RowData& row, const int32_t& index) const
{
    if (BandMode()) {
        const Peak* band = Band(row);
        return band && band->IsSelected();
    }
    return CalibrationReportInterface::IsRowSelected(row, index);
}

// Writes the selection into the band. Nothing is announced here; m_pending records what
// NotifySelectionChanged has to send, so several rows can be changed before one message.
void D1CalibrationReportInterface::DoSelectCell(const XColumn& column, const RowData& row,
                                                bool select)
{
    if (!BandMode()) {
        CalibrationReportInterface::DoSelectCell(column, row, select);
        return;
    }
    Peak* band = Band(row);
    if (!band) return;
    if (select) {
        const MultipleIndex index = RowDataToMultipleIndex(row);
        const LaneList::LanePtr& lane = m_lanes->GetLaneAt(index.lane);
        // A band selected in an unselected lane takes the lane's channel with it, and the pending
        // message becomes the one for lanes. Deselecting a band leaves the lane selected.
        if (lane && !lane->IsSelected(index.channel)) {
            lane->SetSelected(index.channel, true);
            m_pending = D1MSG_LANE_SELECTION;
        }
        band->SetSelected(true);
    } else {
        band->SetSelected(false);
    }
}

// Sends the message gathered by DoSelectCell and then falls back to the band message, so that a
// lane change is reported once. Table mode has no bands to report and only redraws the markers.
void D1CalibrationReportInterface::NotifySelectionChanged()
{
    if (BandMode()) {
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(D1XID_PROFILE, m_pending, 1, m_data.GetXData());
        m_pending = D1MSG_BAND_SELECTION;
        return;
    }
    if (SV::Window* graph = m_data.GetGraphWindow()) DrawStd(graph, m_data.GetMap(), SV::Pen(), 1);
}

// Names are edited by the profile document, which receives a command for it; standards are entered
// through a prompt command run here, whose result is returned. Other columns do nothing and return
// true.
bool D1CalibrationReportInterface::DoEditSelection(const XColumn& column, const RowData&)
{
    XData* data = m_data.GetXData();
    if (!data) return false;
    if (column.Id() == COL_NAME && BandMode()) {
        if (XApp* app = XApp::Get()) (void)app->CmdToXId(D1XID_PROFILE, 1013, 1, data);
        return true;
    }
    if (column.Id() == COL_STANDARD) {
        ReportTablePromptStdCommand command(*data);
        return command.Do();
    }
    return true;
}

// The reverse of DoSelectCell: the bands' selection is copied into the rows, and a row whose band
// is gone is deselected. The markers are redrawn in either mode.
void D1CalibrationReportInterface::SyncSelection()
{
    (void)Lanes();
    if (BandMode()) {
        SV::Window* graph = m_data.GetTableWindow();
        for (int32_t i = 0; i < m_data.GetRowCount(); ++i) {
            const RowData row = m_data.GetRowDataAtIndex(i);
            const Peak* band = Band(row);
            m_data.SelectRow(graph, row, band && band->IsSelected());
        }
    }
    if (SV::Window* graph = m_data.GetGraphWindow()) DrawStd(graph, m_data.GetMap(), SV::Pen(), 1);
}

void D1CalibrationReportInterface::DrawStd(SV::OutputDevice* device, const XMap& map,
                                           const SV::Pen& pen, int parts) const
{
    const auto first = m_data.GetCalibration(0);
    if (!device || !first) return;
    // The range limits come from the first calibration alone, whatever the number of channels.
    if (parts & 0x2) first->DrawStd(device, map, pen, 2);
    if (!(parts & 0x1)) return;
    const bool bands = BandMode();
    // Push and Pop enclose the clipping to the view; a return added between them would leave the
    // device clipped.
    device->Push();
    (void)device->IntersectClipRegion(map.ViewRect());
    // A device with two colours gets gray for both kinds of marker, so selection cannot be seen
    // there.
    const bool colours = device->GetColorCount() != 2;
    const SV::Color plain = colours ? QrPenColor(XPEN_RED_3) : SV::Color(SV::COL_GRAY);
    const SV::Color marked =
        colours ? QrPenColor(bands ? XPEN_MAGENTA_11 : XPEN_BLUE_9) : SV::Color(SV::COL_GRAY);
    // The first pass draws the unselected markers and the second the selected ones, which
    // therefore lie on top where markers overlap.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t r = 0; r < m_data.GetRowCount(); ++r) {
            const ReportRow& row = m_data.GetRowAtIndex(r);
            const RowData data = row.GetData();
            if (bands) {
                const Peak* band = Band(data);
                if (!band || band->IsPseudo()) continue;
                if (band->IsSelected() != (pass == 1)) continue;
                // The standard quantity is the first coordinate and the signal the second,
                // matching the axes "Quantity" and "Integral-Bkg".
                DrawMarker(*device, map.ToViewPoint(band->GetQStd(), band->GetIntegralMinusBkg()),
                           pass == 1 ? marked : plain);
            } else {
                if (row.IsSelected() != (pass == 1)) continue;
                const auto c = m_data.GetCalibration(RowCalibration(data));
                const int i = RowPoint(data);
                if (!c || i >= c->GetStdCount()) continue;
                DrawMarker(*device, map.ToViewPoint(first->GetStdValue(i), first->GetStdSignal(i)),
                           pass == 1 ? marked : plain);
            }
        }
    device->Pop();
}
