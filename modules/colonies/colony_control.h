#pragma once
// The "Colony Counting Control" (extension 144): the control beside the
// colony plate's image. It keeps no evaluation data of its own: painting
// and printing over the image and the settings belong to the colony part
// of the "Colony Table" (ColonyDocData). While it is the active control,
// the image's overlay events go to the colony families only. Its panels and
// mouse modes (search areas, backgrounds, example colonies, colonies, the
// disjoin line) build on this and come with the panels.

#include "framework/extension/x_control.h"

class ColonyDocData;

class CtlColony : public XControl
{
public:
    static constexpr short XID = 144;
    static constexpr short IMAGE_XID = 10;

    CtlColony(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~CtlColony() override;

    // The window keeps the mouse mode; the mode commands come with the panels.
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData&, short) override {}
    void SaveConfig(const XData&, short) override {}
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    // Updates the panels on (10, 2), (44, 1), (44, 3), (44, 8) and (51, 8).
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    short XId() const override { return XID; }
};
