#include "platform/sv/instance_server.h"

#include "platform/sv/application.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/window.h"
#include "platform/win/instance_channel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <utility>

namespace SV {

struct InstanceServerData
{
    int nFd = -1;
    std::string aPath;
    std::unique_ptr<QSocketNotifier> pNotifier;
    // Messages read but not yet delivered: window messages wait until a
    // message hook is installed (the program is still starting).
    std::deque<std::pair<int, Win::InstanceMessage>> aPending;
    QTimer aRetry;
    bool bInHandler = false;
};

InstanceServer::InstanceServer() : mpData(std::make_unique<InstanceServerData>())
{
    mpData->aRetry.setSingleShot(true);
    mpData->aRetry.setInterval(50);
    QObject::connect(&mpData->aRetry, &QTimer::timeout, [this] { ImplHandle(); });
}

InstanceServer::~InstanceServer()
{
    Stop();
}

bool InstanceServer::Start(const std::string& rPath)
{
    Stop();
    const int fd = Win::ListenInstanceSocket(rPath);
    if (fd < 0) return false;
    mpData->nFd = fd;
    mpData->aPath = rPath;
    mpData->pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(mpData->pNotifier.get(), &QSocketNotifier::activated,
                     [this](QSocketDescriptor, QSocketNotifier::Type) { ImplHandle(); });
    return true;
}

void InstanceServer::Stop()
{
    // From inside its own signal the notifier may only be deleted later.
    if (mpData->bInHandler && mpData->pNotifier) mpData->pNotifier.release()->deleteLater();
    mpData->pNotifier.reset();
    mpData->aRetry.stop();
    for (auto& rEntry : mpData->aPending)
        Win::ReplyInstanceMessage(rEntry.first, 0);
    mpData->aPending.clear();
    Win::CloseInstanceSocket(mpData->nFd, mpData->aPath);
    mpData->nFd = -1;
    mpData->aPath.clear();
}

bool InstanceServer::IsListening() const
{
    return mpData->nFd >= 0;
}

void InstanceServer::ImplHandle()
{
    // A hook may run a modal dialog; further senders wait in the backlog
    // until this message has its answer.
    if (mpData->bInHandler || mpData->nFd < 0) return;
    mpData->bInHandler = true;
    if (mpData->pNotifier) mpData->pNotifier->setEnabled(false);
    Win::InstanceMessage aMsg;
    const int nConn = Win::AcceptInstanceMessage(mpData->nFd, aMsg, 2000);
    if (nConn >= 0) mpData->aPending.emplace_back(nConn, aMsg);
    while (!mpData->aPending.empty()) {
        const auto [nPendingConn, aPendingMsg] = mpData->aPending.front();
        const bool bRestore = aPendingMsg.message == INSTANCE_MSG_RESTORE &&
                              aPendingMsg.wParam == INSTANCE_RESTORE_PARAM;
        const bool bMainWindow = aPendingMsg.message == INSTANCE_MSG_MAIN_WINDOW;
        if (!bRestore && !bMainWindow && !Sysdepen::GetHook()) {
            mpData->aRetry.start();
            break;
        }
        mpData->aPending.pop_front();
        int32_t nResult = 0;
        if (bMainWindow) {
            nResult = int32_t(Sysdepen::GethWnd(Application::GetAppWindow()));
        } else if (bRestore) {
            if (auto* pWin = dynamic_cast<WorkWindow*>(Sysdepen::GetSVWindow(aPendingMsg.hWnd))) {
                if (!pWin->IsMaximized()) pWin->Restore();
                pWin->ToTop();
                nResult = 1;
            }
        } else {
            nResult = Sysdepen::SendMessage(aPendingMsg.hWnd, aPendingMsg.message,
                                            aPendingMsg.wParam, aPendingMsg.lParam);
        }
        Win::ReplyInstanceMessage(nPendingConn, nResult);
        if (mpData->nFd < 0) break; // stopped by the hook (the program ending)
    }
    // The server may have been stopped by the hook (the program ending).
    if (mpData->pNotifier) mpData->pNotifier->setEnabled(true);
    mpData->bInHandler = false;
}

} // namespace SV
