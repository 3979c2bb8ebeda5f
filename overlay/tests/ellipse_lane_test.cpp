// Curved lane regions (radial and angle lanes on ring segments) and the
// extended straight lane with its arc and parabola line types.
#include "base/geometry/d_line.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region_ex.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ovrtest;

// A circular ring segment about (cx, cy), outer radius r, inner factor f,
// between the angles a0 and a1.
DRingSegment Ring(double cx, double cy, double r, double f, double a0, double a1)
{
    DRingSegment ring(DEllipse(DPoint(cx, cy), DPoint(r, 0), DPoint(0, r)), f);
    ring.SetStartAngle(XAngle(a0));
    ring.SetEndAngle(XAngle(a1));
    return ring;
}

TEST(EllipseLane, LengthFromTheRingAndItsLimits)
{
    // A radial lane is as long as the ring is thick; too thin (0.4, rounds
    // to 0) or too thick (above 16000) gives -1.
    RadialLaneRegion radial(Ring(0, 0, 100, 0.5, 0, M_PI / 2));
    EXPECT_EQ(radial.InitLength(nullptr), 50);
    EXPECT_EQ(radial.RelLength(), 50);
    RadialLaneRegion thin(Ring(0, 0, 10, 0.96, 0, 1));
    EXPECT_EQ(thin.InitLength(nullptr), -1);
    RadialLaneRegion thick(Ring(0, 0, 20000, 0.19995, 0, 1));
    EXPECT_EQ(thick.InitLength(nullptr), -1);
    // An angle lane over a quarter turn of a middle radius of 100.
    AngleLaneRegion angle(Ring(0, 0, 150, 1.0 / 3.0, 0, M_PI / 2));
    EXPECT_EQ(angle.InitLength(nullptr), 157);
}

TEST(EllipseLane, KindsAndEquality)
{
    // Both kinds answer 14 and 10 and their type; curved lanes compare
    // their base fields only.
    RadialLaneRegion radial(Ring(0, 0, 100, 0.5, 0, 1));
    AngleLaneRegion angle(Ring(0, 0, 100, 0.5, 0, 1));
    for (const LaneRegion* r :
         {static_cast<const LaneRegion*>(&radial), static_cast<const LaneRegion*>(&angle)}) {
        EXPECT_TRUE(r->Is(LANE_IS_CURVED));
        EXPECT_TRUE(r->Is(LANE_IS_ANY));
        EXPECT_FALSE(r->Is(LANE_VERTICAL));
        EXPECT_FALSE(r->IsVertical(true));
    }
    EXPECT_EQ(radial.GetType(), LANE_RADIAL);
    EXPECT_EQ(angle.GetType(), LANE_ANGLE);
    RadialLaneRegion other(Ring(50, 50, 30, 0.2, 1, 2));
    EXPECT_TRUE(radial == other) << "different rings, same base fields";
    LineLaneRegion straight;
    EXPECT_FALSE(straight.operator==(static_cast<const LaneRegion&>(radial)))
        << "a straight lane never equals a curved one";
    RadialLaneRegion copy(radial);
    copy.Reverse();
    EXPECT_EQ(copy.GetDirection(), -1);
    EXPECT_EQ(radial.GetDirection(), 1) << "copy on write";
}

TEST(EllipseLane, RadialPositionsRunFromTheInnerToTheOuterEllipse)
{
    // Positions 0 at the inner ellipse and the length at the outer one.
    RadialLaneRegion radial(Ring(100, 100, 100, 0.5, 0, M_PI / 2));
    radial.InitLength(nullptr);
    double rel = -1;
    ASSERT_TRUE(radial.PtToRel(DPoint(175, 100), rel));
    EXPECT_NEAR(rel, 25.0, 1e-9);
    ASSERT_TRUE(radial.PtToRel(DPoint(100, 175), rel)) << "on the other half axis too";
    EXPECT_NEAR(rel, 25.0, 1e-9);
    EXPECT_FALSE(radial.PtToRel(DPoint(50, 100), rel)) << "outside the segment";
    DPoint p;
    EXPECT_FALSE(radial.RelToPtOnHalfAxe1(&p, -1));
    EXPECT_FALSE(radial.RelToPtOnHalfAxe1(&p, 51));
    ASSERT_TRUE(radial.RelToPtOnHalfAxe1(&p, 10));
    EXPECT_NEAR(p.X(), 160, 1e-9);
    EXPECT_NEAR(p.Y(), 100, 1e-9);
    EXPECT_TRUE(radial.RelToPtOnHalfAxe1(nullptr, 10)) << "a null point only tests";
    DEllipse e;
    ASSERT_TRUE(radial.RelToEllipse(&e, 10));
    EXPECT_NEAR(e.GetHalfAxe1().Length(), 60, 1e-9);
    EXPECT_TRUE(radial.IsRelPosInsideRect(LRect(150, 90, 170, 110), 10));
    EXPECT_FALSE(radial.IsRelPosInsideRect(LRect(0, 0, 20, 20), 10));
    EXPECT_TRUE(radial.IsInBetween(LPoint(175, 101), 20, 30));
    EXPECT_FALSE(radial.IsInBetween(LPoint(175, 101), 0, 20));
}

TEST(EllipseLane, RadialExtentFromAnEllipse)
{
    // SetExtent with the outer ellipse: start at the centre's radial
    // position (negative), end at the outer ellipse (the length).
    const DRingSegment ring = Ring(100, 100, 100, 0.5, 0, M_PI / 2);
    RadialLaneRegion radial(ring);
    radial.SetExtent(LRect(0, 0, 199, 199), &ring.GetOuterEllipseConst());
    EXPECT_NEAR(radial.GetAbsStartPos(), -50.0, 1e-9);
    EXPECT_NEAR(radial.GetAbsEndPos(), 50.0, 1e-9);
    EXPECT_NEAR(radial.RelToAbs(0), 50.0, 1e-9);
}

TEST(EllipseLane, AnglePositionsRunAlongTheMiddleEllipse)
{
    // 0 at the start angle up to the length at the end angle.
    AngleLaneRegion angle(Ring(0, 0, 150, 1.0 / 3.0, 0, M_PI / 2));
    angle.SetExtent(LRect(0, 0, 9, 9), nullptr);
    EXPECT_EQ(angle.GetAbsStartPos(), 0);
    EXPECT_EQ(angle.GetAbsEndPos(), 157);
    double rel = -1;
    ASSERT_TRUE(angle.PtToRel(DPoint(100 * std::cos(M_PI / 4), 100 * std::sin(M_PI / 4)), rel));
    EXPECT_NEAR(rel, 78.5, 1e-6);
    DPoint p;
    ASSERT_TRUE(angle.RelToPtOnMiddleEllipse(&p, 157));
    EXPECT_NEAR(p.X(), 0, 1e-9);
    EXPECT_NEAR(p.Y(), 100, 1e-9);
    DLineSegment s;
    ASSERT_TRUE(angle.RelToLineSeg(&s, 0));
    EXPECT_NEAR(s.p().X(), 150, 1e-9) << "from the outer ellipse";
    EXPECT_NEAR(s.q().X(), 50, 1e-9) << "to the inner one";
    EXPECT_TRUE(angle.IsRelPosInsideRect(LRect(95, -5, 105, 5), 0));
    EXPECT_FALSE(angle.RelToPtOnMiddleEllipse(&p, 158));
}

TEST(EllipseLane, HitsCuttingAndBounds)
{
    // Near within the tolerance of the ring segment; rectangles cut its
    // outline; the union rectangle holds the outer ellipse.
    AngleLaneRegion angle(Ring(100, 100, 50, 0.5, 0, M_PI / 2));
    EXPECT_TRUE(angle.IsNear(LPoint(140, 110), LSize(0, 0)));
    EXPECT_TRUE(angle.IsNear(LPoint(153, 100), LSize(3, 1)));
    EXPECT_FALSE(angle.IsNear(LPoint(160, 100), LSize(3, 1)));
    EXPECT_TRUE(angle.IsCutting(LRect(140, 90, 160, 95)) ||
                angle.IsCutting(LRect(140, 95, 160, 105)));
    EXPECT_FALSE(angle.IsCutting(LRect(0, 0, 10, 10)));
    const LRect u = angle.UnionRect();
    EXPECT_TRUE(u.IsInside(LPoint(50, 50)) && u.IsInside(LPoint(150, 150)));
    double outer = 0, inner = 0;
    angle.GetFEFI(outer, inner);
    EXPECT_EQ(outer, 1.0);
    EXPECT_EQ(inner, 0.5);
    EXPECT_NEAR(angle.GetWidth(), (25 - 1) / 2.0, 1e-9);
}

TEST(EllipseLane, RecordRoundTrip)
{
    // Ring text, direction, type, start, end, id and length are stored.
    TempDir dir;
    RadialLaneRegion out(Ring(10, 20, 30, 0.25, 0.5, 1.5));
    out.InitLength(nullptr);
    out.SetId(8);
    out.Reverse();
    out.SetExtent(LRect(0, 0, 9, 9), nullptr);
    RadialLaneRegion in;
    Holder a([&](XLoadList* l, short mode) {
        if (mode == XLOAD_SAVE)
            l->Registrate(3,
                          XLoadList::LoaderLink([&](XLoader* ld, void* u) { out.Write(ld, u); }));
    });
    Holder b([&](XLoadList* l, short mode) {
        if (mode == XLOAD_LOAD)
            l->Registrate(3, XLoadList::LoaderLink([&](XLoader* ld, void* u) { in.Read(ld, u); }));
    });
    ASSERT_EQ(RoundTrip(dir / "ring", a, b), XERR_NONE);
    EXPECT_TRUE(in.GetRing() == out.GetRing());
    EXPECT_EQ(in.GetDirection(), -1);
    EXPECT_EQ(in.GetId(), 8);
    EXPECT_EQ(in.RelLength(), out.RelLength());
    EXPECT_EQ(in.GetAbsEndPos(), out.GetAbsEndPos());
}

TEST(EllipseLane, OutlineDrawsTheArcs)
{
    // The outer arc of a quarter ring lands on the device at two zooms.
    for (short zoom : {short(1), short(2)}) {
        Canvas cv(short(100 * zoom), 100, 0);
        AngleLaneRegion angle(Ring(50, 50, 40, 0.5, 0, M_PI / 2));
        angle.Draw(cv.out, SV::Pen(Black()), 0);
        const PixelSet m = cv.Marked();
        ASSERT_FALSE(m.empty());
        int nearOuter = 0;
        for (auto [x, y] : m) {
            const double r = std::hypot(x / double(zoom) - 50.5, y / double(zoom) - 50.5);
            if (std::fabs(r - 40) <= 1.5) ++nearOuter;
            EXPECT_LE(r, 41.5) << "nothing beyond the outer ellipse";
        }
        EXPECT_GT(nearOuter, 40 * zoom) << "a quarter of the outer circle";
    }
}

LineLaneRegionEx CurveLane(unsigned short type, std::initializer_list<LPoint> points)
{
    LineLaneRegionEx lane;
    unsigned i = 0;
    for (const LPoint& p : points)
        lane.AddPoint(p, i++);
    lane.SetWidth(2);
    lane.SetExtent(D1OV_SE_NODES, LRect(0, 0, kEmpty, kEmpty));
    lane.SetLineType(type);
    return lane;
}

TEST(LineLaneEx, LineTypeVersionAndStorage)
{
    // Constructors make version 799 and a polyline; the line type survives
    // the extension block of the record, the transformator not.
    LineLaneRegionEx lane(DPoint(1.5, 2.4), DPoint(10.5, -2.5), 1, 0, LANE_POLYGON);
    EXPECT_EQ(lane.GetVersion(), 799);
    EXPECT_EQ(lane.GetLineType(), LANE_LINETYPE_POLYLINE);
    EXPECT_EQ(lane.Pt(0), LPoint(2, 2));
    EXPECT_EQ(lane.Pt(1), LPoint(11, -3));
    lane.SetLineType(LANE_LINETYPE_ARC);
    lane.SetTransformator(LinXForm(2, 0, 1, 0, 2, 1));
    TempDir dir;
    LineLaneRegionEx in;
    Holder a([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 4, &lane); });
    Holder b([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 4, &in); });
    ASSERT_EQ(RoundTrip(dir / "ex", a, b), XERR_NONE);
    EXPECT_EQ(in.GetLineType(), LANE_LINETYPE_ARC);
    EXPECT_TRUE(in.GetTransformator() == LinXForm()) << "the transformator is not stored";
    LineLaneRegionEx copy(lane);
    EXPECT_EQ(copy.GetLineType(), LANE_LINETYPE_ARC) << "a copy keeps the line type";
    EXPECT_TRUE(copy.GetExtension().IsEmpty());
}

TEST(LineLaneEx, CurvesTakeExactlyThreeNodes)
{
    // A fourth node is refused to an arc or parabola, not to a polyline.
    LineLaneRegionEx arc = CurveLane(LANE_LINETYPE_ARC, {{0, 0}, {10, 5}, {20, 0}});
    EXPECT_FALSE(arc.CanAddPoint(1, 0));
    LineLaneRegionEx parabola = CurveLane(LANE_LINETYPE_PARABEL, {{0, 0}, {10, 5}, {20, 0}});
    EXPECT_FALSE(parabola.CanAddPoint(1, 0));
    LineLaneRegionEx poly = CurveLane(LANE_LINETYPE_POLYLINE, {{0, 0}, {10, 5}, {20, 0}});
    EXPECT_TRUE(poly.CanAddPoint(1, 0));
}

TEST(LineLaneEx, ArcHitTestsAfterTheFirstDrawing)
{
    // Before it is drawn the arc answers as a polyline; afterwards points on
    // the circle hit and points on the chord do not.
    LineLaneRegionEx arc = CurveLane(LANE_LINETYPE_ARC, {{20, 50}, {50, 20}, {80, 50}});
    const LPoint onCircle(50 - 21, 50 - 21); // about (50, 50) radius 30
    const LPoint onChord(35, 35);
    EXPECT_EQ(arc.Check(onChord, LSize(2, 2)) & 0xFFFF, 10) << "the polyline's band";
    Canvas cv(100, 100, 0);
    arc.Draw(cv.out, SV::Pen(Black()), 2);
    EXPECT_FALSE(arc.GetExtension().IsEmpty());
    EXPECT_EQ(arc.Check(onCircle, LSize(2, 2)), int32_t(0xFFFF000A));
    EXPECT_EQ(arc.Check(onChord, LSize(2, 2)), int32_t(0xFFFF0000));
    EXPECT_EQ(arc.Check(LPoint(50, 20), LSize(2, 2)), (1 << 16) | 9) << "nodes still win";
    EXPECT_NEAR(arc.Distance(DPoint(50, 10)), 10.0, 1e-9);
    const PixelSet m = cv.Marked();
    auto near = [&](int32_t x, int32_t y) {
        const Pixel d = cv.Dev(x, y);
        for (auto [px, py] : m)
            if (std::abs(px - d.first) <= 1 && std::abs(py - d.second) <= 1) return true;
        return false;
    };
    EXPECT_TRUE(near(50, 20)) << "the arc runs through its middle node";
    EXPECT_TRUE(near(29, 29)) << "and round the circle";
    EXPECT_FALSE(near(50, 80)) << "not the other half of the circle";
    EXPECT_FALSE(near(50, 50)) << "nor along the chord";
}

TEST(LineLaneEx, CollinearArcFallsBackToTheStraightLine)
{
    // Three collinear nodes: drawing, distance and intersection are those
    // of the polyline and the line through node 0 and node 2.
    LineLaneRegionEx arc = CurveLane(LANE_LINETYPE_ARC, {{10, 10}, {20, 10}, {30, 10}});
    EXPECT_DOUBLE_EQ(arc.Distance(DPoint(25, 17)), 7.0);
    Canvas cv(50, 50, 0);
    arc.Draw(cv.out, SV::Pen(Black()), 2);
    EXPECT_EQ(arc.GetExtension(), arc.UnionRect());
    EXPECT_TRUE(cv.IsMarked(15, 10));
    LineLaneRegion v(LPoint(15, 0), LPoint(15, 40), 1, 0, LANE_VERTICAL);
    DPoint p;
    double rel = 0;
    ASSERT_TRUE(arc.Intersect(v, p, rel));
    EXPECT_EQ(p, DPoint(15, 10));
}

TEST(LineLaneEx, ParabolaThroughItsNodes)
{
    // With a transformator that puts node 0 at local x 0 and node 2 at 1,
    // the parabola runs through the three nodes.
    LineLaneRegionEx parabola = CurveLane(LANE_LINETYPE_PARABEL, {{10, 50}, {50, 10}, {90, 50}});
    parabola.SetTransformator(LinXForm(80, 0, 10, 0, 1, 0));
    std::vector<double> c;
    ASSERT_EQ(parabola.ParabelParameters(c), 3);
    std::vector<DPoint> samples;
    ASSERT_EQ(parabola.Parabel(&samples, nullptr, 5), 3);
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_NEAR(samples[0].X(), 10, 1e-9);
    EXPECT_NEAR(samples[2].Y(), 10, 1e-9);
    EXPECT_NEAR(samples[4].Y(), 50, 1e-9);
    EXPECT_NEAR(parabola.Distance(DPoint(50, 5)), 5.0, 0.2);
    Canvas cv(100, 100, 0);
    parabola.Draw(cv.out, SV::Pen(Black()), 2);
    EXPECT_TRUE(cv.IsMarked(50, 10) || cv.IsMarked(50, 11));
    EXPECT_TRUE(parabola.GetExtension().IsInside(LPoint(50, 10)));
    LineLaneRegion v(LPoint(30, 0), LPoint(30, 60), 1, 0, LANE_VERTICAL);
    DPoint p;
    double rel = 0;
    ASSERT_TRUE(parabola.Intersect(v, p, rel));
    EXPECT_NEAR(p.X(), 30, 1e-9);
    EXPECT_NEAR(p.Y(), 20, 1e-9) << "y = 40 (2x - 1)² + 10 at x = 0.25";
}

} // namespace
