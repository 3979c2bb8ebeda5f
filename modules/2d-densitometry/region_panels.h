#pragma once
// The five tool panels of the region control, one under the other:
// - PnlRegionCreate (panel resource 260): the new-region tools and
//   "Matrix...";
// - PnlRegionIntegration (261): background region, local background and
//   integration limits of the selected regions;
// - PnlRegionReport (262): the report tools (show, configure, group,
//   ungroup, group by name, renumber groups, normalise);
// - PnlRegionLabelAndName (266): the label mode, font and legend of the
//   region labels ("Label") and names from the work name table ("Name");
// - PnlRegionInfo (264): four read-out rows of the one selected region.
// They hold nothing of their own: each update reads the region table data
// of the evaluation again, and every change runs a region command or
// changes the application's mouse mode.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class RegionControlBase;
class RegionDocData;
class RegionInfoLine;
class RegionOverlay;
class XToolBox;

namespace SV {
class CheckBox;
class Edit;
class FixedText;
class ListBox;
class PushButton;
class RadioButton;
class TabControl;
class ToolBox;
class TriStateBox;
} // namespace SV

class RegionPanel : public CtlPanelWindow, public SV::LinkHdl
{
public:
    RegionPanel(SV::Window* parent, RegionControlBase& control, uint16_t resource);
    ~RegionPanel() override;

    // The region table data of the active evaluation, or null.
    RegionDocData* GetRegions() const;
    RegionControlBase& GetControl() const { return m_control; }

    // A tool box of the panel's record registered with the control; its
    // choices go to the handler.
    XToolBox* MakeToolBox(PanelControls& controls, uint16_t id, const SV::Link& select);
    // Each item whose id is the application's mouse mode checked, the
    // others not.
    static void CheckMouseMode(SV::ToolBox* box);

protected:
    RegionControlBase& m_control;
};

class PnlRegionCreate : public RegionPanel
{
public:
    static constexpr uint16_t RID = 260;
    PnlRegionCreate(SV::Window* parent, RegionControlBase& control);
    ~PnlRegionCreate() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    int32_t ToolHdl(SV::ToolBox* box);
    int32_t MatrixHdl(SV::PushButton* button);

    XToolBox* GetTools() const { return m_tools; }
    SV::PushButton* GetMatrix() const { return m_matrix; }

private:
    SV::FixedText* m_title = nullptr;
    XToolBox* m_tools = nullptr;
    SV::PushButton* m_matrix = nullptr;
};

class PnlRegionIntegration : public RegionPanel
{
public:
    static constexpr uint16_t RID = 261;
    PnlRegionIntegration(SV::Window* parent, RegionControlBase& control);
    ~PnlRegionIntegration() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    int32_t ItemHdl(void* item);

    SV::TriStateBox* GetBackground() const { return m_background; }
    SV::TriStateBox* GetLocalBkg() const { return m_localBkg; }
    SV::CheckBox* GetLimits() const { return m_limits; }
    SV::PushButton* GetLocalBkgChange() const { return m_localChange; }
    SV::PushButton* GetLimitsChange() const { return m_limitsChange; }
    // Whether the box offers the third state.
    bool IsThreeState(const SV::TriStateBox* box) const;

private:
    void EnableAll(bool on);

    SV::FixedText* m_title = nullptr;
    SV::TriStateBox* m_background = nullptr;
    SV::TriStateBox* m_localBkg = nullptr;
    SV::PushButton* m_localChange = nullptr;
    SV::CheckBox* m_limits = nullptr;
    SV::PushButton* m_limitsChange = nullptr;
};

class PnlRegionReport : public RegionPanel
{
public:
    static constexpr uint16_t RID = 262;
    enum : uint16_t
    {
        TOOL_GROUP = 1,
        TOOL_UNGROUP = 2,
        TOOL_RENUMBER_GROUPS = 3,
        TOOL_SHOW_REPORT = 4,
        TOOL_CONFIGURE = 5,
        TOOL_NORMALIZE = 6,
        TOOL_GROUP_BY_NAME = 7,
    };
    PnlRegionReport(SV::Window* parent, RegionControlBase& control);
    ~PnlRegionReport() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    int32_t ToolHdl(SV::ToolBox* box);
    // The report tool's command run on the active evaluation.
    bool RunTool(uint16_t id);
    XToolBox* GetTools() const { return m_tools; }

private:
    SV::FixedText* m_title = nullptr;
    XToolBox* m_tools = nullptr;
};

class PnlRegionLabelAndName : public RegionPanel
{
public:
    static constexpr uint16_t RID = 266;

    class LabelWindow : public SV::Window
    {
    public:
        LabelWindow(PnlRegionLabelAndName* panel, const SV::ResId& resId);
        ~LabelWindow() override;
        PanelControls controls{this};
        SV::PushButton* moveLabel = nullptr;
        SV::PushButton* font = nullptr;
        SV::RadioButton* modes[4] = {};
        SV::PushButton* configure = nullptr;
        SV::CheckBox* showLegend = nullptr;
        XToolBox* renumber = nullptr;
    };
    class NameWindow : public SV::Window
    {
    public:
        NameWindow(PnlRegionLabelAndName* panel, const SV::ResId& resId);
        ~NameWindow() override;
        PanelControls controls{this};
        SV::Edit* name = nullptr;
        SV::PushButton* set = nullptr;
        SV::ListBox* names = nullptr;
        SV::CheckBox* applyAtCreation = nullptr;
        SV::Bitmap mark;
    };

    PnlRegionLabelAndName(SV::Window* parent, RegionControlBase& control);
    ~PnlRegionLabelAndName() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // A region the region table has just accepted: named from the work
    // name table when the Name page is shown and "Apply at Region
    // Creation" is checked; the table's selected position then advances.
    void NameNewRegion(RegionOverlay* region);

    // Shows the page: 0 "Label", 1 "Name".
    void ShowPage(int page);
    bool IsNamePageShown() const;

    int32_t PageHdl(SV::TabControl* tabs);
    int32_t LabelHdl(void* item);
    int32_t RenumberHdl(SV::ToolBox* box);
    int32_t SetNameHdl(SV::PushButton* button);
    int32_t NameSelectHdl(SV::ListBox* list);
    int32_t NameDoubleClickHdl(SV::ListBox* list);
    int32_t SelectNameListHdl(SV::PushButton* button);

    LabelWindow& GetLabelPage() const { return *m_label; }
    NameWindow& GetNamePage() const { return *m_name; }
    SV::TabControl* GetTabs() const { return m_tabs; }
    SV::PushButton* GetSelectNameList() const { return m_selectList; }

private:
    void UpdateLabelPage();
    void FillNamePage();
    void UpdateNameSelection();
    void EnableAll(bool on);

    SV::TabControl* m_tabs = nullptr;
    std::unique_ptr<LabelWindow> m_label;
    std::unique_ptr<NameWindow> m_name;
    SV::PushButton* m_selectList = nullptr;
    bool m_updating = false;
};

class PnlRegionInfo : public RegionPanel
{
public:
    static constexpr uint16_t RID = 264;
    PnlRegionInfo(SV::Window* parent, RegionControlBase& control, std::vector<uint16_t>& columns);
    ~PnlRegionInfo() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    int32_t ConfigureHdl(SV::PushButton* button);
    // The column selection confirmed in the dialog; true when it differed
    // and replaced the info columns (the panel is then updated).
    bool ApplySelection(const std::vector<uint16_t>& selection);

    RegionInfoLine& GetLine(int i) const { return *m_lines[i]; }
    SV::PushButton* GetConfigure() const { return m_configure; }
    // How many rows the last update filled.
    int GetShownRows() const { return m_shown; }

private:
    std::vector<uint16_t>& m_columns;
    SV::FixedText* m_title = nullptr;
    SV::PushButton* m_configure = nullptr;
    std::unique_ptr<RegionInfoLine> m_lines[4];
    int m_shown = 0;
};
