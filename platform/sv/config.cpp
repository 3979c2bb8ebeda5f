#include "platform/sv/config.h"

#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <algorithm>

#include "platform/sv/dir_entry.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SV {

namespace {

struct Line
{
    bool isKey = false;
    String key;   // as written in the file
    String value; // as written: without the quotes that keep its end blanks
    String raw;   // a line that is no key (blank, comment, anything else)
};

struct Group
{
    bool hasHeader = false;
    String name;
    String header; // the header line as read
    std::vector<Line> lines;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

String Trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return String(s.substr(b, e - b));
}

bool SameKeyName(const String& a, const String& b)
{
    return a.ICompare(b) == COMPARE_EQUAL;
}

// The one form of a group or key name, whether it is written or looked
// for: without blanks at either end (a reader of the file trims them),
// line breaks (which would end the line) read as blanks. A name given with
// a trailing blank ("Publishing Layout ") is so the same group when it is
// read back, not a new copy on every save.
String NameForm(const String& name)
{
    String n = name;
    n.SearchAndReplaceAll('\r', ' ');
    n.SearchAndReplaceAll('\n', ' ');
    return Trimmed(n.View());
}

// Values are kept as they are written, blanks at either end included. A
// line's value runs from the first character after "=" that is no blank
// (as any ini reader reads "key = value") to the end of the line, so blanks
// at its end stay as they are, and a value that begins with a blank is
// written between double quotes, which reading takes off again. Quotes come
// off only where they were needed: a hand-written key="text" keeps them.
bool IsQuoted(std::string_view v)
{
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

bool NeedsQuotes(std::string_view v)
{
    for (;;) {
        if (!v.empty() && IsBlank(v.front())) return true;
        if (!IsQuoted(v)) return false;
        v = v.substr(1, v.size() - 2);
    }
}

String ValueForm(const String& value)
{
    return NeedsQuotes(value.View()) ? "\"" + value + "\"" : value;
}

String ValueFromLine(std::string_view text)
{
    size_t b = 0;
    while (b < text.size() && IsBlank(text[b]))
        ++b;
    const std::string_view v = text.substr(b);
    if (IsQuoted(v) && NeedsQuotes(v.substr(1, v.size() - 2)))
        return String(v.substr(1, v.size() - 2));
    return String(v);
}

// Identity of the file on disk; a replaced or changed file differs.
struct FileStamp
{
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {};
    struct timespec ctime = {};

    friend bool operator==(const FileStamp& a, const FileStamp& b)
    {
        return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
               a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec &&
               a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp s;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    if (!Win::KillPoint::Reached()) return false;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string ProgramName()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "vexa510";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

struct Config::Data
{
    String pathName;
    std::string systemPath;
    String group;
    std::vector<Group> groups; // groups[0]: the lines before the first header
    FileStamp stamp;
    bool loaded = false;

    void Parse(std::string_view text)
    {
        groups.clear();
        groups.emplace_back();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            size_t first = 0;
            while (first < line.size() && IsBlank(line[first]))
                ++first;
            if (first < line.size() && line[first] == '[') {
                // Up to the last ']': group names (the 2D name tables')
                // may hold brackets themselves.
                size_t close = line.rfind(']');
                if (close != std::string_view::npos && close < first)
                    close = std::string_view::npos;
                Group g;
                g.hasHeader = true;
                g.header = String(line);
                g.name = Trimmed(line.substr(first + 1, close == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : close - first - 1));
                groups.push_back(std::move(g));
                continue;
            }
            Line l;
            size_t eq = line.find('=');
            bool comment = first < line.size() && (line[first] == ';' || line[first] == '#');
            if (!comment && eq != std::string_view::npos && eq > first) {
                l.isKey = true;
                l.key = Trimmed(line.substr(0, eq));
                l.value = ValueFromLine(line.substr(eq + 1));
            } else {
                l.raw = String(line);
            }
            groups.back().lines.push_back(std::move(l));
        }
    }

    std::string Serialize() const
    {
        std::string out;
        for (const Group& g : groups) {
            if (g.hasHeader) {
                out.append(g.header.View());
                out += '\n';
            }
            for (const Line& l : g.lines) {
                if (l.isKey) {
                    out.append(l.key.View());
                    out += '=';
                    out.append(ValueForm(l.value).View());
                } else {
                    out.append(l.raw.View());
                }
                out += '\n';
            }
        }
        return out;
    }

    // Reads the file again when it changed since it was last read or written.
    void Refresh()
    {
        FileStamp now = StampOf(systemPath);
        if (loaded && now == stamp) return;
        std::string text;
        if (now.exists) {
            if (FILE* f = std::fopen(systemPath.c_str(), "rb")) {
                char buf[65536];
                size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    text.append(buf, n);
                std::fclose(f);
            }
        }
        Parse(text);
        stamp = now;
        loaded = true;
    }

    // Writes the file beside the old one and renames it into place. The
    // temporary file stays private (0600) while it is written and takes
    // the old file's rights, or a new file's, just before it takes the name.
    bool Store()
    {
        DirEntry entry(pathName);
        DirEntry folder = entry.GetPath();
        if (!folder.IsDir() && !folder.CreateDir()) return false;
        std::string tempPath;
        int fd = Win::CreateTempFileIn(folder.GetSystemPath(), &tempPath);
        bool ok = fd >= 0;
        if (ok) {
            ok = WriteAll(fd, Serialize());
            ok = ok && Win::KillPoint::Reached() && fsync(fd) == 0;
            struct stat st;
            if (stat(systemPath.c_str(), &st) == 0) {
                ok = ok && fchmod(fd, st.st_mode & 07777) == 0;
            } else {
                mode_t mask = umask(0);
                umask(mask);
                ok = ok && fchmod(fd, 0666 & ~mask) == 0;
            }
            ok = (::close(fd) == 0) && ok;
        }
        if (ok)
            ok = Win::KillPoint::Reached() && ::rename(tempPath.c_str(), systemPath.c_str()) == 0;
        if (!ok) {
            if (fd >= 0 && Win::KillPoint::Reached()) ::unlink(tempPath.c_str());
            return false;
        }
        int dfd = ::open(folder.GetSystemPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            if (Win::KillPoint::Reached()) fsync(dfd);
            ::close(dfd);
        }
        stamp = StampOf(systemPath);
        return true;
    }

    Group* FindGroup(const String& name)
    {
        if (name.IsEmpty()) return &groups[0];
        for (size_t i = 1; i < groups.size(); ++i)
            if (SameKeyName(groups[i].name, name)) return &groups[i];
        return nullptr;
    }

    static Line* FindKey(Group* g, const String& key)
    {
        if (!g) return nullptr;
        for (Line& l : g->lines)
            if (l.isKey && SameKeyName(l.key, key)) return &l;
        return nullptr;
    }

    const Line* KeyAt(uint16_t index)
    {
        Group* g = FindGroup(group);
        if (!g) return nullptr;
        uint16_t n = 0;
        for (const Line& l : g->lines)
            if (l.isKey && n++ == index) return &l;
        return nullptr;
    }
};

Config::Config() : Config(GetDefaultName()) {}

Config::Config(const String& fileName) : d(std::make_unique<Data>())
{
    d->pathName = fileName;
    d->systemPath = DirEntry(fileName).GetSystemPath();
}

Config::~Config() = default;

String Config::GetDefaultName()
{
    DirEntry e(System::FindFolder(System::FOLDER_APPDATA));
    e += DirEntry(String::FromUtf8(ProgramName()));
    e.ChangeExtension("ini");
    return e.GetFull();
}

const String& Config::GetPathName() const
{
    return d->pathName;
}

void Config::SetGroup(const String& group)
{
    d->group = NameForm(group);
}

const String& Config::GetGroup() const
{
    return d->group;
}

uint16_t Config::GetGroupCount() const
{
    d->Refresh();
    // Counted as the keys are: beyond the largest count it stays there
    // rather than wrapping.
    return static_cast<uint16_t>(std::min<size_t>(d->groups.size() - 1, UINT16_MAX));
}

String Config::GetGroupName(uint16_t index) const
{
    d->Refresh();
    return size_t(index) + 1 < d->groups.size() ? d->groups[index + 1].name : String();
}

bool Config::DeleteGroup(const String& groupName)
{
    d->Refresh();
    const String group = NameForm(groupName);
    if (group.IsEmpty()) return true;
    for (size_t i = 1; i < d->groups.size(); ++i)
        if (SameKeyName(d->groups[i].name, group)) {
            std::vector<Group> before = d->groups;
            d->groups.erase(d->groups.begin() + static_cast<std::ptrdiff_t>(i));
            if (d->Store()) return true;
            d->groups = std::move(before);
            return false;
        }
    return true;
}

uint16_t Config::GetKeyCount() const
{
    d->Refresh();
    Group* g = d->FindGroup(d->group);
    if (!g) return 0;
    uint16_t n = 0;
    for (const Line& l : g->lines)
        if (l.isKey && n < UINT16_MAX) ++n;
    return n;
}

String Config::GetKeyName(uint16_t index) const
{
    d->Refresh();
    const Line* l = d->KeyAt(index);
    return l ? l->key : String();
}

String Config::ReadKey(uint16_t index) const
{
    d->Refresh();
    const Line* l = d->KeyAt(index);
    return l ? l->value : String();
}

String Config::ReadKey(const String& key) const
{
    return ReadKey(key, String());
}

String Config::ReadKey(const String& key, const String& defaultValue) const
{
    d->Refresh();
    const Line* l = Data::FindKey(d->FindGroup(d->group), NameForm(key));
    return l ? l->value : defaultValue;
}

bool Config::WriteKey(const String& key, const String& value)
{
    d->Refresh();
    // Line breaks, which would end the line, are stored as blanks.
    String v = value;
    v.SearchAndReplaceAll('\r', ' ');
    v.SearchAndReplaceAll('\n', ' ');
    // Keys hold no '=' and no line break, or they would read back otherwise.
    if (key.Search('=') != STRING_NOTFOUND || key.Search('\n') != STRING_NOTFOUND ||
        key.Search('\r') != STRING_NOTFOUND)
        return false;
    String k = NameForm(key);
    if (k.IsEmpty()) return false;

    Group* g = d->FindGroup(d->group);
    if (Line* l = Data::FindKey(g, k)) {
        if (l->value == v) return true;
    }
    std::vector<Group> before = d->groups;
    if (!g) {
        Group ng;
        ng.hasHeader = true;
        ng.name = d->group;
        ng.header = "[" + d->group + "]";
        // One blank line before a new group, as an editor would leave it.
        Group& last = d->groups.back();
        bool fileEmpty = d->groups.size() == 1 && last.lines.empty();
        if (!fileEmpty &&
            !(!last.lines.empty() && !last.lines.back().isKey && last.lines.back().raw.IsEmpty()))
            last.lines.push_back(Line());
        d->groups.push_back(std::move(ng));
        g = &d->groups.back();
    }
    if (Line* l = Data::FindKey(g, k)) {
        l->value = v;
    } else {
        // After the group's last key, so blank lines and comments that end
        // the group stay behind it.
        size_t at = 0;
        for (size_t i = 0; i < g->lines.size(); ++i)
            if (g->lines[i].isKey) at = i + 1;
        if (at == 0) {
            at = g->lines.size();
            while (at > 0 && !g->lines[at - 1].isKey && g->lines[at - 1].raw.IsEmpty())
                --at;
        }
        Line nl;
        nl.isKey = true;
        nl.key = k;
        nl.value = v;
        g->lines.insert(g->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(nl));
    }
    if (d->Store()) return true;
    d->groups = std::move(before);
    return false;
}

bool Config::DeleteKey(const String& keyName)
{
    d->Refresh();
    Group* g = d->FindGroup(d->group);
    if (!g) return true;
    const String key = NameForm(keyName);
    for (size_t i = 0; i < g->lines.size(); ++i)
        if (g->lines[i].isKey && SameKeyName(g->lines[i].key, key)) {
            std::vector<Group> before = d->groups;
            g->lines.erase(g->lines.begin() + static_cast<std::ptrdiff_t>(i));
            if (d->Store()) return true;
            d->groups = std::move(before);
            return false;
        }
    return true;
}

} // namespace SV
