#pragma once
// Rounding of doubles to 32-bit integers as the geometry does it.

#include <cstdint>

namespace GeometryRounding {

// Nearest integer, halves away from zero (v ± 0.5 truncated toward zero).
// Values beyond the 32-bit range saturate and NaN gives 0, instead of the
// undefined conversion.
inline int32_t RoundHalfAway(double v)
{
    const double r = v < 0 ? v - 0.5 : v + 0.5;
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Truncation toward zero, saturating as RoundHalfAway does.
inline int32_t TruncateTowardZero(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace GeometryRounding
