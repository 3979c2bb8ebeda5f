/*
 * Turns standards into a curve that converts between x and y in both directions.
 * EquationCurve::Fit checks and prepares the standards, hands them to the derived class's DoFit
 * and then rates the result through Value. Calculate and Calibrate wrap the virtual Value and
 * Invert and refuse to work until Fit has set m_error to CALI_OK. The flags, knots and range that
 * Fit stores are read by DoFit, the sampling and the texts, so they must be set first. The curve
 * holds its EquationInfo by address, so that object must outlive it.
 */
#include "calcurves/equation_curve.h"

#include "base/c_number.h"
#include "base/persist/property_list.h"
#include "base/string_util.h"
#include "calcurves/calibration_param.h"

// Householder QR for the least-squares fits, LDLT for the damped
// Gauss-Newton steps of the hyperbola.
#include <Eigen/Cholesky>
#include <Eigen/QR>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Sampling density for the monotony test and the numeric Invert; a wiggle that fits between two
// samples can go unseen. A regression with knots 0 and 8 is sampled every 0.5.
constexpr int kRegressionSamples = 16; // sample points per interval of a regression
constexpr int kSplineSamples = 8;      // per interval of a spline

bool Finite(double v)
{
    return std::isfinite(v);
}

// Weighted least squares: the coefficients c minimising sum w (y - A c)^2.
// False when the columns of A are (numerically) dependent.
bool SolveLeastSquares(const Eigen::MatrixXd& a, const Eigen::VectorXd& y, const Eigen::VectorXd& w,
                       Eigen::VectorXd& c)
{
    // Multiplying a row by the root of its weight makes its squared residual carry the weight
    // itself: w = 4 doubles the row, and the residual counts fourfold. Weights must not be
    // negative.
    const Eigen::VectorXd sw = w.array().sqrt();
    const Eigen::MatrixXd aw = sw.asDiagonal() * a;
    const Eigen::VectorXd yw = sw.asDiagonal() * y;
    // QR works on the matrix itself. Normal equations would square its condition number and lose
    // about twice as many digits.
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(aw);
    qr.setThreshold(1e-12);
    // Pivots below 1e-12 of the largest count as zero. Dependent columns, such as a constant and
    // an x column whose values are all equal, have no unique solution, so the caller gets false.
    if (qr.rank() < a.cols()) return false;
    c = qr.solve(yw);
    return c.allFinite();
}

} // namespace

// ---------------------------------------------------------------- EquationCurve

EquationCurve::EquationCurve(const EquationInfo& info) : m_info(&info) {}

EquationCurve::~EquationCurve() = default;

const char* EquationCurve::getSquareChar()
{
    return "\xB2";
}

bool EquationCurve::IsExtrapolated(double x) const
{
    // The tolerance grows with the range, so round-off at a border is not reported as
    // extrapolation: for standards from 0 to 5000 it is 5e-9.
    const double tol = 1e-12 * std::max({1.0, std::fabs(m_xMin), std::fabs(m_xMax)});
    return x < m_xMin - tol || x > m_xMax + tol;
}

// Returns the code it also stores in m_error. The order of the steps matters: the options decide
// weights, origin and required count; knots and range must stand before DoFit, which may read
// them; correlation and monotony come last because they need a working Value.
int EquationCurve::Fit(const std::vector<double>& xIn, const std::vector<double>& yIn,
                       int32_t flags, short weight)
{
    // The state of an earlier fit is dropped first, so an early return leaves the curve marked as
    // unusable instead of showing old results.
    m_error = CALI_NOT_FITTED;
    m_flags = 0;
    m_weight = 0;
    m_monotone = false;
    m_correlation = 0.0;
    m_knots.clear();
    m_coefficients.clear();

    const EquationInfo& info = *m_info;
    // If the arrays differ in length, the surplus values of the longer one are ignored.
    const size_t n = std::min(xIn.size(), yIn.size());
    std::vector<double> x(xIn.begin(), xIn.begin() + long(n));
    std::vector<double> y(yIn.begin(), yIn.begin() + long(n));
    for (size_t i = 0; i < n; ++i)
        if (!Finite(x[i]) || !Finite(y[i])) return m_error = CALI_NOT_FINITE;

    // An option is kept in m_flags if the equation supports it. Later steps and AddProperties read
    // m_flags, so they see the options in effect, not those asked for.
    if (info.CanForceZero() && (flags & EQUATION_FORCE_ZERO)) m_flags |= EQUATION_FORCE_ZERO;
    if (info.CanForceLinear() && (flags & EQUATION_FORCE_LINEAR)) m_flags |= EQUATION_FORCE_LINEAR;
    if (info.CanWeight() && (flags & EQUATION_WEIGHTED)) {
        m_flags |= EQUATION_WEIGHTED;
        m_weight = weight == EQUATION_WEIGHT_1_X2 ? EQUATION_WEIGHT_1_X2 : EQUATION_WEIGHT_1_X;
    }
    const bool zero = (m_flags & EQUATION_FORCE_ZERO) != 0;

    const EquationKind kind = info.GetKind();
    // These kinds use 1/x, which has no value at 0 and jumps from minus to plus infinity there.
    // The negated test is how zero and negative values are both refused.
    if (kind == EQUATION_KIND_HYPERBOLIC_INTERPOLATION ||
        kind == EQUATION_KIND_HYPERBOLIC_REGRESSION)
        for (double v : x)
            if (!(v > 0.0)) return m_error = CALI_X_NOT_POSITIVE;

    std::vector<double> w(n, 1.0);
    if (m_flags & EQUATION_WEIGHTED)
        for (size_t i = 0; i < n; ++i) {
            // A standard at x = 2 weighs 0.25 with 1/X squared and 0.5 with 1/X. The square
            // permits negative x, the plain reciprocal does not, since a negative weight would
            // reward large residuals.
            if (m_weight == EQUATION_WEIGHT_1_X2) {
                if (x[i] == 0.0) return m_error = CALI_BAD_WEIGHTS;
                w[i] = 1.0 / (x[i] * x[i]);
            } else {
                if (!(x[i] > 0.0)) return m_error = CALI_BAD_WEIGHTS;
                w[i] = 1.0 / x[i];
            }
            // A tiny x passes the tests above but can still overflow: 1e-200 squared underflows to
            // 0, and its reciprocal is infinite.
            if (!Finite(w[i])) return m_error = CALI_BAD_WEIGHTS;
        }

    // Interpolating curves go through one point per standard value: equal
    // values are merged into their mean, and the origin replaces any
    // standard at 0 when the curve is forced through it.
    std::vector<double> px, py, pw;
    if (info.IsInterpolating()) {
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&x](size_t a, size_t b) { return x[a] < x[b]; });
        // Each pass takes one run of equal x values, from k up to j. Standards (1, 3), (1, 5), (2,
        // 7) become the points (1, 4) and (2, 7).
        for (size_t k = 0; k < n;) {
            size_t j = k;
            double sum = 0.0;
            while (j < n && x[order[j]] == x[order[k]])
                sum += y[order[j++]];
            if (!(zero && x[order[k]] == 0.0)) {
                px.push_back(x[order[k]]);
                py.push_back(sum / double(j - k));
            }
            k = j;
        }
        if (zero) {
            // The insertion point keeps px ascending even with negative standards. py is changed
            // first because inserting into px invalidates the iterator that the position is
            // computed from.
            auto at = std::lower_bound(px.begin(), px.end(), 0.0);
            py.insert(py.begin() + (at - px.begin()), 0.0);
            px.insert(at, 0.0);
        }
        pw.assign(px.size(), 1.0);
        // The knots must match the points given to DoFit one to one: the interpolating curves
        // index their own y and slope arrays by knot position.
        m_knots = px;
    } else {
        px = x;
        py = y;
        pw = w;
        // A regression gets all standards, duplicates included. Its knots are just the distinct x
        // values, used for counting, for the range and for sampling.
        m_knots = x;
        std::sort(m_knots.begin(), m_knots.end());
        m_knots.erase(std::unique(m_knots.begin(), m_knots.end()), m_knots.end());
    }

    // Distinct values count, not standards: a series at 1, 1 and 2 offers two. The separate test
    // for no knots protects front() and back() below, whatever the minimum is.
    if (int(m_knots.size()) < info.GetMinStdCount(m_flags) || m_knots.empty())
        return m_error = CALI_TOO_FEW_STDS;
    m_xMin = m_knots.front();
    m_xMax = m_knots.back();
    // With the curve forced through the origin, the stretch between 0 and the nearest standard
    // belongs to the range: standards from 10 to 100 give 0 to 100, and x = 5 is not extrapolated.
    if (zero) {
        m_xMin = std::min(m_xMin, 0.0);
        m_xMax = std::max(m_xMax, 0.0);
    }

    const int err = DoFit(px, py, pw);
    if (err != CALI_OK) {
        m_coefficients.clear();
        return m_error = err;
    }
    for (double c : m_coefficients)
        if (!Finite(c)) return m_error = CALI_NOT_FINITE;

    // Coefficient of determination: 1 minus the weighted residual sum over the weighted scatter
    // around the mean. With scatter 2 and residual 0.1 it is 0.95. An interpolating curve keeps
    // the 0 set at the start.
    if (!info.IsInterpolating()) {
        double sw = 0.0, swy = 0.0;
        for (size_t i = 0; i < n; ++i) {
            sw += w[i];
            swy += w[i] * y[i];
        }
        const double mean = swy / sw;
        double res = 0.0, tot = 0.0;
        for (size_t i = 0; i < n; ++i) {
            double f = 0.0;
            // Value is called directly, because Calculate refuses as long as m_error still says
            // CALI_NOT_FITTED.
            if (!Value(x[i], f)) return m_error = CALI_OUTSIDE_DOMAIN;
            res += w[i] * (y[i] - f) * (y[i] - f);
            tot += w[i] * (y[i] - mean) * (y[i] - mean);
        }
        // If all y are equal there is no scatter to explain, and 0 is stored instead of a division
        // by zero. A curve that fits worse than the plain mean gives a negative value.
        m_correlation = tot > 0.0 ? 1.0 - res / tot : 0.0;
    }

    // Monotony is judged on samples across the range, not on the coefficients, so the same test
    // serves all kinds of curve.
    std::vector<double> t;
    SamplePoints(t);
    int direction = 0;
    bool monotone = t.size() >= 2;
    double previous = 0.0;
    for (size_t i = 0; i < t.size() && monotone; ++i) {
        double f = 0.0;
        if (!Value(t[i], f) || !Finite(f)) {
            monotone = false;
            break;
        }
        if (i > 0) {
            const int d = f > previous ? 1 : f < previous ? -1 : 0;
            // A flat step counts as not monotone, since one y would then belong to several x
            // values. Sampled values 1, 2, 2 fail, as do 1, 3, 2.
            if (d == 0 || (direction != 0 && d != direction)) monotone = false;
            direction = d;
        }
        previous = f;
    }
    m_monotone = monotone;
    return m_error = CALI_OK;
}

// Writes y on success and leaves it untouched otherwise. Extrapolated x values are accepted;
// IsExtrapolated tells them apart.
int EquationCurve::Calculate(double x, double& y) const
{
    if (m_error != CALI_OK) return m_error;
    if (!Finite(x)) return CALI_NOT_FINITE;
    double v = 0.0;
    if (!Value(x, v) || !Finite(v)) return CALI_OUTSIDE_DOMAIN;
    y = v;
    return CALI_OK;
}

// The inverse of Calculate, with the same promise: x is written on success alone, which is why
// Invert works on a local value.
int EquationCurve::Calibrate(double y, double& x) const
{
    if (m_error != CALI_OK) return m_error;
    if (!Finite(y)) return CALI_NOT_FINITE;
    double v = 0.0;
    const int err = Invert(y, v);
    if (err != CALI_OK) return err;
    if (!Finite(v)) return CALI_NO_SOLUTION;
    x = v;
    return CALI_OK;
}

// Fills t in ascending order with the knots, both range ends and evenly spaced points between
// neighbours. The ends are added because a range stretched to the origin may reach beyond the
// knots. Three distinct ends with 16 samples per interval give 33 points.
void EquationCurve::SamplePoints(std::vector<double>& t) const
{
    std::vector<double> ends = m_knots;
    ends.push_back(m_xMin);
    ends.push_back(m_xMax);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const int k = m_info->GetKind() == EQUATION_KIND_SPLINE ? kSplineSamples : kRegressionSamples;
    t.clear();
    for (size_t i = 0; i < ends.size(); ++i) {
        t.push_back(ends[i]);
        if (i + 1 == ends.size()) break;
        for (int j = 1; j < k; ++j)
            t.push_back(ends[i] + (ends[i + 1] - ends[i]) * double(j) / double(k));
    }
}

// Halves the interval until the curve meets y. Precondition: fa - y and fb - y have opposite
// signs. a may be larger than b, as happens when Invert walks to the left.
double EquationCurve::Bisect(double a, double fa, double b, double fb, double y) const
{
    double ga = fa - y, gb = fb - y;
    for (int i = 0; i < 400; ++i) {
        const double mid = a + (b - a) / 2.0;
        // Once the midpoint rounds to one of the ends, no double lies between them and the result
        // cannot get better. This normally ends the loop long before 400 passes.
        if (mid == a || mid == b) break;
        double fm = 0.0;
        if (!Value(mid, fm)) break;
        const double gm = fm - y;
        if (gm == 0.0) return mid;
        // The half whose ends still differ in sign is kept: if the midpoint lies on the same side
        // of y as a, the crossing is between the midpoint and b.
        if ((gm < 0.0) == (ga < 0.0)) {
            a = mid;
            ga = gm;
        } else {
            b = mid;
            gb = gm;
        }
    }
    return std::fabs(ga) <= std::fabs(gb) ? a : b;
}

// Numeric inversion for curves without a direct formula, in three stages: sample the range, add
// the turning points the samples miss, then look for a crossing, first inside the range and then
// beyond it. Where several x give the same y inside the range, the lowest crossing found is
// returned.
int EquationCurve::Invert(double y, double& x) const
{
    std::vector<double> t;
    SamplePoints(t);
    std::vector<std::pair<double, double>> samples; // (t, f), domain points only
    for (double ti : t) {
        double fi = 0.0;
        if (Value(ti, fi) && Finite(fi)) samples.emplace_back(ti, fi);
    }
    // A value near a turning point may be reached only between two samples:
    // add each turning point, located by golden-section search.
    std::vector<std::pair<double, double>> refined;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0 && i + 1 < samples.size()) {
            const double d1 = samples[i].second - samples[i - 1].second;
            const double d2 = samples[i + 1].second - samples[i].second;
            // The slope changes sign at sample i, so an extremum lies between its two neighbours.
            // With sampled values 3, 1, 2 the true minimum may be 0.9, and y = 0.95 would be
            // missed without it.
            if ((d1 < 0.0 && d2 > 0.0) || (d1 > 0.0 && d2 < 0.0)) {
                // Multiplying by sign turns a maximum into a minimum, so that one search handles
                // both.
                const double sign = d1 < 0.0 ? 1.0 : -1.0; // minimum: +1
                double lo = samples[i - 1].first, hi = samples[i + 1].first;
                const double g = (std::sqrt(5.0) - 1.0) / 2.0;
                // Golden-section search: a pass keeps about 0.618 of the interval, the part that
                // holds the smaller of the two inner values. The count limit ends the loop where
                // the width can no longer shrink to the tolerance.
                for (int k = 0; k < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(lo)); ++k) {
                    const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
                    double f1 = 0.0, f2 = 0.0;
                    if (!Value(m1, f1) || !Value(m2, f2)) break;
                    if (sign * f1 < sign * f2)
                        hi = m2;
                    else
                        lo = m1;
                }
                const double e = (lo + hi) / 2.0;
                double fe = 0.0;
                // The point is added when it goes further than the sample itself, and on the
                // correct side of it, since the crossing search below needs ascending x.
                if (Value(e, fe) && Finite(fe) && sign * fe < sign * samples[i].second) {
                    if (e < samples[i].first) {
                        refined.emplace_back(e, fe);
                        refined.push_back(samples[i]);
                    } else {
                        refined.push_back(samples[i]);
                        refined.emplace_back(e, fe);
                    }
                    continue;
                }
            }
        }
        refined.push_back(samples[i]);
    }
    // Inside the standards: the first crossing from the low end.
    for (size_t i = 0; i < refined.size(); ++i) {
        const auto [ti, fi] = refined[i];
        if (fi == y) {
            x = ti;
            return CALI_OK;
        }
        // A change of sign between neighbours brackets a crossing. An exact hit on the earlier
        // point has already returned above, so the pair really lies on both sides of y.
        if (i > 0 && ((fi - y) < 0.0) != ((refined[i - 1].second - y) < 0.0)) {
            x = Bisect(refined[i - 1].first, refined[i - 1].second, ti, fi, y);
            return CALI_OK;
        }
    }
    // Beyond the standards: walk outward from each end with growing steps;
    // the solution nearest to the range wins.
    const double width = m_xMax - m_xMin;
    bool found = false;
    double best = 0.0, bestDistance = 0.0;
    for (int side = -1; side <= 1; side += 2) {
        double a = side < 0 ? m_xMin : m_xMax;
        double fa = 0.0;
        if (!Value(a, fa) || !Finite(fa)) continue;
        // The step doubles with each pass: for a range of width 10 the points tried lie 10, 30 and
        // 70 beyond the end. A range of a single point has no width to start from, so the size of
        // its x, at least 1, is used.
        double step = width > 0.0 ? width : std::max(1.0, std::fabs(a));
        for (int k = 0; k < 80; ++k) {
            const double b = a + side * step;
            double fb = 0.0;
            // Leaving the domain of the curve or the range of doubles ends the walk on this side;
            // the other side is still tried.
            if (!Finite(b) || !Value(b, fb) || !Finite(fb)) break;
            if (fb == y || ((fb - y) < 0.0) != ((fa - y) < 0.0)) {
                const double root = fb == y ? b : Bisect(a, fa, b, fb, y);
                const double distance = std::fabs(root - (side < 0 ? m_xMin : m_xMax));
                // Both sides can have a solution, as with a parabola. A root 2 below the range
                // beats one 5 above it, being less of an extrapolation; at equal distance the
                // lower side, tried first, stays.
                if (!found || distance < bestDistance) {
                    best = root;
                    bestDistance = distance;
                    found = true;
                }
                break;
            }
            a = b;
            fa = fb;
            step *= 2.0;
        }
    }
    if (!found) return CALI_NO_SOLUTION;
    x = best;
    return CALI_OK;
}

// Fallback for curves without a formula; GetFormularText returns the equation's name for
// interpolating ones before it would get here.
SV::String EquationCurve::FormulaBody(const SV::String&, double, double, int) const
{
    return SV::String();
}

SV::String EquationCurve::Coefficient(double c, int digits)
{
    // Below the range PrecisionToKomma gives six significant digits for,
    // the fixed form would print 0.00 for a term that still matters at large
    // x (-3.9e-11 * x^3 is -4.9 at x = 5,000): six significant digits then.
    if (c != 0.0 && std::fabs(c) <= 1e-10) return CNumber::Printf("%.5le", c);
    const int decimals = PrecisionToKomma(std::fabs(c), std::max(0, digits));
    SV::String text = CNumber::Printf("%.*lf", decimals, c);
    // "-0.00" reads as a sign without a value.
    if (text.Len() > 0 && text[0] == '-') {
        // After the sign, a text made up of zeros and the point alone has lost its value to
        // rounding, and the sign is removed. Term and the hyperbola's formula rely on this to
        // choose their operators.
        bool zero = true;
        for (uint16_t i = 1; i < text.Len(); ++i)
            if (text[i] != '0' && text[i] != '.') zero = false;
        if (zero) text.Erase(0, 1);
    }
    return text;
}

// Builds one summand. The first carries its own sign; later ones turn it into the operator, so
// -2.5 appears as " - 2.5" and not as " + -2.5".
SV::String EquationCurve::Term(double c, const SV::String& factor, int digits, bool first)
{
    if (first) return Coefficient(c, digits) + factor;
    const SV::String magnitude = Coefficient(std::fabs(c), digits);
    // The sign is taken from the rounded text as well: a small negative value that prints as zero
    // gets a plus.
    const bool negative = c < 0.0 && Coefficient(c, digits)[0] == '-';
    return SV::String(negative ? " - " : " + ") + magnitude + factor;
}

SV::String EquationCurve::GetFormularText(const SV::String& xName, const SV::String& yName,
                                          double xFactor, double yFactor, int digits) const
{
    if (m_error != CALI_OK) return SV::String();
    if (m_info->IsInterpolating()) return SV::String(m_info->GetName());
    // The factors are divisors in the formulas, so zero, infinite or NaN factors are replaced by
    // 1.
    if (!(xFactor != 0.0) || !Finite(xFactor)) xFactor = 1.0;
    if (!(yFactor != 0.0) || !Finite(yFactor)) yFactor = 1.0;
    const SV::String x = xName.IsEmpty() ? SV::String("x") : xName;
    const SV::String y = yName.IsEmpty() ? SV::String("y") : yName;
    return y + " = " + FormulaBody(x, xFactor, yFactor, digits);
}

void EquationCurve::AddProperties(PropertyList& list, const SV::String& xUnit,
                                  const SV::String& yUnit, double xFactor, double yFactor,
                                  int digits) const
{
    if (m_error != CALI_OK) return;
    list.AddProperty(SV::String("Calibration Equation"),
                     EquationParam::Describe(GetEquationId(), m_flags, m_weight));
    list.AddProperty(SV::String("Calibration Curve"),
                     GetFormularText(xUnit, yUnit, xFactor, yFactor, digits));
    // Left out for interpolating curves, whose correlation stays 0, and for fits no better than
    // the mean.
    if (m_correlation > 0.0)
        list.AddProperty(SV::String("Coefficient of Determination"),
                         CNumber::Printf("r%s = %.6lf", getSquareChar(), m_correlation));
}

// ---------------------------------------------------------------- InterpolationCurve

std::unique_ptr<EquationCurve> InterpolationCurve::Clone() const
{
    return std::make_unique<InterpolationCurve>(*this);
}

bool InterpolationCurve::Hyperbolic() const
{
    return m_info->GetKind() == EQUATION_KIND_HYPERBOLIC_INTERPOLATION;
}

// Keeps the y values and the transformed x values side by side with the knots. There is nothing to
// solve, as Value and Invert work on one segment at a time.
int InterpolationCurve::DoFit(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>&)
{
    m_u.clear();
    m_y = y;
    for (double v : x)
        m_u.push_back(U(v));
    return m_u.size() >= 2 ? CALI_OK : CALI_TOO_FEW_STDS;
}

bool InterpolationCurve::Value(double x, double& y) const
{
    if (Hyperbolic() && !(x > 0.0)) return false;
    const size_t n = m_knots.size();
    if (n < 2) return false;
    size_t i;
    // Values outside the knots use the first or last segment, which continues it as the
    // extrapolation. With knots 1, 2, 4 and 8, x = 0.5 takes segment 0, x = 3 segment 1 and x = 20
    // segment 2.
    if (x <= m_knots[1])
        i = 0;
    else if (x >= m_knots[n - 2])
        i = n - 2;
    else
        i = size_t(std::upper_bound(m_knots.begin(), m_knots.end(), x) - m_knots.begin()) - 1;
    const double u = U(x);
    // Linear interpolation in the transformed variable. The knots are distinct, which keeps the
    // divisor from being zero.
    y = m_y[i] + (u - m_u[i]) * (m_y[i + 1] - m_y[i]) / (m_u[i + 1] - m_u[i]);
    return true;
}

// Solves segment by segment instead of sampling. Segments between standards come first, from the
// low end; the two end segments are extended only if none of them contains y.
int InterpolationCurve::Invert(double y, double& x) const
{
    const size_t n = m_knots.size();
    if (n < 2) return CALI_NOT_FITTED;
    auto solve = [&](size_t i, double& out) {
        // A flat segment cannot be solved for x. One that lies exactly at y is handled by the knot
        // comparisons below, which return its lower knot.
        if (m_y[i + 1] == m_y[i]) return false;
        const double u = m_u[i] + (y - m_y[i]) * (m_u[i + 1] - m_u[i]) / (m_y[i + 1] - m_y[i]);
        if (Hyperbolic()) {
            // The hyperbolic kind is solved for 1/x. A result of zero or less would mean an
            // infinite or negative x, outside the curve's domain.
            if (!(u > 0.0)) return false;
            out = 1.0 / u;
        } else {
            out = u;
        }
        return Finite(out);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const double lo = std::min(m_y[i], m_y[i + 1]), hi = std::max(m_y[i], m_y[i + 1]);
        if (y < lo || y > hi) continue;
        // A measured value equal to that of a standard returns the standard's x exactly, free of
        // the round-off of the calculation.
        if (y == m_y[i]) {
            x = m_knots[i];
            return CALI_OK;
        }
        if (y == m_y[i + 1]) {
            x = m_knots[i + 1];
            return CALI_OK;
        }
        if (solve(i, x)) return CALI_OK;
    }
    bool found = false;
    double best = 0.0, bestDistance = 0.0;
    double v = 0.0;
    // The extended segment counts if its solution lies outside the knots; one inside would belong
    // to a stretch where other segments form the curve.
    if (solve(0, v) && v < m_knots[0]) {
        best = v;
        bestDistance = m_knots[0] - v;
        found = true;
    }
    if (solve(n - 2, v) && v > m_knots[n - 1] && (!found || v - m_knots[n - 1] < bestDistance)) {
        best = v;
        found = true;
    }
    if (!found) return CALI_NO_SOLUTION;
    x = best;
    return CALI_OK;
}

// ---------------------------------------------------------------- RegressionCurve

std::unique_ptr<EquationCurve> RegressionCurve::Clone() const
{
    return std::make_unique<RegressionCurve>(*this);
}

bool RegressionCurve::Reciprocal() const
{
    return m_info->GetKind() == EQUATION_KIND_HYPERBOLIC_REGRESSION;
}

// Fits a polynomial in v, which is x or, for the hyperbolic kind, 1/x. The fit runs in a centred
// and scaled variable and keeps those coefficients in m_beta for calculating; m_coefficients holds
// the same polynomial expanded in v for the texts.
int RegressionCurve::DoFit(const std::vector<double>& x, const std::vector<double>& y,
                           const std::vector<double>& w)
{
    const EquationKind kind = m_info->GetKind();
    m_degree = kind == EQUATION_KIND_POLYNOMIAL && !(m_flags & EQUATION_FORCE_LINEAR)
                   ? std::max<int>(1, m_info->GetDegree())
                   : 1;
    m_constant = !(m_flags & EQUATION_FORCE_ZERO);
    const size_t n = x.size();
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = Reciprocal() ? 1.0 / x[i] : x[i];
    m_center = 0.0;
    // Centring and scaling bring the variable into -1 to 1, which keeps the powers comparable: x =
    // 1000, 2000, 3000 become -1, 0, 1. Without a constant term the centre must stay 0, or the
    // curve would no longer pass through the origin.
    if (m_constant) m_center = std::accumulate(v.begin(), v.end(), 0.0) / double(n);
    m_scale = 0.0;
    for (double vi : v)
        m_scale = std::max(m_scale, std::fabs(vi - m_center));
    // Equal values leave no spread to scale by; 1 avoids the division by zero, and the rank test
    // then decides whether the fit is possible.
    if (!(m_scale > 0.0)) m_scale = 1.0;

    // Without a constant the column of ones is dropped, so column j stands for power j + 1. m_beta
    // still has a place for power 0, which stays 0.
    const int first = m_constant ? 0 : 1;
    const int cols = m_degree + 1 - first;
    if (int(n) < cols) return CALI_TOO_FEW_STDS;
    const Eigen::Index rows = Eigen::Index(n);
    Eigen::MatrixXd a(rows, cols);
    Eigen::VectorXd yy(rows), ww(rows);
    for (size_t i = 0; i < n; ++i) {
        const double t = (v[i] - m_center) / m_scale;
        double p = first ? t : 1.0;
        for (int j = 0; j < cols; ++j) {
            a(long(i), j) = p;
            p *= t;
        }
        yy(long(i)) = y[i];
        ww(long(i)) = w[i];
    }
    Eigen::VectorXd c;
    if (!SolveLeastSquares(a, yy, ww, c)) return CALI_SINGULAR;
    m_beta.assign(size_t(m_degree + 1), 0.0);
    for (int j = 0; j < cols; ++j)
        m_beta[size_t(j + first)] = c(j);

    // Coefficients in v: expand sum beta_j ((v - center) / scale)^j.
    m_coefficients.assign(size_t(m_degree + 1), 0.0);
    for (int j = 0; j <= m_degree; ++j) {
        // Binomial expansion of each power. With centre 2 and scale 1, the square (v - 2)^2 adds
        // 4, -4 and 1 to the coefficients of v^0, v^1 and v^2.
        const double bj = m_beta[size_t(j)] / std::pow(m_scale, j);
        double binom = 1.0;
        for (int k = 0; k <= j; ++k) {
            // term C(j, k) v^k (-center)^(j-k)
            m_coefficients[size_t(k)] += bj * binom * std::pow(-m_center, j - k);
            // Steps from one binomial coefficient to the next: for j = 2 the values are 1, 2, 1.
            // Multiplying before dividing keeps small ones exact.
            binom = binom * double(j - k) / double(k + 1);
        }
    }
    if (!m_constant) m_coefficients[0] = 0.0;
    return CALI_OK;
}

// Evaluates the scaled form, not m_coefficients: the expanded terms can be large and nearly cancel
// each other, which would cost digits.
double RegressionCurve::Horner(double v) const
{
    const double t = (v - m_center) / m_scale;
    double r = 0.0;
    for (int j = m_degree; j >= 0; --j)
        r = r * t + m_beta[size_t(j)];
    return r;
}

bool RegressionCurve::Value(double x, double& y) const
{
    if (m_beta.empty()) return false;
    if (Reciprocal()) {
        if (!(x > 0.0)) return false;
        y = Horner(1.0 / x);
    } else {
        y = Horner(x);
    }
    return true;
}

int RegressionCurve::Invert(double y, double& x) const
{
    // Higher degrees go to the sampled search of the base class; a straight line in v has one
    // solution, found directly and without regard to the range.
    if (m_degree != 1) return EquationCurve::Invert(y, x);
    // y = a + b v: v = (y - a) / b, computed in the fit's scaled variable.
    if (m_beta[1] == 0.0) return CALI_NO_SOLUTION;
    const double step = m_scale * (y - m_beta[0]) / m_beta[1];
    const double v = m_center + step;
    if (Reciprocal()) {
        // At the asymptote v is 0 but for the round-off of the sum: 1 / v
        // would give some 1e16 instead of no result.
        const double roundOff =
            8.0 * std::numeric_limits<double>::epsilon() * (std::fabs(m_center) + std::fabs(step));
        // This also refuses a negative v, which would give a negative x outside the domain of the
        // curve.
        if (!(v > roundOff)) return CALI_NO_SOLUTION;
        x = 1.0 / v;
    } else {
        x = v;
    }
    return Finite(x) ? CALI_OK : CALI_NO_SOLUTION;
}

void RegressionCurve::SamplePoints(std::vector<double>& t) const
{
    // A curve linear in x or 1/x has no turning points, so the two ends are enough to judge its
    // direction. If both ends coincide, one point remains, and Fit reports the curve as not
    // monotone.
    if (m_degree == 1) {
        t = {m_xMin, m_xMax};
        if (m_xMin == m_xMax) t.resize(1);
        return;
    }
    EquationCurve::SamplePoints(t);
}

SV::String RegressionCurve::FormulaBody(const SV::String& x, double xf, double yf, int digits) const
{
    if (Reciprocal()) {
        // y/yf = a/yf + b/(xf yf) / (x/xf)
        const double a = m_coefficients[0] / yf, b = m_coefficients[1] / (xf * yf);
        return Term(b, SV::String(" / ") + x, digits, true) + Term(a, SV::String(), digits, false);
    }
    // A coefficient whose term stays below 1e-9 of the largest term over
    // the standards' range is the fit's round-off, shown as 0.
    const double reach = std::max(std::fabs(m_xMin), std::fabs(m_xMax)) / xf;
    double largest = 0.0;
    for (int k = m_degree; k >= 0; --k)
        largest = std::max(largest, std::fabs(m_coefficients[size_t(k)] * std::pow(xf, k) / yf) *
                                        std::pow(reach, k));
    SV::String text;
    bool first = true;
    for (int k = m_degree; k >= 0; --k) {
        // A curve through the origin has no constant term, so none is printed; a fitted constant
        // is printed even if it is 0.
        if (k == 0 && !m_constant) break;
        // Power k of x takes the factor k times: with xf = 10 and yf = 1, a quadratic coefficient
        // of 0.5 is shown as 50.
        double c = m_coefficients[size_t(k)] * std::pow(xf, k) / yf;
        if (std::fabs(c) * std::pow(reach, k) < 1e-9 * largest) c = 0.0;
        SV::String factor;
        if (k == 1)
            factor = SV::String(" * ") + x;
        else if (k == 2)
            factor = SV::String(" * ") + x + "\xB2";
        else if (k == 3)
            factor = SV::String(" * ") + x + "\xB3";
        else if (k > 3)
            factor = SV::String(" * ") + x + "^" + SV::String(k);
        text += Term(c, factor, digits, first);
        first = false;
    }
    return text;
}

// ---------------------------------------------------------------- HyperbolaCurve

std::unique_ptr<EquationCurve> HyperbolaCurve::Clone() const
{
    return std::make_unique<HyperbolaCurve>(*this);
}

// Fits y = a + b / (x - c) with a free pole c. As c enters nonlinearly, the fit is iterated from
// up to three starting points, and the best converged result is kept. The members are written at
// the end, after the pole has been checked.
int HyperbolaCurve::DoFit(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& w)
{
    const long n = long(x.size());
    if (n < 3) return CALI_TOO_FEW_STDS;
    Eigen::VectorXd ww(n), yy(n);
    for (long i = 0; i < n; ++i) {
        ww(i) = w[size_t(i)];
        yy(i) = y[size_t(i)];
    }
    auto cost = [&](const Eigen::Vector3d& q, double& out) {
        out = 0.0;
        for (long i = 0; i < n; ++i) {
            const double d = x[size_t(i)] - q(2);
            // A pole exactly on a standard makes the sum infinite. Returning false lets the step
            // be rejected like one that makes the fit worse.
            if (d == 0.0) return false;
            const double r = y[size_t(i)] - (q(0) + q(1) / d);
            out += w[size_t(i)] * r * r;
        }
        return Finite(out);
    };

    // Starts: the linearised fit ((y - a)(x - c) = b is linear in a, c and
    // d = b - a c: x y = a x + c y + d) and a pole one range beyond each end
    // of the standards with a and b fitted for it.
    std::vector<Eigen::Vector3d> starts;
    {
        Eigen::MatrixXd a0(n, 3);
        Eigen::VectorXd z(n);
        for (long i = 0; i < n; ++i) {
            a0(i, 0) = x[size_t(i)];
            a0(i, 1) = y[size_t(i)];
            a0(i, 2) = 1.0;
            z(i) = x[size_t(i)] * y[size_t(i)];
        }
        Eigen::VectorXd s;
        // The solution holds a, c and d in this order, and b follows as d + a c. For y = 1 + 6 /
        // (x + 1) the fit gives a = 1, c = -1, d = 7, so b = 7 - 1 = 6.
        if (SolveLeastSquares(a0, z, ww, s)) starts.emplace_back(s(0), s(2) + s(0) * s(1), s(1));
    }
    const double width = std::max(m_xMax - m_xMin, 1e-300);
    // With the pole fixed, a and b are an ordinary linear fit. Standards from 10 to 30 put the two
    // poles at -10 and 50, one for each side the curve may bend to.
    for (double c0 : {m_xMin - width, m_xMax + width}) {
        Eigen::MatrixXd a1(n, 2);
        for (long i = 0; i < n; ++i) {
            a1(i, 0) = 1.0;
            a1(i, 1) = 1.0 / (x[size_t(i)] - c0);
        }
        Eigen::VectorXd ab;
        if (SolveLeastSquares(a1, yy, ww, ab)) starts.emplace_back(ab(0), ab(1), c0);
    }

    // Levenberg-Marquardt on sum w (y - a - b / (x - c))^2 from each start,
    // unconstrained; the lowest sum wins, and a best fit whose pole lies
    // among the standards is refused.
    bool any = false;
    Eigen::Vector3d best;
    double bestCost = 0.0;
    for (Eigen::Vector3d p : starts) {
        double sCur = 0.0;
        if (!p.allFinite()) continue;
        if (!cost(p, sCur)) {
            p(2) += 1e-6 * std::max(width, 1.0); // the pole sits on a standard
            if (!cost(p, sCur)) continue;
        }
        // Damping of the steps: a small value gives nearly the full Gauss-Newton step, a large one
        // a short, cautious step downhill.
        double lambda = 1e-3;
        bool converged = false;
        // A start that has not converged after 200 steps, or whose pole runs
        // off far beyond the standards (the curve tending to a line), is
        // given up: the fits that matter converge in a few dozen.
        const double mid = 0.5 * (m_xMin + m_xMax);
        for (int iter = 0; iter < 200 && !converged; ++iter) {
            if (std::fabs(p(2) - mid) > 1e8 * std::max(width, 1.0)) break;
            Eigen::Matrix3d jtj = Eigen::Matrix3d::Zero();
            Eigen::Vector3d jtr = Eigen::Vector3d::Zero();
            for (long i = 0; i < n; ++i) {
                const double d = x[size_t(i)] - p(2);
                // Derivatives of the curve with respect to a, b and c at this standard. Their
                // products build the system whose solution is the next step.
                const Eigen::Vector3d g(1.0, 1.0 / d, p(1) / (d * d));
                const double r = y[size_t(i)] - (p(0) + p(1) / d);
                jtj += w[size_t(i)] * g * g.transpose();
                jtr += w[size_t(i)] * r * g;
            }
            // An exact fit, or a gradient that has vanished, leaves nothing to improve.
            if (sCur == 0.0 || jtr.norm() <= 1e-15 * (1.0 + sCur)) {
                converged = true;
                break;
            }
            bool improved = false;
            while (lambda < 1e20) {
                Eigen::Matrix3d m = jtj;
                // The damping is relative to each diagonal element, so a, b and c may differ
                // widely in size. The lower bound keeps a zero element from switching it off.
                for (int k = 0; k < 3; ++k)
                    m(k, k) += lambda * std::max(jtj(k, k), 1e-300);
                const Eigen::Vector3d delta = m.ldlt().solve(jtr);
                const Eigen::Vector3d q = p + delta;
                double sNew = 0.0;
                // A step is taken if it does not raise the sum. Otherwise the damping grows
                // tenfold and a shorter step is tried from the same point.
                if (delta.allFinite() && cost(q, sNew) && sNew <= sCur) {
                    const bool small =
                        (delta.array().abs() <= 1e-13 * (1.0 + p.array().abs())).all();
                    // Converged when the sum has stopped falling or, by the test above, when no
                    // parameter moves noticeably any more.
                    const bool flat = sCur - sNew <= 1e-15 * sCur;
                    p = q;
                    sCur = sNew;
                    lambda = std::max(lambda / 10.0, 1e-15);
                    improved = true;
                    if (small || flat) converged = true;
                    break;
                }
                lambda *= 10.0;
            }
            if (!improved) converged = true; // no step lowers the sum: a minimum
        }
        if (!converged) continue;
        if (!any || sCur < bestCost) {
            best = p;
            bestCost = sCur;
            any = true;
        }
    }
    // Distinguishes standards that gave no starting point at all from starts that were tried
    // without reaching a minimum.
    if (!any) return starts.empty() ? CALI_SINGULAR : CALI_NO_CONVERGENCE;
    // With the pole inside the range or on its border the curve would jump between standards, and
    // the single branch kept below could not cover them all.
    if (!(best(2) < m_xMin || best(2) > m_xMax)) return CALI_POLE_IN_RANGE;
    // With b = 0 the curve is a constant and no measured value could be converted back.
    if (best(1) == 0.0) return CALI_SINGULAR;
    m_a = best(0);
    m_b = best(1);
    m_c = best(2);
    // Records on which side of the pole the standards lie. Value and Invert use this branch alone:
    // with c = -1 and standards from 1 to 5 the side is +1, and x = -3 has no value.
    m_side = m_xMin > m_c ? 1.0 : -1.0;
    m_coefficients = {m_a, m_b, m_c};
    return CALI_OK;
}

bool HyperbolaCurve::Value(double x, double& y) const
{
    const double d = x - m_c;
    if (!(d * m_side > 0.0)) return false;
    y = m_a + m_b / d;
    return true;
}

int HyperbolaCurve::Invert(double y, double& x) const
{
    // y = a is the asymptote, which the curve approaches but does not reach; the division below
    // would be by zero.
    if (y == m_a) return CALI_NO_SOLUTION;
    const double d = m_b / (y - m_a);
    // The solution must lie on the branch of the standards. With a = 1, b = 6, c = -1 on the right
    // side, y = 4 gives d = 2 and x = 1, while y = 0 gives d = -6 and has no solution.
    if (!(d * m_side > 0.0)) return CALI_NO_SOLUTION;
    x = m_c + d;
    return Finite(x) ? CALI_OK : CALI_NO_SOLUTION;
}

SV::String HyperbolaCurve::FormulaBody(const SV::String& x, double xf, double yf, int digits) const
{
    const double a = m_a / yf, b = m_b / (xf * yf);
    // A pole within 1e-9 of the standards' reach from 0 is the fit's
    // round-off, shown as 0.
    const double reach = std::max(std::fabs(m_xMin), std::fabs(m_xMax)) / xf;
    const double c = std::fabs(m_c / xf) < 1e-9 * reach ? 0.0 : m_c / xf;
    // Subtracting a negative pole is written as an addition: a pole at -1 gives "x + 1". One that
    // rounds to zero counts as not negative.
    const bool negative = c < 0.0 && Coefficient(c, digits)[0] == '-';
    SV::String pole = SV::String(" / (") + x + (negative ? " + " : " - ") +
                      Coefficient(std::fabs(c), digits) + ")";
    return Term(b, pole, digits, true) + Term(a, SV::String(), digits, false);
}

// ---------------------------------------------------------------- SplineCurve

std::unique_ptr<EquationCurve> SplineCurve::Clone() const
{
    return std::make_unique<SplineCurve>(*this);
}

// Computes the slope at each knot, which together with the y values defines all the cubic pieces
// for Value. The monotone kind sets the slopes directly; the others solve for second derivatives
// first and convert them at the end.
int SplineCurve::DoFit(const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>&)
{
    const size_t n = x.size();
    if (n < 2) return CALI_TOO_FEW_STDS;
    m_y = y;
    m_m.assign(n, 0.0);
    std::vector<double> h(n - 1), delta(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // The knots must be strictly ascending, since the widths are divisors from here on.
        h[i] = x[i + 1] - x[i];
        delta[i] = (y[i + 1] - y[i]) / h[i];
    }
    if (n == 2) {
        m_m[0] = m_m[1] = delta[0];
        return CALI_OK;
    }
    // For splines the degree field of the equation does not hold a degree but selects the type of
    // spline: monotone, FMM or, for other values, natural.
    const short ends = m_info->GetDegree();
    if (ends == SPLINE_MONOTONE) {
        // Fritsch and Carlson: slopes from the neighbouring secants, then
        // pulled back into the region where each piece stays monotone.
        m_m[0] = delta[0];
        m_m[n - 1] = delta[n - 2];
        for (size_t i = 1; i + 1 < n; ++i)
            m_m[i] = (delta[i - 1] + delta[i]) / 2.0;
        for (size_t k = 0; k + 1 < n; ++k) {
            // Two equal neighbouring standards call for a level piece, so both slopes become 0.
            // Skipping the rest also avoids dividing by this secant.
            if (delta[k] == 0.0) {
                m_m[k] = m_m[k + 1] = 0.0;
                continue;
            }
            const double alpha = m_m[k] / delta[k], beta = m_m[k + 1] / delta[k];
            const double a2b3 = 2.0 * alpha + beta - 3.0, ab23 = alpha + 2.0 * beta - 3.0;
            // Tells whether the slopes, measured in units of the secant, are too steep. Slopes of
            // 3 and 3 just pass (36 < 36 is false); 4 and 4 do not (72 < 81) and are shortened.
            if (a2b3 > 0.0 && ab23 > 0.0 && alpha * (a2b3 + ab23) < a2b3 * a2b3) {
                // Scales both slopes by the same amount onto a circle of radius 3 in units of the
                // secant, keeping their ratio: 4 and 4 become about 2.12 each. The next piece then
                // starts from the shortened slope.
                const double tau = 3.0 * delta[k] / std::sqrt(alpha * alpha + beta * beta);
                m_m[k] = tau * alpha;
                m_m[k + 1] = tau * beta;
            }
        }
        return CALI_OK;
    }

    // Second derivatives M at the knots from the tridiagonal system of the
    // interior knots 1 .. n-2; the end values come from the end conditions:
    // natural M = 0, FMM M(1) - M(0) = 6 h(0) D(0) with D the third divided
    // difference of the four end standards (0 with only three).
    const size_t m = n - 2;
    std::vector<double> sub(m), diag(m), sup(m), rhs(m);
    for (size_t r = 0; r < m; ++r) {
        const size_t i = r + 1;
        sub[r] = h[i - 1];
        diag[r] = 2.0 * (h[i - 1] + h[i]);
        sup[r] = h[i];
        // Natural example: points (0, 0), (1, 1), (2, 0) give diagonal 4 and right side -12, so
        // the second derivative in the middle is -3 and the slopes become 1.5, 0 and -1.5.
        rhs[r] = 6.0 * (delta[i] - delta[i - 1]);
    }
    double r0 = 0.0, rn = 0.0; // M(0) = M(1) - r0, M(n-1) = M(n-2) + rn
    const bool fmm = ends == SPLINE_FMM;
    if (fmm) {
        auto third = [&](size_t s) {
            const double d1 = (delta[s + 1] - delta[s]) / (x[s + 2] - x[s]);
            const double d2 = (delta[s + 2] - delta[s + 1]) / (x[s + 3] - x[s + 1]);
            return (d2 - d1) / (x[s + 3] - x[s]);
        };
        // A third difference needs four standards. With three, both corrections stay 0 and the
        // second derivative is constant, which makes the curve a parabola.
        if (n >= 4) {
            r0 = 6.0 * h[0] * third(0);
            rn = 6.0 * h[n - 2] * third(n - 4);
        }
        // Row 1: h0 M0 = h0 M1 - h0 r0; row n-2: h(n-2) M(n-1) = h(n-2) M(n-2) + h(n-2) rn.
        diag[0] += h[0];
        rhs[0] += h[0] * r0;
        diag[m - 1] += h[n - 2];
        rhs[m - 1] -= h[n - 2] * rn;
    }
    // Thomas algorithm (the rows are diagonally dominant).
    for (size_t r = 1; r < m; ++r) {
        // Eliminates the entry below the diagonal. Rows must be handled in ascending order, as
        // each uses the already changed row above.
        const double f = sub[r] / diag[r - 1];
        diag[r] -= f * sup[r - 1];
        rhs[r] -= f * rhs[r - 1];
    }
    std::vector<double> second(n, 0.0);
    // Back substitution from the last row. Row r belongs to knot r + 1, hence the shifted index;
    // the end knots are not part of the system.
    for (size_t r = m; r-- > 0;) {
        const double next = r + 1 < m ? second[r + 2] : 0.0;
        second[r + 1] = (rhs[r] - (r + 1 < m ? sup[r] * next : 0.0)) / diag[r];
    }
    if (fmm) {
        // The end values were eliminated from the system and can be recovered only now that their
        // neighbours are known. For the natural spline they stay 0.
        second[0] = second[1] - r0;
        second[n - 1] = second[n - 2] + rn;
    }
    // Slope at the left end of each piece, from its secant and both second derivatives. The last
    // knot starts no piece and takes the slope at the right end of the last one.
    for (size_t i = 0; i + 1 < n; ++i)
        m_m[i] = delta[i] - h[i] * (2.0 * second[i] + second[i + 1]) / 6.0;
    m_m[n - 1] = delta[n - 2] + h[n - 2] * (second[n - 2] + 2.0 * second[n - 1]) / 6.0;
    for (double v : m_m)
        if (!Finite(v)) return CALI_NOT_FINITE;
    return CALI_OK;
}

bool SplineCurve::Value(double x, double& y) const
{
    const size_t n = m_knots.size();
    if (n < 2 || m_m.size() != n) return false;
    // Beyond the knots the curve goes on as a straight line with the end slope. The cubic of the
    // end piece would soon run away from the standards.
    if (x <= m_knots[0]) {
        y = m_y[0] + m_m[0] * (x - m_knots[0]);
        return true;
    }
    if (x >= m_knots[n - 1]) {
        y = m_y[n - 1] + m_m[n - 1] * (x - m_knots[n - 1]);
        return true;
    }
    // Here x lies strictly between the first and the last knot, so the index found always has a
    // right neighbour.
    const size_t i =
        size_t(std::upper_bound(m_knots.begin(), m_knots.end(), x) - m_knots.begin()) - 1;
    const double h = m_knots[i + 1] - m_knots[i];
    const double t = (x - m_knots[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Cubic Hermite form: at t = 0 it gives the left y, at t = 1 the right one. The slopes are
    // multiplied by h because t runs from 0 to 1 over the width of the piece.
    y = (2 * t3 - 3 * t2 + 1) * m_y[i] + (t3 - 2 * t2 + t) * h * m_m[i] +
        (-2 * t3 + 3 * t2) * m_y[i + 1] + (t3 - t2) * h * m_m[i + 1];
    return true;
}

void SplineCurve::SamplePoints(std::vector<double>& t) const
{
    // The base method already chooses the sampling density by the kind of equation.
    EquationCurve::SamplePoints(t);
}
