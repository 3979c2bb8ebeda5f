#pragma once
// The undoable changes of how a multi-channel image is shown: the display
// settings of one channel, the inverted display of all channels or of one,
// the grey-scale display, the visibility of a channel, the view mode, the
// orientation and the channel positions. Each acts on the multi-channel
// image of the evaluation's part 16 and on its window, and tells every
// extension (message 5 or 1000 from sender 16) so that panels and
// histograms follow.

#include "framework/data/x_command.h"
#include "image/display/image_display_data.h"
#include "image/display/multi_gray_scale_image.h"

#include <cstdint>

class MultiGrayScaleImageDocWin;
class XData;

namespace MultiDisplay {
// The multi-channel image of the evaluation's part 16, or null.
MultiGrayScaleImage* ImageOf(XData& data);
// The evaluation's multi-channel window, or null.
MultiGrayScaleImageDocWin* WindowOf(XData& data);
// Window UpdateChanges(flags, channel) when the window is open.
void UpdateWindow(XData& data, uint32_t flags, long channel);
// Message msg from sender 16 with the value to all extensions.
void SendToAll(XData& data, int msg, long value);
} // namespace MultiDisplay

class MultiDisplayCommand : public XCommand
{
public:
    MultiDisplayCommand(XData& data, const ImageDisplayData& settings, uint32_t channel);
    MultiDisplayCommand(const MultiDisplayCommand& other) = default;
    ~MultiDisplayCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MultiDisplayCommand(*this); }
    bool DoAction() override;

private:
    void Apply(const ImageDisplayData& settings);

    uint32_t m_channel;
    ImageDisplayData m_new;
    ImageDisplayData m_old;
};

class InvertedDisplayCommand : public XCommand
{
public:
    InvertedDisplayCommand(XData& data, bool inverted);
    InvertedDisplayCommand(const InvertedDisplayCommand& other) = default;
    ~InvertedDisplayCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new InvertedDisplayCommand(*this); }
    bool DoAction() override;

private:
    void Apply(bool inverted);

    bool m_inverted;
};

class InvertedSingleChannelDisplayCommand : public XCommand
{
public:
    InvertedSingleChannelDisplayCommand(XData& data, uint32_t channel, bool inverted);
    InvertedSingleChannelDisplayCommand(const InvertedSingleChannelDisplayCommand& other) = default;
    ~InvertedSingleChannelDisplayCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new InvertedSingleChannelDisplayCommand(*this); }
    bool DoAction() override;

private:
    bool Apply(bool inverted);

    uint32_t m_channel;
    bool m_inverted;
};

class GrayScaleDisplayCommand : public XCommand
{
public:
    GrayScaleDisplayCommand(XData& data, bool grey);
    GrayScaleDisplayCommand(const GrayScaleDisplayCommand& other) = default;
    ~GrayScaleDisplayCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GrayScaleDisplayCommand(*this); }
    bool DoAction() override;

private:
    void Apply(bool grey);

    bool m_grey;
};

class ShowChannelCommand : public XCommand
{
public:
    ShowChannelCommand(XData& data, MultiGrayScaleImage* image, uint32_t channel, bool visible);
    ShowChannelCommand(const ShowChannelCommand& other) = default;
    ~ShowChannelCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ShowChannelCommand(*this); }
    bool DoAction() override;

private:
    void Apply(bool visible);

    MultiGrayScaleImage* m_image;
    uint32_t m_channel;
    bool m_visible;
};

class MultipleImageViewModeCommand : public XCommand
{
public:
    MultipleImageViewModeCommand(XData& data, short viewMode);
    MultipleImageViewModeCommand(const MultipleImageViewModeCommand& other) = default;
    ~MultipleImageViewModeCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MultipleImageViewModeCommand(*this); }
    bool DoAction() override;

private:
    void Apply(short mode);

    short m_viewMode;
    short m_oldViewMode = 0;
};

class MultipleImageOrientationCommand : public XCommand
{
public:
    // The operations of the single image's orientation command.
    MultipleImageOrientationCommand(XData& data, int32_t operation);
    MultipleImageOrientationCommand(const MultipleImageOrientationCommand& other) = default;
    ~MultipleImageOrientationCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MultipleImageOrientationCommand(*this); }
    bool DoAction() override;

    short GetOldCode() const { return m_oldCode; }
    short GetNewCode() const { return m_newCode; }

private:
    void Apply(short code);

    short m_oldCode = 0;
    short m_newCode = 0;
    int32_t m_operation;
};

class MultipleImagePositionCommand : public XCommand
{
public:
    MultipleImagePositionCommand(XData& data, MultiGrayScaleImage* image,
                                 const MultiGrayScaleImage::ChannelParameterCollection& before,
                                 const MultiGrayScaleImage::ChannelParameterCollection& after);
    MultipleImagePositionCommand(const MultipleImagePositionCommand& other) = default;
    ~MultipleImagePositionCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new MultipleImagePositionCommand(*this); }
    bool DoAction() override;

private:
    void Apply(const MultiGrayScaleImage::ChannelParameterCollection& parameters);

    MultiGrayScaleImage::ChannelParameterCollection m_before;
    MultiGrayScaleImage::ChannelParameterCollection m_after;
    MultiGrayScaleImage* m_image;
};
