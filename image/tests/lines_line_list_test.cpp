// Run-length line lists: copy on write, the pixel count, filled circles and
// polygons, intersection and exclusion, circle outlines and the circle
// table.
#include "image/lines/line_list_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = SV::T_POINT<int32_t>;

std::string Runs(const ImageLineList& list)
{
    std::string s;
    for (const ImageLineSegment& r : list)
        s += "(" + std::to_string(r.GetY()) + "," + std::to_string(r.GetXs()) + "," +
             std::to_string(r.GetXe()) + ")";
    return s;
}

ImageLineList Polygon(std::initializer_list<Point> points)
{
    std::vector<Point> p(points);
    ImageLineList list;
    EXPECT_TRUE(LineListUtil::BuildFromPolygon(list, p.data(), int(p.size())));
    return list;
}

TEST(LinesLineList, RunsAndCopyOnWrite)
{
    ImageLineSegment none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetLength(), 0);
    ImageLineSegment r(3, 2, 6);
    r.Bound(4, 10);
    EXPECT_EQ(r, ImageLineSegment(3, 4, 6));
    r += Point(1, 2);
    EXPECT_EQ(r, ImageLineSegment(5, 5, 7));
    EXPECT_EQ(r.GetIntersection(ImageLineSegment(5, 6, 9)), ImageLineSegment(5, 6, 7));
    EXPECT_TRUE(r.GetIntersection(ImageLineSegment(4, 6, 9)).IsEmpty());

    ImageLineList a;
    a.AddLine(0, 0, 4);
    a.AddLine(1, 2, 1); // empty: no pixels
    a.AddLine(2, 0, 0);
    EXPECT_EQ(a.GetArea(), 6);
    ImageLineList b = a;
    EXPECT_TRUE(b.Shares(a));
    int n = 0;
    for (auto it = static_cast<const ImageLineList&>(b).begin();
         it != static_cast<const ImageLineList&>(b).end(); ++it)
        ++n;
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(b.Shares(a)) << "reading does not copy";
    b[0].SetXe(9);
    EXPECT_FALSE(b.Shares(a));
    EXPECT_EQ(a.GetArea(), 6) << "the first list is unchanged";
    EXPECT_EQ(b.GetArea(), 11) << "recounted after a write through a run";
    b.MoveBy(1, 1);
    b.Sort();
    EXPECT_EQ(b.GetArea(), 11);
    b.Remove(0);
    EXPECT_EQ(b.GetArea(), 1);
    b.Clear();
    EXPECT_EQ(b.GetArea(), 0);

    const SV::T_RECTANGLE<int32_t> empty = ImageLineList().CalcBoundRectangle();
    EXPECT_EQ(empty.Left(), 0);
    EXPECT_EQ(empty.Right(), SV::T_RECTANGLE<int32_t>::EMPTY);
    EXPECT_EQ(a.CalcBoundRectangle(), SV::T_RECTANGLE<int32_t>(0, 0, 4, 2));
}

// Regression: the nine circles of radius 16383 a spot's background ring is
// cut from hold more than 2^31 pixels, and the count overflowed as it grew
// (undefined behaviour). The count is kept in 64 bits; the area is at most
// the largest 32-bit count, and removing runs brings it back.
TEST(LinesLineList, PixelCountsPastTwoToTheThirtyOne)
{
    ImageLineList list;
    for (int32_t y = 0; y < 3; ++y)
        list.AddLine(y, -1000000000, 999999999);
    EXPECT_EQ(list.GetArea(), std::numeric_limits<int32_t>::max());
    list[0].SetXe(-1000000000); // a write through a run: recounted
    EXPECT_EQ(list.GetArea(), std::numeric_limits<int32_t>::max());
    list.Remove(2);
    list.Remove(1);
    EXPECT_EQ(list.GetArea(), 1);
}

TEST(LinesLineList, CalcAreaWalksEveryRun)
{
    ImageLineList list;
    list.AddLine(5, 1, 2);
    list.AddLine(6, 3, 4);
    CalcArea area(list);
    ImageLineSegment s;
    EXPECT_FALSE(area.GetNext(s)) << "before GetFirst there is nothing";
    ASSERT_TRUE(area.GetFirst(s));
    EXPECT_EQ(s, ImageLineSegment(5, 1, 2));
    ASSERT_TRUE(area.GetNext(s));
    EXPECT_EQ(s, ImageLineSegment(6, 3, 4));
    EXPECT_FALSE(area.GetNext(s));
    EXPECT_FALSE(CalcArea().GetFirst(s));
}

TEST(LinesLineList, CirclesByDiameter)
{
    CircleLineListHashTable table;
    EXPECT_EQ(table.GetCircle(0).GetCount(), 0);
    EXPECT_EQ(Runs(table.GetCircle(1)), "(0,0,0)");
    EXPECT_EQ(Runs(table.GetCircle(2)), "(-1,-1,0)(0,-1,0)");
    EXPECT_EQ(Runs(table.GetCircle(3)), "(-1,0,0)(0,-1,1)(1,0,0)");
    EXPECT_EQ(Runs(table.GetCircle(4)), "(-2,-1,0)(-1,-2,1)(0,-2,1)(1,-1,0)");
    EXPECT_EQ(Runs(table.GetCircle(5)), "(-2,-1,1)(-1,-2,2)(0,-2,2)(1,-2,2)(2,-1,1)");
    EXPECT_EQ(table.GetCircle(5).GetArea(), 21);
    EXPECT_TRUE(table.GetCircle(5).Shares(table.GetCircle(5))) << "built once, then shared";

    // Large circles are symmetric and close to pi r^2.
    for (int d : {40, 41, 4001}) {
        const ImageLineList& c = table.GetCircle(short(d));
        EXPECT_EQ(c.GetCount(), d) << "one run per line";
        const double r = d / 2.0;
        EXPECT_NEAR(c.GetArea(), 3.14159265 * r * r, 2.5 * d) << d;
        for (int i = 0; i < c.GetCount(); ++i) {
            const ImageLineSegment& s = c[i];
            const ImageLineSegment& m = c[c.GetCount() - 1 - i];
            EXPECT_EQ(s.GetLength(), m.GetLength()) << d << " line " << s.GetY();
        }
    }
}

TEST(LinesLineList, CirclesBeyondTheSixteenBitStepsAreRefused)
{
    const struct
    {
        double radius;
        bool built;
    } cases[] = {{16383, true},   {16382.5, true}, {-16383, true},        {16383.5, false},
                 {163965, false}, {-1e9, false},   {std::nan(""), false}, {HUGE_VAL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        ImageLineList list;
        list.AddLine(0, 0, 5);
        EXPECT_EQ(LineListUtil::BuildCircle(list, c.radius), c.built);
        if (!c.built) {
            EXPECT_EQ(list.GetCount(), 0);
            continue;
        }
        if (c.radius < 0) continue;
        // The largest circles are whole: one run per line, symmetric, close
        // to pi r^2.
        const int d = int(std::lround(2 * c.radius + 1));
        ASSERT_EQ(list.GetCount(), d);
        EXPECT_NEAR(list.GetArea(), 3.14159265 * c.radius * c.radius, 2.5 * d);
        for (int i = 0; i < d; ++i)
            EXPECT_EQ(list[i].GetLength(), list[d - 1 - i].GetLength()) << i;
    }
}

TEST(LinesLineList, CircleBoundaryAndOutline)
{
    CircleLineListHashTable table;
    const Point c(10, 20);
    EXPECT_EQ(LineListUtil::CalcCircleBoundary(table.GetCircle(1), c),
              SV::T_RECTANGLE<int32_t>(10, 20, 10, 20));
    EXPECT_EQ(LineListUtil::CalcCircleBoundary(table.GetCircle(3), c),
              SV::T_RECTANGLE<int32_t>(9, 19, 11, 21));
    EXPECT_EQ(LineListUtil::CalcCircleBoundary(table.GetCircle(5), c),
              SV::T_RECTANGLE<int32_t>(8, 18, 12, 22));

    std::vector<Point> points;
    EXPECT_EQ(LineListUtil::CreateCircleOutline(points, table.GetCircle(1), c), 0);
    EXPECT_EQ(LineListUtil::CreateCircleOutline(points, table.GetCircle(2), c), 4);
    EXPECT_EQ(points[0], Point(9, 19));
    EXPECT_EQ(points[2], Point(10, 20));
    EXPECT_EQ(LineListUtil::CreateCircleOutline(points, table.GetCircle(3), c), 8);
    EXPECT_EQ(points[2], Point(11, 20));
    EXPECT_EQ(LineListUtil::CreateCircleOutline(points, table.GetCircle(5), c), 16);
    EXPECT_EQ(points[0], Point(9, 18)) << "the top run's left end";
    EXPECT_EQ(points[15], Point(11, 18)) << "the top run's right end closes the path";
    EXPECT_EQ(points[4], Point(8, 20)) << "the lower runs start below the middle";
}

TEST(LinesLineList, PolygonsFromTheSpecificationCases)
{
    struct Case
    {
        std::vector<Point> points;
        std::string runs;
        int32_t area;
    } cases[] = {
        {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, "(0,0,4)(1,0,4)(2,0,4)(3,0,4)", 20},
        {{{0, 0}, {0, 3}, {4, 3}, {4, 0}}, "(0,0,4)(1,0,4)(2,0,4)(3,0,4)", 20},
        {{{0, 0}, {6, 0}, {3, 6}}, "(0,0,6)(1,0,6)(2,1,5)(3,1,5)(4,2,4)(5,2,4)(6,3,3)", 31},
        {{{0, 0}, {6, 2}}, "(0,0,1)(1,2,4)(2,5,6)", 7},
        {{{3, 4}}, "(4,3,3)", 1},
    };
    for (const Case& c : cases) {
        ImageLineList list;
        ASSERT_TRUE(LineListUtil::BuildFromPolygon(list, c.points.data(), int(c.points.size())));
        EXPECT_EQ(Runs(list), c.runs);
        EXPECT_EQ(list.GetArea(), c.area);
    }
    ImageLineList none;
    EXPECT_FALSE(LineListUtil::BuildFromPolygon(none, nullptr, 3));
    Point one(0, 0);
    EXPECT_FALSE(LineListUtil::BuildFromPolygon(none, &one, 0));

    // Coordinates from PolygonLimit on are refused: near INT32_MIN the
    // edges' differences and the line before the first overflowed. Just
    // inside the limit a polygon fills as anywhere else.
    const int32_t L = LineListUtil::PolygonLimit;
    const std::vector<Point> refused[] = {
        {{0, INT32_MIN}, {5, INT32_MIN}, {5, INT32_MIN + 3}},
        {{INT32_MAX, 0}, {0, 0}, {0, 4}},
        {{0, L}, {3, L - 2}, {0, L - 2}},
        {{-L, 0}, {-L + 3, 0}, {-L + 3, 2}},
    };
    for (const auto& pts : refused) {
        EXPECT_FALSE(LineListUtil::BuildFromPolygon(none, pts.data(), int(pts.size())));
        EXPECT_EQ(none.GetCount(), 0) << "nothing appended";
    }
    const std::vector<Point> edge = {
        {L - 4, L - 3}, {L - 1, L - 3}, {L - 1, L - 1}, {L - 4, L - 1}};
    ImageLineList near;
    ASSERT_TRUE(LineListUtil::BuildFromPolygon(near, edge.data(), int(edge.size())));
    EXPECT_EQ(near.GetArea(), 12);
}

TEST(LinesLineList, ConcaveAndStepPolygons)
{
    const ImageLineList concave = Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    EXPECT_EQ(concave.GetArea(), 96);
    std::string expected;
    for (int y = 0; y <= 5; ++y)
        expected += "(" + std::to_string(y) + ",0,10)";
    for (int y = 6; y <= 10; ++y)
        expected += "(" + std::to_string(y) + ",0," + std::to_string(10 - y) + ")(" +
                    std::to_string(y) + "," + std::to_string(y) + ",10)";
    EXPECT_EQ(Runs(concave), expected);

    const ImageLineList step = Polygon({{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}});
    EXPECT_EQ(step.GetArea(), 96);
    std::string steps;
    for (int y = 0; y <= 10; ++y)
        steps += "(" + std::to_string(y) + ",0," + (y < 5 ? "5" : "10") + ")";
    EXPECT_EQ(Runs(step), steps);
    ImageLineList appended = step;
    Point p(100, 100);
    ASSERT_TRUE(LineListUtil::BuildFromPolygon(appended, &p, 1));
    EXPECT_EQ(appended.GetArea(), 97) << "the list is not cleared first";
}

// Every pixel of a run list, once.
std::set<std::pair<int, int>> Pixels(const ImageLineList& list)
{
    std::set<std::pair<int, int>> s;
    for (const ImageLineSegment& r : list)
        for (int x = r.GetXs(); x <= r.GetXe(); ++x)
            s.insert({x, r.GetY()});
    return s;
}

TEST(LinesLineList, ConvexPolygonsHoldTheirCornersAndNoRunOverlaps)
{
    // A diamond and a slanted quadrilateral: every corner is inside, lines
    // come top-down with one run each, and no pixel is counted twice.
    const std::vector<std::vector<Point>> shapes = {
        {{50, 0}, {100, 50}, {50, 100}, {0, 50}},
        {{3, 1}, {97, 12}, {80, 77}, {-20, 40}},
    };
    for (const auto& shape : shapes) {
        ImageLineList list;
        ASSERT_TRUE(LineListUtil::BuildFromPolygon(list, shape.data(), int(shape.size())));
        const auto pixels = Pixels(list);
        EXPECT_EQ(int(pixels.size()), list.GetArea()) << "no overlapping runs";
        for (const Point& p : shape)
            EXPECT_TRUE(pixels.count({p.X(), p.Y()})) << p.X() << "," << p.Y();
        for (int i = 1; i < list.GetCount(); ++i)
            EXPECT_EQ(list[i].GetY(), list[i - 1].GetY() + 1) << "one run per line, top down";
    }
}

TEST(LinesLineList, regressionACrossingAfterATakeOverKeepsTheRunsPixels)
{
    // A polygon that runs back along itself (a one-pixel spike down from
    // (91, 51) beside an inner diagonal) crosses line 51 at 87, from 89 to
    // 91 and twice at 90: the run taken over to 91 keeps it; every vertex,
    // a boundary pixel, is filled.
    const std::vector<Point> spike = {{88, 45}, {87, 46}, {86, 46}, {85, 47}, {83, 47}, {85, 47},
                                      {87, 49}, {86, 50}, {85, 50}, {85, 51}, {86, 50}, {88, 52},
                                      {87, 53}, {89, 53}, {89, 52}, {90, 51}, {91, 52}, {91, 53},
                                      {91, 51}, {89, 51}, {88, 50}, {89, 49}, {88, 48}, {88, 45}};
    ImageLineList list;
    ASSERT_TRUE(LineListUtil::BuildFromPolygon(list, spike.data(), int(spike.size())));
    const auto pixels = Pixels(list);
    for (const Point& p : spike)
        EXPECT_TRUE(pixels.count({p.X(), p.Y()})) << "vertex " << p.X() << "," << p.Y();
    std::string line51;
    for (const ImageLineSegment& r : list)
        if (r.GetY() == 51)
            line51 += "(" + std::to_string(r.GetXs()) + "," + std::to_string(r.GetXe()) + ")";
    EXPECT_EQ(line51, "(85,85)(87,91)");
}

TEST(LinesLineList, IntersectionAndExclusion)
{
    ImageLineList a, b;
    a.AddLine(0, 0, 9);
    a.AddLine(1, 0, 9);
    b.AddLine(1, 5, 20);
    b.AddLine(0, 10, 12);
    b.AddLine(1, -5, 1);
    EXPECT_EQ(Runs(LineListUtil::GetIntersection(a, b)), "(1,5,9)(1,0,1)");

    ImageLineList list;
    list.AddLine(0, 0, 9);
    list.AddLine(1, 0, 9);
    list.AddLine(2, 0, 9);
    ImageLineList cut;
    cut.AddLine(0, 2, 4);   // strictly inside line 1 after the offset: a split
    cut.AddLine(1, -3, 20); // covers line 2
    cut.AddLine(-1, 7, 30); // the right end of line 0
    LineListUtil::ExcludeLineListWithOffset(list, cut, Point(1, 1));
    EXPECT_EQ(Runs(list), "(0,0,7)(1,0,2)(1,6,9)");
    EXPECT_EQ(list.GetArea(), 8 + 3 + 4);
}

// The pixels of a list, run by run: each run's pixels not in the cut, as
// the maximal stretches of its line.
std::vector<ImageLineSegment> ExpectedExclusion(const ImageLineList& list,
                                                const std::set<std::pair<int32_t, int32_t>>& cut)
{
    std::vector<ImageLineSegment> runs;
    for (const ImageLineSegment& r : list) {
        int32_t from = r.GetXs();
        for (int32_t x = r.GetXs(); x <= r.GetXe() + 1; ++x) {
            const bool out = x > r.GetXe() || cut.count({r.GetY(), x}) > 0;
            if (!out) continue;
            if (x > from) runs.emplace_back(r.GetY(), from, x - 1);
            from = x + 1;
        }
    }
    std::sort(runs.begin(), runs.end(), [](const ImageLineSegment& a, const ImageLineSegment& b) {
        if (a.GetY() != b.GetY()) return a.GetY() < b.GetY();
        if (a.GetXs() != b.GetXs()) return a.GetXs() < b.GetXs();
        return a.GetXe() < b.GetXe();
    });
    return runs;
}

TEST(LinesLineList, ExclusionOfSeededListsAsPixelSets)
{
    // Seeded lists (runs overlapping and repeated, lines far apart) cut by
    // seeded lists (overlapping, touching, on lines the list does not
    // have): every run keeps its pixels outside the cut as the maximal
    // stretches, sorted by line, start and end, with the pixel count kept.
    uint32_t x = 99;
    auto next = [&x](int n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return int32_t(x % uint32_t(n));
    };
    for (int c = 0; c < 300; ++c) {
        const int lines = c % 3 == 0 ? 500 : 12;
        ImageLineList list, cut;
        for (int i = 0, n = 1 + next(40); i < n; ++i) {
            const int32_t y = next(lines) - 3, xs = next(80) - 10;
            list.AddLine(y, xs, xs + next(30));
        }
        std::set<std::pair<int32_t, int32_t>> pixels;
        const Point offset(next(5) - 2, next(5) - 2);
        for (int i = 0, n = next(c % 5 == 0 ? 400 : 60); i < n; ++i) {
            const int32_t y = next(lines) - 3, xs = next(80) - 10, xe = xs + next(12);
            cut.AddLine(y, xs, xe);
            for (int32_t p = xs; p <= xe; ++p)
                pixels.insert({y + offset.Y(), p + offset.X()});
        }
        const std::vector<ImageLineSegment> expected = ExpectedExclusion(list, pixels);
        LineListUtil::ExcludeLineListWithOffset(list, cut, offset);
        ASSERT_EQ(list.GetCount(), int(expected.size())) << "case " << c;
        int32_t area = 0;
        for (int i = 0; i < list.GetCount(); ++i) {
            ASSERT_EQ(list[i], expected[size_t(i)]) << "case " << c << " run " << i;
            area += list[i].GetLength();
        }
        EXPECT_EQ(list.GetArea(), area) << "case " << c;
    }
}

TEST(LinesLineList, AnEmptyCutRunSplitsWithoutRemoving)
{
    // An empty run in the cut (start after end) parts a run at its ends
    // and takes no pixel away.
    ImageLineList list;
    list.AddLine(0, 0, 10);
    ImageLineList cut;
    cut.AddLine(0, 7, 6);
    LineListUtil::ExcludeLineListWithOffset(list, cut, Point(0, 0));
    EXPECT_EQ(Runs(list), "(0,0,6)(0,7,10)");
}

} // namespace
