/*
 * Converts between data coordinates and 16-bit view coordinates, one axis at a time. MapInit picks
 * a pair of routines for each axis from the reverse and log flags, and the conversions then call
 * through those pointers, so the pointers must be chosen again whenever those flags change. View
 * results are rounded in Truncate and cut to 16 bits in Low16; only ToViewY can pin off-range
 * values first. The rectangles are read afresh on each call, so changing them needs no new MapInit
 * unless the axes are to be exchanged.
 */
#include "base/geometry/x_map.h"

#include "base/geometry/interpolation.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <cmath>
#include <utility>

namespace {

// Adds 0.5 and truncates toward zero; a value no integer holds (NaN, a
// division by an empty range) becomes 0 or the nearest bound instead of
// undefined behaviour.
int Truncate(double v)
{
    // The shift rounds positive values to nearest, but truncation pulls negative ones towards
    // zero: 2.6 gives 3, while -2.6 becomes -2.1 and gives -2.
    v += 0.5;
    // NaN fails every ordered comparison, so it has to be caught before the bound tests, or it
    // would reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

short Low16(int v)
{
    // Wraps instead of saturating: 40000 becomes -25536.
    return static_cast<short>(static_cast<uint16_t>(v));
}

} // namespace

int LinearToView(double d1, double d2, int s1, int s2, double v)
{
    // Maps d1 to s1 and d2 to s2: data 0 to 10 on view 100 to 200 puts 2.5 at 125. Equal data
    // bounds divide by zero in floating point, and Truncate turns the result into an int.
    return Truncate(double(s2 - s1) * (v - d1) / (d2 - d1) + s1);
}

int ReverseLinearToView(double d1, double d2, int s1, int s2, double v)
{
    // Maps d1 to s2 and d2 to s1, so the same 2.5 lands at 175.
    return Truncate(double(s1 - s2) * (v - d1) / (d2 - d1) + s2);
}

int LogToView(double d1, double d2, int s1, int s2, double v)
{
    // Interpolates between the logarithms of the bounds. Only ratios of differences enter, so the
    // base of the logarithm cancels out.
    return Truncate(
        (LogDouble(v) - LogDouble(d1)) * double(s2 - s1) / (LogDouble(d2) - LogDouble(d1)) + s1);
}

int ReverseLogToView(double d1, double d2, int s1, int s2, double v)
{
    // Measures from d2, which lands on s1, while d1 lands on s2.
    return Truncate(
        (LogDouble(v) - LogDouble(d2)) * double(s2 - s1) / (LogDouble(d1) - LogDouble(d2)) + s1);
}

double LinearToData(int s1, int s2, double d1, double d2, int p)
{
    // Inverse of LinearToView apart from rounding: 125 on 100 to 200 gives 2.5 again. Equal view
    // bounds divide by zero, which TransformToDataXIsOK and TransformToDataYIsOK let a caller rule
    // out beforehand.
    return double(p - s1) * (d2 - d1) / double(s2 - s1) + d1;
}

double ReverseLinearToData(int s1, int s2, double d1, double d2, int p)
{
    return double(p - s1) * (d1 - d2) / double(s2 - s1) + d2;
}

double LogToData(int s1, int s2, double d1, double d2, int p)
{
    return ExpDouble(double(p - s1) * (LogDouble(d2) - LogDouble(d1)) / double(s2 - s1) +
                     LogDouble(d1));
}

double ReverseLogToData(int s1, int s2, double d1, double d2, int p)
{
    return ExpDouble(double(p - s1) * (LogDouble(d1) - LogDouble(d2)) / double(s2 - s1) +
                     LogDouble(d2));
}

XMap::XMap()
{
    MapInit();
}

XMap::XMap(const SV::T_RECTANGLE<short>& view, const DRectangle& data, int32_t flags)
    : m_flags(flags), m_view(view), m_data(data)
{
    MapInit();
}

XMap::XMap(const XMap& o)
{
    Copy(o);
}

const XMap& XMap::operator=(const XMap& o)
{
    Copy(o);
    return *this;
}

void XMap::Copy(const XMap& o)
{
    m_flags = o.m_flags;
    m_selected = o.m_selected;
    m_view = o.m_view;
    m_data = o.m_data;
    m_clip = o.m_clip;
    // The routine pointers are not copied; they are chosen here from the copied flags.
    MapInit();
}

void XMap::MapInit()
{
    // The swap bit stays set, so each further call exchanges the rectangles and flips both reverse
    // bits once more; two calls cancel out. The clip rectangle is not exchanged.
    if (m_flags & MAP_SWAP_XY) {
        m_flags ^= MAP_REVERSE_X | MAP_REVERSE_Y;
        std::swap(m_data.Left(), m_data.Bottom());
        std::swap(m_data.Top(), m_data.Right());
        std::swap(m_view.Left(), m_view.Top());
        std::swap(m_view.Right(), m_view.Bottom());
    }
    auto choose = [](bool reverse, bool log, ToViewRoutine& toView, ToDataRoutine& toData) {
        if (reverse) {
            toView = log ? ReverseLogToView : ReverseLinearToView;
            toData = log ? ReverseLogToData : ReverseLinearToData;
        } else {
            toView = log ? LogToView : LinearToView;
            toData = log ? LogToData : LinearToData;
        }
    };
    // The flag tests yield integers that convert to bool, so any set bit counts as true.
    choose(m_flags & MAP_REVERSE_Y, m_flags & MAP_LOG_Y, m_yToView, m_yToData);
    choose(m_flags & MAP_REVERSE_X, m_flags & MAP_LOG_X, m_xToView, m_xToData);
}

void XMap::SetFlags(int32_t bits, bool on)
{
    const int32_t old = m_flags;
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
    if (m_flags != old) MapInit();
}

void XMap::SetAllFlags(int32_t flags)
{
    m_flags = flags;
    MapInit();
}

bool XMap::TransformToViewXIsOK() const
{
    // The view routines divide by the data range, so a range of 1e-10 or less is reported as
    // unusable.
    return std::fabs(m_data.Left() - m_data.Right()) > 1e-10;
}

bool XMap::TransformToViewYIsOK() const
{
    return std::fabs(m_data.Top() - m_data.Bottom()) > 1e-10;
}

short XMap::XToView(double x) const
{
    // Not virtual, and used directly by ToViewPoint and ToViewCX, so an override of ToViewX does
    // not affect them.
    return Low16(m_xToView(m_data.Left(), m_data.Right(), m_view.Left(), m_view.Right(), x));
}

short XMap::YToView(double y) const
{
    return Low16(m_yToView(m_data.Top(), m_data.Bottom(), m_view.Top(), m_view.Bottom(), y));
}

short XMap::ToViewX(double x) const
{
    return XToView(x);
}

short XMap::ToViewY(double y, int clip) const
{
    if (clip) {
        const int c = CheckY(y);
        // View y grows downwards, so values above the range go over the clip top: a top of 20
        // gives 10. On a reversed axis CheckY has the opposite sign and they go below the bottom.
        if (c > 0) return Low16(m_clip.Top() - 10);
        if (c < 0) return Low16(m_clip.Bottom() + 10);
    }
    return YToView(y);
}

SV::T_POINT<short> XMap::ToViewPoint(double x, double y) const
{
    return SV::T_POINT<short>(XToView(x), YToView(y));
}

void XMap::ToViewPoints(SV::T_POINT<short>* out, double* xs, double* ys, int n) const
{
    for (int i = 0; i < n; ++i)
        out[i] = ToViewPoint(xs[i], ys[i]);
}

short XMap::ToViewCX(double dx) const
{
    // Measures the distance from the left data edge. On a logarithmic axis the same dx would cover
    // a different distance elsewhere.
    return Low16(XToView(m_data.Left() + dx) - m_view.Left());
}

short XMap::ToViewCY(double dy) const
{
    return Low16(YToView(m_data.Top() + dy) - m_view.Top());
}

SV::T_SIZE<short> XMap::ToViewSize(double dx, double dy) const
{
    return SV::T_SIZE<short>(ToViewCX(dx), ToViewCY(dy));
}

double XMap::ToDataX(int px) const
{
    return m_xToData(m_view.Left(), m_view.Right(), m_data.Left(), m_data.Right(), px);
}

double XMap::ToDataY(int py) const
{
    return m_yToData(m_view.Top(), m_view.Bottom(), m_data.Top(), m_data.Bottom(), py);
}

double XMap::ToDataCX(int cx) const
{
    // Calls the virtual ToDataX, so an override there also changes widths and ToDataPoint.
    return ToDataX(m_view.Left() + cx) - m_data.Left();
}

double XMap::ToDataCY(int cy) const
{
    return ToDataY(m_view.Top() + cy) - m_data.Top();
}

int XMap::ClipX(double x) const
{
    // Expects Left not to exceed Right. NaN fails both comparisons and counts as inside.
    int r = x < m_data.Left() ? -1 : x > m_data.Right() ? 1 : 0;
    return (m_flags & MAP_REVERSE_X) ? -r : r;
}

int XMap::ClipY(double y) const
{
    // Data y grows upwards, so Bottom is the lower bound here.
    int r = y < m_data.Bottom() ? -1 : y > m_data.Top() ? 1 : 0;
    return (m_flags & MAP_REVERSE_Y) ? -r : r;
}

int XMap::CheckX(double x) const
{
    if (m_flags & MAP_LOG_X) {
        // These limits apply even if the data range itself extends beyond them.
        int r = x <= -1e100 ? -1 : x >= 1e100 ? 1 : 0;
        if (r) return (m_flags & MAP_REVERSE_X) ? -r : r;
    }
    return ClipX(x);
}

int XMap::CheckY(double y) const
{
    if (m_flags & MAP_LOG_Y) {
        int r = y <= -1e100 ? -1 : y >= 1e100 ? 1 : 0;
        if (r) return (m_flags & MAP_REVERSE_Y) ? -r : r;
    }
    return ClipY(y);
}

void XMap::DrawHLine(SV::OutputDevice* dev, double y, const SV::Pen& pen) const
{
    if (!dev) return;
    // Kept by value so that the previous pen can be put back after the line is drawn.
    const SV::Pen old = dev->ChangePen(pen);
    dev->DrawLine(ToViewPoint(DataLeft(), y), ToViewPoint(DataRight(), y));
    dev->ChangePen(old);
}

void XMap::DrawVLine(SV::OutputDevice* dev, double x, const SV::Pen& pen) const
{
    if (!dev) return;
    const SV::Pen old = dev->ChangePen(pen);
    // Spans the whole data height. The x is not checked against the range, so a far value wraps to
    // 16 bits.
    dev->DrawLine(ToViewPoint(x, DataTop()), ToViewPoint(x, DataBottom()));
    dev->ChangePen(old);
}
