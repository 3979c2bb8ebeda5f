// The undoable setting commands: finder parameters, the apply boxes, the
// band overlap mode, band position and integration modes, the TLC options,
// the lane panel commands and renumbering, with their undo names and trail
// texts, and their finders held alive after the control replaces them.
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "modules/lane-control/tests/lane_fixture.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;

// Each test starts with one 1D control and one data block read from a standard gel file. The undo
// buffer is still empty then, so a test can count steps from zero.
class SettingCommands : public LaneTest
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
    }
    // Counts the steps that can still be undone. A command whose Do returns false must leave this
    // number as it was.
    size_t Steps() { return data->GetUndoBuffer().PastSize(); }
    LaneControl* control = nullptr;
    XData* data = nullptr;
};

TEST_F(SettingCommands, SearchParametersChangeUndoablyAndEqualOnesAreNoStep)
{
    auto base = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    ASSERT_TRUE(base);
    // The command gets the finder's own level and width back, so there is nothing to change: Do
    // returns false and no step is made.
    ChangeBaseSearchParamCommand same(*data, base, base->GetSearchLevel(),
                                      base->GetSmoothWidthPixel());
    EXPECT_FALSE(same.Do());
    EXPECT_EQ(Steps(), 0u);
    ChangeBaseSearchParamCommand change(*data, base, 4, 20);
    ASSERT_TRUE(change.Do());
    // The command takes the level before the width, the constructor the width before the level.
    // Both sides therefore stand for level 4 and width 20.
    EXPECT_EQ(base->GetParameter(), BaseSearchInfo_ZD(20L, short(4)).GetParameter());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Base Search\tParameter"));
    EXPECT_FALSE(recorder->Of(1019).empty());
    data->GetUndoBuffer().Undo();
    // Width 10 and level 1 are what the finder held before the change, so one undo has to bring
    // back both values.
    EXPECT_EQ(base->GetSmoothWidthPixel(), 10);
    EXPECT_EQ(base->GetSearchLevel(), 1);

    auto peak = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    ChangePeakSearchParamCommand peaks(*data, peak, 3, 6);
    ASSERT_TRUE(peaks.Do());
    EXPECT_EQ(peak->GetSearchLevel(), 3);
    EXPECT_EQ(peak->GetSmoothWidthPixel(), 6);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Peak Search\tParameter"));
}

TEST_F(SettingCommands, TheTlcBandWidthIsComparedAsItIsShown)
{
    // A width whose fraction of 2 w lies below 0.25: trunc(2 w + 0.75) is 4
    // where trunc(2 w + 1.25) would be 5.
    auto finder = std::make_shared<PeakSearchInfo_QRV>();
    // With w = 2.1, 2 w is 4.2: adding 0.75 gives 4.95 and a shown width of 4, while adding 1.25
    // would give 5.45 and 5.
    finder->SetFwhmForSmoothing(2.1);
    Lanes(data)->SetPeakSearchInfo(finder);
    EXPECT_EQ(TlcBandWidth(*finder), 4);
    // The command is given the shown width 4 and not the stored 2.1. Comparing it with the stored
    // value would see a change that the user never made.
    ChangeTLCPeakSearchParamCommand unchanged(*data, finder, finder->GetFactorForDeletingMinima(),
                                              TlcBandWidth(*finder));
    EXPECT_FALSE(unchanged.Do()) << "the panel's own width is no change";
    EXPECT_DOUBLE_EQ(finder->GetFwhmForSmoothing(), 2.1) << "the smoothing stays";
    ChangeTLCPeakSearchParamCommand sensitivity(*data, finder, 2.5, TlcBandWidth(*finder));
    ASSERT_TRUE(sensitivity.Do());
    EXPECT_DOUBLE_EQ(finder->GetFactorForDeletingMinima(), 2.5);
    // The shown width is what has to hold here, not the stored one. A stored (4 - 0.75) / 2 =
    // 1.625, for example, also shows as trunc(3.25 + 0.75) = 4.
    EXPECT_EQ(TlcBandWidth(*finder), 4);
    data->GetUndoBuffer().Undo();
    EXPECT_DOUBLE_EQ(finder->GetFactorForDeletingMinima(), 1.0);
    EXPECT_EQ(TlcBandWidth(*finder), 4);
}

TEST_F(SettingCommands, ApplyBoxesAlwaysMakeAStep)
{
    const auto finder = LaneAccess::GetLaneFinder(data);
    finder->SetMode(0x2018);
    ApplyBaseSearchParamToLaneSearchCommand on(*data, true);
    ASSERT_TRUE(on.Do());
    // Switching the base parameters on sets bit 0 and leaves the other bits: 0x2018 | 0x1 =
    // 0x2019.
    EXPECT_EQ(finder->GetMode(), 0x2019);
    ApplyPeakSearchParamToLaneSearchCommand peaks(*data, false);
    EXPECT_TRUE(peaks.Do()) << "already cleared, still a step";
    EXPECT_EQ(Steps(), 2u);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(),
              SV::String("Apply Peak Search Mode to Lane Determination"));
    // Two undos are needed, because the step that changed nothing lies on top of the one that set
    // bit 0.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(finder->GetMode(), 0x2018);
}

TEST_F(SettingCommands, PositionAndIntegrationModesWriteTheirTrailTexts)
{
    lanetest::TrailPart* trail = TrailOn(data);
    // The flag false stands for the maximum, which new data already use, so this command has
    // nothing to do. The flag true gives peak mode 1, the center.
    ChangePeakPositionCommand same(*data, Lanes(data), false);
    EXPECT_FALSE(same.Do());
    ChangePeakPositionCommand centre(*data, Lanes(data), true);
    ASSERT_TRUE(centre.Do());
    EXPECT_EQ(List(data).GetPeakMode(), 1);
    EXPECT_EQ(trail->LastTexts(),
              (std::vector<std::string>{"Peak position mode changed from maximum to center"}));
    EXPECT_EQ(trail->trails.back().GetTag(), 412);
    // The trailing blank belongs to the undo name and is compared with it.
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change Peak Position "));

    (void)Lanes(data)->ChangeWorkMode(5);
    // Counted after the mode was set directly, so that a difference can come from the refused
    // command alone.
    const size_t records = trail->trails.size();
    ChangeIntegrationModeCommand unchanged(*data, 5);
    EXPECT_FALSE(unchanged.Do());
    EXPECT_EQ(trail->trails.size(), records) << "no trail entry for the active mode";
    ChangeIntegrationModeCommand od(*data, 7);
    ASSERT_TRUE(od.Do());
    EXPECT_EQ(Lanes(data)->GetWorkMode(), 7);
    EXPECT_EQ(trail->LastTexts(),
              (std::vector<std::string>{"Integration mode changed from intensity summation to "
                                        "optical density"}));
    EXPECT_EQ(trail->trails.back().GetChange(0).tag, LANECHANGE_CHANGED);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Lanes(data)->GetWorkMode(), 5);
    // A trail that refuses its entry cancels the whole command: Do returns false and the mode
    // stays at 5, where the undo had put it.
    trail->refuse = true;
    ChangeIntegrationModeCommand cancelled(*data, 6);
    EXPECT_FALSE(cancelled.Do());
    EXPECT_EQ(Lanes(data)->GetWorkMode(), 5);
}

TEST_F(SettingCommands, TheOptionsCommandLeavesLaneFlagsZeroAlone)
{
    const auto finder = LaneAccess::GetLaneFinder(data);
    finder->SetMode(0x2018);
    (void)Lanes(data)->ChangeWorkMode(5);
    // The three values are the integration mode, the lane flags and the band overlap mode. Mode 5
    // and overlap 0 are already set and zero flags mean no change, so nothing is left to do. The
    // caller owns the command that the function returns.
    std::unique_ptr<SetLaneDeterminationOptionsCommand> none{
        CreateSetLaneDeterminationOptionsCommand(*data, 5, 0, 0)};
    EXPECT_FALSE(none->Do());
    // The overlap mode 3 is the one difference and is enough for a step. The zero flags must not
    // be written over 0x2018.
    std::unique_ptr<SetLaneDeterminationOptionsCommand> band{
        CreateSetLaneDeterminationOptionsCommand(*data, 5, 0, 3)};
    ASSERT_TRUE(band->Do());
    EXPECT_EQ(finder->GetMode(), 0x2018);
    EXPECT_EQ(LaneAccess::GetPeakFinder(data)->GetManualMode(), 3);
    std::unique_ptr<SetLaneDeterminationOptionsCommand> all{
        CreateSetLaneDeterminationOptionsCommand(*data, 6, 0x1024, 2)};
    ASSERT_TRUE(all->Do());
    EXPECT_EQ(finder->GetMode(), 0x1024);
    // The lane flags and the integration mode were set by one command, so a single undo brings
    // both back.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(finder->GetMode(), 0x2018);
    EXPECT_EQ(Lanes(data)->GetWorkMode(), 5);
    // The name read here belongs to the earlier band step, which is still in the buffer after the
    // later one was undone.
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(),
              SV::String("Set Lane and Peak Determinition Options"));
}

TEST_F(SettingCommands, LanePanelCommandsKeepTheirFinderAliveAfterItIsReplaced)
{
    auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(LaneAccess::GetLaneFinder(data));
    ASSERT_TRUE(xm);
    ChangeLaneSearchXMParamCommand params(*data, xm, false, 2);
    ASSERT_TRUE(params.Do());
    EXPECT_FALSE(xm->GetFillInLanes());
    ChangeLaneSearchModeCommand mode(*data, xm, 0x1018);
    ASSERT_TRUE(mode.Do());
    // The TLC control takes the evaluation: its finder replaces the XM one.
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    (void)tlc->CreateMissingDocData(*data);
    EXPECT_NE(LaneAccess::GetLaneFinder(data), xm);
    // The newest step goes first: this undo restores the mode, the next one the fill-in setting.
    // Both commands keep to the finder they were given and do not ask the data for the current
    // one, which is now the TLC finder.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(xm->GetMode(), 0x2018) << "the undo acts on the finder it changed";
    EXPECT_TRUE(xm->GetFillInLanes());

    auto qrv = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    // Bit 0x10000 stands for a fixed number of lanes and is set together with the count.
    ChangeLaneSearchQRVParamCommand count(*data, qrv, qrv->GetMode() | 0x10000, 6);
    ASSERT_TRUE(count.Do());
    EXPECT_EQ(qrv->GetNumberOfLanes(), 6);
    // The finder's mode now contains 0x10000 and its count is 6, so this command repeats what is
    // set and is refused.
    ChangeLaneSearchQRVParamCommand same(*data, qrv, qrv->GetMode(), 6);
    EXPECT_FALSE(same.Do());
}

TEST_F(SettingCommands, UndoOfARenumberingPutsTheNumbersAndTheOrderBack)
{
    AddGelLanes(data);
    LaneList& list = List(data);
    // The lanes are remembered by id, since their numbers and their places in the list both change
    // below.
    const int32_t a = list.GetLaneAt(0)->GetId(), c = list.GetLaneAt(2)->GetId();
    // As the renumbering editor leaves them: lane c is 1, lane a is 3.
    list.GetLaneById(c)->SetNumber(1);
    list.GetLaneById(a)->SetNumber(3);
    SortLanesByNumber(list);
    lanetest::TrailPart* trail = TrailOn(data);
    // Each entry holds the old number, the new number and the lane id. The lanes already carry the
    // new numbers, so the old ones needed for the undo come from these entries alone. The middle
    // lane goes from 2 to 2 and gets no trail text.
    RenumberLanesCommand renumber(*data, &list,
                                  {{1, 3, a}, {2, 2, list.GetLaneAt(1)->GetId()}, {3, 1, c}});
    ASSERT_TRUE(renumber.Do());
    EXPECT_EQ(trail->LastTexts(), (std::vector<std::string>{"Number of lane 1 changed to 3",
                                                            "Number of lane 3 changed to 1"}));
    EXPECT_EQ(trail->trails.back().GetTag(), 403);
    EXPECT_EQ(list.GetLaneAt(0)->GetId(), c);
    // The undo must write the old numbers and also sort the list again, otherwise lane a would
    // have number 1 but still stand last.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(list.GetLaneAt(0)->GetId(), a);
    EXPECT_EQ(list.GetLaneAt(0)->GetNumber(), 1);
    EXPECT_EQ(list.GetLaneAt(2)->GetNumber(), 3);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(list.GetLaneAt(0)->GetId(), c);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Renumber Lanes"));
}

TEST(LaneModeNames, IntegrationAndPositionModesHaveTheirNames)
{
    EXPECT_EQ(IntegrationModeName(5), SV::String("intensity summation"));
    EXPECT_EQ(IntegrationModeName(6), SV::String("averaged intensity"));
    EXPECT_EQ(IntegrationModeName(7), SV::String("optical density"));
    // A value next to the known ones, 4 for the integration and 2 for the position, gives an empty
    // name and no neighbouring one.
    EXPECT_EQ(IntegrationModeName(4), SV::String());
    EXPECT_EQ(PeakPositionModeName(0), SV::String("maximum"));
    EXPECT_EQ(PeakPositionModeName(1), SV::String("center"));
    EXPECT_EQ(PeakPositionModeName(2), SV::String());
}

} // namespace VEXA_UNITY_ID
} // namespace
