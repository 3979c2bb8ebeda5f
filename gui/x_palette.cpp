/*
 * Keeps one display palette and one XOR-drag switch for the whole process, and computes ramp
 * colours by formula without touching either. Init puts both back to their start values.
 * DisplayPalette builds the palette on demand, so it also works before Init and after Terminate.
 */
#include "gui/x_palette.h"

#include <memory>

namespace {

bool g_hasSystemPalette = false;
bool g_xorDrag = true;
std::unique_ptr<SV::Palette> g_display;

// Rounded a × b / c as the Windows helper computes it.
int MulDivRounded(int a, int b, int c)
{
    return (a * b + c / 2) / c;
}

} // namespace

void XPalette::RampEntry(int i, int& r, int& g, int& b)
{
    r = g = b = 0;
    if (i >= 10 && i <= 68) {
        r = g = b = (256 * (i - 10)) / 59;
    } else if (i >= 69 && i <= 127) {
        // a runs from 0 to 1007 in steps of about 17; i = 98 gives a = 503, so g = 255 and b =
        // 1023 - 1006 = 17.
        const int a = MulDivRounded(i - 69, 1024, 59);
        if (a <= 127) {
            b = a + 128;
        } else if (a <= 383) {
            g = a - 128;
            b = 255;
        } else if (a <= 511) {
            g = 255;
            b = 1023 - 2 * a;
        } else if (a <= 639) {
            r = 2 * a - 1024;
            g = 255;
        } else if (a <= 895) {
            r = 255;
            g = 895 - a;
        } else {
            r = 1150 - a;
        }
    } else if (i >= 128 && i <= 245) {
        r = 247;
    }
}

bool XPalette::Init()
{
    g_xorDrag = true;
    // No display of this platform reports a 256-entry system palette.
    g_hasSystemPalette = false;
    g_display = std::make_unique<SV::Palette>(uint16_t(257));
    return true;
}

void XPalette::Terminate()
{
    g_display.reset();
}

bool XPalette::hasSystemPalette()
{
    return g_hasSystemPalette;
}

const SV::Palette& XPalette::DisplayPalette()
{
    // Init and Terminate destroy the old palette, so a reference returned here must not be kept
    // across them.
    if (!g_display) g_display = std::make_unique<SV::Palette>(uint16_t(257));
    return *g_display;
}

void XPalette::SelectPalette(const SV::OutputDevice&, bool) {}

void XPalette::RestorePalette(const SV::OutputDevice&) {}

bool XPalette::isXOrDrag()
{
    return g_hasSystemPalette || g_xorDrag;
}

void XPalette::SetXOrDrag(bool on)
{
    g_xorDrag = on;
}
