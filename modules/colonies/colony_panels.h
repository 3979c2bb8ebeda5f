#pragma once
// The four panels of the colony counting control, one under the other:
// - SearchAreaCreatePanel (window resource 256): the mouse modes that draw
//   a dish or a plate, offered only while the evaluation has no search area;
// - ColonyDetectionPanel (266): "Detect" and "Reset", and on two pages the
//   example colony and background modes ("Simple") and the five search
//   settings ("Advanced": search level, lowest intensity, smallest and
//   largest size in the image's area unit, circularity);
// - ColonyEditPanel (261): colonies drawn by hand and the disjoin line with
//   its gap, offered once some segment holds a colony that is no example;
// - SegmentLabelingPanel (267): the label mode, font and place of the
//   segment labels ("Label") and a name for the selected segments ("Name").
// They hold nothing of their own: each update reads the colony part of the
// evaluation again and every change runs a command.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class ColonyDocData;
class GrayScaleImage;
class NumericField2;
class XToolBox;

namespace SV {
class Edit;
class FixedText;
class PushButton;
class RadioButton;
class ResId;
class TabControl;
class ToolBox;
} // namespace SV

class ColonyPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    ColonyPanel(SV::Window* parent, const SV::ResId& resId);
    ~ColonyPanel() override;

    // The colony part and the image of the evaluation, or null.
    ColonyDocData* GetColonies() const;
    GrayScaleImage* GetImage() const;

    // A tool box item changes the application's mouse mode.
    int32_t ToolSelectHdl(SV::ToolBox* box);

    // A tool box of a record whose items switch the mouse mode.
    static XToolBox* MakeToolBox(PanelControls& controls, uint16_t id, ColonyPanel* panel);
    // The item of the application's mouse mode checked, the others not.
    static void CheckMouseMode(SV::ToolBox* box);
    static void EnableBox(SV::ToolBox* box, bool on);

protected:
    // The tab control in the place of the record's control 1.
    SV::TabControl* MakeTabs(uint16_t first, const char* firstText, uint16_t second,
                             const char* secondText);
};

// A page of a panel: a child window of the panel's record.
class ColonyPanelPage : public SV::Window
{
public:
    ColonyPanelPage(SV::Window* parent, const SV::ResId& resId);
    ~ColonyPanelPage() override;

    PanelControls& Controls() { return m_controls; }

protected:
    PanelControls m_controls{this};
};

class SearchAreaCreatePanel : public ColonyPanel
{
public:
    static constexpr unsigned short RID = 256;

    SearchAreaCreatePanel(SV::Window* parent, const SV::ResId& resId);
    ~SearchAreaCreatePanel() override;

    // Enabled while the evaluation has a colony part without a search area.
    void UpdatePanel() override;

    XToolBox* GetToolBox() const { return m_tools; }

private:
    XToolBox* m_tools = nullptr;
};

class ColonyDetectionPanel : public ColonyPanel
{
public:
    static constexpr unsigned short RID = 266;

    // Page "Simple": the example colony and the background modes.
    class SimpleWindow : public ColonyPanelPage
    {
    public:
        SimpleWindow(ColonyDetectionPanel* panel, const SV::ResId& resId);
        XToolBox* example = nullptr;
        SV::FixedText* bkgText = nullptr;
        XToolBox* bkg = nullptr;
    };
    // Page "Advanced": the five search settings.
    class AdvancedWindow : public ColonyPanelPage
    {
    public:
        AdvancedWindow(ColonyDetectionPanel* panel, const SV::ResId& resId);
        SV::FixedText* texts[9] = {};
        NumericField2* level = nullptr;
        NumericField2* intensity = nullptr;
        NumericField2* minSize = nullptr;
        NumericField2* maxSize = nullptr;
        NumericField2* circularity = nullptr;
    };

    ColonyDetectionPanel(SV::Window* parent, const SV::ResId& resId);
    ~ColonyDetectionPanel() override;

    void UpdatePanel() override;

    int32_t DetectHdl(SV::PushButton* button);
    int32_t ResetHdl(SV::PushButton* button);
    // A confirmed change of any field: all five as one change of the settings.
    int32_t FieldHdl(void* field);
    int32_t PageHdl(SV::TabControl* tabs);

    SimpleWindow* GetSimple() const { return m_simple.get(); }
    AdvancedWindow* GetAdvanced() const { return m_advanced.get(); }
    SV::TabControl* GetTabs() const { return m_tabs; }
    SV::PushButton* GetDetect() const { return m_detect; }
    SV::PushButton* GetReset() const { return m_reset; }

private:
    void EnableAll(bool on);

    std::unique_ptr<SimpleWindow> m_simple;
    std::unique_ptr<AdvancedWindow> m_advanced;
    SV::TabControl* m_tabs = nullptr;
    SV::PushButton* m_detect = nullptr;
    SV::PushButton* m_reset = nullptr;
    bool m_updating = false;
};

class ColonyEditPanel : public ColonyPanel
{
public:
    static constexpr unsigned short RID = 261;

    ColonyEditPanel(SV::Window* parent, const SV::ResId& resId);
    ~ColonyEditPanel() override;

    // Enabled when some segment holds a colony that is no example colony.
    void UpdatePanel() override;
    int32_t GapHdl(void* field);

    XToolBox* GetColonyTools() const { return m_colonyTools; }
    XToolBox* GetDisjoinTools() const { return m_disjoinTools; }
    NumericField2* GetGapField() const { return m_gap; }

private:
    XToolBox* m_colonyTools = nullptr;
    SV::FixedText* m_gapText = nullptr;
    NumericField2* m_gap = nullptr;
    XToolBox* m_disjoinTools = nullptr;
    bool m_updating = false;
};

class SegmentLabelingPanel : public ColonyPanel
{
public:
    static constexpr unsigned short RID = 267;

    class LabelWindow : public ColonyPanelPage
    {
    public:
        LabelWindow(SegmentLabelingPanel* panel, const SV::ResId& resId);
        SV::PushButton* moveLabel = nullptr;
        SV::PushButton* font = nullptr;
        SV::RadioButton* modes[3] = {};
    };
    class NameWindow : public ColonyPanelPage
    {
    public:
        NameWindow(SegmentLabelingPanel* panel, const SV::ResId& resId);
        SV::Edit* name = nullptr;
        SV::PushButton* set = nullptr;
    };

    SegmentLabelingPanel(SV::Window* parent, const SV::ResId& resId);
    ~SegmentLabelingPanel() override;

    void ActivateData(XData* data) override;
    // The Label page: "Move Label" with exactly one segment selected and a
    // label mode, the radio button of the mode checked.
    void UpdatePanel() override;

    int32_t ModeHdl(SV::RadioButton* button);
    int32_t MoveLabelHdl(SV::PushButton* button);
    int32_t FontHdl(SV::PushButton* button);
    int32_t SetNameHdl(SV::PushButton* button);
    int32_t PageHdl(SV::TabControl* tabs);

    LabelWindow* GetLabelPage() const { return m_label.get(); }
    NameWindow* GetNamePage() const { return m_name.get(); }
    SV::TabControl* GetTabs() const { return m_tabs; }

private:
    std::unique_ptr<LabelWindow> m_label;
    std::unique_ptr<NameWindow> m_name;
    SV::TabControl* m_tabs = nullptr;
};
