#pragma once
// The editors of the array overlays and the array editing actions: the
// field-matrix editor with its movable rotation centre (rotation mode), the
// alignment editor, and the spot editor whose four handles change the
// spot's diameter by mouse and by key.

#include "array/display/grid_entry_editor.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"

#include <cstdint>

class FieldMatrixOverlay;
class GridAlignOverlay;
class GridDotOverlay;

class FieldMatrixEditor : public GridEntryEditor
{
public:
    using LPoint = SV::T_POINT<int32_t>;

    // The rotation centre starts at the centre of the bounds (their top-left
    // when empty).
    FieldMatrixEditor(XOutput& output, const OverlayPtr& overlay);
    ~FieldMatrixEditor() override;

    // A centre the user moved stays while it lies inside the new bounds;
    // otherwise it follows their centre.
    void InitBounds() override;
    // Rotation mode: the centre within 5 device pixels moves the centre, a
    // side handle turns about it, a corner handle about the opposite corner.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // Rotation mode: keys turn a side handle about the bounds' centre, a
    // corner handle about the opposite corner.
    KeyAction* GetKeyAction(const LPoint& step) override;
    // Rotation mode: corners on the even, side middles on the odd handles.
    bool SetupHandles() override;

    const LPoint& GetRotationCenter() const { return m_centre; }
    void SetRotationCenter(const LPoint& centre) { m_centre = centre; }
    FieldMatrixOverlay* GetFieldMatrixOverlay() const;

protected:
    LPoint m_centre;
};

class GridAlignEditor : public FieldMatrixEditor
{
public:
    using FieldMatrixEditor::FieldMatrixEditor;
    ~GridAlignEditor() override;
};

class GridDotEditor : public GridAlignEditor
{
public:
    GridDotEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridDotEditor() override;

    // Four handles at the corners of the device bounds, pushed out to a
    // 32-pixel square around a small spot.
    bool SetupHandles() override;
    // On a handle the spot's diameter (null when the edited overlay is no
    // spot overlay); elsewhere moving.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // With the pointer on a handle the diameter by key.
    KeyAction* GetKeyAction(const LPoint& step) override;

    GridDotOverlay* GetDotOverlay() const;
    // The dragged and the fixed raw corner of a handle, by the display's
    // orientation.
    void HandleCorners(int handle, LPoint& dragged, LPoint& fixed) const;
};

// Moves the rotation centre of a field-matrix editor.
class MoveRotationCenterAction : public DragAction
{
public:
    MoveRotationCenterAction(FieldMatrixEditor& editor, const SV::T_POINT<int32_t>& point);
    uint16_t Id() const override { return 9; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    FieldMatrixEditor& m_matrixEditor;
};

// A spot's diameter from a corner dragged along the diagonal through the
// fixed corner.
class DotDiameterAction : public DragAction
{
public:
    DotDiameterAction(GridDotEditor& editor, GridDotOverlay* overlay,
                      const SV::T_POINT<int32_t>& dragged, const SV::T_POINT<int32_t>& fixed);
    uint16_t Id() const override { return 2; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    SV::T_POINT<int32_t> m_fixed;
    GridDotOverlay* m_overlay;
};

// The same by a key step; the pointer goes back onto the handle.
class KeyDotDiameter : public KeyAction
{
public:
    KeyDotDiameter(GridDotEditor& editor, GridDotOverlay* overlay,
                   const SV::T_POINT<int32_t>& fixed, const SV::T_POINT<int32_t>& moved,
                   const SV::T_POINT<int32_t>& step, int32_t handle);
    uint16_t Id() const override { return 2; }
    void Execute() override;

private:
    GridDotOverlay* m_overlay;
    SV::T_POINT<int32_t> m_fixed;
    SV::T_POINT<int32_t> m_moved;
    SV::T_POINT<int32_t> m_step;
    int32_t m_handle;
};
