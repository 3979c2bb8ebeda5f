#pragma once
// Editors of the region shapes with a local background: the rectangle and
// the ellipse are scaled and rotated with handles around their bounds; the
// point region is only moved.

#include "overlay/editors/overlay_editor.h"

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
