/*
 * Sends key, edit and drop input to handler links, upper layer before main layer. Each entry point
 * first stores the window, data and event details in the dispatcher, then calls the links with the
 * dispatcher as argument, so handlers read the context from it. A non-zero result means handled
 * and keeps the main layer from being called.
 */
#include "gui/x_key.h"

#include "platform/sv/menu.h"

int32_t XKey::KeyInput(SV::Window* window, const SV::KeyEvent& event, void* data)
{
    m_window = window;
    m_data = data;
    m_code = event.GetKeyCode();
    m_event = &event;
    // Only the low 12 bits select the group, so 0x1400 and 0x400 both count as 1024, a cursor key.
    // Handlers still get the full code through GetKeyCode.
    const uint16_t code = m_code.GetFullCode() & 0xFFF;
    SV::Link XKeyAction::*group = &XKeyAction::m_other;
    if (code >= 1024 && code <= 1031)
        group = &XKeyAction::m_cursor;
    else if (code == 1280 || code == 1281 || code == 1282 || code == 1285)
        group = &XKeyAction::m_command;
    if ((m_overlay.*group).Call(this) != 0) return 1;
    return (m_main.*group).Call(this);
}

int32_t XEdit::EditCmd(SV::Window* window, unsigned short command, void* data)
{
    m_window = window;
    m_data = data;
    // The range check also protects XEditAction::Get, which indexes its array with command - 3.
    if (command >= 3 && command <= 8) {
        if (m_overlay.Get(command).Call(this) != 0) return 1;
        return m_main.Get(command).Call(this);
    }
    if (command == 9) return m_copyContent.Call(this);
    return 0;
}

int32_t XEdit::ActivateMenu(SV::Menu* menu, unsigned short baseId, void* data)
{
    m_data = data;
    if (menu) menu->EnableItem(uint16_t(baseId + 9), m_copyContent.IsSet());
    // A menu handler that returns non-zero has taken over the entries for commands 3 to 8, so the
    // default enabling below is skipped.
    if (m_overlayMenu.Call(menu) != 0) return 1;
    if (m_mainMenu.Call(menu) != 0) return 1;
    if (menu)
        for (unsigned short c = 3; c <= 8; ++c)
            menu->EnableItem(uint16_t(baseId + c), Has(c));
    return 0;
}

void XEdit::LinkEdit(const XEditAction& a, const SV::Link& copyContent, const SV::Link& menuHandler)
{
    m_main = a;
    m_copyContent = copyContent;
    m_mainMenu = menuHandler;
}

void XEdit::ChangeOverlayEdit(const XEditAction& a, const SV::Link& menuHandler)
{
    m_overlay = a;
    m_overlayMenu = menuHandler;
}

bool XDrop::Dispatch(SV::Window* window, const SV::DropEvent& event, void* data,
                     SV::Link XDropAction::*link)
{
    m_window = window;
    m_data = data;
    m_action = event.GetAction();
    m_pos = event.GetPosPixel();
    m_leave = event.IsLeaveWindow();
    if ((m_drag.*link).Call(this) != 0) return true;
    return (m_main.*link).Call(this) != 0;
}

bool XDrop::Query(SV::Window* window, const SV::DropEvent& event, void* data)
{
    return Dispatch(window, event, data, &XDropAction::m_query);
}

bool XDrop::Drop(SV::Window* window, const SV::DropEvent& event, void* data)
{
    return Dispatch(window, event, data, &XDropAction::m_drop);
}
