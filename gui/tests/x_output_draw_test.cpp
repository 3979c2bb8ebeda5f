// Drawing in raw coordinates lands on the expected device pixels.
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace {

using SV::T_POINT;
using SV::T_RECTANGLE;
using Raw = T_RECTANGLE<int32_t>;
using Dev = T_RECTANGLE<short>;

// Draws in raw coordinates onto a virtual device and checks which device pixels turn dark. A
// canvas paints its device white, sets a black pen and maps a square raw area onto the whole
// device, at a zoom of device size over raw size and in a given orientation. Expected pixels are
// worked out by hand or taken from toDevice. Further tests cover rounding, label heights, figure
// outlines, and the shared pens, palette and pointers, which are used between their Init and
// Terminate calls.
const SV::Color kWhite = SV::Color::FromRGB8(255, 255, 255);
const SV::Color kBlack = SV::Color::FromRGB8(0, 0, 0);

struct Canvas
{
    SV::VirtualDevice dev;
    XOutput out;
    short size;
    // Members are built in the order of their declaration, so dev exists when out takes its
    // address, and it is destroyed after out.
    Canvas(short deviceSize, int32_t rawSize, short code) : out(&dev), size(deviceSize)
    {
        SV::TestSupport::EnsureApplication();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(deviceSize, deviceSize));
        dev.ChangePen(SV::Pen(kWhite));
        dev.ChangeFillInBrush(SV::Brush(kWhite));
        dev.DrawRect(Dev(0, 0, short(deviceSize - 1), short(deviceSize - 1)));
        dev.ChangePen(SV::Pen(kBlack));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        out.SetRotOp(code);
        // Both rectangles include their last pixel. A raw size of 10 on a device of 40 maps raw
        // 0..9 onto device 0..39, which is zoom 4.
        const Raw raw(0, 0, rawSize - 1, rawSize - 1);
        out.SetFullAreas(raw, raw);
        out.SetupWorkArea(raw, Dev(0, 0, short(deviceSize - 1), short(deviceSize - 1)), 0, 0);
    }
    // The set of dark device pixels.
    std::set<std::pair<int, int>> Dark() const
    {
        // Red alone is enough to tell black from white, and the threshold lies in the middle of a
        // 16-bit component.
        SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), SV::T_SIZE<short>(size, size));
        std::set<std::pair<int, int>> dark;
        for (short y = 0; y < size; ++y)
            for (short x = 0; x < size; ++x)
                if (b.GetPixelColor(x, y).GetRed() < 0x8000) dark.insert({x, y});
        return dark;
    }
};

TEST(XOutputDrawing, PixelLandsOnTheCentreOfItsRawPixelInEachOrientation)
{
    // Raw (2, 3) of a 10 x 10 area at zoom 4.
    const struct
    {
        // A raw value v lands on 4 * v + 2, or on 4 * (9 - v) + 2 where the axis is reversed. Code
        // 0 gives (10, 14). Code 4 reverses both axes, to (30, 26), and code 1 only y, to (10,
        // 26). Code 2 swaps the axes: x comes from the reversed raw y, 4 * (9 - 3) + 2 = 26, and y
        // from raw x, 10.
        short code;
        int x, y;
    } cases[] = {{0, 10, 14}, {4, 30, 26}, {2, 26, 10}, {1, 10, 26}};
    for (const auto& c : cases) {
        Canvas cv(40, 10, c.code);
        cv.out.DrawPixel(T_POINT<int32_t>(2, 3), kBlack, true);
        EXPECT_EQ(cv.Dark(), (std::set<std::pair<int, int>>{{c.x, c.y}})) << "code " << c.code;
    }
}

TEST(XOutputDrawing, ClippedPixelOutsideTheWorkAreaIsNotDrawn)
{
    Canvas cv(40, 10, 0);
    // Raw x ends at 9, so 12 lies outside the area; the last argument asks for clipping.
    cv.out.DrawPixel(T_POINT<int32_t>(12, 3), kBlack, true);
    EXPECT_TRUE(cv.Dark().empty());
}

TEST(XOutputDrawing, RectangleOutlineCoversTheMappedCorners)
{
    Canvas cv(40, 10, 0);
    cv.out.DrawRect(Raw(1, 1, 3, 2), false);
    std::set<std::pair<int, int>> want;
    // The corners fall on pixel centres, 4 * 1 + 2 = 6, 4 * 3 + 2 = 14 and 4 * 2 + 2 = 10, and the
    // outline includes both ends.
    for (int x = 6; x <= 14; ++x)
        want.insert({x, 6}), want.insert({x, 10});
    for (int y = 6; y <= 10; ++y)
        want.insert({6, y}), want.insert({14, y});
    EXPECT_EQ(cv.Dark(), want);
}

TEST(XOutputDrawing, OneRawPixelWideRectangleByZoom)
{
    // At 2:1 a line; at 8:1 a rectangle widened by 2 device pixels each side.
    Canvas small(20, 10, 0);
    small.out.DrawRect(Raw(2, 2, 2, 5), false);
    std::set<std::pair<int, int>> line;
    // At zoom 2 the centre of raw 2 is 2 * 2 + 1 = 5 and that of raw 5 is 11. The left and right
    // edges fall together on x = 5.
    for (int y = 5; y <= 11; y += 1)
        line.insert({5, y});
    EXPECT_EQ(small.Dark(), line);

    Canvas big(80, 10, 0);
    big.out.DrawRect(Raw(2, 2, 2, 5), false);
    const auto dark = big.Dark();
    int minX = 999, maxX = -1;
    for (auto [x, y] : dark)
        minX = std::min(minX, x), maxX = std::max(maxX, x);
    // The centre of raw 2 at zoom 8 is 8 * 2 + 4 = 20, and 2 pixels on each side make 18 to 22.
    EXPECT_EQ(minX, 18);
    EXPECT_EQ(maxX, 22);
}

TEST(XOutputDrawing, ClippedLineStopsAtTheFullWorkArea)
{
    Canvas cv(40, 10, 0);
    cv.out.DrawLine(T_POINT<int32_t>(-20, 5), T_POINT<int32_t>(30, 5), true);
    // The set is sorted by x first, so its first and last entries are the ends of the line: 4 * 0
    // + 2 = 2 and 4 * 9 + 2 = 38. The row is 4 * 5 + 2 = 22.
    const auto dark = cv.Dark();
    ASSERT_FALSE(dark.empty());
    for (auto [x, y] : dark)
        EXPECT_EQ(y, 22);
    // The full work area's device rectangle runs between its pixel centres.
    EXPECT_EQ(dark.begin()->first, 2);
    EXPECT_EQ(dark.rbegin()->first, 38);
}

TEST(XOutputDrawing, XorModeRestoresThePenOfTheFirstSwitch)
{
    Canvas cv(10, 10, 0);
    const SV::Pen before(SV::Color(SV::COL_RED), 3);
    cv.dev.ChangePen(before);
    // SetXORMode returns the mode that was set before the call. Switching on a second time must
    // not save the pen again, or the switch back would no longer bring back the red one.
    EXPECT_FALSE(cv.out.SetXORMode(true));
    EXPECT_TRUE(cv.out.SetXORMode(true));
    EXPECT_EQ(cv.dev.GetRasterOp(), SV::ROP_XOR);
    EXPECT_TRUE(cv.out.SetXORMode(false));
    EXPECT_EQ(cv.dev.GetPen(), before);
    EXPECT_NE(cv.dev.GetRasterOp(), SV::ROP_XOR);
}

TEST(DrawHelpers, RoundingHelpers)
{
    const struct
    {
        // Halves round away from zero, 3.5 to 4 and -3.5 to -4, and a negative divisor works too:
        // 15 / -4 = -3.75 gives -4. A zero divisor gives 0.
        int32_t a, b, c, want;
    } cases[] = {{7, 1, 2, 4}, {-7, 1, 2, -4}, {5, 3, -4, -4}, {300, 2, 1, 600}, {1, 1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.want) << c.a << c.b << c.c;
    // Halves go upwards here, so -0.5 becomes 0, unlike in MulDivRound.
    EXPECT_EQ(RoundToInt(-0.5), 0);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_STREQ(FormatValueLabel(0.5).GetStr(), "0.5");
    EXPECT_STREQ(FormatValueLabel(1000).GetStr(), "1000");
}

TEST(SharedDrawing, PensAndPalette)
{
    XPen::Init();
    EXPECT_EQ(XPen::GetColor(XPEN_DARKCYAN_4), SV::Color(SV::COL_DARKCYAN));
    EXPECT_EQ(XPen::GetColor(XPEN_BLUE_20), SV::Color(SV::COL_BLUE));
    XPen::SetColor(XPEN_DARKCYAN_4, kWhite);
    // The new colour must show in the pen as well, so the two cannot be kept apart.
    EXPECT_EQ(XPen::GetPen(XPEN_DARKCYAN_4).GetColor(), kWhite);
    XPen::Terminate();

    ASSERT_TRUE(XPalette::Init());
    EXPECT_FALSE(XPalette::hasSystemPalette());
    EXPECT_TRUE(XPalette::isXOrDrag());
    XPalette::SetXOrDrag(false);
    EXPECT_FALSE(XPalette::isXOrDrag());
    EXPECT_EQ(XPalette::DisplayPalette().GetEntryCount(), 257);
    int r, g, b;
    XPalette::RampEntry(69, r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0, 0, 128}));
    XPalette::RampEntry(127, r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{143, 0, 0}));
    XPalette::Terminate();
}

} // namespace

#include "gui/x_pointer.h"

namespace {

TEST(SharedDrawing, PointersComeFromTheLibraryResources)
{
    SV::TestSupport::EnsureApplication();
    XPointer::Init();
    const SV::Pointer& link = XPointer::GetPointer(XPOINTER_LINK);
    EXPECT_TRUE(link.IsUserDefined());
    EXPECT_EQ(link.GetHotSpot(), (SV::T_POINT<short>(13, 9)));
    EXPECT_EQ(XPointer::GetPointer(XPOINTER_H_MOVE).GetHotSpot(), (SV::T_POINT<short>(19, 17)));
    // Goes through every value below XPOINTER_COUNT, so one added to the enumeration without a
    // user-defined pointer fails here.
    for (int i = 0; i < XPOINTER_COUNT; ++i)
        EXPECT_TRUE(XPointer::GetPointer(XPOINTER(i)).IsUserDefined()) << "pointer " << i;
    XPointer::Terminate();
}

} // namespace

#include "base/geometry/d_ellipse.h"
#include "base/geometry/x_angle.h"
#include "gui/figure_outline.h"

namespace {

TEST(FigureOutline, TipOfZeroDirectionDrawsNothing)
{
    Canvas cv(40, 40, 0);
    // A zero vector gives no direction to lay the head along, so the result is an empty rectangle
    // and the device stays as it was.
    EXPECT_TRUE(DrawTip(cv.out, T_POINT<int32_t>(20, 20), T_POINT<int32_t>(0, 0), 8, 0).IsEmpty());
    EXPECT_TRUE(cv.Dark().empty());
}

TEST(FigureOutline, TipIsFilledBehindThePointAlongTheDirection)
{
    // Pointing right (+x) on an unturned output: the head lies left of the tip.
    Canvas cv(40, 40, 0);
    // The returned rectangle must enclose all pixels of the head, since a caller can learn the
    // drawn area only from it.
    const Dev r = DrawTip(cv.out, T_POINT<int32_t>(30, 20), T_POINT<int32_t>(1, 0), 10, 0);
    ASSERT_FALSE(r.IsEmpty());
    const auto dark = cv.Dark();
    ASSERT_FALSE(dark.empty());
    for (auto [x, y] : dark)
        EXPECT_TRUE(r.IsInside(T_POINT<short>(short(x), short(y)))) << x << "," << y;
}

TEST(FigureOutline, EqualStartAndEndDrawTheWholeEllipse)
{
    Canvas cv(40, 40, 0);
    const DEllipse e(DPoint(20, 20), DPoint(10, 0), DPoint(0, 10));
    // Equal angles could also be read as an arc of no length; they have to mean a full turn.
    DrawEllipseSegment(cv.out, e, XAngle(0.0), XAngle(0.0), 64);
    const auto dark = cv.Dark();
    bool left = false, right = false, top = false, bottom = false;
    for (auto [x, y] : dark) {
        // The ellipse is a circle of radius 10 around (20, 20) at zoom 1, so it reaches from about
        // 10 to 30. Each limit lies one pixel inside that, and a missing side leaves its flag
        // false.
        left |= x <= 11;
        right |= x >= 29;
        top |= y <= 11;
        bottom |= y >= 29;
    }
    EXPECT_TRUE(left && right && top && bottom);
}

// An output of 200 x 200 raw pixels of 0.1 mm shown 1:1 on the device.
void MillimetreImage(XOutput& out)
{
    out.SetPixelSize(0.1);
    const Raw raw(0, 0, 199, 199);
    out.SetFullAreas(raw, raw);
    out.SetupWorkArea(raw, Dev(0, 0, 199, 199), 0, 0);
}

TEST(XOutputLabels, OnAWindowALabelIsNoTallerThanItsFontOnTheScreen)
{
    // 10 points at 1:1 print are 35 pixels of 0.1 mm: on the screen the
    // label font is at most one and a half times its height there.
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow window(nullptr);
    window.SetOutputSizePixel(SV::T_SIZE<short>(200, 200));
    XOutput out(&window);
    MillimetreImage(out);
    // Converting 720 units at once and dividing afterwards spreads the rounding to whole pixels,
    // so it hardly affects the value for one point.
    const double perPoint =
        window.LogicToPixel(SV::T_SIZE<short>(0, 720), uint16_t(8)).Height() / 720.0;
    // On a screen with 96 pixels per inch a point is 1.333 pixels, which makes the limit 1.5 * 10
    // * 1.333 = 20.
    const short most = short(std::lround(1.5 * 10 * perPoint));
    // The print height has to exceed the limit, otherwise the checks below would not see it
    // applied.
    ASSERT_LT(most, 35);
    EXPECT_EQ(out.LabelDeviceHeight(35, 10), most);
    // The limit applies to the size of the value, and the sign is kept.
    EXPECT_EQ(out.LabelDeviceHeight(-35, 10), -most);
    EXPECT_EQ(out.LabelDeviceHeight(short(most - 3), 10), most - 3) << "a smaller one stays";
    out.ChangeLabelFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 100)));
    // The font of height 100 comes out like the 10 points above: cut to the limit on the window,
    // and at 35 on the picture below.
    EXPECT_EQ(window.GetFont().GetSize().Height(), most);
    // A picture or a printer keeps the 1:1 print size.
    Canvas picture(200, 200, 0);
    MillimetreImage(picture.out);
    EXPECT_EQ(picture.out.LabelDeviceHeight(35, 10), 35);
    picture.out.ChangeLabelFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 100)));
    EXPECT_EQ(picture.dev.GetFont().GetSize().Height(), 35);
}

} // namespace

TEST(XOutputDrawing, RawPointsAsDoublesLandOnTheirIntegerPixelsAtOddZooms)
{
    // At zooms 1 and 3 (pixel centres on half pixels) and in every
    // orientation, a raw point given as doubles maps to the device pixel of
    // the integer point, and a clipped line starts and ends on those pixels.
    for (short code = 0; code < 8; ++code) {
        for (short zoom : {short(1), short(3), short(4)}) {
            Canvas cv(short(10 * zoom), 10, code);
            for (int32_t v = 0; v < 10; ++v) {
                // The coordinates add up to 9 and so are never equal, which lets swapped axes show
                // at every step.
                const T_POINT<int32_t> p(v, 9 - v);
                const T_POINT<short> d = cv.out.toDevice(p);
                EXPECT_EQ(cv.out.toDevice(DPoint(p)), T_POINT<int32_t>(d.X(), d.Y()))
                    << "code " << code << " zoom " << zoom << " raw " << v;
            }
            cv.out.DrawLine(T_POINT<int32_t>(2, 3), T_POINT<int32_t>(2, 6), true);
            const auto dark = cv.Dark();
            // The ends come from the integer form of toDevice, which ties the clipped line to the
            // same pixels as the points above.
            const T_POINT<short> a = cv.out.toDevice(T_POINT<int32_t>(2, 3));
            const T_POINT<short> b = cv.out.toDevice(T_POINT<int32_t>(2, 6));
            EXPECT_TRUE(dark.count({a.X(), a.Y()})) << "code " << code << " zoom " << zoom;
            EXPECT_TRUE(dark.count({b.X(), b.Y()})) << "code " << code << " zoom " << zoom;
        }
    }
}

TEST(XOutputDrawing, ArcsKeepTheirSideOfTheCircleInEveryOrientation)
{
    // The counter-clockwise arc from raw (80, 50) to (20, 50) is the half
    // through raw (50, 20), whether the output turns or mirrors the image,
    // for the integer and the double form.
    for (short code = 0; code < 8; ++code) {
        // Both overloads have to agree on which half is drawn, so each runs through all eight
        // orientations.
        for (bool doubles : {false, true}) {
            Canvas cv(100, 100, code);
            if (doubles)
                cv.out.DrawArc(DRectangle(20, 20, 80, 80), DPoint(80, 50), DPoint(20, 50), false);
            else
                cv.out.DrawArc(Raw(20, 20, 80, 80), T_POINT<int32_t>(80, 50),
                               T_POINT<int32_t>(20, 50), false);
            const auto dark = cv.Dark();
            // Accepts a dark pixel within 2 device pixels on each axis, which leaves room for
            // rounding of the curve but is far less than the 60 pixels between the two halves.
            auto near = [&](int32_t x, int32_t y) {
                const T_POINT<short> d = cv.out.toDevice(T_POINT<int32_t>(x, y));
                for (auto [px, py] : dark)
                    if (std::abs(px - d.X()) <= 2 && std::abs(py - d.Y()) <= 2) return true;
                return false;
            };
            // The circle has its centre at raw (50, 50) and radius 30, so (50, 21) and (50, 79)
            // lie one pixel inside its opposite extremes. If a mirrored output kept the order of
            // start and end, the other half would be drawn and both checks would fail.
            EXPECT_TRUE(near(50, 21)) << "code " << code << (doubles ? " doubles" : " integers");
            EXPECT_FALSE(near(50, 79)) << "code " << code << (doubles ? " doubles" : " integers");
        }
    }
}
