/*
 * Paints a splitter bar with two buttons that send the split to one end of its drag range and
 * bring it back. A press reaches OnJumpUp or OnJumpDown, which jumps or restores and then calls
 * Split(). m_state holds the orientation and the current jump, m_saved the place to return to.
 * Split() tells a jump from a drag by kJumping alone: a call without that bit ends the jumped
 * state and forgets the saved place.
 */
#include "gui/splitter_3d.h"

#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

// kColumn has to stay 4, because the same bit is handed to the buttons as part of their arrow
// number. At most one of the two jump bits is set at a time.
constexpr int32_t kJumpedUp = 1, kJumpedDown = 2, kColumn = 4, kJumping = 8;

void FillRect(SV::OutputDevice& d, const T_RECTANGLE<short>& r, SV::ColorName c)
{
    // The null pen leaves out the outline, so the brush colour alone covers the rectangle.
    const SV::Pen oldPen = d.ChangePen(SV::Pen(SV::PEN_NULL));
    const SV::Brush oldBrush = d.ChangeFillInBrush(SV::Brush(SV::Color(c)));
    d.DrawRect(r);
    d.ChangePen(oldPen);
    d.ChangeFillInBrush(oldBrush);
}

void Line(SV::OutputDevice& d, SV::ColorName c, short x1, short y1, short x2, short y2)
{
    const SV::Pen old = d.ChangePen(SV::Pen(SV::Color(c)));
    d.DrawLine(T_POINT<short>(x1, y1), T_POINT<short>(x2, y2));
    d.ChangePen(old);
}

} // namespace

Splitter3D::JumpButton::JumpButton(Splitter3D* owner, Handler handler, int32_t arrow)
    : SV::Window(owner), m_owner(owner), m_handler(handler), m_arrow(arrow)
{
}

void Splitter3D::JumpButton::MouseButtonDown(const SV::MouseEvent&)
{
    (m_owner->*m_handler)(this);
}

void Splitter3D::JumpButton::Paint(const T_RECTANGLE<short>&)
{
    const T_SIZE<short> s = GetOutputSizePixel();
    const short w = s.Width(), h = s.Height();
    FillRect(*this, T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), SV::COL_3DFACE);
    Line(*this, SV::COL_3DLIGHT, 0, 0, short(w - 1), 0);
    Line(*this, SV::COL_3DLIGHT, 0, 1, short(w - 1), 1);
    Line(*this, SV::COL_3DLIGHT, 0, 0, 0, short(h - 1));
    Line(*this, SV::COL_3DSHADOW, 0, short(h - 1), short(w - 1), short(h - 1));
    Line(*this, SV::COL_3DSHADOW, 0, short(h - 2), short(w - 1), short(h - 2));
    // Drawn last, so that the right shadow column covers the ends of the light lines at the top.
    Line(*this, SV::COL_3DSHADOW, short(w - 1), 0, short(w - 1), short(h - 1));
    const short cx = short(w / 2), cy = short(h / 2);
    auto P = [cx, cy](int dx, int dy) { return T_POINT<short>(short(cx + dx), short(cy + dy)); };
    std::vector<T_POINT<short>> pts;
    // The arrow number is made of bits: 4 turns the arrow sideways, 2 makes it point down or right
    // instead of up or left, and 1 picks a single triangle instead of two. So 6 is a double arrow
    // to the right and 3 a single one down.
    switch (m_arrow) {
    case 0:
        pts = {P(-8, 2), P(8, 2), P(4, -2), P(0, 2), P(-4, -2)};
        break;
    case 1:
        pts = {P(-4, 2), P(4, 2), P(0, -2)};
        break;
    case 2:
        pts = {P(-8, -2), P(8, -2), P(4, 2), P(0, -2), P(-4, 2)};
        break;
    case 3:
        pts = {P(-4, -2), P(4, -2), P(0, 2)};
        break;
    case 4:
        pts = {P(2, -8), P(2, 8), P(-2, 4), P(2, 0), P(-2, -4)};
        break;
    case 5:
        pts = {P(2, -4), P(2, 4), P(-2, 0)};
        break;
    case 6:
        pts = {P(-2, -8), P(-2, 8), P(2, 4), P(-2, 0), P(2, -4)};
        break;
    default:
        pts = {P(-2, -4), P(-2, 4), P(2, 0)};
        break;
    }
    const SV::Pen oldPen = ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
    const SV::Brush oldBrush = ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLACK)));
    DrawPolygon(SV::Polygon(uint16_t(pts.size()), pts.data()));
    ChangePen(oldPen);
    ChangeFillInBrush(oldBrush);
}

Splitter3D::Splitter3D(SV::Window* parent, unsigned short style, int buttons)
    : SV::Splitter(parent, style)
{
    // Must come before the buttons are made, since their first arrow numbers contain this bit.
    if (!(style & 0x2000)) m_state |= kColumn;
    m_up = std::make_unique<JumpButton>(this, &Splitter3D::OnJumpUp, m_state & kColumn);
    m_down = std::make_unique<JumpButton>(this, &Splitter3D::OnJumpDown, (m_state & kColumn) | 2);
    m_up->Show((buttons & 1) != 0);
    m_down->Show((buttons & 2) != 0);
}

// The buttons are destroyed before the SV::Splitter base, thus while their parent window still
// exists.
Splitter3D::~Splitter3D() = default;

int32_t Splitter3D::RangeStart() const
{
    const T_RECTANGLE<short>& r = GetDragRectPixel();
    return (m_state & kColumn) ? r.Top() : r.Left();
}

int32_t Splitter3D::RangeEnd() const
{
    const T_RECTANGLE<short>& r = GetDragRectPixel();
    return (m_state & kColumn) ? r.Bottom() : r.Right();
}

int32_t Splitter3D::Extent() const
{
    const T_RECTANGLE<short>& r = GetDragRectPixel();
    return (m_state & kColumn) ? r.GetHeight() : r.GetWidth();
}

void Splitter3D::SavePosition()
{
    const int32_t ext = Extent();
    // Saved once until Split() resets it, so going from one end straight to the other keeps the
    // place from before the first jump. Half the extent is added for rounding: position 150 of 400
    // gives 150200 / 400 = 375.
    if (m_saved < 0 && ext != 0) m_saved = (GetSplitPosPixel() * 1000 + ext / 2) / ext;
}

void Splitter3D::JumpUp()
{
    if (m_state & kJumpedUp) return;
    SavePosition();
    // kJumping covers the move, so that a Split() arriving during it does not clear the jump bit
    // just set.
    m_state = (m_state & ~kJumpedDown) | kJumpedUp | kJumping;
    ChangeSplitPosPixel(RangeStart());
    m_state &= ~kJumping;
    // The button that jumped now shows a single arrow for the way back, and the other keeps its
    // double arrow.
    m_up->SetArrow((m_state & kColumn) | 3);
    m_down->SetArrow((m_state & kColumn) | 2);
    m_up->Invalidate();
    m_down->Invalidate();
}

void Splitter3D::JumpDown()
{
    if (m_state & kJumpedDown) return;
    SavePosition();
    m_state = (m_state & ~kJumpedUp) | kJumpedDown | kJumping;
    ChangeSplitPosPixel(RangeEnd());
    m_state &= ~kJumping;
    m_up->SetArrow(m_state & kColumn);
    m_down->SetArrow((m_state & kColumn) | 1);
    m_up->Invalidate();
    m_down->Invalidate();
}

void Splitter3D::Restore()
{
    if (m_saved < 0) return;
    // A saved 375 gives pixel 300 when the extent has grown to 800. The jump bits and m_saved are
    // not touched here; Split() clears them.
    ChangeSplitPosPixel((m_saved * Extent() + 500) / 1000);
}

void Splitter3D::OnJumpUp(JumpButton*)
{
    if (m_state & kJumpedUp)
        Restore();
    else
        JumpUp();
    // JumpUp() has already dropped kJumping, so it is set again for this call.
    m_state |= kJumping;
    Split();
    m_state &= ~kJumping;
}

void Splitter3D::OnJumpDown(JumpButton*)
{
    if (m_state & kJumpedDown)
        Restore();
    else
        JumpDown();
    m_state |= kJumping;
    Split();
    m_state &= ~kJumping;
}

void Splitter3D::Split()
{
    if (!(m_state & kJumping) && (m_state & (kJumpedUp | kJumpedDown))) {
        m_state &= ~(kJumpedUp | kJumpedDown);
        m_up->SetArrow(m_state & kColumn);
        m_down->SetArrow((m_state & kColumn) | 2);
        m_up->Invalidate();
        m_down->Invalidate();
        // After a drag the old place is void; -1 lets the next jump save a new one.
        m_saved = -1;
    }
    SV::Splitter::Split();
}

void Splitter3D::Resize()
{
    const T_SIZE<short> s = GetOutputSizePixel();
    const bool upShown = m_up->IsVisible();
    if (m_state & kColumn) {
        const T_SIZE<short> b(short(s.Width() - 1), 30);
        m_up->SetPosSizePixel(T_POINT<short>(1, 1), b);
        m_down->SetPosSizePixel(T_POINT<short>(1, short(upShown ? 33 : 1)), b);
    } else {
        const T_SIZE<short> b(30, short(s.Height() - 1));
        // The buttons sit at the right end, 30 wide with 2 pixels between them: for a width of 200
        // the up button starts at 167 and the down button at 135, or at 167 when the up button is
        // hidden.
        m_up->SetPosSizePixel(T_POINT<short>(short(s.Width() - 33), 1), b);
        m_down->SetPosSizePixel(T_POINT<short>(short(s.Width() - (upShown ? 65 : 33)), 1), b);
    }
}

void Splitter3D::Paint(const T_RECTANGLE<short>&)
{
    const T_SIZE<short> s = GetOutputSizePixel();
    const short w = s.Width(), h = s.Height();
    FillRect(*this, T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), SV::COL_3DFACE);
    if (m_state & kColumn) {
        Line(*this, SV::COL_3DFACE, 0, 0, 0, short(h - 1));
        Line(*this, SV::COL_3DLIGHT, 1, 0, 1, short(h - 1));
        Line(*this, SV::COL_3DSHADOW, short(w - 1), 0, short(w - 1), short(h - 1));
    } else {
        Line(*this, SV::COL_3DFACE, 0, 0, short(w - 1), 0);
        Line(*this, SV::COL_3DLIGHT, 0, 1, short(w - 1), 1);
        Line(*this, SV::COL_3DSHADOW, 0, short(h - 1), short(w - 1), short(h - 1));
    }
}
