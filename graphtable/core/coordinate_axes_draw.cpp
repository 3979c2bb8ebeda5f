// Drawing and hit tests of the coordinate axes.
#include "graphtable/core/coordinate_axes.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rectangle_helpers.h"
#include "gui/draw_helpers.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;

// Alignment bits of the value labels.
constexpr unsigned kBelowCentred = 0x102;
constexpr unsigned kAboveCentred = 0x402;
constexpr unsigned kLeftOfCentred = 0x204;
constexpr unsigned kRightOfCentred = 0x201;
// Intervals of one axis at most (a guard; real axes have a few dozen).
constexpr int kMaxIntervals = 100000;

short DrawS(int v)
{
    return static_cast<short>(v);
}

// Saturates before the cast, because converting a double outside the short range is undefined. The
// negated first test also catches NaN, which becomes -32768; a value in range loses its fraction.
short DrawS(double v)
{
    if (!(v > -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<short>(v);
}

// The decade of a value; -10 for values at most 1e-10, bounded so that
// factors and ranges read from a damaged file cannot overflow it.
int Decade(double v, double f)
{
    // Written as a negated comparison so that NaN takes this way out too, and so that the
    // logarithm below is not taken of a value of zero or less.
    if (!(v > 1e-10)) return -10;
    // Adding 0.5 before floor rounds to the nearest decade, so the switch is near 3.16 and not at
    // 10. With f = 1, 20 gives floor(1.30 + 0.5) = 1 and 40 gives floor(1.60 + 0.5) = 2.
    const double e = std::floor(std::log10(v / f) + 0.5);
    // The bounds are applied while e is still a double, since an infinite or NaN result must not
    // reach the int cast. NaN fails the comparison and ends as -400.
    if (!(e > -400)) return -400;
    return e > 400 ? 400 : int(e);
}

void Line(SV::OutputDevice* d, int x1, int y1, int x2, int y2)
{
    d->DrawLine(Point(DrawS(x1), DrawS(y1)), Point(DrawS(x2), DrawS(y2)));
}

// A filled triangle in the pen's colour.
void Arrow(SV::OutputDevice* d, const SV::Pen& pen, Point a, Point b, Point c)
{
    // The fill brush is device state shared with later drawing, so the old one is kept and put
    // back after the polygon.
    const SV::Brush old = d->ChangeFillInBrush(SV::Brush(pen.GetColor()));
    const Point points[3] = {a, b, c};
    d->DrawPolygon(SV::Polygon(3, points));
    d->ChangeFillInBrush(old);
}

// The count of major steps (10 s) from 0 to the unit value u; bounded, as a
// label stride needs only its remainders.
long long MajorCount(double u, double s)
{
    // Rounding absorbs the floating point error of u: with s = 0.1, a u of 2.9999999 still counts
    // as major 3.
    const double n = std::round(u / (10 * s));
    // Out of range or NaN counts as 0, which every stride divides, so such a tic keeps its label.
    if (!(std::fabs(n) < 1e15)) return 0;
    return static_cast<long long>(n);
}

// The size of a tic label as DrawValue / DrawLogValue write it.
SV::T_SIZE<short> LabelSize(SV::OutputDevice& d, double label, bool log)
{
    // Linear labels, and exponents from -6 to 6 on a log axis, are measured as one plain number.
    // Other exponents are measured as "10" with the exponent beside it, raised by a third of its
    // height.
    if (!log || (label >= -6 && label <= 6))
        return d.GetTextSize(FormatValueLabel(log ? ExpDouble(label) : label));
    const SV::T_SIZE<short> ten = d.GetTextSize(SV::String("10"));
    const SV::T_SIZE<short> e = d.GetTextSize(CNumber::Printf("%G", label));
    return SV::T_SIZE<short>(DrawS(ten.Width() + e.Width()), DrawS(ten.Height() + e.Height() / 3));
}

} // namespace

// Tic positions.

int CoordinateAxes::GetXGap(const XMap& map, int e) const
{
    // Returns the step of k within a decade, where k stands for the multiple k + 1. The pixel
    // distance from 10 down to 9, 8 and 5 decides it, as multiples crowd most at the top of a
    // decade. With m_charWidth 80, d is 8; a decade 100 pixels wide puts 9 about 4.6 and 8 about
    // 9.7 pixels from the top, so the result is 2 and 1, 3, 5, 7, 9 get tics.
    const int d = std::max(m_charWidth / 10, 2);
    const double f = m_xFactor, p = ExpDouble(e);
    const int top = map.ToViewX(f * 10 * p);
    auto apart = [&](double k) { return std::abs(map.ToViewX(f * k * p) - top) >= d; };
    if (apart(9)) return 1;
    if (apart(8)) return 2;
    // A result of 10 exceeds the largest k of the callers' loops, so only the decade itself is
    // left.
    if (!apart(5)) return 10;
    return 5;
}

// The vertical counterpart of GetXGap, with the least distance taken from the character height.
int CoordinateAxes::GetYGap(const XMap& map, int e) const
{
    const int d = std::max(m_charHeight / 10, 2);
    const double f = m_yFactor, p = ExpDouble(e);
    const int top = map.ToViewY(f * 10 * p, 0);
    auto apart = [&](double k) { return std::abs(map.ToViewY(f * k * p, 0) - top) >= d; };
    if (apart(9)) return 1;
    if (apart(8)) return 2;
    if (!apart(5)) return 10;
    return 5;
}

// Changes s in place, so a caller must work out its first major afterwards. The result is the step
// between tics in units of s: 1 for all ten, 5 for majors and halves, 10 for majors only.
int CoordinateAxes::CheckXDelta(const XMap& map, double& s) const
{
    const double f = m_xFactor;
    // Refines once if fewer than two major intervals fit the range. For 0 to 15 with f = 1 and s =
    // 1 the ratio is 1.5, so s becomes 0.1 and majors fall on whole numbers.
    if (s > 1e-10 && std::fabs(map.DataRight() - map.DataLeft()) / (f * 10 * s) < 2) s /= 10;
    const int p = std::abs(int(map.ToViewCX(f * 10 * s)));
    // With m_charWidth 8, a major interval of 12 pixels gives 5 and one of 16 pixels or more gives
    // 1.
    return p < m_charWidth ? 10 : p < 2 * m_charWidth ? 5 : 1;
}

// Unlike CheckXDelta, this can move s either way and by several powers of ten: first coarser until
// a major interval is a character high, then finer if the range would hold too few tics.
int CoordinateAxes::CheckYDelta(const XMap& map, double& s) const
{
    const double f = m_yFactor;
    auto height = [&](double step) { return std::abs(int(map.ToViewCY(f * 10 * step))); };
    // The count limits the loop where the height stays at 0 however large the step grows.
    for (int n = 0; n < 40 && s < 1e300 && height(s) < m_charHeight; ++n)
        s *= 10;
    const double y1 = map.DataTop(), y2 = map.DataBottom();
    // Refines while the top lies below the first small step after the major at or below the
    // bottom. For 0 to 0.5 with f = 1 and s = 1 that step is at 1, so s becomes 0.1, whose step at
    // 0.1 is inside the range.
    for (int n = 0; n < 400 && s > 1e-10 && y1 < (std::floor(y2 / f / (10 * s)) * 10 * s + s) * f;
         ++n)
        s /= 10;
    // Measured after both loops, since the refinement may have made the major interval lower than
    // a character again; then only majors are kept.
    const int p = height(s);
    return p < m_charHeight ? 10 : p < 2 * m_charHeight ? 5 : 1;
}

// Appends the tics from left to right. A tic holds its data value, the label number (the exponent
// on a decade scale, otherwise the value divided by the factor), its kind (0 major, 5 half, 1
// other), whether it is logarithmic, and the major's number for LabelStride. The grid flag is set
// for grid lines, which may be limited to majors.
void CoordinateAxes::XTicList(const XMap& map, std::vector<Tic>& tics, bool grid) const
{
    double s = m_xScaleDelta;
    if (s < COORDAXES_MINDELTA) return;
    const double f = m_xFactor;
    const double x1 = map.DataLeft(), x2 = map.DataRight();
    // A tenth of a small step as tolerance, so that rounding does not drop a tic lying exactly on
    // the end of the range.
    double t = f * s / 10;
    const bool majorsOnly = grid && (m_flags & X_GRID_MAJOR);
    if (m_flags & X_LOG) {
        // The order matters: limits of 1e-10 or less are caught before the division and the
        // logarithm. A ratio of about 5 or more counts as wide: 10 to 60 gives 0.78, while 10 to
        // 40 gives 0.60 and goes on to linear tics. Decades are also tried when no linear step can
        // be found.
        const bool wide = x1 <= 1e-10 || x2 <= 1e-10 || std::log10(x2 / x1) >= 0.7 ||
                          CalcScaleDelta(x1 / f, x2 / f, m_xMinDelta / f) < COORDAXES_MINDELTA;
        if (wide) {
            const int e1 = Decade(x1, f), e2 = Decade(x2, f);
            // A wide range can still round to a single decade: with f = 1, 4 and 30 both give 1.
            // It then falls through to the linear tics below.
            if (e1 < e2) {
                // One gap serves all decades, since on a logarithmic scale they are equally wide.
                const int g = GetXGap(map, e1);
                for (int e = e1; e <= e2; ++e)
                    for (int k = 0; k < 9; k += g) { // k = 9 is the next decade
                        if (k && majorsOnly) continue;
                        const double v = (k + 1) * f * ExpDouble(e);
                        if (x1 <= v && v < x2 + t)
                            tics.push_back({v, double(e), k ? 1 : 0, true, e});
                    }
                return;
            }
        }
        // Too narrow for decades: linear tics, with a step in unit values
        // (the axis's scale delta counts decades).
        s = CalcScaleDelta(x1 / f, x2 / f, m_xMinDelta / f);
        // Reached without a usable step when the range was tried as decades only because no linear
        // step exists; the list then stays empty.
        if (s < COORDAXES_MINDELTA) return;
        t = f * s / 10;
    }
    // Must come before major is computed, as it may make s ten times smaller.
    const int m = CheckXDelta(map, s);
    // The last major at or below the left end: x1 = 37 with f = 1 and s = 1 gives 30. The tics
    // from 30 to 36 are then sorted out by the range test in the loop.
    double major = std::floor(x1 / f / (10 * s)) * 10 * s;
    if (x2 + t < f * major) return;
    // The fixed limit also ends the loop when major is so large that adding 10 * s no longer
    // changes it.
    for (int n = 0; n < kMaxIntervals; ++n) {
        // Snaps to a whole multiple of s at each interval, so the error from repeatedly adding 10
        // * s does not build up in positions and labels.
        double u = std::round(major / s) * s;
        for (int k = 0; k < 10; k += m, u += m * s) {
            if (k && majorsOnly) continue;
            const double pos = f * u;
            // Only majors get the tolerance below on the grid.
            const double lower = (k == 0 || !grid) ? x1 - t : x1;
            if (pos >= lower && pos < x2 + t)
                tics.push_back({pos, u, k == 0 ? 0 : k == 5 ? 5 : 1, false, MajorCount(u, s)});
        }
        major += 10 * s;
        if (f * major > x2 + t) break;
    }
}

// Works like XTicList from the bottom up, but the top end is inclusive and linear tics get no
// tolerance at the low end, whether for the grid or not.
void CoordinateAxes::YTicList(const XMap& map, std::vector<Tic>& tics, bool grid) const
{
    double s = m_yScaleDelta;
    if (s < COORDAXES_MINDELTA) return;
    const double f = m_yFactor;
    const double low = map.DataBottom(), high = map.DataTop();
    double t = f * s / 10;
    const bool majorsOnly = grid && (m_flags & Y_GRID_MAJOR);
    if (m_flags & Y_LOG) {
        // The same test as for x: non-positive limits must be ruled out before the ratio and its
        // logarithm are formed.
        const bool wide = low <= 1e-10 || high <= 1e-10 || std::log10(high / low) >= 0.7 ||
                          CalcScaleDelta(low / f, high / f, m_yMinDelta / f) < COORDAXES_MINDELTA;
        if (wide) {
            const int e1 = Decade(low, f), e2 = Decade(high, f);
            if (e1 < e2) {
                const int g = GetYGap(map, e1);
                for (int e = e1; e <= e2; ++e)
                    for (int k = 0; k < 9; k += g) { // k = 9 is the next decade
                        if (k && majorsOnly) continue;
                        const double v = (k + 1) * f * ExpDouble(e);
                        if (low <= v && v <= high + t)
                            tics.push_back({v, double(e), k ? 1 : 0, true, e});
                    }
                return;
            }
        }
        // Too narrow for decades: linear tics, with a step in unit values
        // (the axis's scale delta counts decades).
        s = CalcScaleDelta(low / f, high / f, m_yMinDelta / f);
        if (s < COORDAXES_MINDELTA) return;
        t = f * s / 10;
    }
    // May make s larger as well as smaller, so the first major is computed only after it.
    const int m = CheckYDelta(map, s);
    double major = std::floor(low / f / (10 * s)) * 10 * s;
    if (high + t < f * major) return;
    for (int n = 0; n < kMaxIntervals; ++n) {
        // As in XTicList, u restarts from a rounded multiple of s, which keeps summing errors out
        // of the labels.
        double u = std::round(major / s) * s;
        for (int k = 0; k < 10; k += m, u += m * s) {
            if (k && majorsOnly) continue;
            const double pos = f * u;
            if (pos >= low && pos <= high + t)
                tics.push_back({pos, u, k == 0 ? 0 : k == 5 ? 5 : 1, false, MajorCount(u, s)});
        }
        major += 10 * s;
        if (f * major > high + t) break;
    }
}

// Gives the pixel columns of the grid lines and returns their number. Earlier contents of out are
// dropped, so DrawGrid can use one vector for both axes.
int CoordinateAxes::GetXTics(std::vector<short>& out, const XMap& map) const
{
    out.clear();
    std::vector<Tic> tics;
    XTicList(map, tics, true);
    // More lines than pixel columns could not be told apart, so the list is cut there; a negative
    // width counts as 0 and gives none.
    const size_t most = size_t(std::max<int>(map.ViewWidth(), 0));
    for (const Tic& t : tics) {
        if (out.size() >= most) break;
        out.push_back(map.ToViewX(t.value));
    }
    return int(out.size());
}

int CoordinateAxes::GetYTics(std::vector<short>& out, const XMap& map) const
{
    out.clear();
    std::vector<Tic> tics;
    YTicList(map, tics, true);
    const size_t most = size_t(std::max<int>(map.ViewHeight(), 0));
    for (const Tic& t : tics) {
        if (out.size() >= most) break;
        out.push_back(map.ToViewY(t.value, 0));
    }
    return int(out.size());
}

// Drawing.

void CoordinateAxes::Draw(SV::OutputDevice* device, const SV::Pen* pens)
{
    // pens must hold at least two entries: the first draws axes, tics and titles, the second the
    // grid.
    if (!device || !pens) return;
    // Tiles and planes need at least two selected sets; with fewer, the main map is drawn whatever
    // the mode. Check chooses its hit test by the same rule.
    const int selected = GetSelCount();
    if (selected > 1 && m_mode == MODE_TILE)
        DrawTile(device, pens);
    else if (selected > 1 && m_mode == MODE_3D)
        Draw3D(device, pens);
    else
        Draw(device, m_main, pens, false);
}

void CoordinateAxes::Draw(SV::OutputDevice* device, const XMap& map, const SV::Pen* pens,
                          bool threeD)
{
    if (!device || !pens) return;
    const int W = map.ViewWidth(), H = map.ViewHeight();
    const int w = m_charWidth, h = m_charHeight;
    const bool xRange = std::fabs(map.DataRight() - map.DataLeft()) > 1e-10;
    const bool yRange = std::fabs(map.DataTop() - map.DataBottom()) > 1e-10;
    // The perspective point is in thousandths of the main view and y grows downwards: m_3d.X() =
    // 200 in a view 500 wide shifts by -100, to the left, and a positive Y shifts down.
    const Point offset(DrawS(-(m_3d.X() * m_main.ViewWidth() / 1000)),
                       DrawS(m_3d.Y() * m_main.ViewHeight() / 1000));
    if (threeD) {
        // The grid goes first so that axes and tics are drawn over it. Only the perspective case
        // passes the offset, which adds the lines leading from the back plane to the front.
        if (std::max(w, 1) < W && std::max(h, 1) < H) DrawGrid(device, map, pens[1], &offset);
    } else if (w < W && h < H && xRange && yRange) {
        DrawGrid(device, map, pens[1], nullptr);
    }
    // Axes need only a view with some area, while tics also need a data range to be placed in.
    if (!map.ViewRect().IsEmpty()) DrawAxes(device, map, pens[0], threeD ? &offset : nullptr);
    if (w < W && H > 0 && xRange) DrawXTics(device, map, pens[0]);
    if (h < H && W > 0 && yRange) DrawYTics(device, map, pens[0]);
}

void CoordinateAxes::DrawAxes(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                              const Point* offset3D)
{
    const int L = map.ViewLeft(), T = map.ViewTop(), R = map.ViewRight(), B = map.ViewBottom();
    const int w = m_charWidth, h = m_charHeight;
    const SV::Pen oldPen = device->ChangePen(pen);
    // Tests that all the given bits are set, so an arrow flag without its line flag draws nothing.
    auto has = [this](int32_t bits) { return (m_flags & bits) == bits; };

    // x axes with arrow heads to the right.
    for (int edge = 0; edge < 2; ++edge) {
        const int y = edge == 0 ? B : T;
        const int32_t line = edge == 0 ? X_AXIS_BOTTOM : X_AXIS_TOP;
        const int32_t arrow = edge == 0 ? X_ARROW_BOTTOM : X_ARROW_TOP;
        if (has(line | arrow)) {
            // The shaft runs on to the base of the head. With h = 12 it ends 4 pixels right of the
            // plot and the tip is at 12.
            Line(device, L, y, R + h / 3, y);
            Arrow(device, pen, Point(DrawS(R + h / 3), DrawS(y - w / 2)),
                  Point(DrawS(R + h), DrawS(y)), Point(DrawS(R + h / 3), DrawS(y + w / 2)));
        } else if (has(line)) {
            Line(device, L, y, R, y);
        }
    }
    if (has(X_TITLE)) {
        const SV::String title = GetXLabel();
        const int tw = device->GetTextWidth(title);
        device->DrawText(
            Point(DrawS((L + R) / 2 - tw / 2), DrawS(B + m_margins.Bottom() - 1.2 * h)), title);
    }
    // y axes with arrow heads upward.
    for (int edge = 0; edge < 2; ++edge) {
        const int x = edge == 0 ? L : R;
        const int32_t line = edge == 0 ? Y_AXIS_LEFT : Y_AXIS_RIGHT;
        const int32_t arrow = edge == 0 ? Y_ARROW_LEFT : Y_ARROW_RIGHT;
        if (has(line | arrow)) {
            // The shaft ends slightly inside the head here: with h = 12 it reaches 6 pixels above
            // the plot, the head's base is at 4 and its tip at 12.
            Line(device, x, B, x, T - h / 2);
            Arrow(device, pen, Point(DrawS(x - w / 2), DrawS(T - h / 3)),
                  Point(DrawS(x), DrawS(T - h)), Point(DrawS(x + w / 2), DrawS(T - h / 3)));
        } else if (has(line)) {
            Line(device, x, B, x, T);
        }
    }
    if (has(Y_TITLE)) {
        const SV::String title = GetYLabel();
        SV::Font font = device->GetFont();
        const int tw = device->GetTextWidth(title);
        font.ChangeLineOrientation(899);
        const SV::Font old = device->ChangeFont(font);
        // The turned text runs upwards, so it starts half its length below the middle of the plot
        // to be centred.
        device->DrawText(Point(DrawS(L - m_margins.Left() + w / 2), DrawS((T + B + tw) / 2)),
                         title);
        device->ChangeFont(old);
    }
    // The offset serves only as a switch here; the end points come from m_bottom and m_top.
    if (offset3D) {
        // Lines between the planes and the handle of the perspective point.
        const Rect& front = m_bottom.ViewRect();
        const Rect& back = m_top.ViewRect();
        device->DrawLine(front.BottomLeft(), back.BottomLeft());
        device->DrawLine(front.TopLeft(), back.TopLeft());
        device->DrawLine(front.BottomRight(), back.BottomRight());
        const SV::Brush old = device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        // The null brush leaves the handle as an outline. It is centred on the lower left corner
        // of the map being drawn, which is m_top when Draw3D calls.
        device->DrawRect(Rect(DrawS(L - 2), DrawS(B - 2), DrawS(L + 2), DrawS(B + 2)));
        device->ChangeFillInBrush(old);
    }
    device->ChangePen(oldPen);
}

// Finds the smallest stride at which no two neighbouring major labels come closer than gap. The
// tics must be in axis order, as each label is compared only with the last one kept.
long long CoordinateAxes::LabelStride(SV::OutputDevice& device, const std::vector<Tic>& tics,
                                      const XMap& map, bool xAxis, int gap)
{
    struct Box
    {
        long long major;
        int centre, extent;
    };
    std::vector<Box> boxes;
    for (const Tic& t : tics) {
        if (t.kind != 0) continue;
        const SV::T_SIZE<short> size = LabelSize(device, t.label, t.log);
        boxes.push_back({t.major, xAxis ? map.ToViewX(t.value) : map.ToViewY(t.value, 0),
                         xAxis ? size.Width() : size.Height()});
    }
    // Strides 1, 2, 5, 10, 20, 50, ...: labels stay on round values.
    static constexpr int kSteps[3] = {1, 2, 5};
    // k runs through the three steps, and decade grows tenfold each time k returns to 0.
    for (long long decade = 1, k = 0; decade < (1LL << 50); k = (k + 1) % 3, decade *= k ? 1 : 10) {
        const long long stride = decade * kSteps[k];
        bool apart = true;
        const Box* last = nullptr;
        for (const Box& b : boxes) {
            // Counting from major 0 and not from the first visible tic keeps the same values
            // labelled when the view is moved.
            if (b.major % stride != 0) continue;
            // Labels are centred on their tics, so half of each extent lies between them. For
            // labels 30 wide and a gap of 8, centres need 38 pixels: majors 20 apart fail at
            // stride 1 and pass at stride 2.
            if (last && std::abs(b.centre - last->centre) < (b.extent + last->extent) / 2 + gap) {
                apart = false;
                break;
            }
            last = &b;
        }
        if (apart) return stride;
    }
    // Larger than any count MajorCount returns, so only major 0 would keep its label.
    return 1LL << 50;
}

void CoordinateAxes::DrawXTics(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen)
{
    // Labels belong to tics: without a tic flag for either edge, the label flags have no effect.
    if (!(m_flags & (X_TICS_BOTTOM | X_TICS_TOP)) || m_xScaleDelta < COORDAXES_MINDELTA) return;
    std::vector<Tic> tics;
    // Passing false keeps the minor tics even if the grid is limited to majors.
    XTicList(map, tics, false);
    const int T = map.ViewTop(), B = map.ViewBottom(), h = m_charHeight;
    const SV::Pen oldPen = device->ChangePen(pen);
    // Measuring text is skipped when no labels are wanted. The gap of a character width keeps
    // neighbouring numbers from reading as one.
    const long long stride =
        (m_flags & (X_LABELS_BOTTOM | X_LABELS_TOP))
            ? LabelStride(*device, tics, map, true, std::max<int>(m_charWidth, 1))
            : 1;
    for (const Tic& t : tics) {
        const int x = map.ToViewX(t.value);
        // With h = 12 the lengths are 8 for majors, 6 for halves and 4 for the rest; labels start
        // where a major tic ends.
        const int len = t.kind == 0 ? 2 * h / 3 : t.kind == 5 ? h / 2 : h / 3;
        if (m_flags & X_TICS_BOTTOM) Line(device, x, B, x, B + len);
        if (m_flags & X_TICS_TOP) Line(device, x, T, x, T - len);
        if (t.kind != 0 || t.major % stride != 0) continue;
        auto label = [&](int y, unsigned align) {
            const Point p(DrawS(x), DrawS(y));
            if (t.log)
                DrawLogValue(*device, p, t.label, align);
            else
                DrawValue(*device, p, t.label, align);
        };
        if (m_flags & X_LABELS_BOTTOM) label(B + 2 * h / 3, kBelowCentred);
        if (m_flags & X_LABELS_TOP) label(T - 2 * h / 3, kAboveCentred);
    }
    device->ChangePen(oldPen);
}

void CoordinateAxes::DrawYTics(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen)
{
    if (!(m_flags & (Y_TICS_LEFT | Y_TICS_RIGHT)) || m_yScaleDelta < COORDAXES_MINDELTA) return;
    std::vector<Tic> tics;
    YTicList(map, tics, false);
    const int L = map.ViewLeft(), R = map.ViewRight(), w = m_charWidth;
    const SV::Pen oldPen = device->ChangePen(pen);
    // No gap is asked for here: stacked labels may touch, but their heights must not overlap.
    const long long stride = (m_flags & (Y_LABELS_LEFT | Y_LABELS_RIGHT))
                                 ? LabelStride(*device, tics, map, false, 0)
                                 : 1;
    for (const Tic& t : tics) {
        const int y = map.ToViewY(t.value, 0);
        const int len = t.kind == 0 ? w : t.kind == 5 ? 2 * w / 3 : w / 2;
        if (m_flags & Y_TICS_LEFT) Line(device, L, y, L - len, y);
        if (m_flags & Y_TICS_RIGHT) Line(device, R, y, R + len, y);
        if (t.kind != 0 || t.major % stride != 0) continue;
        auto label = [&](int x, unsigned align) {
            const Point p(DrawS(x), DrawS(y));
            if (t.log)
                DrawLogValue(*device, p, t.label, align);
            else
                DrawValue(*device, p, t.label, align);
        };
        if (m_flags & Y_LABELS_LEFT) label(L - w, kLeftOfCentred);
        if (m_flags & Y_LABELS_RIGHT) label(R + w, kRightOfCentred);
    }
    device->ChangePen(oldPen);
}

void CoordinateAxes::DrawGrid(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                              const Point* offset3D)
{
    const int L = map.ViewLeft(), T = map.ViewTop(), R = map.ViewRight(), B = map.ViewBottom();
    const int ox = offset3D ? offset3D->X() : 0, oy = offset3D ? offset3D->Y() : 0;
    const bool offset = ox != 0 || oy != 0;
    const SV::Pen oldPen = device->ChangePen(pen);
    std::vector<short> pos;
    if ((m_flags & X_GRID) && map.ViewWidth() > 0) {
        GetXTics(pos, map);
        auto at = [&](int x) {
            if (offset) Line(device, x, B, x + ox, B + oy);
            Line(device, x, B, x, T);
        };
        // The plot's edges get a line even where no tic falls; a tic lying on an edge is simply
        // drawn over it again.
        at(L);
        for (short x : pos)
            at(x);
        at(R);
    }
    if ((m_flags & Y_GRID) && map.ViewHeight() > 0) {
        GetYTics(pos, map);
        auto at = [&](int y) {
            // Continues the line from the plane's left edge by the offset, as the x grid does from
            // its bottom edge.
            if (offset) Line(device, L, y, L + ox, y + oy);
            Line(device, L, y, R, y);
        };
        at(B);
        for (short y : pos)
            at(y);
        at(T);
    }
    device->ChangePen(oldPen);
}

// Draw and DrawAxes read their switches from m_flags, so the member itself is changed for each
// step and must be restored before returning.
void CoordinateAxes::DrawTile(SV::OutputDevice* device, const SV::Pen* pens)
{
    const int32_t saved = m_flags;
    const int32_t xTexts = X_LABELS_BOTTOM | X_LABELS_TOP | X_TITLE;
    m_flags &= ~(xTexts | Y_TITLE);
    // The last selected tile has to be known in advance, because the loop below decides on the x
    // texts before drawing each tile.
    int last = npos;
    for (int i = 0; i < GetCoordCount(); ++i)
        if (m_coords[size_t(i)].IsSelected()) last = i;
    for (int i = 0; i < GetCoordCount(); ++i) {
        const XMap& map = m_coords[size_t(i)];
        if (!map.IsSelected()) continue;
        InitDelta(map);
        // Only the lowest tile carries the x labels and the x title.
        if (i == last) m_flags |= saved & xTexts;
        Draw(device, map, pens, false);
    }
    // One y title serves the whole stack. With Y_TITLE as the only flag, DrawAxes on the main map
    // writes it without drawing the axes again.
    if (saved & Y_TITLE) {
        m_flags = Y_TITLE;
        DrawAxes(device, m_main, pens[0], nullptr);
    }
    // InitDelta was last run for a tile, so it is run again for the main map, which other methods
    // use.
    InitDelta(m_main);
    m_flags = saved;
}

// A negative index selects the back plane; all sets share one mask, whatever their index.
int32_t CoordinateAxes::AxesFlags3D(int i)
{
    if (i < 0) return 0x1A2F1A2F;
    return 0x40004;
}

void CoordinateAxes::Draw3D(SV::OutputDevice* device, const SV::Pen* pens)
{
    const int32_t saved = m_flags;
    // The added bits take part in every mask whether the user set them or not. The masks of the
    // sets and of the front plane let 0x40004 of them through, that of the back plane all of
    // 0xC000C.
    const int32_t extended = saved | 0xC000C;
    // Back plane with its grid, the sets' planes, then the front plane.
    m_flags = extended & AxesFlags3D(-1);
    // Only the back plane is drawn with threeD set, so the connecting lines and the handle appear
    // once and beneath the later planes.
    Draw(device, m_top, pens, true);
    for (int i = 0; i < GetCoordCount(); ++i) {
        const XMap& map = m_coords[size_t(i)];
        if (!map.IsSelected()) continue;
        m_flags = extended & AxesFlags3D(i);
        Draw(device, map, pens, false);
    }
    m_flags = extended & 0x21172117;
    Draw(device, m_bottom, pens, false);
    m_flags = saved;
}

// Writes nothing with fewer than two selected sets or in the overlaid mode. Tiles get the text
// above their upper left corner, while planes get it ending at their left edge.
void CoordinateAxes::DrawLabel(SV::OutputDevice* device, const XMap& map, const SV::String& text)
{
    if (!device || GetSelCount() <= 1) return;
    if (m_mode == MODE_TILE)
        device->DrawText(
            Point(DrawS(map.ViewLeft() + m_charWidth), DrawS(map.ViewTop() - m_charHeight)), text);
    else if (m_mode == MODE_3D)
        device->DrawText(Point(DrawS(map.ViewLeft() - device->GetTextWidth(text)),
                               DrawS(map.ViewTop() - m_charHeight)),
                         text);
}

// Returns the upper end of the last line drawn, or (0, 0) if none was. An index of 0 or more
// limits the line to that set; a negative one draws it in all selected sets or in the main map.
CoordinateAxes::Point CoordinateAxes::DrawVerticalLine(SV::OutputDevice* device, int32_t x,
                                                       int index)
{
    Point end(0, 0);
    if (!device) return end;
    device->Push();
    auto line = [&](const XMap& map) {
        device->ChangeClipRegion(SV::Region(map.ClipRect()));
        const short px = map.ToViewX(double(x));
        device->DrawLine(Point(px, map.ViewBottom()), Point(px, map.ViewTop()));
        end = Point(px, map.ViewTop());
    };
    const int selected = GetSelCount();
    if (index >= 0) {
        // An index past the end or a set that is not selected draws nothing.
        if (index < GetCoordCount() && m_coords[size_t(index)].IsSelected())
            line(m_coords[size_t(index)]);
    } else if (m_mode != MODE_MULTIPLE && selected > 1) {
        for (const XMap& map : m_coords)
            if (map.IsSelected()) line(map);
        if (m_mode == MODE_3D) {
            // The clip region still belongs to the last set, and the line joining the front and
            // back planes runs outside it.
            device->ChangeClipRegion();
            device->DrawLine(Point(m_bottom.ToViewX(double(x)), m_bottom.ViewBottom()),
                             Point(m_top.ToViewX(double(x)), m_top.ViewBottom()));
        }
    } else {
        line(m_main);
    }
    device->Pop();
    return end;
}

// Clips to the plot itself, where the overload with an index uses the map's clip rectangle. A null
// text gives lines only.
void CoordinateAxes::DrawVerticalLine(SV::OutputDevice* device, int32_t x, const char* text)
{
    if (!device) return;
    device->Push();
    bool first = true;
    auto line = [&](const XMap& map) {
        device->ChangeClipRegion(SV::Region(map.ViewRect()));
        const short px = map.ToViewX(double(x));
        device->DrawLine(Point(px, map.ViewBottom()), Point(px, map.ViewTop()));
        if (first && text) {
            // The text may reach beyond the plot, so clipping is lifted for it; the next map sets
            // its own region again. Only the first line is labelled.
            device->ChangeClipRegion();
            DrawAlignText(*device, Point(DrawS(px + 3), map.ViewTop()), SV::String(text), 0x4000);
            first = false;
        }
    };
    if (m_mode != MODE_MULTIPLE && GetSelCount() > 1) {
        for (const XMap& map : m_coords)
            if (map.IsSelected()) line(map);
    } else {
        line(m_main);
    }
    device->Pop();
}

// Hit tests.

CoordDragParam CoordinateAxes::Check(const Point& p, bool withTics) const
{
    // Without a usable plot nothing can be hit. The negated comparison also refuses a NaN range.
    if (m_main.ViewRect().IsEmpty() || m_main.ViewWidth() < 2 ||
        !(m_main.DataRight() - m_main.DataLeft() > 0))
        return CoordDragParam(COORD_DRAG_NONE, npos);
    const int selected = GetSelCount();
    if (selected > 1 && m_mode == MODE_TILE) return CheckTile(p, withTics);
    if (selected > 1 && m_mode == MODE_3D) return Check3D(p, withTics);
    return CheckMulti(p, withTics);
}

// Tests the strips beside the plot, one character high for x and two wide for y, and only where
// tics are shown. Where strips meet, the order of the tests decides. In perspective, bottom and
// left belong to the front plane, top and right to the back.
short CoordinateAxes::CheckTics(const Point& p, const Rect& upper, const Rect& lower,
                                bool rightFromUpper) const
{
    const int w = m_charWidth, h = m_charHeight;
    if ((m_flags & X_TICS_BOTTOM) && PtBelowRect(p, lower, h)) return COORD_DRAG_BOTTOM;
    if ((m_flags & X_TICS_TOP) && PtAboveRect(p, upper, h)) return COORD_DRAG_TOP;
    if ((m_flags & Y_TICS_LEFT) && PtLeftBesideRect(p, lower, 2 * w)) return COORD_DRAG_LEFT;
    if ((m_flags & Y_TICS_RIGHT) && PtRightBesideRect(p, rightFromUpper ? upper : lower, 2 * w))
        return COORD_DRAG_RIGHT;
    return COORD_DRAG_NONE;
}

short CoordinateAxes::Check3DPoint(const Point& p) const
{
    const Point q = Get3DPoint();
    // Reaches 4 pixels each way, beyond the drawn outline of 2, so the small handle is easier to
    // grab.
    return std::abs(p.X() - q.X()) <= 4 && std::abs(p.Y() - q.Y()) <= 4 ? COORD_DRAG_3D
                                                                        : COORD_DRAG_NONE;
}

CoordDragParam CoordinateAxes::CheckMulti(const Point& p, bool withTics) const
{
    const Rect& plot = m_main.ViewRect();
    if (withTics) {
        // Callers test the code for being nonzero, so this relies on COORD_DRAG_NONE being 0.
        const short code = CheckTics(p, plot, plot, false);
        if (code) return CoordDragParam(code, npos);
    }
    return CoordDragParam(plot.IsInside(p) ? COORD_DRAG_INSIDE : COORD_DRAG_NONE, npos);
}

CoordDragParam CoordinateAxes::CheckTile(const Point& p, bool withTics) const
{
    // The first match wins: a point in the tic strip of one tile counts for that tile even if it
    // also lies inside a later one.
    for (int i = 0; i < GetCoordCount(); ++i) {
        const XMap& map = m_coords[size_t(i)];
        if (!map.IsSelected()) continue;
        if (withTics) {
            const short code = CheckTics(p, map.ViewRect(), map.ViewRect(), false);
            if (code) return CoordDragParam(code, short(i));
        }
        if (map.ViewRect().IsInside(p)) return CoordDragParam(COORD_DRAG_INSIDE, short(i));
    }
    return CoordDragParam(COORD_DRAG_NONE, npos);
}

CoordDragParam CoordinateAxes::Check3D(const Point& p, bool withTics) const
{
    if (withTics) {
        const short code = CheckTics(p, m_top.ViewRect(), m_bottom.ViewRect(), true);
        if (code) return CoordDragParam(code, top_index);
        // The handle is tested after the tics but before the plane, as its square overlaps other
        // areas. The single sets are not tried in this branch.
        if (Check3DPoint(p)) return CoordDragParam(COORD_DRAG_3D, npos);
        if (m_bottom.ViewRect().IsInside(p)) return CoordDragParam(COORD_DRAG_INSIDE, top_index);
        return CoordDragParam(COORD_DRAG_NONE, npos);
    }
    // Without tics the sets come before the outer planes, and the lowest index wins where they
    // overlap.
    for (int i = 0; i < GetCoordCount(); ++i) {
        const XMap& map = m_coords[size_t(i)];
        if (map.IsSelected() && map.ViewRect().IsInside(p))
            return CoordDragParam(COORD_DRAG_INSIDE, short(i));
    }
    // The index names run opposite to the members: a hit in m_bottom, the front plane, reports
    // top_index, and one in m_top reports bottom_index.
    if (m_bottom.ViewRect().IsInside(p)) return CoordDragParam(COORD_DRAG_INSIDE, top_index);
    if (m_top.ViewRect().IsInside(p)) return CoordDragParam(COORD_DRAG_INSIDE, bottom_index);
    return CoordDragParam(COORD_DRAG_NONE, npos);
}
