// The panels of the 1D lane control: the finder levels by index, the lane
// width entered, and the lane, baseline and band panels reading the
// evaluation's finders and changing them through undoable commands.
#include "framework/panels/ctl_panel_list.h"
#include "gui/numeric_ctl.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/lane_panels.h"
#include "modules/lane-control/tests/lane_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;

// Checks the conversions first as plain functions, then the panels on a live control with an
// evaluation of the standard gel. The panel tests work by one pattern: activate the panel with the
// evaluation, set a widget, call its handler directly, then read the finder or the lane list to
// see what was written. The finders belong to the evaluation, so the panels share them, and a
// value set on a finder before activation is what the panel then shows. Several expectations are
// raw mode bits, because the lane finder packs its choices into one mode word.
TEST(LanePanels, LevelsByIndexAndIndexByLevel)
{
    const struct
    {
        int index;
        short level;
    } levels[] = {{-1, 0}, {0, 0}, {3, 3}, {4, 5}, {6, 13}, {10, 89}, {11, 144}, {12, 144}};
    for (const auto& c : levels)
        EXPECT_EQ(LevelSteps::Level(c.index), c.level) << c.index;
    // The way back takes the step at or below a level: 20 lies between 13 (index 6) and 21 (index
    // 7) and gives 6. It stops at 10, so 144 does not return to the 11 that produced it, and -1
    // stays -1.
    const struct
    {
        int level, index;
    } indices[] = {{0, 0}, {4, 3}, {13, 6}, {20, 6}, {21, 7}, {89, 10}, {144, 10}, {-1, -1}};
    for (const auto& c : indices)
        EXPECT_EQ(LevelSteps::Index(c.level), c.index) << c.level;
}

TEST(LanePanels, AnEnteredWidthGivesTheHalfWidth)
{
    // The centre pixel is taken off before halving: (10 - 1) / 2 = 4.5. A fraction is rounded to
    // whole pixels first, so 10.6 counts as 11 and gives 5, and a negative entry ends at 0.
    EXPECT_DOUBLE_EQ(PnlLaneXM::HalfWidthOfEntry(10), 4.5);
    EXPECT_DOUBLE_EQ(PnlLaneXM::HalfWidthOfEntry(11), 5);
    EXPECT_DOUBLE_EQ(PnlLaneXM::HalfWidthOfEntry(10.6), 5);
    EXPECT_DOUBLE_EQ(PnlLaneXM::HalfWidthOfEntry(-3), 0);
}

// Builds the control, its evaluation and the selected gel lanes anew for each test; activating the
// panels is left to the tests, as some prepare the finder first.
class PanelTest : public LaneTest
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
        control->CreateControl();
        // The control must exist by now: it creates the evaluation's missing parts and initialises
        // and activates it.
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
        AddGelLanes(data);
        CtlPanelList& panels = control->GetPanelList();
        // Checked before the panels are fetched by position; the casts below also pin their order
        // as lane, baseline, band.
        ASSERT_EQ(panels.GetCount(), 3);
        lane = dynamic_cast<PnlLaneXM*>(panels.GetPanel(0));
        base = dynamic_cast<PnlBaseZD*>(panels.GetPanel(1));
        peak = dynamic_cast<PnlPeakZD*>(panels.GetPanel(2));
        ASSERT_NE(lane, nullptr);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(peak, nullptr);
        ASSERT_EQ(control->GetLanePanel(), lane);
    }
    void TearDown() override
    {
        // GoogleTest runs this even when an assertion in SetUp failed, hence the null check.
        if (control) control->DestroyControl();
    }
    LaneControl* control = nullptr;
    XData* data = nullptr;
    PnlLaneXM* lane = nullptr;
    PnlBaseZD* base = nullptr;
    PnlPeakZD* peak = nullptr;
};

TEST_F(PanelTest, TheLanePanelTurnsTheProfileOnAndChangesTheDirectionUndoably)
{
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    ASSERT_NE(finder, nullptr);
    // Both bits are cleared first, so that finding them set afterwards proves that the activation
    // did it.
    finder->SetMode(finder->GetMode() & ~0x18);
    lane->ActivateData(data);
    EXPECT_EQ(finder->GetMode() & 0x18, 0x18) << "show profile and show drag on activation";
    EXPECT_EQ(lane->GetPreview()->GetData(), Lanes(data));
    EXPECT_EQ(lane->GetDirectionList()->GetSelectEntryPos(), 0) << "arbitrary";

    lane->GetDirectionList()->SelectEntryPos(2);
    (void)lane->DirectionHdl(lane->GetDirectionList());
    // The direction sits in the bits 0xF00 as the entry's position: entry 2 reads 0x200, and 0
    // after the undo is the arbitrary entry again.
    EXPECT_EQ(finder->GetMode() & 0xF00, 0x200);
    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_TRUE(undo.CanUndo());
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change Lane Search Mode");
    undo.Undo();
    EXPECT_EQ(finder->GetMode() & 0xF00, 0);

    lane->GetExpandBox()->Check(true);
    (void)lane->ExpandHdl(lane->GetExpandBox());
    // One box sets two bits together, 0x20 and 0x4.
    EXPECT_EQ(finder->GetMode() & 0x24, 0x24);
    lane->GetSearchDirectionList()->SelectEntryPos(0);
    (void)lane->SearchDirectionHdl(lane->GetSearchDirectionList());
    // Unlike the direction list, the first entry here is not zero: position 0 is stored as 0x1000.
    EXPECT_EQ(finder->GetMode() & 0x7000, 0x1000);

    auto xm = std::dynamic_pointer_cast<LaneSearchInfo_XM>(finder);
    ASSERT_NE(xm, nullptr);
    lane->GetSensitivityList()->SelectEntryPos(2);
    (void)lane->SensitivityHdl(lane->GetSensitivityList());
    EXPECT_EQ(xm->GetSensitivity(), 2);
    lane->GetIntegrationList()->SelectEntryPos(1);
    (void)lane->IntegrationHdl(lane->GetIntegrationList());
    // The integration choice goes to the lane list, not the finder, and the work mode is not the
    // entry's position: entry 1 gives 6.
    EXPECT_EQ(Lanes(data)->GetLanes().GetWorkMode(), 6);
}

TEST_F(PanelTest, TheWidthFieldShowsTheLaneWidthAndADraggedWidth)
{
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    // Set before the activation, which fills the field: 2 * 7 + 1 = 15. ShowHalfWidth below goes
    // by the same sum, 2 * 4.5 + 1 = 10, the reverse of HalfWidthOfEntry.
    finder->SetHalfLaneWidthPixel(7);
    lane->ActivateData(data);
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(*lane->GetWidthField()), 15) << "2b + 1 pixels";
    lane->ShowHalfWidth(4.5);
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(*lane->GetWidthField()), 10);
}

TEST_F(PanelTest, ADraggedLaneShowsTheProfileUnderIt)
{
    lane->ActivateData(data);
    LineLaneRegion down(SV::T_POINT<int32_t>(30, 5), SV::T_POINT<int32_t>(30, 195), 5, 0,
                        LANE_POLYGON);
    lane->ShowDragProfile(*Image(data), down);
    const LaneViewWindow* preview = lane->GetPreview();
    ASSERT_TRUE(preview->IsDragShown());
    const std::vector<double>& samples = preview->GetDragSamples();
    // Fatal on purpose: the search for the maximum below needs samples to point into.
    ASSERT_GT(samples.size(), 150u);
    // The brighter band of lane 1 lies at y 120, 115 samples down the lane.
    const auto top = std::max_element(samples.begin(), samples.end()) - samples.begin();
    EXPECT_NEAR(double(top), 115.0, 4.0);
    lane->RepaintPreview();
    EXPECT_FALSE(preview->IsDragShown()) << "the lanes' profiles again";

    // A lane as the editor drags it: its end moved after it was made short.
    LineLaneOverlayData dragged(LineLaneRegion(SV::T_POINT<int32_t>(30, 5),
                                               SV::T_POINT<int32_t>(30, 6), 5, 0, LANE_POLYGON),
                                nullptr, "");
    // The region began one pixel long; a length kept from then would give only a few samples
    // instead of the more than 150 expected.
    dragged.SetEdge(1, SV::T_POINT<int32_t>(30, 195));
    lane->ShowDragProfile(*Image(data), dragged.GetLineLaneRegion());
    ASSERT_TRUE(preview->IsDragShown());
    EXPECT_GT(preview->GetDragSamples().size(), 150u) << "the whole dragged length";
}

TEST_F(PanelTest, TheBaselineAndBandPanelsWriteLevelsByIndex)
{
    base->ActivateData(data);
    peak->ActivateData(data);
    auto baseFinder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    auto peakFinder = std::dynamic_pointer_cast<PeakSearchInfo_ZD>(LaneAccess::GetPeakFinder(data));
    ASSERT_NE(baseFinder, nullptr);
    ASSERT_NE(peakFinder, nullptr);
    base->GetLevelField()->SetValue(6);
    (void)base->FieldHdl(nullptr);
    // The field holds an index and the finder the level, so 6 is stored as 13. Reading 6 again
    // afterwards shows that the refresh converts back instead of showing 13.
    EXPECT_EQ(baseFinder->GetSearchLevel(), 13);
    EXPECT_EQ(base->GetLevelField()->GetValue(), 6) << "shown again by index";
    peak->GetLevelField()->SetValue(7);
    (void)peak->FieldHdl(nullptr);
    EXPECT_EQ(peakFinder->GetSearchLevel(), 21);

    peak->GetOverlapList()->SelectEntryPos(2);
    (void)peak->OverlapHdl(peak->GetOverlapList());
    EXPECT_EQ(peakFinder->GetManualMode(), 3) << "warn overlap";
    peak->GetPositionList()->SelectEntryPos(1);
    (void)peak->PositionHdl(peak->GetPositionList());
    EXPECT_EQ(Lanes(data)->GetLanes().GetPeakMode(), 1) << "by barycenter";

    // The apply boxes of both panels write to the lane finder's mode, not to their own finders:
    // bit 0x1 from the baseline panel, 0x2 from the band panel.
    const std::shared_ptr<LaneSearchInfo> finder = LaneAccess::GetLaneFinder(data);
    base->GetApplyBox()->Check(true);
    (void)base->ApplyHdl(base->GetApplyBox());
    EXPECT_TRUE(finder->GetMode() & 0x1);
    peak->GetApplyBox()->Check(true);
    (void)peak->ApplyHdl(peak->GetApplyBox());
    EXPECT_TRUE(finder->GetMode() & 0x2);
}

TEST_F(PanelTest, WithoutAnEvaluationThePanelsChangeNothing)
{
    lane->ActivateData(nullptr);
    base->ActivateData(nullptr);
    EXPECT_EQ(lane->GetPreview()->GetData(), nullptr);
    EXPECT_EQ(lane->DirectionHdl(lane->GetDirectionList()), 1);
    EXPECT_EQ(base->FieldHdl(nullptr), 0);
    // The lanes added in SetUp are undo steps themselves, so CanUndo alone would prove nothing;
    // the newest step's name is compared as well.
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo() &&
                 data->GetUndoBuffer().GetUndoGUIName().StdString() == "Change Lane Search Mode");
}

} // namespace VEXA_UNITY_ID
} // namespace
