// The peak model of the QRV finders and the QRV band finder: a Gaussian's
// noise and amplitude (A / e) in closed form, the residual as a divisor,
// the analysis cleared by every border change; bands between significant
// minima of the heavily smoothed profile, wide and high enough above the
// noise, split at the valleys between neighbours.
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/qrv/peak_ex.h"
#include "lanefind/qrv/peak_searcher_qrv.h"
#include "lanefind/tests/finder_test_util.h"

#include "data1d/peak/peak_list.h"
#include "data1d/tools/array_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

IndexDoublePoint At(long index)
{
    IndexDoublePoint p;
    p.index = index;
    return p;
}

std::vector<double> Derivative(const std::vector<double>& v)
{
    std::vector<double> d;
    EXPECT_EQ(ArrayUtil::FirstDerivate(d, v), XERR_NONE);
    return d;
}

const auto kFlat = [](double) { return 0.0; };

TEST(PeakEx, AGaussianInClosedForm)
{
    // Height A = 100 at 100, sigma 8, white noise of sigma 2: the steepest
    // slopes lie at one sigma, the amplitude from them is A / e, the
    // residual against the noiseless curve the noise.
    const double sigma = 8, A = 100;
    const findtest::Gauss g{100, sigma, A * sigma * 2.5066282746310002};
    const std::vector<double> clean = findtest::Profile(201, {g}, kFlat);
    const std::vector<double> noisy = findtest::Profile(201, {g}, kFlat, 2.0, 21);
    PeakEx peak(At(0), At(200));
    peak.AnalysePeak(noisy, Derivative(clean), clean, PeakEx::ZeroBaseline);
    peak.EstimateAmplitude();
    EXPECT_TRUE(peak.Has(PeakEx::HasMaximum | PeakEx::HasRise | PeakEx::HasFall |
                         PeakEx::HasResidual | PeakEx::HasBaseline | PeakEx::HasAmplitude));
    EXPECT_EQ(peak.SteepestRise.index, 92);
    EXPECT_EQ(peak.SteepestFall.index, 108);
    EXPECT_NEAR(peak.Amplitude, A / std::exp(1.0), 0.01 * A);
    EXPECT_NEAR(peak.Residual, 2.0, 0.2);
    EXPECT_DOUBLE_EQ(peak.ShapeWidth, 2 / (16 * 1.414214));
    EXPECT_DOUBLE_EQ(peak.Offset, peak.Maximum.value - peak.Amplitude);
    EXPECT_NEAR(peak.GetMeanHeight(), g.area / 201, 0.5) << "zero baseline: the mean over the peak";
    EXPECT_TRUE(peak.IsPeakShaped());

    // On a sloped line the baseline runs from end to end.
    const std::vector<double> sloped = findtest::Profile(201, {g}, [](double x) { return 10 + x; });
    PeakEx onLine(At(40), At(160));
    onLine.AnalysePeak(sloped, Derivative(sloped), sloped, 0);
    EXPECT_NEAR(onLine.BaseAtMaximum.value, 10.0 + double(onLine.Maximum.index), 1e-6)
        << "the line through the ends at the maximum";
    EXPECT_NEAR(onLine.GetMeanHeight(), g.area / 121, 0.01);
    EXPECT_EQ(onLine.Residual, 1e-10) << "the profile is its own reference: the smallest divisor";
}

TEST(PeakEx, MeasurementsAndBorderChanges)
{
    // One to three samples: no residual, 1e10 as a divisor.
    const std::vector<double> v = {1, 2, 3, 2, 1, 1, 1, 1};
    PeakEx small(At(1), At(3));
    small.AnalysePeak(v, Derivative(v), v, 0);
    EXPECT_EQ(small.Residual, 1e10);
    EXPECT_FALSE(small.Has(PeakEx::HasResidual));
    // A flat peak: everything at its start, the smallest residual.
    const std::vector<double> flat(20, 4.0);
    PeakEx plain(At(5), At(12));
    plain.AnalysePeak(flat, Derivative(flat), flat, 0);
    EXPECT_EQ(plain.Residual, 1e-10);
    EXPECT_EQ(plain.Maximum.index, 5);
    EXPECT_EQ(plain.SteepestRise.index, 5);
    EXPECT_EQ(plain.SteepestFall.index, 5);
    // Rise and fall at one index: no shape width, the amplitude kept.
    plain.Amplitude = 7;
    plain.Offset = 3;
    plain.EstimateAmplitude();
    EXPECT_EQ(plain.ShapeWidth, 0.0);
    EXPECT_EQ(plain.Amplitude, 7);
    EXPECT_EQ(plain.Offset, 3);
    EXPECT_FALSE(plain.Has(PeakEx::HasAmplitude));
    // Borders clamped into the profile.
    PeakEx wide(At(-5), At(50));
    wide.AnalysePeak(flat, Derivative(flat), flat, 0);
    EXPECT_EQ(wide.Start(), 0);
    EXPECT_EQ(wide.End(), 19);

    // Shrinking clears the analysis: an amplitude is not estimated then.
    const std::vector<double> g = findtest::Profile(81, {{40, 5, 500}}, kFlat);
    PeakEx peak(At(10), At(70));
    peak.AnalysePeak(g, Derivative(g), g, PeakEx::ZeroBaseline);
    ASSERT_EQ(peak.SteepestRise.index, 35);
    peak.ShrinkToSlopes(2.0);
    EXPECT_EQ(peak.Start(), 30) << "40 + 2 (35 - 40)";
    EXPECT_EQ(peak.End(), 50);
    EXPECT_EQ(peak.State & PeakEx::AnalysisBits, 0u);
    peak.EstimateAmplitude();
    EXPECT_FALSE(peak.Has(PeakEx::HasAmplitude));
    peak.GrowToSlopes(3.0);
    EXPECT_EQ(peak.Start(), 25);
    EXPECT_EQ(peak.End(), 55);
    peak.State |= PeakEx::Doubtful;
    peak.CentreAt(20.4);
    EXPECT_EQ(peak.Start(), 4) << "width 31 kept: trunc(20.4 - 15.5)";
    EXPECT_EQ(peak.End(), 35);
    EXPECT_TRUE(peak.State & PeakEx::Doubtful) << "the marks stay";
    peak.MoveStartBy(2);
    peak.MoveEndBy(-3);
    EXPECT_EQ(peak.Start(), 6);
    EXPECT_EQ(peak.End(), 32);

    // Made at a position: the height is all of its mean height.
    const PeakEx made(10.5, 2, 5);
    EXPECT_EQ(made.Start(), 8);
    EXPECT_EQ(made.End(), 13);
    EXPECT_EQ(made.GetMeanHeight(), 2);
    EXPECT_EQ(made.Residual, 1e100);
    const auto copy = made.CopyShared();
    EXPECT_EQ(copy->GetCentre(), 10.5);
}

TEST(PeakSearcherQRV, BandsBetweenSignificantMinima)
{
    // Four spots over a sloped, noisy background, handed over as the
    // profile's baseline: the mean height is taken above a zero line.
    const std::vector<findtest::Gauss> spots = {
        {80, 5, 1500}, {170, 6, 2500}, {260, 4, 1200}, {350, 7, 3000}};
    const auto background = [](double x) { return 30 - 0.02 * x; };
    const std::vector<double> p = findtest::Profile(440, spots, background, 0.8, 4);
    std::vector<double> base(440);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = background(double(i));
    PeakSearchInfo_QRV info(6, 3, 5);
    PeakList bands;
    ASSERT_EQ(info.SearchPeaksInRange(p, &base, SV::T_RANGE<int32_t>(100, 120), bands), XERR_NONE);
    ASSERT_EQ(bands.size(), spots.size()) << "the range is not used";
    for (size_t i = 0; i < spots.size(); ++i) {
        const Peak& b = bands.GetPeakAt(PeakIndex(i));
        EXPECT_LE(b.GetStart(), spots[i].centre - 2 * spots[i].sigma) << "band " << i;
        EXPECT_GE(b.GetEnd(), spots[i].centre + 2 * spots[i].sigma) << "band " << i;
        EXPECT_EQ(b.GetThreshold(), 0.0);
    }
    // Neighbouring bands meet at the first valley after a band's middle.
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands.GetPeakAt(PeakIndex(i)).GetStart(),
                  bands.GetPeakAt(PeakIndex(i - 1)).GetEnd() + 1);
    // Noise over the background alone: no band.
    PeakList none;
    const std::vector<double> noise = findtest::Profile(440, {}, background, 0.8, 4);
    ASSERT_EQ(info.SearchPeaksInRange(noise, &base, SV::T_RANGE<int32_t>(0, -1), none), XERR_NONE);
    EXPECT_EQ(none.size(), 0u);
    // Too short for the smoothing: not processed.
    EXPECT_EQ(info.SearchPeaksInRange({1, 2, 3}, nullptr, SV::T_RANGE<int32_t>(0, -1), none),
              XERR_NOTPROCESSED);
    std::vector<double> shortBase(10, 0.0);
    EXPECT_EQ(info.SearchPeaksInRange(p, &shortBase, SV::T_RANGE<int32_t>(0, -1), none),
              XERR_NOTPROCESSED);
}

TEST(PeakSearcherQRV, FactorsAndTouchingBands)
{
    // Factors 2 and 5: both tests use 2.
    const std::vector<double> two = findtest::Profile(
        240, {{105, 6, 2000}, {135, 6, 2000}}, [](double) { return 0.0; }, 0.3, 9);
    PeakSearchInfo_QRV info(4, 2, 5);
    const auto searcher = std::dynamic_pointer_cast<PeakSearcher_QRV>(info.CreatePeakSearcher());
    ASSERT_TRUE(searcher);
    EXPECT_EQ(searcher->GetFactorForRecognizingPeaks(), 5);
    PeakList pair;
    ASSERT_EQ(searcher->SearchPeaks(two, nullptr, SV::T_RANGE<int32_t>(0, -1), pair), XERR_NONE);
    EXPECT_EQ(searcher->GetFactorForRecognizingPeaks(), 2);
    // Two touching spots with a dip between them: the first ends before
    // the dip, the second starts at it.
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair.GetPeakAt(1).GetStart(), pair.GetPeakAt(0).GetEnd() + 1);
    EXPECT_NEAR(pair.GetPeakAt(1).GetStart(), 120, 2);
}

TEST(PeakSearcherQRV, SignificantMinimaAndLocalNoise)
{
    // The noise at a sample, or around it where it is 0.
    const std::vector<double> N = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(PeakSearcher_QRV::LocalNoise(N, 3, 2), 8);
    EXPECT_DOUBLE_EQ(PeakSearcher_QRV::LocalNoise(N, 2, 2), 4) << "(0 + 4 + 0) / 2, times 2";
    EXPECT_DOUBLE_EQ(PeakSearcher_QRV::LocalNoise(N, 0, 1), 4) << "out to the right alone";
    EXPECT_EQ(PeakSearcher_QRV::LocalNoise(std::vector<double>(30, 0.0), 15, 3), 1e-100);

    // Minima that differ from a neighbour by more than the noise.
    const auto e = [](long index, double value, long kind) {
        IndexDoublePoint p;
        p.index = index;
        p.value = value;
        p.kind = kind;
        return p;
    };
    const std::vector<IndexDoublePoint> extrema = {
        e(0, 1, EXTREMUM_END_MINIMUM), e(3, 5, EXTREMUM_MAXIMUM), e(5, 4.5, EXTREMUM_MINIMUM),
        e(7, 5.2, EXTREMUM_MAXIMUM),   e(9, 0, EXTREMUM_MINIMUM), e(11, 3, EXTREMUM_END_MAXIMUM)};
    const std::vector<double> noise(12, 1.0);
    const std::vector<IndexDoublePoint> kept =
        PeakSearcher_QRV::SelectSignificantMinima(extrema, EXTREMA_MINIMA, noise, 1);
    ASSERT_EQ(kept.size(), 2u) << "the shallow minimum at 5 is dropped";
    EXPECT_EQ(kept[0].index, 0);
    EXPECT_EQ(kept[1].index, 9);
    EXPECT_TRUE(
        PeakSearcher_QRV::SelectSignificantMinima({extrema[0]}, EXTREMA_MINIMA, noise, 1).empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
