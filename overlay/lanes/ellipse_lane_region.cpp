/*
 * Implements lanes whose profile runs across or along a segment of an elliptical ring. The ring,
 * start, end and length sit in an EllipseData block that handles share; reads go through D(), and
 * changes through UD(), which first detaches the block. InitLength turns the subclass's
 * CalcNumberOfPoints into the stored length, and the conversions between points and relative
 * positions scale by that length. So InitLength, or SetExtent, which calls it, has to run after
 * the ring changes and before positions are converted.
 */
#include "overlay/lanes/ellipse_lane_region.h"

#include "base/geometry/d_dot.h"
#include "base/geometry/d_line.h"
#include "base/geometry/rounding.h"
#include "base/geometry/transformation.h"
#include "base/persist/loader.h"
#include "gui/figure_outline.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_local.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>
#include <vector>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::Rnd;

using DGeometry::Dot;

// The outer ellipse scaled about its centre so that it passes through p.
DEllipse Through(const DEllipse& e, const DPoint& p)
{
    DEllipse s(e);
    s.ScaleTo(p);
    return s;
}

} // namespace

// ----------------------------------------------------------- EllipseLaneRegion

EllipseLaneRegion::EllipseData::~EllipseData() = default;

LaneRegion::Data* EllipseLaneRegion::EllipseData::clone() const
{
    return new EllipseData(*this);
}

bool EllipseLaneRegion::EllipseData::Equals(const Data& other) const
{
    // The base comparison includes the dynamic type, so the cast below is reached only when other
    // is an EllipseData too.
    if (!Data::Equals(other)) return false;
    const auto& o = static_cast<const EllipseData&>(other);
    return m_ring == o.m_ring && m_direction == o.m_direction && m_start == o.m_start &&
           m_end == o.m_end && m_length == o.m_length;
}

EllipseLaneRegion::EllipseLaneRegion() : LaneRegion(std::make_shared<EllipseData>()) {}

EllipseLaneRegion::EllipseLaneRegion(std::shared_ptr<EllipseData> data)
    : LaneRegion(std::move(data))
{
}

EllipseLaneRegion::~EllipseLaneRegion() = default;

std::shared_ptr<LaneRegion::Data> EllipseLaneRegion::ShareEllipseData(const LaneRegion& other)
{
    // The class of the data decides, not its type code. Data of another class, or none at all,
    // gives a fresh block of type LANE_NONE, which the converting constructors then replace with
    // their own kind.
    if (dynamic_cast<const EllipseData*>(other._data()))
        return static_cast<const EllipseLaneRegion&>(other).SharedData();
    return std::make_shared<EllipseData>();
}

double EllipseLaneRegion::GetWidth() const
{
    // A ring 11 thick has half-width 5, and SetWidth(5) gives 2 * 5 + 1 = 11 again.
    return (GetRing().GetWidth() - 1.0) / 2.0;
}

void EllipseLaneRegion::SetWidth(double width)
{
    UD()->m_ring.SetWidth(2.0 * width + 1.0);
}

void EllipseLaneRegion::Reverse()
{
    EllipseData* d = UD();
    // Only the direction's sign flips; ring, start, end and length stay, so relative positions
    // keep their meaning.
    d->m_direction = -d->m_direction;
}

bool EllipseLaneRegion::IsNear(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tol) const
{
    const DPoint p(point);
    if (GetRing().IsInside(p)) return true;
    // The larger side of the tolerance box counts in both directions: a box of 3 by 5 accepts
    // points up to 5 away.
    return GetRing().Distance(p) <= std::max(tol.Width(), tol.Height());
}

bool EllipseLaneRegion::IsInBetween(const T_POINT<int32_t>& point, int32_t from, int32_t to) const
{
    double rel = 0;
    // Both limits are inclusive, and from greater than to matches nothing. PtToRel is virtual, so
    // the subclass decides which scale is used and which points lie on the lane.
    return PtToRel(DPoint(point), rel) && from <= rel && rel <= to;
}

bool EllipseLaneRegion::IsCutting(const T_RECTANGLE<int32_t>& rect) const
{
    const DRingSegment& ring = GetRing();
    const double l = rect.Left(), t = rect.Top();
    // A rectangle with an empty right or bottom side is treated as having no extent that way, so
    // that the EMPTY marker is not used as a coordinate.
    const double r = rect.Right() == T_RECTANGLE<int32_t>::EMPTY ? l : rect.Right();
    const double b = rect.Bottom() == T_RECTANGLE<int32_t>::EMPTY ? t : rect.Bottom();
    const DLineSegment edges[4] = {
        DLineSegment(DPoint(l, t), DPoint(r, t)), DLineSegment(DPoint(l, t), DPoint(l, b)),
        DLineSegment(DPoint(l, b), DPoint(r, b)), DLineSegment(DPoint(r, t), DPoint(r, b))};
    for (const DLineSegment& edge : edges)
        if (ring.IntersectLineSegment(edge, nullptr) > 0) return true;
    // No edge crosses the outline when one shape encloses the other. The rectangle's corners find
    // a rectangle lying within the ring segment, and the segment's own corners below find a
    // segment lying within the rectangle. A rectangle in the hole of the ring passes neither test
    // and does not cut.
    const DPoint corners[4] = {DPoint(r, b), DPoint(l, b), DPoint(r, t), DPoint(l, t)};
    for (const DPoint& c : corners)
        if (ring.IsInside(c)) return true;
    const DPoint own[4] = {ring.GetOuterSegStart(), ring.GetOuterSegEnd(), ring.GetInnerSegStart(),
                           ring.GetInnerSegEnd()};
    for (const DPoint& p : own)
        if (rect.IsInside(Rnd(p))) return true;
    return false;
}

bool EllipseLaneRegion::Is(short code) const
{
    return code == LANE_IS_CURVED || code == LANE_IS_ANY || code == GetType();
}

bool EllipseLaneRegion::PtToRel(const DPoint&, double&) const
{
    // Leaves rel untouched; IsInBetween and PtToAbs therefore fail for a subclass that does not
    // override this.
    return false;
}

int32_t EllipseLaneRegion::InitLength(ProfileCalculator*)
{
    const double n = CalcNumberOfPoints();
    int32_t length = -1;
    // A ring of no sensible thickness (negative, or not a number) has no length either.
    if (n <= 16000 && n >= -16000) {
        // Rounds by truncation: 12.4 gives 12, while 0.3 gives 0 and so becomes -1. The value is
        // stored as well as returned, because RelLength reads only the stored one.
        length = int32_t(n + 0.5);
        if (length == 0) length = -1;
    }
    UD()->m_length = length;
    return length;
}

void EllipseLaneRegion::Translate(const LinXForm& xform)
{
    // Length, start and end are not recomputed, so after a transformation that changes the size
    // they still describe the old ring until InitLength or SetExtent runs.
    UD()->m_ring.Transform(RLinXFormTrafo(xform));
}

void EllipseLaneRegion::Draw(XOutput& output, const SV::Pen& pen, short) const
{
    if (!output.GetOutputDevice()) return;
    const SV::Pen old = output.ChangePen(pen);
    ::Draw(output, GetRing(), 100);
    output.ChangePen(old);
}

T_RECTANGLE<int32_t> EllipseLaneRegion::UnionRect() const
{
    // Covers the whole outer ellipse even when the segment spans only a small angle, so it can be
    // much larger than the drawn outline.
    return DEllipseUtil::BoundRect(GetRing().GetOuterEllipseConst());
}

void EllipseLaneRegion::GetFEFI(double& outer, double& inner) const
{
    outer = 1.0;
    inner = GetRing().GetInnerFactor();
}

void EllipseLaneRegion::SetStartEnd(double start, double end)
{
    EllipseData* d = UD();
    d->m_start = start;
    d->m_end = end;
}

int EllipseLaneRegion::Write(XLoader* loader, void*) const
{
    const EllipseData* d = D();
    const SV::String ring = d->m_ring.GetParam();
    const short direction = short(d->m_direction), type = d->m_type;
    // The order of items is the record format and has to match Read. Number, maximum pixel value
    // and flags are not part of it.
    return loader->WriteStringItem(&ring, 1) && loader->WriteShortItem(&direction, 1) &&
                   loader->WriteShortItem(&type, 1) && loader->WriteDoubleItem(&d->m_start, 1) &&
                   loader->WriteDoubleItem(&d->m_end, 1) && loader->WriteLongItem(&d->m_id, 1) &&
                   loader->WriteLongItem(&d->m_length, 1)
               ? 1
               : 0;
}

int EllipseLaneRegion::Read(XLoader* loader, void*)
{
    EllipseData* d = UD();
    SV::String ring;
    // Items are stored as they arrive, so a failure further on returns 0 but leaves the earlier
    // ones changed in the region.
    if (!loader->ReadStringItem(&ring, 1)) return 0;
    d->m_ring.SetParam(ring);
    short direction = 0;
    if (!loader->ReadShortItem(&direction, 1)) return 0;
    d->m_direction = direction;
    return loader->ReadShortItem(&d->m_type, 1) && loader->ReadDoubleItem(&d->m_start, 1) &&
                   loader->ReadDoubleItem(&d->m_end, 1) && loader->ReadLongItem(&d->m_id, 1) &&
                   loader->ReadLongItem(&d->m_length, 1)
               ? 1
               : 0;
}

// ------------------------------------------------------------ RadialLaneRegion

RadialLaneRegion::RadialLaneRegion()
{
    SetType(LANE_RADIAL);
}

RadialLaneRegion::RadialLaneRegion(const DRingSegment& ring) : RadialLaneRegion()
{
    // The length is still -1 after this; InitLength or SetExtent has to run before positions can
    // be converted.
    GetRing() = ring;
}

RadialLaneRegion::RadialLaneRegion(const LaneRegion& other)
    : EllipseLaneRegion(std::static_pointer_cast<EllipseData>(ShareEllipseData(other)))
{
    // Data shared with an existing curved lane keeps its type code, and stays shared, since
    // SetType would detach it.
    if (GetType() == LANE_NONE) SetType(LANE_RADIAL);
}

RadialLaneRegion::~RadialLaneRegion() = default;

double RadialLaneRegion::CalcNumberOfPoints() const
{
    const DEllipse& e = GetRing().GetOuterEllipseConst();
    const double shorter = std::min(e.GetHalfAxe1().Length(), e.GetHalfAxe2().Length());
    // Measured along the shorter half axis: half axes 100 and 50 with inner factor 0.5 give 25
    // points, although the ring is 50 thick along the longer one.
    return (1.0 - GetRing().GetInnerFactor()) * shorter;
}

bool RadialLaneRegion::RadialPosition(const DPoint& p, double& rel) const
{
    const DRingSegment& ring = GetRing();
    const DEllipse& outer = ring.GetOuterEllipseConst();
    const DPoint c = outer.GetCenter(), o1 = outer.GetExtremal1(), i1 = ring.GetInnerExtremal1();
    DPoint q = c;
    // An ellipse through p, concentric with the ring, carries p round to the first half axis,
    // where its distance can be measured. Near the centre that ellipse would shrink to nothing, so
    // q stays at the centre itself.
    if ((p - c).Length() > 0.1) {
        std::vector<DPoint> hits;
        Through(ring.GetMiddleEllipse(), p).IntersectLine(DHalfLine(c, o1), hits);
        if (!hits.empty()) q = hits.front();
    }
    const DPoint d = o1 - i1;
    const double len = d.Length();
    if (len <= 1e-10) return false;
    const DPoint qi = q - i1;
    // Length() drops the sign, so the dot product restores it: points inside the inner ellipse get
    // negative positions. For a circular ring from 50 to 100 with length 50, radius 80 gives 30
    // and the centre gives -50.
    const double sign = Dot(qi, d) < 0 ? -1.0 : (Dot(qi, d) > 0 ? 1.0 : 0.0);
    rel = sign * qi.Length() * RelLength() / len;
    return true;
}

bool RadialLaneRegion::PtToRel(const DPoint& point, double& rel) const
{
    if (!GetRing().IsInside(point)) return false;
    return RadialPosition(point, rel);
}

bool RadialLaneRegion::RelToPtOnHalfAxe1(DPoint* point, double x) const
{
    const int32_t length = RelLength();
    if (x < 0 || x > length) return false;
    const DRingSegment& ring = GetRing();
    const DEllipse& outer = ring.GetOuterEllipseConst();
    const DPoint c = outer.GetCenter(), o1 = outer.GetExtremal1(), i1 = ring.GetInnerExtremal1();
    const double len = (o1 - i1).Length();
    if (len <= 1e-10) return false;
    if (!point || length <= 0) return true;
    // With 50 between the inner and outer ends of the axis and a length of 25, position 10 lies 50
    // * 10 / 25 = 20 outward from the inner end. This inverts RadialPosition for points on the
    // axis.
    DPoint axis = o1 - c;
    axis.Normalize();
    *point = i1 + axis * (len * x / length);
    return true;
}

bool RadialLaneRegion::RelToEllipse(DEllipse* ellipse, double x) const
{
    DPoint p = GetRing().GetInnerExtremal1();
    if (!RelToPtOnHalfAxe1(&p, x)) return false;
    if (ellipse) *ellipse = Through(GetRing().GetOuterEllipseConst(), p);
    return true;
}

bool RadialLaneRegion::IsRelPosInsideRect(const T_RECTANGLE<int32_t>& rect, double x) const
{
    // At length 0 RelToPtOnHalfAxe1 can return true without writing p, so this case has to be
    // ruled out first.
    if (RelLength() <= 0) return false;
    DPoint p;
    if (!RelToPtOnHalfAxe1(&p, x)) return false;
    const DRingSegment& ring = GetRing();
    const DEllipse e = Through(ring.GetOuterEllipseConst(), p);
    const XAngle start = ring.GetStartAngle(), end = ring.GetEndAngle();
    // An arc wholly inside the rectangle crosses none of its edges, so its end points are tested
    // before the intersection.
    if (rect.IsInside(Rnd(e.GetPoint(start))) || rect.IsInside(Rnd(e.GetPoint(end)))) return true;
    T_RECTANGLE<int32_t> r(rect);
    r.Justify();
    return DEllipseUtil::Intersect(DRectangle(r.Left(), r.Top(), r.Right(), r.Bottom()), e, start,
                                   end, nullptr) > 0;
}

void RadialLaneRegion::SetExtent(const T_RECTANGLE<int32_t>&, const DEllipse* ellipse)
{
    // Has to come first: both the default end and RadialPosition scale by the stored length. For a
    // circular ring from 50 to 100, its own outer ellipse then gives start -50 and end 50.
    InitLength(nullptr);
    // Without an ellipse (or where no radial position exists) the lane runs
    // from the inner ellipse to the outer one.
    double start = 0, end = RelLength();
    if (ellipse) {
        double s = 0, e = 0;
        if (RadialPosition(ellipse->GetCenter(), s)) start = s;
        if (RadialPosition(ellipse->GetExtremal1(), e)) end = e;
    }
    SetStartEnd(start, end);
}

// ------------------------------------------------------------- AngleLaneRegion

AngleLaneRegion::AngleLaneRegion()
{
    SetType(LANE_ANGLE);
}

AngleLaneRegion::AngleLaneRegion(const DRingSegment& ring) : AngleLaneRegion()
{
    GetRing() = ring;
}

AngleLaneRegion::AngleLaneRegion(const LaneRegion& other)
    : EllipseLaneRegion(std::static_pointer_cast<EllipseData>(ShareEllipseData(other)))
{
    if (GetType() == LANE_NONE) SetType(LANE_ANGLE);
}

AngleLaneRegion::~AngleLaneRegion() = default;

double AngleLaneRegion::AngleSpan() const
{
    const double full = double(GetRing().GetEndAngle()) - double(GetRing().GetStartAngle());
    const double span = XAngle(full).Phase2();
    // A full ring's difference of one turn is reduced to about 0 by Phase2, so the raw difference
    // is returned instead. Equal angles still give 0, which PtToRel rejects.
    return span < 1e-10 && full > 1e-10 ? full : span;
}

double AngleLaneRegion::CalcNumberOfPoints() const
{
    const double full = double(GetRing().GetEndAngle()) - double(GetRing().GetStartAngle());
    // Takes the share of the circumference by angle: a quarter of a circle of radius 100 gives
    // about 157. The minimum of 0.5 rounds up to 1 in InitLength, so a tiny angle still has a
    // length.
    return std::max(0.5, GetRing().GetMiddleEllipse().GetCircumference() * full / XAngle::TWO_PI);
}

bool AngleLaneRegion::PtToRel(const DPoint& point, double& rel) const
{
    const DRingSegment& ring = GetRing();
    if (!ring.IsInside(point)) return false;
    const double phi = double(ring.GetAngle(point));
    const double span = AngleSpan();
    if (span < 1e-10) return false;
    // Linear in the angle, not in arc length: with start 0, a span of a quarter turn and length
    // 157, a point at an eighth of a turn gets 78.5.
    rel = (phi - double(ring.GetStartAngle())) * RelLength() / span;
    return true;
}

bool AngleLaneRegion::RelToPtOnMiddleEllipse(DPoint* point, double x) const
{
    const int32_t length = RelLength();
    // A length of 0 or less is refused even for a null point, since the position is divided by it
    // below.
    if (x < 0 || x > length || length <= 0) return false;
    if (!point) return true;
    const DRingSegment& ring = GetRing();
    const double s = double(ring.GetStartAngle()), e = double(ring.GetEndAngle());
    *point = ring.GetMiddleEllipse().GetPoint(XAngle(s + (e - s) * x / length));
    return true;
}

bool AngleLaneRegion::RelToLineSeg(DLineSegment* segment, double x) const
{
    DPoint m;
    if (!RelToPtOnMiddleEllipse(&m, x)) return false;
    if (segment) {
        const DRingSegment& ring = GetRing();
        const DEllipse& outer = ring.GetOuterEllipseConst();
        // The angle is taken once on the outer ellipse and used for both ends, which puts them on
        // the same ray from the centre.
        const XAngle a = outer.GetAngle(m);
        *segment = DLineSegment(outer.GetPoint(a), ring.GetInnerEllipse().GetPoint(a));
    }
    return true;
}

bool AngleLaneRegion::IsRelPosInsideRect(const T_RECTANGLE<int32_t>& rect, double x) const
{
    DLineSegment s;
    if (!RelToLineSeg(&s, x)) return false;
    // Only the middle of the radial segment counts; a rectangle that touches just one of its ends
    // gives false.
    return rect.IsInside(Rnd((s.p() + s.q()) / 2.0));
}

void AngleLaneRegion::SetExtent(const T_RECTANGLE<int32_t>&, const DEllipse*)
{
    // The end position is the stored length, so it has to be recomputed before it is read.
    InitLength(nullptr);
    SetStartEnd(0.0, RelLength());
}
