#include "data2d/region/contour_polygon.h"

#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"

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

} // namespace

std::vector<LPoint> ContourPolygon::BuildPolyPoints(const ContourBuffer& code,
                                                    const LinXForm& xform)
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
