/*
 * Shows a multi-channel image either as one picture or as a grid of child windows, one per
 * channel, and m_tiles alone decides which. In tiled mode the children receive the input and paint
 * events and forward them to the window they stand in, adding their channel index where a mouse
 * button, a move or a paint needs it. With one picture, the window's own mouse events take the
 * same DoMouse path with index -1. Painting and invalidation fall back to the base class when not
 * tiled. ResizeChannelWindows takes its sizes from the scroller, so the scroller must know the
 * grid and gap first, which Resize tells it.
 */
#include "image/output/window/multiple_output_doc_win.h"

#include "framework/window/x_editor.h"
#include "gui/x_output.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/bitmap/output_view.h"
#include "image/output/map/output_view_map.h"
#include "platform/sv/color.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/scroll_bar.h"

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

// A scroll bar whose visible size is this or more does not scroll: the
// data fit.
constexpr int32_t kNotScrolling = 0x7fff;

} // namespace

// ---- ChannelWindow ----

MultipleOutputDocWin::ChannelWindow::ChannelWindow(SV::Window* parent, long channelIndex)
    : SV::Window(parent, 1), m_channelIndex(channelIndex)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
}

MultipleOutputDocWin::ChannelWindow::~ChannelWindow() = default;

// The owner is looked up from the parent at each event instead of being stored. A parent of
// another type gives null, and the forwarding methods then drop the event.
MultipleOutputDocWin* MultipleOutputDocWin::ChannelWindow::Owner() const
{
    return dynamic_cast<MultipleOutputDocWin*>(GetParent());
}

void MultipleOutputDocWin::ChannelWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    if (MultipleOutputDocWin* owner = Owner())
        owner->DoMouseDown(this, int32_t(m_channelIndex), event);
}

void MultipleOutputDocWin::ChannelWindow::MouseButtonUp(const SV::MouseEvent& event)
{
    if (MultipleOutputDocWin* owner = Owner()) {
        // The button release is finished before the channel is activated, so the mouse tool
        // completes its action with the channel that was active when the button went up.
        owner->DoMouseUp(this, int32_t(m_channelIndex), event);
        owner->DoActivate(this);
    }
}

void MultipleOutputDocWin::ChannelWindow::MouseMove(const SV::MouseEvent& event)
{
    if (MultipleOutputDocWin* owner = Owner())
        owner->DoMouseMove(this, int32_t(m_channelIndex), event);
}

void MultipleOutputDocWin::ChannelWindow::MouseWheel(const SV::WheelEvent& event)
{
    if (MultipleOutputDocWin* owner = Owner()) owner->MouseWheel(event);
}

void MultipleOutputDocWin::ChannelWindow::KeyInput(const SV::KeyEvent& event)
{
    if (MultipleOutputDocWin* owner = Owner()) owner->KeyInput(event);
}

void MultipleOutputDocWin::ChannelWindow::Paint(const SRect& rect)
{
    if (MultipleOutputDocWin* owner = Owner()) owner->DoPaint(this, rect);
}

// ---- MultipleOutputDocWin ----

MultipleOutputDocWin::MultipleOutputDocWin(OutputDoc* document, XData& data, const SV::String& name)
    : OutputDocWindow(document, data, name)
{
}

MultipleOutputDocWin::~MultipleOutputDocWin()
{
    // The channel windows go before the window they stand in.
    m_channelWindows.clear();
}

// Both 1 x 1, the initial value, and 0 x 0 count as the single picture. A grid of 2 x 1 or 1 x 3
// is tiled.
bool MultipleOutputDocWin::IsTiled() const
{
    const bool one = m_tiles.Width() == 1 && m_tiles.Height() == 1;
    const bool none = m_tiles.Width() == 0 && m_tiles.Height() == 0;
    return !one && !none;
}

// The index is a position in m_channelWindows and is checked before use, so -1 or an index past
// the end gives false.
bool MultipleOutputDocWin::IsChannelWindow(long index, SV::Window* window) const
{
    return index >= 0 && size_t(index) < m_channelWindows.size() &&
           m_channelWindows[size_t(index)].get() == window;
}

// Null when no interface is set or when it is not a multi-channel one; callers test for this. The
// pointer shares no ownership and holds only while the base class keeps the interface.
MultiDIBViewInterface* MultipleOutputDocWin::getOutputInterface() const
{
    return dynamic_cast<MultiDIBViewInterface*>(GetOutputInterface().get());
}

void MultipleOutputDocWin::MouseMove(const SV::MouseEvent& event)
{
    // In tiled mode the window's own mouse events, those over the gaps and margins, are ignored:
    // they belong to no channel.
    if (!IsTiled()) DoMouseMove(this, -1, event);
}

void MultipleOutputDocWin::MouseButtonDown(const SV::MouseEvent& event)
{
    if (!IsTiled()) DoMouseDown(this, -1, event);
}

void MultipleOutputDocWin::MouseButtonUp(const SV::MouseEvent& event)
{
    if (!IsTiled()) DoMouseUp(this, -1, event);
}

void MultipleOutputDocWin::Paint(const SRect& rect)
{
    if (!getOutputInterface()) return;
    if (!IsTiled()) {
        if (GetOutputViewMap()) GetOutputViewMap()->Draw();
        // DoPaint points the view's mouse window at a tile, so the single picture has to claim it
        // back before it paints.
        if (OutputView* view = GetOutputView()) view->SetMouseWindow(this);
        OutputDocWindow::Paint(rect);
        return;
    }
    if (GetOutputViewMap()) GetOutputViewMap()->Draw();
    // The tiles paint themselves through their own Paint, so only the grey ground around them is
    // filled here. The null pen keeps a border from being drawn around the rectangle, and the
    // former pen and brush are put back afterwards.
    const SV::Brush brush = ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
    const SV::Pen pen = ChangePen(SV::Pen(SV::PEN_NULL));
    DrawRect(rect);
    ChangePen(pen);
    ChangeFillInBrush(brush);
}

void MultipleOutputDocWin::Resize()
{
    if (!IsTiled() || !getOutputInterface()) {
        OutputDocWindow::Resize();
        return;
    }
    // The scroller gets the grid and the gap before ResizeScroller works out the visible data from
    // it. The base class does the same with a 1 x 1 grid and no gap.
    GetScroller().Resize(m_tiles, m_tileGap);
    if (GetOutputViewMap()) GetOutputViewMap()->Resize();
    ResizeScroller();
}

void MultipleOutputDocWin::InvalidateDocWin()
{
    if (IsTiled() && getOutputInterface())
        for (const auto& w : m_channelWindows)
            if (w) w->Invalidate();
    InvalidateForeground();
}

void MultipleOutputDocWin::InvalidateDocWinRaw(const std::vector<LRect>& raw)
{
    // The raw rectangles are not mapped into the separate tiles; in tiled mode every tile is
    // repainted whole.
    if (IsTiled() && getOutputInterface()) {
        InvalidateDocWin();
        return;
    }
    InvalidateRaw(raw, false);
}

void MultipleOutputDocWin::UpdateDocWin()
{
    if (!IsTiled() || !getOutputInterface()) {
        Update();
        return;
    }
    for (const auto& w : m_channelWindows)
        if (w) w->Update();
}

void MultipleOutputDocWin::PaintOverlays()
{
    MultiDIBViewInterface* iface = getOutputInterface();
    if (!iface) return;
    if (!IsTiled()) {
        iface->PaintOverlays(this, -1);
        return;
    }
    for (const auto& w : m_channelWindows)
        if (w) iface->PaintOverlays(w.get(), int32_t(w->GetChannelIndex()));
}

void MultipleOutputDocWin::InvalidateChannelWindow(long index)
{
    if (!getOutputInterface()) return;
    if (!IsTiled()) {
        InvalidateForeground();
        return;
    }
    // A valid index repaints that one tile, or nothing if its slot is empty. An index outside the
    // vector, such as -1, repaints all tiles.
    if (index >= 0 && size_t(index) < m_channelWindows.size()) {
        if (m_channelWindows[size_t(index)]) m_channelWindows[size_t(index)]->Invalidate();
        return;
    }
    for (const auto& w : m_channelWindows)
        if (w) w->Invalidate();
}

void MultipleOutputDocWin::DoPaint(ChannelWindow* window, const SRect& rect)
{
    MultiDIBViewInterface* iface = getOutputInterface();
    if (!iface || !window) return;
    const int32_t channel = int32_t(window->GetChannelIndex());
    iface->PaintChannel(channel, window, rect);
    // The editor draws through the one output shared by all channels. It is turned to this tile
    // and channel for the drawing only, and the former device and channel are restored so that
    // later conversions and drawings do not land in this tile.
    if (XEditor* editor = GetXEditor()) {
        XOutput& output = iface->GetOutput();
        SV::OutputDevice* device = output.GetOutputDevice();
        const int32_t previousChannel = output.GetChannel();
        if (OutputView* view = GetOutputView()) view->SetMouseWindow(window);
        output.SetOutputDevice(window);
        output.SetChannel(channel);
        editor->Draw(rect);
        output.SetOutputDevice(device);
        output.SetChannel(previousChannel);
    }
}

void MultipleOutputDocWin::DoActivate(ChannelWindow* window)
{
    if (MultiDIBViewInterface* iface = getOutputInterface())
        if (window) iface->ActivateChannel(window, int32_t(window->GetChannelIndex()));
}

// Fills the grid row by row with the visible windows. Hidden or empty entries are skipped without
// using up a cell, so the shown channels stand without holes. Visible windows beyond rows times
// columns are not moved.
void MultipleOutputDocWin::ResizeChannelWindows()
{
    XScroller& scroller = GetScroller();
    const SSize out = GetOutputSizePixel();
    const int32_t ow = out.Width() - scroller.GetScrollWidthPixel();
    const int32_t oh = out.Height() - scroller.GetScrollHeightPixel();
    SSize tile = scroller.GetOutputSizePixel();
    int32_t px = 0, py = 0;
    const int32_t columns = m_tiles.Width(), rows = m_tiles.Height();
    // An axis that does not scroll takes the visible size as tile size and centres the grid. With
    // 620 pixels, 3 columns of 180 and a gap of 10, px is (620 - 20 - 540) / 2 = 30, and the
    // columns start at 30, 220 and 410. A scrolling axis keeps the offset 0 and the scroller's
    // full tile size.
    if (scroller.GetHScrollBar().GetVisibleSize() >= kNotScrolling) {
        tile.Width() = scroller.GetVisibleSizePixel().Width();
        px = (ow - m_tileGap.Width() * (columns - 1) - columns * tile.Width()) / 2;
    }
    if (scroller.GetVScrollBar().GetVisibleSize() >= kNotScrolling) {
        tile.Height() = scroller.GetVisibleSizePixel().Height();
        py = (oh - m_tileGap.Height() * (rows - 1) - rows * tile.Height()) / 2;
    }
    auto next = m_channelWindows.begin();
    for (int32_t row = 0; row < rows && next != m_channelWindows.end(); ++row)
        for (int32_t column = 0; column < columns && next != m_channelWindows.end(); ++column) {
            while (next != m_channelWindows.end() && !(*next && (*next)->IsVisible()))
                ++next;
            if (next == m_channelWindows.end()) break;
            const SPoint at(short(px + column * (tile.Width() + m_tileGap.Width())),
                            short(py + row * (tile.Height() + m_tileGap.Height())));
            (*next)->SetPosSizePixel(at, tile);
            ++next;
        }
    InvalidateDocWin();
}
