#pragma once
// The array measurement control ("Filter Measurement Control", "Slide
// Measurement Control"; extension id 175): the control panel with which
// the user measures an array whose layout exists. Top to bottom: the
// template panel (the grid's name, "Fixed Templates", "Import Nametable",
// "Alignment & Calculation"), the selection panel, then the alignment and
// rating panels of the study and, in the slide study, "Final Calculation".
// "Fixed Templates" swaps the panels below the template panel for the list
// of stored templates; choosing one starts the template editor, and while
// it runs its edit panel takes the whole column.
//
// The alignment and rating panels are built by other parts of the module.
// Each registers a maker for its place (ArrMeaPanel) with
// RegisterArrMeaPanel, usually through a static ArrMeaPanelRegistration in
// its source; a place without a maker stays empty: the control builds the
// panels that exist and leaves the others out.
//
// Decisions kept in this file:
// - The template list opens in the space the hidden panels leave, one
//   pixel below the separator under the template panel, so that the
//   template panel stays in sight above it.
// - The control has no mouse tool box of its own.
// - The edit panel is told that the editor is gone before it hides, so
//   that it keeps no ended editor.

#include "framework/extension/x_control.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>

class ArrayMeasurementControl;
class PanelEditTemplate;
class PanelMeaCalculate;
class PanelMeaTemplate;
class PanelSelectTemplate;

// The places of panels that other parts of the module build.
enum class ArrMeaPanel : int
{
    FILTER_ALIGNMENT, // PanelFilterAlignmentProcess
    FILTER_RATING,    // PanelFilterRating
    SLIDE_ALIGNMENT,  // PanelSlideAlignmentProcess
    SLIDE_RATING,     // PanelSlideRatingProcess
    COUNT
};

// Makes a new panel of the control (its window the control's window).
using ArrMeaPanelMaker = ArrCtlPanelWindow* (*)(ArrayMeasurementControl& control);

// The maker of a place; a later registration replaces an earlier one, null
// empties the place.
void RegisterArrMeaPanel(ArrMeaPanel place, ArrMeaPanelMaker maker);
ArrMeaPanelMaker GetArrMeaPanelMaker(ArrMeaPanel place);

// Registers at load time; give the object a name of its own in its source
// (the sources are compiled in batches).
struct ArrMeaPanelRegistration
{
    ArrMeaPanelRegistration(ArrMeaPanel place, ArrMeaPanelMaker maker)
    {
        RegisterArrMeaPanel(place, maker);
    }
};

class ArrayMeasurementControl : public XControl
{
public:
    static constexpr short XID = 175;
    static constexpr const char* NAME_FILTER = "Filter Measurement Control";
    static constexpr const char* NAME_SLIDE = "Slide Measurement Control";
    static constexpr short PANEL_WIDTH = 177;
    // The template list dialog ("Array Template List").
    static constexpr int CMD_TEMPLATE_LIST = 1451;

    ArrayMeasurementControl(const DynamicLibrary& library, const char* moduleFile,
                            const char* name);
    ~ArrayMeasurementControl() override;

    short XId() const override { return XID; }
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    XParam ReceiveCommand(int command, XParam value, XData* data) override;

    // "Fixed Templates": the template list in place of the panels below
    // the template panel, or the panels back. The evaluation (the active
    // one when null); 0 without one, 1 otherwise.
    int ToggleTemplateSelection(XData* data);
    // The reaction to a new grid editor of the evaluation (null: none).
    void EditorChanged(XEditor* editor);

    ArrCtlPanelList& GetMeasurementPanels() { return m_measurement; }
    ArrCtlPanelList& GetEditPanels() { return m_edit; }
    PanelSelectTemplate* GetSelectionPanel() const { return m_select; }
    PanelMeaTemplate* GetTemplatePanel() const { return m_template; }
    PanelEditTemplate* GetEditPanel() const { return m_editTemplate; }

private:
    // A panel into the measurement list and the framework's list at the
    // offset below the last separator; a separator after it when asked.
    void Place(CtlPanelWindow* panel, short offset, bool separator);
    ArrCtlPanelWindow* Make(ArrMeaPanel place);
    // The first panel of the framework's list (the template panel).
    CtlPanelWindow* FirstPanel() { return m_panels.GetPanel(0); }

    PanelSelectTemplate* m_select = nullptr;
    PanelMeaTemplate* m_template = nullptr;
    PanelEditTemplate* m_editTemplate = nullptr;
    ArrCtlPanelList m_measurement{false};
    ArrCtlPanelList m_edit{true};
    // The top of the next panel: the bottom of the last separator.
    short m_y = 0;
};
