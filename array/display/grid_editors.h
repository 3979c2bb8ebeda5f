#pragma once
// The editors of the array overlays and the array editing actions: the
// field-matrix editor with its movable rotation centre (rotation mode), the
// frame editor (a new frame drawn in two drags, row and column lines pulled
// into place), the lattice and spotting editors taking new descriptions
// from the module's dialogs, the alignment editor, and the spot editor
// whose four handles change the spot's diameter by mouse and by key.
//
// Decisions kept in this file:
// - Descriptions go to and come from the dialogs in display orientation:
//   the outline's orientation composed with the display's (TurnForDisplay).
// - A new frame is drawn in two drags: the first from corner 0 to corner 1,
//   the second moves corner 2 with corner 3 completing the parallelogram;
//   between the two the pointer is free (the mouse is not captured).

#include "array/display/grid_entry_editor.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"

#include <cstdint>

class FieldMatrixInfo;
class FieldMatrixOverlay;
class GridDot;
class GridAlignOverlay;
class GridDotOverlay;
class GridFrameOverlay;
class GridLatticeOverlay;
class GridMatrixInfo;
class GridSpottingOverlay;
class SpottingMatrixInfo;

// The operation in which a description is shown: the outline's rotation
// operation r composed with the display operation a,
// (r + (r odd ? 8 - a : a)) mod 8; the inverse (back) exchanges 2 and 6.
short DisplayRotOp(short outline, short display, bool back);

class FieldMatrixEditor : public GridEntryEditor
{
public:
    using LPoint = SV::T_POINT<int32_t>;

    // The rotation centre starts at the centre of the bounds (their top-left
    // when empty).
    FieldMatrixEditor(XOutput& output, const OverlayPtr& overlay);
    ~FieldMatrixEditor() override;

    uint16_t Id() const override { return 4499; }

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
    // The overlay edited from now on: shared as the working copy, its bounds
    // recomputed and taken by the editor.
    void SetEditedOverlay(const OverlayPtr& overlay);

protected:
    // The display operation of a description shown for the outline; an
    // outline of no recognised orientation (-1) enters the formula as it is.
    short DescriptionRotOp(bool back) const;

    LPoint m_centre;
};

class GridFrameEditor : public FieldMatrixEditor
{
public:
    GridFrameEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridFrameEditor() override;

    uint16_t Id() const override { return 4500; }
    // A copy of the frame's description in display orientation (owned by
    // the editor); the last copy when the frame has none.
    void* GetData() override;
    // A FieldMatrixInfo from a dialog (display orientation): false when null
    // or equal to the frame's; properties it leaves undefined are taken
    // from the frame's description. While a new frame is drawn it serves
    // the preview only; otherwise the frame lays out its fields with it.
    bool SetData(void* data) override;
    // Drawing a new frame (mode 2): the first press puts the frame under the
    // pointer and moves corner 1, the next moves corner 2.
    void LeftDown(XMouse* mouse) override;
    void LinkDragMouse(XMouse* mouse) override;
    SV::Link GetDragUpLink() override;
    // Edge mode: a row or column line under the pointer is moved.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void SetPointer(XMouse* mouse) override;
    // What the user does next: while a new frame is drawn, where its
    // corners go (the outer cell boundary, half a spacing outside the
    // outermost spot centres) for the drag that is due; afterwards what
    // the drags move.
    SV::String GetHint() const override;

    int32_t FrameDragMouseUp(XMouse* mouse);

    // The row (column) line within the raw tolerance of a raw point, by the
    // editor's copy of the description; -1 for none.
    short FindRowLine(const LPoint& point, double tolerance) const;
    short FindColLine(const LPoint& point, double tolerance) const;
    // The row line (unless bit 15 is set) and the column line moved so that
    // they pass through the point.
    void PlaceGridLine(short row, short col, const LPoint& point, short third);

    GridFrameOverlay* GetFrameOverlay() const;
    const std::shared_ptr<FieldMatrixInfo>& GetInfoCopy() const { return m_copy; }

private:
    short FindLine(bool row, const LPoint& point, double tolerance) const;
    // The lines within 5 device pixels of a device point.
    void LinesAt(const SV::T_POINT<short>& point, short& row, short& col) const;
    // The status line follows the drawing from one drag to the next.
    void ShowHint() const;

    std::shared_ptr<FieldMatrixInfo> m_copy;
    // The left side of a new frame is down; its bottom-right corner is due.
    bool m_sideDrawn = false;
};

class GridLatticeEditor : public FieldMatrixEditor
{
public:
    // The lattice's common description is applied at once.
    GridLatticeEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridLatticeEditor() override;

    uint16_t Id() const override { return 4501; }
    void* GetData() override;
    bool SetData(void* data) override;
    GridLatticeOverlay* GetLatticeOverlay() const;

private:
    std::shared_ptr<FieldMatrixInfo> m_copy;
};

class GridSpottingEditor : public FieldMatrixEditor
{
public:
    GridSpottingEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridSpottingEditor() override;

    uint16_t Id() const override { return 4502; }
    void* GetData() override;
    // As the lattice's; the copy's local settings are cleared first.
    bool SetData(void* data) override;
    // A drag action of id 10 (one carrying a single spot) gets the move
    // handler that redraws only the spot's rectangle.
    void LinkDragMouse(XMouse* mouse) override;
    int32_t SpotDragMouseMove(XMouse* mouse);
    GridSpottingOverlay* GetSpottingOverlay() const;

private:
    std::shared_ptr<SpottingMatrixInfo> m_copy;
};

class GridAlignEditor : public FieldMatrixEditor
{
public:
    using FieldMatrixEditor::FieldMatrixEditor;
    ~GridAlignEditor() override;

    uint16_t Id() const override { return 4504; }
    void LinkDragMouse(XMouse* mouse) override;
    // The move handler of LinkDragMouse: an action of id 10 repaints the
    // rectangle of its spot and redraws the overlay; others the framework's.
    int32_t SpotDragMouseMove(XMouse* mouse);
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

// Moves a row line, a column line or both (at their crossing) of a frame;
// an index with bit 15 set stands for no line.
class MoveGridLine : public DragAction
{
public:
    MoveGridLine(GridFrameEditor& editor, const SV::T_POINT<int32_t>& point, short row, short col);
    uint16_t Id() const override { return 0; }
    void drag(const SV::T_POINT<int32_t>& point) override;
    short GetRowLine() const { return m_row; }
    short GetColLine() const { return m_col; }

private:
    GridFrameEditor& m_frameEditor;
    short m_row;
    short m_col;
    short m_third = 0;
};

// Base of the drag actions that carry one spot (id 10): while one of them
// drags, the spotting and alignment editors repaint only that spot's
// rectangle before drawing the overlay again.
class SpotDragAction : public DragAction
{
public:
    SpotDragAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, GridDot* dot)
        : DragAction(editor, start), m_dot(dot)
    {
    }
    uint16_t Id() const override { return 10; }
    GridDot* GetDot() const { return m_dot; }

protected:
    GridDot* m_dot;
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
