// The JPEG plug-in: registration, grey, colour and CMYK files made by cjpeg
// and Pillow read with their sizes, densities and djpeg's pixels, the
// restart for an earlier line, truncated and empty files, bounded memory
// for huge progressive files, and written files and bitmaps that djpeg and
// Pillow read back.
#include "image/access/image_format_description.h"
#include "image/bitmap/packed_dib.h"
#include "image/formats/tests/formats_fixture.h"
#include "platform/sv/color.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

// A binary PGM (components 1) or PPM (3) of the pixels.
std::string Pnm(int width, int height, int components, const std::vector<uint8_t>& pixels)
{
    std::string out = std::string(components == 1 ? "P5" : "P6") + "\n" + std::to_string(width) +
                      " " + std::to_string(height) + "\n255\n";
    out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return out;
}

// The pixels of a binary PGM or PPM file (empty when it is none).
std::vector<uint8_t> ReadPnm(const std::string& file, int& width, int& height)
{
    const std::string text = ReadBytes(file);
    width = height = 0;
    int maxValue = 0, used = 0;
    char kind[3] = {};
    if (std::sscanf(text.c_str(), "%2s %d %d %d%n", kind, &width, &height, &maxValue, &used) != 4)
        return {};
    const size_t start = size_t(used) + 1;
    if (start > text.size()) return {};
    return std::vector<uint8_t>(text.begin() + long(start), text.end());
}

// A smooth picture that JPEG keeps closely: a ramp in x and y.
std::vector<uint8_t> Ramp(int width, int height, int components)
{
    std::vector<uint8_t> v(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                v[(size_t(y) * width + x) * components + c] =
                    uint8_t(std::min(255, x * 3 + y * 2 + c * 40));
    return v;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) return 256;
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

class JpegTest : public PluginTest
{
protected:
    JpegTest() : PluginTest("jpg", "vmjpg510") {}

    // A JPEG made by cjpeg from the pixels with the options.
    std::string Cjpeg(const std::string& name, int width, int height, int components,
                      const std::vector<uint8_t>& pixels, const std::string& options)
    {
        const std::string pnm = Path(name + ".pnm"), jpg = Path(name);
        WriteBytes(pnm, Pnm(width, height, components, pixels));
        const std::string out =
            imagetest::RunCommand("cjpeg " + options + " -outfile " + jpg + " " + pnm);
        EXPECT_TRUE(out.empty()) << out;
        return jpg;
    }

    // djpeg's pixels of a JPEG.
    std::vector<uint8_t> Djpeg(const std::string& jpg, int& width, int& height)
    {
        const std::string pnm = jpg + ".out.pnm";
        imagetest::RunCommand("djpeg -pnm -outfile " + pnm + " " + jpg);
        return ReadPnm(pnm, width, height);
    }
};

TEST_F(JpegTest, RegistersJpgAndServesTheNameJpeg)
{
    // The key "jpg" in any case fills name, extension, flags 171 and Mac
    // type "JPEG"; only the name "JPEG" makes an access object.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    ImageFormatDescription d;
    ASSERT_TRUE(describe("JPG", d));
    EXPECT_STREQ(d.GetName().GetStr(), "JPEG");
    EXPECT_STREQ(d.GetExtension().GetStr(), "jpg");
    EXPECT_EQ(d.GetFlags(), 171);
    EXPECT_STREQ(d.GetMacType().GetStr(), "JPEG");
    EXPECT_FALSE(describe("jpeg", d)) << "only the key jpg";
    XERROR e = XERR_NONE;
    d.SetName("jpeg");
    SmartImageFileAccess a(create(d, &e));
    EXPECT_TRUE(a);
    d.SetName("TIFF");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
}

TEST_F(JpegTest, ProgressiveGreyReadsDjpegsPixelsAndRestartsForAnEarlierLine)
{
    // A progressive grey file from cjpeg is 8 bits, one sample,
    // photometric 0, without density (aspect ratio only); every line is
    // djpeg's, also line 5 asked for after line 10.
    const int w = 37, h = 23;
    const std::string jpg =
        Cjpeg("grey.jpg", w, h, 1, imagetest::Noise(size_t(w) * h), "-grayscale -progressive");
    int dw, dh;
    const std::vector<uint8_t> expected = Djpeg(jpg, dw, dh);
    ASSERT_EQ(expected.size(), size_t(w) * h);
    XERROR e;
    SmartImageFileAccess a = OpenRead(jpg, e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_EQ(f.GetWidth(), w);
    EXPECT_EQ(f.GetHeight(), h);
    EXPECT_EQ(f.GetBitsPerPixel(), 8);
    EXPECT_EQ(f.GetSamplesPerPixel(), 1);
    EXPECT_EQ(f.GetPhotometric(), 0);
    EXPECT_EQ(f.GetResolutionUnit(), 0) << "density unit 0";
    EXPECT_EQ(f.GetXResolution(), 0);
    EXPECT_STREQ(f.GetUnit().GetStr(), "QL");
    EXPECT_NE(f.GetCreationTimeStamp().GetDate(), 0) << "the file's time";
    EXPECT_EQ(ReadAll(*a), expected);
    std::vector<uint8_t> line(w);
    ASSERT_EQ(a->ReadLine(10, line.data()), XERR_NONE);
    ASSERT_EQ(a->ReadLine(5, line.data()), XERR_NONE);
    EXPECT_EQ(0, std::memcmp(line.data(), expected.data() + 5 * w, w)) << "line 5 after line 10";
    EXPECT_EQ(a->ReadLine(h, line.data()), XERR_READ) << "a line at the height";
    EXPECT_EQ(a->ReadLine(-1, line.data()), XERR_READ);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(JpegTest, ColourCmykAndDensitiesReadAsTheTableSays)
{
    // Pillow's RGB file at 72 dpi reads photometric 2 with a pixel size of
    // 1/72 inch; one at 40 dots per centimetre with 1/40 cm; its CMYK file
    // reads photometric 5 with four samples of 32 bits.
    const std::string out = Python("import sys\nfrom PIL import Image\n"
                                   "im = Image.new('RGB', (20, 10), (200, 30, 90))\n"
                                   "im.save(sys.argv[1] + '/rgb.jpg', dpi=(72, 72), quality=95)\n"
                                   "im.convert('CMYK').save(sys.argv[1] + '/cmyk.jpg')\n"
                                   "print('ok')\n",
                                   m_dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    XERROR e;
    {
        SmartImageFileAccess a = OpenRead(Path("rgb.jpg"), e);
        ASSERT_TRUE(a) << e;
        const ImageFormatInfo& f = a->GetFormatInfo();
        EXPECT_EQ(f.GetPhotometric(), 2);
        EXPECT_EQ(f.GetBitsPerPixel(), 24);
        EXPECT_EQ(f.GetSamplesPerPixel(), 3);
        EXPECT_EQ(f.GetResolutionUnit(), 2);
        EXPECT_DOUBLE_EQ(f.GetXResolution(), 1.0 / 72);
        EXPECT_DOUBLE_EQ(f.GetYResolution(), 1.0 / 72);
        const std::vector<uint8_t> all = ReadAll(*a);
        EXPECT_NEAR(all[0], 200, 3);
        EXPECT_NEAR(all[1], 30, 3);
        EXPECT_NEAR(all[2], 90, 3);
    }
    {
        SmartImageFileAccess a = OpenRead(Path("cmyk.jpg"), e);
        ASSERT_TRUE(a) << e;
        const ImageFormatInfo& f = a->GetFormatInfo();
        EXPECT_EQ(f.GetPhotometric(), 5);
        EXPECT_EQ(f.GetBitsPerPixel(), 32);
        EXPECT_EQ(f.GetSamplesPerPixel(), 4);
        EXPECT_EQ(ReadAll(*a).size(), size_t(20) * 10 * 4);
    }
    // cjpeg's JFIF header set to 40 dots per centimetre: units at byte 13,
    // the densities at 14 and 16 (big-endian).
    std::string cm = ReadBytes(Cjpeg("cm.jpg", 8, 8, 1, Ramp(8, 8, 1), "-grayscale"));
    ASSERT_EQ(cm.substr(6, 5), std::string("JFIF\0", 5));
    cm[13] = 2, cm[14] = 0, cm[15] = 40, cm[16] = 0, cm[17] = 40;
    WriteBytes(Path("cm.jpg"), cm);
    SmartImageFileAccess a = OpenRead(Path("cm.jpg"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetResolutionUnit(), 4);
    EXPECT_DOUBLE_EQ(a->GetFormatInfo().GetXResolution(), 1.0 / 40);
}

TEST_F(JpegTest, TruncatedFileShowsOneMessageAndEmptyFileOneFatalError)
{
    // A file cut in its scan data reads every line with one "JPG Message"
    // box (libjpeg fills the rest); a zero-length file gives one "Fatal JPEG
    // Error" box and 18.
    const int w = 64, h = 64;
    const std::string jpg =
        Cjpeg("full.jpg", w, h, 1, imagetest::Noise(size_t(w) * h), "-grayscale");
    const std::string bytes = ReadBytes(jpg);
    WriteBytes(Path("cut.jpg"), bytes.substr(0, bytes.size() / 2));
    XERROR e;
    {
        SmartImageFileAccess a = OpenRead(Path("cut.jpg"), e);
        ASSERT_TRUE(a) << e;
        std::vector<uint8_t> line(w);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(a->ReadLine(y, line.data()), XERR_NONE) << y;
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].rfind("JPG Message|", 0), 0u) << m_messages[0];
    }
    m_messages.clear();
    WriteBytes(Path("empty.jpg"), "");
    EXPECT_FALSE(OpenRead(Path("empty.jpg"), e));
    EXPECT_EQ(e, XERR_BADFORMAT);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("Fatal JPEG Error|", 0), 0u) << m_messages[0];
}

TEST_F(JpegTest, HugeProgressiveImageIsRefusedNotAllocated)
{
    // A progressive header claiming 60000 x 60000 pixels would need 7 GB of
    // coefficients: the memory bound makes libjpeg fail with 18 instead.
    const std::string jpg =
        Cjpeg("small.jpg", 16, 16, 1, Ramp(16, 16, 1), "-grayscale -progressive");
    std::string bytes = ReadBytes(jpg);
    const size_t sof = bytes.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    // Marker, length (2), precision (1), height (2), width (2).
    bytes[sof + 5] = char(0xEA), bytes[sof + 6] = char(0x60);
    bytes[sof + 7] = char(0xEA), bytes[sof + 8] = char(0x60);
    WriteBytes(Path("huge.jpg"), bytes);
    XERROR e;
    EXPECT_FALSE(OpenRead(Path("huge.jpg"), e));
    EXPECT_EQ(e, XERR_BADFORMAT);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("Fatal JPEG Error|", 0), 0u) << m_messages[0];
}

TEST_F(JpegTest, WrittenGreyAndColourFilesReadInDjpegAndPillow)
{
    // A grey image with a pixel size of 0.1 mm is written with JFIF unit 2
    // and density 100; a colour image at 0.0254 inch (40 dpi) with unit 1;
    // both keep their pixels within JPEG's rounding at quality 100.
    const int w = 40, h = 30;
    ImageFormatInfo grey = Header(w, h, 8, 0);
    grey.SetResolutionUnit(3);
    grey.SetXResolution(0.1);
    grey.SetYResolution(0.1);
    const std::vector<uint8_t> g = Ramp(w, h, 1);
    ASSERT_EQ(Write(Path("g.jpg"), grey, g), XERR_NONE);
    ImageFormatInfo rgb = Header(w, h, 8, 2);
    rgb.SetResolutionUnit(2);
    rgb.SetXResolution(1.0 / 40);
    rgb.SetYResolution(1.0 / 40);
    const std::vector<uint8_t> c = Ramp(w, h, 3);
    ASSERT_EQ(Write(Path("c.jpg"), rgb, c), XERR_NONE);
    int dw, dh;
    EXPECT_LE(MaxDifference(Djpeg(Path("g.jpg"), dw, dh), g), 1);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_LE(MaxDifference(Djpeg(Path("c.jpg"), dw, dh), c), 4);
    const std::string out = Python(
        "import sys\nfrom PIL import Image\n"
        "for n in ('g', 'c'):\n"
        "    im = Image.open(sys.argv[1] + '/' + n + '.jpg')\n"
        "    print(n, im.mode, im.size, im.info.get('jfif_unit'), im.info.get('jfif_density'))\n",
        m_dir.Path());
    EXPECT_NE(out.find("g L (40, 30) 2 (100, 100)"), std::string::npos) << out;
    EXPECT_NE(out.find("c RGB (40, 30) 1 (40, 40)"), std::string::npos) << out;
}

TEST_F(JpegTest, UnfinishedOrMismatchedWritesLeaveNoFile)
{
    // Fewer lines than the height: Close reports 10 and no file remains;
    // a line past the height is 10; an RGB header of 16-bit samples (6
    // bytes a pixel for libjpeg's 3) is refused with 18.
    const int w = 16, h = 8;
    const std::vector<uint8_t> data = Ramp(w, h, 1);
    EXPECT_EQ(Write(
                  Path("short.jpg"), Header(w, h, 8), data, [](ImageFileAccess&) {}, 5),
              XERR_WRITE);
    EXPECT_FALSE(SV::DirEntry(S(Path("short.jpg"))).Exists());
    {
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(Path("over.jpg")), "", &e, true));
        ASSERT_TRUE(a);
        a->SetFormatInfo(Header(w, 1, 8));
        ASSERT_EQ(a->Open(SV::DirEntry(S(Path("over.jpg"))), XFILE_WRITE, false), XERR_NONE);
        EXPECT_EQ(a->WriteLine(data.data()), XERR_NONE);
        EXPECT_EQ(a->WriteLine(data.data()), XERR_WRITE) << "past the height";
        (void)a->Close(true);
    }
    const std::vector<uint8_t> wide(size_t(w) * h * 6);
    EXPECT_EQ(Write(Path("wide.jpg"), Header(w, h, 16, 2), wide), XERR_BADFORMAT);
    EXPECT_FALSE(SV::DirEntry(S(Path("wide.jpg"))).Exists());
    EXPECT_EQ(Write(Path("palette.jpg"), Header(w, h, 8, 7), data), XERR_BADFORMAT);
}

TEST_F(JpegTest, BitmapsAreExportedWithColoursInPlace)
{
    // A 24-bit bitmap keeps red and blue in their places; an 8-bit palette
    // bitmap becomes RGB from its colour table; the bitmap's 0.25 mm pixels
    // become 40 dots per centimetre; a 16-bit bitmap is refused with 18.
    XERROR e = XERR_NONE;
    PackedDIB rgb(SV::T_SIZE<int32_t>(8, 4), PackedDIB::DIB_RGB24);
    std::vector<uint8_t> bgr(8 * 3);
    for (int x = 0; x < 8; ++x)
        bgr[3 * x] = 0, bgr[3 * x + 1] = 0, bgr[3 * x + 2] = 255; // red in blue-green-red order
    rgb.SetLine(0, bgr.data(), 4);
    rgb.SetResolution(0.25, 0.25);
    {
        SmartImageFileAccess a(ImageFileAccess::Make(S(Path("rgb.jpg")), "", &e, true));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->WriteDIB(S(Path("rgb.jpg")), rgb), XERR_NONE);
    }
    SV::Palette palette(256);
    palette.ChangeColor(7, SV::Color(0, 0, 0xFFFF));
    PackedDIB pal(SV::T_SIZE<int32_t>(8, 4), palette);
    const std::vector<uint8_t> sevens(8, 7);
    pal.SetLine(0, sevens.data(), 4);
    {
        SmartImageFileAccess a(ImageFileAccess::Make(S(Path("pal.jpg")), "", &e, true));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->WriteDIB(S(Path("pal.jpg")), pal), XERR_NONE);
    }
    const std::string out =
        Python("import sys\nfrom PIL import Image\n"
               "for n in ('rgb', 'pal'):\n"
               "    im = Image.open(sys.argv[1] + '/' + n + '.jpg')\n"
               "    print(n, im.mode, im.size, im.getpixel((3, 2)), im.info.get('jfif_unit'),"
               " im.info.get('jfif_density'))\n",
               m_dir.Path());
    EXPECT_NE(out.find("rgb RGB (8, 4) (254, 0, 0) 2 (40, 40)"), std::string::npos) << out;
    EXPECT_NE(out.find("pal RGB (8, 4) (0, 0, 254)"), std::string::npos) << out;
    PackedDIB grey16(SV::T_SIZE<int32_t>(8, 4), PackedDIB::DIB_GRAY16);
    SmartImageFileAccess a(ImageFileAccess::Make(S(Path("g16.jpg")), "", &e, true));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->WriteDIB(S(Path("g16.jpg")), grey16), XERR_BADFORMAT);
    EXPECT_FALSE(SV::DirEntry(S(Path("g16.jpg"))).Exists());
}

TEST_F(JpegTest, PropertiesNameTheFile)
{
    // Kind 1 names the image file; kind 6 adds its date and the record
    // properties.
    const std::string jpg = Cjpeg("p.jpg", 8, 8, 1, Ramp(8, 8, 1), "-grayscale");
    XERROR e;
    SmartImageFileAccess a = OpenRead(jpg, e);
    ASSERT_TRUE(a) << e;
    PropertyList list;
    a->AddProperties(list, ImageFileAccess::PROPERTY_SUMMARY);
    const SV::String text = list.GetString();
    EXPECT_NE(std::string(text.GetStr()).find("p.jpg"), std::string::npos) << text.GetStr();
    EXPECT_NE(std::string(text.GetStr()).find("Image file date"), std::string::npos)
        << text.GetStr();
    EXPECT_NE(std::string(text.GetStr()).find("Image signature"), std::string::npos)
        << text.GetStr();
}

} // namespace
} // namespace formatstest
