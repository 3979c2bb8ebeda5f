#pragma once
// The display palette and the XOR-drag switch. This platform has no system
// palette: hasSystemPalette is false, selecting and restoring do nothing, and
// the display palette keeps the library's default colours.

#include "platform/sv/color.h"

namespace SV {
class OutputDevice;
}

class XPalette
{
public:
    static bool Init();
    static void Terminate();
    static bool hasSystemPalette();
    static const SV::Palette& DisplayPalette();
    static void SelectPalette(const SV::OutputDevice& device, bool background);
    static void RestorePalette(const SV::OutputDevice& device);
    static bool isXOrDrag();
    static void SetXOrDrag(bool on);

    // Entry i (0 to 255) of the logical palette that reserves grey and colour
    // ramps for images, as (red, green, blue) 8-bit channels; entries the
    // system palette fills are given as black here.
    static void RampEntry(int i, int& red, int& green, int& blue);
};
