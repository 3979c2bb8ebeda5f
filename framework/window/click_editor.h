#pragma once
// An editor for operations in which the user clicks points in a document
// window one after another until he ends with the right mouse button or
// Escape. While it runs it takes over the window's mouse and keys, shows its
// pointer and help text (a second pair while Shift is held, when set) and
// hands every left click to the module's handler.
//
// Made on the heap and configured by a module, then started; from a
// successful Start on it owns itself: a right click, Escape or any End
// destroys it. When Start fails the module deletes it.

#include "framework/window/x_editor.h"
#include "platform/sv/link.h"
#include "platform/sv/pointer.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XDocWin;
class XKey;
class XMouse;

class ClickEditor : public XEditor
{
public:
    explicit ClickEditor(uint16_t id);
    ~ClickEditor() override;

    uint16_t Id() const override { return m_id; }
    // Unregisters from the window, destroys the editor and tells every
    // extension (message 1002); always true. The editor is gone afterwards.
    bool End(bool keep) override;
    // The editor shows its own texts as the pointer moves; every click is a
    // point for the module, a double click among them.
    SV::String GetHint() const override { return m_helpText; }
    bool EndsOnDoubleClick() const override { return false; }

    void SetPointer(const SV::Pointer& pointer, const SV::String& text);
    // The pair shown while Shift is held; call after SetPointer.
    void SetShiftPointer(const SV::Pointer& pointer, const SV::String& text);
    void SetFlags(int bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    // True when any of the bits is set.
    bool HasFlag(int bits) const { return (m_flags & bits) != 0; }

    // Switches the application to the plain mouse mode (also without a
    // window), then takes over the window's input; false without a window.
    bool Start(XDocWin* window, const SV::Link& clickHandler);
    XDocWin* GetParent() const { return m_window; }

    bool HasShiftPointer() const { return m_hasShiftPointer; }
    const SV::Pointer& GetPointer() const { return m_pointer; }
    const SV::Pointer& GetShiftPointer() const { return m_shiftPointer; }
    const SV::String& GetHelpText() const { return m_helpText; }
    const SV::String& GetShiftHelpText() const { return m_shiftHelpText; }

protected:
    int32_t LeftButtonHdl(XMouse* mouse);
    int32_t RightButtonHdl(XMouse* mouse);
    int32_t MouseMoveHdl(XMouse* mouse);
    int32_t KeyMoveHdl(XKey* key);
    int32_t KeyCommandHdl(XKey* key);

private:
    uint16_t m_id;
    int m_flags = 0;
    bool m_hasShiftPointer = false;
    bool m_ending = false;
    XDocWin* m_window = nullptr;
    SV::Pointer m_pointer;
    SV::Pointer m_shiftPointer;
    SV::String m_helpText;
    SV::String m_shiftHelpText;
    SV::Link m_clickHandler;
};
