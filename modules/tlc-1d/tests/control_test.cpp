// The 1D TLC control with its definition panels and overlay set-up pages:
// the five panels in their order, what each shows of the stored plate and
// lines in the image's unit, that an edit only enables "Apply!" and a
// refresh restores the stored values, what "Apply!" and the lists change,
// the sample tools' states, the pages of both overlay dialogs, and the
// answers the control gives the lane modules and the framework.
#include "modules/tlc-1d/tests/tlc1d_test_util.h"

#include "base/string_util.h"
#include "data1d/document/lane_graph_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "gui/numeric_ctl.h"
#include "modules/tlc-1d/d1_tlc_commands.h"
#include "modules/tlc-1d/d1_tlc_overlay_setup.h"
#include "modules/tlc-1d/d1_tlc_panels.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc1dtest;

class TlcControl : public ControlTestOf<Tlc1DTest>
{
protected:
    RunDirectionPanel* Direction() const { return Get<RunDirectionPanel>(0); }
    SampleDefinitionPanel* Sample() const { return Get<SampleDefinitionPanel>(1); }
    RoiDefinitionPanel* Plate() const { return Get<RoiDefinitionPanel>(2); }
    StartDefinitionPanel* Origin() const { return Get<StartDefinitionPanel>(3); }
    FrontDefinitionPanel* Front() const { return Get<FrontDefinitionPanel>(4); }
    GrayScaleImage* Image() const { return TlcCommon::ImageOf(data); }
    // A placed plate with corner A at (50, 40), sides 100 (A - D) and 150
    // (A - B) and the given angle.
    void PlacePlate(double degrees)
    {
        ASSERT_TRUE(CreateRoiCommand(*data).Do());
        ASSERT_TRUE(ChangeRoiCommand(*data, 50, 40, 100, 150, degrees * 3.14159265 / 180).Do());
        Update();
    }
};

TEST_F(TlcControl, FivePanelsInTheirOrderAndTheTlcPageOfBothOverlayDialogs)
{
    ASSERT_EQ(control->GetPanelList().GetCount(), 5);
    ASSERT_TRUE(Direction() && Sample() && Plate() && Origin() && Front());
    EXPECT_EQ(Origin()->GetText().StdString(), "Origin Line");
    EXPECT_EQ(Front()->GetText().StdString(), "Front Line");
    std::vector<std::string> entries;
    for (uint16_t i = 0; i < Direction()->GetList()->GetEntryCount(); ++i)
        entries.push_back(Direction()->GetList()->GetEntry(i).StdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"Right -> Left", "Left -> Right", "Bottom -> Top",
                                                 "Top -> Bottom"}));
    // A separator leads, and one follows every panel.
    int panels = 0;
    for (const CtlMenuWindow::CtlItem& item : control->GetMenuWindow()->GetItems())
        if (dynamic_cast<CtlPanelWindow*>(item.window)) ++panels;
    EXPECT_EQ(panels, 5);

    struct Case
    {
        short window;
        unsigned short panel;
        bool page;
        short mode;
    };
    for (const Case& c :
         {Case{10, 1100, true, 0}, Case{20, 1100, true, 1}, Case{10, 1101, false, 0},
          Case{30, 1100, false, 0}, Case{20, 1000, false, 0}}) {
        std::unique_ptr<DlgPanelWindow> page(
            control->GetPanelWindow(parent.get(), c.window, c.panel));
        auto* setup = dynamic_cast<D1TlcOverlaySetup*>(page.get());
        EXPECT_EQ(setup != nullptr, c.page) << c.window << " " << c.panel;
        if (!setup) continue;
        EXPECT_EQ(setup->GetMode(), c.mode);
        EXPECT_EQ(setup->GetTitle()->GetText().StdString(), "1D RF Fronts");
        EXPECT_EQ(setup->GetLocation()->GetEntryCount(), 2);
        EXPECT_EQ(setup->GetLocation()->GetEntry(1).StdString(), "outer");
        EXPECT_EQ(setup->GetLocation()->IsVisible(), c.mode == 0) << "hidden in the profiles";
        EXPECT_EQ(setup->GetLocationText()->IsVisible(), c.mode == 0);
    }
}

TEST_F(TlcControl, ThePlatePanelShowsTheStoredPlateAndAnEditOnlyEnablesApply)
{
    PlacePlate(33.33);
    RoiDefinitionPanel* p = Plate();
    ASSERT_TRUE(p->IsEnabled());
    EXPECT_EQ(p->GetUnitLabel(0)->GetText().StdString(), "pixel");
    const std::vector<DPoint>& n = tlc->GetPlateParam()->DPoints();
    const double shown[] = {n[0].X(), n[0].Y(), 100, 150};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p->GetField(i)->GetDecimalDigits(), 0) << "whole pixels";
        EXPECT_NEAR(Shown(p->GetField(i)), shown[i], 0.51) << i;
    }
    EXPECT_NEAR(Shown(p->GetAngle()), 33.3, 1e-9);
    EXPECT_FALSE(p->GetApply()->IsEnabled());

    // An edit enables "Apply!"; a refresh before the click restores the
    // stored value and disables it again.
    Type(p->GetField(TlcPlatePanel::FIELD_X), 70);
    EXPECT_TRUE(p->GetApply()->IsEnabled());
    Update();
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_X)), n[0].X(), 0.51);
    EXPECT_FALSE(p->GetApply()->IsEnabled());

    // Applying the shown fields never turns the plate that stands at 33.33
    // degrees although the field shows 33.3; a new x moves it.
    const double angle = TlcCommon::PlateAngle(*tlc->GetPlateParam());
    Type(p->GetField(TlcPlatePanel::FIELD_X), 70);
    p->ApplyHdl(p->GetApply());
    EXPECT_NEAR(TlcCommon::PlateAngle(*tlc->GetPlateParam()), angle, 1e-12) << "not turned";
    EXPECT_NEAR(tlc->GetPlateParam()->GetA().X(), 70, 1e-9);
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_X)), 70, 0.51) << "the control refreshed";
    EXPECT_FALSE(p->GetApply()->IsEnabled());

    // An angle of exactly 360.0 can be entered: the plate stands upright.
    Type(p->GetAngle(), 360.0);
    p->ApplyHdl(p->GetApply());
    EXPECT_NEAR(std::remainder(TlcCommon::PlateAngle(*tlc->GetPlateParam()), 2 * M_PI), 0, 1e-7);
    EXPECT_NEAR(std::fmod(Shown(p->GetAngle()), 360.0), 0.0, 1e-9) << "0.0 or 360.0";
}

TEST_F(TlcControl, LengthsShowInTheImagesUnitAndApplyInPixels)
{
    Image()->SetViewResolution(ResUnit(XUNIT_MM, 0.1, 0.1));
    PlacePlate(0);
    RoiDefinitionPanel* p = Plate();
    const int digits = XUnit::GetDecimalDigits(XUNIT_MM, 0.1);
    ASSERT_GT(digits, 0);
    EXPECT_EQ(p->GetField(0)->GetDecimalDigits(), digits);
    EXPECT_EQ(p->GetUnitLabel(2)->GetText().StdString(), "mm");
    EXPECT_NEAR(Shown(p->GetField(TlcPlatePanel::FIELD_SIDE2)), 15.0, 1e-9) << "150 pixels";
    // 25 mm of a 0.1 mm pixel, beyond 32000 of the last digit at 2 digits.
    Type(p->GetField(TlcPlatePanel::FIELD_SIDE2), 25.0);
    p->ApplyHdl(p->GetApply());
    const auto plate = tlc->GetPlateParam();
    EXPECT_NEAR((plate->GetB() - plate->GetA()).Length(), 250, 1e-6);
    // The line panels keep whole units.
    EXPECT_EQ(Origin()->GetField(0)->GetDecimalDigits(), 0);
    EXPECT_EQ(Origin()->GetUnitLabel(1)->GetText().StdString(), "mm");
}

TEST_F(TlcControl, LineEndsShowTheirSignedDistancesAndApplyThem)
{
    PlacePlate(0);
    StartDefinitionPanel* o = Origin();
    ASSERT_TRUE(o->GetField(0)->IsEnabled());
    const auto plate = tlc->GetPlateParam();
    const auto line = tlc->GetStartParam();
    // The stored line's end nodes measured here from A and B along D - A.
    const auto distanceOf = [&](const std::shared_ptr<D1TlcLineOverlay>& of, uint32_t node,
                                const DPoint& corner) {
        const LPoint e = of->GetEdge(node);
        const DPoint p(e.X(), e.Y());
        const double c = (p.X() - plate->GetA().X()) * (plate->GetB().Y() - plate->GetA().Y()) -
                         (p.Y() - plate->GetA().Y()) * (plate->GetB().X() - plate->GetA().X());
        return (p - corner).Length() * (c > 0 ? -1 : c < 0 ? 1 : 0);
    };
    const auto distance = [&](uint32_t node, const DPoint& corner) {
        return distanceOf(line, node, corner);
    };
    EXPECT_NEAR(Shown(o->GetField(0)), distance(0, plate->GetA()), 0.51);

    // An end before the origin side of the plate is negative, and shows so.
    Type(o->GetField(StartFrontPanel::FIELD_FIRST), -6);
    Type(o->GetField(StartFrontPanel::FIELD_LAST), 12);
    EXPECT_TRUE(o->GetApply()->IsEnabled());
    o->ApplyHdl(o->GetApply());
    const uint32_t last = line->GetEdgeCount() - 1;
    EXPECT_NEAR(distance(0, plate->GetA()), -6, 0.75);
    EXPECT_NEAR(distance(last, plate->GetB()), 12, 0.75);
    EXPECT_NEAR(Shown(o->GetField(0)), distance(0, plate->GetA()), 0.51) << "not cut at 0";
    EXPECT_LT(Shown(o->GetField(0)), 0);

    // The front after the origin, as the guide's steps go: its "Apply!"
    // moves its ends as the origin's did.
    FrontDefinitionPanel* f = Front();
    const auto front = tlc->GetFrontParam();
    ASSERT_TRUE(f->GetField(0)->IsEnabled());
    Type(f->GetField(StartFrontPanel::FIELD_FIRST), 80);
    Type(f->GetField(StartFrontPanel::FIELD_LAST), 90);
    EXPECT_TRUE(f->GetApply()->IsEnabled());
    f->ApplyHdl(f->GetApply());
    EXPECT_NEAR(distanceOf(front, 0, plate->GetA()), 80, 0.75);
    EXPECT_NEAR(distanceOf(front, front->GetEdgeCount() - 1, plate->GetB()), 90, 0.75);
    EXPECT_NEAR(Shown(f->GetField(1)), 90, 0.51);
    EXPECT_FALSE(f->GetApply()->IsEnabled());

    // A three-node line may change its model; four nodes leave the list off.
    EXPECT_EQ(o->GetModels()->GetSelectEntry().StdString(), "Polygonial");
    EXPECT_TRUE(o->GetModels()->IsEnabled());
    ASSERT_TRUE(tlc->GetPlateOverlay());
    auto three = std::dynamic_pointer_cast<D1TlcLineOverlay>(line->clone(true));
    three->InsertEdge(1, LPoint((line->GetEdge(0).X() + line->GetEdge(last).X()) / 2,
                                (line->GetEdge(0).Y() + line->GetEdge(last).Y()) / 2 + 3));
    ASSERT_TRUE(ChangeOverlayCommand(*data, line, three, tlc->GetOverlaySFHandler()).Do());
    Update();
    ASSERT_EQ(tlc->GetStartParam()->GetEdgeCount(), 3u);
    EXPECT_TRUE(o->GetModels()->IsEnabled());
    o->GetModels()->SelectEntry(SV::String("Circular"));
    o->ModelHdl(o->GetModels());
    EXPECT_EQ(tlc->GetStartParam()->GetLineType() & LANE_LINETYPE_MASK, LANE_LINETYPE_ARC);
    EXPECT_EQ(o->GetModels()->GetSelectEntry().StdString(), "Circular");

    auto four = std::dynamic_pointer_cast<D1TlcLineOverlay>(tlc->GetStartParam()->clone(true));
    four->SetLineType(LANE_LINETYPE_POLYLINE);
    four->InsertEdge(1, four->GetEdge(1) + LPoint(-2, 0));
    ASSERT_TRUE(
        ChangeOverlayCommand(*data, tlc->GetStartParam(), four, tlc->GetOverlaySFHandler()).Do());
    Update();
    ASSERT_EQ(tlc->GetStartParam()->GetEdgeCount(), 4u);
    EXPECT_FALSE(o->GetModels()->IsEnabled());
}

TEST_F(TlcControl, TheRunDirectionIsSelectedAsTheScreenShowsTheImage)
{
    // Without a placed plate the direction can be chosen; the settings'
    // default runs right to left. Each choice shows again after the
    // refresh, as the plate now runs.
    Update();
    ASSERT_TRUE(Direction()->GetList()->IsEnabled());
    EXPECT_EQ(Direction()->GetList()->GetSelectEntry().StdString(), "Right -> Left");
    struct Case
    {
        const char* entry;
        DPoint run; // the plate's D - A on the image, as a unit vector
    };
    for (const Case& c :
         {Case{"Left -> Right", DPoint(1, 0)}, Case{"Top -> Bottom", DPoint(0, 1)},
          Case{"Bottom -> Top", DPoint(0, -1)}, Case{"Right -> Left", DPoint(-1, 0)}}) {
        Direction()->GetList()->SelectEntry(SV::String(c.entry));
        Direction()->SelectHdl(Direction()->GetList());
        const DPoint run = TlcCommon::Unit(tlc->DPointRunDirection());
        EXPECT_NEAR(run.X(), c.run.X(), 1e-9) << c.entry;
        EXPECT_NEAR(run.Y(), c.run.Y(), 1e-9) << c.entry;
        Direction()->GetList()->SetNoSelection();
        Update();
        EXPECT_EQ(Direction()->GetList()->GetSelectEntry().StdString(), c.entry);
    }
    // Shown turned by a quarter (orientation 2): the entry the user picks
    // goes to the command as picked, and the command turns it back.
    Image()->ChangeRotOpView(2);
    Direction()->GetList()->SelectEntry(SV::String("Top -> Bottom"));
    Direction()->SelectHdl(Direction()->GetList());
    Direction()->GetList()->SetNoSelection();
    Update();
    EXPECT_EQ(Direction()->GetList()->GetSelectEntry().StdString(), "Top -> Bottom");
    const DPoint run = TlcCommon::Unit(tlc->DPointRunDirection());
    EXPECT_NEAR(std::fabs(run.X()), 1, 1e-9) << "across the image as stored";

    // A placed plate fixes the direction.
    ASSERT_TRUE(CreateRoiCommand(*data).Do());
    Update();
    EXPECT_FALSE(Direction()->GetList()->IsEnabled());
    // Without an evaluation everything is off.
    control->ActivateData(nullptr);
    EXPECT_FALSE(Direction()->GetList()->IsEnabled());
    EXPECT_FALSE(Plate()->IsEnabled());
}

TEST_F(TlcControl, SampleToolsFollowThePlateAndItsSelection)
{
    SV::ToolBox* tools = Sample()->GetTools();
    const auto state = [&] {
        return std::make_pair(tools->IsItemEnabled(TlcSamplePanel::ITEM_SET),
                              tools->IsItemEnabled(TlcSamplePanel::ITEM_DELETE));
    };
    Update();
    EXPECT_EQ(state(), std::make_pair(true, false)) << "no plate yet";
    Sample()->RunItem(TlcSamplePanel::ITEM_SET);
    ASSERT_TRUE(tlc->GetPlateOverlay());
    Update();
    EXPECT_EQ(state(), std::make_pair(false, tlc->GetPlateOverlay()->IsSelected()));
    (void)tlc->UnselectAll();
    Update();
    EXPECT_EQ(state(), std::make_pair(false, false)) << "a plate drawn but not selected";
    tlc->GetPlateOverlay()->Select(true);
    Update();
    EXPECT_EQ(state(), std::make_pair(false, true)) << "the selected plate can go";
    tlc->SetEditState(D1TlcData::EDIT_FRONT);
    Update();
    EXPECT_EQ(state(), std::make_pair(false, false)) << "while a line is edited";
    tlc->SetEditState(0);
    Sample()->RunItem(TlcSamplePanel::ITEM_DELETE);
    EXPECT_FALSE(tlc->GetPlateOverlay());
    Update();
    EXPECT_EQ(state(), std::make_pair(true, false));
}

TEST_F(TlcControl, TheOverlayPagesShowAndStoreSizesSwitchesAndTheCornerLabelPlace)
{
    PlacePlate(0);
    std::unique_ptr<DlgPanelWindow> image(control->GetPanelWindow(parent.get(), 10, 1100));
    std::unique_ptr<DlgPanelWindow> profile(control->GetPanelWindow(parent.get(), 20, 1100));
    auto* i = dynamic_cast<D1TlcOverlaySetup*>(image.get());
    auto* p = dynamic_cast<D1TlcOverlaySetup*>(profile.get());
    ASSERT_TRUE(i && p);
    i->InitFromXData(*data);
    p->InitFromXData(*data);
    EXPECT_EQ(i->GetSize()->GetValue(), 10) << "height 100";
    EXPECT_EQ(p->GetSize()->GetValue(), 6);
    EXPECT_TRUE(i->GetDrawOn()->IsChecked());
    const bool inside = TlcCommon::LabelsInside(*tlc->GetPlateParam());
    EXPECT_EQ(i->GetLocation()->GetSelectEntryPos(), inside ? 0 : 1);
    EXPECT_EQ(p->GetLocation()->GetSelectEntryPos(), inside ? 0 : 1) << "selected while hidden";

    i->GetSize()->SetValue(12);
    i->GetLocation()->SelectEntryPos(1);
    i->GetDrawOn()->Check(false);
    i->SaveToXData(*data);
    EXPECT_EQ(tlc->GetFont(0).GetSize().Height(), 120);
    EXPECT_FALSE(tlc->GetDrawOn(0));
    EXPECT_TRUE(tlc->GetDrawOn(1));
    for (const XOverlayData* o :
         {static_cast<const XOverlayData*>(tlc->GetPlateParam().get()),
          static_cast<const XOverlayData*>(tlc->GetStartParam().get()),
          static_cast<const XOverlayData*>(tlc->GetFrontParam().get()),
          static_cast<const XOverlayData*>(tlc->GetPlateOverlay().get()),
          static_cast<const XOverlayData*>(tlc->GetPlateOverlay()->Front().get())}) {
        EXPECT_TRUE(o->CornerLabels().HasSomeFlags(TlcCommon::LABELS_OUTSIDE));
        EXPECT_FALSE(o->CornerLabels().HasSomeFlags(TlcCommon::LABELS_INSIDE));
    }
    p->GetSize()->SetValue(12);
    p->SaveToXData(*data);
    EXPECT_EQ(tlc->GetFont(1).GetSize().Height(), 12);
    EXPECT_EQ(tlc->GetFont(0).GetSize().Height(), 120);
    // The image font truncates its tenths on the page.
    SV::Font f = tlc->GetFont(0);
    f.ChangeSize(SV::T_SIZE<short>(f.GetSize().Width(), 65));
    tlc->SetFont(0, f);
    i->InitFromXData(*data);
    EXPECT_EQ(i->GetSize()->GetValue(), 6);

    // Without TLC data nothing happens.
    XData bare(&app, 1, false);
    i->GetSize()->SetValue(20);
    i->SaveToXData(bare);
    i->InitFromXData(bare);
    EXPECT_EQ(i->GetSize()->GetValue(), 20);
}

TEST_F(TlcControl, AnswersWithoutAPlacedPlateLeaveTheQuestionsUntouched)
{
    // (20, 1033) answers 1 and leaves the point; (-1, 1020) and (-1, 1021)
    // answer 0 and leave the vector while no plate is shown.
    DPoint point(7, 7);
    EXPECT_EQ(control->ReceiveMessage(20, 1033, XParam(&point), data), 1);
    EXPECT_EQ(point, DPoint(7, 7));
    std::vector<LPoint> outline{LPoint(1, 2)};
    EXPECT_EQ(control->ReceiveMessage(-1, 1020, XParam(&outline), data), 0);
    EXPECT_EQ(control->ReceiveMessage(-1, 1021, 0, data), 0);
    EXPECT_EQ(outline.size(), 1u);

    ASSERT_TRUE(CreateRoiCommand(*data).Do());
    EXPECT_EQ(control->ReceiveMessage(20, 1033, XParam(&point), data), 1);
    EXPECT_EQ(point, tlc->DPointRunDirection());
    EXPECT_EQ(control->ReceiveMessage(-1, 1020, XParam(&outline), data), 1);
    EXPECT_EQ(outline.size(), 4u);
    EXPECT_EQ(control->ReceiveMessage(-1, 1021, 0, nullptr), 1) << "the control's evaluation";
    // Command 1009 with the wrong lane orientation fails.
    EXPECT_EQ(control->ReceiveCommand(1009, tlc->Apply() == 2 ? 3 : 2, data), 0);
    EXPECT_EQ(control->ReceiveCommand(1009, 0x10000 | tlc->Apply(), data), 1);
    EXPECT_EQ(control->ReceiveCommand(1010, 0, data), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
