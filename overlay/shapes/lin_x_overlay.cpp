/*
 * Keeps an affine transform, its cached inverse and the image bounds in step. Moves, scalings and
 * transforms change m_xform, then call RefreshInverse and last the derived class's recalcBounds,
 * which works from the finished transform. After a load the same two steps run in SetupAfterLoad.
 * SetTransformator and ReadFromIniFile do not call recalcBounds themselves, so the image geometry
 * has to be brought up to date after them.
 */
#include "overlay/shapes/lin_x_overlay.h"

#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"

using SV::T_POINT;

LinXOverlayData::LinXOverlayData(OvrType type) : XOverlayData(type)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_ROTATE;
}

LinXOverlayData::LinXOverlayData(const LinXOverlayData& other)
    : XOverlayData(other), m_xform(other.m_xform), m_inverse(other.m_inverse)
{
}

LinXOverlayData::~LinXOverlayData() = default;

void LinXOverlayData::Registrate(XLoadList* list, short mode, void* user)
{
    XOverlayData::Registrate(list, mode, user);
    list->Registrate(2, m_xform.GetMatrix(), 6);
    // The inverse is not registered; after a read it still belongs to the previous transform until
    // SetupAfterLoad rebuilds it.
    list->Registrate(8, &m_xform);
}

bool LinXOverlayData::IsA(OvrType type) const
{
    return type == OVRKIND_LINXFORM || XOverlayData::IsA(type);
}

XOverlayData& LinXOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    XOverlayData::operator=(other);
    // A source of another kind hands over its base fields only; transform and inverse then stay as
    // they are.
    if (auto* o = dynamic_cast<const LinXOverlayData*>(&other)) {
        m_xform = o->m_xform;
        m_inverse = o->m_inverse;
    }
    return *this;
}

LinXOverlayData& LinXOverlayData::operator=(const LinXOverlayData& other)
{
    // The cast picks the virtual overload, so a derived class's override runs and copies its own
    // fields too.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

bool LinXOverlayData::HasSameLinXData(const LinXOverlayData& other) const
{
    return HasSameBaseData(other) && m_xform == other.m_xform;
}

void LinXOverlayData::RefreshInverse()
{
    m_inverse = m_xform;
    m_inverse.Invert();
}

void LinXOverlayData::MoveTo(const T_POINT<int32_t>& point)
{
    // With the top-left corner at (10, 20), a move to (15, 18) becomes the delta (5, -2); m_rect
    // must be current for this.
    MoveBy(point - m_rect.TopLeft());
}

void LinXOverlayData::MoveBy(const T_POINT<int32_t>& delta)
{
    m_xform.MoveBy(delta.X(), delta.Y());
    RefreshInverse();
    recalcBounds();
}

void LinXOverlayData::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    m_xform.ScaleBy(x, y, xZero, yZero);
    RefreshInverse();
    recalcBounds();
}

void LinXOverlayData::Transform(const LinXForm& xform)
{
    m_xform ^= xform;
    RefreshInverse();
    m_cornerLabels.Transform(xform);
    recalcBounds();
}

void LinXOverlayData::Transform(const RTransformation& trafo)
{
    trafo.Transform(m_xform);
    RefreshInverse();
    m_cornerLabels.Transform(trafo);
    recalcBounds();
}

void LinXOverlayData::SetTransformator(const LinXForm& xform)
{
    m_xform = xform;
    RefreshInverse();
}

void LinXOverlayData::SetupAfterLoad()
{
    XOverlayData::SetupAfterLoad();
    RefreshInverse();
    recalcBounds();
}

void LinXOverlayData::WriteToIniFile(XApp* app, const SV::String& group,
                                     const SV::String& key) const
{
    if (!app) return;
    XOverlayData::WriteToIniFile(app, group, key);
    app->WriteKey(key + ".2", m_xform.GetParam());
}

void LinXOverlayData::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    const SV::String v = app->ReadKey(key + ".2", SV::String());
    // An empty value keeps the transform already held.
    if (!v.IsEmpty()) m_xform.SetParam(v);
    RefreshInverse();
    XOverlayData::ReadFromIniFile(app, group, key);
}
