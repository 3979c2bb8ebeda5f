#pragma once
// The colour legend of the schematic diagram: a vertical bar of one box per
// colour class, a tick and a label at every class boundary and the value
// unit underneath. Its size is asked first, then it is drawn into a
// rectangle of that size on the same device (beside the diagram in a
// metafile, as the second item of a printed page).
//
// Decisions kept in this file:
// - The logarithmic scale is the natural logarithm of the statistic
//   maximum and of the smallest value above 0. When either is not finite,
//   or both are equal, the boundaries are spaced evenly: a ratio whose
//   maximum is a decimal log statistic at or below 0 would otherwise divide
//   by zero and place boundaries at not-a-number positions.
// - Every method other than 0 is drawn as method 1 ("Mean +[-] SD").

#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <vector>

class ElementalData;

namespace SV {
class OutputDevice;
} // namespace SV

namespace ElementalLegend {

// Width and height of the legend in the device's current font.
SV::T_SIZE<short> GetSize(SV::OutputDevice* device, const ElementalData& data);

// The N - 1 boundary positions y0 ... y(N-2) between top and bottom, the
// smallest values at the bottom.
std::vector<int> Boundaries(const ElementalData& data, int top, int bottom);
// The label of boundary i.
SV::String Label(const ElementalData& data, int i);

// Draws the legend into the rectangle; restores the device's font, fill
// brush and clip region.
void Draw(SV::OutputDevice* device, const ElementalData& data, const SV::T_RECTANGLE<short>& rect);

} // namespace ElementalLegend
