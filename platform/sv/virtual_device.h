#pragma once
// SV::VirtualDevice: an off-screen output device over a QImage of 32-bit
// RGB pixels. Drawing, raster operations and reading back work as on a
// window; its contents are copied onto other devices with DrawOutDev.

#include "platform/sv/output_device.h"

namespace SV {

class VirtualDevice : public OutputDevice
{
public:
    // A device of 1 x 1 pixel, white.
    VirtualDevice();
    // A device like the reference (its map mode, font and resolution).
    explicit VirtualDevice(const OutputDevice& reference);
    ~VirtualDevice() override;

    // Resizes the surface; with erase the whole surface is filled with the
    // background brush, otherwise the old contents are kept where they fit.
    // A size of 0 or less, one beyond Bitmap::MAX_PIXELS or one that cannot
    // be allocated is refused (false)
    // and the device keeps its surface.
    bool SetOutputSizePixel(const T_SIZE<short>& size, bool erase = true);
    // The same with a size in logical units of the current map mode.
    bool SetOutputSize(const T_SIZE<short>& size, bool erase = true);
    T_SIZE<short> GetOutputSizePixel() const override;

    // A surface of the size whose memory holds only one band of bandRows
    // rows at a time (band 0 after this call, filled with the background).
    // The device draws as on a surface of the whole size, with the same
    // coordinates, clipping and output size; only what falls into the
    // selected band's rows is kept. False (the surface kept) when it cannot
    // be had.
    bool SetBandedOutputSizePixel(const T_SIZE<short>& size, short bandRows);
    // Selects the band of the rows from top on, filled anew with the
    // background; the previous band's contents are gone. False for a
    // surface without bands or a row outside it.
    bool SelectBand(short top);
    // The rows of a band; 0 without bands.
    short GetBandRows() const;
    // Pixel row y of the surface as 32-bit words 0xAARRGGBB (alpha to be
    // ignored), the surface's width of them; null outside the surface or,
    // with bands, outside the selected band.
    const uint32_t* GetRowPixels(short y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> pVImpl;
};

} // namespace SV
