/*
 * Keeps one last-error code per thread and translates errno values into Win32 numbers. The Fail
 * functions store a code and return 0, so a caller can fail in one statement; success does not
 * reset the code.
 */
#include "platform/win/win_error.h"

#include <cerrno>

namespace Win {

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    // A non-blocking lock attempt can report EAGAIN when another holder is in the way, hence the
    // lock error.
    case EAGAIN:
        return ERROR_LOCK_VIOLATION;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

BOOL FailWithErrno()
{
    // errno is read here, so the caller must make no other call that could change it after the
    // failure.
    return FailWithErrno(errno);
}

BOOL FailWithErrno(int err)
{
    t_lastError = ErrorFromErrno(err);
    return 0;
}

BOOL FailWith(DWORD code)
{
    t_lastError = code;
    return 0;
}

} // namespace Win
