/*
 * Connects the controls of two print panels with the combined graph and table settings. The
 * preview panel describes its controls once in a field table, which fills them, takes single
 * clicks and finally takes everything into the evaluation's settings. After a click that matters
 * to it, SetSeparate works out anew whether tables may go into the graph's page. The reduced panel
 * has no field table: it reads and writes the document type's settings directly and presets what
 * it has no control for. In both, the init call has to come before the controls mean anything.
 */
#include "graphtable/documents/graph_table_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/graph_print_panels.h"
#include "graphtable/documents/graph_table_doc.h"
#include "graphtable/documents/print_panel_items.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <initializer_list>

using printpanels::AddItem;
using printpanels::RemoveItem;

// ---- GraphTablePrintSetup ----

GraphTablePrintSetup::GraphTablePrintSetup(short docId, SV::Window* parent, const SV::ResId& resId,
                                           bool frame)
    : DlgPanelWindow(parent, resId, frame), m_graph(Controls(), parent, resId), m_docId(docId)
{
    m_table = Controls().Add<SV::CheckBox>(13);
    m_singleTables = Controls().Add<SV::RadioButton>(15);
    m_oneTable = Controls().Add<SV::RadioButton>(14);
    m_toGraphic = Controls().Add<SV::CheckBox>(16);
    m_graph.AddPrintGroup(Controls());
    Controls().EndRecord();
    // Radio buttons and check boxes share one handler, which finds the setting by the control it
    // is given.
    for (SV::RadioButton* b :
         {m_graph.portrait, m_graph.landscape, m_graph.autoSize, m_graph.fixedSize, m_graph.single,
          m_graph.multiple, m_graph.view3d, m_singleTables, m_oneTable})
        b->ChangeClickHdl(LINK(this, GraphTablePrintSetup, ClickHdl));
    for (SV::CheckBox* b : {m_graph.selection, m_graph.graphic, m_table, m_toGraphic})
        b->ChangeClickHdl(LINK(this, GraphTablePrintSetup, ClickHdl));
    m_graph.size->ChangeModifyHdl(LINK(this, GraphTablePrintSetup, SizeHdl));

    // Rows for the graph part alone and the table part alone; Include below attaches them to the
    // combined settings through an accessor.
    FieldTable<GraphPrintInfo> graph;
    m_graph.AddGraphRows(graph);
    FieldTable<TablePrintInfo> table;
    table.Check(m_table, &TablePrintInfo::GetPrint, &TablePrintInfo::SetPrint)
        .Radio({{m_singleTables, true}, {m_oneTable, false}}, false, &TablePrintInfo::GetSeparate,
               &TablePrintInfo::SetSeparate);
    // The accessors take auto& so that one lambda serves both directions: constant settings when
    // the controls are filled, changeable ones when they are read.
    m_fields
        .Radio({{m_graph.landscape, true}, {m_graph.portrait, false}}, false,
               &GraphTablePrintInfo::GetLandscape, &GraphTablePrintInfo::SetLandscape)
        .Include(
            graph, [](auto& info) -> auto& { return info.GetGraph(); })
        .Check(m_graph.selection, &GraphTablePrintInfo::GetSelected,
               &GraphTablePrintInfo::SetSelected)
        .Include(
            table, [](auto& info) -> auto& { return info.GetTable(); })
        .Check(m_toGraphic, &GraphTablePrintInfo::GetToGraphic, &GraphTablePrintInfo::SetToGraphic)
        // Whether the tables print into the graph's page follows from the
        // boxes alone; the panel shows it by enabling "To Graphic".
        .Row([](const GraphTablePrintInfo&) {},
             [this](GraphTablePrintInfo& info) {
                 // All five controls have to be on. With "To Graphic" checked but one table chosen
                 // for all graphs, the result is false. SetSeparate makes the same decision from
                 // the settings instead of the controls.
                 info.SetSeparate(m_graph.graphic->IsChecked() && m_graph.single->IsChecked() &&
                                  m_table->IsChecked() && m_singleTables->IsChecked() &&
                                  m_toGraphic->IsChecked());
             });
}

GraphTablePrintSetup::~GraphTablePrintSetup() = default;

SV::RadioButton* GraphTablePrintSetup::GetRadio(int id) const
{
    return Controls().Find<SV::RadioButton>(uint16_t(id));
}

SV::CheckBox* GraphTablePrintSetup::GetCheck(int id) const
{
    return Controls().Find<SV::CheckBox>(uint16_t(id));
}

// m_info points either at the evaluation's own settings, when the panel saves by itself, or at
// m_copy. Without a part of this document it is null, the panel is disabled, and the handlers do
// nothing.
void GraphTablePrintSetup::InitFromXData(const XData& data)
{
    m_data = dynamic_cast<GraphTableDocData*>(data.GetDocData(m_docId));
    GraphTablePrintInfo* settings = m_data ? &m_data->GetPrintInfo() : nullptr;
    if (IsAutoSave() || !settings) {
        m_copy.reset();
        m_info = settings;
    } else {
        m_copy = std::make_unique<GraphTablePrintInfo>(*settings);
        m_info = m_copy.get();
    }
    if (!m_info) {
        Disable();
        return;
    }
    Enable();
    SetPrintInfo();
}

void GraphTablePrintSetup::SetPrintInfo()
{
    if (!m_info) return;
    m_fields.Fill(*m_info);
    // Has to follow the filling, since the field table sets the state of "To Graphic" but not
    // whether it is enabled.
    SetSeparate();
}

// Judges by m_info, not by the controls, so a changed control must have been taken into the
// settings before this is called.
void GraphTablePrintSetup::SetSeparate()
{
    if (!m_info) return;
    if (m_info->GetGraph().GetCoordMode() == 2 && m_info->GetGraph().GetPrint() &&
        m_info->GetTable().GetPrint() && m_info->GetTable().GetSeparate()) {
        m_toGraphic->Enable();
        m_info->SetSeparate(m_info->GetToGraphic());
    } else {
        m_toGraphic->Disable();
        // Only the resulting flag is cleared. The "To Graphic" choice itself stays stored and
        // applies again once the conditions are met.
        m_info->SetSeparate(false);
    }
}

int32_t GraphTablePrintSetup::ClickHdl(void* control)
{
    // The clicked control's setting goes into the edited settings at once.
    if (!m_info || !m_fields.TakeFrom(control, *m_info)) return 0;
    // None of these controls touches a condition that SetSeparate tests, so the work is skipped
    // for them.
    for (const void* c :
         std::initializer_list<const void*>{m_graph.portrait, m_graph.landscape, m_graph.autoSize,
                                            m_graph.fixedSize, m_graph.selection})
        if (control == c) return 0;
    SetSeparate();
    return 0;
}

int32_t GraphTablePrintSetup::SizeHdl(void*)
{
    if (m_info) m_fields.TakeFrom(m_graph.size, *m_info);
    return 0;
}

// Reads all rows into the evaluation's settings, not into m_info. That is how edits made on the
// private copy reach the evaluation.
void GraphTablePrintSetup::GetPrintInfo()
{
    if (m_data) m_fields.Take(m_data->GetPrintInfo());
}

void GraphTablePrintSetup::SaveToXData(XData& data)
{
    // The part is looked up again because the evaluation to save to is the one passed in; if it
    // has none, GetPrintInfo does nothing.
    m_data = dynamic_cast<GraphTableDocData*>(data.GetDocData(m_docId));
    GetPrintInfo();
}

void GraphTablePrintSetup::AddItems(CtlMenuWindow* window)
{
    m_graph.AddItems(window);
    AddItem(window, m_table);
    // Of the controls added here, these three are left out while hidden.
    for (SV::Window* w :
         std::initializer_list<SV::Window*>{m_singleTables, m_oneTable, m_toGraphic})
        if (w->IsVisible()) AddItem(window, w);
    AddItem(window, m_graph.print);
}

// Names every control whether visible or not, since visibility may have changed after AddItems.
void GraphTablePrintSetup::RemoveItems(CtlMenuWindow* window)
{
    if (!window) return;
    m_graph.RemoveItems(window);
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_table, m_singleTables, m_oneTable,
                                                            m_toGraphic, m_graph.print})
        RemoveItem(window, w);
}

// ---- GraphTableReducedPrintSetup ----

GraphTableReducedPrintSetup::GraphTableReducedPrintSetup(short docId, SV::Window* parent,
                                                         const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, false), m_docId(docId)
{
    m_text = Controls().Add<SV::FixedText>(1);
    m_orientation = Controls().Add<SV::ListBox>(4);
    m_graphic = Controls().Add<SV::CheckBox>(9);
    m_table = Controls().Add<SV::CheckBox>(13);
    CloseResource();
}

GraphTableReducedPrintSetup::~GraphTableReducedPrintSetup() = default;

GraphTableDoc* GraphTableReducedPrintSetup::DocOf(const XApp* app) const
{
    return app ? dynamic_cast<GraphTableDoc*>(app->XDocAtXId(m_docId)) : nullptr;
}

// Switches the window and its controls together. It ends with Show, so the panel is visible
// afterwards even if it was hidden before; Disable does the same.
void GraphTableReducedPrintSetup::Enable()
{
    Hide();
    SV::Window::Enable(true);
    m_text->Enable();
    m_orientation->Enable();
    m_graphic->Enable();
    m_table->Enable();
    Show();
}

void GraphTableReducedPrintSetup::Disable()
{
    Hide();
    SV::Window::Enable(false);
    m_text->Disable();
    m_orientation->Disable();
    m_graphic->Disable();
    m_table->Disable();
    Show();
}

void GraphTableReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    GraphTableDoc* doc = DocOf(app);
    if (!doc) {
        Disable();
        OfferCheckPrint(false, false);
        return;
    }
    Show();
    GraphTablePrintInfo& info = doc->GetPrintInfo();
    const bool offered = data.HasData(m_docId);
    // The panel starts switched on for the document in the active window or one already marked for
    // printing. Otherwise the print box is offered unchecked and the controls are disabled.
    const bool on = offered && (IsActiveDocWindow(app, data, m_docId) || info.GetPrint());
    OfferCheckPrint(offered, on);
    if (on)
        Enable();
    else
        Disable();
    // Entry 0 is landscape and entry 1 portrait; SaveToDocData relies on the same order.
    m_orientation->SelectEntryPos(info.GetLandscape() ? 0 : 1);
    m_graphic->Check(info.GetGraph().GetPrint());
    m_table->Check(info.GetTable().GetPrint());
    if (GraphData* graph = doc->GetGraphData(data))
        info.GetGraph().SetCoordMode(graph->GetCoordMode());
    // These presets go straight into the document type's settings, without waiting for
    // SaveToDocData.
    info.SetSeparate(false);
    info.GetGraph().SetAutoSize(true);
    info.GetGraph().SetAll(true);
    info.GetTable().SetAll(true);
    info.GetTable().SetSeparate(true);
    info.GetTable().SetAllRows(true);
}

void GraphTableReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    GraphTableDoc* doc = DocOf(app);
    if (!doc) return;
    GraphTablePrintInfo& info = doc->GetPrintInfo();
    SV::CheckBox* box = const_cast<GraphTableReducedPrintSetup*>(this)->GetCheckPrint(0);
    // A missing print box counts as not printing.
    info.SetPrint(box && box->IsChecked());
    info.SetSeparate(false);
    info.SetLandscape(m_orientation->GetSelectEntryPos() == 0);
    if (GraphData* graph = doc->GetGraphData(data))
        info.GetGraph().SetCoordMode(graph->GetCoordMode());
    // The zoom is kept only if the evaluation has a window of this document open.
    info.GetGraph().SetKeepZoom(data.GetDocWindow(m_docId) != nullptr);
    info.GetGraph().SetPrint(m_graphic->IsChecked());
    info.GetTable().SetPrint(m_table->IsChecked());
    // The panel has no controls for these values, so each save sets them: automatic size, whole
    // data, all rows and one table.
    info.GetGraph().SetAutoSize(true);
    info.GetGraph().SetAll(true);
    info.GetTable().SetAll(true);
    info.GetTable().SetSeparate(false);
    info.GetTable().SetAllRows(true);
}
