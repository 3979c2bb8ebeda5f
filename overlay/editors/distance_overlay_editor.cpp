/*
 * Edits a distance overlay through its working copy and exchanges values with callers as a record.
 * GetData fills that record from the working copy, and SetData writes the flagged fields back.
 * Dragging is left to the base editor except during creation.
 */
#include "overlay/editors/distance_overlay_editor.h"

#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"
#include "overlay/shapes/distance_overlay.h"

DistanceOverlayEditor::DistanceOverlayEditor(XOutput& output, const OverlayPtr& overlay,
                                             uint16_t id)
    : XEditorWithHandles(output, overlay), m_id(id)
{
    SetOptions(0x0017, true);
}

DistanceOverlayEditor::~DistanceOverlayEditor() = default;

const void* DistanceOverlayEditor::GetData() const
{
    // Callers get a pointer to this member, so the next GetData or SetData overwrites what they
    // hold.
    m_record = DistanceRecord();
    if (const auto* d = dynamic_cast<const DistanceOverlay*>(m_work.get())) {
        m_record.flags = 15;
        m_record.distance = d->GetDistance();
        m_record.unit = d->GetUnit();
        m_record.name = d->GetName();
        m_record.number = d->GetNumber();
    }
    return &m_record;
}

bool DistanceOverlayEditor::SetData(const void* data)
{
    if (!data) return false;
    m_record = *static_cast<const DistanceRecord*>(data);
    if (auto* d = dynamic_cast<DistanceOverlay*>(m_work.get())) {
        // Flags of 6 change unit and name but keep the number; the distance is not written back.
        if (m_record.flags & 0x2) d->SetUnit(m_record.unit);
        if (m_record.flags & 0x4) d->SetName(m_record.name);
        if (m_record.flags & 0x8) d->SetNumber(m_record.number);
    }
    return true;
}

void DistanceOverlayEditor::Show()
{
    XEditorWithHandles::Show();
    InitBounds(); // drawing the text changes the extension
}

DragAction* DistanceOverlayEditor::GetDragAction(const SV::T_POINT<short>& point)
{
    // Edge 1 follows the pointer while a new distance is dragged out.
    if (m_mode == OVREDIT_CREATE_DRAG) return new MoveEdgeAction(*this, m_output->toRaw(point), 1);
    return XEditorWithHandles::GetDragAction(point);
}
