// The disjoin line and the search-area editors with the mouse and keys of a
// document window: the line's cleaning and gap borders, dragging it out,
// inserting and deleting its vertices and handing it over; a circular dish
// drawn across its diameter, dividers added with a double click, and the
// well drag of a plate.
#include "modules/colonies/colony_intersection.h"
#include "modules/colonies/search_area_editors.h"
#include "modules/colonies/search_area_overlays.h"
#include "overlay/tests/editor_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using DP = SV::T_POINT<short>;
using LPoint = SV::T_POINT<int32_t>;
using Points = std::vector<LPoint>;

std::shared_ptr<ColonyIntersectionOverlay> Line(const Points& points, int32_t width = 0)
{
    auto line = std::make_shared<ColonyIntersectionOverlay>(
        SV::T_RECTANGLE<int32_t>(0, 0, 199, 199), width);
    for (const LPoint& p : points)
        line->SetEdge(line->GetEdgeCount(), p);
    return line;
}

void ExpectPoints(const std::vector<DPoint>& got, const std::vector<DPoint>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].X(), want[i].X(), 1e-9) << i;
        EXPECT_NEAR(got[i].Y(), want[i].Y(), 1e-9) << i;
    }
}

TEST(ColonyIntersectionLine, CleaningKeepsTheCornersOfTheLine)
{
    struct Case
    {
        const char* what;
        Points drawn, cleaned;
    };
    const Case cases[] = {
        {"along a row of pixels",
         {{10, 20}, {10, 20}, {20, 20}, {35, 20}, {60, 20}, {60, 20}},
         {{10, 20}, {60, 20}}},
        {"both steps with the x step 10", {{0, 0}, {10, 5}, {20, 30}}, {{0, 0}, {20, 30}}},
        {"a real corner", {{0, 0}, {10, 3}, {12, 30}}, {{0, 0}, {10, 3}, {12, 30}}},
        {"repeated until no middle falls",
         {{0, 0}, {5, 5}, {10, 10}, {15, 15}, {15, 40}},
         {{0, 0}, {15, 15}, {15, 40}}},
        {"one pixel", {{7, 7}, {7, 7}}, {{7, 7}}},
    };
    for (const Case& c : cases) {
        auto line = Line(c.drawn);
        line->CleanLine();
        EXPECT_EQ(line->GetVertices(), c.cleaned) << c.what;
    }
}

TEST(ColonyIntersectionLine, TheBordersOfAWideLineAreMitredAtTheCorners)
{
    auto line = Line({{0, 0}, {10, 0}, {10, 10}}, 4);
    ExpectPoints(line->GetFirstBorder(), {{0, 2.5}, {7.5, 2.5}, {7.5, 10}});
    ExpectPoints(line->GetSecondBorder(), {{0, -2.5}, {12.5, -2.5}, {12.5, 10}});
    EXPECT_EQ(line->GetExtension(), SV::T_RECTANGLE<int32_t>(0, -3, 13, 10))
        << "the drawing covers the borders";

    // A vertex dragged onto its neighbour: the segment of no length has no
    // normal and is passed over, so no border point is undefined.
    line->SetEdge(1, LPoint(10, 10));
    for (const auto* border : {&line->GetFirstBorder(), &line->GetSecondBorder()}) {
        EXPECT_EQ(border->size(), 2u);
        for (const DPoint& p : *border)
            EXPECT_TRUE(std::isfinite(p.X()) && std::isfinite(p.Y()));
    }
    ExpectPoints(line->GetFirstBorder(), {{-1.767766952966369, 1.767766952966369},
                                          {8.232233047033631, 11.767766952966369}});
}

TEST(ColonyIntersectionLine, EdgesAreSetAppendedMovedAndRemovedAsTheEditorAsks)
{
    auto line = Line({{0, 0}, {10, 0}});
    line->SetEdge(4, LPoint(50, 50));
    EXPECT_EQ(line->GetEdgeCount(), 2u) << "an index two above the count changes nothing";
    line->SetEdge(2, LPoint(10, 30));
    line->InsertEdge(1, LPoint(5, 9));
    EXPECT_EQ(line->GetVertices(), (Points{{0, 0}, {5, 9}, {10, 0}, {10, 30}}));
    line->MoveBy(LPoint(3, 4));
    EXPECT_EQ(line->GetVertices(), (Points{{3, 4}, {8, 13}, {13, 4}, {13, 34}}));
    line->RemoveEdge(1);
    EXPECT_EQ(line->GetVertices(), (Points{{3, 4}, {13, 4}, {13, 34}}));
    line->InsertEdge(1, LPoint(8, 4));
    line->RemoveEdge(2);
    EXPECT_EQ(line->GetVertices(), (Points{{3, 4}, {13, 34}}))
        << "the line is cleaned after a removal: (8, 4) was in the middle of two equal x steps";
    auto copy = std::dynamic_pointer_cast<ColonyIntersectionOverlay>(line->clone(false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVertices(), line->GetVertices());
    EXPECT_EQ(copy->GetWidth(), 0);
}

// The line drawn and edited through a document window at 1:1.
class IntersectionMouse : public edittest::EditorFixture
{
protected:
    ColonyIntersectionEditor* Start(short x, short y)
    {
        line = Line({});
        line->StateSet(OVRSTATE_ACTIVE, true);
        SV::TestSupport::MouseDown(*window, DP(x, y), SV::MOUSE_LEFT);
        return dynamic_cast<ColonyIntersectionEditor*>(Edit(line, OVREDIT_CREATE_DRAG));
    }
    void DrawThrough(const std::vector<DP>& points)
    {
        // A position becomes a vertex at the step after it: the last one,
        // where the button is released, does not.
        for (size_t i = 1; i < points.size(); ++i)
            SV::TestSupport::MouseMove(*window, points[i], SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, points.back(), SV::MOUSE_LEFT);
    }
    Points Work() const
    {
        auto* editor = Current();
        if (!editor) return {};
        return std::dynamic_pointer_cast<ColonyIntersectionOverlay>(editor->GetWorkingCopy())
            ->GetVertices();
    }
    size_t Accepted() const
    {
        size_t n = 0;
        for (const auto& e : client.seen)
            n += e.type == OVREVT_ACCEPT;
        return n;
    }
    std::shared_ptr<ColonyIntersectionOverlay> line;
};

TEST_F(IntersectionMouse, APressWithoutMovingEndsWithoutHandingOverALine)
{
    ASSERT_NE(Start(40, 40), nullptr);
    SV::TestSupport::MouseUp(*window, DP(40, 40), SV::MOUSE_LEFT);
    EXPECT_EQ(Current(), nullptr) << "one vertex: the editing ends";
    EXPECT_EQ(Accepted(), 0u);
}

TEST_F(IntersectionMouse, TheDraggedLineIsCleanedEditedAndHandedOver)
{
    ColonyIntersectionEditor* editor = Start(20, 50);
    ASSERT_NE(editor, nullptr);
    DrawThrough(
        {DP(20, 50), DP(40, 50), DP(60, 50), DP(100, 50), DP(100, 70), DP(100, 90), DP(101, 91)});
    ASSERT_EQ(Current(), editor);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    EXPECT_EQ(Work(), (Points{{20, 50}, {100, 50}, {100, 90}}))
        << "every pointer position a vertex, then the straight runs cleaned";

    // Insert with the pointer 6 pixels below the first segment inserts
    // nothing, 5 below it inserts the pointer's point.
    PointerTo(50, 56);
    Key(SV::KEY_INSERT);
    EXPECT_EQ(Work().size(), 3u);
    PointerTo(50, 55);
    Key(SV::KEY_INSERT);
    EXPECT_EQ(Work(), (Points{{20, 50}, {50, 55}, {100, 50}, {100, 90}}));
    // A double click on the last segment inserts there.
    SV::TestSupport::MouseDown(*window, DP(102, 70), SV::MOUSE_LEFT, true);
    SV::TestSupport::MouseUp(*window, DP(102, 70), SV::MOUSE_LEFT);
    EXPECT_EQ(Work(), (Points{{20, 50}, {50, 55}, {100, 50}, {102, 70}, {100, 90}}));
    // Delete removes the vertex under the pointer, and nothing elsewhere.
    PointerTo(150, 150);
    Key(SV::KEY_DELETE);
    EXPECT_EQ(Work().size(), 5u);
    EXPECT_EQ(Current(), editor) << "Delete is used even without a vertex";
    PointerTo(102, 70);
    Key(SV::KEY_DELETE);
    EXPECT_EQ(Work(), (Points{{20, 50}, {50, 55}, {100, 50}, {100, 90}}));

    Key(SV::KEY_RETURN);
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(Accepted(), 1u);
    ASSERT_FALSE(client.list.empty());
    auto* handed = dynamic_cast<const ColonyIntersectionOverlay*>(client.list.back().get());
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->GetVertices(), (Points{{20, 50}, {50, 55}, {100, 50}, {100, 90}}));
}

// The search areas edited through a document window at 1:1.
class SearchAreaMouse : public edittest::EditorFixture
{
protected:
    XOverlayEditor* Begin(const OverlayPtr& area, OvrEditMode mode, short x, short y)
    {
        area->StateSet(OVRSTATE_ACTIVE, true);
        SV::TestSupport::MouseDown(*window, DP(x, y), SV::MOUSE_LEFT);
        return Edit(area, mode);
    }
};

TEST_F(SearchAreaMouse, ACircularDishIsDrawnAcrossItsDiameter)
{
    auto dish = std::make_shared<CircularSearchAreaOverlay>();
    XOverlayEditor* editor = Begin(dish, OVREDIT_CREATE_DRAG, 100, 100);
    ASSERT_NE(dynamic_cast<CircularSearchAreaEditor*>(editor), nullptr);
    SV::TestSupport::MouseMove(*window, DP(130, 150), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, DP(160, 180), SV::MOUSE_LEFT);
    auto* drawn = dynamic_cast<CircularSearchAreaOverlay*>(editor->GetWorkingCopy().get());
    ASSERT_NE(drawn, nullptr);
    const LinXForm& t = drawn->GetTransformator();
    const DPoint a = t.TranslateDouble(DPoint(0, 0)), b = t.TranslateDouble(DPoint(1, 1));
    EXPECT_NEAR(a.X(), 80, 1e-9);
    EXPECT_NEAR(a.Y(), 90, 1e-9);
    EXPECT_NEAR(b.X(), 180, 1e-9);
    EXPECT_NEAR(b.Y(), 190, 1e-9) << "centre (130, 140), radius 50";
    SV::TestSupport::MouseUp(*window, DP(160, 180), SV::MOUSE_LEFT);
}

TEST_F(SearchAreaMouse, APlateIsDrawnFromCornerToCornerOfItsOutline)
{
    // Regression: the library's scaling made one plate unit the drag's
    // size, so a 24-well plate's outline (1.32 x 0.88 units) came out a
    // third larger than the drag, its wells off theirs; then the plate
    // kept 3 : 2 whatever the drag, so on a plate imaged at the aspect
    // 1.45 the wells ended up 0.59 well radii off, and a square drag gave
    // an outline 1.5 times the drag's width. The outline is the drag's
    // rectangle, each well in the middle of its cell of it.
    // (press, release; the outline is the rectangle of the two)
    const struct
    {
        const char* what;
        DP press, release;
    } cases[] = {
        {"3 : 2", {13, 3}, {583, 383}},
        {"dragged the other way", {583, 383}, {13, 3}},
        {"an image of aspect 1.45", {13, 3}, {583, 396}},
        {"an image of aspect 1.55", {13, 3}, {583, 371}},
        {"a square drag", {100, 100}, {400, 400}},
        {"the first issue's drag", {100, 100}, {375, 279}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double left = std::min(c.press.X(), c.release.X());
        const double right = std::max(c.press.X(), c.release.X());
        const double top = std::min(c.press.Y(), c.release.Y());
        const double bottom = std::max(c.press.Y(), c.release.Y());
        auto plate = std::make_shared<MicrotiterSearchArea24>();
        XOverlayEditor* editor = Begin(plate, OVREDIT_CREATE_DRAG, c.press.X(), c.press.Y());
        ASSERT_NE(dynamic_cast<MicrotiterEditor*>(editor), nullptr);
        SV::TestSupport::MouseMove(
            *window,
            DP(short((c.press.X() + c.release.X()) / 2), short((c.press.Y() + c.release.Y()) / 2)),
            SV::MOUSE_LEFT);
        SV::TestSupport::MouseMove(*window, c.release, SV::MOUSE_LEFT);
        auto* drawn = dynamic_cast<MicrotiterOverlay*>(editor->GetWorkingCopy().get());
        ASSERT_NE(drawn, nullptr);
        const LinXForm& t = drawn->GetTransformator();
        const DPoint a = t.TranslateDouble(DPoint(0, 0)), b = t.TranslateDouble(DPoint(1.32, 0.88));
        EXPECT_NEAR(a.X(), left, 1e-9);
        EXPECT_NEAR(a.Y(), top, 1e-9);
        EXPECT_NEAR(b.X(), right, 1e-9);
        EXPECT_NEAR(b.Y(), bottom, 1e-9);
        // Well A1 at the top left, six cells across and four down, each
        // well 0.16 / 0.22 of its cell's width across.
        const double pitchX = (right - left) / 6, pitchY = (bottom - top) / 4;
        const auto& wells = drawn->GetWells();
        ASSERT_EQ(wells.size(), 24u);
        for (size_t k = 0; k < wells.size(); ++k) {
            const auto centre = wells[k]->GetPixelCenter();
            EXPECT_NEAR(centre.A(), left + pitchX * (double(k % 6) + 0.5), 0.5) << k;
            EXPECT_NEAR(centre.B(), top + pitchY * (double(k / 6) + 0.5), 0.5) << k;
        }
        EXPECT_NEAR(wells[0]->GetPixelDiameter(), pitchX * 0.16 / 0.22, 0.5);
        SV::TestSupport::MouseUp(*window, c.release, SV::MOUSE_LEFT);
        Key(SV::KEY_ESCAPE);
    }
}

TEST_F(SearchAreaMouse, ADoubleClickAddsADividerOnlyInEdgeEditing)
{
    for (OvrEditMode mode : {OVREDIT_EDGES, OVREDIT_SCALE}) {
        auto dish = std::make_shared<CircularSearchAreaOverlay>();
        dish->SetTransformator(LinXForm(120, 0, 40, 0, 120, 40));
        dish->recalcBounds();
        XOverlayEditor* editor = Begin(dish, mode, 5, 5);
        SV::TestSupport::MouseUp(*window, DP(5, 5), SV::MOUSE_LEFT);
        ASSERT_NE(editor, nullptr);
        const uint32_t before = editor->GetWorkingCopy()->GetEdgeCount();
        SV::TestSupport::MouseDown(*window, DP(100, 40), SV::MOUSE_LEFT, true);
        SV::TestSupport::MouseUp(*window, DP(100, 40), SV::MOUSE_LEFT);
        if (Current() != editor) continue; // a double click outside may end a scaling
        const uint32_t after = editor->GetWorkingCopy()->GetEdgeCount();
        if (mode == OVREDIT_EDGES)
            EXPECT_EQ(after, before + 2) << "a divider through the centre and the click";
        else
            EXPECT_EQ(after, before) << "not while scaling";
        Key(SV::KEY_ESCAPE);
    }
}

TEST_F(SearchAreaMouse, APressNearAWellCentreDragsThatWellWithinItsCell)
{
    // Wells of pixel diameter 8 and more: a press within half the diameter
    // (in x and y) of a well's centre moves that well, and not further.
    auto plate = std::make_shared<MicrotiterSearchArea24>();
    plate->SetTransformator(LinXForm(120, 0, 10, 0, 120, 10));
    plate->recalcBounds();
    const auto& wells = plate->GetWells();
    ASSERT_FALSE(wells.empty());
    const auto c = wells[0]->GetPixelCenter();
    const int32_t half = wells[0]->GetPixelDiameter() / 2;
    ASSERT_GE(half, 4);
    XOverlayEditor* editor = Begin(plate, OVREDIT_EDGES, 195, 195);
    SV::TestSupport::MouseUp(*window, DP(195, 195), SV::MOUSE_LEFT);
    auto* plates = dynamic_cast<MicrotiterEditor*>(editor);
    ASSERT_NE(plates, nullptr);
    EXPECT_EQ(plates->WellAt(LPoint(c.A() + half - 1, c.B())), 0);
    EXPECT_EQ(plates->WellAt(LPoint(c.A() + half, c.B())), -1);
    EXPECT_EQ(plates->WellAt(LPoint(c.A(), c.B() - half + 1)), 0);

    SV::TestSupport::MouseDown(*window, DP(short(c.A() + 1), short(c.B())), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, DP(short(c.A() + 60), short(c.B() + 60)), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, DP(short(c.A() + 60), short(c.B() + 60)), SV::MOUSE_LEFT);
    auto* work = dynamic_cast<MicrotiterOverlay*>(editor->GetWorkingCopy().get());
    ASSERT_NE(work, nullptr);
    const SV::T_RECTANGLE<int32_t> clip = plates->WellClip(0);
    const auto moved = work->GetWells()[0]->GetPixelCenter();
    EXPECT_NE(moved, c) << "the well follows the drag";
    EXPECT_LE(moved.A(), clip.Right() + 1);
    EXPECT_LE(moved.B(), clip.Bottom() + 1) << "but stays in the middle half of its cell";
    EXPECT_EQ(work->GetWells()[1]->GetPixelCenter(), wells[1]->GetPixelCenter());
}

} // namespace VEXA_UNITY_ID
} // namespace
