/*
 * Checks the conversion between data values and 16-bit view coordinates in XMap. The flags choose
 * logarithmic, reversed or exchanged axes, and the view and data rectangles set the scale.
 * Exchanging the axes rewrites the stored rectangles and flags, so the tests also look at the
 * state after construction, copying and a repeated MapInit.
 */
#include "base/geometry/x_map.h"

#include <gtest/gtest.h>

namespace {

using Rect16 = SV::T_RECTANGLE<short>;

TEST(XMap, LinearAndReversedEnds)
{
    const XMap m(Rect16(10, 0, 110, 50), DRectangle(0, 100, 1000, 0), 0);
    EXPECT_EQ(m.ToViewX(0), 10);
    EXPECT_EQ(m.ToViewX(1000), 110);
    // A quarter of the data range is a quarter of the 100 view units, added to the left edge: 10 +
    // 25 = 35.
    EXPECT_EQ(m.ToViewX(250), 35);
    EXPECT_EQ(m.ToViewY(100, 0), 0);
    EXPECT_EQ(m.ToViewY(0, 0), 50);
    EXPECT_NEAR(m.ToDataX(35), 250, 1e-12);
    EXPECT_NEAR(m.ToDataY(25), 50, 1e-12);
    // The CX functions convert a length, so the left edge of 10 is not added: 500 * 100 / 1000 =
    // 50.
    EXPECT_EQ(m.ToViewCX(500), 50);
    EXPECT_NEAR(m.ToDataCX(50), 500, 1e-12);

    const XMap r(Rect16(10, 0, 110, 50), DRectangle(0, 100, 1000, 0), MAP_REVERSE_X);
    EXPECT_EQ(r.ToViewX(0), 110);
    EXPECT_EQ(r.ToViewX(1000), 10);
    EXPECT_NEAR(r.ToDataX(110), 0, 1e-12);

    // Adding 0.5 and truncating toward zero: -1.2 + 0.5 = -0.7 becomes 0, -1.6 becomes -1.
    const XMap n(Rect16(0, 0, 100, 100), DRectangle(0, 100, 100, 0), 0);
    EXPECT_EQ(n.ToViewX(-1.2), 0);
    EXPECT_EQ(n.ToViewX(-1.6), -1);
    EXPECT_EQ(n.ToViewX(2.5), 3);
}

TEST(XMap, LogarithmicAxis)
{
    const XMap m(Rect16(0, 0, 300, 100), DRectangle(1, 100, 1000, 0), MAP_LOG_X);
    // The range 1 to 1000 spans three decades over 300 units, so 10 lies one decade in, at 100. On
    // the reversed axis below it lies at 300 - 100 = 200.
    EXPECT_EQ(m.ToViewX(10), 100);
    EXPECT_EQ(m.ToViewX(1000), 300);
    // log10(0) is taken as -100: (-100 - 0) * 300 / 3 + 0.5, truncated toward zero.
    EXPECT_EQ(m.ToViewX(0), -9999);
    EXPECT_NEAR(m.ToDataX(200), 100, 1e-9);
    const XMap r(Rect16(0, 0, 300, 100), DRectangle(1, 100, 1000, 0), MAP_LOG_X | MAP_REVERSE_X);
    EXPECT_EQ(r.ToViewX(1000), 0);
    EXPECT_EQ(r.ToViewX(10), 200);
    EXPECT_NEAR(r.ToDataX(200), 10, 1e-9);
    EXPECT_EQ(m.CheckX(1e100), 1);
    EXPECT_EQ(m.CheckX(-1e100), -1);
}

TEST(XMap, ClippingPinsOffRangeValues)
{
    XMap m(Rect16(0, 0, 100, 100), DRectangle(0, 10, 10, 0), 0);
    m.ClipRect() = Rect16(0, 20, 100, 80);
    // With clipping on, a value outside the range is held ten units beyond the clip edge, here 20
    // - 10 = 10, while 5 is inside and maps as usual.
    EXPECT_EQ(m.ToViewY(11, 1), 10) << "clip top - 10";
    EXPECT_EQ(m.ToViewY(-1, 1), 90) << "clip bottom + 10";
    EXPECT_EQ(m.ToViewY(11, 0), -9) << "unpinned without clip (-10 + 0.5 truncated)";
    EXPECT_EQ(m.ToViewY(5, 1), 50);
    m.SetFlags(MAP_REVERSE_Y, true);
    // On the reversed axis 11 leaves the view at the bottom, so the same value is now held at 80 +
    // 10.
    EXPECT_EQ(m.ToViewY(11, 1), 90);
    EXPECT_EQ(m.ClipX(-1), -1);
    EXPECT_EQ(m.ClipX(11), 1);
    EXPECT_EQ(m.ClipY(11), -1) << "negated on a reversed axis";
}

TEST(XMap, ViewRectangleRules)
{
    XMap m(Rect16(10, 0, 19, 5), DRectangle(), 0);
    // Both edges belong to the view: 19 - 10 + 1 = 10 columns and 5 - 0 + 1 = 6 rows.
    EXPECT_EQ(m.ViewWidth(), 10);
    EXPECT_EQ(m.ViewHeight(), 6);
    // This value marks an empty right edge. The width is then 0 and the top right corner falls
    // back to the left edge.
    m.ViewRight() = -32768;
    EXPECT_EQ(m.ViewWidth(), 0);
    EXPECT_EQ(m.ViewTopRight(), SV::T_POINT<short>(10, 0));
    const XMap d;
    EXPECT_FALSE(d.TransformToViewXIsOK());
    EXPECT_FALSE(d.TransformToViewYIsOK());
    EXPECT_TRUE(d.TransformToDataXIsOK()) << "view left 0 differs from the empty right";
    EXPECT_EQ(d.ToViewX(5), 0) << "a 0..0 range gives a defined value";
}

TEST(XMap, SwappedAxesTransposeOnEveryInit)
{
    const Rect16 view(0, 10, 100, 60);
    const DRectangle data(1, 2, 3, 4);
    XMap m(view, data, MAP_SWAP_XY | MAP_REVERSE_X);
    // The exchange turns left, top, right, bottom into top, left, bottom, right for the view. The
    // data become bottom, right, top, left, and the reverse flag moves from x to y.
    EXPECT_EQ(m.ViewRect(), Rect16(10, 0, 60, 100));
    EXPECT_EQ(m.DataRect(), DRectangle(4, 3, 2, 1));
    EXPECT_EQ(m.GetAllFlags(), MAP_SWAP_XY | MAP_REVERSE_Y);
    const XMap copy(m);
    EXPECT_EQ(copy.ViewRect(), view) << "a copy of an exchanged map is transposed back";
    // MapInit toggles rather than sets: a second call undoes the exchange, so calling it once too
    // often leaves the map in its unexchanged state.
    m.MapInit();
    EXPECT_EQ(m.ViewRect(), view);
    EXPECT_EQ(m.DataRect(), data);
    EXPECT_EQ(m.GetAllFlags(), MAP_SWAP_XY | MAP_REVERSE_X);
}

TEST(XMap, FlagSetters)
{
    XMap m(Rect16(0, 0, 10, 20), DRectangle(0, 1, 1, 0), MAP_SWAP_XY);
    const Rect16 before = m.ViewRect();
    m.SetFlags(MAP_SWAP_XY, true);
    EXPECT_EQ(m.ViewRect(), before) << "no MapInit when the word does not change";
    m.SetFlagsInPattern(0xF, 0x15);
    EXPECT_EQ(m.GetAllFlags(), MAP_SWAP_XY | MAP_REVERSE_Y | 0x5);
    EXPECT_EQ(m.ViewRect(), before) << "no MapInit after a pattern change";
    EXPECT_TRUE(m.IsZoomed());
    m.ClearFlags(MAP_ZOOMED_X);
    EXPECT_FALSE(m.IsZoomed());
    EXPECT_TRUE(m.HasAllFlags(MAP_SWAP_XY | MAP_LOG_X));
}

} // namespace
