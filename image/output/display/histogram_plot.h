#pragma once
// Drawing a grey-level histogram with its display range into a graph's
// map, as the histogram documents of the image modules do: the counts, the
// transfer curve with the two range markers (drawn by exclusive-or, so a
// second drawing takes them away again), the display palette as a bar
// below, the hit test of the markers, the pipette's cross and text, and
// the counts as a text file.

#include "base/persist/xerror.h"
#include "gui/x_pen.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

class ArrayMap;
class Histogram;
class ImageDisplayData;
class TransferLookUp;
class XMap;

namespace SV {
class OutputDevice;
class Palette;
class Pen;
class String;
} // namespace SV

namespace HistogramPlot {

// The shared pen of that kind; black before the shared pens exist.
SV::Pen SharedPen(XPEN kind);

// The levels 0 .. levels - 1 that the map shows, as an array map over it;
// false when there is no span that can be drawn.
bool LevelMap(int32_t levels, const XMap& map, ArrayMap* arrayMap);

// The counts, clipped to the map's view.
void DrawCounts(SV::OutputDevice* device, const Histogram& histogram, const XMap& map,
                const SV::Pen& pen);
// The transfer table over the full height (a linear 0 .. 256 scale) and
// the markers of the lower and the upper level, by exclusive-or.
void DrawTransfer(SV::OutputDevice* device, const TransferLookUp& lut, int32_t levels,
                  const ImageDisplayData& display, const XMap& map, const SV::Pen& pen);
// The palette under the transfer table as a bar of that height with its
// top at y = top.
void DrawPalette(SV::OutputDevice* device, const TransferLookUp& lut, int32_t levels,
                 const SV::Palette& palette, const XMap& map, short top, short height);

// 0 outside the map's view, 1 near the lower marker, 2 near the upper one,
// 3 between them.
int HitTest(const XMap& map, const ImageDisplayData& display, const SV::T_POINT<short>& point);

// The pipette at a point: the cross of the level and its count drawn by
// inversion, and the text "QL =<level> (<activity> <unit>)   <count>
// counts"; empty outside the histogram's levels.
SV::String Pipette(SV::OutputDevice* device, const XMap& map, const SV::T_POINT<short>& point,
                   const Histogram& histogram, const std::function<double(int32_t)>& activity,
                   int32_t digits, const SV::String& unit);

// Every histogram's counts as "level<TAB>count" lines ending in CR LF (an
// empty line after each when separate), through a temporary file beside
// the target that takes its name once complete; XERR_NONE, XERR_OPEN when
// the file cannot be made, XERR_WRITE.
XERROR WriteCounts(const SV::String& file, const std::vector<const Histogram*>& histograms,
                   bool separate);

} // namespace HistogramPlot
