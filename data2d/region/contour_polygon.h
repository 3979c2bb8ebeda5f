#pragma once
// The polygon form of a chain code: vertices on the outer pixels of the
// traced area (the pixel centres a pixel polygon is filled through), so that
// the polygon region covers the pixels the code encloses. The auto-contour
// region turns into a polygon region with it, and the colony search makes
// each outline of a level contour a polygon region with it.

#include "base/geometry/lin_x_form.h"
#include "data2d/region/contour_buffer.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class ContourRegion;
class PolygonOverlay;

namespace ContourPolygon {

// The vertices of the code through the transform, closed (the first vertex
// again at the end); empty for a code without steps or whose bytes fall
// short of its step count. The orientation of the code (clockwise or not)
// decides on which side of the pixel edges the vertices lie.
std::vector<SV::T_POINT<int32_t>> BuildPolyPoints(const ContourBuffer& code, const LinXForm& xform);

// A new polygon region with the region's shape, record and level contour,
// the vertices of its code in image coordinates (identity transform) and
// overlay flags 0x207; null when the code gives no vertices or more than a
// polygon holds.
std::shared_ptr<PolygonOverlay> CreatePolygonOverlay(const ContourRegion& region);

} // namespace ContourPolygon
