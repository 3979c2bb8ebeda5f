#pragma once
// A progress bar showing a value within a 16-bit range (0..100 unless set).

#include "platform/sv/control.h"

#include <cstdint>

class QProgressBar;

namespace SV {

class ProgressBar : public Control
{
public:
    ProgressBar(Window* pParent, uint32_t nStyle = 0);
    ProgressBar(Window* pParent, const ResId& rResId);
    ~ProgressBar() override;

    // Values outside the range show as its ends.
    void SetValue(uint16_t nValue);
    uint16_t GetValue() const { return mnValue; }
    void SetRange(uint16_t nMin, uint16_t nMax);
    uint16_t GetMin() const { return mnMin; }
    uint16_t GetMax() const { return mnMax; }

    QProgressBar* ImplGetBar() const;

private:
    void ImplInit();
    uint16_t mnValue = 0;
    uint16_t mnMin = 0;
    uint16_t mnMax = 100;
};

} // namespace SV
