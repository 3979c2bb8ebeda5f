/*
 * Moves the print choices of the 1D profile between the dialog's controls and the print info kept
 * by the profile's graph-and-table document. The constructor takes the controls from the dialog
 * resource, InitFromDocData fills them from the print info, and SaveToDocData writes them back to
 * it. Both look the document up afresh through the application, and take the coordinate mode from
 * the lane data when there is any. The two list boxes are usable only while the graph or the table
 * is to be printed.
 */
#include "modules/1d-evaluation/lane_print_setup.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/graph_print_panels.h"
#include "graphtable/documents/graph_table_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

namespace {

// Entries of the two lists.
constexpr uint16_t kAllProfiles = 0;
constexpr uint16_t kSelection = 1;
constexpr uint16_t kLandscape = 0;
constexpr uint16_t kPortrait = 1;
// The tile display mode of the profile graph.
constexpr short kTileMode = 2;

// Null without an application, and also when the document under the id is no GraphTableDoc, so
// both callers test the result first.
GraphTableDoc* PrintedDoc(const XApp* app)
{
    return app ? dynamic_cast<GraphTableDoc*>(app->XDocAtXId(D1XID_PROFILE)) : nullptr;
}

// The cast is unchecked: it relies on the data under D1XID_PROFILE being a LaneDocData. Callers
// must expect null.
const LaneDocData* PrintedLanes(const XData& data)
{
    return static_cast<const LaneDocData*>(data.GetDocData(D1XID_PROFILE));
}

} // namespace

LaneReducedPrintSetup::LaneReducedPrintSetup(SV::Window* parent, const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, false)
{
    // The table's box stands with the graph's in the dialog's column.
    m_table = Controls().AddCheckBoxIn(parent, 2);
    m_caption = Controls().Add<SV::FixedText>(1);
    m_profiles = Controls().Add<SV::ListBox>(3);
    m_orientation = Controls().Add<SV::ListBox>(4);
    m_colour = Controls().Add<SV::CheckBox>(7);
    CloseResource();
    SetText(SV::String("Profile"));
    // One handler serves both boxes, because the options depend on the two together. The base's
    // box may be missing and is then skipped.
    for (SV::CheckBox* box : {GetCheckPrint(0), m_table})
        if (box) box->ChangeClickHdl(LINK(this, LaneReducedPrintSetup, PrintBoxHdl));
}

LaneReducedPrintSetup::~LaneReducedPrintSetup() = default;

SV::CheckBox* LaneReducedPrintSetup::GetCheckPrint(int n)
{
    if (n == 1) return m_table;
    return ReducedPrintSetup::GetCheckPrint(n);
}

int32_t LaneReducedPrintSetup::PrintBoxHdl(SV::CheckBox*)
{
    // Reads the state of both boxes and ignores which one was clicked, so InitFromDocData can call
    // it directly to bring the options in line.
    SV::CheckBox* graph = GetCheckPrint(0);
    if ((graph && graph->IsChecked()) || m_table->IsChecked())
        EnableProfileOptions();
    else
        DisableProfileOptions();
    return 0;
}

void LaneReducedPrintSetup::EnableProfileOptions()
{
    // Hidden while the controls change state. The closing Show leaves the panel visible whatever
    // it was before. The colour box is not part of this switch.
    Hide();
    m_caption->Enable();
    m_profiles->Enable();
    m_orientation->Enable();
    Show();
}

void LaneReducedPrintSetup::DisableProfileOptions()
{
    Hide();
    m_caption->Disable();
    m_profiles->Disable();
    m_orientation->Disable();
    Show();
}

void LaneReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    SV::CheckBox* graphBox = GetCheckPrint(0);
    GraphTableDoc* doc = PrintedDoc(app);
    if (!doc) {
        DisableProfileOptions();
        graphBox->Check(false);
        graphBox->Disable();
        return;
    }
    Show();
    if (!data.HasData(D1XID_PROFILE)) {
        // With no profile in this data the boxes are unchecked as well as disabled, so that
        // SaveToDocData reads them as "do not print".
        for (SV::CheckBox* box : {graphBox, m_table, m_colour}) {
            box->Check(false);
            box->Disable();
        }
        DisableProfileOptions();
        return;
    }
    // Undoes the disabling of an earlier call made for data without a profile.
    graphBox->Enable();
    m_table->Enable();
    m_colour->Enable();
    GraphTablePrintInfo& info = doc->GetPrintInfo();
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    // The profile window in front with nothing chosen yet prints both.
    if (IsActiveDocWindow(app, data, D1XID_PROFILE) && !graph.GetPrint() && !table.GetPrint()) {
        graphBox->Check(true);
        m_table->Check(true);
    } else {
        // Reached when a choice is already stored or another window is in front; in the latter
        // case two stored "no" values leave both boxes clear.
        graphBox->Check(graph.GetPrint());
        m_table->Check(table.GetPrint());
    }
    m_colour->Check(graph.GetColor());
    // Written straight into the document's print info while loading, not only when the dialog's
    // values are saved.
    if (const LaneDocData* lanes = PrintedLanes(data)) graph.SetCoordMode(lanes->GetCoordMode());
    m_profiles->SelectEntryPos(info.GetAll() ? kAllProfiles : kSelection);
    m_orientation->SelectEntryPos(info.GetLandscape() ? kLandscape : kPortrait);
    (void)PrintBoxHdl(graphBox);
}

void LaneReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    GraphTableDoc* doc = PrintedDoc(app);
    if (!doc) return;
    GraphTablePrintInfo& info = doc->GetPrintInfo();
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    // Anything but the landscape entry counts as portrait, a list without a selected entry
    // included. The same value goes to the common, table and graph settings so that they agree.
    const bool landscape = m_orientation->GetSelectEntryPos() == kLandscape;
    info.SetLandscape(landscape);
    table.SetLandscape(landscape);
    graph.SetLandscape(landscape);
    graph.SetColor(m_colour->IsChecked());
    graph.SetAutoSize(true);
    // Tested against the selection entry, so a list with nothing selected prints all profiles.
    const bool all = m_profiles->GetSelectEntryPos() != kSelection;
    info.SetAll(all);
    table.SetAll(all);
    graph.SetAll(all);
    // The selection is printed as the window shows it, zoom included.
    graph.SetKeepZoom(!all && data.GetDocWindow(D1XID_PROFILE) != nullptr);
    // GetCheckPrint is not const; the box is only read here.
    SV::CheckBox* graphBox = const_cast<LaneReducedPrintSetup*>(this)->GetCheckPrint(0);
    const bool printGraph = graphBox && graphBox->IsChecked();
    const bool printTable = m_table->IsChecked();
    graph.SetPrint(printGraph);
    table.SetPrint(printTable);
    const LaneDocData* lanes = PrintedLanes(data);
    // Without lane data the mode already stored for the graph stays in force.
    const short mode = lanes ? lanes->GetCoordMode() : graph.GetCoordMode();
    graph.SetCoordMode(mode);
    table.SetAllRows(true);
    table.SetStart(0);
    table.SetEnd(-1);
    // Tiles keep each profile's table under its graph.
    const bool together = mode == kTileMode && printGraph && printTable;
    // Mode 2 with both boxes checked sets both flags; mode 2 with the table alone, or any other
    // mode, clears them.
    info.SetSeparate(together);
    info.SetToGraphic(together);
    info.SetPrint(true);
}
