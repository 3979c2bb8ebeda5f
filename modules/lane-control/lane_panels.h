#pragma once
// The panels of the lane controls. The 1D control shows three, one under
// the other: PnlLaneXM (lanes: the new-lane tool and direction, renumbering
// and deleting, the lane width, the lane search with its direction, fill-in
// and sensitivity, the integration mode and a preview of the profiles),
// PnlBaseZD (baselines) and PnlPeakZD (bands). They hold nothing of their
// own: each update reads the evaluation's finders again and every edit
// runs a setting command or a command of the control.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class GrayScaleImage;
class LaneControl;
class LaneData;
class LaneRegion;
class LaneSearchInfo;
class LaneSearchInfo_QRV;
class NumericField2;
class XData;
class XAppExtension;
class XCheckBox;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class PushButton;
class ToolBox;
} // namespace SV

// The finder levels the 1D panels offer by index 0 to 10.
namespace LevelSteps {
// The level of an index: 0 below 0, 144 above 11.
short Level(int index);
// The largest index from 10 down to 0 whose level does not exceed the
// finder's level; -1 below every level.
int Index(int level);
} // namespace LevelSteps

// The lane panel of a control, as the mouse handlers and the control meet
// it: the profile preview of a dragged lane, the half width while it is
// dragged, and the panel's own update.
class LanePanelInterface : public CtlPanelWindow, public SV::LinkHdl
{
public:
    LanePanelInterface(LaneControl& control, const SV::ResId& resId);
    ~LanePanelInterface() override;

    virtual void RepaintPreview() = 0;
    // The profile under a lane being dragged (shown with lane flag 0x10).
    virtual void ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region) = 0;
    // A half width in pixels while the user drags it.
    virtual void ShowHalfWidth(double half) = 0;

protected:
    // A tool box of the record whose clicks run the control's commands.
    XToolBox* MakeTools(uint16_t id);
    // The item of the application's mouse mode checked, the others not.
    static void CheckMouseMode(SV::ToolBox* box);
    // A lane being edited in the active document window while the user is
    // in the panel: the focus goes back to the window after an entry, so
    // that the next Return ends the edit, and a Return in the panel that
    // confirms nothing ends it as a Return in the window does.
    void BackToLaneEdit(bool end);

    LaneControl& m_control;

public:
    // The width fields' Return that confirms nothing (BackToLaneEdit).
    int32_t ReturnHdl(void* field);
};

// The profile preview of the 1D lane panel: the lanes' profiles, or the
// profile under a lane being dragged; a double click runs a command of
// the control.
class LaneViewWindow : public SV::Window
{
public:
    static constexpr size_t DRAG_LIMIT = 1001;

    explicit LaneViewWindow(SV::Window* parent);
    ~LaneViewWindow() override;

    void SetCommand(XAppExtension* extension, int command);
    void SetData(const LaneData* lanes);
    const LaneData* GetData() const { return m_lanes; }
    // Samples of a dragged lane, shown until the next repaint of the
    // lanes; "data to large" from DRAG_LIMIT samples on.
    void ShowDrag(std::vector<double> samples);
    const std::vector<double>& GetDragSamples() const { return m_drag; }
    bool IsDragShown() const { return m_dragShown; }
    void Repaint();

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;

private:
    // A curve of the samples within the window, from the first to the
    // last sample above 0 and between the smallest sample above 0 and the
    // largest.
    void DrawCurve(const std::vector<double>& samples);

    XAppExtension* m_extension = nullptr;
    int m_command = 0;
    const LaneData* m_lanes = nullptr;
    std::vector<double> m_drag;
    bool m_dragShown = false;
};

// The image's samples under a dragged line lane into the preview.
void ShowDragSamples(LaneViewWindow& preview, const GrayScaleImage& image,
                     const LaneRegion& region);

// The width field of a lane panel in the unit of the evaluation's image:
// digits, unit name and the range from one pixel to the image's larger side.
struct LaneWidthUnit
{
    short unit = 0;
    double pixelSize = 1;
    int digits = 0;
    bool valid = false;
    // Set up the field (and the unit text) for the evaluation.
    static LaneWidthUnit Setup(const XData* data, NumericField2* field, SV::FixedText* unitText);
    double ToUnit(double pixels) const;
    double ToPixel(double value) const;
    // floor(10^digits x (n pixels in the unit) + 0.5), at least 1.
    int32_t Step(double pixels) const;
};

class PnlLaneXM : public LanePanelInterface
{
public:
    static constexpr uint16_t RID = 4023;

    explicit PnlLaneXM(LaneControl& control);
    ~PnlLaneXM() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void RepaintPreview() override;
    void ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region) override;
    void ShowHalfWidth(double half) override;

    // The half width in pixels of a width entered in pixels.
    static double HalfWidthOfEntry(double pixels);

    LaneViewWindow* GetPreview() const { return m_preview; }
    NumericField2* GetWidthField() const { return m_width; }
    SV::ListBox* GetDirectionList() const { return m_direction; }
    SV::ListBox* GetSearchDirectionList() const { return m_searchDirection; }
    SV::CheckBox* GetExpandBox() const { return m_expand; }
    SV::CheckBox* GetFillInBox() const { return m_fillIn; }
    SV::ListBox* GetSensitivityList() const { return m_sensitivity; }
    SV::ListBox* GetIntegrationList() const { return m_integration; }

    int32_t ExpandHdl(SV::CheckBox* box);
    int32_t DirectionHdl(SV::ListBox* list);
    int32_t SearchDirectionHdl(SV::ListBox* list);
    int32_t FillInHdl(SV::CheckBox* box);
    int32_t SensitivityHdl(SV::ListBox* list);
    int32_t IntegrationHdl(SV::ListBox* list);
    int32_t WidthHdl(void* field);

private:
    void ChangeFlags(int32_t clear, int32_t set);
    void EnableItems(bool on);
    // The width field's digits, unit name and range for the evaluation.
    void SetupWidthField();

    std::shared_ptr<LaneSearchInfo> m_finder;
    XToolBox* m_newLane = nullptr;
    XToolBox* m_laneTools = nullptr;
    XToolBox* m_widthTools = nullptr;
    XToolBox* m_searchTools = nullptr;
    SV::ListBox* m_direction = nullptr;
    SV::CheckBox* m_expand = nullptr;
    NumericField2* m_width = nullptr;
    SV::FixedText* m_unit = nullptr;
    SV::ListBox* m_searchDirection = nullptr;
    SV::CheckBox* m_fillIn = nullptr;
    SV::ListBox* m_sensitivity = nullptr;
    SV::ListBox* m_integration = nullptr;
    LaneViewWindow* m_preview = nullptr;
    bool m_updating = false;
};

class PnlBaseZD : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4030;

    explicit PnlBaseZD(LaneControl& control);
    ~PnlBaseZD() override;

    void UpdatePanel() override;

    NumericField2* GetLevelField() const { return m_level; }
    NumericField2* GetWidthField() const { return m_width; }
    SV::CheckBox* GetApplyBox() const { return m_apply; }

    int32_t FieldHdl(void* field);
    int32_t ApplyHdl(SV::CheckBox* box);

private:
    LaneControl& m_control;
    XToolBox* m_edit = nullptr;
    XToolBox* m_delete = nullptr;
    XToolBox* m_search = nullptr;
    NumericField2* m_level = nullptr;
    NumericField2* m_width = nullptr;
    SV::CheckBox* m_apply = nullptr;
    bool m_updating = false;
};

class PnlPeakZD : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4040;

    explicit PnlPeakZD(LaneControl& control);
    ~PnlPeakZD() override;

    void UpdatePanel() override;

    SV::ListBox* GetOverlapList() const { return m_overlap; }
    NumericField2* GetLevelField() const { return m_level; }
    NumericField2* GetWidthField() const { return m_width; }
    SV::ListBox* GetPositionList() const { return m_position; }
    SV::CheckBox* GetApplyBox() const { return m_apply; }

    int32_t OverlapHdl(SV::ListBox* list);
    int32_t FieldHdl(void* field);
    int32_t PositionHdl(SV::ListBox* list);
    int32_t ApplyHdl(SV::CheckBox* box);

private:
    LaneControl& m_control;
    XToolBox* m_newPeak = nullptr;
    XToolBox* m_delete = nullptr;
    XToolBox* m_search = nullptr;
    SV::ListBox* m_overlap = nullptr;
    NumericField2* m_level = nullptr;
    NumericField2* m_width = nullptr;
    SV::ListBox* m_position = nullptr;
    SV::CheckBox* m_apply = nullptr;
    bool m_updating = false;
};

// The lane panel of the TLC control: the direction of new lanes (with the
// run direction of the plate), the lane width, the lane tools and the
// number of lanes searched. Its changes are undoable.
class PnlLaneTlc : public LanePanelInterface
{
public:
    static constexpr uint16_t RID = 4112;

    explicit PnlLaneTlc(LaneControl& control);
    ~PnlLaneTlc() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void RepaintPreview() override {}
    void ShowDragProfile(const GrayScaleImage&, const LaneRegion&) override {}
    void ShowHalfWidth(double half) override;

    // The lane finder flags of the panel's choices (the bits 0x7F24 and
    // 0x10000 rebuilt).
    static int32_t FlagsOf(int32_t flags, int directionEntry, bool expand, bool fixedCount);
    // The half width in pixels of an entry in pixels, not rounded.
    static double HalfWidthOfEntry(double pixels);

    SV::ListBox* GetDirectionList() const { return m_direction; }
    SV::CheckBox* GetExpandBox() const { return m_expand; }
    SV::ListBox* GetCountModeList() const { return m_countMode; }
    NumericField2* GetCountField() const { return m_count; }
    NumericField2* GetWidthField() const { return m_width; }
    XToolBox* GetLaneTools() const { return m_laneTools; }

    int32_t ApplyHdl(void* item);
    int32_t WidthHdl(void* field);

private:
    void EnableItems(bool on);
    // The direction list's entries by the plate's run direction.
    void FitDirections(bool plateHasDirection);

    std::shared_ptr<LaneSearchInfo_QRV> m_finder;
    SV::ListBox* m_direction = nullptr;
    XToolBox* m_widthTools = nullptr;
    NumericField2* m_width = nullptr;
    SV::FixedText* m_unit = nullptr;
    XToolBox* m_laneTools = nullptr;
    SV::CheckBox* m_expand = nullptr;
    SV::ListBox* m_countMode = nullptr;
    NumericField2* m_count = nullptr;
    LaneWidthUnit m_unitInfo;
    bool m_updating = false;
};

// The lane panel of the crystallography control: new-lane direction and
// width, the straight, radial and ring lane tools and the profile preview.
// Its direction and expand choices go into the finder directly.
class PnlLaneCry : public LanePanelInterface
{
public:
    static constexpr uint16_t RID = 4113;

    explicit PnlLaneCry(LaneControl& control);
    ~PnlLaneCry() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void RepaintPreview() override;
    void ShowDragProfile(const GrayScaleImage& image, const LaneRegion& region) override;
    void ShowHalfWidth(double half) override;

    static int32_t FlagsOf(int32_t flags, int directionEntry, bool expand);

    SV::ListBox* GetDirectionList() const { return m_direction; }
    SV::CheckBox* GetExpandBox() const { return m_expand; }
    NumericField2* GetWidthField() const { return m_width; }
    LaneViewWindow* GetPreview() const { return m_preview; }

    int32_t ApplyHdl(void* item);
    int32_t WidthHdl(void* field);

private:
    std::shared_ptr<LaneSearchInfo_QRV> m_finder;
    SV::ListBox* m_direction = nullptr;
    XToolBox* m_widthTools = nullptr;
    SV::FixedText* m_unit = nullptr;
    NumericField2* m_width = nullptr;
    XToolBox* m_laneTools = nullptr;
    LaneViewWindow* m_preview = nullptr;
    SV::CheckBox* m_expand = nullptr;
    LaneWidthUnit m_unitInfo;
    bool m_updating = false;
};

// The "Options..." button above the TLC and crystallography panels.
class PnlShowOptions : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4042;
    explicit PnlShowOptions(LaneControl& control);
    ~PnlShowOptions() override;
    void ActivateData(XData* data) override;
    SV::PushButton* GetButton() const { return m_button; }
    int32_t ClickHdl(SV::PushButton* button);

private:
    LaneControl& m_control;
    SV::PushButton* m_button = nullptr;
};

// OK and "Cancel" under the options panels.
class PnlCloseOptions : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4043;
    explicit PnlCloseOptions(LaneControl& control);
    ~PnlCloseOptions() override;
    int32_t OkHdl(SV::PushButton* button);
    int32_t CancelHdl(SV::PushButton* button);

private:
    LaneControl& m_control;
};

// The panels of the control into its panel list and menu window.
void CreateLanePanels(LaneControl& control);
