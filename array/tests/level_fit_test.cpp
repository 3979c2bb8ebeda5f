// The two-component fit of level histograms: components recovered from
// seeded synthetic histograms, the same iterations and values as a numpy
// transcript of the fit, the falling activity table, flat steps of the
// table, too few levels, cancellation, and the background level of a grid
// area on an image.

#include "array/quantify/histogram_gauss_fit.h"
#include "array/tests/array_test_util.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

// n samples of a normal distribution (Box-Muller over the seeded
// generator), each counted at the level floor(value), kept inside the range.
double Normal(Random& random)
{
    const double pi = 3.14159265358979323846;
    const double u1 = (double(random.Next()) + 1) / 4294967297.0;
    const double u2 = double(random.Next()) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * pi * u2);
}

void AddNormal(std::vector<int32_t>& counts, Random& random, int n, double mean, double sd)
{
    for (int i = 0; i < n; ++i) {
        const double v = std::floor(mean + sd * Normal(random));
        const int32_t level = int32_t(std::clamp(v, 0.0, double(counts.size() - 1)));
        ++counts[size_t(level)];
    }
}

struct Synthetic
{
    uint32_t seed;
    int nA;
    double meanA, sdA;
    int nB;
    double meanB, sdB;
};

const Synthetic kSynthetic[] = {
    {3, 60000, 40, 6, 20000, 160, 15},
    {11, 30000, 70, 9, 30000, 190, 12},
    {29, 80000, 25.5, 4, 5000, 120, 20},
};

std::vector<int32_t> Histogram(const Synthetic& s)
{
    std::vector<int32_t> counts(256, 0);
    Random random(s.seed);
    AddNormal(counts, random, s.nA, s.meanA, s.sdA);
    AddNormal(counts, random, s.nB, s.meanB, s.sdB);
    return counts;
}

TEST(LevelFit, RecoversBothComponents)
{
    // Seeded two-normal histograms give back their components: means
    // within half a level, deviations within 5 %, the weights their counts.
    for (const Synthetic& s : kSynthetic) {
        SCOPED_TRACE("seed " + std::to_string(s.seed));
        const std::vector<int32_t> counts = Histogram(s);
        HistogramGaussFit fit;
        fit.Init(counts.data(), nullptr, 256);
        const int32_t n = fit.Iterate(100, nullptr);
        EXPECT_LT(n, 100) << "converges";
        EXPECT_NEAR(fit.GetA().mean, s.meanA, 0.5);
        EXPECT_NEAR(fit.GetB().mean, s.meanB, 0.5);
        EXPECT_NEAR(fit.GetA().deviation, s.sdA, 0.05 * s.sdA);
        EXPECT_NEAR(fit.GetB().deviation, s.sdB, 0.05 * s.sdB);
        EXPECT_NEAR(fit.GetA().weight, s.nA, 0.01 * s.nA);
        EXPECT_NEAR(fit.GetB().weight, s.nB, 0.02 * s.nA);
    }
}

TEST(LevelFit, SameAsNumpyTranscript)
{
    // A numpy transcript of the same binned hard EM takes as many
    // iterations and ends within 1e-12 of every value: on the synthetic
    // histograms, with a curved activity table and with one with flat steps.
    TempDir dir;
    struct Case
    {
        const char* what;
        std::vector<int32_t> counts;
        std::vector<double> activity; // empty: the levels
    };
    std::vector<Case> cases;
    for (const Synthetic& s : kSynthetic)
        cases.push_back({"synthetic", Histogram(s), {}});
    std::vector<double> curved(256), steps(256);
    for (int i = 0; i < 256; ++i) {
        curved[size_t(i)] = 1000 * std::log1p(i / 40.0);
        steps[size_t(i)] = std::floor(i / 3.0) * 2.5;
    }
    cases.push_back({"curved", Histogram(kSynthetic[0]), curved});
    cases.push_back({"flat steps", Histogram(kSynthetic[1]), steps});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream text;
        text.precision(17);
        for (int32_t v : c.counts)
            text << v << ' ';
        text << '\n';
        if (c.activity.empty()) text << "-";
        for (double v : c.activity)
            text << v << ' ';
        text << '\n';
        const std::string path = dir / "h.txt";
        VexaTest::WriteFile(path, text.str());
        const auto rows = Rows(RunScript("level_fit.py", path));
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 7u);

        HistogramGaussFit fit;
        fit.Init(c.counts.data(), c.activity.empty() ? nullptr : c.activity.data(), 256);
        const int32_t n = fit.Iterate(100, nullptr);
        EXPECT_EQ(n, std::stoi(rows[0][0])) << "iterations";
        const double ours[6] = {fit.GetA().weight, fit.GetA().mean, fit.GetA().deviation,
                                fit.GetB().weight, fit.GetB().mean, fit.GetB().deviation};
        for (int k = 0; k < 6; ++k) {
            const double theirs = std::stod(rows[0][size_t(k) + 1]);
            EXPECT_NEAR(ours[k], theirs, 1e-12 * std::max(1.0, std::fabs(theirs))) << "value " << k;
            EXPECT_TRUE(std::isfinite(ours[k])) << "value " << k;
        }
    }
}

TEST(LevelFit, FallingActivityMakesHighLevelsTheBackground)
{
    // With an activity that falls with the level, component A (the low
    // activity) lies on the high levels.
    const std::vector<int32_t> counts = Histogram(kSynthetic[0]);
    std::vector<double> falling(256);
    for (int i = 0; i < 256; ++i)
        falling[size_t(i)] = 255.0 - i;
    HistogramGaussFit fit;
    fit.Init(counts.data(), falling.data(), 256);
    fit.Iterate(100, nullptr);
    EXPECT_LT(fit.GetA().mean, fit.GetB().mean);
    EXPECT_NEAR(fit.GetA().weight, kSynthetic[0].nB, 0.02 * kSynthetic[0].nB)
        << "the signal levels of low activity";
}

TEST(LevelFit, FlatStepsGiveAFiniteThreshold)
{
    // Regression: neighbouring levels of equal activity make bins of zero
    // width; they are left out of the deviations instead of dividing by 0.
    const std::vector<int32_t> counts = Histogram(kSynthetic[1]);
    std::vector<double> steps(256);
    for (int i = 0; i < 256; ++i)
        steps[size_t(i)] = std::floor(i / 2.0);
    HistogramGaussFit fit;
    fit.Init(counts.data(), steps.data(), 256);
    fit.Iterate(100, nullptr);
    EXPECT_TRUE(std::isfinite(fit.GetA().mean + 2 * fit.GetA().deviation));
    EXPECT_TRUE(std::isfinite(fit.GetB().deviation));
    EXPECT_NEAR(fit.GetA().mean, kSynthetic[1].meanA / 2, 1.0);
}

TEST(LevelFit, TooFewLevelsAndRepeatedIterations)
{
    // Fewer than three levels in use: both components hold all counts at
    // the mean activity with deviation 0, and nothing iterates. A fit that
    // has converged returns 0 when iterated again.
    std::vector<int32_t> two(16, 0);
    two[4] = 30;
    two[9] = 10;
    HistogramGaussFit fit;
    fit.Init(two.data(), nullptr, 16);
    EXPECT_EQ(fit.Iterate(100, nullptr), 0);
    EXPECT_EQ(fit.GetA().weight, 40);
    EXPECT_DOUBLE_EQ(fit.GetA().mean, (4 * 30 + 9 * 10) / 40.0);
    EXPECT_EQ(fit.GetA().deviation, 0);
    EXPECT_EQ(fit.GetB().mean, fit.GetA().mean);

    std::vector<int32_t> none(8, 0);
    fit.Init(none.data(), nullptr, 8);
    EXPECT_EQ(fit.Iterate(10, nullptr), 0);
    EXPECT_EQ(fit.GetA().weight, 0);

    const std::vector<int32_t> counts = Histogram(kSynthetic[0]);
    fit.Init(counts.data(), nullptr, 256);
    ASSERT_LT(fit.Iterate(100, nullptr), 100);
    const HistogramGaussFit::Component a = fit.GetA();
    EXPECT_EQ(fit.Iterate(100, nullptr), 0);
    EXPECT_EQ(fit.GetA(), a);
}

class BkgLevel : public imagetest::RawDataTest
{
};

TEST_F(BkgLevel, ThresholdOfTheGridArea)
{
    // The background level of a 16-bit image's grid area: background noise
    // around 300 (deviation 8) with bright spots; inside the corners only.
    SV::TestSupport::EnsureApplication();
    const int32_t w = 160, h = 120;
    std::vector<uint16_t> values(size_t(w) * size_t(h));
    Random random(17);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool spot = (x / 10) % 3 == 1 && (y / 10) % 3 == 1;
            const double level =
                std::floor((spot ? 2500 : 300) + (spot ? 120 : 8) * Normal(random));
            // Outside the grid area: levels the fit must not see.
            values[size_t(y) * size_t(w) + size_t(x)] = uint16_t(x >= 150 ? 3900 : level);
        }
    GrayScaleData image;
    SmartImageFileAccess a = Image("bkg.raw", Header(w, h, 16), imagetest::Words(values));
    ASSERT_EQ(image.LoadRawData(a), XERR_NONE);
    const auto raw = image.GetImageRawData();
    ASSERT_TRUE(raw);
    const SV::T_POINT<int32_t> corners[4] = {{0, 0}, {0, h - 1}, {149, h - 1}, {149, 0}};
    CalcBkgDeviation calc;
    const double level = calc.Estimate(*raw, corners, 2.0);
    const double activity300 = raw->GetLevelActivity(300);
    const double step = raw->GetLevelActivity(301) - activity300;
    EXPECT_NEAR(calc.GetFit().GetA().mean, activity300, 0.5 * std::fabs(step) + 1e-9);
    EXPECT_NEAR(level, calc.GetFit().GetA().mean + 2 * calc.GetFit().GetA().deviation, 1e-9);
    EXPECT_NEAR(calc.GetFit().GetA().deviation, 8 * std::fabs(step), 0.05 * 8 * std::fabs(step));
    EXPECT_EQ(calc.GetCounts()[3900], 0) << "levels outside the corners are not counted";
}

} // namespace VEXA_UNITY_ID
} // namespace
