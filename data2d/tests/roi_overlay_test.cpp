// Regions of interest: the corner look-ups of the double rectangle, the
// transform check, children that follow the ROI, copies with children of
// their own, and the editor's handles and its refusal of a drag that the
// check refuses.
#include "base/geometry/d_line.h"
#include "data2d/region/region_editors.h"
#include "data2d/region/roi_overlay.h"
#include "data2d/tests/region_test_util.h"
#include "overlay/tests/editor_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

// A plate as the TLC modules make one: a ROI with a type and a clone.
class TestPlate : public RoiOverlay
{
public:
    TestPlate() : RoiOverlay(3101) {}
    TestPlate(const TestPlate&) = default;
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<TestPlate>(*this);
    }
    SV::String GetTypeString() const override { return SV::String("Plate"); }
};

// A 100 x 100 plate at (10, 10) with a 20 x 10 rectangle child at (40, 50).
std::shared_ptr<TestPlate> MakePlate()
{
    auto plate = std::make_shared<TestPlate>();
    Place(*plate, LRect(10, 10, 110, 110));
    auto child = std::make_shared<RectangleOverlay>();
    Place(*child, LRect(40, 50, 60, 60));
    plate->GetImgOvrlist().push_back(child);
    plate->GetImgOvrlist().ParentSet(plate.get());
    plate->recalcBounds();
    return plate;
}

LRect ChildRect(const TestPlate& plate)
{
    return plate.GetImgOvrlist().front()->GetBounds(false);
}

// Scaling by s in x about the plate's left side.
LinXForm ScaleX(double s)
{
    return LinXForm(s, 0, 10 - 10 * s, 0, 1, 0);
}

TEST(RoiOverlay, CornersAndLookUps)
{
    // The corners are T(0,0), T(0,1), T(1,1), T(1,0) in double precision.
    TestPlate plate;
    plate.SetTransformator(LinXForm(100.5, 0, 10.25, 0, 50, 20));
    plate.recalcBounds();
    ASSERT_EQ(plate.DPoints().size(), 4u);
    EXPECT_EQ(plate.GetDEdge(0), DPoint(10.25, 20));
    EXPECT_EQ(plate.GetDEdge(1), DPoint(10.25, 70));
    EXPECT_EQ(plate.GetDEdge(2), DPoint(110.75, 70));
    EXPECT_EQ(plate.GetDEdge(3), DPoint(110.75, 20));

    DPoint near(-1, -1);
    plate.NearestCorner(near, DPoint(100, 60));
    EXPECT_EQ(near, DPoint(110.75, 70));
    // Equally near corners: the first.
    plate.NearestCorner(near, DPoint(60.5, 20));
    EXPECT_EQ(near, DPoint(10.25, 20));

    // From corner 0 along a vertical line: corner 1 (corner 0 itself is p).
    DPoint along(-1, -1);
    plate.PointOnSideButNotEqualToP(along, DLine(DPoint(0, 0), DPoint(0, 1), 2), DPoint(10.25, 20));
    EXPECT_EQ(along, DPoint(10.25, 70));
    plate.PointOnSideButNotEqualToP(along, DLine(DPoint(0, 0), DPoint(1, 0), 2), DPoint(10.25, 20));
    EXPECT_EQ(along, DPoint(110.75, 20));

    TestPlate empty;
    DPoint unchanged(7, 8);
    empty.NearestCorner(unchanged, DPoint(0, 0));
    empty.PointOnSideButNotEqualToP(unchanged, DLine(DPoint(0, 0), DPoint(1, 0), 2), DPoint());
    EXPECT_EQ(unchanged, DPoint(7, 8)) << "no corners: the result stays";
}

TEST(RoiOverlay, TransformsThatMakeItFiveRowsOrLessAreRefused)
{
    // 100 pixels scaled by 0.05 are 5: refused, plate and child unchanged;
    // 0.06 gives 6: applied to both.
    auto plate = MakePlate();
    const LRect before = plate->GetBounds(false);
    const LRect child = ChildRect(*plate);
    EXPECT_FALSE(plate->CanBeTransformed(ScaleX(0.05)));
    plate->Transform(ScaleX(0.05));
    EXPECT_EQ(plate->GetBounds(false), before);
    EXPECT_EQ(ChildRect(*plate), child) << "a refused form leaves the children too";

    EXPECT_TRUE(plate->CanBeTransformed(ScaleX(0.06)));
    plate->Transform(ScaleX(0.06));
    EXPECT_EQ(plate->GetDEdge(3).X(), 16.0);
    EXPECT_EQ(ChildRect(*plate), LRect(12, 50, 13, 60)) << "the child follows the plate";

    // With checking off the refused form is applied.
    auto free = MakePlate();
    free->SetCheckIfCanBeTransformed(false);
    free->Transform(ScaleX(0.05));
    EXPECT_EQ(free->GetDEdge(3).X(), 15.0);
}

TEST(RoiOverlay, FormsWithExtremeOrZeroCoefficientsAreRefused)
{
    // A table of forms; each is otherwise harmless (it keeps the plate large).
    struct Case
    {
        double m[6];
        bool allowed;
        const char* what;
    } cases[] = {
        {{1, 0, 5, 0, 1, 5}, true, "a translation"},
        {{1, 1e-31, 0, 0, 1, 0}, false, "a coefficient of 1e-31"},
        {{1, 0, 1e30, 0, 1, 0}, false, "a coefficient of 1e30"},
        {{1, 0, 0, 0, 1, -1e31}, false, "a coefficient of -1e31"},
        {{0, 1, 0, 0, 1, 0}, false, "a zero first column"},
        {{1, 0, 0, 1, 0, 0}, false, "a zero second column"},
        {{0, 1, 0, 1, 0, 0}, true, "a swap of the axes"},
        {{1, 1e-30, 0, 0, 1, 0}, true, "a coefficient of exactly 1e-30"},
    };
    auto plate = MakePlate();
    for (const Case& c : cases)
        EXPECT_EQ(plate->CanBeTransformed(LinXForm(c.m)), c.allowed) << c.what;
    // An unchecked plate allows each of them.
    plate->SetCheckIfCanBeTransformed(false);
    for (const Case& c : cases)
        EXPECT_TRUE(plate->CanBeTransformed(LinXForm(c.m))) << c.what;
}

TEST(RoiOverlay, MovesAndScalesReachTheChildrenUnchecked)
{
    // MoveBy moves the children by the same offset and the extension follows;
    // ScaleBy applies even where a transform would be refused.
    auto plate = MakePlate();
    EXPECT_EQ(plate->GetExtension(), LRect(0, 0, 120, 120)) << "plate and child grown by 10 pixels";
    plate->MoveBy(LPoint(7, -3));
    EXPECT_EQ(plate->GetBounds(false), LRect(17, 7, 117, 107));
    EXPECT_EQ(ChildRect(*plate), LRect(47, 47, 67, 57));
    EXPECT_EQ(plate->GetExtension(), LRect(7, -3, 127, 117));

    plate->ScaleBy(0.01, 1, false, false);
    EXPECT_LT(plate->GetDEdge(3).X() - plate->GetDEdge(0).X(), 5.0)
        << "scaling the plate itself is not checked";
    EXPECT_LT(ChildRect(*plate).GetWidth(), 3);

    // A child that reaches beyond the plate widens the bounds.
    auto wide = MakePlate();
    Place(*std::dynamic_pointer_cast<RectangleOverlay>(wide->GetImgOvrlist().front()),
          LRect(90, 50, 150, 60));
    wide->recalcBounds();
    EXPECT_EQ(wide->GetBounds(false), LRect(10, 10, 150, 110));
    EXPECT_EQ(wide->GetExtension(), LRect(0, 0, 160, 120));
}

TEST(RoiOverlay, KeepsFourCornersAndCopiesOwnChildren)
{
    auto plate = MakePlate();
    plate->RemoveEdge(0);
    plate->InsertEdge(1, LPoint(0, 0));
    EXPECT_EQ(plate->GetEdgeCount(), 4u);
    EXPECT_TRUE(plate->HasAllOvrFlags(OVRFLAG_ROTATE));
    EXPECT_FALSE(plate->HasSomeOvrFlags(OVRFLAG_LABEL));

    plate->SetCheckIfCanBeTransformed(false);
    auto copy = std::dynamic_pointer_cast<TestPlate>(plate->clone(true));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->GetCheckIfCanBeTransformed());
    ASSERT_EQ(copy->GetImgOvrlist().size(), 1u);
    EXPECT_NE(copy->GetImgOvrlist().front(), plate->GetImgOvrlist().front())
        << "the copy has children of its own";
    EXPECT_EQ(copy->GetImgOvrlist().front()->Parent(), copy.get());
    copy->MoveBy(LPoint(5, 0));
    EXPECT_EQ(ChildRect(*plate), LRect(40, 50, 60, 60)) << "moving the copy leaves the original";

    // Assignment takes the check switch and the rectangle, not the children.
    TestPlate other;
    other.GetImgOvrlist().push_back(std::make_shared<RectangleOverlay>());
    static_cast<XOverlayData&>(other) = *copy;
    EXPECT_FALSE(other.GetCheckIfCanBeTransformed());
    EXPECT_EQ(other.GetDEdge(0), copy->GetDEdge(0));
    EXPECT_EQ(other.GetImgOvrlist().size(), 1u);

    // The active state reaches the children.
    plate->StateSet(OVRSTATE_ACTIVE, true);
    EXPECT_TRUE(plate->GetImgOvrlist().front()->HasState(OVRSTATE_ACTIVE));
}

// The editor on a window of 200 x 200 pixels at 1:1.
class RoiEditor : public edittest::EditorFixture
{
};

TEST_F(RoiEditor, HandlesByModeAndARefusedScaleChangesNothing)
{
    auto plate = MakePlate();
    plate->StateSet(OVRSTATE_ACTIVE, true);
    client.list.push_back(plate);
    auto* editor = dynamic_cast<RoiOverlayEditor*>(Edit(plate, OVREDIT_SCALE));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_SCALE);
    editor->SetupHandles();
    ASSERT_EQ(editor->GetHandlePositions().size(), 8u) << "four corners, four sides";
    EXPECT_EQ(editor->GetHandlePositions()[4], SV::T_POINT<short>(10, 60))
        << "the middle of the side from corner 0 to corner 1";
    editor->NextEditMode();
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_ROTATE);
    editor->SetupHandles();
    EXPECT_EQ(editor->GetHandlePositions().size(), 4u);

    // Back to scaling (no edge mode between): dragging the side handle of
    // corners 3 and 0 (top, at (60, 10)) down to 2 pixels above the bottom
    // would leave 2 rows.
    editor->NextEditMode();
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_SCALE);
    editor->Show();
    auto work = std::dynamic_pointer_cast<TestPlate>(editor->GetWorkingCopy());
    ASSERT_TRUE(work);
    Drag(SV::T_POINT<short>(60, 10), SV::T_POINT<short>(60, 108));
    EXPECT_EQ(work->GetDEdge(0), DPoint(10, 10)) << "the refused scaling shows no change";
    // A scaling that keeps 50 rows is applied to the working copy.
    Drag(SV::T_POINT<short>(60, 10), SV::T_POINT<short>(60, 60));
    EXPECT_NEAR(work->GetDEdge(0).Y(), 60, 1e-9);
    EXPECT_EQ(work->GetDEdge(2), DPoint(110, 110));
}

TEST_F(RoiEditor, MovesPassTheTransformCheck)
{
    // A move is a translation through the check: allowed for a plate, and
    // refused for one whose check fails whatever the form (a plate already
    // 5 pixels wide).
    auto plate = MakePlate();
    auto* editor = dynamic_cast<RoiOverlayEditor*>(Edit(plate, OVREDIT_MOVE));
    ASSERT_NE(editor, nullptr);
    editor->MoveBy(LPoint(3, 4));
    auto work = std::dynamic_pointer_cast<TestPlate>(editor->GetWorkingCopy());
    EXPECT_EQ(work->GetDEdge(0), DPoint(13, 14));
    EXPECT_EQ(work->GetImgOvrlist().front()->GetBounds(false), LRect(43, 54, 63, 64));

    auto thin = std::make_shared<TestPlate>();
    Place(*thin, LRect(10, 10, 15, 110));
    auto* thinEditor = dynamic_cast<RoiOverlayEditor*>(Edit(thin, OVREDIT_MOVE));
    ASSERT_NE(thinEditor, nullptr);
    thinEditor->MoveBy(LPoint(3, 4));
    EXPECT_EQ(std::dynamic_pointer_cast<TestPlate>(thinEditor->GetWorkingCopy())->GetDEdge(0),
              DPoint(10, 10));
}

} // namespace VEXA_UNITY_ID
} // namespace
