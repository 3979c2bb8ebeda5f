// The run-length calibration graph: one coordinate system per record, the
// standard lanes' curves, combined values, standard bands, formulas and
// names, drawn and printed; and the lanes of an evaluation attached.
#include "data1d/runlen/runlen_graph_data.h"

#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"

#include "calcurves/equation_curve.h"
#include "graphtable/documents/graph_print.h"
#include "gui/draw_helpers.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pixels of one tenth of a millimetre on the device, at least 1.
uint16_t TenthMm(const SV::OutputDevice& device)
{
    // A tenth of a millimetre is about 2.4 pixels at 600 dpi but only 0.4 at 96 dpi, hence the
    // lower limit. The upper one keeps the cast to uint16_t from wrapping.
    const int w = device.LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_10TH_MM)).Width();
    return uint16_t(std::clamp(w, 1, 0xFFFF));
}

} // namespace

RunlenGraphData::RunlenGraphData() = default;

RunlenGraphData::~RunlenGraphData() = default;

// Matches the records to the new lane list by lane id in two passes: first records whose lane is
// gone are removed, then lanes without a record get one. Records that survive are the same objects
// as before, so what they hold outlasts the change unless LANES_EMPTY is given.
void RunlenGraphData::SetLanes(LaneData* data, unsigned long flags)
{
    if (flags & LANES_EMPTY) m_records.Clear();
    AttachLanes(data);
    if (!m_lanes) {
        m_records.Clear();
        CoordInit();
        return;
    }
    // The index advances only when a record is kept. After a removal the next record has moved
    // into slot i and must be looked at there.
    for (int i = 0; i < m_records.GetCount();) {
        const RecordPtr r = m_records[i];
        const LaneList::LanePtr lane = r ? m_lanes->GetLaneById(r->GetId()) : nullptr;
        if (!lane) {
            (void)m_records.RemoveEntry(i);
            continue;
        }
        if (!(flags & LANES_KEEP_REGIONS)) r->SetLane(lane);
        ++i;
    }
    // The lookup by id skips lanes whose record survived the first pass, so no lane gets a second
    // one.
    for (const LaneList::LanePtr& lane : *m_lanes) {
        if (!lane || GetRLaneById(lane->GetId())) continue;
        auto record = std::make_shared<RLenLane>(lane);
        record->SetSelected(lane->IsSelected(-1));
        m_records.AppendEntry(record);
    }
    SetEdgeRegions();
    m_records.Resort();
    // Comes last because coordinate system i belongs to record i: adding, removing or sorting
    // records changes that pairing.
    CoordInit();
}

void RunlenGraphData::LaneInit()
{
    // The base class brings the records in step with the lanes first; the coordinate systems are
    // then set up from the resulting list.
    RunlenData::LaneInit();
    CoordInit();
}

// One entry per record in list order, null ones included, so that the position in the vector stays
// the record's index.
std::vector<bool> RunlenGraphData::InUse() const
{
    std::vector<bool> used;
    used.reserve(m_records.size());
    for (const RecordPtr& r : m_records)
        used.push_back(IsStd(r, 0));
    return used;
}

void RunlenGraphData::CoordInit()
{
    CoordinateAxes::CoordInit(InUse());
}

void RunlenGraphData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    if (!device || !axes) return;
    // The calibration may still hold a single record's standards, so the combined table is put
    // back first.
    SetStd(0);
    axes->CoordInit(InUse());
    // The maps must be set up from the data rectangle before the loop below hands them to the
    // records.
    axes->MapInit(device, GetDataRect(axes), Rect(), 0, 0);
    const int n = std::min(axes->GetCoordCount(), m_records.GetCount());
    for (int i = 0; i < n; ++i)
        if (axes->GetMap(i).IsSelected() && m_records[i]) m_records[i]->MapInit(axes->GetMap(i));
}

// The rectangle starts from the combined table and is widened by each standard lane's own data.
// Ten percent is then added outside: values from 10 to 200 give an axis from 9 to 220. Width and
// height are kept at 1 or more, so with no data at all the result runs from 0 to 1 both ways
// instead of being empty.
DRectangle RunlenGraphData::GetDataRect(const CoordinateAxes*)
{
    SetStd(0);
    const XYArray& table = GetStd(0);
    DRectangle rect(0, 0, 0, 0);
    if (table.GetCount() > 0)
        rect = DRectangle(table.XMin(), table.YMax(), table.XMax(), table.YMin());
    for (const RecordPtr& r : m_records)
        if (IsStd(r, 0)) r->GetDataRect(rect);
    const double left = rect.Left() * 0.9, right = rect.Right() * 1.1;
    const double bottom = rect.Bottom() * 0.9, top = rect.Top() * 1.1;
    return DRectangle(left, std::max(top, bottom + 1), std::max(right, left + 1), bottom);
}

// The one calibration shared by all records is loaded with this record's standards before anything
// is drawn, since formula, coefficient and curve are all read from it. It is left in that state,
// so callers must call SetStd(0) after their last record.
void RunlenGraphData::DrawRecord(SV::OutputDevice* device, CoordinateAxes& axes, int index,
                                 const XMap& map, const SV::Pen& curve, const SV::Pen& markers,
                                 bool texts)
{
    const RecordPtr r = GetRLaneByRIndex(index);
    if (!r) return;
    Calibration& cali = GetCali();
    (void)cali.SetStd(r->GetStd());
    if (texts) {
        const short height = device->GetTextSize(SV::String("A")).Height();
        const SV::String formula =
            cali.GetFormularText(axes.GetXUnit(), axes.GetYUnit(), axes.GetXUnitFactor(),
                                 axes.GetYUnitFactor(), GetDigits());
        // The formula stands one text height above the view's top, which leaves the line at the
        // top itself to the coefficient.
        DrawAlignText(*device, SV::T_POINT<short>(map.ViewRight(), short(map.ViewTop() - height)),
                      formula, 4);
        const double r2 = cali.GetCorrelation();
        // A coefficient of zero or less is not shown.
        if (r2 > 0) {
            char text[96];
            std::snprintf(text, sizeof text, "Coefficient of Determination r%s = %.*lf",
                          EquationCurve::getSquareChar(), 6, r2);
            DrawAlignText(*device, SV::T_POINT<short>(map.ViewRight(), map.ViewTop()),
                          SV::String(text), 4);
        }
    }
    cali.DrawGraph(device, map, curve);
    // These are the combined values, not the record's own standards; the record adds its positions
    // for them.
    const XYArray& table = GetStd(0);
    const size_t n = std::min<size_t>(table.GetCount(), table.GetX().size());
    r->DrawStdY(device, map,
                std::vector<double>(table.GetX().begin(), table.GetX().begin() + ptrdiff_t(n)),
                markers);
    DrawStdPeaks(index, device, map);
    const std::shared_ptr<Lane> lane = r->GetLane();
    axes.DrawLabel(device, map, lane ? lane->GetName() : SV::String());
}

void RunlenGraphData::DrawGraph(SV::OutputDevice* device, const Rect& rect)
{
    if (!device) return;
    GraphData::DrawGraph(device, rect);
    // Formula and coefficient appear with a single selected coordinate system or in tile mode;
    // otherwise DrawRecord leaves them out and draws the rest.
    const bool texts = GetSelCount() == 1 || GetCoordMode() == MODE_TILE;
    const int n = std::min(GetCoordCount(), m_records.GetCount());
    for (int i = 0; i < n; ++i)
        if (IsStd(m_records[i], 0))
            DrawRecord(device, *this, i, GetMap(i), XPen::GetPen(XPEN_DEFAULT_6),
                       XPen::GetPen(XPEN_BLUE_9), texts);
    // DrawRecord left the last lane's standards in the shared calibration; the combined table goes
    // back for later users.
    SetStd(0);
}

void RunlenGraphData::PrintInit(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data)
{
    if (!data) return;
    // The selection is set before the base class prepares the page. Coordinate systems beyond the
    // last record are deselected, and the index test keeps them from reaching into the list.
    for (int i = 0; i < data->GetCoordCount(); ++i)
        data->GetMap(i).SetSelected(i < m_records.GetCount() && IsStd(m_records[i], 0));
    GraphData::PrintInit(device, rect, data);
}

void RunlenGraphData::PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                                 double fontScale)
{
    if (!device || !data) return;
    GraphData::PrintGraph(device, rect, data, fontScale);
    const bool texts = data->GetSelCount() == 1 || data->GetCoordMode() == MODE_TILE;
    const SV::Pen& base = XPen::GetPen(XPEN_DEFAULT_6);
    // A copy of the screen pen with its colour and style, but with a width of a tenth of a
    // millimetre in the printer's own pixels.
    const SV::Pen curve(base.GetColor(), TenthMm(*device), base.GetStyle());
    const int n = std::min(data->GetCoordCount(), m_records.GetCount());
    for (int i = 0; i < n; ++i)
        if (data->GetMap(i).IsSelected() && IsStd(m_records[i], 0))
            DrawRecord(device, *data, i, data->GetMap(i), curve, XPen::GetPen(XPEN_DEFAULT_0),
                       texts);
    SetStd(0);
}

XPEN RunlenGraphData::GetPen() const
{
    return m_lanes && m_lanes->GetStudy() == 2 ? XPEN_BLUE_9 : XPEN_DARKBLUE_10;
}

// Records not taking part in the current mode keep the dark blue pen even when selected. For the
// others, all set to true suppresses the magenta of a selected record.
XPEN RunlenGraphData::GetPen(int index, bool all) const
{
    if (!DoApply(index, 0)) return XPEN_DARKBLUE_10;
    return all || !CaliSelected(index) ? XPEN_BLUE_9 : XPEN_MAGENTA_11;
}
