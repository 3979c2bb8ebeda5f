// The calibration graph: calibrations per channel on coordinate axes.
#include "calibration/cali_graph_data.h"

#include "base/persist/load_list.h"
#include "graphtable/documents/graph_print.h"
#include "gui/x_pen.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

namespace {

// Holds the set of calibrations and draws their curves and standards on the graph's axes. Drawing
// on screen and printing both end in DrawCalibrations, which differs only in the axes it is given.
// It calls the virtual DrawStd last, so a derived class can draw the standards its own way over
// the curves. Selected calibrations alone are drawn, and CoordInit passes the same selection to
// the axes.
SV::Pen CurvePen(int i)
{
    static const XPEN kinds[] = {XPEN_BLUE_1, XPEN_RED_3, XPEN_GREEN_13, XPEN_MAGENTA_2};
    // The index wraps after four pens: 4 gives blue again, 5 gives red. It must not be negative.
    if (XPen::IsInitialised()) return XPen::GetPen(kinds[i % 4]);
    static const SV::ColorName colors[] = {SV::COL_BLUE, SV::COL_RED, SV::COL_GREEN,
                                           SV::COL_MAGENTA};
    return SV::Pen(SV::Color(colors[i % 4]));
}

} // namespace

CaliGraphData::CaliGraphData(int count) : m_set(count) {}

CaliGraphData::CaliGraphData(const CaliGraphData& other) : GraphData(other), m_set(other.m_set) {}

CaliGraphData& CaliGraphData::operator=(const CaliGraphData& other)
{
    GraphData::operator=(other);
    m_set = other.m_set;
    return *this;
}

CaliGraphData::~CaliGraphData() = default;

void CaliGraphData::ClearCalibration()
{
    m_set.ClearCalibration();
}

void CaliGraphData::SetStdInfoListIndex(unsigned index)
{
    // A missing first calibration is ignored. The index is narrowed to a short, so it has to fit
    // one.
    if (auto c = GetCalibration(0)) c->GetStdInfoList().SetCurrentIndex(short(index));
}

void CaliGraphData::SetEquationParam(const EquationParam& param, int index)
{
    if (auto c = GetCalibration(index)) c->SetEquationParam(param);
}

bool CaliGraphData::QueryChange(unsigned short, const SV::String&, long)
{
    // False raises no objection: without an evaluation behind the graph there is nothing to ask or
    // record. CaliDocData overrides this.
    return false;
}

void CaliGraphData::DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                            int flags)
{
    for (const auto& c : GetCalibrations())
        if (c->IsSelected()) c->DrawStd(device, map, pen, flags);
}

void CaliGraphData::CoordInit()
{
    std::vector<bool> shown;
    // One entry per calibration, unselected ones included, so that position i stays channel i.
    for (const auto& c : GetCalibrations())
        shown.push_back(c->IsSelected());
    CoordinateAxes::CoordInit(shown);
}

DRectangle CaliGraphData::GetDataRect(const CoordinateAxes*)
{
    return m_set.GetDataRect();
}

void CaliGraphData::DrawCalibrations(SV::OutputDevice* device, const CoordinateAxes& axes)
{
    if (!device) return;
    const XMap& main = axes.GetMap();
    for (int i = 0; i < GetCount(); ++i) {
        const auto c = GetCalibration(i);
        if (!c->IsSelected()) continue;
        // A calibration uses its own coordinate system if the axes have one with a visible area,
        // otherwise the main one.
        const bool own = i < axes.GetCoordCount() && !axes.GetMap(i).ViewRect().IsEmpty();
        const XMap& map = own ? axes.GetMap(i) : main;
        c->DrawGraph(device, map, CurvePen(i));
    }
    const int first = m_set.GetFirstSelected();
    const XMap& map =
        first >= 0 && first < axes.GetCoordCount() && !axes.GetMap(first).ViewRect().IsEmpty()
            ? axes.GetMap(first)
            : main;
    // The standards are drawn once, after the curves, on the map of the first selected
    // calibration. The 5 picks the red pen, and 3 asks for both parts of DrawStd.
    DrawStd(device, map, CurvePen(5), 3);
}

void CaliGraphData::DrawGraph(SV::OutputDevice* device, const Rect& rect)
{
    // The base class draws first, so the curves lie on top.
    GraphData::DrawGraph(device, rect);
    DrawCalibrations(device, *this);
}

void CaliGraphData::PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                               double fontScale)
{
    GraphData::PrintGraph(device, rect, data, fontScale);
    // Printing takes the axes of the print data, not the ones on screen; without print data no
    // curves are drawn.
    if (data) DrawCalibrations(device, *data);
}

void CaliGraphData::SetXUnit(const SV::String& unit, short digits, double factor)
{
    GraphData::SetXUnit(unit, digits, factor);
}

void CaliGraphData::SetYUnit(const SV::String& unit, short digits, double factor)
{
    GraphData::SetYUnit(unit, digits, factor);
}

void CaliGraphData::Registrate(XLoadList* list, short mode, void* user)
{
    m_set.Registrate(list, mode, user);
}
