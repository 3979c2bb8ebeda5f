#pragma once
// What the TLC data of both modules (D1TlcDocData, D2TlcDocData) do alike
// with the overlay events of their plate: the scratch list of the shown
// plate's children and the plate, the selection events on it, and the
// repaint after a selection.

#include "base/geometry/geometric_functions.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/core/img_overlay_list.h"

namespace TlcCommon {

// The shown plate's children, then the plate.
template <class Data> void FillList(const Data& tlc, ImgOverlayList& list)
{
    if (const auto plate = tlc.GetPlateOverlay()) {
        list.PasteList(plate->StartFront());
        list.push_back(plate);
    }
}

// A selection event (25, 26, 27, 30) on the placed plate: the selection
// adjusted, the update bits reported, the number of changed selection bits
// the result; 0 without a placed plate.
template <class Data> int32_t SelectEvent(Data& tlc, OverlayEvent* event, uint32_t updateBits)
{
    if (!tlc.GetRoiIsSet()) return 0;
    const uint16_t before = tlc.SelectionState();
    ImgOverlayList scratch;
    FillList(tlc, scratch);
    GrayScaleImage* image = ImageOf(tlc.GetXData());
    (void)Select(scratch, event, image ? &image->GetOutput() : nullptr);
    tlc.SelectionAdjust();
    const uint16_t after = tlc.SelectionState();
    tlc.UpdateChanges(updateBits);
    return NoOfDifferentBits(before, after);
}

// After a selection: the plate drawn again on the image.
template <class Data> void RepaintAfterSelect(Data& tlc)
{
    if (GrayScaleImage* image = ImageOf(tlc.GetXData())) tlc.DrawImageOverlays(image->GetOutput());
}

} // namespace TlcCommon
