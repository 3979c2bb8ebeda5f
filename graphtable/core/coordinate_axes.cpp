/*
 * Works out which data range an x/y graph shows and where its plot areas lie. The four-argument
 * MapInit is the hub: it picks a range for each axis, widens it to whole scale steps, reserves
 * margins from the text size and stores the result in m_main. One of three layouts then derives
 * the map of each selected data set from m_main, with m_top and m_bottom as the outermost areas.
 * The zoom methods merely write a range and a zoom flag into a map, and the next MapInit honours
 * them. CoordInit has to size the data set list before such a layout.
 */
#include "graphtable/core/coordinate_axes.h"

#include "base/c_number.h"
#include "base/geometry/interpolation.h"
#include "base/persist/load_list.h"
#include "gui/draw_helpers.h"
#include "platform/sv/output_device.h"
#include "platform/sv/sound.h"

#include <algorithm>
#include <cmath>

namespace {

using Rect = SV::T_RECTANGLE<short>;

constexpr int32_t kZoomX = MAP_ZOOMED_X;
constexpr int32_t kZoomY = MAP_ZOOMED_Y;

// Layout sums are done in int and narrowed here to the 16-bit coordinates of the rectangles, so
// results must lie within -32768 to 32767.
short S(int v)
{
    return static_cast<short>(v);
}

// floor(log10(v)) of the base library's logarithm.
double Decade(double v)
{
    // For example 250 gives 2 and 0.05 gives -2, because floor also rounds negative logarithms
    // down.
    return std::floor(LogDouble(v));
}

// Whole steps below and above v (in steps). Steps come from powers of ten
// that are not exact in binary (0.1 is 0.0999...), so a quotient within a
// billionth of a whole number counts as that number: 0.2 is two steps of
// 0.1, not three.
double FloorSteps(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-9 ? r : std::floor(v);
}

// The counterpart for the upper end: a quotient of 3.0000000000000004 stays three steps instead of
// adding an empty fourth.
double CeilSteps(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-9 ? r : std::ceil(v);
}

} // namespace

CoordinateAxes::CoordinateAxes() : CoordinateAxes(DEFAULT_FLAGS) {}

// The default word 0x25552555 contains both owner bits and so becomes 0x21552155: linear axes at
// the bottom and left with tics, arrows, labels and titles.
CoordinateAxes::CoordinateAxes(long flags) : m_flags(int32_t(flags) & ~int32_t(X_OWNER | Y_OWNER))
{
}

CoordinateAxes::CoordinateAxes(const CoordinateAxes& other) = default;
CoordinateAxes& CoordinateAxes::operator=(const CoordinateAxes& other) = default;
CoordinateAxes::~CoordinateAxes() = default;

// Unlike assignment, this leaves the digits, the 3D point, the data sets' maps and the last
// computed steps and margins of this object alone. A zoom held in the other main map comes along
// with its range and flags.
void CoordinateAxes::ImportData(const CoordinateAxes& other)
{
    m_xLabel = other.m_xLabel;
    m_yLabel = other.m_yLabel;
    m_xUnit = other.m_xUnit;
    m_yUnit = other.m_yUnit;
    m_xFactor = other.m_xFactor;
    m_yFactor = other.m_yFactor;
    m_flags = other.m_flags;
    m_mode = other.m_mode;
    m_default = other.m_default;
    m_main = other.m_main;
}

// Axis texts and units.

void CoordinateAxes::SetXAxis(const SV::String& label, const SV::String& unit, short digits,
                              double factor)
{
    m_xLabel = label;
    // Goes through the virtual setter, so a derived class that overrides SetXUnit also sees units
    // set together with a label.
    SetXUnit(unit, digits, factor);
}

void CoordinateAxes::SetYAxis(const SV::String& label, const SV::String& unit, short digits,
                              double factor)
{
    m_yLabel = label;
    SetYUnit(unit, digits, factor);
}

void CoordinateAxes::SetXUnit(const SV::String& unit, short digits, double factor)
{
    m_xUnit = unit;
    m_xDigits = digits;
    m_xFactor = factor;
    ClearFlags(X_OWNER);
}

void CoordinateAxes::SetYUnit(const SV::String& unit, short digits, double factor)
{
    m_yUnit = unit;
    m_yDigits = digits;
    m_yFactor = factor;
    ClearFlags(Y_OWNER);
}

namespace {

SV::String Title(const SV::String& label, const SV::String& unit)
{
    if (unit.IsEmpty()) return label;
    if (label.IsEmpty()) return unit;
    return label + " [" + unit + "]";
}

// The factor is the size of one unit in data values and must not be zero. With v 1250, factor 1000
// and step 0.1 the unit value is 1.25; rounding 1 gives 1.2, and any value other than 0 and 1
// rounds up to 1.3.
double ToUnit(double v, double factor, double step, int rounding)
{
    const double u = v / factor;
    if (rounding == 0 || step <= 1e-10) return u;
    return (rounding == 1 ? std::floor(u / step) : std::ceil(u / step)) * step;
}

} // namespace

SV::String CoordinateAxes::GetXLabel() const
{
    return Title(m_xLabel, m_xUnit);
}

SV::String CoordinateAxes::GetYLabel() const
{
    return Title(m_yLabel, m_yUnit);
}

double CoordinateAxes::XDataToUnit(double v, int rounding) const
{
    // The step dates from the last MapInit; before the first one it is 0 and the value comes back
    // unrounded.
    return ToUnit(v, m_xFactor, m_xScaleDelta, rounding);
}

double CoordinateAxes::YDataToUnit(double v, int rounding) const
{
    return ToUnit(v, m_yFactor, m_yScaleDelta, rounding);
}

// Modes.

void CoordinateAxes::SetCoordMode(short mode)
{
    // Where a zoom lives depends on the mode, since tiles hold their own y ranges while the other
    // modes use the main map, so a zoom is not carried into a new mode.
    Unscale();
    m_mode = mode;
}

void CoordinateAxes::SetDrawMode(short mode)
{
    int32_t bits;
    switch (mode) {
    case 0:
        bits = MAP_DRAW_MODE_0;
        break;
    case 1:
        bits = MAP_DRAW_MODE_1;
        break;
    case 2:
        bits = MAP_DRAW_MODE_2;
        break;
    default:
        return;
    }
    m_main.SetFlagsInPattern(MAP_DRAW_MASK, bits);
}

// Mode 1 is the fallback, returned even when none of the mode bits is set. If several are set,
// mode 2 wins over mode 0.
short CoordinateAxes::GetDrawMode() const
{
    if (m_main.HasAllFlags(MAP_DRAW_MODE_2)) return 2;
    if (m_main.HasAllFlags(MAP_DRAW_MODE_0)) return 0;
    return 1;
}

void CoordinateAxes::Set3DPoint(const Point& p)
{
    const Rect& plot = m_main.ViewRect();
    const int w = m_main.ViewWidth(), h = m_main.ViewHeight();
    if (plot.IsEmpty() || w <= 0 || h <= 0) return;
    // Per mille of the plot, counted from the left edge and, for y, upwards from the bottom: a
    // point 100 pixels into a width of 400 gives 250.
    const int x = (p.X() - plot.Left()) * 1000 / w;
    const int y = (plot.Bottom() - p.Y()) * 1000 / h;
    // A point left of or below the plot is pulled to the edge, so this method never stores a
    // negative coordinate. There is no matching upper limit.
    m_3d = Point(S(x < 1 ? 0 : x), S(y < 1 ? 0 : y));
}

CoordinateAxes::Point CoordinateAxes::Get3DPoint() const
{
    const Rect& plot = m_main.ViewRect();
    const int w = m_main.ViewWidth(), h = m_main.ViewHeight();
    return Point(S(plot.Left() + MulDivRound(w, m_3d.X(), 1000)),
                 S(plot.Bottom() - MulDivRound(h, m_3d.Y(), 1000)));
}

// Data sets.

void CoordinateAxes::CoordInit(const std::vector<bool>& shown)
{
    // Maps that remain keep their ranges and zoom; only the selection is rewritten. Resizing can
    // move the maps, so pointers and references from FirstSelectedItem or GetMap must not be held
    // across this call.
    m_coords.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        m_coords[i].SetSelected(shown[i]);
}

int CoordinateAxes::GetSelCount() const
{
    return int(std::count_if(m_coords.begin(), m_coords.end(),
                             [](const XMap& m) { return m.IsSelected(); }));
}

const XMap* CoordinateAxes::FirstSelectedItem() const
{
    const int i = FirstSelectedIndex();
    return i < 0 ? nullptr : &m_coords[size_t(i)];
}

int CoordinateAxes::FirstSelectedIndex() const
{
    for (size_t i = 0; i < m_coords.size(); ++i)
        if (m_coords[i].IsSelected()) return int(i);
    return npos;
}

// Returns how many maps changed state, not how many are selected; 0 means that nothing changed.
int CoordinateAxes::SelectAll()
{
    int n = 0;
    for (auto& m : m_coords)
        if (!m.IsSelected()) {
            m.SetSelected(true);
            ++n;
        }
    return n;
}

int CoordinateAxes::UnselectAll()
{
    int n = 0;
    for (auto& m : m_coords)
        if (m.IsSelected()) {
            m.SetSelected(false);
            ++n;
        }
    return n;
}

// Ranges.

void CoordinateAxes::SetDefaultRect(double x1, double y1, double x2, double y2)
{
    m_default = DRectangle(x1, y1, x2, y2);
    SetFlags(X_FIXED, x2 - x1 > 0);
    // The top of the rectangle holds the higher value, so a valid y range has y2 below y1. The
    // call (0, 100, 10, 0) has extents 10 and -100 and fixes both axes.
    SetFlags(Y_FIXED, y2 - y1 < 0);
    // MapInit prefers a zoomed range to the default one, so without this an existing zoom would
    // hide the new rectangle.
    Unscale();
}

// For an axis that is not fixed, the default rectangle follows the latest data; a fixed axis keeps
// the limits given to SetDefaultRect.
void CoordinateAxes::SetDataRect(const DRectangle& rect)
{
    if (!HasAllFlags(X_FIXED)) {
        m_default.Left() = rect.Left();
        m_default.Right() = rect.Right();
    }
    if (!HasAllFlags(Y_FIXED)) {
        m_default.Top() = rect.Top();
        m_default.Bottom() = rect.Bottom();
    }
}

double CoordinateAxes::CalcScaleDelta(double low, double high, double minimum)
{
    const double d = high - low;
    // An extent below 1e-10 yields 0 or 1e-11. Both fail the "step > 1e-10" test in MapInit, which
    // then leaves the range unrounded.
    if (std::fabs(d) < COORDAXES_MINDELTA) return 0.0;
    if (std::fabs(d) < 1e-10) return 1e-11;
    // When the minimum exceeds the whole extent, its own power of ten is the step: extent 250 with
    // minimum 300 gives 100.
    if (minimum > d) return ExpDouble(Decade(minimum));
    // A tenth of the extent's power of ten, but not less than the minimum: extent 250 gives 10, or
    // 25 with a minimum of 25.
    return std::max(ExpDouble(Decade(d)) * 0.1, minimum);
}

// Works in unit values, as the labels do. On a logarithmic axis the step is a difference of
// logarithms, so it counts in decades and not in units.
void CoordinateAxes::InitDelta(const XMap& map)
{
    const double xf = m_xFactor, yf = m_yFactor;
    const double x1 = map.DataLeft() / xf, x2 = map.DataRight() / xf;
    const double yl = map.DataBottom() / yf, yh = map.DataTop() / yf;
    if (m_flags & X_LINEAR)
        m_xScaleDelta = CalcScaleDelta(x1, x2, m_xMinDelta / xf);
    else if (m_flags & X_LOG)
        m_xScaleDelta = CalcScaleDelta(LogDouble(x1), LogDouble(x2), LogDouble(m_xMinDelta / xf));
    if (m_flags & Y_LINEAR)
        m_yScaleDelta = CalcScaleDelta(yl, yh, m_yMinDelta / yf);
    else if (m_flags & Y_LOG)
        m_yScaleDelta = CalcScaleDelta(LogDouble(yl), LogDouble(yh), LogDouble(m_yMinDelta / yf));
}

// The result is in characters and includes some spare ones. Without a step only the two end values
// are measured, with a larger reserve.
int CoordinateAxes::LabelWidth(double low, double high, double step) const
{
    if (step <= 0) {
        const int a = CNumber::Printf("%G", low).Len();
        const int b = CNumber::Printf("%G", high).Len();
        return std::max(a, b) + 3;
    }
    int longest = 0;
    // The labels a linear axis shows; bounded, whatever the range.
    double t = std::floor(low / step) * step;
    for (int n = 0; n < 10000 && t <= high; ++n, t += step) {
        // Repeated adding of a step like 0.1 can leave a tiny residue where zero is meant, which
        // "%G" prints as something like 2.77556E-17. Snapping to a whole number of steps keeps
        // that from widening the margin.
        const double v = std::round(t / step) * step;
        longest = std::max(longest, int(CNumber::Printf("%G", v).Len()));
    }
    return longest + 1;
}

// Mapping.

void CoordinateAxes::MapInit(SV::OutputDevice* device, const DRectangle& data, const Rect& view,
                             double xMinDelta, double yMinDelta)
{
    // Tile and 3D layouts, and the tile margins, apply only from two selected data sets upwards.
    const int selected = GetSelCount();
    // Must precede the choice of ranges, because the default rectangle updated here is the
    // fallback for a range without extent.
    SetDataRect(data);
    // The maps convert logarithmically exactly where the axis is logarithmic.
    m_main.SetFlags(MAP_LOG_X, (m_flags & X_LOG) != 0);
    m_main.SetFlags(MAP_LOG_Y, (m_flags & Y_LOG) != 0);

    Rect area = view;
    // With neither a view nor a device the area stays empty; the ranges and steps are still
    // computed.
    if (area.IsEmpty() && device) area = Rect(Point(0, 0), device->GetOutputSize());

    // Source ranges: a zoomed map keeps its own, a fixed axis the default
    // rectangle's, else the data; a range without extent falls back to the
    // default rectangle.
    double x1, x2, y1, y2;
    if (m_main.HasAllFlags(kZoomX)) {
        x1 = m_main.DataLeft();
        x2 = m_main.DataRight();
    } else if (HasAllFlags(X_FIXED)) {
        x1 = m_default.Left();
        x2 = m_default.Right();
    } else {
        x1 = data.Left();
        x2 = data.Right();
    }
    if (std::fabs(x2 - x1) < 1e-10) {
        x1 = m_default.Left();
        x2 = m_default.Right();
    }
    if (m_main.HasAllFlags(kZoomY)) {
        y1 = m_main.DataTop();
        y2 = m_main.DataBottom();
    } else if (HasAllFlags(Y_FIXED)) {
        y1 = m_default.Top();
        y2 = m_default.Bottom();
    } else {
        y1 = data.Top();
        y2 = data.Bottom();
    }
    if (std::fabs(y1 - y2) < 1e-10) {
        y1 = m_default.Top();
        y2 = m_default.Bottom();
    }

    m_xMinDelta = xMinDelta;
    m_yMinDelta = yMinDelta;
    // Without a device the character size of the last call remains in use. It starts at 0, which
    // makes all margins 0.
    if (device) {
        const Size a = device->GetTextSize("A");
        m_charWidth = a.Width();
        m_charHeight = a.Height();
    }

    // y: low y2, high y1.
    {
        const double f = m_yFactor;
        const double low = y2 / f, high = y1 / f;
        // Linear wins if both scale bits are set. With neither, the main map keeps its previous y
        // range.
        if (m_flags & Y_LINEAR) {
            const double step = CalcScaleDelta(low, high, yMinDelta / f);
            if (step > 1e-10) {
                // Rounding happens in units, so that the limits are round numbers in the labels,
                // and the factor then leads back to data values. With factor 1000, data from 130
                // to 2470 is 0.13 to 2.47, the step is 0.1, and the range becomes 100 to 2500.
                m_main.DataBottom() = FloorSteps(low / step) * step * f;
                m_main.DataTop() = CeilSteps(high / step) * step * f;
            } else {
                m_main.DataBottom() = y2;
                m_main.DataTop() = y1;
            }
            m_yScaleDelta = step;
        } else if (m_flags & Y_LOG) {
            // Same rounding, applied to the logarithms. For 20 to 3000 with factor 1 and minimum 1
            // they run from 1.301 to 3.477 in steps of 0.1, so the limits become 10^1.3 and
            // 10^3.5, about 19.95 and 3162.
            const double ll = LogDouble(low), lh = LogDouble(high);
            const double step = CalcScaleDelta(ll, lh, LogDouble(yMinDelta / f));
            if (step > 1e-10) {
                m_main.DataBottom() = ExpDouble(FloorSteps(ll / step) * step) * f;
                m_main.DataTop() = ExpDouble(CeilSteps(lh / step) * step) * f;
            } else {
                m_main.DataBottom() = y2;
                m_main.DataTop() = y1;
            }
            m_yScaleDelta = step;
        }
    }
    // x: low x1, high x2.
    {
        const double f = m_xFactor;
        const double low = x1 / f, high = x2 / f;
        if (m_flags & X_LINEAR) {
            const double step = CalcScaleDelta(low, high, xMinDelta / f);
            if (step > 1e-10) {
                m_main.DataLeft() = FloorSteps(low / step) * step * f;
                m_main.DataRight() = CeilSteps(high / step) * step * f;
            } else {
                // Too little extent for a step, so the limits go in exactly as chosen above.
                m_main.DataLeft() = x1;
                m_main.DataRight() = x2;
            }
            m_xScaleDelta = step;
        } else if (m_flags & X_LOG) {
            const double ll = LogDouble(low), lh = LogDouble(high);
            const double step = CalcScaleDelta(ll, lh, LogDouble(xMinDelta / f));
            if (step > 1e-10) {
                m_main.DataLeft() = ExpDouble(FloorSteps(ll / step) * step) * f;
                m_main.DataRight() = ExpDouble(CeilSteps(lh / step) * step) * f;
            } else {
                m_main.DataLeft() = x1;
                m_main.DataRight() = x2;
            }
            m_xScaleDelta = step;
        }
    }
    // Replaces the steps just stored, since widening can push the extent into the next power of
    // ten: 0.5 to 100.2 has step 1 and becomes 0 to 101, whose step is 10.
    InitDelta(m_main);

    // Margins for tic labels, arrows and titles.
    int n = 0;
    // Tiles can have different y ranges, so the longest label among the selected data sets decides
    // the common margin.
    if (m_mode == MODE_TILE && selected > 1) {
        for (const XMap& m : m_coords) {
            if (!m.IsSelected()) continue;
            const double low = m.DataBottom() / m_yFactor, high = m.DataTop() / m_yFactor;
            n = std::max(
                n, LabelWidth(low, high, CalcScaleDelta(low, high, yMinDelta / m_yFactor)) + 2);
        }
    } else {
        const double low = m_main.DataBottom() / m_yFactor, high = m_main.DataTop() / m_yFactor;
        n = LabelWidth(low, high, CalcScaleDelta(low, high, yMinDelta / m_yFactor)) + 2;
    }
    const int w = m_charWidth, h = m_charHeight;
    const int m = (m_flags & Y_LOG) ? n + 2 : n;
    // Only the first matching case counts, as the room for labels is the widest; tics come on top.
    // With 8-pixel characters and m at 6, labels and tics on the left take 48 + 8 = 56 pixels.
    int left = (m_flags & Y_LABELS_LEFT) ? m * w
               : (m_flags & Y_TITLE)     ? 3 * w
               : (m_flags & Y_AXIS_LEFT) ? w
                                         : 0;
    if (m_flags & Y_TICS_LEFT) left += w;
    int right = (m_flags & Y_LABELS_RIGHT)                   ? m * w
                : (m_flags & (X_ARROW_BOTTOM | X_ARROW_TOP)) ? 3 * w
                                                             : 0;
    if (m_flags & Y_TICS_RIGHT) right += w;
    int top = (m_flags & X_LABELS_TOP)                     ? 3 * h
              : (m_flags & (Y_ARROW_LEFT | Y_ARROW_RIGHT)) ? 2 * h
                                                           : 0;
    // A logarithmic x axis adds half a line at the top and the bottom, even on a side without
    // labels.
    if (m_flags & (X_LOG | X_LABELS_TOP)) top += h / 2;
    if (m_flags & Y_TEXT_SPACE) top += 2 * h;
    int bottom = (m_flags & X_LABELS_BOTTOM) ? 3 * h
                 : (m_flags & X_TITLE)       ? 2 * h
                 : (m_flags & X_AXIS_BOTTOM) ? h
                                             : 0;
    if (m_flags & (X_LOG | X_LABELS_BOTTOM)) bottom += h / 2;
    m_margins = Rect(S(left), S(top), S(right), S(bottom));

    Rect plot = area;
    if (!plot.IsEmpty()) {
        plot.Left() = S(area.Left() + left);
        plot.Top() = S(area.Top() + top);
        plot.Right() = S(area.Right() - right);
        plot.Bottom() = S(area.Bottom() - bottom);
    }
    m_main.ViewRect() = plot;
    m_main.ClipRect() = plot;
    // The clip area reaches one character beyond the plot, so what is drawn at the right edge is
    // not cut off there.
    if (!plot.IsEmpty()) m_main.ClipRight() = S(plot.Right() + w);
    m_main.MapInit();

    if (m_mode == MODE_TILE && selected > 1)
        LayoutTile();
    else if (m_mode == MODE_3D && selected > 1)
        Layout3D();
    else
        LayoutMultiple();

    // The layouts set only view and clip areas of the two outer maps. They need the main range and
    // flags as well, because the zoom methods convert device positions through them.
    m_top.DataRect() = m_main.DataRect();
    m_bottom.DataRect() = m_main.DataRect();
    m_top.SetAllFlags(m_main.GetAllFlags());
    m_bottom.SetAllFlags(m_main.GetAllFlags());
    m_main.MapInit();
}

// All selected data sets share the whole plot, so the top and bottom maps coincide. Tile and 3D
// modes also end up here when fewer than two sets are selected.
void CoordinateAxes::LayoutMultiple()
{
    m_top.ViewRect() = m_main.ViewRect();
    m_top.ClipRect() = m_main.ClipRect();
    m_bottom.ViewRect() = m_main.ViewRect();
    m_bottom.ClipRect() = m_main.ClipRect();
    for (int i = 0; i < GetCoordCount(); ++i)
        if (m_coords[size_t(i)].IsSelected()) MapInit(i, m_main.ViewRect());
}

void CoordinateAxes::LayoutTile()
{
    const Rect& plot = m_main.ViewRect();
    const int k = GetSelCount();
    const int h = m_charHeight;
    // Two text lines separate neighbouring tiles. With height 400, character height 10 and three
    // sets, each tile is (400 - 40) / 3 = 120 high, and the tops lie 140 apart. The caller ensures
    // that k is not zero.
    const int tile = (m_main.ViewHeight() - 2 * h * (k - 1)) / k;
    int top = plot.Top();
    bool first = true;
    Rect last;
    for (int i = 0; i < GetCoordCount(); ++i) {
        if (!m_coords[size_t(i)].IsSelected()) continue;
        const Rect r(plot.Left(), S(top), plot.Right(), S(top + tile - 1));
        MapInit(i, r);
        if (first) {
            m_top.ViewRect() = r;
            first = false;
        }
        last = r;
        top += tile + 2 * h;
    }
    m_bottom.ViewRect() = last;
    for (XMap* m : {&m_top, &m_bottom}) {
        m->ClipRect() = m->ViewRect();
        m->ClipRight() = S(m->ViewRight() + m_charWidth);
    }
}

void CoordinateAxes::Layout3D()
{
    const Rect& plot = m_main.ViewRect();
    const int W = m_main.ViewWidth(), H = m_main.ViewHeight();
    // The 3D point is the offset between front and back plane. For a plot of 400 by 200 and the
    // point (250, 500), dx and dy are both 100, which leaves planes of 300 by 100.
    const int dx = MulDivRound(W, m_3d.X(), 1000);
    const int dy = MulDivRound(H, m_3d.Y(), 1000);
    // Back plane touches the top and right edges, front plane the left and bottom.
    m_top.ViewRect() = Rect(S(plot.Left() + dx), plot.Top(), plot.Right(), S(plot.Bottom() - dy));
    m_bottom.ViewRect() =
        Rect(plot.Left(), S(plot.Top() + dy), S(plot.Right() - dx), plot.Bottom());
    for (XMap* m : {&m_top, &m_bottom}) {
        m->ClipRect() = m->ViewRect();
        m->ClipRight() = S(m->ViewRight() + m_charWidth);
    }
    // The sets between the planes, the first selected one nearest the front
    // (counted from the first one when the point lies outside).
    const int k = GetSelCount();
    // Set3DPoint never stores negative values, but Set3DPointRel and Set3DView take them
    // unchanged.
    const bool fromFirst = m_3d.X() < 0 || m_3d.Y() < 0;
    std::vector<int> order;
    for (int i = 0; i < GetCoordCount(); ++i)
        if (m_coords[size_t(i)].IsSelected()) order.push_back(i);
    // The loop below places the first entry nearest the back, so the order is reversed to bring
    // the first selected set to the front.
    if (!fromFirst) std::reverse(order.begin(), order.end());
    const Rect& back = m_top.ViewRect();
    for (int j = 0; j < int(order.size()); ++j) {
        // Each set sits in the middle of one of k equal slices of the depth: with two sets and dx
        // 100 the offsets are 25 and 75.
        const int ox = MulDivRound((2 * j + 1), dx, 2 * k);
        const int oy = MulDivRound((2 * j + 1), dy, 2 * k);
        MapInit(order[size_t(j)], Rect(S(back.Left() - ox), S(back.Top() + oy),
                                       S(back.Right() - ox), S(back.Bottom() + oy)));
    }
}

void CoordinateAxes::MapInit(int i, const Rect& rect)
{
    if (i < 0 || i >= GetCoordCount()) return;
    XMap& map = m_coords[size_t(i)];
    const bool tile = m_mode == MODE_TILE;
    // Saved before the flags are overwritten below. Only in tile mode does a data set keep its own
    // zoom; in other modes it is dropped here.
    const int32_t own = map.GetAllFlags() & (kZoomX | kZoomY);
    map.ViewRect() = rect;
    map.ClipRect() = rect;
    if (!rect.IsEmpty()) {
        map.ClipRight() = S(rect.Right() + m_charWidth);
        map.ClipTop() = S(rect.Top() - m_charHeight);
    }
    int32_t flags = m_main.GetAllFlags() & ~(kZoomX | kZoomY);
    if (tile) flags |= own;
    // An axis with its own zoom keeps its range, and the other one still follows the main map.
    // That is how tiles share x while differing in y.
    if (!(tile && (own & kZoomX))) {
        map.DataLeft() = m_main.DataLeft();
        map.DataRight() = m_main.DataRight();
    }
    if (!(tile && (own & kZoomY))) {
        map.DataTop() = m_main.DataTop();
        map.DataBottom() = m_main.DataBottom();
    }
    map.SetAllFlags(flags);
}

// Zoom.

void CoordinateAxes::Beep() const
{
    SV::Sound::Beep();
}

void CoordinateAxes::ScaleX(int a, int b, const CoordDragParam& param)
{
    if (m_main.ViewRect().IsEmpty() || m_main.ViewWidth() <= 0) return;
    // Matches the naming in the header, where top_index stands for the bottom map. Every other
    // index is measured against the top map.
    const XMap& ref = param.index == top_index ? m_bottom : m_top;
    double x1, x2;
    if (ref.ViewWidth() <= 0) {
        x1 = ref.DataLeft();
        x2 = ref.DataRight();
    } else {
        x1 = ref.ToDataX(a);
        // Guarantees at least one device pixel, so a drag that ends where it began still selects
        // the range from a to a + 1.
        x2 = std::max(ref.ToDataX(a + 1), ref.ToDataX(b));
    }
    if (std::fabs(x1 - x2) < 1e-10) {
        Beep();
        return;
    }
    m_main.DataLeft() = x1;
    m_main.DataRight() = x2;
    // Without this flag the next MapInit would replace the range by the fixed or data range.
    m_main.AddFlags(kZoomX);
}

void CoordinateAxes::ScaleY(int a, int b, const CoordDragParam& param)
{
    // Each tile has its own y axis, so the zoom goes to the data set that was hit. Negative
    // indexes, such as those of the two outer maps, zoom the main map instead.
    if (m_mode == MODE_TILE && GetSelCount() > 1 && param.index >= 0 &&
        param.index < GetCoordCount()) {
        const XMap& map = m_coords[size_t(param.index)];
        ScaleY(param.index, map.ToDataY(a), map.ToDataY(b));
        m_main.AddFlags(MAP_TILE_ZOOMED_Y);
        return;
    }
    const XMap& ref = param.index == top_index ? m_bottom : m_top;
    const double y2 = ref.ToDataY(a), y1 = ref.ToDataY(b);
    if (std::fabs(y1 - y2) < 1e-10) {
        Beep();
        return;
    }
    m_main.DataBottom() = y2;
    m_main.DataTop() = y1;
    m_main.AddFlags(kZoomY);
}

namespace {

bool ZoomX(XMap& map, double x1, double x2, double minDelta)
{
    if (std::fabs(x1 - x2) < 1e-10) return false;
    map.DataLeft() = x1;
    // A narrower selection is widened to the right: from 5 to 5.2 with a minimum of 1 gives 5 to
    // 6. The minimum is the one passed to the last MapInit.
    map.DataRight() = std::max(x2, x1 + minDelta);
    map.AddFlags(MAP_ZOOMED_X);
    return true;
}

bool ZoomY(XMap& map, double y2, double y1)
{
    if (std::fabs(y2 - y1) < 1e-10) return false;
    map.DataBottom() = y2;
    map.DataTop() = y1;
    map.AddFlags(MAP_ZOOMED_Y);
    return true;
}

} // namespace

void CoordinateAxes::ScaleX(double x1, double x2)
{
    if (!ZoomX(m_main, x1, x2, m_xMinDelta)) Beep();
}

void CoordinateAxes::ScaleY(double y2, double y1)
{
    if (!ZoomY(m_main, y2, y1)) Beep();
}

// A zoom set on a single data set survives the next layout only in tile mode; see the one-map
// MapInit. An index out of range is ignored without a beep.
void CoordinateAxes::ScaleX(int i, double x1, double x2)
{
    if (i < 0 || i >= GetCoordCount()) return;
    if (!ZoomX(m_coords[size_t(i)], x1, x2, m_xMinDelta)) Beep();
}

void CoordinateAxes::ScaleY(int i, double y2, double y1)
{
    if (i < 0 || i >= GetCoordCount()) return;
    if (!ZoomY(m_coords[size_t(i)], y2, y1)) Beep();
}

// Reports whether the main map was zoomed. The zoomed range stays in the map until the next
// MapInit chooses a new one.
bool CoordinateAxes::UnscaleX(int)
{
    const bool was = m_main.HasAllFlags(kZoomX);
    m_main.ClearFlags(kZoomX);
    return was;
}

bool CoordinateAxes::UnscaleY(int i)
{
    bool was = false;
    auto clear = [&was](XMap& m) {
        was |= m.HasAllFlags(kZoomY);
        m.ClearFlags(kZoomY);
    };
    const int selected = GetSelCount();
    // With several tiles the index picks the one to reset; with a single selected set the index
    // does not matter. The main map is reset in either case, and the result tells whether any of
    // the maps touched was zoomed.
    if (m_mode == MODE_TILE && selected > 1 && i >= 0 && i < GetCoordCount())
        clear(m_coords[size_t(i)]);
    else if (m_mode == MODE_TILE && selected == 1)
        clear(m_coords[size_t(FirstSelectedIndex())]);
    clear(m_main);
    return was;
}

// Clears the flags in unselected maps too, so a data set shown again later does not come back with
// an old zoom.
void CoordinateAxes::Unscale()
{
    for (auto& m : m_coords)
        m.ClearFlags(kZoomX | kZoomY);
    m_main.ClearFlags(kZoomX | kZoomY);
}

bool CoordinateAxes::IsZoomed() const
{
    if (m_mode == MODE_TILE && GetSelCount() > 1)
        return std::any_of(m_coords.begin(), m_coords.end(), [](const XMap& m) {
            return (m.GetAllFlags() & (kZoomX | kZoomY)) != 0;
        });
    return (m_main.GetAllFlags() & (kZoomX | kZoomY)) != 0;
}

// Storage.

void CoordinateAxes::RegistrateCoordinate(XLoadList* list, short, void*)
{
    // Registers the addresses of the members themselves. The digits, the 3D point and the maps of
    // the data sets are not part of it.
    list->Registrate(TAG_X_LABEL, &m_xLabel);
    list->Registrate(TAG_Y_LABEL, &m_yLabel);
    list->Registrate(TAG_X_UNIT, &m_xUnit);
    list->Registrate(TAG_Y_UNIT, &m_yUnit);
    list->Registrate(TAG_X_FACTOR, &m_xFactor);
    list->Registrate(TAG_Y_FACTOR, &m_yFactor);
    list->Registrate(TAG_FLAGS, &m_flags);
    list->Registrate(TAG_MODE, &m_mode);
    list->Registrate(TAG_DEFAULT_X1, &m_default.Left());
    list->Registrate(TAG_DEFAULT_Y1, &m_default.Top());
    list->Registrate(TAG_DEFAULT_X2, &m_default.Right());
    list->Registrate(TAG_DEFAULT_Y2, &m_default.Bottom());
    // The draw mode has no tag of its own; it is held in these flags.
    list->Registrate(TAG_MAP_FLAGS, m_main.GetpFlags());
}
