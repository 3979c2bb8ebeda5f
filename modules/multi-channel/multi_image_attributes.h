#pragma once
// The undoable attribute and information commands of a multi-channel
// evaluation: per channel the colour and the data interpretation and for
// all channels the length unit ("Image Attributes"), and the evaluation
// description edited in the file information, which shows every channel's
// image-file properties on a page of its own. The channel information
// dialog shows one channel's image-file properties; the data-set dialogs
// open it too.
//
// The attributes dialog shows neither excitation nor emission: OK keeps
// both as they are (they are never edited there).

#include "framework/data/x_command.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/output/info/attr_warn_dialog.h"
#include "image/output/info/info_panel.h"
#include "modules/multi-channel/dlg_multi_channel.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SV {
class CancelButton;
class FixedText;
class ListBox;
class OKButton;
class PushButton;
class TabControl;
} // namespace SV

// "Image Attributes" over every channel's parameters (the single-image
// ImageAttributesCommand of image/output changes one interpretation and unit).
class MultiImageAttributesCommand : public XCommand
{
public:
    explicit MultiImageAttributesCommand(XData& data);
    MultiImageAttributesCommand(const MultiImageAttributesCommand& other) = default;
    ~MultiImageAttributesCommand() override;
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MultiImageAttributesCommand(*this); }

private:
    void Apply(const MultiGrayScaleImage::ChannelParameterCollection& channels,
               const MultiGrayScaleImage::CommonParameter& common);

    MultiGrayScaleImage::ChannelParameterCollection m_oldChannels;
    MultiGrayScaleImage::ChannelParameterCollection m_newChannels;
    MultiGrayScaleImage::CommonParameter m_oldCommon;
    MultiGrayScaleImage::CommonParameter m_newCommon;
};

class FileInformationCommand : public XCommand
{
public:
    explicit FileInformationCommand(XData& data);
    FileInformationCommand(const FileInformationCommand& other) = default;
    ~FileInformationCommand() override;
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new FileInformationCommand(*this); }

private:
    SV::String m_oldDescription;
    SV::String m_newDescription;
};

// "Image Interpretation Mode": the warning before an interpretation change
// that affects existing results.
class DlgMultiChannelAttributes : public DlgMultiChannel
{
public:
    static constexpr unsigned short RID = 259;
    // The record of the warning before an interpretation change.
    static constexpr unsigned short WARN_RID = 264;

    DlgMultiChannelAttributes(SV::Window* parent, XData& data);
    ~DlgMultiChannelAttributes() override;

    // Rows, unit list and data-set name from the image; every channel's
    // parameters take the interpretation its grey data hold.
    void Fill(MultiGrayScaleImage& image);
    // The dialog's values into copies of the parameters; true when any
    // differs (unit type, a channel's colour or interpretation).
    bool Read(MultiGrayScaleImage::ChannelParameterCollection& channels,
              MultiGrayScaleImage::CommonParameter& common) const;
    // Asks the extensions whether results depend on the interpretation
    // before a changed one is accepted.
    long OK() override;
    void UpdateDialog() override {}
    int32_t InfoHdl(SV::PushButton* button);

    SV::FixedText& DataSetName() { return *m_dataSet; }
    SV::ListBox& UnitList() { return *m_units; }
    SV::PushButton& InfoButton() { return *m_info; }

private:
    XData* m_data;
    std::unique_ptr<SV::FixedText> m_heading;
    std::unique_ptr<SV::FixedText> m_dataSet;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<SV::FixedText> m_unitLabel;
    std::unique_ptr<SV::ListBox> m_units;
    std::unique_ptr<SV::PushButton> m_info;
    std::vector<SmartLoadableFromLibrary<ImageFileAccess>> m_files;
};

class DlgFileInformation : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 260;
    class DataInfoPanel : public InfoPanel
    {
    public:
        using InfoPanel::InfoPanel;
    };
    class ImageInfoPanel : public InfoPanel
    {
    public:
        using InfoPanel::InfoPanel;
    };

    DlgFileInformation(SV::Window* parent, uint32_t channels);
    ~DlgFileInformation() override;

    void Fill(const XData& data, const MultiGrayScaleImage& image);
    // The text of the description field of the "Evaluation" page.
    SV::String GetDescription() const;
    SV::TabControl* GetTabControl() const { return m_tabs.get(); }
    InfoPanel* GetEvaluationPanel() const { return m_evaluation.get(); }
    // The tab texts in order.
    std::vector<SV::String> GetTabTexts() const;
    uint16_t GetShownPage() const { return m_shown; }
    void ShowPage(uint16_t page);

private:
    int32_t ActivatePageHdl(SV::TabControl* tabs);
    InfoPanel* PanelOfPage(uint16_t page) const;

    std::unique_ptr<SV::TabControl> m_tabs;
    std::unique_ptr<DataInfoPanel> m_evaluation;
    std::unique_ptr<DataInfoPanel> m_exposure;
    std::unique_ptr<SV::OKButton> m_ok;
    std::vector<std::unique_ptr<ImageInfoPanel>> m_channels;
    // Page id per tab: 1 the evaluation, 10 + channel index the channels.
    std::vector<uint16_t> m_pages;
    uint16_t m_shown = 0;
};

class DlgChannelInformation : public SV::ModalDialog
{
public:
    static constexpr unsigned short RID = 263;
    class ChannelInfoPanel : public InfoPanel
    {
    public:
        using InfoPanel::InfoPanel;
    };

    explicit DlgChannelInformation(SV::Window* parent);
    ~DlgChannelInformation() override;

    void Fill(const ImageFileAccess& access);
    ChannelInfoPanel* GetPanel() const { return m_panel.get(); }

    // Built with the multi-channel document's resources, centred and run.
    static void Show(SV::Window* parent, const ImageFileAccess& access, const SV::String& title);

private:
    std::unique_ptr<ChannelInfoPanel> m_panel;
    std::unique_ptr<SV::OKButton> m_ok;
};
