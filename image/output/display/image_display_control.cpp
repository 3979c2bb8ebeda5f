/*
 * Ties a set of panels to the document extension named by m_documentXId. Settings are loaded and
 * saved through the application under that id, and messages from the document, the histogram and
 * the application become panel updates. Derived classes supply the panels and can override the
 * hooks that the message functions call.
 */
#include "image/output/display/image_display_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

constexpr short kHistogramXId = 11;

} // namespace

ImageDisplayControl::ImageDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                                         const char* name, short documentXId,
                                         unsigned short idOffset)
    : XControl(library, moduleFile, name, idOffset), m_documentXId(documentXId)
{
    // The display control leaves the mouse modes to the documents.
    SetFlags(FLAG_MOUSE, false);
}

ImageDisplayControl::~ImageDisplayControl() = default;

void ImageDisplayControl::LoadConfig(XData&, short)
{
    // The panels are activated with the control's current data from GetXData, not with the data
    // passed in.
    GetPanelList().ActivateAll(GetXData());
}

void ImageDisplayControl::CreateControl()
{
    // The previous resource manager must be put back at the end, so an early return added in
    // between would leave the control's own one active.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    AddLeadingPanels();
    for (CtlPanelWindow* panel : MakePanels())
        if (panel) {
            // A null entry is skipped together with its separator, so MakePanels can leave out a
            // panel without leaving a gap.
            AppendCtlPanel(panel);
            AddSeparator(panel);
        }
    SV::Resource::SetResManager(previous);
}

void ImageDisplayControl::CtlLoadConfig(XData& data)
{
    // The document's settings are loaded before the data is activated, so that activation already
    // works on them.
    if (XApp* app = GetApp()) app->LoadConfig(m_documentXId, data, XId());
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void ImageDisplayControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(m_documentXId, data, XId());
    XControl::CtlSaveConfig(data);
}

void ImageDisplayControl::ShowDisplayChange()
{
    GetPanelList().UpdateAll();
}

bool ImageDisplayControl::ShowTurnedImage()
{
    GetPanelList().UpdatePanel(0);
    return true;
}

XParam ImageDisplayControl::ReceiveAppMessage(int msg, XData* data)
{
    // A repaint request counts as handled even without data, a turned image only when
    // ShowTurnedImage returns true.
    if (msg == 3) {
        if (data) data->InvalidateWindow(m_documentXId);
        return 1;
    }
    if (msg == 1000 && ShowTurnedImage()) return 1;
    return 0;
}

XParam ImageDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == m_documentXId || sender == kHistogramXId) && msg == 5) {
        ShowDisplayChange();
        return 1;
    }
    if (sender == m_documentXId && msg == 1005 && TakeRereadImage()) return 1;
    if (sender == 0) return ReceiveAppMessage(msg, data);
    return 0;
}
