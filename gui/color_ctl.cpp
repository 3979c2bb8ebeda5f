/*
 * Turns a colour into a line of text and back, and draws and runs two clickable colour toggles.
 * Both toggles share PaintColorToggle for their look and follow the same click path: ask the
 * before-click handler, flip the state, repaint, then call the click handler. Their Change methods
 * store a new value and return the old one, so a caller can put it back later; they do not
 * repaint.
 */
#include "gui/color_ctl.h"

#include "gui/draw_helpers.h"
#include "platform/sv/events.h"
#include "platform/sv/pen_brush.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

SV::String ColorEx::GetParam() const
{
    // Each part ends with a space, the last one too, so SetParam can split the text at white
    // space.
    SV::String text = Name() + " " + SV::String(static_cast<unsigned>(GetColorName())) + " ";
    if (IsRGB())
        for (uint16_t c : {GetRed(), GetGreen(), GetBlue()})
            text += SV::String(static_cast<unsigned>(c)) + " ";
    return text;
}

void ColorEx::SetParam(const SV::String& parameter)
{
    std::istringstream in(parameter.StdString());
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    if (tokens.empty() || tokens[0] != Name().StdString()) return;
    // A missing or non-numeric word counts as 0: "ColorEx" alone gives index 0, and an RGB text
    // with only a red value gets green and blue 0.
    const auto number = [&](size_t i) {
        return i < tokens.size() ? std::atoi(tokens[i].c_str()) : 0;
    };
    // The index is set first because it decides whether the three components are read at all.
    ChangeColorName(static_cast<uint16_t>(number(1)));
    if (GetColorName() == SV::COL_RGB) {
        ChangeRed(static_cast<uint16_t>(number(2)));
        ChangeGreen(static_cast<uint16_t>(number(3)));
        ChangeBlue(static_cast<uint16_t>(number(4)));
    }
}

namespace {

// Moves each side inwards by n: (0, 0, 14, 14) with n = 2 becomes (2, 2, 12, 12).
SV::T_RECTANGLE<short> Shrink(const SV::T_RECTANGLE<short>& r, short n)
{
    return SV::T_RECTANGLE<short>(short(r.Left() + n), short(r.Top() + n), short(r.Right() - n),
                                  short(r.Bottom() - n));
}

// Draws lines only, so the colour inside the frame is kept whatever brush is set.
void Edges(SV::OutputDevice& dev, const SV::T_RECTANGLE<short>& r)
{
    dev.DrawLine(r.TopLeft(), r.TopRight());
    dev.DrawLine(r.TopRight(), r.BottomRight());
    dev.DrawLine(r.BottomRight(), r.BottomLeft());
    dev.DrawLine(r.BottomLeft(), r.TopLeft());
}

} // namespace

void PaintColorToggle(SV::Window& window, SV::T_RECTANGLE<short> box, const SV::Color& color,
                      uint16_t state)
{
    // For a box of 0 to 14 the colour fills 1 to 13. State 1 draws white frames at 3 to 11 and 4
    // to 10; state 0 fills 3 to 11 with white. Another state shows the plain colour.
    DrawIn3DRect(window, box);
    box = Shrink(box, 1);
    const SV::Pen oldPen = window.ChangePen(SV::Pen(SV::Color(SV::COL_3DFACE)));
    const SV::Brush oldBrush = window.ChangeFillInBrush(
        SV::Brush(window.IsEnabled() ? color : SV::Color(SV::COL_3DSHADOW)));
    window.DrawRect(box);
    const SV::Color white(SV::COL_WHITE);
    window.ChangePen(SV::Pen(white));
    if (state == 1) {
        box = Shrink(box, 2);
        Edges(window, box);
        Edges(window, Shrink(box, 1));
    } else if (state == 0) {
        window.ChangeFillInBrush(SV::Brush(white));
        window.DrawRect(Shrink(box, 2));
    }
    // The device keeps its pen and brush between calls, so the caller's own are put back.
    window.ChangeFillInBrush(oldBrush);
    window.ChangePen(oldPen);
}

RCheckWindow::RCheckWindow(SV::Window* parent, const SV::ResId& resId, uint16_t colorIndex)
    : SV::Window(parent), m_colorIndex(colorIndex)
{
    // The base class gets only the parent here, so the resource record is applied by hand; if none
    // is found, nothing is applied.
    if (const SV::ResEntry* e = SV::Control::ImplFindRecord(parent, resId, 0))
        SV::Control::ImplApplyRecord(*this, *e);
}

void RCheckWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    // The corners are inclusive, hence size minus 1.
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    PaintColorToggle(
        *this, SV::T_RECTANGLE<short>(0, 0, short(size.Width() - 1), short(size.Height() - 1)),
        SV::Color(static_cast<SV::ColorName>(m_colorIndex)), m_state);
}

void RCheckWindow::MouseButtonUp(const SV::MouseEvent&)
{
    if (m_beforeClickHdl.IsSet() && m_beforeClickHdl.Call(this) != 0) return;
    // State 1 becomes 0 and any other value becomes 1. The repaint comes before the click handler,
    // which therefore finds the new state both stored and on screen.
    m_state = m_state == 1 ? 0 : 1;
    Invalidate();
    Update();
    m_clickHdl.Call(this);
}

uint16_t RCheckWindow::ChangeState(uint16_t state)
{
    const uint16_t old = m_state;
    m_state = state;
    return old;
}

uint16_t RCheckWindow::ChangeColor(uint16_t colorIndex)
{
    const uint16_t old = m_colorIndex;
    m_colorIndex = colorIndex;
    return old;
}

SV::Link RCheckWindow::ChangeClickHdl(const SV::Link& link)
{
    SV::Link old = m_clickHdl;
    m_clickHdl = link;
    return old;
}

SV::Link RCheckWindow::ChangeBeforeClickHdl(const SV::Link& link)
{
    SV::Link old = m_beforeClickHdl;
    m_beforeClickHdl = link;
    return old;
}

ColoredCheckControl::ColoredCheckControl(SV::Window* parent, unsigned short style)
    : SV::Control(parent, style)
{
}

ColoredCheckControl::ColoredCheckControl(SV::Window* parent, const SV::ResId& resId)
    : SV::Control(parent, resId)
{
}

void ColoredCheckControl::Paint(const SV::T_RECTANGLE<short>&)
{
    // Centres a box of 15 pixels: a height of 21 gives top 3 and rows 3 to 17. The label starts at
    // x = 20, five pixels clear of the box.
    const short top = static_cast<short>((GetOutputSizePixel().Height() - 15) / 2);
    PaintColorToggle(*this, SV::T_RECTANGLE<short>(0, top, 14, short(top + 14)), m_color, m_state);
    DrawText(SV::T_POINT<short>(20, top), GetText());
}

void ColoredCheckControl::MouseButtonUp(const SV::MouseEvent&)
{
    // A non-zero answer ends the click here, with no state change, repaint or click handler call.
    if (m_beforeClickHdl.IsSet() && m_beforeClickHdl.Call(this) != 0) return;
    m_state = m_state == 1 ? 0 : 1;
    Invalidate();
    Update();
    m_clickHdl.Call(this);
}

uint16_t ColoredCheckControl::ChangeState(uint16_t state)
{
    const uint16_t old = m_state;
    m_state = state;
    return old;
}

SV::Color ColoredCheckControl::ChangeColor(const SV::Color& color)
{
    SV::Color old = m_color;
    m_color = color;
    return old;
}

SV::Link ColoredCheckControl::ChangeClickHdl(const SV::Link& link)
{
    SV::Link old = m_clickHdl;
    m_clickHdl = link;
    return old;
}

SV::Link ColoredCheckControl::ChangeBeforeClickHdl(const SV::Link& link)
{
    SV::Link old = m_beforeClickHdl;
    m_beforeClickHdl = link;
    return old;
}
