/*
 * Holds a path as text with '/' separators plus an error code, and runs file operations on it. The
 * constructor normalizes the text and Validate derives the error from it; the disk checks,
 * CreateDir and Kill give up at once while an error is set. POSIX calls get the path from
 * GetSystemPath, the Win calls the text of GetFull. Dir expands a folder or wildcard pattern into
 * entries once, in its constructor. The System functions find folders through environment
 * variables, and TempName falls back on the temporary folder made there.
 */
#include "platform/sv/dir_entry.h"

#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/find_file.h"
#include "platform/win/path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace SV {

namespace {

// Both limits count bytes of the system path, and a length equal to the limit still passes.
constexpr size_t kMaxComponent = 255;
constexpr size_t kMaxPath = 4095;

// "C:" alone: a drive of a Windows-made path.
bool IsDrive(std::string_view s)
{
    return s.size() == 2 && s[1] == ':' &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

std::string_view FirstComponent(std::string_view p)
{
    // An absolute path starts with the slash and so gives an empty component, which is never a
    // drive.
    size_t slash = p.find('/');
    return slash == std::string_view::npos ? p : p.substr(0, slash);
}

// '\' and '/' become '/', runs of separators one, "." components go, and a
// trailing separator is dropped (the root stays "/").
std::string Normalize(std::string_view in)
{
    // "C:\a\.\b\" becomes "C:/a/b". Components of ".." stay, since resolving them in the text
    // could go wrong across symbolic links. Empty input stays empty and is not turned into ".".
    std::string out;
    out.reserve(in.size());
    bool absolute = !in.empty() && (in[0] == '/' || in[0] == '\\');
    if (absolute) out += '/';
    size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && (in[i] == '/' || in[i] == '\\'))
            ++i;
        size_t start = i;
        while (i < in.size() && in[i] != '/' && in[i] != '\\')
            ++i;
        std::string_view part = in.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        // After the root, out already ends in '/', and a second one would give "//a".
        if (!out.empty() && out.back() != '/') out += '/';
        out.append(part);
    }
    // "." or "./" alone. A fill, not a copy from a literal: gcc 12 at -O3
    // reports a false overlap (-Wrestrict) for assigning "." here.
    if (out.empty() && !in.empty()) out.assign(1, '.');
    return out;
}

unsigned RandomBits()
{
    // Seeded once per process. Uniqueness does not rest on these bits: TempName lets the file
    // system refuse a name that is taken.
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<unsigned>(gen());
}

// Creates the folder and its missing parents with the given mode.
bool MakeFolders(const std::string& systemPath, mode_t mode)
{
    if (systemPath.empty()) return false;
    std::string prefix;
    size_t i = 0;
    // Tries each prefix in turn: "/a/b" gives "", "/a" and "/a/b". The mode applies only to
    // folders created here; existing ones keep theirs.
    while (i <= systemPath.size()) {
        size_t slash = systemPath.find('/', i);
        if (slash == std::string::npos) slash = systemPath.size();
        prefix = systemPath.substr(0, slash);
        i = slash + 1;
        if (prefix.empty()) continue; // the root
        struct stat st;
        if (stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        // EEXIST is no failure, as another process may create the folder between stat and mkdir.
        // The stat after the loop decides whether a folder is really there.
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(systemPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnvFolder(const char* name)
{
    const char* v = std::getenv(name);
    // XDG variables must hold absolute paths; anything else is ignored.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvFolder("HOME");
    return home.empty() ? std::string("/") : home;
}

} // namespace

// ---- DirEntry

DirEntry::DirEntry(const String& path, FSysPathStyle) : m_path(Normalize(path.View()))
{
    Validate();
}

void DirEntry::Validate()
{
    // Starts from OK, so the error always describes the current text; code that changes m_path
    // calls this again.
    m_error = FSYS_ERR_OK;
    std::string_view p = m_path.View();
    // The cast matters: where char is signed, the bytes of UTF-8 letters are negative and would
    // count as control characters.
    for (char c : p)
        if (static_cast<unsigned char>(c) < 0x20) {
            m_error = FSYS_ERR_INVALIDCHAR;
            return;
        }
    std::string sys = GetSystemPath();
    if (sys.size() > kMaxPath) {
        m_error = FSYS_ERR_TOOLONG;
        return;
    }
    size_t start = 0;
    // The last component ends at the end of the text, which sets start to size + 1 and ends the
    // loop.
    while (start <= sys.size()) {
        size_t slash = sys.find('/', start);
        if (slash == std::string::npos) slash = sys.size();
        if (slash - start > kMaxComponent) {
            m_error = FSYS_ERR_TOOLONG;
            return;
        }
        start = slash + 1;
    }
}

DirEntry& DirEntry::operator+=(const DirEntry& e)
{
    std::string_view other = e.m_path.View();
    if (other.empty() || other == ".") return *this;
    // A right side that stands by itself replaces the left one: "a" += "C:/x" gives "C:/x", while
    // "/tmp" += "a/b" gives "/tmp/a/b". The assignment also takes over e's error; a join works out
    // its own.
    if (e.IsAbs() || IsDrive(FirstComponent(other)) || m_path.IsEmpty() || m_path == ".") {
        *this = e;
        return *this;
    }
    std::string joined(m_path.View());
    if (joined.back() != '/') joined += '/';
    joined.append(other);
    m_path = String(joined);
    Validate();
    return *this;
}

// Works on the text alone: "a/b" gives "a", "/a" gives "/", and "a" gives ".". The root is its own
// parent.
DirEntry DirEntry::GetPath() const
{
    std::string_view p = m_path.View();
    size_t slash = p.rfind('/');
    DirEntry d;
    if (slash == std::string_view::npos)
        d.m_path = ".";
    else if (slash == 0)
        d.m_path = "/";
    else
        d.m_path = String(p.substr(0, slash));
    d.Validate();
    return d;
}

String DirEntry::GetName() const
{
    std::string_view p = m_path.View();
    // The root and the current folder have no name; ".." is returned as one, and GetFlag depends
    // on that.
    if (p == "/" || p == ".") return String();
    size_t slash = p.rfind('/');
    return String(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

String DirEntry::GetBase(char sep) const
{
    String name = GetName();
    uint16_t pos = name.Search(sep);
    return pos == STRING_NOTFOUND ? name : name.Copy(0, pos);
}

String DirEntry::GetExtension(char sep) const
{
    // Takes what follows the last separator, so "a.tar.gz" gives "gz".
    String name = GetName();
    size_t pos = name.View().rfind(sep);
    return pos == std::string_view::npos ? String() : name.Copy(static_cast<uint16_t>(pos + 1));
}

String DirEntry::GetFull(FSysPathStyle style, bool withDelimiter, uint16_t maxLen) const
{
    std::string full = m_path.IsEmpty() ? std::string(".") : std::string(m_path.View());
    if (withDelimiter && full.back() != '/') full += '/';
    // Shortening gives up the folder first and the name last. With maxLen 12,
    // "/data/pictures/a.txt" keeps 12 - 5 - 4 = 3 characters in front and becomes "/da.../a.txt".
    if (full.size() > maxLen) {
        std::string name(GetName().View());
        if (name.size() + 4 <= maxLen) {
            full = full.substr(0, maxLen - name.size() - 4) + ".../" + name;
        } else if (name.size() <= maxLen) {
            // The name fits, but not together with ".../", so it stands alone.
            full = name;
        } else if (maxLen <= 3) {
            // There is no room for "..." and a character of the name, and for values under 3 the
            // unsigned subtraction below would wrap.
            full = name.substr(0, maxLen);
        } else {
            // A name longer than the room keeps its beginning and its end
            // (with the extension), "..." standing for the middle: a cut at
            // either end alone reads as another name ("ot-blot.tif").
            const size_t keep = maxLen - 3u;
            // For "screenshot.tif" and maxLen 12, keep is 9, tail 5 and the head 4:
            // "scre...t.tif". When keep is 1, the single character goes to the beginning.
            const size_t tail = keep > 1 ? (keep + 1) / 2 : 0;
            full = name.substr(0, keep - tail) + "..." + name.substr(name.size() - tail);
        }
    }
    // Converted last, so that the slash of an inserted ".../" changes too.
    char delim = GetAccessDelimiter(style);
    if (delim != '/')
        for (char& c : full)
            if (c == '/') c = delim;
    return String(full);
}

void DirEntry::ChangeName(const String& name)
{
    std::string_view p = m_path.View();
    size_t slash = p.rfind('/');
    std::string folder;
    if (slash != std::string_view::npos) folder = std::string(p.substr(0, slash + 1));
    if (p == "/") folder.assign(1, '/'); // a fill: see Normalize
    // The name may itself hold separators. An empty one leaves the folder: "a/b" becomes "a".
    m_path = String(Normalize(folder + std::string(name.View())));
    Validate();
}

void DirEntry::ChangeBase(const String& base, char sep)
{
    String name = GetName();
    uint16_t pos = name.Search(sep);
    // Copy(pos) starts at the separator, so the rest goes on unchanged: "a.txt" with base "b"
    // becomes "b.txt".
    ChangeName(pos == STRING_NOTFOUND ? base : base + name.Copy(pos));
}

void DirEntry::ChangeExtension(const String& ext, char sep)
{
    String name = GetName();
    size_t pos = name.View().rfind(sep);
    String stem = pos == std::string_view::npos ? name : name.Copy(0, static_cast<uint16_t>(pos));
    // An empty extension takes the separator away as well: "a.txt" becomes "a".
    ChangeName(ext.IsEmpty() ? stem : stem + sep + ext);
}

DirEntryFlag DirEntry::GetFlag() const
{
    // Judged from the text without touching the disk. "C:/" counts as a volume too, because
    // Normalize drops its trailing slash.
    if (m_error != FSYS_ERR_OK) return FSYS_FLAG_INVALID;
    std::string_view p = m_path.View();
    if (p.empty() || p == ".") return FSYS_FLAG_CURRENT;
    if (p == "/") return FSYS_FLAG_ABSROOT;
    if (IsDrive(p)) return FSYS_FLAG_VOLUME;
    if (GetName() == "..") return FSYS_FLAG_PARENT;
    return FSYS_FLAG_NORMAL;
}

std::string DirEntry::GetSystemPath() const
{
    return m_path.IsEmpty() ? std::string(".") : Win::SystemPath(m_path.View());
}

bool DirEntry::Exists() const
{
    // stat follows symbolic links, so a link whose target is gone does not exist here.
    struct stat st;
    return m_error == FSYS_ERR_OK && stat(GetSystemPath().c_str(), &st) == 0;
}

bool DirEntry::IsDir() const
{
    struct stat st;
    return m_error == FSYS_ERR_OK && stat(GetSystemPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirEntry::CreateDir() const
{
    // A folder that is already there counts as success. The process's umask narrows the 0777.
    return m_error == FSYS_ERR_OK && MakeFolders(GetSystemPath(), 0777);
}

bool DirEntry::Kill() const
{
    if (m_error != FSYS_ERR_OK) return false;
    String full = GetFull();
    return IsDir() ? Win::RemoveDirectoryA(full.GetStr()) != 0
                   : Win::DeleteFileA(full.GetStr()) != 0;
}

// Creates an empty file under an unused name and returns its entry; the caller has to delete the
// file. An entry with a wildcard is a pattern for the name, otherwise it is the folder to use. On
// failure the returned entry carries the error.
DirEntry DirEntry::TempName() const
{
    String name = GetName();
    bool pattern = name.Search('*') != STRING_NOTFOUND || name.Search('?') != STRING_NOTFOUND;
    std::string folder;
    std::string before, after;
    if (pattern) {
        bool hasFolder = m_path.Search('/') != STRING_NOTFOUND;
        // A pattern without a folder goes to the temporary folder, not the current one.
        folder = hasFolder ? std::string(GetPath().m_path.View())
                           : std::string(System::GetTempFolder().View());
        std::string n(name.View());
        // The first '*', or else the first '?', gives way to the random digits, and further
        // wildcards are dropped: "ab*.t?p" leaves "ab" and ".tp".
        size_t star = n.find('*');
        if (star == std::string::npos) star = n.find('?');
        before = n.substr(0, star);
        after = n.substr(star + 1);
        auto drop = [](std::string& s) {
            std::string out;
            for (char c : s)
                if (c != '*' && c != '?') out += c;
            s = out;
        };
        drop(before);
        drop(after);
    } else {
        folder = m_path.IsEmpty() ? std::string(System::GetTempFolder().View())
                                  : std::string(m_path.View());
        before = "sv";
        after = ".tmp";
    }
    DirEntry result;
    // GetTempFolder failed. Going on would create the file in the current folder, since an empty
    // path stands for that.
    if (folder.empty()) {
        result.m_path = m_path;
        result.m_error = FSYS_ERR_NOTEXISTS;
        return result;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[16];
        std::snprintf(unique, sizeof unique, "%08x", RandomBits());
        DirEntry candidate{String(folder)};
        candidate += DirEntry(String(before + unique + after));
        // The digits may push the name over the length limit; the candidate then already carries
        // that error.
        if (!candidate.IsValid()) return candidate;
        // O_EXCL makes the check and the creation one step, so two processes cannot get the same
        // name. The file stays after the close to keep the name taken, and 0600 limits it to the
        // user.
        int fd = ::open(candidate.GetSystemPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a taken name is worth another try; other errors would come back with any name.
        if (errno == EEXIST) continue;
        candidate.m_error = errno == ENOENT || errno == ENOTDIR ? FSYS_ERR_NOTEXISTS
                            : errno == EACCES || errno == EPERM || errno == EROFS
                                ? FSYS_ERR_ACCESSDENIED
                                : FSYS_ERR_UNKNOWN;
        return candidate;
    }
    result.m_path = m_path;
    result.m_error = FSYS_ERR_UNKNOWN;
    return result;
}

// ---- Dir

Dir::Dir(const DirEntry& pattern, uint16_t kinds)
{
    if (!pattern.IsValid()) return;
    String name = pattern.GetName();
    bool wild = name.Search('*') != STRING_NOTFOUND || name.Search('?') != STRING_NOTFOUND;
    DirEntry folder;
    String mask;
    bool prefix = true;
    // An existing folder lists its contents. Anything else is split into its parent and a mask, so
    // a plain file name finds just itself.
    if (!wild && pattern.IsDir()) {
        folder = pattern;
        mask = "*";
    } else {
        String full = pattern.GetFull();
        // Entries carry a folder only if the pattern did: "*.txt" gives "a.txt", but "sub/a*.txt"
        // gives "sub/a.txt".
        prefix = full.Search('/') != STRING_NOTFOUND;
        folder = pattern.GetPath();
        mask = name;
    }
    String search = folder.GetFull(FSYS_STYLE_HOST, true) + mask;
    Win::WIN32_FIND_DATAA data;
    Win::HANDLE h = Win::FindFirstFileA(search.GetStr(), &data);
    if (h == Win::INVALID_HANDLE_VALUE) return;
    // Stops at 65535 entries, because operator[] takes a 16-bit index.
    do {
        bool isDir = (data.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY) != 0;
        // In a do-while loop, continue goes on to the condition, so the search still advances past
        // a skipped entry.
        if ((isDir && !(kinds & FSYS_KIND_DIR)) || (!isDir && !(kinds & FSYS_KIND_FILE))) continue;
        DirEntry e{String(data.cFileName)};
        if (prefix) {
            DirEntry joined = folder;
            joined += e;
            m_entries.push_back(joined);
        } else {
            m_entries.push_back(e);
        }
    } while (m_entries.size() < UINT16_MAX && Win::FindNextFileA(h, &data));
    Win::FindClose(h);
}

const DirEntry& Dir::operator[](uint16_t i) const
{
    // An index out of range gives this shared empty entry, so the reference stays valid.
    static const DirEntry empty;
    return i < m_entries.size() ? m_entries[i] : empty;
}

// ---- System

namespace System {

String FindFolder(uint16_t kind)
{
    std::string folder;
    switch (kind) {
    case FOLDER_TEMP:
        return GetTempFolder();
    case FOLDER_APPDATA:
        folder = EnvFolder("XDG_CONFIG_HOME");
        if (folder.empty()) folder = HomeFolder() + "/.config";
        break;
    case FOLDER_DOCUMENTS:
        folder = EnvFolder("XDG_DOCUMENTS_DIR");
        if (folder.empty()) folder = HomeFolder();
        break;
    case FOLDER_COMMONDATA:
        // Has no fallback: a variable that is unset or not absolute leaves the folder empty, as an
        // unknown kind does.
        folder = EnvFolder("VEXA_SHARED_DIR");
        break;
    default:
        break;
    }
    return String(Win::FromSystemPath(folder));
}

String GetTempFolder()
{
    std::string base = EnvFolder("XDG_CACHE_HOME");
    if (base.empty()) base = HomeFolder() + "/.cache";
    std::string folder = base + "/vexa510/tmp";
    // Made on demand at each call; an empty result means failure, which TempName checks for.
    if (!MakeFolders(folder, 0700)) return String();
    // Only a real folder of our own will do; its rights are narrowed to the
    // user (it holds copies of the user's data).
    struct stat st;
    // lstat looks at the last component itself, so a symbolic link to a folder is refused.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return String();
    // MakeFolders leaves an existing folder's mode alone, so it is narrowed here: 0755 & 077 is
    // 055, not zero, and chmod must succeed.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return String();
    return String(Win::FromSystemPath(folder));
}

} // namespace System

} // namespace SV
