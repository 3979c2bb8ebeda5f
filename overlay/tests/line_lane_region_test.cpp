// Straight lane regions: shared data, positions, conversions between points
// and positions, intersections, the Rf scale and the stored record.
#include "overlay/lanes/line_lane_region.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ovrtest;
using Node = LineLaneRegion::Node;

LineLaneRegion Polygon(std::initializer_list<LPoint> points, double width = 2.0)
{
    LineLaneRegion lane;
    unsigned i = 0;
    for (const LPoint& p : points)
        lane.AddPoint(p, i++);
    lane.SetWidth(width);
    lane.SetExtent(D1OV_SE_NODES, LRect(0, 0, kEmpty, kEmpty));
    return lane;
}

TEST(LaneRegion, CopiesShareUntilOneChanges)
{
    // Changing one of two copies leaves the other; reading never separates them.
    LineLaneRegion a(LPoint(0, 0), LPoint(0, 10), 3, 255, LANE_VERTICAL);
    LineLaneRegion b(a);
    EXPECT_EQ(a._data(), b._data());
    const LineLaneRegion& reader = b;
    (void)reader.GetWidth();
    (void)reader.Pt(0);
    EXPECT_EQ(a._data(), b._data()) << "reading keeps the data shared";
    b.SetId(5);
    EXPECT_NE(a._data(), b._data());
    EXPECT_EQ(a.GetId(), -1);
    EXPECT_EQ(b.GetId(), 5);
    b.X(1) = 7;
    EXPECT_EQ(a.X(1), 0) << "a node changed through one copy stays in the other";
}

TEST(LaneRegion, FlagsAndBaseEquality)
{
    // HasAllFlags(0) holds, HasSomeFlags(0) not; the base comparison looks at
    // type, id, number, maximum pixel value and flags only.
    LineLaneRegion a;
    EXPECT_TRUE(a.HasAllFlags(0));
    EXPECT_FALSE(a.HasSomeFlags(0));
    a.AddFlags(0x21);
    a.ClearFlags(0x1);
    EXPECT_EQ(a.GetFlags(), 0x20);
    LineLaneRegion b(LPoint(0, 0), LPoint(5, 5), 1, 0, LANE_POLYGON);
    b.SetFlags(0x20);
    EXPECT_TRUE(a.LaneRegion::operator==(b)) << "the base ignores the geometry";
}

TEST(LaneRegion, AbsolutePositionsCountFromTheStartTowardsTheEnd)
{
    // For a lane whose end lies before its start, positions count down.
    LineLaneRegion lane(LPoint(0, 0), LPoint(0, 100), 1, 0, LANE_VERTICAL);
    lane.SetStartNode(Node(LPoint(0, 80), 80));
    lane.SetEndNode(Node(LPoint(0, 10), 10));
    EXPECT_DOUBLE_EQ(lane.RelToAbs(75), 5.0);
    EXPECT_DOUBLE_EQ(lane.AbsToRel(5), 75.0);
    lane.SetStartNode(Node(LPoint(0, 10), 10));
    lane.SetEndNode(Node(LPoint(0, 80), 80));
    EXPECT_DOUBLE_EQ(lane.RelToAbs(15), 5.0);
    EXPECT_DOUBLE_EQ(lane.AbsToRel(5), 15.0);
    lane.SetEndNode(Node(LPoint(0, 10), 10));
    EXPECT_DOUBLE_EQ(lane.RelToAbs(15), 5.0) << "equal ends: the distance from the start";
}

TEST(LineLaneRegion, TwoPointConstructionSharesTheEndNodes)
{
    // Node 0 shares its data with the first and start nodes, node 1 with the
    // last and end nodes; positions 0 and the rounded distance.
    LineLaneRegion lane(LPoint(10, 10), LPoint(13, 14), 2.5, 100, LANE_POLYGON);
    ASSERT_EQ(lane.size(), 2u);
    EXPECT_TRUE(lane.GetNode(0).Shares(lane.GetFirstNode()));
    EXPECT_TRUE(lane.GetNode(0).Shares(lane.GetStartNode()));
    EXPECT_TRUE(lane.GetNode(1).Shares(lane.GetEndNode()));
    EXPECT_EQ(lane.Pos(1), 5);
    EXPECT_DOUBLE_EQ(lane.GetMaxValue(), 600.0) << "(2 width + 1) max pixel value";
    EXPECT_EQ(lane.GetVersion(), 699);
    EXPECT_EQ(LineLaneRegion().GetType(), LANE_POLYGON);
}

TEST(LineLaneRegion, InitLengthByType)
{
    // Straight lanes count along their axis; polygon lanes cumulate the
    // rounded lengths; no nodes or another type give 0.
    LineLaneRegion v(LPoint(10, 10), LPoint(10, 110), 1, 0, LANE_VERTICAL);
    EXPECT_EQ(v.InitLength(nullptr), 101);
    EXPECT_EQ(v.Pos(1), 100);
    EXPECT_EQ(v.RelLength(), 101);
    EXPECT_EQ(v.GetLength(), 101);
    LineLaneRegion p = Polygon({{0, 0}, {3, 4}, {3, 10}});
    EXPECT_EQ(p.InitLength(nullptr), 12);
    EXPECT_EQ(p.Pos(1), 5);
    EXPECT_EQ(p.Pos(2), 11);
    EXPECT_EQ(p.GetLength(), 12);
    LineLaneRegion none;
    EXPECT_EQ(none.InitLength(nullptr), 0);
    LineLaneRegion line(LPoint(0, 0), LPoint(4, 0), 1, 0, LANE_LINE);
    EXPECT_EQ(line.InitLength(nullptr), 0);
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(v.GetExtLength(), 101);
}

TEST(LineLaneRegion, KindQuestions)
{
    // Is answers for kinds and types; by-type orientation counts stored 6 and 7.
    const struct
    {
        short type;
        short code;
        bool answer;
    } cases[] = {{1, 1, true}, {4, 1, true},  {5, 1, true},  {2, 1, false}, {2, 2, true},
                 {4, 2, true}, {3, 3, true},  {5, 3, true},  {2, 6, true},  {4, 6, false},
                 {3, 7, true}, {5, 7, false}, {9, 10, true}, {9, 9, true},  {12, 13, false}};
    for (const auto& c : cases) {
        LineLaneRegion lane;
        lane.SetType(c.type);
        EXPECT_EQ(lane.Is(c.code), c.answer) << "type " << c.type << " code " << c.code;
    }
    LineLaneRegion lane;
    lane.SetType(6);
    EXPECT_TRUE(lane.IsVertical(false));
    lane.SetType(7);
    EXPECT_TRUE(lane.IsHorizontal(false));
    // Geometric: consecutive steps mainly along the axis, all the same way.
    EXPECT_TRUE(Polygon({{0, 0}, {1, 5}, {0, 9}}).IsVertical(true));
    EXPECT_FALSE(Polygon({{0, 0}, {1, 5}, {0, 2}}).IsVertical(true)) << "turns back";
    EXPECT_TRUE(Polygon({{0, 0}, {5, 1}, {9, 0}}).IsHorizontal(true));
    EXPECT_TRUE(LineLaneRegion().IsVertical(true)) << "fewer than two nodes pass";
}

TEST(LineLaneRegion, DamagedCoordinatesNeitherOverflowNorWrap)
{
    // Lanes of a damaged file, nodes at the ends of the 32-bit range: their
    // kind, length and bound on an image are computed in 64 bits; a length
    // or a bound that does not fit 32 bits is refused (0, bound unchanged)
    // rather than wrapped. The sanitizer build checks that nothing overflows.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const struct
    {
        LPoint a, b;
        short type;
    } cases[] = {
        {{0, lo}, {0, hi}, LANE_VERTICAL},         {{lo, 0}, {hi, 0}, LANE_HORIZONTAL},
        {{0, 0}, {0, 1 << 30}, LANE_VERTICAL},     {{hi, lo}, {lo, hi}, LANE_VERTICAL},
        {{lo, lo}, {hi, hi}, LANE_VERTICAL_POLY},  {{0, -(1 << 24)}, {5, 1 << 24}, LANE_POLYGON},
        {{hi, 0}, {lo, 10}, LANE_HORIZONTAL_POLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.X()) + "," + std::to_string(c.a.Y()) + " to " +
                     std::to_string(c.b.X()) + "," + std::to_string(c.b.Y()));
        LineLaneRegion lane(c.a, c.b, 2, 255, c.type);
        if (c.type != LANE_VERTICAL && c.type != LANE_HORIZONTAL) lane.AddPoint(c.b, 2);
        (void)lane.IsVertical(true);
        (void)lane.IsHorizontal(true);
        lane.InitType();
        const int32_t length = lane.InitLength(nullptr);
        EXPECT_GE(length, 0) << "a length that does not fit is refused, never negative";
        lane.SetExtent(LRect(0, 0, 239, 449), nullptr);
        EXPECT_GE(lane.RelLength(), 0);
        EXPECT_GE(lane.GetLength(), 0);
        (void)lane.GetExtLength();
    }
}

TEST(LineLaneRegion, RelToPtInterpolatesAndExtrapolates)
{
    // Positions at nodes give the node exactly; between nodes linear; before
    // the first node along (first node, node 0).
    LineLaneRegion lane(LPoint(10, 10), LPoint(10, 110), 1, 0, LANE_VERTICAL);
    lane.SetFirstNode(Node(LPoint(10, -40), -50));
    DPoint p;
    ASSERT_TRUE(lane.RelToPt(100, p));
    EXPECT_EQ(p, DPoint(10, 110));
    ASSERT_TRUE(lane.RelToPt(25, p));
    EXPECT_EQ(p, DPoint(10, 35));
    ASSERT_TRUE(lane.RelToPt(-20, p));
    EXPECT_EQ(p, DPoint(10, -10));
    // The first node repeating node 0's position is skipped.
    LineLaneRegion shared(LPoint(10, 10), LPoint(10, 110), 1, 0, LANE_VERTICAL);
    ASSERT_TRUE(shared.RelToPt(50, p));
    EXPECT_EQ(p, DPoint(10, 60));
    EXPECT_FALSE(shared.RelToPt(120, p)) << "no extension to extrapolate along";
    EXPECT_FALSE(LineLaneRegion().RelToPt(0, p));
}

TEST(LineLaneRegion, PointsToPositionsAndBack)
{
    // Vertical lanes cross the horizontal line through the point; polygon
    // lanes project onto the segment whose band holds the point.
    LineLaneRegion v(LPoint(10, 10), LPoint(10, 110), 3, 0, LANE_VERTICAL);
    double rel = 0;
    ASSERT_TRUE(v.PtToRel(DPoint(40, 35), rel));
    EXPECT_DOUBLE_EQ(rel, 25.0);
    LineLaneRegion p = Polygon({{0, 0}, {30, 40}, {30, 100}});
    ASSERT_TRUE(p.PtToRel(DPoint(30, 60), rel));
    EXPECT_DOUBLE_EQ(rel, 70.0) << "50 along the first segment, 20 along the second";
    EXPECT_FALSE(p.PtToRel(DPoint(200, 200), rel)) << "outside every band";
    double abs = -1;
    v.SetStartNode(Node(LPoint(10, 20), 10));
    ASSERT_TRUE(v.PtToAbs(DPoint(10, 35), abs));
    EXPECT_DOUBLE_EQ(abs, 15.0);
}

TEST(LineLaneRegion, SegmentIndexesOfPositionsAndPoints)
{
    // RelToSeg gives the insertion index of a position, PtToSeg of a point.
    LineLaneRegion p = Polygon({{0, 0}, {0, 10}, {0, 30}});
    p.SetType(LANE_VERTICAL_POLY);
    EXPECT_EQ(p.RelToSeg(-3), 0);
    EXPECT_EQ(p.RelToSeg(5), 1);
    EXPECT_EQ(p.RelToSeg(20), 2);
    EXPECT_EQ(p.RelToSeg(45), 3);
    EXPECT_EQ(LineLaneRegion().RelToSeg(1), -1);
    p.SetFirstNode(Node(LPoint(0, -50), -50));
    p.SetLastNode(Node(LPoint(0, 80), 80));
    EXPECT_EQ(p.PtToSeg(DPoint(3, -20)), 0);
    EXPECT_EQ(p.PtToSeg(DPoint(3, 5)), 1);
    EXPECT_EQ(p.PtToSeg(DPoint(3, 20)), 2);
    EXPECT_EQ(p.PtToSeg(DPoint(3, 60)), 3);
}

TEST(LineLaneRegion, CrossLinesAtPositionsAndNodes)
{
    // The cross line at a position reaches width + extra to both sides.
    LineLaneRegion v(LPoint(10, 10), LPoint(10, 110), 3, 0, LANE_VERTICAL);
    DPoint p1, p2;
    ASSERT_TRUE(v.RelToLine(20, p1, p2, false, 1.0));
    EXPECT_EQ(p1, DPoint(6, 30));
    EXPECT_EQ(p2, DPoint(14, 30));
    LPoint a, b;
    ASSERT_TRUE(v.SegToLine(0, a, b, 0.0, true));
    EXPECT_EQ(a, LPoint(7, 110));
    EXPECT_EQ(b, LPoint(13, 110));
    EXPECT_FALSE(v.SegToLine(1, a, b, 0.0, false)) << "no segment 1";
    EXPECT_EQ(a, LPoint(-1, -1));
    EXPECT_FALSE(LineLaneRegion().RelToLine(0, p1, p2, false, 0)) << "no nodes";
}

TEST(LineLaneRegion, IntersectLineOnlyForStraightTypes)
{
    // A line crossing a vertical lane gives its point and position; a
    // polygon lane answers no intersection.
    LineLaneRegion v(LPoint(10, 10), LPoint(10, 110), 1, 0, LANE_VERTICAL);
    DPoint p;
    double rel = 0;
    ASSERT_TRUE(v.IntersectLine(DPoint(0, 60), DPoint(20, 60), p, rel));
    EXPECT_EQ(p, DPoint(10, 60));
    EXPECT_DOUBLE_EQ(rel, 50.0);
    ASSERT_TRUE(v.IntersectLine(DPoint(0, 150), DPoint(20, 150), p, rel)) << "extrapolated";
    EXPECT_DOUBLE_EQ(rel, 140.0);
    EXPECT_FALSE(v.IntersectLine(DPoint(10, 0), DPoint(10, 20), p, rel)) << "parallel";
    LineLaneRegion poly = Polygon({{0, 0}, {0, 50}});
    EXPECT_FALSE(poly.IntersectLine(DPoint(-5, 20), DPoint(5, 20), p, rel));
}

TEST(LineLaneRegion, IntersectCircleAndArc)
{
    // The crossing nearest the outer end of the pair; an arc through
    // collinear points is its line.
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 100), 1, 0, LANE_VERTICAL);
    DPoint p;
    double rel = 0;
    ASSERT_TRUE(v.IntersectCircle(DPoint(10, 0), 30, p, rel));
    EXPECT_NEAR(p.Y(), 30.0, 1e-9);
    EXPECT_NEAR(rel, 30.0, 1e-9);
    ASSERT_TRUE(v.IntersectArc(DPoint(0, 40), DPoint(10, 40), DPoint(20, 40), p, rel));
    EXPECT_NEAR(p.Y(), 40.0, 1e-9);
    // A real arc: of the circle's two crossings the one on the arc through
    // the points, whichever the lane meets first or reaches only beyond its
    // ends (the circle about (10, 50) of radius 10 crosses at 40 and 60).
    struct Case
    {
        DPoint p1, p2, p3;
        LPoint from, to;
        double y;
    };
    const Case cases[] = {
        {{0, 50}, {10, 60}, {20, 50}, {10, 0}, {10, 100}, 60},
        {{0, 50}, {10, 40}, {20, 50}, {10, 0}, {10, 100}, 40},
        {{0, 50}, {10, 60}, {20, 50}, {10, 100}, {10, 0}, 60},
        {{0, 50}, {10, 40}, {20, 50}, {10, 100}, {10, 0}, 40},
        {{0, 50}, {10, 60}, {20, 50}, {10, 0}, {10, 20}, 60},
        {{0, 50}, {10, 40}, {20, 50}, {10, 70}, {10, 90}, 40},
    };
    for (const Case& c : cases) {
        LineLaneRegion lane(c.from, c.to, 1, 0, LANE_VERTICAL);
        ASSERT_TRUE(lane.IntersectArc(c.p1, c.p2, c.p3, p, rel)) << c.p2.Y() << " " << c.from.Y();
        EXPECT_NEAR(p.Y(), c.y, 1e-9) << c.p2.Y() << " " << c.from.Y();
        const double down = c.to.Y() > c.from.Y() ? 1 : -1;
        EXPECT_NEAR(rel, (c.y - c.from.Y()) * down, 1e-9) << c.p2.Y() << " " << c.from.Y();
    }
}

TEST(LineLaneRegion, LanesIntersectAtTheirFirstCrossing)
{
    // A horizontal line crosses a vertical lane at its position along it.
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 100), 1, 0, LANE_VERTICAL);
    LineLaneRegion h(LPoint(0, 40), LPoint(50, 40), 1, 0, LANE_HORIZONTAL);
    DPoint p;
    double rel = 0;
    ASSERT_TRUE(v.Intersect(h, p, rel));
    EXPECT_EQ(p, DPoint(10, 40));
    EXPECT_DOUBLE_EQ(rel, 40.0);
    LineLaneRegion far(LPoint(20, 0), LPoint(20, 100), 1, 0, LANE_VERTICAL);
    EXPECT_FALSE(v.Intersect(far, p, rel));
}

TEST(LineLaneRegion, RfScaleNeedsBothLines)
{
    // 1e100 until start and front are set, and when they coincide.
    LineLaneRegion lane(LPoint(10, 0), LPoint(10, 100), 1, 0, LANE_VERTICAL);
    EXPECT_EQ(lane.RelToRF(50), 1e100);
    lane.SetRFStartFront(10, 90);
    EXPECT_DOUBLE_EQ(lane.RelToRF(50), 0.5);
    EXPECT_DOUBLE_EQ(lane.RFToRel(0.25), 30.0);
    lane.SetRFStartFront(10, 10);
    EXPECT_EQ(lane.RelToRF(50), 1e100);
    LineLaneRegion start(LPoint(0, 20), LPoint(40, 20), 1, 0, LANE_HORIZONTAL);
    LineLaneRegion front(LPoint(0, 80), LPoint(40, 80), 1, 0, LANE_HORIZONTAL);
    lane.SetRFStart(&start);
    lane.SetRFFront(&front);
    EXPECT_DOUBLE_EQ(lane.RFStart(), 20.0);
    EXPECT_DOUBLE_EQ(lane.RFFront(), 80.0);
    EXPECT_DOUBLE_EQ(lane.RelToRF(50), 0.5);
    lane.SetRFStart(nullptr);
    EXPECT_EQ(lane.RFStart(), 1e100);
}

// The record as the file must hold it, built by hand.
ByteBuilder RecordOf(const std::vector<std::array<int32_t, 3>>& nodes, double width, short type,
                     double maxPixel, int32_t id, const std::array<std::array<int32_t, 3>, 4>& ext)
{
    ByteBuilder b;
    b.U16(uint16_t(nodes.size()));
    for (const auto& n : nodes)
        b.U32(uint32_t(n[0])).U32(uint32_t(n[1])).U32(uint32_t(n[2]));
    b.F64(width).U16(uint16_t(type)).F64(maxPixel).U32(uint32_t(id));
    for (const auto& n : ext)
        b.U32(uint32_t(n[0])).U32(uint32_t(n[1])).U32(uint32_t(n[2]));
    return b;
}

TEST(LineLaneRegion, RecordHoldsTenFieldsAndTheExtensionBlockOnlyBeyondVersion699)
{
    // The stored record is byte for byte the documented one; a version other
    // than 699 appends version and flags.
    TempDir dir;
    LineLaneRegion lane(LPoint(1, 2), LPoint(1, 12), 1.5, 255, LANE_VERTICAL);
    lane.SetId(42);
    lane.SetFlags(0x7);
    Holder out([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 9, &lane); });
    {
        XLoader w((dir / "lane").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
    }
    const ByteBuilder record = RecordOf({{1, 2, 0}, {1, 12, 10}}, 1.5, 2, 255, 42,
                                        {{{1, 2, 0}, {1, 12, 10}, {1, 2, 0}, {1, 12, 10}}});
    ByteBuilder file;
    file.Header().Entry(9, 14, record).End();
    EXPECT_EQ(ReadBytes(dir / "lane"), file.Bytes());

    lane.SetVersion(799);
    {
        XLoader w((dir / "lane2").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
    }
    ByteBuilder withEx = record;
    withEx.U16(799).U32(7);
    ByteBuilder file2;
    file2.Header().Entry(9, 14, withEx).End();
    EXPECT_EQ(ReadBytes(dir / "lane2"), file2.Bytes());

    // Read back into a plain region: the ten fields, no extension block.
    WriteBytes(dir / "lane3", file.Bytes());
    LineLaneRegion in;
    Holder reader([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 9, &in); });
    XLoader r((dir / "lane3").c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(&reader), XERR_NONE);
    EXPECT_TRUE(in == lane);
    EXPECT_EQ(in.GetType(), LANE_VERTICAL);
    EXPECT_EQ(in.GetId(), 42);
    EXPECT_EQ(in.GetMaxPixelValue(), 255.0);
    EXPECT_EQ(in.GetEndNode(), Node(LPoint(1, 12), 10));
    EXPECT_EQ(in.GetFlags(), 0) << "flags are stored only in the extension block";
}

TEST(LineLaneRegion, DamagedRecordsAreRefused)
{
    // A negative or too large node count, and a record cut short, fail the read.
    TempDir dir;
    for (uint16_t count : {uint16_t(0xFFFF), uint16_t(5000)}) {
        ByteBuilder rec;
        rec.U16(count).U32(1).U32(2).U32(3);
        ByteBuilder file;
        file.Header().Entry(9, 14, rec).End();
        WriteBytes(dir / "bad", file.Bytes());
        LineLaneRegion in;
        Holder reader([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 9, &in); });
        XLoader r((dir / "bad").c_str(), XLOAD_LOAD);
        EXPECT_NE(r.Read(&reader), XERR_NONE) << "count " << count;
    }
    ByteBuilder cut =
        RecordOf({{1, 2, 0}}, 1.0, 1, 0, 1, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    ByteBuilder shortRec;
    shortRec.Raw(cut.Bytes().substr(0, cut.Size() - 5));
    ByteBuilder file;
    file.Header().Entry(9, 14, shortRec).End();
    WriteBytes(dir / "cut", file.Bytes());
    LineLaneRegion in;
    Holder reader([&](XLoadList* l, short mode) { RegistrateLineLaneRegion(l, mode, 9, &in); });
    XLoader r((dir / "cut").c_str(), XLOAD_LOAD);
    EXPECT_NE(r.Read(&reader), XERR_NONE);
}

TEST(LineLaneRegion, RegistrationByMode)
{
    // Modes 0 and 3 read, 1 and 2 write, any other registers nothing.
    LineLaneRegion lane;
    for (short mode = 0; mode <= 4; ++mode) {
        XLoadList list(nullptr);
        RegistrateLineLaneRegion(&list, mode, 9, &lane);
        EXPECT_EQ(list.Count(), mode == 4 ? 0 : 1) << "mode " << mode;
    }
}

} // namespace
