/*
 * Carries out Win32 file operations by name with POSIX calls. Each operation turns the name into a
 * system path, and those that remove, move or overwrite a file test the share locks before they
 * change it. Copied data goes to a temporary file beside its destination, is flushed there, and
 * takes the final name by a rename or link, so a broken-off copy does not show under that name.
 * Helpers report through errno, so callers save it before any clean-up call can overwrite it.
 */
#include "platform/win/file_ops.h"

#include "platform/win/file.h"
#include "platform/win/kill_point.h"
#include "platform/win/open_retry.h"
#include "platform/win/path.h"
#include "platform/win/share_lock.h"
#include "platform/win/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Win {

namespace {

// The changing system calls, each behind a kill point (crash tests).
int Unlink(const char* path)
{
    // When the kill point answers false the step fails without touching the disk, and the caller
    // takes its ordinary error path.
    if (!KillPoint::Reached()) return -1;
    return unlink(path);
}

int Rename(const char* from, const char* to)
{
    if (!KillPoint::Reached()) return -1;
    return rename(from, to);
}

int Link(const char* from, const char* to)
{
    if (!KillPoint::Reached()) return -1;
    return link(from, to);
}

bool Exists(const std::string& path, struct stat* st = nullptr)
{
    struct stat local;
    // lstat looks at a symbolic link itself, so a dangling link counts as existing. On false,
    // errno holds the reason, which callers hand to FailMissing.
    return lstat(path.c_str(), st ? st : &local) == 0;
}

// ENOENT means a missing file when its folder exists, else a missing path.
BOOL FailMissing(const std::string& path, int err)
{
    return err == ENOENT ? FailWith(NotFoundError(path)) : FailWithErrno(err);
}

bool SyncFd(int fd)
{
    int r;
    // The kill point stands outside the loop, so an interrupted fsync that is retried still counts
    // as one step.
    if (!KillPoint::Reached()) return false;
    do
        r = fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// A rename or link is only sure to survive a power loss once the folder holding the name is
// flushed. The result is dropped because the change is already in place by then.
void SyncFolder(const std::string& path)
{
    const int fd = OpenRetry(FolderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        SyncFd(fd);
        close(fd);
    }
}

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        // Checked before each write, so a test can stop between two pieces of one file.
        if (!KillPoint::Reached()) return false;
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that accepts nothing would repeat forever; it is reported as a full disk
        // instead.
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A new, empty temporary file of mode 0600 beside target (same folder, so a
// rename is atomic); returns its descriptor and name, -1 with errno set on
// failure.
int MakeTempBeside(const std::string& target, std::string* tempPath)
{
    return CreateTempFileIn(FolderOf(target), tempPath);
}

// Copies the data of an open file to a new temporary file beside target,
// with the given permission bits and times, flushed. True with *tempPath
// set, or false with errno set and nothing left behind.
bool CopyToTempBeside(int sourceFd, const struct stat& sourceStat, const std::string& target,
                      std::string* tempPath)
{
    // Reading starts at the descriptor's current position, so sourceFd must be freshly opened for
    // the copy to be whole.
    const int out = MakeTempBeside(target, tempPath);
    if (out < 0) return false;
    std::vector<char> buffer(256 * 1024);
    bool ok = true;
    for (;;) {
        const ssize_t n = read(sourceFd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // The file stays at 0600 until its data is complete. The mask drops the set-id and sticky
        // bits: 04755 & 0777 gives 0755. Times are set after the last write, which would change
        // them, and before the flush.
        fchmod(out, sourceStat.st_mode & 0777);
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        futimens(out, times);
        ok = SyncFd(out);
    }
    const int err = errno;
    if (close(out) != 0 && ok && errno != EINTR) ok = false;
    if (!ok) {
        Unlink(tempPath->c_str());
        errno = err ? err : EIO;
    }
    return ok;
}

// Renames without ever replacing an existing target: EEXIST when it exists.
int RenameNoReplace(const std::string& from, const std::string& to, bool isFolder)
{
    if (!KillPoint::Reached()) return -1;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These three errors can mean that the flag is not supported here; with any other error,
    // EEXIST included, the move has failed and the fallbacks below are not tried.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // File systems without the flag: a link fails on an existing target.
    if (!isFolder) {
        // Between the two calls the file has both names, so stopping there loses nothing. A link
        // failure other than EEXIST, as on a file system without hard links, falls through to the
        // check and rename below, which also serve folders, since those cannot be linked.
        if (Link(from.c_str(), to.c_str()) == 0) return Unlink(from.c_str());
        if (errno == EEXIST) return -1;
    }
    if (Exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return Rename(from.c_str(), to.c_str());
}

bool WriteProtected(const std::string& path)
{
    // AT_EACCESS asks with the effective ids, as a real open would. Only EACCES counts: a missing
    // file gives ENOENT and is not called protected. For an ordinary owner a 0400 file is
    // protected, while root normally passes the test.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

} // namespace

BOOL DeleteFileA(const char* name)
{
    if (!name) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = SystemPath(name);
    struct stat st;
    if (!Exists(path, &st)) return FailMissing(path, errno);
    if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    // A symbolic link is neither a folder nor a regular file here, so it skips both tests and
    // Unlink removes the link, not what it points to.
    if (S_ISREG(st.st_mode)) {
        if (ShareLock::PathHeldByOthers(path, ShareLock::DENIES_DELETE))
            return FailWith(ERROR_SHARING_VIOLATION);
        // A read-only file is protected against deletion, as on Windows.
        if (WriteProtected(path)) return FailWith(ERROR_ACCESS_DENIED);
    }
    if (Unlink(path.c_str()) != 0) return FailMissing(path, errno);
    return 1;
}

BOOL MoveFileA(const char* existing, const char* newName)
{
    if (!existing || !newName) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string from = SystemPath(existing);
    const std::string to = SystemPath(newName);
    struct stat st;
    if (!Exists(from, &st)) return FailMissing(from, errno);
    const bool isFolder = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode) && ShareLock::PathHeldByOthers(from, ShareLock::DENIES_DELETE))
        return FailWith(ERROR_SHARING_VIOLATION);
    if (RenameNoReplace(from, to, isFolder) == 0) return 1;
    if (errno == EEXIST || errno == ENOTEMPTY) return FailWith(ERROR_ALREADY_EXISTS);
    // Only regular files are copied across file systems; a folder ends here with the error for
    // EXDEV. The source was found above, so a missing path is judged by the target's name.
    if (errno != EXDEV || !S_ISREG(st.st_mode)) return FailMissing(to, errno);

    // Another file system: copy beside the target, put it in place without
    // replacing anything, then remove the original.
    const int in = OpenRetry(from, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return FailWithErrno();
    std::string temp;
    const bool copied = CopyToTempBeside(in, st, to, &temp);
    const int copyErr = errno;
    close(in);
    if (!copied) return FailMissing(to, copyErr);
    // The target may have appeared while the copy ran, so the no-replace rule is applied again at
    // the moment the name is taken.
    if (RenameNoReplace(temp, to, false) != 0) {
        const int err = errno;
        Unlink(temp.c_str());
        return err == EEXIST ? FailWith(ERROR_ALREADY_EXISTS) : FailWithErrno(err);
    }
    // The new name is flushed before the original goes, so a crash between the two steps leaves at
    // least one full copy. If the removal fails, the call fails with both files present.
    SyncFolder(to);
    if (Unlink(from.c_str()) != 0) return FailWithErrno();
    return 1;
}

BOOL CopyFileA(const char* source, const char* target, BOOL failIfExists)
{
    if (!source || !target) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string from = SystemPath(source);
    const std::string to = SystemPath(target);
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the S_ISREG
    // test then refuses it, and the flag is cleared for regular files.
    const int in = OpenRetry(from, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) return FailMissing(from, errno);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return FailWith(ERROR_ACCESS_DENIED);
    }
    fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
    // Read as a sharing opener would, so that a holder that denies reading
    // refuses the copy and nobody may deny reading while it runs.
    if (!ShareLock::Acquire(in, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        close(in);
        return FailWith(ERROR_SHARING_VIOLATION);
    }
    struct stat targetStat;
    if (Exists(to, &targetStat)) {
        // The first reason that applies decides: an existing target under failIfExists gives
        // ERROR_FILE_EXISTS even if it is also read-only or held open. Any marker of another
        // opener refuses the copy, as the whole file is to be replaced.
        DWORD refusal = ERROR_SUCCESS;
        if (failIfExists)
            refusal = ERROR_FILE_EXISTS;
        else if (S_ISDIR(targetStat.st_mode) || WriteProtected(to))
            refusal = ERROR_ACCESS_DENIED;
        else if (ShareLock::PathHeldByOthers(to, ShareLock::ANY))
            refusal = ERROR_SHARING_VIOLATION;
        if (refusal != ERROR_SUCCESS) {
            close(in);
            return FailWith(refusal);
        }
    }
    std::string temp;
    const bool copied = CopyToTempBeside(in, st, to, &temp);
    const int copyErr = errno;
    // Closing also drops the share lock, which has to last until all the data has been read.
    close(in);
    if (!copied) return FailMissing(to, copyErr);
    // The earlier look at the target can be out of date by now, so failIfExists is enforced once
    // more by the rename itself.
    const int r =
        failIfExists ? RenameNoReplace(temp, to, false) : Rename(temp.c_str(), to.c_str());
    if (r != 0) {
        const int err = errno;
        Unlink(temp.c_str());
        return err == EEXIST ? FailWith(ERROR_FILE_EXISTS) : FailWithErrno(err);
    }
    SyncFolder(to);
    return 1;
}

BOOL ReplaceFileA(const char* replaced, const char* replacement, const char* backup,
                  DWORD /*flags*/, void* /*exclude*/, void* /*reserved*/)
{
    if (!replaced || !replacement) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string target = SystemPath(replaced);
    const std::string source = SystemPath(replacement);
    struct stat sourceStat;
    if (!Exists(source, &sourceStat)) return FailMissing(source, errno);
    if (!S_ISREG(sourceStat.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    struct stat targetStat;
    // A missing target is allowed: the backup step is then skipped and the call becomes a flushed
    // rename.
    const bool hasTarget = Exists(target, &targetStat);
    if (hasTarget && !S_ISREG(targetStat.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (hasTarget &&
        ShareLock::PathHeldByOthers(target, ShareLock::DENIES_DELETE | ShareLock::DENIES_WRITE))
        return FailWith(ERROR_SHARING_VIOLATION);
    if (ShareLock::PathHeldByOthers(source, ShareLock::DENIES_DELETE))
        return FailWith(ERROR_SHARING_VIOLATION);

    // The new data must be on the storage before its name can point at it.
    {
        const int fd = OpenRetry(source, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return FailWithErrno();
        // The replacement takes the old file's rights, or a new file's when
        // there is none, only now: a temporary file stays private until
        // it takes the name.
        if (hasTarget) {
            fchmod(fd, targetStat.st_mode & 07777);
        } else {
            // The umask can only be read by setting it, so it is put back at once. A mask of 022
            // gives 0666 & ~022 = 0644.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        // Flushed after fchmod, so the new rights are covered along with the data.
        const bool synced = SyncFd(fd);
        const int err = errno;
        close(fd);
        if (!synced) return FailWithErrno(err);
    }

    struct stat backupStat;
    // A backup that is the old file already (a replacement broken off after
    // it was linked) stays as it is: renaming a link onto another link of
    // the same file would do nothing and leave the temporary name behind.
    const bool backupIsOld =
        hasTarget && backup && lstat(SystemPath(backup).c_str(), &backupStat) == 0 &&
        backupStat.st_dev == targetStat.st_dev && backupStat.st_ino == targetStat.st_ino;
    if (hasTarget && backup && !backupIsOld) {
        const std::string backupPath = SystemPath(backup);
        // With the replacement's own name as backup, the old file would be renamed over the new
        // data before that was moved into place.
        if (backupPath == target || backupPath == source) return FailWith(ERROR_INVALID_PARAMETER);
        if (ShareLock::PathHeldByOthers(backupPath, ShareLock::DENIES_DELETE))
            return FailWith(ERROR_SHARING_VIOLATION);
        // The old file gets a second name under a temporary name beside the
        // backup, which then replaces any earlier backup atomically. Where
        // links are not possible, a copy serves.
        std::string temp;
        int fd = MakeTempBeside(backupPath, &temp);
        if (fd < 0) return FailMissing(backupPath, errno);
        close(fd);
        // link fails on an existing name, so the temporary file serves only to find a free one and
        // is removed again. If the name is taken in between, Link fails and the copy below picks a
        // fresh name.
        Unlink(temp.c_str());
        if (Link(target.c_str(), temp.c_str()) != 0) {
            const int in = OpenRetry(target, O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (in < 0) return FailWithErrno();
            const bool copied = CopyToTempBeside(in, targetStat, backupPath, &temp);
            const int err = errno;
            close(in);
            if (!copied) return FailWithErrno(err);
        }
        // From here the old file is under the backup name, while the target name still leads to
        // its data too or to the original of the copy.
        if (Rename(temp.c_str(), backupPath.c_str()) != 0) {
            const int err = errno;
            Unlink(temp.c_str());
            return FailWithErrno(err);
        }
    }

    // rename swaps the name in one step, so the target is never missing in between. Both paths
    // must be on one file system; EXDEV is returned as a failure, with the target unchanged and
    // any backup already made.
    if (Rename(source.c_str(), target.c_str()) != 0) return FailWithErrno();
    SyncFolder(target);
    return 1;
}

BOOL CreateDirectoryA(const char* name, void* /*security*/)
{
    if (!name) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = SystemPath(name);
    if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    if (mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
        // For mkdir, ENOENT means that a parent folder is missing, so this is always a path error
        // and NotFoundError is not needed.
        if (errno == ENOENT) return FailWith(ERROR_PATH_NOT_FOUND);
        return FailWithErrno();
    }
    return 1;
}

BOOL RemoveDirectoryA(const char* name)
{
    if (!name) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = SystemPath(name);
    if (rmdir(path.c_str()) != 0) {
        // POSIX lets rmdir report a folder that still has entries with either of these errors.
        if (errno == EEXIST || errno == ENOTEMPTY) return FailWith(ERROR_DIR_NOT_EMPTY);
        if (errno == ENOTDIR) return FailWith(ERROR_INVALID_NAME);
        return FailMissing(path, errno);
    }
    return 1;
}

DWORD GetFileAttributesA(const char* name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = SystemPath(name);
    struct stat st;
    // stat follows symbolic links, unlike Exists, so a link to a folder is reported as a folder
    // and a dangling link as missing.
    if (stat(path.c_str(), &st) != 0) {
        FailMissing(path, errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (WriteProtected(path)) attributes |= FILE_ATTRIBUTE_READONLY;
    const size_t slash = path.find_last_of('/');
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // ".cfg" is hidden; "." and ".." are not. A path ending in '/' has an empty base and is not
    // hidden either.
    if (base.size() > 1 && base[0] == '.' && base != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands alone, for a file with no other attribute. A hidden, protected
    // file gives 0x02 | 0x01 = 0x03.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(const char* name, DWORD attributes)
{
    if (!name) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = SystemPath(name);
    // Opening for reading is enough for fchmod and works on a 0400 file of the same user, so the
    // read-only state can be lifted again. O_NOFOLLOW turns a symbolic link into ELOOP, and
    // O_NONBLOCK avoids waiting on a FIFO.
    const int fd = OpenRetry(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ELOOP ? FailWith(ERROR_ACCESS_DENIED) : FailMissing(path, errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // Only the read-only bit has an effect; other attributes are ignored. The mode is set whole,
    // so a 0644 file becomes 0600 or 0400.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
    if (!KillPoint::Reached()) {
        close(fd);
        return FailWithErrno(EIO);
    }
    const int r = fchmod(fd, mode);
    const int err = errno;
    close(fd);
    return r == 0 ? 1 : FailWithErrno(err);
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* out)
{
    if (!folder || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir1252 = folder;
    // Trailing separators are cut so that exactly one is added back: "a//" becomes "a/". The size
    // test keeps a lone "/" as the root.
    while (dir1252.size() > 1 && IsPathSeparator(dir1252.back()))
        dir1252.pop_back();
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    for (char c : pre)
        if (IsPathSeparator(c)) {
            SetLastError(ERROR_INVALID_NAME);
            return 0;
        }
    const std::string lead = dir1252.empty()
                                 ? std::string()
                                 : (IsPathSeparator(dir1252.back()) ? dir1252 : dir1252 + "/");
    auto nameFor = [&](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", number & 0xFFFFu);
        return lead + pre + hex + ".tmp";
    };
    // Four hex digits make each name equally long, so testing number 0 covers them all. The limit
    // leaves room for the closing zero, and out must hold MAX_PATH bytes.
    if (nameFor(0).size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // With a number given, the name is only built: no file is created or looked for. Only the low
    // 16 bits show, so 0x12345 gives "2345", yet the full number is returned.
    if (unique != 0) {
        const std::string name = nameFor(unique);
        std::memcpy(out, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return unique;
    }
    uint32_t seed = 0;
    // The seed only spreads the starting points; O_EXCL below is what keeps names unique, so a
    // weak fallback does no harm.
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
        seed = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(time(nullptr));
    const UINT start = 1 + seed % 0xFFFFu;
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        // Runs through 1 to 65535 once each, wrapping past the end: from start 65535 the next
        // number is 1 + 65535 % 65535 = 1. Zero is left out because it is the failure result.
        const UINT number = 1 + (start - 1 + i) % 0xFFFFu;
        const std::string name = nameFor(number);
        const std::string path = SystemPath(std::string_view(name));
        const int fd = OpenRetry(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            close(fd);
            std::memcpy(out, name.c_str(), name.size() + 1);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        // Only a taken name is worth another number; other errors would most likely repeat for
        // each one, so the search stops.
        if (errno != EEXIST) {
            if (errno == ENOENT || errno == ENOTDIR)
                SetLastError(ERROR_PATH_NOT_FOUND);
            else
                FailWithErrno();
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

} // namespace Win
