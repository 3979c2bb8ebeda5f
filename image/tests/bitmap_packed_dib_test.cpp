// Packed DIBs: layout, lines, pixel operations, copies, painting through
// SV, and bitmap and GIF87a files as Pillow reads them.
#include "image/bitmap/nearest_color_cache.h"
#include "image/bitmap/packed_dib.h"
#include "image/bitmap/pixel_tools.h"
#include "image/tests/image_test_util.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace imagetest;

namespace {

using Size = SV::T_SIZE<int32_t>;
using Rect = SV::T_RECTANGLE<int32_t>;
using Point = SV::T_POINT<int32_t>;

// Entry i is (i, 255 - i, i * 7 mod 256); entry 100 is (100, 155, 188). Red alone equals the
// index, so two different indices never give the same colour and a wrong index shows up in an RGB
// comparison.
SV::Palette Rainbow()
{
    SV::Palette p(256);
    // The counter is wider than a byte on purpose: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (uint16_t i = 0; i < 256; ++i)
        p.ChangeColor(i, SV::Color::FromRGB8(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)));
    return p;
}

TEST(BitmapPackedDIB, LayoutStridesAndTypes)
{
    // Lines are padded to 4 bytes; an 8-bit picture carries the grey ramp;
    // types other than 1, 2, 4, 5 give no picture.
    EXPECT_EQ(PackedDIB(Size(5, 2), PackedDIB::DIB_PAL8).GetStride(), 8);
    // One 24-bit pixel is 3 bytes, padded to 4. Below, three 48-bit pixels are 18 bytes, padded to
    // 20, and three 16-bit ones are 6, padded to 8.
    EXPECT_EQ(PackedDIB(Size(1, 2), PackedDIB::DIB_RGB24).GetStride(), 4);
    EXPECT_EQ(PackedDIB(Size(3, 1), PackedDIB::DIB_RGB48).GetStride(), 20);
    EXPECT_EQ(PackedDIB(Size(3, 1), PackedDIB::DIB_GRAY16).GetStride(), 8);
    PackedDIB grey(Size(4, 4), PackedDIB::DIB_PAL8);
    ASSERT_TRUE(grey.isValid());
    EXPECT_EQ(grey.GetColorTable().GetColor(200).GetRGB(), (SV::RGB8{200, 200, 200}));
    EXPECT_EQ(PackedDIB(Size(4, 4), PackedDIB::DIB_RGB24).GetColorTable().GetEntryCount(), 0);
    EXPECT_FALSE(PackedDIB(Size(4, 4), PackedDIB::DIBType(3)).isValid());
    EXPECT_FALSE(PackedDIB(Size(4, 4), PackedDIB::DIB_NONE).isValid());
    // 400,000,000 pixels of 6 bytes make 2,400,000,000 bytes, above the signed 32-bit limit of
    // 2,147,483,647. The size check must therefore not be computed in plain int.
    EXPECT_FALSE(PackedDIB(Size(400000000, 1), PackedDIB::DIB_RGB48).isValid())
        << "a line beyond what a picture may hold is refused, not cut";
    EXPECT_EQ(PackedDIB().Width(), 0);
    // Rectangles include their right and bottom edge, so a 4 x 4 picture ends at 3. The cut-outs
    // and copies in the later tests count the same way.
    EXPECT_EQ(grey.getRect(), Rect(0, 0, 3, 3));

    PackedDIB pal(Size(2, 2), Rainbow());
    EXPECT_EQ(pal.GetColorTable().GetColor(3).GetRGB(), (SV::RGB8{3, 252, 21}));
    EXPECT_EQ(pal.GetDIBType(), PackedDIB::DIB_PAL8);
}

// The three widths fill their lines exactly, without padding, so the last pixel of a line touches
// the first pixel of the line stored after it. A stride cut to 16 bits would show at once: 66,000
// would become 464 and 98,304 would become 32,768.
TEST(BitmapPackedDIB, WideLinesKeepTheirFullStride)
{
    // Lines longer than 64 KB: 11,000 pixels of 48 bits are 66,000 bytes,
    // 32,768 of 24 bits 98,304; each line starts one full stride after the
    // next, and the last pixel of a line is its own.
    struct Case
    {
        int32_t width;
        PackedDIB::DIBType type;
        uint32_t stride;
    } cases[] = {{11000, PackedDIB::DIB_RGB48, 66000},
                 {32768, PackedDIB::DIB_RGB24, 98304},
                 {40000, PackedDIB::DIB_GRAY16, 80000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PackedDIB d(Size(c.width, 3), c.type);
        ASSERT_TRUE(d.isValid());
        EXPECT_EQ(d.GetStride(), c.stride);
        EXPECT_EQ(d.getLine(0) - d.getLine(1), std::ptrdiff_t(c.stride));
        // 40 bytes of header and three lines. These types carry no colour table, so nothing lies
        // between the two.
        EXPECT_EQ(d.GetBlockSize(), 40u + 3u * c.stride);
        const int bytes = d.BytesPerPixel();
        // The middle line is marked because it has a neighbour on both sides in memory. The index
        // is widened to ptrdiff_t before it is multiplied by the pixel size.
        unsigned char* last = d.getLine(1) + std::ptrdiff_t(c.width - 1) * bytes;
        std::memset(last, 0xAB, size_t(bytes));
        EXPECT_EQ(d.getLine(0)[0], 0) << "line 1 does not run into line 0";
        EXPECT_EQ(d.getLine(2)[std::ptrdiff_t(c.width - 1) * bytes], 0);
        EXPECT_EQ(last[bytes - 1], 0xAB);
        // The cut-out is two pixels wide and one line high, since both edges count. The marked
        // pixel is its second one, which is why it is looked for at offset `bytes`.
        PackedDIB part(d, Rect(c.width - 2, 1, c.width - 1, 1));
        ASSERT_TRUE(part.isValid());
        EXPECT_EQ(part.getLine(0)[bytes], 0xAB) << "a cut-out finds the pixel";
    }
}

TEST(BitmapPackedDIB, LinesRunTopDownOverBottomUpMemory)
{
    PackedDIB d(Size(3, 3), PackedDIB::DIB_PAL8);
    const unsigned char* block = static_cast<const unsigned char*>(PackedDIB::GetDIBitmapInfo(d));
    EXPECT_EQ(d.getLine(2), block + 1064) << "the bottom line comes first in memory";
    EXPECT_EQ(d.getLine(0), block + 1064 + 2 * 4);
    EXPECT_EQ(d.firstLine(), d.getLine(0));
    EXPECT_EQ(d.nextLine(), d.getLine(1));
    EXPECT_EQ(d.lastLine(), d.getLine(2));
    EXPECT_EQ(d.nextLine(), nullptr) << "no line below the bottom line";
    EXPECT_EQ(d.GetCurrentLine(), 2);
    d.firstLine();
    EXPECT_EQ(d.prevLine(), nullptr) << "no line above line 0";
    EXPECT_EQ(d.stepLine(2), d.getLine(2));
    PackedDIB copy = d;
    copy.firstLine();
    EXPECT_EQ(d.GetCurrentLine(), 2) << "each handle has its own cursor";
}

// The steps build on each other: every later write overwrites part of what the earlier ones left,
// and the checks rely on both the new and the untouched bytes. Keep their order when adding a
// case.
TEST(BitmapPackedDIB, SetLineSetColumnAndPixelTools)
{
    PackedDIB d(Size(3, 2), PackedDIB::DIB_RGB24);
    const unsigned char line[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    d.SetLine(0, line, 2);
    EXPECT_EQ(std::memcmp(d.getLine(1), line, 9), 0);
    const unsigned char column[6] = {10, 20, 30, 40, 50, 60}; // red, green, blue per line
    d.SetColumn(1, column, 2);
    EXPECT_EQ(d.getLine(0)[3], 30) << "blue first in the picture";
    EXPECT_EQ(d.getLine(0)[5], 10);
    EXPECT_EQ(d.getLine(1)[6], 60);
    EXPECT_EQ(d.getLine(1)[8], 40);

    StoreMinIsWhite_8 white;
    const unsigned char values[2] = {0, 200};
    white.SetInput(values, values + 2);
    d.ProcessPixelLine(1, 0, white);
    EXPECT_EQ(d.getLine(0)[3], 255);
    EXPECT_EQ(d.getLine(0)[6], 55);
    EXPECT_EQ(d.getLine(0)[0], 1) << "pixels left of the start stay";

    StoreMinIsBlack_16 twelve(12);
    // A 12-bit value loses its low 4 bits: 0x0FFF >> 4 is 0xFF and 0x0123 >> 4 is 0x12. The two
    // values go down column 0, one on each line.
    const uint16_t grey[2] = {0x0FFF, 0x0123};
    twelve.SetInput(grey, grey + 2);
    d.ProcessPixelColumn(0, 0, twelve);
    EXPECT_EQ(d.getLine(0)[0], 0xFF) << "12 significant bits: the top 8 of them";
    EXPECT_EQ(d.getLine(1)[1], 0x12);

    StoreRGB_48 rgb48;
    // Input is in the order red, green, blue with 16 bits each, and the high byte is kept. Blue
    // 0x9ABC is stored first as 0x9A and red 0x1234 last as 0x12.
    const uint16_t wide[3] = {0x1234, 0x5678, 0x9ABC};
    rgb48.SetInput(wide, wide + 3);
    d.ProcessPixelLine(2, 1, rgb48);
    EXPECT_EQ(d.getLine(1)[6], 0x9A);
    EXPECT_EQ(d.getLine(1)[8], 0x12);

    PackedDIB b(Size(2, 1), PackedDIB::DIB_PAL8), g(Size(2, 1), PackedDIB::DIB_PAL8);
    b.getLine(0)[1] = 7;
    g.getLine(0)[1] = 9;
    // The arguments are the blue, green and red planes in that order. Pixel 1 takes 7 from the
    // first and 9 from the second, at bytes 3 and 4 of the joined line.
    PackedDIB joined(&b, &g, nullptr);
    ASSERT_EQ(joined.GetDIBType(), PackedDIB::DIB_RGB24);
    EXPECT_EQ(joined.getLine(0)[3], 7);
    EXPECT_EQ(joined.getLine(0)[4], 9);
    EXPECT_EQ(joined.getLine(0)[5], 0) << "no red picture: red stays 0";
}

// Inverting a 24-bit pixel turns its lightness round and keeps its hue, rather than replacing each
// byte v by 255 - v. All three bytes move by 255 - (largest + smallest): here 255 - (200 + 10) =
// 45, so 10, 200, 50 become 55, 245, 95. Grey pictures of 16 bits have their bits flipped instead.
TEST(BitmapPackedDIB, InvertShiftAndResolution)
{
    PackedDIB d(Size(1, 1), PackedDIB::DIB_RGB24);
    unsigned char* p = d.getLine(0);
    p[0] = 10;
    p[1] = 200;
    p[2] = 50;
    // p is read again afterwards without asking for the line anew, so the inversion has to work in
    // place on the same pixel memory.
    d.Invert();
    EXPECT_EQ(p[0], 55);
    EXPECT_EQ(p[1], 245);
    EXPECT_EQ(p[2], 95);
    PackedDIB g(Size(1, 1), PackedDIB::DIB_GRAY16);
    const uint16_t v = 0x00F0;
    // Lines are handed out as bytes; memcpy moves the 16-bit value in and out without reading
    // bytes through a pointer of another type.
    std::memcpy(g.getLine(0), &v, 2);
    g.Invert();
    uint16_t out;
    std::memcpy(&out, g.getLine(0), 2);
    EXPECT_EQ(out, 0xFF0F);
    // Works on what Invert left: 0xFF0F >> 4 is 0x0FF0, with zeros coming in from the left. A
    // picture without data reports false, as the last check shows.
    EXPECT_TRUE(g.shiftRightData(4));
    std::memcpy(&out, g.getLine(0), 2);
    EXPECT_EQ(out, 0x0FF0);
    EXPECT_FALSE(PackedDIB().shiftRightData(1));

    EXPECT_EQ(d.XResolution(), 0) << "not set";
    // Given in millimetres per pixel but kept in the header as whole pixels per metre: 1000 / 0.1
    // = 10,000 and 1000 / 0.25 = 4,000. Both divide evenly, so the values read back are exact.
    d.SetResolution(0.1, 0.25);
    EXPECT_DOUBLE_EQ(d.XResolution(), 0.1);
    EXPECT_DOUBLE_EQ(d.YResolution(), 0.25);
    // The block returned belongs to the caller and is released with std::free. Bytes 24 to 27 of
    // the header hold the horizontal resolution; two of them are enough for 10,000.
    unsigned char* header = static_cast<unsigned char*>(PackedDIB::CreatehDIB(d));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header[24] | (header[25] << 8), 10000) << "pixels per metre";
    std::free(header);
    int32_t negative = -5;
    // Writes straight into the live header, since no setter is used to get a negative number
    // there. Offset 28 is the vertical resolution, directly after the horizontal one.
    std::memcpy(static_cast<unsigned char*>(const_cast<void*>(PackedDIB::GetDIBitmapInfo(d))) + 28,
                &negative, 4);
    EXPECT_EQ(d.YResolution(), 0) << "a negative header value reads as not set";
}

TEST(BitmapPackedDIB, CopyClipsToBothPictures)
{
    PackedDIB src(Size(4, 4), PackedDIB::DIB_PAL8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.getLine(y)[x] = uint8_t(10 * y + x);
    PackedDIB dst(Size(3, 3), PackedDIB::DIB_PAL8);
    dst.Copy(src, Point(0, 0), Rect(-2, 2, 1, 5));
    EXPECT_EQ(dst.getLine(0)[0], 20) << "only the overlapping part: from (0, 2)";
    EXPECT_EQ(dst.getLine(1)[1], 31);
    EXPECT_EQ(dst.getLine(2)[0], 0) << "nothing below the source";
    PackedDIB untouched(Size(3, 3), PackedDIB::DIB_PAL8);
    // Column 4 is one past the last source column, so nothing overlaps and nothing is written.
    untouched.Copy(src, Point(0, 0), Rect(4, 0, 6, 2));
    untouched.Copy(PackedDIB(Size(4, 4), PackedDIB::DIB_RGB24), Point(0, 0), Rect(0, 0, 3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(untouched.getLine(y)[x], 0) << "right of the source or other bit count";
    // Target column -1 falls outside, so source column 1 becomes the first one visible and source
    // (1, 0), value 1, lands at (0, 1). That pixel held 30 from the first copy, so the check
    // cannot pass on old content.
    dst.Copy(src, Point(-1, 1), Rect(0, 0, 3, 3));
    EXPECT_EQ(dst.getLine(1)[0], 1) << "a negative target moves the source start";
    PackedDIB cut(src, Rect(1, 1, 2, 3));
    EXPECT_EQ(cut.getSize(), Size(2, 3));
    EXPECT_EQ(cut.getLine(2)[1], 32);
}

// Values start at 1 so that a filled pixel is never mistaken for a zeroed one. Only pixels whose
// source lies inside the picture are checked after the shift.
TEST(BitmapPackedDIB, ScrollMovesThePixelStream)
{
    PackedDIB d(Size(4, 3), PackedDIB::DIB_PAL8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            d.getLine(y)[x] = uint8_t(10 * y + x + 1);
    // Taken before the scrolling and read after it: there is no copy on write, so a change through
    // one handle is seen through the other.
    PackedDIB same = d;
    d.ScrollBy(0, 0);
    d.ScrollBy(5, 0);
    d.ScrollBy(0, -4);
    EXPECT_EQ(d.getLine(0)[0], 1) << "no shift, or one larger than the picture, does nothing";
    // Pixel (x, y) takes the value of (x - 1, y - 1): (1, 1) gets the 1 of (0, 0), and (3, 2) gets
    // the 13 of (2, 1).
    d.ScrollBy(1, 1);
    EXPECT_EQ(d.getLine(1)[1], 1) << "content moves right and down";
    EXPECT_EQ(d.getLine(2)[3], 13);
    EXPECT_EQ(same.getLine(1)[1], 1) << "copies share the pixels";
}

// The block must have room for header, 256 colours and two lines of 4 bytes, 1,072 in all. One
// byte less is refused, and so is a bit count the class does not handle.
TEST(BitmapPackedDIB, BlocksFromOutsideAreChecked)
{
    PackedDIB d(Size(3, 2), PackedDIB::DIB_PAL8);
    d.getLine(0)[2] = 77;
    void* copy = PackedDIB::CreatehDIB(d);
    const uint32_t size = d.GetBlockSize();
    ASSERT_EQ(size, 40u + 1024u + 8u);
    {
        // The inner scope ends this handle before the block is freed, so it cannot outlive memory
        // it may refer to.
        PackedDIB over(copy, size);
        ASSERT_TRUE(over.isValid());
        EXPECT_EQ(over.getLine(0)[2], 77);
        EXPECT_FALSE(PackedDIB(copy, size - 1).isValid()) << "a block too short for its lines";
        // Byte 14 is the low byte of the header's bit count. It is changed last because the checks
        // above need the header intact.
        static_cast<unsigned char*>(copy)[14] = 12;
        EXPECT_FALSE(PackedDIB(copy, size).isValid()) << "bit count 12";
    }
    std::free(copy);
}

// Nearness is by distance between the RGB values. For (5, 5, 0) the squared distance is 50 to
// every entry; for (9, 1, 0) it is 82, 2 and 128, which picks entry 1.
TEST(BitmapPackedDIB, NearestColorCacheTiesAndFullCache)
{
    SV::Palette p(3);
    p.ChangeColor(0, SV::Color::FromRGB8(0, 0, 0));
    p.ChangeColor(1, SV::Color::FromRGB8(10, 0, 0));
    p.ChangeColor(2, SV::Color::FromRGB8(0, 10, 0));
    NearestColorCache cache(p);
    EXPECT_EQ(cache.Lookup(5, 5, 0), 0) << "equal distance to all three: the lowest index";
    EXPECT_EQ(cache.Lookup(9, 1, 0), 1);
    EXPECT_EQ(cache.Lookup(1, 8, 0), 2);
    EXPECT_EQ(cache.Lookup(9, 1, 0), 1) << "found again in the cache";
    // The 400 colours all differ: red repeats only after 250 steps, and by then green has moved by
    // 125. Their blue is at least 1, so none equals the three looked up before. That is far more
    // than the 256 slots.
    for (int i = 0; i < 400; ++i)
        cache.Lookup(uint8_t(i % 250), uint8_t(i / 2), uint8_t(i % 7 + 1));
    EXPECT_EQ(cache.GetUsedSlots(), 256) << "at most 256 colours are kept";
    // This colour did not occur in the loop, so it is asked for the first time with the cache
    // full. The answer must still be the one of the full search.
    EXPECT_EQ(cache.Lookup(200, 1, 3), cache.Nearest(200, 1, 3));
}

TEST(BitmapPackedDIB, PaintsThroughTheDeviceAndCaptures)
{
    // Painted 1:1 and from a source part counted from the bottom line; a
    // virtual device is captured as 24 bits or through the palette.
    SV::TestSupport::EnsureApplication();
    PackedDIB d(Size(2, 2), PackedDIB::DIB_RGB24);
    const unsigned char top[6] = {0, 0, 255, 0, 255, 0};        // red, green
    const unsigned char bottom[6] = {255, 0, 0, 255, 255, 255}; // blue, white
    d.SetLine(0, top);
    d.SetLine(1, bottom);
    SV::VirtualDevice dev;
    // The device is larger than the picture, leaving a border of background that the checks on the
    // capture and on the palette use.
    dev.SetOutputSizePixel(SV::T_SIZE<short>(4, 4));
    ASSERT_TRUE(d.paint(dev, SV::T_POINT<short>(1, 1)));
    SV::Bitmap shot = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(4, 4));
    EXPECT_EQ(shot.GetPixelColor(1, 1).GetRGB(), (SV::RGB8{255, 0, 0}));
    EXPECT_EQ(shot.GetPixelColor(2, 2).GetRGB(), (SV::RGB8{255, 255, 255}));
    EXPECT_EQ(shot.GetPixelColor(0, 0).GetRGB(), (SV::RGB8{255, 255, 255})) << "background";
    // Both rectangles are one pixel, as the edges are included. This overwrites the white device
    // pixel (0, 0) with blue, which the palette capture below relies on.
    ASSERT_TRUE(
        d.paint(dev, SV::T_RECTANGLE<short>(0, 0, 0, 0), SV::T_RECTANGLE<short>(0, 0, 0, 0)));
    shot = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1, 1));
    EXPECT_EQ(shot.GetPixelColor(0, 0).GetRGB(), (SV::RGB8{0, 0, 255}))
        << "source top 0 is the bottom line";
    EXPECT_FALSE(PackedDIB().paint(dev, SV::T_POINT<short>(0, 0)));

    PackedDIB grey(Size(2, 1), PackedDIB::DIB_GRAY16);
    // Reduced to 8 bits by the high byte: 0x8000 shows as 128 and 0xFF00 as 255.
    const uint16_t g[2] = {0x8000, 0xFF00};
    std::memcpy(grey.getLine(0), g, 4);
    SV::Bitmap b;
    grey.SetBitmapBits(b);
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.GetPixelColor(1, 0).GetRGB(), (SV::RGB8{255, 255, 255}));
    EXPECT_EQ(b.GetPixelColor(0, 0).GetRGB(), (SV::RGB8{128, 128, 128}));

    // With the last argument false the capture has 24 bits and the palette may be empty; with
    // true, as further below, each pixel becomes an index into the palette given.
    PackedDIB rgb(dev, SV::Palette(), false);
    ASSERT_EQ(rgb.GetDIBType(), PackedDIB::DIB_RGB24);
    EXPECT_EQ(rgb.getLine(2)[2], 255) << "red byte of the white pixel";
    EXPECT_EQ(rgb.getLine(1)[3], 0) << "blue byte of the red pixel at (1, 1)";
    EXPECT_EQ(rgb.getLine(1)[5], 255);
    // Blue (0, 0, 255) has a squared distance of 65,025 to black and 125,025 to (250, 250, 250),
    // so it maps to entry 0 although neither entry is close.
    SV::Palette two(2);
    two.ChangeColor(0, SV::Color::FromRGB8(0, 0, 0));
    two.ChangeColor(1, SV::Color::FromRGB8(250, 250, 250));
    PackedDIB pal(dev, two, true);
    ASSERT_EQ(pal.GetDIBType(), PackedDIB::DIB_PAL8);
    EXPECT_EQ(pal.getLine(0)[0], 0) << "blue (painted at 0, 0) is nearest to black";
    EXPECT_EQ(pal.getLine(0)[1], 1) << "white is nearest to entry 1";

    ASSERT_TRUE(d.CopyToClipboard());
    SV::Bitmap pasted = SV::Clipboard::PasteBitmap();
    ASSERT_FALSE(pasted.IsEmpty());
    EXPECT_EQ(pasted.GetPixelColor(1, 0).GetRGB(), (SV::RGB8{0, 255, 0}));
}

// Pillow's view of a picture file: size, mode, and every pixel as RGB.
const char* kPillowDump = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
print(im.format, im.size[0], im.size[1], im.mode)
rgb = im.convert('RGB')
w, h = rgb.size
print(' '.join('%d,%d,%d' % rgb.getpixel((x, y)) for y in range(h) for x in range(w)))
)";

// Must match the text of kPillowDump character for character: lines from the top, "r,g,b" per
// pixel, one space between pixels and none at the end. Callers add the newline that print writes.
// A depth other than 8 is read as 24 bits, so other types must not be passed.
std::string Expected(const PackedDIB& d)
{
    std::string s;
    const SV::Palette table = d.GetColorTable();
    for (int32_t y = 0; y < d.Height(); ++y)
        for (int32_t x = 0; x < d.Width(); ++x) {
            SV::RGB8 c;
            if (d.BitsPerPixel() == 8) {
                c = table.GetColor(d.getLine(y)[x]).GetRGB();
            } else {
                // Pixels are stored blue, green, red; the order is turned round here for the
                // output.
                const unsigned char* p = d.getLine(y) + 3 * x;
                c = {p[2], p[1], p[0]};
            }
            if (!s.empty()) s += ' ';
            s += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                 std::to_string(c.blue);
        }
    return s;
}

// The noise is packed without padding while the picture's lines are padded, so each line is copied
// separately. Only the pixel bytes are written; the padding keeps the zeros the picture started
// with.
PackedDIB NoisePicture(int32_t w, int32_t h, bool eightBit, uint32_t seed)
{
    PackedDIB d =
        eightBit ? PackedDIB(Size(w, h), Rainbow()) : PackedDIB(Size(w, h), PackedDIB::DIB_RGB24);
    const int bpp = eightBit ? 1 : 3;
    std::vector<uint8_t> noise = Noise(size_t(w) * size_t(h) * size_t(bpp), seed);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(d.getLine(y), noise.data() + size_t(y) * size_t(w) * size_t(bpp),
                    size_t(w) * size_t(bpp));
    return d;
}

// The bytes are checked by hand on a small file first, and then as a whole by Pillow. A width of
// 37 needs padding at both depths: 37 bytes become 40 and 111 become 112, so a reader or writer
// that forgets it would shift the lines.
TEST(BitmapPackedDIB, BitmapFilesOpenInPillowWithTheSamePixels)
{
    // An 8-bit 3 x 2 picture is 14 + 40 + 1024 + 8 bytes with the pixels at
    // 1078; Pillow reads 8- and 24-bit files pixel for pixel.
    TempDir dir;
    PackedDIB small = NoisePicture(3, 2, true, 7);
    const std::string file = dir / "small.bmp";
    ASSERT_EQ(small.WriteToFile(S(file), PackedDIB::DIB_FILE_BMP), XERR_NONE);
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 14u + 40 + 1024 + 8);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Header numbers are little-endian. Offset 10 holds where the pixels start and offset 2 the
    // file size; 1078 and 1086 both fit in the two low bytes read here.
    EXPECT_EQ(uint8_t(bytes[10]) | (uint8_t(bytes[11]) << 8), 1078);
    EXPECT_EQ(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8), int(bytes.size())) << "file size field";
    for (bool eight : {true, false}) {
        PackedDIB d = NoisePicture(37, 11, eight, eight ? 3u : 4u);
        const std::string path = dir / (eight ? "p8.bmp" : "p24.bmp");
        ASSERT_EQ(d.WriteToFile(S(path), PackedDIB::DIB_FILE_BMP), XERR_NONE);
        const std::string out = Python(dir, kPillowDump, path);
        // The dump's first line is format, size and mode, where P means palette; everything after
        // the first newline is pixels.
        EXPECT_EQ(out.substr(0, out.find('\n')), eight ? "BMP 37 11 P" : "BMP 37 11 RGB") << out;
        EXPECT_EQ(out.substr(out.find('\n') + 1), Expected(d) + "\n")
            << (eight ? "8 bits" : "24 bits");
    }
    EXPECT_EQ(small.WriteToFile(S(dir / "no/such/folder.bmp"), PackedDIB::DIB_FILE_BMP), XERR_OPEN);
}

// The first picture is filled with 0x5A, padding included, and freed at the end of its scope.
// Checking the address then shows that the second one really got the used memory, without which
// finding zeros would prove nothing.
TEST(BitmapPackedDIB, APictureInTheMemoryOfAFreedOneStartsZeroedPaddingIncluded)
{
    // Pictures of whole images take their memory as the images do: a large
    // one freed serves the next one of about its size. That one starts
    // zeroed, the padding at the ends of its lines too, so that its file
    // holds exactly its pixels and zero padding (Pillow reads the pixels).
    const int32_t side = 6001; // 36 MB, lines padded by three bytes
    // Kept only as an address to compare with; it must not be read through once the picture is
    // gone.
    const unsigned char* freed = nullptr;
    {
        PackedDIB dirty(Size(side, side), Rainbow());
        ASSERT_TRUE(dirty.isValid());
        for (int32_t y = 0; y < side; ++y)
            std::memset(dirty.getLine(y), 0x5A, size_t(side) + 3);
        // The bottom line is the first in memory, right after header and palette. Both pictures
        // have a palette of the same size, so equal addresses here mean the same block.
        freed = dirty.getLine(side - 1);
    }
    PackedDIB fresh(Size(side - 2, side), Rainbow());
    ASSERT_TRUE(fresh.isValid());
    EXPECT_EQ(fresh.getLine(side - 1), freed) << "the freed picture's memory";
    // A width of 5,999 rounds up to 6,000, which leaves one byte of padding per line: (5,999 + 3)
    // with the two low bits cleared.
    const size_t stride = size_t(side - 2 + 3) & ~size_t(3);
    size_t dirty = 0;
    for (int32_t y = 0; y < side; ++y) {
        const unsigned char* line = fresh.getLine(y);
        for (size_t x = 0; x < stride; ++x) // the picture's width and its padding
            dirty += line[x] != 0;
    }
    EXPECT_EQ(dirty, 0u);
    fresh.getLine(0)[0] = 200;
    // The last pixel of the bottom line, index 5,998, directly before the padding. Together with
    // the top left pixel it marks opposite corners, so Pillow's two values also confirm the line
    // order.
    fresh.getLine(side - 1)[side - 3] = 100;
    TempDir dir;
    const std::string path = dir / "fresh.bmp";
    ASSERT_EQ(fresh.WriteToFile(S(path), PackedDIB::DIB_FILE_BMP), XERR_NONE);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 1078 + stride * size_t(side));
    size_t set = 0;
    // Starts behind the 1,078 bytes of headers and palette, so only pixels and padding are
    // counted.
    for (size_t i = 1078; i < bytes.size(); ++i)
        set += bytes[i] != 0;
    EXPECT_EQ(set, 2u) << "two pixels, no stale bytes";
    const std::string out = Python(dir,
                                   "import sys\n"
                                   "from PIL import Image\n"
                                   "im = Image.open(sys.argv[1])\n"
                                   "print(im.size[0], im.size[1], im.getpixel((0, 0)),\n"
                                   "      im.getpixel((im.size[0] - 1, im.size[1] - 1)))\n",
                                   path);
    EXPECT_EQ(out, std::to_string(side - 2) + " " + std::to_string(side) + " 200 100\n");
}

// Each round kills the export one step later than the round before, looks at what lies in the
// folder, and then exports normally. The loop ends with the first round that runs to its end
// without being killed.
TEST(BitmapPackedDIB, AKilledExportLeavesAPrivateTemporaryThatTheNextExportRemoves)
{
    // Regression: an export killed while it wrote left an "sv*.tmp" as
    // large as the image beside its target for good. Killed at each step
    // in turn, it leaves the old file or the new one and at most a
    // temporary file named after its dead process, private (0600) or, just
    // before it takes the target's name, of the target's mode; the next
    // export into the folder removes it.
    TempDir dir;
    const PackedDIB d = NoisePicture(37, 11, true, 3);
    const std::string path = dir / "export.bmp";
    ASSERT_EQ(d.WriteToFile(S(path), PackedDIB::DIB_FILE_BMP), XERR_NONE);
    // A mode that differs from 0600, so that a temporary file which has already taken over the
    // target's mode can be told from one that has not.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    int n = 1;
    for (;; ++n) {
        // A bound for the case that no round ever gets through; without it the loop could run for
        // ever.
        ASSERT_LT(n, 100);
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            // _exit ends the process without running the exit handlers or flushing the streams it
            // shares with the test program.
            if (d.WriteToFile(S(path), PackedDIB::DIB_FILE_BMP) != XERR_NONE) _exit(3);
        });
        ASSERT_GE(r, 0) << "kill point " << n;
        for (const std::string& name : dir.Files()) {
            if (name == "export.bmp") continue;
            EXPECT_TRUE(Win::IsTempFileName(name)) << name << " at kill point " << n;
            struct stat st;
            ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
            // Only the permission bits are wanted; st_mode also carries the file type. lstat looks
            // at the entry itself, not at what a link points to.
            const unsigned mode = st.st_mode & 0777;
            EXPECT_TRUE(mode == 0600 || mode == 0640) << name << " at kill point " << n;
        }
        ASSERT_EQ(d.WriteToFile(S(path), PackedDIB::DIB_FILE_BMP), XERR_NONE);
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"export.bmp"})
            << "after kill point " << n << " and the next export";
        // Left only after the folder was checked, so the round without a kill is also held to
        // leaving just the export.
        if (r == 0) break;
    }
    EXPECT_GE(n, 3) << "the export passes several kill points";
}

// Decodes the LZW codes of a one-image GIF87a by hand: checks the block
// structure and reports the clear codes and the pixels.
const char* kGifCodes = R"(
import sys
data = open(sys.argv[1], 'rb').read()
assert data[:6] == b'GIF87a' and data[10] == 0xF7 and data[-1] == 0x3B
p = 13 + 768
assert data[p] == 0x2C and data[p + 9] == 0 and data[p + 10] == 8
p += 11
blocks = []
while data[p] != 0:
    blocks.append(data[p + 1:p + 1 + data[p]])
    p += 1 + data[p]
assert p == len(data) - 2, 'terminator then trailer'
assert all(len(b) == 254 for b in blocks[:-1]), 'full blocks hold 254 bytes'
stream = b''.join(blocks)
bits = int.from_bytes(stream, 'little')
pos, width, clears, out, table, prev = 0, 9, 0, bytearray(), None, None
while True:
    code = (bits >> pos) & ((1 << width) - 1)
    pos += width
    if code == 256:
        clears += 1
        table = [bytes([i]) for i in range(256)] + [b'', b'']
        width, prev = 9, None
        continue
    if code == 257:
        break
    if prev is None:
        entry = table[code]
    else:
        entry = table[code] if code < len(table) else prev + prev[:1]
        table.append(prev + entry[:1])
    out += entry
    prev = entry
    if len(table) == (1 << width) - 1 + 1 and width < 12:
        width += 1
print(clears, len(blocks[-1]), 'exact' if pos == (len(stream) - 1) * 8 else 'partial', out.hex())
)";

// Codes have at most 12 bits, so the table holds 4,096 entries. Less the 256 single bytes and the
// two control codes, 3,838 strings fit before a clear is due. The 30,000 noise pixels repeat
// little and fill it several times.
TEST(BitmapPackedDIB, GifFilesDecodeAndOpenInPillow)
{
    // Noise makes more than 3838 strings, so the coder clears and starts
    // again at 9 bits; the hand decoder and Pillow both get every pixel.
    TempDir dir;
    PackedDIB d = NoisePicture(300, 100, true, 11);
    const std::string path = dir / "noise.gif";
    ASSERT_EQ(d.WriteToFile(S(path), PackedDIB::DIB_FILE_GIF), XERR_NONE);
    std::string codes = Python(dir, kGifCodes, path);
    std::string hex;
    for (int32_t y = 0; y < d.Height(); ++y)
        for (int32_t x = 0; x < d.Width(); ++x) {
            char b[3];
            // Two hex digits per index, from the top line, which is the form in which kGifCodes
            // prints the decoded bytes.
            std::snprintf(b, sizeof b, "%02x", d.getLine(y)[x]);
            hex += b;
        }
    const int clears = std::atoi(codes.c_str());
    EXPECT_GE(clears, 4) << codes.substr(0, 200);
    // "partial" is the decoder's word for codes that end within the last byte; the pixels follow
    // it directly, so one search checks both. The messages are cut to 200 characters because the
    // dump has 60,000 digits.
    EXPECT_NE(codes.find("partial " + hex), std::string::npos)
        << "decoded pixels: " << codes.substr(0, 200);
    const std::string out = Python(dir, kPillowDump, path);
    EXPECT_EQ(out.substr(0, out.find('\n')), "GIF 300 100 P") << out.substr(0, 200);
    EXPECT_EQ(out.substr(out.find('\n') + 1), Expected(d) + "\n");

    PackedDIB rgb(Size(4, 4), PackedDIB::DIB_RGB24);
    const std::string refused = dir / "rgb.gif";
    EXPECT_EQ(rgb.WriteToFile(S(refused), PackedDIB::DIB_FILE_GIF), XERR_BADFORMAT);
    // A GIF takes 8-bit pictures only. The refusal must leave no file at the target path, so the
    // folder is checked as well as the error code.
    EXPECT_FALSE(Exists(refused)) << "a refused write leaves no empty file behind";
    EXPECT_EQ(d.WriteToFile(S(dir / "x.gif"), PackedDIB::DIBFileFormat(7)), XERR_BADFORMAT);
}

// From the end, the file wanted reads: trailer, terminator, a zero byte, its length 1, then 254
// data bytes and their length. That puts the length 1 at size - 4 and the length 254 at size -
// 259, and it is why the file must have more than 260 bytes.
TEST(BitmapPackedDIB, GifEndingOnABlockBoundaryStillEndsWithAShortBlock)
{
    // Pictures of growing width until the codes end exactly where a block
    // is full: the last block then holds the one (empty) byte being filled.
    TempDir dir;
    const std::string path = dir / "edge.gif";
    bool found = false;
    for (int32_t w = 200; w < 6000 && !found; ++w) {
        PackedDIB d = NoisePicture(w, 1, true, 5);
        ASSERT_EQ(d.WriteToFile(S(path), PackedDIB::DIB_FILE_GIF), XERR_NONE);
        const std::string bytes = ReadBytes(path);
        // ... 254-byte block, then the block of length 1, terminator, trailer.
        if (bytes.size() > 260 && uint8_t(bytes[bytes.size() - 4]) == 1 &&
            bytes[bytes.size() - 3] == 0 && uint8_t(bytes[bytes.size() - 259]) == 254) {
            const std::string codes = Python(dir, kGifCodes, path);
            // A last byte of zero may still carry the end of a code whose bits are zero. Only the
            // decoder can tell: "exact" means the codes stopped before that byte. It is run only
            // for files that pass the cheap test on the bytes.
            if (codes.find(" 1 exact ") == std::string::npos) continue; // a partly used byte
            found = true;
            const std::string out = Python(dir, kPillowDump, path);
            EXPECT_EQ(out.substr(out.find('\n') + 1), Expected(d) + "\n") << "width " << w;
        }
    }
    // Keeps the test from passing without having checked anything, should the search run through
    // all its widths in vain.
    EXPECT_TRUE(found) << "no width ended on a block boundary";
}

} // namespace

namespace {

// Nearest does the full search for each pixel and serves as the reference for the faster capture.
TEST(BitmapPackedDIB, CaptureThroughAPaletteTakesEachColoursNearestEntry)
{
    // A device of 40,000 distinct colours (more than the colours the
    // capture keeps at once), captured through a palette of 256 colours:
    // every pixel gets the entry the full search gives, and a capture taken
    // before more drawing keeps its pixels.
    SV::TestSupport::EnsureApplication();
    const short w = 250, h = 160;
    PackedDIB colours(Size(w, h), PackedDIB::DIB_RGB24);
    for (int32_t y = 0; y < h; ++y) {
        unsigned char* line = colours.getLine(y);
        for (int32_t x = 0; x < w; ++x) {
            // The products are meant to wrap at 256; the different factors spread the colours over
            // the whole range.
            line[3 * x] = uint8_t(x * 7 + y);          // blue
            line[3 * x + 1] = uint8_t(y * 13 + x / 3); // green
            line[3 * x + 2] = uint8_t(x + y * 5);      // red
        }
    }
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(SV::T_SIZE<short>(w, h));
    ASSERT_TRUE(colours.paint(dev, SV::T_POINT<short>(0, 0)));
    SV::Palette pal(256);
    for (int i = 0; i < 256; ++i)
        pal.ChangeColor(uint16_t(i), SV::Color::FromRGB8(uint8_t(i * 37), uint8_t(255 - i),
                                                         uint8_t((i * 91) & 0xFF)));
    PackedDIB captured(dev, pal, true);
    ASSERT_EQ(captured.GetDIBType(), PackedDIB::DIB_PAL8);
    NearestColorCache full(pal);
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const unsigned char* c = colours.getLine(y) + 3 * x;
            // Mismatches are added up and checked once, so a fault gives one message and not up to
            // 40,000. The bytes are passed from 2 down to 0 because the search takes red first.
            wrong += captured.getLine(y)[x] != full.Nearest(c[2], c[1], c[0]);
        }
    EXPECT_EQ(wrong, 0);

    const SV::Bitmap before = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(w, h));
    // Pixel (10, 10) is (60, 133, 80) by the formulas above, clearly different from the (1, 2, 3)
    // drawn next. The value is read before the drawing and compared after it.
    const SV::Color first = before.GetPixelColor(10, 10);
    dev.ChangeFillInBrush(SV::Brush(SV::Color::FromRGB8(1, 2, 3)));
    dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)));
    const SV::Bitmap after = dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(w, h));
    EXPECT_EQ(before.GetPixelColor(10, 10).GetRGB(), first.GetRGB()) << "the earlier capture";
    EXPECT_EQ(after.GetPixelColor(10, 10).GetRGB(), (SV::RGB8{1, 2, 3})) << "the new drawing";
}

} // namespace
