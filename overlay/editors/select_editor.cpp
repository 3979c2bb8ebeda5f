/*
 * Runs one selection drag from button press to the event that reports the band. SelectMouseLeft
 * places and collapses the band, creates the drag action and links the mouse; from then on the
 * base class handles the movement. Release or cancel arrives in DragSelectUp or DragSelectCancel,
 * and both finish through End, which saves if asked, detaches the editor from its window and
 * deletes it. No member may be touched after End has succeeded.
 */
#include "overlay/editors/select_editor.h"

#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
#include "overlay/shapes/select_area.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;

SelectEditor::SelectEditor(XOutput& output, const OverlayPtr& area) : XOverlayEditor(output, area)
{
    SetOptions(0x1000, true);
}

SelectEditor::~SelectEditor() = default;

void SelectEditor::LinkMouse()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayMouse(XMouseAction(LINK(this, SelectEditor, SelectMouseLeft),
                                              LINK(this, XOverlayEditor, OverlayMouseRight),
                                              LINK(this, XOverlayEditor, OverlayMouseMove)));
}

void SelectEditor::LinkDragMouse(XMouse* mouse)
{
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, SelectEditor, DragSelectUp),
                       LINK(this, SelectEditor, DragSelectCancel));
}

void SelectEditor::LeftDown(XMouse* mouse)
{
    // MoveBy takes an offset, so the band lands on the pointer only if its origin was at zero
    // before.
    MoveBy(m_output->toRaw(mouse->GetPoint()));
    DeleteDragAction();
    m_drag = GetDragAction(mouse->GetPoint());
}

DragAction* SelectEditor::GetDragAction(const T_POINT<short>& point)
{
    const T_POINT<int32_t> raw = m_output->toRaw(point);
    ScaleBy(1.0, 1.0, true, true);
    DeleteKeyAction();
    m_key = new KeyAction(*this);
    // The press point is the reference as well as the start, and the band opens by its right and
    // bottom sides.
    return new ScaleAction(*this, raw, SCALE_RIGHT_SIDE | SCALE_BOTTOM_SIDE, raw);
}

int32_t SelectEditor::SelectMouseLeft(XMouse* mouse)
{
    LeftDown(mouse);
    if (!m_drag) return 1;
    SetPointerDevicePos(m_output->toDevice(m_drag->GetLastPoint()));
    m_dragMouse = mouse;
    LinkDragMouse(mouse);
    mouse->Capture(nullptr);
    return 1;
}

void SelectEditor::StartDown(XMouse* mouse)
{
    SelectMouseLeft(mouse);
}

int32_t SelectEditor::DragSelectUp(XMouse* mouse)
{
    mouse->UnlinkDraging();
    // Cleared before End runs, so that End does not unlink the same mouse a second time.
    m_dragMouse = nullptr;
    // The modifier keys must be in the area before End, because SaveData sends the area with the
    // event.
    if (auto* area = dynamic_cast<SelectArea*>(m_work.get()))
        area->SetModifier(uint16_t(mouse->GetModifier() & 0x7000));
    End(true);
    return 1;
}

int32_t SelectEditor::DragSelectCancel(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    End(false);
    return 1;
}

bool SelectEditor::SaveData()
{
    auto* area = dynamic_cast<SelectArea*>(m_work.get());
    if (!area) return false;
    const T_RECTANGLE<int32_t> r = area->GetSelRect(true);
    // The raw size of 5 x 5 device pixels, at least one unit each way.
    const SV::T_SIZE<int32_t> t = m_output->toRaw(SV::T_SIZE<short>(5, 5));
    const int32_t tw = std::max<int32_t>(1, std::abs(t.Width()));
    const int32_t th = std::max<int32_t>(1, std::abs(t.Height()));
    Hide();
    // Both edges belong to the band, hence the + 1; 64 bits keep the difference from overflowing.
    const int64_t w = int64_t(r.Right()) - r.Left() + 1;
    const int64_t h = int64_t(r.Bottom()) - r.Top() + 1;
    // Both sides must be within the tolerance; a band 1 unit wide but very tall still selects by
    // rectangle. For a click with tw = 5, a band from 10 to 13 has w = 4 and cx = 11, and the new
    // one runs from 11 to 15.
    if (w <= tw && h <= th) {
        // A click: a band of the tolerance's size at the centre of the tiny one.
        const int32_t cx = int32_t((int64_t(r.Left()) + r.Right()) / 2);
        const int32_t cy = int32_t((int64_t(r.Top()) + r.Bottom()) / 2);
        area->SetRectangle(T_RECTANGLE<int32_t>(cx, cy, cx + tw - 1, cy + th - 1));
        Notify(m_work, OVREVT_SELECT_AT_POINT, 0);
    } else {
        Notify(m_work, OVREVT_SELECT_IN_RECT, 0);
    }
    return true;
}

bool SelectEditor::End(bool save)
{
    // Stops a nested call, for instance from a receiver of the events sent below, from deleting
    // the editor twice. A failed save clears the flag again, so that End can be repeated.
    if (m_ending) return false;
    m_ending = true;
    if (save && !SaveData()) {
        m_ending = false;
        return false;
    }
    Hide();
    if (m_dragMouse && m_dragMouse->IsDragging()) m_dragMouse->UnlinkDraging();
    m_dragMouse = nullptr;
    XDocWin* window = m_docWin;
    if (window && window->GetXEditor() == this) window->SetXEditor(nullptr);
    // Goes out before the deletion, as it carries the pointer to this editor.
    Notify(OverlayPtr(), OVREVT_EDITOR_END, reinterpret_cast<intptr_t>(this));
    delete this;
    return true;
}
