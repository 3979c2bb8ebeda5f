#pragma once
// The "Colony Counting Control" (extension 144): the control beside the
// colony plate's image. It keeps no evaluation data of its own: painting
// and printing over the image and the settings belong to the colony part
// of the "Colony Table" (ColonyDocData). While it is the active control,
// the image's overlay events go to the colony families only.
//
// Its four panels (search area, detection, editing, segment labels) switch
// the image window's left button between the drawing modes: on the image
// window each mode's button-down runs the mode's image mouse command (or
// starts the disjoin line) on the evaluation of the press, and its pointer
// action sets the pointer.

#include "framework/extension/x_control.h"
#include "framework/panels/dlg_panel_window.h"
#include "graphtable/documents/label_setup_window.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class ColonyDocData;
class XMouse;

class CtlColony : public XControl
{
public:
    static constexpr short XID = 144;
    static constexpr short IMAGE_XID = 10;
    // The overlay set-up page of the image document.
    static constexpr unsigned short PANEL_OVERLAY_SETUP = 1100;

    CtlColony(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~CtlColony() override;

    // On the image window: stores the mode, and for the modes of the
    // control installs its button-down and pointer actions.
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData&, short) override {}
    void SaveConfig(const XData&, short) override {}
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    // The segment label page of the image's overlay set-up (kind 10, 1100).
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind,
                                      unsigned short panel) override;
    // The four panels, each after a separator.
    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    // Updates the panels on (10, 2), (44, 1), (44, 3), (44, 8) and (51, 8).
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    short XId() const override { return XID; }

    // Whether the mode is one of the control's drawing modes.
    static bool IsColonyMode(unsigned short mode);
    // The button-down of a mode: its command on the evaluation of the
    // press; 0 (not handled) without an evaluation or colony part.
    int32_t MouseDownHdl(XMouse* mouse);
    int32_t MousePointerHdl(XMouse* mouse);
};

// The segment label page of the image document's overlay set-up.
class ImageOverlaySetup : public DlgPanelWindow
{
public:
    class SegmentLabelSetupWindow : public LabelSetupWindow
    {
    public:
        SegmentLabelSetupWindow(SV::Window* parent, uint16_t resource);
        // The base, then the colony table's columns for "Configure...".
        void InitFromXData(const XData& data) override;
        void SaveToXData(XData& data) override;
        const RegionLabelFormat& GetLabelFormat(const XData& data) const override;
        // Columns, flags and font into the colony part's label format,
        // which is then updated with 0x80.
        void SetLabelFormat(XData& data, const RegionLabelFormat& format) override;
    };

    ImageOverlaySetup(SV::Window* parent, uint16_t resource);
    ~ImageOverlaySetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;

    SegmentLabelSetupWindow* GetSetupWindow() const { return m_window.get(); }

private:
    std::unique_ptr<SegmentLabelSetupWindow> m_window;
};
