/*
 * Checks the normal density, the linear equation solver built on elimination, and the fit that
 * finds the areas of overlapping curves from samples. The solver takes an augmented matrix as an
 * array of row pointers, with the right side in the last column, and reports 0 on success or -1
 * for a singular system. The fit uses the same return values. Expected numbers come from small
 * systems solved by hand and from curves whose areas are known beforehand.
 */
#include "base/geometry/gauss_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Augmented matrix helper: rows of n + 1 doubles and their pointer array.
struct System
{
    std::vector<std::vector<double>> data;
    // These pointers lead into the buffers held by data, so rows of data must not be resized
    // afterwards. A copied System would still point into the original.
    std::vector<double*> rows;
    explicit System(std::vector<std::vector<double>> d) : data(std::move(d))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
};

TEST(GaussFunc, NormalDensityValues)
{
    // 1/sqrt(2 pi) and symmetry about the mean.
    EXPECT_NEAR(GaussUtil::GaussFunc(0, 1, 0), 0.3989422804014327, 1e-12);
    EXPECT_DOUBLE_EQ(GaussUtil::GaussFunc(5, 2, 7), GaussUtil::GaussFunc(5, 2, 3));
    // exp(-0.5) / (2 sqrt(2 pi)) computed independently.
    EXPECT_NEAR(GaussUtil::GaussFunc(5, 2, 7), 0.12098536225957168, 1e-12);
    EXPECT_NEAR(GaussDistribution().CalcValue(0), 0.3989422804014327, 1e-12);
    // The arguments are factor, mean and deviation. At the mean the density is 1 / (2 · sqrt(2π))
    // = 0.1995, times 3.
    EXPECT_NEAR(GaussDistribution(3, 1, 2).CalcValue(1), 3 * 0.19947114020071635, 1e-12);
}

TEST(GaussAlg, SolvesPivotsAndRejectsSingular)
{
    struct Case
    {
        std::vector<std::vector<double>> m;
        int rc;
        std::vector<double> x;
    };
    // Two equal rows have no unique solution, hence -1 and an empty list of unknowns; the loop
    // below then compares nothing.
    const Case cases[] = {
        {{{2, 1, 5}, {1, 3, 10}}, 0, {1, 3}},
        // Zero in the first pivot position: rows must be exchanged.
        {{{0, 1, 2}, {1, 0, 3}}, 0, {3, 2}},
        {{{1, 2, 3}, {1, 2, 3}}, -1, {}},
        {{{4, 8}}, 0, {2}},
        {{{1, 1, 1, 6}, {0, 2, 5, -4}, {2, 5, -1, 27}}, 0, {5, 3, -2}},
    };
    for (const Case& c : cases) {
        System s(c.m);
        // The fill value is far from each solution, so an unknown that was not written fails the
        // comparison.
        std::vector<double> x(c.m.size(), 1e100);
        ASSERT_EQ(GaussUtil::GaussAlg(s.rows.data(), int(c.m.size()), x.data()), c.rc);
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(x[i], c.x[i], 1e-12) << "unknown " << i;
    }
}

TEST(GaussAlg, OnlyLastWritesOnlyTheLastUnknown)
{
    // The same system as the last case above, so the third unknown is known to be -2.
    System s({{1, 1, 1, 6}, {0, 2, 5, -4}, {2, 5, -1, 27}});
    std::vector<double> x(3, 1e100);
    ASSERT_EQ(GaussUtil::GaussAlgOnlyLast(s.rows.data(), 3, x.data()), 0);
    EXPECT_NEAR(x[2], -2, 1e-12);
    EXPECT_EQ(x[0], 1e100) << "only the last unknown is computed";
    EXPECT_EQ(x[1], 1e100);
}

TEST(GaussApprox, RecoversAreasOfKnownCurves)
{
    // One curve: mean 10, deviation 2, 21 samples of 3·g(k).
    std::vector<double> v(21);
    for (int k = 0; k < 21; ++k)
        v[k] = 3 * GaussUtil::GaussFunc(10, 2, k);
    // Mean and deviation are given to the fit and only the area is sought. It starts at 0, so the
    // 3 must come from the fit.
    double mean = 10, dev = 2, area = 0;
    ASSERT_EQ(GaussUtil::GaussApprox(v.data(), 21, &mean, &dev, 1, &area), 0);
    EXPECT_NEAR(area, 3, 1e-9);

    // Two overlapping curves with deterministic noise of ±0.002 around a peak of ~0.5.
    const int count = 60;
    double means[2] = {20, 28}, devs[2] = {3, 4}, areas[2];
    std::vector<double> w(count);
    uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the noise is the same in every
        // run and the tolerance cannot fail by chance. The term runs from -1000 to 1000, times
        // 2e-6.
        state = state * 1103515245u + 12345u;
        const double noise = (int((state >> 16) % 2001) - 1000) * 2e-6;
        w[k] = 4 * GaussUtil::GaussFunc(20, 3, k) + 2.5 * GaussUtil::GaussFunc(28, 4, k) + noise;
    }
    ASSERT_EQ(GaussUtil::GaussApprox(w.data(), count, means, devs, 2, areas), 0);
    // The noise keeps the areas from being exact, which is why 0.02 is allowed here against 1e-9
    // for the clean curve.
    EXPECT_NEAR(areas[0], 4, 0.02);
    EXPECT_NEAR(areas[1], 2.5, 0.02);

    EXPECT_EQ(GaussUtil::GaussApprox(w.data(), 0, means, devs, 2, areas), -1)
        << "no samples give a singular system";
}

} // namespace
