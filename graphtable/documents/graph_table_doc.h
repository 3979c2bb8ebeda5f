#pragma once
// The document type of result documents that show a graph and the table
// behind it in one window: the graph above the table with a splitter
// between them whose place is kept as a share of the window height, two
// context menus (3100 the graph's, 3200 the table's), the graph's read-out
// mouse, one copy with both the table text and the graph metafile, the
// export of both (metafiles, text, Excel) with the export on save, and
// printing graph and table under one set of print settings. The window's
// geometry is a part of the evaluation (document id + 700).

#include "framework/data/x_ctl_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/graph_data.h"
#include "graphtable/documents/graph_table_print.h"
#include "graphtable/documents/graph_windows.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_auto_export_panels.h"
#include "graphtable/documents/table_data.h"
#include "graphtable/documents/table_draw_window.h"

#include <memory>

class GraphTableDocData;
class XEdit;

namespace SV {
class Splitter;
}

class GraphTableDoc : public XDocument
{
public:
    static constexpr const char* FILTER_WMF = "Windows Metafile";
    static constexpr const char* FILTER_EMF = "Windows Enhanced Metafile";
    static constexpr const char* FILTER_TEXT = "Table ASCII File";
    static constexpr const char* FILTER_EXCEL = "Excel File";
    static constexpr const char* FILTER_DATA = "VEXA Data Format";
    static constexpr int CMD_COPY_CONTENT = 3001;
    static constexpr short CONFIG_PRINT = 150;

    GraphTableDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                  unsigned short resourceBase);
    ~GraphTableDoc() override;

    GraphTableDocData* GetGraphTableData(const XData& data) const;
    GraphData* GetGraphData(const XData& data) const;
    TableData* GetTableData(const XData& data) const;
    GraphTablePrintInfo* GetPrintInfo(const XData& data) const;
    GraphTablePrintInfo& GetPrintInfo() { return m_printInfo; }
    TableVisibleExportParameter& GetExportParameter() { return m_exportParameter; }
    SV::Window* GetActiveGraphWindow() const { return m_activeGraphWindow; }
    SV::Window* GetActiveTableWindow() const { return m_activeTableWindow; }

    // The table's own name, which its exports show (the export options'
    // title, the Excel sheet): the document's name unless a document names
    // its table otherwise.
    virtual SV::String GetTableName() const { return GetName(); }

    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short mode) override;
    void SaveConfig(const XData& data, short mode) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    void CreateXDocument() override;
    void DestroyXDocument() override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    int32_t Command(int cmd) override;

private:
    SV::Window* m_activeTableWindow = nullptr;
    SV::Window* m_activeGraphWindow = nullptr;
    GraphTablePrintInfo m_printInfo;
    TableVisibleExportParameter m_exportParameter{true, true};
};

// The evaluation's graph and table. GraphData and TableData are virtual
// bases, constructed by the module's most-derived class.
class GraphTableDocData : public virtual GraphData,
                          public virtual TableData,
                          public XDocData,
                          public TableExportHolder
{
public:
    enum : int
    {
        TAG_COORDINATE = 10,
        TAG_REPORT = 20,
        TAG_PRINT = 30,
        TAG_EXPORT = 31,
    };
    static constexpr unsigned short STATUS_POSITION = 100;
    static constexpr unsigned short STATUS_PIPETTE = 101;

    GraphTableDocData(GraphTableDoc* document, short xid, XData* data);
    ~GraphTableDocData() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    void ImportData(const XData& other) override;
    void SetParameter(const ParameterSet& set) override;
    void GetParameter(ParameterSet& set) const override;

    // Flags: 1 the columns (and the export settings'), 2 the rows, 8 the
    // print settings, 4 the table's and the graph's ini settings.
    virtual void initData(GraphTableDoc* document, int flags);
    virtual bool CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info);
    virtual SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                                   long code);

    void PrintOverlays(XPrinter& printer, CoordinateAxes* axes) override;
    // The table's settings, then the graph's.
    void ReadConfig(XAppExtension* ext) override;
    XCommand* CreateGraphCommand(unsigned short id) override;
    XCommand* CreateTableCommand(unsigned short id) override;
    void SetPositionText(const SV::String& text) override;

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
    GraphTablePrintInfo& GetPrintInfo() { return m_printInfo; }
    const GraphTablePrintInfo& GetPrintInfo() const { return m_printInfo; }
    GraphTableDoc* GetGraphTableDoc() const { return m_document; }
    GraphData& GetGraphPart() { return *this; }
    TableData& GetTablePart() { return *this; }

private:
    void RegistrateCoordinateLink(XLoadList* list, short access, void* user);
    void RegistrateReportLink(XLoadList* list, short access, void* user);

    GraphTableDoc* m_document;
    GraphTablePrintInfo m_printInfo;
    TableConfiguredExportParameter m_exportParameter;
};

class GraphTableDocWindow : public XDocWin, public SV::LinkHdl
{
public:
    static constexpr unsigned short MENU_GRAPH = 3100;
    static constexpr unsigned short MENU_TABLE = 3200;

    GraphTableDocWindow(GraphTableDoc* document, XData& data, bool withPanes);
    GraphTableDocWindow(GraphTableDoc* document, XData& data, const SV::String& title,
                        bool withPanes);
    ~GraphTableDocWindow() override;

    void MouseWheel(const SV::WheelEvent& event) override;
    void Resize() override;
    SV::String DefaultPosWindowString() override;
    void SetFromDocWinData(const XDocWinData* data) override;
    void SetToDocWinData(XDocWinData* data) const override;
    void InvalidateDocWin() override;
    void UpdateDocWin() override;
    virtual int32_t GraphRightDown(XMouse* mouse);
    virtual int32_t TableRightDown(XMouse* mouse);

    // Installs both panes (owned).
    void SetWindows(GraphMouseWindow* graph, TableMouseWindow* table);
    SV::Window* GetGraphWindow() const { return m_graphWindow; }
    SV::Window* GetTableWindow() const { return m_tableWindow; }
    GraphMouseWindow* GetGraphMouseWindow() const { return m_graphWindow; }
    TableMouseWindow* GetTableMouseWindow() const { return m_tableWindow; }
    SV::Splitter* GetSplitter() const { return m_splitter.get(); }
    short GetSplitPos() const { return m_splitPos; }
    void SetSplitPos(short perMille) { m_splitPos = perMille; }
    GraphTableDocData* GetGraphTableData() const { return m_data; }
    void ChangeMouse(unsigned short id);
    int32_t EditCopyContent(XEdit* edit);

protected:
    virtual void Init(XData* data);
    int32_t ChangeSplit(SV::Splitter* splitter);
    int32_t PipetteDown(XMouse* mouse);
    int32_t PipetteMove(XMouse* mouse);
    int32_t PipetteDrag(XMouse* mouse);
    int32_t PipetteEnd(XMouse* mouse);

private:
    void Construct(bool withPanes);
    GraphTableDocData* FindData() const;
    bool PipetteIndex(const CoordDragParam& hit, short& index) const;

    short m_splitPos = 625;
    std::unique_ptr<SV::Splitter> m_splitter;
    GraphMouseWindow* m_graphWindow = nullptr;
    TableMouseWindow* m_tableWindow = nullptr;
    XMouse m_tableMouse;
    GraphTableDocData* m_data = nullptr;
    SV::T_POINT<short> m_pipettePoint;
    long m_pipetteCode = 0;
    SV::Window* m_pipetteWindow = nullptr;
};

// The stored place and size of a graph-and-table window.
struct GraphTableWinRecord
{
    SV::T_PAIR<short> size{0, 0};
    SV::T_PAIR<short> position{0, 0};
    bool saved = false;
    bool open = false;

    void Clear() { *this = GraphTableWinRecord(); }
    bool operator==(const GraphTableWinRecord& o) const
    {
        return size == o.size && position == o.position;
    }
};

class GraphTableDocWinData : public XDocWinData
{
public:
    static constexpr short XID_OFFSET = 700;
    // The stored y is this much below where the window is put back.
    static constexpr short RESTORE_Y_OFFSET = 31;
    enum : int
    {
        TAG_SIZE = 1,
        TAG_POSITION = 2,
        TAG_SAVED = 3,
        TAG_OPEN = 4,
    };

    GraphTableDocWinData(XAppExtension* extension, short xid, XData* data);
    ~GraphTableDocWinData() override;

    void Registrate(XLoadList* list, short access, void* user) override;
    void* GetData() override { return m_record.get(); }
    bool HasData() const override { return m_record != nullptr; }
    bool IsOpen() const override { return m_record && m_record->open; }
    bool IsSaved() const override { return m_record && m_record->saved; }

    void Refresh();
    void Save(const SV::Window* window, const GraphMouseWindow* graph,
              const TableMouseWindow* table, const SV::Splitter* splitter);
    void Restore(SV::Window* window, GraphMouseWindow* graph, TableMouseWindow* table,
                 SV::Splitter* splitter) const;
    GraphTableWinRecord& GetRecord() { return *m_record; }
    const GraphTableWinRecord& GetRecord() const { return *m_record; }

private:
    std::unique_ptr<GraphTableWinRecord> m_record;
};
