#pragma once
// The panels of the publishing layout control: the annotation tools
// ("Annotate"), the protocol print and preview ("Protocol Print") and the
// crop tool with the print options of the print-preview document ("Print
// Area").

#include "framework/panels/ctl_panel_window.h"
#include "framework/panels/dlg_panel_window.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class OutControl;
class XToolBox;

namespace SV {
class ToolBox;
} // namespace SV

class OutControlPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    OutControlPanel(OutControl* control, const SV::ResId& resource);
    ~OutControlPanel() override;

protected:
    // A tool box of the panel's resource.
    XToolBox* MakeToolBox(unsigned short id);
    // Ends the resource context of the panel (its children are built).
    void EndResource();
    // Every item of the box with the id of the application's mouse mode
    // checked, the others not.
    static void CheckMouseMode(SV::ToolBox* box);

    OutControl* m_control;
};

class PanelAnnotation : public OutControlPanel
{
public:
    static constexpr unsigned short RID = 260;
    PanelAnnotation(OutControl* control, const SV::ResId& resource);
    ~PanelAnnotation() override;
    void UpdatePanel() override;
    XToolBox* GetToolBox() const { return m_tools; }

private:
    XToolBox* m_tools = nullptr;
};

class PanelPrintCommand : public OutControlPanel
{
public:
    static constexpr unsigned short RID = 261;
    PanelPrintCommand(OutControl* control, const SV::ResId& resource);
    ~PanelPrintCommand() override;
    void UpdatePanel() override;
    XToolBox* GetToolBox() const { return m_tools; }

private:
    XToolBox* m_tools = nullptr;
};

class PanelPrintOption : public OutControlPanel
{
public:
    static constexpr unsigned short RID = 262;
    PanelPrintOption(OutControl* control, const SV::ResId& resource);
    ~PanelPrintOption() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void SaveData(XData* data) override;
    int32_t OptionSelectHdl(SV::ToolBox* box);

    XToolBox* GetCropBox() const { return m_crop; }
    XToolBox* GetOptionBox() const { return m_options; }
    DlgPanelWindow* GetOptionPanel() const { return m_optionPanel.get(); }
    unsigned short GetSelectedOption() const { return m_selected; }

private:
    // Replaces the option panel by the one of the selected item.
    void ChangeOptionPanel();

    XToolBox* m_crop = nullptr;
    XToolBox* m_options = nullptr;
    std::unique_ptr<DlgPanelWindow> m_optionPanel;
    unsigned short m_selected = 0;
    SV::T_POINT<short> m_optionPos;
};
