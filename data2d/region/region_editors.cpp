/*
 * Provides the interactive editors of region shapes. The rectangle and ellipse editors add
 * rotating to the scaling editor, and the point editor takes its base as it is. RoiOverlayEditor
 * places its own handles for scaling and rotating, and GetDragAction picks the action from the
 * number of the handle hit. Both methods must agree on the numbering: with n corners, 0 to n - 1
 * are the corners and n to 2n - 1 the side middles.
 */
#include "data2d/region/region_editors.h"

#include "base/geometry/lin_x_form.h"
#include "base/geometry/x_angle.h"
#include "data2d/region/roi_overlay.h"
#include "gui/x_output.h"
#include "overlay/editors/drag_action.h"

using SV::T_POINT;

RectangleEditor::RectangleEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(OVREDITOR_ROTATE, true);
}

RectangleEditor::~RectangleEditor() = default;

EllipseEditor::EllipseEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    SetOptions(OVREDITOR_ROTATE, true);
}

EllipseEditor::~EllipseEditor() = default;

PointRegionEditor::PointRegionEditor(XOutput& output, const OverlayPtr& overlay)
    : XOverlayEditor(output, overlay)
{
}

PointRegionEditor::~PointRegionEditor() = default;

// ---------------------------------------------------------- RoiOverlayEditor

RoiOverlayEditor::RoiOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    // Scale mode has handles of its own, so it is offered beside rotating.
    SetOptions(OVREDITOR_MOVE | OVREDITOR_SCALE | OVREDITOR_ROTATE, true);
}

RoiOverlayEditor::~RoiOverlayEditor() = default;

std::vector<DPoint> RoiOverlayEditor::Corners() const
{
    // Any other kind of overlay gives no corners, hence no handles in these modes, and dragging
    // falls back to XOverlayEditor.
    if (auto* roi = dynamic_cast<const DRectangleOverlay*>(m_work.get())) return roi->DPoints();
    return {};
}

bool RoiOverlayEditor::SetupHandles()
{
    if (m_mode != OVREDIT_SCALE && m_mode != OVREDIT_ROTATE)
        return XEditorWithHandles::SetupHandles();
    const std::vector<DPoint> c = Corners();
    const size_t n = c.size();
    const size_t count = m_mode == OVREDIT_ROTATE ? n : 2 * n;
    allocHandlePos(count);
    auto device = [this](const DPoint& p) {
        const T_POINT<int32_t> d = m_output->toDevice(p);
        return T_POINT<short>(short(d.X()), short(d.Y()));
    };
    for (size_t i = 0; i < n; ++i)
        m_handles[i] = device(c[i]);
    // Handle n + i sits midway between corners i and i + 1; the modulo joins the last side to
    // corner 0, so with four corners handle 7 lies between corners 3 and 0.
    if (m_mode == OVREDIT_SCALE)
        for (size_t i = 0; i < n; ++i)
            m_handles[n + i] = device((c[i] + c[(i + 1) % n]) / 2.0);
    return true;
}

DragAction* RoiOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_SCALE && m_mode != OVREDIT_ROTATE)
        return XEditorWithHandles::GetDragAction(point);
    const std::vector<DPoint> c = Corners();
    const int n = int(c.size());
    const int h = GetHandleIndex(point);
    const T_POINT<int32_t> raw = m_output->toRaw(point);
    if (h < 0 || n < 4) return XOverlayEditor::GetDragAction(point);
    // Added before the second modulo, n makes negative indexes wrap: with four corners, corner(-2)
    // is corner 2.
    auto corner = [&](int i) { return c[size_t(((i % n) + n) % n)]; };
    if (m_mode == OVREDIT_ROTATE) {
        DPoint centre(0, 0);
        for (const DPoint& p : c)
            centre += p;
        centre /= double(n);
        const XAngle side(corner(1) - corner(0));
        XAngle reference = side;
        reference.RoundDown(XAngle::PI / 2, XAngle::PI / 4);
        // The two limits passed last are a quarter turn apart.
        return new ConstrainedRotateAction(*this, raw, centre, double(side), double(reference),
                                           double(reference) + XAngle::PI / 2);
    }
    // Half the corner count further on is the opposite corner: dragging corner 1 of four passes
    // corner 3 as the other point.
    if (h < n) return new ScaleCentralAction(*this, raw, corner(h + n / 2), corner(h));
    // The side from corner d to d + 1 moves against the side of the
    // corners d - 2 and d - 1, its moved point on the line through the
    // middle of that side along corner d - (d - 1).
    const int d = h - n;
    return new ScaleAlongLineAction(*this, raw, corner(d - 2), corner(d - 1), corner(d), 0);
}

void RoiOverlayEditor::MoveBy(const T_POINT<int32_t>& delta)
{
    // An identity matrix with the shift in the third and sixth places, so shape and angle stay
    // unchanged.
    Transform(LinXForm(1, 0, double(delta.X()), 0, 1, double(delta.Y())));
}
