#pragma once
// RunlenControl: the "Runlength Calibration Control" (extension 130). The
// standards and equation panels of the calibration control with the four
// run-length methods and the standards file "runlngth.std", the panel of
// the run direction, the three mouse modes that give bands their standard
// values on the image and on the profile graphs, the drawings of the
// calibration over the image and the profiles, and the reactions to the
// framework's messages.

#include "calibration/cali_ctl.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <cstdint>

class XMouse;
class XOutput;

namespace SV {
class FixedText;
class ListBox;
} // namespace SV

class PanelRunlengthDirection : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 1205;
    PanelRunlengthDirection(SV::Window* parent, const SV::ResId& resId);
    ~PanelRunlengthDirection() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    SV::ListBox* GetListBox() const { return m_list; }
    int32_t SelectHdl(SV::ListBox* box);

    // The run direction of a list entry for the image's rotation (degrees):
    // 10 for an entry that is neither.
    static short ModeOfEntry(int entry, short rotation);
    // The entry that shows a mode; -1 for none.
    static int EntryOfMode(short mode, short rotation);

private:
    SV::FixedText* m_text = nullptr;
    SV::ListBox* m_list = nullptr;
};

class RunlenControl : public CaliCtl
{
public:
    static constexpr short XID = 130;
    static constexpr const char* NAME = "Runlength Calibration Control";
    static constexpr const char* FORMAT_NAME = "VexaMigration";
    enum : unsigned short
    {
        MOUSE_SINGLE = 4101,
        MOUSE_LIST = 4102,
        MOUSE_ENTER = 4103,
    };

    RunlenControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~RunlenControl() override;

    short XId() const override { return XID; }
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    void PrintOverlays(short kind, XPrinter& printer, XData& data) override;
    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    XParam ReceiveMessage(short sender, int message, XParam param, XData* data) override;

    uint32_t GetMigrationFormat() const { return m_format; }
    PanelRunlengthDirection* GetDirectionPanel() const { return m_direction; }
    // The tool box: the three modes unchecked, the current one pressed,
    // delete enabled while a band carries a run-length standard.
    void SetToolBoxState();
    // Delete is offered (the item's state SetToolBoxState last set).
    bool CanDelete() const { return m_canDelete; }

    int32_t SelectMethodHdl(SV::ListBox* box);
    int32_t SelectStdHdl(SV::ListBox* box);
    int32_t ImgSingleSetDown(XMouse* mouse);
    int32_t ImgMultiSetDown(XMouse* mouse);
    int32_t ImageStd(XMouse* mouse);
    int32_t LaneSingleSetDown(XMouse* mouse);
    int32_t LaneMultiSetDown(XMouse* mouse);
    int32_t LaneStd(XMouse* mouse);
    int32_t MouseMove(XMouse* mouse);
    int32_t StdMove(XMouse* mouse);

private:
    void Repaint(XData* data);
    uint32_t m_format = 0;
    PanelRunlengthDirection* m_direction = nullptr;
    bool m_canDelete = false;
};

// The module's factory: the control and the document by name, in any case.
XAppExtension* CreateRunlenExtension(const DynamicLibrary& library, const char* file,
                                     const char* name);
