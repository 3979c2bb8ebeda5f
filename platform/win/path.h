#pragma once
// Paths at the boundary to the operating system. The system's paths are
// 8-bit Windows-1252 texts; paths stored by older files may use '\' as the
// separator. At the system call every '\' becomes '/' and the text becomes
// UTF-8; names read from the system come back as Windows-1252.

#include <string>
#include <string_view>

namespace Win {

// Windows-1252 path with '/' or '\' separators to the UTF-8 path of the
// system calls. A null pointer gives an empty path.
std::string SystemPath(const char* path1252);
std::string SystemPath(std::string_view path1252);

// UTF-8 name or path from the system to Windows-1252; characters without a
// Windows-1252 form become '?'.
std::string FromSystemPath(std::string_view utf8);

// True for '/' and '\'.
inline bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The folder part of a path (system form, '/' separators): everything
// before the last '/', "/" for a file in the root, "." when there is none.
std::string FolderOf(const std::string& systemPath);

// The Win32 error for a path that does not exist: ERROR_FILE_NOT_FOUND when
// its folder exists, else ERROR_PATH_NOT_FOUND.
unsigned NotFoundError(const std::string& systemPath);

} // namespace Win
