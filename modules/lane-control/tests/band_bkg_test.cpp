// A band searched where the user clicks, and the background method
// changed undoably with the baselines and band lists it removes.
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/bkg_method_command.h"
#include "modules/lane-control/single_band_search.h"
#include "modules/lane-control/tests/lane_fixture.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;
using P = SV::T_POINT<int32_t>;

class BandAndBackground : public LaneTest
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
        AddGelLanes(data);
    }
    const PeakList& Bands(LaneIndex lane)
    {
        return List(data).GetLaneAt(lane)->GetImgProfile(0)->GetPeakList();
    }
    // The image's device point of a raw point (the test shows the image 1:1).
    SV::T_POINT<short> Device(int x, int y) { return Image(data)->GetOutput().toDevice(P(x, y)); }
    LaneControl* control = nullptr;
    XData* data = nullptr;
};

TEST_F(BandAndBackground, AClickOnALaneAddsTheBandThereOnce)
{
    // Lane 2 (x 60) has bands at y 80 and 150; the lane starts at y 5. The
    // band finder searches twice its smoothing width around the click.
    std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data))
        ->SetSmoothWidthPixel(int32_t(4));
    ASSERT_TRUE(Lanes(data)->LaneOver(SV::T_POINT<short>(60, 80)));
    PeakSearchAtImagePositionCommand click(*data, Device(60, 80));
    ASSERT_TRUE(click.Do());
    ASSERT_EQ(Bands(1).size(), 1u);
    const Peak& band = Bands(1).GetPeakAt(0);
    EXPECT_NEAR(band.GetMaxPos(), 75, 3) << "the band's maximum along the lane";
    EXPECT_TRUE(band.IsSelected());
    EXPECT_TRUE(band.HasSomeFlags(SinglePeakSearchOnPositionCommand::BAND_FLAG_CLICKED));
    EXPECT_TRUE(List(data).GetLaneAt(1)->IsSelected(0));
    EXPECT_FALSE(List(data).GetLaneAt(0)->IsSelected(0)) << "only the hit lane stays selected";
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Search Single Peak"));
    const size_t steps = data->GetUndoBuffer().PastSize();
    PeakSearchAtImagePositionCommand again(*data, Device(60, 80));
    EXPECT_FALSE(again.Do()) << "the band is there already";
    EXPECT_EQ(Bands(1).size(), 1u);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Bands(1).size(), 0u);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Bands(1).size(), 1u);
    // Beside every lane nothing happens.
    PeakSearchAtImagePositionCommand beside(*data, Device(45, 80));
    EXPECT_FALSE(beside.Do());
}

TEST_F(BandAndBackground, AClickFindsTheBandWithAFinderThatDoesNotSmooth)
{
    // The finder with its stored defaults (a new evaluation starts from a
    // smoothed one now): smoothing width 0, so its own window around the
    // click is empty; the band the click lies on is found.
    auto finder = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    finder->SetSmoothWidthPixel(0);
    finder->SetSearchLevel(0);
    ASSERT_EQ(finder->GetSearchWidthPixel(), 0);
    // Lane 3 (x 90): bands at y 40 and 170, the lane starts at y 5.
    for (int y : {170, 168, 174}) {
        List(data).GetLaneAt(2)->GetImgProfile(0)->SetPeakList(PeakList());
        PeakSearchAtImagePositionCommand click(*data, Device(90, y));
        ASSERT_TRUE(click.Do()) << y;
        ASSERT_EQ(Bands(2).size(), 1u) << y;
        const Peak& band = Bands(2).GetPeakAt(0);
        EXPECT_NEAR(band.GetMaxPos(), 165, 3) << y;
        EXPECT_LE(band.GetStart(), y - 5) << y;
        EXPECT_GE(band.GetEnd(), y - 5) << y;
    }
}

TEST_F(BandAndBackground, AProfileClickSearchesEachSelectedLaneAtItsPosition)
{
    // Along the lanes (they start at y 5): lane 1 has bands at 45 and 115,
    // lane 2 at 75 and 145, lane 3 at 35 and 165. Each selected lane gets the
    // band its finder finds at the clicked position.
    std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data))
        ->SetSmoothWidthPixel(int32_t(4));
    // The profiles shown two view pixels a position: view x 80 is position 40.
    for (LaneIndex i = 0; i < 3; ++i) {
        ProMap& map = List(data).GetLaneAt(i)->GetImgProfile(0)->GetMap();
        map.SetMapRectangle(SV::T_RECTANGLE<short>(0, 0, 400, 100),
                            DRectangle(DPoint(0, 1), DPoint(200, 0)));
        map.MapInit();
        ASSERT_EQ(map.ViewToDataX(80), 40.0);
    }
    PeakSearchAtProfilePositionCommand click(*data, 80);
    ASSERT_TRUE(click.Do());
    ASSERT_EQ(Bands(0).size(), 1u);
    EXPECT_NEAR(Bands(0).GetPeakAt(0).GetMaxPos(), 45, 3) << "lane 1's band near the click";
    // Lane 2's band at 75 reaches back over the click: it is the band found there.
    ASSERT_EQ(Bands(1).size(), 1u);
    EXPECT_NEAR(Bands(1).GetPeakAt(0).GetMaxPos(), 75, 3);
    EXPECT_LE(Bands(1).GetPeakAt(0).GetStart(), 40);
    EXPECT_GE(Bands(1).GetPeakAt(0).GetEnd(), 40);
    ASSERT_EQ(Bands(2).size(), 1u);
    EXPECT_NEAR(Bands(2).GetPeakAt(0).GetMaxPos(), 35, 3) << "lane 3's band near the click";
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Search Single Peak"));
    data->GetUndoBuffer().Undo();
    for (LaneIndex i = 0; i < 3; ++i)
        EXPECT_EQ(Bands(i).size(), 0u);
    // A lane not selected is left alone.
    List(data).GetLaneAt(2)->SetSelected(-1, false);
    PeakSearchAtProfilePositionCommand some(*data, 80);
    ASSERT_TRUE(some.Do());
    EXPECT_EQ(Bands(0).size(), 1u);
    EXPECT_EQ(Bands(2).size(), 0u) << "lane 3 is not selected";
    data->GetUndoBuffer().Undo();
    for (const LaneList::LanePtr& l : List(data))
        l->SetSelected(-1, false);
    PeakSearchAtProfilePositionCommand none(*data, 10);
    EXPECT_FALSE(none.Do()) << "no selected lane";
}

TEST_F(BandAndBackground, SwitchingTheMethodAsksBeforeBaselinesGoAndUndoBringsThemBack)
{
    BaseSearchCommand search(*data);
    ASSERT_TRUE(search.Do());
    std::unique_ptr<PeakSearchCommand> peaks{PeakSearchCommand::Create(*data)};
    ASSERT_TRUE(peaks->Do());
    // Lane 3 is not selected: its baseline is restored all the same.
    List(data).GetLaneAt(2)->SetSelected(-1, false);
    answers.OnMessage([this](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(0);
    });
    ChangeBkgMethodCommand declined(*data, 2);
    EXPECT_FALSE(declined.Do());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Changing the background method will remove any baseline and background regions.");
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 1);
    EXPECT_TRUE(List(data).GetLaneAt(0)->GetImgProfile(0)->HasBaseNodes());

    answers.OnMessage([this](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_OK);
    });
    ChangeBkgMethodCommand accepted(*data, 2);
    ASSERT_TRUE(accepted.Do());
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 2);
    EXPECT_FALSE(List(data).GetLaneAt(2)->GetImgProfile(0)->HasBaseNodes());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Background Method"));
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 1);
    for (LaneIndex i = 0; i < 3; ++i) {
        EXPECT_TRUE(List(data).GetLaneAt(i)->GetImgProfile(0)->HasBaseNodes()) << i;
        EXPECT_EQ(Bands(i).size(), 2u) << i;
    }
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 2);
    ChangeBkgMethodCommand same(*data, 2);
    EXPECT_FALSE(same.Do());
}

TEST_F(BandAndBackground, WithTheTrailOnTheSwitchListsTheBasesItDeletes)
{
    BaseSearchCommand search(*data);
    ASSERT_TRUE(search.Do());
    List(data).GetLaneAt(1)->SetNumber(2);
    lanetest::TrailPart* trail = TrailOn(data);
    ChangeBkgMethodCommand change(*data, 3);
    ASSERT_TRUE(change.Do());
    EXPECT_TRUE(messages.empty()) << "no warning box with the trail on";
    const std::vector<std::string> texts = trail->LastTexts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Background Method  changed from ''background from Baseline'' to 'user "
                        "defined background'");
    EXPECT_EQ(texts[2], "Base of Lane 2 deleted");
    EXPECT_EQ(trail->trails.back().GetTag(), 413);
}

} // namespace VEXA_UNITY_ID
} // namespace
