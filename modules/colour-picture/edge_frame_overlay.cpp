/*
 * Registers the colour picture to the grey image by means of a frame and three points that the
 * user drags. The overlay keeps the points in picture coordinates and derives their image
 * positions through m_xform; m_inverse runs the other way and is the picture transform. A drag
 * action passes the pointer position to the editor, which either moves a point over the picture or
 * solves the transform anew, both on the working copy m_work. SaveData finally hands m_edited and
 * m_work to a command. The view pointer is null until SetOutputInterface sets it, so its uses here
 * check it first.
 */
#include "modules/colour-picture/edge_frame_overlay.h"

#include "base/geometry/format_util.h"
#include "framework/app/x_app.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "modules/colour-picture/dual_view_parameter.h"
#include "modules/colour-picture/picture_local.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;
using LRect = T_RECTANGLE<int32_t>;

namespace {

using rgblocal::kDocXId;

// Device radius of a fixed point's handle and of its ring in the overlaid
// display.
constexpr int32_t kHandleRadius = 15;
// Only distances above kHandleRadius and up to this one, 16 to 25, count as the ring, because the
// handle is tested first.
constexpr int32_t kRingRadius = 25;
// The module's cross-circle pointer.
constexpr uint16_t kCrossCirclePointer = 256;
// The editor's option word: move, markers, scale, rotate, edges, foreground.
constexpr uint16_t kEditorOptions = 159;
// The overlay's ability flags (move, scale, rotate, edges).
constexpr uint16_t kFrameFlags = 31;

// The four frame corners in picture coordinates: left top, right top,
// right bottom, left bottom (an empty right or bottom counts as the left or
// top).
std::array<DPoint, 4> FrameCorners(const LRect& r)
{
    // The order runs round the rectangle because Draw joins each corner to the next; with two
    // swapped, the outline would cross itself.
    return {DPoint(r.TopLeft()), DPoint(r.TopRight()), DPoint(r.BottomRight()),
            DPoint(r.BottomLeft())};
}

// The change of a frame that leaves the undo history alone: the handler is
// told as an overlay change would tell it (with its trail query), but the
// frame lives only while edited, so no undo step may refer to it later.
class FrameChangeCommand : public ChangeOverlayCommand
{
public:
    using ChangeOverlayCommand::ChangeOverlayCommand;
    // Keeps the derived type, so that a copy also runs the DoAction below and not just the
    // inherited one.
    XCommand* clone() const override { return new FrameChangeCommand(*this); }
    bool DoAction() override
    {
        if (!ChangeOverlayCommand::DoAction()) return false;
        // Comes after the inherited action, so that this call has the last word on the undo state.
        EnableUndo(SV::String(), false, false);
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------- EdgeFrameOverlay

EdgeFrameOverlay::EdgeFrameOverlay(const LRect& pictureRect, const DualViewParameter& p)
    : LinXOverlayData(OVRTYPE_EDGE_FRAME), m_frame(pictureRect)
{
    m_flags = kFrameFlags;
    const LinXForm& t = p.GetTransformation();
    // The parameter maps image to picture, the overlay picture to image, hence the inverse. With
    // x' = 2x + 10, image x 5 lies over picture x 20, and the frame's transform takes 20 back to
    // 5.
    SetTransformator(t.Invers());
    for (int i = 0; i < 3; ++i)
        m_fixed[size_t(i)] = t.TranslateDouble(p.GetFixedPoint(size_t(i)));
    // Must come last: the bounds are computed from the transform and the fixed points set above.
    recalcBounds();
}

EdgeFrameOverlay::EdgeFrameOverlay(const EdgeFrameOverlay& other)
    : LinXOverlayData(other), m_frame(other.m_frame), m_fixed(other.m_fixed)
{
}

EdgeFrameOverlay::~EdgeFrameOverlay() = default;

EdgeFrameOverlay& EdgeFrameOverlay::operator=(const EdgeFrameOverlay& other)
{
    // The cast selects the virtual overload below, which does the whole copy; without it this
    // operator would call itself endlessly.
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

XOverlayData& EdgeFrameOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LinXOverlayData::operator=(other);
    // A source of another overlay type supplies only the inherited part; the frame and fixed
    // points then stay as they are.
    if (auto* o = dynamic_cast<const EdgeFrameOverlay*>(&other)) {
        m_frame = o->m_frame;
        m_fixed = o->m_fixed;
    }
    return *this;
}

std::shared_ptr<XOverlayData> EdgeFrameOverlay::clone(bool) const
{
    return std::make_shared<EdgeFrameOverlay>(*this);
}

LPoint EdgeFrameOverlay::GetEdge(uint32_t index) const
{
    // An index past the four corners yields the origin instead of reading beyond the array.
    if (index >= 4) return LPoint(0, 0);
    return m_xform.Translate(FrameCorners(m_frame)[index]);
}

void EdgeFrameOverlay::Draw(XOutput& output)
{
    const std::array<DPoint, 4> c = FrameCorners(m_frame);
    std::array<DPoint, 4> m;
    for (size_t i = 0; i < 4; ++i)
        m[i] = m_xform.TranslateDouble(c[i]);
    // The modulo closes the outline: after corner 3 the line returns to corner 0. The corners stay
    // unrounded here, unlike in GetEdge.
    for (size_t i = 0; i < 4; ++i)
        output.DrawLine(m[i], m[(i + 1) % 4], true);
}

void EdgeFrameOverlay::recalcBounds()
{
    const std::array<DPoint, 4> c = FrameCorners(m_frame);
    double l = 0, t = 0, r = 0, b = 0;
    bool first = true;
    auto add = [&](const DPoint& p) {
        // The first point seeds all four limits. Starting from the zeros would always pull the
        // image origin into the bounds.
        if (first) {
            l = r = p.X();
            t = b = p.Y();
            first = false;
            return;
        }
        l = std::min(l, p.X());
        r = std::max(r, p.X());
        t = std::min(t, p.Y());
        b = std::max(b, p.Y());
    };
    for (const DPoint& p : c)
        add(m_xform.TranslateDouble(p));
    // The fixed points are included because they may lie outside the picture's frame.
    for (int i = 0; i < 3; ++i)
        add(DPoint(GetRawPosition(i)));
    // Rounded outwards so that no fraction is cut off: 10.2 to 19.6 becomes 10 to 20.
    m_rect = LRect(int32_t(std::floor(l)), int32_t(std::floor(t)), int32_t(std::ceil(r)),
                   int32_t(std::ceil(b)));
}

SV::String EdgeFrameOverlay::GetDescription() const
{
    // The matrix is read row by row, with the shift third in each row: values 1, 0, 10, 0, 1, 20
    // are a pure shift by (10, 20), and elements 2 and 5 go into the second bracket.
    const double* m = m_inverse.GetMatrix();
    // + 0.0 turns the negative zeros of the inversion into 0: "(0, 0)", not
    // "(-0, -0)", in the audit trail.
    auto text = [&](int i) { return FormatUtil::MakeDoubleString(m[i] + 0.0); };
    return SV::String("(") + text(0) + ", " + text(1) + " / " + text(3) + ", " + text(4) + ") + (" +
           text(2) + ", " + text(5) + ")";
}

LPoint EdgeFrameOverlay::GetRawPosition(int index) const
{
    // A bad index throws from at(); a negative one turns into a huge size_t and is caught the same
    // way.
    return m_xform.Translate(m_fixed.at(size_t(index)));
}

bool EdgeFrameOverlay::IsDegenerate(const DPoint& a, const DPoint& b, const DPoint& c)
{
    // Twice the signed triangle area, against the scale of its sides.
    const double ux = b.X() - a.X(), uy = b.Y() - a.Y();
    const double vx = c.X() - a.X(), vy = c.Y() - a.Y();
    const double area = ux * vy - uy * vx;
    const double scale = std::max({std::abs(ux), std::abs(uy), std::abs(vx), std::abs(vy)});
    // The tolerance grows with the square of the size, as the area does, so the verdict does not
    // depend on the picture's scale. (0,0), (10,0), (0,10) give area 100 against a limit of 1e-7
    // and pass; (0,0), (10,10), (20,20) give area 0 and are degenerate.
    return scale == 0 || std::abs(area) <= 1e-9 * scale * scale;
}

bool EdgeFrameOverlay::SetRawPosition(int index, const LPoint& q)
{
    if (index < 0 || index > 2) return false;
    std::array<DPoint, 3> r;
    // The two points not being dragged are pinned at their current image positions, in whole
    // pixels.
    for (int k = 0; k < 3; ++k)
        r[size_t(k)] = DPoint(k == index ? q : GetRawPosition(k));
    // Both triangles matter: collinear picture points leave the transform undetermined, collinear
    // image points make it impossible to invert. The return comes before anything is changed.
    if (IsDegenerate(m_fixed[0], m_fixed[1], m_fixed[2]) || IsDegenerate(r[0], r[1], r[2]))
        return false;
    // Three point pairs, picture to image, determine the six coefficients exactly. If (0,0),
    // (10,0), (0,10) lie at the same image coordinates and point 1 is dragged to (20,0), the
    // result is x doubled and y unchanged.
    SetTransformator(
        LinXForm::CreateFrom6DPoints(m_fixed[0], r[0], m_fixed[1], r[1], m_fixed[2], r[2]));
    recalcBounds();
    return true;
}

XOverlayEditor* EdgeFrameOverlay::CreateEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& self)
{
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(kDocXId) : nullptr;
    if (!document) return nullptr;
    // The editor's constructor loads its pointer by resource id, so the document's resource
    // manager has to be current while it runs; the former one is put back straight afterwards.
    SV::ResMgr* previous = document->SetResManager();
    auto* editor = new EdgeFrameOverlayEditor(output, self);
    SV::Resource::SetResManager(previous);
    return editor;
}

// ---------------------------------------------------------------- EdgeFrameOverlayEditor

EdgeFrameOverlayEditor::EdgeFrameOverlayEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& overlay)
    : XScaleableEditor(output, overlay), m_crossCircle(SV::ResId(kCrossCirclePointer))
{
    m_options = kEditorOptions;
}

EdgeFrameOverlayEditor::~EdgeFrameOverlayEditor() = default;

EdgeFrameOverlay* EdgeFrameOverlayEditor::Frame() const
{
    // Null when there is no working copy or it is of another type; callers have to check.
    return dynamic_cast<EdgeFrameOverlay*>(m_work.get());
}

const EdgeFrameOverlay* EdgeFrameOverlayEditor::GetOriginal() const
{
    return dynamic_cast<const EdgeFrameOverlay*>(m_edited.get());
}

const EdgeFrameOverlay* EdgeFrameOverlayEditor::GetOverlay() const
{
    return Frame();
}

void EdgeFrameOverlayEditor::SetFixedPoint(int index, const LPoint& q)
{
    if (EdgeFrameOverlay* frame = Frame()) {
        // The pointer position is an image point, whereas fixed points are stored in picture
        // coordinates, so it goes through the picture transform first.
        frame->SetFixedPoint(index, frame->GetPictureTransform().TranslateDouble(q));
        XOverlayEditor::InitBounds();
    }
}

void EdgeFrameOverlayEditor::SetFixedRawPosition(int index, const LPoint& q)
{
    if (EdgeFrameOverlay* frame = Frame()) {
        // A position that would leave no triangle is refused and the frame keeps its transform;
        // the notification below goes out in either case.
        frame->SetRawPosition(index, q);
        InitBounds();
    }
}

void EdgeFrameOverlayEditor::InitBounds()
{
    XOverlayEditor::InitBounds();
    // Sent after the inherited update and with the working copy, so listeners get the state being
    // edited, not the saved one. Channel 1 is the picture's own window, whose contents depend on
    // the transform.
    Notify(m_work, OVREVT_FIXED_POINTS_CHANGED, 0);
    if (m_view) m_view->InvalidateChannelDIB(1);
}

bool EdgeFrameOverlayEditor::SaveData()
{
    XData* data = m_docWin ? m_docWin->GetXData() : nullptr;
    if (!data || !m_work) return false;
    FrameChangeCommand command(*data, m_edited, m_work, m_endLink);
    return command.Do();
}

void EdgeFrameOverlayEditor::Show()
{
    if (m_shown) return;
    // Set before the repaint below, because Draw does nothing while the flag is false.
    m_shown = true;
    SV::Pen pen;
    SV::Font font;
    if (m_work) m_work->ChangePenAndColor(m_work->GetState(), pen, font, *m_output);
    const SV::Pen previousPen = m_output->ChangePen(XPen::GetPen(XPEN_RED_12));
    const SV::Font previousFont = m_output->ChangeLabelFont(m_font);
    // The views are painted before the frame, which would otherwise be covered by the fresh image.
    if (m_view) m_view->RepaintAllViews();
    DrawOverlaysAndHandles();
    m_output->ChangeLabelFont(previousFont);
    m_output->ChangePen(previousPen);
}

void EdgeFrameOverlayEditor::Hide()
{
    // Only clears the flag that Draw tests; nothing is repainted here.
    m_shown = false;
}

void EdgeFrameOverlayEditor::Draw(const SV::T_RECTANGLE<short>&)
{
    if (!m_shown) return;
    const SV::Pen previousPen = m_output->ChangePen(XPen::GetPen(XPEN_RED_12));
    const SV::Font previousFont = m_output->ChangeLabelFont(m_font);
    DrawOverlaysAndHandles();
    m_output->ChangeLabelFont(previousFont);
    m_output->ChangePen(previousPen);
}

void EdgeFrameOverlayEditor::DrawOverlaysAndHandles()
{
    DrawOverlays();
    // The three point handles stay visible during a drag, as they show what is being moved. The
    // scaling handles are left out while a key or drag action is running, and are recomputed
    // before each drawing.
    if (m_mode == OVREDIT_EDGES) {
        DrawHandles();
    } else if (m_handlesVisible && !m_key && !m_drag) {
        SetupHandles();
        DrawHandles();
    }
}

void EdgeFrameOverlayEditor::DrawHandles()
{
    if (m_mode != OVREDIT_EDGES) {
        XScaleableEditor::DrawHandles();
        return;
    }
    EdgeFrameOverlay* frame = Frame();
    if (!frame || !m_output->GetOutputDevice()) return;
    // A null brush leaves the circles hollow, so the image detail under a fixed point can still be
    // seen.
    const SV::Brush previous = m_output->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    SV::OutputDevice& device = *m_output->GetOutputDevice();
    const bool overlaid = m_output->GetChannel() != 0 && m_output->GetChannel() != 1;
    for (int i = 0; i < 3; ++i) {
        // Only the centre follows zoom and scrolling; the radii are device units, so handles keep
        // their size on screen.
        const T_POINT<short> c = m_output->toDevice(frame->GetRawPosition(i));
        auto circle = [&](int r) {
            device.DrawEllipse(T_RECTANGLE<short>(short(c.X() - r), short(c.Y() - r),
                                                  short(c.X() + r), short(c.Y() + r)));
        };
        circle(kHandleRadius);
        // The cross lines start 3 units from the centre, leaving the exact spot free. They vanish
        // while a handle is dragged, unless m_handlesVisible is set.
        if (m_handlesActive || m_handlesVisible) {
            auto tick = [&](int dx0, int dy0, int dx1, int dy1) {
                device.DrawLine(T_POINT<short>(short(c.X() + dx0), short(c.Y() + dy0)),
                                T_POINT<short>(short(c.X() + dx1), short(c.Y() + dy1)));
            };
            tick(0, -3, 0, -kHandleRadius);
            tick(0, 3, 0, kHandleRadius);
            tick(-3, 0, -kHandleRadius, 0);
            tick(3, 0, kHandleRadius, 0);
        }
        if (overlaid) circle(kRingRadius);
    }
    m_output->ChangeFillInBrush(previous);
}

int32_t EdgeFrameOverlayEditor::Distance(const T_POINT<short>& device, int index) const
{
    EdgeFrameOverlay* frame = Frame();
    // Larger than either radius, so that without a frame no handle is ever hit.
    if (!frame) return INT32_MAX;
    const T_POINT<short> c = m_output->toDevice(frame->GetRawPosition(index));
    const double dx = double(device.X()) - c.X(), dy = double(device.Y()) - c.Y();
    // Truncation widens the hit area slightly: offsets 15 and 5 give 15.8, which becomes 15 and
    // still counts as inside the handle.
    return int32_t(std::sqrt(dx * dx + dy * dy));
}

DragAction* EdgeFrameOverlayEditor::GetDragAction(const T_POINT<short>& device)
{
    if (m_mode != OVREDIT_EDGES) return XScaleableEditor::GetDragAction(device);
    EdgeFrameOverlay* frame = Frame();
    if (!frame) return nullptr;
    // Reset at every call and cleared only when an inner handle is taken; a ring drag leaves it
    // true.
    m_handlesActive = true;
    const int32_t channel = m_output->GetChannel();
    // Points are tested in index order and the first hit wins. SetPointer walks them the same way
    // with the same radii, so the pointer shape announces the action that a press will start.
    for (int i = 0; i < 3; ++i) {
        const int32_t d = Distance(device, i);
        const LPoint raw = frame->GetRawPosition(i);
        if (channel == 0 || channel == 1) {
            if (d > kHandleRadius) continue;
            m_handlesActive = false;
            if (channel == 0) return new MoveFixedRawPositionAction(*this, raw, i);
            return new MoveFixedPointAction(*this, raw, i, LPoint(0, 0));
        }
        if (d <= kHandleRadius) {
            m_handlesActive = false;
            return new MoveFixedRawPositionAction(*this, raw, i);
        }
        if (d <= kRingRadius) {
            const LPoint pointer = m_output->toRaw(device);
            // The ring is grabbed away from the centre, and the offset keeps the point from
            // jumping to the pointer. With the point at x 100 and the pointer at 120 the offset is
            // -20, so dragging to 130 puts the point at 110.
            return new MoveFixedPointAction(*this, pointer, i, raw - pointer);
        }
    }
    return XScaleableEditor::GetDragAction(device);
}

void EdgeFrameOverlayEditor::SetPointer(XMouse* mouse)
{
    if (m_mode == OVREDIT_EDGES && Frame()) {
        SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
        // Without a mouse event, the document window and the current pointer position stand in for
        // it.
        const T_POINT<short> p = mouse ? mouse->GetPoint() : GetPointerDevicePos();
        const bool overlaid = m_output->GetChannel() != 0 && m_output->GetChannel() != 1;
        for (int i = 0; i < 3 && window; ++i) {
            const int32_t d = Distance(p, i);
            if (d <= kHandleRadius) {
                window->SetPointer(m_crossCircle);
                return;
            }
            if (overlaid && d <= kRingRadius) {
                window->SetPointer(XPointer::GetPointer(XPOINTER_HAND));
                return;
            }
        }
    }
    XScaleableEditor::SetPointer(mouse);
}

int32_t EdgeFrameOverlayEditor::EdgeFrameOverlayMouseLeft(XMouse* mouse)
{
    return WithHandlesOverlayMouseLeft(mouse);
}

void EdgeFrameOverlayEditor::LinkMouse()
{
    if (!m_docWin) return;
    // Only the left button gets a handler of this class; the right button and movement go to the
    // handlers of XOverlayEditor.
    m_docWin->ChangeOverlayMouse(
        XMouseAction(LINK(this, EdgeFrameOverlayEditor, EdgeFrameOverlayMouseLeft),
                     LINK(this, XOverlayEditor, OverlayMouseRight),
                     LINK(this, XOverlayEditor, OverlayMouseMove)));
}

// ---------------------------------------------------------------- drag actions

void MoveFixedRawPositionAction::drag(const LPoint& point)
{
    if (auto* editor = dynamic_cast<EdgeFrameOverlayEditor*>(&m_editor))
        editor->SetFixedRawPosition(m_index, point);
    DragAction::drag(point);
}

void MoveFixedPointAction::drag(const LPoint& point)
{
    if (auto* editor = dynamic_cast<EdgeFrameOverlayEditor*>(&m_editor))
        editor->SetFixedPoint(m_index, point + m_offset);
    // The inherited drag receives the plain pointer position; the offset concerns the fixed point
    // alone.
    DragAction::drag(point);
}
