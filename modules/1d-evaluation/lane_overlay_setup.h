#pragma once
// The label set-up panels of the 1D profile document in the framework's
// overlay settings dialogs: on the image's settings a panel with the tabs
// "Lanes" and "Bands" (how lanes and bands are labelled and marked on the
// image), on the profile's settings a panel for the band labels and marks
// of the profile graph. Each page is a label set-up window with the check
// boxes of its marks.

#include "framework/panels/dlg_panel_window.h"
#include "graphtable/documents/label_setup_window.h"

#include <cstdint>
#include <memory>

class LaneDocData;

namespace SV {
class CheckBox;
class FixedLine;
class FixedText;
class TabControl;
} // namespace SV

// Draw flags of the lane data that the image pages set.
enum : int32_t
{
    D1MARK_LANE_BORDER = 0x10000,
    D1MARK_LANE_MIDDLE = 0x20000,
    D1MARK_BAND_POSITION = 0x40000,
    D1MARK_BAND_BORDER = 0x80000,
};
// Band mark flags of the lane list that the profile page sets.
enum : int32_t
{
    D1MARK_DRAW_PEAKS = 0x1000,
    D1MARK_AREA = 0x2000,
    D1MARK_CLEARED = 0x4000,
    D1MARK_BRACKETS = 0x8000,
    D1MARK_MASK = 0xF000,
};

class OverlaySetupWinForLabelsOnImage : public LabelSetupWindow
{
public:
    OverlaySetupWinForLabelsOnImage(SV::Window* parent, uint16_t resource, int flags);
    ~OverlaySetupWinForLabelsOnImage() override;
    // " Image pixel " unless the image measures in a length unit, which
    // prints at 1:1: the base's text then.
    SV::String GetUnitText(const XData& data) const override;

protected:
    // The caption, the two mark boxes and the separator of the page.
    void BuildMarks(SV::Window* parent, uint16_t resource, const char* first, const char* second);
    std::unique_ptr<SV::FixedText> m_caption;
    std::unique_ptr<SV::CheckBox> m_first, m_second;
    std::unique_ptr<SV::FixedLine> m_separator;
};

class OverlaySetupWinForLanesOnImage : public OverlaySetupWinForLabelsOnImage
{
public:
    static constexpr uint16_t RID = 1103;
    explicit OverlaySetupWinForLanesOnImage(SV::Window* parent);
    ~OverlaySetupWinForLanesOnImage() override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    const RegionLabelFormat& GetLabelFormat(const XData& data) const override;
    void SetLabelFormat(XData& data, const RegionLabelFormat& format) override;
};

class OverlaySetupWinForBandsOnImage : public OverlaySetupWinForLabelsOnImage
{
public:
    static constexpr uint16_t RID = 1103;
    explicit OverlaySetupWinForBandsOnImage(SV::Window* parent);
    ~OverlaySetupWinForBandsOnImage() override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    const RegionLabelFormat& GetLabelFormat(const XData& data) const override;
    void SetLabelFormat(XData& data, const RegionLabelFormat& format) override;
};

class OverlaySetupWinForPeaksOnProfile : public LabelSetupWindow
{
public:
    static constexpr uint16_t RID = 1102;
    OverlaySetupWinForPeaksOnProfile(SV::Window* parent, uint16_t resource = RID);
    ~OverlaySetupWinForPeaksOnProfile() override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    const RegionLabelFormat& GetLabelFormat(const XData& data) const override;
    void SetLabelFormat(XData& data, const RegionLabelFormat& format) override;
    SV::String GetUnitText(const XData& data) const override;
    int32_t DrawPeaksHdl(SV::CheckBox* box);

    SV::CheckBox& DrawPeaks() { return *m_draw; }
    SV::CheckBox& Brackets() { return *m_brackets; }
    SV::CheckBox& Area() { return *m_area; }

private:
    std::unique_ptr<SV::FixedText> m_caption;
    std::unique_ptr<SV::CheckBox> m_draw, m_brackets, m_area;
    std::unique_ptr<SV::FixedLine> m_separator;
};

class ImageOverlaySetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 1100;
    explicit ImageOverlaySetup(SV::Window* parent);
    ~ImageOverlaySetup() override;
    void Paint(const SV::T_RECTANGLE<short>&) override {}
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    int32_t PageHdl(SV::TabControl* tabs);
    void ShowPage(uint16_t index);

    OverlaySetupWinForLanesOnImage& Lanes() { return *m_lanes; }
    OverlaySetupWinForBandsOnImage& Bands() { return *m_bands; }

private:
    std::unique_ptr<SV::TabControl> m_tabs;
    std::unique_ptr<OverlaySetupWinForLanesOnImage> m_lanes;
    std::unique_ptr<OverlaySetupWinForBandsOnImage> m_bands;
};

class OverlaySetupPanelForPeaksOnProfile : public DlgPanelWindow
{
public:
    OverlaySetupPanelForPeaksOnProfile(SV::Window* parent, uint16_t resource);
    ~OverlaySetupPanelForPeaksOnProfile() override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    OverlaySetupWinForPeaksOnProfile& Page() { return *m_page; }

private:
    std::unique_ptr<OverlaySetupWinForPeaksOnProfile> m_page;
};
