/*
 * Lets the user draw a polyline over an image, adjust its vertices and hand it over for splitting
 * a colony. The overlay keeps its vertices in image pixels, and its edits end in recalcBounds,
 * which derives the bounding rectangle and the two offset borders that GetExtension and Draw read.
 * In OVREDIT_CREATE_DRAG the editor lets InsertEdgeAction append vertices as the pointer moves.
 * Releasing the button cleans the line and changes to OVREDIT_EDGES, or ends the editing when
 * fewer than two vertices are left. SaveData passes the overlay to the start link.
 */
#include "modules/colonies/colony_intersection.h"

#include "base/geometry/d_line.h"
#include "base/geometry/rectangle_helpers.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;

// ------------------------------------------------ ColonyIntersectionOverlay

ColonyIntersectionOverlay::ColonyIntersectionOverlay(const T_RECTANGLE<int32_t>& limit,
                                                     int32_t width)
    : XOverlayData(OVRTYPE_COLONY_INTERSECTION), m_limit(limit), m_width(width)
{
}

ColonyIntersectionOverlay::ColonyIntersectionOverlay(const ColonyIntersectionOverlay& other)
    : XOverlayData(other), m_limit(other.m_limit), m_vertices(other.m_vertices),
      m_border1(other.m_border1), m_border2(other.m_border2), m_width(other.m_width)
{
}

ColonyIntersectionOverlay::~ColonyIntersectionOverlay() = default;

XOverlayData& ColonyIntersectionOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    XOverlayData::operator=(other);
    // The base part is taken from an overlay of any type, but the line's own fields only from
    // another line; otherwise they keep their values.
    if (auto* o = dynamic_cast<const ColonyIntersectionOverlay*>(&other)) {
        m_limit = o->m_limit;
        m_vertices = o->m_vertices;
        m_border1 = o->m_border1;
        m_border2 = o->m_border2;
        m_width = o->m_width;
    }
    return *this;
}

std::shared_ptr<XOverlayData> ColonyIntersectionOverlay::clone(bool) const
{
    return std::make_shared<ColonyIntersectionOverlay>(*this);
}

void ColonyIntersectionOverlay::MoveBy(const LPoint& delta)
{
    for (LPoint& v : m_vertices)
        v = LPoint(v.X() + delta.X(), v.Y() + delta.Y());
    recalcBounds();
}

void ColonyIntersectionOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    // An index equal to the count appends, which is how InsertEdgeAction grows the line one vertex
    // at a time.
    if (index < m_vertices.size())
        m_vertices[index] = point;
    else if (index == m_vertices.size())
        m_vertices.push_back(point);
    else
        return;
    recalcBounds();
}

LPoint ColonyIntersectionOverlay::GetEdge(uint32_t index) const
{
    // The (0, 0) for an index out of range looks the same as a vertex at the origin, so a caller
    // that must tell them apart checks GetEdgeCount first.
    return index < m_vertices.size() ? m_vertices[index] : LPoint(0, 0);
}

void ColonyIntersectionOverlay::RemoveEdge(uint32_t index)
{
    if (index >= m_vertices.size()) return;
    m_vertices.erase(m_vertices.begin() + index);
    // Cleaning can drop further vertices once the gap closes, so indices taken before the call may
    // no longer fit afterwards.
    CleanLine();
}

void ColonyIntersectionOverlay::InsertEdge(uint32_t index, const LPoint& point)
{
    if (index > m_vertices.size()) return;
    m_vertices.insert(m_vertices.begin() + index, point);
    // No CleanLine here: a vertex put exactly on a straight segment would be removed again at
    // once, before the user could drag it away.
    recalcBounds();
}

void ColonyIntersectionOverlay::CleanLine()
{
    m_vertices.erase(std::unique(m_vertices.begin(), m_vertices.end()), m_vertices.end());
    // Index i stays put after an erase, so the same start vertex is tested against its new
    // successors. With (0,0), (1,0), (2,1), (3,3) the x steps 1 and 1 are equal and (1,0) goes;
    // then the steps (2,1) and (1,2) differ and are not parallel, so i moves on and three vertices
    // remain.
    for (size_t i = 0; i + 2 < m_vertices.size();) {
        const LPoint &a = m_vertices[i], &b = m_vertices[i + 1], &c = m_vertices[i + 2];
        // The steps are taken in 64 bits because the difference of two int32_t coordinates may not
        // fit in 32.
        const int64_t dx1 = int64_t(b.X()) - a.X(), dy1 = int64_t(b.Y()) - a.Y();
        const int64_t dx2 = int64_t(c.X()) - b.X(), dy2 = int64_t(c.Y()) - b.Y();
        if (dy2 * dx1 == dx2 * dy1 || dx1 == dx2 || dy1 == dy2)
            m_vertices.erase(m_vertices.begin() + i + 1);
        else
            ++i;
    }
    recalcBounds();
}

void ColonyIntersectionOverlay::recalcBounds()
{
    if (m_vertices.empty()) return;
    // Starting from the first vertex rather than an empty rectangle keeps the origin out of the
    // bounds.
    T_RECTANGLE<int32_t> r(m_vertices[0], m_vertices[0]);
    for (const LPoint& v : m_vertices)
        UnionRectangle(r, v);
    m_rect = r;
    m_border1.clear();
    m_border2.clear();
    // A handle dragged onto its neighbour leaves two equal vertices, whose
    // segment has no normal: the borders pass over it.
    std::vector<DPoint> p;
    for (const LPoint& v : m_vertices)
        if (p.empty() || p.back() != DPoint(v.X(), v.Y())) p.push_back(DPoint(v.X(), v.Y()));
    const size_t n = p.size();
    if (n < 2) return;
    // Half the band's width: a width of 4 gives 2.5. Width 0 still gives 0.5, so borders exist for
    // it too, although Draw uses the vertices then.
    const double h = (m_width + 1.0) * 0.5;
    // The step turned by a right angle and scaled to length h. From (0,0) to (10,0) with h = 2.5
    // it is (0, 2.5), which puts the first border at y = 2.5 and the second at y = -2.5. The
    // length test avoids a division by zero.
    auto normal = [h](const DPoint& a, const DPoint& b) {
        const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
        const double len = std::hypot(dx, dy);
        return len > 0 ? DPoint(-dy * h / len, dx * h / len) : DPoint(0, 0);
    };
    // Where two neighbouring offset segments meet, seen as lines. If IntersectLine reports no
    // crossing, as for parallel lines, the end of the first segment serves instead.
    auto corner = [](const DPoint& a0, const DPoint& a1, const DPoint& b0, const DPoint& b1) {
        DPoint crossing = a1;
        if (DLine(a0, a1, 1).IntersectLine(DLine(b0, b1, 1), crossing) == 0) return a1;
        return crossing;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const DPoint& p0 = p[i];
        const DPoint& p1 = p[i + 1];
        // The last segment has no successor, so it is paired with itself run backwards. Its normal
        // is then the opposite one, the two offset lines are parallel, and corner falls back to p1
        // + n1 or p1 - n1: the band ends square.
        const DPoint& p2 = i + 2 < n ? p[i + 2] : p[i];
        const DPoint n1 = normal(p0, p1), n2 = normal(p1, p2);
        if (i == 0) {
            m_border1.push_back(p0 + n1);
            m_border2.push_back(p0 - n1);
        }
        // For (0,0), (10,0), (10,10) and h = 2.5 the normals are (0, 2.5) and (-2.5, 0). The first
        // border turns at (7.5, 2.5), the second at (12.5, -2.5). Each border ends up with as many
        // points as p.
        m_border1.push_back(corner(p0 + n1, p1 + n1, p1 + n2, p2 + n2));
        m_border2.push_back(corner(p0 - n1, p1 - n1, p1 - n2, p2 - n2));
    }
}

T_RECTANGLE<int32_t> ColonyIntersectionOverlay::GetExtension() const
{
    T_RECTANGLE<int32_t> r = m_rect;
    if (r.IsEmpty()) return r;
    for (const std::vector<DPoint>* border : {&m_border1, &m_border2})
        for (const DPoint& b : *border) {
            // Border points are fractional, so both neighbouring whole pixels are included: 7.5
            // widens the rectangle to 7 and 8.
            UnionRectangle(r, LPoint(int32_t(std::floor(b.X())), int32_t(std::floor(b.Y()))));
            UnionRectangle(r, LPoint(int32_t(std::ceil(b.X())), int32_t(std::ceil(b.Y()))));
        }
    return r;
}

void ColonyIntersectionOverlay::Draw(XOutput& output)
{
    if (m_vertices.size() < 2 || !output.GetOutputDevice()) return;
    // An active overlay is drawn with the brush already set in the output; otherwise a null brush
    // is put in for the drawing and the old one restored at the end.
    const bool keepBrush = HasState(OVRSTATE_ACTIVE);
    SV::Brush old;
    if (!keepBrush) old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    if (m_width == 0) {
        for (size_t i = 0; i + 1 < m_vertices.size(); ++i)
            output.DrawLine(m_vertices[i], m_vertices[i + 1], true);
    } else {
        for (const std::vector<DPoint>* border : {&m_border1, &m_border2})
            for (size_t i = 0; i + 1 < border->size(); ++i)
                output.DrawLine((*border)[i], (*border)[i + 1], true);
    }
    if (!keepBrush) output.ChangeFillInBrush(old);
}

XOverlayEditor* ColonyIntersectionOverlay::CreateEditor(XOutput& output,
                                                        const std::shared_ptr<XOverlayData>& self)
{
    return new ColonyIntersectionEditor(output, self);
}

// ------------------------------------------------- ColonyIntersectionEditor

ColonyIntersectionEditor::ColonyIntersectionEditor(XOutput& output,
                                                   const std::shared_ptr<XOverlayData>& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x11, true);
}

ColonyIntersectionEditor::~ColonyIntersectionEditor() = default;

ColonyIntersectionOverlay* ColonyIntersectionEditor::Line() const
{
    return dynamic_cast<ColonyIntersectionOverlay*>(m_work.get());
}

DragAction* ColonyIntersectionEditor::GetDragAction(const T_POINT<short>& point)
{
    ColonyIntersectionOverlay* line = Line();
    if (m_mode != OVREDIT_CREATE_DRAG || !line) return XEditorWithHandles::GetDragAction(point);
    // An empty line passes -1 as last index, so the pressed point becomes vertex 0; the limit of
    // the overlay, converted to device pixels, bounds the drag.
    auto* action =
        new InsertEdgeAction(*this, m_output->toRaw(point), int32_t(line->GetEdgeCount()) - 1);
    T_RECTANGLE<short> clip = m_output->toDevice(line->GetLimit());
    clip.Justify();
    action->SetClipRect(clip);
    return action;
}

void ColonyIntersectionEditor::LeftDown(XMouse* mouse)
{
    // The double click is used up here even when no segment is near, so it does not reach the
    // handle editor.
    if (m_mode == OVREDIT_EDGES && mouse && mouse->GetClicks() == 2) {
        (void)InsertVertexAt(mouse->GetPoint());
        return;
    }
    XEditorWithHandles::LeftDown(mouse);
}

bool ColonyIntersectionEditor::KeyInput(const SV::KeyEvent& event)
{
    if (m_mode == OVREDIT_EDGES && !m_drag) {
        // Only the low 12 bits are compared, so bits set above them do not keep Insert or Delete
        // from matching.
        const uint16_t code = event.GetKeyCode().GetFullCode() & 0xFFF;
        if (code == OVRKEY_INSERT) {
            (void)InsertVertexAt(GetPointerDevicePos());
            return true;
        }
        if (code == OVRKEY_DELETE) {
            (void)RemoveVertexAt(GetPointerDevicePos());
            return true;
        }
    }
    return XEditorWithHandles::KeyInput(event);
}

bool ColonyIntersectionEditor::InsertVertexAt(const T_POINT<short>& point)
{
    if (!m_work) return false;
    // The handles are rebuilt first because the code below takes handle i for vertex i.
    SetupHandles();
    const T_RECTANGLE<short> square(short(point.X() - 5), short(point.Y() - 5),
                                    short(point.X() + 5), short(point.Y() + 5));
    for (size_t i = 0; i + 1 < m_handles.size(); ++i) {
        // These are copies, so whatever IntersectLine does to its arguments leaves the handles
        // alone.
        T_POINT<short> a = m_handles[i], b = m_handles[i + 1];
        if (!IntersectLine(a, b, square, 0)) continue;
        // Hide has to run while the overlay still has its old shape, and Show after InitBounds has
        // taken over the new one. The new vertex lies at the pointer, not at its projection on the
        // segment; a hit between handles 2 and 3 makes it vertex 3.
        Hide();
        m_work->InsertEdge(uint32_t(i + 1), m_output->toRaw(point));
        InitBounds();
        Show();
        Notify(m_work, OVREVT_OVERLAY, 0);
        return true;
    }
    return false;
}

bool ColonyIntersectionEditor::RemoveVertexAt(const T_POINT<short>& point)
{
    if (!m_work) return false;
    SetupHandles();
    const int h = GetHandleIndex(point);
    if (h < 0) return false;
    Hide();
    m_work->RemoveEdge(uint32_t(h));
    InitBounds();
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
    return true;
}

void ColonyIntersectionEditor::LinkMouse()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayMouse(
        XMouseAction(LINK(this, ColonyIntersectionEditor, IntersectionMouseLeft),
                     LINK(this, XOverlayEditor, OverlayMouseRight),
                     LINK(this, XOverlayEditor, OverlayMouseMove)));
}

void ColonyIntersectionEditor::StartDown(XMouse* mouse)
{
    (void)IntersectionMouseLeft(mouse);
}

int32_t ColonyIntersectionEditor::IntersectionMouseLeft(XMouse* mouse)
{
    // LeftDown decides whether a drag starts. Without one, as after a double click that inserted a
    // vertex, there is nothing to begin.
    LeftDown(mouse);
    if (!m_drag) return 1;
    BeginDrag(mouse, LINK(this, ColonyIntersectionEditor, IntersectionDragMouseUp));
    Hide();
    Show();
    return 1;
}

void ColonyIntersectionEditor::LinkDragMouse(XMouse* mouse)
{
    // The button-up link must be the same one that IntersectionMouseLeft gives to BeginDrag, or
    // the first drag would end without cleaning the line and changing the mode.
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, ColonyIntersectionEditor, IntersectionDragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

int32_t ColonyIntersectionEditor::IntersectionDragMouseUp(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return WithHandlesDragMouseUp(mouse);
    ColonyIntersectionOverlay* line = Line();
    // Cleaning comes before the count, so a press that left several equal vertices counts as one
    // and ends the editing.
    if (line) line->CleanLine();
    InitBounds();
    if (m_drag && line && line->GetEdgeCount() > 1) {
        // The mode changes before the base class finishes the drag, so that it already works in
        // edge editing.
        m_mode = OVREDIT_EDGES;
        return WithHandlesDragMouseUp(mouse);
    }
    // The mouse is released before the editing ends, and no member is used after End.
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    (void)End(false);
    return 1;
}

bool ColonyIntersectionEditor::SaveData()
{
    if (!m_startLink.IsSet()) return false;
    // The event lives on the stack, so the receiver may use it only during the call. A nonzero
    // answer counts as saved.
    OverlayEvent event(m_work, OVREVT_ACCEPT, 0);
    return m_startLink.Call(&event) != 0;
}

// ---------------------------------------------------------- InsertEdgeAction

InsertEdgeAction::InsertEdgeAction(ColonyIntersectionEditor& editor, const LPoint& start,
                                   int32_t lastIndex)
    : DragAction(editor, start), m_appended(start), m_index(lastIndex + 1)
{
    // With lastIndex -1 the start is stored as vertex 0.
    editor.SetEdge(uint32_t(m_index), start);
}

void InsertEdgeAction::drag(const LPoint& point)
{
    // The test looks at the previous position, before DragAction::drag takes in the new one. For
    // positions A, B, C the call with C appends B; a repeated position adds nothing.
    if (m_last != m_appended) {
        ++m_index;
        m_appended = m_last;
        m_editor.SetEdge(uint32_t(m_index), m_appended);
    }
    DragAction::drag(point);
}
