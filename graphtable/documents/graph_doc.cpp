/*
 * Ties the graph stored for one document in an XData to the application: file export, clipboard
 * copy, print pages, configuration, context menu, pipette read-out and the window showing it. The
 * document looks up the graph by its own id in the XData it is handed, and the window makes the
 * same lookup for itself. The document has its own print settings for printing and preview, while
 * each graph data holds a second set for other page collections. During a pipette drag the graph
 * data keeps the point, code and window between the mouse calls.
 */
#include "graphtable/documents/graph_doc.h"

#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/graph_print_panels.h"
#include "gui/gdi_util.h"
#include "gui/print_job.h"
#include "gui/x_file_dialog.h"
#include "gui/x_pointer.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/res_mgr.h"

#include <memory>

// The filter picks the format, not the extension of the file name. An unknown filter returns false
// before anything is recorded or written.
bool ExportGraphToFile(GraphData& graph, const SV::String& file, const SV::String& filter)
{
    const bool wmf = filter.IEquals(SV::String(GraphDoc::FILTER_WMF));
    const bool emf = filter.IEquals(SV::String(GraphDoc::FILTER_EMF));
    if (!wmf && !emf) return false;
    SV::GDIMetaFile metaFile;
    graph.ExportToMetafile(metaFile, true);
    return wmf ? GdiUtil::WriteWMFToFile(metaFile, file) : GdiUtil::WriteEMFToFile(metaFile, file);
}

// ---- GraphDoc ----

GraphDoc::GraphDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                   unsigned short resourceBase)
    : XDocument(library, moduleFile, name, resourceBase), m_resourceBase(resourceBase)
{
}

GraphDoc::~GraphDoc() = default;

// Null also results when the entry under this id is of another type, so callers must test the
// result.
GraphDocData* GraphDoc::GetGraphDocData(const XData& data) const
{
    return dynamic_cast<GraphDocData*>(data.GetDocData(XId()));
}

GraphData* GraphDoc::GetGraphData(const XData& data) const
{
    return GetGraphDocData(data);
}

// The pointer leads into the graph data itself: changes made through it take effect there, and it
// must not outlive that data.
GraphPrintInfo* GraphDoc::GetPrintInfo(const XData& data) const
{
    GraphDocData* graph = GetGraphDocData(data);
    return graph ? &graph->GetPrintInfo() : nullptr;
}

void GraphDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    // The filter names added here are the constants ExportGraphToFile compares against, so a new
    // format needs a change in both places.
    if (kind != PATH_EXPORT) return;
    dialog.AddFilter(SV::String(FILTER_EMF), SV::String("*.emf"), SV::String());
    dialog.AddFilter(SV::String(FILTER_WMF), SV::String("*.wmf"), SV::String());
    dialog.SetPath(GetCurrentPath(PATH_EXPORT));
    dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
}

bool GraphDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    GraphData* graph = GetGraphData(data);
    if (!graph) return false;
    return ExportGraphToFile(*graph, file, filter);
}

void GraphDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    // Windows of other documents are skipped by id first; the cast then skips windows of this
    // document that show no graph.
    if (window && window->XId() == XId())
        if (auto* graph = dynamic_cast<GraphDocWindow*>(window)) graph->ChangeMouse(mode);
}

bool GraphDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    if (id != GraphData::MENU_GRAPH || !menu) return true;
    XData* data = GetXData();
    GraphData* graph = data ? GetGraphData(*data) : nullptr;
    if (!graph) return true;
    // The chosen item goes straight to the graph data, which creates and runs the command; the
    // document takes no further part.
    menu->ChangeSelectHdl(LINK(graph, GraphData, BackGraphSelectHdl));
    // Mode 1 checks 3102 + 1 = 3103, ID_MODE_MULTIPLE. Mode 0 has no item of its own and would
    // check ID_SCALES, hence the test.
    if (graph->GetCoordMode() != 0)
        menu->CheckItem(uint16_t(GraphData::ID_SCALES + graph->GetCoordMode()), true);
    // Draw mode 0 does have an item, 3108, so no test is needed here; mode 2 gives 3110.
    menu->CheckItem(uint16_t(GraphData::ID_DRAW_MODE_0 + graph->GetDrawMode()), true);
    return true;
}

// CONFIG_PRINT reads the print settings alone, -1 reads print and view settings, and other modes
// read the view settings alone.
void GraphDoc::ReadConfig(GraphDocData* data, short mode)
{
    if (!data) return;
    if (mode == CONFIG_PRINT) {
        data->GetPrintInfo().ReadConfig(this, SV::String());
        return;
    }
    if (mode == -1) data->GetPrintInfo().ReadConfig(this, SV::String());
    // The qualified name bypasses virtual dispatch, so an override of ReadConfig in a derived
    // graph is not run from here.
    data->GraphData::ReadConfig(this);
}

void GraphDoc::LoadConfig(XData& data, short mode)
{
    // SaveConfig writes the document's settings with the same "Doc" argument; the two calls must
    // stay matched for saved values to come back.
    if (mode == -1) m_printInfo.ReadConfig(this, SV::String("Doc"));
    ReadConfig(GetGraphDocData(data), mode);
}

void GraphDoc::SaveConfig(const XData& data, short mode)
{
    // Written before the graph is looked up, so the document's settings are saved even when this
    // data holds no graph.
    if (mode == -1) m_printInfo.WriteConfig(this, SV::String("Doc"));
    GraphDocData* graph = GetGraphDocData(data);
    if (!graph) return;
    if (mode == CONFIG_PRINT) {
        graph->GetPrintInfo().WriteConfig(this, SV::String());
        return;
    }
    if (mode == -1) graph->GetPrintInfo().WriteConfig(this, SV::String());
    graph->GraphData::WriteConfig(this);
}

DlgPanelWindow* GraphDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    if (kind != 50) return nullptr;
    switch (id) {
    case 1000:
        return new GraphPrintSetup(XId(), parent, MakeResId(1000), false);
    case 1020:
        return new GraphPrintSetup(XId(), parent, MakeResId(1020), true);
    case 1010:
        return new GraphReducedPrintSetup(XId(), parent, MakeResId(1010));
    default:
        return nullptr;
    }
}

void GraphDoc::CreateXDocument()
{
    m_printInfo.ReadConfig(this, SV::String("Doc"));
}

void GraphDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    // Cleared first, so that a null window or one without a graph leaves no pointer to the
    // previously active graph window.
    m_activeGraphWindow = nullptr;
    if (window && data)
        if (auto* graph = dynamic_cast<GraphDocWindow*>(window))
            m_activeGraphWindow = graph->GetGraphWindow();
    XDocument::ActivateXDoc(window, data);
}

// Having nothing to print counts as success: a missing graph, a graph without data or a null list
// adds no page and returns true.
bool GraphDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    GraphDocData* graph = GetGraphDocData(data);
    if (!graph || !graph->HasData()) return true;
    // A working copy, so the title and font changes below do not reach the stored settings.
    GraphPrintInfo info;
    if (kind == COLLECT_PRINT || kind == COLLECT_PREVIEW) {
        info = m_printInfo;
        if (!info.GetPrint()) return true;
    } else {
        info = graph->GetPrintInfo();
        // Line orientations below 10 are set to 0: 9 becomes 0, while 10 stays as it is.
        if (info.GetFont().GetLineOrientation() < 10) info.GetFont().ChangeLineOrientation(0);
    }
    if (!list) return true;
    // A page break is added unless the list already ends with one, so two never follow each other
    // here. With printing off in the graph's own settings, no break is added and the graph joins
    // the current page.
    if (info.GetPrint() && (list->GetItems().empty() || list->LastType() != XPrintItem::NEWPAGE))
        list->AddItem(new NewPagePrintItem(info.GetLandscape()));
    info.SetTitle(GetName());
    if (info.GetCoordMode() == CoordinateAxes::MODE_TILE)
        return graph->CollectTilePages(list, info);
    return graph->CollectGraphPages(list, info);
}

int32_t GraphDoc::Command(int cmd)
{
    // The base class gets the command first. A copy command counts as handled even when the active
    // window shows no graph.
    if (XDocument::Command(cmd)) return 1;
    if (cmd != CMD_COPY_CONTENT) return 0;
    if (auto* window = dynamic_cast<GraphDocWindow*>(GetActiveDocWin()))
        window->EditCopyContent(nullptr);
    return 1;
}

// ---- GraphDocData ----

GraphDocData::GraphDocData(GraphDoc* document, short xid, XData* data)
    : GraphData(), XDocData(document, xid, data), m_document(document)
{
}

GraphDocData::~GraphDocData() = default;

// Without an XData there is nothing to act on and the result is null. Without a document, the
// data's own id and an empty name stand in.
XCommand* GraphDocData::CreateGraphCommand(unsigned short id)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    XApp* app = XApp::Get();
    SV::Window* parent = app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
    return CreateGraphViewCommand(id, *data, m_document ? m_document->XId() : XId(),
                                  m_document ? m_document->GetName() : SV::String(), this, parent,
                                  GetGraphFlags());
}

void GraphDocData::SetPositionText(const SV::String& text)
{
    if (XApp* app = XApp::Get()) app->SetStatusItemText(STATUS_POSITION, text);
}

// Draws nothing here. An override is called twice with the same point and code, first to draw and
// then to erase by XOR, so it must touch exactly the same pixels both times.
SV::String GraphDocData::PipetteDraw(SV::OutputDevice*, const SV::T_POINT<short>&, long)
{
    return SV::String();
}

void GraphDocData::RegistrateCoordinateLink(XLoadList* list, short access, void* user)
{
    RegistrateCoordinate(list, access, user);
}

void GraphDocData::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_COORDINATE,
                     XLoadList::RegisterLink(this, &GraphDocData::RegistrateCoordinateLink));
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&m_printInfo));
}

void GraphDocData::ImportData(const XData& other)
{
    // The source is looked up under this object's id, so data of another document is ignored and
    // this graph stays unchanged.
    auto* source = dynamic_cast<GraphDocData*>(other.GetDocData(XId()));
    if (!source) return;
    CoordinateAxes::ImportData(*source);
    m_printInfo = source->m_printInfo;
    // The imported axes must be laid out again for the window that shows this graph; without a
    // window this step is skipped.
    if (auto* window = dynamic_cast<SV::OutputDevice*>(GetGraphWindow())) DrawInit(window, this);
}

// Picks the coordinate system the pipette reads. A hit index of 2 is taken as it is; for a
// negative index a single selected system is used. With none selected the index stays negative and
// the result is still true, while several selected ones are ambiguous and give false.
bool GraphDocData::PipetteIndex(const CoordDragParam& hit, short& index) const
{
    index = hit.index;
    if (index >= 0) return true;
    const int selected = GetSelCount();
    if (selected > 1) return false;
    if (selected == 1) index = short(FirstSelectedIndex());
    return true;
}

int32_t GraphDocData::PipetteDown(XMouse* mouse)
{
    if (!mouse || !mouse->GetWindow()) return 0;
    const SV::T_POINT<short> p = mouse->GetPoint();
    const CoordDragParam hit = Check(p, false);
    if (hit.code == COORD_DRAG_NONE) return 0;
    short index = -1;
    if (!PipetteIndex(hit, index)) return 0;
    // Packs both values for PipetteDraw: the index above the low 16 bits, the code in them. Index
    // 2 with code 1 gives 131072 + 1 = 131073.
    m_pipetteCode = (long(index) << 16) | long(hit.code);
    m_pipettePoint = p;
    m_pipetteWindow = mouse->GetWindow();
    mouse->LinkDraging(m_pipetteWindow, LINK(this, GraphDocData, PipetteDrag),
                       LINK(this, GraphDocData, PipetteEnd), SV::Link());
    // The drag is confined to the plot of the chosen system, or to the whole view when the index
    // is negative or beyond the count.
    const Rect limit =
        index >= 0 && index < GetCoordCount() ? GetMap(index).ViewRect() : ViewRect();
    mouse->Capture(&limit);
    // Must be set before the first PipetteDraw: under XOR, drawing the same figure again restores
    // what was beneath it.
    m_pipetteWindow->ChangeRasterOp(SV::ROP_XOR);
    const SV::String text = PipetteDraw(m_pipetteWindow, p, m_pipetteCode);
    if (XApp* app = XApp::Get()) app->SetStatusItemText(STATUS_PIPETTE, text);
    return 1;
}

// Makes the same checks as PipetteDown, so the pipette pointer appears just where a press would
// start a drag.
int32_t GraphDocData::PipetteMove(XMouse* mouse)
{
    if (!mouse || !mouse->GetWindow()) return 0;
    const CoordDragParam hit = Check(mouse->GetPoint(), false);
    if (hit.code == COORD_DRAG_NONE) return 0;
    short index = -1;
    if (!PipetteIndex(hit, index)) return 0;
    mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER_PIPETTE));
    return 1;
}

int32_t GraphDocData::PipetteDrag(XMouse* mouse)
{
    if (!mouse || !m_pipetteWindow) return 0;
    // Erases the figure at the old point. This has to happen before m_pipettePoint is overwritten,
    // or the old figure would stay on screen.
    PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
    m_pipettePoint = mouse->GetPoint();
    const SV::String text = PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
    if (XApp* app = XApp::Get()) app->SetStatusItemText(STATUS_PIPETTE, text);
    return 1;
}

int32_t GraphDocData::PipetteEnd(XMouse* mouse)
{
    if (m_pipetteWindow) {
        // The last figure is erased while XOR is still active; after the switch to overpaint,
        // drawing it again would no longer remove it.
        PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
        m_pipetteWindow->ChangeRasterOp(SV::ROP_OVERPAINT);
    }
    if (XApp* app = XApp::Get()) app->SetStatusItemText(STATUS_PIPETTE, SV::String());
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    // With the window cleared, a late PipetteDrag returns 0 without drawing.
    m_pipetteWindow = nullptr;
    return 1;
}

// ---- GraphDocWindow ----

GraphDocWindow::GraphDocWindow(GraphDoc* document, XData& data, bool withGraphWindow)
    : XDocWin(document, data)
{
    Construct(withGraphWindow);
}

GraphDocWindow::GraphDocWindow(GraphDoc* document, XData& data, const SV::String& title,
                               bool withGraphWindow)
    : XDocWin(document, data, title)
{
    Construct(withGraphWindow);
}

void GraphDocWindow::Construct(bool withGraphWindow)
{
    // The id comes first because FindGraphData, called below, uses it to find the graph.
    if (GetXDoc()) SetXId(GetXDoc()->XId());
    if (withGraphWindow) SetWindow(new GraphMouseWindow(this, FindGraphData(), &GetMouse()));
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, GraphDocWindow, GraphRightDown), SV::Link()));
    ChangeEdit(XEditAction(), LINK(this, GraphDocWindow, EditCopyContent), SV::Link());
}

GraphDocWindow::~GraphDocWindow()
{
    delete m_graphWindow;
    m_graphWindow = nullptr;
}

void GraphDocWindow::Init(XData*)
{
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, GraphDocWindow, GraphRightDown), SV::Link()));
}

GraphDocData* GraphDocWindow::FindGraphData() const
{
    XData* data = GetXData();
    if (!data) return nullptr;
    // An id of -1 means none has been set; the document's id is then used.
    const short xid = XId() != -1 ? XId() : (GetXDoc() ? GetXDoc()->XId() : short(-1));
    return dynamic_cast<GraphDocData*>(data->GetDocData(xid));
}

// Takes ownership of the window and deletes the one it replaces; passing the current window again
// keeps it. Null is allowed and also clears the pointer held by the graph data.
void GraphDocWindow::SetWindow(GraphMouseWindow* window)
{
    if (m_graphWindow && m_graphWindow != window) delete m_graphWindow;
    m_graphWindow = window;
    m_graphData = FindGraphData();
    if (window) {
        window->SetGraphData(m_graphData);
        window->SetFont(SV::Font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 12)), 12);
        window->SetGraphMouse(&GetMouse());
    }
    if (m_graphData) m_graphData->SetGraphWindow(window);
    Resize();
}

void GraphDocWindow::Resize()
{
    XDocWin::Resize();
    if (!m_graphWindow) return;
    m_graphWindow->SetPosSizePixel(SV::T_POINT<short>(0, 0), GetOutputSizePixel());
    m_graphWindow->Show();
}

void GraphDocWindow::InvalidateDocWin()
{
    // The data sets are recomputed before the repaint is requested, so the window paints current
    // values.
    if (GraphDocData* graph = FindGraphData()) graph->CoordInit();
    if (m_graphWindow) m_graphWindow->Invalidate();
}

void GraphDocWindow::UpdateDocWin()
{
    if (m_graphWindow) m_graphWindow->Update();
}

SV::String GraphDocWindow::DefaultPosWindowString()
{
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    // Places the window at the lower right: a 900 x 600 area gives position 450, 400 and size 450
    // x 200. Subtracting instead of dividing again keeps the rounding remainder, so a width of 901
    // splits into 450 and 451.
    const int w = size.Width(), h = size.Height();
    const XWindowPos position(int16_t(w / 2), int16_t(2 * h / 3), int16_t(w - w / 2),
                              int16_t(h - 2 * h / 3), true, false, false, 0);
    return position.GetString();
}

void GraphDocWindow::ChangeMouse(unsigned short id)
{
    if (!m_graphWindow) return;
    // Removes the pipette handlers of an earlier mode before the new one is set; otherwise they
    // would keep answering the first mouse button.
    ChangeFirstMouse(XMouseAction());
    SetMouseId(id);
    switch (id) {
    case GraphDoc::MOUSE_ZOOM:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(1));
        break;
    case GraphDoc::MOUSE_MODE_2:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(2));
        break;
    case GraphDoc::MOUSE_PIPETTE:
        if (m_graphData)
            ChangeFirstMouse(XMouseAction(LINK(m_graphData, GraphDocData, PipetteDown), SV::Link(),
                                          LINK(m_graphData, GraphDocData, PipetteMove)));
        // The pipette leaves just the axis drags to the graph window, so a press inside the plot
        // does not also start a zoom rectangle.
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(0));
        break;
    default:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(0));
        break;
    }
}

int32_t GraphDocWindow::GraphRightDown(XMouse* mouse)
{
    ToTop();
    if (mouse)
        if (XDocument* document = GetXDoc()) document->BackMenu(MENU_GRAPH, mouse->ToScreenPixel());
    return 1;
}

int32_t GraphDocWindow::EditCopyContent(XEdit*)
{
    GraphDocData* graph = FindGraphData();
    if (graph && GetXData()) {
        // The command lives on the stack and is gone after Do, so a copy leaves nothing to undo.
        // The XEdit argument is unused, which lets Command pass null.
        CopyGraphContentCommand command(*GetXData(), graph, true);
        command.Do();
    }
    return 1;
}

// ---- CopyGraphContentCommand ----

CopyGraphContentCommand::CopyGraphContentCommand(XData& data, GraphData* graph, bool clearFirst)
    : XCommand(data), m_graph(graph), m_clearFirst(clearFirst)
{
}

CopyGraphContentCommand::~CopyGraphContentCommand() = default;

bool CopyGraphContentCommand::DoAction()
{
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Copying data to clipboard..."));
    SV::Window* main = SV::Application::GetAppWindow();
    SV::Pointer previous;
    if (main) previous = main->SetPointer(SV::Pointer(SV::POINTER_WAIT));
    // Clearing comes before the new picture is written, since afterwards it would remove that
    // picture as well.
    if (m_clearFirst) SV::Clipboard::Clear();
    if (m_graph) {
        SV::GDIMetaFile metaFile;
        m_graph->ExportToMetafile(metaFile, true);
        GdiUtil::WriteWMFToClipboard(metaFile);
    }
    // Restores the pointer saved above, under the same condition, because without a main window
    // nothing was saved.
    if (main) main->SetPointer(previous);
    if (app) app->SetStatusText(SV::String());
    return true;
}
