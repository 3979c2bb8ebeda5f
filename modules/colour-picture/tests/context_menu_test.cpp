// The colour picture window's context menu, opened by a right click in the
// select mode: the module's menu with the overlay edits and of the two
// image map items only the one that changes the map's state (the menu once
// offered both at all times).
#include "modules/colour-picture/tests/colour_picture_fixture.h"

#include "image/output/map/output_view_map.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace colourpicturetest {
namespace {
namespace VEXA_UNITY_ID {

using SPoint = SV::T_POINT<short>;

class ColourContextMenuTest : public ColourPictureTest
{
protected:
    DualImageDocWin* Open(const std::string& file)
    {
        data = OpenImage(file);
        auto* window = data ? dynamic_cast<DualImageDocWin*>(doc->NewDocWin(data)) : nullptr;
        if (window) {
            window->Show();
            window->Update();
            doc->ChangeMouse(1901, window);
        }
        return window;
    }
    // The item ids of the next popup menu, which is then closed unchosen.
    std::vector<uint16_t> MenuOf(const std::function<void()>& open)
    {
        std::vector<uint16_t> ids;
        EXPECT_EQ(moduletest::NextPopupMenu(open, ids), 1) << "one right click opens one menu";
        return ids;
    }
    XData* data = nullptr;
};

bool Has(const std::vector<uint16_t>& ids, uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ColourContextMenuTest, RegressionBothMapItemsOffered)
{
    DualImageDocWin* window = Open(WriteTiff("menu.tif", 120, 90));
    ASSERT_NE(window, nullptr);
    const SPoint at = Part(data)->ToDevice(SV::T_POINT<int32_t>(60, 45));
    auto click = [&] {
        SV::TestSupport::MouseDown(*window, at, SV::MOUSE_RIGHT);
        SV::TestSupport::MouseUp(*window, at, SV::MOUSE_RIGHT);
    };
    std::vector<uint16_t> ids = MenuOf(click);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1211})
        EXPECT_TRUE(Has(ids, id)) << "overlay edit " << id;
    EXPECT_FALSE(Has(ids, 1612) && Has(ids, 1613)) << "never both map items";
    OutputViewMap* map = window->GetOutputViewMap();
    if (!map) {
        EXPECT_FALSE(Has(ids, 1612)) << "no map: no map item";
        EXPECT_FALSE(Has(ids, 1613));
        return;
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NE(Has(ids, 1612), map->IsVisible()) << "Show Image Map only while hidden";
        EXPECT_EQ(Has(ids, 1613), map->IsVisible()) << "Hide Image Map only while shown";
        map->IsVisible() ? map->Hide() : map->Show();
        ids = MenuOf(click);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
} // namespace colourpicturetest
