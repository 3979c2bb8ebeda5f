#pragma once
// The "2D TLC Control" (extension 142): it gives every evaluation it
// initialises a 2D TLC part, registers the part's plate and start/front
// handlers with the image's overlay manager, lets only those two take
// overlay events while it is the active control, paints the plate over the
// image, recalculates the regions' Rf pairs when the region table reports
// changed regions (40, 3), and hands the region table the placed plate
// (142, 2000). Its column holds the definition panels; it adds the TLC
// page (1100) to the image's overlay settings.

#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-common/tlc_control.h"

#include "modules/tlc-2d/d2_tlc_panels.h"

class D2TlcControl
    : public TlcCommon::TlcControlOf<D2TlcDocData, D2TLC_TYPE_PLATE, D2TLC_TYPE_START_FRONT>
{
public:
    static constexpr short REGIONS_XID = 40;

    D2TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name);

    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short window,
                                      unsigned short panel) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;

    void DeActivateData() {}
    // The regions' Rf pairs; false without TLC data or region list.
    bool CmdRecalculate(XParam param, XData* data);

    D2RoiPanel* GetRoiPanel() const { return roiPanel; }
    D2StartFrontPanel* GetStartFrontPanel() const { return startFrontPanel; }

protected:
    // The run direction, sample, plate and start/front panels; no
    // separator below the last.
    std::vector<CtlPanelWindow*> MakePanels(SV::Window* window) override;

private:
    // Owned by the panel list.
    D2RoiPanel* roiPanel = nullptr;
    D2StartFrontPanel* startFrontPanel = nullptr;
};
