/*
 * Lays out a push button and a tool box side by side in one control and works out how wide that
 * control has to be. The constructors create both children, either from the control's resource or
 * empty, and the two derived classes differ only in the gap they pass on, 0 or 4 pixels. Resize
 * and GetNeededWidth compute the same offset for the tool box, so a change to one formula has to
 * be made in the other.
 */
#include "framework/print/preview_tool_box.h"

#include "framework/app/x_tool_box.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

ButtonToolBoxControl::ButtonToolBoxControl(SV::Window* parent, const SV::ResId& resId, short gap)
    : SV::Control(parent, resId), m_gap(gap)
{
    m_button = new SV::PushButton(this, SV::ResId(1, resId.GetManager()));
    m_toolBox = new XToolBox(this, SV::ResId(1, resId.GetManager()));
    // The children are built: later windows must not look themselves up in
    // this control's record.
    if (SV::ResMgr* mgr = resId.GetManager()) mgr->PopContext(static_cast<const SV::Window*>(this));
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
}

ButtonToolBoxControl::ButtonToolBoxControl(SV::Window* parent, uint32_t style, short gap)
    : SV::Control(parent, style), m_gap(gap)
{
    m_button = new SV::PushButton(this);
    m_toolBox = new XToolBox(this, static_cast<unsigned short>(0));
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
}

ButtonToolBoxControl::~ButtonToolBoxControl()
{
    delete m_toolBox;
    delete m_button;
}

void ButtonToolBoxControl::Resize()
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    short x = 0;
    if (m_button && m_button->IsVisible()) {
        const SV::T_POINT<short> pos = m_button->GetPosPixel();
        const SV::T_SIZE<short> bs = m_button->GetSizePixel();
        m_button->SetPosSizePixel(
            SV::T_POINT<short>(pos.X(), 0),
            SV::T_SIZE<short>(bs.Width(), static_cast<short>(size.Height() - 1)));
        // The button's left margin is repeated on its right: with x position 3, width 60 and gap 4
        // the tool box starts at 2 * 3 + 60 + 4 = 70. Without a visible button x stays 0 and the
        // tool box takes the whole width.
        x = static_cast<short>(2 * pos.X() + bs.Width() + m_gap);
    }
    if (m_toolBox) {
        m_toolBox->SetPosSizePixel(
            SV::T_POINT<short>(x, 0),
            SV::T_SIZE<short>(static_cast<short>(std::max(0, size.Width() - x)), size.Height()));
        m_toolBox->Show();
    }
}

short ButtonToolBoxControl::GetNeededWidth() const
{
    int x = 0;
    if (m_button && m_button->IsVisible())
        x = 2 * m_button->GetPosPixel().X() + m_button->GetSizePixel().Width() + m_gap;
    if (m_toolBox) x += m_toolBox->CalcWindowSizePixel().Width();
    // The sum is built as int and capped at 0x7FFF, the largest short, so that the cast cannot
    // turn a very wide tool box into a negative width.
    return static_cast<short>(std::min(x, 0x7FFF));
}

PreviewToolBox::PreviewToolBox(SV::Window* parent, const SV::ResId& resId)
    : ButtonToolBoxControl(parent, resId, 0)
{
}

PreviewToolBox::PreviewToolBox(SV::Window* parent, uint32_t style)
    : ButtonToolBoxControl(parent, style, 0)
{
}

EvaluationToolBox::EvaluationToolBox(SV::Window* parent, const SV::ResId& resId)
    : ButtonToolBoxControl(parent, resId, 4)
{
}

EvaluationToolBox::EvaluationToolBox(SV::Window* parent, uint32_t style)
    : ButtonToolBoxControl(parent, style, 4)
{
}
