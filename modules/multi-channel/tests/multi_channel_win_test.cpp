// The multi-channel window as a user sees it: the composed picture in the
// overlaid view, one tile per visible channel in the tiled views (grabbed
// to PNG and read with Pillow; VEXA_SCREENSHOT_DIR keeps the pictures),
// and the pointer position and channel values in the status bar.
#include "modules/multi-channel/tests/multi_channel_fixture.h"

#include "base/geometry/format_util.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <algorithm>
#include <cstdlib>

namespace multichanneltest {
namespace {

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using LRect = SV::T_RECTANGLE<int32_t>;
using Rgb = VexaTest::PngImage::Rgb;

bool Reddish(const Rgb& c)
{
    return c.r > 60 && c.g < 30 && c.b < 30;
}
bool Greenish(const Rgb& c)
{
    return c.g > 60 && c.r < 30 && c.b < 30;
}
bool Bluish(const Rgb& c)
{
    return c.b > 60 && c.r < 30 && c.g < 30;
}
// Two channels mixed: two strong components, not a grey.
bool Mixed(const Rgb& c)
{
    const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
    return int(c.r > 60) + int(c.g > 60) + int(c.b > 60) >= 2 && hi - lo > 60;
}

class MultiChannelWinTest : public MultiChannelTest
{
protected:
    MultiChannelWinTest() { SV::TestSupport::EnsureApplication(); }

    // Three channels of 120 x 90 pixels composed and shown: green bright
    // on the left half, red in the upper half, blue in the lower third, so
    // that the overlaid view mixes them where they meet.
    XData* Shown()
    {
        const auto bright = [](bool on, int x, int y) { return on ? 40000 + 50 * x + 30 * y : 0; };
        XData* data = Compose(
            {WriteLevels("c0.tif", 120, 90, [&](int x, int y) { return bright(x < 60, x, y); }),
             WriteLevels("c1.tif", 120, 90, [&](int x, int y) { return bright(y < 45, x, y); }),
             WriteLevels("c2.tif", 120, 90, [&](int x, int y) { return bright(y >= 60, x, y); })});
        if (!data) return nullptr;
        if (MultiGrayScaleImageDocWin* w = Window(data)) {
            w->SetPosSizePixel(SPoint(10, 10), SSize(560, 260));
            w->Show();
        }
        SV::TestSupport::ProcessEvents();
        return data;
    }
    static MultiGrayScaleImageDocWin* Window(XData* data)
    {
        return dynamic_cast<MultiGrayScaleImageDocWin*>(data->GetDocWindow(16));
    }
    void SetViewMode(XData* data, short mode)
    {
        MultiGrayScaleImage::CommonParameter c = Part(data)->GetCommonParameter();
        c.SetViewMode(mode);
        Part(data)->SetCommonParameter(c);
        Window(data)->UpdateChanges(6, -1);
        SV::TestSupport::ProcessEvents();
    }
    void SetVisible(XData* data, std::vector<bool> visible)
    {
        MultiGrayScaleImageDocData* part = Part(data);
        for (uint32_t i = 0; i < visible.size(); ++i) {
            MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(i);
            p.SetIsVisible(visible[i]);
            part->SetChannelParameter(i, p);
        }
        Window(data)->UpdateChanges(6 | 8, -1);
        SV::TestSupport::ProcessEvents();
    }
    // A window grabbed and read back.
    bool Grab(SV::Window& window, const std::string& name, VexaTest::PngImage& shot)
    {
        const char* keep = std::getenv("VEXA_SCREENSHOT_DIR");
        const std::string path = (keep && *keep ? std::string(keep) : dir.Path()) + "/" + name;
        SV::TestSupport::ProcessEvents();
        if (!SV::TestSupport::GrabToPng(window, path.c_str())) return false;
        return shot.Load(path);
    }
    bool Grab(XData* data, const std::string& name, VexaTest::PngImage& shot)
    {
        return Grab(*Window(data), name, shot);
    }
    // The picture alone, without the frame (whose icon shows the channels'
    // colours).
    bool GrabOutput(XData* data, const std::string& name, VexaTest::PngImage& shot)
    {
        const char* keep = std::getenv("VEXA_SCREENSHOT_DIR");
        const std::string path = (keep && *keep ? std::string(keep) : dir.Path()) + "/" + name;
        SV::TestSupport::ProcessEvents();
        if (!SV::TestSupport::GrabOutputToPng(*Window(data), path.c_str())) return false;
        return shot.Load(path);
    }
    static size_t ShownChannelWindows(MultiGrayScaleImageDocWin& w)
    {
        size_t n = 0;
        for (const auto& c : w.GetChannelWindows())
            n += c && c->IsVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(MultiChannelWinTest, TheOverlaidViewShowsTheComposedPicture)
{
    XData* data = Shown();
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocWin* w = Window(data);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsTiled());
    EXPECT_EQ(w->GetChannelWindows().size(), 3u) << "one channel window per channel";
    EXPECT_EQ(ShownChannelWindows(*w), 0u) << "hidden in the overlaid view";
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader";
    VexaTest::PngImage shot;
    ASSERT_TRUE(Grab(data, "multi_overlaid.png", shot)) << shot.Error();
    EXPECT_GT(shot.CountPixels(0, 0, shot.Width(), shot.Height(), Mixed), 2000)
        << "the channels are mixed where they meet";
    EXPECT_GT(shot.CountPixels(0, 0, shot.Width(), shot.Height(), Greenish), 1000)
        << "green alone at the lower left";
    EXPECT_GT(shot.CountPixels(0, 0, shot.Width(), shot.Height(), Reddish), 1000)
        << "red alone at the upper right";
}

TEST_F(MultiChannelWinTest, TheTiledViewShowsOneTilePerVisibleChannel)
{
    XData* data = Shown();
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocWin* w = Window(data);
    SetViewMode(data, 2); // "Tile Vertical": the larger count as columns
    ASSERT_TRUE(w->IsTiled());
    EXPECT_TRUE(w->GetTiles() == SSize(3, 1));
    EXPECT_TRUE(w->GetTileGap() == SSize(10, 10));
    EXPECT_EQ(ShownChannelWindows(*w), 3u);
    // Left to right: green, red and blue tiles.
    std::vector<short> lefts;
    for (const auto& c : w->GetChannelWindows())
        lefts.push_back(c->GetPosPixel().X());
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
    if (VexaTest::PngImage::ReaderAvailable()) {
        VexaTest::PngImage shot;
        ASSERT_TRUE(Grab(data, "multi_tiled.png", shot)) << shot.Error();
        bool (*colours[3])(const Rgb&) = {Greenish, Reddish, Bluish};
        for (size_t i = 0; i < 3; ++i) {
            VexaTest::PngImage tile;
            ASSERT_TRUE(
                Grab(*w->GetChannelWindows()[i], "multi_tile" + std::to_string(i) + ".png", tile))
                << tile.Error();
            EXPECT_GT(tile.CountPixels(0, 0, tile.Width(), tile.Height(), colours[i]), 500)
                << "tile " << i;
            EXPECT_EQ(tile.CountPixels(0, 0, tile.Width(), tile.Height(), Mixed), 0)
                << "tile " << i << " shows its channel alone";
        }
    }
    // "Tile Horizontal": one column.
    SetViewMode(data, 1);
    EXPECT_TRUE(w->GetTiles() == SSize(1, 3));
    // The middle channel hidden: two tiles, the hidden one's window hidden.
    SetVisible(data, {true, false, true});
    EXPECT_EQ(ShownChannelWindows(*w), 2u);
    EXPECT_FALSE(w->GetChannelWindows()[1]->IsVisible());
}

TEST_F(MultiChannelWinTest, ANewGridOfTilesShowsEachChannelWhole)
{
    // Zoomed in, the overlaid view shows a part of the channels; switching
    // to tiles, or a grid changed by hiding a channel, zooms so that every
    // tile holds its whole channel (the largest power of two that fits); a
    // repaint keeps the user's zoom; back in the overlaid view the zoom from
    // before the tiles returns.
    XData* data = Shown();
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocWin* w = Window(data);
    MultiGrayScaleImageDocData* part = Part(data);
    const LRect full = part->GetCommonParameter().GetDataRect();
    const auto whole = [&] {
        const LRect shown = part->GetOutput().GetRawDataRect();
        return !shown.IsEmpty() && shown.IsInside(full.TopLeft()) &&
               shown.IsInside(full.BottomRight());
    };
    const auto zoomIn = [&](int32_t factor) {
        part->ZoomToScale(SV::Fraction(factor, 1));
        SV::TestSupport::ProcessEvents();
    };
    zoomIn(4);
    ASSERT_FALSE(whole()) << "4:1 shows a part of the 120 x 90 pixels";

    SetViewMode(data, 2); // three tiles side by side, each about 170 x 250
    EXPECT_TRUE(w->GetTiles() == SSize(3, 1));
    EXPECT_TRUE(whole());
    EXPECT_TRUE(part->GetZoomScale() == SV::Fraction(1, 1));
    for (const auto& c : w->GetChannelWindows()) {
        EXPECT_GE(c->GetSizePixel().Width(), 120);
        EXPECT_GE(c->GetSizePixel().Height(), 90);
    }
    zoomIn(4);
    w->UpdateChanges(8, -1);
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(part->GetZoomScale() == SV::Fraction(4, 1)) << "a repaint keeps the zoom";

    SetViewMode(data, 1); // three tiles one above the other, each under 90 high
    EXPECT_TRUE(w->GetTiles() == SSize(1, 3));
    EXPECT_TRUE(whole());
    EXPECT_TRUE(part->GetZoomScale() == SV::Fraction(1, 2));

    zoomIn(2);
    SetVisible(data, {true, false, true}); // two tiles
    EXPECT_TRUE(w->GetTiles() == SSize(1, 2));
    EXPECT_TRUE(whole());

    SetViewMode(data, 0);
    EXPECT_FALSE(w->IsTiled());
    EXPECT_TRUE(part->GetZoomScale() == SV::Fraction(4, 1))
        << "the overlaid view gets back the zoom it had before the tiles";
}

TEST_F(MultiChannelWinTest, EachTileShowsItsWholeChannelWhereTheScrollMarginsDoNotFit)
{
    // Three 400 x 300 channels moved against each other, tiles side by side
    // in a window whose tiles hold the channels at 1/2 but not the scroll
    // margins around them: each tile's picture is its whole channel, not a
    // part of the margins and the channel.
    const auto level = [](int x, int y) { return 1000 + 37 * x + 11 * y; };
    XData* data =
        Compose({WriteLevels("m0.tif", 400, 300, level), WriteLevels("m1.tif", 400, 300, level),
                 WriteLevels("m2.tif", 400, 300, level)});
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocWin* w = Window(data);
    w->SetPosSizePixel(SPoint(10, 10), SSize(818, 545));
    w->Show();
    SV::TestSupport::ProcessEvents();
    MultiGrayScaleImageDocData* part = Part(data);
    // Channel 2 reaches to -5, -9: the common area starts between two steps
    // of the 1/2 zoom.
    const SV::T_POINT<int32_t> offsets[3] = {{0, 0}, {-7, 4}, {5, 9}};
    for (uint32_t i = 0; i < 3; ++i) {
        MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(i);
        p.SetDataOffset(offsets[i]);
        part->SetChannelParameter(i, p);
    }
    part->UpdateChanges(MultiGrayScaleImage::UPDATE_AREA, -1);
    SetViewMode(data, 2);
    ASSERT_TRUE(w->GetTiles() == SSize(3, 1));
    ASSERT_TRUE(part->GetZoomScale() == SV::Fraction(1, 2));
    const LRect full = part->GetOutput().GetFullDataRect();
    const LRect shown = part->GetOutput().GetRawWorkRect();
    EXPECT_TRUE(full.Left() == -5 && full.Top() == -9);
    EXPECT_TRUE(shown.IsInside(full.TopLeft()) && shown.IsInside(full.BottomRight()))
        << "shown " << shown.Left() << ", " << shown.Top() << " to " << shown.Right() << ", "
        << shown.Bottom();
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader";
    for (size_t i = 0; i < 3; ++i) {
        VexaTest::PngImage tile;
        ASSERT_TRUE(
            Grab(*w->GetChannelWindows()[i], "multi_margin" + std::to_string(i) + ".png", tile))
            << tile.Error();
        int left = tile.Width(), right = -1, top = tile.Height(), bottom = -1;
        for (int y = 0; y < tile.Height(); ++y)
            for (int x = 0; x < tile.Width(); ++x) {
                const Rgb c = tile.Pixel(x, y);
                if (c.r == c.g && c.g == c.b) continue; // the grey ground or black
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // 400 x 300 pixels at 1/2 (a channel at the common area's edge
        // meets the tile's edge).
        EXPECT_GE(right - left + 1, 199) << "tile " << i;
        EXPECT_GE(bottom - top + 1, 149) << "tile " << i;
    }
}

TEST_F(MultiChannelWinTest, ATiledViewOfOneVisibleChannelLooksOverlaid)
{
    XData* data = Shown();
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocWin* w = Window(data);
    SetViewMode(data, 1);
    SetVisible(data, {false, true, false});
    EXPECT_FALSE(w->IsTiled());
    EXPECT_EQ(ShownChannelWindows(*w), 0u);
    if (!VexaTest::PngImage::ReaderAvailable()) return;
    VexaTest::PngImage shot;
    ASSERT_TRUE(GrabOutput(data, "multi_one_tile.png", shot)) << shot.Error();
    EXPECT_GT(shot.CountPixels(0, 0, shot.Width(), shot.Height(), Reddish), 2000);
    EXPECT_LT(shot.CountPixels(0, 0, shot.Width(), shot.Height(), Greenish), 20);
}

TEST_F(MultiChannelWinTest, ScrollingWhileSuspendedLeavesThePictures)
{
    XData* data = Shown();
    ASSERT_NE(data, nullptr);
    auto iface = Part(data)->getImageOutputInterface();
    ASSERT_TRUE(iface);
    iface->RebuildDIB();
    ASSERT_TRUE(iface->GetDIBs().HasEntries());
    const PackedDIB* before = iface->GetDIBs()[0].get();
    const LRect work = Part(data)->GetOutput().GetRawWorkRect();
    iface->SetSuspended(true);
    EXPECT_EQ(iface->scrollHandling(&Window(data)->GetScroller()), 1);
    EXPECT_EQ(iface->GetDIBs()[0].get(), before) << "the picture is kept";
    EXPECT_TRUE(Part(data)->GetOutput().GetRawWorkRect() == work) << "nothing moved";
    iface->SetSuspended(false);
    iface->scrollHandling(&Window(data)->GetScroller());
    EXPECT_TRUE(iface->GetDIBs().HasEntries()) << "a picture again after scrolling";
}

// ---------------------------------------------------------------- status bar

class MultiChannelStatusTest : public MultiChannelTest
{
protected:
    // The channels composed, the view at 1:1 over the data.
    XData* Composed(const std::vector<std::string>& files)
    {
        XData* data = Compose(files);
        if (data) OneToOne(Part(data));
        return data;
    }
    // The view at 1:1 over the data (a change of the channels lays the
    // view out anew).
    static void OneToOne(MultiGrayScaleImageDocData* part)
    {
        const LRect full = part->GetCommonParameter().GetDataRect();
        part->GetOutput().SetupWorkArea(
            full, SV::T_RECTANGLE<short>(0, 0, short(full.Right()), short(full.Bottom())), 1, 0);
    }
    static std::string Activity(MultiGrayScaleImageDocData& part, uint32_t c, SPoint q)
    {
        auto raw = part.GetChannelData(c)->GetImageRawData();
        const SV::T_POINT<int32_t> p(q.X(), q.Y());
        return FormatUtil::FormattedValue(raw->GetActivityDigits(5), raw->GetPixelActivity(p), 6, 1)
                   .StdString() +
               raw->GetActivityUnit().StdString();
    }
};

TEST_F(MultiChannelStatusTest, TheOverlaidViewListsEveryVisibleChannelThatCoversThePoint)
{
    XData* data = Composed(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    MultiGrayScaleImageDocWin* w = dynamic_cast<MultiGrayScaleImageDocWin*>(data->GetDocWindow(16));
    ASSERT_NE(w, nullptr);
    // Channel 1 hidden; channel 2 moved so that it covers only x >= 5.
    // Channel 0 is red, channel 2 has a colour without a name.
    MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(0);
    p.SetColor(SV::Color(0xFFFF, 0, 0));
    part->SetChannelParameter(0, p);
    p = part->GetChannelParameter(1);
    p.SetIsVisible(false);
    part->SetChannelParameter(1, p);
    p = part->GetChannelParameter(2);
    p.SetDataOffset(SV::T_POINT<int32_t>(-5, 0));
    p.SetColor(SV::Color(0x1234, 0x5678, 0x9ABC));
    part->SetChannelParameter(2, p);
    OneToOne(part);
    SV::String position, values;
    ASSERT_TRUE(w->StatusTexts(w, SPoint(17, 11), position, values));
    // 40 x 30 pixels: no decimals, 0 + 3 + 1 characters a coordinate.
    EXPECT_EQ(position.StdString(), "  17,   11 pixel");
    // Each value is named by its channel's colour (or number), so that a
    // user can tell them apart.
    EXPECT_EQ(values.StdString(), " red " + Activity(*part, 0, SPoint(17, 11)) + " " + " " +
                                      "channel 3 " + Activity(*part, 2, SPoint(12, 11)) + " ");
    ASSERT_TRUE(w->StatusTexts(w, SPoint(2, 3), position, values));
    EXPECT_EQ(values.StdString(), " red " + Activity(*part, 0, SPoint(2, 3)) + " " + " " + " ")
        << "channel 2 does not cover x 2";
    // Outside the common data: the position alone.
    part->GetOutput().SetupWorkArea(LRect(-10, -10, 29, 19), SV::T_RECTANGLE<short>(0, 0, 39, 29),
                                    1, 0);
    ASSERT_TRUE(w->StatusTexts(w, SPoint(0, 0), position, values));
    EXPECT_EQ(position.StdString(), " -10,  -10 pixel");
    EXPECT_EQ(values.StdString(), "");
}

TEST_F(MultiChannelStatusTest, TheTiledViewShowsTheLevelOfTheChannelUnderThePointer)
{
    XData* data = Composed(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    MultiGrayScaleImageDocWin* w = dynamic_cast<MultiGrayScaleImageDocWin*>(data->GetDocWindow(16));
    MultiGrayScaleImage::CommonParameter c = part->GetCommonParameter();
    c.SetViewMode(1);
    part->SetCommonParameter(c);
    w->UpdateChanges(6, -1);
    ASSERT_TRUE(w->IsTiled());
    OneToOne(part);
    SV::Window* second = w->GetChannelWindows()[1].get();
    SV::String position, values;
    ASSERT_TRUE(w->StatusTexts(second, SPoint(17, 11), position, values));
    auto raw = part->GetChannelData(1)->GetImageRawData();
    const std::string level =
        FormatUtil::FormattedValue(0, double(Level(1, 17, 11)), 6, 1).StdString();
    EXPECT_EQ(values.StdString(), " " + level + "QL (" + Activity(*part, 1, SPoint(17, 11)) + ")");
    // Over the document window itself (the gap between tiles): a blank.
    ASSERT_TRUE(w->StatusTexts(w, SPoint(17, 11), position, values));
    EXPECT_EQ(position.StdString(), "  17,   11 pixel");
    EXPECT_EQ(values.StdString(), " ");
}

TEST_F(MultiChannelStatusTest, TheFieldWidthFollowsTheLargerSide)
{
    // 1024 x 1024 pixels: 0 + 3 + 3 characters; a single pixel (a zero
    // coordinate on every side) gives 0 + 3 + 0 and no logarithm of zero.
    struct Case
    {
        uint32_t w, h;
        const char* position;
    };
    const Case cases[] = {{1024, 1024, "     0,      0 pixel"},
                          {1, 1, "  0,   0 pixel"},
                          {5, 200, "    0,     0 pixel"}};
    int n = 0;
    for (const Case& k : cases) {
        XData* data = Composed({WriteChannel("w" + std::to_string(n++) + ".tif", 0, k.w, k.h)});
        ASSERT_NE(data, nullptr);
        auto* w = dynamic_cast<MultiGrayScaleImageDocWin*>(data->GetDocWindow(16));
        SV::String position, values;
        ASSERT_TRUE(w->StatusTexts(w, SPoint(0, 0), position, values));
        EXPECT_EQ(position.StdString(), k.position) << k.w << " x " << k.h;
        EXPECT_FALSE(values.IsEmpty());
    }
}

} // namespace
} // namespace multichanneltest

namespace multichanneltest {
namespace {

// The window shows an icon of its document, not the toolkit's.
TEST_F(MultiChannelTest, TheDocumentHasAnIconForItsWindows)
{
    EXPECT_TRUE(doc->IsResAvailable(SV::RSC_ICON, 3000));
}

} // namespace
} // namespace multichanneltest
