/*
 * Starts child processes and keeps a record of each until it has been waited for. Running polls
 * without blocking and stores the exit status in the record; Wait repeats that poll, hands the
 * status over and drops the record. Stop builds on both, and KillAll clears whatever is left. The
 * records have no lock, so one guard belongs to one thread at a time.
 */
#include "testing/child_guard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace VexaTest {

pid_t ChildGuard::Adopt(pid_t pid)
{
    if (pid > 0) m_children.push_back({pid, false, 0});
    return pid;
}

pid_t ChildGuard::Spawn(const std::vector<std::string>& args, const std::string& outputFile,
                        const std::vector<std::string>& environment)
{
    if (args.empty()) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The key includes the equals sign, so a given HOME=/x replaces HOME but leaves HOMEPAGE
        // alone.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& x) { return x.compare(0, key.size(), key) == 0; }))
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // The pointers refer into the strings of env, which must not change or go away before
    // posix_spawn has returned.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy(args);
    std::vector<char*> argv;
    for (std::string& a : argCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in the order added: descriptor 1 must already be the file when it is
        // copied to 2, or errors would go elsewhere.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and it does not search PATH for argv[0].
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? Adopt(pid) : -1;
}

// The pointer leads into the vector, so it is not to be used after Adopt or Forget.
ChildGuard::Child* ChildGuard::Find(pid_t pid)
{
    for (Child& c : m_children)
        if (c.pid == pid) return &c;
    return nullptr;
}

void ChildGuard::Forget(pid_t pid)
{
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [pid](const Child& c) { return c.pid == pid; }),
                     m_children.end());
}

bool ChildGuard::Running(pid_t pid)
{
    Child* child = Find(pid);
    if (!child) return false;
    // A reaped pid can be given to another process, so it must not be waited for again.
    if (child->ended) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for; it counts as ended, with status 0.
    if (r == pid || (r < 0 && errno == ECHILD)) {
        child->ended = true;
        child->status = status;
        return false;
    }
    return true;
}

bool ChildGuard::Wait(pid_t pid, int& status, std::chrono::milliseconds limit)
{
    Child* child = Find(pid);
    if (!child) {
        // Not ours: wait for it all the same.
        return ::waitpid(pid, &status, 0) == pid;
    }
    const auto start = std::chrono::steady_clock::now();
    while (Running(pid)) {
        // The largest duration means no limit. The check follows a poll, so a limit of zero still
        // notices a child that has already ended.
        if (limit != std::chrono::milliseconds::max() &&
            std::chrono::steady_clock::now() - start >= limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The status is copied out first, because Forget erases the record that holds it.
    status = Find(pid)->status;
    Forget(pid);
    return true;
}

void ChildGuard::Stop(pid_t pid, int signal, std::chrono::milliseconds grace)
{
    if (!Running(pid)) {
        Forget(pid);
        return;
    }
    ::kill(pid, signal);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so the second wait needs no limit.
    if (!Wait(pid, status, grace)) {
        ::kill(pid, SIGKILL);
        Wait(pid, status);
    }
}

void ChildGuard::KillAll()
{
    for (const Child& c : std::vector<Child>(m_children)) {
        if (!c.ended) {
            ::kill(c.pid, SIGKILL);
            int status = 0;
            // A signal can interrupt waitpid; trying again keeps the killed child from staying a
            // zombie.
            while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    m_children.clear();
}

} // namespace VexaTest
