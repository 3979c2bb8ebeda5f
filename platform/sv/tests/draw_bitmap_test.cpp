// Bitmaps of 1, 4, 8 and 24 bits: palettes, pixel access, drawing them, and
// their device-independent form as an outside reader (PIL, via a BMP file)
// decodes it.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

using namespace SV;

using svtest::EnsureApp;

// Multiplying by the odd 37 modulo 256 gives each of up to 256 entries a different red, so no two
// colours are equal and a search by colour can hit only one index. The casts wrap on purpose:
// entry 9 has red 333 - 256 = 77, green 255 - 99 = 156 and blue 45. With n = 0 the loop does not
// run and the palette has no entries.
Palette MakePalette(uint16_t n)
{
    Palette p(n);
    for (uint16_t i = 0; i < n; ++i)
        p.ChangeColor(i, Color::FromRGB8(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)));
    return p;
}

TEST(DrawBitmap, KindsPalettesAndPixels)
{
    struct Case
    {
        uint16_t bits;
        // Two to the power of bits, so the 24-bit case expects 16777216 although it has no palette
        // of that size.
        uint32_t colors;
    };
    for (Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{24, 1u << 24}}) {
        Bitmap b(T_SIZE<short>(5, 3), c.bits);
        EXPECT_EQ(b.GetBitCount(), c.bits);
        EXPECT_EQ(b.GetColorCount(), c.colors);
        EXPECT_EQ(b.GetSizePixel(), T_SIZE<short>(5, 3));
        // (4, 2) is the last pixel of a 5 x 3 bitmap, so this also reads right up to the edge.
        EXPECT_EQ(b.GetPixelColor(4, 2).GetRGB(), (RGB8{0, 0, 0})) << "starts black";
    }
    Palette pal = MakePalette(16);
    Bitmap b4(T_SIZE<short>(4, 4), 4, &pal);
    EXPECT_EQ(b4.GetPalette(), pal);
    b4.SetPixelIndex(1, 2, 9);
    EXPECT_EQ(b4.GetPixelIndex(1, 2), 9);
    EXPECT_EQ(b4.GetPixelColor(1, 2).GetRGB(), pal.GetColor(9).GetRGB());
    // The lookup goes from colour back to index, which has one answer only because the colours of
    // MakePalette differ.
    b4.SetPixelColor(0, 0, pal.GetColor(5));
    EXPECT_EQ(b4.GetPixelIndex(0, 0), 5) << "a colour picks its palette entry";
    b4.SetPixelIndex(-1, 0, 3); // outside: nothing happens
    // Column 4 is the first one past a width of 4. Reading it afterwards gives 0, not the 3 passed
    // here.
    b4.SetPixelIndex(4, 0, 3);
    EXPECT_EQ(b4.GetPixelIndex(4, 0), 0);
    // Four bits can index 16 entries, so 40 do not fit. The bitmap is still made, with a 16-entry
    // palette in place of the one passed.
    Palette big = MakePalette(40);
    Bitmap too(T_SIZE<short>(2, 2), 4, &big);
    EXPECT_EQ(too.GetPalette().GetEntryCount(), 16)
        << "a palette too large for 4 bits is not taken";
    EXPECT_TRUE(Bitmap(T_SIZE<short>(2, 2), 3).IsEmpty()) << "3 bits is no kind";
    EXPECT_TRUE(Bitmap(T_SIZE<short>(0, 2), 8).IsEmpty());
    // No earlier step wrote pixel (3, 3), so the index set in the copy is the one difference
    // between the two bitmaps. If they shared pixels they would still compare equal.
    Bitmap copy = b4;
    copy.SetPixelIndex(3, 3, 1);
    EXPECT_NE(copy, b4) << "copies are independent";
}

TEST(DrawBitmap, DrawnPlainAndStretched)
{
    EnsureApp();
    VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(20, 20));
    Palette pal(2);
    pal.ChangeColor(0, Color::FromRGB8(0, 0, 255));
    pal.ChangeColor(1, Color::FromRGB8(255, 255, 0));
    Bitmap b(T_SIZE<short>(2, 2), 1, &pal);
    // Only the top right pixel gets index 1, yellow; the other three stay at index 0, blue. A
    // mirrored or turned picture would therefore put yellow at another probe point.
    b.SetPixelIndex(1, 0, 1);
    dev.DrawBitmap(T_POINT<short>(1, 1), b);
    // Each source pixel becomes a 4 x 4 block, so yellow covers x 14 to 17 and y 10 to 13. The
    // probes at (17, 13) and (13, 17) are the far corners of the yellow and the lower left blue
    // block, and (18, 18) lies just outside the picture.
    dev.DrawBitmap(T_POINT<short>(10, 10), T_SIZE<short>(8, 8), b);
    Bitmap back = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(20, 20));
    EXPECT_EQ(back.GetPixelColor(1, 1).GetRGB(), (RGB8{0, 0, 255}));
    EXPECT_EQ(back.GetPixelColor(2, 1).GetRGB(), (RGB8{255, 255, 0}));
    EXPECT_EQ(back.GetPixelColor(3, 1).GetRGB(), (RGB8{255, 255, 255})) << "plain: 2 pixels wide";
    EXPECT_EQ(back.GetPixelColor(17, 13).GetRGB(), (RGB8{255, 255, 0})) << "stretched 4 times";
    EXPECT_EQ(back.GetPixelColor(13, 17).GetRGB(), (RGB8{0, 0, 255}));
    EXPECT_EQ(back.GetPixelColor(18, 18).GetRGB(), (RGB8{255, 255, 255}));
}

// BITMAPFILEHEADER before our DIB gives a .bmp that PIL decodes to the same
// pixels, for every bit count (odd widths test the row padding).
TEST(DrawBitmap, DeviceIndependentFormReadsInAnOutsideReader)
{
    // The system's Python carries PIL (python3-pil); a user's own may not.
    std::string python;
    // The first interpreter that can import PIL wins. If none can, the test is skipped, since a
    // missing reader says nothing about the bitmaps.
    for (const char* p : {"/usr/bin/python3", "python3"})
        if (VexaTest::RunProgram({p, "-c", "import PIL"}).exitCode == 0) {
            python = p;
            break;
        }
    if (python.empty()) GTEST_SKIP() << "no Python with PIL";
    QTemporaryDir dir;
    for (uint16_t bits : {1, 4, 8, 24}) {
        // A 24-bit bitmap stores colours directly, so its palette stays empty and a null pointer
        // is passed below instead.
        Palette pal = MakePalette(uint16_t(bits == 24 ? 0 : 1 << bits));
        // Rows of a DIB are padded to 4 bytes. Seven pixels take 1 byte at 1 bit, 7 at 8 bits and
        // 21 at 24 bits, padded to 4, 8 and 24; at 4 bits they fill 3.5 of 4 bytes.
        Bitmap b(T_SIZE<short>(7, 3), bits, bits == 24 ? nullptr : &pal);
        for (short y = 0; y < 3; ++y)
            for (short x = 0; x < 7; ++x) {
                if (bits == 24)
                    b.SetPixelColor(x, y, Color::FromRGB8(uint8_t(x * 30), uint8_t(y * 80), 7));
                else
                    b.SetPixelIndex(x, y, uint8_t((x + 3 * y) % (1 << bits)));
            }
        std::vector<uint8_t> header, pixels;
        b.GetDIB(header, pixels);
        QByteArray file("BM");
        uint32_t size = 14 + uint32_t(header.size() + pixels.size());
        // The pixel offset skips the 14-byte file header and all of the header vector. The colour
        // table must therefore be part of that vector, behind the info header, where a BMP reader
        // looks for it.
        uint32_t off = 14 + uint32_t(header.size());
        // The integers are copied in the byte order of the host, which is what the format wants on
        // a little-endian machine. Signature, size, four reserved bytes and offset add up to the
        // 14 bytes.
        file.append(reinterpret_cast<const char*>(&size), 4);
        file.append(4, '\0');
        file.append(reinterpret_cast<const char*>(&off), 4);
        file.append(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
        file.append(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size()));
        QString path = dir.filePath(QString("b%1.bmp").arg(bits));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing flushes the buffered data; the Python process started next could otherwise read
        // a short file.
        f.close();
        // The script prints the size on one line, then one line per row from the top, with "r,g,b"
        // triples separated by spaces. Converting to RGB resolves palette indices, so all bit
        // counts can be compared as colours.
        const VexaTest::ProgramResult py = VexaTest::RunProgram(
            {python, "-c",
             "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
             "print(im.size[0], im.size[1])\n"
             "for y in range(im.size[1]):\n"
             " print(' '.join('%d,%d,%d' % im.getpixel((x,y)) for x in range(im.size[0])))",
             path.toStdString()},
            {.keepErrors = false});
        ASSERT_EQ(py.exitCode, 0) << "bits " << bits << py;
        QStringList lines = QString::fromStdString(py.output).split('\n');
        // One size line and three pixel lines are needed, or lines[y + 1] below would run past the
        // list.
        ASSERT_GE(lines.size(), 4) << "bits " << bits << py;
        EXPECT_EQ(lines[0], "7 3");
        for (short y = 0; y < 3; ++y) {
            QStringList px = lines[y + 1].split(' ');
            ASSERT_EQ(px.size(), 7);
            for (short x = 0; x < 7; ++x) {
                RGB8 c = b.GetPixelColor(x, y).GetRGB();
                EXPECT_EQ(px[x], QString("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue))
                    << "bits " << bits << " pixel " << x << "," << y;
            }
        }
    }
}

} // namespace

namespace {

// A 2 x 2 DIB of 24 bits: top line red, green; bottom line blue, white.
struct SmallDIB
{
    uint8_t header[40] = {};
    // Two lines of 8 bytes: 6 bytes for two pixels and 2 of padding.
    uint8_t bits[16] = {};
    SmallDIB()
    {
        // The header fields are little-endian and all values are below 256, so setting the low
        // byte is enough: header size 40, width 2, height 2, one plane, 24 bits. The positive
        // height means that the bottom line comes first in the data.
        header[0] = 40;
        header[4] = 2;
        header[8] = 2;
        header[12] = 1;
        header[14] = 24;
        const uint8_t bottom[6] = {255, 0, 0, 255, 255, 255}; // blue, white (B, G, R)
        const uint8_t top[6] = {0, 0, 255, 0, 255, 0};        // red, green
        std::memcpy(bits, bottom, 6);
        std::memcpy(bits + 8, top, 6);
    }
};

TEST(DrawBitmap, DeviceIndependentBitmapsReadAndBlit)
{
    // A bottom-up DIB becomes a bitmap the right way up; drawn onto a
    // device it is copied, ANDed, ORed or XORed by the raster operation,
    // and the source part counts from the picture's top line.
    EnsureApp();
    SmallDIB dib;
    Bitmap b;
    ASSERT_TRUE(b.SetDIB(dib.header, dib.bits));
    EXPECT_EQ(b.GetBitCount(), 24);
    EXPECT_EQ(b.GetPixelColor(0, 0).GetRGB(), (RGB8{255, 0, 0}));
    EXPECT_EQ(b.GetPixelColor(1, 1).GetRGB(), (RGB8{255, 255, 255}));

    VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(8, 8));
    // Cyan has no red, so reading pure red at this place later shows that the default operation
    // replaced it and did not combine the two.
    dev.DrawPixel(T_POINT<short>(0, 0), Color::FromRGB8(0, 255, 255));
    // The arguments are target position and size, then source position and size. Doubling 2 x 2 to
    // 4 x 4 makes each pixel a 2 x 2 block, so (3, 1) falls in the green block and (1, 3) in the
    // blue one.
    ASSERT_TRUE(dev.DrawDIB(T_POINT<short>(0, 0), T_SIZE<short>(4, 4), T_POINT<short>(0, 0),
                            T_SIZE<short>(2, 2), dib.header, dib.bits));
    Bitmap back = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(8, 8));
    EXPECT_EQ(back.GetPixelColor(0, 0).GetRGB(), (RGB8{255, 0, 0})) << "copied over cyan";
    EXPECT_EQ(back.GetPixelColor(3, 1).GetRGB(), (RGB8{0, 255, 0})) << "stretched twice";
    EXPECT_EQ(back.GetPixelColor(1, 3).GetRGB(), (RGB8{0, 0, 255}));

    const struct
    {
        uint16_t rop;
        // Worked per channel from red (255, 0, 0) and yellow (255, 255, 0): AND gives red, OR
        // gives yellow, XOR leaves only green. ROP_INVERT ignores the source and inverts the
        // yellow already there, which gives blue.
        RGB8 over; // result of red drawn over yellow
    } ops[] = {{ROP_ZERO, {255, 0, 0}},
               {ROP_ONE, {255, 255, 0}},
               {ROP_XOR, {0, 255, 0}},
               {ROP_INVERT, {0, 0, 255}}};
    for (auto op : ops) {
        // A new device for each operation, so that no result builds on the one before.
        VirtualDevice d;
        d.SetOutputSizePixel(T_SIZE<short>(2, 2));
        d.DrawPixel(T_POINT<short>(0, 0), Color::FromRGB8(255, 255, 0));
        d.ChangeRasterOp(op.rop);
        ASSERT_TRUE(d.DrawDIB(T_POINT<short>(0, 0), T_SIZE<short>(1, 1), T_POINT<short>(0, 0),
                              T_SIZE<short>(1, 1), dib.header, dib.bits));
        d.ChangeRasterOp(ROP_OVERPAINT);
        EXPECT_EQ(
            d.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
            op.over)
            << "raster operation " << op.rop;
    }

    VirtualDevice part;
    part.SetOutputSizePixel(T_SIZE<short>(1, 1));
    // Counted from the bottom line instead, source (1, 1) would be the green pixel.
    ASSERT_TRUE(part.DrawDIB(T_POINT<short>(0, 0), T_SIZE<short>(1, 1), T_POINT<short>(1, 1),
                             T_SIZE<short>(1, 1), dib.header, dib.bits));
    EXPECT_EQ(
        part.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
        (RGB8{255, 255, 255}))
        << "source (1, 1) is the bottom right pixel";

    // Only the bit count changes. The refused SetDIB must leave the bitmap read earlier in place,
    // which the last check confirms.
    dib.header[14] = 16;
    EXPECT_FALSE(b.SetDIB(dib.header, dib.bits)) << "16 bits are not read";
    EXPECT_FALSE(dev.DrawDIB(T_POINT<short>(0, 0), T_SIZE<short>(1, 1), T_POINT<short>(0, 0),
                             T_SIZE<short>(1, 1), dib.header, dib.bits));
    EXPECT_EQ(b.GetPixelColor(0, 0).GetRGB(), (RGB8{255, 0, 0})) << "the bitmap is unchanged";
}

TEST(DrawBitmap, AMaskPaintsItsColourOnlyWhereItIsSet)
{
    // Every pixel under a set mask byte takes the colour, every other pixel
    // (under a 0 byte, beyond the mask, or in the row padding of its stride)
    // keeps what it showed, whatever the raster operation.
    EnsureApp();
    // The 4 x 3 mask drawn at (2, 1) covers x 2 to 5 and y 1 to 3, which leaves unpainted pixels
    // on all four sides to check.
    const short W = 7, H = 5;
    // Each pixel gets its own colour, so a pixel that was moved or overwritten is noticed, not
    // just one painted green.
    auto background = [](short x, short y) {
        return Color::FromRGB8(uint8_t(20 * x), uint8_t(30 * y), 200);
    };
    const int32_t stride = 6; // a 4-pixel-wide mask with 2 padding bytes
    // The values 1, 7 and 255 all count as set. The padding is 0xFF, so code that read it as mask,
    // or stepped by 4 instead of 6 bytes, would paint extra pixels.
    const std::vector<uint8_t> mask = {
        1, 0, 0,   7, 0xFF, 0xFF, //
        0, 1, 0,   0, 0xFF, 0xFF, //
        0, 0, 255, 0, 0xFF, 0xFF,
    };
    const Color green = Color::FromRGB8(0, 128, 0);
    // Under a real XOR the green over (40, 30, 200) at (2, 1) would become (40, 158, 200); the
    // mask must still give plain (0, 128, 0).
    for (uint16_t rop : {ROP_OVERPAINT, ROP_XOR}) {
        VirtualDevice dev;
        dev.SetOutputSizePixel(T_SIZE<short>(W, H));
        for (short y = 0; y < H; ++y)
            for (short x = 0; x < W; ++x)
                dev.DrawPixel(T_POINT<short>(x, y), background(x, y));
        dev.ChangeRasterOp(rop);
        dev.DrawMask(T_POINT<short>(2, 1), T_SIZE<short>(4, 3), mask.data(), stride, green);
        dev.ChangeRasterOp(ROP_OVERPAINT);
        const Bitmap back = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(W, H));
        for (short y = 0; y < H; ++y)
            for (short x = 0; x < W; ++x) {
                const int mx = x - 2, my = y - 1;
                // The range checks come first and keep the index inside the mask. Device pixel (5,
                // 1) maps to mask (3, 0), whose byte 7 is set, while (6, 1) is already beyond the
                // mask.
                const bool set =
                    mx >= 0 && mx < 4 && my >= 0 && my < 3 && mask[size_t(my * stride + mx)] != 0;
                EXPECT_EQ(back.GetPixelColor(x, y).GetRGB(),
                          set ? green.GetRGB() : background(x, y).GetRGB())
                    << "pixel (" << x << ", " << y << ") with raster operation " << rop;
            }
        // Refused arguments draw nothing.
        dev.DrawMask(T_POINT<short>(0, 0), T_SIZE<short>(4, 3), mask.data(), 3, green);
        dev.DrawMask(T_POINT<short>(0, 0), T_SIZE<short>(4, 3), nullptr, stride, green);
        dev.DrawMask(T_POINT<short>(0, 0), T_SIZE<short>(0, 3), mask.data(), stride, green);
        // The first mask byte is set, so a wrongly accepted call with this mask at (0, 0) would
        // turn exactly this pixel green.
        EXPECT_EQ(
            dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
            background(0, 0).GetRGB())
            << "a stride below the width, no mask or an empty size paint nothing";
    }
}

TEST(DrawBitmap, EightBitDIBsUseTheirColourTable)
{
    EnsureApp();
    // The 40-byte header is followed by 256 colour entries of 4 bytes. The zeroed count of used
    // colours stands for the full table.
    std::vector<uint8_t> header(40 + 1024, 0);
    header[0] = 40;
    header[4] = 3;
    header[8] = 1;
    header[12] = 1;
    header[14] = 8;
    // Table entries are stored blue, green, red, reserved, so red is at offset 2: byte 40 + 28 + 2
    // = 70.
    header[40 + 4 * 7 + 2] = 200; // entry 7: red 200
    // Three pixels padded to a 4-byte line; only the middle one uses entry 7.
    uint8_t bits[4] = {0, 7, 0, 0};
    Bitmap b;
    ASSERT_TRUE(b.SetDIB(header.data(), bits));
    EXPECT_EQ(b.GetBitCount(), 8);
    EXPECT_EQ(b.GetPixelIndex(1, 0), 7);
    EXPECT_EQ(b.GetPixelColor(1, 0).GetRGB(), (RGB8{200, 0, 0}));
}

} // namespace
