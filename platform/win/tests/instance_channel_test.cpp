// Named blocks over shared memory, the instance lock and the local socket
// between two processes of one user.

#include "platform/win/file.h"
#include "platform/win/file_mapping.h"
#include "platform/win/instance_channel.h"
#include "platform/win/tests/temp_folder.h"
#include "platform/win/win_error.h"
#include "testing/child_guard.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A block name of this test process alone.
std::string UniqueName(const char* what)
{
    // The process id keeps two test runs of one user from meeting in the same block.
    return std::string("VexaTest") + what + std::to_string(getpid());
}

// Removes the block's name when the test ends, also when an ASSERT leaves it early. It owns the
// name alone; handles and views are still closed by the test.
struct Mapping
{
    explicit Mapping(const std::string& n) : name(n) {}
    ~Mapping() { Win::DeleteFileMappingName(name.c_str()); }
    std::string name;
};

TEST(FileMapping, NewBlockIsZeroedAndSecondCreateReportsExisting)
{
    Mapping m(UniqueName("a"));
    Win::HANDLE first = Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                                65544, m.name.c_str());
    ASSERT_NE(first, 0);
    // Creating a block and joining an existing one both return a handle, so the error code is the
    // one sign that tells them apart. It must be read before another call replaces it, and success
    // has to set it too.
    EXPECT_EQ(Win::GetLastError(), Win::DWORD(Win::ERROR_SUCCESS));
    auto* view =
        static_cast<unsigned char*>(Win::MapViewOfFile(first, Win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Steps of 4093 bytes, just under a 4096-byte page, give 17 samples from offset 0 to 65488 and
    // touch each of the first 16 pages.
    for (size_t i = 0; i < 65544; i += 4093)
        EXPECT_EQ(view[i], 0) << "a new block starts filled with zeros";
    // Marks the last byte of the block. Finding it through the second handle shows that both views
    // reach the same memory over its full length.
    view[65543] = 0x5A;

    Win::HANDLE second = Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0,
                                                 65544, m.name.c_str());
    ASSERT_NE(second, 0);
    EXPECT_EQ(Win::GetLastError(), Win::DWORD(Win::ERROR_ALREADY_EXISTS));
    const auto* again =
        static_cast<const unsigned char*>(Win::MapViewOfFile(second, Win::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[65543], 0x5A) << "both handles see one block";

    EXPECT_EQ(Win::UnmapViewOfFile(again), 1);
    EXPECT_EQ(Win::UnmapViewOfFile(view), 1);
    EXPECT_EQ(Win::UnmapViewOfFile(view), 0) << "a view is unmapped once";
    EXPECT_EQ(Win::CloseHandle(second), 1);
    EXPECT_EQ(Win::CloseHandle(first), 1);
}

TEST(FileMapping, RefusesBadRequests)
{
    Mapping m(UniqueName("b"));
    // Occupies the name with 4096 bytes, so that the first case below asks for the same name with
    // 8192 and has to be refused.
    ASSERT_NE(Win::CreateFileMappingA(Win::PAGING_FILE, nullptr, Win::PAGE_READWRITE, 0, 4096,
                                      m.name.c_str()),
              0);
    // Each row spoils one part of an otherwise acceptable request, so a failure points at the rule
    // given in why.
    struct Case
    {
        Win::HANDLE file;
        Win::DWORD size;
        const char* name;
        const char* why;
    } cases[] = {
        {Win::PAGING_FILE, 8192, m.name.c_str(), "a block of another size"},
        {Win::PAGING_FILE, 4096, "", "an empty name"},
        {Win::PAGING_FILE, 4096, "a/b", "a name with a separator"},
        {3, 4096, "VexaTestFile", "a real file instead of the paging file"},
        {Win::PAGING_FILE, 0, "VexaTestEmpty", "size 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win::CreateFileMappingA(c.file, nullptr, Win::PAGE_READWRITE, 0, c.size, c.name),
                  0)
            << c.why;
    EXPECT_EQ(Win::OpenFileMappingA(Win::FILE_MAP_READ, 0, "VexaTestMissing"), 0);
    EXPECT_EQ(Win::GetLastError(), Win::DWORD(Win::ERROR_FILE_NOT_FOUND));
    Win::HANDLE readOnly = Win::OpenFileMappingA(Win::FILE_MAP_READ, 0, m.name.c_str());
    ASSERT_NE(readOnly, 0);
    // The access chosen when the handle was opened limits its views, even though the block itself
    // was created as PAGE_READWRITE.
    EXPECT_EQ(Win::MapViewOfFile(readOnly, Win::FILE_MAP_WRITE, 0, 0, 0), nullptr)
        << "a read-only handle gives no writable view";
    EXPECT_EQ(Win::MapViewOfFile(readOnly, Win::FILE_MAP_READ, 0, 0, 8192), nullptr)
        << "a view longer than the block";
    Win::CloseHandle(readOnly);
}

TEST(FileMapping, NamesArePerUserAndSession)
{
    const std::string a = Win::FileMappingSystemName("Vexa");
    EXPECT_NE(a.find(std::to_string(geteuid())), std::string::npos) << a;
    std::string b;
    {
        // The variable is changed just for this inner scope. The name is built while it is in
        // force, so b belongs to the other session and a to the real one.
        VexaTest::ScopedEnv other("XDG_RUNTIME_DIR", "/run/user/other-session");
        b = Win::FileMappingSystemName("Vexa");
    }
    EXPECT_NE(a, b) << "two sessions of one user never share a block";
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds)
{
    TempFolder dir;
    const std::string path = dir.Path() + "/x.lock";
    Win::InstanceLock first;
    ASSERT_TRUE(first.TryAcquire(path));
    // Another process: flock locks belong to open file descriptions, so a
    // child that opens the file anew is refused while we hold it.
    VexaTest::ChildGuard children;
    // The child reports through its exit code, turned round: 0 means the lock was refused, as it
    // should be. It leaves with _exit, so the copied test neither goes on with the remaining tests
    // nor runs destructors such as that of dir, which belongs to the parent.
    const pid_t child = children.Adopt(fork());
    if (child == 0) {
        Win::InstanceLock other;
        _exit(other.TryAcquire(path) ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // The wait is bounded, so a child that hangs fails the test instead of stopping the whole run.
    // The lock is released after it, since the child must meet it while held.
    ASSERT_TRUE(children.Wait(child, status, std::chrono::seconds(60)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock is held";
    first.Release();
    Win::InstanceLock later;
    EXPECT_TRUE(later.Acquire(path, 1000)) << "a released lock can be taken";
}

TEST(InstanceChannel, MessageAndAnswerTravelBetweenProcesses)
{
    TempFolder dir;
    const std::string path = dir.Path() + "/x.socket";
    // The socket has to listen before the fork; otherwise the child could send before there is
    // anything to connect to.
    const int listener = Win::ListenInstanceSocket(path);
    ASSERT_GE(listener, 0);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may connect";

    VexaTest::ChildGuard children;
    const pid_t child = children.Adopt(fork());
    if (child == 0) {
        // The four fields carry different values, so a swapped field shows up at the receiver. The
        // negative lParam and the negative answer -42 also check that the sign survives the trip.
        Win::InstanceMessage m{0x12345678u, 0x501, 7, -9};
        int32_t result = 0;
        const bool ok = Win::SendInstanceMessage(path, m, result, 5000);
        _exit(ok && result == -42 ? 0 : 1);
    }
    Win::InstanceMessage got;
    int connection = -1;
    // A failed accept is not final: it is tried up to 500 times with a pause of 10 ms after each
    // failure, and the first connection ends the loop.
    for (int i = 0; i < 500 && connection < 0; ++i) {
        connection = Win::AcceptInstanceMessage(listener, got, 2000);
        if (connection < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(connection, 0);
    EXPECT_EQ(got.hWnd, 0x12345678u);
    EXPECT_EQ(got.message, 0x501u);
    EXPECT_EQ(got.wParam, 7u);
    EXPECT_EQ(got.lParam, -9);
    // The answer must go out before the wait for the child, because the child exits after
    // SendInstanceMessage returns. Waiting first would leave both sides waiting for each other.
    EXPECT_TRUE(Win::ReplyInstanceMessage(connection, -42));
    int status = 0;
    ASSERT_TRUE(children.Wait(child, status, std::chrono::seconds(60)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the sender gets the receiver's answer";
    Win::CloseInstanceSocket(listener, path);
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket file goes with the listener";

    int32_t result = 0;
    EXPECT_FALSE(Win::SendInstanceMessage(path, Win::InstanceMessage{}, result, 200))
        << "nobody listens";
}

TEST(InstanceChannel, RuntimeFolderIsPrivate)
{
    TempFolder dir;
    // Mode 0755 lets group and others read and enter: 0755 & 077 is 055. The folder chosen instead
    // must give 0 in the same test below and belong to the effective user.
    const std::string open = dir.Path() + "/open";
    mkdir(open.c_str(), 0755);
    std::string chosen;
    {
        VexaTest::ScopedEnv runtime("XDG_RUNTIME_DIR", open);
        chosen = Win::RuntimeFolder();
    }
    EXPECT_NE(chosen, open) << "a runtime folder that others may enter is not used";
    ASSERT_FALSE(chosen.empty());
    struct stat st;
    ASSERT_EQ(lstat(chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
}

} // namespace
