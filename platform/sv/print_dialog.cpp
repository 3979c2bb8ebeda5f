/*
 * Builds two modal dialogs from controls at fixed pixel positions and carries settings between the
 * caller, the controls and a Printer. Setters store values in members; Execute copies these into
 * the controls, runs the modal loop and, on a non-zero result, reads the controls back and passes
 * one setting on to the printer. A zero result leaves members and printer unchanged, so the
 * getters still give the values from before. The Printer pointer is borrowed and must stay valid
 * through Execute.
 */
#include "platform/sv/print_dialog.h"

#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/printer.h"

#include <QAbstractButton>

#include <algorithm>

namespace SV {

namespace {

T_POINT<short> P(int x, int y)
{
    return T_POINT<short>(static_cast<short>(x), static_cast<short>(y));
}
T_SIZE<short> S(int w, int h)
{
    return T_SIZE<short>(static_cast<short>(w), static_cast<short>(h));
}

// The text goes straight to the Qt button, so its ~ marks pass through ImplMnemonicText first. T
// needs ImplGetButton even when pText is null, because the branch is compiled either way.
template <class T> void Place(T& rControl, int x, int y, int w, int h, const char* pText = nullptr)
{
    rControl.SetPosSizePixel(P(x, y), S(w, h));
    if (pText) rControl.ImplGetButton()->setText(Control::ImplMnemonicText(pText).ToQString());
    rControl.Show();
}

} // namespace

// Controls of the setup dialog; the ids are those a test uses.
struct PrinterSetupControls
{
    // Members are built in declaration order, so WB_GROUP starts the radio group at aPortrait and
    // aLandscape follows in it; keep the two in this order.
    explicit PrinterSetupControls(Dialog* d)
        : aLabel(d), aList(d), aPortrait(d, WB_GROUP), aLandscape(d), aOK(d), aCancel(d)
    {
    }
    FixedText aLabel;
    ListBox aList;
    RadioButton aPortrait;
    RadioButton aLandscape;
    OKButton aOK;
    CancelButton aCancel;
};

PrinterSetupDialog::PrinterSetupDialog(Window* pParent)
    : ModalDialog(pParent, WB_STDMODAL), mpControls(std::make_unique<PrinterSetupControls>(this))
{
    PrinterSetupControls& c = *mpControls;
    SetText("Printer Setup");
    SetOutputSizePixel(S(330, 220));
    c.aLabel.SetPosSizePixel(P(10, 10), S(310, 20));
    c.aLabel.SetText("~Printer:");
    c.aLabel.Show();
    c.aList.SetPosSizePixel(P(10, 32), S(310, 100));
    c.aList.Show();
    Place(c.aPortrait, 10, 140, 150, 22, "P~ortrait");
    Place(c.aLandscape, 170, 140, 150, 22, "~Landscape");
    Place(c.aOK, 150, 185, 80, 26, "OK");
    Place(c.aCancel, 240, 185, 80, 26, "Cancel");
    c.aOK.SetDefault();
    // The list is filled once, here. With two machine printers i runs from 0 to 2 and the last
    // name is PDF File, so there is at least one entry.
    for (uint16_t i = 0; i < Printer::GetPrinterCount(); ++i)
        c.aList.InsertEntry(Printer::GetPrinterName(i));
    // Gives GetPrinterName a usable answer even when SetPrinter is not called.
    maName = Printer::GetDefaultPrinterName();
    c.aLabel.ImplSetResId(1);
    c.aList.ImplSetResId(1);
    c.aPortrait.ImplSetResId(1);
    c.aLandscape.ImplSetResId(2);
    c.aOK.ImplSetResId(1);
    c.aCancel.ImplSetResId(1);
}

// Defined here, where PrinterSetupControls is complete, because unique_ptr must be able to delete
// it. The controls are destroyed before the ModalDialog base they were created on.
PrinterSetupDialog::~PrinterSetupDialog() = default;

// Null drops the printer but keeps the name and orientation last set.
void PrinterSetupDialog::SetPrinter(Printer* pPrinter)
{
    mpPrinter = pPrinter;
    if (pPrinter) {
        maName = pPrinter->GetName();
        mnOrientation = pPrinter->GetOrientation();
    }
}

short PrinterSetupDialog::Execute()
{
    PrinterSetupControls& c = *mpControls;
    c.aList.SelectEntry(maName);
    // A name the list does not hold, such as a printer added after the list was filled, falls back
    // to the first entry.
    if (c.aList.GetSelectEntryCount() == 0) c.aList.SelectEntryPos(0);
    (mnOrientation == ORIENTATION_LANDSCAPE ? c.aLandscape : c.aPortrait).Check();
    const short nResult = ModalDialog::Execute();
    if (nResult) {
        if (c.aList.GetSelectEntryCount()) maName = c.aList.GetSelectEntry();
        mnOrientation = c.aLandscape.IsChecked() ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
        if (mpPrinter) mpPrinter->SetOrientation(mnOrientation);
    }
    return nResult;
}

struct PrintDialogControls
{
    explicit PrintDialogControls(Dialog* d)
        : aPrinter(d), aCopiesLabel(d), aCopies(d), aAll(d, WB_GROUP), aPages(d), aSelection(d),
          aFrom(d), aToLabel(d), aTo(d), aOK(d), aCancel(d)
    {
    }
    FixedText aPrinter;
    FixedText aCopiesLabel;
    NumericField aCopies;
    RadioButton aAll;
    RadioButton aPages;
    RadioButton aSelection;
    NumericField aFrom;
    FixedText aToLabel;
    NumericField aTo;
    OKButton aOK;
    CancelButton aCancel;
};

PrintDialog::PrintDialog(Window* pParent, uint32_t nStyle)
    : ModalDialog(pParent, nStyle), mpControls(std::make_unique<PrintDialogControls>(this))
{
    PrintDialogControls& c = *mpControls;
    SetText("Print");
    SetOutputSizePixel(S(330, 200));
    c.aPrinter.SetPosSizePixel(P(10, 10), S(310, 20));
    c.aPrinter.Show();
    c.aCopiesLabel.SetPosSizePixel(P(10, 40), S(120, 22));
    c.aCopiesLabel.SetText("Number of ~copies:");
    c.aCopiesLabel.Show();
    c.aCopies.SetPosSizePixel(P(140, 38), S(80, 24));
    // The lower bound matches Printer::SetCopyCount, which refuses 0.
    c.aCopies.SetMin(1);
    c.aCopies.SetMax(999);
    c.aCopies.SetFirst(1);
    c.aCopies.SetLast(999);
    c.aCopies.Show();
    Place(c.aAll, 10, 72, 150, 22, "~All pages");
    Place(c.aPages, 10, 98, 80, 22, "Pa~ges");
    Place(c.aSelection, 10, 124, 150, 22, "~Selection");
    c.aFrom.SetPosSizePixel(P(95, 97), S(70, 24));
    c.aFrom.Show();
    c.aToLabel.SetPosSizePixel(P(172, 100), S(25, 20));
    c.aToLabel.SetText("to");
    c.aToLabel.Show();
    c.aTo.SetPosSizePixel(P(200, 97), S(70, 24));
    c.aTo.Show();
    Place(c.aOK, 150, 165, 80, 26, "OK");
    Place(c.aCancel, 240, 165, 80, 26, "Cancel");
    c.aOK.SetDefault();
    c.aPrinter.ImplSetResId(1);
    c.aCopiesLabel.ImplSetResId(2);
    c.aToLabel.ImplSetResId(3);
    c.aCopies.ImplSetResId(1);
    c.aFrom.ImplSetResId(2);
    c.aTo.ImplSetResId(3);
    c.aAll.ImplSetResId(1);
    c.aPages.ImplSetResId(2);
    c.aSelection.ImplSetResId(3);
    c.aOK.ImplSetResId(1);
    c.aCancel.ImplSetResId(1);
}

PrintDialog::~PrintDialog() = default;

// Replaces any count given before, so call SetCopyCount after this to override the printer's own
// count. Null leaves the count alone.
void PrintDialog::SetPrinter(Printer* pPrinter)
{
    mpPrinter = pPrinter;
    if (pPrinter) mnCopies = std::max<uint16_t>(1, pPrinter->GetCopyCount());
}

void PrintDialog::SetCopyCount(uint16_t nCopies)
{
    mnCopies = std::max<uint16_t>(1, nCopies);
}
void PrintDialog::SetMinPage(uint16_t nPage)
{
    mnMin = nPage;
}
void PrintDialog::SetMaxPage(uint16_t nPage)
{
    mnMax = nPage;
}
void PrintDialog::SetFirstPage(uint16_t nPage)
{
    mnFirst = nPage;
}
void PrintDialog::SetLastPage(uint16_t nPage)
{
    mnLast = nPage;
}

// PRINTRANGE_ALL is ignored: that choice stays available as the fallback for a disabled range.
void PrintDialog::EnableRange(PrintRange eRange, bool bEnable)
{
    if (eRange == PRINTRANGE_PAGES) mbPagesEnabled = bEnable;
    if (eRange == PRINTRANGE_SELECTION) mbSelectionEnabled = bEnable;
}

void PrintDialog::CheckRange(PrintRange eRange)
{
    meRange = eRange;
}

short PrintDialog::Execute()
{
    PrintDialogControls& c = *mpControls;
    c.aPrinter.SetText(String("Printer: ") + (mpPrinter ? mpPrinter->GetName() : String()));
    c.aCopies.SetValue(mnCopies);
    // Limits given the wrong way round are swapped: 20 and 5 become 5 to 20.
    const uint16_t nMin = std::min(mnMin, mnMax), nMax = std::max(mnMin, mnMax);
    // Limits go in before the values, so that the values meet this run's limits and not those left
    // by an earlier Execute.
    for (NumericField* f : {&c.aFrom, &c.aTo}) {
        f->SetMin(nMin);
        f->SetMax(nMax);
        f->SetFirst(nMin);
        f->SetLast(nMax);
    }
    c.aFrom.SetValue(mnFirst);
    c.aTo.SetValue(mnLast);
    c.aPages.Enable(mbPagesEnabled);
    c.aFrom.Enable(mbPagesEnabled);
    c.aTo.Enable(mbPagesEnabled);
    // Enabling and checking are independent until here: PRINTRANGE_PAGES with mbPagesEnabled false
    // checks aAll.
    c.aSelection.Enable(mbSelectionEnabled);
    (meRange == PRINTRANGE_PAGES && mbPagesEnabled           ? c.aPages
     : meRange == PRINTRANGE_SELECTION && mbSelectionEnabled ? c.aSelection
                                                             : c.aAll)
        .Check();
    const short nResult = ModalDialog::Execute();
    if (nResult) {
        mnCopies = static_cast<uint16_t>(c.aCopies.GetValue());
        meRange = c.aPages.IsChecked()       ? PRINTRANGE_PAGES
                  : c.aSelection.IsChecked() ? PRINTRANGE_SELECTION
                                             : PRINTRANGE_ALL;
        // A range given backwards prints the same pages forwards.
        const uint16_t a = static_cast<uint16_t>(c.aFrom.GetValue());
        const uint16_t b = static_cast<uint16_t>(c.aTo.GetValue());
        // From 9 to 4 is stored as 4 and 9. Both are stored whichever range is checked, so callers
        // need GetCheckedRange to know whether they apply.
        mnFirst = std::min(a, b);
        mnLast = std::max(a, b);
        if (mpPrinter) mpPrinter->SetCopyCount(mnCopies);
    }
    return nResult;
}

} // namespace SV
