#pragma once
// In-place editors that documents open over a label or a table cell: at
// most one is open in the process. Return asks the OK handler (non-zero
// keeps the edit open), Escape cancels, focus loss ends the edit (with the
// handler when confirm-on-focus-loss is set). Ending deletes the editor, so
// editors live on the heap; an editor that ends inside one of its own
// events is deleted once that event is over.

#include "platform/sv/edit.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {
class KeyEvent;
class Window;
} // namespace SV

class EditCtl
{
public:
    explicit EditCtl(bool confirmOnFocusLoss);
    EditCtl(const EditCtl&) = default;
    EditCtl& operator=(const EditCtl&) = default;
    virtual ~EditCtl();

    virtual int32_t GetEditValue() const { return 0; }
    virtual SV::String GetEditText() const { return SV::String(); }
    virtual void HideEdit() = 0;

    // Opens the edit over position and size, all text selected, focused.
    void InitEditCtl(SV::Edit* edit, const SV::T_POINT<short>& position,
                     const SV::T_SIZE<short>& size);
    SV::Link ChangeOkHdl(const SV::Link& link);
    void SetReturnWindow(SV::Window* window) { m_returnWindow = window; }

    static bool IsAnyInEdit() { return s_open != nullptr; }
    static EditCtl* GetOpenEdit() { return s_open; }
    // False when no edit is open, else true after ending it.
    static bool EndAnyEdit(bool callHandler);
    // Deletes editors whose end was deferred (called by the event loop).
    static void DeletePending();

protected:
    static void DestroyThisCtl();
    void LoseEditFocus();
    // For the derived editor's key handling: true when the key was taken
    // (Return, Escape).
    bool EditKeyInput(const SV::KeyEvent& event);

private:
    bool DoOK(bool force);
    static void EndOpenEdit();
    static void ScheduleDelete(EditCtl* editor);

    SV::Window* m_returnWindow = nullptr;
    SV::Link m_okHdl;
    bool m_confirmOnFocusLoss;
    bool m_forceOnFocusLoss = true;

    static EditCtl* s_open;
    static uint32_t s_hWnd;
};

// A plain single-line in-place editor.
class InPlaceEdit : public SV::Edit, public EditCtl
{
public:
    InPlaceEdit(SV::Window* parent, bool confirmOnFocusLoss);
    void KeyInput(const SV::KeyEvent& event) override;
    void LoseFocus() override;
    void HideEdit() override { Hide(); }
    SV::String GetEditText() const override { return GetText(); }
};
