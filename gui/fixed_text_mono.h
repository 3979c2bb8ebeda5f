#pragma once
// A fixed text that draws numbers with every digit in a cell of equal width,
// so that changing values do not make the text jitter.

#include "platform/sv/control.h"

#include <cstdint>

namespace SV {
class ResId;
class String;
} // namespace SV

class FixedTextMonoSpaced : public SV::Control
{
public:
    // flags bit 0: always draw aligned, not only when the text is a number.
    static constexpr uint32_t ALWAYS_ALIGNED = 0x1;

    FixedTextMonoSpaced(SV::Window* parent, const SV::ResId& resId, uint32_t flags);
    FixedTextMonoSpaced(SV::Window* parent, uint16_t style, uint32_t flags);

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    // Sets the text and repaints the control.
    void SetText(const SV::String& text);

private:
    uint32_t m_flags;
};
