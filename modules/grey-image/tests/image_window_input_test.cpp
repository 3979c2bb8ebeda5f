// Mouse and key input of the image window in the select mode, sent as
// window events: a right click opens the module's context menu (the image
// map items as the map window is shown or hidden), a double click on empty
// image and the Insert key with nothing selected change nothing and record
// no undo step.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "image/output/map/output_view_map.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace greyimagetest {
namespace {

using SPoint = SV::T_POINT<short>;

class ImageWindowInputTest : public GreyImageTest
{
protected:
    ImageDocWin* Open(const std::string& file)
    {
        data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        auto* window = dynamic_cast<ImageDocWin*>(doc->NewDocWin(data));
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
        int menus = 0;
        SV::DialogTestHook::Answers answers;
        answers.OnPopupMenu([&](SV::PopupMenu& menu) -> uint16_t {
            ++menus;
            for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
                ids.push_back(menu.GetItemId(i));
            return 0;
        });
        open();
        // A press waits for the pointer's next move or the end of a short
        // delay before it counts.
        SV::TestSupport::ProcessEventsUntil([&] { return menus > 0; }, 3000);
        EXPECT_EQ(menus, 1);
        return ids;
    }
    XData* data = nullptr;
};

bool Has(const std::vector<uint16_t>& ids, uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ImageWindowInputTest, RightClickOpensTheContextMenuWithTheMapItemThatFits)
{
    ImageDocWin* window = Open(WriteTiff("menu.tif", 120, 90));
    ASSERT_NE(window, nullptr);
    const SPoint at = Part(data)->ToDevice(SV::T_POINT<int32_t>(60, 45));
    auto click = [&] {
        SV::TestSupport::MouseDown(*window, at, SV::MOUSE_RIGHT);
        SV::TestSupport::MouseUp(*window, at, SV::MOUSE_RIGHT);
    };
    std::vector<uint16_t> ids = MenuOf(click);
    for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1211})
        EXPECT_TRUE(Has(ids, id)) << id;
    OutputViewMap* map = window->GetOutputViewMap();
    if (!map) {
        EXPECT_FALSE(Has(ids, 1612));
        EXPECT_FALSE(Has(ids, 1613));
    } else {
        EXPECT_NE(Has(ids, 1612), map->IsVisible()) << "Show Image Map while hidden";
        EXPECT_EQ(Has(ids, 1613), map->IsVisible()) << "Hide Image Map while shown";
        map->IsVisible() ? map->Hide() : map->Show();
        ids = MenuOf(click);
        EXPECT_NE(Has(ids, 1612), map->IsVisible()) << "after the map was switched";
        EXPECT_EQ(Has(ids, 1613), map->IsVisible());
    }
    // No separator first, last or twice in a row.
    ASSERT_FALSE(ids.empty());
    EXPECT_NE(ids.front(), 0);
    EXPECT_NE(ids.back(), 0);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_FALSE(ids[i] == 0 && ids[i - 1] == 0) << "doubled separator at " << i;
}

TEST_F(ImageWindowInputTest, DoubleClickAndInsertWithoutOverlaysChangeNothing)
{
    ImageDocWin* window = Open(WriteTiff("keys.tif", 80, 60));
    ASSERT_NE(window, nullptr);
    const SPoint at = Part(data)->ToDevice(SV::T_POINT<int32_t>(40, 30));
    SV::TestSupport::MouseDown(*window, at, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, at, SV::MOUSE_LEFT);
    SV::TestSupport::MouseDown(*window, at, SV::MOUSE_LEFT, true);
    SV::TestSupport::MouseUp(*window, at, SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 400);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "no overlay to edit";
    SV::TestSupport::KeyPress(*window, SV::KEY_INSERT);
    SV::TestSupport::KeyPress(*window, SV::KEY_A, 'a');
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(window->GetXEditor(), nullptr) << "nothing selected to duplicate";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

} // namespace
} // namespace greyimagetest
