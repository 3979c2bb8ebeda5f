#pragma once
// Values read from a file that are places: in pixels of an image, in
// samples along a profile, a fraction along a grid's edge, a gap between a
// grid's fields. A damaged file holds any double there. No image reaches
// 2^28 pixels from its origin, so a value beyond that, or one that is no
// number, is no coordinate: its record is bad data, and it never reaches
// the conversions to whole pixels.

namespace FileCoordinates {

constexpr double LIMIT = 268435456.0; // 2^28

// Finite and within LIMIT of the origin (NaN is not).
inline bool IsCoordinate(double v)
{
    return v >= -LIMIT && v <= LIMIT;
}

} // namespace FileCoordinates
