// Printing a 10,000 x 10,000 16-bit image fitted onto a 600-dpi A4 page of
// the PDF printer, in its bounded bitmap bands, against one bitmap of the
// whole printed device rectangle built in the same run.
#include "bench/bench_images.h"

#include "base/geometry/d_rectangle.h"
#include "gui/print_job.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_data.h"
#include "image/output/print/image_print_item.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <memory>
#include <string>

namespace {

// The image item of the grey data alone: no bars, overlays or palette of
// a module.
class BenchPrintItem : public GrayScaleDataPrintItem
{
public:
    using GrayScaleDataPrintItem::GrayScaleDataPrintItem;
    using GrayScaleDataPrintItem::PrintBitmap;
    // The three empty overrides here leave only the image itself to the item, so PrintPage times
    // the bitmap path and no drawing around it.
    void PrintItemOverlays(XPrinter*, bool) override {}
    void PrintColorBars(XPrinter*) override {}
    // Takes the palette from the grey data itself. LaidOut calls this by hand, since the
    // benchmarks call PrintBitmap directly.
    void PreparePrint() override { m_palette = m_grayScaleData->GetPalette(); }
    void FinishPrint() override {}
};

// Printer, margins and loaded image shared by both benchmarks. xprinter is given the raw pointer
// of printer and is declared after it, so it is destroyed first; keep that order.
struct Page
{
    Page()
    {
        SV::TestSupport::EnsureApplication();
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrinterResolution(600);
        file = VexaBench::TheImageFiles().Folder() + "/print.pdf";
        printer->SetPrintFile(VexaBench::S(file));
        xprinter.SetPrinterA(printer.get());
        // The job serves only to turn the edges into the page area kept in space; it ends with the
        // constructor, and PrintPage starts its own jobs.
        XPrintJob job(printer.get(), false);
        space = job.AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        SmartImageFileAccess access = VexaBench::TheImageFiles().OpenBigInMemory();
        (void)data.LoadRawData(access);
    }
    std::unique_ptr<SV::Printer> printer;
    std::string file;
    XPrinter xprinter;
    SV::T_RECTANGLE<short> space;
    GrayScaleData data;
};

// Built at the first call, which both benchmarks make ahead of their loops, so loading the image
// and setting up the printer are not timed.
Page& ThePage()
{
    static Page page;
    return page;
}

// Gives an item laid out on the page, or null if CalcPageArea fails. The areas and the printer are
// set before that call, which works the layout out from them.
std::unique_ptr<BenchPrintItem> LaidOut(Page& page)
{
    ImagePrintParameter p;
    p.SetDoAutoSize(true);
    p.SetPrintGradBars(false);
    p.SetPrintScaleBars(false);
    p.SetDoBinning(true);
    auto item = std::make_unique<BenchPrintItem>(page.data, p);
    // Print area and data rectangle are both the full image, so nothing is cropped.
    item->PrintArea() = item->GetFullDataRect();
    item->DataRect() = item->GetFullDataRect();
    item->PageArea() = page.space;
    item->SetXPrinter(&page.xprinter);
    if (!item->CalcPageArea(page.xprinter)) return nullptr;
    item->PreparePrint();
    return item;
}

void Label(benchmark::State& state, Page& page, BenchPrintItem& item, const char* how)
{
    const SV::T_RECTANGLE<short> device = item.ImageDeviceRect();
    const auto raw = page.data.GetImageRawData();
    VexaBench::Setup()
        .Add("image", int64_t(raw ? raw->GetDataWidth() : 0),
             int64_t(raw ? raw->GetDataHeight() : 0))
        .Add("page", "A4 at 600 dpi")
        .Add("printed", int64_t(device.GetWidth()), int64_t(device.GetHeight()))
        .Add("as", how)
        .Report(state);
}

void PrintBaseline(benchmark::State& state)
{
    Page& page = ThePage();
    std::unique_ptr<BenchPrintItem> item = LaidOut(page);
    if (!item) {
        state.SkipWithError("no layout");
        return;
    }
    const SV::T_RECTANGLE<short> device = item->ImageDeviceRect();
    // The same size moved to the origin. Corners are inclusive, hence the minus one: a device
    // rectangle 4,000 wide gives columns 0 to 3,999.
    const SV::T_RECTANGLE<short> bitmap(0, 0, short(device.GetWidth() - 1),
                                        short(device.GetHeight() - 1));
    // The bitmap dies at the end of each pass, so releasing it is timed along with building it.
    for (auto _ : state) {
        SV::Bitmap b =
            page.data.BuildBitmap(item->GetFullDataRect(), bitmap, 0, page.data.GetPalette(), true);
        benchmark::DoNotOptimize(b);
    }
    Label(state, page, *item, "one bitmap of the printed rectangle");
}

void PrintPage(benchmark::State& state)
{
    Page& page = ThePage();
    std::unique_ptr<BenchPrintItem> item = LaidOut(page);
    if (!item) {
        state.SkipWithError("no layout");
        return;
    }
    // A complete job per pass: opening and closing the page and the document are part of the time.
    for (auto _ : state) {
        page.printer->StartJob(SV::String("bench"));
        page.printer->StartPage();
        // LaidOut placed the item outside any job; printer and layout are set again on the started
        // page before the bitmap is printed.
        page.xprinter.SetPrinterA(page.printer.get());
        item->CalcPageArea(page.xprinter);
        // A failure only marks the run; the page and the job are still ended below.
        if (!item->PrintBitmap(page.xprinter, nullptr)) state.SkipWithError("not printed");
        page.printer->EndPage();
        page.printer->EndJob();
    }
    Label(state, page, *item, "the printer's bitmap bands into the PDF");
}

BENCHMARK(PrintBaseline)
    ->Name("print/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(PrintPage)->Name("print/page")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
