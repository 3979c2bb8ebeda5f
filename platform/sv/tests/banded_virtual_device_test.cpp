// A virtual device whose memory holds one band of rows: every band shows
// exactly the rows a device of the whole size shows after the same
// drawing (thin, wide and dashed lines clipped only where the whole device
// clips them, also under a clip of the caller's, XOR strokes, fills,
// hatches, text, bitmaps); rows outside the band cannot be read; selecting
// a band clears it; a large banded surface takes the memory of its band,
// not of the whole surface.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace SV;

Color Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return Color::FromRGB8(r, g, b);
}

using Drawing = std::function<void(OutputDevice&, short w, short h)>;

// Shapes of every kind over the whole height, several crossing each band
// border at many slopes.
void Scene(OutputDevice& d, short w, short h)
{
    auto at = [&](int fx, int fy) {
        return T_POINT<short>(short(w * fx / 100), short(h * fy / 100));
    };
    for (int i = 0; i < 14; ++i) {
        d.ChangePen(Pen(Rgb(200, 0, 0), uint16_t(i % 4), PEN_SOLID));
        d.DrawLine(at(2 + 7 * i, 0), at(98 - 6 * i, 100));
        d.DrawLine(at(0, 3 + 7 * i), at(100, 8 + 6 * i));
    }
    d.ChangePen(Pen(Rgb(0, 0, 200), 3, PEN_DASHDOT));
    d.DrawLine(at(5, 1), at(70, 99));
    d.ChangePen(Pen(Rgb(0, 150, 0), 2, PEN_SOLID));
    d.ChangeFillInBrush(Brush(Rgb(250, 250, 0), BRUSH_DIAGCROSS));
    d.DrawEllipse(T_RECTANGLE<short>(at(10, 5), at(90, 95)));
    d.ChangeFillInBrush(Brush(Rgb(0, 200, 200), BRUSH_SOLID));
    d.DrawPie(T_RECTANGLE<short>(at(30, 10), at(95, 90)), at(95, 50), at(30, 20));
    const T_POINT<short> star[5] = {at(50, 0), at(80, 100), at(5, 35), at(95, 35), at(20, 100)};
    d.DrawPolyLine(Polygon(5, star));
    d.ChangeFont(Font(String("Arial"), T_SIZE<short>(0, short(h / 12))));
    d.DrawText(at(5, 45), String("Across the band border"));
    QImage picture(40, 90, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 2, 128));
    const Bitmap bitmap(picture);
    d.DrawBitmap(at(60, 40), T_SIZE<short>(80, 180), bitmap);
    d.ChangeRasterOp(ROP_XOR);
    d.ChangePen(Pen(Rgb(255, 255, 255), 4, PEN_SOLID));
    d.DrawLine(at(1, 99), at(99, 1));
    d.ChangeRasterOp(ROP_OVERPAINT);
    // Lines under a clip of the caller's that crosses the bands.
    d.IntersectClipRegion(T_RECTANGLE<short>(at(20, 20), at(80, 80)));
    d.ChangePen(Pen(Rgb(90, 0, 90), 3, PEN_SOLID));
    for (int i = 0; i < 6; ++i)
        d.DrawLine(at(0, 10 * i), at(100, 100 - 9 * i));
    d.ChangeClipRegion();
}

std::vector<uint32_t> Row(const VirtualDevice& d, short y)
{
    const uint32_t* p = d.GetRowPixels(y);
    const short w = d.GetOutputSizePixel().Width();
    std::vector<uint32_t> row(size_t(w), 0);
    if (p)
        for (short x = 0; x < w; ++x)
            row[size_t(x)] = p[x] & 0xFFFFFFu;
    return row;
}

TEST(BandedVirtualDevice, EveryBandShowsTheRowsOfTheWholeSurface)
{
    svtest::EnsureApp();
    struct Case
    {
        short w, h, band;
    } cases[] = {{300, 700, 256}, {257, 513, 64}, {120, 400, 399}, {64, 90, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " rows in bands of " + std::to_string(c.band));
        VirtualDevice whole;
        ASSERT_TRUE(whole.SetOutputSizePixel(T_SIZE<short>(c.w, c.h)));
        Scene(whole, c.w, c.h);
        VirtualDevice banded;
        ASSERT_TRUE(banded.SetBandedOutputSizePixel(T_SIZE<short>(c.w, c.h), c.band));
        EXPECT_EQ(banded.GetBandRows(), c.band);
        EXPECT_EQ(banded.GetOutputSizePixel(), T_SIZE<short>(c.w, c.h));
        int differing = 0, firstRow = -1;
        for (short top = 0; top < c.h; top = short(top + c.band)) {
            if (top > 0) {
                ASSERT_TRUE(banded.SelectBand(top));
            }
            banded.Push();
            Scene(banded, c.w, c.h);
            banded.Pop();
            for (short y = top; y < c.h && y < top + c.band; ++y)
                if (Row(banded, y) != Row(whole, y)) {
                    ++differing;
                    if (firstRow < 0) firstRow = y;
                }
            if (top > 0) {
                EXPECT_EQ(banded.GetRowPixels(short(top - 1)), nullptr);
            }
            if (top + c.band < c.h) {
                EXPECT_EQ(banded.GetRowPixels(short(top + c.band)), nullptr);
            }
        }
        EXPECT_EQ(differing, 0) << "first differing row " << firstRow;
    }
}

TEST(BandedVirtualDevice, SelectingABandClearsItAndRefusesRowsOutside)
{
    svtest::EnsureApp();
    VirtualDevice d;
    EXPECT_FALSE(d.SelectBand(0)) << "no bands";
    EXPECT_EQ(d.GetBandRows(), 0);
    ASSERT_TRUE(d.SetBandedOutputSizePixel(T_SIZE<short>(50, 100), 40));
    d.ChangeFillInBrush(Brush(Rgb(10, 20, 30)));
    d.ChangePen(Pen(PEN_NULL));
    d.DrawRect(T_RECTANGLE<short>(0, 0, 49, 99));
    EXPECT_EQ(Row(d, 39)[0], 0x0A141Eu);
    ASSERT_TRUE(d.SelectBand(40));
    EXPECT_EQ(Row(d, 40)[0], 0xFFFFFFu) << "a new band starts from the background";
    EXPECT_EQ(d.GetRowPixels(39), nullptr);
    EXPECT_FALSE(d.SelectBand(100));
    EXPECT_FALSE(d.SelectBand(-1));
    // An ordinary size ends the bands.
    ASSERT_TRUE(d.SetOutputSizePixel(T_SIZE<short>(20, 20)));
    EXPECT_EQ(d.GetBandRows(), 0);
    EXPECT_NE(d.GetRowPixels(0), nullptr);
    EXPECT_FALSE(d.SetBandedOutputSizePixel(T_SIZE<short>(0, 10), 5));
    EXPECT_FALSE(d.SetBandedOutputSizePixel(T_SIZE<short>(10, 10), 0));
}

// Resident memory of the process in bytes.
long Resident()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

TEST(BandedVirtualDevice, ALargeSurfaceTakesTheMemoryOfItsBand)
{
    svtest::EnsureApp();
    // 16000 x 16000 pixels: 1 GB as one surface, 16 MB a band.
    const short side = 16000, band = 256;
    const long before = Resident();
    VirtualDevice d;
    ASSERT_TRUE(d.SetBandedOutputSizePixel(T_SIZE<short>(side, side), band));
    d.ChangeFillInBrush(Brush(Rgb(0, 0, 255)));
    d.ChangePen(Pen(Rgb(255, 0, 0), 3, PEN_SOLID));
    for (short top = 0; top < side; top = short(top + band)) {
        if (top > 0) {
            ASSERT_TRUE(d.SelectBand(top));
        }
        d.DrawEllipse(T_RECTANGLE<short>(0, 0, side - 1, side - 1));
        d.DrawLine(T_POINT<short>(0, 0), T_POINT<short>(side - 1, side - 1));
    }
    const uint32_t* low = d.GetRowPixels(side - 100);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low[side / 2] & 0xFFFFFFu, 0x0000FFu) << "the ellipse filled near its bottom";
    EXPECT_EQ(low[side - 100] & 0xFFFFFFu, 0xFF0000u) << "the diagonal";
    EXPECT_LT(Resident() - before, 300L << 20);
}

} // namespace
