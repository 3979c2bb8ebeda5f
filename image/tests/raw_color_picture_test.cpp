// Colour pictures of colour raw data: bitmaps mapped onto a quadrilateral
// of the data (nearest pixel and triangle interpolation, points outside,
// the mapping's steppers) and rectangles stretched in the eight
// orientations, through three colour tables.
#include "image/display/transfer_look_up.h"
#include "image/raw/quadrilateral_mapping.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace imagetest;

namespace {

using Rect16 = SV::T_RECTANGLE<short>;
using Rect32 = SV::T_RECTANGLE<int32_t>;
using RGB = std::array<int, 3>;

class ColorPicture : public RawDataTest
{
protected:
    std::shared_ptr<ColorImageRawData> Colour(int w, int h, int bits,
                                              const std::vector<uint8_t>& bytes)
    {
        SmartImageFileAccess access =
            Image("c" + std::to_string(++m_images) + ".raw", Header(w, h, bits), bytes);
        auto data = ColorImageRawData::Create(access.get());
        EXPECT_TRUE(data);
        if (data) {
            EXPECT_EQ(data->LoadRawData(access), XERR_NONE);
        }
        return data;
    }
    int m_images = 0;
};

// Entry i shows i (wrapping at 256), offset per channel.
RGBTransferLookUp Tables(int32_t size, int red = 0, int green = 0, int blue = 0)
{
    RGBTransferLookUp t(size);
    for (int32_t i = 0; i < size; ++i) {
        t.GetRed().begin()[i] = uint8_t(i + red);
        t.GetGreen().begin()[i] = uint8_t(i + green);
        t.GetBlue().begin()[i] = uint8_t(i + blue);
    }
    return t;
}

Rect16 Target(int w, int h)
{
    return Rect16(0, 0, short(w - 1), short(h - 1));
}

// Red, green, blue of a 24-bit bitmap pixel (stored blue, green, red).
RGB At(const PackedDIB& dib, int x, int y)
{
    const unsigned char* p = dib.getLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

std::vector<uint8_t> Rgb24(int w, int h, RGB (*f)(int, int))
{
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c : f(x, y))
                v.push_back(uint8_t(c));
    return v;
}

RGB Pattern(int x, int y)
{
    return {x * 20 + y, 200 - x * 7 - y * 3, (x * y * 13) % 251};
}

// ------------------------------------------------------------ mapped pictures

TEST_F(ColorPicture, CornersOfTheDataReproduceItPixelForPixel)
{
    // A = (0, 0), B = (w, 0), C = (0, h), D = (w, h) onto w x h pixels shows
    // every pixel at its place, with and without interpolation.
    const int w = 9, h = 7;
    auto data = Colour(w, h, 24, Rgb24(w, h, Pattern));
    for (bool interpolate : {false, true}) {
        QuadrilateralMapping m;
        m.Set(DPoint(0, 0), DPoint(w, 0), DPoint(0, h), DPoint(w, h), w, h, 0, 0);
        std::unique_ptr<PackedDIB> dib(
            data->TransformRGBDIB(m, Target(w, h), Tables(256), interpolate));
        ASSERT_TRUE(dib && dib->isValid());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(At(*dib, x, y), Pattern(x, y))
                    << x << "," << y << (interpolate ? " interpolated" : "");
        EXPECT_NEAR(m.leftY.value, double(h), 1e-9) << "the steppers stand one line past the end";
        EXPECT_NEAR(m.rightX.value, double(w), 1e-9);
    }
}

TEST_F(ColorPicture, PixelBytesAreBlueGreenRedOfTheTables)
{
    // A 24-bit pixel (200, 100, 50) through identity tables is stored as the
    // bytes 50, 100, 200; offset tables show that each channel reads its own.
    auto data = Colour(1, 1, 24, {200, 100, 50});
    QuadrilateralMapping m;
    m.Set(DPoint(0, 0), DPoint(1, 0), DPoint(0, 1), DPoint(1, 1), 1, 1, 0, 0);
    std::unique_ptr<PackedDIB> dib(data->TransformRGBDIB(m, Target(1, 1), Tables(256), false));
    const unsigned char* p = dib->getLine(0);
    EXPECT_EQ(p[0], 50);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 200);
    m.Set(DPoint(0, 0), DPoint(1, 0), DPoint(0, 1), DPoint(1, 1), 1, 1, 0, 0);
    dib.reset(data->TransformRGBDIB(m, Target(1, 1), Tables(256, 1, 2, 3), false));
    EXPECT_EQ(At(*dib, 0, 0), (RGB{201, 102, 53}));
}

TEST_F(ColorPicture, PointsOutsideTheDataShowLevelZero)
{
    // A target pixel mapped to (-0.2, 5) shows entry 0 of the three tables;
    // one mapped just inside the last column shows data.
    auto data = Colour(4, 8, 24, Rgb24(4, 8, Pattern));
    const RGBTransferLookUp t = Tables(256, 11, 22, 33);
    for (double x : {-0.2, 3.2, 2.9}) {
        QuadrilateralMapping m;
        m.Set(DPoint(x, 5), DPoint(x, 5), DPoint(x, 5), DPoint(x, 5), 1, 1, 0, 0);
        std::unique_ptr<PackedDIB> dib(data->TransformRGBDIB(m, Target(1, 1), t, false));
        const RGB p = Pattern(3, 5);
        const RGB expect = x < 0 || x > 3
                               ? RGB{11, 22, 33}
                               : RGB{(p[0] + 11) % 256, (p[1] + 22) % 256, (p[2] + 33) % 256};
        EXPECT_EQ(At(*dib, 0, 0), expect) << "x " << x;
    }
}

TEST_F(ColorPicture, InterpolationUsesTheTriangleAroundThePoint)
{
    // On grey p(2,3) = 0, p(3,3) = 100, p(2,4) = 40, p(3,4) = 200: the point
    // (2.25, 3.75) gives 0.25 x 0 + 0.5 x 40 + 0.25 x 200 = 70 (fx below fy),
    // (2.75, 3.25) gives 0.25 x 0 + 0.5 x 100 + 0.25 x 200 = 100; on the
    // last column and line no pixel beyond is read.
    std::vector<uint8_t> grey(5 * 5, 0);
    grey[3 * 5 + 2] = 0;
    grey[3 * 5 + 3] = 100;
    grey[4 * 5 + 2] = 40;
    grey[4 * 5 + 3] = 200;
    grey[4 * 5 + 4] = 90;
    auto data = Colour(5, 5, 8, grey);
    struct Case
    {
        double x, y;
        int value;
    } cases[] = {{2.25, 3.75, 70}, {2.75, 3.25, 100}, {2.5, 4.0, 120},
                 {3.0, 3.5, 150},  {4.0, 4.0, 90},    {3.5, 4.0, 145}};
    for (const Case& c : cases) {
        QuadrilateralMapping m;
        const DPoint p(c.x, c.y);
        m.Set(p, p, p, p, 1, 1, 0, 0);
        std::unique_ptr<PackedDIB> dib(data->TransformRGBDIB(m, Target(1, 1), Tables(256), true));
        EXPECT_EQ(At(*dib, 0, 0), (RGB{c.value, c.value, c.value})) << c.x << "," << c.y;
    }
}

TEST_F(ColorPicture, SkewedQuadrilateralMapsEveryPixelAsTheFormulaSays)
{
    // A turned and sheared frame onto part of a larger target: each pixel
    // shows the nearest data pixel of left(i) + (x0 + j) (right(i) - left(i))
    // / width, with left and right on the frame's edges at line y0 + i.
    const int w = 30, h = 24;
    auto data = Colour(w, h, 48, [&] {
        std::vector<uint8_t> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int value = (x * 1000 + y * 37 + c * 5000) % 65536;
                    v.push_back(uint8_t(value));
                    v.push_back(uint8_t(value >> 8));
                }
        return v;
    }());
    const DPoint a(3.1, 1.7), b(27.3, 4.9), c(1.3, 20.2), d(24.9, 22.6);
    const int tw = 40, th = 30, x0 = 5, y0 = 4, dw = 25, dh = 20;
    QuadrilateralMapping m;
    m.Set(a, b, c, d, tw, th, x0, y0);
    // Tables of 65536 entries: value v shows v / 256.
    RGBTransferLookUp t(65536);
    for (int32_t i = 0; i < 65536; ++i)
        t.GetRed().begin()[i] = t.GetGreen().begin()[i] = t.GetBlue().begin()[i] = uint8_t(i >> 8);
    std::unique_ptr<PackedDIB> dib(data->TransformRGBDIB(m, Target(dw, dh), t, false));
    int checked = 0;
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j) {
            const double fy = double(y0 + i) / th, fx = double(x0 + j) / tw;
            const DPoint l = a + (c - a) * fy, r = b + (d - b) * fy;
            const DPoint p = l + (r - l) * fx;
            const double ex = p.X() + 0.5 - std::floor(p.X() + 0.5);
            const double ey = p.Y() + 0.5 - std::floor(p.Y() + 0.5);
            if (std::min({ex, 1 - ex, ey, 1 - ey}) < 1e-6) continue; // a tie of rounding
            RGB expect;
            if (p.X() < 0 || p.X() > w - 1 || p.Y() < 0 || p.Y() > h - 1) {
                expect = {0, 0, 0};
            } else {
                const int px = int(p.X() + 0.5), py = int(p.Y() + 0.5);
                for (int k = 0; k < 3; ++k)
                    expect[size_t(k)] = ((px * 1000 + py * 37 + k * 5000) % 65536) >> 8;
            }
            EXPECT_EQ(At(*dib, j, i), expect) << j << "," << i;
            ++checked;
        }
    EXPECT_GT(checked, dw * dh * 9 / 10);
}

TEST_F(ColorPicture, ShortTablesAreNeverReadPastTheirEnd)
{
    // 16-bit values above a table's last entry show that entry.
    std::vector<uint8_t> bytes = Words({60000, 100});
    auto data = Colour(2, 1, 16, bytes);
    QuadrilateralMapping m;
    m.Set(DPoint(0, 0), DPoint(2, 0), DPoint(0, 1), DPoint(2, 1), 2, 1, 0, 0);
    std::unique_ptr<PackedDIB> dib(data->TransformRGBDIB(m, Target(2, 1), Tables(256), false));
    EXPECT_EQ(At(*dib, 0, 0), (RGB{255, 255, 255})) << "the last entry";
    EXPECT_EQ(At(*dib, 1, 0), (RGB{100, 100, 100}));
    std::unique_ptr<PackedDIB> s(
        data->StretchRGBDIB(Rect32(0, 0, 1, 0), Target(2, 1), Tables(256), 0));
    EXPECT_EQ(At(*s, 0, 0), (RGB{255, 255, 255}));
}

// ------------------------------------------------------------ stretched pictures

// Turns a picture (rows of pixels) by the output's rotation code: code / 2
// clockwise quarter turns, then mirrored top to bottom when odd.
std::vector<std::vector<RGB>> Turn(std::vector<std::vector<RGB>> p, int code)
{
    for (int t = 0; t < code / 2; ++t) {
        const size_t h = p.size(), w = p[0].size();
        std::vector<std::vector<RGB>> q(w, std::vector<RGB>(h));
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                q[x][h - 1 - y] = p[y][x];
        p = q;
    }
    if (code % 2) std::reverse(p.begin(), p.end());
    return p;
}

TEST_F(ColorPicture, StretchInEveryOrientationTurnsThePicture)
{
    // Equal sizes: each of the eight codes shows the source turned and
    // mirrored as the output's rotation code says; code 4 of a row (a, b, c)
    // gives the bottom row c, b, a.
    const int w = 3, h = 2;
    auto data = Colour(w, h, 24, Rgb24(w, h, Pattern));
    std::vector<std::vector<RGB>> source(size_t(h), std::vector<RGB>(size_t(w), RGB{}));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source[size_t(y)][size_t(x)] = Pattern(x, y);
    for (short code = 0; code < 8; ++code) {
        const auto turned = Turn(source, code);
        const int tw = int(turned[0].size()), th = int(turned.size());
        std::unique_ptr<PackedDIB> dib(
            data->StretchRGBDIB(Rect32(0, 0, w - 1, h - 1), Target(tw, th), Tables(256), code));
        ASSERT_TRUE(dib && dib->isValid());
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                EXPECT_EQ(At(*dib, x, y), turned[size_t(y)][size_t(x)])
                    << "code " << code << " at " << x << "," << y;
    }
    std::unique_ptr<PackedDIB> row(
        data->StretchRGBDIB(Rect32(0, 0, 2, 0), Target(3, 1), Tables(256), 4));
    EXPECT_EQ(At(*row, 0, 0), Pattern(2, 0));
    EXPECT_EQ(At(*row, 2, 0), Pattern(0, 0));
}

TEST_F(ColorPicture, StretchChoosesSamplesAsTheGreyStretchDoes)
{
    // 4 grey pixels onto 10 show 0 0 0 1 1 2 2 2 3 3; 5 onto 2 show pixels
    // 2 and 4 (the last of each group); rows alike.
    auto data = Colour(5, 1, 8, {10, 11, 12, 13, 14});
    std::unique_ptr<PackedDIB> wide(
        data->StretchRGBDIB(Rect32(0, 0, 3, 0), Target(10, 1), Tables(256), 0));
    const int expect[10] = {10, 10, 10, 11, 11, 12, 12, 12, 13, 13};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(At(*wide, x, 0)[0], expect[x]) << x;
    std::unique_ptr<PackedDIB> narrow(
        data->StretchRGBDIB(Rect32(0, 0, 4, 0), Target(2, 1), Tables(256), 0));
    EXPECT_EQ(At(*narrow, 0, 0)[0], 12);
    EXPECT_EQ(At(*narrow, 1, 0)[0], 14);
    std::unique_ptr<PackedDIB> tall(
        data->StretchRGBDIB(Rect32(1, 0, 1, 0), Target(1, 3), Tables(256), 0));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(At(*tall, 0, y), (RGB{11, 11, 11})) << "one row shown on every line";
}

TEST_F(ColorPicture, BadArgumentsGiveAnUnfilledBitmap)
{
    // Code 8, a source reaching past the data or an empty one: the bitmap of
    // the target's size comes back with every pixel 0.
    auto data = Colour(3, 3, 24, Rgb24(3, 3, Pattern));
    const Rect32 sources[] = {Rect32(0, 0, 2, 2), Rect32(1, 1, 3, 2), Rect32(-1, 0, 1, 1),
                              Rect32(0, 0, Rect32::EMPTY, Rect32::EMPTY)};
    const short codes[] = {8, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        std::unique_ptr<PackedDIB> dib(
            data->StretchRGBDIB(sources[k], Target(3, 3), Tables(256), codes[k]));
        ASSERT_TRUE(dib && dib->isValid()) << k;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(At(*dib, x, y), (RGB{0, 0, 0})) << "case " << k;
    }
}

} // namespace
