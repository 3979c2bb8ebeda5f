/*
 * Shows a 16-bit value on a QProgressBar, keeping the value as given and clamping only what the
 * bar displays.
 */
#include "platform/sv/progress_bar.h"

#include "platform/sv/res_mgr.h"

#include <QProgressBar>

#include <algorithm>

namespace SV {

ProgressBar::ProgressBar(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QProgressBar, RSC_PROGRESSBAR)
{
    ImplInit();
}

ProgressBar::ProgressBar(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QProgressBar, RSC_PROGRESSBAR)
{
    ImplInit();
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::ImplInit()
{
    ImplGetBar()->setTextVisible(false);
    ImplGetBar()->setRange(mnMin, mnMax);
    ImplGetBar()->setValue(mnMin);
}

void ProgressBar::SetValue(uint16_t nValue)
{
    mnValue = nValue;
    ImplGetBar()->setValue(std::clamp(nValue, mnMin, mnMax));
}

void ProgressBar::SetRange(uint16_t nMin, uint16_t nMax)
{
    mnMin = std::min(nMin, nMax);
    mnMax = std::max(nMin, nMax);
    ImplGetBar()->setRange(mnMin, mnMax);
    // Reapplies the unclamped value: 150 shows as 100 while the range is 0 to 100, and as 150 once
    // it becomes 0 to 200.
    SetValue(mnValue);
}

QProgressBar* ProgressBar::ImplGetBar() const
{
    return static_cast<QProgressBar*>(ImplGetWidget());
}

} // namespace SV
