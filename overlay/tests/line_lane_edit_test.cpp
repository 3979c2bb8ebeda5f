// Editing of straight lane regions, their hit tests and drawing, and their
// ordering along the plate.
#include "overlay/lanes/line_lane_region.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;
using Node = LineLaneRegion::Node;

LineLaneRegion Lane(std::initializer_list<LPoint> points, short type = LANE_POLYGON,
                    double width = 2.0)
{
    LineLaneRegion lane;
    lane.SetType(type);
    unsigned i = 0;
    for (const LPoint& p : points)
        lane.AddPoint(p, i++);
    lane.SetWidth(width);
    lane.SetExtent(D1OV_SE_NODES, LRect(0, 0, kEmpty, kEmpty));
    return lane;
}

std::vector<LPoint> Points(const LineLaneRegion& lane)
{
    std::vector<LPoint> v;
    for (const Node& n : lane)
        v.push_back(n.Pt());
    return v;
}

TEST(LineLaneEdit, NodeEditing)
{
    // Removing beyond the end changes nothing; inserting at 0 renumbers from
    // the new first node; straight lanes take no further nodes.
    LineLaneRegion lane = Lane({{0, 0}, {0, 10}});
    lane.RemovePoint(2);
    EXPECT_EQ(lane.size(), 2u);
    lane.AddPoint(LPoint(0, -5), 0);
    EXPECT_EQ(Points(lane), (std::vector<LPoint>{{0, -5}, {0, 0}, {0, 10}}));
    EXPECT_EQ(lane.Pos(0), 0);
    EXPECT_EQ(lane.Pos(2), 15);
    lane.SetPoint(1, LPoint(1, 1));
    EXPECT_EQ(lane.Pos(1), 5) << "SetPoint keeps the position";
    EXPECT_TRUE(lane.CanAddPoint(0, 0));
    lane.SetType(LANE_VERTICAL);
    EXPECT_FALSE(lane.CanAddPoint(0, 0));
}

TEST(LineLaneEdit, InitTypeClassifiesPolygonLanes)
{
    // Monotonic mainly along x: 5; along y: 4; else 1; straight types stay.
    LineLaneRegion h = Lane({{0, 0}, {10, 2}, {20, 1}});
    h.InitType();
    EXPECT_EQ(h.GetType(), LANE_HORIZONTAL_POLY);
    LineLaneRegion v = Lane({{0, 0}, {2, 10}, {1, 20}});
    v.InitType();
    EXPECT_EQ(v.GetType(), LANE_VERTICAL_POLY);
    LineLaneRegion zig = Lane({{0, 0}, {10, 10}, {0, 20}, {10, 10}});
    zig.InitType();
    EXPECT_EQ(zig.GetType(), LANE_POLYGON);
    LineLaneRegion one = Lane({{3, 3}});
    one.InitType();
    EXPECT_EQ(one.GetType(), LANE_HORIZONTAL_POLY) << "fewer than two nodes pass both tests";
    LineLaneRegion straight = Lane({{0, 0}, {10, 10}}, LANE_VERTICAL);
    straight.InitType();
    EXPECT_EQ(straight.GetType(), LANE_VERTICAL);
}

TEST(LineLaneEdit, RemoveDistBelowDropsNodesOnTheLineOfTheirNeighbours)
{
    // A middle node exactly on the line goes; two nodes stay; ends never go.
    LineLaneRegion three = Lane({{0, 0}, {5, 5}, {10, 10}});
    three.RemoveDistBelow(1.0);
    EXPECT_EQ(Points(three), (std::vector<LPoint>{{0, 0}, {10, 10}}));
    LineLaneRegion two = Lane({{0, 0}, {10, 10}});
    two.RemoveDistBelow(1.0);
    EXPECT_EQ(two.size(), 2u);
    LineLaneRegion bent = Lane({{0, 0}, {5, 3}, {10, 0}});
    bent.RemoveDistBelow(1.0);
    EXPECT_EQ(bent.size(), 3u);
}

TEST(LineLaneEdit, QuadraticFitNeedsFiveNodes)
{
    // With four nodes no y changes, but nodes near the line still go; with
    // five on a parabola the fit keeps them; on one x the equations are
    // singular and every inner node lies on one line.
    LineLaneRegion four = Lane({{0, 0}, {10, 7}, {20, 0}, {30, 0}}, LANE_HORIZONTAL_POLY);
    EXPECT_TRUE(four.MakeHorizontal());
    EXPECT_EQ(Points(four), (std::vector<LPoint>{{0, 0}, {10, 7}, {20, 0}, {30, 0}}));
    LineLaneRegion five =
        Lane({{0, 0}, {10, 10}, {20, 40}, {30, 90}, {40, 160}}, LANE_HORIZONTAL_POLY);
    five.MakeHorizontal();
    // y = x² / 10 again, each value truncated (a fitted 89.99... gives 89).
    ASSERT_EQ(five.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(five.Y(i), five.X(i) * five.X(i) / 10.0, 1.0) << "node " << i;
    LineLaneRegion column = Lane({{5, 0}, {5, 10}, {5, 20}, {5, 30}, {5, 40}});
    EXPECT_FALSE(column.MakeHorizontal());
    EXPECT_EQ(Points(column), (std::vector<LPoint>{{5, 0}, {5, 40}}));
    LineLaneRegion bent = Lane({{0, 0}, {8, 9}, {0, 20}, {1, 30}, {0, 40}}, LANE_VERTICAL_POLY);
    bent.MakeVertical();
    for (const LPoint& p : Points(bent))
        EXPECT_LE(std::abs(p.X() - 2), 3) << "the fitted x follow a smooth curve";
}

TEST(LineLaneEdit, MergeAddsTheOtherLanesNodesInOrder)
{
    // Lanes of one orientation merge; a vertical and a horizontal one do not.
    LineLaneRegion a = Lane({{0, 0}, {0, 20}, {0, 40}}, LANE_VERTICAL_POLY);
    a.SetFirstNode(Node(LPoint(0, -10), -10));
    a.SetLastNode(Node(LPoint(0, 60), 60));
    LineLaneRegion b = Lane({{5, 10}, {0, 20}}, LANE_VERTICAL_POLY);
    EXPECT_TRUE(a.Merge(b));
    EXPECT_EQ(a.size(), 4u) << "the existing point is skipped";
    EXPECT_EQ(a.Pt(1), LPoint(5, 10));
    LineLaneRegion h = Lane({{0, 0}, {10, 0}}, LANE_HORIZONTAL);
    const std::vector<LPoint> before = Points(a);
    EXPECT_FALSE(a.Merge(h));
    EXPECT_EQ(Points(a), before);
}

TEST(LineLaneEdit, ReverseKeepsExtensionLengthsAndMapsRf)
{
    // The list turns round, the extensions keep their lengths, a defined Rf
    // r becomes RelLength - r and an undefined one stays undefined.
    LineLaneRegion lane(LPoint(10, 10), LPoint(10, 110), 1, 0, LANE_VERTICAL);
    lane.SetExtent(LRect(0, 0, 49, 199), nullptr);
    const int32_t firstLen = lane.Pos(0) - lane.GetFirstNode().Pos();
    const int32_t lastLen = lane.GetLastNode().Pos() - lane.Pos(1);
    lane.SetRFStartFront(20, 1e100);
    lane.Reverse();
    EXPECT_EQ(lane.Pt(0), LPoint(10, 110));
    EXPECT_EQ(lane.Pos(0) - lane.GetFirstNode().Pos(), lastLen);
    EXPECT_EQ(lane.GetLastNode().Pos() - lane.Pos(1), firstLen);
    EXPECT_DOUBLE_EQ(lane.RFStart(), lane.RelLength() - 20.0);
    EXPECT_EQ(lane.RFFront(), 1e100);
}

TEST(LineLaneEdit, ResizeMapsNodesBetweenRectangles)
{
    // Integer mapping with rounding of the old size's half.
    LineLaneRegion lane = Lane({{0, 0}, {9, 9}, {4, 5}});
    lane.Resize(LRect(0, 0, 19, 39), LRect(0, 0, 9, 9));
    EXPECT_EQ(Points(lane), (std::vector<LPoint>{{0, 0}, {18, 36}, {8, 20}}));
    const std::vector<LPoint> before = Points(lane);
    lane.Resize(LRect(0, 0, 9, 9), LRect(0, 0, kEmpty, kEmpty));
    EXPECT_EQ(Points(lane), before) << "an empty old rectangle maps nothing";
}

TEST(LineLaneEdit, ExpandToEdgeByType)
{
    // A straight lane spanning the image returns false but sets its front
    // nodes; a type 1 lane along x becomes type 5 and gains edge nodes.
    const LRect image(0, 0, 99, 199);
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 199), 1, 0, LANE_VERTICAL);
    EXPECT_FALSE(v.ExpandToEdge(image));
    EXPECT_EQ(v.GetStartNode().Pt(), LPoint(10, 0));
    EXPECT_EQ(v.GetEndNode().Pt(), LPoint(10, 199));
    LineLaneRegion shortV(LPoint(10, 50), LPoint(10, 80), 1, 0, LANE_VERTICAL);
    EXPECT_TRUE(shortV.ExpandToEdge(image));
    EXPECT_EQ(Points(shortV), (std::vector<LPoint>{{10, 0}, {10, 199}}));
    LineLaneRegion poly = Lane({{20, 30}, {40, 32}, {60, 31}});
    EXPECT_TRUE(poly.ExpandToEdge(image));
    EXPECT_EQ(poly.GetType(), LANE_HORIZONTAL_POLY);
    EXPECT_EQ(Points(poly).front(), LPoint(0, 30));
    EXPECT_EQ(Points(poly).back(), LPoint(99, 31));
    LineLaneRegion zig = Lane({{0, 0}, {10, 10}, {0, 20}, {10, 10}});
    EXPECT_FALSE(zig.ExpandToEdge(image));
}

TEST(LineLaneEdit, ExpandToAnOutline)
{
    // Both ends move on along the lane to the outline.
    LineLaneRegion lane = Lane({{50, 40}, {50, 60}});
    const std::vector<LPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_TRUE(lane.ExpandToEdge(square));
    EXPECT_EQ(Points(lane), (std::vector<LPoint>{{50, 0}, {50, 100}}));
    EXPECT_FALSE(lane.ExpandToEdge(square)) << "already there";
}

TEST(LineLaneEdit, SetExtentPlacesBoundAndFront)
{
    // The first and last nodes go to the bound half the image size beyond
    // it, the start and end nodes to the image's top and bottom edges.
    LineLaneRegion v(LPoint(10, 50), LPoint(10, 150), 1, 0, LANE_VERTICAL);
    v.SetExtent(LRect(0, 0, 99, 199), nullptr);
    auto is = [](const Node& n, LPoint p, int32_t pos) { return n.Pt() == p && n.Pos() == pos; };
    EXPECT_TRUE(is(v.GetFirstNode(), LPoint(10, -100), -150));
    EXPECT_TRUE(is(v.GetLastNode(), LPoint(10, 299), 249));
    EXPECT_TRUE(is(v.GetStartNode(), LPoint(10, 0), -50));
    EXPECT_TRUE(is(v.GetEndNode(), LPoint(10, 199), 149));
    EXPECT_EQ(v.GetFrontFlag(), 1) << "runs from the top towards the bottom";
    const Node first = v.GetFirstNode();
    v.SetExtent(D1OV_SE(2), LRect(0, 0, 9, 9));
    EXPECT_TRUE(v.GetFirstNode() == first) << "mode 2 changes nothing";
}

TEST(LineLaneHits, NodesBeforeBandsAndTheToleranceBox)
{
    // Within the tolerance of a node: (i << 16) | 9; in a band: | 10.
    LineLaneRegion lane = Lane({{0, 0}, {0, 20}, {0, 40}, {20, 40}}, LANE_POLYGON, 2.0);
    EXPECT_EQ(lane.Check(LPoint(23, 40), LSize(3, 3)), (3 << 16) | 9);
    EXPECT_EQ(lane.Check(LPoint(3, 20), LSize(3, 3)), (1 << 16) | 9);
    EXPECT_EQ(lane.Check(LPoint(14, 41), LSize(3, 3)), (2 << 16) | 10) << "segment 2";
    EXPECT_EQ(lane.Check(LPoint(1, 10), LSize(1, 1)), (0 << 16) | 10);
    EXPECT_EQ(lane.Check(LPoint(9, 10), LSize(1, 1)), int32_t(0xFFFF0000));
    EXPECT_TRUE(lane.IsNear(LPoint(1, 10), LSize(1, 1)));
    EXPECT_FALSE(lane.IsNear(LPoint(9, 10), LSize(1, 1)));
    const LineLaneRegion single = Lane({{5, 5}});
    EXPECT_EQ(single.Check(LPoint(5, 5), LSize(3, 3)), int32_t(0xFFFF0000));
}

TEST(LineLaneHits, BetweenPositions)
{
    // Between two equal positions: within half a position and one pixel
    // outside the band.
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 100), 2, 0, LANE_VERTICAL);
    EXPECT_TRUE(v.IsInBetween(LPoint(10, 10), 10, 10));
    EXPECT_TRUE(v.IsInBetween(LPoint(13, 10), 10, 10)) << "one pixel beyond the band";
    EXPECT_FALSE(v.IsInBetween(LPoint(14, 10), 10, 10));
    EXPECT_FALSE(v.IsInBetween(LPoint(10, 12), 10, 10));
    EXPECT_TRUE(v.IsInBetween(LPoint(9, 50), 20, 60));
}

TEST(LineLaneHits, CuttingOverAndDistance)
{
    // A segment clipped to a rectangle; lanes lying on each other; distances
    // beyond the last node run to the extension.
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 100), 2, 0, LANE_VERTICAL);
    EXPECT_TRUE(v.IsCutting(LRect(0, 40, 20, 50)));
    EXPECT_FALSE(v.IsCutting(LRect(12, 40, 20, 50)));
    EXPECT_TRUE(v.IsInsideSeg(LRect(5, -20, 15, 200), 0));
    LineLaneRegion near(LPoint(11, 5), LPoint(11, 90), 1, 0, LANE_VERTICAL);
    EXPECT_TRUE(v.IsOver(near));
    LineLaneRegion h(LPoint(0, 50), LPoint(100, 50), 2, 0, LANE_HORIZONTAL);
    EXPECT_FALSE(v.IsOver(h)) << "orientations differ";
    LineLaneRegion ext = v;
    ext.SetLastNode(Node(LPoint(30, 200), 200));
    EXPECT_NEAR(ext.Distance(LPoint(34, 220)), 0.0, 1e-9) << "on the extension's line";
    EXPECT_DOUBLE_EQ(v.Distance(LPoint(17, 300)), 7.0);
}

TEST(LineLaneHits, BandCornersAndTheUnionRectangle)
{
    // Corners at half-width from the segment; the union rectangle holds the
    // outer corner of every bend.
    LineLaneRegion lane = Lane({{0, 0}, {0, 20}, {20, 20}}, LANE_POLYGON, 3.0);
    LPoint c1, c2, c3, c4;
    lane.GetVertices(0, c1, c2, c3, c4);
    EXPECT_EQ(c1, LPoint(3, 0));
    EXPECT_EQ(c2, LPoint(-3, 0));
    EXPECT_EQ(c3, LPoint(3, 20));
    EXPECT_EQ(c4, LPoint(-3, 20));
    const LRect u = lane.UnionRect();
    EXPECT_EQ(u, LRect(-3, 0, 20, 23));
    EXPECT_TRUE(u.IsInside(LPoint(-3, 23))) << "the outer corner of the bend";
    LPoint p1, p2;
    lane.GetLine(1, p1, p2, -1);
    EXPECT_EQ(p1, LPoint(-3, 20));
    EXPECT_EQ(p2, LPoint(3, 20));
    LineLaneRegion v(LPoint(10, 0), LPoint(10, 100), 2.7, 0, LANE_VERTICAL);
    EXPECT_EQ(v.GetRectangle(0, true), LRect(8, 0, 12, 100));
}

TEST(LineLaneDraw, CentreLineOnlyWithFlag8)
{
    // Flag 8 draws the centre line from the start through every node to the
    // end node, nothing of the band.
    Canvas cv(100, 100, 0);
    LineLaneRegion lane = Lane({{20, 30}, {50, 30}, {70, 60}});
    lane.SetStartNode(Node(LPoint(10, 30), 0));
    lane.SetEndNode(Node(LPoint(70, 80), 0));
    lane.Draw(cv.out, SV::Pen(Black()), 8);
    EXPECT_TRUE(cv.IsMarked(12, 30)) << "the start extension";
    EXPECT_TRUE(cv.IsMarked(40, 30));
    EXPECT_TRUE(cv.IsMarked(70, 75)) << "the end extension";
    EXPECT_FALSE(cv.IsMarked(40, 28)) << "no band side";
}

TEST(LineLaneDraw, OutlineAndCentreSegmentsAtTwoZoomsAndOrientations)
{
    // Flag 1 draws the band outline, flag 2 the centre; pixels land where
    // the output maps the raw points.
    for (short code : {short(0), short(2)}) {
        for (int zoom : {1, 3}) {
            Canvas cv(short(60 * zoom), 60, code);
            LineLaneRegion v(LPoint(30, 10), LPoint(30, 50), 5, 0, LANE_VERTICAL);
            v.Draw(cv.out, SV::Pen(Black()), 1 | 2);
            for (const LPoint& p :
                 {LPoint(30, 30), LPoint(25, 30), LPoint(35, 30), LPoint(30, 10), LPoint(25, 10)}) {
                const Pixel d = cv.Dev(p.X(), p.Y());
                EXPECT_TRUE(cv.IsMarked(d.first, d.second))
                    << "code " << code << " zoom " << zoom << " raw " << p.X() << "," << p.Y();
            }
            const Pixel inside = cv.Dev(28, 30);
            EXPECT_FALSE(cv.IsMarked(inside.first, inside.second)) << "the band is hollow";
        }
    }
    Canvas none(60, 60, 0);
    LineLaneRegion nothing(LPoint(30, 10), LPoint(30, 50), 5, 0, LANE_NONE);
    nothing.Draw(none.out, SV::Pen(Black()), 1 | 2);
    EXPECT_TRUE(none.Marked().empty()) << "type 0 draws nothing";
}

TEST(LineLaneOrder, CompareAndDifferenceAtTheExtensionNodes)
{
    // Vertical lanes compare by x at their extension nodes; crossing lanes
    // are equal; other orientations order horizontal first.
    LineLaneRegion a(LPoint(10, 0), LPoint(30, 100), 1, 0, LANE_VERTICAL);
    LineLaneRegion b(LPoint(20, 0), LPoint(40, 100), 1, 0, LANE_VERTICAL);
    EXPECT_EQ(D1Compare(&a, &b), -1);
    EXPECT_EQ(D1Difference(&a, &b), -10);
    EXPECT_EQ(D1Compare(&b, &a), 1);
    EXPECT_EQ(D1Difference(&b, &a), 10);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    LineLaneRegion cross(LPoint(5, 0), LPoint(50, 100), 1, 0, LANE_VERTICAL);
    EXPECT_EQ(D1Compare(&a, &cross), 0);
    EXPECT_EQ(D1Difference(&a, &cross), 0);
    LineLaneRegion h(LPoint(0, 50), LPoint(100, 50), 1, 0, LANE_HORIZONTAL);
    EXPECT_EQ(D1Compare(&h, &a), -1);
    EXPECT_EQ(D1Compare(&a, &h), 1);
    EXPECT_EQ(D1Difference(&a, &h), 0x7FFFFFFF);
    LineLaneRegion p1 = Lane({{0, 0}, {5, 5}}), p2 = Lane({{9, 9}, {5, 5}});
    EXPECT_EQ(D1Compare(&p1, &p2), 0);
    EXPECT_EQ(D1Compare(nullptr, &a), -1);
    EXPECT_EQ(D1Compare(&a, nullptr), 1);
    EXPECT_EQ(D1Compare(nullptr, nullptr), 0);
    EXPECT_EQ(D1Difference(&a, &a), 0);
}

TEST(LineLaneOrder, RunningDirectionAndEquality)
{
    // signum of a vertical lane from y 100 to 10 is -1, of a polygon lane 0;
    // equality compares node points and width, not ids; never a curved lane.
    LineLaneRegion up(LPoint(5, 100), LPoint(5, 10), 1, 0, LANE_VERTICAL);
    EXPECT_EQ(signum(up), -1);
    EXPECT_EQ(signum(Lane({{0, 0}, {5, 9}})), 0);
    LineLaneRegion a(LPoint(5, 10), LPoint(5, 100), 2, 0, LANE_VERTICAL);
    LineLaneRegion b(LPoint(5, 10), LPoint(5, 100), 2, 0, LANE_VERTICAL);
    b.SetId(9);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.operator==(static_cast<const LaneRegion&>(b)));
    b.SetWidth(3);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(Node(LPoint(1, 2), 3), Node(LPoint(1, 2), 3));
    EXPECT_NE(Node(LPoint(1, 2), 3), Node(LPoint(1, 2), 4));
}

} // namespace
