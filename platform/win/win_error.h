#pragma once
// Thread-local last-error code of the Win32 stand-ins, the Win32 error
// numbers they set, and the mapping from POSIX errno values.

#include "platform/win/win_types.h"

namespace Win {

// Error numbers set by the stand-ins (Win32 values). Callers map them to
// their own codes: not found 2/3, access 5, memory 8/14, sharing 32/33.
enum : DWORD
{
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_OUTOFMEMORY = 14,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_GEN_FAILURE = 31,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_HANDLE_EOF = 38,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_BAD_EXE_FORMAT = 193,
    ERROR_FILENAME_EXCED_RANGE = 206,
};

DWORD GetLastError();
void SetLastError(DWORD code);

// Win32 error number for a POSIX errno value; anything without a closer
// match is ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int err);

// Sets the last error from errno (or from err) and returns 0, for
// "return FailWithErrno();" in functions that report through BOOL.
BOOL FailWithErrno();
BOOL FailWithErrno(int err);
BOOL FailWith(DWORD code);

} // namespace Win
