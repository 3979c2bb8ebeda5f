#pragma once
// The TWAIN tests' start: with nothing remembered the source manager looks
// for sources in the background, so a test asks until it has looked.

#include "app/x_twain.h"
#include "platform/sv/test_support.h"

#include <cstdint>

namespace apptest {

// InitTwain, asked again while the manager still looks (at most 30 s);
// its last answer.
inline bool InitTwainOnceLooked(XTwain& twain, uint32_t window)
{
    bool available = twain.InitTwain(window);
    SV::TestSupport::ProcessEventsUntil(
        [&] {
            if (available || twain.GetDefaultCondition() != TWCC_SEARCHING) return true;
            available = twain.InitTwain(window);
            return false;
        },
        30000);
    return available;
}

} // namespace apptest
