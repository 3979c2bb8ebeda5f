// The image document window: where it opens and how large, the zoom menu
// and the zoom keys, automatic scrolling at the edges, the wheel, keeping
// the data in place on resizing, the copy of the content and the document's
// view commands.
#include "image/output/tests/output_test_util.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/menu.h"
#include "platform/sv/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>

using namespace outtest;

namespace {

class DocWindowTest : public ::testing::Test
{
protected:
    // Views before the application: the windows that show them go first.
    TestView big{4000, 3000};
    TestView small{20, 20};
    TestView second{4000, 3000};
    TestView third{4000, 3000};
    TestView square{1000, 1200};
    OutputApp app;

    TestImageWindow* Open(OutputView* view)
    {
        XData* data = app.NewImage();
        TestImageWindow* window = OutputApp::Window(data);
        if (window && view) OutputApp::Attach(window, *view);
        if (window && !view) window->SetOutputView(nullptr);
        return window;
    }
};

SV::MouseEvent Press(short x, short y, uint16_t buttons = SV::MOUSE_LEFT)
{
    return SV::MouseEvent(SPoint(x, y), 1, 0, buttons);
}

} // namespace

TEST_F(DocWindowTest, TooSmallClientAreaOpensAt800x600)
{
    // A maximal child size below 50 pixels in one direction gives the
    // window 800 x 600 pixels; otherwise it takes the maximal child size.
    struct Case
    {
        SSize max, expected;
    } cases[] = {{SSize(40, 700), SSize(800, 600)}, {SSize(900, 49), SSize(800, 600)},
                 {SSize(0, 0), SSize(800, 600)},    {SSize(-5, 300), SSize(800, 600)},
                 {SSize(50, 50), SSize(50, 50)},    {SSize(900, 500), SSize(900, 500)}};
    for (const Case& c : cases)
        EXPECT_EQ(OutputDocWindow::OpeningSize(c.max), c.expected)
            << c.max.Width() << "x" << c.max.Height();
    // A window without a view keeps that size.
    TestImageWindow* window = Open(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSizePixel(), OutputDocWindow::OpeningSize(app.window->GetMaxChildSize()));
}

TEST_F(DocWindowTest, SecondWindowCascadesByTheCaptionHeightAndWrapsToOrigin)
{
    // The next window opens offset by the caption height; one that would
    // reach beyond the client area opens at (0, 0).
    TestImageWindow* first = Open(&big);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosPixel(), SPoint(0, 0));
    const SSize size = first->GetSizePixel(), out = first->GetOutputSizePixel();
    const short caption = short(size.Height() - (size.Width() - out.Width()) / 2 - out.Height());
    EXPECT_GT(caption, 0);
    EXPECT_EQ(app.doc->GetMDIPosPixel(), SPoint(caption, caption));
    TestImageWindow* next = Open(&second);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPosPixel(), SPoint(caption, caption));

    const SSize max = app.window->GetMaxChildSize();
    app.doc->SetMDIPosPixel(SPoint(short(max.Width() - 10), 0));
    TestImageWindow* last = Open(&third);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetPosPixel(), SPoint(0, 0));
}

TEST_F(DocWindowTest, ZoomMenuRangeFollowsTheSmallerSide)
{
    // 1000 pixels: 1 : 16 (1000 / 16 rounds to 63) to 64 : 1; 40 pixels
    // and the degenerate sides: 1 : 1 to 64 : 1.
    struct Case
    {
        int32_t side;
        uint16_t first, count;
    } cases[] = {{1000, 32763, 11}, {1015, 32763, 11}, {1016, 32762, 12},
                 {127, 32765, 9},   {126, 32766, 8},   {64, 32766, 8},
                 {63, 32767, 7},    {40, 32767, 7},    {1, 32767, 7},
                 {0, 32767, 7},     {-5, 32767, 7},    {INT32_MAX, 32767 - 26, 33}};
    for (const Case& c : cases) {
        uint16_t first = 0, count = 0;
        OutputDocWindow::ZoomMenuRange(c.side, first, count);
        EXPECT_EQ(first, c.first) << c.side;
        EXPECT_EQ(count, c.count) << c.side;
    }
}

TEST_F(DocWindowTest, ZoomMenuOffersTheScalesChecksTheCurrentAndZooms)
{
    // The menu of the "Zoom" tool: one item per scale with its text, the
    // current one checked; choosing one zooms the view. Other tools and a
    // window without a view show nothing.
    TestImageWindow* window = Open(&square);
    ASSERT_NE(window, nullptr);
    // A smaller full-work side of 1000 + 2 * 120 pixels.
    std::vector<std::pair<uint16_t, std::string>> items;
    uint16_t checked = 0;
    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([&](SV::PopupMenu& menu) -> uint16_t {
        items.clear();
        for (uint16_t i = 0; i < menu.GetItemCount(); ++i) {
            const uint16_t id = menu.GetItemId(i);
            items.emplace_back(id, menu.GetItemText(id).StdString());
            if (menu.IsItemChecked(id)) checked = id;
        }
        return 32769;
    });
    EXPECT_FALSE(window->BackMouse(OutputDocWindow::MOUSE_MARK, SPoint(10, 10)));
    EXPECT_TRUE(items.empty());
    const SV::Fraction before = square.GetZoomScale();
    EXPECT_TRUE(window->BackMouse(OutputDocWindow::MOUSE_ZOOM, SPoint(10, 10)));
    ASSERT_EQ(items.size(), 12u) << "1240 pixels: 1 : 32 to 64 : 1";
    EXPECT_EQ(items.front(), std::make_pair(uint16_t(32762), std::string("1 : 32")));
    EXPECT_EQ(items[5], std::make_pair(uint16_t(32767), std::string("1 : 1")));
    EXPECT_EQ(items.back(), std::make_pair(uint16_t(32773), std::string("64 : 1")));
    const int k = int(checked) - 32767;
    EXPECT_EQ(before, k >= 0 ? SV::Fraction(1 << k, 1) : SV::Fraction(1, 1 << -k));
    EXPECT_EQ(square.GetZoomScale(), SV::Fraction(4, 1)) << "item 32769 chosen";
    EXPECT_TRUE(app.doc->BackMouse(OutputDocWindow::MOUSE_ZOOM, SPoint(0, 0)) ||
                !app.doc->GetCurrentOutputWindow())
        << "the document asks its current window";

    TestImageWindow* bare = Open(nullptr);
    ASSERT_NE(bare, nullptr);
    items.clear();
    EXPECT_FALSE(bare->BackMouse(OutputDocWindow::MOUSE_ZOOM, SPoint(10, 10)));
    EXPECT_TRUE(items.empty());
}

TEST_F(DocWindowTest, PlusAndMinusStopAtTheScrollersLimits)
{
    // '+' doubles the scale up to 128:1 and no further; '-' halves it until
    // the scaled data is below 32 pixels both ways.
    TestImageWindow* window = Open(&small);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    const SV::KeyEvent plus('+', SV::KeyCode(SV::KEY_ADD));
    const SV::KeyEvent minus('-', SV::KeyCode(SV::KEY_SUBTRACT));
    for (int i = 0; i < 12; ++i)
        window->KeyInput(plus);
    EXPECT_EQ(scroller.GetScale(), SV::Fraction(128, 1));
    EXPECT_EQ(small.GetZoomScale(), SV::Fraction(128, 1));
    window->KeyInput(plus);
    EXPECT_EQ(scroller.GetScale(), SV::Fraction(128, 1)) << "no enlargement above 64:1";
    for (int i = 0; i < 12; ++i)
        window->KeyInput(minus);
    // 20 pixels at 1:1 is below 32 both ways: the last step ended at 1:1.
    EXPECT_EQ(scroller.GetScale(), SV::Fraction(1, 1));
    window->KeyInput(minus);
    EXPECT_EQ(scroller.GetScale(), SV::Fraction(1, 1));
}

TEST_F(DocWindowTest, AutoScrollUsesOneRuleOnBothAxes)
{
    // A coordinate outside the area shrunk by one pixel scrolls one line
    // towards that side; a coordinate inside its range does not. The
    // corner cases that differed by axis (x on the left border line, y
    // on the top one) now give the same answer.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    const SSize out = window->GetScroller().GetOutputSizePixel();
    const SSize line = window->GetScroller().GetLineSize();
    ASSERT_GT(out.Width(), 10);
    const short mx = short(out.Width() / 2), my = short(out.Height() / 2);
    const short right = short(out.Width() - 1), bottom = short(out.Height() - 1);
    struct Case
    {
        SPoint p;
        short dx, dy;
    } cases[] = {
        {SPoint(0, my), short(-line.Width()), 0},
        {SPoint(mx, 0), 0, short(-line.Height())},
        {SPoint(right, my), line.Width(), 0},
        {SPoint(mx, bottom), 0, line.Height()},
        {SPoint(1, -3), 0, short(-line.Height())},
        {SPoint(-3, 1), short(-line.Width()), 0},
        {SPoint(short(right - 1), short(bottom + 5)), 0, line.Height()},
        {SPoint(short(right + 5), short(bottom - 1)), line.Width(), 0},
        {SPoint(-1, -1), short(-line.Width()), short(-line.Height())},
    };
    for (const Case& c : cases) {
        window->DoMouseDown(window, -1, Press(mx, my));
        window->DoMouseMove(window, -1, Press(c.p.X(), c.p.Y()));
        EXPECT_TRUE(window->IsAutoScrolling()) << c.p.X() << "," << c.p.Y();
        EXPECT_EQ(window->GetAutoScrollStep(), SPoint(c.dx, c.dy)) << c.p.X() << "," << c.p.Y();
        window->DoMouseUp(window, -1, Press(c.p.X(), c.p.Y()));
        EXPECT_FALSE(window->IsAutoScrolling());
    }
}

TEST_F(DocWindowTest, DragOverTheLeftEdgeScrollsAtOnceAndEvery200ms)
{
    // Out over the left edge with the button held: one line at once, more
    // while the timer runs, nothing after the release; with the "Move"
    // tool nothing at all.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    scroller.ScaleTo(LPoint(2000, 1500), SV::Fraction(1, 1), true);
    scroller.ScrollTo(LPoint(2000, 1000), true);
    const int32_t x0 = scroller.GetDataTopLeft().X();
    ASSERT_GT(x0, 100);
    const SSize line = scroller.GetLineSize();
    window->DoMouseDown(window, -1, Press(50, 50));
    window->DoMouseMove(window, -1, Press(-10, 50));
    const int32_t x1 = scroller.GetDataTopLeft().X();
    EXPECT_EQ(x1, x0 - line.Width()) << "one line at once";
    EXPECT_TRUE(window->IsAutoScrolling());
    SV::TestSupport::ProcessEventsUntil([&] { return scroller.GetDataTopLeft().X() < x1; }, 2000);
    EXPECT_LT(scroller.GetDataTopLeft().X(), x1) << "the timer goes on";
    window->DoMouseMove(window, -1, Press(50, 50));
    EXPECT_FALSE(window->IsAutoScrolling()) << "back inside";
    window->DoMouseMove(window, -1, Press(-10, 50));
    EXPECT_TRUE(window->IsAutoScrolling());
    window->DoMouseMove(window, -1, Press(-10, 50, 0));
    EXPECT_FALSE(window->IsAutoScrolling()) << "no button held any more";
    EXPECT_FALSE(window->IsButtonDown());

    window->SetMouseId(OutputDocWindow::MOUSE_MOVE);
    const int32_t x2 = scroller.GetDataTopLeft().X();
    window->DoMouseDown(window, -1, Press(50, 50));
    window->DoMouseMove(window, -1, Press(-10, 50));
    EXPECT_FALSE(window->IsAutoScrolling());
    EXPECT_EQ(scroller.GetDataTopLeft().X(), x2);
    window->DoMouseUp(window, -1, Press(-10, 50));
    EXPECT_FALSE(window->positions.empty()) << "every move reports the position";
    EXPECT_EQ(big.GetMouseWindow(), window);
}

TEST_F(DocWindowTest, WheelScrollsByLinesShiftSideways)
{
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    scroller.ScaleTo(LPoint(2000, 1500), SV::Fraction(1, 1), true);
    scroller.ScrollTo(LPoint(1000, 1000), true);
    const LPoint p0 = scroller.GetDataTopLeft();
    const SSize line = scroller.GetLineSize();
    window->MouseWheel(SV::WheelEvent(SPoint(5, 5), 120, 0));
    EXPECT_EQ(scroller.GetDataTopLeft(), LPoint(p0.X(), p0.Y() - line.Height()));
    window->MouseWheel(SV::WheelEvent(SPoint(5, 5), -240, SV::KEY_SHIFT));
    EXPECT_EQ(scroller.GetDataTopLeft(), LPoint(p0.X() + 2 * line.Width(), p0.Y() - line.Height()));
}

TEST_F(DocWindowTest, ResizeKeepsTheDataInPlaceOrRecentres)
{
    // Growing a normal window keeps the data under the same screen pixels;
    // after the window was maximized the view is centred again.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    // One resize while shown: the place the window manager gave it is the
    // last output area from now on.
    window->SetSizePixel(SSize(short(window->GetSizePixel().Width() - 40),
                               short(window->GetSizePixel().Height() - 40)));
    SV::TestSupport::ProcessEvents();
    window->GetScroller().ScaleTo(LPoint(2000, 1500), SV::Fraction(1, 1), true);
    window->GetScroller().ScrollTo(LPoint(1500, 1200), true);
    const SSize size = window->GetSizePixel();
    const LRect before = big.GetOutput().GetRawWorkRect();
    const SPoint origin = window->OutputToScreenPixel(SPoint(0, 0));
    window->SetSizePixel(SSize(short(size.Width() + 64), short(size.Height() + 48)));
    SV::TestSupport::ProcessEvents();
    ASSERT_EQ(window->OutputToScreenPixel(SPoint(0, 0)), origin);
    const LRect grown = big.GetOutput().GetRawWorkRect();
    EXPECT_EQ(grown.TopLeft(), before.TopLeft()) << "same data at the same place";
    EXPECT_GT(grown.GetWidth(), before.GetWidth());

    // Back from maximized: the area lies inside the old one, yet the view
    // is centred on the middle of what was shown.
    window->Maximize();
    SV::TestSupport::ProcessEvents();
    ASSERT_TRUE(window->IsMaximized());
    const LRect maximized = big.GetOutput().GetRawWorkRect();
    const LPoint centre(maximized.Left() + (maximized.Right() - maximized.Left()) / 2,
                        maximized.Top() + (maximized.Bottom() - maximized.Top()) / 2);
    window->Restore();
    SV::TestSupport::ProcessEvents();
    const LRect restored = big.GetOutput().GetRawWorkRect();
    const LPoint after(restored.Left() + (restored.Right() - restored.Left()) / 2,
                       restored.Top() + (restored.Bottom() - restored.Top()) / 2);
    EXPECT_NE(restored.Left(), maximized.Left()) << "not kept in place";
    EXPECT_LE(std::abs(after.X() - centre.X()), 2) << "centred on the same point";
    EXPECT_LE(std::abs(after.Y() - centre.Y()), 2);
}

TEST_F(DocWindowTest, ResizeAfterAMoveThatOnlyOverlapsRecentres)
{
    // Moved so that old and new output areas only overlap, the window
    // centres the view on the middle of what it showed.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    window->SetPosSizePixel(SPoint(0, 0), SSize(500, 400));
    SV::TestSupport::ProcessEvents();
    window->GetScroller().ScaleTo(LPoint(2000, 1500), SV::Fraction(1, 1), true);
    window->GetScroller().ScrollTo(LPoint(1500, 1200), true);
    const LRect before = big.GetOutput().GetRawWorkRect();
    const LPoint centre(before.Left() + (before.Right() - before.Left()) / 2,
                        before.Top() + (before.Bottom() - before.Top()) / 2);
    window->SetPosSizePixel(SPoint(60, 40), SSize(520, 400));
    SV::TestSupport::ProcessEvents();
    const LRect after = big.GetOutput().GetRawWorkRect();
    const LPoint now(after.Left() + (after.Right() - after.Left()) / 2,
                     after.Top() + (after.Bottom() - after.Top()) / 2);
    EXPECT_LE(std::abs(now.X() - centre.X()), 2);
    EXPECT_LE(std::abs(now.Y() - centre.Y()), 2);
}

TEST_F(DocWindowTest, CopyContentPutsAMetafileOnTheClipboard)
{
    TestImageWindow* bare = Open(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->EditCopyContent(nullptr), 0) << "no view";
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    SV::Clipboard::CopyString(SV::String("before"));
    EXPECT_EQ(window->EditCopyContent(nullptr), 1);
    EXPECT_FALSE(SV::Clipboard::PasteEMFData().empty()) << "an enhanced metafile";
    EXPECT_TRUE(app.Status().IsEmpty()) << "the status text is cleared again";
}

TEST_F(DocWindowTest, DocumentCommandsActOnTheCurrentWindow)
{
    // Show and hide the map, zoom all and fit window are taken (1) also
    // without a window; commands to an evaluation only for 1708 and 1709.
    EXPECT_TRUE(app.doc->HasAllFlags(0x1020));
    EXPECT_EQ(app.doc->Command(OutputDoc::CMD_SHOW_MAP), 1) << "no current window";
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    app.doc->ActivateDocWin(window);
    ASSERT_EQ(app.doc->GetCurrentOutputWindow(), window);
    EXPECT_FALSE(window->GetOutputViewMap()->IsVisible());
    EXPECT_EQ(app.doc->Command(OutputDoc::CMD_SHOW_MAP), 1);
    EXPECT_TRUE(window->GetOutputViewMap()->IsVisible());
    EXPECT_EQ(app.doc->Command(OutputDoc::CMD_HIDE_MAP), 1);
    EXPECT_FALSE(window->GetOutputViewMap()->IsVisible());

    window->GetScroller().ScaleTo(LPoint(0, 0), SV::Fraction(4, 1), true);
    EXPECT_EQ(app.doc->Command(OutputDoc::CMD_ZOOM_ALL), 1);
    EXPECT_LT(big.GetZoomScale(), SV::Fraction(1, 1)) << "the whole image fits";
    window->GetScroller().ScaleTo(LPoint(0, 0), SV::Fraction(4, 1), true);
    EXPECT_EQ(app.doc->ReceiveCommand(OutputDoc::CMD_ZOOM_ALL, 0, window->GetXData()), 1);
    EXPECT_LT(big.GetZoomScale(), SV::Fraction(1, 1));
    EXPECT_EQ(app.doc->ReceiveCommand(OutputDoc::CMD_FIT_WINDOW, 0, nullptr), 1);
    EXPECT_EQ(app.doc->ReceiveCommand(1612, 0, window->GetXData()), 0);
    EXPECT_TRUE(window->DefaultPosWindowString().IsEmpty());
}

TEST_F(DocWindowTest, PaintLetsEveryExtensionDrawItsOverlaysOnTheView)
{
    // A paint with a view asks the extensions for their overlays of the
    // window's XId on the view's output (this window); without a view
    // nothing is asked.
    TestImageWindow* bare = Open(nullptr);
    ASSERT_NE(bare, nullptr);
    bare->Show();
    bare->Invalidate();
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(app.doc->overlayKinds.empty());
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    window->Invalidate();
    window->Update();
    ASSERT_FALSE(app.doc->overlayKinds.empty());
    EXPECT_EQ(app.doc->overlayKinds.back(), window->XId());
    EXPECT_EQ(app.doc->overlayDevices.back(), static_cast<SV::OutputDevice*>(window));
    EXPECT_FALSE(window->IsClipRegion()) << "the clip is put back after the overlays";
}

TEST_F(DocWindowTest, FitWindowKeepsTheZoomOfWhatTheMouseReads)
{
    // Zoomed in on a large image the window cannot grow: Fit Window keeps
    // its size, and the pixels under the mouse stay those of the zoom.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    app.doc->ActivateDocWin(window);
    window->GetScroller().ScaleTo(LPoint(2000, 1500), SV::Fraction(2, 1), true);
    const XOutput& output = big.GetOutput();
    const LPoint before = output.toRaw(SPoint(40, 40));
    ASSERT_EQ(output.toRaw(SPoint(240, 40)).X() - before.X(), 100) << "200 screen pixels at 2/1";
    const SSize size = window->GetOutputSizePixel();
    EXPECT_EQ(app.doc->Command(OutputDoc::CMD_FIT_WINDOW), 1);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(window->GetOutputSizePixel(), size) << "the picture is larger than the window";
    EXPECT_EQ(big.GetZoomScale(), SV::Fraction(2, 1));
    const LPoint after = output.toRaw(SPoint(40, 40));
    EXPECT_EQ(output.toRaw(SPoint(240, 40)).X() - after.X(), 100) << "still 2/1";
    EXPECT_EQ(output.toRaw(SPoint(40, 240)).Y() - after.Y(), 100);
    EXPECT_LE(std::abs(after.X() - before.X()), 2) << "the same part of the image is shown";
    EXPECT_LE(std::abs(after.Y() - before.Y()), 2);
}

TEST_F(DocWindowTest, ScrollingReachesEveryPixelAndNeverPassesTheEdges)
{
    // The image has a margin around it (its outer rectangle); the scroll
    // bars count over the image alone, at every zoom.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    const XOutput& output = big.GetOutput();
    ASSERT_LT(output.GetFullWorkRect().Left(), 0) << "the view has a margin";
    for (const SV::Fraction& zoom : {SV::Fraction(1, 2), SV::Fraction(1, 1), SV::Fraction(4, 1)}) {
        SCOPED_TRACE(zoom.GetNumerator() * 100 / zoom.GetDenominator());
        // Zoomed in around a click near the top-left corner: not past it.
        scroller.ScaleTo(output.RawToScroll(LPoint(5, 5)), zoom, true);
        LRect shown = output.GetRawWorkRect();
        EXPECT_EQ(shown.Left(), 0);
        EXPECT_EQ(shown.Top(), 0);
        // Both bars at their ends: the last column and row, not the margin.
        scroller.ScrollTo(LPoint(1000000, 1000000), true);
        shown = output.GetRawWorkRect();
        EXPECT_EQ(shown.Right(), 3999);
        EXPECT_EQ(shown.Bottom(), 2999);
        EXPECT_EQ(output.toRaw(SPoint(0, 0)), shown.TopLeft());
        // Paging back by whole pages ends at the first pixel.
        for (int i = 0; i < 200; ++i)
            scroller.ScrollBy(LPoint(-4000, -3000), true);
        shown = output.GetRawWorkRect();
        EXPECT_EQ(shown.TopLeft(), LPoint(0, 0));
        EXPECT_EQ(output.toRaw(SPoint(0, 0)), LPoint(0, 0));
    }
}

TEST_F(DocWindowTest, AWheelNotchMovesATenthOfTheView)
{
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    scroller.ScaleTo(LPoint(2000, 1500), SV::Fraction(2, 1), true);
    const LRect before = big.GetOutput().GetRawWorkRect();
    window->MouseWheel(SV::WheelEvent(SPoint(5, 5), -120, 0));
    const LRect after = big.GetOutput().GetRawWorkRect();
    EXPECT_GE(after.Top() - before.Top(), before.GetHeight() / 10 - 1) << "not one pixel";
}

TEST_F(DocWindowTest, TheBarsThumbsStandWhereTheViewIs)
{
    // Moved by the bars themselves (as a drag or an arrow does), each thumb
    // stays where it was moved, and the view shows the part the thumb says.
    TestImageWindow* window = Open(&big);
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    const XOutput& output = big.GetOutput();
    scroller.ScaleTo(output.RawToScroll(LPoint(5, 5)), SV::Fraction(1, 1), true);
    SV::ScrollBar& v = scroller.GetVScrollBar();
    SV::ScrollBar& h = scroller.GetHScrollBar();
    const int32_t vEnd = v.GetRange().Max() - v.GetVisibleSize();
    const int32_t hEnd = h.GetRange().Max() - h.GetVisibleSize();
    ASSERT_GT(vEnd, 0);
    ASSERT_GT(hEnd, 0);

    v.DoScroll(vEnd);
    EXPECT_EQ(v.GetThumbPos(), vEnd) << "the vertical thumb at its end";
    EXPECT_EQ(output.GetRawWorkRect().Bottom(), 2999);
    h.DoScroll(hEnd);
    EXPECT_EQ(h.GetThumbPos(), hEnd);
    EXPECT_EQ(v.GetThumbPos(), vEnd) << "moving the other bar leaves this one";
    EXPECT_EQ(output.GetRawWorkRect().Right(), 3999);

    v.DoScroll(vEnd / 2);
    EXPECT_EQ(v.GetThumbPos(), vEnd / 2);
    EXPECT_NEAR(output.GetRawWorkRect().Top(), vEnd / 2, 1) << "the view follows the thumb";
    v.DoScroll(0);
    h.DoScroll(0);
    EXPECT_EQ(v.GetThumbPos(), 0);
    EXPECT_EQ(h.GetThumbPos(), 0);
    EXPECT_EQ(output.GetRawWorkRect().TopLeft(), LPoint(0, 0));
}
