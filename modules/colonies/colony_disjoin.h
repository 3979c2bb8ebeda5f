#pragma once
// The geometry of disjoining a colony along a drawn line: whether the line
// crosses a colony, the two parts of the colony's pixels on either side of
// the line with a gap band between them, and the polygon colony that
// covers exactly the pixels of one part.
//
// A pixel's signed distance s to the line is that of the nearest segment
// (by the point-to-segment distance) among those on whose either side the
// pixel lies, the first such segment of the line on a tie, and 0 on the
// line; segments of no length are passed over. With hi = gap - gap / 2 and
// lo = -(gap / 2) (integer division) a pixel with s >= hi goes to the first
// part, one with s < lo to the second, and the gap pixels between are
// dropped.
//
// The outline of a part is traced from its runs line by line: each run of
// the line before is an open chain whose left end (its head) and right end
// (its tail) stand on the run's first and last pixel; runs continue,
// merge and fork chains, and a chain without continuation is closed by
// joining its tail to its head. The vertices are pixel positions on the
// part's border pixels, so the polygon, filled with its boundary pixels,
// covers the part's pixels. A hole closes into an outline of its own where
// its pocket is floored; it is joined to the outline of that floor's run by
// a cut there and back along the run. A part of several (4-connected)
// pieces keeps several outlines and is refused.

#include "image/lines/image_line_list.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class PolygonOverlay;
class RegionOverlay;

namespace ColonyDisjoin {

using LPoint = SV::T_POINT<int32_t>;

// What the user is told when a drawn line disjoins nothing.
inline constexpr const char* kNoColony =
    "The line crosses no colony: draw it across a colony, from outside it on one side to "
    "outside it on the other.";
inline constexpr const char* kTooSmall =
    "The colony is too small to be split: it covers fewer than three runs of pixels.";
inline constexpr const char* kNotAcross =
    "The line ends inside the colony: draw it from outside the colony on one side to outside "
    "it on the other.";
inline constexpr const char* kNotMeasured =
    "The colony's pixels are not all in the image: only a colony inside the image is split.";
inline constexpr const char* kOneSide =
    "The line and its gap leave none of the colony's pixels on one of its sides.";
inline constexpr const char* kPieces =
    "A part of the colony would fall into several pieces: draw the line so that each side "
    "of it is one piece.";
inline constexpr const char* kNotDisjoined = "The colony is not disjoined:\n";

// Two segments cross when the ends of each lie on different sides of the
// other (an end on the other's line counts as a side of its own).
bool SegmentsCross(const LPoint& a1, const LPoint& a2, const LPoint& b1, const LPoint& b2);

// The line has two points or more, its bounds and the colony's overlap
// (touching counts), and more than one crossing between the colony's
// outline edges (closed) and the line's segments.
bool Crosses(const std::vector<LPoint>& line, const RegionOverlay& colony);
// The line meets the colony's outline at least once (it may end inside).
bool Enters(const std::vector<LPoint>& line, const RegionOverlay& colony);
// The crossings between the outline's edges and the line's segments, the
// count ended once it reaches enough.
int CountCrossings(const std::vector<LPoint>& line, const RegionOverlay& colony, int enough);

// The signed distance of a pixel to the line (see above); start when no
// segment has the pixel on a side.
double SignedDistance(const std::vector<LPoint>& line, double x, double y, double start);

// The colony's pixels split by the line with the gap; the parts sorted by
// line and start with touching runs merged. False (no split) with fewer
// than 3 runs, when no pixel has a side, when the pixels visited are not
// the colony's area, or when a part is empty; the reason, when asked, is
// a text for the user.
bool SplitPixels(RegionOverlay& colony, const std::vector<LPoint>& line, int32_t gap,
                 ImageLineList& part1, ImageLineList& part2, const char** reason = nullptr);

// The closed outline of sorted, merged runs of one piece; false (outline
// empty) for none or several pieces.
bool TraceOutline(const ImageLineList& runs, std::vector<LPoint>& outline);

// A polygon colony (identity transform) covering exactly the runs; null
// for several pieces, more vertices than a polygon holds, or an outline
// whose filling differs from the runs.
std::shared_ptr<PolygonOverlay> MakePolygon(const ImageLineList& runs);

} // namespace ColonyDisjoin
