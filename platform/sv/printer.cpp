/*
 * Drives a QPrinter as an OutputDevice, either a printer of the machine or Qt's PDF writer, and
 * keeps the job state in Impl. StartJob makes the QPrinter the painting surface, StartPage and
 * EndPage bracket each page, and EndJob or AbortJob ends the painter and releases the surface. The
 * flags jobActive and printing decide which calls are accepted: copies, resolution and print file
 * are locked for the whole job, paper and orientation only within a page. Job and page calls
 * report failures through SetError, while refused settings leave the error code alone.
 */
#include "platform/sv/printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace SV {

const char* Printer::PDF_PRINTER_NAME = "PDF File";

namespace {
constexpr uint16_t kDefaultDpi = 300;

// Drops a machine printer that happens to be called PDF File, so that the name always means the
// file writer and appears once in the list.
QStringList MachinePrinters()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeAll(QString::fromLatin1(Printer::PDF_PRINTER_NAME));
    return names;
}

QPageSize PageSizeOf(uint16_t paper)
{
    switch (paper) {
    case PAPER_A3:
        return QPageSize(QPageSize::A3);
    case PAPER_A5:
        return QPageSize(QPageSize::A5);
    case PAPER_LETTER:
        return QPageSize(QPageSize::Letter);
    case PAPER_LEGAL:
        return QPageSize(QPageSize::Legal);
    default:
        return QPageSize(QPageSize::A4);
    }
}
} // namespace

struct Printer::Impl
{
    QPrinter printer{QPrinter::ScreenResolution};
    String name;
    bool valid = true;
    bool pdf = true;
    String printFile;
    uint16_t copies = 1;
    uint16_t orientation = ORIENTATION_PORTRAIT;
    uint16_t paper = PAPER_A4;
    uint16_t dpi = kDefaultDpi;
    bool jobActive = false;
    bool printing = false;
    uint16_t pages = 0; // pages started in this job
    uint32_t error = PRINTER_OK;
    Link errorHdl;
    Link endPrintHdl;
};

Printer::Printer() : Printer(GetDefaultPrinterName()) {}

Printer::Printer(const String& printerName)
    : OutputDevice(OUTDEV_PRINTER), pPImpl(std::make_unique<Impl>())
{
    Impl& d = *pPImpl;
    QString want = printerName.ToQString();
    if (want != QLatin1String(PDF_PRINTER_NAME) && MachinePrinters().contains(want)) {
        d.pdf = false;
        d.name = printerName;
        d.printer.setPrinterName(want);
        d.printer.setOutputFormat(QPrinter::NativeFormat);
    } else {
        // False for an unknown name, in which case GetName returns PDF File and not the name asked
        // for.
        d.valid = want == QLatin1String(PDF_PRINTER_NAME);
        d.name = String(PDF_PRINTER_NAME);
        d.printer.setOutputFormat(QPrinter::PdfFormat);
        // The whole sheet is printable on a PDF page.
        d.printer.setFullPage(true);
        d.printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    d.printer.setPageSize(PageSizeOf(d.paper));
    d.printer.setPageOrientation(QPageLayout::Portrait);
    UpdateResolution();
}

// A job still running is aborted, so a PDF is kept only if EndJob was called. The surface must go
// before pPImpl is destroyed: it is the QPrinter inside Impl, and the OutputDevice base outlives
// that member.
Printer::~Printer()
{
    if (pPImpl->jobActive) AbortJob();
    SetSurface(nullptr);
}

// The names are fetched anew on each call, so an index is good only while the machine's list stays
// the same.
uint16_t Printer::GetPrinterCount()
{
    return static_cast<uint16_t>(std::min<qsizetype>(MachinePrinters().size() + 1, 0xFFFF));
}

String Printer::GetPrinterName(uint16_t index)
{
    QStringList names = MachinePrinters();
    if (index < names.size()) return String::FromQString(names[index]);
    if (index == names.size()) return String(PDF_PRINTER_NAME);
    return String();
}

String Printer::GetDefaultPrinterName()
{
    QString def = QPrinterInfo::defaultPrinterName();
    // A default that MachinePrinters does not list would be unknown to the constructor, so the PDF
    // printer is taken instead.
    if (!def.isEmpty() && MachinePrinters().contains(def)) return String::FromQString(def);
    return String(PDF_PRINTER_NAME);
}

bool Printer::IsValid() const
{
    return pPImpl->valid;
}
bool Printer::IsPDFPrinter() const
{
    return pPImpl->pdf;
}
const String& Printer::GetName() const
{
    return pPImpl->name;
}

String Printer::GetPort() const
{
    if (pPImpl->pdf) return pPImpl->printFile;
    QPrinterInfo info = QPrinterInfo::printerInfo(pPImpl->name.ToQString());
    QString loc = info.location();
    return String::FromQString(loc.isEmpty() ? pPImpl->name.ToQString() : loc);
}

void Printer::SetPrintFile(const String& path)
{
    // StartJob has already handed the path to Qt, so a change now would leave GetPrintFile out of
    // step with the file being written.
    if (pPImpl->jobActive) return;
    pPImpl->printFile = path;
}
const String& Printer::GetPrintFile() const
{
    return pPImpl->printFile;
}

bool Printer::SetCopyCount(uint16_t copies, bool collate)
{
    if (pPImpl->jobActive || copies == 0) return false;
    pPImpl->copies = copies;
    pPImpl->printer.setCopyCount(copies);
    pPImpl->printer.setCollateCopies(collate);
    return true;
}
uint16_t Printer::GetCopyCount() const
{
    return pPImpl->copies;
}

// The orientation may change between the pages of a job; it applies from
// the next page on.
bool Printer::SetOrientation(uint16_t orientation)
{
    if (orientation > ORIENTATION_LANDSCAPE) return false;
    if (pPImpl->printing) return false;
    pPImpl->orientation = orientation;
    pPImpl->printer.setPageOrientation(
        orientation == ORIENTATION_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    return true;
}
uint16_t Printer::GetOrientation() const
{
    return pPImpl->orientation;
}

// The paper, like the orientation, may change between the pages of a job.
bool Printer::SetPaper(uint16_t paper)
{
    // PAPER_USER has no size of its own, so it can only be set through SetPaperSizeMM.
    if (pPImpl->printing || paper >= PAPER_USER) return false;
    pPImpl->paper = paper;
    return pPImpl->printer.setPageSize(PageSizeOf(paper));
}

bool Printer::SetPaperSizeMM(const T_SIZE<short>& sizeMM)
{
    if (pPImpl->printing || sizeMM.Width() <= 0 || sizeMM.Height() <= 0) return false;
    pPImpl->paper = PAPER_USER;
    return pPImpl->printer.setPageSize(
        QPageSize(QSizeF(sizeMM.Width(), sizeMM.Height()), QPageSize::Millimeter));
}
uint16_t Printer::GetPaper() const
{
    return pPImpl->paper;
}

bool Printer::SetPrinterResolution(uint16_t dpi)
{
    if (pPImpl->jobActive || dpi < 72 || dpi > 1200) return false;
    pPImpl->dpi = dpi;
    UpdateResolution();
    return true;
}

// Reads the resolution back because Qt may settle on another value than the requested one; the
// OutputDevice must work with what the QPrinter reports.
void Printer::UpdateResolution()
{
    pPImpl->printer.setResolution(pPImpl->dpi);
    int r = pPImpl->printer.resolution();
    SetResolution(r, r);
}

namespace {
// Rounds halves upwards (2.5 gives 3, -2.5 gives -2) and clamps: a 1000 mm side at 1200 dpi is
// 47244 pixels and comes out as 32767.
short ToShort(double v)
{
    return static_cast<short>(std::clamp<double>(std::floor(v + 0.5), -32768, 32767));
}
} // namespace

// Sizes come from the page layout in millimetres, so that A4 at 300 dpi is
// 2480 x 3508 pixels as on other systems (Qt's own pixel rectangles go
// through whole points and come out one pixel short).
QRect Printer::LayoutPixels(bool paint) const
{
    QPageLayout layout = pPImpl->printer.pageLayout();
    QRectF mm = paint ? layout.paintRect(QPageLayout::Millimeter)
                      : layout.fullRect(QPageLayout::Millimeter);
    // Dots per millimetre, with 25.4 mm to the inch: at 300 dpi the 148 mm width of A5 gives
    // 1748.03, rounded to 1748.
    double f = pPImpl->printer.resolution() / 25.4;
    int l = static_cast<int>(std::lround(mm.left() * f));
    int t = static_cast<int>(std::lround(mm.top() * f));
    int w = static_cast<int>(std::lround(mm.width() * f));
    int h = static_cast<int>(std::lround(mm.height() * f));
    return QRect(l, t, w, h);
}

T_SIZE<short> Printer::GetPaperSizePixel() const
{
    QRect r = LayoutPixels(false);
    return T_SIZE<short>(ToShort(r.width()), ToShort(r.height()));
}
T_SIZE<short> Printer::GetPaperSize() const
{
    return PixelToLogic(GetPaperSizePixel());
}

T_POINT<short> Printer::GetPageOffsetPixel() const
{
    // With full page set the origin is the corner of the sheet, so there is no offset.
    // GetOutputSizePixel tests the same flag, which keeps offset and size consistent.
    if (pPImpl->printer.fullPage()) return T_POINT<short>(0, 0);
    QRect r = LayoutPixels(true);
    return T_POINT<short>(ToShort(r.left()), ToShort(r.top()));
}
T_POINT<short> Printer::GetPageOffset() const
{
    T_POINT<short> p = GetPageOffsetPixel();
    T_SIZE<short> s = PixelToLogic(T_SIZE<short>(p.X(), p.Y()));
    return T_POINT<short>(s.Width(), s.Height());
}

T_SIZE<short> Printer::GetOutputSizePixel() const
{
    QRect r = LayoutPixels(!pPImpl->printer.fullPage());
    return T_SIZE<short>(ToShort(r.width()), ToShort(r.height()));
}

// The code is stored before the call so that the handler can read it with GetError.
void Printer::SetError(uint32_t code)
{
    pPImpl->error = code;
    if (code != PRINTER_OK) pPImpl->errorHdl.Call(this);
}

bool Printer::StartJob(const String& jobName)
{
    Impl& d = *pPImpl;
    if (d.jobActive) {
        SetError(PRINTER_INVALIDSTATE);
        return false;
    }
    if (d.pdf) {
        if (d.printFile.Len() == 0) {
            SetError(PRINTER_NOFILE);
            return false;
        }
        d.printer.setOutputFileName(QString::fromStdString(d.printFile.ToUtf8()));
    }
    d.printer.setDocName(jobName.ToQString());
    d.error = PRINTER_OK;
    // Beginning the painter opens the output (the file, or the spool job).
    SetSurface(&d.printer);
    QPainter* p = GetPainter();
    if (!p || !p->isActive()) {
        // The surface is released and jobActive is still false when the error handler runs, so
        // StartJob can be tried again after a failure.
        SetSurface(nullptr);
        SetError(d.pdf ? PRINTER_NOFILE : PRINTER_GENERALERROR);
        return false;
    }
    d.jobActive = true;
    d.printing = false;
    d.pages = 0;
    return true;
}

bool Printer::EndJob()
{
    Impl& d = *pPImpl;
    if (!d.jobActive) {
        SetError(PRINTER_INVALIDSTATE);
        return false;
    }
    // Runs while jobActive is still true and a page may be open; a page left open is closed just
    // after.
    d.endPrintHdl.Call(this);
    if (d.printing) EndPage();
    EndPainting(); // ending the painter finishes the document
    SetSurface(nullptr);
    d.jobActive = false;
    // The PDF counts as written only if the file exists; the job is over either way.
    if (d.pdf && !QFile::exists(d.printer.outputFileName())) {
        SetError(PRINTER_GENERALERROR);
        return false;
    }
    return true;
}

bool Printer::AbortJob()
{
    Impl& d = *pPImpl;
    if (!d.jobActive) {
        SetError(PRINTER_INVALIDSTATE);
        return false;
    }
    d.endPrintHdl.Call(this);
    // Comes before EndPainting, because ending the painter first would finish the document.
    d.printer.abort();
    EndPainting();
    SetSurface(nullptr);
    d.jobActive = false;
    d.printing = false;
    // An aborted PDF job leaves no half-written file.
    if (d.pdf) QFile::remove(d.printer.outputFileName());
    // Set directly and not through SetError, so an abort does not call the error handler.
    d.error = PRINTER_ABORT;
    return true;
}

bool Printer::StartPage()
{
    Impl& d = *pPImpl;
    if (!d.jobActive || d.printing) {
        SetError(PRINTER_INVALIDSTATE);
        return false;
    }
    // The first page begins with the job; every further one with newPage.
    if (d.pages > 0 && !d.printer.newPage()) {
        SetError(PRINTER_GENERALERROR);
        return false;
    }
    // Three pages make two newPage calls. Counting comes after newPage has succeeded, so a failed
    // page leaves the count and the printing flag unchanged.
    ++d.pages;
    d.printing = true;
    return true;
}

// Only closes the bracket; Qt moves on in the next StartPage. That way no blank sheet follows the
// last page, and paper or orientation set in between applies to the next one.
bool Printer::EndPage()
{
    Impl& d = *pPImpl;
    if (!d.printing) {
        SetError(PRINTER_INVALIDSTATE);
        return false;
    }
    d.printing = false;
    return true;
}

bool Printer::IsJobActive() const
{
    return pPImpl->jobActive;
}
bool Printer::IsPrinting() const
{
    return pPImpl->printing;
}
uint16_t Printer::GetCurPage() const
{
    return pPImpl->jobActive ? pPImpl->pages : 0;
}

uint32_t Printer::GetError() const
{
    return pPImpl->error;
}
void Printer::SetErrorHdl(const Link& handler)
{
    pPImpl->errorHdl = handler;
}
const Link& Printer::GetErrorHdl() const
{
    return pPImpl->errorHdl;
}

void Printer::SetEndPrintHdl(const Link& handler)
{
    pPImpl->endPrintHdl = handler;
}
const Link& Printer::GetEndPrintHdl() const
{
    return pPImpl->endPrintHdl;
}

// Settings changed directly on this object are not seen by GetCopyCount, GetOrientation or
// GetPaper, which return the values kept in Impl.
QPrinter& Printer::GetQPrinter()
{
    return pPImpl->printer;
}

} // namespace SV
