/*
 * Lets the user shift the channels of a multi-channel image against each other and then keeps or
 * drops the result. Start copies the image's parameters into a working and a saved set and lays
 * mouse handlers over the window. Dragging, typed values, the reset and the automatic adjustment
 * all change the working set and pass it on to the image at once, so the picture shows the state
 * so far. End writes the saved set back or gives both sets to a command, then queues the editor
 * for deletion from a timer. Start must have returned true before the other steps are used.
 */
#include "modules/multi-channel/channel_position_editor.h"

#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/x_ids.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "image/access/image_format_info.h"
#include "modules/multi-channel/channel_correlation.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/timer.h"

#include <memory>
#include <vector>

using LPoint = SV::T_POINT<int32_t>;

namespace {

using mchanlocal::kMultiXId;
using mchanlocal::kWinRepaint;
using mchanlocal::kWinShowLayout;

constexpr short kControlXId = 110;
// Image updates: the combined data rectangle, and with it the picture.
constexpr uint32_t kImageArea = MultiGrayScaleImage::UPDATE_AREA;
constexpr uint32_t kImageAreaPicture =
    MultiGrayScaleImage::UPDATE_AREA | MultiGrayScaleImage::UPDATE_PICTURE;

// Broadcasts to the whole application, and does nothing when no application object exists. Start
// sends it once the overlay is in place, End once the parameters are settled.
void SendDisplayChanged(XData* data)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(kMultiXId, 5, -1, data);
}

// The editors that ended, deleted from the event loop.
class EndedEditors : public SV::LinkHdl
{
public:
    EndedEditors() { m_timer.SetTimeoutHdl(LINK(this, EndedEditors, Release)); }

    // Takes ownership of the editor. The timeout of zero lets the deletion run from the event
    // loop, when the handler that called End is off the stack.
    void Add(ChannelPositionEditor* editor)
    {
        m_ended.emplace_back(editor);
        m_timer.SetTimeout(0);
        m_timer.Start();
    }
    int32_t Release(void*)
    {
        // Deleting may not end another editor; take the list first anyway.
        std::vector<std::unique_ptr<ChannelPositionEditor>> ended;
        // The swap empties the member before anything is deleted, so an Add during the deletions
        // would go to a fresh list. The editors die when the local vector leaves scope at the
        // return.
        ended.swap(m_ended);
        return 0;
    }

private:
    std::vector<std::unique_ptr<ChannelPositionEditor>> m_ended;
    SV::Timer m_timer;
};

EndedEditors& Ended()
{
    // Made at first use, so the timer is not created during static initialisation.
    static EndedEditors ended;
    return ended;
}

} // namespace

ChannelPositionEditor::ChannelPositionEditor(XData* data, MultiGrayScaleImage* image,
                                             int32_t channel)
    : m_data(data), m_image(image), m_channel(channel)
{
}

ChannelPositionEditor::~ChannelPositionEditor() = default;

void ChannelPositionEditor::DeleteEnded()
{
    // Deletes at once, so it must not run inside a handler of an ended editor. A timer that still
    // fires afterwards finds an empty list.
    Ended().Release(nullptr);
}

// Copies one working entry to the image without any repaint and without checking the index.
// Callers check the range first and call UpdateChanges after their last entry.
void ChannelPositionEditor::SetWorking(uint32_t index)
{
    m_image->SetChannelParameter(index, m_working[index]);
}

bool ChannelPositionEditor::Start()
{
    if (!m_data || !m_image) return false;
    m_window = MultiDisplay::WindowOf(*m_data);
    if (!m_window) return false;
    m_output = &m_image->GetOutput();

    // The saved sets stay untouched until End, which needs them for Cancel and as the old state of
    // the command.
    m_working = m_image->GetChannelParameterCollection();
    m_saved = m_working;
    m_workingCommon = m_image->GetCommonParameter();
    m_savedCommon = m_workingCommon;

    m_workingCommon.SetViewMode(0);
    m_image->SetCommonParameter(m_workingCommon);
    // Hidden channels are shown too while positioning. Their former visibility survives in
    // m_saved, from where End takes it.
    for (uint32_t i = 0; i < m_working.GetCount(); ++i) {
        m_working[i].SetIsVisible(true);
        SetWorking(i);
    }
    // -1 asks for the last channel: with three channels it becomes 2. With none it stays -1, which
    // LeftDown and DragMove turn away.
    if (m_channel == -1) m_channel = int32_t(m_image->GetChannelCount()) - 1;

    m_window->UpdateChanges(kWinShowLayout, -1);
    m_window->SetXEditor(this);
    m_window->ChangeOverlayMouse(XMouseAction(LINK(this, ChannelPositionEditor, LeftDown),
                                              LINK(this, ChannelPositionEditor, RightDown),
                                              LINK(this, ChannelPositionEditor, MouseMove)));
    m_window->ChangeOverlayEdit(XEditAction(), SV::Link());
    m_window->ChangeOverlayKey(XKeyAction());
    SendDisplayChanged(m_data);
    return true;
}

bool ChannelPositionEditor::End(bool ok)
{
    // A second call must do nothing: the editor would otherwise be queued, and deleted, twice.
    // This happens when a change of mouse mode ends the editor from within RightDown.
    if (m_ended) return true;
    m_ended = true;
    if (m_window) {
        // A drag in progress holds links to this object's handlers, so they are cut before the
        // editor is queued for deletion.
        if (m_window->GetMouse().IsDragging()) {
            m_window->GetMouse().UnlinkDraging();
            m_window->GetMouse().Release();
        }
        // Another editor may have taken the window over by now; that one is left in place.
        if (m_window->GetXEditor() == this) m_window->SetXEditor(nullptr);
    }
    // The image may hold another number of channels than at Start, so the loops stop at the
    // smaller count.
    const uint32_t n = std::min<uint32_t>(m_image->GetChannelCount(), uint32_t(m_saved.GetCount()));
    std::unique_ptr<XCommand> command;
    if (!ok) {
        for (uint32_t i = 0; i < n; ++i)
            m_image->SetChannelParameter(i, m_saved[i]);
    } else {
        // The new offsets are kept but the visibility goes back: a channel that was hidden before
        // positioning is recorded as hidden again.
        for (uint32_t i = 0; i < n && i < m_working.GetCount(); ++i)
            m_working[i].SetIsVisible(m_saved[i].IsVisible());
        if (m_data)
            command = std::make_unique<MultipleImagePositionCommand>(*m_data, m_image, m_saved,
                                                                     m_working);
    }
    // The common parameters return in both cases, before the command runs, so the view mode set by
    // Start does not outlast the editor.
    m_image->SetCommonParameter(m_savedCommon);
    if (command && !command->Do()) {
        // Nothing recorded: the visibility from before returns.
        for (uint32_t i = 0; i < n; ++i)
            m_image->SetChannelParameter(i, m_saved[i]);
    }
    command.reset();
    m_image->UpdateChanges(kImageArea, -1);
    if (m_window) m_window->UpdateChanges(kWinShowLayout, -1);
    SendDisplayChanged(m_data);
    // The last step, as it gives the object away. It lives on until the timer fires, so callers up
    // the stack can still read m_ended.
    Ended().Add(this);
    return true;
}

// Replaces the channel's whole parameter set, not just its offset. An index outside the working
// set is ignored.
void ChannelPositionEditor::ChangeChannel(int32_t channel,
                                          const MultiGrayScaleImage::ChannelParameter& parameter)
{
    if (channel < 0 || uint32_t(channel) >= m_working.GetCount()) return;
    m_working[uint32_t(channel)] = parameter;
    SetWorking(uint32_t(channel));
    m_image->UpdateChanges(kImageArea, -1);
    if (m_window) m_window->UpdateChanges(kWinRepaint, -1);
}

void ChannelPositionEditor::ResetPositions()
{
    const uint32_t n =
        std::min<uint32_t>(m_image->GetChannelCount(), uint32_t(m_working.GetCount()));
    for (uint32_t i = 0; i < n; ++i) {
        // The offset the image library gives a channel when it loads it.
        SmartLoadableFromLibrary<ImageFileAccess> access = m_image->GetChannelFileAccess(i);
        LPoint origin(0, 0);
        if (access) {
            const ImageFormatInfo& info = access->GetFormatInfo();
            origin = LPoint(info.GetXPosition(), info.GetYPosition());
        }
        // The offset is the negated file position: a file at (100, 40) gives (-100, -40). A
        // channel without a file access goes to (0, 0).
        m_working[i].SetDataOffset(LPoint(-origin.X(), -origin.Y()));
        SetWorking(i);
    }
    m_image->UpdateChanges(kImageArea, -1);
    if (m_window) m_window->UpdateChanges(kWinShowLayout, -1);
}

bool ChannelPositionEditor::AutoAdjust()
{
    const uint32_t n = m_image->GetChannelCount();
    // The range is 2n(n-1) steps, so three channels give 12.
    XProgress* progress = XProgress::BeginProgress(SV::String("Automatic adjustment..."),
                                                   int32_t(2 * n * (n - 1)), 7);
    // The channels as the search sees them: their offsets of now.
    std::vector<ChannelCorrelation::Channel> channels(n);
    for (uint32_t i = 0; i < n; ++i) {
        const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(i);
        const MultiGrayScaleImage::ChannelParameter& p = m_image->GetChannelParameter(i);
        // A channel without valid image data goes into the search with a null pointer, which keeps
        // the indices of the list equal to the channel numbers.
        channels[i].raw = ch && ch->isValid() ? ch->GetImageRawData().get() : nullptr;
        channels[i].dataRect = p.GetDataRect();
        channels[i].offset = p.GetDataOffset();
    }
    ChannelCorrelation correlation(m_image->GetCommonParameter().GetDataRect(), kCorrelationSeed);
    ChannelAlignment table(n);
    // The first callback rates a pair of channels at a trial shift, the second advances the
    // progress and tells whether to go on. Without a progress object the search is not
    // interrupted.
    const bool done =
        table.Search([&](uint32_t i, uint32_t j, int32_t dx,
                         int32_t dy) { return correlation.Calc(channels[i], channels[j], dx, dy); },
                     [progress] { return !progress || progress->IncrProgress(1); });
    if (done) {
        // The shifts are relative and are added to the offset the image holds now. They are
        // applied after the complete search, so a cancelled run leaves the offsets as they were.
        table.Apply([&](uint32_t j, int32_t dx, int32_t dy) {
            if (j >= m_working.GetCount()) return;
            MultiGrayScaleImage::ChannelParameter p = m_image->GetChannelParameter(j);
            const LPoint o = p.GetDataOffset();
            p.SetDataOffset(LPoint(o.X() + dx, o.Y() + dy));
            m_working[j] = p;
            SetWorking(j);
        });
        m_image->UpdateChanges(kImageAreaPicture, -1);
        if (m_window) m_window->UpdateChanges(kWinRepaint, -1);
    }
    // Reached after success and after cancelling alike, so the progress display is closed either
    // way.
    if (progress) XProgress::EndProgress(progress);
    return done;
}

// ---------------------------------------------------------------- mouse

int32_t ChannelPositionEditor::LeftDown(XMouse* mouse)
{
    if (m_ended || !mouse) return 0;
    // Without a channel the press does nothing, but it is taken: passed on,
    // it would start a selection, which ends positioning and drops the
    // positions.
    if (m_channel < 0 || uint32_t(m_channel) >= m_working.GetCount()) return 1;
    // The offset at the press is the fixed base of the drag. DragMove computes from it anew, so
    // small moves do not add up rounding errors.
    m_dragStart = m_working[uint32_t(m_channel)].GetDataOffset();
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, ChannelPositionEditor, DragMove),
                       LINK(this, ChannelPositionEditor, DragUp),
                       LINK(this, ChannelPositionEditor, DragUp));
    mouse->Capture(nullptr);
    return 1;
}

int32_t ChannelPositionEditor::DragMove(XMouse* mouse)
{
    if (m_ended || !mouse || !m_output || m_channel < 0 ||
        uint32_t(m_channel) >= m_working.GetCount())
        return 1;
    // Both points are converted to raw image coordinates before they are subtracted. From (100,
    // 100) to (130, 90) with a starting offset of (10, 5) gives (10 - 30, 5 + 10) = (-20, 15).
    const LPoint from = m_output->toRaw(mouse->StartPoint().Point());
    const LPoint to = m_output->toRaw(mouse->GetPoint());
    if (from == to) return 1;
    // The content follows the mouse: moving right lowers the offset.
    m_working[uint32_t(m_channel)].SetDataOffset(
        LPoint(m_dragStart.X() + (from.X() - to.X()), m_dragStart.Y() + (from.Y() - to.Y())));
    SetWorking(uint32_t(m_channel));
    // A repaint is enough while dragging; the combined data rectangle is brought up to date in
    // DragUp.
    if (m_window) m_window->UpdateChanges(kWinRepaint, -1);
    return 1;
}

int32_t ChannelPositionEditor::DragUp(XMouse* mouse)
{
    // The links and the capture are released even when the editor has ended meanwhile, so this
    // stands before the m_ended test.
    if (mouse) {
        mouse->UnlinkDraging();
        mouse->Release();
    }
    if (m_ended) return 1;
    m_image->UpdateChanges(kImageArea, -1);
    if (m_window) m_window->UpdateChanges(kWinRepaint, -1);
    // Tells one control, not the whole application, that the drag has given the channel its new
    // position.
    if (XApp* app = XApp::Get()) app->MsgToXId(kControlXId, kMultiXId, 3, 0, m_data);
    return 1;
}

int32_t ChannelPositionEditor::RightDown(XMouse*)
{
    // The right button finishes positioning and keeps the positions. A press after the end is
    // still taken, so it does not go further.
    if (m_ended) return 1;
    if (XApp* app = XApp::Get()) app->ChangeMouse(ID_MOUSE_SELECT);
    // Changing the mouse mode may have ended the editor already.
    if (!m_ended) End(true);
    return 1;
}

int32_t ChannelPositionEditor::MouseMove(XMouse* mouse)
{
    if (m_ended || !mouse) return 0;
    mouse->ChangePointer(XPointer::GetPointer(XPOINTER_SIZE));
    return 1;
}
