// Overlay events reach their receiver through bound links; unset links answer 0.
#include "overlay/core/overlay_event.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {

struct Receiver : EventHdl
{
    int32_t First(OverlayEvent* e)
    {
        last = e;
        return 7;
    }
    int32_t Second(OverlayEvent*) { return 9; }
    OverlayEvent* last = nullptr;
};

TEST(EventLink, CallsTheBoundMemberAndComparesBothParts)
{
    // A link calls its member on its receiver; copies call the same member.
    Receiver r, other;
    const EventLink a(&r, &Receiver::First);
    const EventLink copy(a);
    OverlayEvent e(OVREVT_COUNT, 0);
    EXPECT_EQ(copy.Call(&e), 7) << "a copy calls the same handler";
    EXPECT_EQ(r.last, &e);
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a == EventLink(&r, &Receiver::Second)) << "another member differs";
    EXPECT_FALSE(a == EventLink(&other, &Receiver::First)) << "another receiver differs";
    EXPECT_TRUE(a != EventLink());
}

TEST(EventLink, UnsetLinkAnswersZero)
{
    // Without receiver or handler nothing is called and the answer is 0.
    const EventLink none;
    OverlayEvent e(OVREVT_COUNT, 0);
    EXPECT_FALSE(none.IsSet());
    EXPECT_TRUE(!none);
    EXPECT_EQ(none.Call(&e), 0);
    Receiver r;
    EXPECT_FALSE(EventLink(&r, nullptr).IsSet()) << "a receiver alone is not a link";
}

TEST(OverlayEvent, ConstructorsFillTheirFields)
{
    // Each constructor sets what it names and leaves the rest empty.
    auto box = std::make_shared<ovrtest::BoxOverlay>();
    OverlayVector list;
    const OverlayEvent none;
    EXPECT_EQ(none.GetType(), OVREVT_NONE);
    EXPECT_EQ(none.GetValue(), 0);
    EXPECT_FALSE(none.GetOverlay());
    EXPECT_EQ(none.GetList(), nullptr);
    const OverlayEvent one(box, OVREVT_OVERLAY, 3);
    EXPECT_EQ(one.GetOverlay(), box);
    EXPECT_EQ(one.GetValue(), 3);
    const OverlayEvent many(&list, OVREVT_GET_ALL, 4);
    EXPECT_EQ(many.GetList(), &list);
    EXPECT_FALSE(many.GetOverlay());
    OverlayEvent moved(std::move(OverlayEvent(one)));
    EXPECT_EQ(moved.GetOverlay(), box);
    EXPECT_EQ(box.use_count(), 3) << "the events hold the overlay while they live";
}

} // namespace
