#pragma once
// The small drawing vocabulary shared by windows, graphs and reports: 3D
// frames and grooves in the system colours, point markers, aligned, rotated
// and multi-line text, axis value labels, and two integer rounding helpers.
// Text flags are those of XTextFlags (gui/x_output.h).

#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

// Saves a device's pen and fill brush and puts them back on destruction.
class PenBrushSaver
{
public:
    explicit PenBrushSaver(SV::OutputDevice& d)
        : m_dev(d), m_pen(d.GetPen()), m_brush(d.GetFillInBrush())
    {
    }
    ~PenBrushSaver()
    {
        m_dev.ChangePen(m_pen);
        m_dev.ChangeFillInBrush(m_brush);
    }
    PenBrushSaver(const PenBrushSaver&) = delete;
    PenBrushSaver& operator=(const PenBrushSaver&) = delete;
    // The pen and brush saved.
    const SV::Pen& GetPen() const { return m_pen; }
    const SV::Brush& GetBrush() const { return m_brush; }

private:
    SV::OutputDevice& m_dev;
    SV::Pen m_pen;
    SV::Brush m_brush;
};

// a × b / c rounded half away from zero, in 64 bits; 0 for c = 0.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
// floor(x + 0.5).
int RoundToInt(double x);

void Draw3DRect(SV::OutputDevice& device, short left, short top, short right, short bottom);
void Draw3DDisplay(SV::OutputDevice& device);
void Draw3DVerticalLine(SV::OutputDevice& device, short x, short y1, short y2);
void Draw3DHorizontalLine(SV::OutputDevice& device, short y, short x1, short x2);
void DrawInvertRect(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& rect, int width);
void DrawIn3DRect(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& rect);
void DrawOut3DRect(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& rect);
void DrawMarker(SV::OutputDevice& device, const SV::T_POINT<short>& p, const SV::Color& color);
void DrawPointMarker(SV::OutputDevice& device, const std::vector<SV::T_POINT<short>>& points,
                     const SV::Color& color);

// Sets the font (height in points) on the device; the caller's font is changed.
SV::Font XChangeFont(SV::OutputDevice& device, SV::Font& font, int height);
SV::T_SIZE<short> XGetFontSize(SV::OutputDevice& device, const SV::Font& font, int height);

void DrawAlignText(SV::OutputDevice& device, const SV::T_POINT<short>& p, const SV::String& text,
                   unsigned flags);
void DrawValue(SV::OutputDevice& device, const SV::T_POINT<short>& p, double value, unsigned flags);
void DrawLogValue(SV::OutputDevice& device, const SV::T_POINT<short>& p, double exponent,
                  unsigned flags);
// The text of DrawValue (exposed for callers that measure labels).
SV::String FormatValueLabel(double value);

// Width of one line under the text flags (measure-only, monospaced, plain).
int32_t TextLineWidth(const SV::OutputDevice& device, const SV::String& line, int32_t flags);

// The colour of a label drawn in `text` over the device's pixels in box
// (device pixels): when the two have a contrast ratio (relative luminances,
// (L1 + 0.05) / (L2 + 0.05)) below 4.5, the colour is mixed towards white over
// a dark ground or black over a light one until it reaches 4.5. The ground is
// the box's mean colour, or `ground` when the label has a background of its
// own. Printers, and devices whose pixels cannot be read, keep the colour.
SV::Color ContrastingTextColor(const SV::OutputDevice& device, const SV::T_RECTANGLE<short>& box,
                               const SV::Color& text, const SV::Color* ground = nullptr);
// The contrast ratio of two colours (1 to 21).
double ContrastRatio(const SV::Color& a, const SV::Color& b);

// Lines split at line feeds, rotated by the font's orientation, aligned by the
// flags; on a window in XOR raster operation drawn through an off-screen device.
// XTEXT_CONTRAST: the colour contrasts with the ground (ContrastingTextColor).
void OutputDeviceDrawTextMultiLine(SV::OutputDevice& device, const SV::T_POINT<short>& p,
                                   const SV::String& text, const SV::Font& font, int32_t flags,
                                   SV::T_RECTANGLE<short>* resultRect);
