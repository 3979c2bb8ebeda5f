#pragma once
// The image parts of an evaluation as the 1D document meets them: the
// single grey image (part 10) and the multi-channel image (part 16), each
// handed out by its part as its image object.

#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"

namespace d1image {

inline GrayScaleImage* GreyImage(const XData* data)
{
    return data ? static_cast<GrayScaleImage*>(data->GetData(10)) : nullptr;
}

inline MultiGrayScaleImage* MultiImage(const XData* data)
{
    return data ? static_cast<MultiGrayScaleImage*>(data->GetData(16)) : nullptr;
}

// The view of the evaluation's master image (the multi-channel image when
// it is the master, else the grey image); null without either.
inline OverlayOutputView* MasterView(const XData* data)
{
    if (!data) return nullptr;
    if (data->GetMasterId() == 16)
        if (MultiGrayScaleImage* multi = MultiImage(data)) return multi;
    if (GrayScaleImage* grey = GreyImage(data)) return grey;
    return MultiImage(data);
}

} // namespace d1image
