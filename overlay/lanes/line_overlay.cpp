/*
 * Holds a lane overlay in two copies: m_localLane before the overlay's transformation and m_lane
 * after it. Queries, drawing and move limits read m_lane, while lasting edits go into m_localLane,
 * with image points first taken back through ToLocal. recalcBounds then rebuilds m_lane and m_rect
 * from the local copy, so an edit that skips either step is lost or leaves the bounds stale. Node
 * moves are limited so that a horizontal or vertical lane keeps its node order.
 */
#include "overlay/lanes/line_overlay.h"

#include "base/geometry/rounding.h"
#include "gui/x_output.h"
#include "overlay/editors/line_overlay_editor.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <typeinfo>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// The step of a vector in key directions: one axis ±1, the other its
// ratio rounded half away from zero.
T_POINT<int32_t> KeyDirection(const T_POINT<int32_t>& v)
{
    // Widened before abs, because the absolute value of the smallest int32 does not fit into 32
    // bits.
    const int64_t ax = std::abs(int64_t(v.X())), ay = std::abs(int64_t(v.Y()));
    auto sign = [](int64_t x) { return int32_t(x > 0 ? 1 : (x < 0 ? -1 : 0)); };
    if (ax > ay)
        return T_POINT<int32_t>(sign(v.X()),
                                GeometryRounding::RoundHalfAway(double(v.Y()) / v.X()));
    if (ay > ax)
        return T_POINT<int32_t>(GeometryRounding::RoundHalfAway(double(v.X()) / v.Y()),
                                sign(v.Y()));
    return T_POINT<int32_t>(sign(v.X()), sign(v.Y()));
}

// Moves coordinate c of point i by delta so that it stops one unit short of
// the neighbouring coordinate prev or next instead of passing it.
void StopShort(int32_t c, int32_t& delta, bool hasPrev, int32_t prev, bool hasNext, int32_t next)
{
    // The target is formed in 64 bits so that a large delta cannot overflow. With c = 10, prev = 4
    // and delta = -9 the target 1 lies beyond 4, so delta becomes 4 + 1 - 10 = -5 and the node
    // stops at 5.
    const int64_t g = int64_t(c) + delta;
    auto test = [&](int32_t n) {
        if (n < c && g < n)
            delta = n + 1 - c;
        else if (n > c && g > n)
            delta = n - 1 - c;
    };
    if (hasPrev) test(prev);
    if (hasNext) test(next);
}

} // namespace

LineOverlayData::LineOverlayData(OvrType type, const LineLaneRegion& lane, const char* name)
    : LinXOverlayData(type), m_localLane(lane), m_lane(lane)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_ROTATE | OVRFLAG_CREATE_BY_DRAG;
    m_rect = m_lane.UnionRect();
    // A null name means that none was given, whereas an empty string still counts as set.
    if (name) {
        m_name = SV::String(name);
        m_nameSet = true;
    }
}

LineOverlayData::LineOverlayData(const LineOverlayData& other)
    : LinXOverlayData(other), m_localLane(other.m_localLane), m_lane(other.m_lane),
      m_name(other.m_name), m_nameSet(other.m_nameSet)
{
}

LineOverlayData::~LineOverlayData() = default;

LineOverlayData& LineOverlayData::operator=(const LineOverlayData& other)
{
    // The cast selects the XOverlayData overload; without it this operator would call itself
    // without end.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& LineOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LinXOverlayData::operator=(other);
    // Another kind of overlay passes on only its base class part; lanes and name then stay as they
    // were.
    if (auto* o = dynamic_cast<const LineOverlayData*>(&other)) {
        m_localLane = o->m_localLane;
        m_lane = o->m_lane;
        m_name = o->m_name;
        m_nameSet = o->m_nameSet;
    }
    return *this;
}

bool LineOverlayData::HasSameData(const XOverlayData& other) const
{
    // Exact types are required on both sides, so an object of a derived class gets false here;
    // HasSameLineData compares the line part without that test.
    if (typeid(*this) != typeid(LineOverlayData) || typeid(other) != typeid(*this)) return false;
    return HasSameLineData(static_cast<const LineOverlayData&>(other));
}

bool LineOverlayData::HasSameLineData(const LineOverlayData& o) const
{
    return HasSameLinXData(o) && m_localLane.HasSameData(o.m_localLane) &&
           m_lane.HasSameData(o.m_lane) && m_name == o.m_name && m_nameSet == o.m_nameSet;
}

bool LineOverlayData::IsA(OvrType type) const
{
    return type == OVRTYPE_LINE_LANE || type == OVRFAMILY_LINE || type == GetType();
}

std::shared_ptr<XOverlayData> LineOverlayData::clone(bool) const
{
    return std::make_shared<LineOverlayData>(*this);
}

T_POINT<int32_t> LineOverlayData::ToLocal(const T_POINT<int32_t>& point) const
{
    return m_inverse.Translate(point);
}

void LineOverlayData::MoveTo(const T_POINT<int32_t>& point)
{
    if (m_lane.size() == 0) {
        LinXOverlayData::MoveTo(point);
        return;
    }
    // The first node is the reference: with it at (10,10), moving to (15,8) shifts the whole lane
    // by (5,-2).
    MoveBy(point - m_lane.Pt(0));
}

uint32_t LineOverlayData::GetEdgeCount() const
{
    return uint32_t(m_lane.size());
}

T_POINT<int32_t> LineOverlayData::GetEdge(uint32_t index) const
{
    // An index past the end yields the origin, which looks like a real node there; GetEdgeCount
    // gives the valid range.
    if (index >= m_lane.size()) return T_POINT<int32_t>(0, 0);
    return m_lane.Pt(index);
}

void LineOverlayData::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    if (index >= m_localLane.size()) return;
    T_POINT<int32_t> local = ToLocal(point);
    const T_POINT<int32_t> old = m_localLane.Pt(index);
    if (m_localLane.Is(LANE_IS_STRAIGHT_HORIZONTAL)) local.Y() = old.Y();
    if (m_lane.Is(LANE_IS_STRAIGHT_VERTICAL)) local.X() = old.X();
    m_localLane.SetPoint(index, local);
    recalcBounds();
}

void LineOverlayData::InsertEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    // An index equal to the node count is accepted and adds the point after the last node.
    if (!m_localLane.CanAddPoint(int(index), 0) || index > m_localLane.size()) return;
    m_localLane.AddPoint(ToLocal(point), index);
    recalcBounds();
}

void LineOverlayData::RemoveEdge(uint32_t index)
{
    // A lane keeps at least two nodes, so removal needs three or more.
    if (m_localLane.size() < 3 || index >= m_localLane.size()) return;
    m_localLane.RemovePoint(index);
    recalcBounds();
}

void LineOverlayData::ExpandToEdge(const T_RECTANGLE<int32_t>& rect)
{
    m_localLane.ExpandToEdge(rect);
    recalcBounds();
}

void LineOverlayData::ExpandToEdge(const std::vector<T_POINT<int32_t>>& outline)
{
    m_localLane.ExpandToEdge(outline);
    recalcBounds();
}

// Moves one node in image coordinates within what the lane's direction allows. On a horizontal
// lane with nodes at x = 10, 50 and 90, moving the middle one by 60 is cut to 39, leaving it at
// 89.
void LineOverlayData::MoveEdgeBy(uint32_t index, const T_POINT<int32_t>& delta)
{
    if (index >= m_lane.size()) return;
    int32_t dx = delta.X(), dy = delta.Y();
    const size_t i = index, n = m_lane.size();
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    if (m_lane.Is(LANE_IS_STRAIGHT_HORIZONTAL)) {
        dy = 0;
    } else if (m_lane.Is(LANE_HORIZONTAL)) {
        StopShort(m_lane.X(i), dx, hasPrev, hasPrev ? m_lane.X(i - 1) : 0, hasNext,
                  hasNext ? m_lane.X(i + 1) : 0);
    } else if (m_lane.Is(LANE_IS_STRAIGHT_VERTICAL)) {
        dx = 0;
    } else if (m_lane.Is(LANE_VERTICAL)) {
        StopShort(m_lane.Y(i), dy, hasPrev, hasPrev ? m_lane.Y(i - 1) : 0, hasNext,
                  hasNext ? m_lane.Y(i + 1) : 0);
    }
    if (dx == 0 && dy == 0) return;
    const T_POINT<int32_t> moved = m_lane.Pt(i) + T_POINT<int32_t>(dx, dy);
    // recalcBounds leaves lanes of fewer than two nodes alone, so m_lane is set directly as well.
    // For longer lanes it is rebuilt from m_localLane, which makes the next line the lasting
    // change.
    m_lane.SetPoint(index, moved);
    m_localLane.SetPoint(index, ToLocal(moved));
    recalcBounds();
}

void LineOverlayData::ClipMove(uint32_t index, T_POINT<int32_t>& delta,
                               const T_RECTANGLE<int32_t>& bounds) const
{
    const T_RECTANGLE<int32_t> r = m_lane.UnionRect();
    const size_t n = m_lane.size();
    // An index past the last node skips the single node rules and limits a move of the whole lane.
    if (index < n) {
        const size_t i = index;
        if (m_lane.Is(LANE_IS_STRAIGHT_HORIZONTAL)) delta.Y() = 0;
        // The outermost nodes have no neighbour on one side, so the edge of bounds stands in for
        // it.
        if (m_lane.Is(LANE_HORIZONTAL))
            StopShort(m_lane.X(i), delta.X(), true, i > 0 ? m_lane.X(i - 1) : bounds.Left(), true,
                      i + 1 < n ? m_lane.X(i + 1) : bounds.Right());
        if (m_lane.Is(LANE_IS_STRAIGHT_VERTICAL)) delta.X() = 0;
        if (m_lane.Is(LANE_VERTICAL))
            StopShort(m_lane.Y(i), delta.Y(), true, i > 0 ? m_lane.Y(i - 1) : bounds.Top(), true,
                      i + 1 < n ? m_lane.Y(i + 1) : bounds.Bottom());
    }
    if (r.IsEmpty()) return;
    // Keeps the lane's whole rectangle within bounds, even when one node moves. Bounds 0 to 100
    // and a lane from 20 to 60 cut a delta of 70 to 40. If the lane is wider than bounds, the
    // right and bottom limits win.
    delta.X() = std::min(bounds.Right() - r.Right(), std::max(delta.X(), bounds.Left() - r.Left()));
    delta.Y() = std::min(bounds.Bottom() - r.Bottom(), std::max(delta.Y(), bounds.Top() - r.Top()));
}

uint32_t LineOverlayData::NextEdge(uint32_t index, const T_POINT<int32_t>& direction) const
{
    const size_t n = m_lane.size();
    if (index >= n) return index;
    const size_t i = index;
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    // Picks the neighbour by its coordinate, not its index, since a lane may run either way. With
    // nodes at x = 90, 50 and 10, stepping left from node 1 leads to node 2. Without a suitable
    // neighbour the index stays.
    auto pick = [&](int32_t c, int32_t step, auto coord) -> uint32_t {
        if (step < 0) {
            if (hasPrev && coord(i - 1) < c) return uint32_t(i - 1);
            if (hasNext && coord(i + 1) < c) return uint32_t(i + 1);
        } else if (step > 0) {
            if (hasNext && coord(i + 1) > c) return uint32_t(i + 1);
            if (hasPrev && coord(i - 1) > c) return uint32_t(i - 1);
        }
        return index;
    };
    if (m_lane.IsHorizontal(false))
        return pick(m_lane.X(i), direction.X(), [&](size_t k) { return m_lane.X(k); });
    if (m_lane.IsVertical(false))
        return pick(m_lane.Y(i), direction.Y(), [&](size_t k) { return m_lane.Y(k); });
    // On a slanted lane a neighbour is chosen only if its reduced direction equals the pressed one
    // exactly; the previous node is tried first.
    if (hasPrev && KeyDirection(m_lane.Pt(i - 1) - m_lane.Pt(i)) == direction)
        return uint32_t(i - 1);
    if (hasNext && KeyDirection(m_lane.Pt(i + 1) - m_lane.Pt(i)) == direction)
        return uint32_t(i + 1);
    return index;
}

void LineOverlayData::Draw(XOutput& output)
{
    m_lane.Draw(output, output.GetPen(), 4);
    // Labels come after the lane so that they lie on top of it.
    if (HasAllDrawFlags(OVRDRAW_CORNER_LABELS)) CornerLabelsDraw(output);
}

XOverlayEditor* LineOverlayData::CreateEditor(XOutput& output,
                                              const std::shared_ptr<XOverlayData>& self)
{
    // Created with new and not kept here, so the caller owns the editor.
    return new LineOverlayEditor(output, self);
}

void LineOverlayData::recalcBounds()
{
    if (m_lane.size() < 2) return;
    // Starting from the local lane each time keeps rounding errors from adding up over repeated
    // transformations. The rectangle must come last, as it is read from the transformed nodes.
    m_lane = m_localLane;
    m_lane.Translate(m_xform);
    m_rect = m_lane.UnionRect();
}

void LineOverlayData::SetId(int32_t id)
{
    // Both copies need the id: set in m_lane alone, it would vanish when recalcBounds next copies
    // the local lane over it.
    m_localLane.SetId(id);
    m_lane.SetId(id);
}

void LineOverlayData::SetWidth(double width)
{
    m_localLane.SetWidth(width);
    // Set directly too, so that the width also reaches a lane that recalcBounds skips for having
    // fewer than two nodes.
    m_lane.SetWidth(width);
    recalcBounds();
}
