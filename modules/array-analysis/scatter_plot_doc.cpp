/*
 * Plots one spot per point, with the master channel's value across and its compare spot's value in
 * the chosen channel upwards, and lays ratio and threshold guide lines over the plot. The document
 * data picks axes, labels and data range from the elemental settings, then paints guide lines
 * first and crosshair markers for the selected spots last. The window puts two list boxes above
 * the graph; a choice there runs a command that changes the scatter settings. Dragging in the
 * graph pulls an XOR band whose rectangle goes to the plot's selection on release. Markers and
 * band both rely on XOR drawing, so the order of drawing and restoring device state matters
 * throughout.
 */
#include "modules/array-analysis/scatter_plot_doc.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/ratio_parameter.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/x_map.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/graph_print.h"
#include "gui/x_mouse.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "platform/sv/control.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/pointer.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace ArrayAnalysis;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;

// Doubles as the mark of a missing value and as the bound to which larger values are cut, so it
// has to stay far outside real data.
constexpr double kPlotMissing = 1e100;
constexpr double kPlotLowest = 1e-10;
constexpr unsigned short kPlotCmdRefresh = 1001;

// The smallest positive value of a log axis; 1e-10 when there is none.
double PlotPositive(double v)
{
    // The upper test also turns away the missing mark, and not-a-number fails both comparisons, so
    // a log axis gets a positive finite start in each case.
    return v > 0 && v < kPlotMissing ? v : kPlotLowest;
}

// log2, -1e100 below 1e-10.
double PlotLog2(double v)
{
    // The floor keeps zero and negative factors away from std::log2. A factor of 8 gives 3, a
    // factor of 0 gives -1e100.
    return v < kPlotLowest ? -kPlotMissing : std::log2(v);
}

// A value as the plot's lines take it: not-a-number as missing.
double PlotFinite(double v)
{
    if (std::isnan(v)) return kPlotMissing;
    // Infinities end at plus or minus 1e100 here, so the map's arithmetic gets finite numbers.
    return std::max(-kPlotMissing, std::min(kPlotMissing, v));
}

// The view x of a value, pinned 10 pixels beyond the plot area outside the
// data range.
short PlotViewX(const XMap& map, double x)
{
    // The sign of CheckX tells the side on which the value leaves the range. With the clip edge at
    // 40, a value too far left lands on 30, where the clip region set by DrawGuideLines hides it.
    const int c = map.CheckX(PlotFinite(x));
    if (c < 0) return short(map.ClipLeft() - 10);
    if (c > 0) return short(map.ClipRight() + 10);
    return map.ToViewX(x);
}

// Makes no range check of its own, unlike PlotViewX: the value is bounded to plus or minus 1e100
// and the rest is left to ToViewY.
short PlotViewY(const XMap& map, double y)
{
    return map.ToViewY(PlotFinite(y), 1);
}

// The complement of a named colour, meant for drawing with XOR on white. A component of 200
// becomes 55, and 55 XOR 255 gives 200 again, so the marker shows the wanted colour on a white
// ground.
SV::Color PlotInverse(uint16_t colorIndex)
{
    const SV::RGB8 c = SV::Color::GetNamedRGB(colorIndex);
    return SV::Color::FromRGB8(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue));
}

} // namespace

// ---- SelectedDotMarkers

void SelectedDotMarkers::Set(std::shared_ptr<GetElementalValue> xGetter,
                             std::shared_ptr<GetElementalValue> yGetter,
                             std::shared_ptr<GetElementalColor> colorGetter)
{
    m_xGetter = std::move(xGetter);
    m_yGetter = std::move(yGetter);
    m_colorGetter = std::move(colorGetter);
}

// Adds the crosshair of one spot: x comes from the spot itself, y from its compare spot. A spot
// without compare spot, or with a getter code other than 0 on either axis, gets no marker.
void SelectedDotMarkers::Add(const XMap& map, const GridDot& dot)
{
    const GridDot* compare = dot.GetCompareDot();
    if (!compare || !m_xGetter || !m_yGetter) return;
    double x = 0, y = 0;
    if (m_xGetter->GetValue(x, &dot, nullptr) != 0 || m_yGetter->GetValue(y, compare, nullptr) != 0)
        return;
    const SRect& view = map.ViewRect();
    Marker m;
    // The legs start at the left and bottom edges of the view; Rebuild may shorten them later.
    m.x0 = view.Left();
    m.y0 = view.Bottom();
    // A coordinate outside the data range is put on the edge where its leg starts, so the other
    // leg runs along that edge.
    m.x = map.CheckX(x) == 0 ? map.ToViewX(x) : view.Left();
    m.y = map.CheckY(y) == 0 ? map.ToViewY(y, 0) : view.Bottom();
    if (!m_colorGetter) {
        m.color = SV::Color(SV::COL_DARKCYAN);
    } else {
        // Colour index 0 stays in force when either spot is excluded; the colour getter is then
        // not asked.
        uint16_t wanted = 0;
        if (!m_exclusion.ExcludeDot(dot) && !m_exclusion.ExcludeDot(*compare)) {
            wanted = m_colorGetter->GetDotColor(&dot, compare);
            if (wanted == SV::COL_GRAY) wanted = SV::COL_BLACK;
        }
        m.color = PlotInverse(wanted);
    }
    // Keeps the markers ordered by x, then by y downwards in the view. Rebuild compares neighbours
    // and needs this order.
    const auto at = std::find_if(m_markers.begin(), m_markers.end(), [&](const Marker& o) {
        return o.x > m.x || (o.x == m.x && o.y >= m.y);
    });
    m_markers.insert(at, m);
}

// Marks the first selected spot, or the whole set of repeats when its probe has at least two.
// Other selected spots of different probes get no marker. Without a grid or a selection the list
// ends up empty.
void SelectedDotMarkers::Rebuild(const XMap& map, const GridData* grid)
{
    m_markers.clear();
    const GridDot* first = grid ? grid->GetFirstSelectedDot() : nullptr;
    if (!first) return;
    const std::shared_ptr<ArrayFeature>& probe = first->GetFeature();
    if (probe && probe->GetRepeatCount() >= 2) {
        for (const GridDot* dot : probe->GetRepeatDots())
            if (dot) Add(map, *dot);
    } else {
        Add(map, *first);
    }
    // Neighbours on the same column or row would draw part of their legs twice, and XOR would
    // erase the shared part. So the legs are cut: with points (50, 20) and (50, 80) and the bottom
    // at 200, the first vertical leg runs from 20 to 80 and the second from 80 to 200.
    for (size_t k = 0; k + 1 < m_markers.size(); ++k) {
        Marker& a = m_markers[k];
        Marker& b = m_markers[k + 1];
        if (a.x == b.x) a.y0 = b.y;
        if (a.y == b.y) b.x0 = a.x;
    }
}

// The variant for one marker: repeats of the probe are left out, so no legs need cutting.
void SelectedDotMarkers::RebuildSingle(const XMap& map, const GridData* grid)
{
    m_markers.clear();
    if (const GridDot* first = grid ? grid->GetFirstSelectedDot() : nullptr) Add(map, *first);
}

// Drawing the same markers a second time over the same picture takes them away again, because of
// XOR. Raster operation and pen are put back at the end, so the caller's drawing state survives.
void SelectedDotMarkers::Draw(SV::OutputDevice* device) const
{
    if (!device || m_markers.empty()) return;
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_XOR);
    const SV::Pen pen = device->GetPen();
    for (const Marker& m : m_markers) {
        device->ChangePen(SV::Pen(m.color, 0, SV::PEN_SOLID));
        // One stroke, so that the corner is not drawn twice (which would
        // erase it).
        SV::Polygon lines(3);
        lines[0] = SPoint(m.x0, m.y);
        lines[1] = SPoint(m.x, m.y);
        lines[2] = SPoint(m.x, m.y0);
        device->DrawPolyLine(lines);
    }
    device->ChangePen(pen);
    device->ChangeRasterOp(rop);
}

// ---- CorrelationDocData

CorrelationDocData::CorrelationDocData(GraphDoc* document, short xid, XData* data)
    : GraphDocData(document, xid, data)
{
    // Both axes start logarithmic, in the map flags and in the axis flags alike. The two sets have
    // to agree, which is why InitAxes changes them together for values that are already
    // logarithms.
    AddMapFlags(MAP_LOG_X | MAP_LOG_Y);
    ClearFlags(X_LINEAR | Y_LINEAR);
    AddFlags(X_LOG | Y_LOG);
}

CorrelationDocData::~CorrelationDocData() = default;

// The cast is unchecked: it rests on the XID_ELEMENTAL entry being an ElementalData. Null comes
// back without data, and InitAxes accepts that.
ElementalData* CorrelationDocData::FindElementalData() const
{
    XData* data = GetXData();
    return data ? static_cast<ElementalData*>(data->GetData(XID_ELEMENTAL)) : nullptr;
}

GridData* CorrelationDocData::FindGrid() const
{
    XData* data = GetXData();
    return data ? static_cast<GridData*>(data->GetData(XID_RESULT_TABLE)) : nullptr;
}

void CorrelationDocData::ResetPlotSettings()
{
    m_xCutOff = RatioCutOff();
    m_yCutOff = RatioCutOff();
}

// Takes over the settings object and derives labels, scale flags and cut-offs from it. Null
// empties the labels and leaves both axes at 0 to 1. m_grid should be set before, since the
// channel names come from it.
void CorrelationDocData::InitAxes(ElementalData* elemental)
{
    m_elemental = elemental;
    uint16_t flags = GetGraphFlags();
    if (!elemental) {
        flags &= uint16_t(~(SCALE_X_LOG_NORMALIZED | SCALE_Y_LOG_NORMALIZED));
        SetGraphFlags(flags);
        SetXAxis(SV::String(), SV::String(), 0, 1.0);
        SetYAxis(SV::String(), SV::String(), 0, 1.0);
        ResetPlotSettings();
        return;
    }
    // Index 0 is the x axis with the ratio's master channel, index 1 the y axis with the channel
    // chosen for the scatter plot.
    const short channels[2] = {elemental->GetRatioParameter().GetMasterIndex(),
                               elemental->GetScatterPlotParameter().GetChannel()};
    const bool logNormalized = elemental->GetScatterPlotParameter().GetElemental() == 1;
    SV::String labels[2];
    for (int axis = 0; axis < 2; ++axis) {
        const short ch = channels[axis];
        // Without a grid, or with an index outside its channels, the label falls back to a number
        // counted from 1: channel 0 becomes "Channel 1".
        if (m_grid && ch >= 0 && ch < m_grid->GetChannels())
            labels[axis] = m_grid->GetChannelInfo(ch).GetName();
        else
            labels[axis] = SV::String("Channel ") + SV::String(int(ch) + 1);
        labels[axis] += SV::String(logNormalized ? " Log Normalized" : " Normalized");
    }
    if (logNormalized) {
        flags |= SCALE_X_LOG_NORMALIZED | SCALE_Y_LOG_NORMALIZED;
        // As the graph settings "CoordXLogarithmic" and "CoordYLogarithmic"
        // with 0 set them: the log2 values on linear axes.
        ClearMapFlags(MAP_LOG_X | MAP_LOG_Y);
        ClearFlags(X_LOG | Y_LOG);
        AddFlags(X_LINEAR | Y_LINEAR);
    } else {
        flags &= uint16_t(~(SCALE_X_LOG_NORMALIZED | SCALE_Y_LOG_NORMALIZED));
    }
    SetGraphFlags(flags);
    SetXAxis(labels[0], SV::String(), 0, 1.0);
    SetYAxis(labels[1], SV::String(), 0, 1.0);
    ResetPlotSettings();
}

// With data, the lower bounds are the smallest positive values, since a log axis can't start at
// zero or below. The result is a reference to a member that the next call fills anew, so copy it
// to keep it.
const DRectangle& CorrelationDocData::GetLogBound() const
{
    if (!HasData()) return CoordinateAxes::GetLogBound();
    m_logBoundOwn = CoordinateAxes::GetLogBound();
    m_logBoundOwn.Left() = PlotPositive(m_statistic.GetXMinAbove());
    m_logBoundOwn.Bottom() = PlotPositive(m_statistic.GetYMinAbove());
    return m_logBoundOwn;
}

void CorrelationDocData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    GraphDocData::DrawInit(device, axes);
}

// The extent of the values, with the high y as top. On a log axis the low end is the smallest
// positive value instead of the minimum. Without data the rectangle is a default one.
DRectangle CorrelationDocData::GetDataRect(const CoordinateAxes* axes)
{
    if (!HasData()) return DRectangle();
    double left = m_statistic.GetXMin(), right = m_statistic.GetXMax();
    double top = m_statistic.GetYMax(), bottom = m_statistic.GetYMin();
    if (axes && axes->HasMapFlags(MAP_LOG_X)) left = PlotPositive(m_statistic.GetXMinAbove());
    if (axes && axes->HasMapFlags(MAP_LOG_Y)) bottom = PlotPositive(m_statistic.GetYMinAbove());
    // An extent of zero width can't be mapped, so it is widened: when each x is 3, the axis runs
    // from 3 to 4.
    if (right == left) right = right + 1;
    // A range of height 1 above the values (the top is the high value).
    if (top == bottom) top = bottom + 1;
    return DRectangle(left, top, right, bottom);
}

void CorrelationDocData::DrawGraph(SV::OutputDevice* device, const Rect& rect)
{
    if (!device) return;
    GraphData::DrawGraph(device, rect);
    DrawPlot(device, GetMap());
    if (!m_xGetter || !m_yGetter) return;
    // Markers hold view pixels, so they are computed again from the current map at each paint;
    // after a resize the old ones would sit in the wrong place.
    RebuildMarkers(GetMap());
    m_markers.Draw(device);
}

// Uses the print data's map instead of the screen's, and leaves out the selection markers.
void CorrelationDocData::PrintGraph(SV::OutputDevice* device, const Rect& rect,
                                    GraphPrintData* data, double fontScale)
{
    if (!device || !data) return;
    GraphData::PrintGraph(device, rect, data, fontScale);
    DrawPlot(device, data->GetMap());
}

void CorrelationDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    GraphDocData::InitData(data, access);
    // A plot made after the display announced its settings takes them now.
    if (!m_xGetter) InitAxes(FindElementalData());
    Arrange();
}

void CorrelationDocData::DrawPlot(SV::OutputDevice* device, XMap& map)
{
    DrawGuideLines(device, map);
}

// Draws the background threshold corner, the two maximum ratio lines and the ratio colour lines,
// clipped to the view. Needs both the elemental settings and the grid; without them nothing is
// drawn.
void CorrelationDocData::DrawGuideLines(SV::OutputDevice* device, const XMap& map) const
{
    if (!device || !m_elemental || !m_grid) return;
    const SRect& view = map.ViewRect();
    const int width = view.Right() - view.Left() + 1;
    if (width <= 0 || view.Bottom() < view.Top()) return;
    const bool log = m_elemental->GetScatterPlotParameter().GetElemental() == 1;
    // Pen and clip region changed below are undone by the Pop at the end, so an early return in
    // between would leave them on the device.
    device->Push();
    device->IntersectClipRegion(view);
    // One data x per pixel column, computed once and shared by the lines. Sampling by column also
    // makes y = x * factor come out right on log axes.
    std::vector<double> xs(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        xs[size_t(i)] = map.ToDataX(view.Left() + i);
    SV::Polygon line(uint16_t(std::min(width, 65535)));
    // The line y = x * factor on the linear scale, y = x + log2 factor on
    // the log scale.
    auto draw = [&](double factor, uint16_t color) {
        // A factor of 2 gives y = 2x on the linear values, and a shift of 1, so y = x + 1, on the
        // log values.
        const double shift = log ? PlotLog2(factor) : 0.0;
        for (uint16_t i = 0; i < line.GetSize(); ++i) {
            const double x = xs[i];
            line[i] = SPoint(short(view.Left() + i), PlotViewY(map, log ? x + shift : x * factor));
        }
        device->ChangePen(SV::Pen(SV::Color(SV::ColorName(color)), 0, SV::PEN_SOLID));
        device->DrawPolyLine(line);
    };

    device->ChangePen(SV::Pen(SV::Color(SV::COL_YELLOW), 0, SV::PEN_SOLID));
    const RatioParameter& ratio = m_grid->GetRatioParameter();
    if (ratio.GetCutOffMethod() == 0) {
        const double t = log ? PlotLog2(ratio.GetBkgThreshold()) : ratio.GetBkgThreshold();
        // Two strokes from the threshold point to the bottom and left edges frame the corner where
        // both values lie below the threshold.
        const SPoint cross(PlotViewX(map, t), PlotViewY(map, t));
        device->DrawLine(cross, SPoint(cross.X(), view.Bottom()));
        device->DrawLine(SPoint(view.Left(), cross.Y()), cross);
    }
    const double maxRatio = ratio.GetMaxRatio();
    // The test keeps zero and negative ratios out of the division. A maximum ratio of 4 gives the
    // lines y = 4x and y = x / 4, the same distance above and below the diagonal on a log scale.
    if (maxRatio > kPlotLowest) {
        draw(maxRatio, SV::COL_YELLOW);
        draw(1.0 / maxRatio, SV::COL_YELLOW);
    }
    if (const std::shared_ptr<ElementalColorInfo> info =
            ElementalColorInfo::CreateRatioColorInfo(m_elemental->GetRatioParameter())) {
        const int n = info->GetCount();
        const int middle = n / 2;
        if (n > 0) {
            const bool method = m_elemental->GetElementalParameter().GetMethod() == 1;
            // The middle colour marks the balanced ratio: the data mean for method 1 on linear
            // values, otherwise 1, which is the diagonal. With 5 colours the middle is 2, then 3
            // and 4 follow, then 1 and 0, so later lines lie on top where they meet.
            draw(!log && method ? info->GetDataMean() : 1.0, info->GetColor(middle));
            for (int i = middle + 1; i < n; ++i)
                draw(info->GetDataThreshold(i), info->GetColor(i));
            for (int i = middle - 1; i >= 0; --i)
                draw(info->GetDataThreshold(i), info->GetColor(i));
        }
    }
    device->Pop();
}

// States not listed, POINT_PLAIN among them, come out blue.
uint16_t CorrelationDocData::StateColor(short state)
{
    switch (state) {
    case POINT_ABOVE_CUT_OFF:
        return SV::COL_YELLOW;
    case POINT_BAD:
        return SV::COL_RED;
    case POINT_SELECTED:
        return SV::COL_MAGENTA;
    default:
        return SV::COL_BLUE;
    }
}

// The point is the top left corner of the square, not its centre. The rectangle includes its right
// and bottom edges, so a half size of 2 paints 5 by 5 pixels.
void CorrelationDocData::DrawPlotPoint(SV::OutputDevice* device, const Point& point,
                                       short state) const
{
    if (!device) return;
    device->ChangePen(SV::Pen(SV::PEN_NULL));
    device->ChangeFillInBrush(SV::Brush(SV::Color(SV::ColorName(StateColor(state)))));
    const int side = 2 * m_halfSize;
    device->DrawRect(SRect(point.X(), point.Y(), short(point.X() + side), short(point.Y() + side)));
}

void CorrelationDocData::SetMarkerHalfSize(SV::OutputDevice* device)
{
    // A text height of 16 gives 2; below 6 the half size is 0 and a point shrinks to one pixel.
    // Without a device the old size stays.
    if (device) m_halfSize = short(device->GetTextSize(SV::String("A")).Height() / 6);
}

// The order of the tests is the priority: selection hides the other states, and a point that gets
// the cut-off colour isn't tested for bad quality. The cut-off state needs a false answer from
// both cut-offs, while one bad spot is enough for POINT_BAD.
short CorrelationDocData::PointState(const GridDot& dot, const GridDot& yDot) const
{
    if (dot.IsSelected()) return POINT_SELECTED;
    if (!m_xCutOff(dot) && !m_yCutOff(yDot)) return POINT_ABOVE_CUT_OFF;
    if ((m_xQuality && m_xQuality->HasBadQuality(&dot, nullptr)) ||
        (m_yQuality && m_yQuality->HasBadQuality(&yDot, nullptr)))
        return POINT_BAD;
    return POINT_PLAIN;
}

// True when both getters answer with code 0. When the x getter fails, the y getter isn't asked and
// y keeps what the caller had in it.
bool CorrelationDocData::Values(const GridDot& dot, const GridDot& yDot, double& x, double& y) const
{
    if (!m_xGetter || !m_yGetter) return false;
    return m_xGetter->GetValue(x, &dot, nullptr) == 0 &&
           m_yGetter->GetValue(y, &yDot, nullptr) == 0;
}

// Ignores the getters' codes, so the caller can't tell a missing value from a real one; a missing
// getter leaves 0. Use Values where that matters.
void CorrelationDocData::PlotValues(const GridDot& dot, const GridDot& yDot, double& x,
                                    double& y) const
{
    x = 0;
    y = 0;
    if (m_xGetter) (void)m_xGetter->GetValue(x, &dot, nullptr);
    if (m_yGetter) (void)m_yGetter->GetValue(y, &yDot, nullptr);
}

// Passes a changed selection on: first to the result table, then to the plot's own markers, last
// to the whole application with the sender's id.
void CorrelationDocData::AnnounceSelection(short sender)
{
    XData* data = GetXData();
    if (data) data->CmdToXId(XID_RESULT_TABLE, kPlotCmdRefresh, 0);
    if (SV::Window* window = GetGraphWindow()) {
        RebuildMarkers(GetMap());
        m_markers.Draw(window);
    }
    if (XApp* app = XApp::Get()) app->MsgToAll(sender, 1, 0, data);
}

// ---- CorrelationDocWindow

CorrelationDocWindow::PlotControlBar::PlotControlBar(SV::Window* parent, XDocument* document)
    : SV::Window(parent, SV::ResId(RID, document ? document->GetResManager() : nullptr))
{
    const SV::ResId id(RID, document ? document->GetResManager() : nullptr);
    // The scope has to live until the four controls are made, as they are loaded by resource ids
    // within the bar's own window record.
    SV::WindowRecordScope scope(parent, this, id);
    m_channelText = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_channels = std::make_unique<SV::ListBox>(this, SV::ResId(21));
    m_dataText = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_data = std::make_unique<SV::ListBox>(this, SV::ResId(11));
}

CorrelationDocWindow::PlotControlBar::~PlotControlBar() = default;

CorrelationDocWindow::CorrelationDocWindow(GraphDoc* document, XData& data)
    : GraphDocWindow(document, data, true), m_bar(std::make_unique<PlotControlBar>(this, document))
{
    m_bar->GetChannelList().ChangeSelectHdl(LINK(this, CorrelationDocWindow, ChannelSelectHdl));
    m_bar->GetDataList().ChangeSelectHdl(LINK(this, CorrelationDocWindow, DataSelectHdl));
    FillControlBar();
    ChangeSecondMouse(XMouseAction(LINK(this, CorrelationDocWindow, BandDown),
                                   LINK(this, CorrelationDocWindow, GraphRightDown),
                                   LINK(this, CorrelationDocWindow, StandardPointer)));
    Resize();
}

CorrelationDocWindow::~CorrelationDocWindow()
{
    if (m_banding) EndBand(nullptr);
}

CorrelationDocData* CorrelationDocWindow::GetCorrelationData() const
{
    return dynamic_cast<CorrelationDocData*>(GetGraphDocData());
}

// Rebuilds both lists from the data. Positions carry meaning: a channel's position is its index,
// and the kinds are 0 for normalized and 1 for log normalized, the values the select handlers
// write back. Inserting in another order would change the settings chosen.
void CorrelationDocWindow::FillControlBar()
{
    if (!m_bar) return;
    SV::ListBox& channels = m_bar->GetChannelList();
    SV::ListBox& kinds = m_bar->GetDataList();
    channels.Clear();
    kinds.Clear();
    XData* data = GetXData();
    if (const auto* grid =
            data ? static_cast<const GridData*>(data->GetData(XID_RESULT_TABLE)) : nullptr)
        for (short c = 0; c < grid->GetChannels(); ++c)
            channels.InsertEntry(grid->GetChannelInfo(c).GetName());
    kinds.InsertEntry(GetElementalValue::GetElementalString(GridDot::NORMALIZED));
    kinds.InsertEntry(GetElementalValue::GetElementalString(GridDot::LOG_NORMALIZED));
    if (const auto* elemental =
            data ? static_cast<const ElementalData*>(data->GetData(XID_ELEMENTAL)) : nullptr) {
        const ScatterPlotParameter& scatter = elemental->GetScatterPlotParameter();
        channels.SelectEntryPos(uint16_t(scatter.GetChannel()));
        kinds.SelectEntryPos(uint16_t(scatter.GetElemental()));
    }
}

void CorrelationDocWindow::Resize()
{
    XDocWin::Resize();
    SV::Window* graph = GetGraphWindow();
    if (!m_bar) return;
    if (!graph) {
        m_bar->Hide();
        return;
    }
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    // The bar may not be taller than the window, so the graph's height can't go negative: a window
    // of 10 with a bar of 24 gives a bar of 10 and a graph of 0.
    const short barHeight = std::min(m_bar->GetSizePixel().Height(), out.Height());
    m_bar->SetPosSizePixel(SPoint(0, 0), SV::T_SIZE<short>(out.Width(), barHeight));
    graph->SetPosSizePixel(SPoint(0, barHeight),
                           SV::T_SIZE<short>(out.Width(), short(out.Height() - barHeight)));
    m_bar->Show();
    graph->Show();
}

void CorrelationDocWindow::InvalidateDocWin()
{
    // The lists are filled before the repaint, so they follow settings changed elsewhere.
    FillControlBar();
    GraphDocWindow::InvalidateDocWin();
}

// Changes one of the two settings in a copy and hands the copy to a command, which does the actual
// change. An item other than CHANNEL is taken as the kind of value. Without an elemental part
// nothing happens.
void CorrelationDocWindow::ChangeScatterSetting(int item, short value)
{
    XData* data = GetXData();
    auto* part = data ? dynamic_cast<ElementalDocData*>(data->GetDocData(XID_ELEMENTAL)) : nullptr;
    if (!part) return;
    ScatterPlotParameter scatter = part->GetElementalData().GetScatterPlotParameter();
    if (item == ScatterPlotParameter::CHANNEL)
        scatter.SetChannel(value);
    else
        scatter.SetElemental(value);
    (void)ChangeScatterPlotParameterCommand(*data, part, scatter).Do();
}

int32_t CorrelationDocWindow::ChannelSelectHdl(SV::ListBox* list)
{
    // An empty selection has no usable position, so it must not reach the settings.
    if (!list || list->GetSelectEntryCount() == 0) return 0;
    ChangeScatterSetting(ScatterPlotParameter::CHANNEL, short(list->GetSelectEntryPos()));
    return 1;
}

int32_t CorrelationDocWindow::DataSelectHdl(SV::ListBox* list)
{
    if (!list || list->GetSelectEntryCount() == 0) return 0;
    ChangeScatterSetting(ScatterPlotParameter::ELEMENTAL, short(list->GetSelectEntryPos()));
    return 1;
}

// Toggles the band outline. The corners are sorted because the drag may go up or left of its
// start. It relies on the XOR state set in BandDown.
void CorrelationDocWindow::DrawBand() const
{
    SV::Window* graph = GetGraphWindow();
    if (!graph) return;
    graph->DrawRect(
        SRect(std::min(m_bandStart.X(), m_bandEnd.X()), std::min(m_bandStart.Y(), m_bandEnd.Y()),
              std::max(m_bandStart.X(), m_bandEnd.X()), std::max(m_bandStart.Y(), m_bandEnd.Y())));
}

// Starts the rubber band. A second press during a drag is refused, since it would push the device
// state twice for a single Pop.
int32_t CorrelationDocWindow::BandDown(XMouse* mouse)
{
    SV::Window* graph = GetGraphWindow();
    if (!mouse || !graph || m_banding) return 0;
    const SV::T_SIZE<short> size = graph->GetOutputSizePixel();
    // Edges are inclusive: a width of 400 gives 0 to 399. The rectangle is a member because
    // Capture gets its address.
    m_bandLimit = SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1));
    const SPoint p = mouse->GetPoint();
    m_bandStart = SPoint(std::clamp(p.X(), m_bandLimit.Left(), m_bandLimit.Right()),
                         std::clamp(p.Y(), m_bandLimit.Top(), m_bandLimit.Bottom()));
    m_bandEnd = m_bandStart;
    mouse->LinkDraging(graph, LINK(this, CorrelationDocWindow, BandMove),
                       LINK(this, CorrelationDocWindow, BandUp),
                       LINK(this, CorrelationDocWindow, BandCancel));
    mouse->Capture(&m_bandLimit);
    // The pushed state stays on the graph for the whole drag, so BandMove can draw without setting
    // it up again; EndBand pops it.
    graph->Push();
    graph->ChangeRasterOp(SV::ROP_XOR);
    graph->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    // XOR with white inverts what lies under the band.
    graph->ChangePen(SV::Pen(SV::Color(SV::COL_WHITE), 0, SV::PEN_SOLID));
    m_banding = true;
    DrawBand();
    return 1;
}

int32_t CorrelationDocWindow::BandMove(XMouse* mouse)
{
    if (!m_banding || !mouse) return 0;
    // XOR at the old corners erases the band, so this has to run before m_bandEnd changes; the
    // second call draws it at the new place.
    DrawBand();
    const SPoint p = mouse->GetPoint();
    m_bandEnd = SPoint(std::clamp(p.X(), m_bandLimit.Left(), m_bandLimit.Right()),
                       std::clamp(p.Y(), m_bandLimit.Top(), m_bandLimit.Bottom()));
    DrawBand();
    return 1;
}

// Common end of release, cancel and destruction. DrawBand comes before Pop, because Pop takes away
// the XOR operation and the white pen it needs.
void CorrelationDocWindow::EndBand(XMouse* mouse)
{
    DrawBand();
    if (SV::Window* graph = GetGraphWindow()) {
        graph->Pop();
        graph->ChangeRasterOp(SV::ROP_OVERPAINT);
    }
    m_banding = false;
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
}

int32_t CorrelationDocWindow::BandUp(XMouse* mouse)
{
    if (!m_banding) return 0;
    if (mouse) {
        const SPoint p = mouse->GetPoint();
        m_bandEnd = SPoint(std::clamp(p.X(), m_bandLimit.Left(), m_bandLimit.Right()),
                           std::clamp(p.Y(), m_bandLimit.Top(), m_bandLimit.Bottom()));
    }
    // Keeps the modifier bits within 0x7000 and reads them before EndBand lets go of the mouse.
    const uint16_t modifiers = mouse ? uint16_t(mouse->GetModifier() & 0x7000) : 0;
    EndBand(mouse);
    if (CorrelationDocData* plot = GetCorrelationData()) {
        // Five pixels are added on each side so that a plain click selects too: a click at (100,
        // 80) covers 95 to 105 across and 75 to 85 down. The selection runs after EndBand, when
        // the band's XOR state is gone from the graph.
        const SRect band(short(std::min(m_bandStart.X(), m_bandEnd.X()) - 5),
                         short(std::min(m_bandStart.Y(), m_bandEnd.Y()) - 5),
                         short(std::max(m_bandStart.X(), m_bandEnd.X()) + 5),
                         short(std::max(m_bandStart.Y(), m_bandEnd.Y()) + 5));
        plot->SelectInRect(band, modifiers);
    }
    return 1;
}

// Ends the drag without touching the selection.
int32_t CorrelationDocWindow::BandCancel(XMouse* mouse)
{
    if (!m_banding) return 0;
    EndBand(mouse);
    return 1;
}

int32_t CorrelationDocWindow::StandardPointer(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer());
    return 0;
}
