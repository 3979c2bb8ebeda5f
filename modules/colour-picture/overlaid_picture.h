#pragma once
// The pictures of the colour picture view, made from the grey image, the
// underlying picture, the view parameter and an output (a window's, a
// printer's or an export's): the grey image and the picture mixed into one
// 24-bit picture, and the picture alone resampled onto the grey image's
// pixels. MergeRGB mixes picture pixels with grey display levels.

#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"

#include <cstddef>
#include <cstdint>

class ColorImageData;
class DualViewParameter;
class GrayScaleData;
class XOutput;

// Mixes picture pixels (24 bits: blue, green, red) with the grey image's
// display levels: new = (m * picture + (256 - m) * (palette colour >> 8)) >> 8
// per component, m the picture's weight.
class MergeRGB : public PackedDIB::BytePixelTool
{
public:
    MergeRGB(short mixture, const SV::Palette& palette);
    ~MergeRGB() override;

    void Start() override;
    // One pixel with the grey level at the input cursor; the cursor moves
    // on. False once the input is used up.
    bool Process(unsigned char* pixel) override;
    int32_t ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step) override;
    // A whole line: count picture pixels with count grey levels.
    void MergeLine(unsigned char* bgr, const unsigned char* levels, int32_t count) const;

    int32_t GetPictureWeight() const { return m_pictureWeight; }
    int32_t GetGreyWeight() const { return m_greyWeight; }

private:
    int32_t m_pictureWeight;
    int32_t m_greyWeight;
    SV::Palette m_palette;
    // The palette's blue, green and red bytes already weighted.
    int32_t m_weighted[3][256];
};

namespace OverlaidPicture {

// The grey pixels under the device rectangle (within the image rectangle)
// and the part of a picture of the device rectangle they cover, relative to
// its top left, as the grey image's own stretch takes them; false when no
// pixel is met.
bool PixelsOf(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect,
              const SV::T_RECTANGLE<int32_t>& image, SV::T_RECTANGLE<int32_t>& pixels,
              SV::T_RECTANGLE<short>& target);
// The picture resampled for the grey pixels and the device rectangle they
// cover (a new 24-bit picture of that rectangle's size); null without
// picture data.
PackedDIB* Resample(const ColorImageData& picture, const DualViewParameter& parameter,
                    const XOutput& output, const SV::T_RECTANGLE<int32_t>& pixels,
                    const SV::T_RECTANGLE<short>& device);
// The picture alone, in a 24-bit picture of the device rectangle; null
// without both images or when the rectangle shows no grey pixel.
PackedDIB* Picture(const GrayScaleData& grey, const ColorImageData& picture,
                   const DualViewParameter& parameter, const XOutput& output,
                   const SV::T_RECTANGLE<short>& deviceRect);
// Grey image and picture mixed by the parameter's mixture in a 24-bit
// picture of the device rectangle; the grey image's own 8-bit picture
// without a picture; null without a grey image or when the rectangle shows
// no grey pixel.
PackedDIB* Overlaid(const GrayScaleData& grey, const ColorImageData& picture,
                    const DualViewParameter& parameter, const XOutput& output,
                    const SV::T_RECTANGLE<short>& deviceRect, const SV::Fraction& zoom);

} // namespace OverlaidPicture
