/*
 * Turns mouse and key input into changes of the origin ellipse's working copy, with m_mode
 * deciding how a press, release or redraw is treated. A press is converted to raw coordinates and
 * snapped, then either sets point 0, appends a point or starts a drag; the release may chain a
 * second drag before the base class finishes. Changes that alter the outline are bracketed by Hide
 * and Show, and Show renews the bounds the next Hide relies on. Start takes a snapshot of points
 * and flags, against which End decides whether to refit.
 */
#include "modules/crystallography/ellipse_overlay_editor.h"

#include "base/geometry/rounding.h"
#include "framework/app/x_app.h"
#include "framework/extension/x_control.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "overlay/editors/drag_action.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sound.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;

namespace {

// Resource ids of the two mouse pointers, looked up in the measurement control's resource manager
// by SetPointer.
constexpr uint16_t kPointerSnap = 257;
constexpr uint16_t kPointerPoints = 258;

// The 13 x 13 handle picture of the point editing and its mask, made once.
const SV::Bitmap& PointHandle(bool mask)
{
    // Static, because the editor hands out pointers to these bitmaps, which must outlive the call.
    static SV::Bitmap picture[2];
    SV::Bitmap& b = picture[mask ? 1 : 0];
    if (!b.IsEmpty()) return b;
    const SV::Color black = SV::Color::FromRGB8(0, 0, 0);
    const SV::Color white = SV::Color::FromRGB8(255, 255, 255);
    const SV::Color ground = mask ? white : black;
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(SV::T_SIZE<short>(13, 13));
    dev.ChangePen(SV::Pen(ground));
    dev.ChangeFillInBrush(SV::Brush(ground));
    dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 12, 12));
    // The mask is black where the handle shows and white where the image stays visible. Both
    // rectangles are filled with the ground colour, so only a frame two pixels wide remains,
    // around a 9 x 9 opening (pixels 2 to 10).
    const SV::Pen pen = mask ? SV::Pen(black)
                             : (XPen::IsInitialised() ? XPen::GetPen(XPEN_RED_12) : SV::Pen(black));
    dev.ChangePen(pen);
    dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 12, 12));
    dev.DrawRect(SV::T_RECTANGLE<short>(1, 1, 11, 11));
    b = dev.GetBitmap(T_POINT<short>(0, 0), SV::T_SIZE<short>(13, 13));
    return b;
}

} // namespace

EllipseOverlayEditor2::EllipseOverlayEditor2(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(0x1F, true);
    m_mode = OVREDIT_EDGES;
}

EllipseOverlayEditor2::~EllipseOverlayEditor2() = default;

EllipseOverlayData* EllipseOverlayEditor2::GetEllipseOverlay() const
{
    return dynamic_cast<EllipseOverlayData*>(m_work.get());
}

bool EllipseOverlayEditor2::Start(const EventLink& link, OvrEditMode mode)
{
    // The constructor sets both option groups; from here on exactly one is set, 0x0F while
    // creating and 0x10 otherwise.
    if (mode == OVREDIT_CREATE) {
        SetOptions(0x0F, true);
        SetOptions(0x10, false);
    } else {
        SetOptions(0x10, true);
        SetOptions(0x0F, false);
    }
    if (const EllipseOverlayData* e = GetEllipseOverlay()) {
        m_startPoints = e->GetPoints();
        m_startFlags = e->GetPointFlags();
    }
    return XScaleableEditor::Start(link, mode);
}

bool EllipseOverlayEditor2::PointsChanged() const
{
    const EllipseOverlayData* e = GetEllipseOverlay();
    // The flags are compared too, since setting a point can mark it as set without changing its
    // coordinates.
    return e && (e->GetPoints() != m_startPoints || e->GetPointFlags() != m_startFlags);
}

bool EllipseOverlayEditor2::End(bool save)
{
    // Refused before the refit, so that a call arriving while the edit is already ending does not
    // fit again.
    if (m_ending) return false;
    if (save && PointsChanged())
        if (EllipseOverlayData* e = GetEllipseOverlay()) {
            // The link lives on the stack and is valid only during ReFit. The fit runs before the
            // base class ends the edit, so that the fitted ellipse is what gets saved.
            SV::Link link = LINK(this, EllipseOverlayEditor2, FitStep);
            e->ReFit(500, 800, &link);
        }
    return XScaleableEditor::End(save);
}

int32_t EllipseOverlayEditor2::FitStep(void* step)
{
    if (!step) {
        Hide();
        return 1;
    }
    // The fit has changed the ellipse, so its bounds are recalculated before Show takes them over.
    if (m_work) m_work->recalcBounds();
    Show();
    return 1;
}

void EllipseOverlayEditor2::Show()
{
    XScaleableEditor::Show();
    // The area repainted when the editor hides: the ellipse as it is now.
    InitBounds();
}

void EllipseOverlayEditor2::NextEditMode()
{
    // Point editing is kept: the base class would otherwise switch to another mode.
    if (m_mode == OVREDIT_EDGES) return;
    XScaleableEditor::NextEditMode();
}

bool EllipseOverlayEditor2::AddsPoints(const XMouse* mouse) const
{
    const EllipseOverlayData* e = GetEllipseOverlay();
    if (m_mode == OVREDIT_CREATE_DRAG && e && e->IsOnlyPoints()) return true;
    if (m_mode != OVREDIT_EDGES || !e || !e->IsOnlyPoints()) return false;
    if (mouse && mouse->GetClicks() == 2) return true;
    // Depends on m_drag, so LeftDown must fetch the drag action first. A MoveAction means the
    // press hit the overlay but none of its handles, which counts as a free spot; any other action
    // keeps the click for dragging.
    return !m_drag || dynamic_cast<const MoveAction*>(m_drag) != nullptr;
}

void EllipseOverlayEditor2::AppendPoint(const T_POINT<int32_t>& p)
{
    EllipseOverlayData* e = GetEllipseOverlay();
    if (!e) return;
    const uint32_t before = e->GetEdgeCount();
    Hide();
    e->InsertEdge(before, p);
    InitBounds();
    Show();
    // A refusal shows only in the count: 254 points become 255 silently, while at 255 the count
    // stays and it beeps.
    if (e->GetEdgeCount() == before) SV::Sound::Beep(0);
}

void EllipseOverlayEditor2::LeftDown(XMouse* mouse)
{
    if (!mouse) return;
    T_POINT<int32_t> p = m_output->toRaw(mouse->GetPoint());
    // A failed snap only beeps; the press goes on with p.
    if (m_snapper && m_snapper->Snap(p) != XERR_NONE) SV::Sound::Beep(0);
    if (m_mode == OVREDIT_CREATE_DRAG) {
        SetEdge(0, p);
        m_firstPointPlaced = true;
        m_handlesVisible = true;
        // Drawn once as an editor of points.
        m_mode = OVREDIT_EDGES;
        Show();
        m_mode = OVREDIT_CREATE_DRAG;
    }
    DeleteDragAction();
    m_drag = GetDragAction(mouse->GetPoint());
    if (m_drag) StateSet(OVRSTATE_DRAGGED, true);
    // In creation, point 0 has just been set from p, so appending here would store the same press
    // twice.
    if (m_mode != OVREDIT_CREATE_DRAG && AddsPoints(mouse)) {
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
        AppendPoint(p);
    }
    const EllipseOverlayData* e = GetEllipseOverlay();
    // From now on further clicks append points, and the release skips the chained drag of
    // DragMouseUp.
    if (m_mode == OVREDIT_CREATE_DRAG && e && e->IsOnlyPoints()) m_mode = OVREDIT_EDGES;
}

DragAction* EllipseOverlayEditor2::GetDragAction(const T_POINT<short>& q)
{
    const T_POINT<int32_t> p = m_output->toRaw(q);
    EllipseOverlayData* e = GetEllipseOverlay();
    if (e && !e->IsOnlyPoints()) {
        // Unset points are dragged first, wherever the mouse is: the press that places point 0
        // thus drags point 1.
        if (!e->IsSet(1)) return new MoveEdgeAction(*this, p, 1);
        if (!e->IsSet(2)) {
            // Point 2 starts halfway between points 0 and 1 on the ellipse.
            const DEllipse& ellipse = e->GetEllipse();
            // With points 0 and 1 at angles 0.4 and 1.2, point 2 starts at 0.8. SetEdge also marks
            // it as set, so this call changes the overlay and the next one falls through to the
            // ordinary handles.
            const XAngle sum(double(ellipse.GetAngle(DPoint(e->GetEdge(0)))) +
                             double(ellipse.GetAngle(DPoint(e->GetEdge(1)))));
            const DPoint at = ellipse.GetPoint(XAngle(double(sum) / 2));
            const T_POINT<int32_t> start(RoundHalfAway(at.X()), RoundHalfAway(at.Y()));
            SetEdge(2, start);
            return new MoveEdgeAction(*this, start, 2);
        }
    }
    if (m_mode == OVREDIT_CREATE_DRAG) return XEditorWithHandles::GetDragAction(q);
    return XScaleableEditor::GetDragAction(q);
}

bool EllipseOverlayEditor2::KeyInput(const SV::KeyEvent& event)
{
    const EllipseOverlayData* e = GetEllipseOverlay();
    if (m_mode == OVREDIT_EDGES && !m_drag && e && e->IsOnlyPoints()) {
        // Only the low 12 bits are compared; the bits above them are ignored.
        const uint16_t code = event.GetKeyCode().GetFullCode() & 0xFFF;
        const T_POINT<int32_t> p = m_output->toRaw(GetPointerDevicePos());
        if (code == OVRKEY_INSERT) {
            AppendPoint(p);
            return true;
        }
        if (code == OVRKEY_DELETE) {
            Hide();
            const int h = GetHandleIndex(GetPointerDevicePos());
            if (h >= 0) m_work->RemoveEdge(uint32_t(h)); // the overlay keeps its points
            Show();
            return true;
        }
    }
    return XOverlayEditor::KeyInput(event);
}

void EllipseOverlayEditor2::SetPointer(XMouse* mouse)
{
    const T_POINT<short> at = mouse ? mouse->GetPoint() : GetPointerDevicePos();
    XApp* app = XApp::Get();
    XControl* control = app ? app->XCtlAtXId(MEA_CONTROL_XID) : nullptr;
    // Shows the adding pointer only where a single click would append; on a handle, or without a
    // mouse, the base class chooses.
    if (mouse && control && GetHandleIndex(at) < 0 && AddsPoints(nullptr))
        if (SV::ResMgr* manager = control->GetResManager()) {
            const uint16_t id = m_snapper ? kPointerSnap : kPointerPoints;
            (void)mouse->ChangePointer(SV::Pointer(SV::ResId(id, SV::RSC_POINTER, manager)));
            return;
        }
    XScaleableEditor::SetPointer(mouse);
}

void EllipseOverlayEditor2::LinkDragMouse(XMouse* mouse)
{
    if (!mouse) return;
    mouse->UnlinkDraging();
    // Move and cancel stay with the base handlers; only the release is routed here, as in
    // GetDragUpLink, so that creation can continue.
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, EllipseOverlayEditor2, DragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
    mouse->Capture(nullptr);
}

SV::Link EllipseOverlayEditor2::GetDragUpLink()
{
    return LINK(this, EllipseOverlayEditor2, DragMouseUp);
}

int32_t EllipseOverlayEditor2::DragMouseUp(XMouse* mouse)
{
    if (!mouse) return 1;
    if (m_mode == OVREDIT_CREATE_DRAG) {
        // The drag of the next point starts where the mouse is: no click.
        DeleteDragAction();
        // Must change before GetDragAction and the next release: leaving OVREDIT_CREATE_DRAG keeps
        // this branch from being entered again.
        m_mode = EDIT_CREATE_NEXT;
        Hide();
        m_drag = GetDragAction(mouse->GetPoint());
        Show();
        if (m_drag) {
            StateSet(OVRSTATE_DRAGGED, true);
            m_dragMouse = mouse;
            LinkDragMouse(mouse);
            // Returns without the base release handling, which would finish the drag that has just
            // begun.
            return 1;
        }
    }
    const int32_t result = WithHandlesDragMouseUp(mouse);
    // Reset only after the base handler has run, which therefore still sees the creation mode.
    if (m_mode == EDIT_CREATE_NEXT) m_mode = OVREDIT_EDGES;
    return result;
}

const SV::Bitmap* EllipseOverlayEditor2::GetHandleBitmap() const
{
    // Picture and mask must switch on the same condition, or one would be drawn with the other's
    // shape.
    if (m_mode != OVREDIT_EDGES) return XScaleableEditor::GetHandleBitmap();
    return &PointHandle(false);
}

const SV::Bitmap* EllipseOverlayEditor2::GetHandleBitmapMask() const
{
    if (m_mode != OVREDIT_EDGES) return XScaleableEditor::GetHandleBitmapMask();
    return &PointHandle(true);
}
