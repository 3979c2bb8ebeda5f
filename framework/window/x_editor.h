#pragma once
// Base of an editor that works inside a document window: the overlay editors
// and the click editor. The window holds at most one editor and ends it
// (keeping or dropping the edit) when another takes over or the window goes.

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {
class Window;
}

class XEditor : public SV::LinkHdl
{
public:
    XEditor() = default;
    XEditor(const XEditor&) = delete;
    XEditor& operator=(const XEditor&) = delete;
    virtual ~XEditor();

    virtual uint16_t Id() const { return 0; }
    // The editor's payload (what it edits); null in the base.
    virtual const void* GetData() const { return nullptr; }
    virtual bool SetData(const void*) { return false; }
    virtual void Draw(const SV::T_RECTANGLE<short>&) {}
    // Ends editing; `keep`: the edit is kept (saved as a command). Returns
    // whether the editor ended.
    virtual bool End(bool keep);
    // The editor's panel window, null without one.
    virtual SV::Window* GetPanel() const { return nullptr; }
    // What the status bar says while the editor runs, empty for nothing.
    // The base says how an overlay's editing ends: Return (or the right
    // button) keeps it, Escape drops it.
    virtual SV::String GetHint() const;
    // Whether a double click in the window ends the editing and keeps it,
    // as Return does.
    virtual bool EndsOnDoubleClick() const { return true; }
    // Whether the edit is kept back until the editor ends (then it enters
    // the undo buffer as one command), so that undo and redo wait for the
    // end; false for an editor each of whose clicks is a command of its own,
    // in the buffer at once and undoable while the editor goes on.
    virtual bool HoldsEdit() const { return true; }

    void SetMouseId(uint16_t id) { m_mouseId = id; }
    uint16_t GetMouseId() const { return m_mouseId; }

private:
    uint16_t m_mouseId = 0;
};
