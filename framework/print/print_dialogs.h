#pragma once
// The dialogs in which the user chooses what to print and how the pages
// look: the print dialog with the documents' reduced print panels, the
// page-range dialog used from the open preview, and the page-setup panels
// of the preview document with their edge fields and the header dialog.

#include "base/geometry/d_rectangle.h"
#include "framework/app/x_app_types.h"
#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/panel_dialog.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

class CtlMenuWindow;
class PageData;
class XApp;
class XData;
class XPrinter;

namespace SV {
class CancelButton;
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class ListBox;
class MetricField;
class NumericField;
class OKButton;
class Printer;
class PushButton;
class RadioButton;
class ResMgr;
class ResId;
} // namespace SV

// Resource ids of the dialogs and panels.
constexpr uint16_t RID_DLG_PRINT = 1000;
constexpr uint16_t RID_DLG_PRINT_NOSETUP = 1001;
constexpr uint16_t RID_DLG_HEADER_SETUP = 1004;
constexpr uint16_t RID_PANEL_PAGE_SETUP = 1000;
constexpr uint16_t RID_PANEL_PAGE_REDUCED = 1010;
constexpr uint16_t RID_PANEL_PAGE_SETUP_FRAMED = 1020;

// The seven header and footnote check boxes and the flag bits they stand
// for. Reading shows box 1 from bit 0x0001 alone; writing replaces the
// whole flag word.
namespace PageFlagBoxes {
void Show(SV::CheckBox* const boxes[7], uint16_t flags);
uint16_t Take(SV::CheckBox* const boxes[7]);
} // namespace PageFlagBoxes

// The four edge fields and the unit list, built into a panel's controls
// (which own them).
class PageEdgeSetup : public SV::LinkHdl
{
public:
    explicit PageEdgeSetup(PanelControls& controls);
    ~PageEdgeSetup() override;
    PageEdgeSetup(const PageEdgeSetup&) = delete;
    PageEdgeSetup& operator=(const PageEdgeSetup&) = delete;

    // Edges in centimetres; the fields show them in the unit (2 cm, 8 inch).
    void SetEdges(const DRectangle& edges, uint16_t unit);
    DRectangle GetEdges() const;
    uint16_t GetUnit() const { return m_unit; }
    // Switches all four fields to the unit, converting their values.
    void ChangeUnit(uint16_t unit);

    SV::MetricField* GetField(int side) const { return m_fields[side]; }
    SV::FixedText* GetLabel(int side) const { return m_labels[side]; }
    SV::ListBox* GetUnitList() const { return m_unitList; }

private:
    int32_t UnitSelectHdl(SV::ListBox* list);
    double FieldCm(int side) const;
    void SetFieldCm(int side, double cm);

    // Left, right, top, bottom (resource ids 4, 5, 2, 3).
    SV::FixedText* m_labels[4] = {};
    SV::MetricField* m_fields[4] = {};
    SV::ListBox* m_unitList = nullptr;
    uint16_t m_unit = 2;
    // The edges as given and the field values that show them: a field the
    // user did not change keeps its exact edge through unit switches.
    double m_cm[4] = {};
    int32_t m_shown[4] = {};
};

// The "Page Header and Footer" dialog.
class DlgHeaderSetup : public SV::ModalDialog
{
public:
    DlgHeaderSetup(SV::Window* parent, uint16_t flags);
    ~DlgHeaderSetup() override;
    uint16_t GetFlags() const;

private:
    SV::CheckBox* m_boxes[7] = {};
    SV::GroupBox* m_groups[2] = {};
    SV::OKButton* m_ok = nullptr;
    SV::CancelButton* m_cancel = nullptr;
};

// Base of the reduced print panels that documents contribute to the print
// dialog: a print check box (resource id 1) made as a child of the panel's
// parent, so that the dialog can line the boxes up in a column of their own.
class ReducedPrintSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    ReducedPrintSetup(SV::Window* parent, const SV::ResId& resId, bool closeResource);
    ~ReducedPrintSetup() override;

    // The print check box n, null for n > 0.
    virtual SV::CheckBox* GetCheckPrint(int n);

protected:
    int32_t CheckPrintHdl(SV::CheckBox* box);
    // Ends the resource context of the panel (children are built).
    void CloseResource();
    // The print check box of a document whose data the evaluation holds is
    // offered (enabled, checked as print says); otherwise it is withdrawn
    // (unchecked and disabled).
    void OfferCheckPrint(bool offered, bool print);

    SV::CheckBox* m_checkPrint = nullptr;
};

// The framed area of the print dialog that holds the panels.
class PanelArea : public SV::Window
{
public:
    PanelArea(SV::Window* parent, const SV::ResId& resId);
    ~PanelArea() override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    ReducedPrintSetup* GetReducedPanel() const { return panel_.get(); }

private:
    std::unique_ptr<ReducedPrintSetup> panel_;
};

// The print dialog: printer, copies, the preview document's reduced page
// setup and every document's reduced print panel.
class DlgPrint : public DlgPanelDialog
{
public:
    DlgPrint(SV::Window* parent, const SV::ResId& resId);
    ~DlgPrint() override;

    // Title, printer text and copies; before InitExtDialog.
    void SetApplication(XApp* app, COLLECT_PAGES collect);
    void InitExtDialog(XApp* app, short ownerId, uint16_t panelId) override;
    void InitFromDocData(const XApp* app, const XData& data);
    void SaveToDocData(XApp* app, XData& data) const;
    uint16_t GetCopyCount() const;
    uint16_t ChangeCopyCount(uint16_t copies);

    long OK() override;

    PanelArea* GetPanelArea() const { return m_area; }
    COLLECT_PAGES GetCollect() const { return m_collect; }
    XPrinter* GetPrinter() const { return printer_; }
    SV::FixedText* GetPrinterText() const { return m_printerText; }
    SV::NumericField* GetCopiesField() const { return m_copies; }
    SV::FixedText* GetCopiesText() const { return m_copiesText; }
    SV::PushButton* GetPrinterButton() const { return m_printerButton; }
    SV::OKButton* GetOKButton() const { return m_ok; }
    SV::CancelButton* GetCancelButton() const { return m_cancel; }

private:
    int32_t PrinterHdl(SV::PushButton* button);
    void ShowPrinterText();
    // Lays the collected panels out in the panel area.
    void SetReducedPanel();
    // Widens the dialog for a document panel wider than the area leaves it.
    void WidenForPanels();

    XApp* app_ = nullptr;
    XPrinter* printer_ = nullptr;
    COLLECT_PAGES m_collect = COLLECT_PRINT;
    SV::FixedText* m_printerLabel = nullptr;
    SV::FixedText* m_printerText = nullptr;
    PanelArea* m_area = nullptr;
    SV::OKButton* m_ok = nullptr;
    SV::CancelButton* m_cancel = nullptr;
    SV::PushButton* m_printerButton = nullptr;
    SV::FixedText* m_copiesText = nullptr;
    SV::NumericField* m_copies = nullptr;
};

// The print dialog with a page range, used while the preview is open.
class PrintDlgNoSetup : public SV::ModalDialog, public SV::LinkHdl
{
public:
    PrintDlgNoSetup(SV::Window* parent, SV::Printer& printer);
    ~PrintDlgNoSetup() override;

    void SetCopyCount(uint16_t copies);
    uint16_t GetCopyCount() const;
    void SetFirstPage(uint16_t page);
    uint16_t GetFirstPage() const;
    void SetLastPage(uint16_t page);
    uint16_t GetLastPage() const;
    void EnablePageFields(bool enable);
    bool IsPageFieldsEnabled() const;
    void EnableSelection(bool enable);
    bool IsSelectionEnabled() const;
    void CheckSelection(bool check);
    bool IsSelectionChecked() const;

    SV::NumericField* GetFromField() const { return m_from; }
    SV::NumericField* GetToField() const { return m_to; }
    SV::RadioButton* GetPagesButton() const { return m_pages; }

private:
    int32_t FieldModifyHdl(SV::NumericField* field);

    SV::OKButton* m_ok = nullptr;
    SV::CancelButton* m_cancel = nullptr;
    SV::FixedText* m_printerLabel = nullptr;
    SV::FixedText* m_printerText = nullptr;
    SV::RadioButton* m_all = nullptr;
    SV::RadioButton* m_selection = nullptr;
    SV::RadioButton* m_pages = nullptr;
    SV::FixedText* m_fromText = nullptr;
    SV::NumericField* m_from = nullptr;
    SV::FixedText* m_toText = nullptr;
    SV::NumericField* m_to = nullptr;
    SV::CheckBox* m_toFile = nullptr;
    SV::FixedText* m_copiesText = nullptr;
    SV::NumericField* m_copies = nullptr;
    SV::GroupBox* m_range = nullptr;
    // True while the program sets the page fields (not the user's work).
    bool m_settingPages = false;
};

// The full page setup of the preview document (resources 1000 and 1020).
class PagePrintSetup : public DlgPanelWindow
{
public:
    PagePrintSetup(SV::Window* parent, const SV::ResId& resId, bool framed);
    ~PagePrintSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    // The preview document's program-wide page settings.
    virtual void SetXDoc(XApp* app);
    virtual void GetXDoc(XApp* app);
    virtual void AddItems(CtlMenuWindow* menu);
    virtual void RemoveItems(CtlMenuWindow* menu);

    void SetPrintInfo(const PageData* data);
    void GetPrintInfo(PageData* data);

    PageEdgeSetup* GetEdgeSetup() const { return m_edges.get(); }
    SV::CheckBox* GetBox(uint16_t id) const { return m_boxes[id - 1]; }

private:
    SV::FixedBitmap* m_bitmap = nullptr;
    SV::FixedText* m_title = nullptr;
    std::unique_ptr<PageEdgeSetup> m_edges;
    SV::GroupBox* m_groups[3] = {};
    SV::CheckBox* m_boxes[7] = {};
};

// The reduced page setup shown in the print dialog (resource 1010).
class PageReducedPrintSetup : public ReducedPrintSetup
{
public:
    PageReducedPrintSetup(SV::Window* parent, const SV::ResId& resId);
    ~PageReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    // The page setup offers no print check box.
    SV::CheckBox* GetCheckPrint(int n) override;

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    PageEdgeSetup* GetEdgeSetup() const { return m_edges.get(); }
    SV::PushButton* GetHeaderButton() const { return m_headerButton; }

private:
    int32_t HeaderHdl(SV::PushButton* button);

    SV::FixedText* m_title = nullptr;
    std::unique_ptr<PageEdgeSetup> m_edges;
    SV::PushButton* m_headerButton = nullptr;
    uint16_t m_flags = 0;
};
