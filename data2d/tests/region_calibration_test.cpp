// The region list's calibration values: the records' count and order, the
// group Sum and Remainder rows, the states, the regression cases of shapes
// marked average and of empty regions, and calibrated values through the
// calibration library checked against R's lm and its inverse prediction.
#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/tests/region_test_util.h"
#include "image/tests/image_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

class Measured : public RectangleOverlay
{
public:
    Measured(int16_t number, uint16_t group, double integral, double area) : RectangleOverlay(false)
    {
        SetRegionNumber(number);
        SetGroupNumber(group);
        SetMeasured(integral, 0, 0, area, 0, DPair(0, 0));
    }
};

std::shared_ptr<Measured> Add(RegionList& list, int16_t number, uint16_t group, double integral,
                              double area)
{
    auto r = std::make_shared<Measured>(number, group, integral, area);
    EXPECT_TRUE(list.AppendRegion(r));
    list.AddRegion(r.get(), int16_t(group));
    return r;
}

TEST(RegionCalibration, RecordsInListOrderThenAveragesThenGroups)
{
    // 3 shapes, 1 average, 2 groups: 6 records for every type 0 to 2, none
    // for type 3; the measures in that order.
    RegionList list;
    list.SetDistanceFactor(0.5); // area factor 0.25
    Add(list, 1, 0, 100, 10);
    Add(list, 2, 1, 300, 30);
    Add(list, 3, 1, 50, 5);
    auto a = std::make_shared<AverageRegion>();
    a->AddRegion(list.GetRegionByNumber(1));
    a->AddRegion(list.GetRegionByNumber(2));
    list.GetAverages().push_back(a);
    list.AddRegion(a.get(), 0);
    list.UpdateGroups(true);
    for (int16_t type : {REGCALI_INTEGRAL, REGCALI_PIXEL_AREA, REGCALI_AREA})
        EXPECT_EQ(list.GetCaliValueCount(type), 6u) << type;
    EXPECT_EQ(list.GetCaliValueCount(3), 0u);
    std::vector<CaliValueInfo> r(6);
    EXPECT_EQ(list.GetCaliValueInfo(r.data(), 3), 0u);
    ASSERT_EQ(list.GetCaliValueInfo(r.data(), REGCALI_INTEGRAL), 6u);
    EXPECT_EQ(r[0].measured, 100);
    EXPECT_EQ(r[1].measured, 300);
    EXPECT_EQ(r[2].measured, 50);
    // Per area: shapes and averages divided by the area factor; the group
    // rows (Remainders) only for type 2.
    ASSERT_EQ(list.GetCaliValueInfo(r.data(), REGCALI_PIXEL_AREA), 6u);
    EXPECT_EQ(r[0].measured, 10 / 0.25);
    EXPECT_EQ(r[3].measured, list.GetAverages()[0]->GetIntegralPerAreaMinusBkg() / 0.25);
    const double rem = list.GetGroups()[1]->GetRemainderRow().GetIntegralPerAreaMinusBkg();
    EXPECT_EQ(r[5].measured, rem >= REG_UNDEFINED ? 0 : rem);
    std::vector<RegionData*> stds{nullptr};
    EXPECT_EQ(list.GetStds(stds), 0u);
    EXPECT_TRUE(stds.empty());
}

TEST(RegionCalibration, SumRowsStatesStandardsAndBackgrounds)
{
    // Type 2: a group of areas 10 and 30 with results 1 and 3 ends with its
    // Sum row at (10 + 90) / 40 = 2.5; a grouped standard and a background
    // region count in no Sum row.
    RegionList list;
    list.GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_STDS_GROUPED);
    Add(list, 1, 1, 10, 10);
    Add(list, 2, 1, 90, 30);
    auto std = Add(list, 3, 1, 7, 7);
    std->SetStd(5);
    auto bkg = Add(list, 4, 1, 7, 7);
    bkg->AddFlags(REGFLAG_BKG);
    list.UpdateGroups(true);
    std::vector<CaliValueInfo> r(list.GetCaliValueCount(REGCALI_AREA));
    ASSERT_EQ(r.size(), 6u);
    ASSERT_EQ(list.GetCaliValueInfo(r.data(), REGCALI_AREA), 6u);
    r[0].result = 1;
    r[1].result = 3;
    r[2].result = 100;
    r[2].state = CALI_STATE_EXTRAPOLATED;
    r[3].result = 1000;
    r[3].state = CALI_STATE_NO_SOLUTION;
    r[5].result = 9;
    ASSERT_EQ(list.SetCaliValueInfo(r.data(), REGCALI_AREA), 6u);
    RegionGroup* g = list.GetGroups().GetGroup(int16_t(1));
    EXPECT_DOUBLE_EQ(g->GetSumRow().GetCalibrated(), 2.5);
    EXPECT_FALSE(g->GetSumRow().IsExtrapolated()) << "the standard's state stays out too";
    EXPECT_TRUE(g->GetRemainderRow().IsCaliNotOk())
        << "without a total the Remainder is empty: not valid per area";
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(0))->GetSumRow().GetCalibrated(), 0)
        << "the grouped standard counts in group 0's Sum no more than in its own";
    EXPECT_TRUE(std->IsExtrapolated()) << "state 1: extrapolated (0x200)";
    EXPECT_FALSE(std->IsCaliNotOk());
    EXPECT_TRUE(bkg->IsCaliNotOk()) << "a state above 4095: not valid (0x400)";
    EXPECT_EQ(list.GetRegionByNumber(1)->GetCalibrated(), 1);

    std::vector<RegionData*> stds;
    EXPECT_EQ(list.GetStds(stds), 1u);
    EXPECT_EQ(stds[0], std.get());

    list.ClearCalibration();
    EXPECT_FALSE(list.GetRegionByNumber(1)->IsCalibrated());
    EXPECT_FALSE(bkg->IsCaliNotOk());
    EXPECT_FALSE(g->GetSumRow().IsCalibrated());
    EXPECT_FALSE(g->GetRemainderRow().IsCalibrated());
}

TEST(RegionCalibration, RegressionShapesMarkedAverageHaveNoRecordInEitherDirection)
{
    // A shape marked 0x800 was skipped when the results came back but not
    // when the measures went out, so every later region took its
    // neighbour's result.
    RegionList list;
    Add(list, 1, 0, 10, 1);
    auto odd = Add(list, 2, 0, 20, 1);
    odd->AddFlags(REGFLAG_AVERAGE);
    Add(list, 3, 0, 30, 1);
    list.UpdateGroups(true);
    std::vector<CaliValueInfo> r(list.GetCaliValueCount(REGCALI_INTEGRAL));
    ASSERT_EQ(r.size(), 3u) << "two shapes and group 0";
    list.GetCaliValueInfo(r.data(), REGCALI_INTEGRAL);
    EXPECT_EQ(r[1].measured, 30) << "region 3 follows region 1";
    for (CaliValueInfo& v : r)
        v.result = v.measured * 2;
    list.SetCaliValueInfo(r.data(), REGCALI_INTEGRAL);
    EXPECT_EQ(list.GetRegionByNumber(3)->GetCalibrated(), 60) << "its own result";
    EXPECT_FALSE(odd->IsCalibrated());
}

TEST(RegionCalibration, RegressionAnEmptyRegionIsNotValidPerArea)
{
    // Per area an empty region's measure is the undefined 1e100; it was
    // handed to the curve (divided by the area factor) and came back as an
    // extrapolated value. Now it goes out as 0 with state 4096 and comes
    // back not valid, whatever the calibration wrote; per integral it is 0.
    RegionList list;
    Add(list, 1, 0, 0, 0);
    list.UpdateGroups(true);
    std::vector<CaliValueInfo> r(list.GetCaliValueCount(REGCALI_AREA));
    list.GetCaliValueInfo(r.data(), REGCALI_AREA);
    EXPECT_EQ(r[0].measured, 0);
    EXPECT_EQ(r[0].state, CALI_STATE_INVALID);
    r[0].result = 123;
    r[0].state = CALI_STATE_EXTRAPOLATED;
    list.SetCaliValueInfo(r.data(), REGCALI_AREA);
    RegionOverlay* empty = list.GetRegionByNumber(1);
    EXPECT_TRUE(empty->IsCaliNotOk());
    EXPECT_FALSE(empty->IsExtrapolated());
    list.GetCaliValueInfo(r.data(), REGCALI_INTEGRAL);
    EXPECT_EQ(r[0].state, 0) << "the integral of an empty region is 0, defined";
}

// R's fit of the standards (y measured on x standard, weights 1/x when
// asked, through the origin when asked) and the inverse predictions of the
// measures.
const char* kRScript = R"(
a <- commandArgs(trailingOnly = TRUE)
x <- as.numeric(strsplit(a[1], ",")[[1]])
y <- as.numeric(strsplit(a[2], ",")[[1]])
m <- as.numeric(strsplit(a[3], ",")[[1]])
origin <- a[4] == "1"
w <- if (a[5] == "1") 1 / x else rep(1, length(x))
fit <- if (origin) lm(y ~ x + 0, weights = w) else lm(y ~ x, weights = w)
cf <- coef(fit)
b0 <- if (origin) 0 else cf[[1]]
b1 <- if (origin) cf[[1]] else cf[[2]]
stopifnot(abs(predict(fit, data.frame(x = x[2])) - (b0 + b1 * x[2])) < 1e-9 * abs(y[2]))
cat(sprintf("%.17g", (m - b0) / b1), sep = "\n")
)";

class RegionCalibrationR : public RegionRawTest
{
};

TEST_F(RegionCalibrationR, CalibratedValuesAgreeWithRsLinearFits)
{
    // Standards and unknowns measured on blocks of constant levels; the
    // standards' measures calibrated by a linear regression with and without
    // the origin and the weights 1/X, handed out and taken back by the list.
    const int32_t w = 80, h = 20;
    GreyValues g = ConstantImage(w, h, 0);
    const uint16_t levels[8] = {130, 260, 505, 1010, 1990, 700, 1500, 77};
    for (int b = 0; b < 8; ++b)
        for (int32_t y = 2; y < 12; ++y)
            for (int32_t x = b * 10 + 1; x < b * 10 + 9; ++x)
                g.at(x, y) = uint16_t(levels[b] + ((x + y) % 3));
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    RegionList list;
    const double stdValues[5] = {1, 2, 4, 8, 16};
    const double low = 1, high = 16;
    std::ostringstream xs, ys;
    for (int b = 0; b < 8; ++b) {
        auto r = std::make_shared<RectangleOverlay>();
        Place(*r, LRect(b * 10 + 2, 3, b * 10 + 7, 10));
        r->SetRegionNumber(int16_t(b + 1));
        r->Integrate(*raw);
        if (b < 5) r->SetStd(stdValues[b]);
        ASSERT_TRUE(list.AppendRegion(r));
        list.AddRegion(r.get(), 0);
    }
    list.UpdateGroups(true);
    std::vector<RegionData*> stds;
    ASSERT_EQ(list.GetStds(stds), 5u);
    std::vector<double> x, y;
    for (RegionData* s : stds) {
        x.push_back(s->GetStd());
        y.push_back(s->GetIntegralMinusBkg());
        xs << (x.size() > 1 ? "," : "") << std::setprecision(17) << x.back();
        ys << (y.size() > 1 ? "," : "") << std::setprecision(17) << y.back();
    }
    for (int origin = 0; origin <= 1; ++origin)
        for (int weighted = 0; weighted <= 1; ++weighted) {
            Calibration cal;
            cal.SetEquationParam(EquationParam(
                2, (origin ? EQUATION_FORCE_ZERO : 0) | (weighted ? EQUATION_WEIGHTED : 0),
                EQUATION_WEIGHT_1_X));
            ASSERT_EQ(cal.SetStd(x.data(), y.data(), int(x.size()), false), 0);
            std::vector<CaliValueInfo> r(list.GetCaliValueCount(REGCALI_INTEGRAL));
            list.GetCaliValueInfo(r.data(), REGCALI_INTEGRAL);
            ASSERT_EQ(cal.Calibrate(r), 0);
            list.SetCaliValueInfo(r.data(), REGCALI_INTEGRAL);

            std::ostringstream ms;
            for (size_t i = 0; i < 8; ++i)
                ms << (i ? "," : "") << std::setprecision(17)
                   << list.GetRegionAt(i)->GetIntegralMinusBkg();
            WriteBytes(m_dir / "fit.R", kRScript);
            std::istringstream out(imagetest::RunCommand(
                "Rscript --vanilla " + (m_dir / "fit.R") + " " + xs.str() + " " + ys.str() + " " +
                ms.str() + " " + std::to_string(origin) + " " + std::to_string(weighted)));
            for (size_t i = 0; i < 8; ++i) {
                double expected = 0;
                ASSERT_TRUE(out >> expected) << "R answered, origin " << origin;
                const RegionOverlay* region = list.GetRegionAt(i);
                EXPECT_NEAR(region->GetCalibrated(), expected, std::fabs(expected) * 1e-9)
                    << "region " << i + 1 << " origin " << origin << " weighted " << weighted;
                EXPECT_FALSE(region->IsCaliNotOk());
                // Beyond the standards' values (down to 0 with the origin).
                const bool beyond = expected > high || expected < (origin ? 0 : low);
                EXPECT_EQ(region->IsExtrapolated(), beyond) << i << " at " << expected;
            }
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
