#pragma once
// A dialog panel: a child window that an extension creates on request for a
// panel dialog. It moves settings between the dialog and an evaluation, the
// application's documents or a parameter set. The panel owns the controls
// it builds through Controls() and destroys them, the last built first,
// before the window itself goes.

#include "framework/panels/panel_controls.h"
#include "platform/sv/window.h"

#include <cstdint>

class DlgPanelDialog;
class ParameterSet;
class XApp;
class XData;

namespace SV {
class ResId;
class ToolBox;
} // namespace SV

class DlgPanelWindow : public SV::Window
{
public:
    DlgPanelWindow(SV::Window* parent, const SV::ResId& resId, bool framed);
    DlgPanelWindow(SV::Window* parent, bool framed);
    ~DlgPanelWindow() override;

    // Draws a raised 3D frame around the output area when framed.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    // The transfers; the base does nothing.
    virtual void InitFromXData(const XData& data);
    virtual void SaveToXData(XData& data);
    virtual void InitFromDocData(const XApp* app, const XData& data);
    virtual void SaveToDocData(XApp* app, XData& data) const;
    virtual void SetParameter(const ParameterSet& set);
    virtual void GetParameter(ParameterSet& set);
    // Inserts the panel's own item into a panel dialog's tool box; true when
    // it did. The base inserts nothing, so the extension's standard item is
    // used.
    virtual bool InsertToolBoxItem(SV::ToolBox* box, uint16_t firstMenuId, uint16_t position);

    void SetAutoSave(bool on) { m_autoSave = on; }
    bool IsAutoSave() const { return m_autoSave; }
    void SetNotify(DlgPanelDialog* dialog) { m_notify = dialog; }
    // The dialog that holds the panel (the parent of a dialog it opens).
    DlgPanelDialog* GetNotify() const { return m_notify; }
    bool IsFramed() const { return m_framed; }

protected:
    PanelControls& Controls() { return controls_; }
    const PanelControls& Controls() const { return controls_; }

    PanelControls controls_{this};
    DlgPanelDialog* m_notify = nullptr;
    bool m_autoSave = true;
    bool m_framed;
};
