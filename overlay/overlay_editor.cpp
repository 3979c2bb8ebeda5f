/*
 * Lets a user change overlays on screen while the stored ones stay as they are: an editor clones
 * the overlay, applies mouse and key input to the clone, and End hands it to an undoable command
 * or drops it. Input arrives through links set on the document window, is turned into a DragAction
 * or KeyAction by GetDragAction or GetKeyAction, and that action calls back into the editor to
 * change the clone. Drawing works by saving the background, painting over it and restoring it, so
 * a change of geometry runs as Hide, change, Show. Subclasses add handles, scaling and rotation,
 * and the editing of several overlays at once. An editor lives on the heap and deletes itself in
 * End, so code that may have ended it must not touch members afterwards.
 */
#include "overlay/overlay_editor.h"

#include "base/geometry/lin_x_form.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "overlay/drag_action.h"
#include "overlay/key_action.h"
#include "overlay/overlay_commands.h"
#include "overlay/overlay_local.h"
#include "platform/sv/menu.h"
#include "platform/sv/pointer.h"
#include "platform/sv/sound.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

using LRect = T_RECTANGLE<int32_t>;
using DRect = T_RECTANGLE<short>;
using ovrlocal::kEmpty;

using ovrlocal::PointSquare;

// The handle pictures of edit modes 3, 4 and 5 and their masks.
struct HandlePictures
{
    // Both arrays are indexed by edit mode minus OVREDIT_EDGES, and MakeHandlePicture fills the
    // two entries of an index together.
    SV::Bitmap picture[3];
    SV::Bitmap mask[3];
};

// One set is shared by all editors. As a function-local static it is built on first use, not at
// program start.
HandlePictures& Pictures()
{
    static HandlePictures p;
    return p;
}

// Draws one handle twice on a virtual device: as the coloured picture and as its mask. The sizes
// are odd so that there is a middle pixel, 4 of 0 to 8 for the squares and 5 of 0 to 10 for the
// circle; DrawHandles puts that pixel on the handle point.
void MakeHandlePicture(int which)
{
    const short size = which == 2 ? 11 : 9;
    const SV::Color black = SV::Color::FromRGB8(0, 0, 0);
    const SV::Pen pen = XPen::IsInitialised() ? XPen::GetPen(XPEN_RED_12) : SV::Pen(black);
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 the picture in pen kind 12 on black, pass 1 the mask.
        SV::VirtualDevice dev;
        // The last pixel drawn is size - 1, so the 9 pixel picture uses coordinates 0 to 8 and the
        // 11 pixel one 0 to 10.
        dev.SetOutputSizePixel(T_SIZE<short>(size, size));
        const SV::Color ground = pass == 0 ? black : SV::Color::FromRGB8(255, 255, 255);
        dev.ChangePen(SV::Pen(ground));
        dev.ChangeFillInBrush(SV::Brush(ground));
        dev.DrawRect(DRect(0, 0, short(size - 1), short(size - 1)));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        dev.ChangePen(pass == 0 ? pen : SV::Pen(black));
        if (which == 0) {
            dev.DrawRect(DRect(0, 0, 8, 8));
            dev.DrawRect(DRect(1, 1, 7, 7));
            dev.DrawLine(T_POINT<short>(1, 4), T_POINT<short>(8, 4));
            dev.DrawLine(T_POINT<short>(4, 1), T_POINT<short>(4, 8));
        } else if (which == 1) {
            // The filled square takes its fill from the pen's colour in the first pass and black
            // in the mask pass, so the mask covers the same pixels as the picture.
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

// Returns the picture or mask for a mode and makes both when the picture is missing or has another
// size. Modes outside edges to rotate have no handles and give null. The pointer leads into the
// shared set, whose content is replaced when ResetHandleBitmaps empties it and the picture is made
// again.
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

// ---------------------------------------------------------------- base

XOverlayEditor::XOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : m_output(&output), m_font(output.GetOutputDevice() ? output.GetFont() : SV::Font()),
      m_edited(overlay)
{
    // Without an overlay, or when clone gives null, m_work stays null; the methods below test for
    // that and do nothing. The call to InitBounds runs this class's version, because overrides are
    // not active yet in a base constructor, which is why XMultiEditor unites its bounds itself.
    if (overlay) {
        m_work = overlay->clone(true);
        if (m_work) InitBounds();
    }
}

// The timer and the mouse hold links to this object, so both are detached before it goes. The
// pending drag and key actions are owned by the editor.
XOverlayEditor::~XOverlayEditor()
{
    m_keyTimer.Stop();
    if (m_dragMouse && m_dragMouse->IsDragging()) m_dragMouse->UnlinkDraging();
    delete m_drag;
    delete m_key;
}

// The pen is chosen on the first call and the same one is returned from then on.
const SV::Pen& XOverlayEditor::xorPen()
{
    static SV::Pen pen = XPalette::hasSystemPalette() ? SV::Pen(SV::Color::FromRGB8(255, 255, 255))
                                                      : XPen::GetPen(XPEN_RED_12);
    return pen;
}

// Emptying the pictures is enough to renew them: HandlePicture finds them empty at the next
// request and draws them again.
void XOverlayEditor::ResetHandleBitmaps()
{
    for (int i = 0; i < 3; ++i) {
        Pictures().picture[i] = SV::Bitmap();
        Pictures().mask[i] = SV::Bitmap();
    }
}

void XOverlayEditor::SetOptions(uint16_t bits, bool on)
{
    m_options = on ? uint16_t(m_options | bits) : uint16_t(m_options & ~bits);
}

// Caches the working copy's two rectangles. m_bounds places the handles and is the basis for
// scaling and rotating, m_extension tells RestoreRect what area was painted. Methods that change
// the geometry end here, or Hide would restore the wrong area.
void XOverlayEditor::InitBounds()
{
    if (!m_work) return;
    m_bounds = m_work->GetBounds(false);
    m_extension = m_work->GetExtension();
}

void XOverlayEditor::MoveBy(const T_POINT<int32_t>& delta)
{
    if (!m_work) return;
    m_work->MoveBy(delta);
    InitBounds();
}

void XOverlayEditor::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    if (!m_work) return;
    m_work->ScaleBy(x, y, xZero, yZero);
    InitBounds();
}

void XOverlayEditor::Transform(const LinXForm& xform)
{
    if (!m_work) return;
    m_work->Transform(xform);
    InitBounds();
}

void XOverlayEditor::MoveEdgeBy(uint32_t index, const T_POINT<int32_t>& delta)
{
    if (!m_work) return;
    m_work->MoveEdgeBy(index, delta);
    InitBounds();
}

void XOverlayEditor::SetEdge(uint32_t index, const T_POINT<int32_t>& point)
{
    if (!m_work) return;
    m_work->SetEdge(index, point);
    InitBounds();
}

T_POINT<int32_t> XOverlayEditor::GetEdge(uint32_t index) const
{
    return m_work ? m_work->GetEdge(index) : T_POINT<int32_t>(0, 0);
}

// The bits go to the working copy; the edited overlay keeps its own state until a save.
void XOverlayEditor::StateSet(uint32_t bits, bool on)
{
    if (m_work) m_work->StateSet(bits, on);
}

// Sends an event to the start link and returns its answer, false when no link is set. The event
// lives on the stack, so a receiver must not keep its address.
bool XOverlayEditor::Notify(const OverlayPtr& overlay, OverlayEventType kind, intptr_t value)
{
    if (!m_startLink.IsSet()) return false;
    OverlayEvent event(overlay, kind, value);
    return m_startLink.Call(&event) != 0;
}

bool XOverlayEditor::NotifyList(OverlayVector* list, OverlayEventType kind, intptr_t value)
{
    if (!m_startLink.IsSet()) return false;
    OverlayEvent event(list, kind, value);
    return m_startLink.Call(&event) != 0;
}

// Returns the former font so that the caller can put it back. The new one takes effect at the next
// Show or Draw.
SV::Font XOverlayEditor::ChangeFont(const SV::Font& font)
{
    SV::Font old = m_font;
    m_font = font;
    return old;
}

// An output that is no window cannot convert screen positions, so the document window does it;
// without either, the screen position is returned unchanged. SetPointerDevicePos makes the same
// choice in the other direction.
T_POINT<short> XOverlayEditor::GetPointerDevicePos() const
{
    const T_POINT<short> screen = SV::Pointer::GetPosPixel();
    if (m_output->IsWindow()) return m_output->ScreenToOutputPixel(screen);
    if (m_docWin) return m_docWin->ScreenToOutputPixel(screen);
    return screen;
}

void XOverlayEditor::SetPointerDevicePos(const T_POINT<short>& point) const
{
    T_POINT<short> screen = point;
    if (m_output->IsWindow())
        screen = m_output->OutputToScreenPixel(point);
    else if (m_docWin)
        screen = m_docWin->OutputToScreenPixel(point);
    SV::Pointer::SetPosPixel(screen);
}

// There are no handles in this class, so the index is ignored and the pointer goes to the middle
// of the bounds.
void XOverlayEditor::SetPointerPos(int)
{
    SetPointerDevicePos(m_output->toDevice(m_bounds.Center()));
}

// Space around the device rectangle that the handles may use, for each axis. Sides shorter than 32
// are padded out towards 32, as in XScaleableEditor::SetupHandles, and 5 more covers half of the
// largest handle picture. A width of 10 gives (32 - 10) / 2 + 5 = 16, a width of 32 or more gives
// 5, and an empty rectangle 16 + 5 = 21.
T_SIZE<short> XOverlayEditor::HandleMargin(const DRect& rect)
{
    auto margin = [](bool empty, int w) -> short {
        if (empty) return 21;
        if (w < 32) return short((32 - w) / 2 + 5);
        return 5;
    };
    const bool empty = rect.IsEmpty();
    return T_SIZE<short>(margin(empty, empty ? 0 : rect.GetWidth()),
                         margin(empty, empty ? 0 : rect.GetHeight()));
}

// Computes the device area that the overlay and its handles may have painted, from the cached
// extension. An empty extension gives the rectangle marked EMPTY, which InvalidateForeground takes
// as the whole foreground.
DRect XOverlayEditor::RestoreRect() const
{
    if (m_extension.IsEmpty()) return DRect(0, 0, DRect::EMPTY, DRect::EMPTY);
    // Clipping happens in raw coordinates because device coordinates are 16 bit: a large overlay
    // at high zoom is cut to the visible part before the conversion.
    LRect raw = m_extension;
    raw.Intersection(m_output->GetOutputRawRect());
    if (raw.IsEmpty()) return DRect(0, 0, 0, 0); // off the screen: nothing to restore
    DRect d = m_output->toDevice(raw);
    // A rotated or flipped view can swap the sides in the conversion; the widths and margins below
    // need them in order.
    d.Justify();
    const T_SIZE<short> m = HandleMargin(d);
    return DRect(short(d.Left() - m.Width()), short(d.Top() - m.Height()),
                 short(d.Right() + m.Width()), short(d.Bottom() + m.Height()));
}

void XOverlayEditor::InvalidateForeground()
{
    const DRect r = RestoreRect();
    if (r.IsEmpty())
        m_output->InvalidateForeground();
    else
        m_output->InvalidateForeground(r);
}

// Prepares the editor and makes the clone visible, except in create-drag mode. The links are set
// before the first Notify, which goes through m_startLink, and m_creating is fixed here because
// m_mode moves on later while SaveData must still know which command to use.
bool XOverlayEditor::Start(const EventLink& link, OvrEditMode mode)
{
    StateSet(OVRSTATE_EDITED, true);
    m_startLink = m_endLink = link;
    Notify(m_work, OVREVT_LABEL_FONT, reinterpret_cast<intptr_t>(this));
    m_mode = mode;
    m_creating = mode == OVREDIT_CREATE || mode == OVREDIT_CREATE_DRAG;
    // A new overlay is not drawn through the foreground, so this editor paints it itself over the
    // saved background.
    if (m_creating) SetOptions(OVREDITOR_FOREGROUND, false);
    // The background must be saved before the first Show, or Hide would bring back pixels that
    // already contain the overlay.
    if (!(m_options & OVREDITOR_FOREGROUND))
        m_cache.SaveBitmap(m_output->GetOutputDevice(), DRect(0, 0, DRect::EMPTY, DRect::EMPTY));
    // Plain creation has no mode of its own to stay in and goes straight to the next editing mode.
    // A requested edge or rotate mode that the overlay cannot do is likewise left for the next
    // one.
    if (mode == OVREDIT_CREATE) {
        NextEditMode();
    } else if (mode == OVREDIT_CREATE_DRAG) {
        return true; // hidden until the first button-down
    } else if ((mode == OVREDIT_EDGES && !CanEditEdges()) ||
               (mode == OVREDIT_ROTATE && !CanRotate())) {
        NextEditMode();
    }
    // With the foreground option nothing is painted here: the flag is set and LinkDragHandler
    // invalidates the foreground to get the overlay drawn.
    if (m_options & OVREDITOR_FOREGROUND)
        m_shown = true;
    else
        Show();
    return true;
}

// Start sets both links to the start link, so the separate end link has to be stored after it.
// When the two differ, End reports to both.
bool XOverlayEditor::Start2(const EventLink& startLink, const EventLink& endLink, OvrEditMode mode)
{
    if (!Start(startLink, mode)) return false;
    m_endLink = endLink;
    return true;
}

// Registers the editor with the window and routes its mouse, edit and key input here. The Link
// methods are overridden by the handle editors, so those get their own handlers. A null window
// just clears the stored one, and without a window SaveData cannot succeed.
void XOverlayEditor::LinkDragHandler(XDocWin* window)
{
    m_docWin = window;
    if (!window) return;
    window->SetXEditor(this);
    LinkMouse();
    LinkEdit();
    LinkKey();
    if (m_options & OVREDITOR_FOREGROUND) InvalidateForeground();
    Notify(OverlayPtr(), OVREVT_CHANGE_BEGIN, reinterpret_cast<intptr_t>(this));
}

void XOverlayEditor::LinkMouse()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayMouse(XMouseAction(LINK(this, XOverlayEditor, OverlayMouseLeft),
                                              LINK(this, XOverlayEditor, OverlayMouseRight),
                                              LINK(this, XOverlayEditor, OverlayMouseMove)));
}

void XOverlayEditor::LinkKey()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayKey(XKeyAction(LINK(this, XOverlayEditor, OverlayKeyCmd),
                                          LINK(this, XOverlayEditor, OverlayKeyMove),
                                          LINK(this, XOverlayEditor, OverlayKeyCmd)));
}

// The same delete handler fills two of the six slots; the others stay unset, and
// OverlayEditActivate disables the menu items that go with this state.
void XOverlayEditor::LinkEdit()
{
    if (!m_docWin) return;
    const SV::Link del = LINK(this, XOverlayEditor, OverlayEditDelete);
    m_docWin->ChangeOverlayEdit(
        XEditAction(del, SV::Link(), SV::Link(), del, SV::Link(), SV::Link()),
        LINK(this, XOverlayEditor, OverlayEditActivate));
}

void XOverlayEditor::LinkDragMouse(XMouse* mouse)
{
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, XOverlayEditor, DragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

int32_t XOverlayEditor::OverlayEditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    for (uint16_t id : {1201, 1202, 1209, 1203, 1204, 1205, 1207, 1208})
        menu->EnableItem(id, false);
    menu->EnableItem(1206, true);
    return 1;
}

// Plays a Delete key press to KeyInput, where a derived editor may use it. If it returns false, as
// it does in this class, the edit is cancelled and this object is gone, so nothing but the
// constant return may follow.
int32_t XOverlayEditor::OverlayEditDelete(XEdit*)
{
    const SV::KeyEvent event(0, SV::KeyCode(OVRKEY_DELETE));
    if (!KeyInput(event)) End(false);
    return 1;
}

// Paints the working copy and, in derived editors, the handles. The edit pen and label font are
// set after ChangePenAndColor so that they are the ones in effect when drawing starts.
void XOverlayEditor::Show()
{
    if (m_shown) return;
    m_shown = true;
    SV::Pen pen;
    SV::Font font;
    if (m_work) m_work->ChangePenAndColor(m_work->GetState(), pen, font, *m_output);
    m_output->ChangeLabelFont(m_font);
    m_output->ChangePen(XPen::GetPen(XPEN_RED_12));
    DrawOverlaysAndHandles();
}

// Puts the saved background back over the area that RestoreRect derives from the current
// extension. It must therefore run before the working copy is changed; afterwards the rectangle
// would describe the new place and leave the old picture standing.
void XOverlayEditor::Hide()
{
    if (!m_shown) return;
    m_cache.RestoreBitmap(m_output->GetOutputDevice(), RestoreRect());
    m_shown = false;
}

// Called with the freshly painted area: the background is saved first, while it is still free of
// the edited overlay, and then the overlay is drawn on top. A hidden editor just takes the new
// background.
void XOverlayEditor::Draw(const DRect& rect)
{
    m_cache.SaveBitmap(m_output->GetOutputDevice(), rect);
    if (!m_shown) return;
    m_output->ChangeLabelFont(m_font);
    m_output->ChangePen(XPen::GetPen(XPEN_RED_12));
    DrawOverlaysAndHandles();
    Notify(m_work, OVREVT_OVERLAY, 0);
}

void XOverlayEditor::DrawOverlays()
{
    if (m_work) m_work->Draw(*m_output);
}

void XOverlayEditor::DrawOverlaysAndHandles()
{
    DrawOverlays();
}

bool XOverlayEditor::IsHit(const DRect& rect) const
{
    // Both must hold: a square inside the view that does not touch the
    // working copy is no hit, or a drag anywhere in the view would move the
    // overlay and keys would move it wherever the pointer stands.
    if (!m_work || !rect.IsOver(m_output->GetDeviceWorkRect())) return false;
    return m_work->IsHit(m_output->toRaw(rect));
}

// Returns a new action that the caller owns, or null when the press starts no drag. Here that is a
// move of the whole overlay, and overrides put their handles first.
DragAction* XOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    if (!IsHit(PointSquare(point))) return nullptr;
    return new MoveAction(*this, m_output->toRaw(point));
}

// Turns a key step into a small drag that starts at the pointer, so the keys act on what the
// pointer stands on. A zero step, or a pointer beside the overlay, gives null. The drag action
// passes to the KeyDragAction and is not kept here.
KeyAction* XOverlayEditor::GetKeyAction(const T_POINT<int32_t>& step)
{
    if (step.X() == 0 && step.Y() == 0) return nullptr;
    DragAction* drag = GetDragAction(GetPointerDevicePos());
    if (!drag) return nullptr;
    return new KeyDragAction(drag, step);
}

// A null mouse means the window and the current pointer position are used instead, so the shape
// can be refreshed without a mouse event.
void XOverlayEditor::SetPointer(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
    if (!window) return;
    const T_POINT<short> p = mouse ? mouse->GetPoint() : GetPointerDevicePos();
    if (IsHit(PointSquare(p)))
        window->SetPointer(XPointer::GetPointer(XPOINTER_SIZE));
    else
        window->SetPointer(SV::Pointer());
}

void XOverlayEditor::DeleteDragAction()
{
    delete m_drag;
    m_drag = nullptr;
}

void XOverlayEditor::DeleteKeyAction()
{
    delete m_key;
    m_key = nullptr;
}

// Starts the drag action for a press, and in create-drag mode first puts the new overlay at the
// pressed point. The beep tells the user that the snapper has shifted that point.
void XOverlayEditor::LeftDown(XMouse* mouse)
{
    if (m_mode == OVREDIT_CREATE_DRAG) {
        T_POINT<int32_t> raw = m_output->toRaw(mouse->GetPoint());
        if (m_snapper) {
            const T_POINT<int32_t> before = raw;
            m_snapper->Snap(raw);
            if (raw != before) SV::Sound::Beep();
        }
        MoveBy(raw); // new overlays are built at the origin
        Show();
    }
    // A leftover action is deleted before the new one is created, since m_drag owns it. m_drag
    // stays null if the press hits nothing, and callers test it.
    DeleteDragAction();
    m_drag = GetDragAction(mouse->GetPoint());
    if (m_drag) StateSet(OVRSTATE_DRAGGED, true);
}

// Needs m_drag to be set. LinkDragMouse installs all three drag handlers, and the up handler is
// then replaced by the given one. The pointer is confined to the action's clip rectangle, or left
// free when that is empty, and moved to the action's last point so that both start from the same
// position.
void XOverlayEditor::BeginDrag(XMouse* mouse, const SV::Link& up)
{
    m_dragMouse = mouse;
    LinkDragMouse(mouse);
    mouse->ChangeDragUp(up);
    const DRect& clip = m_drag->GetClipRect();
    mouse->Capture(clip.IsEmpty() ? nullptr : &clip);
    SetPointerDevicePos(m_output->toDevice(m_drag->GetLastPoint()));
}

int32_t XOverlayEditor::OverlayMouseLeft(XMouse* mouse)
{
    LeftDown(mouse);
    if (m_drag) BeginDrag(mouse, LINK(this, XOverlayEditor, DragMouseUp));
    return 1;
}

void XOverlayEditor::StartDown(XMouse* mouse)
{
    OverlayMouseLeft(mouse);
}

int32_t XOverlayEditor::OverlayMouseMove(XMouse* mouse)
{
    SetPointer(mouse);
    return 1;
}

// The right button saves and closes. If End succeeds the editor has been deleted, hence the
// constant return.
int32_t XOverlayEditor::OverlayMouseRight(XMouse*)
{
    End(true);
    return 1;
}

int32_t XOverlayEditor::DragMouseMove(XMouse* mouse)
{
    const T_POINT<int32_t> raw = m_output->toRaw(mouse->GetPoint());
    return PointDragMove(&raw);
}

// Carries out one drag step. WillMove is asked first so that a point without effect causes no
// repaint. Hide has to come before drag, which changes the extension that Hide restores by.
int32_t XOverlayEditor::PointDragMove(const T_POINT<int32_t>* raw)
{
    if (!m_drag || !raw || !m_drag->WillMove(*raw)) return 1;
    Hide();
    m_drag->drag(*raw);
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

// Decides what a released button means and returns false when it has ended the editor, after which
// the caller must not use it. A click without movement switches to the next edit mode, as does the
// end of a move or of a create-drag; a drag in edge, scale or rotate mode keeps its mode so that
// the user can go on.
bool XOverlayEditor::LeftUp(XMouse*)
{
    const bool moved = m_drag && m_drag->HasMoved();
    if (m_mode == OVREDIT_CREATE_DRAG && m_work && m_work->IsCreatedByDrag() && !moved) {
        End(false); // a click without dragging creates nothing
        return false;
    }
    if (!moved || m_mode == OVREDIT_MOVE || m_mode == OVREDIT_CREATE_DRAG) {
        Hide();
        NextEditMode();
        Show();
    }
    return true;
}

// The mouse is unlinked and forgotten before LeftUp, because LeftUp may delete this editor. The
// action is deleted after it, since LeftUp asks it whether anything moved.
int32_t XOverlayEditor::DragMouseUp(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    if (!LeftUp(mouse)) return 1; // the editor has ended
    if (m_drag) {
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
        if (m_docWin) m_docWin->InvalidateDocWin();
    }
    return 1;
}

// Ends the drag but not the edit: the editor stays open and the receiver is told through the start
// link.
int32_t XOverlayEditor::DragMouseCancel(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    DeleteDragAction();
    StateSet(OVRSTATE_DRAGGED, false);
    Notify(OverlayPtr(), OVREVT_DRAG_CANCEL, 0);
    return 1;
}

T_POINT<short> XOverlayEditor::GetKeyMove(uint16_t keyCode)
{
    const T_POINT<int32_t> d = KeyDragAction::KeyDirection(keyCode);
    return T_POINT<short>(short(d.X()), short(d.Y()));
}

// Takes ownership of the action and runs it between Hide and Show. m_key stays set until the timer
// fires, and that keeps the handles off while keys follow each other: a further key replaces the
// action and starts the timer again without setting its handler anew.
void XOverlayEditor::RunKeyAction(KeyAction* action, const SV::Link& timerHandler,
                                  bool handlesHidden)
{
    if (m_key) {
        DeleteKeyAction();
    } else {
        m_keyTimer.SetTimeout(250);
        m_keyTimer.SetTimeoutHdl(timerHandler);
    }
    m_key = action;
    m_keyTimer.Start();
    Hide();
    m_key->Execute();
    // With m_key set, Show does not compute handle positions. They are brought up to date here, so
    // that the next key press finds the handle at its new place under the pointer.
    if (handlesHidden)
        if (auto* h = dynamic_cast<XEditorWithHandles*>(this)) h->SetupHandles();
    Show();
}

int32_t XOverlayEditor::OverlayKeyMove(XKey* key)
{
    if (m_drag) return 1;
    // The low 12 bits are the key itself; masking takes off modifiers such as Shift.
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0xFFF;
    const T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XOverlayEditor, KeyTimerHdl), false);
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

// This class draws no handles, so dropping the action needs no repaint, unlike in
// WithHandlesKeyTimerHdl.
int32_t XOverlayEditor::KeyTimerHdl(SV::Timer*)
{
    m_keyTimer.Stop();
    DeleteKeyAction();
    return 1;
}

// Return saves and Escape cancels, and both may delete the editor, so they leave at once. Space
// steps through the edit modes, except in create-drag mode, where the overlay has not been placed
// yet. Other keys go to KeyInput.
int32_t XOverlayEditor::OverlayKeyCmd(XKey* key)
{
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0xFFF;
    switch (code) {
    case OVRKEY_RETURN:
        End(true);
        return 1;
    case OVRKEY_ESCAPE:
        End(false);
        return 1;
    case OVRKEY_SPACE:
        if (m_mode != OVREDIT_CREATE_DRAG) {
            Hide();
            NextEditMode();
            Show();
        }
        return 1;
    default:
        if (key->GetEvent()) KeyInput(*key->GetEvent());
        return 1;
    }
}

bool XOverlayEditor::KeyInput(const SV::KeyEvent&)
{
    return false;
}

// Builds the command that puts the working copy into the document's data, creating or changing
// according to how the editor was started. Without a window, its data or a working copy it returns
// false, and End then keeps the editor open.
bool XOverlayEditor::SaveData()
{
    XData* data = m_docWin ? m_docWin->GetXData() : nullptr;
    if (!data || !m_work) return false;
    if (m_creating) {
        CreateOverlayCommand command(*data, m_edited, m_work, m_endLink);
        return command.Do();
    }
    ChangeOverlayCommand command(*data, m_edited, m_work, m_endLink);
    return command.Do();
}

// Saves or cancels, detaches the editor from mouse and window, reports the end and deletes the
// object. It returns true when the editor is gone. False means that a save failed and editing can
// go on, or that an End is already running.
bool XOverlayEditor::End(bool save)
{
    if (m_ending) return false; // reached again through the window
    m_ending = true;
    StateSet(OVRSTATE_DRAGGED, false);
    if (save) {
        // The working copy hands its state word to the list's overlay: it
        // leaves the edit without the editing bit, so that the overlay is
        // not drawn with the edit pen afterwards (nor after a redo).
        StateSet(OVRSTATE_EDITED, false);
        if (!SaveData()) {
            StateSet(OVRSTATE_EDITED, true);
            m_ending = false;
            return false;
        }
    } else {
        Notify(OverlayPtr(), OVREVT_EDITOR_CANCEL, reinterpret_cast<intptr_t>(this));
    }
    // A drag still linked to the mouse would call into the deleted object. The window is released
    // just as carefully, but not if it has meanwhile been given another editor.
    if (m_dragMouse && m_dragMouse->IsDragging()) m_dragMouse->UnlinkDraging();
    m_dragMouse = nullptr;
    XDocWin* window = m_docWin;
    if (window && window->GetXEditor() == this) window->SetXEditor(nullptr);
    // The flag is cleared before the window is invalidated, so that a repaint does not draw the
    // overlay as edited.
    m_shown = false;
    StateSet(OVRSTATE_EDITED, false);
    Notify(OverlayPtr(), OVREVT_EDITOR_END, reinterpret_cast<intptr_t>(this));
    // With a single link for start and end the Notify above has already reached it, and this test
    // avoids a second event.
    if (m_endLink.IsSet() && m_endLink != m_startLink) {
        OverlayEvent event(OverlayPtr(), OVREVT_EDITOR_END, reinterpret_cast<intptr_t>(this));
        m_endLink.Call(&event);
    }
    if (window) window->InvalidateDocWin();
    delete this;
    return true;
}

// ------------------------------------------------------- with handles

XEditorWithHandles::XEditorWithHandles(XOutput& output, const OverlayPtr& overlay)
    : XOverlayEditor(output, overlay)
{
    SetOptions(OVREDITOR_MARKERS, true);
}

XEditorWithHandles::~XEditorWithHandles() = default;

// Returns true when the number of handles changed. Positions are left for SetupHandles to fill in.
bool XEditorWithHandles::allocHandlePos(size_t count)
{
    if (m_handles.size() == count) return false;
    m_handles.resize(count);
    return true;
}

bool XEditorWithHandles::Start(const EventLink& link, OvrEditMode mode)
{
    // In create-drag mode the handles stay off until WithHandlesDragMouseUp has finished the first
    // drag.
    if (mode != OVREDIT_CREATE_DRAG) m_handlesVisible = true;
    return XOverlayEditor::Start(link, mode);
}

// In edge mode there is one handle for each edge, at the same index, and GetDragAction relies on
// that when it uses a handle index as an edge index. In other modes this class has no handles and
// clears the list, so that old positions are not hit.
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

// Centres the picture on each handle: with a 9 pixel picture 9 / 2 = 4 is subtracted, which puts
// pixel 4 of 0 to 8 on the point. The raster operation is restored because the device is shared
// with other drawing.
void XEditorWithHandles::DrawHandles()
{
    const SV::Bitmap* picture = GetHandleBitmap();
    SV::OutputDevice* device = m_output->GetOutputDevice();
    if (!picture || picture->IsEmpty() || !device) return;
    const T_SIZE<short> size = picture->GetSizePixel();
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    for (const T_POINT<short>& h : m_handles)
        device->DrawBitmap(
            T_POINT<short>(short(h.X() - size.Width() / 2), short(h.Y() - size.Height() / 2)),
            *picture);
    device->ChangeRasterOp(rop);
}

void XEditorWithHandles::DrawOverlaysAndHandles()
{
    DrawOverlays();
    // Handles would lag behind the overlay during a drag or a run of key presses, so they are left
    // off until the action is deleted.
    if (m_handlesVisible && !m_key && !m_drag) {
        SetupHandles();
        DrawHandles();
    }
}

// Returns the handle within 5 pixels of the point on both axes, or -1. Where handles overlap, the
// search from the end finds the one drawn last, which lies on top. It reads the positions of the
// last SetupHandles.
int XEditorWithHandles::GetHandleIndex(const T_POINT<short>& point) const
{
    for (int i = int(m_handles.size()) - 1; i >= 0; --i) {
        const T_POINT<short>& h = m_handles[size_t(i)];
        if (std::abs(h.X() - point.X()) <= 5 && std::abs(h.Y() - point.Y()) <= 5) return i;
    }
    return -1;
}

// The positions are computed afresh, since the overlay may have changed since they were last
// drawn. An index out of range leaves the pointer where it is.
void XEditorWithHandles::SetPointerPos(int handle)
{
    SetupHandles();
    if (handle >= 0 && size_t(handle) < m_handles.size())
        SetPointerDevicePos(m_handles[size_t(handle)]);
}

// Moves on to the next mode the overlay supports in the cycle 3, 4, 5, 3. From 5 the counter goes
// to 6, wraps to 3 and tests the edge mode first. If only the current mode is possible the cycle
// comes back to it, and if none is possible the old mode stays. The limit of 8 tries ends the
// search in that case.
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
    // Dragging a new overlay open needs scaling, which XScaleableEditor adds; without it a press
    // in this mode starts nothing.
    if (m_mode == OVREDIT_CREATE_DRAG) return nullptr;
    if (m_mode == OVREDIT_EDGES) {
        const int h = GetHandleIndex(point);
        // The action starts at the edge's own position, not at the pressed point, and BeginDrag
        // then moves the pointer there. A press a few pixels off the handle thus does not shift
        // the edge.
        if (h >= 0) return new MoveEdgeAction(*this, GetEdge(uint32_t(h)), h);
    }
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

int32_t XEditorWithHandles::WithHandlesOverlayMouseLeft(XMouse* mouse)
{
    LeftDown(mouse);
    if (!m_drag) return 1;
    BeginDrag(mouse, LINK(this, XEditorWithHandles, WithHandlesDragMouseUp));
    // The handles are taken off for the drag.
    Hide();
    Show();
    return 1;
}

void XEditorWithHandles::StartDown(XMouse* mouse)
{
    WithHandlesOverlayMouseLeft(mouse);
    if (!m_drag && m_mode == OVREDIT_MOVE) {
        NextEditMode();
        Show();
    }
}

// Ends a drag in an editor with handles. LeftUp still needs the action; the last Hide and Show
// then run without it, which is what makes the handles appear again.
int32_t XEditorWithHandles::WithHandlesDragMouseUp(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    // The release point is snapped and applied as a last drag step, so the overlay ends on the
    // snapped position even if the pointer was beside it.
    if (m_snapper && m_drag) {
        T_POINT<int32_t> raw = m_output->toRaw(mouse->GetPoint());
        m_snapper->Snap(raw);
        PointDragMove(&raw);
    }
    if (!LeftUp(mouse)) return 1; // the editor has ended
    Hide();
    if (m_drag) {
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
    }
    m_handlesVisible = true;
    Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return 1;
}

// Arrow keys move the handle under the pointer or, away from a handle, the overlay. With Shift on
// a handle they change no geometry and send the pointer to the neighbour that NextEdge finds.
int32_t XEditorWithHandles::WithHandlesOverlayKeyMove(XKey* key)
{
    if (m_drag) return 1;
    const uint16_t full = key->GetKeyCode().GetFullCode();
    const uint16_t code = full & 0xFFF;
    T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h >= 0 && (full & OVRKEY_SHIFT)) {
        // Shift jumps the pointer to the neighbouring handle.
        if (m_work) {
            const uint32_t next = m_work->NextEdge(uint32_t(h), step);
            if (next != XOverlayData::EdgeNone) SetPointerPos(int(next));
        }
        return 1;
    }
    // ClipMove shortens the step in place so that the edge, or the whole overlay for EdgeNone,
    // stays inside the image data. A step cut down to zero yields no action and the key has no
    // effect.
    if (m_work)
        m_work->ClipMove(m_mode == OVREDIT_EDGES && h >= 0 ? uint32_t(h) : XOverlayData::EdgeNone,
                         step, m_output->GetRawDataRect());
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl), true);
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

// Runs when no further key has come in time. The action has to be deleted before the repaint,
// because handles are not drawn while m_key is set.
int32_t XEditorWithHandles::WithHandlesKeyTimerHdl(SV::Timer*)
{
    m_keyTimer.Stop();
    DeleteKeyAction();
    m_handlesVisible = true;
    Hide();
    Show();
    return 1;
}

// ------------------------------------------------------- scaleable

XScaleableEditor::XScaleableEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(OVREDITOR_SCALE, true);
    // The ratio is fixed from the overlay at construction; it leads to four corner handles in
    // scale mode and to a kept diagonal while a new overlay is dragged open.
    if (overlay && overlay->HasFixedRatio()) SetOptions(OVREDITOR_FIXED_RATIO, true);
}

XScaleableEditor::~XScaleableEditor() = default;

// Places the scale and rotate handles around the bounds in device pixels. Sides shorter than 32
// are widened so that the handles do not cover each other: a width of 10 gets (32 - 10) / 2 = 11
// on either side, and an empty box at x = 100 gets handles at 84 and 116.
bool XScaleableEditor::SetupHandles()
{
    if (m_mode != OVREDIT_SCALE && m_mode != OVREDIT_ROTATE)
        return XEditorWithHandles::SetupHandles();
    DRect d = m_output->toDevice(m_bounds);
    if (!d.IsEmpty()) d.Justify();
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
    // An empty rectangle has no usable right and bottom, so its left and top stand in for them.
    const short r = short((empty ? d.Left() : d.Right()) + a);
    const short btm = short((empty ? d.Top() : d.Bottom()) + b);
    const short cx = short((l + r) / 2);
    const short cy = short((t + btm) / 2);
    // The eight handles run counter-clockwise on the screen in 45 degree steps from the middle of
    // the right side. The four corner handles follow the same sense in 90 degree steps from the
    // top right. HandleDirection, SetPointer and DirectionPoints depend on this order.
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
    if (m_mode >= OVREDIT_EDGES && m_mode <= OVREDIT_ROTATE) XEditorWithHandles::DrawHandles();
}

// Translates a handle's place on the screen into a direction in raw coordinates, as the view may
// be turned and flipped. The low bit of the rotation code is the flip, the rest counts quarter
// turns. With code 0 the index is returned unchanged; with code 2, handle 0 of eight gives (0 + 90
// + 360) / 45 = 10, hence 2. With code 1, handle 0 of four gives (-45 + 315) / 90 = 3, the bottom
// right corner.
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
    return ((k % n) + n) % n;
}

// Gives the bounds point a handle drags, the opposite point that stays put, and the scale flags.
// Directions are in raw coordinates, as returned by HandleDirection. Of four handles, direction 2
// maps to case 5: the bottom left moves and the top right is fixed.
void XScaleableEditor::DirectionPoints(int direction, bool fourHandles, T_POINT<int32_t>& moved,
                                       T_POINT<int32_t>& fixed, uint16_t& flags) const
{
    const LRect& b = m_bounds;
    const int32_t l = b.Left();
    const int32_t t = b.Top();
    // Empty bounds collapse to their top left corner, so moved and fixed coincide there.
    const int32_t r = b.IsEmpty() ? b.Left() : b.Right();
    const int32_t btm = b.IsEmpty() ? b.Top() : b.Bottom();
    // The sum is formed in 64 bits because two large 32 bit coordinates could overflow.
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

// Chooses the action by mode and handle: scaling about the opposite point, rotating about the
// centre of the bounds, or moving one edge. A press off the handles falls back to moving the whole
// overlay.
DragAction* XScaleableEditor::GetDragAction(const T_POINT<short>& point)
{
    const T_POINT<int32_t> raw = m_output->toRaw(point);
    if (m_mode == OVREDIT_CREATE_DRAG) {
        // The new overlay collapses onto its origin and is dragged open.
        XOverlayEditor::ScaleBy(1.0, 1.0, true, true);
        // The pressed point is both start and fixed point, and the right and bottom sides follow
        // the pointer from there.
        uint16_t flags = SCALE_RIGHT_SIDE | SCALE_BOTTOM_SIDE;
        if (m_options & OVREDITOR_FIXED_RATIO) flags |= SCALE_KEEP_DIAGONAL;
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

// Gives keys the same meaning as the mouse has on a handle. Off a handle, or with a zero step, the
// base method decides; it rejects the zero step.
KeyAction* XScaleableEditor::GetKeyAction(const T_POINT<int32_t>& step)
{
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
        // The shape follows the handle's place on the screen, so no HandleDirection is needed. Of
        // four handles, 0 and 2 are the top right and bottom left and share a diagonal; of eight,
        // opposite handles are 4 apart and share h % 4, such as 1 and 5.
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

// ------------------------------------------------------- several overlays

XMultiEditor::XMultiEditor(XOutput& output) : XScaleableEditor(output, OverlayPtr())
{
    SetOptions(OVREDITOR_ROTATE, true);
}

// Clones the overlays that can be scaled and passes over null entries and failed clones. Both
// lists grow together, so an index names an overlay and its own copy, and the list commands
// receive them in that order.
XMultiEditor::XMultiEditor(XOutput& output, const OverlayVector& overlays) : XMultiEditor(output)
{
    for (const OverlayPtr& o : overlays) {
        if (!o || !o->HasAllOvrFlags(OVRFLAG_SCALE)) continue;
        OverlayPtr copy = o->clone(true);
        if (!copy) continue;
        m_editedList.push_back(o);
        m_workList.push_back(copy);
    }
    UniteBounds();
}

XMultiEditor::~XMultiEditor() = default;

void XMultiEditor::UniteBounds()
{
    // Starting from empty rectangles keeps the origin out of the union; with no overlays both stay
    // empty.
    m_bounds = LRect(0, 0, kEmpty, kEmpty);
    m_extension = LRect(0, 0, kEmpty, kEmpty);
    for (const OverlayPtr& w : m_workList) {
        m_bounds.Union(w->GetBounds(false));
        m_extension.Union(w->GetExtension());
    }
}

void XMultiEditor::InitBounds()
{
    UniteBounds();
}

// A shift moves the united rectangles by the same amount, so they are moved along. Scaling and
// transforming can change their size and unite them anew.
void XMultiEditor::MoveBy(const T_POINT<int32_t>& delta)
{
    for (const OverlayPtr& w : m_workList)
        w->MoveBy(delta);
    m_bounds.Move(delta.X(), delta.Y());
    m_extension.Move(delta.X(), delta.Y());
}

void XMultiEditor::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    for (const OverlayPtr& w : m_workList)
        w->ScaleBy(x, y, xZero, yZero);
    UniteBounds();
}

void XMultiEditor::Transform(const LinXForm& xform)
{
    for (const OverlayPtr& w : m_workList)
        w->Transform(xform);
    UniteBounds();
}

void XMultiEditor::StateSet(uint32_t bits, bool on)
{
    for (const OverlayPtr& w : m_workList)
        w->StateSet(bits, on);
}

bool XMultiEditor::Start(const EventLink& link, OvrEditMode mode)
{
    // The list is empty if none of the given overlays could be scaled; there is nothing to edit
    // then.
    if (m_workList.empty()) return false;
    if (mode != OVREDIT_CREATE_DRAG) m_handlesVisible = true;
    if (!XOverlayEditor::Start(link, mode)) return false;
    // The label font event sent by the base carries a null overlay here, so the list is announced
    // separately.
    NotifyList(&m_workList, OVREVT_LABEL_FONT, reinterpret_cast<intptr_t>(this));
    return true;
}

// The united box counts as a whole, so a press in a gap between the overlays also takes hold of
// all of them. The empty test comes before Justify, which needs real sides.
bool XMultiEditor::IsHit(const DRect& rect) const
{
    DRect d = m_output->toDevice(m_bounds);
    if (d.IsEmpty()) return false;
    d.Justify();
    return rect.IsOver(d);
}

// The pen and font are set for each copy from its own state, as the overlays may differ.
void XMultiEditor::DrawOverlays()
{
    for (const OverlayPtr& w : m_workList) {
        SV::Pen pen;
        SV::Font font;
        w->ChangePenAndColor(w->GetState(), pen, font, *m_output);
        w->Draw(*m_output);
    }
}

void XMultiEditor::NextEditMode()
{
    XEditorWithHandles::NextEditMode();
}

void XMultiEditor::LinkKey()
{
    if (!m_docWin) return;
    m_docWin->ChangeOverlayKey(XKeyAction(LINK(this, XOverlayEditor, OverlayKeyCmd),
                                          LINK(this, XMultiEditor, MultiOverlayKeyMove),
                                          LINK(this, XOverlayEditor, OverlayKeyCmd)));
}

// Works like the single editor's key handler but without the Shift jump and ClipMove, both of
// which need the one working copy that is missing here.
int32_t XMultiEditor::MultiOverlayKeyMove(XKey* key)
{
    if (m_drag) return 1;
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0xFFF;
    const T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl), true);
    return 1;
}

// One command takes both lists, so the overlays are saved together. Without data or working copies
// it returns false and the editor stays open.
bool XMultiEditor::SaveData()
{
    XData* data = m_docWin ? m_docWin->GetXData() : nullptr;
    if (!data || m_workList.empty()) return false;
    if (m_creating) {
        CreateOvrlistCommand command(*data, m_editedList, m_workList, m_endLink);
        return command.Do();
    }
    ChangeOvrlistCommand command(*data, m_editedList, m_workList, m_endLink);
    return command.Do();
}
