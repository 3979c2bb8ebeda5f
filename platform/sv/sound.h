#pragma once
// System sounds.

#include <cstdint>

namespace SV {

constexpr uint16_t SOUND_DEFAULT = 0;
constexpr uint16_t SOUND_INFO = 1;
constexpr uint16_t SOUND_WARNING = 2;
constexpr uint16_t SOUND_ERROR = 3;
constexpr uint16_t SOUND_QUERY = 4;

class Sound
{
public:
    // The platform's alert sound; nothing without a display.
    static void Beep(uint16_t nSoundType = SOUND_DEFAULT);
};

} // namespace SV
