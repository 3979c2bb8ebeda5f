#pragma once
// The ellipse fit of a diffraction ring: an ellipse through points the user
// clicked, found by the evolution strategy (SimpleOptimizer) minimising the
// squared radial distances of the points from the ellipse, started from the
// current ellipse, from the circle through the first three points and from
// random ellipses.
//
// The points form one set shared by every EllipseFitGenom: constructing a
// genome replaces it, so one fit runs at a time (on the user's thread).
// Random starts and mutations draw from the platform's 15-bit rand, which
// nothing here seeds (see simple_optimizer.h).

#include "base/geometry/d_ellipse.h"
#include "modules/crystallography/simple_optimizer.h"

#include <vector>

class XProgress;

namespace SV {
class Link;
}

class EllipseFitGenom : public Genom, public DEllipse
{
public:
    EllipseFitGenom(const DEllipse& start, const std::vector<DPoint>& points, bool freeAxes);
    EllipseFitGenom(const EllipseFitGenom& other) = default;
    ~EllipseFitGenom() override;

    // Centre x, centre y, second half-axis y and, with free axes, first
    // half-axis x and y move by RandInt(1)·step, drawn in this order; the
    // ellipse then turns its second half-axis perpendicular again.
    void Mutate(double step) override;
    // The squared radial distances of the point set; above 10.0 the size
    // penalty 1e-5·(|A1| + |A2|)² is added.
    double CalcFitness() override;
    Genom* CreateChild(const Genom* other, double step) const override;
    // Continues the change of centre and half-axes from parent by max(1, factor).
    Genom* CreateExtrapolation(const Genom* parent, double factor) const override;
    Genom* Clone() const override;
    void Trace(int, const char*) override {}

    bool HasFreeAxes() const { return m_freeAxes; }
    const DEllipse& GetEllipse() const { return *this; }
    static const std::vector<DPoint>& GetPoints() { return points_; }

private:
    bool m_freeAxes;
    static std::vector<DPoint> points_;
};

namespace EllipseFitUtil {

// 50 rounds from e (step a tenth of its half-axes' lengths); e becomes the
// best ellipse. The best genome, owned by the caller.
EllipseFitGenom* FitFromEllipse(DEllipse& e, const std::vector<DPoint>& points);
// A start at a random centre in 0 to 1000 (six draws of rand) with unit
// half-axes, step 0.2. The best genome, owned by the caller.
EllipseFitGenom* FitFromRandomStart(const std::vector<DPoint>& points, int rounds);
// The fit from e, from the circle through the first three points, then
// count - 2 random starts (count at most 1000); e follows the best. The
// link hears 0 before e changes and 1 after; a cancelled progress stops
// after the current start. Nothing happens with fewer than three points.
void FitMultiStart(DEllipse& e, const std::vector<DPoint>& points, int count, int rounds,
                   XProgress* progress, SV::Link* link);
// Points 0 to 2 on the ellipse, points 3 and 4 the direction and 0.9 of the
// first half-axis: centre and second half-axis fitted from e and from the
// circle through points 0 to 2. Nothing happens with fewer than five points.
void FitWithAxisPoints(DEllipse& e, const std::vector<DPoint>& points);

} // namespace EllipseFitUtil
