#pragma once
// The "2D TLC Control" (extension 142): it gives every evaluation it
// initialises a 2D TLC part, registers the part's plate and start/front
// handlers with the image's overlay manager, lets only those two take
// overlay events while it is the active control, paints the plate over the
// image, recalculates the regions' Rf pairs when the region table reports
// changed regions (40, 3), and hands the region table the placed plate
// (142, 2000). Its column holds the definition panels; it adds the TLC
// page (1100) to the image's overlay settings.

#include "framework/extension/x_control.h"

class D2RoiPanel;
class D2StartFrontPanel;
class D2TlcDocData;

class D2TlcControl : public XControl
{
public:
    static constexpr short XID = 142;
    static constexpr short IMAGE_XID = 10;
    static constexpr short REGIONS_XID = 40;
    static constexpr unsigned short PANEL_OVERLAYS = 1100;

    D2TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D2TlcControl() override;

    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short window,
                                      unsigned short panel) override;
    // The run direction, sample, plate and start/front panels.
    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    // With the acquired flag only: the settings into the evaluation, then
    // the framework's step (which reads them once more).
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;
    short XId() const override { return XID; }

    void DeActivateData() {}
    // The regions' Rf pairs; false without TLC data or region list.
    bool CmdRecalculate(XParam param, XData* data);

    static D2TlcDocData* GetTlcData(const XData* data);

    D2RoiPanel* GetRoiPanel() const { return roiPanel; }
    D2StartFrontPanel* GetStartFrontPanel() const { return startFrontPanel; }

private:
    // Owned by the panel list.
    D2RoiPanel* roiPanel = nullptr;
    D2StartFrontPanel* startFrontPanel = nullptr;
};
