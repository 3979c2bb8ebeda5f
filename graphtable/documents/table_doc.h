#pragma once
// The document type of every result table and its part of an evaluation.
// TableDoc supplies what the modules' table documents share: the export file
// types and the export itself, the table window's context menu, the table's
// settings in the ini files, the printed pages and the panels of the export
// on save. TableDocData is the evaluation's table (a TableData that is also
// the document's part), with its print settings and its export-on-save
// settings; the modules derive from it and supply the report interface and
// the data check (GetData, HasData).

#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_auto_export_panels.h"
#include "graphtable/documents/table_data.h"
#include "graphtable/documents/table_print.h"

class TableDocData;
class TableDrawWindow;

class TableDoc : public XDocument
{
public:
    // Filter names of the export file dialog and of evaluation files.
    static constexpr const char* FILTER_TEXT = "Table ASCII File";
    static constexpr const char* FILTER_EXCEL = "Excel File";
    static constexpr const char* FILTER_DATA = "VEXA Data Format";
    // The table window's context menu, which each module supplies.
    static constexpr unsigned short MENU_TABLE = 3200;
    // The document menu's command that copies the window's content.
    static constexpr int CMD_COPY_CONTENT = 3001;
    // Configuration id of the print settings.
    static constexpr short CONFIG_PRINT = 150;

    TableDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
             unsigned short versionWord);
    ~TableDoc() override;

    // The evaluation's part of this document, or null.
    TableDocData* GetTableData(const XData& data) const;

    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short configuration,
                                      unsigned short panel) override;
    void CreateXDocument() override;
    void DestroyXDocument() override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    int32_t Command(int cmd) override;
    // The framework's window, which then takes the state stored in the
    // evaluation (window part XId() + 700) when there is one.
    XDocWin* NewDocWin(XData* data) override;

    TablePrintInfo& GetPrintInfo() { return m_printInfo; }
    TableVisibleExportParameter& GetExportParameter() { return m_exportParameter; }
    TableDrawWindow* GetActiveTableWindow() const { return m_activeTableWindow; }

private:
    TableDrawWindow* m_activeTableWindow = nullptr;
    TablePrintInfo m_printInfo;
    TableVisibleExportParameter m_exportParameter{true, true};
};

class TableDocData : public TableData, public XDocData, public TableExportHolder
{
public:
    enum : int
    {
        TAG_REPORT = 10,
        TAG_PRINT = 20,
        TAG_EXPORT = 21,
    };

    TableDocData(TableDoc* document, short xid, XData* data);
    ~TableDocData() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    void ImportData(const XData& other) override;
    void SetParameter(const ParameterSet& set) override;
    void GetParameter(ParameterSet& set) const override;

    XCommand* CreateTableCommand(unsigned short id) override;
    // The rows filled again and sorted; the window drawn anew (at once with
    // update).
    void Invalidate(bool update);

    TablePrintInfo& GetPrintInfo() { return m_printInfo; }
    const TablePrintInfo& GetPrintInfo() const { return m_printInfo; }
    const TableConfiguredExportParameter& GetTableExportParameter() const override
    {
        return m_exportParameter;
    }
    TableConfiguredExportParameter& GetTableExportParameter() { return m_exportParameter; }
    void SetTableExportParameter(const TableConfiguredExportParameter& parameter) override
    {
        m_exportParameter = parameter;
    }
    const ReportColumns& GetExportTableColumns() const override { return GetColumns(); }
    TableDoc* GetTableDoc() const { return m_document; }

protected:
    friend class TableDoc;
    // Flags: 1 the columns (and those of the export settings), 2 the rows,
    // 1 or 4 the print settings, 4 the table's ini settings.
    void initData(TableDoc* document, int flags);

private:
    void RegistrateReportLink(XLoadList* list, short access, void* user);

    TableDoc* m_document;
    TablePrintInfo m_printInfo;
    TableConfiguredExportParameter m_exportParameter;
};
