#pragma once
// The distance report ("Distance Measurement", document and part 1003): a
// table with one row per distance measured with the measurement control,
// showing its number, name, length and the angle between the lattice-plane
// normals of its end points ("Flaechennormalenwinkel"), exported, printed
// and copied as every table is, its distances renamed by "Change Names...".
//
// Decided once:
// - The distance list is rebuilt at the start of InitRows (and by GetData
//   and a renaming), so that a distance drawn or deleted reaches the rows at
//   the next rebuild and every distance stands in exactly one row.
// - "~Select All" and "U~nselect" select and unselect the listed distances
//   (the image repaints); "~Delete" deletes the selected listed distances
//   through the overlay library's undoable delete of the measurement data.
// - Names given in "Change Names..." mark the evaluation changed.
// - The plate distance and origin ellipse that the angles need are asked of
//   the crystallography extension once and kept until the table's data or
//   rows change (the table also follows the coordinate data, part 90, whose
//   origin the angles depend on), so that a table of n distances costs n
//   questions, not n times the measurement list.

#include "base/geometry/d_ellipse.h"
#include "base/phys_quantity.h"
#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"
#include "modules/measurement-common/measurement_variant.h"
#include "overlay/core/img_overlay_list.h"
#include "platform/sv/dialog.h"

#include <memory>

class DistanceOverlay;
class DistanceTableDocData;
class XEdit;

namespace SV {
class CancelButton;
class Edit;
class FixedText;
class Menu;
class OKButton;
} // namespace SV

class DistanceDoc : public TableDoc
{
public:
    static constexpr short XID = MEA_DISTANCE_DOC_XID;
    static constexpr short WINDOW_XID = XID + TableDocWinData::XID_OFFSET;
    enum : int
    {
        CMD_CHANGE_NAMES = 2050,
    };
    // The print dialog's pages of the report (configuration of the preview).
    static constexpr short CONFIG_PRINT_PREVIEW = 50;
    enum : unsigned short
    {
        PANEL_PRINT_SETUP = 1000,
        PANEL_PRINT_REDUCED = 1010,
    };

    DistanceDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~DistanceDoc() override;

    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    XDocWin* NewWindow(XData& data) override;
    bool ImportDoc(XData&, const SV::String&, const SV::String&) override { return false; }
    void PaintOverlays(short, XOutput&, XData&) override {}
    void PrintOverlays(short, XPrinter&, XData&) override {}
    // The report's own entries of the print dialog and the preview's page
    // setup, then the table documents' export panels.
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short configuration,
                                      unsigned short panel) override;
    int32_t Command(int cmd) override;
    void ChangeObserverLinks(const XObserverCommand& command) override;
    short XId() const override { return XID; }

    // Renames the selected distances one by one; false without the table.
    bool CmdNameDistances(XData* data);
    // The table's context menu: the table's commands, then "Change Names...".
    int32_t TableMenuSelectHdl(SV::Menu* menu);

    static DistanceTableDocData* GetDistanceData(const XData* data);
};

// A row's data is its distance's place in the distance list plus one.
class DistanceReportInterface : public TableDataReportInterface
{
public:
    enum : unsigned short
    {
        COL_NUMBER = 1,
        COL_DISTANCE = 2,
        COL_NORMAL_ANGLE = 3,
        COL_NAME = 4,
    };

    explicit DistanceReportInterface(DistanceTableDocData& data);
    ~DistanceReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionWillChange() override {}
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    bool DoEditSelection(const XColumn&, const RowData&) override { return false; }
    RowData GetSimilarRowData(const RowData&, const ReportInterface*) override { return RowData(); }
    RowData GetReferenceRowData(const XColumn&, const RowData&) override { return RowData(); }
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;

    // Column 2 shows the measurement data's distance unit.
    void UpdateDistanceUnit(ReportColumns& columns) const;
    // The pixel size (mm) of the evaluation's image; 0 without one.
    double GetPixelSize() const;
    // The unit lengths are shown in: unit, or pixel without a pixel size.
    short ShownUnit(short unit) const;
    // The name column's text: the name, and for an origin line the mark
    // "origin line".
    static SV::String RowName(const DistanceOverlay& line);
    // The angle between the lattice-plane normals of the line's end points
    // in radians, or CrystalloUtil::NOT_DEFINED.
    double GetNormalAngle(const DistanceOverlay& line) const;
    // The kept plate distance and origin ellipse are asked for anew.
    void ForgetPlate() const { m_plateKnown = false; }

    // The distance of a row, or null.
    DistanceOverlay* RowOverlay(const RowData& row) const;

private:
    DistanceTableDocData& m_distances;
    mutable bool m_plateKnown = false;
    mutable bool m_plateDefined = false;
    mutable RPhysicalQuantity m_plateDistance;
    mutable DEllipse m_origin;
};

class DistanceTableDocData : public TableDocData
{
public:
    DistanceTableDocData(DistanceDoc* document, short id, XData* data);
    ~DistanceTableDocData() override;

    // The distance list, brought up to date.
    void* GetData() override;
    bool HasData() const override { return true; }
    void AddProperties(PropertyList&, XData::PROPERTY) const override {}
    XParam ReceiveMessage(short sender, int type, XParam param, XData* data) override;

    // Without measurement data the list keeps what it holds; else it becomes
    // the distances of the measurement list in order, each unnumbered one
    // numbered on the way.
    void UpdateDistanceList();
    // One more than the largest number in the list (16-bit: 32767 is
    // followed by -32768); 1 when the list holds no number.
    short NextDistanceNumber() const;
    // The table observes the measurement, crystallography and coordinate
    // parts of its evaluation, or no longer does.
    void ObserveParts(bool observe);
    ImgOverlayList& GetDistanceList() { return m_distances; }
    const ImgOverlayList& GetDistanceList() const { return m_distances; }
    DistanceReportInterface& GetDistanceReport() const { return *m_report; }
    void InitTable(int flags) { initData(GetTableDoc(), flags); }

    // The window's edit commands.
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditCopyContent(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

    // The measurement overlays repainted on the image.
    void RepaintImage() const;
    // Every listed distance selected or unselected; the number changed.
    int32_t SelectDistances(bool select);

private:
    // The largest number given so far (numbers above the unset mark).
    class Numbering
    {
    public:
        void Take(short number);
        short Following() const;

    private:
        bool m_any = false;
        int m_largest = 0;
    };

    ImgOverlayList m_distances;
    std::shared_ptr<DistanceReportInterface> m_report;
};

class DistanceDocWindow : public TableDocWindow
{
public:
    DistanceDocWindow(TableDoc* document, XData& data);
    ~DistanceDocWindow() override;

    // The window, then its table drawing window anew.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    DistanceTableDocData* GetDistanceData() const { return m_distances; }

private:
    DistanceTableDocData* m_distances;
};

// The name of one measurement (resource 4081).
class DlgName : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 4081;

    // word names the kind of measurement ("distance").
    DlgName(SV::Window* parent, const SV::String& word, const SV::ResId& resource);
    ~DlgName() override;

    // "Set name of " number ". " word " to", and the name to edit.
    void SetNameOf(short number, const SV::String& name);
    SV::String GetName() const;
    SV::String GetPrompt() const;

private:
    SV::String m_word;
    std::unique_ptr<SV::FixedText> m_prompt;
    std::unique_ptr<SV::Edit> m_name;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};
