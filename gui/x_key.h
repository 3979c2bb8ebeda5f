/*
 * Holds sets of handler links and the dispatchers that call them. An action class is a plain set
 * of links; a dispatcher keeps two such sets plus the context of its latest input, which handlers
 * read through the getters. The Link functions fill the main layer and the Change functions the
 * upper one, at any time and independently. Setting a default-constructed action removes a layer's
 * handlers.
 */
#pragma once
// Layered key, edit-command and drop input: the overlay (or drag) layer is
// asked first, then the main layer.

#include "platform/sv/events.h"
#include "platform/sv/link.h"

#include <cstdint>

namespace SV {
class Menu;
class Window;
} // namespace SV

class XKeyAction
{
public:
    XKeyAction() = default;
    // The first argument takes the command keys, the second the cursor keys.
    XKeyAction(const SV::Link& commandKeys, const SV::Link& cursorKeys, const SV::Link& otherKeys)
        : m_cursor(cursorKeys), m_command(commandKeys), m_other(otherKeys)
    {
    }
    SV::Link m_cursor;
    SV::Link m_command;
    SV::Link m_other;
};

class XKey : public SV::LinkHdl
{
public:
    int32_t KeyInput(SV::Window* window, const SV::KeyEvent& event, void* data);
    // Replaces the whole set: a link left unset in the new action also drops the one set before.
    void LinkKey(const XKeyAction& a) { m_main = a; }
    void ChangeOverlayKey(const XKeyAction& a) { m_overlay = a; }
    const SV::KeyEvent* GetEvent() const { return m_event; }
    const SV::KeyCode& GetKeyCode() const { return m_code; }
    SV::Window* GetWindow() const { return m_window; }
    void* GetData() const { return m_data; }

private:
    SV::Window* m_window = nullptr;
    void* m_data = nullptr;
    XKeyAction m_main;
    XKeyAction m_overlay;
    SV::KeyCode m_code;
    // Points to the event passed to KeyInput and is not owned, so handlers should use it during
    // the call only. The key code is a copy and stays readable afterwards.
    const SV::KeyEvent* m_event = nullptr;
};

// Edit commands: 3 cut, 4 copy, 5 paste, 6 delete, 7 select, 8 unselect,
// 9 copy content.
class XEditAction
{
public:
    XEditAction() = default;
    XEditAction(const SV::Link& cut, const SV::Link& copy, const SV::Link& paste,
                const SV::Link& del, const SV::Link& select, const SV::Link& unselect)
        : m_links{cut, copy, paste, del, select, unselect}
    {
    }
    // Link of command 3 to 8.
    const SV::Link& Get(unsigned short command) const { return m_links[command - 3]; }

private:
    // Command c sits at index c - 3: cut (3) at 0, unselect (8) at 5. Get does not check the
    // range, so callers must stay within 3 to 8.
    SV::Link m_links[6];
};

class XEdit : public SV::LinkHdl
{
public:
    int32_t EditCmd(SV::Window* window, unsigned short command, void* data);
    int32_t ActivateMenu(SV::Menu* menu, unsigned short baseId, void* data);
    void LinkEdit(const XEditAction& a, const SV::Link& copyContent, const SV::Link& menuHandler);
    void ChangeOverlayEdit(const XEditAction& a, const SV::Link& menuHandler);
    bool HasCut() const { return Has(3); }
    bool HasCopy() const { return Has(4); }
    bool HasPaste() const { return Has(5); }
    bool HasDelete() const { return Has(6); }
    bool HasSelect() const { return Has(7); }
    bool HasUnselect() const { return Has(8); }
    // Copy content has a single link and no overlay, so ChangeOverlayEdit does not affect it.
    bool HasCopyContent() const { return m_copyContent.IsSet(); }
    SV::Window* GetWindow() const { return m_window; }
    void* GetData() const { return m_data; }

private:
    // One layer with a link is enough. ActivateMenu enables its entries by this test, so an entry
    // is enabled exactly when some layer has a link for it.
    bool Has(unsigned short command) const
    {
        return m_overlay.Get(command).IsSet() || m_main.Get(command).IsSet();
    }
    SV::Window* m_window = nullptr;
    void* m_data = nullptr;
    XEditAction m_main;
    SV::Link m_mainMenu;
    XEditAction m_overlay;
    SV::Link m_overlayMenu;
    SV::Link m_copyContent;
};

class XDropAction
{
public:
    XDropAction() = default;
    XDropAction(const SV::Link& query, const SV::Link& drop) : m_query(query), m_drop(drop) {}
    SV::Link m_query;
    SV::Link m_drop;
};

class XDrop : public SV::LinkHdl
{
public:
    bool Query(SV::Window* window, const SV::DropEvent& event, void* data);
    bool Drop(SV::Window* window, const SV::DropEvent& event, void* data);
    void LinkDrop(const XDropAction& a) { m_main = a; }
    void ChangeDragDrop(const XDropAction& a) { m_drag = a; }
    uint16_t GetAction() const { return m_action; }
    SV::T_POINT<short> GetPosPixel() const { return m_pos; }
    bool IsLeaveWindow() const { return m_leave; }
    SV::Window* GetWindow() const { return m_window; }
    void* GetData() const { return m_data; }

private:
    // Shared by Query and Drop; the member pointer picks which link of each layer is called.
    bool Dispatch(SV::Window* window, const SV::DropEvent& event, void* data,
                  SV::Link XDropAction::*link);
    SV::Window* m_window = nullptr;
    void* m_data = nullptr;
    XDropAction m_main;
    // Asked before m_main, so a drag in progress can answer first.
    XDropAction m_drag;
    uint16_t m_action = 0;
    SV::T_POINT<short> m_pos;
    bool m_leave = false;
};
