#include "image/output/display/image_display_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"

namespace {

constexpr short kImageXId = 10;
constexpr short kHistogramXId = 11;

} // namespace

ImageDisplayControl::ImageDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                                         const char* name)
    : XControl(library, moduleFile, name, 0)
{
    // The display control leaves the mouse modes to the documents.
    SetFlags(FLAG_MOUSE, false);
}

ImageDisplayControl::~ImageDisplayControl() = default;

void ImageDisplayControl::LoadConfig(XData&, short)
{
    GetPanelList().ActivateAll(GetXData());
}

void ImageDisplayControl::CreateControl()
{
    AddControlPanels(*this, [this] { return MakePanels(); });
}

void ImageDisplayControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(kImageXId, data, XID);
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void ImageDisplayControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kImageXId, data, XID);
    XControl::CtlSaveConfig(data);
}

void ImageDisplayControl::ShowDisplayChange()
{
    GetPanelList().UpdateAll();
}

XParam ImageDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == kImageXId || sender == kHistogramXId) && msg == 5) {
        ShowDisplayChange();
        return 1;
    }
    if (sender == kImageXId && msg == 1005 && TakeRereadImage()) return 1;
    if (sender == 0 && msg == 3) {
        if (data) data->InvalidateWindow(kImageXId);
        return 1;
    }
    if (sender == 0 && msg == 1000) {
        GetPanelList().UpdatePanel(0);
        return 1;
    }
    return 0;
}
