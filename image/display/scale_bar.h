#pragma once
// The length scale under printed images: a bar of a round length (1, 2, 3,
// 5 or 7 times a power of ten) at the right edge of an area, in segments of
// white and grey, labelled with 0, its length and unit, and above it the
// imaging ratio of the output.

#include "platform/sv/geometry.h"

class ResUnit;
class XOutput;

// reference: a size in hundredths of device units; divided by 100 it is the
// paper length behind the imaging ratio, its height the bar's height.
void DrawScaleBar(const ResUnit& unit, XOutput& output, const SV::T_RECTANGLE<short>& area,
                  const SV::T_SIZE<short>& fontSize, const SV::T_SIZE<short>& reference);

// The round length a scale bar shows for a length: m x 10^e with m of 2, 3,
// 5, 7 or 10 (from 1, 4, 6, 8 or 9 as the leading digit).
void ScaleBarLength(double length, int& mantissa, int& exponent);
