#pragma once
// Basic types of the Win32 stand-ins. Widths are fixed: DWORD and LONG are 32
// bits as on Windows, whatever the width of long on this platform.

#include <cstdint>

namespace Win {

using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using BOOL = int32_t;
using WCHAR = char16_t;

// BOOL results are 1 (success) or 0 (failure; see GetLastError). No TRUE and
// FALSE names here: other C libraries define them as macros.

// A file handle is the descriptor number; -1 is no handle.
using HANDLE = int32_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;

// A loaded shared library.
using HMODULE = void*;
// An owner window; the stand-ins never use it.
using HWND = void*;

constexpr DWORD MAX_PATH = 260;
// Page protection of mapped and reserved memory.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

// 100-nanosecond intervals since 1 January 1601 (UTC unless stated).
struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;     // 1..12
    WORD wDayOfWeek = 0; // Sunday 0
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

} // namespace Win
