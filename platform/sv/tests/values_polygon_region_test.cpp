// Polygons keep their points when resized; regions intersect with
// rectangles; map units convert by their length in inches.
#include "platform/sv/map_mode.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"

#include <gtest/gtest.h>

using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;

TEST(ValuesPolygon, ChangeSizeKeepsPointsAndInsideTest)
{
    const SPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    SV::Polygon p(3, pts);
    p.ChangeSize(5);
    ASSERT_EQ(p.GetSize(), 5);
    EXPECT_EQ(p.GetPoint(2), SPoint(10, 10)) << "growing keeps the points";
    EXPECT_EQ(p.GetPoint(4), SPoint(0, 0));
    // ChangePoint takes the point first and the index second, and returns the point it replaces,
    // here the (0, 0) that growing filled in. Points 0 to 3 now outline a square.
    EXPECT_EQ(p.ChangePoint(SPoint(0, 10), 3), SPoint(0, 0));
    p.ChangeSize(4);
    EXPECT_EQ(p.GetBoundRect(), SRect(0, 0, 10, 10));
    EXPECT_TRUE(p.IsInside(SPoint(5, 5)));
    EXPECT_TRUE(p.IsInside(SPoint(10, 5))) << "an edge counts as inside";
    EXPECT_FALSE(p.IsInside(SPoint(11, 5)));
    // 60000 does not fit a signed 16-bit index, so it must be treated as past the end and not as
    // negative.
    EXPECT_EQ(p.GetPoint(60000), SPoint()) << "past the end";

    const SPoint tri[] = {{0, 0}, {20, 0}, {0, 20}};
    SV::Polygon t(3, tri);
    EXPECT_TRUE(t.IsInside(SPoint(5, 5)));
    // The point lies within the bounding rectangle, but the slanted edge runs along x + y = 20 and
    // 15 + 15 is beyond it, so the test has to follow the outline.
    EXPECT_FALSE(t.IsInside(SPoint(15, 15)));
    EXPECT_TRUE(SV::Polygon(SRect()).GetBoundRect().IsEmpty());
}

TEST(ValuesRegion, KindsAndIntersection)
{
    SV::Region none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(none.IsInside(SPoint(-30000, 30000))) << "no limit";

    SV::Region r = none;
    // A null region has no limit, so the first intersection yields the rectangle itself.
    r.Intersect(SRect(0, 0, 10, 10));
    EXPECT_EQ(r.GetType(), SV::REGION_RECTANGLE);
    r.Intersect(SRect(5, 5, 20, 20));
    EXPECT_EQ(r.GetRect(), SRect(5, 5, 10, 10));
    r.Intersect(SRect(11, 11, 20, 20));
    // Empty is the opposite of null: a null region contains every point, an empty one contains
    // none.
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(SV::Region(SRect()).IsEmpty());

    const SPoint tri[] = {{0, 0}, {20, 0}, {0, 20}};
    SV::Region p{SV::Polygon(3, tri)};
    EXPECT_EQ(p.GetType(), SV::REGION_POLYGON);
    // The polygon is kept and the rectangle is held as an additional clip, so a point must pass
    // both. (9, 2) is inside the triangle, since 9 + 2 is below 20, but right of the clip edge at
    // 8.
    p.Intersect(SRect(0, 0, 8, 8));
    EXPECT_TRUE(p.HasClipRect());
    EXPECT_TRUE(p.IsInside(SPoint(3, 3)));
    EXPECT_FALSE(p.IsInside(SPoint(9, 2))) << "outside the cut rectangle";
    EXPECT_EQ(p.GetBoundRect(), SRect(0, 0, 8, 8));
    p.Intersect(SRect(100, 100, 120, 120));
    EXPECT_TRUE(p.IsEmpty());
}

TEST(ValuesMapMode, UnitsAndDefaults)
{
    SV::MapMode m;
    EXPECT_TRUE(m.IsPixel());
    EXPECT_EQ(m.GetScaleX(), SV::Fraction(1, 1));
    // One inch in each unit, times its length, is one inch.
    struct Case
    {
        SV::MapUnit unit;
        int32_t perInch;
    } cases[] = {{SV::MAP_100TH_MM, 2540},  {SV::MAP_10TH_MM, 254},  {SV::MAP_1000TH_INCH, 1000},
                 {SV::MAP_100TH_INCH, 100}, {SV::MAP_10TH_INCH, 10}, {SV::MAP_INCH, 1},
                 {SV::MAP_POINT, 72},       {SV::MAP_TWIP, 1440}};
    // The comparison is exact, so each unit's length must be an exact fraction: a twip is 1/1440
    // inch, and 1/1440 * 1440/1 reduces to 1/1.
    for (const Case& c : cases)
        EXPECT_EQ(SV::InchesPerUnit(c.unit) * SV::Fraction(c.perInch, 1), SV::Fraction(1, 1))
            << c.unit;
    // An inch is 2.54 cm, which is no whole number, so the centimetre does not fit the table and
    // is checked with 254/100.
    EXPECT_EQ(SV::InchesPerUnit(SV::MAP_CM) * SV::Fraction(254, 100), SV::Fraction(1, 1));
    EXPECT_EQ(m.ChangeMapUnit(SV::MAP_POINT), SV::MAP_PIXEL);
    EXPECT_NE(m, SV::MapMode());
}
