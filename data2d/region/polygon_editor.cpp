/*
 * Turns presses, drags and keys into vertex changes on the working copy of a polygon or freehand
 * region. PolygonMouseLeft passes a press to the virtual LeftDown and then binds the pointer, so
 * that moves and the release come back through PolygonDragMouseUp to the virtual CreationRelease;
 * the freehand editor replaces just those two steps. m_mode decides whether an event belongs to a
 * creation or goes to the base editor, and m_placed is both the count of fixed points and the
 * index of the vertex that follows the mouse. InsertAt and RemoveAt do not redraw, so their
 * callers put them between Hide and Show.
 */
#include "data2d/region/polygon_editor.h"

#include "data2d/region/polygon_overlay.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "overlay/core/overlay_data.h"
#include "platform/sv/events.h"

#include <algorithm>
#include <cstdlib>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;
using DPt = T_POINT<short>;

namespace {

// Does the segment a-b meet the rectangle (inclusive)? Clipped against each
// side (Liang-Barsky).
bool SegmentMeetsRect(double ax, double ay, double bx, double by, double l, double t, double r,
                      double b)
{
    // [t0, t1] is the part of the segment still inside the sides handled so far. For (0,0)-(10,0)
    // and a rectangle from x 4 to 14, y -5 to 5, the left side raises t0 to 0.4, the right side
    // gives 1.4 and leaves t1 at 1, so the segment meets it.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - l, r - ax, ay - t, b - ay};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: there is no crossing to compute, and dividing would fail. A
        // negative q means wholly outside. A segment of zero length takes this branch four times
        // and so becomes a plain point test.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        // A negative p enters across this side and can only raise t0; a positive p leaves and can
        // only lower t1. Once they cross, nothing is left inside.
        if (p[i] < 0)
            t0 = std::max(t0, u);
        else
            t1 = std::min(t1, u);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------- PolygonEditor

PolygonEditor::PolygonEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(OVREDITOR_EDGES | OVREDITOR_ROTATE, true);
}

PolygonEditor::~PolygonEditor() = default;

PolygonOverlay* PolygonEditor::Work() const
{
    // Null when the working copy is not a polygon, so callers test the result before using it.
    return dynamic_cast<PolygonOverlay*>(GetWorkingCopy().get());
}

void PolygonEditor::NextEditMode()
{
    if (m_mode == OVREDIT_CREATE_DRAG) return;
    XScaleableEditor::NextEditMode();
}

// Compares in device pixels, so the catch area stays the same at every zoom. The differences are
// whole numbers, so both limits accept 5 and reject 6. Where handles overlap, the vertex with the
// highest index wins.
int32_t PolygonEditor::VertexAt(const DPt& device) const
{
    const PolygonOverlay* w = Work();
    if (!w) return -1;
    for (int32_t i = int32_t(w->GetEdgeCount()) - 1; i >= 0; --i) {
        const DPt v = m_output->toDevice(w->GetEdge(uint32_t(i)));
        const int dx = std::abs(v.X() - device.X()), dy = std::abs(v.Y() - device.Y());
        if (dx <= 5 && dy < 6) return i;
    }
    return -1;
}

bool PolygonEditor::InsertAt(const DPt& device)
{
    PolygonOverlay* w = Work();
    if (!w) return false;
    const uint32_t n = w->GetEdgeCount();
    for (uint32_t i = 0; i < n; ++i) {
        const DPt a = m_output->toDevice(w->GetEdge(i));
        // The modulo closes the outline: for the last side, i = n - 1, the second end is vertex 0.
        const DPt b = m_output->toDevice(w->GetEdge((i + 1) % n));
        if (SegmentMeetsRect(a.X(), a.Y(), b.X(), b.Y(), device.X() - 5.0, device.Y() - 5.0,
                             device.X() + 5.0, device.Y() + 5.0)) {
            const LPoint raw = m_output->toRaw(device);
            const uint32_t before = w->GetEdgeCount();
            // On the closing side i + 1 equals the vertex count, which InsertEdge takes as an
            // append. It returns nothing and refuses at the point limit, so the count before and
            // after tells whether a vertex was added.
            w->InsertEdge(i + 1, raw);
            InitBounds();
            return w->GetEdgeCount() > before;
        }
    }
    return false;
}

// RemoveEdge silently keeps a triangle, so success is read from the count here as well.
bool PolygonEditor::RemoveAt(const DPt& device)
{
    PolygonOverlay* w = Work();
    const int32_t i = VertexAt(device);
    if (!w || i < 0) return false;
    const uint32_t before = w->GetEdgeCount();
    w->RemoveEdge(uint32_t(i));
    InitBounds();
    return w->GetEdgeCount() < before;
}

bool PolygonEditor::KeyInput(const SV::KeyEvent& event)
{
    if (m_mode != OVREDIT_EDGES) return XScaleableEditor::KeyInput(event);
    const uint16_t code = event.GetKeyCode().GetCode();
    // The result of InsertAt is dropped: the method returns true even when no side was near the
    // pointer, and the key does not reach the base editor. Delete works the same way.
    if (code == OVRKEY_INSERT) {
        Hide();
        InsertAt(GetPointerDevicePos());
        Show();
        return true;
    }
    if (code == OVRKEY_DELETE) {
        Hide();
        RemoveAt(GetPointerDevicePos());
        Show();
        return true;
    }
    return XScaleableEditor::KeyInput(event);
}

void PolygonEditor::EndCreation()
{
    UnlinkCreation();
    // Each placed point starts the next one on the same spot, so a double click leaves a repeated
    // vertex. Presses at A, B and C give A, B, C, C; the double click at C brings this back to A,
    // B, C.
    if (PolygonOverlay* w = Work()) w->RemoveDuplicates();
    DeleteDragAction();
    InitBounds();
    m_mode = OVREDIT_EDGES;
    m_handlesVisible = true;
}

void PolygonEditor::UnlinkCreation()
{
    if (m_dragMouse) {
        m_dragMouse->UnlinkDraging();
        // Cleared so that PolygonMouseLeft can bind the pointer again; it binds only while this is
        // null.
        m_dragMouse = nullptr;
    }
    StateSet(OVRSTATE_DRAGGED, false);
}

LPoint PolygonEditor::PressedPoint(XMouse* mouse) const
{
    LPoint raw = m_output->toRaw(mouse->GetPoint());
    if (m_snapper) (void)m_snapper->Snap(raw);
    return raw;
}

DragAction* PolygonEditor::GetDragAction(const DPt& point)
{
    // During a creation LeftDown and PlaceNext make the actions themselves.
    if (m_mode == OVREDIT_CREATE_DRAG) return nullptr;
    if (m_mode == OVREDIT_EDGES) {
        // Vertices are tested before the base editor's handles, so a vertex wins where both lie
        // under the pointer.
        const int32_t v = VertexAt(point);
        if (v >= 0) return new MoveEdgeAction(*this, GetEdge(uint32_t(v)), v);
    }
    return XScaleableEditor::GetDragAction(point);
}

// Fixes vertex m_placed and lets the next one follow the mouse. With A placed and a press at B,
// vertex 1 goes to B, m_placed becomes 2, and SetEdge(2, B) appends the vertex that moves from now
// on.
void PolygonEditor::PlaceNext(const LPoint& raw)
{
    // The point under way stays where the pointer is; the next one starts there.
    if (m_drag && m_drag->WillMove(raw)) m_drag->drag(raw);
    DeleteDragAction();
    ++m_placed;
    SetEdge(uint32_t(m_placed), raw);
    // SetEdge ignores an append at the point limit, so an index not below the count shows that no
    // vertex was added. The count is then taken back to match the vertices that exist.
    if (Work() && uint32_t(m_placed) >= Work()->GetEdgeCount()) {
        // The polygon is full: no further point can follow the mouse.
        --m_placed;
        return;
    }
    m_drag = new MoveEdgeAction(*this, raw, m_placed);
    StateSet(OVRSTATE_DRAGGED, true);
}

void PolygonEditor::LeftDown(XMouse* mouse)
{
    // An insertion does not end the handling: the press still goes on to the base editor below.
    if (m_mode == OVREDIT_EDGES && mouse->GetClicks() >= 2) {
        Hide();
        const bool inserted = InsertAt(mouse->GetPoint());
        Show();
        if (inserted) Notify(m_work, OVREVT_OVERLAY, 0);
    }
    if (m_mode != OVREDIT_CREATE_DRAG) {
        XScaleableEditor::LeftDown(mouse);
        return;
    }
    Hide();
    // A fast second click right after the first press finds m_placed at 1 and is treated as an
    // ordinary press, so a double click cannot end a creation that has only its starting point.
    if (mouse->GetClicks() >= 2 && m_placed >= 2) {
        EndCreation();
    } else {
        const LPoint raw = PressedPoint(mouse);
        if (m_placed == 0) {
            // The shape is put at the pressed point: its point 0.
            MoveBy(raw - GetEdge(0));
            m_placed = 1;
            // Must follow MoveBy: SetEdge converts the image point with the current inverse
            // transform, so a later move would carry vertex 1 away from the pointer.
            SetEdge(1, raw);
            m_drag = new MoveEdgeAction(*this, raw, 1);
            StateSet(OVRSTATE_DRAGGED, true);
        } else {
            PlaceNext(raw);
        }
    }
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
}

int32_t PolygonEditor::PolygonMouseLeft(XMouse* mouse)
{
    // Outside a creation the base editor's handle logic takes the press.
    if (m_mode != OVREDIT_CREATE_DRAG) return WithHandlesOverlayMouseLeft(mouse);
    LeftDown(mouse);
    // The pointer stays bound from the first press to the end of the creation.
    if (m_drag && m_mode == OVREDIT_CREATE_DRAG && !m_dragMouse)
        BeginDrag(mouse, LINK(this, PolygonEditor, PolygonDragMouseUp));
    return 1;
}

void PolygonEditor::StartDown(XMouse* mouse)
{
    // Goes through PolygonMouseLeft, not straight to LeftDown, because the pointer is bound there.
    if (m_mode == OVREDIT_CREATE_DRAG)
        PolygonMouseLeft(mouse);
    else
        XScaleableEditor::StartDown(mouse);
}

// A release without movement changes nothing: the vertex goes on following the mouse until the
// next press.
bool PolygonEditor::CreationRelease(XMouse* mouse)
{
    // A release after dragging fixes the point: a drag draws a side.
    if (m_drag && m_drag->HasMoved()) {
        Hide();
        PlaceNext(m_output->toRaw(mouse->GetPoint()));
        Show();
        Notify(m_work, OVREVT_OVERLAY, 0);
    }
    return true;
}

int32_t PolygonEditor::PolygonDragMouseUp(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return WithHandlesDragMouseUp(mouse);
    // No member may be used after this call, since the freehand version can end the editor. That
    // is also why the mode is tested before it.
    CreationRelease(mouse);
    return 1;
}

int32_t PolygonEditor::PolygonDragMouseCancel(XMouse* mouse)
{
    // More than two fixed points are enough for an area, so the cancelled drag keeps the polygon;
    // with fewer, the base editor handles the cancel.
    if (m_mode == OVREDIT_CREATE_DRAG && m_placed > 2) {
        Hide();
        EndCreation();
        Show();
        Notify(m_work, OVREVT_OVERLAY, 0);
        return 1;
    }
    return DragMouseCancel(mouse);
}

void PolygonEditor::LinkMouse()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayMouse(XMouseAction(LINK(this, PolygonEditor, PolygonMouseLeft),
                                              LINK(this, XOverlayEditor, OverlayMouseRight),
                                              LINK(this, XOverlayEditor, OverlayMouseMove)));
}

void PolygonEditor::LinkDragMouse(XMouse* mouse)
{
    // Moves keep the base handler; release and cancel come here because they mean something else
    // during a creation.
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, PolygonEditor, PolygonDragMouseUp),
                       LINK(this, PolygonEditor, PolygonDragMouseCancel));
}

// ------------------------------------------------------------ FreeHandEditor

FreeHandEditor::FreeHandEditor(XOutput& output, const OverlayPtr& overlay)
    : PolygonEditor(output, overlay)
{
}

FreeHandEditor::~FreeHandEditor() = default;

void FreeHandEditor::LeftDown(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) {
        PolygonEditor::LeftDown(mouse);
        return;
    }
    if (m_drag) return; // one track per press
    const LPoint raw = PressedPoint(mouse);
    Hide();
    // Moved before the action is made, since its constructor sets vertex 1 through the new
    // transform.
    MoveBy(raw - GetEdge(0));
    m_placed = 1;
    m_drag = new FreeHandAction(*this, raw);
    StateSet(OVRSTATE_DRAGGED, true);
    Show();
}

bool FreeHandEditor::CreationRelease(XMouse*)
{
    // The pointer's links call into this editor, so they are dropped before End can destroy it.
    UnlinkCreation();
    Hide();
    DeleteDragAction();
    if (!EndTrack()) {
        End(false); // a click alone creates nothing; the editor is gone
        return false;
    }
    m_handlesVisible = true;
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
    return true;
}

// A click alone leaves vertices 0 and 1 on the same point; RemoveDuplicates reduces them to one
// and the result is false. The mode changes only on success.
bool FreeHandEditor::EndTrack()
{
    PolygonOverlay* w = Work();
    if (!w) return false;
    w->RemoveDuplicates();
    InitBounds();
    if (w->GetPolyPoints().size() > 1) {
        m_mode = OVREDIT_SCALE;
        return true;
    }
    return false;
}

// ------------------------------------------------------------ FreeHandAction

FreeHandAction::FreeHandAction(XOverlayEditor& editor, const LPoint& start)
    : DragAction(editor, start), m_current(start), m_anchor(start)
{
    // A new freehand shape has one point, so this appends the second.
    editor.SetEdge(1, start);
}

FreeHandAction::~FreeHandAction() = default;

void FreeHandAction::drag(const LPoint& p)
{
    const LPoint& c = m_current;
    const LPoint& a = m_anchor;
    // Widened to 64 bits before subtracting, so the products do not overflow 32 bits.
    const int64_t px = int64_t(p.X()) - a.X(), py = int64_t(p.Y()) - a.Y();
    const int64_t cx = int64_t(c.X()) - a.X(), cy = int64_t(c.Y()) - a.Y();
    // The cross product of the vectors from the anchor to the new and to the current point is 0
    // while the track runs straight. With anchor (0,0) and current (10,0), the point (20,0) gives
    // 0, while (10,5) gives -50 and counts as a bend.
    const bool bends = c != a && px * cy - py * cx != 0;
    // The sign tests catch a track that reverses past the anchor on the same line, where the cross
    // product stays 0: from (10,0) to (-5,0) the x product is -50.
    if (bends || px * cx < 0 || cy * py < 0) {
        ++m_index;
        m_anchor = c;
    }
    // c refers to m_current, so the vertex has to be written before m_current takes the new point.
    GetEditor().SetEdge(m_index, c);
    m_current = p;
    DragAction::drag(p);
}
