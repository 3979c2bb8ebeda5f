// The panels of the TLC and crystallography lane controls: the panel list
// with its options view, the lane panels' direction choices (undoable in
// the TLC panel, direct in the crystallography one), the background,
// band, options and read-out panels.
#include "framework/panels/ctl_panel_list.h"
#include "graphtable/documents/region_info_line.h"
#include "gui/numeric_ctl.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_option_panels.h"
#include "modules/lane-control/lane_panels.h"
#include "modules/lane-control/tests/lane_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;

// FlagsOf is static and works on plain numbers, so this test needs neither a control nor data.
TEST(TlcLanePanels, TheDirectionChoicesRebuildTheFlagField)
{
    const struct
    {
        int entry;
        bool expand, fixed;
        // The bits expected on top of those that are kept. The same entry means different
        // directions in the two panels: entry 1 gives 0x4400 for TLC but 0x1100 for
        // crystallography.
        int32_t tlc, cry;
    } cases[] = {
        {0, false, false, 0x0, 0x0},       {1, false, false, 0x4400, 0x1100},
        {2, false, false, 0x1100, 0x2200}, {3, false, false, 0x2200, 0x4400},
        {0, true, false, 0x24, 0x24},      {2, true, true, 0x11124, 0x2224},
    };
    // Bits outside 0x7F24 and 0x10000 stay; the old direction bits go.
    const int32_t old = 0x10000 | 0x8000 | 0x2200 | 0x18 | 0x3;
    // The old value is 0x1A21B. Without 0x10000 and the bits of 0x7F24 it leaves 0x801B, the part
    // common to all cases. The last case adds 0x10000 for the fixed count, 0x1100 for the
    // direction and 0x24 for expand, which makes 0x1913F in the TLC panel.
    for (const auto& c : cases) {
        EXPECT_EQ(PnlLaneTlc::FlagsOf(old, c.entry, c.expand, c.fixed), 0x801B | c.tlc) << c.entry;
        // The crystallography panel takes no fixed count, so bit 0x10000, which is set in the old
        // value, has to be gone in each case.
        EXPECT_EQ(PnlLaneCry::FlagsOf(old, c.entry, c.expand), 0x801B | (c.cry & ~0x10000))
            << c.entry;
    }
}

// Shared by the tests of both control kinds. A test calls Make with its kind before anything else,
// since the control, the plate and the data are null until then.
class QrvPanelTest : public LaneTest
{
protected:
    // The lanes are added before the data are activated, so the panels meet data that already have
    // lanes.
    void Make(LaneControl::Kind kind)
    {
        SV::TestSupport::EnsureApplication();
        // The plate goes into the application's list and the fixture does not delete it. The plain
        // pointer is kept so that a test can switch the plate's direction on and off.
        plate = new lanetest::PlateStandIn;
        app.GetXExtList()->Append(plate);
        control = AddControl(kind);
        parent = std::make_unique<SV::Window>(nullptr);
        control->Acquire(parent.get());
        data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
        AddGelLanes(data);
        control->ActivateData(data);
    }
    // The control was acquired for the parent window, so it is terminated while that window still
    // exists. The null check covers a test that ended before the control was made.
    void TearDown() override
    {
        if (control) control->Terminate();
        parent.reset();
    }
    // Gives null when the panel at this index has another type, so one check covers both the place
    // and the type of a panel.
    template <class T> T* Panel(int index)
    {
        return dynamic_cast<T*>(control->GetPanelList().GetPanel(index));
    }
    // Returns an empty text when there is nothing to undo, so the buffer is asked for a name only
    // if it has one.
    std::string UndoName() const
    {
        UndoBuffer& undo = data->GetUndoBuffer();
        return undo.CanUndo() ? undo.GetUndoGUIName().StdString() : std::string();
    }
    std::unique_ptr<SV::Window> parent;
    lanetest::PlateStandIn* plate = nullptr;
    LaneControl* control = nullptr;
    XData* data = nullptr;
};

TEST_F(QrvPanelTest, TheTlcControlShowsItsPanelsAndSwitchesToTheOptionsView)
{
    Make(LaneControl::KIND_TLC);
    CtlPanelList& panels = control->GetPanelList();
    ASSERT_EQ(panels.GetCount(), 8);
    EXPECT_NE(Panel<PnlShowOptions>(0), nullptr);
    EXPECT_NE(Panel<PnlLaneTlc>(1), nullptr);
    EXPECT_NE(Panel<PnlBkgQRV>(2), nullptr);
    EXPECT_NE(Panel<PnlPeakQRV>(3), nullptr);
    EXPECT_NE(Panel<PnlPeakInfo>(4), nullptr);
    EXPECT_NE(Panel<PnlLaneOptions>(5), nullptr);
    EXPECT_NE(Panel<PnlPeakOptions>(6), nullptr);
    EXPECT_NE(Panel<PnlCloseOptions>(7), nullptr);
    EXPECT_EQ(control->GetLanePanel(), Panel<PnlLaneTlc>(1));
    // The separators belong to the normal view and are hidden together with panels 0 to 4.
    ASSERT_EQ(control->GetSeparators().size(), 5u);
    for (SV::Window* separator : control->GetSeparators())
        ASSERT_NE(separator, nullptr);
    for (int i = 5; i < 8; ++i)
        EXPECT_FALSE(panels.GetPanel(i)->IsVisible()) << i;

    // The options panels stand one under the other where panel 0 begins.
    EXPECT_EQ(panels.GetPanel(5)->GetPosPixel(), panels.GetPanel(0)->GetPosPixel());
    // Panel 6 begins exactly where panel 5 ends, with no gap between them.
    EXPECT_EQ(panels.GetPanel(6)->GetPosPixel().Y(),
              panels.GetPanel(5)->GetPosPixel().Y() + panels.GetPanel(5)->GetSizePixel().Height());

    control->ShowOptionsView();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(panels.GetPanel(i)->IsVisible()) << i;
    for (SV::Window* separator : control->GetSeparators())
        EXPECT_FALSE(separator->IsVisible());
    for (int i = 5; i < 8; ++i)
        EXPECT_TRUE(panels.GetPanel(i)->IsVisible()) << i;
    control->ShowNormalView();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(panels.GetPanel(i)->IsVisible()) << i;
    for (int i = 5; i < 8; ++i)
        EXPECT_FALSE(panels.GetPanel(i)->IsVisible()) << i;
}

TEST_F(QrvPanelTest, OkOfTheOptionsViewSetsTheOptionsAsOneUndoStep)
{
    Make(LaneControl::KIND_TLC);
    auto* lanes = Panel<PnlLaneOptions>(5);
    auto* bands = Panel<PnlPeakOptions>(6);
    ASSERT_NE(lanes, nullptr);
    ASSERT_NE(bands, nullptr);
    const auto finder = LaneAccess::GetLaneFinder(data);
    const auto peaks =
        std::dynamic_pointer_cast<PeakSearchInfo_QRV>(LaneAccess::GetPeakFinder(data));
    const int32_t before = finder->GetMode();
    // Bit 0x10 has to be set at the start, because unchecking the dragging box below is expected
    // to clear exactly this bit.
    ASSERT_EQ(before & 0x18, 0x18);
    control->ShowOptionsView();
    EXPECT_TRUE(lanes->GetAfterSettingBox()->IsChecked());
    EXPECT_EQ(bands->GetOverlapList()->GetSelectEntryPos(), 0) << "allow overlap";

    // The entries follow the integration modes from 5 on: entry 0 is 5, entry 1 is 6 and entry 2
    // is 7.
    lanes->GetIntegrationList()->SelectEntryPos(2);
    lanes->GetWhileDraggingBox()->Check(false);
    // Here the position is not the mode: entry 0 stands for overlap mode 0, but entry 2 for mode
    // 3.
    bands->GetOverlapList()->SelectEntryPos(2);
    // Closing with OK reads both options panels and writes their values. ShowNormalView, used
    // further down for Cancel, leaves the view without writing.
    control->CloseOptions();
    EXPECT_FALSE(control->IsOptionsView());
    EXPECT_EQ(List(data).GetWorkMode(), 7) << "optical density";
    EXPECT_EQ(finder->GetMode(), before & ~0x10);
    EXPECT_EQ(peaks->GetManualMode(), 3) << "warn overlap";
    EXPECT_EQ(UndoName(), "Set Lane and Peak Determinition Options");
    // A single undo has to restore the integration mode, the lane flags and the overlap mode,
    // which shows that they were set as one step.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(List(data).GetWorkMode(), 5);
    EXPECT_EQ(finder->GetMode(), before);
    EXPECT_EQ(peaks->GetManualMode(), 0);

    // Cancel leaves everything as it is.
    control->ShowOptionsView();
    lanes->GetIntegrationList()->SelectEntryPos(1);
    control->ShowNormalView();
    EXPECT_EQ(List(data).GetWorkMode(), 5);
}

TEST_F(QrvPanelTest, TheTlcLanePanelFollowsThePlateAndChangesUndoably)
{
    Make(LaneControl::KIND_TLC);
    auto* panel = Panel<PnlLaneTlc>(1);
    ASSERT_NE(panel, nullptr);
    const auto finder =
        std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
    // Clears the direction bits 0x7F00 and sets 0x4400, which is entry 1 of the TLC list. This
    // goes past the panel, so the data are activated again to make it read the finder.
    finder->SetMode((finder->GetMode() & ~0x7F00) | 0x4400);
    panel->ActivateData(data);
    EXPECT_EQ(panel->GetDirectionList()->GetEntryCount(), 4) << "no plate: all four";
    EXPECT_EQ(panel->GetDirectionList()->GetSelectEntryPos(), 1) << "run direction";
    // A plate that has a direction leaves two entries to choose from, and the run direction must
    // stay selected when the list is refilled.
    plate->hasDirection = true;
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetDirectionList()->GetEntryCount(), 2);
    EXPECT_EQ(panel->GetDirectionList()->GetSelectEntryPos(), 1);
    plate->hasDirection = false;
    panel->UpdatePanel();
    // Has to hold before the test goes on, because entry 3 is read and selected below.
    ASSERT_EQ(panel->GetDirectionList()->GetEntryCount(), 4);
    EXPECT_EQ(panel->GetDirectionList()->GetEntry(3).StdString(), "vertical");

    // Selecting an entry in code changes the list alone. The test then calls the handler itself,
    // as it does for the fields below.
    panel->GetDirectionList()->SelectEntryPos(3);
    (void)panel->ApplyHdl(panel->GetDirectionList());
    EXPECT_EQ(finder->GetMode() & 0x7F00, 0x2200);
    EXPECT_EQ(UndoName(), "Change Lane Search Parameter");
    // Entry 0 of the count mode list is the fixed number. The handler reads this list and the
    // count field together, so one undo takes back both the bit and the number 4.
    panel->GetCountModeList()->SelectEntryPos(0);
    panel->GetCountField()->SetValue(4);
    (void)panel->ApplyHdl(panel->GetCountField());
    EXPECT_TRUE(finder->GetMode() & 0x10000) << "fixed number of lanes";
    EXPECT_EQ(finder->GetNumberOfLanes(), 4);
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(finder->GetMode() & 0x10000);
    EXPECT_EQ(finder->GetNumberOfLanes(), 1);

    // The width entry gives the unrounded half width.
    EXPECT_DOUBLE_EQ(PnlLaneTlc::HalfWidthOfEntry(10), 4.5);
    // Half the width without its middle pixel: (10 - 1) / 2 = 4.5 and (10.4 - 1) / 2 = 4.7. An
    // entry of 0.5 would give -0.25 and is held at 0.
    EXPECT_DOUBLE_EQ(PnlLaneTlc::HalfWidthOfEntry(10.4), 4.7);
    EXPECT_DOUBLE_EQ(PnlLaneTlc::HalfWidthOfEntry(0.5), 0);
}

TEST_F(QrvPanelTest, TheCrystallographyLanePanelWritesTheFinderDirectly)
{
    Make(LaneControl::KIND_CRY);
    auto* panel = Panel<PnlLaneCry>(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPreview()->GetData(), Lanes(data));
    const auto finder = LaneAccess::GetLaneFinder(data);
    // The name and the depth are read before the choice, since preparing the data may already have
    // left undo entries.
    const std::string before = UndoName();
    const size_t depth = data->GetUndoBuffer().PastSize();
    panel->GetDirectionList()->SelectEntryPos(2);
    (void)panel->ApplyHdl(panel->GetDirectionList());
    // The vertical direction is entry 2 in this panel and entry 3 in the TLC one, with the same
    // bits 0x2200.
    EXPECT_EQ(finder->GetMode() & 0x7F00, 0x2200) << "vertical";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), depth) << "no undo entry";
    EXPECT_EQ(UndoName(), before);
    // The way back from the half width to the field: 2 * 4.5 + 1 = 10.
    panel->ShowHalfWidth(4.5);
    EXPECT_EQ(panel->GetWidthField()->GetValue(), 10);
}

TEST_F(QrvPanelTest, TheBackgroundPanelSwitchesMethodAndSubPanels)
{
    Make(LaneControl::KIND_TLC);
    auto* panel = Panel<PnlBkgQRV>(2);
    ASSERT_NE(panel, nullptr);
    // Entry 0 of the method list is background mode 1 and entry 1 is mode 2, so position and mode
    // differ by one.
    EXPECT_EQ(panel->GetMethodList()->GetSelectEntryPos(), 0);
    EXPECT_TRUE(panel->GetBase()->IsVisible());
    EXPECT_FALSE(panel->GetRegions()->IsVisible());

    // The level field holds the finder's level itself.
    auto finder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    panel->GetBase()->level->SetValue(6);
    (void)panel->FieldHdl(nullptr);
    EXPECT_EQ(finder->GetSearchLevel(), 6);

    panel->GetMethodList()->SelectEntryPos(1);
    (void)panel->MethodHdl(panel->GetMethodList());
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 2);
    EXPECT_EQ(UndoName(), "Change Background Method");
    EXPECT_FALSE(panel->GetBase()->IsVisible());
    EXPECT_TRUE(panel->GetRegions()->IsVisible());
    // The regions' hint, shown only now, is whole (the panels' fit check
    // sees only what a panel shows when it is built).
    if (const char* shot = std::getenv("VEXA_BKG_PANEL_SHOT"))
        SV::TestSupport::GrabToPng(*panel, shot);
    // Each finding is added as a failure of its own, so one run reports them all.
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*panel))
        ADD_FAILURE() << "with background regions: " << finding;
    data->GetUndoBuffer().Undo();
    // The undo changes the data, and the panel is then told to read them again before its
    // sub-panels are checked.
    panel->UpdatePanel();
    EXPECT_EQ(Lanes(data)->GetBkgMode(), 1);
    EXPECT_TRUE(panel->GetBase()->IsVisible());
}

TEST_F(QrvPanelTest, TheBandPanelKeepsTheBandWidthItShowsAndSetsTheOverlapUndoably)
{
    Make(LaneControl::KIND_TLC);
    auto* panel = Panel<PnlPeakQRV>(3);
    ASSERT_NE(panel, nullptr);
    auto finder = std::dynamic_pointer_cast<PeakSearchInfo_QRV>(LaneAccess::GetPeakFinder(data));
    // 2w = 6.2: shown as trunc(6.95) = 6.
    finder->SetFwhmForSmoothing(3.1);
    // The factor starts at 1 so that the 3 entered below is a real change.
    finder->SetFactorForDeletingMinima(1.0);
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetWidthField()->GetValue(), 6);
    panel->GetSensitivityField()->SetValue(3);
    (void)panel->FieldHdl(nullptr);
    EXPECT_EQ(finder->GetFactorForDeletingMinima(), 3);
    // The field shows 6, so (6 - 0.75) / 2 = 2.625 replaces the 3.1. It shows as trunc(5.25 +
    // 0.75) = 6 again, so the user sees no difference in the width.
    EXPECT_DOUBLE_EQ(finder->GetFwhmForSmoothing(), (6 - 0.75) / 2)
        << "the shown width is the one compared and written";
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(finder->GetFactorForDeletingMinima(), 1);

    // The argument is the id of a menu item, not the overlap mode: 4504 sets mode 3 and returns 1.
    // An id that is not in the menu returns 0.
    EXPECT_EQ(panel->ChooseOverlap(4504), 1);
    EXPECT_EQ(finder->GetManualMode(), 3) << "warn overlap";
    EXPECT_EQ(UndoName(), "Change Manual Peak Search Mode");
    EXPECT_EQ(panel->ChooseOverlap(1), 0) << "no such item";
}

TEST_F(QrvPanelTest, TheReadOutShowsTheOneSelectedBand)
{
    Make(LaneControl::KIND_TLC);
    auto* panel = Panel<PnlPeakInfo>(4);
    ASSERT_NE(panel, nullptr);
    control->LoadConfig(*data, 120);
    EXPECT_EQ(control->GetColumnSelection(), (std::vector<uint16_t>{2, 9, 30, 16395}));
    // Two selected lanes: no row.
    EXPECT_EQ(panel->SelectedRow(), -1);
    // The read-out gives a row for a single selection, so all lanes are deselected first and then
    // just one is selected.
    for (const LaneList::LanePtr& lane : List(data))
        lane->SetSelected(-1, false);
    const LaneList::LanePtr& first = List(data).GetLaneAt(0);
    first->SetSelected(-1, true);
    // Bands of the gel found as the 1D control finds them.
    Lanes(data)->SetPeakSearchInfo(std::make_shared<PeakSearchInfo_ZD>(0, 0, 10));
    std::unique_ptr<PeakSearchCommand> search(PeakSearchCommand::Create(*data));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->Do());
    ImgProfile& profile = *List(data).GetLaneAt(0)->GetImgProfile(0);
    // The search must have found a band, because band 0 is selected next.
    ASSERT_GT(profile.GetPeakList().size(), 0u);
    (void)profile.PeakListRef().UnselectAll();
    (void)profile.PeakListRef().SelectRange(0, 0);
    panel->UpdatePanel();
    // Lane 0, its profile 0 and band 0 are the ones selected above.
    EXPECT_EQ(panel->SelectedRow(), PeakRowData(0, 0, 0));
    EXPECT_NE(panel->GetLine(0).GetNameText()->GetText().StdString(), std::string(14, ' '))
        << "the first column's name";
    // Returns true when the columns change. The same selection a second time is no change and
    // returns false.
    EXPECT_TRUE(panel->ApplySelection({2}));
    EXPECT_FALSE(panel->ApplySelection({2}));
    EXPECT_EQ(control->GetColumnSelection(), (std::vector<uint16_t>{2})) << "kept by the control";
}

} // namespace VEXA_UNITY_ID
} // namespace
