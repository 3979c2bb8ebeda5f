#pragma once
// The two panels of the calibration control: the standards panel (method,
// standard list, standard values and the tool box of the standard tools)
// and the equation panel (equation, origin or linear fit, weighting, the
// live calibration curve and the text with the coefficient of
// determination, the x-axis intercept and the warnings). Their layouts are
// the calling module's resources (offset + 1203 and + 1204).

#include "framework/panels/ctl_panel_window.h"
#include "graphtable/core/coordinate_axes.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <vector>

class CaliCtl;
class CaliGraphData;
class CaliStdMethodList;
class EquationInfo;
class XAppExtension;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class MouseEvent;
} // namespace SV

class CaliCtlPanelWindow : public CtlPanelWindow, public SV::LinkHdl
{
public:
    CaliCtlPanelWindow(CaliCtl* control, const SV::ResId& resId);
    ~CaliCtlPanelWindow() override;

    // Any bit of f set in the control flags.
    bool HasFlag(unsigned short f) const;
    CaliStdMethodList& GetMethodList();
    const CaliStdMethodList& GetMethodList() const;
    CaliGraphData* GetCaliData() const { return m_cali; }
    CaliCtl* GetControl() const { return m_control; }

protected:
    CaliCtl* m_control;
    CaliGraphData* m_cali = nullptr;
};

class PanelCaliStd : public CaliCtlPanelWindow
{
public:
    PanelCaliStd(CaliCtl* control, const SV::ResId& resId);
    ~PanelCaliStd() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    void FillStdBox();
    void FillValueBox();
    bool GetNextValue(double& value);
    bool GetValueList(std::vector<double>& values, int& current);
    void InvalidateCaliBox(int canAssign, int canDelete);

    int32_t SelectMethodHdl(SV::ListBox* box);
    int32_t SelectStdHdl(SV::ListBox* box);
    int32_t SelectValueHdl(SV::ListBox* box);

    SV::ListBox* GetMethodBox() const { return m_methodBox; }
    SV::ListBox* GetStdBox() const { return m_stdBox; }
    SV::ListBox* GetValueBox() const { return m_valueBox; }
    XToolBox* GetToolBox() const { return m_toolBox; }

private:
    void SelectStdName();

    SV::FixedText* m_caption = nullptr;    // 101
    SV::ListBox* m_methodBox = nullptr;    // 105
    SV::FixedText* m_stdCaption = nullptr; // 104
    SV::ListBox* m_stdBox = nullptr;       // 106
    SV::ListBox* m_valueBox = nullptr;     // 107
    XToolBox* m_toolBox = nullptr;         // 102
};

// The live calibration curve of the equation panel.
class CaliViewCtl : public CoordinateAxes, public SV::Window
{
public:
    CaliViewCtl(SV::Window* parent, const SV::ResId& resId);
    ~CaliViewCtl() override;

    void SetOwner(XAppExtension* owner, int command)
    {
        m_owner = owner;
        m_command = command;
    }
    void SetCaliData(CaliGraphData* data) { m_cali = data; }
    CaliGraphData* GetCaliData() const { return m_cali; }

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    // The axes set up from the data's; the data rectangle.
    DRectangle MapInit();

private:
    XAppExtension* m_owner = nullptr;
    int m_command = 0;
    CaliGraphData* m_cali = nullptr;
};

class PanelCaliEquation : public CaliCtlPanelWindow
{
public:
    PanelCaliEquation(CaliCtl* control, const SV::ResId& resId);
    ~PanelCaliEquation() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    void InvalidateView();
    void InvalidateWarn();
    void SetWarnText(const SV::String& information, const SV::String& warnings);

    int32_t SelectEquationHdl(SV::ListBox* box);
    int32_t SelectForceZeroHdl(SV::CheckBox* box);
    int32_t SelectForceLinearHdl(SV::CheckBox* box);
    int32_t SelectWeightReciprocalHdl(SV::CheckBox* box);
    int32_t SelectWeightHdl(SV::ListBox* box);

    SV::ListBox* GetEquationBox() const { return m_equationBox; }
    SV::CheckBox* GetOptionBox() const { return m_option; }
    SV::CheckBox* GetWeightedBox() const { return m_weighted; }
    SV::ListBox* GetWeightBox() const { return m_weightBox; }
    CaliViewCtl* GetView() const { return m_view; }
    SV::FixedText* GetWarnText() const { return m_warn; }

protected:
    void FillEquationBox();

private:
    // The option box and weighting for an equation's capabilities; null:
    // none of them.
    void SetOptions(const EquationInfo* info, bool clearHandler);
    void ArrangeControls();

    SV::FixedText* m_caption = nullptr;   // fixed text 1
    SV::ListBox* m_equationBox = nullptr; // list box 1
    SV::CheckBox* m_option = nullptr;     // check box 1
    SV::CheckBox* m_weighted = nullptr;   // check box 2
    SV::ListBox* m_weightBox = nullptr;   // list box 2
    CaliViewCtl* m_view = nullptr;        // window 1
    SV::FixedText* m_warn = nullptr;      // fixed text 3
};
