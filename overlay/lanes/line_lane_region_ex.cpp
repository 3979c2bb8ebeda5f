/*
 * Routes drawing, hit testing, distance and intersection of a lane by its line type: the base
 * class polyline, a circular arc or a parabola. Arc derives centre, radius and turn afresh from
 * the three nodes on each call, while ParabelParameters fits coefficients in the local frame kept
 * in m_transformator. Drawing also records the curve's bounding rectangle in m_extension, and the
 * curve checks consult that rectangle first, so a lane should be drawn before it is hit tested.
 * Whatever moves the nodes has to move m_transformator with them, as Translate does, or the
 * parabola no longer fits its frame.
 */
#include "overlay/lanes/line_lane_region_ex.h"

#include "base/geometry/d_line.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/interpolation.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_local.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"

#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::kEmpty;

using ovrlocal::Sign;

// Positive when turning from u to v takes the same sense as turning from the x axis to the y axis:
// u = (1,0), v = (0,1) gives 1, and swapping them gives -1.
double Cross(const DPoint& u, const DPoint& v)
{
    return u.X() * v.Y() - u.Y() * v.X();
}

// n + 1 points of the arc from a to b about c, rotating by equal steps.
std::vector<DPoint> SampleArc(const DPoint& a, const DPoint& b, const DPoint& c, int n)
{
    std::vector<DPoint> out;
    DPoint v = a - c;
    const double len2 = v.X() * v.X() + v.Y() * v.Y();
    // A radius near zero would make the division below meaningless, so the result stays empty and
    // DrawPolyline then draws nothing.
    if (std::sqrt(len2) <= 1e-5) return out;
    out.push_back(a);
    const DPoint w = b - c;
    const double step = MathUtil::SafeAcos((v.X() * w.X() + v.Y() * w.Y()) / len2) / n;
    LinXForm rotate;
    rotate.RotateBy(std::sin(step), std::cos(step));
    for (int i = 0; i < n; ++i) {
        rotate.TranslateDoubleInPlace(v);
        out.push_back(c + v);
    }
    return out;
}

} // namespace

LineLaneRegionEx::LineLaneRegionEx()
{
    SetLineType(LANE_LINETYPE_POLYLINE);
    SetVersion(799);
}

LineLaneRegionEx::LineLaneRegionEx(const LineLaneRegionEx& other)
    : LineLaneRegion(other), m_transformator(other.m_transformator)
{
}

LineLaneRegionEx::LineLaneRegionEx(const T_POINT<int32_t>& start, const T_POINT<int32_t>& end,
                                   double width, double maxPixelValue, short type)
    : LineLaneRegion(start, end, width, maxPixelValue, type)
{
    SetLineType(LANE_LINETYPE_POLYLINE);
    SetVersion(799);
}

LineLaneRegionEx::LineLaneRegionEx(const DPoint& start, const DPoint& end, double width,
                                   double maxPixelValue, short type)
    : LineLaneRegionEx(T_POINT<int32_t>(RoundHalfAway(start.X()), RoundHalfAway(start.Y())),
                       T_POINT<int32_t>(RoundHalfAway(end.X()), RoundHalfAway(end.Y())), width,
                       maxPixelValue, type)
{
}

LineLaneRegionEx& LineLaneRegionEx::operator=(const LineLaneRegionEx& other)
{
    LineLaneRegion::operator=(other);
    m_transformator = other.m_transformator;
    m_extension = other.m_extension;
    return *this;
}

LineLaneRegionEx::~LineLaneRegionEx() = default;

// The copy starts with an empty extension, and ArcCheck and ParabelCheck look at the extension
// first, so a clone needs its own Draw before they can judge by the curve.
LaneRegion* LineLaneRegionEx::Clone() const
{
    return new LineLaneRegionEx(*this);
}

void LineLaneRegionEx::SetLineType(unsigned short type)
{
    // Only the line type bits are replaced: flags 0x103 with LANE_LINETYPE_ARC become 0x003 |
    // 0x080 = 0x083. Bits of type outside the mask are dropped.
    const int32_t flags = (GetFlags() & ~int32_t(LANE_LINETYPE_MASK)) | (type & LANE_LINETYPE_MASK);
    if (flags != GetFlags()) SetFlags(flags);
}

unsigned short LineLaneRegionEx::GetLineType() const
{
    return (unsigned short)(GetFlags() & LANE_LINETYPE_MASK);
}

void LineLaneRegionEx::Translate(const LinXForm& xform)
{
    LineLaneRegion::Translate(xform);
    // The parabola is fitted through the inverse of this transformator, so it must take the same
    // step as the nodes; otherwise their local coordinates would change with each move.
    m_transformator ^= xform;
}

bool LineLaneRegionEx::CanAddPoint(int index, int32_t position) const
{
    // The curve code works with exactly three nodes, so a fourth would make HasCurveNodes fail and
    // turn the curve back into a polyline.
    const unsigned short t = GetLineType();
    if ((t == LANE_LINETYPE_ARC || t == LANE_LINETYPE_PARABEL) && size() >= 3) return false;
    return LineLaneRegion::CanAddPoint(index, position);
}

double LineLaneRegionEx::Distance(const T_POINT<int32_t>& point) const
{
    // Integer points take the same path as fractional ones, so both overloads agree for each line
    // type.
    return Distance(DPoint(point));
}

double LineLaneRegionEx::Distance(const DPoint& point) const
{
    switch (GetLineType()) {
    case LANE_LINETYPE_PARABEL:
        return ParabelDistance(point);
    case LANE_LINETYPE_ARC:
        return ArcDistance(point);
    default:
        // The base class measures from integer points, so fractions are cut off towards zero: 7.9
        // becomes 7 and -7.9 becomes -7. Points from the integer overload pass through unchanged.
        return LineLaneRegion::Distance(
            T_POINT<int32_t>(GeometryRounding::TruncateTowardZero(point.X()),
                             GeometryRounding::TruncateTowardZero(point.Y())));
    }
}

// The line type plays no part here: arcs and parabolas are also judged by the base class between
// from and to.
int32_t LineLaneRegionEx::Check(const T_POINT<int32_t>& point, int32_t from, int32_t to) const
{
    return LineLaneRegion::Check(point, from, to);
}

int32_t LineLaneRegionEx::Check(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& size) const
{
    switch (GetLineType()) {
    case LANE_LINETYPE_PARABEL:
        return ParabelCheck(point, size);
    case LANE_LINETYPE_ARC:
        return ArcCheck(point, size);
    default:
        return LineLaneRegion::Check(point, size);
    }
}

bool LineLaneRegionEx::Intersect(const LineLaneRegion& other, DPoint& point, double& rel) const
{
    bool found;
    switch (GetLineType()) {
    case LANE_LINETYPE_PARABEL:
        found = ParabelIntersect(other, point);
        break;
    case LANE_LINETYPE_ARC:
        found = ArcIntersect(other, point);
        break;
    default:
        found = PolygonIntersect(other, point);
        break;
    }
    // This runs whether or not a crossing was found, and the helpers leave point alone when they
    // find none. rel therefore describes a crossing only when the result is true.
    PtToRel(point, rel);
    return found;
}

void LineLaneRegionEx::Draw(XOutput& output, const SV::Pen& pen, short flags) const
{
    switch (GetLineType()) {
    case LANE_LINETYPE_PARABEL:
        ParabelDraw(output, pen, flags);
        break;
    case LANE_LINETYPE_ARC:
        ArcDraw(output, pen, flags);
        break;
    default:
        LineLaneRegion::Draw(output, pen, flags);
        // Curve types store their own rectangle while drawing; a polyline stores that of its
        // nodes, so no curve rectangle survives a change of line type and redraw.
        m_extension = UnionRect();
        break;
    }
}

// ----------------------------------------------------------------------- Arc

void LineLaneRegionEx::Arc(DPoint& centre, double& radius, int& turn, int& result) const
{
    // These defaults stand when the node count is not three; centre and radius are then not
    // written, so callers test result before using them.
    result = -1;
    turn = 0;
    if (!HasCurveNodes()) return;
    const T_POINT<int32_t> n0 = Pt(0), n1 = Pt(1), n2 = Pt(2);
    result = CalcCircleDouble(DPoint(n0), DPoint(n1), DPoint(n2), centre, radius);
    // Twice the signed area of the node triangle, in 64 bits because products of int32 differences
    // can exceed 32 bits. Nodes (0,0), (10,0), (10,10) give 10 * 10 - 0 * 10 = 100, hence turn 1;
    // nodes on one line give 0.
    const int64_t cross = (int64_t(n2.Y()) - n0.Y()) * (int64_t(n1.X()) - n0.X()) -
                          (int64_t(n1.Y()) - n0.Y()) * (int64_t(n2.X()) - n0.X());
    turn = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// Orders the outer nodes by turn, so that drawing and intersecting run the arc in one fixed sense
// whichever way the nodes were placed. With turn 1 the arc starts at node 2 and ends at node 0.
void LineLaneRegionEx::ArcEnds(int turn, DPoint& start, DPoint& end) const
{
    start = DPoint(turn < 0 ? Pt(0) : Pt(2));
    end = DPoint(turn < 0 ? Pt(2) : Pt(0));
}

double LineLaneRegionEx::ArcDistance(const DPoint& point) const
{
    DPoint c;
    double r = 0;
    int turn = 0, result = -1;
    Arc(c, r, turn, result);
    if (result == -1) {
        if (size() < 3)
            return LineLaneRegion::Distance(
                T_POINT<int32_t>(GeometryRounding::TruncateTowardZero(point.X()),
                                 GeometryRounding::TruncateTowardZero(point.Y())));
        // Without a circle the arc degenerates to a straight line, taken through the first and
        // third node.
        return std::fabs(DLine(DPoint(Pt(0)), DPoint(Pt(2)), 1).Distance(point));
    }
    // The gap to the full circle, not just to the piece between the end nodes. With centre (0,0)
    // and radius 5, the points (3,0) and (9,0) are 2 and 4 away.
    return std::fabs((point - c).Length() - r);
}

int32_t LineLaneRegionEx::ArcCheck(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& size) const
{
    const int32_t r = LineLaneRegion::Check(point, size);
    const int32_t kind = r & 0xFFFF;
    // The curve test may only overrule the base class when its low half is 0 or 10 and the point
    // lies within the rectangle of the last drawing. In other cases the polyline answer stands.
    if (!HasCurveNodes() || (kind != 0 && kind != 10) || !m_extension.IsInside(point)) return r;
    const double tolerance = std::hypot(double(size.Width()), double(size.Height()));
    // The low half is 10 when the curve is within the tolerance and 0 when it is not. A 3 by 4
    // size gives a tolerance of 5, and a distance of exactly 5 no longer counts.
    return tolerance > ArcDistance(DPoint(point)) ? int32_t(0xFFFF000Au) : int32_t(0xFFFF0000u);
}

// Converts to the 16-bit device coordinates that SV::Polygon takes. The point count is 16 bits
// too, which suffices for the 21 points of a clipped arc and the 120 of a parabola.
void LineLaneRegionEx::DrawPolyline(XOutput& output, const std::vector<DPoint>& points) const
{
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device || points.size() < 2) return;
    std::vector<T_POINT<short>> dev;
    dev.reserve(points.size());
    for (const DPoint& p : points) {
        const T_POINT<int32_t> d = output.toDevice(p);
        dev.emplace_back(short(d.X()), short(d.Y()));
    }
    device->DrawPolyLine(SV::Polygon(uint16_t(dev.size()), dev.data()));
}

// Finds where the arc crosses the border of the work area and draws the piece between as short
// chords. The crossings are computed in device units but mapped back, since SampleArc and
// DrawPolyline work in the output's raw coordinates.
void LineLaneRegionEx::DrawClippedArc(XOutput& output, const DPoint& c, const DPoint& start,
                                      const DPoint& end) const
{
    auto dev = [&](const DPoint& p) {
        double x = p.X(), y = p.Y();
        output.toDevicePoint(x, y);
        return DPoint(x, y);
    };
    const DPoint dc = dev(c), ds = dev(start), de = dev(end);
    // Measured between converted points, because the radius in lane coordinates does not include
    // the output's scale.
    const double radius = (de - dc).Length();
    T_RECTANGLE<short> work = output.GetDeviceWorkRect();
    // The margin of five device units puts the cut ends just outside the work area, so they do not
    // show.
    InflateRectangle(work, 5, 5);
    const double l = work.Left(), t = work.Top(), r = work.Right(), b = work.Bottom();
    const DLineSegment edges[4] = {
        DLineSegment(DPoint(l, t), DPoint(r, t)), DLineSegment(DPoint(r, t), DPoint(r, b)),
        DLineSegment(DPoint(r, b), DPoint(l, b)), DLineSegment(DPoint(l, b), DPoint(l, t))};
    std::vector<DPoint> found;
    for (const DLineSegment& edge : edges) {
        std::vector<DPoint> hits;
        edge.IntersectArc(ds, de, dc, radius, hits);
        for (const DPoint& h : hits)
            found.push_back(output.toRaw(h));
    }
    // A single crossing means that one end lies inside the border. That end completes the pair:
    // start if it is inside, otherwise end.
    if (found.size() == 1) {
        const T_POINT<short> s(short(RoundHalfAway(ds.X())), short(RoundHalfAway(ds.Y())));
        found.push_back(work.IsInside(s) ? start : end);
    }
    if (found.size() != 2) return;
    DPoint p = found[0], q = found[1];
    // SampleArc rotates in one sense only. The pair is swapped when its orientation about the
    // centre disagrees with that of the arc's own ends.
    if (Sign(Cross(q - c, p - c)) != Sign(Cross(start - c, end - c))) std::swap(p, q);
    DrawPolyline(output, SampleArc(p, q, c, 20));
}

void LineLaneRegionEx::ArcDraw(XOutput& output, const SV::Pen& pen, short flags) const
{
    DPoint c;
    double r = 0;
    int turn = 0, result = -1;
    Arc(c, r, turn, result);
    // Without a circle or device the nodes are drawn as a polyline, and the extension must follow
    // what was drawn.
    if (result == -1 || !output.GetOutputDevice()) {
        LineLaneRegion::Draw(output, pen, flags);
        m_extension = UnionRect();
        return;
    }
    DPoint start, end;
    ArcEnds(turn, start, end);
    const SV::Pen oldPen = output.ChangePen(pen);
    // The null brush keeps the arc from being filled; pen and brush are both put back afterwards
    // because the output is shared with other drawing code.
    const SV::Brush oldBrush = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    // The rectangle is the square around the full circle: centre (10,10) and radius 5 give 5, 5,
    // 15, 15. When DrawArc returns false, the visible piece is drawn as a polyline instead.
    if (!output.DrawArc(DRectangle(c.X() - r, c.Y() - r, c.X() + r, c.Y() + r), start, end, false))
        DrawClippedArc(output, c, start, end);
    output.ChangeFillInBrush(oldBrush);
    output.ChangePen(oldPen);
    // The end is passed before the start here, the reverse of the DrawArc call. Both are nodes
    // with whole coordinates, so rounding leaves them unchanged; only the centre loses its
    // fraction.
    m_extension =
        ArcExtension(T_POINT<int32_t>(GeometryRounding::TruncateTowardZero(c.X()),
                                      GeometryRounding::TruncateTowardZero(c.Y())),
                     T_POINT<int32_t>(RoundHalfAway(end.X()), RoundHalfAway(end.Y())),
                     T_POINT<int32_t>(RoundHalfAway(start.X()), RoundHalfAway(start.Y())));
}

bool LineLaneRegionEx::ArcIntersect(const LineLaneRegion& other, DPoint& point) const
{
    DPoint c;
    double r = 0;
    int turn = 0, result = -1;
    Arc(c, r, turn, result);
    if (result == -1) return PolygonIntersect(other, point);
    DPoint start, end;
    ArcEnds(turn, start, end);
    // The other lane counts as the straight segments between its nodes, whatever its own line
    // type. The first segment with a hit decides, so the result follows the other lane's node
    // order.
    for (size_t j = 0; j + 1 < other.size(); ++j) {
        std::vector<DPoint> hits;
        DLineSegment(DPoint(other.Pt(j)), DPoint(other.Pt(j + 1)))
            .IntersectArc(start, end, c, r, hits);
        if (!hits.empty()) {
            point = hits.front();
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ Parabola

int LineLaneRegionEx::ParabelParameters(std::vector<double>& c) const
{
    c.clear();
    if (!HasCurveNodes()) return 0;
    // The nodes are taken back into the local frame, where the curve is a plain function of x even
    // if it lies rotated on the image.
    LinXForm inverse(m_transformator);
    inverse.Invert();
    return MakeParabelFromThreePoints(inverse.TranslateDouble(Pt(0)),
                                      inverse.TranslateDouble(Pt(1)),
                                      inverse.TranslateDouble(Pt(2)), c);
}

int LineLaneRegionEx::Parabel(std::vector<DPoint>* points, std::vector<T_POINT<int32_t>>* intPoints,
                              int count) const
{
    std::vector<double> c;
    const int result = ParabelParameters(c);
    // On failure the vectors and the extension keep their former contents, so callers must test
    // for 3 first.
    if (result != 3) return result;
    std::vector<DPoint> ownPoints;
    std::vector<T_POINT<int32_t>> ownInts;
    if (!points) points = &ownPoints;
    if (!intPoints) intPoints = &ownInts;
    points->clear();
    intPoints->clear();
    // The rectangle starts with the two outer nodes and grows by each sample, which takes in a
    // bulge beyond them.
    T_RECTANGLE<int32_t> ext(Pt(0), Pt(2));
    m_extension = ext.Justify();
    for (int i = 0; i < count; ++i) {
        // Both ends are included: count 5 gives x = 0, 0.25, 0.5, 0.75 and 1. A count of 1 samples
        // x = 0 alone and avoids a division by zero. With c = {4, 0, 0}, x = 0.5 gives y = 1.
        const double x = count > 1 ? double(i) / (count - 1) : 0.0;
        const double y = c[0] * x * x + c[1] * x + c[2];
        const DPoint p = m_transformator.TranslateDouble(DPoint(x, y));
        points->push_back(p);
        const T_POINT<int32_t> ip(GeometryRounding::TruncateTowardZero(p.X()),
                                  GeometryRounding::TruncateTowardZero(p.Y()));
        intPoints->push_back(ip);
        UnionRectangle(m_extension, ip);
    }
    return 3;
}

void LineLaneRegionEx::ParabelDraw(XOutput& output, const SV::Pen& pen, short flags) const
{
    std::vector<DPoint> samples;
    // The Parabel call comes last because it samples the curve and sets m_extension; the fallback
    // then replaces the extension by that of the nodes.
    if (!HasCurveNodes() || !output.GetOutputDevice() || Parabel(&samples, nullptr, 120) != 3) {
        LineLaneRegion::Draw(output, pen, flags);
        m_extension = UnionRect();
        return;
    }
    const SV::Pen oldPen = output.ChangePen(pen);
    DrawPolyline(output, samples);
    output.ChangePen(oldPen);
}

// Sends ten lines through the point, 18 degrees apart, and takes the nearest crossing with the
// parabola. The result is an approximation that can exceed the true distance, since the nearest
// spot may lie between two lines.
double LineLaneRegionEx::ParabelDistance(const DPoint& point) const
{
    std::vector<double> c;
    if (ParabelParameters(c) != 3)
        return LineLaneRegion::Distance(
            T_POINT<int32_t>(GeometryRounding::TruncateTowardZero(point.X()),
                             GeometryRounding::TruncateTowardZero(point.Y())));
    LinXForm inverse(m_transformator);
    inverse.Invert();
    const DPoint q = inverse.TranslateDouble(point);
    std::vector<DPoint> found;
    DPoint dir(1, 0);
    LinXForm turn;
    turn.RotateBy(std::sin(0.3141592653589793), std::cos(0.3141592653589793));
    // Ten steps of 18 degrees cover half a turn, which is enough because a line also reaches the
    // opposite direction.
    for (int i = 0; i < 10; ++i) {
        std::vector<DPoint> hits;
        DLine(q, dir, 2).IntersectParabel(c, hits);
        found.insert(found.end(), hits.begin(), hits.end());
        turn.TranslateDoubleInPlace(dir);
    }
    // Crossings are mapped back before measuring, so any scale in the local frame does not distort
    // the length. With no crossing, the huge start value is returned and no ordinary tolerance
    // reaches it.
    double best = 1e100;
    for (const DPoint& f : found)
        best = std::min(best, (m_transformator.TranslateDouble(f) - point).Length());
    return best;
}

int32_t LineLaneRegionEx::ParabelCheck(const T_POINT<int32_t>& point,
                                       const T_SIZE<int32_t>& size) const
{
    const int32_t r = LineLaneRegion::Check(point, size);
    const int32_t kind = r & 0xFFFF;
    if (!HasCurveNodes() || (kind != 0 && kind != 10) || !m_extension.IsInside(point)) return r;
    // Wider than for an arc: a 3 by 4 size gives 5 * 1.4 = 7, so a distance of 6 hits here but
    // misses in ArcCheck.
    const double tolerance = std::hypot(double(size.Width()), double(size.Height())) * 1.4;
    return tolerance > ParabelDistance(DPoint(point)) ? int32_t(0xFFFF000Au) : int32_t(0xFFFF0000u);
}

bool LineLaneRegionEx::ParabelIntersect(const LineLaneRegion& other, DPoint& point) const
{
    std::vector<double> c;
    if (ParabelParameters(c) != 3) return PolygonIntersect(other, point);
    LinXForm inverse(m_transformator);
    inverse.Invert();
    for (size_t j = 0; j + 1 < other.size(); ++j) {
        std::vector<DPoint> hits;
        // A linear map keeps segments straight, so the crossing can be solved in the local frame
        // and only the hit mapped back.
        DLineSegment(inverse.TranslateDouble(other.Pt(j)), inverse.TranslateDouble(other.Pt(j + 1)))
            .IntersectParabel(c, hits);
        if (!hits.empty()) {
            point = m_transformator.TranslateDouble(hits.front());
            return true;
        }
    }
    return false;
}

// Tests each segment pair and stops at the first hit, so among several crossings the one on this
// lane's earliest segment wins. point is left alone when nothing crosses.
bool LineLaneRegionEx::PolygonIntersect(const LineLaneRegion& other, DPoint& point) const
{
    if (size() < 2 || other.size() < 2) return false;
    for (size_t i = 0; i + 1 < size(); ++i) {
        const DLineSegment mine(DPoint(Pt(i)), DPoint(Pt(i + 1)));
        for (size_t j = 0; j + 1 < other.size(); ++j) {
            std::vector<DPoint> hits;
            mine.IntersectLineSegment(DLineSegment(DPoint(other.Pt(j)), DPoint(other.Pt(j + 1))),
                                      hits);
            if (!hits.empty()) {
                point = hits.front();
                return true;
            }
        }
    }
    return false;
}
