#pragma once
// A control panel: a child window of a control extension, shown in the
// control's column of the main window's control area. It shows the
// evaluation it was handed last and is enabled exactly while it has one.
// The panel owns the controls it builds through Controls() and destroys
// them, the last built first, before the window itself goes.

#include "framework/panels/panel_controls.h"
#include "platform/sv/window.h"

class CtlMenuWindow;
class XData;

namespace SV {
class ResId;
}

class CtlPanelWindow : public SV::Window
{
public:
    CtlPanelWindow(SV::Window* parent, const SV::ResId& resId);
    explicit CtlPanelWindow(SV::Window* parent);
    ~CtlPanelWindow() override;

    // Stores the evaluation, enables the panel with one and disables it
    // without, then refreshes the panel (also for null).
    virtual void ActivateData(XData* data);
    // A deriving panel refreshes its controls from GetData().
    virtual void UpdatePanel();
    // A deriving panel writes its values into the evaluation.
    virtual void SaveData(XData* data);
    // A deriving panel registers (unregisters) its child windows one by one
    // as items of the control menu window; called after the menu window has
    // placed the panel.
    virtual void AddItems(CtlMenuWindow* menuWindow);
    virtual void RemoveItems(CtlMenuWindow* menuWindow);

    XData* GetData() const { return m_data; }
    // The evaluation is being deleted: a panel showing it keeps no pointer
    // to it (nothing is redrawn; the next activation fills the panel).
    void ForgetData(const XData* data)
    {
        if (m_data == data) m_data = nullptr;
    }

protected:
    PanelControls& Controls() { return controls_; }
    const PanelControls& Controls() const { return controls_; }

    PanelControls controls_{this};
    XData* m_data = nullptr;
};
