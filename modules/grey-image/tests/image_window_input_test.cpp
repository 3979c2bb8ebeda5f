// Mouse and key input of the image window in the select mode, sent as
// window events: a right click opens the module's context menu (the image
// map items as the map window is shown or hidden), a double click on empty
// image and the Insert key with nothing selected change nothing and record
// no undo step. With annotations of the publishing layout control present:
// a right click on an overlay selects it alone and opens the overlay menu,
// on empty image with nothing selected the module's menu; a double click on
// an overlay starts its editor and Insert the placing of a copy, both only
// with an overlay selected.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/test_app.h"
#include "image/output/map/output_view_map.h"
#include "overlay/shapes/select_area.h"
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
    ImageDocWin* Open(const std::string& file) { return OpenWindow(file, data); }
    // The item ids of the next popup menu, which is then closed unchosen.
    std::vector<uint16_t> MenuOf(const std::function<void()>& open)
    {
        std::vector<uint16_t> ids;
        EXPECT_EQ(moduletest::NextPopupMenu(open, ids), 1);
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

// A rectangle of the publishing layout's family, as its own rectangles
// answer the family's type; copies keep the kind.
class LayoutRectangle : public RectangleArea
{
public:
    LayoutRectangle() : RectangleArea(OvrType(1003)) {}
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    bool IsA(OvrType type) const override
    {
        return type == OVRFAMILY_ANNOTATION || RectangleArea::IsA(type);
    }
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<LayoutRectangle>(*this);
    }
};

// The same window with the publishing layout control linked in: its
// annotations are overlays of the image that the window's mouse and keys
// reach.
class AnnotatedWindowInputTest : public ImageWindowInputTest
{
protected:
    AnnotatedWindowInputTest()
    {
        XAppExtension* ext = nullptr;
        LinkExtensionModule((TestXApp::BinFolder() + "/vxout510.so").c_str(),
                            "Publishing Layout Control", nullptr, ext);
        control = ext;
        if (control) app.GetXCtlList()->Append(control);
    }
    ImageDocWin* OpenAnnotated()
    {
        ImageDocWin* window = Open(WriteTiff("annotated.tif", 160, 120));
        if (!window || !control) return nullptr;
        // The image is the evaluation's master, as in the studies of the
        // module: overlay editors find their window through it.
        data->SetMasterId(ImageDoc::XID);
        control->CreateMissingDocData(*data);
        control->InitData(*data, INITDATA_NEW);
        return window;
    }
    // A rectangle taken into the annotations as if drawn: it is then the
    // one selected overlay.
    std::shared_ptr<RectangleArea> Annotate(const SV::T_RECTANGLE<int32_t>& rect)
    {
        auto overlay = std::make_shared<LayoutRectangle>();
        overlay->SetRectangle(rect);
        overlay->SetupAfterLoad();
        OverlayEvent accept(overlay, OVREVT_ACCEPT, 0);
        Part(data)->GetOverlayManager().Call(1000, &accept, true);
        return overlay;
    }
    size_t Overlays()
    {
        OverlayVector all;
        OverlayEvent get(&all, OVREVT_GET_ALL, 0);
        Part(data)->GetOverlayManager().CallAll(&get, false);
        return all.size();
    }
    void UnselectAll()
    {
        OverlayEvent none(OVREVT_UNSELECT_ALL, 0);
        Part(data)->GetOverlayManager().CallAll(&none, false);
    }
    static bool Selected(const std::shared_ptr<RectangleArea>& o)
    {
        return (o->GetState() & 0x20000) != 0;
    }
    SPoint At(int32_t x, int32_t y) { return Part(data)->ToDevice(SV::T_POINT<int32_t>(x, y)); }
    void Click(ImageDocWin& window, const SPoint& at, uint16_t button, bool twice = false)
    {
        SV::TestSupport::MouseDown(window, at, button);
        SV::TestSupport::MouseUp(window, at, button);
        if (twice) {
            SV::TestSupport::MouseDown(window, at, button, true);
            SV::TestSupport::MouseUp(window, at, button);
        }
    }

    XAppExtension* control = nullptr;
};

TEST_F(AnnotatedWindowInputTest, RightClickOpensTheMenuOfTheOverlayUnderThePointer)
{
    ImageDocWin* window = OpenAnnotated();
    ASSERT_NE(window, nullptr);
    const auto left = Annotate(SV::T_RECTANGLE<int32_t>(10, 10, 59, 49));
    const auto right = Annotate(SV::T_RECTANGLE<int32_t>(90, 60, 139, 99));
    ASSERT_EQ(Overlays(), 2u);
    ASSERT_TRUE(Selected(right));
    ASSERT_FALSE(Selected(left));
    struct Case
    {
        const char* name;
        bool unselectFirst;
        SPoint at;
        bool overlayMenu;
        bool leftAfter, rightAfter;
    } cases[] = {
        {"the selected overlay", false, At(100, 70), true, false, true},
        {"an unselected overlay becomes the one selected", false, At(20, 20), true, true, false},
        {"empty image with nothing selected", true, At(75, 110), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unselectFirst) UnselectAll();
        const std::vector<uint16_t> ids = MenuOf([&] { Click(*window, c.at, SV::MOUSE_RIGHT); });
        EXPECT_EQ(Selected(left), c.leftAfter);
        EXPECT_EQ(Selected(right), c.rightAfter);
        for (uint16_t id : {1203, 1204, 1205, 1206, 1207, 1211})
            EXPECT_TRUE(Has(ids, id)) << id;
        if (c.overlayMenu) {
            EXPECT_TRUE(Has(ids, 1215)) << "the overlay menu's Align";
            EXPECT_FALSE(Has(ids, 1210)) << "a rectangle has no properties";
            EXPECT_FALSE(Has(ids, 1612) || Has(ids, 1613)) << "no image map items";
        } else {
            OutputViewMap* map = window->GetOutputViewMap();
            EXPECT_EQ(Has(ids, 1612) || Has(ids, 1613), map != nullptr) << "the module's menu";
            EXPECT_FALSE(Has(ids, 1215));
        }
        EXPECT_EQ(Overlays(), 2u) << "a menu closed unchosen changes nothing";
    }
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

TEST_F(AnnotatedWindowInputTest, DoubleClickEditsAndInsertCopiesOnlyTheSelection)
{
    ImageDocWin* window = OpenAnnotated();
    ASSERT_NE(window, nullptr);
    const auto overlay = Annotate(SV::T_RECTANGLE<int32_t>(20, 20, 69, 59));
    const auto wait = [] { SV::TestSupport::ProcessEventsUntil([] { return false; }, 400); };

    // Nothing selected: neither a double click beside the overlay nor
    // Insert starts anything.
    UnselectAll();
    Click(*window, At(120, 100), SV::MOUSE_LEFT, true);
    wait();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    SV::TestSupport::KeyPress(*window, SV::KEY_INSERT);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(Overlays(), 1u);

    // A double click on the overlay selects and edits it.
    Click(*window, At(40, 40), SV::MOUSE_LEFT, true);
    wait();
    EXPECT_TRUE(Selected(overlay));
    EXPECT_NE(window->GetXEditor(), nullptr) << "the selected overlay's editor";
    SV::TestSupport::KeyPress(*window, SV::KEY_ESCAPE);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(Overlays(), 1u);

    // Insert with the overlay selected: a copy is being placed.
    ASSERT_TRUE(Selected(overlay));
    SV::TestSupport::KeyPress(*window, SV::KEY_INSERT);
    SV::TestSupport::ProcessEvents();
    EXPECT_NE(window->GetXEditor(), nullptr) << "the copy being placed";
    SV::TestSupport::KeyPress(*window, SV::KEY_ESCAPE);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(Overlays(), 1u) << "a copy given up is not taken";
}

// Nothing on the image says how the editing of an overlay ends: the status
// bar says it while the editor runs, and a double click ends it, keeping
// the edit, as Return does.
TEST_F(AnnotatedWindowInputTest, AnEditedOverlaySaysHowItEndsAndADoubleClickKeepsIt)
{
    ImageDocWin* window = OpenAnnotated();
    ASSERT_NE(window, nullptr);
    const auto overlay = Annotate(SV::T_RECTANGLE<int32_t>(20, 20, 69, 59));
    const auto wait = [] { SV::TestSupport::ProcessEventsUntil([] { return false; }, 400); };
    ASSERT_FALSE(data->GetUndoBuffer().CanUndo());

    // The pointer over the image, as the user's is (not over a tool whose
    // help text the status bar would show).
    SV::TestSupport::PointerMove(*window, At(40, 40));
    Click(*window, At(40, 40), SV::MOUSE_LEFT, true);
    wait();
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_NE(app.Status().StdString().find("Return"), std::string::npos)
        << "the hint while the editor runs: " << app.Status().StdString();

    // A drag moves the overlay in the editor; a double click then ends the
    // editing and keeps the move as one step.
    SV::TestSupport::MouseDown(*window, At(40, 40), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, At(45, 44), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, At(50, 48), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, At(50, 48), SV::MOUSE_LEFT);
    wait();
    ASSERT_NE(window->GetXEditor(), nullptr) << "a drag does not end the editing";
    Click(*window, At(55, 55), SV::MOUSE_LEFT, true);
    wait();
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the double click ended the editing";
    EXPECT_EQ(Overlays(), 1u);
    EXPECT_TRUE(data->GetUndoBuffer().CanUndo()) << "the edit was kept as an undo step";
    EXPECT_EQ(app.Status().StdString().find("Return"), std::string::npos)
        << "the hint goes with the editor: " << app.Status().StdString();
}

} // namespace
} // namespace greyimagetest
