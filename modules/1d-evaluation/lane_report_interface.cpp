/*
 * Supplies the band table of the 1D profile document with its columns, rows, cell contents,
 * selection and sort order. A row stores no band, only the lane's index, the channel and the
 * band's index; cell access and selection turn these into a Peak through the lane list each time.
 * A row that leads to no band is therefore an ordinary case that each method has to handle. The
 * free functions build the column and row lists, and the interface class calls them when the table
 * is set up. Selection lives in the bands' own flags, which the profile graph shares.
 */
#include "modules/1d-evaluation/lane_report_interface.h"

#include "base/phys_quantity.h"
#include "data1d/kvd1_510.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/percent_column.h"
#include "graphtable/core/report_columns.h"
#include "gui/x_pen.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/fraction.h"

#include <cstring>

namespace {

constexpr unsigned short kStudyTlc = 2300;
constexpr unsigned short kStudyCrystal = 6100;

bool Loaded(short xid)
{
    // Without an application no module counts as loaded, so the optional columns are left out.
    XApp* app = XApp::Get();
    return app && app->XDocAtXId(xid) != nullptr;
}

unsigned short ActiveStudy()
{
    XApp* app = XApp::Get();
    // 0 without an application, which matches neither study constant.
    return app ? app->GetUniqueStudyId() : 0;
}

int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

void AddBandColumns(ReportColumns& columns, unsigned short first)
{
    // Starts from an empty list. The column ids are fixed keys that other code relies on: sorting
    // tests for 1, and editing for 4, 15 and 17.
    columns.Resize(0);
    // Each column is built with the current index and add then raises it, so omitted optional
    // columns leave no gap. From 0, "Profile" gets 0, "Profile Index" 1 and "Peak" 2.
    short index = short(first);
    const auto add = [&](const std::shared_ptr<XColumn>& c, bool shown,
                         const char* alias = nullptr) -> XColumn& {
        if (alias) c->SetAlias(SV::String(alias), -1);
        columns.Add(c, shown);
        ++index;
        return *c;
    };
    const auto text = [&](unsigned short id, const char* name, int width, unsigned short flags,
                          bool shown) {
        add(std::make_shared<StringColumn>(id, SV::String(name), index, width, flags), shown);
    };
    const auto real = [&](unsigned short id, const char* name, short precision, int width,
                          bool shown, const char* alias = nullptr) -> XColumn& {
        return add(std::make_shared<DoubleColumn>(id, SV::String(name), precision, index, width, 0),
                   shown, alias);
    };
    // Built from the column it refers to, which must therefore be added first. Percent columns
    // start out hidden.
    const auto percent = [&](const XColumn& reference, const char* alias) {
        add(std::make_shared<PercentColumn>(reference, 1, index, 12, 0), false, alias);
    };
    const bool runlength = Loaded(D1XID_RUNLENGTH);
    const bool quantity = Loaded(D1XID_QUANTITY);
    const unsigned short study = ActiveStudy();

    // Fitted to their headers, the value columns keep room for their
    // widest values: integrals, heights and quantities a whole 16-bit
    // integral (the columns' default), positions and widths the 10,000
    // pixels of a large image in micrometres, band numbers five digits.
    const auto position = [&](unsigned short id, const char* name, bool shown) {
        real(id, name, 1, 14, shown).SetWidestValue(short(7));
    };
    text(1, "Profile", 8, 0, false);
    text(29, "Profile Index", 8, 0, false);
    add(std::make_shared<IntegerColumn>(2, SV::String("Peak"), 3, index, 2, 0), true)
        .SetWidestValue(short(5));
    text(4, "Name", 4, 0, false);
    text(31, "Type", 7, 0x32, true);
    // A standard of both calibrations; rarer combinations widen the
    // column when it is fitted to its cells.
    columns.ColumnById(31)->SetWidestValue(SV::String("QStd, RStd"));
    position(7, "Rel. Pos.", true);
    if (runlength) position(6, "Abs. Pos.", false);
    position(23, "Start Pos.", false);
    position(24, "End Pos.", false);
    position(10, "Width", false);
    real(9, "Height", 1, 14, false);
    const XColumn& integral = real(11, "Integral", 1, 20, true);
    percent(integral, "%Integral");
    real(13, "Bkg", 1, 14, true);
    const XColumn& net = real(14, "Integral-Bkg", 1, 24, true);
    percent(net, "%Integral-Bkg");
    real(28, "(Integral-Bkg)/Width", 2, 24, true);
    if (quantity) {
        real(15, "Std. Quantity", 1, 24, true, "Standard");
        const XColumn& recalc = real(16, "Recalc. Quantity", 1, 20, true, "Recalculate");
        percent(recalc, "%Recalculate");
    }
    if (study == kStudyTlc) real(30, "RF Value", 2, 24, true);
    if (runlength) {
        real(17, "Std. Runlength", 1, 24, true, "Runlength Std.");
        real(18, "Recalc. Runlength", 1, 20, true, "Runlength Recalc.");
    }
    if (study == kStudyCrystal) {
        // The absolute position once, also when the run-length calibration
        // added it above.
        if (!runlength) position(6, "Abs. Pos.", false);
        add(std::make_shared<AngleColumn>(32, SV::String("Diff. Ang."), 1, index, 14, 0), false);
        auto plane =
            std::make_shared<PhysQuanColumn>(33, SV::String("Plane Dist."), 1, index, 14, 0);
        // The formatter is a copy, so the changed one has to be set back before the column is
        // added.
        PhysQuanFormatter formatter = plane->GetFormatter();
        formatter.SetDimension(SV::Fraction(2, 1));
        formatter.SetExponent(-9);
        plane->SetFormatter(formatter);
        add(plane, false);
    }
}

void AddProfileRows(ReportRows& rows, const LaneList& lanes,
                    const std::shared_ptr<ImgProfile>& profile, int32_t flags)
{
    if (!profile) return;
    const Lane* lane = profile->GetParent();
    if (!lane) return;
    // The rows need positions, not pointers: the channel comes from the lane, and the lane's index
    // is found below by comparing addresses. A profile whose lane is not in this list adds no
    // rows.
    const int channel = lane->GetChannelIndex(profile.get());
    LaneIndex at = -1;
    for (auto it = lanes.begin(); it != lanes.end(); ++it)
        if (it->get() == lane) at = lanes.indexOf(it);
    if (at < 0 || channel < 0) return;
    // Tested before the clearing, so a call for an unselected profile leaves the existing rows
    // alone.
    if (!(flags & D1ROWS_UNSELECTED) && !lane->IsSelected(channel)) return;
    // With this flag the profile's rows replace the old ones, otherwise they are appended. The
    // last selected index goes too, as it would point into the removed rows.
    if (flags & D1ROWS_CLEAR) {
        rows.Clear();
        rows.SetLastSelIndex(-1);
    }
    const auto row = [&](short kind, PeakIndex band) {
        rows.AddRow(ReportRow(kind, PeakRowData(at, short(channel), band), false));
    };
    // Separator and heading carry special values in place of a band index, so they pass through
    // the same lookup as real bands.
    if (lanes.HasAllFlags(LaneReportInterface::SHOW_HEADER)) {
        row(LaneReportInterface::ROW_SEPARATOR, PEAK_SEPARATOR);
        row(LaneReportInterface::ROW_HEADING, PEAK_HEADER);
    }
    for (PeakIndex i = 0; i < PeakIndex(profile->GetPeakCount()); ++i)
        row(LaneReportInterface::ROW_BAND, i);
    // Total, sum and remainder follow the bands in the order that DoCompareCell keeps when
    // sorting. They depend on the list's flags alone and appear even for a profile without bands.
    if (lanes.HasAllFlags(LaneReportInterface::SHOW_TOTAL))
        row(LaneReportInterface::ROW_BAND, PEAK_TOTAL);
    if (lanes.HasAllFlags(LaneReportInterface::SHOW_SUM))
        row(LaneReportInterface::ROW_BAND, PEAK_SUM);
    if (lanes.HasAllFlags(LaneReportInterface::SHOW_REMAINDER))
        row(LaneReportInterface::ROW_BAND, PEAK_REMAINDER);
}

LaneReportInterface::LaneReportInterface(LaneDocData& data)
    : TableDataReportInterface(data, data), m_data(data), m_lanes(data.GetLanes())
{
}

LaneReportInterface::~LaneReportInterface() = default;

const Peak* LaneReportInterface::Band(const RowData& row) const
{
    // May be null, which the callers take as an empty, unselected row.
    return m_lanes.PeakAt(RowDataToMultipleIndex(row));
}

Peak* LaneReportInterface::Band(const RowData& row)
{
    return m_lanes.PeakAt(RowDataToMultipleIndex(row));
}

void LaneReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                       CellValue& cell) const
{
    // A row without a band leaves the cell as the caller passed it.
    if (const Peak* band = Band(row)) m_lanes.GetCellValue(column, band, cell);
}

bool LaneReportInterface::IsCellSelected(const XColumn&, const RowData& row, const int32_t&) const
{
    // Selection belongs to the whole band, so the column is ignored and all cells of a row answer
    // alike.
    const Peak* band = Band(row);
    return band && band->HasSomeFlags(PEAK_FLAG_SELECTED);
}

bool LaneReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const Peak* band = Band(row);
    return band && band->HasSomeFlags(PEAK_FLAG_SELECTED);
}

int LaneReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                       const RowData& b) const
{
    // Compares in stages: lane and channel first, then separator, heading, ordinary bands and
    // summary rows, and only last the cell values. Sorting therefore reorders bands within one
    // profile and does not mix profiles.
    const MultipleIndex ia = RowDataToMultipleIndex(a), ib = RowDataToMultipleIndex(b);
    const Peak* pa = m_lanes.PeakAt(ia);
    const Peak* pb = m_lanes.PeakAt(ib);
    // The table turns every answer round for a descending sort; an answer
    // multiplied by the direction here keeps its order in both directions.
    const int d = GetTableData().GetSortDirection() < 0 ? -1 : 1;
    // A row with a band stands before one without, in both directions; two without are equal.
    if (!pa || !pb) return d * (pa ? -1 : pb ? 1 : 0);
    if (ia.lane != ib.lane || ia.channel != ib.channel) {
        const Lane* la = m_lanes.GetLaneAt(ia.lane).get();
        const Lane* lb = m_lanes.GetLaneAt(ib.lane).get();
        if (column.Id() == 1 && la && lb) {
            // Returned without the direction factor, so lane names do turn round in a descending
            // sort. Equal names fall through to the lane numbers.
            const int c = Sign(std::strcmp(la->GetName().GetStr(), lb->GetName().GetStr()));
            if (c != 0) return c;
        }
        const int na = la ? la->GetNumber() : 0, nb = lb ? lb->GetNumber() : 0;
        // Lanes 2 and 5 give -3 ascending. Descending gives +3, which the table turns back to -3,
        // so lane 2 stays first.
        if (na != nb) return (na - nb) * d;
        // Channels of one lane in channel order.
        return Sign(ia.channel - ib.channel) * d;
    }
    if (pa == pb || ia.peak == ib.peak) return 0;
    const int32_t fa = pa->GetFlags(), fb = pb->GetFlags();
    // Gives d when the first row has the flag and -d when the second has it. The calls below
    // negate this, which puts the flagged row on top: the separator, then the heading.
    const auto rule = [&](int32_t flag) {
        if (fa & flag) return d;
        if (fb & flag) return -d;
        return 0;
    };
    if (int r = -rule(PEAK_FLAG_SEPARATOR)) return r;
    if (int r = -rule(PEAK_FLAG_HEADER)) return r;
    const bool sa = (fa & PEAK_FLAG_PSEUDO) != 0, sb = (fb & PEAK_FLAG_PSEUDO) != 0;
    // Not negated, unlike the two rules above: the summary row goes below the ordinary band.
    if (sa != sb) return sa ? d : -d;
    // Below the ordinary bands: total, sum, remainder.
    if (sa && sb) {
        const auto rank = [](int32_t f) {
            return (f & PEAK_FLAG_TOTAL) ? 0 : (f & PEAK_FLAG_SUM) ? 1 : 2;
        };
        return Sign(rank(fa) - rank(fb)) * d;
    }
    // Only two ordinary bands of one profile get here. No factor is applied, so their order
    // follows the sort direction.
    return m_lanes.CompareCell(&column, pa, pb);
}

void LaneReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    // Sets the flag only; drawing and messages are left to NotifySelectionChanged.
    if (Peak* band = Band(row)) band->SetFlag(PEAK_FLAG_SELECTED, select);
}

void LaneReportInterface::NotifySelectionChanged()
{
    if (SV::Window* graph = m_data.GetGraphWindow()) {
        // In mode 3 with map flag 0x10 the whole graph is redrawn; otherwise drawing the bands
        // again is enough. Without a graph window the message below still goes out.
        if (m_data.GetCoordMode() == 3 && (m_data.GetMapFlags() & 0x10))
            graph->Invalidate();
        else
            m_lanes.DrawPeaks(graph, SV::T_RECTANGLE<short>(), XPen::GetPens(XPEN(0)));
    }
    if (XApp* app = XApp::Get())
        (void)app->MsgToAll(D1XID_PROFILE, D1MSG_BAND_SELECTION, 0, m_data.GetXData());
}

void LaneReportInterface::NotifyColumnChanged(const XColumn&)
{
    // The column settings are stored with the evaluation, so changing them marks the document as
    // modified.
    m_data.SetDirty();
    m_data.UpdateLegends();
    if (XData* data = m_data.GetXData()) data->InvalidateWindow(D1XID_PROFILE);
}

bool LaneReportInterface::DoEditSelection(const XColumn& column, const RowData&)
{
    XData* data = m_data.GetXData();
    XApp* app = XApp::Get();
    // The column alone decides what opens, the row is ignored. Names are prompted for here, while
    // the two standard columns pass a command to their calibration module. Every column returns
    // true, also those with nothing to edit.
    switch (column.Id()) {
    case 4:
        if (data)
            if (auto* lanes = static_cast<LaneDocData*>(data->GetDocData(D1XID_PROFILE))) {
                PromptPeakNameCommand command(*data, lanes, 0);
                (void)command.Do();
            }
        break;
    case 15:
        if (app) (void)app->CmdToXId(D1XID_QUANTITY, 1003, 0, data);
        break;
    case 17:
        if (app) (void)app->CmdToXId(D1XID_RUNLENGTH, 1103, 0, data);
        break;
    default:
        break;
    }
    return true;
}

// A column list read with the evaluation keeps the user's settings.
void LaneReportInterface::InitColumns(ReportColumns& columns) const
{
    if (columns.GetCount() > 0) {
        ReportInterface::InitColumns(columns);
        return;
    }
    AddBandColumns(columns, 0);
}

int32_t LaneReportInterface::InitRows(ReportRows& rows) const
{
    rows.Clear();
    rows.Reserve(100);
    // The old index would refer to rows that have just been dropped.
    rows.SetLastSelIndex(-1);
    // Channels form the outer loop: with two lanes and two channels the rows run lane 1 and lane 2
    // of the first channel, then both lanes of the second. A null profile is skipped by
    // AddProfileRows.
    for (int channel = 0; channel < m_lanes.GetChannelCount(); ++channel)
        for (const LaneList::LanePtr& lane : m_lanes)
            if (lane) AddProfileRows(rows, m_lanes, lane->GetImgProfile(channel), 0x4);
    return rows.GetCount();
}
