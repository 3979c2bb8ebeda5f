#include "graphtable/documents/graph_table_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/graph_print_panels.h"
#include "graphtable/documents/graph_table_doc.h"
#include "graphtable/documents/print_panel_items.h"
#include "graphtable/documents/vlgt_resources.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

namespace {

using printpanels::AddItem;

} // namespace

// ---- GraphTablePrintSetup ----

GraphTablePrintSetup::GraphTablePrintSetup(short docId, SV::Window* parent, const SV::ResId& resId,
                                           bool frame)
    : DlgPanelWindow(parent, resId, frame),
      m_context(std::make_unique<WindowResourceContext>(parent, this, resId)),
      m_mgr(resId.GetManager()), m_docId(docId)
{
    m_bitmap = new SV::FixedBitmap(this, Sub(1));
    m_title = new SV::FixedText(this, Sub(1));
    m_portrait = new SV::RadioButton(this, Sub(1));
    m_landscape = new SV::RadioButton(this, Sub(2));
    m_autoSize = new SV::RadioButton(this, Sub(3));
    m_fixedSize = new SV::RadioButton(this, Sub(4));
    m_size = new SV::NumericField(this, Sub(5));
    m_percent = new SV::FixedText(this, Sub(6));
    m_format = new SV::GroupBox(this, Sub(7));
    m_selection = new SV::CheckBox(this, Sub(8));
    m_graphic = new SV::CheckBox(this, Sub(9));
    m_single = new SV::RadioButton(this, Sub(10));
    m_multiple = new SV::RadioButton(this, Sub(11));
    m_3d = new SV::RadioButton(this, Sub(12));
    m_table = new SV::CheckBox(this, Sub(13));
    m_singleTables = new SV::RadioButton(this, Sub(15));
    m_oneTable = new SV::RadioButton(this, Sub(14));
    m_toGraphic = new SV::CheckBox(this, Sub(16));
    m_print = new SV::GroupBox(this, Sub(17));
    m_context->Pop();
    for (SV::RadioButton* b : {m_portrait, m_landscape, m_autoSize, m_fixedSize, m_single,
                               m_multiple, m_3d, m_singleTables, m_oneTable})
        b->ChangeClickHdl(LINK(this, GraphTablePrintSetup, ClickHdl));
    for (SV::CheckBox* b : {m_selection, m_graphic, m_table, m_toGraphic})
        b->ChangeClickHdl(LINK(this, GraphTablePrintSetup, ClickHdl));
    m_size->ChangeModifyHdl(LINK(this, GraphTablePrintSetup, SizeHdl));
}

GraphTablePrintSetup::~GraphTablePrintSetup()
{
    delete m_print;
    delete m_toGraphic;
    delete m_oneTable;
    delete m_singleTables;
    delete m_table;
    delete m_3d;
    delete m_multiple;
    delete m_single;
    delete m_graphic;
    delete m_selection;
    delete m_format;
    delete m_percent;
    delete m_size;
    delete m_fixedSize;
    delete m_autoSize;
    delete m_landscape;
    delete m_portrait;
    delete m_title;
    delete m_bitmap;
}

SV::ResId GraphTablePrintSetup::Sub(uint16_t id) const
{
    return SV::ResId(id, m_mgr);
}

SV::RadioButton* GraphTablePrintSetup::GetRadio(int id) const
{
    switch (id) {
    case 1:
        return m_portrait;
    case 2:
        return m_landscape;
    case 3:
        return m_autoSize;
    case 4:
        return m_fixedSize;
    case 10:
        return m_single;
    case 11:
        return m_multiple;
    case 12:
        return m_3d;
    case 14:
        return m_oneTable;
    case 15:
        return m_singleTables;
    default:
        return nullptr;
    }
}

SV::CheckBox* GraphTablePrintSetup::GetCheck(int id) const
{
    switch (id) {
    case 8:
        return m_selection;
    case 9:
        return m_graphic;
    case 13:
        return m_table;
    case 16:
        return m_toGraphic;
    default:
        return nullptr;
    }
}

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
    const GraphPrintInfo& graph = m_info->GetGraph();
    const TablePrintInfo& table = m_info->GetTable();
    m_portrait->Check(!m_info->GetLandscape());
    m_landscape->Check(m_info->GetLandscape());
    m_autoSize->Check(graph.GetAutoSize());
    m_fixedSize->Check(!graph.GetAutoSize());
    m_size->SetValue(int32_t(graph.GetSize()));
    m_selection->Check(!m_info->GetAll());
    m_graphic->Check(graph.GetPrint());
    m_single->Check(graph.GetCoordMode() == 2);
    m_multiple->Check(graph.GetCoordMode() == 1);
    m_3d->Check(graph.GetCoordMode() == 3);
    m_table->Check(table.GetPrint());
    m_singleTables->Check(table.GetSeparate());
    m_oneTable->Check(!table.GetSeparate());
    m_toGraphic->Check(m_info->GetToGraphic());
    SetSeparate();
}

void GraphTablePrintSetup::SetSeparate()
{
    if (!m_info) return;
    if (m_info->GetGraph().GetCoordMode() == 2 && m_info->GetGraph().GetPrint() &&
        m_info->GetTable().GetPrint() && m_info->GetTable().GetSeparate()) {
        m_toGraphic->Enable();
        m_info->SetSeparate(m_info->GetToGraphic());
    } else {
        m_toGraphic->Disable();
        m_info->SetSeparate(false);
    }
}

int32_t GraphTablePrintSetup::ClickHdl(void* control)
{
    if (!m_info) return 0;
    GraphPrintInfo& graph = m_info->GetGraph();
    TablePrintInfo& table = m_info->GetTable();
    if (control == m_portrait || control == m_landscape) {
        m_info->SetLandscape(m_landscape->IsChecked());
    } else if (control == m_autoSize || control == m_fixedSize) {
        graph.SetAutoSize(m_autoSize->IsChecked());
    } else if (control == m_selection) {
        m_info->SetSelected(m_selection->IsChecked());
    } else if (control == m_graphic) {
        graph.SetPrint(m_graphic->IsChecked());
        SetSeparate();
    } else if (control == m_single || control == m_multiple || control == m_3d) {
        graph.SetCoordMode(m_3d->IsChecked() ? 3 : m_multiple->IsChecked() ? 1 : 2);
        SetSeparate();
    } else if (control == m_table) {
        table.SetPrint(m_table->IsChecked());
        SetSeparate();
    } else if (control == m_singleTables) {
        table.SetSeparate(true);
        if (graph.GetCoordMode() == 2) SetSeparate();
    } else if (control == m_oneTable) {
        table.SetSeparate(false);
        SetSeparate();
    } else if (control == m_toGraphic) {
        m_info->SetToGraphic(m_toGraphic->IsChecked());
        SetSeparate();
    }
    return 0;
}

int32_t GraphTablePrintSetup::SizeHdl(void*)
{
    if (m_info) m_info->GetGraph().SetSize(m_size->GetValue());
    return 0;
}

void GraphTablePrintSetup::GetPrintInfo()
{
    GraphTablePrintInfo* info = m_data ? &m_data->GetPrintInfo() : nullptr;
    if (!info) return;
    GraphPrintInfo& graph = info->GetGraph();
    TablePrintInfo& table = info->GetTable();
    info->SetLandscape(m_landscape->IsChecked());
    graph.SetAutoSize(m_autoSize->IsChecked());
    graph.SetSize(m_size->GetValue());
    info->SetSelected(m_selection->IsChecked());
    graph.SetPrint(m_graphic->IsChecked());
    graph.SetCoordMode(m_3d->IsChecked() ? 3 : m_multiple->IsChecked() ? 1 : 2);
    table.SetPrint(m_table->IsChecked());
    table.SetSeparate(m_singleTables->IsChecked());
    info->SetToGraphic(m_toGraphic->IsChecked());
    info->SetSeparate(m_graphic->IsChecked() && m_single->IsChecked() && m_table->IsChecked() &&
                      m_singleTables->IsChecked() && m_toGraphic->IsChecked());
}

void GraphTablePrintSetup::SaveToXData(XData& data)
{
    m_data = dynamic_cast<GraphTableDocData*>(data.GetDocData(m_docId));
    GetPrintInfo();
}

void GraphTablePrintSetup::AddItems(CtlMenuWindow* window)
{
    AddItem(window, m_bitmap);
    AddItem(window, m_title);
    AddItem(window, m_portrait);
    AddItem(window, m_landscape);
    AddItem(window, m_format);
    if (m_selection->IsVisible()) AddItem(window, m_selection);
    AddItem(window, m_graphic);
    for (SV::Window* w : {static_cast<SV::Window*>(m_single), static_cast<SV::Window*>(m_multiple),
                          static_cast<SV::Window*>(m_3d)})
        if (w->IsVisible()) AddItem(window, w);
    AddItem(window, m_table);
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_singleTables), static_cast<SV::Window*>(m_oneTable),
          static_cast<SV::Window*>(m_toGraphic)})
        if (w->IsVisible()) AddItem(window, w);
    AddItem(window, m_print);
}

void GraphTablePrintSetup::RemoveItems(CtlMenuWindow* window)
{
    if (!window) return;
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_bitmap), static_cast<SV::Window*>(m_title),
          static_cast<SV::Window*>(m_portrait), static_cast<SV::Window*>(m_landscape),
          static_cast<SV::Window*>(m_format), static_cast<SV::Window*>(m_selection),
          static_cast<SV::Window*>(m_graphic), static_cast<SV::Window*>(m_single),
          static_cast<SV::Window*>(m_multiple), static_cast<SV::Window*>(m_3d),
          static_cast<SV::Window*>(m_table), static_cast<SV::Window*>(m_singleTables),
          static_cast<SV::Window*>(m_oneTable), static_cast<SV::Window*>(m_toGraphic),
          static_cast<SV::Window*>(m_print)})
        window->RemoveItem(w);
}

// ---- GraphTableReducedPrintSetup ----

GraphTableReducedPrintSetup::GraphTableReducedPrintSetup(short docId, SV::Window* parent,
                                                         const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, false), m_mgr(resId.GetManager()), m_docId(docId)
{
    m_text = new SV::FixedText(this, Sub(1));
    m_orientation = new SV::ListBox(this, Sub(4));
    m_graphic = new SV::CheckBox(this, Sub(9));
    m_table = new SV::CheckBox(this, Sub(13));
    CloseResource();
}

GraphTableReducedPrintSetup::~GraphTableReducedPrintSetup()
{
    delete m_table;
    delete m_graphic;
    delete m_orientation;
    delete m_text;
}

SV::ResId GraphTableReducedPrintSetup::Sub(uint16_t id) const
{
    return SV::ResId(id, m_mgr);
}

GraphTableDoc* GraphTableReducedPrintSetup::DocOf(const XApp* app) const
{
    return app ? dynamic_cast<GraphTableDoc*>(app->XDocAtXId(m_docId)) : nullptr;
}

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
    SV::CheckBox* box = GetCheckPrint(0);
    if (!doc) {
        Disable();
        if (box) {
            box->Check(false);
            box->Disable();
        }
        return;
    }
    Show();
    GraphTablePrintInfo& info = doc->GetPrintInfo();
    if (data.HasData(m_docId)) {
        const bool on = IsActiveDocWindow(app, data, m_docId) || info.GetPrint();
        if (box) {
            box->Enable();
            box->Check(on);
        }
        if (on)
            Enable();
        else
            Disable();
    } else {
        if (box) {
            box->Check(false);
            box->Disable();
        }
        Disable();
    }
    m_orientation->SelectEntryPos(info.GetLandscape() ? 0 : 1);
    m_graphic->Check(info.GetGraph().GetPrint());
    m_table->Check(info.GetTable().GetPrint());
    if (GraphData* graph = doc->GetGraphData(data))
        info.GetGraph().SetCoordMode(graph->GetCoordMode());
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
    info.SetPrint(box && box->IsChecked());
    info.SetSeparate(false);
    info.SetLandscape(m_orientation->GetSelectEntryPos() == 0);
    if (GraphData* graph = doc->GetGraphData(data))
        info.GetGraph().SetCoordMode(graph->GetCoordMode());
    info.GetGraph().SetKeepZoom(data.GetDocWindow(m_docId) != nullptr);
    info.GetGraph().SetPrint(m_graphic->IsChecked());
    info.GetTable().SetPrint(m_table->IsChecked());
    info.GetGraph().SetAutoSize(true);
    info.GetGraph().SetAll(true);
    info.GetTable().SetAll(true);
    info.GetTable().SetSeparate(false);
    info.GetTable().SetAllRows(true);
}
