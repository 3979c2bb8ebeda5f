#pragma once
// An output view with the overlay manager of its image: the parties that
// keep overlays over the image register their event handlers with it.

#include "image/bitmap/output_view.h"
#include "overlay/core/img_overlay_manager.h"

class OverlayOutputView : public OutputView
{
public:
    OverlayOutputView() = default;
    OverlayOutputView(const OverlayOutputView&) = default;
    OverlayOutputView& operator=(const OverlayOutputView&) = default;
    ~OverlayOutputView() override = default;

    ImgOverlayManager& GetOverlayManager() { return m_overlayManager; }
    const ImgOverlayManager& GetOverlayManager() const { return m_overlayManager; }

protected:
    ImgOverlayManager m_overlayManager;
};
