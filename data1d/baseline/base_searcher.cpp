#include "data1d/baseline/base_searcher.h"

#include "data1d/baseline/base_line.h"

#include <algorithm>
#include <cmath>

BaseSearcher::~BaseSearcher() = default;

XERROR BaseSearcher::SearchBaseLine(const std::vector<double>&, const SV::T_RANGE<int32_t>&,
                                    BaseLine&)
{
    return XERR_NOTPROCESSED;
}

void BaseSearcher::AvoidBaseAboveData(BaseLine& baseline, const std::vector<double>& samples)
{
    const std::vector<DNode> nodes = baseline.GetNodeList().Nodes();
    if (nodes.size() < 2 || samples.empty()) return;
    const double n = double(samples.size());
    // (position, value) points; cross > 0 is a turn to the left.
    struct P
    {
        double x, y;
    };
    auto cross = [](const P& o, const P& a, const P& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<P> hull;
    std::vector<DNode> out;
    out.reserve(nodes.size());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const P a{nodes[i].X(), nodes[i].Y()};
        const P b{nodes[i + 1].X(), nodes[i + 1].Y()};
        out.push_back(nodes[i]);
        // The samples strictly between the two nodes that exist.
        const double from = std::max(std::trunc(a.x) + 1, 0.0);
        if (!(b.x > a.x) || !(from < b.x) || from >= n) continue;
        // The lower hull of the node, the samples and the next node: a
        // monotone chain, as the samples come in ascending position.
        hull.clear();
        hull.push_back(a);
        auto add = [&](const P& q) {
            while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), q) <= 0)
                hull.pop_back();
            hull.push_back(q);
        };
        for (size_t j = size_t(from); double(j) < b.x && j < samples.size(); ++j)
            add(P{double(j), samples[j]});
        add(b);
        for (size_t k = 1; k + 1 < hull.size(); ++k)
            out.push_back(DNode(hull[k].x, hull[k].y));
    }
    out.push_back(nodes.back());
    if (out.size() == nodes.size()) return;
    NodeList& list = baseline.GetNodeList();
    list.Clear();
    for (const DNode& node : out)
        list.AddNode(node);
}
