/*
 * Keeps three things in step: the scroller's position, the zoom, and the pair of raw and device
 * rectangles that XOutput maps onto each other. OutputView holds the output, zoom and tiling, and
 * passes keyboard, mouse, menu and scroller events on to its interface, if it has one. In the
 * interface, changes of zoom, orientation or fit end in resizeScroller, which lays out the work
 * area and then sets the scroll position; scrollHandling goes the other way, from the scroll
 * position to the work area. Raw coordinates count image pixels, scroll coordinates the same
 * pixels after the turn of the view.
 */
#include "image/bitmap/output_view.h"

#include "gui/draw_helpers.h"
#include "gui/scroll_zoom.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sound.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <utility>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Rounded a x b / c with halves away from zero.
int32_t Scale(int64_t a, int64_t b, int64_t c)
{
    if (c == 0) return 0;
    const int64_t p = a * b;
    // Rounds the magnitude and puts the sign back: 5 x 1 / 2 gives (5 + 1) / 2 = 3 and -5 x 1 / 2
    // gives -3, whereas adding half to -5 before dividing would give -2.
    const int64_t q = (p >= 0) == (c > 0) ? (std::abs(p) + std::abs(c) / 2) / std::abs(c)
                                          : -((std::abs(p) + std::abs(c) / 2) / std::abs(c));
    return int32_t(q);
}

// Both divisions drop the remainder: zoom 5/1 gives 2, zoom 3/2 gives 1 / 2 = 0, and reduced views
// give 0 as well.
int32_t ViewHalfZoom(const SV::Fraction& z)
{
    return z.GetDenominator() > 0 && z.GetNumerator() > 0
               ? z.GetNumerator() / z.GetDenominator() / 2
               : 0;
}

// Passed to resizeScroller as rawRect, this means that the visible part is to be worked out from
// the window and the centre.
LRect EmptyRect()
{
    return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
}

} // namespace

// Subtracted from a converted raw position, this gives a position counted from the image's corner
// as displayed, which is what the scroller is set to. Without an image there is nothing to
// subtract.
SV::T_POINT<int32_t> ScrollOriginOfImage(const XOutput& output)
{
    const LRect& full = output.GetFullDataRect();
    if (full.IsEmpty()) return LPoint(0, 0);
    return output.RawToScroll(full).TopLeft();
}

// ---------------------------------------------------------------- interface

OutputViewInterface::OutputViewInterface(OutputView& view)
    : m_view(&view), m_output(&view.GetOutput())
{
}

OutputViewInterface::~OutputViewInterface() = default;

// Either pointer may be null; the methods that need one test it and return early.
void OutputViewInterface::SetWindow(SV::Window* window, XScroller* scroller)
{
    m_window = window;
    m_scroller = scroller;
}

void OutputViewInterface::SetOutput(SV::OutputDevice* device, int32_t channel)
{
    m_output->SetOutputDevice(device);
    m_output->SetChannel(channel);
}

// Zoom 1/4 passes a raw step of 4 and a half zoom of 0, zoom 4/1 a step of 1 and a half zoom of 2.
// The zoom is read from the view, so it must be set there before this call.
void OutputViewInterface::SetupWorkArea(const LRect& raw, const SRect& device)
{
    const SV::Fraction& z = m_view->GetZoomScale();
    m_output->SetupWorkArea(raw, device, std::max<int32_t>(1, z.GetDenominator()),
                            short(ViewHalfZoom(z)));
}

// Chooses a power-of-two zoom at which the whole image fits one tile, then centres it. The image
// is halved until it fits or doubled while there is room.
void OutputViewInterface::ZoomAll()
{
    if (!m_window || !m_scroller) return;
    const SSize out = m_window->GetOutputSizePixel();
    const SSize tiles = m_view->GetTile(), gap = m_view->GetGap();
    const int32_t tw = std::max<int32_t>(1, tiles.Width()),
                  th = std::max<int32_t>(1, tiles.Height());
    // A strip the window keeps for itself is no room for the picture.
    int32_t aw = (out.Width() - m_scroller->GetReserveWidthPixel() - gap.Width() * (tw - 1)) / tw;
    int32_t ah = (out.Height() - gap.Height() * (th - 1)) / th;
    if (aw <= 0 || ah <= 0) return;
    const LRect& full = m_output->GetFullDataRect();
    const LRect& bound = m_output->GetFullWorkRect();
    int32_t dw = full.GetWidth(), dh = full.GetHeight();
    if (dw == 0 || dh == 0) return;
    const bool swapped = m_output->IsSwapped();
    // A work range taller than the image calls for the bar that scrolls raw rows. That bar is
    // upright and costs width, unless the view swaps the axes: then the rows run across and the
    // bar costs height.
    if (full.GetHeight() < bound.GetHeight()) {
        if (!swapped)
            aw -= m_scroller->GetScrollWidthPixel();
        else
            ah -= m_scroller->GetScrollHeightPixel();
    }
    if (full.GetWidth() < bound.GetWidth()) {
        if (!swapped)
            ah -= m_scroller->GetScrollHeightPixel();
        else
            aw -= m_scroller->GetScrollWidthPixel();
    }
    // From here on the sizes are those seen on the screen, comparable with aw and ah.
    if (swapped) std::swap(dw, dh);
    SV::Fraction zoom(1, 1);
    int32_t sw = dw, sh = dh;
    if (dw > aw || dh > ah) {
        int32_t t = 1;
        // An image of 1000 by 800 in a space of 300 by 300 is halved twice, to 250 by 200, which
        // gives zoom 1/4.
        while (dw / t > aw || dh / t > ah)
            t *= 2;
        zoom = SV::Fraction(1, t);
        sw = dw / t;
        sh = dh / t;
    } else {
        int32_t m = 1;
        // The comparison is strict, so a doubling that would fill the space exactly is not made:
        // 100 pixels in 400 stop at 2/1. The products are taken in 64 bits because they could
        // exceed 32.
        while (int64_t(2) * m * dw < aw && int64_t(2) * m * dh < ah)
            m *= 2;
        zoom = SV::Fraction(m, 1);
        sw = m * dw;
        sh = m * dh;
    }
    // Must come before SetupWorkArea and resizeScroller, which both take the zoom from the view.
    m_view->SetZoomScale(zoom);
    SRect device;
    if (m_view->IsTiled())
        device = SRect(0, 0, short(sw - 1), short(sh - 1));
    else
        device = SRect(short((aw - sw) / 2), short((ah - sh) / 2), short((aw - sw) / 2 + sw - 1),
                       short((ah - sh) / 2 + sh - 1));
    SetupWorkArea(full, device);
    // The centre of the area itself, which need not start at (0, 0).
    resizeScroller(LPoint(full.Left() + full.GetWidth() / 2, full.Top() + full.GetHeight() / 2),
                   EmptyRect());
}

// Sizes the window to the picture at the current zoom, the reverse of ZoomAll, and keeps the
// centre of what was shown.
void OutputViewInterface::FitWindow()
{
    if (!m_window || !m_scroller) return;
    const SV::Fraction& z = m_view->GetZoomScale();
    const int32_t num = z.GetNumerator(), den = std::max<int32_t>(1, z.GetDenominator());
    const LRect& full = m_output->GetFullDataRect();
    const LRect& bound = m_output->GetFullWorkRect();
    // Half the denominator is added before scaling: 1002 columns at zoom 1/4 give (1002 + 2) / 4 =
    // 251.
    int32_t sw = int32_t((int64_t(full.GetWidth()) + den / 2) * num / den);
    int32_t sh = int32_t((int64_t(full.GetHeight()) + den / 2) * num / den);
    const bool swapped = m_output->IsSwapped();
    if (swapped) std::swap(sw, sh);
    const SSize tiles = m_view->GetTile(), gap = m_view->GetGap();
    int32_t nw =
        tiles.Width() * sw + gap.Width() * (tiles.Width() - 1) + m_scroller->GetReserveWidthPixel();
    int32_t nh = tiles.Height() * sh + gap.Height() * (tiles.Height() - 1);
    // The same choice of bars as in ZoomAll, but here their room is added to the window instead of
    // taken from the picture.
    if (full.GetHeight() < bound.GetHeight()) {
        if (!swapped)
            nw += m_scroller->GetScrollWidthPixel();
        else
            nh += m_scroller->GetScrollHeightPixel();
    }
    if (full.GetWidth() < bound.GetWidth()) {
        if (!swapped)
            nh += m_scroller->GetScrollHeightPixel();
        else
            nw += m_scroller->GetScrollWidthPixel();
    }
    const SSize now = m_window->GetOutputSizePixel();
    // A window that already has a size is only made smaller, not larger. One without a size takes
    // the full picture, unless that exceeds the desktop; then nothing is changed.
    if (now.Width() != 0 && now.Height() != 0) {
        nw = std::min<int32_t>(nw, now.Width());
        nh = std::min<int32_t>(nh, now.Height());
    } else {
        const SRect screen = m_window->GetDesktopRectPixel();
        if (!screen.IsEmpty() && (screen.GetWidth() < nw || screen.GetHeight() < nh)) return;
    }
    // Window sizes and device coordinates are shorts.
    nw = std::min<int32_t>(nw, 32767);
    nh = std::min<int32_t>(nh, 32767);
    // Taken before SetupWorkArea replaces the work rectangle with the full image; the centre would
    // otherwise be that of the image.
    const LRect shown = m_output->GetRawWorkRect();
    const LPoint centre = shown.IsEmpty()
                              ? shown.TopLeft()
                              : LPoint(shown.Left() + (shown.Right() - shown.Left()) / 2,
                                       shown.Top() + (shown.Bottom() - shown.Top()) / 2);
    SetupWorkArea(full, SRect(0, 0, short(nw - 1), short(nh - 1)));
    m_window->SetOutputSizePixel(SSize(short(nw), short(nh)));
    // The work area above maps the whole image onto the new size, which is
    // the current zoom only when the window could take the whole picture.
    // Laid out again at the current zoom around what was shown (and drawn
    // again), so that the picture and the mouse positions agree also when
    // the window keeps its size.
    resizeScroller(centre, EmptyRect());
}

// Widens a raw rectangle to whole zoom steps and places it within the image or its surrounding
// area, axis by axis. At zoom 1/4, a left edge of -3 goes down to -4 and a width of 10 up to 12.
LRect OutputViewInterface::AlignRaw(const LRect& raw) const
{
    if (raw.IsEmpty()) return raw;
    const int32_t den = std::max<int32_t>(1, m_view->GetZoomScale().GetDenominator());
    int64_t w = raw.GetWidth(), h = raw.GetHeight();
    w = (w + den - 1) / den * den;
    h = (h + den - 1) / den * den;
    // Down to a multiple of the denominator, negative values too: rounding
    // toward zero moved a negative left or top inwards and lost a column.
    auto down = [den](int64_t v) { return v - ((v % den) + den) % den; };
    // In 64 bits, like the sizes, so that the sums with w and h below do not overflow near the
    // ends of the 32-bit range.
    int64_t l = down(raw.Left());
    int64_t t = down(raw.Top());
    // Kept inside the image on an axis where the view is smaller than the
    // image, so that it never runs past the image's edges. Where the whole
    // image fits, the view starts at the image's first column (row): the
    // scroll bar is then inactive at position 0, and the picture is centred
    // by the device offset (resizeScroller), not by a shift into the margin
    // around the image, which no scroll position could take back.
    const LRect& data = m_output->GetFullDataRect();
    const LRect& bound = m_output->GetFullWorkRect();
    // Decided with the rounded-up size: a view that covers the image only after rounding counts as
    // one where the image fits.
    const bool acrossInImage = !data.IsEmpty() && w < data.GetWidth();
    const bool downInImage = !data.IsEmpty() && h < data.GetHeight();
    const bool fitsAcross = !data.IsEmpty() && !acrossInImage;
    const bool fitsDown = !data.IsEmpty() && !downInImage;
    // There the view holds the image alone (in whole zoom steps): a view
    // reaching beyond the image on one side would put the picture off the
    // centre once the orientation mirrors that axis.
    if (fitsAcross) {
        // With data columns 5 to 14 and a denominator of 4, l becomes 4 and w becomes 12, so
        // columns 4 to 15 cover the image.
        l = down(data.Left());
        w = (int64_t(data.Right()) - l + 1 + den - 1) / den * den;
    }
    if (fitsDown) {
        t = down(data.Top());
        h = (int64_t(data.Bottom()) - t + 1 + den - 1) / den * den;
    }
    const LRect& bx = acrossInImage ? data : bound;
    const LRect& by = downInImage ? data : bound;
    const LRect b =
        bx.IsEmpty() || by.IsEmpty() ? bound : LRect(bx.Left(), by.Top(), bx.Right(), by.Bottom());
    // The view is shifted rather than cut, to keep its size: 40 columns from 80 in an image ending
    // at column 99 start at 60 instead.
    if (!b.IsEmpty() && !fitsAcross) {
        if (l < b.Left())
            l = b.Left();
        else if (l + w - 1 > b.Right())
            l = int64_t(b.Right()) - w + 1;
    }
    if (!b.IsEmpty() && !fitsDown) {
        if (t < b.Top())
            t = b.Top();
        else if (t + h - 1 > b.Bottom())
            t = int64_t(b.Bottom()) - h + 1;
    }
    LRect r(int32_t(l), int32_t(t), int32_t(l + w - 1), int32_t(t + h - 1));
    // Cuts what still lies outside, for instance where rounding up to whole zoom steps passed the
    // edge of the area. The result can be empty, which the callers test.
    return b.IsEmpty() ? r : r.GetIntersection(b);
}

// Lays the view out anew around a raw centre, or for a given raw rectangle. The sizes are
// exchanged twice when the axes are swapped: once to go from screen to raw, once to go back.
void OutputViewInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    if (!m_scroller) return;
    const SV::Fraction& z = m_view->GetZoomScale();
    const int32_t num = std::max<int32_t>(1, z.GetNumerator());
    const int32_t den = std::max<int32_t>(1, z.GetDenominator());
    const bool swapped = m_output->IsSwapped();
    const LRect& full = m_output->GetFullDataRect();
    LSize data(full.GetWidth(), full.GetHeight());
    if (swapped) data = LSize(data.Height(), data.Width());
    // The scroller gets the new range and tiling before it is asked below for bar states and
    // output size, since the centring depends on both.
    m_scroller->SetDataRange(data, z);
    m_scroller->Resize(m_view->GetTile(), m_view->GetGap());

    // Centred in the part of the window the scroll bars leave (they stay
    // shown, inactive, when the picture fits), so that no picture column
    // or row lies under a bar.
    SSize window = m_scroller->GetOutputSizePixel();
    if ((window.Width() <= 0 || window.Height() <= 0) && m_window)
        window = m_window->GetOutputSizePixel();
    // The offset stays 0 on an axis with an active bar and in tiled views. An image 100 wide at
    // zoom 2/1 in a window of 500 starts at (500 - 200) / 2 = 150.
    short ox = 0, oy = 0;
    if (!m_view->IsTiled()) {
        if (!m_scroller->IsHScrollActive())
            ox = short(std::max<int32_t>(0, (window.Width() - Scale(data.Width(), num, den)) / 2));
        if (!m_scroller->IsVScrollActive())
            oy =
                short(std::max<int32_t>(0, (window.Height() - Scale(data.Height(), num, den)) / 2));
    }

    LRect raw = rawRect;
    if (raw.IsEmpty()) {
        SSize visible = m_scroller->GetOutputSizePixel();
        if (visible.Width() <= 0 || visible.Height() <= 0)
            visible = m_output->GetDeviceDataRect().GetSize();
        // Whole raw pixels that cover the visible area, the last one shown
        // in part, as the scroller counts them: no gap at the window's edge.
        auto cover = [num, den](int32_t device) {
            // Rounds up: 101 device pixels at zoom 2/1 need (101 + 1) / 2 = 51 raw pixels, at zoom
            // 1/4 they need 404.
            return std::max<int32_t>(1, int32_t((int64_t(device) * den + num - 1) / num));
        };
        int32_t rw = cover(visible.Width());
        int32_t rh = cover(visible.Height());
        if (swapped) std::swap(rw, rh);
        // Matches the way WorkCentre halves: 4 columns around 10 become 9 to 12, whose centre is
        // again 10. Without the 1 for even sizes they would be 8 to 11 with centre 9, and the view
        // would creep with each new layout.
        const int32_t l = centre.X() - rw / 2 + (rw % 2 == 0 ? 1 : 0);
        const int32_t t = centre.Y() - rh / 2 + (rh % 2 == 0 ? 1 : 0);
        raw = LRect(l, t, l + rw - 1, t + rh - 1);
    }
    raw = AlignRaw(raw);
    if (raw.IsEmpty()) return;
    // A strongly reduced image still gets one device pixel per axis, so the device rectangle does
    // not become empty.
    int32_t dw = std::max<int32_t>(1, Scale(raw.GetWidth(), num, den));
    int32_t dh = std::max<int32_t>(1, Scale(raw.GetHeight(), num, den));
    if (swapped) std::swap(dw, dh);
    const SRect device(ox, oy, short(std::min<int32_t>(32767, ox + dw - 1)),
                       short(std::min<int32_t>(32767, oy + dh - 1)));
    SetupWorkArea(raw, device);
    // Set from the aligned rectangle, not the requested one, so that the bars agree with the work
    // area just set up.
    m_scroller->SetDataTopLeft(m_output->RawToScroll(raw).TopLeft() -
                               ScrollOriginOfImage(*m_output));
}

// Moves the raw work rectangle to the scroller's position, leaving its size and the device
// rectangle as they are. This is the inverse of the last step of resizeScroller.
int32_t OutputViewInterface::scrollHandling(XScroller* scroller)
{
    if (!scroller) return 1;
    const LPoint s = scroller->GetDataTopLeft();
    // Positions count from the image (ScrollOriginOfImage).
    const LRect& b = m_output->GetFullDataRect().IsEmpty() ? m_output->GetFullWorkRect()
                                                           : m_output->GetFullDataRect();
    // A copy, since SetupWorkArea below replaces the rectangle.
    const LRect old = m_output->GetRawWorkRect();
    if (old.IsEmpty()) return 1;
    const int32_t w = old.GetWidth(), h = old.GetHeight();
    // An empty rectangle has no usable right or bottom edge, so its left or top stands in.
    const int32_t bR = b.IsEmpty() ? b.Left() : b.Right();
    const int32_t bB = b.IsEmpty() ? b.Top() : b.Bottom();
    int32_t l = 0, t = 0;
    int32_t sx = s.X(), sy = s.Y();
    // A bar at its end shows the image's last column (row): the bar's range
    // holds a part of a pixel more than the view's whole pixels.
    const bool swapped = m_output->IsSwapped();
    const int32_t across = swapped ? h : w, down = swapped ? w : h;
    const int32_t imageAcross = swapped ? b.GetHeight() : b.GetWidth();
    const int32_t imageDown = swapped ? b.GetWidth() : b.GetHeight();
    // With an image 100 columns wide and a view of 21, the bar at its end gives position 79 and so
    // shows columns 79 to 99.
    if (scroller->IsAtHEnd() && imageAcross > across) sx = imageAcross - across;
    if (scroller->IsAtVEnd() && imageDown > down) sy = imageDown - down;
    // An axis that is not mirrored counts from the left or top edge, a mirrored one back from the
    // right or bottom; cases 2, 3, 6 and 7 exchange the two positions as well. In case 4, position
    // 0 with a right edge of 99 and a width of 20 gives l = 80, the last 20 columns.
    switch (m_output->GetRotOp()) {
    case 0:
        l = b.Left() + sx;
        t = b.Top() + sy;
        break;
    case 1:
        l = b.Left() + sx;
        t = bB - sy - h + 1;
        break;
    case 2:
        l = b.Left() + sy;
        t = bB - sx - h + 1;
        break;
    case 3:
        l = bR - sy - w + 1;
        t = bB - sx - h + 1;
        break;
    case 4:
        l = bR - sx - w + 1;
        t = bB - sy - h + 1;
        break;
    case 5:
        l = bR - sx - w + 1;
        t = b.Top() + sy;
        break;
    case 6:
        l = bR - sy - w + 1;
        t = b.Top() + sx;
        break;
    case 7:
        l = b.Left() + sy;
        t = b.Top() + sx;
        break;
    default:
        return 1;
    }
    SetupWorkArea(LRect(l, t, l + w - 1, t + h - 1), m_output->GetDeviceWorkRect());
    return 1;
}

// Takes a step in raw pixels and turns it into one of the scroller, undoing the mapping in
// scrollHandling. In case 2 there, l grows with sy and t falls with sx, hence (-dy, dx) here. A
// change to one switch needs the matching change in the other.
void OutputViewInterface::ScrollBy(const LPoint& d)
{
    if (!m_scroller) return;
    const int32_t dx = d.X(), dy = d.Y();
    LPoint s;
    switch (m_output->GetRotOp()) {
    case 0:
        s = LPoint(dx, dy);
        break;
    case 1:
        s = LPoint(dx, -dy);
        break;
    case 2:
        s = LPoint(-dy, dx);
        break;
    case 3:
        s = LPoint(-dy, -dx);
        break;
    case 4:
        s = LPoint(-dx, -dy);
        break;
    case 5:
        s = LPoint(-dx, dy);
        break;
    case 6:
        s = LPoint(dy, -dx);
        break;
    case 7:
        s = LPoint(dy, dx);
        break;
    default:
        return;
    }
    m_scroller->ScrollBy(s, true);
}

// Brings a raw point into view. Returns false without moving when the point is already visible,
// when there is no scroller or when no rectangle can be formed.
bool OutputViewInterface::ScrollTo(const LPoint& p)
{
    const LRect work = m_output->GetRawWorkRect();
    if (!work.IsEmpty() && work.IsInside(p)) return false;
    if (!m_scroller) return false;
    LRect r = work;
    if (!r.IsEmpty()) {
        const LPoint c(work.Left() + (work.Right() - work.Left()) / 2,
                       work.Top() + (work.Bottom() - work.Top()) / 2);
        // Centres the work rectangle on the point; AlignRaw may shift it back at the image's edge,
        // so the point need not end up in the middle.
        r.Move(p.X() - c.X(), p.Y() - c.Y());
    } else {
        r = LRect(p.X(), p.Y(), p.X(), p.Y());
    }
    r = AlignRaw(r);
    if (r.IsEmpty()) return false;
    m_scroller->ScrollTo(m_output->RawToScroll(r).TopLeft() - ScrollOriginOfImage(*m_output),
                         false);
    m_output->InvalidateForeground();
    return true;
}

// The point is in scroll coordinates and the factor is relative to the current zoom. A false
// result makes the mouse handlers beep.
bool OutputViewInterface::ScaleBy(const LPoint& point, const SV::Fraction& factor)
{
    return m_scroller && m_scroller->ScaleBy(point, factor, true);
}

// Here the factor is the new zoom itself, not a multiplier, and the centre of the view is the
// fixed point.
void OutputViewInterface::ScaleTo(const SV::Fraction& factor)
{
    if (!m_scroller) return;
    m_scroller->ScaleTo(m_output->RawToScroll(m_view->WorkCentre()), factor, true);
}

// The argument is ignored: this version marks the scroller's whole output area for repainting.
void OutputViewInterface::Invalidate(int32_t)
{
    if (!m_window || !m_scroller) return;
    const SSize s = m_scroller->GetOutputSizePixel();
    if (s.Width() <= 0 || s.Height() <= 0) return;
    m_window->InvalidateForeground(SRect(0, 0, short(s.Width() - 1), short(s.Height() - 1)));
}

// Draws nothing. BuildMetaFile takes the false result as a sign to return an empty metafile.
bool OutputViewInterface::Draw(XOutput&, DRAW_OUTPUT)
{
    return false;
}

void OutputViewInterface::Paint(SV::Window* window, const SRect& rect)
{
    if (!window) return;
    // Fills the surroundings and draws the frame first, so that whatever Draw paints lies on top.
    DrawOutsideOutputArea(window, rect, m_output->GetDeviceDataRect());
    m_output->SetOutputDevice(window);
    Draw(*m_output, DRAW_WINDOW);
}

// ---------------------------------------------------------------- view

OutputView::OutputView() = default;

OutputView::OutputView(const OutputView& other)
    : SV::LinkHdl(other), m_output(other.m_output), m_viewResolution(other.m_viewResolution),
      m_zoomScale(other.m_zoomScale), m_tile(other.m_tile), m_gap(other.m_gap),
      m_interface(other.m_interface)
{
}

OutputView& OutputView::operator=(const OutputView& other)
{
    if (this == &other) return *this;
    m_output = other.m_output;
    m_viewResolution = other.m_viewResolution;
    m_zoomScale = other.m_zoomScale;
    m_tile = other.m_tile;
    m_gap = other.m_gap;
    m_interface = other.m_interface;
    return *this;
}

OutputView::~OutputView() = default;

DSize OutputView::ToDevice(const DSize& s) const
{
    return m_output.toDevice(s);
}

DSize OutputView::ToRaw(const DSize& s) const
{
    return m_output.toRaw(s);
}

// For an even size this is the lower of the two middle pixels: columns 9 to 12 give 10. An empty
// work area gives its top left corner.
LPoint OutputView::WorkCentre() const
{
    const LRect& w = m_output.GetRawWorkRect();
    if (w.IsEmpty()) return w.TopLeft();
    // In 64 bits: the edges of any rectangle give a centre between them.
    return LPoint(int32_t(w.Left() + (int64_t(w.Right()) - w.Left()) / 2),
                  int32_t(w.Top() + (int64_t(w.Bottom()) - w.Top()) / 2));
}

void OutputView::ScrollBy(const LPoint& rawStep)
{
    if (m_interface) m_interface->ScrollBy(rawStep);
}

bool OutputView::ScrollTo(const LPoint& raw)
{
    return m_interface && m_interface->ScrollTo(raw);
}

void OutputView::ZoomToScale(const SV::Fraction& zoom)
{
    if (m_interface) m_interface->ScaleTo(zoom);
}

int32_t OutputView::ScrollHdl(XScroller* scroller)
{
    return m_interface ? m_interface->scrollHandling(scroller) : 1;
}

// Answers a zoom change made by the scroller; the work area still belongs to the old zoom at this
// point.
int32_t OutputView::ScaleHdl(XScroller* scroller)
{
    if (!scroller) return 1;
    // Converted while the old work area is in place. The new zoom must then be stored before
    // resizeScroller, which reads it from the view.
    const LPoint centre = m_output.ScrollToRaw(scroller->GetZoomCentre());
    m_zoomScale = scroller->GetScale();
    if (m_interface) m_interface->resizeScroller(centre, EmptyRect());
    return 1;
}

// The item id carries the power of two: 32767 means 1/1, 32769 means 4/1 and 32765 means 1/4.
int32_t OutputView::ZoomSelectHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    const int k = int(menu->GetCurItemId()) - 32767;
    // Keeps the shift below the sign bit of a 32-bit integer.
    if (k < -30 || k > 30) return 1;
    const SV::Fraction f =
        k >= 0 ? SV::Fraction(int32_t(1) << k, 1) : SV::Fraction(1, int32_t(1) << -k);
    if (m_interface) m_interface->ScaleTo(f);
    return 1;
}

int32_t OutputView::KeyMove(XKey* key)
{
    if (!key) return 1;
    SPoint step(0, 0);
    // The mask drops the upper bits of the key code, so they do not affect the choice of step.
    switch (key->GetKeyCode().GetCode() & 0x0FFF) {
    case 1024:
        step = SPoint(0, 1);
        break;
    case 1025:
        step = SPoint(0, -1);
        break;
    case 1026:
        step = SPoint(-1, 0);
        break;
    case 1027:
        step = SPoint(1, 0);
        break;
    case 1028:
        step = SPoint(-1, -1);
        break;
    case 1029:
        step = SPoint(-1, 1);
        break;
    case 1030:
        step = SPoint(1, -1);
        break;
    case 1031:
        step = SPoint(1, 1);
        break;
    default:
        break;
    }
    // The step is one of screen directions, while ScrollBy expects raw pixels. Other keys end in a
    // scroll by (0, 0).
    const LPoint raw = (step.X() == 0 && step.Y() == 0) ? LPoint(0, 0) : m_output.getRawStep(step);
    if (m_interface) m_interface->ScrollBy(raw);
    return 1;
}

// Doubles the zoom around the clicked point, and beeps when the scroller refuses.
int32_t OutputView::ZoomLeft(XMouse* mouse)
{
    if (!mouse || !m_interface) return 1;
    if (!m_interface->ScaleBy(m_output.DeviceToScroll(mouse->GetPoint()), SV::Fraction(2, 1)))
        SV::Sound::Beep();
    return 1;
}

// The counterpart of ZoomLeft: halves the zoom around the clicked point.
int32_t OutputView::ZoomRight(XMouse* mouse)
{
    if (!mouse || !m_interface) return 1;
    if (!m_interface->ScaleBy(m_output.DeviceToScroll(mouse->GetPoint()), SV::Fraction(1, 2)))
        SV::Sound::Beep();
    return 1;
}

int32_t OutputView::ZoomMove(XMouse* mouse)
{
    if (mouse) mouse->ChangePointer(XPointer::GetPointer(XPOINTER_ZOOM));
    return 1;
}

// Starts a drag: HandDrag gets the moves, and HandEnd serves for both end links. The capture taken
// here is given back in HandEnd.
int32_t OutputView::HandDown(XMouse* mouse)
{
    if (!mouse) return 1;
    const SV::Link end = SV::Link::Make<&OutputView::HandEnd>(this);
    mouse->LinkDraging(mouse->GetWindow(), SV::Link::Make<&OutputView::HandDrag>(this), end, end);
    mouse->Capture(nullptr);
    return 1;
}

// Returns 0 when no drag is running, unlike the other handlers here, which return 1 in every case.
int32_t OutputView::HandRight(XMouse* mouse)
{
    return mouse && mouse->IsDragging() ? 1 : 0;
}

int32_t OutputView::HandMove(XMouse* mouse)
{
    if (mouse) mouse->ChangePointer(XPointer::GetPointer(XPOINTER_HAND));
    return 1;
}

// Scrolls by the old position minus the new one, so that the image follows the pointer: from raw
// column 50 to 60 the view moves by -10, and column 50 comes to lie under the pointer.
int32_t OutputView::HandDrag(XMouse* mouse)
{
    if (!mouse || !m_interface) return 1;
    // Both points are converted before scrolling, with the same work area; otherwise their
    // difference would include the scroll itself.
    const LPoint from = m_output.toRaw(mouse->OldPoint().Point());
    const LPoint to = m_output.toRaw(mouse->GetPoint());
    m_interface->ScrollBy(LPoint(from.X() - to.X(), from.Y() - to.Y()));
    return 1;
}

int32_t OutputView::HandEnd(XMouse* mouse)
{
    if (!mouse) return 1;
    mouse->Release();
    mouse->UnlinkDraging();
    return 1;
}

// The centre is kept in raw pixels, which do not depend on the orientation, so the same part of
// the image stays in the middle. It is read before the change, and the new layout exchanges width
// and height where needed.
void OutputView::ChangeRotOpView(short operation)
{
    const LPoint centre = WorkCentre();
    m_output.SetRotOp(operation);
    if (m_interface) m_interface->resizeScroller(centre, EmptyRect());
}

// Records the full data area, not just the visible part, on a virtual device of 1200 by 900
// pixels. A separate XOutput is used, so the view's own work area and device stay untouched.
SV::GDIMetaFile OutputView::BuildMetaFile()
{
    SV::GDIMetaFile meta;
    meta.SetPrefMapMode(SV::MapMode(SV::MAP_PIXEL));
    meta.SetPrefSize(SSize(1200, 900));
    SV::VirtualDevice device;
    if (!device.SetOutputSizePixel(SSize(1200, 900))) return meta;
    device.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_SOLID));
    device.ChangeFont(SV::Font(SV::String("Arial"), SSize(0, 22)));
    meta.Record(&device);
    XOutput output(&device);
    output.SetRotOp(m_output.GetRotOp());
    // The full areas come from the view's output, because the new XOutput knows only its device
    // and orientation so far.
    output.SetFullAreas(m_output.GetFullDataRect(), m_output.GetFullWorkRect());
    output.SetupWorkArea(m_output.GetFullDataRect(), SRect(0, 0, 1199, 899), 1, 0);
    output.SetPixelSize(m_output.GetPixelSize());
    const bool drawn = m_interface && m_interface->Draw(output, DRAW_METAFILE);
    meta.Stop();
    // A metafile in which nothing was drawn is returned empty, as is one whose device could not be
    // sized.
    if (!drawn) meta.Clear();
    return meta;
}

// ---------------------------------------------------------------- outside area

void DrawOutsideOutputArea(SV::OutputDevice* device, const SRect& paint, const SRect& data)
{
    if (!device || paint.IsEmpty()) return;
    // Without data the intersection counts as empty, and the whole paint rectangle turns grey.
    const SRect in = data.IsEmpty() ? data : paint.GetIntersection(data);
    if (!(in == paint)) {
        // The null pen keeps the grey rectangles from getting an outline of their own.
        const SV::Pen oldPen =
            device->ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_NULL));
        const SV::Brush oldBrush = device->ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
        if (in.IsEmpty()) {
            device->DrawRect(paint);
        } else {
            // The strips stop one pixel short of the data to leave room for the frame: with a data
            // top of 10, the grey ends at row 8 and the frame takes row 9. The left and right
            // strips span the full height and paint the corners a second time.
            if (paint.Top() < in.Top() - 1)
                device->DrawRect(
                    SRect(paint.Left(), paint.Top(), paint.Right(), short(in.Top() - 2)));
            if (in.Bottom() + 1 < paint.Bottom())
                device->DrawRect(
                    SRect(paint.Left(), short(in.Bottom() + 2), paint.Right(), paint.Bottom()));
            if (paint.Left() < in.Left() - 1)
                device->DrawRect(
                    SRect(paint.Left(), paint.Top(), short(in.Left() - 2), paint.Bottom()));
            if (in.Right() + 1 < paint.Right())
                device->DrawRect(
                    SRect(short(in.Right() + 2), paint.Top(), paint.Right(), paint.Bottom()));
        }
        device->ChangePen(oldPen);
        device->ChangeFillInBrush(oldBrush);
    }
    if (data.IsEmpty()) return;
    // The frame runs one pixel outside the data. The null brush leaves the inside unpainted, so a
    // picture already there is not wiped out.
    const SV::Pen oldPen = device->ChangePen(SV::Pen());
    const SV::Brush oldBrush =
        device->ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE), SV::BRUSH_NULL));
    device->DrawRect(SRect(short(data.Left() - 1), short(data.Top() - 1), short(data.Right() + 1),
                           short(data.Bottom() + 1)));
    // Pen and brush go back to what the caller had set.
    device->ChangePen(oldPen);
    device->ChangeFillInBrush(oldBrush);
}
