#include "graphtable/documents/graph_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/print_panel_items.h"
#include "graphtable/documents/vlgt_resources.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

using printpanels::AddItem;
using printpanels::RemoveItem;

bool IsActiveDocWindow(const XApp* app, const XData& data, short docId)
{
    XDocWin* window = data.GetDocWindow(docId);
    return app && window && app->GetActiveDocWin() == window;
}

// ---- GraphPrintSetup ----

GraphPrintSetup::GraphPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId,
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
    m_print = new SV::GroupBox(this, Sub(17));
    m_context->Pop();
}

GraphPrintSetup::~GraphPrintSetup()
{
    delete m_print;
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

SV::ResId GraphPrintSetup::Sub(uint16_t id) const
{
    return SV::ResId(id, m_mgr);
}

SV::RadioButton* GraphPrintSetup::GetRadio(int id) const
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
    default:
        return nullptr;
    }
}

GraphPrintInfo* GraphPrintSetup::PrintInfoOf(const XData& data) const
{
    auto* graph = dynamic_cast<GraphDocData*>(data.GetDocData(m_docId));
    return graph ? &graph->GetPrintInfo() : nullptr;
}

void GraphPrintSetup::InitFromXData(const XData& data)
{
    GraphPrintInfo* info = PrintInfoOf(data);
    if (!info) {
        Disable();
        return;
    }
    m_portrait->Check(!info->GetLandscape());
    m_landscape->Check(info->GetLandscape());
    m_autoSize->Check(info->GetAutoSize());
    m_fixedSize->Check(!info->GetAutoSize());
    m_size->SetValue(int32_t(info->GetSize()));
    m_selection->Check(!info->GetAll());
    m_graphic->Check(info->GetPrint());
    m_single->Check(info->GetCoordMode() == 2);
    m_multiple->Check(info->GetCoordMode() == 1);
    m_3d->Check(info->GetCoordMode() == 3);
    Enable();
}

void GraphPrintSetup::SaveToXData(XData& data)
{
    GraphPrintInfo* info = PrintInfoOf(data);
    if (!info) return;
    info->SetLandscape(m_landscape->IsChecked());
    info->SetAutoSize(m_autoSize->IsChecked());
    info->SetSize(m_size->GetValue());
    info->SetAll(!m_selection->IsChecked());
    info->SetPrint(m_graphic->IsChecked());
    info->SetCoordMode(m_3d->IsChecked() ? 3 : m_multiple->IsChecked() ? 1 : 2);
}

void GraphPrintSetup::AddItems(CtlMenuWindow* window)
{
    AddItem(window, m_bitmap);
    AddItem(window, m_title);
    AddItem(window, m_portrait);
    AddItem(window, m_landscape);
    AddItem(window, m_format);
    if (m_selection->IsVisible()) AddItem(window, m_selection);
    AddItem(window, m_graphic);
    for (SV::RadioButton* b : {m_single, m_multiple, m_3d})
        if (b->IsVisible()) AddItem(window, b);
    AddItem(window, m_print);
}

void GraphPrintSetup::RemoveItems(CtlMenuWindow* window)
{
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_bitmap), static_cast<SV::Window*>(m_title),
          static_cast<SV::Window*>(m_portrait), static_cast<SV::Window*>(m_landscape),
          static_cast<SV::Window*>(m_format), static_cast<SV::Window*>(m_selection),
          static_cast<SV::Window*>(m_graphic), static_cast<SV::Window*>(m_single),
          static_cast<SV::Window*>(m_multiple), static_cast<SV::Window*>(m_3d),
          static_cast<SV::Window*>(m_print)})
        RemoveItem(window, w);
}

// ---- GraphReducedPrintSetup ----

GraphReducedPrintSetup::GraphReducedPrintSetup(short docId, SV::Window* parent,
                                               const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, true), m_docId(docId)
{
}

GraphReducedPrintSetup::~GraphReducedPrintSetup() = default;

GraphDoc* GraphReducedPrintSetup::DocOf(const XApp* app) const
{
    return app ? dynamic_cast<GraphDoc*>(app->XDocAtXId(m_docId)) : nullptr;
}

void GraphReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    GraphDoc* doc = DocOf(app);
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
    GraphPrintInfo& info = doc->GetPrintInfo();
    if (data.HasData(m_docId)) {
        if (box) {
            box->Enable();
            box->Check(IsActiveDocWindow(app, data, m_docId) || info.GetPrint());
        }
        Enable();
    } else {
        if (box) {
            box->Check(false);
            box->Disable();
        }
        Disable();
    }
    if (GraphData* graph = doc->GetGraphData(data)) info.SetCoordMode(graph->GetCoordMode());
    info.SetAutoSize(true);
    info.SetAll(true);
}

void GraphReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    GraphDoc* doc = DocOf(app);
    if (!doc) return;
    GraphPrintInfo& info = doc->GetPrintInfo();
    SV::CheckBox* box = const_cast<GraphReducedPrintSetup*>(this)->GetCheckPrint(0);
    info.SetPrint(box && box->IsChecked());
    info.SetLandscape(false);
    if (GraphData* graph = doc->GetGraphData(data)) info.SetCoordMode(graph->GetCoordMode());
    info.SetKeepZoom(data.GetDocWindow(m_docId) != nullptr);
    info.SetAutoSize(true);
    info.SetAll(true);
}
