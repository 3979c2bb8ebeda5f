/*
 * Drives SV windows from tests at two levels. SendMouse(), Wheel(), KeyPress() and DropFiles()
 * build a toolkit event and give it straight to the window's widget, whereas the Type, Pointer and
 * Click functions go through the top-level QWindow, where the toolkit itself finds the target.
 * Both levels translate SV button and key codes with the same helpers. EnsureApplication() has to
 * come first, since widgets and events need the toolkit application; EndTest() takes back only the
 * SV application object.
 */
#include "platform/sv/test_support.h"

#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/events.h"
#include "platform/sv/menu.h"
#include "platform/sv/svmain.h"
#include "platform/sv/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointingDevice>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace SV::TestSupport {

namespace {

// Stands in as the application object when a test brings none. Main() is empty because tests run
// the event loop themselves through ProcessEvents() and ProcessEventsUntil().
class TestApplication : public MDIApplication
{
public:
    void Main(int, char**) override {}
};

// The object EnsureApplication() made, shared with EndTest(). It stays empty when the test has an
// application of its own, and EndTest() then removes nothing.
std::unique_ptr<TestApplication>& TheTestApplication()
{
    static std::unique_ptr<TestApplication> pApp;
    return pApp;
}

Qt::MouseButtons QtButtons(uint16_t nCode)
{
    Qt::MouseButtons n;
    if (nCode & MOUSE_LEFT) n |= Qt::LeftButton;
    if (nCode & MOUSE_MIDDLE) n |= Qt::MiddleButton;
    if (nCode & MOUSE_RIGHT) n |= Qt::RightButton;
    return n;
}

// Button bits are ignored here, as QtButtons() ignores modifier bits, so one nCode can be given to
// both.
Qt::KeyboardModifiers QtModifiers(uint16_t nCode)
{
    Qt::KeyboardModifiers n;
    if (nCode & KEY_SHIFT) n |= Qt::ShiftModifier;
    if (nCode & KEY_MOD1) n |= Qt::ControlModifier;
    if (nCode & KEY_MOD2) n |= Qt::AltModifier;
    return n;
}

// The button a press or release is about: the first of left, right, middle.
Qt::MouseButton MainButton(uint16_t nCode)
{
    if (nCode & MOUSE_LEFT) return Qt::LeftButton;
    if (nCode & MOUSE_RIGHT) return Qt::RightButton;
    if (nCode & MOUSE_MIDDLE) return Qt::MiddleButton;
    return Qt::NoButton;
}

// Goes to the widget without the window system: no focus moves, no enter or leave events arise,
// and a control lying above does not get in the way. The handlers have run when sendEvent()
// returns, so the event can live on the stack.
void SendMouse(Window& rWindow, QEvent::Type eType, const T_POINT<short>& rPos,
               Qt::MouseButton eButton, Qt::MouseButtons nButtons, Qt::KeyboardModifiers nMods)
{
    QWidget* pWidget = rWindow.ImplGetWidget();
    if (!pWidget) return;
    const QPointF aLocal(rPos.X(), rPos.Y());
    QMouseEvent aEvent(eType, aLocal, pWidget->mapToGlobal(aLocal), eButton, nButtons, nMods);
    QApplication::sendEvent(pWidget, &aEvent);
}

bool Grab(QWidget* pWidget, Window& rWindow, const char* pPath)
{
    if (!pWidget || !pPath) return false;
    rWindow.Update();
    // Pending layout and paint requests first, so that the grab shows what
    // the screen would.
    QApplication::processEvents();
    return pWidget->grab().save(QString::fromLocal8Bit(pPath), "PNG");
}

} // namespace

void EnsureApplication()
{
    if (!QCoreApplication::instance()) {
        // The platform is read when the toolkit application is made, so it must be set before
        // that.
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps a reference to the count and uses the argument array as long as it
        // lives, hence static storage instead of locals.
        static int nArgc = 1;
        static char aName[] = "vexa-test";
        static char* aArgv[] = {aName, nullptr};
        ImplCreateToolkitApplication(nArgc, aArgv);
    }
    // Checked apart from the toolkit application, which outlives a test: the second test finds
    // that one ready but needs a new object here.
    if (!GetpApp()) TheTestApplication() = std::make_unique<TestApplication>();
}

void EndTest()
{
    // Made for one test: the next one starts without it, as a process would.
    TheTestApplication().reset();
}

bool GrabToPng(Window& rWindow, const char* pPath)
{
    return Grab(rWindow.ImplGetFrame(), rWindow, pPath);
}

bool GrabOutputToPng(Window& rWindow, const char* pPath)
{
    return Grab(rWindow.ImplGetWidget(), rWindow, pPath);
}

bool ShowsIcon(const Window& rWindow, const Bitmap& rIcon)
{
    const QWidget* pFrame = rWindow.ImplGetFrame();
    // An empty icon matches nothing, not even a window without an icon.
    if (!pFrame || rIcon.IsEmpty()) return false;
    // A sub-window draws the icon it was given, else the style's; its
    // windowIcon() would name the main window's all the same.
    if (qobject_cast<const QMdiSubWindow*>(pFrame) && !pFrame->testAttribute(Qt::WA_SetWindowIcon))
        return false;
    // Both pictures take the same way through QIcon and end in one format, because QImage compares
    // unequal when the formats differ, even with the same pixels.
    const auto Pixels = [](const QIcon& rShown) {
        return rShown.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage aShown = Pixels(pFrame->windowIcon());
    return !aShown.isNull() && aShown == Pixels(QIcon(QPixmap::fromImage(rIcon.GetImage())));
}

bool ProcessEventsUntil(const std::function<bool()>& rCondition, int nTimeoutMs)
{
    QElapsedTimer aTime;
    aTime.start();
    // The condition is tested before any event is handled, so one that already holds returns at
    // once, even with a timeout of 0.
    while (!rCondition()) {
        // Asked once more at the end, since time may have run out just as the last events made it
        // true.
        if (aTime.elapsed() >= nTimeoutMs) return rCondition();
        // Short slices of about 10 ms bring the condition and the clock up again soon.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void ProcessEvents()
{
    QApplication::processEvents();
}

void ClearPixmapCache()
{
    QPixmapCache::clear();
}

void MouseDown(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode, bool bDouble)
{
    // A double click sends the double-click event alone; a test that needs the press and release
    // before it sends them itself.
    SendMouse(rWindow, bDouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, rPos,
              MainButton(nCode), QtButtons(nCode), QtModifiers(nCode));
}

void MouseUp(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode)
{
    const Qt::MouseButton eButton = MainButton(nCode);
    // In a release event the toolkit lists the buttons still held. With left and right in nCode,
    // left is the one released and right alone remains in the list.
    SendMouse(rWindow, QEvent::MouseButtonRelease, rPos, eButton,
              QtButtons(nCode) & ~Qt::MouseButtons(eButton), QtModifiers(nCode));
}

void MouseMove(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode)
{
    SendMouse(rWindow, QEvent::MouseMove, rPos, Qt::NoButton, QtButtons(nCode), QtModifiers(nCode));
}

void Wheel(Window& rWindow, const T_POINT<short>& rPos, short nDelta, uint16_t nModifiers)
{
    QWidget* pWidget = rWindow.ImplGetWidget();
    if (!pWidget) return;
    const QPointF aLocal(rPos.X(), rPos.Y());
    // nDelta is the vertical angle in eighths of a degree, so 120 is one notch of a usual wheel.
    // The pixel delta stays empty.
    QWheelEvent aEvent(aLocal, pWidget->mapToGlobal(aLocal), QPoint(), QPoint(0, nDelta),
                       Qt::NoButton, QtModifiers(nModifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &aEvent);
}

void KeyPress(Window& rWindow, uint16_t nKeyCode, char cChar)
{
    QWidget* pWidget = rWindow.ImplGetWidget();
    if (!pWidget) return;
    // Without the test, a cChar of 0 would give a text of one NUL character instead of no text.
    const QString aText = cChar ? QString::fromLatin1(&cChar, 1) : QString();
    QKeyEvent aPress(QEvent::KeyPress, ImplQtKey(nKeyCode & KEY_CODE), QtModifiers(nKeyCode),
                     aText);
    QApplication::sendEvent(pWidget, &aPress);
    QKeyEvent aRelease(QEvent::KeyRelease, ImplQtKey(nKeyCode & KEY_CODE), QtModifiers(nKeyCode),
                       aText);
    QApplication::sendEvent(pWidget, &aRelease);
}

bool TypeKey(uint16_t nKeyCode, char cChar)
{
    QWindow* pWindow = QGuiApplication::focusWindow();
    if (!pWindow) return false;
    // The cast keeps characters above 0x7F from turning negative: 0xE9 becomes U+00E9.
    const QString aText = cChar ? QString(QChar(static_cast<unsigned char>(cChar))) : QString();
    QTest::sendKeyEvent(QTest::Click, pWindow, static_cast<Qt::Key>(ImplQtKey(nKeyCode & KEY_CODE)),
                        aText, QtModifiers(nKeyCode));
    return true;
}

bool TypeText(const char* pText)
{
    for (const char* p = pText; p && *p; ++p) {
        // Looked up anew for each character, as a typed one may open or close a window. When the
        // focus is lost midway, the characters before that have already been typed.
        QWindow* pWindow = QGuiApplication::focusWindow();
        if (!pWindow) return false;
        const char c = *p;
        Qt::KeyboardModifiers nMods;
        // Letters share one key for both cases: 'c' and 'C' both give Key_C, the second with
        // Shift. For digits and ASCII punctuation the toolkit's key number is the character's own
        // code.
        int nKey = static_cast<unsigned char>(c);
        if (c >= 'a' && c <= 'z') {
            nKey = Qt::Key_A + (c - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            nKey = Qt::Key_A + (c - 'A');
            nMods = Qt::ShiftModifier;
        }
        QTest::sendKeyEvent(QTest::Click, pWindow, static_cast<Qt::Key>(nKey),
                            QString(QChar(static_cast<unsigned char>(c))), nMods);
    }
    return true;
}

namespace {
// The top-level window holding rWindow, and the position in it.
QWindow* TopLevel(Window& rWindow, const T_POINT<short>& rPos, QPoint& rAt)
{
    QWidget* pWidget = rWindow.ImplGetWidget();
    if (!pWidget) return nullptr;
    QWidget* pTop = pWidget->window();
    // The QTest functions take positions in the top-level window, not in the control.
    rAt = pWidget->mapTo(pTop, QPoint(rPos.X(), rPos.Y()));
    return pTop->windowHandle();
}
} // namespace

bool ClickMenuItem(Menu& rMenu, uint16_t nId)
{
    QAction* pAction = rMenu.ImplGetAction(nId);
    if (!pAction) return false;
    QWidget* pWidget = nullptr;
    QRect aRect;
    // The items of a bar are drawn by its host widget, those of a popup by its QMenu, and the
    // item's rectangle must come from the widget that shows it.
    if (auto* pBar = dynamic_cast<MenuBar*>(&rMenu)) {
        QMenuBar* pHost = pBar->ImplGetHost();
        if (pHost) aRect = pHost->actionGeometry(pAction);
        pWidget = pHost;
    } else if (QMenu* pMenu = rMenu.ImplGetQMenu()) {
        aRect = pMenu->actionGeometry(pAction);
        pWidget = pMenu;
    }
    if (!pWidget || !pWidget->isVisible() || aRect.isEmpty()) return false;
    QWidget* pTop = pWidget->window();
    const QPoint aAt = pWidget->mapTo(pTop, aRect.center());
    QWindow* pWindow = pTop->windowHandle();
    if (!pWindow) return false;
    // The pointer arrives first, as a user's does. True means that the click was sent, not that
    // the item reacted to it.
    QTest::mouseMove(pWindow, aAt);
    QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, aAt);
    return true;
}

bool IsPopupMenuOpen()
{
    // The open list of a combo box is a popup too; the cast leaves it out.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

void PointerMove(Window& rWindow, const T_POINT<short>& rPos)
{
    QPoint aAt;
    if (QWindow* pWindow = TopLevel(rWindow, rPos, aAt)) QTest::mouseMove(pWindow, aAt);
}

void PointerClick(Window& rWindow, const T_POINT<short>& rPos, uint16_t nCode)
{
    QPoint aAt;
    if (QWindow* pWindow = TopLevel(rWindow, rPos, aAt))
        QTest::mouseClick(pWindow, MainButton(nCode), QtModifiers(nCode), aAt);
}

void CloseByUser(Window& rWindow)
{
    // Only the close event is sent. QWidget::close() would also hide the widget once the event is
    // accepted; here that is left to the event's handler.
    if (QWidget* pFrame = rWindow.ImplGetFrame()) {
        QCloseEvent aEvent;
        QApplication::sendEvent(pFrame, &aEvent);
    }
}

bool ClickCloseButton(Window& rWindow)
{
    auto* pSub = qobject_cast<QMdiSubWindow*>(rWindow.ImplGetFrame());
    if (!pSub || !pSub->isVisible() || pSub->isMaximized() || !pSub->mdiArea()) return false;
    // The title bar as the frame draws it: inside a border of 4 pixels,
    // as high as the style's title bars.
    QStyleOptionTitleBar aOption;
    aOption.initFrom(pSub);
    aOption.subControls = QStyle::SC_All;
    aOption.titleBarFlags = pSub->windowFlags();
    aOption.titleBarState = int(pSub->windowState());
    const int nBorder = 4;
    const int nHeight = pSub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &aOption, pSub);
    // A frame 300 pixels wide has a title bar 292 wide starting at (4, 4).
    aOption.rect = QRect(nBorder, nBorder, pSub->width() - 2 * nBorder, nHeight);
    // The style places the button by the window flags set above; a title bar without a close
    // button gives an empty rectangle.
    const QRect aButton = pSub->style()->subControlRect(QStyle::CC_TitleBar, &aOption,
                                                        QStyle::SC_TitleBarCloseButton, pSub);
    if (aButton.isEmpty()) return false;
    QWidget* pTop = pSub->window();
    QWindow* pWindow = pTop->windowHandle();
    if (!pWindow) return false;
    const QPoint aAt = pSub->mapTo(pTop, aButton.center());
    QTest::mouseMove(pWindow, aAt);
    QTest::mousePress(pWindow, Qt::LeftButton, Qt::NoModifier, aAt);
    QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::NoModifier, aAt);
    return true;
}

bool DropFiles(Window& rWindow, const T_POINT<short>& rPos, const char* const* ppFiles,
               uint16_t nCount)
{
    QWidget* pWidget = rWindow.ImplGetWidget();
    if (!pWidget) return false;
    QMimeData aData;
    QList<QUrl> aUrls;
    // Paths are read as UTF-8 and turned into file URLs, the form in which file managers hand over
    // files.
    for (uint16_t i = 0; i < nCount; ++i)
        aUrls.push_back(QUrl::fromLocalFile(QString::fromUtf8(ppFiles[i])));
    aData.setUrls(aUrls);
    const QPointF aPos(rPos.X(), rPos.Y());
    QDragEnterEvent aEnter(aPos.toPoint(), Qt::CopyAction, &aData, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &aEnter);
    // As in a real drag, a window that refuses the files on entry gets no drop.
    if (!aEnter.isAccepted()) return false;
    QDropEvent aDrop(aPos, Qt::CopyAction, &aData, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &aDrop);
    return aDrop.isAccepted();
}

} // namespace SV::TestSupport
