// The Fuji INF/IMG plug-in: registration, the INF header kinds and their
// checks, PSL and LAU values, raw IMG lines, the parameter-file section,
// written headers, SET lists and Mac companion files.
#include "image/access/image_format_description.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tests/allocation_probe.h"
#include "image/formats/tests/inf/inf_fixture.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string Prop(const PropertyList& list, const char* name)
{
    return list.FindProperty(name) == PropertyList::npos ? std::string("<none>")
                                                         : list.GetProperty(name).GetStr();
}

class InfTest : public PluginTest
{
protected:
    InfTest() : PluginTest("inf", "vminf510") {}
    void SetUp() override
    {
        PluginTest::SetUp();
        // Every format of the plug-in.
        ImageFormatList::TerminateFormats();
        WriteBytes(m_dir / "VexaImg.ini",
                   "[ImageFormats]\ninf=vminf510\nimg=vminf510\nset=vminf510\n"
                   "FujiMac=vminf510\n");
        ImageFormatList::InitFormats(S(m_dir / "VexaImg.ini"));
    }

    // x.inf with the header lines and x.img with the values.
    std::string MakeInf(const std::string& base, const std::vector<std::string>& lines,
                        const std::vector<uint16_t>& values, int bits, const char* end = "\n")
    {
        WriteBytes(Path(base + ".inf"), Lines(lines, end));
        WriteBytes(Path(base + ".img"), RawImg(values, bits));
        return Path(base + ".inf");
    }
    std::string MakeBas(const std::string& base, const BasLines& b)
    {
        int bits = std::atoi(b.bits.c_str());
        if (bits < 1 || bits > 16) bits = 16;
        return MakeInf(base, b.Get(), Ramp(std::stoi(b.width), std::stoi(b.height), bits), bits);
    }

    static PropertyList Scan(const ImageFileAccess& a)
    {
        PropertyList list;
        a.AddProperties(list, ImageFileAccess::PROPERTY(2));
        return list;
    }

    // A copy of the source written through a new access to the file (INF
    // or QRL by its extension), every line copied.
    XERROR SaveCopy(ImageFileAccess& source, const std::string& file, int lines = -1)
    {
        XERROR e = XERR_NONE;
        SmartImageFileAccess copy(ImageFileAccess::Clone(&source, &e));
        if (!copy) return e ? e : XERR_UNKNOWNFORMAT;
        e = copy->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        const ImageFormatInfo& f = source.GetFormatInfo();
        std::vector<uint8_t> line(f.GetLineSize());
        const int n = lines < 0 ? f.GetHeight() : lines;
        for (int y = 0; y < n && !e; ++y) {
            e = source.ReadLine(y, line.data());
            if (!e) e = copy->WriteLine(line.data());
        }
        const XERROR c = copy->Close(e != XERR_NONE);
        return e ? e : c;
    }
};

TEST_F(InfTest, RegistersFourFormatsAndMakesTheirAccesses)
{
    // Each key fills its row of the registration table; names make the
    // access of their format, a foreign name gives 19.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    struct Row
    {
        const char* key;
        const char* name;
        const char* ext;
        int flags;
        const char* mac;
    };
    for (const Row& r :
         {Row{"FUJIINF", "Fuji INF+IMG", "inf", 115, "TEXT"},
          Row{"inf", "Fuji INF+IMG", "inf", 115, "TEXT"}, Row{"set", "Fuji SET", "set", 1, "TEXT"},
          Row{"FujiImg", "Fuji IMG", "img", 115, "FujC"},
          Row{"fujimac", "Fuji Mac", "_*", 17, "FujC"}}) {
        ImageFormatDescription d;
        ASSERT_TRUE(describe(r.key, d)) << r.key;
        EXPECT_STREQ(d.GetName().GetStr(), r.name) << r.key;
        EXPECT_STREQ(d.GetExtension().GetStr(), r.ext) << r.key;
        EXPECT_EQ(d.GetFlags(), r.flags) << r.key;
        EXPECT_STREQ(d.GetMacType().GetStr(), r.mac) << r.key;
    }
    ImageFormatDescription none;
    EXPECT_FALSE(describe("tem", none)) << "TEM is another plug-in's";
    for (const char* name : {"Fuji SET", "Fuji IMG", "Fuji INF+IMG", "Fuji Mac"}) {
        ImageFormatDescription d;
        d.SetName(name);
        XERROR e = XERR_ACCESS;
        SmartImageFileAccess a(create(d, &e));
        EXPECT_TRUE(a) << name;
        EXPECT_EQ(e, XERR_NONE) << name << ": the error is cleared";
    }
    ImageFormatDescription tem;
    tem.SetName("Fuji TEM+IMG");
    XERROR e = XERR_NONE;
    EXPECT_EQ(create(tem, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
}

TEST_F(InfTest, BasHeaderGivesSizesTextsAndPslValues)
{
    // A 16-bit BAS image with 100 µm pixels, S = 4000 and L = 5: level
    // 32768 is exactly 1 PSL, level 0 is 0, and every level follows
    // (400000 / S) rx ry 10^(L q / G - L / 2).
    const std::string file = MakeBas("plate", BasLines());
    XERROR e;
    SmartImageFileAccess a = OpenRead(file, e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_EQ(f.GetWidth(), 4);
    EXPECT_EQ(f.GetHeight(), 3);
    EXPECT_EQ(f.GetBitsPerPixel(), 16);
    EXPECT_DOUBLE_EQ(f.GetXResolution(), 0.1);
    EXPECT_EQ(f.GetResolutionUnit(), 3);
    EXPECT_STREQ(f.GetFormatName().GetStr(), "Fuji BAS");
    EXPECT_STREQ(f.GetUnit().GetStr(), "PSL");
    EXPECT_EQ(f.GetPhotometric(), 1);
    EXPECT_STREQ(f.GetDevice().GetStr(), "Fuji BAS-2500") << "model text with its dash";
    EXPECT_STREQ(f.GetImageTitle().GetStr(), "plate A") << "last two name parts";
    EXPECT_STREQ(f.GetComment().GetStr(), "first plate");
    EXPECT_EQ(f.GetCreationTimeStamp().GetDate(), 20110401) << "date from the date line";
    const PropertyList scan = Scan(*a);
    EXPECT_EQ(Prop(scan, "Scanner"), "Fuji BAS-2500");
    EXPECT_EQ(Prop(scan, "Imaging plate type"), "BAS-IP MS 2025");
    EXPECT_EQ(Prop(scan, "Sensitivity"), "4000");
    EXPECT_EQ(Prop(scan, "Latitude"), "5");
    for (short kind : {0, 1, 2, 5}) {
        SmartActivityLookUp table;
        EXPECT_EQ(a->BuildActivityTable(table, kind), 4) << "the PSL table for kind " << kind;
        ASSERT_EQ(table.GetCount(), 65536);
        EXPECT_EQ(table[0], 0.0);
        EXPECT_NEAR(table[32768], 1.0, 1e-12);
        for (int q : {1, 100, 20000, 65535})
            EXPECT_NEAR(table[q] / (100.0 * 0.01 * std::pow(10.0, 5.0 * q / 65536 - 2.5)), 1.0,
                        1e-12)
                << "level " << q;
    }
    EXPECT_STREQ(a->GetActivityUnit(0).GetStr(), "PSL");
    const TransferFunction curve = a->GetSpecialCurve(0);
    ASSERT_TRUE(curve);
    EXPECT_STREQ(curve.GetName().GetStr(), "PSL");
    EXPECT_EQ(curve.GetNumber(), 3);
    EXPECT_FALSE(a->GetSpecialCurve(1)) << "only the first curve";
    // The lines: values back in machine order.
    EXPECT_EQ(ReadAll(*a), Memory(Ramp(4, 3, 16), 16));
}

TEST_F(InfTest, RawLinesMaskTheDepthAndKeepEightBitBytes)
{
    // A 12-bit file holding 0xF1 0x23 reads 0x0123; 8-bit bytes come
    // unchanged; line 5 of a 100-pixel 16-bit image is read from byte 1000.
    BasLines b;
    b.bits = "12";
    b.width = "1";
    b.height = "1";
    WriteBytes(Path("twelve.inf"), Lines(b.Get()));
    WriteBytes(Path("twelve.img"), std::string("\xF1\x23", 2));
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("twelve.inf"), e);
    ASSERT_TRUE(a) << e;
    uint16_t v = 0;
    ASSERT_EQ(a->ReadLine(0, &v), XERR_NONE);
    EXPECT_EQ(v, 0x0123) << "bits above 12 dropped";
    EXPECT_EQ(a->ReadLine(1, &v), XERR_EOF) << "past the end: short read";
    EXPECT_EQ(a->GetLastError(), XERR_EOF) << "kept as the last error";
    SmartActivityLookUp table;
    a->BuildActivityTable(table, 0);
    EXPECT_EQ(table.GetCount(), 4096);

    b.bits = "8";
    b.width = "3";
    MakeInf("eight", b.Get(), {0, 0x7F, 0xFF}, 8);
    a = OpenRead(Path("eight.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(ReadAll(*a), (std::vector<uint8_t>{0, 0x7F, 0xFF}));
    a->BuildActivityTable(table, 0);
    EXPECT_EQ(table.GetCount(), 256);

    b.bits = "16";
    b.width = "100";
    b.height = "6";
    std::vector<uint16_t> values(600, 0);
    values[500] = 0xBEEF;
    MakeInf("hundred", b.Get(), values, 16);
    const std::string raw = ReadText(Path("hundred.img"));
    ASSERT_EQ(raw.substr(1000, 2), "\xBE\xEF") << "the fixture puts line 5 at byte 1000";
    a = OpenRead(Path("hundred.inf"), e);
    ASSERT_TRUE(a) << e;
    std::vector<uint16_t> line(100);
    ASSERT_EQ(a->ReadLine(5, line.data()), XERR_NONE);
    EXPECT_EQ(line[0], 0xBEEF);
}

TEST_F(InfTest, NumpyReadsWrittenDataAndWritesDataWeRead)
{
    // numpy's big-endian 16-bit arrays and the IMG data agree both ways:
    // an image numpy wrote reads with its values, and a copy saved by the
    // plug-in reads in numpy with the same values.
    BasLines b;
    b.width = "5";
    b.height = "4";
    b.bits = "16";
    WriteBytes(Path("np.inf"), Lines(b.Get()));
    const std::string made =
        Python("import sys, numpy\n"
               "a = (numpy.arange(20, dtype=numpy.uint32) * 3271 % 65536).astype('>u2')\n"
               "a.tofile(sys.argv[1])\nprint('ok')\n",
               Path("np.img"));
    ASSERT_NE(made.find("ok"), std::string::npos) << made;
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("np.inf"), e);
    ASSERT_TRUE(a) << e;
    std::vector<uint16_t> expected;
    for (uint32_t i = 0; i < 20; ++i)
        expected.push_back(uint16_t(i * 3271 % 65536));
    EXPECT_EQ(ReadAll(*a), Memory(expected, 16)) << "values numpy wrote";
    ASSERT_EQ(SaveCopy(*a, Path("np2.inf")), XERR_NONE);
    const std::string check =
        Python("import sys, numpy\n"
               "a = numpy.fromfile(sys.argv[1], dtype='>u2').reshape(4, 5)\n"
               "b = (numpy.arange(20, dtype=numpy.uint32) * 3271 % 65536).reshape(4, 5)\n"
               "print('same' if (a == b).all() else a)\n",
               Path("np2.img"));
    EXPECT_NE(check.find("same"), std::string::npos) << check;
}

TEST_F(InfTest, LinesPast4GiBAreReadFromTheirOwnOffset)
{
    // A 100,000 x 100,000 16-bit image (20 GB, a sparse file): the last line
    // starts at 99,999 x 200,000 bytes, far beyond 32 bits.
    BasLines b;
    b.width = "100000";
    b.height = "100000";
    WriteBytes(Path("huge.inf"), Lines(b.Get()));
    const std::string img = Path("huge.img");
    const int fd = ::open(img.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const off_t last = off_t(99999) * 200000;
    if (::ftruncate(fd, last + 200000) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no sparse 20 GB file here";
    }
    ASSERT_EQ(::pwrite(fd, "\x12\x34", 2, last), 2);
    ASSERT_EQ(::pwrite(fd, "\x0A\xBC", 2, last + 199998), 2);
    ::close(fd);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("huge.inf"), e);
    ASSERT_TRUE(a) << e;
    std::vector<uint16_t> line(100000, 0xFFFF);
    ASSERT_EQ(a->ReadLine(99999, line.data()), XERR_NONE);
    EXPECT_EQ(line[0], 0x1234) << "first sample of the last line";
    EXPECT_EQ(line[99999], 0x0ABC) << "last sample of the last line";
    EXPECT_EQ(line[1], 0) << "the hole between";
    a = SmartImageFileAccess();
    std::remove(img.c_str());
}

TEST_F(InfTest, HeaderChecksRefuseBadValuesAndShortFiles)
{
    // Each value out of its range, a first word in other case, and a header
    // that ends early give 17; line ends CR, LF and CR LF all read.
    struct Case
    {
        const char* what;
        std::string BasLines::*field;
        const char* value;
    };
    const Case cases[] = {
        {"lower-case first word", &BasLines::word, "bas_image_file"},
        {"no first word", &BasLines::word, "IMAGE_FILE"},
        {"pixel of 0.5 µm", &BasLines::xsize, "0"},
        {"pixel of 11 mm", &BasLines::ysize, "11000"},
        {"17 bits", &BasLines::bits, "17"},
        {"negative bits", &BasLines::bits, "-8"},
        {"width 0", &BasLines::width, "0"},
        {"height above 100000", &BasLines::height, "100001"},
        {"sensitivity below 1", &BasLines::s, "0.5"},
        {"latitude 11", &BasLines::l, "11"},
        {"latitude not a number", &BasLines::l, "five"},
    };
    for (const Case& c : cases) {
        BasLines b;
        b.*c.field = c.value;
        MakeBas("bad", b);
        XERROR e;
        EXPECT_FALSE(OpenRead(Path("bad.inf"), e)) << c.what;
        EXPECT_EQ(e, XERR_BADDATA) << c.what;
    }
    const std::string full = Lines(BasLines().Get());
    WriteBytes(Path("short.img"), RawImg(Ramp(4, 3, 16), 16));
    for (size_t cut : {size_t(0), size_t(15), full.size() / 2, full.find("4000")}) {
        WriteBytes(Path("short.inf"), full.substr(0, cut));
        XERROR e;
        EXPECT_FALSE(OpenRead(Path("short.inf"), e)) << "cut at " << cut;
        EXPECT_EQ(e, XERR_BADDATA) << "cut at " << cut;
    }
    for (const char* end : {"\r", "\r\n"}) {
        MakeInf("ends", BasLines().Get(), Ramp(4, 3, 16), 16, end);
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path("ends.inf"), e);
        ASSERT_TRUE(a) << "line end " << int(end[1]);
        EXPECT_EQ(a->GetFormatInfo().GetHeight(), 3);
        EXPECT_STREQ(a->GetFormatInfo().GetComment().GetStr(), "first plate");
    }
}

TEST_F(InfTest, TitlesAndScannerNames)
{
    // The title takes the last two "_" parts, or the only second one; the
    // model text gets "Fuji " and a dash; an empty model keeps the default.
    struct Case
    {
        const char* name;
        const char* model;
        const char* title;
        const char* scanner;
    };
    for (const Case& c :
         {Case{"20110401_plate_A", "BAS1800II", "plate A", "Fuji BAS-1800II"},
          Case{"run_7", "FLA 5000", "7", "Fuji FLA-5000"}, Case{"single", "", "", "Fuji BAS"}}) {
        BasLines b;
        b.name = c.name;
        b.model = c.model;
        MakeBas("t", b);
        XERROR e;
        SmartImageFileAccess a = OpenRead(Path("t.inf"), e);
        ASSERT_TRUE(a) << c.name;
        EXPECT_STREQ(a->GetFormatInfo().GetImageTitle().GetStr(), c.title) << c.name;
        EXPECT_STREQ(a->GetFormatInfo().GetDevice().GetStr(), c.scanner) << c.name;
    }
}

std::vector<std::string> FlaLines(const std::vector<std::string>& more)
{
    BasLines b;
    b.word = "FLA_IMAGE_FILE";
    b.plate = "ignored";
    b.model = "FLA-5000";
    std::vector<std::string> l = b.Get();
    l.push_back("O580");
    l.push_back("473,532,635");
    if (!more.empty()) {
        l.push_back("*** more info ***");
        for (const std::string& m : more)
            l.push_back(m);
    }
    return l;
}

TEST_F(InfTest, FlaHeaderGivesLauValuesAndItsMoreInfoBlock)
{
    // The FLA form: filter, wavelength list, and the block of properties in
    // which "S,PMT=CH2" of a two-channel scan picks the second wavelength;
    // kind 1 inverts the LAU table, kind 2 leaves it.
    MakeInf("fla", FlaLines({"4", "S,MODE=Fluorescence2", "S,PMT=CH2", "H,PN=4", "no equals sign"}),
            Ramp(4, 3, 16), 16);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("fla.inf"), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_STREQ(f.GetFormatName().GetStr(), "Fuji FLA");
    EXPECT_STREQ(f.GetUnit().GetStr(), "LAU");
    EXPECT_EQ(f.GetPhotometric(), 0);
    EXPECT_EQ(f.GetExcitation(), 532) << "second channel's wavelength";
    EXPECT_STREQ(f.GetEmission().GetStr(), "O580");
    EXPECT_TRUE(f.HasSomeFlags(0x2)) << "inverted kind offered";
    const PropertyList& own = a->GetPropertyList();
    ASSERT_EQ(own.GetCount(), 4);
    EXPECT_STREQ(own.GetProperty("S,MODE").GetStr(), "Fluorescence2");
    EXPECT_STREQ(own.GetProperty("R,3").GetStr(), "no equals sign");
    const PropertyList scan = Scan(*a);
    EXPECT_EQ(Prop(scan, "Imaging plate type"), "Fluor stage");
    EXPECT_EQ(Prop(scan, "Wavelength"), "532nm");
    EXPECT_EQ(Prop(scan, "MODE"), "Fluorescence2") << "\"S,\" names shown without it";
    EXPECT_EQ(Prop(scan, "H,PN"), "<none>") << "\"H,\" names not shown";

    SmartActivityLookUp lau, inverted;
    EXPECT_EQ(a->BuildActivityTable(lau, 2), 0);
    ASSERT_EQ(lau.GetCount(), 65536);
    for (int q : {1, 32768, 65535})
        EXPECT_NEAR(lau[q] / (2.5 * 0.01 * std::pow(10.0, 5.0 * q / 65536 - 2.5)), 1.0, 1e-12);
    EXPECT_EQ(a->BuildActivityTable(inverted, 1), 1);
    EXPECT_NEAR(inverted[0], lau[65535], 1e-12) << "largest value at level 0";
    EXPECT_EQ(inverted[65535], 0.0);
    EXPECT_STREQ(a->GetSpecialCurve(0).GetName().GetStr(), "LAU");
}

TEST_F(InfTest, MoreInfoCountStopsAtTheEndOfTheFile)
{
    // A block that promises a billion lines but has two is read to the end
    // of the file and no further.
    MakeInf("liar", FlaLines({"1000000000", "a=1", "b=2"}), Ramp(4, 3, 16), 16);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("liar.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetPropertyList().GetCount(), 2);
}

TEST_F(InfTest, ExtendedHeadersTakeSizesFromTheBlock)
{
    // FLAR and BASR headers keep line 3; "H,PN" and "H,RN" give the size
    // when the size lines do not; the square-root values of FLAR follow
    // A (1 + q H / (G - 1))^2.
    std::vector<std::string> l = FlaLines({"3", "H,PN=00004", "H,RN=00003", "x=y"});
    l[0] = "FLAR_IMAGE_FILE";
    l[2] = "plate kind";
    l[6] = "0";
    l[7] = "";
    MakeInf("flar", l, Ramp(4, 3, 16), 16);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("flar.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetWidth(), 4);
    EXPECT_EQ(a->GetFormatInfo().GetHeight(), 3);
    EXPECT_STREQ(a->GetFormatInfo().GetFormatName().GetStr(), "Fuji FLAR");
    EXPECT_EQ(Prop(Scan(*a), "Imaging plate type"), "plate kind");
    SmartActivityLookUp t;
    EXPECT_EQ(a->BuildActivityTable(t, 0), 0);
    const double G = 65536, A = 2.5 * 0.01 / std::pow(10.0, 2.5),
                 H = std::pow(10.0, 2.5 * (1 - 1 / G)) - 1;
    for (int q : {1, 1000, 65535})
        EXPECT_NEAR(t[q] / (A * std::pow(1 + q * H / (G - 1), 2)), 1.0, 1e-12) << q;

    // The same sizes found only by the whole-file search.
    l = FlaLines({"1", "note=H,PN=00004 H,RN=00003"});
    l[0] = "BASR_IMAGE_FILE";
    l[6] = "0";
    l[7] = "0";
    MakeInf("basr", l, Ramp(4, 3, 16), 16);
    a = OpenRead(Path("basr.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetWidth(), 4);
    EXPECT_EQ(a->GetFormatInfo().GetHeight(), 3);
    EXPECT_EQ(a->BuildActivityTable(t, 1), 4) << "BASR values are PSL";
}

std::vector<std::string> CameraLines(const std::string& model, const std::string& tray,
                                     const std::string& lens, const std::string& binning)
{
    std::vector<std::string> l = {"CCD_IMAGE_FILE",
                                  "cam_1",
                                  "",
                                  "",
                                  "",
                                  "16",
                                  "4",
                                  "3",
                                  "",
                                  "",
                                  "Fri Apr  1 10:20:30 2011",
                                  "1301653230",
                                  "",
                                  model,
                                  "camera comment"};
    std::vector<std::string> texts(25);
    texts[0] = "IMAGE";
    texts[6] = binning;
    texts[7] = "10 s";
    texts[10] = "2.8";
    texts[11] = lens;
    texts[12] = tray;
    texts[3] = "YES";   // flat frame
    texts[16] = "YES";  // grey-level limits given
    texts[18] = "100";  // lower
    texts[19] = "4000"; // upper
    texts[24] = "LAS software 2.0";
    const int n = model == "LAS-3000" ? 25 : 20;
    for (int i = 0; i < n; ++i)
        l.push_back(texts[size_t(i)]);
    return l;
}

TEST_F(InfTest, CameraHeadersOfBothModels)
{
    // "LAS-3000" reads 25 further lines and takes its software from the
    // last; "LAS-1000" reads 20 and finds the pixel size from tray and
    // lens: tray 3 with URF20L in lower case and binning is 0.272 mm; tray 8
    // leaves it unknown. An empty model line gives "Fuji ".
    std::vector<std::string> l = CameraLines("LAS-3000", "3", "URF20L", "YES");
    l[3] = "50";
    l[4] = "50";
    MakeInf("las3", l, Ramp(4, 3, 16), 16);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("las3.inf"), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_STREQ(f.GetSoftware().GetStr(), "LAS software 2.0");
    EXPECT_STREQ(f.GetDevice().GetStr(), "Fuji LAS-3000");
    EXPECT_STREQ(f.GetUnit().GetStr(), "LAU");
    EXPECT_DOUBLE_EQ(f.GetXResolution(), 0.05) << "type 6 keeps its own pixel size";
    EXPECT_FALSE(f.HasSomeFlags(0x1));
    SmartActivityLookUp t;
    EXPECT_EQ(a->BuildActivityTable(t, 0), 0) << "the library's own table";
    EXPECT_STREQ(a->GetActivityUnit(0).GetStr(), "a.u.");
    EXPECT_FALSE(a->GetSpecialCurve(0)) << "no curve of its own";

    MakeInf("las1", CameraLines("LAS-1000", "3", "urf20l", "YES"), Ramp(4, 3, 16), 16);
    a = OpenRead(Path("las1.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_NEAR(a->GetFormatInfo().GetXResolution(), 0.272, 1e-12);
    EXPECT_EQ(a->GetFormatInfo().GetResolutionUnit(), 3);
    EXPECT_STREQ(a->GetFormatInfo().GetSoftware().GetStr(), "") << "20 lines only";
    EXPECT_EQ(Prop(Scan(*a), "Image corrections"), "Binning, Flat-Frame");
    EXPECT_EQ(a->GetFormatInfo().GetLowerLevel(), 100);
    EXPECT_EQ(a->GetFormatInfo().GetUpperLevel(), 4000);

    MakeInf("las8", CameraLines("LAS-1000", "8", "URF20L", "YES"), Ramp(4, 3, 16), 16);
    a = OpenRead(Path("las8.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetXResolution(), 0.0);
    EXPECT_EQ(a->GetFormatInfo().GetResolutionUnit(), 0);

    MakeInf("las0", CameraLines("", "", "", ""), Ramp(4, 3, 16), 16);
    a = OpenRead(Path("las0.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_STREQ(a->GetFormatInfo().GetDevice().GetStr(), "Fuji ");
}

TEST_F(InfTest, WrittenInfHeadersReadBackTheSame)
{
    // A BAS image saved as INF+IMG: L = 4.5 is written "4", the model
    // BAS1800II again without its dash, the data big-endian; read back it
    // gives the values written. A camera header keeps its lines too.
    BasLines b;
    b.l = "4.5";
    b.model = "BAS1800II";
    MakeBas("source", b);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("source.inf"), e);
    ASSERT_TRUE(a) << e;
    ASSERT_EQ(SaveCopy(*a, Path("copy.inf")), XERR_NONE);
    const std::vector<std::string> lines = SplitLines(ReadText(Path("copy.inf")));
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "BAS_IMAGE_FILE");
    EXPECT_EQ(lines[1], "20110401_plate_A");
    EXPECT_EQ(lines[3], "100");
    EXPECT_EQ(lines[8], "4000");
    EXPECT_EQ(lines[9], "4") << "latitude truncated";
    EXPECT_EQ(lines[10], b.date);
    EXPECT_EQ(lines[13], "BAS1800II");
    EXPECT_EQ(ReadText(Path("copy.img")), ReadText(Path("source.img")));
    SmartImageFileAccess back = OpenRead(Path("copy.inf"), e);
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(ReadAll(*back), Memory(Ramp(4, 3, 16), 16));
    EXPECT_STREQ(back->GetFormatInfo().GetDevice().GetStr(), "Fuji BAS-1800II");

    MakeInf("cam", CameraLines("LAS-3000", "3", "URF20L", "YES"), Ramp(4, 3, 16), 16);
    a = OpenRead(Path("cam.inf"), e);
    ASSERT_TRUE(a) << e;
    ASSERT_EQ(SaveCopy(*a, Path("cam2.inf")), XERR_NONE);
    const std::vector<std::string> cam = SplitLines(ReadText(Path("cam2.inf")));
    ASSERT_EQ(cam.size(), 40u) << "15 lines, IMAGE, texts 14 to 36, the software";
    EXPECT_EQ(cam[13], "LAS-3000") << "punctuation kept for cameras";
    EXPECT_EQ(cam[15], "IMAGE");
    back = OpenRead(Path("cam2.inf"), e);
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(Prop(Scan(*back), "Exposure time"), "10 s");
}

TEST_F(InfTest, WritingLeavesTheCallersLineAsItWas)
{
    // A 16-bit line goes to the file most significant byte first while the
    // line handed in (perhaps another image's cached line) keeps its values.
    MakeBas("source", BasLines());
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("source.inf"), e);
    ASSERT_TRUE(a) << e;
    SmartImageFileAccess copy(ImageFileAccess::Clone(a.get(), &e));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("w.inf"))), XFILE_WRITE, false), XERR_NONE);
    std::vector<uint16_t> line = {0x0102, 0xA0B0, 0xFFFF, 0x0000};
    const std::vector<uint16_t> kept = line;
    for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(copy->WriteLine(line.data()), XERR_NONE);
        EXPECT_EQ(line, kept) << "line " << y << " unchanged";
    }
    EXPECT_EQ(copy->WriteLine(line.data()), XERR_WRITE) << "no line past the height";
    EXPECT_EQ(copy->Close(true), XERR_WRITE) << "the refused line is the last error";
    ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("w2.inf"))), XFILE_WRITE, false), XERR_NONE);
    for (int y = 0; y < 3; ++y)
        ASSERT_EQ(copy->WriteLine(line.data()), XERR_NONE);
    ASSERT_EQ(copy->Close(false), XERR_NONE);
    EXPECT_EQ(ReadText(Path("w2.img")).substr(0, 8),
              std::string("\x01\x02\xA0\xB0\xFF\xFF\x00\x00", 8));
}

TEST_F(InfTest, WritesAreKeptOnlyWhenComplete)
{
    // A write that stops before the last line, or whose parameter file is
    // neither INF nor QRL, leaves no file behind.
    MakeBas("source", BasLines());
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("source.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(SaveCopy(*a, Path("half.inf"), 2), XERR_WRITE);
    EXPECT_FALSE(SV::DirEntry(S(Path("half.inf"))).Exists());
    EXPECT_FALSE(SV::DirEntry(S(Path("half.img"))).Exists());
    {
        XERROR c = XERR_NONE;
        SmartImageFileAccess copy(ImageFileAccess::Clone(a.get(), &c));
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("released.inf"))), XFILE_WRITE, false), XERR_NONE);
        std::vector<uint8_t> line(8);
        ASSERT_EQ(copy->WriteLine(line.data()), XERR_NONE);
    }
    EXPECT_FALSE(SV::DirEntry(S(Path("released.inf"))).Exists())
        << "an access released with lines missing discards its files";
    EXPECT_EQ(SaveCopy(*a, Path("other.txt")), XERR_BADFORMAT);
    EXPECT_FALSE(SV::DirEntry(S(Path("other.txt"))).Exists());
}

// A parameter file without check sum, as another program writes it.
std::string Qrl(const std::string& format, const std::string& raw = "")
{
    return "[Raw Data]\r\nFormat = \"Fuji BAS\"\r\nWidth = 4\r\nHeight = 3\r\n"
           "xResolution = 0.1\r\nyResolution = 0.1\r\nGradLevels = 65536\r\n"
           "Date = \"Fri Apr  1 10:20:30 2011\"\r\nlDate = 1301653230\r\n" +
           raw + "\r\n[Format Specific]\r\nSensitivity = 4000\r\nLatitude = 5\r\n" + format;
}

TEST_F(InfTest, ParameterFilesDecideTheKindFromTheScanner)
{
    // The FLA-3000 with OpMode 5 and no filter or wavelength gets O580,
    // 532 nm and LAU, and writes OpMode 5 again; OpMode -1 reads as BAS
    // with PSL; GradLevels 65536 is 16 bits; rotation 90 turns the size.
    WriteBytes(Path("x.qrl"), Qrl("Scanner = \"Fuji FLA-3000\"\r\nOpMode = 5\r\n"));
    WriteBytes(Path("x.img"), RawImg(Ramp(4, 3, 16), 16));
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("x.img"), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_STREQ(f.GetEmission().GetStr(), "O580");
    EXPECT_EQ(f.GetExcitation(), 532);
    EXPECT_STREQ(f.GetUnit().GetStr(), "LAU");
    EXPECT_EQ(f.GetBitsPerPixel(), 16);
    EXPECT_STREQ(f.GetFormatName().GetStr(), "Fuji FLA");
    ASSERT_EQ(SaveCopy(*a, Path("y.qrl")), XERR_NONE);
    const std::string written = ReadText(Path("y.qrl"));
    EXPECT_NE(written.find("OpMode = 5"), std::string::npos) << written;
    EXPECT_NE(written.find("WaveLength = 532"), std::string::npos) << written;

    WriteBytes(Path("x.qrl"), Qrl("Scanner = \"Fuji FLA-3000\"\r\nOpMode = -1\r\n"));
    a = OpenRead(Path("x.img"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_STREQ(a->GetFormatInfo().GetUnit().GetStr(), "PSL");
    EXPECT_STREQ(a->GetFormatInfo().GetFormatName().GetStr(), "Fuji BAS");
    SmartActivityLookUp t;
    EXPECT_EQ(a->BuildActivityTable(t, 0), 4);

    WriteBytes(Path("x.qrl"), Qrl("Scanner = \"Fuji FLA-3000\"\r\nOpMode = 9\r\n"));
    EXPECT_FALSE(OpenRead(Path("x.img"), e));
    EXPECT_EQ(e, XERR_BADDATA) << "unknown OpMode";

    WriteBytes(Path("x.qrl"), Qrl("", "Rotation = 90\r\n"));
    a = OpenRead(Path("x.img"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetWidth(), 3);
    EXPECT_EQ(a->GetFormatInfo().GetHeight(), 4);
    EXPECT_EQ(a->GetFormatInfo().GetRotOp(), 2);
}

TEST_F(InfTest, ParameterFilePixelsFarFromSquareAreRefused)
{
    // Regression: an xResolution of 1e308 beside one of 0.1 made loading
    // stretch the image to square pixels of gigabytes. Pixels more than 64
    // times as wide as high (or high as wide) are refused with 17 and their
    // cause before anything is sized from them; 64 itself opens.
    struct Case
    {
        const char* resolutions;
        const char* message; // empty: opens
    } cases[] = {
        {"xResolution = 1e308\r\nyResolution = 0.1\r\n",
         "The file declares pixels 1e+308 wide and 0.1 high (at most 64 times as wide as high)."},
        {"xResolution = 0.1\r\nyResolution = 1000\r\n",
         "The file declares pixels 10000 times as high as wide (at most 64)."},
        {"xResolution = 6.4\r\nyResolution = 0.1\r\n", ""},
    };
    WriteBytes(Path("x.img"), RawImg(Ramp(4, 3, 16), 16));
    for (const Case& c : cases) {
        WriteBytes(
            Path("x.qrl"),
            std::string("[Raw Data]\r\nFormat = \"Fuji BAS\"\r\nWidth = 4\r\nHeight = 3\r\n") +
                c.resolutions +
                "GradLevels = 65536\r\n\r\n[Format Specific]\r\nSensitivity = 4000\r\n"
                "Latitude = 5\r\n");
        m_messages.clear();
        XERROR e;
        AllocationProbe probe;
        SmartImageFileAccess a = OpenRead(Path("x.img"), e);
        EXPECT_LT(probe.Largest(), uint64_t(16) << 20) << c.resolutions;
        if (!*c.message) {
            EXPECT_TRUE(a) << c.resolutions << " error " << e;
            EXPECT_TRUE(m_messages.empty()) << c.resolutions;
            continue;
        }
        EXPECT_FALSE(a) << c.resolutions;
        EXPECT_EQ(e, XERR_BADDATA) << c.resolutions;
        ASSERT_EQ(m_messages.size(), 1u) << c.resolutions;
        EXPECT_NE(m_messages[0].find(std::string("|") + c.message), std::string::npos)
            << m_messages[0];
    }
}

TEST_F(InfTest, ParameterFileOrInfPickedByTheOpenedName)
{
    // x.img with x.qrl and x.inf beside it reads x.qrl; with x.inf alone,
    // x.inf; opening x.inf reads x.inf even with x.qrl there.
    BasLines b;
    b.s = "1000";
    MakeBas("x", b);
    WriteBytes(Path("x.qrl"), Qrl(""));
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("x.img"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(Prop(Scan(*a), "Sensitivity"), "4000") << "from x.qrl";
    a = OpenRead(Path("x.inf"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(Prop(Scan(*a), "Sensitivity"), "1000") << "from x.inf";
    std::remove(Path("x.qrl").c_str());
    a = OpenRead(Path("x.img"), e);
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(Prop(Scan(*a), "Sensitivity"), "1000") << "x.inf alone";
    EXPECT_STREQ(a->GetFileInfo().GetImageFileName().GetStr(), Path("x.img").c_str());
}

TEST_F(InfTest, SavedParameterFileKeepsWholeNumbersAndTrustsByVersion)
{
    // Sensitivity 4000.7 is written as 4000; a file from "Vexa" 3.22 has an
    // uncertain time zone, from 3.25 or 4.0 a trusted one.
    BasLines b;
    b.s = "4000.7";
    MakeBas("s", b);
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("s.inf"), e);
    ASSERT_TRUE(a) << e;
    ASSERT_EQ(SaveCopy(*a, Path("s2.qrl")), XERR_NONE);
    const std::string written = ReadText(Path("s2.qrl"));
    EXPECT_NE(written.find("Sensitivity = 4000\r\n"), std::string::npos) << written;
    SmartImageFileAccess back = OpenRead(Path("s2.qrl"), e, "Fuji INF+IMG");
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(ReadAll(*back), Memory(Ramp(4, 3, 16), 16));

    for (const auto& [version, uncertain] :
         {std::pair{"3.22", true}, std::pair{"3.25", false}, std::pair{"V 4.0", false}}) {
        WriteBytes(Path("v.qrl"), Qrl("", "") + "\r\n[Software]\r\nProgname = \"Vexa\"\r\n" +
                                      "Version = \"" + version + "\"\r\n");
        WriteBytes(Path("v.img"), RawImg(Ramp(4, 3, 16), 16));
        a = OpenRead(Path("v.img"), e);
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(a->GetFormatInfo().GetCreationTimeStamp().GetZone().IsUncertain(), uncertain)
            << version;
        EXPECT_STREQ(a->GetFormatInfo().GetSoftware().GetStr(),
                     (std::string("Vexa ") + version).c_str());
    }
}

TEST_F(InfTest, ConversionRulesKnowTheFujiAndParameterFormats)
{
    // A BAS access may take a copy into formats without a look-up table and
    // into its own, INF+IMG and the parameter format; it is compatible with
    // its own format and the parameter format only.
    MakeBas("c", BasLines());
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("c.inf"), e);
    ASSERT_TRUE(a) << e;
    auto d = [](const char* name, int flags) {
        ImageFormatDescription x;
        x.SetName(name);
        x.SetFlags(uint16_t(flags));
        return x;
    };
    EXPECT_TRUE(a->IsConvertableFormat(d("JPEG", 171)));
    EXPECT_FALSE(a->IsConvertableFormat(d("Gel Format", 19)));
    EXPECT_TRUE(a->IsConvertableFormat(d("MORA/QRLUX Format", 19)));
    EXPECT_TRUE(a->IsConvertableFormat(d("Fuji INF+IMG", 115)));
    EXPECT_TRUE(a->IsCompatibleFormat(d("Fuji INF+IMG", 115)));
    EXPECT_TRUE(a->IsCompatibleFormat(d("MORA/QRLUX Format", 0)));
    EXPECT_FALSE(a->IsCompatibleFormat(d("Fuji IMG", 115))) << "names compared exactly";
}

TEST_F(InfTest, ManyMoreInfoPropertiesOpenInLinearTime)
{
    // Regression: each property of the "more info" block searched the
    // list before it was appended, so 40,000 of them took half a minute.
    std::vector<std::string> more = {"40000"};
    for (int i = 0; i < 40000; ++i)
        more.push_back("S,K" + std::to_string(i) + "=" + std::to_string(i));
    MakeInf("many", FlaLines(more), Ramp(4, 3, 16), 16);
    XERROR e;
    // Processor time, not wall time: a loaded test machine must not fail it.
    const std::clock_t start = std::clock();
    SmartImageFileAccess a = OpenRead(Path("many.inf"), e);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetPropertyList().GetCount(), 40000);
    EXPECT_STREQ(a->GetPropertyList().GetProperty("S,K39999").GetStr(), "39999");
    EXPECT_LT(seconds, 5.0) << "40,000 properties must not take quadratic time";
}

TEST_F(InfTest, HeadersThatAreDevicesAreRefused)
{
    // Regression: an INF or SET header that is a link to /dev/zero was
    // read for ever. Only regular files open: the open fails with 7 at
    // once (run in a child so that a hang fails the test instead of
    // stopping it).
    WriteBytes(Path("x.img"), RawImg(Ramp(4, 3, 16), 16));
    for (const char* name : {"x.inf", "s.set"}) {
        const std::string link = Path(name);
        ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0) << name;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            XERROR e;
            const bool opened = bool(OpenRead(link, e));
            _exit(!opened && e == XERR_OPEN ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << name << " did not finish its open";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << name << " not refused with 7";
        std::remove(link.c_str());
    }
}

TEST_F(InfTest, SetListOpensEachChannelInItsFolder)
{
    // s.set in d lists a and b: d/s/a.inf and d/s/b.inf, titled "Channel 1"
    // and "Channel 2"; a name with a path is refused; writing gives 3.
    (void)createDirectory(S(Path("s")));
    BasLines b;
    b.name = "plain";
    MakeBas("s/a", b);
    MakeBas("s/b", b);
    WriteBytes(Path("s.set"), "a\r\nb\r\n\r\nc\r\n");
    XERROR e;
    SmartImageFileAccess set = OpenRead(Path("s.set"), e);
    ASSERT_TRUE(set) << e;
    ASSERT_EQ(set->GetImageFileAccessCount(), 2) << "the empty line ends the list";
    for (short i = 0; i < 2; ++i) {
        ImageFileAccess* image = set->GetImageFileAccess(i);
        ASSERT_TRUE(image);
        EXPECT_STREQ(image->GetFormatInfo().GetImageTitle().GetStr(),
                     ("Channel " + std::to_string(i + 1)).c_str());
        EXPECT_EQ(image->GetFormatInfo().GetImageIndex(), i);
        EXPECT_EQ(image->GetFormatInfo().GetImageCount(), 2);
        EXPECT_STREQ(image->GetFileInfo().GetParameterFileName().GetStr(),
                     Path(i == 0 ? "s/a.inf" : "s/b.inf").c_str());
        EXPECT_EQ(ReadAll(*image), Memory(Ramp(4, 3, 16), 16));
    }
    EXPECT_EQ(set->GetImageFileAccess(2), nullptr);
    uint16_t v;
    EXPECT_EQ(set->ReadLine(0, &v), XERR_NOTPROCESSED);

    MakeBas("outside", b);
    for (const char* line : {"../outside", "/etc/passwd", "..", "s\\a"}) {
        WriteBytes(Path("s.set"), std::string(line) + "\n");
        EXPECT_FALSE(OpenRead(Path("s.set"), e)) << line;
        EXPECT_EQ(e, XERR_BADDATA) << line;
    }
    WriteBytes(Path("s.set"), "a\nmissing\n");
    EXPECT_FALSE(OpenRead(Path("s.set"), e));
    EXPECT_NE(e, XERR_NONE) << "a missing channel fails the list";

    SmartImageFileAccess w(ImageFileAccess::Make(S(Path("w.set")), "", &e, true));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Open(SV::DirEntry(S(Path("w.set"))), XFILE_WRITE, false), XERR_NOTPROCESSED);
    (void)w->Close(true);
}

TEST_F(InfTest, MacCompanionRecordsReadLikeTheInfFile)
{
    // "._x" holds the header lines as 256-byte records (a length byte and
    // the text) after some other bytes; x is the data file.
    std::string records = std::string(37, '\x07');
    std::vector<std::string> lines = BasLines().Get();
    lines.push_back("");
    for (const std::string& l : lines) {
        std::string r(256, '\0');
        r[0] = char(l.size());
        r.replace(1, l.size(), l);
        records += r;
    }
    WriteBytes(Path("._mac"), records);
    WriteBytes(Path("mac"), RawImg(Ramp(4, 3, 16), 16));
    XERROR e;
    SmartImageFileAccess a = OpenRead(Path("._mac"), e, "Fuji Mac");
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetWidth(), 4);
    EXPECT_STREQ(a->GetFormatInfo().GetComment().GetStr(), "first plate");
    EXPECT_EQ(ReadAll(*a), Memory(Ramp(4, 3, 16), 16));

    WriteBytes(Path("._bad"), std::string(600, 'x'));
    WriteBytes(Path("bad"), "");
    EXPECT_FALSE(OpenRead(Path("._bad"), e, "Fuji Mac"));
    EXPECT_EQ(e, XERR_BADDATA) << "no record";
}

} // namespace
} // namespace formatstest
