#pragma once
// Integer (and double) geometry values: points, sizes, pairs, rectangles and
// ranges. Use short for 16-bit device space and int32_t wherever a 32-bit
// "long" is meant.
//
// Rectangles hold left, top, right, bottom with inclusive right and bottom
// edges. A right or bottom equal to the empty marker (-32768 for short,
// -2147483648 for int32_t) marks the rectangle (or that direction) empty, and
// its width or height counts as 0. Otherwise width = right - left + 1 when the
// difference is not negative and right - left - 1 when it is. Arithmetic on
// the 16-bit types wraps at 16 bits.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace SV {

// The value of a right or bottom edge that marks an empty rectangle.
template <class T> constexpr T RectEmptyMarker()
{
    if constexpr (std::is_floating_point_v<T>)
        return std::numeric_limits<T>::lowest();
    else
        return std::numeric_limits<T>::min();
}

namespace detail {
// Sum and difference done in a wider type and wrapped back, so 16-bit values
// wrap at 16 bits without signed-overflow faults.
template <class T> constexpr T Add(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a + b;
    else
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(
            static_cast<std::make_unsigned_t<T>>(a) + static_cast<std::make_unsigned_t<T>>(b)));
}
template <class T> constexpr T Sub(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a - b;
    else
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(
            static_cast<std::make_unsigned_t<T>>(a) - static_cast<std::make_unsigned_t<T>>(b)));
}
} // namespace detail

template <class T> class T_PAIR
{
public:
    constexpr T_PAIR() = default;
    constexpr T_PAIR(T a, T b) : nA(a), nB(b) {}

    T& A() { return nA; }
    T& B() { return nB; }
    constexpr T A() const { return nA; }
    constexpr T B() const { return nB; }

    friend constexpr bool operator==(const T_PAIR& x, const T_PAIR& y)
    {
        return x.nA == y.nA && x.nB == y.nB;
    }
    friend constexpr bool operator!=(const T_PAIR& x, const T_PAIR& y) { return !(x == y); }

protected:
    T nA = 0;
    T nB = 0;
};

template <class T> class T_POINT
{
public:
    constexpr T_POINT() = default;
    constexpr T_POINT(T x, T y) : nX(x), nY(y) {}
    // Coordinates converted one by one (truncating toward zero from double).
    template <class U>
    constexpr explicit T_POINT(const T_POINT<U>& p)
        : nX(static_cast<T>(p.X())), nY(static_cast<T>(p.Y()))
    {
    }
    constexpr explicit T_POINT(const T_PAIR<T>& p) : nX(p.A()), nY(p.B()) {}

    T& X() { return nX; }
    T& Y() { return nY; }
    constexpr T X() const { return nX; }
    constexpr T Y() const { return nY; }
    constexpr T_PAIR<T> ToPair() const { return T_PAIR<T>(nX, nY); }

    void Move(T dx, T dy)
    {
        nX = detail::Add(nX, dx);
        nY = detail::Add(nY, dy);
    }

    T_POINT& operator+=(const T_POINT& p)
    {
        Move(p.nX, p.nY);
        return *this;
    }
    T_POINT& operator-=(const T_POINT& p)
    {
        nX = detail::Sub(nX, p.nX);
        nY = detail::Sub(nY, p.nY);
        return *this;
    }
    friend T_POINT operator+(T_POINT a, const T_POINT& b) { return a += b; }
    friend T_POINT operator-(T_POINT a, const T_POINT& b) { return a -= b; }
    friend constexpr bool operator==(const T_POINT& a, const T_POINT& b)
    {
        return a.nX == b.nX && a.nY == b.nY;
    }
    friend constexpr bool operator!=(const T_POINT& a, const T_POINT& b) { return !(a == b); }

protected:
    T nX = 0;
    T nY = 0;
};

template <class T> class T_SIZE
{
public:
    constexpr T_SIZE() = default;
    constexpr T_SIZE(T width, T height) : nWidth(width), nHeight(height) {}
    template <class U>
    constexpr explicit T_SIZE(const T_SIZE<U>& s)
        : nWidth(static_cast<T>(s.Width())), nHeight(static_cast<T>(s.Height()))
    {
    }

    T& Width() { return nWidth; }
    T& Height() { return nHeight; }
    constexpr T Width() const { return nWidth; }
    constexpr T Height() const { return nHeight; }

    friend constexpr bool operator==(const T_SIZE& a, const T_SIZE& b)
    {
        return a.nWidth == b.nWidth && a.nHeight == b.nHeight;
    }
    friend constexpr bool operator!=(const T_SIZE& a, const T_SIZE& b) { return !(a == b); }

protected:
    T nWidth = 0;
    T nHeight = 0;
};

// A closed range [min, max] of values.
template <class T> class T_RANGE
{
public:
    constexpr T_RANGE() = default;
    constexpr T_RANGE(T min, T max) : nMin(min), nMax(max) {}

    T& Min() { return nMin; }
    T& Max() { return nMax; }
    constexpr T Min() const { return nMin; }
    constexpr T Max() const { return nMax; }
    // Number of values, max - min + 1 (as for a rectangle's width).
    constexpr T Len() const
    {
        T d = detail::Sub(nMax, nMin);
        return d >= 0 ? detail::Add(d, T(1)) : detail::Sub(d, T(1));
    }
    void Justify()
    {
        if (nMin > nMax) std::swap(nMin, nMax);
    }
    constexpr bool IsInside(T n) const
    {
        return std::min(nMin, nMax) <= n && n <= std::max(nMin, nMax);
    }

    friend constexpr bool operator==(const T_RANGE& a, const T_RANGE& b)
    {
        return a.nMin == b.nMin && a.nMax == b.nMax;
    }
    friend constexpr bool operator!=(const T_RANGE& a, const T_RANGE& b) { return !(a == b); }

protected:
    T nMin = 0;
    T nMax = 0;
};

template <class T> class T_RECTANGLE
{
public:
    static constexpr T EMPTY = RectEmptyMarker<T>();

    // The default rectangle is empty: (0, 0, empty, empty).
    constexpr T_RECTANGLE() = default;
    constexpr T_RECTANGLE(T left, T top, T right, T bottom)
        : nLeft(left), nTop(top), nRight(right), nBottom(bottom)
    {
    }
    constexpr T_RECTANGLE(const T_POINT<T>& topLeft, const T_POINT<T>& bottomRight)
        : nLeft(topLeft.X()), nTop(topLeft.Y()), nRight(bottomRight.X()), nBottom(bottomRight.Y())
    {
    }
    // A width or height of 0 gives an empty rectangle in that direction.
    T_RECTANGLE(const T_POINT<T>& topLeft, const T_SIZE<T>& size)
        : nLeft(topLeft.X()), nTop(topLeft.Y())
    {
        ChangeSize(size);
    }
    // Coordinates converted one by one; an empty edge stays empty.
    template <class U>
    explicit T_RECTANGLE(const T_RECTANGLE<U>& r)
        : nLeft(static_cast<T>(r.Left())), nTop(static_cast<T>(r.Top())),
          nRight(r.Right() == T_RECTANGLE<U>::EMPTY ? EMPTY : static_cast<T>(r.Right())),
          nBottom(r.Bottom() == T_RECTANGLE<U>::EMPTY ? EMPTY : static_cast<T>(r.Bottom()))
    {
    }

    T& Left() { return nLeft; }
    T& Top() { return nTop; }
    T& Right() { return nRight; }
    T& Bottom() { return nBottom; }
    constexpr T Left() const { return nLeft; }
    constexpr T Top() const { return nTop; }
    constexpr T Right() const { return nRight; }
    constexpr T Bottom() const { return nBottom; }

    // Empty when right or bottom holds the marker.
    constexpr bool IsEmpty() const { return nRight == EMPTY || nBottom == EMPTY; }
    void SetEmpty() { nRight = nBottom = EMPTY; }

    constexpr T GetWidth() const { return Extent(nLeft, nRight); }
    constexpr T GetHeight() const { return Extent(nTop, nBottom); }
    constexpr T_SIZE<T> GetSize() const { return T_SIZE<T>(GetWidth(), GetHeight()); }

    // Corners; an empty right or bottom is replaced by left or top.
    constexpr T_POINT<T> TopLeft() const { return T_POINT<T>(nLeft, nTop); }
    constexpr T_POINT<T> TopRight() const { return T_POINT<T>(R(), nTop); }
    constexpr T_POINT<T> BottomLeft() const { return T_POINT<T>(nLeft, B()); }
    constexpr T_POINT<T> BottomRight() const { return T_POINT<T>(R(), B()); }
    constexpr T_POINT<T> Center() const
    {
        if constexpr (std::is_floating_point_v<T>)
            return T_POINT<T>((nLeft + R()) / 2, (nTop + B()) / 2);
        else
            return T_POINT<T>(static_cast<T>((int64_t(nLeft) + R()) / 2),
                              static_cast<T>((int64_t(nTop) + B()) / 2));
    }

    // Moves the rectangle so that its top-left corner is p; size kept.
    void ChangePos(const T_POINT<T>& p)
    {
        T dx = detail::Sub(p.X(), nLeft);
        T dy = detail::Sub(p.Y(), nTop);
        Move(dx, dy);
    }
    // Sets right and bottom so that the width and height come out as given.
    void ChangeSize(const T_SIZE<T>& s)
    {
        nRight = EdgeFor(nLeft, s.Width());
        nBottom = EdgeFor(nTop, s.Height());
    }
    // Moves every edge that is not empty.
    void Move(T dx, T dy)
    {
        nLeft = detail::Add(nLeft, dx);
        nTop = detail::Add(nTop, dy);
        if (nRight != EMPTY) nRight = detail::Add(nRight, dx);
        if (nBottom != EMPTY) nBottom = detail::Add(nBottom, dy);
    }

    // Puts left <= right and top <= bottom; an empty edge is left alone.
    T_RECTANGLE& Justify()
    {
        if (nRight != EMPTY && nLeft > nRight) std::swap(nLeft, nRight);
        if (nBottom != EMPTY && nTop > nBottom) std::swap(nTop, nBottom);
        return *this;
    }

    // Inclusive on all sides, whichever way the rectangle is ordered; never
    // inside an empty rectangle.
    constexpr bool IsInside(const T_POINT<T>& p) const
    {
        if (IsEmpty()) return false;
        return std::min(nLeft, nRight) <= p.X() && p.X() <= std::max(nLeft, nRight) &&
               std::min(nTop, nBottom) <= p.Y() && p.Y() <= std::max(nTop, nBottom);
    }
    // r lies wholly inside this rectangle (both non-empty).
    bool IsInside(const T_RECTANGLE& r) const
    {
        return IsInside(r.TopLeft()) && IsInside(r.BottomRight());
    }
    // The two share at least one point.
    bool IsOver(const T_RECTANGLE& r) const { return !GetIntersection(r).IsEmpty(); }

    // This rectangle becomes its intersection with r (both justified); empty
    // when either is empty or they share no point.
    T_RECTANGLE& Intersection(const T_RECTANGLE& r)
    {
        if (IsEmpty()) return *this;
        if (r.IsEmpty()) {
            SetEmpty();
            return *this;
        }
        T_RECTANGLE a(*this), b(r);
        a.Justify();
        b.Justify();
        nLeft = std::max(a.nLeft, b.nLeft);
        nTop = std::max(a.nTop, b.nTop);
        nRight = std::min(a.nRight, b.nRight);
        nBottom = std::min(a.nBottom, b.nBottom);
        if (nLeft > nRight || nTop > nBottom) SetEmpty();
        return *this;
    }
    T_RECTANGLE GetIntersection(const T_RECTANGLE& r) const
    {
        T_RECTANGLE c(*this);
        return c.Intersection(r);
    }

    // This rectangle becomes the smallest justified one holding both; an
    // empty one adds nothing.
    T_RECTANGLE& Union(const T_RECTANGLE& r)
    {
        if (r.IsEmpty()) return *this;
        if (IsEmpty()) {
            *this = r;
            return Justify();
        }
        T_RECTANGLE a(*this), b(r);
        a.Justify();
        b.Justify();
        nLeft = std::min(a.nLeft, b.nLeft);
        nTop = std::min(a.nTop, b.nTop);
        nRight = std::max(a.nRight, b.nRight);
        nBottom = std::max(a.nBottom, b.nBottom);
        return *this;
    }
    T_RECTANGLE GetUnion(const T_RECTANGLE& r) const
    {
        T_RECTANGLE c(*this);
        return c.Union(r);
    }

    friend constexpr bool operator==(const T_RECTANGLE& a, const T_RECTANGLE& b)
    {
        return a.nLeft == b.nLeft && a.nTop == b.nTop && a.nRight == b.nRight &&
               a.nBottom == b.nBottom;
    }
    friend constexpr bool operator!=(const T_RECTANGLE& a, const T_RECTANGLE& b)
    {
        return !(a == b);
    }

private:
    constexpr T R() const { return nRight == EMPTY ? nLeft : nRight; }
    constexpr T B() const { return nBottom == EMPTY ? nTop : nBottom; }

    static constexpr T Extent(T from, T to)
    {
        if (to == EMPTY) return 0;
        T d = detail::Sub(to, from);
        return d >= 0 ? detail::Add(d, T(1)) : detail::Sub(d, T(1));
    }
    static T EdgeFor(T from, T extent)
    {
        if (extent == 0) return EMPTY;
        return extent > 0 ? detail::Sub(detail::Add(from, extent), T(1))
                          : detail::Add(detail::Add(from, extent), T(1));
    }

    T nLeft = 0;
    T nTop = 0;
    T nRight = EMPTY;
    T nBottom = EMPTY;
};

} // namespace SV
