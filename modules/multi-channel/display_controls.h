#pragma once
// "Grayscale Display Control": the control panels with which the user
// adjusts how a single grey image is shown (transfer curve and histogram,
// palette and marking of exposure, orientation: the image modules' shared
// panels of image/output/display/gray_display_panels.h). The panels follow
// the active evaluation and the framework's messages and turn every user
// action into an undoable display command.

#include "image/output/display/gray_display_panels.h"
#include "image/output/display/image_display_control.h"

class SingleGrayScaleDisplayControl : public ImageDisplayControl
{
public:
    // Resources of the panels.
    enum : unsigned short
    {
        RID_TRANSFER_WINDOW = 300,
        RID_PANEL_TRANSFER = 302,
        RID_PANEL_ORIENTATION = 303,
        RID_PANEL_PALETTE = 304,
    };

    SingleGrayScaleDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                                  const char* name);
    ~SingleGrayScaleDisplayControl() override;

protected:
    std::vector<CtlPanelWindow*> MakePanels() override;
    // The image's histogram is another object after a save: the panels
    // take the image afresh.
    bool TakeRereadImage() override;
};
