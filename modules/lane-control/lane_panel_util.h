// What the lane control's panels do alike with their windows and tool boxes.
#pragma once

#include "framework/app/x_tool_box.h"
#include "platform/sv/window.h"

namespace LanePanelUtil {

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

} // namespace LanePanelUtil
