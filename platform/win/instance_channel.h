#pragma once
// What a program needs to run once per user and desktop session: the
// session's private runtime folder, a lock that decides which process came
// first (it dies with its process, unlike a shared memory block), and a
// local socket over which a later process sends a window message to the
// first one and waits for its result, as SendMessage does.

#include "platform/win/win_types.h"

#include <cstdint>
#include <string>

namespace Win {

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of the user
// with no rights for others; otherwise a folder of the user's own with
// mode 0700 below the temporary folder, made when missing. Empty when no
// such folder can be had.
std::string RuntimeFolder();

// An exclusive lock on a file (flock): held until Release or destruction,
// or until the process ends.
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false when another process holds it
    // or the file cannot be made.
    bool TryAcquire(const std::string& path);
    // Waits at most timeoutMs for the lock.
    bool Acquire(const std::string& path, int timeoutMs);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    // Why the last TryAcquire or Acquire failed: EWOULDBLOCK when another
    // process holds the lock, else the errno of making its file.
    int GetError() const { return error_; }

private:
    bool Open(const std::string& path);
    int fd_ = -1;
    int error_ = 0;
};

// One window message as it travels between processes.
struct InstanceMessage
{
    uint32_t hWnd = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// Listens on a local socket at path (mode 0700; a stale socket file of the
// user is replaced). Returns the descriptor or -1.
int ListenInstanceSocket(const std::string& path);
// Accepts one waiting connection of a process of the same user (others are
// refused and closed) and reads its message within timeoutMs. Returns the
// connection (to answer with ReplyInstanceMessage) or -1.
int AcceptInstanceMessage(int listenFd, InstanceMessage& message, int timeoutMs);
// Writes the result and closes the connection.
bool ReplyInstanceMessage(int connection, int32_t result);
// Closes the listening socket and removes its file.
void CloseInstanceSocket(int listenFd, const std::string& path);

// Connects to the socket at path, sends the message and waits at most
// timeoutMs for the result. False when nobody listens, the peer is not
// the user's or no answer came in time.
bool SendInstanceMessage(const std::string& path, const InstanceMessage& message, int32_t& result,
                         int timeoutMs);

} // namespace Win
