#pragma once
// The control of the quantity calibration ("1D Calibration Control",
// extension 121): the calibration control set up for band quantities, with
// the built-in method "Quantity" and the standard list file
// "d1-quant.std". It binds the mouse modes "Assign Standard" (4101) and
// "Enter Standard" (4103) to the image windows and the profile graph,
// keeps its tools in step with the bands of the 1D profile document and
// turns the choice of a standard list into a SelectStdListCommand.

#include "calibration/cali_ctl.h"

#include <cstdint>

class XDocWin;
class XMouse;

namespace SV {
class ListBox;
}

class D1CaliCtl : public CaliCtl
{
public:
    static constexpr short XID = 121;
    static constexpr const char* NAME = "1D Calibration Control";
    static constexpr const char* STANDARD_FILE = "d1-quant.std";
    // The value the standard method editor gets (its control flags).
    static constexpr unsigned short EDITOR_FLAGS = 430;
    // The shared pointer of the standard modes.
    static constexpr int POINTER_STD = 18;

    D1CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D1CaliCtl() override;

    short XId() const override { return XID; }
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mouseId, XDocWin* window) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool on) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
    int32_t Command(int id) override;

    // The standard tools of the panel and of the application's tool box.
    void UpdateStdTools();
    // The chosen standard list as a SelectStdListCommand; its result.
    int32_t SelectStdHdl(SV::ListBox* box);
    int32_t SelectMethodHdl(SV::ListBox* box);
    int32_t StdPointerHdl(XMouse* mouse);
    int32_t ImageSingleStdHdl(XMouse* mouse);
    int32_t ProfileSingleStdHdl(XMouse* mouse);
    int32_t ImagePromptStdHdl(XMouse* mouse);
    int32_t ProfilePromptStdHdl(XMouse* mouse);

private:
    // The evaluation of the mouse's window, else the control's.
    XData* MouseData(XMouse* mouse) const;
};
