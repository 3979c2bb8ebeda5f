// Placing an auto-contour region with the mouse: the press asks the
// editor's client for the contour around the pressed pixel, a drag asks
// again at every new pixel, and the release ends the creation with the
// last contour found, or without saving when the client found none.
#include "data2d/region/contour_region.h"
#include "overlay/tests/editor_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using DP = SV::T_POINT<short>;
using LPoint = SV::T_POINT<int32_t>;

// Answers the contour requests with a 2 x 2 square at the seed, except
// left of x = 50, where it finds none; accepts what the editor saves.
class Tracer : public EventHdl
{
public:
    int32_t Handle(OverlayEvent* e)
    {
        if (e->GetType() == ContourRegionEditor::EVENT_FIND_CONTOUR) {
            auto* request = e->GetValueAs<ContourData>();
            seeds.push_back(LPoint(request->x, request->y));
            reported = reported && request->reportErrors;
            if (request->x < 50) {
                request->status = 1;
                return 0;
            }
            // Right, right, down, down, left, left, up, up.
            request->contour.SetData(LPoint(request->x, request->y), 8, {0xA5, 0x0F});
            request->bounds =
                SV::T_RECTANGLE<int32_t>(request->x, request->y, request->x + 1, request->y + 1);
            request->status = 0;
            return 1;
        }
        if (e->GetType() == OVREVT_ACCEPT) accepted.push_back(e->GetOverlay());
        return 1;
    }
    EventLink Link() { return EventLink(this, &Tracer::Handle); }

    std::vector<LPoint> seeds;
    std::vector<OverlayPtr> accepted;
    bool reported = true;
};

class ContourEditorTest : public edittest::EditorFixture
{
protected:
    XOverlayEditor* Press(short x, short y)
    {
        auto region = std::make_shared<ContourRegion>();
        region->StateSet(OVRSTATE_ACTIVE, true);
        SV::TestSupport::MouseDown(*window, DP(x, y), SV::MOUSE_LEFT);
        return XOverlayData::Edit(region, out, tracer.Link(), &window->GetMouse(),
                                  OVREDIT_CREATE_DRAG, window.get());
    }
    Tracer tracer;
};

TEST_F(ContourEditorTest, APressTracesAtThePixelAndTheReleasePlacesTheRegion)
{
    ASSERT_NE(dynamic_cast<ContourRegionEditor*>(Press(80, 60)), nullptr);
    ASSERT_FALSE(tracer.seeds.empty());
    EXPECT_EQ(tracer.seeds.front(), LPoint(80, 60));
    EXPECT_TRUE(tracer.reported) << "the client shows why a search failed";
    SV::TestSupport::MouseUp(*window, DP(80, 60), SV::MOUSE_LEFT);
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(tracer.accepted.size(), 1u);
    auto* placed = dynamic_cast<ContourRegion*>(tracer.accepted[0].get());
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsContourValid());
    EXPECT_EQ(placed->GetContourBuffer().GetStart(), LPoint(80, 60));
    ImageLineList runs;
    placed->BuildLineList(runs);
    EXPECT_EQ(runs.GetCount(), 2) << "the 2 x 2 square";
}

TEST_F(ContourEditorTest, ADragTracesAgainAndTheLastContourFoundIsPlaced)
{
    ASSERT_NE(Press(80, 60), nullptr);
    SV::TestSupport::MouseMove(*window, DP(90, 70), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, DP(40, 70), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, DP(40, 70), SV::MOUSE_LEFT);
    EXPECT_EQ(tracer.seeds, (std::vector<LPoint>{{80, 60}, {90, 70}, {40, 70}}));
    ASSERT_EQ(tracer.accepted.size(), 1u);
    auto* placed = dynamic_cast<ContourRegion*>(tracer.accepted[0].get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetContourBuffer().GetStart(), LPoint(90, 70))
        << "no contour at the last pixel: the one before stays";
}

TEST_F(ContourEditorTest, WithoutAContourTheCreationEndsWithoutSaving)
{
    ASSERT_NE(Press(20, 20), nullptr);
    SV::TestSupport::MouseUp(*window, DP(20, 20), SV::MOUSE_LEFT);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(tracer.accepted.empty());
}

} // namespace VEXA_UNITY_ID
} // namespace
