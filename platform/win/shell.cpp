/*
 * Opens a document or address by running a launcher program and turns the outcome into a
 * ShellExecuteA result. ShellExecuteA checks the verb and sorts the target into address or local
 * path; a path is made absolute and must exist before Resolve looks for the launcher's file. Run
 * then forks a helper, which forks the launcher and sends one byte back through a pipe. That byte
 * is an exit status or a marker such as kStillRunning, and the final switch maps it to the result.
 */
#include "platform/win/shell.h"

#include "platform/win/charset.h"
#include "platform/win/path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Win {

namespace {

constexpr intptr_t kSuccess = 42;
constexpr int kWaitMilliseconds = 3000;
constexpr unsigned char kStillRunning = 0xFF;
constexpr unsigned char kNotStarted = 0xFE;

// Guards g_launcher. Launcher returns a copy, so the lock is not held while a launcher runs.
std::mutex g_launcherMutex;
std::string g_launcher;

std::string Launcher()
{
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    return g_launcher.empty() ? std::string("xdg-open") : g_launcher;
}

// The launcher's file: a path as given, a bare name looked up on PATH.
std::string Resolve(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/b" start takes the values 0, 3 and 6, and 6 ends the loop because the size is 5.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // An empty or relative entry would mean the current folder: skip it.
        if (!dir.empty() && dir[0] == '/') {
            const std::string file = dir + "/" + program;
            struct stat st;
            if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(file.c_str(), X_OK) == 0)
                return file;
        }
        start = end + 1;
    }
    return std::string();
}

// "https:", "mailto:" and the like; one letter before ':' is a drive.
bool IsAddress(const char* target)
{
    const char* p = target;
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) return false;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
           *p == '+' || *p == '-' || *p == '.')
        ++p;
    // "C:" stops after one letter and is a path; "https:" stops after five and is an address.
    return *p == ':' && p - target >= 2;
}

void SleepMs(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    // An interrupted sleep writes the remaining time back to ts, so the loop does not start over.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Runs the launcher with one argument. A helper process starts it and
// waits a bounded time for its exit status, so the caller never blocks on
// a launcher that stays with its application, and no zombie remains.
unsigned char Run(const std::string& program, const std::string& argument)
{
    // Built before the fork because allocating memory is not async-signal-safe. The pointers
    // borrow from program and argument, which outlive the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(argument.c_str()), nullptr};
    int fds[2];
    // Close-on-exec keeps the launcher from inheriting the write end. Held open there, it would
    // delay the end of file for the reader if the helper died without writing.
    if (pipe2(fds, O_CLOEXEC) != 0) return kNotStarted;
    const pid_t helper = fork();
    if (helper < 0) {
        close(fds[0]);
        close(fds[1]);
        return kNotStarted;
    }
    if (helper == 0) {
        // Only async-signal-safe calls from here on.
        unsigned char result = kNotStarted;
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDONLY);
            if (null >= 0) dup2(null, 0);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        if (child > 0) {
            result = kStillRunning;
            // Up to 300 polls 10 ms apart, about three seconds; when the time runs out,
            // kStillRunning remains as the result.
            for (int waited = 0; waited < kWaitMilliseconds; waited += 10) {
                int status = 0;
                const pid_t r = waitpid(child, &status, WNOHANG);
                if (r == child) {
                    result = WIFEXITED(status) ? static_cast<unsigned char>(WEXITSTATUS(status))
                                               : static_cast<unsigned char>(128);
                    break;
                }
                if (r < 0 && errno != EINTR) break;
                SleepMs(10);
            }
        }
        while (write(fds[1], &result, 1) < 0 && errno == EINTR) {
        }
        // A launcher that still runs is then adopted by init or a subreaper, which reaps it later.
        _exit(0);
    }
    // With this copy open, the read below would never see the end of file if the helper died
    // without writing. It then gets zero bytes, which gives kNotStarted.
    close(fds[1]);
    unsigned char result = kNotStarted;
    ssize_t n;
    do
        n = read(fds[0], &result, 1);
    while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status;
    while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return n == 1 ? result : kNotStarted;
}

} // namespace

void SetShellLauncher(const std::string& program)
{
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    g_launcher = program;
}

intptr_t ShellExecuteA(HWND /*owner*/, const char* verb, const char* target,
                       const char* /*parameters*/, const char* /*directory*/, int /*show*/)
{
    if (verb && *verb && std::strcmp(verb, "open") != 0) return SE_ERR_NOASSOC;
    if (!target || !*target) return SE_ERR_FNF;
    std::string argument;
    if (IsAddress(target)) {
        // An address keeps its backslashes; only a path has them turned into '/'.
        argument = ToUtf8(target);
    } else {
        argument = SystemPath(target);
        if (argument[0] != '/') {
            char cwd[4096];
            if (!getcwd(cwd, sizeof cwd)) return SE_ERR_PNF;
            argument = std::string(cwd) + "/" + argument;
        }
        struct stat st;
        if (stat(argument.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                struct stat folder;
                const std::string dir = FolderOf(argument);
                return stat(dir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) ? SE_ERR_FNF
                                                                                  : SE_ERR_PNF;
            }
            // ENOTDIR means that a file stands where the path needs a folder.
            return errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_ACCESSDENIED;
        }
    }
    // Looked up after the target check, so a missing file is reported as such even when no
    // launcher is installed.
    const std::string program = Resolve(Launcher());
    if (program.empty()) return SE_ERR_NOASSOC;
    switch (Run(program, argument)) {
    case 0:
    case kStillRunning:
        return kSuccess;
    case 2: // the launcher found no such file
        return SE_ERR_FNF;
    default: // no handler, handler failed, launcher not startable
        return SE_ERR_NOASSOC;
    }
}

} // namespace Win
