// File operations by name: delete, move, copy, folders and temporary names.
#include "base/persist/file_io.h"

#include "platform/sv/sv_string.h"
#include "platform/win/file_ops.h"
#include "platform/win/find_file.h"
#include "platform/win/temp_file.h"

namespace {

XERROR NameError()
{
    switch (Win::GetLastError()) {
    case Win::ERROR_FILE_NOT_FOUND:
    case Win::ERROR_PATH_NOT_FOUND:
        return XERR_NOTFOUND;
    case Win::ERROR_ACCESS_DENIED:
        return XERR_ACCESS;
    default:
        return XERR_FAILED;
    }
}

SV::String WithoutTrailingSeparators(const SV::String& dir)
{
    SV::String d(dir);
    while (!d.IsEmpty() && (d.GetChar(d.Len() - 1) == '\\' || d.GetChar(d.Len() - 1) == '/'))
        d.Erase(d.Len() - 1, 1);
    return d;
}

} // namespace

XERROR killFile(const SV::String& name)
{
    return Win::DeleteFileA(name.GetStr()) ? XERR_NONE : NameError();
}

XERROR renameFile(const SV::String& oldName, const SV::String& newName)
{
    return Win::MoveFileA(oldName.GetStr(), newName.GetStr()) ? XERR_NONE : NameError();
}

XERROR copyFile(const SV::String& source, const SV::String& target)
{
    return Win::CopyFileA(source.GetStr(), target.GetStr(), 0) ? XERR_NONE : NameError();
}

XERROR setFileAttributes(const SV::String& name, unsigned long attributes)
{
    return Win::SetFileAttributesA(name.GetStr(), Win::DWORD(attributes)) ? XERR_NONE : NameError();
}

XERROR createDirectory(const SV::String& name)
{
    return Win::CreateDirectoryA(name.GetStr(), nullptr) ? XERR_NONE : XERR_FAILED;
}

XERROR clearDirectory(const SV::String& dir)
{
    SV::String folder = WithoutTrailingSeparators(dir);
    SV::String pattern = folder + "/*.*";
    Win::WIN32_FIND_DATAA data;
    Win::HANDLE search = Win::FindFirstFileA(pattern.GetStr(), &data);
    if (search == Win::INVALID_HANDLE_VALUE) return XERR_NONE;
    XERROR result = XERR_NONE;
    do {
        if (data.cFileName[0] == '.' || (data.dwFileAttributes & Win::FILE_ATTRIBUTE_SYSTEM))
            continue;
        // Folders are not skipped: deleting one fails and ends the walk.
        result = killFile(folder + "/" + data.cFileName);
    } while (result == XERR_NONE && Win::FindNextFileA(search, &data));
    Win::FindClose(search);
    return result;
}

SV::String tempFileName(const SV::String& path)
{
    SV::String dir(path);
    uint16_t cut = SV::STRING_NOTFOUND;
    for (uint16_t i = 0; i < dir.Len(); ++i)
        if (dir.GetChar(i) == '\\' || dir.GetChar(i) == '/') cut = i;
    // Cut at the last separator; a text without one is the folder itself.
    if (cut != SV::STRING_NOTFOUND) dir = cut == 0 ? SV::String("/") : dir.Copy(0, cut);
    if (dir.IsEmpty()) dir = ".";
    // A temporary file of the program's own scheme (0600, named after this
    // process), which also clears this user's stale ones from the folder.
    char out[Win::MAX_PATH];
    if (!Win::CreateTempFileInA(dir.GetStr(), out)) return SV::String();
    return SV::String(out);
}
