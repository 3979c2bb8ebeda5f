/*
 * Turns a lane's centre polyline into positions, sample counts, cross lines and crossings, and
 * stores it through a loader. InitLength derives the node positions from the points, and the
 * mappings between points and positions interpolate what it left there, so it has to run again
 * after nodes move. Crossings and position lookups walk the first node, the nodes and the last
 * node, and can prolong the end segments. Line and arc crossings depend on the lane's type, not on
 * its real shape, and fail for types that are neither vertical nor horizontal. Changes go through
 * UD() for the lane and Unique() for a node.
 */
#include "overlay/lanes/line_lane_region.h"

#include "base/geometry/geometric_functions.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/core/overlay_local.h"

#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::Sign;

// Going to double before subtracting matters: the difference of two 32-bit coordinates may not fit
// 32 bits.
DPoint Dp(const LineLaneRegion::Node& n)
{
    return DPoint(n.Pt());
}

using ovrlocal::Rnd;

// Damaged lanes can be longer than any position: truncations saturate.
using GeometryRounding::TruncateTowardZero;
constexpr auto Trunc32 = TruncateTowardZero;

} // namespace

// ---------------------------------------------------------------------- Node

LineLaneRegion::Node::Node() : m_data(std::make_shared<NodeData>()) {}

LineLaneRegion::Node::Node(const T_POINT<int32_t>& point) : Node(point, 0) {}

LineLaneRegion::Node::Node(const T_POINT<int32_t>& point, int32_t position)
    : m_data(std::make_shared<NodeData>())
{
    m_data->point = point;
    m_data->position = position;
}

bool LineLaneRegion::Node::operator==(const Node& other) const
{
    return Pt() == other.Pt() && Pos() == other.Pos();
}

// Copy on write: data that another handle also holds is copied first, so the change stays in this
// node. The returned reference belongs to the data as it is now. If the node is copied while a
// caller still holds that reference, a later write through it shows in both nodes.
LineLaneRegion::Node::NodeData& LineLaneRegion::Node::Unique()
{
    if (m_data.use_count() != 1) m_data = std::make_shared<NodeData>(*m_data);
    return *m_data;
}

void LineLaneRegion::Node::SetPt(const T_POINT<int32_t>& point)
{
    if (Pt() != point) Unique().point = point;
}

void LineLaneRegion::Node::SetPos(int32_t position)
{
    if (Pos() != position) Unique().position = position;
}

// Moves the point and leaves the position alone. The data is detached first, so a first or start
// node that shared its data with node 0 does not move along and needs its own call.
void LineLaneRegion::Node::Translate(const LinXForm& xform)
{
    xform.TranslateInPlace(Unique().point);
}

// Both items are read into locals before the node is touched, so a failed read leaves point and
// position as they were.
bool LineLaneRegion::Node::Read(XLoader* loader)
{
    SV::T_PAIR<int32_t> p;
    int32_t pos = 0;
    if (!loader->ReadLPairItem(&p, 1) || !loader->ReadLongItem(&pos, 1)) return false;
    NodeData& d = Unique();
    d.point = T_POINT<int32_t>(p);
    d.position = pos;
    return true;
}

bool LineLaneRegion::Node::Write(XLoader* loader) const
{
    const SV::T_PAIR<int32_t> p = Pt().ToPair();
    const int32_t pos = Pos();
    return loader->WriteLPairItem(&p, 1) && loader->WriteLongItem(&pos, 1);
}

// ------------------------------------------------------------------ LineData

LineLaneRegion::LineData::~LineData() = default;

// Copies the node handles, not their data: source and clone share node data until one of them
// changes a node, which then detaches through Unique().
LaneRegion::Data* LineLaneRegion::LineData::clone() const
{
    return new LineData(*this);
}

bool LineLaneRegion::LineData::Equals(const Data& other) const
{
    if (!Data::Equals(other)) return false;
    const auto& o = static_cast<const LineData&>(other);
    return m_frontFlag == o.m_frontFlag && m_width == o.m_width && m_direction == o.m_direction &&
           m_nodes == o.m_nodes && m_first == o.m_first && m_last == o.m_last &&
           m_start == o.m_start && m_end == o.m_end && m_rfStart == o.m_rfStart &&
           m_rfFront == o.m_rfFront && m_rfLength == o.m_rfLength && m_version == o.m_version;
}

// ------------------------------------------------------------ LineLaneRegion

LineLaneRegion::LineLaneRegion() : LaneRegion(std::make_shared<LineData>()) {}

LineLaneRegion::LineLaneRegion(std::shared_ptr<LineData> data) : LaneRegion(std::move(data)) {}

// The end position is the straight distance in pixels, rounded: from (0,0) to (3,4) it is 5, from
// (0,0) to (1,1) it is 1. As the first and last nodes equal the end nodes here, the lane has no
// extension yet, and RelToPt fails for positions past the end.
LineLaneRegion::LineLaneRegion(const T_POINT<int32_t>& start, const T_POINT<int32_t>& end,
                               double width, double maxPixelValue, short type)
    : LineLaneRegion()
{
    LineData* d = UD();
    d->m_type = type;
    d->m_width = width;
    d->m_maxPixelValue = maxPixelValue;
    const Node a(start, 0);
    const Node b(end, RoundHalfAway((DPoint(end) - DPoint(start)).Length()));
    d->m_nodes = {a, b};
    d->m_first = d->m_start = a;
    d->m_last = d->m_end = b;
}

// The class of the data decides, not that of the region. Data of another kind is not converted:
// the result is then an empty default lane.
LineLaneRegion::LineLaneRegion(const LaneRegion& other)
    : LaneRegion(dynamic_cast<const LineData*>(other._data())
                     ? static_cast<const LineLaneRegion&>(other).SharedData()
                     : std::make_shared<LineData>())
{
}

LineLaneRegion::~LineLaneRegion() = default;

LaneRegion* LineLaneRegion::Clone() const
{
    return new LineLaneRegion(*this);
}

double LineLaneRegion::GetWidth() const
{
    return D()->m_width;
}

void LineLaneRegion::SetWidth(double width)
{
    UD()->m_width = width;
}

// The general codes match several types, while a code not listed is compared with the type itself.
// Type 6 counts as vertical in IsVertical(false) but not under LANE_VERTICAL here, and type 7
// differs in the same way for horizontal.
bool LineLaneRegion::Is(short code) const
{
    const short t = GetType();
    switch (code) {
    case LANE_POLYGON:
        return t == 1 || t == 4 || t == 5;
    case LANE_VERTICAL:
        return t == 2 || t == 4;
    case LANE_HORIZONTAL:
        return t == 3 || t == 5;
    case LANE_IS_STRAIGHT_VERTICAL:
        return t == 2;
    case LANE_IS_STRAIGHT_HORIZONTAL:
        return t == 3;
    case LANE_IS_ANY:
        return true;
    default:
        return t == code;
    }
}

bool LineLaneRegion::IsPolygon() const
{
    const short t = GetType();
    return t == 1 || t == 4 || t == 5;
}

// The geometric test wants segments that are steeper than 45 degrees and run the same way in y.
// (0,0), (3,10), (2,4) fails because y turns back; an exact diagonal or a repeated node fails as
// well. A lane with fewer than two nodes has no segment to fail and gives true.
bool LineLaneRegion::IsVertical(bool geometric) const
{
    if (!geometric) {
        const short t = GetType();
        return t == 2 || t == 4 || t == 6;
    }
    const auto& n = D()->m_nodes;
    int sign = 0;
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        // In 64 bits: damaged nodes lie anywhere in the 32-bit range.
        const int64_t dx = int64_t(n[i + 1].X()) - n[i].X(), dy = int64_t(n[i + 1].Y()) - n[i].Y();
        if (!(std::abs(dx) < std::abs(dy))) return false;
        const int s = dy > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// Mirror of IsVertical with x and y exchanged. Lanes with fewer than two nodes pass both geometric
// tests, so the order in which a caller asks decides what such a lane counts as.
bool LineLaneRegion::IsHorizontal(bool geometric) const
{
    if (!geometric) {
        const short t = GetType();
        return t == 3 || t == 5 || t == 7;
    }
    const auto& n = D()->m_nodes;
    int sign = 0;
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        const int64_t dx = int64_t(n[i + 1].X()) - n[i].X(), dy = int64_t(n[i + 1].Y()) - n[i].Y();
        if (!(std::abs(dy) < std::abs(dx))) return false;
        const int s = dx > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

double LineLaneRegion::GetAbsStartPos() const
{
    return double(D()->m_start.Pos());
}

double LineLaneRegion::GetAbsEndPos() const
{
    return double(D()->m_end.Pos());
}

// The width is a half-width, so the band is 2 * width + 1 pixels across. With width 2 and a pixel
// maximum of 255 the largest sum is 5 * 255 = 1275.
double LineLaneRegion::GetMaxValue() const
{
    return (2.0 * GetWidth() + 1.0) * GetMaxPixelValue();
}

// Rewrites the node positions from the points and returns the number of samples, 0 when there is
// no usable length. The first, last, start and end nodes keep their old positions, so a caller
// that changes the nodes has to bring those up to date separately.
int32_t LineLaneRegion::InitLength(ProfileCalculator*)
{
    const short t = GetType();
    if (size() == 0 || t < 1 || t > 5) return 0;
    LineData* d = UD();
    auto& n = d->m_nodes;
    // Straight lanes count pixels along their axis and ignore any slant: from y = 10 to y = 110
    // the positions are 0 and 100, which makes 101 samples.
    if (t == LANE_VERTICAL || t == LANE_HORIZONTAL) {
        n[0].SetPos(0);
        if (n.size() < 2) return 0;
        const int64_t len = t == LANE_VERTICAL ? std::abs(int64_t(n[0].Y()) - n[1].Y())
                                               : std::abs(int64_t(n[0].X()) - n[1].X());
        // A length whose sample count does not fit 32 bits (damaged nodes)
        // is refused: no samples rather than a wrapped count.
        if (len >= INT32_MAX) {
            n[1].SetPos(0);
            return 0;
        }
        n[1].SetPos(int32_t(len));
        return int32_t(len + 1);
    }
    // The running length stays unrounded and is rounded only for storing, so errors do not add up.
    // For (0,0), (1,1), (2,2), (3,3) it is 0, 1.41, 2.83, 4.24, giving positions 0, 1, 3, 4 and 5
    // samples.
    double b = 0;
    for (size_t i = 0; i < n.size(); ++i) {
        n[i].SetPos(Trunc32(b + 0.5));
        if (i + 1 < n.size()) b += (Dp(n[i + 1]) - Dp(n[i])).Length();
    }
    if (n.size() < 2) return 0;
    // By now the loop may have stored saturated positions, so a refused length sets them back to
    // 0.
    if (!(b + 1.5 < double(INT32_MAX))) {
        for (Node& node : n)
            node.SetPos(0);
        return 0;
    }
    n.back().SetPos(Trunc32(b + 0.5));
    return Trunc32(b + 1.5);
}

// Unlike GetLength, this subtracts node 0's position and ignores the type, so it also holds when
// the positions do not begin at 0. A single node gives 1.
int32_t LineLaneRegion::RelLength() const
{
    if (size() == 0) return 0;
    return int32_t(int64_t(Pos(size() - 1)) - Pos(0) + 1);
}

int32_t LineLaneRegion::GetLength() const
{
    const short t = GetType();
    if ((t == 2 || t == 3) && size() >= 2) return int32_t(int64_t(Pos(1)) + 1);
    if ((t == 1 || t == 4 || t == 5) && size() >= 1) return int32_t(int64_t(Pos(size() - 1)) + 1);
    return 0;
}

// Counts along the longer axis, not along the line: from (10,0) to (30,99) it is max(20, 99) + 1 =
// 100.
int32_t LineLaneRegion::GetExtLength() const
{
    const T_POINT<int32_t> a = D()->m_start.Pt(), b = D()->m_end.Pt();
    return int32_t(std::max(std::abs(int64_t(b.X()) - a.X()), std::abs(int64_t(b.Y()) - a.Y())) +
                   1);
}

int32_t LineLaneRegion::Abs(size_t index) const
{
    return int32_t(RelToAbs(double(Pos(index))));
}

// Entry 0 is the first node and entry k + 1 is node k, so there are at least two entries even
// without nodes. The pointers lead into the lane's own data and must not be kept across a change
// to the lane.
std::vector<const LineLaneRegion::Node*> LineLaneRegion::ExtendedNodes() const
{
    const LineData* d = D();
    std::vector<const Node*> v;
    v.reserve(d->m_nodes.size() + 2);
    v.push_back(&d->m_first);
    for (const Node& n : d->m_nodes)
        v.push_back(&n);
    v.push_back(&d->m_last);
    return v;
}

// Finds the first node whose position is above x and interpolates from its predecessor. With (0,0)
// at 0 and (20,0) at 10, position 4 gives (8,0). Steps that do not advance in position are
// skipped. The result is not clamped: a position before the lane extends the first advancing
// segment backwards, and one past the last node extends the line to the last node, if that one
// lies further on.
bool LineLaneRegion::RelToPt(double x, DPoint& point) const
{
    const LineData* d = D();
    const Node* prev = &d->m_first;
    double dpos = prev->Pos();
    const Node* next = nullptr;
    for (const Node& node : d->m_nodes) {
        const double g = node.Pos();
        if (dpos < g && x < g) {
            next = &node;
            break;
        }
        if (g == x) {
            point = Dp(node);
            return true;
        }
        prev = &node;
        dpos = g;
    }
    if (!next) {
        next = &d->m_last;
        if (!(dpos < next->Pos())) return false;
    }
    const double g = next->Pos();
    if (std::fabs(g - dpos) < 1) return false;
    point = (Dp(*prev) * (g - x) + Dp(*next) * (x - dpos)) / (g - dpos);
    return true;
}

bool LineLaneRegion::AbsToPt(double abs, DPoint& point) const
{
    return RelToPt(AbsToRel(abs), point);
}

// Vertical lanes are cut with the horizontal line through the point, horizontal lanes with the
// vertical one. Other lanes need the point inside a segment's band, widened by 1, and project it:
// on a segment from (0,0) to (10,0) whose first node is at position 20, the point (3,1) gives 20 +
// 30 / 10 = 23.
bool LineLaneRegion::PtToRel(const DPoint& point, double& rel) const
{
    DPoint crossing;
    if (IsVertical(false)) return IntersectLine(point, point - DPoint(1, 0), crossing, rel);
    if (IsHorizontal(false)) return IntersectLine(point, point + DPoint(0, 1), crossing, rel);
    const T_POINT<int32_t> p(Trunc32(point.X()), Trunc32(point.Y()));
    const int i = GetSurroundingSeg(p, 1);
    if (i < 0) return false;
    const DPoint a = Dp(GetNode(size_t(i))), b = Dp(GetNode(size_t(i) + 1));
    const DPoint seg = b - a, v = DPoint(p) - a;
    const double len = seg.Length();
    if (len <= 0) return false;
    rel = Pos(size_t(i)) + std::fabs(v.X() * seg.X() + v.Y() * seg.Y()) / len;
    return true;
}

// Works through IntersectLine, so the line through p1 and p2 has no ends: the crossing may lie
// outside the stretch between them. LineToPt and LineToAbs share this.
bool LineLaneRegion::LineToRel(const DPoint& p1, const DPoint& p2, double& rel) const
{
    DPoint point;
    return IntersectLine(p1, p2, point, rel);
}

bool LineLaneRegion::LineToPt(const DPoint& p1, const DPoint& p2, DPoint& point) const
{
    double rel = 0;
    return IntersectLine(p1, p2, point, rel);
}

bool LineLaneRegion::LineToAbs(const DPoint& p1, const DPoint& p2, double& abs) const
{
    double rel = 0;
    DPoint point;
    if (!IntersectLine(p1, p2, point, rel)) return false;
    abs = RelToAbs(rel);
    return true;
}

bool LineLaneRegion::ArcToAbs(const DPoint& p1, const DPoint& p2, const DPoint& p3,
                              double& abs) const
{
    double rel = 0;
    DPoint point;
    if (!IntersectArc(p1, p2, p3, point, rel)) return false;
    abs = RelToAbs(rel);
    return true;
}

// With nodes at 0, 10 and 20, position -1 gives 0, 15 gives 2 and 25 gives 3, which appends. A
// position exactly on an inner node gives that node's index, because the earlier segment matches
// first.
int LineLaneRegion::RelToSeg(double rel) const
{
    const size_t n = size();
    if (n < 2) return -1;
    if (rel <= Pos(0)) return 0;
    for (size_t i = 0; i + 1 < n; ++i)
        if (Pos(i) <= rel && rel <= Pos(i + 1)) return int(i + 1);
    if (rel >= Pos(n - 1)) return int(n);
    return -1;
}

int LineLaneRegion::AbsToSeg(double abs) const
{
    return RelToSeg(AbsToRel(abs));
}

// Looks for the neighbours that lie on different sides of the point along the lane's axis. The two
// extensions are tested first, since a point there belongs before node 0 or after the last node.
// On a vertical lane with the first node at y = -50 and nodes at 0 and 100, y = -20 gives 0 and y
// = 40 gives 1.
int LineLaneRegion::PtToSeg(const DPoint& point) const
{
    const bool vertical = IsVertical(false);
    if (!vertical && !IsHorizontal(false)) return -1;
    const size_t n = size();
    if (n == 0) return -1;
    auto s = [&](const Node& q) {
        return vertical ? Sign(q.Y() - point.Y()) : Sign(q.X() - point.X());
    };
    const LineData* d = D();
    if (s(d->m_nodes[0]) != s(d->m_first)) return 0;
    if (s(d->m_nodes[n - 1]) != s(d->m_last)) return int(n);
    for (size_t i = 0; i + 1 < n; ++i)
        if (s(d->m_nodes[i]) != s(d->m_nodes[i + 1])) return int(i + 1);
    return int(n);
}

// Halves round up here, also below zero: -0.5 becomes 0, where RoundHalfAway would give -1.
bool LineLaneRegion::IsRelPosInsideRect(const T_RECTANGLE<int32_t>& rect, double rel) const
{
    DPoint p;
    if (!RelToPt(rel, p)) return false;
    return rect.IsInside(
        T_POINT<int32_t>(int32_t(std::floor(p.X() + 0.5)), int32_t(std::floor(p.Y() + 0.5))));
}

// Failures leave p1 and p2 untouched, except on an empty lane, where both become (-1,-1).
bool LineLaneRegion::RelToLine(double x, DPoint& p1, DPoint& p2, bool upper, double extra) const
{
    const auto& n = D()->m_nodes;
    if (n.empty()) {
        p1 = p2 = DPoint(-1, -1);
        return false;
    }
    for (size_t i = 1; i < n.size(); ++i) {
        const double a = n[i - 1].Pos(), b = n[i].Pos();
        // Segments reach half a sample beyond their nodes, and upper decides who owns the exact
        // limit. With nodes at 0, 10 and 20, position 10.5 falls to the first segment when upper
        // is set and to the second when it is not; -0.5 is accepted only when it is not.
        const bool inside = upper ? (a - 0.5 < x && x <= b + 0.5) : (a - 0.5 <= x && x < b + 0.5);
        if (!inside) continue;
        const double w = std::fabs(b - a);
        if (w < 1) return false;
        const DPoint A = Dp(n[i - 1]), B = Dp(n[i]);
        const DPoint C(Rnd((B * (x - a) + A * (b - x)) / w));
        const DPoint d = B - A;
        const double len = d.Length();
        if (len < 1e-10) return false;
        // (-d.Y(), d.X()) is perpendicular to the segment, and k scales it to the half-width plus
        // extra. For (0,0) to (0,10) at position 5 with width 3 and extra 1, k is 0.4 and the ends
        // are (-4,5) and (4,5).
        const double k = (GetWidth() + extra) / len;
        p1 = DPoint(RoundHalfAway(C.X() - d.Y() * k), RoundHalfAway(C.Y() + d.X() * k));
        p2 = DPoint(RoundHalfAway(C.X() + d.Y() * k), RoundHalfAway(C.Y() - d.X() * k));
        return true;
    }
    return false;
}

// A segment index out of range sets both points to (-1,-1), but a segment shorter than one pixel
// returns false and leaves them unchanged.
bool LineLaneRegion::SegToLine(int i, T_POINT<int32_t>& p1, T_POINT<int32_t>& p2, double extra,
                               bool atEnd) const
{
    const auto& n = D()->m_nodes;
    if (n.size() < 2 || i < 0 || size_t(i) + 1 >= n.size()) {
        p1 = p2 = T_POINT<int32_t>(-1, -1);
        return false;
    }
    const DPoint d = Dp(n[size_t(i) + 1]) - Dp(n[size_t(i)]);
    const double len = d.Length();
    if (len < 1) return false;
    const DPoint f = Dp(n[size_t(i) + (atEnd ? 1 : 0)]);
    const double k = (GetWidth() + extra) / len;
    p1 = T_POINT<int32_t>(RoundHalfAway(f.X() - d.Y() * k), RoundHalfAway(f.Y() + d.X() * k));
    p2 = T_POINT<int32_t>(RoundHalfAway(f.X() + d.Y() * k), RoundHalfAway(f.Y() - d.X() * k));
    return true;
}

// The bands of neighbouring segments overlap at a bend; the lowest index wins there.
int LineLaneRegion::GetSurroundingSeg(const T_POINT<int32_t>& point, int tolerance) const
{
    for (size_t i = 0; i + 1 < size(); ++i)
        if (IsInsideSeg(point, int(i), tolerance)) return int(i);
    return -1;
}

bool LineLaneRegion::Search(const T_POINT<int32_t>& point) const
{
    for (const Node& n : D()->m_nodes)
        if (n.Pt() == point) return true;
    return false;
}

// f is 0 on the line through p1 and p2, has opposite signs on its two sides and changes linearly
// along a segment, so its values serve as weights. For the line y = 40 with f = -40 at position 0
// and f = 60 at position 100, rel is (60 * 0 + 40 * 100) / 100 = 40.
bool LineLaneRegion::IntersectLine(const DPoint& p1, const DPoint& p2, DPoint& point,
                                   double& rel) const
{
    if (!IsVertical(false) && !IsHorizontal(false)) return false;
    const LineData* d = D();
    const auto& n = d->m_nodes;
    auto f = [&](const Node& q) {
        return (q.Y() - p1.Y()) * (p1.X() - p2.X()) + (q.X() - p1.X()) * (p2.Y() - p1.Y());
    };
    const Node* P = &d->m_first;
    const Node* Q = &d->m_last;
    const double fFirst = f(d->m_first), fLast = f(d->m_last);
    // With both ends on one side, the end with the smaller |f| is nearer to the line, and its end
    // segment is prolonged until it meets the line. Equal values leave first and last node as the
    // pair, and the division test below then returns false.
    if (Sign(fFirst) == Sign(fLast)) {
        if (std::fabs(fLast) > std::fabs(fFirst) && !n.empty()) {
            // Node 1 when node 0 only repeats the first node's position.
            if (d->m_first.Pos() == n[0].Pos())
                Q = n.size() > 1 ? &n[1] : &d->m_last;
            else
                Q = &n[0];
        } else if (std::fabs(fLast) < std::fabs(fFirst) && !n.empty()) {
            if (d->m_last.Pos() == n.back().Pos())
                P = n.size() > 1 ? &n[n.size() - 2] : &d->m_first;
            else
                P = &n.back();
        }
    } else {
        const Node* prev = &d->m_first;
        bool found = false;
        for (const Node& node : n) {
            if (Sign(f(node)) != Sign(f(*prev))) {
                P = prev;
                Q = &node;
                found = true;
                break;
            }
            prev = &node;
        }
        // No sign change up to the last node means the crossing lies in the last extension; Q
        // still points at the last node.
        if (!found && !n.empty()) P = &n.back();
    }
    const double fP = f(*P), fQ = f(*Q);
    if (std::fabs(fQ - fP) < 1e-10) return false;
    rel = (fQ * P->Pos() - fP * Q->Pos()) / (fQ - fP);
    point = (Dp(*P) * fQ - Dp(*Q) * fP) / (fQ - fP);
    return true;
}

// g is positive outside the circle and negative inside. The first segment whose ends differ in
// sign is taken, otherwise the end of the lane nearer to the circle is prolonged.
bool LineLaneRegion::IntersectCircle(const DPoint& c, double r, DPoint& point, double& rel) const
{
    const LineData* d = D();
    const auto& n = d->m_nodes;
    auto g = [&](const Node& q) {
        const DPoint v = Dp(q) - c;
        return v.X() * v.X() + v.Y() * v.Y() - r * r;
    };
    const std::vector<const Node*> ext = ExtendedNodes();
    const Node* P = nullptr;
    const Node* Q = nullptr;
    for (size_t i = 0; i + 1 < ext.size(); ++i) {
        if (Sign(g(*ext[i])) != Sign(g(*ext[i + 1]))) {
            P = ext[i];
            Q = ext[i + 1];
            break;
        }
    }
    if (!P) {
        const double gl = std::fabs(g(d->m_last)), gf = std::fabs(g(d->m_first));
        if (gl > gf && !n.empty()) {
            P = &d->m_first;
            Q = &n[0];
        } else if (gl < gf && !n.empty()) {
            P = &n.back();
            Q = &d->m_last;
        } else {
            P = &d->m_first;
            Q = &d->m_last;
        }
    }
    const DPoint pp = Dp(*P), qq = Dp(*Q);
    const double B = (qq - pp).X() * (qq - pp).X() + (qq - pp).Y() * (qq - pp).Y();
    if (B < 1) return false;
    DPoint S, Dv;
    double G;
    const Node* from;
    const Node* to;
    // Starting from the end outside the circle makes the smaller root the first crossing met on
    // the way. For radius 5 around (0,0), from (0,10) to (0,0): B = 100, F = 100, G = 75, so s =
    // (100 - 50) / 100 = 0.5 and the point is (0,5).
    if (g(*P) > 0) {
        S = pp, Dv = qq - pp, G = g(*P), from = P, to = Q;
    } else if (g(*Q) > 0) {
        S = qq, Dv = pp - qq, G = g(*Q), from = Q, to = P;
    } else {
        return false;
    }
    const DPoint cs = c - S;
    const double F = Dv.X() * cs.X() + Dv.Y() * cs.Y();
    const double disc = F * F - B * G;
    if (disc < 0) return false;
    const double s = (F - std::sqrt(disc)) / B;
    point = S + Dv * s;
    rel = from->Pos() + s * (to->Pos() - from->Pos());
    return true;
}

bool LineLaneRegion::IntersectCircleTowards(const DPoint& c, double r, const DPoint& side,
                                            DPoint& point, double& rel) const
{
    const std::vector<const Node*> ext = ExtendedNodes();
    // Segments of no length (an extension that repeats a node) carry no line;
    // the first and the last real segment are prolonged beyond the ends.
    std::vector<size_t> segs;
    for (size_t i = 0; i + 1 < ext.size(); ++i) {
        const DPoint d = Dp(*ext[i + 1]) - Dp(*ext[i]);
        if (d.X() * d.X() + d.Y() * d.Y() >= 1) segs.push_back(i);
    }
    // The dot product with aim ranks the crossings. For a circle of radius 30 around (0,50), a
    // lane on x = 0 and side (0,20), the crossing at y = 20 scores 900 and the one at y = 80
    // scores -900.
    const DPoint aim = side - c;
    bool found = false;
    double best = 0;
    for (size_t k = 0; k < segs.size(); ++k) {
        const Node& from = *ext[segs[k]];
        const Node& to = *ext[segs[k] + 1];
        const DPoint S = Dp(from), D = Dp(to) - S, cs = c - S;
        const double B = D.X() * D.X() + D.Y() * D.Y();
        const double F = D.X() * cs.X() + D.Y() * cs.Y();
        const double G = cs.X() * cs.X() + cs.Y() * cs.Y() - r * r;
        const double disc = F * F - B * G;
        if (!(disc >= 0)) continue;
        for (const double s : {(F - std::sqrt(disc)) / B, (F + std::sqrt(disc)) / B}) {
            // Each crossing once: on its segment, or beyond an end of the lane.
            if ((s < 0 && k > 0) || (s >= 1 && k + 1 < segs.size())) continue;
            const DPoint x = S + D * s;
            const double toward = (x - c).X() * aim.X() + (x - c).Y() * aim.Y();
            if (found && !(toward > best)) continue;
            found = true;
            best = toward;
            point = x;
            rel = from.Pos() + s * (to.Pos() - from.Pos());
        }
    }
    return found;
}

// Expects p1 at the low and p3 at the high end of the axis across the lane; the points are not
// sorted. When no circle is found, the line through p1 and p3 takes the arc's place.
bool LineLaneRegion::IntersectArc(const DPoint& p1, const DPoint& p2, const DPoint& p3,
                                  DPoint& point, double& rel) const
{
    const bool vertical = IsVertical(false);
    if (!vertical && !IsHorizontal(false)) return false;
    DPoint c;
    double radius = 0;
    if (CalcCircleDouble(p1, p2, p3, c, radius) == -1) return IntersectLine(p1, p3, point, rel);
    const LineData* d = D();
    auto coord = [&](const DPoint& p) { return vertical ? p.X() : p.Y(); };
    const double f = coord(Dp(d->m_first)), l = coord(Dp(d->m_last));
    // A lane wholly beyond an outer point meets the circle's tangent there instead, perpendicular
    // to the radius. With centre (50,50) and p1 = (10,20) the direction is (30,-40), and the
    // radius is (-40,-30).
    if (coord(p1) > f && coord(p1) > l)
        return IntersectLine(p1, p1 + DPoint(c.Y() - p1.Y(), p1.X() - c.X()), point, rel);
    if (f > coord(p3) && l > coord(p3))
        return IntersectLine(p3, p3 + DPoint(c.Y() - p3.Y(), p3.X() - c.X()), point, rel);
    // A lane between the outer points crosses the circle twice; the crossing
    // on the far side of the circle belongs to no arc through the points.
    return IntersectCircleTowards(c, radius, p2, point, rel);
}

// rel counts along this lane, not along the other. The first hit in this lane's node order is
// returned, and touching counts as crossing.
bool LineLaneRegion::Intersect(const LineLaneRegion& other, DPoint& point, double& rel) const
{
    // Exact for any 32-bit coordinates.
    auto side = [](const T_POINT<int32_t>& p, const T_POINT<int32_t>& u,
                   const T_POINT<int32_t>& v) {
        return __int128(int64_t(v.Y()) - u.Y()) * (int64_t(p.X()) - u.X()) -
               __int128(int64_t(v.X()) - u.X()) * (int64_t(p.Y()) - u.Y());
    };
    const std::vector<const Node*> mine = ExtendedNodes();
    const std::vector<const Node*> theirs = other.ExtendedNodes();
    for (size_t i = 0; i + 1 < mine.size(); ++i) {
        const T_POINT<int32_t> s0 = mine[i]->Pt(), s1 = mine[i + 1]->Pt();
        // A segment of no length (an extension that repeats a node) crosses nothing.
        if (s0 == s1) continue;
        for (size_t j = 0; j + 1 < theirs.size(); ++j) {
            const T_POINT<int32_t> t0 = theirs[j]->Pt(), t1 = theirs[j + 1]->Pt();
            if (t0 == t1) continue;
            const __int128 o = side(s0, t0, t1), t = side(s1, t0, t1);
            if ((o > 0 && t > 0) || (o < 0 && t < 0)) continue;
            // The first test shows only that this segment reaches the infinite line through the
            // other one; the roles are swapped to make sure that the other segment reaches this
            // one too.
            const __int128 a = side(t0, s0, s1), b = side(t1, s0, s1);
            if ((a > 0 && b > 0) || (a < 0 && b < 0)) continue;
            const double td = double(t), od = double(o);
            if (std::fabs(td - od) < 1e-10) return false;
            // The side values act as weights. (0,0) to (0,10) against (-5,4) to (5,4) gives o = 40
            // and t = -60, so the point is (0,4).
            point = (DPoint(s0) * td - DPoint(s1) * od) / (td - od);
            rel = (mine[i]->Pos() * td - mine[i + 1]->Pos() * od) / (td - od);
            return true;
        }
    }
    return false;
}

void LineLaneRegion::SetRFStartFront(double start, double front)
{
    LineData* d = UD();
    d->m_rfStart = start;
    d->m_rfFront = front;
}

namespace {

// The relative position on lane where line crosses it; 1e100 without a
// crossing, the old value when the crossing has no position on the lane.
double RfFrom(const LineLaneRegion& lane, const LineLaneRegion* line, double old)
{
    DPoint p;
    // r is a position on line, not on lane, so it is dropped and the point is mapped onto lane by
    // PtToRel.
    double r = 0;
    if (!line || !line->Intersect(lane, p, r)) return 1e100;
    double rel = 0;
    return lane.PtToRel(p, rel) ? rel : old;
}

} // namespace

void LineLaneRegion::SetRFStart(const LineLaneRegion* line)
{
    const double v = RfFrom(*this, line, RFStart());
    UD()->m_rfStart = v;
}

void LineLaneRegion::SetRFFront(const LineLaneRegion* line)
{
    const double v = RfFrom(*this, line, RFFront());
    UD()->m_rfFront = v;
}

// Linear scale with 0 at the start and 1 at the front, not clamped: with 20 and 120, position 70
// gives 0.5. The result 1e100 means that there is no scale, so callers must test for it before
// calculating on. RFToRel is the inverse.
double LineLaneRegion::RelToRF(double rel) const
{
    const double s = RFStart(), f = RFFront();
    if (s == 1e100 || f == 1e100 || std::fabs(f - s) < 1e-10) return 1e100;
    return (rel - s) / (f - s);
}

double LineLaneRegion::RFToRel(double rf) const
{
    const double s = RFStart(), f = RFFront();
    if (s == 1e100 || f == 1e100 || std::fabs(f - s) < 1e-10) return 1e100;
    return s + rf * (f - s);
}

// The order of the items is the record format and has to stay in step with Read. The extension
// block is written only for versions other than 699.
int LineLaneRegion::Write(XLoader* loader, void*) const
{
    const LineData* d = D();
    const short count = short(d->m_nodes.size());
    if (!loader->WriteShortItem(&count, 1)) return 0;
    for (short i = 0; i < count; ++i)
        if (!d->m_nodes[size_t(i)].Write(loader)) return 0;
    const short type = d->m_type;
    if (!loader->WriteDoubleItem(&d->m_width, 1) || !loader->WriteShortItem(&type, 1) ||
        !loader->WriteDoubleItem(&d->m_maxPixelValue, 1) || !loader->WriteLongItem(&d->m_id, 1))
        return 0;
    if (!d->m_first.Write(loader) || !d->m_last.Write(loader) || !d->m_start.Write(loader) ||
        !d->m_end.Write(loader))
        return 0;
    if (d->m_version != 699) return WriteEx(loader);
    return 1;
}

// Positions are taken as stored, not recomputed. A failure part way leaves the region with the
// fields read so far.
int LineLaneRegion::Read(XLoader* loader, void*)
{
    LineData* d = UD();
    short count = 0;
    if (!loader->ReadShortItem(&count, 1)) return 0;
    // Each node takes 12 bytes: a count the entry cannot hold is damage.
    if (count < 0 || uint32_t(count) * 12u > loader->Available()) {
        loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    // assign copies one handle, so the new nodes share a single data block until Node::Read
    // detaches each of them.
    d->m_nodes.assign(size_t(count), Node());
    for (Node& n : d->m_nodes)
        if (!n.Read(loader)) return 0;
    if (!loader->ReadDoubleItem(&d->m_width, 1) || !loader->ReadShortItem(&d->m_type, 1) ||
        !loader->ReadDoubleItem(&d->m_maxPixelValue, 1) || !loader->ReadLongItem(&d->m_id, 1))
        return 0;
    d->m_first = Node();
    d->m_last = Node();
    d->m_start = Node();
    d->m_end = Node();
    if (!d->m_first.Read(loader) || !d->m_last.Read(loader) || !d->m_start.Read(loader) ||
        !d->m_end.Read(loader))
        return 0;
    // The version tested is the one the region already holds, since the record has none before the
    // extension. It must therefore be set before reading; ReadEx then replaces it with the stored
    // one.
    if (d->m_version != 699) return ReadEx(loader);
    return 1;
}

int LineLaneRegion::WriteEx(XLoader* loader) const
{
    const short version = D()->m_version;
    const int32_t flags = D()->m_flags;
    return loader->WriteShortItem(&version, 1) && loader->WriteLongItem(&flags, 1) ? 1 : 0;
}

// Version and flags change only after both have been read.
int LineLaneRegion::ReadEx(XLoader* loader)
{
    short version = 0;
    int32_t flags = 0;
    if (!loader->ReadShortItem(&version, 1) || !loader->ReadLongItem(&flags, 1)) return 0;
    LineData* d = UD();
    d->m_version = version;
    d->m_flags = flags;
    return 1;
}

// The links keep the bare pointer, so the region must live as long as the list may call them. The
// result of Read or Write is not passed on through the link.
void RegistrateLineLaneRegion(XLoadList* list, short mode, int tag, LineLaneRegion* region)
{
    if (!region) return;
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT)
        list->Registrate(
            tag, XLoadList::LoaderLink([region](XLoader* l, void* u) { region->Read(l, u); }));
    else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT)
        list->Registrate(
            tag, XLoadList::LoaderLink([region](XLoader* l, void* u) { region->Write(l, u); }));
}
