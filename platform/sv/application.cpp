#include "platform/sv/application.h"

#include "platform/sv/font.h"
#include "platform/sv/international.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/sysdepen.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>

#include <unistd.h>

#include <climits>
#include <vector>

namespace SV {

namespace {

Application* gpApp = nullptr;

// Work per Reschedule and length of an AnyInput slice.
constexpr int kRescheduleMs = 50;
constexpr qint64 kAnyInputSliceMs = 100;

const QEvent::Type kUserEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class UserEventEvent : public QEvent
{
public:
    UserEventEvent(uint32_t nEvent, void* pData)
        : QEvent(kUserEventType), mnEvent(nEvent), mpData(pData)
    {
    }
    uint32_t mnEvent;
    void* mpData;
};

class UserEventReceiver : public QObject
{
public:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kUserEventType) return QObject::event(pEvent);
        auto* p = static_cast<UserEventEvent*>(pEvent);
        if (gpApp) gpApp->UserEvent(p->mnEvent, p->mpData);
        return true;
    }
};

std::string ReadOwnFileName()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

struct ApplicationData
{
    std::string aAppName;
    WorkWindow* pAppWindow = nullptr;
    std::vector<QEventLoop*> aLoops; // running Execute loops, innermost last
    bool bQuitting = false;
    int nWait = 0;
    uint16_t nHelpMode = 0;
    bool bInSlice = false;
    QElapsedTimer aSlice;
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
    if (gpApp == this) gpApp = nullptr;
    delete mpData->pUserEvents.data();
}

ApplicationData& Application::ImplData()
{
    // Without an application object the operations work on defaults.
    static ApplicationData aDefaults;
    return gpApp ? *gpApp->mpData : aDefaults;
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
    mpData->bQuitting = false;
    QEventLoop aLoop;
    mpData->aLoops.push_back(&aLoop);
    aLoop.exec();
    mpData->aLoops.pop_back();
}

void Application::Quit()
{
    mpData->bQuitting = true;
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
        if (aTime.elapsed() >= kRescheduleMs) break;
    }
    return !ImplData().bQuitting;
}

bool Application::AnyInput(uint16_t nMask)
{
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !pDispatcher || !(nMask & INPUT_ANY)) return false;
    if (!ImplData().bInSlice) {
        ImplData().bInSlice = true;
        ImplData().aSlice.start();
    } else if (ImplData().aSlice.elapsed() >= kAnyInputSliceMs) {
        ImplData().bInSlice = false;
        return false;
    }
    bool bFound = (nMask & INPUT_OTHER) && Sysdepen::GetPendingMessageCount() > 0;
    if (!bFound) {
        QEventLoop::ProcessEventsFlags nFlags = QEventLoop::AllEvents;
        if (!(nMask & (INPUT_MOUSE | INPUT_KEYBOARD))) nFlags |= QEventLoop::ExcludeUserInputEvents;
        bFound = pDispatcher->processEvents(nFlags);
    }
    if (!bFound) ImplData().bInSlice = false;
    return bFound;
}

void Application::Wait(bool bWait)
{
    if (bWait) {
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

String Application::GetAppFileName()
{
    // The path as the operating system gives it (UTF-8) in the layer's
    // 8-bit character set.
    return String::FromQString(QString::fromUtf8(ReadOwnFileName().c_str()));
}

void Application::SetAppWindow(WorkWindow* pWindow)
{
    mpData->pAppWindow = pWindow;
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

} // namespace SV
