/*
 * Defines the annotation shapes drawn over an image and the list that recreates them from stored
 * tags. Arrows, rectangles and ellipses keep simple local geometry, two end points or the unit
 * square, and recalcBounds maps it through m_xform into m_points and the enclosing m_rect.
 * Drawing, hit tests and descriptions work on the mapped result, so a change of the geometry has
 * to be followed by recalcBounds. Loading an arrow takes two steps: Registrate hands buffers to
 * the load list, and SetupAfterLoad turns their contents into geometry.
 */
#include "modules/publishing/annotation_overlays.h"

#include "base/geometry/d_line.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "gui/figure_outline.h"
#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

// A rectangle whose right and bottom hold this value counts as empty, which is how the code here
// expresses that no tip has been drawn.
constexpr int32_t kEmptyL = LRect::EMPTY;

// The stored edge and point tags of an arrow, and those of the older
// layout that held the style's values one by one.
enum : int
{
    TAG_OLD_TIPS = 100,
    TAG_OLD_TIPSIZE = 101,
    TAG_EDGE0 = 102,
    TAG_EDGE1 = 103,
    TAG_START = 104,
    TAG_END = 105,
    TAG_OLD_WIDTH_INTEGER = 106,
    TAG_OLD_WIDTH_HUNDRETS = 107,
    TAG_STYLE = 108,
};

// The smallest rectangle around the points, with both extremes included, so a single point gives
// equal left and right. No points at all give an empty rectangle.
LRect Enclosing(const std::vector<LPoint>& points)
{
    if (points.empty()) return LRect(0, 0, kEmptyL, kEmptyL);
    int32_t l = points[0].X(), t = points[0].Y(), r = l, b = t;
    for (const LPoint& p : points) {
        l = std::min(l, p.X());
        t = std::min(t, p.Y());
        r = std::max(r, p.X());
        b = std::max(b, p.Y());
    }
    return LRect(l, t, r, b);
}

SV::String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
SV::String Format(const char* format, ...)
{
    // Longer texts are cut to 255 characters plus the terminator.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return SV::String(buffer);
}

} // namespace

// ---- AnnotationList ----

AnnotationList::AnnotationList()
{
    // Each tag ties a stored entry to an overlay type, and CreateOverlay then builds the object
    // for that type. Existing tags have to keep their numbers, or stored annotations would come
    // back as another shape.
    AddTag(1, OVRTYPE_ARROW);
    AddTag(2, OVRTYPE_TEXT);
    AddTag(3, OVRTYPE_LAYOUT_RECTANGLE);
    AddTag(5, OVRTYPE_LAYOUT_ELLIPSE);
    AddTag(7, 1005);
    AddTag(8, 1006);
    AddTag(4, OVRTYPE_LAYOUT_CIRCLE);
    AddTag(6, OVRTYPE_LAYOUT_SQUARE);
    // Distance annotations are written under a tag of their own; tag 9
    // is still read.
    AddTag(ANNOTATION_TAG_DISTANCE, OVRTYPE_DISTANCE_ANNOTATION);
    AddTag(9, OVRTYPE_DISTANCE_ANNOTATION);
    AddTag(10, 1010);
    AddTag(11, OVRTYPE_PRINT_AREA);
}

AnnotationList::AnnotationList(const AnnotationList& other) = default;
AnnotationList::AnnotationList(AnnotationList&& other) noexcept = default;
AnnotationList::~AnnotationList() = default;

OverlayPtr AnnotationList::CreateOverlay(OvrType type)
{
    switch (type) {
    case OVRTYPE_ARROW:
        return std::make_shared<ArrowOverlay>();
    case OVRTYPE_TEXT:
        return std::make_shared<TextOverlay>(TextParameter(), OVRTYPE_TEXT);
    case OVRTYPE_LAYOUT_RECTANGLE:
        return std::make_shared<LayoutRectangleOverlay>(false);
    case OVRTYPE_LAYOUT_ELLIPSE:
        return std::make_shared<LayoutEllipseOverlay>(false);
    // Circles and squares have types of their own for reading, but the objects made for them carry
    // the ellipse or rectangle type and differ only by the fixed-ratio flag.
    case OVRTYPE_LAYOUT_CIRCLE:
        return std::make_shared<LayoutEllipseOverlay>(true);
    case OVRTYPE_LAYOUT_SQUARE:
        return std::make_shared<LayoutRectangleOverlay>(true);
    case OVRTYPE_DISTANCE_ANNOTATION:
        return std::make_shared<DistanceAnnotation>();
    case OVRTYPE_PRINT_AREA:
        return std::make_shared<PrintAreaOverlay>();
    // The types 1005, 1006 and 1010 have tags but no class here, so they end in this case with
    // null.
    default:
        return OverlayPtr();
    }
}

// ---- ArrowOverlay ----

ArrowOverlay::ArrowOverlay() : PolyBaseOverlay(OVRTYPE_ARROW, 2), m_tipRect(0, 0, kEmptyL, kEmptyL)
{
    m_flags = 0x27;
}

ArrowOverlay::ArrowOverlay(const ArrowParameter& style) : ArrowOverlay()
{
    m_style = style;
}

// The tip rectangle is a by-product of drawing, so a copy starts with an empty one until it is
// drawn itself.
ArrowOverlay::ArrowOverlay(const ArrowOverlay& other)
    : PolyBaseOverlay(other), m_style(other.m_style), m_start(other.m_start), m_end(other.m_end),
      m_tipRect(0, 0, kEmptyL, kEmptyL)
{
}

ArrowOverlay::~ArrowOverlay() = default;

XOverlayData& ArrowOverlay::operator=(const XOverlayData& other)
{
    PolyBaseOverlay::operator=(other);
    if (const auto* arrow = dynamic_cast<const ArrowOverlay*>(&other)) {
        m_style = arrow->m_style;
        m_start = arrow->m_start;
        m_end = arrow->m_end;
    }
    return *this;
}

std::shared_ptr<XOverlayData> ArrowOverlay::clone(bool) const
{
    return std::make_shared<ArrowOverlay>(*this);
}

// Answering to the family type lets events aimed at all annotations find arrows, along with the
// exact type and those of the base class.
bool ArrowOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_ARROW || type == OVRFAMILY_ANNOTATION || PolyBaseOverlay::IsA(type);
}

// Takes both ends in local coordinates, before m_xform is applied; SetEdge in contrast takes a
// mapped point.
void ArrowOverlay::SetPoints(const LPoint& start, const LPoint& end)
{
    m_start = start;
    m_end = end;
    recalcBounds();
}

void ArrowOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    LinXOverlayData::Registrate(list, mode, user);
    m_points.resize(2);
    // The load list gets the addresses of these pairs, not the points themselves, so the current
    // values are copied in before registration. When writing, they are what is stored.
    for (int i = 0; i < 2; ++i)
        m_stored[i] = SV::T_PAIR<int32_t>(m_points[size_t(i)].X(), m_points[size_t(i)].Y());
    m_stored[2] = SV::T_PAIR<int32_t>(m_start.X(), m_start.Y());
    m_stored[3] = SV::T_PAIR<int32_t>(m_end.X(), m_end.Y());
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        // The values are not yet in the buffers when this method returns, so the flag tells
        // SetupAfterLoad to fetch them. Without it, a call that follows no load would overwrite
        // the ends with old buffer contents.
        m_readPending = true;
        // The marker shows afterwards which of the older tags were present. They are registered
        // for reading only, so an arrow is always written in the newer layout.
        for (short& v : m_old)
            v = kNoOld;
        list->Registrate(TAG_OLD_TIPS, &m_old[0]);
        list->Registrate(TAG_OLD_TIPSIZE, &m_old[1]);
        list->Registrate(TAG_OLD_WIDTH_INTEGER, &m_old[2]);
        list->Registrate(TAG_OLD_WIDTH_HUNDRETS, &m_old[3]);
    }
    list->Registrate(TAG_EDGE0, &m_stored[0]);
    list->Registrate(TAG_EDGE1, &m_stored[1]);
    list->Registrate(TAG_START, &m_stored[2]);
    list->Registrate(TAG_END, &m_stored[3]);
    m_style.Registrate(TAG_STYLE, list, mode);
}

void ArrowOverlay::SetupAfterLoad()
{
    if (m_readPending) {
        m_readPending = false;
        // Only the local ends are taken over. The two stored edges are not read back, because
        // recalcBounds derives them from the ends and the transform.
        m_start = LPoint(m_stored[2].A(), m_stored[2].B());
        m_end = LPoint(m_stored[3].A(), m_stored[3].B());
        // Values of the older layout override the style one by one, and a tag that was absent
        // leaves the style's own value alone.
        if (m_old[0] != kNoOld) m_style.SetTips(m_old[0]);
        if (m_old[1] != kNoOld) m_style.SetTipSize(m_old[1]);
        if (m_old[2] != kNoOld) m_style.SetLineWidthInteger(m_old[2]);
        if (m_old[3] != kNoOld) m_style.SetLineWidthHundrets(m_old[3]);
    }
    PolyBaseOverlay::SetupAfterLoad();
    // This has to come last, since it needs the ends set above and the transform in its loaded
    // state.
    recalcBounds();
}

void ArrowOverlay::recalcBounds()
{
    m_points.resize(2);
    m_points[0] = m_xform.Translate(DPoint(m_start.X(), m_start.Y()));
    m_points[1] = m_xform.Translate(DPoint(m_end.X(), m_end.Y()));
    m_rect = Enclosing(m_points);
}

void ArrowOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index > 1) return;
    // The point arrives in mapped coordinates and is brought back to local ones, rounded to whole
    // numbers. The edge can therefore land slightly off: with a transform that doubles, 5 becomes
    // 2.5, is stored as 3 and maps to 6. Indexes above 1 are ignored.
    const DPoint local = m_inverse.TranslateDouble(point);
    const LPoint p(int32_t(std::lround(local.X())), int32_t(std::lround(local.Y())));
    (index == 0 ? m_start : m_end) = p;
    recalcBounds();
}

// The tips reach beyond the line's own rectangle, but their extent is known only from the last
// Draw. Before the first one the result is the bare line.
LRect ArrowOverlay::GetExtension() const
{
    LRect r = m_rect;
    if (!m_tipRect.IsEmpty()) r.Union(m_tipRect);
    return r;
}

void ArrowOverlay::Draw(XOutput& output)
{
    if (m_points.size() < 2) recalcBounds();
    SV::OutputDevice* device = output.GetOutputDevice();
    const double w = m_style.GetLineWidth();
    // Line width and tip size are given in points and converted by way of raw to device units, so
    // they follow the output's scale. The result is rounded to whole pixels and kept from going
    // below zero.
    const DSize width = output.toDevice(output.LogicToRawD(DSize(w, w), uint16_t(SV::MAP_POINT)));
    SV::Pen pen = device ? device->GetPen() : SV::Pen();
    pen.ChangeWidth(uint16_t(std::max(0.0, std::floor(width.Width() + 0.5))));
    const SV::Pen previous = output.ChangePen(pen);
    output.DrawLine(m_points[0], m_points[1], true);

    // Each drawing measures the tips anew, so the old extent is dropped first; an arrow whose tips
    // were removed would otherwise keep its former size.
    m_tipRect = LRect(0, 0, kEmptyL, kEmptyL);
    const double size = m_style.GetTipSize();
    const DSize tip =
        output.toDevice(output.LogicToRawD(DSize(size, size), uint16_t(SV::MAP_POINT)));
    const short length = short(std::floor(tip.Width() + 0.5));
    SRect device_rect(0, 0, SRect::EMPTY, SRect::EMPTY);
    // Each direction runs from a tip back along the line to the other end. Bit 1 of the tips puts
    // one at the second point, bit 2 one at the first.
    const LPoint toStart(m_points[0].X() - m_points[1].X(), m_points[0].Y() - m_points[1].Y());
    const LPoint toEnd(-toStart.X(), -toStart.Y());
    if (m_style.GetTips() & 1) {
        const SRect r = DrawTip(output, m_points[1], toStart, length, 0);
        if (!r.IsEmpty()) device_rect.Union(r);
        if (!device_rect.IsEmpty()) m_tipRect = output.toRaw(device_rect);
    }
    if (m_style.GetTips() & 2) {
        const SRect r = DrawTip(output, m_points[0], toEnd, length, 0);
        if (!r.IsEmpty()) device_rect.Union(r);
        if (m_tipRect.IsEmpty() && !device_rect.IsEmpty()) m_tipRect = output.toRaw(device_rect);
    }
    // The caller's pen goes back before the method ends, as the output is shared with whatever is
    // drawn next.
    output.ChangePen(previous);
    if (!m_tipRect.IsEmpty()) {
        m_tipRect.Justify();
        // The margin leaves room around the tips; with a tip size of 10 the rectangle grows by 11
        // on each side.
        const int32_t grow = m_style.GetTipSize() + 1;
        m_tipRect = LRect(m_tipRect.Left() - grow, m_tipRect.Top() - grow, m_tipRect.Right() + grow,
                          m_tipRect.Bottom() + grow);
    }
}

bool ArrowOverlay::IsHit(const LPoint& point, const SV::T_SIZE<int32_t>& tolerance) const
{
    if (!XOverlayData::IsHit(point, tolerance) || m_points.size() < 2) return false;
    const double e0x = m_points[0].X(), e0y = m_points[0].Y();
    const double e1x = m_points[1].X(), e1y = m_points[1].Y();
    const double px = point.X(), py = point.Y();
    const double length = std::hypot(e0x - e1x, e0y - e1y);
    // Both ends coincide, so there is no line to measure against and the plain distance to the
    // point decides. This also avoids the division by zero below.
    if (length == 0)
        return std::max(tolerance.Width(), tolerance.Height()) > std::hypot(px - e1x, py - e1y);
    // The cross product divided by the length is the distance to the line, compared with the mean
    // of the two tolerances. For a line from (0,0) to (10,0), the point (5,3) and a tolerance of 4
    // by 4, cross is 30 and 8 > 6 is a hit; at (5,4) it is 8 > 8, a miss. The line counts as
    // endless here, so only the base class's test can limit its ends.
    const double cross = std::fabs((py - e1y) * (e0x - e1x) - (e0y - e1y) * (px - e1x));
    return double(tolerance.Width()) + tolerance.Height() > 2 * cross / length;
}

bool ArrowOverlay::IsHit(const LRect& rect) const
{
    if (rect.IsEmpty() || m_points.size() < 2) return false;
    // A selection may be dragged up or to the left, so a copy is put in order before its sides are
    // used.
    LRect r(rect);
    r.Justify();
    DPoint a(m_points[0]), b(m_points[1]);
    return IntersectLine(a, b, DRectangle(r.Left(), r.Top(), r.Right(), r.Bottom()), 0);
}

XOverlayEditor* ArrowOverlay::CreateEditor(XOutput& output,
                                           const std::shared_ptr<XOverlayData>& self)
{
    return new ArrowOverlayEditor(output, self);
}

SV::String ArrowOverlay::GetDescription() const
{
    LPoint e0 = m_points.size() > 0 ? m_points[0] : LPoint();
    LPoint e1 = m_points.size() > 1 ? m_points[1] : LPoint();
    const short tips = m_style.GetTips();
    const char* kind = "line";
    if ((tips & 3) == 3)
        kind = "double arrow";
    else if (tips & 1)
        kind = "arrow";
    else if (tips & 2) {
        // With only the tip at the first point, the ends are swapped so that the text reads in the
        // arrow's direction: from (10,20) to (30,40) is described as an arrow from (30,40) to
        // (10,20). The audit trail quotes this text.
        kind = "arrow";
        std::swap(e0, e1); // towards the tip
    }
    SV::String text = Format("%s from (%d,%d) to (%d,%d)", kind, int(e0.X()), int(e0.Y()),
                             int(e1.X()), int(e1.Y()));
    if ((tips & 3) == 3) text += Format(", tip size = %d", int(m_style.GetTipSize()));
    text += Format(", line width = %4.1f", m_style.GetLineWidth());
    return text;
}

// ---- ArrowOverlayEditor ----

ArrowOverlayEditor::ArrowOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x17, true);
}

ArrowOverlayEditor::~ArrowOverlayEditor() = default;

DragAction* ArrowOverlayEditor::GetDragAction(const SV::T_POINT<short>& point)
{
    // While an arrow is being created, the drag works on edge 1, whatever handle is near. Later
    // drags are chosen by the base class.
    if (m_mode == OVREDIT_CREATE_DRAG) return new MoveEdgeAction(*this, m_output->toRaw(point), 1);
    return XEditorWithHandles::GetDragAction(point);
}

void ArrowOverlayEditor::Show()
{
    XEditorWithHandles::Show();
    InitBounds(); // the tips reach beyond the bounds
}

// ---- shapes of the unit square ----

LayoutRectangleOverlay::LayoutRectangleOverlay(bool proportional)
    : LayoutRectangleOverlay(OVRTYPE_LAYOUT_RECTANGLE, proportional)
{
}

// Lets a derived shape such as the print area pass its own type while sharing flags and geometry.
LayoutRectangleOverlay::LayoutRectangleOverlay(OvrType type, bool proportional)
    : PolyBaseOverlay(type, 4)
{
    m_flags = 0x2F;
    if (proportional) m_flags |= OVRFLAG_FIXED_RATIO;
}

LayoutRectangleOverlay::LayoutRectangleOverlay(const LayoutRectangleOverlay& other) = default;
LayoutRectangleOverlay::~LayoutRectangleOverlay() = default;

bool LayoutRectangleOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_LAYOUT_RECTANGLE || type == OVRFAMILY_ANNOTATION ||
           PolyBaseOverlay::IsA(type);
}

std::shared_ptr<XOverlayData> LayoutRectangleOverlay::clone(bool) const
{
    return std::make_shared<LayoutRectangleOverlay>(*this);
}

XOverlayEditor* LayoutRectangleOverlay::CreateEditor(XOutput& output,
                                                     const std::shared_ptr<XOverlayData>& self)
{
    return new LayoutRectangleEditor(output, self);
}

// The corners follow the outline, so neighbours in m_points are joined by a side. They are mapped
// one by one, which keeps the shape right when the transform turns it.
void LayoutRectangleOverlay::recalcBounds()
{
    m_points.resize(4);
    m_points[0] = m_xform.Translate(DPoint(0, 0));
    m_points[1] = m_xform.Translate(DPoint(0, 1));
    m_points[2] = m_xform.Translate(DPoint(1, 1));
    m_points[3] = m_xform.Translate(DPoint(1, 0));
    m_rect = Enclosing(m_points);
}

// Names two opposite corners of the unit square after mapping. With a scale of 40 and an offset of
// (10,20) this gives (10,20)-(50,60).
SV::String LayoutRectangleOverlay::Corners() const
{
    const LPoint a = m_xform.Translate(DPoint(0, 0));
    const LPoint b = m_xform.Translate(DPoint(1, 1));
    return Format(" (%d,%d)-(%d,%d)", int(a.X()), int(a.Y()), int(b.X()), int(b.Y()));
}

SV::String LayoutRectangleOverlay::GetDescription() const
{
    return SV::String("rectangle") + Corners();
}

PrintAreaOverlay::PrintAreaOverlay() : LayoutRectangleOverlay(OVRTYPE_PRINT_AREA, false) {}
PrintAreaOverlay::PrintAreaOverlay(const PrintAreaOverlay& other) = default;
PrintAreaOverlay::~PrintAreaOverlay() = default;

bool PrintAreaOverlay::IsA(OvrType type) const
{
    // Goes past the direct parent to PolyBaseOverlay, so that parent's check for the rectangle
    // type does not apply to a print area. AnnotationDocData::HasPrintArea relies on the type
    // tested first.
    return type == OVRTYPE_PRINT_AREA || type == OVRFAMILY_ANNOTATION || PolyBaseOverlay::IsA(type);
}

// Has to name this class, since the parent's clone would return a plain rectangle.
std::shared_ptr<XOverlayData> PrintAreaOverlay::clone(bool) const
{
    return std::make_shared<PrintAreaOverlay>(*this);
}

// The 72 points are the most that recalcBounds uses; it sets the actual number by size.
LayoutEllipseOverlay::LayoutEllipseOverlay(bool circle)
    : PolyBaseOverlay(OVRTYPE_LAYOUT_ELLIPSE, 72)
{
    m_flags = 0x2F;
    if (circle) m_flags |= OVRFLAG_FIXED_RATIO;
}

LayoutEllipseOverlay::LayoutEllipseOverlay(const LayoutEllipseOverlay& other) = default;
LayoutEllipseOverlay::~LayoutEllipseOverlay() = default;

bool LayoutEllipseOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_LAYOUT_ELLIPSE || type == OVRFAMILY_ANNOTATION ||
           PolyBaseOverlay::IsA(type);
}

std::shared_ptr<XOverlayData> LayoutEllipseOverlay::clone(bool) const
{
    return std::make_shared<LayoutEllipseOverlay>(*this);
}

XOverlayEditor* LayoutEllipseOverlay::CreateEditor(XOutput& output,
                                                   const std::shared_ptr<XOverlayData>& self)
{
    return new LayoutEllipseEditor(output, self);
}

// Approximates the ellipse by a polygon with more points the larger it appears, between 8 and 72.
void LayoutEllipseOverlay::recalcBounds()
{
    const DPoint p0 = m_xform.TranslateDouble(DPoint(0, 0));
    const DPoint p1 = m_xform.TranslateDouble(DPoint(1, 1));
    int64_t m = std::llround(std::fabs(p1.X() - p0.X())) + std::llround(std::fabs(p1.Y() - p0.Y()));
    // Evening out m makes n a multiple of 4, which the later steps keep, so points fall next to
    // all four extremes of the ellipse.
    if (m % 2 != 0) ++m;
    int64_t n = 2 * m;
    // Multiples of 12 other than 12 lose 4 points. A size of 7 by 5 gives m = 12 and n = 24, so 20
    // points; 10 by 6 gives m = 16 and keeps 32. A size of zero gives -4, which the clamp raises
    // to 8.
    if (n % 12 == 0 && n != 12) n -= 4;
    n = std::clamp<int64_t>(n, 8, 72);
    m_points.resize(size_t(n));
    m_points[0] = m_xform.Translate(DPoint(1, 0.5));
    for (int64_t i = 1; i < n; ++i) {
        const double a = 2.0 * double(i) / double(n) * M_PI + 0.000001;
        // Cosine and sine run from -1 to 1, so adding 1 and halving moves the circle into the unit
        // square before the transform stretches it.
        m_points[size_t(i)] =
            m_xform.Translate(DPoint((std::cos(a) + 1) / 2, (std::sin(a) + 1) / 2));
    }
    m_rect = Enclosing(m_points);
}

SV::String LayoutEllipseOverlay::GetDescription() const
{
    const LPoint a = m_xform.Translate(DPoint(0, 0));
    const LPoint b = m_xform.Translate(DPoint(1, 1));
    // The type is the same for both shapes, so the fixed-ratio flag alone decides the word.
    return SV::String(HasFixedRatio() ? "circle" : "ellipse") +
           Format(" (%d,%d)-(%d,%d)", int(a.X()), int(a.Y()), int(b.X()), int(b.Y()));
}

LayoutRectangleEditor::LayoutRectangleEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(8, true);
}

LayoutRectangleEditor::~LayoutRectangleEditor() = default;

LayoutEllipseEditor::LayoutEllipseEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(8, true);
}

LayoutEllipseEditor::~LayoutEllipseEditor() = default;

// ---- DistanceAnnotation ----

DistanceAnnotation::~DistanceAnnotation() = default;

bool DistanceAnnotation::IsA(OvrType type) const
{
    // Adds the annotation family to what the measuring overlay already answers, so selecting all
    // annotations includes it.
    return type == OVRFAMILY_ANNOTATION || DistanceOverlay::IsA(type);
}

std::shared_ptr<XOverlayData> DistanceAnnotation::clone(bool) const
{
    return std::make_shared<DistanceAnnotation>(*this);
}
