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

} // namespace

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
                nodes.AddNode(DNode(double(at), s[size_t(at)]));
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
    return XERR_NONE;
}
