#pragma once
// D2CaliCtl: the "Region Calibration Control" (XId 141), the calibration
// control of the regions: the standards and equation panels of the
// calibration control with the methods "Quantity" and "Concentration",
// their standard lists from "d2-quant.std", and the two standard tools on
// the image: "Assign Standard" (4101) makes a clicked region a standard
// with the standards panel's next value, "Enter Standard" (4103) asks for
// the value of a clicked region. Its tool box follows the evaluation's
// regions: the standard tools need a region, deleting needs a selected
// standard.
//
// A click in a standard mode runs the mouse command that the module's
// region mouse commands install for the tool (SetStdMouseCommandMaker);
// the control binds the modes and hands the click over.

#include "calibration/cali_ctl.h"

#include <memory>

class XCommand;
class XMouse;

class D2CaliCtl : public CaliCtl
{
public:
    static constexpr short XID = 141;
    static constexpr short CALIBRATION_XID = 41;
    static constexpr unsigned short MOUSE_ASSIGN_STD = 4101;
    static constexpr unsigned short MOUSE_ENTER_STD = 4103;
    // The pointer the image shows in a standard mode.
    static constexpr int POINTER_STD = 18;
    // The panel options: method box, correlation, background, monotony and
    // accuracy warnings, origin and fit choices.
    static constexpr unsigned short CONTROL_FLAGS = 0x1AF;

    // The command a click in a standard mode runs (null: none), made for
    // the mouse mode, the window's evaluation and mouse and this control.
    using StdMouseCommandMaker = std::unique_ptr<XCommand> (*)(unsigned short mouseId,
                                                               XData& data, XMouse& mouse,
                                                               CaliCtl& control);
    static void SetStdMouseCommandMaker(StdMouseCommandMaker maker);
    static StdMouseCommandMaker GetStdMouseCommandMaker();

    D2CaliCtl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~D2CaliCtl() override;

    short XId() const override { return XID; }
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void CreateControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;

    // The tool box and menu states from the current evaluation's regions.
    void SetToolBoxState();

    // The click and move handlers of the standard modes.
    int32_t StdMouseDown(XMouse* mouse);
    int32_t StdMouseMove(XMouse* mouse);
};
