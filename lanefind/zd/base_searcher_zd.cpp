#include "lanefind/zd/base_searcher_zd.h"

#include "data1d/baseline/base_line.h"
#include "data1d/tools/array_util.h"

#include <algorithm>
#include <cmath>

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
    const double S = double(m_searchLevel) * M / 100.0;
    const auto flat = [&](long k) { return std::fabs(d1[size_t(k)]) <= S; };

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
            if (i > c + 1 && s[size_t(i)] > s[size_t(i - 1)])
                nodes.AddNode(DNode(double(i - 1), s[size_t(i - 1)]));
            else
                nodes.AddNode(DNode(double(i), s[size_t(i)]));
            c = i;
        }
        if (i >= end) break;
        while (i < end && d1[size_t(i)] >= 0)
            ++i;
        // A slope that compares neither way (not a number) is passed over.
        if (i == from) ++i;
    }
    if (c < n - 1) nodes.AddNode(DNode(double(n - 1), samples.back()));
    AvoidBaseAboveData(line, s);
    return XERR_NONE;
}
