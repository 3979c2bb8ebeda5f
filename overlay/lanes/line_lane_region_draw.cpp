// Hit tests, band geometry and drawing of straight lane regions.
#include "overlay/lanes/line_lane_region.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rounding.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

// The upper 16 bits of a hit code hold an index and the lower 16 the kind of hit. Here the kind is
// 0, which is what IsNear looks for.
constexpr int32_t kNoHit = int32_t(0xFFFF0000u);
// Carries the same kind, 10, as a hit on a segment's band, but with 0xFFFF in place of a segment
// index.
constexpr int32_t kBetween = int32_t(0xFFFF000Au);

// (v - u) × (p - u), exact for any 32-bit coordinates.
__int128 Side(const T_POINT<int32_t>& p, const T_POINT<int32_t>& u, const T_POINT<int32_t>& v)
{
    // The difference of two 32-bit coordinates can need 33 bits, so a product of two can exceed
    // 64. One factor is therefore widened to 128 bits before the multiplication, not after it.
    return __int128(int64_t(v.Y()) - u.Y()) * (int64_t(p.X()) - u.X()) -
           __int128(int64_t(v.X()) - u.X()) * (int64_t(p.Y()) - u.Y());
}

// The sign tells on which side of the line through u and v the point lies, and the magnitude is
// its distance from that line times the length of v - u, which Distance divides out again.
double Side(const DPoint& p, const DPoint& u, const DPoint& v)
{
    return (v.Y() - u.Y()) * (p.X() - u.X()) - (v.X() - u.X()) * (p.Y() - u.Y());
}

// A value of 0, a point exactly on a line, is on neither side. The hit tests reject only on true,
// so points on a border count as inside.
template <class T> bool StrictlySameSide(T a, T b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

// Clips the end with x (or y) outside [lo, hi] onto the border; false when
// both ends lie beyond the same border.
bool ClipAxis(double& x1, double& y1, double& x2, double& y2, double lo, double hi)
{
    // Ordering the ends lets the code below compare only x1 with lo and only x2 with hi. The swap
    // reaches the caller through the references, so the segment may come back reversed.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x2 < lo || x1 > hi) return false;
    // Both cuts interpolate between the unclipped ends, so the second does not build on the first.
    // For (0,0) to (10,20) with lo 5 and hi 8 the ends become (5,10) and (8,16).
    const double ax = x1, ay = y1, bx = x2, by = y2;
    if (ax < lo) {
        y1 = LinearInt(ax, bx, ay, by, lo);
        x1 = lo;
    }
    if (bx > hi) {
        y2 = LinearInt(ax, bx, ay, by, hi);
        x2 = hi;
    }
    return true;
}

} // namespace

// The first match in lane order wins, and both nodes of a segment are tried before its band. A hit
// on node 2 gives 0x00020009, one on the band of segment 2 gives 0x0002000A. With fewer than two
// nodes the loop never runs and the result is kNoHit.
int32_t LineLaneRegion::Check(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tol) const
{
    const auto& n = D()->m_nodes;
    auto near = [&](const Node& node) {
        return std::abs(int64_t(node.X()) - point.X()) <= tol.Width() &&
               std::abs(int64_t(node.Y()) - point.Y()) <= tol.Height();
    };
    const int band = (tol.Height() + tol.Width()) / 2;
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        if (near(n[i])) return int32_t((uint32_t(i) << 16) | 9u);
        if (near(n[i + 1])) return int32_t((uint32_t(i + 1) << 16) | 9u);
        if (IsInsideSeg(point, int(i), band)) return int32_t((uint32_t(i) << 16) | 10u);
    }
    return kNoHit;
}

// A miss gives 0 here, not kNoHit, and IsInBetween relies on that by comparing the whole value
// with 0.
int32_t LineLaneRegion::Check(const T_POINT<int32_t>& point, int32_t from, int32_t to) const
{
    DPoint p1, p2, q1, q2;
    // Half a position is added at both ends, so the range has some length even when from equals
    // to: 10 to 10 covers 9.5 to 10.5.
    if (!RelToLine(from - 0.5, p1, p2, false, 1.0)) return 0;
    if (!RelToLine(to + 0.5, q1, q2, true, 1.0)) return 0;
    const DPoint p(point);
    if (StrictlySameSide(Side(p, p1, p2), Side(p, q1, q2))) return 0;
    // The second pair of borders joins matching ends of the two cross lines. A positive product
    // means the point is on the same side of both, hence outside; 0 is on a border and counts as
    // inside.
    if (Side(p, p1, q1) * Side(p, p2, q2) > 0) return 0;
    return kBetween;
}

bool LineLaneRegion::IsNear(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tol) const
{
    return (Check(point, tol) & 0xFFFF) != 0;
}

bool LineLaneRegion::IsInBetween(const T_POINT<int32_t>& point, int32_t from, int32_t to) const
{
    return Check(point, from, to) != 0;
}

// The two SegToLine calls give opposite borders of a four-sided band, and joining their matching
// ends gives the other two. The point is inside when it is not strictly on one side of either
// pair. If a border cannot be formed there is no hit.
bool LineLaneRegion::IsInsideSeg(const T_POINT<int32_t>& point, int i, int t) const
{
    T_POINT<int32_t> a1, a2, b1, b2;
    if (!SegToLine(i, a1, a2, t, false) || !SegToLine(i, b1, b2, t, true)) return false;
    if (StrictlySameSide(Side(point, a1, a2), Side(point, b1, b2))) return false;
    return !StrictlySameSide(Side(point, a1, b1), Side(point, a2, b2));
}

bool LineLaneRegion::IsInsideSeg(const T_RECTANGLE<int32_t>& rect, int i) const
{
    if (rect.IsEmpty() || i < 0 || size_t(i) + 1 >= size()) return false;
    T_RECTANGLE<int32_t> r(rect);
    // ClipAxis needs lo <= hi, so a copy of the rectangle is put in order first.
    r.Justify();
    double x1 = X(size_t(i)), y1 = Y(size_t(i)), x2 = X(size_t(i) + 1), y2 = Y(size_t(i) + 1);
    if (!ClipAxis(x1, y1, x2, y2, r.Left(), r.Right())) return false;
    // The same helper clips vertically with x and y exchanged. It works on what the horizontal cut
    // left over, so a segment that passes a corner outside is rejected here.
    if (!ClipAxis(y1, x1, y2, x2, r.Top(), r.Bottom())) return false;
    return r.IsInside(T_POINT<int32_t>(int32_t(x1), int32_t(y1))) &&
           r.IsInside(T_POINT<int32_t>(int32_t(x2), int32_t(y2)));
}

bool LineLaneRegion::IsCutting(const T_RECTANGLE<int32_t>& rect) const
{
    for (size_t i = 0; i + 1 < size(); ++i)
        if (IsInsideSeg(rect, int(i))) return true;
    return false;
}

// Measures to the infinite line through two points, not to the stretch between them. A negative i
// takes m_first and the first node, and an i past the last segment takes the last node and m_last.
// With three nodes, 0 and 1 are segments and 2 is the trailing stretch.
double LineLaneRegion::Distance(const T_POINT<int32_t>& point, int i) const
{
    const LineData* d = D();
    const auto& n = d->m_nodes;
    const int count = int(n.size());
    const Node* a;
    const Node* b;
    if (i < 0) {
        a = &d->m_first;
        b = count > 0 ? &n[0] : &d->m_last;
    } else if (i + 2 <= count) {
        a = &n[size_t(i)];
        b = &n[size_t(i) + 1];
    } else {
        a = count > 0 ? &n.back() : &d->m_first;
        b = &d->m_last;
    }
    const DPoint p(point), u(a->Pt()), v(b->Pt());
    const DPoint dir = v - u;
    const double len = dir.Length();
    // Coinciding points define no direction and would divide by zero, so the plain distance to the
    // point is used.
    if (len < 1e-10) return (p - u).Length();
    return std::fabs(Side(p, u, v)) / len;
}

double LineLaneRegion::Distance(const T_POINT<int32_t>& point) const
{
    const int count = int(size());
    double best = Distance(point, -1);
    for (int i = 0; i < count; ++i)
        best = std::min(best, Distance(point, i));
    return best;
}

// The test is one-sided: the nodes of the other lane are measured against the lines of this one,
// with the larger of the two widths as the limit. Lanes that do not share a vertical or horizontal
// direction never match.
bool LineLaneRegion::IsOver(const LaneRegion& other) const
{
    const auto* lane = dynamic_cast<const LineLaneRegion*>(&other);
    if (!lane) return false;
    const bool same = (IsVertical(false) && lane->IsVertical(false)) ||
                      (IsHorizontal(false) && lane->IsHorizontal(false));
    if (!same) return false;
    const double m = std::max(GetWidth(), lane->GetWidth());
    for (const Node& n : *lane)
        if (Distance(n.Pt()) > m) return false;
    return true;
}

void LineLaneRegion::GetVertices(int i, T_POINT<int32_t>& c1, T_POINT<int32_t>& c2,
                                 T_POINT<int32_t>& c3, T_POINT<int32_t>& c4) const
{
    if (i < 0 || size_t(i) >= size()) {
        c1 = c2 = c3 = c4 = T_POINT<int32_t>(0, 0);
        return;
    }
    const DPoint a(Pt(size_t(i)));
    // A segment without an end (the last node) has no band: all corners at the node.
    if (size_t(i) + 1 >= size()) {
        c1 = c2 = c3 = c4 = Pt(size_t(i));
        return;
    }
    const DPoint b(Pt(size_t(i) + 1));
    const DPoint d = a - b;
    const double len = d.Length();
    if (len < 0.1) {
        c1 = c2 = c3 = c4 = Pt(size_t(i));
        return;
    }
    const double w = GetWidth();
    // The segment direction turned by 90 degrees and scaled to the width, so the band reaches w to
    // either side. From (0,0) to (0,10) with width 3, o is (3,0), giving c1 (3,0), c2 (-3,0), c3
    // (3,10) and c4 (-3,10). The outline therefore runs c1, c2, c4, c3.
    const DPoint o(-w * d.Y() / len, w * d.X() / len);
    auto rnd = [](const DPoint& p) {
        return T_POINT<int32_t>(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
    };
    c1 = rnd(a + o);
    c2 = rnd(a - o);
    c3 = rnd(b + o);
    c4 = rnd(b - o);
}

// Gives the cross line at node i, square to the direction towards node i + step. A negative step
// looks backwards, which is how the last node can get one.
void LineLaneRegion::GetLine(int i, T_POINT<int32_t>& p1, T_POINT<int32_t>& p2, int step) const
{
    const int count = int(size());
    if (i < 0 || i >= count || i + step < 0 || i + step >= count) {
        p1 = p2 = i >= 0 && i < count ? Pt(size_t(i)) : T_POINT<int32_t>(0, 0);
        return;
    }
    const DPoint d = DPoint(Pt(size_t(i))) - DPoint(Pt(size_t(i + step)));
    const double len = d.Length();
    if (len < 0.1) {
        p1 = p2 = Pt(size_t(i));
        return;
    }
    const double w = GetWidth();
    // The offset is rounded once, then added and subtracted, so p1 and p2 lie symmetrically about
    // the node.
    const T_POINT<int32_t> o(RoundHalfAway(-w * d.Y() / len), RoundHalfAway(w * d.X() / len));
    p1 = Pt(size_t(i)) + o;
    p2 = Pt(size_t(i)) - o;
}

T_RECTANGLE<int32_t> LineLaneRegion::GetRectangle(int i, bool ordered) const
{
    if (i < 0 || size_t(i) + 1 >= size())
        return T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    T_RECTANGLE<int32_t> r(Pt(size_t(i)), Pt(size_t(i) + 1));
    if (ordered) r.Justify();
    const int32_t w = int32_t(GetWidth());
    // Without ordering the edges may be reversed, and outward then means the other way: 10 and 4
    // widened by 2 become 12 and 2.
    auto widen = [w](int32_t& lo, int32_t& hi) {
        if (lo <= hi) {
            lo -= w;
            hi += w;
        } else {
            lo += w;
            hi -= w;
        }
    };
    if (GetType() == LANE_VERTICAL) widen(r.Left(), r.Right());
    if (GetType() == LANE_HORIZONTAL) widen(r.Top(), r.Bottom());
    return r;
}

T_RECTANGLE<int32_t> LineLaneRegion::UnionRect() const
{
    T_RECTANGLE<int32_t> r(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    const size_t n = size();
    if (n == 1) return T_RECTANGLE<int32_t>(Pt(0), Pt(0));
    for (size_t i = 0; i + 1 < n; ++i) {
        T_POINT<int32_t> c[4];
        GetVertices(int(i), c[0], c[1], c[2], c[3]);
        for (const auto& p : c)
            r.Union(T_RECTANGLE<int32_t>(p, p));
    }
    return r;
}

void LineLaneRegion::Draw(XOutput& output, const SV::Pen& pen, short flags) const
{
    const short t = GetType();
    if (t == LANE_NONE || !output.GetOutputDevice()) return;
    // The old pen and brush are kept and put back at the end. The early return above comes before
    // any change, so it has nothing to restore.
    const SV::Pen oldPen = output.ChangePen(pen);
    const SV::Brush oldBrush = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    if (t >= 1 && t <= 5)
        DrawPolygon(output, flags);
    else if (t == LANE_RECTANGLE)
        DrawRectangle(output);
    else if (t == LANE_LINE || t == LANE_LINE2)
        DrawLine(output, flags);
    output.ChangeFillInBrush(oldBrush);
    output.ChangePen(oldPen);
}

// Bit 4 outlines each segment's band separately and adds the centre line. Bit 8 draws the whole
// line and ends there, so bits 1 and 2 count only without it: 1 for the joint outline, 2 for the
// centre line.
void LineLaneRegion::DrawPolygon(XOutput& output, short flags) const
{
    const size_t n = size();
    if (flags & 4) {
        for (size_t i = 0; i + 1 < n; ++i) {
            T_POINT<int32_t> c1, c2, c3, c4;
            GetVertices(int(i), c1, c2, c3, c4);
            output.DrawLine(c1, c2, true);
            output.DrawLine(c2, c4, true);
            output.DrawLine(c4, c3, true);
            output.DrawLine(c3, c1, true);
            output.DrawLine(Pt(i), Pt(i + 1), true);
        }
    }
    if (flags & 8) {
        DrawLine(output, flags);
        return;
    }
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (flags & 1) {
            T_POINT<int32_t> c1, c2, c3, c4;
            GetVertices(int(i), c1, c2, c3, c4);
            // Only the first and last segments get a closing edge, so the bands in between read as
            // one. With two nodes the single segment gets both.
            if (i == 0) output.DrawLine(c1, c2, true);
            output.DrawLine(c2, c4, true);
            output.DrawLine(c3, c1, true);
            if (i + 2 == n) output.DrawLine(c4, c3, true);
        }
        if (flags & 2) output.DrawLine(Pt(i), Pt(i + 1), true);
    }
}

// Runs from m_start through the nodes to m_end; without nodes it is one line between those two.
void LineLaneRegion::DrawLine(XOutput& output, short) const
{
    const LineData* d = D();
    T_POINT<int32_t> from = d->m_start.Pt();
    for (const Node& node : d->m_nodes) {
        output.DrawLine(from, node.Pt(), true);
        from = node.Pt();
    }
    output.DrawLine(from, d->m_end.Pt(), true);
}

// The first two nodes are opposite corners in any order, hence the Justify; further nodes are
// ignored.
void LineLaneRegion::DrawRectangle(XOutput& output) const
{
    if (size() < 2) return;
    T_RECTANGLE<int32_t> r(Pt(0), Pt(1));
    output.DrawRect(r.Justify(), false);
}

void LineLaneRegion::DrawMarker(XOutput& output, const SV::Pen& pen) const
{
    const short t = GetType();
    SV::OutputDevice* device = output.GetOutputDevice();
    if (t < 1 || t > 5 || !device) return;
    for (const Node& n : D()->m_nodes)
        ::DrawMarker(*device, output.toDevice(n.Pt()), pen.GetColor());
}
