// The AVS FLD plug-in: registration, hand-written headers with raw data
// files from a short script (comments, scanner entries, decimal commas,
// skip offsets), the quadratic PSL calibration recomputed here, the
// refusals (data names outside the header's folder among them), and the
// parameter file written for an FLD image.
#include "image/access/image_format_description.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tests/formats_fixture.h"

#include <filesystem>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

class FldTest : public PluginTest
{
protected:
    FldTest() : PluginTest("fld", "vmfdl510") {}

    // A raw data file: skip bytes of 0x55, then width x height samples
    // 1000 x + y (16 bits, most significant byte first) or (x + 10 y) & 0xFF.
    void MakeRaw(const std::string& name, int width, int height, int bits, int skip = 0)
    {
        const std::string out = Python("import sys, struct\nw, h, b, s = " + std::to_string(width) +
                                           ", " + std::to_string(height) + ", " +
                                           std::to_string(bits) + ", " + std::to_string(skip) +
                                           "\nd = b'\\x55' * s\n"
                                           "for y in range(h):\n"
                                           "    for x in range(w):\n"
                                           "        d += struct.pack('>H', 1000 * x + y) if b == "
                                           "16 else bytes([(x + 10 * y) & 255])\n"
                                           "open(sys.argv[1], 'wb').write(d)\nprint('ok')\n",
                                       Path(name));
        ASSERT_NE(out.find("ok"), std::string::npos) << out;
    }

    // A header of width x height with the extra lines.
    static std::string Header(int width, int height, const std::string& data,
                              const std::string& extra, const char* file = "scan.raw", int skip = 0)
    {
        return "# AVS field file\n"
               "ndim=2\n"
               "dim1=" +
               std::to_string(width) +
               " # the width\n"
               "dim2=" +
               std::to_string(height) +
               "\n"
               "nspace=1\nveclen=1\n"
               "data=" +
               data +
               "\n"
               "field=uniform\n" +
               extra + "variable 1 file=" + file + " filetype=binary skip=" + std::to_string(skip) +
               "\n";
    }
};

TEST_F(FldTest, RegistersFldAndChoosesByExtension)
{
    // The key "fld" gives "AVS-FLD" with flags 19 and no Mac type; access
    // objects come for the extension "fld" only.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    ImageFormatDescription d;
    ASSERT_TRUE(describe("FLD", d));
    EXPECT_STREQ(d.GetName().GetStr(), "AVS-FLD");
    EXPECT_EQ(d.GetFlags(), 19);
    EXPECT_TRUE(d.GetMacType().IsEmpty());
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(create(d, &e));
    EXPECT_TRUE(a);
    d.SetExtension("tif");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
}

TEST_F(FldTest, HeaderAndDataFileReadWithTheirCalibration)
{
    // A 16-bit header with a comment after "dim1", scanner entries behind
    // "##", a pixel distance of 50 µm and a skip of 12 bytes: lines come
    // from the data file, the scan width defaults to 4 x 0.05 mm, and
    // level q reads as (c1 q + c2) q + offset, computed here anew.
    const double c1 = 0.25, c2 = 3, offset = -1.5;
    WriteBytes(Path("scan.fld"),
               Header(4, 3, "short",
                      "PixelDistance=50\n##Coefficient1=0,25\n##Coefficient2=3\n##Offset=-1.5\n"
                      "##Object=Mouse kidney\n##UserName=Ann\nRemarks=first scan\n",
                      "scan.raw", 12));
    MakeRaw("scan.raw", 4, 3, 16, 12);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("scan.fld"), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_EQ(f.GetWidth(), 4);
    EXPECT_EQ(f.GetHeight(), 3);
    EXPECT_EQ(f.GetBitsPerPixel(), 16);
    EXPECT_DOUBLE_EQ(f.GetXResolution(), 0.05);
    EXPECT_STREQ(f.GetUnit().GetStr(), "PSL");
    EXPECT_EQ(f.GetPhotometric(), 1);
    const std::vector<uint8_t> all = ReadAll(*a);
    const auto* v = reinterpret_cast<const uint16_t*>(all.data());
    EXPECT_EQ(v[2 * 4 + 3], 3002) << "x 3, y 2";
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 0), 4);
    ASSERT_EQ(table.GetCount(), 65536);
    EXPECT_EQ(table[int32_t(0)], 0);
    for (int q : {1, 7, 3002, 65535})
        EXPECT_DOUBLE_EQ(table[int32_t(q)], (c1 * q + c2) * q + offset) << q;
    PropertyList list;
    a->AddProperties(list, ImageFileAccess::PROPERTY_SUMMARY);
    const std::string text = list.GetString().GetStr();
    EXPECT_NE(text.find("Mouse kidney"), std::string::npos) << text;
    EXPECT_NE(text.find("Scan operator"), std::string::npos) << text;
    EXPECT_NE(text.find("scan.raw"), std::string::npos) << text;
    EXPECT_STREQ(list.GetComment().GetStr(), "first scan");
}

TEST_F(FldTest, EightBitDataAndTheDefaultCalibration)
{
    // "byte" data read one byte a pixel; the default calibration gives q².
    WriteBytes(Path("b.fld"), Header(5, 2, "byte", "PixelDistance=50,5\n", "b.raw"));
    MakeRaw("b.raw", 5, 2, 8);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("b.fld"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetBitsPerPixel(), 8);
    EXPECT_DOUBLE_EQ(a->GetFormatInfo().GetXResolution(), 0.0505) << "decimal comma";
    EXPECT_EQ(ReadAll(*a), (std::vector<uint8_t>{0, 1, 2, 3, 4, 10, 11, 12, 13, 14}));
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 2), 4);
    ASSERT_EQ(table.GetCount(), 256);
    EXPECT_DOUBLE_EQ(table[int32_t(12)], 144);
}

TEST_F(FldTest, MalformedHeadersAndOutsideDataNamesAreRefused)
{
    // Each header fault gives its error; data names that climb out of the
    // header's folder or are absolute are refused with 17.
    std::filesystem::create_directories(Path("sub"));
    MakeRaw("scan.raw", 4, 3, 8);
    MakeRaw("sub/in.raw", 4, 3, 8);
    struct Case
    {
        const char* what;
        std::string header;
        XERROR error;
    };
    const std::string tail = "variable 1 file=scan.raw filetype=binary skip=0\n";
    const Case cases[] = {
        {"ndim 3", "# AVS field file\nndim=3\n" + tail, XERR_BADDATA},
        {"veclen 2", Header(4, 3, "byte", "veclen=2\n"), XERR_BADDATA},
        {"float", Header(4, 3, "float", ""), XERR_BADDATA},
        {"distance 0", Header(4, 3, "byte", "PixelDistance=0\n"), XERR_BADDATA},
        {"scan width text", Header(4, 3, "byte", "ScanWidth=wide\n"), XERR_BADDATA},
        {"no =", Header(4, 3, "byte", "dim1 512\n"), XERR_BADDATA},
        {"blank before =",
         "# AVS field file\nndim=2\ndim1 =4\ndim2=3\ndata=byte\nfield=uniform\n" + tail,
         XERR_BADDATA},
        {"first line", "# AVS file\n" + tail, XERR_BADDATA},
        {"no data file", "# AVS field file\nndim=2\ndim1=4\ndim2=3\ndata=byte\n", XERR_READ},
        {"no filetype", "# AVS field file\nvariable 1 file=scan.raw skip=0\n", XERR_BADDATA},
        {"climbs out", Header(4, 3, "byte", "", "../scan.raw"), XERR_BADDATA},
        {"climbs out with backslashes", Header(4, 3, "byte", "", "sub\\..\\..\\x.raw"),
         XERR_BADDATA},
        {"absolute", Header(4, 3, "byte", "", "/etc/passwd"), XERR_BADDATA},
        {"missing data file", Header(4, 3, "byte", "", "none.raw"), XERR_OPEN},
        {"subfolder", Header(4, 3, "byte", "", "sub/in.raw"), XERR_NONE},
        {"sound", Header(4, 3, "byte", ""), XERR_NONE},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("h.fld"), c.header);
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path("h.fld"), e);
        EXPECT_EQ(e, c.error) << c.what;
    }
}

TEST_F(FldTest, HeadersAreNotWrittenButParameterFilesAre)
{
    // Opening an FLD name for writing gives 10; a parameter file written
    // for an FLD image keeps the scan width and length apart and the
    // calibration, and reads back with them.
    WriteBytes(Path("s.fld"), Header(4, 3, "short",
                                     "PixelDistance=50\nScanLength=7.5\n##Coefficient2=2\n"
                                     "##TypeOfPlate=MS\n"));
    MakeRaw("scan.raw", 4, 3, 16);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("s.fld"), e);
    ASSERT_TRUE(a) << e;
    {
        SmartImageFileAccess copy(ImageFileAccess::Clone(a.get(), &e));
        ASSERT_TRUE(copy) << e;
        EXPECT_EQ(copy->Open(SV::DirEntry(S(Path("out.fld"))), XFILE_WRITE, false), XERR_WRITE);
        (void)copy->Close(true);
    }
    EXPECT_FALSE(SV::DirEntry(S(Path("out.fld"))).Exists());
    {
        SmartImageFileAccess copy(ImageFileAccess::Clone(a.get(), &e));
        ASSERT_TRUE(copy) << e;
        ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("out.qrl"))), XFILE_WRITE, false), XERR_NONE);
        ASSERT_EQ(copy->Close(false), XERR_NONE);
    }
    const std::string qrl = ReadBytes(Path("out.qrl"));
    for (const char* line : {"[Format Specific]\r\n", "ScanWidth = 0.2\r\n", "ScanHeight = 7.5\r\n",
                             "Coefficient2 = 2\r\n", "TypeOfPlate = \"MS\"\r\n"})
        EXPECT_NE(qrl.find(line), std::string::npos) << line << " in\n" << qrl;
    SmartImageFileAccess back = OpenRead(Path("out.qrl"), e, "AVS-FLD");
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(back->GetFormatInfo().GetWidth(), 4);
    EXPECT_EQ(back->GetFormatInfo().GetBitsPerPixel(), 16);
    SmartActivityLookUp table;
    EXPECT_EQ(back->BuildActivityTable(table, 0), 4);
    EXPECT_DOUBLE_EQ(table[int32_t(3)], 3 * 3 + 2 * 3) << "calibration read back";
    PropertyList list;
    back->AddProperties(list, ImageFileAccess::PROPERTY(2));
    EXPECT_NE(std::string(list.GetString().GetStr()).find("MS"), std::string::npos);
}

} // namespace
} // namespace formatstest
