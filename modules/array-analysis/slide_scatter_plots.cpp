/*
 * Plots a slide's array values in one channel against those in another, as points per spot or per
 * probe, and turns a rubber band over the points into a selection in the grid. Messages from other
 * documents reach ReceiveMessage, which calls Reinit: InitAxes picks channels, value getters and
 * cut-offs and collects the statistic, Arrange gathers what is to be plotted, and the window is
 * invalidated. DrawPlot and SelectInRect then work from those getters and lists, so both depend on
 * InitAxes and Arrange having run. Selection state lives in the grid's spots and probes, not in
 * the plots, and changes to it are announced so that other views can follow.
 */
#include "modules/array-analysis/slide_scatter_plots.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/x_map.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_key.h"
#include "modules/array-analysis/analysis_module.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <new>

namespace {

using namespace ArrayAnalysis;

constexpr unsigned short kPlotMenuCut = 1203;
constexpr unsigned short kPlotMenuCopy = 1204;
constexpr unsigned short kPlotMenuPaste = 1205;
constexpr unsigned short kPlotMenuDelete = 1206;
constexpr unsigned short kPlotMenuSelectAll = 1207;
constexpr unsigned short kPlotMenuUnselect = 1208;
constexpr unsigned short kPlotMenuCopyContent = 1209;
// A selection message makes the plots only repaint; a changed message can also lead to new axes
// and new point lists.
constexpr int kPlotMsgSelection = 1;
constexpr int kPlotMsgChanged = 8;
constexpr int kSlideCmdRefresh = 1001;

// The channel of a plot axis: 0 for an index outside the grid's channels.
short PlotChannel(const GridData* grid, short channel)
{
    // With a grid of two channels, index 1 stays 1 while 2 and -1 become 0. Without a grid nothing
    // can be checked and the index comes back unchanged, so callers use it on channel data only
    // after testing the grid.
    if (grid && (channel < 0 || channel >= grid->GetChannels())) return 0;
    return channel;
}

// The data rectangle of a band of view pixels, normalised; a missing
// right or bottom edge counts as the left or top.
struct PlotBand
{
    // After construction left <= right and bottom <= top hold, whichever way the band was dragged;
    // Contains relies on it.
    double left, right, bottom, top;
    PlotBand(const XMap& map, const CoordinateAxes::Rect& rect)
    {
        // EMPTY is a marker and no coordinate, so it has to be replaced before the mapping. A band
        // without a right edge gets zero width, at the left edge.
        const short r = rect.Right() == CoordinateAxes::Rect::EMPTY ? rect.Left() : rect.Right();
        const short b = rect.Bottom() == CoordinateAxes::Rect::EMPTY ? rect.Top() : rect.Bottom();
        left = map.ToDataX(rect.Left());
        right = map.ToDataX(r);
        top = map.ToDataY(rect.Top());
        bottom = map.ToDataY(b);
        // The order is settled on data values, not on pixels, because the map decides which way an
        // axis runs. Edges mapped to 7.5 and 2.0 become left 2.0 and right 7.5.
        if (left > right) std::swap(left, right);
        if (bottom > top) std::swap(bottom, top);
    }
    bool Contains(double x, double y) const
    {
        // The edges belong to the band. A NaN value fails the comparisons and is therefore never
        // inside.
        return x >= left && x <= right && y >= bottom && y <= top;
    }
};

// The cut-off passes a probe (its value lies above it).
bool PassesProbe(const RatioCutOff& cutOff, const GridDot& dot)
{
    // A spot that belongs to no probe does not pass.
    const std::shared_ptr<ArrayFeature>& probe = dot.GetFeature();
    return probe && !cutOff(*probe);
}

} // namespace

// ---- visitors

int32_t ArrangeDotCorrelationVisitor::VisitDot(GridDot& dot)
{
    GridDot* compare = dot.GetCompareDot();
    // Exclusion is tested first and covers both partners: a spot whose compare spot is excluded is
    // itself listed as excluded. A spot that is kept but has no compare spot enters none of the
    // lists.
    if (m_filter.ExcludeDot(dot) || (compare && m_filter.ExcludeDot(*compare))) {
        m_excluded.push_back(&dot);
    } else if (compare) {
        // The two lists are filled together, so that the same index gives a spot and its partner.
        m_plotted.push_back(&dot);
        m_paired.push_back(compare);
    }
    return 1;
}

int32_t CalcDotCorrelationStatisticVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    // The getters may be null, in which case nothing is counted; the visit still returns 1, as for
    // a counted spot.
    if (!companion || !m_xGetter || !m_yGetter) return 1;
    if (m_filter.ExcludeDot(dot) || m_filter.ExcludeDot(*companion)) return 1;
    double x = 0, y = 0;
    // GetValue reports success with 0. A pair is added only when both values could be read, so the
    // statistic never receives half a pair.
    if (m_xGetter->GetValue(x, &dot, nullptr) == 0 &&
        m_yGetter->GetValue(y, companion, nullptr) == 0)
        m_statistic.AddDataValue(x, y);
    return 1;
}

int32_t CalcFeatureCorrelationStatisticVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    // Probe means need a probe on both sides; the filter and the reading of the values are left to
    // the base class.
    if (!companion || !dot.GetFeature() || !companion->GetFeature()) return 1;
    return CalcDotCorrelationStatisticVisitor::VisitDot(dot, companion);
}

// ---- the spot plot's data

SlideDotCorrelationDocData::SlideDotCorrelationDocData(GraphDoc* document, XData* data)
    : CorrelationDocData(document, SlideDotCorrelationDoc::XID, data)
{
}

SlideDotCorrelationDocData::~SlideDotCorrelationDocData() = default;

bool SlideDotCorrelationDocData::HasData() const
{
    // The grid is the one stored by the latest InitAxes or Arrange; before that there is nothing
    // to show.
    return m_grid && m_grid->HasLevel(3, true);
}

void SlideDotCorrelationDocData::InitAxes(ElementalData* elemental)
{
    // The grid is fetched before the channels are chosen, because PlotChannel can check an index
    // only against a grid.
    m_grid = FindGrid();
    CorrelationDocData::InitAxes(elemental);
    // These defaults hold when there is no elemental data: normalized values of channel 0 on both
    // axes.
    short kind = GridDot::NORMALIZED, xChannel = 0, yChannel = 0;
    if (elemental) {
        if (elemental->GetScatterPlotParameter().GetElemental() == 1)
            kind = GridDot::LOG_NORMALIZED;
        xChannel = PlotChannel(m_grid, elemental->GetRatioParameter().GetMasterIndex());
        yChannel = PlotChannel(m_grid, elemental->GetScatterPlotParameter().GetChannel());
    }
    if (m_grid) {
        // The channels have been through PlotChannel with this same grid, so an index outside the
        // grid's channels has become 0 here.
        m_xCutOff = m_grid->GetChannelInfo(xChannel).GetRatioCutOff();
        m_yCutOff = m_grid->GetChannelInfo(yChannel).GetRatioCutOff();
    }
    m_xGetter = GetElementalValue::CreateDotElemental(kind, xChannel);
    m_yGetter = GetElementalValue::CreateDotElemental(kind, yChannel);
    m_xQuality = std::make_shared<GetDotElementalQuality>(xChannel);
    m_yQuality = std::make_shared<GetDotElementalQuality>(yChannel);
    // Every spot counts in the range, also those the display leaves out.
    m_statistic.Reset();
    // The getters must exist by now, since the visitor takes its own shared pointers to them. The
    // grid is passed as its own companion, so both values of a pair come from this slide.
    if (m_grid) {
        CalcDotCorrelationStatisticVisitor visitor(m_statistic, m_xGetter, m_yGetter,
                                                   GridDotFilter());
        (void)m_grid->Accept(visitor, m_grid);
    }
}

void SlideDotCorrelationDocData::Arrange()
{
    // Without elemental data there is no filter to sort by, and the method returns before clearing
    // anything: the lists keep their previous content.
    ElementalData* elemental = FindElementalData();
    if (!elemental) return;
    m_grid = FindGrid();
    m_plotted.clear();
    m_paired.clear();
    m_excluded.clear();
    // The count is held at 0 or above before the cast, as a negative number would turn into a huge
    // size_t. The extra place is for the closing null: 384 spots give room for 385 entries, no
    // grid gives room for 1.
    const size_t room = size_t(m_grid ? std::max<int32_t>(m_grid->TotalCount(3), 0) : 0) + 1;
    try {
        // Reserving up front keeps the lists from growing again and again during the walk. They
        // hold plain pointers to spots owned elsewhere, so they must be arranged anew when the
        // grid's spots are replaced.
        m_plotted.reserve(room);
        m_paired.reserve(room);
        m_excluded.reserve(room);
        if (m_grid) {
            ArrangeDotCorrelationVisitor visitor(elemental->GetExcludeDots(), m_plotted, m_paired,
                                                 m_excluded);
            (void)m_grid->Accept(visitor);
        }
        // The closing null is added even without a grid. An arranged list is therefore never
        // empty, and an empty one means that memory ran out or that Arrange has not filled it yet.
        m_plotted.push_back(nullptr);
        m_paired.push_back(nullptr);
        m_excluded.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        // All three lists are emptied together, so no half-filled list is left beside a complete
        // one. The readers below then find no points, and the exception goes no further.
        m_plotted = {};
        m_paired = {};
        m_excluded = {};
    }
    m_markers.SetExclusion(elemental->GetExcludeDots());
}

void SlideDotCorrelationDocData::VisitPoints(const XMap& map, const PointSink& sink) const
{
    if (!m_xGetter || !m_yGetter) return;
    for (size_t i = 0; i < m_plotted.size() && i < m_paired.size(); ++i) {
        const GridDot* dot = m_plotted[i];
        const GridDot* paired = m_paired[i];
        // The null entry ends the pass; the size tests in the loop cover lists that are empty.
        if (!dot || !paired) break;
        double x, y;
        PlotValues(*dot, *paired, x, y);
        // Points the map does not accept on either axis are left out. The state is worked out
        // here, for each pass anew, so a changed selection shows at the next repaint without a new
        // Arrange.
        if (map.CheckX(x) == 0 && map.CheckY(y) == 0) sink(*dot, x, y, PointState(*dot, *paired));
    }
}

void SlideDotCorrelationDocData::DrawPlot(SV::OutputDevice* device, XMap& map)
{
    // The base class draws first, so the points lie on top of what it draws.
    CorrelationDocData::DrawPlot(device, map);
    if (!device || !m_xGetter || !m_yGetter) return;
    // Push and Pop enclose the clip region, which keeps points at the border inside the plot area
    // and leaves the device as it was for later drawing.
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    SetMarkerHalfSize(device);
    VisitPoints(map, [&](const GridDot&, double x, double y, short state) {
        DrawPlotPoint(device, map.ToViewPoint(x, y), state);
    });
    device->Pop();
}

void SlideDotCorrelationDocData::RebuildMarkers(const XMap& map)
{
    // The colour getter stays null without elemental data or a grid; the markers are then given
    // the value getters alone.
    std::shared_ptr<GetElementalColor> color;
    if (m_elemental && m_grid)
        color = GetElementalColor::CreateGetRatioColor(GridDot::NORMALIZED, m_xCutOff, m_yCutOff,
                                                       m_elemental->GetRatioParameter());
    m_markers.Set(m_xGetter, m_yGetter, color);
    m_markers.Rebuild(map, m_grid);
}

void SlideDotCorrelationDocData::SelectInRect(const CoordinateAxes::Rect& rect, uint16_t modifiers)
{
    // An empty list means that Arrange did not succeed or did not run, and the selection is left
    // untouched.
    if (!m_xGetter || !m_yGetter || !m_grid || m_plotted.empty()) return;
    const XMap& map = GetMap();
    const PlotBand band(map, rect);
    SV::Window* window = GetGraphWindow();
    // The window only serves to redraw the points at once. Without one the selection is still made
    // and announced.
    if (window) {
        SetMarkerHalfSize(window);
        // The markers are drawn before the clip region is set, so they are not cut off at the plot
        // area.
        m_markers.Draw(window);
        window->Push();
        window->IntersectClipRegion(map.ViewRect());
    }
    const bool replicates = m_grid->HasSelectMode(SELECT_MODE_REPLICATES);
    const bool toggle = (modifiers & SELECT_TOGGLE) != 0;
    for (size_t i = 0; i < m_plotted.size() && i < m_paired.size(); ++i) {
        GridDot* dot = m_plotted[i];
        const GridDot* paired = m_paired[i];
        if (!dot || !paired) break;
        double x, y;
        PlotValues(*dot, *paired, x, y);
        bool inside = band.Contains(x, y);
        // In replicate mode a spot also counts as inside when the point of another spot of its
        // probe lies in the band. If one of three replicates is hit, all three are inside. The
        // loop stops at the first hit and passes over the spot itself, already tested, and
        // replicates without a compare spot or without values.
        if (!inside && replicates && dot->IsRepeated()) {
            const short n = dot->GetRepeatCount();
            for (short k = 0; k < n && !inside; ++k) {
                const GridDot* other = dot->GetRepeatDot(k);
                const GridDot* otherPair = other && other != dot ? other->GetCompareDot() : nullptr;
                double ox, oy;
                inside = otherPair && Values(*other, *otherPair, ox, oy) && band.Contains(ox, oy);
            }
        }
        // A plain band replaces the selection, so spots outside lose theirs. With toggle only
        // spots inside change, each from its own state: replicates that were on, off, off become
        // off, on, on.
        if (!toggle)
            dot->Select(inside);
        else if (inside)
            dot->Select(!dot->IsSelected());
        // Drawing comes after the change of selection, so that the point shows its new state. A
        // replicate beyond the axes can be selected here without being drawn.
        if (window && map.CheckX(x) == 0 && map.CheckY(y) == 0)
            DrawPlotPoint(window, map.ToViewPoint(x, y), PointState(*dot, *paired));
    }
    if (window) window->Pop();
    // Excluded spots have no point to click, so they are unselected in toggle mode too. The test
    // skips the closing null.
    for (GridDot* dot : m_excluded)
        if (dot) dot->Select(false);
    // Announced once after the whole pass, when the selection is complete.
    AnnounceSelection(SlideDotCorrelationDoc::XID);
}

// ---- the probe plot's data

SlideFeatureCorrelationDocData::SlideFeatureCorrelationDocData(GraphDoc* document, XData* data)
    : CorrelationDocData(document, SlideFeatureCorrelationDoc::XID, data)
{
}

SlideFeatureCorrelationDocData::~SlideFeatureCorrelationDocData() = default;

void SlideFeatureCorrelationDocData::InitAxes(ElementalData* elemental)
{
    m_grid = FindGrid();
    CorrelationDocData::InitAxes(elemental);
    short kind = GridDot::NORMALIZED, xChannel = 0, yChannel = 0;
    if (elemental) {
        // The kind combines two flags: the mean over a probe and the scale of the values. Without
        // elemental data it stays plain NORMALIZED, without the mean.
        kind = short(int(GetElementalValue::FEATURE_MEAN_GOOD) |
                     int(elemental->GetScatterPlotParameter().GetElemental() == 1
                             ? GridDot::LOG_NORMALIZED
                             : GridDot::NORMALIZED));
        xChannel = PlotChannel(m_grid, elemental->GetRatioParameter().GetMasterIndex());
        yChannel = PlotChannel(m_grid, elemental->GetScatterPlotParameter().GetChannel());
    }
    if (m_grid) {
        m_xCutOff = m_grid->GetChannelInfo(xChannel).GetRatioCutOff();
        m_yCutOff = m_grid->GetChannelInfo(yChannel).GetRatioCutOff();
        // The titles are set after the base class's InitAxes, so these are the ones that stay. A
        // channel named A with an elemental string B gives "A B Mean".
        const SV::String what =
            SV::String(" ") + GetElementalValue::GetElementalString(kind) + SV::String(" Mean");
        SetXAxis(m_grid->GetChannelInfo(xChannel).GetName() + what, SV::String(), 0, 1.0);
        SetYAxis(m_grid->GetChannelInfo(yChannel).GetName() + what, SV::String(), 0, 1.0);
    }
    m_xGetter = GetElementalValue::CreateDotElemental(kind, xChannel);
    m_yGetter = GetElementalValue::CreateDotElemental(kind, yChannel);
    // This plot works without quality getters, so any left from before are dropped.
    m_xQuality.reset();
    m_yQuality.reset();
    m_statistic.Reset();
    if (m_grid) {
        // Unlike the spot plot, the range here leaves out the spots excluded by the display.
        CalcFeatureCorrelationStatisticVisitor visitor(m_statistic, m_xGetter, m_yGetter,
                                                       elemental ? elemental->GetExcludeDots()
                                                                 : GridDotFilter());
        (void)m_grid->Accept(visitor, m_grid);
    }
}

void SlideFeatureCorrelationDocData::Arrange()
{
    // The list is shared with the grid rather than built here, so no filter is applied and no
    // closing null exists. Without a grid it becomes null, which HasData reports as no data.
    m_grid = FindGrid();
    if (!m_grid)
        m_features.reset();
    else
        m_features = m_grid->GetFeatureList();
}

void SlideFeatureCorrelationDocData::VisitPoints(const XMap& map, const PointSink& sink) const
{
    if (!m_xGetter || !m_yGetter || !m_features) return;
    const RatioCutOff master = m_elemental ? m_elemental->GetMasterCutOff() : RatioCutOff();
    const RatioCutOff client = m_elemental ? m_elemental->GetClientCutOff() : RatioCutOff();
    for (int32_t i = 0; i < m_features->GetCount(); ++i) {
        const std::shared_ptr<ArrayFeature>& probe = m_features->GetFeature(i);
        // The first spot stands for the whole probe and gives x, its compare spot gives y. A probe
        // without spots or without a compare spot has no point, and the loop goes on to the next
        // one.
        const GridDot* first = probe ? probe->GetRepeatDot(0) : nullptr;
        const GridDot* compare = first ? first->GetCompareDot() : nullptr;
        if (!compare) continue;
        double x, y;
        PlotValues(*first, *compare, x, y);
        if (map.CheckX(x) != 0 || map.CheckY(y) != 0) continue;
        // Selection outranks the cut-offs, and both cut-offs must be passed: a probe above the
        // master's but not the client's stays plain.
        short state = POINT_PLAIN;
        if (probe->IsSelected())
            state = POINT_SELECTED;
        else if (PassesProbe(master, *first) && PassesProbe(client, *compare))
            state = POINT_ABOVE_CUT_OFF;
        sink(*first, x, y, state);
    }
}

void SlideFeatureCorrelationDocData::DrawPlot(SV::OutputDevice* device, XMap& map)
{
    CorrelationDocData::DrawPlot(device, map);
    if (!device || !m_xGetter || !m_yGetter || !m_features) return;
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    SetMarkerHalfSize(device);
    VisitPoints(map, [&](const GridDot&, double x, double y, short state) {
        DrawPlotPoint(device, map.ToViewPoint(x, y), state);
    });
    device->Pop();
}

void SlideFeatureCorrelationDocData::RebuildMarkers(const XMap& map)
{
    std::shared_ptr<GetElementalColor> color;
    // The colours are based on probe means like the points, but always on the normalized scale,
    // even when the axes are logarithmic.
    if (m_elemental && m_grid)
        color = GetElementalColor::CreateGetRatioColor(
            short(int(GetElementalValue::FEATURE_MEAN_GOOD) | int(GridDot::NORMALIZED)), m_xCutOff,
            m_yCutOff, m_elemental->GetRatioParameter());
    m_markers.Set(m_xGetter, m_yGetter, color);
    m_markers.RebuildSingle(map, m_grid);
}

void SlideFeatureCorrelationDocData::SelectInRect(const CoordinateAxes::Rect& rect,
                                                  uint16_t modifiers)
{
    // No replicate mode is needed here, because one point already stands for all spots of a probe.
    if (!m_xGetter || !m_yGetter || !m_features) return;
    const XMap& map = GetMap();
    const PlotBand band(map, rect);
    SV::Window* window = GetGraphWindow();
    if (window) {
        SetMarkerHalfSize(window);
        m_markers.Draw(window);
        window->Push();
        window->IntersectClipRegion(map.ViewRect());
    }
    const bool toggle = (modifiers & SELECT_TOGGLE) != 0;
    const RatioCutOff master = m_elemental ? m_elemental->GetMasterCutOff() : RatioCutOff();
    const RatioCutOff client = m_elemental ? m_elemental->GetClientCutOff() : RatioCutOff();
    for (int32_t i = 0; i < m_features->GetCount(); ++i) {
        const std::shared_ptr<ArrayFeature>& probe = m_features->GetFeature(i);
        const GridDot* first = probe ? probe->GetRepeatDot(0) : nullptr;
        const GridDot* compare = first ? first->GetCompareDot() : nullptr;
        // Probes without a point keep the selection they had, also under a plain band.
        if (!compare) continue;
        double x, y;
        PlotValues(*first, *compare, x, y);
        const bool inside = band.Contains(x, y);
        if (!toggle)
            probe->Select(inside);
        else if (inside)
            probe->Select(!probe->IsSelected());
        if (window && map.CheckX(x) == 0 && map.CheckY(y) == 0) {
            // The same order of states as in VisitPoints; the two must stay in step, or a point
            // would change its look at the next repaint.
            short state = POINT_PLAIN;
            if (probe->IsSelected())
                state = POINT_SELECTED;
            else if (PassesProbe(master, *first) && PassesProbe(client, *compare))
                state = POINT_ABOVE_CUT_OFF;
            DrawPlotPoint(window, map.ToViewPoint(x, y), state);
        }
    }
    if (window) window->Pop();
    AnnounceSelection(SlideFeatureCorrelationDoc::XID);
}

// ---- documents

SlideCorrelationDoc::SlideCorrelationDoc(const DynamicLibrary& library, const char* moduleFile,
                                         const char* name, short xid, unsigned short resourceIndex)
    : GraphDoc(library, moduleFile, name, resourceIndex), m_xid(xid)
{
    // The id registered here is also the key under which GetCorrelationData finds the plot's data
    // in an evaluation.
    AddUniqueXID(xid);
}

SlideCorrelationDoc::~SlideCorrelationDoc() = default;

CorrelationDocData* SlideCorrelationDoc::GetCorrelationData(const XData* data) const
{
    // The cast gives null both for missing data and for data of another type, so callers need just
    // one test.
    return data ? dynamic_cast<CorrelationDocData*>(data->GetDocData(m_xid)) : nullptr;
}

void SlideCorrelationDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    // The settings are read only for new data; any other access leaves the plot as it is.
    if (access != INITDATA_NEW) return;
    if (CorrelationDocData* plot = GetCorrelationData(&data)) ReadConfig(plot, -1);
}

void SlideCorrelationDoc::Reinit(XData& data, bool axes, bool arrange)
{
    CorrelationDocData* plot = GetCorrelationData(&data);
    if (!plot) return;
    // Axes come before the arrangement. With both flags false the call is a mere repaint, which is
    // enough for a changed selection because the states are read while drawing.
    if (axes) plot->InitAxes(plot->FindElementalData());
    if (arrange) plot->Arrange();
    data.InvalidateWindow(m_xid);
}

SlideDotCorrelationDoc::SlideDotCorrelationDoc(const DynamicLibrary& library,
                                               const char* moduleFile, const char* name)
    : SlideCorrelationDoc(library, moduleFile, name, XID, RESOURCE_INDEX)
{
}

SlideDotCorrelationDoc::~SlideDotCorrelationDoc() = default;

SlideDotCorrelationDocData* SlideDotCorrelationDoc::GetPlotData(const XData* data)
{
    return data ? dynamic_cast<SlideDotCorrelationDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* SlideDotCorrelationDoc::NewDocData(short, XData* data)
{
    // A failed allocation yields null instead of an exception; the settings are read only into
    // data that exists.
    auto* plot = new (std::nothrow) SlideDotCorrelationDocData(this, data);
    if (plot) ReadConfig(plot, -1);
    return plot;
}

XDocWin* SlideDotCorrelationDoc::NewWindow(XData& data)
{
    return new SlideDotCorrelationDocWindow(this, data);
}

XParam SlideDotCorrelationDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    // A message may come without data, as SelectEveryDot sends it; the document's current
    // evaluation is used then. An evaluation without this plot ignores the message.
    XData* evaluation = data ? data : GetXData();
    if (!evaluation || !GetPlotData(evaluation)) return 0;
    switch (from) {
    case XID_RESULT_TABLE:
        if (msg == kPlotMsgSelection) Reinit(*evaluation, false, false);
        // A change in the result table sorts the spots anew but keeps channels and axes.
        if (msg == kPlotMsgChanged) Reinit(*evaluation, false, true);
        break;
    case XID_ELEMENTAL:
        if (msg == kPlotMsgSelection) Reinit(*evaluation, false, false);
        // A change of the elemental display counts only with a nonzero parameter, and then renews
        // axes and lists alike.
        if (msg == kPlotMsgChanged && param != 0) Reinit(*evaluation, true, true);
        break;
    case XID:
        if (msg == kPlotMsgChanged) Reinit(*evaluation, true, true);
        break;
    default:
        // Other senders can only cause a repaint; their changed messages are ignored.
        if (msg == kPlotMsgSelection) Reinit(*evaluation, false, false);
        break;
    }
    return 0;
}

SlideFeatureCorrelationDoc::SlideFeatureCorrelationDoc(const DynamicLibrary& library,
                                                       const char* moduleFile, const char* name)
    : SlideCorrelationDoc(library, moduleFile, name, XID, RESOURCE_INDEX)
{
}

SlideFeatureCorrelationDoc::~SlideFeatureCorrelationDoc() = default;

SlideFeatureCorrelationDocData* SlideFeatureCorrelationDoc::GetPlotData(const XData* data)
{
    return data ? dynamic_cast<SlideFeatureCorrelationDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* SlideFeatureCorrelationDoc::NewDocData(short, XData* data)
{
    auto* plot = new (std::nothrow) SlideFeatureCorrelationDocData(this, data);
    if (plot) ReadConfig(plot, -1);
    return plot;
}

XDocWin* SlideFeatureCorrelationDoc::NewWindow(XData& data)
{
    return new SlideFeatureCorrelationDocWindow(this, data);
}

XParam SlideFeatureCorrelationDoc::ReceiveMessage(short from, int msg, XParam, XData* data)
{
    XData* evaluation = data ? data : GetXData();
    if (!evaluation || !GetPlotData(evaluation)) return 0;
    if (from == XID_RESULT_TABLE || from == XID_ELEMENTAL || from == SlideDotCorrelationDoc::XID) {
        if (msg == kPlotMsgSelection) Reinit(*evaluation, false, false);
        // The axes are renewed unless the result table sent the message. A change from the spot
        // plot thus renews both axes and probe list; the parameter plays no part here.
        if (msg == kPlotMsgChanged) Reinit(*evaluation, from != XID_RESULT_TABLE, true);
        return 0;
    }
    if (msg == kPlotMsgSelection) Reinit(*evaluation, false, false);
    return 0;
}

// ---- windows

SlideCorrelationDocWindow::SlideCorrelationDocWindow(SlideCorrelationDoc* document, XData& data)
    : CorrelationDocWindow(document, data),
      m_plot(document ? document->GetCorrelationData(&data) : nullptr),
      m_xid(document ? document->XId() : short(-1))
{
    // The plot data is looked up once and not owned by the window. Without it no edit actions are
    // installed, and the handlers below check for null themselves.
    if (!m_plot) return;
    // The first four actions stay empty, which matches the four entries that EditActivate
    // disables.
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                           LINK(this, SlideCorrelationDocWindow, EditSelect),
                           LINK(this, SlideCorrelationDocWindow, EditUnselect)),
               LINK(this, GraphDocWindow, EditCopyContent),
               LINK(this, SlideCorrelationDocWindow, EditActivate));
}

SlideCorrelationDocWindow::~SlideCorrelationDocWindow() = default;

void SlideCorrelationDocWindow::SelectEveryDot(bool on)
{
    GridData* grid = m_plot ? m_plot->FindGrid() : nullptr;
    if (!grid) return;
    if (on)
        grid->SelectAll();
    else
        grid->UnselectAll();
    // The grid is changed first, so that the result table, the graph and the other documents read
    // the new selection when they refresh.
    if (XData* data = GetXData()) data->CmdToXId(XID_RESULT_TABLE, kSlideCmdRefresh, 0);
    if (SV::Window* graph = m_plot->GetGraphWindow()) graph->Invalidate();
    // No evaluation is passed along, so each receiving plot document falls back on its own current
    // one.
    if (XApp* app = XApp::Get()) app->MsgToAll(m_xid, kPlotMsgSelection, 0, nullptr);
}

int32_t SlideCorrelationDocWindow::EditSelect(XEdit*)
{
    SelectEveryDot(true);
    return 1;
}

int32_t SlideCorrelationDocWindow::EditUnselect(XEdit*)
{
    SelectEveryDot(false);
    return 1;
}

namespace {

// The selected spots, summed over the spotting matrices: they keep their
// counts as spots are selected one by one, the field matrices above them
// only after a walk of their own.
class SelectedSpotCounter : public ConstGridVisitor
{
public:
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override
    {
        // The walk adds up the returned counts, so Accept gives the number of selected spots in
        // the grid.
        return matrix.SelCount(3);
    }
};

} // namespace

int32_t SlideCorrelationDocWindow::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    const GridData* grid = m_plot ? m_plot->FindGrid() : nullptr;
    SelectedSpotCounter counter;
    // Without a grid both counts are 0, which disables both selection entries.
    const int32_t selected = grid ? grid->Accept(counter) : 0;
    const int32_t total = grid ? grid->TotalCount(3) : 0;
    menu->EnableItem(kPlotMenuCopyContent, m_plot && m_plot->HasData());
    for (const unsigned short id : {kPlotMenuCut, kPlotMenuCopy, kPlotMenuPaste, kPlotMenuDelete})
        menu->EnableItem(id, false);
    // Of 100 spots with 40 selected, both entries are enabled; with 100 selected only unselect
    // remains, with none only select all.
    menu->EnableItem(kPlotMenuSelectAll, selected < total);
    menu->EnableItem(kPlotMenuUnselect, selected > 0);
    return 1;
}
