#pragma once
// The finder and background panels of the TLC and crystallography lane
// controls: PnlBkgQRV (the background method with the baseline or the
// background-region tools), PnlPeakQRV (bands), the two options panels
// that the "Options..." button shows in place of the others
// (PnlLaneOptions, PnlPeakOptions) and PnlPeakInfo, the read-out of the
// one selected band. Like the 1D panels they keep nothing of their own:
// each update reads the evaluation again and every edit runs a command.

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LaneControl;
class NumericField2;
class RegionInfoLine;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class MenuButton;
class PopupMenu;
class PushButton;
} // namespace SV

class PnlBkgQRV : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4031;

    // The tools of background regions (sub-window 1).
    class SubBkgRegions : public SV::Window
    {
    public:
        SubBkgRegions(PnlBkgQRV* panel, LaneControl& control, const SV::ResId& resId);
        ~SubBkgRegions() override;
        PanelControls controls{this};
        XToolBox* tools = nullptr;
    };
    // The baseline tools and finder values (sub-window 3).
    class SubBkgBase : public SV::Window
    {
    public:
        SubBkgBase(PnlBkgQRV* panel, LaneControl& control, const SV::ResId& resId);
        ~SubBkgBase() override;
        PanelControls controls{this};
        XToolBox* edit = nullptr;
        XToolBox* remove = nullptr;
        XToolBox* search = nullptr;
        NumericField2* level = nullptr;
        NumericField2* width = nullptr;
    };

    explicit PnlBkgQRV(LaneControl& control);
    ~PnlBkgQRV() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    SV::ListBox* GetMethodList() const { return m_method; }
    SubBkgRegions* GetRegions() const { return m_regions.get(); }
    SubBkgBase* GetBase() const { return m_base.get(); }

    int32_t MethodHdl(SV::ListBox* list);
    int32_t FieldHdl(void* field);

private:
    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_method = nullptr;
    std::unique_ptr<SubBkgRegions> m_regions;
    std::unique_ptr<SubBkgBase> m_base;
    bool m_updating = false;
};

class PnlPeakQRV : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4041;
    static constexpr uint16_t MENU_OVERLAP = 4501;

    explicit PnlPeakQRV(LaneControl& control);
    ~PnlPeakQRV() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    NumericField2* GetSensitivityField() const { return m_sensitivity; }
    NumericField2* GetWidthField() const { return m_width; }
    SV::ListBox* GetPositionList() const { return m_position; }
    SV::MenuButton* GetOverlapButton() const { return m_overlap; }
    XToolBox* GetTools() const { return m_tools; }

    int32_t FieldHdl(void* field);
    int32_t PositionHdl(SV::ListBox* list);
    // The overlap rule chosen in the menu button's menu (4503 allow, 4502
    // avoid, 4504 warn), as an undoable change of the band finder.
    int32_t OverlapHdl(SV::MenuButton* button);
    int32_t ChooseOverlap(uint16_t item);

private:
    SV::FixedText* m_title = nullptr;
    XToolBox* m_tools = nullptr;
    SV::FixedText* m_texts[3] = {};
    NumericField2* m_sensitivity = nullptr;
    NumericField2* m_width = nullptr;
    SV::ListBox* m_position = nullptr;
    SV::MenuButton* m_overlap = nullptr;
    std::unique_ptr<SV::PopupMenu> m_menu;
    bool m_updating = false;
};

class PnlLaneOptions : public CtlPanelWindow
{
public:
    static constexpr uint16_t RID = 4051;

    explicit PnlLaneOptions(LaneControl& control);
    ~PnlLaneOptions() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // The integration mode of the list: entry + 5.
    short GetIntegrationMode() const;
    // The finder's flags with the two show-profile boxes; 0 without a
    // finder of the panel's kind.
    int32_t GetLaneFlags() const;

    SV::ListBox* GetIntegrationList() const { return m_integration; }
    SV::CheckBox* GetAfterSettingBox() const { return m_after; }
    SV::CheckBox* GetWhileDraggingBox() const { return m_dragging; }

private:
    SV::ListBox* m_integration = nullptr;
    SV::FixedText* m_show = nullptr;
    SV::CheckBox* m_after = nullptr;
    SV::CheckBox* m_dragging = nullptr;
};

class PnlPeakOptions : public CtlPanelWindow
{
public:
    static constexpr uint16_t RID = 4071;

    explicit PnlPeakOptions(LaneControl& control);
    ~PnlPeakOptions() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // The band finder's mode of the list: 0 allow, 2 avoid, 3 warn overlap.
    int32_t GetBandMode() const;
    SV::ListBox* GetOverlapList() const { return m_overlap; }

private:
    SV::ListBox* m_overlap = nullptr;
};

class PnlPeakInfo : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 4081;
    static constexpr int LINES = 4;

    // The column ids are the control's, which keeps them between evaluations.
    PnlPeakInfo(LaneControl& control, std::vector<uint16_t>& columns);
    ~PnlPeakInfo() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // A new column list from the selection dialog; false when it is the same.
    bool ApplySelection(const std::vector<uint16_t>& selection);
    // The report row of the one selected band of the one selected lane; -1 without.
    int32_t SelectedRow() const;
    const RegionInfoLine& GetLine(int i) const { return *m_lines[size_t(i)]; }
    SV::PushButton* GetConfigureButton() const { return m_configure; }

    int32_t ConfigureHdl(SV::PushButton* button);

private:
    std::vector<uint16_t>& m_columns;
    SV::FixedText* m_title = nullptr;
    SV::PushButton* m_configure = nullptr;
    std::array<std::unique_ptr<RegionInfoLine>, LINES> m_lines;
};
