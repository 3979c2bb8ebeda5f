#pragma once
// File handles with Win32 semantics over POSIX descriptors.
//
// Share modes are enforced between all openers, in this process and in
// others: each handle holds shared open-file-description locks on marker
// bytes far beyond the end of any real file (one byte each for "open for
// reading", "open for writing", "denies reading", "denies writing", "denies
// deletion"). An open tests the bytes it conflicts with and fails with
// ERROR_SHARING_VIOLATION when another handle holds one. Because the locks
// belong to the open file description, two handles of one process conflict
// as on Windows, and closing one handle leaves the other's locks intact.
// Share modes are advisory for programs that do not take part.

#include "platform/win/win_error.h"
#include "platform/win/win_types.h"

namespace Win {

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Sharing granted to other openers.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;        // fails when the file exists
constexpr DWORD CREATE_ALWAYS = 2;     // creates or truncates
constexpr DWORD OPEN_EXISTING = 3;     // fails when the file is missing
constexpr DWORD OPEN_ALWAYS = 4;       // opens or creates
constexpr DWORD TRUNCATE_EXISTING = 5; // opens and truncates an existing file

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Opens or creates a file. The name is Windows-1252 with '/' or '\'.
// security, flags and templateFile are accepted and not used. An existing
// file is truncated (CREATE_ALWAYS, TRUNCATE_EXISTING) only after the share
// test has passed, so a refused open never changes the file. Errors:
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS (CREATE_NEW),
// ERROR_NOT_ENOUGH_MEMORY, others from ErrorFromErrno.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);

// Reads up to count bytes; fewer only at the end of the file. *read gets the
// number read (0 at the end). Retries interrupted reads. overlapped must be
// null. A handle without GENERIC_READ gives ERROR_ACCESS_DENIED.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);

// Writes all count bytes, retrying interrupted and short writes. *written
// gets the number written, also on failure (ERROR_DISK_FULL and others).
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);

// Moves the file position. Without distanceHigh the offset is a signed
// 32-bit value and the new position must fit in 32 bits; with it the two
// make a signed 64-bit offset and *distanceHigh gets the high half of the
// new position. Returns the low half of the new position, or
// INVALID_SET_FILE_POINTER with the last error set (ERROR_NEGATIVE_SEEK,
// ERROR_INVALID_PARAMETER); a failed move leaves the position unchanged.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);

// Low half of the size; *sizeHigh gets the high half when given.
// INVALID_FILE_SIZE with the last error set on failure.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);

// What the handle reaches: FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR
// for a character device (/dev/zero, a terminal), FILE_TYPE_PIPE for a pipe
// or socket, FILE_TYPE_UNKNOWN for anything else or an invalid handle (with
// the last error set).
constexpr DWORD FILE_TYPE_UNKNOWN = 0, FILE_TYPE_DISK = 1, FILE_TYPE_CHAR = 2, FILE_TYPE_PIPE = 3;
DWORD GetFileType(HANDLE file);

// Times of the file (UTC); any pointer may be null. The creation time is the
// status change time, the nearest this platform keeps.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);

// Writes the file's data through to the storage.
BOOL FlushFileBuffers(HANDLE file);

// Closes the handle and releases its share locks.
BOOL CloseHandle(HANDLE file);

// FILETIME <-> seconds and nanoseconds since 1970 (UTC).
FILETIME FileTimeFromUnix(int64_t seconds, int32_t nanoseconds = 0);
int64_t UnixFromFileTime(const FILETIME& time);

// UTC file time to local file time, using the offset that held at that
// instant (not the current one), so a summer file shows its summer time.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// Calendar fields of a file time; fails for times before 1601 or past 30827.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* fields);

} // namespace Win
