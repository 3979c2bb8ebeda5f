#pragma once
// Named file mappings backed by the paging file, over POSIX shared memory.
//
// A name is private to the user and the desktop session: the shared memory
// object is named after the given name, the user id and the session's
// runtime folder ($XDG_RUNTIME_DIR), so two users, or two test runs with
// their own runtime folders, never meet in one block. Unlike on Windows a
// block outlives a crashed process; whoever must decide who came first
// uses a lock (platform/win/instance_channel.h), not ERROR_ALREADY_EXISTS.
// Mapping handles are closed with CloseHandle.

#include "platform/win/win_types.h"

#include <cstddef>
#include <string>

namespace Win {

constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// The paging-file stand-in for the file argument.
constexpr HANDLE PAGING_FILE = INVALID_HANDLE_VALUE;

// Creates or opens the named block of the given size (only the paging file,
// only a name). A block that already existed reports ERROR_ALREADY_EXISTS
// through GetLastError (the handle is valid); a new one is filled with
// zeros and GetLastError is 0. A block of another size is refused
// (ERROR_INVALID_PARAMETER); an object not owned by the user is refused
// (ERROR_ACCESS_DENIED). Returns 0 on failure.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name);
// Opens an existing named block; 0 when there is none (ERROR_FILE_NOT_FOUND).
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, const char* name);
// Maps bytes (0 = the whole block) from the offset; null on failure. The
// view stays valid after the handle is closed, until UnmapViewOfFile.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
BOOL UnmapViewOfFile(const void* view);
// Removes the name, so that the next CreateFileMappingA makes a new block;
// views and handles still open keep the old one.
BOOL DeleteFileMappingName(const char* name);

// The system name of a mapping name ("/<name>.<uid>.<session hash>").
std::string FileMappingSystemName(const char* name);

} // namespace Win
