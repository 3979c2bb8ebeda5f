// Recorded metafiles: replay, picture size, and the .wmf and .emf files as
// outside readers (wmf2svg of libwmf, emf2svg-conv) see them; the clipboard
// with metafiles, texts and registered formats.

#include "platform/sv/bitmap.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/tests/qt_app.h"
#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace SV;

using svtest::EnsureApp;

// The colours are pure primaries, so the exported SVG can be searched for their exact spelling:
// kBlue comes out of wmf2svg as fill:blue and of emf2svg-conv as #0000FF, kMetaRed as stroke:red
// and #FF0000.
const Color kBlue = Color::FromRGB8(0, 0, 255);
const Color kMetaRed = Color::FromRGB8(255, 0, 0);
const Color kGreen = Color::FromRGB8(0, 255, 0);

// Draws a small picture: a red-outlined blue box, a line, a green ellipse,
// an arc and a text.
void DrawPicture(OutputDevice& dev)
{
    // The pen, brushes and font set in this function stay on the device afterwards. A shape drawn
    // later without a change of its own, such as the clipped ellipse of the EMF test, is still
    // outlined red and filled green.
    dev.ChangePen(Pen(kMetaRed));
    dev.ChangeFillInBrush(Brush(kBlue));
    // Rectangles are left, top, right, bottom with the last pixel included: this box is 50 x 30,
    // and one that ends at 199, 99 fills the 200 x 100 device.
    dev.DrawRect(T_RECTANGLE<short>(10, 10, 59, 39));
    dev.DrawLine(T_POINT<short>(0, 0), T_POINT<short>(199, 99));
    dev.ChangeFillInBrush(Brush(kGreen));
    dev.DrawEllipse(T_RECTANGLE<short>(100, 10, 149, 49));
    // After the 40 x 40 bounding box come the two points that bound the arc, one on its right edge
    // and one on its top edge.
    dev.DrawArc(T_RECTANGLE<short>(150, 50, 189, 89), T_POINT<short>(189, 70),
                T_POINT<short>(170, 50));
    Font f(String("Arial"), T_SIZE<short>(0, 14));
    f.ChangeTransparent(true);
    dev.ChangeFont(f);
    // The readers are checked for this very text: whole in the EMF test, by single letters in the
    // WMF test. Changing it here means changing both.
    dev.DrawText(T_POINT<short>(20, 60), String("Vexa metafile"));
}

// What a tool writes (both streams), with its exit code.
QString RunTool(const QString& program, const QStringList& args, int* exitCode)
{
    std::vector<std::string> command{program.toStdString()};
    for (const QString& a : args)
        command.push_back(a.toStdString());
    // Nothing is expected of the exit code here. It goes back to the caller together with the
    // output, so that a test can print what the tool said when it fails.
    const VexaTest::ProgramResult r = VexaTest::RunProgram(command);
    *exitCode = r.exitCode;
    return QString::fromStdString(r.output);
}

bool HaveTool(const char* name)
{
    // FindProgram gives an empty path for a program that is not installed. The tests then skip
    // instead of failing, as the converters are no part of the build.
    return !VexaTest::FindProgram(name).empty();
}

// Holds one drawing twice: dev has the pixels drawn directly, mtf the recorded calls. Tests can
// thus compare a replay or an export with the original. The recording is already stopped when the
// constructor ends, so a test that wants more in the metafile has to record by itself.
struct Recorded
{
    VirtualDevice dev;
    GDIMetaFile mtf;
    Recorded()
    {
        EnsureApp();
        dev.SetOutputSizePixel(T_SIZE<short>(200, 100));
        // The size is set before recording starts and the picture drawn after it, so the metafile
        // holds the drawing calls from a device that already has its final size.
        EXPECT_TRUE(mtf.Record(&dev));
        DrawPicture(dev);
        mtf.Stop();
    }
};

// Playing a metafile gives the pixels that drawing directly gave.
TEST(MetafileExport, PlayRepeatsTheDrawing)
{
    Recorded r;
    EXPECT_FALSE(r.mtf.IsRecord());
    // DrawPicture makes nine calls on the device, five that draw and four that change the pen,
    // brush or font. More than eight actions means that the state changes were recorded too;
    // without them a replay would use default colours.
    EXPECT_GT(r.mtf.GetActionCount(), 8u);
    VirtualDevice other;
    other.SetOutputSizePixel(T_SIZE<short>(200, 100));
    r.mtf.Play(&other);
    EXPECT_EQ(other.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(200, 100)),
              r.dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(200, 100)));
    // The recorded picture selects a red pen, so a replay that did not restore the state would
    // leave that pen here instead of the default one.
    EXPECT_EQ(other.GetPen(), Pen()) << "playing leaves the device's state as it was";
}

// A device has room for one recorder. While a records, both b and a second start of a itself are
// refused, and Stop gives the place free for b. The test ends with b still recording; b goes
// before dev because it is declared after it.
TEST(MetafileExport, RecordRefusesASecondRecorder)
{
    EnsureApp();
    VirtualDevice dev;
    GDIMetaFile a, b;
    EXPECT_TRUE(a.Record(&dev));
    EXPECT_FALSE(b.Record(&dev)) << "a device records into one metafile at a time";
    EXPECT_FALSE(a.Record(&dev));
    a.Play(&dev); // playing into the recording device adds nothing
    uint32_t n = a.GetActionCount();
    a.Play(&dev);
    EXPECT_EQ(a.GetActionCount(), n);
    a.Stop();
    EXPECT_TRUE(b.Record(&dev));
}

// Pixels have no physical size, so a pixel picture is made 120 mm wide and its height follows the
// proportions: 400 x 200 gives 12000 x 200 / 400 = 6000. Other units are converted by their
// length: 72 points or 1440 twips are one inch, 2540 hundredths, and a single twip is 1.76,
// rounded to 2.
TEST(MetafileExport, PictureSizeInHundredthsOfAMillimetre)
{
    struct Case
    {
        MapUnit unit;
        T_SIZE<short> pref;
        T_SIZE<int32_t> hmm;
    };
    const Case cases[] = {
        {MAP_PIXEL, {0, 0}, {12000, 9000}}, // 4 x 3 made 120 mm wide
        {MAP_PIXEL, {400, 200}, {12000, 6000}},
        {MAP_100TH_MM, {5000, 2500}, {5000, 2500}},
        {MAP_MM, {21, 30}, {2100, 3000}},
        {MAP_POINT, {72, 36}, {2540, 1270}},
        {MAP_TWIP, {1440, 1}, {2540, 2}},
        {MAP_1000TH_INCH, {1, 3}, {3, 8}}, // 2.54 and 7.62 round half away
    };
    for (const Case& c : cases) {
        // Each case gets a new metafile, so no unit or size is left over from the case before.
        GDIMetaFile m;
        m.SetPrefMapMode(MapMode(c.unit));
        m.SetPrefSize(c.pref);
        EXPECT_EQ(m.GetSizeHmm(), c.hmm) << "unit " << c.unit;
    }
}

// Googletest builds a new fixture object for each test, so each one has its own folder.
// QTemporaryDir removes it with its contents at the end, and no test needs to clean up its files.
class MetafileFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Paths are kept as QString for Qt and the tools. S turns them into the String that WriteWMF
    // and WriteEMF take.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static String S(const QString& q) { return String::FromQString(q); }
};

// The 16-bit metafile opens in libwmf's converter, which finds the shapes
// and the text.
TEST_F(MetafileFiles, WmfReadsInAnOutsideReader)
{
    if (!HaveTool("wmf2svg")) GTEST_SKIP() << "wmf2svg (libwmf-bin) not installed";
    Recorded r;
    ASSERT_TRUE(r.mtf.WriteWMF(S(Path("pic.wmf"))));
    int rc = 0;
    // The SVG goes to a file through -o, so the tool's own output is dropped here and the exit
    // code alone tells whether the conversion worked.
    RunTool("wmf2svg", {"-o", Path("pic.svg"), Path("pic.wmf")}, &rc);
    ASSERT_EQ(rc, 0);
    QFile svg(Path("pic.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(svg.readAll());
    EXPECT_TRUE(text.contains("<rect")) << text.toStdString();
    EXPECT_TRUE(text.contains("fill:blue")) << "the box's fill";
    EXPECT_TRUE(text.contains("stroke:red")) << "the pen";
    EXPECT_TRUE(text.contains("<line")) << "the line";
    EXPECT_TRUE(text.contains("<ellipse")) << "the ellipse";
    // This reader puts each character into an element of its own, so the text cannot be found as
    // one string. V and x stand for the whole word.
    EXPECT_TRUE(text.contains(">V<") && text.contains(">x<")) << "the text's characters";
}

// The enhanced metafile opens in emf2svg; the box keeps its place and size,
// the text its characters, and a clip region becomes a rectangle clip.
TEST_F(MetafileFiles, EmfReadsInAnOutsideReader)
{
    if (!HaveTool("emf2svg-conv")) GTEST_SKIP() << "emf2svg-conv (emf2svg) not installed";
    EnsureApp();
    VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(200, 100));
    GDIMetaFile mtf;
    // Recorded is of no use here because its recording has ended. The clip region and the second
    // ellipse must land in the same metafile as the picture.
    ASSERT_TRUE(mtf.Record(&dev));
    DrawPicture(dev);
    // The clip ends at x = 99 while the ellipse runs from 50 to 199, so the clip edge really cuts
    // through the shape.
    dev.ChangeClipRegion(Region(T_RECTANGLE<short>(0, 0, 99, 99)));
    dev.DrawEllipse(T_RECTANGLE<short>(50, 0, 199, 99));
    mtf.Stop();
    ASSERT_TRUE(mtf.WriteEMF(S(Path("pic.emf"))));
    int rc = 0;
    QString out = RunTool("emf2svg-conv", {"-i", Path("pic.emf"), "-o", Path("pic.svg")}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    QFile svg(Path("pic.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(svg.readAll());
    EXPECT_TRUE(text.contains("Vexa metafile")) << text.toStdString();
    EXPECT_TRUE(text.contains("fill=\"#0000FF\"")) << "the blue box";
    EXPECT_TRUE(text.contains("stroke=\"#FF0000\"")) << "the red pen";
    EXPECT_TRUE(text.contains("<ellipse")) << "the ellipses";
    EXPECT_TRUE(text.contains("clipPath")) << "the clip region as a rectangle";
    // The picture is 120 mm x 60 mm: at the reader's 96 dpi about 454 x 227.
    EXPECT_TRUE(text.contains("width=\"45")) << text.left(300).toStdString();
}

// A polygon clip region is exported as its bounding rectangle; an empty
// region hides what follows (it is not taken as "no clipping"); removing the
// clip frees the next shape again.
TEST_F(MetafileFiles, ClipRegionsBecomeRectangleClips)
{
    if (!HaveTool("emf2svg-conv")) GTEST_SKIP() << "emf2svg-conv (emf2svg) not installed";
    EnsureApp();
    VirtualDevice dev;
    dev.SetOutputSizePixel(T_SIZE<short>(200, 100));
    GDIMetaFile mtf;
    ASSERT_TRUE(mtf.Record(&dev));
    dev.ChangeFillInBrush(Brush(kBlue));
    // The corners span the box from (20, 10) to (120, 80). The left edge, 20, is the number looked
    // for in the exported clip path below.
    Polygon tri(3);
    tri.ChangePoint(T_POINT<short>(20, 10), 0);
    tri.ChangePoint(T_POINT<short>(120, 40), 1);
    tri.ChangePoint(T_POINT<short>(40, 80), 2);
    dev.ChangeClipRegion(Region(tri));
    // The rectangle covers the whole device, so what remains visible of it is decided by the clip
    // alone.
    dev.DrawRect(T_RECTANGLE<short>(0, 0, 199, 99));
    // The first rectangle has its right edge left of its left edge and so holds no pixel;
    // intersected with another it stays empty. Exported as "no clip", it would let the green
    // rectangle cover the picture.
    dev.ChangeClipRegion(
        Region(T_RECTANGLE<short>(5, 5, 4, 4)).Intersect(T_RECTANGLE<short>(50, 50, 60, 60)));
    dev.ChangeFillInBrush(Brush(kGreen));
    dev.DrawRect(T_RECTANGLE<short>(0, 0, 199, 99));
    // Without an argument the clip is removed, which is a different state from the empty region
    // set above.
    dev.ChangeClipRegion();
    dev.ChangeFillInBrush(Brush(kMetaRed));
    dev.DrawEllipse(T_RECTANGLE<short>(150, 50, 189, 89));
    mtf.Stop();
    // The corner lies outside the triangle and outside the red ellipse. White here also shows that
    // the green rectangle drawn under the empty region left no mark.
    EXPECT_EQ(dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(1, 1)).GetPixelColor(0, 0).GetRGB(),
              (RGB8{255, 255, 255}))
        << "on the device the triangle clip keeps the corner white";
    ASSERT_TRUE(mtf.WriteEMF(S(Path("clip.emf"))));
    int rc = 0;
    RunTool("emf2svg-conv", {"-i", Path("clip.emf"), "-o", Path("clip.svg")}, &rc);
    ASSERT_EQ(rc, 0);
    QFile svg(Path("clip.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    // The reader draws at 96 dpi a picture 120 mm wide for 200 units: 2.268
    // pixels per unit. The triangle's box (20, 10)-(120, 80) inclusive.
    QRegularExpression clipRe("<clipPath id=\"([^\"]+)\"><path d=\"([^\"]*)\"");
    // Each match captures the clip's id first and its path second; just the paths are kept, in
    // file order, so paths[0] belongs to the triangle and paths[1] to the empty region.
    auto it = clipRe.globalMatch(text);
    QStringList paths;
    while (it.hasNext())
        paths << it.next().captured(2);
    // Two regions were set and then one removed, which must not write a third clip. The check
    // stops the test because both entries are read next.
    ASSERT_EQ(paths.size(), 2) << text.toStdString();
    // 20 units x 2.268 is 45.36, and the pattern compares the part before the decimals.
    EXPECT_TRUE(paths[0].startsWith("M 45.")) << "box left 20 units: " << paths[0].toStdString();
    EXPECT_TRUE(paths[1].startsWith("M 0.0000,0.0000 L 0.0000,0.0000"))
        << "the empty region clips to nothing: " << paths[1].toStdString();
    // One ellipse was drawn, after the clip was removed, so the first match is the shape in
    // question.
    QRegularExpression ellipseRe("<ellipse[^>]*>");
    QString ellipse = ellipseRe.match(text).captured(0);
    ASSERT_FALSE(ellipse.isEmpty());
    EXPECT_FALSE(ellipse.contains("clip-path")) << "no clip after it was removed";
}

TEST_F(MetafileFiles, UnwritablePathFailsAndLeavesNothing)
{
    Recorded r;
    // The recording itself is good and the folder is never created, so a failure can come from the
    // path alone. The writers must report it by returning false and must not make the folder.
    QString bad = Path("missing-folder/pic.wmf");
    EXPECT_FALSE(r.mtf.WriteWMF(S(bad)));
    EXPECT_FALSE(r.mtf.WriteEMF(S(Path("missing-folder/pic.emf"))));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(MetafileClipboard, MetafileTravelsAsEmfWmfAndPicture)
{
    Recorded r;
    // The clipboard is shared by the tests of this process, so it is emptied first. Otherwise a
    // metafile from an earlier test could satisfy the checks below.
    ASSERT_TRUE(Clipboard::Clear());
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
    ASSERT_TRUE(Clipboard::CopyGDIMetaFile(r.mtf));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_BITMAP));
    // The comparison is byte for byte. It holds only as long as the metafile gives the same bytes
    // each time it is asked, so nothing that varies, such as a time, may enter the data.
    EXPECT_EQ(Clipboard::PasteEMFData(), r.mtf.GetEMFData());
    EXPECT_EQ(Clipboard::PasteWMFData(), r.mtf.GetWMFData());
    Bitmap pic = Clipboard::PasteBitmap();
    // The picture offered beside the metafile has the pixel size of the recorded device, not one
    // worked out from its 120 mm width.
    EXPECT_EQ(pic.GetSizePixel(), T_SIZE<short>(200, 100));
}

// Named formats become MIME types; copies add formats until Clear.
TEST(MetafileClipboard, RegisteredFormatsAndSeveralFormatsAtOnce)
{
    EnsureApp();
    uint32_t img = Exchange::RegisterFormatName(String("VexaImage"));
    EXPECT_GE(img, FORMAT_FIRST_REGISTERED);
    EXPECT_EQ(Exchange::RegisterFormatName(String("vexaimage")), img) << "names ignore case";
    EXPECT_NE(Exchange::RegisterFormatName(String("VexaProfile")), img);
    EXPECT_EQ(Exchange::RegisterFormatName(String()), 0u);
    // The second registration was spelled in small letters, yet the first spelling is the one kept
    // and the one used in the MIME type.
    EXPECT_EQ(Exchange::GetFormatName(img), String("VexaImage"));
    EXPECT_EQ(Exchange::GetMimeType(img), String("application/x-vexa-VexaImage"));
    EXPECT_EQ(Exchange::GetMimeType(Exchange::RegisterFormatName(String("a b/c"))),
              String("application/x-vexa-a_b_c"));

    ASSERT_TRUE(Clipboard::Clear());
    // The zero in second place catches code that treats the data as a C string. All four bytes
    // have to come back, and the size is passed along for that reason.
    const char bytes[] = {1, 0, 2, 'x'};
    ASSERT_TRUE(Clipboard::CopyString(String("Lane 1\t12.5")));
    ASSERT_TRUE(Clipboard::CopyData(bytes, sizeof bytes, img));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_STRING));
    EXPECT_TRUE(Clipboard::HasFormat(img));
    EXPECT_EQ(Clipboard::PasteString(), String("Lane 1\t12.5"));
    EXPECT_EQ(Clipboard::PasteData(img), std::vector<uint8_t>({1, 0, 2, 'x'}));
    EXPECT_EQ(Clipboard::GetDataSize(img), 4u);
    // One text and one registered format make two: CopyData added to what CopyString had put there
    // and did not replace it.
    EXPECT_EQ(Clipboard::GetFormatCount(), 2u);
    EXPECT_FALSE(Clipboard::CopyData(bytes, sizeof bytes, 9999)) << "an unknown format";
    ASSERT_TRUE(Clipboard::Clear());
    EXPECT_FALSE(Clipboard::HasFormat(img));
    EXPECT_TRUE(Clipboard::PasteData(img).empty());
}

TEST(MetafileClipboard, TextsLongerThanAStringGoWhole)
{
    // A text beyond the 65535 characters of a String, with Windows-1252
    // letters in it, comes back byte for byte; as a String it is cut.
    EnsureApp();
    // Each line has 8 characters besides its number, and the numbers add 88890 digits, so the text
    // has 248890 bytes. The byte E4 followed by a digit is not valid UTF-8, so it survives only if
    // it is converted properly on the way in and out.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Lane \xE4" + std::to_string(i) + "\r\n";
    ASSERT_GT(text.size(), size_t(STRING_MAXLEN));
    ASSERT_TRUE(Clipboard::Clear());
    ASSERT_TRUE(Clipboard::CopyText(text));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_STRING));
    EXPECT_EQ(Clipboard::PasteText(), text);
    // Both calls read the same copied text. PasteText gives it whole, while PasteString stops at
    // the length a String can hold.
    EXPECT_EQ(Clipboard::PasteString().Len(), STRING_MAXLEN);
    ASSERT_TRUE(Clipboard::Clear());
    EXPECT_EQ(Clipboard::PasteText(), std::string());
}

TEST(MetafileClipboard, BitmapsAndFiles)
{
    EnsureApp();
    Palette pal(2);
    pal.ChangeColor(0, Color::FromRGB8(0, 0, 0));
    pal.ChangeColor(1, Color::FromRGB8(255, 255, 0));
    Bitmap b(T_SIZE<short>(3, 2), 24);
    b.SetPixelColor(1, 1, kMetaRed);
    ASSERT_TRUE(Clipboard::Clear());
    ASSERT_TRUE(Clipboard::CopyBitmap(b));
    Bitmap back = Clipboard::PasteBitmap();
    EXPECT_EQ(back.GetSizePixel(), T_SIZE<short>(3, 2));
    // The coloured pixel is off the edge in the first row and column, so a picture that came back
    // shifted or flipped would show another colour here.
    EXPECT_EQ(back.GetPixelColor(1, 1).GetRGB(), (RGB8{255, 0, 0}));
    EXPECT_FALSE(Clipboard::CopyBitmap(Bitmap())) << "an empty bitmap is refused";
    // The test does not create this file; the path alone is copied. The blank in it must come back
    // as a blank, not in some escaped form.
    ASSERT_TRUE(Clipboard::CopyFiles({String("/tmp/a b.tif")}));
    std::vector<String> files = Clipboard::PasteFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], String("/tmp/a b.tif"));
}

} // namespace
