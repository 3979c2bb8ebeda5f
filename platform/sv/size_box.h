#pragma once
// The size box in the corner between a window's two scroll bars: dragging
// it resizes the window it sits in (the top-level or MDI window).

#include "platform/sv/window.h"

namespace SV {

class SizeBox : public Window
{
public:
    explicit SizeBox(Window* pParent, uint32_t nStyle = 0);
    ~SizeBox() override;
};

} // namespace SV
