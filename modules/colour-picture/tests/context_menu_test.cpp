// The colour picture window's context menu, opened by a right click in the
// select mode: the module's menu with the overlay edits and of the two
// image map items only the one that changes the map's state (the menu once
// offered both at all times).
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "image/output/map/output_view_map.h"
#include "modules/testing/module_test_support.h"

#include <algorithm>
#include <set>
#include <vector>

namespace colourpicturetest {
namespace {
namespace VEXA_UNITY_ID {

TEST_F(ColourPictureTest, RegressionContextMenuOffersBothMapItems)
{
    XData* data = OpenImage(WriteTiff("menu.tif", 120, 90));
    auto* window = data ? dynamic_cast<DualImageDocWin*>(doc->NewDocWin(data)) : nullptr;
    ASSERT_NE(window, nullptr);
    window->Show();
    window->Update();
    doc->ChangeMouse(1901, window);
    const SV::T_POINT<short> at = Part(data)->ToDevice(SV::T_POINT<int32_t>(60, 45));
    OutputViewMap* map = window->GetOutputViewMap();
    // Each round: the menu as the map is, then the map switched.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint16_t> ids;
        ASSERT_EQ(moduletest::RightClickMenu(*window, at, ids), 1) << "one click, one menu";
        const std::set<uint16_t> items(ids.begin(), ids.end());
        for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1211})
            EXPECT_EQ(items.count(id), 1u) << "overlay edit " << id;
        const bool shown = map && map->IsVisible();
        EXPECT_EQ(items.count(1612), map && !shown ? 1u : 0u) << "Show Image Map only while hidden";
        EXPECT_EQ(items.count(1613), shown ? 1u : 0u) << "Hide Image Map only while shown";
        if (!map) break;
        shown ? map->Hide() : map->Show();
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
} // namespace colourpicturetest
