/*
 * Checks rectangle arithmetic, tests for points beside a rectangle, segment clipping and two
 * line-stepping functions. The rectangle and clipping helpers change their arguments in place, so
 * several expectations build on the call before. Clipping runs the same cases in floating point
 * and in 16 bits, apart from those where rounding separates them. The line steppers report points
 * through a member-function callback, which a small recorder collects in order; one leaves out the
 * end point, the other includes it and moves along one axis at a time.
 */
#include "base/geometry/rectangle_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using R16 = SV::T_RECTANGLE<short>;
using R32 = SV::T_RECTANGLE<int32_t>;
using P16 = SV::T_POINT<short>;

TEST(RectangleHelpers, EmptyRectanglesStayEmpty)
{
    // One EMPTY edge is enough to make the rectangle empty, and then no edge is changed, not even
    // the valid bottom of 5.
    R16 e(1, 2, R16::EMPTY, 5);
    EXPECT_EQ(InflateRectangle(e, 3, 3), R16(1, 2, R16::EMPTY, 5));
    EXPECT_EQ(OffsetRectangle(e, 3, 3), R16(1, 2, R16::EMPTY, 5));
    // A default rectangle is empty, so the first point becomes the whole rectangle instead of
    // being joined with some corner at the origin.
    R32 u;
    EXPECT_EQ(UnionRectangle(u, SV::T_POINT<int32_t>(70000, -5)), R32(70000, -5, 70000, -5));
    EXPECT_EQ(UnionRectangle(u, SV::T_POINT<int32_t>(-1, 3)), R32(-1, -5, 70000, 3));
    R16 r(0, 0, 10, 10);
    EXPECT_EQ(InflateRectangle(r, 2, 1), R16(-2, -1, 12, 11));
    // r was already inflated to (-2, -1, 12, 11) by the line before, and the offset applies to
    // that.
    EXPECT_EQ(OffsetRectangle(r, 1, -1), R16(-1, -2, 13, 10));
    R16 w(0, 0, 32767, 0);
    EXPECT_EQ(OffsetRectangle(w, 1, 0).Right(), -32768) << "16-bit values wrap";
    SV::T_SIZE<short> s(3, 4);
    EXPECT_EQ(InflateSize(s, 1, -1), SV::T_SIZE<short>(4, 3));
    EXPECT_DOUBLE_EQ(Distance(SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(3, -4)), 5);
}

TEST(RectangleHelpers, PointsBesideARectangle)
{
    const R16 r(0, 0, 20, 10);
    for (short y = 9; y <= 16; ++y)
        EXPECT_EQ(PtBelowRect(P16(5, y), r, 5), y >= 11 && y <= 14) << y;
    // The point must also lie within the x range of the rectangle, which ends at 20.
    EXPECT_FALSE(PtBelowRect(P16(21, 12), r, 5));
    EXPECT_TRUE(PtAboveRect(P16(5, -1), r, 2));
    EXPECT_FALSE(PtAboveRect(P16(5, -2), r, 2));
    EXPECT_TRUE(PtLeftBesideRect(P16(-1, 0), r, 2));
    // The edges of the other axis are included: y = 10 is the bottom edge and still counts.
    EXPECT_TRUE(PtRightBesideRect(P16(22, 10), r, 3));
    EXPECT_FALSE(PtRightBesideRect(P16(20, 10), r, 3));
    EXPECT_TRUE(PtInXOutY(P16(3, 11), r));
    EXPECT_FALSE(PtInXOutY(P16(3, 5), r));
    EXPECT_TRUE(PtOutXInY(P16(-3, 5), r));
}

TEST(RectangleHelpers, ClipSegments)
{
    struct Case
    {
        DPoint a, b;
        // Distance by which a sloping segment may extend past the rectangle on each side.
        int margin;
        bool ok;
        DPoint wa, wb;
    };
    const DRectangle rect(0, 0, 10, 10);
    // Horizontal and vertical segments are cut at the rectangle itself despite their margin, while
    // the diagonal with margin 1 runs from -1 to 11. The segment x + y = 2 is cut at (0, 2) and
    // (2, 0), but x + y = -9 misses. Inner segments stay as they are, and a reversed segment keeps
    // its direction.
    const Case cases[] = {
        {{-10, 5}, {20, 5}, 3, true, {0, 5}, {10, 5}},
        {{5, -3}, {5, 30}, 2, true, {5, 0}, {5, 10}},
        {{-10, -10}, {20, 20}, 1, true, {-1, -1}, {11, 11}},
        {{-10, 12}, {12, -10}, 0, true, {0, 2}, {2, 0}},
        {{-10, 1}, {1, -10}, 0, false, {}, {}},
        {{-5, -5}, {-1, 20}, 0, false, {}, {}},
        {{2, 3}, {4, 8}, 0, true, {2, 3}, {4, 8}},
        {{20, 20}, {-10, -10}, 1, true, {11, 11}, {-1, -1}},
    };
    for (const Case& c : cases) {
        // IntersectLine moves the end points in place, so it works on copies. After a miss the
        // points are not compared.
        DPoint a = c.a, b = c.b;
        ASSERT_EQ(IntersectLine(a, b, rect, c.margin), c.ok) << c.a.X() << "," << c.a.Y();
        if (!c.ok) continue;
        EXPECT_NEAR(a.X(), c.wa.X(), 1e-12);
        EXPECT_NEAR(a.Y(), c.wa.Y(), 1e-12);
        EXPECT_NEAR(b.X(), c.wb.X(), 1e-12);
        EXPECT_NEAR(b.Y(), c.wb.Y(), 1e-12);
    }

    // The 16-bit version rounds by adding 0.5 and truncating: y at x = -1 on the
    // diagonal is -1 + 0.5, truncated to 0.
    const R16 r16(0, 0, 10, 10);
    P16 da(-10, -10), db(20, 20);
    ASSERT_TRUE(IntersectLine(da, db, r16, 1));
    EXPECT_EQ(da, P16(-1, 0));
    EXPECT_EQ(db, P16(11, 11));
    for (const Case& c : cases) {
        // The diagonals with margin 1 are skipped because their negative ends truncate differently
        // in 16 bits, as checked just above.
        if (c.margin == 1) continue;
        P16 a(short(c.a.X()), short(c.a.Y())), b(short(c.b.X()), short(c.b.Y()));
        ASSERT_EQ(IntersectLine(a, b, r16, c.margin), c.ok) << c.a.X() << "," << c.a.Y();
        if (c.ok) {
            EXPECT_EQ(a, P16(short(c.wa.X()), short(c.wa.Y())));
            EXPECT_EQ(b, P16(short(c.wb.X()), short(c.wb.Y())));
        }
    }
}

// Collects the reported points in call order, duplicates included. It derives from SV::LinkHdl
// because the callback type is a member pointer of that class.
class Recorder : public SV::LinkHdl
{
public:
    void Visit(int32_t x, int32_t y) { points.push_back({x, y}); }
    std::vector<std::pair<int32_t, int32_t>> points;
};

using IntPairs = std::vector<std::pair<int32_t, int32_t>>;

IntPairs Visited(bool fourConnected, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Recorder r;
    // The cast to a base-class member pointer is valid only as long as the object passed along
    // really is a Recorder, as r is here.
    const LineDDAProc proc = static_cast<LineDDAProc>(&Recorder::Visit);
    if (fourConnected)
        LineDDA_s(x1, y1, x2, y2, proc, &r);
    else
        LineDDA(x1, y1, x2, y2, proc, &r);
    return r.points;
}

TEST(RectangleHelpers, LineStepping)
{
    EXPECT_EQ(Visited(false, 0, 0, 3, 1), (IntPairs{{0, 0}, {1, 0}, {2, 1}}));
    // The four-connected line has |dx| + |dy| + 1 = 5 points, whereas the plain one has max(|dx|,
    // |dy|) = 3 and stops before the end.
    EXPECT_EQ(Visited(true, 0, 0, 3, 1), (IntPairs{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}));
    // With equal start and end, leaving out the end point leaves nothing, while the four-connected
    // line still reports the point once.
    EXPECT_TRUE(Visited(false, 0, 0, 0, 0).empty());
    EXPECT_EQ(Visited(true, 0, 0, 0, 0), (IntPairs{{0, 0}}));
    EXPECT_EQ(Visited(false, 0, 0, 0, -3), (IntPairs{{0, 0}, {0, -1}, {0, -2}}));
    EXPECT_EQ(Visited(false, 5, 5, 2, 2), (IntPairs{{5, 5}, {4, 4}, {3, 3}}));

    // Every octant: the points step by one along the major axis, stay within
    // half a pixel of the true line, end one short (LineDDA) or at the end and
    // four-connected (LineDDA_s).
    const int ends[][2] = {{7, 3},  {3, 7},  {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7},
                           {3, -7}, {7, -3}, {5, 5},  {-5, 5}, {-5, -5}, {5, -5}};
    for (const auto& e : ends) {
        const IntPairs p = Visited(false, 0, 0, e[0], e[1]);
        const int major = std::max(std::abs(e[0]), std::abs(e[1]));
        ASSERT_EQ(int(p.size()), major) << e[0] << "," << e[1];
        for (const auto& [x, y] : p) {
            // Divided by the major length, the cross product is the offset from the true line
            // along the minor axis. For (7, 3) the point (1, 0) gives 3 / 7, which is below one
            // half.
            const double cross = double(x) * e[1] - double(y) * e[0];
            EXPECT_LE(std::abs(cross) / major, 0.5 + 1e-12) << x << "," << y;
        }
        const IntPairs q = Visited(true, 0, 0, e[0], e[1]);
        // The list must not be empty and must finish on the end point; an assertion stops here
        // before the steps between points are examined.
        ASSERT_EQ(q.back(), (std::pair<int32_t, int32_t>(e[0], e[1])));
        ASSERT_EQ(int(q.size()), std::abs(e[0]) + std::abs(e[1]) + 1);
        for (size_t i = 1; i < q.size(); ++i)
            EXPECT_EQ(
                std::abs(q[i].first - q[i - 1].first) + std::abs(q[i].second - q[i - 1].second), 1);
    }
}

TEST(RectangleHelpers, LineSteppingBreaksTiesByTheOctantsRule)
{
    // Two lines per octant from (10, -20): one whose error term is 0 when
    // the minor coordinate may first advance (the octants alternate between
    // advancing on a tie and not), one whose error term equals the minor
    // delta when it advances (the four-connected corner is then the minor or
    // the major neighbour, alternating in the same way).
    struct Case
    {
        // Used only in the failure text, to tell which direction went wrong.
        int octant, dx, dy;
        IntPairs eight, four; // relative to the start
    };
    // On a tie the odd octants wait and the even ones advance. For (4, 2) the line is at y = 0.5
    // when x = 1, and octant 1 stays at (1, 0); for (2, 4) octant 2 goes straight to (1, 1). The
    // corners of the three-step lines alternate likewise: octant 1 goes from (1, 0) over (2, 0) to
    // (2, 1), octant 2 from (0, 1) over (1, 1) to (1, 2).
    const Case cases[] = {
        {1,
         4,
         2,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}},
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}}},
        {1, 3, 1, {{0, 0}, {1, 0}, {2, 1}}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}},
        {2,
         2,
         4,
         {{0, 0}, {1, 1}, {1, 2}, {2, 3}},
         {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 4}}},
        {2, 1, 3, {{0, 0}, {0, 1}, {1, 2}}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}}},
        {3,
         -2,
         4,
         {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}},
         {{0, 0}, {0, 1}, {-1, 1}, {-1, 2}, {-1, 3}, {-2, 3}, {-2, 4}}},
        {3, -1, 3, {{0, 0}, {0, 1}, {-1, 2}}, {{0, 0}, {0, 1}, {0, 2}, {-1, 2}, {-1, 3}}},
        {4,
         -4,
         2,
         {{0, 0}, {-1, 1}, {-2, 1}, {-3, 2}},
         {{0, 0}, {-1, 0}, {-1, 1}, {-2, 1}, {-3, 1}, {-3, 2}, {-4, 2}}},
        {4, -3, 1, {{0, 0}, {-1, 0}, {-2, 1}}, {{0, 0}, {-1, 0}, {-1, 1}, {-2, 1}, {-3, 1}}},
        {5,
         -4,
         -2,
         {{0, 0}, {-1, 0}, {-2, -1}, {-3, -1}},
         {{0, 0}, {-1, 0}, {-1, -1}, {-2, -1}, {-3, -1}, {-3, -2}, {-4, -2}}},
        {5, -3, -1, {{0, 0}, {-1, 0}, {-2, -1}}, {{0, 0}, {-1, 0}, {-2, 0}, {-2, -1}, {-3, -1}}},
        {6,
         -2,
         -4,
         {{0, 0}, {-1, -1}, {-1, -2}, {-2, -3}},
         {{0, 0}, {0, -1}, {-1, -1}, {-1, -2}, {-1, -3}, {-2, -3}, {-2, -4}}},
        {6, -1, -3, {{0, 0}, {0, -1}, {-1, -2}}, {{0, 0}, {0, -1}, {-1, -1}, {-1, -2}, {-1, -3}}},
        {7,
         2,
         -4,
         {{0, 0}, {0, -1}, {1, -2}, {1, -3}},
         {{0, 0}, {0, -1}, {1, -1}, {1, -2}, {1, -3}, {2, -3}, {2, -4}}},
        {7, 1, -3, {{0, 0}, {0, -1}, {1, -2}}, {{0, 0}, {0, -1}, {0, -2}, {1, -2}, {1, -3}}},
        {8,
         4,
         -2,
         {{0, 0}, {1, -1}, {2, -1}, {3, -2}},
         {{0, 0}, {1, 0}, {1, -1}, {2, -1}, {3, -1}, {3, -2}, {4, -2}}},
        {8, 3, -1, {{0, 0}, {1, 0}, {2, -1}}, {{0, 0}, {1, 0}, {1, -1}, {2, -1}, {3, -1}}},
    };
    // The start lies off the origin, with coordinates of different sign, so a step that depended
    // on absolute position would show.
    const int32_t x0 = 10, y0 = -20;
    // The list is taken by value, so the table entry stays relative to the start.
    const auto shifted = [&](IntPairs p) {
        for (auto& [x, y] : p) {
            x += x0;
            y += y0;
        }
        return p;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Visited(false, x0, y0, x0 + c.dx, y0 + c.dy), shifted(c.eight))
            << "octant " << c.octant << ": " << c.dx << "," << c.dy;
        EXPECT_EQ(Visited(true, x0, y0, x0 + c.dx, y0 + c.dy), shifted(c.four))
            << "octant " << c.octant << ", four-connected: " << c.dx << "," << c.dy;
    }
}

} // namespace
