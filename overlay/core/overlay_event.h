#pragma once
// The channel through which overlay lists, editors, undo commands, the image
// window's overlay manager and the evaluation modules talk about overlays: an
// event record handed synchronously to a bound handler, and the point snapper
// through which an owner adjusts points that editors and distance overlays
// place.

#include "base/persist/xerror.h"
#include "framework/data/x_tracked.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class XOverlayData;

using OverlayPtr = std::shared_ptr<XOverlayData>;
// A list of overlays handed with an event; it belongs to the sender.
using OverlayVector = std::vector<OverlayPtr>;

// Kinds of overlay events. What each party answers is documented with it.
enum OverlayEventType : int32_t
{
    OVREVT_NONE = 0,
    OVREVT_COUNT_SELECTED = 1, // count selected overlays
    OVREVT_COUNT = 2,          // count all overlays
    OVREVT_COMMON_TYPE = 3,    // the event's overlay becomes a representative of the selection
    OVREVT_ACTIVATE = 4,       // value: flag in the low byte, an extra 16-bit value above it
    OVREVT_GET_SELECTED = 5,   // append the selected overlays to the list
    OVREVT_GET_ALL = 6,        // append all overlays to the list
    OVREVT_GET_CLONES = 7,     // append clones of the selected overlays to the list
    OVREVT_GET_AT_POINT = 8,   // the event's overlay is a SelectArea
    OVREVT_GET_ALL_AT_POINT = 9,
    OVREVT_GET_IN_RECT = 10,
    OVREVT_PROPERTIES = 12,    // value: the XOutput of the view
    OVREVT_LABEL_FONT = 16,    // value: the editor that wants the label font
    OVREVT_CREATING = 17,      // overlays are about to be created
    OVREVT_OVERLAY = 18,       // about one overlay, for the client of its type
    OVREVT_DRAG_CANCEL = 19,   // an editor's drag was cancelled
    OVREVT_ACCEPT = 20,        // overlays were accepted (created or pasted)
    OVREVT_CHANGED = 21,       // overlays were changed
    OVREVT_EDITOR_END = 22,    // value: the editor
    OVREVT_EDITOR_CANCEL = 23, // value: the editor
    OVREVT_SELECT_BEGIN = 24,
    OVREVT_SELECT_IN_RECT = 25, // the event's overlay is a SelectArea
    OVREVT_SELECT_AT_POINT = 26,
    OVREVT_SELECT_ALL = 27,
    OVREVT_UNSELECT_ALL = 30,
    OVREVT_SELECT_END = 34,
    OVREVT_CHANGE_BEGIN = 35,
    OVREVT_TRAIL_QUERY = 36, // value: address of an OverlayTrailQuery
    OVREVT_DELETE_SELECTED = 37,
    OVREVT_REMOVE = 38,
    OVREVT_REMOVE_LIST = 39,
    OVREVT_CHANGE_END = 40,
    OVREVT_ADD_COUNTS = 41, // value: address of the count record
    OVREVT_PASTING = 42,    // list: the clones about to be placed
};

// Where the receivers of a selection event changed what they show, in raw
// image coordinates: a receiver that takes the event and can bound its
// change adds the rectangles of what looks different now and counts itself
// bounded; the sender then repaints those rectangles only, else all.
struct OverlayDamage
{
    std::vector<SV::T_RECTANGLE<int32_t>> rects;
    int32_t bounded = 0;
    // A receiver that took the event without bounding its change.
    bool unbounded = false;

    void Add(const SV::T_RECTANGLE<int32_t>& rect) { rects.push_back(rect); }
};

class OverlayEvent
{
public:
    // Flags handed with delete events: bit 0 and bit 1 are set by the
    // delete-list command from what the receivers report.
    using DeleteOverlayParam = uint32_t;

    OverlayEvent() = default;
    OverlayEvent(OverlayEventType type, intptr_t value) : m_type(type), m_value(value) {}
    OverlayEvent(const OverlayPtr& overlay, OverlayEventType type, intptr_t value)
        : m_overlay(overlay), m_type(type), m_value(value)
    {
    }
    OverlayEvent(OverlayVector* list, OverlayEventType type, intptr_t value)
        : m_list(list), m_type(type), m_value(value)
    {
    }
    OverlayEvent(const OverlayEvent&) = default;
    OverlayEvent(OverlayEvent&&) = default;
    OverlayEvent& operator=(const OverlayEvent&) = default;
    OverlayEvent& operator=(OverlayEvent&&) = default;
    ~OverlayEvent() = default;

    const OverlayPtr& GetOverlay() const { return m_overlay; }
    void SetOverlay(const OverlayPtr& overlay) { m_overlay = overlay; }
    OverlayVector* GetList() const { return m_list; }
    void SetList(OverlayVector* list) { m_list = list; }
    OverlayEventType GetType() const { return m_type; }
    void SetType(OverlayEventType type) { m_type = type; }
    // A count, a flag, or the address of a record, an output or an editor.
    intptr_t GetValue() const { return m_value; }
    void SetValue(intptr_t value) { m_value = value; }
    template <class T> T* GetValueAs() const { return reinterpret_cast<T*>(m_value); }
    // The damage record of a selection event whose sender asks for it, or
    // null (it belongs to the sender).
    OverlayDamage* GetDamage() const { return m_damage; }
    void SetDamage(OverlayDamage* damage) { m_damage = damage; }

private:
    OverlayPtr m_overlay;
    OverlayVector* m_list = nullptr;
    OverlayEventType m_type = OVREVT_NONE;
    intptr_t m_value = 0;
    OverlayDamage* m_damage = nullptr;
};

// Receiver of overlay events: the manager, the modules' document data.
// Links and undo commands see whether it still lives.
class EventHdl : public XTrackable
{
public:
    EventHdl() = default;
    EventHdl(const EventHdl&) = default;
    EventHdl& operator=(const EventHdl&) = default;
    virtual ~EventHdl();
};

using EventHdlProc = int32_t (EventHdl::*)(OverlayEvent*);

// A receiver and one of its member functions. Copied freely; a link does not
// keep its receiver alive, and once the receiver is destroyed it calls
// nothing and answers 0.
class EventLink
{
public:
    EventLink() = default;
    EventLink(EventHdl* receiver, EventHdlProc handler) : m_receiver(receiver), m_handler(handler)
    {
    }
    // A member of a class derived from EventHdl (not virtually).
    template <class C>
    EventLink(C* receiver, int32_t (C::*handler)(OverlayEvent*))
        : m_receiver(static_cast<EventHdl*>(receiver)),
          m_handler(static_cast<EventHdlProc>(handler))
    {
    }
    EventLink(const EventLink&) = default;
    EventLink& operator=(const EventLink&) = default;

    // Set with a receiver that still lives.
    bool IsSet() const { return m_receiver.Get() != nullptr && m_handler != nullptr; }
    bool operator!() const { return !IsSet(); }
    // Set with a receiver that has been destroyed since.
    bool IsReceiverGone() const { return m_receiver.IsGone(); }
    // The receiver's answer; 0 when the link is not set.
    int32_t Call(OverlayEvent* event) const
    {
        EventHdl* receiver = m_receiver.Get();
        if (!receiver || !m_handler) return 0;
        return (receiver->*m_handler)(event);
    }

    // Null once the receiver is gone.
    EventHdl* GetReceiver() const { return m_receiver.Get(); }
    EventHdlProc GetHandler() const { return m_handler; }

    friend bool operator==(const EventLink& a, const EventLink& b)
    {
        return a.m_receiver.Address() == b.m_receiver.Address() && a.m_handler == b.m_handler;
    }
    friend bool operator!=(const EventLink& a, const EventLink& b) { return !(a == b); }

private:
    XWeakRef<EventHdl> m_receiver;
    EventHdlProc m_handler = nullptr;
};

// Lets the owner of an editor or a distance overlay adjust the raw points
// they place (to a lattice, a spot, an edge).
class PointSnapper
{
public:
    PointSnapper() = default;
    PointSnapper(const PointSnapper&) = default;
    PointSnapper& operator=(const PointSnapper&) = default;
    virtual ~PointSnapper();
    // Adjusts the raw point in place, or leaves it and answers why (an
    // XERROR code, 0 when it snapped).
    virtual XERROR Snap(SV::T_POINT<int32_t>& point) = 0;
    virtual PointSnapper* Clone() const = 0;
};
