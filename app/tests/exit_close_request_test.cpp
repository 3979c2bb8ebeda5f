// The program closed by its window manager (the close request on the main
// window that Alt+F4 or the title bar's close button gives) right after a
// first start, while the source manager still looks for scanners in the
// background, ends cleanly: a child process runs the program, closes its
// main window while the search runs and returns from main, so that the
// process's own end (with the libraries' teardown) is part of it.
//
// The search is held up as a slow backend (network scanners) holds it: the
// test backend's configuration file is a pipe that this test fills only
// two seconds after the close. Before it the search has loaded a backend
// written in C++ (genesys), whose end uses objects of its library that the
// process's end destroys: a process that ends while the search runs
// crashes when the search ends SANE.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/child_guard.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

const char kClosingVariable[] = "VEXA_TEST_CLOSING";

// The child's side: the program, closed by the close request on its main
// window a moment after the source manager began to look (at once when the
// search has ended already); the file VEXA_TEST_CLOSING names says when.
VEXA_TEST_CHILD(CloseWhileTheSearchRuns)
{
    const char* closing = std::getenv(kClosingVariable);
    if (!closing) return 2;
    VexaTest::StartProgramToolkit();
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    answers.OnDialog([](SV::ModalDialog&) {});
    answers.OnUnanswered([](const std::string&) {});
    // The program's one application object is a static one, ended with the
    // process.
    static VexaApp app;
    std::chrono::steady_clock::time_point began;
    const auto ready = [&] {
        if (!app.IsTwainLooking()) return true;
        if (app.GetDefaultCondition() != TWCC_SEARCHING) return false;
        const auto now = std::chrono::steady_clock::now();
        if (began == std::chrono::steady_clock::time_point()) began = now;
        return now - began >= std::chrono::milliseconds(200);
    };
    const bool closed = VexaTest::RunWithMainWindow(
        app, [&](SV::WorkWindow*) { std::ofstream(closing) << app.IsTwainLooking(); }, ready);
    return closed ? 0 : 3;
}

// The child's sanitizers as the tests' own, but without the leak report at
// its end: SANE's backends keep a few names they never free, in libraries
// unloaded by then (so no suppression can name them).
const char kSanitizers[] =
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0:max_free_fill_size=4096";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProgramEnd, ClosedByTheWindowManagerWhileTheSearchForScannersRunsItEndsCleanly)
{
    for (int i = 0; i < 3; ++i) {
        // Each a first start: settings, shared, runtime and SANE folders of
        // its own, nothing remembered.
        const std::string dir = VexaTest::TestFolder() + "/start" + std::to_string(i);
        for (const char* sub : {"config", "shared", "run", "sane"})
            std::filesystem::create_directories(dir + "/" + sub);
        std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
        const std::string sane = dir + "/sane";
        std::ofstream(sane + "/dll.conf") << "genesys\ntest\n";
        std::ofstream(sane + "/test.conf") << "number_of_devices 1\n";
        const std::string held = sane + "/genesys.conf";
        ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
        // Open for writing by this test: the backend's read waits for what
        // is written, until the test closes its end.
        const int pipe = open(held.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(pipe, 0);
        // Released: the text written into the pipe, and a plain file of the
        // same text in its place for the backend's later reads.
        const auto release = [&] {
            const std::string text = "usb 0x04a9 0x1904\n";
            std::ofstream(held + ".plain") << text;
            EXPECT_EQ(write(pipe, text.data(), text.size()), ssize_t(text.size()));
            std::filesystem::rename(held + ".plain", held);
            close(pipe);
        };

        const std::string output = dir + "/output.txt";
        const std::string closing = dir + "/closing";
        VexaTest::ChildGuard children;
        const pid_t pid = children.Spawn(
            VexaTest::ChildCommand("CloseWhileTheSearchRuns"), output,
            {"XDG_CONFIG_HOME=" + dir + "/config", "VEXA_SHARED_DIR=" + dir + "/shared",
             "XDG_RUNTIME_DIR=" + dir + "/run", "SANE_CONFIG_DIR=" + sane,
             std::string(kClosingVariable) + "=" + closing, kSanitizers});
        if (pid <= 0) release();
        ASSERT_GT(pid, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(closing) && children.Running(pid) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool closed = std::filesystem::exists(closing);
        // The search goes on two seconds after the close.
        if (closed) std::this_thread::sleep_for(std::chrono::seconds(2));
        release();
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status, std::chrono::seconds(90)))
            << "start " << i << " did not end; its output:\n"
            << ReadAll(output);
        EXPECT_TRUE(closed) << "start " << i << " was closed";
        EXPECT_EQ(ReadAll(closing), "1") << "start " << i << " was closed while it looked";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "start " << i << ": "
            << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status)))
            << "; its output:\n"
            << ReadAll(output);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
