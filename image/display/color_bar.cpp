/*
 * Samples a transfer table into a one-pixel-wide strip and draws such a strip as a framed scale
 * with two marked levels. The bitmap from BuildColorBar is stretched by DrawColorBar to a size
 * that depends on the device's font. The layout is measured first and, when a rectangle is given,
 * fitted to it by shrinking that font. The shrunken font therefore has to stay selected until the
 * labels are derived from it, and the caller's font and brush are put back at the end.
 */
#include "image/display/color_bar.h"

#include "image/bitmap/packed_dib.h"
#include "image/display/transfer_look_up.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// If the packed bitmap cannot be made, the result is a default-constructed bitmap.
SV::Bitmap BuildColorBar(const SV::Palette& palette, const TransferLookUp& table, bool vertical)
{
    const SV::T_SIZE<short> size = vertical ? SV::T_SIZE<short>(1, 256) : SV::T_SIZE<short>(256, 1);
    PackedDIB dib(size, palette);
    SV::Bitmap bitmap;
    if (!dib.isValid()) return bitmap;
    unsigned char samples[256];
    if (table.IsValid()) {
        // The last index is GetSize() - 1, so the 256 samples span the whole table, whether it has
        // fewer or more entries than that.
        table.Stretch(samples, 256, 0, table.GetSize() - 1, vertical);
    } else {
        for (int i = 0; i < 256; ++i)
            samples[i] = uint8_t(i);
    }
    if (vertical) {
        dib.SetColumn(0, samples, 1);
    } else {
        dib.SetLine(0, samples, 1);
    }
    dib.SetBitmapBits(bitmap);
    return bitmap;
}

namespace {

// How DrawColorBar lays out in the device's font: the text height h, the
// bar's height, and how far the numbers reach above the bar's top and below
// its bottom, and bar, ticks and numbers to the right of the position.
struct BarLayout
{
    int h = 0, bar = 0, above = 0, below = 0, right = 0;
};

// The numbers are drawn turned upright, so their text width counts towards the height (above,
// below) and their text height towards the width (right). With both text heights 10, w is 20, the
// bar 200 high and right 10 + 20 + 10 + 10 = 50.
BarLayout MeasureColorBar(SV::OutputDevice& device, int32_t low, int32_t high)
{
    BarLayout e;
    e.h = device.GetTextSize(SV::String("X")).Height();
    const int w = 2 * e.h;
    const int t = device.GetTextSize(SV::String("88888")).Height();
    e.bar = 20 * e.h;
    e.above = 1 + w / 8 + device.GetTextWidth(SV::String(std::to_string(high)));
    e.below = 1 + w / 8 + device.GetTextWidth(SV::String(std::to_string(low)));
    e.right = e.h + w + t + t;
    return e;
}

// Fits the bar into the rectangle: the font shrinks until bar, ticks and
// numbers fit its width and the numbers with a bar of four text heights its
// height; the bar is then as high as there is room for, at most its 20 text
// heights, and moves up when its lower number would leave the bottom.
BarLayout FitColorBar(SV::OutputDevice& device, SV::T_POINT<short>& position, int32_t low,
                      int32_t high, const SV::T_RECTANGLE<short>& fit)
{
    // The rectangle's edges are inclusive, hence the + 1. The width counts from the bar's
    // position, not from the rectangle's left edge.
    const int height = fit.Bottom() - fit.Top() + 1;
    const int width = fit.Right() - position.X() + 1;
    BarLayout e = MeasureColorBar(device, low, high);
    // Without any room the unfitted layout is returned, and position and font stay as they are.
    if (height <= 0 || width <= 0) return e;
    // Text need not shrink exactly in proportion to its font, so each pass measures again; the
    // number of passes is bounded.
    for (int n = 0; n < 16; ++n) {
        const int tall = e.above + e.below + 4 * e.h;
        if (tall <= height && e.right <= width) break;
        SV::Font font = device.GetFont();
        const SV::T_SIZE<short> size = font.GetSize();
        // A font height may be negative or 0: the magnitude is scaled and the sign put back below,
        // and for 0 the measured text height stands in.
        const int was = size.Height() != 0 ? std::abs(size.Height()) : e.h;
        const double scale = std::min(double(height) / tall, double(width) / e.right);
        // Each pass takes off at least 1, so the loop cannot stall on rounding. A height of 20
        // with 300 of 400 pixels available becomes 15.
        const int now = std::min(was - 1, int(was * scale));
        if (now < 1) break;
        font.ChangeSize(SV::T_SIZE<short>(short(size.Width() * now / std::max(was, 1)),
                                          short(size.Height() < 0 ? -now : now)));
        // The new font stays selected on return, because the caller draws with the layout measured
        // in it.
        device.ChangeFont(font);
        e = MeasureColorBar(device, low, high);
    }
    // With 150 pixels left between the numbers, a bar of 200 becomes 150; it never falls below 1.
    e.bar = std::max(1, std::min(e.bar, height - e.above - e.below));
    // The Y position is the bar's lower end. The top limit is applied last, so it wins when both
    // cannot be met.
    int y = std::min<int>(position.Y(), fit.Bottom() - e.below);
    y = std::max<int>(y, fit.Top() + e.above + e.bar);
    position = SV::T_POINT<short>(position.X(), short(y));
    return e;
}

} // namespace

void DrawColorBar(SV::OutputDevice* device, const SV::T_POINT<short>& at, int32_t low, int32_t high,
                  int bits, const SV::Bitmap& bar, const SV::T_RECTANGLE<short>* fit)
{
    if (!device) return;
    // Taken before the fitting, which may select a smaller font; the font read again below is the
    // one to draw with.
    const SV::Font callerFont = device->GetFont();
    SV::T_POINT<short> position = at;
    const BarLayout layout =
        fit ? FitColorBar(*device, position, low, high, *fit) : MeasureColorBar(*device, low, high);
    const int h = layout.h;
    const int w = 2 * h;
    const int bh = layout.bar;
    const int x0 = position.X() + h;
    const int y0 = position.Y() - bh;

    const SV::Font oldFont = device->GetFont();
    SV::Font label = oldFont;
    label.ChangeAlign(SV::ALIGN_BASELINE);
    label.ChangeLineOrientation(900);
    label.ChangeTransparent(true);
    const SV::Brush oldBrush = device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));

    device->DrawBitmap(SV::T_POINT<short>(short(x0), short(y0)),
                       SV::T_SIZE<short>(short(w), short(bh)), bar);
    // The frame runs one pixel outside the bar, so it covers none of the bitmap.
    device->DrawRect(
        SV::T_RECTANGLE<short>(short(x0 - 1), short(y0 - 1), short(x0 + w), short(y0 + bh)));

    // The bar has 256 steps, so levels of more than 8 bits are first shifted down to that scale.
    const int shift = bits > 8 ? bits - 8 : 0;
    // The 128 rounds to the nearest pixel, and the 64-bit product cannot overflow. For a bar of
    // 200 and 16 bits, level 32768 becomes 128 and lies (200 * 128 + 128) / 256 = 100 pixels above
    // the lower end.
    auto levelY = [&](int32_t v) {
        return y0 + bh - int((int64_t(bh) * (int64_t(v) >> shift) + 128) / 256);
    };
    const int yLow = levelY(low), yHigh = levelY(high);
    for (int y : {yLow, yHigh})
        device->DrawLine(SV::T_POINT<short>(short(x0 - w / 4), short(y)),
                         SV::T_POINT<short>(short(x0 + w + w / 4), short(y)));

    // Measured before the turned label font is selected, as in MeasureColorBar, so the drawing
    // matches the space reserved there.
    const int t = device->GetTextSize(SV::String("88888")).Height();
    const SV::String lowText(std::to_string(low));
    const SV::String highText(std::to_string(high));
    const int lowWidth = device->GetTextWidth(lowText);
    device->ChangeFont(label);
    // The text runs upwards from its start point. The low number starts its own width further down
    // and so ends w / 8 below its tick, while the high one starts w / 8 above its tick; they stay
    // apart even when both levels are close.
    device->DrawText(SV::T_POINT<short>(short(x0 + w + t), short(yLow + w / 8 + lowWidth)),
                     lowText);
    device->DrawText(SV::T_POINT<short>(short(x0 + w + t), short(yHigh - w / 8)), highText);
    device->ChangeFillInBrush(oldBrush);
    device->ChangeFont(callerFont);
}
