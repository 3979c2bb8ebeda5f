#include "data2d/region/region_editors.h"

RectangleEditor::RectangleEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(OVREDITOR_ROTATE, true);
}

RectangleEditor::~RectangleEditor() = default;

EllipseEditor::EllipseEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(OVREDITOR_ROTATE, true);
}

EllipseEditor::~EllipseEditor() = default;

PointRegionEditor::PointRegionEditor(XOutput& output, const OverlayPtr& overlay)
    : XOverlayEditor(output, overlay)
{
}

PointRegionEditor::~PointRegionEditor() = default;
