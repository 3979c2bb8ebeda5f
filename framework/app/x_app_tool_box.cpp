// The application's tool boxes: routing chosen items, the mouse and
// control boxes, and handing the mouse mode to the document windows.

#include "framework/app/x_app.h"
#include "framework/app/x_app_menu_local.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/files/x_file_commands.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "platform/sv/menu.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"

#include <memory>

using xappmenu::EXT_EXPORTS_RESULTS;
using xappmenu::EXT_SHOWS_RESULTS;

namespace {

// The screen position of an item's centre.
SV::T_POINT<short> ItemCentre(const SV::ToolBox& box, uint16_t id)
{
    // For edges at 10 and 33 the centre is 21, as the division drops the half. The point is
    // relative to the box until the last line converts it, which callers need for placing a menu.
    const SV::T_RECTANGLE<short> r = box.GetItemRect(id);
    const SV::T_POINT<short> centre(static_cast<short>((r.Left() + r.Right()) / 2),
                                    static_cast<short>((r.Top() + r.Bottom()) / 2));
    return box.OutputToScreenPixel(centre);
}

} // namespace

// Gives a box the three handlers that share the status bar: activation hides its items,
// highlighting shows help texts, and deactivation puts a normal text back. The select handler
// differs from box to box and is set by the caller.
void XApp::SetBoxHdl(SV::ToolBox* box)
{
    if (!box) return;
    box->ChangeActivateHdl(LINK(this, XApp, ActivateBoxHdl));
    box->ChangeDeactivateHdl(LINK(this, XApp, DeactivateBoxHdl));
    box->ChangeHighlightHdl(LINK(this, XApp, HighlightBoxHdl));
}

// The pointers are only borrowed. XAppWin owns the boxes and passes four nulls before it deletes
// them, so every use has to allow for null.
void XApp::SetToolBoxes(XToolBox* appBox, XToolBox* mouseBox, XToolBox* mouseTemplate,
                        SV::ToolBox* controlBox)
{
    m_appToolBox = appBox;
    m_mouseToolBox = mouseBox;
    m_mouseToolBoxTemplate = mouseTemplate;
    m_controlToolBox = controlBox;
}

int32_t XApp::ActivateBoxHdl(SV::ToolBox*)
{
    if (m_statusBar) m_statusBar->HideItems();
    // Cleared here so that DeactivateBoxHdl can tell a text set while the box was in use from an
    // older one.
    m_statusTextSinceBox = false;
    return 0;
}

int32_t XApp::DeactivateBoxHdl(SV::ToolBox*)
{
    // The box showed its items' help texts; a text its chosen command set
    // stays, else the editor's hint comes back.
    const bool said = m_statusTextSinceBox && !m_statusText.IsEmpty();
    SetStatusText(said ? SV::String(m_statusText) : GetEditorHint());
    return 0;
}

int32_t XApp::HighlightBoxHdl(SV::ToolBox* box)
{
    if (!m_statusBar || !box) return 1;
    const SV::String help = box->GetHelpText(box->GetCurItemId());
    // Written straight to the bar and not through SetStatusText, so that a help text is not taken
    // for a command's message in DeactivateBoxHdl.
    m_statusBar->SetText(help.IsEmpty() ? GetEditorHint() : help);
    return 1;
}

// Exporting and viewing results are routed here by the documents' flags; any other item goes to
// AppCommand under its own id.
int32_t XApp::AppSelectHdl(SV::ToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurItemId();
    if (id == ID_EXPORT_RESULTS) {
        if (m_activeData && m_documents)
            for (XAppExtension* doc : *m_documents)
                if (doc->HasAllFlags(EXT_EXPORTS_RESULTS)) {
                    ExportDocDataCommand command(*m_activeData, doc, ID_EXPORT_RESULTS);
                    command.Do();
                    // Only the first document that can export gets the command, so the results are
                    // not exported twice. Viewing, below, goes to every document with the flag.
                    break;
                }
        return 1;
    }
    if (id == ID_VIEW_RESULTS) {
        if (m_documents)
            for (XAppExtension* doc : *m_documents)
                if (doc->HasAllFlags(EXT_SHOWS_RESULTS)) ShowDocData(doc->XId(), m_activeData);
        return 1;
    }
    return AppCommand(id);
}

int32_t XApp::DisplayToolSelectHdl(SV::ToolBox* box)
{
    XDocument* doc = ActiveXDoc();
    return box && doc ? doc->Command(box->GetCurItemId()) : 0;
}

// The item ids of the mouse box serve directly as mouse modes.
int32_t XApp::MouseSelectHdl(SV::ToolBox* box)
{
    if (box) ChangeMouse(box->GetCurItemId());
    return 1;
}

// The documents are asked first, and the first one to return true ends the search. Only when none
// does is the active mouse control given the option.
int32_t XApp::MouseOptionHdl(XToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurOptionId();
    const SV::T_POINT<short> point = ItemCentre(*box, id);
    if (m_documents)
        for (XAppExtension* doc : *m_documents)
            if (doc->BackMouse(id, point)) return 1;
    if (XControl* mouse = ActiveMouseCtl()) mouse->BackMouse(id, point);
    return 1;
}

int32_t XApp::CtlSelectHdl(SV::ToolBox* box)
{
    return box ? AcquireXCtl(box->GetCurItemId()) : 0;
}

int32_t XApp::CtlOptionHdl(XToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurOptionId();
    // The option id is the control's menu id; an id without a control is ignored, but still counts
    // as handled.
    if (XControl* control = XCtlAtMenuId(id)) XCtlMenu(control, ItemCentre(*box, id));
    return 1;
}

// Null without an active mouse control, and also when its mouse box is of a kind other than
// XToolBox.
XToolBox* XApp::GetCtlMouseBox() const
{
    XControl* mouse = ActiveMouseCtl();
    return mouse ? dynamic_cast<XToolBox*>(mouse->GetMouseBox()) : nullptr;
}

void XApp::CheckMouseItem(unsigned short id, bool check)
{
    if (m_mouseToolBox) m_mouseToolBox->CheckItem(id, check);
}

void XApp::EnableMouseItem(unsigned short id, bool enable)
{
    if (m_mouseToolBox) m_mouseToolBox->EnableItem(id, enable);
}

bool XApp::IsMouseItemChecked(unsigned short id) const
{
    return m_mouseToolBox && m_mouseToolBox->IsItemChecked(id);
}

// Makes a mode current for the whole application: each window of each evaluation is passed first
// to its document, then to the mouse control. The mode is also the item id, so mode 1901 checks
// item 1901.
void XApp::ChangeMouse(unsigned short mode)
{
    // Has to run before m_mouseMode is overwritten, or the item of the old mode would stay checked
    // beside the new one.
    if (m_mouseToolBox) m_mouseToolBox->CheckItem(m_mouseMode, false);
    m_mouseMode = mode;
    XControl* mouse = ActiveMouseCtl();
    for (XData* data : m_dataList)
        for (XDocWin* window : data->GetWindowList()) {
            // The window list may hold null entries.
            if (!window) continue;
            if (XDocument* doc = XDocAtXId(window->XId())) doc->ChangeMouse(mode, window);
            if (mouse) mouse->ChangeMouse(mode, window);
        }
    if (m_mouseToolBox) m_mouseToolBox->CheckItem(mode, true);
    MsgToAll(0, MSG_CHANGED, 0, m_activeData);
    // Choosing an item in the box can take the focus, so it is given back to the document window.
    if (XDocWin* window = GetActiveDocWin()) window->GrabFocus();
}

// Brings a single window to the mode already in force, without changing that mode. The message
// carries the window's own evaluation, which need not be the active one.
void XApp::ChangeMouse(XDocWin* window)
{
    if (!window) return;
    if (XDocument* doc = XDocAtXId(window->XId())) doc->ChangeMouse(m_mouseMode, window);
    if (XControl* mouse = ActiveMouseCtl()) mouse->ChangeMouse(m_mouseMode, window);
    if (m_mouseToolBox) m_mouseToolBox->CheckItem(m_mouseMode, true);
    MsgToAll(0, MSG_CHANGED, 0, window->GetXData());
}
