/*
 * Computes rectangle, point and ellipse regions, each with an optional frame around it from which
 * a local background is measured. A shape is defined in the unit square and mapped to the image by
 * the region's transform: recalcBounds fills m_points, then BoundsFromPoints derives the rectangle
 * and, with local background on, has the shape's own CalcBkgPoints renew m_framePoints. Integrate,
 * drawing and GetExtension read those stored frame points, so the outline must be current before
 * the frame is computed, and the frame before it is used.
 */
#include "data2d/region/local_bkg_region.h"

#include "base/geometry/rectangle_helpers.h"
#include "base/persist/load_list.h"
#include "data2d/region/region_editors.h"
#include "data2d/region/region_geometry.h"
#include "gui/x_output.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;

namespace {

constexpr double kTwoPi = 6.283185307179586;

using RegionGeometry::Dist;

} // namespace

// ------------------------------------------------------------ LocalBkgRegion

LocalBkgRegion::LocalBkgRegion(OvrType type, uint32_t edgeCount) : RegionOverlay(type, edgeCount) {}

LocalBkgRegion::LocalBkgRegion(const LocalBkgRegion& other)
    : RegionOverlay(other), m_framePoints(other.m_framePoints), m_frameWidth(other.m_frameWidth),
      m_frameShape(other.m_frameShape)
{
}

LocalBkgRegion::~LocalBkgRegion() = default;

bool LocalBkgRegion::IsA(OvrType type) const
{
    return type == OVRTYPE_REGION || type == OVRTYPE_REG_LOCALBKG || RegionOverlay::IsA(type);
}

XOverlayData& LocalBkgRegion::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    AssignRegion(other);
    // A source of another region type has no frame settings to give; this region then keeps its
    // own.
    if (auto* o = dynamic_cast<const LocalBkgRegion*>(&other)) {
        m_framePoints = o->m_framePoints;
        m_frameWidth = o->m_frameWidth;
        m_frameShape = o->m_frameShape;
    }
    return *this;
}

void LocalBkgRegion::Registrate(XLoadList* list, short mode, void* user)
{
    // The frame points are not registered, only the shape and width they are computed from, so
    // they have to be rebuilt through CalcBkgPoints. The background measured by Integrate is
    // registered as a result.
    RegionOverlay::Registrate(list, mode, user);
    list->Registrate(123, &m_frameShape);
    list->Registrate(124, &m_frameWidth);
    list->Registrate(125, &m_ownBackground);
}

void LocalBkgRegion::SetBkgFrame(int32_t width, BkgShape shape)
{
    m_frameWidth = width;
    m_frameShape = shape;
    CalcBkgPoints();
}

// Maps unit-square coordinates to an image point: 0 to 1 spans the region, and values below 0 or
// above 1 lie outside it, which is how the frames are placed.
LPoint LocalBkgRegion::T(double u, double v) const
{
    return m_xform.Translate(DPoint(u, v));
}

void LocalBkgRegion::SetFrameRectangle(double dx, double dy)
{
    // dx and dy are fractions of the region's sides, not pixels: 0.1 puts the corners at -0.1 and
    // 1.1. Because the corners pass through the transform, the frame turns and shifts with the
    // region.
    m_framePoints = {T(-dx, -dy), T(-dx, 1 + dy), T(1 + dx, 1 + dy), T(1 + dx, -dy)};
}

void LocalBkgRegion::BoundsFromPoints()
{
    // Without points the previous rectangle stays as it is.
    if (!m_points.empty()) {
        T_RECTANGLE<int32_t> r(m_points.front(), m_points.front());
        for (const LPoint& p : m_points)
            UnionRectangle(r, p);
        m_rect = r;
    }
    // The frame depends on the outline just computed, so it is renewed with every change of it.
    if (HasLocalBkg()) CalcBkgPoints();
}

bool LocalBkgRegion::Integrate(const GrayScaleImageRawData& raw)
{
    // Goes first because the region's own area and integral are subtracted from the frame's below.
    RegionOverlay::Integrate(raw);
    if (!HasLocalBkg()) return true;
    m_ownBackground = 0;
    // The frame's sum is added as the region's own is, so that the frame
    // less the region leaves the same value.
    RegionCalcArea frame(raw.GetMaxActivity(), 0, raw.GetMaxLevel());
    frame.SetActivityLine(raw.GetActivityLine());
    ImageLineList list;
    if (!m_framePoints.empty())
        LineListUtil::BuildFromPolygon(list, m_framePoints.data(), int(m_framePoints.size()));
    frame.SetLineList(list);
    raw.ProcessCalcArea(frame);
    frame.FinishCalculate();
    // The frame polygon covers the region as well, so the difference is the ring between them. A
    // frame of 150 pixels with sum 1000 around a region of 100 pixels with sum 800 gives 200 / 50
    // = 4 per pixel. If no pixels remain outside the region, the background stays 0, which also
    // avoids a division by zero.
    const double outside = double(frame.GetCount()) - m_area;
    if (outside > 0) m_ownBackground = (frame.GetSum() - m_integral) / outside;
    return true;
}

void LocalBkgRegion::DrawBkgFrame(XOutput& output)
{
    if (!HasLocalBkg() || m_framePoints.empty() || !output.GetOutputDevice()) return;
    // The null brush keeps the frame from being filled over the region and image; the previous
    // brush is put back for whatever is drawn next.
    const SV::Brush old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    output.DrawPolygon(m_framePoints.data(), (unsigned short)m_framePoints.size(), true);
    output.ChangeFillInBrush(old);
}

void LocalBkgRegion::Draw(XOutput& output)
{
    PolyBaseOverlay::Draw(output);
    DrawBkgFrame(output);
}

T_RECTANGLE<int32_t> LocalBkgRegion::GetExtension() const
{
    T_RECTANGLE<int32_t> r = RegionOverlay::GetExtension();
    // The frame reaches beyond the outline, so the extension has to be widened by its points.
    if (HasLocalBkg())
        for (const LPoint& p : m_framePoints)
            UnionRectangle(r, p);
    return r;
}

// ---------------------------------------------------------- RectangleOverlay

RectangleOverlay::RectangleOverlay(bool fixedRatio)
    : RectangleOverlay(OVRTYPE_REG_RECTANGLE, fixedRatio)
{
}

RectangleOverlay::RectangleOverlay(OvrType type, bool fixedRatio) : LocalBkgRegion(type, 4)
{
    if (fixedRatio) FlagSet(OVRFLAG_FIXED_RATIO, true);
}

RectangleOverlay::RectangleOverlay(const RectangleOverlay& other) : LocalBkgRegion(other) {}

RectangleOverlay::~RectangleOverlay() = default;

bool RectangleOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_REGION || type == OVRTYPE_REG_RECTANGLE ||
           type == OVRTYPE_REG_LOCALBKG || LocalBkgRegion::IsA(type);
}

void RectangleOverlay::recalcBounds()
{
    // CalcBkgPoints relies on this order: points 0 and 3 span the x side, points 0 and 1 the y
    // side.
    m_points = {T(0, 0), T(0, 1), T(1, 1), T(1, 0)};
    BoundsFromPoints();
}

void RectangleOverlay::CalcBkgPoints()
{
    // Cleared before the checks, so a region too small for a frame ends up with none instead of an
    // outdated one.
    m_framePoints.clear();
    if (m_points.size() < 4) return;
    const double lx = Dist(m_points[0], m_points[3]);
    const double ly = Dist(m_points[0], m_points[1]);
    // Sides under one pixel would make the fractions below huge or divide by zero.
    if (lx < 1 || ly < 1) return;
    // Turns the width in pixels into a fraction of each side: 5 pixels on a side of 50 give 0.1.
    SetFrameRectangle(m_frameWidth / lx, m_frameWidth / ly);
}

std::shared_ptr<XOverlayData> RectangleOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<RectangleOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

XOverlayEditor* RectangleOverlay::CreateEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& self)
{
    // The caller takes over the new editor; the region keeps no pointer to it.
    return new RectangleEditor(output, self);
}

// -------------------------------------------------------- PointRegionOverlay

PointRegionOverlay::PointRegionOverlay() : RectangleOverlay(OVRTYPE_REG_POINT, true)
{
    ScaleBy(0.5, 0.5, true, true);
    // An assignment, not FlagSet: it replaces whatever overlay flags the steps before have left,
    // so it has to stay last.
    XOverlayData::m_flags = OVRFLAG_FIXED_RATIO | OVRFLAG_MOVE;
}

PointRegionOverlay::PointRegionOverlay(const PointRegionOverlay& other) : RectangleOverlay(other) {}

PointRegionOverlay::~PointRegionOverlay() = default;

bool PointRegionOverlay::IsA(OvrType type) const
{
    // A point region also answers to the rectangle type, so code that treats the two differently
    // must ask for the point type first.
    return type == OVRTYPE_REGION || type == OVRTYPE_REG_RECTANGLE ||
           type == OVRTYPE_REG_LOCALBKG || type == OVRTYPE_REG_POINT || RectangleOverlay::IsA(type);
}

void PointRegionOverlay::CalcBkgPoints()
{
    // dy by sqrt(22), not sqrt(2): see the class comment.
    SetFrameRectangle(m_frameWidth / std::sqrt(2.0), m_frameWidth / std::sqrt(22.0));
}

void PointRegionOverlay::Draw(XOutput& output)
{
    RectangleOverlay::Draw(output);
    if (!output.GetOutputDevice() || m_points.empty()) return;
    // The marker sits on the first outline point, the mapped corner (0, 0), and is drawn last so
    // that it lies over the outline.
    output.DrawMarker(m_points.front(), SV::T_SIZE<short>(MarkerSize, MarkerSize), MARKER_X,
                      SV::Color(SV::COL_BLACK), MARKER_FILLED);
}

std::shared_ptr<XOverlayData> PointRegionOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<PointRegionOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

XOverlayEditor* PointRegionOverlay::CreateEditor(XOutput& output,
                                                 const std::shared_ptr<XOverlayData>& self)
{
    return new PointRegionEditor(output, self);
}

// ------------------------------------------------------------ EllipseOverlay

EllipseOverlay::EllipseOverlay(bool fixedRatio) : LocalBkgRegion(OVRTYPE_REG_ELLIPSE, 72)
{
    if (fixedRatio) FlagSet(OVRFLAG_FIXED_RATIO, true);
}

EllipseOverlay::EllipseOverlay(const EllipseOverlay& other) : LocalBkgRegion(other) {}

EllipseOverlay::~EllipseOverlay() = default;

bool EllipseOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_REGION || type == OVRTYPE_REG_ELLIPSE || type == OVRTYPE_REG_LOCALBKG ||
           LocalBkgRegion::IsA(type);
}

// Chooses the number of outline points from the size of the box between two opposite corners. The
// result is a multiple of 4 from 8 to 72, so that a quarter, half and three quarters of it are
// exact indices; CalcBkgPoints measures the axes at these.
int32_t EllipseOverlay::OutlineCount(const LPoint& a, const LPoint& b)
{
    // Widened to 64 bits before subtracting, as the difference of two 32-bit coordinates can
    // overflow.
    int64_t extent = std::llabs(int64_t(b.X()) - a.X()) + std::llabs(int64_t(b.Y()) - a.Y());
    if (extent % 2 != 0) ++extent;
    int64_t n = 2 * extent;
    // A box of 7 by 4 has extent 11, rounded up to 12, which gives 24 and then 20. A count of 12
    // stays, and a box without extent goes to -4 and is raised to 8 by the clamp.
    if (n % 12 == 0 && n != 12) n -= 4;
    return int32_t(std::clamp<int64_t>(n, 8, 72));
}

void EllipseOverlay::recalcBounds()
{
    const int32_t n = OutlineCount(T(0, 0), T(1, 1));
    m_points.assign(size_t(n), LPoint(0, 0));
    m_points[0] = T(1, 0.5);
    for (int32_t i = 1; i < n; ++i) {
        // The small offset moves the quarter points just off the axes: there the cosine is about
        // -0.000001 instead of rounding noise of either sign. Point 0 is set exactly above.
        const double phi = kTwoPi * i / n + 0.000001;
        m_points[size_t(i)] = T((std::cos(phi) + 1) / 2, (std::sin(phi) + 1) / 2);
    }
    BoundsFromPoints();
}

void EllipseOverlay::CalcBkgPoints()
{
    m_framePoints.clear();
    const size_t n = m_points.size();
    if (n < 4) return;
    // Points half the outline apart are the ends of one axis, so these are the full lengths of the
    // two axes, also for a rotated ellipse.
    const double dxs = Dist(m_points[0], m_points[n / 2]);
    const double dys = Dist(m_points[n / 4], m_points[3 * n / 4]);
    if (dxs < 1 || dys < 1) return;
    const double dx = m_frameWidth / dxs, dy = m_frameWidth / dys;
    // Any other shape value leaves the frame empty.
    if (m_frameShape == BKGSHAPE_RECTANGLE) {
        SetFrameRectangle(dx, dy);
    } else if (m_frameShape == BKGSHAPE_ELLIPSE) {
        const int32_t m = OutlineCount(T(-dx, -dy), T(1 + dx, 1 + dy));
        // Radii in the unit square, where the region's own is 0.5: with dx at 0.1 the frame's is
        // 0.6 and reaches from -0.1 to 1.1. The point count above comes from the enlarged box, so
        // a larger frame can get more points than the outline.
        const double rx = dx + 0.5, ry = dy + 0.5;
        m_framePoints.reserve(size_t(m));
        for (int32_t i = 0; i < m; ++i) {
            const double phi = kTwoPi * i / m + 0.000001;
            m_framePoints.push_back(T(rx * std::cos(phi) + 0.5, ry * std::sin(phi) + 0.5));
        }
    }
}

std::shared_ptr<XOverlayData> EllipseOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<EllipseOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

XOverlayEditor* EllipseOverlay::CreateEditor(XOutput& output,
                                             const std::shared_ptr<XOverlayData>& self)
{
    return new EllipseEditor(output, self);
}
