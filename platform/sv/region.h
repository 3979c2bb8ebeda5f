#pragma once
// SV::Region: a clip area. A region is null (no limit: everything), empty, a
// rectangle, or a polygon, optionally cut to a rectangle (what intersecting
// a polygon region with a rectangle leaves).

#include "platform/sv/geometry.h"
#include "platform/sv/polygon.h"

namespace SV {

enum RegionType
{
    REGION_NULL = 0, // no limit
    REGION_EMPTY = 1,
    REGION_RECTANGLE = 2,
    REGION_POLYGON = 3
};

class Region
{
public:
    // The null region (no clipping).
    Region() = default;
    // An empty rectangle gives the empty region.
    explicit Region(const T_RECTANGLE<short>& rect);
    // Fewer than three points give the empty region.
    explicit Region(const Polygon& polygon);

    RegionType GetType() const { return m_type; }
    bool IsNull() const { return m_type == REGION_NULL; }
    bool IsEmpty() const { return m_type == REGION_EMPTY; }

    // The rectangle of a rectangle region, and for a polygon region the
    // rectangle it is cut to (empty when it is not cut).
    const T_RECTANGLE<short>& GetRect() const { return m_rect; }
    // The polygon of a polygon region (no point otherwise).
    const Polygon& GetPolygon() const { return m_polygon; }
    bool HasClipRect() const { return m_type == REGION_POLYGON && !m_rect.IsEmpty(); }

    // This region becomes its intersection with the rectangle.
    Region& Intersect(const T_RECTANGLE<short>& rect);
    void Move(short dx, short dy);
    // The rectangle holding the region; empty for a null or empty region.
    T_RECTANGLE<short> GetBoundRect() const;
    bool IsInside(const T_POINT<short>& p) const;

    friend bool operator==(const Region& a, const Region& b)
    {
        return a.m_type == b.m_type && a.m_rect == b.m_rect && a.m_polygon == b.m_polygon;
    }
    friend bool operator!=(const Region& a, const Region& b) { return !(a == b); }

private:
    RegionType m_type = REGION_NULL;
    T_RECTANGLE<short> m_rect;
    Polygon m_polygon;
};

} // namespace SV
