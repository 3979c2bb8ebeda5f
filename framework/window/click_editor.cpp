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

ClickEditor::ClickEditor(uint16_t id) : id_(id) {}

ClickEditor::~ClickEditor() = default;

void ClickEditor::SetPointer(const SV::Pointer& pointer, const SV::String& text)
{
    pointer_ = pointer;
    helpText_ = text;
    hasShiftPointer_ = false;
}

void ClickEditor::SetShiftPointer(const SV::Pointer& pointer, const SV::String& text)
{
    shiftPointer_ = pointer;
    shiftHelpText_ = text;
    hasShiftPointer_ = true;
}

bool ClickEditor::Start(XDocWin* window, const SV::Link& clickHandler)
{
    if (XApp* app = XApp::Get()) app->ChangeMouse(kPlainMouseMode);
    clickHandler_ = clickHandler;
    window_ = window;
    if (!window_) return false;

    window_->SetXEditor(this);
    window_->ChangeOverlayMouse(XMouseAction(LINK(this, ClickEditor, LeftButtonHdl),
                                             LINK(this, ClickEditor, RightButtonHdl),
                                             LINK(this, ClickEditor, MouseMoveHdl)));
    const SV::Link command = LINK(this, ClickEditor, KeyCommandHdl);
    window_->ChangeOverlayKey(XKeyAction(command, LINK(this, ClickEditor, KeyMoveHdl), command));
    window_->InvalidateDocWin();
    return true;
}

bool ClickEditor::End(bool)
{
    // The window may end its editor while this runs (SetXEditor ends the
    // editor it replaces); the second call only confirms.
    if (ending_) return true;
    ending_ = true;
    if (XDocWin* window = window_) {
        if (window->GetXEditor() == this) window->SetXEditor(nullptr);
        window->InvalidateDocWin();
    }
    delete this;
    if (XApp* app = XApp::Get()) app->MsgToAll(0, MSG_CHANGED, 0, nullptr);
    return true;
}

int32_t ClickEditor::MouseMoveHdl(XMouse* mouse)
{
    const bool shift = hasShiftPointer_ && mouse && mouse->IsShift();
    if (window_) window_->SetPointer(shift ? shiftPointer_ : pointer_);
    if (XApp* app = XApp::Get()) app->SetStatusText(shift ? shiftHelpText_ : helpText_);
    return 1;
}

int32_t ClickEditor::LeftButtonHdl(XMouse* mouse)
{
    if (clickHandler_.IsSet()) clickHandler_.Call(mouse);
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
    if (key && (key->GetKeyCode().GetFullCode() & 0xFFF) == kEscapeCode) End(false);
    return 1;
}
