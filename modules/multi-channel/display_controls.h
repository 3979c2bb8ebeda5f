#pragma once
// "Grayscale Display Control": the control panels with which the user
// adjusts how a single grey image is shown (transfer curve and histogram,
// palette and marking of exposure, orientation). The panels follow the
// active evaluation and the framework's messages and turn every user
// action into an undoable display command.

#include "framework/extension/x_control.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"

#include <memory>

class GrayScaleTransferWindow;
class ImageDisplayData;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class ResId;
} // namespace SV

class SingleGrayScaleDisplayControl : public XControl
{
public:
    static constexpr short XID = 110;
    // Resources of the panels.
    enum : unsigned short
    {
        RID_TRANSFER_WINDOW = 300,
        RID_PANEL_TRANSFER = 302,
        RID_PANEL_ORIENTATION = 303,
        RID_PANEL_PALETTE = 304,
    };

    SingleGrayScaleDisplayControl(const DynamicLibrary& library, const char* moduleFile,
                                  const char* name);
    ~SingleGrayScaleDisplayControl() override;

    void LoadConfig(XData& data, short id) override;
    void CreateControl() override;
    void CtlLoadConfig(XData& data) override;
    void CtlSaveConfig(const XData& data) override;
    XParam ReceiveMessage(short sender, int msg, XParam param, XData* data) override;
    short XId() const override { return XID; }
};

class PanelSingleGrayScaleTransfer : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelSingleGrayScaleTransfer(SV::Window* parent, const SV::ResId& resId);
    ~PanelSingleGrayScaleTransfer() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menuWindow) override;
    void RemoveItems(CtlMenuWindow* menuWindow) override;

    GrayScaleTransferWindow* GetTransferWindow() const { return m_transfer.get(); }

private:
    int32_t ModifyHdl(ImageDisplayData* settings);

    std::unique_ptr<GrayScaleTransferWindow> m_transfer;
};

class PanelGrayScalePalette : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelGrayScalePalette(SV::Window* parent, const SV::ResId& resId);
    ~PanelGrayScalePalette() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;

    // The palette kind of a list name (-1 for none) and of a palette index.
    static short KindOfName(const SV::String& name);
    static short KindOfIndex(short paletteIndex);

    SV::ListBox* GetPaletteList() const { return m_list.get(); }
    SV::CheckBox* GetOverexposedBox() const { return m_over.get(); }
    SV::CheckBox* GetUnderexposedBox() const { return m_under.get(); }
    SV::CheckBox* GetInvertedBox() const { return m_inverted.get(); }

private:
    int32_t SelectHdl(SV::ListBox* list);
    int32_t ClickHdl(SV::CheckBox* box);

    std::unique_ptr<SV::FixedText> m_label;
    std::unique_ptr<SV::ListBox> m_list;
    std::unique_ptr<SV::CheckBox> m_over;
    std::unique_ptr<SV::CheckBox> m_under;
    std::unique_ptr<SV::CheckBox> m_inverted;
    bool m_filling = false;
};

class PanelOrientation : public CtlPanelWindow, public SV::LinkHdl
{
public:
    PanelOrientation(SV::Window* parent, const SV::ResId& resId);
    ~PanelOrientation() override;

    void ActivateData(XData* data) override;
    XToolBox* GetToolBox() const { return m_box.get(); }
    // Runs the command of a tool box item (1 to 5) for the panel's
    // evaluation.
    void SelectItem(unsigned short item);

protected:
    virtual void RunOrientation(XData& data, int32_t operation) = 0;

private:
    int32_t SelectHdl(SV::ToolBox* box);

    std::unique_ptr<SV::FixedText> m_label;
    std::unique_ptr<XToolBox> m_box;
};

class PanelSingleImageOrientation : public PanelOrientation
{
public:
    using PanelOrientation::PanelOrientation;

protected:
    void RunOrientation(XData& data, int32_t operation) override;
};
