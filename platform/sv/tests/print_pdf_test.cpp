// The PDF printer: jobs and pages as a PDF reader (pdftotext, pdfinfo of
// poppler-utils) sees them, paper per orientation, and the errors of jobs
// and pages in the wrong order.

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/printer.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/tests/qt_app.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace SV;

using svtest::EnsureApp;

// What a tool writes to its standard output; a failed run fails the test
// with what the tool said.
QString RunTool(const QString& program, const QStringList& args)
{
    std::vector<std::string> command{program.toStdString()};
    for (const QString& a : args)
        command.push_back(a.toStdString());
    // The error stream is left out because callers search the returned text, where a warning of
    // the tool could get in the way.
    const VexaTest::ProgramResult r = VexaTest::RunProgram(command, {.keepErrors = false});
    EXPECT_EQ(r.exitCode, 0) << r;
    return QString::fromStdString(r.output);
}

bool HavePdfTool(const char* name)
{
    return !VexaTest::FindProgram(name).empty();
}

// Counts the error handler's calls and keeps the printer it was given.
struct ErrorCounter : LinkHdl
{
    int calls = 0;
    Printer* last = nullptr;
    int32_t OnError(void* p)
    {
        ++calls;
        // The cast is unchecked: the handler relies on the printer passing itself as the argument,
        // so it may be set only where the caller hands over a Printer.
        last = static_cast<Printer*>(p);
        return 0;
    }
};

class PrintPdf : public ::testing::Test
{
protected:
    // Runs before each test body, so the application object exists by the time a test creates its
    // Printer.
    void SetUp() override { EnsureApp(); }
    QTemporaryDir dir;
    String File(const char* name) const
    {
        return String::FromQString(dir.filePath(QString::fromLatin1(name)));
    }
};

TEST_F(PrintPdf, PdfPrinterIsAlwaysListed)
{
    uint16_t n = Printer::GetPrinterCount();
    ASSERT_GE(n, 1);
    // The PDF printer is the last entry, after whatever printers the system has. The check above
    // makes sure n - 1 does not wrap below zero.
    EXPECT_EQ(Printer::GetPrinterName(n - 1), String(Printer::PDF_PRINTER_NAME));
    EXPECT_EQ(Printer::GetPrinterName(n), String()) << "past the end";
    EXPECT_GT(Printer::GetDefaultPrinterName().Len(), 0);
    // An unknown name does not leave a printer without a kind: it falls back to the PDF printer
    // but reports itself as invalid, so callers must ask IsValid to notice.
    Printer unknown(String("No such printer"));
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_TRUE(unknown.IsPDFPrinter());
    Printer pdf(String(Printer::PDF_PRINTER_NAME));
    EXPECT_TRUE(pdf.IsValid());
    EXPECT_EQ(pdf.GetOutDevType(), OUTDEV_PRINTER);
}

// Two pages, each with its own text, come out as a two-page PDF whose text a
// PDF reader finds on the right page.
TEST_F(PrintPdf, TwoPagesWithText)
{
    if (!HavePdfTool("pdftotext") || !HavePdfTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils missing";
    Printer prn(String(Printer::PDF_PRINTER_NAME));
    String file = File("two.pdf");
    // The order is file, job, page, drawing, end of page, end of job. A PDF printer refuses
    // StartJob as long as it has no file.
    prn.SetPrintFile(file);
    EXPECT_EQ(prn.GetPort(), file);
    ASSERT_TRUE(prn.StartJob(String("Two pages")));
    EXPECT_TRUE(prn.IsJobActive());
    Font f(String("Arial"), T_SIZE<short>(0, 12));
    // In points, the position 72, 72 below is one inch from the left and the top. Map mode and
    // font are set once and serve both pages.
    prn.ChangeMapMode(MapMode(MAP_POINT));
    prn.ChangeFont(f);
    const char* texts[] = {"Lane profile first page", "Calibration second page"};
    for (const char* t : texts) {
        ASSERT_TRUE(prn.StartPage());
        EXPECT_TRUE(prn.IsPrinting());
        prn.ChangeRasterOp(ROP_XOR); // ignored on a printer
        prn.DrawText(T_POINT<short>(72, 72), String(t));
        prn.DrawRect(T_RECTANGLE<short>(60, 60, 400, 100));
        ASSERT_TRUE(prn.EndPage());
    }
    ASSERT_TRUE(prn.EndJob());
    EXPECT_FALSE(prn.IsJobActive());
    QString pdf = QString::fromStdString(file.ToUtf8());
    // The PDF is complete only after EndJob, so the tools run from here on. The word boundary
    // keeps 20 or more pages from passing as 2.
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
    // The options -f and -l restrict the tool to a single page, and the final dash sends the text
    // to standard output, where RunTool picks it up.
    QString page1 = RunTool("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    QString page2 = RunTool("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
    EXPECT_TRUE(page1.contains(texts[0])) << page1.toStdString();
    EXPECT_TRUE(page2.contains(texts[1])) << page2.toStdString();
    EXPECT_FALSE(page1.contains(texts[1]));
}

// Regression: images drawn into a PDF were stored as JPEG, which changes
// the pixels of a measurement image. They are stored losslessly: the image
// that pdfimages extracts has every pixel of the drawn one, as Pillow reads
// both.
TEST_F(PrintPdf, ImagesKeepTheirPixels)
{
    if (!HavePdfTool("pdfimages")) GTEST_SKIP() << "poppler-utils missing";
    QImage image(37, 23, QImage::Format_RGB32);
    // Neighbouring pixels get very different colours, which lossy compression would visibly
    // change. Pixel (10, 4), for example, is red 598 & 255 = 86, green 280 & 255 = 24 and blue 14
    // x 9 = 126.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 53 + y * 17) & 255, (x * y * 7) & 255, (x ^ y) * 9 & 255));
    const QString drawn = dir.filePath(QStringLiteral("drawn.png"));
    ASSERT_TRUE(image.save(drawn));
    Printer prn(String(Printer::PDF_PRINTER_NAME));
    const String file = File("image.pdf");
    prn.SetPrintFile(file);
    ASSERT_TRUE(prn.StartJob(String("Image")));
    ASSERT_TRUE(prn.StartPage());
    // The image is drawn ten times as large as its 37 x 23 pixels. The PDF has to store the
    // original pixels and scale them on the page; a resampled image would fail the size check
    // below.
    prn.DrawBitmap(T_POINT<short>(100, 100), T_SIZE<short>(370, 230), Bitmap(image));
    ASSERT_TRUE(prn.EndPage());
    ASSERT_TRUE(prn.EndJob());
    const QString pdf = QString::fromStdString(file.ToUtf8());
    const QString list = RunTool("pdfimages", {"-list", pdf});
    EXPECT_FALSE(list.contains(QStringLiteral("jpeg"))) << list.toStdString();
    const QString prefix = dir.filePath(QStringLiteral("out"));
    // The tool numbers the files it writes after the prefix, so the one image of the page becomes
    // out-000.png.
    RunTool("pdfimages", {"-png", pdf, prefix});
    // The script prints both sizes and the number of differing pixels. Converting to RGB keeps a
    // different storage mode from counting as a difference, and the sizes are needed because zip
    // stops at the shorter image.
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {"/usr/bin/python3", "-c", R"(
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert('RGB')
b = Image.open(sys.argv[2]).convert('RGB')
print(a.size, b.size, sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q))
)",
         drawn.toStdString(), (prefix + QStringLiteral("-000.png")).toStdString()});
    EXPECT_EQ(r.output, "(37, 23) (37, 23) 0\n") << r;
}

// Orientation and paper may change between pages; each page keeps its own.
TEST_F(PrintPdf, OrientationAndPaperPerPage)
{
    if (!HavePdfTool("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
    Printer prn(String(Printer::PDF_PRINTER_NAME));
    String file = File("turn.pdf");
    prn.SetPrintFile(file);
    struct PageCase
    {
        uint16_t orientation;
        uint16_t paper;
        const char* size; // as pdfinfo reports it, in points
    };
    // A4 is 595.28 x 841.89 points and A5 419.53 x 595.28. The patterns allow for decimals and for
    // rounding up or down.
    const PageCase pages[] = {
        {ORIENTATION_PORTRAIT, PAPER_A4, "595(\\.\\d+)? x 84[12]"},
        {ORIENTATION_LANDSCAPE, PAPER_A4, "84[12](\\.\\d+)? x 595"},
        {ORIENTATION_PORTRAIT, PAPER_A5, "4(19|20)(\\.\\d+)? x 595"},
    };
    ASSERT_TRUE(prn.StartJob(String("Turn")));
    for (const PageCase& pg : pages) {
        // Both settings come before StartPage, since they are refused while a page is open and
        // count for the page started next.
        ASSERT_TRUE(prn.SetOrientation(pg.orientation));
        ASSERT_TRUE(prn.SetPaper(pg.paper));
        ASSERT_TRUE(prn.StartPage());
        // On the second page the orientation is landscape already, and the call must fail even so:
        // it is the open page that forbids it, not the value.
        EXPECT_FALSE(prn.SetOrientation(ORIENTATION_LANDSCAPE)) << "not within a page";
        EXPECT_FALSE(prn.SetPaper(PAPER_A3)) << "not within a page";
        prn.DrawLine(T_POINT<short>(0, 0), T_POINT<short>(100, 100));
        ASSERT_TRUE(prn.EndPage());
    }
    ASSERT_TRUE(prn.EndJob());
    QString info =
        RunTool("pdfinfo", {"-f", "1", "-l", "3", QString::fromStdString(file.ToUtf8())});
    // The tool prints one size line per page, numbered from 1, while the array counts from 0.
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_TRUE(info.contains(QRegularExpression(
            QString("Page\\s+%1 size:\\s+%2").arg(i + 1).arg(QLatin1String(pages[i].size)))))
            << "page " << i + 1 << "\n"
            << info.toStdString();
}

// A4 at 300 dpi: 2480 x 3508 pixels upright, exchanged in landscape.
TEST_F(PrintPdf, PaperAndOutputSizePerOrientation)
{
    Printer prn(String(Printer::PDF_PRINTER_NAME));
    ASSERT_TRUE(prn.SetPaper(PAPER_A4));
    EXPECT_EQ(prn.GetResolution(), T_SIZE<short>(300, 300));
    // 210 mm / 25.4 x 300 is 2480.3 and 297 mm gives 3507.9, both rounded to whole pixels. The
    // output size is the same and the offset zero, as a PDF page has no unprintable margin.
    EXPECT_EQ(prn.GetPaperSizePixel(), T_SIZE<short>(2480, 3508));
    EXPECT_EQ(prn.GetOutputSizePixel(), T_SIZE<short>(2480, 3508));
    EXPECT_EQ(prn.GetPageOffsetPixel(), T_POINT<short>(0, 0));
    ASSERT_TRUE(prn.SetOrientation(ORIENTATION_LANDSCAPE));
    EXPECT_EQ(prn.GetOrientation(), ORIENTATION_LANDSCAPE);
    EXPECT_EQ(prn.GetPaperSizePixel(), T_SIZE<short>(3508, 2480));
    prn.ChangeMapMode(MapMode(MAP_MM));
    EXPECT_EQ(prn.GetPaperSize(), T_SIZE<short>(297, 210));
    // The unit passed here overrides the millimetres set above: 100 / 72 x 300 is 416.67, rounded
    // to 417.
    EXPECT_EQ(prn.LogicToPixel(T_SIZE<short>(0, 100), MAP_POINT), T_SIZE<short>(0, 417))
        << "100 points at 300 dpi";
    // Refused values must leave the settings alone. The size checked at 150 dpi, 1754 x 1240, is
    // still that of a landscape page.
    EXPECT_FALSE(prn.SetOrientation(7));
    EXPECT_FALSE(prn.SetPrinterResolution(20));
    ASSERT_TRUE(prn.SetPrinterResolution(150));
    EXPECT_EQ(prn.GetPaperSizePixel(), T_SIZE<short>(1754, 1240));
    EXPECT_TRUE(prn.SetCopyCount(2));
    EXPECT_EQ(prn.GetCopyCount(), 2);
    EXPECT_FALSE(prn.SetCopyCount(0));
}

// Calls out of order fail with an error code and reach the error handler;
// settings that a running job cannot take are refused.
TEST_F(PrintPdf, ErrorsOfJobsAndPages)
{
    Printer prn(String(Printer::PDF_PRINTER_NAME));
    ErrorCounter counter;
    prn.SetErrorHdl(Link(&counter, &ErrorCounter::OnError));

    // No print file has been set yet. The failure shows in three places: the return value, the
    // error code and one call of the handler with this very printer.
    EXPECT_FALSE(prn.StartJob(String("no file")));
    EXPECT_EQ(prn.GetError(), PRINTER_NOFILE);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, &prn);

    EXPECT_FALSE(prn.StartPage());
    EXPECT_EQ(prn.GetError(), PRINTER_INVALIDSTATE);
    EXPECT_FALSE(prn.EndJob());

    prn.SetPrintFile(File("missing-folder/x.pdf"));
    EXPECT_FALSE(prn.StartJob(String("bad folder")));
    EXPECT_FALSE(prn.IsJobActive());

    // The same printer goes on being used after the failed starts, so a failure must not leave it
    // stuck in a job. The successful start also sets the error code back to PRINTER_OK.
    prn.SetPrintFile(File("job.pdf"));
    ASSERT_TRUE(prn.StartJob(String("job")));
    EXPECT_EQ(prn.GetError(), PRINTER_OK);
    EXPECT_FALSE(prn.StartJob(String("again"))) << "one job at a time";
    EXPECT_EQ(prn.GetError(), PRINTER_INVALIDSTATE);
    EXPECT_FALSE(prn.EndPage()) << "no page started";
    EXPECT_TRUE(prn.SetPaper(PAPER_A3)) << "paper may change before a page";
    // Unlike the paper, the copy count belongs to the whole job and is fixed once the job runs.
    EXPECT_FALSE(prn.SetCopyCount(3));
    ASSERT_TRUE(prn.StartPage());
    EXPECT_FALSE(prn.StartPage()) << "a page is already started";
    // The refused second StartPage must not count as a page, so the current page is still 1.
    EXPECT_EQ(prn.GetCurPage(), 1);
    int before = counter.calls;
    // The job is aborted with its page still open; no EndPage is needed first. The error code
    // becomes PRINTER_ABORT, but the handler stays silent.
    EXPECT_TRUE(prn.AbortJob());
    EXPECT_EQ(counter.calls, before) << "aborting is no error";
    EXPECT_EQ(prn.GetError(), PRINTER_ABORT);
    EXPECT_FALSE(prn.IsJobActive());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("job.pdf").ToUtf8())))
        << "an aborted job leaves no file";
}

} // namespace
