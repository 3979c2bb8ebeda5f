/*
 * Routes overlay events to handlers registered by overlay type, and acts as a handler itself so
 * that a single link reaches them. OverlayEventHdl picks the route from the event kind: a
 * broadcast, the first answer, or one call per listed overlay. The routes share m_clients, whose
 * order decides who is asked first. A zero answer counts as not handled, and inactive clients are
 * passed over unless the caller sets the all argument.
 */
#include "overlay/core/img_overlay_manager.h"

#include "base/progress.h"
#include "overlay/core/overlay_data.h"

ImgOverlayManager::~ImgOverlayManager() = default;

void ImgOverlayManager::AddClient(uint16_t type, const EventLink& link)
{
    // A known type keeps its place in the vector as well, so a new link does not alter the order
    // in which clients are asked.
    for (ImgOverlayClient& c : m_clients) {
        if (c.GetType() == type) {
            c.SetLink(link);
            return;
        }
    }
    m_clients.emplace_back(type, link);
}

int32_t ImgOverlayManager::RemoveClient(uint16_t type, const EventLink& link)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->GetType() == type && it->GetLink() == link) {
            m_clients.erase(it);
            return 1;
        }
    }
    return 0;
}

EventLink ImgOverlayManager::GetEventHandler()
{
    return EventLink(this, &ImgOverlayManager::OverlayEventHdl);
}

EventLink ImgOverlayManager::GetEventHandler(const XOverlayData* overlay) const
{
    if (!overlay) return EventLink();
    // Registration order matters here: when IsA accepts the types of two clients, the one added
    // earlier wins, even if the later one fits more closely.
    for (const ImgOverlayClient& c : m_clients)
        if (overlay->IsA(c.GetType())) return c.GetLink();
    return EventLink();
}

EventLink ImgOverlayManager::GetEventHandler(uint16_t type) const
{
    for (const ImgOverlayClient& c : m_clients)
        if (c.GetType() == type) return c.GetLink();
    return EventLink();
}

// The clients are copied before the calls: a handler may add or remove clients.
int32_t ImgOverlayManager::CallAll(OverlayEvent* event, bool all)
{
    int32_t answered = 0;
    const std::vector<ImgOverlayClient> clients = m_clients;
    for (const ImgOverlayClient& c : clients)
        if ((all || c.IsActive()) && c.GetLink().IsSet() && c.Call(event) != 0) ++answered;
    return answered;
}

int32_t ImgOverlayManager::CallFirst(OverlayEvent* event, bool all)
{
    const std::vector<ImgOverlayClient> clients = m_clients;
    for (const ImgOverlayClient& c : clients) {
        if (!(all || c.IsActive()) || !c.GetLink().IsSet()) continue;
        if (const int32_t r = c.Call(event)) return r;
    }
    return 0;
}

int32_t ImgOverlayManager::Call(const XOverlayData* overlay, OverlayEvent* event, bool all)
{
    if (!overlay) return 0;
    const std::vector<ImgOverlayClient> clients = m_clients;
    // The event moves on to the next matching client only while the answers are zero; the answer
    // itself is reduced to 1.
    for (const ImgOverlayClient& c : clients) {
        if (!(all || c.IsActive()) || !overlay->IsA(c.GetType())) continue;
        if (c.Call(event) != 0) return 1;
    }
    return 0;
}

int32_t ImgOverlayManager::Call(uint16_t type, OverlayEvent* event, bool all)
{
    int32_t sum = 0;
    const std::vector<ImgOverlayClient> clients = m_clients;
    for (const ImgOverlayClient& c : clients)
        if ((type == 0 || c.GetType() == type) && (all || c.IsActive())) sum += c.Call(event);
    return sum;
}

int32_t ImgOverlayManager::CallSelect(OverlayEvent* event)
{
    if (!event) return 0;
    const OverlayEventType kind = event->GetType();
    // One event object serves all three rounds. Its kind is swapped for the begin and end rounds
    // and put back after each, so the caller finds it as it was.
    event->SetType(OVREVT_SELECT_BEGIN);
    CallAll(event, false);
    event->SetType(kind);
    int32_t count = 0;
    OverlayDamage* damage = event->GetDamage();
    const std::vector<ImgOverlayClient> clients = m_clients;
    for (const ImgOverlayClient& c : clients) {
        if (!c.IsActive() || !c.GetLink().IsSet()) continue;
        // Read again before each call to tell whether this client raised the counter. With 2
        // before the call, 3 afterwards leaves the damage bounded, while a non-zero answer with
        // the counter still at 2 marks it unbounded.
        const int32_t bounded = damage ? damage->bounded : 0;
        if (c.Call(event) == 0) continue;
        ++count;
        if (damage && damage->bounded == bounded) damage->unbounded = true;
    }
    event->SetType(OVREVT_SELECT_END);
    CallAll(event, false);
    event->SetType(kind);
    return count;
}

int32_t ImgOverlayManager::Activate(uint16_t type, bool on, short value)
{
    // Bit 0 holds the switch and value starts at bit 16: on with value 3 gives 0x30001. The cast
    // to uint16_t keeps a negative value from spreading its sign into higher bits.
    const intptr_t v = intptr_t(on ? 1 : 0) | (intptr_t(uint16_t(value)) << 16);
    int32_t sum = 0;
    // The flags change before the first call, so a handler that asks the manager sees the new
    // state. Clients being switched off are still notified below.
    for (ImgOverlayClient& c : m_clients)
        if (type == 0 || c.GetType() == type) c.SetActive(on);
    const std::vector<ImgOverlayClient> clients = m_clients;
    for (const ImgOverlayClient& c : clients) {
        if (type != 0 && c.GetType() != type) continue;
        OverlayEvent event(OVREVT_ACTIVATE, v);
        sum += c.Call(&event);
    }
    return sum;
}

int32_t ImgOverlayManager::EventPerOverlay(OverlayEvent* event, bool unselectFirst)
{
    OverlayVector* list = event->GetList();
    if (!list) {
        if (event->GetOverlay()) Call(event->GetOverlay().get(), event, true);
        return 1;
    }
    // The loop runs over a copy, so handlers may change the event's list without disturbing the
    // index.
    const OverlayVector overlays = *list;
    XProgress* progress =
        XProgress::BeginProgress(SV::String("Calculate overlays"), int32_t(overlays.size()), 7);
    intptr_t value = event->GetValue();
    // Unselecting happens once, ahead of the loop; the single events then carry 1 instead of 0.
    if (unselectFirst && value == 0) {
        OverlayEvent unselect(OVREVT_UNSELECT_ALL, 0);
        CallAll(&unselect, false);
        value = 1;
    }
    for (size_t i = 0; i < overlays.size(); ++i) {
        // Progress returning false ends the loop early: later overlays get no event, yet the
        // result is still 1.
        if (progress && !progress->Progress(int32_t(i + 1))) break;
        OverlayEvent single(overlays[i], event->GetType(), value);
        Call(overlays[i].get(), &single, true);
    }
    if (progress) XProgress::EndProgress(progress);
    return 1;
}

int32_t ImgOverlayManager::EventAcceptData(OverlayEvent* event)
{
    return EventPerOverlay(event, true);
}

int32_t ImgOverlayManager::EventDataChanged(OverlayEvent* event)
{
    return EventPerOverlay(event, false);
}

int32_t ImgOverlayManager::OverlayEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_COUNT_SELECTED:
        return CallAll(event, false);
    case OVREVT_COMMON_TYPE:
        return CallFirst(event, false);
    // These kinds also reach inactive clients, and the result is 1 even if nobody answered.
    case OVREVT_LABEL_FONT:
    case OVREVT_CREATING:
    case OVREVT_EDITOR_END:
    case OVREVT_CHANGE_BEGIN:
    case OVREVT_REMOVE:
    case OVREVT_REMOVE_LIST:
    case OVREVT_CHANGE_END:
        CallAll(event, true);
        return 1;
    case OVREVT_OVERLAY:
        if (event->GetOverlay()) Call(event->GetOverlay().get(), event, false);
        return 1;
    case OVREVT_ACCEPT:
        return EventAcceptData(event);
    case OVREVT_CHANGED:
        return EventDataChanged(event);
    case OVREVT_ADD_COUNTS:
        CallAll(event, false);
        return 1;
    default:
        return CallAll(event, false);
    }
}
