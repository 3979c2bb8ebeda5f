/*
 * Checks rings, described by an outer ellipse and an inner factor, and ring segments, which add a
 * start and an end angle. The default ellipse is the unit circle about (0, 0), so radii and areas
 * can be worked out by hand. Because the inner ellipse is stored only as a ratio to the outer one,
 * changes to either boundary must adjust the factor, and several tests follow it through such
 * changes. Segment tests set the start angle before the end angle, since the end is wrapped to lie
 * after the start.
 */
#include "base/geometry/d_ring.h"

#include "base/geometry/tests/geometry_test_util.h"
#include "base/geometry/transformation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geomtest::PI;

using geomtest::ExpectNear;

TEST(DRing, FactorOutOfRangeSwapsTheEllipses)
{
    // Factor 2 would put the inner ellipse outside, so that larger ellipse becomes the outer one,
    // with half axis 2, and the factor turns into 1/2.
    const DRing r(DEllipse(), 2.0);
    EXPECT_DOUBLE_EQ(r.GetInnerFactor(), 0.5);
    ExpectNear(r.GetOuterEllipseConst().GetHalfAxe1(), DPoint(2, 0));
    EXPECT_TRUE(r.IsValid());
    const DRing n(DEllipse(), -0.5);
    EXPECT_FALSE(n.IsValid()) << "a negative factor stays negative";
    const DRing z(DPoint(0, 0), DPoint(0, 0), DPoint(0, 1), DPoint(0, 0));
    EXPECT_EQ(z.GetInnerFactor(), 0) << "0/0 gives a full disc, not an undefined factor";
    // The last argument is a point in the plane, not an offset: (2, 1) lies 1 from the centre (1,
    // 1), and 1 over the half axis of 4 is 0.25.
    const DRing p(DPoint(1, 1), DPoint(4, 0), DPoint(0, 2), DPoint(2, 1));
    EXPECT_DOUBLE_EQ(p.GetInnerFactor(), 0.25);
}

TEST(DRing, InsideAndDistance)
{
    const DRing r(DEllipse(), 0.5);
    EXPECT_TRUE(r.IsInside(DPoint(0.5, 0))) << "inner boundary belongs to the ring";
    EXPECT_TRUE(r.IsInside(DPoint(1, 0))) << "outer boundary too";
    EXPECT_TRUE(r.IsInside(DPoint(0, -0.75)));
    EXPECT_FALSE(r.IsInside(DPoint(0.25, 0)));
    EXPECT_FALSE(r.IsInside(DPoint(1.25, 0)));
    // Distance is measured to the nearer boundary even from within the ring, so a point of the
    // ring does not get 0. Halfway between 0.5 and 1 it is 0.25.
    EXPECT_NEAR(r.Distance(DPoint(0.75, 0)), 0.25, 1e-12);
    EXPECT_NEAR(r.Distance(DPoint(0.1, 0)), 0.4, 1e-12);
    EXPECT_TRUE(DRing(DEllipse(), 0).IsInside(DPoint(0, 0))) << "factor 0 is a full disc";
    ExpectNear(r.GetMiddleEllipse().GetHalfAxe1(), DPoint(0.75, 0));
    ExpectNear(r.GetInner(DPoint(2, 2)), DPoint(1, 1));
}

TEST(DRing, WidthKeepsTheMiddlePoint)
{
    // The width is taken along the shorter axis: 2 - 0.5 · 2 = 1. Setting 2 keeps the middle at
    // 1.5, so that axis runs from 0.5 to 2.5; the factor is 0.2, and the longer axis grows in
    // proportion from 4 to 5.
    DRing r(DEllipse(DPoint(0, 0), DPoint(4, 0), DPoint(0, 2)), 0.5);
    EXPECT_DOUBLE_EQ(r.GetWidth(), 1);
    r.SetWidth(2);
    ExpectNear(r.GetOuterEllipseConst().GetHalfAxe1(), DPoint(5, 0));
    ExpectNear(r.GetOuterEllipseConst().GetHalfAxe2(), DPoint(0, 2.5));
    EXPECT_NEAR(r.GetInnerFactor(), 0.2, 1e-12);
    EXPECT_NEAR(r.GetWidth(), 2, 1e-12);
    DRing zero(DEllipse(), 1.0);
    zero.SetWidth(3);
    EXPECT_EQ(zero.GetInnerFactor(), 1) << "a ring of zero width ignores SetWidth";
}

TEST(DRing, ScalingAndTransformation)
{
    DRing r(DEllipse(), 0.5);
    r.ScaleInnerTo(DPoint(0, 0.25));
    EXPECT_NEAR(r.GetInnerFactor(), 0.25, 1e-12);
    // The inner ellipse stays at 0.25 while the outer one grows to 2, hence 0.25 / 2 = 0.125.
    r.ScaleOuterTo(DPoint(2, 0));
    ExpectNear(r.GetOuterEllipseConst().GetHalfAxe1(), DPoint(2, 0));
    EXPECT_NEAR(r.GetInnerFactor(), 0.125, 1e-12) << "the inner ellipse keeps its size";
    // An inner half axis of 4 against an outer one of 2 is a factor of 2, which is swapped as in
    // the constructor: outer 4, factor 0.5.
    r.ScaleInnerTo(DPoint(4, 0));
    EXPECT_NEAR(r.GetInnerFactor(), 0.5, 1e-12) << "an inner point outside swaps the roles";
    ExpectNear(r.GetOuterEllipseConst().GetHalfAxe1(), DPoint(4, 0));

    DRing t(DEllipse(), 0.5);
    LinXForm s;
    s.ScaleBy(3, 3, false, false);
    // Both boundaries grow by 3, so their ratio stays the same. The inner point (1, 0) set
    // afterwards is measured against the new half axis: 1/3.
    t.Transform(RLinXFormTrafo(s));
    ExpectNear(t.GetOuterEllipseConst().GetHalfAxe1(), DPoint(3, 0));
    EXPECT_NEAR(t.GetInnerFactor(), 0.5, 1e-12);
    t.SetInnerExtremal1(DPoint(1, 0));
    EXPECT_NEAR(t.GetInnerFactor(), 1.0 / 3, 1e-12);
}

TEST(DRing, TextForm)
{
    const DRing r(DEllipse(DPoint(1, 2), DPoint(3, 0), DPoint(0, 1)), 0.25);
    // The ellipse is nested as its own text: centre, then the two half axes. The two blanks at the
    // end come from this nesting and are part of the exact form.
    EXPECT_STREQ(r.GetParam().GetStr(), "DRing 0.250000000000 DEllipse 1 2 3 0 0 1  ");
    DRing b;
    b.SetParam(r.GetParam());
    EXPECT_EQ(b, r);
}

TEST(DRingSegment, WholeRingByDefault)
{
    const DRingSegment s;
    EXPECT_FALSE(s.IsSegment());
    EXPECT_EQ(double(s.GetStartAngle()), 0);
    EXPECT_NEAR(double(s.GetEndAngle()), 2 * PI, 1e-15);
    EXPECT_TRUE(s.IsInSector(DPoint(-0.5, -0.5)));
    const DRingSegment half(DEllipse(), 0.5);
    // Whole annulus: π(1 - 0.25).
    EXPECT_NEAR(half.GetArea(), PI * 0.75, 1e-12);
}

TEST(DRingSegment, AnglesWrapIntoOneTurn)
{
    DRingSegment s(DEllipse(), 0.5);
    s.SetStartAngle(XAngle(3 * PI / 2));
    // π/2 is smaller than the start 3π/2, so the end gets one more turn and becomes 5π/2. The
    // sector is thus the right half, running through angle 0.
    s.SetEndAngle(XAngle(PI / 2));
    EXPECT_EQ(s.GetEndAngle().Bias(), 1);
    EXPECT_NEAR(double(s.GetEndAngle()), 5 * PI / 2, 1e-12);
    EXPECT_TRUE(s.IsSegment());
    EXPECT_TRUE(s.IsInSector(DPoint(1, 0))) << "angle 0 tested as 2π";
    EXPECT_FALSE(s.IsInSector(DPoint(-1, 0)));
    EXPECT_TRUE(s.IsInside(DPoint(0.75, 0.1)));
    EXPECT_FALSE(s.IsInside(DPoint(-0.75, 0)));
    EXPECT_NEAR(double(s.GetAngle(DPoint(0.75, 0.1))), 2 * PI + std::atan2(0.1, 0.75), 1e-12);
    // Half of the annulus.
    EXPECT_NEAR(s.GetArea(), PI * 0.75 / 2, 1e-12);
    // Outside the sector the distance is that of the nearer radial edge.
    EXPECT_NEAR(s.Distance(DPoint(-0.75, 0)), std::hypot(0.75, 0.5), 1e-12);
    // Inside the sector the arcs count: 0.2 to the outer one against 0.3 to the inner one.
    EXPECT_NEAR(s.Distance(DPoint(0.8, 0)), 0.2, 1e-12);

    std::vector<DPoint> out;
    // The segment crosses both circles on both sides, but x = -1 and x = -0.5 are outside the
    // sector. The checks below also fix the order, outer hit first.
    EXPECT_EQ(s.IntersectLineSegment(DLineSegment(DPoint(-2, 0), DPoint(2, 0)), &out), 2);
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[0], DPoint(1, 0));
    ExpectNear(out[1], DPoint(0.5, 0));
    ExpectNear(s.GetOuterSegStart(), DPoint(0, -1));
    ExpectNear(s.GetInnerSegEnd(), DPoint(0, 0.5));
}

TEST(DRingSegment, TextRoundTripAndTransform)
{
    DRingSegment s(DEllipse(DPoint(2, 3), DPoint(4, 0), DPoint(0, 2)), 0.3);
    s.SetStartAngle(XAngle(0.5));
    s.SetEndAngle(XAngle(2.0));
    DRingSegment b;
    b.SetParam(s.GetParam());
    EXPECT_TRUE(b == s) << s.GetParam().GetStr();
    // Doubling the blanks must not shift the tokens, neither between the angles nor inside the
    // nested ring text.
    SV::String doubled = s.GetParam();
    doubled.SearchAndReplaceAll(SV::String(" "), SV::String("  "));
    DRingSegment c;
    c.SetParam(doubled);
    EXPECT_TRUE(c == s);

    DRingSegment t(DEllipse(), 0.5);
    t.SetStartAngle(XAngle(0.0 + 0.1));
    t.SetEndAngle(XAngle(PI / 2));
    // An offset moves the centre only; angles and factor must come through unchanged.
    t.Transform(ROffsetTrafo(SV::T_POINT<int32_t>(10, 0)));
    ExpectNear(t.GetCenter(), DPoint(10, 0));
    EXPECT_NEAR(double(t.GetStartAngle()), 0.1, 1e-12);
    EXPECT_NEAR(double(t.GetEndAngle()), PI / 2, 1e-12);
    EXPECT_NEAR(t.GetInnerFactor(), 0.5, 1e-12);
}

TEST(DRingSegment, AbsurdAnglesFromATextDoNotHang)
{
    // Regression: whole turns used to be added one at a time, which never ends
    // for an angle of 1e300 read from a damaged file.
    DRingSegment s;
    s.SetParam("DRingSegment 1e300 0 0 0 DRing 0.5 DEllipse 0 0 1 0 0 1 ");
    // The bad angle makes the segment invalid, yet the rest of the text is still read, as the
    // factor shows.
    EXPECT_FALSE(s.IsValid());
    EXPECT_NEAR(s.GetInnerFactor(), 0.5, 1e-15);
    const DEllipse e;
    // The quotient is compared because an absolute tolerance means nothing near 1e300. For the
    // unit circle the area is half the angle, 0.5e300.
    EXPECT_NEAR(e.GetArea(XAngle(1e300)) / 0.5e300, 1, 1e-9) << "sector area L·φ";
}

} // namespace
