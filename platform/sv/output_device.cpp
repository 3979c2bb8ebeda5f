/*
 * Draws lines, shapes, text and pictures onto a Qt paint device, with pen, brushes, font, clip and
 * raster operation held as device state. Typically a drawing call first appends its action, in
 * logical coordinates, to the connected metafile, then converts to pixels, asks whether a banded
 * surface keeps those rows, prepares the shared painter with BeginOp and reports the touched
 * pixels through Changed. Recording therefore goes on while output is disabled. The painter lives
 * on across operations, so BeginOp has to set afresh whatever an earlier one may have left in it.
 */
#include "platform/sv/output_device.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/metafile_action.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/surface_bands.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace SV {

namespace {

// Device state that Push and Pop save and restore.
struct DeviceState
{
    Pen pen;
    Brush fill;
    Brush background;
    Font font;
    uint16_t rasterOp = ROP_OVERPAINT;
    // Tells whether clip is in force. Kept apart from the region itself, so that having no clip
    // differs from having an empty one, which hides everything.
    bool hasClip = false;
    // In logical coordinates. BeginOp converts it to pixels for each operation, so a changed map
    // mode also moves a clip that was set before.
    Region clip;
    MapMode mapMode;
};

QColor ToQColor(const Color& c)
{
    RGB8 v = c.GetRGB();
    return QColor(v.red, v.green, v.blue);
}

// Pixel and logical results are worked out in 64 bits and saturate here: 40000 becomes 32767
// instead of wrapping round to a negative coordinate.
short ClampShort(int64_t v)
{
    return static_cast<short>(std::clamp<int64_t>(v, -32768, 32767));
}

// a * b / c rounded half away from zero, in 64 bits.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    // A zero divisor gives 0 rather than a crash; AxisToLogic can get here with a scale whose
    // numerator is 0.
    if (c == 0) return 0;
    int64_t n = a * b;
    bool neg = (n < 0) != (c < 0);
    n = n < 0 ? -n : n;
    int64_t d = c < 0 ? -c : c;
    // Half the divisor is added to the magnitude and the sign put back afterwards, so both signs
    // round alike: 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives -4.
    int64_t q = (n + d / 2) / d;
    return neg ? -q : q;
}

// Size of one map unit as a fraction of an inch: inches = units * num / den.
struct UnitInch
{
    int64_t num;
    int64_t den;
};

// Metric units use 1 inch = 25.4 mm, written with whole numbers: a millimetre is 10/254 inch and a
// hundredth of one is 1/2540. A denominator of 0 marks pixel units, which the callers must test
// before they divide by it.
UnitInch UnitToInch(uint16_t unit)
{
    switch (unit) {
    case MAP_100TH_MM:
        return {1, 2540};
    case MAP_10TH_MM:
        return {1, 254};
    case MAP_MM:
        return {10, 254};
    case MAP_CM:
        return {100, 254};
    case MAP_1000TH_INCH:
        return {1, 1000};
    case MAP_100TH_INCH:
        return {1, 100};
    case MAP_10TH_INCH:
        return {1, 10};
    case MAP_INCH:
        return {1, 1};
    case MAP_POINT:
        return {1, 72};
    case MAP_TWIP:
        return {1, 1440};
    default:
        return {0, 0}; // pixels
    }
}

// Logical value to pixels along one axis: (v + origin) * scale * unit * dpi.
int64_t AxisToPixel(int64_t v, int64_t origin, const Fraction& scale, uint16_t unit, int dpi,
                    bool withOrigin)
{
    // The origin is in logical units, so it is added before scaling. Sizes pass withOrigin as
    // false, since a distance does not move with the origin.
    if (withOrigin) v += origin;
    UnitInch u = UnitToInch(unit);
    int64_t num = scale.GetNumerator();
    // The whole product is divided once at the end, so there is a single rounding. 1000 hundredths
    // of a millimetre at scale 1 and 96 dpi are 1000 * 96 / 2540 = 37.8, giving 38 pixels.
    int64_t den = scale.IsValid() ? scale.GetDenominator() : 1;
    if (u.den == 0) return MulDivRound(v, num, den);
    return MulDivRound(v, num * u.num * dpi, den * u.den);
}

// Whether the map mode takes a logical point to the pixel of the point plus
// the origin (pixel units at scale 1 on both axes): AxisToPixel multiplies
// and divides by the same number there.
bool IsPixelMap(const MapMode& m)
{
    // Any real length unit depends on the resolution and needs the full conversion, whatever its
    // scale.
    if (UnitToInch(m.GetMapUnit()).den != 0) return false;
    auto one = [](const Fraction& f) {
        const int64_t den = f.IsValid() ? f.GetDenominator() : 1;
        // Compares numerator with denominator instead of testing for 1, so an unreduced fraction
        // such as 3/3 would count as scale 1 too.
        return den != 0 && int64_t(f.GetNumerator()) == den;
    };
    return one(m.GetScaleX()) && one(m.GetScaleY());
}

// The inverse of AxisToPixel: the fraction is turned upside down and the origin subtracted last,
// because it is in logical units. Rounding makes the round trip inexact: 1000 hundredths of a
// millimetre give 38 pixels at 96 dpi, and 38 * 2540 / 96 comes back as 1005.
int64_t AxisToLogic(int64_t p, int64_t origin, const Fraction& scale, uint16_t unit, int dpi,
                    bool withOrigin)
{
    UnitInch u = UnitToInch(unit);
    int64_t num = scale.GetNumerator();
    int64_t den = scale.IsValid() ? scale.GetDenominator() : 1;
    int64_t v;
    if (u.den == 0)
        v = MulDivRound(p, den, num);
    else
        v = MulDivRound(p, den * u.den, num * u.num * dpi);
    if (withOrigin) v -= origin;
    return v;
}

// The Windows font names our resources and files use, resolved to the installed
// metric-compatible families; fontconfig handles the rest.
QString FamilyFor(const Font& font)
{
    QString name = font.GetName().ToQString();
    static const struct
    {
        const char* from;
        const char* to;
    } aliases[] = {
        {"Helv", "Liberation Sans"},        {"MS Sans Serif", "Liberation Sans"},
        {"System", "Liberation Sans"},      {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},   {"Tms Rmn", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},   {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},      {"Courier", "Liberation Mono"},
        {"Courier New", "Liberation Mono"}, {"Arial Narrow", "Liberation Sans Narrow"},
    };
    // The aliases are looked up first and without regard to case, so "ARIAL" is replaced as well.
    // A name not in the table goes to Qt unchanged.
    for (const auto& a : aliases)
        if (name.compare(QLatin1String(a.from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(a.to);
    if (!name.isEmpty()) return name;
    // Reached with an empty name only: the family decides, and for other families the pitch
    // chooses between the fixed and the proportional face.
    switch (font.GetFamily()) {
    case FAMILY_ROMAN:
        return QStringLiteral("Liberation Serif");
    case FAMILY_MODERN:
        return QStringLiteral("Liberation Mono");
    default:
        return font.GetPitch() == PITCH_FIXED ? QStringLiteral("Liberation Mono")
                                              : QStringLiteral("Liberation Sans");
    }
}

} // namespace

// What the device keeps besides the state that Push saves. Surface, resolution, metafile
// connection and the output switch stay outside DeviceState, so Pop does not bring them back.
struct OutputDevice::Impl
{
    uint16_t type = OUTDEV_VIRDEV;
    DeviceState st;
    std::vector<DeviceState> stack;
    // Not owned: the device paints on it but does not delete it. It has to outlive the painter,
    // which EndPainting or SetSurface ends.
    QPaintDevice* surface = nullptr;
    std::unique_ptr<QPainter> painter;
    bool outputEnabled = true;
    int dpiX = 96;
    int dpiY = 96;
    // Not owned either; null while nothing is being recorded.
    GDIMetaFile* meta = nullptr;
    // The mask of FillHatchQuickly, its painter (made on first use) and the
    // colour that marks the pixels of the latest fill.
    std::unique_ptr<QImage> hatchMask;
    // Declared after hatchMask on purpose: members are destroyed in reverse order, so the painter
    // goes before the image it paints on.
    std::unique_ptr<QPainter> hatchPainter;
    uint32_t hatchMark = 0;
};

OutputDevice::OutputDevice(uint16_t outDevType) : pImpl(std::make_unique<Impl>())
{
    pImpl->type = outDevType;
}

OutputDevice::~OutputDevice()
{
    // A recording still connected is stopped first, while the device state is whole, and only then
    // is the painter taken off the surface.
    if (pImpl->meta) pImpl->meta->Stop();
    EndPainting();
}

uint16_t OutputDevice::GetOutDevType() const
{
    return pImpl->type;
}

// ---------------------------------------------------------------------------
// State

Pen OutputDevice::ChangePen(const Pen& pen)
{
    // Records the new pen and returns the old one, so that a caller can put it back with a second
    // call. The other recorded Change methods work the same way, and putting a value back is
    // recorded as a further change.
    if (pImpl->meta) {
        MetaAction a(MetaAction::PEN);
        a.pen = pen;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return std::exchange(pImpl->st.pen, pen);
}
const Pen& OutputDevice::GetPen() const
{
    return pImpl->st.pen;
}

Brush OutputDevice::ChangeFillInBrush(const Brush& brush)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::FILL);
        a.brush = brush;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return std::exchange(pImpl->st.fill, brush);
}
const Brush& OutputDevice::GetFillInBrush() const
{
    return pImpl->st.fill;
}

Brush OutputDevice::ChangeBackgroundBrush(const Brush& brush)
{
    // No action is appended: the background brush serves Erase alone in this code, and Erase is
    // not recorded either.
    return std::exchange(pImpl->st.background, brush);
}
const Brush& OutputDevice::GetBackgroundBrush() const
{
    return pImpl->st.background;
}

Font OutputDevice::ChangeFont(const Font& font)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::FONT);
        a.font = font;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return std::exchange(pImpl->st.font, font);
}
const Font& OutputDevice::GetFont() const
{
    return pImpl->st.font;
}

uint16_t OutputDevice::ChangeRasterOp(uint16_t rasterOp)
{
    // Values above ROP_XOR fall back to plain overpainting, before recording, so the metafile gets
    // the value that is really in force.
    if (rasterOp > ROP_XOR) rasterOp = ROP_OVERPAINT;
    if (pImpl->meta) {
        MetaAction a(MetaAction::RASTEROP);
        a.value = rasterOp;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return std::exchange(pImpl->st.rasterOp, rasterOp);
}
uint16_t OutputDevice::GetRasterOp() const
{
    return pImpl->st.rasterOp;
}

Region OutputDevice::ChangeClipRegion(const Region& region)
{
    // Taken before the state changes, as it is the return value. GetClipRegion gives a null region
    // when there is no clip, and passing that back here switches clipping off again.
    Region old = GetClipRegion();
    // The null region means no clipping.
    pImpl->st.clip = region;
    pImpl->st.hasClip = !region.IsNull();
    if (pImpl->meta) {
        MetaAction a(MetaAction::CLIP);
        // The action holds its own shared copy, so later changes to the device's clip do not reach
        // what was recorded.
        a.region = std::make_shared<const Region>(region);
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return old;
}

Region OutputDevice::ChangeClipRegion()
{
    Region old = GetClipRegion();
    pImpl->st.clip = Region();
    pImpl->st.hasClip = false;
    if (pImpl->meta) MetaAppend(*pImpl->meta, MetaAction(MetaAction::NOCLIP));
    return old;
}

Region OutputDevice::IntersectClipRegion(const T_RECTANGLE<short>& rect)
{
    Region old = GetClipRegion();
    // With no clip in force the rectangle itself becomes the clip, since the intersection of
    // everything with it is just that rectangle.
    if (pImpl->st.hasClip) {
        pImpl->st.clip.Intersect(rect);
    } else {
        pImpl->st.clip = Region(rect);
        pImpl->st.hasClip = true;
    }
    if (pImpl->meta) {
        MetaAction a(MetaAction::INTERSECTCLIP);
        a.rect = rect;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    return old;
}

Region OutputDevice::GetClipRegion() const
{
    // Tests the flag rather than returning clip directly, so that no clipping reads as the null
    // region.
    return pImpl->st.hasClip ? pImpl->st.clip : Region();
}
bool OutputDevice::IsClipRegion() const
{
    return pImpl->st.hasClip;
}

MapMode OutputDevice::ChangeMapMode(const MapMode& mapMode)
{
    // Applies to later conversions, including that of a clip region already set, which is stored
    // in logical coordinates. Font pixel sizes follow it too, because DeviceQFont works them out
    // anew on each call.
    return std::exchange(pImpl->st.mapMode, mapMode);
}
const MapMode& OutputDevice::GetMapMode() const
{
    return pImpl->st.mapMode;
}

void OutputDevice::Push()
{
    // Saves the whole DeviceState by value: pen, both brushes, font, raster operation, clip and
    // map mode. Calls nest, and each Pop takes the latest copy.
    pImpl->stack.push_back(pImpl->st);
    if (pImpl->meta) MetaAppend(*pImpl->meta, MetaAction(MetaAction::PUSH));
}

void OutputDevice::Pop()
{
    // A Pop without a Push changes nothing and is not recorded either, so it puts no stray POP
    // action into the metafile.
    if (pImpl->stack.empty()) return;
    pImpl->st = pImpl->stack.back();
    pImpl->stack.pop_back();
    if (pImpl->meta) MetaAppend(*pImpl->meta, MetaAction(MetaAction::POP));
}

void OutputDevice::EnableOutput(bool enable)
{
    pImpl->outputEnabled = enable;
}
bool OutputDevice::IsOutputEnabled() const
{
    return pImpl->outputEnabled;
}

// ---------------------------------------------------------------------------
// Surface

void OutputDevice::SetSurface(QPaintDevice* surface)
{
    // The painter is bound to the old surface and must end before the pointer changes; GetPainter
    // begins a new one on the next use.
    EndPainting();
    pImpl->surface = surface;
}

QPaintDevice* OutputDevice::GetSurface() const
{
    return pImpl->surface;
}

void OutputDevice::EndPainting()
{
    if (pImpl->painter) {
        // A painter must be ended before its image may be used freely or destroyed. One that is
        // already inactive is just dropped.
        if (pImpl->painter->isActive()) pImpl->painter->end();
        pImpl->painter.reset();
    }
}

QPainter* OutputDevice::GetPainter()
{
    if (!pImpl->surface) return nullptr;
    if (!pImpl->painter) {
        auto p = std::make_unique<QPainter>();
        // On failure nothing is stored, so the next call tries again instead of finding a dead
        // painter.
        if (!p->begin(pImpl->surface)) return nullptr;
        pImpl->painter = std::move(p);
    }
    return pImpl->painter.get();
}

void OutputDevice::SetResolution(int32_t dpiX, int32_t dpiY)
{
    // At least 1, so that a zero or negative resolution cannot collapse every length to nothing or
    // turn it round.
    pImpl->dpiX = std::max(1, dpiX);
    pImpl->dpiY = std::max(1, dpiY);
}

void OutputDevice::SurfaceChanged(const QRect&) {}

void OutputDevice::SetConnectMetaFile(GDIMetaFile* metaFile)
{
    pImpl->meta = metaFile;
}
GDIMetaFile* OutputDevice::GetConnectMetaFile() const
{
    return pImpl->meta;
}

// ---------------------------------------------------------------------------
// Sizes and conversion

T_SIZE<short> OutputDevice::GetOutputSizePixel() const
{
    // Without a surface the size is 0 x 0. A side longer than 32767 pixels is reported as 32767,
    // the most a short holds.
    if (!pImpl->surface) return T_SIZE<short>(0, 0);
    return T_SIZE<short>(ClampShort(pImpl->surface->width()), ClampShort(pImpl->surface->height()));
}

T_SIZE<short> OutputDevice::GetOutputSize() const
{
    return PixelToLogic(GetOutputSizePixel());
}

T_SIZE<short> OutputDevice::GetResolution() const
{
    return T_SIZE<short>(ClampShort(pImpl->dpiX), ClampShort(pImpl->dpiY));
}

uint32_t OutputDevice::GetColorCount() const
{
    return 1u << 24;
}
uint16_t OutputDevice::GetBitCount() const
{
    return 24;
}

T_POINT<short> OutputDevice::LogicToPixel(const T_POINT<short>& pt) const
{
    return LogicToPixel(pt, pImpl->st.mapMode);
}
T_SIZE<short> OutputDevice::LogicToPixel(const T_SIZE<short>& size) const
{
    return LogicToPixel(size, pImpl->st.mapMode);
}
T_RECTANGLE<short> OutputDevice::LogicToPixel(const T_RECTANGLE<short>& rect) const
{
    return LogicToPixel(rect, pImpl->st.mapMode);
}

// Takes the map mode as an argument so that callers can convert under one that is not set on the
// device; the resolution is the device's in either case.
T_POINT<short> OutputDevice::LogicToPixel(const T_POINT<short>& pt, const MapMode& m) const
{
    const T_POINT<short>& o = m.GetOrigin();
    return T_POINT<short>(
        ClampShort(AxisToPixel(pt.X(), o.X(), m.GetScaleX(), m.GetMapUnit(), pImpl->dpiX, true)),
        ClampShort(AxisToPixel(pt.Y(), o.Y(), m.GetScaleY(), m.GetMapUnit(), pImpl->dpiY, true)));
}

T_SIZE<short> OutputDevice::LogicToPixel(const T_SIZE<short>& s, const MapMode& m) const
{
    return T_SIZE<short>(
        ClampShort(AxisToPixel(s.Width(), 0, m.GetScaleX(), m.GetMapUnit(), pImpl->dpiX, false)),
        ClampShort(AxisToPixel(s.Height(), 0, m.GetScaleY(), m.GetMapUnit(), pImpl->dpiY, false)));
}

T_RECTANGLE<short> OutputDevice::LogicToPixel(const T_RECTANGLE<short>& r, const MapMode& m) const
{
    T_POINT<short> tl = LogicToPixel(r.TopLeft(), m);
    // Starts with both far edges marked EMPTY and fills in just those that are real. The marker is
    // a special value, not a coordinate: scaling it would turn an empty rectangle into one with an
    // extent.
    T_RECTANGLE<short> out(tl.X(), tl.Y(), T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY);
    T_POINT<short> br = LogicToPixel(T_POINT<short>(r.Right(), r.Bottom()), m);
    if (r.Right() != T_RECTANGLE<short>::EMPTY) out.Right() = br.X();
    if (r.Bottom() != T_RECTANGLE<short>::EMPTY) out.Bottom() = br.Y();
    return out;
}

T_SIZE<short> OutputDevice::LogicToPixel(const T_SIZE<short>& size, uint16_t mapUnit) const
{
    // Uses a map mode made from the unit alone, so the device's own origin and scale do not enter;
    // the resolution still does.
    return LogicToPixel(size, MapMode(static_cast<MapUnit>(mapUnit)));
}

T_POINT<short> OutputDevice::PixelToLogic(const T_POINT<short>& pt) const
{
    return PixelToLogic(pt, pImpl->st.mapMode);
}
T_SIZE<short> OutputDevice::PixelToLogic(const T_SIZE<short>& size) const
{
    return PixelToLogic(size, pImpl->st.mapMode);
}
T_RECTANGLE<short> OutputDevice::PixelToLogic(const T_RECTANGLE<short>& rect) const
{
    return PixelToLogic(rect, pImpl->st.mapMode);
}

T_POINT<short> OutputDevice::PixelToLogic(const T_POINT<short>& pt, const MapMode& m) const
{
    const T_POINT<short>& o = m.GetOrigin();
    return T_POINT<short>(
        ClampShort(AxisToLogic(pt.X(), o.X(), m.GetScaleX(), m.GetMapUnit(), pImpl->dpiX, true)),
        ClampShort(AxisToLogic(pt.Y(), o.Y(), m.GetScaleY(), m.GetMapUnit(), pImpl->dpiY, true)));
}

T_SIZE<short> OutputDevice::PixelToLogic(const T_SIZE<short>& s, const MapMode& m) const
{
    return T_SIZE<short>(
        ClampShort(AxisToLogic(s.Width(), 0, m.GetScaleX(), m.GetMapUnit(), pImpl->dpiX, false)),
        ClampShort(AxisToLogic(s.Height(), 0, m.GetScaleY(), m.GetMapUnit(), pImpl->dpiY, false)));
}

T_RECTANGLE<short> OutputDevice::PixelToLogic(const T_RECTANGLE<short>& r, const MapMode& m) const
{
    T_POINT<short> tl = PixelToLogic(r.TopLeft(), m);
    // As in LogicToPixel, an EMPTY edge is carried over as the marker and not converted.
    T_RECTANGLE<short> out(tl.X(), tl.Y(), T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY);
    T_POINT<short> br = PixelToLogic(T_POINT<short>(r.Right(), r.Bottom()), m);
    if (r.Right() != T_RECTANGLE<short>::EMPTY) out.Right() = br.X();
    if (r.Bottom() != T_RECTANGLE<short>::EMPTY) out.Bottom() = br.Y();
    return out;
}

T_SIZE<short> OutputDevice::PixelToLogic(const T_SIZE<short>& size, uint16_t mapUnit) const
{
    return PixelToLogic(size, MapMode(static_cast<MapUnit>(mapUnit)));
}

// ---------------------------------------------------------------------------
// Fonts

namespace {

// The Qt font of an SV font whose height is given in device pixels.
QFont MakeQFont(const Font& font, int pixelHeight, bool antialias)
{
    QFont f(FamilyFor(font));
    // The caller has already converted the height to device pixels, so it is given to Qt in pixels
    // and not in points, which would apply a resolution a second time.
    f.setPixelSize(std::max(1, pixelHeight));
    switch (font.GetWeight()) {
    case WEIGHT_BOLD:
        f.setWeight(QFont::Bold);
        break;
    case WEIGHT_LIGHT:
        f.setWeight(QFont::Light);
        break;
    default:
        f.setWeight(QFont::Normal);
        break;
    }
    f.setItalic(font.IsItalic());
    f.setUnderline(font.GetUnderline() != UNDERLINE_NONE);
    f.setStrikeOut(font.GetStrikeout() != STRIKEOUT_NONE);
    if (font.GetPitch() == PITCH_FIXED) f.setFixedPitch(true);
    // Without kerning a character's advance does not depend on its neighbours. CharAdvances relies
    // on that when it measures the characters one at a time and adds the results.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (!antialias) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace

namespace detail_od {
// Pixel height of the device font: the font's height in logical units, or
// 12 points when it has none.
int FontPixelHeight(const OutputDevice& dev, const Font& font)
{
    short h = font.GetSize().Height();
    // Points are 1/72 inch, so at 96 dpi a font without a height gets 96 * 12 / 72 = 16 pixels.
    if (h == 0) return std::max(1, dev.GetResolution().Height() * 12 / 72);
    // The sign of the height is dropped, so -10 and 10 give the same size here.
    int px = dev.LogicToPixel(T_SIZE<short>(0, static_cast<short>(h < 0 ? -h : h))).Height();
    return std::max(1, px);
}

// The wanted average character width in pixels. A result of 0 asks DeviceQFont for the font's
// natural width.
int FontPixelWidth(const OutputDevice& dev, const Font& font)
{
    short w = font.GetSize().Width();
    if (w <= 0) return 0;
    return dev.LogicToPixel(T_SIZE<short>(w, 0)).Width();
}

QFont DeviceQFont(const OutputDevice& dev, const Font& font, bool antialias)
{
    // The sizes are worked out in pixels before the lookup and form part of its key, so a new map
    // mode or resolution leads to another entry and not to a font of the wrong size.
    const int h = FontPixelHeight(dev, font);
    const int w = FontPixelWidth(dev, font);
    // The last few fonts made are kept: labels drawn one after the other
    // (measured in one font, drawn in another) share them and their
    // resolved glyphs rather than each resolving its own (drawing runs on
    // the GUI thread alone). Kept past the application's end, never
    // destroyed; under a later application fonts are made each time.
    struct Made
    {
        Font font;
        // -1 marks an entry not yet filled. FontPixelHeight returns at least 1, so such an entry
        // cannot match.
        int height = -1, width = -1;
        bool antialias = false;
        QFont made;
    };
    struct Kept
    {
        const void* app = nullptr;
        std::array<Made, 4> fonts;
        size_t next = 0;
    };
    static Kept& kept = *new Kept;
    const void* app = QCoreApplication::instance();
    if (kept.app == app)
        for (const Made& m : kept.fonts)
            if (m.height == h && m.width == w && m.antialias == antialias && m.font == font)
                return m.made;
    QFont f = MakeQFont(font, h, antialias);
    if (w > 0) {
        QFontMetrics fm(f);
        // Measured before any stretch is set, so the wanted width is a percentage of the natural
        // one: 12 pixels wanted with an average of 8 give 150. The clamp keeps to the range Qt
        // takes for a stretch.
        int avg = fm.averageCharWidth();
        if (avg > 0) f.setStretch(std::clamp(w * 100 / avg, 1, 4000));
    }
    if (kept.app && kept.app != app) return f;
    kept.app = app;
    // The four entries are overwritten in turn, the one filled longest ago first; a hit does not
    // move an entry back in that order.
    Made& m = kept.fonts[kept.next];
    kept.next = (kept.next + 1) % kept.fonts.size();
    m.font = font;
    m.height = h;
    m.width = w;
    m.antialias = antialias;
    m.made = f;
    return f;
}
} // namespace detail_od

using detail_od::DeviceQFont;

namespace {
// Text is laid out as GDI does: each character advances by its own whole
// number of pixels, so a text is as wide as the sum of its characters.
std::vector<int> CharAdvances(const QFontMetrics& fm, const QString& text)
{
    std::vector<int> adv;
    adv.reserve(static_cast<size_t>(text.size()));
    // Steps through UTF-16 units, so the result has one entry per unit of the string. DrawTextImpl
    // and DrawText depend on that match between indexes.
    for (QChar c : text)
        adv.push_back(fm.horizontalAdvance(c));
    return adv;
}

int TextWidthPixels(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (int a : CharAdvances(fm, text))
        w += a;
    return w;
}
} // namespace

T_SIZE<short> OutputDevice::GetTextSize(const String& text, uint16_t index, uint16_t len) const
{
    // Measured with the antialiased font whatever the raster operation is, and by the same sum of
    // single advances that DrawTextImpl uses to place characters, so the width fits the drawn
    // line.
    QFontMetrics fm(DeviceQFont(*this, pImpl->st.font, true));
    int w = TextWidthPixels(fm, text.Copy(index, len).ToQString());
    // The size is found in whole pixels and converted to logical units last, with one rounding for
    // the whole text instead of one per character.
    return PixelToLogic(T_SIZE<short>(ClampShort(w), ClampShort(fm.height())));
}

int32_t OutputDevice::GetTextWidth(const String& text, uint16_t index, uint16_t len) const
{
    return GetTextSize(text, index, len).Width();
}

int32_t OutputDevice::GetTextHeight() const
{
    QFontMetrics fm(DeviceQFont(*this, pImpl->st.font, true));
    return PixelToLogic(T_SIZE<short>(0, ClampShort(fm.height()))).Height();
}

FontMetric OutputDevice::GetFontMetric() const
{
    return GetFontMetric(pImpl->st.font);
}

FontMetric OutputDevice::GetFontMetric(const Font& font) const
{
    int px = detail_od::FontPixelHeight(*this, font);
    QFontMetrics fm(DeviceQFont(*this, font, true));
    auto toLogicH = [this](int v) {
        return static_cast<int32_t>(PixelToLogic(T_SIZE<short>(0, ClampShort(v))).Height());
    };
    auto toLogicW = [this](int v) {
        return static_cast<int32_t>(PixelToLogic(T_SIZE<short>(ClampShort(v), 0)).Width());
    };
    int ascent = fm.ascent(), descent = fm.descent();
    // The part of the line height that goes beyond the font's nominal height, not below 0. With a
    // 16 pixel font of ascent 15 and descent 4 it is 15 + 4 - 16 = 3.
    int leading = std::max(0, ascent + descent - px);
    // The line height is converted from the pixel sum, not added up from the converted ascent and
    // descent, so rounding may leave it one unit away from their sum.
    return FontMetric(toLogicH(ascent), toLogicH(descent), toLogicH(leading),
                      toLogicH(ascent + descent), toLogicW(fm.averageCharWidth()));
}

namespace {
const QStringList& DeviceFamilies()
{
    static QStringList families;
    // Filled on the first call after a QGuiApplication exists. Before that the list stays empty
    // and a later call tries again; once filled it is kept, so fonts installed later do not show
    // up.
    if (families.isEmpty() && QGuiApplication::instance()) {
        families = QFontDatabase::families();
        families.removeDuplicates();
    }
    return families;
}
} // namespace

uint16_t OutputDevice::GetDevFontCount() const
{
    return static_cast<uint16_t>(std::min<qsizetype>(DeviceFamilies().size(), 0xFFFF));
}

Font OutputDevice::GetDevFont(uint16_t index) const
{
    const QStringList& families = DeviceFamilies();
    // An index past the end gives a default font, so a caller need not have asked for the count
    // just before.
    if (index >= families.size()) return Font();
    const QString& name = families[index];
    Font f(String::FromQString(name), T_SIZE<short>(0, 0));
    bool fixed = QFontDatabase::isFixedPitch(name);
    f.ChangePitch(fixed ? PITCH_FIXED : PITCH_VARIABLE);
    // The family is guessed from pitch and name: fixed pitch counts as modern, "Liberation Serif"
    // as roman, and "MS Sans Serif" as swiss because it also holds "Sans".
    if (fixed)
        f.ChangeFamily(FAMILY_MODERN);
    else if (name.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
             !name.contains(QLatin1String("Sans"), Qt::CaseInsensitive))
        f.ChangeFamily(FAMILY_ROMAN);
    else
        f.ChangeFamily(FAMILY_SWISS);
    return f;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

QPoint ToQPoint(const T_POINT<short>& p)
{
    return QPoint(p.X(), p.Y());
}

MetaAction PolyAction(MetaAction::Kind kind, const Polygon& poly)
{
    MetaAction a(kind);
    a.points.reserve(poly.GetSize());
    for (uint16_t i = 0; i < poly.GetSize(); ++i)
        a.points.push_back(poly.GetPoint(i));
    return a;
}

// An inclusive pixel rectangle with left <= right and top <= bottom; false
// when the logical rectangle is empty.
// Whether an operation within the pixel box (grown by the margin) can
// change a pixel the surface keeps: a banded surface keeps one band.
bool Reaches(const QPaintDevice* surface, const QRect& box, int margin)
{
    // Top and bottom alone are compared, as a band is a run of full-width rows. The margin lets in
    // a shape whose wide outline reaches the band from outside it.
    return SurfaceBands::Meets(surface, box.top() - margin, box.bottom() + margin);
}

// Both edges are inclusive, so left 2 and right 5 give a QRect of width 4. Justify runs after the
// conversion, because a map mode with a negative scale can swap edges that were in order. On
// false, out is left as it was.
bool PixelRect(const OutputDevice& dev, const T_RECTANGLE<short>& logic, QRect& out)
{
    if (logic.IsEmpty()) return false;
    T_RECTANGLE<short> r = dev.LogicToPixel(logic);
    r.Justify();
    out = QRect(QPoint(r.Left(), r.Top()), QPoint(r.Right(), r.Bottom()));
    return true;
}

} // namespace

// Prepares the painter for one operation: composition for the raster
// operation, clip, no antialiasing and lossless images (pixels must come
// out exactly).
QPainter* OutputDevice::BeginOp()
{
    // A null result means there is nothing to draw on: output is disabled, no surface is set or
    // the painter could not begin. Callers then return at once.
    if (!pImpl->outputEnabled) return nullptr;
    QPainter* p = GetPainter();
    if (!p) return nullptr;
    p->setRenderHint(QPainter::Antialiasing, false);
    // Text edges are smoothed only when overpainting; DrawTextImpl chooses its font by the same
    // test, so hint and font agree.
    p->setRenderHint(QPainter::TextAntialiasing, pImpl->st.rasterOp == ROP_OVERPAINT);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Measurement images keep their pixels in a PDF: Qt stores images drawn
    // into one as JPEG unless asked for a lossless form.
    p->setRenderHint(QPainter::LosslessImageRendering, true);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Bitwise raster operations are used on images alone. Printers and other paint devices keep
    // normal composition, and OpColor then decides what is seen.
    bool raster = pImpl->type != OUTDEV_PRINTER && pImpl->surface->devType() == QInternal::Image;
    if (raster) {
        // Zero and one need no mode of their own here: OpColor turns the paint black or white and
        // it is laid over as usual.
        if (pImpl->st.rasterOp == ROP_INVERT) mode = QPainter::RasterOp_NotDestination;
        if (pImpl->st.rasterOp == ROP_XOR) mode = QPainter::RasterOp_SourceXorDestination;
    }
    p->setCompositionMode(mode);
    int bandTop = 0, bandRows = 0;
    if (SurfaceBands::Find(pImpl->surface, bandTop, bandRows)) {
        // A banded surface: only the band's rows may be drawn. The clip's
        // bounds stay those of the whole surface (or of the own clip) by
        // their corner pixels, which fall into memory that is dropped
        // unless the band holds them: the painter clips lines to those
        // bounds, and a line clipped elsewhere would take other pixels.
        const QRect all(0, 0, pImpl->surface->width(), pImpl->surface->height());
        const QRegion own = pImpl->st.hasClip ? RegionToPixels(pImpl->st.clip) : QRegion(all);
        const QRect keep(0, bandTop, all.width(), bandRows);
        QRegion clip = own & keep;
        // For a surface of 1000 x 3000 with a band of rows 1000 to 1499 and no clip of its own,
        // the bounds' corners (0, 0) and (999, 2999) lie outside the band, and each is added as a
        // region of one pixel.
        const QRect bounds = own.boundingRect();
        if (!bounds.isEmpty())
            for (const QPoint& c : {bounds.topLeft(), bounds.bottomRight()})
                if (!keep.contains(c)) clip += QRect(c, QSize(1, 1));
        p->setClipRegion(clip);
    } else if (pImpl->st.hasClip) {
        p->setClipRegion(RegionToPixels(pImpl->st.clip));
    } else {
        // The painter is shared by successive operations, so a clip left from an earlier one has
        // to be switched off explicitly.
        p->setClipping(false);
    }
    return p;
}

// The colour a pen or brush paints with under the raster operation.
QColor OutputDevice::OpColor(const Color& c) const
{
    // A printer is treated as overpainting whatever operation is set, in line with BeginOp, which
    // gives it normal composition.
    switch (pImpl->type == OUTDEV_PRINTER ? ROP_OVERPAINT : pImpl->st.rasterOp) {
    case ROP_ZERO:
        return QColor(0, 0, 0);
    case ROP_ONE:
        return QColor(255, 255, 255);
    case ROP_INVERT:
        // On an image the inverting mode looks at the destination alone, so the colour returned
        // here has no effect on the result.
        return QColor(255, 255, 255);
    default:
        return ToQColor(c);
    }
}

QPen OutputDevice::MakeQPen() const
{
    const Pen& pen = pImpl->st.pen;
    if (pen.GetStyle() == PEN_NULL) return QPen(Qt::NoPen);
    QPen qp(OpColor(pen.GetColor()));
    int w = pen.GetWidth();
    // Width 0 and the cosmetic flag give a line of one device pixel. Wider pens use their width as
    // a pixel count: it does not pass through LogicToPixel.
    qp.setWidth(w <= 1 ? 0 : w);
    qp.setCosmetic(w <= 1);
    qp.setCapStyle(Qt::SquareCap);
    qp.setJoinStyle(Qt::MiterJoin);
    switch (pen.GetStyle()) {
    case PEN_DOT:
        qp.setStyle(Qt::DotLine);
        break;
    case PEN_DASH:
        qp.setStyle(Qt::DashLine);
        break;
    case PEN_DASHDOT:
        qp.setStyle(Qt::DashDotLine);
        break;
    case PEN_DASHDOTDOT:
        qp.setStyle(Qt::DashDotDotLine);
        break;
    default:
        qp.setStyle(Qt::SolidLine);
        break;
    }
    return qp;
}

QBrush OutputDevice::MakeQBrush(const Brush& b) const
{
    // A null brush returns before a colour is worked out. DrawRect tests the result's style to
    // skip the fill altogether.
    if (b.GetStyle() == BRUSH_NULL) return QBrush(Qt::NoBrush);
    QColor c = OpColor(b.GetColor());
    switch (b.GetStyle()) {
    case BRUSH_HORZ:
        return QBrush(c, Qt::HorPattern);
    case BRUSH_VERT:
        return QBrush(c, Qt::VerPattern);
    case BRUSH_CROSS:
        return QBrush(c, Qt::CrossPattern);
    case BRUSH_DIAGCROSS:
        return QBrush(c, Qt::DiagCrossPattern);
    case BRUSH_UPDIAG:
        return QBrush(c, Qt::BDiagPattern);
    case BRUSH_DOWNDIAG:
        return QBrush(c, Qt::FDiagPattern);
    default:
        return QBrush(c, Qt::SolidPattern);
    }
}

// Hatched brushes that are not transparent paint their fill colour first.
void OutputDevice::FillBackForHatch(QPainter* p, const QPainterPath& path) const
{
    // Qt paints just the lines of a pattern and leaves the gaps alone, so an opaque hatch needs
    // its gaps filled beforehand. The test relies on the hatch styles being numbered above
    // BRUSH_SOLID.
    const Brush& b = pImpl->st.fill;
    if (b.GetStyle() > BRUSH_SOLID && !b.IsTransparent())
        p->fillPath(path, QBrush(OpColor(b.GetFillColor())));
}

bool OutputDevice::IsThinSolidPen() const
{
    // Such pens touch exactly one pixel across, which is what lets DrawRect and DrawLines use
    // their own exact methods.
    const Pen& pen = pImpl->st.pen;
    return pen.GetStyle() == PEN_SOLID && pen.GetWidth() <= 1;
}

void OutputDevice::Changed(const QRect& r)
{
    if (!pImpl->surface) return;
    // Shapes may reach past the surface, so the rectangle is cut to it first, and a change wholly
    // outside is not reported.
    QRect c = r.intersected(QRect(0, 0, pImpl->surface->width(), pImpl->surface->height()));
    if (!c.isEmpty()) SurfaceChanged(c);
}

void OutputDevice::DrawPixel(const T_POINT<short>& pt, const Color& color)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::PIXEL);
        a.p1 = pt;
        a.color = color;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPoint q = ToQPoint(LogicToPixel(pt));
    if (!Reaches(pImpl->surface, QRect(q, QSize(1, 1)), 0)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    // A pixel of a given colour ignores the raster operation.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Takes the colour through ToQColor, not OpColor, which would replace it under the zero, one
    // and invert operations.
    p->fillRect(QRect(q, QSize(1, 1)), ToQColor(color));
    Changed(QRect(q, QSize(1, 1)));
}

void OutputDevice::DrawPoint(const T_POINT<short>& pt)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::POINT);
        a.p1 = pt;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPoint q = ToQPoint(LogicToPixel(pt));
    if (!Reaches(pImpl->surface, QRect(q, QSize(1, 1)), 0)) return;
    QPainter* p = BeginOp();
    // A point has the pen's colour but not its width: one pixel is filled, and a null pen leaves
    // nothing.
    if (!p || pImpl->st.pen.GetStyle() == PEN_NULL) return;
    p->fillRect(QRect(q, QSize(1, 1)), OpColor(pImpl->st.pen.GetColor()));
    Changed(QRect(q, QSize(1, 1)));
}

void OutputDevice::DrawLine(const T_POINT<short>& start, const T_POINT<short>& end)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::LINE);
        a.p1 = start;
        a.p2 = end;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPoint a = ToQPoint(LogicToPixel(start)), b = ToQPoint(LogicToPixel(end));
    // The line itself may miss the band while its width or square caps still reach into it, hence
    // the pen width plus some slack.
    const int margin = pImpl->st.pen.GetWidth() + 2;
    if (!Reaches(pImpl->surface, QRect(a, b).normalized(), margin)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    p->setPen(MakeQPen());
    p->setBrush(Qt::NoBrush);
    if (a == b)
        p->drawPoint(a);
    else
        p->drawLine(a, b);
    int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    // Growing the rectangle covers the pen's width and also makes up for normalized, which loses a
    // pixel at swapped corners. From x 10 to x 4 it gives 5 to 9, and growing by 1 gives 4 to 10.
    Changed(QRect(a, b).normalized().adjusted(-w, -w, w, w));
}

void OutputDevice::DrawLines(const T_POINT<short>* ends, uint32_t count)
{
    // ends holds 2 * count points, start and end of each line in turn.
    if (!ends || count == 0) return;
    // Other pens (wide, dashed) go line by line: the painter may stroke a
    // run of them as one path.
    if (!IsThinSolidPen()) {
        for (uint32_t i = 0; i < count; ++i)
            DrawLine(ends[2 * i], ends[2 * i + 1]);
        return;
    }
    // Recorded in the same form as by DrawLine, one LINE action per line, so a replay cannot tell
    // the two apart. This comes before any test of the surface, so lines outside the band are
    // recorded too.
    if (pImpl->meta)
        for (uint32_t i = 0; i < count; ++i) {
            MetaAction a(MetaAction::LINE);
            a.p1 = ends[2 * i];
            a.p2 = ends[2 * i + 1];
            MetaAppend(*pImpl->meta, std::move(a));
        }
    // Stays null until a line reaches the band, so a call whose lines all miss it sets up no
    // painter.
    QPainter* p = nullptr;
    std::vector<QLine> run;
    run.reserve(std::min<uint32_t>(count, 4096));
    // Hands the collected slanting lines to the painter in one call. Callers in the loop run it
    // only after p has been set.
    auto flush = [&] {
        if (!run.empty()) p->drawLines(run.data(), int(run.size()));
        run.clear();
    };
    // Lines along a row or a column of an opaque pen over a plain raster
    // image are written straight into its rows: the painter's pixels (both
    // ends included), without its set-up per line.
    uchar* rows = nullptr;
    qsizetype stride = 0;
    QRect inside;
    QRgb ink = 0;
    auto quickTarget = [&] {
        // Any condition that fails returns with rows still null, and the loop then sends all lines
        // through the painter. Other raster operations are excluded because direct writing
        // replaces pixels and cannot combine them.
        if (pImpl->st.rasterOp != ROP_OVERPAINT || pImpl->type == OUTDEV_PRINTER ||
            pImpl->surface->devType() != QInternal::Image)
            return;
        auto* surface = static_cast<QImage*>(pImpl->surface);
        const QImage::Format format = surface->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
            format != QImage::Format_ARGB32_Premultiplied)
            return;
        // Writing into a shared image would detach it from the painter.
        int bandTop = 0, bandRows = 0;
        if (!surface->isDetached() || SurfaceBands::Find(pImpl->surface, bandTop, bandRows) ||
            !p->transform().isIdentity())
            return;
        const QColor colour = OpColor(pImpl->st.pen.GetColor());
        // With full alpha the plain and the premultiplied formats hold the same value, so one ink
        // serves all three.
        if (colour.alpha() != 255) return;
        inside = surface->rect();
        if (p->hasClipping()) {
            const QRegion clip = p->clipRegion();
            // Direct writing can honour a single rectangle by cutting each line to it. A clip of
            // several pieces is left to the painter.
            if (clip.rectCount() != 1) return;
            inside &= clip.boundingRect();
        }
        ink = colour.rgba();
        stride = surface->bytesPerLine();
        rows = surface->bits();
    };
    auto quickLine = [&](const QPoint& a, const QPoint& b) {
        // Not QRect::normalized, which moves swapped corners one pixel in.
        const QRect line = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))) &
                           inside;
        if (line.isEmpty()) return;
        // After the cut the line is one pixel high or one pixel wide. A row is filled in one go; a
        // column steps down by the image's stride in bytes, at 4 bytes per pixel.
        if (line.height() == 1) {
            auto* row = reinterpret_cast<QRgb*>(rows + line.top() * stride);
            std::fill(row + line.left(), row + line.right() + 1, ink);
        } else {
            uchar* at = rows + line.top() * stride + qsizetype(line.left()) * 4;
            for (int y = line.top(); y <= line.bottom(); ++y, at += stride)
                *reinterpret_cast<QRgb*>(at) = ink;
        }
    };
    const int margin = pImpl->st.pen.GetWidth() + 2;
    const int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    // In pixel units at scale 1 a point's pixel is the point moved by the
    // origin (LogicToPixel without its divisions).
    const MapMode& map = pImpl->st.mapMode;
    // Worked out once before the loop, so that in the common pixel case each point costs an
    // addition and a clamp and no division.
    const bool pixelMap = IsPixelMap(map);
    const int64_t ox = map.GetOrigin().X(), oy = map.GetOrigin().Y();
    auto pixel = [&](const T_POINT<short>& q) {
        return pixelMap ? QPoint(ClampShort(q.X() + ox), ClampShort(q.Y() + oy))
                        : ToQPoint(LogicToPixel(q));
    };
    // One change reported for all the lines: the rectangle around them.
    QRect changed;
    for (uint32_t i = 0; i < count; ++i) {
        const QPoint a = pixel(ends[2 * i]);
        const QPoint b = pixel(ends[2 * i + 1]);
        const QRect box = QRect(a, b).normalized();
        // A line missing the band is left out before the painter is set up, and does not enter the
        // changed rectangle either.
        if (!Reaches(pImpl->surface, box, margin)) continue;
        if (!p) {
            p = BeginOp();
            if (!p) return;
            p->setPen(MakeQPen());
            p->setBrush(Qt::NoBrush);
            // Has to follow BeginOp, since it reads the clip and transform which that call leaves
            // in the painter.
            quickTarget();
        }
        if (a == b) {
            // The run collected so far goes out first, so lines reach the surface in the order
            // given.
            flush();
            p->drawPoint(a);
        } else if (rows && (a.x() == b.x() || a.y() == b.y())) {
            flush();
            quickLine(a, b);
        } else {
            run.emplace_back(a, b);
            // The limit matches the space reserved at most, so run does not grow beyond it however
            // many lines come in.
            if (run.size() >= 4096) flush();
        }
        changed |= box.adjusted(-w, -w, w, w);
    }
    // No painter means that no line reached the surface, so there is nothing to flush or report.
    if (!p) return;
    flush();
    Changed(changed);
}

void OutputDevice::DrawRect(const T_RECTANGLE<short>& rect)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::RECT);
        a.rect = rect;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QRect r;
    if (!PixelRect(*this, rect, r)) return;
    if (!Reaches(pImpl->surface, r, pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    const Pen& pen = pImpl->st.pen;
    QBrush fill = MakeQBrush(pImpl->st.fill);
    if (IsThinSolidPen()) {
        // Outline and fill cover every pixel once, so that XOR and invert
        // drawing undo themselves when repeated.
        QColor pc = OpColor(pen.GetColor());
        // What the one pixel outline leaves free. A rectangle up to two pixels wide or high has no
        // inside, and isValid then skips the fill.
        QRect inner = r.adjusted(1, 1, -1, -1);
        if (fill.style() != Qt::NoBrush && inner.isValid()) {
            QPainterPath path;
            path.addRect(inner);
            FillBackForHatch(p, path);
            p->fillRect(inner, fill);
        }
        // The top and bottom rows take the corners and the side columns leave them out. For 4 x 3
        // pixels that is 4 + 4 + 1 + 1 outline pixels and 2 x 1 inside, 12 in all, each painted
        // once; the height and width tests avoid painting a row or column twice.
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), pc);
        if (r.height() > 1) p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pc);
        if (r.height() > 2) {
            p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), pc);
            if (r.width() > 1) p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), pc);
        }
    } else {
        if (fill.style() != Qt::NoBrush) {
            QPainterPath path;
            path.addRect(r);
            FillBackForHatch(p, path);
            p->fillRect(r, fill);
        }
        if (pen.GetStyle() != PEN_NULL) {
            p->setPen(MakeQPen());
            p->setBrush(Qt::NoBrush);
            // A Qt outline ends one pixel right of and below the size given, so the size is
            // reduced by one to end on the inclusive edges.
            p->drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
        }
    }
    int w = std::max<int>(1, pen.GetWidth());
    Changed(r.adjusted(-w, -w, w, w));
}

void OutputDevice::DrawRect(const T_RECTANGLE<short>& rect, uint16_t horzRound, uint16_t vertRound)
{
    // Without rounding the plain form does the work, including the recording; returning before the
    // block below keeps the rectangle from being recorded twice.
    if (horzRound == 0 && vertRound == 0) {
        DrawRect(rect);
        return;
    }
    if (pImpl->meta) {
        MetaAction a(MetaAction::RECT);
        a.rect = rect;
        a.round1 = horzRound;
        a.round2 = vertRound;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QRect r;
    if (!PixelRect(*this, rect, r)) return;
    if (!Reaches(pImpl->surface, r, pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    T_SIZE<short> round =
        LogicToPixel(T_SIZE<short>(static_cast<short>(horzRound), static_cast<short>(vertRound)));
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPainterPath path;
    // The rounding values span the whole corner ellipse, while Qt wants its radii, so they are
    // halved: 10 pixels give a radius of 5.
    path.addRoundedRect(box, round.Width() / 2.0, round.Height() / 2.0);
    FillBackForHatch(p, path);
    p->setPen(MakeQPen());
    p->setBrush(MakeQBrush(pImpl->st.fill));
    p->drawPath(path);
    Changed(r.adjusted(-2, -2, 2, 2));
}

void OutputDevice::DrawEllipse(const T_RECTANGLE<short>& rect)
{
    if (pImpl->meta) {
        MetaAction a(MetaAction::ELLIPSE);
        a.rect = rect;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QRect r;
    if (!PixelRect(*this, rect, r)) return;
    if (!Reaches(pImpl->surface, r, pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    // One less in each direction, because the outline adds a pixel on the right and below. Without
    // it the ellipse would leave the inclusive rectangle.
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    QPainterPath path;
    path.addEllipse(box);
    FillBackForHatch(p, path);
    p->setPen(MakeQPen());
    p->setBrush(MakeQBrush(pImpl->st.fill));
    p->drawEllipse(box);
    int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    Changed(r.adjusted(-w, -w, w, w));
}

namespace {
// Angle in degrees (counter-clockwise from the positive x axis, as seen on
// the screen) of the point on the ellipse in box that lies on the ray from the
// centre through p. Qt measures ellipse angles on the circle the ellipse is
// stretched from, so the point is first scaled by the radii.
double EllipseAngle(const QRectF& box, const QPoint& p)
{
    // The lower limit of 0.5 keeps the divisions defined when the box is a single pixel wide or
    // high.
    double rx = std::max(box.width() / 2.0, 0.5), ry = std::max(box.height() / 2.0, 0.5);
    double dx = (p.x() - box.center().x()) / rx;
    // Screen y grows downwards, hence the minus sign. In a box of 200 x 100 centred on (100, 50)
    // the point (200, 0) gives dx = 1 and dy = 1, so 45 degrees, although the ray itself is
    // flatter.
    double dy = -(p.y() - box.center().y()) / ry;
    // The centre has no direction, so angle 0 is chosen.
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy, dx) * 180.0 / M_PI;
}
} // namespace

// kind is 0 for an arc, 1 for a pie and 2 for a chord. start and end need not lie on the curve:
// just the rays from the centre through them count.
void OutputDevice::DrawArcShape(int kind, const T_RECTANGLE<short>& rect,
                                const T_POINT<short>& start, const T_POINT<short>& end)
{
    if (pImpl->meta) {
        MetaAction a(kind == 0 ? MetaAction::ARC : kind == 1 ? MetaAction::PIE : MetaAction::CHORD);
        a.rect = rect;
        a.p1 = start;
        a.p2 = end;
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QRect r;
    if (!PixelRect(*this, rect, r)) return;
    if (!Reaches(pImpl->surface, r, pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    QRectF box(r.left(), r.top(), r.width() - 1, r.height() - 1);
    double a0 = EllipseAngle(box, ToQPoint(LogicToPixel(start)));
    double a1 = EllipseAngle(box, ToQPoint(LogicToPixel(end)));
    // Counter-clockwise from start to end; equal ends give the whole curve.
    double span = a1 - a0;
    // Both angles come from atan2, so one turn added is enough. From 90 to 0 degrees the
    // difference of -90 becomes 270, the long way round counter-clockwise.
    while (span <= 0)
        span += 360.0;
    // Qt's arc calls take sixteenths of a degree, so 45 degrees become 720. The path calls below
    // take plain degrees.
    int qa0 = static_cast<int>(std::lround(a0 * 16)),
        qspan = static_cast<int>(std::lround(span * 16));
    p->setPen(MakeQPen());
    if (kind == 0) {
        p->setBrush(Qt::NoBrush);
        p->drawArc(box, qa0, qspan);
    } else {
        // This path serves to paint the background of an opaque hatch, so it has to enclose the
        // same area as drawPie or drawChord.
        QPainterPath path;
        if (kind == 1) path.moveTo(box.center());
        path.arcMoveTo(box, a0);
        if (kind == 1) {
            path = QPainterPath();
            path.moveTo(box.center());
            path.arcTo(box, a0, span);
            path.closeSubpath();
        } else {
            // Starts on the curve, where arcMoveTo has put the pen, so closing the path gives the
            // straight side of the chord.
            path.arcTo(box, a0, span);
            path.closeSubpath();
        }
        FillBackForHatch(p, path);
        p->setBrush(MakeQBrush(pImpl->st.fill));
        if (kind == 1)
            p->drawPie(box, qa0, qspan);
        else
            p->drawChord(box, qa0, qspan);
    }
    int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    Changed(r.adjusted(-w, -w, w, w));
}

void OutputDevice::DrawArc(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                           const T_POINT<short>& end)
{
    DrawArcShape(0, rect, start, end);
}
void OutputDevice::DrawPie(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                           const T_POINT<short>& end)
{
    DrawArcShape(1, rect, start, end);
}
void OutputDevice::DrawChord(const T_RECTANGLE<short>& rect, const T_POINT<short>& start,
                             const T_POINT<short>& end)
{
    DrawArcShape(2, rect, start, end);
}

namespace {
// Each corner is converted on its own, so two polygons that share a logical corner also share its
// pixel.
QPolygon PixelPolygon(const OutputDevice& dev, const Polygon& poly)
{
    QPolygon q;
    q.reserve(poly.GetSize());
    for (uint16_t i = 0; i < poly.GetSize(); ++i)
        q.append(ToQPoint(dev.LogicToPixel(poly.GetPoint(i))));
    return q;
}
} // namespace

void OutputDevice::DrawPolyLine(const Polygon& poly)
{
    // An empty polygon is still recorded, though nothing is drawn for it.
    if (pImpl->meta) MetaAppend(*pImpl->meta, PolyAction(MetaAction::POLYLINE, poly));
    if (poly.GetSize() == 0) return;
    QPolygon q = PixelPolygon(*this, poly);
    if (!Reaches(pImpl->surface, q.boundingRect(), pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    p->setPen(MakeQPen());
    p->setBrush(Qt::NoBrush);
    // A single point has no segment to stroke, so it is drawn as a point.
    if (q.size() == 1)
        p->drawPoint(q[0]);
    else
        p->drawPolyline(q);
    int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    Changed(q.boundingRect().adjusted(-w, -w, w, w));
}

namespace {

// Polygons of fewer pixels are left to the painter; larger ones than the
// most are too (the mask would take too much memory).
constexpr int64_t kQuickHatchFrom = 4096;
// About 4.2 million pixels, 16 MiB of mask at 4 bytes each. The lower limit equals a box of 64 x
// 64.
constexpr int64_t kQuickHatchUpTo = int64_t(4096) * 1024;

// The pixels of the painter's own 8 x 8 pattern of a hatch style (bit x of
// row y, the brush origin at the surface's corner), taken once from the
// painter itself.
const std::array<uint8_t, 8>& HatchBits(Qt::BrushStyle style)
{
    static const auto bits = [](Qt::BrushStyle s) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished before the pixels
            // are read below.
            QPainter p(&img);
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(Qt::black, s));
            p.drawRect(0, 0, 8, 8);
        }
        std::array<uint8_t, 8> out{};
        // Black pixels belong to the pattern and set bit x in the entry of their row; white ones
        // are the gaps.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0) out[size_t(y)] |= uint8_t(1u << x);
        return out;
    };
    // Both patterns are made on the first call and kept for the life of the program.
    static const std::array<uint8_t, 8> up = bits(Qt::BDiagPattern);
    static const std::array<uint8_t, 8> down = bits(Qt::FDiagPattern);
    return style == Qt::BDiagPattern ? up : down;
}

} // namespace

// The painter fills pattern brushes pixel by pixel through its texture
// path, some twenty times slower than a solid fill: a large polygon under a
// transparent diagonal hatch is filled solid into a mask of its bounds (the
// same rasteriser and clip, so the same pixels) and the pattern's pixels of
// the mask are set in the surface.
bool OutputDevice::FillHatchQuickly(QPainter* p, const QPolygon& q)
{
    // Returns false to leave the polygon to the ordinary painter, and true when it has been dealt
    // with. Up to the final loop the surface is not written, so giving up part way leaves no trace
    // on it.
    const Brush& brush = pImpl->st.fill;
    Qt::BrushStyle style = Qt::NoBrush;
    if (brush.GetStyle() == BRUSH_UPDIAG) style = Qt::BDiagPattern;
    if (brush.GetStyle() == BRUSH_DOWNDIAG) style = Qt::FDiagPattern;
    // With an outline the painter fills a little differently: left to it.
    if (style == Qt::NoBrush || !brush.IsTransparent() || pImpl->st.pen.GetStyle() != PEN_NULL ||
        pImpl->st.rasterOp != ROP_OVERPAINT || pImpl->type == OUTDEV_PRINTER ||
        pImpl->surface->devType() != QInternal::Image)
        return false;
    auto* surface = static_cast<QImage*>(pImpl->surface);
    const QImage::Format format = surface->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Writing into a shared image would detach it from the painter.
    int bandTop = 0, bandRows = 0;
    if (!surface->isDetached() || SurfaceBands::Find(pImpl->surface, bandTop, bandRows) ||
        !p->transform().isIdentity())
        return false;
    const QColor colour = MakeQBrush(brush).color();
    if (colour.alpha() != 255) return false;
    QRect box = q.boundingRect() & surface->rect();
    const bool clipped = p->hasClipping();
    const QRegion clip = clipped ? p->clipRegion() : QRegion();
    if (clipped) box &= clip.boundingRect();
    const int64_t area = int64_t(box.width()) * int64_t(box.height());
    // Nothing of the polygon lies within the surface and the clip, so it counts as done. The test
    // stands before the size limit, as an area of 0 would otherwise go to the painter for nothing.
    if (box.isEmpty()) return true;
    if (area < kQuickHatchFrom || area > kQuickHatchUpTo) return false;

    // Each fill marks its pixels in a colour of its own, so that the mask
    // needs no clearing between fills (only when the colours run out).
    std::unique_ptr<QImage>& mask = pImpl->hatchMask;
    uint32_t& mark = pImpl->hatchMark;
    if (!mask || mask->width() < box.width() || mask->height() < box.height()) {
        // The old painter still points at the old mask and must go before the image is replaced.
        pImpl->hatchPainter.reset();
        // Width and height grow separately and do not shrink, so shapes of alternating size do not
        // have a new mask made each time.
        const int w = std::max(box.width(), mask ? mask->width() : 0);
        const int h = std::max(box.height(), mask ? mask->height() : 0);
        mask = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
        // When the memory cannot be had the mask is dropped, so the next call tries again, and the
        // painter does this fill.
        if (mask->isNull()) {
            mask.reset();
            return false;
        }
        mask->fill(0);
        mark = 0;
        pImpl->hatchPainter = std::make_unique<QPainter>(mask.get());
        pImpl->hatchPainter->setRenderHint(QPainter::Antialiasing, false);
        pImpl->hatchPainter->setPen(Qt::NoPen);
    }
    QPainter& m = *pImpl->hatchPainter;
    // The mask keeps 24 bits of colour, so marks run from 1 to 0xFFFFFF, and 0 is the cleared
    // state. On overflow the clip and transform of the previous fill must go first, or the
    // clearing would miss part of the mask, where old marks could match again.
    if (++mark > 0xFFFFFFu) {
        m.setClipping(false);
        m.resetTransform();
        m.fillRect(mask->rect(), QColor(0, 0, 0));
        mark = 1;
    }
    // Moves the box to the mask's corner. The transform is set before the clip because
    // setClipRegion reads its region in the current coordinates, here those of the surface.
    m.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
    if (clipped)
        m.setClipRegion(clip);
    else
        m.setClipping(false);
    m.setBrush(QColor(QRgb(mark)));
    m.drawPolygon(q, Qt::OddEvenFill);

    const QRgb ink = colour.rgba();
    const std::array<uint8_t, 8>& bits = HatchBits(style);
    uchar* const rows = surface->bits();
    const qsizetype stride = surface->bytesPerLine();
    const uchar* const maskRows = mask->constBits();
    const qsizetype maskStride = mask->bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(rows + y * stride);
        // Shifted back by box.left(), so that x counts surface columns in both inside and row.
        const auto* inside =
            reinterpret_cast<const QRgb*>(maskRows + (y - box.top()) * maskStride) - box.left();
        // The pattern is fixed to the surface's corner and not to the polygon, so hatches of
        // neighbouring shapes join up.
        const uint8_t rowBits = bits[size_t(y & 7)];
        for (int k = 0; k < 8; ++k) {
            if (!(rowBits & (1u << k))) continue;
            // The first column from the box's left edge on whose remainder by 8 is k. With left 13
            // and k 2, (2 - 13) % 8 is -3, which becomes 5, so x starts at 18. The added 8 is
            // needed because the remainder of a negative number is negative.
            for (int x = box.left() + ((k - box.left()) % 8 + 8) % 8; x <= box.right(); x += 8)
                if ((inside[x] & 0xFFFFFFu) == mark) row[x] = ink;
        }
    }
    return true;
}

void OutputDevice::DrawPolygon(const Polygon& poly)
{
    if (pImpl->meta) MetaAppend(*pImpl->meta, PolyAction(MetaAction::POLYGON, poly));
    if (poly.GetSize() == 0) return;
    QPolygon q = PixelPolygon(*this, poly);
    if (!Reaches(pImpl->surface, q.boundingRect(), pImpl->st.pen.GetWidth() + 2)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    if (FillHatchQuickly(p, q)) {
        // The quick fill has no outline, so one pixel around the bounds is enough.
        Changed(q.boundingRect().adjusted(-1, -1, 1, 1));
        return;
    }
    // QPainterPath fills by the odd-even rule unless told otherwise, the rule also passed to
    // drawPolygon, so a hatch's background leaves the same holes where the polygon overlaps
    // itself.
    QPainterPath path;
    path.addPolygon(q);
    path.closeSubpath();
    FillBackForHatch(p, path);
    p->setPen(MakeQPen());
    p->setBrush(MakeQBrush(pImpl->st.fill));
    p->drawPolygon(q, Qt::OddEvenFill);
    int w = std::max<int>(1, pImpl->st.pen.GetWidth());
    Changed(q.boundingRect().adjusted(-w, -w, w, w));
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Set by the tests through SetTextDrawnByCharacters. It makes DrawGlyphsAt decline, so that text
// takes the path of one drawText per character and the two can be compared.
bool gTextByCharacters = false;

// The characters' glyphs drawn in one run, each at its character's place on
// the baseline, as drawing the characters one by one places them, without
// laying each out on its own. False (nothing drawn) where the font lacks a
// glyph of a character (drawing it alone finds another font), a character
// is no glyph of its own or the font draws lines of its own.
bool DrawGlyphsAt(QPainter* p, const QFont& qf, const QString& qs, const std::vector<int>& xs,
                  int baseline)
{
    if (gTextByCharacters || qf.underline() || qf.overline() || qf.strikeOut()) return false;
    // The last font's glyphs kept: a table or a grid draws many texts in one.
    static QFont lastFont;
    // The resolved font and its validity flag go with lastFont and are replaced together when
    // another font is asked for.
    static QRawFont lastRaw;
    static bool lastValid = false;
    if (!lastValid || !(qf == lastFont)) {
        lastRaw = QRawFont::fromFont(qf);
        lastFont = qf;
        lastValid = true;
    }
    if (!lastRaw.isValid()) return false;
    const QList<quint32> glyphs = lastRaw.glyphIndexesForString(qs);
    // One glyph per UTF-16 unit is needed, since positions are paired with characters by index.
    if (glyphs.size() != qs.size()) return false;
    QList<QPointF> positions;
    positions.reserve(qs.size());
    for (qsizetype i = 0; i < qs.size(); ++i) {
        // Glyph 0 stands for a character missing from the font. Surrogates and combining marks
        // cannot stand alone, so one such character sends the whole text to the slower path.
        if (glyphs[i] == 0 || qs[i].isSurrogate() || qs[i].category() == QChar::Mark_NonSpacing)
            return false;
        positions.append(QPointF(xs[static_cast<size_t>(i)], baseline));
    }
    QGlyphRun run;
    run.setRawFont(lastRaw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p->drawGlyphRun(QPointF(0, 0), run);
    return true;
}

} // namespace

void TestSupport::SetTextDrawnByCharacters(bool on)
{
    gTextByCharacters = on;
}

// advances, if given, holds for each character the distance in logical units from the start of the
// text to that character's end, and needs one entry per character. Null means the font's own
// advances.
void OutputDevice::DrawTextImpl(const T_POINT<short>& pos, const String& text,
                                const int32_t* advances)
{
    if (text.Len() == 0) return;
    QPainter* p = BeginOp();
    if (!p) return;
    const Font& font = pImpl->st.font;
    QFont qf = DeviceQFont(*this, font, pImpl->st.rasterOp == ROP_OVERPAINT);
    QFontMetrics fm(qf);
    QString qs = text.ToQString();
    QPoint origin = ToQPoint(LogicToPixel(pos));
    int baseline = 0; // baseline offset from pos along the line's normal
    // The offset moves the baseline so that pos is where the alignment says. With ascent 15 and
    // descent 4, top alignment puts it at 15 and the cell at 0 to 18; bottom alignment puts it at
    // -4 and the cell at -19 to -1.
    switch (font.GetAlign()) {
    case ALIGN_BASELINE:
        baseline = 0;
        break;
    case ALIGN_BOTTOM:
        baseline = -fm.descent();
        break;
    default:
        baseline = fm.ascent();
        break;
    }
    // The move and rotation apply to this text alone; restore takes them off the shared painter
    // again.
    p->save();
    p->translate(origin);
    // The orientation is in tenths of a degree counter-clockwise and Qt rotates clockwise, hence
    // the minus sign: 900 turns the text to read upwards.
    double angle = font.GetLineOrientation() / 10.0;
    if (angle != 0) p->rotate(-angle);
    // Character positions along the line in pixels.
    std::vector<int> xs(static_cast<size_t>(qs.size()));
    int width = 0;
    if (advances) {
        for (qsizetype i = 0; i < qs.size(); ++i) {
            // A character starts where the one before it ends. Advances 8, 15, 23 at one pixel per
            // unit give positions 0, 8, 15 and a width of 23. Each is converted from the start of
            // the text, so rounding errors do not add up.
            int32_t a = i == 0 ? 0 : advances[i - 1];
            xs[static_cast<size_t>(i)] = LogicToPixel(T_SIZE<short>(ClampShort(a), 0)).Width();
        }
        width = LogicToPixel(T_SIZE<short>(ClampShort(advances[qs.size() - 1]), 0)).Width();
    } else {
        std::vector<int> adv = CharAdvances(fm, qs);
        for (size_t i = 0; i < adv.size(); ++i) {
            xs[i] = width;
            width += adv[i];
        }
    }
    QRect cell(0, baseline - fm.ascent(), width, fm.height());
    // The background covers the whole cell and is painted before the glyphs, which would otherwise
    // be hidden.
    if (!font.IsTransparent()) p->fillRect(cell, OpColor(font.GetFillColor()));
    p->setFont(qf);
    p->setPen(OpColor(font.GetColor()));
    if (!DrawGlyphsAt(p, qf, qs, xs, baseline))
        for (qsizetype i = 0; i < qs.size(); ++i)
            p->drawText(QPoint(xs[static_cast<size_t>(i)], baseline), QString(qs[i]));
    // Taken while the move and rotation are still set, as they map the cell to surface pixels. The
    // 2 pixels of slack allow for glyphs that reach past their cell.
    QRect bounds = p->transform().mapRect(cell.adjusted(-2, -2, 2, 2));
    p->restore();
    Changed(bounds);
}

void OutputDevice::DrawText(const T_POINT<short>& pos, const String& text, uint16_t index,
                            uint16_t len)
{
    String part = text.Copy(index, len);
    if (pImpl->meta) {
        // Advances of the characters as this device measures them, so that
        // the exported picture places them as drawn here.
        std::vector<int32_t> dx;
        QFontMetrics fm(DeviceQFont(*this, pImpl->st.font, true));
        // One entry per character, each its own width in logical units, not a running distance.
        for (int a : CharAdvances(fm, part.ToQString()))
            dx.push_back(PixelToLogic(T_SIZE<short>(ClampShort(a), 0)).Width());
        MetaAction a(MetaAction::TEXT);
        a.p1 = pos;
        a.text = part;
        a.dx = std::move(dx);
        MetaAppend(*pImpl->meta, std::move(a));
    }
    DrawTextImpl(pos, part, nullptr);
}

void OutputDevice::DrawKernText(const T_POINT<short>& pos, const String& text,
                                const int32_t* advances, uint16_t index, uint16_t len)
{
    String part = text.Copy(index, len);
    if (!advances) {
        // Without advances this is plain text. DrawText records it as such, so this branch returns
        // before the recording below.
        DrawText(pos, part);
        return;
    }
    if (pImpl->meta) {
        std::vector<int32_t> dx;
        int32_t prev = 0;
        for (uint16_t i = 0; i < part.Len(); ++i) {
            // The caller's distances run from the start of the text, while the metafile stores
            // each character's own advance: 8, 15, 23 are recorded as 8, 7, 8.
            dx.push_back(advances[i] - prev);
            prev = advances[i];
        }
        MetaAction a(MetaAction::KERNTEXT);
        a.p1 = pos;
        a.text = part;
        a.dx = std::move(dx);
        MetaAppend(*pImpl->meta, std::move(a));
    }
    DrawTextImpl(pos, part, advances);
}

// ---------------------------------------------------------------------------
// Text in a rectangle

struct OutputDevice::TextLine
{
    // start and len index into the text that was laid out, and width is in logical units. The text
    // is not copied, so the same string must be used when drawing.
    uint16_t start = 0;
    uint16_t len = 0;
    int32_t width = 0;
};

std::vector<OutputDevice::TextLine>
OutputDevice::LayoutText(const T_RECTANGLE<short>& rect, const String& text, uint16_t flags) const
{
    std::vector<TextLine> lines;
    const uint16_t n = text.Len();
    const bool single = (flags & TEXT_DRAW_SINGLELINE) != 0;
    const bool wrap = !single && (flags & TEXT_DRAW_WORDBREAK) != 0;
    // An empty rectangle offers no room, so with word breaking each word ends up on a line of its
    // own.
    const int32_t room = rect.IsEmpty() ? 0 : rect.GetWidth();
    auto width = [&](uint16_t from, uint16_t to) {
        return to > from ? GetTextWidth(text, from, uint16_t(to - from)) : 0;
    };
    auto blank = [&](uint16_t i) { return text[i] == ' ' || text[i] == '\t'; };
    auto push = [&](uint16_t from, uint16_t to) {
        lines.push_back(TextLine{from, uint16_t(to - from), width(from, to)});
    };
    // The single line wins over word breaking and ignores line ends; DrawText shows those as
    // blanks. An empty text gives no line at all.
    if (single) {
        if (n) push(0, n);
        return lines;
    }
    uint16_t at = 0;
    // A line end at the very end of the text opens no further line.
    while (at < n) {
        // One paragraph up to the next line end.
        uint16_t end = at;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (!wrap) {
            push(at, end);
        } else if (end == at) {
            // An empty paragraph still takes up a line, so blank lines in the text keep their
            // height.
            push(at, at);
        } else {
            uint16_t start = at;
            while (start < end) {
                // Words are taken while the line still fits; the first word
                // of a line always stands on it.
                uint16_t fit = start;
                // fit is the end of the last word accepted. The test needs fit > start, so the
                // first word is taken even when it is too wide, which also guarantees progress.
                // With 10 units per character and room for 80, "one two three" breaks after "one
                // two" at 70, as adding "three" makes 130.
                uint16_t i = start;
                while (i < end) {
                    uint16_t w = i;
                    while (w < end && blank(w))
                        ++w;
                    while (w < end && !blank(w))
                        ++w;
                    if (fit > start && width(start, w) > room) break;
                    fit = i = w;
                }
                uint16_t last = fit;
                // Blanks at the end of a line are dropped, so that they do not shift centred or
                // right-aligned text.
                while (last > start && blank(uint16_t(last - 1)))
                    --last;
                push(start, last);
                start = fit;
                // The blanks at which the line was broken belong to neither line. Blanks that open
                // a paragraph are not touched and stay as an indent.
                while (start < end && blank(start))
                    ++start;
            }
        }
        if (end >= n) break;
        // CR LF is one line end.
        at = uint16_t(end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1));
    }
    return lines;
}

T_RECTANGLE<short> OutputDevice::GetTextRect(const T_RECTANGLE<short>& rect, const String& text,
                                             uint16_t flags) const
{
    const std::vector<TextLine> lines = LayoutText(rect, text, flags);
    // No lines give an empty rectangle at the given corner.
    if (lines.empty())
        return T_RECTANGLE<short>(rect.Left(), rect.Top(), T_RECTANGLE<short>::EMPTY,
                                  T_RECTANGLE<short>::EMPTY);
    int32_t wide = 0;
    for (const TextLine& line : lines)
        wide = std::max(wide, line.width);
    const int32_t high = int32_t(lines.size()) * GetTextHeight();
    // Placed at the top left of rect whatever alignment the flags ask for; just the size depends
    // on the text. Both sides are at least 1, since an empty first line could otherwise give a
    // width of 0.
    return T_RECTANGLE<short>(T_POINT<short>(rect.Left(), rect.Top()),
                              T_SIZE<short>(ClampShort(std::max(wide, int32_t(1))),
                                            ClampShort(std::max(high, int32_t(1)))));
}

// Returns the height of all lines in logical units, or 0 when there is no line. The height is not
// cut to the rectangle, so a caller can see that the text did not fit.
short OutputDevice::DrawText(const T_RECTANGLE<short>& rect, const String& text, uint16_t flags)
{
    const std::vector<TextLine> lines = LayoutText(rect, text, flags);
    if (lines.empty()) return 0;
    const int32_t lineHeight = GetTextHeight();
    const int32_t high = int32_t(lines.size()) * lineHeight;
    const bool sized = !rect.IsEmpty();
    int32_t y = rect.Top();
    // The bottom edge is inclusive, hence the + 1: with top 0, bottom 99 and 32 units of text the
    // first line starts at 68 and the last ends at 99. Centring gives (100 - 32) / 2 = 34. The
    // bottom flag wins over centring.
    if (sized && (flags & TEXT_DRAW_BOTTOM))
        y = int32_t(rect.Bottom()) + 1 - high;
    else if (sized && (flags & TEXT_DRAW_VCENTER))
        y = rect.Top() + (int32_t(rect.GetHeight()) - high) / 2;
    // Font and clip are changed below for this text alone, and the matching Pop brings the
    // caller's back. The recording gets the same bracket.
    Push();
    Font font = GetFont();
    // y is worked out as the top of a line and the layout assumes level lines, so the caller's
    // alignment and orientation are replaced.
    font.ChangeAlign(ALIGN_TOP);
    font.ChangeLineOrientation(0);
    if (flags & TEXT_DRAW_TRANSPARENT) font.ChangeTransparent(true);
    ChangeFont(font);
    if (sized && !(flags & TEXT_DRAW_NOCLIP)) IntersectClipRegion(rect);
    for (const TextLine& line : lines) {
        int32_t x = rect.Left();
        // As with the bottom edge, the right one is inclusive, and right alignment wins over
        // centring.
        if (sized && (flags & TEXT_DRAW_RIGHT))
            x = int32_t(rect.Right()) + 1 - line.width;
        else if (sized && (flags & TEXT_DRAW_CENTER))
            x = rect.Left() + (int32_t(rect.GetWidth()) - line.width) / 2;
        String part = text.Copy(line.start, line.len);
        // Each line end is replaced by exactly one blank, so the length stays the same as in the
        // laid out line.
        if (flags & TEXT_DRAW_SINGLELINE)
            for (uint16_t i = 0; i < part.Len(); ++i)
                if (part[i] == '\n' || part[i] == '\r') part.SetChar(i, ' ');
        if (part.Len()) DrawText(T_POINT<short>(ClampShort(x), ClampShort(y)), part);
        y += lineHeight;
    }
    Pop();
    return ClampShort(high);
}

// ---------------------------------------------------------------------------
// Bitmaps and copies

void OutputDevice::DrawBitmap(const T_POINT<short>& pos, const Bitmap& bitmap)
{
    // The bitmap's pixel size is turned into logical units, which the drawing converts back, so
    // the picture comes out at about one pixel per pixel under any map mode.
    DrawBitmap(pos, PixelToLogic(bitmap.GetSizePixel()), bitmap);
}

void OutputDevice::DrawBitmap(const T_POINT<short>& pos, const T_SIZE<short>& size,
                              const Bitmap& bitmap)
{
    DrawBitmap(pos, size, T_POINT<short>(0, 0), bitmap.GetSizePixel(), bitmap);
}

// The destination is in logical units and the source part in the bitmap's own pixels, so only the
// destination passes through LogicToPixel.
void OutputDevice::DrawBitmap(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                              const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize,
                              const Bitmap& bitmap)
{
    if (bitmap.IsEmpty()) return;
    if (pImpl->meta) {
        MetaAction a(MetaAction::BITMAP);
        a.p1 = destPos;
        a.size = destSize;
        a.p2 = srcPos;
        a.srcSize = srcSize;
        // The recording holds a shared copy of its own and does not depend on the caller's bitmap.
        a.bitmap = std::make_shared<const Bitmap>(bitmap);
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPoint d = ToQPoint(LogicToPixel(destPos));
    T_SIZE<short> ds = LogicToPixel(destSize);
    QRect dest(d, QSize(ds.Width(), ds.Height()));
    QRect src(srcPos.X(), srcPos.Y(), srcSize.Width(), srcSize.Height());
    if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0) return;
    if (!Reaches(pImpl->surface, dest, 1)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    p->drawImage(dest, bitmap.GetImage(), src);
    Changed(dest);
}

// Draws a packed Windows bitmap and returns whether it was painted. srcPos counts from the top of
// the picture. False also comes back when output is disabled, although the metafile has the
// picture by then.
bool OutputDevice::DrawDIB(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                           const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize,
                           const void* header, const void* bits)
{
    if (!header || !bits) return false;
    const auto* h = static_cast<const uint8_t*>(header);
    // Reads little-endian values byte by byte, so the header needs no alignment and the machine's
    // byte order does not matter.
    auto u32 = [h](int at) {
        return uint32_t(h[at]) | (uint32_t(h[at + 1]) << 8) | (uint32_t(h[at + 2]) << 16) |
               (uint32_t(h[at + 3]) << 24);
    };
    const uint32_t hsize = u32(0);
    const int32_t w = int32_t(u32(4));
    const int32_t ht = int32_t(u32(8));
    const uint16_t bc = uint16_t(h[14] | (h[15] << 8));
    // Accepts uncompressed pictures of 8 or 24 bits stored bottom line first. A negative height,
    // which marks a top-down picture, is refused here.
    if (hsize < 40 || w <= 0 || ht <= 0 || u32(16) != 0 || (bc != 8 && bc != 24)) return false;
    // The picture's rows as they lie in memory (bottom line first), without
    // a copy; only the part drawn is copied, turned the right way up.
    const uint32_t stride = ((uint32_t(w) * bc + 31) / 32) * 4;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded up to 128,
    // which makes a stride of 16 bytes.
    QImage wrapped(static_cast<const uchar*>(bits), w, ht, qsizetype(stride),
                   bc == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (wrapped.isNull()) return false;
    if (bc == 8) {
        uint32_t colors = u32(32);
        // A count of 0 means the full table in this header format. Larger counts are cut to 256,
        // the most that 8-bit pixels can address.
        if (colors == 0 || colors > 256) colors = 256;
        QList<QRgb> table;
        const uint8_t* c = h + hsize;
        // A table entry holds blue, green, red and an unused byte, in that order, and follows
        // straight after the header.
        for (uint32_t i = 0; i < colors; ++i)
            table.append(qRgb(c[4 * i + 2], c[4 * i + 1], c[4 * i]));
        wrapped.setColorTable(table);
    }
    // Turns a row counted from the top into one counted from the bottom. With a height of 100, a
    // part of 20 rows from row 10 on lies in memory rows 70 to 89, and row 89 is its top line.
    QRect src(srcPos.X(), ht - srcPos.Y() - srcSize.Height(), srcSize.Width(), srcSize.Height());
    src = src.intersected(QRect(0, 0, w, ht));
    if (src.width() <= 0 || src.height() <= 0) return false;
    QImage part;
    if (bc == 8) {
        // The part turned the right way up and through the colour table in
        // one pass (what copy, mirror and conversion give, without two
        // intermediate pictures); indexes past the table read opaque black.
        part = QImage(src.width(), src.height(), QImage::Format_RGB32);
        if (part.isNull()) return false;
        QRgb lut[256];
        const QList<QRgb> table = wrapped.colorTable();
        for (int i = 0; i < 256; ++i)
            lut[i] = i < table.size() ? table[i] : 0xff000000u;
        for (int y = 0; y < src.height(); ++y) {
            // Row 0 of the result comes from the last memory row of the part, which turns the
            // picture over.
            const uchar* in = wrapped.constScanLine(src.top() + src.height() - 1 - y) + src.left();
            auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < src.width(); ++x)
                out[x] = lut[in[x]];
        }
    } else {
        part = wrapped.copy(src).mirrored(false, true).convertToFormat(QImage::Format_RGB32);
    }
    // Recorded only once the picture has been decoded, so a refused one leaves no action. The part
    // holds just the wanted pixels, so its source position stays at the default.
    if (pImpl->meta) {
        MetaAction a(MetaAction::BITMAP);
        a.bitmap = std::make_shared<const Bitmap>(part);
        a.p1 = destPos;
        a.size = destSize;
        a.srcSize = a.bitmap->GetSizePixel();
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPainter* p = BeginOp();
    if (!p) return false;
    QPoint d = ToQPoint(LogicToPixel(destPos));
    T_SIZE<short> ds = LogicToPixel(destSize);
    QRect dest(d, QSize(ds.Width(), ds.Height()));
    if (dest.width() <= 0 || dest.height() <= 0) return false;
    const bool raster =
        pImpl->type != OUTDEV_PRINTER && pImpl->surface->devType() == QInternal::Image;
    // The picture replaces what is there. The switch below changes that for images, where zero and
    // one combine the picture with the destination by AND and OR, unlike for pens and brushes,
    // which paint black and white.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (raster) {
        switch (pImpl->st.rasterOp) {
        case ROP_INVERT:
            mode = QPainter::RasterOp_NotDestination;
            break;
        case ROP_ZERO:
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case ROP_ONE:
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case ROP_XOR:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        default:
            break;
        }
    }
    p->setCompositionMode(mode);
    // Inverting looks at the destination alone, so the picture's pixels are not needed and any
    // opaque fill does.
    if (mode == QPainter::RasterOp_NotDestination)
        p->fillRect(dest, Qt::black);
    else
        p->drawImage(dest, part);
    Changed(dest);
    return true;
}

// pos is logical, but size counts mask bytes and surface pixels alike: the mask is drawn unscaled,
// one byte per pixel. stride is in bytes and must be at least the width.
void OutputDevice::DrawMask(const T_POINT<short>& pos, const T_SIZE<short>& size,
                            const uint8_t* mask, int32_t stride, const Color& color)
{
    const int w = size.Width(), h = size.Height();
    if (!mask || w <= 0 || h <= 0 || stride < w) return;
    // The mask wrapped without a copy; entry 0 of its colour table is fully
    // transparent, every other entry the opaque colour.
    QImage wrapped(mask, w, h, qsizetype(stride), QImage::Format_Indexed8);
    if (wrapped.isNull()) return;
    QList<QRgb> table(256, ToQColor(color).rgb() | 0xff000000u);
    table[0] = qRgba(0, 0, 0, 0);
    wrapped.setColorTable(table);
    const QPoint d = ToQPoint(LogicToPixel(pos));
    const QRect dest(d, QSize(w, h));
    if (!Reaches(pImpl->surface, dest, 0)) return;
    QPainter* p = BeginOp();
    if (!p) return;
    // Overrides the raster operation's mode, as entry 0 has to leave the surface alone and the
    // rest has to show in exactly the given colour.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(d, wrapped);
    Changed(dest);
}

void OutputDevice::DrawOutDev(const T_POINT<short>& destPos, const T_SIZE<short>& destSize,
                              const T_POINT<short>& srcPos, const T_SIZE<short>& srcSize,
                              const OutputDevice& source)
{
    QPaintDevice* sd = source.pImpl->surface;
    // Pixels can be read back from an image only, so another kind of source, or none, draws
    // nothing.
    if (!sd || sd->devType() != QInternal::Image) return;
    const QImage& img = *static_cast<const QImage*>(sd);
    // The source area is converted with the map mode and resolution of the source device, the
    // destination further down with those of this one.
    T_POINT<short> sp = source.LogicToPixel(srcPos);
    T_SIZE<short> ss = source.LogicToPixel(srcSize);
    QRect src(sp.X(), sp.Y(), ss.Width(), ss.Height());
    if (src.width() <= 0 || src.height() <= 0) return;
    if (pImpl->meta) {
        MetaAction a(MetaAction::BITMAP);
        // A copy of the pixels as they are now, so drawing on the source later does not alter the
        // recording.
        a.bitmap = std::make_shared<const Bitmap>(img.copy(src));
        a.p1 = destPos;
        a.size = destSize;
        a.srcSize = a.bitmap->GetSizePixel();
        MetaAppend(*pImpl->meta, std::move(a));
    }
    QPainter* p = BeginOp();
    if (!p) return;
    QPoint d = ToQPoint(LogicToPixel(destPos));
    T_SIZE<short> ds = LogicToPixel(destSize);
    QRect dest(d, QSize(ds.Width(), ds.Height()));
    if (dest.width() <= 0 || dest.height() <= 0) return;
    // Source and destination may overlap, and reading while writing would pick up pixels already
    // replaced.
    if (sd == pImpl->surface) {
        // Copying within one surface: take the source part first.
        QImage part = img.copy(src);
        p->drawImage(dest, part);
    } else {
        p->drawImage(dest, img, src);
    }
    Changed(dest);
}

Bitmap OutputDevice::GetBitmap(const T_POINT<short>& pos, const T_SIZE<short>& size) const
{
    QPaintDevice* sd = pImpl->surface;
    // Without a readable image the result is an empty bitmap; a printer gives one even when its
    // surface is an image.
    if (!sd || sd->devType() != QInternal::Image || pImpl->type == OUTDEV_PRINTER) return Bitmap();
    const QImage& img = *static_cast<const QImage*>(sd);
    T_POINT<short> p = LogicToPixel(pos);
    T_SIZE<short> s = LogicToPixel(size);
    if (s.Width() <= 0 || s.Height() <= 0) return Bitmap();
    // The whole surface shares its pixels (copied only when one side is
    // drawn on again): no copy of a picture that may be hundreds of MB.
    if (p.X() == 0 && p.Y() == 0 && s.Width() == img.width() && s.Height() == img.height() &&
        img.format() == QImage::Format_RGB32) {
        // An image still being painted on is copied by every copy made of
        // it: the painter ends first (each drawing operation sets up a new
        // one with its own state).
        if (pImpl->painter) {
            if (pImpl->painter->isActive()) pImpl->painter->end();
            pImpl->painter.reset();
        }
        return Bitmap(img);
    }
    // Parts outside the surface read as black, as copy() gives them.
    return Bitmap(
        img.copy(QRect(p.X(), p.Y(), s.Width(), s.Height())).convertToFormat(QImage::Format_RGB32));
}

void OutputDevice::Erase()
{
    QPainter* p = BeginOp();
    if (!p) return;
    // Paints the background as it is, without the raster operation; ToQColor below likewise passes
    // by OpColor.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    // The whole output, of a banded surface the band.
    int bandTop = 0, bandRows = 0;
    QRect all(0, 0, pImpl->surface->width(), pImpl->surface->height());
    if (SurfaceBands::Find(pImpl->surface, bandTop, bandRows)) {
        // The clip that BeginOp set may be narrower, through the device's own clip region. Erasing
        // ignores that region, so the clip is replaced by the band alone, or switched off for an
        // ordinary surface.
        all = QRect(0, bandTop, all.width(), bandRows);
        p->setClipRect(all);
    } else {
        p->setClipping(false);
    }
    const Brush& b = pImpl->st.background;
    // A null background brush erases to white.
    p->fillRect(all, b.GetStyle() == BRUSH_NULL ? QColor(255, 255, 255) : ToQColor(b.GetColor()));
    Changed(all);
}

// Converts with the device's current map mode. The result is used as a painter clip, so an empty
// region means that nothing is drawn, not that clipping is off.
QRegion OutputDevice::RegionToPixels(const Region& region) const
{
    switch (region.GetType()) {
    case REGION_RECTANGLE: {
        QRect q;
        return PixelRect(*this, region.GetRect(), q) ? QRegion(q) : QRegion();
    }
    case REGION_POLYGON: {
        const Polygon& poly = region.GetPolygon();
        QPolygon q;
        q.reserve(poly.GetSize());
        for (uint16_t i = 0; i < poly.GetSize(); ++i)
            q.append(ToQPoint(LogicToPixel(poly.GetPoint(i))));
        // Overlapping parts of the polygon become holes by the odd-even rule, and a clip rectangle
        // stored with the region then cuts the result.
        QRegion out(q, Qt::OddEvenFill);
        QRect cut;
        if (region.HasClipRect() && PixelRect(*this, region.GetRect(), cut)) out &= QRegion(cut);
        return out;
    }
    case REGION_NULL: {
        // A null region stands for no limit, so it becomes the whole surface.
        QPaintDevice* d = pImpl->surface;
        return d ? QRegion(0, 0, d->width(), d->height()) : QRegion();
    }
    default:
        return QRegion(); // empty: nothing shows
    }
}

} // namespace SV
