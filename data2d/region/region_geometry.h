#pragma once
// Small geometry helpers of the region shapes.

#include "platform/sv/geometry.h"

#include <cmath>
#include <cstdint>

namespace RegionGeometry {

// The distance of two pixel points.
inline double Dist(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b)
{
    const double dx = double(a.X()) - b.X(), dy = double(a.Y()) - b.Y();
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace RegionGeometry
