// Integer rectangles: inclusive edges, the empty marker, width rules,
// justification, union, intersection and point tests.
#include "platform/sv/geometry.h"

#include <gtest/gtest.h>

using SRect = SV::T_RECTANGLE<short>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using LPoint = SV::T_POINT<int32_t>;

TEST(ValuesGeometry, DefaultRectangleIsEmpty)
{
    SRect s;
    LRect l;
    // The marker is the lowest value of the coordinate type, held in the right and bottom edges,
    // so it differs between the 16-bit and the 32-bit rectangle.
    EXPECT_EQ(s, SRect(0, 0, -32768, -32768));
    EXPECT_EQ(l, LRect(0, 0, INT32_MIN, INT32_MIN));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(l.GetHeight(), 0);
    EXPECT_EQ(s.BottomRight(), SPoint(0, 0)) << "an empty edge reads as left/top in corners";
    EXPECT_FALSE(l.IsInside(LPoint(0, 0))) << "nothing lies inside an empty rectangle";
}

// Width = r - l + 1, or r - l - 1 when the difference is negative.
TEST(ValuesGeometry, WidthRules)
{
    // From 9 to 0 the difference is -9 and the width -10; from 5 to 4 it is -1 and the width -2.
    // Ordinary edges therefore never give a width of 0, which stays free to mean empty. In the
    // INT32_MIN row only the right edge is empty, so the width is 0 while the height is still 4.
    struct Case
    {
        int32_t l, t, r, b, w, h;
    } cases[] = {
        {0, 0, 0, 0, 1, 1},   {0, 0, 9, 4, 10, 5},        {9, 4, 0, 0, -10, -5},
        {5, 5, 4, 4, -2, -2}, {0, 0, INT32_MIN, 3, 0, 4}, {-3, -3, -1, -1, 3, 3},
    };
    for (const Case& c : cases) {
        LRect r(c.l, c.t, c.r, c.b);
        EXPECT_EQ(r.GetWidth(), c.w) << c.l << ' ' << c.r;
        EXPECT_EQ(r.GetHeight(), c.h) << c.t << ' ' << c.b;
        if (c.r != INT32_MIN) {
            // The constructor has to undo the width rule for both signs: left 9 with width -10
            // gives right 9 - 10 + 1 = 0, left 0 with width 10 gives right 0 + 10 - 1 = 9.
            LRect back(LPoint(c.l, c.t), r.GetSize());
            EXPECT_EQ(back, r) << "size from a corner gives the same edges back";
        }
    }
    EXPECT_TRUE(SRect(SPoint(3, 3), SV::T_SIZE<short>(0, 4)).IsEmpty())
        << "a width of 0 marks the rectangle empty";
}

TEST(ValuesGeometry, JustifyUnionIntersection)
{
    LRect r(10, 20, 0, 5);
    r.Justify();
    EXPECT_EQ(r, LRect(0, 5, 10, 20));
    LRect e;
    // The marker is below left, so a plain swap of the edges would carry it into left and top and
    // leave 0 in right and bottom.
    e.Justify();
    EXPECT_TRUE(e.IsEmpty()) << "justifying must not move the empty marker";

    EXPECT_EQ(LRect(0, 0, 5, 5).Union(LRect(8, -2, 3, 1)), LRect(0, -2, 8, 5))
        << "union orders the corners";
    // An empty operand adds nothing to the union, but the other one still comes out with its
    // corners ordered.
    EXPECT_EQ(LRect().Union(LRect(4, 4, 1, 1)), LRect(1, 1, 4, 4));
    EXPECT_EQ(LRect(1, 2, 3, 4).Union(LRect()), LRect(1, 2, 3, 4));

    EXPECT_EQ(LRect(0, 0, 10, 10).GetIntersection(LRect(5, 5, 20, 20)), LRect(5, 5, 10, 10));
    EXPECT_EQ(LRect(0, 0, 10, 10).GetIntersection(LRect(10, 10, 20, 20)), LRect(10, 10, 10, 10))
        << "inclusive edges: touching rectangles share a pixel";
    // Right edge 10 and left edge 11 are neighbours without a common pixel.
    EXPECT_TRUE(LRect(0, 0, 10, 10).GetIntersection(LRect(11, 0, 20, 10)).IsEmpty());
    EXPECT_TRUE(LRect(0, 0, 10, 10).GetIntersection(LRect()).IsEmpty());
    EXPECT_TRUE(SRect(0, 0, 10, 10).GetIntersection(SRect(20, 20, 30, 30)).IsEmpty());
    // The second rectangle is reversed; it counts as 5 to 10 on both axes before it is cut.
    EXPECT_EQ(SRect(0, 0, 10, 10).GetIntersection(SRect(10, 10, 5, 5)), SRect(5, 5, 10, 10));
}

TEST(ValuesGeometry, IsInsideIsInclusiveAndOrderFree)
{
    SRect r(10, 10, 0, 0); // not justified
    EXPECT_TRUE(r.IsInside(SPoint(0, 0)));
    EXPECT_TRUE(r.IsInside(SPoint(10, 10)));
    EXPECT_FALSE(r.IsInside(SPoint(11, 5)));
    EXPECT_TRUE(SRect(0, 0, 10, 10).IsInside(SRect(2, 2, 10, 10)));
    EXPECT_FALSE(SRect(0, 0, 10, 10).IsInside(SRect(2, 2, 11, 10)));
}

// Moving keeps an empty edge empty; converting between widths keeps the marker.
TEST(ValuesGeometry, MoveAndConvertKeepEmptyMarker)
{
    LRect r(0, 0, INT32_MIN, 5);
    // Only the bottom edge moves, 5 + 4 = 9. Adding 3 to the marker would turn it into an ordinary
    // coordinate.
    r.Move(3, 4);
    EXPECT_EQ(r, LRect(3, 4, INT32_MIN, 9));
    // The 16-bit marker must become the 32-bit one; copied as the plain number -32768 it would no
    // longer mean empty.
    EXPECT_EQ(LRect(SRect()), LRect());
    EXPECT_EQ(SRect(LRect(1, 2, 3, 4)), SRect(1, 2, 3, 4));
    SRect s(32760, 0, 32767, 0);
    // 32760 + 10 = 32770, which wraps to 32770 - 65536 = -32766.
    s.Move(10, 0);
    EXPECT_EQ(s.Left(), -32766) << "16-bit coordinates wrap at 16 bits";
}
