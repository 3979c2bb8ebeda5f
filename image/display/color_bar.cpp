#include "image/display/color_bar.h"

#include "image/bitmap/packed_dib.h"
#include "image/display/transfer_look_up.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"

#include <string>

SV::Bitmap BuildColorBar(const SV::Palette& palette, const TransferLookUp& table, bool vertical)
{
    const SV::T_SIZE<short> size = vertical ? SV::T_SIZE<short>(1, 256) : SV::T_SIZE<short>(256, 1);
    PackedDIB dib(size, palette);
    SV::Bitmap bitmap;
    if (!dib.isValid()) return bitmap;
    unsigned char samples[256];
    if (table.IsValid()) {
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

void DrawColorBar(SV::OutputDevice* device, const SV::T_POINT<short>& position, int32_t low,
                  int32_t high, int bits, const SV::Bitmap& bar)
{
    if (!device) return;
    const int h = device->GetTextSize(SV::String("X")).Height();
    const int w = 2 * h;
    const int bh = 20 * h;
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
    device->DrawRect(
        SV::T_RECTANGLE<short>(short(x0 - 1), short(y0 - 1), short(x0 + w), short(y0 + bh)));

    const int shift = bits > 8 ? bits - 8 : 0;
    auto levelY = [&](int32_t v) {
        return y0 + bh - int((int64_t(bh) * (int64_t(v) >> shift) + 128) / 256);
    };
    const int yLow = levelY(low), yHigh = levelY(high);
    for (int y : {yLow, yHigh})
        device->DrawLine(SV::T_POINT<short>(short(x0 - w / 4), short(y)),
                         SV::T_POINT<short>(short(x0 + w + w / 4), short(y)));

    const int t = device->GetTextSize(SV::String("88888")).Height();
    const SV::String lowText(std::to_string(low));
    const SV::String highText(std::to_string(high));
    const int lowWidth = device->GetTextWidth(lowText);
    device->ChangeFont(label);
    device->DrawText(SV::T_POINT<short>(short(x0 + w + t), short(yLow + w / 8 + lowWidth)),
                     lowText);
    device->DrawText(SV::T_POINT<short>(short(x0 + w + t), short(yHigh - w / 8)), highText);
    device->ChangeFillInBrush(oldBrush);
    device->ChangeFont(oldFont);
}
