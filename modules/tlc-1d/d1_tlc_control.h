#pragma once
// The "1D TLC Control" (extension 122): it makes and initialises the 1D TLC
// part of every evaluation, registers the part's plate and line handlers
// with the image's overlay manager, lets only the lanes, the lines and the
// plate take overlay events while it is the active control, paints the
// plate over the image, and answers the lane modules' questions about the
// plate (run direction, placed plate, outline) and their lane changes. Its
// panels come with the definition panels.

#include "framework/extension/x_control.h"

class D1TlcDocData;

class D1TlcControl : public XControl
{
public:
    static constexpr short XID = 122;
    static constexpr short IMAGE_XID = 10;
    static constexpr short LANES_XID = 20;

    D1TlcControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D1TlcControl() override;

    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    void ActivateControl(XDocWin* window, bool activate) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;
    // 1009: the lane profiles onto the Rf axis (low word the lane
    // orientation, above it the force flag); 1 when that succeeded.
    XParam ReceiveCommand(int command, XParam param, XData* data) override;
    short XId() const override { return XID; }

    static D1TlcDocData* GetTlcData(const XData* data);
};
