/*
 * Paints the text at the left edge, centred vertically, and puts numbers into cells as wide as a
 * "0". SetText stores the text in the base class before it invalidates, so the repaint reads the
 * new one.
 */
#include "gui/fixed_text_mono.h"

#include "base/string_util.h"
#include "gui/gdi_util.h"
#include "platform/sv/sv_string.h"

FixedTextMonoSpaced::FixedTextMonoSpaced(SV::Window* parent, const SV::ResId& resId, uint32_t flags)
    : SV::Control(parent, resId), m_flags(flags)
{
}

FixedTextMonoSpaced::FixedTextMonoSpaced(SV::Window* parent, uint16_t style, uint32_t flags)
    : SV::Control(parent, style), m_flags(flags)
{
}

void FixedTextMonoSpaced::Paint(const SV::T_RECTANGLE<short>& /*rect*/)
{
    const SV::String text = GetText();
    const int32_t height = GetOutputSizePixel().Height();
    // A control 20 pixels high with text 14 high starts it at y = 3.
    const SV::T_POINT<short> pos(0, static_cast<short>((height - GetTextHeight()) / 2));
    if ((m_flags & ALWAYS_ALIGNED) || StringUtil::StringIsNumber(text))
        GdiUtil::OutputDeviceDrawTextMonospaced(*this, pos, text, "0");
    else
        DrawText(pos, text);
}

void FixedTextMonoSpaced::SetText(const SV::String& text)
{
    SV::Control::SetText(text);
    Invalidate();
}
