// Value histograms: the range and class width rounded to powers of ten,
// the classes values land in, what is never counted, the statistic beside
// the histogram and the map that draws the classes.

#include "array/quantify/elemental_histogram.h"
#include "base/geometry/array_map.h"
#include "base/geometry/statistic_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace VEXA_UNITY_ID {

TEST(HistogramInfo, RangesRoundedToPowersOfTen)
{
    struct Case
    {
        double min, max;
        int32_t classes;
        double lo, hi, resolution;
        int32_t n;
    };
    for (const Case& c : {
             Case{1, 9, 4, 1, 9, 1, 8},               // the count follows the width
             Case{0, 1000, 7, 0, 1000, 100, 10},      //
             Case{-35, 72, 10, -40, 80, 10, 12},      // both ends outwards
             Case{0.12, 0.5, 4, 0.12, 0.5, 0.01, 38}, //
             Case{5, 5, 3, 5, 5, 1, 3},               // no width: unchanged
             Case{0, 0, 3, 0, 0, 1, 3},               //
             Case{2, 1, 3, 2, 1, 1, 3},               // reversed: unchanged
             Case{1, 9, 0, 1, 9, 1, 0},               // no class asked
         }) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << "/" << c.classes);
        HistogramInfo h;
        h.Init(c.min, c.max, c.classes);
        EXPECT_NEAR(h.GetMinData(), c.lo, 1e-12);
        EXPECT_NEAR(h.GetMaxData(), c.hi, 1e-12);
        EXPECT_NEAR(h.GetResolution(), c.resolution, 1e-12);
        EXPECT_EQ(h.GetClassCount(), c.n);
        EXPECT_EQ(h.GetMax(), 0);
        EXPECT_EQ(h.IsValid(), c.hi > c.lo && c.n > 0);
    }
    // A width below 1e-10 in a range away from zero: the ends rounded to
    // the magnitude, the resolution the range over the classes.
    HistogramInfo tiny;
    tiny.Init(3.00000000000001, 3.00000000000002, 1000);
    EXPECT_EQ(tiny.GetMinData(), 3);
    EXPECT_EQ(tiny.GetMaxData(), 4);
    EXPECT_EQ(tiny.GetClassCount(), 1000);
    EXPECT_DOUBLE_EQ(tiny.GetResolution(), 0.001);
}

TEST(HistogramInfo, WhereValuesLand)
{
    HistogramInfo h;
    h.Init(0, 1000, 7); // 10 classes of 100
    struct Case
    {
        double x;
        uint32_t index; // npos: not counted
        int32_t counted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c :
         {Case{0, 0, 0}, Case{99.9, 0, 0}, Case{100, 1, 1}, Case{950, 9, 9}, Case{1000, 10, 9},
          Case{5000, 50, 9}, Case{-20, 0, 0}, Case{1e100, HistogramInfo::npos, -1},
          Case{nan, HistogramInfo::npos, -1}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(h.GetIndexForDataValue(c.x), c.index);
        std::vector<int32_t> before = h.GetCounts();
        h.AddDataValue(c.x);
        if (c.counted >= 0) ++before[size_t(c.counted)];
        EXPECT_EQ(h.GetCounts(), before);
    }
    EXPECT_EQ(h.GetCount(9), 3) << "950, the top and beyond";
    EXPECT_EQ(h.GetMax(), 3);

    HistogramInfo flat;
    flat.Init(5, 5, 3);
    flat.AddDataValue(5);
    EXPECT_EQ(flat.GetMax(), 0);
    EXPECT_EQ(flat.GetIndexForDataValue(5), HistogramInfo::npos);
}

TEST(ElementalHistogram, StatisticBesideTheHistogramAndSharedCopies)
{
    ElementalHistogram e;
    ASSERT_TRUE(e.IsValid());
    e.Init(0, 10, 10);
    for (double x : {1.0, 2.0, 3.0, 1e100})
        e.AddValue(x);
    EXPECT_EQ(e.GetStatisticInfo().Count(), 4) << "the statistic takes what the classes ignore";
    EXPECT_EQ(e.GetHistogramInfo().GetCount(1), 1);
    const ElementalHistogram copy = e;
    e.AddValue(1.5);
    EXPECT_EQ(copy.GetHistogramInfo().GetCount(1), 2) << "a copy sees later values";
    EXPECT_EQ(copy.GetHistogramObject(), e.GetHistogramObject());
    e.Init(0, 100, 10);
    EXPECT_EQ(copy.GetStatisticInfo().Count(), 0);
    EXPECT_EQ(e.GetResolution(), 10);
}

TEST(HistogramInfo, MapOfTheClassesInView)
{
    // 10 classes of 100 over a view of 0 to 1000 data units in 100 pixels:
    // all classes drawn, the last one where its class lies; a view zoomed
    // to 250 .. 750 starts at class 3 (2.5 rounded) and ends at 8.
    HistogramInfo h;
    h.Init(0, 1000, 7);
    const XMap whole(SV::T_RECTANGLE<short>(0, 0, 99, 50), DRectangle(0, 100, 1000, 0), 0);
    ArrayMap map;
    EXPECT_EQ(h.MapInit(whole, map, 7), 7);
    EXPECT_EQ(map.DataStart(), 0);
    EXPECT_EQ(map.ViewStart(), 0);
    EXPECT_EQ(map.ViewOffset(), 0);
    EXPECT_EQ(map.DataEnd(), 9);
    EXPECT_NEAR(map.ViewEnd(), 9 * 99 / 10.0, 1);
    EXPECT_EQ(map.DataOffset(), 0);

    const XMap zoomed(SV::T_RECTANGLE<short>(0, 0, 99, 50), DRectangle(250, 100, 750, 0), 0);
    h.MapInit(zoomed, map, 0);
    EXPECT_EQ(map.DataStart(), 3);
    EXPECT_EQ(map.DataEnd(), 8);
    EXPECT_EQ(map.ViewStart(), 0);
    EXPECT_EQ(map.ViewEnd(), 99);
    EXPECT_NEAR(map.ViewOffset(), -(0.5 / 5 * 99), 1);

    const XMap left(SV::T_RECTANGLE<short>(0, 0, 99, 50), DRectangle(-500, 100, 500, 0), 0);
    h.MapInit(left, map, 0);
    EXPECT_EQ(map.DataStart(), 0);
    EXPECT_NEAR(map.ViewStart(), 49.5, 1) << "the view starts where class 0 lies";
    EXPECT_EQ(map.ViewOffset(), 0);

    HistogramInfo none;
    const XMap copied(SV::T_RECTANGLE<short>(3, 0, 40, 50), DRectangle(0, 1, 1, 0), 0);
    none.MapInit(copied, map, 0);
    EXPECT_EQ(map.ViewLeft(), 3) << "an invalid histogram copies the map only";
    EXPECT_EQ(map.DataRight(), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
