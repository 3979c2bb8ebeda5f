/*
 * Links the TLC plate data with the image, the lanes and the panels. Messages are told apart by
 * sender first and number second: image and lane messages refresh panels or Rf values, the
 * module's own ones repaint windows or refresh panels, and those with sender -1 ask about the
 * plate. Profile painting and printing both end in D1TlcDocData::DrawProfileOverlays and differ in
 * where the views and the point scale come from.
 */
#include "modules/tlc-1d/d1_tlc_control.h"

#include "data1d/document/lane_graph_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-1d/d1_tlc_overlay_setup.h"
#include "modules/tlc-1d/d1_tlc_panels.h"
#include "modules/tlc-common/tlc_common.h"
#include "modules/tlc-common/tlc_control.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/resource.h"

#include <vector>

namespace {

// The numbers have a meaning only together with the sender: 8 counts as MSG_GEOMETRY when it comes
// from XID, as D1TlcDocData::UpdateChanges sends it.
enum : int
{
    MSG_IMAGE_CHANGED = 2,
    MSG_EXTENT = 11,
    MSG_LANES_CHANGED = 1000,
    MSG_LANES_RENUMBERED = 1002,
    MSG_RUN_DIRECTION = 1033,
    MSG_OUTLINE = 1020,
    MSG_PLATE_PLACED = 1021,
    MSG_LANES_UPDATE = 3,
    MSG_REPAINT = 4,
    MSG_GEOMETRY = 8,
    MSG_PANELS = 2001,
    CMD_RF_NORMALIZE = 1009,
};

} // namespace

D1TlcControl::D1TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TlcControlOf(
          library, moduleFile, name, 0, false,
          {uint16_t(OVRTYPE_LINE_LANE), uint16_t(D1TLC_TYPE_LINE), uint16_t(D1TLC_TYPE_PLATE)},
          true)
{
}

void D1TlcControl::PaintOther(short kind, XOutput& output, XData& data, D1TlcDocData& tlc)
{
    auto* graph = dynamic_cast<LaneGraphData*>(data.GetDocData(LANES_XID));
    if (kind != LANES_XID || !graph) return;
    SV::OutputDevice* device = output.GetOutputDevice();
    const std::vector<XMap> views = graph->GetLaneViews(*graph);
    // Converting 100 points and dividing keeps the fraction: 133 pixels give 1.33 per point, where
    // converting a single point would give a whole number.
    const double pixelsPerPoint =
        device->LogicToPixel(SV::T_SIZE<short>(100, 100), uint16_t(SV::MAP_POINT)).Height() / 100.0;
    tlc.DrawProfileOverlays(device, graph->GetLanes(), &views, pixelsPerPoint);
}

void D1TlcControl::PrintOther(short kind, XPrinter& printer, XData& data, D1TlcDocData& tlc)
{
    // The profile graph prints with the lane views of its page on the
    // printer, and the marks take the printer's point scale.
    auto* graph = dynamic_cast<LaneGraphData*>(data.GetDocData(LANES_XID));
    if (kind != LANES_XID || !graph || !printer.GetLaneViews()) return;
    tlc.DrawProfileOverlays(printer.GetOutputDevice(), graph->GetLanes(), printer.GetLaneViews(),
                            printer.GetFontScale());
}

DlgPanelWindow* D1TlcControl::CreatePanelWindow(SV::Window* parent, short window,
                                                unsigned short panel)
{
    if (panel != PANEL_OVERLAYS || (window != IMAGE_XID && window != LANES_XID)) return nullptr;
    return new D1TlcOverlaySetup(parent,
                                 SV::ResId(uint16_t(D1TlcOverlaySetup::RID + GetIdOffset())),
                                 window == IMAGE_XID ? 0 : 1);
}

std::vector<CtlPanelWindow*> D1TlcControl::MakePanels(SV::Window* window)
{
    return {
        new RunDirectionPanel(window, this),    new SampleDefinitionPanel(window, this),
        new RoiDefinitionPanel(window, this),   new StartDefinitionPanel(window, this),
        new FrontDefinitionPanel(window, this),
    };
}

void D1TlcControl::ActivatedOnImage(XData* data, bool activate)
{
    // Without an evaluation or without lane data there is nothing to switch.
    if (auto* lanes = data ? dynamic_cast<LaneData*>(data->GetDocData(LANES_XID)) : nullptr)
        (void)lanes->ChangeStudy(activate ? 1 : 0);
}

XParam D1TlcControl::ReceiveMessage(short sender, int message, XParam param, XData* data)
{
    D1TlcDocData* tlc = GetTlcData(data);
    LaneData* lanes = data ? dynamic_cast<LaneData*>(data->GetDocData(LANES_XID)) : nullptr;
    if (sender == IMAGE_XID && message == MSG_IMAGE_CHANGED) {
        // Changes in an evaluation other than the one the control holds leave the panels alone.
        if (data && data == GetXData()) GetPanelList().UpdateAll();
        return 0;
    }
    if (sender == IMAGE_XID && message == MSG_EXTENT) return TlcCommon::UniteExtent(tlc, param);
    if (sender == LANES_XID && (message == MSG_LANES_CHANGED || message == MSG_LANES_RENUMBERED)) {
        // Changed or renumbered lanes need the origin and front lines set again and a new common
        // Rf length.
        if (tlc && lanes) (void)tlc->UpdateLaneRF(lanes->GetLanes());
        return 0;
    }
    if (sender == LANES_XID && message == MSG_RUN_DIRECTION) {
        // Without a placed plate the caller's point keeps its value although the result is still
        // 1, so the result does not tell whether a direction was written.
        if (tlc && tlc->GetRoiIsSet())
            if (auto* point = reinterpret_cast<DPoint*>(param)) *point = tlc->DPointRunDirection();
        return 1;
    }
    if (sender == XID) {
        switch (message) {
        case MSG_LANES_UPDATE:
            if (tlc && lanes) (void)tlc->UpdateLaneRF(lanes->GetLanes());
            if (data) data->InvalidateWindow(LANES_XID);
            GetPanelList().UpdateAll();
            return 1;
        case MSG_REPAINT:
            if (data) data->InvalidateWindow(IMAGE_XID);
            return 1;
        case MSG_GEOMETRY:
            // UpdateChanges has recalculated before sending this, so refreshing the display is
            // enough.
            GetPanelList().UpdateAll();
            if (data) data->InvalidateWindow(IMAGE_XID);
            return 0;
        case MSG_PANELS:
            GetPanelList().UpdateAll();
            return 0;
        default:
            return 0;
        }
    }
    if (sender == -1 && (message == MSG_OUTLINE || message == MSG_PLATE_PLACED)) {
        // A question without an evaluation is answered for the one the control holds.
        D1TlcDocData* owner = data ? tlc : GetTlcData(GetXData());
        const auto plate = owner ? owner->GetPlateOverlay() : nullptr;
        if (!plate) return 0;
        // The outline is optional: with param 0 only the state is reported. A vector passed in is
        // emptied first and then takes one point per plate node; without a plate it stays
        // untouched.
        if (auto* outline = reinterpret_cast<std::vector<SV::T_POINT<int32_t>>*>(param)) {
            outline->clear();
            for (uint32_t i = 0; i < plate->GetEdgeCount(); ++i)
                outline->push_back(plate->GetEdge(i));
        }
        if (message == MSG_OUTLINE) return 1;
        return owner->GetRoiIsSet() ? 1 : 0;
    }
    return 0;
}

XParam D1TlcControl::ReceiveCommand(int command, XParam param, XData* data)
{
    if (command != CMD_RF_NORMALIZE) return 0;
    D1TlcDocData* tlc = GetTlcData(data);
    auto* lanes = data ? dynamic_cast<LaneData*>(data->GetDocData(LANES_XID)) : nullptr;
    if (!tlc || !lanes) return 0;
    // A param of 0x10001 means orientation code 1 with force, 0x0001 the same code without it.
    const XERROR e =
        tlc->RFNormalizeLanes(lanes->GetLanes(), short(param & 0xFFFF), param > 0xFFFF);
    return e == XERR_NONE ? 1 : 0;
}
