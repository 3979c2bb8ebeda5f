/*
 * Holds an area that is empty, a rectangle, a polygon or, for REGION_NULL, without limit, and
 * narrows it by rectangles. Empty rectangles and polygons of fewer than three points become
 * REGION_EMPTY. A polygon's points are not cut: m_rect is kept beside them as a clip, and
 * GetBoundRect and IsInside apply both, with an empty m_rect meaning no clip.
 */
#include "platform/sv/region.h"

namespace SV {

Region::Region(const T_RECTANGLE<short>& rect)
{
    if (rect.IsEmpty()) {
        m_type = REGION_EMPTY;
        return;
    }
    m_type = REGION_RECTANGLE;
    m_rect = rect;
    m_rect.Justify();
}

Region::Region(const Polygon& polygon)
{
    if (polygon.GetSize() < 3) {
        m_type = REGION_EMPTY;
        return;
    }
    m_type = REGION_POLYGON;
    m_polygon = polygon;
}

Region& Region::Intersect(const T_RECTANGLE<short>& rect)
{
    switch (m_type) {
    case REGION_NULL:
        *this = Region(rect);
        break;
    case REGION_EMPTY:
        break;
    case REGION_RECTANGLE:
        *this = Region(m_rect.GetIntersection(rect));
        break;
    case REGION_POLYGON: {
        T_RECTANGLE<short> cut = m_rect.IsEmpty() ? rect : m_rect.GetIntersection(rect);
        cut.Justify();
        // An empty cut must not be stored in m_rect, where it would mean no clip and bring back
        // the whole polygon. A cut that misses the polygon's bounding box empties the region too.
        if (cut.IsEmpty() || cut.GetIntersection(m_polygon.GetBoundRect()).IsEmpty()) {
            *this = Region(T_RECTANGLE<short>());
        } else {
            m_rect = cut;
        }
        break;
    }
    }
    return *this;
}

void Region::Move(short dx, short dy)
{
    m_rect.Move(dx, dy);
    m_polygon.Move(dx, dy);
}

T_RECTANGLE<short> Region::GetBoundRect() const
{
    switch (m_type) {
    case REGION_RECTANGLE:
        return m_rect;
    case REGION_POLYGON:
        return m_rect.IsEmpty() ? m_polygon.GetBoundRect()
                                : m_polygon.GetBoundRect().GetIntersection(m_rect);
    default:
        return T_RECTANGLE<short>();
    }
}

bool Region::IsInside(const T_POINT<short>& p) const
{
    switch (m_type) {
    case REGION_NULL:
        return true;
    case REGION_RECTANGLE:
        return m_rect.IsInside(p);
    case REGION_POLYGON:
        return m_polygon.IsInside(p) && (m_rect.IsEmpty() || m_rect.IsInside(p));
    default:
        return false;
    }
}

} // namespace SV
