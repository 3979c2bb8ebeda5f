#include "data1d/baseline/base_line.h"

#include "data1d/profile/pro_map.h"
#include "data1d/profile/raw_transformation.h"

#include "base/persist/load_list.h"
#include "gui/draw_helpers.h"
#include "platform/sv/color.h"
#include "platform/sv/output_device.h"
#include "platform/sv/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

BaseLine::BaseLine(const DPoint& first, const DPoint& last, int channel, int32_t laneId)
    : m_id(laneId), m_channel(channel)
{
    m_nodes.AddNode(DNode(first.X(), first.Y()));
    m_nodes.AddNode(DNode(last.X(), last.Y()));
}

BaseLine::~BaseLine() = default;

void BaseLine::Clear()
{
    m_nodes.Clear();
    m_id = -1;
    m_channel = -1;
}

namespace {

// The straight piece of the line between two nodes: their whole positions
// a and b, their transformed values va and vb, and the samples from .. to
// of the profile it writes.
struct BaseSegment
{
    double a, b, va, vb, from, to;

    // False where the piece writes no sample of a profile of count samples:
    // nodes outside the samples add nothing there.
    bool Of(const DNode& first, const DNode& second, double count,
            const RawTransformation& transformation)
    {
        a = std::trunc(first.X());
        b = std::trunc(second.X());
        va = transformation(first.Y());
        vb = transformation(second.Y());
        from = std::max(a, 0.0);
        to = std::min(b, count - 1);
        return from <= to;
    }

    // The values of the m samples from j on into out[0 .. m - 1].
    void Write(size_t j, size_t m, double* out) const
    {
        if (b == a) {
            // Nodes at one whole position: the later node's value.
            std::fill_n(out, m, vb);
        } else if (j + m <= size_t(INT32_MAX)) {
            // A 32-bit position converts to a double without a branch and
            // lets the loop run on pairs.
            const int32_t j0 = int32_t(j), mm = int32_t(m);
            for (int32_t t = 0; t < mm; ++t)
                out[t] = va + (double(j0 + t) - a) * (vb - va) / (b - a);
        } else {
            for (size_t t = 0; t < m; ++t)
                out[t] = va + (double(j + t) - a) * (vb - va) / (b - a);
        }
    }
};

} // namespace

void BaseLine::BuildBase(std::vector<double>& samples,
                         const RawTransformation& transformation) const
{
    if (!transformation || samples.empty()) return;
    const double n = double(samples.size());
    const std::vector<DNode>& nodes = m_nodes.Nodes();
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        BaseSegment s;
        if (!s.Of(nodes[i], nodes[i + 1], n, transformation)) continue;
        const size_t from = size_t(s.from);
        s.Write(from, size_t(s.to) - from + 1, samples.data() + from);
    }
}

bool BaseLine::BuildBaseInOrder(size_t n, const RawTransformation& transformation,
                                std::vector<double>& out) const
{
    if (!transformation || n == 0) return false;
    // The segments BuildBase writes, each with the same bounds and values.
    const std::vector<DNode>& nodes = m_nodes.Nodes();
    std::vector<BaseSegment> segments;
    segments.reserve(nodes.size());
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        BaseSegment s;
        if (!s.Of(nodes[i], nodes[i + 1], double(n), transformation)) continue;
        // A later segment overwrites what it shares with an earlier one:
        // made in order, each must start and end no earlier than the last.
        if (!segments.empty() && (s.from < segments.back().from || s.to < segments.back().to))
            return false;
        segments.push_back(s);
    }
    std::vector<double> y;
    y.reserve(n);
    size_t next = 0; // the first sample not yet made
    double block[512];
    for (size_t k = 0; k < segments.size(); ++k) {
        const BaseSegment& s = segments[k];
        const size_t from = size_t(s.from);
        // Up to where the next segment takes over (end exclusive).
        size_t end = size_t(s.to) + 1;
        if (k + 1 < segments.size()) end = std::min(end, size_t(segments[k + 1].from));
        if (end <= from) continue; // wholly overwritten
        if (from > next) y.insert(y.end(), from - next, 0.0);
        for (size_t j = from; j < end;) {
            const size_t m = std::min<size_t>(512, end - j);
            s.Write(j, m, block);
            y.insert(y.end(), block, block + m);
            j += m;
        }
        next = end;
    }
    if (next < n) y.insert(y.end(), n - next, 0.0);
    out = std::move(y);
    return true;
}

void BaseLine::MapBase(const RawTransformation& transformation)
{
    if (!transformation) return;
    for (long i = 0; i < m_nodes.GetCount(); ++i)
        m_nodes.NodeY(i) = transformation(m_nodes.NodeY(i));
}

NodeDragParam BaseLine::Check(const SV::T_POINT<short>& viewPoint, const ProMap& map) const
{
    const int left = std::min(map.ViewLeft(), map.ViewRight()) - 2;
    const int right = std::max(map.ViewLeft(), map.ViewRight()) + 2;
    const int top = std::min(map.ViewTop(), map.ViewBottom());
    const int bottom = std::max(map.ViewTop(), map.ViewBottom());
    if (viewPoint.X() < left || viewPoint.X() > right || viewPoint.Y() < top ||
        viewPoint.Y() > bottom)
        return NodeDragParam();
    const double x = map.ViewToDataX(viewPoint.X());
    const double y = map.ToDataY(viewPoint.Y());
    const int p = std::max(4, std::abs(int(map.ToViewCX(1.0))));
    const double dx = std::fabs(map.ToDataCX(p));
    const double dy = std::fabs(map.ToDataCY(4));
    return m_nodes.Check(DPoint(x, y), DSize(dx, dy));
}

void BaseLine::Draw(SV::OutputDevice* device, const ProMap& map, bool markers) const
{
    if (!device || !HasNodes()) return;
    std::vector<SV::T_POINT<short>> points(size_t(2 * m_nodes.GetCount()));
    points.resize(size_t(m_nodes.StretchNodes(map, points)));
    if (points.empty()) return;
    const size_t n = std::min<size_t>(points.size(), 65535);
    device->DrawPolyLine(SV::Polygon(uint16_t(n), points.data()));
    if (markers) DrawPointMarker(*device, points, SV::Color(SV::COL_BLACK));
}

void BaseLine::Draw(SV::OutputDevice* device, const ProMap& map,
                    const RawTransformation& transformation) const
{
    if (!device || !HasNodes()) return;
    std::vector<SV::T_POINT<short>> points(size_t(2 * m_nodes.GetCount()));
    points.resize(size_t(m_nodes.StretchNodes(map, transformation, points)));
    if (points.empty()) return;
    const size_t n = std::min<size_t>(points.size(), 65535);
    device->DrawPolyLine(SV::Polygon(uint16_t(n), points.data()));
}

void BaseLine::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(3, XLoadList::RegisterLink(&m_nodes, &NodeList::Registrate));
}
