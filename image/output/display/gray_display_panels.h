#pragma once
// The panels of a grey-scale display control that the image modules share:
// "Transfer" (the transfer window over the evaluation's grey image: range,
// curve, gamma, histogram), "Palette" (the palette list, the exposure marks
// and inversion) and "Orientation" (the tool box that turns and mirrors the
// view). Each turns a user's action into the undoable display command of the
// panel's evaluation. A module whose evaluation keeps its grey image
// elsewhere than in the image part says where (GrayDataOf).

#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <cstdint>

class GrayScaleData;
class GrayScaleTransferWindow;
class ImageDisplayData;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class ResId;
class ToolBox;
} // namespace SV

namespace GrayDisplayPanels {

// The record of the transfer window (image/output/res/display_control.res).
constexpr unsigned short RID_TRANSFER_WINDOW = 300;
// The extension id of the image part of the image modules' evaluations.
constexpr short IMAGE_XID = 10;
// The histogram document that the transfer window's double click shows.
constexpr short HISTOGRAM_XID = 11;

// The evaluation a panel shows while it is still one of the application's
// (an evaluation closed without a new one activated leaves none).
XData* LiveData(const CtlPanelWindow& panel);

} // namespace GrayDisplayPanels

class PanelSingleGrayScaleTransfer : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelSingleGrayScaleTransfer(SV::Window* parent, const SV::ResId& resId);
    ~PanelSingleGrayScaleTransfer() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menuWindow) override;
    void RemoveItems(CtlMenuWindow* menuWindow) override;

    GrayScaleTransferWindow* GetTransferWindow() const { return m_transfer; }
    // The action of a transfer window's code (1 range ... 6 histogram).
    void RunAction(int code, const ImageDisplayData& settings);

protected:
    // The grey image the window shows: the evaluation's image part.
    virtual const GrayScaleData* GrayDataOf(XData& data) const;

private:
    int32_t ModifyHdl(ImageDisplayData* settings);

    GrayScaleTransferWindow* m_transfer = nullptr;
};

class PanelGrayScalePalette : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelGrayScalePalette(SV::Window* parent, const SV::ResId& resId);
    ~PanelGrayScalePalette() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // The palette kind of a list name (any letter case; -1 for none) and
    // of a display palette index.
    static short KindOfName(const SV::String& name);
    static short KindOfIndex(short paletteIndex);

    SV::ListBox* GetPaletteList() const { return m_list; }
    SV::CheckBox* GetOverexposedBox() const { return m_over; }
    SV::CheckBox* GetUnderexposedBox() const { return m_under; }
    SV::CheckBox* GetInvertedBox() const { return m_inverted; }

    int32_t SelectHdl(SV::ListBox* list);
    int32_t ClickHdl(SV::CheckBox* box);

protected:
    // The grey image whose display the panel shows (see the transfer panel).
    virtual const GrayScaleData* GrayDataOf(XData& data) const;

private:
    SV::FixedText* m_label = nullptr;
    SV::ListBox* m_list = nullptr;
    SV::CheckBox* m_over = nullptr;
    SV::CheckBox* m_under = nullptr;
    SV::CheckBox* m_inverted = nullptr;
    bool m_filling = false;
};

class PanelOrientation : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelOrientation(SV::Window* parent, const SV::ResId& resId);
    ~PanelOrientation() override;

    void ActivateData(XData* data) override;
    XToolBox* GetToolBox() const { return m_box; }
    // Runs the command of a tool box item for the panel's evaluation: 1 to
    // 4 turn or mirror the view, 5 restores the original.
    void SelectItem(unsigned short item);

protected:
    virtual void RunOrientation(XData& data, int32_t operation) = 0;

private:
    int32_t SelectHdl(SV::ToolBox* box);

    SV::FixedText* m_label = nullptr;
    XToolBox* m_box = nullptr;
};

// The orientation of a single grey image.
class PanelSingleImageOrientation : public PanelOrientation
{
public:
    using PanelOrientation::PanelOrientation;

protected:
    void RunOrientation(XData& data, int32_t operation) override;
};
