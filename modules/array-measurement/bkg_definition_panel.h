#pragma once
// The background panel of the array definition control: the method by
// which every spot's background is estimated (a list of eleven methods),
// the parameters of the chosen method in one of four sub-windows placed at
// the same spot, and the background spots marked by selection or by click.
// Every change is one undoable command on the evaluation's result data.
//
//   list position  text                      stored mode  sub-window
//   0              "No Background"           0            none
//   1              "Const Bkg Value"         12           local, constant value
//   2              "Global Bkg Dots"         1            dots
//   3              "Weighted Bkg Dots"       2            dots
//   4              "Grid Bkg Dots"           10           dots
//   5              "Lowest Grid Dots"        9            lowest
//   6              "Local Dot Ring"          5            local, ring
//   7              "Local Grid Ring"         7            local, ring
//   8              "Mode of Non Spot"        4            local, inflate only
//   9              "Global Image Regions"    3            regions
//   10             "Weighted Image Regions"  8            regions
// A stored mode without a row (6, 11, any other) shows position 0.
//
// Filling the controls never runs a command: the panel's own writes into
// its fields and buttons are told apart from the user's.

#include "array/grid/background_parameter.h"
#include "array/grid/grid_visitor.h"
#include "base/x_unit.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>
#include <memory>

class GridDocData;
class NumericField2;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class RadioButton;
} // namespace SV

// Counts over every spot of a grid: all, selected, background, selected
// background and empty spots.
class CountBkgDots : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override;

    int32_t all = 0;
    int32_t selected = 0;
    int32_t bkg = 0;
    int32_t selectedBkg = 0;
    int32_t empty = 0;
};

class PanelDefBackground : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 273;
    // Tool items.
    enum : uint16_t
    {
        TOOL_ASSIGN_CLICK = 2030,
        TOOL_REMOVE_CLICK = 2031,
        TOOL_ASSIGN_SELECTION = 1272,
        TOOL_REMOVE_SELECTION = 1273,
        TOOL_NEW_REGION = 2018,
    };

    explicit PanelDefBackground(XControl& control);
    ~PanelDefBackground() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void InitVariant(int variant) override;
    void EditorChanged(XEditor* editor) override;

    // List position and stored mode, both ways (position 0 for a mode
    // without a row).
    static BackgroundParameter::Mode ModeAt(uint16_t position);
    static uint16_t PositionOf(int mode);

    // The handlers (also what a test calls as the user would).
    int32_t MethodHdl(SV::ListBox* list);
    int32_t ChangeHdl(void* control);
    int32_t DotToolHdl(SV::ToolBox* box);

    class BkgDotParam;
    class BkgLocalParam;
    class BkgLowestParam;
    class BkgRegionParam;

    SV::ListBox* GetMethodList() const { return m_method; }
    BkgDotParam& GetDotParam() const { return *m_dots; }
    BkgLocalParam& GetLocalParam() const { return *m_local; }
    BkgLowestParam& GetLowestParam() const { return *m_lowest; }
    BkgRegionParam& GetRegionParam() const { return *m_regions; }
    // The sub-window shown now, null for none.
    SV::Window* GetShownParam() const;

private:
    // The background parameter with the shown sub-window's values.
    BackgroundParameter ReadParameter(const BackgroundParameter& stored) const;
    void EndClickEditor();

    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_method = nullptr;
    std::unique_ptr<BkgDotParam> m_dots;
    std::unique_ptr<BkgLocalParam> m_local;
    std::unique_ptr<BkgLowestParam> m_lowest;
    std::unique_ptr<BkgRegionParam> m_regions;
    // The image's pixel size, for the local lengths.
    XLength m_resolution;
    bool m_filling = false;
};

// Background from marked spots: the marks, the use of empty spots, the
// value taken and how marks are drawn.
class PanelDefBackground::BkgDotParam : public MenuCtlSubWindow
{
public:
    BkgDotParam(PanelDefBackground& panel, XControl& control);
    ~BkgDotParam() override;

    void Fill(const GridDocData* table, unsigned short editor);
    void Write(BackgroundParameter& parameter) const;

    XToolBox* tools = nullptr;
    SV::CheckBox* useEmpty = nullptr;
    SV::RadioButton* mean = nullptr;
    SV::RadioButton* median = nullptr;
    SV::RadioButton* color = nullptr;
    SV::RadioButton* label = nullptr;

private:
    PanelControls m_controls{this};
};

// Lengths around the spots (ring and inflate forms) or the constant value.
class PanelDefBackground::BkgLocalParam : public MenuCtlSubWindow
{
public:
    enum Form
    {
        RING,
        INFLATE,
        CONSTANT,
    };

    BkgLocalParam(PanelDefBackground& panel, XControl& control);
    ~BkgLocalParam() override;

    // The image's pixel size: the unit labels and the fields' digits.
    void SetResolution(const XLength& length);
    void Fill(Form form, const GridDocData* table, const SV::T_RECTANGLE<int32_t>* image);
    void Write(Form form, BackgroundParameter& parameter) const;

    NumericField2* field1 = nullptr;
    NumericField2* field2 = nullptr;
    SV::FixedText* label1 = nullptr;
    SV::FixedText* label2 = nullptr;
    SV::FixedText* unit1 = nullptr;
    SV::FixedText* unit2 = nullptr;
    SV::RadioButton* mean = nullptr;
    SV::RadioButton* median = nullptr;

private:
    // The label texts (string resources 1 to 4; 0 for none) and what goes
    // with them.
    void ShowFields(uint16_t text1, uint16_t text2);
    SV::String Text(uint16_t id) const;

    PanelControls m_controls{this};
    XLength m_length;
    SV::String m_texts[5];
};

class PanelDefBackground::BkgLowestParam : public MenuCtlSubWindow
{
public:
    BkgLowestParam(PanelDefBackground& panel, XControl& control);
    ~BkgLowestParam() override;

    void Fill(const GridDocData* table);
    void Write(BackgroundParameter& parameter) const;

    NumericField2* lowest = nullptr;
    SV::RadioButton* mean = nullptr;
    SV::RadioButton* median = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelDefBackground::BkgRegionParam : public MenuCtlSubWindow
{
public:
    BkgRegionParam(PanelDefBackground& panel, XControl& control);
    ~BkgRegionParam() override;

    void Fill(const GridDocData* table);
    void Write(BackgroundParameter& parameter) const;

    XToolBox* tools = nullptr;
    SV::RadioButton* mean = nullptr;
    SV::RadioButton* median = nullptr;

private:
    PanelControls m_controls{this};
};
