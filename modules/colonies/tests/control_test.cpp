// The colony counting control with its four panels on an evaluation: what
// each panel offers before and after a search area and colonies exist, the
// detection settings entered in the image's units, the disjoin gap, and
// the messages the control answers.
#include "base/string_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/numeric_ctl.h"
#include "modules/colonies/colony_control.h"
#include "modules/colonies/colony_mouse_commands.h"
#include "modules/colonies/colony_panels.h"
#include "modules/colonies/tests/colony_test_util.h"
#include "platform/sv/button.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/test_support.h"

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

// Adds to the colony application of the base a colony control in a window of its own and one
// evaluation made active in it. The tests change the colony data or a panel's field, then read
// what the panels offer or what was stored.
class ControlTest : public ColonyTest
{
protected:
    // The base has already built the application and the document, so the control can join the
    // application's list at once. The evaluation comes last, since activating it needs a control
    // that has its parent window.
    ControlTest()
    {
        parent = std::make_unique<SV::Window>(nullptr);
        control = new CtlColony(DynamicLibrary(), "vxcol510test", "Colony Counting Control");
        app.GetXCtlList()->Append(control);
        control->Acquire(parent.get());
        // The levels run from 100 at the top left to 100 + 119 + 99 = 318 at the bottom right.
        data = Open(WritePlate("p.tif", 120, 100, [](int x, int y) { return 100 + x + y; }));
        colonies = Colonies(data);
        control->ActivateData(data);
    }
    // This body runs before the members go and before the base destructor deletes the evaluations.
    // The control therefore lets go of the data while it still exists, and terminates while its
    // parent window is still there.
    ~ControlTest() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
    }
    // Gives null when the panel at the index is of another type. Only the first test checks for
    // that; the others use the result directly, so a changed panel order shows up there first.
    template <class Panel> Panel* Get(int i) const
    {
        return dynamic_cast<Panel*>(control->GetPanelList().GetPanel(i));
    }
    SearchAreaCreatePanel* Area() const { return Get<SearchAreaCreatePanel>(0); }
    ColonyDetectionPanel* Detection() const { return Get<ColonyDetectionPanel>(1); }
    ColonyEditPanel* Editing() const { return Get<ColonyEditPanel>(2); }
    SegmentLabelingPanel* Labels() const { return Get<SegmentLabelingPanel>(3); }
    // Whether every item of a tool box is enabled.
    static bool Offered(const SV::ToolBox* box)
    {
        // A box without items counts as not offered, otherwise the loop would leave the answer
        // true with nothing checked. Items with id 0 are passed over, so their state has no say.
        bool all = box->GetItemCount() > 0;
        for (uint16_t i = 0; i < box->GetItemCount(); ++i)
            if (const uint16_t id = box->GetItemId(i)) all = all && box->IsItemEnabled(id);
        return all;
    }
    // The tests call this after changing the colony data directly, before they read the state of
    // the panels.
    void Update() { control->GetPanelList().UpdateAll(); }
    // Enters a colony as the overlay editor would, through the accept event. The flags are set
    // before the event, so the handler already sees whether it gets an example or a hand-drawn
    // colony.
    void AddColony(uint32_t flags, const LRect& r)
    {
        auto e = std::make_shared<EllipseOverlay>(false);
        Place(*e, r);
        e->SetFlag(flags, true);
        OverlayEvent accept(e, OVREVT_ACCEPT, 0);
        EXPECT_EQ(colonies->ColonyEventHdl(&accept), 1);
    }

    // Declared here and not in the destructor's reach by accident: as a member it outlives the
    // destructor body, in which the control is terminated.
    std::unique_ptr<SV::Window> parent;
    CtlColony* control = nullptr;
    XData* data = nullptr;
    ColonyDocData* colonies = nullptr;
};

TEST_F(ControlTest, FourPanelsWithTheirToolsOfferWhatTheEvaluationAllows)
{
    ASSERT_EQ(control->GetPanelList().GetCount(), 4);
    ASSERT_TRUE(Area() && Detection() && Editing() && Labels());
    EXPECT_EQ(control->XId(), 144);
    const SV::ToolBox* tools = Area()->GetToolBox();
    std::vector<uint16_t> ids;
    // Collects the ids in the order of the box, so the comparison below fixes the order of the
    // tools too: the circular dish, 2012, stands before 2011.
    for (uint16_t i = 0; i < tools->GetItemCount(); ++i)
        if (tools->GetItemId(i)) ids.push_back(tools->GetItemId(i));
    EXPECT_EQ(ids, (std::vector<uint16_t>{2012, 2011, 2013, 2014}));
    EXPECT_EQ(tools->GetItemText(2012).StdString(), "Edit Circular Petri Dich");

    // Without a search area: only the search area can be drawn.
    Update();
    EXPECT_TRUE(Offered(Area()->GetToolBox()));
    EXPECT_FALSE(Detection()->GetDetect()->IsEnabled());
    EXPECT_FALSE(Offered(Detection()->GetSimple()->example));
    EXPECT_FALSE(Offered(Editing()->GetColonyTools()));

    // Scale 80 and offset 5 put plate coordinate 0 at pixel 5 and coordinate 1 at pixel 85.
    LayArea(data, PlacedPlate<MicrotiterSearchArea24>(80, 5, 5), "Micro Titer 24");
    Update();
    EXPECT_FALSE(Offered(Area()->GetToolBox())) << "one search area";
    EXPECT_TRUE(Detection()->GetDetect()->IsEnabled());
    EXPECT_TRUE(Offered(Detection()->GetSimple()->example));
    EXPECT_TRUE(Offered(Detection()->GetSimple()->bkg));
    EXPECT_FALSE(Offered(Editing()->GetColonyTools())) << "no colonies yet";

    // An example colony is in the list but must not switch the editing tools on; the hand-drawn
    // one added afterwards does.
    AddColony(COLONY_FLAG_EXAMPLE, LRect(10, 10, 20, 20));
    Update();
    EXPECT_FALSE(Offered(Editing()->GetColonyTools())) << "example colonies only";
    EXPECT_FALSE(Editing()->GetGapField()->IsEnabled());
    AddColony(COLONY_FLAG_HAND_DRAWN, LRect(40, 10, 50, 20));
    Update();
    EXPECT_TRUE(Offered(Editing()->GetColonyTools()));
    EXPECT_TRUE(Offered(Editing()->GetDisjoinTools()));
    EXPECT_TRUE(Editing()->GetGapField()->IsEnabled());

    // Without colony part every panel is off.
    control->ActivateData(nullptr);
    // No update is called here: taking the data away must switch the panels off by itself.
    EXPECT_FALSE(Offered(Area()->GetToolBox()));
    EXPECT_FALSE(Detection()->GetDetect()->IsEnabled());
    EXPECT_FALSE(Offered(Editing()->GetColonyTools()));
}

TEST_F(ControlTest, SizesAreEnteredInTheImagesAreaUnitAndStoredInPixels)
{
    Image(data)->SetViewResolution(ResUnit(XUNIT_MM, 0.1, 0.1));
    // The sizes expected below rest on this factor: a pixel of 0.1 by 0.1 mm covers 0.01 mm², so
    // 40 mm² are 4000 pixels. The check keeps a changed unit conversion from looking like a fault
    // of the panel.
    ASSERT_DOUBLE_EQ(XUnit::GetFactor(XUNIT_MM, 0.1), 0.1);
    LayArea(data, Dish(60, 50, 45), "Circular Petri Dish");
    Update();
    ColonyDetectionPanel::AdvancedWindow* a = Detection()->GetAdvanced();
    // The field holds a whole number that includes its decimals, so with two digits 0.5 would be
    // entered as 50. Asking the field for its digits keeps the test independent of how many it
    // shows.
    const auto set = [](NumericField2* field, double value) {
        field->SetValue(DoubleToLong(value, field->GetDecimalDigits()));
    };
    set(a->maxSize, 40.0);
    set(a->minSize, 0.5);
    EXPECT_NEAR(colonies->GetSearchParam().GetMinArea(), 50, 1e-9) << "0.5 mm² of 0.01 mm² pixels";
    EXPECT_NEAR(LongToDouble(a->minSize->GetValue(), a->minSize->GetDecimalDigits()), 0.5, 1e-9);
    EXPECT_NEAR(colonies->GetSearchParam().GetMaxArea(), 4000, 1e-6);

    // A minimum above the maximum: both stored, the maximum raised to twice it.
    set(a->minSize, 60.0);
    // 60 mm² / 0.01 mm² = 6000 pixels, above the stored maximum of 4000, which becomes 2 * 6000 =
    // 12000. The maximum field must show this as 120 mm² without an update from the test.
    EXPECT_NEAR(colonies->GetSearchParam().GetMinArea(), 6000, 1e-6);
    EXPECT_NEAR(colonies->GetSearchParam().GetMaxArea(), 12000, 1e-6);
    EXPECT_NEAR(LongToDouble(a->maxSize->GetValue(), a->maxSize->GetDecimalDigits()), 120, 1e-9);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Search Parameter");

    // A zero resolution factor counts as 1: the fields show pixels.
    Image(data)->SetViewResolution(ResUnit(XUNIT_MM, 0, 0));
    // The fields take up the changed resolution here; only then does the 7 entered next mean 7
    // pixels.
    Update();
    set(a->minSize, 7.0);
    EXPECT_NEAR(colonies->GetSearchParam().GetMinArea(), 7, 1e-9);

    // Reset brings the defaults, undoably.
    Detection()->GetReset()->Click();
    EXPECT_EQ(colonies->GetSearchParam().GetMinArea(), CCSearchParam().GetMinArea());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Reset Search Parameter");
}

TEST_F(ControlTest, regressionTheDetectionFieldsShowTheirWidestValuesWhole)
{
    // The "Min. Intensity" field cut its number ("6503" of 65035): the
    // fields of the Advanced page show their values whole (the intensity's
    // largest, sizes of 10,000 pixels, circularity 1), with their labels and
    // the units beside them (here "pixel" for the sizes).
    LayArea(data, Dish(60, 50, 45), "Circular Petri Dish");
    Update();
    ColonyDetectionPanel::AdvancedWindow* a = Detection()->GetAdvanced();
    // The sizes below are entered as raw field values, so 10000 means 10,000 pixels only without
    // decimals; with two digits it would be 100.
    ASSERT_EQ(a->minSize->GetDecimalDigits(), 0) << "sizes in whole pixels";
    for (NumericField2* f : {a->level, a->intensity, a->circularity})
        f->SetValue(f->GetMax());
    // The maximum goes first, so the minimum entered next does not exceed it and has no cause to
    // raise it.
    a->maxSize->SetValue(10000);
    a->minSize->SetValue(10000);
    // The picture is written only when the variable names a folder; the check below does not
    // depend on it.
    if (const char* shots = std::getenv("VEXA_FIT_SHOTS"))
        SV::TestSupport::GrabOutputToPng(*a, (std::string(shots) + "/colony-advanced.png").c_str());
    // Each finding is a failure of its own that does not stop the test, so one run reports every
    // unreadable field.
    for (const std::string& finding : SV::TestSupport::FindUnreadable(*a))
        ADD_FAILURE() << finding;
}

TEST_F(ControlTest, TheGapFieldChangesTheDisjoinGap)
{
    LayArea(data, Dish(60, 50, 45), "Circular Petri Dish");
    AddColony(COLONY_FLAG_HAND_DRAWN, LRect(40, 40, 50, 50));
    // The gap field is enabled only once a colony other than an example exists and the panels have
    // been updated.
    Update();
    Editing()->GetGapField()->SetValue(3);
    EXPECT_EQ(colonies->GetEditParam().GetGapWidth(), 3);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Intersectrion Gap");
    data->GetUndoBuffer().Undo();
    // The undo restores the stored gap; the update brings the field in line with it. The gap was
    // never changed before, so the default is expected.
    Update();
    EXPECT_EQ(Editing()->GetGapField()->GetValue(), CCEditColonyParam().GetGapWidth());
}

TEST_F(ControlTest, MoveLabelNeedsOneSelectedSegmentAndALabelMode)
{
    LayArea(data, PlacedPlate<MicrotiterSearchArea24>(80, 5, 5), "Micro Titer 24");
    colonies->SetLabelMode(1);
    // Clears any selection left from laying the area, so that exactly one segment is selected
    // after the next step.
    colonies->UnselectSearchArea();
    SegmentList& segments = colonies->GetSearchArea().GetSegments();
    segments.At(0).Select(true);
    Update();
    const SV::PushButton* move = Labels()->GetLabelPage()->moveLabel;
    EXPECT_TRUE(move->IsEnabled());
    // The index of the button in the list is the label mode itself: 1 here, 0 at the end.
    EXPECT_TRUE(Labels()->GetLabelPage()->modes[1]->IsChecked());
    segments.At(1).Select(true);
    Update();
    EXPECT_FALSE(move->IsEnabled()) << "two segments selected";
    segments.At(1).Select(false);
    colonies->SetLabelMode(0);
    Update();
    EXPECT_FALSE(move->IsEnabled()) << "no labels";
    EXPECT_TRUE(Labels()->GetLabelPage()->modes[0]->IsChecked());
}

TEST_F(ControlTest, ThePanelsFollowTheMessagesOfTheImageTheTableAndTheAuditTrail)
{
    struct Case
    {
        short sender;
        int message;
        XParam answer;
    };
    // The answer depends on the pair, not on the sender or the message alone: message 8 is
    // answered with 1 from 44 and 51, while 44 gives 0 for message 2, which 10 answers with 1.
    const Case cases[] = {{10, 2, 1}, {44, 1, 1}, {44, 3, 1}, {44, 8, 1},
                          {51, 8, 1}, {44, 2, 0}, {10, 1, 0}, {51, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.message, 0, data), c.answer)
            << c.sender << ", " << c.message;
    // (44, 8) brings the panels up to date, (44, 2) does not.
    LayArea(data, Dish(60, 50, 45), "Circular Petri Dish");
    // Switches the tools on by hand although a search area exists, a state an update would not
    // leave. If they are still on, no update ran; if they are off, one did.
    ColonyPanel::EnableBox(Area()->GetToolBox(), true);
    (void)control->ReceiveMessage(44, 2, 0, data);
    EXPECT_TRUE(Offered(Area()->GetToolBox()));
    (void)control->ReceiveMessage(44, 8, 0, data);
    EXPECT_FALSE(Offered(Area()->GetToolBox()));

    for (unsigned short mode : {2011, 2012, 2013, 2014, 2018, 2020, 2023, 2027, 2028, 2029, 2033})
        EXPECT_TRUE(CtlColony::IsColonyMode(mode)) << mode;
    // These lie at the edges of the accepted modes: 2010 and 2015 enclose 2011 to 2014, 2019 falls
    // between 2018 and 2020, and 2030 follows 2029.
    for (unsigned short mode : {0, 2010, 2015, 2019, 2030})
        EXPECT_FALSE(CtlColony::IsColonyMode(mode)) << mode;
}

} // namespace VEXA_UNITY_ID
} // namespace
