/*
 * Keeps a circle as a radius and a whole-pixel centre, derives its pixel box through the overlay's
 * transform, and draws it as an outline inside that box. Drawing and the reported diameter and
 * centre read the box, not the radius, so a change of radius or transform shows only after the
 * bounds are recomputed. The editor resizes its working copy between hiding and showing it, and
 * reads the original diameter from the overlay being edited.
 */
#include "array/display/circle_overlay.h"

#include "base/geometry/rounding.h"
#include "gui/x_output.h"
#include "platform/sv/pen_brush.h"

#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;

// ------------------------------------------------------------- CircleOverlay

CircleOverlay::CircleOverlay(OvrType type) : LinXOverlayData(type)
{
    m_flags |= OVRFLAG_FIXED_RATIO;
}

CircleOverlay::CircleOverlay(OvrType type, double diameter, const T_POINT<int32_t>& center)
    : CircleOverlay(type)
{
    m_radius = diameter / 2;
    m_center = center;
    recalcBounds();
}

CircleOverlay::CircleOverlay(const CircleOverlay& other)
    : LinXOverlayData(other), m_radius(other.m_radius), m_center(other.m_center)
{
}

CircleOverlay::~CircleOverlay() = default;

XOverlayData& CircleOverlay::operator=(const XOverlayData& other)
{
    LinXOverlayData::operator=(other);
    return *this;
}

// Goes through the copy constructor, because assignment carries over neither radius nor centre.
std::shared_ptr<XOverlayData> CircleOverlay::clone(bool) const
{
    return std::make_shared<CircleOverlay>(*this);
}

void CircleOverlay::MoveBy(const T_POINT<int32_t>& delta)
{
    m_center += delta;
    recalcBounds();
}

void CircleOverlay::MoveEdgeBy(uint32_t, const T_POINT<int32_t>&) {}

uint32_t CircleOverlay::NextEdge(uint32_t, const T_POINT<int32_t>&) const
{
    return EdgeNone;
}

void CircleOverlay::recalcBounds()
{
    // The circle's points are the centre plus the linear part applied to
    // r (cos t, sin t); the largest x of those is r times the length of
    // the first row (m0, m1), the largest y r times that of the second.
    // Mapping the corner (r, r) instead holds only for a transform that
    // neither turns nor shears. An axis the transform collapses has no
    // extent.
    const double* m = m_xform.GetMatrix();
    const double hx = m_xform.BXZero() ? 0.0 : std::abs(m_radius) * std::hypot(m[0], m[1]);
    const double hy = m_xform.BYZero() ? 0.0 : std::abs(m_radius) * std::hypot(m[3], m[4]);
    const double cx = m_center.X(), cy = m_center.Y();
    const double x0 = cx - hx, x1 = cx + hx;
    const double y0 = cy - hy, y1 = cy + hy;
    // The width is rounded from the full extent, not taken between two rounded edges, so it does
    // not depend on where the centre lies. Diameter 10 at centre 50 under the identity runs from
    // 45 to 55: left 45, width 10, inclusive right edge 54.
    const int32_t left = RoundHalfAway(x0), top = RoundHalfAway(y0);
    const int32_t width = RoundHalfAway(x1 - x0), height = RoundHalfAway(y1 - y0);
    // An extent under half a pixel rounds to 0, as for a diameter of 0.4, and would put the right
    // edge left of the left one.
    if (width == 0 || height == 0) {
        m_rect = T_RECTANGLE<int32_t>(m_center, m_center);
        return;
    }
    m_rect = T_RECTANGLE<int32_t>(left, top, left + width - 1, top + height - 1);
}

void CircleOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice() || m_rect.IsEmpty()) return;
    if (!m_rect.IsOver(output.GetOutputRawRect())) return;
    const SV::Brush old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    // The arc starts and ends at the same point, the middle of the right side, so it runs the
    // whole way round.
    const T_POINT<int32_t> start(m_rect.Right(), (m_rect.Top() + m_rect.Bottom()) / 2);
    output.DrawArc(m_rect, start, start, true);
    output.ChangeFillInBrush(old);
}

XOverlayEditor* CircleOverlay::CreateEditor(XOutput& output,
                                            const std::shared_ptr<XOverlayData>& self)
{
    return new CircleOverlayEditor(uint16_t(m_type), output, self);
}

double CircleOverlay::DiameterOf(const T_RECTANGLE<int32_t>& bounds)
{
    // The halving is done in integers before the conversion: 10 by 11 gives 10, not 10.5.
    return double((bounds.GetWidth() + bounds.GetHeight()) / 2);
}

T_POINT<int32_t> CircleOverlay::CenterOf(const T_RECTANGLE<int32_t>& bounds)
{
    return bounds.IsEmpty() ? bounds.TopLeft() : bounds.Center();
}

double CircleOverlay::GetDiameter() const
{
    return DiameterOf(m_rect);
}

void CircleOverlay::SetDiameter(double diameter)
{
    m_radius = diameter / 2;
    const double* m = m_xform.GetMatrix();
    // The translation terms are read through m before the assignment replaces the matrix. The
    // inverse belongs to the old matrix until it is refreshed.
    m_xform = LinXForm(1, 0, m[2], 0, 1, m[5]);
    RefreshInverse();
}

T_POINT<int32_t> CircleOverlay::GetCenter() const
{
    return CenterOf(m_rect);
}

// ------------------------------------------------------- CircleOverlayEditor

CircleOverlayEditor::CircleOverlayEditor(uint16_t id, XOutput& output,
                                         const std::shared_ptr<XOverlayData>& overlay)
    : XScaleableEditor(output, overlay), m_id(id)
{
}

CircleOverlayEditor::~CircleOverlayEditor() = default;

void CircleOverlayEditor::SetDiameter(double diameter)
{
    auto* circle = dynamic_cast<CircleOverlay*>(m_work.get());
    if (!circle) return;
    const T_POINT<int32_t> c = CircleOverlay::CenterOf(circle->GetBounds(false));
    Hide();
    // The two moves cancel out in the centre. The second one is still needed: SetDiameter leaves
    // the bounds as they were, and MoveBy recomputes them with the new radius before InitBounds
    // runs.
    circle->MoveBy(T_POINT<int32_t>(0, 0) - c);
    circle->SetDiameter(diameter);
    circle->MoveBy(c);
    InitBounds();
    Show();
}

double CircleOverlayEditor::GetOriginalDiameter() const
{
    return m_edited ? CircleOverlay::DiameterOf(m_edited->GetBounds(false)) : 0.0;
}
