/*
 * Evaluates normal densities and solves linear systems by elimination and back-substitution.
 * Eliminate brings the caller's rows to upper triangular form, then BackStep finds the unknowns
 * from the last one upwards. GaussApprox samples its curves, builds the normal equations for their
 * areas and passes them to GaussAlg. The solvers overwrite the coefficients, and after a failure
 * result may be partly written.
 */
#include "base/geometry/gauss_util.h"

#include <cmath>
#include <utility>
#include <vector>

namespace GaussUtil {

namespace {

// An absolute limit, not scaled to the coefficients: a system whose entries are all about 1e-11 is
// refused even if it is regular.
constexpr double kPivotTolerance = 1e-10;

// Forward elimination with partial pivoting; false when a pivot is too small.
bool Eliminate(double** rows, int n)
{
    // The last column has nothing below its diagonal, so its pivot is not tested here; BackStep
    // does that.
    for (int c = 0; c < n - 1; ++c) {
        int best = c;
        double bestAbs = std::fabs(rows[c][c]);
        for (int r = c + 1; r < n; ++r) {
            const double a = std::fabs(rows[r][c]);
            if (a > bestAbs) {
                best = r;
                bestAbs = a;
            }
        }
        // Only the pointers move, so the caller sees its rows in a new order. The unknowns belong
        // to columns and keep their numbers.
        if (best != c) std::swap(rows[best], rows[c]);
        const double* pivotRow = rows[c];
        const double pivot = pivotRow[c];
        if (std::fabs(pivot) < kPivotTolerance) return false;
        for (int r = c + 1; r < n; ++r) {
            double* row = rows[r];
            const double f = row[c] / pivot;
            // Runs to n inclusive to carry the right-hand side along.
            for (int j = c + 1; j <= n; ++j)
                row[j] -= pivotRow[j] * f;
            row[c] = 0.0;
        }
    }
    return true;
}

// One back-substitution step for unknown i; false when the diagonal is too small.
bool BackStep(double** rows, int n, int i, double* result)
{
    const double d = rows[i][i];
    if (std::fabs(d) < kPivotTolerance) return false;
    // Correct only when the unknowns above i are solved already: each step moves its unknown's
    // share to the right-hand side of the rows before it.
    result[i] = rows[i][n] / d;
    for (int j = 0; j < i; ++j)
        rows[j][n] -= rows[j][i] * result[i];
    return true;
}

} // namespace

double GaussFunc(double mean, double deviation, double x)
{
    const double t = (x - mean) / deviation;
    // deviation is a divisor and must not be zero. With deviation 1 the value at the mean is about
    // 0.3989.
    return std::exp(-0.5 * t * t) / (deviation * 2.506628274631);
}

int GaussAlg(double** rows, int n, double* result)
{
    if (n <= 0) return -1;
    if (!Eliminate(rows, n)) return -1;
    for (int i = n - 1; i >= 0; --i)
        if (!BackStep(rows, n, i, result)) return -1;
    return 0;
}

int GaussAlgOnlyLast(double** rows, int n, double* result)
{
    if (n <= 0) return -1;
    if (!Eliminate(rows, n)) return -1;
    // After elimination the last row holds one unknown, so a single step solves it.
    return BackStep(rows, n, n - 1, result) ? 0 : -1;
}

int GaussApprox(double* values, uint32_t count, double* means, double* deviations, int n,
                double* areas)
{
    if (n <= 0) return -1;
    // Each curve sampled once; the normal equations then need only dot products.
    std::vector<double> g(static_cast<size_t>(n) * count);
    for (int i = 0; i < n; ++i)
        for (uint32_t k = 0; k < count; ++k)
            g[static_cast<size_t>(i) * count + k] = GaussFunc(means[i], deviations[i], k);
    std::vector<double> storage(static_cast<size_t>(n) * (n + 1), 0.0);
    std::vector<double*> rows(n);
    for (int i = 0; i < n; ++i)
        rows[i] = &storage[static_cast<size_t>(i) * (n + 1)];
    for (int i = 0; i < n; ++i) {
        const double* gi = g.data() + static_cast<size_t>(i) * count;
        // The matrix is symmetric: only the part from the diagonal on is summed, then mirrored.
        for (int j = i; j < n; ++j) {
            const double* gj = g.data() + static_cast<size_t>(j) * count;
            double s = 0.0;
            for (uint32_t k = 0; k < count; ++k)
                s += gi[k] * gj[k];
            rows[i][j] = s;
            rows[j][i] = s;
        }
        double b = 0.0;
        for (uint32_t k = 0; k < count; ++k)
            b += gi[k] * values[k];
        rows[i][n] = b;
    }
    // With count 0 the sums are all zero and the pivot test returns -1.
    return GaussAlg(rows.data(), n, areas);
}

} // namespace GaussUtil
