#pragma once
// The document type of every document that shows one x/y graph per
// evaluation, and its part of an evaluation. GraphDoc supplies the metafile
// export filters and the export itself, the graph's context menu, the mouse
// modes (among them the read-out that shows values in the status bar while
// the left button is held), the print settings in the ini files, the
// printed pages and the print panels. GraphDocData is the evaluation's graph
// with its print settings; GraphDocWindow holds one graph window filling
// its client area; CopyGraphContentCommand puts the graph on the clipboard
// as a Windows metafile. Modules derive from all of them.

#include "framework/data/x_command.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/graph_data.h"
#include "graphtable/documents/graph_print.h"
#include "graphtable/documents/graph_windows.h"

class GraphDocData;
class XEdit;

class GraphDoc : public XDocument
{
public:
    static constexpr const char* FILTER_WMF = "Windows Metafile";
    static constexpr const char* FILTER_EMF = "Windows Enhanced Metafile";
    static constexpr int CMD_COPY_CONTENT = 3001;
    static constexpr short CONFIG_PRINT = 150;
    // Mouse modes of the document windows.
    enum : unsigned short
    {
        MOUSE_ZOOM = 1902,
        MOUSE_MODE_2 = 1903,
        MOUSE_PIPETTE = 1904,
    };

    GraphDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
             unsigned short resourceBase);
    ~GraphDoc() override;

    // The evaluation's graph of this document, or null.
    GraphData* GetGraphData(const XData& data) const;
    GraphDocData* GetGraphDocData(const XData& data) const;
    // The evaluation's print settings, or null.
    GraphPrintInfo* GetPrintInfo(const XData& data) const;
    GraphPrintInfo& GetPrintInfo() { return m_printInfo; }
    // Mode 150 the print settings, -1 those and the graph's, else the graph's.
    void ReadConfig(GraphDocData* data, short mode);
    unsigned short GetResourceBase() const { return m_resourceBase; }
    SV::Window* GetActiveGraphWindow() const { return m_activeGraphWindow; }

    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short mode) override;
    void SaveConfig(const XData& data, short mode) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    void CreateXDocument() override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    int32_t Command(int cmd) override;

private:
    GraphPrintInfo m_printInfo;
    unsigned short m_resourceBase;
    SV::Window* m_activeGraphWindow = nullptr;
};

class GraphDocData : public GraphData, public XDocData
{
public:
    enum : int
    {
        TAG_COORDINATE = 10,
        TAG_PRINT = 20,
    };
    // Status bar items of the position read-out and of the pipette.
    static constexpr unsigned short STATUS_POSITION = 100;
    static constexpr unsigned short STATUS_PIPETTE = 101;

    GraphDocData(GraphDoc* document, short xid, XData* data);
    ~GraphDocData() override;

    const GraphPrintInfo& GetPrintInfo() const { return m_printInfo; }
    GraphPrintInfo& GetPrintInfo() { return m_printInfo; }

    XCommand* CreateGraphCommand(unsigned short id) override;
    void SetPositionText(const SV::String& text) override;
    // Draws the read-out's mark at the point and returns its text; code is
    // (data set << 16) | hit code. Nothing here.
    virtual SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                                   long code);

    void Registrate(XLoadList* list, short access, void* user) override;
    void ImportData(const XData& other) override;

    // The read-out: 1 when handled.
    int32_t PipetteDown(XMouse* mouse);
    int32_t PipetteMove(XMouse* mouse);
    int32_t PipetteDrag(XMouse* mouse);
    int32_t PipetteEnd(XMouse* mouse);

    GraphDoc* GetGraphDoc() const { return m_document; }

private:
    void RegistrateCoordinateLink(XLoadList* list, short access, void* user);
    // The hit's data set as the read-out uses it, false when none fits.
    bool PipetteIndex(const CoordDragParam& hit, short& index) const;

    GraphDoc* m_document;
    GraphPrintInfo m_printInfo;
    SV::T_POINT<short> m_pipettePoint;
    long m_pipetteCode = 0;
    SV::Window* m_pipetteWindow = nullptr;
};

class GraphDocWindow : public XDocWin, public SV::LinkHdl
{
public:
    static constexpr unsigned short MENU_GRAPH = 3100;

    GraphDocWindow(GraphDoc* document, XData& data, bool withGraphWindow);
    GraphDocWindow(GraphDoc* document, XData& data, const SV::String& title, bool withGraphWindow);
    ~GraphDocWindow() override;

    void Resize() override;
    SV::String DefaultPosWindowString() override;
    void InvalidateDocWin() override;
    void UpdateDocWin() override;

    // Installs the graph window (owned; null: none).
    void SetWindow(GraphMouseWindow* window);
    SV::Window* GetGraphWindow() const { return m_graphWindow; }
    GraphMouseWindow* GetGraphMouseWindow() const { return m_graphWindow; }
    GraphDocData* GetGraphDocData() const { return m_graphData; }
    void ChangeMouse(unsigned short id);
    int32_t EditCopyContent(XEdit* edit);

protected:
    virtual void Init(XData* data);
    int32_t GraphRightDown(XMouse* mouse);

private:
    void Construct(bool withGraphWindow);
    GraphDocData* FindGraphData() const;

    GraphMouseWindow* m_graphWindow = nullptr;
    GraphDocData* m_graphData = nullptr;
};

class CopyGraphContentCommand : public XCommand
{
public:
    CopyGraphContentCommand(XData& data, GraphData* graph, bool clearFirst);
    CopyGraphContentCommand(const CopyGraphContentCommand& other) = default;
    ~CopyGraphContentCommand() override;
    XCommand* clone() const override { return new CopyGraphContentCommand(*this); }
    bool DoAction() override;

private:
    GraphData* m_graph;
    bool m_clearFirst;
};

// The graph written as a Windows metafile (filter FILTER_WMF) or an
// enhanced one (FILTER_EMF); false for another filter or a failed write.
bool ExportGraphToFile(GraphData& graph, const SV::String& file, const SV::String& filter);
