#include "data2d/region/contour_polygon.h"

#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "image/lines/line_list_util.h"

#include <algorithm>
#include <cstdint>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;

namespace {

const int kDx[4] = {0, 1, 0, -1};
const int kDy[4] = {-1, 0, 1, 0};

void Move(LPoint& p, int dir)
{
    p = LPoint(p.X() + kDx[dir], p.Y() + kDy[dir]);
}

int Opposite(int dir)
{
    return (dir + 2) & 3;
}

// +1 for a clockwise turn on the screen, -1 for a counter-clockwise one.
int Turn(int a, int b)
{
    if (b == ((a + 1) & 3)) return 1;
    if (b == ((a + 3) & 3)) return -1;
    return 0;
}

// The pixel beside the step from corner c in direction d: on its left or
// on its right (pixel (x, y) has the corners (x, y) to (x + 1, y + 1)).
LPoint Beside(const LPoint& c, int d, bool left)
{
    switch (d) {
    case 0: // up, between (x - 1, y - 1) and (x, y - 1)
        return LPoint(left ? c.X() - 1 : c.X(), c.Y() - 1);
    case 1: // right, between (x, y - 1) and (x, y)
        return LPoint(c.X(), left ? c.Y() - 1 : c.Y());
    case 2: // down, between (x - 1, y) and (x, y)
        return LPoint(left ? c.X() : c.X() - 1, c.Y());
    default: // left, between (x - 1, y - 1) and (x - 1, y)
        return LPoint(c.X() - 1, left ? c.Y() : c.Y() - 1);
    }
}

// Vertices where the outline turns, on the outer pixels of the area: the
// form whose perimeter the regions measure, exact for areas without pinches.
std::vector<LPoint> TurnPoints(const ContourBuffer& code, const LinXForm& xform)
{
    std::vector<LPoint> points;
    const int32_t n = code.GetStepCount();
    if (n <= 0 || code.GetCodes().size() < size_t(n + 3) / 4) return points;

    // Orientation: the sign of the turns, the last step followed by the first.
    int64_t turns = 0;
    for (int32_t k = 0; k < n; ++k)
        turns += Turn(code.GetDir(k), code.GetDir((k + 1) % n));
    const int o = turns > 0 ? 1 : turns < 0 ? -1 : 0;
    const int last = code.GetDir(n - 1);

    LPoint p = xform.Translate(code.GetStart());
    int32_t k = 0;
    // Start at a corner: the steps that continue the last run are skipped.
    while (k < n && code.GetDir(k) == last) {
        Move(p, last);
        ++k;
    }
    if (k >= n) return points;
    const int d = code.GetDir(k);
    int sx = 0, sy = 0;
    if (o <= 0) {
        if ((last == 0 && d == 1) || (last == 1 && d == 0))
            sx = sy = -1;
        else if ((last == 0 && d == 3) || (last == 3 && d == 0))
            sx = -1;
        else if ((last == 1 && d == 2) || (last == 2 && d == 1))
            sy = -1;
    } else {
        if ((last == 0 && d == 3) || (last == 3 && d == 0))
            sy = -1;
        else if ((last == 1 && d == 2) || (last == 2 && d == 1))
            sx = -1;
        else if ((last == 2 && d == 3) || (last == 3 && d == 2))
            sx = sy = -1;
    }
    p = LPoint(p.X() + sx, p.Y() + sy);
    const LPoint start = p;
    points.push_back(start);
    Move(p, d);
    ++k;

    int g = d;    // the previous step
    int e = last; // the run before the current one
    for (; k < n; ++k) {
        const int h = code.GetDir(k);
        if (h == g) {
            Move(p, h);
        } else if (h == Opposite(g)) {
            Move(p, h);
        } else {
            if (e == Opposite(h)) {
                if (g == 0 || g == 2) {
                    if (h == 3 && e == 1)
                        p = LPoint(p.X(), p.Y() - o);
                    else if (h == 1 && e == 3)
                        p = LPoint(p.X(), p.Y() + o);
                } else {
                    if (h == 2 && e == 0)
                        p = LPoint(p.X() - o, p.Y());
                    else if (h == 0 && e == 2)
                        p = LPoint(p.X() + o, p.Y());
                }
            }
            if (points.back() != p) points.push_back(p);
            e = g;
            Move(p, h);
        }
        g = h;
    }
    points.push_back(start);
    return points;
}

// The centres of the pixels beside the outline, in order, vertices where
// the direction changes and on every diagonal step: the edges run along
// rows, columns and diagonals of pixel centres, each through exactly the
// pixels of the area it passes, so that the polygon fills the area's pixels
// and no other, pinches and single pixels included. twice: the outline's
// doubled area (its sign: the side the area lies on).
std::vector<LPoint> BesidePoints(const ContourBuffer& code, const LPoint& start, int64_t twice)
{
    std::vector<LPoint> points;
    const int32_t n = code.GetStepCount();
    const bool left = twice < 0;

    // The area's pixel beside every step, in order: neighbours share a
    // corner, so each follows the one before in one of the eight
    // directions (or is the same pixel, round an outer corner).
    std::vector<LPoint> beside;
    LPoint c = start;
    for (int32_t k = 0; k < n; ++k) {
        const int d = code.GetDir(k);
        const LPoint p = Beside(c, d, left);
        if (beside.empty() || beside.back() != p) beside.push_back(p);
        c = LPoint(c.X() + kDx[d], c.Y() + kDy[d]);
    }
    while (beside.size() > 1 && beside.back() == beside.front())
        beside.pop_back();
    const size_t m = beside.size();
    if (m == 1) {
        // One pixel: its centre three times, the smallest polygon that fills it.
        points.assign(3, beside.front());
        return points;
    }
    const auto step = [&](size_t from, size_t to) {
        return LPoint(beside[to].X() - beside[from].X(), beside[to].Y() - beside[from].Y());
    };
    for (size_t i = 0; i < m; ++i) {
        const size_t before = (i + m - 1) % m, after = (i + 1) % m;
        const LPoint in = step(before, i);
        const bool diagonal = in.X() != 0 && in.Y() != 0;
        if (diagonal || in != step(i, after)) points.push_back(beside[i]);
    }
    if (points.empty()) return points;
    points.push_back(points.front());
    return points;
}

} // namespace

std::vector<LPoint> ContourPolygon::BuildPolyPoints(const ContourBuffer& code,
                                                    const LinXForm& xform)
{
    const int32_t n = code.GetStepCount();
    if (n <= 0 || code.GetCodes().size() < size_t(n + 3) / 4) return {};
    // The outline's doubled area; a code that does not return to its start
    // encloses nothing.
    const LPoint start = xform.Translate(code.GetStart());
    int64_t twice = 0;
    int64_t x = start.X(), y = start.Y();
    int64_t low = std::min(x, y), high = std::max(x, y);
    for (int32_t k = 0; k < n; ++k) {
        const int d = code.GetDir(k);
        const int64_t nx = x + kDx[d], ny = y + kDy[d];
        twice += x * ny - nx * y;
        x = nx;
        y = ny;
        low = std::min({low, x, y});
        high = std::max({high, x, y});
    }
    if (x != start.X() || y != start.Y() || twice == 0) return {};
    // An outline beyond half the 32-bit coordinates (only a damaged file
    // has one) gives none: the vertices a pixel beside its corners and the
    // differences the line lists take of them stay representable.
    constexpr int64_t reach = int64_t(1) << 30;
    if (low < -reach || high > reach) return {};
    // The turning points where they fill exactly the pixels the code
    // encloses (its area); around a pinch they take pixels beside it, and
    // a single pixel gives a point that fills nothing: there the centres
    // beside the outline.
    std::vector<LPoint> points = TurnPoints(code, xform);
    if (points.size() > 2) {
        ImageLineList filled;
        if (LineListUtil::BuildFromPolygon(filled, points.data(), int(points.size())) &&
            int64_t(filled.GetArea()) * 2 == (twice < 0 ? -twice : twice))
            return points;
    }
    return BesidePoints(code, start, twice);
}

std::shared_ptr<PolygonOverlay> ContourPolygon::CreatePolygonOverlay(const ContourRegion& region)
{
    std::vector<LPoint> points =
        BuildPolyPoints(region.GetContourBuffer(), region.GetTransformator());
    if (points.empty() || points.size() > PolyPoints::MaxPoints) return nullptr;
    auto polygon = std::make_shared<PolygonOverlay>();
    static_cast<XOverlayData&>(*polygon) = static_cast<const XOverlayData&>(region);
    polygon->SetTransformator(LinXForm());
    if (!polygon->SetPoints(points)) return nullptr;
    polygon->FlagSet(0x207, true);
    polygon->recalcBounds();
    return polygon;
}
