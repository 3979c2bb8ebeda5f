/*
 * Runs a control made of three panels: dot exclusion, a probe view and a schematic panel chosen by
 * the module variant. CreateControl builds the panels and keeps raw pointers to them until
 * DestroyControl clears these. The probe view's column selection in m_columns is read and written
 * by LoadConfig and SaveConfig. Messages from other parts arrive in ReceiveMessage, which
 * refreshes either the probe view alone or all panels.
 */
#include "modules/array-analysis/elemental_control.h"

#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/core/report_columns.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/exclude_dots_panel.h"
#include "modules/array-analysis/probe_view.h"
#include "modules/array-analysis/schematic_panels.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <new>

namespace {

// Message numbers are compared for equality, not as bits: a value of 9 would match neither 1 nor
// 8.
constexpr int kSchematicMsgSelection = 1;
constexpr int kSchematicMsgUnit = 2;
constexpr int kSchematicMsgChanged = 8;

// Yields "67 12 13 ", a space after each number, as the default passed to ReadKey.
SV::String DefaultProbeColumns()
{
    return StringUtil::StringPrintf("%d %d %d ", 67, 12, 13);
}

} // namespace

ElementalControl::ElementalControl(const DynamicLibrary& library, const char* moduleFile,
                                   const char* name)
    : XControl(library, moduleFile, name, TITLE_INDEX)
{
}

ElementalControl::~ElementalControl() = default;

void ElementalControl::LoadConfig(XData&, short xid)
{
    if (xid == -1 || xid == XID)
        SetColumnSelectionFromString(ReadKey(SV::String(COLUMNS_KEY), DefaultProbeColumns()), m_columns);
    // Runs for every xid, even when the columns were not read.
    ActivateData(GetXData());
}

void ElementalControl::SaveConfig(const XData&, short xid)
{
    if (xid != -1 && xid != XID) return;
    WriteKey(SV::String(COLUMNS_KEY), GetColumnSelectionAsString(m_columns));
}

// A null panel, as left by a failed nothrow allocation, is skipped together with its separator.
void ElementalControl::AddPanel(CtlPanelWindow* panel)
{
    if (!panel) return;
    AppendCtlPanel(panel);
    AddSeparator(panel);
}

void ElementalControl::CreateControl()
{
    // The panels are constructed while the control's resources are current; the previous manager
    // is put back at the end, so any early exit added here must restore it too.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    m_exclude = new (std::nothrow) PanelElementalExcludeDots(this);
    m_probe = new (std::nothrow) PanelFeatureView(this, m_columns);
    AddPanel(m_exclude);
    AddPanel(m_probe);
    switch (ArrayAnalysis::GetVariant()) {
    case ArrayAnalysis::Variant::Compare:
        m_schematic = new (std::nothrow) PanelCompareSchematic(this);
        break;
    case ArrayAnalysis::Variant::Slide:
        m_schematic = new (std::nothrow) PanelSlideSchematic(this);
        break;
    case ArrayAnalysis::Variant::Filter:
        m_schematic = new (std::nothrow) PanelFilterSchematic(this);
        break;
    }
    AddPanel(m_schematic);
    SV::Resource::SetResManager(previous);
}

// The pointers are dropped without deleting the panels, and before the base class tears down, so
// UpdateProbeView finds null from then on.
void ElementalControl::DestroyControl()
{
    m_exclude = nullptr;
    m_probe = nullptr;
    m_schematic = nullptr;
    XControl::DestroyControl();
}

void ElementalControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    // While this control is active the array's background regions cannot be
    // picked or edited in the image.
    ArrayAnalysis::FixBackgroundRegions(window);
}

void ElementalControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(ArrayAnalysis::XID_COMPARE, data, XID);
    XControl::CtlLoadConfig(data);
    // Activates the data passed in, whereas LoadConfig activates GetXData().
    ActivateData(&data);
}

void ElementalControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(ArrayAnalysis::XID_COMPARE, data, XID);
    XControl::CtlSaveConfig(data);
}

// Panels are updated by position, so the probe view's index is searched for in the list; the other
// panels stay untouched.
void ElementalControl::UpdateProbeView()
{
    if (!m_probe) return;
    for (int i = 0; i < GetPanelList().GetCount(); ++i)
        if (GetPanelList().GetPanel(i) == m_probe) GetPanelList().UpdatePanel(i);
}

// Returns 1 when a message led to a refresh and 0 when it was ignored. The sender decides which
// messages count: 8 from XID_RESULT_TABLE updates all panels, but 8 from XID_REPLICATES returns 0.
XParam ElementalControl::ReceiveMessage(short sender, int msg, XParam, XData*)
{
    switch (sender) {
    case ArrayAnalysis::XID_GREY_IMAGE:
        if (msg != kSchematicMsgUnit) return 0;
        UpdatePanels();
        return 1;
    case ArrayAnalysis::XID_RESULT_TABLE:
    case ArrayAnalysis::XID_ELEMENTAL:
        if (msg == kSchematicMsgSelection) {
            UpdateProbeView();
            return 1;
        }
        if (msg != kSchematicMsgChanged) return 0;
        UpdatePanels();
        return 1;
    case ArrayAnalysis::XID_SLIDE_DOT_SCATTER:
    case 74:
    case ArrayAnalysis::XID_REPLICATES:
    case ArrayAnalysis::XID_ANALYSIS_TABLE:
    case ArrayAnalysis::XID_PROBE_TABLE:
    case ArrayAnalysis::XID_SLIDE_PROBE_SCATTER:
        if (msg != kSchematicMsgSelection) return 0;
        UpdateProbeView();
        return 1;
    default:
        return 0;
    }
}
