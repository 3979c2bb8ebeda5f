/*
 * Turns circles and polygons into lists of horizontal pixel runs, and cuts, intersects and
 * outlines such lists. Circles are stepped in integers over one octant, mirrored and sorted,
 * because the boundary and outline code finds rows by index and needs one run per line from the
 * top. Polygon sides are sorted by their upper end and stepped row by row, and their crossings are
 * merged into runs by parity. Exclusion merges the cuts into disjoint spans and walks the runs
 * along them, unless an empty run calls for cutting run by run.
 */
#include "image/lines/line_list_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Halves go away from zero, as the cast drops the fraction: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundAway(double v)
{
    return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

// ---------------------------------------------------------------- circles

bool LineListUtil::BuildCircle(ImageLineList& list, double radius)
{
    list.Clear();
    // Negated so that NaN, for which the comparison is false, is refused as well.
    if (!(std::fabs(radius) <= MaxCircleRadius)) return false;
    const int32_t n = RoundAway(2 * radius + 1);
    if (n % 2 != 0) {
        // Odd diameter, centred on pixel (0, 0).
        const short R = short(std::floor(radius + 0.5));
        list.AddLine(0, -R, R);
        if (R > 0) {
            // Y walks up from 0 while X shrinks from R. The sign of D decides whether a step keeps
            // X or lowers it too; F and E are what D gains in these two cases. At the largest R,
            // 16383, E starts at -32761, which still fits in a short.
            short X = R, Y = 0, D = short(1 - R), E = short(5 - 2 * R), F = 3;
            do {
                if (D < 0) {
                    D = short(D + F);
                    F = short(F + 2);
                    E = short(E + 2);
                    Y = short(Y + 1);
                } else {
                    D = short(D + E);
                    E = short(E + 4);
                    F = short(F + 2);
                    // Rows X and -X are added only when X is about to shrink: until then their
                    // half-width Y may still grow, and they would be listed repeatedly.
                    list.AddLine(X, -Y, Y);
                    list.AddLine(-X, -Y, Y);
                    Y = short(Y + 1);
                    X = short(X - 1);
                    // Y now equals the old X, whose rows were just added, so going on would add
                    // them twice.
                    if (Y > X) break;
                }
                list.AddLine(Y, -X, X);
                list.AddLine(-Y, -X, X);
            } while (X > Y);
        }
    } else {
        // Even diameter, centred on the corner before pixel (0, 0).
        const short A = short(std::trunc(radius + 1));
        // Row Y mirrors to -1 - Y and column X to -1 - X, so no row is its own mirror. Radius -0.5
        // gives X = -1, and the loop adds nothing.
        short X = short(A - 1), Y = 0, D = short(2 - A), E = short(7 - 2 * A), F = 3;
        while (X + 1 > Y) {
            list.AddLine(Y, -1 - X, X);
            list.AddLine(-1 - Y, -1 - X, X);
            if (D < 0) {
                D = short(D + F);
                F = short(F + 2);
                E = short(E + 2);
                Y = short(Y + 1);
            } else {
                Y = short(Y + 1);
                D = short(D + E);
                F = short(F + 2);
                E = short(E + 4);
                X = short(X - 1);
                if (Y > X + 1) break;
                list.AddLine(X + 1, -Y, Y - 1);
                list.AddLine(-2 - X, -Y, Y - 1);
            }
        }
    }
    list.Sort();
    return true;
}

SV::T_RECTANGLE<int32_t> LineListUtil::CalcCircleBoundary(const ImageLineList& circle,
                                                          const SV::T_POINT<int32_t>& c)
{
    // Run h is the middle, widest row, provided the list is sorted with one run per line. Radius 2
    // at (10, 10) has five rows, h is 2, and both axes span 8 to 12.
    const int h = circle.GetCount() / 2;
    if (h <= 0) return SV::T_RECTANGLE<int32_t>(c.X(), c.Y(), c.X(), c.Y());
    if (h == 1) return SV::T_RECTANGLE<int32_t>(c.X() - 1, c.Y() - 1, c.X() + 1, c.Y() + 1);
    return SV::T_RECTANGLE<int32_t>(c.X() + circle[h].GetXs(), c.Y() + circle[0].GetY(),
                                    c.X() + circle[h].GetXe(),
                                    c.Y() + circle[circle.GetCount() - 1].GetY());
}

uint16_t LineListUtil::CreateCircleOutline(std::vector<SV::T_POINT<int32_t>>& points,
                                           const ImageLineList& circle,
                                           const SV::T_POINT<int32_t>& c)
{
    using P = SV::T_POINT<int32_t>;
    const int runs = circle.GetCount();
    const int h = runs / 2;
    const bool odd = runs % 2 != 0;
    points.clear();
    if (h <= 0) return 0;
    const int32_t cx = c.X(), cy = c.Y();
    if (h == 1) {
        // A 2 x 2 block fills the first four of these eight entries, so the returned number, not
        // the array's size, gives the outline's length.
        points.assign(8, P(0, 0));
        if (!odd) {
            points[0] = P(cx - 1, cy - 1);
            points[1] = P(cx, cy - 1);
            points[2] = P(cx, cy);
            points[3] = P(cx - 1, cy);
            return 4;
        }
        const P cross[8] = {P(cx, cy - 1), P(cx, cy), P(cx + 1, cy), P(cx, cy),
                            P(cx, cy + 1), P(cx, cy), P(cx - 1, cy), P(cx, cy)};
        std::copy(cross, cross + 8, points.begin());
        return 8;
    }
    // The array holds four stretches of 2 * h points: upper left going down, lower left going
    // down, lower right going up and upper right going up. Five rows give h = 2 and 16 points,
    // with stretches starting at 0, 4, 8 and 12.
    const int total = 8 * h;
    if (total > 0xFFFF) return 0;
    points.assign(size_t(total), P(0, 0));
    for (int j = 0; j < h; ++j) {
        const ImageLineSegment& s = circle[j];
        const int32_t y = s.GetY() + cy, xs = s.GetXs() + cx, xe = s.GetXe() + cx;
        points[size_t(2 * j)] = P(xs, y);
        points[size_t(2 * j + 1)] = P(xs, y + 1);
        points[size_t(total - 1 - 2 * j)] = P(xe, y);
        points[size_t(total - 2 - 2 * j)] = P(xe, y + 1);
    }
    // An odd circle's middle row is skipped. From radius 2 on, D starts below zero, so the
    // neighbouring rows are equally wide and their extra points, one row nearer the middle,
    // already mark its ends.
    const int firstLower = odd ? h + 1 : h;
    for (int m = 0; m < h; ++m) {
        const ImageLineSegment& s = circle[firstLower + m];
        const int32_t y = s.GetY() + cy, xs = s.GetXs() + cx, xe = s.GetXe() + cx;
        points[size_t(2 * h + 2 * m)] = P(xs, y - 1);
        points[size_t(2 * h + 2 * m + 1)] = P(xs, y);
        points[size_t(6 * h - 1 - 2 * m)] = P(xe, y - 1);
        points[size_t(6 * h - 2 - 2 * m)] = P(xe, y);
    }
    return uint16_t(total);
}

// The reference points into the table. A later call for a larger diameter can grow the vector and
// leave it dangling, so don't hold it across such calls.
const ImageLineList& CircleLineListHashTable::GetCircle(short diameter)
{
    const size_t d = size_t(std::max<short>(diameter, 0));
    if (m_circles.size() <= d) {
        m_circles.resize(d + 1);
        m_built.resize(d + 1, false);
    }
    // A separate flag is needed, as diameter 0 is validly an empty list.
    if (!m_built[d]) {
        // Diameter 4 becomes radius 1.5, which rounds back to 4. The largest short, 32767, gives
        // exactly MaxCircleRadius.
        LineListUtil::BuildCircle(m_circles[d], (double(d) - 1) * 0.5);
        m_built[d] = true;
    }
    return m_circles[d];
}

// ---------------------------------------------------------------- combining

ImageLineList LineListUtil::GetIntersection(const ImageLineList& a, const ImageLineList& b)
{
    ImageLineList out;
    // Pairs are compared in full, so neither list needs sorting. If runs within a list overlap, a
    // common pixel can appear more than once.
    for (const ImageLineSegment& s : a)
        for (const ImageLineSegment& t : b)
            if (s.GetY() == t.GetY()) {
                const ImageLineSegment i = s.GetIntersection(t);
                if (!i.IsEmpty()) out.AddLine(i);
            }
    return out;
}

namespace {

// The exclusion run by run: each run of the list is cut by the runs of its
// line in turn, a right part left over going to the end of the list to be
// cut by them all. Serves lists with empty runs, which cut (or are cut) as
// their ends say.
void ExcludeRunByRun(ImageLineList& list, std::vector<ImageLineSegment>& cut)
{
    std::stable_sort(
        cut.begin(), cut.end(),
        [](const ImageLineSegment& a, const ImageLineSegment& b) { return a.GetY() < b.GetY(); });
    int i = 0;
    while (i < list.GetCount()) {
        const int32_t y = list[i].GetY();
        auto first = std::lower_bound(
            cut.begin(), cut.end(), y,
            [](const ImageLineSegment& s, int32_t line) { return s.GetY() < line; });
        bool removed = false;
        for (auto it = first; it != cut.end() && it->GetY() == y; ++it) {
            // Fetched again for each cut, because adding a right part may move the runs in memory.
            ImageLineSegment& L = list[i];
            const int32_t s = it->GetXs(), t = it->GetXe();
            if (s > L.GetXe() || t < L.GetXs()) continue;
            if (L.GetXs() < s) {
                if (t < L.GetXe()) {
                    // The cut lies inside the run: 2 to 9 cut by 4 to 5 keeps 2 to 3 and appends 6
                    // to 9. The old end must be read before it is changed.
                    const ImageLineSegment right(L.GetY(), t + 1, L.GetXe());
                    list[i].SetXe(s - 1);
                    list.AddLine(right);
                } else {
                    L.SetXe(s - 1);
                }
            } else if (t >= L.GetXe()) {
                list.Remove(i);
                removed = true;
                break;
            } else {
                L.SetXs(t + 1);
            }
        }
        // After a removal another run stands at i, so the index stays.
        if (!removed) ++i;
    }
    list.Sort();
}

struct RunBefore
{
    bool operator()(const ImageLineSegment& a, const ImageLineSegment& b) const
    {
        if (a.GetY() != b.GetY()) return a.GetY() < b.GetY();
        if (a.GetXs() != b.GetXs()) return a.GetXs() < b.GetXs();
        return a.GetXe() < b.GetXe();
    }
};

// Sorted by line and start: the lines by counting where they span not much
// more lines than there are runs (shapes gathered spot by spot come line by
// line many times over), then each line's few runs by their start.
void SortByLine(std::vector<ImageLineSegment>& runs)
{
    if (runs.size() < 64) {
        std::sort(runs.begin(), runs.end(), RunBefore());
        return;
    }
    int32_t top = runs[0].GetY(), bottom = top;
    for (const ImageLineSegment& s : runs) {
        top = std::min(top, s.GetY());
        bottom = std::max(bottom, s.GetY());
    }
    const uint64_t lines = uint64_t(int64_t(bottom) - top) + 1;
    // The table below needs an entry per line, so scattered runs are sorted directly; 1000 runs
    // may span up to 5024 lines.
    if (lines > 4 * uint64_t(runs.size()) + 1024) {
        std::sort(runs.begin(), runs.end(), RunBefore());
        return;
    }
    // Counts go one place up, so that the running sum gives each line's first index: lines with 2,
    // 0 and 3 runs yield 0, 2, 2, 5.
    std::vector<uint32_t> start(size_t(lines) + 1, 0);
    for (const ImageLineSegment& s : runs)
        ++start[size_t(s.GetY() - top) + 1];
    for (size_t l = 1; l < start.size(); ++l)
        start[l] += start[l - 1];
    std::vector<ImageLineSegment> sorted(runs.size());
    std::vector<uint32_t> at(start.begin(), start.end() - 1);
    for (const ImageLineSegment& s : runs)
        sorted[at[size_t(s.GetY() - top)]++] = s;
    for (size_t l = 0; l + 1 < start.size(); ++l)
        if (start[l + 1] - start[l] > 1)
            std::sort(sorted.begin() + start[l], sorted.begin() + start[l + 1], RunBefore());
    runs.swap(sorted);
}

} // namespace

void LineListUtil::ExcludeLineListWithOffset(ImageLineList& list, const ImageLineList& other,
                                             const SV::T_POINT<int32_t>& offset)
{
    // The cuts are changed below; copying them first also lets other be the same list as list.
    std::vector<ImageLineSegment> cut(other.begin(), other.end());
    bool empty = false;
    for (ImageLineSegment& s : cut) {
        s.MoveBy(offset.X(), offset.Y());
        empty = empty || s.IsEmpty();
    }
    const ImageLineList& runs = list;
    for (const ImageLineSegment& s : runs)
        empty = empty || s.IsEmpty();
    if (empty) {
        ExcludeRunByRun(list, cut);
        return;
    }
    // What is left of a run is the parts of it between the cuts of its
    // line, whatever order the cuts come in: the cuts of each line merged
    // into disjoint spans, each run of the list walked along them once.
    SortByLine(cut);
    size_t spans = 0;
    for (size_t k = 0; k < cut.size(); ++k) {
        if (spans > 0) {
            ImageLineSegment& last = cut[spans - 1];
            // Adjacent cuts merge too: 2 to 4 and 5 to 7 become 2 to 7. The sum is 64-bit so that
            // the largest column cannot overflow.
            if (last.GetY() == cut[k].GetY() &&
                int64_t(cut[k].GetXs()) <= int64_t(last.GetXe()) + 1) {
                if (cut[k].GetXe() > last.GetXe()) last.SetXe(cut[k].GetXe());
                continue;
            }
        }
        cut[spans++] = cut[k];
    }
    cut.resize(spans);
    std::vector<ImageLineSegment> left;
    left.reserve(size_t(runs.GetCount()) + cut.size());
    for (const ImageLineSegment& L : runs) {
        const int32_t y = L.GetY();
        // The first span of the line that ends at or after the run's start.
        auto it = std::lower_bound(
            cut.begin(), cut.end(), L, [](const ImageLineSegment& s, const ImageLineSegment& r) {
                // Searching by end is valid only because the merged spans of a line are disjoint,
                // so their ends rise along with their starts.
                return s.GetY() < r.GetY() || (s.GetY() == r.GetY() && s.GetXe() < r.GetXs());
            });
        // The first column not yet cut. Run 0 to 9 with spans 2 to 3 and 7 to 12 leaves 0 to 1 and
        // 4 to 6, and the last span clears rest.
        int32_t from = L.GetXs();
        bool rest = true;
        for (; it != cut.end() && it->GetY() == y && it->GetXs() <= L.GetXe(); ++it) {
            if (it->GetXs() > from) left.emplace_back(y, from, it->GetXs() - 1);
            if (it->GetXe() >= L.GetXe()) {
                rest = false;
                break;
            }
            from = it->GetXe() + 1;
        }
        if (rest) left.emplace_back(y, from, L.GetXe());
    }
    if (!std::is_sorted(left.begin(), left.end(), RunBefore())) SortByLine(left);
    list.Clear();
    for (const ImageLineSegment& s : left)
        list.AddLine(s);
}

// ---------------------------------------------------------------- polygons

namespace {

// The columns that one edge, or several joined ones, cover on a row. bit is 1 when an odd number
// of them continue below it, so an edge's last row gives 0.
struct Crossing
{
    int32_t left;
    int32_t right;
    int bit;
};

struct Edge
{
    int32_t x0, y0, x1, y1;
    int32_t dy, dx;
    int32_t step;
    int32_t x;
    int32_t line;
    int32_t e;
    bool used = false;
    int prev = 0;
    int next = 0;

    bool Horizontal() const { return y0 == y1; }
    // With equal parity the line can pass exactly through a corner between pixels; Step then moves
    // diagonally instead of covering an extra column.
    bool SameParity() const { return (dx & 1) == (dy & 1); }

    // Must be called once per row from y0 to y1, because line counts the calls and is not given
    // the fill's row.
    Crossing Step()
    {
        Crossing c{x, x, 1};
        ++line;
        if (line >= y1) {
            c = step < 0 ? Crossing{x1, x, 0} : Crossing{x, x1, 0};
            return c;
        }
        if (dx == 0) return c;
        if (dx == dy) {
            x += step;
            return c;
        }
        if (dx < dy) {
            // A tie on the row before left e equal to dx, and the column step put off then is made
            // now. With dx 1 and dy 3 from column 0, the four rows cover 0, 0, 1 and 1.
            if (e == dx && SameParity()) x += step;
            c = Crossing{x, x, 1};
            if (e < dy) {
                e += dx;
            } else if (e == dy && SameParity()) {
                e = dx;
            } else {
                x += step;
                c.right += step;
                e = e - dy + dx;
            }
        } else {
            c.left = x;
            // Collects the columns of this row. With dx 5 and dy 2 from column 0, the rows cover 0
            // to 1, 1 to 4 and 4 to 5, so neighbouring rows share a column unless there is a tie.
            while (e < dx) {
                e += dy;
                x += step;
            }
            e -= dx;
            c.right = x;
            if (e == 0 && SameParity()) {
                x += step;
                e += dy;
            }
        }
        if (step < 0) std::swap(c.left, c.right);
        return c;
    }
};

class PolygonFill
{
public:
    PolygonFill(std::vector<Edge>& edges, ImageLineList& list) : m_edges(edges), m_list(list) {}

    // The edge reached from e in the direction (previous or next) over
    // horizontal edges, whose columns widen c; -1 when the neighbour is
    // used. A reached edge that is not used and not ending on this line is
    // stepped and its crossing merged.
    int Join(int e, Crossing& c, int32_t y, bool backwards)
    {
        m_edges[size_t(e)].used = true;
        int n = backwards ? m_edges[size_t(e)].prev : m_edges[size_t(e)].next;
        if (m_edges[size_t(n)].used) return -1;
        while (m_edges[size_t(n)].Horizontal() && !m_edges[size_t(n)].used) {
            Edge& h = m_edges[size_t(n)];
            c.left = std::min({c.left, h.x0, h.x1});
            c.right = std::max({c.right, h.x0, h.x1});
            h.used = true;
            n = backwards ? h.prev : h.next;
        }
        Edge& r = m_edges[size_t(n)];
        // The reached edge begins on this row and is stepped here, before the caller activates it.
        // An ending edge's 0 and its 1 make one crossing.
        if (!r.used && y < r.y1) {
            const Crossing more = r.Step();
            c.left = std::min(c.left, more.left);
            c.right = std::max(c.right, more.right);
            c.bit ^= more.bit;
        }
        return n;
    }

    void Activate(int e)
    {
        if (e < 0 || m_edges[size_t(e)].used) return;
        m_edges[size_t(e)].used = true;
        m_active.push_back(e);
    }

    void Run(const std::vector<int>& sorted)
    {
        size_t next = 0;
        int32_t y = m_edges[size_t(sorted[0])].y0;
        std::vector<int> started;
        while (next < sorted.size() || !m_active.empty()) {
            m_crossings.clear();
            // The old active edges are walked in started while m_active collects those for the
            // next row.
            started.swap(m_active);
            m_active.clear();
            for (int e : started) {
                Edge& edge = m_edges[size_t(e)];
                Crossing c = edge.Step();
                if (edge.y1 == y) {
                    // The neighbour at the upper end was taken up when this edge began, so one
                    // still unused is at the lower end. If both are used, Join gives -1.
                    const bool back = !m_edges[size_t(edge.prev)].used;
                    Activate(Join(e, c, y, back));
                } else {
                    m_active.push_back(e);
                }
                m_crossings.push_back(c);
            }
            while (next < sorted.size() && m_edges[size_t(sorted[next])].y0 == y) {
                const int e = sorted[next++];
                Edge& edge = m_edges[size_t(e)];
                if (edge.used) continue;
                Crossing c = edge.Step();
                if (edge.Horizontal()) {
                    // Both sides of the horizontal are followed. If two edges go down from it, the
                    // bits give 0 ^ 1 ^ 1 = 0, and nothing right of them is filled.
                    const int a = Join(e, c, y, true);
                    const int b = Join(e, c, y, false);
                    Activate(a);
                    Activate(b);
                } else {
                    Activate(e);
                }
                m_crossings.push_back(c);
            }
            Walk(y);
            ++y;
        }
    }

private:
    void Walk(int32_t y)
    {
        if (m_crossings.empty()) return;
        std::sort(m_crossings.begin(), m_crossings.end(), [](const Crossing& a, const Crossing& b) {
            return a.left != b.left ? a.left < b.left : a.right < b.right;
        });
        // parity tells whether the columns after run are inside. Single-column crossings at 2, 6,
        // 9 and 12, each with bit 1, give runs 2 to 6 and 9 to 12.
        Crossing run = m_crossings[0];
        int parity = run.bit;
        for (size_t i = 1; i < m_crossings.size(); ++i) {
            const Crossing& c = m_crossings[i];
            if (c.left <= run.right) {
                // A touching crossing never shortens the run: the columns
                // it took over are boundary pixels of the polygon.
                run.right = std::max(run.right, c.right);
                parity ^= c.bit;
            } else if (parity == 0) {
                m_list.AddLine(y, run.left, run.right);
                run = c;
                parity = c.bit;
            } else {
                parity ^= c.bit;
                run.right = c.right;
            }
        }
        m_list.AddLine(y, run.left, run.right);
    }

    std::vector<Edge>& m_edges;
    ImageLineList& m_list;
    std::vector<int> m_active;
    std::vector<Crossing> m_crossings;
};

} // namespace

bool LineListUtil::BuildFromPolygon(ImageLineList& list, const SV::T_POINT<int32_t>* points,
                                    int count)
{
    if (count < 1 || !points) return false;
    for (int i = 0; i < count; ++i)
        if (std::abs(int64_t(points[i].X())) >= PolygonLimit ||
            std::abs(int64_t(points[i].Y())) >= PolygonLimit)
            return false;
    std::vector<Edge> edges;
    std::vector<int> sorted;
    try {
        edges.resize(size_t(count));
        sorted.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const SV::T_POINT<int32_t>& p = points[i];
        // Side i joins point i to the one before it, and side 0 closes the polygon.
        const SV::T_POINT<int32_t>& q = points[i == 0 ? count - 1 : i - 1];
        const bool pUpper = p.Y() < q.Y();
        const SV::T_POINT<int32_t>& top = pUpper ? p : q;
        const SV::T_POINT<int32_t>& bottom = pUpper ? q : p;
        Edge& e = edges[size_t(i)];
        e.x0 = top.X();
        e.y0 = top.Y();
        e.x1 = bottom.X();
        e.y1 = bottom.Y();
        e.dy = e.y1 - e.y0;
        e.dx = std::abs(e.x1 - e.x0);
        e.step = e.x1 < e.x0 ? -1 : 1;
        e.x = e.x0;
        // One row early, since Step counts up before it compares.
        e.line = e.y0 - 1;
        // PolygonLimit keeps dx and dy to 2^30 - 2 at most, so their sum fits in 32 bits.
        e.e = (e.dx != 0 && e.dy != 0) ? (e.dx + e.dy) / 2 : 0;
        // A single point makes a side that is its own neighbour; Join finds it used, and one pixel
        // results.
        e.prev = i == 0 ? count - 1 : i - 1;
        e.next = i == count - 1 ? 0 : i + 1;
        sorted[size_t(i)] = i;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const Edge& ea = edges[size_t(a)];
        const Edge& eb = edges[size_t(b)];
        return ea.y0 != eb.y0 ? ea.y0 < eb.y0 : ea.x0 < eb.x0;
    });
    try {
        PolygonFill fill(edges, list);
        fill.Run(sorted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
