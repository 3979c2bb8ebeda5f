#pragma once
// What the editors of array overlays share: the editor base GridEntryEditor
// (rotation, edge editing and drawing as foreground on top of the scaleable
// editor, and the description exchange with the module's dialogs), the
// visitor that finds the spot a spot overlay shows, and the geometry of the
// array editing actions (spot diameter by mouse and key, the fraction at
// which a grid line passes through a point), which the actions apply to
// their overlays.
//
// Decisions kept in this file:
// - GetSelectedDotVisitor keeps the first selected spot of the walk; later
//   spotting matrices are not scanned once it has one, so a selection
//   across blocks shows its first spot.
// - EditDrawVisitor draws with the pen the editor set (its feedback pen);
//   a field counts as drawn once with what its child drew.

#include "array/display/draw_grid_visitor.h"
#include "array/grid/grid_visitor.h"
#include "overlay/editors/overlay_editor.h"

#include <cstdint>

class EdgeForm;
class GridDot;

// The selected part of a grid being edited, every point mapped through the
// overlay's outline: field outlines from the drawing level down, the
// selected spots (at level 3 and below only those) by zoom.
class EditDrawVisitor : public DrawGridVisitor
{
public:
    // As the grid drawing at the level, active, no draw or visit flags.
    EditDrawVisitor(XOutput& output, short level, const EdgeForm& form);
    ~EditDrawVisitor() override;

    int32_t VisitField(const GridField& field) override;
    // Only a selected matrix, and only its fields visible through the form.
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;
    int32_t VisitDot(const GridDot& dot) override;

private:
    const EdgeForm& m_form;
};

class GridEntryEditor : public XScaleableEditor
{
public:
    GridEntryEditor(XOutput& output, const OverlayPtr& overlay);
    ~GridEntryEditor() override;

    // The editor's description is changed through the overloads below; the
    // base's read-only pair stays callable beside them.
    using XScaleableEditor::GetData;
    using XScaleableEditor::SetData;
    // A description for the edited overlay from a dialog; false here.
    virtual bool SetData(void* data);
    // A description of the edited overlay for a dialog, owned by the editor
    // (by its overlay for the template editor) until the next call; null
    // here.
    virtual void* GetData();
};

class GetSelectedDotVisitor : public GridVisitor
{
public:
    explicit GetSelectedDotVisitor(GridDot** dot) : m_dot(dot) {}
    // Only selected fields are entered.
    int32_t VisitField(GridField& field) override;
    // The first selected spot in storage order; 1 once one is found.
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;

private:
    GridDot** m_dot;
    bool m_found = false;
};

// The geometry of the array editing actions, on raw image points.
namespace GridEditGeometry {

using LPoint = SV::T_POINT<int32_t>;

// The corner dragged to p that keeps a square spot outline on the diagonal
// through the fixed corner f: the larger of the two displacements decides,
// ties going to the vertical one.
LPoint DiagonalCorner(const LPoint& fixed, const LPoint& point);
// The same for a corner moved by a key step: ties go to the horizontal
// displacement.
LPoint KeyDiagonalCorner(const LPoint& fixed, const LPoint& moved);
// The corner-to-corner distance rounded down after adding 0.5, as a spot
// diameter.
short CornerDiameter(const LPoint& fixed, const LPoint& corner);

// The fraction t in (0, 1) at which the row line from c0 + t(c1 - c0) to
// c3 + t(c2 - c3) (row true) or the column line from c0 + t(c3 - c0) to
// c1 + t(c2 - c1) passes through p, for the outline corners c (top-left,
// bottom-left, bottom-right, top-right); false when there is none inside.
bool GridLineFraction(const SV::T_POINT<double> corners[4], const SV::T_POINT<double>& point,
                      bool row, double& t);

} // namespace GridEditGeometry
