#pragma once
// The dot product of two points taken as vectors.

#include "base/geometry/d_point.h"

namespace DGeometry {

inline double Dot(const DPoint& a, const DPoint& b)
{
    return a.X() * b.X() + a.Y() * b.Y();
}

} // namespace DGeometry
