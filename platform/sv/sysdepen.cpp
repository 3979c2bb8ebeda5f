#include "platform/sv/sysdepen.h"

#include "platform/sv/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <unordered_map>

namespace SV {

namespace {

// First handle given out; small numbers stay free so that 0 and the small
// values other code uses as "no window" never name one.
constexpr uint32_t kFirstHandle = 0x00010000u;

struct HandleTable
{
    std::unordered_map<uint32_t, Window*> windows;
    uint32_t next = kFirstHandle;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

SysHookProc gHook = nullptr;
// Messages not yet delivered (for AnyInput).
std::atomic<uint32_t> gPending{0};

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent
{
public:
    MessageEvent(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam)
        : QEvent(kMessageEventType), mhWnd(hWnd), mnMsg(nMsg), mwParam(wParam), mlParam(lParam)
    {
        ++gPending;
    }
    ~MessageEvent() override { --gPending; }

    uint32_t mhWnd;
    uint32_t mnMsg;
    uintptr_t mwParam;
    intptr_t mlParam;
};

int32_t Deliver(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam)
{
    int32_t nResult = 0;
    if (!Sysdepen::IsWindow(hWnd) || !gHook) return 0;
    if (!gHook(hWnd, nMsg, wParam, lParam, nResult)) return 0;
    return nResult;
}

// Receives the posted messages on the GUI thread.
class MessageReceiver : public QObject
{
public:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kMessageEventType) return QObject::event(pEvent);
        auto* pMsg = static_cast<MessageEvent*>(pEvent);
        Deliver(pMsg->mhWnd, pMsg->mnMsg, pMsg->mwParam, pMsg->mlParam);
        return true;
    }
};

QObject* Receiver()
{
    // Made with the first posted message; it belongs to the toolkit
    // application so that it goes when the application goes.
    static QPointer<QObject> pReceiver;
    if (!pReceiver && QCoreApplication::instance()) {
        pReceiver = new MessageReceiver;
        pReceiver->setParent(QCoreApplication::instance());
    }
    return pReceiver;
}

} // namespace

namespace Sysdepen {

SysHookProc ChangeHook(SysHookProc pProc)
{
    SysHookProc pOld = gHook;
    gHook = pProc;
    return pOld;
}

SysHookProc GetHook()
{
    return gHook;
}

uint32_t GethWnd(const Window* pWindow)
{
    return pWindow ? pWindow->GethWnd() : 0;
}

Window* GetSVWindow(uint32_t hWnd)
{
    auto& tab = Table().windows;
    auto it = tab.find(hWnd);
    return it == tab.end() ? nullptr : it->second;
}

bool IsWindow(uint32_t hWnd)
{
    return GetSVWindow(hWnd) != nullptr;
}

uint32_t GetActiveWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    QWidget* pActive = QApplication::activeWindow();
    if (!pActive) return 0;
    for (const auto& [h, pWindow] : Table().windows)
        if (pWindow && pWindow->ImplGetFrame() == pActive) return h;
    return 0;
}

bool PostMessage(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam)
{
    if (!IsWindow(hWnd)) return false;
    QObject* pReceiver = Receiver();
    if (!pReceiver) return false;
    QCoreApplication::postEvent(pReceiver, new MessageEvent(hWnd, nMsg, wParam, lParam));
    return true;
}

int32_t SendMessage(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam)
{
    return Deliver(hWnd, nMsg, wParam, lParam);
}

uint32_t GetPendingMessageCount()
{
    return gPending.load();
}

uint32_t RegisterWindow(Window* pWindow)
{
    HandleTable& tab = Table();
    uint32_t h;
    do {
        h = tab.next++;
        if (tab.next == 0) // after four billion windows: start again above the reserved range
            tab.next = kFirstHandle;
    } while (tab.windows.count(h));
    tab.windows[h] = pWindow;
    return h;
}

void UnregisterWindow(uint32_t hWnd)
{
    Table().windows.erase(hWnd);
}

} // namespace Sysdepen

} // namespace SV
