#pragma once
// "Multiple Grayscale Display Control": the control panels of multi-channel
// evaluations: channel display (view mode, inversion, grey display, one
// row per channel with its visibility and inversion, the button that starts
// channel positioning), orientation, the transfer curve of a chosen
// channel, and the positioning panel that takes the display panel's place
// while a channel is being positioned.

#include "framework/panels/ctl_panel_window.h"
#include "modules/multi-channel/display_controls.h"
#include "platform/sv/link.h"

#include <memory>
#include <vector>

class ChannelPositionEditor;
class ColoredCheckControl;
class GrayScaleTransferWindow;
class ImageDisplayData;
class NumericCtl;
class PanelMultiAdjustment;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class PushButton;
} // namespace SV

class MultiGrayScaleDisplayControl : public ImageDisplayControl
{
public:
    enum : unsigned short
    {
        RID_PANEL_TRANSFER = 301,
        RID_PANEL_ADJUSTMENT = 306,
        RID_PANEL_DISPLAY = 308,
    };

    MultiGrayScaleDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                                 const char* name);
    ~MultiGrayScaleDisplayControl() override;

    void ActivateData(XData* data) override;
    void DestroyControl() override;
    // Answers also while not acquired: the application's messages, and the
    // multi-channel part's and the histogram's position (3), display (5) and
    // reread (8) messages; any other sender's message refreshes the display
    // panel and is not taken.
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;

    PanelMultiAdjustment* GetAdjustmentPanel() const { return m_adjust.get(); }
    // The running positioning editor of the evaluation's window, or null.
    static ChannelPositionEditor* EditorOf(XData* data);

protected:
    // The display panel and, hidden in its place, the positioning panel.
    void AddLeadingPanels() override;
    // Orientation, then the transfer panel.
    std::vector<CtlPanelWindow*> MakePanels() override;
    // The transfer panel shows a turned image.
    bool ShowTurnedImage() override;

private:
    // The positioning panel in place of the display panel while an editor
    // runs, else the display panel.
    void ShowPositioning();

    std::unique_ptr<PanelMultiAdjustment> m_adjust;
};

class PanelMultiDisplay : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelMultiDisplay(SV::Window* parent, const SV::ResId& resId);
    ~PanelMultiDisplay() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    XToolBox* GetToolBox() const { return m_box; }
    SV::PushButton* GetMoveButton() const { return m_move; }
    size_t GetRowCount() const { return m_rows.size(); }
    ColoredCheckControl* GetRowControl(size_t row) const { return m_rows[row].visible.get(); }
    SV::CheckBox* GetRowInverted(size_t row) const { return m_rows[row].inverted.get(); }

    // Runs the command of a tool box item (1 to 5).
    void SelectItem(unsigned short item);
    // A click on a row's colour control (visibility) or "Inverted".
    void ClickVisible(size_t row);
    void ClickInverted(size_t row);
    // "Move Channel".
    void MoveChannel();

private:
    struct Row
    {
        std::unique_ptr<ColoredCheckControl> visible;
        std::unique_ptr<SV::CheckBox> inverted;
    };

    int32_t SelectHdl(SV::ToolBox* box);
    int32_t VisibleHdl(ColoredCheckControl* control);
    int32_t InvertedHdl(SV::CheckBox* box);
    int32_t MoveHdl(SV::PushButton* button);

    SV::FixedText* m_label = nullptr;
    SV::PushButton* m_move = nullptr;
    XToolBox* m_box = nullptr;
    std::vector<Row> m_rows;
};

class PanelMultiImageOrientation : public PanelOrientation
{
public:
    using PanelOrientation::PanelOrientation;

protected:
    void RunOrientation(XData& data, int32_t operation) override;
};

class PanelMultiGrayScaleTransfer : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelMultiGrayScaleTransfer(SV::Window* parent, const SV::ResId& resId);
    ~PanelMultiGrayScaleTransfer() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menuWindow) override;
    void RemoveItems(CtlMenuWindow* menuWindow) override;

    SV::ListBox* GetChannelList() const { return m_list; }
    GrayScaleTransferWindow* GetTransferWindow() const { return m_transfer; }
    // The list's selection of a channel.
    void SelectChannel(uint16_t position);
    // The transfer window's edit with its command id.
    int32_t ModifyHdl(ImageDisplayData* settings);

private:
    int32_t ListHdl(SV::ListBox* list);

    SV::ListBox* m_list = nullptr;
    GrayScaleTransferWindow* m_transfer = nullptr;
};

class PanelMultiAdjustment : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelMultiAdjustment(SV::Window* parent, const SV::ResId& resId);
    ~PanelMultiAdjustment() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    SV::ListBox* GetChannelList() const { return m_list; }
    NumericCtl* GetXField() const { return m_x; }
    NumericCtl* GetYField() const { return m_y; }

    // The handlers of the list, the fields and the buttons (ids 1 OK, 2
    // Cancel, 3 Automatic, 4 Reset); they do nothing without a running
    // positioning editor.
    void SelectChannel(uint16_t position);
    void PositionChanged();
    void PressButton(uint16_t id);

private:
    ChannelPositionEditor* Editor() const;
    int32_t ListHdl(SV::ListBox* list);
    int32_t FieldHdl(NumericCtl* field);
    int32_t ButtonHdl(SV::PushButton* button);

    SV::FixedText* m_label = nullptr;
    SV::ListBox* m_list = nullptr;
    SV::FixedText* m_xLabel = nullptr;
    NumericCtl* m_x = nullptr;
    SV::FixedText* m_xUnit = nullptr;
    SV::FixedText* m_yLabel = nullptr;
    NumericCtl* m_y = nullptr;
    SV::FixedText* m_yUnit = nullptr;
    SV::PushButton* m_automatic = nullptr;
    SV::PushButton* m_reset = nullptr;
    SV::PushButton* m_ok = nullptr;
    SV::PushButton* m_cancel = nullptr;
    bool m_filling = false;
};
