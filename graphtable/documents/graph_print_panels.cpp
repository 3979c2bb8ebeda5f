/*
 * Connects the print panels' controls with the print settings of a graph. GraphPrintSetup binds
 * controls to getters and setters in a field table once, then fills them from the evaluation's
 * settings and takes them back on saving. GraphReducedPrintSetup works on the settings of the
 * document type instead and offers just a print check box, setting the other values itself. Both
 * look their target up on each call and cope with its absence.
 */
#include "graphtable/documents/graph_print_panels.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/documents/graph_doc.h"
#include "graphtable/documents/print_panel_items.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

#include <initializer_list>

using printpanels::AddItem;
using printpanels::RemoveItem;

// False without an application or when the evaluation has no window for this document, so two null
// pointers never count as a match.
bool IsActiveDocWindow(const XApp* app, const XData& data, short docId)
{
    XDocWin* window = data.GetDocWindow(docId);
    return app && window && app->GetActiveDocWin() == window;
}

// ---- GraphPrintControls ----

GraphPrintControls::GraphPrintControls(PanelControls& controls, SV::Window* parent,
                                       const SV::ResId& resId)
{
    // The record must be open before the controls are added, and the panel that owns them closes
    // it. The bitmap, the title and "Portrait" share id 1, so a lookup by id has to name the
    // control type as well.
    controls.OpenRecord(parent, resId);
    bitmap = controls.Add<SV::FixedBitmap>(1);
    title = controls.Add<SV::FixedText>(1);
    portrait = controls.Add<SV::RadioButton>(1);
    landscape = controls.Add<SV::RadioButton>(2);
    autoSize = controls.Add<SV::RadioButton>(3);
    fixedSize = controls.Add<SV::RadioButton>(4);
    size = controls.Add<SV::NumericField>(5);
    percent = controls.Add<SV::FixedText>(6);
    format = controls.Add<SV::GroupBox>(7);
    selection = controls.Add<SV::CheckBox>(8);
    graphic = controls.Add<SV::CheckBox>(9);
    single = controls.Add<SV::RadioButton>(10);
    multiple = controls.Add<SV::RadioButton>(11);
    view3d = controls.Add<SV::RadioButton>(12);
}

void GraphPrintControls::AddPrintGroup(PanelControls& controls)
{
    print = controls.Add<SV::GroupBox>(17);
}

void GraphPrintControls::AddGraphRows(FieldTable<GraphPrintInfo>& table) const
{
    // Each radio button stands for one value of the setting: choosing "Multiple" stores view mode
    // 1, "Single" 2 and "3D" 3.
    table
        .Radio({{autoSize, true}, {fixedSize, false}}, false, &GraphPrintInfo::GetAutoSize,
               &GraphPrintInfo::SetAutoSize)
        .Number(size, &GraphPrintInfo::GetSize, &GraphPrintInfo::SetSize)
        .Check(graphic, &GraphPrintInfo::GetPrint, &GraphPrintInfo::SetPrint)
        .Radio({{view3d, 3}, {multiple, 1}, {single, 2}}, 2, &GraphPrintInfo::GetCoordMode,
               &GraphPrintInfo::SetCoordMode);
}

void GraphPrintControls::AddItems(CtlMenuWindow* window) const
{
    AddItem(window, bitmap);
    AddItem(window, title);
    AddItem(window, portrait);
    AddItem(window, landscape);
    AddItem(window, format);
    if (selection->IsVisible()) AddItem(window, selection);
    AddItem(window, graphic);
    for (SV::RadioButton* b : {single, multiple, view3d})
        if (b->IsVisible()) AddItem(window, b);
}

// Goes through the options whether visible or not, so that one hidden after AddItems ran is still
// removed.
void GraphPrintControls::RemoveItems(CtlMenuWindow* window) const
{
    for (SV::Window* w :
         std::initializer_list<SV::Window*>{bitmap, title, portrait, landscape, format, selection,
                                            graphic, single, multiple, view3d})
        RemoveItem(window, w);
}

// ---- GraphPrintSetup ----

GraphPrintSetup::GraphPrintSetup(short docId, SV::Window* parent, const SV::ResId& resId,
                                 bool frame)
    : DlgPanelWindow(parent, resId, frame), m_graph(Controls(), parent, resId), m_docId(docId)
{
    // The constructor of m_graph has already opened the record. The print group has to be added
    // before EndRecord closes it.
    m_graph.AddPrintGroup(Controls());
    Controls().EndRecord();
    m_fields.Radio({{m_graph.landscape, true}, {m_graph.portrait, false}}, false,
                   &GraphPrintInfo::GetLandscape, &GraphPrintInfo::SetLandscape);
    m_graph.AddGraphRows(m_fields);
    // The box means "selection only" while the setting means "all", hence the inverted sense: with
    // GetAll true the box is not ticked.
    m_fields.Check(m_graph.selection, &GraphPrintInfo::GetAll, &GraphPrintInfo::SetAll,
                   fields::Sense::Inverted);
}

GraphPrintSetup::~GraphPrintSetup() = default;

SV::RadioButton* GraphPrintSetup::GetRadio(int id) const
{
    return Controls().Find<SV::RadioButton>(uint16_t(id));
}

// The pointer leads into the evaluation's document data and is valid only as long as that data. It
// is null when the evaluation has no data for this document or data of another type.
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
    m_fields.Fill(*info);
    Enable();
}

void GraphPrintSetup::SaveToXData(XData& data)
{
    if (GraphPrintInfo* info = PrintInfoOf(data)) m_fields.Take(*info);
}

void GraphPrintSetup::AddItems(CtlMenuWindow* window)
{
    m_graph.AddItems(window);
    AddItem(window, m_graph.print);
}

void GraphPrintSetup::RemoveItems(CtlMenuWindow* window)
{
    m_graph.RemoveItems(window);
    RemoveItem(window, m_graph.print);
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
    if (!doc) {
        Disable();
        OfferCheckPrint(false, false);
        return;
    }
    Show();
    GraphPrintInfo& info = doc->GetPrintInfo();
    const bool offered = data.HasData(m_docId);
    // The box starts ticked when the document's window is the active one or when printing was on
    // in the settings. A document without data in this evaluation is not offered and never ticked.
    OfferCheckPrint(offered, offered && (IsActiveDocWindow(app, data, m_docId) || info.GetPrint()));
    Enable(offered);
    // These lines already change the document type's settings while the panel is being filled, not
    // only when it is saved.
    if (GraphData* graph = doc->GetGraphData(data)) info.SetCoordMode(graph->GetCoordMode());
    info.SetAutoSize(true);
    info.SetAll(true);
}

void GraphReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    GraphDoc* doc = DocOf(app);
    if (!doc) return;
    GraphPrintInfo& info = doc->GetPrintInfo();
    // GetCheckPrint is not callable on a const panel, hence the cast. Without a box printing is
    // switched off.
    SV::CheckBox* box = const_cast<GraphReducedPrintSetup*>(this)->GetCheckPrint(0);
    info.SetPrint(box && box->IsChecked());
    info.SetLandscape(false);
    if (GraphData* graph = doc->GetGraphData(data)) info.SetCoordMode(graph->GetCoordMode());
    // The zoom is kept only if the evaluation has an open window for this document.
    info.SetKeepZoom(data.GetDocWindow(m_docId) != nullptr);
    info.SetAutoSize(true);
    info.SetAll(true);
}
