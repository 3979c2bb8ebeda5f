/*
 * Puts a family of windows on toolkit widgets. Each window keeps its state in a WindowData record
 * with two widgets, the output area and the outermost frame, which for simple windows are the
 * same. Drawing goes into a backing image: invalid regions collect there, ImplPaintInvalid erases
 * them and calls Paint, and a paint event then copies the image to the screen. Size changes from
 * the program and from the toolkit meet in ImplSizeChanged, which reports each new size once. The
 * widgets point back to their window without owning it, and the window's destructor clears those
 * pointers before it deletes the frame.
 */
#include "platform/sv/window.h"

#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/color.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog.h"
#include "platform/sv/drag_server.h"
#include "platform/sv/help.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sysdepen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace SV {

namespace {

// Lays the frame's children out now: a hidden frame's layout would wait
// until it is shown, but the output size must follow at once. The layout
// places them itself, inside the frame's contents margins (an MDI window's
// title bar and border) and below a menu bar; giving it the whole frame
// rectangle would lay the output area over the frame.
void LayoutNow(QWidget* pFrame)
{
    // Invalidating first drops the layout's cached geometry, so activate computes it anew even if
    // the layout thinks itself up to date. A frame without a layout, such as a plain output area,
    // is left as it is.
    if (QLayout* pLayout = pFrame->layout()) {
        pLayout->invalidate();
        pLayout->activate();
    }
}

// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would turn it into -25536 and
// put the point on the wrong side.
short ToShort(int n)
{
    return static_cast<short>(std::clamp(n, int(SHRT_MIN), int(SHRT_MAX)));
}

T_POINT<short> ToPoint(const QPoint& p)
{
    return T_POINT<short>(ToShort(p.x()), ToShort(p.y()));
}

T_SIZE<short> ToSize(const QSize& s)
{
    return T_SIZE<short>(ToShort(s.width()), ToShort(s.height()));
}

// Negative extents become 0, so -5 by 20 gives 0 by 20.
QSize ToQSize(const T_SIZE<short>& s)
{
    return QSize(std::max<int>(0, s.Width()), std::max<int>(0, s.Height()));
}

// One of our rectangles (inclusive edges, possibly unordered or empty)
// as a toolkit rectangle; empty stays empty.
QRect ToQRect(const T_RECTANGLE<short>& r)
{
    // Must come before the ordering below, which would take the marker of an empty edge for a real
    // coordinate.
    if (r.IsEmpty()) return QRect();
    const int l = std::min(r.Left(), r.Right()), rr = std::max(r.Left(), r.Right());
    const int t = std::min(r.Top(), r.Bottom()), b = std::max(r.Top(), r.Bottom());
    // Built from two corner points because both edges are inclusive: left 10 and right 4 are
    // ordered to 4 and 10, which gives a width of 7.
    return QRect(QPoint(l, t), QPoint(rr, b));
}

// All living MDI windows in order of creation. The pointers do not own: the constructor of
// MDIWindow appends and its destructor removes. As a static inside a function the list exists from
// its first use on.
std::vector<MDIWindow*>& MdiWindows()
{
    static std::vector<MDIWindow*> aList;
    return aList;
}

// The frame a system window's style asks for (see SystemWindow).
Qt::WindowFlags FrameFlags(uint32_t nStyle, bool bOwned)
{
    // Without WB_MOVEABLE there is no title bar, so the bits for its buttons are not looked at. An
    // owned window is a dialog to the toolkit, which keeps it above its parent.
    if (!(nStyle & WB_MOVEABLE))
        return bOwned ? Qt::Dialog | Qt::FramelessWindowHint
                      : Qt::SplashScreen | Qt::FramelessWindowHint;
    // CustomizeWindowHint switches off the toolkit's default decorations; a button then appears
    // only if its style bit adds it below.
    Qt::WindowFlags n = (bOwned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (nStyle & WB_CLOSEABLE) n |= Qt::WindowCloseButtonHint;
    if (nStyle & WB_MINABLE) n |= Qt::WindowMinimizeButtonHint;
    if (nStyle & WB_MAXABLE) n |= Qt::WindowMaximizeButtonHint;
    return n;
}

} // namespace

// The state behind a Window and the classes derived from it. Parent and child pointers do not own
// in either direction. The widgets are held by QPointer because the toolkit deletes a widget
// together with its parent widget, which can happen before the Window itself goes; the pointer
// then reads null.
struct WindowData
{
    Window* pParent = nullptr;
    std::vector<Window*> aChildren;
    uint32_t nStyle = 0;
    uint16_t nType = WINDOW_WINDOW;
    uint32_t hWnd = 0;
    QPointer<QWidget> pOutput; // the output area
    QPointer<QWidget> pFrame;  // the outermost widget (the output area itself for children)
    bool bOwnPainting = false; // an adopted widget that paints itself
    // The image the device draws on, at least 1 x 1 pixel once made. The device holds its address,
    // so EndPainting has to precede a replacement and SetSurface to follow it. It stays null for
    // adopted widgets.
    QImage aBacking;
    // What Paint still has to draw, in pixels of the output area.
    QRegion aInvalid;
    // The part of aInvalid that is filled with the background before Paint; InvalidateForeground
    // adds to aInvalid alone.
    QRegion aErase;
    // The output size last reported through Resize; ImplSizeChanged compares with it so that one
    // change is not reported twice.
    QSize aLastSize{-1, -1};
    QPoint aLastPos{INT_MIN, INT_MIN};
    // True while Paint runs: it stops a nested paint and keeps drawing from asking for further
    // screen updates.
    bool bInPaint = false;
    std::string aText;
    std::string aHelpText;
    uint32_t nHelpId = 0;
    Pointer aPointer;
    bool bDrop = false;
    int nResLine = -1;       // the line of the resource record, -1 without one
    bool bFixedSize = false; // a top-level window the user cannot resize
    // SystemWindow
    bool bActive = false;
    T_SIZE<short> aMinOutput;
    // WorkWindow
    QPointer<QMdiArea> pMdiArea;
    // Left, top, right and bottom strips of the output area kept free of the MDI area, none of
    // them negative.
    short aMdiBorder[4] = {0, 0, 0, 0};
    // The MDI window last told that it is active; the destructor of MDIWindow clears it so that a
    // dead window is not sent Deactivate.
    MDIWindow* pActiveMdi = nullptr;
    // MDIWindow
    bool bMDIActivate = false;
};

// The output area of a window: routes the toolkit's events to the window's
// handlers and copies the backing image to the screen.
class ImplWidget : public QWidget
{
public:
    ImplWidget(Window* pOwner, QWidget* pParent, Qt::WindowFlags nFlags = {})
        : QWidget(pParent, nFlags), mpOwner(pOwner)
    {
        // Without tracking the toolkit sends moves only while a button is held, and MouseMove
        // would miss plain pointer movement.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // The backing image covers every pixel; no background fill needed.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(false);
    }

    // Not owned, and null once the window's destructor has run. The toolkit can still deliver
    // events to the widget at that point, so handlers test it before use.
    Window* mpOwner;

    // The window's size is the program's choice; the toolkit's
    // arrangements (MDI cascade) should keep it.
    QSize sizeHint() const override { return size().isEmpty() ? QWidget::sizeHint() : size(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        if (mpOwner) mpOwner->ImplPaintEvent(pEvent);
    }
    void resizeEvent(QResizeEvent*) override
    {
        // After a SetSizePixel the size may have been handled already; ImplSizeChanged then finds
        // it unchanged and returns.
        if (mpOwner) mpOwner->ImplSizeChanged();
    }
    void moveEvent(QMoveEvent*) override
    {
        // The move of a top-level or MDI window is the frame's; children
        // move themselves.
        if (mpOwner && mpOwner->ImplGetFrame() == this) mpOwner->Move();
    }
    void mousePressEvent(QMouseEvent* pEvent) override
    {
        if (mpOwner) mpOwner->MouseButtonDown(Tracked(*pEvent));
    }
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override
    {
        // The toolkit sends the second press of a double click as this event in place of an
        // ordinary press, so without this handler the window would miss that press.
        if (mpOwner) mpOwner->MouseButtonDown(Tracked(*pEvent));
    }
    void mouseReleaseEvent(QMouseEvent* pEvent) override
    {
        if (mpOwner) mpOwner->MouseButtonUp(Tracked(*pEvent));
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override
    {
        if (mpOwner) mpOwner->MouseMove(Tracked(*pEvent));
    }
    // The event with its position clamped into the pointer's confinement;
    // the virtual pointer position follows it.
    MouseEvent Tracked(const QMouseEvent& rEvent)
    {
        const MouseEvent aEvent = ImplMakeMouseEvent(rEvent, 0);
        // Confinement works in screen coordinates, so the position goes from the widget to the
        // screen, is confined and recorded there, and is mapped back below.
        const QPoint aGlobal =
            mapToGlobal(QPoint(aEvent.GetPosPixel().X(), aEvent.GetPosPixel().Y()));
        const T_POINT<short> aScreen = Pointer::ImplConfine(
            T_POINT<short>(static_cast<short>(aGlobal.x()), static_cast<short>(aGlobal.y())));
        Pointer::ImplTrackPos(aScreen);
        // Comes after the tracking, so the virtual pointer position is kept up to date without a
        // confinement too; the event then passes on unchanged.
        if (!Pointer::GetConfinement()) return aEvent;
        const QPoint aLocal = mapFromGlobal(QPoint(aScreen.X(), aScreen.Y()));
        return MouseEvent(
            T_POINT<short>(static_cast<short>(aLocal.x()), static_cast<short>(aLocal.y())),
            aEvent.GetClicks(), aEvent.GetMode(), aEvent.GetCode());
    }
    void leaveEvent(QEvent*) override
    {
        if (!mpOwner) return;
        // The leave event is taken without a position, so the cursor is asked. The result can lie
        // outside the output area and have negative coordinates.
        const QPoint aPos = mapFromGlobal(QCursor::pos());
        mpOwner->MouseMove(MouseEvent(ToPoint(aPos), 0, MOUSE_SIMPLEMOVE | MOUSE_LEAVEWINDOW,
                                      ImplMouseCode(0, 0)));
    }
    void wheelEvent(QWheelEvent* pEvent) override
    {
        if (!mpOwner) return;
        const QPoint aDelta = pEvent->angleDelta();
        // A wheel event counts as horizontal only if it has no vertical part: a delta of x 30 and
        // y 120 is passed on as 120 vertical.
        const bool bHorz = aDelta.y() == 0 && aDelta.x() != 0;
        const QPoint aPos = pEvent->position().toPoint();
        mpOwner->MouseWheel(WheelEvent(ToPoint(aPos), ToShort(bHorz ? aDelta.x() : aDelta.y()),
                                       ImplMouseCode(pEvent->buttons(), pEvent->modifiers()),
                                       bHorz));
    }
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (!mpOwner) return;
        // Plain F1 becomes a help request at the pointer's screen position and does not reach
        // KeyInput. With a modifier, as in Shift+F1, it goes on as an ordinary key.
        if (pEvent->key() == Qt::Key_F1 && pEvent->modifiers() == Qt::NoModifier) {
            mpOwner->RequestHelp(HelpEvent(ToPoint(QCursor::pos()), HELPMODE_CONTEXT));
            return;
        }
        const KeyEvent aKey = ImplMakeKeyEvent(*pEvent);
        // Modifier keys alone are no input of their own.
        if (aKey.GetKeyCode().GetCode() == 0 && aKey.GetCharCode() == 0) return;
        mpOwner->KeyInput(aKey);
    }
    void focusInEvent(QFocusEvent*) override
    {
        // The toolkit's own focus handler, which would ask for a repaint of the widget, is not
        // called; showing the focus is left to the window.
        if (mpOwner) mpOwner->GetFocus();
    }
    void focusOutEvent(QFocusEvent*) override
    {
        if (mpOwner) mpOwner->LoseFocus();
    }
    // Tab and Shift+Tab are keys for the window unless it moves the focus
    // between its children; a dialog moves it through its controls in their
    // resource order, and so does a window with WB_DIALOGCONTROL (a panel
    // of fields) for the windows inside it.
    bool focusNextPrevChild(bool bNext) override
    {
        // False tells the toolkit that no focus was moved, and it then delivers the Tab key to
        // keyPressEvent like any other key.
        if (!mpOwner) return false;
        if (isWindow())
            if (auto* pDialog = dynamic_cast<Dialog*>(mpOwner))
                return pDialog->ImplMoveFocus(bNext);
        return mpOwner->ImplMoveFocusInside(bNext);
    }
    // A top-level window of fixed size keeps the size it is shown with; a
    // dialog takes its place and gives the focus to a control when it opens.
    void showEvent(QShowEvent* pEvent) override
    {
        QWidget::showEvent(pEvent);
        if (!mpOwner || !isWindow()) return;
        if (mpOwner->mpWinData->bFixedSize) setFixedSize(size());
        if (auto* pDialog = dynamic_cast<Dialog*>(mpOwner)) pDialog->ImplOpening();
    }
    bool event(QEvent* pEvent) override
    {
        // The window answers the tool tip request itself, in screen coordinates. Returning true
        // ends the event, so the toolkit does not go on to show a tip of its own.
        if (pEvent->type() == QEvent::ToolTip && mpOwner) {
            auto* pHelp = static_cast<QHelpEvent*>(pEvent);
            mpOwner->RequestHelp(HelpEvent(ToPoint(pHelp->globalPos()), HELPMODE_BALLOON));
            return true;
        }
        return QWidget::event(pEvent);
    }
    // Entering and moving ask the same question, since the window's answer may depend on where
    // over it the pointer is.
    void dragEnterEvent(QDragEnterEvent* pEvent) override { Query(pEvent); }
    void dragMoveEvent(QDragMoveEvent* pEvent) override { Query(pEvent); }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        // Tells the window that the drag has gone, with no action and the leave flag set. There is
        // nothing left to accept, so the answer is not used.
        if (mpOwner)
            mpOwner->QueryDrop(DropEvent(ToPoint(mapFromGlobal(QCursor::pos())), DROP_NONE, true));
    }
    void dropEvent(QDropEvent* pEvent) override
    {
        if (!mpOwner || !mpOwner->IsDropEnabled()) {
            pEvent->ignore();
            return;
        }
        // Constructed before the handler is called and destroyed after it has returned, so the
        // drag's items are held for the whole of Drop.
        DragServer::Scope aItems(DragItems(*pEvent));
        if (mpOwner->Drop(MakeDrop(*pEvent)))
            pEvent->acceptProposedAction();
        else
            pEvent->ignore();
    }
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // The program's own named formats travel as "application/x-vexa-<name>".
    static std::vector<DragServer::Item> DragItems(const QDropEvent& rEvent)
    {
        std::vector<DragServer::Item> aItems;
        const QMimeData* pData = rEvent.mimeData();
        if (!pData) return aItems;
        const QString aPrefix = QStringLiteral("application/x-vexa-");
        for (const QString& rMime : pData->formats()) {
            // Other formats, such as text/plain, are skipped here; text and files reach the window
            // through MakeDrop instead.
            if (!rMime.startsWith(aPrefix)) continue;
            const uint32_t nFormat =
                Exchange::RegisterFormatName(String::FromQString(rMime.mid(aPrefix.size())));
            // The bytes are copied into the item below, so it does not depend on the toolkit's
            // event data.
            const QByteArray aBytes = pData->data(rMime);
            aItems.emplace_back(nFormat, std::vector<uint8_t>(aBytes.begin(), aBytes.end()));
        }
        return aItems;
    }
    void Query(QDropEvent* pEvent)
    {
        DragServer::Scope aItems(DragItems(*pEvent));
        // The tests run left to right: QueryDrop is called only for a living window with dropping
        // enabled, and one failing test is enough to refuse the drag at this position.
        if (mpOwner && mpOwner->IsDropEnabled() && mpOwner->QueryDrop(MakeDrop(*pEvent)))
            pEvent->acceptProposedAction();
        else
            pEvent->ignore();
    }
    DropEvent MakeDrop(const QDropEvent& rEvent)
    {
        // Stays DROP_NONE for a proposal that is not one of the three actions below.
        uint16_t nAction = DROP_NONE;
        switch (rEvent.proposedAction()) {
        case Qt::CopyAction:
            nAction = DROP_COPY;
            break;
        case Qt::MoveAction:
            nAction = DROP_MOVE;
            break;
        case Qt::LinkAction:
            nAction = DROP_LINK;
            break;
        default:
            break;
        }
        DropEvent aDrop(ToPoint(rEvent.position().toPoint()), nAction);
        if (const QMimeData* pData = rEvent.mimeData()) {
            bool bFiles = false;
            for (const QUrl& rUrl : pData->urls())
                if (rUrl.isLocalFile()) {
                    aDrop.AddFile(String::FromQString(rUrl.toLocalFile()));
                    bFiles = true;
                }
            // Text is taken only when no local file was found. Dragged files thus arrive as files
            // alone, while a web link, whose address is no local file, arrives as its text.
            if (!bFiles && pData->hasText()) aDrop.SetText(String::FromQString(pData->text()));
        }
        return aDrop;
    }
};

// Frame of a work window.
class ImplMainWindow : public QMainWindow
{
public:
    explicit ImplMainWindow(WorkWindow* pOwner) : mpOwner(pOwner) {}
    WorkWindow* mpOwner;

protected:
    void closeEvent(QCloseEvent* pEvent) override
    {
        // The toolkit must not close the frame by itself. Close decides, and it hides the window
        // if it agrees.
        pEvent->ignore();
        if (mpOwner) mpOwner->Close();
    }
    void changeEvent(QEvent* pEvent) override
    {
        QMainWindow::changeEvent(pEvent);
        if (pEvent->type() == QEvent::ActivationChange && mpOwner) {
            WindowData& d = *mpOwner->mpWinData;
            // The toolkit's notice is compared with the recorded state, so Activate and Deactivate
            // are called only on a real change. The state is stored before the call, so IsActive
            // already gives the new answer inside the handler.
            if (isActiveWindow() != d.bActive) {
                d.bActive = isActiveWindow();
                if (d.bActive)
                    mpOwner->Activate();
                else
                    mpOwner->Deactivate();
            }
        }
    }
    void moveEvent(QMoveEvent* pEvent) override
    {
        QMainWindow::moveEvent(pEvent);
        if (mpOwner) mpOwner->Move();
    }
};

// Frame of an MDI window.
class ImplMdiSubWindow : public QMdiSubWindow
{
public:
    explicit ImplMdiSubWindow(MDIWindow* pOwner) : mpOwner(pOwner) {}
    MDIWindow* mpOwner;

protected:
    // The close asked by the frame itself (its title bar's button, its
    // window menu, Ctrl+F4) comes while the frame handles that input and
    // goes on using itself afterwards; the owner's Close may delete the
    // window with its frame (a document closing its view). So the owner is
    // asked once the event has returned; a frame deleted before that takes
    // the request with it.
    void closeEvent(QCloseEvent* pEvent) override
    {
        pEvent->ignore();
        // Further requests are dropped until the queued one has run, so several quick ones lead to
        // a single Close.
        if (!mpOwner || mbClosePending) return;
        mbClosePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before Close, which may delete this frame; afterwards the member might
                // no longer exist.
                mbClosePending = false;
                if (mpOwner) mpOwner->Close();
            },
            Qt::QueuedConnection);
    }
    void moveEvent(QMoveEvent* pEvent) override
    {
        QMdiSubWindow::moveEvent(pEvent);
        if (mpOwner) mpOwner->Move();
    }

private:
    // True from a close request until its queued call starts.
    bool mbClosePending = false;
};

void ImplWidget::closeEvent(QCloseEvent* pEvent)
{
    // Only a top-level output area gets here: a system window without a
    // frame of its own, or a plain top-level window.
    if (mpOwner && mpOwner->GetType() != WINDOW_WINDOW && mpOwner->GetType() != WINDOW_CONTROL) {
        pEvent->ignore();
        // The cast relies on windows of all types other than the two tested above being
        // SystemWindows. A new type for a plain window would have to be added to that test, and to
        // the one in changeEvent.
        static_cast<SystemWindow*>(mpOwner)->Close();
        return;
    }
    QWidget::closeEvent(pEvent);
}

void ImplWidget::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    // The test for isWindow keeps out output areas that sit inside a frame: a work window hears of
    // activation through ImplMainWindow, an MDI window through its MDI area.
    if (pEvent->type() != QEvent::ActivationChange || !mpOwner || !isWindow()) return;
    if (mpOwner->GetType() == WINDOW_WINDOW || mpOwner->GetType() == WINDOW_CONTROL) return;
    WindowData& d = *mpOwner->mpWinData;
    if (isActiveWindow() != d.bActive) {
        d.bActive = isActiveWindow();
        auto* pSys = static_cast<SystemWindow*>(mpOwner);
        if (d.bActive)
            pSys->Activate();
        else
            pSys->Deactivate();
    }
}

// ---------------------------------------------------------------------------
// Window

Window::Window(Window* pParent, uint32_t nStyle)
    : OutputDevice(OUTDEV_WINDOW), mpWinData(std::make_unique<WindowData>())
{
    mpWinData->nStyle = nStyle;
    mpWinData->nType = WINDOW_WINDOW;
    mpWinData->hWnd = Sysdepen::RegisterWindow(this);
    // A child's widget lies in the parent's output area; without a parent it becomes a top-level
    // widget.
    QWidget* pParentWidget = pParent ? pParent->ImplGetChildParentWidget() : nullptr;
    ImplInitChild(pParent, new ImplWidget(this, pParentWidget));
}

namespace {
// Runs while the constructor's arguments are made, before there is a window, so the constructor
// body has to look the record up a second time. Without a record the style is 0.
uint32_t RecordStyle(Window* pParent, const ResId& rResId)
{
    const ResEntry* e = Control::ImplFindRecord(pParent, rResId, RSC_WINDOW);
    return e ? static_cast<uint32_t>(e->Attr("style")) : 0;
}
} // namespace

Window::Window(Window* pParent, const ResId& rResId) : Window(pParent, RecordStyle(pParent, rResId))
{
    if (const ResEntry* e = Control::ImplFindRecord(pParent, rResId, RSC_WINDOW)) {
        Control::ImplApplyRecord(*this, *e);
        if (e->HasText()) SetText(String(std::string_view(e->Text())));
    } else {
        // A missing record is reported, but the window exists all the same, with style 0 and no
        // text.
        ResMgr::ReportMissing(std::string("no ") + ResTypeName(rResId.GetRT()) + " " +
                              std::to_string(rResId.GetId()) + " for this window");
    }
}

// Wraps a ready-made toolkit widget, or a new plain one if none is given. The window takes the
// widget over: it is reparented into the parent's output area and deleted by the destructor.
Window::Window(Window* pParent, uint32_t nStyle, QWidget* pWidget, uint16_t nType)
    : OutputDevice(OUTDEV_WINDOW), mpWinData(std::make_unique<WindowData>())
{
    mpWinData->nStyle = nStyle;
    mpWinData->nType = nType;
    mpWinData->hWnd = Sysdepen::RegisterWindow(this);
    // Must be set before ImplInitChild, whose call to ImplSyncBacking would otherwise create a
    // backing image for a widget that paints itself.
    mpWinData->bOwnPainting = true;
    if (!pWidget) pWidget = new QWidget;
    if (pParent && pParent->ImplGetChildParentWidget())
        pWidget->setParent(pParent->ImplGetChildParentWidget());
    ImplInitChild(pParent, pWidget);
}

// For windows with a frame of their own. It registers the window and links it to its parent but
// creates no widget: output area and frame stay null until the derived constructor calls
// ImplInitFrame.
Window::Window(uint16_t nType, Window* pParent, uint32_t nStyle)
    : OutputDevice(OUTDEV_WINDOW), mpWinData(std::make_unique<WindowData>())
{
    mpWinData->nStyle = nStyle;
    mpWinData->nType = nType;
    mpWinData->hWnd = Sysdepen::RegisterWindow(this);
    mpWinData->pParent = pParent;
    if (pParent) pParent->mpWinData->aChildren.push_back(this);
}

void Window::ImplInitChild(Window* pParent, QWidget* pWidget)
{
    WindowData& d = *mpWinData;
    d.pParent = pParent;
    if (pParent) pParent->mpWinData->aChildren.push_back(this);
    d.pOutput = pWidget;
    d.pFrame = pWidget;
    // Windows stay hidden until Show, whether or not the parent is shown.
    pWidget->hide();
    ImplSyncBacking();
    // The starting size and position are recorded without a call to Resize or Move; only later
    // changes are reported.
    d.aLastSize = pWidget->size();
    d.aLastPos = pWidget->pos();
}

// The second half of construction for windows with a frame. The parent link is already made by the
// constructor, so it is not repeated here. The size recorded is that of the output area, the
// position that of the frame.
void Window::ImplInitFrame(QWidget* pFrame, ImplWidget* pOutput)
{
    WindowData& d = *mpWinData;
    d.pFrame = pFrame;
    d.pOutput = pOutput;
    pFrame->hide();
    ImplSyncBacking();
    d.aLastSize = pOutput->size();
    d.aLastPos = pFrame->pos();
}

Window::~Window()
{
    WindowData& d = *mpWinData;
    Sysdepen::UnregisterWindow(d.hWnd);
    // The device must not paint on the backing image while it goes.
    SetSurface(nullptr);
    if (d.pParent) {
        auto& rSiblings = d.pParent->mpWinData->aChildren;
        rSiblings.erase(std::remove(rSiblings.begin(), rSiblings.end(), this), rSiblings.end());
    }
    // Children outlive their widgets (which go with ours) but not their
    // link to this window.
    for (Window* pChild : d.aChildren)
        pChild->mpWinData->pParent = nullptr;
    d.aChildren.clear();
    // The back pointers are cleared before the frame is deleted, since events that arrive while
    // the widgets go would otherwise reach a half-destroyed window.
    if (auto* pImpl = dynamic_cast<ImplWidget*>(d.pOutput.data())) pImpl->mpOwner = nullptr;
    if (auto* pMain = dynamic_cast<ImplMainWindow*>(d.pFrame.data())) pMain->mpOwner = nullptr;
    if (auto* pSub = dynamic_cast<ImplMdiSubWindow*>(d.pFrame.data())) pSub->mpOwner = nullptr;
    if (d.pOutput && QWidget::mouseGrabber() == d.pOutput) d.pOutput->releaseMouse();
    // Takes the output area and the widgets of the child windows along; their QPointers turn null.
    // If a parent's widget has already deleted this frame, the pointer is null and nothing
    // happens.
    delete d.pFrame.data();
}

void Window::ImplSetResLine(int nLine)
{
    mpWinData->nResLine = nLine;
}

int Window::ImplGetResLine() const
{
    return mpWinData->nResLine;
}

// True for a control around an adopted widget; a control that draws itself through the backing
// image does not count.
bool Window::ImplIsToolkitControl() const
{
    return mpWinData->nType == WINDOW_CONTROL && mpWinData->bOwnPainting;
}

QWidget* Window::ImplGetWidget() const
{
    return mpWinData->pOutput;
}

QWidget* Window::ImplGetFrame() const
{
    return mpWinData->pFrame;
}

// Children are placed in the output area, not the frame, so their positions do not include a title
// bar or menu bar.
QWidget* Window::ImplGetChildParentWidget() const
{
    return mpWinData->pOutput;
}

uint32_t Window::GethWnd() const
{
    return mpWinData->hWnd;
}

uint16_t Window::GetType() const
{
    return mpWinData->nType;
}

uint32_t Window::GetStyle() const
{
    return mpWinData->nStyle;
}

Window* Window::GetParent() const
{
    return mpWinData->pParent;
}

void Window::SetParent(Window* pParent)
{
    WindowData& d = *mpWinData;
    // Nothing happens for the present parent or for the window itself. An MDI window is refused
    // too, as its frame lives in the MDI area of the parent it was made with.
    if (pParent == d.pParent || pParent == this || d.nType == WINDOW_MDIWINDOW) return;
    if (d.pParent) {
        auto& rSiblings = d.pParent->mpWinData->aChildren;
        rSiblings.erase(std::remove(rSiblings.begin(), rSiblings.end(), this), rSiblings.end());
    }
    d.pParent = pParent;
    if (pParent) pParent->mpWinData->aChildren.push_back(this);
    // Only a window whose output area is its frame takes its widget along; for one with a separate
    // frame just the parent link changes.
    if (d.pFrame && d.pFrame == d.pOutput) {
        // Setting a widget's parent hides it, so the state is put back afterwards. It is read with
        // isHidden because isVisible would also be false when merely the old parent is hidden.
        const bool bVisible = !d.pFrame->isHidden();
        d.pFrame->setParent(pParent ? pParent->ImplGetChildParentWidget() : nullptr);
        d.pFrame->setVisible(bVisible);
    }
}

uint16_t Window::GetChildCount() const
{
    // Capped at 65535; a bare cast would make 65536 children look like 0.
    return static_cast<uint16_t>(std::min<size_t>(mpWinData->aChildren.size(), 0xFFFF));
}

Window* Window::GetChild(uint16_t nChild) const
{
    return nChild < mpWinData->aChildren.size() ? mpWinData->aChildren[nChild] : nullptr;
}

T_SIZE<short> Window::GetOutputSizePixel() const
{
    return mpWinData->pOutput ? ToSize(mpWinData->pOutput->size()) : T_SIZE<short>(0, 0);
}

void Window::MouseMove(const MouseEvent&) {}
void Window::MouseButtonDown(const MouseEvent&) {}
void Window::MouseButtonUp(const MouseEvent&) {}

// A wheel event the window does not handle goes to the parent, its position translated by way of
// the top-level widget: with a child at (10, 20) in its parent, position (5, 5) arrives there as
// (15, 25).
void Window::MouseWheel(const WheelEvent& rWEvt)
{
    if (Window* pParent = GetParent()) {
        const QPoint aPos = mpWinData->pOutput
                                ? mpWinData->pOutput->mapTo(
                                      mpWinData->pOutput->window(),
                                      QPoint(rWEvt.GetPosPixel().X(), rWEvt.GetPosPixel().Y()))
                                : QPoint();
        QPoint aParentPos = aPos;
        if (pParent->ImplGetWidget())
            aParentPos =
                pParent->ImplGetWidget()->mapFrom(pParent->ImplGetWidget()->window(), aPos);
        pParent->MouseWheel(
            WheelEvent(ToPoint(aParentPos), rWEvt.GetDelta(), rWEvt.GetCode(), rWEvt.IsHorz()));
    }
}

// Passes an unhandled key up from parent to parent. An override that does not call this ends the
// journey.
void Window::KeyInput(const KeyEvent& rKEvt)
{
    if (Window* pParent = GetParent()) pParent->KeyInput(rKEvt);
}

void Window::Paint(const T_RECTANGLE<short>&) {}
void Window::Resize() {}
void Window::Move() {}
void Window::GetFocus() {}
void Window::LoseFocus() {}
void Window::RequestHelp(const HelpEvent&) {}

bool Window::Drop(const DropEvent&)
{
    // Refusal is the default: the output area ignores the toolkit's event, so a window has to
    // override both QueryDrop and Drop to receive something.
    return false;
}

bool Window::QueryDrop(const DropEvent&)
{
    return false;
}

// For an MDI window, making its frame the active one leads to the handler installed in
// ImplGetMdiArea, which calls Deactivate on the old window and Activate on the new one.
void Window::Show(bool bVisible)
{
    QWidget* pFrame = mpWinData->pFrame;
    if (!pFrame) return;
    pFrame->setVisible(bVisible);
    if (bVisible && mpWinData->nType == WINDOW_MDIWINDOW) {
        // A shown MDI window becomes the active one, as new document windows do.
        if (auto* pSub = qobject_cast<QMdiSubWindow*>(pFrame))
            if (QMdiArea* pArea = pSub->mdiArea()) pArea->setActiveSubWindow(pSub);
    }
}

// The window's own setting: it stays true under a hidden parent. IsReallyVisible also requires the
// parents to be shown.
bool Window::IsVisible() const
{
    return mpWinData->pFrame && !mpWinData->pFrame->isHidden();
}

bool Window::IsReallyVisible() const
{
    return mpWinData->pFrame && mpWinData->pFrame->isVisible();
}

void Window::Enable(bool bEnable)
{
    if (mpWinData->pFrame) mpWinData->pFrame->setEnabled(bEnable);
}

bool Window::IsEnabled() const
{
    QWidget* pFrame = mpWinData->pFrame;
    if (!pFrame) return false;
    // Asked relative to the parent widget, so a disabled parent does not make an enabled child
    // answer false.
    return pFrame->parentWidget() ? pFrame->isEnabledTo(pFrame->parentWidget())
                                  : pFrame->isEnabled();
}

void Window::SetPosPixel(const T_POINT<short>& rPos)
{
    if (QWidget* pFrame = mpWinData->pFrame) {
        pFrame->move(rPos.X(), rPos.Y());
        // Compared after the move, so setting the place the window already has reports nothing. A
        // visible widget gets a move event, which calls Move by itself.
        if (pFrame->pos() != mpWinData->aLastPos) {
            mpWinData->aLastPos = pFrame->pos();
            if (!pFrame->isVisible()) Move(); // a hidden widget reports its move only when shown
        }
    }
}

T_POINT<short> Window::GetPosPixel() const
{
    return mpWinData->pFrame ? ToPoint(mpWinData->pFrame->pos()) : T_POINT<short>(0, 0);
}

namespace {
// The program sizes a window of fixed size too: its fixed size follows.
void ResizeFrame(const WindowData& d, const QSize& rSize)
{
    // A plain resize would be held to the old fixed size, so the fixed size itself has to change.
    if (d.bFixedSize)
        d.pFrame->setFixedSize(rSize);
    else
        d.pFrame->resize(rSize);
}
} // namespace

void Window::SetSizePixel(const T_SIZE<short>& rSize)
{
    if (QWidget* pFrame = mpWinData->pFrame) {
        QSize aSize = ToQSize(rSize);
        // A drop-down box (a combo box, a list box of one choice) given at
        // least twice the height of its closed field was given the height
        // of the field with its list open, as dialog records lay such boxes
        // out: it shows the closed field, the list drops over what is below.
        if (auto* pBox = qobject_cast<QComboBox*>(pFrame)) {
            // With a closed height of 24, a box given a height of 100 is set to 24, as 100 is at
            // least 48, while one given 40 keeps 40.
            const int nClosed = pBox->sizeHint().height();
            if (nClosed > 0 && aSize.height() >= 2 * nClosed) aSize.setHeight(nClosed);
        }
        ResizeFrame(*mpWinData, aSize);
        LayoutNow(pFrame);
        // A hidden widget gets its resize event only when it is shown, so the change is reported
        // directly. If the event has already come, the size equals the recorded one and nothing is
        // repeated.
        ImplSizeChanged();
    }
}

T_SIZE<short> Window::GetSizePixel() const
{
    return mpWinData->pFrame ? ToSize(mpWinData->pFrame->size()) : T_SIZE<short>(0, 0);
}

T_RECTANGLE<short> Window::GetDesktopRectPixel() const
{
    QWidget* pFrame = mpWinData->pFrame ? mpWinData->pFrame->window() : nullptr;
    QScreen* pScreen = pFrame ? pFrame->screen() : nullptr;
    // Without a frame, or a screen for it, the primary screen serves; without any screen the
    // result is an empty rectangle.
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return T_RECTANGLE<short>();
    const QRect r = pScreen->availableGeometry();
    return T_RECTANGLE<short>(ToPoint(r.topLeft()), ToSize(r.size()));
}

T_RECTANGLE<short> Window::GetDesktopRectPixel(const T_POINT<short>& rScreenPos)
{
    const QPoint aPos(rScreenPos.X(), rScreenPos.Y());
    QScreen* pScreen = QGuiApplication::screenAt(aPos);
    if (!pScreen) {
        // The nearest monitor: the least distance from the point to its area.
        long long nBest = LLONG_MAX;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // The distance along an axis is 0 inside the monitor's span. For a monitor from 0 to
            // 1919 a point at x 2000 is 81 away.
            const long long dx = aPos.x() < g.left()    ? g.left() - aPos.x()
                                 : aPos.x() > g.right() ? aPos.x() - g.right()
                                                        : 0;
            const long long dy = aPos.y() < g.top()      ? g.top() - aPos.y()
                                 : aPos.y() > g.bottom() ? aPos.y() - g.bottom()
                                                         : 0;
            // Squared distances are enough for a comparison and need no root; long long holds the
            // sum without overflow. On a tie the monitor listed first is kept.
            if (dx * dx + dy * dy < nBest) {
                nBest = dx * dx + dy * dy;
                pScreen = s;
            }
        }
    }
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return T_RECTANGLE<short>();
    // The search goes by the monitors' full areas, but the result is the available one, without
    // space reserved for task bars and the like.
    const QRect r = pScreen->availableGeometry();
    return T_RECTANGLE<short>(ToPoint(r.topLeft()), ToSize(r.size()));
}

void Window::SetPosSizePixel(const T_POINT<short>& rPos, const T_SIZE<short>& rSize)
{
    SetPosPixel(rPos);
    SetSizePixel(rSize);
}

void Window::SetOutputSizePixel(const T_SIZE<short>& rSize)
{
    QWidget* pFrame = mpWinData->pFrame;
    QWidget* pOutput = mpWinData->pOutput;
    if (!pFrame || !pOutput) return;
    // The output area must have its current size before the difference to the frame is measured.
    LayoutNow(pFrame);
    // What borders, title and menu take up. With a frame of 400 x 300 around an output area of 392
    // x 270 it is 8 x 30, so asking for 500 x 400 makes the frame 508 x 430.
    const QSize aExtra = pFrame == pOutput ? QSize(0, 0) : pFrame->size() - pOutput->size();
    ResizeFrame(*mpWinData, ToQSize(rSize) + aExtra);
    LayoutNow(pFrame);
    ImplSizeChanged();
}

// Gives the backing image the size of the output area. Old contents stay at the top left and new
// space gets the background colour, or white if the brush is transparent.
void Window::ImplSyncBacking()
{
    WindowData& d = *mpWinData;
    if (d.bOwnPainting || !d.pOutput) return;
    const QSize aSize = d.pOutput->size().expandedTo(QSize(1, 1));
    // An image not yet made has size 0 x 0 and the wanted size is at least 1 x 1, so the first
    // call does not stop here.
    if (d.aBacking.size() == aSize) return;
    // The device's painter works on the image about to be replaced and must end first; SetSurface
    // below hands the device the new one.
    EndPainting();
    QImage aNew(aSize, QImage::Format_RGB32);
    const Brush& rBack = GetBackgroundBrush();
    const RGB8 aRGB = rBack.GetColor().GetRGB();
    aNew.fill(rBack.IsTransparent() ? QColor(Qt::white) : QColor(aRGB.red, aRGB.green, aRGB.blue));
    if (!d.aBacking.isNull()) {
        QPainter aPainter(&aNew);
        aPainter.drawImage(0, 0, d.aBacking);
    }
    d.aBacking = std::move(aNew);
    SetSurface(&d.aBacking);
}

void Window::ImplSizeChanged()
{
    WindowData& d = *mpWinData;
    if (!d.pOutput) return;
    const QSize aSize = d.pOutput->size();
    if (aSize == d.aLastSize) return;
    // Stored before any handler runs, so a Resize that sets the same size again returns above
    // instead of recursing.
    d.aLastSize = aSize;
    // The image has to fit before Resize is called, since that handler may already draw.
    ImplSyncBacking();
    // The cast holds for both types because MDIWindow derives from WorkWindow. Without an MDI area
    // the call does nothing.
    if (d.nType == WINDOW_WORKWINDOW || d.nType == WINDOW_MDIWINDOW)
        static_cast<WorkWindow*>(this)->ImplLayoutMdiArea();
    Invalidate();
    Resize();
}

void Window::SurfaceChanged(const QRect& rRect)
{
    // Drawing outside Paint: show it with the next screen update.
    if (mpWinData->pOutput && !mpWinData->bInPaint) mpWinData->pOutput->update(rRect);
}

// Marks a rectangle in pixels of the output area, or the whole area for null, as to be painted,
// and does the same in the children under it. Painting waits for the next paint event or for
// Update.
void Window::ImplInvalidate(const QRect* pRect, bool bErase)
{
    WindowData& d = *mpWinData;
    if (!d.pOutput || d.bOwnPainting) return;
    const QRect aAll(QPoint(0, 0), d.pOutput->size());
    const QRect aRect = pRect ? pRect->intersected(aAll) : aAll;
    if (aRect.isEmpty()) return;
    d.aInvalid += aRect;
    if (bErase) d.aErase += aRect;
    d.pOutput->update(aRect);
    // Child windows are part of the window: what is invalid under them is
    // invalid in them.
    for (Window* pChild : d.aChildren) {
        QWidget* pChildWidget = pChild->mpWinData->pFrame;
        // Only widgets lying directly in this output area have positions in its coordinates.
        if (!pChildWidget || pChildWidget->parentWidget() != d.pOutput.data()) continue;
        QRect aChildRect = aRect.intersected(pChildWidget->geometry());
        if (aChildRect.isEmpty()) continue;
        // Into the child's own coordinates: for a child at (50, 40), the overlap from (50, 40) to
        // (59, 49) becomes (0, 0) to (9, 9).
        aChildRect.translate(-pChildWidget->pos());
        pChild->ImplInvalidate(&aChildRect, bErase);
    }
}

void Window::Invalidate()
{
    ImplInvalidate(nullptr, true);
}

void Window::Invalidate(const T_RECTANGLE<short>& rRect)
{
    const QRect aRect = ToQRect(LogicToPixel(rRect));
    if (!aRect.isEmpty()) ImplInvalidate(&aRect, true);
}

// Paint is called without the background being filled first, so it draws over the old picture.
// Parts already marked for erasing stay marked.
void Window::InvalidateForeground()
{
    ImplInvalidate(nullptr, false);
}

void Window::InvalidateForeground(const T_RECTANGLE<short>& rRect)
{
    const QRect aRect = ToQRect(LogicToPixel(rRect));
    if (!aRect.isEmpty()) ImplInvalidate(&aRect, false);
}

// Drops the pending parts of this window, not those of its children. The next paint event then
// copies the image without calling Paint.
void Window::Validate()
{
    mpWinData->aInvalid = QRegion();
    mpWinData->aErase = QRegion();
}

bool Window::HasInvalidArea() const
{
    return !mpWinData->aInvalid.isEmpty();
}

void Window::ImplPaintInvalid()
{
    WindowData& d = *mpWinData;
    // The first test makes an Update from inside Paint harmless, as a nested call returns at once.
    if (d.bInPaint || d.aInvalid.isEmpty() || d.aBacking.isNull()) return;
    const QRegion aPaint = d.aInvalid.intersected(d.aBacking.rect());
    const QRegion aErase = d.aErase.intersected(aPaint);
    // Both regions are emptied before Paint is called, so whatever Paint invalidates is kept for
    // the next round instead of being wiped afterwards.
    d.aInvalid = QRegion();
    d.aErase = QRegion();
    if (aPaint.isEmpty()) return;
    const Brush& rBack = GetBackgroundBrush();
    if (!aErase.isEmpty() && !rBack.IsTransparent()) {
        // An image can have only one active painter, so the device's own must end before another
        // is opened for the fill.
        EndPainting();
        const RGB8 aRGB = rBack.GetColor().GetRGB();
        QPainter aPainter(&d.aBacking);
        for (const QRect& r : aErase)
            aPainter.fillRect(r, QColor(aRGB.red, aRGB.green, aRGB.blue));
    }
    // Paint draws only into what is invalid (its bounding rectangle, or
    // for a window that takes them apart the bounds of its separate
    // parts), so that feedback drawn elsewhere stays. The program's own
    // clip region is back afterwards unless Paint set another.
    const bool bHadClip = IsClipRegion();
    const Region aOldClip = GetClipRegion();
    d.bInPaint = true;
    for (const QRect& b : ImplPaintParts(aPaint)) {
        const T_RECTANGLE<short> aRect = PixelToLogic(T_RECTANGLE<short>(
            ToShort(b.left()), ToShort(b.top()), ToShort(b.right()), ToShort(b.bottom())));
        // Narrows the program's clip region instead of replacing it, so a clip set outside Paint
        // keeps its effect inside.
        IntersectClipRegion(aRect);
        const Region aPaintClip = GetClipRegion();
        Paint(aRect);
        // An unchanged clip means Paint set none of its own, and the old one returns, or none if
        // there was none. This happens within the loop, because the next part would otherwise be
        // cut against this part's clip.
        if (GetClipRegion() == aPaintClip) {
            if (bHadClip)
                ChangeClipRegion(aOldClip);
            else
                ChangeClipRegion();
        }
    }
    d.bInPaint = false;
}

std::vector<QRect> Window::ImplPaintParts(const QRegion& rPaint) const
{
    const QRect aAll = rPaint.boundingRect();
    // Taking the parts one by one is the window's choice through PaintsPartsApart; other windows
    // get a single Paint with the bounding rectangle.
    if (!PaintsPartsApart() || rPaint.rectCount() < 2) return {aAll};
    // The region's rectangles gathered into groups that lie apart (more
    // than a few pixels between them); painted apart while they cover
    // clearly less than the rectangle round them all, and are few.
    constexpr int nGap = 8;
    constexpr size_t nMostParts = 8;
    std::vector<QRect> aParts(rPaint.begin(), rPaint.end());
    // Starts over after each merge, since the grown rectangle may now be near one that was apart
    // before. With the gap of 8, spans 0 to 9 and 15 to 24 join, while 0 to 9 and 20 to 29 stay
    // apart.
    for (bool bMerged = true; bMerged;) {
        bMerged = false;
        for (size_t i = 0; i < aParts.size() && !bMerged; ++i)
            for (size_t j = i + 1; j < aParts.size(); ++j)
                if (aParts[i].adjusted(-nGap, -nGap, nGap, nGap).intersects(aParts[j])) {
                    aParts[i] |= aParts[j];
                    aParts.erase(aParts.begin() + std::ptrdiff_t(j));
                    bMerged = true;
                    break;
                }
    }
    int64_t nArea = 0;
    for (const QRect& r : aParts)
        nArea += int64_t(r.width()) * r.height();
    // The parts must cover at most half of the rectangle round them. Two of 100 x 100 in opposite
    // corners of 500 x 500 give 40000 against 250000 and are painted apart.
    if (aParts.size() > nMostParts || 2 * nArea > int64_t(aAll.width()) * aAll.height())
        return {aAll};
    return aParts;
}

void Window::ImplPaintEvent(const void* pQPaintEvent)
{
    WindowData& d = *mpWinData;
    const auto* pEvent = static_cast<const QPaintEvent*>(pQPaintEvent);
    // Brings the image up to date first, so that the copy below shows what Paint has just drawn.
    ImplPaintInvalid();
    if (!d.pOutput || d.aBacking.isNull()) return;
    // Ends the device's painter so that its drawing is complete in the image before the image is
    // read.
    EndPainting();
    QPainter aPainter(d.pOutput);
    for (const QRect& r : pEvent->region())
        aPainter.drawImage(r.topLeft(), d.aBacking, r);
}

// Paints now instead of waiting for the event loop, first this window and then its shown children.
// The children are walked in a copy of the list, because a Paint handler may add or remove some.
void Window::Update()
{
    WindowData& d = *mpWinData;
    if (d.bOwnPainting) {
        if (d.pOutput && d.pOutput->isVisible()) d.pOutput->repaint();
        return;
    }
    if (!d.aInvalid.isEmpty()) {
        // Kept aside because ImplPaintInvalid empties the region, while the screen still needs to
        // know what to copy.
        const QRegion aRegion = d.aInvalid;
        ImplPaintInvalid();
        if (d.pOutput && d.pOutput->isVisible()) d.pOutput->repaint(aRegion);
    }
    // A hidden child keeps what is invalid in it for the paint that its
    // showing brings: painted now, it would be painted for no one.
    for (Window* pChild : std::vector<Window*>(d.aChildren))
        if (pChild->IsVisible()) pChild->Update();
}

void Window::Scroll(short nDeltaX, short nDeltaY)
{
    WindowData& d = *mpWinData;
    if (d.aBacking.isNull() || (nDeltaX == 0 && nDeltaY == 0)) return;
    EndPainting();
    // A separate copy is needed because source and target overlap; drawing the image onto itself
    // could read pixels already overwritten.
    const QImage aOld = d.aBacking.copy();
    {
        QPainter aPainter(&d.aBacking);
        aPainter.drawImage(nDeltaX, nDeltaY, aOld);
    }
    // Pending invalid parts move with the content.
    d.aInvalid.translate(nDeltaX, nDeltaY);
    d.aErase.translate(nDeltaX, nDeltaY);
    const QRect aAll = d.aBacking.rect();
    // The strip uncovered by the move: an area of 100 x 80 scrolled by -10 vertically keeps rows 0
    // to 69, and rows 70 to 79 are marked for painting with erase.
    const QRegion aIn = QRegion(aAll).subtracted(QRegion(aAll.translated(nDeltaX, nDeltaY)));
    for (const QRect& r : aIn)
        ImplInvalidate(&r, true);
    // Every pixel may have moved, so the whole output area is copied again, not just the uncovered
    // strip.
    if (d.pOutput) d.pOutput->update();
}

void Window::Scroll(short nDeltaX, short nDeltaY, const T_RECTANGLE<short>& rRect)
{
    WindowData& d = *mpWinData;
    if (d.aBacking.isNull() || (nDeltaX == 0 && nDeltaY == 0) || rRect.IsEmpty()) return;
    const QRect aArea = ToQRect(LogicToPixel(rRect)).intersected(d.aBacking.rect());
    if (aArea.isEmpty()) return;
    EndPainting();
    const QImage aOld = d.aBacking.copy(aArea);
    {
        QPainter aPainter(&d.aBacking);
        // Keeps the moved pixels inside the area; what would leave it is cut off and the rest of
        // the window is untouched.
        aPainter.setClipRect(aArea);
        aPainter.drawImage(aArea.topLeft() + QPoint(nDeltaX, nDeltaY), aOld);
    }
    // Pending invalid parts inside the area move with its content.
    auto aMove = [&](QRegion& rRegion) {
        // The part outside the area stays where it is. The part inside is shifted and then cut to
        // the area, since content pushed out no longer needs painting.
        const QRegion aInside = rRegion.intersected(aArea);
        rRegion = rRegion.subtracted(aArea).united(
            aInside.translated(nDeltaX, nDeltaY).intersected(aArea));
    };
    aMove(d.aInvalid);
    aMove(d.aErase);
    // For an area of rows 20 to 59 scrolled down by 5, rows 20 to 24 are uncovered and become
    // invalid.
    const QRegion aIn = QRegion(aArea).subtracted(QRegion(aArea.translated(nDeltaX, nDeltaY)));
    for (const QRect& r : aIn)
        ImplInvalidate(&r, true);
    if (d.pOutput) d.pOutput->update();
}

void Window::ToTop()
{
    QWidget* pFrame = mpWinData->pFrame;
    if (!pFrame) return;
    // An MDI window comes to the top by becoming the active one in its area, which also leads to
    // the activation handlers.
    if (auto* pSub = qobject_cast<QMdiSubWindow*>(pFrame)) {
        if (QMdiArea* pArea = pSub->mdiArea()) pArea->setActiveSubWindow(pSub);
        return;
    }
    pFrame->raise();
    if (pFrame->isWindow() && pFrame->isVisible()) pFrame->activateWindow();
}

void Window::GrabFocus()
{
    QWidget* pOutput = mpWinData->pOutput;
    if (!pOutput) return;
    // Keyboard input goes to the active top-level window, so the one around the output area is
    // activated first if it is shown.
    if (pOutput->window() && !pOutput->window()->isActiveWindow() && pOutput->window()->isVisible())
        pOutput->window()->activateWindow();
    pOutput->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const
{
    return mpWinData->pOutput && mpWinData->pOutput->hasFocus();
}

void Window::CaptureMouse()
{
    // The toolkit lets only visible widgets grab the mouse, so for a hidden window the call has no
    // effect.
    if (mpWinData->pOutput && mpWinData->pOutput->isVisible()) mpWinData->pOutput->grabMouse();
}

void Window::ReleaseMouse()
{
    // Released only if this window holds the grab; otherwise the capture of another window would
    // be ended.
    if (mpWinData->pOutput && QWidget::mouseGrabber() == mpWinData->pOutput)
        mpWinData->pOutput->releaseMouse();
}

bool Window::IsMouseCaptured() const
{
    return mpWinData->pOutput && QWidget::mouseGrabber() == mpWinData->pOutput;
}

T_POINT<short> Window::GetPointerPosPixel() const
{
    if (!mpWinData->pOutput) return T_POINT<short>(0, 0);
    return ToPoint(mpWinData->pOutput->mapFromGlobal(QCursor::pos()));
}

T_POINT<short> Window::OutputToScreenPixel(const T_POINT<short>& rPos) const
{
    if (!mpWinData->pOutput) return rPos;
    return ToPoint(mpWinData->pOutput->mapToGlobal(QPoint(rPos.X(), rPos.Y())));
}

T_POINT<short> Window::ScreenToOutputPixel(const T_POINT<short>& rPos) const
{
    if (!mpWinData->pOutput) return rPos;
    return ToPoint(mpWinData->pOutput->mapFromGlobal(QPoint(rPos.X(), rPos.Y())));
}

void Window::SetText(const String& rText)
{
    mpWinData->aText = rText.StdString();
    // Windows with a title bar get the text as title. For plain windows and controls it is only
    // stored here.
    if (mpWinData->nType != WINDOW_WINDOW && mpWinData->nType != WINDOW_CONTROL &&
        mpWinData->pFrame)
        mpWinData->pFrame->setWindowTitle(rText.ToQString());
}

String Window::GetText() const
{
    return String(std::string_view(mpWinData->aText));
}

void Window::SetHelpText(const String& rText)
{
    mpWinData->aHelpText = rText.StdString();
    // A control shows its help text as its tool tip (balloon help), also
    // when the program changes the text.
    if (ImplIsToolkitControl())
        if (QWidget* w = ImplGetFrame()) {
            w->setToolTip(rText.ToQString());
            Help::ImplMarkBalloon(w);
        }
}

String Window::GetHelpText() const
{
    return String(std::string_view(mpWinData->aHelpText));
}

void Window::SetHelpId(uint32_t nId)
{
    mpWinData->nHelpId = nId;
}

uint32_t Window::GetHelpId() const
{
    return mpWinData->nHelpId;
}

Pointer Window::SetPointer(const Pointer& rPointer)
{
    // Copied before the change, so the caller can put the previous pointer back later.
    Pointer aOld = mpWinData->aPointer;
    mpWinData->aPointer = rPointer;
    if (mpWinData->pOutput) mpWinData->pOutput->setCursor(rPointer.ImplGetCursor());
    return aOld;
}

const Pointer& Window::GetPointer() const
{
    return mpWinData->aPointer;
}

void Window::EnableDrop(bool bEnable)
{
    // Set in both places: the toolkit must deliver drag events at all, and the output area's
    // handlers consult this flag.
    mpWinData->bDrop = bEnable;
    if (mpWinData->pOutput) mpWinData->pOutput->setAcceptDrops(bEnable);
}

bool Window::IsDropEnabled() const
{
    return mpWinData->bDrop;
}

// ---------------------------------------------------------------------------
// SystemWindow

SystemWindow::SystemWindow(Window* pParent, uint32_t nStyle)
    : Window(WINDOW_SYSTEMWINDOW, pParent, nStyle)
{
    // A top-level window; with a parent it stays above it (a dialog).
    QWidget* pParentWidget = pParent ? pParent->ImplGetFrame() : nullptr;
    auto* pOutput = new ImplWidget(this, pParentWidget, FrameFlags(nStyle, pParentWidget));
    mpWinData->bFixedSize = !(nStyle & WB_SIZEABLE);
    // The output area is itself the top-level widget here, so it serves as frame too.
    ImplInitFrame(pOutput, pOutput);
}

// For derived classes that bring their own frame. They must create the widgets and call
// ImplInitFrame in their constructor.
SystemWindow::SystemWindow(uint16_t nType, Window* pParent, uint32_t nStyle)
    : Window(nType, pParent, nStyle)
{
}

SystemWindow::~SystemWindow() = default;

// True if the window was closed, which means hidden; the object is not deleted. For the
// application window QueryExit is asked first and can refuse, which leaves the window open and
// gives false; otherwise the program is told to quit.
bool SystemWindow::Close()
{
    Application* pApp = GetpApp();
    if (pApp && pApp->GetAppWindow() && static_cast<Window*>(pApp->GetAppWindow()) == this) {
        if (!pApp->QueryExit()) return false;
        Hide();
        pApp->Quit();
        return true;
    }
    Hide();
    return true;
}

void SystemWindow::Activate() {}
void SystemWindow::Deactivate() {}

bool SystemWindow::IsActive() const
{
    return mpWinData->bActive;
}

void SystemWindow::SetIcon(const Bitmap& rIcon)
{
    if (!mpWinData->pFrame || rIcon.GetImage().isNull()) return;
    const QIcon aIcon(QPixmap::fromImage(rIcon.GetImage()));
    mpWinData->pFrame->setWindowIcon(aIcon);
    // The first top-level window's icon becomes the program's, so that
    // document windows without an icon of their own show it rather than
    // the toolkit's.
    if (!qobject_cast<QMdiSubWindow*>(mpWinData->pFrame.data()) &&
        QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(aIcon);
}

void SystemWindow::SetMinOutputSizePixel(const T_SIZE<short>& rSize)
{
    // Remembered even for a window of fixed size, so that the getter returns what was set.
    mpWinData->aMinOutput = rSize;
    // A window of fixed size has no range of sizes to limit.
    if (mpWinData->pOutput && !mpWinData->bFixedSize)
        mpWinData->pOutput->setMinimumSize(ToQSize(rSize));
}

T_SIZE<short> SystemWindow::GetMinOutputSizePixel() const
{
    return mpWinData->aMinOutput;
}

// ---------------------------------------------------------------------------
// WorkWindow

WorkWindow::WorkWindow(Window* pParent, uint32_t nStyle)
    : SystemWindow(WINDOW_WORKWINDOW, pParent, nStyle)
{
    auto* pFrame = new ImplMainWindow(this);
    if (pParent && pParent->ImplGetFrame()) {
        // The window flag keeps the frame a top-level window of its own although it now has a
        // parent widget.
        pFrame->setParent(pParent->ImplGetFrame(), Qt::Window);
    }
    auto* pOutput = new ImplWidget(this, pFrame);
    pFrame->setCentralWidget(pOutput);
    pFrame->resize(640, 480);
    // Laid out before ImplInitFrame records the sizes, so the starting size is not reported as a
    // change.
    LayoutNow(pFrame);
    ImplInitFrame(pFrame, pOutput);
    Application* pApp = GetpApp();
    // The first window with WB_APP and without a parent becomes the application window; later ones
    // do not replace it.
    if ((nStyle & WB_APP) && !pParent && pApp && !pApp->GetAppWindow()) pApp->SetAppWindow(this);
}

WorkWindow::WorkWindow(uint16_t nType, Window* pParent, uint32_t nStyle)
    : SystemWindow(nType, pParent, nStyle)
{
}

WorkWindow::~WorkWindow()
{
    Application* pApp = GetpApp();
    if (pApp && pApp->GetAppWindow() == this) {
        // The application must let go of the pointer while the window still exists; then it is
        // told to quit.
        pApp->SetAppWindow(nullptr);
        pApp->Quit();
    }
    // The MDI windows live in our client area; they lose their frames with
    // it but must not be told about activation on the way.
    if (mpWinData->pMdiArea) QObject::disconnect(mpWinData->pMdiArea, nullptr, nullptr, nullptr);
}

QMainWindow* WorkWindow::ImplGetMainWindow() const
{
    // Null for an MDI window, whose frame is a subwindow and no main window.
    return qobject_cast<QMainWindow*>(mpWinData->pFrame);
}

QMdiArea* WorkWindow::ImplGetMdiArea()
{
    WindowData& d = *mpWinData;
    // Created on the first call, so a work window without MDI windows has no such area. An MDI
    // window, though a WorkWindow by class, gets none.
    if (!d.pMdiArea && d.pOutput && d.nType == WINDOW_WORKWINDOW) {
        auto* pArea = new QMdiArea(d.pOutput);
        pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        d.pMdiArea = pArea;
        ImplLayoutMdiArea();
        // Placed beneath the other children of the output area, so that windows the program puts
        // there stay in front.
        pArea->lower();
        pArea->show();
        QObject::connect(pArea, &QMdiArea::subWindowActivated, pArea, [this](QMdiSubWindow* pSub) {
            WindowData& wd = *mpWinData;
            MDIWindow* pNew = nullptr;
            // The toolkit reports a null subwindow when none is active any more; pNew then stays
            // null and only the old window hears of it.
            if (auto* pImpl = dynamic_cast<ImplMdiSubWindow*>(pSub)) pNew = pImpl->mpOwner;
            if (pNew == wd.pActiveMdi) return;
            MDIWindow* pOld = wd.pActiveMdi;
            // Recorded before the handlers run, so a repeated notice during them is recognised
            // above.
            wd.pActiveMdi = pNew;
            if (pOld) {
                pOld->mpWinData->bActive = false;
                // The flag is on only during the handler, where IsMDIActivate lets it tell a
                // switch between MDI windows from other activations. The old window is told before
                // the new one.
                pOld->ImplSetMDIActivate(true);
                pOld->Deactivate();
                pOld->ImplSetMDIActivate(false);
            }
            if (pNew) {
                pNew->mpWinData->bActive = true;
                pNew->ImplSetMDIActivate(true);
                pNew->Activate();
                pNew->ImplSetMDIActivate(false);
            }
        });
    }
    return d.pMdiArea;
}

void WorkWindow::ImplLayoutMdiArea()
{
    WindowData& d = *mpWinData;
    if (!d.pMdiArea || !d.pOutput) return;
    const QRect aRect = ToQRect(GetMDIClientRectPixel());
    // Borders that leave no room give the area size 0 instead of an invalid rectangle.
    d.pMdiArea->setGeometry(aRect.isEmpty() ? QRect(0, 0, 0, 0) : aRect);
}

void WorkWindow::SetMDIBorderPixel(short nLeft, short nTop, short nRight, short nBottom)
{
    short* b = mpWinData->aMdiBorder;
    // Negative widths count as 0, so the MDI area cannot reach beyond the output area.
    b[0] = std::max<short>(0, nLeft);
    b[1] = std::max<short>(0, nTop);
    b[2] = std::max<short>(0, nRight);
    b[3] = std::max<short>(0, nBottom);
    ImplLayoutMdiArea();
}

T_RECTANGLE<short> WorkWindow::GetMDIClientRectPixel() const
{
    const T_SIZE<short> aOut = GetOutputSizePixel();
    const short* b = mpWinData->aMdiBorder;
    const int nW = aOut.Width() - b[0] - b[2];
    const int nH = aOut.Height() - b[1] - b[3];
    if (nW <= 0 || nH <= 0)
        return T_RECTANGLE<short>(b[0], b[1], T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY);
    // The edges are inclusive, hence the -1: an output area of 640 x 480 with 30 on top and 20 at
    // the bottom gives (0, 30) to (639, 459).
    return T_RECTANGLE<short>(b[0], b[1], ToShort(b[0] + nW - 1), ToShort(b[1] + nH - 1));
}

// On a hidden frame only the state is set and takes effect when it is shown; showMaximized would
// show it at once. Minimize and Restore make the same distinction.
void WorkWindow::Maximize()
{
    if (QWidget* pFrame = mpWinData->pFrame) {
        if (pFrame->isVisible())
            pFrame->showMaximized();
        else
            pFrame->setWindowState((pFrame->windowState() & ~Qt::WindowMinimized) |
                                   Qt::WindowMaximized);
    }
}

void WorkWindow::Minimize()
{
    if (QWidget* pFrame = mpWinData->pFrame) {
        if (pFrame->isVisible())
            pFrame->showMinimized();
        else
            pFrame->setWindowState((pFrame->windowState() & ~Qt::WindowMaximized) |
                                   Qt::WindowMinimized);
    }
}

void WorkWindow::Restore()
{
    if (QWidget* pFrame = mpWinData->pFrame) {
        if (pFrame->isVisible())
            pFrame->showNormal();
        else
            pFrame->setWindowState(pFrame->windowState() &
                                   ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
}

bool WorkWindow::IsMaximized() const
{
    return mpWinData->pFrame && (mpWinData->pFrame->windowState() & Qt::WindowMaximized);
}

bool WorkWindow::IsMinimized() const
{
    return mpWinData->pFrame && (mpWinData->pFrame->windowState() & Qt::WindowMinimized);
}

// ---------------------------------------------------------------------------
// MDIWindow

MDIWindow::MDIWindow(WorkWindow* pParent, uint32_t nStyle)
    : WorkWindow(WINDOW_MDIWINDOW, pParent, nStyle)
{
    auto* pFrame = new ImplMdiSubWindow(this);
    auto* pOutput = new ImplWidget(this, nullptr);
    // The frame takes the output area over as its inner widget, so it goes when the frame is
    // deleted.
    pFrame->setWidget(pOutput);
    // Until the document gives one: the program's icon, not the toolkit's.
    if (!QGuiApplication::windowIcon().isNull())
        pFrame->setWindowIcon(QGuiApplication::windowIcon());
    // The frame belongs to this object, whose destructor deletes it; the toolkit must not do so
    // when it is closed.
    pFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    // Creates the parent's MDI area if this is its first MDI window.
    QMdiArea* pArea = pParent ? pParent->ImplGetMdiArea() : nullptr;
    if (pArea) pArea->addSubWindow(pFrame);
    pFrame->resize(400, 300);
    LayoutNow(pFrame);
    ImplInitFrame(pFrame, pOutput);
    MdiWindows().push_back(this);
}

MDIWindow::~MDIWindow()
{
    auto& rList = MdiWindows();
    rList.erase(std::remove(rList.begin(), rList.end(), this), rList.end());
    if (Window* pParent = GetParent()) {
        WindowData& pd = *pParent->mpWinData;
        // Cleared before the frame is removed below, as the removal can make the area report
        // another active window, and the handler would then call Deactivate on this one.
        if (pd.pActiveMdi == this) pd.pActiveMdi = nullptr;
    }
    if (auto* pSub = qobject_cast<QMdiSubWindow*>(mpWinData->pFrame.data()))
        if (QMdiArea* pArea = pSub->mdiArea()) pArea->removeSubWindow(pSub);
}

bool MDIWindow::IsMDIActivate() const
{
    // True only while Activate or Deactivate is being called for a switch in the MDI area; it does
    // not say whether the window is active.
    return mpWinData->bMDIActivate;
}

void MDIWindow::ImplSetMDIActivate(bool bActive)
{
    mpWinData->bMDIActivate = bActive;
}

uint16_t MDIWindow::ImplGetCount()
{
    return static_cast<uint16_t>(std::min<size_t>(MdiWindows().size(), 0xFFFF));
}

MDIWindow* MDIWindow::ImplGet(uint16_t nPos)
{
    // Null past the end. Positions shift down when an earlier window is destroyed, so they should
    // not be kept across that.
    return nPos < MdiWindows().size() ? MdiWindows()[nPos] : nullptr;
}

} // namespace SV
