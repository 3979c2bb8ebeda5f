// Acquiring, activating and releasing the documents and controls of the
// loaded extensions.

#include "framework/app/x_app.h"
#include "framework/app/x_app_menu_local.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_palette.h"
#include "platform/sv/menu.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"

#include <memory>

using xappmenu::CTL_ACTIVE;
using xappmenu::CTL_OPEN_ACTIVE;
using xappmenu::EXT_OVERLAYS;

bool XApp::AcquireXDoc(unsigned short menuId)
{
    if (!m_documents) return false;
    // The first document whose first menu id matches is shown with the active evaluation. False
    // means that no document answers to this id.
    for (XAppExtension* doc : *m_documents)
        if (doc->GetFirstMenuId() == menuId) {
            ShowDocData(doc->XId(), m_activeData);
            return true;
        }
    return false;
}

namespace {

// The control's items in the control tool box and both Evaluation popups.
void CheckControlItems(XApp& app, XControl* control, bool check)
{
    if (!control) return;
    const unsigned short id = control->GetFirstMenuId();
    // The control's first menu id identifies its item in all these places. The tool box and either
    // menu may be missing, and each is tested separately.
    if (SV::ToolBox* box = app.GetControlToolBox()) box->CheckItem(id, check);
    for (APPMENUTYPE type : {APPMENU_EVALUATION, APPMENU_INIT_EVALUATION})
        if (SV::Menu* menu = app.GetAppSubMenu(type)) menu->CheckItem(id, check);
}

} // namespace

void XApp::ActivateControl(XControl* control, bool activate)
{
    if (!control) return;
    // The control is switched in every window of every loaded evaluation, not only the active one,
    // and then told its data. Deactivating passes null so that it no longer refers to an
    // evaluation.
    for (XData* data : m_dataList)
        for (XDocWin* window : data->GetWindowList())
            if (window) control->ActivateControl(window, activate);
    control->ActivateData(activate ? m_activeData : nullptr);
}

XControl* XApp::ActivateXCtl(XControl* control)
{
    if (m_appWin) m_appWin->SetControl(control);
    if (controls_) controls_->SetActive(control);
    if (control) {
        control->SetFlags(CTL_ACTIVE, true);
        ActivateControl(control, true);
        // A control without overlays does not take over the mouse. The present mouse control stays
        // in charge and only checks its menu again.
        if (!control->HasAllFlags(EXT_OVERLAYS)) {
            if (XControl* mouse = ActiveMouseCtl()) mouse->CheckMouseMenu();
            return control;
        }
    } else if (m_mouseToolBox && m_mouseToolBoxTemplate) {
        // ActivateMouseCtl returns at once if there was no mouse control, so the plain tool box is
        // restored here. Clearing removes the check mark too, which is why the current mode is
        // checked again.
        m_mouseToolBox->Clear();
        m_mouseToolBox->CopyItems(*m_mouseToolBoxTemplate);
        m_mouseToolBox->CheckItem(m_mouseMode, true);
    }
    return ActivateMouseCtl(control);
}

XControl* XApp::ActivateMouseCtl(XControl* control)
{
    XControl* old = ActiveMouseCtl();
    if (old == control) return control;
    // The old control is detached while it is still the recorded mouse control; the new one is
    // recorded and activated only after the tool box has been rebuilt.
    if (old) ActivateControl(old, false);
    const bool preview = m_previewWindow && m_previewWindow->IsVisible();
    // A visible preview keeps its tool box as it is. Otherwise the box is rebuilt from the
    // template, followed by the control's own items, if it has any, behind a separator.
    if (!preview && m_mouseToolBox) {
        m_mouseToolBox->Clear();
        if (m_mouseToolBoxTemplate) m_mouseToolBox->CopyItems(*m_mouseToolBoxTemplate);
        if (control && control->GetMouseBox()) {
            m_mouseToolBox->InsertSeparator();
            m_mouseToolBox->CopyItems(*control->GetMouseBox());
        }
        m_mouseToolBox->CheckItem(m_mouseMode, true);
        if (m_appWin) m_appWin->Resize();
        if (m_dataList.empty()) m_mouseToolBox->Disable();
    }
    if (controls_) controls_->SetMouseCtl(control);
    if (control) ActivateControl(control, true);
    // Modes from ID_MOUSE_PIPETTE upwards do not survive the change of control and fall back to
    // ID_MOUSE_SELECT; lower modes are kept.
    ChangeMouse(m_mouseMode >= ID_MOUSE_PIPETTE ? ID_MOUSE_SELECT : m_mouseMode);
    // The loop uses a copy of the list, so a receiver that changes m_dataList does not invalidate
    // the iteration.
    if (!preview)
        for (XData* data : std::vector<XData*>(m_dataList))
            MsgToAll(0, MSG_CONFIG_LOADED, 0, data);
    return control;
}

bool XApp::AcquireXCtl(unsigned short menuId)
{
    XControl* active = ActiveXCtl();
    // Choosing the active control's own item again only toggles its visibility. The control stays
    // active, and the result tells whether it is now shown.
    if (active && active->GetFirstMenuId() == menuId) {
        const bool show = !active->IsVisible();
        if (m_appWin) m_appWin->ShowControl(active, show);
        CheckControlItems(*this, active, show);
        return show;
    }
    XControl* control = XCtlAtMenuId(menuId);
    // With null here the code below closes the active control and returns false. An id that
    // matches no control has the same effect.
    if (control == active) control = nullptr; // another id of the active control
    if (control) {
        control->Acquire(m_appWin);
        if (m_appWin) m_appWin->ShowControl(control, true);
        if (control->HasAllFlags(XControl::FLAG_AUTO_RESTORE))
            RestoreDocWinPos(control, m_activeData, true);
        CheckControlItems(*this, control, true);
        control->SetFlags(XControl::FLAG_ACQUIRED, true);
    }
    if (active) {
        CheckControlItems(*this, active, false);
        // The old control leaves the windows if nothing follows it, if the successor brings
        // overlays, or if it asks for this by flag. Otherwise it stays attached, matching
        // ActivateXCtl, which leaves the mouse control unchanged in that case.
        if (!control || control->HasAllFlags(EXT_OVERLAYS) ||
            active->HasAllFlags(XControl::FLAG_DEACTIVATE_ON_CHANGE))
            ActivateControl(active, false);
        active->Terminate();
        active->SetFlags(CTL_OPEN_ACTIVE, false);
    }
    const bool result = ActivateXCtl(control) != nullptr;
    if (m_appWin) m_appWin->Resize();
    return result;
}

bool XApp::CloseXCtl(XControl* control)
{
    if (control) {
        CheckControlItems(*this, control, false);
        ActivateControl(control, false);
        control->Terminate();
        control->SetFlags(CTL_OPEN_ACTIVE, false);
    }
    // This runs for a null control as well, so whatever control is recorded as active or as mouse
    // control is cleared. The result is always false: no control is active afterwards.
    ActivateXCtl(nullptr);
    if (m_appWin) m_appWin->Resize();
    return false;
}
