// Array overlays: the types they answer, corners by key direction, the
// stages of drawing a new frame, grid lines of the frame, clones and the
// hand-over of the outline into the grid, and the spot overlay's bounds.
#include "array/display/array_overlays.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "base/geometry/lin_x_form.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace VEXA_UNITY_ID {

using gridtest::LPoint;
using gridtest::LRect;
using SPair = SV::T_PAIR<short>;

// The cast is unchecked, so the grid's top field must already hold a field matrix, as it does in
// the grids these tests build. The returned pointer shares ownership with the field's entry.
std::shared_ptr<GridFieldMatrix> TopMatrix(GridArray& grid)
{
    return std::static_pointer_cast<GridFieldMatrix>(grid.GetField().GetEntry());
}

TEST(ArrayOverlays, TypesAndFamilies)
{
    auto grid = gridtest::OneLevel(gridtest::Fields(2, 2),
                                   [](short, short) { return gridtest::Spotting(2, 2); });
    auto top = TopMatrix(*grid);
    const GridFrameOverlay frame(top, top->GetInfo());
    const GridAlignOverlay align(top, 1, OVRTYPE_ARRAY_ALIGN);
    const GridDotOverlay dot(top, 3, OVRTYPE_ARRAY_ALIGN);
    // The casts bring three different classes to one pointer type, because a braced list in a
    // range-for must have a single element type.
    for (const FieldMatrixOverlay* o : {static_cast<const FieldMatrixOverlay*>(&frame),
                                        static_cast<const FieldMatrixOverlay*>(&align),
                                        static_cast<const FieldMatrixOverlay*>(&dot)}) {
        EXPECT_TRUE(o->IsA(OVRTYPE_ARRAY));
        EXPECT_TRUE(o->IsA(OVRKIND_EDGE));
        EXPECT_FALSE(o->IsA(4503));
    }
    EXPECT_TRUE(frame.IsA(OVRTYPE_ARRAY_FRAME));
    EXPECT_TRUE(dot.IsA(OVRTYPE_ARRAY_ALIGN));
    EXPECT_EQ(frame.GetFamilyString(), "Array Frame");
    EXPECT_EQ(align.GetFamilyString(), "Array Overlay");
    EXPECT_TRUE(frame.HasAllOvrFlags(OVRFLAG_EDGES | OVRFLAG_CREATE_BY_DRAG));
    // Nothing in this test selects the matrix by hand. The mark is expected once overlays stand on
    // it, so building an overlay has an effect on the grid's own data.
    EXPECT_TRUE(top->IsSelected()) << "the overlay's matrix is marked selected";
    EXPECT_EQ(frame.GetEdge(2), LPoint(999, 999)) << "the outline starts on the frame";
    EXPECT_TRUE(frame.GetEdgeForm().IsIdentity());
}

// Corner 0 is upper left, 1 lower left, 2 lower right and 3 upper right, with y growing downwards.
// The sign of dx picks the left or right side, the sign of dy the upper or lower one, and a zero
// keeps the present side. From corner 2, (-1, 0) gives 1, (0, -1) gives 3 and (-1, -1) gives 0.
TEST(ArrayOverlays, NextEdgeByKeyDirection)
{
    // Rows: from corner 0..3; columns: dx -1, 0, 1; each cell the corners
    // for dy -1, 0, 1.
    const uint32_t expected[4][3][3] = {
        {{0, 0, 1}, {0, 0, 1}, {3, 3, 2}},
        {{0, 1, 1}, {0, 1, 1}, {3, 2, 2}},
        {{0, 1, 1}, {3, 2, 2}, {3, 2, 2}},
        {{0, 0, 1}, {3, 3, 2}, {3, 3, 2}},
    };
    // A null matrix will do here, since the answer depends only on the corner and the direction.
    const GridAlignOverlay overlay(nullptr, 1, OVRTYPE_ARRAY_ALIGN);
    // Adding 1 to dx and dy turns their range of -1 to 1 into the table's indexes 0 to 2.
    for (uint32_t from = 0; from < 4; ++from)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                EXPECT_EQ(overlay.NextEdge(from, LPoint(dx, dy)), expected[from][dx + 1][dy + 1])
                    << from << " by " << dx << ',' << dy;
    // A corner number outside 0 to 3 comes back unchanged instead of being mapped to a real
    // corner.
    EXPECT_EQ(overlay.NextEdge(7, LPoint(1, 1)), 7u);
}

TEST(GridFrameOverlay, DrawingANewFrameInTwoStages)
{
    // One edge, two after corner 1 moved, four after corner 2 with corner 3
    // completing the parallelogram; then the fields follow the description.
    auto info = gridtest::Fields(2, 3);
    // Without a matrix the frame starts as a single corner at the origin, and it has no fields
    // until SetFields is called.
    GridFrameOverlay frame(nullptr, info);
    EXPECT_EQ(frame.GetEdgeCount(), 1u);
    frame.MoveBy(LPoint(10, 20));
    // The values -1 and -2, cast to unsigned, name the two drawing stages and are not corner
    // indexes. The first sets corner 1, the second sets corner 2 and derives corner 3.
    frame.SetEdge(uint32_t(-1), LPoint(10, 70));
    EXPECT_EQ(frame.GetEdgeCount(), 2u);
    EXPECT_EQ(frame.GetEdge(1), LPoint(10, 70));
    frame.SetEdge(uint32_t(-2), LPoint(100, 80));
    EXPECT_EQ(frame.GetEdgeCount(), 4u);
    // Corner 0 is at (10, 20) after the move, so corner 3 is (10 + 100 - 10, 20 + 80 - 70) = (100,
    // 30).
    EXPECT_EQ(frame.GetEdge(3), LPoint(100, 30)) << "corner 0 + corner 2 - corner 1";
    EXPECT_FALSE(frame.GetFieldMatrix());

    // The fields are laid out only now, when all four corners of the outline are known.
    ASSERT_TRUE(frame.SetFields(info));
    ASSERT_TRUE(frame.GetFieldMatrix());
    EXPECT_EQ(frame.GetFieldMatrix()->GetRows(), 2);
    EXPECT_EQ(frame.GetFieldMatrix()->GetCols(), 3);
    EXPECT_TRUE(frame.GetFieldMatrix()->begin()->IsSelected());

    // Moving corner 2 lays the fields out again.
    frame.SetEdge(2, LPoint(130, 80));
    EXPECT_EQ(frame.GetEdge(2), LPoint(130, 80));
    // The fields are kept in coordinates without the outline's move, so (130, 80) less (10, 20)
    // gives (120, 60). The pair is row first, and (1, 2) is the last field of the 2 x 3 matrix.
    EXPECT_EQ(frame.GetFieldMatrix()->begin(SPair(1, 2))->Edge(2), LPoint(120, 60))
        << "the last field ends in the moved corner, before the outline's move of (10, 20)";
    EXPECT_FALSE(frame.GetEdgeForm().IsDeformed()) << "the frame's outline never deforms";
}

TEST(GridFrameOverlay, RowAndColumnLinesBetweenTheirNeighbours)
{
    auto grid = gridtest::OneLevel(
        gridtest::Fields(3, 2), [](short, short) { return gridtest::Spotting(2, 2); },
        LRect(0, 0, 300, 300));
    auto top = TopMatrix(*grid);
    // This pointer is kept so that the description the grid had before the edit can be compared
    // with the frame's after it.
    const std::shared_ptr<FieldMatrixInfo> original = top->GetInfo();
    const double before = original->GetRowTips().PositionAt(0);
    GridFrameOverlay frame(top, original);
    struct Case
    {
        bool row;
        short line;
        double fraction;
        bool taken;
    };
    const Case cases[] = {
        {true, 0, 0.0, false},  // at the outline
        {true, 2, 1.0, false},  // the last line at the outline
        {true, 0, 0.7, false},  // beyond the next line
        {true, 5, 0.5, false},  // no such line
        {true, -1, 0.5, false}, // none
        {true, 0, 0.2, true},   {false, 0, 0.9, true}, {false, 0, 1.0, false},
    };
    // All cases run on the same frame, so the order matters: an accepted position is what the
    // following cases start from.
    for (const Case& c : cases) {
        const bool taken =
            c.row ? frame.SetRowTip(c.line, c.fraction, 0) : frame.SetColTip(c.line, c.fraction, 0);
        EXPECT_EQ(taken, c.taken) << c.row << ' ' << c.line << ' ' << c.fraction;
    }
    EXPECT_DOUBLE_EQ(frame.GetFieldMatrixInfo()->GetRowTips().PositionAt(0), 0.2);
    // The refused 1.0 came after the accepted 0.9, so this also shows that a refusal leaves the
    // line where it was.
    EXPECT_DOUBLE_EQ(frame.GetFieldMatrixInfo()->GetColTips().PositionAt(0), 0.9);
    EXPECT_DOUBLE_EQ(original->GetRowTips().PositionAt(0), before)
        << "the grid's own description is not changed by the edit";
    // At a fraction of 0.2 the line lies near y = 60 of 300, while even rows would put it near
    // 100.
    EXPECT_LT(top->begin(SPair(0, 0))->Edge(1).Y(), 100) << "the first row follows its line";
}

TEST(FieldMatrixOverlay, ClonesAndTheHandOverOfTheOutline)
{
    auto grid = gridtest::OneLevel(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(2, 2); },
        LRect(0, 0, 199, 99));
    auto top = TopMatrix(*grid);
    top->SelectAll();
    GridAlignOverlay overlay(top, 1, OVRTYPE_ARRAY_ALIGN);
    overlay.SetGridName("Slide");
    // The corner is copied by value, because the matrix itself is moved further down.
    const LPoint before = top->begin()->Edge(0);

    // An identity outline leaves the matrix as it is.
    overlay.TransformOverlay();
    EXPECT_EQ(top->begin()->Edge(0), before);

    // A moved and deformed outline: the clone starts from the identity
    // around its own copy of the matrix.
    overlay.MoveBy(LPoint(30, 40));
    // Pulling one corner after the move makes the outline more than a shift. Corner 0 keeps its
    // moved place, which the exact offset after the hand-over relies on.
    overlay.SetEdge(2, LPoint(260, 160));
    ASSERT_FALSE(overlay.GetEdgeForm().IsIdentity());
    // The clone is taken before the hand-over, so the later checks can tell its matrix from the
    // one that moves.
    auto clone = std::dynamic_pointer_cast<GridAlignOverlay>(overlay.clone(true));
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->GetEdgeForm().IsIdentity());
    EXPECT_NE(clone->GetFieldMatrix(), top);
    EXPECT_EQ(clone->GetGridName(), "Slide");
    EXPECT_EQ(clone->GetEdge(0), before);

    // Handing over moves the grid and resets the outline.
    overlay.TransformOverlay();
    // Only corner 0 can be checked by adding the move, as the pulled corner 2 changes the shape
    // elsewhere.
    EXPECT_EQ(top->begin()->Edge(0), before + LPoint(30, 40));
    EXPECT_TRUE(overlay.GetEdgeForm().IsIdentity());
    EXPECT_EQ(clone->GetFieldMatrix()->begin()->Edge(0), before) << "the clone keeps its copy";
}

TEST(GridDotOverlay, BoundsAndDiameterOfTheSelectedSpot)
{
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 1),
                                   [](short, short) { return gridtest::Spotting(2, 2); });
    auto top = TopMatrix(*grid);
    auto* spots = static_cast<GridSpottingMatrix*>(top->begin()->GetEntry().get());
    // The qualified name calls GridEntry's own SetSelected, whatever GridField declares under that
    // name.
    top->begin()->GridEntry::SetSelected(true);
    GridDot* chosen = spots->begin(2);
    chosen->SetSelected(true);
    chosen->SetDiameter(9);
    GridDotOverlay overlay(top, 3, OVRTYPE_ARRAY_ALIGN);
    // The overlay is not told which spot to use; it finds the selected one through the matrix.
    ASSERT_EQ(overlay.GetDot(), chosen);
    const LPoint c = chosen->GetPosition();
    // Half of 9 is 4 in whole numbers, and the remaining 5 goes to the right and bottom, so the
    // box is still 9 wide.
    EXPECT_EQ(overlay.GetBounds(false), LRect(c.X() - 4, c.Y() - 4, c.X() + 5, c.Y() + 5))
        << "an odd diameter reaches one further right and down";
    // The new diameter is written through to the grid's spot, and the bounds follow it: 12 is
    // even, so 6 on each side.
    overlay.SetDiameter(12);
    EXPECT_EQ(chosen->GetDiameter(), 12);
    EXPECT_EQ(overlay.GetBounds(false), LRect(c.X() - 6, c.Y() - 6, c.X() + 6, c.Y() + 6));

    GridDotOverlay none(nullptr, 3, OVRTYPE_ARRAY_ALIGN);
    EXPECT_EQ(none.GetDot(), nullptr);
    // There is no spot to change, so the call must simply return. The test passes by not crashing.
    none.SetDiameter(5);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

TEST(GridLatticeOverlay, NewLatticeInTheSelectedFields)
{
    // Fields without a field matrix get one of the new description; the
    // lattice starts from a 1 x 1 description when nothing describes it.
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 2),
                                   [](short, short) { return gridtest::Spotting(2, 2); });
    auto top = std::static_pointer_cast<GridFieldMatrix>(grid->GetField().GetEntry());
    // Only the second field is selected, which leaves the first as the control for the check on
    // unselected fields.
    top->begin(SPair(0, 1))->GridEntry::SetSelected(true);
    FieldMatrixInfoList gridList;
    const FieldMatrixInfoList none;
    // Both lists are empty, so the lattice has no description to take over and makes its own.
    GridLatticeOverlay lattice(top, gridList, none);
    ASSERT_TRUE(lattice.GetFieldMatrixInfo());
    EXPECT_EQ(lattice.GetFieldMatrixInfo()->GetSize(), 1);
    EXPECT_EQ(lattice.GetFamilyString(), "Array 2. Level");

    ASSERT_TRUE(lattice.SetFieldMatrixInfo(gridtest::Fields(1, 3)));
    const auto& changed = top->begin(SPair(0, 1))->GetEntry();
    ASSERT_TRUE(changed);
    // The type is asserted first because the static_cast below does no check of its own.
    ASSERT_EQ(changed->GetType(), GridEntry::FIELD_MATRIX);
    EXPECT_EQ(static_cast<GridFieldMatrix&>(*changed).GetCols(), 3);
    EXPECT_EQ(top->begin(SPair(0, 0))->GetEntry()->GetType(), GridEntry::SPOTTING_MATRIX)
        << "an unselected field keeps its spotting";
    EXPECT_EQ(lattice.GetFieldMatrixInfo()->GetCols(), 3);

    GridLatticeOverlay empty(nullptr, gridList, none);
    EXPECT_FALSE(empty.SetFieldMatrixInfo(gridtest::Fields(2, 2))) << "no matrix, no lattice";
}

TEST(GridSpottingOverlay, NewSpottingLeavesTheGridsDescriptionsAlone)
{
    // The selected blocks get the new size; the description the grid
    // shares keeps its own until the edit is accepted.
    auto shared = gridtest::Spotting(2, 2);
    shared->SetId(1);
    // Both fields get the same description pointer, so editing it in place would change every
    // block that uses it, and the caller's list as well.
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 2), [&](short, short) { return shared; });
    auto top = std::static_pointer_cast<GridFieldMatrix>(grid->GetField().GetEntry());
    top->SelectAll();
    SpottingMatrixInfoList gridList;
    gridList.AddEntry(shared);
    SpottingMatrixInfoList selection;
    selection.AddEntry(shared);
    GridSpottingOverlay spotting(top, gridList, selection);
    EXPECT_EQ(spotting.GetLevel(), 1);
    EXPECT_EQ(spotting.GetSpottingMatrixInfo(), shared);

    auto bigger = std::make_shared<SpottingMatrixInfo>(3, 4);
    ASSERT_TRUE(spotting.SetSpotting(bigger));
    for (const GridField* f = top->begin(); f != top->end(); ++f) {
        const auto& s = static_cast<const GridSpottingMatrix&>(*f->GetEntry());
        EXPECT_EQ(s.GetRows(), 3);
        EXPECT_EQ(s.GetCols(), 4);
        // The size alone would not show an edit in place, so the pointer is compared too: each
        // block must have left the shared description.
        EXPECT_NE(s.GetInfo(), shared);
    }
    EXPECT_EQ(shared->GetRows(), 2) << "the grid's description is not edited in place";
    EXPECT_EQ(spotting.GetSpottingMatrixInfo()->GetCols(), 4);
}

} // namespace VEXA_UNITY_ID
} // namespace
