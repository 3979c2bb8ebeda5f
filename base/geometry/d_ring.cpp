/*
 * Models an elliptical ring, and a sector cut from one, as an outer ellipse plus a factor that
 * scales it about its centre to give the inner ellipse. The inner ellipse is not stored but
 * derived on demand, so a change to the outer one carries it along unless the factor is corrected.
 * DRingSegment adds a start and an end angle, both measured on the outer ellipse. MakeValid
 * restores the rules after edits: factor within 0 to 1, start angle within one turn, end angle at
 * most one turn after it.
 */
#include "base/geometry/d_ring.h"

#include "base/geometry/d_dot.h"
#include "base/geometry/transformation.h"
#include "base/string_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using DGeometry::Dot;

// A factor that no ellipse can carry (an empty first half axis gives 0/0 or
// x/0) makes the ring a full disc instead of an infinite or undefined ellipse.
double SaneFactor(double f)
{
    return std::isfinite(f) ? f : 0.0;
}

} // namespace

void DRing::ScaleAboutCentre(DEllipse& e, double f)
{
    e.TransformRelative(RLinXFormTrafo(LinXForm(f, 0, 0, 0, f, 0)));
}

DRing::DRing()
{
    MakeValid();
}

DRing::DRing(const DEllipse& e, double f) : m_outer(e), m_factor(SaneFactor(f))
{
    MakeValid();
}

// The factor is the distance of innerPoint from the centre relative to the first half axis: 6
// against a half axis of 10 gives 0.6. The direction of innerPoint plays no part.
DRing::DRing(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2,
             const DPoint& innerPoint)
    : m_outer(centre, halfAxe1, halfAxe2),
      m_factor(SaneFactor((innerPoint - centre).Length() / halfAxe1.Length()))
{
    MakeValid();
}

DEllipse DRing::GetInnerEllipse() const
{
    DEllipse e = m_outer;
    ScaleAboutCentre(e, m_factor);
    return e;
}

DEllipse DRing::GetMiddleEllipse() const
{
    DEllipse e = m_outer;
    // The mean of the inner factor and the outer factor 1: 0.6 gives 0.8.
    ScaleAboutCentre(e, (m_factor + 1) / 2);
    return e;
}

DPoint DRing::GetInnerExtremal1() const
{
    return m_outer.GetCenter() + m_outer.GetHalfAxe1() * m_factor;
}

DPoint DRing::GetInner(const DPoint& p) const
{
    const DPoint c = m_outer.GetCenter();
    return c + (p - c) * m_factor;
}

double DRing::GetWidth() const
{
    // An elliptical ring is not equally wide all round, so the smaller gap counts: half axes 10
    // and 5 with factor 0.6 leave 4 and 2, giving 2.
    return std::min(m_outer.GetHalfAxe1().Length() * (1 - m_factor),
                    m_outer.GetHalfAxe2().Length() * (1 - m_factor));
}

void DRing::SetCenter(const DPoint& p)
{
    m_outer.SetCenter(p);
}
void DRing::SetExtremal1(const DPoint& p)
{
    m_outer.SetExtremal1(p);
}
void DRing::SetExtremal2(const DPoint& p)
{
    m_outer.SetExtremal2(p);
}

void DRing::SetInnerFactor(double f)
{
    m_factor = SaneFactor(f);
    MakeValid();
}

void DRing::SetInnerExtremal1(const DPoint& p)
{
    // A p farther out than the first half axis gives a factor above 1, and SetInnerFactor then
    // swaps the two ellipses through MakeValid.
    SetInnerFactor((p - m_outer.GetCenter()).Length() / m_outer.GetHalfAxe1().Length());
}

void DRing::ScaleInnerTo(const DPoint& p)
{
    DEllipse inner = GetInnerEllipse();
    const double l0 = inner.GetHalfAxe1().Length();
    inner.ScaleTo(p);
    const double l1 = inner.GetHalfAxe1().Length();
    // Only the length ratio is taken over: with outer half axis 10 and factor 0.5, growing the
    // inner from 5 to 8 gives 0.5 * 8 / 5 = 0.8. An inner ellipse collapsed to the centre fails
    // the test, so a factor of 0 stays 0.
    if (l1 > 1e-10 && l0 / l1 > 1e-10) {
        m_factor = m_factor * l1 / l0;
        MakeValid();
    }
}

void DRing::ScaleOuterTo(const DPoint& p)
{
    const DEllipse inner = GetInnerEllipse();
    // Must be taken before the outer ellipse changes, since the inner one scales with it. Going
    // from outer 10, inner 5 to outer 20 would double the inner to 10; ScaleInnerTo(keep) brings
    // it back to 5 with factor 0.25.
    const DPoint keep = inner.GetCenter() + inner.GetHalfAxe1();
    m_outer.ScaleTo(p);
    ScaleInnerTo(keep);
}

void DRing::SetWidth(double w)
{
    const double f = m_factor;
    const double g = std::min(m_outer.GetHalfAxe2().Length() * (1 - f),
                              m_outer.GetHalfAxe1().Length() * (1 - f));
    // A ring without width has no ratio to scale by and is left as it is.
    if (std::fabs(g) < 1e-10) return;
    const DPoint c = m_outer.GetCenter();
    const DPoint E = c + m_outer.GetHalfAxe1();
    const DPoint I = c + m_outer.GetHalfAxe1() * f;
    // Both edges move about the midpoint M, which keeps the middle line in place. For a circle of
    // radius 10 with factor 0.6 and w = 2, g is 4 and s is 0.5, so the edges go from 10 and 6 to 9
    // and 7.
    const DPoint M = (E + I) / 2;
    const double s = w / g;
    const DPoint E2 = M + (E - M) * s;
    const DPoint I2 = M + (I - M) * s;
    // The inner edge would reach or cross the centre, so the ring stays unchanged; in the example
    // above this starts at w = 16.
    if (Dot(I2 - c, E2 - c) <= 0) return;
    ScaleOuterTo(E2);
    ScaleInnerTo(I2);
}

void DRing::SwapOuterAndInner()
{
    const double f = m_factor;
    // The old inner ellipse becomes the outer one, and 1 / f leads back to the old outer: outer 10
    // with factor 1.25 becomes outer 12.5 with factor 0.8.
    ScaleAboutCentre(m_outer, f);
    m_factor = 1 / f;
}

void DRing::Transform(const RTransformation& t)
{
    // The inner point has to be read while the outer ellipse is still untransformed; the factor is
    // then measured anew from the moved point.
    DPoint inner = GetInnerExtremal1();
    m_outer.Transform(t);
    t.Transform(inner);
    m_factor = SaneFactor((inner - m_outer.GetCenter()).Length() / m_outer.GetHalfAxe1().Length());
    MakeValid();
}

bool DRing::IsInside(const DPoint& p) const
{
    if (!m_outer.IsInside(p)) return false;
    const DEllipse inner = GetInnerEllipse();
    const DPoint q = inner.IntersectCenterLine(p);
    // q is where the line from the centre through p meets the inner ellipse. p lies beyond it when
    // p and the centre are on opposite sides of q: with inner radius 5 and p at 7, 2 * -5 is
    // negative. The tolerance below admits points on the inner edge itself.
    if (Dot(p - q, m_outer.GetCenter() - q) < 0) return true;
    return (p - q).Length() < 1e-12;
}

double DRing::Distance(const DPoint& p) const
{
    return std::min(m_outer.Distance(p), GetInnerEllipse().Distance(p));
}

bool DRing::IsEqual(const DRing& r, double tol) const
{
    // tol applies to the bare factor too: with a half axis of 1000, a factor difference of 0.001
    // shifts the inner edge by 1.
    return std::fabs(m_factor - r.m_factor) < tol && m_outer.IsEqual(r.m_outer, tol);
}

bool DRing::IsValid() const
{
    return m_outer.IsValid() && m_factor >= 0 && m_factor <= 1;
}

void DRing::MakeValid()
{
    m_outer.MakeValid();
    // A factor above 1 puts the inner ellipse outside the outer one; swapping the roles keeps both
    // curves.
    if (!(m_factor >= 0 && m_factor <= 1)) SwapOuterAndInner();
}

SV::String DRing::GetParam() const
{
    char f[400];
    std::snprintf(f, sizeof f, "%14.12f", m_factor);
    return Name() + " " + f + " " + m_outer.GetParam() + " ";
}

void DRing::SetParam(const SV::String& text)
{
    // Repeated blanks would shift the token numbers; token 0 is the name and token 1 the factor.
    const SV::String t = StringUtil::StringEraseDoubleSeparators(text, ' ');
    m_factor = std::atof(t.GetToken(1, ' ').GetStr());
    // Searched in the original text because positions in t may differ. Without an ellipse part the
    // outer ellipse stays as it was, though the factor has already been replaced.
    const uint16_t at = text.Search(DEllipse::ClassName());
    if (at != SV::STRING_NOTFOUND) m_outer.SetParam(text.Copy(at));
}

// ---- DRingSegment

DRingSegment::DRingSegment()
    : m_start(std::make_unique<XAngle>()), m_end(std::make_unique<XAngle>())
{
    MakeValid();
}

DRingSegment::DRingSegment(const DRing& r)
    : DRing(r), m_start(std::make_unique<XAngle>()), m_end(std::make_unique<XAngle>())
{
    MakeValid();
}

DRingSegment::DRingSegment(const DEllipse& e, double f)
    : DRing(e, f), m_start(std::make_unique<XAngle>()), m_end(std::make_unique<XAngle>())
{
    MakeValid();
}

DRingSegment::DRingSegment(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2,
                           const DPoint& innerPoint)
    : DRing(centre, halfAxe1, halfAxe2, innerPoint), m_start(std::make_unique<XAngle>()),
      m_end(std::make_unique<XAngle>())
{
    MakeValid();
}

// Each segment owns its angle objects, so a copy gets new ones rather than sharing them.
DRingSegment::DRingSegment(const DRingSegment& o)
    : DRing(o), m_start(std::make_unique<XAngle>(*o.m_start)),
      m_end(std::make_unique<XAngle>(*o.m_end))
{
    MakeValid();
}

DRingSegment& DRingSegment::operator=(const DRingSegment& o)
{
    DRing::operator=(o);
    *m_start = *o.m_start;
    *m_end = *o.m_end;
    MakeValid();
    return *this;
}

// Equal start and end angles normally mean the full ring, not an empty sector; GetStartAngle and
// GetEndAngle then report a whole turn.
bool DRingSegment::IsSegment() const
{
    if (double(*m_start) != double(*m_end)) return true;
    return m_start->Phase1() == m_end->Phase1() && m_end->Bias() - m_start->Bias() == 1;
}

XAngle DRingSegment::GetStartAngle() const
{
    return IsSegment() ? *m_start : XAngle();
}

XAngle DRingSegment::GetEndAngle() const
{
    if (IsSegment()) return *m_end;
    XAngle full;
    full.SetBias(1);
    return full;
}

XAngle DRingSegment::ParameterAngle(const DPoint& p) const
{
    // Serves points on the inner ellipse as well, because both ellipses are scaled copies about
    // one centre.
    return GetOuterEllipseConst().GetAngle(p);
}

void DRingSegment::SetStartAngle(const XAngle& a)
{
    *m_start = a;
    MakeValid();
}

void DRingSegment::SetEndAngle(const XAngle& a)
{
    *m_end = a;
    MakeValid();
}

void DRingSegment::SetStartAngle(const DPoint& p)
{
    SetStartAngle(ParameterAngle(p));
}
void DRingSegment::SetEndAngle(const DPoint& p)
{
    SetEndAngle(ParameterAngle(p));
}

// Drags the outer start corner to p: the angle picks the direction and the scaling the size, while
// ScaleOuterTo holds the inner ellipse at its size.
void DRingSegment::SetOuterSegStart(const DPoint& p)
{
    *m_start = ParameterAngle(p);
    ScaleOuterTo(p);
    MakeValid();
}

void DRingSegment::SetOuterSegEnd(const DPoint& p)
{
    *m_end = ParameterAngle(p);
    ScaleOuterTo(p);
    MakeValid();
}

// The counterpart for the inner corner: the outer ellipse stays, unless the inner one grows past
// it and MakeValid swaps them.
void DRingSegment::SetInnerSegStart(const DPoint& p)
{
    *m_start = ParameterAngle(p);
    ScaleInnerTo(p);
    MakeValid();
}

void DRingSegment::SetInnerSegEnd(const DPoint& p)
{
    *m_end = ParameterAngle(p);
    ScaleInnerTo(p);
    MakeValid();
}

// Takes centre and shape from e but keeps the mean half axis length. Old half axes 10 and 6
// average 8, so an e with 2 and 2 is scaled by 4 to 8 and 8. Factor and angles are not touched.
void DRingSegment::SetBaseForm(const DEllipse& e)
{
    const DEllipse& o = GetOuterEllipseConst();
    const double m0 = (o.GetHalfAxe1().Length() + o.GetHalfAxe2().Length()) / 2;
    const double m1 = (e.GetHalfAxe1().Length() + e.GetHalfAxe2().Length()) / 2;
    DEllipse n = e;
    if (m1 > 0) n.TransformRelative(RLinXFormTrafo(LinXForm(m0 / m1, 0, 0, 0, m0 / m1, 0)));
    GetOuterEllipse() = n;
}

DPoint DRingSegment::GetOuterSegStart() const
{
    return GetOuterEllipseConst().GetPoint(*m_start);
}
DPoint DRingSegment::GetOuterSegEnd() const
{
    return GetOuterEllipseConst().GetPoint(*m_end);
}
DPoint DRingSegment::GetInnerSegStart() const
{
    return GetInner(GetOuterSegStart());
}
DPoint DRingSegment::GetInnerSegEnd() const
{
    return GetInner(GetOuterSegEnd());
}

DLineSegment DRingSegment::GetSegStart() const
{
    return DLineSegment(GetOuterSegStart(), GetInnerSegStart());
}

DLineSegment DRingSegment::GetSegEnd() const
{
    return DLineSegment(GetOuterSegEnd(), GetInnerSegEnd());
}

XAngle DRingSegment::GetAngle(const DPoint& p) const
{
    XAngle a = ParameterAngle(p);
    if (!IsInside(p)) return a;
    const double v = double(a);
    if (double(GetStartAngle()) <= v && v <= double(GetEndAngle())) return a;
    // The point is inside but its plain angle is not between start and end, so the sector runs
    // past a full turn and the angle belongs to the next one.
    a.SetBias(1);
    return a;
}

bool DRingSegment::IsInSector(const DPoint& p) const
{
    if (!IsSegment()) return true;
    const double a = double(ParameterAngle(p));
    const double s = double(*m_start), e = double(*m_end);
    if (s <= a && a <= e) return true;
    // The end angle may exceed one turn, so the angle is tried again a turn higher. In degrees,
    // for a sector from 350 to 370, a point at 5 matches as 365, while one at 20 gives 380 and
    // fails.
    const double up = a + XAngle::TWO_PI;
    return s <= up && up <= e;
}

bool DRingSegment::IsInside(const DPoint& p) const
{
    return IsInRing(p) && IsInSector(p);
}

double DRingSegment::Distance(const DPoint& p) const
{
    const double edges = std::min(GetSegStart().Distance(p), GetSegEnd().Distance(p));
    // Outside the sector the nearest point of an ellipse may lie on the part cut away, so only the
    // two straight edges count.
    if (!IsInSector(p)) return edges;
    return std::min({GetInnerEllipse().Distance(p), GetOuterEllipseConst().Distance(p), edges});
}

void DRingSegment::Transform(const RTransformation& t)
{
    // The corners travel as points because the angles refer to an ellipse that DRing::Transform
    // changes; they are read back from the moved points afterwards.
    DPoint s = GetOuterSegStart();
    DPoint e = GetOuterSegEnd();
    DRing::Transform(t);
    t.Transform(s);
    t.Transform(e);
    *m_start = ParameterAngle(s);
    ScaleOuterTo(s);
    MakeValid();
    *m_end = ParameterAngle(e);
    ScaleOuterTo(e);
    MakeValid();
}

double DRingSegment::GetArea() const
{
    const XAngle s = GetStartAngle(), e = GetEndAngle();
    const DEllipse inner = GetInnerEllipse();
    const DEllipse& outer = GetOuterEllipseConst();
    // Sector of the outer ellipse minus the same sector of the inner one, each as the difference
    // of the areas up to the end and the start angle.
    return (outer.GetArea(e) - outer.GetArea(s)) - (inner.GetArea(e) - inner.GetArea(s));
}

// Counts crossings with the two arcs, not with the straight edges. Points are appended to out
// without clearing it, and a null out only counts.
int DRingSegment::IntersectLineSegment(const DLineSegment& s, std::vector<DPoint>* out) const
{
    std::vector<DPoint> pts;
    GetOuterEllipseConst().IntersectLine(s, pts);
    GetInnerEllipse().IntersectLine(s, pts);
    int n = 0;
    for (const DPoint& p : pts) {
        if (!IsInSector(p)) continue;
        ++n;
        if (out) out->push_back(p);
    }
    return n;
}

bool DRingSegment::operator==(const DRingSegment& o) const
{
    return DRing::operator==(o) && std::fabs(double(*m_start) - double(*o.m_start)) < 1e-12 &&
           std::fabs(double(*m_end) - double(*o.m_end)) < 1e-12;
}

bool DRingSegment::IsValid() const
{
    const double s = double(*m_start), e = double(*m_end);
    return DRing::IsValid() && s >= 0 && s <= XAngle::TWO_PI && s <= e;
}

void DRingSegment::MakeValid()
{
    DRing::MakeValid();
    if (!m_start || !m_end) return;
    const double s = double(*m_start);
    // Dropping whole turns from the start comes first, because the end is then placed relative to
    // it.
    if (!(s >= 0 && s <= XAngle::TWO_PI)) m_start->SetBias(0);
    // Infinite or undefined angles cannot be brought into range by whole turns.
    if (!std::isfinite(double(*m_start)) || !std::isfinite(double(*m_end))) return;
    // Whole turns are added to (or taken from) the end angle's bias. The
    // number of turns is computed at once, and a few steps correct rounding;
    // angles too large for whole turns to matter are left for IsValid to report.
    auto addTurns = [this](double turns) {
        const double bias = std::trunc(m_end->Bias() + turns);
        // The limit keeps the cast within the range of int; a larger or NaN bias leaves the end
        // angle as it is.
        if (std::fabs(bias) < 1e9) m_end->SetBias(static_cast<int>(bias));
    };
    // Read again since the start may have changed. Start 6 and end 1 need ceil(5 / 6.283) = 1 turn
    // more, giving 7.283; start 0 and end 20 need ceil(13.717 / 6.283) = 3 turns fewer, giving
    // about 1.15.
    const double s0 = double(*m_start), e0 = double(*m_end);
    if (s0 > e0)
        addTurns(std::ceil((s0 - e0) / XAngle::TWO_PI));
    else if (e0 - s0 > XAngle::TWO_PI)
        addTurns(-std::ceil((e0 - s0 - XAngle::TWO_PI) / XAngle::TWO_PI));
    // The step limit ends the loop even when addTurns refuses a bias or a turn no longer changes
    // the comparison.
    for (int i = 0; i < 4 && double(*m_start) > double(*m_end); ++i)
        addTurns(1);
    for (int i = 0; i < 4 && double(*m_end) - double(*m_start) > XAngle::TWO_PI; ++i)
        addTurns(-1);
}

SV::String DRingSegment::GetParam() const
{
    return Name() + " " + m_start->GetParam() + " " + m_end->GetParam() + " " + DRing::GetParam() +
           " ";
}

void DRingSegment::SetParam(const SV::String& text)
{
    const SV::String t = StringUtil::StringEraseDoubleSeparators(text, ' ');
    // Each angle takes two tokens, in the order GetParam writes them: start, then end, then the
    // ring.
    m_start->SetParam(t.GetToken(1, ' ') + " " + t.GetToken(2, ' '));
    m_end->SetParam(t.GetToken(3, ' ') + " " + t.GetToken(4, ' '));
    // The trailing blank keeps the search from matching a longer word such as DRingSegment.
    const uint16_t at = text.Search("DRing ");
    if (at != SV::STRING_NOTFOUND) DRing::SetParam(text.Copy(at));
    // Runs last because the check needs the new angles and the new ring together.
    MakeValid();
}
