/*
 * Measures and draws the line between two image points, with a tick at each end and a text giving
 * the length. The ends are kept as local points m_first and m_second; recalcBounds maps them
 * through m_xform to the integer m_points, from which measuring, hit tests and drawing work.
 * Lengths count both end pixels, so GetDistance, GetInflate and SetDistance share one half-pixel
 * convention and must be changed together. Draw also records how far ticks and text reach, which
 * GetExtension later uses. Loading parks the ends in m_storedPoints until SetupAfterLoad takes
 * them over.
 */
#include "overlay/shapes/distance_overlay.h"

#include "overlay/core/overlay_local.h"
#include "overlay/editors/distance_overlay_editor.h"

#include "base/geometry/d_line.h"
#include "base/geometry/format_util.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "gui/x_output.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using ovrlocal::Rnd;

// The device pixel of a raw point plus a raw offset, rounded to the nearest pixel.
T_POINT<short> DeviceEnd(const XOutput& output, const T_POINT<int32_t>& raw, const DSize& offset)
{
    const T_POINT<short> d = output.toDevice(raw);
    double ox = offset.Width(), oy = offset.Height();
    output.toDeviceSize(ox, oy);
    // Adding 0.5 before floor rounds negative values to the nearest pixel too: -2.3 becomes -2,
    // where a plain cast after the addition would give -1.
    return T_POINT<short>(short(std::floor(d.X() + ox + 0.5)), short(std::floor(d.Y() + oy + 0.5)));
}

// The device pixel of a raw point given as doubles.
T_POINT<short> DevicePixel(const XOutput& output, const DPoint& raw)
{
    const T_POINT<int32_t> d = output.toDevice(raw);
    return T_POINT<short>(short(d.X()), short(d.Y()));
}

} // namespace

DistanceOverlay::DistanceOverlay(OvrType type) : PolyBaseOverlay(type, 2)
{
    // This assignment replaces whatever flags the base constructor set, rather than adding to
    // them.
    m_flags = OVRFLAG_SCALE | OVRFLAG_CREATE_BY_DRAG;
}

DistanceOverlay::DistanceOverlay(const DistanceOverlay& other)
    : SV::LinkHdl(other), PolyBaseOverlay(other), m_first(other.m_first), m_second(other.m_second),
      m_unit(other.m_unit), m_name(other.m_name), m_number(other.m_number),
      m_options(other.m_options), m_snapper(other.m_snapper)
{
}

DistanceOverlay::~DistanceOverlay() = default;

DistanceOverlay& DistanceOverlay::operator=(const DistanceOverlay& other)
{
    // The cast picks the virtual overload; a plain assignment would recurse into this operator.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& DistanceOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    PolyBaseOverlay::operator=(other);
    if (auto* o = dynamic_cast<const DistanceOverlay*>(&other)) {
        m_first = o->m_first;
        m_second = o->m_second;
        m_unit = o->m_unit;
        m_extentX = o->m_extentX;
        m_extentY = o->m_extentY;
        m_options = o->m_options;
        m_name = o->m_name;
        m_number = o->m_number;
        m_snapper = o->m_snapper;
    }
    return *this;
}

bool DistanceOverlay::IsA(OvrType type) const
{
    return type == OVRKIND_DISTANCE || PolyBaseOverlay::IsA(type);
}

std::shared_ptr<XOverlayData> DistanceOverlay::clone(bool) const
{
    return std::make_shared<DistanceOverlay>(*this);
}

void DistanceOverlay::SetUnit(short unit)
{
    // A unit that doesn't measure distance is ignored silently and the previous one stays.
    if (XUnit::IsDistanceUnit(unit)) m_unit = unit;
}

// Length in pixels, both end pixels included. The longer side grows by one and the shorter in
// proportion, so the direction is kept: sides 3 and 4 become 3.75 and 5, giving 6.25. A level line
// from 0 to 9 gives 10, and coinciding ends give 1. Each division is by the larger side, which
// can't be zero there.
double DistanceOverlay::GetDistance() const
{
    const double c = std::fabs(double(m_points[1].X()) - m_points[0].X());
    const double d = std::fabs(double(m_points[1].Y()) - m_points[0].Y());
    if (c > d) return std::sqrt((c + 1) * (c + 1) + (d + d / c) * (d + d / c));
    if (d > c) return std::sqrt((d + 1) * (d + 1) + (c + c / d) * (c + c / d));
    if (c > 0) return std::sqrt((c + 1) * (c + 1) + (d + 1) * (d + 1));
    return 1.0;
}

void DistanceOverlay::GetInflate(DSize* offsets) const
{
    GetInflate(offsets, std::fabs(double(m_points[1].X()) - m_points[0].X()),
               std::fabs(double(m_points[1].Y()) - m_points[0].Y()));
}

// Fills two offsets that move the ends apart by one pixel in total along the longer side and in
// proportion along the shorter. From (0,0) to (4,2) they are (-0.5,-0.25) and (0.5,0.25), so the
// drawn line spans 5 by 2.5, just as GetDistance counts. The signs come from m_points, the amounts
// from a and b, so m_points must be current before the call.
void DistanceOverlay::GetInflate(DSize* off, double a, double b) const
{
    off[0] = off[1] = DSize(0, 0);
    const T_POINT<int32_t> e0 = m_points[0], e1 = m_points[1];
    // Pushes the end with the smaller coordinate by -amount, the other by +amount.
    auto outward = [&](int32_t c0, int32_t c1, double amount, bool x) {
        // Equal coordinates have no outward side, so this component stays zero.
        if (c0 == c1) return;
        const double s0 = c0 < c1 ? -amount : amount;
        (x ? off[0].Width() : off[0].Height()) = s0;
        (x ? off[1].Width() : off[1].Height()) = -s0;
    };
    if (a > b) {
        outward(e0.X(), e1.X(), 0.5, true);
        outward(e0.Y(), e1.Y(), b / (2 * a), false);
    } else if (a < b) {
        outward(e0.Y(), e1.Y(), 0.5, false);
        outward(e0.X(), e1.X(), a / (2 * b), true);
    } else {
        outward(e0.X(), e1.X(), 0.5, true);
        outward(e0.Y(), e1.Y(), 0.5, false);
    }
}

// Takes the outer ends of the line and stores the points whose outward push leads back to them.
// With an identity transform that rounds to nearest, (10.2,5) to (20.2,5) loses half a pixel at
// each end: the first point, 10.7, lands on 11, and the second becomes 20. GetDistance then
// returns 9 + 1 = 10, the length asked for.
void DistanceOverlay::SetDistance(const DPoint& a, const DPoint& b)
{
    // Set provisionally, because GetInflate reads from m_points which end lies on which side.
    m_points[0] = Rnd(a);
    m_points[1] = Rnd(b);
    DSize off[2];
    GetInflate(off, std::fabs(b.X() - a.X()), std::fabs(b.Y() - a.Y()));
    const DPoint a1 = a - DPoint(off[0].Width(), off[0].Height());
    m_first = m_inverse.TranslateDouble(a1);
    m_points[0] = m_xform.Translate(m_first);
    // Shifts the second end by the same amount that rounding moved the first, so the length
    // doesn't absorb that error.
    const DPoint b1 = b + (DPoint(m_points[0]) - a1) - DPoint(off[1].Width(), off[1].Height());
    m_second = m_inverse.TranslateDouble(b1);
    m_points[1] = m_xform.Translate(m_second);
    recalcBounds();
}

void DistanceOverlay::recalcBounds()
{
    m_points.resize(2);
    m_points[0] = m_xform.Translate(m_first);
    m_points[1] = m_xform.Translate(m_second);
    // The ends may come in either order, so the box is built from their minimum and maximum.
    m_rect = T_RECTANGLE<int32_t>(
        std::min(m_points[0].X(), m_points[1].X()), std::min(m_points[0].Y(), m_points[1].Y()),
        std::max(m_points[0].X(), m_points[1].X()), std::max(m_points[0].Y(), m_points[1].Y()));
}

void DistanceOverlay::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    // The point arrives in image coordinates and goes back through the inverse transform, since
    // recalcBounds would overwrite a change made to m_points alone.
    if (index == 0) m_first = m_inverse.TranslateDouble(point);
    if (index == 1) m_second = m_inverse.TranslateDouble(point);
    recalcBounds();
}

void DistanceOverlay::SetupAfterLoad()
{
    // The flag is set by Registrate in the load and import modes; clearing it keeps a second call
    // from overwriting ends that were changed since.
    if (m_readPending) {
        m_first = DPoint(m_storedPoints[0].A(), m_storedPoints[0].B());
        m_second = DPoint(m_storedPoints[1].A(), m_storedPoints[1].B());
        m_readPending = false;
    }
    PolyBaseOverlay::SetupAfterLoad();
    recalcBounds();
}

bool DistanceOverlay::IsHit(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tolerance) const
{
    // The cheap general test runs first, and the base named here bypasses any version in
    // PolyBaseOverlay.
    if (!XOverlayData::IsHit(point, tolerance)) return false;
    const DPoint p(point), a(m_points[0]), b(m_points[1]);
    // Coinciding ends define no line, so the distance to the point itself is used.
    const double d =
        m_points[0] == m_points[1] ? (p - b).Length() : std::fabs(DLine(a, b, 1).Distance(p));
    // A hit needs a distance below the mean of the two tolerances: 4 by 6 accepts less than 5.
    return 2 * d < double(tolerance.Width()) + tolerance.Height();
}

bool DistanceOverlay::IsHit(const T_RECTANGLE<int32_t>& rect) const
{
    if (rect.IsEmpty()) return false;
    T_RECTANGLE<int32_t> r(rect);
    r.Justify();
    DPoint a(m_points[0]), b(m_points[1]);
    return IntersectLine(a, b, DRectangle(r.Left(), r.Top(), r.Right(), r.Bottom()), 0);
}

T_RECTANGLE<int32_t> DistanceOverlay::GetExtension() const
{
    T_RECTANGLE<int32_t> r(m_rect);
    // The larger reach is applied in both directions. It is measured during drawing, so the result
    // reflects the last Draw.
    const int32_t e = std::max(m_extentX, m_extentY);
    InflateRectangle(r, e, e);
    return r;
}

SV::String DistanceOverlay::GetText(const XOutput& output, const double& distance) const
{
    const double pixelSize = output.GetPixelSize();
    const short unit = pixelSize <= 0 ? short(1) : m_unit;
    const double value = XUnit::ToUnit(unit, distance, pixelSize);
    const double step = XUnit::ToUnit(unit, 1.0, pixelSize);
    const int p = step > 0 ? int(std::log10(step)) : 0;
    // Picks decimals from the size of one pixel in the chosen unit: a step of 0.05 has a logarithm
    // of about -1.3, cut to -1, which gives 2 decimals. At least one decimal is always printed, so
    // trimming zeros stops at the point and 10.0 becomes 10, not 1.
    const int precision = p < 0 ? 1 - p : 1;
    SV::String text = StringUtil::StringPrintf("%1.*lf", precision, value);
    text.EraseTrailingChars('0');
    text.EraseTrailingChars('.');
    text += ' ';
    text += XUnit::GetUnitString(unit, false);
    if (m_number != NUMBER_IS_UNSET) text = SV::String(int(m_number)) + ": " + text;
    return text;
}

void DistanceOverlay::DrawText(XOutput& output, double distance, double dx, double dy)
{
    const T_POINT<int32_t> pos(m_points[0].X() + int32_t(dx * 0.5 + 0.5),
                               m_points[0].Y() + int32_t(dy * 0.5 + 0.5));
    short angle;
    // A level line takes the raw angle that corresponds to 0 on the device, whichever way its ends
    // are ordered.
    if (std::fabs(dy) < 1) {
        angle = output.AngleToRaw(0);
    } else {
        // Angles are in tenths of a degree. For dx = dy = 10 this gives 1800 + 450 = 2250; if the
        // device angle is the same, the text would be upside down, and the half turn below makes
        // it 450.
        angle = short(1800 + int32_t(std::atan2(dy, dx) * 1800.0 / M_PI));
        const short device = output.AngleToDevice(angle);
        if (device > 900 && device <= 2700) angle = short((angle + 1800) % 3600);
    }
    const SV::Font& font = output.GetFont();
    int32_t flags = XTEXT_HCENTER | XTEXT_BOTTOM | XTEXT_DEVICE_SIZE | XTEXT_CONTRAST;
    if (font.IsTransparent()) flags |= XTEXT_TRANSPARENT;
    T_RECTANGLE<int32_t> covered;
    output.DrawText(pos, GetText(output, distance), font, flags, angle, &covered);
    // Keeps the larger of the tick reach already recorded and the amount by which the text extends
    // the box.
    const T_RECTANGLE<int32_t> all = m_rect.GetUnion(covered);
    m_extentX = std::max(m_extentX, all.GetWidth() - m_rect.GetWidth());
    m_extentY = std::max(m_extentY, all.GetHeight() - m_rect.GetHeight());
}

void DistanceOverlay::Draw(XOutput& output)
{
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device) return;
    const T_SIZE<int32_t> fontSize = output.toRaw(output.GetFont().GetSize());
    // Half the larger font dimension, in raw units, so ticks scale with the text.
    const double r = std::max(fontSize.Width(), fontSize.Height()) / 2.0;
    const double d = GetDistance();
    const T_POINT<int32_t> e0 = m_points[0], e1 = m_points[1];
    const double dx = double(e1.X()) - e0.X(), dy = double(e1.Y()) - e0.Y();
    if (e0 != e1) {
        DSize off[2];
        GetInflate(off, std::fabs(dx), std::fabs(dy));
        device->DrawLine(DeviceEnd(output, e0, off[0]), DeviceEnd(output, e1, off[1]));
        m_extentX = m_extentY = 0;
        if (d != 0) {
            // A vector at right angles to the line, about r long. For dx = 30, dy = 40 and r = 5
            // the distance is 51.25, which gives (4,-3) after rounding.
            const T_POINT<int32_t> t(RoundHalfAway(dy * r / d), RoundHalfAway(-dx * r / d));
            for (int k = 0; k < 2; ++k) {
                const T_POINT<int32_t> e = m_points[size_t(k)];
                const T_POINT<int32_t> a = e + t, b = e - t;
                T_RECTANGLE<int32_t> tick(a, b);
                InflateRectangle(tick.Justify(), 1, 1);
                m_extentX = std::max(m_extentX, tick.GetWidth());
                m_extentY = std::max(m_extentY, tick.GetHeight());
                // Both tick ends get the offset of their line end, so the tick is centred on the
                // extended line.
                device->DrawLine(DeviceEnd(output, a, off[k]), DeviceEnd(output, b, off[k]));
            }
        }
    } else {
        // Without a direction there are no ticks; pairs of vertical and horizontal lines, half a
        // pixel to either side of the point, form a cross instead.
        const DPoint c(e0);
        for (double shift : {-0.5, 0.5}) {
            device->DrawLine(DevicePixel(output, c + DPoint(shift, -r)),
                             DevicePixel(output, c + DPoint(shift, r)));
            device->DrawLine(DevicePixel(output, c + DPoint(-r, shift)),
                             DevicePixel(output, c + DPoint(r, shift)));
        }
    }
    if (!(m_options & DISTANCE_NO_TEXT)) DrawText(output, d, dx, dy);
}

XOverlayEditor* DistanceOverlay::CreateEditor(XOutput& output,
                                              const std::shared_ptr<XOverlayData>& self)
{
    return new DistanceOverlayEditor(output, self, uint16_t(GetType()));
}

void DistanceOverlay::WriteToIniFile(XApp* app, const SV::String& group,
                                     const SV::String& key) const
{
    if (!app) return;
    PolyBaseOverlay::WriteToIniFile(app, group, key);
    // All four coordinates share one key; the reader splits them at spaces, so the order and
    // separator must match there.
    app->WriteKey(key + ".3",
                  FormatUtil::DPointToString(m_first) + " " + FormatUtil::DPointToString(m_second));
}

void DistanceOverlay::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    // The ends are local points; without them the transform alone would
    // put both at its origin.
    app->SetGroup(group);
    const SV::String v = app->ReadKey(key + ".3", SV::String());
    if (!v.IsEmpty()) {
        // Repeated spaces would shift the token numbers, so they are collapsed before splitting.
        const SV::String s = StringUtil::StringEraseDoubleSeparators(v, ' ');
        m_first = FormatUtil::StringToDPoint(s.GetToken(0, ' ') + " " + s.GetToken(1, ' '));
        m_second = FormatUtil::StringToDPoint(s.GetToken(2, ' ') + " " + s.GetToken(3, ' '));
    }
    PolyBaseOverlay::ReadFromIniFile(app, group, key);
}

int DistanceOverlay::LoadOldPoint(XLoader* loader, int32_t index)
{
    SV::T_PAIR<int32_t> p;
    // A failed read leaves the stored point as Registrate preset it.
    if (!loader->ReadLPairItem(&p, 1)) return 0;
    if (index == 0 || index == 1) m_storedPoints[index] = DPair(p.A(), p.B());
    return 1;
}

void DistanceOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    PolyBaseOverlay::Registrate(list, mode, user);
    // Presetting the buffer with the current ends means that a field absent on loading leaves them
    // unchanged.
    m_storedPoints[0] = DPair(m_first.X(), m_first.Y());
    m_storedPoints[1] = DPair(m_second.X(), m_second.Y());
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        m_readPending = true;
        // These single integer points are accepted on loading only; otherwise the ends go through
        // 103 alone, as doubles. The handlers capture this, so the object must still exist when
        // the list calls them.
        list->Registrate(101,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { LoadOldPoint(l, 0); }));
        list->Registrate(102,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { LoadOldPoint(l, 1); }));
    }
    list->Registrate(103, m_storedPoints, 2);
    list->Registrate(104, &m_options);
    list->Registrate(105, &m_name);
    list->Registrate(106, &m_number);
    list->Registrate(107, &m_unit);
}
