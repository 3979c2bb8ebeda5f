/*
 * Edits the points of a line overlay's lane by mouse and keyboard. Pointer positions arrive in
 * device pixels and are tested there against the handles, while changes to the working copy m_work
 * are made in raw image coordinates. Inserting, removing, stretching and changing the width share
 * one sequence: Hide, change, InitBounds, Show, Notify. Handle indexes serve as point indexes, so
 * the handles have to be rebuilt before a hit test that leads to an edit.
 */
#include "overlay/editors/line_overlay_editor.h"

#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "overlay/core/overlay_local.h"
#include "overlay/editors/drag_action.h"
#include "overlay/lanes/line_overlay.h"
#include "platform/sv/events.h"
#include "platform/sv/pointer.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

using DRect = T_RECTANGLE<short>;
using LRect = T_RECTANGLE<int32_t>;

// Lane flag that makes GetDragAction hold a dragged end on the lane's direction, until SaveData
// clears it.
constexpr int32_t kCreatedByDrag = 0x20;

using ovrlocal::PointSquare;

// Whether the segment a-b meets the rectangle (Liang-Barsky clipping).
bool SegmentMeets(const T_POINT<short>& a, const T_POINT<short>& b, const DRect& r)
{
    // t0 to t1 is the part of the segment still inside the sides tested so far. For (0, 0) to (10,
    // 0) and a rectangle from x 4 to 6 around y 0, the left side raises t0 to 0.4 and the right
    // side lowers t1 to 0.6, so they meet.
    double t0 = 0, t1 = 1;
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.X()) - r.Left(), double(r.Right()) - a.X(),
                         double(a.Y()) - r.Top(), double(r.Bottom()) - a.Y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside, or the side sets no
        // limit. Equal end points take this path for all four sides, which leaves a plain
        // point-in-rectangle test.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

const LineLaneRegion& EmptyLane()
{
    static const LineLaneRegion lane;
    return lane;
}

} // namespace

LineOverlayEditor::LineOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x0111, true);
}

LineOverlayEditor::~LineOverlayEditor() = default;

const LineLaneRegion& LineOverlayEditor::GetLineLaneRegion() const
{
    if (auto* line = dynamic_cast<const LineOverlayData*>(m_work.get()))
        return line->GetLineLaneRegion();
    return EmptyLane();
}

LineLaneRegion& LineOverlayEditor::GetLineLaneRegion()
{
    if (auto* line = dynamic_cast<LineOverlayData*>(m_work.get())) return line->GetLineLaneRegion();
    static LineLaneRegion none;
    // Reset on each call so that nothing a caller wrote into the stand-by lane shows up in the
    // next one. Such writes never reach an overlay.
    none = LineLaneRegion();
    return none;
}

bool LineOverlayEditor::Start(const EventLink& link, OvrEditMode mode)
{
    if (!XEditorWithHandles::Start(link, mode)) return false;
    const bool shown = m_shown;
    // Hidden before the mode and handles change and shown again afterwards, so the display matches
    // the new handles. The requested mode only reaches the base class; this editor then works in
    // its own.
    if (shown) Hide();
    m_mode = OVREDIT_EDGES;
    SetupHandles();
    if (shown) Show();
    return true;
}

void LineOverlayEditor::ClipRect(const LineLaneRegion* lane, unsigned int edge,
                                 T_POINT<int32_t>& point, LRect& clip)
{
    if (!lane) return;
    if (edge < lane->size()) {
        point = lane->Pt(edge);
        // The clip shrinks to a line: type 7 keeps the point's y, type 6 its x.
        if (lane->Is(7)) clip.Top() = clip.Bottom() = point.Y();
        if (lane->Is(6)) clip.Left() = clip.Right() = point.X();
        return;
    }
    // The whole lane: its bounding rectangle stays inside the clip.
    const LRect r = lane->UnionRect();
    // Each side moves by the distance between the grabbed point and the lane's matching side. With
    // a clip from 0 to 100, the point at x 30 and the lane from 20 to 50, the pointer may go from
    // 10 to 80, which puts the lane's ends exactly at 0 and 100.
    clip.Left() += point.X() - r.Left();
    clip.Right() += point.X() - r.Right();
    clip.Top() += point.Y() - r.Top();
    clip.Bottom() += point.Y() - r.Bottom();
}

DragAction* LineOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_CREATE_DRAG && m_mode != OVREDIT_EDGES)
        return XEditorWithHandles::GetDragAction(point);
    const LineLaneRegion& lane = GetLineLaneRegion();
    const int h = GetHandleIndex(point);
    T_POINT<int32_t> raw = m_output->toRaw(point);
    LRect clip = m_output->GetRawDataRect();
    // No handle becomes the largest unsigned value, which is never a valid index, so ClipRect
    // takes its whole-lane branch.
    ClipRect(&lane, h >= 0 ? unsigned(h) : unsigned(-1), raw, clip);
    DragAction* action = nullptr;
    if (h < 0) {
        action = XOverlayEditor::GetDragAction(point);
    } else if (lane.HasAllFlags(kCreatedByDrag)) {
        // A lane being drawn keeps its direction from the other end.
        const uint32_t other = h == 0 ? 1 : 0;
        const DPoint a(GetEdge(other));
        const DPoint b = a + lane.GetDirection();
        action = new MoveEdgeAlongLineAction(*this, GetEdge(uint32_t(h)), h, a, b);
    } else {
        action = new MoveEdgeAction(*this, GetEdge(uint32_t(h)), h);
    }
    if (action && !clip.IsEmpty()) {
        DRect d = m_output->toDevice(clip);
        // The mapping to device pixels can reverse an axis, so the sides are put in order again.
        d.Justify();
        action->SetClipRect(d);
    }
    return action;
}

SV::String LineOverlayEditor::GetHint() const
{
    const LineLaneRegion& lane = GetLineLaneRegion();
    if (lane.Is(7) || lane.Is(6))
        return SV::String("Return ends the editing, Escape cancels it; a double click stretches "
                          "the lane to the image's edges.");
    return SV::String("Return ends the editing, Escape cancels it; a double click adds a point.");
}

void LineOverlayEditor::LeftDown(XMouse* mouse)
{
    // The base handler receives the same click afterwards in either case, so it works on the lane
    // as already edited.
    if (m_mode == OVREDIT_EDGES && mouse->GetClicks() >= 2) {
        const LineLaneRegion& lane = GetLineLaneRegion();
        if (!lane.Is(7) && !lane.Is(6)) {
            InsertPointAt(mouse->GetPoint());
        } else if (m_work) {
            Hide();
            m_work->ExpandToEdge(m_output->GetRawDataRect());
            InitBounds();
            Show();
            Notify(m_work, OVREVT_OVERLAY, 0);
        }
    }
    XEditorWithHandles::LeftDown(mouse);
}

bool LineOverlayEditor::KeyInput(const SV::KeyEvent& event)
{
    // Not during a drag: an edge drag holds a point index, which an insertion or removal would
    // make refer to another point. Both keys count as handled even when nothing lies under the
    // pointer.
    if (m_mode == OVREDIT_EDGES && !m_drag) {
        const uint16_t code = event.GetKeyCode().GetFullCode() & 0xFFF;
        if (code == OVRKEY_INSERT) {
            InsertPointAt(GetPointerDevicePos());
            return true;
        }
        if (code == OVRKEY_DELETE) {
            RemovePointAt(GetPointerDevicePos());
            return true;
        }
    }
    return XEditorWithHandles::KeyInput(event);
}

bool LineOverlayEditor::InsertPointAt(const T_POINT<short>& point)
{
    if (!m_work) return false;
    SetupHandles();
    const DRect square = PointSquare(point);
    const size_t n = m_handles.size();
    // The first segment hit wins. The modulo also tests the stretch from the last point back to
    // the first; with three points, a hit there (i = 2) inserts at index 3, which appends the
    // point.
    for (size_t i = 0; i < n; ++i) {
        if (!SegmentMeets(m_handles[i], m_handles[(i + 1) % n], square)) continue;
        Hide();
        m_work->InsertEdge(uint32_t(i + 1), m_output->toRaw(point));
        InitBounds();
        Show();
        Notify(m_work, OVREVT_OVERLAY, 0);
        return true;
    }
    return false;
}

void LineOverlayEditor::RemovePointAt(const T_POINT<short>& point)
{
    if (!m_work) return;
    SetupHandles();
    const int h = GetHandleIndex(point);
    // Away from any handle nothing is redrawn and no event goes out.
    if (h < 0) return;
    Hide();
    m_work->RemoveEdge(uint32_t(h));
    InitBounds();
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
}

void LineOverlayEditor::SetLineWidth(double width)
{
    auto* line = dynamic_cast<LineOverlayData*>(m_work.get());
    if (!line) return;
    // Hide comes first, while the old width still applies. The overlay's own bounds are renewed
    // before InitBounds sets up the editor's. Overlays that aren't line overlays are left alone.
    Hide();
    line->SetWidth(width);
    line->recalcBounds();
    InitBounds();
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
}

void LineOverlayEditor::CleanupEdges()
{
    if (!m_work) return;
    // Points at the end that repeat the first one.
    while (m_work->GetEdgeCount() > 1 &&
           m_work->GetEdge(m_work->GetEdgeCount() - 1) == m_work->GetEdge(0)) {
        const uint32_t before = m_work->GetEdgeCount();
        m_work->RemoveEdge(before - 1);
        if (m_work->GetEdgeCount() == before) break; // the lane keeps two points
    }
    // Then every point equal to the one kept before it.
    uint32_t kept = 0;
    // After a removal i stays, because the next point has moved into its place. A, A, B, A loses
    // its last A in the loop above and its second A here, leaving A, B. An unchanged count means
    // the removal was refused, and the break prevents an endless loop.
    for (uint32_t i = 1; i < m_work->GetEdgeCount();) {
        if (m_work->GetEdge(i) == m_work->GetEdge(kept)) {
            const uint32_t before = m_work->GetEdgeCount();
            m_work->RemoveEdge(i);
            if (m_work->GetEdgeCount() == before) break;
        } else {
            kept = i++;
        }
    }
    InitBounds();
}

bool LineOverlayEditor::SaveData()
{
    // The lane is no longer one being drawn.
    if (dynamic_cast<LineOverlayData*>(m_work.get()))
        GetLineLaneRegion().ClearFlags(kCreatedByDrag);
    return XEditorWithHandles::SaveData();
}

void LineOverlayEditor::SetPointer(XMouse* mouse)
{
    // Without a mouse event the document window and the current pointer position are used.
    SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
    if (!window) return;
    const T_POINT<short> p = mouse ? mouse->GetPoint() : GetPointerDevicePos();
    const SV::T_SIZE<int32_t> t = m_output->toRaw(SV::T_SIZE<short>(5, 5));
    // Converted sizes can be negative when the output turns or mirrors the image; a tolerance must
    // not be.
    const SV::T_SIZE<int32_t> tolerance(std::abs(t.Width()), std::abs(t.Height()));
    const LineLaneRegion& lane = GetLineLaneRegion();
    // The low 16 bits of -65536 are 0, so an empty lane ends up with the default pointer below.
    const int32_t hit = lane.size() ? lane.Check(m_output->toRaw(p), tolerance) : -65536;
    const int32_t code = hit & 0xFFFF;
    if (code == 9) {
        // A quarter turn of the display swaps the axes: a vertical lane (type 6) then runs across
        // the screen and needs the horizontal pointer. A value of 2 or 6 counts as such a turn, 0
        // or 4 does not.
        const bool quarter = ((m_output->GetRotOp() / 2) & 1) != 0;
        XPOINTER kind = XPOINTER_CROSS;
        if (lane.GetType() == 6) kind = quarter ? XPOINTER_H_SIZE : XPOINTER_V_SIZE;
        if (lane.GetType() == 7) kind = quarter ? XPOINTER_V_SIZE : XPOINTER_H_SIZE;
        window->SetPointer(XPointer::GetPointer(kind));
    } else if (code == 10) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_SIZE));
    } else {
        window->SetPointer(SV::Pointer());
    }
}
