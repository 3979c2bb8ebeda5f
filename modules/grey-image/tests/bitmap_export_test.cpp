// The bitmap export of the grey image through its dialog: bitmaps and GIFs
// that Pillow opens with the expected size, resolution and pixels (the
// displayed colour of each level), the grey-scale bar enlarging the
// picture, metafiles whose picture the outside readers find in place, sizes
// beyond the 16-bit device refused through the out-of-memory path, the
// format names, and failed writes leaving the old file.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "gui/x_printer.h"
#include "image/bitmap/packed_dib.h"
#include "image/output/export/dib_export_command.h"
#include "image/output/export/dlg_dib_export.h"
#include "modules/grey-image/image_dib_export_creator.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

namespace greyimagetest {
namespace {

// Exports small synthetic images through the document's real export call and lets outside readers
// judge the files. In the Pillow-based tests a TIFF is opened with Open, a handler answers the
// dialog, ExportDoc writes the file, and a short Python script prints words or numbers that the
// test looks for. The handler has to be installed before ExportDoc, because the dialog runs inside
// that call. ExpectedColours supplies the reference bytes for the exact comparisons. The later
// tests also drive PackedDIB, the dialog and its parameter object directly, without a file from
// the document.
class BitmapExportTest : public GreyImageTest
{
protected:
    // Loads a fresh TIFF as a new evaluation, then initialises and activates it. The result is
    // null when the document does not load the file, so callers assert on it before going on.
    XData* Open(int w, int h)
    {
        const std::string file = WriteTiff("plate.tif", uint32_t(w), uint32_t(h));
        XData* data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        app.ActivateData(data);
        return data;
    }
    // The displayed colour of every pixel, as r g b bytes, row by row.
    std::string ExpectedColours(ImageDocData& part)
    {
        auto raw = part.GetImageRawData();
        const SV::Palette palette = part.GetDisplayData().BuildPalette(
            false, SV::Color(65535, 0, 65535), SV::Color(0, 32768, 0));
        std::string bytes;
        // Row by row from y 0, three bytes a pixel and no padding, is the layout of Pillow's
        // tobytes for an RGB picture. A 60 by 40 image gives 7200 bytes, and the two can be
        // compared directly.
        for (int32_t y = 0; y < raw->GetDataHeight(); ++y)
            for (int32_t x = 0; x < raw->GetDataWidth(); ++x) {
                const int32_t level = raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y));
                // The raw level goes through the transfer table first and only the result indexes
                // the palette. The reference therefore includes the transfer curve and not just
                // the palette's colours.
                const SV::RGB8 c = palette.GetColor(part.GetTransferLookUp()[level]).GetRGB();
                bytes.push_back(char(c.red));
                bytes.push_back(char(c.green));
                bytes.push_back(char(c.blue));
            }
        const std::string file = dir / "expected.rgb";
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are flushed and the file closed before Python reads it.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // Answers the export dialog: the adjustment, then OK.
    void Answer(std::function<void(DlgDIBExport&)> adjust)
    {
        // The count starts anew with each call, so a test's expectation on it covers only the
        // exports made since.
        dialogs = 0;
        // The handler runs long after this method has returned, so adjust is captured by value; a
        // reference would dangle.
        answers.OnDialog([this, adjust](SV::ModalDialog& d) {
            ++dialogs;
            // The cast to a reference throws when some other modal dialog appears, so an
            // unexpected dialog is not silently answered with OK.
            auto& dialog = dynamic_cast<DlgDIBExport&>(d);
            // An empty adjust, as from Answer(nullptr), accepts the dialog with the values it came
            // up with.
            if (adjust) adjust(dialog);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
    }
    // Sets the state of the box first and then runs the dialog's own click handler on it, so that
    // settings depending on the box follow. The handler gets the address of the box and can tell
    // from it which option changed.
    static void Check(SV::CheckBox& box, bool on, DlgDIBExport& d)
    {
        box.Check(on);
        d.ClickHdl(&box);
    }
    // Puts the imports in front of the script and returns what it printed. The file names in args
    // are separated by blanks and arrive as sys.argv[1], sys.argv[2].
    std::string Pillow(const std::string& script, const std::string& args)
    {
        return imagetest::Python(dir, "import sys\nfrom PIL import Image\n" + script, args);
    }
    // Tells a refusal before the dialog (0) from one that brings the dialog up a second time (2).
    int dialogs = 0;
};

TEST_F(BitmapExportTest, BitmapAndGifOpenInPillowWithSizeResolutionAndPixels)
{
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const std::string expected = ExpectedColours(*part);
    // Without overlays and bars the creator's bitmap goes as it is.
    Answer([](DlgDIBExport& d) { Check(d.OverlaysBox(), false, d); });
    const std::string bmp = dir / "plate.bmp";
    // The format name is in lower case here and capitalised in other tests; both spellings have to
    // reach the BMP writer.
    ASSERT_TRUE(doc->ExportDoc(*data, S(bmp), SV::String("windows bitmap")))
        << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(dialogs, 1);
    // Converting to RGB makes paletted files comparable with the reference; a mismatch prints the
    // number of differing bytes, not pixels. The dpi is rounded because BMP stores whole pixels
    // per metre: 100 dpi becomes 3937, which reads back as 99.9998.
    const std::string check =
        "im = Image.open(sys.argv[1])\n"
        "print(im.format, im.size, im.mode)\n"
        "print('dpi', [round(v) for v in im.info.get('dpi', (0, 0))])\n"
        "want = open(sys.argv[2], 'rb').read()\n"
        "got = im.convert('RGB').tobytes()\n"
        "print('pixels', 'same' if got == want else 'differ %d' % sum(a != b for a, b in "
        "zip(got, want)))\n";
    std::string out = Pillow(check, bmp + " " + expected);
    EXPECT_NE(out.find("BMP (60, 40)"), std::string::npos) << out;
    EXPECT_NE(out.find("dpi [100, 100]"), std::string::npos) << out;
    EXPECT_NE(out.find("pixels same"), std::string::npos) << out;

    const std::string gif = dir / "plate.gif";
    ASSERT_TRUE(doc->ExportDoc(*data, S(gif), SV::String("CompuServe GIF")));
    // The same script runs on the GIF, but its dpi line is not examined, as GIF has no field for
    // an absolute resolution.
    out = Pillow(check, gif + " " + expected);
    EXPECT_NE(out.find("GIF (60, 40)"), std::string::npos) << out;
    EXPECT_NE(out.find("pixels same"), std::string::npos) << out;
    // Overlays are on in a default parameter, so a false here can only come from the answered
    // dialog, whose choices the document keeps for the next export.
    EXPECT_FALSE(doc->GetDefaultDIBExportParameter().GetWithOverlays()) << "the last choice kept";
}

TEST_F(BitmapExportTest, GreyScaleBarEnlargesThePictureAndKeepsTheImage)
{
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const std::string expected = ExpectedColours(*part);
    Answer([](DlgDIBExport& d) {
        // In pixels the resolution keeps the size; bars of 105 pixels.
        d.UnitList().SelectEntryPos(3);
        // The unit handler has to run before the resolution is set. In a unit of length the change
        // to 300 dpi would scale the picture instead of leaving it at 60 by 40.
        d.UnitSelectHdl(nullptr);
        d.DpiField().SetValue(300);
        Check(d.GrayscaleBox(), true, d);
    });
    const std::string bmp = dir / "bars.bmp";
    ASSERT_TRUE(doc->ExportDoc(*data, S(bmp), SV::String("Windows Bitmap")))
        << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(doc->GetDefaultDIBExportParameter().GetDpi(), 300);
    const std::string out =
        Pillow("im = Image.open(sys.argv[1]).convert('RGB')\n"
               "print('size', im.size)\n"
               "want = open(sys.argv[2], 'rb').read()\n"
               "ref = Image.frombytes('RGB', (60, 40), want)\n"
               "# the frame's pen of 1/144 inch reaches one pixel into the image\n"
               "img = im.crop((1, 1, 59, 39)).tobytes()\n"
               "err = max(abs(a - b) for a, b in zip(img, ref.crop((1, 1, 59, 39)).tobytes()))\n"
               "print('image error', err)\n"
               "bar = im.crop((60, 0, 165, 145))\n"
               "print('bar colours', len(set(bar.getdata())))\n",
               bmp + " " + expected);
    // The bar takes 0.35 inch, 105 pixels at 300 dpi, in both directions: 60 + 105 = 165 and 40 +
    // 105 = 145.
    EXPECT_NE(out.find("size (165, 145)"), std::string::npos) << out;
    // The composed picture maps colours to the export palette.
    const size_t at = out.find("image error ");
    // This must stop the test when the label is missing: npos + 12 wraps round to 11, and stoi
    // would then read from the wrong place. The 12 is the length of the label with its blank.
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LE(std::stoi(out.substr(at + 12)), 8) << out;
    const size_t bar = out.find("bar colours ");
    ASSERT_NE(bar, std::string::npos) << out;
    // Black lines and text on white would give two colours by themselves, so a third one shows
    // that shades of the bar are there.
    EXPECT_GT(std::stoi(out.substr(bar + 12)), 2) << "the bar is drawn: " << out;
}

TEST_F(BitmapExportTest, TheWholeGreyScaleBarAndItsNumbersLieInsideTheBitmap)
{
    // Regression: the bar was 20 text heights of a font that grows with the
    // resolution, so on a short image its light end and numbers fell outside
    // the bitmap. Pillow finds the bar's frame inside the picture, dark and
    // light ends within it, numbers right of it, and nothing cut at the
    // picture's edges.
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    // The margin for the bar grows with the resolution, 35, 105 and 210 pixels, while the image
    // stays 40 pixels high. The pictures are thus 75, 145 and 250 pixels high, and the bar has to
    // fit in each.
    for (int dpi : {100, 300, 600}) {
        Answer([dpi](DlgDIBExport& d) {
            d.UnitList().SelectEntryPos(3);
            d.UnitSelectHdl(nullptr);
            d.DpiField().SetValue(dpi);
            Check(d.GrayscaleBox(), true, d);
        });
        const std::string bmp = dir / "fit.bmp";
        ASSERT_TRUE(doc->ExportDoc(*data, S(bmp), SV::String("Windows Bitmap")))
            << (messages.empty() ? "" : messages[0]);
        // The longest dark vertical run from column 62 on, clear of the 60-pixel image and its
        // frame, gives the bar's top and bottom. The columns dark over that whole run are its
        // sides, and the pixels between them give the darkest and lightest shade. Dark pixels in
        // the top or bottom row or the last column mean that something is cut. Numbers are dark
        // pixels from reach on: with sides at 70 and 90 that is 90 + 5 + 2 = 97.
        const std::string out = Pillow(R"(
im = Image.open(sys.argv[1]).convert('L')
W, H = im.size
px = im.load()
dark = lambda x, y: px[x, y] < 100
best = (0, 0, 0)
for x in range(62, W):
    y = 0
    while y < H:
        if dark(x, y):
            t = y
            while y < H and dark(x, y):
                y += 1
            if y - t > best[0]:
                best = (y - t, t, y - 1)
        else:
            y += 1
length, top, bottom = best
cols = [x for x in range(62, W) if all(dark(x, y) for y in range(top, bottom + 1))]
left, right = cols[0], cols[-1]
inside = [px[x, y] for x in range(left + 1, right) for y in range(top + 1, bottom)]
edge = sum(dark(x, y) for x in range(62, W) for y in (0, H - 1)) + sum(dark(W - 1, y) for y in range(H))
reach = right + (right - left) // 4 + 2
numbers = sum(dark(x, y) for x in range(reach, W) for y in range(H))
print('frame', top, bottom, H, 'inside', min(inside), max(inside), 'edge', edge, 'numbers', numbers)
)",
                                       bmp);
        int top = -1, bottom = -1, height = -1, darkest = -1, lightest = -1, edge = -1,
            numbers = -1;
        // Fewer than seven values means that the script did not get to its print, for example
        // because it found no bar. The test then ends here and shows the output instead of
        // checking the -1 defaults.
        ASSERT_EQ(std::sscanf(out.c_str(), "frame %d %d %d inside %d %d edge %d numbers %d", &top,
                              &bottom, &height, &darkest, &lightest, &edge, &numbers),
                  7)
            << out;
        // Both comparisons are strict, so at least one row of the picture stays free above the
        // frame and one below it.
        EXPECT_GT(top, 0) << dpi << " dpi: " << out;
        EXPECT_LT(bottom, height - 1) << dpi << " dpi: " << out;
        EXPECT_GT(bottom - top, 20) << dpi << " dpi: the bar keeps a usable height: " << out;
        // The darkest and lightest shades are checked together, because a bar cut at one end would
        // still show the shades of the other.
        EXPECT_LT(darkest, 40) << dpi << " dpi: " << out;
        EXPECT_GT(lightest, 215) << dpi << " dpi: the light end is inside: " << out;
        EXPECT_EQ(edge, 0) << dpi << " dpi: nothing cut at the picture's edges: " << out;
        EXPECT_GT(numbers, 0) << dpi << " dpi: the numbers are drawn: " << out;
    }
}

TEST_F(BitmapExportTest, MetafilesCarryThePictureForTheOutsideReaders)
{
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    ImageDocData* part = Part(data);
    const std::string expected = ExpectedColours(*part);
    // With the overlays off the picture should hold nothing but the image, so the comparison below
    // can ask for identical bytes without a tolerance.
    Answer([](DlgDIBExport& d) { Check(d.OverlaysBox(), false, d); });
    // A converter may embed the picture in the SVG as base64 or write a PNG beside it and link to
    // that; the script takes either. When it finds neither, it prints the start of the SVG, so
    // that the failure message shows what the converter made.
    const std::string script =
        "import base64, io, re\n"
        "text = open(sys.argv[1]).read()\n"
        "m = re.search(r'data:image/png;base64,([A-Za-z0-9+/=\\s]+)', text)\n"
        "f = re.search(r'<image[^>]*xlink:href=\"([^\"]+\\.png)\"', text)\n"
        "if m:\n"
        "    im = Image.open(io.BytesIO(base64.b64decode(m.group(1))))\n"
        "elif f:\n"
        "    im = Image.open(f.group(1))\n"
        "else:\n"
        "    print('no image', text[:1500]); sys.exit()\n"
        "im = im.convert('RGB')\n"
        "print('picture', im.size)\n"
        "want = open(sys.argv[2], 'rb').read()\n"
        "print('pixels', 'same' if im.tobytes() == want else 'differ')\n";
    const std::string wmf = dir / "plate.wmf";
    ASSERT_TRUE(doc->ExportDoc(*data, S(wmf), SV::String("Windows Metafile")));
    const std::string wsvg = dir / "wmf.svg";
    imagetest::RunCommand("wmf2svg -o " + wsvg + " " + wmf);
    std::string out = Pillow(script, wsvg + " " + expected);
    EXPECT_NE(out.find("picture (60, 40)"), std::string::npos) << out;
    EXPECT_NE(out.find("pixels same"), std::string::npos) << out;

    const std::string emf = dir / "plate.emf";
    ASSERT_TRUE(doc->ExportDoc(*data, S(emf), SV::String("Windows Enhanced Metafile")));
    const std::string esvg = dir / "emf.svg";
    // The converter's own output is kept for the failure message, since a missing picture may come
    // from the tool and not from the export.
    const std::string conv = imagetest::RunCommand("emf2svg-conv -i " + emf + " -o " + esvg);
    out = Pillow(script, esvg + " " + expected);
    EXPECT_NE(out.find("picture (60, 40)"), std::string::npos) << conv << out;
    EXPECT_NE(out.find("pixels same"), std::string::npos) << out;
}

TEST_F(BitmapExportTest, SizesBeyondSixteenBitsAreRefusedAsOutOfMemory)
{
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    const std::string bmp = dir / "huge.bmp";
    // Answer is not used in this test, so the count is reset by hand; the handler below depends on
    // it to tell the first dialog from the second.
    dialogs = 0;
    answers.OnDialog([this](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<DlgDIBExport&>(d);
        if (++dialogs == 1) {
            // Pixels: 40000 wide, the height following the ratio.
            dialog.UnitList().SelectEntryPos(3);
            dialog.UnitSelectHdl(nullptr);
            // 40000 lies above 32767, the largest signed 16-bit number. The height that follows at
            // 60 to 40, about 26667, lies below it, so the width alone is what gets refused.
            dialog.WidthField().SetValue(40000);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        } else {
            // Ending the second dialog leaves the loop of message and dialog. Another OK with the
            // same size would only bring the message again, and ExportDoc would not return.
            d.EndDialog(0);
        }
    });
    messages.clear();
    EXPECT_FALSE(doc->ExportDoc(*data, S(bmp), SV::String("Windows Bitmap")));
    EXPECT_EQ(dialogs, 2) << "the dialog again after the message";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Export image data: \nOut of memory. \nTry again with lower resolution.");
    std::ifstream none(bmp);
    EXPECT_FALSE(none.good()) << "nothing written";
}

TEST_F(BitmapExportTest, FormatNamesChooseTheWriter)
{
    XData* data = Open(20, 10);
    ASSERT_NE(data, nullptr);
    // The handler still counts, so the zeros expected below show that no dialog came up, not that
    // nobody was listening.
    Answer(nullptr);
    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "x.vdx"), SV::String("vexa data format")));
    EXPECT_EQ(dialogs, 0);
    messages.clear();
    // The test raw format cannot take bitmaps.
    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "x.raw"), SV::String("Test Raw")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Bad format of file "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("x.raw"), std::string::npos) << messages[0];
    EXPECT_EQ(dialogs, 0) << "refused before the dialog";
    // A plug-in that writes bitmaps: TIFF.
    const std::string tif = dir / "picture.tif";
    // The dialog is accepted unchanged here, and the picture comes out at the image's own 20 by 10
    // pixels.
    ASSERT_TRUE(doc->ExportDoc(*data, S(tif), SV::String("TIFF")));
    const std::string out =
        Pillow("im = Image.open(sys.argv[1])\nprint(im.format, im.size)\n", tif);
    EXPECT_NE(out.find("TIFF (20, 10)"), std::string::npos) << out;
    // Copying the window content goes to the clipboard.
    messages.clear();
    EXPECT_EQ(doc->EditCopyContent(nullptr), 1);
    // The streamed messages[0] is evaluated only when the expectation fails, and then the list has
    // an entry; on success the empty list is not indexed.
    EXPECT_TRUE(messages.empty()) << messages[0];
}

TEST_F(BitmapExportTest, AFailedWriteLeavesThePreviousFileAndNoTemporaryOne)
{
    const std::string gif = dir / "old.gif";
    WriteBytes(gif, "previous");
    // The listing is taken with old.gif already in place. A temporary file left by either write,
    // the failed or the successful one, would show up as an additional name.
    const std::vector<std::string> before = dir.Files();
    // GIF takes 8-bit pictures only: the 24-bit one fails after the file
    // was begun.
    PackedDIB rgb(SV::T_SIZE<int32_t>(4, 4), PackedDIB::DIB_RGB24);
    EXPECT_NE(rgb.WriteToFile(S(gif), PackedDIB::DIB_FILE_GIF), XERR_NONE);
    EXPECT_EQ(ReadBytes(gif), "previous");
    EXPECT_EQ(dir.Files(), before);
    PackedDIB grey(SV::T_SIZE<int32_t>(4, 4), PackedDIB::DIB_PAL8);
    // The same call with an 8-bit picture succeeds and replaces the old content, so it was the
    // depth that failed above and not the path or the folder.
    EXPECT_EQ(grey.WriteToFile(S(gif), PackedDIB::DIB_FILE_GIF), XERR_NONE);
    EXPECT_EQ(dir.Files(), before);
    EXPECT_EQ(ReadBytes(gif).substr(0, 3), "GIF");
}

// An extension that draws one overlay: the outline of image pixels
// 10 .. 19 in its pen's colour.
class OverlayPainter : public TestDocument
{
public:
    OverlayPainter() : TestDocument(77, "Overlay Painter") {}
    void PrintOverlays(short kind, XPrinter& printer, XData&) override
    {
        // Calls for other kinds draw nothing and are not counted, so calls holds only the passes
        // that put the outline on the picture.
        if (kind != 10) return;
        printer.ChangePen(SV::Pen(SV::Color(SV::COL_RED)));
        // Without a fill only the outline changes. The test later reads pixel (11, 15) inside the
        // rectangle, which a filled shape would cover.
        printer.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        printer.DrawRect(SV::T_RECTANGLE<int32_t>(10, 10, 19, 19), false);
        ++calls;
    }
    int calls = 0;
};

TEST_F(BitmapExportTest, OverlaysAreDrawnOverTheImageInColourOrBlackOnWhite)
{
    auto* painter = new OverlayPainter;
    app.GetXDocList()->Append(painter);
    XData* data = Open(60, 40);
    ASSERT_NE(data, nullptr);
    // Pixel (10, 15) lies on the left side of the rectangle, in column 10. The limits are loose
    // because composing the picture may shift a colour slightly. The verdict is printed first, and
    // rfind with position 0 accepts it only at the start of the output.
    const std::string pixel = "im = Image.open(sys.argv[1]).convert('RGB')\n"
                              "r, g, b = im.getpixel((10, 15))\n"
                              "print('red' if r > 200 and g < 60 and b < 60 else "
                              "'black' if r + g + b < 60 else 'other', (r, g, b))\n";
    Answer([](DlgDIBExport& d) { Check(d.OverlaysBox(), true, d); });
    const std::string colour = dir / "colour.bmp";
    ASSERT_TRUE(doc->ExportDoc(*data, S(colour), SV::String("Windows Bitmap")));
    EXPECT_EQ(painter->calls, 1) << "drawn once in its own colours";
    std::string out = Pillow(pixel, colour);
    EXPECT_EQ(out.rfind("red", 0), 0u) << out;

    painter->calls = 0;
    Answer([](DlgDIBExport& d) {
        Check(d.OverlaysBox(), true, d);
        Check(d.UnderlayBox(), true, d);
    });
    const std::string black = dir / "black.bmp";
    ASSERT_TRUE(doc->ExportDoc(*data, S(black), SV::String("Windows Bitmap")));
    EXPECT_EQ(painter->calls, 5) << "four white outlines and the black overlay";
    out = Pillow(pixel, black);
    EXPECT_EQ(out.rfind("black", 0), 0u) << out;
    // Columns 9 and 11 are the neighbours of the black line in column 10. White in both shows that
    // the white passes reach one pixel to each side and leave the line itself black.
    const std::string beside = Pillow("im = Image.open(sys.argv[1]).convert('RGB')\n"
                                      "print(im.getpixel((9, 15)), im.getpixel((11, 15)))\n",
                                      black);
    EXPECT_EQ(beside.rfind("(255, 255, 255) (255, 255, 255)", 0), 0u)
        << "the white outline on both sides: " << beside;
}

TEST_F(BitmapExportTest, DialogConvertsSizesBetweenUnitsAndResolutions)
{
    // The dialog loads its controls from the current resource manager, so the document's one has
    // to be in place while the constructor runs. The previous one is put back directly afterwards.
    SV::ResMgr* previous = doc->SetResManager();
    DlgDIBExport d(nullptr, SV::ResId(ImageDIBExportCreator::RID_DIALOG),
                   DlgDIBExport::FLAG_OVERLAYS | DlgDIBExport::FLAG_GRADBARS);
    SV::Resource::SetResManager(previous);
    EXPECT_FALSE(d.OverexposedBox().IsVisible()) << "no flag 2";
    EXPECT_FALSE(d.PictureList().IsVisible()) << "no flag 4";
    // Slots 0 and 1 get 200 by 100 and slot 2 gets 300 by 150. The different size is what makes
    // the later switch of slots visible.
    for (int slot = 0; slot < 3; ++slot) {
        const int32_t w = slot == 2 ? 300 : 200, h = slot == 2 ? 150 : 100;
        d.SetRatio(slot, SV::Fraction(w, h));
        d.SetOriginalSize(slot, SV::T_SIZE<int32_t>(w, h));
        d.SetExportSize(slot, SV::T_SIZE<int32_t>(w, h));
    }
    d.SetOriginalPixelSize(DSize(0.1, 0.1));
    DIBExportParameter p;
    // The parameter's unit 0 is pixels, whereas pixels are entry 3 of the unit list and entry 0 is
    // millimetres. The two numberings must not be mixed.
    p.SetUnit(0);
    p.SetWithOverlays(false);
    d.SetData(p);
    EXPECT_EQ(d.GetAreaIndex(), 1);
    EXPECT_EQ(d.GetPixelValue(d.WidthField()), 200);
    // Pixels stay when the resolution changes.
    d.DpiField().SetValue(200);
    EXPECT_EQ(d.GetPixelValue(d.WidthField()), 200);
    // In millimetres the pixel size follows the resolution.
    d.UnitList().SelectEntryPos(0);
    d.UnitSelectHdl(nullptr);
    // The field counts in tenths of a millimetre, so 25.4 mm reads as 254.
    EXPECT_EQ(d.WidthField().GetValue(), 254) << "200 pixels at 200 dpi: 25.4 mm";
    d.DpiField().SetValue(400);
    // The length of 25.4 mm, one inch, stays fixed now, so 400 dpi makes it 400 pixels, and the 2
    // to 1 ratio gives a height of 200.
    EXPECT_EQ(d.GetPixelValue(d.WidthField()), 400);
    EXPECT_EQ(d.GetExportSize(), SV::T_SIZE<int32_t>(400, 200)) << "the height follows";
    // Width edited: the height keeps the ratio.
    d.UnitList().SelectEntryPos(3);
    d.UnitSelectHdl(nullptr);
    d.WidthField().SetValue(100);
    EXPECT_EQ(d.GetExportSize(), SV::T_SIZE<int32_t>(100, 50));
    // Overlays switch to the slot with their extent.
    d.OverlaysBox().Check(true);
    d.ClickHdl(&d.OverlaysBox());
    EXPECT_EQ(d.GetAreaIndex(), 2);
    // The slot brings its own 300 by 150; the width of 100 typed before belongs to the slot that
    // was left.
    EXPECT_EQ(d.GetExportSize(), SV::T_SIZE<int32_t>(300, 150));
    // One export pixel per image pixel of 0.1 mm: 254 dpi.
    d.OriginalSettingsHdl(nullptr);
    EXPECT_EQ(d.GetParameter().GetDpi(), 254);
    EXPECT_EQ(d.GetParameter().GetUnit(), 0);
    EXPECT_EQ(d.GetExportSize(), SV::T_SIZE<int32_t>(300, 150));
    // The bar widens the bitmap by 0.35 inch.
    d.GrayscaleBox().Check(true);
    d.ClickHdl(&d.GrayscaleBox());
    // At 254 dpi 0.35 inch is 88.9 pixels, rounded to 89 and added to both sides: 300 + 89 = 389
    // and 150 + 89 = 239.
    EXPECT_EQ(d.GetExportSize(), SV::T_SIZE<int32_t>(389, 239));
}

TEST(DIBExportParameterTest, BarsFollowTheResolution)
{
    DIBExportParameter p;
    EXPECT_EQ(p.GetDpi(), 100);
    EXPECT_EQ(p.GetBarWidthPixel(), 0);
    EXPECT_TRUE(p.DoPaintOverlays()) << "overlays on by default";
    p.SetGradBars(true);
    // 0.35 inch at 100 dpi is 35 pixels. The value is worked out from the current resolution, so
    // it becomes 105 once the dpi is set to 300.
    EXPECT_EQ(p.GetBarWidthPixel(), 35);
    EXPECT_EQ(p.GetBarHeightPixel(), 35);
    p.SetDpi(300);
    EXPECT_EQ(p.GetBarWidthPixel(), 105);
    // The grey-scale bar is switched off first to show the scale bar's share alone: it adds height
    // but no width.
    p.SetGradBars(false);
    p.SetScaleBar(true);
    EXPECT_EQ(p.GetBarWidthPixel(), 0);
    EXPECT_EQ(p.GetBarHeightPixel(), 105);
}

} // namespace
} // namespace greyimagetest
