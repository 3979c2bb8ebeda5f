// The Fuji TEM plug-in: registration, the TEM header with its tighter
// ranges and microscope lines, PSL values, the header written at opening,
// and the parameter file with magnification and voltage.
#include "image/access/image_format_description.h"
#include "image/display/activity_look_up.h"
#include "image/formats/tests/inf/inf_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace formatstest {
namespace {

using GetFormatDescriptionProc = bool (*)(const char*, ImageFormatDescription&);
using CreateFileAccessProc = ImageFileAccess* (*)(const ImageFormatDescription&, XERROR*);

// Binary mode keeps every byte, so a search for "\r\n" in a written parameter file finds the real
// line ends. A file that cannot be opened gives an empty text, not an error.
std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// getline removes only the "\n": a "\r" would stay at the end of a line and break the comparisons.
// A newline after the last line adds no empty element, so a header of 35 lines gives 35 elements
// with or without it.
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

// Lines 1 to 35 of a TEM header: the BAS lines under "FDL5000_SCAN_FILE"
// (16 bits, 4 x 3, 100 µm, S = 400, L = 4) and twenty microscope lines.
struct TemLines
{
    BasLines bas;
    std::vector<std::string> tem;
    TemLines()
    {
        bas.word = "FDL5000_SCAN_FILE";
        bas.s = "400";
        bas.l = "4";
        bas.model = "FDL5000";
        // All twenty lines exist even when empty, because the fields are found by position. With
        // the offset of 15, tem[0] is lines[15] and tem[12] is lines[27] of a written header.
        tem.assign(20, "");
        tem[0] = "050K";
        tem[6] = "100/4000";
        tem[9] = "00200.00";
        tem[12] = "kept";
    }
    std::vector<std::string> Get() const
    {
        std::vector<std::string> l = bas.Get();
        l.insert(l.end(), tem.begin(), tem.end());
        return l;
    }
};

class TemTest : public PluginTest
{
protected:
    TemTest() : PluginTest("tem", "vmtem510") {}

    // Writes the header and its pixel file under one base name and returns the header's path. The
    // pixels are always 4 x 3 at 16 bits, whatever size the header in t claims, so a test may
    // change a header field without touching the image.
    std::string MakeTem(const std::string& base, const TemLines& t)
    {
        WriteBytes(Path(base + ".tem"), Lines(t.Get()));
        WriteBytes(Path(base + ".img"), RawImg(Ramp(4, 3, 16), 16));
        return Path(base + ".tem");
    }

    static PropertyList Scan(const ImageFileAccess& a)
    {
        PropertyList list;
        a.AddProperties(list, ImageFileAccess::PROPERTY(2));
        return list;
    }

    // Clones the source access for writing and copies the image line by line. The ending of the
    // file name selects what is written: tem gives a TEM header, qrl a parameter file. The result
    // is the first error met, and Close's own error only when all before it went well.
    XERROR SaveCopy(ImageFileAccess& source, const std::string& file, const char* format = "")
    {
        XERROR e = XERR_NONE;
        SmartImageFileAccess copy(ImageFileAccess::Clone(&source, &e));
        // A null clone counts as a failure even when no error was set, so the caller never sees
        // XERR_NONE without a file.
        if (!copy) return e ? e : XERR_UNKNOWNFORMAT;
        (void)format;
        e = copy->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        const ImageFormatInfo& f = source.GetFormatInfo();
        std::vector<uint8_t> line(f.GetLineSize());
        // WriteLine takes no line number, so the lines must go in order from 0. The loop also does
        // nothing when Open failed, since e is tested before the first line.
        for (int y = 0; y < f.GetHeight() && !e; ++y) {
            e = source.ReadLine(y, line.data());
            if (!e) e = copy->WriteLine(line.data());
        }
        // Close runs on the failure path too, and is told by its argument whether the copy broke
        // off.
        const XERROR c = copy->Close(e != XERR_NONE);
        return e ? e : c;
    }
};

TEST_F(TemTest, RegistersTheTemFormat)
{
    // "FujiTem" and "tem" register "Fuji TEM+IMG" with flags 19 and Mac
    // type "TEXT"; only that name makes an access.
    DynamicLibrary library = Library();
    auto describe =
        reinterpret_cast<GetFormatDescriptionProc>(library.GetProcAddress("GetFormatDescription"));
    auto create =
        reinterpret_cast<CreateFileAccessProc>(library.GetProcAddress("CreateFileAccess"));
    ASSERT_TRUE(describe && create);
    for (const char* key : {"FujiTem", "TEM"}) {
        ImageFormatDescription d;
        ASSERT_TRUE(describe(key, d)) << key;
        EXPECT_STREQ(d.GetName().GetStr(), "Fuji TEM+IMG");
        EXPECT_STREQ(d.GetExtension().GetStr(), "tem");
        EXPECT_EQ(d.GetFlags(), 19);
        EXPECT_STREQ(d.GetMacType().GetStr(), "TEXT");
    }
    ImageFormatDescription d;
    // "inf" is the key of a sibling format, which this plug-in must leave alone. The description
    // is then reused for create, which goes by its name.
    EXPECT_FALSE(describe("inf", d));
    d.SetName("Fuji INF+IMG");
    XERROR e = XERR_NONE;
    EXPECT_EQ(create(d, &e), nullptr);
    EXPECT_EQ(e, XERR_UNKNOWNFORMAT);
    d.SetName("Fuji TEM+IMG");
    // e still holds the error of the refused call above, so only the pointer is tested here.
    SmartImageFileAccess a(create(d, &e));
    EXPECT_TRUE(a);
}

TEST_F(TemTest, HeaderGivesPslImageWithMicroscopeData)
{
    // The BAS lines, the microscope lines (050K is 50000, 100/4000 the grey
    // levels, 00200.00 shown as 200.00) and PSL values
    // (400000 / S) rx ry 10^(L q / G - L / 2) for every kind.
    XERROR e;
    SmartImageFileAccess a = OpenRead(MakeTem("m", TemLines()), e);
    ASSERT_TRUE(a) << e;
    const ImageFormatInfo& f = a->GetFormatInfo();
    EXPECT_EQ(f.GetWidth(), 4);
    EXPECT_EQ(f.GetHeight(), 3);
    EXPECT_STREQ(f.GetFormatName().GetStr(), "Fuji TEM");
    EXPECT_STREQ(f.GetUnit().GetStr(), "PSL");
    EXPECT_EQ(f.GetLowerLevel(), 100);
    EXPECT_EQ(f.GetUpperLevel(), 4000);
    // The date is one decimal number, year, month and day: 20110401 is 1 April 2011.
    EXPECT_EQ(f.GetCreationTimeStamp().GetDate(), 20110401) << "from the Unix time";
    const PropertyList scan = Scan(*a);
    EXPECT_EQ(Prop(scan, "Scanner"), "Fuji FDL-5000");
    EXPECT_EQ(Prop(scan, "TEM magnification"), "50K");
    EXPECT_EQ(Prop(scan, "TEM voltage"), "200.00");
    EXPECT_EQ(Prop(scan, "Latitude"), "4");
    for (short kind : {0, 1, 2}) {
        SmartActivityLookUp t;
        EXPECT_EQ(a->BuildActivityTable(t, kind), 4);
        ASSERT_EQ(t.GetCount(), 65536);
        // Level 0 is exactly 0 and does not follow the formula, which would give 10 * 10^-2 = 0.1
        // there.
        EXPECT_EQ(t[0], 0.0);
        // With S = 400 the factor is 1000, and pixels of 0.1 mm give 0.01. Level 32768 makes the
        // exponent 4 / 2 - 2 = 0, hence 10 PSL; level 65535 comes close to 1000. Dividing by the
        // expected value makes the tolerance relative, so it is equally strict at both ends of
        // this range.
        for (int q : {1, 32768, 65535})
            EXPECT_NEAR(t[q] / (1000.0 * 0.01 * std::pow(10.0, 4.0 * q / 65536 - 2)), 1.0, 1e-12);
    }
    const TransferFunction curve = a->GetSpecialCurve(0);
    ASSERT_TRUE(curve);
    EXPECT_STREQ(curve.GetName().GetStr(), "PSL");
    EXPECT_EQ(ReadAll(*a), Memory(Ramp(4, 3, 16), 16));
}

TEST_F(TemTest, TighterRangesThanTheInfHeader)
{
    // S = 4, L = 5, 5 µm or 2000 µm pixels, 20001 pixels and a wrong first
    // line are refused with 17; a header cut short too.
    struct Case
    {
        const char* what;
        // A pointer to a member names the header line to spoil, so one loop body serves all cases
        // and each case differs from a good header in a single field.
        std::string BasLines::*field;
        const char* value;
    };
    for (const Case& c :
         {Case{"S = 4", &BasLines::s, "4"}, Case{"L = 5", &BasLines::l, "5"},
          Case{"5 µm", &BasLines::xsize, "5"}, Case{"2000 µm", &BasLines::ysize, "2000"},
          Case{"width 20001", &BasLines::width, "20001"},
          Case{"first line", &BasLines::word, "BAS_IMAGE_FILE"}}) {
        // A fresh set of lines for each case keeps the bad value of the case before from causing
        // the refusal.
        TemLines t;
        t.bas.*c.field = c.value;
        XERROR e;
        EXPECT_FALSE(OpenRead(MakeTem("bad", t), e)) << c.what;
        EXPECT_EQ(e, XERR_BADDATA) << c.what;
    }
    const std::string full = Lines(TemLines().Get());
    WriteBytes(Path("short.img"), RawImg(Ramp(4, 3, 16), 16));
    // The cuts leave an empty header, one that ends soon after the 17 characters of the first
    // line, and a third of the whole. The pixel file beside it is complete, so only the header can
    // be the reason for the error.
    for (size_t cut : {size_t(0), size_t(20), full.size() / 3}) {
        WriteBytes(Path("short.tem"), full.substr(0, cut));
        XERROR e;
        EXPECT_FALSE(OpenRead(Path("short.tem"), e)) << cut;
        EXPECT_EQ(e, XERR_BADDATA) << cut;
    }
}

TEST_F(TemTest, MicroscopeTextsAndTheirNumbers)
{
    // Magnification texts: 050K 50000, 1.5M 1.5, no number 0; grey levels
    // 4000/100 and 12 give 0 and 0.
    struct Case
    {
        const char* mag;
        const char* levels;
        int lower, upper;
        const char* shown;
        // The number is kept as text because it is searched for in the written parameter file, not
        // calculated with.
        const char* number;
    };
    // "4000/100" has its lower level above the upper one and "12" has no second number; both leave
    // the levels at 0 instead of failing the opening.
    for (const Case& c :
         {Case{"050K", "4000/100", 0, 0, "50K", "50000"}, Case{"1.5M", "12", 0, 0, "1.5M", "1.5"},
          Case{"none", "", 0, 0, "none", "0"}}) {
        TemLines t;
        t.tem[0] = c.mag;
        t.tem[6] = c.levels;
        XERROR e;
        SmartImageFileAccess a = OpenRead(MakeTem("t", t), e);
        ASSERT_TRUE(a) << c.mag;
        EXPECT_EQ(a->GetFormatInfo().GetLowerLevel(), c.lower) << c.levels;
        EXPECT_EQ(a->GetFormatInfo().GetUpperLevel(), c.upper) << c.levels;
        EXPECT_EQ(Prop(Scan(*a), "TEM magnification"), c.shown);
        // The number itself, as the parameter file stores it.
        ASSERT_EQ(SaveCopy(*a, Path("n.qrl")), XERR_NONE);
        // The line end belongs to the search text: without it "50000" would also be found in
        // "500000".
        EXPECT_NE(
            ReadText(Path("n.qrl")).find(std::string("TEM_Magnificaton = ") + c.number + "\r\n"),
            std::string::npos)
            << c.mag;
    }
}

TEST_F(TemTest, HeaderWrittenAtOpeningAndReadBack)
{
    // A copy saved as TEM writes its header at opening: 35 lines, the
    // parameter file's base name when the image has none, microscope lines
    // unchanged; read back it gives the same values.
    TemLines t;
    // Without a name in the source, the second line of the copy can only come from the file
    // written to, here "out".
    t.bas.name = "";
    XERROR e;
    SmartImageFileAccess a = OpenRead(MakeTem("src", t), e);
    ASSERT_TRUE(a) << e;
    ASSERT_EQ(SaveCopy(*a, Path("out.tem")), XERR_NONE);
    const std::vector<std::string> lines = SplitLines(ReadText(Path("out.tem")));
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[0], "FDL5000_SCAN_FILE");
    EXPECT_EQ(lines[1], "out") << "base name of the parameter file";
    EXPECT_EQ(lines[13], "FDL-5000") << "model with its punctuation";
    EXPECT_EQ(lines[15], "050K");
    EXPECT_EQ(lines[27], "kept");
    // The pixel file is copied byte for byte. Two missing files would also compare equal as empty
    // texts, so the reading back below is needed as well.
    EXPECT_EQ(ReadText(Path("out.img")), ReadText(Path("src.img")));
    SmartImageFileAccess back = OpenRead(Path("out.tem"), e);
    ASSERT_TRUE(back) << e;
    EXPECT_EQ(ReadAll(*back), Memory(Ramp(4, 3, 16), 16));

    // Stopped before the last line: nothing is kept.
    XERROR c = XERR_NONE;
    SmartImageFileAccess copy(ImageFileAccess::Clone(a.get(), &c));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Open(SV::DirEntry(S(Path("half.tem"))), XFILE_WRITE, false), XERR_NONE);
    // Eight bytes are one line of four 16-bit pixels. Only one of the three lines is written, so
    // Close has to report the error even though it is not told of any.
    std::vector<uint8_t> line(8);
    ASSERT_EQ(copy->WriteLine(line.data()), XERR_NONE);
    EXPECT_EQ(copy->Close(false), XERR_WRITE);
    EXPECT_FALSE(SV::DirEntry(S(Path("half.tem"))).Exists());
    EXPECT_FALSE(SV::DirEntry(S(Path("half.img"))).Exists());
}

TEST_F(TemTest, ParameterFileKeepsMagnificationAndVoltage)
{
    // Written to a QRL parameter file and read back, the magnification and
    // voltage stay; read from a parameter file, 0 gives "001 ", 250000
    // "250K", 3000000 "003M", voltage 200 "00200.00".
    XERROR e;
    SmartImageFileAccess a = OpenRead(MakeTem("src", TemLines()), e);
    ASSERT_TRUE(a) << e;
    ASSERT_EQ(SaveCopy(*a, Path("p.qrl")), XERR_NONE);
    const std::string written = ReadText(Path("p.qrl"));
    EXPECT_NE(written.find("TEM_Magnificaton = 50000"), std::string::npos) << written;
    // The format is named here because the ending qrl is not the plug-in's own extension.
    SmartImageFileAccess back = OpenRead(Path("p.qrl"), e, "Fuji TEM+IMG");
    ASSERT_TRUE(back) << e;
    // The text has gone through a number on the way: 050K was stored as 50000 and comes back as
    // 50K.
    EXPECT_EQ(Prop(Scan(*back), "TEM magnification"), "50K");
    EXPECT_EQ(Prop(Scan(*back), "TEM voltage"), "200.00");
    EXPECT_EQ(ReadAll(*back), Memory(Ramp(4, 3, 16), 16));

    // The text ends inside [Format Specific], so keys appended to it belong to that section.
    // Anything for another section must bring its own heading, as [Colors] does below.
    const std::string head = "[Raw Data]\r\nWidth = 4\r\nHeight = 3\r\nxResolution = 0.1\r\n"
                             "yResolution = 0.1\r\nGradLevels = 65536\r\n"
                             "\r\n[Format Specific]\r\nSensitivity = 400\r\nLatitude = 4\r\n";
    WriteBytes(Path("q.img"), RawImg(Ramp(4, 3, 16), 16));
    // Whole thousands are shown with K and whole millions with M. Zero and negative values become
    // 1, followed by a blank in place of the letter.
    for (const auto& [mag, text] : {std::pair{"0", "1 "}, std::pair{"250000", "250K"},
                                    std::pair{"3000000", "3M"}, std::pair{"-5", "1 "}}) {
        WriteBytes(Path("q.qrl"), head + "TEM_Magnificaton = " + mag + "\r\nTEM_Voltage = 200\r\n");
        a = OpenRead(Path("q.qrl"), e, "Fuji TEM+IMG");
        ASSERT_TRUE(a) << e;
        EXPECT_EQ(Prop(Scan(*a), "TEM magnification"), text) << mag;
        EXPECT_EQ(Prop(Scan(*a), "TEM voltage"), "200.00");
    }
    WriteBytes(Path("q.qrl"), head + "[Colors]\r\nminColor = 5\r\nmaxColor = 50\r\n");
    a = OpenRead(Path("q.qrl"), e, "Fuji TEM+IMG");
    ASSERT_TRUE(a) << e;
    EXPECT_EQ(a->GetFormatInfo().GetUpperLevel(), 50);
    // A missing key differs from a stored 0: it gives no property at all, where 0 gives "1 ".
    EXPECT_EQ(Prop(Scan(*a), "TEM magnification"), "<none>") << "no magnification given";
    // Width and height alone are not enough: resolution, grey levels, sensitivity and latitude are
    // all absent.
    WriteBytes(Path("q.qrl"), "[Raw Data]\r\nWidth = 4\r\nHeight = 3\r\n");
    EXPECT_FALSE(OpenRead(Path("q.qrl"), e, "Fuji TEM+IMG"));
    EXPECT_EQ(e, XERR_BADDATA);
}

TEST_F(TemTest, ConvertsLikeTheOtherFujiFormats)
{
    // A TEM access is compatible with its own format and the parameter
    // format; it converts into formats without a look-up table.
    XERROR e;
    SmartImageFileAccess a = OpenRead(MakeTem("c", TemLines()), e);
    ASSERT_TRUE(a) << e;
    // One description is reused and keeps its flags until they are set again, so name and flags
    // must both be set before a check that depends on them.
    ImageFormatDescription d;
    d.SetName("Fuji TEM+IMG");
    EXPECT_TRUE(a->IsCompatibleFormat(d));
    d.SetName("Fuji INF+IMG");
    d.SetFlags(115);
    EXPECT_FALSE(a->IsCompatibleFormat(d));
    EXPECT_TRUE(a->IsConvertableFormat(d));
    d.SetName("Gel Format");
    d.SetFlags(19);
    EXPECT_FALSE(a->IsConvertableFormat(d));
    d.SetName("TIFF");
    d.SetFlags(1007);
    EXPECT_TRUE(a->IsConvertableFormat(d));
}

} // namespace
} // namespace formatstest
