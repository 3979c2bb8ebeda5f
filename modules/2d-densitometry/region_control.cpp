#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_image.h"

#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/report_columns.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/legend_overlay_list.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_label_setup.h"
#include "modules/2d-densitometry/region_mouse_commands.h"
#include "modules/2d-densitometry/region_panels.h"
#include "modules/2d-densitometry/region_renumber.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

// The evaluation of a mouse event: that of its document window.
XData* DataOf(const XMouse* mouse)
{
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    return window ? window->GetXData() : nullptr;
}

// The overlay editor running on the window of a mouse event, or null.
XOverlayEditor* EditorOf(const XMouse* mouse)
{
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    return window ? dynamic_cast<XOverlayEditor*>(window->GetXEditor()) : nullptr;
}

// Whether the editor would act on a press or a pointer at the point: a
// creation under way on every one (a polygon places its points by
// clicks), an editor after its creation on its shape and its handles.
bool EditorTakes(XOverlayEditor& editor, const SV::T_POINT<short>& point)
{
    if (editor.GetEditMode() == OVREDIT_CREATE_DRAG) return true;
    const std::unique_ptr<DragAction> drag(editor.GetDragAction(point));
    return drag != nullptr;
}

// What a region tool's press does with the overlay editor on its window.
// The tool's handlers come before the editor's on the window's mouse, so
// they hand the press on where the editor takes it; elsewhere the region
// drawn before is kept before a new one starts (a new editor would end the
// old one without keeping it).
enum class PressFor
{
    Tool,   // no editor (any more): the tool acts
    Editor, // the editor takes the press
    Nobody  // the editor could not keep its region: nothing happens
};

PressFor HandOverPress(XMouse* mouse)
{
    XOverlayEditor* editor = EditorOf(mouse);
    if (!editor) return PressFor::Tool;
    if (EditorTakes(*editor, mouse->GetPoint())) return PressFor::Editor;
    return editor->End(true) ? PressFor::Tool : PressFor::Nobody;
}

} // namespace

// ------------------------------------------------------------ mouse modes

bool RegionMouse::IsNewRegionMode(unsigned short mode)
{
    return (mode >= NEW_RECTANGLE && mode <= NEW_CONTOUR) || mode == NEW_SQUARE ||
           mode == NEW_CIRCLE;
}

bool RegionMouse::IsPointMode(unsigned short mode)
{
    return mode >= NEW_POINT && mode <= SNAP_TINY;
}

int RegionMouse::PointPointerId(unsigned short mode)
{
    // Searched in order, ended by id 0.
    static const unsigned short table[][2] = {{1911, 2},  {1912, 24}, {1913, 25},
                                              {1914, 26}, {1915, 27}, {0, 0}};
    for (const auto& pair : table) {
        if (pair[0] == 0) break;
        if (pair[0] == mode) return pair[1];
    }
    return 0;
}

// ------------------------------------------------------------ the control

RegionControlBase::RegionControlBase(const DynamicLibrary& library, const char* moduleFile,
                                     const char* name)
    : XControl(library, moduleFile, name, 0)
{
}

RegionControlBase::~RegionControlBase()
{
    // A running editor belongs to its window; it must not call back.
    if (m_renumber) m_renumber->DetachControl();
}

RegionControl2D::~RegionControl2D() = default;
RegionControlWBA::~RegionControlWBA() = default;

RegionDocData* RegionControlBase::RegionData(const XData* data)
{
    return data ? RegionDoc::GetRegionDocData(data) : nullptr;
}

SV::String RegionControlBase::DefaultInfoColumns()
{
    // Intensity and Intensity-Bkg side by side, so that the read-out shows
    // what the report takes off the selected region; then the Rf pair of a
    // 2D TLC plate or, where there is none, the recalculated quantity (the
    // read-out shows the first four columns the report has).
    return StringUtil::StringPrintf("%d %d %d %d %d ", 7, 8, 22, 23, 12);
}

void RegionControlBase::ReadInfoColumns()
{
    const SV::String text = ReadKey(SV::String(KEY_INFO_PANEL), DefaultInfoColumns());
    std::vector<unsigned short> columns;
    SetColumnSelectionFromString(text, columns);
    m_infoColumns.assign(columns.begin(), columns.end());
}

void RegionControlBase::CreateControl()
{
    // The framework loads the settings into evaluations, not always before
    // the control is first shown: the read-out starts from the key.
    if (m_infoColumns.empty()) ReadInfoColumns();
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    SV::Window* parent = GetWindow();
    m_labelPanel = new PnlRegionLabelAndName(parent, *this);
    CtlPanelWindow* panels[] = {
        new PnlRegionCreate(parent, *this),
        new PnlRegionIntegration(parent, *this),
        new PnlRegionReport(parent, *this),
        m_labelPanel,
        new PnlRegionInfo(parent, *this, m_infoColumns),
    };
    for (CtlPanelWindow* panel : panels) {
        AppendCtlPanel(panel);
        AddSeparator(panel);
    }
    SV::Resource::SetResManager(previous);
    if (XApp* app = GetApp()) UpdateMousePanels(app->GetMouseMode());
}

void RegionControlBase::DestroyControl()
{
    XControl::DestroyControl();
    m_labelPanel = nullptr;
}

void RegionControlBase::UpdateMousePanels(unsigned short)
{
    GetPanelList().UpdatePanel(0);
    GetPanelList().UpdatePanel(3);
}

void RegionControlBase::UpdateAllPanels()
{
    for (int i = 0; i <= 4; ++i)
        GetPanelList().UpdatePanel(i);
}

void RegionControlBase::ActivateData(XData* data)
{
    XApp* app = GetApp();
    if (app && data != GetXData() && app->GetMouseMode() == RegionMouse::RENUMBER)
        app->ChangeMouse(RegionMouse::SELECT);
    XControl::ActivateData(data);
    if (GetXData())
        Enable();
    else
        Disable();
}

void RegionControlBase::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || !IsRegionImageWindow(window->XId())) return;
    window->SetMouseId(mode);
    if (RegionMouse::IsNewRegionMode(mode) || RegionMouse::IsPointMode(mode)) {
        const bool snap = RegionMouse::IsPointMode(mode);
        const int pointer = snap ? RegionMouse::PointPointerId(mode) : 2;
        m_pointer = XPointer::GetPointer(XPOINTER(pointer));
        const SV::Link down = snap ? LINK(this, RegionControlBase, SnapRegionHdl)
                                   : LINK(this, RegionControlBase, NewRegionHdl);
        window->GetMouse().ChangeFirstLeft(down, LINK(this, RegionControlBase, PointerHdl));
        return;
    }
    if (mode == RegionMouse::RENUMBER) {
        XData* data = window->GetXData();
        XApp* app = GetApp();
        if (!data || !app || data != app->GetActiveData()) return;
        if (!window->IsActive()) window->ToTop();
        StartRenumbering(mode, data);
    }
}

void RegionControlBase::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!window || !IsRegionImageWindow(window->XId())) return;
    XData* data = window->GetXData();
    const RegionImage image = RegionImageOf(data);
    if (!image.IsValid()) return;
    ImgOverlayManager& manager = image.view->GetOverlayManager();
    RegionDocData* regions = RegionData(data);
    if (activate) {
        (void)manager.Activate(0, false, 0);
        (void)manager.Activate(3000, true, 0);
        (void)manager.Activate(1011, true, 0);
        if (regions) {
            regions->GetAnnotationOverlays().Activate(true);
            regions->GetAnnotationOverlays().StateSet(0x10000, true);
        }
        // The shared tool ids mean this control's tools now: the window's
        // first button is bound anew (the image's own tools first), also
        // where another control bound it before.
        XApp* app = GetApp();
        const unsigned short mode =
            app ? app->GetMouseMode() : static_cast<unsigned short>(RegionMouse::SELECT);
        if (mode != RegionMouse::RENUMBER) {
            if (app)
                if (XDocument* doc = app->XDocAtXId(window->XId())) doc->ChangeMouse(mode, window);
            ChangeMouse(mode, window);
        }
    } else {
        (void)manager.Activate(0, true, 0);
        if (regions) {
            regions->GetAnnotationOverlays().Activate(false);
            regions->GetAnnotationOverlays().StateSet(0x10000, false);
        }
    }
}

int32_t RegionControlBase::NewRegionHdl(XMouse* mouse)
{
    XData* data = DataOf(mouse);
    if (!data) return 1;
    const PressFor press = HandOverPress(mouse);
    if (press != PressFor::Tool) return press == PressFor::Editor ? 0 : 1;
    NewRegionMouseCommand command(*data, mouse);
    (void)command.Do();
    return 1;
}

int32_t RegionControlBase::SnapRegionHdl(XMouse* mouse)
{
    XData* data = DataOf(mouse);
    if (!data) return 1;
    const PressFor press = HandOverPress(mouse);
    if (press != PressFor::Tool) return press == PressFor::Editor ? 0 : 1;
    SnapRegionMouseCommand command(*data, mouse);
    (void)command.Do();
    return 1;
}

int32_t RegionControlBase::PointerHdl(XMouse* mouse)
{
    if (!mouse) return 0;
    // Over a region being edited the editor shows its own pointers.
    if (XOverlayEditor* editor = EditorOf(mouse))
        if (EditorTakes(*editor, mouse->GetPoint())) return 0;
    (void)mouse->ChangePointer(m_pointer);
    return 1;
}

void RegionControlBase::StartRenumbering(unsigned short mode, XData* data)
{
    XApp* app = GetApp();
    if (!app || !data || m_renumber) return;
    m_renumber = CreateRenumberEditor(mode, *data, this);
}

void RegionControlBase::RenumberEnded(std::unique_ptr<RenumberDialog> dialog)
{
    m_renumber = nullptr;
    m_retiredDialog = std::move(dialog);
}

// ------------------------------------------------------------ settings

void RegionControlBase::LoadConfig(XData&, short id)
{
    if (id == -1 || id == XID) ReadInfoColumns();
    ActivateData(GetXData());
}

void RegionControlBase::SaveConfig(const XData&, short id)
{
    if (id != -1 && id != XID) return;
    const std::vector<unsigned short> columns(m_infoColumns.begin(), m_infoColumns.end());
    WriteKey(SV::String(KEY_INFO_PANEL), GetColumnSelectionAsString(columns));
}

void RegionControlBase::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(XID_REGION_TABLE, data, XID);
    XControl::CtlLoadConfig(data);
    ActivateData(&data);
}

void RegionControlBase::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(XID_REGION_TABLE, data, XID);
    XControl::CtlSaveConfig(data);
}

// ------------------------------------------------------------ drawing

void RegionControlBase::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (!IsRegionImageWindow(kind)) return;
    RegionDocData* regions = RegionData(&data);
    if (!regions) return;
    regions->GetRegionList().PaintOverlays(output);
    regions->GetAnnotationOverlays().PaintOverlays(output);
}

void RegionControlBase::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (!IsRegionImageWindow(kind)) return;
    RegionDocData* regions = RegionData(&data);
    if (!regions) return;
    regions->GetRegionList().PrintOverlays(printer);
    regions->GetAnnotationOverlays().PrintOverlays(printer);
}

DlgPanelWindow* RegionControlBase::CreatePanelWindow(SV::Window* parent, short kind,
                                                     unsigned short panel)
{
    if (!IsRegionImageWindow(kind) || panel != PANEL_LABEL_SETUP) return nullptr;
    SV::ResMgr* previous = SetResManager();
    auto* setup = new ImageOverlaySetup(parent);
    SV::Resource::SetResManager(previous);
    return setup;
}

// ------------------------------------------------------------ messages

XParam RegionControlBase::ReceiveMessage(short sender, int message, XParam, XData*)
{
    XApp* app = GetApp();
    if (sender == 0 && message == 1002) {
        UpdateMousePanels(app ? app->GetMouseMode()
                              : static_cast<unsigned short>(RegionMouse::SELECT));
        return 1;
    }
    const bool all =
        ((sender == XID_IMAGE || sender == XID_MULTI_IMAGE) && message == 2) ||
        (sender == XID_REGION_TABLE && (message == 1 || message == 3 || message == 10001 ||
                                        message == 10002 || message == 10003)) ||
        (sender == XID_GLP && message == 8);
    if (!all) return 0;
    UpdateAllPanels();
    return 1;
}
