// Elemental displays: titles, statistics, the default thresholds of every
// band, the colour tables, the threshold, deviation and continuous colours
// with their scale descriptions, the colour builders and the display's
// items in evaluation files.
#include "array/display/elemental_color.h"
#include "array/display/elemental_data.h"
#include "array/grid/grid_dot.h"
#include "array/tests/array_test_util.h"
#include "base/geometry/statistic_info.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

// With an empty list no value is added, which gives the tests statistics without data.
SimpleStatisticInfo Info(const std::vector<double>& values)
{
    SimpleStatisticInfo info;
    for (double v : values)
        info.AddDataValue(v);
    return info;
}

// A display of the operation and colour count with the ratio limit.
std::unique_ptr<ElementalData> Display(short op, short colors, double limit = 100)
{
    auto d = std::make_unique<ElementalData>();
    // The getters' results are copied, changed and set back, since changing the copy alone leaves
    // the display as it was.
    ElementalParameter p = d->GetElementalParameter();
    // Elemental 4 is the normalized value, the one the tests put into their dots with
    // SetNormalized.
    p.SetElemental(4);
    p.SetOperation(op);
    p.SetNumColors(colors);
    d->SetElementalParameter(p);
    ElementalRatioParameter r = d->GetRatioParameter();
    r.SetMaxRatio(limit);
    d->SetRatioParameter(r);
    // The colour table and the number of thresholds depend on the operation and colour count, so
    // InitColors runs after the parameters are set.
    d->InitColors();
    return d;
}

// There are as many entries as colours, but the last is the top of the range. Five colours thus
// have four real thresholds and the maximum.
std::vector<double> Thresholds(const ElementalData& d)
{
    return std::vector<double>(d.GetThresholds(), d.GetThresholds() + d.GetColorCount());
}

// The tolerance is 1e-9 for expected values up to 1 and relative above, so 1000 is compared within
// 1e-6. The size check comes first because the loop indexes both vectors, and its ASSERT leaves
// this helper, not the calling test.
void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::abs(b[i]))) << what << " [" << i << "]";
}

TEST(ElementalData, TitlesAndValueTexts)
{
    ElementalData d;
    ElementalParameter p = d.GetElementalParameter();
    p.SetElemental(7);
    d.SetElementalParameter(p);
    d.InitElemental(DataUnit(SV::String("cts"), 1, 0, 0), true);
    EXPECT_EQ(d.GetTitleString().StdString(), "Ratio Mean-Bkg");
    // Operation 0 shows a single channel, so the title loses its "Ratio" prefix.
    p.SetOperation(0);
    p.SetElemental(4);
    p.SetChannel(1);
    d.SetElementalParameter(p);
    d.InitElemental(DataUnit(SV::String("cts"), 1, 0, 0), true);
    EXPECT_EQ(d.GetTitleString().StdString(), "Normalized");
    p.SetElemental(0);
    d.SetElementalParameter(p);
    // With false as second argument no value getter is set up, so the dot text is empty and the
    // null dot does no harm.
    d.InitElemental(DataUnit(), false);
    EXPECT_EQ(d.GetTitleString().StdString(), "Integral");
    EXPECT_EQ(d.GetValueGetter(), nullptr);
    EXPECT_TRUE(d.GetDotDataString(nullptr).IsEmpty());

    p.SetElemental(4);
    d.SetElementalParameter(p);
    d.InitElemental(DataUnit(SV::String("cts"), 1, 0, 0), true);
    GridDot dot;
    // Channel 1 reads the second entry of the dot, so two entries are needed. While that entry has
    // no value, the text is two dashes and the unit.
    dot.ResizeValues(2);
    EXPECT_EQ(d.GetDotDataString(&dot).StdString(), "-- cts");
    dot.GetValues(1).SetNormalized(2.25);
    EXPECT_EQ(d.GetDotDataString(&dot).StdString(),
              DataUnit(SV::String("cts"), 1, 0, 0).GetValueString(2.25, true, true).StdString());
    // The feature getter: no feature, no value.
    EXPECT_EQ(d.GetFeatureDataString(&dot).StdString(), "-- cts");
    // Statistic texts in the unit.
    d.SetDataStatisticInfo(Info({}), false);
    EXPECT_EQ(d.GetMeanDataString().StdString(),
              DataUnit(SV::String("cts"), 1, 0, 0).GetValueString(0, true, true).StdString());
}

TEST(ElementalData, Statistics)
{
    auto d = Display(1, 3);
    EXPECT_FALSE(d->IsValid());
    d->SetDataStatisticInfo(Info({}), true);
    const ElementalStatisticData& s = d->GetElementalStatistic();
    // Without values the minimum stays at 1e100, above the maximum of 0, and the display remains
    // invalid although statistics were set.
    EXPECT_EQ(d->GetElementalStatistic().GetMax(), 0);
    EXPECT_EQ(s.GetMin(), 1e100);
    EXPECT_EQ(s.GetMinAboveNull(), 1e-10);
    EXPECT_EQ(s.GetMean(), 0);
    EXPECT_FALSE(d->IsValid());

    const std::vector<double> values = {-2, 0.5, 3, 4, 5};
    d->SetDataStatisticInfo(Info(values), true);
    EXPECT_TRUE(d->IsValid());
    // The sum 10.5 over five values gives 2.1. The deviation divides the squared distances, 32.2
    // in all, by 4 instead of 5.
    EXPECT_DOUBLE_EQ(d->GetElementalStatistic().GetMean(), 2.1);
    // numpy.std(values, ddof=1)
    EXPECT_NEAR(d->GetElementalStatistic().GetDeviation(), 2.8372521918222215, 1e-12);
    EXPECT_EQ(d->GetElementalStatistic().GetMax(), 5);
    EXPECT_EQ(d->GetElementalStatistic().GetMin(), -2);
    // The smallest value above 0 is kept apart from the minimum because ratio bands take
    // logarithms, which -2 does not have.
    EXPECT_EQ(d->GetElementalStatistic().GetMinAboveNull(), 0.5);

    // A difference is shown on a range symmetric about 0.
    auto diff = Display(2, 3);
    // The larger distance from 0 counts: -2 and 5 give -5 to 5.
    diff->SetDataStatisticInfo(Info(values), true);
    EXPECT_EQ(diff->GetElementalStatistic().GetMax(), 5);
    EXPECT_EQ(diff->GetElementalStatistic().GetMin(), -5);
    // A ratio with a limit takes the limit whatever the values.
    auto ratio = Display(4, 3, 100);
    ratio->SetDataStatisticInfo(Info({0.5, 3}), true);
    // The lower end is the reciprocal of the limit, 1 / 100, so the range is symmetric on a
    // logarithmic scale.
    EXPECT_EQ(ratio->GetElementalStatistic().GetMax(), 100);
    EXPECT_EQ(ratio->GetElementalStatistic().GetMin(), 0.01);
    // A limit of 1 counts as none, and the range comes from the values, 0.5 to 3.
    auto unlimited = Display(4, 3, 1);
    unlimited->SetDataStatisticInfo(Info({0.5, 3}), true);
    EXPECT_EQ(unlimited->GetElementalStatistic().GetMax(), 3);
    EXPECT_EQ(unlimited->GetElementalStatistic().GetMin(), 0.5);
}

TEST(ElementalData, RatioThresholdBands)
{
    struct Case
    {
        // A limit above 1 selects fixed tables; at 1 the bands follow the statistics through o,
        // the larger of ln(max) and -ln(smallest value above 0).
        double limit;
        std::vector<double> values; // the statistics when the limit is 1
        std::vector<double> t3, t5, t7;
    };
    // A threshold at the fraction k of the logarithmic range o. For a maximum of 3.5, k = 0.625
    // gives 3.5 to the power 0.625, about 2.19, and k = -0.625 gives its reciprocal, about 0.46.
    auto e = [](double k, double o) { return std::exp(k * o); };
    // For the values 0.9 and 1.5 the maximum decides, as ln 1.5 = 0.405 exceeds -ln 0.9 = 0.105.
    const double o15 = std::log(1.5);
    const double o35 = std::log(3.5);
    const Case cases[] = {
        {100, {1, 2}, {0.5, 2, 100}, {0.25, 0.5, 2, 4, 100}, {0.125, 0.25, 0.5, 2, 4, 8, 100}},
        {6, {1, 2}, {0.5, 2, 6}, {0.25, 0.5, 2, 4, 6}, {0.25, 0.33, 0.5, 2, 3, 4, 6}},
        // o from the largest value, ln 3 < o <= ln 4
        {1,
         {0.9, 3.5},
         {0.5, 2, 3.5},
         {0.3333, 0.5, 2, 3, 3.5},
         {e(-0.625, o35), e(-0.375, o35), e(-0.125, o35), e(0.125, o35), e(0.375, o35),
          e(0.625, o35), 3.5}},
        // o from the smallest value above 0: -ln(0.4) in (ln 2, ln 3]
        {1,
         {0.4, 1.2},
         {0.5, 2, 1.2},
         {0.5, 0.6667, 1.5, 2, 1.2},
         {e(-0.625, -std::log(0.4)), e(-0.375, -std::log(0.4)), e(-0.125, -std::log(0.4)),
          e(0.125, -std::log(0.4)), e(0.375, -std::log(0.4)), e(0.625, -std::log(0.4)), 1.2}},
        // 0 < o <= ln 2
        {1,
         {0.9, 1.5},
         {e(-0.33, o15), e(0.33, o15), 1.5},
         {e(-0.75, o15), e(-0.25, o15), e(0.25, o15), e(0.75, o15), 1.5},
         {e(-0.625, o15), e(-0.375, o15), e(-0.125, o15), e(0.125, o15), e(0.375, o15),
          e(0.625, o15), 1.5}},
        // o <= 0: every entry the maximum
        {1, {0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (const short n : {3, 5, 7}) {
            auto d = Display(4, n, c.limit);
            // The flag true asks for new thresholds from the statistics; without it the bands from
            // InitColors would largely remain.
            d->SetDataStatisticInfo(Info(c.values), true);
            const std::vector<double>& expect = n == 3 ? c.t3 : n == 5 ? c.t5 : c.t7;
            ExpectNear(Thresholds(*d), expect,
                       "limit " + std::to_string(c.limit) + " n " + std::to_string(n));
        }
    }
}

TEST(ElementalData, ValueThresholds)
{
    struct Case
    {
        short op;
        std::vector<double> values;
        // The level replaces missing data as the top of the range: with no values and a level of
        // 90 the thresholds are 30, 60 and 90, and with a level of 0 they are all 0.
        double maxLevel;
        std::vector<double> t3;
    };
    // Three colours split the range into thirds, linear for most operations and logarithmic for a
    // product: 1 to 1000 gives 10, 100 and 1000.
    const Case cases[] = {
        {1, {0, 30}, 0, {10, 20, 30}},
        {3, {1, 1000}, 0, {10, 100, 1000}},
        // a product reaching 0 falls back to linear steps
        {3, {0, 30}, 0, {10, 20, 30}},
        {0, {}, 90, {30, 60, 90}},
        {0, {}, 0, {0, 0, 0}},
        {0, {7, 7}, 0, {7, 7, 7}},
        // difference: -5 ... 5
        {2, {-2, 5}, 0, {-5 + 10.0 / 3, -5 + 20.0 / 3, 5}},
    };
    for (const Case& c : cases) {
        auto d = Display(c.op, 3);
        // The level is set before the statistics, because the thresholds are worked out in the
        // next call.
        d->SetMaxLevel(c.maxLevel);
        d->SetDataStatisticInfo(Info(c.values), true);
        ExpectNear(Thresholds(*d), c.t3, "op " + std::to_string(c.op));
    }
    // Five colours: linear steps of a fifth.
    auto five = Display(1, 5);
    five->SetDataStatisticInfo(Info({0, 10}), true);
    ExpectNear(Thresholds(*five), {2, 4, 6, 8, 10}, "five");
    // Without the flag only the top entries follow.
    ASSERT_TRUE(five->SetThreshold(0, 1));
    // The edited 1 and the old 4, 6 and 8 survive, and only the top moves from 10 to 20. With true
    // the entries would be 4, 8, 12, 16 and 20.
    five->SetDataStatisticInfo(Info({0, 20}), false);
    ExpectNear(Thresholds(*five), {1, 4, 6, 8, 20}, "tops");
    auto ratio = Display(4, 3, 50);
    ratio->SetDataStatisticInfo(Info({1, 2}), false);
    // The top of a ratio is its limit of 50 even without the flag, not the largest value 2.
    EXPECT_EQ(ratio->GetThreshold(2), 50);
}

TEST(ElementalData, ColourTablesAndThresholdEdits)
{
    const std::pair<short, std::vector<uint16_t>> tables[] = {
        {3, {9, 8, 12}}, {5, {9, 11, 8, 14, 12}}, {7, {9, 10, 11, 8, 14, 13, 12}}};
    for (const auto& [n, colors] : tables) {
        EXPECT_EQ(Display(0, n)->GetColors(), colors) << n;
        // Comparing operations use another low end: with 3 or 5 colours the first entry 9 becomes
        // 10, with 7 the first two entries 9 and 10 trade places.
        std::vector<uint16_t> compare = colors;
        compare[0] = 10;
        if (n == 7) compare[1] = 9;
        EXPECT_EQ(Display(4, n)->GetColors(), compare) << n;
    }
    // An unsupported colour count falls back to 3, in the parameter as well as in the table.
    auto odd = Display(1, 4);
    EXPECT_EQ(odd->GetElementalParameter().GetNumColors(), 3);
    EXPECT_EQ(odd->GetColorCount(), 3);

    auto d = Display(1, 5);
    d->SetDataStatisticInfo(Info({0, 10}), true); // 2 4 6 8 | 10
    EXPECT_FALSE(d->SetThreshold(-1, 1));
    EXPECT_FALSE(d->SetThreshold(4, 9));   // the top is no threshold
    EXPECT_FALSE(d->SetThreshold(1, 1.5)); // below threshold 0
    EXPECT_FALSE(d->SetThreshold(1, 6.5)); // above threshold 2
    EXPECT_FALSE(d->SetThreshold(1, 4));   // no change
    // A threshold may equal its neighbour, so 6 is accepted next to threshold 2 at 6. The band
    // between them is then empty, but the order still holds.
    EXPECT_TRUE(d->SetThreshold(1, 6));
    EXPECT_TRUE(d->SetThreshold(3, 9.5));
    ExpectNear(Thresholds(*d), {2, 6, 6, 9.5, 10}, "edited");
    // InitData accepts 1 here and refuses 0. A newly constructed display refuses 1 too.
    EXPECT_TRUE(d->InitData(1));
    EXPECT_FALSE(d->InitData(0));
    EXPECT_FALSE(ElementalData().InitData(1));

    // Lower and upper data thresholds by method.
    EXPECT_EQ(d->GetLowerDataThreshold(), 2);
    EXPECT_EQ(d->GetUpperDataThreshold(), 9.5);
    ElementalParameter p = d->GetElementalParameter();
    p.SetMethod(1);
    p.SetPitchSD(10);
    d->SetElementalParameter(p);
    // Mean and deviation are written straight into the statistics, so the expected limits are
    // simple: 5 less and plus two deviations of 1.5 gives 2 and 8.
    ElementalStatisticData s = d->GetElementalStatistic();
    s.SetMean(5);
    s.SetDeviation(1.5);
    d->SetElementalStatistic(s);
    EXPECT_DOUBLE_EQ(d->GetLowerDataThreshold(), 2);
    EXPECT_DOUBLE_EQ(d->GetUpperDataThreshold(), 8);
    auto r = Display(4, 3);
    p = r->GetElementalParameter();
    p.SetMethod(1);
    r->SetElementalParameter(p);
    s = r->GetElementalStatistic();
    // For a ratio, mean and deviation are decimal logarithms and the limits are converted back:
    // 0.5 less 1.5 is -1, a ratio of 0.1, and 0.5 plus 1.5 is 2, a ratio of 100.
    s.SetMean(0.5);
    s.SetDeviation(0.5);
    r->SetElementalStatistic(s);
    EXPECT_NEAR(r->GetLowerDataThreshold(), std::pow(10.0, 0.5 - 1.5), 1e-12);
    EXPECT_NEAR(r->GetUpperDataThreshold(), std::pow(10.0, 2.0), 1e-9);
}

TEST(ElementalColor, Lookups)
{
    const uint16_t c3[] = {10, 8, 12};
    const uint16_t c5[] = {9, 11, 8, 14, 12};
    const uint16_t c7[] = {10, 9, 11, 8, 14, 13, 12};
    const double t3[] = {1, 2, 3};
    const double t5[] = {1, 2, 3, 4, 5};
    const double t7[] = {1, 2, 3, 4, 5, 6, 7};
    const ThresholdColor th3(t3, c3, 3), th5(t5, c5, 5), th7(t7, c7, 7);
    // The middle colour includes both its thresholds, so 1 and 2 give 8. The value -1e100 marks a
    // missing value and gives colour 0, while -1e99 is an ordinary low value.
    const std::pair<double, uint16_t> cases3[] = {{0.5, 10},   {1, 8},      {2, 8},     {2.5, 12},
                                                  {-1e100, 0}, {1e100, 12}, {-1e99, 10}};
    for (const auto& [x, c] : cases3)
        EXPECT_EQ(th3.Color(x), c) << x;
    // A value on a threshold takes the colour nearer the middle on both sides: 1 gives 11 and not
    // 9, 4 gives 14 and not 12.
    const std::pair<double, uint16_t> cases5[] = {{0.5, 9}, {1, 11},   {1.5, 11}, {2, 8},
                                                  {3, 8},   {3.5, 14}, {4, 14},   {4.5, 12}};
    for (const auto& [x, c] : cases5)
        EXPECT_EQ(th5.Color(x), c) << x;
    // The last entry 7 is the top of the range and separates no colours: 6.1 already has the last
    // colour.
    const std::pair<double, uint16_t> cases7[] = {{0, 10},   {1, 9},    {2.5, 11}, {3, 8},   {4, 8},
                                                  {4.5, 14}, {5.5, 13}, {6, 13},   {6.1, 12}};
    for (const auto& [x, c] : cases7)
        EXPECT_EQ(th7.Color(x), c) << x;

    // With mean 10 and deviation 2 the boundaries lie at 6, 8, 12 and 14. Here too 8 and 12
    // themselves belong to the middle colour.
    const StatisticColor st(10, 2, c5, 5);
    const std::pair<double, uint16_t> sts[] = {{10.5, 8}, {7.5, 11},   {3, 9},
                                               {20, 12},  {12, 8},     {12.5, 14},
                                               {8, 8},    {-1e100, 0}, {1e100, 12}};
    for (const auto& [x, c] : sts)
        EXPECT_EQ(st.Color(x), c) << x;
    // Without deviation the boundaries fall together on the mean, so any other value gets an outer
    // colour.
    const StatisticColor flat(10, 0, c5, 5);
    EXPECT_EQ(flat.Color(10), 8);
    EXPECT_EQ(flat.Color(9), 9);
    EXPECT_EQ(flat.Color(11), 12);

    // Colours are picked by rounding to steps of 10 / 4 = 2.5: 1.2 is 0.48 steps and gives the
    // first colour, 1.3 is 0.52 steps and gives the second. Values outside the range are clamped
    // to the ends.
    const ContinuousColor co(0, 10, c5, 5);
    const std::pair<double, uint16_t> cos[] = {{5, 8},   {1.2, 9},    {1.3, 11},  {-4, 9},
                                               {99, 12}, {1e100, 12}, {-1e100, 0}};
    for (const auto& [x, c] : cos)
        EXPECT_EQ(co.Color(x), c) << x;
    // One value: no range, the middle colour.
    const ContinuousColor one(4, 4, c5, 5);
    EXPECT_EQ(one.Color(4), 8);
    EXPECT_EQ(one.Color(100), 8);

    // The log-ratio twins take decimal logarithms.
    const double rt[] = {0.5, 2, 100};
    // No value getter is needed, as GetValueColor receives the value directly. The thresholds are
    // given as ratios and the values as logarithms, so 0 is the ratio 1 and lies between 0.5 and
    // 2.
    const ThresholdLogRatioColor lr(nullptr, rt, c3, 3);
    EXPECT_EQ(lr.GetValueColor(std::log10(0.25)), 10);
    EXPECT_EQ(lr.GetValueColor(0), 8);
    EXPECT_EQ(lr.GetValueColor(1), 12);
    // The missing value mark must be recognised before any conversion, since 10 to the power
    // -1e100 is practically 1 and would get the middle colour.
    EXPECT_EQ(lr.GetValueColor(-1e100), 0);
    // The range 0.01 to 100 becomes -2 to 2, so these two values sit on its ends.
    const ContinuousLogRatioColor lc(nullptr, 0.01, 100, c5, 5);
    EXPECT_EQ(lc.GetValueColor(-2), 9);
    EXPECT_EQ(lc.GetValueColor(2), 12);
    EXPECT_EQ(lc.GetValueColor(-1e100), 0);
    EXPECT_EQ(InvalidElementalColor().GetValueColor(3), 8);
}

TEST(ElementalColor, ScaleDescriptions)
{
    const uint16_t c5[] = {9, 11, 8, 14, 12};
    const double t5[] = {1, 2, 3, 4, 10};
    const ElementalDataColorInfo data(c5, 5, 0, 10, 5, t5);
    EXPECT_TRUE(data.IsValid());
    EXPECT_TRUE(data.HasDataThresholds());
    // The boundary of a colour is its outer limit: up to the middle it is the upper end, above the
    // middle the lower end. Colours 2 and 3 therefore share the 3, and the top 10 does not occur.
    const double boundaries[] = {1, 2, 3, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data.GetDataThreshold(i), boundaries[i]) << i;
    EXPECT_EQ(data.GetStatisticThreshold(3), 3);
    EXPECT_EQ(data.GetColor(3), 14);
    EXPECT_EQ(data.GetCount(), 5);

    const double rt[] = {0.25, 0.5, 2, 4, 100};
    // Range and thresholds are passed as ratios, but the mean as a decimal logarithm: 0.5 stands
    // for the ratio 10 to the power 0.5, about 3.16.
    const ElementalRatioDataColorInfo ratio(c5, 5, 0.01, 100, 0.5, rt);
    EXPECT_EQ(ratio.GetDataThreshold(0), 0.25);
    EXPECT_NEAR(ratio.GetStatisticThreshold(3), std::log10(2.0), 1e-12);
    EXPECT_NEAR(ratio.GetStatisticMin(), -2, 1e-12);
    EXPECT_NEAR(ratio.GetStatisticMax(), 2, 1e-12);
    EXPECT_NEAR(ratio.GetDataMean(), std::sqrt(10.0), 1e-12);
    EXPECT_EQ(ratio.GetStatisticMean(), 0.5);
    // Both conversions are bounded: 0 has no logarithm and gives -100, and a statistic of 400
    // stops at 1e10 instead of overflowing.
    EXPECT_EQ(ratio.DataToStatistic(0), -100);
    EXPECT_EQ(ratio.StatisticToData(400), 1e10);

    const ElementalSDColorInfo sd(c5, 5, 0, 10, 5, 1.5);
    EXPECT_FALSE(sd.HasDataThresholds());
    // Without stored thresholds the boundaries come from mean and deviation: 5 less 2 * 1.5 is 2,
    // and 5 plus 2 * 1.5 is 8.
    EXPECT_EQ(sd.GetStatisticThreshold(0), 2);
    EXPECT_EQ(sd.GetDataThreshold(4), 8);
    const ElementalRatioSDColorInfo rsd(c5, 5, 0.01, 100, 0, 0.5);
    // The boundary lies at 0 + 2 * 0.5 = 1 in logarithms, which is the ratio 10.
    EXPECT_NEAR(rsd.GetDataThreshold(4), 10, 1e-12);
    EXPECT_EQ(rsd.GetStatisticThreshold(0), -1);
    // A range whose ends coincide describes no scale.
    EXPECT_FALSE(ElementalSDColorInfo(c5, 5, 3, 3, 3, 1).IsValid());

    ElementalRatioParameter settings(SV::String("RatioParameter"), -1);
    const auto info = ElementalColorInfo::CreateRatioColorInfo(settings);
    // This scale has 7 as its middle colour, where the display's own tables have 8.
    EXPECT_EQ(info->GetColors(), (std::vector<uint16_t>{10, 7, 12}));
    // The range is in binary logarithms, about -6.64 to 6.64 for the default limit of 100, while
    // the thresholds 0.5 and 2 are plain ratios.
    EXPECT_NEAR(info->GetDataMin(), -std::log2(100.0), 1e-12);
    EXPECT_NEAR(info->GetDataMax(), std::log2(100.0), 1e-12);
    EXPECT_EQ(info->GetDataThreshold(0), 0.5);
    EXPECT_EQ(info->GetDataThreshold(1), 2);
    settings.SetMaxRatio(0);
    EXPECT_FALSE(ElementalColorInfo::CreateRatioColorInfo(settings)->IsValid());
}

TEST(ElementalColor, Builders)
{
    GridDot dot;
    dot.ResizeValues(2);
    dot.GetValues(0).SetNormalized(1);
    dot.GetValues(1).SetNormalized(5);
    // Without statistics every spot is grey, and no scale is described for
    // a method outside 0 ... 2.
    auto d = Display(4, 3);
    EXPECT_EQ(d->BuildGetElementalColor(0)->GetDotColor(&dot, &dot), 8);
    EXPECT_EQ(d->BuildGetStatisticColor(0)->GetDotColor(&dot, &dot), 8);

    ElementalRatioParameter r = d->GetRatioParameter();
    // With client index 1 the second entry is compared with the first, so this dot has the ratio 5
    // / 1 and lies above the threshold 2.
    r.SetClientIndex(1);
    d->SetRatioParameter(r);
    d->SetDataStatisticInfo(Info({0.5, 2}), true); // 0.5 2 | 100
    EXPECT_EQ(d->BuildGetElementalColor(0)->GetDotColor(&dot, &dot), 12);
    // The statistic getter delivers log10 5 to the log-ratio colouring.
    EXPECT_EQ(d->BuildGetStatisticColor(0)->GetDotColor(&dot, &dot), 12);
    // The ratio 1.5 lies between 0.5 and 2 and takes the middle colour. The same builder call
    // reads the dot's new value.
    dot.GetValues(1).SetNormalized(1.5);
    EXPECT_EQ(d->BuildGetStatisticColor(0)->GetDotColor(&dot, &dot), 8);
    // The casts check which class a method selects: thresholds here, deviations for method 1 and a
    // continuous scale for method 2 below.
    EXPECT_NE(std::dynamic_pointer_cast<ElementalRatioDataColorInfo>(d->BuildElementalColorInfo()),
              nullptr);

    ElementalParameter p = d->GetElementalParameter();
    // For a method outside the known ones two builders return null, so callers have to check,
    // while BuildGetElementalColor still returns an object.
    p.SetMethod(3);
    d->SetElementalParameter(p);
    EXPECT_EQ(d->BuildGetStatisticColor(0), nullptr);
    EXPECT_EQ(d->BuildElementalColorInfo(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<StatisticElementalColor>(d->BuildGetElementalColor(0)),
              nullptr);
    p.SetMethod(1);
    d->SetElementalParameter(p);
    EXPECT_NE(std::dynamic_pointer_cast<ElementalRatioSDColorInfo>(d->BuildElementalColorInfo()),
              nullptr);
    p.SetMethod(2);
    d->SetElementalParameter(p);
    EXPECT_NE(std::dynamic_pointer_cast<ContinuousLogRatioColor>(d->BuildGetStatisticColor(0)),
              nullptr);

    // The product's statistics are its decimal log product.
    auto prod = Display(3, 3);
    r = prod->GetRatioParameter();
    r.SetClientIndex(1);
    prod->SetRatioParameter(r);
    double v = 0;
    // The entries are now 1 and 1.5, so the product is 1.5. A return value of 0 means that a value
    // was delivered.
    EXPECT_EQ(prod->BuildGetStatisticValue(0)->GetValue(v, &dot, &dot), 0);
    EXPECT_NEAR(v, std::log10(1.5), 1e-12);

    // The ratio colouring of the analysis module.
    {
        ElementalRatioParameter s(SV::String("RatioParameter"), -1);
        s.SetClientIndex(1);
        // The threshold of -1e300 is so low that none of the ratios below is cut off.
        const RatioCutOff none(std::make_shared<RatioCutOff::ThresholdData>(0, -1e300));
        const auto color = GetElementalColor::CreateGetRatioColor(4, none, none, s);
        // The ratios 0.2, 1.2 and 3 fall below, between and above the thresholds 0.5 and 2, one
        // for each of the three colours.
        dot.GetValues(1).SetNormalized(0.2);
        EXPECT_EQ(color->GetDotColor(&dot, &dot), 10);
        dot.GetValues(1).SetNormalized(1.2);
        EXPECT_EQ(color->GetDotColor(&dot, &dot), 7);
        dot.GetValues(1).SetNormalized(3);
        EXPECT_EQ(color->GetDotColor(&dot, &dot), 12);
    }
}

TEST(ElementalData, EvaluationFileItems)
{
    VexaTest::TempFolder folder("elemental");
    // The settings differ from the defaults, such as a limit of 40 instead of 100, so an item
    // missing from the file would show up after reading.
    auto d = Display(4, 7, 40);
    ElementalParameter p = d->GetElementalParameter();
    p.SetElemental(0x807);
    p.SetMethod(2);
    d->SetElementalParameter(p);
    ElementalRatioParameter r = d->GetRatioParameter();
    r.SetCutOffMethod(2);
    r.SetClientIndex(3);
    d->SetRatioParameter(r);
    d->SetDataStatisticInfo(Info({0.5, 4}), true);
    // An edited threshold tells stored thresholds from ones worked out again while reading. It is
    // set after the statistics, which would overwrite it.
    ASSERT_TRUE(d->SetThreshold(0, 0.2));
    d->SetMaxLevel(1234);
    d->SetExcludeDots(GridDotFilter(0x1100, 0x31));
    ScatterPlotParameter sp = d->GetScatterPlotParameter();
    // The scatter plot has an elemental of its own, and 5 differs from the display's 0x807, so
    // mixing up the two would be noticed.
    sp.SetElemental(5);
    d->SetScatterPlotParameter(sp);
    const std::string path = folder / "display.bin";
    // The display is registered under number 1, and the read below uses the same number to find
    // it.
    ASSERT_EQ(WriteBinary(path, [&](XLoadList* l, short) { l->Registrate(1, d.get()); }),
              XERR_NONE);

    ElementalData back;
    ASSERT_EQ(ReadBinary(path, [&](XLoadList* l, short) { l->Registrate(1, &back); }), XERR_NONE);
    EXPECT_TRUE(back.GetElementalParameter().IsEqual(d->GetElementalParameter()));
    EXPECT_EQ(back.GetRatioParameter().GetMaxRatio(), 40);
    EXPECT_EQ(back.GetRatioParameter().GetCutOffMethod(), 2);
    EXPECT_EQ(back.GetRatioParameter().GetClientIndex(), 3);
    EXPECT_EQ(back.GetScatterPlotParameter().GetElemental(), 5);
    EXPECT_EQ(back.GetMaxLevel(), 1234);
    EXPECT_TRUE(back.GetExcludeDots() == d->GetExcludeDots());
    // The stored 7 colours with their thresholds, not those of the old count.
    EXPECT_EQ(back.GetColorCount(), 7);
    // A new display starts with its own colour count, so the reader has to take over the count
    // before the table and thresholds can fit.
    EXPECT_EQ(back.GetColors(), d->GetColors());
    ExpectNear(Thresholds(back), Thresholds(*d), "read");
    // Statistics are not stored.
    EXPECT_FALSE(back.IsValid());

    // Data without the cut-off method read it as 0.
    auto old = Display(1, 3);
    old->SetRatioParameter(ElementalRatioParameter());
    const std::string oldPath = folder / "old.bin";
    ASSERT_EQ(WriteBinary(oldPath, [&](XLoadList* l, short) { l->Registrate(1, old.get()); }),
              XERR_NONE);
    ElementalData read;
    ASSERT_EQ(ReadBinary(oldPath, [&](XLoadList* l, short) { l->Registrate(1, &read); }),
              XERR_NONE);
    EXPECT_EQ(read.GetRatioParameter().GetCutOffMethod(), 0);
    EXPECT_EQ(read.GetRatioParameter().GetMaxRatio(), 100);

    // Import takes settings and thresholds, not statistics or the level.
    ElementalData imported;
    imported.ImportData(*d);
    EXPECT_TRUE(imported.GetElementalParameter().IsEqual(d->GetElementalParameter()));
    // The source has a level of 1234, so 0 shows that the level was left out.
    EXPECT_EQ(imported.GetMaxLevel(), 0);
    EXPECT_FALSE(imported.IsValid());
    // InitColors must keep the imported thresholds, including the edited 0.2, and not replace them
    // with the defaults of the band.
    imported.InitColors();
    ExpectNear(Thresholds(imported), Thresholds(*d), "imported");

    // A moved display keeps its own selection.
    ElementalData moved(std::move(*d));
    // The comparison uses the display read from the file, since the source has been moved from.
    // Unlike reading and importing, moving takes the statistics along, so the result is valid at
    // once.
    ExpectNear(Thresholds(moved), Thresholds(back), "moved");
    EXPECT_TRUE(moved.IsValid());
}

} // namespace VEXA_UNITY_ID
} // namespace
