#pragma once
// Abstract base of the region figures placed on images.

#include "base/geometry/d_point.h"

class RTransformation;

class DGeometricFigure
{
public:
    DGeometricFigure() = default;
    DGeometricFigure(const DGeometricFigure&) {}
    DGeometricFigure& operator=(const DGeometricFigure&) { return *this; }
    virtual ~DGeometricFigure() = default;

    virtual void Transform(const RTransformation& t) = 0;
    virtual bool IsInside(const DPoint& p) const = 0;
    virtual double Distance(const DPoint& p) const = 0;
    virtual DPoint GetCenter() const = 0;

    // Applies t relative to the figure's centre c: translation by -c, t, translation by +c.
    void TransformRelative(const RTransformation& t);
};
