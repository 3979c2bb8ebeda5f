/*
 * Implements the document type that shows an evaluation's graph above its table, with a movable
 * splitter between them. The document finds its part of an evaluation through GetGraphTableData
 * and routes export, menus, configuration and commands to the graph or table half. The window owns
 * both panes, registers them with the document data and runs the pipette read-out as a chain of
 * mouse handlers sharing the point, code and window stored on the button press. A separate window
 * data object records position and size for saving and restoring.
 */
#include "graphtable/documents/graph_table_doc.h"

#include "base/geometry/interpolation.h"
#include "base/param/parameter_set.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/default_parameter.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/excel_export.h"
#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/table_commands.h"
#include "gui/x_file_dialog.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/splitter.h"

#include <memory>

namespace {

using Rect = SV::T_RECTANGLE<short>;

// The borders are inclusive, so top 0 and bottom 399 give 400. An empty rectangle counts as 0.
int Height(const Rect& r)
{
    return r.IsEmpty() ? 0 : r.Bottom() - r.Top() + 1;
}

} // namespace

// ---- GraphTableDoc ----

GraphTableDoc::GraphTableDoc(const DynamicLibrary& library, const char* moduleFile,
                             const char* name, unsigned short resourceBase)
    : XDocument(library, moduleFile, name, resourceBase)
{
}

GraphTableDoc::~GraphTableDoc() = default;

// Null when the evaluation holds no data for this document or data of another type. The getters
// below pass that null on, and otherwise return pointers into this object, which the evaluation's
// data keeps alive.
GraphTableDocData* GraphTableDoc::GetGraphTableData(const XData& data) const
{
    return dynamic_cast<GraphTableDocData*>(data.GetDocData(XId()));
}

GraphData* GraphTableDoc::GetGraphData(const XData& data) const
{
    GraphTableDocData* d = GetGraphTableData(data);
    return d ? &d->GetGraphPart() : nullptr;
}

TableData* GraphTableDoc::GetTableData(const XData& data) const
{
    GraphTableDocData* d = GetGraphTableData(data);
    return d ? &d->GetTablePart() : nullptr;
}

GraphTablePrintInfo* GraphTableDoc::GetPrintInfo(const XData& data) const
{
    GraphTableDocData* d = GetGraphTableData(data);
    return d ? &d->GetPrintInfo() : nullptr;
}

void GraphTableDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const
{
    if (kind != PATH_EXPORT) return;
    bool graph = true, table = true;
    // The export command carries its own command id (3002); the menu id of
    // what it exports is its parameter.
    if (auto* simple = dynamic_cast<XSimpleCommand0200Ex*>(command)) {
        // The first menu entry stands for the graph and the second for the table, so just the
        // matching formats are offered. With another kind of command, or none, both groups are.
        const int32_t id = simple->GetParam();
        graph = id == GetFirstMenuId();
        table = id == GetNthMenuId(1);
    }
    if (graph) {
        dialog.AddFilter(SV::String(FILTER_EMF), SV::String("*.emf"), SV::String());
        dialog.AddFilter(SV::String(FILTER_WMF), SV::String("*.wmf"), SV::String());
    }
    if (table) {
        dialog.AddFilter(SV::String(FILTER_TEXT), SV::String("*.txt"), SV::String("TEXT"));
        dialog.AddFilter(SV::String(FILTER_EXCEL), SV::String("*.xls"), SV::String());
    }
    dialog.SetPath(GetCurrentPath(PATH_EXPORT));
    dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
}

bool GraphTableDoc::ExportDoc(const XData& constData, const SV::String& file,
                              const SV::String& filter)
{
    GraphTableDocData* d = GetGraphTableData(constData);
    if (!d) return false;
    // The graph formats need no command and are written directly. The remaining formats concern
    // the table.
    if (filter.IEquals(SV::String(FILTER_WMF)) || filter.IEquals(SV::String(FILTER_EMF)))
        return ExportGraphToFile(d->GetGraphPart(), file, filter);
    // The export commands run on the evaluation without changing it.
    XData& data = const_cast<XData&>(constData);
    XApp* app = XApp::Get();
    XDocWin* active = app ? app->GetActiveDocWin() : nullptr;
    TableData* table = &d->GetTablePart();
    const SV::String name = GetTableName();
    std::unique_ptr<XCommand> command;
    // Text and Excel export use the document type's export settings, while FILTER_DATA uses those
    // stored with the evaluation. AddFilter does not offer FILTER_DATA, so it has to come from a
    // caller that names it directly.
    if (filter.IEquals(SV::String(FILTER_TEXT)))
        command = std::make_unique<PromptConfigExportTableCommand>(data, this, active, table,
                                                                   &m_exportParameter, file, name);
    else if (filter.IEquals(SV::String(FILTER_DATA)))
        command = std::make_unique<AutoExportTableCommand>(
            data, this, table, &d->GetTableExportParameter(), file, name);
    else if (filter.IEquals(SV::String(FILTER_EXCEL)))
        command = std::make_unique<ExcelExportTableCommand>(data, active, table, m_exportParameter,
                                                            file, name);
    else {
        OpenSaveXDataInterface::ShowUnknownExportFormat(name, filter);
        return false;
    }
    return command->Do();
}

void GraphTableDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    // The window may belong to another document, so both its id and its type are checked before
    // the mode is passed on.
    if (window && window->XId() == XId())
        if (auto* w = dynamic_cast<GraphTableDocWindow*>(window)) w->ChangeMouse(mode);
}

bool GraphTableDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    // The menus act on the document's current evaluation. False is returned for the graph and
    // table menus when there is no data or no menu; other ids are left untouched and return true.
    XData* data = GetXData();
    GraphTableDocData* d = data ? GetGraphTableData(*data) : nullptr;
    if (id == GraphData::MENU_GRAPH) {
        if (!d || !menu) return false;
        GraphData* graph = &d->GetGraphPart();
        // The menu's selections go straight to this evaluation's graph, so the link has to be
        // renewed whenever the menu is prepared.
        menu->ChangeSelectHdl(LINK(graph, GraphData, BackGraphSelectHdl));
        // The menu ids of the view modes follow ID_SCALES, so mode 2 ticks ID_SCALES + 2. Mode 0
        // has no tick.
        if (graph->GetCoordMode() != 0)
            menu->CheckItem(uint16_t(GraphData::ID_SCALES + graph->GetCoordMode()), true);
    } else if (id == GraphTableDocWindow::MENU_TABLE) {
        if (!d || !menu) return false;
        TableData* table = &d->GetTablePart();
        menu->ChangeSelectHdl(LINK(table, TableData, BackTableSelectHdl));
    }
    return true;
}

void GraphTableDoc::LoadConfig(XData& data, short mode)
{
    // Mode -1 also covers the settings of the document type, which are read under the prefix "Doc"
    // and exist without any evaluation data.
    if (mode == -1) {
        m_printInfo.ReadConfig(this, SV::String("Doc"));
        ParameterReadConfig reader(this, SV::String());
        m_exportParameter.Accept(reader);
    }
    if (GraphTableDocData* d = GetGraphTableData(data))
        d->initData(this, mode == CONFIG_PRINT ? 8 : 4);
}

void GraphTableDoc::SaveConfig(const XData& data, short mode)
{
    if (mode == -1) {
        m_printInfo.WriteConfig(this, SV::String("Doc"));
        ParameterWriteConfig writer(this, SV::String());
        m_exportParameter.Accept(writer);
    }
    GraphTableDocData* d = GetGraphTableData(data);
    // The document type's settings are written by now, so a missing evaluation part only skips the
    // rest.
    if (!d) return;
    if (mode == CONFIG_PRINT) {
        d->GetPrintInfo().WriteConfig(this, SV::String());
        return;
    }
    if (mode == -1) d->GetPrintInfo().WriteConfig(this, SV::String());
    // Both base classes have a WriteConfig, so each call names the one it means. Mode 150 has
    // returned above and never gets here.
    d->TableData::WriteConfig(this);
    d->GraphData::WriteConfig(this);
}

DlgPanelWindow* GraphTableDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    // Null tells the caller that this document has no panel of the wanted kind or id.
    if (kind != -1) return nullptr;
    if (id == TableAutoExportSetup::RID_PANEL) return TableAutoExportSetup::Create(parent, XId());
    if (id == TableAutoExportView::RID_PANEL) return TableAutoExportView::Create(parent, XId());
    return nullptr;
}

void GraphTableDoc::CreateXDocument()
{
    m_printInfo.ReadConfig(this, SV::String("Doc"));
    ParameterReadConfig reader(this, SV::String());
    m_exportParameter.Accept(reader);
    // Makes the automatic table export known among the default parameters under this document's
    // id. DestroyXDocument removes it by the same id, so the two calls belong together.
    DefaultParameter::SetParameterInSet(DefaultParameter::AutoExportName(),
                                        TableConfiguredExportParameter(GetName(), XId(), 7));
}

void GraphTableDoc::DestroyXDocument()
{
    DefaultParameter::RemoveParameter(XId());
}

void GraphTableDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    // Cleared first, so that a call without window or data, or with a window of another type,
    // leaves no pointer to the panes of the window before.
    m_activeGraphWindow = nullptr;
    m_activeTableWindow = nullptr;
    if (window && data)
        if (auto* w = dynamic_cast<GraphTableDocWindow*>(window)) {
            m_activeGraphWindow = w->GetGraphWindow();
            m_activeTableWindow = w->GetTableWindow();
        }
    XDocument::ActivateXDoc(window, data);
}

int32_t GraphTableDoc::Command(int cmd)
{
    // The base class has the first say, and a command it handles ends here.
    if (XDocument::Command(cmd)) return 1;
    if (cmd != CMD_COPY_CONTENT) return 0;
    if (auto* window = dynamic_cast<GraphTableDocWindow*>(GetActiveDocWin()))
        window->EditCopyContent(nullptr);
    // The copy command counts as handled even if the active window is of another type and nothing
    // was copied.
    return 1;
}

// ---- GraphTableDocData ----

GraphTableDocData::GraphTableDocData(GraphTableDoc* document, short xid, XData* data)
    : XDocData(document, xid, data), m_document(document),
      m_exportParameter(document ? document->GetName() : SV::String(),
                        document ? document->XId() : xid, 7)
{
}

GraphTableDocData::~GraphTableDocData() = default;

// The two link methods give the load list one entry point each for the graph's and the report's
// own entries, so that both sit under a tag of their own in Registrate and their tag numbers
// cannot collide.
void GraphTableDocData::RegistrateCoordinateLink(XLoadList* list, short access, void* user)
{
    RegistrateCoordinate(list, access, user);
}

void GraphTableDocData::RegistrateReportLink(XLoadList* list, short access, void* user)
{
    RegistrateReport(list, access, user);
}

void GraphTableDocData::Registrate(XLoadList* list, short access, void*)
{
    list->Registrate(TAG_COORDINATE,
                     XLoadList::RegisterLink(this, &GraphTableDocData::RegistrateCoordinateLink));
    list->Registrate(TAG_REPORT,
                     XLoadList::RegisterLink(this, &GraphTableDocData::RegistrateReportLink));
    // The cast selects the load list's overload for nested objects.
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&m_printInfo));
    m_exportParameter.Registrate(TAG_EXPORT, list, access);
}

// Takes over axes, report and print settings from the other evaluation's data of the same document
// id. The export parameter is not part of the import and keeps its value. Without matching source
// data nothing changes.
void GraphTableDocData::ImportData(const XData& other)
{
    auto* source = dynamic_cast<GraphTableDocData*>(other.GetDocData(XId()));
    if (!source) return;
    CoordinateAxes::ImportData(*source);
    XReport::ImportData(*source);
    m_printInfo = source->m_printInfo;
}

void GraphTableDocData::GetParameter(ParameterSet& set) const
{
    if (!set.IsSetCategory(SV::String(DefaultParameter::AutoExportName()))) return;
    // Works on a copy, so the stored parameter stays as it is while the copy gets the header names
    // and units of the current columns.
    TableConfiguredExportParameter copy = m_exportParameter;
    SetColumnHeaderNamesUndUnit(copy.GetColumnList(), GetColumns());
    set.SetParameter(copy);
}

void GraphTableDocData::SetParameter(const ParameterSet& set)
{
    if (!set.IsSetCategory(SV::String(DefaultParameter::AutoExportName()))) return;
    const ParameterCollection member = set.GetParameter(m_exportParameter.GetName());
    // A set without data for this name leaves the stored parameter alone.
    if (!member.HasData()) return;
    TableConfiguredExportParameter taken(member);
    // A parameter that arrives without columns keeps the present column selection. This must
    // happen before the assignment below overwrites the old list.
    if (taken.GetColumnList().GetCount() == 0)
        taken.GetColumnList().Copy(m_exportParameter.GetColumnList(), true);
    m_exportParameter = taken;
    // Set after the assignment, which would otherwise replace the descriptor again.
    m_exportParameter.SetUniqueDescriptor(set.GetUniqueDescriptor());
}

// The flags are bits that can be combined: 1 sets up the columns, 2 the rows, 4 reads the
// configuration of table and graph, 8 the print settings. With 1 and 4 together the columns exist
// before the configuration is read. Without a report interface bits 1 and 2 do nothing.
void GraphTableDocData::initData(GraphTableDoc* document, int flags)
{
    ReportInterface* iface = GetReportInterface();
    if ((flags & 1) && iface) {
        iface->InitColumns(GetColumns());
        iface->InitColumns(m_exportParameter.GetColumnList());
    }
    if ((flags & 2) && iface) {
        iface->InitRows(GetRowList());
        // Freshly built rows have to be sorted again.
        Resort();
    }
    if (flags & 8) m_printInfo.ReadConfig(document, SV::String());
    if (flags & 4) ReadConfig(document);
}

void GraphTableDocData::ReadConfig(XAppExtension* ext)
{
    TableData::ReadConfig(ext);
    GraphData::ReadConfig(ext);
}

// Draws nothing and returns an empty text. A version that draws must produce the same pixels for
// the same point and code, because the window calls it a second time in XOR mode to erase the
// mark.
SV::String GraphTableDocData::PipetteDraw(SV::OutputDevice*, const SV::T_POINT<short>&, long)
{
    return SV::String();
}

void GraphTableDocData::PrintOverlays(XPrinter& printer, CoordinateAxes*)
{
    XData* data = GetXData();
    if (!data) return;
    if (XApp* app = XApp::Get()) app->PrintOverlays(XId(), printer, *data);
}

// Returns null without an evaluation. Without a document the command gets the data's own id and an
// empty name, and without an application it has no parent window.
XCommand* GraphTableDocData::CreateGraphCommand(unsigned short id)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    XApp* app = XApp::Get();
    SV::Window* parent = app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
    return CreateGraphViewCommand(id, *data, m_document ? m_document->XId() : XId(),
                                  m_document ? m_document->GetName() : SV::String(),
                                  &GetGraphPart(), parent, GetGraphFlags());
}

// The command works on the column that is active at the time of this call. Null without an
// evaluation.
XCommand* GraphTableDocData::CreateTableCommand(unsigned short id)
{
    XData* data = GetXData();
    if (!data) return nullptr;
    return CreateReportTableCommand(id, *data, m_document ? m_document->GetName() : SV::String(),
                                    this, &GetTablePart(), GetColumns().GetActive());
}

void GraphTableDocData::SetPositionText(const SV::String& text)
{
    if (XApp* app = XApp::Get()) app->SetStatusItemText(STATUS_POSITION, text);
}

// ---- GraphTableDocWindow ----

GraphTableDocWindow::GraphTableDocWindow(GraphTableDoc* document, XData& data, bool withPanes)
    : XDocWin(document, data)
{
    Construct(withPanes);
}

GraphTableDocWindow::GraphTableDocWindow(GraphTableDoc* document, XData& data,
                                         const SV::String& title, bool withPanes)
    : XDocWin(document, data, title)
{
    Construct(withPanes);
}

void GraphTableDocWindow::Construct(bool withPanes)
{
    // The id is set before the panes are built, since FindData looks the document data up by it.
    if (GetXDoc()) SetXId(GetXDoc()->XId());
    m_splitter = std::make_unique<SV::Splitter>(this, 0x2000);
    m_splitter->SetDragRectPixel(Rect(0, 0, 400, 400));
    m_splitter->SetSplitPosPixel(250);
    SetOutputSizePixel(SV::T_SIZE<short>(400, 400));
    // The split is held in thousandths of the height: 250 of 400 pixels is 625. The pane sizes
    // thus keep their proportion when the window is resized.
    m_splitPos = 625;
    if (withPanes) {
        GraphTableDocData* d = FindData();
        // The table has a mouse object of its own while the graph uses the window's, so the two
        // panes can have different handlers for the same button.
        auto* table = new TableMouseWindow(this, d ? &d->GetTablePart() : nullptr, &m_tableMouse);
        auto* graph = new GraphMouseWindow(this, d ? &d->GetGraphPart() : nullptr, &GetMouse());
        SetWindows(graph, table);
    }
    ChangeEdit(XEditAction(), LINK(this, GraphTableDocWindow, EditCopyContent), SV::Link());
    // Runs during construction, so an Init of a derived class is not reached from here.
    Init(GetXData());
}

GraphTableDocWindow::~GraphTableDocWindow()
{
    if (m_data) {
        // The data may meanwhile point to the table pane of another window, so the pointer is
        // cleared only if it is still this one.
        if (m_data->GetTableWindow() == m_tableWindow) m_data->SetTableWindow(nullptr);
    }
    // The keyboard link leads into the table window and has to go before that window is deleted.
    GetKey().LinkKey(XKeyAction());
    delete m_tableWindow;
    m_tableWindow = nullptr;
    delete m_graphWindow;
    m_graphWindow = nullptr;
}

void GraphTableDocWindow::Init(XData*)
{
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, GraphTableDocWindow, GraphRightDown), SV::Link()));
    m_tableMouse.ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, GraphTableDocWindow, TableRightDown), SV::Link()));
    m_splitter->SetSplitHdl(LINK(this, GraphTableDocWindow, ChangeSplit));
}

GraphTableDocData* GraphTableDocWindow::FindData() const
{
    XData* data = GetXData();
    if (!data) return nullptr;
    // Falls back to the document's id as long as the window has none (-1).
    const short xid = XId() != -1 ? XId() : (GetXDoc() ? GetXDoc()->XId() : short(-1));
    return dynamic_cast<GraphTableDocData*>(data->GetDocData(xid));
}

// Takes ownership of both panes and deletes the former ones, unless the same pane is passed again.
// Either may be null. The panes get their data, font and mouse first, then the document data
// learns about them, and Resize finally lays them out.
void GraphTableDocWindow::SetWindows(GraphMouseWindow* graph, TableMouseWindow* table)
{
    GraphTableDocData* d = FindData();
    SV::Font font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 12));
    font.ChangeCharSet(SV::CHARSET_ANSI);
    if (m_tableWindow && m_tableWindow != table) delete m_tableWindow;
    if (m_graphWindow && m_graphWindow != graph) delete m_graphWindow;
    m_tableWindow = table;
    m_graphWindow = graph;
    if (table) {
        table->SetTableData(d ? &d->GetTablePart() : nullptr);
        table->SetFont(font, 12);
        table->SetTableMouse(&m_tableMouse);
        // Key strokes arrive at the document window and are handed on to the table. The cast is
        // needed because the handler belongs to the base class TableDrawWindow.
        GetKey().LinkKey(XKeyAction(
            SV::Link(), LINK(static_cast<TableDrawWindow*>(table), TableDrawWindow, TableKeyMove),
            SV::Link()));
    }
    if (graph) {
        graph->SetGraphData(d ? &d->GetGraphPart() : nullptr);
        graph->SetFont(font, 12);
        graph->SetGraphMouse(&GetMouse());
    }
    m_data = FindData();
    if (m_data) {
        m_data->SetGraphWindow(graph);
        m_data->SetTableWindow(table);
    }
    Resize();
}

void GraphTableDocWindow::Resize()
{
    XDocWin::Resize();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const int w = size.Width(), h = size.Height();
    if (m_splitter) {
        m_splitter->SetSizePixel(SV::T_SIZE<short>(short(w), 4));
        m_splitter->SetDragRectPixel(w > 0 && h > 0 ? Rect(0, 0, short(w - 1), short(h - 1))
                                                    : Rect());
    }
    // With a height of 400 and a split of 625, y is 250: the graph takes 248 pixels from the top,
    // the splitter 4 from 248 on, and the table 148 from 252 on.
    int y = LinearInt(0, 1000, 0, h, m_splitPos);
    // A pane that would become too small is closed entirely by moving y to the border: at a height
    // of 400, y = 2 becomes 0 and y = 377 becomes 400. In a window lower than 24 pixels the table
    // is therefore always hidden. The stored split stays unchanged, so a larger window brings the
    // pane back.
    if (y < 3) y = 0;
    if (y > h - 24) y = h;
    if (m_tableWindow) {
        if (y > h - 24) {
            m_tableWindow->Hide();
        } else {
            m_tableWindow->SetPosSizePixel(SV::T_POINT<short>(0, short(y + 2)),
                                           SV::T_SIZE<short>(short(w), short(h - y - 2)));
            m_tableWindow->Show();
        }
    }
    if (m_graphWindow) {
        if (y < 3) {
            m_graphWindow->Hide();
        } else {
            m_graphWindow->SetPosSizePixel(SV::T_POINT<short>(0, 0),
                                           SV::T_SIZE<short>(short(w), short(y - 2)));
            m_graphWindow->Show();
        }
    }
    if (m_splitter) {
        // At either border the splitter still shows two of its four pixels, so a closed pane can
        // be pulled open again.
        m_splitter->SetPosPixel(SV::T_POINT<short>(0, short(y - 2)));
        m_splitter->Show();
    }
}

int32_t GraphTableDocWindow::ChangeSplit(SV::Splitter* splitter)
{
    if (!splitter) return 0;
    const Rect r = splitter->GetDragRectPixel();
    const int h = Height(r);
    // Turns the pixel position into thousandths, the reverse of Resize: 100 of 400 gives 250. With
    // an empty or tiny drag area the old split is kept, which also avoids scaling by a height of
    // zero.
    if (!r.IsEmpty() && h > 4)
        m_splitPos = short(LinearInt(0, h, 0, 1000, splitter->GetSplitPosPixel()));
    // Runs even if the split did not change, to put the splitter back where the layout wants it.
    Resize();
    return 0;
}

void GraphTableDocWindow::MouseWheel(const SV::WheelEvent& event)
{
    // Wheel events that reach the document window scroll the table, not the graph.
    if (m_tableWindow) m_tableWindow->MouseWheel(event);
}

int32_t GraphTableDocWindow::GraphRightDown(XMouse* mouse)
{
    // The window comes to the front first, so that the menu concerns the window that was clicked.
    // The handler reports the click as handled even without a document.
    ToTop();
    if (mouse)
        if (XDocument* document = GetXDoc()) document->BackMenu(MENU_GRAPH, mouse->ToScreenPixel());
    return 1;
}

int32_t GraphTableDocWindow::TableRightDown(XMouse* mouse)
{
    ToTop();
    // The menu with this id is linked to the table's handler in InitBackMenu.
    if (mouse)
        if (XDocument* document = GetXDoc()) document->BackMenu(MENU_TABLE, mouse->ToScreenPixel());
    return 1;
}

void GraphTableDocWindow::ChangeMouse(unsigned short id)
{
    if (!m_graphWindow) return;
    // Removes the handlers a previous pipette mode may have left on the first button. The context
    // menu on the second button is the same in every mode.
    ChangeFirstMouse(XMouseAction());
    ChangeSecondMouse(
        XMouseAction(SV::Link(), LINK(this, GraphTableDocWindow, GraphRightDown), SV::Link()));
    SetMouseId(id);
    switch (id) {
    case 1902:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(1));
        break;
    case 1903:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(2));
        break;
    case 1904:
        // The pipette handles press and move itself, so the graph window's own dragging is turned
        // off below.
        ChangeFirstMouse(XMouseAction(LINK(this, GraphTableDocWindow, PipetteDown),
                                      LINK(this, GraphTableDocWindow, GraphRightDown),
                                      LINK(this, GraphTableDocWindow, PipetteMove)));
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(0));
        break;
    default:
        m_graphWindow->ChangeCoordDrag(COORD_DRAG(0));
        break;
    }
}

// Decides which data set the read-out refers to. A hit on a data set names it directly. Otherwise
// a single selected data set is taken; with none selected the index stays negative and the
// read-out covers the axes as a whole; with several selected the choice is ambiguous and the
// result is false.
bool GraphTableDocWindow::PipetteIndex(const CoordDragParam& hit, short& index) const
{
    index = hit.index;
    if (index >= 0 || !m_data) return true;
    const int selected = m_data->GetSelCount();
    if (selected > 1) return false;
    if (selected == 1) index = short(m_data->FirstSelectedIndex());
    return true;
}

// Starts the read-out and returns 0 without changing any state if the point hits nothing usable.
// Afterwards PipetteDrag follows the mouse until PipetteEnd cleans up.
int32_t GraphTableDocWindow::PipetteDown(XMouse* mouse)
{
    if (!m_data || !mouse || !mouse->GetWindow()) return 0;
    const SV::T_POINT<short> p = mouse->GetPoint();
    const CoordDragParam hit = m_data->Check(p, false);
    if (hit.code == COORD_DRAG_NONE) return 0;
    short index = -1;
    if (!PipetteIndex(hit, index)) return 0;
    // Packs data set and hit code into one number: index 2 and code 5 give 131077.
    m_pipetteCode = (long(index) << 16) | long(hit.code);
    m_pipettePoint = p;
    m_pipetteWindow = mouse->GetWindow();
    mouse->LinkDraging(m_pipetteWindow, LINK(this, GraphTableDocWindow, PipetteDrag),
                       LINK(this, GraphTableDocWindow, PipetteEnd), SV::Link());
    // The mouse is captured with the view of the chosen data set as its limit, or that of the
    // whole axes if no single data set is meant.
    const Rect limit = index >= 0 && index < m_data->GetCoordCount()
                           ? m_data->GetMap(index).ViewRect()
                           : m_data->CoordinateAxes::ViewRect();
    mouse->Capture(&limit);
    // Must be in effect before the first mark is drawn, since drawing a mark twice in XOR mode
    // restores the picture beneath it.
    m_pipetteWindow->ChangeRasterOp(SV::ROP_XOR);
    const SV::String text = m_data->PipetteDraw(m_pipetteWindow, p, m_pipetteCode);
    if (XApp* app = XApp::Get()) app->SetStatusItemText(GraphTableDocData::STATUS_PIPETTE, text);
    return 1;
}

// Makes the same checks as PipetteDown, so the pipette pointer appears exactly where a press would
// start the read-out.
int32_t GraphTableDocWindow::PipetteMove(XMouse* mouse)
{
    if (!m_data || !mouse || !mouse->GetWindow()) return 0;
    const CoordDragParam hit = m_data->Check(mouse->GetPoint(), false);
    if (hit.code == COORD_DRAG_NONE) return 0;
    short index = -1;
    if (!PipetteIndex(hit, index)) return 0;
    mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER_PIPETTE));
    return 1;
}

int32_t GraphTableDocWindow::PipetteDrag(XMouse* mouse)
{
    if (!m_data || !mouse || !m_pipetteWindow) return 0;
    // Erases the mark by drawing it again at the old point. The stored point may change only after
    // that, or the old mark would stay on the screen.
    m_data->PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
    m_pipettePoint = mouse->GetPoint();
    // The code is still the one from the button press, so the read-out stays with its data set
    // even when the mouse passes over another.
    const SV::String text = m_data->PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
    if (XApp* app = XApp::Get()) app->SetStatusItemText(GraphTableDocData::STATUS_PIPETTE, text);
    return 1;
}

int32_t GraphTableDocWindow::PipetteEnd(XMouse* mouse)
{
    if (m_data && m_pipetteWindow) {
        // Erases the last mark while XOR is still active, and only then returns to normal drawing.
        m_data->PipetteDraw(m_pipetteWindow, m_pipettePoint, m_pipetteCode);
        m_pipetteWindow->ChangeRasterOp(SV::ROP_OVERPAINT);
    }
    if (XApp* app = XApp::Get())
        app->SetStatusItemText(GraphTableDocData::STATUS_PIPETTE, SV::String());
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    // A drag call that comes after this finds no window and does nothing.
    m_pipetteWindow = nullptr;
    return 1;
}

int32_t GraphTableDocWindow::EditCopyContent(XEdit*)
{
    GraphTableDocData* d = FindData();
    if (!d || !GetXData()) return 0;
    std::unique_ptr<CopyTableContentCommand> table(
        CopyTableContentCommand::Create(*GetXData(), GetXDoc()));
    // The table is copied first. The graph follows with clearFirst false, so that the clipboard
    // keeps the table beside the metafile. If no table command could be created, the graph is
    // copied alone.
    if (table) table->Do();
    CopyGraphContentCommand graph(*GetXData(), &d->GetGraphPart(), false);
    graph.Do();
    return 1;
}

void GraphTableDocWindow::InvalidateDocWin()
{
    if (GraphTableDocData* d = FindData()) {
        // Axes, rows and sort order are brought up to date before the panes are invalidated, so
        // that the next painting shows the new data.
        d->GraphData::CoordInit();
        if (ReportInterface* iface = d->GetReportInterface()) iface->InitRows(d->GetRowList());
        d->Resort();
    }
    if (m_graphWindow) m_graphWindow->Invalidate();
    if (m_tableWindow) m_tableWindow->Invalidate();
}

void GraphTableDocWindow::UpdateDocWin()
{
    // Paints at once what InvalidateDocWin has only marked for repainting.
    if (m_graphWindow) m_graphWindow->Update();
    if (m_tableWindow) m_tableWindow->Update();
}

SV::String GraphTableDocWindow::DefaultPosWindowString()
{
    // A master window gets no default position from here.
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    const int w = size.Width(), h = size.Height();
    int x = w / 3;
    // Taking the remainder instead of two thirds loses no pixel: a width of 1000 gives x = 333 and
    // a width of 667.
    int width = w - w / 3;
    if (GraphTableDocData* d = FindData()) {
        // The columns must be set up before their widths can be added.
        if (ReportInterface* iface = d->GetReportInterface()) iface->InitColumns(d->GetColumns());
        int sum = 0;
        for (const auto& c : d->GetColumns())
            if (c && (c->GetFlags() & 0x104) == 0x4) sum += c->GetFullWidth();
        // The column widths are in characters, and six more are added. A sum of 74 at 8 pixels per
        // character gives 640 pixels.
        const int dw = (sum + 6) * d->XReport::GetCharWidth();
        // The table's width is used only if it is more than a quarter of the main window's area
        // and less than all of it; the window then sits at the right edge. For 640 of 1200 pixels
        // x is 560, otherwise the default of 400 with a width of 800 remains.
        if (w / 4 < dw && dw < w) {
            width = dw;
            x = w - dw;
        }
    }
    const XWindowPos position(int16_t(x), int16_t(h / 3), int16_t(width), int16_t(h - h / 3), true,
                              false, false, 0);
    return position.GetString();
}

void GraphTableDocWindow::SetToDocWinData(XDocWinData* data) const
{
    // State of another type is ignored, here and in SetFromDocWinData.
    if (auto* state = dynamic_cast<GraphTableDocWinData*>(data))
        state->Save(this, m_graphWindow, m_tableWindow, m_splitter.get());
}

void GraphTableDocWindow::SetFromDocWinData(const XDocWinData* data)
{
    if (const auto* state = dynamic_cast<const GraphTableDocWinData*>(data))
        state->Restore(this, m_graphWindow, m_tableWindow, m_splitter.get());
}

// ---- GraphTableDocWinData ----

GraphTableDocWinData::GraphTableDocWinData(XAppExtension* extension, short xid, XData* data)
    : XDocWinData(extension, xid, data), m_record(std::make_unique<GraphTableWinRecord>())
{
}

GraphTableDocWinData::~GraphTableDocWinData() = default;

void GraphTableDocWinData::Refresh()
{
    XData* data = GetXData();
    // The window data is registered under the document's id plus XID_OFFSET, so subtracting the
    // offset leads back to the document's window.
    XDocWin* window = data ? data->GetDocWindow(short(XId() - XID_OFFSET)) : nullptr;
    if (window) {
        // The window calls Save on this object in turn. If no window is open, the last recorded
        // position and size remain and only the open mark is cleared.
        window->SetToDocWinData(this);
        m_record->open = true;
    } else {
        m_record->open = false;
    }
}

void GraphTableDocWinData::Registrate(XLoadList* list, short access, void*)
{
    // For these two kinds of access the record is refreshed from the live window before its fields
    // are registered. For others it keeps its contents, as the list may be about to fill them.
    if (access == 1 || access == 2) {
        Refresh();
        m_record->saved = true;
    }
    list->Registrate(TAG_SIZE, &m_record->size);
    list->Registrate(TAG_POSITION, &m_record->position);
    list->Registrate(TAG_SAVED, &m_record->saved);
    list->Registrate(TAG_OPEN, &m_record->open);
}

void GraphTableDocWinData::Save(const SV::Window* window, const GraphMouseWindow*,
                                const TableMouseWindow*, const SV::Splitter*)
{
    // Records only the outer position and size of the document window; the division between the
    // panes is not part of the record.
    if (!window) return;
    const SV::T_POINT<short> pos = window->GetPosPixel();
    const SV::T_SIZE<short> size = window->GetSizePixel();
    m_record->position = SV::T_PAIR<short>(pos.X(), pos.Y());
    m_record->size = SV::T_PAIR<short>(size.Width(), size.Height());
}

void GraphTableDocWinData::Restore(SV::Window* window, GraphMouseWindow*, TableMouseWindow*,
                                   SV::Splitter*) const
{
    if (!window) return;
    // The vertical position is corrected by a fixed offset against the recorded one, while x,
    // width and height are used unchanged.
    window->SetPosSizePixel(SV::T_POINT<short>(m_record->position.A(),
                                               short(m_record->position.B() - RESTORE_Y_OFFSET)),
                            SV::T_SIZE<short>(m_record->size.A(), m_record->size.B()));
}
