#include "lanefind/zd/base_searcher_zd.h"

#include "data1d/baseline/base_line.h"
#include "data1d/tools/array_util.h"

#include <algorithm>
#include <cmath>

namespace {

// For every sample of s whether s, followed away from it in the direction
// dir (-1 or 1), first falls more than the tolerance below it rather than
// rising more than the tolerance above it (false when it does neither).
// 100 * difference > level * range is the tolerance's test, exact in doubles.
void FallsFirst(const std::vector<double>& s, int dir, double level, double range,
                std::vector<char>& out)
{
    const long n = long(s.size());
    out.assign(size_t(n), 0);
    // The samples already passed (those on the walk's side of i) that lie
    // above, resp. below, every sample passed after them: the first sample
    // beyond a bound is always one of them. Highs fall and lows rise towards
    // the top of their stacks, so those beyond a bound are a bottom part.
    static thread_local std::vector<long> highs, lows;
    highs.clear();
    lows.clear();
    const auto beyond = [&](double d) { return 100.0 * d > level * range; };
    const auto nearestBeyond = [&](const std::vector<long>& stack, double v, bool up) {
        size_t a = 0, b = stack.size();
        while (a < b) {
            const size_t mid = (a + b) / 2;
            const double w = s[size_t(stack[mid])];
            if (beyond(up ? w - v : v - w))
                a = mid + 1;
            else
                b = mid;
        }
        return a > 0 ? stack[a - 1] : -1;
    };
    for (long k = 0; k < n; ++k) {
        const long i = dir < 0 ? k : n - 1 - k;
        const double v = s[size_t(i)];
        const long up = nearestBeyond(highs, v, true), down = nearestBeyond(lows, v, false);
        out[size_t(i)] = down >= 0 && (up < 0 || std::labs(down - i) < std::labs(up - i));
        while (!highs.empty() && s[size_t(highs.back())] <= v)
            highs.pop_back();
        highs.push_back(i);
        while (!lows.empty() && s[size_t(lows.back())] >= v)
            lows.pop_back();
        lows.push_back(i);
    }
}

// The highest sample of x[k - w .. k] and of x[k .. k + w] (clipped), the
// lower of the two: what the profile reaches beside k on its lower side.
void LowerSideMaximum(const std::vector<double>& x, long w, std::vector<double>& out)
{
    const long n = long(x.size());
    out.assign(size_t(n), HUGE_VAL);
    static thread_local std::vector<long> window;
    for (int dir : {1, -1}) {
        window.clear();
        size_t head = 0;
        for (long k = 0; k < n; ++k) {
            const long i = dir > 0 ? k : n - 1 - k;
            while (window.size() > head && !(x[size_t(window.back())] > x[size_t(i)]))
                window.pop_back();
            window.push_back(i);
            if (std::labs(window[head] - i) > w) ++head;
            out[size_t(i)] = std::min(out[size_t(i)], x[size_t(window[head])]);
        }
    }
}

// The noise of the samples as a standard deviation. The distance of each
// sample from the cubic through its four neighbours, |x[k-2] - 4 x[k-1] +
// 6 x[k] - 4 x[k+1] + x[k+2]| / 6, is small on a band's smooth flank; its
// median over each run of 16 samples is the noise there, or more on a band.
// Bands may cover most of a profile: the lower quartile of those medians
// comes from the stretches between them. For normal noise the median
// distance is 0.6745 * sqrt(70 / 36) sigma.
double NoiseSigma(const std::vector<double>& x)
{
    constexpr size_t run = 16;
    if (x.size() < 5) return 0.0;
    static thread_local std::vector<double> d, medians;
    d.resize(x.size() - 4);
    for (size_t k = 2; k + 2 < x.size(); ++k)
        d[k - 2] = std::fabs(x[k - 2] - 4 * x[k - 1] + 6 * x[k] - 4 * x[k + 1] + x[k + 2]) / 6;
    medians.clear();
    for (size_t a = 0; a + run <= d.size() || (a == 0 && !d.empty()); a += run) {
        const auto from = d.begin() + std::ptrdiff_t(a);
        const auto to = d.begin() + std::ptrdiff_t(std::min(a + run, d.size()));
        const auto mid = from + (to - from) / 2;
        std::nth_element(from, mid, to);
        medians.push_back(*mid);
    }
    const auto quartile = medians.begin() + std::ptrdiff_t((medians.size() - 1) / 4);
    std::nth_element(medians.begin(), quartile, medians.end());
    const double sigma = *quartile / (0.6744897501960817 * std::sqrt(70.0 / 36));
    return std::isfinite(sigma) ? sigma : 0.0;
}

} // namespace

void BaseSearcher_ZD::KeepBelowSamples(BaseLine& line, const std::vector<double>& samples,
                                       double tolerance)
{
    NodeList& nodes = line.GetNodeList();
    const long n = long(samples.size());
    if (nodes.GetCount() < 2 || n == 0) return;
    // The line at every sample, and which samples lie further below it than
    // the tolerance beside a neighbour that does too, or twice as far alone:
    // a dip, not one sample of noise (which may lie that far below a line
    // through the noise).
    static thread_local std::vector<double> at;
    static thread_local std::vector<char> dip;
    const auto mark = [&] {
        at.assign(size_t(n), HUGE_VAL);
        for (long k = 0; k + 1 < nodes.GetCount(); ++k) {
            const double x0 = nodes.NodeX(k), x1 = nodes.NodeX(k + 1);
            const double y0 = nodes.NodeY(k), y1 = nodes.NodeY(k + 1);
            for (long j = std::max(0L, long(x0)); j <= std::min(n - 1, long(x1)); ++j)
                at[size_t(j)] = x1 > x0 ? y0 + (double(j) - x0) * (y1 - y0) / (x1 - x0) : y0;
        }
        const auto deep = [&](long j, double by) {
            return j >= 0 && j < n && samples[size_t(j)] < at[size_t(j)] - by;
        };
        dip.assign(size_t(n), 0);
        bool any = false;
        for (long j = 0; j < n; ++j)
            if (deep(j, 2 * tolerance) ||
                (deep(j, tolerance) && (deep(j - 1, tolerance) || deep(j + 1, tolerance))))
                dip[size_t(j)] = any = true;
        return any;
    };
    if (!mark()) return;
    // A node in a dip comes down onto its sample.
    for (long k = 0; k < nodes.GetCount(); ++k) {
        const long x = std::clamp<long>(nodes.NodeX(k), 0, n - 1);
        if (dip[size_t(x)]) nodes.NodeY(k) = samples[size_t(x)];
    }
    if (!mark()) return;
    // The bound the hull is laid under: the samples of the dips as they are,
    // every other one raised to at least the tolerance above the line, which
    // keeps them out of the hull.
    static thread_local std::vector<double> bound;
    bound.resize(size_t(n));
    for (long j = 0; j < n; ++j) {
        const double v = samples[size_t(j)], y = at[size_t(j)];
        bound[size_t(j)] = dip[size_t(j)]      ? v
                           : !std::isfinite(v) ? y + tolerance
                           : std::isfinite(y)  ? std::max(v, y) + tolerance
                                               : v + tolerance;
    }
    AvoidBaseAboveData(line, bound);
}

BaseSearcher_ZD::BaseSearcher_ZD(int32_t smoothWidth, short searchLevel)
    : m_smoothWidth(smoothWidth), m_searchLevel(searchLevel)
{
}

BaseSearcher_ZD::~BaseSearcher_ZD() = default;

XERROR BaseSearcher_ZD::SearchBaseLine(const std::vector<double>& samples,
                                       const SV::T_RANGE<int32_t>&, BaseLine& line)
{
    // The nodes only: the line keeps the lane and channel it belongs to.
    line.GetNodeList().Clear();
    if (m_smoothWidth < 0) return XERR_NOTPROCESSED;
    // Work vectors kept from search to search, as the band finder's.
    static thread_local std::vector<double> s, d1;
    XERROR e = ArrayUtil::AverageSmooth(s, samples, int(m_smoothWidth));
    if (e == XERR_NONE) e = ArrayUtil::FirstDerivate(d1, s);
    if (e != XERR_NONE) return e;
    const long n = long(samples.size());
    if (long(s.size()) != n || long(d1.size()) != n) return XERR_MEMORY;
    const long W = m_smoothWidth;

    double M = 0.0;
    for (long k = W; k <= n - W - 1; ++k)
        M = std::max(M, std::fabs(d1[size_t(k)]));
    // |slope| <= level * M / 100, compared without the division, which can
    // round the bound one step below M at level 100.
    const double level = double(m_searchLevel);
    const auto flat = [&](long k) { return 100.0 * std::fabs(d1[size_t(k)]) <= level * M; };
    // A valley bottom rises on both sides. A turn from which the smoothed
    // profile falls away on a side (by more than the level's share of its
    // range, before it rises as much) lies on a top or a flank: on the flat
    // top of a plateau or of a narrow bright well as smoothing makes it, or
    // on a terrace of its flank. A node there would lift the line onto the
    // band. At level 100 nothing falls that far and every turn keeps its node.
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    static thread_local std::vector<char> fallsLeft, fallsRight;
    FallsFirst(s, -1, level, *hi - *lo, fallsLeft);
    FallsFirst(s, 1, level, *hi - *lo, fallsRight);
    const auto valley = [&](long k) { return !fallsLeft[size_t(k)] && !fallsRight[size_t(k)]; };

    // Smoothing fills a valley or a dip narrower than its width that has
    // bright samples on both sides, and a line on the smoothed profile lies
    // far above the samples there. A baseline lies on or below the samples
    // it was searched on, to within their noise: 3.5 sigma for two samples
    // side by side, twice that for one alone (a line through the noise has
    // single samples that far below it; one that came down onto each would
    // sag under long bands). A valley whose sample dips further below the
    // smoothed bottom gets its node at its lowest sample within the
    // smoothing width, and at the end the line comes down onto the samples
    // that dip further below it.
    const double tolerance = 3.5 * NoiseSigma(samples);
    long last = 0; // the position of the last node
    const auto valleyNode = [&](long at) {
        long low = -1;
        const auto deep = [&](long k, double by) {
            return k >= 0 && k < n && samples[size_t(k)] < s[size_t(at)] - by;
        };
        if (deep(at, 2 * tolerance) ||
            (deep(at, tolerance) && (deep(at - 1, tolerance) || deep(at + 1, tolerance))))
            for (long k = std::max(last + 1, at - W); k <= std::min(n - 2, at + W); ++k)
                if (low < 0 || samples[size_t(k)] < samples[size_t(low)]) low = k;
        if (low >= 0 && samples[size_t(low)] < s[size_t(at)] - tolerance)
            return DNode(double(low), samples[size_t(low)]);
        return DNode(double(at), s[size_t(at)]);
    };

    NodeList& nodes = line.GetNodeList();
    nodes.AddNode(DNode(0, samples.front()));
    long c = 0;
    const long end = n - W;
    for (long i = W; i < end;) {
        const long from = i;
        while (i < end && d1[size_t(i)] <= 0)
            ++i;
        // A flat valley bottom: the lower of the two samples around it.
        if (c < i && i < n - 1 && flat(i) && (flat(i - 1) || flat(i + 1))) {
            const long at = i > c + 1 && s[size_t(i)] > s[size_t(i - 1)] ? i - 1 : i;
            if (valley(at)) {
                // A node moved onto the lowest sample of its valley may
                // lie beyond the next smoothed valley: one node there.
                const DNode node = valleyNode(at);
                if (long(node.X()) > last) {
                    nodes.AddNode(node);
                    last = long(node.X());
                }
                c = i;
            }
        }
        if (i >= end) break;
        while (i < end && d1[size_t(i)] >= 0)
            ++i;
        // A slope that compares neither way (not a number) is passed over.
        if (i == from) ++i;
    }
    if (c < n - 1) nodes.AddNode(DNode(double(n - 1), samples.back()));
    AvoidBaseAboveData(line, s);
    // Smoothing spreads a bright well or band over its dark neighbours, so
    // a line below the smoothed profile can still lie above the samples
    // there. Nowhere may the line lie above what the samples reach within
    // the smoothing width on the lower side; on a plain or noisy stretch
    // that bound lies above the smoothed profile and changes nothing.
    static thread_local std::vector<double> reach;
    LowerSideMaximum(samples, W, reach);
    for (long k = 0; k < nodes.GetCount(); ++k) {
        const long x = std::clamp<long>(nodes.NodeX(k), 0, n - 1);
        if (nodes.NodeY(k) > reach[size_t(x)]) nodes.NodeY(k) = reach[size_t(x)];
    }
    AvoidBaseAboveData(line, reach);
    KeepBelowSamples(line, samples, tolerance);
    return XERR_NONE;
}
