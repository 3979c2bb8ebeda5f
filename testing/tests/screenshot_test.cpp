// scripts/screenshot, the grab of the screen for trying the program under
// Xvfb: each window's xwd dump becomes the picture a user sees.

#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

void Put32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// An xwd dump (ZPixmap, no colour map) of a 4 x 2 window whose pixel (x, y)
// is red 10 x, green 20 y, blue 7: bits per pixel and the byte order of the
// pixels as a server gives them, lines padded to four bytes a pixel.
std::string Dump(uint32_t bitsPerPixel, uint32_t byteOrder)
{
    const uint32_t width = 4, height = 2, line = width * 4;
    const std::string name = "win";
    std::string out;
    const uint32_t header = 100 + uint32_t(name.size()) + 1;
    const uint32_t fields[25] = {
        header, 7, 2,        24,     width, height, 0, byteOrder, 32,    0,      8, bitsPerPixel,
        line,   4, 0xFF0000, 0xFF00, 0xFF,  8,      0, 0,         width, height, 0, 0,
        0};
    for (uint32_t f : fields)
        Put32(out, f);
    out += name;
    out.push_back('\0');
    for (uint32_t y = 0; y < height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t r = uint8_t(10 * x), g = uint8_t(20 * y), b = 7;
            std::string pixel;
            if (bitsPerPixel == 32)
                pixel = byteOrder == 0 ? std::string{char(b), char(g), char(r), 0}
                                       : std::string{0, char(r), char(g), char(b)};
            else
                pixel = byteOrder == 0 ? std::string{char(b), char(g), char(r)}
                                       : std::string{char(r), char(g), char(b)};
            row += pixel;
        }
        row.resize(line, char(0x55)); // the padding holds anything
        out += row;
    }
    return out;
}

TEST(Screenshot, RegressionWindowsOfThreeBytesAPixelKeepTheirWidth)
{
    // A window whose pixels come three bytes each was read four bytes a
    // pixel: its picture showed the window squeezed to three quarters of
    // its width in wrong colours. Each kind of dump gives the window's
    // pixels as they are, whatever the padding holds.
    VexaTest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case
    {
        uint32_t bits, order;
    } cases[] = {{24, 0}, {24, 1}, {32, 0}, {32, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, byte order " + std::to_string(c.order));
        const std::string xwd = folder.Path() + "/w.xwd", png = folder.Path() + "/w.png";
        std::ofstream(xwd, std::ios::binary) << Dump(c.bits, c.order);
        const VexaTest::ProgramResult shot = VexaTest::RunProgram(
            {"/usr/bin/python3", VexaTest::SourceDir() + "/scripts/screenshot", "--xwd", xwd, png});
        ASSERT_TRUE(shot.Succeeded()) << shot;
        const VexaTest::ProgramResult read = VexaTest::RunProgram(
            {"/usr/bin/python3", "-c",
             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
             "print(im.size[0], im.size[1], *[im.getpixel((x, y)) for y in range(2) "
             "for x in range(4)])\n",
             png});
        ASSERT_TRUE(read.Succeeded()) << read;
        EXPECT_EQ(read.output, "4 2 (0, 0, 7) (10, 0, 7) (20, 0, 7) (30, 0, 7) (0, 20, 7) "
                               "(10, 20, 7) (20, 20, 7) (30, 20, 7)\n");
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
