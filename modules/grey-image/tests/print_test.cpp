// Printing a grey image evaluation: the pages the document collects go to
// the "PDF File" printer at 600 dpi and are read back with pdfinfo,
// pdfimages and pdftotext; the settings a print, preview and protocol use.

#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/geometry/d_rectangle.h"
#include "base/x_unit.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/test_app.h"
#include "gui/print_job.h"
#include "modules/grey-image/image_doc_print.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace greyimagetest;

namespace {

// One row of pdfimages -list.
struct PdfImage
{
    // Counts from 1, as pdfimages prints it, so the first page is 1 here while a print item's
    // GetPageNo counts from 0.
    int page = 0;
    int width = 0;
    int height = 0;
    // Resolution of the bitmap at the size it is placed on the page, so width / xppi * 25.4 is the
    // printed width in millimetres: 1000 / 254 * 25.4 = 100.
    double xppi = 0.0;
    double yppi = 0.0;
};

// Runs pdfimages and keeps the rows that parse completely and are of type "image"; the heading
// lines and masks drop out. Without a matching row the result is empty, so callers assert that it
// is not before they loop over it, or their checks would pass without checking anything.
std::vector<PdfImage> PdfImages(const std::string& file)
{
    const std::string out =
        VexaTest::RunProgram({"pdfimages", "-list", file}, {.keepErrors = false}).output;
    std::vector<PdfImage> images;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Made anew for each line, so values from a row that parsed only in part cannot reach the
        // next one.
        PdfImage i;
        char type[32] = {};
        int num = 0;
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
        char color[32], enc[32], interp[32];
        int comp = 0, bpc = 0, object = 0, id = 0;
        // The header fails at the first %d. Each %31s leaves room for the terminating zero in its
        // 32 characters, and type is compared only once all 14 columns were read, so the buffers
        // left unset by a short row are never looked at.
        if (std::sscanf(line.c_str(), "%d %d %31s %d %d %31s %d %d %31s %31s %d %d %lf %lf",
                        &i.page, &num, type, &i.width, &i.height, color, &comp, &bpc, enc, interp,
                        &object, &id, &i.xppi, &i.yppi) == 14 &&
            std::string(type) == "image")
            images.push_back(i);
    }
    return images;
}

// "Page size: 595.276 x 841.89 pts (A4)" as width and height in points.
bool PdfPageSize(const std::string& file, double& w, double& h)
{
    const std::string out = VexaTest::RunProgram({"pdfinfo", file}, {.keepErrors = false}).output;
    const size_t at = out.find("Page size:");
    // Without the line the result is false and w and h stay as they were; when only the width can
    // be read the result is false too, but w has been written.
    return at != std::string::npos &&
           std::sscanf(out.c_str() + at, "Page size: %lf x %lf", &w, &h) == 2;
}

// Gives -1 when pdfinfo prints no page count, for instance because it could not read the file, so
// a failed run cannot match an expected number of pages.
int PdfPageCount(const std::string& file)
{
    const std::string out = VexaTest::RunProgram({"pdfinfo", file}, {.keepErrors = false}).output;
    const size_t at = out.find("Pages:");
    // The 6 steps over "Pages:"; atoi skips the blanks that follow.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// The "-" sends the text to standard output instead of a file beside the PDF, and -layout keeps
// the words placed as on the page.
std::string PdfText(const std::string& file)
{
    return VexaTest::RunProgram({"pdftotext", "-layout", file, "-"}, {.keepErrors = false}).output;
}

// Gives each test a printer that writes into a PDF file and an empty job on it. A test opens an
// image, sets the print parameters, has the document collect its items into the job's list, checks
// their geometry there, and then prints and reads the file back.
class GreyPrintTest : public GreyImageTest
{
protected:
    GreyPrintTest()
    {
        SV::TestSupport::EnsureApplication();
        pdf = dir / "print.pdf";
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        // Set before NewJob, because the page spaces are measured in the printer's pixels; the
        // widths expected in the tests, such as 2362 and 472, hold for 600 dpi only.
        printer->SetPrinterResolution(600);
        printer->SetPrintFile(SV::String(pdf.c_str()));
        NewJob();
    }

    // Replaces the job by one with an empty list, so that a test can collect again without finding
    // the items of the pass before. An item taken from the earlier job must be fetched again
    // afterwards.
    void NewJob()
    {
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Grey");
        // Index 0 is the portrait space and index 1 the landscape one, the order in which InitJob
        // is given them.
        SV::T_RECTANGLE<short> spaces[2];
        for (int landscape = 0; landscape < 2; ++landscape) {
            printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE
                                              : SV::ORIENTATION_PORTRAIT);
            // Measured after the orientation is switched, since the printable space differs
            // between the two.
            spaces[landscape] = job->AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        }
        // The loop leaves the printer in landscape; the tests count on portrait pages.
        printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
        job->InitJob(spaces[0], spaces[1]);
    }

    // A width x height image opened as an evaluation, with a pixel size of
    // pixelMM millimetres (0: unknown).
    XData* OpenImage(uint32_t width, uint32_t height, double pixelMM)
    {
        // The parameter block test looks for this file name in the printed text, so the two must
        // change together.
        const std::string file = WriteTiff("plate.tif", width, height);
        XData* data = NewData();
        // EXPECT and a null return instead of ASSERT, which can only be used in functions
        // returning void. Callers therefore assert that the result is not null.
        EXPECT_TRUE(doc->LoadDoc(*data, S(file), SV::String()));
        doc->InitData(*data, INITDATA_NEW);
        ImageDocData* part = Part(data);
        EXPECT_NE(part, nullptr);
        if (!part) return nullptr;
        part->InitData(*data, INITDATA_NEW);
        // Set after InitData, so the given pixel size is the one that counts; with 0 the
        // resolution stays as loading left it.
        if (pixelMM > 0) part->SetViewResolution(ResUnit(XUNIT_MM, pixelMM, pixelMM));
        return data;
    }

    // Settings that print the image alone, portrait, at its physical size.
    static void ImageOnly(ImagePrintParameter& p)
    {
        // Switches off every extra, so tests call this first and then turn on what they are about;
        // called later it would undo their choices. Binning, centring and comment are not touched
        // here, as CollectPages sets those itself.
        p.SetPrintParameter(false);
        p.SetPrintImage(true);
        p.SetNewPage(false);
        p.SetLandscape(false);
        // With automatic size off and 100 percent, the pixel size alone decides the printed size:
        // 1000 pixels of 0.1 mm become 100 mm.
        p.SetDoAutoSize(false);
        p.SetMagnification(100.0);
        p.SetPrintOverlays(false);
        p.SetPrintGradBars(false);
        p.SetPrintScaleBars(false);
        p.SetSelectedArea(false);
        p.SetShowOverexposed(false);
    }

    // Finds the first image item in the current job, or null when there is none. The cast is
    // needed because the list also holds items of other kinds, such as text.
    ImageDocPrintItem* ImageItem() const
    {
        for (XPrintItem* item : job->GetPrintList().GetItems())
            if (auto* image = dynamic_cast<ImageDocPrintItem*>(item)) return image;
        return nullptr;
    }

    std::string pdf;
    std::unique_ptr<SV::Printer> printer;
    // Declared after the printer so that it is destroyed before it: the job is built on a raw
    // pointer to the printer.
    std::unique_ptr<XPrintJob> job;
};

} // namespace

TEST_F(GreyPrintTest, FixedSizePrintsTenthMillimetrePixelsAtTheirPhysicalSize)
{
    if (VexaTest::FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = OpenImage(1000, 500, 0.1);
    ASSERT_NE(data, nullptr);
    ImageOnly(doc->GetDefaultPrintParameter());
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ImageDocPrintItem* item = ImageItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), ImagePrintItem::ITEM_TYPE);
    EXPECT_EQ(item->GetDeviceResolution().Width(), 600);
    // 100 mm at 600 dpi.
    EXPECT_EQ(item->ImageDeviceRect().GetWidth(), 2362);
    // 500 pixels of 0.1 mm are 50 mm, and 50 / 25.4 * 600 = 1181.1 printer pixels.
    EXPECT_EQ(item->ImageDeviceRect().GetHeight(), 1181);
    // Print gives 0 on success. The PDF can only be read after this call.
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);

    EXPECT_EQ(PdfPageCount(pdf), 1);
    double pw = 0, ph = 0;
    ASSERT_TRUE(PdfPageSize(pdf, pw, ph));
    EXPECT_NEAR(pw, 595.3, 1.0) << "A4 portrait";
    EXPECT_NEAR(ph, 841.9, 1.0);
    const std::vector<PdfImage> images = PdfImages(pdf);
    ASSERT_FALSE(images.empty());
    // Printed in bands of the whole width; each band's pixels are image
    // pixels (no binning below one printer pixel), placed 100 mm wide.
    int rows = 0;
    for (const PdfImage& i : images) {
        EXPECT_EQ(i.page, 1);
        EXPECT_EQ(i.width, 1000);
        EXPECT_NEAR(i.xppi, 254.0, 2.0) << "1000 pixels over 100 mm";
        EXPECT_NEAR(1000.0 / i.xppi * 25.4, 100.0, 1.0);
        // Summed over the bands, because no single bitmap holds the whole image.
        rows += i.height;
    }
    EXPECT_GT(images.size(), 1u) << "the image goes out in bands";
    // At least, not exactly, 500: a row shared by two bands is counted in both.
    EXPECT_GE(rows, 500) << "the bands cover every row (they overlap by a row)";
}

TEST_F(GreyPrintTest, ParameterBlockAndFittedImageShareThePage)
{
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = OpenImage(400, 300, 0.0);
    ASSERT_NE(data, nullptr);
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    // Resets the document's own settings, which p refers to, so the four switches below must come
    // after it.
    ImageOnly(p);
    p.SetPrintParameter(true);
    p.SetDoAutoSize(true);
    p.SetPrintScaleBars(true);
    p.SetPrintGradBars(true);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    // The item is still read after printing, so the job must not be replaced before the end of
    // this test.
    ImageDocPrintItem* item = ImageItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Parameter"), std::string::npos) << text;
    EXPECT_NE(text.find("plate.tif"), std::string::npos) << "the evaluation's file\n" << text;
    // Fitted to the page, the bitmaps are scaled up by whole steps up to
    // the printer's pixels, never beyond them.
    const std::vector<PdfImage> images = PdfImages(pdf);
    ASSERT_FALSE(images.empty());
    int bars = 0;
    for (const PdfImage& i : images) {
        // Taken out first, as a width of 1 would fail the check for multiples of 400 below.
        if (i.width == 1 && i.height == 256) {
            ++bars; // the grey-scale bar: one column of the palette's levels
            continue;
        }
        // Whole steps give widths of 400, 800, 1200 and so on; a remainder would mean uneven
        // scaling.
        EXPECT_EQ(i.width % 400, 0) << i.width << " x " << i.height;
        EXPECT_LE(i.width, item->ImageDeviceRect().GetWidth());
    }
    EXPECT_EQ(bars, 1);
    // The fitted image lies within the page space and below the block.
    const SV::T_RECTANGLE<short> page = job->GetPageSpace(false);
    EXPECT_GE(item->ImageDeviceRect().Left(), page.Left());
    EXPECT_LE(item->ImageDeviceRect().Right(), page.Right());
    // Strictly below the top, since the parameter block comes first; an image alone could start at
    // the top itself.
    EXPECT_GT(item->ImageDeviceRect().Top(), page.Top());
}

TEST_F(GreyPrintTest, NothingToPrintAddsNothing)
{
    XData* data = OpenImage(40, 30, 0.0);
    ASSERT_NE(data, nullptr);
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    ImageOnly(p);
    p.SetPrintImage(false);
    // Having nothing to print is no failure: the result is true and the list stays empty. False is
    // what a refused question gives, as in the oversized test.
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    EXPECT_TRUE(job->GetPrintList().GetItems().empty());
    // An evaluation without image data prints nothing from the module.
    XData* empty = NewData();
    // Printing the image is on again, so only the missing image data can keep the list empty this
    // time.
    p.SetPrintImage(true);
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *empty, COLLECT_PRINT));
    EXPECT_TRUE(job->GetPrintList().GetItems().empty());
}

TEST_F(GreyPrintTest, PrintAndPreviewUseTheDocumentSettingsAndProtocolTheEvaluations)
{
    XData* data = OpenImage(40, 30, 0.0);
    ASSERT_NE(data, nullptr);
    ImagePrintParameter& mine = doc->GetDefaultPrintParameter();
    ImagePrintParameter& theirs = Part(data)->GetPrintParameter();
    // Both settings start out alike, so that the one difference made below tells which of them a
    // pass has used.
    ImageOnly(mine);
    ImageOnly(theirs);
    theirs.SetPrintImage(false); // the protocol prints nothing

    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PREVIEW));
    // CollectPages writes these flags into the settings it uses, so they show both which settings
    // were taken and for what kind of output.
    EXPECT_FALSE(mine.GetDoBinning()) << "the preview does not bin";
    EXPECT_TRUE(mine.GetCenterOversized());
    EXPECT_TRUE(mine.GetPrintComment());
    EXPECT_NE(ImageItem(), nullptr);

    NewJob();
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    // The preview left the flag off in the same object, so each pass has to set it and not rely on
    // its earlier value.
    EXPECT_TRUE(mine.GetDoBinning()) << "a print bins again";

    NewJob();
    // The document's settings would still print the image; an empty result therefore comes from
    // the evaluation's.
    EXPECT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PROTOCOL_PRINT));
    EXPECT_EQ(ImageItem(), nullptr) << "the protocol takes the evaluation's settings";
    EXPECT_TRUE(theirs.GetDoBinning());
}

TEST_F(GreyPrintTest, AnOversizedFixedSizeAsksAndDropsOrCutsTheImage)
{
    XData* data = OpenImage(3000, 200, 0.1); // 300 mm: wider than A4
    ASSERT_NE(data, nullptr);
    ImageOnly(doc->GetDefaultPrintParameter());
    // Keeps the text of the question and answers No, which has to end the collecting with false
    // and without an image item.
    answers.OnMessage([this](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_NO;
    });
    EXPECT_FALSE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Image Print Area is too large to fit on the page.\nYou should reduce "
                           "or adjust the Image Print Area.\n\nDo you want to continue?");
    EXPECT_EQ(ImageItem(), nullptr);

    // From here on the same question is answered Yes, and the image is cut to the page instead of
    // dropped.
    answers.OnMessage([this](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_YES;
    });
    NewJob();
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ImageDocPrintItem* item = ImageItem();
    ASSERT_NE(item, nullptr);
    const SV::T_RECTANGLE<short> page = job->GetPageSpace(false);
    // Uncut, 300 mm would be about 7087 printer pixels, while the whole width of A4, 210 mm, has
    // only about 4961.
    EXPECT_LE(item->ImageDeviceRect().GetWidth(), page.GetWidth());
    // Cut from the middle (CenterOversized), whole pixels at 0.1 mm.
    const SV::T_RECTANGLE<int32_t> cut = item->DataRect();
    EXPECT_LT(cut.GetWidth(), 3000);
    // The same amount goes on both sides: a cut 1900 pixels wide would start at (3000 - 1900) / 2
    // = 550. The tolerance of 1 allows for an odd remainder.
    EXPECT_NEAR(cut.Left(), (3000 - cut.GetWidth()) / 2, 1);
    // 200 rows are only 20 mm high and fit, so nothing is cut in this direction.
    EXPECT_EQ(cut.GetHeight(), 200);
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
}

TEST_F(GreyPrintTest, PrintPaletteMarksExposureOnlyWhenAsked)
{
    XData* data = OpenImage(40, 30, 0.0);
    ASSERT_NE(data, nullptr);
    ImagePrintParameter p;
    ImageOnly(p);
    // Built directly, without document or job, so PreparePrint has to be called by hand before the
    // palette is read.
    ImageDocPrintItem plain(*Part(data), p);
    plain.PreparePrint();
    const SV::Palette expected = Part(data)->GetDisplayData().BuildPalette(
        false, GrayScaleData::OverflowColor(), GrayScaleData::UnderflowColor());
    // Compared first, and fatally, so that the loop reads no entry the printed palette does not
    // have.
    ASSERT_EQ(plain.GetPalette().GetEntryCount(), expected.GetEntryCount());
    for (uint16_t i = 0; i < expected.GetEntryCount(); ++i)
        EXPECT_EQ(plain.GetPalette().GetColor(i), expected.GetColor(i)) << i;
    p.SetShowOverexposed(true);
    ImageDocPrintItem marked(*Part(data), p);
    marked.PreparePrint();
    bool overflow = false;
    // One entry in the overflow colour is enough; which levels are marked is left open.
    for (uint16_t i = 0; i < marked.GetPalette().GetEntryCount(); ++i)
        overflow = overflow || marked.GetPalette().GetColor(i) == GrayScaleData::OverflowColor();
    EXPECT_TRUE(overflow) << "the over-exposed levels are marked";
}

namespace {

// The publishing layout control of the module file, linked into the
// application: its annotations of the image print with it.
class AnnotatedPrintTest : public GreyPrintTest
{
protected:
    AnnotatedPrintTest()
    {
        XAppExtension* ext = nullptr;
        LinkExtensionModule((TestXApp::BinFolder() + "/vxout510.so").c_str(),
                            "Publishing Layout Control", nullptr, ext);
        // Stays null when the module cannot be linked. A constructor cannot use ASSERT, so each
        // test checks the pointer itself.
        control = ext;
        if (control) app.GetXCtlList()->Append(control);
    }

    XData* OpenAnnotated(uint32_t width, uint32_t height, double pixelMM)
    {
        XData* data = OpenImage(width, height, pixelMM);
        if (!data || !control) return data;
        // The control adds its own part to the evaluation and sets it up, which needs the image
        // opened first. Without the control the evaluation comes back with the image only.
        control->CreateMissingDocData(*data);
        control->InitData(*data, INITDATA_NEW);
        return data;
    }

    // An overlay taken into the annotations as if the user had drawn it.
    void Annotate(XData* data, OvrType type, const SV::T_RECTANGLE<int32_t>& rect)
    {
        // The rectangle is given before SetupAfterLoad, and the accept event then goes through the
        // image part's overlay manager, so the annotations learn of the overlay by the event and
        // not by a direct call.
        auto overlay = std::make_shared<RectangleArea>(type);
        overlay->SetRectangle(rect);
        overlay->SetupAfterLoad();
        OverlayEvent accept(overlay, OVREVT_ACCEPT, 0);
        Part(data)->GetOverlayManager().Call(1000, &accept, true);
    }

    XAppExtension* control = nullptr;
};

} // namespace

TEST_F(AnnotatedPrintTest, TheAnnotatedPrintAreaIsAllThatPrints)
{
    if (VexaTest::FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils missing";
    ASSERT_NE(control, nullptr);
    XData* data = OpenAnnotated(400, 300, 0.1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetDocData(1001), nullptr) << "the annotation part";
    // Corners are inclusive: 100 to 299 is 200 pixels wide and 50 to 199 is 150 high.
    Annotate(data, OVRTYPE_PRINT_AREA, SV::T_RECTANGLE<int32_t>(100, 50, 299, 199));
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    ImageOnly(p);
    p.SetSelectedArea(true);
    p.SetPrintOverlays(true);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ImageDocPrintItem* item = ImageItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->DataRect(), SV::T_RECTANGLE<int32_t>(100, 50, 299, 199));
    // 20 mm / 25.4 * 600 = 472.4 printer pixels; the full 400 pixels would give 945.
    EXPECT_EQ(item->ImageDeviceRect().GetWidth(), 472) << "200 pixels of 0.1 mm at 600 dpi";
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    const std::vector<PdfImage> images = PdfImages(pdf);
    ASSERT_FALSE(images.empty());
    for (const PdfImage& i : images) {
        EXPECT_GE(i.width, 200);
        EXPECT_LE(i.width, 202) << "the print area and a pixel of overlap";
    }

    // Without the print area chosen the whole image is laid out.
    NewJob();
    // p is the document's own settings object and outlives the job, so the choices made for the
    // first pass have to be taken back by hand.
    p.SetSelectedArea(false);
    p.SetPrintOverlays(false);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ASSERT_NE(ImageItem(), nullptr);
    EXPECT_EQ(ImageItem()->DataRect(), SV::T_RECTANGLE<int32_t>(0, 0, 399, 299));
}

TEST_F(AnnotatedPrintTest, AnnotationsBeyondTheImageWidenThePrintedArea)
{
    ASSERT_NE(control, nullptr);
    XData* data = OpenAnnotated(400, 300, 0.0);
    ASSERT_NE(data, nullptr);
    // Reaches 50 pixels to the left of the image and 40 above it, and overlaps its corner.
    Annotate(data, OVRTYPE_RECTANGLE_AREA, SV::T_RECTANGLE<int32_t>(-50, -40, 10, 10));
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    ImageOnly(p);
    p.SetDoAutoSize(true);
    p.SetPrintOverlays(true);
    ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
    ASSERT_NE(ImageItem(), nullptr);
    // The smallest rectangle around image and annotation, 450 x 340 pixels, while PrintArea below
    // stays with the image's own 400 x 300.
    EXPECT_EQ(ImageItem()->DataRect(), SV::T_RECTANGLE<int32_t>(-50, -40, 399, 299));
    EXPECT_EQ(ImageItem()->PrintArea(), SV::T_RECTANGLE<int32_t>(0, 0, 399, 299));
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(GreyPrintTest, LessThanHalfAPageLeftPutsTheFittedImageOnANewPage)
{
    if (VexaTest::FindProgram("pdfinfo").empty()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = OpenImage(300, 400, 0.0);
    ASSERT_NE(data, nullptr);
    XPrintList& list = job->GetPrintList();
    // The space of a whole page, used both to size the text before the image and to judge the
    // image's height afterwards.
    const SV::T_RECTANGLE<short> page = list.GetPageSpace(false);
    // Something before the image that takes three fifths of the page.
    list.AddItem(
        new TextPrintItem(SV::String("Before the image"), SV::Font(),
                          SV::T_RECTANGLE<short>(page.Left(), page.Top(), page.Right(),
                                                 short(page.Top() + page.GetHeight() * 3 / 5)),
                          false));
    ImagePrintParameter& p = doc->GetDefaultPrintParameter();
    ImageOnly(p);
    p.SetDoAutoSize(true);
    ASSERT_TRUE(doc->CollectPages(&list, *data, COLLECT_PRINT));
    ImageDocPrintItem* item = ImageItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetPageNo(), 1) << "the second page";
    // More than half a page high could not fit into the two fifths left on the first page, so the
    // layout must have used the new page's full space.
    EXPECT_GT(item->ImageDeviceRect().GetHeight(), page.GetHeight() / 2)
        << "laid out for a whole page";
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    EXPECT_EQ(PdfPageCount(pdf), 2);
}

namespace {

// An extension that records how it is asked to print its overlays of the
// image: the pen's width and colour and the output's device rectangle.
class OverlayRecorder : public TestDocument
{
public:
    // One entry is added to each of the three vectors per recorded call, so the same index in all
    // of them belongs to the same call.
    OverlayRecorder() : TestDocument(77, "Overlay Recorder") {}
    void PrintOverlays(short kind, XPrinter& printer, XData&) override
    {
        // Calls of another kind are not recorded, so the number of entries counts the passes of
        // this kind alone.
        if (kind != 10) return;
        // Pen and work area are read during the call, because the caller changes them from one
        // pass to the next.
        const SV::Pen& pen = printer.GetOutputDevice()->GetPen();
        widths.push_back(pen.GetWidth());
        colours.push_back(pen.GetColor());
        corners.push_back(printer.GetDeviceWorkRect().TopLeft());
    }
    std::vector<uint16_t> widths;
    std::vector<SV::Color> colours;
    std::vector<SV::T_POINT<short>> corners;
};

} // namespace

TEST_F(GreyPrintTest, MonochromeOverlaysGetAWhiteOutlineOfATenthMillimetre)
{
    XData* data = OpenImage(100, 100, 0.0);
    ASSERT_NE(data, nullptr);
    auto* recorder = new OverlayRecorder();
    // Registered with the application's documents, through which the image part's PrintOverlays
    // reaches it.
    app.GetXDocList()->Append(recorder);
    XPrinter xprinter(printer.get());
    // PrintOverlays is called directly here, not by a job's Print, so the test has to open the job
    // and page itself and close them at the end.
    printer->StartJob(SV::String("overlays"));
    printer->StartPage();
    // 100 image pixels on 1000 printer pixels, starting at (100, 100); the corners expected below
    // are offsets from that point.
    xprinter.SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, 99, 99),
                           SV::T_RECTANGLE<short>(100, 100, 1099, 1099), 1, 0);
    Part(data)->PrintOverlays(xprinter, 0); // a colour printer, flags 0
    ASSERT_EQ(recorder->widths.size(), 5u) << "four outlines and the overlay itself";
    for (size_t i = 0; i < 4; ++i) {
        // A tenth of a millimetre is 600 / 254 = 2.36 printer pixels, which gives a pen of 2.
        EXPECT_EQ(recorder->widths[i], 2) << "600 / 254 printer pixels";
        EXPECT_EQ(recorder->colours[i], SV::Color(65535, 65535, 65535)) << i;
    }
    EXPECT_EQ(recorder->colours[4], SV::Color(0, 0, 0));
    // The white passes are shifted by the pen's 2 pixels along each diagonal. The unshifted one
    // must come last, or white would cover the overlay's own lines.
    const std::vector<SV::T_POINT<short>> corners{
        {102, 102}, {102, 98}, {98, 102}, {98, 98}, {100, 100}};
    EXPECT_EQ(recorder->corners, corners);
    // The shifts are taken back, so whatever prints next with this printer lands in the right
    // place.
    EXPECT_EQ(xprinter.GetDeviceWorkRect().TopLeft(), SV::T_POINT<short>(100, 100));

    // In colour always (flag 2): once, with the overlay pen.
    recorder->widths.clear();
    // Only the widths were cleared; colours and corners still hold the first five entries, so
    // after this call the index no longer matches between the vectors.
    Part(data)->PrintOverlays(xprinter, 2);
    EXPECT_EQ(recorder->widths.size(), 1u);
    printer->EndPage();
    printer->EndJob();
}
