#pragma once
// The full areas of an image shown in a view: the rectangle of its pixels
// and the larger work rectangle, whose margin of a tenth of the longer side
// lets the user scroll the image's edges into the middle of the window. An
// image without width or height has empty rectangles on that side; the
// coordinates are clamped to 32 bits.

#include "platform/sv/geometry.h"

#include <cstdint>

namespace ImageAreas {

// (0, 0) to (width - 1, height - 1).
SV::T_RECTANGLE<int32_t> ImageRect(int64_t width, int64_t height);
// The image rectangle grown by max(width, height) / 10 on every side.
SV::T_RECTANGLE<int32_t> OuterRect(int64_t width, int64_t height);

} // namespace ImageAreas
