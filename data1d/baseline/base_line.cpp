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

void BaseLine::BuildBase(std::vector<double>& samples,
                         const RawTransformation& transformation) const
{
    if (!transformation || samples.empty()) return;
    const double n = double(samples.size());
    const std::vector<DNode>& nodes = m_nodes.Nodes();
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const double a = std::trunc(nodes[i].X());
        const double b = std::trunc(nodes[i + 1].X());
        const double va = transformation(nodes[i].Y());
        const double vb = transformation(nodes[i + 1].Y());
        // Only the samples that exist; nodes outside them add nothing there.
        const double from = std::max(a, 0.0);
        const double to = std::min(b, n - 1);
        if (!(from <= to)) continue;
        if (b == a) {
            // Nodes at one whole position: the later node's value.
            for (size_t j = size_t(from); j <= size_t(to); ++j)
                samples[j] = vb;
        } else if (to <= double(INT32_MAX)) {
            // The same values with a 32-bit position, which converts to a
            // double without a branch and lets the loop run on pairs.
            double* out = samples.data();
            for (int32_t j = int32_t(from); j <= int32_t(to); ++j)
                out[j] = va + (double(j) - a) * (vb - va) / (b - a);
        } else {
            for (size_t j = size_t(from); j <= size_t(to); ++j)
                samples[j] = va + (double(j) - a) * (vb - va) / (b - a);
        }
    }
}

bool BaseLine::BuildBaseInOrder(size_t n, const RawTransformation& transformation,
                                std::vector<double>& out) const
{
    if (!transformation || n == 0) return false;
    // The segments BuildBase writes, each with the same bounds and values.
    struct Segment
    {
        double from, to, a, b, va, vb;
    };
    const std::vector<DNode>& nodes = m_nodes.Nodes();
    std::vector<Segment> segments;
    segments.reserve(nodes.size());
    const double count = double(n);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        Segment s;
        s.a = std::trunc(nodes[i].X());
        s.b = std::trunc(nodes[i + 1].X());
        s.va = transformation(nodes[i].Y());
        s.vb = transformation(nodes[i + 1].Y());
        s.from = std::max(s.a, 0.0);
        s.to = std::min(s.b, count - 1);
        if (!(s.from <= s.to)) continue;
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
        const Segment& s = segments[k];
        const size_t from = size_t(s.from);
        // Up to where the next segment takes over (end exclusive).
        size_t end = size_t(s.to) + 1;
        if (k + 1 < segments.size()) end = std::min(end, size_t(segments[k + 1].from));
        if (end <= from) continue; // wholly overwritten
        if (from > next) y.insert(y.end(), from - next, 0.0);
        for (size_t j = from; j < end;) {
            const size_t m = std::min<size_t>(512, end - j);
            if (s.b == s.a) {
                std::fill_n(block, m, s.vb);
            } else if (j + m <= size_t(INT32_MAX)) {
                // A 32-bit position converts to a double without a branch
                // and lets the loop run on pairs.
                const double span = s.vb - s.va, width = s.b - s.a;
                const int32_t j0 = int32_t(j), mm = int32_t(m);
                for (int32_t t = 0; t < mm; ++t)
                    block[t] = s.va + (double(j0 + t) - s.a) * span / width;
            } else {
                const double span = s.vb - s.va, width = s.b - s.a;
                for (size_t t = 0; t < m; ++t)
                    block[t] = s.va + (double(j + t) - s.a) * span / width;
            }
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
