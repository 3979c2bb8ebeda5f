/*
 * Paints frames, markers and text labels directly on an output device. Functions that change the
 * pen and brush hold a PenBrushSaver, so the device gets its own back; a changed font is also put
 * back, except by XChangeFont, which hands the old one to its caller. Text is measured with the
 * font selected on the device. The multi-line function places its lines first and then computes
 * their bounds, which give the off-screen size or the area sampled for a contrasting colour.
 */
#include "gui/draw_helpers.h"

#include "base/c_number.h"
#include "base/geometry/interpolation.h"
#include "base/string_util.h"
#include "gui/gdi_util.h"
#include "gui/x_output.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

// Rounds magnitudes and puts the sign back last, because integer division truncates towards zero:
// 7 * 3 / 2 gives (21 + 1) / 2 = 11, and -7 * 3 / 2 gives -11. The quotient has to fit 32 bits,
// since the cast narrows it.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return 0;
    const int sign = (a < 0 ? -1 : 1) * (b < 0 ? -1 : 1) * (c < 0 ? -1 : 1);
    const int64_t aa = std::llabs(int64_t(a)), bb = std::llabs(int64_t(b)),
                  cc = std::llabs(int64_t(c));
    return static_cast<int32_t>(sign * ((aa * bb + cc / 2) / cc));
}

// Halves go up, not away from zero: -2.5 becomes -2, where MulDivRound(-5, 1, 2) gives -3.
int RoundToInt(double x)
{
    return static_cast<int>(std::floor(x + 0.5));
}

namespace {

// Leaves its pen selected on the device, so callers hold a PenBrushSaver around it.
void Line(SV::OutputDevice& d, const SV::Color& c, short x1, short y1, short x2, short y2)
{
    d.ChangePen(SV::Pen(c));
    d.DrawLine(T_POINT<short>(x1, y1), T_POINT<short>(x2, y2));
}

const SV::Color kFace(SV::COL_3DFACE);
const SV::Color kLight(SV::COL_3DLIGHT);
const SV::Color kShadow(SV::COL_3DSHADOW);

// Replaces the EMPTY marker of a missing right or bottom edge by the opposite edge, which keeps
// the marker value out of the coordinate arithmetic.
short EdgeOr(short edge, short other)
{
    return edge == T_RECTANGLE<short>::EMPTY ? other : edge;
}

} // namespace

void Draw3DRect(SV::OutputDevice& d, short left, short top, short right, short bottom)
{
    PenBrushSaver keep(d);
    d.ChangePen(SV::Pen(kLight));
    d.ChangeFillInBrush(SV::Brush(kFace));
    d.DrawRect(T_RECTANGLE<short>(left, top, right, bottom));
    // The shadow covers part of the light outline, so it comes second. Both lines start one pixel
    // in, which leaves the top right and bottom left corners light.
    Line(d, kShadow, right, short(top + 1), right, bottom);
    Line(d, kShadow, short(left + 1), bottom, right, bottom);
}

void DrawOut3DRect(SV::OutputDevice& d, const T_RECTANGLE<short>& r)
{
    PenBrushSaver keep(d);
    const short right = EdgeOr(r.Right(), r.Left()), bottom = EdgeOr(r.Bottom(), r.Top());
    d.ChangePen(SV::Pen(kLight));
    d.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    d.DrawRect(T_RECTANGLE<short>(r.Left(), r.Top(), right, bottom));
    Line(d, kShadow, right, short(r.Top() + 1), right, bottom);
    Line(d, kShadow, short(r.Left() + 1), bottom, right, bottom);
}

void DrawIn3DRect(SV::OutputDevice& d, const T_RECTANGLE<short>& r)
{
    PenBrushSaver keep(d);
    const short right = EdgeOr(r.Right(), r.Left()), bottom = EdgeOr(r.Bottom(), r.Top());
    d.ChangePen(SV::Pen(kLight));
    d.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    d.DrawRect(T_RECTANGLE<short>(r.Left(), r.Top(), right, bottom));
    Line(d, kShadow, r.Left(), r.Top(), short(right - 1), r.Top());
    Line(d, kShadow, r.Left(), short(r.Top() + 1), r.Left(), short(bottom - 1));
}

void Draw3DDisplay(SV::OutputDevice& d)
{
    PenBrushSaver keep(d);
    const T_SIZE<short> s = d.GetOutputSizePixel();
    const short w = s.Width(), h = s.Height();
    d.ChangePen(SV::Pen(kFace));
    d.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_DISPLAYBACKGROUND)));
    // For a 100 x 50 output the field spans 1 to 98 by 1 to 48, leaving a ring one pixel wide for
    // the light and shadow lines.
    d.DrawRect(T_RECTANGLE<short>(1, 1, short(w - 2), short(h - 2)));
    Line(d, kLight, short(w - 1), 1, short(w - 1), short(h - 1));
    Line(d, kLight, 1, short(h - 1), short(w - 2), short(h - 1));
    Line(d, kShadow, 0, short(h - 1), 0, 0);
    Line(d, kShadow, 0, 0, short(w - 1), 0);
}

void Draw3DVerticalLine(SV::OutputDevice& d, short x, short y1, short y2)
{
    PenBrushSaver keep(d);
    Line(d, kShadow, x, short(y1 + 1), x, short(y2 - 1));
    Line(d, kLight, short(x + 1), y1, short(x + 1), y2);
}

void Draw3DHorizontalLine(SV::OutputDevice& d, short y, short x1, short x2)
{
    PenBrushSaver keep(d);
    Line(d, kShadow, short(x1 + 1), y, short(x2 - 1), y);
    Line(d, kLight, x1, short(y + 1), x2, short(y + 1));
}

void DrawInvertRect(SV::OutputDevice& d, const T_RECTANGLE<short>& r, int width)
{
    PenBrushSaver keep(d);
    // PenBrushSaver does not cover the raster operation, so it is set back by hand below.
    // Inverting the same frame twice restores the pixels.
    const uint16_t rop = d.ChangeRasterOp(SV::ROP_INVERT);
    d.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    d.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), uint16_t(width < 0 ? 0 : width), SV::PEN_SOLID));
    // Moves the path inwards by half the pen width, rounded up, so that a stroke centred on it
    // stays inside r: width 3 gives 2.
    const short in = short((width + 1) / 2);
    const short right = EdgeOr(r.Right(), r.Left()), bottom = EdgeOr(r.Bottom(), r.Top());
    d.DrawRect(T_RECTANGLE<short>(short(r.Left() + in), short(r.Top() + in), short(right - in),
                                  short(bottom - in)));
    d.ChangeRasterOp(rop);
}

void DrawMarker(SV::OutputDevice& d, const T_POINT<short>& p, const SV::Color& color)
{
    PenBrushSaver keep(d);
    // Half the side of the square, which follows the current font: height 12 gives 4, so it runs
    // from p - 4 to p + 4.
    const short s = short(d.GetFont().GetSize().Height() / 3);
    d.ChangePen(SV::Pen(d.GetPen().GetColor(), d.GetPen().GetWidth(), SV::PEN_SOLID));
    d.ChangeFillInBrush(SV::Brush(color));
    const short l = short(p.X() - s), t = short(p.Y() - s), r = short(p.X() + s),
                b = short(p.Y() + s);
    d.DrawRect(T_RECTANGLE<short>(l, t, r, b));
    d.DrawLine(T_POINT<short>(r, short(t + 1)), T_POINT<short>(r, b));
    d.DrawLine(T_POINT<short>(short(l + 1), b), T_POINT<short>(short(r - 1), b));
}

void DrawPointMarker(SV::OutputDevice& d, const std::vector<T_POINT<short>>& points,
                     const SV::Color& color)
{
    PenBrushSaver keep(d);
    d.ChangeFillInBrush(SV::Brush(color));
    const short s = short(d.GetFont().GetSize().Height() / 3);
    for (const T_POINT<short>& p : points) {
        const short l = short(p.X() - s), t = short(p.Y() - s), r = short(p.X() + s),
                    b = short(p.Y() + s);
        d.DrawLine(T_POINT<short>(l, t), T_POINT<short>(r, t));
        d.DrawLine(T_POINT<short>(r, t), T_POINT<short>(r, b));
        d.DrawLine(T_POINT<short>(r, b), T_POINT<short>(l, b));
        d.DrawLine(T_POINT<short>(l, b), T_POINT<short>(l, t));
    }
}

// Returns the device's previous font, which the caller needs to undo the change. The size in font
// is replaced, not scaled, so the same font can be passed again.
SV::Font XChangeFont(SV::OutputDevice& d, SV::Font& font, int height)
{
    const short px = d.LogicToPixel(T_SIZE<short>(0, short(height)), uint16_t(8)).Height();
    font.ChangeSize(T_SIZE<short>(0, px));
    return d.ChangeFont(font);
}

T_SIZE<short> XGetFontSize(SV::OutputDevice& d, const SV::Font& font, int height)
{
    SV::Font copy(font);
    SV::Font old = XChangeFont(d, copy, height);
    T_SIZE<short> s = d.GetTextSize(SV::String("X"));
    d.ChangeFont(old);
    return s;
}

// Shifts p by the measured text size and then draws. The orientation is in tenths of a degree, and
// each of the three cases reads its own flag bits, so one mask can serve horizontal, vertical and
// diagonal text.
void DrawAlignText(SV::OutputDevice& d, const T_POINT<short>& p, const SV::String& text,
                   unsigned flags)
{
    const T_SIZE<short> sz = d.GetTextSize(text);
    const int w = sz.Width(), h = sz.Height();
    const int o = d.GetFont().GetLineOrientation();
    int x = p.X(), y = p.Y();
    // Vertical text has its height along x and its length along y. For w = 40 and h = 10, 0x20
    // moves x by -5 and 0x4000 moves y by 40.
    if (o == 899 || o == 900) {
        if (flags & 0x20)
            x -= h >> 1;
        else if (flags & 0x40)
            x -= h;
        if (flags & 0x2000)
            y += w >> 1;
        else if (flags & 0x4000)
            y += w;
    } else if (o == 449 || o == 450) {
        // At 45 degrees the box around the text measures (w + h) / sqrt(2) each way, so 0.7 is
        // about the whole extent and 0.35 half of it. With w = 40 and h = 10, 0x8 moves x by
        // -17.5, truncated to -17.
        const double c = w + h;
        if (flags & 0x8)
            x += int(-0.35 * c);
        else if (flags & 0x10)
            x += int(-0.7 * c);
        else
            x += int(-0.7 * h);
        if (flags & 0x800)
            y += int(0.35 * c);
        else if (flags & 0x1000)
            y += int(0.7 * c);
        else
            y += int(-0.7 * h);
    } else {
        if (flags & 0x4)
            x -= w;
        else if (flags & 0x2)
            x -= w >> 1;
        if (flags & 0x400)
            y -= h;
        else if (flags & 0x200)
            y -= h >> 1;
    }
    d.DrawText(T_POINT<short>(short(x), short(y)), text);
}

SV::String FormatValueLabel(double v)
{
    const double a = std::fabs(v);
    int precision = 10;
    // The lower bound keeps zero away from log10. A value of 1 raises the precision to 11; 0.05
    // gives about -0.3, which truncates to 0 and leaves 10.
    if (a > 1e-10 && a <= 1) {
        const int extra = static_cast<int>(std::trunc(std::log10(a) + 1));
        if (extra >= 0) precision = 10 + extra;
    }
    return CNumber::Printf("%.*lG", precision, v);
}

void DrawValue(SV::OutputDevice& d, const T_POINT<short>& p, double v, unsigned flags)
{
    const SV::String text = FormatValueLabel(v);
    const T_SIZE<short> sz = d.GetTextSize(text);
    int x = p.X(), y = p.Y();
    if (flags & 0x4)
        x -= sz.Width();
    else if (flags & 0x2)
        x -= sz.Width() / 2;
    else
        x += 2;
    if (flags & 0x400)
        y -= sz.Height();
    else if (flags & 0x200)
        y -= sz.Height() / 2;
    d.DrawText(T_POINT<short>(short(x), short(y)), text);
}

void DrawLogValue(SV::OutputDevice& d, const T_POINT<short>& p, double v, unsigned flags)
{
    // Exponents from -6 to 6, both included, become one plain number through ExpDouble. Others,
    // and NaN, which fails both comparisons, are drawn as a 10 with v raised beside it.
    if (v >= -6 && v <= 6) {
        DrawValue(d, p, ExpDouble(v), flags);
        return;
    }
    const SV::String e = CNumber::Printf("%G", v);
    const T_SIZE<short> s10 = d.GetTextSize(SV::String("10"));
    const int h0 = d.GetTextSize(SV::String("0")).Height();
    int x;
    // x is where the exponent starts and the 10 ends. With 0x4 the exponent ends at p, with 0x2
    // the 10 alone is centred on p, and otherwise the 10 starts at p.
    if (flags & 0x4)
        x = p.X() - d.GetTextWidth(e);
    else if (flags & 0x2)
        x = p.X() + s10.Width() / 2;
    else
        x = p.X() + s10.Width();
    int y = p.Y();
    // y belongs to the exponent; the 10 goes half its height lower. For a height of 12, 0x400 puts
    // them at -16 and -10 from p, 0x200 at -8 and -2, and no flag at -4 and 2.
    if (flags & 0x400)
        y += int(-4.0 * h0 / 3);
    else if (flags & 0x200)
        y += int(-2.0 * h0 / 3);
    else
        y += int(-double(h0) / 3);
    d.DrawText(T_POINT<short>(short(x), short(y)), e);
    d.DrawText(T_POINT<short>(short(x - s10.Width()), short(y + s10.Height() / 2)),
               SV::String("10"));
}

int32_t TextLineWidth(const SV::OutputDevice& d, const SV::String& line, int32_t flags)
{
    if (flags & XTEXT_MEASURE_ONLY) return 0;
    if (flags & XTEXT_MONOSPACED) return d.GetTextWidth(SV::String("X")) * line.Len();
    return d.GetTextWidth(line);
}

namespace {

// Returns at least one line: empty text gives one empty line, and a trailing line feed adds an
// empty last one.
std::vector<SV::String> SplitLines(const SV::String& text)
{
    std::vector<SV::String> lines;
    uint16_t start = 0;
    for (uint16_t i = 0; i < text.Len(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.Copy(start, uint16_t(i - start)));
            start = uint16_t(i + 1);
        }
    }
    lines.push_back(text.Copy(start));
    return lines;
}

struct PlacedLine
{
    T_POINT<int32_t> pos; // where the device draws the line (after alignment)
    int32_t width = 0;
};

} // namespace

namespace {

// The linear light of an sRGB component.
double LinearOf(uint8_t v)
{
    const double x = v / 255.0;
    // The sRGB curve is linear near black and a power above that: 10 / 255 = 0.039 takes the first
    // form, 11 / 255 = 0.043 the second.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour (0 black to 1 white). The linear
// light of each of the 256 component values is computed once: a label's
// ground is sampled at up to 128 pixels, and a grid may draw thousands of
// labels in one paint.
double RelativeLuminance(const SV::Color& c)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = LinearOf(uint8_t(v));
        return t;
    }();
    const SV::RGB8 rgb = c.GetRGB();
    return 0.2126 * linear[rgb.red] + 0.7152 * linear[rgb.green] + 0.0722 * linear[rgb.blue];
}

// Symmetric in its arguments. The 0.05 keeps the divisor above zero for black: white against black
// is 1.05 / 0.05 = 21.
double LuminanceRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

double ContrastRatio(const SV::Color& a, const SV::Color& b)
{
    return LuminanceRatio(RelativeLuminance(a), RelativeLuminance(b));
}

SV::Color ContrastingTextColor(const SV::OutputDevice& d, const T_RECTANGLE<short>& box,
                               const SV::Color& text, const SV::Color* ground)
{
    constexpr double kEnough = 4.5;
    if (d.GetOutDevType() == SV::OUTDEV_PRINTER) return text;
    double below = 0;
    if (ground) {
        below = RelativeLuminance(*ground);
    } else {
        T_RECTANGLE<short> r(box);
        r.Justify();
        if (r.IsEmpty() || r.GetWidth() <= 0 || r.GetHeight() <= 0) return text;
        const SV::Bitmap pixels = d.GetBitmap(r.TopLeft(), r.GetSize());
        const T_SIZE<short> size = pixels.GetSizePixel();
        if (pixels.IsEmpty() || size.Width() <= 0 || size.Height() <= 0) return text;
        // A grid of at most 16 x 8 samples: a label covers few pixels, but
        // a large one need not be read whole.
        const int stepX = std::max(1, size.Width() / 16), stepY = std::max(1, size.Height() / 8);
        double sum = 0;
        int n = 0;
        for (int y = stepY / 2; y < size.Height(); y += stepY)
            for (int x = stepX / 2; x < size.Width(); x += stepX) {
                sum += RelativeLuminance(pixels.GetPixelColor(short(x), short(y)));
                ++n;
            }
        if (n == 0) return text;
        below = sum / n;
    }
    const double own = RelativeLuminance(text);
    if (LuminanceRatio(own, below) >= kEnough) return text;
    // Towards white on a dark ground, black on a light one (0.18 is where
    // both give the same contrast).
    const bool dark = below < 0.179;
    const SV::RGB8 from = text.GetRGB();
    const double to = dark ? 255.0 : 0.0;
    for (int step = 1; step <= 10; ++step) {
        const double t = step / 10.0;
        // Moves a component by the share t of its distance to the end: 200 towards black at t =
        // 0.3 becomes 140.
        auto mix = [&](uint8_t v) { return uint8_t(std::lround(v + (to - v) * t)); };
        const SV::Color c = SV::Color::FromRGB8(mix(from.red), mix(from.green), mix(from.blue));
        if (LuminanceRatio(RelativeLuminance(c), below) >= kEnough) return c;
    }
    return SV::Color(dark ? SV::COL_WHITE : SV::COL_BLACK);
}

void OutputDeviceDrawTextMultiLine(SV::OutputDevice& d, const T_POINT<short>& p,
                                   const SV::String& text, const SV::Font& font, int32_t flags,
                                   T_RECTANGLE<short>* resultRect)
{
    // Reset before the measure-only return, so in that mode the caller receives an empty rectangle
    // at p.
    if (resultRect)
        *resultRect =
            T_RECTANGLE<short>(p.X(), p.Y(), T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY);
    if (flags & XTEXT_MEASURE_ONLY) return;

    SV::Font f(font);
    if (!(flags & XTEXT_DEVICE_SIZE)) {
        const short px =
            d.LogicToPixel(T_SIZE<short>(0, f.GetSize().Height()), uint16_t(8)).Height();
        f.ChangeSize(T_SIZE<short>(f.GetSize().Width(), px));
    }
    // Makes the angle odd: 0 becomes 1 and 900 becomes 901 tenths of a degree. A line step of 16
    // still rounds to (0, 16) and (16, 0) respectively.
    const short o = short(f.GetLineOrientation() | 1);
    f.ChangeLineOrientation(o);
    const SV::FontMetric metric = d.GetFontMetric(f);
    // The distance between lines. A font height of 0 does not tell the real size, so the metric
    // supplies it then.
    const int32_t b = f.GetSize().Height() != 0 ? f.GetSize().Height() + metric.GetLeading()
                                                : metric.GetAscent() + metric.GetDescent();
    const double t = o * M_PI / 1800.0;
    const double sn = std::sin(t), cs = std::cos(t);
    const int32_t stepX = RoundToInt(b * sn), stepY = RoundToInt(b * cs);
    const int32_t halign = flags & 0xF, valign = flags & 0xF0;
    const int32_t lineFlags = (flags & ~0xFF) | halign;
    const std::vector<SV::String> lines = SplitLines(text);
    const int32_t n = int32_t(lines.size());
    const bool bottom = valign == 0x40;
    f.ChangeAlign(bottom ? SV::ALIGN_BOTTOM : SV::ALIGN_TOP);

    // Comes before the loop below because TextLineWidth measures with the device's current font.
    const SV::Font oldFont = d.ChangeFont(f);

    // Anchor of the first line (or the last one for bottom alignment).
    int32_t x0 = p.X(), y0 = p.Y();
    // Goes back half of the n line steps: three lines of 16 start 24 above p.
    if (valign == 0x20) {
        x0 -= n * stepX / 2;
        y0 -= n * stepY / 2;
    }
    std::vector<PlacedLine> placed(lines.size());
    for (int32_t i = 0; i < n; ++i) {
        // Bottom alignment puts the last line on the anchor: for three lines k runs -2, -1, 0.
        const int32_t k = bottom ? i - (n - 1) : i; // steps from the anchor
        int32_t qx = x0 + k * stepX, qy = y0 + k * stepY;
        const int32_t w = TextLineWidth(d, lines[i], lineFlags);
        // A value of 1 starts the line at its anchor, 2 moves it back by half its width, and
        // others, 0 included, by all of it. The move follows the rotated baseline; y grows
        // downwards, hence the opposite signs.
        if (halign != 1) {
            const int32_t ww = halign == 2 ? w / 2 : w;
            qx += -RoundToInt(cs * ww);
            qy += RoundToInt(sn * ww);
        }
        placed[i].pos = T_POINT<int32_t>(qx, qy);
        placed[i].width = w;
    }

    auto drawLine = [&](SV::OutputDevice& dev, const SV::String& line, short x, short y) {
        if (lineFlags & XTEXT_MONOSPACED)
            GdiUtil::OutputDeviceDrawTextMonospaced(dev, T_POINT<short>(x, y), line, nullptr);
        else
            dev.DrawText(T_POINT<short>(x, y), line);
    };

    // Bounding box of the rotated block, through its line corners.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
        const double px0 = placed[i].pos.X(), py0 = placed[i].pos.Y();
        const double w = placed[i].width;
        // Bottom-aligned text lies above its position, so its height counts upwards; otherwise it
        // extends downwards.
        const double hy = bottom ? -b : b;
        const double cx[4] = {0, w * cs, hy * sn, w * cs + hy * sn};
        const double cy[4] = {0, -w * sn, hy * cs, -w * sn + hy * cs};
        for (int c = 0; c < 4; ++c) {
            minX = std::min(minX, RoundToInt(px0 + cx[c]));
            maxX = std::max(maxX, RoundToInt(px0 + cx[c]));
            minY = std::min(minY, RoundToInt(py0 + cy[c]));
            maxY = std::max(maxY, RoundToInt(py0 + cy[c]));
        }
    }
    const bool xorWindow = d.GetOutDevType() == SV::OUTDEV_WINDOW && d.GetRasterOp() == SV::ROP_XOR;
    if (xorWindow) {
        const T_SIZE<short> size(short(maxX - minX + 1), short(maxY - minY + 1));
        SV::VirtualDevice off(d);
        // Under XOR the black ground leaves the window as it is and the white glyphs invert it, so
        // drawing again removes the text. If the off-screen device cannot get its size, nothing is
        // drawn.
        if (off.SetOutputSizePixel(size)) {
            off.ChangeRasterOp(SV::ROP_OVERPAINT);
            off.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
            off.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLACK)));
            off.DrawRect(
                T_RECTANGLE<short>(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
            SV::Font wf(f);
            wf.ChangeTransparent(true);
            wf.ChangeColor(SV::Color(SV::COL_WHITE));
            off.ChangeFont(wf);
            for (int32_t i = 0; i < n; ++i)
                drawLine(off, lines[i], short(placed[i].pos.X() - minX),
                         short(placed[i].pos.Y() - minY));
            d.DrawOutDev(T_POINT<short>(short(minX), short(minY)), size, T_POINT<short>(0, 0), size,
                         off);
        }
    } else {
        SV::Font cf(f);
        SV::Color colour = d.GetPen().GetColor();
        if ((flags & XTEXT_CONTRAST) && n > 0 && minX <= maxX && minY <= maxY) {
            const SV::Color fill = f.GetFillColor();
            // Settled before the text is drawn, because the ground may be read from the device.
            // The bounds are clamped before narrowing, as 40000 cast to short would wrap to
            // -25536.
            colour =
                ContrastingTextColor(d,
                                     T_RECTANGLE<short>(short(std::clamp(minX, -32768, 32767)),
                                                        short(std::clamp(minY, -32768, 32767)),
                                                        short(std::clamp(maxX, -32768, 32767)),
                                                        short(std::clamp(maxY, -32768, 32767))),
                                     colour, f.IsTransparent() ? nullptr : &fill);
        }
        cf.ChangeColor(colour);
        d.ChangeFont(cf);
        for (int32_t i = 0; i < n; ++i)
            drawLine(d, lines[i], short(placed[i].pos.X()), short(placed[i].pos.Y()));
    }

    if (resultRect) {
        // The sizes depend on the selected font, so this runs before the old one goes back. The
        // boxes use each line's placed position, after alignment.
        for (int32_t i = 0; i < n; ++i) {
            const T_SIZE<short> ts = d.GetTextSize(lines[i]);
            const short top =
                bottom ? short(placed[i].pos.Y() - ts.Height()) : short(placed[i].pos.Y());
            T_RECTANGLE<short> lr(T_POINT<short>(short(placed[i].pos.X()), top), ts);
            resultRect->Union(lr);
        }
    }
    d.ChangeFont(oldFont);
}
