// The quantity calibration control.
#include "modules/1d-evaluation/quant_cali_control.h"

#include "calibration/cali_ctl_panels.h"
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "modules/1d-evaluation/quant_std_commands.h"
#include "platform/sv/list_box.h"

namespace {

// Runs the calibration control for band quantities and links it with the image windows, the
// profile graph and the bands of the evaluation. ChangeMouse binds a press handler to a window for
// the chosen mode; the handler looks up the evaluation under the mouse, builds its command on the
// stack and runs it once. ReceiveMessage turns lane, band and calibration messages into tool
// updates and redraws. The profile data is not kept here but fetched from the evaluation at each
// use, so a null result has to be expected every time.
LaneDocData* QcProfileData(const XData* data)
{
    return data ? static_cast<LaneDocData*>(data->GetData(D1XID_PROFILE)) : nullptr;
}

bool QcRunOnce(XCommand& command)
{
    return command.Do();
}

} // namespace

D1CaliCtl::D1CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : CaliCtl(library, moduleFile, name, 1)
{
    SetFileName(SV::String(STANDARD_FILE));
    SetCaliId(D1CaliDoc::XID);
    SetKindText(SV::String("Quantity"));
    CaliStdMethod method(SV::String("Quantity"), SV::String("Quantity"));
    method.SetStdAxis(SV::String("Quantity"));
    method.SetSignalAxis(SV::String("Intensity"));
    method.SetFlags(5);
    // The equation chosen as the default below, 2, has to be one of those enabled here.
    for (short id : {1, 2, 4, 7, 9, 11})
        method.EnableEquation(id, true);
    method.SetEquationId(2);
    GetMethodList().AddEntry(method);
    GetMethodList().SetCurrentIndex(0);
    SetControlFlags(EDITOR_FLAGS);
    LoadMethodList();
}

D1CaliCtl::~D1CaliCtl() = default;

// Climbs from the window under the mouse through its parents to the first document window that has
// an evaluation; a document window without one does not end the climb. A null mouse, or a climb
// that finds nothing, gives the control's own evaluation.
XData* D1CaliCtl::MouseData(XMouse* mouse) const
{
    for (SV::Window* w = mouse ? mouse->GetWindow() : nullptr; w; w = w->GetParent())
        if (auto* window = dynamic_cast<XDocWin*>(w))
            if (window->GetXData()) return window->GetXData();
    return GetXData();
}

void D1CaliCtl::CreateControl()
{
    AddSeparator(nullptr);
    CaliCtl::CreateControl();
    SetSelectMethodHdl(LINK(this, D1CaliCtl, SelectMethodHdl));
    SetSelectStdHdl(LINK(this, D1CaliCtl, SelectStdHdl));
}

void D1CaliCtl::DestroyControl()
{
    CaliCtl::DestroyControl();
}

// UpdateStdTools takes no argument and reads GetXData(), so it runs after the base has dealt with
// the change of data.
void D1CaliCtl::ActivateData(XData* data)
{
    CaliCtl::ActivateData(data);
    UpdateStdTools();
}

int32_t D1CaliCtl::Command(int id)
{
    return CaliCtl::Command(id);
}

void D1CaliCtl::ActivateControl(XDocWin* window, bool on)
{
    CaliCtl::ActivateControl(window, on);
    // The base sees every window, but the overlays and the study state below change for the two
    // kinds of image window only.
    if (!window || (window->XId() != D1XID_IMAGE && window->XId() != D1XID_MULTI_IMAGE)) return;
    XData* data = window->GetXData();
    if (!data) return;
    if (data->GetDocData(data->GetMasterId()))
        if (OverlayOutputView* view = d1image::MasterView(data)) {
            ImgOverlayManager& manager = view->GetOverlayManager();
            if (on) {
                (void)manager.Activate(0, false, 0);
                (void)manager.Activate(2000, true, 10);
                (void)manager.Activate(2001, true, 0);
            } else {
                (void)manager.Activate(0, true, 10);
            }
        }
    // Stands outside the overlay block, so the study state follows the control even when the
    // evaluation has no master view: 1 on activation, 0 on leaving.
    if (LaneDocData* lanes = QcProfileData(data)) (void)lanes->GetLanes().SetStudy(on ? 1 : 0);
}

void D1CaliCtl::ChangeMouse(unsigned short mouseId, XDocWin* window)
{
    CaliCtl::ChangeMouse(mouseId, window);
    if (!window) return;
    const short xid = window->XId();
    const SV::Link pointer = LINK(this, D1CaliCtl, StdPointerHdl);
    // Stays unset for any other mode or window kind. The test before the binding relies on this to
    // leave the window as the base set it.
    SV::Link down;
    if (xid == D1XID_IMAGE || xid == D1XID_MULTI_IMAGE) {
        XData* data = window->GetXData();
        if (xid == D1XID_MULTI_IMAGE) {
            // The channel index counts from 0: with three channels a current channel of 2 goes on,
            // while 3 returns without binding a handler.
            MultiGrayScaleImage* multi = d1image::MultiImage(data);
            // Without a shown channel no band can be picked.
            if (!multi || multi->GetCommonParameter().GetCurrentChannel() >= multi->GetChannelCount())
                return;
        } else if (!d1image::MultiImage(data) && !d1image::GreyImage(data)) {
            return;
        }
        if (mouseId == CMD_ASSIGN_STD) down = LINK(this, D1CaliCtl, ImageSingleStdHdl);
        if (mouseId == CMD_ENTER_STD) down = LINK(this, D1CaliCtl, ImagePromptStdHdl);
    } else if (xid == D1XID_PROFILE) {
        if (mouseId == CMD_ASSIGN_STD) down = LINK(this, D1CaliCtl, ProfileSingleStdHdl);
        if (mouseId == CMD_ENTER_STD) down = LINK(this, D1CaliCtl, ProfilePromptStdHdl);
    }
    if (!down.IsSet()) return;
    window->SetMouseId(mouseId);
    // The three links are press, an unused middle one and the pointer handler, which is the same
    // for both modes and all window kinds.
    window->ChangeFirstMouse(XMouseAction(down, SV::Link(), pointer));
}

int32_t D1CaliCtl::StdPointerHdl(XMouse* mouse)
{
    if (mouse) (void)mouse->ChangePointer(XPointer::GetPointer(XPOINTER(POINTER_STD)));
    return 1;
}

// The two assigning handlers pass this control to their command, while the two prompting ones pass
// only the evaluation and the mouse. All four return 0 both without an evaluation and when the
// command fails.
int32_t D1CaliCtl::ImageSingleStdHdl(XMouse* mouse)
{
    XData* data = MouseData(mouse);
    if (!data) return 0;
    ImageSingleStdMouseCommand command(*data, this, mouse);
    return QcRunOnce(command) ? 1 : 0;
}

int32_t D1CaliCtl::ProfileSingleStdHdl(XMouse* mouse)
{
    XData* data = MouseData(mouse);
    if (!data) return 0;
    ProfileSingleStdMouseCommand command(*data, this, mouse);
    return QcRunOnce(command) ? 1 : 0;
}

int32_t D1CaliCtl::ImagePromptStdHdl(XMouse* mouse)
{
    XData* data = MouseData(mouse);
    if (!data) return 0;
    ImagePromptStdMouseCommand command(*data, mouse);
    return QcRunOnce(command) ? 1 : 0;
}

int32_t D1CaliCtl::ProfilePromptStdHdl(XMouse* mouse)
{
    XData* data = MouseData(mouse);
    if (!data) return 0;
    ProfilePromptStdMouseCommand command(*data, mouse);
    return QcRunOnce(command) ? 1 : 0;
}

void D1CaliCtl::UpdateStdTools()
{
    // Without profile data both band tests below are false, but the enabled state of the single
    // tools is then left as it was.
    const LaneDocData* lanes = QcProfileData(GetXData());
    if (!IsAcquired()) return;
    const bool bands = lanes && lanes->GetLanes().GetPeakCount(0, true, true) != 0;
    const bool stds = lanes && lanes->GetLanes().GetPeakCount(1, false, false) != 0;
    XApp* app = XApp::Get();
    if (XToolBox* box = GetCaliToolBox()) {
        box->Enable();
        // Both modes are unchecked before the application's current one is checked, so the two can
        // never stay checked together.
        box->CheckItem(CMD_ENTER_STD, false);
        box->CheckItem(CMD_ASSIGN_STD, false);
        if (app) box->CheckItem(app->GetMouseMode(), true);
        if (lanes) {
            box->EnableItem(CMD_ASSIGN_STD, bands);
            box->EnableItem(CMD_ENTER_STD, bands);
            box->EnableItem(CMD_DELETE_STDS, stds);
        }
    }
    if (lanes && app) {
        // The mouse tool box is preferred and the application's tool box stands in for it. Only
        // the two mouse modes are switched there, not the delete tool.
        XToolBox* main = app->GetMouseToolBox() ? app->GetMouseToolBox() : app->GetAppToolBox();
        if (main) {
            main->EnableItem(CMD_ASSIGN_STD, bands);
            main->EnableItem(CMD_ENTER_STD, bands);
        }
    }
}

int32_t D1CaliCtl::SelectMethodHdl(SV::ListBox*)
{
    return 0;
}

int32_t D1CaliCtl::SelectStdHdl(SV::ListBox* box)
{
    if (!box) return 0;
    const SV::String name = box->GetSelectEntry();
    XData* data = GetXData();
    D1CaliDocData* cali = D1CaliDoc::GetD1CaliDocData(data);
    const CaliStdValueList* list = nullptr;
    if (CaliStdMethod* method = GetMethodList().GetCurrentStdMethod()) {
        const short index = method->GetIndexByName(name);
        // An unknown name gives -1: the method keeps its current index and the list stays null,
        // yet the command below still runs with that null list.
        if (index != -1) {
            method->SetCurrentIndex(index);
            list = method->GetCurrentStdValueList();
        }
    }
    // Tested only after the method has taken the new index, so the choice is kept in the method
    // even when there is no evaluation to apply it to.
    if (!cali || !data) return 0;
    SelectStdListCommand command(*data, cali, D1CaliDoc::XID, list);
    return command.Do() ? 1 : 0;
}

XParam D1CaliCtl::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    if (!IsAcquired()) return 0;
    // The panels of the base follow the calibration's own messages too.
    if (from == D1CaliDoc::XID) (void)CaliCtl::ReceiveMessage(from, msg, param, data);
    // Band and selection changes touch the tools only; removed lanes also redraw the calibration
    // view, and message 5 redraws the view alone.
    if (from == D1XID_PROFILE) {
        switch (msg) {
        case 5:
            InvalidateCaliView();
            return 1;
        case D1MSG_LANES_REMOVED:
            UpdateStdTools();
            InvalidateCaliView();
            return 1;
        case D1MSG_LANES_CHANGED:
        case 1003:
        case D1MSG_BANDS_REMOVED:
        case D1MSG_BANDS_CHANGED:
        case D1MSG_LANE_SELECTION:
        case D1MSG_BAND_SELECTION:
            UpdateStdTools();
            return 1;
        case D1MSG_PLATE_OUTLINE:
            return 1;
        default:
            return 0;
        }
    }
    if (from == D1CaliDoc::XID) {
        switch (msg) {
        case 2:
        case 100:
            InvalidateCaliView();
            UpdateStdTools();
            return 1;
        case 5:
            InvalidateCaliView();
            return 1;
        // These two also refresh the panels, which messages 2, 100 and 5 do not.
        case 101:
        case 104:
            InvalidateCaliView();
            GetPanelList().UpdateAll();
            return 1;
        case 105:
            if (data) data->InvalidateWindow(data->GetMasterId());
            return 1;
        default:
            return 0;
        }
    }
    // Reached only by other senders, because each case of the two blocks above returns.
    if (msg == D1MSG_LANES_CHANGED) {
        UpdateStdTools();
        return 1;
    }
    return 0;
}
