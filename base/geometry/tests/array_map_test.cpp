/*
 * Checks how sample arrays are turned into view points and column values. Probe makes the mode
 * routines callable by name, and MakeMap builds a map in which a value v lands in row 100 - v, so
 * expected points can be read straight off the samples. The tests go from construction through
 * grouping, weighted means and expansion to clipping, invalid maps and finally pixels on a virtual
 * device.
 */
#include "base/geometry/array_map.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using R16 = SV::T_RECTANGLE<short>;
using P16 = SV::T_POINT<short>;
using Points = std::vector<P16>;

// Exposes the per-mode routines.
template <class T> struct Probe : ArrayMapT<T>
{
    using ArrayMapT<T>::ArrayMapT;
    using ArrayMapT<T>::ExtremCompress;
    using ArrayMapT<T>::MaximumCompress;
    using ArrayMapT<T>::InterCompress;
    using ArrayMapT<T>::NoneCompress;
    using ArrayMapT<T>::InterExpand;
    using ArrayMapT<T>::ToViewPoints;
};

// Data y 0..100 over view rows 100..0, so that y is 100 - value; samples
// indexed 0 .. n - 1 over columns 0 .. columns - 1.
template <class T> Probe<T> MakeMap(int samples, int columns, int32_t flags = 0)
{
    Probe<T> m(R16(0, 0, short(columns - 1), 100), DRectangle(0, 100, samples - 1, 0), flags);
    // The clip rectangle equals the view, rows 0 to 100; the pinned rows -3 and 103 in the
    // clipping test depend on it.
    m.ClipRect() = R16(0, 0, short(columns - 1), 100);
    return m;
}

TEST(ArrayMap, ConstructionTakesColumnsAndRange)
{
    // Both ends count: columns 5 to 24 make 20, and data 2 to 11 make 10.
    const ArrayMap a(R16(5, 0, 24, 50), DRectangle(2.9, 10, 11.7, 0), MAP_SWAP_XY);
    EXPECT_EQ(a.ViewStart(), 5);
    EXPECT_EQ(a.ViewEnd(), 24);
    EXPECT_EQ(a.DataStart(), 2) << "truncated, before the exchange of axes";
    EXPECT_EQ(a.DataEnd(), 11);
    EXPECT_EQ(a.ViewLength(), 20);
    EXPECT_EQ(a.DataLength(), 10);
    const XMap base(R16(1, 0, 3, 10), DRectangle(0, 1, 9, 0), 0);
    const ArrayMap b(base);
    EXPECT_EQ(b.ViewEnd(), 3);
    EXPECT_EQ(b.DataEnd(), 9);
}

TEST(ArrayMap, GroupingAndExtremes)
{
    // 7 samples over 3 columns are grouped 2, 3, 2: minimum and maximum per column.
    const double s[] = {10, 20, 30, 40, 50, 60, 70};
    // The groups are {10, 20}, {30, 40, 50} and {60, 70}. The values rise, so the minimum comes
    // first: rows 90 and 80 in column 0.
    Points p = MakeMap<double>(7, 3).ExtremCompress(s);
    EXPECT_EQ(p, (Points{{0, 90}, {0, 80}, {1, 70}, {1, 50}, {2, 40}, {2, 30}}));
    // 4 over 2: 2 and 2. A group below the previous one is drawn maximum first.
    const double d[] = {60, 50, 50, 30};
    // Column 0 ends at 60 (row 40). Column 1 holds 50 and 30, so starting it with 50 (row 50)
    // keeps the joining line short.
    p = MakeMap<double>(4, 2).ExtremCompress(d);
    EXPECT_EQ(p, (Points{{0, 50}, {0, 40}, {1, 50}, {1, 70}}));
    // Equal counts: compress path, two equal points per column.
    const double e[] = {10, 20};
    Points q;
    MakeMap<double>(2, 2).StretchPoint(e, q);
    EXPECT_EQ(q, (Points{{0, 90}, {0, 90}, {1, 80}, {1, 80}}));
    const unsigned char bytes[] = {1, 9, 3, 4, 7, 2, 5};
    // The groups are {1, 9}, {3, 4, 7} and {2, 5}. The largest value of each is also its last, so
    // this call and the NoneCompress one below both expect 9, 7, 5.
    EXPECT_EQ(MakeMap<unsigned char>(7, 3).MaximumCompress(bytes),
              (Points{{0, 91}, {1, 93}, {2, 95}}));
    const int32_t longs[] = {1, 9, 3, 4, 7, 2, 5};
    EXPECT_EQ(MakeMap<int32_t>(7, 3).NoneCompress(longs), (Points{{0, 91}, {1, 93}, {2, 95}}));
}

TEST(ArrayMap, OverlapWeightedMeans)
{
    const double d[] = {1, 2, 4};
    std::vector<double> dv;
    // A column spans 1.5 samples: (1 + 2 * 0.5) / 1.5 = 4/3 and (2 * 0.5 + 4) / 1.5 = 10/3.
    MakeMap<double>(3, 2).StretchT(d, dv);
    ASSERT_EQ(dv.size(), 2u);
    EXPECT_NEAR(dv[0], 4.0 / 3, 1e-12);
    EXPECT_NEAR(dv[1], 10.0 / 3, 1e-12);
    const unsigned char b[] = {1, 2, 4};
    std::vector<unsigned char> bv;
    MakeMap<unsigned char>(3, 2).StretchT(b, bv);
    EXPECT_EQ(bv, (std::vector<unsigned char>{1, 3})) << "byte means truncate";
    // Long series: the means of 1000 samples over 10 columns are the group means.
    std::vector<int32_t> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = i;
    std::vector<int32_t> lv;
    MakeMap<int32_t>(1000, 10).StretchT(ramp.data(), lv);
    ASSERT_EQ(lv.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(lv[k], 100 * k + 49) << "mean 100k + 49.5 truncated";
}

TEST(ArrayMap, ExpansionModes)
{
    // 3 samples over 30 columns.
    const double s[] = {10, 50, 20};
    Probe<double> m(R16(0, 0, 29, 100), DRectangle(0, 100, 3, 0), MAP_INTERPOLATE);
    // The scale stays that of data 0 to 3 over columns 0 to 29, while the samples end at index 2.
    // Sample 1 falls at 9.67, hence column 10, and the position after the last sample at column
    // 29.
    m.DataEnd() = 2;
    Points p;
    m.StretchPoint(s, p);
    EXPECT_EQ(p, (Points{{0, 90}, {10, 50}, {19, 80}, {29, 80}})) << "last at data end + 1";
    m.SetAllFlags(0);
    m.StretchPoint(s, p);
    // A change of value needs two points in one column, first the old value and then the new one.
    EXPECT_EQ(p, (Points{{0, 90}, {10, 90}, {10, 50}, {19, 50}, {19, 80}, {29, 80}}))
        << "steps hold each value up to the next sample";
    m.SetAllFlags(MAP_SIMPLE);
    m.StretchPoint(s, p);
    EXPECT_EQ(p.size(), 3u);

    std::vector<double> row;
    m.StretchT(s, row);
    ASSERT_EQ(row.size(), 30u);
    EXPECT_EQ(row.front(), 10);
    // 30 columns for 3 samples give 10 each, so column 15 lies in the second sample's share.
    EXPECT_EQ(row[15], 50);
    EXPECT_EQ(row.back(), 20);
}

TEST(ArrayMap, ClippedColumnsPinOutsideRuns)
{
    Probe<double> m = MakeMap<double>(6, 6);
    const double v[] = {150, 150, 50, -20, -30, -40};
    Points out(6);
    // Unpinned rows would be -50, -50, 50, 120, 130, 140. An outside value beside an inside one
    // keeps its true row because the line between them crosses the clip border, and pinning would
    // change the slope of its visible part.
    m.ToViewPoints(out.data(), v, 6, 1);
    EXPECT_EQ(out[0], P16(0, -3)) << "outside above with an outside neighbour: pinned";
    EXPECT_EQ(out[1].Y(), -49) << "next to an inside value: mapped (-50 + 0.5 truncated)";
    EXPECT_EQ(out[2].Y(), 50);
    EXPECT_EQ(out[3].Y(), 120) << "outside next to an inside value: mapped";
    EXPECT_EQ(out[4].Y(), 103) << "run below: pinned at clip bottom + 3";
    EXPECT_EQ(out[5].Y(), 103) << "the last value compares with the one before only";
    // There is room for one point only; a second would be written past the vector's end.
    Points one(1);
    m.ToViewPoints(one.data(), v, 1, 1);
    EXPECT_EQ(one[0], P16(0, -3)) << "a single column gives exactly one point";
    m.SetFlags(MAP_REVERSE_X, true);
    m.ToViewPoints(out.data(), v, 6, 0);
    EXPECT_EQ(out[0].X(), 5);
}

TEST(ArrayMap, NothingToDrawForInvalidMaps)
{
    const double s[] = {1, 2, 3};
    Points p;
    // Zero columns put the view's right edge at -1, left of its left edge 0.
    MakeMap<double>(3, 0).StretchPoint(s, p);
    EXPECT_TRUE(p.empty()) << "no columns";
    Probe<double> flat(R16(0, 0, 9, 10), DRectangle(5, 10, 5, 0), 0);
    flat.StretchPoint(s, p);
    EXPECT_TRUE(p.empty()) << "data right not greater than data left";
    Probe<double> empty(R16(0, 0, R16::EMPTY, 10), DRectangle(0, 10, 2, 0), 0);
    // Makes the column range 0 to 9 usable again, so that the empty view rectangle is what gets
    // tested and not the range.
    empty.ViewEnd() = 9;
    empty.StretchPoint(s, p);
    EXPECT_TRUE(p.empty()) << "an empty view";
    SV::VirtualDevice dev;
    // No expectation follows: the call only has to return for a map with nothing to draw.
    empty.DrawArray(&dev, s, SV::Pen(), false);
}

TEST(ArrayMap, DrawsTheCurveOnADevice)
{
    SV::VirtualDevice dev;
    // The pixel reads below need the surface, so a failure ends the test here.
    ASSERT_TRUE(dev.SetOutputSizePixel(SV::T_SIZE<short>(20, 20)));
    // Constant 50 % over 20 columns, drawn as a polyline at row 10.
    std::vector<double> s(40, 50);
    // 100 data units cover 20 rows from the bottom up: 50 gives row 10, and the horizontal line at
    // 25 gives row 15.
    ArrayMapT<double> m(R16(0, 0, 19, 20), DRectangle(0, 100, 39, 0), MAP_SIMPLE);
    m.DrawArray(&dev, s.data(), SV::Pen(SV::Color(SV::COL_BLACK)), false);
    const SV::Bitmap b = dev.GetBitmap(P16(0, 0), SV::T_SIZE<short>(20, 20));
    EXPECT_EQ(b.GetPixelColor(7, 10).GetRed(), 0) << "the curve row is drawn";
    EXPECT_NE(b.GetPixelColor(7, 5).GetRed(), 0) << "above it the surface stays white";

    m.DrawHLine(&dev, 25, SV::Pen(SV::Color(SV::COL_BLACK)));
    const SV::Bitmap c = dev.GetBitmap(P16(0, 0), SV::T_SIZE<short>(20, 20));
    EXPECT_EQ(c.GetPixelColor(3, 15).GetRed(), 0);
}

} // namespace
