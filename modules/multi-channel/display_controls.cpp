/*
 * Supplies the shared image display control with the three panels for a single grey image and
 * activates them again with the current data when the image has been reread.
 */
#include "modules/multi-channel/display_controls.h"

#include "framework/data/x_data.h"

SingleGrayScaleDisplayControl::SingleGrayScaleDisplayControl(const DynamicLibrary& library,
                                                             const char* moduleFile,
                                                             const char* name)
    : ImageDisplayControl(library, moduleFile, name)
{
}

SingleGrayScaleDisplayControl::~SingleGrayScaleDisplayControl() = default;

// The panels are built on the control's window, so that window must exist by the time this is
// called.
std::vector<CtlPanelWindow*> SingleGrayScaleDisplayControl::MakePanels()
{
    return {
        new PanelSingleGrayScaleTransfer(GetWindow(), MakeResId(RID_PANEL_TRANSFER)),
        new PanelGrayScalePalette(GetWindow(), MakeResId(RID_PANEL_PALETTE)),
        new PanelSingleImageOrientation(GetWindow(), MakeResId(RID_PANEL_ORIENTATION)),
    };
}

bool SingleGrayScaleDisplayControl::TakeRereadImage()
{
    GetPanelList().ActivateAll(GetXData());
    return true;
}
