/*
 * Keeps a four-corner outline and the inverse of its affine part in step while the overlay is
 * moved, scaled, transformed or has a corner dragged. Changes to the affine part go to m_form
 * first, then to RefreshInverse, then to recalcBounds. A corner drag takes its point back through
 * m_inverse, so the inverse must already match m_form.
 */
#include "array/display/edge_overlay.h"

using SV::T_POINT;

EdgeOverlayData::EdgeOverlayData(OvrType type) : XOverlayData(type)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_ROTATE | OVRFLAG_EDGES;
}

EdgeOverlayData::EdgeOverlayData(const EdgeOverlayData& other)
    : XOverlayData(other), m_form(other.m_form), m_inverse(other.m_inverse)
{
}

EdgeOverlayData::~EdgeOverlayData() = default;

bool EdgeOverlayData::IsA(OvrType type) const
{
    return type == OVRKIND_EDGE || XOverlayData::IsA(type);
}

XOverlayData& EdgeOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    XOverlayData::operator=(other);
    // An overlay that is no outline leaves m_form and m_inverse as they were.
    if (auto* o = dynamic_cast<const EdgeOverlayData*>(&other)) {
        m_form = o->m_form;
        m_inverse = o->m_inverse;
    }
    return *this;
}

EdgeOverlayData& EdgeOverlayData::operator=(const EdgeOverlayData& other)
{
    // The cast selects the virtual overload; without it this operator would call itself endlessly.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

void EdgeOverlayData::RefreshInverse()
{
    // The cast drops the corners, so the affine part alone is inverted, not the deformation.
    m_inverse = static_cast<const LinXForm&>(m_form);
    m_inverse.Invert();
}

void EdgeOverlayData::SetEdgeForm(const EdgeForm& form)
{
    m_form = form;
    RefreshInverse();
}

void EdgeOverlayData::MoveTo(const T_POINT<int32_t>& point)
{
    MoveBy(point - m_rect.TopLeft());
}

void EdgeOverlayData::MoveBy(const T_POINT<int32_t>& delta)
{
    m_form.MoveBy(delta.X(), delta.Y());
    RefreshInverse();
    recalcBounds();
}

void EdgeOverlayData::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    m_form.LinXForm::ScaleBy(x, y, xZero, yZero);
    RefreshInverse();
    recalcBounds();
}

void EdgeOverlayData::Transform(const LinXForm& xform)
{
    m_form ^= xform;
    RefreshInverse();
    recalcBounds();
}

void EdgeOverlayData::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    if (index > 3) return;
    m_form.Edge(int(index)) = m_inverse.TranslateDouble(point);
    // The affine part is untouched, so m_inverse stays valid.
    m_form.InitForm();
    recalcBounds();
}

T_POINT<int32_t> EdgeOverlayData::GetEdge(uint32_t index) const
{
    return index > 3 ? T_POINT<int32_t>(0, 0) : m_form.GetEdge(int(index));
}

void EdgeOverlayData::MoveEdgeBy(uint32_t index, const T_POINT<int32_t>& delta)
{
    // For an index above 3 GetEdge yields (0, 0), but SetEdge then ignores the call.
    SetEdge(index, GetEdge(index) + delta);
}

void EdgeOverlayData::Normalize()
{
    m_form.Normalize();
    RefreshInverse();
}
