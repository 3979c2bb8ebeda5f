/*
 * Draws a small map of the whole work area with a red frame around the visible part, and turns
 * drags on that frame into scrolling and scaling of the output. SetViewContent builds the
 * background bitmap, while GetViewRect works out the frame from the output's current state at each
 * call, so no copy of the view position is kept. A mouse press picks an action by HitZone; its
 * moves call the scroller and then read the frame back. Frame and actions use map coordinates,
 * which leave out the border; drawing adds it again.
 */
#include "image/output/map/output_view_map.h"
#include "image/output/centre_of.h"

#include "gui/gdi_util.h"
#include "gui/scroll_zoom.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "image/bitmap/output_view.h"
#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/pointer.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <utility>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Emptiness is marked by the EMPTY value in right and bottom, so code that reads those two sides
// has to test for the mark before calculating with them.
SRect EmptyShort()
{
    return SRect(0, 0, SRect::EMPTY, SRect::EMPTY);
}

LRect EmptyLong()
{
    return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
}

// (a * b + c / 2) / c in 64 bits; 0 for a divisor that is not positive.
int64_t Rounded(int64_t a, int64_t b, int64_t c)
{
    return c > 0 ? (a * b + c / 2) / c : 0;
}

short MapClamp16(int64_t v)
{
    return short(std::clamp<int64_t>(v, -32768, 32767));
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

using ImageOutput::CentreOf;

} // namespace

// ---------------------------------------------------------------- window

OutputViewMap::OutputViewMap(SV::Window* parent, XScroller* scroller)
    : SV::Window(parent, SV::WB_BORDER), m_scroller(scroller)
{
    Hide();
}

OutputViewMap::~OutputViewMap()
{
    // An action in progress may have confined the pointer to this window; End lifts that before
    // the window goes.
    if (m_action) {
        m_action->End();
        m_action.reset();
    }
    if (IsMouseCaptured()) ReleaseMouse();
}

void OutputViewMap::SetOutputView(OutputView* view)
{
    m_view = view;
    // Borrowed from the view, not owned, so both pointers are set and cleared together.
    m_output = view ? &view->GetOutput() : nullptr;
}

void OutputViewMap::SetPosition(Position position)
{
    m_position = position;
    Resize();
}

// The window without its border on each side. The scale between map pixels and data units is based
// on this size, not on the window's.
SSize OutputViewMap::MapSize() const
{
    const SSize s = GetSizePixel();
    return SSize(short(s.Width() - 2 * BORDER), short(s.Height() - 2 * BORDER));
}

void OutputViewMap::FullWorkSize(int64_t& w, int64_t& h) const
{
    w = h = 0;
    if (!m_output) return;
    const LRect& f = m_output->GetFullWorkRect();
    w = f.GetWidth();
    h = f.GetHeight();
    // Swapped to the orientation on the screen, so that width and height match those of the map.
    if (m_output->IsSwapped()) std::swap(w, h);
}

void OutputViewMap::SetViewContent(const std::shared_ptr<PackedDIB>& thumbnail)
{
    SetViewContent(thumbnail.get());
}

void OutputViewMap::SetViewContent(const PackedDIB* thumbnail)
{
    if (!thumbnail || !m_output || !thumbnail->isValid() || thumbnail->Width() <= 0 ||
        thumbnail->Height() <= 0) {
        Hide();
        return;
    }
    const bool swapped = m_output->IsSwapped();
    int64_t w = thumbnail->Width(), h = thumbnail->Height();
    // The thumbnail comes in the orientation on the screen and is painted at this size. w and h
    // are turned back below, because the work and data rectangles are not rotated.
    const int64_t shownW = w, shownH = h;
    if (swapped) std::swap(w, h);
    const LRect& work = m_output->GetFullWorkRect();
    const LRect& data = m_output->GetFullDataRect();
    const int64_t workW = work.GetWidth(), workH = work.GetHeight();
    const int64_t dataW = data.GetWidth(), dataH = data.GetHeight();
    if (workW <= 0 || workH <= 0 || dataW <= 0 || dataH <= 0) {
        Hide();
        return;
    }
    // The thumbnail shows the data area; the map covers the work area around
    // it at the same scale.
    int64_t mapW = Rounded(w, workW, dataW), mapH = Rounded(h, workH, dataH);
    int64_t offX = Rounded(int64_t(data.Left()) - work.Left(), mapW, workW);
    int64_t offY = Rounded(int64_t(data.Top()) - work.Top(), mapH, workH);
    if (swapped) {
        std::swap(mapW, mapH);
        std::swap(offX, offY);
    }
    // The upper limit leaves room for the border, so that the window size set below still fits in
    // 16 bits.
    mapW = std::clamp<int64_t>(mapW, 1, 32767 - 2 * BORDER);
    mapH = std::clamp<int64_t>(mapH, 1, 32767 - 2 * BORDER);

    SV::VirtualDevice device(*this);
    if (!device.SetOutputSizePixel(SSize(short(mapW), short(mapH)))) {
        Hide();
        return;
    }
    device.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_NULL));
    device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
    // Grey fills the whole map first; it stays visible where the work area reaches beyond the
    // data.
    device.DrawRect(SRect(0, 0, short(mapW - 1), short(mapH - 1)));
    thumbnail->paint(device, SRect(SPoint(MapClamp16(offX), MapClamp16(offY)),
                                   SSize(MapClamp16(shownW), MapClamp16(shownH))));
    m_thumbnail = device.GetBitmap(SPoint(0, 0), SSize(short(mapW), short(mapH)));
    // The size must be set before Resize, which uses it to find the corner position. A successful
    // call does not show a hidden map; that is left to the menu or the caller.
    SetSizePixel(SSize(short(mapW + 2 * BORDER), short(mapH + 2 * BORDER)));
    Resize();
    Invalidate();
}

void OutputViewMap::Resize()
{
    SV::Window* parent = GetParent();
    if (!parent) return;
    const SSize out = parent->GetOutputSizePixel();
    // The scroll bars' thickness is kept free on the right and at the bottom, so the map does not
    // lie on them: in a parent 800 wide with a bar of 16, a map 200 wide goes to x = 584.
    const short barW = m_scroller ? m_scroller->GetScrollWidthPixel() : 0;
    const short barH = m_scroller ? m_scroller->GetScrollHeightPixel() : 0;
    const SSize size = GetSizePixel();
    const short right = short(out.Width() - barW - size.Width());
    const short bottom = short(out.Height() - barH - size.Height());
    SPoint pos;
    switch (m_position) {
    case LEFT_TOP:
        pos = SPoint(0, 0);
        break;
    case LEFT_BOTTOM:
        pos = SPoint(0, bottom);
        break;
    case RIGHT_BOTTOM:
        pos = SPoint(right, bottom);
        break;
    case RIGHT_TOP:
    default:
        pos = SPoint(right, 0);
        break;
    }
    // Moves the window only on a real change, which spares needless moves when the parent calls
    // this often.
    if (GetPosPixel() != pos) SetPosPixel(pos);
}

// ---------------------------------------------------------------- drawing

void OutputViewMap::Paint(const SRect&)
{
    Draw();
}

void OutputViewMap::Draw()
{
    if (!IsVisible()) return;
    const SSize size = GetSizePixel();
    if (size.Width() <= 0 || size.Height() <= 0) return;
    const SV::Pen oldPen = ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), 0, SV::PEN_SOLID));
    const SV::Brush oldBrush =
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE), SV::BRUSH_NULL));
    DrawRect(SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
    if (!m_thumbnail.IsEmpty()) DrawBitmap(SPoint(BORDER, BORDER), m_thumbnail);
    if (m_view) {
        SRect r = GetViewRect();
        if (!r.IsEmpty()) {
            // GetViewRect leaves out the border, while drawing counts from the window's corner.
            r.Move(BORDER, BORDER);
            ChangePen(SV::Pen(SV::Color(SV::COL_RED), 0, SV::PEN_SOLID));
            // A frame of a single pixel is drawn as a point.
            if (r.GetHeight() > 1 || r.GetWidth() > 1)
                DrawRect(r);
            else
                DrawPoint(r.TopLeft());
        }
    }
    ChangePen(oldPen);
    ChangeFillInBrush(oldBrush);
}

// ---------------------------------------------------------------- geometry

SRect OutputViewMap::GetViewRect() const
{
    if (!m_output) return EmptyShort();
    const LRect& v = m_output->GetRawWorkRect();
    const LRect& f = m_output->GetFullWorkRect();
    const short r = m_output->GetRotOp();
    // x1, y1: the map corner nearest the origin; x2, y2 the far one.
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool xEmpty = false, yEmpty = false;
    // With an unknown rotation or an empty visible part no extent can be calculated; the result is
    // then a single pixel, at the origin for an unknown rotation.
    if (r < 0 || r > 7 || v.IsEmpty()) {
        xEmpty = yEmpty = true;
        if (r >= 0 && r <= 7) {
            // An empty visible part: a point at its corner.
            const LPoint p = v.TopLeft();
            // The EMPTY mark is not a coordinate, so a side that carries it falls back to the
            // opposite side.
            const int64_t fr = f.Right() == LRect::EMPTY ? f.Left() : f.Right();
            const int64_t fb = f.Bottom() == LRect::EMPTY ? f.Top() : f.Bottom();
            const int64_t dx = p.X() - int64_t(f.Left()), rx = fr - p.X();
            const int64_t dy = p.Y() - int64_t(f.Top()), by = fb - p.Y();
            // Indexed by the rotation, with the same mapping as the switch below: entry 2, for
            // instance, takes x from the distance to the bottom and y from the distance to the
            // left. The two tables and the switch have to change together.
            const int64_t xs[8] = {dx, dx, by, by, rx, rx, dy, dy};
            const int64_t ys[8] = {dy, by, dx, rx, by, dy, rx, dx};
            x1 = xs[r];
            y1 = ys[r];
        }
    } else {
        const int64_t fl = f.Left(), ft = f.Top();
        const int64_t fr = f.Right() == LRect::EMPTY ? fl : f.Right();
        const int64_t fb = f.Bottom() == LRect::EMPTY ? ft : f.Bottom();
        const int64_t vl = v.Left(), vt = v.Top(), vr = v.Right(), vb = v.Bottom();
        // Each case gives the distances of the visible part from the two full sides that appear at
        // the map's left and top. A mirrored axis is measured from the far side, which also
        // exchanges near and far end, as in fb - vb and fb - vt. Cases 2, 3, 6 and 7 exchange the
        // axes.
        switch (r) {
        case 0:
            x1 = vl - fl, x2 = vr - fl, y1 = vt - ft, y2 = vb - ft;
            break;
        case 1:
            x1 = vl - fl, x2 = vr - fl, y1 = fb - vb, y2 = fb - vt;
            break;
        case 2:
            x1 = fb - vb, x2 = fb - vt, y1 = vl - fl, y2 = vr - fl;
            break;
        case 3:
            x1 = fb - vb, x2 = fb - vt, y1 = fr - vr, y2 = fr - vl;
            break;
        case 4:
            x1 = fr - vr, x2 = fr - vl, y1 = fb - vb, y2 = fb - vt;
            break;
        case 5:
            x1 = fr - vr, x2 = fr - vl, y1 = vt - ft, y2 = vb - ft;
            break;
        case 6:
            x1 = vt - ft, x2 = vb - ft, y1 = fr - vr, y2 = fr - vl;
            break;
        default: // 7
            x1 = vt - ft, x2 = vb - ft, y1 = vl - fl, y2 = vr - fl;
            break;
        }
    }
    const SSize window = GetSizePixel();
    int64_t fw = 0, fh = 0;
    FullWorkSize(fw, fh);
    if (window.Width() <= 0 || window.Height() <= 0 || fw <= 0 || fh <= 0) return EmptyShort();
    const SSize map = MapSize();
    const int64_t sw = map.Width(), sh = map.Height();
    // Scaled from work units to map pixels with rounding: units 200 to 499 of 1000 on a map 100
    // wide give left 20 and width 300 * 100 / 1000 = 30. The + 1 is there because both ends are
    // inclusive, and the minimum of 1 keeps a tiny view visible.
    const int64_t left = (x1 * sw + fw / 2) / fw;
    const int64_t top = (y1 * sh + fh / 2) / fh;
    const int64_t width = std::max<int64_t>(1, xEmpty ? 0 : ((x2 - x1 + 1) * sw + fw / 2) / fw);
    const int64_t height = std::max<int64_t>(1, yEmpty ? 0 : ((y2 - y1 + 1) * sh + fh / 2) / fh);
    return SRect(SPoint(MapClamp16(left), MapClamp16(top)),
                 SSize(MapClamp16(width), MapClamp16(height)));
}

SRect OutputViewMap::GetFullViewRect() const
{
    return SRect(SPoint(0, 0), GetSizePixel());
}

LRect OutputViewMap::CalcDataRect(const SRect& m) const
{
    if (!m_output) return EmptyLong();
    int64_t fw = 0, fh = 0;
    FullWorkSize(fw, fh);
    const SSize map = MapSize();
    const int64_t sw = map.Width(), sh = map.Height();
    if (sw <= 0 || sh <= 0) return EmptyLong();
    // The reverse of the scaling in GetViewRect: left 20 and width 30 on a map 100 wide for 1000
    // units give 200 to 499. The result counts from the corner of the full area as shown on the
    // screen.
    const int64_t left = (int64_t(m.Left()) * fw + sw / 2) / sw;
    const int64_t top = (int64_t(m.Top()) * fh + sh / 2) / sh;
    const int64_t width = (int64_t(m.GetWidth()) * fw + sw / 2) / sw;
    const int64_t height = (int64_t(m.GetHeight()) * fh + sh / 2) / sh;
    // Right and bottom are inclusive, hence the - 1, and a side that scales to nothing gets the
    // EMPTY mark instead.
    return LRect(Clamp32(left), Clamp32(top), width == 0 ? LRect::EMPTY : Clamp32(left + width - 1),
                 height == 0 ? LRect::EMPTY : Clamp32(top + height - 1));
}

LRect OutputViewMap::GetDataRect() const
{
    // Taken straight from the output and not by way of map pixels, so it does not carry the map's
    // rounding.
    return m_output ? m_output->RawToScroll(m_output->GetRawWorkRect()) : EmptyLong();
}

LRect OutputViewMap::GetFullDataRect() const
{
    return m_output ? m_output->GetScrollFullRect() : EmptyLong();
}

// ---------------------------------------------------------------- menu

void OutputViewMap::ShowMenu(const SPoint& screenPoint)
{
    SV::PopupMenu menu;
    if (IsVisible())
        menu.InsertItem(MENU_HIDE, SV::String("Hide"));
    else
        menu.InsertItem(MENU_SHOW, SV::String("Show"));
    menu.InsertSeparator();
    menu.InsertItem(MENU_LEFT_TOP, SV::String("Left Top Corner"));
    menu.InsertItem(MENU_RIGHT_TOP, SV::String("Right Top Corner"));
    menu.InsertItem(MENU_LEFT_BOTTOM, SV::String("Left Bottom Corner"));
    menu.InsertItem(MENU_RIGHT_BOTTOM, SV::String("Right Bottom Corner"));
    const Position current =
        m_position >= LEFT_TOP && m_position <= RIGHT_BOTTOM ? m_position : RIGHT_TOP;
    // Relies on the four corner ids running in the same order as the Position values, starting at
    // LEFT_TOP. A position out of range is checked as RIGHT_TOP, matching the default in Resize.
    menu.CheckItem(uint16_t(int(MENU_LEFT_TOP) + int(current)), true);
    menu.ChangeSelectHdl(LINK(this, OutputViewMap, SelectHdl));
    menu.Execute(nullptr, screenPoint);
}

int32_t OutputViewMap::SelectHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    switch (menu->GetCurItemId()) {
    case MENU_SHOW:
        Show();
        break;
    case MENU_HIDE:
        Hide();
        break;
    case MENU_LEFT_TOP:
        m_position = LEFT_TOP;
        break;
    case MENU_RIGHT_TOP:
        m_position = RIGHT_TOP;
        break;
    case MENU_LEFT_BOTTOM:
        m_position = LEFT_BOTTOM;
        break;
    case MENU_RIGHT_BOTTOM:
        m_position = RIGHT_BOTTOM;
        break;
    default:
        break;
    }
    // Runs after every choice; it moves the window only when the corner has changed.
    Resize();
    return 1;
}

// ---------------------------------------------------------------- mouse

int OutputViewMap::HitZone(const SRect& r, const SPoint& p)
{
    if (r.IsEmpty()) return -1;
    const int x = p.X(), y = p.Y();
    const int l = r.Left(), t = r.Top(), rr = r.Right(), b = r.Bottom();
    // The grip zones lie outside the frame and include the edge line itself. They are tested
    // before the inside, so a press on the edge scales and does not move, and at a corner pixel
    // the order of the tests decides, top first. Points diagonally outside a corner hit nothing.
    const auto near = [](int d) { return d >= 0 && d <= EDGE_ZONE; };
    if (near(t - y) && l <= x && x <= rr) return ScaleMouseAction::TOP;
    if (near(x - rr) && t <= y && y <= b) return ScaleMouseAction::RIGHT;
    if (near(y - b) && l <= x && x <= rr) return ScaleMouseAction::BOTTOM;
    if (near(l - x) && t <= y && y <= b) return ScaleMouseAction::LEFT;
    if (r.IsInside(p)) return 4;
    return -1;
}

void OutputViewMap::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!m_view || !m_output) return;
    if (event.IsRight()) {
        ShowMenu(OutputToScreenPixel(event.GetPosPixel()));
        return;
    }
    const SPoint p = ToMap(event.GetPosPixel());
    // A second press without a release in between ends the earlier action first, so that its
    // pointer clip is lifted before a new one is set.
    if (m_action) {
        m_action->End();
        m_action.reset();
    }
    if (m_scroller) {
        switch (HitZone(GetViewRect(), p)) {
        case ScaleMouseAction::TOP:
            m_action = std::make_unique<ScaleTopCenterMouseAction>(*this, *m_output, *m_scroller);
            break;
        case ScaleMouseAction::RIGHT:
            m_action = std::make_unique<ScaleRightCenterMouseAction>(*this, *m_output, *m_scroller);
            break;
        case ScaleMouseAction::BOTTOM:
            m_action =
                std::make_unique<ScaleBottomCenterMouseAction>(*this, *m_output, *m_scroller);
            break;
        case ScaleMouseAction::LEFT:
            m_action = std::make_unique<ScaleLeftCenterMouseAction>(*this, *m_output, *m_scroller);
            break;
        case 4:
            m_action = std::make_unique<MoveMouseAction>(*this, *m_output, *m_scroller);
            break;
        default:
            break;
        }
    }
    if (m_action) m_action->Begin(p);
    // Captured even when no action was chosen; MouseButtonUp releases it either way.
    CaptureMouse();
}

void OutputViewMap::MouseMove(const SV::MouseEvent& event)
{
    const SPoint p = ToMap(event.GetPosPixel());
    // The action comes first because it may change the view; the pointer shape below is then
    // chosen for the frame as it stands afterwards.
    if (m_action) m_action->Move(p);
    if (!m_view) return;
    switch (HitZone(GetViewRect(), p)) {
    case ScaleMouseAction::TOP:
    case ScaleMouseAction::BOTTOM:
        SetPointer(XPointer::GetPointer(XPOINTER_V_SIZE));
        break;
    case ScaleMouseAction::RIGHT:
    case ScaleMouseAction::LEFT:
        SetPointer(XPointer::GetPointer(XPOINTER_H_SIZE));
        break;
    case 4:
        SetPointer(XPointer::GetPointer(XPOINTER_SIZE));
        break;
    default:
        SetPointer(SV::Pointer());
        break;
    }
}

void OutputViewMap::MouseButtonUp(const SV::MouseEvent&)
{
    if (m_action) {
        m_action->End();
        m_action.reset();
    }
    if (IsMouseCaptured()) ReleaseMouse();
}

void OutputViewMap::KeyInput(const SV::KeyEvent& event)
{
    // The map has no keys of its own, so keyboard control of the parent goes on working while the
    // map has the focus.
    if (SV::Window* parent = GetParent()) parent->KeyInput(event);
}

// ---------------------------------------------------------------- actions

OutputViewMap::MouseAction::~MouseAction() = default;

void OutputViewMap::MouseAction::Begin(const SPoint&) {}

void OutputViewMap::MouseAction::End()
{
    // Lifts the clip set by ClipToMap. Each place that drops an action calls End first, since the
    // destructor does not do this.
    GdiUtil::ClipPointer(nullptr);
}

void OutputViewMap::MouseAction::SetPointer(const SPoint& pos)
{
    SV::Pointer::SetPosPixel(m_map.OutputToScreenPixel(ToWindow(pos)));
}

void OutputViewMap::MouseAction::ClipToMap()
{
    // The clip covers the whole window including its border, so the pointer can still reach pixels
    // outside the map; that is why the moves test InMap.
    GdiUtil::ClipPointer(&m_map, m_map.GetFullViewRect());
}

bool OutputViewMap::MouseAction::InMap(const SPoint& p) const
{
    const SSize map = m_map.MapSize();
    return p.X() >= 0 && p.Y() >= 0 && p.X() < map.Width() && p.Y() < map.Height();
}

void OutputViewMap::MoveMouseAction::Begin(const SPoint&)
{
    // The pointer jumps to the frame's centre, so that from here on the distance between pointer
    // and centre is the distance to move.
    m_anchor = CentreOf(m_map.GetViewRect());
    SetPointer(m_anchor);
    ClipToMap();
}

void OutputViewMap::MoveMouseAction::Move(const SPoint& p)
{
    // Outside the map the view is left alone and the pointer is put back on the frame.
    if (!InMap(p)) {
        m_anchor = CentreOf(m_map.GetViewRect());
        SetPointer(m_anchor);
        return;
    }
    // Setting the pointer can itself lead to a move event at the anchor; there is nothing to do
    // for it.
    if (p == m_anchor) return;
    SRect r = m_map.GetViewRect();
    if (r.IsEmpty()) return;
    r.Move(short(p.X() - m_anchor.X()), short(p.Y() - m_anchor.Y()));
    const LRect data = m_map.CalcDataRect(r);
    // CalcDataRect counts from the corner of the full area, so the position is shifted by the
    // scroll origin before it goes to the scroller.
    m_scroller.ScrollTo(data.TopLeft() - ScrollOriginOfImage(m_output), true);
    // Read back and not taken from p, because the scroller may stop at a limit and rounding may
    // shift the frame. The next step is then measured from where the frame really is.
    m_anchor = CentreOf(m_map.GetViewRect());
    m_map.Invalidate();
}

SPoint OutputViewMap::ScaleMouseAction::EdgeCentre() const
{
    const SRect r = m_map.GetViewRect();
    const SPoint c = CentreOf(r);
    switch (m_edge) {
    case TOP:
        return SPoint(c.X(), r.Top());
    case BOTTOM:
        return SPoint(c.X(), r.BottomRight().Y());
    case RIGHT:
        return SPoint(r.BottomRight().X(), c.Y());
    default:
        return SPoint(r.Left(), c.Y());
    }
}

void OutputViewMap::ScaleMouseAction::Begin(const SPoint& pos)
{
    ClipToMap();
    m_anchor = pos;
    if (m_edge == LEFT) {
        m_anchor = EdgeCentre();
        SetPointer(m_anchor);
    }
}

void OutputViewMap::ScaleMouseAction::Move(const SPoint& p)
{
    const bool vertical = m_edge == TOP || m_edge == BOTTOM;
    // Only movement across the dragged edge counts; sliding along it changes nothing.
    if (vertical ? p.Y() == m_anchor.Y() : p.X() == m_anchor.X()) return;
    if (!InMap(p)) {
        m_anchor = EdgeCentre();
        SetPointer(m_anchor);
        return;
    }
    const SRect r = m_map.GetViewRect();
    if (r.IsEmpty()) return;
    const SSize map = m_map.MapSize();
    const LRect full = m_output.GetScrollFullRect();
    const int64_t extent = vertical ? map.Height() : map.Width();
    const int64_t fullExtent = vertical ? full.GetHeight() : full.GetWidth();
    if (extent <= 0) return;
    // The new visible extent in data units, the opposite edge fixed.
    int64_t side = 0;
    switch (m_edge) {
    case TOP:
        // The distance from the fixed edge to the pointer, both ends included. It drops to zero or
        // below when the pointer crosses the fixed edge, and the test of e below then ignores the
        // move.
        side = int64_t(r.Bottom()) - p.Y() + 1;
        break;
    case BOTTOM:
        side = int64_t(p.Y()) - r.Top() + 1;
        break;
    case RIGHT:
        side = int64_t(p.X()) - r.Left() + 1;
        break;
    default:
        side = int64_t(r.Right()) - p.X() + 1;
        break;
    }
    const int64_t e = (side * fullExtent + extent / 2) / extent;
    if (e < 1) return;
    const SRect& work = m_output.GetDeviceWorkRect();
    const int64_t d = vertical ? work.GetHeight() : work.GetWidth();
    if (d <= 0) return;
    // The scale is a whole enlargement or a whole reduction, never a fraction such as 3/2. With a
    // window of d = 400, an extent e of 1000 gives den = 1200 / 400 = 3, a scale of 1/3, and an
    // extent of 100 gives num = 450 / 100 = 4, a scale of 4/1.
    int64_t num = 1, den = 1;
    if (e > d)
        den = (e + d / 2) / d;
    else
        num = (d + e / 2) / e;
    num = std::min<int64_t>(num, INT32_MAX);
    den = std::min<int64_t>(den, INT32_MAX);
    // The centre of the new view: the fixed edge's centre moved half the
    // window's extent at the new scale towards the dragged edge.
    const LRect data = m_map.GetDataRect();
    if (data.IsEmpty()) return;
    const LPoint c = CentreOf(data);
    // Half of what the window shows at the rounded scale, not half of e, so the fixed edge stays
    // in place: for d = 400 it is 600 at 1/3 and 50 at 4/1.
    const int64_t half = (d * den + num / 2) / num / 2;
    int64_t px = c.X(), py = c.Y();
    switch (m_edge) {
    case TOP:
        py = int64_t(data.Bottom()) - half;
        break;
    case BOTTOM:
        py = int64_t(data.Top()) + half;
        break;
    case RIGHT:
        px = int64_t(data.Left()) + half;
        break;
    default:
        px = int64_t(data.Right()) - half;
        break;
    }
    m_scroller.ScaleTo(LPoint(Clamp32(px), Clamp32(py)), SV::Fraction(int32_t(num), int32_t(den)),
                       true);
    // The rounded scale can leave the edge away from the pointer, so the anchor is taken from the
    // frame as it now stands.
    m_anchor = EdgeCentre();
    m_map.Invalidate();
}
