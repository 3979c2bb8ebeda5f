#pragma once
// What control panels do alike with their windows and tool boxes: enabling
// a window or a tool box that may be missing, showing the application's
// mouse mode on a tool item, and building a tool box whose clicks reach the
// control.

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_app_extension.h"
#include "framework/panels/panel_controls.h"
#include "platform/sv/window.h"

#include <cstdint>

namespace PanelUtil {

// Enables or disables a panel's window; a window the panel lacks is passed over.
inline void SetEnabled(SV::Window* window, bool on)
{
    if (window) window->Enable(on);
}

// A tool box goes through its own Enable and Disable, which also set its items.
inline void SetBoxEnabled(XToolBox* box, bool on)
{
    if (!box) return;
    if (on)
        box->Enable();
    else
        box->Disable();
}

// A tool-box item checked exactly while it is the application's mouse mode.
inline void CheckMouseMode(XToolBox* box, uint16_t id)
{
    if (XApp* app = XApp::Get(); app && box) box->CheckItem(id, app->GetMouseMode() == id);
}

// A tool box of the open record whose clicks run the control's commands.
inline XToolBox* AddTools(PanelControls& controls, XAppExtension& control, uint16_t id)
{
    XToolBox* box = controls.Add<XToolBox>(id);
    control.SetToolBoxHdl(box);
    return box;
}

} // namespace PanelUtil
