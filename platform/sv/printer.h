#pragma once
// SV::Printer: an output device over a QPrinter. The printers of the machine
// (as Qt lists them, CUPS where present) and always a PDF printer that writes
// a file are available. A job runs from StartJob to EndJob (or AbortJob);
// drawing happens between StartPage and EndPage. A printer overpaints only:
// raster operations are ignored on it.

#include "platform/sv/link.h"
#include "platform/sv/output_device.h"
#include "platform/sv/sv_string.h"

class QPrinter;
class QRect;

namespace SV {

// Orientation.
constexpr uint16_t ORIENTATION_PORTRAIT = 0;
constexpr uint16_t ORIENTATION_LANDSCAPE = 1;

// Paper kinds.
constexpr uint16_t PAPER_A4 = 0;
constexpr uint16_t PAPER_A3 = 1;
constexpr uint16_t PAPER_A5 = 2;
constexpr uint16_t PAPER_LETTER = 3;
constexpr uint16_t PAPER_LEGAL = 4;
constexpr uint16_t PAPER_USER = 5; // a size given with SetPaperSizeMM

// Error codes (GetError).
constexpr uint32_t PRINTER_OK = 0;
constexpr uint32_t PRINTER_ABORT = 1;
constexpr uint32_t PRINTER_GENERALERROR = 2;
// StartJob while a job runs, or a page call outside a job.
constexpr uint32_t PRINTER_INVALIDSTATE = 3;
// The PDF printer has no output file, or the file cannot be written.
constexpr uint32_t PRINTER_NOFILE = 4;

class Printer : public OutputDevice
{
public:
    // The name of the printer that writes PDF files.
    static const char* PDF_PRINTER_NAME; // "PDF File"

    // The default printer of the machine, or the PDF printer when the machine
    // has none.
    Printer();
    // The named printer; an unknown name gives the PDF printer (IsValid
    // then tells the caller).
    explicit Printer(const String& printerName);
    ~Printer() override;

    // Printers of the machine, the PDF printer last.
    static uint16_t GetPrinterCount();
    static String GetPrinterName(uint16_t index);
    static String GetDefaultPrinterName();

    // False when the name given at construction was not known.
    bool IsValid() const;
    bool IsPDFPrinter() const;
    const String& GetName() const;
    // Where the output goes: the CUPS device name, or the PDF file's path.
    String GetPort() const;
    // The file the PDF printer writes (ignored by other printers).
    void SetPrintFile(const String& path);
    const String& GetPrintFile() const;

    // Copies; refused (false) while a job runs.
    bool SetCopyCount(uint16_t copies, bool collate = false);
    uint16_t GetCopyCount() const;
    // Orientation and paper may change between the pages of a job (they
    // apply from the next page on); refused within a page.
    bool SetOrientation(uint16_t orientation);
    uint16_t GetOrientation() const;
    bool SetPaper(uint16_t paper);
    bool SetPaperSizeMM(const T_SIZE<short>& sizeMM);
    uint16_t GetPaper() const;
    // Dots per inch; refused while a job runs or for values outside 72..1200.
    bool SetPrinterResolution(uint16_t dpi);

    // Paper, printable area and its offset on the paper for the current
    // orientation, in device pixels and in logical units.
    T_SIZE<short> GetPaperSizePixel() const;
    T_SIZE<short> GetPaperSize() const;
    T_POINT<short> GetPageOffsetPixel() const;
    T_POINT<short> GetPageOffset() const;
    T_SIZE<short> GetOutputSizePixel() const override;

    // Jobs and pages. Each returns false on failure, sets the error code and
    // calls the error handler with this printer.
    bool StartJob(const String& jobName);
    bool EndJob();
    bool AbortJob();
    bool StartPage();
    bool EndPage();
    bool IsJobActive() const;
    bool IsPrinting() const;     // between StartPage and EndPage
    uint16_t GetCurPage() const; // 1-based page being printed, 0 outside a job

    uint32_t GetError() const;
    void SetErrorHdl(const Link& handler);
    const Link& GetErrorHdl() const;
    // Called with this printer when EndJob or AbortJob is about to end a
    // running job, before anything of the job is finished.
    void SetEndPrintHdl(const Link& handler);
    const Link& GetEndPrintHdl() const;

    // The Qt printer (for the layer's print dialogs).
    QPrinter& GetQPrinter();

private:
    void SetError(uint32_t code);
    void UpdateResolution();
    QRect LayoutPixels(bool paintArea) const;

    struct Impl;
    std::unique_ptr<Impl> pPImpl;
};

} // namespace SV
