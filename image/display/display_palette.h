#pragma once
// The 256-colour palettes through which grey images are shown: a palette
// kind (grey, single-colour and spectrum ramps) in the low byte of a type
// word whose high bits put white or black at the ends, mark saturated and
// zero pixels with the overflow and underflow colours, and keep the last 16
// entries of exported bitmaps for the standard colours of overlays.

#include "platform/sv/color.h"

namespace DisplayPalette {
// Bits of the palette type word above the kind.
constexpr short FIRST_WHITE = 0x100;
constexpr short FIRST_BLACK = 0x200;
constexpr short LAST_WHITE = 0x400;
constexpr short LAST_BLACK = 0x800;
constexpr short SHOW_OVER = 0x1000;
constexpr short SHOW_UNDER = 0x2000;
constexpr short EXPORT = short(0x8000);
} // namespace DisplayPalette

// The 256 colours of a type word; kinds 4, 17, 18 and above 20 give an empty
// palette.
SV::Palette BuildPaletteOfType(short type, const SV::Color& overflow, const SV::Color& underflow);

// Turns light into dark and keeps the hue: every component c becomes
// c + 65280 - (largest + smallest component), in 16-bit arithmetic.
SV::Color InvertLightness(const SV::Color& color);
