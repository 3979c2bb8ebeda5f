#pragma once
// A modal dialog that collects one panel of one panel id from every loaded
// document and control extension, lists the extensions that answered in a
// tool box and shows the panel of the selected one.
//
// Order of use: construct (a deriving dialog builds its controls and calls
// SetExtBox), InitExtDialog, InitFromXData or SetParameter, Execute, and on
// confirmation SaveToXData or GetParameter. The dialog owns the panels.

#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class DlgPanelWindow;
class ParameterSet;
class XApp;
class XData;

namespace SV {
class ResId;
class ToolBox;
} // namespace SV

class DlgPanelDialog : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgPanelDialog(SV::Window* parent, const SV::ResId& resId);
    DlgPanelDialog(SV::Window* parent, uint16_t style);
    ~DlgPanelDialog() override;

    // Collects the panels of (ownerId, panelId) from the documents and then
    // the controls of the application and lays the dialog out; ownerId -1
    // asks every extension.
    virtual void InitExtDialog(XApp* app, short ownerId, uint16_t panelId);
    // Stores the three values and destroys all panels.
    void ResetDialog(XApp* app, short ownerId, uint16_t panelId);
    // Appends a panel; the dialog owns it from now on.
    void AddPanel(DlgPanelWindow* panel);

    void InitFromXData(const XData& data);
    void SaveToXData(XData& data);
    void SetParameter(const ParameterSet& set);
    void GetParameter(ParameterSet& set);

    const std::vector<DlgPanelWindow*>& GetPanels() const { return m_panels; }
    XApp* GetApp() const { return app_; }
    uint16_t GetCurrentItem() const { return m_currentItem; }
    short GetOwnerId() const { return m_ownerId; }
    uint16_t GetPanelId() const { return m_panelId; }
    SV::ToolBox* GetExtBox() const { return m_extBox; }
    void SetExtBox(SV::ToolBox* box) { m_extBox = box; }

protected:
    // The selection handler of the tool box: shows the chosen item's panel.
    int32_t SelectHdl(SV::ToolBox* box);

private:
    void DestroyPanels();
    // The place of a shown panel: right of the tool box, 20 above its top.
    SV::T_POINT<short> PanelPos() const;
    // The panel of a tool-box item, null for an item without one.
    DlgPanelWindow* PanelOfItem(uint16_t itemId) const;

    XApp* app_ = nullptr;
    uint16_t m_currentItem = 0xFFFF;
    short m_ownerId = -1;
    uint16_t m_panelId = 0;
    SV::ToolBox* m_extBox = nullptr;
    std::vector<DlgPanelWindow*> m_panels;
    // The item each collected panel inserted (0 when its extension inserted
    // none or several), so that an extension with a surplus item cannot put
    // its neighbour's panel under the wrong item.
    std::vector<uint16_t> m_panelItems;
};
