#include "array/display/grid_editors.h"

#include "array/display/array_overlays.h"
#include "gui/x_output.h"

#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

T_POINT<int32_t> CentreOf(const T_RECTANGLE<int32_t>& r)
{
    if (r.IsEmpty()) return r.TopLeft();
    return T_POINT<int32_t>(int32_t((int64_t(r.Left()) + r.Right()) / 2),
                            int32_t((int64_t(r.Top()) + r.Bottom()) / 2));
}

} // namespace

// ------------------------------------------------------- FieldMatrixEditor

FieldMatrixEditor::FieldMatrixEditor(XOutput& output, const OverlayPtr& overlay)
    : GridEntryEditor(output, overlay), m_centre(CentreOf(m_bounds))
{
}

FieldMatrixEditor::~FieldMatrixEditor() = default;

FieldMatrixOverlay* FieldMatrixEditor::GetFieldMatrixOverlay() const
{
    return dynamic_cast<FieldMatrixOverlay*>(GetWorkingCopy().get());
}

void FieldMatrixEditor::InitBounds()
{
    const bool atCentre = m_centre == CentreOf(m_bounds);
    GridEntryEditor::InitBounds();
    if (!atCentre && !m_bounds.IsEmpty() && m_bounds.IsInside(m_centre)) return;
    m_centre = CentreOf(m_bounds);
}

bool FieldMatrixEditor::SetupHandles()
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::SetupHandles();
    allocHandlePos(8);
    for (uint32_t k = 0; k < 4; ++k) {
        const LPoint a = GetEdge(k);
        const LPoint b = GetEdge((k + 1) % 4);
        m_handles[2 * k] = m_output->toDevice(a);
        m_handles[2 * k + 1] = m_output->toDevice(
            LPoint(int32_t((int64_t(a.X()) + b.X()) / 2), int32_t((int64_t(a.Y()) + b.Y()) / 2)));
    }
    return true;
}

DragAction* FieldMatrixEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::GetDragAction(point);
    const T_POINT<short> c = m_output->toDevice(m_centre);
    if (std::abs(point.X() - c.X()) <= 5 && std::abs(point.Y() - c.Y()) <= 5)
        return new MoveRotationCenterAction(*this, m_centre);
    const int h = GetHandleIndex(point);
    if (h < 0) return XOverlayEditor::GetDragAction(point);
    if (h % 2 != 0) return new RotateAction(*this, m_output->toRaw(point), m_centre);
    const uint32_t k = uint32_t(h / 2);
    return new RotateAction(*this, GetEdge(k), GetEdge((k + 2) % 4));
}

KeyAction* FieldMatrixEditor::GetKeyAction(const LPoint& step)
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::GetKeyAction(step);
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h < 0) return XOverlayEditor::GetKeyAction(step);
    if (h % 2 != 0)
        return new KeyRotate(*this, CentreOf(m_bounds), m_output->toRaw(m_handles[size_t(h)]), step,
                             h);
    const uint32_t k = uint32_t(h / 2);
    return new KeyRotate(*this, GetEdge((k + 2) % 4), GetEdge(k), step, h);
}

GridAlignEditor::~GridAlignEditor() = default;

// ----------------------------------------------------------- GridDotEditor

GridDotEditor::GridDotEditor(XOutput& output, const OverlayPtr& overlay)
    : GridAlignEditor(output, overlay)
{
}

GridDotEditor::~GridDotEditor() = default;

GridDotOverlay* GridDotEditor::GetDotOverlay() const
{
    return dynamic_cast<GridDotOverlay*>(GetWorkingCopy().get());
}

bool GridDotEditor::SetupHandles()
{
    T_RECTANGLE<short> d = m_output->toDevice(m_bounds);
    const bool empty = d.IsEmpty();
    if (!empty) d.Justify();
    auto margin = [empty](int w) -> short {
        if (empty) return 16;
        return short(w < 32 ? (32 - w) / 2 : 0);
    };
    const short a = margin(empty ? 0 : d.GetWidth());
    const short b = margin(empty ? 0 : d.GetHeight());
    const short l = short(d.Left() - a);
    const short t = short(d.Top() - b);
    const short r = short((empty ? d.Left() : d.Right()) + a);
    const short btm = short((empty ? d.Top() : d.Bottom()) + b);
    allocHandlePos(4);
    m_handles[0] = T_POINT<short>(r, t);
    m_handles[1] = T_POINT<short>(l, t);
    m_handles[2] = T_POINT<short>(l, btm);
    m_handles[3] = T_POINT<short>(r, btm);
    return true;
}

void GridDotEditor::HandleCorners(int handle, LPoint& dragged, LPoint& fixed) const
{
    const T_RECTANGLE<int32_t>& b = m_bounds;
    const int32_t l = b.Left();
    const int32_t t = b.Top();
    const int32_t r = b.IsEmpty() ? l : b.Right();
    const int32_t btm = b.IsEmpty() ? t : b.Bottom();
    switch (HandleDirection(handle)) {
    case 0:
        dragged = LPoint(r, t), fixed = LPoint(l, btm);
        break;
    case 1:
        dragged = LPoint(l, t), fixed = LPoint(r, btm);
        break;
    case 2:
        dragged = LPoint(l, btm), fixed = LPoint(r, t);
        break;
    default:
        dragged = LPoint(r, btm), fixed = LPoint(l, t);
        break;
    }
}

DragAction* GridDotEditor::GetDragAction(const T_POINT<short>& point)
{
    const int h = GetHandleIndex(point);
    if (h < 0) return XOverlayEditor::GetDragAction(point);
    GridDotOverlay* dot = GetDotOverlay();
    if (!dot) return nullptr;
    LPoint dragged, fixed;
    HandleCorners(h, dragged, fixed);
    return new DotDiameterAction(*this, dot, dragged, fixed);
}

KeyAction* GridDotEditor::GetKeyAction(const LPoint& step)
{
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h < 0) return XOverlayEditor::GetKeyAction(step);
    LPoint dragged, fixed;
    HandleCorners(h, dragged, fixed);
    return new KeyDotDiameter(*this, GetDotOverlay(), fixed, dragged, step, h);
}

// ----------------------------------------------------------------- actions

MoveRotationCenterAction::MoveRotationCenterAction(FieldMatrixEditor& editor,
                                                   const T_POINT<int32_t>& point)
    : DragAction(editor, point), m_matrixEditor(editor)
{
}

void MoveRotationCenterAction::drag(const T_POINT<int32_t>& point)
{
    m_matrixEditor.SetRotationCenter(point);
    DragAction::drag(point);
}

DotDiameterAction::DotDiameterAction(GridDotEditor& editor, GridDotOverlay* overlay,
                                     const T_POINT<int32_t>& dragged, const T_POINT<int32_t>& fixed)
    : DragAction(editor, dragged), m_fixed(fixed), m_overlay(overlay)
{
}

void DotDiameterAction::drag(const T_POINT<int32_t>& point)
{
    const T_POINT<int32_t> corner = GridEditGeometry::DiagonalCorner(m_fixed, point);
    if (m_overlay && m_overlay->GetDot())
        m_overlay->SetDiameter(GridEditGeometry::CornerDiameter(m_fixed, corner));
    m_editor.InitBounds();
    DragAction::drag(corner);
}

KeyDotDiameter::KeyDotDiameter(GridDotEditor& editor, GridDotOverlay* overlay,
                               const T_POINT<int32_t>& fixed, const T_POINT<int32_t>& moved,
                               const T_POINT<int32_t>& step, int32_t handle)
    : KeyAction(editor), m_overlay(overlay), m_fixed(fixed), m_moved(moved), m_step(step),
      m_handle(handle)
{
}

void KeyDotDiameter::Execute()
{
    const T_POINT<int32_t> corner = GridEditGeometry::KeyDiagonalCorner(m_fixed, m_moved + m_step);
    if (m_overlay && m_overlay->GetDot())
        m_overlay->SetDiameter(GridEditGeometry::CornerDiameter(m_fixed, corner));
    m_editor.InitBounds();
    m_editor.SetPointerPos(m_handle);
}
