#pragma once
// The region control: the image control of the 2D studies with which the
// user draws, snaps, renumbers and labels regions on the image. It owns the
// five tool panels (region_panels.h), binds the region mouse modes of the
// image windows to the region mouse commands, draws the regions and their
// legends over the image, and keeps one setting of its own: the columns of
// the region read-out panel ("D2RegionInfoPanel"). The regions live in the
// region table data of the evaluation (data id 40).
//
// "2D Region Control" (RegionControl2D) and "NI Region Control"
// (RegionControlWBA) are the same control under two extension names.
//
// The tool ids 2011 to 2018 are shared with the lane controls: whichever
// control is active binds them anew on the windows whenever it becomes
// active, so that a shared id never keeps the other control's meaning.

#include "framework/extension/x_control.h"
#include "platform/sv/link.h"
#include "platform/sv/pointer.h"

#include <cstdint>
#include <memory>
#include <vector>

class PnlRegionLabelAndName;
class RegionDocData;
class RenumberDialog;
class RenumberEditor;
class XMouse;

// Mouse modes (tool ids) the region control serves.
namespace RegionMouse {
enum : unsigned short
{
    SELECT = 1901,
    NEW_POINT = 1911,
    SNAP_HUGE = 1912,
    SNAP_LARGE = 1913,
    SNAP_SMALL = 1914,
    SNAP_TINY = 1915,
    NEW_RECTANGLE = 2011,
    NEW_ELLIPSE = 2012,
    NEW_POLYGON = 2013,
    NEW_FREEHAND = 2014,
    NEW_CONTOUR = 2015,
    RENUMBER = 2016,
    NEW_SQUARE = 2017,
    NEW_CIRCLE = 2018,
};
// The new-region tools of this module (2011 to 2015, 2017, 2018).
bool IsNewRegionMode(unsigned short mode);
// The point and snap tools (1911 to 1915).
bool IsPointMode(unsigned short mode);
// The framework pointer id of a point tool (0 for any other id).
int PointPointerId(unsigned short mode);
} // namespace RegionMouse

class RegionControlBase : public XControl
{
public:
    static constexpr short XID = 140;
    static constexpr short IMAGE_WINDOW = 10;
    static constexpr unsigned short PANEL_LABEL_SETUP = 1100;
    static constexpr const char* KEY_INFO_PANEL = "D2RegionInfoPanel";

    RegionControlBase(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~RegionControlBase() override;

    short XId() const override { return XID; }
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind,
                                      unsigned short panel) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    void NewDoc() override {}
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;

    // Panels 0 (creation) and 3 (label and name); the id is not used.
    virtual void UpdateMousePanels(unsigned short mode);
    // Panels 0 to 4.
    virtual void UpdateAllPanels();

    // The label and name panel (null before CreateControl and after
    // DestroyControl).
    PnlRegionLabelAndName* GetLabelAndNamePanel() const { return m_labelPanel; }
    // The columns of the read-out panel, in order.
    std::vector<uint16_t>& GetInfoColumns() { return m_infoColumns; }
    const std::vector<uint16_t>& GetInfoColumns() const { return m_infoColumns; }
    // The pointer shown while a region mode is active.
    const SV::Pointer& GetCurrentPointer() const { return m_pointer; }
    // "7 12 22 23 ": the read-out columns without a stored key.
    static SV::String DefaultInfoColumns();

    // The left-button handlers of the image windows.
    int32_t NewRegionHdl(XMouse* mouse);
    int32_t SnapRegionHdl(XMouse* mouse);
    int32_t PointerHdl(XMouse* mouse);

    // The renumbering editor on the evaluation's image window; nothing
    // without the region table document, the image window, the region
    // table data or the image.
    void StartRenumbering(unsigned short mode, XData* data);
    RenumberEditor* GetRenumberEditor() const { return m_renumber; }
    // The editor tells the control that it has ended; it hands over its
    // dialog, whose own button may be what ended it.
    void RenumberEnded(std::unique_ptr<RenumberDialog> dialog);

    // The region table data of an evaluation, or null.
    static RegionDocData* RegionData(const XData* data);

private:
    // The read-out columns from the key (the default without one).
    void ReadInfoColumns();

    PnlRegionLabelAndName* m_labelPanel = nullptr;
    SV::Pointer m_pointer;
    std::vector<uint16_t> m_infoColumns;
    RenumberEditor* m_renumber = nullptr;
    std::unique_ptr<RenumberDialog> m_retiredDialog;
};

class RegionControl2D : public RegionControlBase
{
public:
    static constexpr const char* NAME = "2D Region Control";
    using RegionControlBase::RegionControlBase;
    ~RegionControl2D() override;
};

class RegionControlWBA : public RegionControlBase
{
public:
    static constexpr const char* NAME = "NI Region Control";
    using RegionControlBase::RegionControlBase;
    ~RegionControlWBA() override;
};
