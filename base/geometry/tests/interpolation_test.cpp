/*
 * Checks interpolation, resampling, curve fitting and root finding with small inputs whose results
 * can be worked out by hand. Resampling works on caller-owned buffers, so filler values show which
 * elements were written. The one-to-one compression is compared with a plain loop kept here as its
 * reference. The fits share one data set, so the parabola fit and the general fit with basis
 * functions must agree on the same coefficients. Failing inputs are checked by their error codes.
 */
#include "base/geometry/interpolation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(Interpolation, LinearFormsAndRounding)
{
    EXPECT_DOUBLE_EQ(LinearDouble(0, 10, 0, 100, 2.5), 25);
    EXPECT_EQ(LinearInt(0, 10, 0, 100, 2.5), 25);
    EXPECT_EQ(LinearInt(0, 10, 0, -100, 2.5), -24) << "0.5 added, then truncated toward zero";
    EXPECT_DOUBLE_EQ(LinearDPoint(DPoint(1, 1), DPoint(3, 5), 2), 3);
    // log10(100) = 2 on the scale 0..3 mapped to 0..300.
    EXPECT_EQ(LinearLog(0, 3, 0, 300, 100), 200);
    // Zero and negative arguments give the fixed value -100 instead of minus infinity or NaN.
    EXPECT_EQ(LogDouble(0), -100);
    EXPECT_EQ(LogDouble(-5), -100);
    EXPECT_NEAR(ExpDouble(2), 100, 1e-12);
    // Regression: exp(x ln 10) gave 100.00000000000007 for 2, and label
    // loops stepping by it missed their last label.
    for (int e = -22; e <= 22; ++e)
        EXPECT_EQ(ExpDouble(e), std::stod("1e" + std::to_string(e))) << e;
    EXPECT_DOUBLE_EQ(ExpDouble(0.5), std::sqrt(10.0));
    // Beyond the exact powers up to 22 the result is compared with a tolerance of a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(ExpDouble(100), 1e100);
    // The last argument is a distance from the first point, not a fraction: 2.5 of length 5 is
    // halfway, (1.5, 2), which rounds to (2, 2).
    EXPECT_EQ(LinearPoint(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(3, 4), 2.5),
              SV::T_POINT<short>(2, 2));
    EXPECT_EQ(LinearPoint(SV::T_POINT<short>(7, 7), SV::T_POINT<short>(7, 7), 1),
              SV::T_POINT<short>(7, 7))
        << "coincident points give the first point, not a division by zero";
    double a[] = {1, 2, 4, 8, 16};
    // The pointer must stand on the centre sample with neighbours on both sides. Here the first
    // difference is 8 - 2 = 6, and the second form combines the outer and inner neighbours without
    // the centre value 4.
    EXPECT_EQ(abl_1(a + 2), 6);
    EXPECT_EQ(abl_2(a + 2), 1 - 2 - 8 + 16);
}

TEST(Interpolation, NormalizeIndexRange)
{
    struct Case
    {
        int32_t count, first, last, wantFirst, wantLast;
    };
    // A negative last index stands for the end of the data, so 3..-1 becomes 3..9. In 12..5 the 12
    // is limited to 9 and the ends are then put in order, giving 5..9.
    const Case cases[] = {
        {10, 3, -1, 3, 9},
        {10, 12, 5, 5, 9},
        {10, -4, 3, 0, 3},
        {10, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        // Normalize changes its arguments, so copies are passed and the case keeps the original
        // range for the failure text.
        int32_t f = c.first, l = c.last;
        Normalize(c.count, f, l);
        EXPECT_EQ(f, c.wantFirst) << c.first << ".." << c.last;
        EXPECT_EQ(l, c.wantLast) << c.first << ".." << c.last;
    }
}

TEST(Interpolation, ExpandAndCompressResampling)
{
    // Expansion runs in place: the first 2 elements are the source and the buffer must have room
    // for all 3 results. The huge filler would spoil the result if it were read as a source value.
    std::vector<double> v = {1, 3, -1e100};
    ExpandInterpol(v.data(), 3, 2, 1);
    EXPECT_EQ(v, (std::vector<double>{1, 2, 3}));
    // The previous call overwrote the source, so it has to be set again.
    v = {1, 3, -1e100};
    ExpandInterpol(v.data(), 3, 2, 2);
    EXPECT_EQ(v, (std::vector<double>{2, 4, 6}));
    // 3 values to 7: positions i·2/6 → 0, 1/3, 2/3, 1, 4/3, 5/3, 2.
    v = {0, 3, 9, 0, 0, 0, 0};
    ExpandInterpol(v.data(), 7, 3, 1);
    const double want[] = {0, 1, 2, 3, 5, 7, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(v[i], want[i], 1e-12) << i;
    v = {5, 0, 0, 0};
    ExpandInterpol(v.data(), 4, 1, 2);
    EXPECT_EQ(v, (std::vector<double>{10, 10, 10, 10})) << "one value fills every position";
    v = {1, 2, 3};
    ExpandInterpol(v.data(), 2, 3, 10);
    EXPECT_EQ(v, (std::vector<double>{10, 20, 3})) << "no resampling when m >= n";

    double src[] = {1, 2, 4};
    double dst[3] = {0, 0, -7};
    // Each of the 2 targets averages 1.5 source values, then multiplies by 3: (1 + 0.5 * 2) / 1.5
    // * 3 = 4 and (0.5 * 2 + 4) / 1.5 * 3 = 10.
    CompressInterpol(dst, src, 2, 3, 3);
    EXPECT_NEAR(dst[0], 4, 1e-12);
    EXPECT_NEAR(dst[1], 10, 1e-12);
    EXPECT_EQ(dst[2], -7) << "no output beyond n";
}

// The resampling walk as written for every pair of counts: the plain
// reference of the one-to-one form.
void WalkedCompress(double* dst, const double* src, int32_t n, int32_t m, double factor)
{
    // The weights are whole numbers: each target takes m units and each source value supplies n.
    // With n = 2 and m = 3 the first target takes 2 units of the first value and 1 unit of the
    // second. 64 bits keep the sums of counts from overflowing.
    int64_t capacity = m;
    double sum = 0.0;
    int32_t j = 0;
    for (int32_t i = 0; i < m && j < n; ++i) {
        const double v = src[i];
        // The comparison is strict, so a source value that exactly fills the target also closes
        // it.
        if (n < capacity) {
            sum += n * v;
            capacity -= n;
        } else {
            dst[j++] = (capacity * v + sum) / m * factor;
            // The units left over from this value start the next target. With n equal to m nothing
            // is left, yet 0 * v is still NaN for an infinite or NaN v, and -0.0 for a negative
            // one. The next target therefore depends on its predecessor, and a one-to-one form has
            // to reproduce that.
            sum = (n - capacity) * v;
            capacity += m - n;
        }
    }
}

TEST(Interpolation, CompressOneToOneEqualsTheWalkBitForBit)
{
    // As many targets as sources (a lane as long as its samples): seeded
    // values with negative zeros, infinities and NaN, into another array
    // and in place, equal the walk's values bit for bit.
    uint32_t seed = 7u;
    for (int32_t n : {1, 2, 3, 40, 1001})
        for (double factor : {1.0, 40.0 / 41.0, 3.0}) {
            std::vector<double> src(static_cast<size_t>(n));
            for (double& v : src) {
                // Unsigned arithmetic wraps by definition, so the sequence is the same on every
                // run.
                seed = seed * 1664525u + 1013904223u;
                v = seed % 9 == 0    ? -0.0
                    : seed % 31 == 0 ? -std::numeric_limits<double>::infinity()
                    : seed % 37 == 0 ? std::nan("")
                                     : double(int32_t(seed)) / 333.0;
            }
            // The filler 5.0 in the separate target makes an element that was never written show
            // up.
            std::vector<double> want(src.size()), got(src.size(), 5.0), inPlace = src;
            WalkedCompress(want.data(), src.data(), n, n, factor);
            CompressInterpol(got.data(), src.data(), n, n, factor);
            CompressInterpol(inPlace.data(), inPlace.data(), n, n, factor);
            for (size_t i = 0; i < src.size(); ++i) {
                // Bits are compared because NaN never equals itself and -0.0 equals 0.0, so a
                // plain comparison would reject the former and miss the sign of the latter.
                EXPECT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i])) << i;
                EXPECT_EQ(std::bit_cast<uint64_t>(inPlace[i]), std::bit_cast<uint64_t>(want[i]))
                    << i;
            }
        }
}

TEST(Interpolation, ParabolaFits)
{
    double a, b, c;
    // The points lie on y = x² + 1, so the fit is exact: a = 1, b = 0, c = 1.
    const std::vector<DPoint> pts = {{0, 1}, {1, 2}, {2, 5}};
    ASSERT_EQ(QuadratApprox(a, b, c, pts), XERR_NONE);
    EXPECT_NEAR(a, 1, 1e-12);
    EXPECT_NEAR(b, 0, 1e-12);
    EXPECT_NEAR(c, 1, 1e-12);
    // Fewer than three points are reported as not processed, whereas three points at one x are
    // accepted for processing and fail.
    EXPECT_EQ(QuadratApprox(a, b, c, std::vector<DPoint>{{0, 1}, {1, 2}}), XERR_NOTPROCESSED);
    EXPECT_EQ(QuadratApprox(a, b, c, std::vector<DPoint>{{1, 1}, {1, 2}, {1, 3}}), XERR_FAILED);

    // Least squares over 4 points; normal equations solved by hand:
    // points (0,0),(1,1),(2,1),(3,3) give a = 0.25, b = 0.15, c = 0.15.
    std::vector<DPoint> four = {{0, 0}, {1, 1}, {2, 1}, {3, 3}};
    ASSERT_EQ(QuadratApprox(a, b, c, four, true), XERR_NONE);
    EXPECT_NEAR(a, 0.25, 1e-12);
    EXPECT_NEAR(b, 0.15, 1e-12);
    EXPECT_NEAR(c, 0.15, 1e-12);
    EXPECT_NEAR(four[3].Y(), 0.25 * 9 + 0.45 + 0.15, 1e-12) << "y replaced by the fit";

    double ys[] = {9, 0, 1, 1, 3, 9};
    // The array index serves as x. The limits 4 and 1 are given in reverse and still select
    // indices 1 to 4, so the values 0, 1, 1, 3 sit at x = 1..4.
    ASSERT_EQ(QuadratApprox(a, b, c, ys, 6, 4, 1, true), XERR_NONE);
    // The same points shifted by one in x: a = 0.25, b = 0.15 - 0.5, c = 0.25 - 0.15 + 0.15.
    EXPECT_NEAR(a, 0.25, 1e-12);
    EXPECT_NEAR(b, -0.35, 1e-12);
    EXPECT_NEAR(c, 0.25, 1e-12);
    EXPECT_EQ(ys[0], 9) << "outside the range nothing is replaced";
    EXPECT_EQ(ys[5], 9);
    // The two codes differ by cause: an array of 2 values is not processed, while a range of 2
    // values within a longer array fails.
    EXPECT_EQ(QuadratApprox(a, b, c, ys, 2, 0, 1), XERR_NOTPROCESSED);
    EXPECT_EQ(QuadratApprox(a, b, c, ys, 6, 2, 3), XERR_FAILED) << "two points in the range";
}

// Constant basis function: the argument is ignored, and its coefficient is the constant term.
double One(double)
{
    return 1;
}
double Ident(double x)
{
    return x;
}
double Square(double x)
{
    return x * x;
}

TEST(Interpolation, GeneralApproxMatchesParabola)
{
    const BasisFunction basis[] = {One, Ident, Square};
    std::vector<double> coeffs;
    const std::vector<double> ys = {0, 1, 1, 3};
    // The last index 100 is limited to the end of the data. Coefficients come in the order of the
    // basis, constant first, which is the reverse of a, b, c above.
    ASSERT_EQ(GeneralApprox(coeffs, 3, ys, basis, 0, 100), XERR_NONE);
    ASSERT_EQ(coeffs.size(), 3u);
    EXPECT_NEAR(coeffs[0], 0.15, 1e-12);
    EXPECT_NEAR(coeffs[1], 0.15, 1e-12);
    EXPECT_NEAR(coeffs[2], 0.25, 1e-12);
    EXPECT_EQ(GeneralApprox(coeffs, 0, ys, basis, 0, 3), XERR_FAILED);
    EXPECT_EQ(GeneralApprox(coeffs, 3, ys, basis, 2, 3), XERR_FAILED);
    EXPECT_EQ(GeneralApprox(coeffs, 1, ys, basis, -2, 3), XERR_FAILED)
        << "a range before the array is refused, not read";

    std::vector<double> p = {7};
    // The three coefficients are appended behind the existing 7, highest power first, and the
    // return value is the number added.
    EXPECT_EQ(MakeParabelFromThreePoints(DPoint(0, 1), DPoint(1, 2), DPoint(2, 5), p), 3);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[1], 1, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-12);
    EXPECT_NEAR(p[3], 1, 1e-12);
    // Three points at one x return -3, but three elements are appended all the same, so the size
    // grows from 4 to 7.
    EXPECT_EQ(MakeParabelFromThreePoints(DPoint(1, 1), DPoint(1, 2), DPoint(1, 5), p), -3);
    EXPECT_EQ(p.size(), 7u);
}

TEST(Interpolation, QuadraticAndCubicRoots)
{
    double x1 = 0, x2 = 0;
    // With a positive leading coefficient the larger root comes first: (3 + 1) / 2 = 2, then (3 -
    // 1) / 2 = 1.
    EXPECT_EQ(QuadraticEquation(1, -3, 2, x1, x2), 2);
    EXPECT_DOUBLE_EQ(x1, 2);
    EXPECT_DOUBLE_EQ(x2, 1);
    EXPECT_EQ(QuadraticEquation(1, 2, 1, x1, x2), 1);
    EXPECT_DOUBLE_EQ(x1, -1);
    // A leading coefficient of 0 yields no root, even though 2x + 1 = 0 has one.
    EXPECT_EQ(QuadraticEquation(0, 2, 1, x1, x2), 0);
    EXPECT_EQ(QuadraticEquation(1, 0, 1, x1, x2), 0);

    struct Case
    {
        std::vector<double> c;
        std::vector<double> roots;
    };
    // Coefficients run from x³ down to the constant. Roots are compared by index, so their order
    // counts, and a repeated root is listed once.
    const Case cases[] = {
        {{1, -6, 11, -6}, {3, 1, 2}},
        // One real root (positive discriminant): x³ + x - 2 = (x - 1)(x² + x + 2).
        {{1, 0, 1, -2}, {1}},
        // 2x³ - 4x² + 2x - 4 = 2(x - 2)(x² + 1).
        {{2, -4, 2, -4}, {2}},
        // Double root: (x - 1)²(x + 2) = x³ - 3x + 2.
        {{1, 0, -3, 2}, {1, -2}},
        // Triple root: (x - 2)³.
        {{1, -6, 12, -8}, {2}},
    };
    for (const Case& c : cases) {
        std::vector<double> roots;
        EXPECT_EQ(CubicEquation(c.c, &roots), int(c.roots.size()));
        ASSERT_EQ(roots.size(), c.roots.size());
        for (size_t i = 0; i < roots.size(); ++i) {
            EXPECT_FALSE(std::isnan(roots[i]));
            EXPECT_NEAR(roots[i], c.roots[i], 1e-9) << "root " << i << " of case " << c.c[3];
        }
    }
    // The root list is optional; a null pointer still gets the count.
    EXPECT_EQ(CubicEquation({1, -6, 11, -6}, nullptr), 3);
}

TEST(Interpolation, MatrixAllocation)
{
    double** m = NewMatrix(3);
    // The last row and column are used, so both dimensions must really hold 3 elements. The size
    // is passed again on release because the pointer carries none.
    m[2][2] = 4;
    EXPECT_EQ(m[2][2], 4);
    DeleteMatrix(m, 3);
}

} // namespace
