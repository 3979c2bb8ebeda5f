/*
 * Runs the interactive edit of one overlay on a clone and hands the result to a command when the
 * edit is saved. Start takes the event links and saves the screen; LinkDragHandler then binds the
 * window's mouse, key and edit input to the handlers here. A press or cursor key becomes a drag or
 * key action that works on the clone, and a step is wrapped in Hide and Show, because Hide
 * restores pixels by the extension cached from the last geometry change. End saves or cancels and,
 * unless saving fails, deletes the editor itself.
 */
#include "overlay/editors/overlay_editor.h"

#include "base/geometry/lin_x_form.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/core/overlay_local.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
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

using ovrlocal::PointSquare;

} // namespace

// The output is kept as a bare pointer, so it must outlive the editor. Its font is asked for only
// when it has an output device; otherwise a default font is used.
XOverlayEditor::XOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : m_output(&output), m_font(output.GetOutputDevice() ? output.GetFont() : SV::Font()),
      m_edited(overlay)
{
    // With no overlay, or when the clone comes back null, m_work stays null and the bounds stay
    // empty. The geometry methods test for this and do nothing, and SaveData then fails.
    if (overlay) {
        m_work = overlay->clone(true);
        if (m_work) InitBounds();
    }
}

XOverlayEditor::~XOverlayEditor()
{
    // The timer goes first because its handler deletes m_key. The mouse is unlinked as well, since
    // its drag links point at this object.
    m_keyTimer.Stop();
    if (m_dragMouse && m_dragMouse->IsDragging()) m_dragMouse->UnlinkDraging();
    delete m_drag;
    delete m_key;
}

const SV::Pen& XOverlayEditor::xorPen()
{
    // Chosen on the first call and kept for the rest of the run, so a palette set up later no
    // longer changes it.
    static SV::Pen pen = XPalette::hasSystemPalette() ? SV::Pen(SV::Color::FromRGB8(255, 255, 255))
                                                      : XPen::GetPen(XPEN_RED_12);
    return pen;
}

void XOverlayEditor::SetOptions(uint16_t bits, bool on)
{
    // The casts are needed because the bit operations yield int. Clearing 0x0080 in 0x0087, for
    // instance, leaves 0x0007.
    m_options = on ? uint16_t(m_options | bits) : uint16_t(m_options & ~bits);
}

// Refreshes the two cached rectangles: SetPointerPos aims at the centre of m_bounds, and
// RestoreRect builds on m_extension. Code that changes m_work without calling this leaves the next
// Hide restoring the wrong area.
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

void XOverlayEditor::StateSet(uint32_t bits, bool on)
{
    if (m_work) m_work->StateSet(bits, on);
}

// A missing link and an answer of zero both give false, so callers can't tell them apart. The
// event lives on the stack for the length of the call; a receiver must not keep its address.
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

SV::Font XOverlayEditor::ChangeFont(const SV::Font& font)
{
    SV::Font old = m_font;
    m_font = font;
    return old;
}

T_POINT<short> XOverlayEditor::GetPointerDevicePos() const
{
    // The position starts in screen pixels. A window output converts it itself, any other output
    // relies on the document window, and with neither the screen position is returned unchanged.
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

void XOverlayEditor::SetPointerPos(int)
{
    SetPointerDevicePos(m_output->toDevice(m_bounds.Center()));
}

// Widens small rectangles more than large ones. A width of 10 gives (32 - 10) / 2 + 5 = 16 on each
// side, and a width of 31 gives 0 + 5 = 5, the same as from 32 upwards. Width and height are
// judged separately.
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

DRect XOverlayEditor::RestoreRect() const
{
    if (m_extension.IsEmpty()) return DRect(0, 0, DRect::EMPTY, DRect::EMPTY);
    LRect raw = m_extension;
    // Clipped in 32-bit raw units before the conversion, so that only the part within the output
    // is turned into short device coordinates.
    raw.Intersection(m_output->GetOutputRawRect());
    if (raw.IsEmpty()) return DRect(0, 0, 0, 0); // off the screen: nothing to restore
    DRect d = m_output->toDevice(raw);
    // The conversion can swap sides when the output runs an axis the other way. The margins below
    // are taken off left and top and added to right and bottom, which needs the sides in order.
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

// Begins the session. Both links are the same here until Start2 replaces the end link, and End
// compares them to avoid telling one listener twice. An editor started with OVREDIT_CREATE_DRAG
// returns before Show and appears only in LeftDown.
bool XOverlayEditor::Start(const EventLink& link, OvrEditMode mode)
{
    StateSet(OVRSTATE_EDITED, true);
    m_startLink = m_endLink = link;
    Notify(m_work, OVREVT_LABEL_FONT, reinterpret_cast<intptr_t>(this));
    m_mode = mode;
    // Kept for SaveData, which picks the create or the change command by it; m_mode cannot serve,
    // since NextEditMode overwrites it.
    m_creating = mode == OVREDIT_CREATE || mode == OVREDIT_CREATE_DRAG;
    if (m_creating) SetOptions(OVREDITOR_FOREGROUND, false);
    // Must come before Show: these are the pixels Hide copies back, and saving them later would
    // include the editor's own drawing.
    if (!(m_options & OVREDITOR_FOREGROUND))
        m_cache.SaveBitmap(m_output->GetOutputDevice(), DRect(0, 0, DRect::EMPTY, DRect::EMPTY));
    if (mode == OVREDIT_CREATE) {
        NextEditMode();
    } else if (mode == OVREDIT_CREATE_DRAG) {
        return true; // hidden until the first button-down
    } else if ((mode == OVREDIT_EDGES && !CanEditEdges()) ||
               (mode == OVREDIT_ROTATE && !CanRotate())) {
        NextEditMode();
    }
    // A foreground editor is only marked as shown. Its drawing comes through Draw, after
    // LinkDragHandler has invalidated the foreground.
    if (m_options & OVREDITOR_FOREGROUND)
        m_shown = true;
    else
        Show();
    return true;
}

bool XOverlayEditor::Start2(const EventLink& startLink, const EventLink& endLink, OvrEditMode mode)
{
    if (!Start(startLink, mode)) return false;
    // Set after Start, which overwrites both links. Events sent during Start therefore reach the
    // start link alone.
    m_endLink = endLink;
    return true;
}

void XOverlayEditor::LinkDragHandler(XDocWin* window)
{
    // Set before the Link methods, which return without binding when m_docWin is null. A null
    // window just detaches the editor.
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

// Offers the delete command as a Delete key press, so that an editor overriding KeyInput can use
// it for a part of the overlay. If the key is not taken, as in this class, the edit is cancelled
// and the editor is gone.
int32_t XOverlayEditor::OverlayEditDelete(XEdit*)
{
    const SV::KeyEvent event(0, SV::KeyCode(OVRKEY_DELETE));
    if (!KeyInput(event)) End(false);
    return 1;
}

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

// Call this before changing the geometry: RestoreRect reads the extension of what is on screen
// now. After the change it would describe the new place and leave the old drawing behind. A second
// call in a row does nothing.
void XOverlayEditor::Hide()
{
    if (!m_shown) return;
    m_cache.RestoreBitmap(m_output->GetOutputDevice(), RestoreRect());
    m_shown = false;
}

void XOverlayEditor::Draw(const DRect& rect)
{
    // Taken before the overlay is drawn on top, and also while the editor is hidden, so that the
    // next Hide or Show works with the repainted background.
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

// Returns a new action that the caller takes over, or null when the point misses the overlay.
// LeftDown stores it in m_drag, and GetKeyAction wraps it in a key action.
DragAction* XOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    if (!IsHit(PointSquare(point))) return nullptr;
    return new MoveAction(*this, m_output->toRaw(point));
}

KeyAction* XOverlayEditor::GetKeyAction(const T_POINT<int32_t>& step)
{
    if (step.X() == 0 && step.Y() == 0) return nullptr;
    // A cursor key acts on whatever lies under the screen pointer, just as a press there would.
    // With the pointer off the overlay, the key has no effect.
    DragAction* drag = GetDragAction(GetPointerDevicePos());
    if (!drag) return nullptr;
    return new KeyDragAction(drag, step);
}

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

// Creates the drag action for a press, leaving m_drag null when nothing was hit. In
// OVREDIT_CREATE_DRAG it first places the working copy: a press at raw (300, 200) moves it by
// (300, 200), or by the snapped point, with a beep if snapping changed it.
void XOverlayEditor::LeftDown(XMouse* mouse)
{
    if (m_mode == OVREDIT_CREATE_DRAG) {
        T_POINT<int32_t> raw = m_output->toRaw(mouse->GetPoint());
        if (m_snapper) {
            const T_POINT<int32_t> before = raw;
            (void)m_snapper->Snap(raw);
            if (raw != before) SV::Sound::Beep();
        }
        MoveBy(raw); // new overlays are built at the origin
        Show();
    }
    DeleteDragAction();
    m_drag = GetDragAction(mouse->GetPoint());
    if (m_drag) StateSet(OVRSTATE_DRAGGED, true);
}

// Needs a non-null m_drag. The mouse is remembered so that End or the destructor can unlink it if
// the editor goes away during the gesture.
void XOverlayEditor::BeginDrag(XMouse* mouse, const SV::Link& up)
{
    m_dragMouse = mouse;
    LinkDragMouse(mouse);
    // Must follow LinkDragMouse, which sets a release handler of its own that this one replaces.
    mouse->ChangeDragUp(up);
    const DRect& clip = m_drag->GetClipRect();
    mouse->Capture(clip.IsEmpty() ? nullptr : &clip);
    // Puts the pointer exactly on the action's last point, so that a press slightly beside a
    // handle does not start with an offset.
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

int32_t XOverlayEditor::PointDragMove(const T_POINT<int32_t>* raw)
{
    // Leaves early when the point would change nothing, which avoids flicker from a needless Hide
    // and Show.
    if (!m_drag || !raw || !m_drag->WillMove(*raw)) return 1;
    Hide();
    m_drag->drag(*raw);
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

// Decides what a release means. A click without movement goes on to the next edit mode, as does
// any release in move or create-drag mode; a real drag in another mode stays there. False means
// that End was called, so the caller must not touch the editor again.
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

int32_t XOverlayEditor::DragMouseUp(XMouse* mouse)
{
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    if (!LeftUp(mouse)) return 1; // the editor has ended
    // The action is deleted only now because LeftUp still asks it whether it moved.
    if (m_drag) {
        DeleteDragAction();
        StateSet(OVRSTATE_DRAGGED, false);
        if (m_docWin) m_docWin->InvalidateDocWin();
    }
    return 1;
}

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

// Takes over the action. Repeated keys replace it and restart the 250 timeout, so a held key
// counts as one gesture until the timer handler deletes the last action.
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
    if (handlesHidden)
        if (auto* h = dynamic_cast<XEditorWithHandles*>(this)) h->SetupHandles();
    Show();
}

int32_t XOverlayEditor::OverlayKeyMove(XKey* key)
{
    if (m_drag) return 1;
    // Drops the modifier bits: Shift with Left is 0x1402, and masking gives 0x402, which is
    // OVRKEY_LEFT.
    const uint16_t code = key->GetKeyCode().GetFullCode() & 0xFFF;
    const T_POINT<int32_t> step = m_output->getRawStep(GetKeyMove(code));
    KeyAction* action = GetKeyAction(step);
    if (!action) return 1;
    RunKeyAction(action, LINK(this, XOverlayEditor, KeyTimerHdl), false);
    Notify(m_work, OVREVT_OVERLAY, 0);
    return 1;
}

int32_t XOverlayEditor::KeyTimerHdl(SV::Timer*)
{
    m_keyTimer.Stop();
    DeleteKeyAction();
    return 1;
}

// Return saves, Escape cancels and Space changes the edit mode. End may delete the editor, so
// those branches return without touching a member.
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

// Fails without a document window, its data or a working copy. End then keeps the editor open, so
// the user's changes are not lost.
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

// Returns true once the editor has been deleted, and callers must not use it after that. A failed
// save sets the editing bit again, clears m_ending and returns false, leaving the session running.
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
    if (m_dragMouse && m_dragMouse->IsDragging()) m_dragMouse->UnlinkDraging();
    m_dragMouse = nullptr;
    XDocWin* window = m_docWin;
    // The window is cleared only if it still holds this editor; another one may have taken its
    // place.
    if (window && window->GetXEditor() == this) window->SetXEditor(nullptr);
    m_shown = false;
    StateSet(OVRSTATE_EDITED, false);
    Notify(OverlayPtr(), OVREVT_EDITOR_END, reinterpret_cast<intptr_t>(this));
    // Only a separate end link gets this second call. After a plain Start the two links are equal,
    // and the listener has already had the event through Notify.
    if (m_endLink.IsSet() && m_endLink != m_startLink) {
        OverlayEvent event(OverlayPtr(), OVREVT_EDITOR_END, reinterpret_cast<intptr_t>(this));
        m_endLink.Call(&event);
    }
    if (window) window->InvalidateDocWin();
    // The editor owns itself from here, so it must have been created with new. Nothing after this
    // line may read a member.
    delete this;
    return true;
}
