/*
 * Maps the Win32 file calls onto POSIX descriptors, so that a HANDLE here is the descriptor number
 * itself. CreateFileA opens the file, takes its share lock and registers the descriptor with the
 * access the caller asked for. The calls that take a handle check it against that registry before
 * they touch the descriptor, and CloseHandle removes the entry. Failures are reported the Win32
 * way, by a return value plus the last error. The time functions at the end convert between Unix
 * seconds, 100-ns FILETIME ticks and calendar fields.
 */
#include "platform/win/file.h"

#include "platform/win/kill_point.h"
#include "platform/win/open_retry.h"

#include "platform/win/file_handles.h"
#include "platform/win/path.h"
#include "platform/win/share_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Win {

namespace {

// 100-ns units from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// Sets the last error itself, so callers only return their own failure value. A needed of 0
// accepts any registered handle, whatever its access.
bool CheckHandle(HANDLE file, DWORD needed)
{
    DWORD access = 0;
    if (!FileHandles::Lookup(file, &access)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if ((access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// A FILETIME with its top bit set comes out negative, which FileTimeToSystemTime relies on to
// refuse it.
int64_t Ticks(const FILETIME& t)
{
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return t;
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 tick divided by
// 10,000,000 gives -1, not 0. Times before 1970 thus land in the second that contains them.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b) != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

// Works in a fixed order: creation mode to flags, open, file type check, share lock, truncation,
// registration. Each failure after the open closes the descriptor, so nothing stays open without a
// registered handle.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* /*security*/, DWORD creation,
                   DWORD /*flags*/, HANDLE /*templateFile*/)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = SystemPath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool truncate = false;
    bool mayCreate = false;
    bool mustCreate = false;
    switch (creation) {
    case CREATE_NEW:
        mustCreate = true;
        break;
    case CREATE_ALWAYS:
        mayCreate = truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        mayCreate = true;
        break;
    case TRUNCATE_EXISTING:
        // Only this mode insists on GENERIC_WRITE. CREATE_ALWAYS without it still opens for
        // writing, because truncate alone makes write true.
        if (!(access & GENERIC_WRITE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    // Writers open read-write where they may, because the share markers are
    // read locks; reads through a handle without GENERIC_READ still fail.
    const bool write = (access & GENERIC_WRITE) || truncate;
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int base = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    bool created = false;
    auto openWith = [&](int extra) {
        if (write) {
            fd = OpenRetry(path, base | O_RDWR | extra);
            // A file that may be written but not read gets a second try as write-only, but not if
            // the caller asked to read as well.
            if (fd < 0 && errno == EACCES && (access & GENERIC_READ) == 0)
                fd = OpenRetry(path, base | O_WRONLY | extra);
        } else {
            fd = OpenRetry(path, base | O_RDONLY | extra);
        }
    };
    if (mustCreate) {
        // O_EXCL makes success proof that this call made the file; created then decides on
        // truncation and on ERROR_ALREADY_EXISTS.
        openWith(O_CREAT | O_EXCL);
        created = fd >= 0;
    } else {
        // Existing files are tried first without O_CREAT, since a plain O_CREAT would not tell
        // whether the file was new.
        openWith(0);
        if (fd < 0 && errno == ENOENT && mayCreate) {
            openWith(O_CREAT | O_EXCL);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) // appeared meanwhile
                openWith(0);
        }
    }
    if (fd < 0) {
        if (errno == ENOENT)
            SetLastError(NotFoundError(path));
        else
            FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // POSIX lets a directory be opened read-only, so it is turned away here as EISDIR. The error
    // is kept in a variable because close may change errno.
    const int statErr = fstat(fd, &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0);
    if (statErr != 0) {
        close(fd);
        FailWithErrno(statErr);
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking mode was wanted for the open alone; later reads and writes should wait for data
    // instead of failing with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    if (!ShareLock::Acquire(fd, access, share)) {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // Truncate only now: an open refused for sharing must not empty the file.
    if (truncate && !created && st.st_size != 0) {
        int r;
        do
            r = ftruncate(fd, 0);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int err = errno;
            close(fd);
            FailWithErrno(err);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Records the requested access, not the open mode: a handle with only GENERIC_WRITE may sit on
    // an O_RDWR descriptor, yet ReadFile refuses it.
    FileHandles::Register(fd, access);
    // As on Windows: success, but tell that the file was already there.
    SetLastError((creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) && !created
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return fd;
}

// Repeats short reads until count bytes are in or the file ends. The end is no error: asking for
// 100 bytes with 30 left returns 1 and sets read to 30.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped)
{
    if (read) *read = 0;
    if (overlapped || (!buffer && count)) return FailWith(ERROR_INVALID_PARAMETER);
    if (!CheckHandle(file, GENERIC_READ)) return 0;
    auto* p = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::read(file, p + done, count - done);
        if (n < 0) {
            // A signal arrived before any byte was moved; done is unchanged, so the same piece is
            // asked for again.
            if (errno == EINTR) continue;
            if (read) *read = done;
            return FailWithErrno();
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return 1;
}

// Loops over partial writes, so success means that all count bytes were accepted. After a failure,
// written tells how many went out before it.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped)
{
    if (written) *written = 0;
    if (overlapped || (!buffer && count)) return FailWith(ERROR_INVALID_PARAMETER);
    if (!CheckHandle(file, GENERIC_WRITE)) return 0;
    const auto* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    // Asked once per call and before the first byte, so a refusal here leaves the file untouched.
    if (!KillPoint::Reached()) return FailWithErrno();
    while (done < count) {
        const ssize_t n = ::write(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (written) *written = done;
            return FailWithErrno();
        }
        if (n == 0) { // nothing written and no error: treat as a full disk
            if (written) *written = done;
            return FailWith(ERROR_DISK_FULL);
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return 1;
}

// Computes the absolute target first and moves once with SEEK_SET, so a refused request leaves the
// position where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    if (!CheckHandle(file, 0)) return INVALID_SET_FILE_POINTER;
    // Alone, distance is a signed 32-bit offset. With distanceHigh it is the unsigned low half of
    // a 64-bit one: high -1 and low -10 (0xFFFFFFF6) combine to -10, high 1 and low 0 to
    // 4,294,967,296.
    int64_t offset = distance;
    if (distanceHigh)
        offset = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
            static_cast<uint32_t>(distance));
    int64_t origin = 0;
    if (method == FILE_CURRENT) {
        const off_t cur = lseek(file, 0, SEEK_CUR);
        if (cur < 0) {
            FailWithErrno();
            return INVALID_SET_FILE_POINTER;
        }
        origin = cur;
    } else if (method == FILE_END) {
        struct stat st;
        if (fstat(file, &st) != 0) {
            FailWithErrno();
            return INVALID_SET_FILE_POINTER;
        }
        origin = st.st_size;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Tested before the addition, because signed overflow is undefined. Origin is not negative, so
    // only a positive offset can overflow.
    if ((offset > 0 && origin > INT64_MAX - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t target = origin + offset;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without distanceHigh the caller could not be told the upper half of such a position.
    if (!distanceHigh && target > 0xFFFFFFFFLL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file, static_cast<off_t>(target), SEEK_SET) < 0) {
        FailWithErrno();
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    SetLastError(ERROR_SUCCESS); // a position of 0xFFFFFFFF is no failure
    return static_cast<DWORD>(static_cast<uint64_t>(target) & 0xFFFFFFFFu);
}

// A file of 5,368,709,120 bytes gives high 1 and low 1,073,741,824. The low half may equal
// INVALID_FILE_SIZE, and then only the cleared last error marks success.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    if (!CheckHandle(file, 0)) return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(file, &st) != 0) {
        FailWithErrno();
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD GetFileType(HANDLE file)
{
    if (!CheckHandle(file, 0)) return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (fstat(file, &st) != 0) {
        FailWithErrno();
        return FILE_TYPE_UNKNOWN;
    }
    // Cleared so that FILE_TYPE_UNKNOWN for, say, a block device can be told from a failed call.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// Null outputs are skipped. The creation time is filled from st_ctim, which Linux moves whenever
// the inode changes, for example on a chmod.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    if (!CheckHandle(file, 0)) return 0;
    struct stat st;
    if (fstat(file, &st) != 0) return FailWithErrno();
    if (creation)
        *creation = FileTimeFromUnix(st.st_ctim.tv_sec, static_cast<int32_t>(st.st_ctim.tv_nsec));
    if (lastAccess)
        *lastAccess = FileTimeFromUnix(st.st_atim.tv_sec, static_cast<int32_t>(st.st_atim.tv_nsec));
    if (lastWrite)
        *lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<int32_t>(st.st_mtim.tv_nsec));
    return 1;
}

BOOL FlushFileBuffers(HANDLE file)
{
    if (!CheckHandle(file, 0)) return 0;
    int r;
    if (!KillPoint::Reached()) return FailWithErrno();
    do
        r = fsync(file);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 1 : FailWithErrno();
}

// Unregisters before closing: once close frees the number, another thread's open may register the
// same one, and a later Unregister would remove that new entry.
BOOL CloseHandle(HANDLE file)
{
    if (!FileHandles::Unregister(file)) return FailWith(ERROR_INVALID_HANDLE);
    // The descriptor is gone after close even when it reports EINTR; do not
    // retry, another thread may already have reused the number.
    if (close(file) != 0 && errno != EINTR) return FailWithErrno();
    return 1;
}

// Drops what is below 100 ns: 1 second and 250 ns give 116,444,736,010,000,002 ticks.
FILETIME FileTimeFromUnix(int64_t seconds, int32_t nanoseconds)
{
    return FromTicks(seconds * kTicksPerSecond + nanoseconds / 100 + kEpochDelta);
}

int64_t UnixFromFileTime(const FILETIME& time)
{
    return FloorDiv(Ticks(time) - kEpochDelta, kTicksPerSecond);
}

// Uses the zone offset in force at the given time, daylight saving included, not today's. One hour
// east adds 36,000,000,000 ticks, and the fraction of a second is kept.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local) return FailWith(ERROR_INVALID_PARAMETER);
    const time_t seconds = static_cast<time_t>(UnixFromFileTime(*utc));
    struct tm tm;
    if (!localtime_r(&seconds, &tm)) return FailWith(ERROR_INVALID_PARAMETER);
    *local = FromTicks(Ticks(*utc) + static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond);
    return 1;
}

// Splits the time without any zone shift; for local fields, pass it through
// FileTimeToLocalFileTime first.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* fields)
{
    if (!time || !fields) return FailWith(ERROR_INVALID_PARAMETER);
    const int64_t ticks = Ticks(*time);
    if (ticks < 0) return FailWith(ERROR_INVALID_PARAMETER);
    const time_t seconds = static_cast<time_t>(UnixFromFileTime(*time));
    struct tm tm;
    if (!gmtime_r(&seconds, &tm) || tm.tm_year + 1900 > 30827)
        return FailWith(ERROR_INVALID_PARAMETER);
    fields->wYear = static_cast<WORD>(tm.tm_year + 1900);
    fields->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    fields->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    fields->wDay = static_cast<WORD>(tm.tm_mday);
    fields->wHour = static_cast<WORD>(tm.tm_hour);
    fields->wMinute = static_cast<WORD>(tm.tm_min);
    fields->wSecond = static_cast<WORD>(tm.tm_sec);
    // Ticks is not negative here, so the remainder is the fraction of the second: 12,345,678 ticks
    // leave 2,345,678, which is 234 ms.
    fields->wMilliseconds = static_cast<WORD>((ticks % kTicksPerSecond) / 10000);
    return 1;
}

} // namespace Win
