// Grid editing: the editor base of the array overlays, the spot a spot
// overlay shows, and the geometry of the editing actions (spot diameters by
// mouse and key, the fraction of a grid line through a point, checked
// against numpy's roots).
#include "array/display/grid_entry_editor.h"
#include "array/grid/grid_dot.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using gridtest::LPoint;
using DPoint2 = SV::T_POINT<double>;

TEST(GridEntryEditor, RotatesEditsEdgesAndDrawsAsForeground)
{
    // On top of the scaleable editor's abilities; no description exchange.
    ovrtest::EnsureDrawing();
    XOutput out;
    auto box = std::make_shared<ovrtest::BoxOverlay>(1003, ovrtest::LRect(10, 10, 40, 30));
    GridEntryEditor editor(out, box);
    EXPECT_TRUE(editor.CanRotate());
    EXPECT_TRUE(editor.CanEditEdges());
    EXPECT_TRUE(editor.CanScale());
    EXPECT_NE(editor.GetOptions() & OVREDITOR_FOREGROUND, 0);
    EXPECT_FALSE(editor.SetData(&editor));
    EXPECT_EQ(editor.GetData(), nullptr);
}

TEST(GetSelectedDotVisitor, FirstSelectedSpotOfSelectedFields)
{
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 3),
                                   [](short, short) { return gridtest::Spotting(2, 2); });
    GridFieldMatrix* top = grid->GetFieldMatrix();
    auto dots = [&](short col) {
        return static_cast<GridSpottingMatrix*>(
            top->begin(SV::T_PAIR<short>(0, col))->GetEntry().get());
    };
    GridDot* const sentinel = reinterpret_cast<GridDot*>(&grid);

    // Nothing selected: the target keeps its value.
    GridDot* found = sentinel;
    GetSelectedDotVisitor none(&found);
    EXPECT_EQ(grid->GetField().Accept(none), 0);
    EXPECT_EQ(found, sentinel) << "a walk without a selected spot leaves the target";

    // Spots 3 of block 1 and 1 of block 2 selected; only block 1's field
    // and block 2's field are selected.
    grid->GetField().SetSelected(true);
    top->SetSelected(true);
    dots(1)->begin(3)->SetSelected(true);
    dots(2)->begin(1)->SetSelected(true);
    top->begin(SV::T_PAIR<short>(0, 1))->GridEntry::SetSelected(true);
    top->begin(SV::T_PAIR<short>(0, 2))->GridEntry::SetSelected(true);
    GetSelectedDotVisitor first(&found);
    EXPECT_EQ(grid->GetField().Accept(first), 1);
    EXPECT_EQ(found, dots(1)->begin(3)) << "the first selected spot of the walk";

    // A selected spot in an unselected field is passed by.
    top->begin(SV::T_PAIR<short>(0, 1))->GridEntry::SetSelected(false);
    GetSelectedDotVisitor second(&found);
    EXPECT_EQ(grid->GetField().Accept(second), 1);
    EXPECT_EQ(found, dots(2)->begin(1));
}

TEST(GridEditGeometry, SpotCornersStayOnTheDiagonal)
{
    // Dragged (mouse) and moved (key) corners against the fixed corner
    // (0, 0), and the spot diameter each gives.
    struct Case
    {
        LPoint point, corner;
        short diameter;
    };
    const Case mouse[] = {
        {LPoint(10, 10), LPoint(10, 10), 14}, // straight along the diagonal
        {LPoint(10, 0), LPoint(10, 10), 14},  // along x only: the larger move decides
        {LPoint(0, -8), LPoint(-8, -8), 11},  // along y only
        {LPoint(-6, 6), LPoint(-6, 6), 8},    // opposite signs, a tie: y decides
        {LPoint(7, -3), LPoint(7, -7), 10},   // opposite signs, x larger
        {LPoint(0, 0), LPoint(0, 0), 0},      // no move, diameter 0
    };
    for (const Case& c : mouse) {
        const LPoint n = GridEditGeometry::DiagonalCorner(LPoint(0, 0), c.point);
        EXPECT_EQ(n, c.corner) << c.point.X() << ',' << c.point.Y();
        EXPECT_EQ(GridEditGeometry::CornerDiameter(LPoint(0, 0), n), c.diameter);
    }
    const Case key[] = {
        {LPoint(5, 5), LPoint(5, 5), 7},
        {LPoint(7, 3), LPoint(7, 7), 10},
        {LPoint(3, -7), LPoint(7, -7), 10},
        {LPoint(-4, 4), LPoint(-4, 4), 6},
    };
    for (const Case& c : key) {
        const LPoint n = GridEditGeometry::KeyDiagonalCorner(LPoint(0, 0), c.point);
        EXPECT_EQ(n, c.corner) << c.point.X() << ',' << c.point.Y();
        EXPECT_EQ(GridEditGeometry::CornerDiameter(LPoint(0, 0), n), c.diameter);
    }
    EXPECT_EQ(GridEditGeometry::CornerDiameter(LPoint(0, 0), LPoint(40000, 40000)), 32767)
        << "a diameter is held in 16 bits";
}

TEST(GridEditGeometry, GridLineFractionMatchesNumpyRoots)
{
    // Seeded random convex outlines: the fraction found puts the row or
    // column line through the point, as numpy's root of the same quadratic.
    const auto rows = Rows(RunScript("grid_line.py", "20261217 200"));
    ASSERT_EQ(rows.size(), 200u);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 12u);
        DPoint2 c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = DPoint2(std::stod(r[2 * i]), std::stod(r[2 * i + 1]));
        const DPoint2 p(std::stod(r[8]), std::stod(r[9]));
        const bool row = r[10] == "1";
        double t = -1;
        ASSERT_TRUE(GridEditGeometry::GridLineFraction(c, p, row, t)) << r[0];
        EXPECT_NEAR(t, std::stod(r[11]), 1e-9) << r[0];
    }

    // A point outside the outline has no line inside; a degenerate
    // outline none at all.
    const DPoint2 square[4] = {DPoint2(0, 0), DPoint2(0, 100), DPoint2(100, 100), DPoint2(100, 0)};
    double t = -1;
    EXPECT_TRUE(GridEditGeometry::GridLineFraction(square, DPoint2(30, 25), true, t));
    EXPECT_NEAR(t, 0.25, 1e-12);
    EXPECT_TRUE(GridEditGeometry::GridLineFraction(square, DPoint2(30, 25), false, t));
    EXPECT_NEAR(t, 0.30, 1e-12);
    EXPECT_FALSE(GridEditGeometry::GridLineFraction(square, DPoint2(30, 140), true, t));
    const DPoint2 flat[4] = {DPoint2(0, 0), DPoint2(0, 0), DPoint2(0, 0), DPoint2(0, 0)};
    EXPECT_FALSE(GridEditGeometry::GridLineFraction(flat, DPoint2(1, 1), true, t));
}

} // namespace VEXA_UNITY_ID
} // namespace
