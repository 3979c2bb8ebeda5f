/*
 * Places rectangles through a transform of the unit square and derives m_rect from it. Moves,
 * scalings and transforms change m_xform and then call recalcBounds, which overwrites m_rect,
 * including a value set by SetRectangle. Loading runs the other way: SetupAfterLoad builds the
 * transform from the rect. The two concrete classes add their flags, copying and editors.
 */
#include "overlay/shapes/select_area.h"

#include "overlay/editors/overlay_editor.h"
#include "overlay/editors/select_editor.h"

#include "gui/x_output.h"
#include "platform/sv/pen_brush.h"

using SV::T_POINT;
using SV::T_RECTANGLE;

// ------------------------------------------------------------ UnitSquareArea

UnitSquareArea::UnitSquareArea(OvrType type) : XOverlayData(type)
{
    m_rect = T_RECTANGLE<int32_t>(0, 0, 0, 0);
}

UnitSquareArea::UnitSquareArea(const UnitSquareArea& other) : XOverlayData(other)
{
    // Set after the base copy, so the source's rect is dropped and a clone starts without its
    // placement.
    m_rect = T_RECTANGLE<int32_t>(0, 0, 0, 0);
}

UnitSquareArea::~UnitSquareArea() = default;

bool UnitSquareArea::IsA(OvrType type) const
{
    return type == OVRFAMILY_AREA || XOverlayData::IsA(type);
}

T_RECTANGLE<int32_t> UnitSquareArea::GetSelRect(bool justify) const
{
    // The corners may come out reversed: with x scale -20 and offset 50 the left side is 50 and
    // the right 30, which Justify turns into 30 and 50.
    T_RECTANGLE<int32_t> r(m_xform.Translate(DPoint(0, 0)), m_xform.Translate(DPoint(1, 1)));
    if (justify) r.Justify();
    return r;
}

void UnitSquareArea::recalcBounds()
{
    m_rect = GetSelRect(true);
}

void UnitSquareArea::MoveBy(const T_POINT<int32_t>& delta)
{
    m_xform.MoveBy(delta.X(), delta.Y());
    recalcBounds();
}

void UnitSquareArea::MoveTo(const T_POINT<int32_t>& point)
{
    // Measured from the normalised corner that recalcBounds leaves in m_rect, so a mirrored
    // transform still moves by its top-left.
    MoveBy(point - m_rect.TopLeft());
}

void UnitSquareArea::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    m_xform.ScaleBy(x, y, xZero, yZero);
    recalcBounds();
}

void UnitSquareArea::Transform(const LinXForm& xform)
{
    m_xform ^= xform;
    recalcBounds();
}

void UnitSquareArea::SetupAfterLoad()
{
    XOverlayData::SetupAfterLoad();
    // An empty rect leaves the transform unchanged.
    if (m_rect.IsEmpty()) return;
    const double l = m_rect.Left(), t = m_rect.Top();
    // A rect from (10, 20) to (40, 60) gives 30, 0, 10, 0, 40, 20: (0, 0) lands on (10, 20) and
    // (1, 1) on (40, 60).
    m_xform = LinXForm(m_rect.Right() - l, 0, l, 0, m_rect.Bottom() - t, t);
}

void UnitSquareArea::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    // The null brush leaves the image inside the frame visible; the old brush is put back for
    // later drawing.
    const SV::Brush old = output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    output.DrawRect(m_rect, false);
    output.ChangeFillInBrush(old);
}

// ---------------------------------------------------------------- SelectArea

SelectArea::SelectArea(OvrType type, intptr_t parameter)
    : UnitSquareArea(type), m_parameter(parameter)
{
    m_flags = OVRFLAG_CREATE_BY_DRAG;
}

SelectArea::SelectArea(const T_POINT<int32_t>& point, unsigned short modifier)
    : UnitSquareArea(OVRTYPE_SELECT_AREA), m_modifier(modifier)
{
    // Only the rect holds the point, the transform stays at its default; a recalcBounds would
    // replace the point.
    m_rect = T_RECTANGLE<int32_t>(point, point);
}

SelectArea::SelectArea(const SelectArea& other)
    : UnitSquareArea(other), m_parameter(other.m_parameter)
{
    // Replaces the copied flags, so a copy of an area made from a point can be created by dragging
    // as well.
    m_flags = OVRFLAG_CREATE_BY_DRAG;
}

SelectArea::~SelectArea() = default;

SelectArea& SelectArea::operator=(const SelectArea& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& SelectArea::operator=(const XOverlayData& other)
{
    XOverlayData::operator=(other);
    return *this;
}

std::shared_ptr<XOverlayData> SelectArea::clone(bool) const
{
    // Goes through the copy constructor, so the clone keeps the parameter but starts with modifier
    // 0.
    return std::make_shared<SelectArea>(*this);
}

XOverlayEditor* SelectArea::CreateEditor(XOutput& output, const std::shared_ptr<XOverlayData>& self)
{
    return new SelectEditor(output, self);
}

// ------------------------------------------------------------- RectangleArea

RectangleArea::RectangleArea(OvrType type) : UnitSquareArea(type)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_CREATE_BY_DRAG;
}

RectangleArea::RectangleArea(const RectangleArea& other) : UnitSquareArea(other)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_CREATE_BY_DRAG;
}

RectangleArea::~RectangleArea() = default;

RectangleArea& RectangleArea::operator=(const RectangleArea& other)
{
    XOverlayData::operator=(other);
    return *this;
}

std::shared_ptr<XOverlayData> RectangleArea::clone(bool) const
{
    return std::make_shared<RectangleArea>(*this);
}

XOverlayEditor* RectangleArea::CreateEditor(XOutput& output,
                                            const std::shared_ptr<XOverlayData>& self)
{
    return new XScaleableEditor(output, self);
}
