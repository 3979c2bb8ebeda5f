/*
 * Undoable commands that change how a multi-channel image is shown, with the helpers they share.
 * DoAction generally refuses a request that would change nothing, stores what Undo needs and hands
 * the change to Apply, which Undo and Redo use as well. Apply changes the image first, then
 * updates the window, and last sends a message to the other documents, so that receivers find the
 * new state. Most commands look the image up in the evaluation each time; those for channel
 * visibility and position keep a pointer given at construction, so that image must outlive them.
 */
#include "modules/multi-channel/multi_display_commands.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/display/display_commands.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_local.h"

namespace {

using mchanlocal::kMsgDisplay;
using mchanlocal::kWinRepaint;
using mchanlocal::kWinShowLayout;

// Sent by the orientation command in place of kMsgDisplay; a receiver has to test for the same
// number.
constexpr int kMsgOrientation = 1000;

} // namespace

// The cast is unchecked and relies on the data under this XID being a MultiGrayScaleImage. The
// result can be null, so the commands test it before use.
MultiGrayScaleImage* MultiDisplay::ImageOf(XData& data)
{
    return static_cast<MultiGrayScaleImage*>(data.GetData(MultiGrayScaleImageDoc::XID));
}

// Unlike ImageOf this cast is checked: a missing window or one of another class gives null.
MultiGrayScaleImageDocWin* MultiDisplay::WindowOf(XData& data)
{
    return dynamic_cast<MultiGrayScaleImageDocWin*>(data.GetDocWindow(MultiGrayScaleImageDoc::XID));
}

// Without a multi-channel window nothing happens, so the commands also work on an evaluation that
// is not on screen.
void MultiDisplay::UpdateWindow(XData& data, uint32_t flags, long channel)
{
    if (MultiGrayScaleImageDocWin* window = WindowOf(data)) window->UpdateChanges(flags, channel);
}

// The evaluation goes along with the message, so a receiver can tell whose display changed.
// Without an application nothing is sent.
void MultiDisplay::SendToAll(XData& data, int msg, long value)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(MultiGrayScaleImageDoc::XID, msg, value, &data);
}

// ---------------------------------------------------------------- MultiDisplayCommand

MultiDisplayCommand::MultiDisplayCommand(XData& data, const ImageDisplayData& settings,
                                         uint32_t channel)
    : XCommand(data), m_channel(channel), m_new(settings)
{
    EnableUndo(SV::String("Display Settings"), true, true);
}

MultiDisplayCommand::~MultiDisplayCommand() = default;

// Does not test the channel index; DoAction has done so before the command first gets here. Window
// and message both name the one channel, so the others need no refresh.
void MultiDisplayCommand::Apply(const ImageDisplayData& settings)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return;
    image->SetChannelDisplayData(m_channel, settings);
    MultiDisplay::UpdateWindow(GetData(), kWinRepaint, long(m_channel));
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, long(m_channel));
}

bool MultiDisplayCommand::DoAction()
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image || m_channel >= image->GetChannelCount()) return false;
    // The complete old settings must be read before Apply overwrites them; Undo has no other
    // source for them.
    m_old = image->GetChannelDisplayData(m_channel);
    Apply(m_new);
    return true;
}

bool MultiDisplayCommand::Undo()
{
    Apply(m_old);
    return true;
}

bool MultiDisplayCommand::Redo()
{
    Apply(m_new);
    return true;
}

// ---------------------------------------------------------------- InvertedDisplayCommand

InvertedDisplayCommand::InvertedDisplayCommand(XData& data, bool inverted)
    : XCommand(data), m_inverted(inverted)
{
    EnableUndo(SV::String("Display Settings"), true, true);
}

InvertedDisplayCommand::~InvertedDisplayCommand() = default;

// The view mode decides what is changed: the common flag in mode 0, the flags of the separate
// channels otherwise. In the second case the argument has no effect.
void InvertedDisplayCommand::Apply(bool inverted)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return;
    if (image->GetCommonParameter().GetViewMode() != 0) {
        // Tiled: every channel turns over, whatever its flag was; doing it
        // again undoes it.
        image->GetChannelParameterCollection().ToggleInvertedDisplay();
        // The toggle went directly to the parameter collection, so the image is told here what to
        // renew.
        image->UpdateChanges(
            MultiGrayScaleImage::UPDATE_PALETTE | MultiGrayScaleImage::UPDATE_PICTURE, -1);
    } else {
        MultiGrayScaleImage::CommonParameter common = image->GetCommonParameter();
        common.SetInvertedDisplay(inverted);
        image->SetCommonParameter(common);
    }
    MultiDisplay::UpdateWindow(GetData(), kWinRepaint, -1);
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, -1);
}

bool InvertedDisplayCommand::DoAction()
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return false;
    const MultiGrayScaleImage::CommonParameter& common = image->GetCommonParameter();
    // In mode 0 a request for the present state is refused, which is why Undo can simply apply the
    // opposite. In the tiled modes the common flag says nothing about the channels, so the command
    // runs whatever its value.
    if (common.IsInvertedDisplay() == m_inverted && common.GetViewMode() == 0) return false;
    Apply(m_inverted);
    return true;
}

bool InvertedDisplayCommand::Undo()
{
    Apply(!m_inverted);
    return true;
}

bool InvertedDisplayCommand::Redo()
{
    Apply(m_inverted);
    return true;
}

// ----------------------------------------------------------------
// InvertedSingleChannelDisplayCommand

InvertedSingleChannelDisplayCommand::InvertedSingleChannelDisplayCommand(XData& data,
                                                                         uint32_t channel,
                                                                         bool inverted)
    : XCommand(data), m_channel(channel), m_inverted(inverted)
{
    EnableUndo(SV::String("Invert Single Channel Display"), true, true);
}

InvertedSingleChannelDisplayCommand::~InvertedSingleChannelDisplayCommand() = default;

// The range test sits here and not in DoAction, so it covers Undo and Redo as well; DoAction
// passes the answer on.
bool InvertedSingleChannelDisplayCommand::Apply(bool inverted)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image || m_channel >= image->GetChannelCount()) return false;
    // The flag is set through the collection, past SetChannelParameter, so the UpdateChanges call
    // below has to follow.
    image->GetChannelParameterCollection()[m_channel].SetInvertedDisplay(inverted);
    image->UpdateChanges(MultiGrayScaleImage::UPDATE_PALETTE | MultiGrayScaleImage::UPDATE_PICTURE,
                         int32_t(m_channel));
    MultiDisplay::UpdateWindow(GetData(), kWinRepaint, long(m_channel));
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, -1);
    return true;
}

bool InvertedSingleChannelDisplayCommand::DoAction()
{
    return Apply(m_inverted);
}

bool InvertedSingleChannelDisplayCommand::Undo()
{
    Apply(!m_inverted);
    return true;
}

bool InvertedSingleChannelDisplayCommand::Redo()
{
    Apply(m_inverted);
    return true;
}

// ---------------------------------------------------------------- GrayScaleDisplayCommand

GrayScaleDisplayCommand::GrayScaleDisplayCommand(XData& data, bool grey)
    : XCommand(data), m_grey(grey)
{
    EnableUndo(SV::String("Display Settings"), true, true);
}

GrayScaleDisplayCommand::~GrayScaleDisplayCommand() = default;

void GrayScaleDisplayCommand::Apply(bool grey)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return;
    // The common parameters are copied, changed in one field and set as a whole, so the view mode
    // and the other settings stay as they are.
    MultiGrayScaleImage::CommonParameter common = image->GetCommonParameter();
    common.SetGrayscaleDisplay(grey);
    image->SetCommonParameter(common);
    MultiDisplay::UpdateWindow(GetData(), kWinRepaint, -1);
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, -1);
}

bool GrayScaleDisplayCommand::DoAction()
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    // Refusing an unchanged state makes the flag alone enough for Undo: if grey is switched on, it
    // was off before, and Undo applies false.
    if (!image || image->GetCommonParameter().IsGrayscaleDisplay() == m_grey) return false;
    Apply(m_grey);
    return true;
}

bool GrayScaleDisplayCommand::Undo()
{
    Apply(!m_grey);
    return true;
}

bool GrayScaleDisplayCommand::Redo()
{
    Apply(m_grey);
    return true;
}

// ---------------------------------------------------------------- ShowChannelCommand

ShowChannelCommand::ShowChannelCommand(XData& data, MultiGrayScaleImage* image, uint32_t channel,
                                       bool visible)
    : XCommand(data), m_image(image), m_channel(channel), m_visible(visible)
{
    EnableUndo(SV::String(visible ? "Show image channel" : "Hide image channel"), true, true);
}

ShowChannelCommand::~ShowChannelCommand() = default;

// Tests image and index again because Undo and Redo come here directly; if the channel is gone,
// they change nothing.
void ShowChannelCommand::Apply(bool visible)
{
    if (!m_image || m_channel >= m_image->GetChannelCount()) return;
    MultiGrayScaleImage::ChannelParameter p = m_image->GetChannelParameter(m_channel);
    p.SetIsVisible(visible);
    m_image->SetChannelParameter(m_channel, p);
    // The layout is renewed for all channels, not just one repainted, because the set of shown
    // channels has changed.
    MultiDisplay::UpdateWindow(GetData(), kWinShowLayout, -1);
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, 0);
}

bool ShowChannelCommand::DoAction()
{
    if (!m_image || m_channel >= m_image->GetChannelCount()) return false;
    // As with the grey display, only a real change is accepted, so Undo can restore the old
    // visibility by negating m_visible.
    if (m_image->GetChannelParameter(m_channel).IsVisible() == m_visible) return false;
    Apply(m_visible);
    return true;
}

bool ShowChannelCommand::Undo()
{
    Apply(!m_visible);
    return true;
}

bool ShowChannelCommand::Redo()
{
    Apply(m_visible);
    return true;
}

// ---------------------------------------------------------------- MultipleImageViewModeCommand

MultipleImageViewModeCommand::MultipleImageViewModeCommand(XData& data, short viewMode)
    : XCommand(data), m_viewMode(viewMode)
{
    EnableUndo(SV::String("Change multiple view mode"), true, true);
}

MultipleImageViewModeCommand::~MultipleImageViewModeCommand() = default;

// Takes the mode to set as an argument, so the same steps serve the new mode and the stored old
// one.
void MultipleImageViewModeCommand::Apply(short mode)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return;
    MultiGrayScaleImage::CommonParameter common = image->GetCommonParameter();
    common.SetViewMode(mode);
    image->SetCommonParameter(common);
    MultiDisplay::UpdateWindow(GetData(), kWinShowLayout, -1);
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, 0);
}

bool MultipleImageViewModeCommand::DoAction()
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image || image->GetCommonParameter().GetViewMode() == m_viewMode) return false;
    // A view mode is a number and not a flag, so the old one cannot be derived from the new one
    // and must be kept for Undo.
    m_oldViewMode = image->GetCommonParameter().GetViewMode();
    Apply(m_viewMode);
    return true;
}

bool MultipleImageViewModeCommand::Undo()
{
    Apply(m_oldViewMode);
    return true;
}

bool MultipleImageViewModeCommand::Redo()
{
    Apply(m_viewMode);
    return true;
}

// ---------------------------------------------------------------- MultipleImageOrientationCommand

MultipleImageOrientationCommand::MultipleImageOrientationCommand(XData& data, int32_t operation)
    : XCommand(data), m_operation(operation)
{
    EnableUndo(SV::String("Change image orientation"), true, true);
}

MultipleImageOrientationCommand::~MultipleImageOrientationCommand() = default;

// Takes a finished orientation code, not an operation. Undo and Redo thus set stored codes and
// never compute a turn again, which would start from the wrong orientation.
void MultipleImageOrientationCommand::Apply(short code)
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    if (!image) return;
    image->ChangeRotOpView(code);
    MultiDisplay::UpdateWindow(GetData(), kWinRepaint, -1);
    MultiDisplay::SendToAll(GetData(), kMsgOrientation, 0);
}

bool MultipleImageOrientationCommand::DoAction()
{
    MultiGrayScaleImage* image = MultiDisplay::ImageOf(GetData());
    // Operations run from 0 to 4; others are refused before a code is computed.
    if (!image || m_operation < 0 || m_operation > 4) return false;
    m_oldCode = image->GetRotOp();
    // Operation 0 goes back to the orientation in the common parameters, of which the low three
    // bits count: 13 & 7 gives 5. Operations 1 to 4 start from the current code instead.
    m_newCode = m_operation == 0 ? short(image->GetCommonParameter().GetRotOp() & 7)
                                 : SingleImageOrientationCommand::NewCode(m_oldCode, m_operation);
    // An operation that leads back to the current code, such as a reset of an image already in
    // that orientation, is no change and is refused.
    if (m_newCode == m_oldCode) return false;
    Apply(m_newCode);
    return true;
}

bool MultipleImageOrientationCommand::Undo()
{
    Apply(m_oldCode);
    return true;
}

bool MultipleImageOrientationCommand::Redo()
{
    Apply(m_newCode);
    return true;
}

// ---------------------------------------------------------------- MultipleImagePositionCommand

MultipleImagePositionCommand::MultipleImagePositionCommand(
    XData& data, MultiGrayScaleImage* image,
    const MultiGrayScaleImage::ChannelParameterCollection& before,
    const MultiGrayScaleImage::ChannelParameterCollection& after)
    : XCommand(data), m_before(before), m_after(after), m_image(image)
{
    EnableUndo(SV::String("Change channel adjustment"), true, true);
}

MultipleImagePositionCommand::~MultipleImagePositionCommand() = default;

void MultipleImagePositionCommand::Apply(
    const MultiGrayScaleImage::ChannelParameterCollection& parameters)
{
    if (!m_image) return;
    // The shorter of the two sides sets the limit: with four channels in the image and three in
    // the collection, channels 0 to 2 are set and channel 3 is left alone.
    const uint32_t n = std::min<uint32_t>(m_image->GetChannelCount(), parameters.GetCount());
    for (uint32_t i = 0; i < n; ++i)
        m_image->SetChannelParameter(i, parameters[i]);
    // One area update after the loop is enough, and it must come after it, since the offsets of
    // all channels have to be in place first.
    m_image->UpdateChanges(MultiGrayScaleImage::UPDATE_AREA, -1);
    MultiDisplay::UpdateWindow(GetData(), kWinShowLayout, -1);
    MultiDisplay::SendToAll(GetData(), kMsgDisplay, -1);
}

// Compares the two collections with each other and not with the image, so the answer does not
// depend on whether the image already has the new positions.
bool MultipleImagePositionCommand::DoAction()
{
    if (!m_image || m_image->GetChannelCount() == 0) return false;
    const uint32_t n = m_image->GetChannelCount();
    bool changed = false;
    for (uint32_t i = 0; i < n && !changed; ++i) {
        // A collection shorter than the image counts as changed only where
        // both hold the channel.
        if (i >= m_before.GetCount() || i >= m_after.GetCount()) break;
        // Only offsets count as a change. If they agree, a difference in colour or visibility is
        // not enough, although Apply sets the complete parameters once the command runs.
        changed = m_before[i].GetDataOffset() != m_after[i].GetDataOffset();
    }
    if (!changed) return false;
    // Reached only after a moved channel was found, so a refused command does not mark the
    // evaluation as changed.
    GetData().SetDirty();
    Apply(m_after);
    return true;
}

bool MultipleImagePositionCommand::Undo()
{
    Apply(m_before);
    return true;
}

bool MultipleImagePositionCommand::Redo()
{
    Apply(m_after);
    return true;
}
