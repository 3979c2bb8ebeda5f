/*
 * Checks plane geometry and grey-value helpers against results worked out by hand. Circle and
 * rounding functions return a status or a value and also fill reference arguments, so both
 * outcomes are compared. The grey-value conversions are run forward and back, which ties each
 * inverse to its partner. Arc boxes are checked where the end points alone would give too small a
 * box.
 */
#include "base/geometry/geometric_functions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GeometricFunctions, CircleThroughThreePoints)
{
    DPoint c;
    double r = 0;
    EXPECT_EQ(CalcCircleDouble(DPoint(0, 0), DPoint(2, 0), DPoint(0, 2), c, r), 1);
    EXPECT_NEAR(c.X(), 1, 1e-12);
    EXPECT_NEAR(c.Y(), 1, 1e-12);
    EXPECT_NEAR(r, std::sqrt(2.0), 1e-12);
    // Exchanging the last two points reverses the turning direction, and the code changes from 1
    // to 2 although the circle is the same. Collinear points give -1.
    EXPECT_EQ(CalcCircleDouble(DPoint(0, 0), DPoint(0, 2), DPoint(2, 0), c, r), 2);
    EXPECT_EQ(CalcCircleDouble(DPoint(0, 0), DPoint(1, 1), DPoint(2, 2), c, r), -1);
    // Off-origin circle: centre (5, -3), radius 5.
    EXPECT_EQ(CalcCircleDouble(DPoint(10, -3), DPoint(5, 2), DPoint(0, -3), c, r), 1);
    EXPECT_NEAR(c.X(), 5, 1e-12);
    EXPECT_NEAR(c.Y(), -3, 1e-12);
    EXPECT_NEAR(r, 5, 1e-12);
    // The three points are almost in line: half the chord is 1e6 and the height 1e-6, so the
    // radius is about 1e12 / 2e-6 = 5e17.
    EXPECT_EQ(CalcCircleDouble(DPoint(0, 0), DPoint(1e6, 1e-6), DPoint(2e6, 0), c, r), -1)
        << "a circle larger than 1e10";

    SV::T_POINT<short> ic;
    int ir = 0;
    EXPECT_EQ(CalcCircleInt(SV::T_POINT<short>(10, -3), SV::T_POINT<short>(5, 2),
                            SV::T_POINT<short>(0, -3), ic, ir),
              1);
    EXPECT_EQ(ic, SV::T_POINT<short>(5, -2)) << "(-3 + 0.5) truncated toward zero";
    EXPECT_EQ(ir, 5);
    EXPECT_EQ(CalcCircleInt(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(1, 1),
                            SV::T_POINT<short>(3, 3), ic, ir),
              -1);
}

TEST(GeometricFunctions, SmallHelpers)
{
    EXPECT_EQ(Kreuz(DPoint(1, 2), DPoint(3, 4)), -2);
    // 3 mirrored at 5 is 2 * 5 - 3 = 7.
    EXPECT_EQ(Spiegle(3, 5), 7);
    // Arguments outside [-1, 1] are taken as the nearest limit, where std::acos would return NaN.
    EXPECT_EQ(MathUtil::SafeAcos(1.0000001), 0);
    EXPECT_DOUBLE_EQ(MathUtil::SafeAcos(-2), 3.141592653589793);
    EXPECT_EQ(NoOfSetBits(0xFFFFFFFFu), 32);
    EXPECT_EQ(NoOfDifferentBits(0xF0, 0x0F), 8);

    struct Case
    {
        double v, step, origin;
        bool up;
        double want;
        int k;
    };
    // A value already on the grid still moves a whole step: -10 goes down to -15 and 10 goes up to
    // 15. The result is origin + k * step, so 8 with step 5 and origin 1 gives 1 + 1 * 5 = 6.
    const Case cases[] = {
        {7, 5, 0, false, 5, 1},  {-10, 5, 0, false, -15, -3}, {7, 5, 0, true, 10, 2},
        {10, 5, 0, true, 15, 3}, {-7, 5, 0, true, -5, -1},    {8, 5, 1, false, 6, 1},
    };
    for (const Case& c : cases) {
        // 99 is no expected index, so a call that leaves k unwritten fails.
        int k = 99;
        const double got =
            c.up ? RoundUp(c.v, c.step, c.origin, k) : RoundDown(c.v, c.step, c.origin, k);
        EXPECT_DOUBLE_EQ(got, c.want) << c.v << (c.up ? " up" : " down");
        EXPECT_EQ(k, c.k) << c.v;
    }

    std::vector<SV::T_POINT<int32_t>> ints;
    // Halves round away from zero: 1.5 becomes 2 and -1.5 becomes -2, while -0.4 becomes 0.
    Copy(ints, std::vector<DPoint>{{1.5, -1.5}, {-0.4, 2.49}});
    ASSERT_EQ(ints.size(), 2u);
    EXPECT_EQ(ints[0], SV::T_POINT<int32_t>(2, -2));
    EXPECT_EQ(ints[1], SV::T_POINT<int32_t>(0, 2));
    std::vector<DPoint> ds;
    Copy(ds, ints);
    EXPECT_EQ(ds[0], DPoint(2, -2));
}

TEST(GeometricFunctions, GreyValueTransfer)
{
    EXPECT_EQ(ODDouble(255, 0), 0);
    EXPECT_NEAR(ODDouble(255, 128), std::log10(256.0 / 128), 1e-12);
    EXPECT_NEAR(ODInvers(255, ODDouble(255, 128)), 128, 1e-9);
    EXPECT_EQ(InversDouble(255, 5), 250);
    EXPECT_DOUBLE_EQ(TransInvers(200, TransDouble(200, 50)), 50);
    // Absorption is the complement of the ratio: 1 - 50 / 200 = 0.75.
    EXPECT_DOUBLE_EQ(AbsorbDouble(200, 50), 0.75);
    EXPECT_DOUBLE_EQ(AbsorbInvers(200, 0.75), 50);
    EXPECT_EQ(IDDouble(1, 7), 7);
}

TEST(GeometricFunctions, ArcExtension)
{
    // Quarter arc from (1, 0) to (0, 1) about the origin: the box is [0, 1] × [0, 1].
    const DRectangle q = ArcExtension(DPoint(0, 0), DPoint(1, 0), DPoint(0, 1));
    EXPECT_NEAR(q.Left(), 0, 1e-12);
    EXPECT_NEAR(q.Top(), 0, 1e-12);
    EXPECT_NEAR(q.Right(), 1, 1e-12);
    EXPECT_NEAR(q.Bottom(), 1, 1e-12);
    // Half arc from (1, 0) to (-1, 0) about (5, 5) runs through (5, 6).
    const DRectangle h = ArcExtension(DPoint(5, 5), DPoint(6, 5), DPoint(4, 5));
    EXPECT_NEAR(h.Bottom(), 6, 1e-12);
    EXPECT_NEAR(h.Top(), 5, 1e-12);
    const SV::T_RECTANGLE<int32_t> i = ArcExtension(
        SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(10, 0), SV::T_POINT<int32_t>(0, 10));
    EXPECT_EQ(i, SV::T_RECTANGLE<int32_t>(0, 0, 10, 10));
}

} // namespace
