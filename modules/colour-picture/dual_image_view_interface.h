#pragma once
// The pictures of the colour picture document's view: the grey image and
// the underlying colour picture mixed into one picture, or each in its own
// channel window (0 the grey image, 1 the picture). The picture is
// resampled through the view parameter's transform so that it follows the
// grey image's zoom, scroll position and orientation. MergeRGB mixes a line
// of picture pixels with a line of grey display levels.

#include "image/bitmap/dib_view_interface.h"
#include "modules/colour-picture/overlaid_picture.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class ColorImageData;
class DualViewParameter;
class GrayScaleData;
class XData;

class DualImageViewInterface : public MultiDIBViewInterface
{
public:
    DualImageViewInterface(OutputView& view, const GrayScaleData& grey,
                           const ColorImageData& picture, const DualViewParameter& parameter,
                           XData* data);
    ~DualImageViewInterface() override;

    void Invalidate(int32_t channel) override;
    int32_t scrollHandling(XScroller* scroller) override;
    void resizeScroller(const SV::T_POINT<int32_t>& centre,
                        const SV::T_RECTANGLE<int32_t>& rawRect) override;
    void RebuildDIB() override;
    void PaintOverlays(SV::Window* window, int32_t channel) override;
    void ActivateChannel(SV::Window* window, int32_t channel) override;
    PackedDIB* BuildOverlaidDIB(const SV::T_RECTANGLE<short>& deviceRect) override;
    PackedDIB* BuildChannelDIB(int32_t channel, const SV::T_RECTANGLE<short>& deviceRect) override;

    // The mixed picture of the device rectangle of another output (a
    // printer's) at its zoom; null when it shows no image pixel.
    PackedDIB* BuildOverlaidDIB(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect,
                                const SV::Fraction& zoom) const;
    // The grey picture alone and the resampled picture alone of an output.
    PackedDIB* BuildGreyDIB(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect,
                            const SV::Fraction& zoom) const;
    PackedDIB* BuildPictureDIB(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect,
                               const SV::Fraction& zoom) const;

    // The raw grey pixels under the device rectangle (within the data) and
    // the device rectangle they cover, widened so that partly visible
    // zoomed pixels are covered whole; false when no pixel is met.
    static bool PixelsOf(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect,
                         const SV::Fraction& zoom, SV::T_RECTANGLE<int32_t>& pixels,
                         SV::T_RECTANGLE<short>& device);
    // The picture resampled for the raw rectangle and its device rectangle
    // (nearest pixel through the transform); null without picture data.
    PackedDIB* ResamplePicture(const XOutput& output, const SV::T_RECTANGLE<int32_t>& pixels,
                               const SV::T_RECTANGLE<short>& device,
                               const SV::Fraction& zoom) const;

    // The stored orientation and the evaluation once the image is there:
    // without a window only the orientation is set; with one the pictures
    // are rebuilt (same orientation) or the scroll area set up anew.
    void SetupImage(short rotOp, XData* data);
    // Every view painted now (the registration frame while it is dragged).
    void RepaintAllViews();
    XData* GetXData() const { return m_xdata; }

private:
    XData* m_xdata;
    const GrayScaleData* m_grey;
    const ColorImageData* m_picture;
    const DualViewParameter* m_parameter;
};
