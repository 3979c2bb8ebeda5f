#pragma once
// Editors of the region shapes with a local background: the rectangle and
// the ellipse are scaled and rotated with handles around their bounds; the
// point region is only moved; regions of interest turn and scale by their
// corners.

#include "base/geometry/d_point.h"
#include "overlay/editors/overlay_editor.h"

#include <vector>

class RectangleEditor : public XScaleableEditor
{
public:
    RectangleEditor(XOutput& output, const OverlayPtr& overlay);
    ~RectangleEditor() override;
};

class EllipseEditor : public XScaleableEditor
{
public:
    EllipseEditor(XOutput& output, const OverlayPtr& overlay);
    ~EllipseEditor() override;
};

class PointRegionEditor : public XOverlayEditor
{
public:
    PointRegionEditor(XOutput& output, const OverlayPtr& overlay);
    ~PointRegionEditor() override;

    // One mode only: moving.
    void NextEditMode() override {}
};

// The editor of regions of interest: moves pass through the ROI's
// transform check; in rotate mode a handle on each corner turns the ROI
// about the mean of its corners within a quarter turn of the nearest
// diagonal; in scale mode corner handles scale it about the opposite
// corner and side handles move one side against the opposite one.
class RoiOverlayEditor : public XEditorWithHandles
{
public:
    RoiOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~RoiOverlayEditor() override;

    bool SetupHandles() override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // The translation through Transform, so that moves are checked too.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;

private:
    // The working copy's corners; empty when it is no ROI.
    std::vector<DPoint> Corners() const;
};
