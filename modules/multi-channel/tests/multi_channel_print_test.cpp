// Printing and exporting a multi-channel evaluation: pages collected for
// the "PDF File" printer and read back with pdfinfo, pdfimages and
// pdftotext, and bitmaps exported through the export dialog and read with
// Pillow.
#include "modules/multi-channel/tests/multi_channel_fixture.h"

#include "base/geometry/d_rectangle.h"
#include "gui/print_job.h"
#include "image/output/export/dlg_dib_export.h"
#include "modules/multi-channel/multi_gray_scale_image_export.h"
#include "modules/multi-channel/multi_gray_scale_image_print.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace multichanneltest {
namespace {

// One row of the pdfimages list. Width and height are the pixels stored in the PDF, not the size
// on paper, and the colour is the word of the tool's colour column, such as "rgb".
struct PdfImage
{
    int page = 0, width = 0, height = 0;
    std::string color;
};

// Reads the pictures of a PDF from the table pdfimages prints. The heading and the dashed rule
// under it do not start with a number, so sscanf converts less than six fields and the row is
// dropped. Rows of another type, such as soft masks, are dropped too. Without readable output the
// result is empty.
std::vector<PdfImage> PdfImages(const std::string& file)
{
    const std::string out =
        VexaTest::RunProgram({"pdfimages", "-list", file}, {.keepErrors = false}).output;
    std::vector<PdfImage> images;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        PdfImage i;
        int num = 0;
        // The width 31 in the format leaves room for the terminating zero in these 32 bytes.
        char type[32] = {}, color[32] = {};
        if (std::sscanf(line.c_str(), "%d %d %31s %d %d %31s", &i.page, &num, type, &i.width,
                        &i.height, color) == 6 &&
            std::string(type) == "image") {
            i.color = color;
            images.push_back(i);
        }
    }
    return images;
}

// Number of pages by pdfinfo, or -1 when its output has no "Pages:" entry, so that a failed run
// differs from a count of 0.
int PdfPageCount(const std::string& file)
{
    const std::string out = VexaTest::RunProgram({"pdfinfo", file}, {.keepErrors = false}).output;
    const size_t at = out.find("Pages:");
    // 6 is the length of "Pages:"; atoi skips the blanks that follow, so "Pages:   3" gives 3.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// The text of the whole PDF, written to standard output because of the "-". pdftotext ends a page
// with a form feed, which lets a test work out the page a word is on.
std::string PdfText(const std::string& file)
{
    return VexaTest::RunProgram({"pdftotext", "-layout", file, "-"}, {.keepErrors = false}).output;
}

// Adds a PDF printer and a print job to the fixture. A test composes an evaluation, sets the
// parameters, has the document collect its items into the job's print list, and then either
// inspects the items or prints them and reads the file back.
class MultiChannelPrintTest : public MultiChannelTest
{
protected:
    MultiChannelPrintTest()
    {
        SV::TestSupport::EnsureApplication();
        pdf = dir / "print.pdf";
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrinterResolution(300);
        printer->SetPrintFile(SV::String(pdf.c_str()));
        NewJob();
    }

    // Starts over with an empty print list on the same printer and output file. A test that
    // collects more than once calls this in between, so that items of the previous collection are
    // not counted again.
    void NewJob()
    {
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Multi");
        SV::T_RECTANGLE<short> spaces[2];
        // The margins are adjusted once per orientation, with the printer already switched to it.
        // Index 0 is portrait and 1 landscape, the order in which InitJob receives them below.
        for (int landscape = 0; landscape < 2; ++landscape) {
            printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE
                                              : SV::ORIENTATION_PORTRAIT);
            spaces[landscape] = job->AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        }
        // The loop leaves the printer in landscape; the tests print portrait.
        printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
        job->InitJob(spaces[0], spaces[1]);
    }

    // The image alone, fitted to the page, with or without bars.
    static void ImageOnly(ImagePrintParameter& p, bool bars)
    {
        // The flag for printing the comment is not touched here; a test that depends on it sets it
        // itself.
        p.SetPrintParameter(false);
        p.SetPrintImage(true);
        p.SetNewPage(false);
        p.SetLandscape(false);
        p.SetDoAutoSize(true);
        p.SetPrintOverlays(false);
        p.SetPrintGradBars(bars);
        p.SetPrintScaleBars(false);
        p.SetSelectedArea(false);
        p.SetShowOverexposed(false);
    }

    // The collected items of one class, in print list order; classes derived from Item match too.
    // The pointers are borrowed from the list, so the caller does not delete them.
    template <class Item> std::vector<Item*> Items() const
    {
        std::vector<Item*> found;
        for (XPrintItem* item : job->GetPrintList().GetItems())
            if (auto* i = dynamic_cast<Item*>(item)) found.push_back(i);
        return found;
    }

    // Entry i of the vector goes to channel i. Channels beyond the end of the vector keep their
    // state, and the index is passed on unchecked, so give no more entries than there are
    // channels. The parameter is a local copy: the change takes effect when it is written back.
    void SetVisible(XData* data, std::vector<bool> visible)
    {
        MultiGrayScaleImageDocData* part = Part(data);
        for (uint32_t i = 0; i < visible.size(); ++i) {
            MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(i);
            p.SetIsVisible(visible[i]);
            part->SetChannelParameter(i, p);
        }
    }
    // Changes the view mode and keeps the other common settings by reading, changing and writing
    // back the whole set. The tests use mode 1 for the tiled view.
    void SetViewMode(XData* data, short mode)
    {
        MultiGrayScaleImage::CommonParameter c = Part(data)->GetCommonParameter();
        c.SetViewMode(mode);
        Part(data)->SetCommonParameter(c);
    }

    std::string pdf;
    // Declared before the job, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the job goes first.
    std::unique_ptr<SV::Printer> printer;
    std::unique_ptr<XPrintJob> job;
};

// Tells whether the PDF can be read back. pdfinfo is not looked up on its own, as it belongs to
// the same poppler-utils package.
bool HavePoppler()
{
    return !VexaTest::FindProgram("pdfimages").empty() &&
           !VexaTest::FindProgram("pdftotext").empty();
}

TEST_F(MultiChannelPrintTest, TheOverlaidViewPrintsOneColourPictureWithABarPerVisibleChannel)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // Two of three channels stay visible, which is where the expected two bars come from, both in
    // the item and in the PDF.
    SetVisible(data, {true, false, true});
    ImageOnly(doc->GetDefaultPrintParameter(), true);
    // Switched off on purpose: the item must still have it on, and the document's own parameter
    // must still have it off, which shows that the collection worked on a copy.
    doc->GetDefaultPrintParameter().SetPrintComment(false);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    const auto items = Items<MultiGrayScaleImagePrintItem>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetColorBarsCount(), 2);
    EXPECT_TRUE(items[0]->GetParameter().GetPrintComment()) << "the copy prints the comment";
    EXPECT_TRUE(Items<SingleChannelPrintItem>().empty());
    EXPECT_FALSE(doc->GetDefaultPrintParameter().GetPrintComment())
        << "the document's own settings are left as they were";
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    int pictures = 0, bars = 0;
    for (const PdfImage& i : PdfImages(pdf)) {
        // A colour bar is stored as a picture one pixel wide and 256 high. Whatever has another
        // size is counted as part of the image itself.
        if (i.width == 1 && i.height == 256) {
            ++bars;
            continue;
        }
        EXPECT_EQ(i.color, "rgb") << i.width << " x " << i.height;
        // The image may be enlarged, but by a whole factor: a width of 400 leaves 0, while 410
        // would leave 10 and fail.
        EXPECT_EQ(i.width % 40, 0) << "whole steps of the 40 pixels: " << i.width;
        ++pictures;
    }
    // A lower bound, so the test also accepts an image stored in several pieces.
    EXPECT_GE(pictures, 1);
    EXPECT_EQ(bars, 2) << "one bar for each visible channel";
}

// Bars are asked for, but no channel is visible to have one. The page item is still collected,
// with a bar count of 0.
TEST_F(MultiChannelPrintTest, AllChannelsHiddenReserveNoBars)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    SetVisible(data, {false, false, false});
    ImageOnly(doc->GetDefaultPrintParameter(), true);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    const auto items = Items<MultiGrayScaleImagePrintItem>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetColorBarsCount(), 0);
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    // The checks up to here need no outside program, so without poppler the test ends as passed
    // and is not skipped.
    if (!HavePoppler()) return;
    for (const PdfImage& i : PdfImages(pdf))
        EXPECT_FALSE(i.width == 1 && i.height == 256) << "no bar is drawn";
}

TEST_F(MultiChannelPrintTest, ATiledViewPrintsEveryChannelOnItsOwnPage)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // In this mode the collection yields one SingleChannelPrintItem per channel, where the
    // overlaid view yields a single item for all of them.
    SetViewMode(data, 1);
    SetVisible(data, {true, false, true}); // hidden ones are printed too
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    ImageOnly(p, false);
    // Turned on again after ImageOnly has turned it off; the search below looks for the channel
    // titles in the printed text.
    p.SetPrintParameter(true);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    const auto channels = Items<SingleChannelPrintItem>();
    ASSERT_EQ(channels.size(), 3u);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(channels[size_t(i)]->GetChannelIndex(), i);
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    const int pages = PdfPageCount(pdf);
    // A lower bound, as the text may need further pages besides those with the pictures.
    EXPECT_GE(pages, 3);
    // Each channel's block starts on a page of its own, in channel order.
    const std::string text = PdfText(pdf);
    int last = -1;
    for (const char* title : {"Channel 1", "Channel 2", "Channel 3"}) {
        const size_t at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title << "\n" << text;
        // The form feeds before the title give its page, counted from 0: a title after two of them
        // is on page 2. Starting from -1, the strict comparison accepts page 0 for the first
        // channel and then demands a later page for each following one.
        const int page = int(std::count(text.begin(), text.begin() + long(at), '\f'));
        EXPECT_GT(page, last) << title;
        last = page;
    }
    std::set<int> picturePages;
    // A set of page numbers, so a picture stored in several pieces on one page counts once.
    for (const PdfImage& i : PdfImages(pdf))
        if (!(i.width == 1 && i.height == 256)) picturePages.insert(i.page);
    EXPECT_EQ(picturePages.size(), 3u) << "each channel's picture on a page of its own";
}

TEST_F(MultiChannelPrintTest, TheProtocolUsesTheEvaluationsSettings)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // The two parameter sets are made to disagree: the document's defaults print the image, the
    // evaluation's own do not. What is collected then shows which set was used: nothing for the
    // protocol, one item for the preview.
    ImageOnly(doc->GetDefaultPrintParameter(), false);
    ImagePrintParameter& theirs = Part(data)->GetPrintParameter();
    ImageOnly(theirs, false);
    theirs.SetPrintImage(false);
    // The result is true although nothing was collected; an empty list is not an error.
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PROTOCOL_PRINT));
    EXPECT_TRUE(job->GetPrintList().GetItems().empty());
    NewJob();
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PREVIEW));
    EXPECT_EQ(Items<MultiGrayScaleImagePrintItem>().size(), 1u);
    // An evaluation without channels prints nothing.
    XData empty(&app, 1, false);
    (void)app.CreateMissingDocData(empty);
    NewJob();
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), empty, COLLECT_PRINT));
    EXPECT_TRUE(job->GetPrintList().GetItems().empty());
}

TEST_F(MultiChannelPrintTest, AChannelsPrintedAreaIsCutToItsImage)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(1);
    // With this offset the view's left edge of the channel is 0 - 10 = -10 and its top edge 0 + 5
    // = 5.
    p.SetDataOffset(SV::T_POINT<int32_t>(10, -5));
    part->SetChannelParameter(1, p);
    // Channel pixel q shows at view point q - offset: the 40 x 30 image of
    // channel 1 covers the view's (-10, 5) to (29, 34).
    using LRect = SV::T_RECTANGLE<int32_t>;
    // The result is the overlap, corners included: left is the larger of -4 and -10, top the
    // larger of -4 and 5, right the smaller of 43 and 29, bottom the smaller of 33 and 34.
    EXPECT_TRUE(SingleChannelPageCollector::ClipToChannel(*part, 1, LRect(-4, -4, 43, 33)) ==
                LRect(-4, 5, 29, 33));
    // Channel 0 has no offset, so the four extra pixels on every side of the area are cut off.
    EXPECT_TRUE(SingleChannelPageCollector::ClipToChannel(*part, 0, LRect(-4, -4, 43, 33)) ==
                LRect(0, 0, 39, 29));
}

// ---------------------------------------------------------------- export

class MultiChannelExportTest : public MultiChannelPrintTest
{
protected:
    // Runs a Python script with sys and Pillow's Image already imported and returns what it
    // prints. The arguments arrive from sys.argv[1] on; several files are given in one string,
    // parted by a blank.
    std::string Pillow(const std::string& script, const std::string& args)
    {
        return imagetest::Python(dir, "import sys\nfrom PIL import Image\n" + script, args);
    }
    // Exports through the dialog, pressing OK with what it shows; the
    // dialog's original width and height are noted.
    bool Export(XData* data, const std::string& file, const char* format = "Windows Bitmap")
    {
        // OK is pressed on whatever dialog comes up, but the title is kept for the export dialog
        // alone.
        onDialog = [this](SV::ModalDialog& d) {
            if (auto* e = dynamic_cast<DlgDIBExport*>(&d)) {
                shownTitle = d.GetText().StdString();
                (void)e;
            }
            d.PressButton(SV::RSC_OKBUTTON, 1);
        };
        const bool ok = doc->ExportDoc(*data, S(file), SV::String(format));
        // Without a handler the fixture closes later dialogs with 0, so this one must not outlive
        // the export.
        onDialog = nullptr;
        return ok;
    }
    std::string shownTitle;
};

// Channel 0 (green, visible) saturated at three pixels, channel 1 (red,
// hidden) at another: the marks of the over-exposed option.
class MultiChannelOverexposedTest : public MultiChannelExportTest
{
protected:
    // Pairs of x and y inside the 40 x 30 image. Read row by row they come in the order 20,3 then
    // 5,7 then 33,25.
    static constexpr int kSaturated[3][2] = {{5, 7}, {20, 3}, {33, 25}};

    // Composes the two channels, gives them fixed colours and visibility, and turns on the
    // over-exposed display for both. Returns null when the composition failed.
    XData* Saturated()
    {
        const auto level = [](int ch, int x, int y) {
            for (const auto& p : kSaturated)
                if (ch == 0 && x == p[0] && y == p[1]) return 65535;
            // Saturated in the hidden channel alone, so a mark at this place would mean that
            // hidden channels are counted.
            if (ch == 1 && x == 10 && y == 10) return 65535;
            // Stays far below 65535: the highest value is 39 * 500 + 29 * 300 + 77 = 28277, so no
            // pixel is saturated by accident.
            return (x * 500 + y * 300 + ch * 77) % 60000;
        };
        XData* data =
            Compose({WriteLevels("s0.tif", 40, 30, [&](int x, int y) { return level(0, x, y); }),
                     WriteLevels("s1.tif", 40, 30, [&](int x, int y) { return level(1, x, y); })});
        if (!data) return nullptr;
        MultiGrayScaleImageDocData* part = Part(data);
        const SV::Color colors[2] = {SV::Color(0, 65535, 0), SV::Color(65535, 0, 0)};
        for (uint32_t i = 0; i < 2; ++i) {
            MultiGrayScaleImage::ChannelParameter p = part->GetChannelParameter(i);
            p.SetColor(colors[i]);
            p.SetIsVisible(i == 0);
            part->SetChannelParameter(i, p);
            // Set for the hidden channel as well, so that its visibility is the one thing that
            // keeps its pixel unmarked.
            ImageDisplayData d = part->GetChannelDisplayData(i);
            d.SetShowOverExposed(true);
            part->SetChannelDisplayData(i, d);
        }
        return data;
    }
    void ShowInDisplay(XData* data, bool show)
    {
        for (uint32_t i = 0; i < 2; ++i) {
            ImageDisplayData d = Part(data)->GetChannelDisplayData(i);
            d.SetShowOverExposed(show);
            Part(data)->SetChannelDisplayData(i, d);
        }
    }
    void SetInverted(XData* data, bool inverted)
    {
        MultiGrayScaleImage::CommonParameter c = Part(data)->GetCommonParameter();
        c.SetInvertedDisplay(inverted);
        Part(data)->SetCommonParameter(c);
    }
    // A mark is magenta. Colour components have 16 bits and the upper eight are compared, so 65535
    // and 65280 both count as 255.
    static bool IsMark(const SV::Color& c)
    {
        return c.GetRed() >> 8 == 255 && c.GetGreen() >> 8 == 0 && c.GetBlue() >> 8 == 255;
    }
};

TEST_F(MultiChannelOverexposedTest, PrintedPicturesMarkSaturatedPixelsWhenThePrintAsksForIt)
{
    XData* data = Saturated();
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    // Both rectangles include their corners and have the same size, and the scale is 1:1, so image
    // pixel (x, y) is bitmap pixel (x, y).
    const SV::T_RECTANGLE<int32_t> raw(0, 0, 39, 29);
    const SV::T_RECTANGLE<short> device(0, 0, 39, 29);
    struct Case
    {
        // composed selects the item for the overlaid picture, otherwise the item for channel 0
        // alone is built. print is the option of the print parameters, display the flag in the
        // channels' display data.
        bool composed, print, display, inverted;
    } cases[] = {
        {true, true, true, false},   {true, false, true, false}, {true, true, false, false},
        {true, true, true, true},    {false, true, true, false}, {false, false, true, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "composed " << c.composed << " print " << c.print << " display "
                     << c.display << " inverted " << c.inverted);
        ShowInDisplay(data, c.display);
        SetInverted(data, c.inverted);
        ImagePrintParameter p;
        ImageOnly(p, false);
        p.SetShowOverexposed(c.print);
        SV::Bitmap bitmap;
        if (c.composed) {
            MultiGrayScaleImagePrintItem item(*part, p);
            // The bitmap is built directly from the item, without a job or a page; the item is
            // prepared first, as in the branch below.
            item.PreparePrint();
            bitmap = item.BuildBitmap(raw, device, 0, SV::Fraction(1, 1));
        } else {
            SingleChannelPrintItem item(*part, 0, p);
            item.PreparePrint();
            bitmap = item.BuildBitmap(raw, device, 0, SV::Fraction(1, 1));
        }
        ASSERT_EQ(bitmap.GetSizePixel().Width(), 40);
        int marks = 0;
        for (short y = 0; y < 30; ++y)
            for (short x = 0; x < 40; ++x)
                if (IsMark(bitmap.GetPixelColor(x, y))) ++marks;
        // Both switches are needed: with the print option on and the display flag off, or the
        // other way round, no mark is expected.
        const bool expect = c.print && c.display;
        EXPECT_EQ(marks, expect ? 3 : 0) << "the hidden channel's saturated pixel is no mark";
        // The count alone would also accept three marks in wrong places.
        for (const auto& s : kSaturated)
            EXPECT_EQ(IsMark(bitmap.GetPixelColor(short(s[0]), short(s[1]))), expect)
                << s[0] << ", " << s[1];
    }
    SetInverted(data, false);
}

TEST_F(MultiChannelExportTest, TheBitmapHoldsTheVisibleChannelsInTheirColours)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    // Red (channel 1) alone: no green or blue anywhere, red that varies.
    SetVisible(data, {false, true, false});
    const std::string red = dir / "red.bmp";
    ASSERT_TRUE(Export(data, red));
    EXPECT_EQ(shownTitle, "Image Export Options");
    // Prints the size, the highest red, green and blue, and the number of different red values. A
    // highest value of 0 proves that a component is missing from the whole picture.
    const std::string check =
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "px = list(im.getdata())\n"
        "print(im.size[0], im.size[1], max(p[0] for p in px), max(p[1] for p in px),\n"
        "      max(p[2] for p in px), len(set(p[0] for p in px)))\n";
    int w = 0, h = 0, r = 0, g = 0, b = 0, levels = 0;
    std::string out = Pillow(check, red);
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d %d %d %d", &w, &h, &r, &g, &b, &levels), 6) << out;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_GT(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // Tells a real picture from an evenly red area, which would have a single level.
    EXPECT_GT(levels, 10);
    // Green and blue together: no red.
    SetVisible(data, {true, false, true});
    const std::string cyan = dir / "gb.bmp";
    ASSERT_TRUE(Export(data, cyan));
    out = Pillow(check, cyan);
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d %d %d %d", &w, &h, &r, &g, &b, &levels), 6) << out;
    EXPECT_EQ(r, 0);
    EXPECT_GT(g, 0);
    EXPECT_GT(b, 0);
}

// Regression: a GIF of a colour composite failed ("Bad format of file") and
// wrote nothing; only grey pictures have the 256 colours a GIF holds. The
// composite gets a colour table of its own: Pillow reads the GIF with the
// bitmap's colours, each channel within a few levels.
TEST_F(MultiChannelExportTest, AColourCompositeIsWrittenAsGif)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    struct Case
    {
        std::vector<bool> visible;
        int tolerance; // 0: every colour kept exactly
    } cases[] = {{{false, true, false}, 0}, {{true, true, true}, 16}};
    // One channel in one colour has at most 256 shades, which fit a GIF's table exactly. Three
    // channels together give more colours than that, so a difference of up to 16 per component is
    // allowed.
    for (const Case& c : cases) {
        SetVisible(data, c.visible);
        const std::string bmp = dir / "composite.bmp", gif = dir / "composite.gif";
        // The bitmap is the reference that the GIF is compared with, so both are exported with the
        // same visible channels.
        ASSERT_TRUE(Export(data, bmp));
        // Messages from earlier steps must not be blamed on the GIF export.
        messages.clear();
        ASSERT_TRUE(Export(data, gif, "CompuServe GIF"));
        // The first message is read when the check fails, and then the list is not empty.
        EXPECT_TRUE(messages.empty()) << messages.front();
        // Converting to int before subtracting matters: in 8 bits, 10 - 20 would wrap to 246
        // instead of giving -10. The script prints the largest difference over all pixels and
        // components, then the number of colours in the bitmap.
        const std::string out =
            Pillow("import numpy\n"
                   "g = Image.open(sys.argv[1])\n"
                   "a = numpy.asarray(g.convert('RGB')).astype(int)\n"
                   "b = numpy.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)\n"
                   "print(g.format, g.size[0], g.size[1], int(numpy.abs(a - b).max()),\n"
                   "      len(set(map(tuple, b.reshape(-1, 3)))))\n",
                   gif + " " + bmp);
        char format[16] = {};
        int w = 0, h = 0, diff = -1, colours = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%15s %d %d %d %d", format, &w, &h, &diff, &colours), 5)
            << out;
        EXPECT_STREQ(format, "GIF");
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        if (c.tolerance == 0) {
            EXPECT_LE(colours, 256);
        } else {
            EXPECT_GT(colours, 256) << "a picture of more colours than a GIF holds";
        }
        EXPECT_LE(diff, c.tolerance) << out;
    }
}

TEST_F(MultiChannelExportTest, ATurnedViewExportsTurned)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    MultiGrayScaleImageDocData* part = Part(data);
    part->GetOutput().SetRotOp(2);
    // Makes sure the turn has reached the document part before the export is judged by it.
    ASSERT_NE(part->GetRotOp() & 2, 0);
    const std::string file = dir / "turned.bmp";
    ASSERT_TRUE(Export(data, file));
    const std::string out = Pillow("print(*Image.open(sys.argv[1]).size)\n", file);
    // Width and height have changed places from 40 x 30. Five characters are compared because the
    // output ends with a line break.
    EXPECT_EQ(out.substr(0, 5), "30 40") << out;
}

TEST_F(MultiChannelExportTest, TheDialogStartsWithTheDefaultsAndTheDocumentKeepsTheChoice)
{
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    DIBExportParameter& kept = doc->GetDefaultDIBExportParameter();
    // Both values differ from those the dialog is expected to show, 100 dpi with overlays, so the
    // test would notice if the dialog started from the kept settings.
    kept.SetDpi(300);
    kept.SetWithOverlays(false);
    short shownDpi = 0;
    bool shownOverlays = false;
    onDialog = [&](SV::ModalDialog& d) {
        auto* e = dynamic_cast<DlgDIBExport*>(&d);
        ASSERT_NE(e, nullptr);
        DIBExportParameter shown;
        e->GetData(shown, nullptr);
        shownDpi = shown.GetDpi();
        shownOverlays = shown.GetWithOverlays();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    ASSERT_TRUE(doc->ExportDoc(*data, S(dir / "d.bmp"), SV::String("Windows Bitmap")));
    EXPECT_EQ(shownDpi, 100);
    EXPECT_TRUE(shownOverlays);
    // kept is a reference into the document, so it shows what the export with OK has stored there.
    EXPECT_EQ(kept.GetDpi(), 100) << "the document takes the export's settings";
    // Cancel writes nothing.
    onDialog = [](SV::ModalDialog& d) { d.EndDialog(0); };
    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "none.bmp"), SV::String("Windows Bitmap")));
    EXPECT_FALSE(Exists(dir / "none.bmp"));
}

TEST_F(MultiChannelExportTest, CopyContentNeedsAMultiChannelEvaluation)
{
    // The three stages run from no current evaluation, through one without a multi-channel part,
    // to a composed one. The first two return 0, the last returns 1.
    app.ActivateData(nullptr);
    EXPECT_EQ(doc->EditCopyContent(nullptr), 0) << "no current evaluation";
    XData plain(&app, 1, false);
    app.ActivateData(&plain);
    EXPECT_EQ(doc->EditCopyContent(nullptr), 0) << "no multi-channel part";
    XData* data = Compose(WriteThree());
    ASSERT_NE(data, nullptr);
    app.ActivateData(data);
    int shown = 0;
    // The dialog is cancelled, yet the command still returns 1: the result says that it was
    // handled, not that something was copied.
    onDialog = [&](SV::ModalDialog& d) {
        ++shown;
        d.EndDialog(0);
    };
    EXPECT_EQ(doc->EditCopyContent(nullptr), 1) << "handled, whatever the copy's result";
    EXPECT_EQ(shown, 1) << "the export dialog was asked";
    // Leaves no current evaluation behind before the fixture's destructor deletes the evaluations.
    app.ActivateData(nullptr);
}

// The export's "overexposed" option marks the saturated pixels of the
// visible channels whose display marks them; Pillow finds the marks.
TEST_F(MultiChannelOverexposedTest, TheExportMarksSaturatedPixelsWithTheOverexposedOption)
{
    XData* data = Saturated();
    ASSERT_NE(data, nullptr);
    // Prints the size and then the position of each purely magenta pixel, row by row, which is why
    // 20,3 comes before 5,7 in the expected text.
    const std::string marks =
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "w, h = im.size\n"
        "px = im.load()\n"
        "print(w, h, ' '.join('%d,%d' % (x, y) for y in range(h) for x in range(w)\n"
        "                     if px[x, y] == (255, 0, 255)))\n";
    struct Case
    {
        bool option, display;
        short rotOp;
        const char* expect;
    } cases[] = {
        {true, true, 0, "40 30 20,3 5,7 33,25"},
        {false, true, 0, "40 30"},
        {true, false, 0, "40 30"},
        {true, true, 2, nullptr}, // turned: three marks in a 30 x 40 picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "option " << c.option << " display " << c.display << " turn " << c.rotOp);
        ShowInDisplay(data, c.display);
        // Set in every round, so that no case inherits the turn of the one before.
        Part(data)->GetOutput().SetRotOp(c.rotOp);
        onDialog = [&](SV::ModalDialog& d) {
            if (auto* e = dynamic_cast<DlgDIBExport*>(&d)) {
                DIBExportParameter shown;
                // The dialog's present settings are read, one option is changed and the whole set
                // is put back before OK, so the other options stay as the dialog offered them.
                e->GetData(shown, nullptr);
                shown.SetWithOverexposed(c.option);
                e->SetData(shown);
            }
            d.PressButton(SV::RSC_OKBUTTON, 1);
        };
        // The distance from the start of the array is the case number, giving marks0.bmp to
        // marks3.bmp. A file of its own per case keeps an earlier picture from being read in place
        // of a new one.
        const std::string file = dir / ("marks" + std::to_string(&c - cases) + ".bmp");
        ASSERT_TRUE(doc->ExportDoc(*data, S(file), SV::String("Windows Bitmap")));
        onDialog = nullptr;
        std::string out = Pillow(marks, file);
        // Without marks the script's output ends in a blank after the height, which would not
        // match "40 30".
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        if (c.expect) {
            EXPECT_EQ(out, c.expect);
        } else {
            EXPECT_EQ(out.substr(0, 5), "30 40") << out;
            // Each position contains one comma, so three commas mean three marks, wherever the
            // turn has moved them.
            EXPECT_EQ(std::count(out.begin(), out.end(), ','), 3) << out;
        }
    }
    Part(data)->GetOutput().SetRotOp(0);
}

} // namespace
} // namespace multichanneltest
