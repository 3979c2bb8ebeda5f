/*
 * Manages the one open in-place editor, held in s_open. InitEditCtl ends the previous editor and
 * opens the new one; Return and focus loss lead through DoOK to the handler. Ending clears s_open,
 * hides the edit, returns the focus and queues the object, and a timer with zero timeout deletes
 * it later, so the running event can still use it.
 */
#include "gui/edit_ctl.h"

#include "platform/sv/events.h"
#include "platform/sv/timer.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <vector>

EditCtl* EditCtl::s_open = nullptr;
uint32_t EditCtl::s_hWnd = 0;

namespace {

// Editors to delete once the event that ended them is over.
std::vector<EditCtl*>& Pending()
{
    static std::vector<EditCtl*> pending;
    return pending;
}

class PendingDeleter : public SV::LinkHdl
{
public:
    PendingDeleter()
    {
        timer.SetTimeout(0);
        timer.SetTimeoutHdl(LINK(this, PendingDeleter, Fire));
    }
    int32_t Fire(void*)
    {
        EditCtl::DeletePending();
        return 0;
    }
    SV::Timer timer;
};

PendingDeleter& Deleter()
{
    static PendingDeleter* deleter = new PendingDeleter; // lives as long as the process
    return *deleter;
}

} // namespace

EditCtl::EditCtl(bool confirmOnFocusLoss) : m_confirmOnFocusLoss(confirmOnFocusLoss) {}

EditCtl::~EditCtl()
{
    if (s_open == this) {
        s_open = nullptr;
        s_hWnd = 0;
    }
    auto& pending = Pending();
    // An editor deleted directly has to leave the queue too, or DeletePending would delete it a
    // second time.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

void EditCtl::InitEditCtl(SV::Edit* edit, const SV::T_POINT<short>& position,
                          const SV::T_SIZE<short>& size)
{
    if (!edit) return;
    if (s_open && s_open != this) s_open->LoseEditFocus();
    s_hWnd = edit->GethWnd();
    s_open = this;
    edit->SetPosSizePixel(position, size);
    edit->Show();
    edit->SetSelection(SV::Selection(0, 32767));
    edit->GrabFocus();
}

SV::Link EditCtl::ChangeOkHdl(const SV::Link& link)
{
    SV::Link old = m_okHdl;
    m_okHdl = link;
    return old;
}

void EditCtl::ScheduleDelete(EditCtl* editor)
{
    Pending().push_back(editor);
    Deleter().timer.Start();
}

void EditCtl::DeletePending()
{
    std::vector<EditCtl*> pending;
    // Each destructor erases from Pending(), which would invalidate a loop over that same vector,
    // so the loop runs on a swapped-out one.
    pending.swap(Pending());
    for (EditCtl* e : pending)
        delete e;
}

void EditCtl::EndOpenEdit()
{
    EditCtl* editor = s_open;
    if (!editor) return;
    // Cleared before hiding and moving the focus: either can cause a focus loss, which InPlaceEdit
    // ignores once it is no longer the open editor.
    s_open = nullptr;
    s_hWnd = 0;
    editor->HideEdit();
    if (editor->m_returnWindow) editor->m_returnWindow->GrabFocus();
    ScheduleDelete(editor);
}

bool EditCtl::DoOK(bool force)
{
    const int32_t result = m_okHdl.Call(this);
    // Non-zero keeps the edit open unless force is set, as on focus loss, where the edit ends
    // whatever the handler answers.
    if (result != 0 && !force) return true;
    if (s_open) EndOpenEdit();
    return result != 0;
}

void EditCtl::LoseEditFocus()
{
    const bool force = m_forceOnFocusLoss && s_open == this;
    if (m_confirmOnFocusLoss)
        DoOK(force);
    else if (force)
        EndOpenEdit();
}

bool EditCtl::EndAnyEdit(bool callHandler)
{
    EditCtl* editor = s_open;
    if (!editor) return false;
    if (callHandler) {
        editor->m_okHdl.Call(editor);
        if (s_open != editor) return true; // the handler ended it
    }
    EndOpenEdit();
    return true;
}

void EditCtl::DestroyThisCtl()
{
    EndOpenEdit();
}

bool EditCtl::EditKeyInput(const SV::KeyEvent& event)
{
    // An ended editor exists until the timer fires; keys that reach it in that time are not taken
    // here.
    if (s_open != this) return false;
    const uint16_t code = event.GetKeyCode().GetCode();
    if (code == SV::KEY_ESCAPE) {
        // Cancel: no handler, no hide, no focus return.
        s_open = nullptr;
        s_hWnd = 0;
        ScheduleDelete(this);
        return true;
    }
    if (code == SV::KEY_RETURN) {
        DoOK(false);
        return true;
    }
    return false;
}

InPlaceEdit::InPlaceEdit(SV::Window* parent, bool confirmOnFocusLoss)
    : SV::Edit(parent), EditCtl(confirmOnFocusLoss)
{
}

void InPlaceEdit::KeyInput(const SV::KeyEvent& event)
{
    if (!EditKeyInput(event)) SV::Edit::KeyInput(event);
}

void InPlaceEdit::LoseFocus()
{
    if (GetOpenEdit() == this) LoseEditFocus();
}
