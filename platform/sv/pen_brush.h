/*
 * Holds the outline and fill settings that a drawing surface keeps as its current state and reads
 * back when it draws. Both classes are plain values: nothing here draws, checks a range or refers
 * to a device. Each Change method copies the old value out before overwriting the field and
 * returns it, so a caller can alter one setting and later put it back with the same method.
 * Equality compares the stored fields, not the visible result.
 */
#pragma once
// SV::Pen (outline) and SV::Brush (fill) as values. Widths are device
// pixels; a width of 0 draws one pixel wide.

#include "platform/sv/color.h"

#include <cstdint>

namespace SV {

enum PenStyle : uint16_t
{
    PEN_NULL = 0, // draws nothing
    PEN_SOLID = 1,
    PEN_DOT = 2,
    PEN_DASH = 3,
    PEN_DASHDOT = 4,
    PEN_DASHDOTDOT = 5
};

class Pen
{
public:
    // A solid black pen of width 0.
    Pen() = default;
    Pen(const Color& color, uint16_t width = 0, PenStyle style = PEN_SOLID)
        : m_color(color), m_width(width), m_style(style)
    {
    }
    // Keeps the default colour and width 0. It is explicit so that a bare style never turns into a
    // pen unasked, whereas a Color does convert.
    explicit Pen(PenStyle style) : m_style(style) {}

    const Color& GetColor() const { return m_color; }
    uint16_t GetWidth() const { return m_width; }
    PenStyle GetStyle() const { return m_style; }

    Color ChangeColor(const Color& c)
    {
        Color old = m_color;
        m_color = c;
        return old;
    }
    uint16_t ChangeWidth(uint16_t w)
    {
        uint16_t old = m_width;
        m_width = w;
        return old;
    }
    PenStyle ChangeStyle(PenStyle s)
    {
        PenStyle old = m_style;
        m_style = s;
        return old;
    }

    friend bool operator==(const Pen& a, const Pen& b)
    {
        // Widths 0 and 1 compare unequal, although both stand for a line one pixel wide.
        return a.m_color == b.m_color && a.m_width == b.m_width && a.m_style == b.m_style;
    }
    friend bool operator!=(const Pen& a, const Pen& b) { return !(a == b); }

private:
    Color m_color;
    uint16_t m_width = 0;
    PenStyle m_style = PEN_SOLID;
};

enum BrushStyle : uint16_t
{
    BRUSH_NULL = 0, // no fill
    BRUSH_SOLID = 1,
    BRUSH_HORZ = 2,
    BRUSH_VERT = 3,
    BRUSH_CROSS = 4,
    BRUSH_DIAGCROSS = 5,
    BRUSH_UPDIAG = 6,
    BRUSH_DOWNDIAG = 7
};

class Brush
{
public:
    // A solid white fill.
    Brush() = default;
    // The fill colour stays white here, so a hatch made this way lies on white unless
    // ChangeTransparent(true) follows.
    Brush(const Color& color, BrushStyle style = BRUSH_SOLID) : m_color(color), m_style(style) {}
    // Hatched styles draw the colour's lines over the fill colour.
    Brush(const Color& color, const Color& fillColor, BrushStyle style)
        : m_color(color), m_fillColor(fillColor), m_style(style)
    {
    }
    explicit Brush(BrushStyle style) : m_style(style) {}

    const Color& GetColor() const { return m_color; }
    const Color& GetFillColor() const { return m_fillColor; }
    BrushStyle GetStyle() const { return m_style; }
    // A null brush counts as transparent whatever the flag says. ChangeTransparent returns the
    // bare flag, so for Brush(BRUSH_NULL) this gives true while ChangeTransparent(true) returns
    // false.
    bool IsTransparent() const { return m_transparent || m_style == BRUSH_NULL; }

    Color ChangeColor(const Color& c)
    {
        Color old = m_color;
        m_color = c;
        return old;
    }
    Color ChangeFillColor(const Color& c)
    {
        Color old = m_fillColor;
        m_fillColor = c;
        return old;
    }
    BrushStyle ChangeStyle(BrushStyle s)
    {
        BrushStyle old = m_style;
        m_style = s;
        return old;
    }
    // A transparent hatched brush leaves the background between its lines.
    bool ChangeTransparent(bool on)
    {
        bool old = m_transparent;
        m_transparent = on;
        return old;
    }

    friend bool operator==(const Brush& a, const Brush& b)
    {
        // The fill colour counts even for solid brushes, which have no hatch lines to lie over it.
        return a.m_color == b.m_color && a.m_fillColor == b.m_fillColor && a.m_style == b.m_style &&
               a.m_transparent == b.m_transparent;
    }
    friend bool operator!=(const Brush& a, const Brush& b) { return !(a == b); }

private:
    Color m_color = Color(COL_WHITE);
    Color m_fillColor = Color(COL_WHITE);
    BrushStyle m_style = BRUSH_SOLID;
    bool m_transparent = false;
};

} // namespace SV
