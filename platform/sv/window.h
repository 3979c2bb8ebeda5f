#pragma once
// Windows of the SV layer.
//
// A Window is an output device on the screen: a toolkit widget whose events
// reach the virtual handlers below. Callers draw on windows at any time,
// not only in Paint (XOR rubber bands in mouse handlers, reading a window
// back as a bitmap), so every window keeps a backing image that all drawing
// goes into; the widget copies it to the screen. Invalidate schedules Paint
// for a part of the window, Update paints the invalid part at once.
//
// Positions and sizes are pixels: a child window's position is relative to
// its parent's output area, a top-level window's to the screen, an MDI
// window's to the MDI client area of the main window. The output area is
// the inside of a window (without title bar, menu bar and frame).

#include "platform/sv/events.h"
#include "platform/sv/geometry.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pointer.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class QRegion;
class QWidget;
class QMainWindow;
class QMdiArea;

namespace SV {

class Bitmap;
class ResId;
class Window;

// Window styles.
constexpr uint32_t WB_CLIPCHILDREN = 0x0001;
constexpr uint32_t WB_CLOSEABLE = 0x0002;
constexpr uint32_t WB_DIALOGCONTROL = 0x0004; // Tab moves the focus between children
constexpr uint32_t WB_BORDER = 0x0010;
constexpr uint32_t WB_SIZEABLE = 0x0020;
constexpr uint32_t WB_MOVEABLE = 0x0040; // has a title bar
constexpr uint32_t WB_MINABLE = 0x0080;
constexpr uint32_t WB_MAXABLE = 0x0100;
constexpr uint32_t WB_APP = 0x0400; // the application's main window
// Scroll bars and splitters: the direction of movement.
constexpr uint32_t WB_HORZ = 0x1000;
constexpr uint32_t WB_VERT = 0x2000;
constexpr uint32_t WB_DRAG = 0x4000; // report while the thumb is dragged
constexpr uint32_t WB_STDWORK =
    WB_APP | WB_MAXABLE | WB_MINABLE | WB_MOVEABLE | WB_SIZEABLE | WB_BORDER;
constexpr uint32_t WB_STDMDI =
    WB_MAXABLE | WB_MINABLE | WB_MOVEABLE | WB_SIZEABLE | WB_BORDER | WB_CLOSEABLE;

// Kinds of window (GetType).
constexpr uint16_t WINDOW_WINDOW = 1;
constexpr uint16_t WINDOW_SYSTEMWINDOW = 2;
constexpr uint16_t WINDOW_WORKWINDOW = 3;
constexpr uint16_t WINDOW_MDIWINDOW = 4;
constexpr uint16_t WINDOW_CONTROL = 5;

struct WindowData;
class ImplWidget;
class ImplMainWindow;

class Window : public OutputDevice
{
public:
    // A child of pParent's output area; without a parent a top-level window.
    explicit Window(Window* pParent, uint32_t nStyle = 0);
    // A child window placed by a Window record of pParent's resource (a
    // dialog's): position, size, text, style, help, disabled and hidden as
    // the record gives them; without a record a plain hidden child.
    Window(Window* pParent, const ResId& rResId);
    ~Window() override;

    // Handlers, called by the event loop. Defaults: KeyInput and MouseWheel
    // pass the event on to the parent; Paint does nothing (the invalid part
    // has been filled with the background already, unless the invalidation
    // asked for the foreground only); QueryDrop and Drop refuse.
    T_SIZE<short> GetOutputSizePixel() const override;
    virtual void MouseMove(const MouseEvent& rMEvt);
    virtual void MouseButtonDown(const MouseEvent& rMEvt);
    virtual void MouseButtonUp(const MouseEvent& rMEvt);
    virtual void MouseWheel(const WheelEvent& rWEvt);
    virtual void KeyInput(const KeyEvent& rKEvt);
    // The part to repaint, in logical coordinates of the window.
    virtual void Paint(const T_RECTANGLE<short>& rRect);
    // Whether Paint may be called for each of a few parts of what is invalid
    // (each alone in the clip, none overlapping another) rather than once for
    // the rectangle round all of it: for a window whose Paint draws nothing
    // outside the clip it is given. False unless a window says so.
    virtual bool PaintsPartsApart() const { return false; }
    virtual void Resize();
    virtual void Move();
    virtual void GetFocus();
    virtual void LoseFocus();
    virtual void RequestHelp(const HelpEvent& rHEvt);
    virtual bool Drop(const DropEvent& rDEvt);
    virtual bool QueryDrop(const DropEvent& rDEvt);

    uint16_t GetType() const;
    uint32_t GetStyle() const;
    Window* GetParent() const;
    // Moves the window into another parent's output area (null: top level).
    void SetParent(Window* pParent);
    uint16_t GetChildCount() const;
    Window* GetChild(uint16_t nChild) const;

    void Show(bool bVisible = true);
    void Hide() { Show(false); }
    bool IsVisible() const;       // shown itself (whether or not its parent is)
    bool IsReallyVisible() const; // shown together with all its parents
    void Enable(bool bEnable = true);
    void Disable() { Enable(false); }
    bool IsEnabled() const;

    void SetPosPixel(const T_POINT<short>& rPos);
    T_POINT<short> GetPosPixel() const;
    void SetSizePixel(const T_SIZE<short>& rSize);
    T_SIZE<short> GetSizePixel() const;
    void SetPosSizePixel(const T_POINT<short>& rPos, const T_SIZE<short>& rSize);
    // The work area (the screen without task bars and docks) of the monitor
    // this window is on, in screen pixels; the primary monitor's for a window
    // not yet on a screen, empty without any screen.
    T_RECTANGLE<short> GetDesktopRectPixel() const;
    // The work area of the monitor that holds a screen point, or of the
    // monitor nearest to it when none does; empty without any screen.
    static T_RECTANGLE<short> GetDesktopRectPixel(const T_POINT<short>& rScreenPos);
    // Sizes the window so that its output area gets this size.
    void SetOutputSizePixel(const T_SIZE<short>& rSize);

    // Marks the whole window (or rect, in logical coordinates) for Paint.
    // The plain form fills the part with the background before Paint; the
    // foreground form leaves the backing image as it is.
    void Invalidate();
    void Invalidate(const T_RECTANGLE<short>& rRect);
    void InvalidateForeground();
    void InvalidateForeground(const T_RECTANGLE<short>& rRect);
    void Validate();
    bool HasInvalidArea() const;
    // Paints the invalid part now (and that of the shown child windows) and
    // puts it on the screen.
    void Update();
    // Moves the content of the output area by (dx, dy) pixels and
    // invalidates the part that comes in.
    void Scroll(short nDeltaX, short nDeltaY);
    // The same within a rectangle (logical coordinates): content outside it
    // stays, and what comes in is invalidated inside it only.
    void Scroll(short nDeltaX, short nDeltaY, const T_RECTANGLE<short>& rRect);

    void ToTop();
    void GrabFocus();
    bool HasFocus() const;
    // All mouse input goes to this window until ReleaseMouse.
    void CaptureMouse();
    void ReleaseMouse();
    bool IsMouseCaptured() const;
    // The mouse position in this window's output area.
    T_POINT<short> GetPointerPosPixel() const;

    T_POINT<short> OutputToScreenPixel(const T_POINT<short>& rPos) const;
    T_POINT<short> ScreenToOutputPixel(const T_POINT<short>& rPos) const;

    // The window's text: the title of top-level and MDI windows.
    void SetText(const String& rText);
    String GetText() const;
    void SetHelpText(const String& rText);
    String GetHelpText() const;
    void SetHelpId(uint32_t nId);
    uint32_t GetHelpId() const;

    // The pointer shown over the output area; returns the previous one.
    Pointer SetPointer(const Pointer& rPointer);
    const Pointer& GetPointer() const;

    // Whether the window takes drags and drops (QueryDrop, Drop).
    void EnableDrop(bool bEnable = true);
    bool IsDropEnabled() const;

    // The native handle (see platform/sv/sysdepen.h).
    uint32_t GethWnd() const;

    // Toolkit side, for the layer's own classes and tests: the widget of
    // the output area and the outermost widget (frame) of the window.
    QWidget* ImplGetWidget() const;
    QWidget* ImplGetFrame() const;

    // Called by the widget; not for the program.
    void ImplPaintEvent(const void* pQPaintEvent);
    void ImplSizeChanged();

    // For the dialogs' keyboard order: the line of the resource record the
    // window was built from (-1 without one), and whether the window is a
    // control with a toolkit widget of its own (a button, a field, a list)
    // rather than one the program paints.
    void ImplSetResLine(int nLine);
    int ImplGetResLine() const;
    bool ImplIsToolkitControl() const;
    // Tab in a window with WB_DIALOGCONTROL, or in a window inside one: the
    // next (or previous) control of that window takes the focus, in the
    // keyboard order of a dialog and round the end; false when none takes
    // it. Called by the widget for Tab.
    bool ImplMoveFocusInside(bool bNext);

protected:
    // For derived classes that bring their own toolkit widget (controls):
    // pWidget becomes the output area (owned by the window) and keeps its
    // own painting; drawing through the device is not shown on it.
    Window(Window* pParent, uint32_t nStyle, QWidget* pWidget, uint16_t nType);
    // For SystemWindow and its kinds: the frame is made by the derived
    // constructor through ImplInitFrame.
    Window(uint16_t nType, Window* pParent, uint32_t nStyle);
    void ImplInitFrame(QWidget* pFrame, ImplWidget* pOutput);

    void SurfaceChanged(const QRect& rRect) override;

private:
    friend class ImplWidget;
    friend class ImplMainWindow;
    friend class SystemWindow;
    friend class WorkWindow;
    friend class MDIWindow;
    void ImplInitChild(Window* pParent, QWidget* pWidget);
    void ImplSyncBacking();
    void ImplInvalidate(const QRect* pRect, bool bErase);
    void ImplPaintInvalid();
    std::vector<QRect> ImplPaintParts(const QRegion& rPaint) const;
    QWidget* ImplGetChildParentWidget() const;

    std::unique_ptr<WindowData> mpWinData;
};

// A top-level window with a frame and a title (the base of work windows and
// dialogs). Its style gives the frame: a title bar with WB_MOVEABLE (without
// it the window is frameless, and one without a parent is a splash, which
// window managers keep above the program's normal windows but not above
// the messages shown while it is up), a close button with
// WB_CLOSEABLE, minimise and maximise buttons with WB_MINABLE and
// WB_MAXABLE. Without WB_SIZEABLE the user cannot change its size; the
// program still can.
class SystemWindow : public Window
{
public:
    explicit SystemWindow(Window* pParent,
                          uint32_t nStyle = WB_MOVEABLE | WB_CLOSEABLE | WB_BORDER);
    ~SystemWindow() override;

    // Asked when the user (or the program) closes the window: true when it
    // closed. The default hides the window; for the application's main
    // window it asks Application::QueryExit first and then ends Execute.
    virtual bool Close();
    // The window became the active window (or stopped being it).
    virtual void Activate();
    virtual void Deactivate();

    bool IsActive() const;
    void SetIcon(const Bitmap& rIcon);
    void SetMinOutputSizePixel(const T_SIZE<short>& rSize);
    T_SIZE<short> GetMinOutputSizePixel() const;

protected:
    SystemWindow(uint16_t nType, Window* pParent, uint32_t nStyle);
};

// A main or document window that can be maximised and minimised. The
// application's main window of an MDI application holds the MDI client
// area in which the MDI windows live.
class WorkWindow : public SystemWindow
{
public:
    explicit WorkWindow(Window* pParent, uint32_t nStyle = WB_STDWORK);
    ~WorkWindow() override;

    void Maximize();
    void Minimize();
    void Restore();
    bool IsMaximized() const;
    bool IsMinimized() const;

    // The MDI client area fills the output area less these borders (the
    // main window's tool boxes, status bar and side panel lie in them).
    void SetMDIBorderPixel(short nLeft, short nTop, short nRight, short nBottom);
    T_RECTANGLE<short> GetMDIClientRectPixel() const;

    QMainWindow* ImplGetMainWindow() const;
    // The MDI client area, made on first use.
    QMdiArea* ImplGetMdiArea();
    void ImplLayoutMdiArea();

protected:
    WorkWindow(uint16_t nType, Window* pParent, uint32_t nStyle);
};

// A document window inside the MDI client area of its parent, which must be
// a WorkWindow (normally the application's main window).
class MDIWindow : public WorkWindow
{
public:
    explicit MDIWindow(WorkWindow* pParent, uint32_t nStyle = WB_STDMDI);
    ~MDIWindow() override;

    // True inside Activate and Deactivate when the MDI client area changed
    // its active window (as opposed to the main window being activated).
    bool IsMDIActivate() const;

    // All MDI windows of the process, in creation order.
    static uint16_t ImplGetCount();
    static MDIWindow* ImplGet(uint16_t nPos);
    void ImplSetMDIActivate(bool bActive);
};

} // namespace SV
