/*
 * Computes points, angles, areas, distances and crossings of an ellipse, mostly by carrying the
 * question into the frame where the ellipse is the unit circle. The two cached transforms depend
 * on the centre and both half axes, so code that changes one of these must call RecalcTrafo before
 * the next query. RecalcTrafo also repairs the axes, which means that a setter for one axis can
 * alter the other. The DEllipseUtil functions build outlines, rectangle crossings and a redraw
 * area from the public queries.
 */
#include "base/geometry/d_ellipse.h"
#include "base/geometry/d_dot.h"
#include "base/geometry/rounding.h"

#include "base/geometry/format_util.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/transformation.h"
#include "base/string_util.h"

#include <cmath>

using GeometryRounding::RoundHalfAway;

namespace {

using DGeometry::Dot;

} // namespace

DEllipse::DEllipse() : DEllipse(DPoint(0, 0), DPoint(1, 0), DPoint(0, 1)) {}

DEllipse::DEllipse(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2)
    : m_centre(centre), m_halfAxe1(halfAxe1), m_halfAxe2(halfAxe2)
{
    RecalcTrafo();
}

bool DEllipse::IsEqual(const DEllipse& e, double tol) const
{
    const double a[6] = {m_centre.X(),   m_centre.Y(),   m_halfAxe1.X(),
                         m_halfAxe1.Y(), m_halfAxe2.X(), m_halfAxe2.Y()};
    const double b[6] = {e.m_centre.X(),   e.m_centre.Y(),   e.m_halfAxe1.X(),
                         e.m_halfAxe1.Y(), e.m_halfAxe2.X(), e.m_halfAxe2.Y()};
    // The test is negated so that a NaN in either ellipse counts as unequal. The tolerance scales
    // with this ellipse's values: with tol 0.01, a value of 100 allows a difference below 1.01.
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(a[i] - b[i]) < std::fabs(a[i]) * tol + tol)) return false;
    return true;
}

DPoint DEllipse::GetPoint(const XAngle& a) const
{
    // t is the parameter, not the angle seen from the centre: with half axes (2,0) and (0,1), t =
    // π/4 gives about (1.41, 0.71), which is seen at about 27 degrees.
    const double t = a.Phase1();
    return m_centre + m_halfAxe1 * std::cos(t) + m_halfAxe2 * std::sin(t);
}

XAngle DEllipse::GetAngle(const DPoint& p) const
{
    return XAngle(m_inverse.TranslateDouble(IntersectCenterLine(p)));
}

double DEllipse::GetRelativeRadius(const DPoint& p) const
{
    return m_inverse.TranslateDouble(p).Length();
}

double DEllipse::GetCircumference() const
{
    const double a = m_halfAxe1.Length();
    const double b = m_halfAxe2.Length();
    const double q = (a - b) / (a + b);
    const double h = q * q;
    // Truncated series for the perimeter: exact for a circle, where h is 0, and least accurate for
    // a flat ellipse. Half axes 1 and nearly 0 give about 3.988 instead of 4.
    return XAngle::PI * (a + b) * (1 + h / 4 + h * h / 64 + h * h * h / 256);
}

double DEllipse::GetArea(const XAngle& a) const
{
    // Area per radian of the parameter angle; a full turn of 2π gives π times both half-axis
    // lengths.
    const double L = m_halfAxe1.Length() * m_halfAxe2.Length() / 2;
    const double phi = double(a);
    // Whole half turns are counted, the rest is measured by the projection.
    // The count is computed at once, so that an absurd angle read from a file
    // cannot keep a subtraction loop running.
    double n = 0;
    XAngle w = a;
    if (phi > XAngle::PI) {
        // For 3.5π this gives n = 3 and w = 0.5π, so the area is L·0.5π plus 3·L·π.
        n = std::ceil((phi - XAngle::PI) / XAngle::PI);
        w = XAngle(phi - n * XAngle::PI);
        if (double(w) > XAngle::PI) { // rounding left it just above π
            w -= XAngle::PI;
            n += 1;
        }
    }
    const double t = w.Phase1();
    const DPoint P = GetPoint(XAngle(t));
    DPoint Pp = P;
    Pp.ProjectToLine(m_centre, m_halfAxe1);
    const double d = (Pp - m_centre).Length();
    const double dot = Dot(m_halfAxe1, P - m_centre);
    const double s = dot > 0 ? 1 : dot < 0 ? -1 : 0;
    const double l1 = m_halfAxe1.Length();
    // The cosine of t. The length d has no sign, so s restores it: at 120 degrees d is half of l1,
    // and the ratio -0.5 leads back to 120 degrees. Rounding can push the ratio slightly past ±1.
    const double ratio = s == 0 ? d / l1 : d / (l1 * s);
    double area = MathUtil::SafeAcos(ratio) * L;
    if (phi > XAngle::PI) area += XAngle::PI * L * n;
    return area;
}

double DEllipse::GetArea(const XAngle& from, const XAngle& to) const
{
    return GetArea(to) - GetArea(from);
}

void DEllipse::SetCenter(const DPoint& p)
{
    m_centre = p;
    RecalcTrafo();
}

void DEllipse::SetExtremal1(const DPoint& p)
{
    m_halfAxe1 = p - m_centre;
    RecalcTrafo();
}

// If the new axis is not perpendicular to the first, MakeValid keeps only its length and takes the
// direction from the first axis.
void DEllipse::SetExtremal2(const DPoint& p)
{
    m_halfAxe2 = p - m_centre;
    RecalcTrafo();
}

void DEllipse::SetLengthOfHalfAxe1(double len)
{
    const double l = m_halfAxe1.Length();
    // The guard avoids dividing by a vanishing length. A len of 0 leaves no direction, and
    // MakeValid then substitutes a tiny horizontal axis.
    if (l > 1e-12) m_halfAxe1 *= len / l;
    RecalcTrafo();
}

void DEllipse::SetLengthOfHalfAxe2(double len)
{
    const double l = m_halfAxe2.Length();
    if (l > 1e-12) m_halfAxe2 *= len / l;
    RecalcTrafo();
}

void DEllipse::SetAngleOfHalfAxe1(const XAngle& w)
{
    const double d = double(w) - double(XAngle(m_halfAxe1));
    LinXForm rot;
    rot.RotateBy(d);
    TransformRelative(RLinXFormTrafo(rot));
}

void DEllipse::ScaleTo(const DPoint& p)
{
    const double r = (p - m_centre).Length();
    const DPoint q = IntersectCenterLine(p);
    const double t = XAngle(m_inverse.TranslateDouble(q)).Phase1();
    const DPoint e = m_centre + m_halfAxe1 * std::cos(t) + m_halfAxe2 * std::sin(t);
    const double l = (e - m_centre).Length();
    if (l > 1e-10) {
        // One factor for both axes keeps them perpendicular. With half axes 2 and 1 along x and y,
        // p at (4,0) from the centre meets the boundary at (2,0), so m = 2.
        const double m = r / l;
        TransformRelative(RLinXFormTrafo(LinXForm(m, 0, 0, 0, m, 0)));
        RecalcTrafo();
    }
}

void DEllipse::Transform(const RTransformation& t)
{
    // The axis tips are transformed as points and the new centre is subtracted afterwards, so that
    // a translation does not enter the axis vectors.
    DPoint c = m_centre;
    DPoint e1 = m_centre + m_halfAxe1;
    DPoint e2 = m_centre + m_halfAxe2;
    t.Transform(c);
    t.Transform(e1);
    t.Transform(e2);
    m_centre = c;
    m_halfAxe1 = e1 - m_centre;
    // This pass may turn the old second axis, which does no harm because e2 was saved above and
    // replaces it next. The second pass then makes the final pair perpendicular if the
    // transformation skewed it.
    RecalcTrafo();
    m_halfAxe2 = e2 - m_centre;
    RecalcTrafo();
}

DPoint DEllipse::IntersectCenterLine(const DPoint& p) const
{
    std::vector<DPoint> pts;
    const int n = IntersectLine(DLine(p, m_centre, 1), pts);
    // A line through the centre cuts the ellipse on both sides, and the crossing nearer to p is
    // the one on p's side. If p practically coincides with the centre, the line has no direction
    // and the centre itself is returned.
    if (n >= 2) {
        const double d0 = (pts[0] - p).Length();
        const double d1 = (pts[1] - p).Length();
        return d0 < d1 ? pts[0] : pts[1];
    }
    if (n == 1) return pts[0];
    return m_centre;
}

bool DEllipse::IsInside(const DPoint& p) const
{
    const DPoint q = IntersectCenterLine(p);
    // Positive while p lies on the centre's side of the boundary point q, zero on the boundary,
    // which counts as inside. For the unit circle, (2,0) gives -1 and (0.5,0) gives 0.5.
    return Dot(m_centre - q, p - q) >= 0;
}

double DEllipse::Distance(const DPoint& p) const
{
    return std::sqrt(DistanceSquare(p));
}

double DEllipse::DistanceSquare(const DPoint& p) const
{
    // The centre line meets the ellipse on p's side at C + (p - C) / r, with
    // r the radius of p in the unit-circle frame: no line to intersect, so
    // that a fit can afford millions of these. Near the centre, where r
    // vanishes, the general intersection decides.
    const double r = m_inverse.TranslateDouble(p).Length();
    if (r > 1e-12 && std::isfinite(r)) {
        // With half axis (2,0) and p at (6,0) from the centre, r is 3 and d is (4,0), giving 16.
        const DPoint d = (p - m_centre) * (1.0 - 1.0 / r);
        return Dot(d, d);
    }
    const DPoint d = p - IntersectCenterLine(p);
    return Dot(d, d);
}

int DEllipse::IntersectLine(const DLine& line, std::vector<DPoint>& out) const
{
    const DLine unit(m_inverse.TranslateDouble(line.p()), m_inverse.TranslateDouble(line.q()), 1);
    std::vector<DPoint> pts;
    unit.IntersectCircle(1.0, pts);
    for (DPoint& p : pts)
        m_forward.TranslateDoubleInPlace(p);
    // The unit-frame line is infinite, so the limits of a segment or half-line are applied here,
    // through the virtual call on the original line. Only the new points are filtered, not those
    // already in out.
    const int n = line.KillPointsNotBetweenSeg(pts);
    out.insert(out.end(), pts.begin(), pts.end());
    return n;
}

bool DEllipse::IsValid() const
{
    // The bound grows with the sum of the lengths but the product with both, so large ellipses
    // must be closer to a right angle: lengths of 1 allow a cosine of about 1.5e-5, lengths of 100
    // about 1.5e-7.
    return std::fabs(Dot(m_halfAxe1, m_halfAxe2)) <
           (m_halfAxe1.Length() + 0.5 * m_halfAxe2.Length()) * 1e-5 + 1e-12;
}

void DEllipse::ComputeTransforms()
{
    m_forward = LinXForm(m_centre, m_centre + m_halfAxe1, m_centre + m_halfAxe2);
    m_inverse = m_forward;
    m_inverse.Invert();
}

void DEllipse::RecalcTrafo()
{
    ComputeTransforms();
    MakeValid();
}

void DEllipse::MakeValid()
{
    // Each repair leaves a state that the following tests accept, so the
    // transforms are recomputed directly instead of validating again.
    if (m_halfAxe1.Length() < 1e-14) {
        m_halfAxe1 = DPoint(1e-8, 0);
        ComputeTransforms();
    }
    if (m_halfAxe2.Length() < 1e-14) {
        m_halfAxe2 = DPoint(0, 1e-8);
        ComputeTransforms();
    }
    if (IsValid()) return;
    const double l2 = m_halfAxe2.Length();
    // The first axis wins. (2,0) with the skew (1,1) yields the unit vector (0,-1) and a second
    // axis of about (0,-1.41).
    DPoint h(m_halfAxe1.Y(), -m_halfAxe1.X());
    h.Normalize();
    m_halfAxe2 = h * l2;
    ComputeTransforms();
}

SV::String DEllipse::GetParam() const
{
    return Name() + " " + FormatUtil::DPointToString(m_centre) + " " +
           FormatUtil::DPointToString(m_halfAxe1) + " " + FormatUtil::DPointToString(m_halfAxe2) +
           " ";
}

void DEllipse::SetParam(const SV::String& text)
{
    // Tokens are addressed by number, so doubled spaces would shift them. Token 0 is the name
    // written by GetParam and is not checked; the pairs start at tokens 1, 3 and 5.
    const SV::String t = StringUtil::StringEraseDoubleSeparators(text, ' ');
    auto pair = [&](uint16_t i) {
        return FormatUtil::StringToDPoint(t.GetToken(i, ' ') + " " + t.GetToken(i + 1, ' '));
    };
    m_centre = pair(1);
    m_halfAxe1 = pair(3);
    m_halfAxe2 = pair(5);
    RecalcTrafo();
}

namespace DEllipseUtil {

namespace {

template <class Out>
void Outline(Out* out, const DEllipse& e, const XAngle& from, const XAngle& to, int n)
{
    const double start = double(from);
    // From 0 to 2π with n = 3 the step is π/2 and the points lie at 0, π/2 and π. out must have
    // room for n points.
    const double step = (double(to) - start) / (n + 1);
    for (int i = 0; i < n; ++i) {
        const DPoint p = e.GetPoint(XAngle(start + i * step));
        if constexpr (std::is_same_v<Out, DPoint>)
            out[i] = p;
        else
            out[i] = SV::T_POINT<int32_t>(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
    }
}

} // namespace

void GetOutline(SV::T_POINT<int32_t>* out, const DEllipse& e, const XAngle& from, const XAngle& to,
                int n)
{
    Outline(out, e, from, to, n);
}

void GetOutline(DPoint* out, const DEllipse& e, const XAngle& from, const XAngle& to, int n)
{
    Outline(out, e, from, to, n);
}

int Intersect(const DRectangle& r, const DEllipse& e, std::vector<DPoint>& out)
{
    const DPoint tl(r.Left(), r.Top()), tr(r.Right(), r.Top());
    const DPoint br(r.Right(), r.Bottom()), bl(r.Left(), r.Bottom());
    // The sides are closed segments, so a crossing exactly at a corner can be reported by both of
    // them.
    int n = e.IntersectLine(DLineSegment(tl, tr), out);
    n += e.IntersectLine(DLineSegment(tr, br), out);
    n += e.IntersectLine(DLineSegment(br, bl), out);
    n += e.IntersectLine(DLineSegment(tl, bl), out);
    return n;
}

int Intersect(const DRectangle& r, const DEllipse& e, const XAngle& from, const XAngle& to,
              std::vector<DPoint>* out)
{
    std::vector<DPoint> all;
    Intersect(r, e, all);
    const double f = double(from), t = double(to);
    int n = 0;
    for (const DPoint& p : all) {
        const double a = double(e.GetAngle(p));
        // Angles are compared as plain numbers, so a range with from above to matches nothing. A
        // null out merely counts.
        if (f == t || (f <= a && a <= t)) {
            ++n;
            if (out) out->push_back(p);
        }
    }
    return n;
}

SV::T_RECTANGLE<int32_t> BoundRect(const DEllipse& e)
{
    const DPoint& h1 = e.GetHalfAxe1();
    const DPoint& h2 = e.GetHalfAxe2();
    // The tip is turned in steps of 45 degrees and can miss a coordinate axis by up to 22.5
    // degrees. The factor 1.1 makes up for that, as 1.1·cos 22.5° is about 1.016.
    DPoint v = (h2.Length() > h1.Length() ? h2 : h1) * 1.1;
    if (v.Length() < 2) v = DPoint(2, 0);
    SV::T_POINT<int32_t> iv(RoundHalfAway(v.X()), RoundHalfAway(v.Y()));
    const SV::T_POINT<int32_t> c(RoundHalfAway(e.GetCenter().X()),
                                 RoundHalfAway(e.GetCenter().Y()));
    SV::T_RECTANGLE<int32_t> r(c, c + iv);
    r.Justify();
    LinXForm rot;
    rot.RotateBy(std::sin(XAngle::PI / 4), std::cos(XAngle::PI / 4));
    for (int i = 0; i < 7; ++i) {
        rot.TranslateInPlace(iv);
        r.Union(SV::T_RECTANGLE<int32_t>(c, c + iv));
    }
    return r;
}

} // namespace DEllipseUtil
