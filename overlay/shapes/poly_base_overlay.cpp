/*
 * Draws, moves and copies a shape whose image points are a result, not the source: the derived
 * class's recalcBounds fills m_points and m_rect from the local shape and the transform. A move
 * therefore goes through MoveBy to the transform and comes back as new points. Draw chooses the
 * primitive by the size on the device first and by the number of points second.
 */
#include "overlay/shapes/poly_base_overlay.h"

#include "base/geometry/rectangle_helpers.h"
#include "gui/x_output.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// The output draws at most this many points in one polyline.
constexpr size_t kMaxPolyPoints = 4096;

} // namespace

PolyBaseOverlay::PolyBaseOverlay(OvrType type, uint32_t count)
    : LinXOverlayData(type), m_points(count, T_POINT<int32_t>(0, 0))
{
    // Added with |= to keep the scale and rotate flags set by the base constructor.
    m_flags |= OVRFLAG_CREATE_BY_DRAG;
}

PolyBaseOverlay::PolyBaseOverlay(const PolyBaseOverlay& other)
    : LinXOverlayData(other), m_points(other.m_points)
{
}

PolyBaseOverlay::~PolyBaseOverlay() = default;

PolyBaseOverlay& PolyBaseOverlay::operator=(const PolyBaseOverlay& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& PolyBaseOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LinXOverlayData::operator=(other);
    if (auto* o = dynamic_cast<const PolyBaseOverlay*>(&other)) m_points = o->m_points;
    return *this;
}

bool PolyBaseOverlay::IsA(OvrType type) const
{
    return type == OVRKIND_POLYBASE || LinXOverlayData::IsA(type);
}

T_RECTANGLE<int32_t> PolyBaseOverlay::GetExtension() const
{
    T_RECTANGLE<int32_t> r(m_rect);
    if (!r.IsEmpty() && (r.GetWidth() == 1 || r.GetHeight() == 1)) InflateRectangle(r, 1, 1);
    return r;
}

void PolyBaseOverlay::MoveTo(const T_POINT<int32_t>& point)
{
    if (m_points.empty()) {
        LinXOverlayData::MoveTo(point);
        return;
    }
    // The first point is the anchor, not the corner of the rect: for a line from (50, 30) to (10,
    // 10), a move to (60, 30) shifts by (10, 0).
    MoveBy(point - m_points.front());
}

T_POINT<int32_t> PolyBaseOverlay::GetEdge(uint32_t index) const
{
    return index < m_points.size() ? m_points[index] : T_POINT<int32_t>(0, 0);
}

void PolyBaseOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    const bool hollow = !HasAllDrawFlags(OVRDRAW_FILLED);
    SV::Brush old;
    if (hollow) old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    const T_RECTANGLE<short> d = output.toDevice(m_rect);
    const size_t n = m_points.size();
    // Measured in device pixels, so the zoom decides; a two-point line this thin also ends here
    // and not in DrawLine.
    if (!d.IsEmpty() && (d.GetWidth() == 1 || d.GetHeight() == 1)) {
        output.DrawRect(m_rect, false);
    } else if (n == 2) {
        output.DrawLine(m_points[0], m_points[1], true);
    } else if (n >= 1 && n <= kMaxPolyPoints) {
        if (HasAllDrawFlags(OVRDRAW_OPEN))
            output.DrawPolyLine(m_points.data(), (unsigned short)n, false);
        else
            output.DrawPolygon(m_points.data(), (unsigned short)n, false);
    } else if (n > kMaxPolyPoints) {
        // Each piece begins at the last point of the piece before.
        for (size_t first = 0; first + 1 < n; first += kMaxPolyPoints - 1) {
            // 5000 points give the pieces 0 to 4095 and 4095 to 4999, the second with 905 points;
            // the shared point 4095 keeps the line unbroken.
            const size_t count = std::min(kMaxPolyPoints, n - first);
            output.DrawPolyLine(m_points.data() + first, (unsigned short)count, false);
        }
    }
    if (HasAllDrawFlags(OVRDRAW_CORNER_LABELS)) CornerLabelsDraw(output);
    if (hollow) output.ChangeFillInBrush(old);
}
