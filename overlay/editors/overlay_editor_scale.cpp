/*
 * Adds scale and rotate handles to the editing of one overlay, and through XMultiEditor to a
 * group. SetupHandles lays the handles out in device pixels around m_bounds; a mouse drag or key
 * step on one of them becomes an action that works in raw coordinates. As the output may be turned
 * or mirrored, HandleDirection first translates a handle's index into a side or corner of the raw
 * rectangle, and DirectionPoints then supplies the moved and the fixed point. Away from the
 * handles the base classes decide.
 */
#include "overlay/editors/overlay_editor.h"

#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pointer.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
#include "platform/sv/window.h"

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

using LRect = T_RECTANGLE<int32_t>;
using DRect = T_RECTANGLE<short>;

} // namespace

XScaleableEditor::XScaleableEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(OVREDITOR_SCALE, true);
    // XMultiEditor passes a null overlay, hence the test before the ratio is asked for.
    if (overlay && overlay->HasFixedRatio()) SetOptions(OVREDITOR_FIXED_RATIO, true);
}

XScaleableEditor::~XScaleableEditor() = default;

bool XScaleableEditor::SetupHandles()
{
    if (m_mode != OVREDIT_SCALE && m_mode != OVREDIT_ROTATE)
        return XEditorWithHandles::SetupHandles();
    DRect d = m_output->toDevice(m_bounds);
    if (!d.IsEmpty()) d.Justify();
    // Keeps the handles of a small overlay apart by pushing them outwards: a width of 10 gets (32
    // - 10) / 2 = 11 pixels on each side, a width of 32 or more gets none.
    auto margin = [](bool empty, int w) -> short {
        if (empty) return 16;
        if (w < 32) return short((32 - w) / 2);
        return 0;
    };
    const bool empty = d.IsEmpty();
    const short a = margin(empty, empty ? 0 : d.GetWidth());
    const short b = margin(empty, empty ? 0 : d.GetHeight());
    const short l = short(d.Left() - a);
    const short t = short(d.Top() - b);
    // An empty rectangle has no usable right or bottom, so left and top stand in and the handles
    // span 32 pixels around that point.
    const short r = short((empty ? d.Left() : d.Right()) + a);
    const short btm = short((empty ? d.Top() : d.Bottom()) + b);
    const short cx = short((l + r) / 2);
    const short cy = short((t + btm) / 2);
    // Handle 0 is the middle of the right side and the others follow counter-clockwise on the
    // screen, 45 degrees apart. The four-handle layout has only the corners, starting at the top
    // right. HandleDirection and SetPointer calculate with these orders, so they must change
    // together.
    if (m_mode == OVREDIT_SCALE && !HasFixedRatio()) {
        allocHandlePos(8);
        m_handles[0] = T_POINT<short>(r, cy);
        m_handles[1] = T_POINT<short>(r, t);
        m_handles[2] = T_POINT<short>(cx, t);
        m_handles[3] = T_POINT<short>(l, t);
        m_handles[4] = T_POINT<short>(l, cy);
        m_handles[5] = T_POINT<short>(l, btm);
        m_handles[6] = T_POINT<short>(cx, btm);
        m_handles[7] = T_POINT<short>(r, btm);
    } else {
        allocHandlePos(4);
        m_handles[0] = T_POINT<short>(r, t);
        m_handles[1] = T_POINT<short>(l, t);
        m_handles[2] = T_POINT<short>(l, btm);
        m_handles[3] = T_POINT<short>(r, btm);
    }
    return true;
}

void XScaleableEditor::DrawHandles()
{
    // The range test depends on the order of the OvrEditMode values.
    if (m_mode >= OVREDIT_EDGES && m_mode <= OVREDIT_ROTATE) XEditorWithHandles::DrawHandles();
}

// Turns a handle's place on the screen into a direction of the raw rectangle. The lowest bit of
// the operation reverses the sense of rotation, the rest counts quarter turns. With eight handles
// and operation 2, handle 1 gives (45 + 90 + 360) / 45 = 11, which wraps to 3, the raw top left.
// With four handles and operation 1, handle 0 gives (-45 + 315) / 90 = 3, the raw bottom right.
int XScaleableEditor::HandleDirection(int handle) const
{
    const int o = m_output->GetRotOp();
    const bool flipped = (o & 1) != 0;
    const bool four = m_handles.size() == 4;
    int k;
    if (!four)
        k = ((flipped ? -45 * handle : 45 * handle) + 90 * (o / 2) + 360) / 45;
    else
        k = ((flipped ? -90 * handle - 45 : 90 * handle + 45) + 90 * (o / 2) + 315) / 90;
    const int n = four ? 4 : 8;
    // The remainder of a negative k is negative in C++; adding n and reducing again brings it into
    // 0 to n - 1.
    return ((k % n) + n) % n;
}

// The fixed point lies opposite the moved one, so that side or corner can stay in place while the
// other is dragged. In the four-handle layout the direction counts corners only and is first
// mapped to the eight-way numbering, for example 1 to 3, the top left.
void XScaleableEditor::DirectionPoints(int direction, bool fourHandles, T_POINT<int32_t>& moved,
                                       T_POINT<int32_t>& fixed, uint16_t& flags) const
{
    const LRect& b = m_bounds;
    const int32_t l = b.Left();
    const int32_t t = b.Top();
    const int32_t r = b.IsEmpty() ? b.Left() : b.Right();
    const int32_t btm = b.IsEmpty() ? b.Top() : b.Bottom();
    // The sum is formed in 64 bits, as two large coordinates of the same sign could overflow 32.
    const int32_t cx = int32_t((int64_t(l) + r) / 2);
    const int32_t cy = int32_t((int64_t(t) + btm) / 2);
    static const int fourToEight[4] = {1, 3, 5, 7};
    const int k = fourHandles ? fourToEight[direction & 3] : (direction & 7);
    switch (k) {
    case 0:
        moved = {r, cy}, fixed = {l, cy}, flags = 0x0A;
        break;
    case 1:
        moved = {r, t}, fixed = {l, btm}, flags = 0x0C;
        break;
    case 2:
        moved = {cx, t}, fixed = {cx, btm}, flags = 0x01;
        break;
    case 3:
        moved = {l, t}, fixed = {r, btm}, flags = 0x04;
        break;
    case 4:
        moved = {l, cy}, fixed = {r, cy}, flags = 0x02;
        break;
    case 5:
        moved = {l, btm}, fixed = {r, t}, flags = 0x14;
        break;
    case 6:
        moved = {cx, btm}, fixed = {cx, t}, flags = 0x11;
        break;
    default:
        moved = {r, btm}, fixed = {l, t}, flags = 0x1C;
        break;
    }
}

DragAction* XScaleableEditor::GetDragAction(const T_POINT<short>& point)
{
    const T_POINT<int32_t> raw = m_output->toRaw(point);
    if (m_mode == OVREDIT_CREATE_DRAG) {
        // The new overlay collapses onto its origin and is dragged open.
        XOverlayEditor::ScaleBy(1.0, 1.0, true, true);
        uint16_t flags = SCALE_RIGHT_SIDE | SCALE_BOTTOM_SIDE;
        if (m_options & OVREDITOR_FIXED_RATIO) flags |= SCALE_KEEP_DIAGONAL;
        // The press point is both the start of the drag and the reference point of the scaling.
        return new ScaleAction(*this, raw, flags, raw);
    }
    const int h = GetHandleIndex(point);
    if (h >= 0) {
        if (m_mode == OVREDIT_SCALE) {
            T_POINT<int32_t> moved, fixed;
            uint16_t flags = 0;
            DirectionPoints(HandleDirection(h), m_handles.size() == 4, moved, fixed, flags);
            return new ScaleAction(*this, raw, flags, fixed);
        }
        if (m_mode == OVREDIT_ROTATE) return new RotateAction(*this, raw, m_bounds.Center());
        if (m_mode == OVREDIT_EDGES) return new MoveEdgeAction(*this, raw, h);
    }
    return XOverlayEditor::GetDragAction(point);
}

KeyAction* XScaleableEditor::GetKeyAction(const T_POINT<int32_t>& step)
{
    // A key has no position of its own, so the pointer position held by the editor picks the
    // handle. A zero step goes to the base class even on a handle.
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h >= 0 && (step.X() != 0 || step.Y() != 0)) {
        if (m_mode == OVREDIT_SCALE) {
            T_POINT<int32_t> moved, fixed;
            uint16_t flags = 0;
            DirectionPoints(HandleDirection(h), m_handles.size() == 4, moved, fixed, flags);
            return new KeyScale(*this, fixed, moved, step, h, flags);
        }
        if (m_mode == OVREDIT_ROTATE)
            return new KeyRotate(*this, m_bounds.Center(), m_output->toRaw(m_handles[size_t(h)]),
                                 step, h);
        if (m_mode == OVREDIT_EDGES) return new KeyMoveEdge(*this, h, step);
    }
    return XOverlayEditor::GetKeyAction(step);
}

void XScaleableEditor::SetPointer(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
    const int h = GetHandleIndex(mouse ? mouse->GetPoint() : GetPointerDevicePos());
    if (window && h >= 0 && m_mode == OVREDIT_SCALE) {
        XPOINTER kind;
        // The cursor has to match what is seen on the screen, so the plain index is used, without
        // HandleDirection. Opposite handles share a shape: 1 and 5 both give 1 modulo 4.
        if (m_handles.size() == 4) {
            kind = (h == 0 || h == 2) ? XPOINTER_U_SIZE : XPOINTER_D_SIZE;
        } else {
            static const XPOINTER kinds[4] = {XPOINTER_H_SIZE, XPOINTER_U_SIZE, XPOINTER_V_SIZE,
                                              XPOINTER_D_SIZE};
            kind = kinds[h % 4];
        }
        window->SetPointer(XPointer::GetPointer(kind));
        return;
    }
    if (window && h >= 0 && m_mode == OVREDIT_ROTATE) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_CROSS));
        return;
    }
    XEditorWithHandles::SetPointer(mouse);
}
