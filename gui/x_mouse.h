#pragma once
// Layered mouse input. A window hands each press, release and move to an
// XMouse, which calls the handlers of its layers (drag, first, overlay,
// second) until one reports the event as handled. The delayed press holds a
// left press back for 250 ms, or until the pointer moves more than 5 pixels,
// so that a click, a double click and the start of a drag can be told apart.

#include "platform/sv/events.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/pointer.h"

#include <cstdint>

namespace SV {
class Window;
}

class XMouseAction
{
public:
    XMouseAction() = default;
    XMouseAction(const SV::Link& leftPress, const SV::Link& leftRelease, const SV::Link& rightPress,
                 const SV::Link& rightRelease, const SV::Link& move)
        : m_leftPress(leftPress), m_leftRelease(leftRelease), m_rightPress(rightPress),
          m_rightRelease(rightRelease), m_move(move)
    {
    }
    XMouseAction(const SV::Link& leftPress, const SV::Link& rightPress, const SV::Link& move)
        : m_leftPress(leftPress), m_rightPress(rightPress), m_move(move)
    {
    }

    SV::Link m_leftPress;
    SV::Link m_leftRelease;
    SV::Link m_rightPress;
    SV::Link m_rightRelease;
    SV::Link m_move;
};

// A mouse event as the dispatcher keeps it: x, y, mode, clicks and code.
struct XMouseRecord
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t mode = 0;
    uint16_t clicks = 0;
    uint16_t code = 0;

    SV::T_POINT<short> Point() const { return SV::T_POINT<short>(short(x), short(y)); }
};

class XMouse : public SV::LinkHdl
{
public:
    XMouse() = default;
    XMouse(const XMouse& other);
    // Copies only the first and the second layer.
    XMouse& operator=(const XMouse& other);
    ~XMouse() override;

    // Immediate dispatch.
    bool Down(SV::Window* window, const SV::MouseEvent& event, void* data);
    bool Up(SV::Window* window, const SV::MouseEvent& event, void* data);
    bool Move(SV::Window* window, const SV::MouseEvent& event, void* data);
    // Dispatch through the delayed press.
    bool DownTimer(SV::Window* window, const SV::MouseEvent& event, void* data);
    bool UpTimer(SV::Window* window, const SV::MouseEvent& event, void* data);
    bool MoveTimer(SV::Window* window, const SV::MouseEvent& event, void* data);
    // Target of the 250 ms timer.
    int32_t TimeOut(void*);

    void ChangeFirstMouse(const XMouseAction& a) { m_first = a; }
    void ChangeSecondMouse(const XMouseAction& a) { m_second = a; }
    void ChangeOverlayMouse(const XMouseAction& a) { m_overlay = a; }
    void ChangeFirstLeft(const SV::Link& leftPress, const SV::Link& move);
    void ChangeSecondLeft(const SV::Link& leftPress, const SV::Link& move);
    bool HasOverlayMouse() const { return m_overlay.m_move.IsSet(); }
    // A left double click goes to this link before the layers; a non-zero
    // answer takes it (an editor that a double click ends).
    void ChangeDoubleClick(const SV::Link& link) { m_doubleClick = link; }

    void LinkDraging(SV::Window* window, const SV::Link& move, const SV::Link& leftRelease,
                     const SV::Link& rightPress);
    void ChangeDragUp(const SV::Link& leftRelease) { m_drag.m_leftRelease = leftRelease; }
    void UnlinkDraging();
    bool IsDragging() const { return m_dragging; }

    void Capture(const SV::T_RECTANGLE<short>* limit);
    void Release();

    const SV::MouseEvent* GetEvent() const { return m_event; }
    SV::T_POINT<short> GetPoint() const;
    uint16_t GetButtons() const { return Code() & 7; }
    uint16_t GetModifier() const { return Code() & 0x7000; }
    uint16_t GetMode() const { return m_event ? m_event->GetMode() : 0; }
    uint16_t GetClicks() const { return m_event ? m_event->GetClicks() : 0; }
    bool IsLeft() const { return Code() & 1; }
    bool IsMiddle() const { return Code() & 2; }
    bool IsRight() const { return Code() & 4; }
    bool IsShift() const { return Code() & 0x1000; }
    bool IsMod1() const { return Code() & 0x2000; }
    bool IsMod2() const { return Code() & 0x4000; }
    bool IsInside(const SV::T_RECTANGLE<short>& r) const { return r.IsInside(GetPoint()); }
    const XMouseRecord& OldPoint() const { return m_previous; }
    const XMouseRecord& StartPoint() const { return m_start; }
    SV::T_POINT<short> ToScreenPixel() const { return ToScreenPixel(GetPoint()); }
    SV::T_POINT<short> ToScreenPixel(const SV::T_POINT<short>& p) const;

    // Overwrites the current event object and returns its former contents.
    SV::MouseEvent ChangeEvent(const SV::MouseEvent& event);
    SV::T_POINT<short> ChangeStart(const SV::T_POINT<short>& p);
    SV::Pointer ChangePointer(const SV::Pointer& pointer);

    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    short GetXId() const { return m_xid; }
    void SetXId(short xid) { m_xid = xid; }
    SV::Window* GetWindow() const { return m_window; }
    void* GetData() const { return m_data; }

    // State of the process-wide delayed press: 0 idle, 1 press held,
    // 2 press delivered, 3 press and release held.
    static int GetDelayState();
    // Stops the timer and forgets any held press (for shutting a window).
    static void CancelDelay();

private:
    uint16_t Code() const { return m_event ? m_event->GetCode() : 0; }
    void Record(SV::Window* window, const SV::MouseEvent* event, void* data);
    bool CallLayers(SV::Link XMouseAction::*link);

    XMouseAction m_first;
    XMouseAction m_second;
    XMouseAction m_drag;
    XMouseAction m_overlay;
    SV::Link m_doubleClick;
    bool m_dragging = false;
    SV::MouseEvent* m_event = nullptr;
    XMouseRecord m_previous;
    XMouseRecord m_start;
    uint16_t m_id = 0;
    short m_xid = 0;
    SV::Window* m_window = nullptr;
    void* m_data = nullptr;
    // The dispatch works on a copy so that handlers may change the event.
    SV::MouseEvent m_eventCopy;
};
