/*
 * Intersects and measures straight figures written as p + λ·r. The DLine methods solve for λ on
 * the infinite line; the segment versions call them and then pass the result through the virtual
 * KillPointsNotBetweenSeg. The half-line inherits those methods and replaces just that filter. The
 * segment versions filter and count the whole output vector, including points that were in it
 * before the call.
 */
#include "base/geometry/d_line.h"

#include "base/geometry/d_dot.h"
#include "base/geometry/gauss_util.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/interpolation.h"
#include "base/geometry/lin_x_form.h"

#include <algorithm>
#include <cmath>

namespace {

using DGeometry::Dot;

// Stable removal of the points that fail keep.
template <class Keep> int KeepIf(std::vector<DPoint>& v, Keep keep)
{
    size_t n = 0;
    // Compacts in place: n never exceeds i, so no point is overwritten before it has been tested.
    for (size_t i = 0; i < v.size(); ++i)
        if (keep(v[i])) v[n++] = v[i];
    v.resize(n);
    return static_cast<int>(n);
}

void AppendRoots(const DLine& line, int n, double l1, double l2, std::vector<DPoint>& out)
{
    if (n == 1) {
        out.push_back(line.plambda(l1));
    } else if (n == 2) {
        // Ascending λ orders the points along the direction from p to q.
        out.push_back(line.plambda(std::min(l1, l2)));
        out.push_back(line.plambda(std::max(l1, l2)));
    }
}

} // namespace

DLine::DLine(const DPoint& a, const DPoint& b, unsigned int kind)
{
    if (kind == 1) {
        m_p = a;
        m_q = b;
        m_r = b - a;
    } else if (kind == 2) {
        m_p = a;
        m_r = b;
        m_q = a + b;
    }
}

double DLine::Distance(const DPoint& x) const
{
    DPoint proj = x;
    proj.ProjectToLine(m_p, m_r);
    return (x - proj).Length();
}

int DLine::KillPointsNotBetweenSeg(std::vector<DPoint>& v) const
{
    return static_cast<int>(v.size());
}

void DLine::Transform(const LinXForm& m)
{
    m.TranslateDoubleInPlace(m_p);
    m.TranslateDoubleInPlace(m_q);
    // Recomputed from the moved points, because a direction must not pick up the translation part.
    m_r = m_q - m_p;
}

int DLine::IntersectLine(const DLine& other, DPoint& out) const
{
    // Unknowns s and t of p + s·r = other.p + t·other.r. For the x axis from (0,0) and a vertical
    // line from (2,-1) with direction (0,1), t is 1 and the crossing is (2,0).
    double m[2][3] = {{m_r.X(), -other.m_r.X(), other.m_p.X() - m_p.X()},
                      {m_r.Y(), -other.m_r.Y(), other.m_p.Y() - m_p.Y()}};
    double* rows[2] = {m[0], m[1]};
    double st[2];
    if (GaussUtil::GaussAlg(rows, 2, st) != 0) return 0;
    out = other.m_p + other.m_r * st[1];
    return 1;
}

int DLine::IntersectCircle(double r2, std::vector<DPoint>& out) const
{
    const double rr = Dot(m_r, m_r);
    if (rr < 1e-10) return 0;
    double l1 = 0, l2 = 0;
    // Squared length of p + λ·r set equal to r2. From (-2,0) in direction (1,0) with r2 = 1 this
    // is λ² - 4λ + 3 = 0, so λ is 1 and 3.
    const int n = QuadraticEquation(rr, 2 * Dot(m_p, m_r), Dot(m_p, m_p) - r2, l1, l2);
    AppendRoots(*this, n, l1, l2, out);
    return n;
}

int DLine::IntersectCircle(double r2, const DPoint& centre, std::vector<DPoint>& out) const
{
    DLine shifted = *this;
    shifted.m_p -= centre;
    shifted.m_q -= centre;
    const int n = shifted.IntersectCircle(r2, out);
    // Moves every point in out back, so the caller must pass an empty vector.
    for (DPoint& p : out)
        p += centre;
    return n;
}

int DLine::IntersectArc(const DPoint& a, const DPoint& b, const DPoint& centre, double radius,
                        std::vector<DPoint>& out) const
{
    const int n = DLine::IntersectCircle(radius * radius, centre, out);
    if (n == 0) return 0;
    const DRectangle box = ArcExtension(centre, b, a);
    KeepIf(out, [&](const DPoint& p) { return box.IsInside(p); });
    return n;
}

int DLine::IntersectParabel(const std::vector<double>& c, std::vector<DPoint>& out) const
{
    if (c.size() < 3) return 0;
    const double px = m_p.X(), rx = m_r.X();
    const double A = rx * rx * c[0];
    const double B = 2 * px * rx * c[0] + c[1] * rx - m_r.Y();
    const double C = c[0] * px * px + c[1] * px + c[2] - m_p.Y();
    double l1 = 0, l2 = 0;
    int n = QuadraticEquation(A, B, C, l1, l2);
    // A vanishes for a vertical line or a parabola without a square term, which leaves a linear
    // equation. For y = x² and the vertical line from (2,0) with direction (0,1), B is -1 and C is
    // 4, so λ is 4 and the point is (2,4).
    if (n == 0 && std::fabs(A) < 1e-10 && std::fabs(B) > 1e-10) {
        l1 = -C / B;
        n = 1;
    }
    AppendRoots(*this, n, l1, l2, out);
    return n;
}

double DLineSegment::Distance(const DPoint& x) const
{
    DPoint proj = x;
    proj.ProjectToLine(m_p, m_r);
    std::vector<DPoint> v(1, proj);
    // The virtual filter decides whether the foot of the perpendicular belongs to the figure;
    // otherwise the nearer end counts. For the segment (0,0) to (4,0) and x = (7,4), the foot
    // (7,0) fails and the distance to q is 5.
    if (KillPointsNotBetweenSeg(v) == 1) return (x - proj).Length();
    return std::min((x - m_q).Length(), (x - m_p).Length());
}

int DLineSegment::KillPointsNotBetweenSeg(std::vector<DPoint>& v) const
{
    // Between the ends the two differences point in opposite directions; at an end the product is
    // 0, which keeps it. The test expects points on the line, since points beside it can pass too.
    return KeepIf(v, [&](const DPoint& p) { return Dot(p - m_q, p - m_p) <= 0; });
}

int DLineSegment::IntersectLine(const DLine& line, std::vector<DPoint>& out) const
{
    DPoint x;
    if (DLine::IntersectLine(line, x)) out.push_back(x);
    return KillPointsNotBetweenSeg(out);
}

int DLineSegment::IntersectLineSegment(const DLineSegment& s, std::vector<DPoint>& out) const
{
    IntersectLine(s, out);
    if (!out.empty()) s.KillPointsNotBetweenSeg(out);
    return static_cast<int>(out.size());
}

int DLineSegment::IntersectCircle(double r2, std::vector<DPoint>& out) const
{
    DLine::IntersectCircle(r2, out);
    return KillPointsNotBetweenSeg(out);
}

int DLineSegment::IntersectArc(const DPoint& a, const DPoint& b, const DPoint& centre,
                               double radius, std::vector<DPoint>& out) const
{
    DLine::IntersectArc(a, b, centre, radius, out);
    return KillPointsNotBetweenSeg(out);
}

int DLineSegment::IntersectParabel(const std::vector<double>& c, std::vector<DPoint>& out) const
{
    DLine::IntersectParabel(c, out);
    return KillPointsNotBetweenSeg(out);
}

int DHalfLine::KillPointsNotBetweenSeg(std::vector<DPoint>& v) const
{
    const DPoint d = m_q - m_p;
    return KeepIf(v, [&](const DPoint& p) { return Dot(d, p - m_p) >= 0; });
}

double CircleInterpolDouble(const DPoint& P, const SV::T_POINT<short>& A,
                            const SV::T_POINT<short>& B, const DPoint& M, double radius, double x)
{
    const double ax = A.X(), ay = A.Y(), bx = B.X(), by = B.Y();
    if (x < P.X()) {
        // Continues along the tangent at P, which is perpendicular to the radius. With M (0,0), P
        // (-3,4) and x = -7 this gives 1. Where the tangent is nearly vertical, the chord to A is
        // used instead.
        if (std::fabs(P.Y() - M.Y()) > 0.5)
            return P.Y() - (P.X() - M.X()) * (x - P.X()) / (P.Y() - M.Y());
        return P.Y() + (ay - P.Y()) * (x - P.X()) / (ax - P.X());
    }
    if (x > bx) {
        if (std::fabs(by - M.Y()) > 0.5) return by - (bx - M.X()) * (x - bx) / (by - M.Y());
        return by + (ay - by) * (x - bx) / (ax - bx);
    }
    const double d = x - M.X();
    if (radius > std::fabs(d)) {
        const double h = std::sqrt(radius * radius - d * d);
        // The circle has two heights at x; the average height of the three points tells which
        // branch the arc is on.
        const double mean = (ay + P.Y() + by) / 3;
        const double lo = M.Y() - h, hi = M.Y() + h;
        return std::fabs(hi - mean) < std::fabs(lo - mean) ? hi : lo;
    }
    return P.Y() + (by - P.Y()) * (x - P.X()) / (bx - P.X());
}
