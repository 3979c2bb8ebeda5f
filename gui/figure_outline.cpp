/*
 * Turns figure parts into points and draws them. The arrow head is computed in device pixels: its
 * tip goes through toDevice, while rotation, flip and scale are applied by hand to its angle and
 * length. Arcs are sampled into polylines that the XOutput draws itself, and a ring segment
 * combines two such arcs with two lines.
 */
#include "gui/figure_outline.h"

#include "base/geometry/d_ellipse.h"
#include "base/geometry/d_ring.h"
#include "base/geometry/x_angle.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "platform/sv/polygon.h"

#include <cmath>
#include <vector>

using SV::T_POINT;
using SV::T_RECTANGLE;

T_RECTANGLE<short> DrawTip(XOutput& output, const T_POINT<int32_t>& tip,
                           const T_POINT<int32_t>& direction, short length, int flags)
{
    // A zero vector has no angle, but atan2 would still return 0 and give a head lying along the x
    // axis.
    if (direction.X() == 0 && direction.Y() == 0)
        return T_RECTANGLE<short>(0, 0, T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY);
    double deg = std::atan2(double(direction.Y()), double(direction.X())) * 180.0 / M_PI +
                 output.GetRotation();
    if (output.IsFlipped()) deg = -deg;
    double L = length;
    if (flags & 1) L *= output.GetScale().ToDouble();
    const double rad = deg * M_PI / 180.0;
    const double c = L * std::cos(rad), s = L * std::sin(rad);
    const T_POINT<short> t = output.toDevice(tip);
    auto at = [&t](double dx, double dy) {
        return T_POINT<short>(short(t.X() + RoundToInt(dx)), short(t.Y() + RoundToInt(dy)));
    };
    // With c = 100 and s = 0 the points lie at (100, -50), (75, 0) and (100, 50) from the tip. The
    // fifth point repeats the first because a polyline does not close itself.
    T_POINT<short> pts[5] = {t, at(0.5 * s + c, s - 0.5 * c), at(0.75 * c, 0.75 * s),
                             at(c - 0.5 * s, 0.5 * c + s), t};
    SV::OutputDevice* dev = output.GetOutputDevice();
    if (dev) {
        if (dev->GetOutDevType() == SV::OUTDEV_WINDOW && dev->GetRasterOp() == SV::ROP_XOR) {
            dev->DrawPolyLine(SV::Polygon(5, pts));
        } else {
            const SV::Brush old = dev->ChangeFillInBrush(SV::Brush(dev->GetPen().GetColor()));
            dev->DrawPolygon(SV::Polygon(4, pts));
            dev->ChangeFillInBrush(old);
        }
    }
    T_RECTANGLE<short> r(pts[0], pts[0]);
    for (int i = 1; i < 4; ++i)
        r.Union(T_RECTANGLE<short>(pts[i], pts[i]));
    return r;
}

void DrawEllipseSegment(XOutput& output, const DEllipse& ellipse, const XAngle& start,
                        const XAngle& end, int count)
{
    if (count <= 0) return;
    double span = double(end) - double(start);
    // Equal angles become a full turn, and an arc from 270 to 90 degrees spans 180 instead of
    // -180.
    if (span <= 0) span += XAngle::TWO_PI;
    const double step = span / count;
    std::vector<DPoint> pts;
    pts.reserve(size_t(count) + 1);
    XAngle a(start);
    for (int i = 0; i <= count; ++i) {
        pts.push_back(ellipse.GetPoint(a));
        a += step;
    }
    output.DrawPolyLine(pts.data(), static_cast<unsigned short>(pts.size()), false);
}

void Draw(XOutput& output, const DRingSegment& seg, int count)
{
    DrawEllipseSegment(output, seg.GetOuterEllipseConst(), seg.GetStartAngle(), seg.GetEndAngle(),
                       count);
    DrawEllipseSegment(output, seg.GetInnerEllipse(), seg.GetStartAngle(), seg.GetEndAngle(),
                       count);
    output.DrawLine(seg.GetOuterSegStart(), seg.GetCenter(), false);
    output.DrawLine(seg.GetOuterSegEnd(), seg.GetCenter(), false);
}
