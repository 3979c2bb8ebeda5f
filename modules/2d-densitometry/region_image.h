#pragma once
// The image the regions of an evaluation lie on and are measured on: the
// view whose overlays they are (its overlay manager, output and window),
// and the grey data they are integrated on. The single grey image (part
// and window 10) is both. A multi-channel image (part and window 16, the
// master of the 2D Multi Labeling study) shows the regions over its
// combined picture and measures them on its first channel, in the view's
// coordinates; the second channel's values are the normalised table's.

class GrayScaleData;
class OverlayOutputView;
class XData;

struct RegionImage
{
    OverlayOutputView* view = nullptr;
    const GrayScaleData* grey = nullptr;
    // The id of the view's document, its part and its window.
    short windowId = 0;

    bool IsValid() const { return view && grey; }
};

// The grey image of the evaluation, else its multi-channel image; nothing
// (not valid) without either or without a channel.
RegionImage RegionImageOf(const XData* data);
// Windows of the documents whose images carry regions: 10 and 16.
bool IsRegionImageWindow(short windowId);
// Repaints the view's windows.
void InvalidateRegionImage(const RegionImage& image, XData* data);
