#pragma once
// The event receivers of the editors the lane mouse handlers start. Each
// is made by its down handler and deletes itself when its editor ends.

#include "overlay/core/overlay_event.h"
#include "platform/sv/geometry.h"

#include <memory>

class LanePanelInterface;
class LaneSearchInfo;
class LaneSearchInfo_QRV;
class XData;
class XOverlayData;

// A new straight lane: when the editor ends the follow-up searches the
// lane finder asks for run, unless the editor was cancelled.
class NewLaneDragger : public EventHdl
{
public:
    NewLaneDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder, LanePanelInterface* panel);
    ~NewLaneDragger() override;
    int32_t EventHandler(OverlayEvent* event);
    EventLink Link() { return EventLink(this, &NewLaneDragger::EventHandler); }
    bool IsCancelled() const { return m_cancelled; }

private:
    XData* m_data;
    std::shared_ptr<LaneSearchInfo> m_finder;
    LanePanelInterface* m_panel;
    bool m_cancelled = false;
};

// The rectangle of a lane search.
class LaneSearchDragger : public EventHdl
{
public:
    LaneSearchDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder);
    ~LaneSearchDragger() override;
    int32_t EventHandler(OverlayEvent* event);
    EventLink Link() { return EventLink(this, &LaneSearchDragger::EventHandler); }

    // The selection rectangle of a selection area; empty for another overlay.
    static SV::T_RECTANGLE<int32_t> SelectionRect(const XOverlayData* overlay);
    // Neither side of the rectangle (|r - l| + 1, 0 for an empty one) is
    // narrower than the half lane width.
    static bool WideEnough(const SV::T_RECTANGLE<int32_t>& rect, double half);

private:
    XData* m_data;
    std::shared_ptr<LaneSearchInfo> m_finder;
};

// The rectangle in which a QRV finder measures the lane width.
class LaneWidthSearchDragger : public EventHdl
{
public:
    LaneWidthSearchDragger(XData& data, std::shared_ptr<LaneSearchInfo_QRV> finder,
                           LanePanelInterface* panel);
    ~LaneWidthSearchDragger() override;
    int32_t EventHandler(OverlayEvent* event);
    EventLink Link() { return EventLink(this, &LaneWidthSearchDragger::EventHandler); }

private:
    XData* m_data;
    std::shared_ptr<LaneSearchInfo_QRV> m_finder;
    LanePanelInterface* m_panel;
};

// A distance that sets the lane width.
class LaneWidthDragger : public EventHdl
{
public:
    LaneWidthDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder,
                     LanePanelInterface* panel);
    ~LaneWidthDragger() override;
    int32_t EventHandler(OverlayEvent* event);
    EventLink Link() { return EventLink(this, &LaneWidthDragger::EventHandler); }
    // (floor(distance + 0.5) - 1) / 2; 0 without a valid distance.
    static double HalfWidth(double distance);

private:
    XData* m_data;
    std::shared_ptr<LaneSearchInfo> m_finder;
    LanePanelInterface* m_panel;
    // The half width the user accepted, set when the editor ends.
    double m_accepted = -1;
};
