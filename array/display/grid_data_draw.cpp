// Drawing the evaluation's grid on an output.
#include "array/display/draw_grid_visitor.h"
#include "array/display/edge_form.h"
#include "array/grid/grid_data.h"

void GridData::PaintOverlays(short level, XOutput& output, int flags) const
{
    DrawGridVisitor visitor(output, level, IsActive(), GetDrawFlags(), flags);
    visitor.VisitArray(*this);
}

// Printing fixes what PaintOverlays takes from the caller and the grid: level 0, and true in place
// of IsActive().
void GridData::PrintOverlays(XOutput& output, int flags) const
{
    DrawGridVisitor visitor(output, 0, true, GetDrawFlags(), flags);
    visitor.VisitArray(*this);
}

void GridData::GetOverlayRawBound(Rect& rect) const
{
    const Rect bound = GetField().GetBoundRect(3, EdgeForm(), true);
    // An empty rectangle holds nothing yet, so it is replaced; otherwise the caller's earlier
    // bounds are kept and widened.
    if (rect.IsEmpty())
        rect = bound;
    else
        rect.Union(bound);
}
