#pragma once
// The "Region" page of the image overlay setup dialog: what the labels
// beside the regions show (nothing, the number, the name, or a free choice
// of report columns) and the label font. The region control offers it as
// its panel window 1100 for the image window.

#include "framework/panels/dlg_panel_window.h"
#include "graphtable/documents/label_setup_window.h"

#include <cstdint>
#include <memory>

namespace SV {
class RadioButton;
} // namespace SV

class ImageOverlaySetup : public DlgPanelWindow
{
public:
    static constexpr uint16_t RID = 1100;

    class RegionLabelSetupWindow : public LabelSetupWindow
    {
    public:
        explicit RegionLabelSetupWindow(SV::Window* parent);
        ~RegionLabelSetupWindow() override;

        // The region table's columns and report for "Configure...", the
        // button of the label mode checked ("Configure..." only with mode 3),
        // then the font controls.
        void InitFromXData(const XData& data) override;
        // The checked mode (0 without one), then the font controls.
        void SaveToXData(XData& data) override;
        // The region list's free label format.
        const RegionLabelFormat& GetLabelFormat(const XData& data) const override;
        // The free format and the list's label font, then update 0x10404.
        void SetLabelFormat(XData& data, const RegionLabelFormat& format) override;
        SV::String GetUnitText(const XData& data) const override;

        int32_t ModeHdl(SV::RadioButton* button);
        SV::RadioButton* GetModeButton(int mode) const { return m_modes[mode]; }
        // The label mode of the checked button, 0 without one.
        int16_t CheckedMode() const;

    private:
        SV::RadioButton* m_modes[4] = {};
        std::unique_ptr<SV::RadioButton> m_owned[4];
    };

    explicit ImageOverlaySetup(SV::Window* parent);
    ~ImageOverlaySetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;

    RegionLabelSetupWindow& GetSetupWindow() const { return *m_window; }

private:
    std::unique_ptr<RegionLabelSetupWindow> m_window;
};
