/*
 * Measures and draws a bar of colour classes with a label for each boundary. Boundaries finds
 * where the classes meet on a linear, logarithmic or even scale, and Draw joins each of these rows
 * by a slanted line to a label on an evenly spaced row, so labels keep their distance when
 * boundaries crowd together. Sizing and drawing both take the box width from the device's full
 * font and the text from a half-size copy, so both calls need the same font on the device.
 */
#include "modules/array-analysis/schematic_legend.h"

#include "array/display/elemental_data.h"
#include "platform/sv/application.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/international.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace ElementalLegend {

namespace {

// The legend's unit of length. It has to be read before the half-size font is selected, otherwise
// boxes and ticks shrink too.
int HeightOfX(SV::OutputDevice* device)
{
    return device->GetTextSize(SV::String("X")).Height();
}

SV::Font HalfFont(const SV::Font& font)
{
    SV::Font half = font;
    const SV::T_SIZE<short> size = font.GetSize();
    half.ChangeSize(SV::T_SIZE<short>(short(size.Width() / 2), short(size.Height() / 2)));
    return half;
}

// PitchSD tenths of the standard deviation, with one decimal.
SV::String Tenths(int tenths)
{
    return SV::Application::GetAppInternational().GetNum(tenths, 1);
}

short Clamp(double v)
{
    return short(std::clamp(v, -32768.0, 32767.0));
}

// Rounds to the nearest integer, halves upward: 2.4 gives 2, 2.5 gives 3 and -2.5 gives -2.
int Floor(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

SV::T_SIZE<short> GetSize(SV::OutputDevice* device, const ElementalData& data)
{
    if (!device) return SV::T_SIZE<short>(0, 0);
    const int hX = HeightOfX(device);
    int width = 3 * hX / 2;
    const int height = 10 * hX;
    const SV::Font old = device->ChangeFont(HalfFont(device->GetFont()));
    const ElementalParameter& p = data.GetElementalParameter();
    // The labels are drawn right-aligned without this blank, so its width remains as a gap between
    // the tick and the text.
    SV::String text(" ");
    if (p.GetMethod() != 0)
        text += SV::String("-") + Tenths(p.GetPitchSD());
    else
        text += data.GetValueString(data.GetElementalStatistic().GetMax(), false, false);
    width += device->GetTextWidth(text);
    device->ChangeFont(old);
    return SV::T_SIZE<short>(Clamp(width), Clamp(height));
}

std::vector<int> Boundaries(const ElementalData& data, int top, int bottom)
{
    const ElementalParameter& p = data.GetElementalParameter();
    const int n = std::max<int>(data.GetColorCount(), 1);
    const ElementalStatisticData& s = data.GetElementalStatistic();
    const double max = s.GetMax();
    const double min = s.GetMin();
    const double above = s.GetMinAboveNull();
    std::vector<int> y(size_t(std::max(n - 1, 0)));
    // With 5 classes between top 0 and bottom 100 the boundaries are 80, 60, 40 and 20.
    const auto even = [&]() {
        for (int i = 0; i + 1 < n; ++i)
            y[size_t(i)] = Floor(bottom + double(top - bottom) * (i + 1) / n);
    };
    // Written as a negated comparison so that a not-a-number limit also ends here. Past this point
    // max - min is positive and can divide.
    if (p.GetMethod() != 0 || !(max > min)) {
        even();
        return y;
    }
    const short operation = p.GetOperation();
    if (operation == 4 || (operation == 3 && above > 0)) {
        double a = std::log(max);
        double b = std::log(above);
        if (!std::isfinite(a) || !std::isfinite(b) || a == b) {
            even();
            return y;
        }
        const auto sign = [](double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
        // When the two logarithms lie on either side of 0, the scale is made symmetric so that the
        // ratio 1 falls in the middle. A maximum of 8 and a smallest value of 0.5 then run from 8
        // down to 1/8.
        if (sign(a) == -sign(b)) {
            a = std::max(std::fabs(a), std::fabs(b));
            b = -a;
        }
        for (int i = 0; i + 1 < n; ++i) {
            double t = data.GetThreshold(short(i));
            // A threshold at or near 0 has no usable logarithm and is placed where the smallest
            // positive value lies.
            if (!(t > 1e-10)) t = above;
            const double v = top + double(bottom - top) * (a - std::log(t)) / (a - b);
            if (!std::isfinite(v)) {
                // Refills all boundaries, including those already computed, so the two scales are
                // not mixed.
                even();
                return y;
            }
            y[size_t(i)] = Floor(v);
        }
        return y;
    }
    for (int i = 0; i + 1 < n; ++i)
        y[size_t(i)] =
            Floor(top + double(bottom - top) * (max - data.GetThreshold(short(i))) / (max - min));
    return y;
}

SV::String Label(const ElementalData& data, int i)
{
    const ElementalParameter& p = data.GetElementalParameter();
    if (p.GetMethod() == 0) return data.GetValueString(data.GetThreshold(short(i)), false, false);
    const int n = data.GetColorCount();
    // Labels count away from the middle class. With 5 classes and a pitch of 10 tenths, boundaries
    // 0 to 3 read -2.0, -1.0, +1.0 and +2.0.
    const int m = (n - 1) / 2;
    if (i < m) return SV::String("-") + Tenths((m - i) * p.GetPitchSD());
    return SV::String("+") + Tenths((i - m + 1) * p.GetPitchSD());
}

void Draw(SV::OutputDevice* device, const ElementalData& data, const SRect& rect)
{
    if (!device) return;
    const int n = data.GetColorCount();
    if (n < 1) return;
    const int L = rect.Left(), T = rect.Top(), R = rect.Right(), B = rect.Bottom();
    const int hX = HeightOfX(device);
    SV::Font font = HalfFont(device->GetFont());
    font.ChangeTransparent(true);
    const SV::Font oldFont = device->ChangeFont(font);
    const SV::Brush oldBrush = device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    // Whether a clip region was set must be remembered apart from the region, because the
    // unclipped state is restored by the call without an argument.
    const bool clipped = device->IsClipRegion();
    const SV::Region oldClip = device->ChangeClipRegion();

    const std::vector<int> y = Boundaries(data, T, B);
    for (int i = 0; i + 1 < n; ++i) {
        const int label = Floor(B + double(T - B) * (i + 1) / n);
        const SV::String text = Label(data, i);
        device->DrawLine(SPoint(Clamp(L + hX), Clamp(y[size_t(i)])),
                         SPoint(Clamp(L + 3 * hX / 2), Clamp(label)));
        const SV::T_SIZE<short> size = device->GetTextSize(text);
        device->DrawText(SPoint(Clamp(R - size.Width()), Clamp(label - size.Height() / 2)), text);
    }
    const SV::String unit = data.GetElementalParameter().GetMethod() != 0
                                ? SV::String("[SD]")
                                : data.GetUnitString(true);
    const SV::T_SIZE<short> unitSize = device->GetTextSize(unit);
    device->DrawText(SPoint(Clamp(R - unitSize.Width()), Clamp(B - unitSize.Height())), unit);

    // The class boxes: the grey middle class as an outline, then outward.
    const int m = (n - 1) / 2;
    // Class k lies between boundaries k - 1 and k. The outermost classes end at the rectangle
    // itself, so a single class reads no boundary at all.
    const auto top = [&](int k) { return k >= n - 1 ? T : y[size_t(k)]; };
    const auto bottom = [&](int k) { return k <= 0 ? B : y[size_t(k - 1)]; };
    const auto box = [&](int k, bool filled) {
        device->ChangeFillInBrush(filled
                                      ? SV::Brush(SV::Color(SV::ColorName(data.GetColor(short(k)))))
                                      : SV::Brush(SV::BRUSH_NULL));
        device->DrawRect(SRect(Clamp(L), Clamp(top(k)), Clamp(L + hX), Clamp(bottom(k))));
    };
    box(m, false);
    // With an even count the two sides differ: 4 classes have one below the middle class and two
    // above, so the loop runs until both sides are done.
    for (int k = m - 1, u = m + 1; k >= 0 || u < n; --k, ++u) {
        if (k >= 0) box(k, true);
        if (u < n) box(u, true);
    }

    if (clipped)
        device->ChangeClipRegion(oldClip);
    else
        device->ChangeClipRegion();
    device->ChangeFillInBrush(oldBrush);
    device->ChangeFont(oldFont);
}

} // namespace ElementalLegend
