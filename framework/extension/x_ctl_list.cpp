/*
 * Extends the extension list with a mouse control, which is painted last and is forgotten, along
 * with the main window's shown control, when its entry is deactivated.
 */
#include "framework/extension/x_ctl_list.h"

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"

XCtlList::~XCtlList()
{
    // The entries go in the base destructor, where DeActivate is the base's
    // own; nothing of this list may be reached through them any more.
    m_mouseCtl = nullptr;
}

void XCtlList::DeActivate(XAppExtension* const& entry, SV::Window* mainWindow)
{
    XAppExtList::DeActivate(entry, mainWindow);
    if (m_mouseCtl == entry) m_mouseCtl = nullptr;
    XApp* app = XApp::Get();
    XAppWin* window = app ? app->GetAppWin() : nullptr;
    if (window && static_cast<XAppExtension*>(window->GetControl()) == entry)
        window->SetControl(nullptr);
}

void XCtlList::PaintOverlaysAll(short kind, XOutput& output, XData& data)
{
    for (XAppExtension* e : *this)
        if (e != m_mouseCtl) e->PaintOverlays(kind, output, data);
    if (m_mouseCtl) m_mouseCtl->PaintOverlays(kind, output, data);
}

// Entries that are not controls take the base path. A control is deactivated through the
// application first, while its menu window and panels still exist, because Terminate destroys
// them; the flags are cleared last.
void XCtlList::TerminateExt(XAppExtension* entry)
{
    auto* control = dynamic_cast<XControl*>(entry);
    if (!control) {
        XAppExtList::TerminateExt(entry);
        return;
    }
    if (XApp* app = XApp::Get()) app->ActivateControl(control, false);
    control->Terminate();
    control->SetFlags(XAppExtension::FLAG_OPEN | XAppExtension::FLAG_ACTIVE, false);
}
