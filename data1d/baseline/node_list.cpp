/*
 * Keeps the nodes of a baseline ordered by position, and edits, hit-tests, loads and draws the
 * polyline through them. AddNode inserts in place and ReverseData sorts again, because the
 * neighbour searches, the thinning and the drawing read adjacent elements as the ends of one
 * segment. Hit test and drawing cut positions to whole numbers, while the stored nodes keep their
 * fractions. Both StretchNodes variants pick a value range and leave the clipping to Stretch.
 */
#include "data1d/baseline/node_list.h"

#include "data1d/profile/pro_map.h"
#include "data1d/profile/raw_transformation.h"

#include "base/geometry/file_coordinates.h"
#include "base/geometry/interpolation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <algorithm>
#include <cmath>

namespace {

// Matches the cut BaseLine makes when it builds samples, so hits and drawing use the same
// positions: 3.7 counts as 3.
double Whole(double x)
{
    return std::trunc(x);
}

// The value on the segment (x0, y0) - (x1, y1) at x; y1 for a segment of no width.
double OnSegment(double x0, double x1, double y0, double y1, double x)
{
    if (x1 == x0) return y1;
    return LinearDouble(x0, x1, y0, y1, x);
}

} // namespace

NodeList::NodeList()
{
    m_nodes.reserve(10);
}

NodeList::~NodeList() = default;

void NodeList::AddNode(const DNode& node)
{
    const DNode copy = node; // node may be an element of the list
    // After every node of the same position: what a stable sort of the
    // appended node gives.
    auto at = std::upper_bound(m_nodes.begin(), m_nodes.end(), copy.X(),
                               [](double x, const DNode& n) { return x < n.X(); });
    m_nodes.insert(at, copy);
}

void NodeList::RemoveNode(long index)
{
    if (index >= 0 && index < GetCount()) m_nodes.erase(m_nodes.begin() + index);
}

// Only an inner node can go this way; a hit on the first node, the last node or a segment removes
// nothing.
void NodeList::RemoveNode(const DPoint& point, const DSize& tolerance)
{
    const NodeDragParam hit = Check(point, tolerance);
    if (hit.kind == NodeDragParam::INNER) RemoveNode(hit.index);
}

// Stable, because order matters among nodes of one position: BaseLine takes the later one's value
// there.
void NodeList::Sort()
{
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const DNode& a, const DNode& b) { return a.X() < b.X(); });
}

void NodeList::ReverseData(long length)
{
    // With length 100, nodes at 10 and 30 move to 90 and 70, so the order has to be restored
    // afterwards.
    for (DNode& n : m_nodes)
        n.X() = double(length) - n.X();
    Sort();
}

// Drops inner nodes closer than the tolerance to the line through their neighbours; the first and
// last nodes stay.
void NodeList::RemoveNodes(double tolerance)
{
    size_t i = 1;
    while (i + 1 < m_nodes.size()) {
        const DNode& a = m_nodes[i - 1];
        const DNode& b = m_nodes[i];
        const DNode& c = m_nodes[i + 1];
        const double chord = std::hypot(c.X() - a.X(), c.Y() - a.Y());
        double d = chord;
        // For (0,0), (5,1), (10,0) the distance is 10 / 10 = 1: tolerance 2 removes the middle
        // node, tolerance 1 keeps it. A chord of at most 1 stands in for the distance itself,
        // which avoids dividing by a tiny length.
        if (chord > 1.0)
            d = std::fabs((b.Y() - a.Y()) * (c.X() - a.X()) - (c.Y() - a.Y()) * (b.X() - a.X())) /
                chord;
        // After a removal i stays, so the next node is measured from the same left neighbour.
        if (tolerance > d)
            m_nodes.erase(m_nodes.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}

// Keeps the first node of each exact position; it compares neighbours only and so relies on the
// sorted order.
void NodeList::RemoveXDoublettes()
{
    if (m_nodes.size() < 2) return;
    auto last = std::unique(m_nodes.begin(), m_nodes.end(),
                            [](const DNode& a, const DNode& b) { return a.X() == b.X(); });
    m_nodes.erase(last, m_nodes.end());
}

NodeDragParam NodeList::Check(const DPoint& point, const DSize& tolerance) const
{
    NodeDragParam none;
    const long n = GetCount();
    if (n < 2) return none;
    const double x = point.X();
    const double y = point.Y();
    const double dx = tolerance.Width();
    const double dy = tolerance.Height();
    auto onNode = [&](long i) {
        return std::fabs(Whole(m_nodes[size_t(i)].X()) - x) <= dx &&
               std::fabs(m_nodes[size_t(i)].Y() - y) <= dy;
    };
    if (onNode(0)) return {NodeDragParam::FIRST, 0};
    for (long i = 1; i + 1 < n; ++i)
        if (onNode(i)) return {NodeDragParam::INNER, short(i)};
    if (onNode(n - 1)) return {NodeDragParam::LAST, short(n - 1)};
    // Segments come after all nodes, so a node wins where both match. The index reported is that
    // of the segment's right node.
    for (long i = 1; i < n; ++i) {
        const double a = Whole(m_nodes[size_t(i - 1)].X());
        const double b = Whole(m_nodes[size_t(i)].X());
        // Half the tolerance is kept free at both ends: between 10 and 20 with dx 4, x must lie
        // strictly between 12 and 18. This also rules out segments of no width.
        if (x - dx / 2 > a && x + dx / 2 < b &&
            std::fabs(LinearDouble(a, b, m_nodes[size_t(i - 1)].Y(), m_nodes[size_t(i)].Y(), x) -
                      y) < dy)
            return {NodeDragParam::SEGMENT, short(i)};
    }
    return none;
}

long NodeList::StretchNodes(const ProMap& map, std::vector<SV::T_POINT<short>>& points) const
{
    const double a = map.ToDataY(map.ClipTop());
    const double b = map.ToDataY(map.ClipBottom());
    return Stretch(map, nullptr, std::min(a, b), std::max(a, b), points);
}

long NodeList::StretchNodes(const ProMap& map, const RawTransformation& transformation,
                            std::vector<SV::T_POINT<short>>& points) const
{
    const double a = map.DataTop();
    const double b = map.DataBottom();
    return Stretch(map, &transformation, std::min(a, b), std::max(a, b), points);
}

// Returns the number of points written; the vector may be longer, so callers cut it to that count.
long NodeList::Stretch(const ProMap& map, const RawTransformation* transformation, double minY,
                       double maxY, std::vector<SV::T_POINT<short>>& points) const
{
    const long n = GetCount();
    if (map.ViewBottom() == map.ViewTop() || n < 2) return 0;
    if (points.size() < size_t(2 * n)) points.resize(size_t(2 * n));
    const double mx = std::fabs(map.ToDataCX(map.ViewLeft() + 8));
    const double my = std::fabs(map.ToDataY(map.ViewTop() + 4) - map.DataTop());
    auto value = [&](long i) {
        const double v = m_nodes[size_t(i)].Y();
        return transformation ? (*transformation)(v) : v;
    };

    // Finds the first segment whose right end reaches the left edge; if there is none, nothing is
    // drawn.
    long i = 1;
    while (i < n && map.DataLeft() > Whole(m_nodes[size_t(i)].X()))
        ++i;
    if (i >= n) return 0;

    long written = 0;
    auto put = [&](double x, double y) {
        const SV::T_POINT<short> p(map.DataToViewX(x), map.ToViewY(y, 0));
        // Adjacent segments share an end, and close nodes can fall on one view point; such repeats
        // are written once.
        if (written > 0 && points[size_t(written - 1)] == p) return;
        if (size_t(written) >= points.size()) points.resize(size_t(written) + 1);
        points[size_t(written++)] = p;
    };
    for (; i < n && Whole(m_nodes[size_t(i - 1)].X()) <= map.DataRight(); ++i) {
        const double x0 = Whole(m_nodes[size_t(i - 1)].X());
        const double x1 = Whole(m_nodes[size_t(i)].X());
        const double y0 = value(i - 1);
        const double y1 = value(i);
        double xs = x0, ys = y0, xe = x1, ye = y1;
        if (map.DataLeft() > x0) {
            xs = map.DataLeft() - mx;
            ys = OnSegment(x0, x1, y0, y1, xs);
        }
        if (map.DataRight() < x1) {
            xe = map.DataRight() + mx;
            ye = OnSegment(x0, x1, y0, y1, xe);
        }
        // Here x and y swap roles to find x at the limit plus margin. With maxY 100 and my 2, a
        // segment (0,150) to (10,50) starts at x 4.8, y 102. Segments wholly above are skipped,
        // and the line joining the points around them stays beyond the limit.
        if (ys > maxY) {
            if (ye > maxY) continue;
            xs = OnSegment(ys, ye, xs, xe, maxY + my);
            ys = maxY + my;
        }
        if (ys < minY) {
            if (ye < minY) continue;
            xs = OnSegment(ys, ye, xs, xe, minY - my);
            ys = minY - my;
        }
        if (ye > maxY) {
            xe = OnSegment(ys, ye, xs, xe, maxY + my);
            ye = maxY + my;
        } else if (ye < minY) {
            xe = OnSegment(ys, ye, xs, xe, minY - my);
            ye = minY - my;
        }
        put(xs, ys);
        put(xe, ye);
    }
    return written;
}

// AddNode puts each node in its place, so the file need not list them in order.
void NodeList::LoadNode(XLoader* loader, void*)
{
    DPair pair;
    if (!loader->ReadDPairItem(&pair, 1)) return;
    // A node is a place along the profile and a level there: a damaged
    // file's node that is neither is bad data.
    if (FileCoordinates::IsCoordinate(pair.A()) && std::isfinite(pair.B()))
        AddNode(DNode(pair));
    else if (loader->IsOK())
        loader->SetError(XERR_BADDATA, loader->GetFilename());
}

void NodeList::Registrate(XLoadList* list, short mode, void*)
{
    // These modes hand out pointers into the vector; adding or removing nodes while they are in
    // use would invalidate them.
    if (mode == 1 || mode == 2) {
        for (DNode& n : m_nodes)
            list->Registrate(1, static_cast<DPair*>(&n), 1);
        return;
    }
    // Any other mode empties the list first, so loaded nodes replace the old ones.
    m_nodes.clear();
    list->Registrate(1, XLoadList::LoaderLink(this, &NodeList::LoadNode));
}
