// Drawing on a virtual device, checked pixel by pixel: inclusive rectangles,
// line ends, arc direction, raster operations, clipping, hatched polygons,
// text orientation and map modes with fractional scales.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <functional>
#include <vector>

namespace {

using namespace SV;

using svtest::EnsureApp;

const Color kBlack = Color::FromRGB8(0, 0, 0);
const Color kWhite = Color::FromRGB8(255, 255, 255);
const Color kRed = Color::FromRGB8(255, 0, 0);

// A white device of the given size with a black pen and no fill.
struct Canvas
{
    VirtualDevice dev;
    Canvas(short w, short h)
    {
        EnsureApp();
        dev.SetOutputSizePixel(T_SIZE<short>(w, h));
        dev.ChangePen(Pen(kBlack));
        dev.ChangeFillInBrush(Brush(BRUSH_NULL));
    }
    QImage Image() const
    {
        Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), dev.GetOutputSize());
        return b.GetImage().convertToFormat(QImage::Format_RGB32);
    }
};

bool IsBlack(const QImage& img, int x, int y)
{
    return (img.pixel(x, y) & 0xFFFFFF) == 0;
}

// Every pixel of img is black exactly where want says so.
::testing::AssertionResult MatchesMask(const QImage& img, const std::function<bool(int, int)>& want)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsBlack(img, x, y) != want(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << (IsBlack(img, x, y) ? "black" : "not black");
    return ::testing::AssertionSuccess();
}

// An outline of (l, t, r, b) covers r - l + 1 columns and b - t + 1 rows,
// whichever way the corners are given.
TEST(DrawVirtualDevice, RectangleOutlineIsInclusive)
{
    struct Case
    {
        T_RECTANGLE<short> rect;
        int l, t, r, b;
    };
    const Case cases[] = {
        {{2, 3, 7, 9}, 2, 3, 7, 9},
        {{7, 9, 2, 3}, 2, 3, 7, 9},   // corners exchanged
        {{5, 5, 5, 5}, 5, 5, 5, 5},   // one pixel
        {{1, 4, 12, 4}, 1, 4, 12, 4}, // one row
    };
    for (const Case& c : cases) {
        Canvas cv(16, 16);
        cv.dev.DrawRect(c.rect);
        EXPECT_TRUE(MatchesMask(cv.Image(),
                                [&](int x, int y) {
                                    bool inside = x >= c.l && x <= c.r && y >= c.t && y <= c.b;
                                    bool edge = x == c.l || x == c.r || y == c.t || y == c.b;
                                    return inside && edge;
                                }))
            << "rectangle " << c.rect.Left() << "," << c.rect.Top() << "," << c.rect.Right() << ","
            << c.rect.Bottom();
    }
}

TEST(DrawVirtualDevice, FilledRectangleCoversItsEdgesAndInterior)
{
    Canvas cv(12, 12);
    cv.dev.ChangeFillInBrush(Brush(kRed));
    cv.dev.DrawRect(T_RECTANGLE<short>(2, 2, 8, 6));
    QImage img = cv.Image();
    EXPECT_TRUE(IsBlack(img, 2, 2) && IsBlack(img, 8, 6)) << "outline in the pen's colour";
    EXPECT_EQ(img.pixel(5, 4) & 0xFFFFFF, 0xFF0000u) << "interior in the fill colour";
    EXPECT_EQ(img.pixel(9, 4) & 0xFFFFFF, 0xFFFFFFu) << "nothing right of the right edge";
    EXPECT_EQ(img.pixel(5, 7) & 0xFFFFFF, 0xFFFFFFu) << "nothing below the bottom edge";
}

TEST(DrawVirtualDevice, EmptyRectangleDrawsNothing)
{
    Canvas cv(8, 8);
    cv.dev.ChangeFillInBrush(Brush(kRed));
    cv.dev.DrawRect(T_RECTANGLE<short>(1, 1, T_RECTANGLE<short>::EMPTY, 5));
    EXPECT_TRUE(MatchesMask(cv.Image(), [](int, int) { return false; }));
}

// A line covers both of its end points and nothing beyond.
TEST(DrawVirtualDevice, LineCoversBothEnds)
{
    struct Case
    {
        T_POINT<short> a, b;
    };
    const Case cases[] = {{{2, 3}, {9, 3}}, {{9, 3}, {2, 3}}, {{4, 1}, {4, 10}}};
    for (const Case& c : cases) {
        Canvas cv(12, 12);
        cv.dev.DrawLine(c.a, c.b);
        int x0 = std::min(c.a.X(), c.b.X()), x1 = std::max(c.a.X(), c.b.X());
        int y0 = std::min(c.a.Y(), c.b.Y()), y1 = std::max(c.a.Y(), c.b.Y());
        EXPECT_TRUE(MatchesMask(
            cv.Image(), [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }));
    }
}

// Arcs run counter-clockwise from the radial start point to the end point:
// from east to north is the upper right quarter, from north to east the other
// three quarters.
TEST(DrawVirtualDevice, ArcRunsCounterClockwiseFromStartToEnd)
{
    struct Case
    {
        T_POINT<short> start, end;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    };
    // Radial points well outside the circle: only their direction counts.
    const T_POINT<short> east(100, 30), north(30, -50), west(-50, 30);
    const Case cases[] = {
        {east, north, true, false, false, false},
        {north, east, false, true, true, false}, // and the lower right as well
        {east, west, true, true, false, false},
        {west, east, false, false, true, true},
    };
    for (const Case& c : cases) {
        Canvas cv(61, 61);
        cv.dev.DrawArc(T_RECTANGLE<short>(10, 10, 50, 50), c.start, c.end);
        QImage img = cv.Image();
        // Count ink in each quarter, leaving out a band along the axes.
        int q[4] = {0, 0, 0, 0};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (!IsBlack(img, x, y) || std::abs(x - 30) < 3 || std::abs(y - 30) < 3) continue;
                int idx = y < 30 ? (x > 30 ? 0 : 1) : (x < 30 ? 2 : 3);
                ++q[idx];
            }
        EXPECT_EQ(q[0] > 0, c.upperRight) << "upper right";
        EXPECT_EQ(q[1] > 0, c.upperLeft) << "upper left";
        EXPECT_EQ(q[2] > 0, c.lowerLeft) << "lower left";
        if (c.start == north && c.end == east)
            EXPECT_GT(q[3], 0) << "north to east covers the lower right";
        else
            EXPECT_EQ(q[3] > 0, c.lowerRight) << "lower right";
    }
}

// A pie from east to north fills the upper right quarter only.
TEST(DrawVirtualDevice, PieFillsTheCounterClockwiseSector)
{
    Canvas cv(61, 61);
    cv.dev.ChangeFillInBrush(Brush(kBlack));
    cv.dev.DrawPie(T_RECTANGLE<short>(10, 10, 50, 50), T_POINT<short>(100, 30),
                   T_POINT<short>(30, -50));
    QImage img = cv.Image();
    EXPECT_TRUE(IsBlack(img, 38, 22)) << "inside the upper right quarter";
    EXPECT_FALSE(IsBlack(img, 22, 22)) << "upper left";
    EXPECT_FALSE(IsBlack(img, 22, 38)) << "lower left";
    EXPECT_FALSE(IsBlack(img, 38, 38)) << "lower right";
}

TEST(DrawVirtualDevice, ArcWithEqualEndsIsTheWholeEllipse)
{
    Canvas cv(41, 41);
    cv.dev.DrawArc(T_RECTANGLE<short>(0, 0, 40, 40), T_POINT<short>(40, 20),
                   T_POINT<short>(40, 20));
    QImage img = cv.Image();
    EXPECT_TRUE(IsBlack(img, 20, 0) && IsBlack(img, 0, 20) && IsBlack(img, 20, 40) &&
                IsBlack(img, 40, 20))
        << "top, left, bottom and right of the circle";
}

// A picture with many colours, so that XOR and invert are seen on each.
void PaintPattern(VirtualDevice& dev)
{
    T_SIZE<short> s = dev.GetOutputSizePixel();
    Bitmap b(s, 24);
    for (short y = 0; y < s.Height(); ++y)
        for (short x = 0; x < s.Width(); ++x)
            b.SetPixelColor(x, y, Color::FromRGB8(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y)));
    dev.DrawBitmap(T_POINT<short>(0, 0), b);
}

// Many lines in one call give the pixels of each line drawn alone, in turn:
// lines along rows and columns (written straight into an image's rows),
// slanted ones and single points, partly outside the device, with thin,
// dotted and wide pens, overpainted and in XOR, unclipped and clipped to a
// rectangle or a polygon.
TEST(DrawVirtualDevice, LinesInOneCallAsEachAlone)
{
    EnsureApp();
    uint32_t seed = 106;
    const auto next = [&seed](int n) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return int(seed % uint32_t(n));
    };
    std::vector<T_POINT<short>> ends;
    for (int i = 0; i < 400; ++i) {
        const T_POINT<short> a(short(next(90) - 5), short(next(70) - 5));
        T_POINT<short> b = a;
        switch (next(4)) {
        case 0:
            b = T_POINT<short>(short(next(90) - 5), a.Y());
            break;
        case 1:
            b = T_POINT<short>(a.X(), short(next(70) - 5));
            break;
        case 2:
            b = T_POINT<short>(short(next(90) - 5), short(next(70) - 5));
            break;
        default:
            break; // a point
        }
        ends.push_back(a);
        ends.push_back(b);
    }
    Polygon clipShape(4);
    clipShape.ChangePoint(T_POINT<short>(10, 5), 0);
    clipShape.ChangePoint(T_POINT<short>(70, 15), 1);
    clipShape.ChangePoint(T_POINT<short>(50, 60), 2);
    clipShape.ChangePoint(T_POINT<short>(5, 40), 3);
    const Pen pens[] = {Pen(kBlack), Pen(kRed), Pen(Color::FromRGB8(0, 0, 255), 0, PEN_DOT),
                        Pen(kRed, 3, PEN_SOLID)};
    // Pixels at scale 1 with and without an origin (each point moved by
    // it), and scaled pixels.
    const MapMode maps[] = {
        MapMode(),
        MapMode(MAP_PIXEL, T_POINT<short>(7, -4), Fraction(1, 1), Fraction(2, 2)),
        MapMode(MAP_PIXEL, T_POINT<short>(-3, 2), Fraction(1, 2), Fraction(3, 2)),
    };
    for (const MapMode& map : maps)
        for (uint16_t rop : {ROP_OVERPAINT, ROP_XOR})
            for (int clip = 0; clip < 3; ++clip)
                for (const Pen& pen : pens) {
                    SCOPED_TRACE(::testing::Message()
                                 << "map origin " << map.GetOrigin().X() << ", raster op " << rop
                                 << ", clip " << clip << ", pen width " << pen.GetWidth());
                    Canvas alone(80, 60), together(80, 60);
                    for (Canvas* cv : {&alone, &together}) {
                        PaintPattern(cv->dev);
                        cv->dev.ChangeMapMode(map);
                        if (clip == 1)
                            cv->dev.ChangeClipRegion(Region(T_RECTANGLE<short>(8, 6, 60, 50)));
                        if (clip == 2) cv->dev.ChangeClipRegion(Region(clipShape));
                        cv->dev.ChangeRasterOp(rop);
                        cv->dev.ChangePen(pen);
                    }
                    for (size_t i = 0; i < ends.size(); i += 2)
                        alone.dev.DrawLine(ends[i], ends[i + 1]);
                    together.dev.DrawLines(ends.data(), uint32_t(ends.size() / 2));
                    const QImage want = alone.Image(), got = together.Image();
                    ASSERT_EQ(got.size(), want.size());
                    int differ = 0;
                    for (int y = 0; y < want.height(); ++y)
                        for (int x = 0; x < want.width(); ++x)
                            differ += want.pixel(x, y) != got.pixel(x, y);
                    EXPECT_EQ(differ, 0);
                }
}

// Drawing twice in XOR (and in invert) gives the picture back, whatever was
// drawn: the rubber bands of the mouse handlers rely on it.
TEST(DrawVirtualDevice, XorAndInvertTwiceRestoreThePicture)
{
    for (uint16_t rop : {ROP_XOR, ROP_INVERT}) {
        Canvas cv(64, 48);
        PaintPattern(cv.dev);
        const QImage before = cv.Image();
        cv.dev.ChangeRasterOp(rop);
        cv.dev.ChangePen(Pen(kWhite));
        Font f(String("Liberation Sans"), T_SIZE<short>(0, 14));
        f.ChangeTransparent(true);
        f.ChangeColor(kWhite);
        cv.dev.ChangeFont(f);
        Polygon tri(3);
        tri.ChangePoint(T_POINT<short>(40, 5), 0);
        tri.ChangePoint(T_POINT<short>(60, 20), 1);
        tri.ChangePoint(T_POINT<short>(45, 30), 2);
        auto draw = [&] {
            cv.dev.DrawRect(T_RECTANGLE<short>(3, 4, 30, 20));
            cv.dev.DrawLine(T_POINT<short>(0, 47), T_POINT<short>(63, 0));
            cv.dev.DrawEllipse(T_RECTANGLE<short>(10, 10, 50, 40));
            cv.dev.DrawPolyLine(tri);
            cv.dev.DrawText(T_POINT<short>(5, 28), String("Xor"));
        };
        draw();
        EXPECT_NE(cv.Image(), before) << "the first pass changes the picture";
        draw();
        EXPECT_EQ(cv.Image(), before) << "the second pass restores it, raster op " << rop;
    }
}

TEST(DrawVirtualDevice, XorWithWhiteInvertsEachColour)
{
    Canvas cv(8, 8);
    cv.dev.DrawPixel(T_POINT<short>(2, 2), Color::FromRGB8(0x12, 0x34, 0x56));
    cv.dev.ChangeRasterOp(ROP_XOR);
    cv.dev.ChangePen(Pen(kWhite));
    cv.dev.DrawLine(T_POINT<short>(0, 2), T_POINT<short>(7, 2));
    QImage img = cv.Image();
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xEDCBA9u);
    EXPECT_EQ(img.pixel(5, 2) & 0xFFFFFF, 0u) << "white XOR white is black";
    EXPECT_EQ(img.pixel(5, 3) & 0xFFFFFF, 0xFFFFFFu) << "next row untouched";
}

// Copying a virtual device onto another goes through the target's raster
// operation.
TEST(DrawVirtualDevice, CopyFromVirtualDeviceUsesTargetRasterOp)
{
    Canvas src(10, 10);
    src.dev.ChangeFillInBrush(Brush(kBlack));
    src.dev.DrawRect(T_RECTANGLE<short>(0, 0, 9, 9));
    src.dev.DrawPixel(T_POINT<short>(4, 4), kWhite);
    Canvas dst(20, 20);
    PaintPattern(dst.dev);
    const QImage before = dst.Image();
    dst.dev.ChangeRasterOp(ROP_XOR);
    T_POINT<short> at(5, 6);
    dst.dev.DrawOutDev(at, T_SIZE<short>(10, 10), T_POINT<short>(0, 0), T_SIZE<short>(10, 10),
                       src.dev);
    QImage once = dst.Image();
    EXPECT_EQ(once.pixel(5 + 4, 6 + 4), before.pixel(5 + 4, 6 + 4) ^ 0x00FFFFFFu)
        << "a white source pixel inverts the target";
    EXPECT_EQ(once.pixel(5, 6), before.pixel(5, 6)) << "a black source pixel leaves it";
    dst.dev.DrawOutDev(at, T_SIZE<short>(10, 10), T_POINT<short>(0, 0), T_SIZE<short>(10, 10),
                       src.dev);
    EXPECT_EQ(dst.Image(), before);
}

// Clipping keeps drawing inside the region; Pop brings back the pen, the
// raster operation and the clip that Push saved.
TEST(DrawVirtualDevice, ClipRegionAndPushPop)
{
    Canvas cv(20, 20);
    cv.dev.Push();
    cv.dev.ChangeClipRegion(Region(T_RECTANGLE<short>(5, 5, 9, 9)));
    cv.dev.ChangePen(Pen(kRed));
    cv.dev.ChangeRasterOp(ROP_XOR);
    cv.dev.Pop();
    EXPECT_FALSE(cv.dev.IsClipRegion());
    EXPECT_EQ(cv.dev.GetPen(), Pen(kBlack));
    EXPECT_EQ(cv.dev.GetRasterOp(), ROP_OVERPAINT);

    cv.dev.ChangeClipRegion(Region(T_RECTANGLE<short>(5, 5, 9, 9)));
    cv.dev.ChangeFillInBrush(Brush(kBlack));
    cv.dev.DrawRect(T_RECTANGLE<short>(0, 0, 19, 19));
    EXPECT_TRUE(
        MatchesMask(cv.Image(), [](int x, int y) { return x >= 5 && x <= 9 && y >= 5 && y <= 9; }));
    cv.dev.Pop(); // a Pop without a Push changes nothing
    EXPECT_TRUE(cv.dev.IsClipRegion());
}

TEST(DrawVirtualDevice, HatchedPolygonsSetThePaintersOwnPixels)
{
    // Polygons under transparent diagonal hatches, large ones without
    // outline filled by the device's own way, small or outlined ones by the
    // painter, with and without a clip region, give the pixels of the
    // painter's own pattern fill of the same polygons.
    EnsureApp();
    uint32_t seed = 99;
    const auto next = [&seed](int n) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return int(seed % uint32_t(n));
    };
    const Color blue = Color::FromRGB8(0, 0, 255), green = Color::FromRGB8(0, 160, 0);
    for (bool clipped : {false, true})
        for (bool outline : {false, true}) {
            Canvas cv(300, 200);
            cv.dev.ChangePen(Pen(PEN_NULL));
            cv.dev.ChangeFillInBrush(Brush(kWhite));
            cv.dev.DrawRect(T_RECTANGLE<short>(0, 0, 299, 199));
            cv.dev.ChangePen(outline ? Pen(kRed) : Pen(PEN_NULL));
            QImage want(300, 200, QImage::Format_RGB32);
            want.fill(Qt::white);
            QPainter qp(&want);
            qp.setRenderHint(QPainter::Antialiasing, false);
            // A pentagon as the clip: a region of many rectangles.
            const T_POINT<short> corners[] = {{20, 40}, {150, 5}, {280, 60}, {230, 190}, {40, 170}};
            if (clipped) {
                cv.dev.ChangeClipRegion(Region(Polygon(5, corners)));
                QPolygon pentagon;
                for (const auto& c : corners)
                    pentagon << QPoint(c.X(), c.Y());
                qp.setClipRegion(QRegion(pentagon, Qt::OddEvenFill));
            }
            for (int k = 0; k < 40; ++k) {
                // Band-like areas (a curve over a base), some small, some
                // reaching beyond the device, and a few crossing outlines.
                std::vector<T_POINT<short>> points;
                QPolygon q;
                const int x0 = next(320) - 20, width = k % 5 == 0 ? 6 : 10 + next(80);
                if (k % 7 == 3) {
                    for (int i = 0; i < 3 + next(6); ++i)
                        points.emplace_back(short(next(340) - 20), short(next(240) - 20));
                } else {
                    for (int x = x0; x <= x0 + width; x += 1 + next(3))
                        points.emplace_back(short(x), short(next(120) - 10));
                    points.emplace_back(short(x0 + width), short(130 + next(80)));
                    points.emplace_back(short(x0), short(130 + next(80)));
                }
                for (const auto& pt : points)
                    q << QPoint(pt.X(), pt.Y());
                const bool up = k % 2 == 0;
                const Color colour = k % 3 == 0 ? green : blue;
                Brush brush(colour, up ? BRUSH_UPDIAG : BRUSH_DOWNDIAG);
                brush.ChangeTransparent(true);
                cv.dev.ChangeFillInBrush(brush);
                cv.dev.DrawPolygon(Polygon(uint16_t(points.size()), points.data()));
                // The device's own form of a thin pen.
                QPen red(QColor(255, 0, 0));
                red.setWidth(0);
                red.setCosmetic(true);
                red.setCapStyle(Qt::SquareCap);
                red.setJoinStyle(Qt::MiterJoin);
                qp.setPen(outline ? red : QPen(Qt::NoPen));
                const RGB8 rgb = colour.GetRGB();
                qp.setBrush(QBrush(QColor(rgb.red, rgb.green, rgb.blue),
                                   up ? Qt::BDiagPattern : Qt::FDiagPattern));
                qp.drawPolygon(q, Qt::OddEvenFill);
            }
            qp.end();
            const QImage got = cv.Image();
            int differ = 0, inked = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    differ += (got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
                    inked += (want.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                }
            EXPECT_EQ(differ, 0) << (clipped ? "clipped" : "unclipped")
                                 << (outline ? ", outlined" : "");
            EXPECT_GT(inked, 2000) << "the hatches are drawn";
        }
}

// Bounding box of the ink (non-white pixels).
QRect InkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
}

// Text with line orientation 900 runs upwards from its position; the top of
// the letters faces left, so with top alignment the ink lies right of and
// above the position.
TEST(DrawVirtualDevice, TextAt900TenthsRunsUpwards)
{
    Font f(String("Liberation Sans"), T_SIZE<short>(0, 20));
    f.ChangeTransparent(true);
    Canvas flat(200, 200);
    flat.dev.ChangeFont(f);
    flat.dev.DrawText(T_POINT<short>(50, 120), String("Hello World"));
    QRect h = InkBox(flat.Image());

    f.ChangeLineOrientation(900);
    Canvas up(200, 200);
    up.dev.ChangeFont(f);
    up.dev.DrawText(T_POINT<short>(50, 120), String("Hello World"));
    QRect v = InkBox(up.Image());

    ASSERT_FALSE(h.isEmpty());
    ASSERT_FALSE(v.isEmpty());
    EXPECT_GT(v.height(), 3 * v.width()) << "the line stands upright";
    EXPECT_NEAR(v.height(), h.width(), 2) << "same length as the flat line";
    EXPECT_NEAR(v.width(), h.height(), 2);
    EXPECT_GE(v.left(), 50) << "letters lie right of the position";
    EXPECT_LE(v.bottom(), 120) << "and above it";
    EXPECT_GT(v.top(), 120 - h.width() - 4);
}

// The font's alignment names the line the position stands on: the top of
// the cell, the baseline or the bottom of the cell.
TEST(DrawVirtualDevice, TextAlignmentPlacesTheLine)
{
    struct Case
    {
        FontAlign align;
        int inkTopMin, inkBottomMax; // relative to the position's y
    };
    const Case cases[] = {
        {ALIGN_TOP, 0, 40},
        {ALIGN_BASELINE, -40, 0},
        {ALIGN_BOTTOM, -40, -1},
    };
    for (const Case& c : cases) {
        Canvas cv(120, 120);
        Font f(String("Liberation Sans"), T_SIZE<short>(0, 30));
        f.ChangeTransparent(true);
        f.ChangeAlign(c.align);
        cv.dev.ChangeFont(f);
        cv.dev.DrawText(T_POINT<short>(10, 60), String("Hx"));
        QRect ink = InkBox(cv.Image());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.top() - 60, c.inkTopMin) << "align " << c.align;
        EXPECT_LE(ink.bottom() - 60, c.inkBottomMax) << "align " << c.align;
        if (c.align == ALIGN_BASELINE) {
            EXPECT_GE(ink.bottom(), 58) << "letters sit on the line";
        }
        if (c.align == ALIGN_BOTTOM) {
            FontMetric m = cv.dev.GetFontMetric();
            EXPECT_NEAR(ink.bottom(), 60 - m.GetDescent(), 2) << "baseline a descent up";
        }
    }
}

TEST(DrawVirtualDevice, OpaqueTextFillsItsCell)
{
    Canvas cv(100, 40);
    Font f(String("Liberation Sans"), T_SIZE<short>(0, 16));
    f.ChangeFillColor(kRed);
    cv.dev.ChangeFont(f);
    cv.dev.DrawText(T_POINT<short>(4, 4), String("ab"));
    QImage img = cv.Image();
    T_SIZE<short> ts = cv.dev.GetTextSize(String("ab"));
    EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFF, 0xFF0000u) << "cell's top-left in the fill colour";
    EXPECT_EQ(img.pixel(4 + ts.Width(), 4) & 0xFFFFFF, 0xFFFFFFu) << "cell ends at the width";
}

TEST(DrawVirtualDevice, FontMetricAndTextSize)
{
    Canvas cv(10, 10);
    cv.dev.ChangeFont(Font(String("Arial"), T_SIZE<short>(0, 100)));
    FontMetric m = cv.dev.GetFontMetric();
    // Liberation Sans (Arial's metric twin): ascent 0.905, descent 0.212 em.
    EXPECT_NEAR(m.GetAscent(), 91, 1);
    EXPECT_NEAR(m.GetDescent(), 21, 1);
    EXPECT_EQ(m.GetHeight(), m.GetAscent() + m.GetDescent());
    EXPECT_EQ(m.GetLeading(), m.GetHeight() - 100) << "internal leading above the letters";
    T_SIZE<short> x1 = cv.dev.GetTextSize(String("X"));
    EXPECT_EQ(cv.dev.GetTextWidth(String("XXXX")), 4 * x1.Width());
    EXPECT_EQ(x1.Height(), m.GetHeight());
    EXPECT_EQ(cv.dev.GetTextWidth(String("abXc"), 2, 1), x1.Width()) << "index and length";
}

TEST(DrawVirtualDevice, KernTextPlacesCharactersAtTheirAdvances)
{
    Canvas cv(120, 30);
    Font f(String("Liberation Sans"), T_SIZE<short>(0, 16));
    f.ChangeTransparent(true);
    cv.dev.ChangeFont(f);
    const int32_t adv[] = {40, 80, 90};
    cv.dev.DrawKernText(T_POINT<short>(5, 5), String("III"), adv);
    QImage img = cv.Image();
    // Columns with ink: three groups starting near 5, 45 and 85.
    std::vector<int> starts;
    bool prev = false;
    for (int x = 0; x < img.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < img.height(); ++y)
            ink = ink || (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (ink && !prev) starts.push_back(x);
        prev = ink;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 5 + 1, 2);
    EXPECT_NEAR(starts[1], 45 + 1, 2);
    EXPECT_NEAR(starts[2], 85 + 1, 2);
}

// LogicToPixel with unit, origin and Fraction scales; values round half
// away from zero; PixelToLogic goes back.
TEST(DrawVirtualDevice, MapModeConversions)
{
    EnsureApp();
    VirtualDevice dev; // 96 dots per inch
    struct Case
    {
        MapMode mode;
        T_POINT<short> logic;
        T_POINT<short> pixel;
    };
    const Case cases[] = {
        {MapMode(MAP_PIXEL), {7, -3}, {7, -3}},
        {MapMode(MAP_INCH), {2, -1}, {192, -96}},
        {MapMode(MAP_POINT), {72, 36}, {96, 48}},
        {MapMode(MAP_100TH_MM), {2540, -2540}, {96, -96}},
        {MapMode(MAP_TWIP), {1440, 15}, {96, 1}},
        {MapMode(MAP_PIXEL, T_POINT<short>(10, 0), Fraction(1, 2), Fraction(3, 1)),
         {5, 2},
         {8, 6}}, // x: (5 + 10) / 2 = 7.5 rounds to 8
        {MapMode(MAP_PIXEL, T_POINT<short>(0, 0), Fraction(1, 2), Fraction(1, 2)),
         {-5, 5},
         {-3, 3}},
        {MapMode(MAP_MM, T_POINT<short>(0, 0), Fraction(2, 3), Fraction(2, 3)),
         {30, 0},
         {76, 0}}, // 30 mm * 2/3 = 20 mm = 75.59 pixels
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dev.LogicToPixel(c.logic, c.mode), c.pixel)
            << "unit " << c.mode.GetMapUnit() << " at " << c.logic.X() << "," << c.logic.Y();
    }
    // Through the device's own map mode, both ways.
    dev.ChangeMapMode(MapMode(MAP_POINT, T_POINT<short>(0, 0), Fraction(3, 2), Fraction(3, 2)));
    EXPECT_EQ(dev.LogicToPixel(T_SIZE<short>(48, 96)), T_SIZE<short>(96, 192));
    EXPECT_EQ(dev.PixelToLogic(T_SIZE<short>(96, 192)), T_SIZE<short>(48, 96));
    EXPECT_EQ(dev.LogicToPixel(T_SIZE<short>(0, 12), MAP_POINT), T_SIZE<short>(0, 16))
        << "a unit alone ignores the scale";
}

// A map mode with a scale draws scaled: a logical rectangle (1,1)-(2,2) at
// 3:1 covers pixels 3 to 6.
TEST(DrawVirtualDevice, DrawingFollowsTheMapMode)
{
    Canvas cv(12, 12);
    cv.dev.ChangeMapMode(MapMode(MAP_PIXEL, T_POINT<short>(0, 0), Fraction(3), Fraction(3)));
    cv.dev.ChangeFillInBrush(Brush(kBlack));
    cv.dev.DrawRect(T_RECTANGLE<short>(1, 1, 2, 2));
    EXPECT_TRUE(
        MatchesMask(cv.Image(), [](int x, int y) { return x >= 3 && x <= 6 && y >= 3 && y <= 6; }));
    EXPECT_EQ(cv.dev.GetOutputSize(), T_SIZE<short>(4, 4));
}

// Text in a font drawn after text in other fonts and at other scales leaves
// the pixels it leaves when drawn first: the device font follows the font
// and the map mode whatever was drawn before.
TEST(DrawVirtualDevice, TextAsOnAFreshDeviceAfterOtherFontsAndScales)
{
    Font a(String("Liberation Sans"), T_SIZE<short>(0, 16));
    a.ChangeTransparent(true);
    Font b(String("Liberation Serif"), T_SIZE<short>(0, 22));
    b.ChangeTransparent(true);
    b.ChangeWeight(WEIGHT_BOLD);
    auto draw = [](Canvas& cv, const Font& f, int scale) {
        cv.dev.ChangeMapMode(
            MapMode(MAP_PIXEL, T_POINT<short>(0, 0), Fraction(scale), Fraction(scale)));
        cv.dev.ChangeFont(f);
        cv.dev.DrawText(T_POINT<short>(2, 2), String("Row 12"));
    };
    for (const Font* f : {&a, &b})
        for (const int scale : {1, 2}) {
            Canvas fresh(120, 80);
            draw(fresh, *f, scale);
            Canvas scratch(120, 80), after(120, 80);
            const Font* const others[] = {&b, &a, f};
            for (const Font* other : others)
                for (const int s : {2, 1, 3 - scale})
                    draw(scratch, *other, s);
            draw(after, *f, scale);
            EXPECT_EQ(after.Image(), fresh.Image()) << "scale " << scale;
        }
    Canvas one(120, 80), two(120, 80);
    draw(one, a, 1);
    draw(two, a, 2);
    EXPECT_GT(InkBox(two.Image()).height(), InkBox(one.Image()).height() * 3 / 2);
}

TEST(DrawVirtualDevice, SizeRefusals)
{
    EnsureApp();
    VirtualDevice dev;
    EXPECT_TRUE(dev.SetOutputSizePixel(T_SIZE<short>(30, 20)));
    EXPECT_FALSE(dev.SetOutputSizePixel(T_SIZE<short>(0, 20)));
    EXPECT_FALSE(dev.SetOutputSizePixel(T_SIZE<short>(-5, 20)));
    EXPECT_FALSE(dev.SetOutputSizePixel(T_SIZE<short>(32000, 32000))) << "4 GB is refused";
    EXPECT_TRUE(Bitmap(T_SIZE<short>(32000, 32000), 24).IsEmpty());
    EXPECT_EQ(dev.GetOutputSizePixel(), T_SIZE<short>(30, 20)) << "a refused size keeps the old";
    dev.DrawPixel(T_POINT<short>(3, 3), kRed);
    ASSERT_TRUE(dev.SetOutputSizePixel(T_SIZE<short>(40, 40), false));
    EXPECT_EQ(dev.GetBitmap(T_POINT<short>(3, 3), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
              (RGB8{255, 0, 0}))
        << "resizing without erase keeps the contents";
    // Drawing far outside the surface is harmless.
    dev.DrawLine(T_POINT<short>(-30000, -30000), T_POINT<short>(30000, 30000));
    dev.DrawText(T_POINT<short>(32000, 32000), String("far"));
}

} // namespace
