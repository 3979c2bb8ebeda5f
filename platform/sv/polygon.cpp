/*
 * Keeps a list of points and treats it as a closed outline, the last point joining the first
 * without being repeated. Indexes are 16 bits wide, and Insert caps the list to suit. Reads and
 * changes beyond the end return a default point and alter nothing. The bounding rectangle and the
 * hit test are computed afresh from the points on each call.
 */
#include "platform/sv/polygon.h"

#include <algorithm>

namespace SV {

Polygon::Polygon(uint16_t count, const T_POINT<short>* points)
{
    // A null array gives an empty polygon whatever the count.
    if (points) m_points.assign(points, points + count);
}

Polygon::Polygon(const T_RECTANGLE<short>& rect)
{
    if (rect.IsEmpty()) return;
    m_points = {rect.TopLeft(), rect.TopRight(), rect.BottomRight(), rect.BottomLeft()};
}

T_POINT<short> Polygon::GetPoint(uint16_t index) const
{
    return index < m_points.size() ? m_points[index] : T_POINT<short>();
}

T_POINT<short> Polygon::ChangePoint(const T_POINT<short>& p, uint16_t index)
{
    if (index >= m_points.size()) return T_POINT<short>();
    T_POINT<short> old = m_points[index];
    m_points[index] = p;
    return old;
}

bool Polygon::Insert(const T_POINT<short>& p)
{
    // Stops at 65535 points, the largest count a uint16_t can hold.
    if (m_points.size() >= UINT16_MAX) return false;
    m_points.push_back(p);
    return true;
}

void Polygon::Move(short dx, short dy)
{
    for (T_POINT<short>& p : m_points)
        p.Move(dx, dy);
}

T_RECTANGLE<short> Polygon::GetBoundRect() const
{
    if (m_points.empty()) return T_RECTANGLE<short>();
    short l = m_points[0].X(), r = l, t = m_points[0].Y(), b = t;
    for (const T_POINT<short>& p : m_points) {
        l = std::min(l, p.X());
        r = std::max(r, p.X());
        t = std::min(t, p.Y());
        b = std::max(b, p.Y());
    }
    return T_RECTANGLE<short>(l, t, r, b);
}

bool Polygon::IsInside(const T_POINT<short>& p) const
{
    size_t n = m_points.size();
    if (n == 0) return false;
    // Differences of shorts reach 65535 and their products about 4.29 billion, too much for 32
    // bits.
    const int64_t px = p.X(), py = p.Y();
    bool inside = false;
    // j trails i by one and starts at the last point, which brings in the closing edge.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const int64_t xi = m_points[i].X(), yi = m_points[i].Y();
        const int64_t xj = m_points[j].X(), yj = m_points[j].Y();
        // On the edge from j to i?
        int64_t cross = (xj - xi) * (py - yi) - (yj - yi) * (px - xi);
        // A zero cross product only puts p on the endless line; the range checks confine it to the
        // edge. Points on the outline count as inside.
        if (cross == 0 && std::min(xi, xj) <= px && px <= std::max(xi, xj) &&
            std::min(yi, yj) <= py && py <= std::max(yi, yj))
            return true;
        // Counting just one end of an edge as above p keeps a shared corner from being counted
        // twice.
        if ((yi > py) != (yj > py)) {
            // x of the edge at py, compared without division.
            int64_t lhs = (px - xi) * (yj - yi);
            int64_t rhs = (xj - xi) * (py - yi);
            // Multiplying by a negative height turns the comparison round. In the square (0, 0) to
            // (10, 10) with p = (4, 5), the right edge gives 60 > 0 and toggles, the left gives 40
            // < 0 and does not, so p is inside.
            if (yj - yi > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
        }
    }
    return inside;
}

} // namespace SV
