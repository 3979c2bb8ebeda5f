/*
 * Starts a program with posix_spawn, feeds its input and collects its output over two pipes, and
 * turns the way it ended into one exit code. RunProgram looks the file up first, so a name that
 * leads nowhere gives 127 without a process being made. After the spawn one poll loop serves both
 * pipes, normally until the output ends or the time limit passes, and then the child is reaped.
 */
#include "testing/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace VexaTest {

namespace {

// A directory can pass the X_OK check as well, hence the test for a regular file.
bool IsExecutable(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A write to a pipe whose reader has gone fails with EPIPE instead of
// ending the test program by SIGPIPE.
ssize_t WriteNoSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    // While blocked, the SIGPIPE of a failed write stays pending. It is taken off before the old
    // mask returns, or it would be delivered then. errno is kept across these calls because
    // RunProgram looks for EAGAIN.
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    const ssize_t w = ::write(fd, data, size);
    const int error = errno;
    if (w < 0 && error == EPIPE) {
        const timespec none = {0, 0};
        ::sigtimedwait(&pipeSet, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return w;
}

// For messages only: the program gets the arguments themselves. An empty argument is quoted too,
// so that it can be seen.
std::string Quoted(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty()) line += ' ';
        const bool plain = !a.empty() && a.find_first_of(" \t\n'\"\\$`") == std::string::npos;
        line += plain ? a : "'" + a + "'";
    }
    return line;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ProgramResult& result)
{
    return out << "\n$ " << result.command << "\nexit code " << result.exitCode << "\n"
               << result.output;
}

std::string FindProgram(const std::string& name)
{
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return IsExecutable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= covers a trailing colon: for "/bin:" the second pass starts at 5, the string's size,
    // and finds an empty entry, which means the current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (IsExecutable(candidate)) return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string Python3()
{
    const std::string system = FindProgram("/usr/bin/python3");
    return system.empty() ? FindProgram("python3") : system;
}

std::string SelfPath()
{
    char buf[4096];
    // readlink adds no terminating null, so the string is built from the length; a failure gives
    // an empty one.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

ProgramResult RunProgram(const std::vector<std::string>& args, const RunOptions& options)
{
    ProgramResult result;
    result.command = Quoted(args);
    if (!options.outputFile.empty()) result.command += " > " + options.outputFile;
    const std::string program = args.empty() ? std::string() : FindProgram(args[0]);
    if (program.empty()) {
        result.exitCode = 127;
        result.output = (args.empty() ? std::string("no program") : args[0]) + ": not found";
        return result;
    }

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Close-on-exec leaves the program only the copies made by dup2. With inPipe[1] inherited, it
    // would hold its own input open and never see the end of it.
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.exitCode = 127;
        result.output = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
            if (fd >= 0) ::close(fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    if (options.outputFile.empty())
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.keepErrors)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The key keeps its "=", so an extra "HOME=/x" replaces "HOME=/root" but leaves
        // "HOMEPAGE=y" alone.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : options.environment)
            if (extra.compare(0, key.size(), key) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy(args);
    std::vector<char*> argv;
    for (std::string& a : argCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The program has its own copies now. With outPipe[1] still open here, read would never report
    // the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    if (spawned != 0) {
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        result.exitCode = 127;
        result.output = program + ": " + std::strerror(spawned);
        return result;
    }

    // Input and output in one loop, so that a program that writes much
    // before it reads all its input cannot block us both.
    size_t written = 0;
    // Without input the program sees end of file at once. Otherwise the pipe is made non-blocking,
    // as a large write could stop this loop from reading output.
    if (options.input.empty()) {
        ::close(inPipe[1]);
        inPipe[1] = -1;
    } else {
        ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    bool timedOut = false;
    char buf[8192];
    for (;;) {
        pollfd fds[2];
        nfds_t n = 0;
        fds[n++] = {outPipe[0], POLLIN, 0};
        if (inPipe[1] >= 0) fds[n++] = {inPipe[1], POLLOUT, 0};
        // Waits 100 ms at most, so that the deadline is checked even while the program is silent.
        const int ready = ::poll(fds, n, 100);
        if (ready < 0 && errno != EINTR) break;
        if (options.timeoutSeconds > 0 && std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (ready <= 0) continue;
        if (n > 1 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = WriteNoSigpipe(inPipe[1], options.input.data() + written,
                                             options.input.size() - written);
            if (w > 0) written += size_t(w);
            // An error such as EPIPE counts as all input written, which closes the pipe below;
            // after EAGAIN the next pass tries again.
            if (w < 0 && errno != EAGAIN) written = options.input.size();
            if (written >= options.input.size()) {
                ::close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // A hang-up can come with data still in the pipe, so reading goes on until read
            // returns 0.
            const ssize_t r = ::read(outPipe[0], buf, sizeof buf);
            if (r > 0)
                result.output.append(buf, size_t(r));
            else if (r == 0 || errno != EINTR)
                break;
        }
    }
    if (inPipe[1] >= 0) ::close(inPipe[1]);
    ::close(outPipe[0]);
    int status = 0;
    // Also collects a child killed at the limit, so that no zombie stays behind.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.exitCode = -1;
        result.output += "\n(killed after " + std::to_string(options.timeoutSeconds) + " s)";
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

} // namespace VexaTest
