#pragma once
// Overlays read from an evaluation file are taken only within reach of
// their image: a region, plate or search area may extend beyond the image,
// but no farther than twice the image's width and height on each side. One
// farther out comes from a damaged file (no editor puts it there), and its
// coordinates would size the work done on it (the rows of its line list,
// the samples along it, the pixels of a search): the part that reads it
// leaves it out or puts its default in its place, and tells the user once.

#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XOverlayData;

namespace FileBounds {

// The image of the size and twice its size on every side.
SV::T_RECTANGLE<int32_t> AroundImage(int32_t width, int32_t height);

// The overlay's bounds and every edge point lie in the rectangle, a linear
// overlay's transform is finite, and a region's measured centre lies in the
// rectangle too.
bool Holds(const SV::T_RECTANGLE<int32_t>& bound, const XOverlayData& overlay);

// Tells the user that the evaluation is damaged: what happened to what
// (for example "region 3 lay far outside the image and was left out").
void TellDamaged(const SV::String& evaluation, const SV::String& what);

} // namespace FileBounds
