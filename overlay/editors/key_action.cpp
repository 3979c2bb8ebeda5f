/*
 * Carries out single cursor-key steps: each action changes the overlay through the editor and then
 * puts the screen pointer back on the part that moved. Scaling and rotation reuse the static step
 * functions of the mouse drags, so keys and mouse follow the same rules. KeyDragAction goes
 * further and drives a complete drag action, whose last point carries the state from one step to
 * the next.
 */
#include "overlay/editors/key_action.h"

#include "base/geometry/d_point.h"
#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"

#include <cmath>

using SV::T_POINT;

KeyAction::~KeyAction() = default;

void KeyMove::Execute()
{
    // The pointer keeps its offset from the centre of the bounds.
    XOutput& out = m_editor.GetXOutput();
    const T_POINT<int32_t> pointer = out.toRaw(m_editor.GetPointerDevicePos());
    // Has to be read before MoveBy, which shifts the bounds that the new pointer position is
    // computed from.
    const T_POINT<int32_t> offset = pointer - m_editor.GetBounds().Center();
    m_editor.MoveBy(m_step);
    m_editor.SetPointerDevicePos(out.toDevice(m_editor.GetBounds().Center() + offset));
}

void KeyScale::Execute()
{
    const double ratio =
        (m_flags & SCALE_KEEP_DIAGONAL) ? ScaleAction::DiagonalRatio(m_moved, m_fixed) : 0.0;
    // The point reached is not kept: m_moved stays as constructed, so the object describes one
    // step from that point.
    ScaleAction::ScaleStep(m_editor, m_moved, m_moved + m_step, m_fixed, m_flags, ratio);
    m_editor.SetPointerPos(m_handle);
}

void KeyRotate::Execute()
{
    const DPoint u(double(m_handlePoint.X()) - m_centre.X(),
                   double(m_handlePoint.Y()) - m_centre.Y());
    // w is where the handle would have been one step earlier, and the rotation runs from w to u.
    // With centre (0, 0), handle (10, 0) and step (0, 1), w is (10, -1), the sine about 0.0995 and
    // the cosine about 0.995.
    const DPoint w(u.X() - m_step.X(), u.Y() - m_step.Y());
    const double f = u.Length() * w.Length();
    if (f >= 0.1)
        RotateAction::RotateAbout(m_editor, DPoint(m_centre.X(), m_centre.Y()),
                                  (u.Y() * w.X() - w.Y() * u.X()) / f,
                                  (u.X() * w.X() + u.Y() * w.Y()) / f);
    m_editor.SetPointerPos(m_handle);
}

void KeyMoveEdge::Execute()
{
    m_editor.MoveEdgeBy(uint32_t(m_edge), m_step);
    m_editor.SetPointerPos(m_edge);
}

T_POINT<int32_t> KeyDragAction::KeyDirection(uint16_t keyCode)
{
    // The first four codes step along one axis, the other four by one unit on both.
    switch (keyCode & 0xFFF) {
    case 1024:
        return T_POINT<int32_t>(0, 1);
    case 1025:
        return T_POINT<int32_t>(0, -1);
    case 1026:
        return T_POINT<int32_t>(-1, 0);
    case 1027:
        return T_POINT<int32_t>(1, 0);
    case 1028:
        return T_POINT<int32_t>(-1, -1);
    case 1029:
        return T_POINT<int32_t>(-1, 1);
    case 1030:
        return T_POINT<int32_t>(1, -1);
    case 1031:
        return T_POINT<int32_t>(1, 1);
    default:
        return T_POINT<int32_t>(0, 0);
    }
}

// The action must not be null: the base class takes the editor from it before m_action is set.
KeyDragAction::KeyDragAction(DragAction* action, const T_POINT<int32_t>& step)
    : KeyAction(action->GetEditor()), m_action(action), m_step(step)
{
}

KeyDragAction::KeyDragAction(DragAction* action, short keyCode, short count)
    : KeyAction(action->GetEditor()), m_action(action)
{
    const T_POINT<int32_t> d = KeyDirection(uint16_t(keyCode));
    // Code 1028 with a count of 5 gives (-5, -5). An unknown key gives a zero step, which drags to
    // the last point again.
    m_step = T_POINT<int32_t>(d.X() * count, d.Y() * count);
}

KeyDragAction::~KeyDragAction() = default;

uint16_t KeyDragAction::Id() const
{
    return m_action->Id();
}

void KeyDragAction::Execute()
{
    m_action->drag(m_action->GetLastPoint() + m_step);
    // Read again after the drag, because a constrained action may have recorded another point than
    // the one requested.
    m_editor.SetPointerDevicePos(m_editor.GetXOutput().toDevice(m_action->GetLastPoint()));
}
