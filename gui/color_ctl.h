#pragma once
// Colours for drawing (overlays, curves, marks): a colour that writes
// itself to a one-line parameter text, and two toggles that show a colour
// (a plain window with a colour index and a control with a label).

#include "platform/sv/color.h"
#include "platform/sv/control.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/window.h"

#include <cstdint>

namespace SV {
class MouseEvent;
class ResId;
} // namespace SV

class ColorEx : public SV::Color
{
public:
    ColorEx() = default;
    ColorEx(const SV::Color& color) : SV::Color(color) {}
    explicit ColorEx(const SV::String& parameter) { SetParam(parameter); }
    ColorEx(const ColorEx&) = default;
    ColorEx& operator=(const ColorEx&) = default;

    virtual SV::String Name() const { return ClassName(); }
    static SV::String ClassName() { return "ColorEx"; }

    // "ColorEx 12 " for an index colour, "ColorEx 29 r g b " for RGB.
    SV::String GetParam() const;
    // Nothing changes when the first word is not Name().
    void SetParam(const SV::String& parameter);
};

// Paints a colour box in rect: a sunken frame, the colour, and the state
// (1: a white frame two pixels wide inside the colour; 0: a white centre).
void PaintColorToggle(SV::Window& window, SV::T_RECTANGLE<short> rect, const SV::Color& color,
                      uint16_t state);

class RCheckWindow : public SV::Window
{
public:
    RCheckWindow(SV::Window* parent, const SV::ResId& resId, uint16_t colorIndex);

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;

    uint16_t ChangeState(uint16_t state);
    uint16_t GetState() const { return m_state; }
    uint16_t ChangeColor(uint16_t colorIndex);
    SV::Link ChangeClickHdl(const SV::Link& link);
    // A before-click handler that returns non-zero keeps the state.
    SV::Link ChangeBeforeClickHdl(const SV::Link& link);

private:
    uint16_t m_state = 0;
    uint16_t m_colorIndex;
    SV::Link m_clickHdl;
    SV::Link m_beforeClickHdl;
};

class ColoredCheckControl : public SV::Control
{
public:
    ColoredCheckControl(SV::Window* parent, unsigned short style);
    ColoredCheckControl(SV::Window* parent, const SV::ResId& resId);

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;

    uint16_t ChangeState(uint16_t state);
    uint16_t GetState() const { return m_state; }
    SV::Color ChangeColor(const SV::Color& color);
    const SV::Color& GetColor() const { return m_color; }
    SV::Link ChangeClickHdl(const SV::Link& link);
    SV::Link ChangeBeforeClickHdl(const SV::Link& link);

private:
    uint16_t m_state = 0;
    SV::Color m_color{SV::COL_DISPLAYBACKGROUND};
    SV::Link m_clickHdl;
    SV::Link m_beforeClickHdl;
};
