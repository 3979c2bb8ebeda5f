#pragma once
// The module's two side panels: "Color Display Control" adjusts how the
// grey image is shown (transfer curve and histogram, palette and exposure
// marks, orientation, the mixture with the underlying picture), "Picture
// Control" handles the underlying picture (its file, its adjustment under
// the image, the display mode and mixture). Their panels follow the active
// evaluation and turn every user action into a command on it.

#include "framework/extension/x_control.h"
#include "framework/panels/ctl_panel_window.h"
#include "image/output/display/gray_display_panels.h"
#include "image/output/display/image_display_control.h"
#include "platform/sv/link.h"

#include <memory>

class DualImageDocData;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class NumericField;
class OutputDevice;
class PushButton;
class ResId;
class ScrollBar;
} // namespace SV

namespace ColourPictureControls {

// The evaluation a panel shows, when it is still one of the application's
// (an evaluation closed without a new one activated leaves none).
XData* LiveData(const CtlPanelWindow& panel);
// The colour picture part of the evaluation, or null.
DualImageDocData* DocDataOf(XData* data);
// Whether the evaluation's window is editing the picture's registration.
bool IsFrameEdited(XData* data);
// The palette list's kind of a name (case-insensitive; -1 for none) and
// the list kind of a display palette index.
short PaletteKindOfName(const SV::String& name);
short PaletteKindOfIndex(short paletteIndex);
// The field's percent of a mixture (half away from zero) and the mixture
// of a percent.
int32_t PercentOfMixture(short mixture);
short MixtureOfPercent(int32_t percent);
// A picture file name broken into lines at its folder separators ("\" and
// "/") so that each line fits the width on the device.
SV::String BrokenFileName(const SV::String& name, const SV::OutputDevice& device, int width);

} // namespace ColourPictureControls

class SingleColorDisplayControl : public ImageDisplayControl
{
public:
    enum : unsigned short
    {
        RID_TRANSFER_WINDOW = 300,
        RID_PANEL_TRANSFER = 302,
        RID_PANEL_ORIENTATION = 303,
        RID_PANEL_OVERLAID = 304,
        RID_PANEL_PALETTE = 305,
    };

    SingleColorDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                              const char* name);
    ~SingleColorDisplayControl() override;

protected:
    std::vector<CtlPanelWindow*> MakePanels() override;
    // The transfer and palette panels show a display change.
    void ShowDisplayChange() override;
};

class PictureControl : public ImageDisplayControl
{
public:
    static constexpr short XID = 111;
    enum : unsigned short
    {
        RID_PANEL_FILE = 306,
        RID_PANEL_MAPPING = 307,
        RID_PANEL_DISPLAY = 308,
    };

    PictureControl(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~PictureControl() override;

    short XId() const override { return XID; }

protected:
    std::vector<CtlPanelWindow*> MakePanels() override;
    // A turned image leaves the picture's panels as they are.
    bool ShowTurnedImage() override { return false; }
};

// The shared display panels (image/output/display/gray_display_panels.h)
// over the grey image of the colour picture's part.
class PanelColourTransfer : public PanelSingleGrayScaleTransfer
{
public:
    using PanelSingleGrayScaleTransfer::PanelSingleGrayScaleTransfer;

protected:
    const GrayScaleData* GrayDataOf(XData& data) const override;
};

class PanelColourPalette : public PanelGrayScalePalette
{
public:
    using PanelGrayScalePalette::PanelGrayScalePalette;

protected:
    const GrayScaleData* GrayDataOf(XData& data) const override;
};

// "Underlaid Picture": the registration's editing and the mixture.
class PanelOverlaid : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelOverlaid(SV::Window* parent, const SV::ResId& resId);
    ~PanelOverlaid() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    SV::PushButton* GetEditButton() const { return m_edit; }
    SV::ScrollBar* GetSlider() const { return m_slider; }

    int32_t EditHdl(SV::PushButton* button);
    int32_t SliderHdl(SV::ScrollBar* slider);

private:
    SV::FixedText* m_label = nullptr;
    SV::PushButton* m_edit = nullptr;
    SV::FixedText* m_mixtureText = nullptr;
    SV::ScrollBar* m_slider = nullptr;
};

// "Picture File": choosing and removing the picture, and its name.
class PanelPictureFile : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelPictureFile(SV::Window* parent, const SV::ResId& resId);
    ~PanelPictureFile() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    SV::PushButton* GetOpenButton() const { return m_open; }
    SV::PushButton* GetRemoveButton() const { return m_remove; }
    SV::FixedText* GetNameText() const { return m_name; }

    int32_t OpenHdl(SV::PushButton* button);
    int32_t RemoveHdl(SV::PushButton* button);

private:
    SV::FixedText* m_label = nullptr;
    SV::PushButton* m_open = nullptr;
    SV::FixedText* m_name = nullptr;
    SV::PushButton* m_remove = nullptr;
    SV::String m_openHelp; // the open button's own tip
};

// "Picture Adjustment": editing the registration and turning the picture
// while it is edited.
class PanelPictureMapping : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelPictureMapping(SV::Window* parent, const SV::ResId& resId);
    ~PanelPictureMapping() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    SV::PushButton* GetEditButton() const { return m_edit; }
    XToolBox* GetToolBox() const { return m_box; }
    // Items 1 to 4: horizontal and vertical flip, counterclockwise and
    // clockwise turn.
    void SelectItem(unsigned short item);

    int32_t EditHdl(SV::PushButton* button);

private:
    int32_t SelectHdl(SV::ToolBox* box);

    SV::FixedText* m_label = nullptr;
    SV::PushButton* m_edit = nullptr;
    XToolBox* m_box = nullptr;
};

// "Picture Display": overlaid or tiled, and the mixture in percent.
class PanelPictureDisplay : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelPictureDisplay(SV::Window* parent, const SV::ResId& resId);
    ~PanelPictureDisplay() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    XToolBox* GetToolBox() const { return m_box; }
    SV::NumericField* GetPercentField() const { return m_percent; }
    SV::ScrollBar* GetSlider() const { return m_slider; }
    // Items 1, 2, 3: overlaid, tiled horizontally, tiled vertically.
    void SelectItem(unsigned short item);

    int32_t SliderHdl(SV::ScrollBar* slider);
    int32_t PercentHdl(SV::NumericField* field);

private:
    int32_t SelectHdl(SV::ToolBox* box);

    SV::FixedText* m_label = nullptr;
    XToolBox* m_box = nullptr;
    SV::FixedText* m_mixtureText = nullptr;
    SV::NumericField* m_percent = nullptr;
    SV::FixedText* m_percentText = nullptr;
    SV::ScrollBar* m_slider = nullptr;
    bool m_filling = false;
};
