/*
 * Wraps a QSizeGrip as a square window whose sides match the scroll bar thickness, to fit between
 * two bars.
 */
#include "platform/sv/size_box.h"

#include "platform/sv/scroll_bar.h"

#include <QSizeGrip>

namespace SV {

SizeBox::SizeBox(Window* pParent, uint32_t nStyle)
    : Window(pParent, nStyle, new QSizeGrip(nullptr), WINDOW_CONTROL)
{
    const short nThick = ScrollBar::GetDefaultThickness();
    SetSizePixel(T_SIZE<short>(nThick, nThick));
}

SizeBox::~SizeBox() = default;

} // namespace SV
