// Editing of straight lane regions: nodes, shape classification, fitting,
// merging, reversal, resizing, transforming and fitting to the image.
#include "overlay/lanes/line_lane_region.h"

#include "base/geometry/d_line.h"
#include "base/geometry/gauss_util.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "overlay/core/overlay_local.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;
using GeometryRounding::TruncateTowardZero;
using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

using ovrlocal::Sign;

} // namespace

// Moves the node without calling InitLength, unlike AddPoint. SetBound and SetFront call it
// themselves before they use positions.
void LineLaneRegion::SetPoint(unsigned index, const T_POINT<int32_t>& point)
{
    if (index >= size()) return;
    UD()->m_nodes[index].SetPt(point);
}

// An index past the end appends. The node enters with position 0, so InitLength has to follow the
// insertion.
void LineLaneRegion::AddPoint(const T_POINT<int32_t>& point, unsigned index)
{
    auto& n = UD()->m_nodes;
    const size_t at = std::min<size_t>(index, n.size());
    n.insert(n.begin() + std::ptrdiff_t(at), Node(point, 0));
    InitLength(nullptr);
}

// Later nodes move down by one, so a caller that removes several by index should start with the
// highest.
void LineLaneRegion::RemovePoint(unsigned index)
{
    if (index >= size()) return;
    auto& n = UD()->m_nodes;
    n.erase(n.begin() + std::ptrdiff_t(index));
}

// Decided by the type alone; both arguments are ignored. The two types refused here are the ones
// ExpandToEdge fits to the image through nodes 0 and 1 only.
bool LineLaneRegion::CanAddPoint(int, int32_t) const
{
    const short t = GetType();
    return t != LANE_VERTICAL && t != LANE_HORIZONTAL;
}

// Only types 1, 4 and 5 are reclassified, from the current shape of the nodes; other types stay as
// they are. Horizontal is asked first and wins if both tests hold.
void LineLaneRegion::InitType()
{
    const short t = GetType();
    if (t != 1 && t != 4 && t != 5) return;
    short type = LANE_POLYGON;
    if (IsHorizontal(true))
        type = LANE_HORIZONTAL_POLY;
    else if (IsVertical(true))
        type = LANE_VERTICAL_POLY;
    if (type != t) SetType(type);
}

namespace {

// Least-squares c0 + c1·u + c2·u² through the (u, v) of the nodes.
bool FitQuadratic(const std::vector<LineLaneRegion::Node>& nodes, bool overX, double c[3])
{
    // The normal equations need only five different power sums, since the matrix entry in row r
    // and column k is the sum of u to the power r + k. For u of 0, 1 and 2 the sums are 3, 3, 5, 9
    // and 17, and the rows start 3 3 5, 3 5 9 and 5 9 17.
    double sums[5] = {0, 0, 0, 0, 0};
    double rhs[3] = {0, 0, 0};
    for (const auto& n : nodes) {
        // With overX the curve gives y for each x, otherwise x for each y, so one routine serves
        // both lane directions.
        const double u = overX ? n.X() : n.Y(), v = overX ? n.Y() : n.X();
        double p = 1;
        for (int k = 0; k < 5; ++k) {
            sums[k] += p;
            if (k < 3) rhs[k] += p * v;
            p *= u;
        }
    }
    double row[3][4];
    double* rows[3] = {row[0], row[1], row[2]};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            row[r][k] = sums[r + k];
        row[r][3] = rhs[r];
    }
    // A system that cannot be solved gives false, and the callers then leave the nodes where they
    // are.
    return GaussUtil::GaussAlg(rows, 3, c) == 0;
}

} // namespace

// With five or more nodes, each y is replaced by the value of a fitted parabola while x stays.
// Nodes that have become nearly collinear are then dropped. With fewer nodes or a failed fit only
// the thinning happens. The result tells whether the lane now passes as horizontal, not whether
// anything changed.
bool LineLaneRegion::MakeHorizontal(bool)
{
    double c[3];
    if (size() >= 5 && FitQuadratic(D()->m_nodes, true, c)) {
        for (Node& n : UD()->m_nodes) {
            const double x = n.X();
            // The parabola is evaluated from the highest coefficient inwards and cut towards zero:
            // with c of 2, 0.5 and 0.1, x = 3 gives 4.4 and is stored as 4.
            n.SetPt(T_POINT<int32_t>(n.X(), int32_t((c[2] * x + c[1]) * x + c[0])));
        }
    }
    RemoveDistBelow(1.0);
    return IsHorizontal(true);
}

// Mirrors MakeHorizontal with the axes exchanged: y stays and x is taken from the curve.
bool LineLaneRegion::MakeVertical(bool)
{
    double c[3];
    if (size() >= 5 && FitQuadratic(D()->m_nodes, false, c)) {
        for (Node& n : UD()->m_nodes) {
            const double y = n.Y();
            n.SetPt(T_POINT<int32_t>(int32_t((c[2] * y + c[1]) * y + c[0]), n.Y()));
        }
    }
    RemoveDistBelow(1.0);
    return IsVertical(true);
}

// The two polygon types report whether the shape still has its direction after smoothing. Other
// types are only thinned and always succeed.
bool LineLaneRegion::ApproximatePoints()
{
    switch (GetType()) {
    case LANE_VERTICAL_POLY:
        return MakeVertical();
    case LANE_HORIZONTAL_POLY:
        return MakeHorizontal();
    default:
        RemoveDistBelow(1.0);
        return true;
    }
}

// Drops inner nodes that lie closer than the threshold to the line through their neighbours. The
// first and last node are never candidates, and InitLength runs even if nothing was removed.
void LineLaneRegion::RemoveDistBelow(double threshold)
{
    if (size() >= 3) {
        auto& n = UD()->m_nodes;
        size_t i = 1;
        // After an erase i stays put, because the next node has moved into its place and must be
        // tested against the same predecessor. With threshold 1, (5,0) between (0,0) and (10,0)
        // goes, while (5,3) has distance 3 and stays.
        while (i + 1 < n.size()) {
            const DPoint a(n[i - 1].Pt()), p(n[i].Pt()), b(n[i + 1].Pt());
            const double len = (b - a).Length();
            // Neighbours no more than 1 apart give no usable direction, so their distance stands
            // in for the deviation. If they coincide it is 0, and any positive threshold removes
            // the node between them.
            const double d =
                len > 1
                    ? ((p.Y() - a.Y()) * (b.X() - a.X()) - (b.Y() - a.Y()) * (p.X() - a.X())) / len
                    : len;
            if (threshold > std::fabs(d))
                n.erase(n.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
    }
    InitLength(nullptr);
}

// Takes over nodes of another lane only if both are vertical or both horizontal. True means that
// at least one node was inserted; the smoothing afterwards may still move or remove it.
bool LineLaneRegion::Merge(const LineLaneRegion& other)
{
    const bool vertical = IsVertical(false) && other.IsVertical(false);
    const bool horizontal = IsHorizontal(false) && other.IsHorizontal(false);
    if ((!vertical && !horizontal) || other.size() == 0) return false;
    bool inserted = false;
    for (const Node& node : other) {
        if (Search(node.Pt())) continue;
        // Asked anew for each node, since every insertion shifts the indices behind it. A negative
        // answer means no place was found and the node is skipped.
        const int at = PtToSeg(DPoint(node.Pt()));
        if (at < 0) continue;
        AddPoint(node.Pt(), unsigned(at));
        inserted = true;
    }
    if (!inserted) return false;
    if (GetType() == LANE_VERTICAL_POLY)
        MakeVertical();
    else if (GetType() == LANE_HORIZONTAL_POLY)
        MakeHorizontal();
    else
        RemoveDistBelow(1.0);
    return true;
}

// Turns the order of the nodes round, exchanges the extended ends and then works out the positions
// that depend on the direction.
void LineLaneRegion::Reverse()
{
    if (size() < 2) return;
    LineData* d = UD();
    // These have to be read before the reversal, because InitLength renumbers the nodes and the
    // old gaps to the extended ends would be lost.
    const int32_t a = d->m_nodes.front().Pos(), s = d->m_nodes.back().Pos();
    const int32_t b = d->m_first.Pos(), e = d->m_last.Pos();
    std::reverse(d->m_nodes.begin(), d->m_nodes.end());
    std::swap(d->m_first, d->m_last);
    InitLength(nullptr);
    d = UD();
    // The gap that lay behind the old last node now lies before the new first one, and the other
    // way round. With old positions -5, 0, 20 and 28 for m_first, front, back and m_last, and
    // nodes again numbered 0 to 20, m_first gets 0 + 20 - 28 = -8 and m_last 0 + 20 + 5 = 25.
    d->m_first.SetPos(d->m_nodes.front().Pos() + s - e);
    d->m_last.SetPos(a + d->m_nodes.back().Pos() - b);
    double rel = 0;
    // Start and end get their position afresh from their coordinates; if PtToRel fails, the old
    // one stays.
    if (PtToRel(DPoint(d->m_start.Pt()), rel)) UD()->m_start.SetPos(TruncateTowardZero(rel));
    if (PtToRel(DPoint(D()->m_end.Pt()), rel)) UD()->m_end.SetPos(TruncateTowardZero(rel));
    const int32_t length = RelLength();
    d = UD();
    // Distances along the lane are now counted from the other end: 30 of a length of 100 becomes
    // 70. The value 1e100 is left untouched.
    if (d->m_rfStart != 1e100) d->m_rfStart = length - d->m_rfStart;
    if (d->m_rfFront != 1e100) d->m_rfFront = length - d->m_rfFront;
}

void LineLaneRegion::Resize(const T_RECTANGLE<int32_t>& newRect,
                            const T_RECTANGLE<int32_t>& oldRect)
{
    const int64_t wo = oldRect.GetWidth(), ho = oldRect.GetHeight();
    // An empty old rectangle maps nothing.
    if (wo == 0 || ho == 0) return;
    const __int128 wn = newRect.GetWidth(), hn = newRect.GetHeight();
    for (Node& n : UD()->m_nodes) {
        // Multiplying before dividing keeps the precision, and half the old width rounds to
        // nearest for points at or right of the old left edge. With both lefts 0 and widths 10 and
        // 15, x = 3 gives (45 + 5) / 10 = 5.
        const __int128 x = newRect.Left() + (wn * (n.X() - int64_t(oldRect.Left())) + wo / 2) / wo;
        const __int128 y = newRect.Top() + (hn * (n.Y() - int64_t(oldRect.Top())) + ho / 2) / ho;
        n.SetPt(T_POINT<int32_t>(int32_t(x), int32_t(y)));
    }
}

// The extended ends and the start and end nodes are kept outside m_nodes and need their own calls,
// or they would stay behind when the lane moves.
void LineLaneRegion::Translate(const LinXForm& xform)
{
    LineData* d = UD();
    for (Node& n : d->m_nodes)
        n.Translate(xform);
    d->m_first.Translate(xform);
    d->m_last.Translate(xform);
    d->m_start.Translate(xform);
    d->m_end.Translate(xform);
}

// Plain vertical and horizontal lanes have their two nodes moved onto the image edges, while the
// polygon types keep their nodes and gain new ones at the ends. For a polygon lane already
// touching both edges the result is false, though SetFront has still run.
bool LineLaneRegion::ExpandToEdge(const T_RECTANGLE<int32_t>& image)
{
    InitType();
    const short t = GetType();
    const int32_t top = image.Top(), bottom = image.Bottom();
    const int32_t left = image.Left(), right = image.Right();
    bool added = false;
    if ((t == LANE_VERTICAL || t == LANE_HORIZONTAL) && size() >= 2) {
        const bool v = t == LANE_VERTICAL;
        const int32_t c0 = v ? Y(0) : X(0), c1 = v ? Y(1) : X(1);
        const int32_t lo = v ? top : left, hi = v ? bottom : right;
        // The lane keeps its direction: whichever node comes first goes to the edge it is already
        // nearer to in lane order. A vertical lane from y 80 to y 20 in an image from 0 to 99 ends
        // up at 99 and 0.
        const int32_t want0 = c0 < c1 ? lo : hi, want1 = c0 < c1 ? hi : lo;
        if (c0 != want0 || c1 != want1) {
            LineData* d = UD();
            if (v) {
                d->m_nodes[0].SetPt(T_POINT<int32_t>(X(0), want0));
                d->m_nodes[1].SetPt(T_POINT<int32_t>(X(1), want1));
            } else {
                d->m_nodes[0].SetPt(T_POINT<int32_t>(want0, Y(0)));
                d->m_nodes[1].SetPt(T_POINT<int32_t>(want1, Y(1)));
            }
            return true;
        }
    } else if ((t == LANE_VERTICAL_POLY || t == LANE_HORIZONTAL_POLY) && size() >= 2) {
        const bool v = t == LANE_VERTICAL_POLY;
        const int32_t c0 = v ? Y(0) : X(0), c1 = v ? Y(1) : X(1);
        const int32_t lo = v ? top : left, hi = v ? bottom : right;
        const int32_t endWant = c0 < c1 ? hi : lo, startWant = c0 < c1 ? lo : hi;
        const size_t n = size();
        const int32_t lastC = v ? Y(n - 1) : X(n - 1);
        // The far end is handled first, because an insertion at index 0 would shift the nodes and
        // n - 1 would no longer name the last one.
        if (lastC != endWant) {
            AddPoint(v ? T_POINT<int32_t>(X(n - 1), endWant) : T_POINT<int32_t>(endWant, Y(n - 1)),
                     unsigned(size()));
            added = true;
        }
        if (c0 != startWant) {
            AddPoint(v ? T_POINT<int32_t>(X(0), startWant) : T_POINT<int32_t>(startWant, Y(0)), 0);
            added = true;
        }
    } else {
        return false;
    }
    SetFront(image);
    return added;
}

bool LineLaneRegion::ExpandToEdge(const std::vector<T_POINT<int32_t>>& polygon)
{
    const size_t n = size();
    if (n < 2) return false;
    // Both results are stored before they are combined, since a direct || would skip the second
    // end whenever the first one moved.
    const bool a = ExpandSegment(0, 1, polygon);
    const bool b = ExpandSegment(int(n - 1), int(n - 2), polygon);
    return a || b;
}

// Pushes one node outwards along its segment onto the polygon. The first suitable crossing in
// polygon order is taken, not the nearest.
bool LineLaneRegion::ExpandSegment(int moved, int other,
                                   const std::vector<T_POINT<int32_t>>& polygon)
{
    if (moved < 0 || other < 0 || size_t(moved) >= size() || size_t(other) >= size() ||
        polygon.empty())
        return false;
    const DPoint m(Pt(size_t(moved))), o(Pt(size_t(other)));
    const DLine line(m, o, 1);
    std::vector<T_POINT<int32_t>> closed(polygon);
    // Repeating the first corner adds the closing edge to the loop below.
    closed.push_back(polygon.front());
    for (size_t i = 0; i + 1 < closed.size(); ++i) {
        std::vector<DPoint> hits;
        DLineSegment(DPoint(closed[i]), DPoint(closed[i + 1])).IntersectLine(line, hits);
        for (const DPoint& p : hits) {
            const DPoint away = p - m, back = m - o;
            // A positive scalar product means the crossing lies beyond the moved node, away from
            // the other. With the other at (0,0) and the moved one at (10,0), a crossing at (25,0)
            // gives 150 and is taken, one at (4,0) gives -60 and is passed over.
            if (away.X() * back.X() + away.Y() * back.Y() > 0) {
                const T_POINT<int32_t> q(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
                // A crossing that rounds to the node's present place ends the search as no change;
                // later edges are not tried.
                if (q == Pt(size_t(moved))) return false;
                UD()->m_nodes[size_t(moved)].SetPt(q);
                return true;
            }
        }
    }
    return false;
}

void LineLaneRegion::SetExtent(const T_RECTANGLE<int32_t>& image, const DEllipse*)
{
    // Half an image beyond every edge, in 64 bits and within the 32-bit range.
    const int64_t w = image.GetWidth(), h = image.GetHeight();
    const auto fit = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // An image 100 wide gives a bound from -50 to 149.
    SetBound(
        T_RECTANGLE<int32_t>(fit(-w / 2), fit(-h / 2), fit(w - 1 + w / 2), fit(h - 1 + h / 2)));
    SetFront(image);
}

void LineLaneRegion::SetExtent(D1OV_SE mode, const T_RECTANGLE<int32_t>& image)
{
    if (mode == D1OV_SE_NODES) {
        if (size() == 0) return;
        LineData* d = UD();
        // Places the extended ends on the outer nodes, so the lane reaches no further than its
        // nodes.
        d->m_first = d->m_nodes.front();
        d->m_last = d->m_nodes.back();
    } else if (mode == D1OV_SE_EXTENT) {
        SetExtent(image, nullptr);
    }
}

void LineLaneRegion::SetBound(const T_RECTANGLE<int32_t>& bound)
{
    // Both calls come first because the type chooses the axis below and the positions of the end
    // nodes are the base for those of the extended ends.
    InitType();
    InitLength(nullptr);
    const short t = GetType();
    if (size() == 0 || t < 2 || t > 5) return;
    LineData* d = UD();
    const Node& P = d->m_nodes.front();
    const Node& Q = d->m_nodes.back();
    // The extended ends' positions in 64 bits; ends whose positions do not
    // fit 32 bits (damaged nodes far outside) are refused and stay as they are.
    const auto node = [](int32_t x, int32_t y, int64_t pos, Node& out) {
        if (pos < INT32_MIN || pos > INT32_MAX) return;
        out = Node(T_POINT<int32_t>(x, y), int32_t(pos));
    };
    const int64_t pp = P.Pos(), qp = Q.Pos();
    if (t == LANE_HORIZONTAL || t == LANE_HORIZONTAL_POLY) {
        if (P.X() < Q.X()) {
            // The end is carried straight out at the height of its node, and its position moves by
            // the same distance. A first node at x 10 with position 0 and a left bound of -50
            // gives position -60.
            node(bound.Left(), P.Y(), int64_t(bound.Left()) + pp - P.X(), d->m_first);
            node(bound.Right(), Q.Y(), int64_t(bound.Right()) + qp - Q.X(), d->m_last);
        } else {
            // Here positions grow as x falls, so the signs turn round: a first node at x 90 with
            // position 0 and a right bound of 149 gives -59.
            node(bound.Right(), P.Y(), pp + P.X() - int64_t(bound.Right()), d->m_first);
            node(bound.Left(), Q.Y(), qp + Q.X() - int64_t(bound.Left()), d->m_last);
        }
    } else {
        if (P.Y() < Q.Y()) {
            node(P.X(), bound.Top(), int64_t(bound.Top()) + pp - P.Y(), d->m_first);
            node(Q.X(), bound.Bottom(), int64_t(bound.Bottom()) + qp - Q.Y(), d->m_last);
        } else {
            node(P.X(), bound.Bottom(), pp + P.Y() - int64_t(bound.Bottom()), d->m_first);
            node(Q.X(), bound.Top(), qp + Q.Y() - int64_t(bound.Top()), d->m_last);
        }
    }
}

void LineLaneRegion::SetFront(const T_RECTANGLE<int32_t>& image)
{
    InitType();
    InitLength(nullptr);
    const short t = GetType();
    if (t < 2 || t > 5) return;
    const bool vertical = t == LANE_VERTICAL || t == LANE_VERTICAL_POLY;
    const double l = image.Left(), tp = image.Top();
    const double r = image.Right(), b = image.Bottom();
    DPoint a1, a2, b1, b2;
    // Picks the two image edges the lane runs across: top and bottom for a vertical lane, left and
    // right for a horizontal one.
    if (vertical) {
        a1 = DPoint(l, tp), a2 = DPoint(r, tp);
        b1 = DPoint(l, b), b2 = DPoint(r, b);
    } else {
        a1 = DPoint(l, tp), a2 = DPoint(l, b);
        b1 = DPoint(r, tp), b2 = DPoint(r, b);
    }
    DPoint p;
    double rel = 0;
    // The start belongs to the top or left edge and the end to the opposite one, whichever way the
    // lane runs. Where an edge is not met, the node keeps its former value.
    if (IntersectLine(a1, a2, p, rel))
        SetStartNode(Node(T_POINT<int32_t>(TruncateTowardZero(p.X()), TruncateTowardZero(p.Y())),
                          TruncateTowardZero(rel)));
    if (IntersectLine(b1, b2, p, rel))
        SetEndNode(Node(T_POINT<int32_t>(TruncateTowardZero(p.X()), TruncateTowardZero(p.Y())),
                        TruncateTowardZero(rel)));
    // The flag is set when the lane's own sign differs from that of top minus bottom, or left
    // minus right for a horizontal lane.
    const int front = vertical ? Sign(tp - b) : Sign(l - r);
    UD()->m_frontFlag = front != signum(*this) ? 1 : 0;
}
