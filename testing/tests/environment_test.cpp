// The shared test main and the test-support library: every test gets its
// own HOME, XDG and temporary folders, and what a test changes in the
// environment or a layer's process state does not reach the next test.

#include "testing/child_guard.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const char kLeftOver[] = "VEXA_TESTING_LEFT_OVER";

// Process state that a hook puts back after every test.
int gStateLeftByTest = 0;
void ResetState()
{
    gStateLeftByTest = 0;
}
const VexaTest::TestEndHook kReset("testing's own state", &ResetState);

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(Sandbox, EveryTestHasFreshFoldersOfItsOwn)
{
    // HOME, the XDG folders, the shared folder and TMPDIR are empty folders
    // of this test, and the runtime folder is private.
    const std::string folder = VexaTest::TestFolder();
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "VEXA_SHARED_DIR", "TMPDIR"}) {
        const std::string path = Env(name);
        EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << name << "=" << path;
        EXPECT_TRUE(VexaTest::Exists(path)) << name;
    }
    struct stat st;
    ASSERT_EQ(::stat(Env("XDG_RUNTIME_DIR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the runtime folder is the user's alone";
    EXPECT_EQ(Env("QT_QPA_PLATFORM"), "offscreen");
}

// The next two tests pass in either order and alone: what one leaves, the
// other must not see.
TEST(Sandbox, LeavesFilesVariablesAndStateBehind)
{
    // What this test leaves behind (a file in HOME, a variable, a changed
    // HOME, process state) is gone for the next test.
    EXPECT_TRUE(VexaTest::WriteFile(Env("HOME") + "/left-over.txt", "x"));
    ::setenv(kLeftOver, "1", 1);
    ::setenv("HOME", "/nonexistent-home", 1);
    gStateLeftByTest = 1;
}

TEST(Sandbox, SeesNothingAnEarlierTestLeft)
{
    // Nothing of what the test above left is here.
    EXPECT_EQ(std::getenv(kLeftOver), nullptr) << "the variable an earlier test set is gone";
    EXPECT_NE(Env("HOME"), "/nonexistent-home");
    EXPECT_FALSE(VexaTest::Exists(Env("HOME") + "/left-over.txt"));
    EXPECT_EQ(gStateLeftByTest, 0) << "the test-end hook put the state back";
}

TEST(ScopedEnv, PutsBackValuesAndAbsence)
{
    // Set, changed and removed variables are as before once the setter goes.
    ::setenv("VEXA_TESTING_A", "before", 1);
    ::unsetenv("VEXA_TESTING_B");
    {
        VexaTest::ScopedEnv env("VEXA_TESTING_A", "during");
        env.Set("VEXA_TESTING_B", "new");
        env.Set("VEXA_TESTING_A", nullptr);
        EXPECT_EQ(std::getenv("VEXA_TESTING_A"), nullptr);
        EXPECT_EQ(Env("VEXA_TESTING_B"), "new");
    }
    EXPECT_EQ(Env("VEXA_TESTING_A"), "before");
    EXPECT_EQ(std::getenv("VEXA_TESTING_B"), nullptr) << "a variable that was absent is again";
}

TEST(ChildGuard, KillsAndReapsChildrenStillRunning)
{
    // A child the test did not wait for (as after a failed assertion) is
    // killed and reaped when the guard goes; one waited for is the test's.
    pid_t running = -1;
    {
        VexaTest::ChildGuard children;
        running = children.Spawn({"/bin/sleep", "60"});
        ASSERT_GT(running, 0);
        const pid_t quick = children.Spawn({"/bin/sh", "-c", "exit 4"});
        int status = 0;
        ASSERT_TRUE(children.Wait(quick, status, std::chrono::seconds(20)));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
        EXPECT_TRUE(children.Running(running));
    }
    errno = 0;
    EXPECT_EQ(::kill(running, 0), -1) << "the child is gone";
    EXPECT_EQ(errno, ESRCH) << "killed and reaped, no zombie left";
}

TEST(ChildGuard, StopEndsAChildThatIgnoresTheSignal)
{
    // A child that ignores SIGTERM is killed after the grace time.
    VexaTest::ChildGuard children;
    const pid_t pid =
        children.Spawn({"/bin/sh", "-c", "trap '' TERM; while :; do sleep 0.1; done"});
    ASSERT_GT(pid, 0);
    children.Stop(pid, SIGTERM, std::chrono::milliseconds(300));
    EXPECT_FALSE(children.Running(pid));
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
}

} // namespace
