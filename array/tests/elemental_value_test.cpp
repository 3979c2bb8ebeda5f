// Elemental values of spots and features: the kind and operation tables,
// every branch of the ratio and log-ratio cut-off rules with its code, the
// units, the quality getters, and the feature log ratios against numpy on
// seeded replicate sets.
#include "array/display/elemental_parameter.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "array/tests/array_test_util.h"
#include "base/x_unit.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

// A spot of two channels whose normalised values (kind 4) are a and b.
std::unique_ptr<GridDot> Spot(double a, double b)
{
    auto dot = std::make_unique<GridDot>();
    dot->ResizeValues(2);
    dot->GetValues(0).SetNormalized(a);
    dot->GetValues(1).SetNormalized(b);
    return dot;
}

RatioCutOff Threshold(short channel, double t)
{
    return RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(channel, t));
}

ElementalRatioParameter Settings(double limit)
{
    ElementalRatioParameter s(SV::String("RatioParameter"), -1);
    s.SetMaxRatio(limit);
    return s;
}

TEST(ElementalValue, KindAndOperationTables)
{
    const char* const kinds[] = {
        "Integral",      "Integral-Bkg", "Integral/Area", "Integral/Area-Bkg",
        "Normalized",    "Normalized",   "Mean",          "Mean-Bkg",
        "Median",        "Median-Bkg",   "Background",    "Background",
        "Log Normalized"};
    for (short k = 0; k <= 12; ++k) {
        EXPECT_EQ(GetElementalValue::GetElementalString(k).StdString(), kinds[k]) << k;
        EXPECT_EQ(GetElementalValue::GetElementalString(short(k | 0x800)).StdString(), kinds[k]);
        EXPECT_NE(GetElementalValue::GetElementalGetter(k), nullptr);
    }
    EXPECT_TRUE(GetElementalValue::GetElementalString(13).IsEmpty());
    EXPECT_EQ(GetElementalValue::GetElementalGetter(13), nullptr);

    const std::pair<short, const char*> ops[] = {
        {0, "Data"},          {1, "Sum"},           {2, "Difference"},      {3, "Product"},
        {4, "Ratio"},         {5, "Data"},          {0x103, "Log Product"}, {0x203, "Log Product"},
        {0x104, "Log Ratio"}, {0x204, "Log Ratio"}, {0x105, "Data"}};
    for (const auto& [op, text] : ops)
        EXPECT_EQ(GetElemental::GetOperationString(op).StdString(), text) << op;

    struct Case
    {
        short op;
        double a, b, result;
    };
    const Case cases[] = {
        {1, 2, 3, 5},         {2, 2, 3, 1},           {3, -2, 3, 6},        {4, -2, 3, 1.5},
        {4, 1e-11, 3, 1e100}, {5, 2, 3, 2},           {6, 2, 3, 3},         {0, 2, 3, 1e100},
        {7, 2, 3, 1e100},     {0x103, 4, -25, 1e100}, {0x203, 4, 8, 1e100},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetElemental::GetOperationOP(c.op)(c.a, c.b), c.result) << c.op;
    // No operation function is a log product; the statistics of products
    // take LogProduct.
    EXPECT_DOUBLE_EQ(GetElemental::LogProduct(4, -25), 2);
    EXPECT_EQ(GetElemental::LogProduct(1e-6, 1e-5), -1e100);

    EXPECT_EQ(GetElemental::RatioToExpression(0.5), -2);
    EXPECT_EQ(GetElemental::RatioToExpression(2), 2);
    EXPECT_EQ(GetElemental::RatioToExpression(1), 1);
    EXPECT_EQ(GetElemental::RatioToExpression(0), -1e100);

    double v = 0;
    EXPECT_EQ(GetElemental::returnValue(v, 2e100), 2);
    EXPECT_EQ(v, 1e100);
    EXPECT_EQ(GetElemental::returnValue(v, -3e100), 1);
    EXPECT_EQ(v, -1e100);
    EXPECT_EQ(GetElemental::returnValue(v, 7.5), 0);
    EXPECT_EQ(v, 7.5);
}

// Master a in channel 0, client b in channel 1 of one spot; the cut-offs at
// 5 where asked (else nothing is cut); L 0.5, U 2, M 100.
struct RuleCase
{
    double a, b;
    bool masterCut, clientCut;
    double ratio;
    int ratioCode;
    double log10;
    int logCode;
};

TEST(ElementalValue, RatioAndLogRatioRules)
{
    const double M = 2; // log10(100)
    const RuleCase cases[] = {
        // neither cut off: plain, even beyond the limit
        {10, 5000, false, false, 500, 0, std::log10(500.0), 0},
        {10, 0.5, false, false, 0.05, 0, std::log10(0.05), 0},
        // only the client cut off, ratio in the band
        {5, 4, false, true, 0.8, 0, std::log10(0.8), 0},
        // below the band, within (1/M, M)
        {10, 4, false, true, 0.4, 3, std::log10(0.4), 3},
        // beyond 1/M
        {1000, 4, false, true, 0.01, 3, -M, 3},
        // only the master cut off: limited to M
        {1, 1000, true, false, 100, 3, M, 3},
        {0, 1000, true, false, 100, 3, M, 3},
        // above the band, within the limits
        {4, 40, true, false, 10, 3, 1, 3},
        // both cut off
        {1, 2, true, true, 1, 3, 0, 3},
        // a master of 0: no ratio, no logarithm
        {0, 50, false, false, 1e100, 2, -1e100, 1},
        // a master however small gives the ratio, up to the defined range
        {1e-11, 50, false, false, 5e12, 0, std::log10(5e12), 0},
        {1e-95, 1e10, false, false, 1e100, 2, 105, 0},
        // undefined and unformed sides
        {1e100, 50, false, false, 1e100, 2, 1e100, 2},
        {10, -1e100, false, false, -1e100, 1, -1e100, 1},
    };
    for (const RuleCase& c : cases) {
        const auto dot = Spot(c.a, c.b);
        const RatioCutOff mc = Threshold(0, c.masterCut ? 5 : -1e300);
        const RatioCutOff cc = Threshold(1, c.clientCut ? 5 : -1e300);
        const auto ratio =
            GetElementalValue::CreateRatioElemental(4, 4, 0, 1, mc, cc, Settings(100));
        const auto log10 =
            GetElementalValue::CreateRatioElemental(4, 0x104, 0, 1, mc, cc, Settings(100));
        const auto log2 =
            GetElementalValue::CreateRatioElemental(4, 0x204, 0, 1, mc, cc, Settings(100));
        const std::string what = std::to_string(c.a) + " " + std::to_string(c.b);
        double v = 0;
        EXPECT_EQ(ratio->GetValue(v, dot.get(), dot.get()), c.ratioCode) << what;
        EXPECT_NEAR(v, c.ratio, 1e-12 * std::abs(c.ratio)) << what;
        EXPECT_EQ(log10->GetValue(v, dot.get(), dot.get()), c.logCode) << what;
        EXPECT_NEAR(v, c.log10, 1e-12 * std::max(1.0, std::abs(c.log10))) << what;
        // The binary logarithm scales every formed log ratio.
        EXPECT_EQ(log2->GetValue(v, dot.get(), dot.get()), c.logCode) << what;
        const double expect2 = std::abs(c.log10) >= 1e100 ? c.log10 : c.log10 / std::log10(2.0);
        EXPECT_NEAR(v, expect2, 1e-12 * std::max(1.0, std::abs(expect2))) << what;
    }
}

TEST(ElementalValue, MissingSpotsChannelsAndFeatures)
{
    const auto dot = Spot(4, 8);
    const RatioCutOff cut;
    const auto s = Settings(100);
    const std::vector<std::shared_ptr<GetElementalValue>> getters = {
        GetElementalValue::CreateDotElemental(4, 2),
        GetElementalValue::CreateDotElemental(4, -1),
        GetElementalValue::CreateOperationElemental(4, 1, 0, 5),
        GetElementalValue::CreateRatioElemental(4, 4, 3, 1, cut, cut, s),
        GetElementalValue::CreateRatioElemental(4, 0x104, 0, 9, cut, cut, s),
        // feature getters for a spot without feature
        GetElementalValue::CreateDotElemental(0x404, 0),
        GetElementalValue::CreateDotElemental(0x804, 0),
        GetElementalValue::CreateDotElemental(0x1004, 0),
        GetElementalValue::CreateOperationElemental(0x404, 2, 0, 1),
        GetElementalValue::CreateRatioElemental(0x804, 4, 0, 1, cut, cut, s),
        GetElementalValue::CreateRatioElemental(0x404, 0x104, 0, 1, cut, cut, s),
        GetElementalValue::CreateRatioElemental(0x1004, 0x204, 0, 1, cut, cut, s),
        // kind without getter
        GetElementalValue::CreateDotElemental(13, 0),
        GetElementalValue::CreateRatioElemental(14, 4, 0, 1, cut, cut, s),
    };
    for (size_t i = 0; i < getters.size(); ++i) {
        double v = 0;
        EXPECT_EQ(getters[i]->GetValue(v, dot.get(), dot.get()), 2) << i;
        EXPECT_EQ(v, 1e100) << i;
        EXPECT_EQ(getters[i]->GetValue(v, nullptr, nullptr), 2) << i;
        EXPECT_EQ(v, 1e100) << i;
    }
    // The same getters on good channels give values.
    double v = 0;
    EXPECT_EQ(GetElementalValue::CreateDotElemental(4, 1)->GetValue(v, dot.get(), nullptr), 0);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(GetElementalValue::CreateDotElemental(5, 0)->GetValue(v, dot.get(), nullptr), 0);
    EXPECT_EQ(v, 400);
    // The second spot of an operation is missing.
    EXPECT_EQ(
        GetElementalValue::CreateOperationElemental(4, 1, 0, 1)->GetValue(v, dot.get(), nullptr),
        2);
}

TEST(ElementalValue, OperationsOfSpotsAndFeatures)
{
    // Feature of three replicates, integrated with background, so that the
    // feature mean functor takes them.
    std::vector<std::unique_ptr<GridDot>> dots;
    auto feature = std::make_shared<ArrayFeature>(ArrayFeature::PROBE, 1);
    const double as[] = {2, 4, 9}, bs[] = {10, 20, 60};
    for (int i = 0; i < 3; ++i) {
        dots.push_back(Spot(as[i], bs[i]));
        for (short c = 0; c < 2; ++c) {
            dots.back()->GetValues(c).SetIntegral(1);
            dots.back()->GetValues(c).SetBackground(0);
        }
        dots.back()->SetFeature(feature);
        feature->AddRepeatDot(dots.back().get());
    }
    // Bad in the master channel only: the good mean of the master is 3, of
    // the client 30.
    dots[2]->GetValues(0).SetBadQualityValue(2);
    const GridDot* d = dots[0].get();
    struct Case
    {
        short kind, op;
        double value;
    };
    const Case cases[] = {
        {4, 1, 12}, {4, 2, 8},          {4, 3, 20},         {4, 4, 5},      {4, 5, 2},
        {4, 6, 10}, {0x404, 1, 5 + 30}, {0x404, 2, 30 - 5}, {0x804, 4, 10}, {0x1004, 3, 80},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(
            GetElementalValue::CreateOperationElemental(c.kind, c.op, 0, 1)->GetValue(v, d, d), 0)
            << c.kind << " " << c.op;
        EXPECT_NEAR(v, c.value, 1e-12) << c.kind << " " << c.op;
    }
    // The log product is no operation (the constant 1e100); the statistics
    // of products build it from the function.
    for (short kind : {4, 0x804}) {
        double v = 0;
        EXPECT_EQ(GetElementalValue::CreateOperationElemental(kind, 0x103, 0, 1)->GetValue(v, d, d),
                  2);
        EXPECT_EQ(v, 1e100);
        EXPECT_EQ(GetElementalValue::CreateOperationElemental(kind, &GetElemental::LogProduct, 0, 1)
                      ->GetValue(v, d, d),
                  0);
        EXPECT_NEAR(v, std::log10(kind == 4 ? 20.0 : 90.0), 1e-12) << kind;
    }
    // Single-value feature getters: mean, good mean, median.
    double v = 0;
    EXPECT_EQ(GetElementalValue::CreateDotElemental(0x404, 0)->GetValue(v, d, nullptr), 0);
    EXPECT_DOUBLE_EQ(v, 5);
    EXPECT_EQ(GetElementalValue::CreateDotElemental(0x804, 0)->GetValue(v, d, nullptr), 0);
    EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_EQ(GetElementalValue::CreateDotElemental(0x1004, 0)->GetValue(v, d, nullptr), 0);
    EXPECT_DOUBLE_EQ(v, 4);
    // The mean over one replicate is not defined.
    auto alone = std::make_shared<ArrayFeature>(ArrayFeature::PROBE, 2);
    auto one = Spot(3, 3);
    one->GetValues(0).SetIntegral(1);
    one->GetValues(0).SetBackground(0);
    one->SetFeature(alone);
    alone->AddRepeatDot(one.get());
    EXPECT_EQ(GetElementalValue::CreateDotElemental(0x404, 0)->GetValue(v, one.get(), nullptr), 2);
}

TEST(ElementalValue, Units)
{
    const DataUnit counts(SV::String("cts"), 2, 0, 0);
    const ResUnit mm(XUNIT_MM, 0.1, 0.1);
    DataUnit u = GetElementalValue::BuildUnit(2, counts, mm);
    EXPECT_EQ(u.GetUnitString().StdString(), "cts/" + mm.GetUnitString(true).StdString());
    EXPECT_NEAR(u.GetFactor(), 100, 1e-9);
    EXPECT_EQ(u.GetDigits(), 0);
    u = GetElementalValue::BuildUnit(0x803, counts, ResUnit(XUNIT_MM, 2, 5));
    EXPECT_NEAR(u.GetFactor(), 0.1, 1e-12);
    EXPECT_EQ(u.GetDigits(), 3); // 2 - int(log10 0.1)
    struct Case
    {
        short kind;
        const char* text;
        short digits;
    };
    const Case cases[] = {{4, "", 4},    {5, "%", 1},    {11, "", 3},       {12, "", 3},
                          {0, "cts", 2}, {10, "cts", 2}, {0x1007, "cts", 2}};
    for (const Case& c : cases) {
        u = GetElementalValue::BuildUnit(c.kind, counts, mm);
        EXPECT_EQ(u.GetUnitString().StdString(), c.text) << c.kind;
        EXPECT_EQ(u.GetDigits(), c.digits) << c.kind;
        EXPECT_EQ(u.GetFactor(), 1) << c.kind;
    }
}

TEST(ElementalValue, QualityGetters)
{
    const auto good = Spot(1, 1);
    auto bad0 = Spot(1, 1);
    bad0->GetValues(0).SetBadQualityValue(3);
    auto bad1 = Spot(1, 1);
    bad1->GetValues(1).SetBadHomogenityQuality(true);
    auto accepted = Spot(1, 1);
    accepted->GetValues(0).SetBadQualityValue(3);
    accepted->GetValues(0).SetManualOkQuality(true);

    const GetDotElementalQuality dot0(0);
    EXPECT_FALSE(dot0.HasBadQuality(nullptr, nullptr));
    EXPECT_FALSE(dot0.HasBadQuality(good.get(), nullptr));
    EXPECT_TRUE(dot0.HasBadQuality(bad0.get(), nullptr));
    EXPECT_FALSE(dot0.HasBadQuality(bad1.get(), nullptr));
    EXPECT_FALSE(dot0.HasBadQuality(accepted.get(), nullptr));
    EXPECT_FALSE(GetDotElementalQuality(7).HasBadQuality(bad0.get(), nullptr));

    const GetRatioElementalQuality ratio(0, 1);
    EXPECT_FALSE(ratio.HasBadQuality(bad0.get(), nullptr));
    EXPECT_TRUE(ratio.HasBadQuality(bad0.get(), good.get()));
    EXPECT_TRUE(ratio.HasBadQuality(good.get(), bad1.get()));
    EXPECT_FALSE(ratio.HasBadQuality(bad1.get(), bad0.get()));
    EXPECT_FALSE(ratio.HasBadQuality(accepted.get(), good.get()));
    EXPECT_FALSE(GetElementalQuality().HasBadQuality(bad0.get(), bad0.get()));
}

TEST(ElementalValue, Settings)
{
    ElementalParameter e;
    EXPECT_EQ(e.GetName().StdString(), "ElementalParameter");
    EXPECT_EQ(e.GetElemental(), 0);
    EXPECT_EQ(e.GetOperation(), 4);
    EXPECT_EQ(e.GetMethod(), 0);
    EXPECT_EQ(e.GetPitchSD(), 30);
    EXPECT_EQ(e.GetNumColors(), 3);
    EXPECT_EQ(e.GetChannel(), 0);
    EXPECT_TRUE(e.IsRatio());
    EXPECT_TRUE(e.IsLogarithmic());
    ElementalParameter f = e;
    EXPECT_TRUE(f.IsEqual(e));
    f.SetElemental(7);
    EXPECT_TRUE(f.IsBkgCorrected());
    EXPECT_FALSE(e.IsBkgCorrected());
    EXPECT_FALSE(f.IsEqual(e));
    f.SetOperation(0);
    EXPECT_FALSE(f.IsCompare());

    const ElementalRatioParameter r(SV::String("RatioParameter"), -1);
    EXPECT_EQ(r.GetMaxRatio(), 100);
    EXPECT_EQ(r.GetCutOffMethod(), 1);
    EXPECT_EQ(r.GetBkgThreshold(), 1e-10);
    EXPECT_EQ(r.GetBkgDevThres(), 3);
    EXPECT_EQ(r.GetBkgMultiple(), 3);
    EXPECT_EQ(r.GetUpperRatio(), 2);
    EXPECT_EQ(r.GetLowerRatio(), 0.5);
    EXPECT_EQ(r.GetMasterIndex(), 0);
    EXPECT_EQ(r.GetClientIndex(), 0);
    const ElementalRatioParameter empty;
    EXPECT_EQ(empty.GetParameterCount(), 0);
    EXPECT_EQ(empty.GetMaxRatio(), 100);

    ElementalStatisticData st;
    EXPECT_EQ(st.GetMin(), 1e100);
    EXPECT_EQ(st.GetMax(), 0);
    EXPECT_EQ(st.GetMinAboveNull(), 1e-10);
    ElementalStatisticData copy = st;
    copy.SetMean(3);
    EXPECT_EQ(st.GetMean(), 0);
    EXPECT_EQ(copy.GetMean(), 3);
}

// Seeded features of 1 to 6 replicate pairs, values over five decades, both
// sides cut off at 5 and one pair in four of bad quality on a side: the
// three feature log ratios equal numpy's mean and median of the pairs'
// rule values.
TEST(ElementalValue, FeatureLogRatiosAgainstNumpy)
{
    // Mean, good mean and median of the replicate log ratios by the cut-off
    // rule, decimal and binary, as numpy gives them on seeded features; a
    // replicate value of -1e100 (always cut off here) takes the limited
    // value instead of ending the walk.
    Random random(81);
    std::vector<std::unique_ptr<GridDot>> dots;
    std::vector<std::shared_ptr<ArrayFeature>> features;
    std::string text;
    for (int f = 0; f < 300; ++f) {
        auto feature = std::make_shared<ArrayFeature>(ArrayFeature::PROBE, f);
        features.push_back(feature);
        text += "F\n";
        const int n = 1 + random.Below(6);
        for (int i = 0; i < n; ++i) {
            double a = std::pow(10.0, random.Below(5000) / 1000.0 - 0.5);
            double b = std::pow(10.0, random.Below(5000) / 1000.0 - 0.5);
            // Now and then a side that cannot be formed (-1e100): below its
            // cut-off, it takes the limited value.
            const int unformed = random.Below(12);
            if (unformed == 0) a = -1e100;
            if (unformed == 1) b = -1e100;
            if (unformed == 2) a = b = -1e100;
            auto dot = Spot(a, b);
            const bool mbad = random.Below(8) == 0, cbad = random.Below(8) == 0;
            if (mbad) dot->GetValues(0).SetBadQualityValue(1);
            if (cbad) dot->GetValues(1).SetBadQualityValue(2);
            char line[160];
            std::snprintf(line, sizeof line, "%.17g %.17g %d %d %d %d\n", a, b, a <= 5, b <= 5,
                          mbad, cbad);
            text += line;
            dot->SetFeature(feature);
            feature->AddRepeatDot(dot.get());
            dots.push_back(std::move(dot));
        }
    }
    VexaTest::TempFolder folder("elemental");
    ASSERT_TRUE(VexaTest::WriteFile(folder / "pairs.txt", text));
    const RatioCutOff mc = Threshold(0, 5), cc = Threshold(1, 5);
    for (const int base : {10, 2}) {
        const short op = base == 10 ? 0x104 : 0x204;
        ElementalRatioParameter s = Settings(50);
        s.SetLowerRatio(0.4);
        s.SetUpperRatio(3);
        const auto rows =
            Rows(RunScript("feature_log_ratio.py",
                           "'" + (folder / "pairs.txt") + "' 50 0.4 3 " + std::to_string(base)));
        ASSERT_EQ(rows.size(), features.size()) << "python3 with numpy must be installed";
        const short flags[] = {0x400, 0x800, 0x1000};
        for (int k = 0; k < 3; ++k) {
            const auto getter =
                GetElementalValue::CreateRatioElemental(short(flags[k] | 4), op, 0, 1, mc, cc, s);
            int seen = 0;
            for (size_t f = 0; f < features.size(); ++f) {
                const GridDot* d = features[f]->GetRepeatDot(0);
                double v = 0;
                const int code = getter->GetValue(v, d, d);
                if (rows[f][size_t(k)] == "U") {
                    EXPECT_EQ(code, 2) << base << " " << k << " " << f;
                    EXPECT_EQ(v, 0);
                } else {
                    ++seen;
                    EXPECT_EQ(code, 0) << base << " " << k << " " << f;
                    EXPECT_NEAR(v, std::stod(rows[f][size_t(k)]), 1e-12)
                        << base << " " << k << " " << f;
                }
            }
            EXPECT_GT(seen, 250);
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
