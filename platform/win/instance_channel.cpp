/*
 * Lets a later process pass one window message to the first process of the same user and get a
 * number back. The first process takes an InstanceLock on a file, then listens on a local socket;
 * the lock must come first, because listening removes a leftover socket file. A sender packs its
 * message into 16 bytes, and the listener's side accepts, checks the peer's user, unpacks and
 * later answers with 4 bytes on the same connection. Each connection carries one message and one
 * reply. Waits for incoming data are measured against a deadline on the monotonic clock.
 */
#include "platform/win/instance_channel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace Win {

namespace {

bool PrivateFolder(const std::string& path)
{
    struct stat st;
    // lstat refuses a link even when it leads to a suitable folder. Mode 0700 passes; 0750 fails
    // on the group bits.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

int64_t NowMs()
{
    using namespace std::chrono;
    // The steady clock keeps deadlines right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the descriptor to become readable (or writable).
bool WaitFor(int fd, short events, int64_t deadline)
{
    for (;;) {
        // Worked out anew after each interruption, so signals cannot stretch the wait.
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        // Also true on a hang-up or error; the read that follows then reports it.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The deadline covers the whole buffer, so a peer sending byte by byte gains no extra time. A
// connection closed early counts as failure.
bool ReadAll(int fd, void* buffer, size_t size, int64_t deadline)
{
    char* p = static_cast<char*>(buffer);
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size)
{
    const char* p = static_cast<const char*>(buffer);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; otherwise SIGPIPE would by default
        // end the process.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The message in a fixed little-endian form of 16 bytes.
void Pack(const InstanceMessage& m, unsigned char out[16])
{
    // A negative lParam keeps its bits: -2 travels as FE FF FF FF, and the receiver's cast back to
    // int32_t gives -2 again.
    const uint32_t values[4] = {m.hWnd, m.message, m.wParam, static_cast<uint32_t>(m.lParam)};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<unsigned char>(values[i] >> (8 * b));
}

uint32_t Word(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && PrivateFolder(runtime)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    const std::string folder = base + "/vexa-runtime-" + std::to_string(geteuid());
    // An existing folder is accepted at this point, since the check below decides whether it may
    // be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    // Someone else's folder, or a link planted under our name, is never used.
    return PrivateFolder(folder) ? folder : std::string();
}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::Open(const std::string& path)
{
    // Gives up a lock already held by this object, so reopening leaks no descriptor.
    Release();
    // O_CLOEXEC matters for the lock itself: a program started by this process would otherwise
    // inherit the descriptor and keep the lock alive. O_NOFOLLOW makes the open fail on a link.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    error_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
}

bool InstanceLock::TryAcquire(const std::string& path)
{
    if (!Open(path)) return false;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    // Saved before Release, whose close may overwrite errno.
    error_ = errno;
    Release();
    return false;
}

bool InstanceLock::Acquire(const std::string& path, int timeoutMs)
{
    if (!Open(path)) return false;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        error_ = errno;
        // flock has no timeout, so the lock is tried every 10 ms. The deadline is checked after a
        // try, so even a timeout of 0 makes one attempt.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (NowMs() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Release();
    return false;
}

void InstanceLock::Release()
{
    if (fd_ >= 0) close(fd_); // closing the last descriptor drops the lock
    fd_ = -1;
}

int ListenInstanceSocket(const std::string& path)
{
    sockaddr_un address;
    if (!SocketAddress(path, address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Only the lock holder listens, so a socket file left here is stale;
    // anything that is not a socket of ours is left alone and fails the bind.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
        unlink(path.c_str());
    // Makes bind create the socket file closed to other users from the start. The umask belongs to
    // the whole process and is put back straight after.
    const mode_t old = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(old);
    if (!bound || chmod(path.c_str(), 0700) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int AcceptInstanceMessage(int listenFd, InstanceMessage& message, int timeoutMs)
{
    // On a descriptor from ListenInstanceSocket this returns at once when nobody is waiting;
    // timeoutMs limits only the reading of the message.
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char buffer[16];
    if (!SameUser(fd) || !ReadAll(fd, buffer, sizeof buffer, NowMs() + timeoutMs)) {
        close(fd);
        return -1;
    }
    // Filled in only after all 16 bytes have arrived, so a failed call leaves the caller's message
    // unchanged.
    message.hWnd = Word(buffer);
    message.message = Word(buffer + 4);
    message.wParam = Word(buffer + 8);
    message.lParam = static_cast<int32_t>(Word(buffer + 12));
    return fd;
}

bool ReplyInstanceMessage(int connection, int32_t result)
{
    unsigned char buffer[4];
    for (int b = 0; b < 4; ++b)
        buffer[b] = static_cast<unsigned char>(static_cast<uint32_t>(result) >> (8 * b));
    const bool ok = WriteAll(connection, buffer, sizeof buffer);
    // Closed even when the write failed; the caller must not use or close the descriptor again.
    close(connection);
    return ok;
}

void CloseInstanceSocket(int listenFd, const std::string& path)
{
    if (listenFd < 0) return;
    close(listenFd);
    // Removed by name, so the instance lock must still be held here: once it is released, another
    // process may be listening at this path and would lose its socket file.
    if (!path.empty()) unlink(path.c_str());
}

bool SendInstanceMessage(const std::string& path, const InstanceMessage& message, int32_t& result,
                         int timeoutMs)
{
    sockaddr_un address;
    if (!SocketAddress(path, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The listener's user is checked before anything is written, so the message does not reach a
    // socket set up by another user.
    bool ok =
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SameUser(fd);
    unsigned char buffer[16];
    Pack(message, buffer);
    ok = ok && WriteAll(fd, buffer, sizeof buffer);
    unsigned char reply[4];
    // The time starts once the message has been written; connecting and sending are not counted.
    ok = ok && ReadAll(fd, reply, sizeof reply, NowMs() + timeoutMs);
    // result keeps its old value on failure.
    if (ok) result = static_cast<int32_t>(Word(reply));
    close(fd);
    return ok;
}

} // namespace Win
