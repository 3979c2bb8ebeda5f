#pragma once
// The alignment panel of the measurement control in the filter studies:
// how the grid is aligned to the single image and the buttons that align,
// reset the alignment and calculate every spot. Two pages in a tab control:
//
//   "Process":   the threshold kind ("Absolute Threshold" or "Bkg
//                Deviation") with its field in one of two sub-windows at
//                the same place, the threshold pick and "restrict to
//                selection";
//   "Parameter": the align-shape diameter in percent of the spot diameter,
//                the mobility in the image's length unit, their circle
//                editors and the three switches of what is aligned.
//
// Every control change reads the whole panel into a copy of the stored
// FilterAlignmentParameter and runs one ChangeFilterAlignmentParameterCommand
// whose kind names the undo step; the fields merge a run of changes of one
// kind into one undo step. Filling the controls never runs a command.
//
// PanelFilterAlignmentParameter holds the pages; only the deriving
// PanelFilterAlignmentProcess, which adds the buttons, is ever built.

#include "array/grid/alignment_parameter.h"
#include "base/x_unit.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>
#include <memory>

class GridDot;
class NumericField2;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class PushButton;
class TabControl;
} // namespace SV

class PanelFilterAlignmentParameter : public ArrCtlPanelWindow
{
public:
    // Tool items of the two pages.
    enum : uint16_t
    {
        TOOL_EDIT_DIAMETER = 2017,
        TOOL_EDIT_MOBILITY = 2016,
        TOOL_PICK_THRESHOLD = 2015,
    };
    // Tab page ids, in tab order.
    enum : uint16_t
    {
        PAGE_PROCESS = 1,
        PAGE_PARAMETER = 2,
    };
    // Kinds of the parameter command beyond the four it names.
    enum : int
    {
        KIND_APPLY_GRIDS = 4,
        KIND_APPLY_DOTS = 5,
        KIND_RESTRICT = 6,
    };

    class ParameterWindow;
    class ProcessWindow;

    ~PanelFilterAlignmentParameter() override;

    void UpdatePanel() override;
    void EditorChanged(XEditor* editor) override;

    // The stored parameter with every control's value written into it.
    FilterAlignmentParameter ReadParameter(const FilterAlignmentParameter& stored) const;

    // The handlers (all return 1), also what a test calls as the user would.
    int32_t DiameterHdl(void*);
    int32_t MobilityHdl(void*);
    int32_t ThresholdKindHdl(SV::ListBox* list);
    int32_t ThresholdHdl(void*);
    int32_t UsePatternHdl(SV::CheckBox*);
    int32_t ApplyGridsHdl(SV::CheckBox*);
    int32_t ApplyDotsHdl(SV::CheckBox*);
    int32_t RestrictHdl(SV::CheckBox*);
    int32_t ToolHdl(SV::ToolBox* box);
    int32_t PageHdl(SV::TabControl* tabs);
    // The threshold pick: a click raises the threshold to the spot's mean,
    // a Shift click lowers it; change bits for the result data (none, the
    // command applies its own).
    int32_t PickHdl(GridDot* dot);
    int32_t PickDownHdl(GridDot* dot);

    SV::TabControl* GetTabs() const { return m_tabs; }
    ParameterWindow& GetParameterPage() const { return *m_parameter; }
    ProcessWindow& GetProcessPage() const { return *m_process; }

protected:
    // The pages from the panel's record, which stays open for the
    // deriving panel's controls.
    PanelFilterAlignmentParameter(XControl& control, uint16_t resource);

    // Ends a running alignment editor (ids 4004 to 4009) of the master window.
    void EndAlignmentEditor();

private:
    // Reads the panel and runs the parameter command of the kind.
    void Apply(int kind, int mergeMode);
    void ShowPage(uint16_t page);
    void CheckTools();
    // The threshold field set to the larger (raise) or smaller of its value
    // and the spot's mean, then applied as one undo step.
    void Pick(GridDot* dot, bool raise);

    SV::FixedText* m_title = nullptr;
    SV::TabControl* m_tabs = nullptr;
    std::unique_ptr<ParameterWindow> m_parameter;
    std::unique_ptr<ProcessWindow> m_process;
    bool m_filling = false;
};

// The geometry of the alignment.
class PanelFilterAlignmentParameter::ParameterWindow : public SV::Window
{
public:
    static constexpr uint16_t RID = 405;

    ParameterWindow(PanelFilterAlignmentParameter& panel, XControl& control);
    ~ParameterWindow() override;

    // With the parameter and the image's length, size and whether the grid
    // has spots and a spotting pattern; without (null) the page is cleared.
    void Fill(const FilterAlignmentParameter* parameter, const XLength& length, int32_t side,
              bool spots, bool pattern);
    void Write(FilterAlignmentParameter& parameter) const;

    NumericField2* diameter = nullptr;
    MobilityCtl* mobility = nullptr;
    SV::FixedText* mobilityUnit = nullptr;
    XToolBox* tools = nullptr;
    SV::CheckBox* usePattern = nullptr;
    SV::CheckBox* applyGrids = nullptr;
    SV::CheckBox* applyDots = nullptr;
    // The image's length the mobility is shown in.
    XLength length;

private:
    PanelControls m_controls{this};
};

// What the threshold is and which spots are aligned.
class PanelFilterAlignmentParameter::ProcessWindow : public SV::Window
{
public:
    static constexpr uint16_t RID = 406;

    class AbsolutThresholdWindow;
    class DeviationThresholdWindow;

    ProcessWindow(PanelFilterAlignmentParameter& panel, XControl& control);
    ~ProcessWindow() override;

    // The image's activity unit, digits and largest activity with the
    // parameter; without (null) the page is cleared.
    void Fill(const FilterAlignmentParameter* parameter, const SV::String& unit, int digits,
              double maximum);
    void Write(FilterAlignmentParameter& parameter) const;
    // The sub-window of the list entry (0 absolute, 1 deviation) shown.
    void ShowThreshold(uint16_t entry);

    SV::ListBox* kind = nullptr;
    SV::CheckBox* restrictToSelection = nullptr;
    std::unique_ptr<AbsolutThresholdWindow> absolute;
    std::unique_ptr<DeviationThresholdWindow> deviation;

private:
    PanelControls m_controls{this};
};

class PanelFilterAlignmentParameter::ProcessWindow::AbsolutThresholdWindow : public MenuCtlSubWindow
{
public:
    AbsolutThresholdWindow(ProcessWindow& page, PanelFilterAlignmentParameter& panel,
                           XControl& control);
    ~AbsolutThresholdWindow() override;

    NumericField2* threshold = nullptr;
    SV::FixedText* unit = nullptr;
    XToolBox* tools = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelFilterAlignmentParameter::ProcessWindow::DeviationThresholdWindow
    : public MenuCtlSubWindow
{
public:
    DeviationThresholdWindow(ProcessWindow& page, PanelFilterAlignmentParameter& panel,
                             XControl& control);
    ~DeviationThresholdWindow() override;

    NumericField2* threshold = nullptr;
    SV::FixedText* unit = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelFilterAlignmentProcess : public PanelFilterAlignmentParameter
{
public:
    static constexpr uint16_t RID = 284;
    // Button ids of the panel's record.
    enum : uint16_t
    {
        BUTTON_ALIGN = 1,
        BUTTON_RESET = 2,
        BUTTON_CALCULATE = 3,
    };

    explicit PanelFilterAlignmentProcess(XControl& control);
    ~PanelFilterAlignmentProcess() override;

    void UpdatePanel() override;

    int32_t AlignHdl(SV::PushButton*);
    int32_t ResetHdl(SV::PushButton*);
    int32_t CalculateHdl(SV::PushButton*);

    SV::PushButton* GetAlignButton() const { return m_align; }
    SV::PushButton* GetResetButton() const { return m_reset; }
    SV::PushButton* GetCalculateButton() const { return m_calculate; }

private:
    SV::FixedText* m_caption = nullptr;
    SV::PushButton* m_align = nullptr;
    SV::PushButton* m_reset = nullptr;
    SV::PushButton* m_calculate = nullptr;
};
