#pragma once
// Double-precision pairs, points and sizes, and the classification of points
// and vectors by location and direction codes.

#include "platform/sv/geometry.h"

#include <cstdint>

// Plain x/y record without operations (element of the x/y series).
struct DPOINT
{
    double x;
    double y;
};

// 1: the y axis points up (mathematical); any other value: y points down (screen).
using COORDINATES = int;
// Location of a point relative to a reference: 1 left, 2 right, 4 below, 8 above.
using LOCATION = uint16_t;
// Direction codes: 0 none, 1 left, 2 right, 3 horizontal axis, 4 down, 8 up, 12 vertical axis.
using DIRECTION = uint16_t;

constexpr DIRECTION DIR_NONE = 0;
constexpr DIRECTION DIR_LEFT = 1;
constexpr DIRECTION DIR_RIGHT = 2;
constexpr DIRECTION DIR_HORIZONTAL = 3;
constexpr DIRECTION DIR_DOWN = 4;
constexpr DIRECTION DIR_UP = 8;
constexpr DIRECTION DIR_VERTICAL = 12;

constexpr LOCATION LOC_LEFT = 1;
constexpr LOCATION LOC_RIGHT = 2;
constexpr LOCATION LOC_BELOW = 4;
constexpr LOCATION LOC_ABOVE = 8;

class DPair
{
public:
    DPair() = default;
    DPair(double a, double b) : m_a(a), m_b(b) {}
    DPair(const SV::T_PAIR<short>& p) : m_a(p.A()), m_b(p.B()) {}
    DPair(const SV::T_PAIR<int32_t>& p) : m_a(p.A()), m_b(p.B()) {}
    DPair(const SV::T_PAIR<double>& p) : m_a(p.A()), m_b(p.B()) {}
    DPair(const DPOINT& p) : m_a(p.x), m_b(p.y) {}

    DPair& operator=(const SV::T_PAIR<short>& p) { return *this = DPair(p); }
    DPair& operator=(const SV::T_PAIR<int32_t>& p) { return *this = DPair(p); }

    double A() const { return m_a; }
    double& A() { return m_a; }
    double B() const { return m_b; }
    double& B() { return m_b; }

    bool operator==(const DPair& o) const { return m_a == o.m_a && m_b == o.m_b; }
    bool operator!=(const DPair& o) const { return !(*this == o); }

private:
    double m_a = 0.0;
    double m_b = 0.0;
};

// A node of a polyline over profile samples: a position (a sample index held
// as a double) and a value. Stored as a double pair.
class DNode : public DPair
{
public:
    DNode() = default;
    DNode(double pos, double value) : DPair(pos, value) {}
    DNode(const DPair& p) : DPair(p) {}

    // The position truncated toward zero to a whole sample.
    int32_t Pos() const { return static_cast<int32_t>(A()); }
    double X() const { return A(); }
    double& X() { return A(); }
    double Y() const { return B(); }
    double& Y() { return B(); }
};

class DSize
{
public:
    DSize() = default;
    DSize(double w, double h) : m_w(w), m_h(h) {}
    DSize(const SV::T_SIZE<short>& s) : m_w(s.Width()), m_h(s.Height()) {}
    DSize(const SV::T_SIZE<int32_t>& s) : m_w(s.Width()), m_h(s.Height()) {}

    double Width() const { return m_w; }
    double& Width() { return m_w; }
    double Height() const { return m_h; }
    double& Height() { return m_h; }

private:
    double m_w = 0.0;
    double m_h = 0.0;
};

class DPoint
{
public:
    DPoint() = default;
    DPoint(double x, double y) : m_x(x), m_y(y) {}
    DPoint(const SV::T_POINT<short>& p) : m_x(p.X()), m_y(p.Y()) {}
    DPoint(const SV::T_POINT<int32_t>& p) : m_x(p.X()), m_y(p.Y()) {}
    DPoint(const SV::T_POINT<double>& p) : m_x(p.X()), m_y(p.Y()) {}
    DPoint(const DPOINT& p) : m_x(p.x), m_y(p.y) {}

    DPoint& operator=(const SV::T_POINT<short>& p) { return *this = DPoint(p); }
    DPoint& operator=(const SV::T_POINT<int32_t>& p) { return *this = DPoint(p); }

    operator SV::T_POINT<double>() const { return SV::T_POINT<double>(m_x, m_y); }

    double X() const { return m_x; }
    double& X() { return m_x; }
    double Y() const { return m_y; }
    double& Y() { return m_y; }

    // Exact comparison; a NaN coordinate makes points unequal.
    bool operator==(const DPoint& o) const { return m_x == o.m_x && m_y == o.m_y; }
    bool operator!=(const DPoint& o) const { return !(*this == o); }

    DPoint& operator+=(const DPoint& p)
    {
        m_x += p.m_x;
        m_y += p.m_y;
        return *this;
    }
    DPoint& operator-=(const DPoint& p)
    {
        m_x -= p.m_x;
        m_y -= p.m_y;
        return *this;
    }
    DPoint& operator+=(const SV::T_POINT<short>& p) { return *this += DPoint(p); }
    DPoint& operator-=(const SV::T_POINT<short>& p) { return *this -= DPoint(p); }
    DPoint& operator+=(const SV::T_POINT<int32_t>& p) { return *this += DPoint(p); }
    DPoint& operator-=(const SV::T_POINT<int32_t>& p) { return *this -= DPoint(p); }
    DPoint& operator*=(double f)
    {
        m_x *= f;
        m_y *= f;
        return *this;
    }
    DPoint& operator/=(double f)
    {
        m_x /= f;
        m_y /= f;
        return *this;
    }
    DPoint operator-() const { return DPoint(-m_x, -m_y); }

    double Length() const;
    // Divides by the length when it exceeds 1e-9; otherwise unchanged.
    DPoint& Normalize();
    // (x, y) becomes (-y, x).
    DPoint& Perpendiculate();

    unsigned char IsLeft(const DPoint& p) const { return p.m_x >= m_x; }
    unsigned char IsRight(const DPoint& p) const { return m_x >= p.m_x; }
    unsigned char IsBelow(const DPoint& p) const { return p.m_y >= m_y; }
    unsigned char IsAbove(const DPoint& p) const { return m_y >= p.m_y; }

    // Projection onto the direction v (v normalised when longer than 1e-9).
    DPoint& ProjectTo(const DPoint& v);
    // Projection onto the line through p with direction r; (0, 0) when |r|² <= 1e-50.
    DPoint& ProjectToLine(const DPoint& p, const DPoint& r);
    // Each coordinate rounded toward zero to a multiple of the grid.
    DPoint& GridRoundDownTo(const DPoint& g);
    // Reflects the point at the line through the origin with direction axis.
    DPoint& MirrorAt(const DPoint& axis);

private:
    double m_x = 0.0;
    double m_y = 0.0;
};

inline DPoint operator+(DPoint a, const DPoint& b)
{
    return a += b;
}
inline DPoint operator-(DPoint a, const DPoint& b)
{
    return a -= b;
}
inline DPoint operator*(DPoint a, double f)
{
    return a *= f;
}
inline DPoint operator*(double f, DPoint a)
{
    return a *= f;
}
inline DPoint operator/(DPoint a, double f)
{
    return a /= f;
}

// Signed angle in radians from vector a to vector b, in [-pi, pi]; 0 when
// |a|·|b| is not above 1e-50.
double Angle(const DPoint& a, const DPoint& b);

// x bit: 1 when ref.x > p.x, else 2; y bit: 8 when p lies above ref in the
// orientation c, else 4.
LOCATION PointLocation(const DPoint& p, const DPoint& ref, COORDINATES c);
LOCATION PointLocation(const SV::T_POINT<int32_t>& p, const DPoint& ref, COORDINATES c);

// Unit offset of a single location bit in screen orientation; (0, 0) otherwise.
void IdealPointFromLocation(SV::T_POINT<int32_t>& out, LOCATION l);

// Direction code of a vector: 0, 1 left, 2 right, 4 down or 8 up in the orientation c.
DIRECTION Direction(const DPoint& v, COORDINATES c);
DIRECTION Direction(const SV::T_POINT<int32_t>& v, COORDINATES c);
