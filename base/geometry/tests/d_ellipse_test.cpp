/*
 * Checks an ellipse given by a centre and two half-axis vectors: area, distance and angle, the
 * repair of unsuitable axes, the text form, changes and transformations, and the outline, bounding
 * and intersection helpers of DEllipseUtil. Expected values come mostly from closed formulas or
 * from cases small enough to work out by hand. The last test reaches the same radial distance by
 * several routes and compares them on turned and stretched ellipses.
 */
#include "base/geometry/d_ellipse.h"

#include "base/geometry/tests/geometry_test_util.h"
#include "base/geometry/transformation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geomtest::PI;

using geomtest::ExpectNear;

TEST(DEllipse, UnitCircleGeometry)
{
    const DEllipse e;
    EXPECT_TRUE(e.IsInside(DPoint(0.5, 0)));
    EXPECT_FALSE(e.IsInside(DPoint(2, 0)));
    EXPECT_TRUE(e.IsInside(DPoint(1, 0))) << "the boundary belongs to the ellipse";
    EXPECT_NEAR(e.Distance(DPoint(2, 0)), 1, 1e-12);
    EXPECT_NEAR(e.DistanceSquare(DPoint(0, -3)), 4, 1e-12);
    EXPECT_NEAR(e.GetCircumference(), 2 * PI, 1e-12);
    EXPECT_NEAR(e.GetArea(XAngle(PI)), PI / 2, 1e-12);
    EXPECT_NEAR(e.GetArea(XAngle(2 * PI)), PI, 1e-12) << "value 0, bias 1: the whole disc";
    // With two angles the area is that of the sector between them, here the left half of the disc.
    EXPECT_NEAR(e.GetArea(XAngle(PI / 2), XAngle(3 * PI / 2)), PI / 2, 1e-12);
    // The centre: the centre line has no direction.
    EXPECT_EQ(e.IntersectCenterLine(DPoint(0, 0)), DPoint(0, 0));
    EXPECT_TRUE(e.IsInside(DPoint(0, 0)));
    // The crossing returned for the centre is the centre itself, so its distance is 0 and not the
    // radius 1.
    EXPECT_EQ(e.Distance(DPoint(0, 0)), 0);
    EXPECT_NEAR(e.GetRelativeRadius(DPoint(0.3, 0.4)), 0.5, 1e-12);
}

TEST(DEllipse, AreasOfAnEllipseMatchTheSectorFormula)
{
    // Parameter-angle sectors of an ellipse have area a·b·φ/2.
    const DEllipse e(DPoint(3, -1), DPoint(4, 0), DPoint(0, 2));
    // Half-axes 4 and 2 give 4 * 2 / 2 = 4 per radian. The angle 9.0 is more than a full turn, and
    // the area is expected to go on growing: 36, against about 25.1 for the whole ellipse.
    for (double phi : {0.3, 1.2, PI, 4.0, 2 * PI, 9.0})
        EXPECT_NEAR(e.GetArea(XAngle(phi)), 4 * phi, 1e-9) << phi;
    EXPECT_NEAR(e.GetCircumference(), 19.376896441095, 1e-3) << "close to the exact perimeter";
    ExpectNear(e.GetPoint(XAngle(PI / 2)), DPoint(3, 1));
    EXPECT_NEAR(double(e.GetAngle(DPoint(3, 5))), PI / 2, 1e-12);
    // A point straight below the centre gives 3 PI / 2, not -PI / 2.
    EXPECT_NEAR(double(e.GetAngle(DPoint(3, -5))), 3 * PI / 2, 1e-12);
    EXPECT_TRUE(e.IsInside(DPoint(6.9, -1)));
    EXPECT_FALSE(e.IsInside(DPoint(3, 1.1)));
}

TEST(DEllipse, RepairsDegenerateAndSkewAxes)
{
    // The axes (2, 0) and (1, 1) are not perpendicular. The first is kept; the second is replaced
    // by a vector at right angles to it with its old length, the root of 2.
    const DEllipse skew(DPoint(0, 0), DPoint(2, 0), DPoint(1, 1));
    ExpectNear(skew.GetHalfAxe2(), DPoint(0, -std::sqrt(2.0)));
    EXPECT_TRUE(skew.IsValid());
    // A zero axis becomes a tiny one of length 1e-8 at right angles to the other, so that it still
    // has a direction.
    const DEllipse zero(DPoint(0, 0), DPoint(0, 0), DPoint(0, 1));
    EXPECT_EQ(zero.GetHalfAxe1(), DPoint(1e-8, 0));
    const DEllipse both(DPoint(1, 1), DPoint(0, 0), DPoint(0, 0));
    EXPECT_EQ(both.GetHalfAxe1(), DPoint(1e-8, 0));
    EXPECT_EQ(both.GetHalfAxe2(), DPoint(0, 1e-8));
}

TEST(DEllipse, TextForm)
{
    const DEllipse e;
    // The numbers are the centre, the first half-axis and the second, with a blank after each, the
    // last included.
    EXPECT_STREQ(e.GetParam().GetStr(), "DEllipse 0 0 1 0 0 1 ");
    DEllipse f(DPoint(5, 5), DPoint(3, 0), DPoint(0, 2));
    // Repeated blanks between the numbers must not disturb the reading.
    f.SetParam("DEllipse  0 0  1 0 0   1 ");
    EXPECT_EQ(f, e);
    // 1/3 has no finite decimal form, so the round trip through text is compared with a tolerance
    // and not exactly.
    const DEllipse g(DPoint(1.0 / 3, -7), DPoint(0, 2.5), DPoint(-1e-3, 0));
    DEllipse h;
    h.SetParam(g.GetParam());
    EXPECT_TRUE(h.IsEqual(g, 1e-11));
}

TEST(DEllipse, ChangesAndTransformations)
{
    DEllipse e;
    LinXForm sx;
    sx.ScaleBy(2, 1, false, false);
    e.Transform(RLinXFormTrafo(sx));
    ExpectNear(e.GetHalfAxe1(), DPoint(2, 0));
    ExpectNear(e.GetHalfAxe2(), DPoint(0, 1));

    DEllipse s;
    // The shear takes the axis (0, 1) to a slanted vector of length root 2. The repair keeps that
    // length but may point up or down, so the checks below avoid the sign.
    s.Transform(RLinXFormTrafo(LinXForm(1, 1, 0, 0, 1, 0))); // shear
    ExpectNear(s.GetHalfAxe1(), DPoint(1, 0));
    EXPECT_NEAR(std::fabs(s.GetHalfAxe2().X()), 0, 1e-12) << "replaced by a perpendicular";
    EXPECT_NEAR(s.GetHalfAxe2().Length(), std::sqrt(2.0), 1e-12);

    DEllipse r(DPoint(1, 1), DPoint(2, 0), DPoint(0, 1));
    // Turns the whole ellipse about its centre: the first half-axis goes from (2, 0) to (0, 2) and
    // the centre stays.
    r.SetAngleOfHalfAxe1(XAngle(PI / 2));
    ExpectNear(r.GetHalfAxe1(), DPoint(0, 2));
    ExpectNear(r.GetCenter(), DPoint(1, 1));

    DEllipse t(DPoint(0, 0), DPoint(2, 0), DPoint(0, 1));
    // Scales both axes by one factor so that the outline passes through the point: (0, 3) lies at
    // 3 times the half-axis (0, 1), so (2, 0) becomes (6, 0).
    t.ScaleTo(DPoint(0, 3));
    ExpectNear(t.GetHalfAxe1(), DPoint(6, 0));
    ExpectNear(t.GetHalfAxe2(), DPoint(0, 3));

    DEllipse l;
    // A negative length reverses the axis. Moving the centre to (1, 0) further down then puts its
    // end at 1 - 3 = -2.
    l.SetLengthOfHalfAxe1(-3);
    ExpectNear(l.GetHalfAxe1(), DPoint(-3, 0));
    l.SetExtremal2(DPoint(0, 5));
    ExpectNear(l.GetHalfAxe2(), DPoint(0, 5));
    l.SetCenter(DPoint(1, 0));
    ExpectNear(l.GetExtremal1(), DPoint(-2, 0));
}

TEST(DEllipse, LineAndRectangleIntersections)
{
    const DEllipse e(DPoint(0, 0), DPoint(2, 0), DPoint(0, 1));
    std::vector<DPoint> out;
    EXPECT_EQ(e.IntersectLine(DLine(DPoint(-5, 0), DPoint(5, 0), 1), out), 2);
    ExpectNear(out.at(0), DPoint(-2, 0));
    ExpectNear(out.at(1), DPoint(2, 0));
    // Cleared between the calls so that at(0) refers to the result of the latest one.
    out.clear();
    // The segment starts inside at the centre and ends outside, so it crosses the outline once.
    EXPECT_EQ(e.IntersectLine(DLineSegment(DPoint(0, 0), DPoint(5, 0)), out), 1);
    out.clear();
    // The second point only sets the direction: it lies inside, yet the half-line runs on to (0,
    // -1).
    EXPECT_EQ(e.IntersectLine(DHalfLine(DPoint(0, 0), DPoint(0, -0.1)), out), 1);
    ExpectNear(out.at(0), DPoint(0, -1));

    // The rectangle [-1, 3] × [-3, 3] cuts the ellipse only on its left side x = -1.
    out.clear();
    const DRectangle r(-1, -3, 3, 3);
    // At x = -1 the equation 1/4 + y * y = 1 gives y = ±root 0.75. The other sides miss the
    // outline, which reaches only x = 2 and y = ±1.
    EXPECT_EQ(DEllipseUtil::Intersect(r, e, out), 2);
    ExpectNear(out.at(0), DPoint(-1, -std::sqrt(0.75)));
    ExpectNear(out.at(1), DPoint(-1, std::sqrt(0.75)));
    std::vector<DPoint> kept;
    // The upper crossing has the parameter angle 2 PI / 3 and lies in the arc 0 to PI; the lower
    // one, at 4 PI / 3, is left out.
    EXPECT_EQ(DEllipseUtil::Intersect(r, e, XAngle(0), XAngle(PI), &kept), 1);
    ExpectNear(kept.at(0), DPoint(-1, std::sqrt(0.75)));
    // Equal start and end angles stand for the whole ellipse, and a null list asks for the count
    // alone.
    EXPECT_EQ(DEllipseUtil::Intersect(r, e, XAngle(1), XAngle(1), nullptr), 2);
}

TEST(DEllipse, OutlineAndBoundRect)
{
    const DEllipse e;
    DPoint pts[3];
    // The expected points are PI / 4 apart, the range divided by the number of points plus one, so
    // the end angle itself is not reached. The two points of the next call are PI / 3 apart in the
    // same way.
    DEllipseUtil::GetOutline(pts, e, XAngle(0), XAngle(PI), 3);
    ExpectNear(pts[0], DPoint(1, 0));
    ExpectNear(pts[1], DPoint(std::sqrt(0.5), std::sqrt(0.5)));
    ExpectNear(pts[2], DPoint(0, 1));
    SV::T_POINT<int32_t> ipts[2];
    DEllipseUtil::GetOutline(ipts, DEllipse(DPoint(0, 0), DPoint(10, 0), DPoint(0, 10)), XAngle(0),
                             XAngle(PI), 2);
    EXPECT_EQ(ipts[1], SV::T_POINT<int32_t>(5, 9)) << "(5, 8.66) rounded";

    const SV::T_RECTANGLE<int32_t> b =
        DEllipseUtil::BoundRect(DEllipse(DPoint(10, 10), DPoint(1, 0), DPoint(0, 1)));
    EXPECT_EQ(b, SV::T_RECTANGLE<int32_t>(9, 9, 12, 11));
    // The long half-axis is vertical, so the ellipse reaches only to -50 on the left. The bound of
    // -100 expected there shows that the rectangle may be larger than the tightest one.
    const SV::T_RECTANGLE<int32_t> big =
        DEllipseUtil::BoundRect(DEllipse(DPoint(0, 0), DPoint(0, 100), DPoint(50, 0)));
    EXPECT_LE(big.Left(), -100);
    EXPECT_GE(big.Bottom(), 100);
}

} // namespace

TEST(DEllipse, DistanceSquareIsTheSquaredDistanceToTheCentreLinesCrossing)
{
    // The radial distance of a fit is taken without intersecting a line: it
    // must equal the distance to the crossing of the centre line on the
    // point's side, inside and outside, for turned and stretched ellipses,
    // and the point that far along the centre line lies on the ellipse,
    // also close to the centre, where the intersection of a line that short
    // finds nothing.
    const DEllipse ellipses[] = {
        DEllipse(DPoint(512.5, 480.25), DPoint(300, 40), DPoint(-16, 120)),
        DEllipse(DPoint(-3, 7), DPoint(0, 2), DPoint(-0.5, 0)),
    };
    for (const DEllipse& e : ellipses)
        for (const DPoint& offset : {DPoint(1, 0), DPoint(-0.3, 0.2), DPoint(250, -400),
                                     DPoint(1e-6, 1e-6), DPoint(-7, -7)}) {
            const DPoint p = e.GetCenter() + offset;
            const double d = e.DistanceSquare(p);
            // The tolerance grows with the distance because the offsets range from about 1e-6 to
            // several hundred.
            EXPECT_NEAR(std::sqrt(d), e.Distance(p), 1e-12 * (1 + std::sqrt(d)));
            const double r = e.GetRelativeRadius(p);
            // Moves p along the centre line by the distance found, towards the centre from outside
            // and away from it from inside; the result must have relative radius 1.
            const DPoint q = p - offset * ((r > 1 ? 1 : -1) * std::sqrt(d) / offset.Length());
            EXPECT_NEAR(e.GetRelativeRadius(q), 1.0, 1e-8) << p.X() << ", " << p.Y();
            // Of the offsets only (1e-6, 1e-6) is this short; for it the check through the
            // crossing point is left out.
            if (offset.Length() < 0.1) continue;
            const DPoint v = p - e.IntersectCenterLine(p);
            EXPECT_NEAR(d, v.X() * v.X() + v.Y() * v.Y(), 1e-9 * (1 + d)) << p.X() << ", " << p.Y();
        }
    // A needle of half-axis 1e-8 along x: a point 1 to its side is 1 - 1e-8 off.
    const DEllipse needle(DPoint(0, 0), DPoint(1e-8, 0), DPoint(0, 1e4));
    // The square is about 1 - 2e-8, so a tolerance of 1e-15 tells it apart from a result that
    // ignores the needle's width.
    EXPECT_NEAR(needle.DistanceSquare(DPoint(1, 0)), (1 - 1e-8) * (1 - 1e-8), 1e-15);
}
