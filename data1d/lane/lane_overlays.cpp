/*
 * Shows lanes on the image as editable overlays, one class for line lanes and one for ring-shaped
 * ones. Each overlay holds region geometry of its own plus a shared pointer to the lane it shows,
 * which supplies number and name for the description. In the ring overlay the eight edges and the
 * bounding rectangle are derived data: moves, scaling, handle drags and width changes alter the
 * region first and then recompute both. The editor at the end decides which edge a grabbed handle
 * moves.
 */
#include "data1d/lane/lane_overlays.h"

#include "data1d/lane/lane.h"

#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "base/geometry/x_angle.h"
#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"
#include "platform/sv/pen_brush.h"

#include <typeinfo>

using GeometryRounding::RoundHalfAway;

// Appends to the head it is given: edges (10, 20) and (30, 40) after "No. 3 " read "No. 3 (10 ,
// 20), (30 , 40)". The blank is cut before the comma, since each edge ends in a comma and a blank.
// With no edges the cuts tidy the end of the head.
SV::String LaneOverlayDescription(SV::String text, const XOverlayData& overlay)
{
    for (uint32_t i = 0; i < overlay.GetEdgeCount(); ++i) {
        const SV::T_POINT<int32_t> p = overlay.GetEdge(i);
        text += "(";
        text += SV::String(long(p.X()));
        text += " , ";
        text += SV::String(long(p.Y()));
        text += "), ";
    }
    text.EraseTrailingChars(' ');
    text.EraseTrailingChars(',');
    return text;
}

namespace {

// The lane's number and name, or the region's number without a lane.
SV::String Head(SV::String text, const Lane* lane, short regionNumber)
{
    if (lane) {
        text += SV::String(long(lane->GetNumber()));
        text += " ";
        if (lane->GetName().Len() > 0) {
            text += lane->GetName();
            text += " ";
        }
    } else {
        text += SV::String(long(regionNumber));
        text += " ";
    }
    return text;
}

} // namespace

// ------------------------------------------------------------ line lanes

LineLaneOverlayData::LineLaneOverlayData(const LineLaneRegion& region, std::shared_ptr<Lane> lane,
                                         const char* label)
    : LineOverlayData(OVRTYPE_LINE_LANE, region, label), m_laneShown(std::move(lane))
{
}

// The clone keeps the copy independent: SetId and SetNumber write into the lane shown, and with a
// shared lane a change to the copy would show up in the source too.
LineLaneOverlayData::LineLaneOverlayData(const LineLaneOverlayData& other)
    : LineOverlayData(other), m_laneShown(other.m_laneShown ? other.m_laneShown->Clone() : nullptr)
{
}

LineLaneOverlayData::~LineLaneOverlayData() = default;

bool LineLaneOverlayData::IsA(OvrType type) const
{
    return type == OVRTYPE_LINE_LANE || LineOverlayData::IsA(type);
}

// Unlike the copy constructor, assignment leaves both overlays pointing at one Lane object, so a
// later SetNumber on either changes the lane both show. From a source that is not a line lane
// overlay just the base part is assigned, and the lane here stays.
XOverlayData& LineLaneOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LineOverlayData::operator=(other);
    if (auto* o = dynamic_cast<const LineLaneOverlayData*>(&other)) m_laneShown = o->m_laneShown;
    return *this;
}

bool LineLaneOverlayData::HasSameData(const XOverlayData& other) const
{
    if (typeid(*this) != typeid(LineLaneOverlayData) || typeid(other) != typeid(*this))
        return false;
    return HasSameLineData(static_cast<const LineLaneOverlayData&>(other));
}

std::shared_ptr<XOverlayData> LineLaneOverlayData::clone(bool) const
{
    return std::make_shared<LineLaneOverlayData>(*this);
}

SV::String LineLaneOverlayData::GetDescription() const
{
    return LaneOverlayDescription(Head("No. ", m_laneShown.get(), m_lane.GetNumber()), *this);
}

void LineLaneOverlayData::SetId(int32_t id)
{
    if (m_laneShown) m_laneShown->SetId(id);
    m_lane.SetId(id);
}

void LineLaneOverlayData::SetNumber(short number)
{
    if (m_laneShown) m_laneShown->SetNumber(number);
    m_lane.SetNumber(number);
}

// --------------------------------------------------------- ellipse lanes

namespace {

// Clone hands over a base pointer, and the clone of an ellipse region is again one, so the
// static_cast holds. The pointer is released in the same expression that wraps it again, which
// leaves a single owner.
std::unique_ptr<EllipseLaneRegion> CopyRegion(const EllipseLaneRegion& region)
{
    std::unique_ptr<LaneRegion> copy(region.Clone());
    return std::unique_ptr<EllipseLaneRegion>(static_cast<EllipseLaneRegion*>(copy.release()));
}

} // namespace

EllipseLaneOverlayData::EllipseLaneOverlayData(const EllipseLaneRegion& region,
                                               std::shared_ptr<Lane> lane)
    : LinXOverlayData(OVRTYPE_ELLIPSE_LANE), m_laneShown(std::move(lane)),
      m_region(CopyRegion(region))
{
    FlagSet(0x2F, true);
    recalcBounds();
    ComputeEdges();
}

EllipseLaneOverlayData::EllipseLaneOverlayData(const EllipseLaneOverlayData& other)
    : LinXOverlayData(other), m_laneShown(other.m_laneShown ? other.m_laneShown->Clone() : nullptr),
      m_region(CopyRegion(*other.m_region)), m_edges(other.m_edges)
{
}

EllipseLaneOverlayData::~EllipseLaneOverlayData() = default;

// Answers yes for the line lane type although the class does not derive from LineLaneOverlayData.
// A caller that needs the class itself has to use dynamic_cast or ask for OVRTYPE_ELLIPSE_LANE.
bool EllipseLaneOverlayData::IsA(OvrType type) const
{
    return type == OVRFAMILY_LINE || type == OVRTYPE_LINE_LANE || type == OVRTYPE_ELLIPSE_LANE;
}

XOverlayData& EllipseLaneOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LinXOverlayData::operator=(other);
    if (auto* o = dynamic_cast<const EllipseLaneOverlayData*>(&other)) {
        m_region = CopyRegion(*o->m_region);
        m_laneShown = o->m_laneShown;
        m_edges = o->m_edges;
    }
    return *this;
}

bool EllipseLaneOverlayData::HasSameData(const XOverlayData& other) const
{
    if (typeid(*this) != typeid(EllipseLaneOverlayData) || typeid(other) != typeid(*this))
        return false;
    const auto& o = static_cast<const EllipseLaneOverlayData&>(other);
    if (!m_region || !o.m_region) return m_region == o.m_region && HasSameLinXData(o);
    const EllipseLaneRegion &region = *m_region, &otherRegion = *o.m_region;
    return HasSameLinXData(o) && typeid(region) == typeid(otherRegion) &&
           region.HasSameData(otherRegion) && m_edges == o.m_edges;
}

std::shared_ptr<XOverlayData> EllipseLaneOverlayData::clone(bool) const
{
    return std::make_shared<EllipseLaneOverlayData>(*this);
}

// Walks once round the ring segment: outer arc, end line, inner arc back, start line. Angles from
// 30 to 90 put the arc handles at 60, and an end line from (10, 0) to (6, 0) gets its handle at
// (8, 0). The switch in SetEdge depends on this order, so the two must change together.
void EllipseLaneOverlayData::ComputeEdges()
{
    const DRingSegment& ring = m_region->GetRing();
    const double start = double(ring.GetStartAngle());
    const XAngle middle(start + (double(ring.GetEndAngle()) - start) / 2);
    const DPoint outerStart = ring.GetOuterSegStart(), outerEnd = ring.GetOuterSegEnd();
    const DPoint innerStart = ring.GetInnerSegStart(), innerEnd = ring.GetInnerSegEnd();
    m_edges = {outerStart, ring.GetOuterEllipseConst().GetPoint(middle),
               outerEnd,   (outerEnd + innerEnd) * 0.5,
               innerEnd,   ring.GetInnerEllipse().GetPoint(middle),
               innerStart, (innerStart + outerStart) * 0.5};
}

void EllipseLaneOverlayData::recalcBounds()
{
    m_rect = m_region->UnionRect();
}

void EllipseLaneOverlayData::MoveTo(const SV::T_POINT<int32_t>& point)
{
    const DPoint c = m_region->GetRing().GetCenter();
    MoveBy(
        SV::T_POINT<int32_t>(RoundHalfAway(point.X() - c.X()), RoundHalfAway(point.Y() - c.Y())));
}

void EllipseLaneOverlayData::MoveBy(const SV::T_POINT<int32_t>& delta)
{
    Transform(LinXForm(DPoint(delta.X(), delta.Y())));
}

void EllipseLaneOverlayData::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    LinXForm xform;
    xform.ScaleBy(x, y, xZero, yZero);
    Transform(xform);
}

void EllipseLaneOverlayData::Transform(const LinXForm& xform)
{
    m_region->Translate(xform);
    ComputeEdges();
    recalcBounds();
}

SV::T_POINT<int32_t> EllipseLaneOverlayData::GetEdge(uint32_t index) const
{
    if (index >= m_edges.size()) return SV::T_POINT<int32_t>();
    return SV::T_POINT<int32_t>(RoundHalfAway(m_edges[index].X()),
                                RoundHalfAway(m_edges[index].Y()));
}

void EllipseLaneOverlayData::SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point)
{
    SetEdge(index, DPoint(point.X(), point.Y()));
}

// Corners set a point, 1 and 5 rescale an ellipse, 3 and 7 change just an angle. One change can
// shift several handles, so all eight are recomputed afterwards. The dragged one need not stay
// under the given point: edge 3 returns to the middle of the end line.
void EllipseLaneOverlayData::SetEdge(uint32_t index, const DPoint& point)
{
    if (index >= 8) return;
    DRingSegment& ring = m_region->GetRing(); // the region's data made unique
    switch (index) {
    case 0:
        ring.SetOuterSegStart(point);
        break;
    case 1:
        ring.ScaleOuterTo(point);
        break;
    case 2:
        ring.SetOuterSegEnd(point);
        break;
    case 3:
        ring.SetEndAngle(point);
        break;
    case 4:
        ring.SetInnerSegEnd(point);
        break;
    case 5:
        ring.ScaleInnerTo(point);
        break;
    case 6:
        ring.SetInnerSegStart(point);
        break;
    default:
        ring.SetStartAngle(point);
        break;
    }
    ComputeEdges();
    recalcBounds();
}

// Starts from the rounded edge, so the target lies on whole units: an edge at x 10.4 moved by 3 is
// set to 13, not 13.4. For an index out of range GetEdge gives a default point, and SetEdge then
// ignores the call.
void EllipseLaneOverlayData::MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta)
{
    const SV::T_POINT<int32_t> e = GetEdge(index);
    SetEdge(index, SV::T_POINT<int32_t>(e.X() + delta.X(), e.Y() + delta.Y()));
}

uint32_t EllipseLaneOverlayData::NextEdge(uint32_t index, const SV::T_POINT<int32_t>&) const
{
    return (index + 1) % GetEdgeCount();
}

void EllipseLaneOverlayData::Draw(XOutput& output)
{
    const SV::Pen pen = output.GetPen();
    m_region->Draw(output, pen, 4);
}

XOverlayEditor* EllipseLaneOverlayData::CreateEditor(XOutput& output,
                                                     const std::shared_ptr<XOverlayData>& self)
{
    return new EllipseProfileOverlayEditor(output, self);
}

SV::String EllipseLaneOverlayData::GetDescription() const
{
    return LaneOverlayDescription(Head("", m_laneShown.get(), m_region->GetNumber()), *this);
}

void EllipseLaneOverlayData::SetId(int32_t id)
{
    if (m_laneShown) m_laneShown->SetId(id);
    m_region->SetId(id);
}

void EllipseLaneOverlayData::SetNumber(short number)
{
    if (m_laneShown) m_laneShown->SetNumber(number);
    m_region->SetNumber(number);
}

void EllipseLaneOverlayData::SetWidth(double width)
{
    m_region->SetWidth(width);
    // The handles follow the ring as after every other change.
    ComputeEdges();
    recalcBounds();
}

// ---------------------------------------------------------------- editor

EllipseProfileOverlayEditor::EllipseProfileOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x110, true);
}

EllipseProfileOverlayEditor::~EllipseProfileOverlayEditor() = default;

void EllipseProfileOverlayEditor::MoveBy(const SV::T_POINT<int32_t>& delta)
{
    if (m_mode == OVREDIT_CREATE_DRAG) return;
    XOverlayEditor::MoveBy(delta);
}

// SetupHandles takes no mode, so m_mode is set to the edge mode for that one call and to the
// requested mode after it. That way the handles are set up for creation too, where GetDragAction
// looks for them. If the base refuses to start, m_mode is not touched here.
bool EllipseProfileOverlayEditor::Start(const EventLink& link, OvrEditMode mode)
{
    if (!XEditorWithHandles::Start(link, mode)) return false;
    m_mode = OVREDIT_EDGES;
    SetupHandles();
    m_mode = mode;
    return true;
}

// In the edge mode the handle's index is used as the edge's index, so handle 1 moves edge 1, while
// during creation each handle leads to edge 4. A negative index means no handle was hit, and the
// drag then goes to the basic editor, bypassing the handle editor's version.
DragAction* EllipseProfileOverlayEditor::GetDragAction(const SV::T_POINT<short>& point)
{
    if (m_mode != OVREDIT_CREATE_DRAG && m_mode != OVREDIT_EDGES)
        return XEditorWithHandles::GetDragAction(point);
    const int handle = GetHandleIndex(point);
    if (handle < 0) return XOverlayEditor::GetDragAction(point);
    const int32_t edge = m_mode == OVREDIT_EDGES ? handle : 4;
    return new MoveEdgeAction(*this, GetEdge(uint32_t(edge)), edge);
}
