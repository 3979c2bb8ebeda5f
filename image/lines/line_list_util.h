#pragma once
// Line lists filled from circles and polygons, combined and outlined, and
// the table of filled circles by diameter.

#include "image/lines/image_line_list.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

namespace LineListUtil {

// The list becomes a filled circle of the radius: centred on pixel (0, 0)
// for an odd diameter (2 r + 1 rounded), on the corner between (-1, -1) and
// (0, 0) for an even one; sorted. The circle is stepped in 16-bit
// arithmetic: a radius beyond MaxCircleRadius in magnitude, or one that is
// no number, leaves the list empty and gives false.
constexpr double MaxCircleRadius = 16383;
bool BuildCircle(ImageLineList& list, double radius);
// Appends the filled, closed polygon: its boundary pixels (traced by an
// integer line rule) and its inside by the even-odd rule, line by line from
// the top, left to right within a line. False for fewer than one point, for
// a coordinate of PolygonLimit or more in magnitude (no image comes near it,
// and the fill's differences and sums of coordinates must stay within 32
// bits), or when memory runs out (nothing is appended then).
constexpr int32_t PolygonLimit = 1 << 29;
bool BuildFromPolygon(ImageLineList& list, const SV::T_POINT<int32_t>* points, int count);
// The pixels common to both lists (unsorted).
ImageLineList GetIntersection(const ImageLineList& a, const ImageLineList& b);
// Removes every pixel of other moved by offset from list, then sorts it.
void ExcludeLineListWithOffset(ImageLineList& list, const ImageLineList& other,
                               const SV::T_POINT<int32_t>& offset);
// The rectangle of a sorted circle list placed at the centre.
SV::T_RECTANGLE<int32_t> CalcCircleBoundary(const ImageLineList& circle,
                                            const SV::T_POINT<int32_t>& center);
// The closed outline through the boundary pixels of a sorted circle list
// placed at the centre: the array gets the points (it is resized), the
// result is their number.
uint16_t CreateCircleOutline(std::vector<SV::T_POINT<int32_t>>& points, const ImageLineList& circle,
                             const SV::T_POINT<int32_t>& center);

} // namespace LineListUtil

// Filled circles by diameter, built on first request and shared afterwards:
// diameter 0 is empty, 1 one pixel, 2 a block of 2 x 2, 3 a cross of 5.
class CircleLineListHashTable
{
public:
    const ImageLineList& GetCircle(short diameter);

private:
    std::vector<ImageLineList> m_circles;
    std::vector<bool> m_built;
};
