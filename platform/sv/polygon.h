#pragma once
// SV::Polygon: a list of 16-bit device points with a 16-bit point count.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

namespace SV {

class Polygon
{
public:
    Polygon() = default;
    // count points at (0, 0).
    explicit Polygon(uint16_t count) : m_points(count) {}
    Polygon(uint16_t count, const T_POINT<short>* points);
    // The four corners of a non-empty rectangle, clockwise from top-left.
    explicit Polygon(const T_RECTANGLE<short>& rect);

    uint16_t GetSize() const { return static_cast<uint16_t>(m_points.size()); }
    // Grows with points at (0, 0) or drops points from the end; the points
    // that stay keep their values.
    void ChangeSize(uint16_t count) { m_points.resize(count); }

    // (0, 0) past the end.
    T_POINT<short> GetPoint(uint16_t index) const;
    // Returns the previous point; an index past the end changes nothing.
    T_POINT<short> ChangePoint(const T_POINT<short>& p, uint16_t index);
    T_POINT<short>& operator[](uint16_t index) { return m_points.at(index); }
    const T_POINT<short>& operator[](uint16_t index) const { return m_points.at(index); }
    // Appends a point; false when the polygon already holds 65535 points.
    bool Insert(const T_POINT<short>& p);
    const T_POINT<short>* GetPoints() const { return m_points.data(); }

    void Move(short dx, short dy);
    // The smallest rectangle holding every point; empty for no point.
    T_RECTANGLE<short> GetBoundRect() const;
    // Even-odd rule; points on an edge count as inside.
    bool IsInside(const T_POINT<short>& p) const;

    friend bool operator==(const Polygon& a, const Polygon& b) { return a.m_points == b.m_points; }
    friend bool operator!=(const Polygon& a, const Polygon& b) { return !(a == b); }

private:
    std::vector<T_POINT<short>> m_points;
};

} // namespace SV
