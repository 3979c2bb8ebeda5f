/*
 * Runs the print dialogs and the panels inside them, which edit page edges, header and footnote
 * flags, printer, copies and page range. DlgPrint collects reduced panels from the documents, lets
 * them read their data, arranges them in its area and later has them write back. The flags travel
 * as one bit mask that PageFlagBoxes spreads over seven check boxes and gathers again, while
 * PageEdgeSetup works in centimetres whichever unit is on show. Panels hold the user's changes
 * themselves until they are told to save. Controls that come from a resource are created before
 * that resource or record is closed.
 */
#include "framework/print/print_dialogs.h"
#include "framework/app/x_app.h"

#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/print/page_layout.h"
#include "framework/print/preview_doc.h"
#include "gui/draw_helpers.h"
#include "gui/gdi_util.h"
#include "gui/x_printer.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/print_dialog.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cmath>

namespace {

// Flag bits of the check boxes 1..7.
constexpr uint16_t kBoxBits[7] = {
    PAGE_PRINT_NAME | PAGE_PRINT_STUDYNAME, // 1 "File Path"
    PAGE_PRINT_PAGENO,                      // 2 "Page Number"
    PAGE_PRINT_DATE,                        // 3 "Current Date"
    PAGE_PRINT_LASTCHANGED,                 // 4 "Last Change Time"
    PAGE_PRINT_SOFTWARE,                    // 5 "Software Version"
    PAGE_PRINT_AUTHOR,                      // 6 "Author"
    PAGE_PRINT_COMMENT,                     // 7 "Comment"
};

// Two decimals in the edge fields.
constexpr uint16_t kEdgeDigits = 2;
// The fields hold whole numbers in hundredths of the unit, so 2.54 cm is the field value 254. This
// factor must stay 10 to the power of kEdgeDigits, or shown and stored edges drift apart.
constexpr double kEdgeScale = 100.0;
constexpr double kCmPerInch = 2.54;

// The printer's name and where it prints; the PDF printer has no place
// until a file is chosen, and shows its name alone then.
SV::String PrinterDescription(SV::Printer& printer)
{
    const SV::String port = printer.GetPort();
    return port.IsEmpty() ? printer.GetName() : printer.GetName() + " at " + port;
}

SV::Printer* SvPrinter(XPrinter* printer)
{
    return printer ? printer->GetPrinterA() : nullptr;
}

} // namespace

// ---- header and footnote check boxes ----

void PageFlagBoxes::Show(SV::CheckBox* const boxes[7], uint16_t flags)
{
    for (int i = 0; i < 7; ++i) {
        if (!boxes[i]) continue;
        // Box 1 shows the name bit alone.
        const uint16_t bits = i == 0 ? uint16_t(PAGE_PRINT_NAME) : kBoxBits[i];
        boxes[i]->Check((flags & bits) != 0);
    }
    // Index 5 is box 6, "Author". Disabling it does not clear it: its check mark still follows the
    // flags, and Take reads it like the other boxes.
    if (boxes[5]) boxes[5]->Enable((flags & PAGE_HAS_AUTHOR) != 0);
}

uint16_t PageFlagBoxes::Take(SV::CheckBox* const boxes[7])
{
    // The mask is built up from zero, so bits that have no box, such as PAGE_HAS_AUTHOR, are
    // missing from the result. A caller that needs them has to put them back, as
    // PageReducedPrintSetup::HeaderHdl does.
    uint16_t flags = 0;
    for (int i = 0; i < 7; ++i)
        if (boxes[i] && boxes[i]->IsChecked()) flags = static_cast<uint16_t>(flags | kBoxBits[i]);
    return flags;
}

namespace {
void MakeFlagBoxes(SV::Window* owner, SV::CheckBox* boxes[7])
{
    // Resource ids count from 1 and the array from 0. The order must match kBoxBits, because Show
    // and Take pair boxes and bits by index alone.
    for (uint16_t id = 1; id <= 7; ++id)
        boxes[id - 1] = new SV::CheckBox(owner, SV::ResId(id));
}

void DeleteAll(SV::CheckBox* boxes[7])
{
    for (int i = 0; i < 7; ++i) {
        delete boxes[i];
        boxes[i] = nullptr;
    }
}
} // namespace

// ---- PageEdgeSetup ----

PageEdgeSetup::PageEdgeSetup(PanelControls& controls)
{
    // The sides are numbered 0 left, 1 right, 2 top, 3 bottom throughout this class. The resource
    // numbers them differently, so side 0 loads label and field 4, and side 2 loads label and
    // field 2.
    static const uint16_t ids[4] = {4, 5, 2, 3};
    for (int side = 0; side < 4; ++side) {
        m_labels[side] = controls.Add<SV::FixedText>(ids[side]);
        m_fields[side] = controls.Add<SV::MetricField>(ids[side]);
        m_fields[side]->SetDecimalDigits(kEdgeDigits);
        // The limits are in hundredths of the unit: 99999 allows up to 999.99, and one spin step
        // of 10 changes an edge by 0.10.
        m_fields[side]->SetMin(0);
        m_fields[side]->SetMax(99999);
        m_fields[side]->SetSpinSize(10);
    }
    m_unitList = controls.Add<SV::ListBox>(1);
    // Entries are added only if the list has none yet. "cm" has to be at position 0 and "inch" at
    // position 1, since ChangeUnit selects by position, while UnitSelectHdl goes by the text "cm".
    if (m_unitList->GetEntryCount() == 0) {
        m_unitList->InsertEntry(SV::String("cm"));
        m_unitList->InsertEntry(SV::String("inch"));
    }
    m_unitList->ChangeSelectHdl(LINK(this, PageEdgeSetup, UnitSelectHdl));
    ChangeUnit(PAGE_UNIT_CM);
}

// The controls go with their panel, after this.
PageEdgeSetup::~PageEdgeSetup()
{
    // The list box outlives this object, so the link is cleared; otherwise a later selection would
    // call a handler on a destroyed PageEdgeSetup.
    m_unitList->ChangeSelectHdl(SV::Link());
}

double PageEdgeSetup::FieldCm(int side) const
{
    const int32_t shown = m_fields[side]->GetValue();
    // An edge the user has not touched is returned exactly as it was set, not as it was rounded
    // for display. With inches on show, 1 cm appears as 0.39; converting that back would give
    // 0.9906 cm, and the loss would add up with each change of unit.
    if (shown == m_shown[side]) return m_cm[side];
    const double value = shown / kEdgeScale;
    return m_unit == PAGE_UNIT_INCH ? value * kCmPerInch : value;
}

void PageEdgeSetup::SetFieldCm(int side, double cm)
{
    const double value = m_unit == PAGE_UNIT_INCH ? cm / kCmPerInch : cm;
    m_fields[side]->SetValue(static_cast<int32_t>(std::lround(value * kEdgeScale)));
    m_cm[side] = cm;
    // The shown value is read back from the field instead of being taken from the rounding above.
    // If the field adjusts the number to its limits, FieldCm still sees the edge as untouched and
    // returns the cm value given here.
    m_shown[side] = m_fields[side]->GetValue();
}

void PageEdgeSetup::SetEdges(const DRectangle& edges, uint16_t unit)
{
    // The unit is set before the edges, because SetFieldCm converts with the current unit. Any
    // value other than PAGE_UNIT_INCH counts as centimetres.
    ChangeUnit(unit == PAGE_UNIT_INCH ? PAGE_UNIT_INCH : PAGE_UNIT_CM);
    SetFieldCm(0, edges.Left());
    SetFieldCm(1, edges.Right());
    SetFieldCm(2, edges.Top());
    SetFieldCm(3, edges.Bottom());
}

DRectangle PageEdgeSetup::GetEdges() const
{
    // The rectangle takes left, top, right, bottom, hence the side order 0, 2, 1, 3.
    return DRectangle(FieldCm(0), FieldCm(2), FieldCm(1), FieldCm(3));
}

void PageEdgeSetup::ChangeUnit(uint16_t unit)
{
    // All four edges are read as centimetres before m_unit changes, because FieldCm interprets the
    // field values by the old unit. Going from cm to inch, a field showing 254 is read as 2.54 cm
    // and then set to 100, which is 1.00 inch.
    double cm[4];
    for (int side = 0; side < 4; ++side)
        cm[side] = FieldCm(side);
    m_unit = unit == PAGE_UNIT_INCH ? PAGE_UNIT_INCH : PAGE_UNIT_CM;
    for (int side = 0; side < 4; ++side) {
        m_fields[side]->SetUnit(m_unit == PAGE_UNIT_INCH ? SV::FUNIT_INCH : SV::FUNIT_CM);
        SetFieldCm(side, cm[side]);
    }
    m_unitList->SelectEntryPos(m_unit == PAGE_UNIT_INCH ? 1 : 0);
}

int32_t PageEdgeSetup::UnitSelectHdl(SV::ListBox* list)
{
    const bool cm = list->GetSelectEntry().Equals(SV::String("cm"));
    ChangeUnit(cm ? PAGE_UNIT_CM : PAGE_UNIT_INCH);
    return 0;
}

// ---- DlgHeaderSetup ----

DlgHeaderSetup::DlgHeaderSetup(SV::Window* parent, uint16_t flags)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_HEADER_SETUP))
{
    MakeFlagBoxes(this, m_boxes);
    m_groups[0] = new SV::GroupBox(this, SV::ResId(2));
    m_groups[1] = new SV::GroupBox(this, SV::ResId(3));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    FreeResource();
    // The boxes take their state from the caller's flags only here, after they have been loaded.
    // The caller reads the result through GetFlags once Execute has returned, while the dialog
    // still exists.
    PageFlagBoxes::Show(m_boxes, flags);
}

DlgHeaderSetup::~DlgHeaderSetup()
{
    delete m_cancel;
    delete m_ok;
    delete m_groups[1];
    delete m_groups[0];
    DeleteAll(m_boxes);
}

uint16_t DlgHeaderSetup::GetFlags() const
{
    return PageFlagBoxes::Take(m_boxes);
}

// ---- ReducedPrintSetup ----

ReducedPrintSetup::ReducedPrintSetup(SV::Window* parent, const SV::ResId& resId, bool closeResource)
    : DlgPanelWindow(parent, resId, true)
{
    SetAutoSave(true);
    Controls().OpenRecord(parent, resId);
    // The box belongs to the panel's record but lives in the parent.
    m_checkPrint = Controls().AddCheckBoxIn(parent, 1);
    m_checkPrint->Check(true);
    m_checkPrint->ChangeClickHdl(LINK(this, ReducedPrintSetup, CheckPrintHdl));
    // A derived class that loads more controls from the same record passes false, adds them in its
    // own constructor and then calls CloseResource itself.
    if (closeResource) CloseResource();
}

ReducedPrintSetup::~ReducedPrintSetup() = default;

void ReducedPrintSetup::CloseResource()
{
    Controls().EndRecord();
}

SV::CheckBox* ReducedPrintSetup::GetCheckPrint(int n)
{
    // Callers count n up from 0 until they get null, so an override must return null after its
    // last box or those loops never end.
    return n == 0 ? m_checkPrint : nullptr;
}

void ReducedPrintSetup::OfferCheckPrint(bool offered, bool print)
{
    SV::CheckBox* box = GetCheckPrint(0);
    if (!box) return;
    // When printing is not offered, the print argument is ignored and the box ends up both cleared
    // and disabled.
    if (offered) {
        box->Enable();
        box->Check(print);
    } else {
        box->Check(false);
        box->Disable();
    }
}

int32_t ReducedPrintSetup::CheckPrintHdl(SV::CheckBox* box)
{
    // The check box is a child of the parent window, so it stays usable while the panel is
    // disabled, and the user can switch the panel on again.
    Enable(box->IsChecked());
    return 0;
}

// ---- PanelArea ----

PanelArea::PanelArea(SV::Window* parent, const SV::ResId& resId) : SV::Window(parent, resId)
{
    // The record scope lasts until the constructor ends, so the inner panel, a child resource of
    // this area, is built while the area's record is in force.
    SV::WindowRecordScope record(parent, this, resId);
    panel_ = std::make_unique<ReducedPrintSetup>(this, SV::ResId(2, resId.GetResMgr()), true);
}

PanelArea::~PanelArea() = default;

void PanelArea::Paint(const SV::T_RECTANGLE<short>&)
{
    // The rectangle's right and bottom edges are inclusive: an area of 200 by 100 pixels gets a
    // frame from 0, 0 to 199, 99. SetReducedPanel leaves this one-pixel border free when it places
    // the panels.
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    DrawIn3DRect(*this, SV::T_RECTANGLE<short>(0, 0, static_cast<short>(size.Width() - 1),
                                               static_cast<short>(size.Height() - 1)));
}

// ---- DlgPrint ----

DlgPrint::DlgPrint(SV::Window* parent, const SV::ResId& resId) : DlgPanelDialog(parent, resId)
{
    // Ids are told apart by control type, so id 1 can serve the label, the area and each of the
    // buttons. The numbers have to agree with the dialog's resource.
    m_printerLabel = new SV::FixedText(this, SV::ResId(1));
    m_printerText = new SV::FixedText(this, SV::ResId(2));
    m_area = new PanelArea(this, SV::ResId(1));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_printerButton = new SV::PushButton(this, SV::ResId(1));
    m_copiesText = new SV::FixedText(this, SV::ResId(3));
    m_copies = new SV::NumericField(this, SV::ResId(1));
    FreeResource();
    m_copies->SetMin(0);
    m_copies->SetMax(999);
    m_printerButton->ChangeClickHdl(LINK(this, DlgPrint, PrinterHdl));
}

DlgPrint::~DlgPrint()
{
    // The panels live in the area: they go first.
    ResetDialog(app_, -1, 0);
    delete m_copies;
    delete m_copiesText;
    delete m_printerButton;
    delete m_cancel;
    delete m_ok;
    delete m_area;
    delete m_printerText;
    delete m_printerLabel;
}

void DlgPrint::ShowPrinterText()
{
    SV::Printer* printer = SvPrinter(printer_);
    // A printer without a name is treated like no printer at all, here as well as in
    // SetApplication and OK.
    if (printer && !printer->GetName().IsEmpty()) {
        m_printerText->SetText(PrinterDescription(*printer));
        m_printerButton->Enable(true);
    } else {
        m_printerText->SetText(SV::String("Error: no printer selected"));
        m_printerButton->Enable(false);
    }
}

void DlgPrint::SetApplication(XApp* app, COLLECT_PAGES collect)
{
    m_collect = collect;
    SV::String title;
    // A preview makes no copies, so the copy field and its label are hidden. They still exist, and
    // GetCopyCount can still be called.
    if (collect == COLLECT_PREVIEW) {
        title = "Preview ";
        m_copiesText->Hide();
        m_copies->Hide();
    } else {
        title = "Print ";
    }
    app_ = app;
    // Without an application only the title is set; the printer text and the copy count keep their
    // earlier state.
    if (app) {
        printer_ = app->GetPrinterA();
        ShowPrinterText();
        if (SV::Printer* printer = SvPrinter(printer_); printer && !printer->GetName().IsEmpty())
            m_copies->SetValue(printer->GetCopyCount());
        title += app->GetStudyName(true);
    }
    SetText(title);
}

int32_t DlgPrint::PrinterHdl(SV::PushButton*)
{
    SV::Printer* printer = SvPrinter(printer_);
    if (!printer || !app_) return 0;
    SV::PrinterSetupDialog dialog(this);
    dialog.SetPrinter(printer);
    GdiUtil::CenterOnParent(dialog);
    if (dialog.Execute()) {
        if (!dialog.GetPrinterName().IsEmpty() &&
            !dialog.GetPrinterName().Equals(printer->GetName()))
            app_->ChangePrinterA(dialog.GetPrinterName(), dialog.GetOrientation());
        // The printer is fetched again because ChangePrinterA may have put another one in place.
        // The local pointer must not be used after that call.
        printer_ = app_->GetPrinterA();
        ShowPrinterText();
    }
    return 0;
}

long DlgPrint::OK()
{
    SV::Printer* printer = SvPrinter(printer_);
    if (printer && !printer->GetName().IsEmpty()) return 1;
    ShowXErrorMessage(XERR_NOPRINTER, "");
    return 0;
}

void DlgPrint::InitExtDialog(XApp* app, short ownerId, uint16_t panelId)
{
    // Rebuilds the list of panels. The preview document comes first, so its panel, if it supplies
    // one, is the front panel that SetReducedPanel stretches over the full width; the other
    // documents follow in list order.
    ResetDialog(app, ownerId, panelId);
    if (!app_) return;
    const SV::T_SIZE<short> areaSize = m_area->GetOutputSizePixel();
    if (SV::CheckBox* box = m_area->GetReducedPanel()->GetCheckPrint(0))
        box->SetPosPixel(SV::T_POINT<short>(5, static_cast<short>(areaSize.Height() - 24)));

    auto add = [&](XAppExtension* ext) {
        XDocument* doc = dynamic_cast<XDocument*>(ext);
        if (!doc) return;
        // Every document is asked for the preview document's panel 1010.
        DlgPanelWindow* panel = doc->GetPanelWindow(m_area, PREVIEW_XID, RID_PANEL_PAGE_REDUCED);
        if (!panel) return;
        // These panels are saved through SaveToDocData instead of by themselves. SetNotify also
        // makes this dialog the parent of the header dialog that PageReducedPrintSetup opens.
        panel->SetAutoSave(false);
        panel->SetNotify(this);
        AddPanel(panel);
    };
    XDocument* preview = app_->XDocAtXId(PREVIEW_XID);
    if (preview) add(preview);
    // The preview document was added above and is skipped here, so that its panel does not appear
    // twice. Extensions with the id -1 are left out as well.
    if (XAppExtList* docs = app_->GetXDocList())
        for (XAppExtension* ext : *docs)
            if (ext && ext != preview && ext->XId() != -1) add(ext);

    // Stacking: the first panel ends on top.
    const std::vector<DlgPanelWindow*>& panels = GetPanels();
    // The loop runs from the last panel down to index 1: with three panels it raises 2, then 1.
    // Each raised window covers those raised before it, so earlier panels end up higher.
    for (size_t i = panels.size(); i-- > 1;)
        panels[i]->ToTop();
    // The check boxes are siblings of the panels inside the area. They are raised in a second
    // pass, because a panel raised after a box could cover it.
    for (size_t i = panels.size(); i-- > 1;)
        if (auto* reduced = dynamic_cast<ReducedPrintSetup*>(panels[i]))
            for (int n = 0; SV::CheckBox* box = reduced->GetCheckPrint(n); ++n)
                box->ToTop();
    if (!panels.empty()) panels.front()->ToTop();
}

void DlgPrint::InitFromDocData(const XApp* app, const XData& data)
{
    for (DlgPanelWindow* panel : GetPanels())
        panel->InitFromDocData(app, data);
    // The layout comes after the panels have read their data, because it depends on which of them
    // are visible and how large they are.
    SetReducedPanel();
}

void DlgPrint::SaveToDocData(XApp* app, XData& data) const
{
    for (DlgPanelWindow* panel : GetPanels())
        panel->SaveToDocData(app, data);
}

uint16_t DlgPrint::GetCopyCount() const
{
    // Negative values become 0 before the narrowing; a plain cast would turn -1 into 65535.
    return static_cast<uint16_t>(std::max<int32_t>(0, m_copies->GetValue()));
}

uint16_t DlgPrint::ChangeCopyCount(uint16_t copies)
{
    // Works as an exchange: the new count goes into the field and the former one is returned, so a
    // caller can restore it later.
    const uint16_t old = GetCopyCount();
    m_copies->SetValue(copies);
    return old;
}

void DlgPrint::WidenForPanels()
{
    // A document's panel wider than the room right of the print boxes
    // widens the dialog, so that its options show whole; the area, the
    // printer's text and the buttons at the right edge go with the edge.
    const std::vector<DlgPanelWindow*>& panels = GetPanels();
    // The right-hand column starts at x 160 and leaves one pixel for the frame, hence 161, the
    // same figure SetReducedPanel uses. An area 400 wide has room for 239; a panel of 280 then
    // widens the dialog by 41.
    const short room = static_cast<short>(m_area->GetOutputSizePixel().Width() - 161);
    short widest = room;
    // Panel 0 is left out because it spans the full width. As widest starts at room, the dialog
    // can grow here but not shrink, and a repeated call finds the panels already fitting.
    for (size_t i = 1; i < panels.size(); ++i)
        if (panels[i]->IsVisible()) widest = std::max(widest, panels[i]->GetSizePixel().Width());
    const short grow = static_cast<short>(widest - room);
    if (grow <= 0) return;
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    SetOutputSizePixel(SV::T_SIZE<short>(static_cast<short>(size.Width() + grow), size.Height()));
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_area), static_cast<SV::Window*>(m_printerText)}) {
        const SV::T_SIZE<short> s = w->GetSizePixel();
        w->SetSizePixel(SV::T_SIZE<short>(static_cast<short>(s.Width() + grow), s.Height()));
    }
    for (SV::Window* w : {static_cast<SV::Window*>(m_ok), static_cast<SV::Window*>(m_cancel),
                          static_cast<SV::Window*>(m_printerButton)}) {
        const SV::T_POINT<short> pos = w->GetPosPixel();
        w->SetPosPixel(SV::T_POINT<short>(static_cast<short>(pos.X() + grow), pos.Y()));
    }
}

void DlgPrint::SetReducedPanel()
{
    const std::vector<DlgPanelWindow*>& panels = GetPanels();
    if (panels.empty()) return;
    // This may widen the area, so its size is read only afterwards.
    WidenForPanels();
    const SV::T_SIZE<short> areaSize = m_area->GetOutputSizePixel();
    const short W = areaSize.Width();
    const short H = areaSize.Height();
    const short h0 = panels.front()->GetSizePixel().Height();
    panels.front()->SetPosSizePixel(SV::T_POINT<short>(1, 1),
                                    SV::T_SIZE<short>(static_cast<short>(W - 2), h0));
    // Two columns grow downwards below the front panel: y for the panels on the right, boxY for
    // their check boxes on the left. With h0 = 90 and visible panels of 60 and 40, y goes from 91
    // to 151 and 191.
    int y = h0 + 1;
    int boxY = h0 + 5;
    for (size_t i = 1; i < panels.size(); ++i) {
        DlgPanelWindow* panel = panels[i];
        // A hidden panel takes up no height. Its check boxes are placed all the same, as that step
        // does not depend on the panel's visibility.
        if (panel->IsVisible()) {
            const short h = panel->GetSizePixel().Height();
            panel->SetPosSizePixel(SV::T_POINT<short>(160, static_cast<short>(y)),
                                   SV::T_SIZE<short>(static_cast<short>(W - 161), h));
            y += h;
        }
        if (auto* reduced = dynamic_cast<ReducedPrintSetup*>(panel))
            for (int n = 0; SV::CheckBox* box = reduced->GetCheckPrint(n); ++n) {
                box->SetPosPixel(SV::T_POINT<short>(5, static_cast<short>(boxY)));
                boxY += box->GetSizePixel().Height();
            }
    }
    ReducedPrintSetup* own = m_area->GetReducedPanel();
    // The area's own panel fills what is left. With y = 191 and H = 250 it gets 250 - 1 - 191 = 58
    // pixels, rows 191 to 248, and row 249 stays free for the frame. If nothing is left, the panel
    // is hidden.
    if (y < H) {
        own->SetPosSizePixel(
            SV::T_POINT<short>(160, static_cast<short>(y)),
            SV::T_SIZE<short>(static_cast<short>(W - 161), static_cast<short>(H - 1 - y)));
        own->Show();
    } else {
        if (y > H) {
            // The panels need more height than the area has, so the dialog grows by the shortfall:
            // y = 191 and H = 180 give 11. The area is set to y + 1 to keep a row for the frame
            // below the last panel.
            const short grow = static_cast<short>(y - H);
            const SV::T_SIZE<short> size = GetOutputSizePixel();
            SetOutputSizePixel(
                SV::T_SIZE<short>(size.Width(), static_cast<short>(size.Height() + grow)));
            m_area->SetSizePixel(
                SV::T_SIZE<short>(m_area->GetSizePixel().Width(), static_cast<short>(y + 1)));
            // Everything below the area goes down with its bottom.
            for (SV::Window* w :
                 {static_cast<SV::Window*>(m_copiesText), static_cast<SV::Window*>(m_copies),
                  static_cast<SV::Window*>(m_ok), static_cast<SV::Window*>(m_cancel)}) {
                const SV::T_POINT<short> pos = w->GetPosPixel();
                w->SetPosPixel(SV::T_POINT<short>(pos.X(), static_cast<short>(pos.Y() + grow)));
            }
        }
        own->Hide();
    }
    // The area's own panel is an empty placeholder that prints nothing: its
    // check box ("CheckBox") would offer a choice that is none.
    if (SV::CheckBox* box = own->GetCheckPrint(0)) box->Hide();
}

// ---- PrintDlgNoSetup ----

PrintDlgNoSetup::PrintDlgNoSetup(SV::Window* parent, SV::Printer& printer)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_PRINT_NOSETUP))
{
    // The fields loaded here start without a page range; the caller supplies it through
    // SetFirstPage and SetLastPage.
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_printerLabel = new SV::FixedText(this, SV::ResId(1));
    m_printerText = new SV::FixedText(this, SV::ResId(2));
    m_all = new SV::RadioButton(this, SV::ResId(1));
    m_selection = new SV::RadioButton(this, SV::ResId(2));
    m_pages = new SV::RadioButton(this, SV::ResId(3));
    m_fromText = new SV::FixedText(this, SV::ResId(10));
    m_from = new SV::NumericField(this, SV::ResId(10));
    m_toText = new SV::FixedText(this, SV::ResId(11));
    m_to = new SV::NumericField(this, SV::ResId(11));
    m_toFile = new SV::CheckBox(this, SV::ResId(1));
    m_copiesText = new SV::FixedText(this, SV::ResId(3));
    m_copies = new SV::NumericField(this, SV::ResId(1));
    m_range = new SV::GroupBox(this, SV::ResId(1));
    FreeResource();
    m_printerText->SetText(printer.GetName().IsEmpty() ? SV::String("Error: no printer selected")
                                                       : PrinterDescription(printer));
    m_copies->SetMin(0);
    m_copies->SetMax(999);
    m_all->Check(true);
    // Both fields share one handler, which is connected only after the controls are set up with
    // "all" as the chosen range.
    m_from->ChangeModifyHdl(LINK(this, PrintDlgNoSetup, FieldModifyHdl));
    m_to->ChangeModifyHdl(LINK(this, PrintDlgNoSetup, FieldModifyHdl));
}

PrintDlgNoSetup::~PrintDlgNoSetup()
{
    delete m_range;
    delete m_copies;
    delete m_copiesText;
    delete m_toFile;
    delete m_to;
    delete m_toText;
    delete m_from;
    delete m_fromText;
    delete m_pages;
    delete m_selection;
    delete m_all;
    delete m_printerText;
    delete m_printerLabel;
    delete m_cancel;
    delete m_ok;
}

int32_t PrintDlgNoSetup::FieldModifyHdl(SV::NumericField*)
{
    // An edit in either page field selects the page range option. m_settingPages holds this back
    // while the program itself fills the fields, and a disabled option is never selected this way.
    if (!m_settingPages && m_pages->IsEnabled()) m_pages->Check(true);
    return 0;
}

void PrintDlgNoSetup::SetCopyCount(uint16_t copies)
{
    m_copies->SetValue(copies);
}

uint16_t PrintDlgNoSetup::GetCopyCount() const
{
    return static_cast<uint16_t>(std::max<int32_t>(0, m_copies->GetValue()));
}

void PrintDlgNoSetup::SetFirstPage(uint16_t page)
{
    // The first page becomes the lower limit of both fields, and SetLastPage sets the upper one.
    // After SetFirstPage(1) and SetLastPage(12) both accept 1 to 12 and show 1 and 12. The guard
    // flag keeps these calls from changing the chosen range option.
    m_settingPages = true;
    m_from->SetMin(page);
    m_to->SetMin(page);
    m_from->SetValue(page);
    m_settingPages = false;
}

uint16_t PrintDlgNoSetup::GetFirstPage() const
{
    return static_cast<uint16_t>(std::max<int32_t>(0, m_from->GetValue()));
}

void PrintDlgNoSetup::SetLastPage(uint16_t page)
{
    m_settingPages = true;
    m_from->SetMax(page);
    m_to->SetMax(page);
    m_to->SetValue(page);
    m_settingPages = false;
}

uint16_t PrintDlgNoSetup::GetLastPage() const
{
    return static_cast<uint16_t>(std::max<int32_t>(0, m_to->GetValue()));
}

void PrintDlgNoSetup::EnablePageFields(bool enable)
{
    m_pages->Enable(enable);
    m_from->Enable(enable);
    m_to->Enable(enable);
}

bool PrintDlgNoSetup::IsPageFieldsEnabled() const
{
    // The option stands for all three controls, which EnablePageFields switches together.
    return m_pages->IsEnabled();
}

void PrintDlgNoSetup::EnableSelection(bool enable)
{
    m_selection->Enable(enable);
}

bool PrintDlgNoSetup::IsSelectionEnabled() const
{
    return m_selection->IsEnabled();
}

void PrintDlgNoSetup::CheckSelection(bool check)
{
    m_selection->Check(check);
}

bool PrintDlgNoSetup::IsSelectionChecked() const
{
    return m_selection->IsChecked();
}

// ---- PagePrintSetup ----

PagePrintSetup::PagePrintSetup(SV::Window* parent, const SV::ResId& resId, bool framed)
    : DlgPanelWindow(parent, resId, framed)
{
    Controls().OpenRecord(parent, resId);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_title = Controls().Add<SV::FixedText>(1);
    // PageEdgeSetup adds its controls to the record opened above, so it has to be built before
    // EndRecord. It uses the fixed texts 2 to 5; number 1 is the title.
    m_edges = std::make_unique<PageEdgeSetup>(Controls());
    for (uint16_t i = 0; i < 3; ++i)
        m_groups[i] = Controls().Add<SV::GroupBox>(uint16_t(i + 1));
    for (uint16_t id = 1; id <= 7; ++id)
        m_boxes[id - 1] = Controls().Add<SV::CheckBox>(id);
    Controls().EndRecord();
}

PagePrintSetup::~PagePrintSetup() = default;

void PagePrintSetup::SetPrintInfo(const PageData* data)
{
    // Null leaves the controls as they are.
    if (!data) return;
    m_edges->SetEdges(data->GetEdges(), data->GetEdgeUnit());
    PageFlagBoxes::Show(m_boxes, data->GetFlags());
}

void PagePrintSetup::GetPrintInfo(PageData* data)
{
    if (!data) return;
    data->SetEdges(m_edges->GetEdges());
    data->SetEdgeUnit(m_edges->GetUnit());
    data->SetFlags(PageFlagBoxes::Take(m_boxes));
}

void PagePrintSetup::InitFromXData(const XData& data)
{
    // The cast is unchecked and relies on the data stored under PREVIEW_XID being PreviewDocData.
    // Without such data the panel is disabled and keeps the values it showed before.
    auto* page = static_cast<PreviewDocData*>(data.GetData(PREVIEW_XID));
    Enable(page != nullptr);
    if (page) SetPrintInfo(page);
}

void PagePrintSetup::SaveToXData(XData& data)
{
    if (auto* page = static_cast<PreviewDocData*>(data.GetData(PREVIEW_XID))) GetPrintInfo(page);
}

void PagePrintSetup::SetXDoc(XApp* app)
{
    // Works on the live preview document, whereas InitFromXData reads the data in an XData. A
    // missing application, or a document of another type, counts as no document and disables the
    // panel.
    auto* doc = app ? dynamic_cast<PreviewDoc*>(app->XDocAtXId(PREVIEW_XID)) : nullptr;
    Enable(doc != nullptr);
    if (doc) SetPrintInfo(doc->GetPageInfo());
}

void PagePrintSetup::GetXDoc(XApp* app)
{
    auto* doc = app ? dynamic_cast<PreviewDoc*>(app->XDocAtXId(PREVIEW_XID)) : nullptr;
    if (doc) GetPrintInfo(doc->GetPageInfo());
}

void PagePrintSetup::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    // Controls that are null are skipped. Each item is entered with the control's present position
    // and size.
    auto add = [&](SV::Window* w, unsigned short flags) {
        if (w) menu->AddItem(w, w->GetPosPixel(), w->GetSizePixel(), flags);
    };
    add(m_bitmap, 5);
    add(m_title, 5);
    for (int side = 0; side < 4; ++side) {
        add(m_edges->GetLabel(side), 5);
        add(m_edges->GetField(side), 5);
    }
    // The list box is entered with a fixed height of 24 instead of its own, and with the extra
    // flag 0x80.
    if (SV::ListBox* list = m_edges->GetUnitList())
        menu->AddItem(list, list->GetPosPixel(),
                      SV::T_SIZE<short>(list->GetSizePixel().Width(), 24), 5 | 0x80);
    add(m_groups[0], 5);
    add(m_groups[1], 5);
    // The numbers are array indexes, one less than the box ids: boxes 1, 2, 3 and 7 follow the
    // first two groups, and boxes 6, 4 and 5 follow the third.
    for (int i : {0, 1, 2, 6})
        add(m_boxes[i], 5);
    add(m_groups[2], 133);
    for (int i : {5, 3, 4})
        add(m_boxes[i], 5);
}

void PagePrintSetup::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    // Has to cover everything AddItems enters; a control added there needs its removal here. The
    // order does not need to match.
    menu->RemoveItem(m_bitmap);
    menu->RemoveItem(m_title);
    for (int side = 0; side < 4; ++side) {
        menu->RemoveItem(m_edges->GetLabel(side));
        menu->RemoveItem(m_edges->GetField(side));
    }
    menu->RemoveItem(m_edges->GetUnitList());
    for (SV::GroupBox* g : m_groups)
        menu->RemoveItem(g);
    for (SV::CheckBox* b : m_boxes)
        menu->RemoveItem(b);
}

// ---- PageReducedPrintSetup ----

PageReducedPrintSetup::PageReducedPrintSetup(SV::Window* parent, const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, false)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_edges = std::make_unique<PageEdgeSetup>(Controls());
    m_headerButton = Controls().Add<SV::PushButton>(1);
    // The base constructor was told to leave the record open for the controls above, so it is
    // closed here, after the last of them.
    CloseResource();
    // The page setup is always printed: its box stays out of sight.
    m_checkPrint->Hide();
    m_headerButton->ChangeClickHdl(LINK(this, PageReducedPrintSetup, HeaderHdl));
}

PageReducedPrintSetup::~PageReducedPrintSetup() = default;

SV::CheckBox* PageReducedPrintSetup::GetCheckPrint(int)
{
    // With no box reported, DlgPrint neither positions nor raises the hidden check box of this
    // panel.
    return nullptr;
}

void PageReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    auto* doc = app ? dynamic_cast<PreviewDoc*>(app->XDocAtXId(PREVIEW_XID)) : nullptr;
    Enable(doc != nullptr);
    if (!doc) return;
    const PreviewDocData* page = doc->GetPageInfo();
    m_edges->SetEdges(page->GetEdges(), page->GetEdgeUnit());
    // PAGE_HAS_AUTHOR is derived afresh from the data: it is set if the property "Evaluation
    // operator" is not empty and cleared otherwise, whatever the document's flags say. It decides
    // whether the header dialog enables its "Author" box.
    PropertyList properties;
    data.AddProperties(properties, XData::PROPERTY(0));
    const bool hasAuthor = !properties.GetProperty("Evaluation operator").IsEmpty();
    m_flags = static_cast<uint16_t>(hasAuthor ? (page->GetFlags() | PAGE_HAS_AUTHOR)
                                              : (page->GetFlags() & ~PAGE_HAS_AUTHOR));
}

void PageReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    auto* doc = app ? dynamic_cast<PreviewDoc*>(app->XDocAtXId(PREVIEW_XID)) : nullptr;
    if (!doc) return;
    // The settings go into the preview document's page info and not into the XData argument.
    // PAGE_HAS_AUTHOR is taken out, since it describes the data at hand and is no page setting.
    PreviewDocData* page = doc->GetPageInfo();
    page->SetEdges(m_edges->GetEdges());
    page->SetEdgeUnit(m_edges->GetUnit());
    page->SetFlags(static_cast<uint16_t>(m_flags & ~PAGE_HAS_AUTHOR));
}

int32_t PageReducedPrintSetup::HeaderHdl(SV::PushButton*)
{
    SV::Window* parent = GetNotify() ? static_cast<SV::Window*>(GetNotify()) : this;
    DlgHeaderSetup dialog(parent, m_flags);
    dialog.CenterOnParent();
    // Cancelling leaves m_flags untouched. On OK the dialog's flags replace the old ones, except
    // for PAGE_HAS_AUTHOR, which has no check box and is carried over. The document sees the
    // change only with SaveToDocData.
    if (dialog.Execute())
        m_flags = static_cast<uint16_t>(dialog.GetFlags() | (m_flags & PAGE_HAS_AUTHOR));
    return 0;
}
