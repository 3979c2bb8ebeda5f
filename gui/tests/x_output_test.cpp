// Coordinate conversion of XOutput: orientations, zooms, work-area set-up,
// 16-bit wrap and zero extents.
#include "gui/x_output.h"

#include <gtest/gtest.h>

namespace {

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;
using Raw = T_RECTANGLE<int32_t>;
using Dev = T_RECTANGLE<short>;

// Passes the raw rectangle as both full areas and as the work area, with grid and border 0, so
// tests built on it depend only on orientation and zoom.
XOutput MakeOutput(short code, const Raw& raw, const Dev& dev)
{
    XOutput o;
    o.SetRotOp(code);
    o.SetFullAreas(raw, raw);
    o.SetupWorkArea(raw, dev, 0, 0);
    return o;
}

struct Zoom
{
    int32_t w, h;   // raw extent
    int32_t zx, zy; // device pixels per raw pixel along raw x and raw y
};

TEST(XOutputConversion, RoundTripsInEveryOrientationAndZoom)
{
    // Every raw pixel maps into the device work rectangle and back to itself
    // when one raw pixel covers whole device pixels.
    const Zoom zooms[] = {{10, 6, 1, 1}, {10, 6, 2, 2}, {7, 5, 3, 3}, {8, 4, 4, 2}};
    for (short code = 0; code < 8; ++code) {
        for (const Zoom& z : zooms) {
            // Edges are inclusive, hence the - 1: a 10 x 6 extent runs from (5, 7) to (14, 12).
            // The raw and device corners are non-zero and different, so an offset that is dropped
            // or taken from the wrong axis breaks the round trip.
            const Raw raw(5, 7, 5 + z.w - 1, 7 + z.h - 1);
            // Bit 1 is set in codes 2, 3, 6 and 7, which exchange the axes, so the device extents
            // must swap too. Code 2 with zoom {8, 4, 4, 2} needs a device 4 * 2 = 8 wide and 8 * 4
            // = 32 high.
            const bool swapped = code & 2;
            const short dw = short(swapped ? z.h * z.zy : z.w * z.zx);
            const short dh = short(swapped ? z.w * z.zx : z.h * z.zy);
            const Dev dev(10, 20, short(10 + dw - 1), short(20 + dh - 1));
            XOutput o = MakeOutput(code, raw, dev);
            for (int32_t y = raw.Top(); y <= raw.Bottom(); ++y) {
                for (int32_t x = raw.Left(); x <= raw.Right(); ++x) {
                    const T_POINT<short> d = o.toDevice(T_POINT<int32_t>(x, y));
                    ASSERT_TRUE(dev.IsInside(d)) << "code " << code << " raw " << x << "," << y;
                    const T_POINT<int32_t> back = o.toRaw(d);
                    ASSERT_EQ(back, T_POINT<int32_t>(x, y))
                        << "code " << code << " zoom " << z.zx << "x" << z.zy << " device " << d.X()
                        << "," << d.Y();
                    // The floating-point pair converts in place and may miss the integer by half a
                    // raw pixel; 0.51 leaves a little room for rounding.
                    double dx = x, dy = y;
                    o.toDevicePoint(dx, dy);
                    o.toRawPoint(dx, dy);
                    ASSERT_NEAR(dx, x, 0.51) << "code " << code;
                    ASSERT_NEAR(dy, y, 0.51) << "code " << code;
                }
            }
        }
    }
}

TEST(XOutputConversion, TopLeftRawCornerLandsWhereTheOrientationPutsIt)
{
    // Raw (0, 0) of a 10 x 10 area on a 10 x 10 device: the corner it reaches.
    const T_POINT<short> expected[8] = {{0, 0}, {0, 9}, {9, 0}, {9, 9},
                                        {9, 9}, {9, 0}, {0, 9}, {0, 0}};
    // Codes n and 7 - n share a corner (1 and 6 both give (0, 9)), but just one of the two swaps
    // the axes. A square area cannot show that difference; the unequal sides of the round-trip
    // test can.
    for (short code = 0; code < 8; ++code) {
        XOutput o = MakeOutput(code, Raw(0, 0, 9, 9), Dev(0, 0, 9, 9));
        EXPECT_EQ(o.toDevice(T_POINT<int32_t>(0, 0)), expected[code]) << "code " << code;
    }
}

TEST(XOutputConversion, DocumentedCases)
{
    // Two device pixels per raw pixel, mapped by the pixel's centre: raw 0 gives (2 * 0 + 1) * 200
    // / (2 * 100) = 1, and raw 99 gives 199.
    XOutput o0 = MakeOutput(0, Raw(0, 0, 99, 99), Dev(0, 0, 199, 199));
    EXPECT_EQ(o0.toDevice(T_POINT<int32_t>(0, 0)), T_POINT<short>(1, 1));
    EXPECT_EQ(o0.toDevice(T_POINT<int32_t>(99, 99)), T_POINT<short>(199, 199));
    EXPECT_EQ(o0.toRaw(T_POINT<short>(1, 1)), T_POINT<int32_t>(0, 0));

    // Both axes are reversed before scaling: raw 0 counts as 99 and lands on 199. Mirroring the
    // scaled result 1 instead would give 198.
    XOutput o4 = MakeOutput(4, Raw(0, 0, 99, 99), Dev(0, 0, 199, 199));
    EXPECT_EQ(o4.toDevice(T_POINT<int32_t>(0, 0)), T_POINT<short>(199, 199));

    // Raw x runs along device y here: x 10 gives row (2 * 10 + 1) * 200 / 200 = 21, and raw y 0
    // lands on the right edge, 99.
    XOutput o2 = MakeOutput(2, Raw(0, 0, 99, 49), Dev(0, 0, 99, 199));
    EXPECT_EQ(o2.toDevice(T_POINT<int32_t>(10, 0)), T_POINT<short>(99, 21));
    EXPECT_EQ(o2.toRaw(T_POINT<short>(99, 21)).X(), 10);

    // One device pixel covers 4 raw pixels: the raw rectangle grows by 3.
    XOutput q = MakeOutput(0, Raw(0, 0, 399, 399), Dev(0, 0, 99, 99));
    EXPECT_EQ(q.toRaw(Dev(0, 0, 9, 9)), Raw(0, 0, 39, 39));

    EXPECT_TRUE(o0.toDevice(Raw(0, 0, Raw::EMPTY, 5)).IsEmpty());
}

TEST(XOutputConversion, GridSnapsTheRawWorkRectangle)
{
    XOutput o;
    // With grid 4 the left and top edges go down from 5 to 4, and the inclusive right and bottom
    // edges go up from 10 to 11, the last pixel before 12.
    o.SetupWorkArea(Raw(5, 5, 10, 10), Dev(0, 0, 99, 99), 4, 0);
    EXPECT_EQ(o.GetRawWorkRect(), Raw(4, 4, 11, 11));
}

TEST(XOutputConversion, BorderShiftsInSetupButIsCutInSetDeviceRect)
{
    // Data starts at the work area's edge; a border of 2 pushes the left
    // edge outside, which the set-up shifts back and SetDeviceRect cuts.
    XOutput o;
    o.SetFullAreas(Raw(0, 0, 9, 9), Raw(0, 0, 9, 9));
    o.SetupWorkArea(Raw(0, 0, 9, 9), Dev(0, 0, 19, 19), 0, 2);
    const Dev shifted = o.GetDeviceDataRect();
    EXPECT_EQ(shifted.Left(), 0);
    o.SetDeviceRect(Dev(0, 0, 19, 19), 2);
    const Dev cut = o.GetDeviceDataRect();
    EXPECT_EQ(cut.Left(), 0);
    EXPECT_LE(cut.GetWidth(), shifted.GetWidth());
}

TEST(XOutputConversion, AnglesAndUnits)
{
    struct Case
    {
        short code, angle, device;
    } cases[] = {{0, 0, 0}, {2, 0, 2700}, {1, 0, 1800}, {4, 900, 900}, {7, 450, 1350}};
    for (const Case& c : cases) {
        XOutput o;
        o.SetRotOp(c.code);
        EXPECT_EQ(o.AngleToDevice(c.angle), c.device) << "code " << c.code;
        EXPECT_EQ(o.AngleToRaw(o.AngleToDevice(c.angle)), c.angle) << "code " << c.code;
    }
    XOutput o;
    o.SetPixelSize(0.1);
    EXPECT_EQ(o.LogicToRaw(DSize(0, 12), 8), (T_SIZE<int32_t>(0, 42)));
    // Without a pixel size the logical size is only rounded: 2.5 gives 3 and 3.4 gives 3.
    XOutput unknown;
    EXPECT_EQ(unknown.LogicToRaw(DSize(2.5, 3.4), 8), (T_SIZE<int32_t>(3, 3)));
}

TEST(XOutputConversion, LargeCoordinatesWrapAs16Bit)
{
    // (2u + 1) x device width exceeds 32 bits here; the result is the exact
    // value wrapped to 16 bits.
    XOutput o = MakeOutput(0, Raw(0, 0, 29999, 9), Dev(0, 0, 29999, 9));
    // The mapping is one to one, so the exact result is 100000; taking off 2 * 65536 leaves
    // -31072. The intermediate 200001 * 30000 is about 6.0e9, so it needs 64-bit arithmetic.
    EXPECT_EQ(o.toDevice(T_POINT<int32_t>(100000, 0)).X(), static_cast<short>(100000 - 131072));
    EXPECT_EQ(o.toDevice(T_POINT<int32_t>(40000, 0)).X(), static_cast<short>(40000 - 65536));
}

TEST(XOutputConversion, ZeroExtentsDoNotDivide)
{
    // A default geometry and an empty device rectangle give origins.
    XOutput0 g;
    EXPECT_TRUE(g.GetDeviceDataRect().IsEmpty());
    EXPECT_EQ(g.ScrollToDevice(T_POINT<int32_t>(3, 4)), T_POINT<short>(0, 0));
    EXPECT_EQ(g.DeviceToScroll(T_POINT<short>(3, 4)), T_POINT<int32_t>(0, 0));

    XOutput o;
    o.SetFullAreas(Raw(0, 0, 9, 9), Raw(0, 0, 9, 9));
    o.SetupWorkArea(Raw(3, 4, 9, 9), Dev(7, 8, Dev::EMPTY, Dev::EMPTY), 0, 1);
    EXPECT_TRUE(o.GetDeviceDataRect().IsEmpty());
    EXPECT_EQ(o.toDevice(T_POINT<int32_t>(5, 5)), T_POINT<short>(7, 8));
    EXPECT_EQ(o.toRaw(T_POINT<short>(5, 5)), T_POINT<int32_t>(3, 4));
    EXPECT_EQ(o.toRaw(T_SIZE<short>(5, 5)), (T_SIZE<int32_t>(0, 0)));
    // The step falls back to 1, not 0, so a loop that advances by it still ends.
    EXPECT_EQ(o.getRawStep(T_POINT<short>(2, 2)), T_POINT<int32_t>(1, 1));
    double x = 1, y = 2;
    o.toRawPoint(x, y);
    EXPECT_EQ(x, 3);

    XOutput zeroScale(Raw(0, 0, 9, 9), 0, SV::Fraction(0, 1));
    EXPECT_EQ(zeroScale.toDevice(T_POINT<int32_t>(4, 4)), T_POINT<short>(0, 0));
    EXPECT_EQ(zeroScale.toRaw(T_POINT<short>(4, 4)), T_POINT<int32_t>(0, 0));
}

TEST(XOutputConversion, ScrollCoordinatesInvertExactly)
{
    for (short code = 0; code < 8; ++code) {
        XOutput o;
        o.SetRotOp(code);
        // Both areas measure 50 x 30 but start at different corners. The points tried are two
        // opposite corners and one inside.
        o.SetFullAreas(Raw(0, 0, 49, 29), Raw(-3, 2, 46, 31));
        for (T_POINT<int32_t> p :
             {T_POINT<int32_t>(-3, 2), T_POINT<int32_t>(10, 17), T_POINT<int32_t>(46, 31)}) {
            EXPECT_EQ(o.ScrollToRaw(o.RawToScroll(p)), p) << "code " << code;
            const T_POINT<int32_t> s = o.RawToScroll(p);
            EXPECT_TRUE(o.GetScrollFullRect().IsInside(s)) << "code " << code;
        }
    }
}

TEST(XOutputConversion, TextAlignInfoNeverStandsUpsideDown)
{
    XOutput o;
    DrawTextAlignInfo info;
    info.orientation = 1800;
    info.flags = XTEXT_LEFT | XTEXT_TOP;
    o.toDevice(info);
    EXPECT_EQ(info.orientation, 0);
    EXPECT_EQ(info.flags, XTEXT_RIGHT | XTEXT_BOTTOM);

    // The first call changed the orientation to 0, so it is set again. Centred flags have no
    // opposite side and must survive the half turn unchanged.
    info.orientation = 1800;
    info.flags = XTEXT_HCENTER | XTEXT_VCENTER;
    o.toDevice(info);
    EXPECT_EQ(info.flags, XTEXT_HCENTER | XTEXT_VCENTER);
}

} // namespace
