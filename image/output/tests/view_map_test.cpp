// The overview map: its size from the thumbnail (turned with the view),
// the frame of the visible part in every orientation, the zones a press
// grabs, the scales an edge drag sets with the opposite edge kept, the
// corners, and hiding without a thumbnail.
#include "image/bitmap/packed_dib.h"
#include "image/output/tests/output_test_util.h"
#include "platform/sv/color.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

using namespace outtest;

namespace {

std::shared_ptr<PackedDIB> Thumbnail(short w, short h)
{
    SV::Palette grey(256);
    for (uint16_t i = 0; i < 256; ++i)
        grey.ChangeColor(i, SV::Color::FromRGB8(uint8_t(i), uint8_t(i), uint8_t(i)));
    return std::make_shared<PackedDIB>(SSize(w, h), grey);
}

// A map over its own parent window and scroller, the view's geometry set
// by the test.
struct MapBench
{
    explicit MapBench(TestView& v) : view(v)
    {
        parent.SetOutputSizePixel(SSize(600, 500));
        parent.Show();
        scroller.SetScaleHdl(LINK(&view, OutputView, ScaleHdl));
        map.SetOutputView(&view);
    }
    ~MapBench() { view.GetOutputInterface()->SetWindow(nullptr, nullptr); }
    TestView& view;
    SV::WorkWindow parent{nullptr};
    XScroller scroller{&parent};
    OutputViewMap map{&parent, &scroller};
};

SV::MouseEvent At(const SPoint& mapPoint, uint16_t buttons = SV::MOUSE_LEFT)
{
    // Map coordinates are window pixels less the border.
    return SV::MouseEvent(SPoint(short(mapPoint.X() + OutputViewMap::BORDER),
                                 short(mapPoint.Y() + OutputViewMap::BORDER)),
                          1, 0, buttons);
}

class ViewMapTest : public ::testing::Test
{
protected:
    TestView windowView{2000, 1500}; // outlives the windows
    OutputApp app;                   // the shared pointers and the toolkit
};

} // namespace

TEST_F(ViewMapTest, SizeFollowsTheThumbnailAndTurnsWithTheView)
{
    // 1000 x 800 data in a work area of 1200 x 1000: a thumbnail of
    // 100 x 80 makes a map of 120 x 100 (plus the border); turned views
    // (2, 3, 6, 7) exchange width and height.
    for (short r = 0; r < 8; ++r) {
        TestView view(1000, 800, r);
        MapBench bench(view);
        const bool swapped = (r & 2) != 0;
        bench.map.SetViewContent(swapped ? Thumbnail(80, 100) : Thumbnail(100, 80));
        const SSize expected = swapped ? SSize(102, 122) : SSize(122, 102);
        EXPECT_EQ(bench.map.GetSizePixel(), expected) << r;
        EXPECT_EQ(bench.map.GetThumbnail().GetSizePixel(),
                  SSize(short(expected.Width() - 2), short(expected.Height() - 2)));
        EXPECT_EQ(bench.map.GetFullViewRect(),
                  SRect(0, 0, short(expected.Width() - 1), short(expected.Height() - 1)));
    }
}

TEST_F(ViewMapTest, NoThumbnailOrNoViewHidesTheMap)
{
    TestView view(1000, 800);
    MapBench bench(view);
    bench.map.Show();
    bench.map.SetViewContent(std::shared_ptr<PackedDIB>());
    EXPECT_FALSE(bench.map.IsVisible());
    bench.map.Show();
    bench.map.SetViewContent(std::make_shared<PackedDIB>());
    EXPECT_FALSE(bench.map.IsVisible()) << "an empty picture";
    bench.map.Show();
    bench.map.SetOutputView(nullptr);
    bench.map.SetViewContent(Thumbnail(100, 80));
    EXPECT_FALSE(bench.map.IsVisible());
    EXPECT_TRUE(bench.map.GetViewRect().IsEmpty());
    EXPECT_TRUE(bench.map.GetDataRect().IsEmpty());
    EXPECT_TRUE(bench.map.CalcDataRect(SRect(0, 0, 9, 9)).IsEmpty());
}

TEST_F(ViewMapTest, OnePixelSidesDivideByNothing)
{
    // An image one pixel wide or high: a map of at least one pixel, no
    // division by zero anywhere.
    TestView view(1, 5000);
    MapBench bench(view);
    bench.map.SetViewContent(Thumbnail(1, 100));
    EXPECT_GE(bench.map.GetSizePixel().Width(), 3);
    view.GetOutput().SetupWorkArea(LRect(0, 0, 0, 99), SRect(0, 0, 0, 99), 1, 0);
    const SRect r = bench.map.GetViewRect();
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_GE(r.GetWidth(), 1);
    bench.map.CalcDataRect(r);
}

TEST_F(ViewMapTest, FrameFollowsTheOrientationTable)
{
    // Visible raw part (0, 0, 399, 299) of a work area (-100, -100, 1099,
    // 899), a map of 120 x 100 (or 100 x 120 turned).
    struct Case
    {
        short r;
        SRect expected;
    } cases[] = {
        {0, SRect(10, 10, 49, 39)},  {1, SRect(10, 60, 49, 89)},  {2, SRect(60, 10, 89, 49)},
        {3, SRect(60, 70, 89, 109)}, {4, SRect(70, 60, 109, 89)}, {5, SRect(70, 10, 109, 39)},
        {6, SRect(10, 70, 39, 109)}, {7, SRect(10, 10, 39, 49)},
    };
    for (const Case& c : cases) {
        TestView view(1000, 800, c.r);
        MapBench bench(view);
        const bool swapped = (c.r & 2) != 0;
        bench.map.SetViewContent(swapped ? Thumbnail(80, 100) : Thumbnail(100, 80));
        view.GetOutput().SetupWorkArea(LRect(0, 0, 399, 299), SRect(0, 0, 399, 299), 1, 0);
        EXPECT_EQ(bench.map.GetViewRect(), c.expected) << "orientation " << c.r;
        // Back to scroll units: the visible part's place and size in the
        // turned frame, to the map's resolution of 10 units.
        const LRect data = bench.map.CalcDataRect(bench.map.GetViewRect());
        const LRect scroll = bench.map.GetDataRect();
        EXPECT_LE(std::abs(data.Left() - scroll.Left()), 10) << c.r;
        EXPECT_LE(std::abs(data.Top() - scroll.Top()), 10) << c.r;
        EXPECT_LE(std::abs(data.GetWidth() - scroll.GetWidth()), 10) << c.r;
    }
    TestView odd(1000, 800, 9);
    MapBench bench(odd);
    bench.map.SetViewContent(Thumbnail(100, 80));
    EXPECT_EQ(bench.map.GetViewRect().GetSize(), SSize(1, 1)) << "unknown orientation";
}

TEST_F(ViewMapTest, TinyVisiblePartIsOneRedPoint)
{
    TestView view(1000, 800);
    MapBench bench(view);
    bench.map.SetViewContent(Thumbnail(100, 80));
    bench.map.Show();
    SV::TestSupport::ProcessEvents();
    view.GetOutput().SetupWorkArea(LRect(0, 0, 4, 4), SRect(0, 0, 399, 399), 1, 0);
    ASSERT_EQ(bench.map.GetViewRect(), SRect(10, 10, 10, 10));
    bench.map.Draw();
    const SV::RGB8 red = SV::Color(SV::COL_RED).GetRGB();
    const auto pixel = [&](short x, short y) {
        return bench.map.GetBitmap(SPoint(short(x + 1), short(y + 1)), SSize(1, 1))
            .GetPixelColor(0, 0)
            .GetRGB();
    };
    EXPECT_EQ(pixel(10, 10), red);
    EXPECT_FALSE(pixel(11, 10) == red);
    EXPECT_FALSE(pixel(10, 11) == red);

    view.GetOutput().SetupWorkArea(LRect(0, 0, 399, 299), SRect(0, 0, 399, 299), 1, 0);
    bench.map.Draw();
    EXPECT_EQ(pixel(10, 10), red) << "a frame corner";
    EXPECT_EQ(pixel(49, 39), red);
    EXPECT_FALSE(pixel(30, 25) == red) << "not filled";
}

TEST_F(ViewMapTest, PressZonesAroundTheFrame)
{
    // Up to 4 pixels outside an edge (or on it) grabs the edge; inside
    // moves; 5 pixels off grabs nothing.
    const SRect r(10, 10, 49, 39);
    struct Case
    {
        SPoint p;
        int zone;
    } cases[] = {
        {SPoint(20, 10), 0}, {SPoint(20, 9), 0},   {SPoint(20, 6), 0},   {SPoint(20, 5), -1},
        {SPoint(49, 20), 1}, {SPoint(53, 20), 1},  {SPoint(54, 20), -1}, {SPoint(20, 39), 2},
        {SPoint(20, 43), 2}, {SPoint(20, 44), -1}, {SPoint(10, 20), 3},  {SPoint(6, 20), 3},
        {SPoint(5, 20), -1}, {SPoint(20, 20), 4},  {SPoint(8, 8), -1},   {SPoint(50, 40), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputViewMap::HitZone(r, c.p), c.zone) << c.p.X() << "," << c.p.Y();
}

TEST_F(ViewMapTest, PressOutsideTheFrameStillCapturesUntilRelease)
{
    TestView view(1000, 800);
    MapBench bench(view);
    bench.map.SetViewContent(Thumbnail(100, 80));
    bench.map.Show();
    SV::TestSupport::ProcessEvents();
    view.GetOutput().SetupWorkArea(LRect(0, 0, 399, 299), SRect(0, 0, 399, 299), 1, 0);
    bench.map.MouseButtonDown(At(SPoint(20, 5)));
    EXPECT_EQ(bench.map.GetAction(), nullptr);
    EXPECT_TRUE(bench.map.IsMouseCaptured());
    bench.map.MouseButtonUp(At(SPoint(20, 5)));
    EXPECT_FALSE(bench.map.IsMouseCaptured());
    bench.map.MouseButtonDown(At(SPoint(20, 7)));
    ASSERT_NE(bench.map.GetAction(), nullptr);
    EXPECT_NE(dynamic_cast<const OutputViewMap::ScaleTopCenterMouseAction*>(bench.map.GetAction()),
              nullptr);
    bench.map.MouseButtonUp(At(SPoint(20, 7)));
    EXPECT_EQ(bench.map.GetAction(), nullptr);
}

TEST_F(ViewMapTest, EdgeDragSetsWholeScalesAndKeepsTheOppositeEdge)
{
    // Device work height 600: a top edge dragged to a visible height of
    // 300 data units sets 2 : 1, one of 1000 units 1 : 2; the view is
    // zoomed about a point half the new visible height above the fixed
    // bottom edge, so that edge stays.
    struct Case
    {
        short y;
        SV::Fraction scale;
        int32_t centreY;
    } cases[] = {{90, SV::Fraction(2, 1), 1199 - 150}, {20, SV::Fraction(1, 2), 1199 - 600}};
    for (const Case& c : cases) {
        TestView view(1000, 1000); // work area -100 .. 1099 both ways
        MapBench bench(view);
        bench.map.SetViewContent(Thumbnail(100, 100)); // 120 x 120: 10 units a pixel
        bench.map.Show();
        SV::TestSupport::ProcessEvents();
        view.GetOutput().SetupWorkArea(LRect(100, -100, 899, 1099), SRect(0, 0, 799, 599), 1, 0);
        ASSERT_EQ(bench.map.GetViewRect(), SRect(20, 0, 99, 119));
        bench.map.MouseButtonDown(At(SPoint(50, 0)));
        ASSERT_NE(bench.map.GetAction(), nullptr);
        bench.map.MouseMove(At(SPoint(50, c.y)));
        bench.map.MouseButtonUp(At(SPoint(50, c.y)));
        EXPECT_EQ(bench.scroller.GetScale(), c.scale) << c.y;
        EXPECT_EQ(view.GetZoomScale(), c.scale) << c.y;
        EXPECT_EQ(bench.scroller.GetZoomCentre().Y(), c.centreY) << c.y;
    }
}

TEST_F(ViewMapTest, CornersPlaceTheMapBesideTheScrollBars)
{
    // "Left Bottom Corner" puts the map at x = 0 with its bottom at the
    // owner's output height less the horizontal bar, shown or not.
    TestView view(1000, 800);
    MapBench bench(view);
    bench.map.SetViewContent(Thumbnail(100, 80));
    const SSize out = bench.parent.GetOutputSizePixel();
    const short barW = bench.scroller.GetScrollWidthPixel();
    const short barH = bench.scroller.GetScrollHeightPixel();
    ASSERT_GT(barH, 0);
    const SSize size = bench.map.GetSizePixel();
    EXPECT_EQ(bench.map.GetPosition(), OutputViewMap::RIGHT_TOP);
    EXPECT_EQ(bench.map.GetPosPixel(), SPoint(short(out.Width() - barW - size.Width()), 0));

    SV::DialogTestHook::Answers answers;
    std::vector<std::string> texts;
    uint16_t choice = OutputViewMap::MENU_LEFT_BOTTOM;
    answers.OnPopupMenu([&](SV::PopupMenu& menu) -> uint16_t {
        texts.clear();
        for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
            if (menu.GetItemType(i) != SV::MENUITEM_SEPARATOR)
                texts.push_back(menu.GetItemText(menu.GetItemId(i)).StdString() +
                                (menu.IsItemChecked(menu.GetItemId(i)) ? "*" : ""));
        return choice;
    });
    bench.map.ShowMenu(SPoint(0, 0));
    EXPECT_EQ(texts, (std::vector<std::string>{"Show", "Left Top Corner", "Right Top Corner*",
                                               "Left Bottom Corner", "Right Bottom Corner"}));
    EXPECT_EQ(bench.map.GetPosition(), OutputViewMap::LEFT_BOTTOM);
    EXPECT_EQ(bench.map.GetPosPixel(), SPoint(0, short(out.Height() - barH - size.Height())));
    bench.map.SetPosition(OutputViewMap::RIGHT_BOTTOM);
    EXPECT_EQ(bench.map.GetPosPixel(), SPoint(short(out.Width() - barW - size.Width()),
                                              short(out.Height() - barH - size.Height())));
    bench.map.SetPosition(OutputViewMap::Position(9));
    EXPECT_EQ(bench.map.GetPosPixel(), SPoint(short(out.Width() - barW - size.Width()), 0))
        << "an unknown corner is the right top one";

    choice = OutputViewMap::MENU_SHOW;
    bench.map.ShowMenu(SPoint(0, 0));
    EXPECT_TRUE(bench.map.IsVisible());
    choice = OutputViewMap::MENU_HIDE;
    bench.map.ShowMenu(SPoint(0, 0));
    EXPECT_EQ(texts.front(), "Hide");
    EXPECT_FALSE(bench.map.IsVisible());
}

TEST_F(ViewMapTest, DocumentWindowOwnsAHiddenMapThatFollowsTheView)
{
    TestView& view = windowView;
    XData* data = app.NewImage();
    TestImageWindow* window = OutputApp::Window(data);
    ASSERT_NE(window, nullptr);
    OutputViewMap* map = window->GetOutputViewMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsVisible());
    EXPECT_EQ(map->GetParent(), window);
    OutputApp::Attach(window, view);
    EXPECT_EQ(map->GetOutputView(), &view);
    map->SetViewContent(Thumbnail(100, 75));
    map->Show();
    // Dragging the frame scrolls the view.
    window->GetScroller().ScaleTo(LPoint(1000, 750), SV::Fraction(1, 1), true);
    SV::TestSupport::ProcessEvents();
    const SRect frame = map->GetViewRect();
    ASSERT_FALSE(frame.IsEmpty());
    const LPoint before = window->GetScroller().GetDataTopLeft();
    const SPoint centre(short(frame.Left() + (frame.Right() - frame.Left()) / 2),
                        short(frame.Top() + (frame.Bottom() - frame.Top()) / 2));
    map->MouseButtonDown(At(centre));
    ASSERT_NE(dynamic_cast<const OutputViewMap::MoveMouseAction*>(map->GetAction()), nullptr);
    map->MouseMove(At(SPoint(short(centre.X() - 5), short(centre.Y() - 3))));
    map->MouseButtonUp(At(SPoint(short(centre.X() - 5), short(centre.Y() - 3))));
    const LPoint after = window->GetScroller().GetDataTopLeft();
    EXPECT_LT(after.X(), before.X());
    EXPECT_LT(after.Y(), before.Y());
    window->SetOutputView(nullptr);
    EXPECT_EQ(map->GetOutputView(), nullptr);
}
