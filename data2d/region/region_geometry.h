#pragma once
// Small geometry helpers of the region shapes.

#include "platform/sv/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace RegionGeometry {

// The distance of two pixel points.
inline double Dist(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b)
{
    const double dx = double(a.X()) - b.X(), dy = double(a.Y()) - b.Y();
    return std::sqrt(dx * dx + dy * dy);
}

// Outlines are filled only within these bounds: no image comes near them,
// and beyond them a damaged file's coordinates would overflow the fill's
// arithmetic or ask for rows by the billion. The pixels of a line list are
// counted in 32 bits: the bounding rectangle holds at most MaxArea.
constexpr int32_t MaxCoordinate = 1 << 28;
constexpr int32_t MaxExtent = 1 << 20;
constexpr int64_t MaxArea = INT32_MAX;

inline bool IsFillable(int64_t x, int64_t y)
{
    return x >= -MaxCoordinate && x <= MaxCoordinate && y >= -MaxCoordinate && y <= MaxCoordinate;
}

// Every point within the coordinate bound, the whole within the extent.
inline bool IsFillable(const std::vector<SV::T_POINT<int32_t>>& points)
{
    if (points.empty()) return true;
    int32_t l = points[0].X(), r = l, t = points[0].Y(), b = t;
    for (const SV::T_POINT<int32_t>& p : points) {
        if (!IsFillable(p.X(), p.Y())) return false;
        l = std::min(l, p.X());
        r = std::max(r, p.X());
        t = std::min(t, p.Y());
        b = std::max(b, p.Y());
    }
    return r - l <= MaxExtent && b - t <= MaxExtent &&
           (int64_t(r) - l + 1) * (int64_t(b) - t + 1) <= MaxArea;
}

} // namespace RegionGeometry
