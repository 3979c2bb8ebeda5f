#include "platform/win/share_lock.h"

#include "platform/win/file.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Win::ShareLock {

namespace {

// Far beyond any real file: real data never reaches these offsets, and
// locks there do not interfere with record locks on file contents.
constexpr off_t kMarkerBase = 0x7FFFFFFFFFFFFF00LL;
constexpr int kMarkerCount = 5;

// Nobody takes exclusive locks on the markers, so taking a shared one never
// meets a conflict: a failure means the descriptor or the file system
// cannot lock (a write-only descriptor, a file system without these locks).
bool Lock(int fd, int marker, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + marker;
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool Held(int fd, int marker)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + marker;
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return fl.l_type != F_UNLCK;
}

void Release(int fd, unsigned markers)
{
    for (int m = 0; m < kMarkerCount; ++m)
        if (markers & (1u << m)) Lock(fd, m, F_UNLCK);
}

} // namespace

bool HeldByOthers(int fd, unsigned markers)
{
    for (int m = 0; m < kMarkerCount; ++m)
        if ((markers & (1u << m)) && Held(fd, m)) return true;
    return false;
}

bool Acquire(int fd, DWORD access, DWORD share)
{
    unsigned own = 0;
    unsigned conflicts = 0;
    if (access & GENERIC_READ) {
        own |= HAS_READ;
        conflicts |= DENIES_READ;
    }
    if (access & GENERIC_WRITE) {
        own |= HAS_WRITE;
        conflicts |= DENIES_WRITE;
    }
    if (!(share & FILE_SHARE_READ)) {
        own |= DENIES_READ;
        conflicts |= HAS_READ;
    }
    if (!(share & FILE_SHARE_WRITE)) {
        own |= DENIES_WRITE;
        conflicts |= HAS_WRITE;
    }
    if (!(share & FILE_SHARE_DELETE)) own |= DENIES_DELETE;

    // Take our markers first, then test: of two openers racing, the later
    // tester always sees the earlier one's markers. When both see each
    // other, both back off; a holder that stays is a real conflict.
    for (int attempt = 0;; ++attempt) {
        unsigned taken = 0;
        for (int m = 0; m < kMarkerCount; ++m) {
            if (!(own & (1u << m))) continue;
            if (!Lock(fd, m, F_RDLCK)) {
                // Our markers cannot be held here; still respect the others'.
                Release(fd, taken);
                return !HeldByOthers(fd, conflicts);
            }
            taken |= 1u << m;
        }
        if (!HeldByOthers(fd, conflicts)) return true;
        Release(fd, taken);
        if (HeldByOthers(fd, conflicts) || attempt >= 8) return false;
        thread_local std::minstd_rand jitter(static_cast<unsigned>(getpid()));
        std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 2000));
    }
}

bool PathHeldByOthers(const std::string& systemPath, unsigned markers)
{
    int fd;
    do
        fd = open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    const bool held = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldByOthers(fd, markers);
    close(fd);
    return held;
}

} // namespace Win::ShareLock
