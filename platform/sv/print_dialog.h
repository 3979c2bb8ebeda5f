#pragma once
// The printer setup dialog (which printer, orientation) and the print
// dialog (copies, page range), over the printers of the layer. Both are
// modal dialogs built in code; a test answers them like any other through
// their controls:
//   setup: ListBox 1 (printers), RadioButton 1 portrait / 2 landscape;
//   print: FixedText 1 (printer name), NumericField 1 (copies), RadioButton
//          1 all pages / 2 range / 3 selection, NumericField 2 and 3 (from,
//          to); OK and Cancel buttons with id 1.

#include "platform/sv/dialog.h"
#include "platform/sv/printer.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

namespace SV {

class Printer;
struct PrinterSetupControls;
struct PrintDialogControls;

class PrinterSetupDialog : public ModalDialog
{
public:
    explicit PrinterSetupDialog(Window* pParent);
    ~PrinterSetupDialog() override;

    // The printer whose name and orientation the dialog starts from. After
    // OK the printer takes the chosen orientation; the chosen name is in
    // GetPrinterName (a printer's name is fixed at its construction).
    void SetPrinter(Printer* pPrinter);
    Printer* GetPrinter() const { return mpPrinter; }
    const String& GetPrinterName() const { return maName; }
    uint16_t GetOrientation() const { return mnOrientation; }

    short Execute() override;

private:
    Printer* mpPrinter = nullptr;
    String maName;
    uint16_t mnOrientation = ORIENTATION_PORTRAIT;
    std::unique_ptr<PrinterSetupControls> mpControls;
};

// Page ranges of the print dialog.
enum PrintRange : uint16_t
{
    PRINTRANGE_ALL = 0,
    PRINTRANGE_PAGES = 1,
    PRINTRANGE_SELECTION = 2,
};

class PrintDialog : public ModalDialog
{
public:
    explicit PrintDialog(Window* pParent, uint32_t nStyle = WB_STDMODAL);
    ~PrintDialog() override;

    // After OK the printer takes the number of copies.
    void SetPrinter(Printer* pPrinter);
    Printer* GetPrinter() const { return mpPrinter; }

    void SetCopyCount(uint16_t nCopies);
    uint16_t GetCopyCount() const { return mnCopies; }
    // The pages there are; the range offered lies within them.
    void SetMinPage(uint16_t nPage);
    void SetMaxPage(uint16_t nPage);
    void SetFirstPage(uint16_t nPage);
    uint16_t GetFirstPage() const { return mnFirst; }
    void SetLastPage(uint16_t nPage);
    uint16_t GetLastPage() const { return mnLast; }
    void EnableRange(PrintRange eRange, bool bEnable = true);
    void CheckRange(PrintRange eRange);
    PrintRange GetCheckedRange() const { return meRange; }

    short Execute() override;

private:
    Printer* mpPrinter = nullptr;
    uint16_t mnCopies = 1;
    uint16_t mnMin = 1;
    uint16_t mnMax = 1;
    uint16_t mnFirst = 1;
    uint16_t mnLast = 1;
    PrintRange meRange = PRINTRANGE_ALL;
    bool mbPagesEnabled = true;
    bool mbSelectionEnabled = false;
    std::unique_ptr<PrintDialogControls> mpControls;
};

} // namespace SV
