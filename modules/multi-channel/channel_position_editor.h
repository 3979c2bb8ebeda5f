#pragma once
// Channel positioning in the multi-channel window: the user drags a channel
// with the mouse, types its position in the positioning panel, puts every
// channel back at the position its file gives, or has the channels aligned
// automatically by correlation. While the editor runs, every channel is
// visible and the view is overlaid; OK records the new positions as one
// undoable step, Cancel restores the old ones.
//
// The editor is ended from its own handlers (the right button, the panel's
// buttons): End detaches it at once but deletes it only from the event
// loop, after the handler that ended it has returned.

#include "framework/window/x_editor.h"
#include "image/display/multi_gray_scale_image.h"

#include <cstdint>

class MultiGrayScaleImageDocWin;
class XData;
class XMouse;
class XOutput;

class ChannelPositionEditor : public XEditor
{
public:
    // The seed of the row sampling of the automatic adjustment: two runs on
    // the same image give the same positions.
    static constexpr uint32_t kCorrelationSeed = 0x9E3779B9u;

    ChannelPositionEditor(XData* data, MultiGrayScaleImage* image, int32_t channel);
    ~ChannelPositionEditor() override;

    // Enters positioning; false (nothing changed, the caller deletes the
    // editor) without the evaluation's multi-channel window.
    bool Start();
    // Leaves positioning, keeping the positions (ok) or restoring them;
    // always true. The editor deletes itself afterwards (see above).
    bool End(bool ok) override;
    // The positioning panel's buttons say how it ends; a double click is
    // a click on a channel like any other.
    SV::String GetHint() const override { return SV::String(); }
    bool EndsOnDoubleClick() const override { return false; }

    void ChangeChannel(int32_t channel, const MultiGrayScaleImage::ChannelParameter& parameter);
    void ResetPositions();
    // False when the user cancelled (no offset changed).
    bool AutoAdjust();

    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel) { m_channel = channel; }
    XData* GetXData() const { return m_data; }
    MultiGrayScaleImage* GetImage() const { return m_image; }
    const MultiGrayScaleImage::ChannelParameterCollection& GetWorkingParameters() const
    {
        return m_working;
    }
    bool IsEnded() const { return m_ended; }

    // Deletes the editors that ended (the event loop does it after End).
    static void DeleteEnded();

    // Mouse handlers.
    int32_t LeftDown(XMouse* mouse);
    int32_t RightDown(XMouse* mouse);
    int32_t MouseMove(XMouse* mouse);
    int32_t DragMove(XMouse* mouse);
    int32_t DragUp(XMouse* mouse);

private:
    void SetWorking(uint32_t index);

    XData* m_data;
    MultiGrayScaleImageDocWin* m_window = nullptr;
    MultiGrayScaleImage* m_image;
    int32_t m_channel;
    XOutput* m_output = nullptr;
    MultiGrayScaleImage::CommonParameter m_savedCommon;
    MultiGrayScaleImage::CommonParameter m_workingCommon;
    MultiGrayScaleImage::ChannelParameterCollection m_saved;
    MultiGrayScaleImage::ChannelParameterCollection m_working;
    SV::T_POINT<int32_t> m_dragStart;
    bool m_ended = false;
};
