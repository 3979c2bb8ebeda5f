// The overlay manager: clients by type, routing of events to active or all
// clients, activation, and per-overlay delivery of accepted and changed lists.
#include "overlay/core/img_overlay_manager.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;

struct Client : EventHdl
{
    int32_t Handle(OverlayEvent* e)
    {
        seen.push_back({e->GetType(), e->GetValue(), e->GetOverlay().get(),
                        e->GetList() ? e->GetList()->size() : SIZE_MAX});
        if (e->GetType() == OVREVT_COUNT_SELECTED) return selected;
        return answer;
    }
    EventLink Link() { return EventLink(this, &Client::Handle); }
    std::vector<OverlayEventType> Kinds() const
    {
        std::vector<OverlayEventType> k;
        for (const SeenEvent& s : seen)
            k.push_back(s.type);
        return k;
    }
    std::vector<SeenEvent> seen;
    int32_t answer = 1;
    int32_t selected = 0;
};

TEST(ImgOverlayManager, ClientsByType)
{
    // A second registration of a type replaces the link and keeps the
    // client's active flag; removal needs type and link.
    ImgOverlayManager m;
    Client a, b;
    m.AddClient(1003, a.Link());
    m.Activate(1003, false, 0);
    m.AddClient(1003, b.Link());
    ASSERT_EQ(m.GetClients().size(), 1u);
    EXPECT_FALSE(m.GetClients()[0].IsActive()) << "the active flag stays";
    EXPECT_TRUE(m.GetEventHandler(uint16_t(1003)) == b.Link());
    EXPECT_EQ(m.RemoveClient(1003, a.Link()), 0) << "the right type but another link";
    EXPECT_EQ(m.RemoveClient(1003, b.Link()), 1);
    EXPECT_TRUE(m.GetClients().empty());
    m.AddClient(1000, a.Link());
    m.AddClient(5, b.Link());
    BoxOverlay annotation(1003);
    EXPECT_FALSE(m.GetEventHandler(&annotation).IsSet()) << "a box is no kind 1000";
    m.Reset();
    EXPECT_TRUE(m.GetClients().empty());
    EXPECT_FALSE(m.GetEventHandler(static_cast<const XOverlayData*>(nullptr)).IsSet());
    const EventLink own = m.GetEventHandler();
    OverlayEvent e(OVREVT_COUNT, 0);
    EXPECT_EQ(own.Call(&e), 0) << "the manager's own link, no clients";
}

TEST(ImgOverlayManager, CountingKindCountsClientsThatAnswer)
{
    // Kind 1 with three active clients of which two have selections gives 2.
    ImgOverlayManager m;
    Client a, b, c;
    a.selected = 3;
    c.selected = 1;
    m.AddClient(1, a.Link());
    m.AddClient(2, b.Link());
    m.AddClient(3, c.Link());
    OverlayEvent e(OVREVT_COUNT_SELECTED, 0);
    EXPECT_EQ(m.GetEventHandler().Call(&e), 2);
}

TEST(ImgOverlayManager, InactiveClientsGetOnlyTheKindsForAll)
{
    // After Activate(0, false, 0) ordinary kinds reach nobody; kinds 16, 17,
    // 22, 35, 38, 39 and 40 still reach every client.
    ImgOverlayManager m;
    Client a, b;
    m.AddClient(1, a.Link());
    m.AddClient(2, b.Link());
    EXPECT_EQ(m.Activate(0, false, 7), 2);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0].type, OVREVT_ACTIVATE);
    EXPECT_EQ(a.seen[0].value, intptr_t(7) << 16) << "flag low, the extra value above";
    a.seen.clear();
    b.seen.clear();
    const EventLink link = m.GetEventHandler();
    for (OverlayEventType k : {OVREVT_COUNT, OVREVT_SELECT_ALL, OVREVT_GET_SELECTED}) {
        OverlayEvent e(k, 0);
        EXPECT_EQ(link.Call(&e), 0) << k;
    }
    EXPECT_TRUE(a.seen.empty());
    for (OverlayEventType k :
         {OVREVT_LABEL_FONT, OVREVT_CREATING, OVREVT_EDITOR_END, OVREVT_CHANGE_BEGIN, OVREVT_REMOVE,
          OVREVT_REMOVE_LIST, OVREVT_CHANGE_END}) {
        OverlayEvent e(k, 0);
        EXPECT_EQ(link.Call(&e), 1) << k;
    }
    EXPECT_EQ(a.seen.size(), 7u);
    EXPECT_EQ(b.seen.size(), 7u);
    m.Activate(2, true, 0);
    a.seen.clear();
    b.seen.clear();
    OverlayEvent e(OVREVT_SELECT_ALL, 0);
    EXPECT_EQ(link.Call(&e), 1) << "one active client answered";
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen.size(), 1u);
}

TEST(ImgOverlayManager, CallByOverlayStopsAtTheFirstAnswer)
{
    // Clients whose type the overlay is are called in order until one answers.
    ImgOverlayManager m;
    Client zero, first, second;
    zero.answer = 0;
    m.AddClient(1003, zero.Link());
    m.AddClient(1000, first.Link());
    m.AddClient(2, second.Link());
    struct Wide : BoxOverlay
    {
        using BoxOverlay::BoxOverlay;
        bool IsA(OvrType t) const override { return t == 1000 || t == 2 || BoxOverlay::IsA(t); }
    } box(1003);
    OverlayEvent e(OVREVT_OVERLAY, 0);
    EXPECT_EQ(m.Call(&box, &e, false), 1);
    EXPECT_EQ(zero.seen.size(), 1u);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_TRUE(second.seen.empty()) << "stopped at the first answer";
    EXPECT_TRUE(m.GetEventHandler(&box) == zero.Link()) << "the first client of its types";
    EXPECT_EQ(m.Call(uint16_t(0), &e, false), 2) << "type 0: the sum of every answer";
    EXPECT_EQ(m.CallFirst(&e, false), 1);
    // Kind 18 through the manager goes to the clients of the event's overlay.
    auto shared = std::make_shared<Wide>(1003);
    OverlayEvent about(shared, OVREVT_OVERLAY, 0);
    second.seen.clear();
    EXPECT_EQ(m.GetEventHandler().Call(&about), 1);
    EXPECT_TRUE(second.seen.empty());
}

TEST(ImgOverlayManager, AcceptedListsGoPerOverlayAfterOneUnselect)
{
    // Kind 20 with value 0 and three listed overlays: kind 30 once to the
    // active clients, then kind 20 with value 1 once per overlay to the
    // client of its type (active or not); kind 21 skips the unselect.
    ImgOverlayManager m;
    Client boxes, texts;
    m.AddClient(1003, boxes.Link());
    m.AddClient(1002, texts.Link());
    auto a = std::make_shared<BoxOverlay>(1003), b = std::make_shared<BoxOverlay>(1002),
         c = std::make_shared<BoxOverlay>(1003);
    OverlayVector list{a, b, c};
    m.Activate(1002, false, 0);
    texts.seen.clear();
    OverlayEvent accept(&list, OVREVT_ACCEPT, 0);
    EXPECT_EQ(m.GetEventHandler().Call(&accept), 1);
    EXPECT_EQ(boxes.Kinds(),
              (std::vector<OverlayEventType>{OVREVT_UNSELECT_ALL, OVREVT_ACCEPT, OVREVT_ACCEPT}));
    EXPECT_EQ(boxes.seen[1].overlay, a.get());
    EXPECT_EQ(boxes.seen[1].value, 1);
    EXPECT_EQ(boxes.seen[1].listSize, SIZE_MAX) << "one overlay per event, no list";
    EXPECT_EQ(texts.Kinds(), (std::vector<OverlayEventType>{OVREVT_ACCEPT}))
        << "inactive, yet its overlay";
    boxes.seen.clear();
    OverlayEvent changed(&list, OVREVT_CHANGED, 5);
    m.GetEventHandler().Call(&changed);
    EXPECT_EQ(boxes.Kinds(), (std::vector<OverlayEventType>{OVREVT_CHANGED, OVREVT_CHANGED}));
    EXPECT_EQ(boxes.seen[0].value, 5);
    boxes.seen.clear();
    OverlayEvent single(a, OVREVT_ACCEPT, 0);
    m.GetEventHandler().Call(&single);
    EXPECT_EQ(boxes.Kinds(), (std::vector<OverlayEventType>{OVREVT_ACCEPT})) << "without a list";
}

TEST(ImgOverlayManager, SelectionChangesAreBracketed)
{
    // CallSelect sends 24, the event's kind, and 34, counting answers to the kind.
    ImgOverlayManager m;
    Client a, b;
    b.answer = 0;
    m.AddClient(1, a.Link());
    m.AddClient(2, b.Link());
    OverlayEvent e(OVREVT_SELECT_ALL, 0);
    EXPECT_EQ(m.CallSelect(&e), 1);
    EXPECT_EQ(a.Kinds(), (std::vector<OverlayEventType>{OVREVT_SELECT_BEGIN, OVREVT_SELECT_ALL,
                                                        OVREVT_SELECT_END}));
    EXPECT_EQ(e.GetType(), OVREVT_SELECT_ALL);
}

} // namespace
