/*
 * Feeds a window's mouse and key input to one click handler. Start registers the editor with the
 * window and installs the handler methods as overlay links; from then on the window's input drives
 * them. A right click and Escape both lead to End, which detaches the editor, repaints the window
 * and deletes the object before broadcasting the change.
 */
#include "framework/window/click_editor.h"

#include "framework/app/x_app.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"

namespace {
constexpr uint16_t kPlainMouseMode = 1901;
constexpr uint16_t kEscapeCode = 0x501;
} // namespace

ClickEditor::ClickEditor(uint16_t id) : m_id(id) {}

ClickEditor::~ClickEditor() = default;

void ClickEditor::SetPointer(const SV::Pointer& pointer, const SV::String& text)
{
    m_pointer = pointer;
    m_helpText = text;
    // The stored shift pair is only switched off here, so calling this after SetShiftPointer would
    // hide that pair.
    m_hasShiftPointer = false;
}

void ClickEditor::SetShiftPointer(const SV::Pointer& pointer, const SV::String& text)
{
    m_shiftPointer = pointer;
    m_shiftHelpText = text;
    m_hasShiftPointer = true;
}

bool ClickEditor::Start(XDocWin* window, const SV::Link& clickHandler)
{
    if (XApp* app = XApp::Get()) app->ChangeMouse(kPlainMouseMode);
    m_clickHandler = clickHandler;
    m_window = window;
    if (!m_window) return false;

    m_window->SetXEditor(this);
    m_window->ChangeOverlayMouse(XMouseAction(LINK(this, ClickEditor, LeftButtonHdl),
                                              LINK(this, ClickEditor, RightButtonHdl),
                                              LINK(this, ClickEditor, MouseMoveHdl)));
    const SV::Link command = LINK(this, ClickEditor, KeyCommandHdl);
    m_window->ChangeOverlayKey(XKeyAction(command, LINK(this, ClickEditor, KeyMoveHdl), command));
    m_window->InvalidateDocWin();
    return true;
}

bool ClickEditor::End(bool)
{
    // The window may end its editor while this runs (SetXEditor ends the
    // editor it replaces); the second call only confirms.
    if (m_ending) return true;
    m_ending = true;
    if (XDocWin* window = m_window) {
        // When SetXEditor is replacing this editor it has already cleared its pointer, so the test
        // fails and the new editor is left alone. Otherwise SetXEditor(nullptr) calls End again,
        // which m_ending stops before a second delete.
        if (window->GetXEditor() == this) window->SetXEditor(nullptr);
        window->InvalidateDocWin();
    }
    delete this;
    // The object is gone here, so only locals and globals may be used.
    if (XApp* app = XApp::Get()) app->MsgToAll(0, MSG_CHANGED, 0, nullptr);
    return true;
}

int32_t ClickEditor::MouseMoveHdl(XMouse* mouse)
{
    const bool shift = m_hasShiftPointer && mouse && mouse->IsShift();
    if (m_window) m_window->SetPointer(shift ? m_shiftPointer : m_pointer);
    if (XApp* app = XApp::Get()) app->SetStatusText(shift ? m_shiftHelpText : m_helpText);
    return 1;
}

int32_t ClickEditor::LeftButtonHdl(XMouse* mouse)
{
    if (m_clickHandler.IsSet()) m_clickHandler.Call(mouse);
    return 1;
}

int32_t ClickEditor::RightButtonHdl(XMouse*)
{
    End(false);
    return 1;
}

int32_t ClickEditor::KeyMoveHdl(XKey*)
{
    return 1;
}

int32_t ClickEditor::KeyCommandHdl(XKey* key)
{
    // The mask drops everything above the low twelve bits: a full code of 0x1501 still matches
    // 0x501.
    if (key && (key->GetKeyCode().GetFullCode() & 0xFFF) == kEscapeCode) End(false);
    return 1;
}
