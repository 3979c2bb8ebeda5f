#pragma once
// The print panels of the elemental display: the full page setup of the
// print preview (print or not, portrait or landscape) bound to the
// evaluation's print settings, and the line of the print dialog (print or
// not) bound to the document's settings.

#include "framework/panels/dlg_panel_window.h"
#include "framework/print/print_dialogs.h"

namespace SV {
class CheckBox;
class RadioButton;
} // namespace SV

class ElementalPrintSetup : public DlgPanelWindow
{
public:
    ElementalPrintSetup(SV::Window* parent, const SV::ResId& resId);
    ~ElementalPrintSetup() override;

    // From the evaluation's elemental display data; disabled without it.
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;

    SV::RadioButton* GetPortrait() const { return m_portrait; }
    SV::RadioButton* GetLandscape() const { return m_landscape; }
    SV::CheckBox* GetGraphic() const { return m_graphic; }

private:
    SV::RadioButton* m_portrait = nullptr;
    SV::RadioButton* m_landscape = nullptr;
    SV::CheckBox* m_graphic = nullptr;
};

class ElementalReducedPrintSetup : public ReducedPrintSetup
{
public:
    ElementalReducedPrintSetup(SV::Window* parent, const SV::ResId& resId);
    ~ElementalReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    // Both only hide and show the panel again.
    virtual void EnablePanel();
    virtual void DisablePanel();
};
