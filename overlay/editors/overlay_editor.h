#pragma once
// Overlay editors: the interactive mode in which the user moves, scales,
// rotates or reshapes one overlay (or several) in a document window with
// mouse and keys. An editor never changes the overlay it was started on: it
// edits a clone (the working copy) and on saving hands both to an undo
// command, so that the change enters the overlay list and the undo history
// as one step. Every change is announced through overlay events.
//
// XOverlayEditor moves the whole overlay; XEditorWithHandles adds grab
// handles and the cycle of edit modes (3 edge points, 4 scaling, 5
// rotation); XScaleableEditor puts scaling and rotation handles around the
// bounds; XMultiEditor edits several overlays together.

#include "framework/window/x_editor.h"
#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_event.h"
#include "overlay/editors/bitmap_cache.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/timer.h"

#include <cstdint>
#include <memory>
#include <vector>

class DragAction;
class KeyAction;
class LinXForm;
class XDocWin;
class XEdit;
class XKey;
class XMouse;
class XOutput;

namespace SV {
class Menu;
}

// Option word of an overlay editor.
enum : uint16_t
{
    OVREDITOR_MOVE = 0x0001,
    OVREDITOR_MARKERS = 0x0002,
    OVREDITOR_SCALE = 0x0007, // any of the three bits
    OVREDITOR_ROTATE = 0x0008,
    OVREDITOR_EDGES = 0x0010,
    OVREDITOR_FOREGROUND = 0x0080, // draws as foreground, saves no screen
    OVREDITOR_LOCKED = 0x0200,
    OVREDITOR_FIXED_RATIO = 0x0400,
};

// Key codes the editors read (low 12 bits).
enum : uint16_t
{
    OVRKEY_DOWN = 1024,
    OVRKEY_UP = 1025,
    OVRKEY_LEFT = 1026,
    OVRKEY_RIGHT = 1027,
    OVRKEY_RETURN = 1280,
    OVRKEY_ESCAPE = 1281,
    OVRKEY_SPACE = 1284,
    OVRKEY_INSERT = 1285,
    OVRKEY_DELETE = 1286,
    OVRKEY_SHIFT = 0x1000,
};

class XOverlayEditor : public XEditor
{
public:
    ~XOverlayEditor() override;

    // XEditor: repaint of a device rectangle; End saves or cancels.
    void Draw(const SV::T_RECTANGLE<short>& rect) override;
    bool End(bool save) override;

    // Geometry: on the working copy, then the bounds are taken anew.
    virtual void MoveBy(const SV::T_POINT<int32_t>& delta);
    virtual void ScaleBy(double x, double y, bool xZero, bool yZero);
    virtual void Transform(const LinXForm& xform);
    virtual void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta);
    virtual void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point);
    // Puts the screen pointer on the centre of the bounds (handle editors:
    // on handle `handle`).
    virtual void SetPointerPos(int handle);
    virtual void InitBounds();
    virtual bool Start(const EventLink& link, OvrEditMode mode);
    // A gesture with the mouse already down.
    virtual void StartDown(XMouse* mouse);
    virtual void Show();
    virtual void Hide();
    virtual bool IsHit(const SV::T_RECTANGLE<short>& rect) const;
    virtual DragAction* GetDragAction(const SV::T_POINT<short>& point);
    // The key gesture for a raw step (from a cursor key); null for none.
    virtual KeyAction* GetKeyAction(const SV::T_POINT<int32_t>& step);
    virtual void LeftDown(XMouse* mouse);
    virtual bool LeftUp(XMouse* mouse);
    // Keys other than Return, Escape and Space; true when taken.
    virtual bool KeyInput(const SV::KeyEvent& event);
    virtual void DrawOverlays();
    virtual void DrawOverlaysAndHandles();
    virtual void NextEditMode() = 0;
    virtual void StateSet(uint32_t bits, bool on);
    virtual void SetPointer(XMouse* mouse);
    virtual void LinkMouse();
    virtual void LinkKey();
    virtual void LinkEdit();
    virtual void LinkDragMouse(XMouse* mouse);

    bool Start2(const EventLink& startLink, const EventLink& endLink, OvrEditMode mode);
    // Makes this the window's overlay editor and binds its input.
    void LinkDragHandler(XDocWin* window);
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const;

    // An overlay event to the start link; true when answered non-zero.
    bool Notify(const OverlayPtr& overlay, OverlayEventType kind, intptr_t value);
    bool NotifyList(OverlayVector* list, OverlayEventType kind, intptr_t value);
    void InvalidateForeground();
    SV::Font ChangeFont(const SV::Font& font);
    const SV::Font& GetFont() const { return m_font; }
    XOutput& GetXOutput() const { return *m_output; }
    XDocWin* GetDocWin() const { return m_docWin; }
    OvrEditMode GetEditMode() const { return m_mode; }
    const SV::T_RECTANGLE<int32_t>& GetBounds() const { return m_bounds; }
    const SV::T_RECTANGLE<int32_t>& GetExtension() const { return m_extension; }
    const OverlayPtr& GetEditedOverlay() const { return m_edited; }
    const OverlayPtr& GetWorkingCopy() const { return m_work; }
    bool IsShown() const { return m_shown; }
    bool IsCreating() const { return m_creating; }
    DragAction* GetCurrentDragAction() const { return m_drag; }
    KeyAction* GetCurrentKeyAction() const { return m_key; }
    const BitmapCache& GetBitmapCache() const { return m_cache; }
    void SetPointSnapper(const std::shared_ptr<PointSnapper>& snapper) { m_snapper = snapper; }
    const std::shared_ptr<PointSnapper>& GetPointSnapper() const { return m_snapper; }

    uint16_t GetOptions() const { return m_options; }
    void SetOptions(uint16_t bits, bool on);
    bool CanMove() const { return (m_options & OVREDITOR_MOVE) != 0; }
    bool HasMarkers() const { return (m_options & OVREDITOR_MARKERS) != 0; }
    bool CanScale() const { return (m_options & OVREDITOR_SCALE) != 0; }
    bool CanRotate() const { return (m_options & OVREDITOR_ROTATE) != 0; }
    bool CanEditEdges() const { return (m_options & OVREDITOR_EDGES) != 0; }
    bool IsLocked() const { return (m_options & OVREDITOR_LOCKED) != 0; }
    bool HasFixedRatio() const { return (m_options & OVREDITOR_FIXED_RATIO) != 0; }

    // The screen pointer in the output's device pixels, and moving it there.
    SV::T_POINT<short> GetPointerDevicePos() const;
    void SetPointerDevicePos(const SV::T_POINT<short>& point) const;

    // Device margin kept around the extension when the screen is restored:
    // 21 for an empty side, (32 - w) / 2 + 5 below 32 pixels, else 5.
    static SV::T_SIZE<short> HandleMargin(const SV::T_RECTANGLE<short>& rect);
    // One device pixel in the direction of a cursor key; (0, 0) for others.
    static SV::T_POINT<short> GetKeyMove(uint16_t keyCode);
    // The pen of the editors' feedback and the handle pictures.
    static const SV::Pen& xorPen();
    static void ResetHandleBitmaps();

    // Input handlers (bound into the window's mouse, key and edit input).
    int32_t OverlayMouseLeft(XMouse* mouse);
    int32_t OverlayMouseMove(XMouse* mouse);
    int32_t OverlayMouseRight(XMouse* mouse);
    int32_t OverlayKeyMove(XKey* key);
    int32_t OverlayKeyCmd(XKey* key);
    int32_t OverlayEditDelete(XEdit* edit);
    int32_t OverlayEditActivate(SV::Menu* menu);
    int32_t DragMouseMove(XMouse* mouse);
    int32_t DragMouseUp(XMouse* mouse);
    int32_t DragMouseCancel(XMouse* mouse);
    int32_t PointDragMove(const SV::T_POINT<int32_t>* raw);
    int32_t KeyTimerHdl(SV::Timer* timer);

protected:
    XOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    virtual bool SaveData();
    // Begins a drag gesture from a left-button event: the common part of the
    // left-button handlers.
    void BeginDrag(XMouse* mouse, const SV::Link& up);
    // The key part of the cursor-key handlers: replaces the key action,
    // restarts the timer, executes the action between Hide and Show.
    void RunKeyAction(KeyAction* action, const SV::Link& timerHandler, bool handlesHidden);
    void DeleteDragAction();
    void DeleteKeyAction();
    // The device rectangle restored when hiding.
    SV::T_RECTANGLE<short> RestoreRect() const;

    uint16_t m_options = 0;
    XOutput* m_output;
    SV::Font m_font;
    OvrEditMode m_mode = OVREDIT_MOVE;
    bool m_creating = false;
    EventLink m_startLink;
    EventLink m_endLink;
    XDocWin* m_docWin = nullptr;
    SV::T_RECTANGLE<int32_t> m_bounds{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                      SV::T_RECTANGLE<int32_t>::EMPTY};
    SV::T_RECTANGLE<int32_t> m_extension{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                         SV::T_RECTANGLE<int32_t>::EMPTY};
    DragAction* m_drag = nullptr;
    KeyAction* m_key = nullptr;
    SV::Timer m_keyTimer;
    BitmapCache m_cache;
    bool m_shown = false;
    OverlayPtr m_edited;
    OverlayPtr m_work;
    std::shared_ptr<PointSnapper> m_snapper;
    XMouse* m_dragMouse = nullptr;
    bool m_ending = false;
};

class XEditorWithHandles : public XOverlayEditor
{
public:
    XEditorWithHandles(XOutput& output, const OverlayPtr& overlay);
    ~XEditorWithHandles() override;

    bool Start(const EventLink& link, OvrEditMode mode) override;
    void StartDown(XMouse* mouse) override;
    void SetPointerPos(int handle) override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void DrawOverlaysAndHandles() override;
    void NextEditMode() override;
    void SetPointer(XMouse* mouse) override;
    void LinkMouse() override;
    void LinkKey() override;
    void LinkDragMouse(XMouse* mouse) override;

    virtual bool SetupHandles();
    virtual void DrawHandles();
    virtual const SV::Bitmap* GetHandleBitmap() const;
    virtual const SV::Bitmap* GetHandleBitmapMask() const;

    // The handle within 5 pixels of the device point, searched from the
    // last; -1 for none.
    int GetHandleIndex(const SV::T_POINT<short>& point) const;
    const std::vector<SV::T_POINT<short>>& GetHandlePositions() const { return m_handles; }
    bool AreHandlesVisible() const { return m_handlesVisible; }
    void SetHandlesVisible(bool on) { m_handlesVisible = on; }

    // The release handler of a drag begun by the left button; editors that
    // continue a creation over several releases give their own.
    virtual SV::Link GetDragUpLink();

    int32_t WithHandlesOverlayMouseLeft(XMouse* mouse);
    int32_t WithHandlesOverlayKeyMove(XKey* key);
    int32_t WithHandlesDragMouseUp(XMouse* mouse);
    int32_t WithHandlesKeyTimerHdl(SV::Timer* timer);

protected:
    // Resizes the handle vector; true when the count changed.
    bool allocHandlePos(size_t count);

    std::vector<SV::T_POINT<short>> m_handles;
    bool m_handlesVisible = false;
};

class XScaleableEditor : public XEditorWithHandles
{
public:
    XScaleableEditor(XOutput& output, const OverlayPtr& overlay);
    ~XScaleableEditor() override;

    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    KeyAction* GetKeyAction(const SV::T_POINT<int32_t>& step) override;
    bool SetupHandles() override;
    void DrawHandles() override;
    void SetPointer(XMouse* mouse) override;

    // The raw direction (0 to 7 for eight handles, 0 to 3 for four) of a
    // handle index by the output's orientation.
    int HandleDirection(int handle) const;
    // Moved point, fixed point and scale flags of a direction.
    void DirectionPoints(int direction, bool fourHandles, SV::T_POINT<int32_t>& moved,
                         SV::T_POINT<int32_t>& fixed, uint16_t& flags) const;
};

class XMultiEditor : public XScaleableEditor
{
public:
    explicit XMultiEditor(XOutput& output);
    // Only overlays that can move, scale... (all of 0x0007) are taken.
    XMultiEditor(XOutput& output, const OverlayVector& overlays);
    ~XMultiEditor() override;

    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& xform) override;
    void StateSet(uint32_t bits, bool on) override;
    void InitBounds() override;
    bool Start(const EventLink& link, OvrEditMode mode) override;
    bool IsHit(const SV::T_RECTANGLE<short>& rect) const override;
    void DrawOverlays() override;
    void NextEditMode() override;
    void LinkKey() override;

    const OverlayVector& GetEditedOverlays() const { return m_editedList; }
    const OverlayVector& GetWorkingCopies() const { return m_workList; }

    int32_t MultiOverlayKeyMove(XKey* key);

protected:
    bool SaveData() override;

private:
    void UniteBounds();

    OverlayVector m_editedList;
    OverlayVector m_workList;
};
