// The ratio rules of the slide and compare probe tables: every rule over a
// table of cases (both sides cut off, one side in and outside the band,
// the limits R and 1/R, log2(R), missing values, denominators at or below
// 1e-10) against a numpy transcription of the rules; the spot-wise log
// ratios of real probes (n = 0 and 1, pairs cut off on both sides, spots
// without a partner or of bad quality); and the faults mended: no infinite
// ratio to a master mean of 0 with neither side cut off, the ratio of a
// negative master mean, and no -1e100 in the sums.
#include "array/grid/ratio_cut_off.h"
#include "modules/array-analysis/probe_ratio_value.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace probetabletest;

constexpr double kBig = 1e100;

// A cell as the numpy script prints it.
std::string Show(const CellValue& cell)
{
    const std::string text = cell.GetText().StdString();
    if (cell.Is(CellValue::TYPE_INVALID) || cell.Is(CellValue::TYPE_STRING)) return text;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", double(cell));
    return std::string(buf) + (cell.HasAttribute(CellValue::ATTR_ITALIC) ? "*" : "");
}

std::string Number(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return buf;
}

TEST(ProbeRatioRules, EveryRuleAgainstNumpy)
{
    // Every rule of the four over the same values on both sides and every
    // combination of the cut-offs gives what the transcription gives.
    const ProbeRatioValue rule(100.0, 0.5, 2.0);
    const double values[] = {kBig, -kBig, -5,  0, 1e-12, 1e-10, 0.004, 0.01, 0.5,
                             0.6,  1,     1.9, 2, 2.5,   50,    100,   150,  500};
    const double means[] = {kBig, -kBig, -5, 0, 1e-12, 0.01, 1, 3, 50};
    const char* const rules[] = {"ratio", "delta", "expression", "pair"};
    VexaTest::TempFolder dir("probe-ratio");
    const std::string cases = dir / "cases.txt";
    std::ofstream out(cases);
    std::vector<std::string> mine;
    for (const char* name : rules)
        for (const double m : means)
            for (const double c : values)
                for (int cut = 0; cut < 4; ++cut) {
                    const bool mc = (cut & 1) != 0, cc = (cut & 2) != 0;
                    char line[160];
                    std::snprintf(line, sizeof line, "%s %.17g %.17g %d %d\n", name, m, c, mc, cc);
                    out << line;
                    CellValue cell(CellValue::TYPE_DOUBLE, 4, 0);
                    const std::string rname = name;
                    if (rname == "ratio") {
                        rule.RatioCell(cell, m, c, mc, cc);
                    } else if (rname == "delta") {
                        rule.DeltaLogCell(cell, m, c, mc, cc);
                    } else if (rname == "expression") {
                        rule.ExpressionCell(cell, m, c, mc, cc);
                    } else {
                        double v = 0;
                        const int kind = rule.PairLogRatio(m, c, mc, cc, v);
                        mine.push_back(kind == 0 ? "skip" : kind == 2 ? "undef" : Number(v));
                        continue;
                    }
                    mine.push_back(Show(cell));
                }
    out.close();
    const std::string reference = RunScript("probe_ratio_rules.py", "'" + cases + "' 100 0.5 2");
    std::vector<std::string> theirs;
    for (size_t at = 0; at < reference.size();) {
        const size_t end = reference.find('\n', at);
        theirs.push_back(reference.substr(at, end - at));
        at = end == std::string::npos ? reference.size() : end + 1;
    }
    ASSERT_EQ(theirs.size(), mine.size()) << reference.substr(0, 400);
    std::ifstream in(cases);
    std::string line;
    for (size_t i = 0; i < mine.size() && std::getline(in, line); ++i)
        EXPECT_EQ(mine[i], theirs[i]) << line;
}

TEST(ProbeRatioRules, NoRatioToAMasterOfZero)
{
    // With neither side cut off, a master mean whose magnitude is at most
    // 1e-10 would give an infinite or not-a-number ratio: "not def."
    // instead. A negative master mean gives its ratio (m = -5, c = 10: -2;
    // as an expression a ratio below 1e-10 cannot be formed).
    const ProbeRatioValue rule;
    for (const double m : {0.0, 1e-11, -1e-11}) {
        CellValue ratio(CellValue::TYPE_DOUBLE, 4, 0), expression(CellValue::TYPE_DOUBLE, 2, 0);
        rule.RatioCell(ratio, m, 3.0, false, false);
        rule.ExpressionCell(expression, m, 3.0, false, false);
        EXPECT_EQ(ratio.GetText().StdString(), "not def.") << m;
        EXPECT_EQ(expression.GetText().StdString(), "not def.") << m;
    }
    struct Case
    {
        double m, c, ratio;
    };
    for (const Case& k : {Case{-5, 10, -2}, Case{-2, -3, 1.5}, Case{4, -2, -0.5}}) {
        CellValue ratio(CellValue::TYPE_DOUBLE, 4, 0);
        rule.RatioCell(ratio, k.m, k.c, false, false);
        ASSERT_TRUE(ratio.Is(CellValue::TYPE_DOUBLE)) << k.m;
        EXPECT_DOUBLE_EQ(double(ratio), k.ratio) << k.m << " " << k.c;
        EXPECT_FALSE(ratio.HasAttribute(CellValue::ATTR_ITALIC));
    }
    CellValue expression(CellValue::TYPE_DOUBLE, 2, 0);
    rule.ExpressionCell(expression, -2, -3, false, false);
    EXPECT_DOUBLE_EQ(double(expression), 1.5) << "a ratio of 1.5 from two negative means";
    // The limits of a side that is cut off stay: R and 1/R, marked.
    CellValue limited(CellValue::TYPE_DOUBLE, 4, 0);
    rule.RatioCell(limited, 0.0, 3.0, true, false);
    EXPECT_DOUBLE_EQ(double(limited), 100.0);
    EXPECT_TRUE(limited.HasAttribute(CellValue::ATTR_ITALIC));
}

// A slide of one probe of four spots (four replicate blocks) in two
// channels; the cut-off of both channels is an absolute threshold of 1.
class ProbeLogRatios : public ::testing::Test
{
protected:
    ProbeLogRatios() : grid(ReplicateGrid(1, 4, 1, 1, 2))
    {
        dots = gridtest::Dots(*grid);
        probe = grid->GetFeatureList()->GetFeature(0).get();
    }

    // The master and client normalised values of the four spots.
    void Values(const std::vector<double>& x, const std::vector<double>& y)
    {
        for (size_t i = 0; i < dots.size(); ++i) {
            SetSpot(*dots[i], 0, 100, 10, 1, x[i]);
            SetSpot(*dots[i], 1, 100, 10, 1, y[i]);
        }
    }

    ProbeRatioValue::LogRatioSums Sums() const
    {
        const ProbeRatioSide master{probe, 0, &cut0}, client{probe, 1, &cut1};
        return rule.SumLogRatios(master, client, ProbeRatioValue::Partner::SAME_SPOT);
    }

    std::string Mean() const
    {
        CellValue cell(CellValue::TYPE_DOUBLE, 4, 0);
        ProbeRatioValue::MeanCell(cell, Sums());
        return Show(cell);
    }
    std::string Deviation() const
    {
        CellValue cell(CellValue::TYPE_DOUBLE, 4, 0);
        ProbeRatioValue::DeviationCell(cell, Sums());
        return Show(cell);
    }

    std::unique_ptr<GridData> grid;
    std::vector<GridDot*> dots;
    const ArrayFeature* probe = nullptr;
    ProbeRatioValue rule{100.0, 0.5, 2.0};
    RatioCutOff cut0{std::make_shared<RatioCutOff::ThresholdData>(0, 1.0)};
    RatioCutOff cut1{std::make_shared<RatioCutOff::ThresholdData>(1, 1.0)};
};

TEST_F(ProbeLogRatios, MeanAndDeviationOverTheGoodPairs)
{
    ASSERT_EQ(probe->GetRepeatCount(), 4);
    // Expressed on both sides: log2(y) - log2(x) = 1, 2, -1, 0.
    Values({2, 2, 8, 4}, {4, 8, 4, 4});
    const double v[] = {1, 2, -1, 0};
    double s = 0, q = 0;
    for (double d : v) {
        s += d;
        q += d * d;
    }
    EXPECT_EQ(Mean(), Number(s / 4));
    EXPECT_EQ(Deviation(), Number(std::sqrt((q - s * s / 4) / 3)));
    // A spot of bad quality in either channel takes no part; one that was
    // accepted by hand does.
    dots[1]->GetValues(1).SetQuality(GridDotValues::QUALITY_SATURATION);
    dots[2]->GetValues(0).SetQuality(GridDotValues::QUALITY_SATURATION |
                                     GridDotValues::QUALITY_MANUAL_OK);
    EXPECT_EQ(Sums().n, 3);
    EXPECT_EQ(Mean(), Number(0.0));
    // One pair left: a deviation of one log ratio is not defined; none
    // left: both "--".
    dots[0]->GetValues(0).SetQuality(1);
    dots[2]->GetValues(0).SetQuality(1);
    EXPECT_EQ(Sums().n, 1);
    EXPECT_EQ(Deviation(), "not def.");
    dots[3]->GetValues(1).SetQuality(1);
    EXPECT_EQ(Sums().n, 0);
    EXPECT_EQ(Mean(), "--");
    EXPECT_EQ(Deviation(), "--");
}

// Regression: a probe's log ratio of -0.34 read "-0" at no decimals.
TEST_F(ProbeLogRatios, ALogRatioThatRoundsToZeroReadsZero)
{
    const double y = 10 * std::exp2(-0.34);
    Values({10, 10, 10, 10}, {y, y, y, y});
    const struct
    {
        int decimals;
        const char* text;
    } cases[] = {{0, "0"}, {1, "-0.3"}, {2, "-0.34"}};
    for (const auto& c : cases) {
        CellValue cell(CellValue::TYPE_DOUBLE, c.decimals, 0);
        ProbeRatioValue::MeanCell(cell, Sums());
        EXPECT_NEAR(double(cell), -0.34, 1e-12);
        EXPECT_EQ(cell.GetText().StdString(), c.text) << c.decimals << " decimals";
    }
}

TEST_F(ProbeLogRatios, PairsCutOffOnBothSidesCountAsNought)
{
    // Two pairs at log ratio 2, two below both cut-offs: the mean is halved.
    Values({2, 2, 0.5, 0.2}, {8, 8, 0.1, 0.9});
    EXPECT_EQ(Sums().n, 4);
    EXPECT_EQ(Mean(), Number(1.0));
    // A value without result makes the cells "--".
    dots[3]->GetValues(0).SetNormalized(kBig);
    EXPECT_EQ(Mean(), "--");
}

TEST_F(ProbeLogRatios, ATinyValueNotCutOffIsNotCounted)
{
    // The plain cut-off (below 1e-10) does not cut 1e-10 itself off: its
    // log2 would be -1e100 in the sums. The pair is left out instead.
    RatioCutOff plain0, plain1(std::make_shared<RatioCutOff::Data>(1));
    cut0 = plain0;
    cut1 = plain1;
    Values({2, 2, 1e-10, 4}, {4, 4, 3, 8});
    EXPECT_EQ(Sums().n, 3);
    EXPECT_EQ(Mean(), Number(1.0));
    EXPECT_EQ(Deviation(), Number(0.0));
}

TEST_F(ProbeLogRatios, WithoutAPartnerOrACompareProbe)
{
    // Compared spot by spot with the compare array: a spot without compare
    // spot takes no part; a probe without compare probe has no cells.
    Values({2, 2, 2, 2}, {4, 4, 4, 4});
    auto other = ReplicateGrid(1, 4, 1, 1, 2);
    std::vector<GridDot*> others = gridtest::Dots(*other);
    for (GridDot* d : others)
        SetSpot(*d, 1, 100, 10, 1, 8);
    // Link the first two blocks only.
    for (int i = 0; i < 2; ++i)
        dots[size_t(i)]->GetOwner()->SetCompareGrid(others[size_t(i)]->GetOwner());
    const ArrayFeature* compareProbe = probe->GetCompareFeature();
    ASSERT_NE(compareProbe, nullptr);
    const ProbeRatioSide master{probe, 0, &cut0}, client{compareProbe, 1, &cut1};
    const auto sums = rule.SumLogRatios(master, client, ProbeRatioValue::Partner::COMPARE_SPOT);
    EXPECT_EQ(sums.n, 2);
    EXPECT_DOUBLE_EQ(sums.sum, 4.0);
    const ProbeRatioSide none{nullptr, 1, &cut1};
    for (int k = 0; k < 4; ++k) {
        CellValue cell(CellValue::TYPE_DOUBLE, 4, 0);
        if (k == 0) rule.GetMeanNormalizedRatio(cell, master, none);
        if (k == 1) rule.GetDeltaLogNormalized(cell, master, none);
        if (k == 2) rule.GetExpression(cell, master, none);
        if (k == 3)
            rule.GetLogRatioMean(cell, master, none, ProbeRatioValue::Partner::COMPARE_SPOT);
        EXPECT_EQ(cell.GetText().StdString(), "--") << k;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
