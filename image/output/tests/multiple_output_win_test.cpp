// The window of multi-channel pictures: single mode like its base, and the
// grid of channel windows in tiled mode with the events they pass on.

#include "image/output/tests/output_test_util.h"

#include "image/bitmap/dib_view_interface.h"
#include "image/output/window/multiple_output_doc_win.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace outtest;

namespace {

// Records the channel calls of the window.
class RecordingInterface : public MultiDIBViewInterface
{
public:
    using MultiDIBViewInterface::MultiDIBViewInterface;
    // The builders return no bitmap and RebuildDIB does nothing, so a test sees nothing but the
    // recorded calls.
    PackedDIB* BuildOverlaidDIB(const SRect&) override { return nullptr; }
    void RebuildDIB() override {}
    PackedDIB* BuildChannelDIB(int32_t, const SRect&) override { return nullptr; }
    void PaintChannel(int32_t channel, SV::Window*, const SRect&) override
    {
        painted.push_back(channel);
    }
    void PaintOverlays(SV::Window* window, int32_t channel) override
    {
        overlays.push_back(channel);
        // Both lists grow together: entry i of overlayWindows is the window that got the overlay
        // of channel overlays[i].
        overlayWindows.push_back(window);
    }
    void ActivateChannel(SV::Window*, int32_t channel) override { activated.push_back(channel); }

    std::vector<int32_t> painted, overlays, activated;
    std::vector<SV::Window*> overlayWindows;
};

class MultiDoc : public TestImageDoc
{
public:
    XDocWin* NewWindow(XData& data) override
    {
        return new MultipleOutputDocWin(this, data, SV::String("Channels"));
    }
};

class MultipleOutputWinTest : public ::testing::Test
{
protected:
    MultipleOutputWinTest()
    {
        doc = new MultiDoc();
        // The fixture hands doc to the application's document list and deletes only data itself.
        app.GetXDocList()->Append(doc);
        doc->InitMenuIds(4300);
        data = doc->NewDoc(nullptr, nullptr);
        // Stays null when NewDoc fails or the window has another class; each test asserts it
        // first, since Tile and the checks use it unguarded.
        window =
            data ? dynamic_cast<MultipleOutputDocWin*>(data->GetDocWindow(kImageXId)) : nullptr;
        if (window) {
            window->SetOutputInterface(iface);
            window->Show();
        }
    }
    ~MultipleOutputWinTest() override
    {
        // The channel windows were built with a pointer to window, which was got from data, so
        // they go first, while both still exist.
        if (window) window->GetChannelWindows().clear();
        delete data;
    }

    // n channel windows in a grid of columns x rows with the gap.
    void Tile(int n, short columns, short rows, short gap)
    {
        window->SetTiles(SSize(columns, rows));
        window->SetTileGap(SSize(gap, gap));
        for (int i = 0; i < n; ++i) {
            // The loop index is both the channel number and the position in the vector; the tests
            // rely on the two being equal.
            auto w = std::make_shared<MultipleOutputDocWin::ChannelWindow>(window, i);
            w->Show();
            window->GetChannelWindows().push_back(w);
        }
    }

    OutputApp app;
    TestView view{200, 100};
    // Built from view and therefore declared after it; members are destroyed in reverse order, so
    // view outlives the fixture's reference.
    std::shared_ptr<RecordingInterface> iface = std::make_shared<RecordingInterface>(view);
    MultiDoc* doc = nullptr;
    XData* data = nullptr;
    MultipleOutputDocWin* window = nullptr;
};

} // namespace

TEST_F(MultipleOutputWinTest, SingleModeBehavesLikeItsBase)
{
    ASSERT_NE(window, nullptr);
    // A grid of 0 x 0 counts as single mode just like 1 x 1.
    for (SSize tiles : {SSize(1, 1), SSize(0, 0)}) {
        window->SetTiles(tiles);
        EXPECT_FALSE(window->IsTiled());
        iface->overlays.clear();
        window->PaintOverlays();
        // Channel -1 stands for the picture as a whole, painted once into the window itself
        // instead of into a channel window.
        EXPECT_EQ(iface->overlays, std::vector<int32_t>{-1});
        EXPECT_EQ(iface->overlayWindows.back(), window);
    }
    window->SetTiles(SSize(2, 1));
    EXPECT_TRUE(window->IsTiled());
    EXPECT_EQ(window->getOutputInterface(), iface.get());
}

TEST_F(MultipleOutputWinTest, HiddenChannelWindowsTakeNoCell)
{
    ASSERT_NE(window, nullptr);
    window->SetPosSizePixel(SPoint(0, 0), SSize(600, 400));
    Tile(5, 2, 2, 0);
    auto& w = window->GetChannelWindows();
    // With 1 and 3 hidden, windows 0, 2 and 4 move up into the cells (0,0), (1,0) and (0,1) of the
    // 2 x 2 grid.
    w[1]->Hide();
    w[3]->Hide();
    // Data of 2000 x 2000 exceed the window of 600 x 400, so the tiles fill their cells and no
    // centring shifts the positions checked below.
    window->GetScroller().SetDataRange(SV::T_SIZE<int32_t>(2000, 2000), SV::Fraction(1, 1));
    window->GetScroller().Resize(SSize(2, 2), SSize(0, 0));
    window->ResizeChannelWindows();
    const SSize tile = window->GetScroller().GetOutputSizePixel();
    EXPECT_EQ(w[0]->GetPosPixel(), SPoint(0, 0));
    EXPECT_EQ(w[2]->GetPosPixel(), SPoint(tile.Width(), 0));
    EXPECT_EQ(w[4]->GetPosPixel(), SPoint(0, tile.Height()));
    EXPECT_EQ(w[4]->GetSizePixel(), tile);
    EXPECT_TRUE(window->IsChannelWindow(2, w[2].get()));
    // Hiding moves a window to another cell but leaves its channel number: w[2] stands in the
    // second cell and is still channel 2.
    EXPECT_FALSE(window->IsChannelWindow(1, w[2].get()));
    // Overlays are painted per channel window.
    window->PaintOverlays();
    // The hidden channels 1 and 3 are in the list too.
    EXPECT_EQ(iface->overlays, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(MultipleOutputWinTest, DataThatFitAreCentredInTheGrid)
{
    ASSERT_NE(window, nullptr);
    XScroller& scroller = window->GetScroller();
    // The window's frame takes its part of the size: grow until the
    // output area less the scroll bar is 500 pixels wide.
    SSize size(short(500 + scroller.GetScrollWidthPixel()), 400);
    window->SetPosSizePixel(SPoint(0, 0), size);
    SV::TestSupport::ProcessEvents();
    // Adds what the first try fell short of: if the frame took 8 pixels, the output width is 8 too
    // small and the size grows by 8.
    size.Width() = short(size.Width() + 500 + scroller.GetScrollWidthPixel() -
                         window->GetOutputSizePixel().Width());
    window->SetPosSizePixel(SPoint(0, 0), size);
    SV::TestSupport::ProcessEvents();
    Tile(2, 2, 1, 4);
    scroller.SetDataRange(SV::T_SIZE<int32_t>(200, 100), SV::Fraction(1, 1));
    scroller.Resize(SSize(2, 1), SSize(4, 4));
    // The positions below hold for exactly 500 pixels, so any other width ends the test here.
    ASSERT_EQ(window->GetOutputSizePixel().Width() - scroller.GetScrollWidthPixel(), 500);
    window->ResizeChannelWindows();
    auto& w = window->GetChannelWindows();
    EXPECT_EQ(w[0]->GetPosPixel().X(), 48) << "(500 - 4 - 400) / 2";
    // The first window's 48 plus its width of 200 plus the gap of 4.
    EXPECT_EQ(w[1]->GetPosPixel().X(), 252);
    // The window is as wide as its data, not as its share of the grid, which would be (500 - 4) /
    // 2 = 248.
    EXPECT_EQ(w[0]->GetSizePixel().Width(), 200);
}

TEST_F(MultipleOutputWinTest, ChannelWindowsPassTheirEventsWithTheirIndex)
{
    ASSERT_NE(window, nullptr);
    window->SetPosSizePixel(SPoint(0, 0), SSize(600, 400));
    Tile(3, 3, 1, 0);
    auto& w = window->GetChannelWindows();
    // Gives the window a known area, so that the click at (10, 10) falls inside it.
    w[2]->SetPosSizePixel(SPoint(0, 0), SSize(100, 100));
    SV::TestSupport::MouseDown(*w[2], SPoint(10, 10), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*w[2], SPoint(10, 10), SV::MOUSE_LEFT);
    EXPECT_EQ(iface->activated, std::vector<int32_t>{2}) << "a release activates the channel";
    window->DoPaint(w[1].get(), SRect(0, 0, 9, 9));
    EXPECT_EQ(iface->painted, std::vector<int32_t>{1});
    // Neither -1 nor 7 is an index of the three windows; the calls have no result to check and
    // need only return.
    window->InvalidateChannelWindow(-1);
    window->InvalidateChannelWindow(7);
}
