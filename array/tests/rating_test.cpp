// Position ratings against R and a closed form: the general transformation
// of seeded weighted pairs equals lm(cbind(mx, my) ~ ex + ey, weights = w)
// within 1e-9, and the similarity transformation the weighted Procrustes
// fit written with complex numbers (m = z e + t, z = sum w (m - m̄)
// conj(e - ē) / sum w |e - ē|²).
#include "array/quantify/array_rating.h"
#include "array/tests/array_test_util.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using Point = ArrayRating::Point;

// Checks the weighted-pair accumulator against two independent answers. Four seeded sets of pairs
// are kept in memory and also written to files, which one R run fits. Each set is then added once
// to a fresh accumulator, and those same sums yield both the general solution, compared with R,
// and the similarity, compared with a complex-number fit computed here.
TEST(ArrayRatingFits, GeneralAgainstRLmAndSimilarityAgainstProcrustes)
{
    VexaTest::TempFolder folder("rating_lm");
    Random random(7979);
    struct Pair
    {
        Point e, m;
        double w;
    };
    std::vector<std::vector<Pair>> trials(4);
    std::string args;
    for (size_t t = 0; t < trials.size(); ++t) {
        std::string text;
        // Gives 6, 36, 66 and 96 pairs, so even the smallest set overdetermines the three
        // coefficients per output coordinate.
        const int n = 6 + 30 * int(t);
        for (int i = 0; i < n; ++i) {
            const Point e(random.Below(2000) - 300, random.Below(1500));
            // Runs from a = 1, b = -0.03 in trial 0 to a = 1.03, b = 0.03 in trial 3.
            const double a = 1.0 + 0.01 * double(t), b = 0.02 * double(t) - 0.03;
            // The fixed 0.97 in y and the added noise keep the pairs from fitting exactly; with an
            // exact fit the weights would not affect the result.
            const Point m(int32_t(a * e.X() - b * e.Y() + 40 + random.Below(9)),
                          int32_t(b * e.X() + 0.97 * e.Y() - 25 + random.Below(9)));
            const double w = 0.25 + random.Below(1000) / 250.0;
            trials[t].push_back({e, m, w});
            char line[128];
            // Seventeen significant digits bring a double back unchanged, so R works with the same
            // weights.
            std::snprintf(line, sizeof line, "%d %d %d %d %.17g\n", e.X(), e.Y(), m.X(), m.Y(), w);
            text += line;
        }
        const std::string path = folder / ("pairs" + std::to_string(t) + ".txt");
        ASSERT_TRUE(VexaTest::WriteFile(path, text));
        args += " '" + path + "'";
    }
    std::vector<std::vector<double>> lm;
    for (const auto& row : Rows(RunScript("rating_lm.R", args))) {
        // Dropping the tag in row[0] makes the first number coefficient 0. Result t is taken to
        // belong to file t.
        if (row[0] != "G") continue;
        lm.emplace_back();
        for (size_t k = 1; k < row.size(); ++k)
            lm.back().push_back(std::stod(row[k]));
    }
    ASSERT_EQ(lm.size(), trials.size()) << "R (Rscript) must be installed";
    for (size_t t = 0; t < trials.size(); ++t) {
        ArrayRating::CalcRatingLinear sums;
        for (const Pair& p : trials[t])
            sums.Add(p.e, p.m, p.w);
        LinXForm form;
        ASSERT_TRUE(sums.SolveGeneral(form));
        const double* g = form.GetMatrix();
        // R's order: c a b, g d e; ours: a b c, d e g.
        const double want[6] = {lm[t][1], lm[t][2], lm[t][0], lm[t][4], lm[t][5], lm[t][3]};
        // The tolerance is relative above 1 and absolute below: 4e-8 for a shift of 40, 1e-9 for a
        // slope of 0.03.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(g[k], want[k], 1e-9 * std::max(1.0, std::fabs(want[k])))
                << "trial " << t << " coefficient " << k;

        std::complex<double> em(0, 0), mm(0, 0);
        double W = 0;
        for (const Pair& p : trials[t]) {
            em += p.w * std::complex<double>(p.e.X(), p.e.Y());
            mm += p.w * std::complex<double>(p.m.X(), p.m.Y());
            W += p.w;
        }
        em /= W;
        mm /= W;
        std::complex<double> num(0, 0);
        double den = 0;
        for (const Pair& p : trials[t]) {
            const std::complex<double> de = std::complex<double>(p.e.X(), p.e.Y()) - em;
            const std::complex<double> dm = std::complex<double>(p.m.X(), p.m.Y()) - mm;
            num += p.w * dm * std::conj(de);
            den += p.w * std::norm(de);
        }
        // The shift carries the weighted centroid em exactly onto mm.
        const std::complex<double> z = num / den, shift = mm - z * em;
        const LinXForm similarity = sums.GetSimilarity();
        const double* s = similarity.GetMatrix();
        // Multiplying by z written as a real matrix: x' = Re z · x - Im z · y, y' = Im z · x + Re
        // z · y, plus the shift.
        const double procrustes[6] = {z.real(), -z.imag(), shift.real(),
                                      z.imag(), z.real(),  shift.imag()};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(s[k], procrustes[k], 1e-9 * std::max(1.0, std::fabs(procrustes[k])))
                << "trial " << t << " similarity coefficient " << k;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
