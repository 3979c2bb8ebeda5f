/*
 * Lets the user turn image regions into calibration standards by mouse and keeps the standard
 * tools in step with the region table. ChangeMouse binds the two click handlers to a region image
 * window; a click then asks the installed maker for a command and runs it at once. The maker sits
 * in one slot shared by all instances, so clicks have no effect until it has been set. Messages
 * from the region table and the calibration lead back to SetToolBoxState, which derives the tool
 * states afresh from the current evaluation, or to a repaint of the calibration view.
 */
#include "modules/2d-densitometry/d2_cali_ctl.h"

#include "calibration/cali_ctl_panels.h"
#include "data2d/list/region_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_image.h"

namespace {

// Returned by reference, so the setter and the getter work on the same function-local static; it
// is null until a maker is installed.
D2CaliCtl::StdMouseCommandMaker& StdMouseMaker()
{
    static D2CaliCtl::StdMouseCommandMaker maker = nullptr;
    return maker;
}

// The two region methods: each offers the same equations, the linear
// regression current.
CaliStdMethod RegionCaliMethod(const char* name)
{
    CaliStdMethod method{SV::String(name), SV::String(name)};
    for (short id : {1, 2, 4, 7, 9, 11})
        method.EnableEquation(id, true);
    // Equation 2 is among the ids enabled above, so the current equation is one the method offers.
    method.SetEquationId(2);
    return method;
}

XDocWin* CaliWindowOf(XMouse* mouse)
{
    // The walk starts at the mouse's own window and climbs the parents, so a click in a nested
    // child window still finds its document window. A null mouse ends it at once.
    for (SV::Window* w = mouse ? mouse->GetWindow() : nullptr; w; w = w->GetParent())
        if (auto* window = dynamic_cast<XDocWin*>(w)) return window;
    return nullptr;
}

} // namespace

void D2CaliCtl::SetStdMouseCommandMaker(StdMouseCommandMaker maker)
{
    StdMouseMaker() = maker;
}

D2CaliCtl::StdMouseCommandMaker D2CaliCtl::GetStdMouseCommandMaker()
{
    return StdMouseMaker();
}

D2CaliCtl::D2CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : CaliCtl(library, moduleFile, name, 1)
{
    SetFileName(SV::String("d2-quant.std"));
    SetCaliId(CALIBRATION_XID);
    GetMethodList().AddEntry(RegionCaliMethod("Quantity"));
    // D2CaliDocData::GetRegCaliType compares the calibration's method name with exactly this text
    // to choose the measure per area; a method with another spelling would be measured by
    // integral.
    GetMethodList().AddEntry(RegionCaliMethod("Concentration"));
    GetMethodList().SetCurrentIndex(0);
    SetControlFlags(CONTROL_FLAGS);
    LoadMethodList();
}

D2CaliCtl::~D2CaliCtl() = default;

void D2CaliCtl::ActivateData(XData* data)
{
    CaliCtl::ActivateData(data);
    // Asks for the data the control holds after the base call, not for the parameter.
    if (GetXData())
        Enable();
    else
        Disable();
    SetToolBoxState();
}

void D2CaliCtl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || !IsRegionImageWindow(window->XId())) return;
    window->SetMouseId(mode);
    // The mouse id is set for whatever mode comes in, but the handlers below belong to the two
    // standard modes; other modes leave here with their own mouse behaviour.
    if (mode != MOUSE_ASSIGN_STD && mode != MOUSE_ENTER_STD) return;
    window->GetMouse().ChangeFirstLeft(LINK(this, D2CaliCtl, StdMouseDown),
                                       LINK(this, D2CaliCtl, StdMouseMove));
}

int32_t D2CaliCtl::StdMouseDown(XMouse* mouse)
{
    if (!mouse) return 1;
    XDocWin* window = CaliWindowOf(mouse);
    // The clicked window's evaluation takes precedence over the control's current one, so a click
    // in an image acts on that image's regions. The control's data serves when the mouse belongs
    // to no document window.
    XData* data = window ? window->GetXData() : GetXData();
    if (!data) return 1;
    const unsigned short mode = mouse->GetId();
    if (mode != MOUSE_ASSIGN_STD && mode != MOUSE_ENTER_STD) return 0;
    // The command is owned here and destroyed as soon as Do() has returned. Without a maker, or
    // when it returns null, the click does nothing but still counts as handled.
    if (StdMouseCommandMaker maker = StdMouseMaker())
        if (std::unique_ptr<XCommand> command = maker(mode, *data, *mouse, *this))
            (void)command->Do();
    return 1;
}

int32_t D2CaliCtl::StdMouseMove(XMouse* mouse)
{
    if (mouse) (void)mouse->ChangePointer(XPointer::GetPointer(XPOINTER(POINTER_STD)));
    return 1;
}

void D2CaliCtl::CreateControl()
{
    AddSeparator(nullptr);
    CaliCtl::CreateControl();
}

void D2CaliCtl::ActivateControl(XDocWin* window, bool activate)
{
    CaliCtl::ActivateControl(window, activate);
    if (!window || !IsRegionImageWindow(window->XId())) return;
    const RegionImage image = RegionImageOf(window->GetXData());
    if (!image.IsValid()) return;
    ImgOverlayManager& manager = image.view->GetOverlayManager();
    if (activate) {
        // Only the regions react to the mouse while the standards are set.
        (void)manager.Activate(0, false, 0);
        (void)manager.Activate(3000, true, 0);
    } else {
        (void)manager.Activate(0, true, 0);
    }
}

void D2CaliCtl::SetToolBoxState()
{
    // Without a standards panel neither the control's tool box nor the main window's is touched.
    if (!GetStdPanel()) return;
    XData* data = GetXData();
    auto* table = data ? dynamic_cast<RegionDocData*>(data->GetDocData(XID_REGION_TABLE)) : nullptr;
    const RegionList* list = table ? &table->GetRegionList() : nullptr;
    const bool regions = list && list->GetRegionCount() > 0;
    const bool selectedStds = list && list->StdSelCount() > 0;
    XApp* app = XApp::Get();
    if (XToolBox* box = GetCaliToolBox()) {
        box->Enable();
        // Both marks are cleared first and the application's current mouse mode is marked
        // afterwards, so a tool left for another mode does not stay checked.
        box->CheckItem(MOUSE_ENTER_STD, false);
        box->CheckItem(MOUSE_ASSIGN_STD, false);
        if (app) box->CheckItem(app->GetMouseMode(), true);
        // Without a region table the enable states stay as they are. With 5 regions and no
        // selected standard, both standard tools are enabled and deleting is disabled.
        if (list) {
            box->EnableItem(MOUSE_ASSIGN_STD, regions);
            box->EnableItem(MOUSE_ENTER_STD, regions);
            box->EnableItem(CMD_DELETE_STDS, selectedStds);
        }
    }
    // The same tools where the main window shows them.
    if (list && app)
        if (XToolBox* box = app->GetMouseToolBox())
            for (unsigned short id : {MOUSE_ASSIGN_STD, MOUSE_ENTER_STD})
                if (box->GetItemPos(id) != SV::TOOLBOX_ITEM_NOTFOUND) box->EnableItem(id, regions);
}

// The base class sees each message first and its result is dropped; the value returned tells
// whether this control knows the message.
XParam D2CaliCtl::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    (void)CaliCtl::ReceiveMessage(from, msg, param, data);
    switch (from) {
    case 0:
        if (msg != 1002) return 0;
        SetToolBoxState();
        return 1;
    case XID_REGION_TABLE:
        // Messages 1 and 3 can change what the tools depend on; other table messages are
        // acknowledged without work.
        if (msg == 1 || msg == 3) SetToolBoxState();
        return 1;
    case CALIBRATION_XID:
        switch (msg) {
        case 1:
            SetToolBoxState();
            return 1;
        case 2:
        case 5:
            InvalidateCaliView();
            return 1;
        // The panel's boxes are refilled before the tool states and the view, so all three show
        // the same standards after this message.
        case 100:
            if (PanelCaliStd* panel = GetStdPanel()) {
                panel->FillStdBox();
                panel->FillValueBox();
            }
            SetToolBoxState();
            InvalidateCaliView();
            return 1;
        case 101:
            GetPanelList().UpdateAll();
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
