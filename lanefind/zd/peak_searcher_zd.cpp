#include "lanefind/zd/peak_searcher_zd.h"

#include "data1d/peak/peak_list.h"
#include "data1d/tools/array_util.h"

#include <algorithm>
#include <cmath>

namespace {

// The area of s[a .. e - 1] above the lower of its two end values.
double HumpArea(const std::vector<double>& s, long a, long e)
{
    if (e <= a) return 0.0;
    double sum = 0.0;
    for (long k = a; k < e; ++k)
        sum += s[size_t(k)];
    return sum - double(e - a) * std::min(s[size_t(a)], s[size_t(e - 1)]);
}

} // namespace

PeakSearcher_ZD::PeakSearcher_ZD(int32_t smoothWidth, short searchLevel, short slopeLevel)
    : m_smoothWidth(smoothWidth), m_searchLevel(searchLevel), m_slopeLevel(slopeLevel)
{
}

PeakSearcher_ZD::~PeakSearcher_ZD() = default;

XERROR PeakSearcher_ZD::SearchPeaks(const std::vector<double>& samples,
                                    const std::vector<double>* baseline,
                                    const SV::T_RANGE<int32_t>& range, PeakList& bands)
{
    const long n = long(samples.size());
    // A negative width would index the derivatives below 0.
    if (n < 4 || m_smoothWidth < 0) return XERR_NOTPROCESSED;
    if (baseline && baseline->size() < samples.size()) return XERR_NOTPROCESSED;
    const long W = m_smoothWidth;
    // No sample lies between the two borders: nothing to search.
    if (n <= 2 * W + 1) return XERR_NONE;

    // Work vectors kept from search to search: a lane list's profiles are
    // searched one after the other, and fresh vectors for each cost more
    // than the search (the heap gives their pages back and takes them again).
    static thread_local std::vector<double> y, s, d1, d2;
    // The samples less the baseline; the samples themselves without one.
    if (baseline) {
        if (!ArrayUtil::TryCopy(y, samples)) return XERR_MEMORY;
        for (long k = 0; k < n; ++k)
            y[size_t(k)] -= (*baseline)[size_t(k)];
    }
    XERROR e = ArrayUtil::AverageSmooth(s, baseline ? y : samples, int(W));
    if (e == XERR_NONE) e = ArrayUtil::FirstDerivate(d1, s);
    if (e == XERR_NONE) e = ArrayUtil::SecondDerivate(d2, s);
    if (e != XERR_NONE) return e;
    if (long(s.size()) != n || long(d1.size()) != n || long(d2.size()) != n) return XERR_MEMORY;

    // Curvature threshold from the most curved sample between the borders.
    double c = d2[size_t(W)];
    for (long k = W + 1; k <= n - W - 2; ++k)
        if (d2[size_t(k)] < c) c = d2[size_t(k)];
    const double T = c < 0 ? c / 200 : 0.0;

    // Total band area: every run of downward curvature over the profile.
    double A = 0.0;
    for (long k = 0; k < n;) {
        while (k < n && d2[size_t(k)] > T)
            ++k;
        if (k >= n) break;
        const long a = k;
        long r = a;
        while (r < n && d2[size_t(r)] <= -T)
            ++r;
        A += HumpArea(s, a, r);
        // A sample that compares neither way (not a number) is passed over.
        k = std::max(r, k + 1);
    }

    double M = 0.0;
    for (long k = W; k <= n - W - 1; ++k)
        M = std::max(M, std::fabs(d1[size_t(k)]));
    const double Amin = double(m_searchLevel) * A / 1000.0;
    const double S = double(m_slopeLevel) * M / 1000.0;

    const long start = std::max<long>(W, range.Min());
    long end = n - W;
    if (range.Max() != -1 && range.Max() < n - W) end = range.Max();
    const long last = n - W - 1;

    long L = start;
    long i = start;
    while (i < end) {
        while (i < last && d2[size_t(i)] > T)
            ++i;
        const long a = i;
        // The hump: its sharpest curvature and where the raw profile tops it.
        double m = d2[size_t(a)];
        long f1 = a, f2 = a;
        double top = samples[size_t(a)];
        long e2 = a;
        while (e2 < last && d2[size_t(e2)] <= -T) {
            m = std::min(m, d2[size_t(e2)]);
            const double v = samples[size_t(e2)];
            if (v > top) {
                top = v;
                f1 = f2 = e2;
            } else if (v == top) {
                f2 = e2;
            }
            ++e2;
        }
        const long p = (f1 + f2) / 2;
        // A hump whose raw maximum lies at its start is a shoulder on a
        // flank, unless the smoothed profile tops it inside: then it is a
        // flat top (a plateau, or a well) whose noise happened to put its
        // highest sample there.
        const auto shoulder = [&] {
            if (p != a && p != e2) return false;
            long q = a;
            for (long k = a + 1; k < e2; ++k)
                if (s[size_t(k)] > s[size_t(q)]) q = k;
            return q == a || q == e2 - 1;
        };
        if (!(m < 0) || HumpArea(s, a, e2) < Amin || shoulder()) {
            i = e2 + 1;
            continue;
        }
        // Left edge: back over the rising flank and any gentle stretch
        // before it, then forward off a falling part.
        long l = a;
        while (l >= L && d1[size_t(l)] > -S)
            --l;
        ++l;
        while (l <= a && d1[size_t(l)] < 0)
            ++l;
        if (l > L && d1[size_t(l)] > 0) --l;
        // Right edge: over the falling flank to the valley bottom.
        long r = e2;
        while (r < last && d1[size_t(r)] < S)
            ++r;
        while (r >= e2 && d1[size_t(r)] > 0)
            --r;
        bands.AddPeakCheckingOverlap(int32_t(l), int32_t(r), double(p));
        L = r + 1;
        i = std::max(r, i + 1);
    }
    return XERR_NONE;
}
