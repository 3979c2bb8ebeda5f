// Local background frames: the measured background by hand computation,
// the frame polygons of rectangle, ellipse and point region, and the
// ellipse's outline point counts.
#include "data2d/region/local_bkg_region.h"
#include "data2d/tests/region_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace regiontest;

class LocalBkg : public RegionRawTest
{
};

TEST_F(LocalBkg, ConstantBackgroundWithASpotGivesExactlyTheBackground)
{
    // A constant 100 with a bright spot inside the region: the frame's
    // pixels outside the region are all 100, so the own background is 100
    // and the integral minus background is the spot's excess.
    GreyValues g = ConstantImage(60, 50, 100);
    for (int y = 20; y < 24; ++y)
        for (int x = 25; x < 30; ++x)
            g.at(x, y) = 5100;
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    for (int shapeKind = 0; shapeKind < 3; ++shapeKind) {
        std::unique_ptr<LocalBkgRegion> r;
        BkgShape frame = BKGSHAPE_RECTANGLE;
        if (shapeKind == 0) r = std::make_unique<RectangleOverlay>();
        if (shapeKind == 1) r = std::make_unique<EllipseOverlay>();
        if (shapeKind == 2) {
            r = std::make_unique<EllipseOverlay>();
            frame = BKGSHAPE_ELLIPSE;
        }
        Place(*r, LRect(15, 12, 40, 32));
        r->AddFlags(REGFLAG_LOCAL_BKG);
        r->SetBkgFrame(5, frame);
        ASSERT_FALSE(r->GetBkgPoints().empty()) << shapeKind;
        r->SetBkgValue(7);
        r->Integrate(*raw);
        EXPECT_EQ(r->GetOwnBkg(), 100) << shapeKind;
        EXPECT_EQ(r->GetBkg(), 100) << "the local background wins " << shapeKind;
        EXPECT_EQ(r->GetIntegralMinusBkg(), 20 * 5000) << shapeKind;
    }
}

TEST_F(LocalBkg, RectangleFramePixelsAreTheRectangleGrownByTheWidth)
{
    // The frame of a w-pixel width covers the rectangle grown by w on every
    // side; its pixels outside the region have the mean that the region
    // takes as background (by hand from a gradient image).
    GreyValues g = ConstantImage(40, 40, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            g.at(x, y) = uint16_t(x + 100 * y);
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    RectangleOverlay r;
    Place(r, LRect(10, 12, 20, 25));
    r.AddFlags(REGFLAG_LOCAL_BKG);
    r.SetBkgFrame(3, BKGSHAPE_RECTANGLE);
    const std::vector<LPoint> want = {LPoint(7, 9), LPoint(7, 28), LPoint(23, 28), LPoint(23, 9)};
    EXPECT_EQ(r.GetBkgPoints(), want);
    r.Integrate(*raw);
    double sum = 0;
    int n = 0;
    for (int y = 9; y <= 28; ++y)
        for (int x = 7; x <= 23; ++x)
            if (x < 10 || x > 20 || y < 12 || y > 25) {
                sum += g.at(x, y);
                ++n;
            }
    EXPECT_DOUBLE_EQ(r.GetOwnBkg(), sum / n);
    EXPECT_EQ(r.GetArea(), 11 * 14);

    EXPECT_EQ(r.GetExtension(), LRect(7, 9, 23, 28)) << "the extension covers the frame";
    r.SetFlag(REGFLAG_LOCAL_BKG, false);
    EXPECT_EQ(r.GetExtension(), LRect(10, 12, 20, 25));
}

TEST_F(LocalBkg, FramesThatAddNothingOrCannotBeBuilt)
{
    auto raw = Load(RandomImage(30, 30, 99));
    ASSERT_TRUE(raw);

    // A rectangle one pixel thin (side length 0 < 1) has no frame.
    RectangleOverlay thin;
    Place(thin, LRect(5, 2, 5, 21));
    thin.AddFlags(REGFLAG_LOCAL_BKG);
    thin.SetBkgFrame(4, BKGSHAPE_RECTANGLE);
    EXPECT_TRUE(thin.GetBkgPoints().empty());
    thin.Integrate(*raw);
    EXPECT_EQ(thin.GetOwnBkg(), 0);
    EXPECT_EQ(thin.GetIntegralMinusBkg(), thin.GetIntegral());

    // Width 0: the frame is the region itself, which adds no pixel.
    RectangleOverlay same;
    Place(same, LRect(5, 5, 15, 15));
    same.AddFlags(REGFLAG_LOCAL_BKG);
    same.SetBkgFrame(0, BKGSHAPE_RECTANGLE);
    same.Integrate(*raw);
    EXPECT_EQ(same.GetOwnBkg(), 0);

    // The ellipse's frame follows its shape: none, a rectangle, an ellipse.
    EllipseOverlay e;
    Place(e, LRect(5, 5, 25, 20));
    e.AddFlags(REGFLAG_LOCAL_BKG);
    e.SetBkgFrame(3, BKGSHAPE_NONE);
    EXPECT_TRUE(e.GetBkgPoints().empty());
    e.SetBkgFrame(3, BKGSHAPE_RECTANGLE);
    EXPECT_EQ(e.GetBkgPoints().size(), 4u);
    e.SetBkgFrame(3, BKGSHAPE_ELLIPSE);
    EXPECT_GT(e.GetBkgPoints().size(), 8u);
    e.SetFlag(REGFLAG_LOCAL_BKG, false);
    e.Integrate(*raw);
    EXPECT_EQ(e.GetOwnBkg(), 0) << "without flag 0x20 no frame is measured";
}

TEST(LocalBkgShapes, EllipseOutlineCounts)
{
    // a = |dx| + |dy| made even, n = 2a, less 4 for multiples of 12 above
    // 12, within 8 .. 72.
    const std::pair<LPoint, int32_t> cases[] = {
        {LPoint(2, 1), 8},   {LPoint(3, 3), 12},   {LPoint(6, 6), 20}, {LPoint(10, 8), 32},
        {LPoint(10, 9), 40}, {LPoint(20, 20), 72}, {LPoint(0, 0), 8},  {LPoint(-9, 4), 28},
    };
    for (const auto& [extent, n] : cases) {
        EXPECT_EQ(EllipseOverlay::OutlineCount(LPoint(0, 0), extent), n)
            << extent.X() << "," << extent.Y();
        EllipseOverlay e;
        Place(e, LRect(0, 0, extent.X(), extent.Y()));
        EXPECT_EQ(e.GetEdgeCount(), uint32_t(n));
    }
    EllipseOverlay e;
    Place(e, LRect(0, 0, 40, 20));
    EXPECT_EQ(e.GetEdge(0), LPoint(40, 10)) << "point 0 is T(1, 0.5)";
}

TEST(LocalBkgShapes, PointRegionFrameAndPerimeter)
{
    // The point region's frame uses width / sqrt(2) across and width /
    // sqrt(22) down, in unit-square units, with no minimum size.
    PointRegionOverlay p;
    Place(p, LRect(10, 10, 14, 14));
    p.AddFlags(REGFLAG_LOCAL_BKG);
    p.SetBkgFrame(2, BKGSHAPE_RECTANGLE);
    const double dx = 2 / std::sqrt(2.0), dy = 2 / std::sqrt(22.0);
    const LinXForm& t = p.GetTransformator();
    const std::vector<LPoint> want = {
        t.Translate(DPoint(-dx, -dy)), t.Translate(DPoint(-dx, 1 + dy)),
        t.Translate(DPoint(1 + dx, 1 + dy)), t.Translate(DPoint(1 + dx, -dy))};
    EXPECT_EQ(p.GetBkgPoints(), want);
    EXPECT_EQ(p.CalcPerimeter(), 4);
    Place(p, LRect(0, 0, 100, 3));
    EXPECT_EQ(p.CalcPerimeter(), 4) << "whatever its size";
    EXPECT_TRUE(p.IsA(OVRTYPE_REG_POINT) && p.IsA(OVRTYPE_REG_RECTANGLE));
}

} // namespace
