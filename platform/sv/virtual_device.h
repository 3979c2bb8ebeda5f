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

private:
    struct Impl;
    std::unique_ptr<Impl> pVImpl;
};

} // namespace SV
