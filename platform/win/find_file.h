#pragma once
// Folder listing by a wildcard pattern, as FindFirstFileA does: "*" matches
// any run of characters, "?" one character, letters match without regard to
// case (Windows-1252 table), "*.*" matches every name, and a pattern ending
// in "." also matches names without an extension ("*." lists the names that
// have none). The entries "." and ".." are not listed. Names come back in
// Windows-1252, in ascending byte order.

#include "platform/win/file.h"

#include <string_view>

namespace Win {

struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
    char cAlternateFileName[14] = {};
};

// Starts a listing of "folder/pattern" (the part after the last separator
// is the pattern; no separator means the current folder) and fills data
// with the first match. Returns a search handle for FindNextFileA and
// FindClose, or INVALID_HANDLE_VALUE: ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// Next match; 0 with ERROR_NO_MORE_FILES after the last one.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// The pattern rules above on one Windows-1252 name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

} // namespace Win
