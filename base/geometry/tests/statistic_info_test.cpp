/*
 * Checks running statistics for a single series and for pairs of x and y. Values are added one at
 * a time, and means, deviations, correlation and fitted lines are then asked for. Two kinds of
 * line are told apart: the one with the least perpendicular distance, and the ordinary regressions
 * of y on x and x on y. The value 1e100 marks an undefined result, and for pairs also a value to
 * skip.
 */
#include "base/geometry/statistic_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(StatisticInfo, SingleSeries)
{
    SimpleStatisticInfo s;
    for (double v : {2, 4, 4, 4, 5, 5, 7, 9})
        s.AddDataValue(v);
    EXPECT_EQ(s.Count(), 8);
    EXPECT_DOUBLE_EQ(s.GetMean(), 5);
    // The squared deviations from 5 add up to 9 + 1 + 1 + 1 + 0 + 0 + 4 + 16 = 32, divided by n -
    // 1 = 7.
    EXPECT_DOUBLE_EQ(s.GetStdDev(), std::sqrt(32.0 / 7));
    EXPECT_EQ(s.GetMin(), 2);
    EXPECT_EQ(s.GetMax(), 9);
    EXPECT_EQ(s.GetMinAboveNull(), 2);
    EXPECT_DOUBLE_EQ(s.GetData().SqrSig(8), 32);

    SimpleStatisticInfo one;
    // With one value n - 1 is 0; the deviation is then reported as 0 instead of dividing.
    one.AddDataValue(-3);
    EXPECT_EQ(one.GetMean(), -3);
    EXPECT_EQ(one.GetStdDev(), 0);
    EXPECT_EQ(one.GetData().SqrSig(1), 0);
    EXPECT_EQ(one.GetMinAboveNull(), 1e100) << "no positive value yet";
    one.AddDataValue(1e100);
    EXPECT_EQ(one.Count(), 2) << "the plain series counts every value";
    one.Reset();
    EXPECT_EQ(one.Count(), 0);
    EXPECT_EQ(one.GetMean(), 0);

    StatisticInfo::Data d;
    d.AddValue(4, true);
    d.AddValue(8, false);
    d.Normalize(1e-11);
    EXPECT_EQ(d.sum, 12) << "factors up to 1e-10 are ignored";
    d.Normalize(2);
    EXPECT_EQ(d.sum, 6);
    // Squares are divided by the factor squared: (16 + 64) / 4 = 20.
    EXPECT_EQ(d.sumSquares, 20);
    EXPECT_EQ(d.minAbove, 4) << "the smallest positive value is not scaled";
}

TEST(StatisticInfo, ExactLine)
{
    CorrelationStatisticInfo c;
    // The points lie on y = 2x + 1, with means 1 and 3.
    c.AddDataValue(0, 1);
    c.AddDataValue(1, 3);
    c.AddDataValue(2, 5);
    c.AddDataValue(1e100, 7);
    EXPECT_EQ(c.Count(), 3) << "a missing value is skipped";
    EXPECT_NEAR(c.GetRegressionXY(), 2, 1e-12);
    EXPECT_NEAR(c.GetCorrelationCoefficient(), 1, 1e-12);
    // The tolerance is wider because a square root turns a rounding residue of 1e-14 into 1e-7.
    EXPECT_NEAR(c.GetDeviationXY(), 0, 1e-7);
    EXPECT_NEAR(c.GetLinearXY(10), 21, 1e-12);
    EXPECT_NEAR(c.GetLinearY(10), 21, 1e-12);
    EXPECT_NEAR(c.GetLinearX(21), 10, 1e-12);
    EXPECT_STREQ(c.GetLinearXYText2().GetStr(), "y  = 2.00000 * x + 1.00000");
    EXPECT_STREQ(c.GetLinearXYText().GetStr(), "(y - 3.00000) = 2.00000 * (x - 1.00000)");
    // \xB2 is a superscript two in Latin-1. The space after it ends the escape, which would
    // otherwise take in any following hex digits.
    EXPECT_STREQ(c.GetCorrelationCoefficientText().GetStr(), "r\xB2 = 1.000000");

    // The filler -1 reveals a y value that was not written.
    std::vector<double> xs = {0, 1}, ys(2, -1);
    ASSERT_EQ(c.CalcLinearXY(0, xs.data(), ys.data(), 2), 1);
    EXPECT_NEAR(ys[1], 3, 1e-12);
    // Moved by √5 perpendicular to the line y = 2x + 1: y = 2x + 1 + √5·√5 = 2x + 6.
    ASSERT_EQ(c.CalcLinearXY(std::sqrt(5.0), xs.data(), ys.data(), 2), 1);
    EXPECT_NEAR(ys[0], 6, 1e-12);
    ASSERT_EQ(c.CalcLinearXY_2(1, xs.data(), ys.data(), 2), 1);
    EXPECT_NEAR(ys[0], 3 - 3, 1e-12);
}

TEST(StatisticInfo, ScatteredPointsAgainstHandComputation)
{
    // (0,0), (1,2), (2,1), (3,3): Sxx = 5, Syy = 5, Sxy = 4, means 1.5 and 1.5.
    CorrelationStatisticInfo c;
    const double pts[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& p : pts)
        c.AddDataValue(p[0], p[1]);
    EXPECT_NEAR(c.GetCorrelationCoefficient(), 0.8, 1e-12);
    // The perpendicular line has slope (D + R) / (2 Sxy) = (0 + 8) / 8 = 1, where D is the
    // difference of Syy and Sxx.
    EXPECT_NEAR(c.GetRegressionXY(), 1, 1e-12) << "D = 0, R = 8";
    // The regression of y on x has slope Sxy / Sxx = 4 / 5, not 1, which gives 0.3 at x = 0.
    // GetLinearX uses Sxy / Syy, the same number here because both spreads are 5.
    EXPECT_NEAR(c.GetLinearY(0), 1.5 - 1.5 * 0.8, 1e-12);
    EXPECT_NEAR(c.GetLinearX(0), 1.5 - 1.5 * 0.8, 1e-12);
    // Perpendicular distances to y = x: 0, 1/√2, 1/√2, 0 → sum of squares 1, / (n - 1).
    EXPECT_NEAR(c.GetDeviationXY(), std::sqrt(1.0 / 3), 1e-12);
    EXPECT_STREQ(c.GetDeviationXYText().GetStr(), "Deviation = 0.57735");
    EXPECT_STREQ(c.GetCorrelationCoefficientText().GetStr(), "r\xB2 = 0.640000");
    EXPECT_NEAR(c.GetXStdDev(), std::sqrt(5.0 / 3), 1e-12);
}

TEST(StatisticInfo, DegenerateDataIsUndefined)
{
    CorrelationStatisticInfo sameX;
    sameX.AddDataValue(2, 1);
    sameX.AddDataValue(2, 5);
    // Sxx is 0, so no slope of y on x exists and 0 is returned.
    EXPECT_EQ(sameX.GetLinearY(1), 0);
    EXPECT_EQ(sameX.GetCorrelationCoefficient(), 1e100) << "no spread in x: undefined, not 1";
    EXPECT_STREQ(sameX.GetCorrelationCoefficientText().GetStr(), "r\xB2 = -");
    EXPECT_NEAR(sameX.GetDeviationXY(), 0, 1e-12) << "all points on the vertical line";

    CorrelationStatisticInfo one;
    one.AddDataValue(1, 1);
    EXPECT_EQ(one.GetCorrelationCoefficient(), 1e100);
    EXPECT_EQ(one.GetDeviationXY(), 0);

    CorrelationStatisticInfo flat;
    for (double x : {0, 1, 2, 3})
        flat.AddDataValue(x, 4);
    EXPECT_EQ(flat.GetRegressionXY(), 0);
    // With a slope of 0 the argument itself comes back, not the constant height 4.
    EXPECT_EQ(flat.GetLinearXY(7), 7);
    EXPECT_EQ(flat.GetDeviationXY(), 0) << "horizontal line: the scatter of y";
    std::vector<double> ys(1, -1);
    const double x0 = 0;
    // The return value 0 tells the caller that the output array was left alone.
    EXPECT_EQ(flat.CalcLinearXY(0, &x0, ys.data(), 1), 0);
    EXPECT_EQ(ys[0], -1) << "nothing written for a flat slope";
    EXPECT_STREQ(flat.GetLinearXYText().GetStr(),
                 "0.0000 * (y - 4.00000) = 0.0000 * (x - 1.50000)");

    CorrelationStatisticInfo neg;
    neg.AddDataValue(-1, -3);
    neg.AddDataValue(-2, -4);
    // Negative means, here -1.5 and -3.5, switch the sign in the text to plus, so no double minus
    // appears.
    EXPECT_STREQ(neg.GetLinearXYText().GetStr(), "(y + 3.50000) = 1.00000 * (x + 1.50000)");
}

} // namespace
