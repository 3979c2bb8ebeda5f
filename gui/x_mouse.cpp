/*
 * Passes mouse events through four layers of handler links and can hold back a left press until it
 * is clear what the user is doing. Down, Up and Move deliver at once. DownTimer, UpTimer and
 * MoveTimer go through one hold shared by the process, which ends by timeout, by a second press or
 * by movement, and then call the direct functions. Handlers receive the XMouse itself and read
 * window, data, event, start and previous position from it.
 */
#include "gui/x_mouse.h"

#include "gui/gdi_util.h"
#include "platform/sv/timer.h"
#include "platform/sv/window.h"

#include <cstdlib>
#include <memory>

using SV::T_POINT;

namespace {

constexpr uint32_t kDelayMs = 250;
constexpr int kDragDistance = 5;

// One held press for the whole process.
struct DelayedPress
{
    SV::Timer timer;
    // 0: nothing held; 1: press held; 2: press already delivered, release still to come; 3: press
    // and release both held.
    int state = 0;
    SV::Window* pressWindow = nullptr;
    void* pressData = nullptr;
    SV::MouseEvent pressEvent;
    SV::Window* releaseWindow = nullptr;
    void* releaseData = nullptr;
    SV::MouseEvent releaseEvent;
    XMouse* owner = nullptr;
};

DelayedPress& Delay()
{
    // Every XMouse destructor calls Delay(), so the object must still exist when static
    // dispatchers are destroyed at exit.
    static DelayedPress* delay = new DelayedPress; // lives as long as the process
    return *delay;
}

XMouseRecord ToRecord(const SV::MouseEvent& e)
{
    XMouseRecord r;
    r.x = uint16_t(e.GetPosPixel().X());
    r.y = uint16_t(e.GetPosPixel().Y());
    r.mode = e.GetMode();
    r.clicks = e.GetClicks();
    r.code = e.GetCode();
    return r;
}

bool MovedBeyond(const SV::MouseEvent& held, const SV::MouseEvent& now)
{
    const int dx = std::abs(held.GetPosPixel().X() - now.GetPosPixel().X());
    const int dy = std::abs(held.GetPosPixel().Y() - now.GetPosPixel().Y());
    // The larger axis decides, and exactly 5 pixels still counts as standing still: from (100,
    // 100), (105, 103) keeps the hold and (106, 100) ends it.
    return std::max(dx, dy) > kDragDistance;
}

} // namespace

XMouse::XMouse(const XMouse& other)
    : SV::LinkHdl(other), m_first(other.m_first), m_second(other.m_second), m_drag(other.m_drag),
      m_overlay(other.m_overlay), m_doubleClick(other.m_doubleClick), m_dragging(other.m_dragging),
      m_previous(other.m_previous), m_start(other.m_start), m_id(other.m_id), m_xid(other.m_xid),
      m_window(other.m_window), m_data(other.m_data), m_eventCopy(other.m_eventCopy)
{
    // Must point at this object's own copy; the source's pointer would refer to a member of the
    // other object.
    m_event = other.m_event ? &m_eventCopy : nullptr;
}

XMouse& XMouse::operator=(const XMouse& other)
{
    m_first = other.m_first;
    m_second = other.m_second;
    return *this;
}

XMouse::~XMouse()
{
    // A held press must not call back into a destroyed dispatcher.
    DelayedPress& d = Delay();
    // The hold is shared, so a dispatcher may only clear it when the held press is its own.
    if (d.owner == this) {
        d.timer.Stop();
        d.timer.SetTimeoutHdl(SV::Link());
        d.owner = nullptr;
        d.state = 0;
    }
}

void XMouse::Record(SV::Window* window, const SV::MouseEvent* event, void* data)
{
    m_window = window;
    m_data = data;
    // The event is copied, so GetPoint and the handlers do not depend on the caller's object after
    // the call.
    m_eventCopy = *event;
    m_event = &m_eventCopy;
}

bool XMouse::CallLayers(SV::Link XMouseAction::*link)
{
    // Order of precedence: a running drag, then first, overlay and second. Unset links are
    // skipped, and the first non-zero result ends the search.
    for (XMouseAction* layer : {&m_drag, &m_first, &m_overlay, &m_second})
        if ((layer->*link).IsSet() && (layer->*link).Call(this) != 0) return true;
    return false;
}

bool XMouse::Down(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    Record(window, &event, data);
    if (window) window->Update();
    if (event.IsRight()) return CallLayers(&XMouseAction::m_rightPress);
    if (event.IsLeft()) {
        m_previous = m_start = ToRecord(event);
        // A copy: the handler may end what set the link, and the link with it.
        const SV::Link doubleClick = m_doubleClick;
        // A double-click handler that returns 0 lets the press go on to the layers as an ordinary
        // left press.
        if (event.GetClicks() >= 2 && doubleClick.IsSet() && doubleClick.Call(this) != 0)
            return true;
        return CallLayers(&XMouseAction::m_leftPress);
    }
    return false;
}

bool XMouse::Up(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    Record(window, &event, data);
    if (event.IsRight()) return CallLayers(&XMouseAction::m_rightRelease);
    if (event.IsLeft()) return CallLayers(&XMouseAction::m_leftRelease);
    return false;
}

bool XMouse::Move(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    Record(window, &event, data);
    const bool handled = CallLayers(&XMouseAction::m_move);
    // Updated after the handlers, so that during a move they still see the position before it.
    m_previous = ToRecord(event);
    return handled;
}

bool XMouse::DownTimer(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    DelayedPress& d = Delay();
    if (d.timer.IsActive() || d.state == 1 || d.state == 3) {
        d.timer.Stop();
        d.state = 2;
        // A second press in the same window replaces the held one and is delivered at once, so a
        // double click arrives without a single press before it.
        if (window == d.pressWindow) return Down(window, event, data);
    }
    d.pressWindow = window;
    d.pressData = data;
    d.pressEvent = event;
    d.owner = this;
    d.timer.SetTimeoutHdl(LINK(this, XMouse, TimeOut));
    d.timer.SetTimeout(kDelayMs);
    d.timer.Start();
    d.state = 1;
    return true;
}

bool XMouse::UpTimer(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    DelayedPress& d = Delay();
    // Once the press is delivered, the release goes straight through. While the press is held, the
    // release has to wait as well, or it would arrive first.
    if (d.state != 1) {
        d.state = 0;
        return Up(window, event, data);
    }
    d.releaseWindow = window;
    d.releaseData = data;
    d.releaseEvent = event;
    d.state = 3;
    return true;
}

bool XMouse::MoveTimer(SV::Window* window, const SV::MouseEvent& event, void* data)
{
    DelayedPress& d = Delay();
    // Moving away means a drag, so the press is delivered early, at its original position and
    // before this move. Smaller moves go straight to Move while the press stays held.
    if (d.state == 1 && MovedBeyond(d.pressEvent, event)) {
        d.state = 2;
        d.timer.Stop();
        if (window == d.pressWindow) d.owner->Down(d.pressWindow, d.pressEvent, d.pressData);
        return Move(window, event, data);
    }
    // The click was already complete: press and release are replayed in order, and the move that
    // triggered them is consumed.
    if (d.state == 3 && MovedBeyond(d.pressEvent, event)) {
        d.state = 0;
        d.timer.Stop();
        if (window == d.pressWindow) {
            d.owner->Down(d.pressWindow, d.pressEvent, d.pressData);
            d.owner->Up(d.releaseWindow, d.releaseEvent, d.releaseData);
        }
        return true;
    }
    return Move(window, event, data);
}

int32_t XMouse::TimeOut(void*)
{
    DelayedPress& d = Delay();
    d.timer.Stop();
    // Copies: a handler may start the next delayed press.
    const SV::MouseEvent press = d.pressEvent, release = d.releaseEvent;
    SV::Window* pressWindow = d.pressWindow;
    SV::Window* releaseWindow = d.releaseWindow;
    void* pressData = d.pressData;
    void* releaseData = d.releaseData;
    if (d.state == 1) {
        // Set before the call, because a handler may start a new hold whose state must not be
        // overwritten afterwards.
        d.state = 2;
        Down(pressWindow, press, pressData);
    } else if (d.state == 3) {
        d.state = 0;
        Down(pressWindow, press, pressData);
        Up(releaseWindow, release, releaseData);
    }
    return 0;
}

int XMouse::GetDelayState()
{
    DelayedPress& d = Delay();
    // State 1 and 3 hold a press only while the timer runs or waits for a
    // driven timeout.
    return d.state;
}

// Discards a held press; neither Down nor Up is called for it.
void XMouse::CancelDelay()
{
    DelayedPress& d = Delay();
    d.timer.Stop();
    d.state = 0;
}

// Replaces two links only; the layer's release and right-button links stay.
void XMouse::ChangeFirstLeft(const SV::Link& leftPress, const SV::Link& move)
{
    m_first.m_leftPress = leftPress;
    m_first.m_move = move;
}

void XMouse::ChangeSecondLeft(const SV::Link& leftPress, const SV::Link& move)
{
    m_second.m_leftPress = leftPress;
    m_second.m_move = move;
}

void XMouse::LinkDraging(SV::Window* window, const SV::Link& move, const SV::Link& leftRelease,
                         const SV::Link& rightPress)
{
    Delay().timer.Stop();
    m_window = window;
    m_drag.m_move = move;
    m_drag.m_leftRelease = leftRelease;
    m_drag.m_rightPress = rightPress;
    m_dragging = true;
}

void XMouse::UnlinkDraging()
{
    GdiUtil::ClipPointer(nullptr);
    if (m_window) m_window->ReleaseMouse();
    // Clears the complete drag layer, so the other layers get moves and releases again. Release,
    // in contrast, frees the pointer but leaves the drag links in place.
    m_drag = XMouseAction();
    m_dragging = false;
}

void XMouse::Capture(const SV::T_RECTANGLE<short>* limit)
{
    // The window is known only after an event or LinkDraging.
    if (!m_window) return;
    m_window->CaptureMouse();
    if (limit) GdiUtil::ClipPointer(m_window, *limit);
}

void XMouse::Release()
{
    GdiUtil::ClipPointer(nullptr);
    if (m_window) m_window->ReleaseMouse();
}

T_POINT<short> XMouse::GetPoint() const
{
    return m_event ? m_event->GetPosPixel() : T_POINT<short>(0, 0);
}

T_POINT<short> XMouse::ToScreenPixel(const T_POINT<short>& p) const
{
    return m_window ? m_window->OutputToScreenPixel(p) : p;
}

SV::MouseEvent XMouse::ChangeEvent(const SV::MouseEvent& event)
{
    // The former event is returned so that a caller can substitute one for a while and then
    // restore it.
    SV::MouseEvent old = m_eventCopy;
    m_eventCopy = event;
    m_event = &m_eventCopy;
    return old;
}

T_POINT<short> XMouse::ChangeStart(const T_POINT<short>& p)
{
    const T_POINT<short> old = m_start.Point();
    m_start.x = uint16_t(p.X());
    m_start.y = uint16_t(p.Y());
    // The new start comes from no real press, so the details of the old one are cleared.
    m_start.mode = m_start.clicks = m_start.code = 0;
    return old;
}

SV::Pointer XMouse::ChangePointer(const SV::Pointer& pointer)
{
    return m_window ? m_window->SetPointer(pointer) : SV::Pointer();
}
