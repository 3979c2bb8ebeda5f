#pragma once
// The "1D TLC Control" (extension 122): it makes and initialises the 1D TLC
// part of every evaluation, registers the part's plate and line handlers
// with the image's overlay manager, lets only the lanes, the lines and the
// plate take overlay events while it is the active control, paints the
// plate over the image, and answers the lane modules' questions about the
// plate (run direction, placed plate, outline) and their lane changes. Its
// column holds the definition panels; it adds the TLC page (1100) to the
// overlay settings of the image (mode 0) and of the 1D profiles (mode 1)
// and paints the Rf marks into the profile graphs.

#include "framework/extension/x_control.h"

class D1TlcDocData;

class D1TlcControl : public XControl
{
public:
    static constexpr short XID = 122;
    static constexpr short IMAGE_XID = 10;
    static constexpr short LANES_XID = 20;
    static constexpr unsigned short PANEL_OVERLAYS = 1100;

    D1TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D1TlcControl() override;

    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    // The plate on the image (10); the origin and front marks in the
    // profile graphs (20).
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short window,
                                      unsigned short panel) override;
    // The run direction, sample, plate, origin and front panels.
    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    // With the acquired flag only: the settings into the evaluation, then
    // the framework's step (which reads them once more).
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;
    // 1009: the lane profiles onto the Rf axis (low word the lane
    // orientation, above it the force flag); 1 when that succeeded.
    XParam ReceiveCommand(int command, XParam param, XData* data) override;
    short XId() const override { return XID; }

    static D1TlcDocData* GetTlcData(const XData* data);
};
