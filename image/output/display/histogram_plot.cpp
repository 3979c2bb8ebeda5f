/*
 * Draws the parts of a histogram view into the view rectangle of an XMap and exports the counts as
 * text. LevelMap turns the map into a run of levels and their columns, and the functions for
 * counts, transfer curve and palette start from it, so they share one horizontal scale.
 * DrawTransfer and HitTest compute the marker columns by the same formula, and the two must stay
 * equal or the mouse misses the drawn lines. No state is kept between calls; clip region, pen,
 * raster operation and palette are put back after drawing.
 */
#include "image/output/display/histogram_plot.h"

#include "base/geometry/array_map.h"
#include "base/persist/file_io.h"
#include "gui/x_palette.h"
#include "image/display/histogram.h"
#include "image/display/image_display_data.h"
#include "image/display/transfer_look_up.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/win/file_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace HistogramPlot {

SV::Pen SharedPen(XPEN kind)
{
    return XPen::IsInitialised() ? XPen::GetPen(kind) : SV::Pen(SV::Color(SV::COL_BLACK));
}

namespace {

// A view span that can be drawn: non-empty and within the 16-bit range.
bool ValidSpan(const ArrayMap& map)
{
    // The subtraction is done in 32 bits: view ends of -20000 and 20000 lie 40000 apart, which a
    // short cannot hold, and such a span is refused.
    const int32_t span = int32_t(map.ViewEnd()) - int32_t(map.ViewStart());
    return span > 0 && span <= 32767 && map.DataEnd() >= map.DataStart();
}

} // namespace

// Cuts the data range down to existing levels and the view to their columns. With 256 levels and a
// data range of 10.7 to 300, first becomes 10 by truncation and last becomes 255. The target is
// assigned before the final checks, so its contents mean nothing after false.
bool LevelMap(int32_t levels, const XMap& map, ArrayMap* arrayMap)
{
    if (!arrayMap || levels <= 0 || map.ViewRect().IsEmpty()) return false;
    *arrayMap = ArrayMap(map);
    const double left = map.DataLeft(), right = map.DataRight();
    int32_t first = 0;
    if (left > 0.0) first = std::min<int32_t>(int32_t(left), levels - 1);
    int32_t last = int32_t(std::lround(right));
    if (last > levels - 1 || last < 0) last = std::max<int32_t>(levels - 1, 0);
    if (last < first) return false;
    arrayMap->DataStart() = first;
    arrayMap->DataEnd() = last;
    // A truncated first level can map to a column left of the view, as level 10 does for a left
    // edge of 10.7, so both ends are clamped to the view.
    arrayMap->ViewStart() = std::max<short>(map.ToViewX(double(first)), map.ViewLeft());
    arrayMap->ViewEnd() = std::min<short>(map.ToViewX(double(last)), map.ViewRight());
    return ValidSpan(*arrayMap);
}

void DrawCounts(SV::OutputDevice* device, const Histogram& histogram, const XMap& map,
                const SV::Pen& pen)
{
    ArrayMapT<int32_t> array;
    if (!device || !histogram.IsValid() || !LevelMap(histogram.GetLevels(), map, &array)) return;
    // Clipping keeps the bars inside the view; the old region is put back so that the caller's
    // later drawing is not cut off.
    const SV::Region clip = device->ChangeClipRegion(SV::Region(map.ViewRect()));
    array.DrawArray(device, histogram.data(), pen, false);
    device->ChangeClipRegion(clip);
}

void DrawTransfer(SV::OutputDevice* device, const TransferLookUp& lut, int32_t levels,
                  const ImageDisplayData& display, const XMap& map, const SV::Pen& pen)
{
    ArrayMapT<unsigned char> array;
    if (!device || !lut.IsValid() || !LevelMap(levels, map, &array)) return;
    // A map whose top value is below its bottom value runs downwards, and the curve's own scale is
    // turned the same way to follow it.
    const bool reversed = map.DataTop() < map.DataBottom();
    array.DataRect().Top() = reversed ? 0.0 : 256.0;
    array.DataRect().Bottom() = reversed ? 256.0 : 0.0;
    // A logarithmic axis may suit the counts but not table values, which can be 0. MapInit comes
    // after the range and flag changes so that it works from them.
    array.ClearFlags(MAP_LOG_Y);
    array.MapInit();
    const SV::Pen oldPen = device->ChangePen(pen);
    const uint16_t oldRop = device->ChangeRasterOp(SV::ROP_XOR);
    const SV::Region clip = device->ChangeClipRegion(SV::Region(map.ViewRect()));
    array.DrawArray(device, lut.begin(), pen, false);
    const short top = map.ViewTop(), bottom = map.ViewBottom();
    // Markers stand one pixel inside the range. At 4 pixels per level from column 0, levels 10 to
    // 20 give 40 + 1 = 41 and 84 - 1 = 83; the upper one starts from level + 1 so that the upper
    // level's own columns are included.
    const short lowerX = short(map.ToViewX(double(display.GetLowerLevel())) + 1);
    const short upperX = short(map.ToViewX(double(display.GetUpperLevel() + 1)) - 1);
    device->DrawLine(SPoint(lowerX, top), SPoint(lowerX, bottom));
    // Under exclusive-or a second line in the same column would wipe out the first, so coinciding
    // markers are drawn once.
    if (upperX != lowerX) device->DrawLine(SPoint(upperX, top), SPoint(upperX, bottom));
    device->ChangeClipRegion(clip);
    device->ChangeRasterOp(oldRop);
    device->ChangePen(oldPen);
}

void DrawPalette(SV::OutputDevice* device, const TransferLookUp& lut, int32_t levels,
                 const SV::Palette& palette, const XMap& map, short top, short height)
{
    ArrayMapT<unsigned char> array;
    if (!device || !lut.IsValid() || height <= 0 || !LevelMap(levels, map, &array)) return;
    std::vector<unsigned char> columns;
    array.StretchT(lut.begin(), columns);
    // ViewEnd is inclusive: columns 20 to 275 make a width of 256.
    const short width = short(array.ViewEnd() - array.ViewStart() + 1);
    if (width <= 0 || columns.empty()) return;
    SV::Bitmap bar(SSize(width, height), 8, &palette);
    for (short x = 0; x < width; ++x) {
        // If the stretched table is shorter than the bar, its last value is repeated instead of
        // reading past the end.
        const uint8_t v = columns[std::min<size_t>(size_t(x), columns.size() - 1)];
        for (short y = 0; y < height; ++y)
            bar.SetPixelIndex(x, y, v);
    }
    XPalette::SelectPalette(*device, false);
    device->DrawBitmap(SPoint(array.ViewStart(), top), bar);
    XPalette::RestorePalette(*device);
}

// The order of the tests decides: markers come before the area between them, and the lower before
// the upper, so a point within 3 pixels of both takes the lower. With markers at 41 and 83, x = 44
// gives 1, x = 45 gives 3 and x = 80 gives 2. Two pixels beyond the left and right edges still
// count, so a marker at the edge can be gripped.
int HitTest(const XMap& map, const ImageDisplayData& display, const SPoint& p)
{
    const SRect& r = map.ViewRect();
    if (r.IsEmpty() || p.X() < r.Left() - 2 || p.X() > r.Right() + 2 || p.Y() < r.Top() ||
        p.Y() > r.Bottom())
        return 0;
    const int lower = map.ToViewX(double(display.GetLowerLevel())) + 1;
    const int upper = map.ToViewX(double(display.GetUpperLevel() + 1)) - 1;
    if (std::abs(p.X() - lower) < 4) return 1;
    if (std::abs(p.X() - upper) < 4) return 2;
    if (lower <= p.X() && p.X() <= upper) return 3;
    return 0;
}

SV::String Pipette(SV::OutputDevice* device, const XMap& map, const SPoint& point,
                   const Histogram& histogram, const std::function<double(int32_t)>& activity,
                   int32_t digits, const SV::String& unit)
{
    if (!histogram.IsValid()) return SV::String();
    const int32_t level = int32_t(map.ToDataX(point.X()));
    if (level < 0 || level >= histogram.GetLevels()) return SV::String();
    const int32_t count = histogram[level];
    // Only the cross needs a device; with null the text is still made. A second call with the same
    // point and count inverts the same pixels again and removes the cross.
    if (device) {
        const uint16_t rop = device->ChangeRasterOp(SV::ROP_INVERT);
        device->DrawLine(SPoint(point.X(), map.ViewTop()), SPoint(point.X(), map.ViewBottom()));
        const short y = map.ToViewY(double(count), 1);
        device->DrawLine(SPoint(map.ViewLeft(), y), SPoint(map.ViewRight(), y));
        device->ChangeRasterOp(rop);
    }
    char text[256];
    // Without an activity function the level itself is printed as the value. A very long unit is
    // cut at 255 characters by snprintf.
    std::snprintf(text, sizeof text, "QL =%ld (%.*lf %s)   %ld counts", long(level), int(digits),
                  activity ? activity(level) : double(level), unit.GetStr(), long(count));
    return SV::String(text);
}

XERROR WriteCounts(const SV::String& file, const std::vector<const Histogram*>& histograms,
                   bool separate)
{
    // The counts go to a new file beside the target, which takes the
    // target's name only once it is complete: a failed export leaves the
    // previous file as it was.
    const SV::String temporary = tempFileName(file);
    if (temporary.IsEmpty()) return XERR_OPEN;
    // Binary mode keeps the C library from expanding the written CR LF into CR CR LF.
    std::FILE* out = std::fopen(temporary.GetStr(), "wb");
    if (!out) {
        (void)killFile(temporary);
        return XERR_OPEN;
    }
    bool ok = true;
    for (const Histogram* h : histograms) {
        // A null histogram counts as zero levels: it writes no lines but still gets its empty line
        // when separate is set.
        const int32_t levels = h ? h->GetLevels() : 0;
        for (int32_t level = 0; level < levels && ok; ++level)
            ok = std::fprintf(out, "%ld\t%ld\r\n", long(level), long((*h)[level])) > 0;
        if (separate) ok = ok && std::fputs("\r\n", out) >= 0;
    }
    // The calls stand before "&& ok" so that flush and close run even after a failed write;
    // buffered output may fail only at this point.
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    // The replacement is tried only for a complete file. Either failure removes the temporary
    // file; a failed replacement is reported as XERR_OPEN, a failed write as XERR_WRITE.
    if (!ok ||
        !Win::ReplaceFileA(file.GetStr(), temporary.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temporary);
        return ok ? XERR_OPEN : XERR_WRITE;
    }
    return XERR_NONE;
}

} // namespace HistogramPlot
