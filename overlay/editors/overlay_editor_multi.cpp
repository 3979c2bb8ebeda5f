/*
 * Edits several overlays as one. Each scalable overlay of the given list is cloned; moves,
 * scalings and transforms run on the clones, and saving hands originals and clones together to a
 * list command. m_editedList and m_workList run in parallel: entry i of the second is the clone of
 * entry i of the first. The box around the clones serves the hit test and the handles inherited
 * from XScaleableEditor, so it has to be brought up to date whenever the clones change their
 * geometry.
 */
#include "overlay/editors/overlay_editor.h"

#include "base/geometry/lin_x_form.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_output.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/core/overlay_local.h"
#include "overlay/editors/key_action.h"

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

using LRect = T_RECTANGLE<int32_t>;
using DRect = T_RECTANGLE<short>;
using ovrlocal::kEmpty;

} // namespace

XMultiEditor::XMultiEditor(XOutput& output) : XScaleableEditor(output, OverlayPtr())
{
    SetOptions(OVREDITOR_ROTATE, true);
}

XMultiEditor::XMultiEditor(XOutput& output, const OverlayVector& overlays) : XMultiEditor(output)
{
    for (const OverlayPtr& o : overlays) {
        if (!o || !o->HasAllOvrFlags(OVRFLAG_SCALE)) continue;
        OverlayPtr copy = o->clone(true);
        if (!copy) continue;
        // Both lists grow together or not at all: an overlay that is null, lacks OVRFLAG_SCALE or
        // yields no clone is skipped before this point, which keeps the pairing by index.
        m_editedList.push_back(o);
        m_workList.push_back(copy);
    }
    UniteBounds();
}

XMultiEditor::~XMultiEditor() = default;

// Rebuilds both rectangles from scratch, because a union can only grow and would keep the old
// extent after the clones shrink. Without clones both stay empty.
void XMultiEditor::UniteBounds()
{
    m_bounds = LRect(0, 0, kEmpty, kEmpty);
    m_extension = LRect(0, 0, kEmpty, kEmpty);
    for (const OverlayPtr& w : m_workList) {
        m_bounds.Union(w->GetBounds(false));
        m_extension.Union(w->GetExtension());
    }
}

void XMultiEditor::InitBounds()
{
    UniteBounds();
}

void XMultiEditor::MoveBy(const T_POINT<int32_t>& delta)
{
    for (const OverlayPtr& w : m_workList)
        w->MoveBy(delta);
    // A shift moves the union by the same amount, so the clones need not be asked again. Scaling
    // and transforming can change which clone forms an edge, so those reunite the boxes.
    m_bounds.Move(delta.X(), delta.Y());
    m_extension.Move(delta.X(), delta.Y());
}

void XMultiEditor::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    for (const OverlayPtr& w : m_workList)
        w->ScaleBy(x, y, xZero, yZero);
    UniteBounds();
}

void XMultiEditor::Transform(const LinXForm& xform)
{
    for (const OverlayPtr& w : m_workList)
        w->Transform(xform);
    UniteBounds();
}

void XMultiEditor::StateSet(uint32_t bits, bool on)
{
    for (const OverlayPtr& w : m_workList)
        w->StateSet(bits, on);
}

bool XMultiEditor::Start(const EventLink& link, OvrEditMode mode)
{
    if (m_workList.empty()) return false;
    if (mode != OVREDIT_CREATE_DRAG) m_handlesVisible = true;
    if (!XOverlayEditor::Start(link, mode)) return false;
    NotifyList(&m_workList, OVREVT_LABEL_FONT, reinterpret_cast<intptr_t>(this));
    return true;
}

// Tests the common box, so a spot in the gap between two overlays counts as a hit too.
bool XMultiEditor::IsHit(const DRect& rect) const
{
    DRect d = m_output->toDevice(m_bounds);
    if (d.IsEmpty()) return false;
    d.Justify();
    return rect.IsOver(d);
}

void XMultiEditor::DrawOverlays()
{
    for (const OverlayPtr& w : m_workList) {
        SV::Pen pen;
        SV::Font font;
        w->ChangePenAndColor(w->GetState(), pen, font, *m_output);
        w->Draw(*m_output);
    }
}

void XMultiEditor::NextEditMode()
{
    XEditorWithHandles::NextEditMode();
}

void XMultiEditor::LinkKey()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayKey(XKeyAction(LINK(this, XOverlayEditor, OverlayKeyCmd),
                                          LINK(this, XMultiEditor, MultiOverlayKeyMove),
                                          LINK(this, XOverlayEditor, OverlayKeyCmd)));
}

int32_t XMultiEditor::MultiOverlayKeyMove(XKey* key)
{
    // Keys are ignored during a mouse drag, since both would change the same clones.
    if (m_drag) return 1;
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0xFFF;
    const T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl), true);
    return 1;
}

bool XMultiEditor::SaveData()
{
    XData* data = m_docWin ? m_docWin->GetXData() : nullptr;
    if (!data || m_workList.empty()) return false;
    if (m_creating) {
        CreateOvrlistCommand command(*data, m_editedList, m_workList, m_endLink);
        return command.Do();
    }
    ChangeOvrlistCommand command(*data, m_editedList, m_workList, m_endLink);
    return command.Do();
}
