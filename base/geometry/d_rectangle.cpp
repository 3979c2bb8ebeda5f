/*
 * Moves, scales, grows and tests rectangles directly on their four stored edges. Edges may be
 * crossed: Justify puts them in order, and GetIntersection and the point test cope with either
 * order, while Union and the overlap test take the edges as they stand.
 */
#include "base/geometry/d_rectangle.h"

#include <algorithm>
#include <utility>

DRectangle& DRectangle::operator+=(const DPoint& p)
{
    m_left += p.X();
    m_right += p.X();
    m_top += p.Y();
    m_bottom += p.Y();
    return *this;
}

DRectangle& DRectangle::operator-=(const DPoint& p)
{
    m_left -= p.X();
    m_right -= p.X();
    m_top -= p.Y();
    m_bottom -= p.Y();
    return *this;
}

// Scales about the origin, so the position moves too; a negative factor reverses the order of the
// edges.
DRectangle& DRectangle::operator*=(double f)
{
    m_left *= f;
    m_top *= f;
    m_right *= f;
    m_bottom *= f;
    return *this;
}

DRectangle& DRectangle::operator/=(double f)
{
    m_left /= f;
    m_top /= f;
    m_right /= f;
    m_bottom /= f;
    return *this;
}

const DPoint& DRectangle::ChangePos(const DPoint& p)
{
    // Both extents must be read before the edges are overwritten.
    const double w = GetWidth();
    const double h = GetHeight();
    m_left = p.X();
    m_top = p.Y();
    m_right = m_left + w;
    m_bottom = m_top + h;
    return p;
}

DRectangle& DRectangle::Union(const DPoint& p)
{
    m_left = std::min(m_left, p.X());
    m_right = std::max(m_right, p.X());
    m_top = std::min(m_top, p.Y());
    m_bottom = std::max(m_bottom, p.Y());
    return *this;
}

DRectangle& DRectangle::Justify()
{
    if (m_left > m_right) std::swap(m_left, m_right);
    if (m_top > m_bottom) std::swap(m_top, m_bottom);
    return *this;
}

// Negative amounts shrink: dx = -3 turns left 0 and right 4 into 3 and 1, which IsEmpty reports.
DRectangle& DRectangle::Inflate(double dx, double dy)
{
    m_left -= dx;
    m_top -= dy;
    m_right += dx;
    m_bottom += dy;
    return *this;
}

bool DRectangle::IsInside(const DPoint& p) const
{
    return std::min(m_left, m_right) <= p.X() && p.X() <= std::max(m_left, m_right) &&
           std::min(m_top, m_bottom) <= p.Y() && p.Y() <= std::max(m_top, m_bottom);
}

bool DRectangle::IsInside(const DRectangle& r) const
{
    return r.m_right > m_left && m_right > r.m_left && r.m_bottom > m_top && m_bottom > r.m_top;
}

DRectangle DRectangle::GetIntersection(const DRectangle& r) const
{
    // Copies are justified, so neither input changes. Spans 0 to 1 and 3 to 4 give left 3 and
    // right 1.
    DRectangle a = *this;
    DRectangle b = r;
    a.Justify();
    b.Justify();
    return DRectangle(std::max(a.m_left, b.m_left), std::max(a.m_top, b.m_top),
                      std::min(a.m_right, b.m_right), std::min(a.m_bottom, b.m_bottom));
}
