/*
 * Smooths sample curves with binomial, median and least-squares filters whose window widths are
 * derived from a peak's FWHM. The binomial and general fit filters turn their window into a fixed
 * set of weights and slide it over the data, with the ends mirrored. The other entry points chain
 * these: the median variant removes outliers before a narrow binomial pass, and the heavy one
 * prefilters before fitting a parabola. The vector filters generally leave a copy of the input in
 * out when they cannot filter, so callers have to check the returned code to tell the cases apart.
 */
#include "data1d/tools/smooth_tools.h"

#include "base/geometry/gauss_util.h"
#include "data1d/tools/array_util.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <set>

namespace {

using Error = SmoothTools::Error;

// in extended by h samples on each side, mirrored with the edge sample
// repeated: in[-1] = in[0], in[-2] = in[1], ..., in[n] = in[n - 1]. h < n.
bool Mirrored(std::vector<double>& ext, const std::vector<double>& in, size_t h)
{
    // ext must be a different vector from in, because it is resized before in is read. With h = 2,
    // the samples 1, 2, 3 become 2, 1, 1, 2, 3, 3, 2.
    const size_t n = in.size();
    if (!ArrayUtil::TrySize(ext, n + 2 * h)) return false;
    for (size_t k = 0; k < h; ++k) {
        ext[h - 1 - k] = in[k];
        ext[h + n + k] = in[n - 1 - k];
    }
    std::copy(in.begin(), in.end(), ext.begin() + ptrdiff_t(h));
    return true;
}

// The whole part of a filter width computed from a FWHM, kept in a range
// where it converts safely (NaN gives the low bound).
long WholeWidth(double w, double lo, double hi)
{
    if (!(w >= lo)) return long(lo);
    if (w > hi) return long(hi);
    return long(std::trunc(w));
}

} // namespace

XERROR SmoothTools::Error::GetXError() const
{
    switch (m_error) {
    case ST_OK:
        return XERR_NONE;
    case ST_MEMORY:
        return XERR_MEMORY;
    case ST_TOOSHORT:
        return XERR_NOTPROCESSED;
    case ST_TOOWIDE:
        return XERR_INPUTLARGE;
    case ST_FAILED:
    case ST_MEDIANSMALL:
    default:
        return XERR_FAILED;
    }
}

// Builds the n coefficients of one row of Pascal's triangle in place: n = 5 gives 1, 4, 6, 4, 1. k
// runs downwards so that row[k - 1] still holds the previous row's value when it is added; running
// upwards would add values already updated.
void SmoothTools::PascalschesDreieckReiheMake(std::vector<double>& row, unsigned n)
{
    row.assign(n, 0.0);
    if (n == 0) return;
    row[0] = 1.0;
    for (unsigned r = 1; r < n; ++r)
        for (unsigned k = r; k > 0; --k)
            row[k] += row[k - 1];
}

// Writes n unscaled coefficients, which sum to 2^(n - 1), so the caller provides room for n
// doubles and does the normalising. A refused width leaves the mask untouched.
SmoothTools::Error SmoothTools::BinomialFilterMaskeMake(double* mask, unsigned n)
{
    if (n >= GetMaxBinomial()) return ST_TOOWIDE;
    std::vector<double> row;
    PascalschesDreieckReiheMake(row, n);
    std::copy(row.begin(), row.end(), mask);
    return ST_OK;
}

// Writes a running median to out[first .. last] after the bounds are normalised; other positions
// of out are left alone. in and out must be separate arrays, since samples up to h + 1 places back
// are read again after their medians have been written.
SmoothTools::Error SmoothTools::MedianFilter(double* out, const double* in, long count, long first,
                                             long last, int width)
{
    if (count <= 0 || !in || !out) return ST_TOOSHORT;
    if (count > INT32_MAX) return ST_TOOWIDE;
    int32_t f = int32_t(std::clamp<long>(first, -1, INT32_MAX));
    int32_t l = int32_t(std::clamp<long>(last, -1, INT32_MAX));
    Normalize(int32_t(count), f, l);
    if (width <= 2) return ST_MEDIANSMALL;
    long w = width;
    // An even width grows by one so that the window has a single middle element; 4 becomes 5.
    if (w % 2 == 0) ++w;
    // Beyond this every window is mostly copies of the edge samples; refuse
    // it rather than hold a window of that size.
    if (w > 2 * count + 1) return ST_TOOWIDE;
    const long h = w / 2;
    // Positions beyond either end read the nearest edge sample, so the window holds w values
    // everywhere.
    auto at = [&](long i) { return in[std::clamp<long>(i, 0, count - 1)]; };

    // An ordered window with an iterator on its middle: each step inserts
    // the incoming and erases the outgoing sample in log w.
    std::multiset<double> window;
    for (long k = f - h; k <= f + h; ++k)
        window.insert(at(k));
    auto mid = std::next(window.begin(), h);
    out[f] = *mid;
    for (long i = f + 1; i <= l; ++i) {
        const double incoming = at(i + h);
        const double outgoing = at(i - 1 - h);
        // The window briefly holds w + 1 values. An equal value is inserted behind those already
        // there, so only a smaller incoming sample shifts the middle and needs the step back.
        window.insert(incoming);
        if (incoming < *mid) --mid;
        // lower_bound erases the first of equal values, which lies at or before mid in this case.
        // Stepping first restores the middle rank and also keeps mid valid when its own element is
        // erased. From 1, 2, 9 with 0 coming in and 9 going out, mid moves from 2 to 1 and the
        // window becomes 0, 1, 2.
        if (outgoing <= *mid) ++mid;
        window.erase(window.lower_bound(outgoing));
        out[i] = *mid;
    }
    return ST_OK;
}

SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHM(std::vector<double>& out,
                                                     const std::vector<double>& in, double fwhm)
{
    if (in.empty()) return ST_TOOSHORT;
    // The input is duplicated only for an in-place call; otherwise src refers to in directly.
    const std::vector<double> source = &out == &in ? in : std::vector<double>();
    const std::vector<double>& src = &out == &in ? source : in;
    if (!ArrayUtil::TryCopy(out, src)) return ST_MEMORY;
    const size_t n = src.size();

    // A FWHM of 8 gives 2 + 6 = 8, made odd to 9. The cap at twice the sample count keeps the
    // width in proportion to the data, and an odd width centres the mask on a sample.
    long w = WholeWidth(2.0 + std::trunc(0.75 * fwhm), 1.0, 1e9);
    w = std::min<long>(w, long(std::min<size_t>(2 * n, 1000000000)));
    if (w % 2 == 0) ++w;
    if (w >= long(GetMaxBinomial())) return ST_TOOWIDE;
    std::vector<double> mask(size_t(w), 0.0);
    BinomialFilterMaskeMake(mask.data(), unsigned(w));
    // Scaling the weights to a sum of 1 keeps a constant curve at its level. For width 3 they are
    // 1/4, 1/2, 1/4.
    double sum = 0.0;
    for (double m : mask)
        sum += m;
    if (sum == 0.0) sum = 1.0;
    for (double& m : mask)
        m /= sum;
    const size_t h = size_t(w) / 2;

    // The interior without index tests.
    for (size_t i = h; i + h < n; ++i) {
        const double* p = src.data() + (i - h);
        double acc = 0.0;
        for (size_t k = 0; k < size_t(w); ++k)
            acc += mask[k] * p[k];
        out[i] = acc;
    }
    // Returns with out still the copied input, except that at w == n the centre sample has been
    // smoothed. Going on only with w < n also guarantees the h < n that Mirrored needs.
    if (size_t(w) >= n) return ST_TOOSHORT;

    // The 2h edge samples over the mirrored ends.
    std::vector<double> ext;
    if (!Mirrored(ext, src, h)) return ST_MEMORY;
    auto edge = [&](size_t i) {
        const double* p = ext.data() + i; // ext[i + h] is in[i]
        double acc = 0.0;
        for (size_t k = 0; k < size_t(w); ++k)
            acc += mask[k] * p[k];
        out[i] = acc;
    };
    // i and n - 1 - i walk inwards from both ends; as n exceeds 2h + 1, the two sides do not meet.
    for (size_t i = 0; i < h; ++i) {
        edge(i);
        edge(n - 1 - i);
    }
    return ST_OK;
}

SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHMMedian(std::vector<double>& out,
                                                           const std::vector<double>& in,
                                                           double fwhm)
{
    if (in.empty()) return ST_TOOSHORT;
    std::vector<double> tmp;
    if (!ArrayUtil::TrySize(tmp, in.size())) return ST_MEMORY;
    // The median takes a fifth of the FWHM and the binomial pass a quarter. For 40 that is 8,
    // widened to 9 by MedianFilter, followed by a binomial FWHM of 10.
    long w = std::max<long>(3, WholeWidth(0.2 * fwhm, 0.0, 1e9));
    w = std::min<long>(w, long(std::min<size_t>(2 * in.size(), 1000000000)));
    // The cap above brings a single sample down to 2, which MedianFilter would refuse as too
    // small; 3 is still within its limit of 2 * count + 1.
    if (w < 3) w = 3;
    Error e = MedianFilter(tmp.data(), in.data(), long(in.size()), 0, -1, int(w));
    if (e != ST_OK) {
        ArrayUtil::TryCopy(out, in);
        return e;
    }
    return SmoothForPeaksOfFWHM(out, tmp, fwhm * 0.25);
}

// Fits a parabola around each sample and takes its value there. Unlike the weight-based filters,
// it shortens the window at the ends instead of mirroring, so the sums are rebuilt for each
// sample.
SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHMQuadratApprox(std::vector<double>& out,
                                                                  const std::vector<double>& in,
                                                                  double fwhm)
{
    const std::vector<double> src = in;
    if (!ArrayUtil::TryCopy(out, src)) return ST_MEMORY;
    const long n = long(src.size());
    const long a = std::max<long>(2, WholeWidth(0.5 * fwhm, 0.0, 1e9));
    for (long i = 0; i < n; ++i) {
        const long lo = std::max<long>(0, i - a);
        const long hi = std::min<long>(n - 1, i + a);
        // Three unknowns need three samples. As a is at least 2, this happens only for inputs of
        // one or two samples.
        if (hi - lo + 1 < 3) return ST_FAILED;
        // Least squares on x centred at i: the value at i is the constant term.
        double s[5] = {0, 0, 0, 0, 0};
        double t[3] = {0, 0, 0};
        for (long j = lo; j <= hi; ++j) {
            const double x = double(j - i);
            const double y = src[size_t(j)];
            const double x2 = x * x;
            // s[k] sums x^k and t[k] sums y * x^k. A full window with a = 2 gives s = 5, 0, 10, 0,
            // 34; at the left end, x = 0, 1, 2 gives 3, 3, 5, 9, 17.
            s[0] += 1;
            s[1] += x;
            s[2] += x2;
            s[3] += x2 * x;
            s[4] += x2 * x2;
            t[0] += y;
            t[1] += x * y;
            t[2] += x2 * y;
        }
        // Unknowns (c2, c1, c0): rows of the normal equations.
        double r0[4] = {s[4], s[3], s[2], t[2]};
        double r1[4] = {s[3], s[2], s[1], t[1]};
        double r2[4] = {s[2], s[1], s[0], t[0]};
        double* rows[3] = {r0, r1, r2};
        double c0 = 0.0;
        double solution[3] = {0, 0, 0};
        // c0 is placed as the last unknown because solution[2] is the one value needed. On a
        // failure here, samples before i are already fitted and the rest are still input.
        if (GaussUtil::GaussAlgOnlyLast(rows, 3, solution) != 0) return ST_FAILED;
        c0 = solution[2];
        out[size_t(i)] = c0;
    }
    return ST_OK;
}

// Chooses the method by width: a binomial pass alone up to 3, a binomial prefilter and a parabola
// fit below 16, and two parabola fits from there on. If the prefilter fails, its code is returned
// and out is not written.
SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHMHeavy(std::vector<double>& out,
                                                          const std::vector<double>& in,
                                                          double fwhm)
{
    if (fwhm <= 3) return SmoothForPeaksOfFWHM(out, in, fwhm);
    std::vector<double> tmp;
    if (fwhm < 16) {
        Error e = SmoothForPeaksOfFWHM(tmp, in, fwhm * 0.25);
        if (e != ST_OK) return e;
        return SmoothForPeaksOfFWHMPolyNApprox(out, tmp, fwhm, 2);
    }
    static const BasisFunction parabola[3] = {
        [](double x) { return x * x; }, [](double x) { return x; }, [](double) { return 1.0; }};
    // From 16 on, a quarter of the FWHM is at least 4, which gives this fit a window of 5 or more.
    // With a window of 3, a parabola would pass through the samples and smooth nothing.
    Error e = SmoothForPeaksOfFWHMGeneralApprox(tmp, in, fwhm * 0.25, parabola, 3, true);
    if (e != ST_OK) return e;
    return SmoothForPeaksOfFWHMGeneralApprox(out, tmp, fwhm, parabola, 3, true);
}

SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHMPolyNApprox(std::vector<double>& out,
                                                                const std::vector<double>& in,
                                                                double fwhm, int degree)
{
    static const BasisFunction powers[6] = {[](double x) { return x * x * x * x * x; },
                                            [](double x) { return x * x * x * x; },
                                            [](double x) { return x * x * x; },
                                            [](double x) { return x * x; },
                                            [](double x) { return x; },
                                            [](double) { return 1.0; }};
    if (degree < 0 || degree > 5) {
        ArrayUtil::TryCopy(out, in);
        return ST_FAILED;
    }
    // The table runs from x^5 down to 1, so skipping 5 - degree entries leaves the wanted powers
    // with the constant last. Degree 2 starts at entry 3 and passes x^2, x and 1.
    return SmoothForPeaksOfFWHMGeneralApprox(out, in, fwhm, powers + (5 - degree), degree + 1,
                                             true);
}

// Fits any linear combination of the given functions by least squares and evaluates it at the
// window's centre. constantLast may be set only when the last function is 1 and the others are 0
// at x = 0, because the last coefficient is then taken as the fitted value.
SmoothTools::Error SmoothTools::SmoothForPeaksOfFWHMGeneralApprox(std::vector<double>& out,
                                                                  const std::vector<double>& in,
                                                                  double fwhm,
                                                                  const BasisFunction* functions,
                                                                  int count, bool constantLast)
{
    const std::vector<double> src = in;
    if (!ArrayUtil::TryCopy(out, src)) return ST_MEMORY;
    const size_t n = src.size();
    if (count <= 0 || !functions) return ST_FAILED;
    // Too narrow a peak counts as success with the data unchanged. Beyond this point the window
    // has at least as many positions as there are functions: a FWHM of 3.5 with three functions
    // gives h = 1 and width 3.
    if (fwhm <= count) return ST_OK;
    const long h = WholeWidth(fwhm * 0.5, 0.0, 1e9);
    const size_t width = size_t(2 * h + 1);
    // This also ensures h < n, which Mirrored relies on.
    if (width >= n) return ST_TOOSHORT;

    // The normal matrix of the basis over t = -h .. h.
    const size_t m = size_t(count);
    std::vector<double> f(m * width);
    for (size_t k = 0; k < m; ++k)
        for (size_t t = 0; t < width; ++t)
            f[k * width + t] = functions[k](double(long(t) - h));
    std::vector<double> normal(m * m, 0.0);
    for (size_t r = 0; r < m; ++r)
        for (size_t s = 0; s < m; ++s) {
            double acc = 0.0;
            for (size_t t = 0; t < width; ++t)
                acc += f[r * width + t] * f[s * width + t];
            normal[r * m + s] = acc;
        }

    // The fitted value is linear in the window's samples: solving the
    // normal equations once per basis vector of the right-hand side gives
    // the weight of each window position (the matrix, and so whether a
    // pivot fails, is the same for every sample).
    std::vector<double> weights(width, 0.0);
    std::vector<double> rowStore(m * (m + 1));
    std::vector<double*> rows(m);
    std::vector<double> c(m);
    std::vector<double> at0(m);
    for (size_t k = 0; k < m; ++k)
        at0[k] = functions[k](0.0);
    for (size_t t = 0; t < width; ++t) {
        for (size_t r = 0; r < m; ++r) {
            // The solver gets writable rows, so each window position starts from a fresh copy of
            // the normal matrix with its own right-hand side.
            std::copy_n(normal.begin() + ptrdiff_t(r * m), m,
                        rowStore.begin() + ptrdiff_t(r * (m + 1)));
            // A window that is 1 at position t and 0 elsewhere has the right-hand side f[r][t], so
            // the solution's value at the centre is the weight of that position. For a parabola
            // with h = 2 the weights are -3, 12, 17, 12 and -3, each over 35.
            rowStore[r * (m + 1) + m] = f[r * width + t];
            rows[r] = rowStore.data() + r * (m + 1);
        }
        double w = 0.0;
        if (constantLast) {
            if (GaussUtil::GaussAlgOnlyLast(rows.data(), int(m), c.data()) != 0) {
                ArrayUtil::TryCopy(out, src);
                return ST_FAILED;
            }
            w = c[m - 1];
        } else {
            if (GaussUtil::GaussAlg(rows.data(), int(m), c.data()) != 0) {
                ArrayUtil::TryCopy(out, src);
                return ST_FAILED;
            }
            // Without the constant shortcut, the value at the centre takes all coefficients, each
            // multiplied by its function at 0.
            for (size_t k = 0; k < m; ++k)
                w += at0[k] * c[k];
        }
        weights[t] = w;
    }

    std::vector<double> ext;
    if (!Mirrored(ext, src, size_t(h))) {
        ArrayUtil::TryCopy(out, src);
        return ST_MEMORY;
    }
    for (size_t j = 0; j < n; ++j) {
        // ext is shifted by h, so p[t] is the sample at j + t - h and p[h] is the one being
        // smoothed.
        const double* p = ext.data() + j;
        double acc = 0.0;
        for (size_t t = 0; t < width; ++t)
            acc += weights[t] * p[t];
        out[j] = acc;
    }
    return ST_OK;
}
