#pragma once
// The last steps of the XM lane finder on its lane candidates (working
// coordinates): lanes that overlap a neighbour merge, and, when the user
// asks for it, evenly spaced placeholder lanes fill the gaps between the
// lanes and the space up to the rectangle's edges. LsImage::MakeLanes
// (ls_image.h) turns the candidates into line lanes.
//
// The sorts by left are stable: lanes of equal left keep their order.

#include "lanefind/xm/lane_builder.h"

#include <vector>

// Sorted by left; a lane that encloses its neighbour across absorbs it, and
// of two that overlap by more than a quarter of each one's width the wider
// absorbs the narrower.
void MergeOverlappingLanes(std::vector<LaneCandidate>& lanes, int laneWidth);

// With two lanes or more: placeholders of one lane width at the lanes'
// mean gap in every gap that holds one, and beside the outer lanes up to
// the area's edges; then all sorted by left.
void AddPlaceholderLanes(std::vector<LaneCandidate>& lanes, const SV::T_RECTANGLE<int32_t>& area,
                         int laneWidth);
