// The GEL plug-in: registration, square-root and linear activities from the
// private tags in either directory and byte order, header refusals, and
// written files whose private tags other readers see.
#include "image/access/image_format_description.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tests/formats_fixture.h"

#include <tiffio.h>

#include <sys/stat.h>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

class GelTest : public PluginTest
{
protected:
    GelTest() : PluginTest("gel", "vmgel510") {}

    // A GEL file made by tifffile: 16-bit (or 8-bit) values q = x + 10 y,
    // with the given extra tags as Python text.
    std::string MakeGel(const std::string& name, const std::string& extratags,
                        const std::string& options = "", const std::string& dtype = "u2")
    {
        const std::string file = Path(name);
        const std::string out =
            Python("import sys, numpy, tifffile\n"
                   "a = (numpy.arange(4)[None, :] + 10 * numpy.arange(3)[:, None]).astype('" +
                       dtype +
                       "')\n"
                       "tifffile.imwrite(sys.argv[1], a, photometric='minisblack', metadata=None, "
                       "extratags=[" +
                       extratags + "]" + options + ")\nprint('ok')\n",
                   file);
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return file;
    }
};

TEST_F(GelTest, RegistersGelAndServesBothNames)
{
    // The key "gel" fills name, extension, flags 19 and Mac type "GelF";
    // "Gel Format" and "MD Gel Format" make access objects, other names 18.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    ImageFormatDescription d;
    ASSERT_TRUE(describe("GEL", d));
    EXPECT_STREQ(d.GetName().GetStr(), "Gel Format");
    EXPECT_EQ(d.GetFlags(), 19);
    EXPECT_STREQ(d.GetMacType().GetStr(), "GelF");
    EXPECT_FALSE(describe("tif", d));
    XERROR e = XERR_NONE;
    for (const char* name : {"Gel Format", "md gel format"}) {
        d.SetName(name);
        SmartImageFileAccess a(create(d, &e));
        EXPECT_TRUE(a) << name;
    }
    d.SetName("TIFF");
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_BADFORMAT);
}

TEST_F(GelTest, DefaultsGiveSquareRootActivities)
{
    // Without private tags the data are square-root encoded with scale
    // 1/21025: value 145 is activity 1.0.
    const std::string file = MakeGel("plain.gel", "");
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 0), 4);
    ASSERT_EQ(table.GetCount(), 65536);
    EXPECT_DOUBLE_EQ(table[int32_t(145)], 1.0);
    EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "cnts");
}

TEST_F(GelTest, PrivateTagsInEitherByteOrderAndTheLinearFlag)
{
    // Data format 128 gives q / denominator; a big-endian file reads its
    // tags and 16-bit lines; file units other than Counts become the unit.
    const std::string tags = "(33445, 'I', 1, 128, True), (33446, '2I', 1, (1, 400), True),"
                             "(33452, 's', 0, 'DPM', True), (33447, 'H', 3, (1, 2, 3), True),"
                             "(281, 'H', 1, 1023, True)";
    for (const std::string order : {"<", ">"}) {
        const std::string file = MakeGel("lin" + std::string(order == "<" ? "le" : "be") + ".gel",
                                         tags, ", byteorder='" + order + "'");
        XERROR e;
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetBitsPerSample(), 10) << "MaxSampleValue 1023";
        SmartActivityLookUp table;
        EXPECT_EQ(a->BuildActivityTable(table, 2), 4);
        ASSERT_EQ(table.GetCount(), 1024);
        EXPECT_DOUBLE_EQ(table[int32_t(200)], 0.5) << order;
        EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "DPM") << order;
        std::vector<uint8_t> all = ReadAll(*a);
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(all.data())[4 + 3], 13) << order;
    }
}

TEST_F(GelTest, TwelveBitValuesAreMaskedBeforeTheyIndexTables)
{
    // A 16-bit file with MaxSampleValue 4095 whose stored values exceed
    // 4095 reads them masked to 12 bits, so that they stay inside the
    // 4096-entry table.
    const std::string file = Path("masked.gel");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(2));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE, uint16_t(4095));
    uint16_t line[2] = {0xFFFF, 0x1005};
    TIFFWriteScanline(tif, line, 0, 0);
    TIFFClose(tif);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetLevels(), 4096);
    uint16_t read[2];
    ASSERT_EQ(a->ReadLine(0, read), XERR_NONE);
    EXPECT_EQ(read[0], 4095);
    EXPECT_EQ(read[1], 5);
}

TEST_F(GelTest, RefusesColourAndOddDepthsWithTheirMessage)
{
    // RGB, 32-bit samples and 4-bit samples give 18 and one "GEL Error"
    // message each.
    struct Case
    {
        const char* name;
        const char* python;
        const char* text;
    } cases[] = {
        {"rgb.gel", "numpy.zeros((2, 2, 3), 'u1'), photometric='rgb'",
         "Only grayscale images with max. 16 bit"},
        {"wide.gel", "numpy.zeros((2, 2), 'u4'), photometric='minisblack'",
         "Only grayscale images with max. 16 bit"},
        {"pal.gel",
         "numpy.zeros((2, 2), 'u1'), photometric='palette', colormap=numpy.zeros((3, 256), 'u2')",
         "Only grayscale images are supported!"},
    };
    for (const Case& c : cases) {
        const std::string out =
            Python(std::string("import sys, numpy, tifffile\ntifffile.imwrite(sys.argv[1], ") +
                       c.python + ")\nprint('ok')\n",
                   Path(c.name));
        ASSERT_NE(out.find("ok"), std::string::npos) << out;
        m_messages.clear();
        XERROR e;
        EXPECT_FALSE(OpenRead(Path(c.name), e)) << c.name;
        EXPECT_EQ(e, XERR_BADFORMAT) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        EXPECT_NE(m_messages[0].find(std::string("GEL Error|Invalid image format: ")),
                  std::string::npos)
            << m_messages[0];
        EXPECT_NE(m_messages[0].find(c.text), std::string::npos) << m_messages[0];
    }
}

TEST_F(GelTest, DamagedPrivateDirectoryIsIgnoredNotFollowed)
{
    // A scale tag whose offset points past the end of the file and a text
    // whose count exceeds the file leave the defaults in place.
    const std::string file =
        MakeGel("damaged.gel", "(33446, '2I', 1, (3, 7), True), (33449, 's', 0, 'x' * 40, True)");
    std::string bytes = ReadBytes(file);
    // Point every RATIONAL 33446 entry's offset far past the end.
    for (size_t i = 0; i + 12 <= bytes.size(); ++i)
        if (uint8_t(bytes[i]) == 0xA6 && uint8_t(bytes[i + 1]) == 0x82 && bytes[i + 2] == 5) {
            bytes[i + 8] = char(0xF0);
            bytes[i + 9] = char(0xFF);
            bytes[i + 10] = char(0xFF);
            bytes[i + 11] = char(0x0F);
        }
    WriteBytes(file, bytes);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 0), 4);
    EXPECT_DOUBLE_EQ(table[int32_t(145)], 1.0) << "default scale kept";
}

TEST_F(GelTest, AStripThatCannotBeReadIsAReadErrorNotAWriteBeforeLibtiffsBuffer)
{
    // A damaged file (strip offsets of a BigTIFF type, no byte counts): the
    // strip's read fails. The stream answers it with nothing read, which
    // libtiff takes as a short read; an answer of -1 made it clear the byte
    // before its buffer.
    static const char hex[] = "4d4d002a00000008001001000004000000010008000401010004000000010000"
                              "0701010200030000000100080000010300030000000100010000010600030000"
                              "0001000100000111001001000004000000010000000401000400000001000001"
                              "0049011500030000000100010000012500040000000100000003011700040000"
                              "00010000000c011a000500000001000000ce018082a60005b4000001000000ea"
                              "82ac0002492a0008000000c9120000000444504d00416e6e6f746174696f6e3a"
                              "0100000001000048756765746c620001000043000001006f6d6d656e74";
    std::string bytes;
    for (size_t i = 0; i + 1 < sizeof hex; i += 2)
        bytes += char(std::stoi(std::string(hex + i, 2), nullptr, 16));
    const std::string file = Path("strips.gel");
    WriteBytes(file, bytes);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    ASSERT_EQ(f.GetWidth(), 524292);
    std::vector<uint8_t> line(f.GetLineSize());
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(a->ReadLine(y, line.data()), XERR_READ) << y;
}

TEST_F(GelTest, WrittenFileCarriesItsPrivateTagsForOtherReaders)
{
    // A written GEL file holds data format, the exact scale pair and the
    // units in its directory: tifffile names them and our reader gets the
    // same values; short units travel in the entry itself.
    ImageFormatInfo f = Header(4, 3, 16, 1);
    f.SetResolutionUnit(5);
    f.SetXResolution(50);
    f.SetYResolution(50);
    std::vector<uint8_t> data(size_t(f.GetLineSize()) * 3);
    for (size_t i = 0; i < data.size() / 2; ++i)
        reinterpret_cast<uint16_t*>(data.data())[i] = uint16_t(i * 1000);
    const std::string file = Path("out.gel");
    ASSERT_EQ(Write(file, f, data,
                    [](ImageFileAccess& a) {
                        auto* gel = dynamic_cast<ImageFileAccess*>(&a);
                        ASSERT_NE(gel, nullptr);
                    }),
              XERR_NONE);
    const std::string out = Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    p = t.pages[0]
    tags = {tag.code: (tag.name, tag.value) for tag in p.tags}
    print(tags[33445], tags[33446], tags[33452], p.tags['ResolutionUnit'].value, p.tags['XResolution'].value, int(p.asarray()[2, 3]))
)",
                                   file);
    EXPECT_NE(out.find("('MDFileTag', 2) ('MDScalePixel', (1, 21025)) ('MDFileUnits', 'Counts')"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" 3 (200, 1) 11000"), std::string::npos) << out;
    EXPECT_NE(imagetest::RunCommand("tiffdump " + file).find("33446 (0x82a6) RATIONAL (5) 1<"),
              std::string::npos);
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(ReadAll(*a), data);
    EXPECT_EQ(a->GetFormatInfo().GetResolutionUnit(), 4) << "read back in centimetres";
    EXPECT_DOUBLE_EQ(a->GetFormatInfo().GetXResolution(), 0.005);
    SmartActivityLookUp table;
    EXPECT_EQ(a->BuildActivityTable(table, 0), 4);
    EXPECT_DOUBLE_EQ(table[int32_t(145)], 1.0);
}

TEST_F(GelTest, CopiedGelKeepsScaleAndShortUnits)
{
    // Re-saving a GEL image keeps its data format, both scale values and
    // its units; a three-letter unit sits in the entry's value field.
    const std::string source =
        MakeGel("src.gel", "(33445, 'I', 1, 5, True), (33446, '2I', 1, (3, 63075), True),"
                           "(33452, 's', 0, 'DPM', True)");
    XERROR e;
    SmartImageFileAccess a = OpenRead(source, e);
    ASSERT_TRUE(a) << e;
    const std::string file = Path("copy.gel");
    {
        SmartImageFileAccess w(ImageFileAccess::Clone(a.get(), &e));
        ASSERT_TRUE(w) << e;
        ASSERT_EQ(w->Open(SV::DirEntry(S(file)), XFILE_WRITE, false), XERR_NONE);
        std::vector<uint8_t> line(size_t(a->GetFormatInfo().GetLineSize()));
        for (int y = 0; y < 3; ++y) {
            ASSERT_EQ(a->ReadLine(y, line.data()), XERR_NONE);
            ASSERT_EQ(w->WriteLine(line.data()), XERR_NONE);
        }
        ASSERT_EQ(w->Close(false), XERR_NONE);
    }
    const std::string dump = imagetest::RunCommand("tiffdump " + file);
    EXPECT_NE(dump.find("33452 (0x82ac) ASCII (2) 4<DPM\\0>"), std::string::npos) << dump;
    SmartImageFileAccess b = OpenRead(file, e);
    ASSERT_TRUE(b) << e;
    SmartActivityLookUp table;
    b->BuildActivityTable(table, 0);
    EXPECT_DOUBLE_EQ(table[int32_t(6)], 6.0 / 63075) << "linear, exact denominator kept";
    EXPECT_STREQ(b->GetFormatInfo().GetUnit().GetStr(), "DPM");
}

TEST_F(GelTest, AbandonedWriteLeavesNoFile)
{
    // Closing after two of three lines, or with discard, leaves no file.
    ImageFormatInfo f = Header(4, 3, 8, 1);
    std::vector<uint8_t> data(12, 1);
    const std::string file = Path("partial.gel");
    EXPECT_EQ(Write(
                  file, f, data, [](ImageFileAccess&) {}, 2),
              XERR_WRITE);
    struct stat st;
    EXPECT_NE(::stat(file.c_str(), &st), 0) << "no file left";
}

TEST_F(GelTest, DisplayCurveAndDescription)
{
    // The special curve 0 is "GEL" with the squared formula; index 1 gives
    // none. A description mentioning Cy5 sets excitation 635.
    const std::string file = MakeGel("cy.gel", "(270, 's', 0, 'scan with Cy5 laser', True)");
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    TransferFunction curve = a->GetSpecialCurve(0);
    ASSERT_TRUE(curve);
    EXPECT_STREQ(curve.GetName().GetStr(), "GEL");
    EXPECT_EQ(curve.GetNumber(), 3);
    EXPECT_DOUBLE_EQ(curve.Calc(5, 3, 7), (25.0 - 9.0) / (49.0 - 9.0));
    EXPECT_DOUBLE_EQ(curve.Calc(2, 3, 7), 0.0);
    EXPECT_DOUBLE_EQ(curve.Calc(8, 3, 7), 1.0);
    EXPECT_FALSE(a->GetSpecialCurve(1));
    EXPECT_EQ(a->GetFormatInfo().GetExcitation(), 635);
    EXPECT_STREQ(a->GetFormatInfo().GetImageTitle().GetStr(), "Cy5");
}

} // namespace
} // namespace formatstest

namespace formatstest {
namespace {

class GelDescriptionTest : public GelTest
{
};

TEST_F(GelDescriptionTest, DescriptionsGiveListsAndHeaderFields)
{
    // Each kind of scanner description yields its list, comment and header
    // fields: empty text, a list written by this system, measurement
    // parameters with a scan resolution, a dye name and free text.
    struct Case
    {
        const char* name;
        const char* description;
        const char* title;
        const char* comment;
        const char* property;
        const char* value;
        const char* device;
        short excitation;
        double pixel;
    } cases[] = {
        {"empty", "", "", "", nullptr, nullptr, "Scanner", 0, 0},
        {"system",
         "Scanner Parameter\r\nExposure: 3 s\r\nDevice: Imager 2\r\nManufactor: Lab\r\n"
         "Scan Date: 2015-03-04\r\nImage Digest: abc\r\nComment: first scan",
         "Scanner Parameter", "first scan", "Exposure", "3 s", "Imager 2", 0, 0},
        {"essential", "Essential measurement parameters\r\nScan resolution: 100 um",
         "Essential measurement parameters", "", "Scan resolution", "100 um", "Scanner", 0, 0.1},
        {"dye", "scanned with Cy5 at 635 nm", "", "scanned with Cy5 at 635 nm", nullptr, nullptr,
         "Scanner", 635, 0},
    };
    for (const Case& c : cases) {
        const std::string file = MakeGel(
            std::string(c.name) + ".gel",
            std::string("(272, 's', 0, 'Scanner', True)") +
                (*c.description ? std::string(", (270, 's', 0, '''") + c.description + "''', True)"
                                : std::string()));
        XERROR e;
        SmartImageFileAccess a = OpenRead(file, e);
        ASSERT_TRUE(a) << c.name << " " << e;
        const PropertyList& list = a->GetPropertyList();
        EXPECT_STREQ(list.GetIdentification().GetStr(), c.title) << c.name;
        EXPECT_STREQ(list.GetComment().GetStr(), c.comment) << c.name;
        if (c.property) {
            EXPECT_STREQ(list.GetProperty(c.property).GetStr(), c.value) << c.name;
        }
        EXPECT_EQ(list.FindProperty("Scan Date"), PropertyList::npos) << c.name;
        EXPECT_EQ(list.FindProperty("Image Digest"), PropertyList::npos) << c.name;
        EXPECT_EQ(list.FindProperty("Device"), PropertyList::npos) << c.name;
        EXPECT_STREQ(a->GetFormatInfo().GetDevice().GetStr(), c.device) << c.name;
        EXPECT_EQ(a->GetFormatInfo().GetExcitation(), c.excitation) << c.name;
        if (c.pixel > 0) {
            EXPECT_EQ(a->GetFormatInfo().GetResolutionUnit(), 3) << c.name;
            EXPECT_DOUBLE_EQ(a->GetFormatInfo().GetXResolution(), c.pixel) << c.name;
        }
    }
}

} // namespace
} // namespace formatstest
