/*
 * Computes circles through three points, bounds of arcs, grid positions, bit counts and grey-value
 * conversions, without shared state. Both circle functions intersect perpendicular bisectors and
 * report failure as -1. The integer ArcExtension delegates to the double one, which walks along
 * the arc in steps. RoundDown and RoundUp rely on the same index helper and differ by one added
 * step. The grey-value functions share the parameter order maximum, then value, and most
 * conversions have an inverse beside them.
 */
#include "base/geometry/geometric_functions.h"

#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"

#include <bit>
#include <cmath>

using GeometryRounding::RoundHalfAway;

int CalcCircleDouble(const DPoint& p1, const DPoint& p2, const DPoint& p3, DPoint& centre,
                     double& radius)
{
    const DPoint d2 = p2 - p1;
    const DPoint d3 = p3 - p1;
    // Four times the signed area of the triangle, so its sign gives the sense of turning.
    // Triangles with an area below 0.0025 count as collinear.
    const double g = 2 * (d3.Y() * d2.X() - d2.Y() * d3.X());
    if (std::fabs(g) < 0.01) return -1;
    // h and l are the right-hand sides of the bisector equations 2·centre·d2 = h and 2·centre·d3 =
    // l. For (0,0), (2,0), (0,2): g = 8, h = l = 4, and the centre is (1,1).
    const double h = p2.Y() * p2.Y() - p1.Y() * p1.Y() + p2.X() * p2.X() - p1.X() * p1.X();
    const double l = p3.Y() * p3.Y() - p1.Y() * p1.Y() + p3.X() * p3.X() - p1.X() * p1.X();
    centre = DPoint((h * d3.Y() - l * d2.Y()) / g, (l * d2.X() - h * d3.X()) / g);
    // centre has already been written here, so callers may use the outputs only after a positive
    // return.
    if (centre.Length() > 1e10) return -1;
    // Mean of the squared distances to the three points, which evens out the rounding error of the
    // centre.
    const double s = ((p1 - centre).Length() * (p1 - centre).Length() +
                      (p2 - centre).Length() * (p2 - centre).Length() +
                      (p3 - centre).Length() * (p3 - centre).Length()) /
                     3;
    radius = std::sqrt(s);
    if (radius > 1e10) return -1;
    return g > 0 ? 1 : 2;
}

int CalcCircleInt(const SV::T_POINT<short>& p1, const SV::T_POINT<short>& p2,
                  const SV::T_POINT<short>& p3, SV::T_POINT<short>& centre, int& radius)
{
    const double d2x = static_cast<short>(p2.X() - p1.X());
    const double d2y = static_cast<short>(p2.Y() - p1.Y());
    const double d3x = static_cast<short>(p3.X() - p1.X());
    const double d3y = static_cast<short>(p3.Y() - p1.Y());
    const double g = 2 * (d3y * d2x - d2y * d3x);
    // g is twice a whole number here, so this rejects exactly collinear or coincident points and
    // nothing else.
    if (std::fabs(g) < 1) return -1;
    const double x1 = p1.X(), y1 = p1.Y(), x2 = p2.X(), y2 = p2.Y(), x3 = p3.X(), y3 = p3.Y();
    const double h = y2 * y2 - y1 * y1 + x2 * x2 - x1 * x1;
    const double l = y3 * y3 - y1 * y1 + x3 * x3 - x1 * x1;
    const double cx = (h * d3y - l * d2y) / g;
    const double cy = (l * d2x - h * d3x) / g;
    // 16-bit device space: the coordinates are kept modulo 2^16.
    centre = SV::T_POINT<short>(static_cast<short>(static_cast<int64_t>(cx + 0.5)),
                                static_cast<short>(static_cast<int64_t>(cy + 0.5)));
    auto sq = [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    const double rms = std::sqrt((sq(x1, y1) + sq(x2, y2) + sq(x3, y3)) / 3);
    radius = static_cast<int>(rms + 0.5);
    return g > 0 ? 1 : 2;
}

double Kreuz(const DPoint& a, const DPoint& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

double Spiegle(double v, double m)
{
    return 2 * m - v;
}

double MathUtil::SafeAcos(double x)
{
    // Rounding can lift a cosine slightly above 1, where acos would return NaN.
    if (x > 1)
        x = 1;
    else if (x < -1)
        x = -1;
    return std::acos(x);
}

DRectangle ArcExtension(const DPoint& centre, const DPoint& start, const DPoint& end)
{
    const DPoint s = start - centre;
    const DPoint e = end - centre;
    DRectangle r(s, e);
    r.Justify();
    const double rad = s.Length();
    // Guards the division by rad²; for a vanishing radius the rectangle of the two end points is
    // enough.
    if (rad > 1e-5) {
        // The end is taken to be as far from the centre as the start. An arc cosine lies between 0
        // and π, so the arc spans at most half a turn.
        const double angle = MathUtil::SafeAcos((s.X() * e.X() + s.Y() * e.Y()) / (rad * rad));
        LinXForm rot;
        rot.RotateBy(std::sin(angle / 10), std::cos(angle / 10));
        DPoint p = s;
        // Rotates the start by a tenth of the angle at a time and widens the rectangle by each
        // point, which catches bulges beyond the chord in steps of at most 18 degrees.
        for (int i = 0; i < 10; ++i) {
            rot.TranslateDoubleInPlace(p);
            r.Union(p);
        }
    }
    // Everything above is relative to the centre; this moves the rectangle back.
    r += centre;
    return r;
}

SV::T_RECTANGLE<int32_t> ArcExtension(const SV::T_POINT<int32_t>& centre,
                                      const SV::T_POINT<int32_t>& start,
                                      const SV::T_POINT<int32_t>& end)
{
    const DRectangle r = ArcExtension(DPoint(centre), DPoint(start), DPoint(end));
    return SV::T_RECTANGLE<int32_t>(static_cast<int32_t>(r.Left()), static_cast<int32_t>(r.Top()),
                                    static_cast<int32_t>(r.Right()),
                                    static_cast<int32_t>(r.Bottom()));
}

void Copy(std::vector<DPoint>& dst, const std::vector<SV::T_POINT<int32_t>>& src)
{
    dst.assign(src.begin(), src.end());
}

void Copy(std::vector<SV::T_POINT<int32_t>>& dst, const std::vector<DPoint>& src)
{
    dst.clear();
    dst.reserve(src.size());
    for (const DPoint& p : src)
        dst.emplace_back(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
}

uint16_t NoOfSetBits(uint32_t w)
{
    return static_cast<uint16_t>(std::popcount(w));
}

uint16_t NoOfDifferentBits(uint32_t a, uint32_t b)
{
    // XOR leaves a bit set where the two differ: 1100 and 1010 give 0110, so 2.
    return NoOfSetBits(a ^ b);
}

namespace {

int GridIndex(double a, double step)
{
    // A cast truncates toward zero, hence the separate negative branch: -2.5 with step 1 gives -(1
    // + 2) = -3, not -2. step must be positive.
    return a >= 0 ? static_cast<int>(a / step) : -(1 + static_cast<int>(std::fabs(a) / step));
}

} // namespace

double RoundDown(double v, double step, double origin, int& k)
{
    k = GridIndex(v - origin, step);
    return origin + k * step;
}

double RoundUp(double v, double step, double origin, int& k)
{
    // One step further, then down: 2.5 with step 1 and origin 0 becomes 3.5 and index 3; -2.5
    // becomes -1.5 and index -2.
    k = GridIndex(v + step - origin, step);
    return origin + k * step;
}

double IDDouble(double, double g)
{
    return g;
}
double InversDouble(double m, double g)
{
    // Its own inverse: m - (m - g) = g.
    return m - g;
}
double ODDouble(double m, double g)
{
    // The added 1 keeps the logarithm finite at g = m: for m = 255, g = 0 gives 0 and g = 255
    // gives log10(256), about 2.41.
    return std::log10(m + 1) - std::log10(m + 1 - g);
}
double ODInvers(double m, double d)
{
    // Solves ODDouble for g; d = 0 gives 0 again.
    return (m + 1) - std::pow(10.0, std::log10(m + 1) - d);
}
double TransDouble(double m, double g)
{
    // m must not be zero. For m = 255, g = 51 gives 0.2, and TransInvers leads back to 51.
    return g / m;
}
double TransInvers(double m, double t)
{
    return m * t;
}
double AbsorbDouble(double m, double g)
{
    // The complement of TransDouble: 51 of 255 gives 0.8, and AbsorbInvers returns (1 - 0.8)·255 =
    // 51.
    return 1 - g / m;
}
double AbsorbInvers(double m, double a)
{
    return (1 - a) * m;
}
