/*
 * Adds grab handles and the cycle of edit modes to the basic editor. SetupHandles turns the
 * overlay's edge points into device positions, DrawHandles stamps the picture of the current mode
 * on them, and GetHandleIndex finds the one under the pointer for presses, keys and the pointer
 * shape. Handles are left out while a drag or key action exists and return once it is deleted. The
 * pictures are drawn on demand and shared by all editors.
 */
#include "overlay/editors/overlay_editor.h"

#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using DRect = T_RECTANGLE<short>;

// The handle pictures of edit modes 3, 4 and 5 and their masks.
struct HandlePictures
{
    // Indexed by edit mode minus OVREDIT_EDGES, so mode 3 uses entry 0 and mode 5 uses entry 2.
    SV::Bitmap picture[3];
    SV::Bitmap mask[3];
};

HandlePictures& Pictures()
{
    static HandlePictures p;
    return p;
}

// Draws picture and mask of one kind in two passes with the same shapes, so that they match pixel
// for pixel. The sizes 9 and 11 are odd and so have a true centre pixel, at 4 and 5.
void MakeHandlePicture(int which)
{
    const short size = which == 2 ? 11 : 9;
    const SV::Color black = SV::Color::FromRGB8(0, 0, 0);
    const SV::Pen pen = XPen::IsInitialised() ? XPen::GetPen(XPEN_RED_12) : SV::Pen(black);
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 the picture in pen kind 12 on black, pass 1 the mask.
        SV::VirtualDevice dev;
        dev.SetOutputSizePixel(T_SIZE<short>(size, size));
        const SV::Color ground = pass == 0 ? black : SV::Color::FromRGB8(255, 255, 255);
        dev.ChangePen(SV::Pen(ground));
        dev.ChangeFillInBrush(SV::Brush(ground));
        dev.DrawRect(DRect(0, 0, short(size - 1), short(size - 1)));
        // The null brush keeps the second, inner outline from filling over what is already drawn.
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        dev.ChangePen(pass == 0 ? pen : SV::Pen(black));
        if (which == 0) {
            dev.DrawRect(DRect(0, 0, 8, 8));
            dev.DrawRect(DRect(1, 1, 7, 7));
            dev.DrawLine(T_POINT<short>(1, 4), T_POINT<short>(8, 4));
            dev.DrawLine(T_POINT<short>(4, 1), T_POINT<short>(4, 8));
        } else if (which == 1) {
            dev.ChangeFillInBrush(SV::Brush(pass == 0 ? pen.GetColor() : black));
            dev.DrawRect(DRect(0, 0, 8, 8));
        } else {
            dev.DrawEllipse(DRect(0, 0, 10, 10));
            dev.DrawEllipse(DRect(1, 1, 9, 9));
            dev.DrawLine(T_POINT<short>(5, 0), T_POINT<short>(5, 2));
            dev.DrawLine(T_POINT<short>(5, 8), T_POINT<short>(5, 10));
            dev.DrawLine(T_POINT<short>(0, 5), T_POINT<short>(2, 5));
            dev.DrawLine(T_POINT<short>(8, 5), T_POINT<short>(10, 5));
        }
        const SV::Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(size, size));
        (pass == 0 ? Pictures().picture : Pictures().mask)[which] = b;
    }
}

// Returns null outside modes 3 to 5. Testing the picture alone is enough, since MakeHandlePicture
// always makes the mask with it. The pointer leads into shared storage whose content
// ResetHandleBitmaps replaces.
const SV::Bitmap* HandlePicture(OvrEditMode mode, bool mask)
{
    if (mode < OVREDIT_EDGES || mode > OVREDIT_ROTATE) return nullptr;
    const int which = int(mode) - int(OVREDIT_EDGES);
    const short size = which == 2 ? 11 : 9;
    SV::Bitmap& b = Pictures().picture[which];
    if (b.IsEmpty() || b.GetSizePixel() != T_SIZE<short>(size, size)) MakeHandlePicture(which);
    return mask ? &Pictures().mask[which] : &Pictures().picture[which];
}

} // namespace

// Empties the pictures; the next HandlePicture call finds them empty and draws them again with the
// pen valid then.
void XOverlayEditor::ResetHandleBitmaps()
{
    for (int i = 0; i < 3; ++i) {
        Pictures().picture[i] = SV::Bitmap();
        Pictures().mask[i] = SV::Bitmap();
    }
}

XEditorWithHandles::XEditorWithHandles(XOutput& output, const OverlayPtr& overlay)
    : XOverlayEditor(output, overlay)
{
    SetOptions(OVREDITOR_MARKERS, true);
}

XEditorWithHandles::~XEditorWithHandles() = default;

bool XEditorWithHandles::allocHandlePos(size_t count)
{
    if (m_handles.size() == count) return false;
    m_handles.resize(count);
    return true;
}

bool XEditorWithHandles::Start(const EventLink& link, OvrEditMode mode)
{
    // Set before the base Start, which may already call Show. In OVREDIT_CREATE_DRAG the handles
    // stay off until the first release turns them on.
    if (mode != OVREDIT_CREATE_DRAG) m_handlesVisible = true;
    return XOverlayEditor::Start(link, mode);
}

// Handle i stands for edge point i, and GetDragAction and the key handler rely on that order.
// Outside edge mode the list is emptied, so no stale handle can be hit.
bool XEditorWithHandles::SetupHandles()
{
    if (!m_work) return false;
    if (m_mode != OVREDIT_EDGES) {
        allocHandlePos(0);
        return true;
    }
    const uint32_t n = m_work->GetEdgeCount();
    allocHandlePos(n);
    for (uint32_t i = 0; i < n; ++i)
        m_handles[i] = m_output->toDevice(m_work->GetEdge(i));
    return true;
}

const SV::Bitmap* XEditorWithHandles::GetHandleBitmap() const
{
    return HandlePicture(m_mode, false);
}

const SV::Bitmap* XEditorWithHandles::GetHandleBitmapMask() const
{
    return HandlePicture(m_mode, true);
}

void XEditorWithHandles::DrawHandles()
{
    const SV::Bitmap* picture = GetHandleBitmap();
    SV::OutputDevice* device = m_output->GetOutputDevice();
    if (!picture || picture->IsEmpty() || !device) return;
    const T_SIZE<short> size = picture->GetSizePixel();
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    // Centres the picture: 9 / 2 is 4, so a handle at (100, 50) is drawn from (96, 46) and its
    // middle pixel falls on the handle.
    for (const T_POINT<short>& h : m_handles)
        device->DrawBitmap(
            T_POINT<short>(short(h.X() - size.Width() / 2), short(h.Y() - size.Height() / 2)),
            *picture);
    device->ChangeRasterOp(rop);
}

void XEditorWithHandles::DrawOverlaysAndHandles()
{
    DrawOverlays();
    if (m_handlesVisible && !m_key && !m_drag) {
        SetupHandles();
        DrawHandles();
    }
}

// Searches backwards because later handles are drawn over earlier ones, so the topmost wins where
// they overlap. A handle at x = 100 is hit from 95 to 105.
int XEditorWithHandles::GetHandleIndex(const T_POINT<short>& point) const
{
    for (int i = int(m_handles.size()) - 1; i >= 0; --i) {
        const T_POINT<short>& h = m_handles[size_t(i)];
        if (std::abs(h.X() - point.X()) <= 5 && std::abs(h.Y() - point.Y()) <= 5) return i;
    }
    return -1;
}

void XEditorWithHandles::SetPointerPos(int handle)
{
    // Brings the positions up to date first, since they may be older than the last change of the
    // overlay. An index out of range leaves the pointer where it is.
    SetupHandles();
    if (handle >= 0 && size_t(handle) < m_handles.size())
        SetPointerDevicePos(m_handles[size_t(handle)]);
}

// Steps through modes 3, 4 and 5 and takes the next one the options allow. From mode 5 with only
// scaling allowed it tries 3 and then 4, which fits. The limit of eight tries ends the search when
// nothing is allowed, and the mode then stays as it was.
void XEditorWithHandles::NextEditMode()
{
    const OvrEditMode old = m_mode;
    int mode = int(m_mode);
    for (int tries = 0; tries < 8; ++tries) {
        ++mode;
        if (mode > 5) mode = 3;
        if (mode < 3) continue;
        if ((mode == 3 && CanEditEdges()) || (mode == 4 && CanScale()) ||
            (mode == 5 && CanRotate())) {
            m_mode = OvrEditMode(mode);
            return;
        }
    }
    m_mode = old;
}

DragAction* XEditorWithHandles::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode == OVREDIT_CREATE_DRAG) return nullptr;
    if (m_mode == OVREDIT_EDGES) {
        const int h = GetHandleIndex(point);
        if (h >= 0) return new MoveEdgeAction(*this, GetEdge(uint32_t(h)), h);
    }
    // In edge mode a press beside the handles, but on the overlay, still moves the whole overlay.
    return XOverlayEditor::GetDragAction(point);
}

void XEditorWithHandles::SetPointer(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
    if (window && GetHandleIndex(mouse ? mouse->GetPoint() : GetPointerDevicePos()) >= 0) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_CROSS));
        return;
    }
    XOverlayEditor::SetPointer(mouse);
}

void XEditorWithHandles::LinkMouse()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayMouse(
        XMouseAction(LINK(this, XEditorWithHandles, WithHandlesOverlayMouseLeft),
                     LINK(this, XOverlayEditor, OverlayMouseRight),
                     LINK(this, XOverlayEditor, OverlayMouseMove)));
}

void XEditorWithHandles::LinkKey()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayKey(XKeyAction(LINK(this, XOverlayEditor, OverlayKeyCmd),
                                          LINK(this, XEditorWithHandles, WithHandlesOverlayKeyMove),
                                          LINK(this, XOverlayEditor, OverlayKeyCmd)));
}

void XEditorWithHandles::LinkDragMouse(XMouse* mouse)
{
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, XEditorWithHandles, WithHandlesDragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

SV::Link XEditorWithHandles::GetDragUpLink()
{
    return LINK(this, XEditorWithHandles, WithHandlesDragMouseUp);
}

int32_t XEditorWithHandles::WithHandlesOverlayMouseLeft(XMouse* mouse)
{
    LeftDown(mouse);
    if (!m_drag) return 1;
    BeginDrag(mouse, GetDragUpLink());
    // The handles are taken off for the drag.
    Hide();
    Show();
    return 1;
}

void XEditorWithHandles::StartDown(XMouse* mouse)
{
    WithHandlesOverlayMouseLeft(mouse);
    // The press hit nothing that could be dragged, so the editor goes on to its first allowed
    // handle mode.
    if (!m_drag && m_mode == OVREDIT_MOVE) {
        NextEditMode();
        Show();
    }
}

int32_t XEditorWithHandles::WithHandlesDragMouseUp(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    // Applies the snapped release point as a last move. This comes before LeftUp so that the move
    // counts when it asks whether the drag moved.
    if (m_snapper && m_drag) {
        T_POINT<int32_t> raw = m_output->toRaw(mouse->GetPoint());
        (void)m_snapper->Snap(raw);
        PointDragMove(&raw);
    }
    if (!LeftUp(mouse)) return 1; // the editor has ended
    Hide();
    // The action has to go before Show, which draws no handles while m_drag is set.
    if (m_drag) {
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
    }
    m_handlesVisible = true;
    Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return 1;
}

int32_t XEditorWithHandles::WithHandlesOverlayKeyMove(XKey* key)
{
    if (m_drag) return 1;
    const uint16_t full = key->GetKeyCode().GetFullCode();
    const uint16_t code = full & 0xFFF;
    T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    const int h = GetHandleIndex(GetPointerDevicePos());
    // Shift is tested in the full code, as the mask has removed it from the other. The key is used
    // up even when there is no neighbouring handle.
    if (h >= 0 && (full & OVRKEY_SHIFT)) {
        // Shift jumps the pointer to the neighbouring handle.
        if (m_work) {
            const uint32_t next = m_work->NextEdge(uint32_t(h), step);
            if (next != XOverlayData::EdgeNone) SetPointerPos(int(next));
        }
        return 1;
    }
    // Passes the handle's index when one edge point is to move, and EdgeNone when the step is for
    // the whole overlay.
    if (m_work)
        m_work->ClipMove(m_mode == OVREDIT_EDGES && h >= 0 ? uint32_t(h) : XOverlayData::EdgeNone,
                         step, m_output->GetRawDataRect());
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl), true);
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

// Ends a run of cursor keys. The action is deleted first, because handles are drawn only while
// m_key is null; Hide then makes Show draw again.
int32_t XEditorWithHandles::WithHandlesKeyTimerHdl(SV::Timer*)
{
    m_keyTimer.Stop();
    DeleteKeyAction();
    m_handlesVisible = true;
    Hide();
    Show();
    return 1;
}
