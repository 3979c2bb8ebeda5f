#pragma once
// Double-precision rectangle: left, top, right, bottom, not kept ordered.

#include "base/geometry/d_point.h"

class DRectangle
{
public:
    DRectangle() = default;
    DRectangle(const DPoint& topLeft, const DPoint& bottomRight)
        : m_left(topLeft.X()), m_top(topLeft.Y()), m_right(bottomRight.X()),
          m_bottom(bottomRight.Y())
    {
    }
    DRectangle(const DPoint& topLeft, const DSize& size)
        : m_left(topLeft.X()), m_top(topLeft.Y()), m_right(topLeft.X() + size.Width()),
          m_bottom(topLeft.Y() + size.Height())
    {
    }
    DRectangle(double left, double top, double right, double bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }
    DRectangle(const SV::T_RECTANGLE<int32_t>& r)
        : m_left(r.Left()), m_top(r.Top()), m_right(r.Right()), m_bottom(r.Bottom())
    {
    }
    // The window library's empty marker is taken as a plain coordinate.
    DRectangle& operator=(const SV::T_RECTANGLE<int32_t>& r) { return *this = DRectangle(r); }
    DRectangle& operator=(const SV::T_RECTANGLE<short>& r)
    {
        return *this = DRectangle(r.Left(), r.Top(), r.Right(), r.Bottom());
    }

    double Left() const { return m_left; }
    double& Left() { return m_left; }
    double Top() const { return m_top; }
    double& Top() { return m_top; }
    double Right() const { return m_right; }
    double& Right() { return m_right; }
    double Bottom() const { return m_bottom; }
    double& Bottom() { return m_bottom; }

    bool operator==(const DRectangle& o) const
    {
        return m_left == o.m_left && m_top == o.m_top && m_right == o.m_right &&
               m_bottom == o.m_bottom;
    }
    bool operator!=(const DRectangle& o) const { return !(*this == o); }

    DRectangle& operator+=(const DPoint& p);
    DRectangle& operator-=(const DPoint& p);
    DRectangle& operator+=(const SV::T_POINT<short>& p) { return *this += DPoint(p); }
    DRectangle& operator-=(const SV::T_POINT<short>& p) { return *this -= DPoint(p); }
    DRectangle& operator+=(const SV::T_POINT<int32_t>& p) { return *this += DPoint(p); }
    DRectangle& operator-=(const SV::T_POINT<int32_t>& p) { return *this -= DPoint(p); }
    DRectangle& operator*=(double f);
    DRectangle& operator/=(double f);

    // Signed extents: no absolute value is taken.
    double GetWidth() const { return m_right - m_left; }
    double GetHeight() const { return m_bottom - m_top; }
    DSize GetSize() const { return DSize(GetWidth(), GetHeight()); }

    DPoint TopLeft() const { return DPoint(m_left, m_top); }
    DPoint TopCenter() const { return DPoint((m_left + m_right) / 2, m_top); }
    DPoint TopRight() const { return DPoint(m_right, m_top); }
    DPoint LeftCenter() const { return DPoint(m_left, (m_top + m_bottom) / 2); }
    DPoint Center() const { return DPoint((m_left + m_right) / 2, (m_top + m_bottom) / 2); }
    DPoint RightCenter() const { return DPoint(m_right, (m_top + m_bottom) / 2); }
    DPoint BottomLeft() const { return DPoint(m_left, m_bottom); }
    DPoint BottomCenter() const { return DPoint((m_left + m_right) / 2, m_bottom); }
    DPoint BottomRight() const { return DPoint(m_right, m_bottom); }

    // Moves the top-left corner to p, keeping width and height; returns p.
    const DPoint& ChangePos(const DPoint& p);
    // Grows the rectangle to hold p (there is no empty state).
    DRectangle& Union(const DPoint& p);
    DRectangle& Justify();
    DRectangle& Inflate(double dx, double dy);
    bool IsEmpty() const { return m_left > m_right || m_top > m_bottom; }
    // Inclusive on all sides, independent of justification.
    bool IsInside(const DPoint& p) const;
    // Strict overlap test: rectangles that only touch do not overlap.
    bool IsInside(const DRectangle& r) const;
    // Intersection of the justified rectangles; may be empty (IsEmpty).
    DRectangle GetIntersection(const DRectangle& r) const;

private:
    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
};
