#pragma once
// Map between a rectangle of data coordinates and a rectangle of 16-bit view
// coordinates, with logarithmic, reversed and exchanged axes and pinning of
// off-range values beyond a clip rectangle.

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "platform/sv/geometry.h"

#include <cstdint>

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV

constexpr int32_t MAP_LOG_X = 0x1;
constexpr int32_t MAP_REVERSE_X = 0x2;
constexpr int32_t MAP_ZOOMED_X = 0x4;
constexpr int32_t MAP_INTERPOLATE = 0x40;
constexpr int32_t MAP_POINTS = 0x80;
constexpr int32_t MAP_SIMPLE = 0x100;
constexpr int32_t MAP_LOG_Y = 0x10000;
constexpr int32_t MAP_REVERSE_Y = 0x20000;
constexpr int32_t MAP_ZOOMED_Y = 0x40000;
constexpr int32_t MAP_SWAP_XY = 0x100000;

// Conversion routines. To view: data bounds d1, d2, view bounds s1, s2, value;
// the result is the double plus 0.5 truncated toward zero (callers keep its
// low 16 bits). To data: s1, s2, d1, d2 and a view position p.
int LinearToView(double d1, double d2, int s1, int s2, double v);
int ReverseLinearToView(double d1, double d2, int s1, int s2, double v);
int LogToView(double d1, double d2, int s1, int s2, double v);
int ReverseLogToView(double d1, double d2, int s1, int s2, double v);
double LinearToData(int s1, int s2, double d1, double d2, int p);
double ReverseLinearToData(int s1, int s2, double d1, double d2, int p);
double LogToData(int s1, int s2, double d1, double d2, int p);
double ReverseLogToData(int s1, int s2, double d1, double d2, int p);

class XMap
{
public:
    using ToViewRoutine = int (*)(double, double, int, int, double);
    using ToDataRoutine = double (*)(int, int, double, double, int);

    XMap();
    XMap(const SV::T_RECTANGLE<short>& view, const DRectangle& data, int32_t flags);
    // Copies run MapInit on the copy: a copy of an exchanged map is transposed back.
    XMap(const XMap& o);
    const XMap& operator=(const XMap& o);
    void Copy(const XMap& o);
    virtual ~XMap() = default;

    // Exchanges the axes when MAP_SWAP_XY is set and chooses the routines.
    void MapInit();

    void SetMapRectangle(const SV::T_RECTANGLE<short>& view, const DRectangle& data)
    {
        m_view = view;
        m_data = data;
    }
    void SetViewRect(const SV::T_RECTANGLE<short>& view) { m_view = view; }
    void SetDataRect(const DRectangle& data) { m_data = data; }

    SV::T_RECTANGLE<short>& ViewRect() { return m_view; }
    const SV::T_RECTANGLE<short>& ViewRect() const { return m_view; }
    DRectangle& DataRect() { return m_data; }
    const DRectangle& DataRect() const { return m_data; }
    SV::T_RECTANGLE<short>& ClipRect() { return m_clip; }
    const SV::T_RECTANGLE<short>& ClipRect() const { return m_clip; }

    short ViewLeft() const { return m_view.Left(); }
    short& ViewLeft() { return m_view.Left(); }
    short ViewTop() const { return m_view.Top(); }
    short& ViewTop() { return m_view.Top(); }
    short ViewRight() const { return m_view.Right(); }
    short& ViewRight() { return m_view.Right(); }
    short ViewBottom() const { return m_view.Bottom(); }
    short& ViewBottom() { return m_view.Bottom(); }
    SV::T_POINT<short> ViewTopLeft() const { return m_view.TopLeft(); }
    SV::T_POINT<short> ViewTopRight() const { return m_view.TopRight(); }
    SV::T_POINT<short> ViewBottomLeft() const { return m_view.BottomLeft(); }
    SV::T_POINT<short> ViewBottomRight() const { return m_view.BottomRight(); }
    short ViewWidth() const { return m_view.GetWidth(); }
    short ViewHeight() const { return m_view.GetHeight(); }
    SV::T_SIZE<short> ViewSize() const { return m_view.GetSize(); }

    double DataLeft() const { return m_data.Left(); }
    double& DataLeft() { return m_data.Left(); }
    double DataTop() const { return m_data.Top(); }
    double& DataTop() { return m_data.Top(); }
    double DataRight() const { return m_data.Right(); }
    double& DataRight() { return m_data.Right(); }
    double DataBottom() const { return m_data.Bottom(); }
    double& DataBottom() { return m_data.Bottom(); }
    double DataWidth() const { return m_data.Right() - m_data.Left(); }
    double DataHeight() const { return m_data.Bottom() - m_data.Top(); }

    short ClipLeft() const { return m_clip.Left(); }
    short& ClipLeft() { return m_clip.Left(); }
    short ClipTop() const { return m_clip.Top(); }
    short& ClipTop() { return m_clip.Top(); }
    short ClipRight() const { return m_clip.Right(); }
    short& ClipRight() { return m_clip.Right(); }
    short ClipBottom() const { return m_clip.Bottom(); }
    short& ClipBottom() { return m_clip.Bottom(); }

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool s) { m_selected = s; }

    int32_t GetAllFlags() const { return m_flags; }
    int32_t* GetpFlags() { return &m_flags; }
    XMap& GetXMap() { return *this; }
    const XMap& GetXMap() const { return *this; }
    // Runs MapInit only when the word changes.
    void SetFlags(int32_t bits, bool on);
    void SetAllFlags(int32_t flags);
    void AddFlags(int32_t bits) { m_flags |= bits; }
    void ClearFlags(int32_t bits) { m_flags &= ~bits; }
    void SetFlagsInPattern(int32_t mask, int32_t values)
    {
        m_flags = (m_flags & ~mask) | (values & mask);
    }
    bool HasAllFlags(int32_t bits) const { return (m_flags & bits) == bits; }
    bool IsZoomed() const { return (m_flags & (MAP_ZOOMED_X | MAP_ZOOMED_Y)) != 0; }

    bool TransformToViewXIsOK() const;
    bool TransformToViewYIsOK() const;
    bool TransformToDataXIsOK() const { return m_view.Left() != m_view.Right(); }
    bool TransformToDataYIsOK() const { return m_view.Top() != m_view.Bottom(); }

    virtual short ToViewX(double x) const;
    // With clip, values outside the y range are pinned 10 beyond the clip rectangle.
    short ToViewY(double y, int clip) const;
    SV::T_POINT<short> ToViewPoint(double x, double y) const;
    SV::T_POINT<short> ToViewPoint(const DPoint& p) const { return ToViewPoint(p.X(), p.Y()); }
    void ToViewPoints(SV::T_POINT<short>* out, double* xs, double* ys, int n) const;
    short ToViewCX(double dx) const;
    short ToViewCY(double dy) const;
    SV::T_SIZE<short> ToViewSize(double dx, double dy) const;

    virtual double ToDataX(int px) const;
    double ToDataY(int py) const;
    DPoint ToDataPoint(int px, int py) const { return DPoint(ToDataX(px), ToDataY(py)); }
    DPoint ToDataPoint(const SV::T_POINT<short>& p) const { return ToDataPoint(p.X(), p.Y()); }
    double ToDataCX(int cx) const;
    double ToDataCY(int cy) const;
    DSize ToDataSize(int cx, int cy) const { return DSize(ToDataCX(cx), ToDataCY(cy)); }

    // -1 below, +1 above, 0 inside; negated on a reversed axis.
    int ClipX(double x) const;
    int ClipY(double y) const;
    // As ClipX/ClipY; on a logarithmic axis ±1e100 count as outside first.
    int CheckX(double x) const;
    int CheckY(double y) const;

    void DrawHLine(SV::OutputDevice* dev, double y, const SV::Pen& pen) const;
    void DrawVLine(SV::OutputDevice* dev, double x, const SV::Pen& pen) const;

protected:
    short XToView(double x) const;
    short YToView(double y) const;

private:
    int32_t m_flags = 0;
    bool m_selected = false;
    SV::T_RECTANGLE<short> m_view;
    DRectangle m_data;
    SV::T_RECTANGLE<short> m_clip;
    ToViewRoutine m_xToView = LinearToView;
    ToViewRoutine m_yToView = LinearToView;
    ToDataRoutine m_xToData = LinearToData;
    ToDataRoutine m_yToData = LinearToData;
};
