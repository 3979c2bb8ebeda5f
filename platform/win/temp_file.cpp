#include "platform/win/temp_file.h"

#include "platform/win/group_folder.h"
#include "platform/win/kill_point.h"
#include "platform/win/path.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Win {

namespace {

constexpr char kPrefix[] = ".~vx";
constexpr char kSuffix[] = ".tmp";

// Start time of a process in clock ticks after boot (field 22 of its
// stat file); 0 when it cannot be read.
unsigned long long StartTime(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: count after it.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    const char* p = text.c_str() + close + 1;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    return std::strtoull(p, nullptr, 10);
}

uint32_t Fnv(uint32_t h, std::string_view text)
{
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// The machine and the process namespace, whose process ids this process's
// are comparable with.
uint32_t HostId()
{
    static const uint32_t id = [] {
        uint32_t h = 2166136261u;
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(file);
            std::string line;
            if (std::getline(in, line) && !line.empty()) {
                h = Fnv(h, line);
                break;
            }
        }
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) h = Fnv(h, host);
        char ns[128] = {};
        const ssize_t n = readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        if (n > 0) h = Fnv(h, std::string_view(ns, size_t(n)));
        return h;
    }();
    return id;
}

struct Maker
{
    long long pid = 0;
    unsigned long long start = 0;
    uint32_t host = 0;
};

bool Parse(std::string_view name, Maker* maker)
{
    const size_t pre = sizeof kPrefix - 1, suf = sizeof kSuffix - 1;
    if (name.size() <= pre + suf || name.substr(0, pre) != kPrefix ||
        name.substr(name.size() - suf) != kSuffix)
        return false;
    const std::string middle(name.substr(pre, name.size() - pre - suf));
    long long pid = 0;
    unsigned long long start = 0;
    unsigned host = 0, random = 0;
    int used = 0;
    if (std::sscanf(middle.c_str(), "%lld-%llu-%8x-%8x%n", &pid, &start, &host, &random, &used) !=
            4 ||
        size_t(used) != middle.size() || pid <= 0)
        return false;
    if (maker) *maker = {pid, start, host};
    return true;
}

// Whether the process that made a file still runs. Unsure answers count as
// running: a file is removed only when its maker is surely gone.
bool Runs(const Maker& maker)
{
    if (maker.pid > INT32_MAX) return true;
    const pid_t pid = pid_t(maker.pid);
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    // The id may have been given to a new process since.
    if (maker.start != 0) {
        const unsigned long long now = StartTime(pid);
        if (now != 0 && now != maker.start) return false;
    }
    return true;
}

} // namespace

bool IsTempFileName(std::string_view name)
{
    return Parse(name, nullptr);
}

int RemoveStaleTempFiles(const std::string& systemFolder)
{
    const int dfd =
        open(systemFolder.empty() ? "." : systemFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 0;
    DIR* dir = fdopendir(dfd);
    if (!dir) {
        close(dfd);
        return 0;
    }
    int removed = 0;
    const uid_t me = geteuid();
    // In a folder that carries a group, the group's accounts share what is
    // there: a stale file of any of them goes.
    gid_t group = 0;
    const bool shared = FolderCarriesGroup(
        FromSystemPath(systemFolder.empty() ? std::string(".") : systemFolder).c_str(), &group);
    while (dirent* entry = readdir(dir)) {
        Maker maker;
        if (!Parse(entry->d_name, &maker) || maker.host != HostId()) continue;
        struct stat st;
        if (fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool ours = st.st_uid == me || (shared && st.st_gid == group);
        if (!S_ISREG(st.st_mode) || !ours || Runs(maker)) continue;
        if (KillPoint::Reached() && unlinkat(dfd, entry->d_name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

int CreateTempFileIn(const std::string& systemFolder, std::string* systemPath)
{
    RemoveStaleTempFiles(systemFolder);
    // This process's start time, found anew in a forked child.
    static pid_t startOf = 0;
    static unsigned long long start = 0;
    if (startOf != getpid()) {
        startOf = getpid();
        start = StartTime(startOf);
    }
    const std::string lead = systemFolder.empty()
                                 ? std::string()
                                 : (systemFolder.back() == '/' ? systemFolder : systemFolder + "/");
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t random = 0;
        if (getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
            random = uint32_t(attempt) * 2654435761u ^ uint32_t(getpid());
        char name[96];
        std::snprintf(name, sizeof name, "%s%d-%llu-%08x-%08x%s", kPrefix, int(getpid()), start,
                      unsigned(HostId()), unsigned(random), kSuffix);
        const std::string path = lead + name;
        int fd;
        do
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // The mode asked for is 0600 whatever the umask leaves.
            fchmod(fd, 0600);
            if (systemPath) *systemPath = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

BOOL CreateTempFileInA(const char* folder, char* out)
{
    if (!folder || !out) return FailWith(ERROR_INVALID_PARAMETER);
    std::string dir = SystemPath(folder);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::string path;
    const int fd = CreateTempFileIn(dir, &path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FailWith(ERROR_PATH_NOT_FOUND);
        return FailWithErrno();
    }
    close(fd);
    // The folder as given, and the name made.
    std::string given = folder;
    while (given.size() > 1 && IsPathSeparator(given.back()))
        given.pop_back();
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string result = (given.empty() ? std::string() : given + "/") + name;
    if (result.size() >= MAX_PATH) {
        unlink(path.c_str());
        return FailWith(ERROR_FILENAME_EXCED_RANGE);
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return 1;
}

} // namespace Win
