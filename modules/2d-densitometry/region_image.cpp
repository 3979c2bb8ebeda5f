/*
 * Picks the document image that carries the regions and repaints it. The single grey image comes
 * before the multi-channel one, and the window id noted during the pick later directs the repaint.
 */
#include "modules/2d-densitometry/region_image.h"

#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"

namespace {

constexpr short kGreyImage = 10;
constexpr short kMultiImage = 16;

} // namespace

RegionImage RegionImageOf(const XData* data)
{
    RegionImage image;
    if (!data) return image;
    if (auto* grey = dynamic_cast<GrayScaleImage*>(data->GetDocData(kGreyImage))) {
        image.view = grey;
        image.grey = grey;
        image.windowId = kGreyImage;
        return image;
    }
    if (auto* multi = dynamic_cast<MultiGrayScaleImage*>(data->GetDocData(kMultiImage))) {
        image.view = multi;
        // Without a first channel the view is set but grey is null, so IsValid is false.
        image.grey = multi->GetChannel(0);
        image.windowId = kMultiImage;
    }
    return image;
}

bool IsRegionImageWindow(short windowId)
{
    return windowId == kGreyImage || windowId == kMultiImage;
}

void InvalidateRegionImage(const RegionImage& image, XData* data)
{
    // A single grey image repaints itself; any other view is repainted through the data by its
    // window id, which is why data may be null only in the first case.
    if (auto* grey = dynamic_cast<GrayScaleImage*>(image.view))
        grey->Invalidate();
    else if (data && image.view)
        data->InvalidateWindow(image.windowId);
}
