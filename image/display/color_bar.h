#pragma once
// Colour bars of printed and exported images: the bitmap of a bar through
// the whole look-up table, and a bar drawn upright with the display range
// marked by ticks and labelled with its levels.

#include "platform/sv/bitmap.h"
#include "platform/sv/geometry.h"

#include <cstdint>

namespace SV {
class OutputDevice;
class Palette;
} // namespace SV

class TransferLookUp;

// 256 samples through the whole table (0 to 255 for an empty table) as a
// 256 x 1 bitmap, or 1 x 256 with the highest level at the top.
SV::Bitmap BuildColorBar(const SV::Palette& palette, const TransferLookUp& table, bool vertical);

// A vertical bar whose lower-left drawing corner is the position: 2 x 20
// text heights of "X", framed, with ticks and numbers at the levels low and
// high of a range of the bits per sample.
// With a fit rectangle the bar, its ticks and its numbers stay inside it:
// the font shrinks until they fit, and the bar moves up when its lower
// number would leave the rectangle's bottom.
void DrawColorBar(SV::OutputDevice* device, const SV::T_POINT<short>& position, int32_t low,
                  int32_t high, int bits, const SV::Bitmap& bar,
                  const SV::T_RECTANGLE<short>* fit = nullptr);
