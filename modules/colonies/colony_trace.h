#pragma once
// The outline of the colony a user clicks, for the example colonies and
// the auto-contour colonies: the contour finder traces the area around the
// clicked pixel whose levels are at most a tolerance below the click's; a
// fixed tolerance (0 by default) gives only the pixels at least as bright
// as the one clicked, a few pixels of a domed colony's core. The tolerance
// is chosen instead as the level at which the colony stands apart from
// the background around the click.
//
// Pixels are taken from the click in order of falling level (a flood that
// always takes the brightest neighbour of what it holds): what it holds
// before it first takes a pixel below some level is the area that a trace
// down to that level gives. Each time the flood steps down, what it holds
// is one such area, apart from everything around it by the step (its
// lowest level less the brightest of its neighbours). The colony is the
// area that stays the same, within a tolerance, over the widest range of
// levels, cut at the widest step within that range: for a colony on a
// background that step is the colony's edge. The pixel clicked alone is no
// area (a noise maximum stands apart from its neighbours by more than a
// noisy colony's edge may), and the tolerance passes the small steps that
// noise makes at the edge. Areas that reach the edge of the searched area
// (the segment of the click, within a window around it) are not
// considered: the background itself, or a colony cut by the edge.

#include "image/lines/image_line_list.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class GrayScaleImageRawData;

namespace ColonyTrace {

// Half the side of the window around the click that the flood may fill;
// the contour finder looks no farther than 49 pixels for the outline.
constexpr int32_t WindowRadius = 160;
// The fewest pixels of an area that can stand apart.
constexpr uint32_t MinPixels = 2;
// How much an area may grow (of its pixels) and still count as the same.
constexpr double Tolerance = 0.2;

// The tolerance below the level of the seed pixel that traces the colony
// around it, within the pixels of the area (all of the image when empty);
// false when no area around the seed stands apart from its surroundings
// inside the window (the seed outside the image or the area, or a flood
// that reaches the area's edge at once).
bool SeparatingDelta(const GrayScaleImageRawData& raw, const SV::T_POINT<int32_t>& seed,
                     const ImageLineList& area, int32_t& delta);

} // namespace ColonyTrace
