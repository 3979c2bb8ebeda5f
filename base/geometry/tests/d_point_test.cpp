/*
 * Checks the small geometry values: vectors, nodes, direction codes, angles, rectangles and their
 * text forms. An angle is kept as a phase plus a bias that counts whole turns, and the tests look
 * at both parts, because two angles can show the same direction and still differ in turns. Text
 * conversions are checked by exact text where the format matters and by reading the text back
 * where only the value does. Many cases sit on a limit, such as touching edges, zero vectors and
 * exact multiples, since that is where the rules differ between types.
 */
#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/format_util.h"
#include "base/geometry/tests/geometry_test_util.h"
#include "base/geometry/x_angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

using geomtest::PI;
// Needs full double precision: a slightly smaller value would lie just below a whole turn, and the
// exact-multiple cases would get another bias.
constexpr double TWO_PI = 6.283185307179586;

TEST(DPoint, VectorOperations)
{
    DPoint p(3, 4);
    EXPECT_DOUBLE_EQ(p.Length(), 5);
    p.Normalize();
    EXPECT_DOUBLE_EQ(p.X(), 0.6);
    EXPECT_DOUBLE_EQ(p.Y(), 0.8);
    DPoint tiny(1e-10, 0);
    tiny.Normalize();
    EXPECT_EQ(tiny, DPoint(1e-10, 0)) << "vectors shorter than 1e-9 stay as they are";

    // A quarter turn counter-clockwise: (x, y) becomes (-y, x).
    EXPECT_EQ(DPoint(1, 2).Perpendiculate(), DPoint(-2, 1));
    // The sign bit is tested because -0.0 == 0.0, so a comparison by value could not tell them
    // apart.
    EXPECT_TRUE(std::signbit((-DPoint(0, 1)).X())) << "negation flips the sign of 0";
    EXPECT_NE(DPoint(NAN, 0), DPoint(NAN, 0));

    // Only the direction of the axis counts, not its length: (2·10 / 100) · (10, 0) = (2, 0).
    EXPECT_EQ(DPoint(2, 3).ProjectTo(DPoint(10, 0)), DPoint(2, 0));
    // Projection onto the line through (0, 1) along (1, 1): (2, 0) -> (0.5, 1.5).
    DPoint q(2, 0);
    q.ProjectToLine(DPoint(0, 1), DPoint(1, 1));
    EXPECT_NEAR(q.X(), 0.5, 1e-15);
    EXPECT_NEAR(q.Y(), 1.5, 1e-15);
    // A direction as short as 1e-26 counts as no direction; the result is then (0, 0) and not the
    // base point (5, 5).
    EXPECT_EQ(DPoint(2, 0).ProjectToLine(DPoint(5, 5), DPoint(1e-26, 0)), DPoint(0, 0));

    // Rounding goes toward zero on both sides: -7.5 on a grid of 2 becomes -6, where a floor would
    // give -8.
    EXPECT_EQ(DPoint(7.5, -7.5).GridRoundDownTo(DPoint(2, 2)), DPoint(6, -6));

    // Mirroring (1, 1) at the x axis gives (1, -1); (1, 0) at the diagonal gives (0, 1).
    DPoint m(1, 1);
    m.MirrorAt(DPoint(1, 0));
    EXPECT_NEAR(m.X(), 1, 1e-12);
    EXPECT_NEAR(m.Y(), -1, 1e-12);
    DPoint n(1, 0);
    n.MirrorAt(DPoint(1, 1));
    EXPECT_NEAR(n.X(), 0, 1e-12);
    EXPECT_NEAR(n.Y(), 1, 1e-12);

    EXPECT_EQ(DPoint(1, 1).IsLeft(DPoint(1, 0)), 1);
    EXPECT_EQ(DPoint(1, 1).IsAbove(DPoint(0, 2)), 0);
}

TEST(DNode, PositionTruncatesTowardZeroAndKeepsThePairLayout)
{
    // A node is a double pair (stored as one), whose whole position is truncated.
    const DNode cases[] = {DNode(3.7, 1), DNode(-2.7, 1), DNode(0.999, 1), DNode(8, 1)};
    // -2.7 becomes -2 and not -3, which separates truncation from rounding down.
    const int32_t whole[] = {3, -2, 0, 8};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].Pos(), whole[i]) << "position " << cases[i].X();
    DNode n(2.5, 7.0);
    n.Y() += 1.0;
    // Reading through the base reference proves that the write through Y() reached the pair itself
    // and not a second copy in the node.
    const DPair& pair = n;
    EXPECT_EQ(pair, DPair(2.5, 8.0));
    static_assert(sizeof(DNode) == sizeof(DPair), "a node is read and written as a double pair");
}

TEST(DPoint, SignedAngleBetweenVectors)
{
    // The angle runs from the first vector to the second, positive counter-clockwise; swapping the
    // arguments flips the sign.
    EXPECT_DOUBLE_EQ(Angle(DPoint(1, 0), DPoint(0, 1)), PI / 2);
    EXPECT_DOUBLE_EQ(Angle(DPoint(0, 1), DPoint(1, 0)), -PI / 2);
    EXPECT_EQ(Angle(DPoint(0, 0), DPoint(1, 0)), 0);
    // Sine rounding to just below -1 must still give -pi/2, not NaN.
    const DPoint a(1e-200 * 3, 1e-200 * 7), b(7e-200, -3e-200);
    // Squares of such components are near 1e-400 and underflow to 0, so a length built from them
    // vanishes. Only the absence of NaN is demanded here, no particular angle.
    EXPECT_FALSE(std::isnan(Angle(a, b)));
    EXPECT_NEAR(Angle(DPoint(0.1, 0.7), DPoint(0.7, -0.1)), -PI / 2, 1e-12);
}

TEST(DPoint, DirectionAndLocationCodes)
{
    // The flag c tells which way y grows: with 1 a positive y means up, with 0 it means down.
    struct Case
    {
        DPoint v;
        COORDINATES c;
        DIRECTION d;
    };
    // The larger component decides, so (5, 1) is right and (-2, -1) is left. On a tie the vertical
    // one wins: (-1, -1) is down. The zero vector has no direction.
    const Case cases[] = {
        {{0, 1}, 1, DIR_UP},    {{0, 1}, 0, DIR_DOWN},   {{-1, 0}, 1, DIR_LEFT},
        {{-1, 0}, 0, DIR_LEFT}, {{0, 0}, 1, DIR_NONE},   {{5, 1}, 1, DIR_RIGHT},
        {{1, -3}, 1, DIR_DOWN}, {{-2, -1}, 1, DIR_LEFT}, {{-1, -1}, 1, DIR_DOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Direction(c.v, c.c), c.d) << c.v.X() << "," << c.v.Y() << " c=" << c.c;
    EXPECT_EQ(Direction(SV::T_POINT<int32_t>(0, -2), 0), DIR_UP);

    EXPECT_EQ(PointLocation(DPoint(0, 5), DPoint(1, 1), 1), LOC_LEFT | LOC_ABOVE);
    EXPECT_EQ(PointLocation(DPoint(0, 5), DPoint(1, 1), 0), LOC_LEFT | LOC_BELOW);
    // Left and above need a strict difference; equal coordinates fall to right and below.
    EXPECT_EQ(PointLocation(DPoint(1, 1), DPoint(1, 1), 1), LOC_RIGHT | LOC_BELOW);

    SV::T_POINT<int32_t> p;
    IdealPointFromLocation(p, LOC_ABOVE);
    EXPECT_EQ(p, SV::T_POINT<int32_t>(0, -1));
    IdealPointFromLocation(p, LOC_LEFT | LOC_ABOVE);
    EXPECT_EQ(p, SV::T_POINT<int32_t>(0, 0));
}

TEST(XAngle, NormalisationKeepsWholeTurnsInTheBias)
{
    // The parts must satisfy full = value + bias · 2π.
    struct Case
    {
        double full, value, bias;
    };
    // An exact negative turn is not reduced to phase 0: -2π is kept as 2π with bias -2, since 2π -
    // 4π = -2π. Positive 2π becomes phase 0 with bias 1.
    const Case cases[] = {
        {-TWO_PI, TWO_PI, -2},  {TWO_PI, 0, 1}, {-0.5, TWO_PI - 0.5, -1}, {1, 1, 0},
        {3 * TWO_PI + 1, 1, 3},
    };
    for (const Case& c : cases) {
        const XAngle a(c.full);
        EXPECT_NEAR(a.Phase2(), c.value, 1e-12) << c.full;
        EXPECT_EQ(a.Bias(), c.bias) << c.full;
        EXPECT_NEAR(double(a), c.full, 1e-12);
    }
    const XAngle down(DPoint(0, -1));
    EXPECT_DOUBLE_EQ(down.Phase2(), 3 * PI / 2);
    EXPECT_EQ(down.Bias(), 0) << "angles from vectors never have a negative bias";
    // The same downward vector gives a different bias here: 3π/2 with bias -1 is -π/2 in full,
    // while the XAngle above stands for 3π/2. The two are not interchangeable when compared as
    // full angles.
    const DPolarPoint polar(DPoint(0, -1));
    EXPECT_DOUBLE_EQ(polar.Angle().Phase2(), 3 * PI / 2);
    EXPECT_EQ(polar.Angle().Bias(), -1);
    EXPECT_DOUBLE_EQ(polar.Radius(), 1);
    EXPECT_EQ(DPolarPoint(DPoint(1e-11, 0)).Radius(), 0);

    // Phase1 is the signed form of the phase, so 3π/2 reads as -π/2.
    EXPECT_DOUBLE_EQ(XAngle(3 * PI / 2).Phase1(), -PI / 2);
    XAngle w(PI);
    // Arithmetic works on the full angle, turns included: 3π is phase π with bias 1, and taking
    // off 4π leaves -π.
    w *= 3;
    EXPECT_NEAR(w.Phase2(), PI, 1e-12);
    EXPECT_EQ(w.Bias(), 1);
    w -= XAngle(4 * PI);
    EXPECT_NEAR(double(w), -PI, 1e-12);
}

TEST(XAngle, RoundingToAGrid)
{
    XAngle a(PI / 2);
    EXPECT_NEAR(double(a.RoundDown(PI / 2, 0)), PI / 2, 1e-15);
    // RoundUp moves an exact multiple on to the next step, π/2 to π, whereas RoundDown above
    // leaves it in place.
    XAngle b(PI / 2);
    EXPECT_NEAR(double(b.RoundUp(PI / 2, 0)), PI, 1e-15);
    XAngle c(0.1);
    EXPECT_NEAR(double(c.RoundUp(PI / 2, 0)), PI / 2, 1e-15);
    XAngle d(-PI / 2);
    EXPECT_NEAR(double(d.RoundDown(PI / 2, 0)), -PI, 1e-15)
        << "a negative exact multiple goes one step further down";
}

TEST(XAngle, TextForm)
{
    XAngle a(-0.5);
    // The text holds phase and bias, not the full angle: -0.5 is written as 2π - 0.5 and -1.
    EXPECT_STREQ(a.GetParam().GetStr(), "5.78318530717959 -1.00000000000000");
    XAngle b;
    b.SetParam("  1.5   2 ");
    EXPECT_EQ(b.Phase2(), 1.5);
    EXPECT_EQ(b.Bias(), 2);
    // The bias was 2 from the text before, so the 0 shows that a missing token overwrites the old
    // value.
    b.SetParam("0.25");
    EXPECT_EQ(b.Bias(), 0) << "a missing token reads 0";
}

TEST(DRectangle, ExtentsOverlapAndIntersection)
{
    const DRectangle r(0, 0, 10, 10);
    EXPECT_FALSE(r.IsInside(DRectangle(10, 0, 20, 10))) << "touching is no overlap";
    EXPECT_TRUE(r.IsInside(DRectangle(9, 0, 20, 10)));
    EXPECT_TRUE(r.IsInside(DPoint(10, 10))) << "point test is inclusive";
    EXPECT_TRUE(DRectangle(10, 10, 0, 0).IsInside(DPoint(0, 5))) << "independent of order";
    EXPECT_TRUE(r.GetIntersection(DRectangle(20, 20, 30, 30)).IsEmpty());
    // The reversed corners are sorted first; the common part is then x from 5 to 10 and y from 0
    // to 5.
    EXPECT_EQ(DRectangle(10, 10, 0, 0).GetIntersection(DRectangle(5, -5, 20, 5)),
              DRectangle(5, 0, 10, 5));
    EXPECT_EQ(DRectangle(5, 5, 1, 2).GetWidth(), -4) << "no absolute value";
    DRectangle u;
    u.Union(DPoint(3, -2));
    EXPECT_EQ(u, DRectangle(0, -2, 3, 0)) << "a default rectangle always holds (0, 0)";
    DRectangle m(1, 2, 4, 6);
    // Moving keeps the size of 3 by 4, so the far corner follows to (13, 14).
    EXPECT_EQ(m.ChangePos(DPoint(10, 10)), DPoint(10, 10));
    EXPECT_EQ(m, DRectangle(10, 10, 13, 14));
    DRectangle e;
    e = SV::T_RECTANGLE<short>();
    EXPECT_EQ(e.Right(), -32768.0) << "the empty marker is taken as a coordinate";
    EXPECT_EQ(DRectangle(DPoint(1, 2), DSize(3, 4)), DRectangle(1, 2, 4, 6));
    EXPECT_EQ(DRectangle(0, 0, 4, 2).RightCenter(), DPoint(4, 1));
}

TEST(FormatUtil, PointAndRectangleTexts)
{
    const DPoint p(1.0 / 3, -2e-7);
    // The tolerance of 1e-18 for a value of 2e-7 works only if the text keeps significant digits;
    // a fixed number of 12 decimals would lose too much.
    const DPoint back = FormatUtil::StringToDPoint(FormatUtil::DPointToString(p));
    EXPECT_NEAR(back.X(), p.X(), 1e-12);
    EXPECT_NEAR(back.Y(), p.Y(), 1e-18);
    EXPECT_STREQ(FormatUtil::DPointToString(DPoint(1.5, -2)).GetStr(), "1.5 -2");
    EXPECT_EQ(FormatUtil::StringToDPoint("3  4"), DPoint(3, 0)) << "two blanks give an empty token";
    EXPECT_EQ(FormatUtil::StringToDPoint("3"), DPoint(3, 0));

    const DRectangle r(0.1, 2, 3e10, -4);
    EXPECT_STREQ(FormatUtil::DRectangleToString(r).GetStr(), "0.1 2 30000000000 -4");
    EXPECT_EQ(FormatUtil::StringToDRectangle(FormatUtil::DRectangleToString(r)), r);

    const SV::T_RECTANGLE<int32_t> lr(1, 2, 3, 4);
    // Each corner is written with its second coordinate first, and a blank ends the text. The
    // reader expects the same order, so both must change together.
    EXPECT_STREQ(FormatUtil::LRectangleToString(lr).GetStr(), "2 1 4 3 ");
    EXPECT_EQ(FormatUtil::StringToLRectangle(FormatUtil::LRectangleToString(lr)), lr);
    // -70000 does not fit into 16 bits, so a detour through short would show.
    EXPECT_STREQ(FormatUtil::LPairToString(SV::T_PAIR<int32_t>(-70000, 5)).GetStr(), "-70000 5 ");
    // Leading blanks are skipped here, unlike in StringToDPoint, where each extra blank makes an
    // empty token.
    EXPECT_EQ(FormatUtil::StringToLPoint("  -70000 5 "), SV::T_POINT<int32_t>(-70000, 5));
    EXPECT_EQ(FormatUtil::StringToLSize("7"), SV::T_SIZE<int32_t>(7, 0));
    EXPECT_STREQ(FormatUtil::PairToString(SV::T_PAIR<short>(-3, 12)).GetStr(), "-3 12");
    EXPECT_EQ(FormatUtil::StringToPoint(" -3 12"), SV::T_POINT<short>(-3, 12));
    EXPECT_EQ(FormatUtil::StringToSize("8 9"), SV::T_SIZE<short>(8, 9));
}

} // namespace
