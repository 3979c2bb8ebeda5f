// The lane, baseline and band searches as undoable commands on the lanes of
// a synthetic gel: what they install, what undo puts back, the steps they
// leave and their audit-trail texts.
#include "data1d/baseline/base_searcher.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/tests/lane_fixture.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;
using P = SV::T_POINT<int32_t>;

// A baseline finder that fails from its n-th profile on.
class FailingBaseFinder : public BaseSearchInfo_ZD
{
public:
    // The threshold counts calls from 1, because the counter is raised before it is compared. With
    // 2, the first call still yields a real searcher and the second and later ones return null;
    // with 1, no call succeeds.
    explicit FailingBaseFinder(int failFrom) : m_failFrom(failFrom) {}
    std::shared_ptr<BaseSearcher> CreateBaseSearcher() const override
    {
        if (++*m_calls >= m_failFrom) return nullptr;
        return BaseSearchInfo_ZD::CreateBaseSearcher();
    }
    std::shared_ptr<BaseSearchInfo> Clone() const override
    {
        // The copy constructor copies the shared pointer, not the number behind it, so a clone
        // goes on counting where its source stands. A separate count per clone would start again
        // at zero, and the failure could then come too late or not at all.
        return std::make_shared<FailingBaseFinder>(*this);
    }

private:
    int m_failFrom;
    // Held through a pointer for two reasons: the const CreateBaseSearcher can still raise the
    // number, and clones share it.
    std::shared_ptr<int> m_calls = std::make_shared<int>(0);
};

// Gives one entry per lane in list order, taken from profile 0 alone, so a single comparison
// checks both the number of lanes and the bands in each.
std::vector<size_t> BandCounts(const LaneList& list)
{
    std::vector<size_t> out;
    for (const LaneList::LanePtr& lane : list)
        out.push_back(lane->GetImgProfile(0)->GetPeakList().size());
    return out;
}

class SearchCommands : public LaneTest
{
protected:
    // Leaves a one-dimensional control with the standard gel and no lanes. Tests either search for
    // lanes themselves or call AddGelLanes first.
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
    }
    LaneControl* control = nullptr;
    XData* data = nullptr;
};

TEST_F(SearchCommands, ALaneSearchFindsTheGelsLanesAndRunsTheFollowUpSearches)
{
    const auto finder = LaneAccess::GetLaneFinder(data);
    finder->SetHalfLaneWidthPixel(5);
    // The two search flags make one Do run the baseline and band searches after the lane search.
    // The finder has to be set before Do, since the follow-up steps depend on this mode.
    finder->SetMode(0x2000 | LANEFLAG_BASE_SEARCH | LANEFLAG_PEAK_SEARCH);
    std::unique_ptr<SearchLaneCommand> search{
        CreateSearchLaneCommand(*data, SV::T_RECTANGLE<int32_t>(0, 0, 119, 199))};
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->Do());
    ASSERT_EQ(List(data).GetCount(), 3);
    for (const LaneList::LanePtr& lane : List(data)) {
        EXPECT_TRUE(lane->GetImgProfile(0)->HasBaseNodes());
        EXPECT_EQ(lane->GetImgProfile(0)->GetPeakList().size(), 2u) << lane->GetNumber();
    }
    const double x0 = List(data).GetLaneAt(0)->GetLaneRegion().UnionRect().Center().X();
    EXPECT_NEAR(x0, 30, 3) << "the left lane comes first";
    // Names come newest first. The third expected entry is read from the actual list, so this
    // comparison fixes the two newest names and the length of three, not the text of the oldest
    // step.
    EXPECT_EQ(UndoNames(data),
              (std::vector<std::string>{"Search Peaks", "Search Baseline", UndoNames(data).back()}));
    ASSERT_EQ(data->GetUndoBuffer().PastSize(), 3u);
    // Undo runs backwards through the three steps: the first call empties the band lists but keeps
    // the three lanes, hence three zeros and not an empty vector. The next two take back the
    // baselines and then the lanes.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(BandCounts(List(data)), (std::vector<size_t>{0, 0, 0}));
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(List(data).GetCount(), 0) << "the lanes go with the overlay step";

    // Only the band search asked for: two steps.
    data->GetUndoBuffer().Clear();
    // The same finder object is reused, now without the baseline flag. The buffer was cleared just
    // before, so the count of 2 covers only this search: the lanes and the bands.
    finder->SetMode(0x2000 | LANEFLAG_PEAK_SEARCH);
    std::unique_ptr<SearchLaneCommand> again{
        CreateSearchLaneCommand(*data, SV::T_RECTANGLE<int32_t>(0, 0, 119, 199))};
    EXPECT_TRUE(again->Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Search Peaks"));
}

TEST_F(SearchCommands, AnEmptyImageFindsNoLanesAndSaysSo)
{
    // Every pixel has the same value, so there is no profile shape from which a lane could be
    // told.
    XData* flat =
        NewLaneData(*control, WriteTiff("flat.tif", 80, 80, [](int, int) { return 500; }));
    LaneAccess::GetLaneFinder(flat)->SetHalfLaneWidthPixel(5);
    std::unique_ptr<SearchLaneCommand> search{
        CreateSearchLaneCommand(*flat, SV::T_RECTANGLE<int32_t>(0, 0, 79, 79))};
    EXPECT_FALSE(search->Do());
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the list of possibilities after it may change without breaking the test.
    EXPECT_EQ(messages[0].rfind("No Lanes could be found.\nSome possibilities", 0), 0u)
        << messages[0];
    EXPECT_EQ(flat->GetUndoBuffer().PastSize(), 0u);
    // Without lane data there is no command at all.
    XData none;
    // The factories refuse by returning null, so callers have to test the pointer before calling
    // Do.
    EXPECT_EQ(CreateSearchLaneCommand(none, SV::T_RECTANGLE<int32_t>(0, 0, 9, 9)), nullptr);
    EXPECT_EQ(PeakSearchCommand::Create(none), nullptr);
    EXPECT_EQ(CreateBaseSearchCommand(none), nullptr);
}

TEST_F(SearchCommands, ANewPlatesSearchFindsItsLanesAndTakesTheirWidth)
{
    // Regression: a new TLC evaluation's finder has no lane width (the panel
    // shows one pixel); its search found no lane on a plain plate. Four
    // lanes of Gaussian spots (sigma 5 across), 80 pixels apart.
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    // The spots sit on a diagonal, at (80, 100), (160, 130), (240, 160) and (320, 190), one per
    // lane. Each rises 24000 above a background of 1500, and all lie inside the searched
    // rectangle.
    XData* plate = NewLaneData(*tlc, WriteTiff("plate.tif", 400, 300, [](int x, int y) {
        double v = 1500;
        for (int lane = 0; lane < 4; ++lane) {
            const double dx = (x - 80.0 - 80 * lane) / 5, dy = (y - 100.0 - 30 * lane) / 3.5;
            v += 24000 * std::exp(-0.5 * (dx * dx + dy * dy));
        }
        return int(v);
    }));
    // The finder as a new plate's comes (the fixture's settings hold the
    // gel's width).
    const auto finder = LaneAccess::GetLaneFinder(plate);
    // Zero stands for a width that was never set. The search then has to work one out from the
    // image, and the end of the test expects to find it stored in this finder.
    finder->SetHalfLaneWidthPixel(0);
    std::unique_ptr<SearchLaneCommand> search{
        CreateSearchLaneCommand(*plate, SV::T_RECTANGLE<int32_t>(40, 20, 360, 280))};
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->Do()) << (messages.empty() ? "" : messages[0]);
    ASSERT_EQ(List(plate).GetCount(), 4);
    for (LaneIndex i = 0; i < 4; ++i)
        EXPECT_NEAR(List(plate).GetLaneAt(i)->GetLaneRegion().UnionRect().Center().X(), 80 + 80 * i,
                    1.5);
    // Half the spots' width at a tenth of their height (21.5 pixels, counted
    // from the last sample below the level to the first one below it again).
    const double half =
        static_cast<const LineLaneRegion&>(List(plate).GetLaneAt(0)->GetLaneRegion()).GetWidth();
    // A Gaussian falls to a tenth at 2.146 sigma from its centre, so with sigma 5 the full width
    // is about 21.5 and the half is 10.75. The tolerance accepts 10.0 to 11.5. Note that the
    // region's GetWidth is compared with the half width, not the full one.
    EXPECT_NEAR(half, 21.5 / 2, 0.75);
    // Exact equality is intended: the finder must hold the very value the lanes were given, not a
    // rounded one.
    EXPECT_EQ(finder->GetHalfLaneWidthPixel(), half) << "the panel shows the lanes' width";
}

TEST_F(SearchCommands, ATlcBandSearchWithoutABaselineSaysSo)
{
    // Regression: before a baseline search the band table showed Bkg 0.0
    // for every band, and bands on the plate's background, without a word.
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    XData* plate = NewLaneData(*tlc, WriteGel("plate.tif", d1test::StandardGel()));
    tlc->ActivateData(plate);
    AddGelLanes(plate);
    const auto run = [&](int command) {
        // Cleared before each command, so that a message left by the previous one cannot pass for
        // this one's. An empty result therefore means the command said nothing.
        app.SetStatusText(SV::String());
        (void)tlc->Command(command);
        return app.GetStatusText().StdString();
    };
    EXPECT_EQ(run(LaneControl::CMD_SEARCH_PEAKS),
              "3 of 3 lanes have no baseline: their bands' Bkg is 0. Search Baseline first.");
    (void)run(LaneControl::CMD_SEARCH_BASE);
    // Asserted before the next band search, because its silence proves something only if every
    // lane really has a baseline by now.
    for (const LaneList::LanePtr& lane : List(plate))
        ASSERT_TRUE(lane->GetImgProfile(0)->HasBaseNodes());
    EXPECT_EQ(run(LaneControl::CMD_SEARCH_PEAKS), "") << "every lane has its baseline";
    // A background from regions needs no baseline.
    (void)run(LaneControl::CMD_DELETE_BASE);
    // Set after the baselines are deleted, so the missing message can be due only to the
    // background mode and not to a baseline left over.
    Lanes(plate)->SetBkgMode(2);
    EXPECT_EQ(run(LaneControl::CMD_SEARCH_PEAKS), "");
}

TEST(SearchLaneOrder, TurnedAndMirroredDisplaysReverseTheFoundLanes)
{
    // Neither input decides alone: orientation 2 reverses with 0x2000 but not with 0x1000, while
    // orientation 6 does the opposite. Orientation 0 keeps the order with both flags.
    const struct
    {
        short orientation;
        int32_t flags;
        bool reversed;
    } cases[] = {{0, 0x2000, false}, {0, 0x1000, false}, {7, 0x2000, false}, {4, 0, true},
                 {3, 0x1000, true},  {2, 0x2000, true},  {2, 0x1000, false}, {5, 0x2000, true},
                 {1, 0x1000, true},  {6, 0x2000, false}, {6, 0x1000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(SearchLaneCommand::ReverseLaneOrder(c.orientation, c.flags), c.reversed)
            << c.orientation << " " << c.flags;
}

TEST_F(SearchCommands, ABaselineSearchThatFailsOnAnyProfileInstallsNothing)
{
    AddGelLanes(data);
    // With 2, the first profile gets its searcher and the failure comes after work has already
    // been done, which is the case where a partial result could be installed.
    Lanes(data)->SetBaseSearchInfo(std::make_shared<FailingBaseFinder>(2));
    const LaneList::LanePtr first = List(data).GetLaneAt(0);
    // Taken after the lanes are added, so steps left by the setup do not count.
    const size_t steps = data->GetUndoBuffer().PastSize();
    BaseSearchCommand search(*data);
    EXPECT_FALSE(search.Do());
    EXPECT_EQ(List(data).GetLaneAt(0), first) << "the first lane is not replaced either";
    // The pointer comparison above would miss a baseline written into the existing lane, so the
    // lane itself is checked too.
    EXPECT_FALSE(first->GetImgProfile(0)->HasBaseNodes());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
}

TEST_F(SearchCommands, BaselinesAreSearchedOnClonesAndUndoneByLaneId)
{
    AddGelLanes(data);
    List(data).GetLaneAt(2)->SetSelected(-1, false);
    // This shared pointer keeps the replaced lane alive, so it can be inspected after the search
    // and compared by identity after undo.
    const LaneList::LanePtr before = List(data).GetLaneAt(0);
    BaseSearchCommand search(*data);
    ASSERT_TRUE(search.Do());
    EXPECT_NE(List(data).GetLaneAt(0), before) << "the clone is installed";
    EXPECT_TRUE(List(data).GetLaneAt(0)->GetImgProfile(0)->HasBaseNodes());
    EXPECT_FALSE(before->GetImgProfile(0)->HasBaseNodes()) << "the saved lane is untouched";
    EXPECT_FALSE(List(data).GetLaneAt(2)->GetImgProfile(0)->HasBaseNodes()) << "not selected";
    EXPECT_FALSE(recorder->Of(1016).empty());
    data->GetUndoBuffer().Undo();
    // Undo must bring back the same object, not an equal copy.
    EXPECT_EQ(List(data).GetLaneAt(0), before);
    data->GetUndoBuffer().Redo();
    EXPECT_TRUE(List(data).GetLaneAt(0)->GetImgProfile(0)->HasBaseNodes());
    // Regression: the Edit menu offered "Undo 'Search Base'".
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Search Baseline"));
    DeleteLaneBaseCommand remove(*data);
    ASSERT_TRUE(remove.Do());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Delete Baseline"));
}

TEST_F(SearchCommands, BaselineTrailTextsNameTheLanes)
{
    AddGelLanes(data);
    List(data).GetLaneAt(1)->SetSelected(-1, false);
    List(data).GetLaneAt(2)->SetName(SV::String("A"));
    List(data).GetLaneAt(2)->SetNumber(3);
    lanetest::TrailPart* trail = TrailOn(data);
    BaseSearchCommand search(*data);
    ASSERT_TRUE(search.Do());
    // The lane switched off above has no entry. An unnamed lane's text ends with its number, while
    // a named one adds the name and a trailing space, which is part of the expected string. The
    // deletion texts below quote the name instead.
    EXPECT_EQ(trail->LastTexts(), (std::vector<std::string>{"Base searched for profile 1",
                                                            "Base searched for profile 3 A "}));
    EXPECT_EQ(trail->trails.back().GetTag(), 405);
    DeleteLaneBaseCommand remove(*data);
    ASSERT_TRUE(remove.Do());
    EXPECT_EQ(trail->LastTexts(),
              (std::vector<std::string>{"Base of Lane 1 deleted", "Base of Lane 3 'A' deleted"}));
    EXPECT_EQ(trail->trails.back().GetChange(0).tag, LANECHANGE_DELETED);
    EXPECT_FALSE(List(data).GetLaneAt(0)->GetImgProfile(0)->HasBaseNodes());
    // A cancelled reason prompt drops the command before anything changes.
    trail->refuse = true;
    // The baselines have just been deleted, so an accepted search would have replaced this lane;
    // the unchanged pointer shows that nothing was installed.
    const LaneList::LanePtr kept = List(data).GetLaneAt(0);
    BaseSearchCommand cancelled(*data);
    EXPECT_FALSE(cancelled.Do());
    EXPECT_EQ(List(data).GetLaneAt(0), kept);
}

TEST_F(SearchCommands, BandSearchesAreUndoneListByList)
{
    AddGelLanes(data);
    PeakSearchCommand* raw = PeakSearchCommand::Create(*data);
    // Create hands over a raw pointer that the caller owns.
    std::unique_ptr<PeakSearchCommand> search(raw);
    ASSERT_TRUE(search->Do());
    EXPECT_EQ(BandCounts(List(data)), (std::vector<size_t>{2, 2, 2}));
    EXPECT_EQ(search->GetChanges().size(), 3u);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(BandCounts(List(data)), (std::vector<size_t>{0, 0, 0}));
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(BandCounts(List(data)), (std::vector<size_t>{2, 2, 2}));

    // With the trail off a search that changes nothing still is a step.
    const size_t steps = data->GetUndoBuffer().PastSize();
    // Repeats the search with the same settings on lanes that already have their bands, so the
    // result equals what is there.
    std::unique_ptr<PeakSearchCommand> same{PeakSearchCommand::Create(*data)};
    EXPECT_TRUE(same->Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps + 1);
    // With the trail on it is dropped, and a real change lists the bands.
    lanetest::TrailPart* trail = TrailOn(data);
    std::unique_ptr<PeakSearchCommand> dropped{PeakSearchCommand::Create(*data)};
    EXPECT_FALSE(dropped->Do());
    // Still one more than before: the dropped command added no step of its own.
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps + 1);
    // The cast yields null if the finder is of another type, so it is asserted before the level is
    // set.
    auto zd = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    ASSERT_TRUE(zd);
    zd->SetSearchLevel(100);
    std::unique_ptr<PeakSearchCommand> fewer{PeakSearchCommand::Create(*data)};
    const bool changed = fewer->Do();
    // Whether this level alters the bands is left open; the trail is examined only when Do reports
    // a change.
    if (changed) {
        ASSERT_FALSE(trail->trails.empty());
        EXPECT_EQ(trail->trails.back().GetTag(), 406);
        for (const TrailChange& c : trail->trails.back()) {
            const std::string text = c.text.StdString();
            // Both endings are eight characters long. The length is tested first because size() -
            // 8 is unsigned and would wrap on a shorter text, making substr throw.
            EXPECT_TRUE(text.size() > 8 && (text.substr(text.size() - 8) == " deleted" ||
                                            text.substr(text.size() - 8) == " created"))
                << text;
        }
    }
}

TEST_F(SearchCommands, AnUnchangedProfileLeavesTheOtherProfilesInTheTrail)
{
    AddGelLanes(data);
    lanetest::TrailPart* trail = TrailOn(data);
    // Lane 0's bands are there already; lanes 1 and 2 get theirs.
    List(data).GetLaneAt(1)->SetSelected(-1, false);
    // With lanes 1 and 2 deselected, the first search fills lane 0 alone.
    List(data).GetLaneAt(2)->SetSelected(-1, false);
    std::unique_ptr<PeakSearchCommand> first{PeakSearchCommand::Create(*data)};
    ASSERT_TRUE(first->Do());
    for (const LaneList::LanePtr& lane : List(data))
        lane->SetSelected(-1, true);
    std::unique_ptr<PeakSearchCommand> all{PeakSearchCommand::Create(*data)};
    ASSERT_TRUE(all->Do());
    // All three lanes are searched, but lane 0 gets the bands it already had and adds no text, so
    // the count is 2 lanes times 2 bands. An unchanged lane must neither appear here nor cause the
    // whole command to be dropped.
    EXPECT_EQ(trail->LastTexts().size(), 4u) << "two bands in each of the two changed lanes";
    EXPECT_EQ(BandCounts(List(data)), (std::vector<size_t>{2, 2, 2}));
}

} // namespace VEXA_UNITY_ID
} // namespace
