/*
 * Converts paths between Windows-1252 and the system's UTF-8 form, and splits off the folder so
 * that a missing file can be told from a missing folder.
 */
#include "platform/win/path.h"

#include "platform/win/charset.h"
#include "platform/win/win_error.h"

#include <sys/stat.h>

namespace Win {

std::string SystemPath(std::string_view path1252)
{
    std::string utf8 = ToUtf8(path1252);
    // Works bytewise after the conversion because no byte of a multi-byte UTF-8 character equals
    // '\'.
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

std::string SystemPath(const char* path1252)
{
    return path1252 ? SystemPath(std::string_view(path1252)) : std::string();
}

std::string FromSystemPath(std::string_view utf8)
{
    return FromUtf8(utf8);
}

std::string FolderOf(const std::string& systemPath)
{
    const size_t slash = systemPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return systemPath.substr(0, slash);
}

unsigned NotFoundError(const std::string& systemPath)
{
    struct stat st;
    const std::string folder = FolderOf(systemPath);
    // A file standing where the folder should be counts as a missing path.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

} // namespace Win
