#pragma once
// The receiving end of the messages that later starts of the program send
// to the running one over the per-user local socket
// (platform/win/instance_channel.h). Each message is delivered from the
// event loop: the restore request brings the window forward (restored
// unless it is maximised), any other message goes to the message hook
// through Sysdepen::SendMessage (the main-window question is answered at
// once). The sender gets the hook's result after
// the hook ran, as with SendMessage.

#include <cstdint>
#include <memory>
#include <string>

namespace SV {

// The request to restore a window unless it is maximised and bring it to
// the top (WM_SYSCOMMAND with SC_RESTORE).
constexpr uint32_t INSTANCE_MSG_RESTORE = 0x0112;
constexpr uint32_t INSTANCE_RESTORE_PARAM = 0xF120;

// The question for the handle of the application's main window (0 while
// there is none), answered without a window of the message's: a later start
// asks it when the single-instance block that names the window is gone.
constexpr uint32_t INSTANCE_MSG_MAIN_WINDOW = 0xBFFF;

struct InstanceServerData;

class InstanceServer
{
public:
    InstanceServer();
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Listens at path; false when the socket cannot be made.
    bool Start(const std::string& rPath);
    void Stop();
    bool IsListening() const;

private:
    void ImplHandle();
    std::unique_ptr<InstanceServerData> mpData;
};

} // namespace SV
