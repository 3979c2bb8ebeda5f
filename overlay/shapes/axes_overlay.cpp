/*
 * Draws two arrows from a shared corner with a text beyond each tip, and copies, stores and
 * reloads that shape. The rectangle m_axes is the source of the geometry: recalcBounds maps three
 * of its corners through m_xform into m_points and m_rect, and Draw works from m_points alone.
 * Code that changes m_axes or the transform therefore needs recalcBounds to run before the next
 * drawing. Texts and tip size don't affect m_points or m_rect.
 */
#include "overlay/shapes/axes_overlay.h"

#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "gui/figure_outline.h"
#include "gui/x_output.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;

AxesOverlay::AxesOverlay(const DRectangle& rect, const SV::String& firstText,
                         const SV::String& secondText, bool fixedRatio)
    : PolyBaseOverlay(OVRTYPE_AXES, 3), m_axes(rect), m_firstText(firstText),
      m_secondText(secondText)
{
    if (fixedRatio) m_flags |= OVRFLAG_FIXED_RATIO;
    m_drawFlags |= OVRDRAW_OPEN;
    // Base constructors can't reach this class's override, so the points are computed here, once
    // m_axes is set.
    recalcBounds();
}

AxesOverlay::AxesOverlay(const AxesOverlay& other)
    : PolyBaseOverlay(other), m_axes(other.m_axes), m_firstText(other.m_firstText),
      m_secondText(other.m_secondText), m_tipSize(other.m_tipSize)
{
    recalcBounds();
}

AxesOverlay::~AxesOverlay() = default;

AxesOverlay& AxesOverlay::operator=(const AxesOverlay& other)
{
    // The cast selects the virtual overload below; without it this operator would call itself
    // without end.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& AxesOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    PolyBaseOverlay::operator=(other);
    // A source of another overlay type passes on just its base part; the axes, texts and tip size
    // here then stay as they were.
    if (auto* o = dynamic_cast<const AxesOverlay*>(&other)) {
        m_axes = o->m_axes;
        m_firstText = o->m_firstText;
        m_secondText = o->m_secondText;
        m_tipSize = o->m_tipSize;
    }
    return *this;
}

void AxesOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    PolyBaseOverlay::Registrate(list, mode, user);
    // Field numbers have meaning per overlay type only: DistanceOverlay uses 101 to 103 for
    // different data.
    list->Registrate(101, &m_tipSize);
    list->Registrate(102, &m_firstText);
    list->Registrate(103, &m_secondText);
}

bool AxesOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_AXES || type == OVRFAMILY_ANNOTATION || PolyBaseOverlay::IsA(type);
}

std::shared_ptr<XOverlayData> AxesOverlay::clone(bool) const
{
    return std::make_shared<AxesOverlay>(*this);
}

void AxesOverlay::Transform(const LinXForm& xform)
{
    PolyBaseOverlay::Transform(xform);
    Reshape();
}

void AxesOverlay::Transform(const RTransformation& trafo)
{
    PolyBaseOverlay::Transform(trafo);
    Reshape();
}

void AxesOverlay::recalcBounds()
{
    // With an identity transform, left 10, top 20, right 110 and bottom 70 give the points
    // (110,20), (10,20) and (10,70). The box starts at the first point and grows by the other two,
    // so it stays correct when the transform flips or rotates the corners.
    m_points.resize(3);
    m_points[0] = m_xform.Translate(DPoint(m_axes.Right(), m_axes.Top()));
    m_points[1] = m_xform.Translate(DPoint(m_axes.Left(), m_axes.Top()));
    m_points[2] = m_xform.Translate(DPoint(m_axes.Left(), m_axes.Bottom()));
    T_RECTANGLE<int32_t> r(m_points[0], m_points[0]);
    r.Union(T_RECTANGLE<int32_t>(m_points[1], m_points[1]));
    r.Union(T_RECTANGLE<int32_t>(m_points[2], m_points[2]));
    m_rect = r;
}

void AxesOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    PolyBaseOverlay::Draw(output);
    // Both direction vectors run from the tip back to the shared corner m_points[1].
    DrawTip(output, m_points[0], m_points[1] - m_points[0], short(m_tipSize), 1);
    DrawTip(output, m_points[2], m_points[1] - m_points[2], short(m_tipSize), 1);
    // Texts are left out from the dragged state upwards; the lines and tips are already drawn by
    // then.
    if (m_state >= OVRSTATE_DRAGGED) return;

    // An axis of almost no length is returned undivided, which avoids a division by zero and
    // leaves its text practically on the tip.
    auto unit = [](const DPoint& v) { return v.Length() > 1e-9 ? v / v.Length() : v; };
    const DPoint u1 = unit(DPoint(m_points[0]) - DPoint(m_points[1]));
    const DPoint u2 = unit(DPoint(m_points[2]) - DPoint(m_points[1]));
    const SV::Pen oldPen = output.GetPen();
    const SV::Font oldFont = output.GetFont();
    SV::Font font(oldFont);
    SV::Pen pen(oldPen);
    ChangePenAndColor(m_state, pen, font, output);
    // Font height is in device pixels while the text position is raw, so it is divided by the
    // larger zoom ratio. Height 12 at zoom 2 gives h = 6, which puts the text centre 3 raw units
    // beyond the tip.
    const double zoom = std::max(output.GetDeviceWidthToRawRatio().ToDouble(),
                                 output.GetDeviceHeightToRawRatio().ToDouble());
    const double h = zoom > 0 ? font.GetSize().Height() / zoom : 0.0;
    // The axis names stand out from the image below them, as labels do.
    const int32_t flags =
        XTEXT_HCENTER | XTEXT_VCENTER | XTEXT_DEVICE_SIZE | XTEXT_TRANSPARENT | XTEXT_CONTRAST;
    output.DrawText(DPoint(m_points[0]) + u1 * (0.5 * h), m_firstText, font, flags,
                    output.AngleToRaw(0));
    output.DrawText(DPoint(m_points[2]) + u2 * (0.5 * h), m_secondText, font, flags,
                    output.AngleToRaw(0));
    output.ChangeFont(oldFont);
    output.ChangePen(oldPen);
}

XOverlayEditor* AxesOverlay::CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&)
{
    return nullptr;
}

void AxesOverlay::WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const
{
    if (!app) return;
    PolyBaseOverlay::WriteToIniFile(app, group, key);
    app->WriteKey(key + ".AXESOVRTAG_TIPSIZE", SV::String(m_tipSize));
    app->WriteKey(key + ".AXESOVRTAG_TEXTX", m_firstText);
    app->WriteKey(key + ".AXESOVRTAG_TEXTY", m_secondText);
}

void AxesOverlay::ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key)
{
    if (!app) return;
    PolyBaseOverlay::ReadFromIniFile(app, group, key);
    // An empty result means no change, so a missing key keeps the current tip size or text.
    SV::String v = app->ReadKey(key + ".AXESOVRTAG_TIPSIZE", SV::String());
    if (!v.IsEmpty()) m_tipSize = v.ToUShort();
    v = app->ReadKey(key + ".AXESOVRTAG_TEXTX", SV::String());
    if (!v.IsEmpty()) m_firstText = v;
    v = app->ReadKey(key + ".AXESOVRTAG_TEXTY", SV::String());
    if (!v.IsEmpty()) m_secondText = v;
}
