// The BMP plug-in: registration by extension, palette, 24-bit and V4/V5
// files from Pillow and from byte builders read as the tables say, the
// refusals, and written files and exported bitmaps that Pillow reads back
// with their pixels and resolution.
#include "image/access/image_format_description.h"
#include "image/bitmap/packed_dib.h"
#include "image/formats/tests/formats_fixture.h"
#include "platform/sv/color.h"

#include <cstring>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

void Put(std::string& s, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

uint32_t Get(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return v;
}

// A bitmap file built byte by byte: an info header of headerSize bytes,
// the colour table (blue, green, red, 0 per entry) and rows of rowBytes
// each, bottom-up, taken from rows (top first).
struct BmpBytes
{
    int32_t width = 4, height = 2;
    uint16_t planes = 1, bits = 8;
    uint32_t compression = 0, headerSize = 40, colorsUsed = 0;
    std::vector<uint32_t> colors; // 0x00RRGGBB
    std::vector<std::string> rows;

    std::string Build() const
    {
        const uint32_t table = uint32_t(colors.size()) * 4;
        const uint32_t offset = 14 + headerSize + table;
        std::string s(offset, '\0');
        s[0] = 'B', s[1] = 'M';
        Put(s, 10, offset, 4);
        Put(s, 14, headerSize, 4);
        Put(s, 18, uint32_t(width), 4);
        Put(s, 22, uint32_t(height), 4);
        Put(s, 26, planes, 2);
        Put(s, 28, bits, 2);
        Put(s, 30, compression, 4);
        Put(s, 46, colorsUsed, 4);
        for (size_t i = 0; i < colors.size(); ++i)
            Put(s, 14 + headerSize + 4 * i, colors[i], 4);
        for (size_t r = rows.size(); r-- > 0;)
            s += rows[r];
        Put(s, 2, uint32_t(s.size()), 4);
        return s;
    }
};

class BmpTest : public PluginTest
{
protected:
    BmpTest() : PluginTest("bmp", "vmbmp510") {}
};

TEST_F(BmpTest, RegistersBmpAndChoosesByExtension)
{
    // The key "bmp" fills name, extension and flags 15 and leaves the Mac
    // type; CreateFileAccess goes by the extension, not the name.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    ImageFormatDescription d;
    ASSERT_TRUE(describe("BMP", d));
    EXPECT_STREQ(d.GetName().GetStr(), "Windows Bitmap");
    EXPECT_STREQ(d.GetExtension().GetStr(), "bmp");
    EXPECT_EQ(d.GetFlags(), 15);
    EXPECT_TRUE(d.GetMacType().IsEmpty());
    EXPECT_FALSE(describe("dib", d));
    XERROR e = XERR_NONE;
    d.SetExtension("jpg");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
    d.SetExtension("BMP");
    d.SetName("JPEG");
    SmartImageFileAccess a(create(d, &e));
    EXPECT_TRUE(a);
}

TEST_F(BmpTest, PillowFilesReadAsGreyThroughThePaletteAndAsRgb)
{
    // Pillow's palette file reads pure red as 76, green as 149, blue as 29;
    // its 24-bit file of width 5 (rows of 16 bytes) reads in red, green,
    // blue order with 2835 pixels per metre as 1000/2835 mm pixels.
    const std::string out = Python("import sys\nfrom PIL import Image\n"
                                   "p = Image.new('P', (3, 2))\n"
                                   "p.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * 759)\n"
                                   "p.putdata([0, 1, 2, 2, 1, 0])\n"
                                   "p.save(sys.argv[1] + '/pal.bmp')\n"
                                   "c = Image.new('RGB', (5, 3))\n"
                                   "c.putdata([(10 * i, 100 + i, 200 - i) for i in range(15)])\n"
                                   "c.save(sys.argv[1] + '/rgb.bmp', dpi=(72, 72))\n"
                                   "print('ok')\n",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    {
        SmartImageFileAccess a = OpenRead(Path("pal.bmp"), e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetPhotometric(), 0);
        EXPECT_EQ(a->GetFormatInfo().GetBitsPerPixel(), 8);
        EXPECT_EQ(ReadAll(*a), (std::vector<uint8_t>{76, 149, 29, 29, 149, 76}));
    }
    SmartImageFileAccess a = OpenRead(Path("rgb.bmp"), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_EQ(f.GetPhotometric(), 2);
    EXPECT_EQ(f.GetBitsPerPixel(), 24);
    EXPECT_EQ(f.GetSamplesPerPixel(), 3);
    EXPECT_EQ(f.GetResolutionUnit(), 3);
    EXPECT_NEAR(f.GetXResolution(), 1000.0 / 2835, 1e-9);
    const std::vector<uint8_t> all = ReadAll(*a);
    ASSERT_EQ(all.size(), 45u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(all[3 * i], 10 * i) << i;
        EXPECT_EQ(all[3 * i + 1], 100 + i) << i;
        EXPECT_EQ(all[3 * i + 2], 200 - i) << i;
    }
}

TEST_F(BmpTest, ColourTablesFollowTheHeadersOwnSizeAndAreClamped)
{
    // The colour table is read behind a 108-byte (V4) or 124-byte (V5)
    // header; 16 colours used read 16 entries; more than 256 are clamped to
    // 256; indexes past the table read 0.
    struct Case
    {
        uint32_t headerSize, colorsUsed, entries;
    };
    for (const Case c :
         {Case{40, 16, 16}, Case{108, 2, 2}, Case{124, 0, 256}, Case{40, 5000, 256}}) {
        BmpBytes b;
        b.headerSize = c.headerSize;
        b.colorsUsed = c.colorsUsed;
        b.colors.assign(c.entries, 0);
        b.colors[0] = 0xFF0000; // red
        b.colors[1] = 0x0000FF; // blue
        if (c.entries > 15) b.colors[15] = 0x00FF00;
        b.rows = {std::string("\x00\x01\x0F\x02", 4), std::string("\x01\x00\x00\x01", 4)};
        const std::string name =
            "t" + std::to_string(c.headerSize) + "_" + std::to_string(c.colorsUsed) + ".bmp";
        WriteBytes(Path(name), b.Build());
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path(name), e);
        ASSERT_TRUE(a) << name << " " << e;
        const uint8_t green = c.entries > 15 ? 149 : 0;
        EXPECT_EQ(ReadAll(*a), (std::vector<uint8_t>{76, 29, green, 0, 29, 76, 76, 29})) << name;
    }
}

TEST_F(BmpTest, DamagedOrUnsupportedHeadersAreRefused)
{
    // Wrong type, planes, depth or compression (run-length) give 18, sizes
    // of 0 or below (also top-down) 18, a size above 32,767 in a file that
    // holds its pixels gives 37, a size the file cannot hold 18 with what
    // it declares, a cut header 11.
    struct Case
    {
        const char* what;
        void (*change)(BmpBytes&);
        XERROR error;
        const char* message = nullptr;
    };
    const Case cases[] = {
        {"planes", [](BmpBytes& b) { b.planes = 2; }, XERR_BADFORMAT},
        {"4 bits", [](BmpBytes& b) { b.bits = 4; }, XERR_BADFORMAT},
        {"32 bits", [](BmpBytes& b) { b.bits = 32; }, XERR_BADFORMAT},
        {"rle8", [](BmpBytes& b) { b.compression = 1; }, XERR_BADFORMAT},
        {"core header", [](BmpBytes& b) { b.headerSize = 12; }, XERR_BADFORMAT},
        {"top-down", [](BmpBytes& b) { b.height = -2; }, XERR_BADFORMAT},
        {"width 0", [](BmpBytes& b) { b.width = 0; }, XERR_BADFORMAT},
        {"width 32768",
         [](BmpBytes& b) {
             b.width = 32768;
             b.rows = {std::string(2 * 32768, '\0')};
         },
         XERR_MEMORY},
        {"height 40000",
         [](BmpBytes& b) {
             b.height = 40000;
             b.rows = {std::string(4 * 40000, '\0')};
         },
         XERR_MEMORY},
        // Regression: "Out of memory" for a header that claims 100,000 x
        // 100,000 pixels in a file of a few hundred bytes.
        {"claims 100000",
         [](BmpBytes& b) {
             b.width = 100000;
             b.height = 100000;
         },
         XERR_BADFORMAT,
         "Windows Bitmap|The file declares 100,000 \xD7 100,000 pixels but holds 1,086 bytes."},
        {"claims 30000 x 2000",
         [](BmpBytes& b) {
             b.width = 30000;
             b.height = 2000;
             b.bits = 24;
             b.colors.clear();
         },
         XERR_BADFORMAT, "The file declares 30,000 \xD7 2,000 pixels but holds 62 bytes."},
    };
    for (const Case& c : cases) {
        BmpBytes b;
        b.colors.assign(256, 0);
        b.rows = {std::string(4, '\0'), std::string(4, '\0')};
        c.change(b);
        WriteBytes(Path("bad.bmp"), b.Build());
        m_messages.clear();
        XERROR e;
        EXPECT_FALSE(OpenRead(Path("bad.bmp"), e)) << c.what;
        EXPECT_EQ(e, c.error) << c.what;
        if (c.message) {
            ASSERT_EQ(m_messages.size(), 1u) << c.what;
            EXPECT_NE(m_messages[0].find(c.message), std::string::npos) << m_messages[0];
        }
    }
    BmpBytes b;
    std::string bytes = b.Build();
    bytes[1] = 'A';
    WriteBytes(Path("ba.bmp"), bytes);
    XERROR e;
    EXPECT_FALSE(OpenRead(Path("ba.bmp"), e));
    EXPECT_EQ(e, XERR_BADFORMAT) << "type BA";
    WriteBytes(Path("cut.bmp"), b.Build().substr(0, 30));
    EXPECT_FALSE(OpenRead(Path("cut.bmp"), e));
    EXPECT_EQ(e, XERR_EOF) << "cut info header";
    // Rows missing from the file: the line reads 11, never past the file.
    BmpBytes shortRows;
    shortRows.colors.assign(256, 0);
    shortRows.rows = {std::string(4, '\0')};
    WriteBytes(Path("rows.bmp"), shortRows.Build());
    SmartImageFileAccess a = OpenRead(Path("rows.bmp"), e);
    ASSERT_TRUE(a) << e;
    std::vector<uint8_t> line(4);
    EXPECT_EQ(a->ReadLine(1, line.data()), XERR_NONE);
    EXPECT_EQ(a->ReadLine(0, line.data()), XERR_EOF);
    EXPECT_EQ(a->ReadLine(2, line.data()), XERR_READ) << "line at the height";
}

TEST_F(BmpTest, WrittenFilesReadInPillowWithPixelsAndResolution)
{
    // 8-bit grey and 24-bit colour images written line by line are read by
    // Pillow with the same pixels; a pixel size of 0.05 mm is 20,000 pixels
    // per metre; the grey file's data start at 1078.
    const int w = 5, h = 3;
    ImageFormatInfo grey = Header(w, h, 8, 0);
    grey.SetResolutionUnit(3);
    grey.SetXResolution(0.05);
    grey.SetYResolution(0.05);
    std::vector<uint8_t> g(w * h);
    for (int i = 0; i < w * h; ++i)
        g[i] = uint8_t(17 * i);
    ASSERT_EQ(Write(Path("g.bmp"), grey, g), XERR_NONE);
    std::vector<uint8_t> c(w * h * 3);
    for (int i = 0; i < w * h; ++i)
        c[3 * i] = uint8_t(i), c[3 * i + 1] = uint8_t(100 + i), c[3 * i + 2] = uint8_t(250 - i);
    ASSERT_EQ(Write(Path("c.bmp"), Header(w, h, 8, 2), c), XERR_NONE);
    const std::string bytes = ReadBytes(Path("g.bmp"));
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(Get(bytes, 10, 4), 1078u);
    EXPECT_EQ(Get(bytes, 38, 4), 20000u);
    EXPECT_EQ(Get(bytes, 42, 4), 20000u);
    EXPECT_EQ(bytes.size(), 1078u + 3 * 8);
    EXPECT_EQ(ReadBytes(Path("c.bmp")).size(), 54u + 3 * 16) << "rows of 16 bytes";
    const std::string out =
        Python("import sys\nfrom PIL import Image\n"
               "g = Image.open(sys.argv[1] + '/g.bmp')\n"
               "print('g', g.size, list(g.convert('L').getdata()))\n"
               "c = Image.open(sys.argv[1] + '/c.bmp')\n"
               "print('c', c.mode, c.size, list(c.getdata())[:2], list(c.getdata())[14])\n",
               m_dir.Path());
    EXPECT_NE(out.find("g (5, 3) [0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, "
                       "238]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("c RGB (5, 3) [(0, 100, 250), (1, 101, 249)] (14, 114, 236)"),
              std::string::npos)
        << out;
}

TEST_F(BmpTest, SixteenAndFortyEightBitImagesSaveAndOpenAgain)
{
    // 16-bit grey and 48-bit colour lines come back as written.
    for (const short photometric : {0, 2}) {
        const int w = 3, h = 2;
        const ImageFormatInfo f = Header(w, h, 16, photometric);
        const std::vector<uint8_t> data = imagetest::Noise(f.GetLineSize() * h, 7 + photometric);
        const std::string file = Path("wide" + std::to_string(photometric) + ".bmp");
        ASSERT_EQ(Write(file, f, data), XERR_NONE);
        XERROR e;
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetBitsPerPixel(), photometric ? 48 : 16);
        EXPECT_EQ(a->GetFormatInfo().GetBitsPerSample(), 16);
        EXPECT_EQ(ReadAll(*a), data) << photometric;
    }
}

TEST_F(BmpTest, UnfinishedWriteLeavesNoFileAndQrlNamesOpenTheBitmap)
{
    // A file with fewer rows than its height is discarded with 10; opening
    // "x.qrl" through this plug-in opens "x.bmp".
    const std::vector<uint8_t> data(16, 9);
    EXPECT_EQ(Write(
                  Path("short.bmp"), Header(4, 4, 8), data, [](ImageFileAccess&) {}, 2),
              XERR_WRITE);
    EXPECT_FALSE(SV::DirEntry(S(Path("short.bmp"))).Exists());
    ASSERT_EQ(Write(Path("x.bmp"), Header(4, 4, 8), data), XERR_NONE);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(S(Path("x.bmp")), "", &e, false));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->Open(SV::DirEntry(S(Path("x.qrl"))), XFILE_READ, false), XERR_NONE);
    EXPECT_EQ(ReadAll(*a), data);
    EXPECT_NE(std::string(a->GetFileInfo().GetImageFileName().GetStr()).find("x.bmp"),
              std::string::npos);
}

TEST_F(BmpTest, ExportedBitmapsKeepTheirPixels)
{
    // An 8-bit palette bitmap is written with its colour table at a data
    // offset of 1078; a 24-bit one with the bitmap's rows as they are;
    // Pillow reads both with the same colours.
    SV::Palette palette(256);
    palette.ChangeColor(3, SV::Color(0xFFFF, 0x8000, 0));
    PackedDIB pal(SV::T_SIZE<int32_t>(6, 2), palette);
    const std::vector<uint8_t> row = {3, 0, 3, 0, 3, 0};
    pal.SetLine(0, row.data(), 2);
    pal.SetResolution(0.1, 0.2);
    PackedDIB rgb(SV::T_SIZE<int32_t>(2, 2), PackedDIB::DIB_RGB24);
    const std::vector<uint8_t> bgr = {255, 0, 0, 0, 0, 255};
    rgb.SetLine(0, bgr.data(), 2);
    XERROR e = XERR_NONE;
    for (auto& [name, dib] : {std::pair<std::string, PackedDIB*>{"pal.bmp", &pal},
                              std::pair<std::string, PackedDIB*>{"rgb.bmp", &rgb}}) {
        SmartImageFileAccess a(ImageFileAccess::Make(S(Path(name)), "", &e, true));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->WriteDIB(S(Path(name)), *dib), XERR_NONE) << name;
    }
    const std::string bytes = ReadBytes(Path("pal.bmp"));
    EXPECT_EQ(Get(bytes, 10, 4), 1078u);
    EXPECT_EQ(Get(bytes, 2, 4), 1078u + 2 * 8);
    EXPECT_EQ(Get(bytes, 38, 4), 10000u);
    EXPECT_EQ(Get(bytes, 42, 4), 5000u);
    const std::string out = Python("import sys\nfrom PIL import Image\n"
                                   "p = Image.open(sys.argv[1] + '/pal.bmp').convert('RGB')\n"
                                   "print('p', p.getpixel((0, 0)), p.getpixel((1, 1)))\n"
                                   "c = Image.open(sys.argv[1] + '/rgb.bmp')\n"
                                   "print('c', c.getpixel((0, 0)), c.getpixel((1, 0)))\n",
                                   m_dir.Path());
    EXPECT_NE(out.find("p (255, 128, 0) (0, 0, 0)"), std::string::npos) << out;
    EXPECT_NE(out.find("c (0, 0, 255) (255, 0, 0)"), std::string::npos) << out;
}

} // namespace
} // namespace formatstest
