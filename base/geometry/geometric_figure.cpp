/*
 * Transforms a figure about its own centre through its virtual Transform.
 */
#include "base/geometry/geometric_figure.h"

#include "base/geometry/transformation.h"

void DGeometricFigure::TransformRelative(const RTransformation& t)
{
    // Read before the first Transform moves it.
    const DPoint c = GetCenter();
    Transform(RLinXFormTrafo(LinXForm(-c)));
    Transform(t);
    Transform(RLinXFormTrafo(LinXForm(c)));
}
