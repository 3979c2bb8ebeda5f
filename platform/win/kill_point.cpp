/*
 * Counts steps in one process-wide counter and, at a chosen count, either kills the process or
 * reports a failed step. Arm and ArmFailure both restart the count and switch the other mode off;
 * RunKilledAt arms only its forked child.
 */
#include "platform/win/kill_point.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace Win {
namespace KillPoint {

namespace {
int armedAt = 0;
int failAt = 0;
int passed = 0;
} // namespace

void Arm(int n)
{
    armedAt = n > 0 ? n : 0;
    failAt = 0;
    passed = 0;
}

void ArmFailure(int n)
{
    failAt = n > 0 ? n : 0;
    armedAt = 0;
    passed = 0;
}

int Count()
{
    return passed;
}

bool Reached()
{
    ++passed;
    if (armedAt != 0 && passed >= armedAt) raise(SIGKILL);
    // Equality fails one step only: after ArmFailure(2) three calls return true, false, true.
    if (failAt != 0 && passed == failAt) {
        errno = EIO;
        return false;
    }
    return true;
}

int RunKilledAt(int n, const std::function<void()>& op)
{
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        Arm(n);
        op();
        // Skips exit handlers and stdio flushing, which could repeat output the parent has
        // buffered.
        _exit(0);
    }
    int status = 0;
    pid_t r;
    do
        r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid) return -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return 1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    return -1;
}

} // namespace KillPoint
} // namespace Win
