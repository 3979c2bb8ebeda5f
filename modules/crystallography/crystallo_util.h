#pragma once
// The angle between the lattice-plane normals of two diffraction spots on a
// flat image plate: the angle between (θ1·cos α1, θ1·sin α1, 1) and
// (θ2·cos α2, θ2·sin α2, 1), folded into 0 to π/2, where αi is the
// direction of spot i from the origin of the pattern and θi half the
// scattering angle atan2(ri, D) at the plate distance D.
//
// Decided once:
// - A spot on the origin (r1·r2 = 0) has cos φ = 0; with θ = 0 there this
//   gives k = 1, the formula's limit.
// - A plate distance of 0 or below (the plate distance starts at 0 m) would
//   give plausible-looking angles (π/4 for every spot): there is no angle
//   then, and neither when the distance cannot be converted into the points'
//   unit (a pixel conversion without pixel size). Such angles are
//   NOT_DEFINED, which the distance table shows as "not def.".

#include "base/geometry/d_point.h"

class RPhysicalQuantity;
class XData;
class XDocData;

class CrystalloUtil
{
public:
    // The system's mark of a value that is not defined.
    static constexpr double NOT_DEFINED = 1e100;

    // p1, p2 and the origin in the same coordinates, whose length unit is the
    // XUnit code unit; the distance as a quantity; the pixel size (in mm)
    // matters only when the distance's unit or unit is pixel. Radians in
    // [0, π/2], or NOT_DEFINED.
    static double GetVelmarNormalAngle(const DPoint& p1, const DPoint& p2, const DPoint& origin,
                                       short unit, const RPhysicalQuantity& distance,
                                       double pixelSize);

    // The region table (document 40) follows the coordinate and the
    // crystallography data through message 8 while it observes them, which
    // it does for evaluations read from a file or made anew, not for one
    // opened from an image. After telling its observers, a part calls this:
    // a region table that does not observe it gets the message directly, so
    // that its region positions follow the origin and new spots show.
    static void TellRegionTable(XDocData& part, XData* data);
};
