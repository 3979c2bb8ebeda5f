#pragma once
// Drawing surface in raw data coordinates. XOutput0 maps a raw work rectangle
// onto a device work rectangle (scale per axis, one of eight orientations, a
// scroll frame, a physical pixel size); XOutput binds that mapping to a device
// of the window library and draws through it.
//
// Device coordinates are 16-bit: products are formed in 64 bits and the
// results wrap as 16-bit values. A zero raw or device extent never divides:
// conversions then return the device or raw origin.

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

namespace SV {
class Window;
class Printer;
} // namespace SV

class XOutput0
{
public:
    XOutput0();

    void SetupWorkArea(const SV::T_RECTANGLE<int32_t>& rawWork,
                       const SV::T_RECTANGLE<short>& deviceWork, int32_t grid, short border);
    void SetDeviceRect(const SV::T_RECTANGLE<short>& deviceWork, short border);
    void SetFullAreas(const SV::T_RECTANGLE<int32_t>& fullData,
                      const SV::T_RECTANGLE<int32_t>& fullWork);
    void SetBoundRect(const SV::T_RECTANGLE<short>& r);
    void SetPixelSize(double mm) { m_pixelSize = mm; }
    void SetRotOp(short code) { m_rotOp = code; }

    SV::Fraction GetDeviceWidthToRawRatio() const;
    SV::Fraction GetDeviceHeightToRawRatio() const;
    SV::Fraction GetRawWidthToDeviceRatio() const;
    SV::Fraction GetRawHeightToDeviceRatio() const;
    SV::Fraction GetScale() const;

    SV::T_POINT<int32_t> RawToScroll(const SV::T_POINT<int32_t>& p) const;
    SV::T_POINT<int32_t> ScrollToRaw(const SV::T_POINT<int32_t>& s) const;
    SV::T_RECTANGLE<int32_t> RawToScroll(const SV::T_RECTANGLE<int32_t>& r) const;
    SV::T_RECTANGLE<int32_t> ScrollToRaw(const SV::T_RECTANGLE<int32_t>& r) const;
    SV::T_POINT<int32_t> DeviceToScroll(const SV::T_POINT<short>& p) const;
    SV::T_POINT<short> ScrollToDevice(const SV::T_POINT<int32_t>& s) const;
    SV::T_RECTANGLE<int32_t> GetScrollFullRect() const;
    SV::T_RECTANGLE<int32_t> GetScrollVisibleRect() const { return RawToScroll(m_rawWork); }

    const SV::T_RECTANGLE<int32_t>& GetFullWorkRect() const { return m_fullWork; }
    const SV::T_RECTANGLE<int32_t>& GetFullDataRect() const { return m_fullData; }
    const SV::T_RECTANGLE<int32_t>& GetRawWorkRect() const { return m_rawWork; }
    const SV::T_RECTANGLE<int32_t>& GetRawDataRect() const { return m_rawData; }
    const SV::T_RECTANGLE<short>& GetDeviceWorkRect() const { return m_devWork; }
    const SV::T_RECTANGLE<short>& GetDeviceDataRect() const { return m_devData; }
    const SV::T_RECTANGLE<int32_t>& GetBoundRect() const { return m_bound; }
    short GetRotOp() const { return m_rotOp; }
    short GetRotation() const { return short((m_rotOp & ~1) * 45); }
    bool IsFlipped() const { return (m_rotOp & 1) != 0; }
    bool IsSwapped() const { return (m_rotOp & 2) != 0; }
    double GetPixelSize() const { return m_pixelSize; }

protected:
    // Offsets (u, v) of a raw point against the edges of frame, by orientation.
    void Offsets(double x, double y, const SV::T_RECTANGLE<int32_t>& frame, double& u,
                 double& v) const;
    void Offsets(int64_t x, int64_t y, const SV::T_RECTANGLE<int32_t>& frame, int64_t& u,
                 int64_t& v) const;
    // Raw extents that u and v are scaled by.
    int32_t ScaleU() const { return IsSwapped() ? m_rawH : m_rawW; }
    int32_t ScaleV() const { return IsSwapped() ? m_rawW : m_rawH; }
    void ComputeDeviceData(bool twoQuotients, short border);

    short m_rotOp = 0;
    SV::T_RECTANGLE<int32_t> m_fullWork{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                        SV::T_RECTANGLE<int32_t>::EMPTY};
    SV::T_RECTANGLE<int32_t> m_fullData{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                        SV::T_RECTANGLE<int32_t>::EMPTY};
    SV::T_RECTANGLE<int32_t> m_rawWork{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                       SV::T_RECTANGLE<int32_t>::EMPTY};
    SV::T_RECTANGLE<int32_t> m_rawData{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                       SV::T_RECTANGLE<int32_t>::EMPTY};
    SV::T_RECTANGLE<short> m_devWork{0, 0, SV::T_RECTANGLE<short>::EMPTY,
                                     SV::T_RECTANGLE<short>::EMPTY};
    SV::T_RECTANGLE<short> m_devData{0, 0, SV::T_RECTANGLE<short>::EMPTY,
                                     SV::T_RECTANGLE<short>::EMPTY};
    SV::T_RECTANGLE<int32_t> m_bound{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                     SV::T_RECTANGLE<int32_t>::EMPTY};
    short m_devW = 0;
    short m_devH = 0;
    int32_t m_rawW = 0;
    int32_t m_rawH = 0;
    double m_pixelSize = 0.0;
};

// Text flags shared by all text drawing of this library.
enum XTextFlags : int32_t
{
    XTEXT_LEFT = 0x1,
    XTEXT_HCENTER = 0x2,
    XTEXT_RIGHT = 0x4,
    XTEXT_TOP = 0x10,
    XTEXT_VCENTER = 0x20,
    XTEXT_BOTTOM = 0x40,
    XTEXT_DEVICE_SIZE = 0x100,
    XTEXT_TRANSPARENT = 0x1000,
    XTEXT_MONOSPACED = 0x10000,
    XTEXT_KEEP_HALIGN = 0x20000,
    XTEXT_MEASURE_ONLY = 0x40000,
    // A label over an image: its colour is made to contrast with what lies
    // below it (ContrastingTextColor), on every device but a printer.
    XTEXT_CONTRAST = 0x80000
};

// A label laid out by the caller; toDevice turns it into device terms.
struct DrawTextAlignInfo
{
    SV::Font font;
    short orientation = 0;
    int32_t flags = 0;
    SV::T_POINT<int32_t> position;
    SV::T_SIZE<short> fontSize;
};

// Several lines of text, each with its own flag word.
struct DrawTextInfo
{
    SV::Font font;
    short orientation = 0;
    int32_t flags = 0;
    std::vector<int32_t> lineFlags;
    std::vector<SV::String> lines;
};

enum MarkerType : int
{
    MARKER_RECT = 0,
    MARKER_ELLIPSE = 1,
    MARKER_X = 2
};

enum MarkerFlags : int
{
    MARKER_FILLED = 0,
    MARKER_NOFILL = 1,   // bit 0 set: the box is not filled
    MARKER_COLOR_PEN = 2 // bit 1: the outline takes the marker's colour
};

class XOutput : public XOutput0
{
public:
    XOutput();
    explicit XOutput(SV::OutputDevice* device);
    XOutput(const SV::T_RECTANGLE<int32_t>& raw, short rotOp, const SV::Fraction& scale);
    XOutput(const SV::T_RECTANGLE<int32_t>& raw, const SV::T_RECTANGLE<short>& device, short rotOp);
    XOutput(const XOutput&) = default;
    XOutput& operator=(const XOutput&) = default;
    // Printers and other outputs are deleted through this type.
    virtual ~XOutput() = default;

    // Raw to device.
    SV::T_POINT<short> toDevice(const SV::T_POINT<int32_t>& p) const;
    void toDevice(const SV::T_POINT<int32_t>* in, SV::T_POINT<short>* out, int count) const;
    SV::T_RECTANGLE<short> toDevice(const SV::T_RECTANGLE<int32_t>& r) const;
    SV::T_SIZE<short> toDevice(const SV::T_SIZE<int32_t>& s) const;
    void toDevicePoint(double& x, double& y) const;
    void toDeviceSize(double& w, double& h) const;
    SV::T_POINT<int32_t> toDevice(const DPoint& p) const;
    DSize toDevice(const DSize& s) const;
    short AngleToDevice(short angle) const;
    void toDevice(DrawTextAlignInfo& info) const;

    // Device to raw.
    SV::T_POINT<int32_t> toRaw(const SV::T_POINT<short>& p) const;
    SV::T_POINT<int32_t> toRaw(const SV::T_POINT<int32_t>& p) const;
    SV::T_SIZE<int32_t> toRaw(const SV::T_SIZE<short>& s) const;
    SV::T_RECTANGLE<int32_t> toRaw(const SV::T_RECTANGLE<short>& r) const;
    DSize toRaw(const DSize& s) const;
    DPoint toRaw(const DPoint& p) const;
    void toRawPoint(double& x, double& y) const;
    short AngleToRaw(short angle) const;
    SV::T_POINT<int32_t> getRawStep(const SV::T_POINT<short>& d) const;

    // Physical units (map unit codes of the window library).
    SV::T_SIZE<int32_t> LogicToRaw(const DSize& s, unsigned short mapUnit) const;
    DSize LogicToRawD(const DSize& s, unsigned short mapUnit) const;
    DSize RawToLogic(const SV::T_SIZE<int32_t>& s, unsigned short mapUnit) const;

    SV::T_RECTANGLE<short> GetOutputDeviceRect() const;
    SV::T_RECTANGLE<int32_t> GetOutputRawRect() const { return toRaw(GetOutputDeviceRect()); }

    // Window-only helpers; nothing (or the point unchanged) on other devices.
    SV::T_POINT<short> OutputToScreenPixel(const SV::T_POINT<short>& p) const;
    SV::T_POINT<short> ScreenToOutputPixel(const SV::T_POINT<short>& p) const;
    void Invalidate();
    void Invalidate(const SV::T_RECTANGLE<short>& r);
    void InvalidateForeground();
    void InvalidateForeground(const SV::T_RECTANGLE<short>& r);
    void Update();

    // Device kind and state.
    uint16_t GetOutDevType() const;
    bool IsWindow() const { return GetOutDevType() == 1; }
    // The device height of a label font of `points` points at 1:1 print,
    // as raw units map it: on a window at most one and a half times the
    // font's height on the screen, so that an image with small pixels (a
    // millimetre image: 35 pixels for 10 points at 0.1 mm) does not show
    // labels of several lines' height; printers and pictures keep 1:1.
    short LabelDeviceHeight(short height, double points) const;
    bool IsPrinter() const { return GetOutDevType() == 2; }
    SV::Window* GetWindow() const;
    SV::Printer* GetPrinterA() const;
    uint16_t GetRasterOp() const;
    SV::OutputDevice* GetOutputDevice() const { return m_device; }
    operator SV::OutputDevice*() const { return m_device; }
    void SetOutputDevice(SV::OutputDevice* device) { m_device = device; }
    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel) { m_channel = channel; }
    void* GetCustomData() const { return m_customData; }
    void SetCustomData(void* data) { m_customData = data; }

    virtual SV::Pen ChangePen(const SV::Pen& pen);
    SV::Brush ChangeFillInBrush(const SV::Brush& brush);
    SV::Brush ChangeBackgroundBrush(const SV::Brush& brush);
    SV::Font ChangeFont(const SV::Font& font);
    uint16_t ChangeRasterOp(uint16_t rop);
    SV::Region ChangeClipRegion(const SV::Region& region);
    SV::Region ChangeClipRegion();
    SV::Region ChangeClipRegion(const SV::T_POINT<int32_t>* points, unsigned short count);
    SV::Region IntersectClipRegion(const SV::T_RECTANGLE<int32_t>& r);
    const SV::Pen& GetPen() const;
    const SV::Brush& GetFillInBrush() const;
    const SV::Brush& GetBackgroundBrush() const;
    const SV::Font& GetFont() const;
    SV::FontMetric GetFontMetric() const;
    SV::FontMetric GetFontMetric(const SV::Font& font) const;
    SV::Region GetClipRegion() const;
    uint32_t GetColorCount() const;

    SV::Font ChangeLabelFont(const SV::Font& font);
    static SV::Font& ChangeFontHeight(SV::Font& font, int height, bool whiteFill);
    bool SetXORMode(bool on);
    bool IsXORMode() const { return m_xor; }

    // Drawing in raw coordinates.
    void DrawPixel(const SV::T_POINT<int32_t>& p, const SV::Color& color, bool clip);
    void DrawPoint(const SV::T_POINT<int32_t>& p, bool clip);
    void DrawLine(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b, bool clip);
    void DrawLine(const DPoint& a, const DPoint& b, bool clip);
    // Lines from ends[2i] to ends[2i + 1], each clipped as DrawLine clips it,
    // drawn in turn in one call of the device.
    void DrawLines(const SV::T_POINT<int32_t>* ends, size_t count);
    void DrawRect(const SV::T_RECTANGLE<int32_t>& r, bool clip);
    void DrawPolyLine(const SV::T_POINT<int32_t>* points, unsigned short count, bool clip);
    void DrawPolyLine(const DPoint* points, unsigned short count, bool clip);
    void DrawPolygon(const SV::T_POINT<int32_t>* points, unsigned short count, bool clip);
    void DrawArc(const SV::T_RECTANGLE<int32_t>& r, const SV::T_POINT<int32_t>& start,
                 const SV::T_POINT<int32_t>& end, bool clip);
    bool DrawArc(const DRectangle& r, const DPoint& start, const DPoint& end, bool clip);
    void DrawEllipse(const SV::T_RECTANGLE<int32_t>& r, bool clip);
    void DrawPeak(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b, bool clip);
    void DrawSegment(const SV::T_POINT<int32_t>& p1, const SV::T_POINT<int32_t>& p2,
                     const SV::T_POINT<int32_t>& p3, const SV::T_POINT<int32_t>& p4, bool clip);
    void DrawRectangle(const DPoint& p1, const DPoint& p2, const DPoint& p3, const DPoint& p4,
                       bool clip);
    void DrawMarker(const SV::T_POINT<int32_t>& centre, const SV::T_SIZE<short>& deviceSize,
                    MarkerType type, const SV::Color& color, MarkerFlags flags);
    void DrawText(const SV::T_POINT<int32_t>& pos, const SV::String& text, const SV::Font& font,
                  int32_t flags, short orientation, SV::T_RECTANGLE<int32_t>* resultRect);
    void DrawText(const DPoint& pos, const SV::String& text, const SV::Font& font, int32_t flags,
                  short orientation);
    void DrawText(const SV::T_POINT<int32_t>& pos, const DrawTextInfo& info);
    void DrawText(const SV::String& text, const DrawTextAlignInfo& info);

private:
    // The device pixels of a line clipped to the full work area (full, in
    // device pixels); false when nothing of it is left.
    bool ClipToDevice(const DPoint& a, const DPoint& b, const SV::T_RECTANGLE<short>& full,
                      SV::T_POINT<short>& from, SV::T_POINT<short>& to) const;
    SV::OutputDevice* m_device = nullptr;
    int32_t m_channel = -1;
    bool m_xor = false;
    SV::Pen m_savedPen;
    uint16_t m_savedRop = 0;
    SV::Brush m_savedBrush;
    void* m_customData = nullptr;
};
