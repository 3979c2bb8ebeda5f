/*
 * Keeps ready-made bitmaps of the visible part of an image, so that painting mostly copies pixels.
 * Painting builds a missing bitmap on demand. Scrolling lets the base class move the view first,
 * then shifts the bitmap by the resulting device distance and builds just the uncovered bands;
 * where that fails the bitmap is dropped or built anew. Resizing discards the bitmaps, since their
 * scale may no longer match. One variant holds a single bitmap, the other a list with one per
 * channel or an overlaid one, and both call the registered paint handlers after the picture is
 * drawn.
 */
#include "image/bitmap/dib_view_interface.h"

#include "gui/scroll_zoom.h"
#include "gui/x_palette.h"
#include "platform/sv/region.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cstdlib>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Half the device size of one enlarged image pixel, in whole units: zoom 4/1 gives 2, while 3/2
// and every reduction give 0. A zoom that is not positive also gives 0.
int32_t HalfZoom(const SV::Fraction& z)
{
    return z.GetDenominator() > 0 && z.GetNumerator() > 0
               ? z.GetNumerator() / z.GetDenominator() / 2
               : 0;
}

// Computes a * b / c with halves rounded away from zero, the same way for both signs: 5 * 1 / 2
// gives 3 and -5 * 1 / 2 gives -3. Plain division would truncate towards zero. A divisor that is
// not positive yields 0.
int32_t ScaleRound(int64_t a, int64_t b, int64_t c)
{
    if (c <= 0) return 0;
    const int64_t p = a * b;
    return int32_t(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

// Moves the picture with the view and fills the uncovered bands through
// build(device band); false when the picture cannot be shifted.
template <class Build>
bool ShiftBands(PackedDIB& dib, const SRect& visible, short dx, short dy, Build build)
{
    const int32_t w = dib.Width(), h = dib.Height();
    // These tests come before any change, so on false the picture is still unshifted. A shift of
    // more than half the size is refused, as is a picture whose size differs from the visible
    // area, because the band positions below assume that both match.
    if (std::abs(int32_t(dx)) > w / 2 || std::abs(int32_t(dy)) > h / 2 || visible.GetWidth() != w ||
        visible.GetHeight() != h)
        return false;
    if (dx == 0 && dy == 0) return true;
    // The content moves against the view: with a width of 100 and dx = 10 it goes left by 10, and
    // device columns 90 to 99 are built and copied to x = 90. With dx = -10 the band is columns 0
    // to 9, copied to x = 0.
    dib.ScrollBy(-dx, -dy);
    if (dx != 0) {
        const SRect band = dx > 0 ? SRect(short(visible.Right() - dx + 1), visible.Top(),
                                          visible.Right(), visible.Bottom())
                                  : SRect(visible.Left(), visible.Top(),
                                          short(visible.Left() - dx - 1), visible.Bottom());
        // build() hands over ownership of its result. If it gives nothing valid, the band is left
        // as the scroll left it and the function still returns true.
        std::unique_ptr<PackedDIB> part(build(band));
        if (part && part->isValid())
            dib.Copy(*part, LPoint(dx > 0 ? w - dx : 0, 0), part->getRect());
    }
    // The picture has already moved on both axes, so this band is also in final coordinates. It
    // spans the full width, so on a diagonal scroll the corner is built twice and this copy wins.
    if (dy != 0) {
        const SRect band = dy > 0 ? SRect(visible.Left(), short(visible.Bottom() - dy + 1),
                                          visible.Right(), visible.Bottom())
                                  : SRect(visible.Left(), visible.Top(), visible.Right(),
                                          short(visible.Top() - dy - 1));
        std::unique_ptr<PackedDIB> part(build(band));
        if (part && part->isValid())
            dib.Copy(*part, LPoint(0, dy > 0 ? h - dy : 0), part->getRect());
    }
    return true;
}

// The picture 1:1 with its top-left corner at the point, as far as it
// lies in the part of the window being painted (what lies outside shows it
// already); the device keeps its clip for what is drawn over the picture.
void PaintPart(const PackedDIB& dib, SV::OutputDevice& device, const SPoint& at, const SRect& part)
{
    const SRect whole(at, SSize(short(dib.Width()), short(dib.Height())));
    SRect dest = whole.GetIntersection(SRect(part).Justify());
    if (dest.IsEmpty()) return;
    // The source is relative to the picture's own corner: with the picture at x = 10 and the
    // painted part starting at x = 30, copying starts at column 20.
    const SRect source(SPoint(short(dest.Left() - at.X()), short(dest.Top() - at.Y())),
                       dest.GetSize());
    // Has to be read before paint(), so that the caller's clip can be put back afterwards.
    const bool clipped = device.IsClipRegion();
    const SV::Region clip = device.GetClipRegion();
    (void)dib.paint(device, dest, source);
    if (clipped) device.ChangeClipRegion(clip);
}

} // namespace

// ---------------------------------------------------------------- DIBViewInterface

DIBViewInterface::DIBViewInterface(OutputView& view) : OutputViewInterface(view) {}
DIBViewInterface::~DIBViewInterface() = default;

void DIBViewInterface::AddPaintHdl(const SV::Link& link)
{
    m_paintHdls.push_back(link);
}

// Removes every entry equal to the link; an unknown link changes nothing.
void DIBViewInterface::RemovePaintHdl(const SV::Link& link)
{
    m_paintHdls.erase(std::remove(m_paintHdls.begin(), m_paintHdls.end(), link), m_paintHdls.end());
}

void DIBViewInterface::CallPaintHdls(XOutput& output)
{
    // A handler may remove itself: walk a copy.
    const std::vector<SV::Link> links = m_paintHdls;
    // Because of the copy, a handler removed during this walk is still called in it, and one added
    // is not called until the next.
    for (const SV::Link& l : links)
        l.Call(&output);
}

// Snaps a device rectangle to whole image pixels by converting it to raw coordinates, clipping it
// to the full image and converting it back. An empty result means that no image pixel is covered;
// raw is then left unwritten, so callers must test the result first.
SRect DIBViewInterface::DeviceOfPixels(const XOutput& output, const SRect& deviceRect,
                                       LRect* raw) const
{
    if (deviceRect.IsEmpty()) return SRect();
    LRect r = output.toRaw(deviceRect);
    const LRect& full = output.GetFullDataRect();
    if (r.IsEmpty() || full.IsEmpty()) return SRect();
    r = r.GetIntersection(full);
    if (r.IsEmpty()) return SRect();
    if (raw) *raw = r;
    SRect d = output.toDevice(r);
    const int32_t b = HalfZoom(m_view->GetZoomScale());
    // Widens the rectangle by half an enlarged pixel on each side, one less on the right and
    // bottom because bounds are inclusive: at zoom 4/1, 10..10 becomes 8..11, four wide.
    if (b != 0)
        d = SRect(short(d.Left() - b), short(d.Top() - b), short(d.Right() + b - 1),
                  short(d.Bottom() + b - 1));
    return d;
}

// Distance in device pixels that the view moved since its work rectangle was before. Both
// rectangles are converted with the output's present state, then the difference is zoomed: 3
// scroll units are 6 pixels at 2/1, and 2 at 1/2 after rounding.
LPoint DIBViewInterface::DeviceShift(const XOutput& output, const LRect& before) const
{
    const LRect& after = output.GetRawWorkRect();
    if (before.IsEmpty() || after.IsEmpty()) return LPoint(0, 0);
    const LPoint a = output.RawToScroll(before).TopLeft();
    const LPoint b = output.RawToScroll(after).TopLeft();
    const SV::Fraction& z = m_view->GetZoomScale();
    return LPoint(ScaleRound(b.X() - a.X(), z.GetNumerator(), z.GetDenominator()),
                  ScaleRound(b.Y() - a.Y(), z.GetNumerator(), z.GetDenominator()));
}

// ---------------------------------------------------------------- SingleDIBViewInterface

SingleDIBViewInterface::SingleDIBViewInterface(OutputView& view) : DIBViewInterface(view) {}
SingleDIBViewInterface::~SingleDIBViewInterface() = default;

int32_t SingleDIBViewInterface::scrollHandling(XScroller* scroller)
{
    // Copied by value, because the base class call moves the work rectangle that DeviceShift
    // compares with.
    const LRect before = m_output->GetRawWorkRect();
    const int32_t result = DIBViewInterface::scrollHandling(scroller);
    const LPoint d = DeviceShift(*m_output, before);
    // A bitmap that could not follow the scroll is dropped, and the next Paint builds it again.
    if ((d.X() != 0 || d.Y() != 0) && !ScrollDIB(short(d.X()), short(d.Y()))) m_dib.reset();
    if (scroller && !scroller->isSilentScroll()) Invalidate(-1);
    return result;
}

void SingleDIBViewInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    m_dib.reset();
    DIBViewInterface::resizeScroller(centre, rawRect);
    // The output must refer to the window before the rebuild, which takes its rectangles from it.
    // For a hidden window the rebuild is left to Paint.
    m_output->SetOutputDevice(m_window);
    if (m_window && m_window->IsVisible()) RebuildDIB();
    Invalidate(-1);
}

void SingleDIBViewInterface::Paint(SV::Window* window, const SRect& rect)
{
    // m_busy is set while RebuildDIB runs, so a Paint arriving in the middle of a build returns
    // here instead of starting another.
    if (m_busy || !window) return;
    DrawOutsideOutputArea(window, rect, m_output->GetDeviceDataRect());
    m_output->SetOutputDevice(window);
    Draw(*m_output, DRAW_WINDOW);
    if (!m_dib || !m_dib->isValid()) RebuildDIB();
    if (!m_dib || !m_dib->isValid()) return;
    // Stays selected until the paint handlers have run, so they draw with the same palette; there
    // must be no return before RestorePalette.
    XPalette::SelectPalette(*window, false);
    PaintPart(*m_dib, *window, m_output->GetDeviceDataRect().TopLeft(), rect);
    CallPaintHdls(*m_output);
    XPalette::RestorePalette(*window);
}

void SingleDIBViewInterface::InvalidateDIB()
{
    m_dib.reset();
}

void SingleDIBViewInterface::RebuildDIB()
{
    // The earlier value is restored rather than false, so a nested call does not clear the flag of
    // an outer one.
    const bool was = m_busy;
    m_busy = true;
    m_dib.reset(BuildDIB(m_output->GetDeviceDataRect()));
    m_busy = was;
}

// The caller owns the result, which is null where the rectangle covers no image pixels.
PackedDIB* SingleDIBViewInterface::BuildDIB(const SRect& deviceRect)
{
    LRect raw;
    const SRect device = DeviceOfPixels(*m_output, deviceRect, &raw);
    if (device.IsEmpty()) return nullptr;
    return CreateDIB(raw, device, m_output->GetRotOp());
}

// Expects the output to be scrolled already, since the bands are built from its new position.
// False means that no bitmap is left.
bool SingleDIBViewInterface::ScrollDIB(short dx, short dy)
{
    if (!m_dib) return false;
    const SRect visible = DeviceOfPixels(*m_output, m_output->GetDeviceDataRect(), nullptr);
    if (!ShiftBands(*m_dib, visible, dx, dy, [this](const SRect& band) { return BuildDIB(band); }))
        m_dib.reset();
    return m_dib != nullptr;
}

// Scales by powers of two: halves until neither side exceeds 100, then doubles while both are
// below 100. 1000 x 500 first drops to 63 x 31, then goes back up to 125 x 63, so the longer side
// may end above 100. An empty rectangle gives 1 x 1.
SV::T_SIZE<int32_t> ViewMapThumbnailSize(const LRect& full)
{
    const int64_t w = full.IsEmpty() ? 0 : full.GetWidth();
    const int64_t h = full.IsEmpty() ? 0 : full.GetHeight();
    int64_t num = 1, den = 1;
    auto sw = [&] { return ScaleRound(w, num, den); };
    auto sh = [&] { return ScaleRound(h, num, den); };
    while ((sw() > 100 || sh() > 100) && den < (int64_t(1) << 30)) {
        if (num > 1)
            num /= 2;
        else
            den *= 2;
    }
    while (w > 0 && h > 0 && sw() < 100 && sh() < 100 && num < (int64_t(1) << 30)) {
        if (den > 1)
            den /= 2;
        else
            num *= 2;
    }
    // Keeps a very thin image at least one pixel wide, and both sides within the short coordinates
    // that CreateViewMapDIB casts to.
    return SV::T_SIZE<int32_t>(std::clamp<int32_t>(sw(), 1, 32767),
                               std::clamp<int32_t>(sh(), 1, 32767));
}

PackedDIB* SingleDIBViewInterface::CreateViewMapDIB()
{
    if (m_output->GetDeviceDataRect().IsEmpty()) return nullptr;
    const LRect& full = m_output->GetFullDataRect();
    if (full.IsEmpty()) return nullptr;
    const SV::T_SIZE<int32_t> size = ViewMapThumbnailSize(full);
    int32_t dw = size.Width(), dh = size.Height();
    // The raw rectangle stays as it is; only the target changes sides, to match the rotation
    // passed to CreateDIB.
    if (m_output->IsSwapped()) std::swap(dw, dh);
    return CreateDIB(full, SRect(0, 0, short(dw - 1), short(dh - 1)), m_output->GetRotOp());
}

// ---------------------------------------------------------------- MultiDIBViewInterface

MultiDIBViewInterface::MultiDIBViewInterface(OutputView& view) : DIBViewInterface(view) {}
MultiDIBViewInterface::~MultiDIBViewInterface() = default;

int32_t MultiDIBViewInterface::scrollHandling(XScroller* scroller)
{
    const LRect before = m_output->GetRawWorkRect();
    const int32_t result = DIBViewInterface::scrollHandling(scroller);
    const LPoint d = DeviceShift(*m_output, before);
    // No result to check here: ScrollDIB itself rebuilds a bitmap that cannot be shifted.
    if (d.X() != 0 || d.Y() != 0) ScrollDIB(short(d.X()), short(d.Y()));
    if (scroller && !scroller->isSilentScroll()) Invalidate(-1);
    return result;
}

void MultiDIBViewInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    m_dibs.Clear();
    DIBViewInterface::resizeScroller(centre, rawRect);
    if (m_window && m_window->IsVisible()) RebuildDIB();
}

void MultiDIBViewInterface::Paint(SV::Window* window, const SRect& rect)
{
    if (m_busy || !window) return;
    SetOutput(window, -1);
    DrawOutsideOutputArea(window, rect, m_output->GetDeviceDataRect());
    Draw(*m_output, DRAW_WINDOW);
    if (!m_dibs.HasEntries()) RebuildDIB();
    if (!m_dibs.HasEntries()) return;
    // Only the first valid bitmap is shown; channels beyond it are drawn by PaintChannel.
    for (size_t i = 0; i < m_dibs.size(); ++i) {
        if (m_dibs[i] && m_dibs[i]->isValid()) {
            PaintPart(*m_dibs[i], *window, m_output->GetDeviceDataRect().TopLeft(), rect);
            break;
        }
    }
    PaintOverlays(window, -1);
}

void MultiDIBViewInterface::PaintChannel(int32_t channel, SV::Window* window, const SRect&)
{
    if (m_busy || !window) return;
    const SSize size = window->GetOutputSizePixel();
    // The rectangle passed in is ignored and the surroundings are drawn for the whole window, even
    // for a negative channel, which gets nothing more.
    DrawOutsideOutputArea(window, SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1)),
                          GetChannelOutput(channel).GetDeviceDataRect());
    if (channel < 0) return;
    // The list may be empty after an invalidation or shorter than the channel number; one rebuild
    // is tried before giving up.
    if (size_t(channel) >= m_dibs.size()) RebuildDIB();
    if (size_t(channel) >= m_dibs.size()) return;
    const SmartDIB& dib = m_dibs[size_t(channel)];
    if (dib && dib->isValid())
        dib->paint(*window, GetChannelOutput(channel).GetDeviceDataRect().TopLeft());
    PaintOverlays(window, channel);
}

void MultiDIBViewInterface::PaintOverlays(SV::Window* window, int32_t channel)
{
    // Has to come first, because the handlers are given m_output.
    SetOutput(window, channel);
    CallPaintHdls(*m_output);
}

void MultiDIBViewInterface::ActivateChannel(SV::Window*, int32_t) {}

XOutput& MultiDIBViewInterface::GetChannelOutput(int32_t)
{
    return *m_output;
}

void MultiDIBViewInterface::InvalidateDIB()
{
    m_dibs.Clear();
}

// An index outside the list drops all bitmaps. Otherwise the slot is emptied but kept, so the
// other channels keep their positions.
void MultiDIBViewInterface::InvalidateChannelDIB(int32_t channel)
{
    if (channel < 0 || size_t(channel) >= m_dibs.size())
        m_dibs.Clear();
    else
        m_dibs[size_t(channel)].reset();
}

template <class Build>
bool MultiDIBViewInterface::ShiftPicture(PackedDIB& dib, const XOutput& output, short dx, short dy,
                                         Build build)
{
    const SRect visible = DeviceOfPixels(output, output.GetDeviceDataRect(), nullptr);
    return ShiftBands(dib, visible, dx, dy, build);
}

// Shifts each bitmap, or builds it anew for the whole data area if shifting fails. An overlaid
// entry is also built when it was empty, whereas an empty channel entry stays empty.
void MultiDIBViewInterface::ScrollDIB(short dx, short dy)
{
    for (size_t i = 0; i < m_dibs.size(); ++i) {
        SmartDIB& dib = m_dibs[i];
        if (m_dibs.IsOverlaid(i)) {
            const auto build = [this](const SRect& band) { return BuildOverlaidDIB(band); };
            if (!dib || !ShiftPicture(*dib, *m_output, dx, dy, build))
                dib.reset(BuildOverlaidDIB(m_output->GetDeviceDataRect()));
            continue;
        }
        if (!dib) continue;
        const int32_t channel = int32_t(i);
        const auto build = [this, channel](const SRect& band) {
            return BuildChannelDIB(channel, band);
        };
        // A channel is measured against its own output, while the overlaid picture uses m_output.
        XOutput& output = GetChannelOutput(channel);
        if (!ShiftPicture(*dib, output, dx, dy, build))
            dib.reset(BuildChannelDIB(channel, output.GetDeviceDataRect()));
    }
}
