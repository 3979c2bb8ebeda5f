/*
 * Implements the two lane kinds for curved tracks. The region turns a band position into an
 * ellipse for a radial lane or a line segment for an angle lane, which is then drawn on the image
 * or places a label. Where the region has no shape for the position, nothing is drawn and the
 * label query answers false. NewProfile decides the kind of profile a lane gets.
 */
#include "data1d/lane/ellipse_lanes.h"

#include "data1d/peak/peak.h"
#include "data1d/profile/ellipse_img_profiles.h"

#include "base/geometry/d_ellipse.h"
#include "base/geometry/d_line.h"
#include "base/geometry/x_angle.h"
#include "base/persist/load_list.h"
#include "gui/figure_outline.h"
#include "gui/x_output.h"

#include <cmath>

namespace {

// The region's loader-link entry 501 (the ring segment).
void RegistrateEllipseRegion(XLoadList* list, short mode, EllipseLaneRegion& region)
{
    // Modes 1 and 2 write, the others read. Both links hold the region by reference, so it has to
    // outlive the list's use of them.
    if (mode == 1 || mode == 2)
        list->Registrate(
            501, XLoadList::LoaderLink([&region](XLoader* l, void* u) { region.Write(l, u); }));
    else
        list->Registrate(
            501, XLoadList::LoaderLink([&region](XLoader* l, void* u) { region.Read(l, u); }));
}

// The sweep from the ring's start to its end angle in radians, whole turns
// included, raised by full turns while negative.
double Sweep(const DRingSegment& ring)
{
    // From 350 to 10 degrees the difference is -340; one turn added makes it 20. Equal angles give
    // 0, which ArcCrossing takes as the whole ring.
    double sweep = double(ring.GetEndAngle()) - double(ring.GetStartAngle());
    while (sweep < 0)
        sweep += XAngle::TWO_PI;
    return sweep;
}

// Where the half-line from the ellipse's centre in the direction meets the
// arc from the start angle over the sweep.
bool ArcCrossing(const DEllipse& e, double start, double sweep, const DPoint& direction,
                 DPoint& out)
{
    const DPoint p = e.IntersectCenterLine(e.GetCenter() + direction);
    double a = double(e.GetAngle(p)) - start;
    // fmod keeps the sign, so a negative rest needs one more turn. With start 350, sweep 20 and
    // the crossing at 5 degrees, a goes from -345 to 15 and lies on the arc.
    a = std::fmod(a, XAngle::TWO_PI);
    if (a < 0) a += XAngle::TWO_PI;
    const bool whole = sweep == 0 || sweep >= XAngle::TWO_PI;
    if (!whole && a > sweep + 1e-12) return false;
    out = p;
    return true;
}

} // namespace

// ------------------------------------------------------------------ radial

RadialLane::RadialLane(int channels) : LaneKind(channels)
{
    // Called from this constructor's body because virtual calls reach RadialLane::NewProfile from
    // here, but not from a base constructor.
    InitRegion(nullptr);
}

RadialLane::RadialLane(const RadialLaneRegion& region, const char* name, int channels)
    : LaneKind(channels, name)
{
    InitRegion(&region);
}

RadialLane::RadialLane(const RadialLane& other) : LaneKind(other)
{
    InitRegion(&other.m_region);
}

RadialLane::~RadialLane() = default;

std::shared_ptr<Lane> RadialLane::Clone() const
{
    return std::make_shared<RadialLane>(*this);
}

Lane::ProfilePtr RadialLane::NewProfile()
{
    return std::make_shared<RadialImgProfile>(this);
}

void RadialLane::RegistrateRegion(XLoadList* list, short mode)
{
    RegistrateEllipseRegion(list, mode, m_region);
}

void RadialLane::Registrate410(XLoadList* list, short mode, void* user)
{
    // Has to run first: it makes sure there is a front profile for the cast below, and it
    // registers the region's 501 and the resolution's 503 ahead of the profile's entries with the
    // same tags.
    Lane::Registrate410(list, mode, user);
    // The loader hands the second 501 and 503 entries to these.
    static_cast<RadialImgProfile&>(*m_profiles.front()).RegistrateOldFields(list);
}

bool RadialLane::GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                             short positionMode, bool) const
{
    double position = 0;
    if (!Peak::GetPeakPosition(&position, band, positionMode)) return false;
    DEllipse e;
    if (!m_region.RelToEllipse(&e, position)) return false;
    const DRingSegment& ring = m_region.GetRing();
    const double start = double(ring.GetStartAngle());
    const double sweep = Sweep(ring);
    DPoint p;
    // The fallback adds half the sweep to the start instead of averaging the two angles: for 350
    // and 10 degrees the average, 180, would lie opposite the ring.
    if (!ArcCrossing(e, start, sweep, DPoint(0, -1), p) &&
        !ArcCrossing(e, start, sweep, DPoint(0, 1), p))
        p = e.GetPoint(XAngle(start + sweep / 2));
    first = p;
    second = DPoint(p.X() + 10, p.Y());
    return true;
}

void RadialLane::DrawQuerLineOnImg(double position, XOutput& output, bool) const
{
    DEllipse e;
    if (!m_region.RelToEllipse(&e, position)) return;
    const DRingSegment& ring = m_region.GetRing();
    // 90 degrees give 20 points; an arc below 5 degrees still gets 2, one for either end.
    const double degrees = Sweep(ring) * 180.0 / XAngle::PI;
    DrawEllipseSegment(output, e, ring.GetStartAngle(), ring.GetEndAngle(), int(degrees / 5) + 2);
}

// ------------------------------------------------------------------- angle

AngleLane::AngleLane(int channels) : LaneKind(channels) {}

AngleLane::AngleLane(const AngleLaneRegion& region, const char* name, int channels)
    : LaneKind(channels, name)
{
    InitRegion(&region);
}

AngleLane::AngleLane(const AngleLane& other) : LaneKind(other)
{
    InitRegion(&other.m_region);
}

AngleLane::~AngleLane() = default;

std::shared_ptr<Lane> AngleLane::Clone() const
{
    return std::make_shared<AngleLane>(*this);
}

Lane::ProfilePtr AngleLane::NewProfile()
{
    return std::make_shared<AngleImgProfile>(this);
}

void AngleLane::RegistrateRegion(XLoadList* list, short mode)
{
    RegistrateEllipseRegion(list, mode, m_region);
}

bool AngleLane::GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                            short positionMode, bool) const
{
    double position = 0;
    if (!Peak::GetPeakPosition(&position, band, positionMode)) return false;
    DLineSegment segment;
    if (!m_region.RelToLineSeg(&segment, position)) return false;
    // The label line is the region's whole segment, not a piece of fixed length as for a radial
    // lane.
    first = segment.p();
    second = segment.q();
    return true;
}

void AngleLane::DrawQuerLineOnImg(double position, XOutput& output, bool) const
{
    DLineSegment segment;
    if (m_region.RelToLineSeg(&segment, position)) output.DrawLine(segment.p(), segment.q(), false);
}
