/*
 * Forks a child to run the step while the folder's write bits are off, and looks for its end every
 * 20 ms. The parent changes the mode before the fork and puts it back after the wait, so the
 * folder is read-only for both processes meanwhile.
 */
#include "testing/read_only.h"

#include <chrono>
#include <csignal>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VexaTest {
namespace {

// Drops the capabilities that let root write where the file rights say no.
bool DropFileRightsOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        const uint32_t bit = 1u << (cap % 32);
        // Each data element holds 32 capabilities: CAP_FOWNER is 3, so its mask is 8 in data[0].
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

int RunWithoutWriteAccess(const std::string& folder, int timeoutSeconds,
                          const std::function<int()>& step)
{
    struct stat before;
    if (stat(folder.c_str(), &before) != 0) return 99;
    // Clears the write bits for owner, group and others: 0755 becomes 0555.
    chmod(folder.c_str(), before.st_mode & 07555);
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && !DropFileRightsOverride()) _exit(99);
        // _exit skips the exit handlers copied from the test program; a step returning -1 arrives
        // as 255.
        _exit(step() & 0xff);
    }
    int status = 0, result = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (pid > 0) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (done < 0) break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            // Reaps the killed child; result stays -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    chmod(folder.c_str(), before.st_mode & 07777);
    return result;
}

} // namespace VexaTest
