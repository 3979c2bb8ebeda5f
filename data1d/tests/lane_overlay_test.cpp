// Lane overlays: the line lane overlay holding its lane, the ellipse lane
// overlay with its eight edge handles, descriptions, copies against
// assignments, and the ellipse lane editor's choice of drag.
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"

#include "overlay/core/overlay_event.h"
#include "overlay/editors/drag_action.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Checks lane overlays from the data they hold up to the editor that drags their edges. Most
// ellipse cases start from `Quarter`, whose round numbers let the edge positions be worked out by
// hand. An overlay keeps its own copy of the region but shares the lane object it was given, and
// the tests follow which of the two a setter, a copy or an assignment touches. The later tests
// draw the ring, drag an edge through the editor, and compare edited clones with their origin by
// value.
DRingSegment Ring(double cx, double cy, double r, double f, double a0, double a1)
{
    // The two perpendicular half axes have the same length, so the outer edge is a circle. `f` is
    // the inner radius as a fraction of the outer one: 100 and 0.5 give 50.
    DRingSegment ring(DEllipse(DPoint(cx, cy), DPoint(r, 0), DPoint(0, r)), f);
    ring.SetStartAngle(XAngle(a0));
    ring.SetEndAngle(XAngle(a1));
    return ring;
}

// A quarter ring about (200, 200) from radius 50 to 100, angles 0 to 90 degrees.
RadialLaneRegion Quarter()
{
    RadialLaneRegion r(Ring(200, 200, 100, 0.5, 0, M_PI / 2));
    r.InitLength(nullptr);
    return r;
}

TEST(LaneOverlay, LineOverlayDescribesItsLane)
{
    LineLaneRegion region(SV::T_POINT<int32_t>(10, 20), SV::T_POINT<int32_t>(10, 300), 2, 255,
                          LANE_VERTICAL);
    auto lane = std::make_shared<LineLane>(region, "Std", 1);
    lane->SetNumber(3);
    LineLaneOverlayData overlay(region, lane, "label");
    // The label text passed to the overlay is not part of its description.
    EXPECT_EQ(overlay.GetDescription(), SV::String("No. 3 Std (10 , 20), (10 , 300)"));
    EXPECT_EQ(overlay.GetType(), OVRTYPE_LINE_LANE);
    EXPECT_TRUE(overlay.IsA(OVRTYPE_LINE_LANE));
    EXPECT_EQ(overlay.GetFamily(), 2000);
    EXPECT_EQ(overlay.GetFamilyString(), SV::String("Lane"));
    // Without a name or a lane.
    lane->SetName("");
    // The name was changed on the lane and not on the overlay, so the description reads the shared
    // lane each time it is asked for.
    EXPECT_EQ(overlay.GetDescription(), SV::String("No. 3 (10 , 20), (10 , 300)"));
    LineLaneOverlayData bare(region, nullptr, "");
    // Without a lane the number comes from the overlay's own region.
    bare.SetNumber(6);
    EXPECT_EQ(bare.GetDescription(), SV::String("No. 6 (10 , 20), (10 , 300)"));

    // Id and number reach the lane and the overlay's own region data only.
    overlay.SetId(11);
    overlay.SetNumber(9);
    EXPECT_EQ(lane->GetId(), 11);
    EXPECT_EQ(lane->GetNumber(), 9);
    EXPECT_EQ(overlay.GetLineLaneRegion().GetNumber(), 9);
    // The overlay took a copy of the region, so the caller's still has the -1 it started with.
    EXPECT_EQ(region.GetNumber(), -1);
}

TEST(LaneOverlay, CopiesOwnALaneAssignmentsShareIt)
{
    auto lane = std::make_shared<LineLane>(LineLaneRegion(), "A", 1);
    LineLaneOverlayData a(LineLaneRegion(), lane, "");
    // Copy construction and `clone` give the new overlay a lane of its own, so editing the copy
    // cannot alter the original's lane.
    LineLaneOverlayData copy(a);
    ASSERT_NE(copy.GetLane(), nullptr);
    EXPECT_NE(copy.GetLane(), lane);
    EXPECT_EQ(copy.GetLane()->GetName(), SV::String("A"));
    auto cloned = std::dynamic_pointer_cast<LineLaneOverlayData>(a.clone(false));
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned->GetLane(), lane);
    LineLaneOverlayData other(LineLaneRegion(), nullptr, "");
    // The assignment goes through the base class reference. The lane can only arrive if the
    // operator dispatches to the derived class.
    static_cast<XOverlayData&>(other) = a;
    EXPECT_EQ(other.GetLane(), lane);

    auto radial = std::make_shared<RadialLane>(Quarter(), "R", 1);
    EllipseLaneOverlayData e(Quarter(), radial);
    EllipseLaneOverlayData ecopy(e);
    EXPECT_NE(ecopy.GetLane(), radial);
    // Starts from an empty region, so the matching edge below can only come from the assigned
    // overlay.
    EllipseLaneOverlayData eother(RadialLaneRegion(), nullptr);
    static_cast<XOverlayData&>(eother) = e;
    EXPECT_EQ(eother.GetLane(), radial);
    EXPECT_EQ(eother.GetEdge(1), e.GetEdge(1)) << "the region is taken";
}

TEST(LaneOverlay, EllipseEdgesFromTheRing)
{
    EllipseLaneOverlayData o(Quarter(), nullptr);
    EXPECT_EQ(o.GetType(), OVRTYPE_ELLIPSE_LANE);
    for (OvrType t : {2000, 2001, 2003})
        EXPECT_TRUE(o.IsA(t)) << t;
    EXPECT_FALSE(o.IsA(2002));
    EXPECT_EQ(o.GetFamilyString(), SV::String("lane"));
    EXPECT_TRUE(o.HasAllOvrFlags(0x2F));
    ASSERT_EQ(o.GetEdgeCount(), 8u);
    const double s = std::sqrt(0.5);
    // The edges run around the ring: the outer arc at 0, 45 and 90 degrees, the middle of the
    // closing side, the inner arc back from 90 to 0, and the middle of the starting side. Angles
    // grow towards larger y.
    const std::vector<std::pair<double, double>> want = {
        {300, 200}, {200 + 100 * s, 200 + 100 * s}, {200, 300}, {200, 275},
        {200, 250}, {200 + 50 * s, 200 + 50 * s},   {250, 200}, {275, 200}};
    for (uint32_t i = 0; i < 8; ++i) {
        // The handles are whole pixels, so 200 + 100 * 0.7071 = 270.71 becomes 271.
        EXPECT_EQ(o.GetEdge(i).X(), int32_t(std::lround(want[i].first))) << i;
        EXPECT_EQ(o.GetEdge(i).Y(), int32_t(std::lround(want[i].second))) << i;
    }
    // The walk around the edges wraps from the last to the first; the point passed plays no part
    // in these two answers.
    EXPECT_EQ(o.NextEdge(7, SV::T_POINT<int32_t>()), 0u);
    EXPECT_EQ(o.NextEdge(2, SV::T_POINT<int32_t>()), 3u);
    EXPECT_EQ(o.GetBounds(false), o.GetEllipseLaneRegion().UnionRect());

    // Edge 1 farther out enlarges the outer ellipse; 0, 2, 3 and 7 follow,
    // the inner points stay.
    const auto before = o.GetEdge(4);
    // 120 * 0.7071 rounds to 85, so the point (285, 285) lies about 120.2 from the centre. The
    // rounding is why the checks below allow one pixel.
    o.SetEdge(1, SV::T_POINT<int32_t>(200 + int32_t(std::lround(120 * s)),
                                      200 + int32_t(std::lround(120 * s))));
    EXPECT_NEAR(o.GetEdge(0).X(), 320, 1);
    EXPECT_NEAR(o.GetEdge(2).Y(), 320, 1);
    // The expression comes to 285, halfway between the new outer radius and the unchanged inner
    // one.
    EXPECT_NEAR(o.GetEdge(3).Y(), 200 + (320 + 250) / 2 - 200, 1);
    EXPECT_NEAR(o.GetEdge(7).X(), (320 + 250) / 2, 1);
    EXPECT_EQ(o.GetEdge(4), before);
    // The bounds have to be renewed together with the edge, or they would still describe the
    // smaller ring.
    EXPECT_EQ(o.GetBounds(false).Right(), o.GetEllipseLaneRegion().UnionRect().Right());

    // Moving: the region, the edges and the bounds together.
    o.MoveBy(SV::T_POINT<int32_t>(10, -5));
    EXPECT_EQ(o.GetEdge(4), SV::T_POINT<int32_t>(before.X() + 10, before.Y() - 5));
    // `MoveTo` places the ring's centre, whatever offset earlier moves left. Edge 4 then lies the
    // inner radius of 50 below it.
    o.MoveTo(SV::T_POINT<int32_t>(100, 100));
    EXPECT_NEAR(o.GetEllipseLaneRegion().GetRing().GetCenter().X(), 100, 1e-9);
    EXPECT_EQ(o.GetEdge(4), SV::T_POINT<int32_t>(100, 150));
}

TEST(LaneOverlay, EllipseDescriptionWithoutLaneUsesTheRegionNumber)
{
    RadialLaneRegion region = Quarter();
    region.SetNumber(7);
    EllipseLaneOverlayData o(region, nullptr);
    const std::string d = o.GetDescription().StdString();
    // `rfind` with position 0 looks at the beginning alone, so a result of 0 means the text starts
    // with this. The point is edge 0.
    EXPECT_EQ(d.rfind("7 (300 , 200), ", 0), 0u) << d;
    EXPECT_EQ(d.back(), ')');
    auto lane = std::make_shared<RadialLane>(region, "Ring", 1);
    EllipseLaneOverlayData withLane(region, lane);
    EXPECT_EQ(withLane.GetDescription().StdString().rfind("7 Ring (300 , 200)", 0), 0u);
    // The new number goes to the shared lane and the overlay's own region together, so both
    // sources of the description agree.
    withLane.SetNumber(2);
    EXPECT_EQ(lane->GetNumber(), 2);
    EXPECT_EQ(withLane.GetEllipseLaneRegion().GetNumber(), 2);
    EXPECT_EQ(region.GetNumber(), 7) << "the caller's region is not changed";
}

TEST(LaneOverlay, EllipseOverlayDrawsItsRing)
{
    ovrtest::Canvas cv(400, 400, 0);
    EllipseLaneOverlayData o(Quarter(), nullptr);
    o.Draw(cv.out);
    const ovrtest::PixelSet m = cv.Marked();
    ASSERT_FALSE(m.empty());
    for (const auto& [x, y] : m) {
        // The quarter covers x and y from 200 upwards, and two pixels are allowed for the drawn
        // line.
        EXPECT_GE(x, 198);
        EXPECT_GE(y, 198);
    }
    // The outer starting corner must be drawn; a neighbouring pixel is accepted because of
    // rounding.
    EXPECT_TRUE(m.count({300, 200}) || m.count({299, 200}) || m.count({300, 201}));
}

TEST(LaneOverlay, EditorDragsByMode)
{
    ovrtest::Canvas cv(400, 400, 0);
    auto o = std::make_shared<EllipseLaneOverlayData>(Quarter(), nullptr);
    // The editor comes back as a raw pointer, which the test owns until it ends the edit.
    std::unique_ptr<XOverlayEditor> editor(o->CreateEditor(cv.out, o));
    auto* e = dynamic_cast<EllipseProfileOverlayEditor*>(editor.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Id(), 2000);
    ASSERT_TRUE(e->Start(EventLink(), OVREDIT_CREATE_DRAG));
    EXPECT_EQ(e->GetEditMode(), OVREDIT_CREATE_DRAG);
    ASSERT_EQ(e->GetHandlePositions().size(), 8u);
    // In mode 2 the handle of edge 0 drags edge 4.
    std::unique_ptr<DragAction> drag(e->GetDragAction(e->GetHandlePositions()[0]));
    ASSERT_NE(drag, nullptr);
    // The action's id is the edge it moves, which differs from the handle that was grabbed.
    EXPECT_EQ(drag->Id(), 4);
    const SV::T_POINT<int32_t> outer = e->GetEdge(0), inner = e->GetEdge(4);
    // Edge 4 starts at (200, 250) and is pulled ten pixels outwards, while the outer edge must
    // keep its place.
    drag->drag(SV::T_POINT<int32_t>(200, 260));
    EXPECT_NE(e->GetEdge(4), inner) << "edge 4 moves";
    EXPECT_EQ(e->GetEdge(0), outer) << "edge 0 stays";
    e->NextEditMode();
    EXPECT_EQ(e->GetEditMode(), OVREDIT_EDGES);
    // `release` gives up ownership first; otherwise the pointer would delete the editor a second
    // time.
    editor.release()->End(false); // ending deletes the editor
}

TEST(LaneOverlay, AnEditedCopyTellsWhetherItChangesTheLane)
{
    // The editor's working copy is a clone; ending the edit changes the
    // list's lane only when the copy's data differ. A lane's node positions
    // and Rf values count, though the shape comparison of regions ignores
    // them; the state word and the clone of the lane shown do not count.
    using P = SV::T_POINT<int32_t>;
    LineLaneRegion region(P(10, 20), P(10, 300), 2, 255, LANE_VERTICAL);
    region.SetNumber(1);
    auto lane = std::make_shared<LineLane>(region, "Std", 1);
    LineLaneOverlayData live(region, lane, "label");
    using Change = std::function<void(LineLaneOverlayData&)>;
    // Each entry makes one change to a fresh clone, so a failure names the one value that the
    // comparison overlooks.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"moved by one pixel", [](LineLaneOverlayData& o) { o.MoveBy(P(0, 1)); }},
        {"end point moved", [](LineLaneOverlayData& o) { o.SetEdge(1, P(10, 310)); }},
        {"half width", [](LineLaneOverlayData& o) { o.SetWidth(3); }},
        {"number", [](LineLaneOverlayData& o) { o.SetNumber(4); }},
        {"id", [](LineLaneOverlayData& o) { o.SetId(7); }},
        {"node position", [](LineLaneOverlayData& o) { o.GetLineLaneRegion().Pos(1) += 1; }},
        {"Rf start and front",
         [](LineLaneOverlayData& o) { o.GetLineLaneRegion().SetRFStartFront(5, 250); }},
        {"label text", [](LineLaneOverlayData& o) { o.SetLabelText(SV::String("L2"), 0); }},
        {"locked", [](LineLaneOverlayData& o) { o.FlagSet(OVRFLAG_LOCKED, true); }},
        {"corner labels drawn",
         [](LineLaneOverlayData& o) { o.DrawFlagSet(OVRDRAW_CORNER_LABELS, true); }},
    };
    for (const auto& [what, change] : changes) {
        auto copy = std::static_pointer_cast<LineLaneOverlayData>(live.clone(true));
        // Establishes equality before the change, so the difference found afterwards can come from
        // nothing else.
        ASSERT_TRUE(live.HasSameData(*copy)) << "a fresh clone";
        change(*copy);
        EXPECT_FALSE(live.HasSameData(*copy)) << what;
        // Asked from both sides, because the answer must not depend on which overlay is the
        // original.
        EXPECT_FALSE(copy->HasSameData(live)) << what;
    }
    auto back = std::static_pointer_cast<LineLaneOverlayData>(live.clone(true));
    back->MoveBy(P(0, 5));
    back->MoveBy(P(0, -5));
    // Sets state bits on top of the restored position to show that selection and editing marks do
    // not make the data differ.
    back->StateSet(OVRSTATE_EDITED | OVRSTATE_SELECTED, true);
    EXPECT_NE(back->GetLane(), live.GetLane());
    EXPECT_TRUE(live.HasSameData(*back)) << "moved and moved back: equal values, not shared";

    // Another class never has the same data, nor does the plain line overlay.
    LineOverlayData plain(OVRTYPE_LINE_LANE, region, "label");
    // The plain overlay has the same type number, region and label, so the type number alone
    // cannot decide; the class has to match.
    EXPECT_FALSE(live.HasSameData(plain));
    EXPECT_FALSE(plain.HasSameData(live));
    EXPECT_TRUE(plain.HasSameData(*plain.clone(true)));

    EllipseLaneOverlayData ring(Quarter(), nullptr);
    EXPECT_TRUE(ring.HasSameData(*ring.clone(true)));
    auto wider = ring.clone(true);
    static_cast<EllipseLaneOverlayData&>(*wider).SetWidth(10);
    EXPECT_FALSE(ring.HasSameData(*wider));
    auto pulled = ring.clone(true);
    // The point (300, 300) is about 141 from the centre, which pulls the outer edge out from 100.
    pulled->SetEdge(1, P(300, 300));
    EXPECT_FALSE(ring.HasSameData(*pulled));
    // Has the same ring geometry but another region class, and that alone must make the two
    // overlays differ.
    const AngleLaneRegion along(Quarter().GetRing());
    EXPECT_FALSE(ring.HasSameData(EllipseLaneOverlayData(along, nullptr)))
        << "an angle lane on the same ring is another lane";
}

} // namespace VEXA_UNITY_ID
} // namespace
