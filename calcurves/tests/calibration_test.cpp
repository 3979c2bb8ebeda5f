// Calibrations: standards, fits and their flags, bulk values, texts,
// drawing and the stored forms.
#include "base/geometry/x_map.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "base/tests/comma_locale.h"
#include "calcurves/calibration.h"
#include "calcurves/calibration_set.h"
#include "calcurves/linear_coefficients.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sets the equation first and the standards second, and expects 0, which means the standards were
// taken over. The fit itself may still fail: tests that need a usable curve check GetCurveError
// themselves, and some use Make to provoke such an error.
Calibration Make(short id, std::vector<double> x, std::vector<double> y, int32_t flags = 0,
                 short weight = 0)
{
    Calibration c;
    c.SetEquationParam(EquationParam(id, flags, weight));
    EXPECT_EQ(c.SetStd(x.data(), y.data(), int(x.size()), false), 0);
    return c;
}

} // namespace

TEST(Calibration, SetStdReportsWhetherTheStandardsChanged)
{
    // 1 for the same standards, 0 when replaced or forced, -1 for bad input.
    Calibration c;
    c.SetEquationParam(EquationParam(2));
    const double x[] = {1, 2, 3}, y[] = {2, 4, 6};
    EXPECT_EQ(c.SetStd(x, y, 3, false), 0);
    EXPECT_EQ(c.SetStd(x, y, 3, false), 1);
    EXPECT_EQ(c.SetStd(x, y, 3, true), 0) << "forced";
    EXPECT_EQ(c.SetStd(nullptr, y, 3, false), -1);
    EXPECT_EQ(c.SetStd(x, y, -1, false), -1);
    // A single NaN among three values refuses the whole call. The count of 3 checked below comes
    // from the earlier forced call.
    const double bad[] = {1, NAN, 3};
    EXPECT_EQ(c.SetStd(bad, y, 3, false), -1);
    EXPECT_EQ(c.GetStdCount(), 3) << "bad input changes nothing";
    // Null arrays are accepted with a count of 0, unlike the null x array with a count of 3 above.
    // Emptying the list is a change and gives 0; the repeat at the end finds it already empty and
    // gives 1.
    EXPECT_EQ(c.SetStd(nullptr, nullptr, 0, false), 0);
    EXPECT_EQ(c.GetStdCount(), 0);
    EXPECT_EQ(c.GetCurveError(), CALI_TOO_FEW_STDS);
    EXPECT_EQ(c.SetStd(nullptr, nullptr, 0, false), 1);
}

TEST(Calibration, CurveFollowsStandardsAndEquation)
{
    // Every change refits: no conversion ever uses an old curve.
    Calibration c = Make(2, {0, 1, 2}, {1, 3, 5});
    // The standards lie on y = 2 x + 1, so 7 goes back to x = 3. The second set below lies on y =
    // 10 x, where the same 7 must give 0.7; a curve kept from before would still answer 3.
    double x = 0;
    ASSERT_EQ(c.Calibrate(7.0, x), CALI_OK);
    EXPECT_NEAR(x, 3.0, 1e-12);
    const double nx[] = {0, 1}, ny[] = {0, 10};
    c.SetStd(nx, ny, 2, false);
    ASSERT_EQ(c.Calibrate(7.0, x), CALI_OK);
    EXPECT_NEAR(x, 0.7, 1e-12);
    // Id 0 has no curve class, so there is no curve left to ask, although the two standards are
    // still held.
    c.SetEquationParam(EquationParam(0));
    EXPECT_EQ(c.Calibrate(7.0, x), CALI_NO_EQUATION);
    EXPECT_EQ(c.GetCurve(), nullptr);
    EXPECT_FALSE(c.EnoughStds());
}

TEST(Calibration, EnoughStdsCountsDistinctValues)
{
    // Replicates count once; the origin counts for interpolations forced
    // through it; ids 5 and 6 need three.
    Calibration c = Make(5, {1, 1, 2, 2}, {1, 1.1, 2, 2.1});
    EXPECT_FALSE(c.EnoughStds());
    EXPECT_EQ(c.GetCurveError(), CALI_TOO_FEW_STDS);
    // The second degree needs three parameters, but the origin removes the constant. The two
    // distinct values 1 and 2 are then enough for b and c.
    c.SetEquationParam(EquationParam(5, EQUATION_FORCE_ZERO));
    EXPECT_TRUE(c.EnoughStds());
    EXPECT_EQ(c.GetCurveError(), CALI_OK);
    // Here the minimum stays at 2 and the origin supplies the second point, whereas for the
    // polynomial above the minimum itself drops.
    Calibration i = Make(1, {5}, {10}, EQUATION_FORCE_ZERO);
    EXPECT_TRUE(i.EnoughStds()) << "one standard and the origin make a line";
    EXPECT_EQ(i.GetCurveError(), CALI_OK);
    c.SetEquationParam(EquationParam(6));
    // This overload judges the number passed in, not the standards held: 3 is enough for id 6
    // although the calibration has two distinct values.
    EXPECT_FALSE(c.EnoughStds(2));
    EXPECT_TRUE(c.EnoughStds(3));
    c.SetEquationParam(EquationParam(1));
    EXPECT_TRUE(c.EnoughStds(2));
}

TEST(Calibration, FitFlags)
{
    // 0x10, 0x20 and 0x100 follow the fit; the callers' bits stay.
    struct Case
    {
        const char* what;
        short id;
        std::vector<double> x, y;
        uint32_t expected;
    };
    // The expected flags follow from the numbers. In the turning case the measured 2 of standard 3
    // is met first at x = 1.5 on the rising piece, a miss of 1.5 where 5 % of the range is 0.1.
    // The scattered line has a coefficient of determination of about 0.33, below the limit of
    // 0.95. With one standard far off the coefficient stays near 0.995, but the measured 21 goes
    // back to about 20.6 instead of 19, and 5 % of that range is 0.95.
    const Case cases[] = {
        {"a clean line", 2, {1, 2, 3, 4}, {2, 4, 6, 8}, 0},
        {"standards that turn, and one calibrates back onto the first rise",
         1,
         {1, 2, 3},
         {1, 3, 2},
         CALI_FLAG_NOT_MONOTONE | CALI_FLAG_ACCURACY_INSUFFICIENT},
        {"a scattered line",
         2,
         {1, 2, 3, 4, 5, 6},
         {1, 6, 2, 7, 3, 8},
         CALI_FLAG_CORRELATION_INSUFFICIENT | CALI_FLAG_NOT_MONOTONE |
             CALI_FLAG_ACCURACY_INSUFFICIENT},
        {"a good line with one standard far off",
         2,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21},
         CALI_FLAG_ACCURACY_INSUFFICIENT},
        {"an interpolation has no correlation", 9, {1, 2, 4}, {1, 5, 6}, 0},
    };
    for (const Case& k : cases) {
        Calibration c;
        // Bits of the callers are set before the fit, so that a refit which overwrites the whole
        // flag word instead of its own part is noticed.
        c.SetFlags(CALI_FLAG_BKG_NOT_DETERMINED | CALI_FLAG_IMPORTED | 0x100000);
        c.SetEquationParam(EquationParam(k.id));
        c.SetStd(k.x.data(), k.y.data(), int(k.x.size()), false);
        ASSERT_EQ(c.GetCurveError(), CALI_OK) << k.what;
        EXPECT_EQ(c.GetFlags() & CALI_FIT_FLAGS, k.expected) << k.what;
        EXPECT_TRUE(c.HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED | CALI_FLAG_IMPORTED | 0x100000))
            << k.what << ": the callers' bits stay";
    }
    // This is the turning case from the table, so two fit flags are set before ClearStd has to
    // remove them.
    Calibration c = Make(1, {1, 2, 3}, {1, 3, 2});
    c.ClearStd();
    EXPECT_EQ(c.GetFlags() & CALI_FIT_FLAGS, 0u) << "no standards, no warnings";
}

TEST(Calibration, BulkValuesMarkExtrapolationAndMisses)
{
    // Records inside the range are plain, beyond it marked, and a value the
    // curve never takes has no result; the "no result" codes never read as
    // "extrapolated".
    Calibration c = Make(3, {1, 2, 4}, {10, 5, 2.5}); // y = 10 / x piecewise in 1/x
    std::vector<CaliValueInfo> v(5);
    v[0].measured = 5;   // x = 2
    // 10 / x = 2 gives x = 5, past the last standard at 4, where the end piece goes on.
    v[1].measured = 2;   // x = 5, beyond the standards
    v[2].measured = -20; // 1/x < 0: no solution
    v[3].measured = NAN;
    // Between the standards 1 and 2 the curve is straight in 1 / x: 7.5 gives 1 / x = 0.75 and so
    // x = 4 / 3. An interpolation straight in x would give 1.5.
    v[4].measured = 7.5;
    // The call succeeds as a whole although two of the records get no result. Callers have to look
    // at the state of each record.
    ASSERT_EQ(c.Calibrate(v), CALI_OK);
    EXPECT_NEAR(v[0].result, 2.0, 1e-12);
    EXPECT_EQ(v[0].state, CALI_STATE_OK);
    EXPECT_NEAR(v[1].result, 5.0, 1e-12);
    EXPECT_EQ(v[1].state, CALI_STATE_EXTRAPOLATED);
    EXPECT_TRUE(v[1].IsExtrapolated());
    EXPECT_EQ(v[2].state, CALI_STATE_NO_SOLUTION);
    EXPECT_EQ(v[2].result, 0.0);
    EXPECT_FALSE(v[2].IsValid());
    EXPECT_EQ(v[2].state & 1, 0) << "bit 0 is the extrapolation mark";
    EXPECT_EQ(v[3].state, CALI_STATE_NOT_FINITE);
    EXPECT_EQ(v[3].state & 1, 0);
    EXPECT_NEAR(v[4].result, 4.0 / 3.0, 1e-12);

    // With no equation and no standards the call itself fails, yet the records are still marked,
    // so a caller that reads only the states is not misled by the old ones.
    Calibration none;
    std::vector<CaliValueInfo> w(2);
    EXPECT_NE(none.Calibrate(w), CALI_OK);
    EXPECT_EQ(w[0].state, CALI_STATE_NO_CURVE);
    EXPECT_EQ(w[0].state & 1, 0);
}

TEST(Calibration, AHyperbolaAtItsAsymptoteHasNoResult)
{
    // Regression: the weighted hyperbola through two standards answered
    // 9.0e15, marked as extrapolated, for the value of its asymptote.
    for (int weight : {-1, int(EQUATION_WEIGHT_1_X), int(EQUATION_WEIGHT_1_X2)}) {
        // Both standards lie on y = 0.3 + 2.9 / x. Two points fix the two parameters, so each
        // weighting must give the same curve apart from round-off.
        Calibration hyp = Make(4, {1.7, 3.1}, {0.3 + 2.9 / 1.7, 0.3 + 2.9 / 3.1},
                               weight < 0 ? 0 : EQUATION_WEIGHTED, short(std::max(weight, 0)));
        ASSERT_EQ(hyp.GetCurveError(), CALI_OK);
        // The fitted constant can differ from 0.3 in its last digits. Both are tried below: a
        // itself needs 1 / x = 0, while 0.3 may leave a tiny remainder, whose reciprocal would be
        // a huge and meaningless x.
        const double a = hyp.GetCurve()->GetCoefficients()[0];
        ASSERT_NEAR(a, 0.3, 1e-12);
        std::vector<CaliValueInfo> v(3);
        v[0].measured = a;
        v[1].measured = 0.3;
        // Guards the other side: a cut-off for values near the asymptote must not swallow this
        // one, where 2.9 / x = 2.9e-6 still has a clear solution.
        v[2].measured = 0.3 + 2.9e-6; // x = 1e6: far, but a real result
        ASSERT_EQ(hyp.Calibrate(v), CALI_OK);
        EXPECT_EQ(v[0].state, CALI_STATE_NO_SOLUTION) << weight << ": " << v[0].result;
        EXPECT_EQ(v[1].state, CALI_STATE_NO_SOLUTION) << weight << ": " << v[1].result;
        EXPECT_EQ(v[2].state, CALI_STATE_EXTRAPOLATED) << weight;
        EXPECT_NEAR(v[2].result, 1e6, 1e-2) << weight;
    }
}

TEST(Calibration, ExtrapolationRules)
{
    // Piecewise curves continue their end piece, splines their end tangent,
    // hyperbolic curves end at 0.
    double y = 0;
    Calibration lin = Make(1, {1, 2, 4}, {1, 3, 4});
    // The last piece rises by 0.5 for each unit of x, so two units past the standard at 4 give 4 +
    // 1 = 5. The first piece has slope 2 and gives 1 - 2 = -1 at x = 0.
    ASSERT_EQ(lin.Calculate(6, y), CALI_OK);
    EXPECT_NEAR(y, 5.0, 1e-12) << "the last segment goes on";
    ASSERT_EQ(lin.Calculate(0, y), CALI_OK);
    EXPECT_NEAR(y, -1.0, 1e-12);
    Calibration nat = Make(8, {0, 1, 2, 3}, {0, 1, 4, 9});
    double y3 = 0, y4 = 0, y5 = 0;
    ASSERT_EQ(nat.Calculate(3, y3), CALI_OK);
    ASSERT_EQ(nat.Calculate(4, y4), CALI_OK);
    ASSERT_EQ(nat.Calculate(5, y5), CALI_OK);
    // Equal steps from 3 to 4 and from 4 to 5 show a straight line that starts at the standard
    // itself, without assuming a value for its slope.
    EXPECT_NEAR(y5 - y4, y4 - y3, 1e-9) << "a straight line beyond the last standard";
    Calibration hyp = Make(4, {1, 2, 4}, {10, 5, 2.5});
    EXPECT_EQ(hyp.Calculate(0, y), CALI_OUTSIDE_DOMAIN);
    EXPECT_EQ(hyp.Calculate(-1, y), CALI_OUTSIDE_DOMAIN);
    // One standard at 0 is enough to refuse the fit, since 1 / x does not exist there.
    Calibration blank = Make(4, {0, 1, 2}, {0, 5, 8});
    EXPECT_EQ(blank.GetCurveError(), CALI_X_NOT_POSITIVE);
}

TEST(Calibration, OptionsTakeEffect)
{
    // Origin, linear fit and weights change the fitted curve as documented.
    Calibration reg = Make(2, {1, 2, 3}, {3, 5, 7.5}, EQUATION_FORCE_ZERO);
    double y = 1;
    ASSERT_EQ(reg.Calculate(0, y), CALI_OK);
    EXPECT_EQ(y, 0.0) << "through the origin";
    // Coefficients stand in ascending powers, the constant first. It is compared exactly because
    // the origin option leaves the constant out of the fit instead of fitting it close to 0.
    EXPECT_EQ(reg.GetCurve()->GetCoefficients()[0], 0.0);
    Calibration lin = Make(5, {1, 2, 3, 4}, {1, 4, 9, 16}, EQUATION_FORCE_LINEAR);
    ASSERT_EQ(lin.GetCurve()->GetCoefficients().size(), 2u) << "degree 1";
    // The centred sums are 25 for x y and 5 for x x, which gives the slope 5.
    EXPECT_NEAR(lin.GetCurve()->GetCoefficients()[1], 5.0, 1e-12);
    Calibration plain = Make(2, {1, 2, 10}, {1, 2, 13});
    // Weight 1 means 1 / x squared, so the standards count 1, 0.25 and 0.01. At x = 1, where 1 was
    // measured, the plain line gives about 0.84 and the weighted one about 0.95.
    Calibration weighted = Make(2, {1, 2, 10}, {1, 2, 13}, EQUATION_WEIGHTED, 1);
    double a = 0, b = 0;
    plain.Calculate(1, a);
    weighted.Calculate(1, b);
    EXPECT_LT(std::fabs(b - 1), std::fabs(a - 1)) << "1/X\xB2 weights pull the curve to small x";
    // The measured 3 and 5 at x = 0 are dropped for (0, 0), and the line to (2, 4) passes 2 at x =
    // 1. Without the option, below, they merge to their mean 4.
    Calibration interp = Make(1, {0, 0, 2}, {3, 5, 4}, EQUATION_FORCE_ZERO);
    ASSERT_EQ(interp.Calculate(1, y), CALI_OK);
    EXPECT_NEAR(y, 2.0, 1e-12) << "(0,0) replaces the standards at 0";
    Calibration merged = Make(1, {0, 0, 2}, {3, 5, 4});
    ASSERT_EQ(merged.Calculate(0, y), CALI_OK);
    EXPECT_NEAR(y, 4.0, 1e-12) << "standards of one value merge into their mean";
    // Weight 0 means 1 / x, which has no value for the standard at 0.
    Calibration badWeights = Make(2, {0, 1, 2}, {0, 1, 2}, EQUATION_WEIGHTED, 0);
    EXPECT_EQ(badWeights.GetCurveError(), CALI_BAD_WEIGHTS);
}

TEST(Calibration, InverseOfATurningCurve)
{
    // A value near the lowest point of a parabola is found on its first
    // branch, though no sample of the search lies below it.
    Calibration c =
        Make(5, {100, 200, 300, 500, 1000, 1500, 3000}, {420, 330, 285, 230, 160, 125, 80});
    ASSERT_EQ(c.GetCurveError(), CALI_OK);
    EXPECT_TRUE(c.HasAllFlags(CALI_FLAG_NOT_MONOTONE)) << "the parabola turns inside";
    double lowest = 1e300, at = 0;
    // Looks for the turning point by steps of 0.5. The lowest value found is at or slightly above
    // the true minimum, so adding 1e-3 gives a value the curve takes on both branches, and
    // subtracting 1 gives one it does not reach.
    for (double x = 2000; x < 2600; x += 0.5) {
        double y = 0;
        c.Calculate(x, y);
        if (y < lowest) lowest = y, at = x;
    }
    double x = 0, y = 0;
    ASSERT_EQ(c.Calibrate(lowest + 1e-3, x), CALI_OK);
    // Both solutions lie within the standards' range, where the one of smaller x is the answer.
    EXPECT_LT(x, at) << "the smaller solution";
    c.Calculate(x, y);
    EXPECT_NEAR(y, lowest + 1e-3, 1e-9);
    EXPECT_EQ(c.Calibrate(lowest - 1.0, x), CALI_NO_SOLUTION) << "below the curve";
}

TEST(Calibration, OtherStandardsWithThisEquation)
{
    // A lane's own standards with the calibration's equation; vector forms
    // mark values that have none.
    Calibration c;
    c.SetEquationParam(EquationParam(4));
    XYArray lane(std::vector<double>{1, 2, 4}, std::vector<double>{10, 5, 2.5},
                 XY_X_VALUES | XY_Y_VALUES);
    double y = 0, x = 0;
    // These overloads take the standards from the lane and the equation from the calibration,
    // which holds no standards of its own. The lane follows y = 10 / x, so 8 gives 1.25 and comes
    // back as 8.
    ASSERT_EQ(c.Calculate(lane, 8, y), CALI_OK);
    EXPECT_NEAR(y, 1.25, 1e-12);
    ASSERT_EQ(c.Calibrate(lane, 1.25, x), CALI_OK);
    EXPECT_NEAR(x, 8.0, 1e-9);
    std::vector<double> out;
    // The -1 lies outside the domain of a hyperbola. It gets the mark in its own place, so the
    // output keeps the length and order of the input and the call still succeeds.
    ASSERT_EQ(c.Calculate(lane, {2, -1, 4}, out), CALI_OK);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 5.0, 1e-12);
    EXPECT_EQ(out[1], CALI_NO_VALUE);
    std::vector<double> back;
    // The output comes before the input here, the reverse of the vector form of Calculate above.
    ASSERT_EQ(c.Calibrate(lane, back, {5, -3}), CALI_OK);
    EXPECT_NEAR(back[0], 2.0, 1e-12);
    EXPECT_EQ(back[1], CALI_NO_VALUE);
    std::vector<CaliValueInfo> infos(1);
    infos[0].measured = 20;
    // 10 / x = 20 gives x = 0.5, below the lane's first standard at 1, and is therefore marked.
    ASSERT_EQ(c.Calibrate(lane, infos), CALI_OK);
    EXPECT_NEAR(infos[0].result, 0.5, 1e-12);
    EXPECT_TRUE(infos[0].IsExtrapolated());
    EXPECT_EQ(c.GetStdCount(), 0) << "the calibration's own standards are untouched";
}

TEST(Calibration, TextsInTheCLocale)
{
    // Formula, value texts and correlation with a decimal point, also under
    // a locale with a decimal comma.
    ScopedCommaLocale comma;
    Calibration c = Make(2, {0, 1, 2}, {1, 3, 5});
    StdParam p;
    p.SetDigits(2);
    p.SetUnit("ng");
    c.SetStdParam(p);
    EXPECT_EQ(c.GetFormularText("", "", 1.0, 1.0, 2), "y = 2.00000 * x + 1.00000");
    EXPECT_EQ(c.GetFormularText("ng", "Intensity", 1.0, 1.0, 2),
              "Intensity = 2.00000 * ng + 1.00000");
    // One shown unit now stands for 1000 of x, so the slope becomes 2 * 1000 while the constant
    // stays. The digits after the point shrink with the size of the number: 2.00000 and 2000.00
    // both have six significant digits.
    EXPECT_EQ(c.GetFormularText("", "", 1000.0, 1.0, 2), "y = 2000.00 * x + 1.00000")
        << "x shown in units of 1000";
    EXPECT_EQ(c.GetStdValueText(1), "1.00");
    // The standards have the indices 0 to 2; an index past them gives an empty text.
    EXPECT_EQ(c.GetStdValueText(3), "");
    StdValueList l;
    l.Add(0.126);
    c.SetStdInfoList(l);
    EXPECT_EQ(c.GetStdInfoValueText(0), "0.13");
    Calibration down = Make(2, {0, 1, 2}, {1, -1, -3});
    EXPECT_EQ(down.GetFormularText("", "", 1, 1, 2), "y = -2.00000 * x + 1.00000");
    Calibration poly = Make(5, {0, 1, 2, 3}, {0, 1, 4, 9});
    // The standards are exact squares, so the two lower coefficients are nothing but round-off,
    // which may come out as tiny negative numbers. They must show neither a minus sign nor an
    // exponent.
    EXPECT_EQ(poly.GetFormularText("", "", 1, 1, 2), "y = 1.00000 * x\xB2 + 0.00 * x + 0.00")
        << "round-off zeros lose their sign";
    Calibration spline = Make(9, {0, 1, 2}, {0, 1, 4});
    EXPECT_EQ(spline.GetFormularText("", "", 1, 1, 2), "Spline Interpolation Monotone");
    // The standards lie on y = 2 + 4 / x, so the pole is at 0, outside the range 1 to 8, and the
    // fit is accepted.
    Calibration hyp3 = Make(6, {1, 2, 4, 8}, {6, 4, 3, 2.5});
    ASSERT_EQ(hyp3.GetCurveError(), CALI_OK);
    EXPECT_EQ(hyp3.GetFormularText("", "", 1, 1, 2), "y = 4.00000 / (x - 0.00) + 2.00000");
    PropertyList props;
    c.GetCurve()->AddProperties(props, "ng", "", 1, 1, 2);
    EXPECT_EQ(props.GetProperty("Calibration Equation"), "Linear Regression");
    EXPECT_EQ(props.GetProperty("Coefficient of Determination"), "r\xB2 = 1.000000");
}

namespace {

// The coefficients of a formula text "y = c3 * x³ + c2 * x² + c1 * x + c0"
// in descending powers, read as the numbers after each sign.
std::vector<double> FormulaCoefficients(const std::string& text)
{
    std::vector<double> c;
    size_t at = text.find(" = ");
    // A text without an equals sign gives an empty vector, which the caller's check for four
    // coefficients catches.
    if (at == std::string::npos) return c;
    at += 3;
    double sign = 1.0;
    while (at < text.size()) {
        char* end = nullptr;
        // strtod stops at the blank after the number, so the factor and the name behind it are
        // skipped. A minus directly before the first number is read by strtod as part of it.
        c.push_back(sign * std::strtod(text.c_str() + at, &end));
        // The blanks around the signs matter: the minus in an exponent such as e-11 has none and
        // does not split the number.
        const size_t plus = text.find(" + ", at), minus = text.find(" - ", at);
        // npos is the largest size_t, so the minimum is the nearer sign even when one of the two
        // is absent, and npos itself when both are.
        const size_t next = std::min(plus, minus);
        if (next == std::string::npos) break;
        sign = next == minus ? -1.0 : 1.0;
        at = next + 3;
    }
    return c;
}

} // namespace

TEST(Calibration, TheFormulaTextRecomputesTheCurve)
{
    // Regression: a cubic term of -3.9e-11 printed as "0.00 * ng³" although
    // it contributes -4.87 at 5,000. The text's coefficients recompute the
    // curve at every standard; round-off terms still print as 0.00.
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        const double v = 500.0 * i;
        x.push_back(v);
        // At 5,000 the terms are 100, 10000, 2500 and about -4.9, so the cubic coefficient is tiny
        // but its share is far above the tolerance of 1e-3 used below.
        y.push_back(100 + 2 * v + 1e-4 * v * v - 3.9e-11 * v * v * v);
    }
    // The digits are varied because the coefficients must stay usable whatever number of digits is
    // asked for the values.
    for (int digits : {0, 2}) {
        Calibration cubic = Make(7, x, y);
        ASSERT_EQ(cubic.GetCurveError(), CALI_OK);
        const std::string text = cubic.GetFormularText("ng", "PSL", 1, 1, digits).StdString();
        EXPECT_NE(text.find("e-11 * ng\xB3"), std::string::npos) << text;
        const std::vector<double> c = FormulaCoefficients(text);
        ASSERT_EQ(c.size(), 4u) << text;
        for (double v : x) {
            double expected = 0;
            ASSERT_EQ(cubic.Calculate(v, expected), CALI_OK);
            // The text lists the cubic coefficient first, so c[0] goes into the innermost product.
            const double printed = ((c[0] * v + c[1]) * v + c[2]) * v + c[3];
            EXPECT_NEAR(printed, expected, 1e-3) << text << " at " << v;
        }
    }
    Calibration poly = Make(7, {0, 1, 2, 3, 4}, {0, 1, 8, 27, 64});
    EXPECT_EQ(poly.GetFormularText("", "", 1, 1, 2),
              "y = 1.00000 * x\xB3 + 0.00 * x\xB2 + 0.00 * x + 0.00")
        << "round-off zeros";
}

TEST(Calibration, DrawsCurveAndStandards)
{
    // The curve goes through the view where the data lie; the standards get
    // crosses.
    SV::VirtualDevice dev;
    ASSERT_TRUE(dev.SetOutputSizePixel(SV::T_SIZE<short>(101, 101)));
    // Data 0 to 10 cover pixels 0 to 100 on both axes, with y growing upwards: a point (v, v)
    // lands on pixel (10 v, 100 - 10 v).
    XMap map(SV::T_RECTANGLE<short>(0, 0, 100, 100), DRectangle(0, 10, 10, 0), 0);
    Calibration c = Make(1, {2, 8}, {2, 8});
    const SV::Pen black(SV::Color(SV::COL_BLACK));
    c.DrawGraph(&dev, map, black);
    c.DrawStd(&dev, map, black, 0x1);
    const SV::Bitmap b = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(101, 101));
    EXPECT_EQ(b.GetPixelColor(50, 50).GetRed(), 0) << "the diagonal is drawn";
    int dots = 0;
    // Columns 2 to 17 are x = 0.2 to 1.7, before the first standard at 2. A solid line would
    // colour all 16 pixels and a missing one none, so the two limits together demand a broken
    // line.
    for (short i = 2; i < 18; ++i)
        dots += b.GetPixelColor(i, short(100 - i)).GetRed() == 0;
    EXPECT_GT(dots, 3) << "beyond the standards the curve goes on";
    EXPECT_LT(dots, 14) << "dotted";
    // The standard is at pixel (20, 80). The curve leaves it to the upper right, so a black pixel
    // two to the right and two down can only come from the cross.
    EXPECT_EQ(b.GetPixelColor(22, 82).GetRed(), 0) << "a cross arm at the standard (2, 2)";
    EXPECT_NE(b.GetPixelColor(80, 80).GetRed(), 0) << "away from the line the surface is white";
}

TEST(LinearCoefficients, FitsALine)
{
    // y = slope x + offset by least squares; failures leave the outputs alone.
    double slope = -1, offset = -1;
    ASSERT_EQ(LinearCoefficients({0, 1, 2}, {1, 3, 5}, slope, offset), 0);
    EXPECT_NEAR(slope, 2.0, 1e-12);
    EXPECT_NEAR(offset, 1.0, 1e-12);
    // A marker value that no fit here would produce, so any write by the failing calls shows at
    // the end.
    slope = offset = 7;
    EXPECT_EQ(LinearCoefficients({1}, {1}, slope, offset), 1);
    // Equal x values make the sum of squares 0, which has its own code 2; too few pairs and
    // unequal lengths share code 1.
    EXPECT_EQ(LinearCoefficients({1, 1}, {1, 2}, slope, offset), 2);
    EXPECT_EQ(LinearCoefficients({1, 2}, {1}, slope, offset), 1);
    EXPECT_EQ(slope, 7.0);
    EXPECT_EQ(offset, 7.0);
}

namespace {

// Gives the loader a root object that passes registration on to the set. The number of
// calibrations is fixed beforehand, so reading can start with as many as were written or with
// fewer.
class SetOwner : public XLoadData
{
public:
    explicit SetOwner(int n) : set(n) {}
    void Registrate(XLoadList* l, short mode, void* u) override { set.Registrate(l, mode, u); }
    CalibrationSet set;
};

} // namespace

TEST(CalibrationSet, EveryCalibrationGetsItsOwnEntry)
{
    // Three calibrations round-trip each into its own tag-101 entry; none
    // loads into the first.
    TempDir dir;
    SetOwner out(3);
    // Each calibration gets its own equation, standards, names, digits and flag bit, so that two
    // entries swapped or loaded over each other cannot compare equal.
    for (int i = 0; i < 3; ++i) {
        auto c = out.set.GetCalibration(i);
        c->SetEquationParam(EquationParam(short(i + 1), i == 1 ? EQUATION_FORCE_ZERO : 0));
        // The x values start at 1 + i and stay above 0, because the third calibration has id 3, a
        // hyperbolic curve that refuses a standard at 0.
        const double x[] = {1.0 + i, 2.0 + i, 4.0 + i}, y[] = {10.0 * (i + 1), 20.5, 41.0};
        c->SetStd(x, y, 3, false);
        StdParam p;
        p.SetMethodName("Quantity");
        p.SetStdName(SV::String("List ") + SV::String(i));
        p.SetDigits(short(i));
        c->SetStdParam(p);
        StdValueList l;
        l.Add(0.5 * (i + 1));
        // The mark of 3 is part of the comparison of two values, so a form that stores the bare
        // number would fail.
        l.Add(StdValue(7, 3));
        l.SetCurrentIndex(1);
        c->SetStdInfoList(l);
        c->AddFlags(CALI_FLAG_IMPORTED | (0x01000000u << i));
        c->Select(i != 2);
    }
    // A new set starts with 2 digits, so the 4 found after reading must come from the file.
    out.set.SetDigits(4);
    {
        // The block ends the writer's life before the same file is opened for reading.
        XLoader w((dir / "cal").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
    }
    SetOwner in(3);
    XLoader r((dir / "cal").c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(&in), XERR_NONE);
    ASSERT_EQ(in.set.GetCount(), 3);
    EXPECT_EQ(in.set.GetDigits(), 4);
    for (int i = 0; i < 3; ++i) {
        const Calibration& a = *out.set.GetCalibration(i);
        const Calibration& b = *in.set.GetCalibration(i);
        EXPECT_TRUE(a.GetStd() == b.GetStd()) << "standards of calibration " << i;
        EXPECT_TRUE(a.GetEquationParam() == b.GetEquationParam()) << i;
        EXPECT_TRUE(a.GetStdParam() == b.GetStdParam()) << i;
        EXPECT_TRUE(a.GetStdInfoList() == b.GetStdInfoList()) << i;
        EXPECT_EQ(a.GetFlags(), b.GetFlags()) << i;
        EXPECT_EQ(a.IsSelected(), b.IsSelected()) << i;
        EXPECT_EQ(b.GetCurveError(), CALI_OK) << "the curve is fitted again";
        double ya = 0, yb = 0;
        a.Calculate(3.3, ya);
        b.Calculate(3.3, yb);
        // Compared exactly: the same standards and equation run through the same arithmetic, so
        // even a difference in the last digit would mean that something was not restored.
        EXPECT_EQ(ya, yb) << i;
    }
}

TEST(CalibrationSet, MoreEntriesThanCalibrations)
{
    // Entries beyond the calibrations held become further calibrations
    // instead of overwriting the last one.
    TempDir dir;
    SetOwner out(3);
    for (int i = 0; i < 3; ++i) {
        // Each calibration holds one standard equal to its own index, so the check at the end
        // proves the order as well as the number of entries.
        const double x[] = {double(i)}, y[] = {double(i)};
        out.set.GetCalibration(i)->SetStd(x, y, 1, false);
    }
    {
        XLoader w((dir / "cal").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
    }
    // The reading set starts with one calibration for three entries and has to grow by two.
    SetOwner in(1);
    XLoader r((dir / "cal").c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(&in), XERR_NONE);
    ASSERT_EQ(in.set.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(in.set.GetCalibration(i)->GetStdValue(0), double(i));
}

TEST(CalibrationSet, DamagedStandardsAreRefused)
{
    // Standard and measured values of different counts are a format error,
    // never a calibration with misaligned points.
    TempDir dir;
    // Writes an entry under the same tag 101 that a calibration uses, but with three standard
    // values and two measured ones, a state SetStd cannot produce because it takes one count for
    // both arrays.
    struct Damaged : XLoadData
    {
        std::vector<double> x{1, 2, 3}, y{1, 2};
        void Inner(XLoadList* l, short, void*)
        {
            l->Registrate(4, &x);
            l->Registrate(5, &y);
        }
        void Registrate(XLoadList* l, short, void*) override
        {
            l->Registrate(101, XLoadList::RegisterLink(this, &Damaged::Inner));
        }
    } bad;
    {
        XLoader w((dir / "cal").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&bad), XERR_NONE);
    }
    SetOwner in(1);
    XLoader r((dir / "cal").c_str(), XLOAD_LOAD);
    EXPECT_EQ(r.Read(&in), XERR_BADFORMAT);
    // The refusal must leave no half-loaded standards behind.
    EXPECT_EQ(in.set.GetCalibration(0)->GetStdCount(), 0);
}

TEST(CalibrationSet, NumericState)
{
    // Standards count, clearing, selection and the data rectangle.
    CalibrationSet s(2);
    EXPECT_EQ(s.GetDigits(), 2);
    // With no standards at all the rectangle still has a height, its top being 1.
    EXPECT_EQ(s.GetDataRect().Top(), 1.0);
    const double x[] = {2, 5}, y[] = {-1, 40};
    // The second calibration gets the standards while the first stays empty, so the count and the
    // rectangle must look past the first one.
    s.GetCalibration(1)->SetStd(x, y, 2, false);
    EXPECT_EQ(s.GetStdCount(), 2);
    const DRectangle r = s.GetDataRect();
    // The smallest standard is 2, yet the rectangle reaches back to x = 0. Downwards it follows
    // the data to the negative -1.
    EXPECT_EQ(r.Left(), 0.0);
    EXPECT_EQ(r.Right(), 5.0);
    EXPECT_EQ(r.Top(), 40.0);
    EXPECT_EQ(r.Bottom(), -1.0);
    s.GetCalibration(0)->Select(false);
    // Nothing was selected explicitly: a new calibration starts out selected, so switching off the
    // first leaves the second.
    EXPECT_EQ(s.GetSelectedCalibrationsCount(), 1);
    EXPECT_EQ(s.GetFirstSelected(), 1);
    s.ClearCalibration();
    EXPECT_EQ(s.GetStdCount(), 0);
    s.Resize(4);
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.GetCalibration(4), nullptr);
    s.SetCalibration(0, nullptr);
    EXPECT_NE(s.GetCalibration(0), nullptr) << "a null calibration is refused";
}

namespace {

struct TextOwner : TLoadData
{
    Calibration c;
    void Registrate(TLoadList* l, int access, void* a) override
    {
        // The lambda keeps a pointer to this owner, so the owner must stay alive and in place
        // while a loader works with it.
        l->Registrate("CALIBRATION", TLoadList::RegisterLink([this](TLoadList* n, int ac, void* u) {
                          c.Registrate(n, ac, u);
                      }));
        (void)access;
        (void)a;
    }
};

} // namespace

TEST(Calibration, LabelledTextFormRoundTrips)
{
    // The text form keeps every number exactly, with a decimal point under a
    // comma locale.
    ScopedCommaLocale comma;
    TempDir dir;
    TextOwner out;
    // 1.0 / 3.0 has no finite decimal form, so it survives only if enough digits are written to
    // give the same double back.
    out.c = Make(8, {0.1, 0.7, 1.0 / 3.0}, {1e-7, 2.5, 3.75}, EQUATION_FORCE_ZERO);
    StdValueList l;
    l.Add(0.25);
    l.Add(StdValue(1.5, 2));
    l.SetCurrentIndex(1);
    out.c.SetStdInfoList(l);
    out.c.AddFlags(CALI_FLAG_IMPORTED);
    {
        TLoader w((dir / "c.cal").c_str(), TLOADER_WRITE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
    }
    const std::string text = ReadBytes(dir / "c.cal");
    // The same writer must keep 0.1 short instead of padding it with digits. The comma here
    // separates the standard from its measured value, which is why a decimal comma would make the
    // line ambiguous.
    EXPECT_NE(text.find("\n0.1,1e-07;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("0,1"), std::string::npos) << "no decimal comma: " << text;
    TextOwner in;
    TLoader r((dir / "c.cal").c_str(), TLOADER_READ);
    ASSERT_EQ(r.Read(&in), XERR_NONE);
    EXPECT_TRUE(in.c.GetStd() == out.c.GetStd());
    EXPECT_TRUE(in.c.GetEquationParam() == out.c.GetEquationParam());
    EXPECT_TRUE(in.c.GetStdInfoList() == out.c.GetStdInfoList());
    EXPECT_EQ(in.c.GetFlags(), out.c.GetFlags());
    EXPECT_EQ(in.c.GetCurveError(), CALI_OK);

    // The second row lacks its measured value. The whole read must fail, and the complete pair 1,
    // 2 before it must not be kept either.
    WriteBytes(dir / "bad.cal", "CALIBRATION\n{\nSTANDARDS\n{\n1,2;\n3;\n}\n}\n");
    TextOwner bad;
    TLoader rb((dir / "bad.cal").c_str(), TLOADER_READ);
    EXPECT_EQ(rb.Read(&bad), XERR_BADFORMAT);
    EXPECT_EQ(bad.c.GetStdCount(), 0);
}
