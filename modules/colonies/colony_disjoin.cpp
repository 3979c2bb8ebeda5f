#include "modules/colonies/colony_disjoin.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/region_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ColonyDisjoin {

namespace {

int Sign(int64_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The side of p to the line through a and b: the sign of the cross product.
int Side(const LPoint& a, const LPoint& b, const LPoint& p)
{
    const int64_t c = (int64_t(b.X()) - a.X()) * (int64_t(p.Y()) - a.Y()) -
                      (int64_t(b.Y()) - a.Y()) * (int64_t(p.X()) - a.X());
    return Sign(c);
}

SV::T_RECTANGLE<int32_t> Bounds(const std::vector<LPoint>& points)
{
    SV::T_RECTANGLE<int32_t> r(points[0], points[0]);
    for (const LPoint& p : points) {
        r.Left() = std::min(r.Left(), p.X());
        r.Top() = std::min(r.Top(), p.Y());
        r.Right() = std::max(r.Right(), p.X());
        r.Bottom() = std::max(r.Bottom(), p.Y());
    }
    return r;
}

// One segment of the line with what the distance needs of it.
struct Segment
{
    double ax, ay, dx, dy, length2, length;
    double left, top, right, bottom; // its bounds
    size_t order;                    // its place in the line
};

std::vector<Segment> Segments(const std::vector<LPoint>& line)
{
    std::vector<Segment> out;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const LPoint &a = line[i], &b = line[i + 1];
        Segment s;
        s.ax = a.X();
        s.ay = a.Y();
        s.dx = double(b.X()) - a.X();
        s.dy = double(b.Y()) - a.Y();
        s.length2 = s.dx * s.dx + s.dy * s.dy;
        // A handle dragged onto its neighbour leaves a segment of no
        // length: it has no sides and would divide by zero.
        if (s.length2 == 0) continue;
        s.length = std::sqrt(s.length2);
        s.left = std::min<double>(a.X(), b.X());
        s.right = std::max<double>(a.X(), b.X());
        s.top = std::min<double>(a.Y(), b.Y());
        s.bottom = std::max<double>(a.Y(), b.Y());
        s.order = i;
        out.push_back(s);
    }
    return out;
}

// Distance and side of the pixel to one segment.
void Measure(const Segment& s, double x, double y, double& distance, int& side)
{
    const double px = x - s.ax, py = y - s.ay;
    const double t = (py * s.dy + px * s.dx) / s.length2;
    const double c = s.dy * px - py * s.dx;
    if (t < 0)
        distance = std::hypot(px, py);
    else if (t > 1)
        distance = std::hypot(x - (s.ax + s.dx), y - (s.ay + s.dy));
    else
        distance = std::fabs(c) / s.length;
    side = c > 0 ? 1 : c < 0 ? -1 : 0;
}

// The smallest distance from the pixel to the segment's bounds.
double BoxDistance(const Segment& s, double x, double y)
{
    const double dx = std::max({0.0, s.left - x, x - s.right});
    const double dy = std::max({0.0, s.top - y, y - s.bottom});
    return std::max(dx, dy);
}

// The signed distance of the pixel over segments sorted by a lower bound
// of their distance (bound[k] for segment k); start without a side.
double Nearest(const std::vector<Segment>& segments, const std::vector<size_t>& sorted,
               const std::vector<double>& bound, double x, double y, double start)
{
    // The sequence of the line keeps the first segment of the least
    // distance among those with a side, and 0 once a segment passes through
    // the pixel: the nearest such segment, the first on a tie, found here
    // from the segments that may be that near.
    double best = std::numeric_limits<double>::infinity();
    size_t bestOrder = 0;
    int bestSide = 0;
    for (size_t k : sorted) {
        if (bound[k] > best) break;
        const Segment& s = segments[k];
        if (BoxDistance(s, x, y) > best) continue;
        double d = 0;
        int side = 0;
        Measure(s, x, y, d, side);
        if (d == 0) return 0.0;
        if (side == 0) continue;
        if (d < best || (d == best && s.order < bestOrder)) {
            best = d;
            bestOrder = s.order;
            bestSide = side;
        }
    }
    if (bestSide == 0 || !(best < std::fabs(start))) return start;
    return bestSide * best;
}

// Sorted by line and start, touching and overlapping runs of a line merged.
ImageLineList Merged(std::vector<ImageLineSegment>& runs)
{
    std::sort(runs.begin(), runs.end(), [](const ImageLineSegment& a, const ImageLineSegment& b) {
        return a.GetY() != b.GetY() ? a.GetY() < b.GetY() : a.GetXs() < b.GetXs();
    });
    ImageLineList out;
    ImageLineSegment open;
    bool any = false;
    for (const ImageLineSegment& r : runs) {
        if (any && r.GetY() == open.GetY() && int64_t(r.GetXs()) <= int64_t(open.GetXe()) + 1) {
            open.SetXe(std::max(open.GetXe(), r.GetXe()));
            continue;
        }
        if (any) out.AddLine(open);
        open = r;
        any = true;
    }
    if (any) out.AddLine(open);
    return out;
}

// ------------------------------------------------------- outline tracing

// A vertex of an outline chain, linked to its neighbours by index.
struct Vertex
{
    int32_t x, y;
    int32_t prev = -1, next = -1;
};

// An open chain: the run of the line before, with the vertices at its
// first (head) and last (tail) pixel. Head and tail may belong to
// different paths of vertices after a fork; a path runs from a head up the
// left side, over the top and down the right side to a tail.
struct Keim
{
    int32_t head, tail;
    int32_t x0, x1;
};

class Tracer
{
public:
    bool Run(const ImageLineList& runs, std::vector<LPoint>& outline)
    {
        outline.clear();
        m_vertices.clear();
        m_bridges.clear();
        if (runs.GetCount() == 0) return false;
        std::vector<Keim> open, next;
        std::vector<ImageLineSegment> line;
        int32_t y = 0;
        for (int i = 0; i < runs.GetCount();) {
            y = runs[i].GetY();
            line.clear();
            while (i < runs.GetCount() && runs[i].GetY() == y)
                line.push_back(runs[i++]);
            // Chains of a line further up have no continuation.
            if (!open.empty() && m_lineY + 1 != y) CloseAll(open);
            Step(open, line, y, next);
            open.swap(next);
            m_lineY = y;
        }
        CloseAll(open);
        return JoinHoles() && Extract(outline);
    }

private:
    int32_t Add(int32_t x, int32_t y)
    {
        m_vertices.push_back(Vertex{x, y});
        return int32_t(m_vertices.size() - 1);
    }
    // A new vertex before the path start v; returns it.
    int32_t Before(int32_t v, int32_t x, int32_t y)
    {
        const int32_t n = Add(x, y);
        m_vertices[size_t(n)].next = v;
        m_vertices[size_t(v)].prev = n;
        return n;
    }
    int32_t After(int32_t v, int32_t x, int32_t y)
    {
        const int32_t n = Add(x, y);
        m_vertices[size_t(n)].prev = v;
        m_vertices[size_t(v)].next = n;
        return n;
    }
    void Link(int32_t from, int32_t to)
    {
        m_vertices[size_t(from)].next = to;
        m_vertices[size_t(to)].prev = from;
    }

    // The left side from the chain's head (at c, line y - 1) to x0 on line y.
    int32_t Left(int32_t head, int32_t c, int32_t x0, int32_t y)
    {
        if (x0 < c) return Before(Before(head, c, y), x0, y);
        if (x0 > c) return Before(Before(head, x0, y - 1), x0, y);
        return Before(head, x0, y);
    }
    // The right side from the chain's tail (at v, line y - 1) to u on line y.
    int32_t Right(int32_t tail, int32_t v, int32_t u, int32_t y)
    {
        if (u < v) return After(After(tail, u, y - 1), u, y);
        if (u > v) return After(After(tail, v, y), u, y);
        return After(tail, u, y);
    }

    void CloseAll(std::vector<Keim>& open)
    {
        for (const Keim& k : open)
            Link(k.tail, k.head);
        open.clear();
    }

    // One line: chains of the line before (sorted) against its runs.
    void Step(const std::vector<Keim>& previous, const std::vector<ImageLineSegment>& runs,
              int32_t y, std::vector<Keim>& out)
    {
        out.clear();
        size_t i = 0, j = 0;
        const size_t np = previous.size(), nc = runs.size();
        auto overlap = [&](size_t p, size_t c) {
            return previous[p].x0 <= runs[c].GetXe() && runs[c].GetXs() <= previous[p].x1;
        };
        while (i < np || j < nc) {
            if (j < nc && (i == np || runs[j].GetXe() < previous[i].x0)) {
                // A run that meets no chain starts one: the top of a piece.
                const int32_t h = Add(runs[j].GetXs(), y);
                const int32_t t = After(h, runs[j].GetXe(), y);
                out.push_back(Keim{h, t, runs[j].GetXs(), runs[j].GetXe()});
                ++j;
                continue;
            }
            if (i < np && (j == nc || previous[i].x1 < runs[j].GetXs())) {
                // A chain without continuation closes along its bottom run.
                Link(previous[i].tail, previous[i].head);
                ++i;
                continue;
            }
            // The chains and runs that meet each other, left to right.
            size_t i2 = i, j2 = j;
            for (bool grown = true; grown;) {
                grown = false;
                if (i2 + 1 < np && overlap(i2 + 1, j2)) {
                    ++i2;
                    grown = true;
                }
                if (j2 + 1 < nc && overlap(i2, j2 + 1)) {
                    ++j2;
                    grown = true;
                }
            }
            Group(previous, i, i2, runs, j, j2, y, out);
            i = i2 + 1;
            j = j2 + 1;
        }
    }

    void Group(const std::vector<Keim>& p, size_t i, size_t i2,
               const std::vector<ImageLineSegment>& c, size_t j, size_t j2, int32_t y,
               std::vector<Keim>& out)
    {
        const size_t first = out.size();
        for (size_t m = j; m <= j2; ++m)
            out.push_back(Keim{-1, -1, c[m].GetXs(), c[m].GetXe()});
        out[first].head = Left(p[i].head, p[i].x0, c[j].GetXs(), y);
        // Pockets between the chains: the outline dips to this line. A
        // pocket closed above is a hole, whose outline becomes a loop of its
        // own; the run's pixels between the pocket and the run's left end
        // bridge it to the outline of the run.
        for (size_t k = i; k < i2; ++k) {
            const int32_t a = After(p[k].tail, p[k].x1, y);
            const int32_t b = Before(p[k + 1].head, p[k + 1].x0, y);
            Link(a, b);
            m_bridges.emplace_back(out[first].head, a);
        }
        out.back().tail = Right(p[i2].tail, p[i2].x1, c[j2].GetXe(), y);
        // Forks between the runs: the outline turns along the line above.
        for (size_t m = j; m < j2; ++m) {
            Keim& left = out[first + (m - j)];
            Keim& right = out[first + (m - j) + 1];
            const int32_t h = Add(right.x0, y - 1);
            const int32_t t = After(h, left.x1, y - 1);
            right.head = Before(h, right.x0, y);
            left.tail = After(t, left.x1, y);
        }
    }

    // Joins the loop through w into the loop through v by a bridge there
    // and back (both vertices on one line, the pixels between in the part).
    void Splice(int32_t v, int32_t w)
    {
        const int32_t v2 = Add(m_vertices[size_t(v)].x, m_vertices[size_t(v)].y);
        const int32_t w2 = Add(m_vertices[size_t(w)].x, m_vertices[size_t(w)].y);
        const int32_t vn = m_vertices[size_t(v)].next, wn = m_vertices[size_t(w)].next;
        Link(v, w2);
        Link(w2, wn);
        Link(w, v2);
        Link(v2, vn);
    }

    // Every loop labelled; the holes spliced into the loops of their runs.
    bool JoinHoles()
    {
        const size_t n = m_vertices.size();
        std::vector<int32_t> loop(n, -1);
        int32_t loops = 0;
        for (size_t v = 0; v < n; ++v) {
            if (loop[v] >= 0) continue;
            size_t at = v;
            for (size_t steps = 0; loop[at] < 0; ++steps) {
                if (steps > n) return false;
                loop[at] = loops;
                const int32_t to = m_vertices[at].next;
                if (to < 0) return false; // an open path: the walk broke off
                at = size_t(to);
            }
            if (loop[at] != loops) return false;
            ++loops;
        }
        std::vector<int32_t> parent(static_cast<size_t>(loops));
        for (int32_t k = 0; k < loops; ++k)
            parent[size_t(k)] = k;
        auto root = [&](int32_t k) {
            while (parent[size_t(k)] != k)
                k = parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
            return k;
        };
        for (const auto& [v, w] : m_bridges) {
            const int32_t a = root(loop[size_t(v)]), b = root(loop[size_t(w)]);
            if (a == b) continue;
            Splice(v, w);
            parent[size_t(b)] = a;
        }
        return true;
    }

    // The one closed outline from the first vertex; false for several.
    bool Extract(std::vector<LPoint>& outline)
    {
        const size_t n = m_vertices.size();
        std::vector<char> seen(n, 0);
        size_t loops = 0;
        for (size_t v = 0; v < n; ++v) {
            if (seen[v]) continue;
            ++loops;
            size_t at = v;
            for (size_t steps = 0; !seen[at]; ++steps) {
                if (steps > n) return false;
                seen[at] = 1;
                if (loops == 1) outline.push_back(LPoint(m_vertices[at].x, m_vertices[at].y));
                const int32_t to = m_vertices[at].next;
                if (to < 0) return false; // an open path: the walk broke off
                at = size_t(to);
            }
            if (at != v) return false;
        }
        if (loops != 1) {
            outline.clear();
            return false;
        }
        return true;
    }

    std::vector<Vertex> m_vertices;
    std::vector<std::pair<int32_t, int32_t>> m_bridges;
    int32_t m_lineY = 0;
};

// Consecutive equal vertices (taken cyclically) to one, then the middle of
// three with one x whose y steps have one sign dropped.
void Clean(std::vector<LPoint>& points)
{
    points.erase(std::unique(points.begin(), points.end()), points.end());
    while (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    if (points.size() < 3) return;
    std::vector<LPoint> out;
    out.reserve(points.size());
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const LPoint& a = out.empty() ? points[n - 1] : out.back();
        const LPoint& b = points[i];
        const LPoint& c = points[(i + 1) % n];
        const bool column = a.X() == b.X() && b.X() == c.X();
        if (column && Sign(int64_t(b.Y()) - a.Y()) == Sign(int64_t(c.Y()) - b.Y())) continue;
        out.push_back(b);
    }
    points.swap(out);
}

} // namespace

bool SegmentsCross(const LPoint& a1, const LPoint& a2, const LPoint& b1, const LPoint& b2)
{
    return Side(a1, a2, b1) != Side(a1, a2, b2) && Side(b1, b2, a1) != Side(b1, b2, a2);
}

int CountCrossings(const std::vector<LPoint>& line, const RegionOverlay& colony, int enough)
{
    if (line.size() < 2) return 0;
    const uint32_t n = colony.GetEdgeCount();
    if (n < 2) return 0;
    const SV::T_RECTANGLE<int32_t> lb = Bounds(line);
    const SV::T_RECTANGLE<int32_t> cb = colony.GetBounds(false);
    if (cb.IsEmpty() || lb.Right() < cb.Left() || cb.Right() < lb.Left() ||
        lb.Bottom() < cb.Top() || cb.Bottom() < lb.Top())
        return 0;
    int crossings = 0;
    for (uint32_t e = 0; e < n; ++e) {
        const LPoint a = colony.GetEdge(e), b = colony.GetEdge((e + 1) % n);
        for (size_t k = 0; k + 1 < line.size(); ++k)
            if (SegmentsCross(a, b, line[k], line[k + 1])) ++crossings;
        if (crossings >= enough) break;
    }
    return crossings;
}

bool Crosses(const std::vector<LPoint>& line, const RegionOverlay& colony)
{
    return CountCrossings(line, colony, 2) > 1;
}

bool Enters(const std::vector<LPoint>& line, const RegionOverlay& colony)
{
    return CountCrossings(line, colony, 1) > 0;
}

double SignedDistance(const std::vector<LPoint>& line, double x, double y, double start)
{
    const std::vector<Segment> segments = Segments(line);
    std::vector<size_t> sorted(segments.size());
    std::vector<double> bound(segments.size(), 0.0);
    for (size_t k = 0; k < sorted.size(); ++k)
        sorted[k] = k;
    return Nearest(segments, sorted, bound, x, y, start);
}

bool SplitPixels(RegionOverlay& colony, const std::vector<LPoint>& line, int32_t gap,
                 ImageLineList& part1, ImageLineList& part2, const char** reason)
{
    part1 = ImageLineList();
    part2 = ImageLineList();
    const auto refuse = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    ImageLineList runs;
    colony.BuildLineList(runs);
    if (runs.GetCount() < 3) return refuse(kTooSmall);
    SV::T_RECTANGLE<int32_t> r = colony.GetBounds(false);
    const double right = r.Right() == SV::T_RECTANGLE<int32_t>::EMPTY ? r.Left() : r.Right();
    const double bottom = r.Bottom() == SV::T_RECTANGLE<int32_t>::EMPTY ? r.Top() : r.Bottom();
    const double diagonal = std::hypot(right - r.Left(), bottom - r.Top());
    const int32_t g = std::max(gap, 0);
    const int32_t hi = g - g / 2, lo = -(g / 2);

    const std::vector<Segment> segments = Segments(line);
    std::vector<size_t> sorted(segments.size());
    std::vector<double> bound(segments.size());
    std::vector<ImageLineSegment> one, two;
    int64_t visited = 0;
    for (const ImageLineSegment& run : runs) {
        if (run.IsEmpty()) continue;
        // A bound of every segment's distance to the run, nearest first.
        for (size_t k = 0; k < segments.size(); ++k) {
            const Segment& s = segments[k];
            const double dx = std::max({0.0, s.left - run.GetXe(), run.GetXs() - s.right});
            const double dy = std::max({0.0, s.top - run.GetY(), run.GetY() - s.bottom});
            bound[k] = std::max(dx, dy);
            sorted[k] = k;
        }
        std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
            return bound[a] != bound[b] ? bound[a] < bound[b] : a < b;
        });
        int32_t start1 = 0, start2 = 0;
        bool in1 = false, in2 = false;
        const int32_t y = run.GetY();
        for (int64_t x = run.GetXs(); x <= run.GetXe(); ++x) {
            ++visited;
            const double s = Nearest(segments, sorted, bound, double(x), y, diagonal);
            if (s == diagonal) return refuse(kNotAcross);
            const bool a = s >= hi, b = s < lo;
            if (in1 && !a) one.emplace_back(y, start1, int32_t(x - 1));
            if (in2 && !b) two.emplace_back(y, start2, int32_t(x - 1));
            if (a && !in1) start1 = int32_t(x);
            if (b && !in2) start2 = int32_t(x);
            in1 = a;
            in2 = b;
        }
        if (in1) one.emplace_back(y, start1, run.GetXe());
        if (in2) two.emplace_back(y, start2, run.GetXe());
    }
    if (double(visited) != colony.GetArea()) return refuse(kNotMeasured);
    part1 = Merged(one);
    part2 = Merged(two);
    if (part1.GetCount() > 0 && part2.GetCount() > 0) return true;
    return refuse(kOneSide);
}

bool TraceOutline(const ImageLineList& runs, std::vector<LPoint>& outline)
{
    Tracer tracer;
    if (!tracer.Run(runs, outline)) return false;
    Clean(outline);
    if (outline.empty()) return false;
    // A line or a pixel is a polygon of no area, which fills its boundary
    // only with three points or more.
    while (outline.size() < 3)
        outline.push_back(outline[0]);
    return true;
}

std::shared_ptr<PolygonOverlay> MakePolygon(const ImageLineList& runs)
{
    std::vector<LPoint> outline;
    if (!TraceOutline(runs, outline) || outline.size() > PolyPoints::MaxPoints) return nullptr;
    auto polygon = std::make_shared<PolygonOverlay>();
    polygon->SetTransformator(LinXForm());
    if (!polygon->SetPoints(outline)) return nullptr;
    polygon->FlagSet(0x207, true);
    polygon->recalcBounds();
    // The outline must give back exactly the part's pixels.
    ImageLineList filled;
    polygon->BuildLineList(filled);
    filled.Sort();
    if (filled.GetCount() != runs.GetCount()) return nullptr;
    for (int k = 0; k < runs.GetCount(); ++k)
        if (filled[k] != runs[k]) return nullptr;
    return polygon;
}

} // namespace ColonyDisjoin
