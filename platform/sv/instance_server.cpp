#include "platform/sv/instance_server.h"

#include "platform/sv/sysdepen.h"
#include "platform/sv/window.h"
#include "platform/win/instance_channel.h"

#include <QSocketNotifier>

namespace SV {

struct InstanceServerData
{
    int nFd = -1;
    std::string aPath;
    std::unique_ptr<QSocketNotifier> pNotifier;
    bool bInHandler = false;
};

InstanceServer::InstanceServer() : mpData(std::make_unique<InstanceServerData>()) {}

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
    if (mpData->bInHandler) return;
    mpData->bInHandler = true;
    mpData->pNotifier->setEnabled(false);
    Win::InstanceMessage aMsg;
    const int nConn = Win::AcceptInstanceMessage(mpData->nFd, aMsg, 2000);
    if (nConn >= 0) {
        int32_t nResult = 0;
        if (aMsg.message == INSTANCE_MSG_RESTORE && aMsg.wParam == INSTANCE_RESTORE_PARAM) {
            if (auto* pWin = dynamic_cast<WorkWindow*>(Sysdepen::GetSVWindow(aMsg.hWnd))) {
                if (!pWin->IsMaximized()) pWin->Restore();
                pWin->ToTop();
                nResult = 1;
            }
        } else {
            nResult = Sysdepen::SendMessage(aMsg.hWnd, aMsg.message, aMsg.wParam, aMsg.lParam);
        }
        Win::ReplyInstanceMessage(nConn, nResult);
    }
    // The server may have been stopped by the hook (the program ending).
    if (mpData->pNotifier) mpData->pNotifier->setEnabled(true);
    mpData->bInHandler = false;
}

} // namespace SV
