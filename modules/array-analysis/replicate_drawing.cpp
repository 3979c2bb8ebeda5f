/*
 * Draws the two replicate views, applies the rubber-band selection and inverts the marks of the
 * current spot. Visitors walk the evaluation's array and turn a spot or a pair into a point in
 * data coordinates; drawing, selecting and highlighting share these point methods, so a selection
 * hits what was drawn. The getters and statistics have to be set in the document data beforehand;
 * without the array or a needed getter the views return undrawn. Highlights are inverted onto the
 * picture, so an old one must be erased in the state it was drawn in, before the selection
 * changes.
 */
#include "modules/array-analysis/replicate_drawing.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "gui/x_pen.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/replicate_doc.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace Replicates {

// A sixth of the text height, so markers and text offsets scale with the device's font; never
// below 1. A height of 16 gives 2, hence markers 5 pixels wide.
short MarkerUnit(SV::OutputDevice& device)
{
    return short(std::max(1, int(device.GetTextSize(SV::String("A")).Height()) / 6));
}

// Rebuilds the module's shared marker bitmaps for this unit and returns true, or returns false
// when they already fit. The odd side gives a marker a centre pixel: unit 2 makes 5 by 5.
bool PrepareMarkers(short unit)
{
    const short side = short(2 * unit + 1);
    // The four bitmaps are rebuilt together here, so the size of the first stands for the others.
    // A device with another text height, such as a printer, changes them, which is why a drawing
    // visitor calls this again before its walk.
    if (ArrayAnalysis::PointMarker(0).GetSizePixel() == SV::T_SIZE<short>(side, side)) return false;
    static const SV::ColorName colours[4] = {SV::COL_BLUE, SV::COL_YELLOW, SV::COL_RED,
                                             SV::COL_MAGENTA};
    for (int i = 0; i < 4; ++i)
        ArrayAnalysis::PointMarker(i) =
            GdiUtil::CreateColorBitmap(SV::Color(colours[i]), SV::T_SIZE<short>(side, side));
    return true;
}

// The other spot of a duplicate pair, or null when the spot has no feature, is not on a probe, or
// its probe does not have exactly two spots. The flag tells whether the given spot is repeat 0; it
// is false too when null is returned, so test the pointer first.
GridDot* PairPartner(const GridDot& dot, bool& first)
{
    first = false;
    const std::shared_ptr<ArrayFeature>& feature = dot.GetFeature();
    if (!feature || !feature->IsProbe() || feature->GetRepeatCount() != 2) return nullptr;
    GridDot* a = feature->GetRepeatDot(0);
    GridDot* b = feature->GetRepeatDot(1);
    if (a == &dot) {
        first = true;
        return b;
    }
    // A spot that its own feature lists in neither place has no partner.
    return b == &dot ? a : nullptr;
}

} // namespace Replicates

// ------------------------------------------------------------- cache

FeatureValueCache::FeatureValueCache(std::shared_ptr<GetElementalValue> getter)
    : m_getter(std::move(getter))
{
}

FeatureValueCache::~FeatureValueCache() = default;

// Mixes the two pointers asymmetrically. On a slide the compare spot is the spot itself, so both
// pointers are equal, and a plain xor would put every such key on hash 0.
size_t FeatureValueCache::KeyHash::operator()(const Key& k) const
{
    const size_t a = std::hash<const void*>()(k.feature);
    const size_t b = std::hash<const void*>()(k.compare);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

// Asks the wrapped getter once per pair of spot feature and compare feature and repeats the stored
// answer after that: a probe of 100 spots costs one question and 99 lookups. This holds only for a
// getter whose answer is the same for every spot of a probe; a getter of single spot values must
// not be wrapped. Entries are not dropped here, so a cache must not outlive the walk or a change
// of the values.
int FeatureValueCache::GetValue(double& value, const GridDot* dot, const GridDot* other) const
{
    if (!m_getter) return GetElementalValue::GetValue(value, dot, other);
    // Spots without a feature would share one null key and get each other's answers, so they
    // bypass the cache.
    if (!dot || !dot->GetFeature()) return m_getter->GetValue(value, dot, other);
    const Key key{dot->GetFeature().get(), other ? other->GetFeature().get() : nullptr};
    const auto found = m_answers.find(key);
    if (found != m_answers.end()) {
        value = found->second.value;
        return found->second.code;
    }
    ++m_misses;
    const int code = m_getter->GetValue(value, dot, other);
    // The code is stored with the value, so a "no value" answer is remembered as well and not
    // asked for again.
    m_answers.emplace(key, Answer{code, value});
    return code;
}

// ------------------------------------------------------------- visitors

ReplicatesVisitor::ReplicatesVisitor(SV::OutputDevice* device, const XMap& map,
                                     const QualityParameter::RepetitionParameter& repetition)
    : m_device(device), m_map(map), m_repetition(repetition)
{
    // A null device is allowed: the visitor then computes points and selects, but DrawMarker does
    // nothing. DrawHighlight relies on this.
    if (m_device) {
        m_unit = Replicates::MarkerUnit(*m_device);
        Replicates::PrepareMarkers(m_unit);
    }
}

ReplicatesVisitor::~ReplicatesVisitor() = default;

// Converts the rubber band to data coordinates, where the points are compared. Must be called
// before a select visitor walks the array.
void ReplicatesVisitor::SetSelectRect(const SRect& rect)
{
    // A band without width or height has the EMPTY mark as its right or bottom edge, which is no
    // coordinate. The opposite edge takes its place, so the band shrinks to a line or a point.
    const short right = rect.Right() == SRect::EMPTY ? rect.Left() : rect.Right();
    const short bottom = rect.Bottom() == SRect::EMPTY ? rect.Top() : rect.Bottom();
    m_select = DRectangle(m_map.ToDataX(rect.Left()), m_map.ToDataY(rect.Top()),
                          m_map.ToDataX(right), m_map.ToDataY(bottom));
    // The conversion can swap the edges, as view rows grow downwards; IsInside needs them in
    // order.
    m_select.Justify();
}

// True when the point lies within both axis ranges; the checks answer below 0 under the range and
// above 0 over it.
bool ReplicatesVisitor::IsInData(double x, double y) const
{
    return m_map.CheckX(x) == 0 && m_map.CheckY(y) == 0;
}

bool ReplicatesVisitor::IsInSelect(double x, double y) const
{
    return m_select.IsInside(DPoint(x, y));
}

void ReplicatesVisitor::DrawMarker(double x, double y, int kind) const
{
    if (!m_device) return;
    const SPoint p = m_map.ToViewPoint(x, y);
    // Moving the corner back by the unit centres the bitmap on the point: with unit 2 it covers p
    // - 2 to p + 2.
    m_device->DrawBitmap(SPoint(short(p.X() - m_unit), short(p.Y() - m_unit)),
                         ArrayAnalysis::PointMarker(kind));
}

DuplicatesVisitor::DuplicatesVisitor(SV::OutputDevice* device, const XMap& map,
                                     const QualityParameter::RepetitionParameter& repetition,
                                     std::shared_ptr<GetElementalValue> value)
    : ReplicatesVisitor(device, map, repetition), m_value(std::move(value))
{
}

// Answers for the first spot of a pair only, so that a walk over the array meets each pair once. x
// is the first spot's value and y the second's, each taken with its own compare spot. Go by the
// return value: on false, the partner and x may already be set.
bool DuplicatesVisitor::PairPoint(const GridDot& dot, GridDot*& second, double& x, double& y) const
{
    bool first = false;
    second = Replicates::PairPartner(dot, first);
    if (!second || !first || !m_value) return false;
    return Replicates::HasValue(m_value->GetValue(x, &dot, dot.GetCompareDot())) &&
           Replicates::HasValue(m_value->GetValue(y, second, second->GetCompareDot()));
}

// Returns 1 for a pair that has a point, even if it lies outside the axes and is not drawn. One
// selected spot is enough to show the pair as selected.
int32_t DrawDuplicatesVisitor::VisitDot(GridDot& dot)
{
    GridDot* second = nullptr;
    double x = 0, y = 0;
    if (!PairPoint(dot, second, x, y)) return 0;
    if (IsInData(x, y))
        DrawMarker(x, y,
                   dot.IsSelected() || second->IsSelected() ? Replicates::MARKER_SELECTED
                                                            : Replicates::MARKER_NORMAL);
    return 1;
}

SelectDuplicatesVisitor::SelectDuplicatesVisitor(
    SV::OutputDevice* device, const XMap& map,
    const QualityParameter::RepetitionParameter& repetition,
    std::shared_ptr<GetElementalValue> value, uint16_t modifier)
    : DuplicatesVisitor(device, map, repetition, std::move(value)), m_modifier(modifier)
{
}

// Selects or clears both spots of a pair together, as they share one marker. Returns 1 when a
// selection was set, 0 when the spot was left alone.
int32_t SelectDuplicatesVisitor::VisitDot(GridDot& dot)
{
    bool first = false;
    if (Replicates::PairPartner(dot, first)) {
        GridDot* second = nullptr;
        double x = 0, y = 0;
        // The "(b)" spot goes with its "(a)"; a pair without both values
        // keeps its selection.
        if (!first || !PairPoint(dot, second, x, y)) return 0;
        const bool inside = IsInSelect(x, y);
        bool on = inside;
        if (m_modifier & 0x2000) {
            if (!inside) return 0;
            // The first spot's state decides for both, so a half-selected pair becomes uniform:
            // first on and second off turns both off.
            on = !dot.IsSelected();
        } else if (dot.IsSelected() == inside && second->IsSelected() == inside) {
            return 0;
        }
        // Select before drawing: the marker is chosen from the new state and painted over the old
        // one.
        dot.Select(on);
        second->Select(on);
        if (IsInData(x, y))
            DrawMarker(x, y,
                       dot.IsSelected() ? Replicates::MARKER_SELECTED : Replicates::MARKER_NORMAL);
        return 1;
    }
    // Reached by spots that are not part of a pair; they have no point in this view.
    if (!dot.IsSelected()) return 0;
    dot.Select(false);
    return 1;
}

// The probe getter is wrapped in a new cache that lives as long as the visitor, so answers from an
// earlier walk cannot be reused after the settings change.
RepetitionVisitor::RepetitionVisitor(SV::OutputDevice* device, const XMap& map,
                                     const QualityParameter::RepetitionParameter& repetition,
                                     std::shared_ptr<GetElementalValue> value,
                                     std::shared_ptr<GetElementalValue> base,
                                     std::shared_ptr<GetElementalValue> probe,
                                     std::shared_ptr<GetElementalQuality> quality, bool relative)
    : ReplicatesVisitor(device, map, repetition), m_value(std::move(value)),
      m_base(std::move(base)), m_probe(std::make_shared<FeatureValueCache>(std::move(probe))),
      m_quality(std::move(quality)), m_relative(relative)
{
}

// x is the probe's value b and y the deviation of the spot's value a from it. With a = 120 and b =
// 100, y is 20, or 0.2 when relative. False when either value is missing or, in the relative case,
// b is too near zero, beyond 1e100 in size or not a number; the comparisons are written negated so
// that NaN fails them. The absolute case does not make these checks.
bool RepetitionVisitor::Point(const GridDot& dot, double& x, double& y) const
{
    if (!m_value) return false;
    const GridDot* compare = dot.GetCompareDot();
    double a = 0, b = 0;
    if (!Replicates::HasValue(m_probe->GetValue(b, &dot, compare))) return false;
    if (!Replicates::HasValue(m_value->GetValue(a, &dot, compare))) return false;
    x = b;
    if (!m_relative) {
        y = a - b;
        return true;
    }
    // No relative deviation from a reference of 1e-10 or less.
    if (!(b > -1e100 && b < 1e100) || !(std::fabs(b) > 1e-10)) return false;
    y = (a - b) / b;
    return true;
}

// Selection hides bad quality: a selected bad spot looks like any selected one. Without a quality
// getter no spot is marked bad.
int RepetitionVisitor::Kind(const GridDot& dot) const
{
    if (dot.IsSelected()) return Replicates::MARKER_SELECTED;
    if (m_quality && m_quality->HasBadQuality(&dot, dot.GetCompareDot()))
        return Replicates::MARKER_BAD;
    return Replicates::MARKER_NORMAL;
}

int32_t DrawRepetitionVisitor::VisitDot(GridDot& dot)
{
    double x = 0, y = 0;
    if (!Point(dot, x, y)) return 0;
    if (IsInData(x, y)) DrawMarker(x, y, Kind(dot));
    return 1;
}

SelectRepetitionsVisitor::SelectRepetitionsVisitor(
    SV::OutputDevice* device, const XMap& map,
    const QualityParameter::RepetitionParameter& repetition,
    std::shared_ptr<GetElementalValue> value, std::shared_ptr<GetElementalValue> base,
    std::shared_ptr<GetElementalValue> probe, std::shared_ptr<GetElementalQuality> quality,
    bool relative, uint16_t modifier)
    : RepetitionVisitor(device, map, repetition, std::move(value), std::move(base),
                        std::move(probe), std::move(quality), relative),
      m_modifier(modifier)
{
}

// A spot without a point keeps its selection. Without Ctrl the rectangle replaces the selection,
// with Ctrl it toggles the spots inside; spots whose state would not change are skipped and not
// repainted.
int32_t SelectRepetitionsVisitor::VisitDot(GridDot& dot)
{
    double x = 0, y = 0;
    if (!Point(dot, x, y)) return 0;
    const bool inside = IsInSelect(x, y);
    bool on = inside;
    if (m_modifier & 0x2000) {
        if (!inside) return 0;
        on = !dot.IsSelected();
    } else if (dot.IsSelected() == inside) {
        return 0;
    }
    dot.Select(on);
    if (IsInData(x, y)) DrawMarker(x, y, Kind(dot));
    return 1;
}

// ------------------------------------------------------------- the views

namespace {

// A polyline through one point per device column of the plot.
void DrawReplicateColumns(SV::OutputDevice& device, const XMap& map, const std::vector<double>& ys)
{
    const SRect& plot = map.ViewRect();
    SV::Polygon line(uint16_t(ys.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        line[uint16_t(i)] = SPoint(short(plot.Left() + int(i)), map.ToViewY(ys[i], 1));
    device.DrawPolyLine(line);
}

// A horizontal line across the plot at data y.
void DrawReplicateAcross(SV::OutputDevice& device, const XMap& map, double y)
{
    const SRect& plot = map.ViewRect();
    const short v = map.ToViewY(y, 1);
    device.DrawLine(SPoint(plot.Left(), v), SPoint(plot.Right(), v));
}

// A point beyond the x axis gets a column 10 pixels outside the plot, so its horizontal mark runs
// past the edge. For a plot from 50 to 450 that is 40 or 460.
short ClampReplicateX(const XMap& map, double x)
{
    if (map.CheckX(x) < 0) return short(map.ViewRect().Left() - 10);
    if (map.CheckX(x) > 0) return short(map.ViewRect().Right() + 10);
    return map.ToViewX(x);
}

// Inverted marks of the current spot in the dark cyan pen. The horizontal
// marks are gathered per device row, the farthest reach of each row kept,
// and drawn at the end: two spots on one row mark it once (inverted twice
// the row would lose its mark), and a probe of thousands of spots does not
// cost thousands of inverted lines (each is far dearer than a plain one):
// beyond a few rows the rows are drawn plainly off screen, on black, and
// inverted onto the device in one picture, the same pixels as lines.
class ReplicateHighlighter
{
public:
    ReplicateHighlighter(SV::OutputDevice& device, const XMap& map) : m_device(device), m_map(map)
    {
        // The device's raster operation and pen are kept here and put back by the destructor.
        m_rop = device.ChangeRasterOp(SV::ROP_XOR);
        m_pen = device.ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
    }
    ~ReplicateHighlighter()
    {
        // The gathered rows must be drawn while the inverting operation and the pen are still set,
        // hence before the restoring. Horizontal marks therefore appear only when the object goes
        // out of scope.
        DrawRows();
        m_device.ChangePen(m_pen);
        m_device.ChangeRasterOp(m_rop);
    }
    // From the plot's left edge to the point.
    void Horizontal(double x, double y)
    {
        if (m_map.CheckY(y) != 0) return;
        const short v = m_map.ToViewY(y, 1);
        const short left = m_map.ViewRect().Left();
        const short h = ClampReplicateX(m_map, x);
        // The ends are ordered, since a clamped column can lie left of the plot. A row met again
        // is widened: 50 to 120 and 50 to 200 become 50 to 200.
        auto [it, added] = m_rows.try_emplace(v, std::min(left, h), std::max(left, h));
        if (!added) {
            it->second.first = std::min(it->second.first, std::min(left, h));
            it->second.second = std::max(it->second.second, std::max(left, h));
        }
    }
    // From the point down to the plot's bottom edge.
    void Vertical(double x, double y)
    {
        if (m_map.CheckX(x) != 0) return;
        const short h = m_map.ToViewX(x);
        m_device.DrawLine(SPoint(h, m_map.ToViewY(y, 1)), SPoint(h, m_map.ViewRect().Bottom()));
    }

private:
    static constexpr size_t kDirectRows = 8;

    void DrawRows()
    {
        // An empty map ends here too, so the code below may use the first and last row.
        if (m_rows.size() <= kDirectRows) {
            for (const auto& [v, span] : m_rows)
                m_device.DrawLine(SPoint(span.first, v), SPoint(span.second, v));
            return;
        }
        // The rows' box with the pen's width around it.
        const short grow = short(std::max<int>(1, m_device.GetPen().GetWidth()) + 1);
        short left = SHRT_MAX, right = SHRT_MIN;
        for (const auto& row : m_rows) {
            left = std::min(left, row.second.first);
            right = std::max(right, row.second.second);
        }
        // The margin keeps thick lines from being cut at the box. With columns 50 to 200 and a
        // margin of 5, the box starts at 45 and is 161 wide, reaching 205.
        const SPoint origin(short(left - grow), short(m_rows.begin()->first - grow));
        const SV::T_SIZE<short> size(
            short(right - left + 2 * grow + 1),
            short(m_rows.rbegin()->first - m_rows.begin()->first + 2 * grow + 1));
        SV::VirtualDevice off(m_device);
        if (!off.SetOutputSizePixel(size)) return;
        off.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        off.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLACK)));
        // Black is the neutral background: inverting with zero bits leaves the device's pixels as
        // they are, so only the lines show in the end.
        off.DrawRect(SRect(SPoint(0, 0), size));
        off.ChangePen(m_device.GetPen());
        for (const auto& [v, span] : m_rows)
            off.DrawLine(SPoint(short(span.first - origin.X()), short(v - origin.Y())),
                         SPoint(short(span.second - origin.X()), short(v - origin.Y())));
        // The device still has the inverting raster operation, so the same picture drawn a second
        // time removes the marks.
        m_device.DrawBitmap(origin, off.GetBitmap(SPoint(0, 0), size));
    }

    SV::OutputDevice& m_device;
    const XMap& m_map;
    uint16_t m_rop;
    SV::Pen m_pen;
    // Device row -> the columns its marks cover.
    std::map<short, std::pair<short, short>> m_rows;
};

} // namespace

void DuplicateCorrelationDocData::DrawView(SV::OutputDevice* device, const XMap& map,
                                           bool highlight)
{
    if (!device || map.ViewRect().IsEmpty()) return;
    if (m_viewMode == VIEW_REPETITION)
        DrawRepetition(device, map, highlight);
    else
        DrawDuplicates(device, map, highlight);
}

void DuplicateCorrelationDocData::DrawDuplicates(SV::OutputDevice* device, const XMap& map,
                                                 bool highlight)
{
    GridData* grid = GetEvaluationArray();
    if (!grid || !m_value) return;
    const SRect& plot = map.ViewRect();
    const QualityParameter::RepetitionParameter repetition = GetRepetitionParameter();
    // Push and Pop enclose the clipping and the pen changes; the texts and the highlight come
    // after Pop, as they must not be clipped to the plot.
    device->Push();
    device->IntersectClipRegion(plot);
    // The lines are computed once per device column, not per point.
    const int n = std::max(0, plot.Right() - plot.Left() + 1);
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        xs[size_t(i)] = map.ToDataX(plot.Left() + i);
    const double e = repetition.GetRelativeError();
    const bool band = -1 < e && e < 1;
    // Borders of the pairs whose two values deviate by at most e from their mean m: m(1 + e)
    // against m(1 - e). For e = 0.1 the slopes are about 1.22 and 0.82. With e outside -1 to 1 a
    // divisor could be zero or a slope negative, so fixed slopes stand in, equal to those of e =
    // 0.25.
    const double slopes[3] = {band ? (1 + e) / (1 - e) : 5.0 / 3.0, 1.0,
                              band ? (1 - e) / (1 + e) : 0.6};
    device->ChangePen(SV::Pen(SV::Color(SV::COL_GREEN), 0));
    for (double s : slopes) {
        // Computed in data coordinates and then mapped, so the lines also come out right, as
        // curves if need be, on axes that are not linear.
        for (int i = 0; i < n; ++i)
            ys[size_t(i)] = s * xs[size_t(i)];
        DrawReplicateColumns(*device, map, ys);
    }
    // The regression overwrites ys for the same columns and is drawn only if it could be
    // calculated. Its statistic comes from the snapshot, while the markers below are read from the
    // evaluation's array.
    if (n > 0 && m_pairs.CalcLinearXY(m_pairs.GetDeviationXY(), xs.data(), ys.data(), n)) {
        device->ChangePen(XPen::GetPen(XPEN_RED_19));
        DrawReplicateColumns(*device, map, ys);
    }
    // Markers come after the lines and so lie on top of them.
    DrawDuplicatesVisitor markers(device, map, repetition, m_value);
    grid->Accept(markers);
    device->Pop();
    // A regression of no pairs says nothing: no texts then.
    if (m_pairs.Count() > 0) {
        const short s = Replicates::MarkerUnit(*device);
        // The text height is about 6 units, so offsets of 9 and 3 put the two texts one line apart
        // above the plot: a height of 18 gives 27 and 9 pixels.
        DrawAlignText(*device, SPoint(plot.Right(), short(plot.Top() - 9 * s)),
                      m_pairs.GetLinearXYText2(), 4);
        DrawAlignText(*device, SPoint(plot.Right(), short(plot.Top() - 3 * s)),
                      m_pairs.GetCorrelationCoefficientText(), 4);
    }
    // Last, because the marks invert the finished picture; anything painted over them would keep a
    // later call from erasing them.
    if (highlight) DrawHighlight(device, map);
}

// Here the lines are drawn after the markers and cross over them: the zero line and the error
// limits, for e = 0.25 at 0.25, 0 and -0.25.
void DuplicateCorrelationDocData::DrawRepetition(SV::OutputDevice* device, const XMap& map,
                                                 bool highlight)
{
    GridData* grid = GetEvaluationArray();
    if (!grid || !m_value || !m_base || !m_probeValue) return;
    const QualityParameter::RepetitionParameter repetition = GetRepetitionParameter();
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    DrawRepetitionVisitor markers(device, map, repetition, m_value, m_base, m_probeValue, m_quality,
                                  m_relative);
    grid->Accept(markers);
    const double e = repetition.GetRelativeError();
    device->ChangePen(SV::Pen(SV::Color(SV::COL_GREEN), 0));
    for (double y : {e, 0.0, -e})
        DrawReplicateAcross(*device, map, y);
    device->Pop();
    if (highlight) DrawHighlight(device, map);
}

// Draws or erases, depending on what is on the device: calls must come in pairs with the same view
// mode, map, values and current spot, or stray marks remain. The pair view marks one point with
// both lines; the repetition view marks the heights of all the probe's spots that have a point,
// and the column of the current one.
void DuplicateCorrelationDocData::DrawHighlight(SV::OutputDevice* device, const XMap& map)
{
    GridData* grid = GetEvaluationArray();
    if (!device || !grid || map.ViewRect().IsEmpty()) return;
    const GridDot* current = grid->GetFirstSelectedDot();
    if (!current) return;
    const QualityParameter::RepetitionParameter repetition = GetRepetitionParameter();
    if (m_viewMode != VIEW_REPETITION) {
        bool first = false;
        const GridDot* other = Replicates::PairPartner(*current, first);
        if (!other || !m_value) return;
        // No device is passed, as the visitor is only needed for its point.
        const DuplicatesVisitor pairs(nullptr, map, repetition, m_value);
        GridDot* second = nullptr;
        double x = 0, y = 0;
        // PairPoint refuses the second spot, so the first of the two is passed whichever of them
        // is current.
        if (!pairs.PairPoint(first ? *current : *other, second, x, y)) return;
        ReplicateHighlighter marks(*device, map);
        marks.Vertical(x, y);
        marks.Horizontal(x, y);
        return;
    }
    if (!m_value || !m_probeValue) return;
    const RepetitionVisitor points(nullptr, map, repetition, m_value, m_base, m_probeValue,
                                   m_quality, m_relative);
    // Declared after the early returns and drawing its rows when it goes out of scope at the end
    // of the method.
    ReplicateHighlighter marks(*device, map);
    double x = 0, y = 0;
    if (const std::shared_ptr<ArrayFeature>& probe = current->GetFeature())
        for (const GridDot* dot : probe->GetRepeatDots())
            if (dot && points.Point(*dot, x, y)) marks.Horizontal(x, y);
    if (points.Point(*current, x, y)) marks.Vertical(x, y);
}

// Works without a graph window too: the selection changes and the messages go out, only the
// drawing is left out.
void DuplicateCorrelationDocData::SelectInRectangle(const SRect& rect, uint16_t modifier)
{
    GridData* grid = GetEvaluationArray();
    XData* data = GetXData();
    if (!grid || !data || !m_value) return;
    SV::OutputDevice* device = GetGraphWindow();
    const XMap& map = GetMap();
    const QualityParameter::RepetitionParameter repetition = GetRepetitionParameter();
    std::unique_ptr<ReplicatesVisitor> visitor;
    if (m_viewMode == VIEW_REPETITION) {
        if (!m_probeValue) return;
        visitor = std::make_unique<SelectRepetitionsVisitor>(device, map, repetition, m_value,
                                                             m_base, m_probeValue, m_quality,
                                                             m_relative, modifier);
    } else {
        visitor =
            std::make_unique<SelectDuplicatesVisitor>(device, map, repetition, m_value, modifier);
    }
    visitor->SetSelectRect(rect);
    if (device) {
        // Erases the marks while the old spot is still current; after the walk another spot could
        // be first, and the wrong marks would be inverted. The visitor then repaints just the
        // changed markers, clipped to the plot.
        DrawHighlight(device, map);
        device->Push();
        device->IntersectClipRegion(map.ViewRect());
    }
    grid->Accept(*visitor);
    if (device) device->Pop();
    (void)data->CmdToXId(ArrayAnalysis::XID_RESULT_TABLE, 1001, 0);
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(DuplicateCorrelationDoc::XID, 1, 0, data);
    // Drawn again only after the result table has been told, since the table keeps the current
    // spot, and after the clipping was undone, as when the marks were erased.
    if (device) DrawHighlight(device, map);
}
