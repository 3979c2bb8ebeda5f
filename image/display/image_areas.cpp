/*
 * Turns 64-bit image sizes into inclusive 32-bit pixel rectangles, computing in 64 bits and
 * clamping each edge only at the end.
 */
#include "image/display/image_areas.h"

#include <algorithm>
#include <limits>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

int32_t ClampLong(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace

SV::T_RECTANGLE<int32_t> ImageAreas::ImageRect(int64_t width, int64_t height)
{
    return LRect(0, 0, width > 0 ? ClampLong(width - 1) : LRect::EMPTY,
                 height > 0 ? ClampLong(height - 1) : LRect::EMPTY);
}

SV::T_RECTANGLE<int32_t> ImageAreas::OuterRect(int64_t width, int64_t height)
{
    const int64_t w = std::max<int64_t>(width, 0), h = std::max<int64_t>(height, 0);
    // The longer side sets the margin for both axes: 1000 by 500 gives 100, hence (-100, -100) to
    // (1099, 599).
    const int64_t margin = std::max(w / 10, h / 10);
    return LRect(ClampLong(-margin), ClampLong(-margin),
                 w > 0 ? ClampLong(w - 1 + margin) : LRect::EMPTY,
                 h > 0 ? ClampLong(h - 1 + margin) : LRect::EMPTY);
}
