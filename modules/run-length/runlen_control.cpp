// The run-length calibration control: its methods and panels, the run
// direction, the mouse modes of the standards, the drawings over image and
// profiles, the tool box state and the framework's messages.
#include "modules/run-length/runlen_control.h"

#include "calcurves/calibration.h"
#include "calibration/cali_ctl_panels.h"
#include "calibration/cali_std_value_list.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_commands.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/resource.h"

#include <strings.h>

namespace {

// The rotation of the evaluation's master image in degrees (0, 90, 180, 270).
short MasterRotation(const XData* data)
{
    const OverlayOutputView* view = d1image::MasterView(data);
    // C++ keeps the sign of a remainder, so a rotation of -90 stays -90 after the first % 360;
    // adding 360 gives 270, and the last % 360 brings 360 back to 0. Without a master view the
    // image counts as unrotated.
    return view ? short(((view->GetOutput().GetRotation() % 360) + 360) % 360) : 0;
}

bool Upright(short rotation)
{
    // A half turn leaves horizontal lanes horizontal, so 0 and 180 need no exchange of the two
    // directions. Any other angle counts as a quarter turn.
    return rotation == 0 || rotation == 180;
}

// Builds one entry of the method list: value names the standard axis and position the signal axis,
// each listed equation id is enabled, and current is the id selected at first.
CaliStdMethod Method(const char* name, const char* alias, const char* value, const char* position,
                     unsigned short flags, std::initializer_list<short> equations, short current)
{
    CaliStdMethod m{SV::String(name), SV::String(alias)};
    m.SetStdAxis(SV::String(value));
    m.SetSignalAxis(SV::String(position));
    m.SetFlags(flags);
    for (short id : equations)
        m.EnableEquation(id, true);
    m.SetEquationId(current);
    // A new method starts with no standard list selected. A caller that adds a list has to set the
    // index itself, as the constructor does for the RF method.
    m.SetCurrentIndex(-1);
    return m;
}

// The window shows the evaluation's image (10, or 16 with a channel).
bool IsImageWindow(const XDocWin* window)
{
    if (!window) return false;
    if (window->XId() == RunlenIds::GREY_IMAGE) return true;
    if (window->XId() != RunlenIds::MULTI_IMAGE) return false;
    const XData* data = window->GetXData();
    // A window of the multi-image kind counts when its data has a multi image or, failing that, a
    // grey image. The second test also copes with a window that has no data.
    if (d1image::MultiImage(data)) return true;
    return data && data->HasData(RunlenIds::GREY_IMAGE);
}

} // namespace

// ------------------------------------------------------------ direction panel

PanelRunlengthDirection::PanelRunlengthDirection(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    Controls().OpenRecord(parent, resId);
    m_text = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    Controls().EndRecord();
    if (m_list) {
        // The texts are inserted only when the resource brought no entries. Their order is fixed:
        // ModeOfEntry and EntryOfMode take position 0 as horizontal and position 1 as vertical.
        if (m_list->GetEntryCount() == 0) {
            m_list->InsertEntry(SV::String("Horizontal Lanes"));
            m_list->InsertEntry(SV::String("Vertical Lanes"));
        }
        m_list->ChangeSelectHdl(LINK(this, PanelRunlengthDirection, SelectHdl));
    }
}

PanelRunlengthDirection::~PanelRunlengthDirection() = default;

// The entries name the lanes as they look on the rotated image, while the stored mode refers to
// the unrotated one. At 90 degrees, entry 0 (horizontal) therefore yields RLEN_VERTICAL; at 180
// degrees it yields RLEN_HORIZONTAL.
short PanelRunlengthDirection::ModeOfEntry(int entry, short rotation)
{
    const bool upright = Upright(rotation);
    if (entry == 0) return upright ? RLEN_HORIZONTAL : RLEN_VERTICAL;
    if (entry == 1) return upright ? RLEN_VERTICAL : RLEN_HORIZONTAL;
    // A position outside the two entries, such as that of an empty selection, ends here.
    // EntryOfMode has no entry for 10 and answers -1, so the panel then shows no selection.
    return 10;
}

// The inverse of ModeOfEntry for the same rotation: RLEN_VERTICAL at 90 degrees gives entry 0, and
// ModeOfEntry(0, 90) gives RLEN_VERTICAL again. Change both together, or the panel will show
// another direction than the one chosen.
int PanelRunlengthDirection::EntryOfMode(short mode, short rotation)
{
    const bool upright = Upright(rotation);
    if (mode == RLEN_VERTICAL) return upright ? 1 : 0;
    if (mode == RLEN_HORIZONTAL) return upright ? 0 : 1;
    return -1;
}

void PanelRunlengthDirection::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    if (data)
        Enable();
    else
        Disable();
}

void PanelRunlengthDirection::UpdatePanel()
{
    if (!m_list) return;
    XData* data = GetData();
    const RunlenDocData* d = RunlenAccess::GetDocData(data);
    // The entry depends on the image's rotation as well as on the stored mode, so without a master
    // view there is nothing to select.
    const int entry =
        d && d1image::MasterView(data) ? EntryOfMode(d->GetApply(), MasterRotation(data)) : -1;
    // The -1 must be caught before the cast below, which would turn it into position 65535.
    if (entry < 0)
        m_list->SetNoSelection();
    else
        m_list->SelectEntryPos(uint16_t(entry));
}

// Translates the chosen entry with the present rotation and leaves the change to the command,
// which can be undone. The panel does not write the mode itself; it follows through UpdatePanel
// when the direction message arrives.
int32_t PanelRunlengthDirection::SelectHdl(SV::ListBox* box)
{
    XData* data = GetData();
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!box || !d || !d1image::MasterView(data)) return 0;
    const short mode = ModeOfEntry(int(box->GetSelectEntryPos()), MasterRotation(data));
    SelectRunlengthDirectionCommand command(*data, d, mode);
    (void)command.Do();
    return 1;
}

// ------------------------------------------------------------ RunlenControl

RunlenControl::RunlenControl(const DynamicLibrary& library, const char* moduleFile,
                             const char* name)
    : CaliCtl(library, moduleFile, name, 0)
{
    SetFileName(SV::String(RunlenDoc::STANDARD_FILE));
    SetCaliId(RunlenIds::DOCUMENT);
    SetControlFlags(FLAG_METHOD_BOX);
    SetKindText(SV::String("Runlength Calibration"));
    CaliStdMethodList& methods = GetMethodList();
    // The RF method has equation 1 only and brings its own standard list with the two end points
    // 0.0 and 1.0.
    CaliStdMethod rf = Method("RF Value", "", "RF Value", "Location", 2, {1}, 1);
    CaliStdValueList rfList(SV::String("RF Value"), SV::String(), 1);
    rfList.Add(0.0);
    rfList.Add(1.0);
    rf.AddEntry(rfList);
    // Method() left the index at -1; the list has been added by now, so index 0 refers to it and
    // the RF method starts with its standards selected.
    rf.SetCurrentIndex(0);
    methods.AddEntry(rf);
    // The ids 1 to 10 without 7. Fragment size and molecular weight allow all of these and start
    // with 4, while the pI method allows 1, 2 and 8 and starts with 1. A start id has to be among
    // the enabled ones.
    const std::initializer_list<short> all{1, 2, 3, 4, 5, 6, 8, 9, 10};
    methods.AddEntry(
        Method("Fragment Size", "Fragment Size", "Fragment Size", "Position", 7, all, 4));
    methods.AddEntry(
        Method("Molecular Weight", "Molecular Weight", "Molecular Weigth", "Position", 7, all, 4));
    methods.AddEntry(
        Method("pI Value", "Isoelectric Focusing", "pI Value", "Position", 7, {1, 2, 8}, 1));
    // The built-in methods are already in the list when this runs.
    LoadMethodList();
}

RunlenControl::~RunlenControl() = default;

void RunlenControl::InitData(XData& data, INITDATA_ACCESS access)
{
    CaliCtl::InitData(data, access);
    CaliCtl::LoadConfig(data, XID);
    // An evaluation may have no run-length part, in which case only the base class's set-up and
    // configuration apply. The standard info is initialised after both.
    if (RunlenDocData* d = RunlenAccess::GetDocData(&data)) d->InitStdInfoList();
}

void RunlenControl::CreateControl()
{
    m_format = SV::Exchange::RegisterFormatName(SV::String(FORMAT_NAME));
    AddSeparator(nullptr);
    {
        // The panel's resource belongs to this module, so the module's resource manager has to be
        // current while the id is made and the panel is built. The previous one is put back
        // straight after, otherwise later resources would be looked up in the wrong place.
        SV::ResMgr* previous = SetResManager();
        m_direction =
            new PanelRunlengthDirection(GetWindow(), MakeResId(PanelRunlengthDirection::RID));
        SV::Resource::SetResManager(previous);
    }
    m_panels.AddPanel(m_direction);
    // The panel is in m_panels whether or not there is a menu window, so the updates from
    // ReceiveMessage reach it in both cases.
    if (m_menuWindow) m_menuWindow->AddCtlPanel(m_direction, SV::T_POINT<short>(0, 0), 401);
    CaliCtl::CreateControl();
    SetSelectMethodHdl(LINK(this, RunlenControl, SelectMethodHdl));
    SetSelectStdHdl(LINK(this, RunlenControl, SelectStdHdl));
}

// Switches the overlays of the image and the study mode of the lanes when the control comes to the
// front or leaves it. Windows that do not show the image, such as profile windows, are ignored.
void RunlenControl::ActivateControl(XDocWin* window, bool activate)
{
    if (!window || !IsImageWindow(window)) return;
    XData* data = window->GetXData();
    if (data) {
        if (OverlayOutputView* view = d1image::MasterView(data)) {
            ImgOverlayManager& manager = view->GetOverlayManager();
            // Overlay 0 gives way to 2000 and 2001, and 2000 receives the current run direction as
            // its mode. An evaluation without a run-length part takes the other branch even on
            // activation, so overlay 0 stays on there.
            if (activate && RunlenAccess::GetDocData(data)) {
                (void)manager.Activate(0, false, 0);
                (void)manager.Activate(2000, true, RunlenAccess::GetDocData(data)->GetApply());
                (void)manager.Activate(2001, true, 0);
            } else {
                (void)manager.Activate(0, true, 10);
            }
        }
        // This depends on activate alone: the lanes change their study mode even if the evaluation
        // has no master view or no run-length part.
        if (LaneData* lanes = RunlenAccess::GetLaneData(data))
            (void)lanes->GetLanes().SetStudy(activate ? 2 : 0);
    }
}

// Draws the calibration over the image or over the profile graphs, depending on the kind of
// window; other kinds get nothing. All checks for missing data come before the device is touched,
// so an early return leaves no changed state behind.
void RunlenControl::PaintOverlays(short kind, XOutput& output, XData& data)
{
    RunlenDocData* d = RunlenAccess::GetDocData(&data);
    if (!d) return;
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device) return;
    if (kind == RunlenIds::GREY_IMAGE || kind == RunlenIds::MULTI_IMAGE) {
        // XOR mode is switched off so that the drawing replaces pixels instead of inverting them.
        // The old mode is kept and put back after the drawing, together with the pen and font, as
        // the output is shared with other painters.
        const bool xor_ = output.SetXORMode(false);
        const SV::Pen pen = device->GetPen();
        const SV::Font font = device->GetFont();
        device->Push();
        d->DrawCalibrationOnImage(output, false);
        device->Pop();
        (void)device->ChangeFont(font);
        (void)device->ChangePen(pen);
        (void)output.SetXORMode(xor_);
    } else if (kind == RunlenIds::PROFILE) {
        LaneDocData* lanes = RunlenAccess::GetLaneDocData(&data);
        if (!lanes) return;
        // Pixels per point. Converting 100 points instead of one keeps the fraction that whole
        // pixels would lose: at 96 dpi, 100 points are about 133 pixels, which gives 1.33, while a
        // single point would come out as 1.
        const double scale =
            device->LogicToPixel(SV::T_SIZE<short>(0, 100), uint16_t(SV::MAP_POINT)).Height() /
            100.0;
        d->DrawCalibrationOnLanes(device, lanes, scale);
    }
}

// The counterpart of PaintOverlays for paper. The image branch passes true instead of false to the
// drawing, and the scale for profiles is taken from the printer's own resolution.
void RunlenControl::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    RunlenDocData* d = RunlenAccess::GetDocData(&data);
    XOutput& output = printer;
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!d || !device) return;
    if (kind == RunlenIds::GREY_IMAGE || kind == RunlenIds::MULTI_IMAGE) {
        device->Push();
        // Keeps the standards inside the area of the printed image. The clip is set between Push
        // and Pop so that it ends with this drawing.
        device->IntersectClipRegion(output.GetOutputDeviceRect());
        d->DrawCalibrationOnImage(output, true);
        device->Pop();
    } else if (kind == RunlenIds::PROFILE) {
        LaneDocData* lanes = RunlenAccess::GetLaneDocData(&data);
        if (!lanes) return;
        const double scale =
            device->LogicToPixel(SV::T_SIZE<short>(0, 100), uint16_t(SV::MAP_POINT)).Height() /
            100.0;
        d->DrawCalibrationOnLanes(device, lanes, scale);
    }
}

// Installs the press and move handlers for one of the three standard modes. The kind of window
// decides between the image and the profile handlers; an unknown mode or window leaves the present
// mouse action as it is.
void RunlenControl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || (mode != MOUSE_SINGLE && mode != MOUSE_LIST && mode != MOUSE_ENTER)) return;
    SV::Link press;
    if (IsImageWindow(window)) {
        // The check above lets only three modes through, so the last branch of each choice can
        // only be MOUSE_ENTER.
        press = mode == MOUSE_SINGLE ? LINK(this, RunlenControl, ImgSingleSetDown)
                : mode == MOUSE_LIST ? LINK(this, RunlenControl, ImgMultiSetDown)
                                     : LINK(this, RunlenControl, ImageStd);
    } else if (window->XId() == RunlenIds::PROFILE) {
        press = mode == MOUSE_SINGLE ? LINK(this, RunlenControl, LaneSingleSetDown)
                : mode == MOUSE_LIST ? LINK(this, RunlenControl, LaneMultiSetDown)
                                     : LINK(this, RunlenControl, LaneStd);
    } else {
        return;
    }
    // The two move handlers differ only in the pointer they show. No handler is given for the link
    // between press and move.
    const SV::Link move = mode == MOUSE_ENTER ? LINK(this, RunlenControl, StdMove)
                                              : LINK(this, RunlenControl, MouseMove);
    window->SetMouseId(mode);
    window->ChangeFirstMouse(XMouseAction(press, SV::Link(), move));
}

int32_t RunlenControl::MouseMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(2)));
    // The event counts as handled even if there was no window whose pointer could be set.
    return 1;
}

int32_t RunlenControl::StdMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow())
        mouse->GetWindow()->SetPointer(XPointer::GetPointer(XPOINTER(18)));
    return 1;
}

namespace {

// The evaluation of the clicked window comes first, as it may differ from the control's current
// one, which is only the fallback. The cast is unchecked: whatever a mouse carries as data here
// has to be an XData.
XData* MouseData(XMouse* mouse, XData* fallback)
{
    XData* data = mouse ? static_cast<XData*>(mouse->GetData()) : nullptr;
    return data ? data : fallback;
}

} // namespace

int32_t RunlenControl::ImgSingleSetDown(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!data || !d || !mouse) return 0;
    const MultipleIndex hit = RunlenImageHit(*data, *d, mouse->GetPoint());
    // One value needs one band, so a click that finds a lane but no band is refused as well. A
    // complete miss has lane -1 and peak -99.
    if (hit.lane < 0 || hit.peak < 0) return 0;
    SingleRStdMouseOnImageCommand command(*data, d, this, hit.lane, hit.channel, hit.peak,
                                          d->GetCali().GetStdUnit());
    return command.Do() ? 1 : 0;
}

// Starts the command that applies the whole standard list to the clicked lane.
int32_t RunlenControl::ImgMultiSetDown(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!data || !d || !mouse) return 0;
    const MultipleIndex hit = RunlenImageHit(*data, *d, mouse->GetPoint());
    // Unlike the single mode, a lane is enough here. The band index may be negative and is handed
    // on as it is, so the command has to cope with that.
    if (hit.lane < 0) return 0;
    MultiRStdMouseOnImageCommand command(*data, d, this, hit.lane, hit.channel, hit.peak,
                                         d->GetCali().GetStdUnit());
    return command.Do() ? 1 : 0;
}

// Does no hit test of its own: the command receives the mouse and works out the band itself. The
// check of the master view comes first because the image hit test works in that image's
// coordinates.
int32_t RunlenControl::ImageStd(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    if (!data || !RunlenAccess::GetDocData(data) || !d1image::MasterView(data)) return 0;
    ImagePromptRStdCommand command(*data, mouse);
    return command.Do() ? 1 : 0;
}

int32_t RunlenControl::LaneSingleSetDown(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!data || !d || !mouse) return 0;
    const MultipleIndex hit = RunlenProfileHit(*d, mouse->GetPoint());
    // The same rule as on the image: both lane and band must be hit before a single value is set.
    if (hit.lane < 0 || hit.peak < 0) return 0;
    SingleRStdMouseOnProfileCommand command(*data, d, this, hit.lane, hit.channel, hit.peak,
                                            d->GetCali().GetStdUnit());
    return command.Do() ? 1 : 0;
}

int32_t RunlenControl::LaneMultiSetDown(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!data || !d || !mouse) return 0;
    const MultipleIndex hit = RunlenProfileHit(*d, mouse->GetPoint());
    // A lane without a hit band is accepted, as in ImgMultiSetDown.
    if (hit.lane < 0) return 0;
    MultiRStdMouseOnProfileCommand command(*data, d, this, hit.lane, hit.channel, hit.peak,
                                           d->GetCali().GetStdUnit());
    return command.Do() ? 1 : 0;
}

int32_t RunlenControl::LaneStd(XMouse* mouse)
{
    XData* data = MouseData(mouse, GetXData());
    if (!data) return 0;
    ProfilePromptRStdCommand command(*data, mouse);
    return command.Do() ? 1 : 0;
}

// Looks up the chosen method by its name in the box and applies it to the evaluation together with
// its current standard list, which may be none.
int32_t RunlenControl::SelectMethodHdl(SV::ListBox* box)
{
    XData* data = GetXData();
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!box) return 1;
    CaliStdMethod* method = GetMethodList().GetMethodByName(box->GetSelectEntry());
    if (method && d) {
        SelectRunlenMethodCommand command(*data, d, RunlenIds::DOCUMENT, method->GetName(),
                                          method->GetStdAxis(), method->GetCurrentStdValueList());
        // The control's own selection follows only after the command succeeded, so a refused
        // change does not leave it on a method the evaluation does not use.
        if (command.Do()) GetMethodList().SetCurrentStdMethod(method->GetName());
    }
    return 1;
}

// Changes the standard list and leaves the method alone, which the command recognises by the empty
// method name.
int32_t RunlenControl::SelectStdHdl(SV::ListBox* box)
{
    XData* data = GetXData();
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!box) return 1;
    CaliStdMethod* method = GetMethodList().GetCurrentStdMethod();
    // An entry that matches no list of the method gives null, and the command then runs without a
    // list.
    CaliStdValueList* list =
        method ? method->GetStdValueListByName(box->GetSelectEntry()) : nullptr;
    if (d) {
        SelectRunlenMethodCommand command(*data, d, RunlenIds::DOCUMENT, SV::String(), SV::String(),
                                          list);
        // The method remembers the list only after a successful command and only if there is one;
        // SelectMethodHdl passes this remembered list on when the method is chosen again.
        if (command.Do() && method && list) method->SetCurrentStdValueList(list->GetName());
    }
    return 1;
}

void RunlenControl::SetToolBoxState()
{
    const RunlenDocData* d = RunlenAccess::GetDocData(GetXData());
    if (!d || !HasAllFlags(FLAG_ACQUIRED)) return;
    // Set before the tool box is looked for, so the flag is current even while there is no box.
    m_canDelete = d->PeakCount(RunlenIds::BAND_STD, false, false) > 0;
    XToolBox* box = GetCaliToolBox();
    if (!box) return;
    // All three modes are cleared first, then the application's current mode is checked, so at
    // most one of them stays marked.
    for (unsigned short id : {MOUSE_SINGLE, MOUSE_LIST, MOUSE_ENTER})
        box->CheckItem(id, false);
    if (XApp* app = XApp::Get()) box->CheckItem(app->GetMouseMode(), true);
    box->EnableItem(CMD_DELETE_STDS, m_canDelete);
}

// Invalidates the master image's window only; profile windows need a call of their own, as for
// message 3 of the application.
void RunlenControl::Repaint(XData* data)
{
    if (data) data->InvalidateWindow(data->GetMasterId());
}

XParam RunlenControl::ReceiveMessage(short sender, int message, XParam param, XData* data)
{
    // own is the evaluation the control currently works with, data the one the message came with.
    // They can differ or be null, and Repaint accepts null.
    XData* own = GetXData();
    switch (sender) {
    case RunlenIds::APP:
        if (message == 3) {
            if (own) {
                Repaint(own);
                own->InvalidateWindow(RunlenIds::PROFILE);
            }
            return 1;
        }
        if (message == 1002) {
            SetToolBoxState();
            return 1;
        }
        return 0;
    case RunlenIds::PROFILE:
        switch (message) {
        case 1000:
        case 1012:
        case 1013:
            SetToolBoxState();
            return 1;
        case 1001:
        case 1002:
            InvalidateCaliView();
            SetToolBoxState();
            return 1;
        case 1004:
            // Bit 0x10 asks for the value box too: 0x14 has it, 0x04 does not. The case then goes
            // on to the tool box and the repaint in either event.
            if (param & 0x10) InvalidateValueBox();
            [[fallthrough]];
        case 1003:
        case 1005:
            SetToolBoxState();
            Repaint(own);
            return 1;
        default:
            return 0;
        }
    case RunlenIds::DOCUMENT:
        switch (message) {
        case RunlenIds::MSG_UNIT_CHANGED:
            InvalidateCaliView();
            return 1;
        case 3:
            // Only the low 16 bits count here: 0x20000 leaves 0 and updates no panel, 0x20001
            // does. The image is repainted either way.
            if (param & 0xFFFF) m_panels.UpdatePanel(0);
            Repaint(data);
            return 1;
        case RunlenIds::MSG_DIRECTION_CHANGED: {
            RunlenDocData* d = RunlenAccess::GetDocData(data);
            // The lanes take over the new direction before the repaint and the panel update, so
            // that both already show it.
            if (LaneData* lanes = RunlenAccess::GetLaneData(data); lanes && d)
                (void)lanes->ChangeApply(d->GetApply());
            Repaint(own);
            m_panels.UpdateAll();
            return 1;
        }
        // The one message that is also passed to the base class, and that happens even if the
        // evaluation has no run-length part.
        case RunlenIds::MSG_STDS_CHANGED:
            if (RunlenAccess::GetDocData(data)) {
                SetToolBoxState();
                m_panels.UpdateAll();
            }
            (void)CaliCtl::ReceiveMessage(sender, message, param, data);
            return 1;
        case RunlenIds::MSG_EQUATION_CHANGED:
            SetToolBoxState();
            InvalidateCaliView();
            m_panels.UpdateAll();
            Repaint(data);
            return 1;
        case RunlenIds::MSG_METHOD_CHANGED:
            SetToolBoxState();
            // The standard and equation panels are activated again with the current evaluation, so
            // that they take up what belongs to the new method. Either panel may be absent.
            if (GetStdPanel()) GetStdPanel()->ActivateData(own);
            if (GetEquationPanel()) GetEquationPanel()->ActivateData(own);
            Repaint(data);
            return 1;
        case 1000:
        case 1012:
        case 1013:
            SetToolBoxState();
            return 1;
        case 1001:
            InvalidateCaliView();
            SetToolBoxState();
            return 1;
        case 1002:
            Repaint(data);
            // The high part of the parameter decides here: from 0x10000 on the calibration view is
            // redrawn as well, while 0xFFFF repaints the image only.
            if (param >= 0x10000) InvalidateCaliView();
            return 1;
        case 1003:
        case 1004:
        case 1005:
            SetToolBoxState();
            Repaint(own);
            return 1;
        default:
            return 0;
        }
    default:
        // Messages of other senders count as handled, whereas an unknown message of one of the
        // three senders above returns 0.
        return 1;
    }
}

// ------------------------------------------------------------ factory

XAppExtension* CreateRunlenExtension(const DynamicLibrary& library, const char* file,
                                     const char* name)
{
    // Names are compared without regard to case. A null or unknown name yields null, which the
    // caller has to expect.
    if (!name) return nullptr;
    if (strcasecmp(name, RunlenControl::NAME) == 0) return new RunlenControl(library, file, name);
    if (strcasecmp(name, RunlenDoc::NAME) == 0) return new RunlenDoc(library, file, name);
    return nullptr;
}
