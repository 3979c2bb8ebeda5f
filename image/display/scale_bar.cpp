/*
 * Picks a round length near the extent of an area and draws it as a segmented, labelled bar.
 * DrawScaleBar converts the device extent to raw units, and to millimetres unless the unit is
 * pixels, lets ScaleBarLength round the result, then converts back to get the bar's width in
 * device units. The device's font and fill brush are changed on the way and put back after the
 * last use.
 */
#include "image/display/scale_bar.h"

#include "base/geometry/d_point.h"
#include "base/geometry/format_util.h"
#include "base/x_unit.h"
#include "gui/x_output.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void ScaleBarLength(double length, int& mantissa, int& exponent)
{
    // The negated test also catches NaN, for which every comparison is false.
    if (!(length > 0.0) || !std::isfinite(length)) {
        mantissa = 1;
        exponent = 0;
        return;
    }
    // The leading digit and the power of ten as the decimal text shows
    // them: a division by the power would truncate 0.3 / 0.1
    // (2.9999999999999996) to 2. Thirteen digits hide the binary rounding
    // of a computed length.
    char text[32];
    std::snprintf(text, sizeof text, "%.12e", length);
    int m = text[0] - '0';
    const char* power = std::strchr(text, 'e');
    int e = power ? std::atoi(power + 1) : 0;
    if (m < 1) m = 1;
    if (m > 9) m = 9;
    // Digits after the first are ignored: 47 gives 5 x 10^1, 123 gives 10 x 10^1, 0.85 gives 10 x
    // 10^-1. A leading 1 becomes ten smaller steps of the same total, so the bar does not end up
    // as a single segment.
    switch (m) {
    case 1:
        m = 10;
        e -= 1;
        break;
    case 4:
    case 6:
    case 9:
        m += 1;
        break;
    case 8:
        m = 10;
        break;
    default:
        break;
    }
    mantissa = m;
    exponent = e;
}

void DrawScaleBar(const ResUnit& unit, XOutput& output, const SV::T_RECTANGLE<short>& area,
                  const SV::T_SIZE<short>& fontSize, const SV::T_SIZE<short>& reference)
{
    SV::OutputDevice* dev = output.GetOutputDevice();
    if (!dev || area.IsEmpty()) return;
    SV::Font font(SV::String("Arial"), fontSize);
    font.ChangeLineOrientation(0);
    font.ChangeAlign(SV::ALIGN_BOTTOM);
    const SV::Font oldFont = dev->ChangeFont(font);
    const int b = fontSize.Height() * 3 / 2;

    const bool pixelMode = unit.GetUnit() == XUNIT_PIXEL;
    const DSize pixel = unit.GetPixelSize();
    // Bit 0 is dropped and the rest counts quarter turns modulo 180: 2 gives 90, 4 gives 0, 6
    // gives 270 and so 90. Only a quarter turn makes the height the side to measure.
    const short turn = short(((output.GetRotOp() & ~1) * 45) % 180);
    const bool turned = turn != 0;

    SV::String ratio;
    if (!pixelMode) {
        const DSize r = output.toRaw(DSize(reference.Width() / 100.0, reference.Height() / 100.0));
        const double v = turned ? r.Height() * pixel.Height() : r.Width() * pixel.Width();
        if (v >= 1.0) {
            ratio = SV::String("1 : ");
            ratio += FormatUtil::FloatToString(v, 3, false);
        } else if (v > 0.0) {
            ratio = FormatUtil::FloatToString(1.0 / v, 3, false);
            ratio += SV::String(" : 1");
        }
    }

    const DSize rawArea = output.toRaw(DSize(area.GetWidth(), area.GetHeight()));
    double length = turned ? rawArea.Height() : rawArea.Width();
    if (!pixelMode) length *= pixel.Width();
    int m = 1, e = 0;
    ScaleBarLength(length, m, e);
    const double shown = m * std::pow(10.0, e);
    const double raw = pixelMode || pixel.Width() <= 0.0 ? shown : shown / pixel.Width();
    const DSize dev1 = output.toDevice(DSize(raw, raw));
    const int d = int(std::floor((turned ? dev1.Height() : dev1.Width()) + 0.5));

    const int right = area.Right();
    const int left = right - d;
    const int top = area.Top() + b;
    const int bottom = top + reference.Height() / 100;

    SV::String unitText;
    // Only the exponent changes with the unit: 5 x 10^2 mm is labelled 50 cm, 5 x 10^-2 mm is
    // labelled 50 micrometres.
    int ue = e;
    if (pixelMode) {
        unitText = SV::String("Pixel");
    } else if (e > 1) {
        unitText = SV::String("cm");
        ue = e - 1;
    } else if (e < -1) {
        unitText = SV::String("\xb5m");
        ue = e + 3;
    } else {
        unitText = SV::String("mm");
    }

    const int centre = (left + right) / 2;
    if (ratio.Len() > 0)
        dev->DrawText(SV::T_POINT<short>(short(centre - dev->GetTextWidth(ratio) / 2), short(top)),
                      ratio);
    dev->DrawText(
        SV::T_POINT<short>(short(centre - dev->GetTextWidth(unitText) / 2), short(bottom + b)),
        unitText);

    const SV::Brush oldBrush = dev->GetFillInBrush();
    int from = left;
    for (int i = 1; i <= m && d > 0; ++i) {
        // Each edge is rounded from the full width, so errors do not add up and the last edge
        // lands exactly on right. With d = 100 and m = 7 the edges lie at 14, 29, ... 100 from
        // left.
        const int to = left + (i * d + m / 2) / m;
        dev->ChangeFillInBrush(SV::Brush(SV::Color(i % 2 ? SV::COL_WHITE : SV::COL_GRAY)));
        dev->DrawRect(SV::T_RECTANGLE<short>(short(from), short(top), short(to), short(bottom)));
        from = to;
    }
    dev->ChangeFillInBrush(oldBrush);

    dev->DrawText(SV::T_POINT<short>(short(left), short(bottom + b)), SV::String("0"));
    SV::String number;
    // A negative exponent sets the number of decimals: 3 x 10^-1 becomes 0.3. Otherwise the value
    // is whole and llround removes any small error of pow.
    if (ue < 0)
        number = FormatUtil::FloatToString(m * std::pow(10.0, ue), -ue, true);
    else
        number = SV::String(std::to_string(int64_t(std::llround(m * std::pow(10.0, ue)))));
    dev->DrawText(SV::T_POINT<short>(short(right - dev->GetTextWidth(number)), short(bottom + b)),
                  number);
    dev->ChangeFont(oldFont);
}
