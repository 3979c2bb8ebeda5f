#pragma once
// Arrow tips, elliptic arcs and ring-segment outlines drawn through an
// XOutput in raw coordinates, whatever its orientation and zoom.

#include "platform/sv/geometry.h"

#include <cstdint>

class XOutput;
class DEllipse;
class DRingSegment;
class XAngle;

// Arrow head at tip pointing along direction (a raw vector); flags bit 0
// scales length by the output's scale. Returns the device rectangle of the
// head, empty for a zero direction.
SV::T_RECTANGLE<short> DrawTip(XOutput& output, const SV::T_POINT<int32_t>& tip,
                               const SV::T_POINT<int32_t>& direction, short length, int flags);
// count steps from start to end (the whole ellipse when they are equal).
void DrawEllipseSegment(XOutput& output, const DEllipse& ellipse, const XAngle& start,
                        const XAngle& end, int count);
void Draw(XOutput& output, const DRingSegment& segment, int count);
