#include "platform/sv/sound.h"

#include <QApplication>

namespace SV {

void Sound::Beep(uint16_t)
{
    // Every kind sounds the same: the toolkit offers one alert sound.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

} // namespace SV
