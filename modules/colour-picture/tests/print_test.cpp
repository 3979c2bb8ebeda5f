// Printing a colour picture evaluation to the "PDF File" printer: which
// pages the settings give (grey image, picture, both mixed), read back with
// pdfinfo, pdfimages and pdftotext, and the outline width of overlays on a
// monochrome printer.
#include "modules/colour-picture/dual_image_print.h"
#include "modules/colour-picture/dual_image_print_setup.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include "base/geometry/d_rectangle.h"
#include "gui/print_job.h"
#include "image/output/print/print_overlays.h"
#include "platform/sv/button.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <sstream>

namespace picturetest {
namespace {

// Prints evaluations to a PDF in the test's temporary folder and judges the result with external
// programs: page count, text and the colours of the extracted images. Data flows from the
// document's print settings through CollectPages into the job's print list, and from there through
// Print into the file, so settings must be made before pages are collected. The remaining tests
// print nothing: they check how settings are adjusted for a kind of output, the outline width, and
// the setup panels' exchange with an evaluation.
int PdfPageCount(const std::string& file)
{
    const std::string out = VexaTest::RunProgram({"pdfinfo", file}, {.keepErrors = false}).output;
    const size_t at = out.find("Pages:");
    // Skips the six characters of "Pages:"; atoi passes over the blanks that follow. Without that
    // label, as when there is no readable PDF, the result is -1, which matches no expected count.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// The final "-" makes pdftotext write to standard output, from which the returned text is taken.
std::string PdfText(const std::string& file)
{
    return VexaTest::RunProgram({"pdftotext", "-layout", file, "-"}, {.keepErrors = false}).output;
}

class DualPrintTest : public PictureCommandTest
{
protected:
    DualPrintTest()
    {
        SV::TestSupport::EnsureApplication();
        pdf = dir / "print.pdf";
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrinterResolution(300);
        printer->SetPrintFile(SV::String(pdf.c_str()));
        NewJob();
    }

    // Replaces the job with a new one. The one-inch edges are adjusted once with the printer in
    // portrait (index 0) and once in landscape (index 1), so the orientation has to be switched
    // before each AdjustEdges and set back to portrait before InitJob.
    void NewJob()
    {
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Colour");
        SV::T_RECTANGLE<short> spaces[2];
        for (int landscape = 0; landscape < 2; ++landscape) {
            printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE
                                              : SV::ORIENTATION_PORTRAIT);
            spaces[landscape] = job->AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        }
        printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
        job->InitJob(spaces[0], spaces[1]);
    }

    // Returns null when the grey image can't be opened, and the evaluation with the grey image
    // alone when no picture is wanted.
    XData* OpenBoth(bool withPicture)
    {
        XData* data = OpenGrey(WriteTiff("grey.tif", 120, 80));
        if (!data || !withPicture) return data;
        SmartLoadableFromLibrary<ImageFileAccess> access =
            OpenPicture(WriteRgbTiff("picture.tif", 60, 40));
        EXPECT_EQ(Part(data)->LoadColorImage(access), XERR_NONE);
        return data;
    }

    // Settings that print the images with their titles and parameters.
    DualImagePrintParameter& Settings(bool image, bool picture, short viewMode)
    {
        // These parameters belong to the document and outlast a single evaluation, so the switches
        // are all set again here, leaving nothing over from an earlier row.
        DualImagePrintParameter& p = doc->GetDefaultPrintParameter();
        p.SetPrintParameter(true);
        p.SetPrintImage(image);
        p.SetPrintPicture(picture);
        p.SetViewMode(viewMode);
        p.SetNewPage(false);
        p.SetLandscape(false);
        p.SetDoAutoSize(true);
        p.SetPrintOverlays(false);
        p.SetPrintGradBars(false);
        p.SetPrintScaleBars(false);
        return p;
    }

    // Whether the largest image of the page has grey pixels only (the grey
    // image through its palette) or coloured ones, as Pillow reads what
    // pdfimages extracts.
    std::string PageColours(int page)
    {
        const std::string prefix = dir / ("page" + std::to_string(page));
        VexaTest::RunProgram({"pdfimages", "-png", "-f", std::to_string(page), "-l",
                              std::to_string(page), pdf, prefix},
                             {.keepErrors = false});
        // A page may hold several images; the one with the largest area is judged. A single pixel
        // with unequal channels makes it "colour": the test picture has red = x, green = y and
        // blue = x + y, so x = 1, y = 0 already gives (1, 0, 1).
        const std::string out = imagetest::Python(
            dir,
            "import sys, glob\n"
            "from PIL import Image\n"
            "files = glob.glob(sys.argv[1] + '-*.png')\n"
            "im = max((Image.open(f) for f in files), key=lambda i: i.size[0] * i.size[1])\n"
            "px = list(im.convert('RGB').getdata())\n"
            "grey = all(r == g == b for r, g, b in px)\n"
            "print('grey' if grey else 'colour')\n",
            prefix);
        // Cuts the line end that print adds, so the result compares equal to the plain word.
        return out.substr(0, out.find('\n'));
    }

    std::string pdf;
    std::unique_ptr<SV::Printer> printer;
    // Declared after the printer so that it is destroyed first: the job was built with a raw
    // pointer to that printer.
    std::unique_ptr<XPrintJob> job;
};

TEST_F(DualPrintTest, SettingsChooseThePagesThatArePrinted)
{
    // pdfinfo, pdfimages and pdftotext all come with poppler-utils, so looking for one of them is
    // enough.
    if (VexaTest::FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils missing";
    struct Case
    {
        bool withPicture, image, picture;
        short viewMode;
        int pages;
        const char* title;     // printed above the parameters
        std::string firstPage; // "grey" or "colour": the pixels of the page's largest image
    };
    const Case cases[] = {
        // Separate pages: the grey image, then the picture.
        {true, true, true, 1, 2, "Underlying Picture", "grey"},
        // No picture printed forces separate pages: the grey image alone.
        {true, true, false, 0, 1, "Image", "grey"},
        // No image printed: the picture alone.
        {true, false, true, 0, 1, "Underlying Picture", "colour"},
        // Without a picture only the grey image, whatever the settings.
        {false, true, true, 1, 1, "Image", "grey"},
        // Both mixed into one picture on one page.
        {true, true, true, 0, 1, "Parameter", "colour"},
    };
    for (const Case& c : cases) {
        // Title and view mode together tell the rows apart; "Image", for example, occurs with both
        // 0 and 1.
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.viewMode));
        XData* data = OpenBoth(c.withPicture);
        ASSERT_NE(data, nullptr);
        Settings(c.image, c.picture, c.viewMode);
        // A new job brings its own print list, so pages collected for the previous row are not
        // printed again.
        NewJob();
        ASSERT_TRUE(doc->CollectPages(&job->GetPrintList(), *data, COLLECT_PRINT));
        // Without this, a print that wrote nothing would be judged by the previous row's PDF.
        std::remove(pdf.c_str());
        ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
        EXPECT_EQ(PdfPageCount(pdf), c.pages);
        EXPECT_NE(PdfText(pdf).find(c.title), std::string::npos) << PdfText(pdf);
        EXPECT_EQ(PageColours(1), c.firstPage);
        if (c.pages == 2) {
            EXPECT_EQ(PageColours(2), "colour") << "the picture on page 2";
        }
        // When an ASSERT above ends the test early, the fixture's destructor deletes the
        // evaluation instead.
        delete data;
    }
}

TEST(DualImagePrint, SettingsOfACollection)
{
    struct Case
    {
        int kind;
        bool image, picture;
        short viewMode;
        bool binning;
        short viewModeAfter;
    };
    // Binning is on for the two print kinds and off for the two previews. The rows that leave out
    // the image or the picture go from view mode 0 to 1, since there is nothing to mix; those with
    // both stay at 0.
    const Case cases[] = {
        {COLLECT_PRINT, true, true, 0, true, 0},
        {COLLECT_PREVIEW, true, true, 0, false, 0},
        {COLLECT_PROTOCOL_PRINT, true, false, 0, true, 1},
        {COLLECT_PROTOCOL_PREVIEW, false, true, 0, false, 1},
    };
    for (const Case& c : cases) {
        DualImagePrintParameter p;
        p.SetPrintImage(c.image);
        p.SetPrintPicture(c.picture);
        p.SetViewMode(c.viewMode);
        DualImagePrint::PrepareSettings(p, c.kind);
        EXPECT_EQ(p.GetDoBinning(), c.binning) << c.kind;
        EXPECT_TRUE(p.GetCenterOversized()) << c.kind;
        EXPECT_EQ(p.GetViewMode(), c.viewModeAfter) << c.kind;
    }
}

TEST(DualImagePrint, OutlineIsATenthOfAMillimetreAndAtLeastOnePixel)
{
    // A tenth of a millimetre is ppi / 254 pixels, rounded to nearest: 600 gives 2.36, so 2, and
    // 1200 gives 4.72, so 5. At 100 the 0.39 would round to 0 and is raised to 1, as is a
    // resolution of 0.
    const std::pair<int32_t, int32_t> cases[] = {{600, 2}, {100, 1}, {72, 1}, {1200, 5}, {0, 1}};
    for (const auto& [ppi, width] : cases)
        EXPECT_EQ(ImagePrintUtil::OutlineWidth(ppi), width) << ppi;
}

} // namespace
} // namespace picturetest

namespace picturetest {
namespace {

TEST_F(PictureCommandTest, PrintPanelsCarryThePictureChoices)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 16, 16));
    ASSERT_NE(data, nullptr);
    // A reference to the evaluation's own settings, so the checks after SaveToXData see what the
    // panel wrote.
    DualImagePrintParameter& p = Part(data)->GetPrintInfo();
    p.SetPrintPicture(true);
    p.SetViewMode(DualImagePrintParameter::VIEW_OVERLAID);
    // The last argument picks the panel: 1000 gives the full setup, 1010 further down the reduced
    // one. The unique_ptr owns the window; the cast pointer merely borrows it.
    std::unique_ptr<DlgPanelWindow> window(doc->CreatePanelWindow(nullptr, 50, 1000));
    auto* full = dynamic_cast<DualImagePrintSetup*>(window.get());
    ASSERT_NE(full, nullptr);
    full->InitFromXData(*data);
    EXPECT_TRUE(full->GetPictureBox()->IsChecked());
    EXPECT_TRUE(full->GetOverlaidButton()->IsChecked());
    EXPECT_TRUE(full->GetSeparateButton()->IsEnabled());
    // Leaving the picture out disables the arrangement; Separate unchecks Overlaid.
    full->GetSeparateButton()->Check(true);
    // The test calls the handler itself after setting the button, as a click would.
    full->ModeHdl(full->GetSeparateButton());
    EXPECT_FALSE(full->GetOverlaidButton()->IsChecked());
    full->GetPictureBox()->Check(false);
    full->PictureHdl(full->GetPictureBox());
    EXPECT_FALSE(full->GetOverlaidButton()->IsEnabled());
    full->SaveToXData(*data);
    EXPECT_FALSE(p.GetPrintPicture());
    EXPECT_EQ(p.GetViewMode(), DualImagePrintParameter::VIEW_SEPARATE);

    std::unique_ptr<DlgPanelWindow> compact(doc->CreatePanelWindow(nullptr, 50, 1010));
    auto* reduced = dynamic_cast<DualImageReducedPrintSetup*>(compact.get());
    ASSERT_NE(reduced, nullptr);
    reduced->InitFromDocData(&app, *data);
    ASSERT_NE(reduced->GetCheckPrint(2), nullptr);
    // Box 2 exists but is disabled because this evaluation has a grey image alone; there is no box
    // 3 at all.
    EXPECT_FALSE(reduced->GetCheckPrint(2)->IsEnabled()) << "no picture loaded";
    EXPECT_EQ(reduced->GetCheckPrint(3), nullptr);
    // With 49 instead of 50 no panel is made, even for the known code 1000.
    EXPECT_EQ(doc->CreatePanelWindow(nullptr, 49, 1000), nullptr);
}

} // namespace
} // namespace picturetest
