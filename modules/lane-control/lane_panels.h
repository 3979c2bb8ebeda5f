#pragma once
// The lane panels of the controls as the mouse handlers and the controls
// meet them: the profile preview of a dragged lane, the half width while
// it is dragged, and the panel's own update.

#include "platform/sv/geometry.h"

class GrayScaleImage;
class LaneControl;
class LaneRegion;

class LanePanelInterface
{
public:
    virtual ~LanePanelInterface();
    // The profile under a lane being dragged (shown with lane flag 0x10).
    virtual void ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region) = 0;
    // A half width in pixels while the user drags it.
    virtual void ShowHalfWidth(double half) = 0;
    virtual void UpdatePanel() = 0;
    virtual void RepaintPreview() = 0;
};

// The panels of the control into its panel list and menu window.
void CreateLanePanels(LaneControl& control);
