#pragma once
// The overlay manager of an image window. Several parties keep overlays over
// one image at the same time (the image window itself and every module of
// the study); each answers overlay events through a bound handler. The
// manager registers these handlers by overlay type, routes events to the
// right ones, switches them active or inactive, and is itself an event
// handler, so that editors, commands and lists reach all overlays of the
// image through one link.

#include "overlay/core/overlay_event.h"

#include <cstdint>
#include <vector>

class ImgOverlayClient
{
public:
    // Type 0, no link, inactive.
    ImgOverlayClient() = default;
    // Active.
    ImgOverlayClient(uint16_t type, const EventLink& link)
        : m_type(type), m_link(link), m_active(true)
    {
    }

    int32_t Call(OverlayEvent* event) const { return m_link.Call(event); }
    uint16_t GetType() const { return m_type; }
    const EventLink& GetLink() const { return m_link; }
    void SetLink(const EventLink& link) { m_link = link; }
    bool IsActive() const { return m_active; }
    void SetActive(bool on) { m_active = on; }

private:
    uint16_t m_type = 0;
    EventLink m_link;
    bool m_active = false;
};

class ImgOverlayManager : public EventHdl
{
public:
    ImgOverlayManager() = default;
    ImgOverlayManager(const ImgOverlayManager&) = default;
    ImgOverlayManager& operator=(const ImgOverlayManager&) = default;
    ~ImgOverlayManager() override;

    // A client of a registered type gets the new link and keeps its active
    // flag; otherwise an active client is appended.
    void AddClient(uint16_t type, const EventLink& link);
    // The first client with the type and an equal link: 1 when removed.
    int32_t RemoveClient(uint16_t type, const EventLink& link);
    void Reset() { m_clients.clear(); }
    const std::vector<ImgOverlayClient>& GetClients() const { return m_clients; }

    // The manager's own link.
    EventLink GetEventHandler();
    // The link of the first client (active or not) whose type the overlay is.
    EventLink GetEventHandler(const XOverlayData* overlay) const;
    // The link of the first client of exactly that type.
    EventLink GetEventHandler(uint16_t type) const;

    // Every active client (every one with all) with a link; how many answered.
    int32_t CallAll(OverlayEvent* event, bool all);
    // The first non-zero answer of those clients.
    int32_t CallFirst(OverlayEvent* event, bool all);
    // The clients whose type the overlay is, until one answers: 1 then.
    int32_t Call(const XOverlayData* overlay, OverlayEvent* event, bool all);
    // Every client of the type (0: all); the sum of the answers.
    int32_t Call(uint16_t type, OverlayEvent* event, bool all);
    // Kind 24, the event's own kind, kind 34 to every active client; the
    // count of non-zero answers to the event's kind. With the event's
    // damage record, a client that answers without counting itself bounded
    // in it makes the damage unbounded.
    int32_t CallSelect(OverlayEvent* event);
    // Sets the active flag of every client of the type (0: all) and sends
    // kind 4; the sum of the answers.
    int32_t Activate(uint16_t type, bool on, short value);

    // The manager's own handler.
    int32_t OverlayEventHdl(OverlayEvent* event);

private:
    // Kind 20 and 21: each listed overlay to the client of its type, with a
    // progress; kind 20 with value 0 first unselects everything.
    int32_t EventAcceptData(OverlayEvent* event);
    int32_t EventDataChanged(OverlayEvent* event);
    int32_t EventPerOverlay(OverlayEvent* event, bool unselectFirst);

    std::vector<ImgOverlayClient> m_clients;
};
