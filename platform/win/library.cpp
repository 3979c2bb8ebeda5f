/*
 * Finds, opens and queries shared libraries through the dl functions behind Win32 calls.
 * LoadLibraryA turns the name into a system path, has Candidates list the possible files and opens
 * the first regular file that dlopen accepts. The module handle is the plain dlopen handle, so
 * GetProcAddress, GetModuleFileNameA and FreeLibrary hand it straight back to the dl functions.
 * Failed loads set the last-error code and keep a text per thread until that thread's next load.
 * The program's path and folder are worked out once and cached.
 */
#include "platform/win/library.h"

#include "platform/win/charset.h"
#include "platform/win/path.h"

#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Win {

namespace {

thread_local std::string t_loadError;
UINT g_errorMode = 0;

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (ToLower1252(static_cast<unsigned char>(text[text.size() - n + i])) !=
            ToLower1252(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// Changes only the bytes A to Z, so multi-byte UTF-8 characters in a file name stay intact.
std::string AsciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The files a library name may stand for, in the order they are tried.
std::vector<std::string> Candidates(const std::string& systemName)
{
    const size_t slash = systemName.rfind('/');
    std::string folder;
    std::string base;
    if (slash == std::string::npos) {
        folder = ProgramFolder();
        base = systemName;
    } else {
        // "/x.dll" leaves an empty folder here, which becomes "/" below; "sub/x.dll" is placed
        // under the program's folder.
        folder = systemName.substr(0, slash);
        // A fill rather than a copy from a literal: gcc 12 at -O3 reports
        // a false overlap (-Wrestrict) for assigning "/" here.
        if (folder.empty())
            folder.assign(1, '/');
        else if (folder[0] != '/')
            folder = ProgramFolder() + "/" + folder;
        base = systemName.substr(slash + 1);
    }
    std::vector<std::string> out;
    // A path that ends in '/' names no file: the list stays empty and the load ends as not found.
    if (base.empty()) return out;
    std::string stem = base;
    bool otherExtension = false;
    if (EndsWithNoCase(base, ".dll"))
        stem = base.substr(0, base.size() - 4);
    else if (EndsWithNoCase(base, ".so"))
        stem = base.substr(0, base.size() - 3);
    else if (base.find('.') != std::string::npos)
        otherExtension = true;
    const std::string lead = folder == "/" ? "/" : folder + "/";
    // Drops repeats, so no file is tried twice: "Foo.dll" gives Foo.so, libFoo.so, foo.so and
    // libfoo.so, while "foo.dll" gives only the last two.
    auto add = [&](const std::string& file) {
        for (const auto& c : out)
            if (c == lead + file) return;
        out.push_back(lead + file);
    };
    // "x.1" is tried as it stands, then as x.1.so and libx.1.so.
    if (otherExtension) add(base);
    // Names from Windows-made tables may differ in case from the files.
    for (const std::string& s : {stem, AsciiLower(stem)}) {
        add(s + ".so");
        add("lib" + s + ".so");
    }
    return out;
}

// Cuts the text when its terminating zero would not fit. With size 5, "abcd" fits and gives 4;
// "abcde" is stored as "abcd" and gives 5, so a nonzero result equal to size marks a cut. Size 0
// writes nothing to out.
void CopyOut(const std::string& text, char* out, DWORD size, DWORD* result)
{
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        *result = 0;
        return;
    }
    if (text.size() >= size) {
        std::memcpy(out, text.data(), size - 1);
        out[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        *result = size;
        return;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    SetLastError(ERROR_SUCCESS);
    *result = static_cast<DWORD>(text.size());
}

} // namespace

UINT SetErrorMode(UINT mode)
{
    const UINT previous = g_errorMode;
    g_errorMode = mode;
    return previous;
}

const std::string& ProgramPath()
{
    static const std::string path = [] {
        std::vector<char> buf(PATH_MAX + 1);
        // readlink adds no terminating zero, so the string below is built from the returned
        // length.
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

const std::string& ProgramFolder()
{
    static const std::string folder = [] {
        const std::string& path = ProgramPath();
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return std::string("/nonexistent"); // never the current folder
        return slash == 0 ? std::string("/") : path.substr(0, slash);
    }();
    return folder;
}

HMODULE LoadLibraryA(const char* name)
{
    t_loadError.clear();
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    bool found = false;
    for (const std::string& file : Candidates(SystemPath(name))) {
        if (!IsRegularFile(file)) continue;
        // Set before dlopen, so a file that exists but does not open ends in ERROR_BAD_EXE_FORMAT.
        found = true;
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            SetLastError(ERROR_SUCCESS);
            return module;
        }
        const char* why = dlerror();
        // Copied at once, because later dl calls may overwrite the message. If several candidates
        // fail, the last one's text remains.
        t_loadError = why ? why : "cannot load " + file;
    }
    if (!found) t_loadError = std::string("no library file for ") + name;
    SetLastError(found ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) return FailWith(ERROR_INVALID_HANDLE);
    if (dlclose(module) != 0) return FailWith(ERROR_INVALID_HANDLE);
    return 1;
}

DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = ProgramPath();
    if (module) {
        struct link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // The main program's entry has an empty name; the program path set above then stands.
        if (map->l_name && map->l_name[0]) path = map->l_name;
    }
    DWORD result = 0;
    // Converted before it is measured, so size and result count Windows-1252 bytes, not UTF-8
    // ones.
    CopyOut(FromSystemPath(path), out, size, &result);
    return result;
}

std::string LastLibraryErrorText()
{
    return t_loadError;
}

std::string ModulePathOfAddress(const void* address)
{
    Dl_info info;
    if (!address || dladdr(address, &info) == 0) return std::string();
    if (!info.dli_fname || info.dli_fname[0] != '/')
        return ProgramPath(); // the program itself is named as it was started
    return info.dli_fname;
}

} // namespace Win
