/*
 * Converts points, sizes, rectangles and angles between raw data units, scroll units and device
 * pixels under eight orientations, numbered 0 to 7. XOutput0 keeps the raw and device work
 * rectangles with their cached extents, and the conversions in both classes read that shared
 * state. SetFullAreas has to run before SetupWorkArea, because the visible data is cut out of the
 * full data there; SetDeviceRect can later swap the device side alone. Point conversions go
 * through Offsets, which turns a raw point into distances along device x and y, and the way back
 * solves the same equations for each orientation. The last methods pass window work on to the
 * output device when it is a window.
 */
#include "gui/x_output.h"

#include "base/geometry/rounding.h"
#include "platform/sv/printer.h"
#include "platform/sv/window.h"

#include <cmath>
#include <utility>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

constexpr int32_t kEmptyL = T_RECTANGLE<int32_t>::EMPTY;
constexpr short kEmptyS = T_RECTANGLE<short>::EMPTY;

// Device values wrap as 16-bit values.
inline short Wrap16(int64_t v)
{
    // There is no clamping: 40000 comes out as -25536, so a point far outside the device can land
    // on the opposite side.
    return static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
}

// Integer quotient truncating toward zero; 0 for a zero divisor.
inline int64_t Div(int64_t a, int64_t b)
{
    return b == 0 ? 0 : a / b;
}

// Rounds down rather than toward zero, so -0.5 gives -1. NaN fails the test f == f and gives 0,
// and values outside the 32-bit range are clamped first, since casting them would be undefined.
inline int32_t FloorToInt(double v)
{
    const double f = std::floor(v);
    if (!(f == f)) return 0;
    if (f >= 2147483647.0) return INT32_MAX;
    if (f <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(f);
}

using GeometryRounding::RoundHalfAway;

// Edge for a width of the window library (0 gives an empty edge).
inline short LastEdge(short first, int64_t extent)
{
    // Edges are inclusive: 10 pixels starting at 0 end at 9. An extent of 0 needs the marker,
    // because first - 1 would be an ordinary coordinate.
    return extent == 0 ? kEmptyS : Wrap16(first + extent - 1);
}

template <class T> T_RECTANGLE<T> EmptyAtOrigin()
{
    return T_RECTANGLE<T>(0, 0, T_RECTANGLE<T>::EMPTY, T_RECTANGLE<T>::EMPTY);
}

// Size of one map unit in millimetres; unknown codes count as millimetres.
double UnitMillimetres(unsigned short unit)
{
    // Code 2 has no case of its own and gets its 1.0 from the default branch.
    switch (unit) {
    case 0:
        return 0.01;
    case 1:
        return 0.1;
    case 3:
        return 10.0;
    case 4:
        return 0.0254;
    case 5:
        return 0.254;
    case 6:
        return 2.54;
    case 7:
        return 25.4;
    case 8:
        return 25.4 / 72.0;
    case 9:
        return 25.4 / 1440.0;
    default:
        return 1.0;
    }
}

// Remainder with the sign of the dividend, stored in 16 bits.
inline short Rem3600(int32_t a)
{
    // A negative dividend stays negative, so -450 remains -450; the result lies within -3599 to
    // 3599 and fits a short.
    return static_cast<short>(a % 3600);
}

} // namespace

// ---------------------------------------------------------------- XOutput0

XOutput0::XOutput0() = default;

namespace {

// Offsets (u, v) of a raw point against the edges of frame for one of the
// eight orientations; exact in 64-bit integers, or in doubles.
template <class N>
void OrientedOffsets(int rotOp, N x, N y, const T_RECTANGLE<int32_t>& f, N& u, N& v)
{
    // An empty right or bottom edge holds a marker, not a coordinate. Putting the first edge in
    // its place keeps the marker out of the mirrored cases, which subtract from R or B.
    const N L = f.Left(), T = f.Top();
    const N R = f.Right() == kEmptyL ? L : N(f.Right());
    const N B = f.Bottom() == kEmptyL ? T : N(f.Bottom());
    // u runs along device x and v along device y; in cases 2, 3, 6 and 7 u is taken from raw y.
    // With a frame of 0..99 by 0..49, the point (10, 5) gives (10, 5) for orientation 0, (44, 10)
    // for 2 and (89, 44) for 4. ScrollToRaw, toRaw and getRawStep each spell out the same table,
    // so a change here has to be carried over to them.
    switch (rotOp) {
    case 0:
        u = x - L;
        v = y - T;
        break;
    case 1:
        u = x - L;
        v = B - y;
        break;
    case 2:
        u = B - y;
        v = x - L;
        break;
    case 3:
        u = B - y;
        v = R - x;
        break;
    case 4:
        u = R - x;
        v = B - y;
        break;
    case 5:
        u = R - x;
        v = y - T;
        break;
    case 6:
        u = y - T;
        v = R - x;
        break;
    case 7:
        u = y - T;
        v = x - L;
        break;
    default:
        u = v = 0;
        break;
    }
}

} // namespace

void XOutput0::Offsets(int64_t x, int64_t y, const T_RECTANGLE<int32_t>& f, int64_t& u,
                       int64_t& v) const
{
    OrientedOffsets(m_rotOp, x, y, f, u, v);
}

void XOutput0::Offsets(double x, double y, const T_RECTANGLE<int32_t>& f, double& u,
                       double& v) const
{
    OrientedOffsets(m_rotOp, x, y, f, u, v);
}

void XOutput0::SetupWorkArea(const T_RECTANGLE<int32_t>& rawWork,
                             const T_RECTANGLE<short>& deviceWork, int32_t grid, short border)
{
    m_rawWork = rawWork;
    m_devWork = deviceWork;
    if (grid > 0 && !m_rawWork.IsEmpty()) {
        // Moves the first edge down to a multiple of grid and rounds the width up to one. With
        // grid 8, the range 13..30 has width 18, so it starts at 8, gets width 24 and ends at 31.
        auto snap = [grid](int32_t& first, int32_t& last, int32_t w) {
            int64_t a = int64_t(first) - int64_t(first) % grid;
            int64_t rounded = w % grid == 0 ? w : (int64_t(w) / grid + (w > 0 ? 1 : 0)) * grid;
            first = static_cast<int32_t>(a);
            last = static_cast<int32_t>(a + rounded - 1);
        };
        int32_t w = m_rawWork.GetWidth(), h = m_rawWork.GetHeight();
        snap(m_rawWork.Left(), m_rawWork.Right(), w);
        snap(m_rawWork.Top(), m_rawWork.Bottom(), h);
    }
    // The extents are cached here, after snapping, and ComputeDeviceData reads them together with
    // m_rawData, so it has to come last.
    m_rawW = m_rawWork.GetWidth();
    m_rawH = m_rawWork.GetHeight();
    m_devW = m_devWork.GetWidth();
    m_devH = m_devWork.GetHeight();
    m_rawData = m_fullData.GetIntersection(m_rawWork);
    ComputeDeviceData(true, border);
}

void XOutput0::SetDeviceRect(const T_RECTANGLE<short>& deviceWork, short border)
{
    // A caller may pass a reference to m_devWork itself; then nothing has changed and the device
    // data, including its earlier border, stays as it is.
    if (&deviceWork == &m_devWork) return;
    m_devWork = deviceWork;
    m_devW = m_devWork.GetWidth();
    m_devH = m_devWork.GetHeight();
    ComputeDeviceData(false, border);
}

void XOutput0::ComputeDeviceData(bool twoQuotients, short border)
{
    // An empty raw data rectangle has no device pixels either (its edges are
    // markers, not coordinates).
    if (m_devW == 0 || m_devH == 0 || m_rawW == 0 || m_rawH == 0 || m_rawData.IsEmpty()) {
        m_devData = EmptyAtOrigin<short>();
        return;
    }
    const int64_t D = m_devW, E = m_devH, S = ScaleU(), S2 = ScaleV();
    // The two forms round differently. For ext 6, off 1 and s 4, two quotients give 3 / 4 + 6 / 4
    // = 1, while the single one gives (6 + 3) / 4 = 2. SetupWorkArea uses the first form and
    // SetDeviceRect the second, so equal rectangles can still yield edges one pixel apart.
    auto edge = [twoQuotients](int64_t ext, int64_t off, int64_t s) {
        return twoQuotients ? (ext / 2) / s + (ext * off) / s : (ext * off + ext / 2) / s;
    };
    int64_t u1, v1, u2, v2;
    Offsets(int64_t(m_rawData.Left()), int64_t(m_rawData.Top()), m_rawWork, u1, v1);
    Offsets(int64_t(m_rawData.Right()), int64_t(m_rawData.Bottom()), m_rawWork, u2, v2);
    T_RECTANGLE<short> r(
        Wrap16(m_devWork.Left() + edge(D, u1, S)), Wrap16(m_devWork.Top() + edge(E, v1, S2)),
        Wrap16(m_devWork.Left() + edge(D, u2, S)), Wrap16(m_devWork.Top() + edge(E, v2, S2)));
    // In mirrored orientations the raw top left corner maps to the right of or below the other
    // one, so the corners must be put in order before the border is added.
    r.Justify();
    if (border > 0) {
        r.Left() = Wrap16(r.Left() - border);
        r.Top() = Wrap16(r.Top() - border);
        r.Right() = Wrap16(r.Right() + border - 1);
        r.Bottom() = Wrap16(r.Bottom() + border - 1);
        // During setup, a border that sticks out on the left or top pushes the whole rectangle
        // back instead of being cut off. With a work area starting at 0 and border 3, 0..9 grows
        // to -3..11 and then moves to 0..14. Whatever passes the right or bottom edge is clipped
        // by the intersection below.
        if (twoQuotients) {
            short dx = Wrap16(int32_t(r.Left()) - m_devWork.Left());
            if (dx < 0) r.Move(short(-dx), 0);
            short dy = Wrap16(int32_t(r.Top()) - m_devWork.Top());
            if (dy < 0) r.Move(0, short(-dy));
        }
    }
    m_devData = r.GetIntersection(m_devWork);
}

void XOutput0::SetFullAreas(const T_RECTANGLE<int32_t>& fullData,
                            const T_RECTANGLE<int32_t>& fullWork)
{
    m_fullData = fullData;
    m_fullWork = fullWork;
}

void XOutput0::SetBoundRect(const T_RECTANGLE<short>& r)
{
    m_bound = T_RECTANGLE<int32_t>(r);
}

SV::Fraction XOutput0::GetDeviceWidthToRawRatio() const
{
    // When the axes are swapped, device width runs along raw height, so the ratio has to pair
    // those two.
    return SV::Fraction(m_devW, IsSwapped() ? m_rawH : m_rawW);
}
SV::Fraction XOutput0::GetDeviceHeightToRawRatio() const
{
    return SV::Fraction(m_devH, IsSwapped() ? m_rawW : m_rawH);
}
SV::Fraction XOutput0::GetRawWidthToDeviceRatio() const
{
    return SV::Fraction(m_rawW, IsSwapped() ? m_devH : m_devW);
}
SV::Fraction XOutput0::GetRawHeightToDeviceRatio() const
{
    return SV::Fraction(m_rawH, IsSwapped() ? m_devW : m_devH);
}
SV::Fraction XOutput0::GetScale() const
{
    // Comparing the longer sides gives the same answer whether or not the axes are swapped: raw
    // 200 x 100 shown as 50 x 100 yields 100/200.
    return SV::Fraction(std::max<int32_t>(m_devW, m_devH), std::max(m_rawW, m_rawH));
}

// Scroll units are raw units after the orientation is applied, counted from the oriented top left
// corner of the full work area. No scaling takes place.
T_POINT<int32_t> XOutput0::RawToScroll(const T_POINT<int32_t>& p) const
{
    int64_t u, v;
    Offsets(int64_t(p.X()), int64_t(p.Y()), m_fullWork, u, v);
    return T_POINT<int32_t>(int32_t(u), int32_t(v));
}

T_POINT<int32_t> XOutput0::ScrollToRaw(const T_POINT<int32_t>& s) const
{
    const int64_t L = m_fullWork.Left(), T = m_fullWork.Top();
    const int64_t R = m_fullWork.Right() == kEmptyL ? L : m_fullWork.Right();
    const int64_t B = m_fullWork.Bottom() == kEmptyL ? T : m_fullWork.Bottom();
    const int64_t su = s.X(), sv = s.Y();
    int64_t x = 0, y = 0;
    // Each case solves the matching case of OrientedOffsets for x and y. In a frame of 0..99 by
    // 0..49 with orientation 2, scroll (44, 10) gives y = 49 - 44 = 5 and x = 10.
    switch (m_rotOp) {
    case 0:
        x = L + su;
        y = T + sv;
        break;
    case 1:
        x = L + su;
        y = B - sv;
        break;
    case 2:
        y = B - su;
        x = L + sv;
        break;
    case 3:
        y = B - su;
        x = R - sv;
        break;
    case 4:
        x = R - su;
        y = B - sv;
        break;
    case 5:
        x = R - su;
        y = T + sv;
        break;
    case 6:
        y = T + su;
        x = R - sv;
        break;
    case 7:
        y = T + su;
        x = L + sv;
        break;
    default:
        break;
    }
    return T_POINT<int32_t>(int32_t(x), int32_t(y));
}

T_RECTANGLE<int32_t> XOutput0::RawToScroll(const T_RECTANGLE<int32_t>& r) const
{
    // An orientation outside 0 to 7 would map both corners to one point, which would look like a
    // valid one-unit rectangle, so it is answered as empty.
    if (r.IsEmpty() || m_rotOp < 0 || m_rotOp > 7) return EmptyAtOrigin<int32_t>();
    T_RECTANGLE<int32_t> s(RawToScroll(r.TopLeft()), RawToScroll(r.BottomRight()));
    return s.Justify();
}

T_RECTANGLE<int32_t> XOutput0::ScrollToRaw(const T_RECTANGLE<int32_t>& r) const
{
    if (r.IsEmpty() || m_rotOp < 0 || m_rotOp > 7) return EmptyAtOrigin<int32_t>();
    T_RECTANGLE<int32_t> s(ScrollToRaw(r.TopLeft()), ScrollToRaw(r.BottomRight()));
    return s.Justify();
}

T_RECTANGLE<int32_t> XOutput0::GetScrollFullRect() const
{
    int32_t w = m_fullWork.GetWidth(), h = m_fullWork.GetHeight();
    if (IsSwapped()) std::swap(w, h);
    return T_RECTANGLE<int32_t>(0, 0, w == 0 ? kEmptyL : w - 1, h == 0 ? kEmptyL : h - 1);
}

T_POINT<int32_t> XOutput0::DeviceToScroll(const T_POINT<short>& p) const
{
    T_RECTANGLE<int32_t> vis = GetScrollVisibleRect();
    const int64_t vw = vis.GetWidth(), vh = vis.GetHeight();
    // Scales the pixel distance by the visible scroll extent. With 100 device pixels from 0
    // showing 50 units from 20, pixel 10 gives 20 + 50 * 10 / 100 = 25.
    return T_POINT<int32_t>(
        int32_t(vis.Left() + Div(vw * (int64_t(p.X()) - m_devWork.Left()), m_devW)),
        int32_t(vis.Top() + Div(vh * (int64_t(p.Y()) - m_devWork.Top()), m_devH)));
}

T_POINT<short> XOutput0::ScrollToDevice(const T_POINT<int32_t>& s) const
{
    T_RECTANGLE<int32_t> vis = GetScrollVisibleRect();
    const int64_t vw = vis.GetWidth(), vh = vis.GetHeight();
    // The factor 2 * d + 1 over 2 * extent aims at the middle of a scroll unit without using
    // fractions. With 100 pixels from 0 showing 50 units from 20, unit 25 gives 100 * 11 / 100 =
    // 11, and DeviceToScroll takes pixel 11 back to 25. Div covers an empty visible rectangle.
    return T_POINT<short>(
        Wrap16(m_devWork.Left() +
               Div(int64_t(m_devW) * (2 * (int64_t(s.X()) - vis.Left()) + 1), 2 * vw)),
        Wrap16(m_devWork.Top() +
               Div(int64_t(m_devH) * (2 * (int64_t(s.Y()) - vis.Top()) + 1), 2 * vh)));
}

// ---------------------------------------------------------------- XOutput

XOutput::XOutput()
{
    // Extents of 1 let sizes convert one to one until real areas are set, instead of dividing by
    // zero.
    m_devW = m_devH = 1;
    m_rawW = m_rawH = 1;
}

XOutput::XOutput(SV::OutputDevice* device) : XOutput()
{
    m_device = device;
}

XOutput::XOutput(const T_RECTANGLE<int32_t>& raw, short rotOp, const SV::Fraction& scale)
{
    m_rotOp = rotOp;
    m_fullWork = m_fullData = m_rawWork = m_rawData = m_bound = raw;
    m_rawW = raw.GetWidth();
    m_rawH = raw.GetHeight();
    const int64_t num = scale.GetNumerator(), den = scale.GetDenominator();
    // The raw extents are scaled first, rounding down, and swapped afterwards: 200 x 100 at 1/2
    // becomes 100 x 50, and 50 x 100 if the axes are swapped. A denominator that is not positive
    // gives an empty device area.
    int64_t w = den > 0 ? int64_t(m_rawW) * num / den : 0;
    int64_t h = den > 0 ? int64_t(m_rawH) * num / den : 0;
    if (IsSwapped()) std::swap(w, h);
    m_devW = Wrap16(w);
    m_devH = Wrap16(h);
    m_devWork = m_devData = T_RECTANGLE<short>(0, 0, LastEdge(0, m_devW), LastEdge(0, m_devH));
}

XOutput::XOutput(const T_RECTANGLE<int32_t>& raw, const T_RECTANGLE<short>& device, short rotOp)
{
    m_rotOp = rotOp;
    m_fullWork = m_fullData = m_rawWork = m_rawData = m_bound = raw;
    m_rawW = raw.GetWidth();
    m_rawH = raw.GetHeight();
    // Only the size of device is used; the work area starts at (0, 0) wherever the rectangle lies.
    // The size is meant before rotation, so 80 x 40 becomes 40 x 80 when the axes are swapped.
    short w = device.GetWidth(), h = device.GetHeight();
    if (IsSwapped()) std::swap(w, h);
    m_devW = w;
    m_devH = h;
    m_devWork = m_devData = T_RECTANGLE<short>(0, 0, LastEdge(0, m_devW), LastEdge(0, m_devH));
}

// Maps the centre of the raw pixel, not its edge. With ScaleU 10, device width 40 and a work area
// at 0, offset 3 gives 7 * 40 / 20 = 14, inside the pixels 12..15 that show it. The product is
// formed in 64 bits and only the final sum is wrapped to 16.
T_POINT<short> XOutput::toDevice(const T_POINT<int32_t>& p) const
{
    int64_t u, v;
    Offsets(int64_t(p.X()), int64_t(p.Y()), m_rawWork, u, v);
    const int64_t su = ScaleU(), sv = ScaleV();
    return T_POINT<short>(Wrap16(m_devWork.Left() + Div((2 * u + 1) * m_devW, 2 * su)),
                          Wrap16(m_devWork.Top() + Div((2 * v + 1) * m_devH, 2 * sv)));
}

void XOutput::toDevice(const T_POINT<int32_t>* in, T_POINT<short>* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = toDevice(in[i]);
}

T_RECTANGLE<short> XOutput::toDevice(const T_RECTANGLE<int32_t>& r) const
{
    if (r.IsEmpty()) return EmptyAtOrigin<short>();
    T_RECTANGLE<short> d(toDevice(r.TopLeft()), toDevice(r.BottomRight()));
    return d.Justify();
}

T_SIZE<short> XOutput::toDevice(const T_SIZE<int32_t>& s) const
{
    // Adding half the divisor rounds to the nearest pixel: width 5 at 30 device to 100 raw pixels
    // gives (150 + 50) / 100 = 2.
    const int64_t dw = m_devW, dh = m_devH, rw = m_rawW, rh = m_rawH;
    if (!IsSwapped())
        return T_SIZE<short>(Wrap16(Div(dw * s.Width() + rw / 2, rw)),
                             Wrap16(Div(dh * s.Height() + rh / 2, rh)));
    return T_SIZE<short>(Wrap16(Div(dw * s.Height() + rh / 2, rh)),
                         Wrap16(Div(dh * s.Width() + rw / 2, rw)));
}

// Replaces the raw point in place, with the same half-unit shift as the integer version but
// without rounding or wrapping.
void XOutput::toDevicePoint(double& x, double& y) const
{
    double u, v;
    Offsets(x, y, m_rawWork, u, v);
    const double su = ScaleU(), sv = ScaleV();
    x = m_devWork.Left() + (su == 0 ? 0.0 : (u + 0.5) * m_devW / su);
    y = m_devWork.Top() + (sv == 0 ? 0.0 : (v + 0.5) * m_devH / sv);
}

// Treats the pair as a direction, so no origin is added and mirrored axes turn the sign, unlike
// the toDevice overloads for sizes. With 100 x 100 raw on 50 x 50 device pixels and orientation 2,
// (10, 4) becomes (-2, 5).
void XOutput::toDeviceSize(double& w, double& h) const
{
    const double rw = m_rawW, rh = m_rawH;
    const double ww = rw == 0 ? 0.0 : m_devW * w / rw; // along x from raw width
    const double wh = rh == 0 ? 0.0 : m_devW * h / rh; // along x from raw height
    const double hh = rh == 0 ? 0.0 : m_devH * h / rh;
    const double hw = rw == 0 ? 0.0 : m_devH * w / rw;
    double nw = 0, nh = 0;
    switch (m_rotOp) {
    case 0:
        nw = ww;
        nh = hh;
        break;
    case 1:
        nw = ww;
        nh = -hh;
        break;
    case 2:
        nw = -wh;
        nh = hw;
        break;
    case 3:
        nw = -wh;
        nh = -hw;
        break;
    case 4:
        nw = -ww;
        nh = -hh;
        break;
    case 5:
        nw = -ww;
        nh = hh;
        break;
    case 6:
        nw = wh;
        nh = -hw;
        break;
    case 7:
        nw = wh;
        nh = hw;
        break;
    default:
        break;
    }
    w = nw;
    h = nh;
}

// The result is clamped to the 32-bit range, not wrapped to 16 bits as in the integer overload.
T_POINT<int32_t> XOutput::toDevice(const DPoint& p) const
{
    double x = p.X(), y = p.Y();
    toDevicePoint(x, y);
    // The device pixel that holds the mapped point: pixel centres lie half a
    // pixel in, so a raw point lands where toDevice puts its integer point.
    return T_POINT<int32_t>(FloorToInt(x), FloorToInt(y));
}

DSize XOutput::toDevice(const DSize& s) const
{
    const double dw = m_devW, dh = m_devH, rw = m_rawW, rh = m_rawH;
    auto q = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    if (!IsSwapped()) return DSize(q(dw * s.Width(), rw), q(dh * s.Height(), rh));
    return DSize(q(dw * s.Height(), rh), q(dh * s.Width(), rw));
}

// Angles are tenths of a degree. The upper bits of the orientation give quarter turns and bit 0 a
// mirroring, applied last. For orientation 3, 300 gives (7200 - 900 - 300) % 3600 = 2400, then
// 5400 - 2400 = 3000. The 7200 keeps the dividend positive for angles up to a full turn.
short XOutput::AngleToDevice(short a) const
{
    const int32_t rot = (m_rotOp & ~1) * 45;
    int32_t t = (7200 - 10 * rot - a) % 3600;
    if (m_rotOp & 1) return Rem3600(5400 - t);
    return static_cast<short>(t);
}

short XOutput::AngleToRaw(short a) const
{
    const int32_t rot = (m_rotOp & ~1) * 45;
    // The mirroring was applied last, so it is undone first. For orientation 3, 3000 goes back to
    // 2400, and then (7200 - 900 - 2400) % 3600 = 300.
    int32_t a2 = (m_rotOp & 1) ? (5400 - a) % 3600 : a;
    return Rem3600(7200 - 10 * rot - a2);
}

T_POINT<int32_t> XOutput::toRaw(const T_POINT<short>& p) const
{
    return toRaw(T_POINT<int32_t>(p.X(), p.Y()));
}

T_POINT<int32_t> XOutput::toRaw(const T_POINT<int32_t>& p) const
{
    const int64_t a = int64_t(p.X()) - m_devWork.Left();
    const int64_t c = int64_t(p.Y()) - m_devWork.Top();
    const int64_t rw = m_rawW, rh = m_rawH, dw = m_devW, dh = m_devH;
    const int64_t L = m_rawWork.Left(), T = m_rawWork.Top();
    const int64_t R = m_rawWork.Right() == kEmptyL ? L : m_rawWork.Right();
    const int64_t B = m_rawWork.Bottom() == kEmptyL ? T : m_rawWork.Bottom();
    // A zero device extent has no mapping: answer the raw origin.
    if (dw == 0 || dh == 0) return T_POINT<int32_t>(int32_t(L), int32_t(T));
    int64_t x = 0, y = 0;
    switch (m_rotOp) {
    case 0:
    case 1:
        x = (a * rw + L * dw) / dw;
        break;
    case 4:
    case 5:
        // The + 1 terms make a mirrored axis answer the lowest raw pixel under a device pixel, as
        // the unmirrored one does. For raw 0..99 on 50 pixels, a = 0 gives (5000 - 100) / 50 = 98
        // and a = 49 gives 0. The rectangle overload of toRaw relies on this when it extends right
        // and bottom.
        x = ((R + 1) * dw - (a + 1) * rw) / dw;
        break;
    case 2:
    case 7:
        x = (c * rw + L * dh) / dh;
        break;
    case 3:
    case 6:
        x = ((R + 1) * dh - (c + 1) * rw) / dh;
        break;
    default:
        return T_POINT<int32_t>(0, 0);
    }
    switch (m_rotOp) {
    case 0:
    case 5:
        y = (c * rh + T * dh) / dh;
        break;
    case 1:
    case 4:
        y = ((B + 1) * dh - (c + 1) * rh) / dh;
        break;
    case 2:
    case 3:
        y = ((B + 1) * dw - (a + 1) * rh) / dw;
        break;
    // Only orientations 6 and 7 get here, since the first switch has already returned for values
    // outside 0 to 7.
    default:
        y = (a * rh + T * dw) / dw;
        break;
    }
    return T_POINT<int32_t>(int32_t(x), int32_t(y));
}

void XOutput::toRawPoint(double& px, double& py) const
{
    const double a = px - m_devWork.Left(), c = py - m_devWork.Top();
    const double rw = m_rawW, rh = m_rawH, dw = m_devW, dh = m_devH;
    const double L = m_rawWork.Left(), T = m_rawWork.Top();
    const double R = m_rawWork.Right() == kEmptyL ? L : m_rawWork.Right();
    const double B = m_rawWork.Bottom() == kEmptyL ? T : m_rawWork.Bottom();
    // This test also lets the default branches below stand for orientations 3 and 6, and 6 and 7.
    // A zero device extent answers the raw origin, an unknown orientation (0, 0).
    if (dw == 0 || dh == 0 || m_rotOp < 0 || m_rotOp > 7) {
        px = (dw == 0 || dh == 0) ? L : 0.0;
        py = (dw == 0 || dh == 0) ? T : 0.0;
        return;
    }
    double x = 0, y = 0;
    switch (m_rotOp) {
    case 0:
    case 1:
        x = (a * rw + L * dw) / dw;
        break;
    case 4:
    case 5:
        x = ((R + 1) * dw - (a + 1) * rw) / dw;
        break;
    case 2:
    case 7:
        x = (c * rw + L * dh) / dh;
        break;
    default:
        x = ((R + 1) * dh - (c + 1) * rw) / dh;
        break;
    }
    switch (m_rotOp) {
    case 0:
    case 5:
        y = (c * rh + T * dh) / dh;
        break;
    case 1:
    case 4:
        y = ((B + 1) * dh - (c + 1) * rh) / dh;
        break;
    case 2:
    case 3:
        y = ((B + 1) * dw - (a + 1) * rh) / dw;
        break;
    default:
        y = (a * rh + T * dw) / dw;
        break;
    }
    px = x;
    py = y;
}

DPoint XOutput::toRaw(const DPoint& p) const
{
    double x = p.X(), y = p.Y();
    toRawPoint(x, y);
    return DPoint(x, y);
}

T_RECTANGLE<int32_t> XOutput::toRaw(const T_RECTANGLE<short>& r) const
{
    if (r.IsEmpty()) return EmptyAtOrigin<int32_t>();
    T_RECTANGLE<int32_t> raw(toRaw(r.TopLeft()), toRaw(r.BottomRight()));
    raw.Justify();
    const int32_t ext = IsSwapped() ? m_devH : m_devW;
    // When the picture is shrunk, a device pixel stands for several raw ones and toRaw answers the
    // lowest of them, so the far edges are extended to take in the rest. With raw width 100 on 25
    // pixels, 2..4 maps to 8..16 and grows by 3 to 8..19. The factor from the width serves both
    // axes.
    if (ext > 0 && ext < m_rawW) {
        const int32_t grow = m_rawW / ext - 1;
        raw.Right() += grow;
        raw.Bottom() += grow;
    }
    return raw;
}

T_SIZE<int32_t> XOutput::toRaw(const T_SIZE<short>& s) const
{
    const int64_t dw = m_devW, dh = m_devH, rw = m_rawW, rh = m_rawH;
    if (!IsSwapped())
        return T_SIZE<int32_t>(int32_t(Div(s.Width() * rw + dw / 2, dw)),
                               int32_t(Div(s.Height() * rh + dh / 2, dh)));
    return T_SIZE<int32_t>(int32_t(Div(s.Height() * rw + dh / 2, dh)),
                           int32_t(Div(s.Width() * rh + dw / 2, dw)));
}

DSize XOutput::toRaw(const DSize& s) const
{
    const double dw = m_devW, dh = m_devH, rw = m_rawW, rh = m_rawH;
    auto q = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    if (!IsSwapped()) return DSize(q(s.Width() * rw, dw), q(s.Height() * rh, dh));
    return DSize(q(s.Height() * rw, dh), q(s.Width() * rh, dw));
}

T_POINT<int32_t> XOutput::getRawStep(const T_POINT<short>& d) const
{
    // Rounds the amount without its sign, so both directions behave alike, and makes a non-zero
    // move at least one raw pixel. With 100 raw on 1000 device pixels, a move of -3 rounds to 0
    // but still yields -1; otherwise small moves in a magnified view would have no effect.
    auto step = [](int64_t move, int64_t rawExt, int64_t devExt, bool same) -> int32_t {
        if (move == 0) return 0;
        const int64_t s = move < 0 ? -1 : 1;
        const int64_t m = move < 0 ? -move : move;
        const int64_t q = std::max<int64_t>(1, Div(m * rawExt + devExt / 2, devExt));
        return int32_t(same ? s * q : -s * q);
    };
    const bool sw = IsSwapped();
    // Raw x comes from device x (unswapped) or device y (swapped).
    const int64_t mx = sw ? d.Y() : d.X();
    const int64_t my = sw ? d.X() : d.Y();
    // These flags say whether a raw axis grows in the same direction as the device axis it is
    // taken from. In orientation 2, raw x follows device y, while raw y runs against device x.
    bool sameX = false, sameY = false;
    switch (m_rotOp) {
    case 0:
        sameX = true;
        sameY = true;
        break;
    case 1:
        sameX = true;
        sameY = false;
        break;
    case 2:
        sameX = true;
        sameY = false;
        break;
    case 3:
        sameX = false;
        sameY = false;
        break;
    case 4:
        sameX = false;
        sameY = false;
        break;
    case 5:
        sameX = false;
        sameY = true;
        break;
    case 6:
        sameX = false;
        sameY = true;
        break;
    case 7:
        sameX = true;
        sameY = true;
        break;
    default:
        return T_POINT<int32_t>(0, 0);
    }
    return T_POINT<int32_t>(step(mx, m_rawW, sw ? m_devH : m_devW, sameX),
                            step(my, m_rawH, sw ? m_devW : m_devH, sameY));
}

T_SIZE<int32_t> XOutput::LogicToRaw(const DSize& s, unsigned short unit) const
{
    DSize d = LogicToRawD(s, unit);
    return T_SIZE<int32_t>(RoundHalfAway(d.Width()), RoundHalfAway(d.Height()));
}

DSize XOutput::LogicToRawD(const DSize& s, unsigned short unit) const
{
    // m_pixelSize is the size of a raw pixel in millimetres. At 0 no physical scale is known and
    // the values pass through as pixels. With 0.254, one unit of code 7 gives 25.4 / 0.254 = 100
    // pixels.
    if (m_pixelSize == 0) return s;
    const double f = UnitMillimetres(unit) / m_pixelSize;
    return DSize(s.Width() * f, s.Height() * f);
}

DSize XOutput::RawToLogic(const T_SIZE<int32_t>& s, unsigned short unit) const
{
    if (m_pixelSize == 0) return DSize(s.Width(), s.Height());
    const double f = m_pixelSize / UnitMillimetres(unit);
    return DSize(s.Width() * f, s.Height() * f);
}

T_RECTANGLE<short> XOutput::GetOutputDeviceRect() const
{
    // Without a device the size is 0 x 0, which LastEdge turns into an empty rectangle.
    T_SIZE<short> s = m_device ? m_device->GetOutputSizePixel() : T_SIZE<short>(0, 0);
    return T_RECTANGLE<short>(0, 0, LastEdge(0, s.Width()), LastEdge(0, s.Height()));
}

uint16_t XOutput::GetOutDevType() const
{
    return m_device ? m_device->GetOutDevType() : 0;
}

SV::Window* XOutput::GetWindow() const
{
    // static_cast does not check the type, so the device kind has to be tested first; callers must
    // expect null.
    return IsWindow() ? static_cast<SV::Window*>(m_device) : nullptr;
}

SV::Printer* XOutput::GetPrinterA() const
{
    return IsPrinter() ? static_cast<SV::Printer*>(m_device) : nullptr;
}

T_POINT<short> XOutput::OutputToScreenPixel(const T_POINT<short>& p) const
{
    SV::Window* w = GetWindow();
    // Without a window there is no screen position to add, so the point comes back unchanged.
    return w ? w->OutputToScreenPixel(p) : p;
}

T_POINT<short> XOutput::ScreenToOutputPixel(const T_POINT<short>& p) const
{
    SV::Window* w = GetWindow();
    return w ? w->ScreenToOutputPixel(p) : p;
}

void XOutput::Invalidate()
{
    // This and the following methods do nothing when the output is not a window, so callers need
    // not test the device kind first.
    if (SV::Window* w = GetWindow()) w->Invalidate();
}
void XOutput::Invalidate(const T_RECTANGLE<short>& r)
{
    if (SV::Window* w = GetWindow()) w->Invalidate(r);
}
void XOutput::InvalidateForeground()
{
    if (SV::Window* w = GetWindow()) w->InvalidateForeground();
}
void XOutput::InvalidateForeground(const T_RECTANGLE<short>& r)
{
    if (SV::Window* w = GetWindow()) w->InvalidateForeground(r);
}
void XOutput::Update()
{
    if (SV::Window* w = GetWindow()) w->Update();
}
