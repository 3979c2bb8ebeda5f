/*
 * Interpolates between points, resamples arrays of values, fits curves by least squares and solves
 * quadratic and cubic equations. The fits collect sums over their samples and hand the normal
 * equations to GaussUtil::GaussAlg, turning its failure into an XERROR. The overloads with replace
 * fit first and overwrite the ordinates only when the fit succeeded. ExpandInterpol and
 * CompressInterpol change the number of values using integer weights. CubicEquation falls back on
 * QuadraticEquation when the cubic term is missing.
 */
#include "base/geometry/interpolation.h"

#include "base/geometry/gauss_util.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <new>
#include <utility>

double LinearDouble(double x1, double x2, double y1, double y2, double x)
{
    // x1 and x2 must differ. An x outside them is accepted and continues the line.
    return (x - x1) * (y2 - y1) / (x2 - x1) + y1;
}

int LinearInt(double x1, double x2, double y1, double y2, double x)
{
    return static_cast<int>(LinearDouble(x1, x2, y1, y2, x) + 0.5);
}

int LinearLog(double l1, double l2, double y1, double y2, double x)
{
    // l1 and l2 are logarithms already; only x is converted here.
    const double l = LogDouble(x);
    return static_cast<int>((l - l1) * (y2 - y1) / (l2 - l1) + y1 + 0.5);
}

double LinearDPoint(const DPoint& p1, const DPoint& p2, double x)
{
    return (p2.Y() - p1.Y()) * (x - p1.X()) / (p2.X() - p1.X()) + p1.Y();
}

SV::T_POINT<short> LinearPoint(const SV::T_POINT<short>& p1, const SV::T_POINT<short>& p2, double d)
{
    const short dx = static_cast<short>(p2.X() - p1.X());
    const short dy = static_cast<short>(p2.Y() - p1.Y());
    const double e = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (e == 0.0) return p1; // coincident points have no direction
    // The point at distance d from p1 towards p2: from (0,0) to (10,0), d = 3 gives (3,0). A d
    // above e lies beyond p2. floor(v + 0.5) rounds to the nearest integer for negative
    // coordinates too.
    const double x = std::floor((p1.X() * (e - d) + p2.X() * d) / e + 0.5);
    const double y = std::floor((p1.Y() * (e - d) + p2.Y() * d) / e + 0.5);
    return SV::T_POINT<short>(static_cast<short>(static_cast<int32_t>(x)),
                              static_cast<short>(static_cast<int32_t>(y)));
}

double LogDouble(double x)
{
    // Zero and negative arguments share the fixed result -100, so callers never see NaN or minus
    // infinity for them.
    return x < 1e-10 ? -100.0 : std::log10(x);
}

double ExpDouble(double x)
{
    // Whole powers exactly: exp(2 ln 10) is 100.00000000000007, which made
    // label loops stepping by it miss their last label.
    if (x == std::trunc(x) && std::fabs(x) <= 22) {
        // Powers of ten up to 10^22 are exact in a double, so the product has no rounding error. A
        // negative exponent is rounded once, in the division.
        double p = 1.0;
        for (int i = int(std::fabs(x)); i > 0; --i)
            p *= 10.0;
        return x < 0 ? 1.0 / p : p;
    }
    return std::pow(10.0, x);
}

// Difference of the two neighbours, not halved, so twice the slope on a straight line. p must have
// a readable element on each side.
double abl_1(double* p)
{
    return p[1] - p[-1];
}

// Zero on a straight line; for y = x² it gives 4 - 1 - 1 + 4 = 6, three times the second
// derivative. p needs two readable elements on each side.
double abl_2(double* p)
{
    return p[-2] - p[-1] - p[1] + p[2];
}

// Stretches the first m values over n positions in the same array, which must have room for n. The
// end values stay at the ends, and all results are multiplied by factor. With n = 5 and m = 3, the
// values a, b, c become a, (a+b)/2, b, (b+c)/2, c.
void ExpandInterpol(double* values, int32_t n, int32_t m, double factor)
{
    if (n < 1 || m < 1) return;
    // Nothing to stretch: the first n values are only scaled.
    if (m >= n) {
        for (int32_t i = 0; i < n; ++i)
            values[i] *= factor;
        return;
    }
    if (m == 1) {
        // A single value fills every position; no neighbour to read.
        const double v = values[0] * factor;
        for (int32_t i = 0; i < n; ++i)
            values[i] = v;
        return;
    }
    // From the end to the front with integer weights, so that writing in place
    // never overwrites a value still to be read.
    int64_t wa = 0, wb = n - 1;
    int32_t k = m - 1;
    const double div = n - 1;
    // wa and wb weight the sources k-1 and k and add up to n - 1 throughout. Each target moves m -
    // 1 units from wb to wa; when wb would run out, k steps to the previous source.
    for (int32_t i = n - 1; i >= 1; --i) {
        values[i] = (wa * values[k - 1] + wb * values[k]) * factor / div;
        if (wb > m - 1) {
            wb -= m - 1;
            wa += m - 1;
        } else {
            --k;
            wa += m - n;
            wb += n - m;
        }
    }
    // k has come down to 0, and the first value has not been scaled yet because the loop ends at
    // 1.
    values[0] = values[k] * factor;
}

// Reduces m source values to n targets, each a weighted mean of the sources it covers, times
// factor. If n exceeds m or a count is below 1, dst stays untouched.
void CompressInterpol(double* dst, double* src, int32_t n, int32_t m, double factor)
{
    if (n < 1 || m < 1 || n > m) return;
    if (n == m) {
        // One source value to each target: target j is (n v_j + 0 v_(j-1))
        // / m times the factor, as the walk below computes it (the second
        // term, 0 or -0, decides the sign of a zero), without the walk's
        // running state. The source may be the target.
        const double whole = double(n), total = double(m);
        double before = 0.0; // the walk's sum before its first target
        int32_t j = 0;
#if defined(__SSE2__)
        // Two targets at a time; each lane divides on its own, exactly as
        // the scalar steps below.
        const __m128d w = _mm_set1_pd(whole), t = _mm_set1_pd(total), f = _mm_set1_pd(factor);
        const __m128d zero = _mm_setzero_pd();
        __m128d previous = zero; // the two sources before (the first target has none: 0)
        for (; j + 2 <= n; j += 2) {
            const __m128d v = _mm_loadu_pd(src + j);
            // The shuffle pairs the upper lane of previous with the lower lane of v, which gives
            // each lane the source just before its own. v was loaded before the store, so dst may
            // equal src.
            const __m128d b = _mm_mul_pd(zero, _mm_shuffle_pd(previous, v, 1));
            _mm_storeu_pd(dst + j, _mm_mul_pd(_mm_div_pd(_mm_add_pd(_mm_mul_pd(w, v), b), t), f));
            previous = v;
        }
        // Hands the last source handled in pairs on to the scalar loop, which takes the remaining
        // target when n is odd.
        if (j > 0) before = 0.0 * _mm_cvtsd_f64(_mm_unpackhi_pd(previous, previous));
#endif
        for (; j < n; ++j) {
            const double v = src[j];
            dst[j] = (whole * v + before) / total * factor;
            before = 0.0 * v;
        }
        return;
    }
    int64_t capacity = m;
    double sum = 0.0;
    int32_t j = 0;
    for (int32_t i = 0; i < m && j < n; ++i) {
        const double v = src[i];
        // Each source brings n units and each target takes m; capacity is what the current target
        // still lacks. A source that fills the target is split, its rest starting the next sum.
        // With n = 2 and m = 3 the targets are (2·v0 + v1)/3 and (v1 + 2·v2)/3.
        if (n < capacity) {
            sum += n * v;
            capacity -= n;
        } else {
            dst[j++] = (capacity * v + sum) / m * factor;
            sum = (n - capacity) * v;
            capacity += m - n;
        }
    }
}

void Normalize(int32_t count, int32_t& first, int32_t& last)
{
    // Here -1 stands for the last index and must be resolved before the swap, which would
    // otherwise take it for a start: first 5, last -1, count 10 gives 5 to 9. count must be at
    // least 1 for a usable range.
    if (last == -1) last = count - 1;
    if (last < first) std::swap(first, last);
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    if (last < 0) last = 0;
    if (first > count - 1) first = count - 1;
}

namespace {

// Accumulates the normal equations of the parabola fit.
struct ParabolaSums
{
    double s[5] = {0, 0, 0, 0, 0}; // sums of x^0 .. x^4
    double t[3] = {0, 0, 0};       // sums of y·x^0 .. y·x^2

    void Add(double x, double y)
    {
        const double x2 = x * x;
        s[0] += 1;
        s[1] += x;
        s[2] += x2;
        s[3] += x2 * x;
        s[4] += x2 * x2;
        t[0] += y;
        t[1] += y * x;
        t[2] += y * x2;
    }

    XERROR Solve(double& a, double& b, double& c) const
    {
        double m[3][4];
        for (int r = 0; r < 3; ++r) {
            // Entry (r, q) is the sum of x^(r+q), which is why five sums fill all nine places. The
            // matrix is a local copy because GaussAlg works in place.
            for (int q = 0; q < 3; ++q)
                m[r][q] = s[r + q];
            m[r][3] = t[r];
        }
        double* rows[3] = {m[0], m[1], m[2]};
        double sol[3];
        if (GaussUtil::GaussAlg(rows, 3, sol) != 0) return XERR_FAILED;
        // The unknowns are ordered by rising power, so the constant comes first. After a failure
        // a, b and c are not touched.
        c = sol[0];
        b = sol[1];
        a = sol[2];
        return XERR_NONE;
    }
};

} // namespace

XERROR QuadratApprox(double& a, double& b, double& c, const std::vector<DPoint>& points)
{
    // Three points are the minimum, but they must also differ in x: x = 2 three times passes here
    // and fails at a pivot, giving XERR_FAILED.
    if (points.size() < 3) return XERR_NOTPROCESSED;
    ParabolaSums sums;
    for (const DPoint& p : points)
        sums.Add(p.X(), p.Y());
    return sums.Solve(a, b, c);
}

XERROR QuadratApprox(double& a, double& b, double& c, std::vector<DPoint>& points, bool replace)
{
    const XERROR e = QuadratApprox(a, b, c, static_cast<const std::vector<DPoint>&>(points));
    if (e == XERR_NONE && replace)
        for (DPoint& p : points)
            p.Y() = (a * p.X() + b) * p.X() + c;
    return e;
}

XERROR QuadratApprox(double& a, double& b, double& c, const double* ys, int32_t n, int32_t first,
                     int32_t last)
{
    if (n < 3) return XERR_NOTPROCESSED;
    Normalize(n, first, last);
    ParabolaSums sums;
    for (int32_t i = first; i <= last; ++i)
        sums.Add(i, ys[i]);
    return sums.Solve(a, b, c);
}

XERROR QuadratApprox(double& a, double& b, double& c, double* ys, int32_t n, int32_t first,
                     int32_t last, bool replace)
{
    const XERROR e = QuadratApprox(a, b, c, static_cast<const double*>(ys), n, first, last);
    if (e == XERR_NONE && replace) {
        // The fit normalised its own copies of first and last, so the range has to be worked out
        // again for writing.
        Normalize(n, first, last);
        for (int32_t i = first; i <= last; ++i)
            ys[i] = (a * i + b) * i + c;
    }
    return e;
}

XERROR GeneralApprox(std::vector<double>& coeffs, int m, const std::vector<double>& ys,
                     const BasisFunction* basis, int32_t first, int32_t last)
{
    if (m <= 0) return XERR_FAILED;
    try {
        // Happens before the range check, so coeffs has m entries even when the fit then fails.
        coeffs.resize(m);
        // A last beyond the data is cut to the final index. Empty ys give -1 and thus XERR_FAILED
        // below.
        const int64_t bound = std::min<int64_t>(last, int64_t(ys.size()) - 1);
        // A range starting before the array, or holding no sample, cannot be fitted.
        if (first < 0 || bound < first) return XERR_FAILED;
        const size_t count = size_t(bound - first + 1);
        std::vector<double> values(size_t(m) * count);
        // Each basis function is evaluated once per sample and kept as a row of count values. Its
        // argument is the index in ys, not the distance from first.
        for (int r = 0; r < m; ++r)
            for (size_t k = 0; k < count; ++k)
                values[r * count + k] = basis[r](double(first + int64_t(k)));
        std::vector<double> storage(size_t(m) * (m + 1));
        std::vector<double*> rows(m);
        const double* y = ys.data() + first;
        for (int r = 0; r < m; ++r) {
            rows[r] = &storage[size_t(r) * (m + 1)];
            const double* vr = &values[r * count];
            for (int s = 0; s < m; ++s) {
                const double* vs = &values[s * count];
                double d = 0.0;
                for (size_t k = 0; k < count; ++k)
                    d += vr[k] * vs[k];
                rows[r][s] = d;
            }
            double d = 0.0;
            for (size_t k = 0; k < count; ++k)
                d += vr[k] * y[k];
            rows[r][m] = d;
        }
        return GaussUtil::GaussAlg(rows.data(), m, coeffs.data()) == 0 ? XERR_NONE : XERR_FAILED;
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
}

// Appends a, b, c of y = ax² + bx + c to coeffs without clearing it: (0,1), (1,2), (2,5) append 1,
// 0, 1. Two points with the same x make the system singular; three zeros are then appended and -3
// is returned, so the list grows by three either way.
int MakeParabelFromThreePoints(const DPoint& p1, const DPoint& p2, const DPoint& p3,
                               std::vector<double>& coeffs)
{
    double m[3][4] = {{p1.X() * p1.X(), p1.X(), 1, p1.Y()},
                      {p2.X() * p2.X(), p2.X(), 1, p2.Y()},
                      {p3.X() * p3.X(), p3.X(), 1, p3.Y()}};
    double* rows[3] = {m[0], m[1], m[2]};
    double sol[3] = {0, 0, 0};
    const int rc = GaussUtil::GaussAlg(rows, 3, sol);
    if (rc != 0) sol[0] = sol[1] = sol[2] = 0.0;
    coeffs.push_back(sol[0]);
    coeffs.push_back(sol[1]);
    coeffs.push_back(sol[2]);
    return rc == 0 ? 3 : -3;
}

int QuadraticEquation(double a, double b, double c, double& x1, double& x2)
{
    // A vanishing a is not treated as a linear equation; the result is 0 roots, and x1 and x2 stay
    // as they were.
    if (std::fabs(a) < 1e-10) return 0;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return 0;
    // A double root is reported once and x2 is left unset.
    if (disc == 0) {
        x1 = b / (-2 * a);
        return 1;
    }
    const double r = std::sqrt(disc);
    x1 = (r - b) / (2 * a);
    x2 = (-b - r) / (2 * a);
    return 2;
}

// Coefficients run from the cubic term down to the constant. Returns the number of distinct real
// roots and appends them to roots; with a null roots only the count is determined.
int CubicEquation(const std::vector<double>& c, std::vector<double>* roots)
{
    if (c.size() < 4) return 0;
    if (c[0] == 0.0) {
        // Not a cubic: the roots of the lower-degree equation.
        double x1 = 0, x2 = 0;
        int n = QuadraticEquation(c[1], c[2], c[3], x1, x2);
        // QuadraticEquation returns 0 both for a vanishing square term and for a negative
        // discriminant. Only the first case leaves a linear equation; x² + x + 1 must stay without
        // roots.
        if (n == 0 && std::fabs(c[1]) < 1e-10 && c[2] != 0.0) {
            x1 = -c[3] / c[2];
            n = 1;
        }
        if (roots) {
            if (n >= 1) roots->push_back(x1);
            if (n >= 2) roots->push_back(x2);
        }
        return n;
    }
    // Divided by the leading coefficient, then x = y - a1/3 removes the square term and leaves y³
    // + p·y + q = 0. Hence shift is subtracted from each root.
    const double a1 = c[1] / c[0];
    const double a2 = c[2] / c[0];
    const double a3 = c[3] / c[0];
    const double p = (3 * a2 - a1 * a1) / 3;
    const double q = 2 * a1 * a1 * a1 / 27 - a1 * a2 / 3 + a3;
    const double p3 = p / 3;
    // The sign of D decides: positive means one real root, negative three, zero a repeated root.
    // x³ - 3x + 2 has p = -3 and q = 2, so D = 1 - 1 = 0 and two distinct roots.
    const double D = (q / 2) * (q / 2) + p3 * p3 * p3;
    const double shift = a1 / 3;
    int count;
    if (D > 0)
        count = 1;
    else if (D < 0)
        count = 3;
    else
        count = (p != 0.0 || q != 0.0) ? 2 : 1;
    if (!roots) return count;
    if (D > 0) {
        // One real root: Cardano's formula (the trigonometric form is not real here).
        const double sd = std::sqrt(D);
        // cbrt accepts negative arguments, for which pow with a fractional exponent returns NaN.
        // x³ - 8 has q = -8 and sd = 4, giving 2 + 0 = 2.
        roots->push_back(std::cbrt(-q / 2 + sd) + std::cbrt(-q / 2 - sd) - shift);
        return count;
    }
    if (p == 0.0 && q == 0.0) {
        roots->push_back(-shift); // triple root
        return count;
    }
    // With D not positive and p, q not both zero, p3 is negative, so the root is real and the
    // division by r below is defined.
    const double r = std::sqrt(-(p3 * p3 * p3));
    double quot = q / (-2 * r);
    if (quot > 1)
        quot = 1;
    else if (quot < -1)
        quot = -1;
    const double phi = std::acos(quot);
    const double s = 2 * std::cbrt(r);
    const double offsets[3] = {0.0, 2.0943951023931953, 4.1887902047863905};
    // With count 2 the third angle is skipped because it would repeat a root: x³ - 3x + 2 has phi
    // = π and s = 2, giving 1 and -2, and the third would be 1 again.
    for (int i = 0; i < count; ++i)
        roots->push_back(s * std::cos(phi / 3 + offsets[i]) - shift);
    return count;
}

// The elements are not initialised. The rows have n columns and no place for a right-hand side, so
// GaussAlg cannot take this as a system of n unknowns. The caller owns the result and frees it
// with DeleteMatrix and the same n.
double** NewMatrix(int n)
{
    double** rows = new double*[n];
    for (int i = 0; i < n; ++i)
        rows[i] = new double[n];
    return rows;
}

void DeleteMatrix(double** rows, int n)
{
    // Null is accepted. The rows are freed before the array that holds their pointers, and their
    // order does not matter.
    if (!rows) return;
    for (int i = 0; i < n; ++i)
        delete[] rows[i];
    delete[] rows;
}
