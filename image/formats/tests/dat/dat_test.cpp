// The Duerr plug-in: registration of both formats, hand-written DAT texts
// with XYZ pixel files made by a short script read as their keys say
// (case-free keys, comments, Binning, photometric names), the refusals, and
// written pairs that keep their description, photometric and pixels.
#include "image/access/image_format_description.h"
#include "image/formats/tests/allocation_probe.h"
#include "image/formats/tests/formats_fixture.h"

#include <cstring>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

const char* const kDat = "[imageinfo]\r\n"
                         "pixel_x = 5\r\n"
                         "PIXEL_Y=3\r\n"
                         "Res_X=50000\r\n"
                         "Res_Y=40000\r\n"
                         "BitsPerPixel=16\r\n"
                         "PhotometricInterpretation=MONOCHROME1\r\n"
                         "ScannerSerial=SN 42\r\n"
                         "time_day=15\ntime_month=3\ntime_year=2024\n"
                         "time_h=10\ntime_m=20\ntime_s=30\n"
                         "\n[RawImageParamset]\n"
                         "ParamName=Dental\nPMT_HV=600\nBinning=1\nEraseEnable=0\n"
                         "[Comment]\nLine=a\nLine=b\n";

class DatTest : public PluginTest
{
protected:
    DatTest() : PluginTest("dat", "vmdat510") {}
    void SetUp() override
    {
        PluginTest::SetUp();
        // Both formats of the plug-in.
        ImageFormatList::TerminateFormats();
        WriteBytes(m_dir / "VexaImg.ini", "[ImageFormats]\ndat=vmdat510\nxyz=vmdat510\n");
        ImageFormatList::InitFormats(S(m_dir / "VexaImg.ini"));
    }

    // The XYZ file: its header's size and little-endian 16-bit (or 8-bit)
    // values 100 x + y, made by a script.
    void MakeXyz(const std::string& name, int width, int height, int bytes = 2)
    {
        const std::string out =
            Python("import sys, struct\nw, h, b = " + std::to_string(width) + ", " +
                       std::to_string(height) + ", " + std::to_string(bytes) +
                       "\nd = struct.pack('<HHI', w, h, 0)\n"
                       "for y in range(h):\n"
                       "    for x in range(w):\n"
                       "        d += struct.pack('<H' if b == 2 else '<B', (100 * x + y) % (1 << "
                       "(8 * b)))\n"
                       "open(sys.argv[1], 'wb').write(d)\nprint('ok')\n",
                   Path(name));
        ASSERT_NE(out.find("ok"), std::string::npos) << out;
    }
};

TEST_F(DatTest, RegistersBothFormatsAndSetsTheErrorOnEveryPath)
{
    // "DuerrDat", "Duerr DAT+XYZ" and "dat" give the DAT format with flags
    // 115; "DuerrXYZ" the XYZ format with 113 and no Mac type;
    // CreateFileAccess sets 0 for its names and 19 for others.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    for (const char* key : {"DuerrDat", "duerr dat+xyz", "DAT"}) {
        ImageFormatDescription d;
        ASSERT_TRUE(describe(key, d)) << key;
        EXPECT_STREQ(d.GetName().GetStr(), "Duerr DAT+XYZ") << key;
        EXPECT_EQ(d.GetFlags(), 115) << key;
    }
    ImageFormatDescription d;
    ASSERT_TRUE(describe("DuerrXYZ", d));
    EXPECT_STREQ(d.GetExtension().GetStr(), "xyz");
    EXPECT_EQ(d.GetFlags(), 113);
    EXPECT_TRUE(d.GetMacType().IsEmpty());
    EXPECT_FALSE(describe("Duerr", d));
    XERROR e = XERR_READ;
    SmartImageFileAccess a(create(d, &e));
    EXPECT_TRUE(a);
    EXPECT_EQ(e, XERR_NONE);
    d.SetName("Fuji INF+IMG");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
}

TEST_F(DatTest, DatTextDescribesTheXyzPixels)
{
    // Keys in any case, blanks around "=", CR LF lines: a 5 x 3 16-bit
    // image of 0.05 x 0.04 mm pixels, photometric 1 for MONOCHROME1,
    // device "CR-35" when the scanner type is missing, the comment of two
    // Line entries, Binning 1 shown as yes; opened from either file.
    WriteBytes(Path("scan.dat"), kDat);
    MakeXyz("scan.xyz", 5, 3);
    for (const char* name : {"scan.dat", "scan.xyz"}) {
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path(name), e);
        ASSERT_TRUE(a) << name << " " << e;
        const ImageFormatInfo& f = a->GetFormatInfo();
        EXPECT_EQ(f.GetWidth(), 5);
        EXPECT_EQ(f.GetHeight(), 3);
        EXPECT_EQ(f.GetBitsPerPixel(), 16);
        EXPECT_EQ(f.GetPhotometric(), 1);
        EXPECT_EQ(f.GetResolutionUnit(), 3);
        EXPECT_DOUBLE_EQ(f.GetXResolution(), 0.05);
        EXPECT_DOUBLE_EQ(f.GetYResolution(), 0.04);
        EXPECT_STREQ(f.GetDevice().GetStr(), "CR-35");
        EXPECT_STREQ(f.GetManufactor().GetStr(), "Duerr");
        EXPECT_STREQ(f.GetComment().GetStr(), "a\nb");
        EXPECT_EQ(f.GetCreationTimeStamp().DatePart().GetYear(), 2024);
        EXPECT_EQ(f.GetCreationTimeStamp().DatePart().GetDay(), 15);
        EXPECT_EQ(f.GetCreationTimeStamp().TimePart().GetMin(), 20);
        const std::vector<uint8_t> all = ReadAll(*a);
        const auto* v = reinterpret_cast<const uint16_t*>(all.data());
        EXPECT_EQ(v[2 * 5 + 4], 402) << "x 4, y 2";
        PropertyList list;
        a->AddProperties(list, ImageFileAccess::PROPERTY(2));
        const std::string text = list.GetString().GetStr();
        EXPECT_NE(text.find("Binning"), std::string::npos) << text;
        EXPECT_NE(text.find("yes"), std::string::npos) << text;
        EXPECT_NE(text.find("SN 42"), std::string::npos) << text;
        EXPECT_NE(text.find("Dental"), std::string::npos) << text;
        EXPECT_STREQ(a->GetActivityUnit(2).GetStr(), "QL");
    }
}

TEST_F(DatTest, DamagedDescriptionsAreRefusedWith17)
{
    // No "[imageinfo]", an XYZ header of another size, bits of 0 or 17 and
    // a width of 0 give 17; a cut XYZ header 11; a missing XYZ file fails.
    struct Case
    {
        const char* what;
        std::string dat;
        int xyzWidth, xyzHeight;
        XERROR error;
    };
    const std::string base = "[imageinfo]\nPixel_X=4\nPixel_Y=4\nBitsPerPixel=";
    const Case cases[] = {
        {"no imageinfo", "[RawImageParamset]\nPixel_X=4\nPixel_Y=4\n", 4, 4, XERR_BADDATA},
        {"xyz height", base + "8\n", 4, 3, XERR_BADDATA},
        {"bits 0", base + "0\n", 4, 4, XERR_BADDATA},
        {"bits 17", base + "17\n", 4, 4, XERR_BADDATA},
        {"width 0", "[imageinfo]\nPixel_X=0\nPixel_Y=4\nBitsPerPixel=8\n", 4, 4, XERR_BADDATA},
        {"sound", base + "8\n", 4, 4, XERR_NONE},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("d.dat"), c.dat);
        MakeXyz("d.xyz", c.xyzWidth, c.xyzHeight, 1);
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path("d.dat"), e);
        EXPECT_EQ(e, c.error) << c.what;
    }
    WriteBytes(Path("d.xyz"), std::string("\x04\x00\x04", 3));
    XERROR e;
    EXPECT_FALSE(OpenRead(Path("d.dat"), e));
    EXPECT_EQ(e, XERR_EOF) << "cut xyz header";
    WriteBytes(Path("lone.dat"), base + "8\n");
    EXPECT_FALSE(OpenRead(Path("lone.dat"), e)) << "no xyz file";
}

TEST_F(DatTest, DeclaredSizesBeyondTheFilesAreRefusedBeforeAnyAllocation)
{
    // Regression: a Res_X of 9.2e18 made pixels so wide that loading them
    // as square pixels asked for gigabytes, and a description of 65535 x
    // 65535 16-bit pixels over an XYZ file of 8 bytes was taken at its
    // word. Both are refused with 17 and their cause, without a large
    // allocation.
    struct Case
    {
        const char* what;
        std::string dat;
        std::string xyz;
        const char* message;
    };
    const std::string square = "\xff\xff\xff\xff" + std::string(4, '\0');
    const Case cases[] = {
        {"wide pixels",
         "[imageinfo]\nPixel_X=2\nPixel_Y=2\nRes_X=9200000000000000000\nRes_Y=40000\n"
         "BitsPerPixel=8\n",
         std::string("\x02\0\x02\0\0\0\0\0", 8) + std::string(4, '\x10'),
         "The file declares pixels 2.3e+14 times as wide as high (at most 64)."},
        {"empty xyz", "[imageinfo]\nPixel_X=65535\nPixel_Y=65535\nBitsPerPixel=16\n", square,
         "The file declares 65,535 \xD7 65,535 pixels but holds 0 bytes."},
        {"short xyz", "[imageinfo]\nPixel_X=65535\nPixel_Y=65535\nBitsPerPixel=16\n",
         square + std::string(1000, '\0'),
         "The file declares 65,535 \xD7 65,535 pixels but holds 1,000 bytes."},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("d.dat"), c.dat);
        WriteBytes(Path("d.xyz"), c.xyz);
        m_messages.clear();
        XERROR e;
        AllocationProbe probe;
        EXPECT_FALSE(OpenRead(Path("d.dat"), e)) << c.what;
        EXPECT_LT(probe.Largest(), uint64_t(16) << 20) << c.what << ": nothing large allocated";
        EXPECT_EQ(e, XERR_BADDATA) << c.what;
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_EQ(m_messages[0], std::string("Duerr DAT+XYZ|") + c.message) << c.what;
    }
}

TEST_F(DatTest, WrittenPairKeepsItsDescriptionPhotometricAndPixels)
{
    // A copy of a read image written as a new pair: Res_X of 0.0499999 mm
    // is 50000, MONOCHROME1 (photometric 1) reads back as 1, the comment's
    // two lines, Binning "yes" and "CR-35" are written back, and the pixels
    // come back unchanged.
    WriteBytes(Path("scan.dat"), kDat);
    MakeXyz("scan.xyz", 5, 3);
    XERROR e;
    SmartImageFileAccess source = OpenRead(Path("scan.dat"), e);
    ASSERT_TRUE(source) << e;
    const std::vector<uint8_t> pixels = ReadAll(*source);
    SmartImageFileAccess copy(ImageFileAccess::Clone(source.get(), &e));
    ASSERT_TRUE(copy) << e;
    ImageFormatInfo f = source->GetFormatInfo();
    f.SetXResolution(0.0499999);
    copy->SetFormatInfo(f);
    ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("out.dat"))), XFILE_WRITE, false), XERR_NONE);
    for (int y = 0; y < 3; ++y)
        ASSERT_EQ(copy->WriteLine(pixels.data() + y * 10), XERR_NONE);
    ASSERT_EQ(copy->Close(false), XERR_NONE);
    const std::string dat = ReadBytes(Path("out.dat"));
    for (const char* line :
         {"[imageinfo]\nPixel_X=5\nPixel_Y=3\nRes_X=50000\nRes_Y=40000\nBitsPerPixel=16\n"
          "PhotometricInterpretation=MONOCHROME1\nScannerType=CR-35\nScannerSerial=SN 42\n",
          "time_day=15\ntime_month=3\ntime_year=2024\ntime_h=10\ntime_m=20\ntime_s=30\n"
          "ScanDate=20240315\nScanTime=102030\n",
          "\n[RawImageParamset]\nParamName=Dental\nPMT_HV=600\nBinning=yes\nEraseEnable=no\n",
          "\n[Comment]\nEncoding=windows-1252\nLine=a\nLine=b\n"})
        EXPECT_NE(dat.find(line), std::string::npos) << line << "\nin\n" << dat;
    const std::string xyz = ReadBytes(Path("out.xyz"));
    EXPECT_EQ(xyz.size(), 8u + 30u);
    EXPECT_EQ(xyz.substr(0, 8), std::string("\x05\x00\x03\x00\x00\x00\x00\x00", 8));
    SmartImageFileAccess back = OpenRead(Path("out.dat"), e);
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(back->GetFormatInfo().GetPhotometric(), 1);
    EXPECT_STREQ(back->GetFormatInfo().GetComment().GetStr(), "a\nb");
    EXPECT_EQ(ReadAll(*back), pixels);
}

TEST_F(DatTest, EightBitLinesTakeOneByteAndShortWritesLeaveNoFiles)
{
    // An 8-bit image is written and read with one byte a pixel and
    // photometric 0 (MONOCHROME2); a pair with fewer lines than its height
    // is discarded with 10.
    const std::vector<uint8_t> data = imagetest::Noise(12);
    ASSERT_EQ(Write(Path("e.dat"), Header(4, 3, 8, 0), data), XERR_NONE);
    EXPECT_EQ(ReadBytes(Path("e.xyz")).size(), 8u + 12u);
    EXPECT_NE(ReadBytes(Path("e.dat")).find("PhotometricInterpretation=MONOCHROME2\n"),
              std::string::npos);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("e.dat"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetPhotometric(), 0);
    EXPECT_EQ(ReadAll(*a), data);
    std::vector<uint8_t> line(4);
    EXPECT_EQ(a->ReadLine(3, line.data()), XERR_READ) << "line at the height";
    EXPECT_EQ(Write(
                  Path("s.dat"), Header(4, 3, 8), data, [](ImageFileAccess&) {}, 2),
              XERR_WRITE);
    EXPECT_FALSE(SV::DirEntry(S(Path("s.dat"))).Exists());
    EXPECT_FALSE(SV::DirEntry(S(Path("s.xyz"))).Exists());
}

} // namespace
} // namespace formatstest
