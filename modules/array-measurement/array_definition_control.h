#pragma once
// The array definition control ("Ridov Ovezurozizuz Control", "Zeviv Ozir
// Control"; extension id 170): the control panel with which the user
// defines an array grid over the image and sets how it is measured. It
// stacks the grid definition panel, the selection panel and the settings
// panels in its window, swaps in the edit panels while a grid editor runs
// in the image window, routes the mouse modes of its panels and hands the
// events of the grid editors to the evaluation's array result data.
//
// Filter studies show the background and normalisation panels below the
// selection; the slide study shows a settings list whose choice shows one
// of five pages (alignment, background, rating, normalisation, ratio
// comparison) in one place. The page chosen last survives the control's
// window.
//
// Several of the panels it hosts are built by other parts of the module.
// Each registers a maker for its place (ArrDefPanel) with
// RegisterArrDefPanel, usually through a static ArrDefPanelRegistration in
// its source; a place without a maker stays empty: the control builds the
// panels that exist and leaves the others out.
//
// Decisions kept in this file:
// - The mouse modes 2012 to 2014 are only handed to the application; grid
//   editor id 4503 puts the panels into edit mode and locks the definition
//   like the frame editor, nothing more.
// - A mouse-mode change ends a running spot click editor of the array
//   module (the mark clicks 2030 to 2038 and the threshold pick 4006) in
//   the image windows, keeping what it did.
// - The edit panels are told that the editor is gone before they hide, so
//   that none keeps the ended editor.

#include "framework/extension/x_control.h"
#include "modules/array-measurement/arr_ctl_panel.h"
#include "overlay/core/overlay_event.h"

#include <array>
#include <cstdint>

class ArrayDefinitionControl;
class PanelDefinition;
class XMouse;

namespace SV {
class ListBox;
}

// The places of panels that other parts of the module build.
enum class ArrDefPanel : int
{
    EDIT_TEMPLATE,   // the template edit panel (PanelEditTemplate)
    BACKGROUND,      // PanelDefBackground
    NORMALISATION,   // PanelNormalisation
    SLIDE_ALIGNMENT, // PanelSlideAlignmentParameter
    SLIDE_RATING,    // PanelSlideRatingParameter
    SLIDE_RATIO,     // PanelSlideRatioParameter
    COUNT
};

// Makes a new panel of the control (its window the control's window).
using ArrDefPanelMaker = ArrCtlPanelWindow* (*)(ArrayDefinitionControl& control);

// The maker of a place; a later registration replaces an earlier one, null
// empties the place.
void RegisterArrDefPanel(ArrDefPanel place, ArrDefPanelMaker maker);
ArrDefPanelMaker GetArrDefPanelMaker(ArrDefPanel place);

// Registers at load time; give the object a name of its own in its source
// (the sources are compiled in batches).
struct ArrDefPanelRegistration
{
    ArrDefPanelRegistration(ArrDefPanel place, ArrDefPanelMaker maker)
    {
        RegisterArrDefPanel(place, maker);
    }
};

class ArrayDefinitionControl : public XControl, public EventHdl
{
public:
    static constexpr short XID = 170;
    static constexpr const char* NAME = "Ridov Ovezurozizuz Control";
    static constexpr const char* NAME_EASY = "Zeviv Ozir Control";
    static constexpr short PANEL_WIDTH = 177;
    // The settings pages of the slide study, in list order.
    static constexpr int PAGE_COUNT = 5;
    // Mouse modes the control switches on for its panels.
    enum : unsigned short
    {
        MOUSE_SELECT = 1901,
        MOUSE_2012 = 2012,
        MOUSE_2013 = 2013,
        MOUSE_2014 = 2014,
        MOUSE_BKG_REGION = 2018,
    };

    ArrayDefinitionControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ArrayDefinitionControl() override;

    short XId() const override { return XID; }
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    int32_t Command(int command) override;

    // Swaps the edit panels in or out for the grid editor (null: none).
    void UpdateEditPanels(XEditor* editor);
    // The grid editors' events; what the control does not handle goes to
    // the array result data.
    int32_t OverlayEventHdl(OverlayEvent* event);
    EventLink GetOverlayHandler()
    {
        return EventLink(this, &ArrayDefinitionControl::OverlayEventHdl);
    }
    // The settings page of the list's choice.
    int32_t PanelSelectHdl(SV::ListBox* list);
    // A new background region drawn from the press (mouse mode 2018).
    int32_t BkgRegionDown(XMouse* mouse);
    int32_t ImageMove(XMouse* mouse);

    // Whether the control is the easy one ("Zeviv Ozir Control").
    bool IsEasy() const;
    ArrCtlPanelList& GetMainPanels() { return m_main; }
    ArrCtlPanelList& GetEditPanels() { return m_edit; }
    PanelDefinition* GetDefinitionPanel() const { return m_definition; }
    CtlPanelWindow* GetSettingsPanel() const { return m_settingsPanel; }
    // The settings page of a list position (null when absent).
    CtlPanelWindow* GetPage(int position) const;
    PanelParameter* GetSettingsList() const { return m_parameter; }
    // The list position of the chosen page plus 3.
    short GetPageIndex() const { return m_page; }

private:
    // Adds a main panel at the current point, moves the point below it.
    void Place(CtlPanelWindow* panel, short& y, bool separator);
    ArrCtlPanelWindow* Make(ArrDefPanel place);
    void ShowCurrentPage();

    ArrCtlPanelList m_main{false};
    ArrCtlPanelList m_edit{true};
    PanelDefinition* m_definition = nullptr;
    ArrCtlPanelWindow* m_templateEdit = nullptr;
    PanelParameter* m_parameter = nullptr;
    std::array<CtlPanelWindow*, PAGE_COUNT> m_pages{};
    CtlPanelWindow* m_settingsPanel = nullptr;
    short m_page = 3;
};
