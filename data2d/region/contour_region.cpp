/*
 * Holds an automatically traced region as a chain code with its seed, tolerance and transform, and
 * derives the filled lines, the drawing and the perimeter from that code. The editor sends a
 * request for each new mouse point while the region is being created, and a successful answer
 * replaces the region's contour through SetContourData. Later shifts change only the transform's
 * image of the code's start. The member m_placedStart remembers where that start last lay, so that
 * recalcBounds can carry the rectangle, the edge point and the seed along by the difference.
 */
#include "data2d/region/contour_region.h"

#include "data2d/region/contour_polygon.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/region_geometry.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "image/lines/image_line_list.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <vector>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;

namespace {

// Set on clones made with keep false; the polygon form of a region gets the same mask.
constexpr uint16_t kCloneOvrFlags = 0x207;

} // namespace

ContourRegion::ContourRegion() : RegionOverlay(OVRTYPE_REG_CONTOUR, 1)
{
    XOverlayData::m_flags = OVRFLAG_CREATE_BY_DRAG;
}

ContourRegion::ContourRegion(const ContourRegion& other)
    : RegionOverlay(other), m_code(other.m_code), m_delta(other.m_delta), m_seed(other.m_seed),
      m_placedStart(other.m_placedStart)
{
}

ContourRegion::~ContourRegion() = default;

bool ContourRegion::IsA(OvrType type) const
{
    return type == OVRTYPE_REG_CONTOUR || type == OVRTYPE_REGION || RegionOverlay::IsA(type);
}

XOverlayData& ContourRegion::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    AssignRegion(other);
    // From another kind of overlay only the common region part is taken; the code, tolerance and
    // seed stay as they were.
    if (auto* o = dynamic_cast<const ContourRegion*>(&other)) {
        m_code = o->m_code;
        m_delta = o->m_delta;
        m_seed = o->m_seed;
        m_placedStart = o->m_placedStart;
    }
    return *this;
}

void ContourRegion::SetContourData(const ContourData& data)
{
    m_code = data.contour;
    m_delta = int16_t(data.delta);
    // The traced code is in image coordinates, so a transform left from an earlier placement would
    // shift the new outline.
    SetTransformator(LinXForm());
    m_points.assign(1, LPoint(data.x, data.y));
    m_seed = SV::T_PAIR<int32_t>(data.x, data.y);
    m_rect = data.bounds;
    // Under the identity transform the placed start is the code's own start, so the next
    // recalcBounds finds a shift of zero.
    m_placedStart = m_code.GetStart();
}

// Fills by pairing vertical edges: each up or down step crosses one pixel row, and the sorted
// edges of a row bound its spans two by two. Only the start goes through the transform, while the
// steps stay one pixel long. Pixel (10, 10) has edges at x = 10 and x = 11 in row 10, which give
// the line from 10 to 10.
void ContourRegion::BuildLineList(ImageLineList& list)
{
    const int32_t steps = m_code.GetStepCount();
    // Four steps share a byte, rounded up: 5 steps need (5 + 3) / 4 = 2 bytes. A shorter code
    // would be read past its end.
    if (steps <= 0 || steps > ContourBuffer::MaxSteps ||
        m_code.GetCodes().size() < size_t(steps + 3) / 4)
        return;
    static const int dx[4] = {0, 1, 0, -1};
    static const int dy[4] = {-1, 0, 1, 0};
    const LPoint start = m_xform.Translate(m_code.GetStart());
    // The steps stay within 262,080 pixels of the start.
    if (!RegionGeometry::IsFillable(start.X(), start.Y())) return;
    int64_t x = start.X(), y = start.Y();
    std::vector<std::pair<int64_t, int64_t>> edges; // (row, x)
    for (int32_t k = 0; k < steps; ++k) {
        const int d = m_code.GetDir(k);
        // A step down from y crosses row y and is noted before the move; a step up crosses row y -
        // 1 and is noted after it, so both name the pixel row they pass.
        if (d == ContourBuffer::DIR_DOWN) edges.emplace_back(y, x);
        x += dx[d];
        y += dy[d];
        if (d == ContourBuffer::DIR_UP) edges.emplace_back(y, x);
    }
    // A code that does not return to its start encloses nothing.
    if (x != start.X() || y != start.Y()) return;
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i + 1 < edges.size();) {
        if (edges[i].first != edges[i + 1].first) {
            ++i; // an edge without a partner in its row
            continue;
        }
        // Two edges at the same x enclose no pixel and add no line. The right edge is a corner
        // position, so the last pixel is one less.
        if (edges[i + 1].second > edges[i].second && edges[i].first >= INT32_MIN &&
            edges[i].first <= INT32_MAX)
            list.AddLine(int32_t(edges[i].first), int32_t(edges[i].second),
                         int32_t(edges[i + 1].second - 1));
        i += 2;
    }
}

void ContourRegion::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    m_code.Draw(output, m_xform);
}

void ContourRegion::Paint(XOutput& output)
{
    if (output.GetOutputDevice()) {
        // The null brush keeps the outline from being filled; the caller's brush is put back
        // afterwards.
        const SV::Brush oldBrush = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        // With a level contour present, that contour takes the current pen and the traced code is
        // drawn dotted over it.
        if (m_levelContour.Count() > 0) {
            m_levelContour.Draw(output);
            SV::Pen pen = output.GetPen();
            pen.ChangeStyle(SV::PEN_DOT);
            const SV::Pen old = output.ChangePen(pen);
            Draw(output);
            output.ChangePen(old);
        } else {
            Draw(output);
        }
        output.ChangeFillInBrush(oldBrush);
    }
    if (HasLabel()) m_label.Draw(output, GetLabelAnchor(&output));
}

void ContourRegion::recalcBounds()
{
    if (m_points.empty()) m_points.assign(1, LPoint(0, 0));
    const LPoint start = m_xform.Translate(m_code.GetStart());
    // Only the movement since the last call is applied, so repeated calls do not add up. If the
    // start goes from (11, 10) to (16, 10), the shift is (5, 0), and the next call finds (0, 0).
    const LPoint shift = start - m_placedStart;
    m_placedStart = start;
    if (!m_rect.IsEmpty()) m_rect.Move(shift.X(), shift.Y());
    m_points[0] += shift;
    m_seed = SV::T_PAIR<int32_t>(m_points[0].X(), m_points[0].Y());
}

void ContourRegion::MoveBy(const LPoint& delta)
{
    if (Movable()) RegionOverlay::MoveBy(delta);
}

void ContourRegion::MoveTo(const LPoint& point)
{
    if (Movable()) RegionOverlay::MoveTo(point);
}

void ContourRegion::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    if (Movable()) RegionOverlay::ScaleBy(x, y, xZero, yZero);
}

void ContourRegion::SetupAfterLoad()
{
    // The stored edge point and rect stand as they were written.
    XOverlayData::SetupAfterLoad();
    RefreshInverse();
    m_points.assign(1, LPoint(m_seed.A(), m_seed.B()));
    // Taken from the loaded code and transform, so both must be in place by now. The loaded
    // rectangle already fits this position, and an older start would make recalcBounds shift it
    // again.
    m_placedStart = m_xform.Translate(m_code.GetStart());
}

void ContourRegion::Registrate(XLoadList* list, short mode, void* user)
{
    RegionOverlay::Registrate(list, mode, user);
    // Brings the seed up to the edge point's present position before its address is handed over,
    // so that saving writes the current place.
    if (!m_points.empty()) m_seed = SV::T_PAIR<int32_t>(m_points[0].X(), m_points[0].Y());
    list->Registrate(114, &m_delta);
    list->Registrate(115, &m_seed);
    // The code goes through its own Read or Write, both under 113. The links capture this, so the
    // region must still exist when they run.
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT)
        list->Registrate(113, XLoadList::LoaderLink([this](XLoader* l, void*) { m_code.Read(l); }));
    else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT)
        list->Registrate(113,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { m_code.Write(l); }));
}

std::shared_ptr<XOverlayData> ContourRegion::clone(bool keep) const
{
    auto copy = std::make_shared<ContourRegion>(*this);
    if (!keep) copy->FlagSet(kCloneOvrFlags, true);
    InitRegionClone(copy.get(), keep);
    return copy;
}

std::shared_ptr<PolygonOverlay> ContourRegion::CreatePolygonOverlay() const
{
    return ContourPolygon::CreatePolygonOverlay(*this);
}

double ContourRegion::CalcPerimeter()
{
    // The perimeter of the polygon form, measured as polygons are; a code
    // without a polygon form keeps the one-point outline's.
    const std::vector<LPoint> points = ContourPolygon::BuildPolyPoints(m_code, m_xform);
    if (points.empty()) return RegionOverlay::CalcPerimeter();
    const double perimeter = OutlinePerimeter(points, false);
    SetPerimeter(perimeter);
    return perimeter;
}

XOverlayEditor* ContourRegion::CreateEditor(XOutput& output,
                                            const std::shared_ptr<XOverlayData>& self)
{
    return new ContourRegionEditor(output, self);
}

// ------------------------------------------------------- ContourRegionEditor

ContourRegionEditor::ContourRegionEditor(XOutput& output,
                                         const std::shared_ptr<XOverlayData>& overlay)
    : XEditorWithHandles(output, overlay)
{
}

ContourRegionEditor::~ContourRegionEditor() = default;

bool ContourRegionEditor::TraceAt(const LPoint& seed)
{
    auto* region = dynamic_cast<ContourRegion*>(m_work.get());
    if (!region) return false;
    // The request lives on the stack and only its address goes out with the notification, so it
    // must be filled before Notify returns.
    ContourData request;
    request.x = seed.X();
    request.y = seed.Y();
    request.delta = region->GetDelta();
    request.reportErrors = true;
    (void)Notify(m_work, EVENT_FIND_CONTOUR, reinterpret_cast<intptr_t>(&request));
    // The step count is tested as well as the status, so an empty code cannot replace the contour.
    // On failure the last traced outline stays.
    if (request.status != 0 || request.contour.GetStepCount() == 0) return false;
    // The old outline has to be hidden while the region still holds it; the bounds are then set
    // from the new data before it is shown.
    Hide();
    region->SetContourData(request);
    // Stays set if a later point of the same drag fails, because the region still carries the
    // earlier contour.
    m_found = true;
    InitBounds();
    Show();
    return true;
}

DragAction* ContourRegionEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return XEditorWithHandles::GetDragAction(point);
    // Tracing at the press lets a click without movement make a region. A failure here is ignored,
    // as a later point of the drag may still succeed.
    const LPoint seed = m_output->toRaw(point);
    (void)TraceAt(seed);
    return new ContourTraceAction(*this, seed);
}

void ContourRegionEditor::StartDown(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) {
        XEditorWithHandles::StartDown(mouse);
        return;
    }
    LeftDown(mouse);
    if (m_drag) BeginDrag(mouse, LINK(this, ContourRegionEditor, CreationMouseUp));
}

void ContourRegionEditor::LinkDragMouse(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) {
        XEditorWithHandles::LinkDragMouse(mouse);
        return;
    }
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, ContourRegionEditor, CreationMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

int32_t ContourRegionEditor::CreationMouseUp(XMouse* mouse)
{
    // Outside creation the ordinary handle editing ends the drag.
    if (m_mode != OVREDIT_CREATE_DRAG) return WithHandlesDragMouseUp(mouse);
    // The mouse link, the mouse pointer and the drag action are cleared before End, since the
    // editor's members may be gone after it. End receives false when no point gave a contour.
    if (mouse) mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    DeleteDragAction();
    // Ends (and may delete) this editor.
    (void)End(m_found);
    return 1;
}

ContourTraceAction::ContourTraceAction(ContourRegionEditor& editor, const LPoint& start)
    : DragAction(editor, start), m_tracer(editor)
{
}

void ContourTraceAction::drag(const LPoint& point)
{
    // An unchanged point would only trace the same outline again, so the search is skipped for it.
    if (point != m_last) (void)m_tracer.TraceAt(point);
    DragAction::drag(point);
}
