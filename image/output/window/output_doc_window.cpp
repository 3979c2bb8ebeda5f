/*
 * Ties an output view, its interface, the scroller and the small image map to one document window.
 * SetOutputView connects them, sizes and places the window and sets the first zoom; ReleaseView
 * and the destructor undo the links that still point here. Resizing goes through ResizeScroller,
 * which tries to keep the same data under the same screen pixels. Mouse events pass through the
 * DoMouse methods to the shared mouse tool, and a drag that leaves the picture scrolls it, first
 * at once and then by a timer that replays the last event.
 */
#include "image/output/window/output_doc_window.h"
#include "image/output/centre_of.h"

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/window/x_editor.h"
#include "gui/gdi_util.h"
#include "image/bitmap/output_view.h"
#include "image/output/map/output_view_map.h"
#include "image/output/window/output_doc.h"
#include "image/output/window/output_win_data.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cstdlib>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// The window size used when the MDI client area offers too little.
constexpr short MIN_CHILD_SIDE = 50;
// Also stands in for a missing application window, whose size then remains 0 x 0.
constexpr SSize FALLBACK_SIZE(800, 600);
// The zoom menu ends below this scale (its last entry is 64:1).
constexpr int32_t ZOOM_MENU_LIMIT = 128;
// The smallest offered scale brings the smaller image side below this.
constexpr int32_t ZOOM_MENU_SIDE = 64;

using ImageOutput::CentreOf;

LRect EmptyRect()
{
    return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
}

} // namespace

// One event is shared by all image windows. DoMouseMove stores it during a drag and AutoScrollHdl
// replays it.
SV::MouseEvent OutputDocWindow::s_lastEvent;

OutputDocWindow::OutputDocWindow(OutputDoc* document, XData& data)
    : XDocWin(document, data), m_scroller(this)
{
    Construct();
}

OutputDocWindow::OutputDocWindow(OutputDoc* document, XData& data, const SV::String& name)
    : XDocWin(document, data, name), m_scroller(this)
{
    Construct();
}

// The common part of both constructors. The map is a plain pointer owned by this window and
// deleted in the destructor; it works on m_scroller, which the constructors have already set up.
void OutputDocWindow::Construct()
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
    SetMouseId(MOUSE_MARK);
    m_viewMap = new OutputViewMap(this, &m_scroller);
    m_autoScrollTimer.SetTimeout(AUTO_SCROLL_TIMEOUT);
    m_autoScrollTimer.SetTimeoutHdl(LINK(this, OutputDocWindow, AutoScrollHdl));
}

OutputDocWindow::~OutputDocWindow()
{
    // The timer stops first, because its handler uses the scroller and the mouse. The interface
    // and the view are then detached while the window still exists, and the map is deleted before
    // the scroller member it points to is destroyed.
    m_autoScrollTimer.Stop();
    if (m_outputInterface && m_outputInterface->GetWindow() == this)
        m_outputInterface->SetWindow(nullptr, nullptr);
    ReleaseView();
    delete m_viewMap;
    m_viewMap = nullptr;
    m_outputInterface.reset();
}

OutputDoc* OutputDocWindow::GetOutputDoc() const
{
    return dynamic_cast<OutputDoc*>(GetXDoc());
}

SRect OutputDocWindow::GetOutputArea() const
{
    const SSize out = m_scroller.GetOutputSizePixel();
    return SRect(SPoint(0, 0), out);
}

// Turns raw data rectangles into device rectangles and invalidates only those. Without an
// interface there is no conversion, so the whole window is repainted.
void OutputDocWindow::InvalidateRaw(const std::vector<LRect>& raw, bool erase)
{
    if (!m_outputInterface) {
        if (erase)
            Invalidate();
        else
            InvalidateForeground();
        return;
    }
    const XOutput& output = m_outputInterface->GetOutput();
    const LRect work = output.GetRawWorkRect();
    const SRect area = GetOutputArea();
    // Device pixels a pen's stroke or a rounding reaches beyond the bound.
    constexpr short kReach = 8;
    // The copy is needed because Justify changes the rectangle. Parts outside the visible work
    // area are cut off before the conversion, and a rectangle with nothing left is skipped.
    for (LRect r : raw) {
        r.Justify();
        const LRect shown = r.GetIntersection(work);
        if (shown.IsEmpty()) continue;
        SRect d = output.toDevice(shown);
        d.Justify();
        // A device rectangle from 10 to 20 grows to 2 to 28 and is then cut to the output area, so
        // the margin does not reach the scroll bars.
        d = SRect(short(d.Left() - kReach), short(d.Top() - kReach), short(d.Right() + kReach),
                  short(d.Bottom() + kReach))
                .GetIntersection(area);
        if (d.IsEmpty()) continue;
        if (erase)
            Invalidate(d);
        else
            InvalidateForeground(d);
    }
}

// ---------------------------------------------------------------- view

void OutputDocWindow::SetOutputInterface(const std::shared_ptr<OutputViewInterface>& interface)
{
    // The old interface is detached only if it still belongs to this window; another window may
    // have taken it over, and its link must stay.
    if (m_outputInterface && m_outputInterface != interface &&
        m_outputInterface->GetWindow() == this)
        m_outputInterface->SetWindow(nullptr, nullptr);
    m_outputInterface = interface;
    if (m_outputInterface) m_outputInterface->SetWindow(this, &m_scroller);
}

void OutputDocWindow::ReleaseView()
{
    // A view that outlives its window must not point at it.
    if (!m_outputView) return;
    // Each link is cut only if it still leads to this window, since the view may already be shown
    // in another one.
    if (m_outputView->GetMouseWindow() == this) m_outputView->SetMouseWindow(nullptr);
    if (m_outputView->GetOutput().GetOutputDevice() == this) m_outputView->SetOutput(nullptr);
}

// Makes view the shown one, or clears the window with null. The former view is released but not
// deleted. The sizing and placing below run in both cases.
void OutputDocWindow::SetOutputView(OutputView* view)
{
    if (view != m_outputView) ReleaseView();
    m_outputView = view;
    if (view) {
        SetOutputInterface(view->GetOutputInterface());
        view->SetOutput(this);
        if (m_viewMap) m_viewMap->SetOutputView(view);
    } else {
        SetOutputInterface(nullptr);
        m_scroller.SetScrollHdl(SV::Link());
        m_scroller.SetScaleHdl(SV::Link());
        if (m_viewMap) m_viewMap->SetOutputView(nullptr);
    }

    SSize maxSize(0, 0);
    if (auto* main = dynamic_cast<XAppWin*>(GetParent()))
        maxSize = main->GetMaxChildSize();
    else if (XApp* app = XApp::Get())
        if (XAppWin* appWin = app->GetAppWin()) maxSize = appWin->GetMaxChildSize();
    // The same corrected size serves as window size and as the limit for the position below. A
    // client area of 40 x 700 gives 800 x 600, since one side is under 50.
    maxSize = OpeningSize(maxSize);
    SetSizePixel(maxSize);

    // The zoom comes after the window has its opening size, because fitting works on that size.
    // The size is read again below, as fitting may have changed it.
    if (m_outputInterface) {
        m_outputInterface->ZoomAll();
        m_outputInterface->FitWindow();
        ChangeEdit(XEditAction(), LINK(this, OutputDocWindow, EditCopyContent), SV::Link());
    } else {
        ChangeEdit(XEditAction(), SV::Link(), SV::Link());
        ChangeKey(XKeyAction());
    }

    OutputDoc* document = GetOutputDoc();
    SPoint pos = document ? document->GetMDIPosPixel() : SPoint(0, 0);
    const SSize size = GetSizePixel();
    // The position stored by the previous window is kept only if this window fits there
    // completely; otherwise it opens at the top left corner.
    if (int32_t(pos.X()) + size.Width() > maxSize.Width() ||
        int32_t(pos.Y()) + size.Height() > maxSize.Height())
        pos = SPoint(0, 0);
    SetPosPixel(pos);

    // The caption's height: the window's height less the frame (half the
    // width difference) and the output area.
    const SSize out = GetOutputSizePixel();
    // With a window of 800 x 600 and an output area of 792 x 570 this is 600 - 4 - 570 = 26. The
    // document's next window is then offered a place 26 pixels further right and down, which
    // leaves this caption visible.
    const int32_t caption = size.Height() - (size.Width() - out.Width()) / 2 - out.Height();
    if (document)
        document->SetMDIPosPixel(SPoint(short(pos.X() + caption), short(pos.Y() + caption)));
}

SSize OutputDocWindow::OpeningSize(const SSize& maxChildSize)
{
    if (maxChildSize.Width() < MIN_CHILD_SIDE || maxChildSize.Height() < MIN_CHILD_SIDE)
        return FALLBACK_SIZE;
    return maxChildSize;
}

void OutputDocWindow::ZoomAll()
{
    if (m_outputInterface) m_outputInterface->ZoomAll();
}

void OutputDocWindow::FitWindow()
{
    if (m_outputInterface) m_outputInterface->FitWindow();
}

// ---------------------------------------------------------------- geometry

void OutputDocWindow::ResizeScroller()
{
    // The area is taken in screen coordinates, so that moving the left or top edge can be told
    // apart from moving the right or bottom one.
    const SRect now(OutputToScreenPixel(SPoint(0, 0)), m_scroller.GetOutputSizePixel());
    if (m_outputInterface) {
        const SRect common = now.GetIntersection(m_lastOutputRect);
        XOutput& output = m_outputInterface->GetOutput();
        // The data are held in place only if one area contains the other, as when a single edge or
        // corner is dragged. If the window was moved and resized at once, or no valid former area
        // exists, the view is centred on the middle of the data instead.
        if (m_lastOutputRectValid && !now.IsEmpty() && !m_lastOutputRect.IsEmpty() &&
            !common.IsEmpty() && (common == now || common == m_lastOutputRect)) {
            // Window pixels of the old output area that now lie under the new
            // one's origin: the same data goes under the same screen pixels.
            const SPoint d(short(now.Left() - m_lastOutputRect.Left()),
                           short(now.Top() - m_lastOutputRect.Top()));
            // If the left edge moves from 100 to 120, d.X() is 20: the old pixel 20 becomes the
            // new pixel 0, and the data shown there become the left border.
            const LRect raw = output.toRaw(SRect(d, now.GetSize()));
            m_outputInterface->resizeScroller(LPoint(0, 0), raw);
        } else {
            m_outputInterface->resizeScroller(CentreOf(output.GetRawDataRect()), EmptyRect());
        }
    }
    m_lastOutputRect = now;
    // The area of a maximized or minimized window is not used as a reference, so the first resize
    // after restoring it centres the picture.
    m_lastOutputRectValid = !IsMaximized() && !IsMinimized();
    if (m_viewMap) m_viewMap->Invalidate();
}

void OutputDocWindow::Resize()
{
    XDocWin::Resize();
    m_scroller.Resize(SSize(1, 1), SSize(0, 0));
    if (m_viewMap) m_viewMap->Resize();
    // In these states the former area is dropped before ResizeScroller compares with it, which
    // leads to the centred case.
    if (!IsVisible() || !IsEnabled() || IsMaximized() || IsMinimized())
        m_lastOutputRectValid = false;
    ResizeScroller();
}

// ---------------------------------------------------------------- painting

void OutputDocWindow::Paint(const SRect& rect)
{
    if (!m_outputInterface) return;
    m_outputInterface->Paint(this, rect);
    // Push and Pop enclose the clip region, so it also limits the map and the editor's drawing and
    // is gone for the next painting.
    Push();
    // The overlays over the part being painted only: the rest shows them
    // already.
    ChangeClipRegion(SV::Region(GetOutputArea().GetIntersection(rect)));
    if (XApp* app = XApp::Get())
        if (XData* data = GetXData())
            app->PaintOverlays(XId(), m_outputInterface->GetOutput(), *data);
    if (m_viewMap) m_viewMap->Draw();
    if (XEditor* editor = GetXEditor()) editor->Draw(rect);
    Pop();
}

// ---------------------------------------------------------------- keys

void OutputDocWindow::KeyInput(const SV::KeyEvent& event)
{
    if (!m_outputInterface) {
        XDocWin::KeyInput(event);
        return;
    }
    const char c = event.GetCharCode();
    if (c != '*' && c != '+' && c != '-') {
        XDocWin::KeyInput(event);
        return;
    }
    if (c == '*') {
        m_outputInterface->FitWindow();
    } else {
        const XOutput& output = m_outputInterface->GetOutput();
        const LPoint centre = CentreOf(output.RawToScroll(output.GetRawWorkRect()));
        // Plus doubles the scale and minus halves it, both around the centre of the visible part,
        // so the middle of the picture stays in view.
        m_scroller.ScaleBy(centre, c == '+' ? SV::Fraction(2, 1) : SV::Fraction(1, 2), true);
    }
    // What a plain window does with a key, without the document's handlers.
    SV::MDIWindow::KeyInput(event);
}

void OutputDocWindow::MouseWheel(const SV::WheelEvent& event)
{
    const SSize line = m_scroller.GetLineSize();
    const int32_t delta = event.GetDelta();
    // A delta of 120 scrolls one line back and -120 one line forward; with Shift the scrolling is
    // horizontal. Multiplying before dividing keeps partial steps: a delta of 30 with a line of 16
    // pixels gives -4.
    if (event.GetModifier() & SV::KEY_SHIFT)
        m_scroller.ScrollBy(LPoint(delta * line.Width() / -120, 0), true);
    else
        m_scroller.ScrollBy(LPoint(0, delta * line.Height() / -120), true);
}

// ---------------------------------------------------------------- zoom menu

void OutputDocWindow::ZoomMenuRange(int32_t side, uint16_t& firstId, uint16_t& count)
{
    side = std::max<int32_t>(0, side);
    // The halvings until the rounded side falls below 64.
    int k = 0;
    // A side of 1000 gives 500, 250, 125 and then 63, so k is 4 and the menu starts at 1:16. The
    // added half of the divisor rounds, and the 64 bit sum cannot overflow. The limit of 30 keeps
    // the later 32 bit shifts in range.
    while (k < 30 && (int64_t(side) + ((int64_t(1) << k) >> 1)) >> k >= ZOOM_MENU_SIDE)
        ++k;
    // Entries 1:2^k ... 64:1.
    int n = 0;
    // For k = 4 the exponents run from -4 to 6, which makes 11 entries. A side of 0 or less gives
    // k = 0 and the 7 entries from 1:1 to 64:1.
    for (int j = -k; j >= -30 && j < 31; ++j) {
        if (j >= 0 && (int64_t(1) << j) >= ZOOM_MENU_LIMIT) break;
        ++n;
    }
    firstId = uint16_t(ZOOM_ID_ONE - k);
    count = uint16_t(n);
}

// Leaves only the entry that would change the map's state: hide for a visible map, show for a
// hidden one. Without a window or map both go.
void OutputDocWindow::KeepMapItem(SV::Menu& menu, const OutputDocWindow* window)
{
    const OutputViewMap* map = window ? window->GetOutputViewMap() : nullptr;
    if (!map) {
        menu.RemoveItem(menu.GetItemPos(OutputDoc::CMD_SHOW_MAP));
        // The position is looked up only now, since removing the first entry may have shifted this
        // one.
        menu.RemoveItem(menu.GetItemPos(OutputDoc::CMD_HIDE_MAP));
    } else {
        menu.RemoveItem(
            menu.GetItemPos(map->IsVisible() ? OutputDoc::CMD_SHOW_MAP : OutputDoc::CMD_HIDE_MAP));
    }
}

bool OutputDocWindow::BackMouse(unsigned short mouseId, const SPoint& screenPoint)
{
    if (!m_outputView || mouseId != MOUSE_ZOOM) return false;
    const LRect& full = m_outputView->GetOutput().GetFullWorkRect();
    // The absolute values allow for axes that run backwards, whose width or height is negative.
    // The smaller side decides how far the menu zooms out.
    const int32_t side = std::min(std::abs(full.GetWidth()), std::abs(full.GetHeight()));
    uint16_t first = 0, count = 0;
    ZoomMenuRange(side, first, count);
    SV::PopupMenu menu;
    const SV::Fraction& current = m_outputView->GetZoomScale();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(first + i);
        // The id carries the scale as a power of two relative to ZOOM_ID_ONE: two below it is 1 :
        // 4, three above it is 8 : 1. ZoomMenuRange counts its ids in the same way, so the two
        // must change together.
        const int j = int(id) - int(ZOOM_ID_ONE);
        const int32_t num = j >= 0 ? int32_t(1) << j : 1;
        const int32_t den = j >= 0 ? 1 : int32_t(1) << -j;
        menu.InsertItem(id, SV::String(int(num)) + " : " + SV::String(int(den)));
        if (SV::Fraction(num, den) == current) menu.CheckItem(id, true);
    }
    if (XApp* app = XApp::Get()) app->SetMenuHdl(&menu);
    // Set after SetMenuHdl, so that a choice reaches the view's ZoomSelectHdl. The menu is a local
    // object, so the handlers are needed only while Execute runs.
    menu.ChangeSelectHdl(LINK(m_outputView, OutputView, ZoomSelectHdl));
    menu.Execute(nullptr, screenPoint);
    return true;
}

// ---------------------------------------------------------------- mouse

void OutputDocWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    DoMouseDown(this, -1, event);
}

void OutputDocWindow::MouseButtonUp(const SV::MouseEvent& event)
{
    DoMouseUp(this, -1, event);
}

void OutputDocWindow::MouseMove(const SV::MouseEvent& event)
{
    DoMouseMove(this, -1, event);
}

void OutputDocWindow::DoMouseDown(SV::Window* source, int32_t, const SV::MouseEvent& event)
{
    if (event.IsRight()) ToTop();
    SetKeyFocus();
    m_buttonDown = true;
    // The view learns which window the mouse is in, this one or a tile, before the mouse tool
    // handles the press.
    if (m_outputView) m_outputView->SetMouseWindow(source);
    GetMouse().DownTimer(source, event, GetXData());
}

void OutputDocWindow::DoMouseUp(SV::Window* source, int32_t, const SV::MouseEvent& event)
{
    m_buttonDown = false;
    m_autoScrollTimer.Stop();
    GetMouse().UpTimer(source, event, GetXData());
}

void OutputDocWindow::DoMouseMove(SV::Window* source, int32_t, const SV::MouseEvent& event)
{
    // A button released where this window did not see it leaves m_buttonDown set. A move without
    // any button shows this and ends the automatic scrolling.
    if (m_buttonDown && event.GetButtons() == 0) {
        m_buttonDown = false;
        m_autoScrollTimer.Stop();
    }
    if ((m_buttonDown || GetMouse().IsDragging()) && GetMouseId() != MOUSE_MOVE) {
        const SSize out = m_scroller.GetOutputSizePixel();
        // The outermost pixel on each side already counts as outside: in an area 100 wide the
        // inner part runs from 1 to 98, so 0 and 99 scroll. This lets a window at the screen's
        // edge scroll too, where the mouse cannot go further.
        const SRect inner(1, 1, short(out.Width() - 2), short(out.Height() - 2));
        const SPoint p = event.GetPosPixel();
        if (out.Width() < 3 || out.Height() < 3) {
            // No inside to leave: nothing scrolls.
            m_autoScrollTimer.Stop();
        } else if (inner.IsInside(p)) {
            m_autoScrollTimer.Stop();
        } else {
            // A coordinate outside the inner area on its axis scrolls one
            // line towards that side; the same rule on both axes.
            const SSize line = m_scroller.GetLineSize();
            const short dx = p.X() < inner.Left()    ? short(-line.Width())
                             : p.X() > inner.Right() ? line.Width()
                                                     : short(0);
            const short dy = p.Y() < inner.Top()      ? short(-line.Height())
                             : p.Y() > inner.Bottom() ? line.Height()
                                                      : short(0);
            m_autoScrollStep = SPoint(dx, dy);
            // Only the first move outside scrolls at once. While the timer is active, further
            // moves change the direction but add no scrolling, so the speed does not depend on how
            // much the mouse is shaken.
            if (!m_autoScrollTimer.IsActive()) {
                m_scroller.ScrollBy(LPoint(dx, dy), true);
                m_autoScrollTimer.Start();
            }
        }
        s_lastEvent = event;
    }
    SetMousePositionStatus(source, event.GetPosPixel());
    if (m_outputView) m_outputView->SetMouseWindow(source);
    GetMouse().MoveTimer(source, event, GetXData());
}

// Scrolls by the last step and repaints at once. The last event is then sent to the mouse tool
// again: the pointer has not moved, but other data now lie under it, and the drag has to follow
// them.
int32_t OutputDocWindow::AutoScrollHdl(SV::Timer*)
{
    m_scroller.ScrollBy(LPoint(m_autoScrollStep.X(), m_autoScrollStep.Y()), true);
    Update();
    XMouse& mouse = GetMouse();
    SV::Window* window = mouse.GetWindow() ? mouse.GetWindow() : this;
    mouse.Move(window, s_lastEvent, GetXData());
    return 0;
}

void OutputDocWindow::SetMousePositionStatus(SV::Window*, const SPoint&)
{
    if (XApp* app = XApp::Get()) {
        app->SetStatusItemText(STATUS_POSITION, SV::String());
        app->SetStatusItemText(STATUS_VALUE, SV::String());
    }
}

// ---------------------------------------------------------------- edit

int32_t OutputDocWindow::EditCopyContent(XEdit*)
{
    if (!m_outputView) return 0;
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Copying data to clipboard..."));
    SV::Application::Wait(true);
    // The picture is built before the clipboard is cleared, so the former content stays until the
    // new one is ready. The wait state and the status text are both taken back at the end.
    SV::GDIMetaFile meta = m_outputView->BuildMetaFile();
    SV::Clipboard::Clear();
    GdiUtil::WriteWMFToClipboard(meta);
    SV::Application::Wait(false);
    if (app) app->SetStatusText(SV::String());
    return 1;
}

// ---------------------------------------------------------------- state

SV::String OutputDocWindow::DefaultPosWindowString()
{
    return SV::String();
}

void OutputDocWindow::SetToDocWinData(XDocWinData* data) const
{
    // State of another type, or null, is ignored. Without a view, Save gets null for both the
    // output and the view.
    auto* state = dynamic_cast<OutputDocWinData*>(data);
    if (!state) return;
    state->Save(this, &m_scroller, m_outputView ? &m_outputView->GetOutput() : nullptr,
                m_outputView);
}

void OutputDocWindow::SetFromDocWinData(const XDocWinData* data)
{
    const auto* state = dynamic_cast<const OutputDocWinData*>(data);
    // Data that were never filled by Save are not applied, so the window keeps the size and zoom
    // it opened with.
    if (!state || !state->IsSaved()) return;
    state->Restore(this, &m_scroller, m_outputView ? &m_outputView->GetOutput() : nullptr,
                   m_outputView);
}
