#pragma once
// Line lanes between raw image coordinates and display coordinates of an
// output: the half-width scaled with the output, the lane's type turned with
// a quarter-turned output (vertical lanes show horizontally), and with
// convertNodes every node mapped.

class LineLaneRegion;
class XOutput;

// Raw image coordinates to display coordinates; the start and end nodes are
// always converted.
void LineLaneRegionToVirtual(const XOutput& output, LineLaneRegion& lane, bool convertNodes);
// Display coordinates back to raw image coordinates; the lane's extent
// becomes the output's whole image.
void LineLaneRegionToRaw(const XOutput& output, LineLaneRegion& lane, bool convertNodes);
