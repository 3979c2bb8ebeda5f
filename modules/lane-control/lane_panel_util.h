// What the lane control's panels do alike beyond the panel helpers of the
// framework (framework/panels/panel_util.h): the overlap modes of the band
// finders.
#pragma once

#include <cstdint>

namespace LanePanelUtil {

// Band-finder overlap modes by list entry (allow, avoid, warn), and the
// entry of a mode (any other mode shows as "warn").
constexpr int32_t kOverlapModes[3] = {0, 2, 3};

inline uint16_t OverlapEntry(int32_t mode)
{
    return mode == 0 ? 0 : mode == 2 ? 1 : 2;
}

} // namespace LanePanelUtil
