/*
 * Keeps the current application object and its state, drives the Qt event loop for it and arranges
 * the MDI windows of its main window. Static operations reach the state through gpApp and fall
 * back on shared defaults when there is no object, while the setters write to their own object's
 * data. Execute runs a loop and Quit ends the innermost one; Reschedule and AnyInput instead pump
 * waiting events from inside running code. User events pass through the Qt queue to a receiver
 * object and come out at UserEvent. The MDI operations keep no list of their own but ask MDIWindow
 * each time.
 */
#include "platform/sv/application.h"
#include "platform/sv/svmain.h"

#include "platform/sv/font.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace SV {

namespace {

Application* gpApp = nullptr;
// Objects that MakeCurrent put aside, the most recent last.
std::vector<Application*>& SetAside()
{
    // Made on first use, so it is ready even for application objects that are built before main.
    static std::vector<Application*> aList;
    return aList;
}

// Work per Reschedule and length of an AnyInput slice.
constexpr int kRescheduleMs = 50;
constexpr qint64 kAnyInputSliceMs = 100;

// registerEventType hands out a number no other registered event has, which is what makes the cast
// in UserEventReceiver::event valid.
const QEvent::Type kUserEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class UserEventEvent : public QEvent
{
public:
    UserEventEvent(uint32_t nEvent, void* pData)
        : QEvent(kUserEventType), mnEvent(nEvent), mpData(pData)
    {
    }
    uint32_t mnEvent;
    // Passed on as it is and not freed here, so it must stay valid until UserEvent has run.
    void* mpData;
};

class UserEventReceiver : public QObject
{
public:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kUserEventType) return QObject::event(pEvent);
        auto* p = static_cast<UserEventEvent*>(pEvent);
        // The object is looked up at delivery, not when the event was posted; without one the
        // event is dropped but still counts as handled.
        if (gpApp) gpApp->UserEvent(p->mnEvent, p->mpData);
        return true;
    }
};

std::string& AppFileNameOverride()
{
    static std::string name;
    return name;
}

std::string ReadOwnFileName()
{
    if (!AppFileNameOverride().empty()) return AppFileNameOverride();
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink gives a length and writes no terminating zero, so the string is built from n. A
    // failure gives an empty name.
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

// State of one application object. The window and menu pointers are borrowed: nothing here deletes
// them.
struct ApplicationData
{
    std::string aAppName;
    WorkWindow* pAppWindow = nullptr;
    MenuBar* pAppMenu = nullptr;
    std::vector<QEventLoop*> aLoops; // running Execute loops, innermost last
    bool bQuitting = false;
    // Depth of nested Wait(true) calls; does not go below 0.
    int nWait = 0;
    uint16_t nHelpMode = 0;
    // True while a run of AnyInput calls is being timed by aSlice.
    bool bInSlice = false;
    QElapsedTimer aSlice;
    // Clears itself when Qt deletes the receiver together with its parent, the QCoreApplication,
    // so the destructor and PostUserEvent see null instead of a dead object.
    QPointer<QObject> pUserEvents;
    Font aAppFont;
    International aIntl;
};

Application::Application() : mpData(std::make_unique<ApplicationData>())
{
    // There is one application object; a second one does not replace it.
    if (!gpApp) gpApp = this;
}

Application::~Application()
{
    std::vector<Application*>& rAside = SetAside();
    // Done before a successor is chosen, so that this object cannot be picked again. It may sit
    // anywhere in the list, as objects need not be destroyed in reverse order.
    rAside.erase(std::remove(rAside.begin(), rAside.end(), this), rAside.end());
    if (gpApp == this) {
        gpApp = rAside.empty() ? nullptr : rAside.back();
        if (!rAside.empty()) rAside.pop_back();
    }
    // Deleting the receiver also removes user events still queued for it.
    delete mpData->pUserEvents.data();
}

ApplicationData& Application::ImplData()
{
    // Without an application object the operations work on defaults.
    static ApplicationData aDefaults;
    // Static operations may also change the defaults, such as the wait count; that state is not
    // carried over to an object made later.
    return gpApp ? *gpApp->mpData : aDefaults;
}

void Application::MakeCurrent()
{
    if (gpApp == this) return;
    if (gpApp) SetAside().push_back(gpApp);
    gpApp = this;
}

Application* GetpApp()
{
    return gpApp;
}

bool Application::QueryExit()
{
    return true;
}

void Application::SysChange(uint16_t) {}

void Application::AppEvent(const String&, const String&) {}

void Application::UserEvent(uint32_t, void*) {}

void Application::ActivateExtHelp() {}

void Application::DeactivateExtHelp() {}

void Application::Exception(uint16_t) {}

void Application::Execute()
{
    if (!QCoreApplication::instance()) return;
    // Cleared on each start, so an earlier Quit does not stop a new Execute.
    mpData->bQuitting = false;
    QEventLoop aLoop;
    // The loop lives on this stack frame, so its pointer must leave the list before the function
    // returns; Quit and IsInExecute rely on that.
    mpData->aLoops.push_back(&aLoop);
    aLoop.exec();
    mpData->aLoops.pop_back();
}

void Application::Quit()
{
    mpData->bQuitting = true;
    // Only the innermost loop ends. With two nested Execute calls, the outer one goes on until a
    // further Quit, although IsQuitting is already true.
    if (!mpData->aLoops.empty()) mpData->aLoops.back()->exit(0);
}

bool Application::IsInExecute() const
{
    return !mpData->aLoops.empty();
}

bool Application::IsQuitting() const
{
    return mpData->bQuitting;
}

bool Application::Reschedule()
{
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !pDispatcher) return !ImplData().bQuitting;
    // One batch: the dispatcher hands over what is waiting; events posted
    // while they are handled wait for its next round, and the rounds stop
    // when nothing is left or the time is used up.
    QElapsedTimer aTime;
    aTime.start();
    while (pDispatcher->processEvents(QEventLoop::AllEvents)) {
        // Checked between rounds only, so one slow handler can take longer than the limit.
        if (aTime.elapsed() >= kRescheduleMs) break;
    }
    // Read after the events have run, because a handler may have called Quit.
    return !ImplData().bQuitting;
}

bool Application::AnyInput(uint16_t nMask)
{
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !pDispatcher || !(nMask & INPUT_ANY)) return false;
    // The first call starts the clock. Calls that find input keep it running; the first one at 100
    // ms or later returns false and clears the flag, so the call after that starts afresh.
    if (!ImplData().bInSlice) {
        ImplData().bInSlice = true;
        ImplData().aSlice.start();
    } else if (ImplData().aSlice.elapsed() >= kAnyInputSliceMs) {
        ImplData().bInSlice = false;
        return false;
    }
    // Messages counted here are only reported; in that case no events are processed in this call.
    bool bFound = (nMask & INPUT_OTHER) && Sysdepen::GetPendingMessageCount() > 0;
    if (!bFound) {
        QEventLoop::ProcessEventsFlags nFlags = QEventLoop::AllEvents;
        // Mouse and keyboard cannot be told apart here: asking for either lets both through.
        // Otherwise user input stays queued for a later call.
        if (!(nMask & (INPUT_MOUSE | INPUT_KEYBOARD))) nFlags |= QEventLoop::ExcludeUserInputEvents;
        bFound = pDispatcher->processEvents(nFlags);
    }
    if (!bFound) ImplData().bInSlice = false;
    return bFound;
}

void Application::Wait(bool bWait)
{
    if (bWait) {
        // Only the step from 0 to 1 sets the cursor and only the step from 1 to 0 restores it:
        // after true, true, false the count is 1 and the wait pointer still shows. Without a GUI
        // application just the count changes.
        if (ImplData().nWait++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (ImplData().nWait > 0) {
        if (--ImplData().nWait == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
}

bool Application::IsWait()
{
    return ImplData().nWait > 0;
}

void Application::PostUserEvent(uint32_t nEvent, void* pEventData)
{
    if (!QCoreApplication::instance()) return;
    // Made on first use, and again if Qt has deleted the earlier one.
    if (!mpData->pUserEvents) {
        mpData->pUserEvents = new UserEventReceiver;
        mpData->pUserEvents->setParent(QCoreApplication::instance());
    }
    QCoreApplication::postEvent(mpData->pUserEvents, new UserEventEvent(nEvent, pEventData));
}

String Application::GetAppName()
{
    return String(std::string_view(ImplData().aAppName));
}

void Application::SetAppName(const String& rName)
{
    mpData->aAppName = rName.StdString();
}

void ImplSetAppFileName(const char* pUtf8Path)
{
    // Null or an empty path removes the override, and ReadOwnFileName asks the system again.
    AppFileNameOverride() = pUtf8Path ? pUtf8Path : "";
}

String Application::GetAppFileName()
{
    // The path as the operating system gives it (UTF-8) in the layer's
    // 8-bit character set.
    return String::FromQString(QString::fromUtf8(ReadOwnFileName().c_str()));
}

void Application::SetAppWindow(WorkWindow* pWindow)
{
    mpData->pAppWindow = pWindow;
    // Window and menu may be set in either order; whichever comes second shows the bar.
    if (pWindow && mpData->pAppMenu) mpData->pAppMenu->ShowIn(pWindow);
}

MenuBar* Application::SetAppMenu(MenuBar* pMenuBar)
{
    MenuBar* pOld = mpData->pAppMenu;
    mpData->pAppMenu = pMenuBar;
    // The old bar goes before the new one is shown. Setting the same bar again does not take it
    // off first.
    if (pOld && pOld != pMenuBar) pOld->ShowIn(nullptr);
    if (pMenuBar && mpData->pAppWindow) pMenuBar->ShowIn(mpData->pAppWindow);
    return pOld;
}

MenuBar* Application::GetAppMenu()
{
    return ImplData().pAppMenu;
}

WorkWindow* Application::GetAppWindow()
{
    return ImplData().pAppWindow;
}

void Application::SetAppFont(const Font& rFont)
{
    mpData->aAppFont = rFont;
}

const Font& Application::GetAppFont()
{
    return ImplData().aAppFont;
}

void Application::SetAppInternational(const International& rIntl)
{
    mpData->aIntl = rIntl;
}

const International& Application::GetAppInternational()
{
    return ImplData().aIntl;
}

void Application::EnableHelp(uint16_t nMode)
{
    mpData->nHelpMode = nMode;
}

uint16_t Application::GetHelpMode() const
{
    return mpData->nHelpMode;
}

// ---------------------------------------------------------------------------
// MDIApplication

namespace {

// The MDI windows in the main window's client area, in creation order.
std::vector<MDIWindow*> MdiList(bool bVisibleOnly)
{
    std::vector<MDIWindow*> aList;
    for (uint16_t i = 0; i < MDIWindow::ImplGetCount(); ++i) {
        MDIWindow* pWin = MDIWindow::ImplGet(i);
        if (!bVisibleOnly || pWin->IsVisible()) aList.push_back(pWin);
    }
    return aList;
}

QMdiArea* AppMdiArea()
{
    WorkWindow* pApp = Application::GetAppWindow();
    return pApp ? pApp->ImplGetMdiArea() : nullptr;
}

// Horizontal: full-width windows one above the other; vertical: side by
// side. Minimised windows keep their place.
void TileInLine(bool bVertical)
{
    QMdiArea* pArea = AppMdiArea();
    if (!pArea) return;
    std::vector<MDIWindow*> aList;
    for (MDIWindow* pWin : MdiList(true))
        if (!pWin->IsMinimized()) aList.push_back(pWin);
    if (aList.empty()) return;
    const QSize aArea = pArea->viewport()->size();
    const int n = static_cast<int>(aList.size());
    for (int i = 0; i < n; ++i) {
        MDIWindow* pWin = aList[static_cast<size_t>(i)];
        // A maximised window is brought back to normal first, so that the geometry set below
        // applies to it.
        if (pWin->IsMaximized()) pWin->Restore();
        QRect aRect;
        if (bVertical) {
            // Both edges come from the same formula, so neighbours meet without gaps and rounding
            // is spread out: width 100 with 3 windows gives edges 0, 33, 66 and 100.
            const int x0 = aArea.width() * i / n, x1 = aArea.width() * (i + 1) / n;
            aRect = QRect(x0, 0, x1 - x0, aArea.height());
        } else {
            const int y0 = aArea.height() * i / n, y1 = aArea.height() * (i + 1) / n;
            aRect = QRect(0, y0, aArea.width(), y1 - y0);
        }
        if (QWidget* pFrame = pWin->ImplGetFrame()) pFrame->setGeometry(aRect);
    }
}

} // namespace

MDIApplication::MDIApplication() = default;
MDIApplication::~MDIApplication() = default;

bool MDIApplication::CloseAll()
{
    // Each window may refuse; the first refusal stops.
    for (MDIWindow* pWin : MdiList(false)) {
        if (!pWin->IsVisible()) continue;
        if (!pWin->Close()) return false;
    }
    // Hidden windows are neither closed nor counted. The recount also notices a window that is
    // still visible after its Close returned true.
    return GetVisibleWindowCount() == 0;
}

void MDIApplication::Cascade()
{
    if (QMdiArea* pArea = AppMdiArea()) pArea->cascadeSubWindows();
}

void MDIApplication::Tile()
{
    if (QMdiArea* pArea = AppMdiArea()) pArea->tileSubWindows();
}

void MDIApplication::Horizontal()
{
    TileInLine(false);
}

void MDIApplication::Vertical()
{
    TileInLine(true);
}

void MDIApplication::Arrange()
{
    QMdiArea* pArea = AppMdiArea();
    if (!pArea) return;
    // Minimised windows in a row along the bottom edge, left to right,
    // wrapping upwards.
    const QSize aArea = pArea->viewport()->size();
    int x = 0, y = aArea.height();
    for (MDIWindow* pWin : MdiList(true)) {
        if (!pWin->IsMinimized()) continue;
        QWidget* pFrame = pWin->ImplGetFrame();
        if (!pFrame) continue;
        const QSize aSize = pFrame->size();
        // In an area of 500 x 400, frames of 200 x 30 go to (0, 370) and (200, 370); the third
        // would end at 600 and goes to (0, 340). The test x > 0 keeps a frame wider than the area
        // from skipping a row.
        if (x > 0 && x + aSize.width() > aArea.width()) {
            x = 0;
            y -= aSize.height();
        }
        // Applies to the first frame, which lifts the row from the bottom edge by its own height.
        if (x == 0 && y == aArea.height()) y -= aSize.height();
        pFrame->move(x, y);
        x += aSize.width();
    }
}

MDIWindow* MDIApplication::GetActiveWindow() const
{
    QMdiArea* pArea = AppMdiArea();
    if (!pArea || !pArea->activeSubWindow()) return nullptr;
    // Qt knows only the frame, so the window is found by comparing frames; an active frame that
    // belongs to no MDIWindow gives null.
    for (MDIWindow* pWin : MdiList(false))
        if (pWin->ImplGetFrame() == pArea->activeSubWindow()) return pWin;
    return nullptr;
}

uint16_t MDIApplication::GetVisibleWindowCount() const
{
    return static_cast<uint16_t>(std::min<size_t>(MdiList(true).size(), 0xFFFF));
}

MDIWindow* MDIApplication::GetVisibleWindow(uint16_t nPos) const
{
    const auto aList = MdiList(true);
    return nPos < aList.size() ? aList[nPos] : nullptr;
}

uint16_t MDIApplication::GetWindowCount() const
{
    return MDIWindow::ImplGetCount();
}

MDIWindow* MDIApplication::GetWindow(uint16_t nPos) const
{
    return MDIWindow::ImplGet(nPos);
}

} // namespace SV

namespace SV {

T_SIZE<short> Application::GetScreenSizePixel()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return T_SIZE<short>();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return T_SIZE<short>();
    const QSize s = screen->size();
    // Limited before the cast, since a larger value would not fit a short.
    return T_SIZE<short>(short(std::min(s.width(), 32767)), short(std::min(s.height(), 32767)));
}

} // namespace SV
