/*
 * Does the arithmetic on 2D vectors and sorts points and vectors into location and direction
 * codes. The DPoint methods change the point in place and return it, so calls can be chained.
 * Direction gets a signed angle through Angle and XAngle and then picks a quarter of the circle.
 * Lengths near zero are caught before they are divided by.
 */
#include "base/geometry/d_point.h"

#include "base/geometry/x_angle.h"

#include <cmath>

double DPoint::Length() const
{
    return std::sqrt(m_x * m_x + m_y * m_y);
}

DPoint& DPoint::Normalize()
{
    const double l = Length();
    if (l > 1e-9) {
        m_x /= l;
        m_y /= l;
    }
    return *this;
}

DPoint& DPoint::Perpendiculate()
{
    const double x = m_x;
    m_x = -m_y;
    m_y = x;
    return *this;
}

DPoint& DPoint::ProjectTo(const DPoint& v)
{
    // The copy leaves v untouched. A v too short to normalise scales the result by |v|², so a zero
    // v gives (0, 0).
    DPoint u = v;
    const double l = u.Length();
    if (l > 1e-9) u /= l;
    const double t = m_x * u.m_x + m_y * u.m_y;
    m_x = u.m_x * t;
    m_y = u.m_y * t;
    return *this;
}

DPoint& DPoint::ProjectToLine(const DPoint& p, const DPoint& r)
{
    const double rr = r.m_x * r.m_x + r.m_y * r.m_y;
    if (rr > 1e-50) {
        // t is the position along r: for the point (3, 4), p (1, 0) and r (2, 0) it is (6 - 2) / 4
        // = 1, giving (3, 0).
        const double t = ((r.m_x * m_x + r.m_y * m_y) - (r.m_x * p.m_x + r.m_y * p.m_y)) / rr;
        m_x = p.m_x + r.m_x * t;
        m_y = p.m_y + r.m_y * t;
    } else {
        m_x = 0.0;
        m_y = 0.0;
    }
    return *this;
}

namespace {

double GridRound(double v, double g)
{
    if (v == 0.0) return v;
    // Working on the magnitude rounds negative values toward zero: -7.5 on a grid of 2 gives -6.
    const double a = std::trunc(std::fabs(v) / g) * g;
    return v < 0 ? -a : a;
}

} // namespace

DPoint& DPoint::GridRoundDownTo(const DPoint& g)
{
    m_x = GridRound(m_x, g.m_x);
    m_y = GridRound(m_y, g.m_y);
    return *this;
}

DPoint& DPoint::MirrorAt(const DPoint& axis)
{
    const double a = XAngle(axis, *this).Phase1();
    // A point at angle a from the axis belongs at -a, hence the turn by -2a.
    const double phi = -2.0 * a;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    const double x = m_x * c - m_y * s;
    const double y = m_x * s + m_y * c;
    m_x = x;
    m_y = y;
    return *this;
}

double Angle(const DPoint& a, const DPoint& b)
{
    const double e = a.Length() * b.Length();
    // The negated test also returns 0 for a NaN product.
    if (!(e > 1e-50)) return 0.0;
    double s = (b.Y() * a.X() - b.X() * a.Y()) / e;
    if (s > 1.0)
        s = 1.0;
    else if (s < -1.0)
        s = -1.0;
    const double c = (b.X() * a.X() + b.Y() * a.Y()) / e;
    return std::atan2(s, c);
}

LOCATION PointLocation(const DPoint& p, const DPoint& ref, COORDINATES c)
{
    // Ties go right and below, so a point equal to ref gives 2 | 4 = 6.
    const LOCATION x = ref.X() > p.X() ? LOC_LEFT : LOC_RIGHT;
    const bool above = c == 1 ? p.Y() > ref.Y() : p.Y() < ref.Y();
    return static_cast<LOCATION>(x | (above ? LOC_ABOVE : LOC_BELOW));
}

LOCATION PointLocation(const SV::T_POINT<int32_t>& p, const DPoint& ref, COORDINATES c)
{
    return PointLocation(DPoint(p), ref, c);
}

void IdealPointFromLocation(SV::T_POINT<int32_t>& out, LOCATION l)
{
    int32_t x = 0, y = 0;
    switch (l) {
    case LOC_LEFT:
        x = -1;
        break;
    case LOC_RIGHT:
        x = 1;
        break;
    case LOC_BELOW:
        y = 1;
        break;
    case LOC_ABOVE:
        y = -1;
        break;
    default:
        break;
    }
    out = SV::T_POINT<int32_t>(x, y);
}

DIRECTION Direction(const DPoint& v, COORDINATES c)
{
    DPoint w = v;
    // Flipping y for an upward axis lets the ranges below assume that positive angles point down.
    if (c == 1) w.Y() = -w.Y();
    if (w.X() == 0.0 && w.Y() == 0.0) return DIR_NONE;
    double phi = XAngle(Angle(DPoint(1, 0), w)).Phase2();
    if (phi > XAngle::PI) phi -= XAngle::TWO_PI;
    constexpr double quarter = 0.7853981633974483;
    constexpr double threeQuarters = 2.356194490192345;
    // -3pi/4 passes both the left and the up test; left comes first and wins.
    if (phi > -quarter && phi <= quarter) return DIR_RIGHT;
    if (phi > quarter && phi <= threeQuarters) return DIR_DOWN;
    if (phi > threeQuarters || phi <= -threeQuarters) return DIR_LEFT;
    if (phi >= -threeQuarters && phi < -quarter) return DIR_UP;
    return DIR_NONE; // exactly -pi/4 lies in none of the four ranges
}

DIRECTION Direction(const SV::T_POINT<int32_t>& v, COORDINATES c)
{
    return Direction(DPoint(v), c);
}
