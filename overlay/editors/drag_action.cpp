/*
 * Turns the successive points of one mouse gesture into small geometry steps on the editor's
 * overlay. An action starts with the point where the button went down; the move, scale and rotate
 * kinds measure the next change from the last recorded point, while the edge kinds simply place
 * the edge. After its own step each kind hands a point to DragAction::drag, which makes it the
 * start of the next step. Kinds that constrain the pointer hand on the point they reached, not the
 * pointer itself, so later steps continue from the overlay's real state.
 */
#include "overlay/editors/drag_action.h"

#include "base/geometry/d_dot.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "overlay/editors/overlay_editor.h"

#include <cmath>
#include <cstdlib>

using SV::T_POINT;

namespace {

using GeometryRounding::RoundHalfAway;

T_POINT<int32_t> Rounded(const DPoint& p)
{
    return T_POINT<int32_t>(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
}

DPoint ToD(const T_POINT<int32_t>& p)
{
    return DPoint(double(p.X()), double(p.Y()));
}

using DGeometry::Dot;

// The projection of p onto the line through base with direction d.
DPoint Project(const DPoint& p, const DPoint& base, const DPoint& d)
{
    DPoint q(p);
    q.ProjectToLine(base, d);
    return q;
}

} // namespace

DragAction::DragAction(XOverlayEditor& editor, const T_POINT<int32_t>& start)
    : m_editor(editor), m_last(start)
{
}

DragAction::~DragAction() = default;

void DragAction::drag(const T_POINT<int32_t>& point)
{
    m_last = point;
    m_moved = true;
}

void MoveAction::drag(const T_POINT<int32_t>& point)
{
    // The difference has to be taken before the base call, which overwrites m_last.
    m_editor.MoveBy(point - m_last);
    DragAction::drag(point);
}

// Start (30, 20) with fixed (10, 10) gives 10 / 20 = 0.5. Equal y gives 0, which ScaleStep treats
// as no diagonal, so it never divides by a zero slope.
double ScaleAction::DiagonalRatio(const T_POINT<int32_t>& start, const T_POINT<int32_t>& fixed)
{
    if (start.X() == fixed.X()) return 1.0;
    return double(start.Y() - fixed.Y()) / double(start.X() - fixed.X());
}

ScaleAction::ScaleAction(XOverlayEditor& editor, const T_POINT<int32_t>& start, uint16_t flags,
                         const T_POINT<int32_t>& fixed)
    : DragAction(editor, start), m_fixed(fixed), m_flags(flags)
{
    // Taken once from the starting point, so rounding during the gesture can't make the slope
    // drift. Without the flag the ratio stays 0.
    if (flags & SCALE_KEEP_DIAGONAL) m_ratio = DiagonalRatio(start, fixed);
}

T_POINT<int32_t> ScaleAction::ScaleStep(XOverlayEditor& editor, const T_POINT<int32_t>& last,
                                        const T_POINT<int32_t>& next, const T_POINT<int32_t>& fixed,
                                        uint16_t flags, double ratio)
{
    // The differences are formed in 64 bits because two int32_t coordinates can lie further apart
    // than int32_t holds.
    int64_t dy = int64_t(next.Y()) - last.Y();
    int64_t dx = 0;
    // The vertical flag wins over the horizontal one, and either of them over the diagonal.
    if (!(flags & SCALE_VERTICAL_ONLY)) {
        dx = int64_t(next.X()) - last.X();
        if (flags & SCALE_HORIZONTAL_ONLY) {
            dy = 0;
        } else if ((flags & SCALE_KEEP_DIAGONAL) && ratio != 0.0) {
            // Keep the moved corner on the diagonal through the fixed point
            // (or on the mirrored one, when the pointer is nearer to that).
            const double g = ratio;
            const double X = double(next.X()) - fixed.X();
            const double Y = double(next.Y()) - fixed.Y();
            const double t = X * g;
            const int64_t o = int64_t(std::fabs(X - Y * g));
            const int64_t u = int64_t(std::fabs(Y * g + X));
            const double tt = double(int64_t(t));
            if (o != 0 && u < o) {
                if (std::fabs(Y) < std::fabs(tt))
                    dy = int64_t(fixed.Y() - t) - last.Y();
                else
                    dx = int64_t(fixed.X() - Y / g) - last.X();
            } else {
                // The axis that lies further out decides and the other follows it. With fixed (0,
                // 0), last (10, 10), ratio 1 and next (20, 14), t is 20 and exceeds 14, so dy
                // becomes 20 - 10 = 10 and the point reached is (20, 20), a factor of 2 on both
                // axes.
                if (std::fabs(Y) < std::fabs(tt))
                    dy = int64_t(fixed.Y() + t) - last.Y();
                else
                    dx = int64_t(fixed.X() + Y / g) - last.X();
            }
        }
    }
    const T_POINT<int32_t> reached(int32_t(last.X() + dx), int32_t(last.Y() + dy));

    // Factors from the old and the new extent against the fixed point.
    auto factor = [](int64_t oldExtent, int64_t newExtent, bool& zero) {
        // Avoids division by zero and a factor of 0, from which no later step could recover the
        // shape. Extents 0 and 0 give 1; 0 to 5 gives 5; 10 to 0 gives 1 / 10 with the zero flag
        // set, which leaves one unit and tells ScaleBy that the extent collapsed.
        if (oldExtent == 0 && newExtent == 0) oldExtent = newExtent = 1;
        zero = newExtent == 0;
        const double numerator = zero ? 1.0 : double(newExtent);
        if (oldExtent == 0) return numerator;
        return numerator / double(oldExtent);
    };
    bool xZero = false;
    bool yZero = false;
    const double sx =
        factor(int64_t(last.X()) - fixed.X(), int64_t(reached.X()) - fixed.X(), xZero);
    const double sy =
        factor(int64_t(last.Y()) - fixed.Y(), int64_t(reached.Y()) - fixed.Y(), yZero);
    // The fixed point sits at the origin while ScaleBy runs; the second move puts it back in its
    // place.
    editor.MoveBy(T_POINT<int32_t>(-fixed.X(), -fixed.Y()));
    editor.ScaleBy(sx, sy, xZero, yZero);
    editor.MoveBy(fixed);
    return reached;
}

void ScaleAction::drag(const T_POINT<int32_t>& point)
{
    const T_POINT<int32_t> reached = ScaleStep(m_editor, m_last, point, m_fixed, m_flags, m_ratio);
    DragAction::drag(reached);
}

void RotateAction::RotateAbout(XOverlayEditor& editor, const DPoint& centre, double s, double c)
{
    // The order matters: centre to the origin, rotation, then back. Any other order would also
    // shift the overlay.
    LinXForm x;
    x -= centre;
    x.RotateBy(s, c);
    x += centre;
    editor.Transform(x);
}

void RotateAction::drag(const T_POINT<int32_t>& point)
{
    const DPoint u = ToD(m_last) - ToD(m_centre);
    const DPoint w = ToD(point) - ToD(m_centre);
    // The cross and dot products divided by both lengths give sine and cosine directly, without
    // computing an angle. From u = (10, 0) to w = (0, 5), f is 50, the sine 50 / 50 = 1 and the
    // cosine 0, a quarter turn. If either point lies on the centre, f is 0 and there is no
    // direction to turn to, so the step is left out but the point is still recorded.
    const double f = u.Length() * w.Length();
    if (std::fabs(f) >= 0.1)
        RotateAbout(m_editor, ToD(m_centre), (u.X() * w.Y() - u.Y() * w.X()) / f, Dot(u, w) / f);
    DragAction::drag(point);
}

void MoveEdgeAction::drag(const T_POINT<int32_t>& point)
{
    // The edge is placed at the point itself, not moved by a difference, so m_last plays no part
    // in the geometry.
    m_editor.SetEdge(uint32_t(m_edge), point);
    DragAction::drag(point);
}

void MoveEdgeAlongLineAction::drag(const T_POINT<int32_t>& point)
{
    const T_POINT<int32_t> q = Rounded(Project(ToD(point), m_a, m_direction));
    m_editor.SetEdge(uint32_t(m_edge), q);
    DragAction::drag(q);
}

ScaleAlongLineAction::ScaleAlongLineAction(XOverlayEditor& editor, const T_POINT<int32_t>& start,
                                           const DPoint& a, const DPoint& b, const DPoint& c,
                                           uint16_t mode)
    : DragAction(editor, start), m_a(a), m_b(b), m_c(c), m_base(mode != 0 ? b : (a + b) / 2.0),
      m_direction(c - b)
{
    // With a = (0, 0), b = (10, 0), c = (10, 8) and mode 0, the base is (5, 0) and the moving
    // point (5, 8). A pointer at (7, 12) is then projected to (5, 12).
    m_moving = m_base + (c - b);
}

void ScaleAlongLineAction::drag(const T_POINT<int32_t>& point)
{
    const DPoint q = Project(ToD(point), m_base, m_direction);
    // Three point pairs fix an affine map: a and b stay where they are and the moving point goes
    // to q.
    m_editor.Transform(LinXForm::CreateFrom6DPoints(m_a, m_a, m_b, m_b, m_moving, q));
    // Kept unrounded, so the next map starts exactly where this one ended; only the recorded mouse
    // point is rounded.
    m_moving = q;
    DragAction::drag(Rounded(q));
}

ScaleCentralAction::ScaleCentralAction(XOverlayEditor& editor, const T_POINT<int32_t>& start,
                                       const DPoint& centre, const DPoint& p)
    : DragAction(editor, start), m_centre(centre), m_p(p), m_direction(p - centre)
{
    // The direction turned by a quarter and equally long; it serves as the second axis when drag
    // builds its map.
    m_normal = DPoint(-m_direction.Y(), m_direction.X());
    m_moving = centre + m_direction;
    m_centrePlusNormal = centre + m_normal;
}

void ScaleCentralAction::drag(const T_POINT<int32_t>& point)
{
    const DPoint q = Project(ToD(point), m_centre, m_direction);
    const DPoint m = m_moving - m_centre;
    const DPoint n = q - m_centre;
    double g = -1.0;
    if (m.Length() > 1e-5) {
        const double d = Dot(n, m);
        // Signed ratio of the new to the old distance from the centre. Applying it to the normal
        // as well keeps the scaling uniform. From (20, 0) to (-5, 0) about (0, 0), g is -5 / 20 =
        // -0.25, so crossing the centre turns the overlay over.
        g = (d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0)) * n.Length() / m.Length();
    }
    m_editor.Transform(LinXForm::CreateFrom6DPoints(m_centre, m_centre, m_centrePlusNormal,
                                                    m_centre + m_normal * g, m_moving, q));
    m_moving = q;
    DragAction::drag(Rounded(q));
}

void ConstrainedRotateAction::drag(const T_POINT<int32_t>& point)
{
    const DPoint u = ToD(m_last) - m_centre;
    const DPoint w = ToD(point) - m_centre;
    const double h = u.Length() * w.Length();
    if (std::fabs(h) >= 0.1) {
        const double angle = m_angle + Angle(u, w);
        // A step that would reach or pass a limit is dropped whole, not cut down to it: at 0.5
        // with a maximum of 0.6, a step of 0.2 leaves m_angle at 0.5. The point is recorded all
        // the same, so the next step is measured from there.
        if (m_minimum < angle && angle < m_maximum) {
            m_angle = angle;
            RotateAction::RotateAbout(m_editor, m_centre, Kreuz(u, w) / h, Dot(u, w) / h);
        }
    }
    DragAction::drag(point);
}
