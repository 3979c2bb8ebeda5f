// The colour legend's boundaries and labels for the linear, the symmetric
// logarithmic and the even scales, and the units of the kinds with the
// product's texts at their thresholds.
#include "array/display/elemental_data.h"
#include "array/quantify/array_channel.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/schematic_legend.h"
#include "modules/array-analysis/tests/grid_stand_in.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

// Colours, a statistic and thresholds as given.
ElementalData Display(short method, short operation, short colors, double min, double max,
                      double above, std::vector<double> thresholds, short pitch = 30)
{
    ElementalData data;
    ElementalParameter p = data.GetElementalParameter();
    p.SetMethod(method);
    p.SetOperation(operation);
    p.SetNumColors(colors);
    p.SetPitchSD(pitch);
    data.SetElementalParameter(p);
    data.InitColors();
    ElementalStatisticData s = data.GetElementalStatistic();
    s.SetMin(min);
    s.SetMax(max);
    s.SetMinAboveNull(above);
    data.SetElementalStatistic(s);
    // From the top down, so that the ascending order always holds.
    for (int i = int(thresholds.size()) - 1; i >= 0; --i)
        (void)data.SetThreshold(short(i), thresholds[size_t(i)] + 1e6);
    for (size_t i = 0; i < thresholds.size(); ++i)
        EXPECT_TRUE(data.SetThreshold(short(i), thresholds[i]) ||
                    data.GetThreshold(short(i)) == thresholds[i]);
    return data;
}

int Round(double v)
{
    return int(std::floor(v + 0.5));
}

TEST(ElementalLegend, BoundariesFollowTheScaleOfMethodAndOperation)
{
    const int T = 10, B = 210;
    struct Case
    {
        const char* what;
        ElementalData data;
        std::vector<int> expected;
    };
    const double ln4 = std::log(4.0);
    std::vector<Case> cases;
    // Linear: (Max - t) / (Max - Min) of the height from the top.
    cases.push_back({"linear",
                     Display(0, 0, 3, 0, 90, 1, {30, 60}),
                     {Round(T + (B - T) * 60.0 / 90), Round(T + (B - T) * 30.0 / 90)}});
    // A ratio from 0.5 to 4: symmetric from -ln 4 to ln 4.
    cases.push_back({"ratio",
                     Display(0, 4, 3, 0.5, 4, 0.5, {0.5, 2}),
                     {Round(T + (B - T) * (ln4 - std::log(0.5)) / (2 * ln4)),
                      Round(T + (B - T) * (ln4 - std::log(2.0)) / (2 * ln4))}});
    // Method 1 and an empty spread: evenly spaced from the bottom.
    cases.push_back({"method 1",
                     Display(1, 0, 3, 0, 90, 1, {30, 60}),
                     {Round(B + (T - B) / 3.0), Round(B + (T - B) * 2 / 3.0)}});
    cases.push_back({"max = min",
                     Display(0, 0, 3, 5, 5, 5, {5, 5}),
                     {Round(B + (T - B) / 3.0), Round(B + (T - B) * 2 / 3.0)}});
    // A ratio whose maximum is a log statistic of 0: ln 0 is not finite,
    // the boundaries are spaced evenly instead of at not-a-number places.
    cases.push_back({"ratio at log 0",
                     Display(0, 4, 3, -1, 0, 1e-10, {-0.5, -0.2}),
                     {Round(B + (T - B) / 3.0), Round(B + (T - B) * 2 / 3.0)}});
    // Both logarithms equal: a = b would divide by zero.
    cases.push_back({"equal logs",
                     Display(0, 4, 3, 1, 2, 2, {1.2, 1.5}),
                     {Round(B + (T - B) / 3.0), Round(B + (T - B) * 2 / 3.0)}});
    for (const Case& c : cases)
        EXPECT_EQ(ElementalLegend::Boundaries(c.data, T, B), c.expected) << c.what;
}

TEST(ElementalLegend, StandardDeviationLabelsAndUnit)
{
    const ElementalData data = Display(1, 0, 5, 0, 1, 1, {}, 10);
    std::vector<std::string> labels;
    for (int i = 0; i < 4; ++i)
        labels.push_back(ElementalLegend::Label(data, i).StdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"-2.0", "-1.0", "+1.0", "+2.0"}));
    // PitchSD 30 in steps of 3.0.
    const ElementalData wide = Display(2, 0, 3, 0, 1, 1, {});
    EXPECT_EQ(ElementalLegend::Label(wide, 0).StdString(), "-3.0");
    EXPECT_EQ(ElementalLegend::Label(wide, 1).StdString(), "+3.0");
}

TEST(ElementalUnits, ProductTextsAtTheirThresholds)
{
    struct Case
    {
        double a;
        short t;
        double mean;
        const char* text;
        short digits;
        double factor;
    };
    const Case cases[] = {
        {1e6, 0, 5, "product", 0, 1},                  // A not large: t digits
        {5e9, 0, 5, "product/100", 1, 0.01},           // smallest n with A / n <= 214748364.7
        {1e8, 2, 0.05, "product", 6, 1},               // large for t = 2, not above 214748364.7
        {1e8, 2, 1, "product", 1, 1},                  // a mean of 1 or more: 1 digit
        {3e17, 0, 5, "product/10000000000", 1, 1e-10}, // beyond 32 bits
        {3e25, 0, 5, "product/1000000000000000000", 1, 1e-18},
    };
    for (const Case& c : cases) {
        DataUnit unit;
        ElementalUnits::ProductUnit(c.a, c.t, c.mean, unit);
        EXPECT_EQ(unit.GetUnitString().StdString(), c.text) << c.a;
        EXPECT_EQ(unit.GetDigits(), c.digits) << c.a;
        EXPECT_NEAR(unit.GetFactor(), c.factor, c.factor * 1e-9) << c.a;
    }
    DataUnit unit;
    ElementalUnits::ProductUnit(INFINITY, 0, 5, unit);
    EXPECT_EQ(unit.GetFactor(), 1.0);
    EXPECT_EQ(unit.GetUnitString().StdString(), "product");
}

TEST(ElementalUnits, AComparisonOfDifferentUnitsShowsDashes)
{
    analysistest::AnalysisApp app;
    XData* data = app.NewEvaluation(nullptr);
    CompareElementalDocData part(app.elemental, 72, data);
    GridArray master, client;
    master.SetDataUnit(DataUnit(SV::String("counts"), 2, 65535, 0));
    client.SetDataUnit(DataUnit(SV::String("OD"), 3, 4, 0));
    const auto ownedA = analysistest::ChannelOf(master, 0), ownedB = analysistest::ChannelOf(client, 0);
    const ArrayChannel &a = *ownedA, &b = *ownedB;
    part.SetCompareMaster(&a, false);
    part.SetCompareClient(&b, false);
    for (short kind : {0, 2, 6}) {
        ElementalParameter p = part.GetElementalData().GetElementalParameter();
        p.SetElemental(kind);
        part.GetElementalData().SetElementalParameter(p);
        part.InitElementalUnit();
        EXPECT_EQ(part.GetElementalData().GetUnitString(false).StdString(), "--") << kind;
        EXPECT_EQ(part.GetElementalData().GetUnitDigits(), 4) << kind;
    }
    // Matching units and kind 6 shown as it is: no unit, no digits.
    client.SetDataUnit(DataUnit(SV::String("counts"), 2, 65535, 0));
    part.SetCompareClient(&b, false);
    ElementalParameter p = part.GetElementalData().GetElementalParameter();
    p.SetOperation(0);
    part.GetElementalData().SetElementalParameter(p);
    part.InitElementalUnit();
    EXPECT_EQ(part.GetElementalData().GetUnitString(false).StdString(), "");
    EXPECT_EQ(part.GetElementalData().GetUnitDigits(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
