// The 1D TLC commands: placing and deleting the plate with their undo
// texts and audit entries, the plate panel's change (sizes, position,
// angle; unchanged fields never turn the plate; a refused audit step fails
// it), the origin and front lines' end nodes and models, and the run
// direction, which is not undoable and updates the lanes' Rf values.
#include "modules/tlc-1d/tests/tlc1d_test_util.h"

#include "base/geometry/x_angle.h"
#include "modules/testing/audited_study.h"
#include "modules/tlc-1d/d1_tlc_commands.h"
#include "modules/tlc-common/tlc_common.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc1dtest;

constexpr double UNSET = 1e100;

std::vector<LPoint> Nodes(const D1TlcLineOverlay& line)
{
    std::vector<LPoint> out;
    for (uint32_t i = 0; i < line.GetEdgeCount(); ++i)
        out.push_back(line.GetEdge(i));
    return out;
}

std::vector<DPoint> Corners(const D1TlcPlateOverlay& plate)
{
    return {plate.GetA(), plate.GetD(), plate.GetC(), plate.GetB()};
}

double Degrees(const D1TlcPlateOverlay& plate)
{
    return TlcCommon::PlateAngle(plate) * 180 / 3.14159265;
}

class TlcCommands : public AuditedTestOf<Tlc1DTest>
{
protected:
    static filestest::CountPart* Trail(XData* data)
    {
        return moduletest::AuditedStudy::Part(*data);
    }
};

TEST_F(TlcCommands, SetSampleIsUndoneAsACreationAndOnlyOnce)
{
    // "Set Sample" places the template once, undoably, as "Create 1D TLC
    // Calibration", with the plate's audit text; a second one fails.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    ASSERT_FALSE(tlc->IsPlateSet());
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    EXPECT_TRUE(tlc->IsPlateSet());
    EXPECT_EQ(tlc->GetRoiIsSet(), 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Create 1D TLC Calibration");
    EXPECT_EQ(LastTrail(data).rfind("1D TLC Calibration 'Plate in ", 0), 0u) << LastTrail(data);
    EXPECT_NE(LastTrail(data).find("' created"), std::string::npos) << LastTrail(data);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u) << "the TLC command itself is not kept";

    CreateRoiCommand again(*data);
    EXPECT_FALSE(again.Do());
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(tlc->IsPlateSet());
}

TEST_F(TlcCommands, DeleteSampleNeedsAPlacedAndSelectedPlate)
{
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    DeleteRoiCommand none(*data);
    EXPECT_FALSE(none.Do()) << "no plate placed";
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    (void)tlc->UnselectAll();
    DeleteRoiCommand unselected(*data);
    EXPECT_FALSE(unselected.Do());
    EXPECT_TRUE(tlc->IsPlateSet());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Create 1D TLC Calibration");
    EXPECT_EQ(LastTrail(data).find("deleted"), std::string::npos) << "nothing recorded for it";

    tlc->GetPlateOverlay()->StateSet(TlcCommon::STATE_SELECTED, true);
    DeleteRoiCommand selected(*data);
    EXPECT_TRUE(selected.Do());
    EXPECT_FALSE(tlc->IsPlateSet());
    EXPECT_EQ(tlc->GetRoiIsSet(), 0);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Delete 1D TLC Calibration");
}

TEST_F(TlcCommands, ThePlatePanelSetsSizesPositionAndAngle)
{
    // Sides A -> D 120 and A -> B 200 long, A at (40, 30), turned by 10
    // degrees about the centre: the sides keep their lengths, the angle
    // reads back, and A has moved with the turn.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    const double angle = 10 * TlcCommon::PANEL_RADIANS_PER_DEGREE;
    const double before = TlcCommon::PlateAngle(*tlc->GetPlateParam());
    ChangeRoiCommand change(*data, 40, 30, 120, 200, before);
    ASSERT_TRUE(change.Do());
    auto plate = tlc->GetPlateParam();
    EXPECT_NEAR((plate->GetD() - plate->GetA()).Length(), 120, 1e-6);
    EXPECT_NEAR((plate->GetB() - plate->GetA()).Length(), 200, 1e-6);
    EXPECT_NEAR(plate->GetA().X(), 40, 1e-6);
    EXPECT_NEAR(plate->GetA().Y(), 30, 1e-6);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change 1D TLC Calibration");

    const DPoint centre = (plate->GetA() + plate->GetB() + plate->GetC() + plate->GetD()) / 4.0;
    ChangeRoiCommand turn(*data, 40, 30, 120, 200, angle);
    ASSERT_TRUE(turn.Do());
    plate = tlc->GetPlateParam();
    EXPECT_NEAR(TlcCommon::PlateAngle(*plate), angle, 1e-9);
    const DPoint after = (plate->GetA() + plate->GetB() + plate->GetC() + plate->GetD()) / 4.0;
    EXPECT_NEAR(after.X(), centre.X(), 1e-6) << "turned about its centre";
    EXPECT_NEAR(after.Y(), centre.Y(), 1e-6);
    EXPECT_GT((plate->GetA() - DPoint(40, 30)).Length(), 1) << "A moved with the turn";
    EXPECT_NEAR((plate->GetD() - plate->GetA()).Length(), 120, 1e-6);
    // The lines followed: the origin line still runs from side to side.
    auto start = plate->Start();
    EXPECT_EQ(start->GetEdgeCount(), 2u);
    EXPECT_EQ(plate, tlc->GetPlateOverlay()) << "the shown plate is the changed one";
}

TEST_F(TlcCommands, ApplyingTheShownFieldsAgainNeverTurnsThePlate)
{
    // Regression: the angle was compared bit for bit after the panel's
    // one-decimal field, so every unchanged "Apply!" turned the plate by
    // up to 0.05 degrees, and repeated ones drifted. The plate stands at
    // 12.34 degrees; the panel shows 12.3; ten applications of the shown
    // fields leave every corner where it was, each still one change step.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    ChangeRoiCommand set(*data, 50, 40, 100, 150, 12.34 * 3.14159265 / 180);
    ASSERT_TRUE(set.Do());
    auto plate = tlc->GetPlateParam();
    const std::vector<DPoint> corners = Corners(*plate);
    const size_t steps = data->GetUndoBuffer().PastSize();
    for (int i = 0; i < 10; ++i) {
        const double shown = std::round(Degrees(*plate) * 10) / 10;
        ASSERT_NEAR(shown, 12.3, 1e-9);
        ChangeRoiCommand apply(
            *data, std::round(plate->GetA().X() * 10) / 10, std::round(plate->GetA().Y() * 10) / 10,
            (plate->GetD() - plate->GetA()).Length(), (plate->GetB() - plate->GetA()).Length(),
            shown * TlcCommon::PANEL_RADIANS_PER_DEGREE);
        ASSERT_TRUE(apply.Do());
    }
    const std::vector<DPoint> now = Corners(*tlc->GetPlateParam());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(now[i].X(), corners[i].X(), 0.06) << i;
        EXPECT_NEAR(now[i].Y(), corners[i].Y(), 0.06) << i;
    }
    EXPECT_NEAR(Degrees(*tlc->GetPlateParam()), 12.34, 1e-6) << "not turned";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), std::min<size_t>(steps + 10, 10))
        << "each application is a change step (the buffer keeps ten)";
}

TEST_F(TlcCommands, ARefusedAuditStepFailsThePlateChange)
{
    // Regression: the change reported success after the audit trail had
    // refused it. Now the command fails and the plate stays.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    const std::vector<DPoint> corners = Corners(*tlc->GetPlateParam());
    Trail(data)->refuse = true;
    ChangeRoiCommand change(*data, 10, 10, 50, 60, 0.3);
    EXPECT_FALSE(change.Do());
    EXPECT_EQ(Corners(*tlc->GetPlateParam()), corners);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Create 1D TLC Calibration");
}

TEST_F(TlcCommands, WhileThePlateIsEditedThePanelChangesItDirectly)
{
    // No change step while the plate is in the editor; another overlay in
    // the editor makes the change fail.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    const size_t steps = data->GetUndoBuffer().PastSize();
    tlc->SetEditState(D1TlcData::EDIT_PLATE);
    ChangeRoiCommand change(*data, 20, 25, 80, 90, TlcCommon::PlateAngle(*tlc->GetPlateParam()));
    EXPECT_TRUE(change.Do());
    EXPECT_NEAR(tlc->GetPlateParam()->GetA().X(), 20, 1e-6);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
    // A side of no length would collapse the plate and its lines: that
    // size is not applied, the position still is.
    ChangeRoiCommand flat(*data, 22, 25, 0, 90, TlcCommon::PlateAngle(*tlc->GetPlateParam()));
    EXPECT_TRUE(flat.Do());
    EXPECT_NEAR((tlc->GetPlateParam()->GetD() - tlc->GetPlateParam()->GetA()).Length(), 80, 1e-6);
    EXPECT_NEAR(tlc->GetPlateParam()->GetA().X(), 22, 1e-6);
    tlc->SetEditState(D1TlcData::EDIT_START);
    ChangeRoiCommand other(*data, 30, 25, 80, 90, 0);
    EXPECT_FALSE(other.Do());
    EXPECT_NEAR(tlc->GetPlateParam()->GetA().X(), 22, 1e-6);
}

TEST_F(TlcCommands, LineEndsLieAtTheirDistancesAlongTheRunAndOnThePlateSides)
{
    // An upright plate run downwards: the origin line's ends 30 below A
    // and 50 below B; a front request beside the plate is pulled onto the
    // sides.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(8);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    ChangeRoiCommand place(*data, 20, 10, 150, 200, 0);
    ASSERT_TRUE(place.Do());
    auto plate = tlc->GetPlateParam();
    ASSERT_NEAR(plate->GetB().X(), 220, 1e-6);
    ChangeStartCommand origin(*data, 30, 50, 0, 3);
    ASSERT_TRUE(origin.Do());
    EXPECT_EQ(Nodes(*tlc->GetStartParam()), (std::vector<LPoint>{LPoint(20, 40), LPoint(220, 60)}));
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change 1D TLC Calibration");

    ChangeFrontCommand front(*data, 120, 130, 0, 3);
    ASSERT_TRUE(front.Do());
    const auto nodes = Nodes(*tlc->GetFrontParam());
    EXPECT_EQ(nodes.front().X(), 20);
    EXPECT_EQ(nodes.back().X(), 220);
    EXPECT_EQ(nodes.front().Y(), 130);
    EXPECT_EQ(nodes.back().Y(), 140);

    // An end requested on the wrong side (from corner D) is pulled onto
    // its own side B-C; in the editor the line changes directly.
    tlc->SetEditState(D1TlcData::EDIT_START);
    const size_t steps = data->GetUndoBuffer().PastSize();
    ChangeStartCommand beyond(*data, 30, 50, 0, 1);
    EXPECT_TRUE(beyond.Do());
    EXPECT_EQ(tlc->GetStartParam()->GetEdge(1), LPoint(220, 210));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
}

TEST_F(TlcCommands, ChangingTheLineModelIsAChangeStepEvenWhenItStays)
{
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    const size_t steps = data->GetUndoBuffer().PastSize();
    ChangeStartFrontListCommand same(*data, tlc->GetStartParam(), LANE_LINETYPE_POLYLINE);
    ASSERT_TRUE(same.Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps + 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change 1D TLC Calibration");
    EXPECT_EQ(tlc->GetStartParam()->GetLineType(), LANE_LINETYPE_POLYLINE);

    auto front = tlc->GetFrontParam();
    const LPoint a = front->GetEdge(0), b = front->GetEdge(1);
    front->InsertEdge(1, LPoint((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2 - 10));
    ChangeStartFrontListCommand parabola(*data, front, LANE_LINETYPE_PARABEL);
    ASSERT_TRUE(parabola.Do());
    EXPECT_EQ(tlc->GetFrontParam()->GetLineType(), LANE_LINETYPE_PARABEL);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(tlc->GetFrontParam()->GetLineType(), LANE_LINETYPE_POLYLINE) << "undone";
}

TEST_F(TlcCommands, ARunDirectionChangeIsNotUndoableAndUpdatesTheLanes)
{
    // Regression: the change ended in an update bit the 1D part does not
    // act on, so the lanes kept Rf values of the old plate. Now the lanes
    // of the new orientation are recalculated (no plate is shown for the
    // new template, so their Rf is not defined) and the control hears of it.
    XData* data = Audited();
    D1TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(8);
    LaneList& lanes = Lanes(data);
    auto lane = std::make_shared<d1test::StraightLane>(LPoint(0, 50), LPoint(299, 50), 1, 2, 255,
                                                       LANE_HORIZONTAL);
    lane->Fill(std::vector<double>(300, 0.0));
    lanes.AddLane(lane);
    lane->Region().SetRFStartFront(3, 40);
    const size_t steps = data->GetUndoBuffer().PastSize();
    ChangeRunDirectionCommand change(*data, 2);
    EXPECT_TRUE(change.Do());
    EXPECT_EQ(tlc->GetRunDirection(), 2);
    EXPECT_EQ(tlc->Apply(), D1TlcData::LANES_HORIZONTAL);
    EXPECT_EQ(lane->Region().RFStart(), UNSET) << "recalculated, not stale";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps) << "not offered for undo";
    EXPECT_GT(tlc->DPointRunDirection().X(), 0) << "the template runs to the right";

    // Without TLC data the command changes nothing and succeeds.
    XData bare;
    ChangeRunDirectionCommand nothing(bare, 4);
    EXPECT_TRUE(nothing.Do());
    CreateRoiCommand noPlate(bare);
    EXPECT_FALSE(noPlate.Do());
}

} // namespace VEXA_UNITY_ID
} // namespace
