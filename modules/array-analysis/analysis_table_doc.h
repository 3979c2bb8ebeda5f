#pragma once
// The analysis table ("Array Analysis Table"; extension and data part 77):
// a result table of the array that the array result table (part 70)
// measured, one row per spot that passes the row filter or that the user
// inserted by hand. It follows the array through its messages, never
// changes a measured value, keeps its filter with its report in the
// evaluation and exports as text and Excel. The study's exporting
// document: the framework's export command goes to the first loaded
// document with its flag.
//
// Evaluation-file items: 1 the row filter, 101 the report (columns and
// sort), 102 the print settings, 103 the export parameter; not the tags
// 10, 20, 21 of a plain table.
//
// The kind is decided when the part is made: compare when a compare
// document (71) is loaded, slide in the slide study (4200), filter
// otherwise; it never changes.
//
// Decisions kept in this file:
// - The text export writes into a new file beside the target and puts it
//   in the target's place only when it is complete; a file that cannot be
//   made shows error 7, a write that fails error 10, and the previous file
//   stays as it was.
// - The pending word is one word: an Update that a broadcast of Update
//   calls back into works through everything pending, and the outer pass
//   then finds nothing left.

#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"
#include "modules/array-analysis/analysis_filter.h"

#include <cstdint>
#include <memory>

class AnalysisTableDocData;
class AnalysisTableReportInterface;
class GridArray;
class GridData;
class XEdit;

class AnalysisTableDoc : public TableDoc
{
public:
    static constexpr short XID = 77;
    static constexpr unsigned short RESOURCE_INDEX = 5;
    static constexpr const char* NAME = "Array Analysis Table";
    static constexpr uint32_t FLAG_EXPORTS_RESULTS = 0x400000;
    static constexpr short PANEL_PRINT = 50;
    static constexpr unsigned short PANEL_PRINT_SETUP = 1000;
    static constexpr unsigned short PANEL_PRINT_REDUCED = 1010;
    // SaveConfig with this id leaves the filter keys alone.
    static constexpr short CONFIG_PRINT_ONLY = 150;

    AnalysisTableDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~AnalysisTableDoc() override;

    static AnalysisTableDocData* GetAnalysisData(const XData* data);

    void CreateXDocument() override;
    XDocData* NewDocData(short xid, XData* data) override;
    int CreateMissingDocData(XData& data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    XDocWin* NewWindow(XData& data) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    XParam ReceiveMessage(short sender, int message, XParam flags, XData* data) override;
    XParam ReceiveCommand(int, XParam, XData*) override { return 0; }
    // The context menu only over a link column, with a handler that does
    // nothing.
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind,
                                      unsigned short panel) override;
    short XId() const override { return XID; }

    int32_t BackMenuSelectHdl(SV::Menu*) { return 1; }
};

class AnalysisTableDocData : public TableDocData
{
public:
    // The bits of Update.
    enum : int
    {
        UPDATE_SELECTION = 0x1,   // tell the array and all that the selection changed
        UPDATE_FILTER = 0x2,      // the filter or the manual marks changed
        UPDATE_ROWS = 0x4,        // rebuild the rows
        UPDATE_REPAINT = 0x20,    // repaint the window
        UPDATE_COLUMNS = 0x40,    // rebuild the columns
        UPDATE_ROW_SELECT = 0x80, // the rows' selection from the spots'
        UPDATE_ANNOUNCE = 0x400,  // tell all that the table changed
    };
    enum : int
    {
        TAG_FILTER = 1,
        TAG_REPORT = 101,
        TAG_PRINT = 102,
        TAG_EXPORT = 103,
    };

    AnalysisTableDocData(TableDoc* document, short xid, XData* data);
    ~AnalysisTableDocData() override;

    // Records the flags and carries out the pending work.
    void Update(int flags);
    bool HasPendingFlags(int flags) const { return (m_pending & flags) != 0; }
    void ClearPendingFlags(int flags) { m_pending &= ~flags; }

    void Registrate(XLoadList* list, short access, void* user) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return static_cast<TableData*>(this); }
    bool HasData() const override { return GetRowCount() > 0; }
    // "ExcludeDotTypes" and "ExcludeDotQuality" after the table's settings.
    void ReadConfig(XAppExtension* extension) override;
    void WriteConfig(XAppExtension* extension) override;

    // The evaluation's grid (part 70), null without one.
    GridData* GetGrid() const { return m_grid; }
    GridArray& GetWorkGrid() { return *m_work; }
    ArrayAnalysisFilter& GetFilter() { return m_filter; }
    const ArrayAnalysisFilter& GetFilter() const { return m_filter; }
    AnalysisTableReportInterface* GetAnalysisReport() const;

    // Builds the table (mode as TableDocData::initData).
    void InitTable(TableDoc* document, int mode) { initData(document, mode); }

    // Edit menu handlers of the window.
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditCopyContent(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

private:
    void RegistrateReportItems(XLoadList* list, short access, void* user);
    void SelectAllRows(bool on);
    void SyncRowSelection();

    int m_pending = 0;
    GridData* m_grid = nullptr;
    std::unique_ptr<GridArray> m_work;
    ArrayAnalysisFilter m_filter;
    bool m_updating = false;
};

class ArrayAnalysisTableDocData : public AnalysisTableDocData
{
public:
    ArrayAnalysisTableDocData(TableDoc* document, short xid, XData* data);
};

class SlideAnalysisTableDocData : public AnalysisTableDocData
{
public:
    SlideAnalysisTableDocData(TableDoc* document, short xid, XData* data);
};

class CompareAnalysisTableDocData : public AnalysisTableDocData
{
public:
    CompareAnalysisTableDocData(TableDoc* document, short xid, XData* data);
};

class AnalysisTableDocWindow : public TableDocWindow
{
public:
    AnalysisTableDocWindow(AnalysisTableDoc* document, XData& data);
    ~AnalysisTableDocWindow() override;

    AnalysisTableDocData* GetAnalysisData() const { return m_table; }

private:
    AnalysisTableDocData* m_table;
};

// The text export of the analysis table: the options, the file, every
// spot calculated (command 1006 to the array), then header and rows.
class ExportAnalysisTableCommand : public PromptConfigExportTableCommand
{
public:
    ExportAnalysisTableCommand(XData& data, XDocument* document, SV::Window* parent,
                               TableData* table, TableVisibleExportParameter* parameter,
                               const SV::String& file, const SV::String& guiName);
    ExportAnalysisTableCommand(const ExportAnalysisTableCommand& other) = default;

    XCommand* clone() const override;
    bool DoAction() override;
};
