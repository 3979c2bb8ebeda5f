// Print lists laid out into pages and printed to the PDF printer, checked
// with pdftotext; page breaks, orientation changes and cancelled jobs.

#include "base/geometry/d_rectangle.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "gui/gdi_util.h"
#include "gui/print_job.h"
#include "platform/sv/config.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <vector>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// What an outside program writes to its standard output.
std::string Output(const std::vector<std::string>& args)
{
    return VexaTest::RunProgram(args, {.keepErrors = false}).output;
}

// The rectangles include their last row and column: 1000 by 1400 pixels upright, and the same
// sides swapped for landscape.
const SV::T_RECTANGLE<short> kPortrait(0, 0, 999, 1399);
const SV::T_RECTANGLE<short> kLandscape(0, 0, 1399, 999);

// The bottom row belongs to the rectangle, so top 0 and height 600 end at 599. The item comes from
// new, and the tests hand it straight to AddItem without deleting it themselves.
TextPrintItem* TextItem(const char* s, short top, short height, bool landscape = false)
{
    return new TextPrintItem(
        s, SV::Font(), SV::T_RECTANGLE<short>(0, top, 500, short(top + height - 1)), landscape);
}

// Fills one list step by step and checks the page count on the way. Each step depends on the space
// left by those before it, so adding or moving one changes the numbers that follow.
TEST(XPrintList, LaysItemsOutIntoPages)
{
    XPrintJob job;
    job.InitJob(kPortrait, kLandscape);
    XPrintList& list = job.GetPrintList();
    list.AddNewPage(false);
    EXPECT_EQ(list.GetPageCount(), 0) << "no page break in an empty list";
    list.AddItem(TextItem("a", 0, 600));
    EXPECT_EQ(list.GetPageCount(), 1) << "the first item opens a page";
    EXPECT_EQ(list.GetLastItem()->GetPageNo(), 0);
    list.AddItem(TextItem("b", 0, 600));
    // The second item starts on the last row of the first, 599, and ends at 1198. Another 599 rows
    // from there would reach 1797, past the page bottom of 1399.
    EXPECT_EQ(list.GetLastItem()->GetUsedSpace().Top(), 599) << "placed below the first";
    list.AddItem(TextItem("c", 0, 600)); // does not fit any more
    EXPECT_EQ(list.GetPageCount(), 2);
    EXPECT_EQ(list.GetLastItem()->GetPageNo(), 1);
    EXPECT_EQ(list.GetLastItem()->GetUsedSpace().Top(), 0);
    // On the second page c ends at 599 and the separator at 699; d would then end at 699 + 799 =
    // 1498, so it goes to a third page.
    list.AddItem(new SeparatorPrintItem(5, false));
    list.AddItem(TextItem("d", 0, 800)); // below the 101 pixels of the separator: no room
    EXPECT_EQ(list.GetPageCount(), 3);
    for (int i = 0; i < 6; ++i)
        list.AddItem(new SeparatorPrintItem(5, false)); // 6 x 101 fit
    EXPECT_EQ(list.LastType(), XPrintItem::SEPARATOR);
    // d ends at 799, and each separator moves the free space down by 100, because it shares its
    // first row with what is above: 799 + 6 x 100 = 1399.
    EXPECT_EQ(list.GetRemainderSpace().Top(), 1399);
    list.AddItem(new SeparatorPrintItem(5, false)); // would open a page: dropped
    // A separator that finds no room leaves only a page break behind.
    EXPECT_EQ(list.LastType(), XPrintItem::NEWPAGE);
    list.AddItem(TextItem("tall", 0, 3000)); // taller than a page: still on a fresh page
    EXPECT_EQ(list.GetPageCount(), 4) << "the page break just added is used";
    // The first call opens page 5; the second adds nothing, since the list already ends with a
    // page break. Passing true further down forces one more page even so.
    list.AddNewPage(false);
    list.AddNewPage(false);
    EXPECT_EQ(list.GetPageCount(), 5);
    list.AddNewPage(true);
    EXPECT_EQ(list.GetPageCount(), 6);
    EXPECT_EQ(list.BuildPages(), 6);
}

// Mixes orientations in one list. The landscape item would fit below the first one, which uses
// only 100 of 1400 rows, so the second page can only come from the change of orientation.
TEST(XPrintList, ItemOfNewOrientationStartsPageInItsOwnOrientation)
{
    XPrintJob job;
    job.InitJob(kPortrait, kLandscape);
    XPrintList& list = job.GetPrintList();
    list.AddItem(TextItem("portrait", 0, 100));
    list.AddItem(TextItem("landscape", 0, 100, true));
    EXPECT_EQ(list.GetPageCount(), 2);
    EXPECT_EQ(list.GetPageOrientation(0), 0);
    EXPECT_EQ(list.GetPageOrientation(1), 1) << "the page opened for it is landscape";
    // The free space now runs to column 1399 instead of 999, so what follows is laid out against
    // the landscape rectangle.
    EXPECT_EQ(list.GetRemainderSpace().Right(), kLandscape.Right());

    // The list is switched back explicitly before the portrait item, which then opens the third
    // page.
    list.SetOrientation(false);
    list.AddItem(TextItem("portrait again", 0, 100));
    EXPECT_EQ(list.GetPageCount(), 3);
    EXPECT_EQ(list.GetPageOrientation(2), 0);
}

// Handlers that draw into a running job: StartPage receives the job and adds a footer, Draw
// receives the item and paints its text. With failBuild set, Draw returns 1, which makes Print
// fail.
class Pages : public SV::LinkHdl
{
public:
    int32_t StartPage(void* p)
    {
        XPrintJob* job = static_cast<XPrintJob*>(p);
        SV::OutputDevice* dev = job->GetOutput();
        // GetCurrentPage counts from 0, so the first page is labelled 1.
        const std::string footer = "Page " + std::to_string(job->GetCurrentPage() + 1);
        dev->DrawText(SV::T_POINT<short>(10, short(job->GetPageRect().Bottom() - 60)),
                      footer.c_str());
        return 0;
    }
    int32_t Draw(void* p)
    {
        XPrintItem* item = static_cast<XPrintItem*>(p);
        item->GetOutput()->DrawText(item->GetUsedSpace().TopLeft(), "Drawn by handler");
        return failBuild ? 1 : 0;
    }
    bool failBuild = false;
};

// Gives each test a PDF printer that writes to a file, and a job already set up with the page area
// of that printer.
struct PdfJob : ::testing::Test
{
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        const char* home = std::getenv("HOME");
        file = std::string(home ? home : "/tmp") + "/job.pdf";
        // A file left by an earlier run is deleted, so the text checks cannot pass on old output.
        std::remove(file.c_str());
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrintFile(file.c_str());
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Report");
        // The area inside the margins has to be known before InitJob, which takes it here for both
        // orientations.
        page = job->AdjustEdges(DRectangle(2.0, 2.0, 2.0, 2.0));
        job->InitJob(page, page);
    }
    std::string file;
    // Declared before job, so it is destroyed after the job that was constructed with it.
    std::unique_ptr<SV::Printer> printer;
    std::unique_ptr<XPrintJob> job;
    SV::T_RECTANGLE<short> page;
    Pages pages;
};

TEST_F(PdfJob, PagesWithTitlesAndNumbersReachThePdf)
{
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
    ASSERT_FALSE(page.IsEmpty());
    job->SetStartPageHdl(LINK(&pages, Pages, StartPage));
    XPrintList& list = job->GetPrintList();
    const short third = static_cast<short>(PrintRectHeight(page) / 3);
    list.AddTitle("First Title", false, 2);
    list.AddItem(new XPrintItem(LINK(&pages, Pages, Draw),
                                SV::T_RECTANGLE<short>(page.Left(), 0, page.Right(), third),
                                false));
    list.AddNewPage(true);
    list.AddTitle("Second Title", false, 2);
    list.AddItem(TextItem("Body of two", 0, third));
    // The title and the body already take more than a third of the page, so an item of two thirds
    // finds no room and opens the third page.
    list.AddItem(TextItem("Overflow line", 0, static_cast<short>(2 * third)));
    EXPECT_EQ(job->GetStatusText().StdString(), "Printing 'Report'");
    // With from and to both 0, all pages are printed.
    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    EXPECT_EQ(job->GetPageCount(), 3);

    // pdftotext counts pages from 1, and equal -f and -l values pick out a single page, so a text
    // that landed on the wrong page is noticed.
    const std::string p1 = Output({"pdftotext", "-f", "1", "-l", "1", file, "-"});
    const std::string p2 = Output({"pdftotext", "-f", "2", "-l", "2", file, "-"});
    const std::string p3 = Output({"pdftotext", "-f", "3", "-l", "3", file, "-"});
    EXPECT_NE(p1.find("First Title"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Drawn by handler"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Page 1"), std::string::npos) << p1;
    EXPECT_EQ(p1.find("Second Title"), std::string::npos) << p1;
    EXPECT_NE(p2.find("Second Title"), std::string::npos) << p2;
    EXPECT_NE(p2.find("Body of two"), std::string::npos) << p2;
    EXPECT_NE(p2.find("Page 2"), std::string::npos) << p2;
    EXPECT_NE(p3.find("Overflow line"), std::string::npos) << p3;
    EXPECT_NE(p3.find("Page 3"), std::string::npos) << p3;
}

// Records the printer's orientation when its job ends or is aborted.
struct JobEnd : SV::LinkHdl
{
    int32_t Ended(void* p)
    {
        auto* printer = static_cast<SV::Printer*>(p);
        // The state is copied during the callback, since it may be different by the time Print
        // returns.
        orientations.push_back(printer->GetOrientation());
        aborted.push_back(printer->IsPrinting());
        return 0;
    }
    std::vector<uint16_t> orientations;
    // Holds what IsPrinting returned at each callback; false means that no page was still open.
    std::vector<bool> aborted;
};

TEST_F(PdfJob, OrientationIsRestoredBeforeTheJobEnds)
{
    // A portrait printer that printed a landscape page is portrait again
    // when the job ends, and also when a failed job is aborted (a page that
    // failed halfway is closed first).
    ASSERT_TRUE(printer->SetOrientation(SV::ORIENTATION_PORTRAIT));
    JobEnd end;
    printer->SetEndPrintHdl(LINK(&end, JobEnd, Ended));
    XPrintList& list = job->GetPrintList();
    list.SetOrientation(true);
    list.AddItem(TextItem("landscape", 0, 10, true));
    ASSERT_EQ(list.GetPageOrientation(0), 1);

    ASSERT_EQ(job->Print(printer.get(), 0, 0), 0);
    list.AddItem(
        new XPrintItem(LINK(&pages, Pages, Draw), SV::T_RECTANGLE<short>(0, 0, 10, 10), true));
    // Raised only after the first job, so one job ends normally and the other is aborted.
    pages.failBuild = true;
    EXPECT_EQ(job->Print(printer.get(), 0, 0), XERR_PRINT);

    // Both ways of ending reach the handler: index 0 is the completed job, index 1 the failed one.
    ASSERT_EQ(end.orientations.size(), 2u) << "one end of each job";
    EXPECT_EQ(end.orientations[0], SV::ORIENTATION_PORTRAIT) << "restored before EndJob";
    EXPECT_EQ(end.orientations[1], SV::ORIENTATION_PORTRAIT) << "restored before AbortJob";
    EXPECT_FALSE(end.aborted[1]) << "the failed page was closed before the job was aborted";
    EXPECT_EQ(printer->GetOrientation(), SV::ORIENTATION_PORTRAIT);
    // The local end is destroyed before the fixture's printer, so its link is taken off the
    // printer first.
    printer->SetEndPrintHdl(SV::Link());
}

TEST_F(PdfJob, RangeAndFailures)
{
    XPrintList& list = job->GetPrintList();
    // The forced breaks put the three texts on separate pages.
    for (const char* t : {"one", "two", "three"}) {
        list.AddItem(TextItem(t, 0, 10));
        list.AddNewPage(true);
    }
    // to below from prints the single page from.
    ASSERT_EQ(job->Print(printer.get(), 3, 1), 0);
    EXPECT_EQ(job->GetFirstPage(), 3);
    EXPECT_EQ(job->GetLastPage(), 3);

    // A build handler that fails: print error, job aborted, handler restored.
    list.AddItem(
        new XPrintItem(LINK(&pages, Pages, Draw), SV::T_RECTANGLE<short>(0, 0, 10, 10), false));
    pages.failBuild = true;
    EXPECT_EQ(job->Print(printer.get(), 1, 0), XERR_PRINT);
    EXPECT_FALSE(printer->IsJobActive());
    // No error handler was set before printing, so none may remain after the failure.
    EXPECT_FALSE(printer->GetErrorHdl().IsSet());

    // Cancelled by the user in the progress display: an aborted operation.
    pages.failBuild = false;
    // The using line makes the inherited CancelHdl callable from the test.
    struct Levels : ProgressLevels
    {
        using ProgressLevels::CancelHdl;
    } levels;
    XProgress* progress = levels.PushProgress("Printing", 10, 0);
    ASSERT_NE(progress, nullptr);
    // Cancelling comes before Print, so the job meets a progress that is already cancelled.
    levels.CancelHdl();
    job->SetProgress(progress);
    EXPECT_EQ(job->Print(printer.get(), 1, 0), XERR_ABORTED);
    EXPECT_FALSE(printer->IsJobActive());
    levels.PopProgress(progress);

    // A printer that runs a job already is busy.
    job->SetProgress(nullptr);
    // This job is started on the printer directly, so Print finds it active and refuses.
    ASSERT_TRUE(printer->StartJob("other"));
    EXPECT_EQ(job->Print(printer.get(), 1, 0), XERR_PRINTBUSY);
    EXPECT_FALSE(GetXErrorMessage(XERR_PRINTBUSY, "").IsEmpty());
    printer->AbortJob();
    EXPECT_EQ(job->Print(nullptr, 1, 0), XERR_NOPRINTER);
}

} // namespace

namespace {

TEST(XPrinter, ReadsCorrectionsOfItsPrinterAndGreysPens)
{
    SV::TestSupport::EnsureApplication();
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    {
        // The inner block ends the life of cfg before surface is constructed, which takes its
        // values from the group with the printer's name.
        SV::Config cfg(GdiUtil::GetLibraryIniPath());
        cfg.SetGroup(printer.GetName());
        cfg.WriteKey("VerticalCorrection", "10");
        cfg.WriteKey("HorizontalCorrection", "-20");
        cfg.WriteKey("MaxBitmapSize", "40");
    }
    XPrinter surface(&printer);
    EXPECT_EQ(surface.GetVertCorrection(), 10);
    EXPECT_EQ(surface.GetHorzCorrection(), -20);
    EXPECT_EQ(surface.GetMaxBitmapSize(), 40);
    // A correction of 10 gives 1000 / (1000 + 10), about 0.990, so a positive correction makes the
    // factor smaller than 1.
    EXPECT_DOUBLE_EQ(surface.GetVertCorrectionFactor(), 1000.0 / 1010.0);
    EXPECT_GT(surface.GetFontScale(), 1.0) << "printer pixels per point";
    // Without a printer the values are 0 and 25, which shows that the 10 and 40 above came from
    // the settings.
    XPrinter none;
    EXPECT_EQ(none.GetVertCorrection(), 0);
    EXPECT_EQ(none.GetMaxBitmapSize(), 25);

    // With the colour-pen switch off a pen keeps the device pen's colour.
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(10, 10));
    device.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
    XPrinter onDevice(&device);
    onDevice.ChangeColorPen(false);
    onDevice.ChangePen(SV::Pen(SV::Color(SV::COL_RED), 3));
    EXPECT_EQ(device.GetPen().GetColor().GetColorName(), SV::COL_BLACK);
    EXPECT_EQ(onDevice.ChangeColorPen(true), false);
    // Red is set anew after the switch is turned on, because the earlier call had left the device
    // pen black.
    onDevice.ChangePen(SV::Pen(SV::Color(SV::COL_RED), 3));
    EXPECT_EQ(device.GetPen().GetColor().GetColorName(), SV::COL_RED);
}

} // namespace
