#include "modules/multi-channel/display_controls.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/resource.h"

namespace {

using mchanlocal::kHistogramXId;

constexpr short kControlImageXId = 10;

} // namespace

// ---------------------------------------------------------------- control

SingleGrayScaleDisplayControl::SingleGrayScaleDisplayControl(const DynamicLibrary& library,
                                                             const char* moduleFile,
                                                             const char* name)
    : XControl(library, moduleFile, name, 0)
{
    // The display control leaves the mouse modes to the documents.
    SetFlags(FLAG_MOUSE, false);
}

SingleGrayScaleDisplayControl::~SingleGrayScaleDisplayControl() = default;

void SingleGrayScaleDisplayControl::LoadConfig(XData&, short)
{
    GetPanelList().ActivateAll(GetXData());
}

void SingleGrayScaleDisplayControl::CreateControl()
{
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    CtlPanelWindow* panels[] = {
        new PanelSingleGrayScaleTransfer(GetWindow(), MakeResId(RID_PANEL_TRANSFER)),
        new PanelGrayScalePalette(GetWindow(), MakeResId(RID_PANEL_PALETTE)),
        new PanelSingleImageOrientation(GetWindow(), MakeResId(RID_PANEL_ORIENTATION)),
    };
    for (CtlPanelWindow* panel : panels) {
        AppendCtlPanel(panel);
        AddSeparator(panel);
    }
    SV::Resource::SetResManager(previous);
}

void SingleGrayScaleDisplayControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(kControlImageXId, data, XID);
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void SingleGrayScaleDisplayControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kControlImageXId, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam SingleGrayScaleDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == kControlImageXId || sender == kHistogramXId) && msg == 5) {
        GetPanelList().UpdateAll();
        return 1;
    }
    // The image reads from a newly saved file: its histogram is another
    // object now, so the panels take the image afresh.
    if (sender == kControlImageXId && msg == 1005) {
        GetPanelList().ActivateAll(GetXData());
        return 1;
    }
    if (sender == 0 && msg == 3) {
        if (data) data->InvalidateWindow(kControlImageXId);
        return 1;
    }
    if (sender == 0 && msg == 1000) {
        GetPanelList().UpdatePanel(0);
        return 1;
    }
    return 0;
}
