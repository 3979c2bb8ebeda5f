// Smoothing and array tools: masks, the binomial, median and least-squares
// filters against SciPy's results on one lane profile (fixtures made by
// data/make_smoothing_fixtures.py), derivatives in closed form, the rolling
// disk, normalising and the extrema.
#include "data1d/tests/data1d_test_util.h"
#include "data1d/tools/array_util.h"
#include "data1d/tools/extrema.h"
#include "data1d/tools/smooth_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using ST = SmoothTools;

// The fixture's vectors by name.
const std::map<std::string, std::vector<double>>& Fixtures()
{
    static const std::map<std::string, std::vector<double>> fixtures = [] {
        const char* names[] = {"input",
                               "binomial_fwhm4",
                               "binomial_fwhm20",
                               "binomial_fwhm133",
                               "median_width5",
                               "median_width41",
                               "savgol_fwhm11_degree2",
                               "savgol_fwhm20_degree4",
                               "savgol_fwhm33_degree3",
                               "quadrat_fwhm10",
                               "disk_radius7",
                               "disk_radius30"};
        std::map<std::string, std::vector<double>> m;
        const auto rows = d1test::ReadFixture("smoothing_fixtures.txt");
        for (size_t i = 0; i < rows.size() && i < std::size(names); ++i)
            m[names[i]] = rows[i];
        return m;
    }();
    return fixtures;
}

const std::vector<double>& Fixture(const std::string& name)
{
    static const std::vector<double> none;
    auto it = Fixtures().find(name);
    EXPECT_NE(it, Fixtures().end()) << "fixture " << name << " missing";
    return it == Fixtures().end() ? none : it->second;
}

// Equal within a tolerance relative to the profile's scale (about 1000):
// 1e-9 absolute is 1e-12 of the peaks.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double tol,
                 const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tol) << what << " at " << i;
}

TEST(SmoothTools, BinomialRowsAndMasks)
{
    // Pascal's rows; masks of 1000 values or more are refused.
    std::vector<double> row;
    ST::PascalschesDreieckReiheMake(row, 5);
    EXPECT_EQ(row, (std::vector<double>{1, 4, 6, 4, 1}));
    ST::PascalschesDreieckReiheMake(row, 0);
    EXPECT_TRUE(row.empty());
    std::vector<double> mask(1000);
    EXPECT_EQ(ST::BinomialFilterMaskeMake(mask.data(), 999), ST::ST_OK);
    EXPECT_TRUE(std::isfinite(mask[499])) << "the widest mask stays finite";
    EXPECT_EQ(ST::BinomialFilterMaskeMake(mask.data(), 1000), ST::ST_TOOWIDE);
    EXPECT_EQ(ST::Error(ST::ST_TOOWIDE).GetXError(), XERR_INPUTLARGE);
    EXPECT_EQ(ST::Error(ST::ST_MEMORY).GetXError(), XERR_MEMORY);
    EXPECT_EQ(ST::Error(ST::ST_TOOSHORT).GetXError(), XERR_NOTPROCESSED);
    EXPECT_EQ(ST::Error(ST::ST_MEDIANSMALL).GetXError(), XERR_FAILED);
}

TEST(SmoothTools, BinomialSmoothingMatchesSciPy)
{
    // Binomial smoothing with mirrored edges is SciPy's convolve1d in mode
    // "reflect" with the normalised binomial mask (to 1e-9 on values up to 1000).
    const std::vector<double>& in = Fixture("input");
    for (int fwhm : {4, 20, 133}) {
        std::vector<double> out;
        ASSERT_EQ(ST::SmoothForPeaksOfFWHM(out, in, fwhm), ST::ST_OK) << fwhm;
        ExpectClose(out, Fixture("binomial_fwhm" + std::to_string(fwhm)), 1e-9,
                    "fwhm " + std::to_string(fwhm));
    }
}

TEST(SmoothTools, BinomialWidthsAndLimits)
{
    // A constant stays constant to the edges; the widest FWHM works, the
    // next is refused; a mask longer than the input is error 3 with the input kept.
    std::vector<double> flat(3000, 7.0), out;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(out, flat, 4), ST::ST_OK);
    ExpectClose(out, flat, 1e-12, "constant");
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(out, flat, ST::GetMaxFWHMFor_SmoothForPeaksOfFWHM()),
              ST::ST_OK);
    ExpectClose(out, flat, 1e-9, "fwhm 1330");
    EXPECT_EQ(ST::SmoothForPeaksOfFWHM(out, flat, 1331), ST::ST_TOOWIDE);
    const std::vector<double> three = {1, 5, 2};
    EXPECT_EQ(ST::SmoothForPeaksOfFWHM(out, three, 4), ST::ST_TOOSHORT);
    EXPECT_EQ(out, three);
    EXPECT_EQ(ST::SmoothForPeaksOfFWHM(out, {}, 4), ST::ST_TOOSHORT);
    // fwhm 2: mask 1 2 1.
    const std::vector<double> spike = {0, 0, 4, 0, 0};
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(out, spike, 2), ST::ST_OK);
    EXPECT_EQ(out, (std::vector<double>{0, 1, 2, 1, 0}));
    std::vector<double> same = spike;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(same, same, 2), ST::ST_OK) << "in place";
    EXPECT_EQ(same, out);
}

TEST(SmoothTools, MedianMatchesSciPyAndRefusesSmallWindows)
{
    // The running median is SciPy's median_filter in mode "nearest"; an even
    // width takes the next odd one; 2 or less is error 5.
    const std::vector<double>& in = Fixture("input");
    std::vector<double> out(in.size());
    for (int width : {4, 5, 41}) {
        ASSERT_EQ(ST::MedianFilter(out.data(), in.data(), long(in.size()), 0, -1, width),
                  ST::ST_OK);
        ExpectClose(out, Fixture("median_width" + std::to_string(width == 4 ? 5 : width)), 0,
                    "width " + std::to_string(width));
    }
    EXPECT_EQ(ST::MedianFilter(out.data(), in.data(), long(in.size()), 0, -1, 2),
              ST::ST_MEDIANSMALL);
    EXPECT_EQ(ST::MedianFilter(out.data(), in.data(), 0, 0, -1, 5), ST::ST_TOOSHORT);
    // Only the range is written.
    std::vector<double> part(in.size(), -1.0);
    ASSERT_EQ(ST::MedianFilter(part.data(), in.data(), long(in.size()), 300, 100, 41), ST::ST_OK);
    EXPECT_EQ(part[99], -1.0);
    EXPECT_EQ(part[301], -1.0);
    EXPECT_EQ(part[200], Fixture("median_width41")[200]);
    EXPECT_EQ(ST::MedianFilter(part.data(), in.data(), 10, 0, -1, 1001), ST::ST_TOOWIDE);
}

TEST(SmoothTools, MedianVariantIsMedianThenBinomial)
{
    // Median of width fwhm / 5, then binomial smoothing at fwhm / 4.
    const std::vector<double>& in = Fixture("input");
    std::vector<double> out, median(in.size()), want;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMMedian(out, in, 80), ST::ST_OK);
    ASSERT_EQ(ST::MedianFilter(median.data(), in.data(), long(in.size()), 0, -1, 16), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(want, median, 20), ST::ST_OK);
    EXPECT_EQ(out, want);
}

TEST(SmoothTools, LocalLeastSquaresMatchesSavitzkyGolay)
{
    // The polynomial fits are Savitzky-Golay filters over 2 trunc(fwhm / 2) + 1
    // samples with the mirrored edges (SciPy's coefficients in "reflect" mode).
    const std::vector<double>& in = Fixture("input");
    struct
    {
        int fwhm, degree;
    } cases[] = {{11, 2}, {20, 4}, {33, 3}};
    for (const auto& c : cases) {
        std::vector<double> out;
        ASSERT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(out, in, c.fwhm, c.degree), ST::ST_OK);
        ExpectClose(
            out,
            Fixture("savgol_fwhm" + std::to_string(c.fwhm) + "_degree" + std::to_string(c.degree)),
            1e-8, "degree " + std::to_string(c.degree));
    }
}

TEST(SmoothTools, LocalFitLimits)
{
    // A parabola comes back exactly at least h samples from the ends; a
    // window as wide as the input is error 3 with the input kept; a FWHM not
    // above the basis count leaves the input.
    std::vector<double> parabola(200), out;
    for (size_t i = 0; i < parabola.size(); ++i)
        parabola[i] = 3.0 * double(i) * double(i) - 40.0 * double(i) + 5;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(out, parabola, 21, 2), ST::ST_OK);
    for (size_t i = 10; i + 10 < parabola.size(); ++i)
        ASSERT_NEAR(out[i], parabola[i], 1e-7 * std::fabs(parabola[i]) + 1e-7) << i;
    const std::vector<double> shortIn = {1, 2, 3, 4, 5};
    EXPECT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(out, shortIn, 10, 2), ST::ST_TOOSHORT);
    EXPECT_EQ(out, shortIn);
    EXPECT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(out, parabola, 3, 2), ST::ST_OK);
    EXPECT_EQ(out, parabola);
    EXPECT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(out, parabola, 21, 6), ST::ST_FAILED);
    EXPECT_EQ(out, parabola);
}

TEST(SmoothTools, ParabolaVariantFitsClampedWindows)
{
    // A parabola over each window clamped to the profile, as numpy's polyfit
    // gives it (centred x).
    const std::vector<double>& in = Fixture("input");
    std::vector<double> out;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMQuadratApprox(out, in, 10), ST::ST_OK);
    ExpectClose(out, Fixture("quadrat_fwhm10"), 1e-8, "fwhm 10");
    std::vector<double> two = {1, 2};
    EXPECT_EQ(ST::SmoothForPeaksOfFWHMQuadratApprox(out, two, 10), ST::ST_FAILED);
    EXPECT_EQ(out, two);
}

TEST(SmoothTools, HeavySmoothingByWidth)
{
    // Up to fwhm 3 the binomial filter alone; above, the sequences of fits.
    const std::vector<double>& in = Fixture("input");
    std::vector<double> heavy, plain, tmp;
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMHeavy(heavy, in, 3), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(plain, in, 3), ST::ST_OK);
    EXPECT_EQ(heavy, plain);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMHeavy(heavy, in, 10), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHM(tmp, in, 2.5), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(plain, tmp, 10, 2), ST::ST_OK);
    EXPECT_EQ(heavy, plain);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMHeavy(heavy, in, 40), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(tmp, in, 10, 2), ST::ST_OK);
    ASSERT_EQ(ST::SmoothForPeaksOfFWHMPolyNApprox(plain, tmp, 40, 2), ST::ST_OK);
    ExpectClose(heavy, plain, 1e-9, "fwhm 40");
}

TEST(ArrayUtil, AveragesAndDerivatives)
{
    // Running means shrink at the ends; derivatives of a line and a parabola
    // are exact, including the four extrapolated values.
    std::vector<double> in = {1, 2, 3, 4, 10}, out;
    ASSERT_EQ(ArrayUtil::AverageSmooth(out, in, 1), XERR_NONE);
    EXPECT_EQ(out, (std::vector<double>{1.5, 2, 3, 17.0 / 3, 7}));
    ASSERT_EQ(ArrayUtil::AverageSmooth(out, in, 0), XERR_NONE);
    EXPECT_EQ(out, in);
    EXPECT_EQ(ArrayUtil::AverageSmooth(out, {}, 2), XERR_NOTPROCESSED);
    std::vector<double> line(10), sq(12);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = double(i);
    for (size_t i = 0; i < sq.size(); ++i)
        sq[i] = 0.5 * double(i) * double(i);
    ASSERT_EQ(ArrayUtil::FirstDerivate(out, line), XERR_NONE);
    EXPECT_EQ(out, std::vector<double>(10, 1.0));
    ASSERT_EQ(ArrayUtil::FirstDerivate(out, sq), XERR_NONE);
    for (size_t i = 0; i < sq.size(); ++i)
        EXPECT_DOUBLE_EQ(out[i], double(i)) << "d/dx of x^2/2 at " << i;
    // (x[i+2] - x[i+1] - x[i-1] + x[i-2]) / 4 of x^2/2 is 3/4 everywhere.
    ASSERT_EQ(ArrayUtil::SecondDerivate(out, sq), XERR_NONE);
    for (size_t i = 0; i < sq.size(); ++i)
        EXPECT_DOUBLE_EQ(out[i], 0.75) << i;
    EXPECT_EQ(ArrayUtil::FirstDerivate(out, {1, 2, 3}), XERR_NOTPROCESSED);
}

TEST(ArrayUtil, RollingDiskMatchesAGreyOpening)
{
    // The rolling disk background is SciPy's grey opening with the half
    // circle as non-flat element; it never lies above the data.
    const std::vector<double>& in = Fixture("input");
    for (long r : {7L, 30L}) {
        std::vector<double> disk, out;
        ASSERT_EQ(ArrayUtil::MakeHalfCircle(disk, r), XERR_NONE);
        ASSERT_EQ(ArrayUtil::RollingDiskBkg(out, in, disk), XERR_NONE);
        ExpectClose(out, Fixture("disk_radius" + std::to_string(r)), 1e-9,
                    "radius " + std::to_string(r));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_LE(out[i], in[i] + 1e-9) << i;
    }
    std::vector<double> disk;
    ASSERT_EQ(ArrayUtil::MakeHalfCircle(disk, 2), XERR_NONE);
    ASSERT_EQ(disk.size(), 4u);
    EXPECT_DOUBLE_EQ(disk[1], std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(disk[2], 2.0);
    EXPECT_EQ(ArrayUtil::MakeHalfCircle(disk, 0), XERR_NOTPROCESSED);
    std::vector<double> out;
    ASSERT_EQ(ArrayUtil::RollingDiskBkg(out, in, {}), XERR_NONE);
    EXPECT_EQ(out, in) << "an empty disk leaves the data";
}

TEST(ArrayUtil, NormaliseStretchAndLocalDeviation)
{
    // Onto [0, 1] and back; a constant cannot be normalised.
    std::vector<double> in = {2, 4, 6}, out, back;
    ASSERT_EQ(ArrayUtil::DoubleArrayNormalize(out, in), XERR_NONE);
    EXPECT_EQ(out, (std::vector<double>{0, 0.5, 1}));
    ASSERT_EQ(ArrayUtil::DoubleArrayStretch(back, out, 2, 6), XERR_NONE);
    EXPECT_EQ(back, in);
    EXPECT_EQ(ArrayUtil::DoubleArrayNormalize(out, {3, 3}), XERR_INPUTSMALL);
    EXPECT_EQ(ArrayUtil::DoubleArrayNormalize(out, {}), XERR_INPUTSMALL);
    EXPECT_EQ(ArrayUtil::DoubleArrayStretch(out, in, 1, 1), XERR_INPUTSMALL);
    std::vector<double> data(50, 5.0), ref(50, 2.0);
    EXPECT_EQ(ArrayUtil::LocalStdDeviation(out, data, ref, 4), 1);
    ExpectClose(out, std::vector<double>(50, 3.0), 1e-12, "constant deviation");
    EXPECT_EQ(ArrayUtil::LocalStdDeviation(out, {5, 1}, {1, 1}, 4), 0);
    EXPECT_EQ(out, (std::vector<double>{4, 0})) << "square roots are taken on failure too";
}

TEST(Extrema, LocalExtremaAndEnds)
{
    // Minima, maxima, plateaus and range ends in index order.
    struct Case
    {
        std::vector<double> v;
        unsigned long flags;
        long first, last;
        std::vector<std::pair<long, long>> want; // index, kind
    } cases[] = {
        {{3, 1, 2}, 0x2c, 0, -1, {{0, 0x28}, {1, 4}, {2, 0x28}}},
        {{1, 1, 1}, 4 | 1, 0, -1, {}},
        {{5, 3, 3, 5}, 4 | 1, 0, -1, {{1, 4}, {2, 4}}},
        {{5, 3, 3, 5}, 4, 0, -1, {}},
        {{0, 2, 0, 3, 0}, 8, 0, -1, {{1, 8}, {3, 8}}},
        {{0, 2, 0, 3, 0}, 8, 4, 2, {{3, 8}}},
        {{0, 2, 0}, 8, 1, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<IndexDoublePoint> out;
        const int n = findExtrema(out, c.v.data(), long(c.v.size()), c.flags, c.first, c.last);
        EXPECT_EQ(size_t(n), c.want.size());
        ASSERT_EQ(out.size(), c.want.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].index, c.want[i].first);
            EXPECT_EQ(out[i].kind, c.want[i].second);
            EXPECT_EQ(out[i].value, c.v[size_t(out[i].index)]);
        }
    }
}

TEST(Extrema, AbsoluteExtremum)
{
    // The first smallest or largest value; none for an empty array.
    const std::vector<double> v = {4, 1, 7, 1, 7};
    std::vector<IndexDoublePoint> out;
    EXPECT_EQ(findAbsoluteExtremum(out, v.data(), 5, 4, 0, -1), 1);
    EXPECT_EQ(out[0].index, 1);
    EXPECT_EQ(findAbsoluteExtremum(out, v.data(), 5, 8, 0, -1), 2);
    EXPECT_EQ(out[1].index, 2);
    EXPECT_EQ(findAbsoluteExtremum(out, v.data(), 5, 0, 3, 4), 3);
    EXPECT_EQ(out[2].index, 3) << "no kind: the first index";
    EXPECT_EQ(out[2].kind, 0);
    EXPECT_EQ(findAbsoluteExtremum(out, v.data(), 0, 4, 0, -1), 3) << "nothing appended";
    EXPECT_EQ(out.size(), 3u);
}

} // namespace
