/*
 * Checks the handles of CreateFileA against real files: which opens may coexist, within a process
 * and between processes, then reading, writing, seeking, open errors, names and times. A sharing
 * test typically holds one handle, tries a second open, and expects success or
 * ERROR_SHARING_VIOLATION. Child processes report through pipes or their exit code, because their
 * handles and last error cannot be seen from the parent. The last test covers a handle that is
 * closed while the program exits.
 */
#include "platform/win/file.h"

#include "platform/win/tests/temp_folder.h"
#include "testing/child_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Win;

namespace {

constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD creation = OPEN_EXISTING)
{
    return CreateFileA(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                       INVALID_HANDLE_VALUE);
}

// One pair of opens. The second succeeds when the access of either side is covered by what the
// other side shares: access2 within share1, and access1 within share2.
struct ShareCase
{
    const char* what;
    DWORD access1, share1, access2, share2;
    bool secondOpens;
};

// For "second denies writes, first writes" the second's R lies within SR | SW, but the first's W
// is not in the second's SR, so the open is refused although the first handle would have allowed
// it. In the row above it the first access is R, and the same second open succeeds.
const ShareCase kShareCases[] = {
    {"two sharing readers", R, SR | SW, R, SR | SW, true},
    {"readers that deny writing", R, SR, R, SR, true},
    {"writer after reader denying writes", R, SR, W, SR | SW, false},
    {"reader after exclusive", R | W, 0, R, SR | SW, false},
    {"reader after writer denying reads", W, SW, R, SR | SW, false},
    {"second denies writes, first only reads", R, SR | SW, R, SR, true},
    {"second denies writes, first writes", W, SR | SW, R, SR, false},
    {"second denies reads, first reads", R, SR | SW, W, SW, false},
    {"two sharing writers", W, SR | SW, W, SR | SW, true},
    {"old-file read after old-file read", R, SR, R | W, SR | SW, false},
};

// POSIX record locks held by one process never conflict with each other, so refusals between two
// handles of this process cannot rest on them.
TEST(FileShare, ConflictsBetweenTwoHandlesOfOneProcess)
{
    TempFolder dir;
    const std::string path = dir / "shared.dat";
    TempFolder::Write(path, "data");
    for (const ShareCase& c : kShareCases) {
        SCOPED_TRACE(c.what);
        const HANDLE first = Open(path, c.access1, c.share1);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        const HANDLE second = Open(path, c.access2, c.share2);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second != INVALID_HANDLE_VALUE)
            EXPECT_TRUE(CloseHandle(second));
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(CloseHandle(first));
        // Once the first handle is closed the second open always works.
        const HANDLE again = Open(path, c.access2, c.share2);
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

// With POSIX record locks, closing one descriptor of a file drops the locks the process has on
// that file, also those taken through other descriptors. Here b must go on denying writes after a
// is closed.
TEST(FileShare, ClosingOneHandleKeepsTheOthersLocks)
{
    TempFolder dir;
    const std::string path = dir / "f";
    TempFolder::Write(path, "x");
    const HANDLE a = Open(path, R, SR);
    const HANDLE b = Open(path, R, SR);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    CloseHandle(a);
    EXPECT_EQ(Open(path, W, SR | SW), INVALID_HANDLE_VALUE) << "b still denies writing";
    CloseHandle(b);
    const HANDLE c = Open(path, W, SR | SW);
    EXPECT_NE(c, INVALID_HANDLE_VALUE);
    CloseHandle(c);
}

// Runs body in a child process and returns its exit code.
template <class F> int InChild(F body)
{
    const pid_t pid = fork();
    // _exit ends the child with the body's result, without running the exit handlers or flushing
    // the buffered output copied from the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // 100 stands for a child that did not exit by itself, such as one ended by a signal; the
    // bodies passed here return 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(FileShare, ConflictsBetweenProcesses)
{
    TempFolder dir;
    const std::string path = dir / "held.dat";
    TempFolder::Write(path, "data");

    // This process holds the file exclusively: another process is refused.
    HANDLE held = Open(path, R | W, 0);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(InChild([&] {
                  const HANDLE h = Open(path, R, SR | SW);
                  return h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0
                                                                                                : 1;
              }),
              0);
    CloseHandle(held);
    EXPECT_EQ(InChild([&] { return Open(path, R, SR | SW) != INVALID_HANDLE_VALUE ? 0 : 1; }), 0);

    // Another process holds it while denying writes: our writer is refused,
    // our reader is not.
    int toParent[2], toChild[2];
    // toParent tells that the child has the file open, toChild lets it go; without the first the
    // parent could try its open too early.
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    VexaTest::ChildGuard children;
    const pid_t pid = children.Adopt(fork());
    if (pid == 0) {
        const HANDLE h = Open(path, R, SR);
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1); // hold until told
        // Leaves without CloseHandle, so that the writer opened further down shows that the end of
        // the process alone releases the file.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(Open(path, W, SR | SW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    const HANDLE reader = Open(path, R, SR | SW);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_TRUE(children.Wait(pid, status, std::chrono::seconds(60)));
    const HANDLE writer = Open(path, W, SR | SW);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the lock died with its process";
    CloseHandle(writer);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

// Two processes racing for exclusive opens: never both at once. Holding the
// file, each creates a sentinel that must not exist yet.
TEST(FileShare, ExclusiveOpensExcludeEachOtherUnderRace)
{
    TempFolder dir;
    const std::string path = dir / "contended";
    const std::string sentinel = dir / "inside";
    TempFolder::Write(path, "x");
    auto contend = [&] {
        int wins = 0;
        for (int i = 0; i < 500; ++i) {
            const HANDLE h = Open(path, R | W, 0);
            if (h == INVALID_HANDLE_VALUE) continue;
            const int fd = open(sentinel.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            if (fd < 0) return -1; // the other process holds it too
            close(fd);
            // The sentinel has to go before the handle: were the handle closed first, the other
            // process could take the file, find the sentinel and report an overlap that never
            // happened.
            unlink(sentinel.c_str());
            CloseHandle(h);
            ++wins;
        }
        return wins;
    };
    const pid_t pid = fork();
    if (pid == 0) _exit(contend() < 0 ? 1 : 0);
    const int wins = contend();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_GE(wins, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileShare, RefusedCreateLeavesTheFileIntact)
{
    TempFolder dir;
    const std::string path = dir / "keep.dat";
    TempFolder::Write(path, "precious");
    const HANDLE holder = Open(path, R, SR);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation; otherwise the refused open would already have destroyed the contents.
    EXPECT_EQ(Open(path, R | W, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(TempFolder::Read(path), "precious");
    CloseHandle(holder);

    const HANDLE h = Open(path, R | W, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "success, the file was there";
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
}

TEST(FileHandle, ReadWriteSeekAndSize)
{
    TempFolder dir;
    const std::string path = dir / "rw.dat";
    const HANDLE h = Open(path, R | W, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 5u) << "a read stops at the end of the file";
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // The position is 11 here, the end: 11 - 5 gives 6, and 6 - 2 gives 4, which the failed seek
    // below must keep.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 4u);

    // A seek before the start fails and leaves the position unchanged.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u);

    // Beyond 4 GiB only with the high half.
    LONG high = 1;
    // high is read and written: 1 * 2^32 + 16 goes in, and the position comes back split the same
    // way. From there a further 0x7FFFFFFF would give 6442450959, which does not fit in the 32
    // bits returned, so without the high half the seek fails.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);

    FILETIME written;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    EXPECT_LE(std::abs(UnixFromFileTime(written) - time(nullptr)), 5);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "a handle closes once";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileHandle, AccessIsCheckedPerHandle)
{
    TempFolder dir;
    const std::string path = dir / "a";
    TempFolder::Write(path, "abc");
    char buf[4];
    DWORD n = 0;
    // The share flags allow the other side to read and write; the refusal comes from the access
    // this handle was opened with.
    const HANDLE reader = Open(path, R, SR | SW);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
    const HANDLE writer = Open(path, W, SR | SW);
    EXPECT_FALSE(ReadFile(writer, buf, 3, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
    EXPECT_FALSE(ReadFile(0, buf, 1, &n, nullptr)) << "descriptors not opened here are no handles";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileHandle, OpenErrors)
{
    TempFolder dir;
    const std::string existing = dir / "there";
    TempFolder::Write(existing, "x");
    struct Case
    {
        std::string path;
        DWORD access, creation, error;
    };
    // A missing file and a missing folder are told apart. CREATE_NEW on an existing file fails
    // with ERROR_FILE_EXISTS, whereas CREATE_ALWAYS succeeds there and leaves
    // ERROR_ALREADY_EXISTS.
    const Case cases[] = {
        {dir / "missing", R, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {dir / "no-folder/file", R | W, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {dir.Path(), R, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {existing, R | W, CREATE_NEW, ERROR_FILE_EXISTS},
        {existing, R, 99, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.path, c.access, SR | SW, c.creation), INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    if (geteuid() != 0) {
        chmod(existing.c_str(), 0444);
        EXPECT_EQ(Open(existing, R | W, SR | SW), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

TEST(FileHandle, Windows1252NamesAndBackslashes)
{
    TempFolder dir;
    // "\xE4rger \x80.txt" is "ärger €.txt" in Windows-1252.
    const std::string name1252 = dir.Path() + "\\\xE4rger \x80.txt";
    const HANDLE h = Open(name1252, W, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Looked up under its UTF-8 name: E4 became C3 A4, 80 became E2 82 AC, and the backslash a
    // folder separator.
    EXPECT_TRUE(TempFolder::Exists(dir / "\xC3\xA4rger \xE2\x82\xAC.txt"));
}

TEST(FileTime, ConversionsToFields)
{
    SYSTEMTIME st;
    // FILETIME counts steps of 100 ns from 1601, and 1970 lies 11644473600 seconds later: times
    // 10^7 this is 0x019DB1DED53E8000, split into the two halves below.
    const FILETIME epoch = FileTimeFromUnix(0);
    EXPECT_EQ(epoch.dwHighDateTime, 0x019DB1DEu);
    EXPECT_EQ(epoch.dwLowDateTime, 0xD53E8000u);
    ASSERT_TRUE(FileTimeToSystemTime(&epoch, &st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 4) << "a Thursday";
    // The second argument is in nanoseconds: 250000000 is a quarter of a second, or 2500000 steps
    // of 100 ns, and comes out as 250 ms.
    const FILETIME t = FileTimeFromUnix(1706709909, 250000000); // 2024-01-31 14:05:09.25
    ASSERT_TRUE(FileTimeToSystemTime(&t, &st));
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(st.wMilliseconds, 250);
    EXPECT_EQ(UnixFromFileTime(FileTimeFromUnix(-1)), -1);
}

// A file held by a static made before the first file was opened is closed
// at exit after the statics made later are gone; its handle is still known
// (images kept in statics close their files that way). The child process
// is a fresh run of this test alone, so that no file was opened before.
TEST(FileDeathTest, AFileClosedByAStaticAtExitIsStillKnown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Owner
            {
                // owner is complete before Open is called, and statics are destroyed in reverse
                // order of construction, so an ordinary static made by that first open would be
                // destroyed before ~Owner runs.
                HANDLE file = INVALID_HANDLE_VALUE;
                ~Owner()
                {
                    // exit is already running, and calling it again is undefined; _Exit ends the
                    // process at once with a code that the expected 0 cannot match.
                    if (!CloseHandle(file)) std::_Exit(3);
                }
            };
            static Owner owner;
            owner.file = Open("/dev/null", R, SR | SW);
            std::exit(owner.file != INVALID_HANDLE_VALUE ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
