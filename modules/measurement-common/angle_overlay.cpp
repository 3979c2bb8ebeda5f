/*
 * Measures and draws an angle between two legs that start at a common apex, and lets the user
 * create and edit it with the mouse or by value. Point 0 is the apex, points 1 and 2 are the ends
 * of the legs. The overlay keeps them as doubles in m_point and derives the raw pixel points and
 * the bounds from them, so a change of a point has to be followed by recalcBounds. Drawing also
 * measures how far the arc and the label reach beyond the legs, which the extension then includes.
 * The editor changes its working overlay through the edges or SetAngle and passes each new value
 * to the panel, if one is attached.
 */
#include "modules/measurement-common/angle_overlay.h"

#include "base/geometry/d_line.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "modules/measurement-common/measurement_panels.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
#include "platform/sv/font.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

constexpr double kTwoPi = 2 * M_PI;

// Rounds each coordinate to the nearest whole pixel, with halves going away from zero.
T_POINT<int32_t> Rounded(const DPoint& p)
{
    return T_POINT<int32_t>(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
}

// Width or height counting both end pixels; 0 for an empty side.
int32_t Extent(int32_t from, int32_t to, bool empty)
{
    return empty ? 0 : to - from + 1;
}

} // namespace

// ------------------------------------------------------------------ AngleOverlay

AngleOverlay::AngleOverlay() : PolyBaseOverlay(MEATYPE_ANGLE, 3)
{
    m_flags = OVRFLAG_SCALE | OVRFLAG_CREATE_BY_DRAG;
}

// The load fields m_stored and m_readPending are not copied. They carry values between Registrate
// and SetupAfterLoad and are not part of the angle itself.
AngleOverlay::AngleOverlay(const AngleOverlay& other)
    : PolyBaseOverlay(other), m_secondLeg(other.m_secondLeg), m_unit(other.m_unit),
      m_labelTransparent(other.m_labelTransparent)
{
    std::copy(std::begin(other.m_point), std::end(other.m_point), std::begin(m_point));
}

AngleOverlay& AngleOverlay::operator=(const AngleOverlay& other)
{
    // The cast selects the overload for the base type, so both assignments share one body. Without
    // it this operator would call itself without end.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

AngleOverlay::~AngleOverlay() = default;

// Takes over the base part from whatever overlay is given. The points, the second leg, the unit
// and the label setting follow only if the source is an angle too; otherwise they keep their
// values.
XOverlayData& AngleOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    PolyBaseOverlay::operator=(other);
    if (const auto* o = dynamic_cast<const AngleOverlay*>(&other)) {
        std::copy(std::begin(o->m_point), std::end(o->m_point), std::begin(m_point));
        m_secondLeg = o->m_secondLeg;
        m_unit = o->m_unit;
        m_labelTransparent = o->m_labelTransparent;
    }
    return *this;
}

std::shared_ptr<XOverlayData> AngleOverlay::clone(bool) const
{
    return std::make_shared<AngleOverlay>(*this);
}

bool AngleOverlay::IsA(OvrType type) const
{
    return type == MEATYPE_ANGLE || type == OVRFAMILY_MEASUREMENT || PolyBaseOverlay::IsA(type);
}

// A unit other than degree or radian is ignored and the previous one stays.
void AngleOverlay::SetUnit(short unit)
{
    if (unit == XUNIT_DEGREE || unit == XUNIT_RADIAN) m_unit = unit;
}

// Widens the bounds of the legs on all sides by the larger of the two extents. Draw measures
// these, so the arc and the label are included as they were last drawn.
T_RECTANGLE<int32_t> AngleOverlay::GetExtension() const
{
    T_RECTANGLE<int32_t> r(m_rect);
    const int32_t e = std::max(m_extentX, m_extentY);
    InflateRectangle(r, e, e);
    return r;
}

// Converts the stored points to raw pixels and takes the smallest rectangle around them. While
// there is no second leg, point 2 is put on the apex so that it cannot widen the rectangle.
void AngleOverlay::recalcBounds()
{
    m_points.resize(3);
    for (size_t i = 0; i < 3; ++i)
        m_points[i] = m_xform.Translate(m_point[i]);
    if (!m_secondLeg) m_points[2] = m_points[0];
    int32_t l = m_points[0].X(), t = m_points[0].Y(), r = l, b = t;
    for (const T_POINT<int32_t>& p : m_points) {
        l = std::min(l, p.X());
        t = std::min(t, p.Y());
        r = std::max(r, p.X());
        b = std::max(b, p.Y());
    }
    m_rect = T_RECTANGLE<int32_t>(l, t, r, b);
}

// Takes a raw point and stores it through the inverse transformation. Setting point 2 is what
// makes the second leg exist; an index above 2 is ignored.
void AngleOverlay::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    if (index > 2) return;
    m_point[index] = m_inverse.TranslateDouble(point);
    if (index == 2) m_secondLeg = true;
    recalcBounds();
}

// Moves the loaded pairs into the points and clears the flag, so that a later call cannot
// overwrite edited points with them. A loaded angle counts as complete, and the bounds are
// computed last because they depend on the second leg.
void AngleOverlay::SetupAfterLoad()
{
    if (m_readPending) {
        for (int i = 0; i < 3; ++i)
            m_point[i] = DPoint(m_stored[i].A(), m_stored[i].B());
        m_readPending = false;
    }
    PolyBaseOverlay::SetupAfterLoad();
    m_secondLeg = true;
    recalcBounds();
}

// Returns the angle from leg 1 to leg 2 in the current unit, from 0 up to a full turn, or
// NOT_DEFINED if a leg is missing or has no length. Since y grows downwards, it counts
// counterclockwise on the screen: with the apex at (0, 0), point 1 at (10, 0) and point 2 at (0,
// -10) the result is 0 - (-90) = 90 degrees. With the two ends exchanged it is -90 + 360 = 270.
double AngleOverlay::GetAngle() const
{
    const DPoint p0 = RawPoint(0), p1 = RawPoint(1), p2 = RawPoint(2);
    if (!m_secondLeg || p1 == p0 || p2 == p0) return NOT_DEFINED;
    double a =
        std::atan2(p1.Y() - p0.Y(), p1.X() - p0.X()) - std::atan2(p2.Y() - p0.Y(), p2.X() - p0.X());
    if (a < 0) a += kTwoPi;
    return m_unit == XUNIT_RADIAN ? a : a * 180.0 / M_PI;
}

// Keeps leg 1 and places point 2 by turning that leg, so leg 2 gets the length of leg 1. For w =
// (10, 0) and 90 degrees, point 2 lies at (0, -10) from the apex, which GetAngle reads as 90.
// Point 2 is rounded to whole pixels, so the value read back can differ a little from the one
// entered, most of all with short legs.
void AngleOverlay::SetAngle(double angle)
{
    const double radians = m_unit == XUNIT_RADIAN ? angle : angle * 0.017453292519943295;
    const double c = std::cos(radians), s = std::sin(radians);
    const DPoint p0 = RawPoint(0);
    DPoint w = RawPoint(1) - p0;
    if (w.Length() < 1e-10) {
        // Leg 1 has no length and so no direction to turn. It takes over leg 2, or a unit vector
        // to the right if that is empty too. This has to happen before point 2 is overwritten.
        w = RawPoint(2) - p0;
        if (w.Length() < 1e-10) w = DPoint(1, 0);
        m_point[1] = m_inverse.TranslateDouble(p0 + w);
    }
    const DPoint p2(RoundHalfAway(p0.X() + w.X() * c + w.Y() * s),
                    RoundHalfAway(p0.Y() + w.Y() * c - w.X() * s));
    m_point[2] = m_inverse.TranslateDouble(p2);
    recalcBounds();
}

bool AngleOverlay::IsHit(const T_POINT<int32_t>& point, const T_SIZE<int32_t>& tolerance) const
{
    if (!XOverlayData::IsHit(point, tolerance)) return false;
    // The sum of both tolerances is compared with twice the distance, so a leg is hit when the
    // point is closer than their mean: with 3 and 5, closer than 4 pixels.
    const double t = double(tolerance.Width()) + tolerance.Height();
    const DPoint p(point), p0 = RawPoint(0), p1 = RawPoint(1), p2 = RawPoint(2);
    auto nearLeg = [&](const DPoint& end) {
        // A leg without length defines no line, so the distance to its end point is used instead.
        if (end == p0) return t > 2 * (p - end).Length();
        return t > 2 * std::fabs(DLine(p0, end, 1).Distance(p));
    };
    if (p1 == p0) return nearLeg(p1); // the second leg is not tested
    if (nearLeg(p1)) return true;
    return m_secondLeg && nearLeg(p2);
}

// Hits when one of the legs meets the rectangle. An empty rectangle hits nothing, and the sides
// are put in order first, as a rectangle may be drawn in any direction.
bool AngleOverlay::IsHit(const T_RECTANGLE<int32_t>& rect) const
{
    if (rect.IsEmpty()) return false;
    T_RECTANGLE<int32_t> r(rect);
    r.Justify();
    const DRectangle box(r.Left(), r.Top(), r.Right(), r.Bottom());
    DPoint a = RawPoint(0), b = RawPoint(1);
    if (IntersectLine(a, b, box, 0)) return true;
    if (!m_secondLeg) return false;
    // The apex is read again, so the second test does not depend on what the first call leaves in
    // a and b.
    DPoint c = RawPoint(0), d = RawPoint(2);
    return IntersectLine(c, d, box, 0);
}

SV::String AngleOverlay::GetText(double radians) const
{
    if (m_unit == XUNIT_RADIAN) return StringUtil::StringPrintf("%1.4lf", radians);
    return StringUtil::StringPrintf("%1.2lf \xB0", radians * 180.0 / M_PI);
}

// Draws the legs, then the arc, then the label along the bisector, and finally records how far arc
// and label reach beyond the legs. It therefore changes the overlay, and the extension is up to
// date only after it has run.
void AngleOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    output.DrawLine(m_points[0], m_points[1], false);
    if (m_secondLeg)
        output.DrawLine(m_points[0], m_points[2], false);
    else
        m_points[2] = m_points[0];
    const DPoint p0 = RawPoint(0);
    const DPoint l1 = RawPoint(1) - p0, l2 = RawPoint(2) - p0;
    // Cleared before the early returns below, so that no extent of an earlier drawing stays
    // behind.
    m_extentX = m_extentY = 0;
    const double n1 = l1.Length(), n2 = l2.Length();
    // Written as a negation so that a length that is not a number also ends here, before the
    // divisions by n1 and n2.
    if (!(n1 > 0 && n2 > 0)) return;
    const double t1 = std::atan2(l1.Y(), l1.X()), t2 = std::atan2(l2.Y(), l2.X());
    double d = t1 - t2;

    const SV::Font& font = output.GetFont();
    const T_SIZE<int32_t> fontSize = output.toRaw(font.GetSize());
    const double e = std::max(fontSize.Width(), fontSize.Height());
    // Three times the font size, but at most 0.9 of the shorter leg, so the arc ends on both legs.
    const int32_t r = RoundHalfAway(std::min({3 * e, 0.9 * n1, 0.9 * n2}));
    // Uses the signed difference, before the full turn is added: legs that lie on each other get
    // no arc.
    if (r > 0 && std::fabs(d) > 1e-4) {
        const T_POINT<int32_t> c = m_points[0];
        output.DrawArc(T_RECTANGLE<int32_t>(c.X() - r, c.Y() - r, c.X() + r, c.Y() + r),
                       m_points[1], m_points[2], false);
        m_extentX = m_extentY = r;
    }
    if (d < 0) d += kTwoPi;
    const SV::String text = GetText(d);

    const DPoint e1 = l1 / n1, e2 = l2 / n2, s = e1 + e2;
    DPoint direction;
    if (s.Length() < 1e-10) {
        direction = DPoint(-e1.X(), e1.Y());
    } else {
        direction = s / s.Length();
        // The sum of the unit vectors points into the smaller angle between the legs. Above 180
        // degrees the measured angle is on the other side, so the label is moved there.
        if (d > M_PI) direction = -direction;
    }
    // At 3.3 font sizes the label begins just outside the arc of 3 sizes, but on short legs no
    // farther out than the shorter one.
    const double reach = std::min({n1, n2, 3.3 * e});
    const T_POINT<int32_t> anchor = Rounded(p0 + direction * reach);

    const short rotation =
        short(1800 + int32_t(std::atan2(direction.Y(), direction.X()) * 572.9577951308232));
    const short device = output.AngleToDevice(rotation);
    int32_t flags = XTEXT_VCENTER | XTEXT_DEVICE_SIZE | XTEXT_CONTRAST;
    if (m_labelTransparent || font.IsTransparent()) flags |= XTEXT_TRANSPARENT;
    short orientation = rotation;
    // Keeps the text from standing on its head. If the device angle is 1800 as well, the label is
    // left-aligned and turned by half to 3600 % 3600 = 0, so it runs level away from the apex. On
    // the opposite side it is right-aligned and ends at the anchor.
    if (device < 901 || device > 2700) {
        flags |= XTEXT_RIGHT;
    } else {
        flags |= XTEXT_LEFT;
        orientation = short((rotation + 1800) % 3600);
    }
    T_RECTANGLE<int32_t> covered(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    output.DrawText(anchor, text, font, flags, orientation, &covered);
    // Nothing was covered by the text, so the extents of the arc remain.
    if (covered.IsEmpty()) return;
    const T_RECTANGLE<int32_t> all = m_rect.GetUnion(covered);
    const bool rectEmpty = m_rect.IsEmpty();
    // The growth is the width of the union less that of the legs: legs from 0 to 100 and a union
    // from 0 to 130 give 131 - 101 = 30.
    m_extentX = std::max(m_extentX, Extent(all.Left(), all.Right(), all.IsEmpty()) -
                                        Extent(m_rect.Left(), m_rect.Right(), rectEmpty));
    m_extentY = std::max(m_extentY, Extent(all.Top(), all.Bottom(), all.IsEmpty()) -
                                        Extent(m_rect.Top(), m_rect.Bottom(), rectEmpty));
}

XOverlayEditor* AngleOverlay::CreateEditor(XOutput& output,
                                           const std::shared_ptr<XOverlayData>& self)
{
    return new AngleOverlayEditor(output, self);
}

// Reads one point in the older form, a pair of whole numbers. It returns 0 without a loader or
// when reading fails, and the stored pair then stays as it was.
int AngleOverlay::LoadOldPoint(XLoader* loader, int index)
{
    SV::T_PAIR<int32_t> p;
    if (!loader || !loader->ReadLPairItem(&p, 1)) return 0;
    if (index >= 0 && index <= 2) m_stored[index] = DPair(p.A(), p.B());
    return 1;
}

// The pairs are filled from the current points in every mode: they are what is written on saving,
// and on loading they stand in for items that do not come. Items 101 to 103, one whole-number pair
// per point, are accepted only when loading; item 104 holds all three points as doubles. The links
// keep a pointer to this overlay, so it must outlive their use.
void AngleOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    PolyBaseOverlay::Registrate(list, mode, user);
    for (int i = 0; i < 3; ++i)
        m_stored[i] = DPair(m_point[i].X(), m_point[i].Y());
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        m_readPending = true;
        for (int i = 0; i < 3; ++i)
            list->Registrate(unsigned(101 + i), XLoadList::LoaderLink([this, i](XLoader* l, void*) {
                                 LoadOldPoint(l, i);
                             }));
    }
    list->Registrate(104, m_stored, 3);
}

// ------------------------------------------------------------ AngleOverlayEditor

AngleOverlayEditor::AngleOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x0017, true);
    m_mode = OVREDIT_ROTATE;
}

AngleOverlayEditor::~AngleOverlayEditor()
{
    // The panel may still point to this editor, so it is told to forget it.
    if (m_panel) m_panel->ForgetEditor(this);
}

// Gives null if the working overlay is not an angle, which the callers check for.
AngleOverlay* AngleOverlayEditor::Angle() const
{
    return dynamic_cast<AngleOverlay*>(m_work.get());
}

void AngleOverlayEditor::ShowAngle() const
{
    if (m_panel) m_panel->ShowAngle(GetAngleValue());
}

// Moves the edge as the base class does and then refreshes the value in the panel, so it follows
// the drag.
void AngleOverlayEditor::MoveEdgeBy(uint32_t index, const T_POINT<int32_t>& delta)
{
    XEditorWithHandles::MoveEdgeBy(index, delta);
    ShowAngle();
}

void AngleOverlayEditor::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    XEditorWithHandles::SetEdge(index, point);
    ShowAngle();
}

void AngleOverlayEditor::StartDown(XMouse* mouse)
{
    if (XApp* app = XApp::Get())
        (void)app->MsgToXId(MEA_CONTROL_XID, MEA_DATA_XID, MEAMSG_REATTACH, 0, nullptr);
    XEditorWithHandles::StartDown(mouse);
}

void AngleOverlayEditor::Show()
{
    XEditorWithHandles::Show();
    InitBounds(); // the arc and the text change the extension
}

DragAction* AngleOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_CREATE_DRAG && m_mode != EDIT_NEXT_LEG)
        return XEditorWithHandles::GetDragAction(point);
    // An action already running is kept. After the first leg is released, this is the one that
    // AngleDragMouseUp made for the next leg.
    if (m_drag) return m_drag;
    const T_POINT<int32_t> raw = m_output->toRaw(point);
    // An end lying on the apex is a leg not yet placed. Leg 1 comes first, then leg 2; once both
    // are placed the base class decides.
    if (GetEdge(1) == GetEdge(0)) return new MoveEdgeAction(*this, raw, 1);
    if (GetEdge(2) == GetEdge(0)) return new MoveEdgeAction(*this, raw, 2);
    return XEditorWithHandles::GetDragAction(point);
}

// During creation this completes the angle with a second leg of the same length, 30 degrees from
// the first: for the apex (0, 0) and point 1 at (100, 0), point 2 becomes (87, -50). While editing
// it exchanges the legs, so 30 degrees become 330. Either way the editor ends in edge mode.
void AngleOverlayEditor::NextEditMode()
{
    AngleOverlay* angle = Angle();
    if (angle && m_mode == OVREDIT_CREATE_DRAG) {
        const DPoint p0(GetEdge(0)), p1(GetEdge(1));
        const double r = (p1 - p0).Length();
        const double a = std::atan2(p1.Y() - p0.Y(), p1.X() - p0.X()) - 0.5235987755982988;
        XEditorWithHandles::SetEdge(2, Rounded(p0 + DPoint(std::cos(a) * r, std::sin(a) * r)));
    } else if (angle && (m_mode == OVREDIT_EDGES || m_mode == OVREDIT_ROTATE)) {
        const T_POINT<int32_t> p1 = GetEdge(1), p2 = GetEdge(2);
        // Calls the base version, so the panel does not show a value while both ends lie on the
        // same point. ShowAngle below reports the result once.
        XEditorWithHandles::SetEdge(1, p2);
        XEditorWithHandles::SetEdge(2, p1);
    }
    m_mode = OVREDIT_EDGES;
    ShowAngle();
}

void AngleOverlayEditor::LinkDragMouse(XMouse* mouse)
{
    if (!mouse) return;
    // A drag that is still linked is released first, so that the mouse has one set of handlers at
    // a time.
    if (mouse->IsDragging()) mouse->UnlinkDraging();
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       GetDragUpLink(), LINK(this, XOverlayEditor, DragMouseCancel));
    mouse->Capture(nullptr);
}

SV::Link AngleOverlayEditor::GetDragUpLink()
{
    return LINK(this, AngleOverlayEditor, AngleDragMouseUp);
}

// While an angle is being created, releasing the button does not end the drag as long as a leg
// still lies on the apex. In other modes the base class handles the release.
int32_t AngleOverlayEditor::AngleDragMouseUp(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG && m_mode != EDIT_NEXT_LEG)
        return WithHandlesDragMouseUp(mouse);
    int32_t edge = -1;
    if (GetEdge(1) == GetEdge(0))
        edge = 1;
    else if (GetEdge(2) == GetEdge(0))
        edge = 2;
    if (edge < 0) {
        // Both legs are placed: the creation is over and the legs stay as
        // drawn (a release without moving must not turn them round).
        mouse->UnlinkDraging();
        m_dragMouse = nullptr;
        // Hidden before the state changes and shown again afterwards, now with its handles.
        Hide();
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
        m_mode = OVREDIT_EDGES;
        m_handlesVisible = true;
        Show();
        ShowAngle();
        if (m_docWin) m_docWin->InvalidateDocWin();
        return 1;
    }
    // The drag goes on without the button: the next leg follows the pointer.
    DeleteDragAction();
    m_mode = EDIT_NEXT_LEG;
    m_drag = new MoveEdgeAction(*this, m_output->toRaw(mouse->GetPoint()), edge);
    StateSet(OVRSTATE_DRAGGED, true);
    return 1;
}

SV::Window* AngleOverlayEditor::GetPanel() const
{
    return m_panel;
}

// Attaches a panel, or detaches it when null. The unit is passed before the value, because the
// value is given in that unit.
void AngleOverlayEditor::SetPanel(AngleEditPanel* panel)
{
    m_panel = panel;
    if (!m_panel) return;
    if (const AngleOverlay* angle = Angle()) m_panel->SetUnit(angle->GetUnit());
    ShowAngle();
}

void AngleOverlayEditor::SetUnit(short unit)
{
    if (AngleOverlay* angle = Angle()) angle->SetUnit(unit);
    // Attaching the same panel again sends it the unit and the converted value. The unit is read
    // back from the overlay, so a refused one does not reach the panel.
    SetPanel(m_panel);
}

double AngleOverlayEditor::GetAngleValue() const
{
    const AngleOverlay* angle = Angle();
    return angle ? angle->GetAngle() : AngleOverlay::NOT_DEFINED;
}

// Sets the angle from a typed value in the current unit and returns 0 if there is no angle. The
// first call starts a key action and every call restarts the 250 ms timer, so values that follow
// each other quickly share one action.
int32_t AngleOverlayEditor::SetAngleValue(double value)
{
    AngleOverlay* angle = Angle();
    if (!angle) return 0;
    if (!m_key) {
        m_keyTimer.SetTimeout(250);
        m_keyTimer.SetTimeoutHdl(LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl));
        m_key = new KeyAction(*this);
    }
    m_keyTimer.Start();
    // The old picture is removed while the old bounds still apply; only then are the angle and the
    // bounds changed.
    Hide();
    angle->SetAngle(value);
    InitBounds();
    Show();
    return 1;
}
