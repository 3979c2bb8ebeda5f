/*
 * Checks infinite lines, half lines and segments against hand-computed intersections and
 * distances, then does the same for parabolas, arcs and the function CircleInterpolDouble. The
 * vector-based intersect calls return a count and put the points into a vector shared by the whole
 * test, so it is cleared after a call that found points; otherwise index 0 would show an older
 * hit. The three line kinds are given the same geometry where possible, which makes the limits of
 * each kind the only cause of a different result.
 */
#include "base/geometry/d_line.h"

#include "base/geometry/lin_x_form.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DLine, CircleIntersectionsByKind)
{
    // The x axis meets the unit circle at x = -1 and x = 1. The infinite line keeps both, while
    // the segment from 0 to 2 keeps only x = 1.
    const DPoint a(0, 0), b(2, 0);
    std::vector<DPoint> out;
    EXPECT_EQ(DLine(a, b, 1).IntersectCircle(1, out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], DPoint(-1, 0));
    EXPECT_EQ(out[1], DPoint(1, 0));
    out.clear();
    EXPECT_EQ(DLineSegment(a, b).IntersectCircle(1, out), 1);
    EXPECT_EQ(out.at(0), DPoint(1, 0));
    out.clear();
    // This half line starts inside the circle at x = 0.5 and runs left, so the hit at x = 1 lies
    // behind its start.
    EXPECT_EQ(DHalfLine(DPoint(0.5, 0), DPoint(-2, 0)).IntersectCircle(1, out), 1);
    EXPECT_EQ(out.at(0), DPoint(-1, 0)) << "only the side from p through q";
    out.clear();
    EXPECT_EQ(DLine(DPoint(0, 1), DPoint(1, 1), 1).IntersectCircle(1, out), 1);
    EXPECT_EQ(out.at(0), DPoint(0, 1)) << "a tangent touches once";
    out.clear();
    // The first argument is the squared radius: the centre (5, 1) lies 1 above the line, so the
    // half chord is sqrt(4 - 1) = sqrt(3). A plain radius of 4 would give sqrt(15).
    EXPECT_EQ(DLine(DPoint(0, 0), DPoint(1, 0), 1).IntersectCircle(4, DPoint(5, 1), out), 2);
    EXPECT_NEAR(out.at(0).X(), 5 - std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(out.at(1).X(), 5 + std::sqrt(3.0), 1e-12);
    out.clear();
    EXPECT_EQ(DLine(DPoint(1, 1), DPoint(1, 1), 1).IntersectCircle(1, out), 0)
        << "a degenerate line has no intersections";
}

TEST(DLine, DistancesAndConstruction)
{
    const DLineSegment s(DPoint(0, 0), DPoint(1, 0));
    const DLine l(DPoint(0, 0), DPoint(1, 0), 1);
    // The foot of the perpendicular, x = 2, is past the segment's end, so the distance runs to (1,
    // 0): sqrt(1 + 1). The infinite line below gives 1 for the same point.
    EXPECT_DOUBLE_EQ(s.Distance(DPoint(2, 1)), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(s.Distance(DPoint(0.5, 1)), 1);
    EXPECT_DOUBLE_EQ(l.Distance(DPoint(2, 1)), 1);
    EXPECT_DOUBLE_EQ(l.Distance(DPoint(0.5, 1)), 1);
    EXPECT_DOUBLE_EQ(DHalfLine(DPoint(0, 0), DPoint(1, 0)).Distance(DPoint(5, 1)), 1);
    // The point lies behind the start of the half line, so the distance is measured to (0, 0):
    // sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(DHalfLine(DPoint(0, 0), DPoint(1, 0)).Distance(DPoint(-3, 4)), 5);

    // With 2 as third argument the second point is a direction, so q is (1, 1) + (0, 2); with 1 it
    // is q itself. Another value, such as 7 below, leaves q at (0, 0).
    const DLine k(DPoint(1, 1), DPoint(0, 2), 2);
    EXPECT_EQ(k.q(), DPoint(1, 3));
    EXPECT_EQ(k.plambda(0.5), DPoint(1, 2));
    EXPECT_EQ(DLine(DPoint(1, 1), DPoint(0, 2), 7).q(), DPoint(0, 0));

    DLine t(DPoint(0, 0), DPoint(1, 0), 1);
    // A pure offset moves p but must leave the direction r alone.
    t.Transform(LinXForm(DPoint(2, 3)));
    EXPECT_EQ(t.p(), DPoint(2, 3));
    EXPECT_EQ(t.r(), DPoint(1, 0));
}

TEST(DLine, LineIntersections)
{
    // The start value (9, 9) is no solution here, so a result that was not written is noticed.
    DPoint x(9, 9);
    EXPECT_EQ(
        DLine(DPoint(0, 0), DPoint(2, 2), 1).IntersectLine(DLine(DPoint(0, 2), DPoint(2, 0), 1), x),
        1);
    EXPECT_NEAR(x.X(), 1, 1e-12);
    EXPECT_NEAR(x.Y(), 1, 1e-12);
    x = DPoint(9, 9);
    EXPECT_EQ(
        DLine(DPoint(0, 0), DPoint(1, 0), 1).IntersectLine(DLine(DPoint(0, 1), DPoint(1, 1), 1), x),
        0);
    EXPECT_EQ(x, DPoint(9, 9)) << "parallel lines leave out unchanged";

    std::vector<DPoint> out;
    EXPECT_EQ(DLineSegment(DPoint(0, 0), DPoint(1, 0))
                  .IntersectLineSegment(DLineSegment(DPoint(0, 1), DPoint(1, 1)), out),
              0);
    EXPECT_TRUE(out.empty());
    // Crossing of the infinite lines at (3, 0) lies outside the second segment.
    EXPECT_EQ(DLineSegment(DPoint(0, 0), DPoint(4, 0))
                  .IntersectLineSegment(DLineSegment(DPoint(3, 1), DPoint(3, 2)), out),
              0);
    EXPECT_EQ(DLineSegment(DPoint(0, 0), DPoint(4, 0))
                  .IntersectLine(DLine(DPoint(3, 1), DPoint(3, 2), 1), out),
              1);
    EXPECT_EQ(out.at(0), DPoint(3, 0));
}

TEST(DLine, ParabolaAndArcIntersections)
{
    std::vector<DPoint> out;
    // The first coefficient belongs to x², the second to x. With the first at 0 the curve is the
    // line y = x, which the quadratic formula could not solve without dividing by 0.
    EXPECT_EQ(DLine(DPoint(0, 1), DPoint(1, 1), 1).IntersectParabel({0, 1, 0}, out), 1);
    EXPECT_EQ(out.at(0), DPoint(1, 1)) << "linear fallback";
    out.clear();
    // y = x² and y = 4 meet at x = -2 and x = 2.
    EXPECT_EQ(DLine(DPoint(0, 4), DPoint(1, 4), 1).IntersectParabel({1, 0, 0}, out), 2);
    EXPECT_NEAR(out.at(0).X(), -2, 1e-12);
    EXPECT_NEAR(out.at(1).X(), 2, 1e-12);
    out.clear();
    // The segment starts at x = 0, so of the two hits only x = 2 remains.
    EXPECT_EQ(DLineSegment(DPoint(0, 4), DPoint(5, 4)).IntersectParabel({1, 0, 0}, out), 1);

    // The x axis meets the unit circle at (±1, 0); the arc from (0, 1) to (1, 0)
    // (bounding box [0, 1] × [0, 1]) keeps only (1, 0).
    out.clear();
    // The returned 2 counts both hits on the circle, while out receives only the one within the
    // arc. Callers must take the number of usable points from out.
    EXPECT_EQ(DLine(DPoint(-5, 0), DPoint(5, 0), 1)
                  .IntersectArc(DPoint(0, 1), DPoint(1, 0), DPoint(0, 0), 1, out),
              2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].X(), 1, 1e-12);
}

TEST(DLine, CircleInterpolation)
{
    // Unit circle about (0, 0) through P = (-1, 0), A = (0, 1), B = (1, 0).
    const DPoint P(-1, 0), M(0, 0);
    const SV::T_POINT<short> A(0, 1), B(1, 0);
    // Within the arc the result is the circle's y: at x = 0.6 it is sqrt(1 - 0.36) = 0.8.
    EXPECT_NEAR(CircleInterpolDouble(P, A, B, M, 1, 0), 1, 1e-12);
    EXPECT_NEAR(CircleInterpolDouble(P, A, B, M, 1, 0.6), 0.8, 1e-12);
    EXPECT_NEAR(CircleInterpolDouble(P, A, B, M, 1, -1), 0, 1e-12) << "boundary uses the arc";
    // Vertical tangent at P: continue along P-A.
    EXPECT_NEAR(CircleInterpolDouble(P, A, B, M, 1, -2), -1, 1e-12);
    // The tangent at B is vertical too, so the line A-B goes on with slope -1: from (1, 0) two
    // steps right to y = -2.
    EXPECT_NEAR(CircleInterpolDouble(P, A, B, M, 1, 3), -2, 1e-12);
    // Tangent continuation where P lies above the centre.
    const DPoint P2(0, 1);
    // The centre is straight below P2, so the tangent there is horizontal and y stays 1 to the
    // left of it.
    EXPECT_NEAR(CircleInterpolDouble(P2, SV::T_POINT<short>(1, 1), SV::T_POINT<short>(2, 0),
                                     DPoint(0, -1), 2, -1),
                1, 1e-12);
}

} // namespace
