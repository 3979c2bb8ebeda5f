#include "modules/colonies/colony_control.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_printer.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/colonies/colony_doc.h"
#include "modules/colonies/colony_doc_data.h"

CtlColony::CtlColony(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, 0)
{
}

CtlColony::~CtlColony() = default;

void CtlColony::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window || window->XId() != IMAGE_XID) return;
    window->SetMouseId(mode);
}

void CtlColony::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (kind != IMAGE_XID) return;
    if (ColonyDocData* colonies = ColonyDoc::GetColonyData(&data)) colonies->PaintOverlays(output);
}

void CtlColony::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (kind != IMAGE_XID) return;
    if (ColonyDocData* colonies = ColonyDoc::GetColonyData(&data)) colonies->PrintOverlays(printer);
}

void CtlColony::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!window || window->XId() != IMAGE_XID) return;
    XData* data = window->GetXData();
    auto* view = data ? dynamic_cast<OverlayOutputView*>(data->GetDocData(IMAGE_XID)) : nullptr;
    if (!view) return;
    ImgOverlayManager& manager = view->GetOverlayManager();
    if (activate) {
        (void)manager.Activate(0, false, 0);
        for (uint16_t family :
             {uint16_t(ColonyDocData::FAMILY_SEARCH_AREA), uint16_t(ColonyDocData::FAMILY_COLONY),
              uint16_t(ColonyDocData::FAMILY_BKG)})
            (void)manager.Activate(family, true, 0);
    } else {
        (void)manager.Activate(0, true, 0);
    }
}

void CtlColony::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(ColonyDocData::XID, data, XID);
    XControl::CtlLoadConfig(data);
    ActivateData(&data);
}

void CtlColony::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(ColonyDocData::XID, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam CtlColony::ReceiveMessage(short sender, int message, XParam, XData*)
{
    const bool panels =
        (sender == IMAGE_XID && message == 2) ||
        (sender == ColonyDocData::XID && (message == 1 || message == 3 || message == 8)) ||
        (sender == 51 && message == 8);
    if (!panels) return 0;
    GetPanelList().UpdateAll();
    return 1;
}
