#pragma once
// The elemental control ("Array Elemental Control", extension 172, titled
// "Array Schematic"): the tool panel that steers the schematic display of
// an evaluated array. Its panels leave kinds of spots out of the
// schematic, show the probe of the current spot and choose the value, the
// colouring and the colour limits shown. Every setting it changes lives in
// the elemental display's data part and changes through undoable
// commands; the control keeps only the probe-table columns its probe view
// shows ("FeatureInfoColumns" of its ini group).
//
// Decisions kept in this file:
// - Refreshes of the probe view go to that panel itself, not to a list
//   position: a panel that could not be built leaves no gap that would
//   send the refresh to another panel.

#include "framework/extension/x_control.h"

#include <cstdint>
#include <vector>

class CtlPanelWindow;
class PanelElementalDisplay;

class ElementalControl : public XControl
{
public:
    static constexpr short XID = 172;
    static constexpr const char* NAME = "Array Elemental Control";
    // The control's strings: 4000 + index ("Array Schematic").
    static constexpr unsigned short TITLE_INDEX = 1;
    static constexpr const char* COLUMNS_KEY = "FeatureInfoColumns";

    ElementalControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ElementalControl() override;

    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    int32_t Command(int) override { return 0; }
    short XId() const override { return XID; }

    // The probe-table column ids the probe view shows, in order; the view
    // edits them in place.
    std::vector<unsigned short>& GetColumnSelection() { return m_columns; }
    const std::vector<unsigned short>& GetColumnSelection() const { return m_columns; }

    CtlPanelWindow* GetExcludePanel() const { return m_exclude; }
    CtlPanelWindow* GetProbeView() const { return m_probe; }
    PanelElementalDisplay* GetSchematicPanel() const { return m_schematic; }

private:
    void AddPanel(CtlPanelWindow* panel);
    void UpdateProbeView();

    std::vector<unsigned short> m_columns;
    CtlPanelWindow* m_exclude = nullptr;
    CtlPanelWindow* m_probe = nullptr;
    PanelElementalDisplay* m_schematic = nullptr;
};
