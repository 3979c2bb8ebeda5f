#pragma once
// The alignment panels of the slide study:
// - PanelSlideAlignmentParameter, the "Alignment" page of the definition
//   control's settings: local positioning and the segmentation, with a
//   fixed spot diameter or an adapted one between a minimum and a maximum,
//   each with a circle editor on the image.
// - PanelSlideAlignmentProcess, a panel of the measurement control: which
//   steps the next alignment performs, and "Align" and "Reset".
//
// The diameters of the slide alignment parameter are micrometres. The
// panels show them in the length unit of the evaluation's image: the stored
// value becomes pixels through the grid's pixel size in millimetres (a
// grid without one, or in pixels, stores pixels), the pixels are shown in
// the image's unit. A field read back turns its value into micrometres
// directly (rounded half away from zero), without rounding to whole pixels
// between.
//
// Decisions kept in this file:
// - A field that was not changed since the panel filled it gives back the
//   stored value itself: the field shows a pixel length to the digits of
//   one pixel, and reading every field on each change would otherwise
//   round a stored diameter between two pixel lengths (a template's or a
//   spotter list's) whenever another control changes.
// - The process panel's check boxes store into the grid's parameter
//   without an undo step, and mark the array data changed, so that closing
//   the evaluation asks to save the choice.

#include "array/grid/alignment_parameter.h"
#include "base/x_unit.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>
#include <memory>

class GridData;
class NumericField2;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class PushButton;
} // namespace SV

class PanelSlideAlignmentParameter : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 276;
    // Segmentation list entries.
    enum : uint16_t
    {
        ENTRY_FIXED = 0,
        ENTRY_ADAPTED = 1,
    };
    // Tool items (each in a tool box of its own in the adapted sub-window).
    enum : uint16_t
    {
        TOOL_DIAMETER = 1,
        TOOL_MAX_DIAMETER = 2,
        TOOL_MIN_DIAMETER = 3,
    };

    // One diameter field with its unit label and what it shows.
    struct DiameterCtl
    {
        NumericField2* field = nullptr;
        SV::FixedText* unit = nullptr;
        XToolBox* tools = nullptr;
        // The field's number as filled, and the stored micrometres it stands for.
        int32_t shown = 0;
        int32_t stored = 0;
        bool filled = false;
    };

    class FixDiameterSeparation;
    class AdaptedDiameterSeparation;

    explicit PanelSlideAlignmentParameter(XControl& control);
    ~PanelSlideAlignmentParameter() override;

    void UpdatePanel() override;
    // With 1 (slide) the caption is hidden.
    void InitVariant(int variant) override;
    void EditorChanged(XEditor* editor) override;

    // The handlers (all return 1), also what a test calls as the user would.
    int32_t SegmentationHdl(SV::ListBox* list);
    int32_t ChangeHdl(void*);
    int32_t FixedToolHdl(SV::ToolBox* box);
    int32_t AdaptedToolHdl(SV::ToolBox* box);

    // The stored parameter with the controls' values written into it.
    SlideAlignmentParameter ReadParameter(const SlideAlignmentParameter& stored) const;

    SV::CheckBox* GetLocalBox() const { return m_local; }
    SV::ListBox* GetSegmentationList() const { return m_list; }
    FixDiameterSeparation& GetFixed() const { return *m_fixed; }
    AdaptedDiameterSeparation& GetAdapted() const { return *m_adapted; }
    // The length the diameters are shown in.
    const XLength& GetDisplayLength() const { return m_length; }

    // The whole pixels a stored diameter segments with on the grid (the
    // alignment truncates), and the stored value of a pixel length
    // (micrometres, or pixels without a pixel size).
    static double ToPixels(const GridData& grid, int32_t stored);
    static int32_t FromPixels(const GridData& grid, double pixels);

private:
    void ShowSegmentation(uint16_t entry);
    void CheckTools();
    void Show(DiameterCtl& ctl, int32_t stored, const GridData& grid, double maxPixels);
    int32_t Read(const DiameterCtl& ctl, const GridData& grid) const;
    void StartEdit(DiameterCtl& ctl, uint16_t id);

    SV::FixedText* m_title = nullptr;
    SV::CheckBox* m_local = nullptr;
    SV::ListBox* m_list = nullptr;
    std::unique_ptr<FixDiameterSeparation> m_fixed;
    std::unique_ptr<AdaptedDiameterSeparation> m_adapted;
    XLength m_length{XUNIT_PIXEL, 1.0, 1.0};
    bool m_filling = false;
};

class PanelSlideAlignmentParameter::FixDiameterSeparation : public SV::Window
{
public:
    FixDiameterSeparation(PanelSlideAlignmentParameter& panel, XControl& control);
    ~FixDiameterSeparation() override;

    DiameterCtl diameter;

private:
    PanelControls m_controls{this};
};

class PanelSlideAlignmentParameter::AdaptedDiameterSeparation : public SV::Window
{
public:
    AdaptedDiameterSeparation(PanelSlideAlignmentParameter& panel, XControl& control);
    ~AdaptedDiameterSeparation() override;

    DiameterCtl diameter;
    DiameterCtl maximum;
    DiameterCtl minimum;

private:
    PanelControls m_controls{this};
};

class PanelSlideAlignmentProcess : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 285;
    enum : uint16_t
    {
        BOX_POSITIONING = 1,
        BOX_SEGMENTATION = 2,
        BOX_RESTRICT = 3,
        BUTTON_ALIGN = 1,
        BUTTON_RESET = 2,
    };

    explicit PanelSlideAlignmentProcess(XControl& control);
    ~PanelSlideAlignmentProcess() override;

    void UpdatePanel() override;

    int32_t BoxHdl(SV::CheckBox*);
    int32_t AlignHdl(SV::PushButton*);
    int32_t ResetHdl(SV::PushButton*);

    SV::CheckBox* GetPositioningBox() const { return m_positioning; }
    SV::CheckBox* GetSegmentationBox() const { return m_segmentation; }
    SV::CheckBox* GetRestrictBox() const { return m_restrict; }
    SV::PushButton* GetAlignButton() const { return m_align; }
    SV::PushButton* GetResetButton() const { return m_reset; }

private:
    // The stored parameter with the three boxes written into it.
    SlideAlignmentParameter ReadBoxes(const SlideAlignmentParameter& stored) const;

    SV::CheckBox* m_positioning = nullptr;
    SV::CheckBox* m_segmentation = nullptr;
    SV::CheckBox* m_restrict = nullptr;
    SV::PushButton* m_align = nullptr;
    SV::PushButton* m_reset = nullptr;
    bool m_filling = false;
};
