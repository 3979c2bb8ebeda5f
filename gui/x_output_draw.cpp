// Device state, XOR mode and the drawing operations of XOutput.
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_palette.h"
#include "platform/sv/polygon.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>
#include <vector>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

// Keeps the low 16 bits and reads them as signed, so a value out of range wraps and is not held at
// the limit: 40000 becomes -25536, while -1 stays -1.
inline short DrawWrap16(int64_t v)
{
    return static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
}
using GeometryRounding::RoundHalfAway;

// Narrows the 32-bit device points that the DPoint conversions return to the 16-bit points the
// device takes.
T_POINT<short> ToShort(const T_POINT<int32_t>& p)
{
    return T_POINT<short>(DrawWrap16(p.X()), DrawWrap16(p.Y()));
}

// True when the rectangle is one pixel across on at least one axis. An axis whose far edge is
// EMPTY has no extent to test and does not count.
bool IsDegenerate(const T_RECTANGLE<short>& r)
{
    return (r.Right() != T_RECTANGLE<short>::EMPTY && r.GetWidth() == 1) ||
           (r.Bottom() != T_RECTANGLE<short>::EMPTY && r.GetHeight() == 1);
}

// Replaces an EMPTY edge by the opposite one, so that a line drawn to it collapses on that axis
// and does not run to the marker value.
short DrawEdgeOr(short edge, short other)
{
    return edge == T_RECTANGLE<short>::EMPTY ? other : edge;
}

} // namespace

// ---------------------------------------------------------------- device state

SV::Pen XOutput::ChangePen(const SV::Pen& pen)
{
    // The plain state calls pass straight through and need a device to be set; GetRasterOp and
    // SetXORMode test for a missing one.
    return m_device->ChangePen(pen);
}
SV::Brush XOutput::ChangeFillInBrush(const SV::Brush& b)
{
    return m_device->ChangeFillInBrush(b);
}
SV::Brush XOutput::ChangeBackgroundBrush(const SV::Brush& b)
{
    return m_device->ChangeBackgroundBrush(b);
}
SV::Font XOutput::ChangeFont(const SV::Font& f)
{
    return m_device->ChangeFont(f);
}
uint16_t XOutput::ChangeRasterOp(uint16_t rop)
{
    return m_device->ChangeRasterOp(rop);
}
SV::Region XOutput::ChangeClipRegion(const SV::Region& r)
{
    return m_device->ChangeClipRegion(r);
}
SV::Region XOutput::ChangeClipRegion()
{
    return m_device->ChangeClipRegion();
}

// Converts each vertex on its own, so the clip polygon follows the scale and orientation of the
// mapping at the time of the call; a later change of the mapping does not move it.
SV::Region XOutput::ChangeClipRegion(const T_POINT<int32_t>* points, unsigned short count)
{
    std::vector<T_POINT<short>> dev(count);
    toDevice(points, dev.data(), count);
    return m_device->ChangeClipRegion(SV::Region(SV::Polygon(count, dev.data())));
}

SV::Region XOutput::IntersectClipRegion(const T_RECTANGLE<int32_t>& r)
{
    return m_device->IntersectClipRegion(toDevice(r));
}

const SV::Pen& XOutput::GetPen() const
{
    return m_device->GetPen();
}
const SV::Brush& XOutput::GetFillInBrush() const
{
    return m_device->GetFillInBrush();
}
const SV::Brush& XOutput::GetBackgroundBrush() const
{
    return m_device->GetBackgroundBrush();
}
const SV::Font& XOutput::GetFont() const
{
    return m_device->GetFont();
}
SV::FontMetric XOutput::GetFontMetric() const
{
    return m_device->GetFontMetric();
}
SV::FontMetric XOutput::GetFontMetric(const SV::Font& f) const
{
    return m_device->GetFontMetric(f);
}
SV::Region XOutput::GetClipRegion() const
{
    return m_device->GetClipRegion();
}
uint32_t XOutput::GetColorCount() const
{
    return m_device->GetColorCount();
}
uint16_t XOutput::GetRasterOp() const
{
    return m_device ? m_device->GetRasterOp() : 0;
}

// Returns the mode that was in force, so a caller can put it back with a second call. Pen, brush
// or raster operation changes made while the mode is on are lost when it is switched off, because
// the saved ones are restored.
bool XOutput::SetXORMode(bool on)
{
    const bool old = m_xor;
    // A repeated call must stop here: saving again while the mode is on would overwrite the saved
    // state with the XOR pen, brush and raster operation. Without a device the mode stays as it
    // was.
    if (on == m_xor || !m_device) return old;
    if (on) {
        m_savedRop = m_device->ChangeRasterOp(SV::ROP_XOR);
        m_savedPen = m_device->ChangePen(SV::Pen(SV::Color(SV::COL_WHITE), 0, SV::PEN_SOLID));
        m_savedBrush = m_device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        XPalette::SelectPalette(*m_device, true);
    } else {
        m_device->ChangeRasterOp(m_savedRop);
        m_device->ChangePen(m_savedPen);
        m_device->ChangeFillInBrush(m_savedBrush);
    }
    m_xor = on;
    return old;
}

short XOutput::LabelDeviceHeight(short height, double points) const
{
    // Without a device, off a window or for a font of no positive size there is no screen height
    // to compare with, so the height passes unchanged.
    if (!m_device || !IsWindow() || points <= 0) return height;
    // Pixels per point of the screen, from ten inches to keep the fraction.
    const double perPoint =
        m_device->LogicToPixel(T_SIZE<short>(0, 720), uint16_t(8)).Height() / 720.0;
    // The limit is at least one pixel. With 960 pixels for 720 points, 10 points give round(1.5 *
    // 10 * 1.333) = 20: a height of 35 becomes 20, -35 becomes -20 and 12 stays.
    const double most = std::max(1.0, std::round(1.5 * points * perPoint));
    return std::abs(double(height)) > most ? short(height < 0 ? -most : most) : height;
}

// Sizes the font by way of raw units, so the label grows and shrinks with the image until
// LabelDeviceHeight limits it. The caller's font is not altered; the return value is what the
// device gives back for the change.
SV::Font XOutput::ChangeLabelFont(const SV::Font& font)
{
    SV::Font f(font);
    // The font's height is read in tenths here: 100 gives 10 points.
    const double points = f.GetSize().Height() / 10.0;
    T_SIZE<int32_t> raw = LogicToRaw(DSize(0, points), 8);
    // At a quarter turn raw and device axes lie across each other, so the height is moved to the
    // other raw axis before the conversion.
    if (GetRotation() == 90 || GetRotation() == 270)
        raw = T_SIZE<int32_t>(raw.Height(), raw.Width());
    T_SIZE<short> device = toDevice(raw);
    // Both parts go through the limit, since the code does not rely on which one holds the height;
    // a zero part stays zero.
    device = T_SIZE<short>(LabelDeviceHeight(device.Width(), points),
                           LabelDeviceHeight(device.Height(), points));
    f.ChangeSize(device);
    f.ChangeTransparent(true);
    f.ChangeAlign(SV::ALIGN_TOP);
    return m_device->ChangeFont(f);
}

// Alters the caller's font in place and returns the same reference. The width is reset to zero,
// and without whiteFill the fill colour is left alone.
SV::Font& XOutput::ChangeFontHeight(SV::Font& font, int height, bool whiteFill)
{
    font.ChangeSize(T_SIZE<short>(0, short(height)));
    if (whiteFill) font.ChangeFillColor(SV::Color(SV::COL_WHITE));
    return font;
}

// ---------------------------------------------------------------- drawing

void XOutput::DrawPixel(const T_POINT<int32_t>& p, const SV::Color& c, bool clip)
{
    // The test is made in raw coordinates, before the conversion, because a far point could wrap
    // to a device position inside the visible area.
    if (clip && !m_rawWork.IsInside(p)) return;
    m_device->DrawPixel(toDevice(p), c);
}

void XOutput::DrawPoint(const T_POINT<int32_t>& p, bool clip)
{
    if (clip && !m_rawWork.IsInside(p)) return;
    m_device->DrawPoint(toDevice(p));
}

// Clipped lines take the floating-point path, which cuts them at the full work area; points are
// tested against the raw work area instead.
void XOutput::DrawLine(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b, bool clip)
{
    if (!clip) {
        m_device->DrawLine(toDevice(a), toDevice(b));
        return;
    }
    DrawLine(DPoint(a), DPoint(b), true);
}

// Without clipping, ends beyond 16 bits wrap; with clipping, the line is cut first and narrowed
// afterwards.
void XOutput::DrawLine(const DPoint& a, const DPoint& b, bool clip)
{
    if (!clip) {
        m_device->DrawLine(ToShort(toDevice(a)), ToShort(toDevice(b)));
        return;
    }
    T_POINT<short> from, to;
    if (ClipToDevice(a, b, toDevice(m_fullWork), from, to)) m_device->DrawLine(from, to);
}

// Maps both ends in double and cuts the line there, so an end far outside the 16-bit range still
// gives the right slope and crossing point. The caller converts full, which lets DrawLines do it
// once for a whole batch. The outputs are written only when the result is true.
bool XOutput::ClipToDevice(const DPoint& a, const DPoint& b, const T_RECTANGLE<short>& full,
                           T_POINT<short>& from, T_POINT<short>& to) const
{
    double ax = a.X(), ay = a.Y(), bx = b.X(), by = b.Y();
    toDevicePoint(ax, ay);
    toDevicePoint(bx, by);
    DPoint da(ax, ay), db(bx, by);
    // An empty area has EMPTY edges, which must not enter the intersection as coordinates.
    if (full.IsEmpty()) return false;
    if (!IntersectLine(da, db, DRectangle(full.Left(), full.Top(), full.Right(), full.Bottom()), 0))
        return false;
    // The pixels that hold the clipped ends (pixel centres lie half a pixel in).
    from = T_POINT<short>(DrawWrap16(int64_t(std::floor(da.X()))),
                          DrawWrap16(int64_t(std::floor(da.Y()))));
    // Floor, not truncation, keeps negative positions in their own pixel: -0.5 gives -1, where a
    // plain cast would give 0.
    to = T_POINT<short>(DrawWrap16(int64_t(std::floor(db.X()))),
                        DrawWrap16(int64_t(std::floor(db.Y()))));
    return true;
}

// The array must hold 2 * count points, as count is the number of lines. A null array, a zero
// count or an empty work area draws nothing.
void XOutput::DrawLines(const T_POINT<int32_t>* ends, size_t count)
{
    if (!ends || count == 0) return;
    const T_RECTANGLE<short> full = toDevice(m_fullWork);
    if (full.IsEmpty()) return;
    std::vector<T_POINT<short>> device;
    device.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        T_POINT<short> from, to;
        // A line with nothing left adds neither end, so the pairs that follow stay aligned.
        if (!ClipToDevice(DPoint(ends[2 * i]), DPoint(ends[2 * i + 1]), full, from, to)) continue;
        device.push_back(from);
        device.push_back(to);
    }
    // The device is given the number of lines, which is half the number of points.
    if (!device.empty()) m_device->DrawLines(device.data(), uint32_t(device.size() / 2));
}

void XOutput::DrawRect(const T_RECTANGLE<int32_t>& r, bool clip)
{
    T_RECTANGLE<short> d = toDevice(r);
    if (r.IsEmpty()) return;
    if (clip) {
        // The clip area is one pixel larger on each side, so an edge made by the cut falls just
        // outside the work area and does not show as a border.
        T_RECTANGLE<short> work(m_devWork);
        InflateRectangle(work, 1, 1);
        d.Intersection(work);
        if (d.IsEmpty()) return;
    }
    // A rectangle one pixel across is drawn as a line while a raw unit covers at most 3 device
    // pixels on either axis. Above that it is widened by a quarter unit to each side: with 8
    // pixels per unit, an edge pair 100..100 becomes 98..102.
    if (IsDegenerate(d)) {
        const T_SIZE<short> px = toDevice(T_SIZE<int32_t>(1, 1));
        if (px.Width() <= 3 || px.Height() <= 3) {
            m_device->DrawLine(
                T_POINT<short>(d.Left(), d.Top()),
                T_POINT<short>(DrawEdgeOr(d.Right(), d.Left()), DrawEdgeOr(d.Bottom(), d.Top())));
            return;
        }
        if (d.GetWidth() == 1) {
            d.Left() = short(d.Left() - px.Width() / 4);
            d.Right() = short(d.Right() + px.Width() / 4);
        }
        if (d.GetHeight() == 1) {
            d.Top() = short(d.Top() - px.Height() / 4);
            d.Bottom() = short(d.Bottom() + px.Height() / 4);
        }
    }
    m_device->DrawRect(d);
}

// The clip argument is not used here or in the other polygon calls: the points go to the device
// uncut, and its clip region alone limits them.
void XOutput::DrawPolyLine(const T_POINT<int32_t>* points, unsigned short count, bool)
{
    std::vector<T_POINT<short>> dev(count);
    toDevice(points, dev.data(), count);
    m_device->DrawPolyLine(SV::Polygon(count, dev.data()));
}

void XOutput::DrawPolyLine(const DPoint* points, unsigned short count, bool)
{
    std::vector<T_POINT<short>> dev(count);
    for (unsigned short i = 0; i < count; ++i)
        dev[i] = ToShort(toDevice(points[i]));
    m_device->DrawPolyLine(SV::Polygon(count, dev.data()));
}

void XOutput::DrawPolygon(const T_POINT<int32_t>* points, unsigned short count, bool)
{
    std::vector<T_POINT<short>> dev(count);
    toDevice(points, dev.data(), count);
    m_device->DrawPolygon(SV::Polygon(count, dev.data()));
}

void XOutput::DrawArc(const T_RECTANGLE<int32_t>& r, const T_POINT<int32_t>& start,
                      const T_POINT<int32_t>& end, bool clip)
{
    // Clipping only drops an arc whose box misses the work area; an arc that overlaps it is drawn
    // whole.
    if (clip && !r.IsOver(m_rawWork)) return;
    T_RECTANGLE<short> d = toDevice(r);
    if (d.IsEmpty()) return;
    if (!IsDegenerate(d)) {
        // A mirrored output turns the arc's sense round: its ends exchange.
        if (IsFlipped())
            m_device->DrawArc(d, toDevice(end), toDevice(start));
        else
            m_device->DrawArc(d, toDevice(start), toDevice(end));
        return;
    }
    // What is left is a box one pixel across, which is replaced by a line or a small rectangle;
    // start and end then play no part.
    const T_SIZE<short> px = toDevice(T_SIZE<int32_t>(1, 1));
    if (px.Width() <= 2) {
        m_device->DrawLine(
            T_POINT<short>(d.Left(), d.Top()),
            T_POINT<short>(DrawEdgeOr(d.Right(), d.Left()), DrawEdgeOr(d.Bottom(), d.Top())));
        return;
    }
    // The rectangle grows by half a raw unit in total, a quarter of it before the near edge: with
    // 8 pixels per unit, 100..100 becomes 98..102. Taking the rest from px / 2 keeps the total
    // exact when the quarter is rounded down.
    const short qx = short((px.Width() / 2) / 2), qy = short((px.Height() / 2) / 2);
    T_RECTANGLE<short> g(short(d.Left() - qx), short(d.Top() - qy),
                         short(d.Right() - qx + px.Width() / 2),
                         short(d.Bottom() - qy + px.Height() / 2));
    m_device->DrawRect(g);
}

// Returns false, with nothing drawn, when the device box leaves the range -8191 to 8191, so the
// caller can draw the arc another way. True also covers an arc that clipping dropped.
bool XOutput::DrawArc(const DRectangle& r, const DPoint& start, const DPoint& end, bool clip)
{
    const T_POINT<int32_t> a = toDevice(DPoint(r.Left(), r.Top()));
    const T_POINT<int32_t> b = toDevice(DPoint(r.Right(), r.Bottom()));
    T_RECTANGLE<int32_t> d(a, b);
    // A mirrored or turned mapping can exchange the corners, and the range test below needs left
    // and top to be the smaller edges.
    d.Justify();
    // Must come before the casts to short: within this range they lose nothing.
    if (d.Left() < -8191 || d.Right() >= 8192 || d.Top() < -8191 || d.Bottom() >= 8192)
        return false;
    T_POINT<int32_t> s = toDevice(start), e = toDevice(end);
    // A mirrored output turns the arc's sense round; a rotation keeps it.
    if (IsFlipped()) std::swap(s, e);
    const T_RECTANGLE<short> ds(short(d.Left()), short(d.Top()), short(d.Right()),
                                short(d.Bottom()));
    if (clip && !ds.IsOver(m_devWork)) return true;
    m_device->DrawArc(ds, ToShort(s), ToShort(e));
    return true;
}

void XOutput::DrawEllipse(const T_RECTANGLE<int32_t>& r, bool clip)
{
    // As for arcs, clipping is a test of the box only; the ellipse itself is not cut.
    if (clip && !r.IsOver(m_rawWork)) return;
    const T_RECTANGLE<short> d = toDevice(r);
    if (d.IsEmpty()) return;
    m_device->DrawEllipse(d);
}

void XOutput::DrawPeak(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b, bool)
{
    m_device->DrawLine(toDevice(a), toDevice(b));
}

// The corners come as two pairs, p1 to p2 and p3 to p4, running the same way. The outline
// therefore visits p4 before p3; in argument order its sides would cross. The line added at the
// end joins the middles of the two pairs.
void XOutput::DrawSegment(const T_POINT<int32_t>& p1, const T_POINT<int32_t>& p2,
                          const T_POINT<int32_t>& p3, const T_POINT<int32_t>& p4, bool)
{
    T_POINT<short> d[5] = {toDevice(p1), toDevice(p2), toDevice(p4), toDevice(p3), toDevice(p1)};
    m_device->DrawPolyLine(SV::Polygon(5, d));
    // The sum is formed as int, so two large shorts do not overflow before the halving.
    auto mid = [](const T_POINT<short>& a, const T_POINT<short>& b) {
        return T_POINT<short>(short((a.X() + b.X()) / 2), short((a.Y() + b.Y()) / 2));
    };
    // d[2] is p4, d[3] is p3.
    m_device->DrawLine(mid(d[0], d[1]), mid(d[3], d[2]));
}

// Here the corners are taken in order round the shape, which may be turned, and the first is
// repeated to close it. As a polyline it is not filled.
void XOutput::DrawRectangle(const DPoint& p1, const DPoint& p2, const DPoint& p3, const DPoint& p4,
                            bool)
{
    T_POINT<short> d[5] = {ToShort(toDevice(p1)), ToShort(toDevice(p2)), ToShort(toDevice(p3)),
                           ToShort(toDevice(p4)), ToShort(toDevice(p1))};
    m_device->DrawPolyLine(SV::Polygon(5, d));
}

// The size is given in device pixels but the box is built in raw units round the centre, so it
// follows the mapping. The pen and brush are put back before returning.
void XOutput::DrawMarker(const T_POINT<int32_t>& c, const T_SIZE<short>& deviceSize,
                         MarkerType type, const SV::Color& color, MarkerFlags flags)
{
    const T_SIZE<int32_t> s = toRaw(deviceSize);
    // Halving rounds down: a raw size of 5 gives a half of 2 and a box from c - 2 to c + 2. A size
    // of 0 or 1 leaves a box with equal edges, which DrawRect widens or draws as a line.
    const int32_t hw = s.Width() / 2, hh = s.Height() / 2;
    const T_RECTANGLE<int32_t> box(c.X() - hw, c.Y() - hh, c.X() + hw, c.Y() + hh);
    const SV::Pen oldPen = m_device->GetPen();
    const SV::Brush oldBrush = m_device->GetFillInBrush();
    if (flags & MARKER_COLOR_PEN) {
        SV::Pen p(oldPen);
        p.ChangeColor(color);
        m_device->ChangePen(p);
    }
    // Filling is the default because MARKER_FILLED is zero. The test must match the one that
    // restores the brush at the end.
    if (!(flags & MARKER_NOFILL)) m_device->ChangeFillInBrush(SV::Brush(color));
    switch (type) {
    case MARKER_ELLIPSE:
        m_device->DrawEllipse(toDevice(box));
        break;
    // The cross consists of lines alone, so the marker's colour reaches it only with
    // MARKER_COLOR_PEN.
    case MARKER_X:
        m_device->DrawLine(toDevice(box.TopLeft()), toDevice(box.BottomRight()));
        m_device->DrawLine(toDevice(box.TopRight()), toDevice(box.BottomLeft()));
        break;
    // Every type without a case of its own is drawn as a rectangle.
    default:
        DrawRect(box, false);
        break;
    }
    if (flags & MARKER_COLOR_PEN) m_device->ChangePen(oldPen);
    if (!(flags & MARKER_NOFILL)) m_device->ChangeFillInBrush(oldBrush);
}

// ---------------------------------------------------------------- text

void XOutput::DrawText(const T_POINT<int32_t>& pos, const SV::String& text, const SV::Font& font,
                       int32_t flags, short orientation, T_RECTANGLE<int32_t>* resultRect)
{
    if (flags & XTEXT_MEASURE_ONLY) {
        if (resultRect)
            *resultRect = T_RECTANGLE<int32_t>(pos.X(), pos.Y(), T_RECTANGLE<int32_t>::EMPTY,
                                               T_RECTANGLE<int32_t>::EMPTY);
        return;
    }
    SV::Font f(font);
    // Without XTEXT_DEVICE_SIZE the height is converted to device pixels; the width is kept as
    // given.
    if (!(flags & XTEXT_DEVICE_SIZE)) {
        const short px =
            m_device->LogicToPixel(T_SIZE<short>(0, f.GetSize().Height()), uint16_t(8)).Height();
        f.ChangeSize(T_SIZE<short>(f.GetSize().Width(), px));
    }
    // Setting the lowest bit makes every angle odd: 0 becomes 1 and 900 becomes 901, a tenth of a
    // degree more.
    f.ChangeLineOrientation(short(AngleToDevice(orientation) | 1));
    int32_t fl = flags;
    const int32_t h = fl & 0xF;
    // On a mirrored output left and right exchange: 1 ^ 5 is 4 and 4 ^ 5 is 1. Centred text is
    // left out, as 2 ^ 5 would give 7.
    if (IsFlipped() && !(fl & XTEXT_KEEP_HALIGN) && h != 2) fl = (fl & ~0xF) | (h ^ 5);
    // The height is in device pixels on both paths by now, so the flag is set to keep it from
    // being converted a second time.
    fl |= XTEXT_DEVICE_SIZE;
    T_RECTANGLE<short> dr;
    OutputDeviceDrawTextMultiLine(*m_device, toDevice(pos), text, f, fl,
                                  resultRect ? &dr : nullptr);
    if (resultRect) *resultRect = toRaw(dr);
}

void XOutput::DrawText(const DPoint& pos, const SV::String& text, const SV::Font& font,
                       int32_t flags, short orientation)
{
    DrawText(T_POINT<int32_t>(RoundHalfAway(pos.X()), RoundHalfAway(pos.Y())), text, font, flags,
             orientation, nullptr);
}

void XOutput::DrawText(const T_POINT<int32_t>& pos, const DrawTextInfo& info)
{
    if (info.flags & XTEXT_MEASURE_ONLY) return;
    // Each line keeps its own flag word; the block is placed by the info's
    // flags like the multi-line text function.
    SV::String all;
    // The break goes between lines only, so the block does not end with an empty line.
    for (size_t i = 0; i < info.lines.size(); ++i) {
        if (i) all += "\n";
        all += info.lines[i];
    }
    int32_t fl = info.flags;
    // The low byte, which holds the alignment, comes from the block, and the higher bits from the
    // first line's word: 0x21 with 0x1104 gives 0x1121.
    if (!info.lineFlags.empty()) fl = (fl & 0xFF) | (info.lineFlags.front() & ~0xFF);
    DrawText(pos, all, info.font, fl, info.orientation, nullptr);
}

// Rewrites position, orientation and alignment in place for the DrawText overload that takes this
// structure. It must run once per label, since a second run would map the device position again.
// The font itself stays unchanged; its converted size goes to fontSize.
void XOutput::toDevice(DrawTextAlignInfo& info) const
{
    const T_POINT<short> p = toDevice(info.position);
    info.position = T_POINT<int32_t>(p.X(), p.Y());
    const T_SIZE<int32_t> fs =
        LogicToRaw(DSize(info.font.GetSize().Width(), info.font.GetSize().Height()), 8);
    info.fontSize = T_SIZE<short>(DrawWrap16(fs.Width()), DrawWrap16(fs.Height()));
    // Exchanges left (0x1) and right (0x4) unless the text is centred; swapV does the same for top
    // (0x10) and bottom (0x40).
    auto swapH = [&info] {
        if (!(info.flags & 0x2)) info.flags ^= 0x5;
    };
    auto swapV = [&info] {
        if (!(info.flags & 0x20)) info.flags ^= 0x50;
    };
    int32_t o = info.orientation;
    if (IsFlipped()) {
        // A mirror reverses the sense of the angle. The alignment across the mirrored axis
        // exchanges with it, and which axis that is depends on whether the axes are swapped.
        o = 3600 - o;
        if (!IsSwapped())
            swapV();
        else
            swapH();
    }
    const int32_t rot = GetRotation();
    // Adding two full turns keeps the value from going negative before the remainder. A rotation
    // of 90 with orientation 0 gives 6300 % 3600 = 2700.
    o = (7200 - rot * 10 - o) % 3600;
    // Text that would stand on its head is turned by half a circle, and both alignments exchange
    // so that it still covers the same place. With a rotation of 180, orientation 1800 becomes 0
    // and left-top (0x11) becomes right-bottom (0x44). Exactly 900 and 2700 are kept.
    if (o > 900 && o < 2700) {
        o = (o + 1800) % 3600;
        swapH();
        swapV();
    }
    info.orientation = short(o);
}

// Expects a structure already passed through toDevice: the position is in device pixels. The
// alignment is worked out here by moving the start point along the turned text axes, and the text
// is then drawn from its top left.
void XOutput::DrawText(const SV::String& text, const DrawTextAlignInfo& info)
{
    if (info.flags & XTEXT_MEASURE_ONLY) return;
    SV::Font f(info.font);
    if (!(info.flags & XTEXT_DEVICE_SIZE)) f.ChangeSize(info.fontSize);
    f.ChangeLineOrientation(short(info.orientation | 1));
    const SV::FontMetric m = m_device->GetFontMetric(f);
    const double h = f.GetSize().Height() != 0 ? f.GetSize().Height() + m.GetLeading()
                                               : m.GetAscent() + m.GetDescent();
    // Tenths of a degree to radians: 900 gives a quarter turn. Device y grows downwards, so the
    // text runs along (c, -s) and its height along (s, c).
    const double t = info.orientation * M_PI / 1800.0;
    const double c = std::cos(t), s = std::sin(t);
    // The font must be selected before the width is measured on the device; the old one is
    // restored at the end.
    const SV::Font old = m_device->ChangeFont(f);
    const double w = TextLineWidth(*m_device, text, info.flags);
    int32_t x = info.position.X(), y = info.position.Y();
    // Moves the start back by the text width: for a width of 40, x falls by 40 at orientation 0
    // and y grows by 40 at 900. Right wins over centre if both bits are set.
    if (info.flags & 0x4) {
        x += -RoundToInt(w * c);
        y += RoundToInt(w * s);
    } else if (info.flags & 0x2) {
        x += -RoundToInt(w * c * 0.5);
        y += RoundToInt(w * s * 0.5);
    }
    // The same across the text: for a height of 10, bottom alignment takes 10 from y at
    // orientation 0 and 10 from x at 900.
    if (info.flags & 0x40) {
        x += -RoundToInt(h * s);
        y += -RoundToInt(h * c);
    } else if (info.flags & 0x20) {
        x += -RoundToInt(h * s * 0.5);
        y += -RoundToInt(h * c * 0.5);
    }
    if ((info.flags & 0xF000) == 0x1000) f.ChangeTransparent(true);
    // The text takes the colour of the device's pen, not that of the font.
    SV::Color colour = m_device->GetPen().GetColor();
    // In XOR mode the pen's colour is kept, so that drawing the same text again cancels it.
    if ((info.flags & XTEXT_CONTRAST) && m_device->GetRasterOp() != SV::ROP_XOR) {
        // The box the text covers, through its corners (it may be turned).
        const double cx[4] = {0, w * c, h * s, w * c + h * s};
        // With width 40 and height 10 at orientation 900, the corners span x from 0 to 10 and y
        // from -40 to 0 around the start point.
        const double cy[4] = {0, -w * s, h * c, -w * s + h * c};
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int k = 0; k < 4; ++k) {
            x0 = std::min(x0, x + cx[k]);
            x1 = std::max(x1, x + cx[k]);
            y0 = std::min(y0, y + cy[k]);
            y1 = std::max(y1, y + cy[k]);
        }
        // A copy is kept because its address is passed on; it is handed over only when the font
        // paints its own background.
        const SV::Color fill = f.GetFillColor();
        colour = ContrastingTextColor(
            *m_device,
            T_RECTANGLE<short>(DrawWrap16(RoundToInt(x0)), DrawWrap16(RoundToInt(y0)),
                               DrawWrap16(RoundToInt(x1)), DrawWrap16(RoundToInt(y1))),
            colour, f.IsTransparent() ? nullptr : &fill);
    }
    f.ChangeColor(colour);
    f.ChangeAlign(SV::ALIGN_TOP);
    // Selected a second time because transparency, colour and alignment were changed after the
    // font was first set for measuring.
    m_device->ChangeFont(f);
    m_device->DrawText(T_POINT<short>(DrawWrap16(x), DrawWrap16(y)), text);
    m_device->ChangeFont(old);
}
