#pragma once
// What the application's menu, popup, tool-box and control sources share:
// the flag bits of studies, extensions and controls they test, and small
// menu helpers.

#include "platform/sv/menu.h"

#include <cstdint>

namespace xappmenu {

// Study flags.
constexpr uint16_t STUDY_NO_TEMPLATES = 0x20;
constexpr uint16_t STUDY_EXPORTS_RESULTS = 0x100;
constexpr uint16_t STUDY_SHOWS_RESULTS = 0x200;
constexpr uint16_t STUDY_UNDO = 0x400;

// Extension flags.
constexpr uint32_t EXT_VIEW_MENU = 0x4;
constexpr uint32_t EXT_ZOOM_ALL = 0x20;
constexpr uint32_t EXT_FIT_WINDOW = 0x1000;
constexpr uint32_t EXT_EXPORT_MENU = 0x20000;
constexpr uint32_t EXT_IMPORT_MENU = 0x40000;
constexpr uint32_t EXT_OVERLAYS = 0x100000; // documents; controls: takes the mouse
constexpr uint32_t EXT_EXPORTS_RESULTS = 0x400000;
constexpr uint32_t EXT_SHOWS_RESULTS = 0x800000;
constexpr uint32_t CTL_ACTIVE = 0x24;
constexpr uint32_t CTL_OPEN_ACTIVE = 0x10020;

inline SV::PopupMenu* Popup(const SV::Menu* menu, uint16_t id)
{
    return menu ? menu->GetPopupMenu(id) : nullptr;
}

inline void RemoveMenuItem(SV::Menu* menu, uint16_t id)
{
    if (!menu) return;
    const uint16_t pos = menu->GetItemPos(id);
    if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
}

} // namespace xappmenu
