/*
 * Reads a folder in one go, keeps the names that fit the pattern and hands them out one by one as
 * Win32 find data. FindFirstFileA builds a Search with the sorted names, fetches the first entry
 * through Advance and Fill, then files the Search in a table under a number that serves as the
 * handle. FindNextFileA looks that number up and goes on from the stored position; FindClose drops
 * the Search. One mutex guards the table and the counter. Attributes, times and size are read when
 * an entry is handed out, not when the folder is listed.
 */
#include "platform/win/find_file.h"

#include "platform/win/charset.h"
#include "platform/win/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace Win {

namespace {

struct Search
{
    std::string folder;             // system form, ends with '/'
    std::vector<std::string> names; // system form (UTF-8)
    // Index of the first name not yet tried; it moves on even past names that turn out to be gone.
    size_t next = 0;
};

std::mutex& Mutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<HANDLE, std::unique_ptr<Search>>& Searches()
{
    static std::unordered_map<HANDLE, std::unique_ptr<Search>> s;
    return s;
}

HANDLE g_nextSearch = 1;

bool SameLetter(char a, char b)
{
    return ToUpper1252(static_cast<unsigned char>(a)) == ToUpper1252(static_cast<unsigned char>(b));
}

// '*' and '?' wildcards without case; backtracks only to the last '*', so
// the work is bounded by pattern length times name length.
bool Glob(std::string_view p, std::string_view n)
{
    size_t pi = 0, ni = 0;
    size_t star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        // Tested before the literal comparison: a file name here may itself contain '*', and the
        // pattern's star must still act as a wildcard.
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (pi < p.size() && (p[pi] == '?' || SameLetter(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and the rest of the pattern is tried again.
            // With "*.txt" on "a.b.txt" the star first takes "a", fails at 'b' against 't', then
            // grows to "a.b" and the rest fits.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool Fill(const Search& search, const std::string& name, WIN32_FIND_DATAA* data)
{
    struct stat st;
    const std::string path = search.folder + name;
    // stat follows links, so a link to a folder is listed as a folder. When the target is missing,
    // lstat describes the link itself, which then counts as SYSTEM.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
        return false; // gone since the listing was made
    *data = WIN32_FIND_DATAA();
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    // Only EACCES sets the bit; a failure for another reason, such as a read-only file system
    // (EROFS), leaves it clear.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeFromUnix(st.st_ctim.tv_sec, int32_t(st.st_ctim.tv_nsec));
    data->ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, int32_t(st.st_atim.tv_nsec));
    data->ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, int32_t(st.st_mtim.tv_nsec));
    const auto size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // A file of 5 GiB (0x140000000 bytes) gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    const std::string name1252 = FromSystemPath(name);
    const size_t n = std::min(name1252.size(), sizeof data->cFileName - 1);
    std::memcpy(data->cFileName, name1252.data(), n);
    data->cFileName[n] = '\0';
    return true;
}

// Fills data with the next entry that still exists; false at the end.
bool Advance(Search& search, WIN32_FIND_DATAA* data)
{
    while (search.next < search.names.size())
        if (Fill(search, search.names[search.next++], data)) return true;
    return false;
}

} // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    if (pattern == "*" || pattern == "*.*") return true;
    if (Glob(pattern, name)) return true;
    // "name." also stands for the name without any extension.
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos) {
        // "*." on "README" gets here because Glob found no dot to match; stripped to "*" it fits.
        while (!pattern.empty() && pattern.back() == '.')
            pattern.remove_suffix(1);
        return Glob(pattern, name);
    }
    return false;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view text(pattern);
    const size_t cut = text.find_last_of("/\\");
    const std::string_view wild = cut == std::string_view::npos ? text : text.substr(cut + 1);
    auto search = std::make_unique<Search>();
    if (cut == std::string_view::npos)
        search->folder = "./";
    else
        search->folder = SystemPath(text.substr(0, cut + 1)); // keeps the trailing '/'
    if (wild.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(search->folder.c_str());
    if (!dir) {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        // Matched in Windows-1252 like the pattern, but stored in system form, since Fill needs
        // the real name to reach the file.
        if (MatchesPattern(wild, FromSystemPath(n))) search->names.emplace_back(n);
    }
    closedir(dir);
    std::sort(search->names.begin(), search->names.end());
    // The first entry is fetched before the search is registered, so a listing without a result
    // leaves no handle to close.
    if (!Advance(*search, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(Mutex());
    HANDLE id = g_nextSearch;
    // Handles run from 1 to 0x7FFFFFFF and start again at 1, so 0 is never given out.
    g_nextSearch = g_nextSearch == 0x7FFFFFFF ? 1 : g_nextSearch + 1;
    Searches()[id] = std::move(search);
    SetLastError(ERROR_SUCCESS);
    return id;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data)
{
    if (!data) return FailWith(ERROR_INVALID_PARAMETER);
    // Held during Advance as well, so that a FindClose on another thread cannot destroy the search
    // while it is in use.
    std::lock_guard<std::mutex> lock(Mutex());
    auto it = Searches().find(search);
    if (it == Searches().end()) return FailWith(ERROR_INVALID_HANDLE);
    if (!Advance(*it->second, data)) return FailWith(ERROR_NO_MORE_FILES);
    return 1;
}

BOOL FindClose(HANDLE search)
{
    std::lock_guard<std::mutex> lock(Mutex());
    if (Searches().erase(search) == 0) return FailWith(ERROR_INVALID_HANDLE);
    return 1;
}

} // namespace Win
