#pragma once
// Shared libraries by Win32 names over dlopen. A library named "x.dll" or
// "x" (or "x.so") is looked up as x.so, then libx.so, in the program's own
// folder only: never in the current folder or on a search path, so that no
// file planted there is loaded. A name with a folder is taken as a path
// (relative ones from the program's folder) with the same rules for its
// last part. Libraries are opened with RTLD_NOW | RTLD_LOCAL, so two
// libraries may define classes of the same name.

#include "platform/win/win_error.h"
#include "platform/win/win_types.h"

#include <string>

namespace Win {

using FARPROC = void (*)();

// Error modes; kept and returned, nothing else: no system dialog appears
// here on a failed load anyway.
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
UINT SetErrorMode(UINT mode);

// Loads a library; null with ERROR_MOD_NOT_FOUND when no candidate file
// exists, ERROR_BAD_EXE_FORMAT when one exists but cannot be loaded (bad
// file, missing dependency or symbol; LastLibraryErrorText says why).
// Loads are counted: each needs its FreeLibrary.
HMODULE LoadLibraryA(const char* name);
// Address of an exported function (extern "C"), null with
// ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// File name (Windows-1252) of a loaded library, or of the program for a null
// module; the length written without the terminating zero, 0 on failure,
// size when the name was cut (ERROR_INSUFFICIENT_BUFFER).
DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size);

// The system's message for the last failed load in this thread.
std::string LastLibraryErrorText();

// The program's file and folder (system form, UTF-8, from /proc/self/exe);
// the folder has no trailing '/'.
const std::string& ProgramPath();
const std::string& ProgramFolder();

// The file (system form) of the library or program that holds an address,
// empty when none does.
std::string ModulePathOfAddress(const void* address);

} // namespace Win
