#pragma once
// The normalisation panel of the array definition control: the spot
// signal that is normalised, the method, the method's parameters in one of
// three sub-windows at the same spot (reference spots, data range,
// VIVA-Zed), and the reference spots marked by selection or by click.
// Every change is one undoable command on the evaluation's result data.
//
// Decisions kept here:
// - The statistic lists show texts that one table maps to the stored
//   statistic both ways ("Arithmetic Mean" 0, "Geometric Mean" 1,
//   "Variance Stabilisation" 2). The filter variant's reference list loses
//   "Geometric Mean", so there "Variance Stabilisation" stands at position
//   1 and still stores 2. A stored statistic the list does not offer shows
//   no selection and stays stored until the user picks one.
// - Neither variant offers "VIVA-Zed" in the method list; a stored method 3
//   shows the VIVA-Zed window with no method selected.
//
// Filling the controls never runs a command.

#include "array/grid/grid_visitor.h"
#include "array/grid/normalisation_parameter.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>
#include <memory>

class GridData;
class GridDocData;
class NumericField2;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class RadioButton;
} // namespace SV

// Counts over every spot of a grid: all, selected, reference and selected
// reference spots, and (for the data range's check boxes, in the same
// walk) guide and empty spots.
class CountRefDots : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override;

    int32_t all = 0;
    int32_t selected = 0;
    int32_t ref = 0;
    int32_t selectedRef = 0;
    int32_t guide = 0;
    int32_t empty = 0;
};

// The statistic of a list text and the text of a statistic ("" for none).
short StatisticOfText(const SV::String& text);
SV::String TextOfStatistic(short statistic);

// The method as the method list names it ("No Normalisation" for one it
// does not know), and the whole normalisation as the panel sets it: the
// signal, the method, its statistic and, for a data range, the shares left
// out ("Mean-Bkg, Data Range, Arithmetic Mean, upper 10 % and lower 10 %
// left out", each number and its sign joined by a no-break space).
SV::String NormalisationMethodText(const NormalisationParameter& parameter);
SV::String NormalisationText(const NormalisationParameter& parameter);

class PanelNormalisation : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 277;
    enum : uint16_t
    {
        TOOL_ASSIGN_CLICK = 2032,
        TOOL_REMOVE_CLICK = 2034,
        TOOL_ASSIGN_SELECTION = 1280,
        TOOL_REMOVE_SELECTION = 1281,
    };

    explicit PanelNormalisation(XControl& control);
    ~PanelNormalisation() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void InitVariant(int variant) override;
    void EditorChanged(XEditor* editor) override;

    int32_t SignalHdl(SV::ListBox* list);
    int32_t MethodHdl(SV::ListBox* list);
    int32_t ChangeHdl(void* control);
    int32_t RefToolHdl(SV::ToolBox* box);

    class RefDotsParam;
    class RefRangeParam;
    class VivaZedParam;

    SV::ListBox* GetSignalList() const { return m_signal; }
    SV::ListBox* GetMethodList() const { return m_method; }
    RefDotsParam& GetRefDotsParam() const { return *m_refDots; }
    RefRangeParam& GetRangeParam() const { return *m_range; }
    VivaZedParam& GetVivaZedParam() const { return *m_vivaZed; }
    SV::Window* GetShownParam() const;

private:
    NormalisationParameter ReadParameter(const NormalisationParameter& stored) const;
    void Apply(const NormalisationParameter& parameter);
    void EndClickEditor();

    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_signal = nullptr;
    SV::ListBox* m_method = nullptr;
    std::unique_ptr<RefDotsParam> m_refDots;
    std::unique_ptr<RefRangeParam> m_range;
    std::unique_ptr<VivaZedParam> m_vivaZed;
    bool m_filling = false;
};

// What the reference and VIVA-Zed windows share: the area list, the
// reference tools and the mark mode.
class RefAreaTools
{
public:
    virtual ~RefAreaTools();

    // The area list for the grid's levels and the stored area.
    void FillArea(const GridData& grid, short area);
    short ReadArea() const;
    void FillTools(const GridData& grid, unsigned short editor);

    SV::ListBox* area = nullptr;
    XToolBox* tools = nullptr;
    SV::RadioButton* color = nullptr;
    SV::RadioButton* label = nullptr;
};

class PanelNormalisation::RefDotsParam : public MenuCtlSubWindow, public RefAreaTools
{
public:
    RefDotsParam(PanelNormalisation& panel, XControl& control);
    ~RefDotsParam() override;

    void Fill(const GridDocData* table, unsigned short editor);
    void Write(NormalisationParameter& parameter) const;

    SV::ListBox* statistic = nullptr;
    SV::CheckBox* excludeBad = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelNormalisation::RefRangeParam : public MenuCtlSubWindow
{
public:
    RefRangeParam(PanelNormalisation& panel, XControl& control);
    ~RefRangeParam() override;

    void Fill(const GridDocData* table);
    // Each field's range from the other's value.
    void FillRanges(double upper, double lower);
    void Write(NormalisationParameter& parameter) const;

    SV::ListBox* statistic = nullptr;
    NumericField2* upper = nullptr;
    NumericField2* lower = nullptr;
    SV::CheckBox* excludeGuide = nullptr;
    SV::CheckBox* excludeEmpty = nullptr;
    SV::CheckBox* excludeBad = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelNormalisation::VivaZedParam : public MenuCtlSubWindow, public RefAreaTools
{
public:
    VivaZedParam(PanelNormalisation& panel, XControl& control);
    ~VivaZedParam() override;

    void Fill(const GridDocData* table, unsigned short editor);
    void Write(NormalisationParameter& parameter) const;

private:
    PanelControls m_controls{this};
};
