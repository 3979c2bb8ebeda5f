/*
 * Connects the 2D TLC part of an evaluation with the image, the region table and the definition
 * panels. Messages arrive in ReceiveMessage, which sorts them by sender first and number second:
 * changed regions lead to CmdRecalculate, changes of the TLC part to repaints and refreshed
 * panels, and a request for the plate is answered through the message parameter. The panels are
 * built once in MakePanels, which also keeps pointers to two of them for the getters.
 */
#include "modules/tlc-2d/d2_tlc_control.h"

#include "data2d/region/region_overlay.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-2d/d2_tlc_overlay_setup.h"
#include "modules/tlc-2d/d2_tlc_panels.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_control.h"
#include "platform/sv/resource.h"

namespace {

// The numbers are unique only per sender: 3 from the region table asks for new Rf values, 3 from
// this control asks for a repaint.
enum : int
{
    MSG_2D_IMAGE_CHANGED = 2,
    MSG_2D_EXTENT = 11,
    MSG_2D_REGIONS_CHANGED = 3,
    MSG_2D_UPDATE = 3,
    MSG_2D_GEOMETRY = 8,
    MSG_2D_PLATE = 2000,
    MSG_2D_CONTROL_PANELS = 2001,
};

} // namespace

D2TlcControl::D2TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TlcControlOf(library, moduleFile, name, 1, true,
                   {uint16_t(D2TLC_TYPE_START_FRONT), uint16_t(D2TLC_TYPE_PLATE)}, false)
{
}

DlgPanelWindow* D2TlcControl::CreatePanelWindow(SV::Window* parent, short window,
                                                unsigned short panel)
{
    if (panel != PANEL_OVERLAYS || window != IMAGE_XID) return nullptr;
    return new D2TlcOverlaySetup(parent, SV::ResId(D2TlcOverlaySetup::RID), 0);
}

std::vector<CtlPanelWindow*> D2TlcControl::MakePanels(SV::Window* window)
{
    return {new RunDirectionPanel(window, this), new D2SampleDefinitionPanel(window, this),
            roiPanel = new D2RoiPanel(window, this),
            startFrontPanel = new D2StartFrontPanel(window, this)};
}

bool D2TlcControl::CmdRecalculate(XParam, XData* data)
{
    D2TlcDocData* tlc = GetTlcData(data);
    RegionList* regions = tlc ? tlc->GetRegionList() : nullptr;
    // Fails only when the TLC part or region list is missing; without a plate it still succeeds,
    // and the regions get the undefined Rf point.
    if (!regions) return false;
    (void)tlc->Recalculate(*regions);
    return true;
}

XParam D2TlcControl::ReceiveMessage(short sender, int message, XParam param, XData* data)
{
    D2TlcDocData* tlc = GetTlcData(data);
    if (sender == IMAGE_XID && message == MSG_2D_IMAGE_CHANGED) {
        GetPanelList().UpdateAll();
        return 0;
    }
    if (sender == IMAGE_XID && message == MSG_2D_EXTENT) return TlcCommon::UniteExtent(tlc, param);
    if (sender == REGIONS_XID && message == MSG_2D_REGIONS_CHANGED) {
        (void)CmdRecalculate(param, data);
        return 0;
    }
    if (sender != XID) return 0;
    switch (message) {
    case MSG_2D_UPDATE:
    case MSG_2D_GEOMETRY:
        if (data) {
            data->InvalidateWindow(REGIONS_XID);
            data->InvalidateWindow(IMAGE_XID);
        }
        GetPanelList().UpdateAll();
        return 1;
    case MSG_2D_PLATE:
        // The region table asks with the address of a region pointer.
        if (auto** region = reinterpret_cast<RegionOverlay**>(param)) {
            // Without a placed plate the caller's pointer becomes null. Otherwise it is borrowed:
            // the shared pointer here ends with the block, so the address is good only while the
            // evaluation keeps the plate.
            const auto plate = tlc && tlc->GetRoiIsSet() ? tlc->GetPlateOverlay() : nullptr;
            *region = plate.get();
        }
        return 1;
    case MSG_2D_CONTROL_PANELS:
        GetPanelList().UpdateAll();
        return 0;
    default:
        return 0;
    }
}
