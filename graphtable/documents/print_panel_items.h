#pragma once
// The print option panels placed in and taken out of the control area.

#include "framework/extension/ctl_menu_window.h"
#include "platform/sv/window.h"

namespace printpanels {

// The layout flags of a print option panel in the control area.
constexpr unsigned short kLayout = 5;

inline void AddItem(CtlMenuWindow* menu, SV::Window* window)
{
    if (menu && window)
        menu->AddItem(window, window->GetPosPixel(), window->GetSizePixel(), kLayout);
}

inline void RemoveItem(CtlMenuWindow* menu, SV::Window* window)
{
    if (menu && window) menu->RemoveItem(window);
}

} // namespace printpanels
