/*
 * Searches for the ellipse that best matches a few points by evolving copies of a start ellipse.
 * The optimizer clones, mutates and extrapolates genomes and ranks them by CalcFitness, which
 * reads the static point set that the constructing start genome left behind. The fit functions
 * differ in the start they choose and in whether the first half-axis may change. Those that try
 * several starts keep the result with the smallest fitness and write it back to the caller's
 * ellipse.
 */
#include "modules/crystallography/ellipse_fit.h"

#include "base/geometry/geometric_functions.h"
#include "base/progress.h"
#include "platform/sv/link.h"
#include "platform/win/crt_rand.h"

#include <algorithm>
#include <memory>

std::vector<DPoint> EllipseFitGenom::points_;

EllipseFitGenom::EllipseFitGenom(const DEllipse& start, const std::vector<DPoint>& points,
                                 bool freeAxes)
    : DEllipse(start), m_freeAxes(freeAxes)
{
    // Children come from the defaulted copy constructor, which leaves this static set alone, so
    // only building a new start genome changes what is being fitted.
    points_ = points;
}

EllipseFitGenom::~EllipseFitGenom() = default;

// Without free axes the first half-axis keeps its length and direction through all generations,
// which FitWithAxisPoints relies on. One coordinate of the second half-axis is enough to vary,
// because its direction is derived again from the first.
void EllipseFitGenom::Mutate(double step)
{
    DPoint c = GetCenter();
    DPoint a1 = GetHalfAxe1();
    DPoint a2 = GetHalfAxe2();
    c.X() += Genom::RandInt(1) * step;
    c.Y() += Genom::RandInt(1) * step;
    a2.Y() += Genom::RandInt(1) * step;
    if (m_freeAxes) {
        a1.X() += Genom::RandInt(1) * step;
        a1.Y() += Genom::RandInt(1) * step;
    }
    // One recalculation with all changes: A2 turns perpendicular to A1 again.
    static_cast<DEllipse&>(*this) = DEllipse(c, a1, a2);
}

double EllipseFitGenom::CalcFitness()
{
    double s = 0;
    for (const DPoint& p : points_)
        s += DistanceSquare(p);
    // The penalty steers poor fits away from very large ellipses, while close fits are judged by
    // distance alone. With a sum of 12 and half-axes of 100 and 80 it adds 1e-5 · 180² = 0.324,
    // giving 12.324.
    if (s > 10.0) {
        const double size = GetHalfAxe1().Length() + GetHalfAxe2().Length();
        s += 1e-5 * size * size;
    }
    m_fitness = s;
    return s;
}

Genom* EllipseFitGenom::CreateChild(const Genom*, double step) const
{
    auto* child = new EllipseFitGenom(*this);
    child->Mutate(step);
    return child;
}

Genom* EllipseFitGenom::CreateExtrapolation(const Genom* parent, double factor) const
{
    auto* next = new EllipseFitGenom(*this);
    const auto* from = dynamic_cast<const EllipseFitGenom*>(parent);
    // A parent of another genome type gives no direction to follow, so the plain copy is returned.
    if (!from) return next;
    // A factor below 1 counts as 1. A centre x that went from 10 to 12 becomes 12 + 2 · 3 = 18
    // with factor 3, and 14 with factor 0.5.
    const double k = std::max(1.0, factor);
    const DPoint d0 = (GetCenter() - from->GetCenter()) * k;
    const DPoint d1 = (GetHalfAxe1() - from->GetHalfAxe1()) * k;
    const DPoint d2 = (GetHalfAxe2() - from->GetHalfAxe2()) * k;
    // Each step reads the ellipse as the previous one left it.
    next->SetCenter(next->GetCenter() + d0);
    next->SetExtremal1(next->GetCenter() + next->GetHalfAxe1() + d1);
    next->SetExtremal2(next->GetCenter() + next->GetHalfAxe2() + d2);
    return next;
}

Genom* EllipseFitGenom::Clone() const
{
    return new EllipseFitGenom(*this);
}

namespace EllipseFitUtil {

namespace {

// The optimizer's result as an ellipse genome (it only ever makes copies of
// the start).
EllipseFitGenom* Run(SimpleOptimizer& optimizer, const EllipseFitGenom& start)
{
    return static_cast<EllipseFitGenom*>(optimizer.Optimize(&start));
}

// The circle through points 0 to 2 as a start, when there is one: centre
// there, scaled through point 0.
void CircleStart(DEllipse& e, const std::vector<DPoint>& points)
{
    DPoint centre;
    double radius = 0;
    // When no circle comes out, e keeps its values and still serves as a start.
    if (CalcCircleDouble(points[0], points[1], points[2], centre, radius) < 0) return;
    e.SetCenter(centre);
    e.ScaleTo(points[0]);
}

} // namespace

EllipseFitGenom* FitFromEllipse(DEllipse& e, const std::vector<DPoint>& points)
{
    // Half-axes of 100 and 60 give a first step of 16, so the search scales with the size of the
    // ellipse.
    SimpleOptimizer optimizer((e.GetHalfAxe1().Length() + e.GetHalfAxe2().Length()) / 10, 50,
                              Optimizer::MINIMIZE);
    const EllipseFitGenom start(e, points, true);
    EllipseFitGenom* best = Run(optimizer, start);
    if (best) e = best->GetEllipse();
    return best;
}

EllipseFitGenom* FitFromRandomStart(const std::vector<DPoint>& points, int rounds)
{
    int draws[6];
    Win::RandFill(draws, 6); // the last four are not used
    // The second draw gives x and the first gives y. A draw of 16384 lands at about 500, and the
    // largest product, 1000 · 32767, still fits in an int.
    const DPoint centre(1000 * draws[1] / Win::RAND_MAX15, 1000 * draws[0] / Win::RAND_MAX15);
    const DEllipse e(centre, DPoint(1, 0), DPoint(0, 1));
    SimpleOptimizer optimizer((1.0 + 1.0) / 10, rounds, Optimizer::MINIMIZE);
    const EllipseFitGenom start(e, points, true);
    return Run(optimizer, start);
}

void FitMultiStart(DEllipse& e, const std::vector<DPoint>& points, int count, int rounds,
                   XProgress* progress, SV::Link* link)
{
    // CircleStart reads points 0 to 2 unchecked, so this test has to come first.
    if (points.size() < 3) return;
    count = std::min(count, 1000);
    std::unique_ptr<EllipseFitGenom> best(FitFromEllipse(e, points));
    if (progress) (void)progress->IncrProgress(1);
    // A better result takes the place of the best; the link lets an editor
    // hide before the ellipse changes and show again after.
    auto offer = [&](EllipseFitGenom* result) {
        std::unique_ptr<EllipseFitGenom> r(result);
        // A tie keeps the earlier result, so e and the link are touched only by a real
        // improvement. The genome is owned by r from the start and is freed on this return.
        if (!r || (best && !(best->Fitness() > r->Fitness()))) return;
        best = std::move(r);
        if (link) (void)link->Call(nullptr);
        e = best->GetEllipse();
        if (link) (void)link->Call(reinterpret_cast<void*>(intptr_t(1)));
    };
    DEllipse circle;
    CircleStart(circle, points);
    offer(FitFromEllipse(circle, points));
    if (progress) (void)progress->IncrProgress(1);
    // Counting begins at 2 because the fits from e and from the circle are done: a count of 5
    // leaves three random starts, a count of 2 none.
    for (int i = 2; i < count; ++i) {
        offer(FitFromRandomStart(points, rounds));
        if (progress && !progress->IncrProgress(1)) break;
    }
}

void FitWithAxisPoints(DEllipse& e, const std::vector<DPoint>& points)
{
    if (points.size() < 5) return;
    const DPoint v = points[4] - points[3];
    // Points 3 and 4 span 0.9 of the half-axis, so a distance of 90 between them stands for a
    // length of 100.
    const double length = v.Length() / 0.9;
    DEllipse e1(e);
    e1.SetLengthOfHalfAxe1(length);
    e1.SetAngleOfHalfAxe1(XAngle(v));
    SimpleOptimizer optimizer((e1.GetHalfAxe2().Length() + length) / 10, 100, Optimizer::MINIMIZE);
    // Only the first three points lie on the ellipse; the two axis points would distort the
    // distance sum.
    const std::vector<DPoint> fitSet(points.begin(), points.begin() + 3);
    std::unique_ptr<EllipseFitGenom> r1(Run(optimizer, EllipseFitGenom(e1, fitSet, false)));
    DEllipse e2;
    DPoint centre;
    double radius = 0;
    if (CalcCircleDouble(points[0], points[1], points[2], centre, radius) >= 0) {
        e2.SetCenter(centre);
        e2.ScaleTo(points[0]);
        e2.SetLengthOfHalfAxe1(length);
        e2.SetAngleOfHalfAxe1(XAngle(v));
    }
    // The same optimizer: its step carries over from the first fit.
    std::unique_ptr<EllipseFitGenom> r2(Run(optimizer, EllipseFitGenom(e2, fitSet, false)));
    // The fit from the current ellipse wins a tie, which avoids a needless jump to the one from
    // the circle.
    const EllipseFitGenom* better = r1.get();
    if (!better || (r2 && r2->Fitness() < better->Fitness())) better = r2.get();
    if (better) e = better->GetEllipse();
}

} // namespace EllipseFitUtil
