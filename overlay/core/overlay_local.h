#pragma once
// Small helpers the overlay library's sources share.

#include "base/geometry/d_point.h"
#include "base/geometry/rounding.h"
#include "platform/sv/geometry.h"

#include <cstdint>

namespace ovrlocal {

// The coordinate that marks an empty rectangle's right or bottom.
constexpr int32_t kEmpty = SV::T_RECTANGLE<int32_t>::EMPTY;

// The style bit of a text drawn without a background.
constexpr int32_t kTransparentBit = 0x1000;

inline int Sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The 11 x 11 square in which a point handle is hit.
inline SV::T_RECTANGLE<short> PointSquare(const SV::T_POINT<short>& p)
{
    return SV::T_RECTANGLE<short>(short(p.X() - 5), short(p.Y() - 5), short(p.X() + 5),
                                  short(p.Y() + 5));
}

// A point rounded to the nearest raw pixel.
inline SV::T_POINT<int32_t> Rnd(const DPoint& p)
{
    return SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(p.X()),
                                GeometryRounding::RoundHalfAway(p.Y()));
}

} // namespace ovrlocal
