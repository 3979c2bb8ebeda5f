// Opening image files as evaluations: a 16-bit TIFF and a GEL file through
// their plug-ins, the view set up round the image (outer margin, also for a
// one-pixel image), and the GxP checks of check sum, signature and digest,
// which refuse the image of an evaluation that cannot leave GxP and only
// warn for a new one.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/files_test_util.h"
#include "platform/win/library.h"
#include "platform/win/path.h"

#include <fstream>
#include <iterator>

namespace greyimagetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(GreyImageTest, SixteenBitTiffOpensWithItsValuesAndNames)
{
    const std::string file = WriteTiff("plate.tif", 300, 120);
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(file), SV::String()))
        << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    ImageDocData* part = Part(data);
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->HasData());
    auto raw = part->GetImageRawData();
    EXPECT_EQ(raw->GetDataWidth(), 300);
    EXPECT_EQ(raw->GetDataHeight(), 120);
    for (LPoint p : {LPoint(0, 0), LPoint(299, 0), LPoint(17, 93), LPoint(299, 119)})
        EXPECT_EQ(raw->GetPixelLevel(p), Level(p.X(), p.Y())) << p.X() << "," << p.Y();
    EXPECT_STREQ(data->GetRawDataName().GetStr(), SV::DirEntry(S(file)).GetFull().GetStr());
    EXPECT_STREQ(data->GetRawDataFormat().GetStr(), "TIFF");
    EXPECT_FALSE(data->GetRawDataDigest().IsEmpty()) << "the digest computed while reading";
    // The module's and the evaluation's print areas: the whole image.
    EXPECT_EQ(doc->GetDefaultPrintParameter().GetPrintArea(), LRect(0, 0, 299, 119));
    EXPECT_EQ(part->GetPrintParameter().GetPrintArea(), LRect(0, 0, 299, 119));

    doc->InitData(*data, INITDATA_NEW);
    part->InitData(*data, INITDATA_NEW);
    EXPECT_EQ(part->GetOutput().GetFullDataRect(), LRect(0, 0, 299, 119));
    EXPECT_EQ(part->GetOutput().GetFullWorkRect(), LRect(-30, -30, 329, 149));
}

TEST_F(GreyImageTest, GelFileOpensWithTheFormatsOwnValues)
{
    const std::string file = WriteGel("blot.gel");
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(file), SV::String()));
    ImageDocData* part = Part(data);
    ASSERT_TRUE(part && part->HasData());
    EXPECT_STREQ(data->GetRawDataFormat().GetStr(), "Gel Format");
    auto raw = part->GetImageRawData();
    EXPECT_EQ(raw->GetDataWidth(), 4);
    EXPECT_EQ(raw->GetPixelLevel(LPoint(3, 2)), 23);
    EXPECT_EQ(part->GetDataInterpretation(), 4) << "the format defines its own values";
    EXPECT_STREQ(raw->GetActivityUnit().GetStr(), "cnts");
}

TEST_F(GreyImageTest, AFileThatIsNoImageIsReportedWithItsName)
{
    const std::string file = dir / "notes.tif";
    WriteBytes(file, "not a TIFF at all");
    XData* data = NewData();
    EXPECT_FALSE(doc->LoadDoc(*data, S(file), SV::String()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("notes.tif"), std::string::npos) << messages[0];
    ImageDocData* part = Part(data);
    EXPECT_TRUE(!part || !part->HasData());
}

// A bad file opened under any filter of the open dialog (each leads to
// another reader) is said to be what it is, in the same words every time.
TEST_F(GreyImageTest, ABadFileGetsTheSameTextWhateverTheFilter)
{
    OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
    ASSERT_NE(iface, nullptr);
    const std::string whole = WriteTiff("whole.tif", 60, 40);
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 2000u);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty.tif", "", " is empty."},
        {"cut.tif", bytes.substr(0, bytes.size() / 2), " is truncated: "},
        {"notes.tif", "not a TIFF at all\n", " is not an image or an evaluation file."},
    };
    for (const Case& c : cases) {
        const std::string file = dir / c.name;
        WriteBytes(file, c.bytes);
        std::vector<std::string> said;
        for (const char* filter : {"VEXA Data Format", "Image Files", "TIFF", "All Files (*.*)"}) {
            messages.clear();
            EXPECT_FALSE(iface->OpenOneFile(S(file), SV::String(filter), 515)) << filter;
            ASSERT_EQ(messages.size(), 1u) << c.name << " under " << filter;
            said.push_back(messages[0]);
            EXPECT_NE(messages[0].find(c.says), std::string::npos)
                << c.name << " under " << filter << ": " << messages[0];
        }
        for (const std::string& s : said)
            EXPECT_EQ(s, said.front()) << c.name << ": one text whatever the filter";
    }
    EXPECT_TRUE(app.GetXDataList().empty()) << "no evaluation is left of a bad file";
}

// A TIFF named in the open dialog while it shows the evaluation or the
// backup filter (the dialog starts on "VEXA Data Format") opens as the
// image through its plug-in, as it does under the image filters.
TEST_F(GreyImageTest, ATiffOpensAsTheImageUnderEveryFilter)
{
    OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
    ASSERT_NE(iface, nullptr);
    const std::string file = WriteTiff("lanes.tif", 64, 24);
    for (const char* filter : {"VEXA Data Format", "VEXA Backup Files", "TIFF", ""}) {
        SCOPED_TRACE(filter);
        messages.clear();
        ASSERT_TRUE(iface->OpenOneFile(S(file), SV::String(filter), 515))
            << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty()) << messages.front();
        ASSERT_EQ(app.GetXDataList().size(), 1u);
        XData* data = app.GetXDataList().front();
        EXPECT_TRUE(data->IsNewData());
        EXPECT_STREQ(data->GetRawDataFormat().GetStr(), "TIFF");
        ImageDocData* part = Part(data);
        ASSERT_TRUE(part && part->HasData());
        auto raw = part->GetImageRawData();
        EXPECT_EQ(raw->GetDataWidth(), 64);
        EXPECT_EQ(raw->GetPixelLevel(LPoint(63, 23)), Level(63, 23));
        delete data;
    }
}

// Regression: a TIFF without an extension typed into File > Open, and a
// tiled one, were refused with "Bad format of file" and "Only grayscale ...
// are supported!". Pillow's TIFF named "scan" and "scan.v2", and tifffile's
// tiled 8-bit grey TIFF, open under every filter with the values those
// programs wrote.
TEST_F(GreyImageTest, RegressionTiffsWithoutTheirExtensionAndTiledOnesOpen)
{
    OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
    ASSERT_NE(iface, nullptr);
    const std::string out = imagetest::Python(dir, R"(
import sys, numpy, tifffile
from PIL import Image
d = sys.argv[1]
y, x = numpy.mgrid[0:30, 0:50]
a = ((x * 7 + y * 131) & 0xFF).astype('u1')
Image.fromarray(a).save(d + '/scan', format='TIFF')
Image.fromarray(a).save(d + '/scan.v2', format='TIFF')
tifffile.imwrite(d + '/tiled.tif', a, tile=(16, 16), compression='zlib')
print('ok')
)",
                                              dir.Path());
    ASSERT_NE(out.find("ok"), std::string::npos) << out;
    for (const char* name : {"scan", "scan.v2", "tiled.tif"})
        for (const char* filter : {"VEXA Data Format", "Image Files", ""}) {
            SCOPED_TRACE(std::string(name) + " under \"" + filter + "\"");
            messages.clear();
            ASSERT_TRUE(iface->OpenOneFile(S(dir / name), SV::String(filter), 515))
                << (messages.empty() ? "" : messages[0]);
            EXPECT_TRUE(messages.empty());
            ASSERT_EQ(app.GetXDataList().size(), 1u);
            XData* data = app.GetXDataList().front();
            EXPECT_STREQ(data->GetRawDataFormat().GetStr(), "TIFF");
            ImageDocData* part = Part(data);
            ASSERT_TRUE(part && part->HasData());
            auto raw = part->GetImageRawData();
            EXPECT_EQ(raw->GetDataWidth(), 50);
            for (LPoint p : {LPoint(0, 0), LPoint(49, 29), LPoint(17, 16), LPoint(33, 15)})
                EXPECT_EQ(raw->GetPixelLevel(p), Level(p.X(), p.Y()) & 0xFF)
                    << p.X() << "," << p.Y();
            delete data;
        }
}

// Regression: without the image-format list, or with its plug-in missing,
// every image was refused with "Bad format of file". The message says what
// is missing and where it was looked for; a file of a kind the list does
// not serve keeps its own words.
TEST_F(GreyImageTest, RegressionAMissingFormatListOrPlugInIsNamed)
{
    OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
    ASSERT_NE(iface, nullptr);
    const std::string tif = WriteTiff("plate.tif", 20, 10);
    const std::string program = Win::FromSystemPath(Win::ProgramFolder());
    struct Case
    {
        const char* formats; // null: no VexaImg.ini at all
        std::string says;
    } cases[] = {
        {nullptr, "The image " + tif + " cannot be opened: the list of image formats was not "
                                       "found at " +
                      dir.Path() + "/gone/VexaImg.ini, so no image format is known."},
        {"tif=vmgone510.dll\n", "The image " + tif +
                                    " cannot be opened: the image plug-in \"vmgone510.dll\" that " +
                                    dir.Path() + "/VexaImg.ini names for \"tif\" files was not "
                                                 "found in the program's folder " +
                                    program + "."},
        {"gel=vmgel510.dll\n", "The image " + tif + " cannot be opened: " + dir.Path() +
                                   "/VexaImg.ini names no image plug-in for \"tif\" files."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formats ? c.formats : "no list");
        moduletest::TerminateFormats();
        if (c.formats)
            moduletest::InitFormats(dir.Path(), c.formats);
        else
            ImageFormatList::InitFormats(S(dir / "gone/VexaImg.ini"));
        for (const char* filter : {"VEXA Data Format", ""}) {
            messages.clear();
            EXPECT_FALSE(iface->OpenOneFile(S(tif), SV::String(filter), 515)) << filter;
            ASSERT_EQ(messages.size(), 1u) << filter;
            EXPECT_EQ(messages[0], c.says) << filter;
        }
    }
    // A text file of no image kind keeps its own words.
    const std::string notes = dir / "notes.txt";
    WriteBytes(notes, "a list\n");
    messages.clear();
    EXPECT_FALSE(iface->OpenOneFile(S(notes), SV::String(""), 515));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find("cannot be opened"), std::string::npos) << messages[0];
    EXPECT_TRUE(app.GetXDataList().empty());
}

// A reader that says in its own box what is wrong with the file (a TIFF
// declaring far more pixels than it holds) is not followed by a second box
// saying it again; the next bad file gets its message as before.
TEST_F(GreyImageTest, AReadersOwnWordsAreTheOnlyMessage)
{
    OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
    ASSERT_NE(iface, nullptr);
    // Little-endian TIFF: 2^31 - 1 x 1 16-bit pixels in one strip at 8.
    std::string tiff("II*\0", 4);
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            tiff.push_back(char(v >> (8 * i)));
    };
    put(8, 4);
    const uint32_t tags[][3] = {{256, 4, 0x7fffffff}, {257, 4, 1}, {258, 3, 16},
                                {259, 3, 1},          {262, 3, 1}, {273, 4, 0},
                                {277, 3, 1},          {278, 4, 1}, {279, 4, 0xfffffffe}};
    put(9, 2);
    for (const auto& t : tags) {
        put(t[0], 2);
        put(t[1], 2);
        put(1, 4);
        put(t[2], 4);
    }
    put(0, 4);
    const std::string file = dir / "declares.tif";
    WriteBytes(file, tiff);
    messages.clear();
    EXPECT_FALSE(iface->OpenOneFile(S(file), SV::String("TIFF"), 515));
    ASSERT_EQ(messages.size(), 1u) << "one box for one bad file";
    EXPECT_NE(messages[0].find("declares 2,147,483,647"), std::string::npos) << messages[0];

    const std::string empty = dir / "empty.tif";
    WriteBytes(empty, "");
    messages.clear();
    EXPECT_FALSE(iface->OpenOneFile(S(empty), SV::String("TIFF"), 515));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" is empty."), std::string::npos) << messages[0];
}

TEST_F(GreyImageTest, OuterRectangleHasATenthOfTheLargerSideAsMargin)
{
    struct Case
    {
        int64_t w, h;
        LRect image, outer;
    };
    const int32_t E = LRect::EMPTY;
    const Case cases[] = {
        {1000, 400, LRect(0, 0, 999, 399), LRect(-100, -100, 1099, 499)},
        {400, 1000, LRect(0, 0, 399, 999), LRect(-100, -100, 499, 1099)},
        {1, 1, LRect(0, 0, 0, 0), LRect(0, 0, 0, 0)},
        {19, 9, LRect(0, 0, 18, 8), LRect(-1, -1, 19, 9)},
        {0, 0, LRect(0, 0, E, E), LRect(0, 0, E, E)},
        // Sides beyond 32 bits of coordinates stay at the largest value.
        {int64_t(1) << 31, 10, LRect(0, 0, INT32_MAX, 9),
         LRect(-214748364, -214748364, INT32_MAX, 214748373)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageDocData::ImageRect(c.w, c.h), c.image) << c.w << "x" << c.h;
        EXPECT_EQ(ImageDocData::OuterRect(c.w, c.h), c.outer) << c.w << "x" << c.h;
    }
}

TEST_F(GreyImageTest, AOnePixelImageOpensAndShows)
{
    const std::string file = WriteTiff("dot.tif", 1, 1);
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(file), SV::String()));
    app.InitData(*data, INITDATA_NEW);
    ImageDocData* part = Part(data);
    ASSERT_TRUE(part && part->HasData());
    EXPECT_EQ(part->GetOutput().GetFullWorkRect(), LRect(0, 0, 0, 0));
    XDocWin* window = doc->NewDocWin(data);
    ASSERT_NE(window, nullptr);
    window->Show();
    window->Update();
    SV::String position, value;
    auto* image = dynamic_cast<ImageDocWin*>(window);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->StatusTexts(part->ToDevice(LPoint(0, 0)), position, value));
    EXPECT_EQ(value.StdString().rfind(" QL =", 0), 0u) << value.StdString();
}

// ---------------------------------------------------------------- GxP checks

class GreyImageGxpTest : public GreyImageTest
{
protected:
    // Opens the file in a new evaluation, or in one that was saved before
    // (which cannot leave GxP mode).
    bool Open(const std::string& file, bool newEvaluation, uint16_t studyFlags = 0,
              const char* digest = nullptr)
    {
        messages.clear();
        XData* data = NewData(studyFlags);
        if (!newEvaluation) data->ClearNew();
        if (digest) data->SetRawDataDigest(SV::String(digest));
        last = data;
        return doc->LoadDoc(*data, S(file), SV::String());
    }
    XData* last = nullptr;
};

TEST_F(GreyImageGxpTest, UnprovedCheckSumRefusesOrWarnsInAVerifyingStudy)
{
    // A QRL pair without its check sum line is not verified.
    const std::string file = WriteQrl("plain.qrl", GreyHeader(4, 3));
    std::string text = ReadBytes(file);
    const size_t crc = text.find("CRC = ");
    ASSERT_NE(crc, std::string::npos);
    text.erase(crc, text.find("\r\n", crc) + 2 - crc);
    WriteBytes(file, text);

    EXPECT_TRUE(Open(file, true, 0)) << "a study without the check opens it silently";
    EXPECT_TRUE(messages.empty());

    EXPECT_TRUE(Open(file, true, 0xF));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Checksum validation failed for file"), std::string::npos);
    EXPECT_NE(messages[0].find("GxP mode is not applied"), std::string::npos) << messages[0];

    EXPECT_FALSE(Open(file, false, 0xF));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Checksum validation failed for file"), std::string::npos);
    EXPECT_EQ(messages[0].find("GxP mode"), std::string::npos) << "an error, no warning";
    EXPECT_FALSE(Part(last) && Part(last)->HasData());
}

TEST_F(GreyImageGxpTest, BrokenSignatureRefusesOrWarns)
{
    filestest::InstallKeys(dir.Path(), filestest::TestKeys(0));
    filestest::SigningFolder signing(dir.Path());
    ImageFormatInfo header = GreyHeader(4, 3);
    header.SetIsVerified(true);
    header.SetImageDigest(S(std::string(64, 'c')));
    const std::string file = WriteQrl("signed.qrl", header);
    std::string text = ReadBytes(file);
    const size_t at = text.find("Height = 3");
    ASSERT_NE(at, std::string::npos);
    text[at + 9] = '2'; // a changed line under the signature
    WriteBytes(file, text);

    EXPECT_TRUE(Open(file, true));
    EXPECT_TRUE(Contains(messages, "Signature verification failed for file"));
    EXPECT_TRUE(Contains(messages, "GxP mode is not applied"));

    EXPECT_FALSE(Open(file, false));
    EXPECT_TRUE(Contains(messages, "Signature verification failed for file"));
    EXPECT_FALSE(Contains(messages, "GxP mode"));
}

TEST_F(GreyImageGxpTest, StoredDigestDifferentFromTheImageRefusesOrWarns)
{
    ImageFormatInfo header = GreyHeader(4, 3);
    header.SetImageDigest(SV::String("0123456789abcdef"));
    const std::string file = WriteQrl("digest.qrl", header);

    EXPECT_TRUE(Open(file, true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Digest verification failed for file"), std::string::npos);
    EXPECT_NE(messages[0].find("GxP mode is not applied"), std::string::npos);

    EXPECT_FALSE(Open(file, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Digest verification failed for file"), std::string::npos);
    EXPECT_EQ(messages[0].find("GxP mode"), std::string::npos);
}

TEST_F(GreyImageGxpTest, AnEvaluationOfAnotherImageIsRefused)
{
    const std::string file = WriteTiff("plate.tif", 8, 8);
    ASSERT_TRUE(Open(file, true));
    const std::string digest = last->GetRawDataDigest().StdString();
    ASSERT_FALSE(digest.empty());
    EXPECT_TRUE(Open(file, false, 0, digest.c_str())) << "its own image";
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Open(file, false, 0, "feedbeef"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Data integrity is violated"), std::string::npos) << messages[0];
    EXPECT_STREQ(last->GetRawDataDigest().GetStr(), "feedbeef") << "the evaluation keeps its own";
}

} // namespace
} // namespace greyimagetest
