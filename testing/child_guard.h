#pragma once
// Keeps track of the child processes a test starts and kills (SIGKILL) and
// reaps every one still running when the guard goes, so that a failed
// assertion that leaves the test early leaves no program running.
//
//     VexaTest::ChildGuard children;
//     const pid_t first = children.Adopt(StartProgram(...));
//     ASSERT_TRUE(...);              // the program is killed if this fails
//     children.Wait(first, status);  // reaped: no longer the guard's

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace VexaTest {

class ChildGuard
{
public:
    ChildGuard() = default;
    ~ChildGuard() { KillAll(); }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // Takes a started child (a pid <= 0 is passed through untouched).
    pid_t Adopt(pid_t pid);
    // Starts a program with posix_spawn (args[0] a path), with its output
    // to the given file (empty: this process's output); -1 when it cannot
    // be started. The environment is this process's plus the given
    // "NAME=value" entries.
    pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile = {},
                const std::vector<std::string>& environment = {});

    // Waits for a child to end, at most the given time; true (with its
    // wait status) when it ended, and the guard forgets it.
    bool Wait(pid_t pid, int& status,
              std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    // True while the child runs (false once it ended: then it is reaped and
    // its status kept for Wait).
    bool Running(pid_t pid);
    // Ends a child: the signal, then SIGKILL if it still runs after the
    // grace time; reaps it.
    void Stop(pid_t pid, int signal, std::chrono::milliseconds grace = std::chrono::seconds(10));
    void KillAll();

private:
    struct Child
    {
        pid_t pid;
        bool ended;
        int status;
    };
    Child* Find(pid_t pid);
    void Forget(pid_t pid);

    std::vector<Child> m_children;
};

} // namespace VexaTest
