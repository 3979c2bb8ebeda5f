// Selection and geometry of array grids: the selection modes of spots and
// fields, the outline of the selection, hit tests, layout in an outline
// with and without tab spacings, moving and transforming, bounds, sizing
// matrices to descriptions, giving fields their content, cloning and
// compare links.
#include "array/display/edge_form.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_visitors.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;

GridSpottingMatrix& SpottingAt(GridArray& array, short r, short c)
{
    return static_cast<GridSpottingMatrix&>(
        *array.GetFieldMatrix()->begin(SPair(r, c))->GetEntry());
}

// The selected dots of a matrix as a bit mask.
int Selection(const GridSpottingMatrix& s)
{
    int mask = 0;
    for (const GridDot* d = s.begin(); d != s.end(); ++d)
        if (d->IsSelected()) mask |= 1 << s.serial(d);
    return mask;
}

TEST(GridSelection, SetSelectedByMode)
{
    // +1 selected, -1 unselected, 0 unchanged: only toggle unselects on a
    // select, only replace unselects on an unselect.
    struct Case
    {
        bool selected, on;
        uint16_t mode;
        short result;
        bool after;
    };
    const Case cases[] = {
        {false, true, 0x0000, 1, true},   {false, true, 0x2000, 1, true},
        {true, true, 0x0000, 0, true},    {true, true, 0x1000, 0, true},
        {true, true, 0x2000, -1, false},  {true, false, 0x0000, -1, false},
        {true, false, 0x1000, 0, true},   {true, false, 0x2000, 0, true},
        {false, false, 0x0000, 0, false}, {true, true, 0x2002, -1, false},
    };
    for (const Case& c : cases) {
        GridEntry entry(c.selected ? GridEntry::SELECTED : 0);
        EXPECT_EQ(entry.SetSelected(c.on, c.mode), c.result)
            << c.selected << " " << c.on << " " << c.mode;
        EXPECT_EQ(entry.IsSelected(), c.after);
    }
}

// One field of 1 x 3 spots of radius 2 at (50, 50), (150, 50) and (249, 50).
std::unique_ptr<GridArray> ThreeSpots(const std::shared_ptr<SpottingMatrixInfo>& info)
{
    return OneLevel(
        Fields(1, 1), [&](short, short) { return info; }, LRect(0, 0, 299, 99));
}

TEST(GridSelection, SpotsByPointInEveryMode)
{
    auto array = ThreeSpots(Spotting(1, 3));
    GridSpottingMatrix& s = SpottingAt(*array, 0, 0);
    ASSERT_EQ(s.Dot(0, 0)->GetPosition(), LPoint(50, 50));
    ASSERT_EQ(s.Dot(0, 1)->GetPosition(), LPoint(150, 50));
    ASSERT_EQ(s.Dot(0, 2)->GetPosition(), LPoint(249, 50));
    struct Case
    {
        const char* what;
        int start;
        uint16_t mode;
        LPoint at;
        int after;
        bool changed;
    };
    const Case cases[] = {
        {"replace", 0b011, 0x0000, {249, 50}, 0b100, true},
        {"replace the selected one", 0b100, 0x0000, {249, 50}, 0b100, false},
        {"replace a miss", 0b001, 0x0000, {100, 50}, 0b000, true},
        {"add", 0b001, 0x1000, {150, 50}, 0b011, true},
        {"add a selected one", 0b001, 0x1000, {50, 50}, 0b001, false},
        {"toggle off", 0b011, 0x2000, {150, 50}, 0b001, true},
        {"toggle on", 0b001, 0x2000, {150, 50}, 0b011, true},
        {"single", 0b101, 0x3000, {150, 50}, 0b010, true},
        {"single on a selected one", 0b110, 0x3000, {150, 50}, 0b110, false},
        {"within the radius plus one", 0b000, 0x0000, {153, 47}, 0b010, true},
        {"just beyond it", 0b000, 0x0000, {154, 50}, 0b000, false},
    };
    for (const Case& c : cases) {
        array->UnselectAll();
        array->InitLevel(3);
        for (short i = 0; i < 3; ++i) {
            if (c.start & (1 << i)) {
                ASSERT_TRUE(array->SelectAt(3, s.Dot(0, i)->GetPosition(), LSize(0, 0), 0x1000));
            }
        }
        ASSERT_EQ(Selection(s), c.start) << c.what;
        EXPECT_EQ(array->SelectAt(3, c.at, LSize(0, 0), c.mode), c.changed) << c.what;
        EXPECT_EQ(Selection(s), c.after) << c.what;
        EXPECT_EQ(s.SelCount(3), __builtin_popcount(unsigned(c.after))) << c.what;
        EXPECT_EQ(array->SelCount(3), __builtin_popcount(unsigned(c.after))) << c.what;
        EXPECT_EQ(s.IsSelected(), c.after != 0) << c.what;
        EXPECT_EQ(array->GetFieldMatrix()->begin()->IsSelected(), c.after != 0) << c.what;
    }
    // A tolerance wider than the radius reaches the spot.
    array->UnselectAll();
    EXPECT_TRUE(array->SelectAt(3, LPoint(160, 50), LSize(10, 0), 0));
    EXPECT_EQ(Selection(s), 0b010);
}

TEST(GridSelection, SpotsByRectangleAndByFeature)
{
    // Spots 0 and 2 are replicates (pattern number 1): in feature mode a hit
    // on one selects both; a rectangle selects what it holds.
    auto info = Spotting(1, 3);
    info->InitRepeatPattern(true);
    info->SetRepeatPatternEntry(0, 0, PatternEntry(0, 1, -1), true);
    info->SetRepeatPatternEntry(0, 1, PatternEntry(0, 2, -1), true);
    info->SetRepeatPatternEntry(0, 2, PatternEntry(0, 1, -1), true);
    auto array = ThreeSpots(info);
    GridSpottingMatrix& s = SpottingAt(*array, 0, 0);
    ASSERT_EQ(s.Dot(0, 0)->GetFeature(), s.Dot(0, 2)->GetFeature());
    struct Case
    {
        const char* what;
        int start;
        uint16_t mode;
        LRect rect;
        int after;
    };
    const Case cases[] = {
        {"replace", 0b100, 0x0000, {40, 40, 160, 60}, 0b011},
        {"add", 0b100, 0x1000, {140, 40, 160, 60}, 0b110},
        {"toggle", 0b110, 0x2000, {140, 40, 260, 60}, 0b000},
        {"feature replace", 0b010, 0x0002, {40, 40, 60, 60}, 0b101},
        {"feature toggle", 0b101, 0x2002, {240, 40, 260, 60}, 0b000},
    };
    for (const Case& c : cases) {
        array->UnselectAll();
        array->InitLevel(3);
        for (short i = 0; i < 3; ++i)
            if (c.start & (1 << i)) s.Select(s.Dot(0, i), true);
        array->SelectIn(3, c.rect, c.mode);
        EXPECT_EQ(Selection(s), c.after) << c.what;
        EXPECT_EQ(s.SelCount(3), __builtin_popcount(unsigned(c.after))) << c.what;
    }
    // The array's own mode bits join every call: feature mode by point.
    array->UnselectAll();
    array->SetSelectMode(GridEntry::MODE_FEATURE, true);
    EXPECT_TRUE(array->SelectAt(3, LPoint(249, 50), LSize(0, 0), 0));
    EXPECT_EQ(Selection(s), 0b101);
    EXPECT_TRUE(s.Dot(0, 0)->GetFeature()->IsSelected());
    EXPECT_FALSE(s.Dot(0, 1)->GetFeature()->IsSelected());
    // A probe stays selected while one of its spots is.
    s.SelectIn(3, LRect(40, 40, 60, 60), 0x2000);
    EXPECT_EQ(Selection(s), 0b100);
    EXPECT_TRUE(s.Dot(0, 2)->GetFeature()->IsSelected());
    s.SelectIn(3, LRect(240, 40, 260, 60), 0x2000);
    EXPECT_EQ(Selection(s), 0);
    EXPECT_FALSE(s.Dot(0, 2)->GetFeature()->IsSelected());
    // A feature selects its dots through their matrices.
    array->UnselectAll();
    s.Dot(0, 1)->GetFeature()->Select(true);
    EXPECT_EQ(Selection(s), 0b010);
    EXPECT_EQ(s.SelCount(3), 1);
    s.Dot(0, 1)->GetFeature()->Select(false);
    EXPECT_EQ(Selection(s), 0);
    EXPECT_FALSE(s.Dot(0, 1)->GetFeature()->IsSelected());
}

TEST(GridSelection, FieldsFollowTheirSpots)
{
    // 1 x 2 fields of 1 x 3 spots over (0, 0)-(599, 99).
    auto array = OneLevel(
        Fields(1, 2), [](short, short) { return Spotting(1, 3); }, LRect(0, 0, 599, 99));
    GridField* left = array->GetFieldMatrix()->begin(SPair(0, 0));
    GridField* right = array->GetFieldMatrix()->begin(SPair(0, 1));
    GridSpottingMatrix& a = SpottingAt(*array, 0, 0);
    GridSpottingMatrix& b = SpottingAt(*array, 0, 1);
    // Toggling the last selected dot of a field clears the field and its
    // spotting matrix.
    array->SelectAt(3, a.Dot(0, 1)->GetPosition(), LSize(0, 0), 0);
    EXPECT_TRUE(left->IsSelected());
    array->SelectAt(3, a.Dot(0, 1)->GetPosition(), LSize(0, 0), 0x2000);
    EXPECT_FALSE(left->IsSelected());
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(array->SelCount(3), 0);
    // Toggling one of two selected dots leaves the field selected, so that
    // what follows (here a transform of the selected dots) still reaches
    // the dot that stays selected.
    array->SelectAt(3, a.Dot(0, 0)->GetPosition(), LSize(0, 0), 0x1000);
    array->SelectAt(3, a.Dot(0, 2)->GetPosition(), LSize(0, 0), 0x1000);
    array->SelectAt(3, a.Dot(0, 0)->GetPosition(), LSize(0, 0), 0x2000);
    EXPECT_EQ(Selection(a), 0b100);
    EXPECT_TRUE(left->IsSelected());
    EXPECT_TRUE(a.IsSelected());
    const LPoint before = a.Dot(0, 2)->GetPosition();
    EdgeForm shift;
    shift.MoveBy(4, 6);
    array->Transform(3, shift);
    EXPECT_EQ(a.Dot(0, 2)->GetPosition(), before + LPoint(4, 6));
    EXPECT_EQ(a.Dot(0, 0)->GetPosition(), LPoint(50, 50)) << "unselected dots stay";
    // Fields by rectangle: replace mode unselects a selected field that the
    // rectangle misses, with everything below it.
    array->UnselectAll();
    array->SelectAt(1, b.Dot(0, 1)->GetPosition(), LSize(0, 0), 0);
    EXPECT_TRUE(right->IsSelected());
    EXPECT_EQ(Selection(b), 0b111) << "a field selected at its level selects its spots";
    EXPECT_TRUE(array->SelectIn(1, LRect(10, 10, 100, 90), 0));
    EXPECT_TRUE(left->IsSelected());
    EXPECT_FALSE(right->IsSelected());
    EXPECT_EQ(Selection(b), 0);
    EXPECT_EQ(array->SelCount(1), 1);
    EXPECT_EQ(array->SelCount(3), 3);
    // Toggle at the field's own level unselects it and its spots.
    EXPECT_TRUE(array->SelectIn(1, LRect(10, 10, 100, 90), 0x2000));
    EXPECT_FALSE(left->IsSelected());
    EXPECT_EQ(Selection(a), 0);
    // Feature mode reaches dots of fields that the point misses.
    array->UnselectAll();
    array->InitLevel(3);
    EXPECT_TRUE(array->SelectAt(3, LPoint(50, 50), LSize(0, 0), 0x0002));
    EXPECT_EQ(Selection(a), 0b001);
    EXPECT_FALSE(right->IsSelected());
}

TEST(GridSelection, OutlineOfTheSelection)
{
    auto array = OneLevel(
        Fields(3, 3), [](short, short) { return Spotting(2, 2); }, LRect(0, 0, 299, 299));
    GridFieldMatrix* top = array->GetFieldMatrix();
    LPoint corners[4] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
    EXPECT_FALSE(array->GetSelBound(1, corners, true, false)) << "nothing selected";
    EXPECT_TRUE(array->GetSelBound(1, corners, false, false)) << "merging nothing";
    EXPECT_EQ(corners[0], LPoint(1, 1)) << "the corners stay";
    top->begin(SPair(0, 1))->SelectAll();
    top->begin(SPair(1, 2))->SelectAll();
    ASSERT_TRUE(array->GetSelBound(1, corners, true, false));
    EXPECT_EQ(corners[0], top->begin(SPair(0, 1))->Edge(0));
    EXPECT_EQ(corners[1], top->begin(SPair(1, 1))->Edge(1));
    EXPECT_EQ(corners[2], top->begin(SPair(1, 2))->Edge(2));
    EXPECT_EQ(corners[3], top->begin(SPair(0, 2))->Edge(3));
    ASSERT_TRUE(array->GetSelBound(1, corners, true, true));
    EXPECT_EQ(corners[0], LPoint(0, 0));
    EXPECT_EQ(corners[2], LPoint(299, 299));
    // At the spots' level the outline is that of their fields.
    ASSERT_TRUE(array->GetSelBound(3, corners, true, false));
    LPoint expected[4] = {top->begin(SPair(0, 1))->Edge(0), top->begin(SPair(0, 1))->Edge(1),
                          top->begin(SPair(0, 1))->Edge(2), top->begin(SPair(0, 1))->Edge(3)};
    InflateEdges(expected, top->begin(SPair(1, 2))->GetEdges());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(GridGeometry, HitTests)
{
    GridField field;
    const LPoint quad[4] = {{10, 10}, {0, 110}, {120, 100}, {100, 0}};
    field.SetEdges(quad);
    struct Case
    {
        LPoint p;
        bool inside;
    };
    const Case cases[] = {{{60, 50}, true},  {{10, 10}, true},   {{5, 60}, true},
                          {{4, 60}, false},  {{60, -1}, false},  {{119, 101}, false},
                          {{60, 104}, true}, {{113, 60}, false}, {{109, 50}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(field.IsInside(c.p), c.inside) << c.p.X() << "," << c.p.Y();
    EXPECT_EQ(field.GetBound(), LRect(0, 0, 120, 110));
    EXPECT_EQ(field.GetPosition(), LPoint(57, 55)) << "(230 / 4, 220 / 4) truncated";
    EXPECT_TRUE(field.IsHit(LRect(115, 105, 200, 200), false));
    EXPECT_FALSE(field.IsHit(LRect(121, 0, 200, 200), false));
    EXPECT_TRUE(field.IsHit(LPoint(125, 50), LSize(5, 0), false));
    EXPECT_FALSE(field.IsHit(LPoint(126, 50), LSize(5, 0), false));
    // The diagram rectangle; an empty one keeps its top-left corner.
    field.SetDiagramRect(LRect(5, 6, LRect::EMPTY, LRect::EMPTY));
    EXPECT_EQ(field.GetDiagramRect(), LRect(5, 6, 5, 6));
    EXPECT_TRUE(field.IsHit(LPoint(5, 6), LSize(0, 0), true));
    LPoint edges[4];
    field.SetDiagramRect(LRect(1, 2, 3, 4));
    field.GetDiagramEdges(edges);
    EXPECT_EQ(edges[1], LPoint(1, 4));
    EXPECT_EQ(edges[3], LPoint(3, 2));
    EXPECT_EQ(*field.GetTopLeft(0, true), LPoint(1, 2));
    EXPECT_EQ(*field.GetTopLeft(0, false), LPoint(10, 10));

    // Dots: by point (only in selected matrices unless any), in the diagram,
    // and close to a neighbour.
    auto array = ThreeSpots(Spotting(1, 3, 4.5));
    GridSpottingMatrix& s = SpottingAt(*array, 0, 0);
    EXPECT_EQ(array->GetDotAt(LPoint(152, 48), LSize(0, 0), true), s.Dot(0, 1));
    EXPECT_EQ(array->GetDotAt(LPoint(152, 48), LSize(0, 0), false), nullptr) << "none selected";
    EXPECT_EQ(array->GetDotAt(LPoint(100, 50), LSize(0, 0), true), nullptr);
    s.Dot(0, 2)->SetDiagramPos(LPoint(7, 8));
    array->GetFieldMatrix()->begin()->SetDiagramRect(LRect(0, 0, 20, 20));
    EXPECT_EQ(array->GetDiagramDotAt(LPoint(10, 10)), s.Dot(0, 2)) << "within R(4.5 + 1) = 6";
    EXPECT_EQ(array->GetDiagramDotAt(LPoint(40, 40)), nullptr);
    EXPECT_TRUE(s.IsClose(LPoint(153, 50), s.Dot(0, 0))) << "3 from the neighbour, radius 4.5";
    EXPECT_FALSE(s.IsClose(LPoint(145, 50), s.Dot(0, 0))) << "5 away";
    EXPECT_FALSE(s.IsClose(LPoint(50, 50), s.Dot(0, 0))) << "the dot itself is not tested";
}

TEST(GridGeometry, LayoutOfSpotsInAnOutline)
{
    // 2 x 2 spots in (0, 0)-(10, 10): the cell centres 2.5 and 7.5 round
    // away from zero to 3 and 8; a 1 x 1 matrix sits at the mean of the
    // midpoints of its left and right edges.
    GridSpottingMatrix s(nullptr, nullptr);
    ASSERT_EQ(s.Resize(Spotting(2, 2, 3)), 1);
    s.begin()->GetValues(0).SetIntegral(5);
    const LPoint square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    s.Rearange(square, true);
    EXPECT_EQ(s.Dot(0, 0)->GetPosition(), LPoint(3, 3));
    EXPECT_EQ(s.Dot(0, 1)->GetPosition(), LPoint(8, 3));
    EXPECT_EQ(s.Dot(1, 0)->GetPosition(), LPoint(3, 8));
    EXPECT_EQ(s.Dot(1, 1)->GetPosition(), LPoint(8, 8));
    EXPECT_EQ(s.Dot(1, 1)->GetDiameter(), 7);
    EXPECT_EQ(s.Dot(1, 1)->GetValues(0).GetArea(), s.GetInfo()->GetDotArea());
    EXPECT_FALSE(s.begin()->IsIntegrated()) << "placed dots lose their values";
    GridSpottingMatrix one(nullptr, nullptr);
    ASSERT_EQ(one.Resize(Spotting(1, 1)), 1);
    const LPoint quad[4] = {{0, 0}, {4, 20}, {30, 24}, {20, 2}};
    one.Rearange(quad, true);
    EXPECT_EQ(one.begin()->GetPosition(), LPoint(14, 12)) << "mean of (2, 10) and (25, 13)";
    // Only the selected dots move unless all are asked for.
    s.Dot(0, 1)->AddFlags(GridEntry::SELECTED);
    const LPoint moved[4] = {{100, 100}, {100, 110}, {110, 110}, {110, 100}};
    s.Rearange(moved, false);
    EXPECT_EQ(s.Dot(0, 1)->GetPosition(), LPoint(108, 103));
    EXPECT_EQ(s.Dot(0, 0)->GetPosition(), LPoint(3, 3));

    // The array lays its root out in the root's own corners, whatever it is
    // given.
    auto array = OneLevel(
        Fields(1, 1), [](short, short) { return Spotting(2, 2); }, LRect(0, 0, 10, 10));
    GridSpottingMatrix& inner = SpottingAt(*array, 0, 0);
    inner.MoveBy(LPoint(50, 50));
    const LPoint elsewhere[4] = {{500, 500}, {500, 900}, {900, 900}, {900, 500}};
    array->Rearange(elsewhere, true);
    EXPECT_EQ(inner.Dot(0, 0)->GetPosition(), LPoint(3, 3));
    EXPECT_EQ(inner.Dot(1, 1)->GetPosition(), LPoint(8, 8));
}

TEST(GridGeometry, LayoutOfFieldsWithTabs)
{
    // 2 x 2 fields in (0, 0)-(100, 100). Even tabs divide the outline
    // evenly; a spacing of 10 before row 1 opens a gap of 10 and shrinks
    // both rows; column positions 0.3 and 1 with a spacing of 20 before
    // column 1 give columns of 24 and 56.
    struct Case
    {
        const char* what;
        double rowSpacing, colSpacing, colPosition;
        LPoint field[4][4]; // fields (0, 0), (0, 1), (1, 0), (1, 1)
    };
    const Case cases[] = {
        {"even",
         0,
         0,
         0.5,
         {{{0, 0}, {0, 50}, {50, 50}, {50, 0}},
          {{50, 0}, {50, 50}, {100, 50}, {100, 0}},
          {{0, 50}, {0, 100}, {50, 100}, {50, 50}},
          {{50, 50}, {50, 100}, {100, 100}, {100, 50}}}},
        {"row gap",
         10,
         0,
         0.5,
         {{{0, 0}, {0, 45}, {50, 45}, {50, 0}},
          {{50, 0}, {50, 45}, {100, 45}, {100, 0}},
          {{0, 55}, {0, 100}, {50, 100}, {50, 55}},
          {{50, 55}, {50, 100}, {100, 100}, {100, 55}}}},
        {"column gap and positions",
         0,
         20,
         0.3,
         {{{0, 0}, {0, 50}, {24, 50}, {24, 0}},
          {{44, 0}, {44, 50}, {100, 50}, {100, 0}},
          {{0, 50}, {0, 100}, {24, 100}, {24, 50}},
          {{44, 50}, {44, 100}, {100, 100}, {100, 50}}}},
    };
    for (const Case& c : cases) {
        auto info = Fields(2, 2);
        info->SetRowSpacing(c.rowSpacing, 1);
        info->SetColSpacing(c.colSpacing, 1);
        FieldMatrixInfo::FieldTips cols = info->GetColTips();
        cols.SetAt(0, FieldMatrixInfo::Tip(c.colPosition, cols[0].GetSpacing()));
        info->SetColTips(cols);
        GridFieldMatrix m(nullptr, nullptr);
        ASSERT_EQ(m.Resize(info), 1);
        const LPoint outline[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        m.Rearange(outline, true);
        for (int f = 0; f < 4; ++f)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(m.begin(f)->Edge(k), c.field[f][k])
                    << c.what << ": field " << f << " corner " << k;
        EXPECT_TRUE(m.begin(3)->IsSelected()) << "laid-out fields are marked selected";
    }
}

TEST(GridGeometry, ScaledTabsLayOutTheScaledFields)
{
    // Regression: the row gaps were scaled with x and the column gaps with
    // y, so that a grid scaled unevenly (a change of resolution in one axis)
    // laid out its fields with gaps of the wrong size. 2 x 2 fields with a
    // row gap of 10 and a column gap of 20 in (0, 0)-(100, 100), then the
    // description scaled by (fx, fy) in the outline scaled alike: every
    // corner must be the scaled corner.
    const double factors[][2] = {{2, 3}, {3, 2}, {1, 4}, {0.5, 1}, {1, 1}};
    for (const auto& f : factors) {
        auto info = Fields(2, 2);
        info->SetRowSpacing(10, 1);
        info->SetColSpacing(20, 1);
        GridFieldMatrix before(nullptr, nullptr);
        ASSERT_EQ(before.Resize(info), 1);
        const LPoint outline[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        before.Rearange(outline, true);
        std::vector<LPoint> expected;
        for (int k = 0; k < 4; ++k)
            for (int e = 0; e < 4; ++e)
                expected.push_back(LPoint(int32_t(before.begin(k)->Edge(e).X() * f[0]),
                                          int32_t(before.begin(k)->Edge(e).Y() * f[1])));

        auto scaled = Fields(2, 2);
        scaled->SetRowSpacing(10, 1);
        scaled->SetColSpacing(20, 1);
        scaled->Scale(f[0], f[1]);
        GridFieldMatrix after(nullptr, nullptr);
        ASSERT_EQ(after.Resize(scaled), 1);
        const int32_t w = int32_t(100 * f[0]), h = int32_t(100 * f[1]);
        const LPoint big[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        after.Rearange(big, true);
        for (int k = 0; k < 4; ++k)
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ(after.begin(k)->Edge(e), expected[size_t(k * 4 + e)])
                    << "scaled by (" << f[0] << ", " << f[1] << "): field " << k << " corner "
                    << e;
    }
}

TEST(GridGeometry, MovingAndTransforming)
{
    auto array = OneLevel(
        Fields(1, 2), [](short, short) { return Spotting(3, 3); }, LRect(0, 0, 599, 299));
    GridField* left = array->GetFieldMatrix()->begin(SPair(0, 0));
    GridField* right = array->GetFieldMatrix()->begin(SPair(0, 1));
    GridSpottingMatrix& a = SpottingAt(*array, 0, 0);
    a.Dot(0, 0)->SetDiagramPos(LPoint(3, 4));
    a.Dot(0, 0)->AddFlags(GridEntry::ALIGN_STATE);
    a.Dot(0, 0)->GetValues(0).SetIntegral(10);
    right->AddFlags(GridEntry::ALIGN_STATE);
    // Moving reaches unselected fields too; diagram positions stay.
    const LPoint dot = a.Dot(0, 0)->GetPosition();
    const LPoint corner = right->Edge(2);
    array->MoveBy(LPoint(7, -3));
    EXPECT_EQ(a.Dot(0, 0)->GetPosition(), dot + LPoint(7, -3));
    EXPECT_EQ(right->Edge(2), corner + LPoint(7, -3));
    EXPECT_EQ(a.Dot(0, 0)->GetDiagramPos(), LPoint(3, 4));
    EXPECT_FALSE(a.Dot(0, 0)->HasSomeFlags(GridEntry::ALIGN_STATE));
    EXPECT_FALSE(right->HasSomeFlags(GridEntry::ALIGN_STATE));
    EXPECT_FALSE(a.Dot(0, 0)->IsIntegrated()) << "moved dots lose their values";
    // A transform leaves an unselected matrix alone, even with selected
    // fields below it.
    EdgeForm shift;
    shift.MoveBy(10, 20);
    left->AddFlags(GridEntry::SELECTED);
    const LPoint leftCorner = left->Edge(0);
    array->GetFieldMatrix()->Transform(1, shift);
    EXPECT_EQ(left->Edge(0), leftCorner);
    // Selected at field level: the corners and every dot move.
    array->UnselectAll();
    array->SelectAt(1, a.Dot(1, 1)->GetPosition(), LSize(0, 0), 0);
    const LPoint centre = a.Dot(1, 1)->GetPosition();
    const LPoint rightCorner = right->Edge(0);
    array->Transform(1, shift);
    EXPECT_EQ(left->Edge(0), leftCorner + LPoint(10, 20));
    EXPECT_EQ(a.Dot(1, 1)->GetPosition(), centre + LPoint(10, 20));
    EXPECT_EQ(right->Edge(0), rightCorner) << "the unselected field stays";
    // Selected at spot level: the dots move and the corners follow them.
    const LPoint leftNow = left->Edge(3);
    array->Transform(3, shift);
    EXPECT_EQ(a.Dot(1, 1)->GetPosition(), centre + LPoint(20, 40));
    EXPECT_EQ(left->Edge(3), leftNow + LPoint(10, 20)) << "fitted to the moved dots";
}

TEST(GridGeometry, Bounds)
{
    auto array = OneLevel(
        Fields(1, 2), [](short, short) { return Spotting(2, 2, 3); }, LRect(0, 0, 199, 99));
    const EdgeForm identity;
    EXPECT_EQ(array->GetBoundRect(1, identity, true), LRect(0, 0, 199, 99));
    EXPECT_TRUE(array->GetBoundRect(1, identity, false).IsEmpty()) << "nothing selected";
    GridField* right = array->GetFieldMatrix()->begin(SPair(0, 1));
    right->AddFlags(GridEntry::SELECTED);
    EXPECT_EQ(array->GetBoundRect(1, identity, false), right->GetBound());
    // Spots: the field's bound grown by the rounded maximum radius (for each
    // level between), with the outer dots.
    const LRect spots = array->GetBoundRect(3, identity, true);
    EXPECT_EQ(spots, LRect(-6, -6, 205, 105));
    // The edge form moves the corners, not the dots.
    EdgeForm shift;
    shift.MoveBy(1000, 0);
    EXPECT_EQ(array->GetBoundRect(1, shift, true), LRect(1000, 0, 1199, 99));
    // An empty field has no bound.
    right->AddFlags(GridEntry::EMPTY);
    EXPECT_EQ(array->GetBoundRect(1, identity, false), LRect());
}

TEST(GridStructure, SizingAndContent)
{
    GridSpottingMatrix s(nullptr, nullptr);
    auto info = Spotting(3, 4, 2);
    EXPECT_EQ(s.Resize(nullptr), 0);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.Resize(Spotting(0, 4)), 0) << "no spots";
    ASSERT_EQ(s.Resize(info), 1);
    EXPECT_EQ(s.GetSize(), 12);
    s.Dot(1, 1)->SetName("kept");
    s.Dot(1, 1)->AddFlags(GridEntry::SELECTED);
    auto near = Spotting(3, 4, 2 + 1e-12);
    EXPECT_EQ(s.Resize(near), 2) << "same size, same radius within 1e-10";
    EXPECT_EQ(s.Dot(1, 1)->GetName().StdString(), "kept");
    EXPECT_EQ(s.GetInfo(), near);
    EXPECT_EQ(s.Resize(Spotting(3, 4, 3)), 1) << "same size, another radius";
    EXPECT_EQ(s.Dot(1, 1)->GetName().StdString(), "kept");
    EXPECT_EQ(s.Resize(Spotting(4, 3)), 1) << "another size";
    EXPECT_TRUE(s.Dot(1, 1)->GetName().IsEmpty()) << "all dots are new";
    EXPECT_EQ(s.SelCount(3), 0);

    GridFieldMatrix m(nullptr, nullptr);
    auto frame = Fields(2, 2);
    ASSERT_EQ(m.Resize(frame), 1);
    auto sameTabs = Fields(2, 2);
    EXPECT_EQ(m.Resize(sameTabs), 2);
    auto otherTabs = Fields(2, 2);
    otherTabs->SetRowSpacing(5, 1);
    EXPECT_EQ(m.Resize(otherTabs), 1);
    EXPECT_EQ(m.Resize(Fields(0, 2)), 0);
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_FALSE(m.SetField(0, GridField()));
    ASSERT_EQ(m.Resize(frame), 1);
    GridField with;
    with.SetEntry(std::make_shared<GridSpottingMatrix>(nullptr, nullptr));
    EXPECT_TRUE(m.SetField(3, with));
    EXPECT_EQ(m.begin(3)->GetEntry(), with.GetEntry()) << "the child is shared";
    EXPECT_FALSE(m.SetField(4, with));
    EXPECT_FALSE(m.SetField(-1, with));

    // A field's content: a spotting matrix; through a field matrix only its
    // selected fields get one; a description without spots drops the child.
    GridField field;
    const LPoint square[4] = {{0, 0}, {0, 90}, {90, 90}, {90, 0}};
    field.SetEdges(square);
    EXPECT_TRUE(field.SetFieldMatrix(Fields(1, 3), nullptr));
    auto* inner = static_cast<GridFieldMatrix*>(field.GetEntry().get());
    EXPECT_EQ(inner->begin(2)->Edge(3), LPoint(90, 0));
    inner->UnselectAll();
    EXPECT_TRUE(field.SetSpotting(info, nullptr)) << "no selected field: nothing to do";
    EXPECT_FALSE(inner->begin(0)->GetEntry());
    inner->begin(1)->SetSelected(true);
    EXPECT_TRUE(field.SetSpotting(info, nullptr));
    EXPECT_FALSE(inner->begin(0)->GetEntry());
    ASSERT_TRUE(inner->begin(1)->GetEntry());
    EXPECT_EQ(inner->begin(1)->GetEntry()->GetType(), GridEntry::SPOTTING_MATRIX);
    GridField plain;
    EXPECT_FALSE(plain.SetSpotting(Spotting(0, 0), nullptr));
    EXPECT_FALSE(plain.GetEntry());
    EXPECT_TRUE(plain.SetSpotting(info, nullptr));
    EXPECT_FALSE(plain.SetFieldMatrix(Fields(0, 1), nullptr));
    EXPECT_FALSE(plain.GetEntry()) << "a failed field matrix drops the child";
}

TEST(GridStructure, CloneCopiesOnlyWhatIsSelected)
{
    // A field matrix cloned with one selected field deep-copies only that
    // field's child; the other fields share theirs, so a change of a dot
    // there shows in both, and one in the copied field only in the clone.
    auto array = OneLevel(Fields(1, 2), [](short, short) { return Spotting(2, 2); });
    GridFieldMatrix* top = array->GetFieldMatrix();
    top->begin(1)->SetSelected(true);
    auto clone = std::static_pointer_cast<GridFieldMatrix>(top->Clone(nullptr, nullptr, false));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->begin(0)->GetEntry(), top->begin(0)->GetEntry()) << "shared";
    EXPECT_NE(clone->begin(1)->GetEntry(), top->begin(1)->GetEntry()) << "copied";
    auto& sharedMatrix = static_cast<GridSpottingMatrix&>(*clone->begin(0)->GetEntry());
    auto& copied = static_cast<GridSpottingMatrix&>(*clone->begin(1)->GetEntry());
    sharedMatrix.Dot(0, 0)->SetName("both");
    copied.Dot(0, 0)->SetName("clone only");
    EXPECT_EQ(SpottingAt(*array, 0, 0).Dot(0, 0)->GetName().StdString(), "both");
    EXPECT_TRUE(SpottingAt(*array, 0, 1).Dot(0, 0)->GetName().IsEmpty());
    EXPECT_EQ(copied.Dot(0, 0)->GetOwner(), &copied);
    EXPECT_EQ(copied.Dot(0, 0)->GetFeature(), nullptr) << "copied dots belong to no feature";
    EXPECT_TRUE(
        copied.Dot(0, 0)->GetDotData().SharesWith(SpottingAt(*array, 0, 1).Dot(0, 0)->GetDotData()))
        << "the values stay shared until changed";
    // Everything with all.
    auto deep = std::static_pointer_cast<GridFieldMatrix>(top->Clone(nullptr, nullptr, true));
    EXPECT_NE(deep->begin(0)->GetEntry(), top->begin(0)->GetEntry());
    // A spotting matrix takes dots only from one of the same description.
    GridSpottingMatrix& a = SpottingAt(*array, 0, 0);
    GridSpottingMatrix other(nullptr, nullptr);
    other.Resize(Spotting(2, 2));
    other.Dot(0, 0)->SetName("other");
    a = other;
    EXPECT_EQ(a.Dot(0, 0)->GetName().StdString(), "both") << "another description object";
    GridSpottingMatrix same(nullptr, nullptr);
    same.Resize(a.GetInfo());
    same.Dot(0, 0)->SetName("same");
    a = same;
    EXPECT_EQ(a.Dot(0, 0)->GetName().StdString(), "same");
}

TEST(GridStructure, CompareLinks)
{
    auto one = OneLevel(Fields(1, 1), [](short, short) { return Spotting(2, 3); });
    auto two = OneLevel(Fields(1, 1), [](short, short) {
        auto info = Spotting(2, 3);
        info->SetNumeration(NumerationInfo(0x1341)); // turned by 180 degrees
        return info;
    });
    GridSpottingMatrix& a = SpottingAt(*one, 0, 0);
    GridSpottingMatrix& b = SpottingAt(*two, 0, 0);
    EXPECT_EQ(a.GetCompareDot(a.Dot(0, 0)), nullptr);
    a.SetCompareGrid(&b);
    EXPECT_EQ(b.GetCompare(), &a);
    EXPECT_EQ(a.Dot(0, 0)->GetCompareDot(), b.Dot(1, 2)) << "the same logical place";
    EXPECT_EQ(b.Dot(1, 2)->GetCompareDot(), a.Dot(0, 0));
    // A probe's compare probe is that of its first spot's compare spot.
    ASSERT_NE(a.Dot(0, 0)->GetFeature(), nullptr);
    EXPECT_EQ(a.Dot(0, 0)->GetFeature()->GetCompareFeature(), b.Dot(1, 2)->GetFeature().get());
    EXPECT_EQ(b.Dot(0, 1)->GetFeature()->GetCompareFeature(), a.Dot(1, 1)->GetFeature().get());
    EXPECT_EQ(ArrayFeature(0x0400).GetCompareFeature(), nullptr) << "no spots";
    {
        GridSpottingMatrix c(nullptr, nullptr);
        c.Resize(Spotting(2, 3));
        b.SetCompareGrid(&c);
        EXPECT_EQ(a.GetCompare(), nullptr) << "the old partner lets go";
    }
    EXPECT_EQ(b.GetCompare(), nullptr) << "a matrix that goes takes its links with it";
    a.SetCompareGrid(one->GetFieldMatrix());
    EXPECT_EQ(a.GetCompare(), nullptr) << "only spotting matrices link";
}

} // namespace VEXA_UNITY_ID
} // namespace
