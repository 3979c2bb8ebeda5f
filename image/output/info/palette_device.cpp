/*
 * Keeps a reduced copy of a palette beside an off-screen surface and sets a font and pen that
 * scale with the resolution.
 */
#include "image/output/info/palette_device.h"

#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

PaletteDevice::PaletteDevice() = default;

PaletteDevice::PaletteDevice(const SV::Palette& palette)
{
    SetPalette(palette);
}

PaletteDevice::PaletteDevice(const SV::OutputDevice& compatible) : SV::VirtualDevice(compatible) {}

PaletteDevice::PaletteDevice(const SV::OutputDevice& compatible, const SV::Palette& palette)
    : SV::VirtualDevice(compatible)
{
    SetPalette(palette);
}

PaletteDevice::~PaletteDevice() = default;

bool PaletteDevice::SetPalette(const SV::Palette& palette)
{
    // Checked before anything is built, so a failed call leaves the earlier palette in place. The
    // constructors drop this result; GetPalette then returns null.
    if (!GetSurface()) return false;
    const uint16_t n = std::min<uint16_t>(palette.GetEntryCount(), MAX_ENTRIES);
    // The logical palette: 8 bits a channel, from the library's 16.
    auto selected = std::make_unique<SV::Palette>(n);
    for (uint16_t i = 0; i < n; ++i) {
        // The high byte of each 16-bit channel is kept, so 0xFFFF becomes 0xFF.
        const SV::Color c = palette.GetColor(i);
        selected->ChangeColor(i, SV::Color::FromRGB8(uint8_t(c.GetRed() >> 8),
                                                     uint8_t(c.GetGreen() >> 8),
                                                     uint8_t(c.GetBlue() >> 8)));
    }
    m_palette = std::move(selected);
    return true;
}

void PaletteDevice::SetResolution(int dpi)
{
    SV::Font font = GetFont();
    font.ChangeName(SV::String("Arial"));
    // Integer division rounds down: 300 dpi gives 3000 / 72 = 41 pixels, and a pen of 300 / 144 =
    // 2. Below 144 dpi the quotient is 0 and the clamp makes the pen 1 wide.
    const int height = std::clamp(dpi * 10 / 72, 0, 32767);
    font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(), short(height)));
    ChangeFont(font);
    SV::Pen pen = GetPen();
    pen.ChangeWidth(uint16_t(std::clamp(dpi / 144, 1, 32767)));
    ChangePen(pen);
}
