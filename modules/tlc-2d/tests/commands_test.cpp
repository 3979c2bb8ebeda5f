// The 2D TLC commands: placing and deleting the plate with undo texts and
// audit entries, the plate panel's change through the rectangle check, a
// refused audit step, the start/front panel's offsets and run lengths
// reappearing in the same fields, and the run directions.
#include "modules/tlc-2d/tests/tlc2d_test_util.h"

#include "modules/testing/audited_study.h"
#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-common/tlc_common.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc2dtest;

std::vector<DPoint> Corners(const RoiOverlay& rect)
{
    return {rect.GetDEdge(0), rect.GetDEdge(1), rect.GetDEdge(2), rect.GetDEdge(3)};
}

class TlcCommands : public AuditedTestOf<Tlc2DTest>
{
protected:
    static UndoBuffer& Undo(XData* data) { return data->GetUndoBuffer(); }
};

TEST_F(TlcCommands, SetAndDeleteSampleAreUndoableWithTheirAuditTexts)
{
    // The undo texts end in the family text's line feed; the audit text
    // names the plate and its start/front rectangle.
    XData* data = Audited();
    D2TlcDocData* tlc = Tlc(data);
    DeleteRoiCommand none(*data);
    EXPECT_FALSE(none.Do());
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    EXPECT_TRUE(tlc->IsPlateSet());
    EXPECT_EQ(Undo(data).GetUndoGUIName().StdString(), "Create TLC Calibration\n");
    const std::string text = LastTrail(data);
    EXPECT_EQ(text.rfind("TLC Calibration\n 'Plate in (", 0), 0u) << text;
    EXPECT_NE(text.find("'  'Origin/Front in ("), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 9), "' created") << text;
    CreateRoiCommand again(*data);
    EXPECT_FALSE(again.Do());

    (void)tlc->UnselectAll();
    DeleteRoiCommand unselected(*data);
    EXPECT_FALSE(unselected.Do());
    EXPECT_TRUE(tlc->IsPlateSet());
    tlc->GetPlateOverlay()->StateSet(TlcCommon::STATE_SELECTED, true);
    DeleteRoiCommand selected(*data);
    ASSERT_TRUE(selected.Do());
    EXPECT_FALSE(tlc->IsPlateSet());
    EXPECT_EQ(Undo(data).GetUndoGUIName().StdString(), "Delete TLC Calibration\n");
    Undo(data).Undo();
    EXPECT_TRUE(tlc->IsPlateSet()) << "undone";
}

TEST_F(TlcCommands, ThePlatePanelChangesThePlateAndItsRectangleFollows)
{
    XData* data = Audited();
    D2TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    auto plate = tlc->GetPlateParam();
    const double angle = TlcCommon::PlateAngle(*plate);
    const double d1 =
        plate->SF()->GetDistance1() / (plate->GetDEdge(1) - plate->GetDEdge(0)).Length();
    ChangeRoiCommand change(*data, 30, 20, 150, 240, angle);
    ASSERT_TRUE(change.Do());
    plate = tlc->GetPlateParam();
    EXPECT_NEAR(plate->GetDEdge(0).X(), 30, 1e-6);
    EXPECT_NEAR(plate->GetDEdge(0).Y(), 20, 1e-6);
    EXPECT_NEAR((plate->GetDEdge(1) - plate->GetDEdge(0)).Length(), 150, 1e-6);
    EXPECT_NEAR((plate->GetDEdge(3) - plate->GetDEdge(0)).Length(), 240, 1e-6);
    EXPECT_NEAR(plate->SF()->GetDistance1(), d1 * 150, 1e-6) << "the rectangle scaled along";
    EXPECT_EQ(Undo(data).GetUndoGUIName().StdString(), "Change TLC Calibration\n");

    // Sides the rectangle check refuses leave everything as it was; the
    // change step still runs and is recorded.
    const std::vector<DPoint> corners = Corners(*plate);
    ChangeRoiCommand tiny(*data, 30, 20, 2, 2, angle);
    EXPECT_TRUE(tiny.Do());
    EXPECT_EQ(Corners(*tlc->GetPlateParam()), corners);

    // A refused audit step fails the command and changes nothing.
    moduletest::AuditedStudy::Part(*data)->refuse = true;
    ChangeRoiCommand refused(*data, 60, 50, 100, 100, angle);
    EXPECT_FALSE(refused.Do());
    EXPECT_EQ(Corners(*tlc->GetPlateParam()), corners);
}

TEST_F(TlcCommands, UnchangedPanelFieldsNeverTurnThePlate)
{
    // The angle the panel shows (one decimal) counts as the plate's own.
    XData* data = Audited();
    D2TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    ChangeRoiCommand set(*data, 40, 30, 150, 200, 7.77 * TlcCommon::PANEL_RADIANS_PER_DEGREE);
    ASSERT_TRUE(set.Do());
    auto plate = tlc->GetPlateParam();
    const double degrees = TlcCommon::PlateAngle(*plate) / TlcCommon::PANEL_RADIANS_PER_DEGREE;
    ASSERT_NEAR(degrees, 7.77, 1e-6);
    const std::vector<DPoint> corners = Corners(*plate);
    for (int i = 0; i < 5; ++i) {
        plate = tlc->GetPlateParam();
        ChangeRoiCommand apply(*data, plate->GetDEdge(0).X(), plate->GetDEdge(0).Y(),
                               (plate->GetDEdge(1) - plate->GetDEdge(0)).Length(),
                               (plate->GetDEdge(3) - plate->GetDEdge(0)).Length(),
                               std::round(degrees * 10) / 10 * TlcCommon::PANEL_RADIANS_PER_DEGREE);
        ASSERT_TRUE(apply.Do());
    }
    const std::vector<DPoint> now = Corners(*tlc->GetPlateParam());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(now[i].X(), corners[i].X(), 1e-6) << i;
        EXPECT_NEAR(now[i].Y(), corners[i].Y(), 1e-6) << i;
    }
}

TEST_F(TlcCommands, StartFrontValuesReappearInTheFieldsTheyWereAppliedIn)
{
    // The panel shows A - E (offsetE), A - G (offsetG), E - F and G - H:
    // what is applied reads back in the same field, for an upright and a
    // turned plate, as a change step and, in the editor, directly.
    XData* data = Audited();
    D2TlcDocData* tlc = Tlc(data);
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do());
    struct Case
    {
        double angle, offsetE, offsetG, lengthEF, lengthGH;
    };
    const Case cases[] = {{0, 15, 25, 70, 120}, {0, 40, 10, 100, 30}, {0.4, 12, 33, 80, 90}};
    for (const Case& c : cases) {
        auto plate = tlc->GetPlateParam();
        ChangeRoiCommand place(*data, 40, 30, 150, 200, c.angle);
        ASSERT_TRUE(place.Do());
        ChangeStartFrontCommand change(*data, c.offsetE, c.offsetG, c.lengthEF, c.lengthGH);
        ASSERT_TRUE(change.Do());
        auto sf = tlc->GetStartFrontParam();
        ASSERT_EQ(sf, tlc->GetPlateParam()->SF());
        EXPECT_NEAR(sf->GetDistance1(), c.offsetE, 1e-6) << c.offsetE;
        EXPECT_NEAR(sf->GetDistance2(), c.offsetG, 1e-6) << c.offsetG;
        EXPECT_NEAR((sf->GetF() - sf->GetE()).Length(), c.lengthEF, 1e-6) << "E - F";
        EXPECT_NEAR((sf->GetH() - sf->GetG()).Length(), c.lengthGH, 1e-6) << "G - H";
        EXPECT_EQ(Undo(data).GetUndoGUIName().StdString(), "Change TLC Calibration\n");
    }
    tlc->SetEditState(D2TlcData::EDIT_START_FRONT);
    const size_t steps = Undo(data).PastSize();
    ChangeStartFrontCommand direct(*data, 5, 6, 50, 60);
    ASSERT_TRUE(direct.Do());
    EXPECT_NEAR(tlc->GetStartFrontParam()->GetDistance1(), 5, 1e-6);
    EXPECT_EQ(Undo(data).PastSize(), steps);
    tlc->SetEditState(D2TlcData::EDIT_PLATE);
    ChangeStartFrontCommand other(*data, 7, 8, 50, 60);
    EXPECT_FALSE(other.Do()) << "another overlay in the editor";
}

TEST_F(TlcCommands, RunDirectionsAreMadePerpendicularAndNotUndoable)
{
    XData* data = Audited(200, 100);
    D2TlcDocData* tlc = Tlc(data);
    const size_t steps = Undo(data).PastSize();
    ChangeRunDirectionCommand change(*data, 2, 1);
    EXPECT_TRUE(change.Do());
    DIRECTION d1{}, d2{};
    tlc->RunDirectionGet(d1, d2);
    EXPECT_EQ(int(d1), 2);
    EXPECT_EQ(int(d2), 4);
    EXPECT_EQ(Undo(data).PastSize(), steps);
    // The template now has Rf (0, 0) where both runs start: bottom left.
    LinXForm toRf = tlc->GetPlateParam()->GetTransformator();
    toRf.Invert();
    const DPoint origin = toRf.TranslateDouble(DPoint(0, 100));
    EXPECT_NEAR(origin.X(), 0, 1e-9);
    EXPECT_NEAR(origin.Y(), 0, 1e-9);
}

} // namespace VEXA_UNITY_ID
} // namespace
