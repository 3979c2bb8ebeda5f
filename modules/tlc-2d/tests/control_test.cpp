// The 2D TLC control with its definition panels and overlay set-up page:
// the four panels, the second run direction offered only across the
// first, the plate and start/front fields (signed offsets) and their
// "Apply!", the sample tools, the page of the image's overlay dialog, and
// the answers to the region table.
#include "modules/tlc-2d/tests/tlc2d_test_util.h"

#include "base/string_util.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_ctl_list.h"
#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-2d/d2_tlc_overlay_setup.h"
#include "modules/tlc-2d/d2_tlc_panels.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc2dtest;

// The accessors tie a panel class to its index in the control's panel list, so the order 0 to 3 is
// a rule the control has to keep. If a panel is inserted or moved there, these indices have to
// move with it.
class TlcControl : public ControlTestOf<Tlc2DTest>
{
protected:
    RunDirectionPanel* Directions() const { return Get<RunDirectionPanel>(0); }
    D2SampleDefinitionPanel* Sample() const { return Get<D2SampleDefinitionPanel>(1); }
    D2RoiPanel* Plate() const { return Get<D2RoiPanel>(2); }
    D2StartFrontPanel* StartFront() const { return Get<D2StartFrontPanel>(3); }
    // Copies the texts in list order, so that comparing the result with a vector checks the order
    // of the entries as well as their wording.
    static std::vector<std::string> Entries(const SV::ListBox* box)
    {
        std::vector<std::string> out;
        for (uint16_t i = 0; i < box->GetEntryCount(); ++i)
            out.push_back(box->GetEntry(i).StdString());
        return out;
    }
};

TEST_F(TlcControl, FourPanelsAndTheSecondDirectionOnlyAcrossTheFirst)
{
    ASSERT_EQ(control->GetPanelList().GetCount(), 4);
    ASSERT_TRUE(Directions() && Sample() && Plate() && StartFront());
    EXPECT_EQ(control->GetRoiPanel(), Plate());
    EXPECT_EQ(control->GetStartFrontPanel(), StartFront());
    EXPECT_EQ(Entries(Directions()->GetList(0)).size(), 4u);
    Update();
    // The first run down (8): the second across it.
    EXPECT_EQ(Directions()->GetList(0)->GetSelectEntry().StdString(), "Top -> Bottom");
    EXPECT_EQ(Entries(Directions()->GetList(1)),
              (std::vector<std::string>{"Right -> Left", "Left -> Right"}));
    // "Right -> Left" is direction 1, the same partner that RunDirectionReset picks for 8 when
    // both directions are given as 8.
    EXPECT_EQ(Directions()->GetList(1)->GetSelectEntry().StdString(), "Right -> Left");

    Directions()->GetList(0)->SelectEntry(SV::String("Left -> Right"));
    // The handler is called by hand with the list that was changed. It carries the choice into the
    // evaluation, which RunDirectionGet then reads.
    Directions()->SelectHdl(Directions()->GetList(0));
    DIRECTION d1 = 0, d2 = 0;
    tlc->RunDirectionGet(d1, d2);
    EXPECT_EQ(d1, DIRECTION(2));
    // The former second direction, right to left, lies on the same axis as the new first one and
    // has to give way. Either vertical direction is accepted here: 4 runs upwards, 8 downwards.
    EXPECT_TRUE(d2 == 4 || d2 == 8) << d2;
    Update();
    EXPECT_EQ(Entries(Directions()->GetList(1)),
              (std::vector<std::string>{"Bottom -> Top", "Top -> Bottom"}));
    EXPECT_TRUE(Directions()->GetList(0)->IsEnabled());
    ASSERT_TRUE(CreateRoiCommand(*data).Do());
    // The panels are brought up to date before their state is read, since the command acts on the
    // evaluation and not on the lists.
    Update();
    EXPECT_FALSE(Directions()->GetList(0)->IsEnabled()) << "a placed plate fixes them";
    EXPECT_FALSE(Directions()->GetList(1)->IsEnabled());

    // The caller owns the returned page, hence the unique_ptr.
    std::unique_ptr<DlgPanelWindow> page(control->GetPanelWindow(parent.get(), 10, 1100));
    auto* setup = dynamic_cast<D2TlcOverlaySetup*>(page.get());
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->GetTitle()->GetText().StdString(), "2D TLC Calibration");
    // Both numbers have to match: 20 with 1100 gives no page, and neither does 10 with 1000 below.
    // The result is still wrapped, so that a page returned by mistake would be freed.
    EXPECT_EQ(std::unique_ptr<DlgPanelWindow>(control->GetPanelWindow(parent.get(), 20, 1100)),
              nullptr);
    EXPECT_EQ(std::unique_ptr<DlgPanelWindow>(control->GetPanelWindow(parent.get(), 10, 1000)),
              nullptr);
}

TEST_F(TlcControl, PlateAndStartFrontFieldsShowTheStoredValuesAndApplyThem)
{
    ASSERT_TRUE(CreateRoiCommand(*data).Do());
    ASSERT_TRUE(ChangeRoiCommand(*data, 40, 30, 120, 100, 0).Do());
    Update();
    D2RoiPanel* p = Plate();
    const std::vector<DPoint>& n = tlc->GetPlateParam()->DPoints();
    // A field showing whole pixels may be off by up to 0.5 from the stored value, which the
    // tolerance of 0.51 just admits.
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_X)), n[0].X(), 0.51);
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_Y)), n[0].Y(), 0.51);
    EXPECT_NEAR(Shown(p->GetAngle()), 0.0, 1e-9);
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_SIDE1)), 120, 0.51) << "A -- B";
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_SIDE2)), 100, 0.51) << "A -- D";
    EXPECT_EQ(p->GetUnitLabel(0)->GetText().StdString(), "pixel");

    D2StartFrontPanel* s = StartFront();
    const auto sf = tlc->GetStartFrontParam();
    EXPECT_NEAR(Shown(s->GetField(D2StartFrontPanel::FIELD_X)), sf->GetDistance1(), 0.51);
    EXPECT_NEAR(Shown(s->GetField(D2StartFrontPanel::FIELD_EF)), (sf->GetE() - sf->GetF()).Length(),
                0.51);
    // Nothing has been typed yet. "Apply!" comes on with the edits below and goes off again once
    // they are applied.
    EXPECT_FALSE(s->GetApply()->IsEnabled());
    // Offsets before corner A are negative and kept so by the fields.
    Type(s->GetField(D2StartFrontPanel::FIELD_X), -8);
    Type(s->GetField(D2StartFrontPanel::FIELD_Y), 10);
    Type(s->GetField(D2StartFrontPanel::FIELD_EF), 80);
    Type(s->GetField(D2StartFrontPanel::FIELD_GH), 60);
    EXPECT_TRUE(s->GetApply()->IsEnabled());
    s->ApplyHdl(s->GetApply());
    // Fetched again from the evaluation, so the checks hold whether applying alters the old object
    // or puts another in its place.
    const auto now = tlc->GetStartFrontParam();
    EXPECT_NEAR(now->GetDistance1(), -8, 0.75);
    EXPECT_NEAR(now->GetDistance2(), 10, 0.75);
    EXPECT_NEAR((now->GetE() - now->GetF()).Length(), 80, 0.75);
    EXPECT_NEAR((now->GetG() - now->GetH()).Length(), 60, 0.75);
    // The field is read after applying, so this covers the way back as well: an offset of -8 must
    // not lose its sign when the panel shows the stored rectangle.
    EXPECT_LT(Shown(s->GetField(D2StartFrontPanel::FIELD_X)), 0) << "shown as stored";
    EXPECT_FALSE(s->GetApply()->IsEnabled());

    // Without TLC data the fields are empty and off.
    control->ActivateData(nullptr);
    EXPECT_EQ(s->GetField(0)->GetText().Len(), 0u);
    EXPECT_FALSE(s->GetField(0)->IsEnabled());
}

TEST_F(TlcControl, SampleToolsAndTheOverlayPage)
{
    SV::ToolBox* tools = Sample()->GetTools();
    Update();
    EXPECT_TRUE(tools->IsItemEnabled(TlcSamplePanel::ITEM_SET));
    Sample()->RunItem(TlcSamplePanel::ITEM_SET);
    ASSERT_TRUE(tlc->GetPlateOverlay());
    (void)tlc->UnselectAll();
    Update();
    // An evaluation takes one plate, so the tool for placing it goes off once it exists, selected
    // or not. Deleting also needs the plate to be selected.
    EXPECT_FALSE(tools->IsItemEnabled(TlcSamplePanel::ITEM_SET));
    EXPECT_FALSE(tools->IsItemEnabled(TlcSamplePanel::ITEM_DELETE)) << "not selected";

    std::unique_ptr<DlgPanelWindow> page(control->GetPanelWindow(parent.get(), 10, 1100));
    auto* setup = dynamic_cast<D2TlcOverlaySetup*>(page.get());
    ASSERT_TRUE(setup);
    SV::Font f = tlc->GetFont();
    // The font height is kept in tenths of the size the page shows: 65 appears as 7, and the 12
    // entered below is stored as 120. The width is passed through unchanged.
    f.ChangeSize(SV::T_SIZE<short>(f.GetSize().Width(), 65));
    tlc->SetFont(f);
    setup->InitFromXData(*data);
    EXPECT_EQ(setup->GetSize()->GetValue(), 7) << "65 tenths rounded";
    setup->GetSize()->SetValue(12);
    setup->GetLocation()->SelectEntryPos(1);
    setup->SaveToXData(*data);
    EXPECT_EQ(tlc->GetFont().GetSize().Height(), 120);
    // The label position has to reach both the plate parameters and the overlay on display, so
    // both are asked.
    EXPECT_FALSE(TlcCommon::LabelsInside(*tlc->GetPlateParam()));
    EXPECT_FALSE(TlcCommon::LabelsInside(*tlc->GetPlateOverlay()));
    EXPECT_TRUE(tlc->GetPlateOverlay()->CornerLabels().HasSomeFlags(TlcCommon::LABELS_OUTSIDE));
}

TEST_F(TlcControl, ThePlateQueryAndTheRegionChangesAnswerAsTheRegionTableExpects)
{
    // (142, 2000) hands the plate only while it is placed.
    RegionOverlay* plate = reinterpret_cast<RegionOverlay*>(1);
    // The pointer starts as a non-null dummy, so finding null afterwards proves that the handler
    // wrote to it. The answer is 1 even without a plate: it says that the query was handled, and
    // the pointer alone tells whether there is a plate.
    EXPECT_EQ(control->ReceiveMessage(142, 2000, XParam(&plate), data), 1);
    EXPECT_EQ(plate, nullptr);
    ASSERT_TRUE(CreateRoiCommand(*data).Do());
    EXPECT_EQ(control->ReceiveMessage(142, 2000, XParam(&plate), data), 1);
    EXPECT_EQ(plate, tlc->GetPlateOverlay().get());
    tlc->SetRoiIsSet(false);
    EXPECT_EQ(control->ReceiveMessage(142, 2000, XParam(&plate), data), 1);
    EXPECT_EQ(plate, nullptr) << "shown but not placed";

    // (40, 3) recalculates the regions; without a region list nothing.
    tlc->SetRoiIsSet(true);
    // The message answers 0 here and for the bare evaluation below, so its result does not tell
    // whether anything was recalculated. CmdRecalculate does, with true or false.
    EXPECT_EQ(control->ReceiveMessage(40, 3, 0, data), 0);
    EXPECT_TRUE(control->CmdRecalculate(0, data));
    XData bare(&app, 1, false);
    EXPECT_FALSE(control->CmdRecalculate(0, &bare));
    EXPECT_EQ(control->ReceiveMessage(40, 3, 0, &bare), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
