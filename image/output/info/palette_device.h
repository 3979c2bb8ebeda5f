#pragma once
// An off-screen device with a colour palette of its own, for rendering
// image bitmaps for export and the clipboard at a chosen resolution. This
// platform has no system palettes: the surface always holds true colours,
// and "selecting" a palette means the device keeps it (at most 256 entries,
// 8 bits a channel) for whoever takes a bitmap from the device and wants
// its colour table. Nothing is realized and no colour is mapped.

#include "platform/sv/color.h"
#include "platform/sv/virtual_device.h"

#include <memory>

class PaletteDevice : public SV::VirtualDevice
{
public:
    static constexpr uint16_t MAX_ENTRIES = 256;

    PaletteDevice();
    explicit PaletteDevice(const SV::Palette& palette);
    explicit PaletteDevice(const SV::OutputDevice& compatible);
    PaletteDevice(const SV::OutputDevice& compatible, const SV::Palette& palette);
    ~PaletteDevice() override;

    // Selects the first 256 colours of the palette into the device; false
    // (the previous palette kept) when there is no surface to select it
    // into.
    bool SetPalette(const SV::Palette& palette);
    // The palette selected; null before the first successful SetPalette.
    const SV::Palette* GetPalette() const { return m_palette.get(); }
    // Font "Arial" of 10 points and a pen of 1/144 inch (at least 1 pixel)
    // at that resolution.
    void SetResolution(int dpi);

private:
    std::unique_ptr<SV::Palette> m_palette;
};
