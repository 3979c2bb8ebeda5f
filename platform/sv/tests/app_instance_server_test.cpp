// Messages from a later start of the program reach the running one: the
// restore request brings its window back unless it is maximised, and a
// window message waits for the message hook and returns the hook's result
// to the sender.

#include "platform/sv/application.h"
#include "platform/sv/instance_server.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"
#include "platform/win/instance_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace SV {
namespace {

// Plays both ends of the instance channel in one process: an InstanceServer listens on a socket
// while a Sender thread sends one message and waits for the answer. The test thread has to go on
// processing events meanwhile, and the sender's done flag tells it when to stop. The path holds
// the process id, so test processes running side by side do not share a socket.
std::string SocketPath()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/inst-" + std::to_string(getpid()) +
           ".socket";
}

// Sends from another thread, as a later process would, and keeps the answer.
struct Sender
{
    Sender(const std::string& path, Win::InstanceMessage m)
        : thread([this, path, m] {
              int32_t r = 0;
              ok = Win::SendInstanceMessage(path, m, r, 10000);
              result = r;
              // Stored after ok and result, so whoever sees done as true also reads the final
              // values of both.
              done = true;
          })
    {
    }
    // The thread writes through this, so it has to end before the members go.
    ~Sender() { thread.join(); }
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    std::atomic<int32_t> result{0};
    // Declared last because members are built in this order: the flags exist before the thread
    // that writes them starts.
    std::thread thread;
};

int32_t gHookCalls = 0;
uint32_t gHookMessage = 0;

bool TestHook(uint32_t, uint32_t nMsg, uintptr_t, intptr_t, int32_t& rResult)
{
    ++gHookCalls;
    gHookMessage = nMsg;
    rResult = 77;
    return true;
}

TEST(InstanceServer, RestoreBringsTheWindowBackUnlessItIsMaximised)
{
    TestSupport::EnsureApplication();
    WorkWindow window(nullptr);
    window.Show();
    InstanceServer server;
    ASSERT_TRUE(server.Start(SocketPath()));
    const Win::InstanceMessage restore{Sysdepen::GethWnd(&window), INSTANCE_MSG_RESTORE,
                                       INSTANCE_RESTORE_PARAM, 0};
    struct Case
    {
        bool maximise;
        bool minimise;
        bool maximisedAfter;
    } cases[] = {{false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        // Back to normal first, so that a case does not start from the state the one before left.
        window.Restore();
        if (c.maximise) window.Maximize();
        if (c.minimise) window.Minimize();
        TestSupport::ProcessEvents();
        ASSERT_EQ(window.IsMinimized(), c.minimise);
        ASSERT_EQ(window.IsMaximized(), c.maximise);
        Sender sender(SocketPath(), restore);
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return sender.done.load(); }, 5000));
        EXPECT_TRUE(sender.ok);
        EXPECT_EQ(sender.result, 1) << "the window was found";
        EXPECT_FALSE(window.IsMinimized());
        EXPECT_EQ(window.IsMaximized(), c.maximisedAfter);
    }
    server.Stop();
}

TEST(InstanceServer, WindowMessageWaitsForTheHookAndReturnsItsResult)
{
    TestSupport::EnsureApplication();
    WorkWindow window(nullptr);
    // With no hook set the message has nowhere to go yet; the hook found here is put back at the
    // end.
    const SysHookProc previous = Sysdepen::ChangeHook(nullptr);
    InstanceServer server;
    ASSERT_TRUE(server.Start(SocketPath()));
    gHookCalls = 0;
    Sender sender(SocketPath(), Win::InstanceMessage{Sysdepen::GethWnd(&window), 0x501, 0, 0});
    // The condition stays false, so events are processed for the whole time limit.
    TestSupport::ProcessEventsUntil([] { return false; }, 300);
    EXPECT_FALSE(sender.done) << "no hook yet: the sender waits";
    Sysdepen::ChangeHook(&TestHook);
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return sender.done.load(); }, 5000));
    EXPECT_TRUE(sender.ok);
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(gHookMessage, 0x501u);
    EXPECT_EQ(sender.result, 77) << "the sender gets the hook's result";
    server.Stop();
    Sysdepen::ChangeHook(previous);
}

} // namespace
} // namespace SV
