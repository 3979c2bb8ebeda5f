/*
 * Exercises the file calls on real files in a temporary folder: deleting, moving, copying,
 * replacing with a backup, temporary names, folders and attributes. A typical test prepares files
 * through TempFolder, makes a call, reads the last error before another call can change it, and
 * then looks at the disk to see what survived. Handles opened through Hold, here or in a forked
 * child, play the other program that has a file open. Kill points make a replacement fail at a
 * chosen step.
 */
#include "platform/win/file_ops.h"

#include "platform/win/file.h"
#include "platform/win/kill_point.h"
#include "platform/win/tests/temp_folder.h"
#include "testing/child_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Win;

namespace {

// The share flags state what others may still do while the handle is open, so a holder without
// FILE_SHARE_DELETE blocks deletion and moving. The caller owns the handle and has to close it.
HANDLE Hold(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0,
                       INVALID_HANDLE_VALUE);
}

// Counts the direct entries of the folder, without descending into subfolders. The iterator
// reports names that start with a dot but not "." and "..", so a hidden temporary file left behind
// raises the count.
size_t EntryCount(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(DeleteFile, RefusedWhileAnotherHandleHoldsTheFile)
{
    TempFolder dir;
    const std::string path = dir / "evaluation.vdx";
    TempFolder::Write(path, "data");
    const HANDLE h = Hold(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(TempFolder::Exists(path));

    // Held by another process: refused too.
    CloseHandle(h);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    VexaTest::ChildGuard children;
    const pid_t pid = children.Adopt(fork());
    if (pid == 0) {
        const HANDLE c = Hold(path, GENERIC_READ, FILE_SHARE_READ);
        (void)!write(ready[1], c == INVALID_HANDLE_VALUE ? "n" : "y", 1);
        // The child keeps its handle by staying alive; _exit then leaves without running the rest
        // of the test program or its exit handlers in the copy.
        sleep(30);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    children.KillAll();
    close(ready[0]);
    close(ready[1]);
    close(ready[1]);

    EXPECT_TRUE(DeleteFileA(path.c_str())) << "free once the holder is gone";
    EXPECT_FALSE(TempFolder::Exists(path));

    // A handle that grants deletion does not block it.
    TempFolder::Write(path, "data");
    const HANDLE lenient =
        Hold(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    CloseHandle(lenient);
}

TEST(DeleteFile, Errors)
{
    TempFolder dir;
    EXPECT_FALSE(DeleteFileA((dir / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA((dir / "no/missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA(dir.Path().c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a folder is not deleted as a file";
    // Root passes permission checks regardless of the mode, so the case makes sense for other
    // users. Removing a name on a POSIX system asks for write access to the folder, which this
    // user has; the refusal therefore has to come from the file's own mode.
    if (geteuid() != 0) {
        const std::string readOnly = dir / "ro";
        TempFolder::Write(readOnly, "x");
        chmod(readOnly.c_str(), 0444);
        EXPECT_FALSE(DeleteFileA(readOnly.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(TempFolder::Exists(readOnly));
    }
}

TEST(MoveFile, NeverReplacesAnExistingTarget)
{
    TempFolder dir;
    const std::string a = dir / "a.txt";
    const std::string b = dir / "b.txt";
    TempFolder::Write(a, "new");
    TempFolder::Write(b, "old");
    // A plain POSIX rename would replace b silently, so the call has to detect the existing
    // target; both contents are read back to show that neither file was touched.
    EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TempFolder::Read(a), "new");
    EXPECT_EQ(TempFolder::Read(b), "old");

    const std::string c = dir / "sub\\c.txt"; // '\' is a separator
    std::filesystem::create_directory(dir / "sub");
    EXPECT_TRUE(MoveFileA(a.c_str(), c.c_str()));
    EXPECT_FALSE(TempFolder::Exists(a));
    EXPECT_EQ(TempFolder::Read(dir / "sub/c.txt"), "new");

    EXPECT_FALSE(MoveFileA(a.c_str(), (dir / "d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A held file stays where it is.
    const HANDLE h = Hold(b, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(MoveFileA(b.c_str(), (dir / "e").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    EXPECT_TRUE(MoveFileA(b.c_str(), (dir / "e").c_str()));
}

TEST(CopyFile, CopiesThroughATemporaryFileBesideTheTarget)
{
    TempFolder dir;
    const std::string src = dir / "src.dat";
    const std::string dst = dir / "dst.dat";
    // The bytes run 0, 7, 14 up to 252, and then 259 wraps to 3, so the content includes zero
    // bytes and would expose a copy that treats it as text.
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    TempFolder::Write(src, big);
    // 0640 differs from the 0600 of a new temporary file and from the 0644 that a common umask
    // yields, so finding it on the copy shows that it came from the source.
    chmod(src.c_str(), 0640);

    ASSERT_TRUE(CopyFileA(src.c_str(), dst.c_str(), 1));
    EXPECT_EQ(TempFolder::Read(dst), big);
    struct stat s1, s2;
    stat(src.c_str(), &s1);
    stat(dst.c_str(), &s2);
    EXPECT_EQ(s2.st_mode & 0777, 0640u);
    EXPECT_EQ(s2.st_mtim.tv_sec, s1.st_mtim.tv_sec) << "the modification time is kept";

    TempFolder::Write(src, "second");
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), 1));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(TempFolder::Read(dst), big);
    EXPECT_TRUE(CopyFileA(src.c_str(), dst.c_str(), 0));
    EXPECT_EQ(TempFolder::Read(dst), "second");
    EXPECT_EQ(EntryCount(dir.Path()), 2u) << "no temporary file is left";

    // A target that someone holds is not replaced; a source held without
    // read sharing is not read.
    HANDLE h = Hold(dst, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    h = Hold(src, GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);

    EXPECT_FALSE(CopyFileA((dir / "missing").c_str(), dst.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA(src.c_str(), (dir / "no/x").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(TempFolder::Read(dst), "second");
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(ReplaceFile, KeepsTheOldFileAsBackup)
{
    TempFolder dir;
    const std::string target = dir / "eval.vdx";
    const std::string fresh = dir / "eval.tmp";
    const std::string backup = dir / "eval.vd~";
    TempFolder::Write(target, "version 1");
    chmod(target.c_str(), 0604);
    TempFolder::Write(backup, "version 0");
    TempFolder::Write(fresh, "version 2");

    // The versions move one place along: version 2 takes the target's name, version 1 the
    // backup's, and version 0 is gone. Three files go in and two remain, because the new file is
    // moved and not copied.
    ASSERT_TRUE(ReplaceFileA(target.c_str(), fresh.c_str(), backup.c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(target), "version 2");
    EXPECT_EQ(TempFolder::Read(backup), "version 1");
    EXPECT_FALSE(TempFolder::Exists(fresh));
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
    struct stat st;
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0604u) << "the saved file keeps the old permissions";

    // Without backup, and onto a missing target.
    TempFolder::Write(fresh, "version 3");
    // With a null backup name version 2 is dropped; the backup of the earlier call is not touched
    // and stays at version 1.
    ASSERT_TRUE(ReplaceFileA(target.c_str(), fresh.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(target), "version 3");
    EXPECT_EQ(TempFolder::Read(backup), "version 1");
    const std::string other = dir / "new.vdx";
    TempFolder::Write(fresh, "first");
    ASSERT_TRUE(
        ReplaceFileA(other.c_str(), fresh.c_str(), (dir / "new.vd~").c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(other), "first");
    EXPECT_FALSE(TempFolder::Exists(dir / "new.vd~"));
}

TEST(ReplaceFile, RefusalChangesNothing)
{
    TempFolder dir;
    const std::string target = dir / "t";
    const std::string fresh = dir / "f";
    const std::string backup = dir / "b";
    TempFolder::Write(target, "old");
    TempFolder::Write(fresh, "new");
    const HANDLE h = Hold(target, GENERIC_READ, FILE_SHARE_READ);
    // The sharing conflict has to be found before the first change, since a backup made ahead of
    // the check would remain after the refusal.
    EXPECT_FALSE(ReplaceFileA(target.c_str(), fresh.c_str(), backup.c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    EXPECT_EQ(TempFolder::Read(target), "old");
    EXPECT_EQ(TempFolder::Read(fresh), "new");
    EXPECT_FALSE(TempFolder::Exists(backup));
    EXPECT_FALSE(
        ReplaceFileA(target.c_str(), (dir / "none").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TempFolder::Read(target), "old");
}

TEST(ReplaceFile, AFailedStepReportsFailureAndLeavesOneWholeVersion)
{
    // Each changing step of a replacement with backup fails in turn (its
    // kill point armed for a failure): the call reports the failure, the
    // target holds the old or the new version, and the backup is the old
    // version whenever there is one; a call that reports success holds the
    // new version. Once the armed step lies past the last one, the
    // replacement succeeds.
    int steps = 0;
    // The loop finds the number of steps by itself. If a replacement passed 5 points, rounds 1 to
    // 5 would fail one point each, and round 6 would count 5, less than n, and end the loop. A new
    // folder per round keeps the leftovers of one round out of the next.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        TempFolder dir;
        const std::string target = dir / "eval.vdx";
        const std::string fresh = dir / "eval.tmp";
        const std::string backup = dir / "eval.vd~";
        TempFolder::Write(target, "version 1");
        TempFolder::Write(backup, "version 0");
        TempFolder::Write(fresh, "version 2");
        KillPoint::ArmFailure(n);
        const BOOL replaced =
            ReplaceFileA(target.c_str(), fresh.c_str(), backup.c_str(), 0, nullptr, nullptr);
        const int passed = KillPoint::Count();
        // The armed step belongs to no folder or object, so it has to be cleared before the loop
        // ends; otherwise it could strike in a later test.
        KillPoint::ArmFailure(0);
        const std::string now = TempFolder::Read(target);
        EXPECT_TRUE(now == "version 1" || now == "version 2") << now;
        const std::string kept = TempFolder::Read(backup);
        EXPECT_TRUE(kept == "version 0" || kept == "version 1") << kept;
        // The old version must be in the backup before the new one takes its place. The reverse is
        // not required: with version 1 still in the target, the backup may hold either version 0
        // or version 1.
        if (now == "version 2") {
            EXPECT_EQ(kept, "version 1");
        }
        // Success implies the new version, but a failure does not imply the old one, as a step
        // after the rename may be the one that failed.
        if (replaced) {
            EXPECT_EQ(now, "version 2");
        }
        if (passed < n) {
            EXPECT_TRUE(replaced) << "no step failed";
            break;
        }
        if (!replaced) ++steps;
        ASSERT_LT(n, 50);
    }
    EXPECT_GE(steps, 3) << "flush, link, rename at least";
}

TEST(TempFileName, UniqueNamesInTheGivenFolder)
{
    TempFolder dir;
    char first[MAX_PATH], second[MAX_PATH];
    const std::string folder = dir.Path() + "\\";
    const UINT u1 = GetTempFileNameA(folder.c_str(), "~~xyz", 0, first);
    const UINT u2 = GetTempFileNameA(dir.Path().c_str(), "~~x", 0, second);
    ASSERT_NE(u1, 0u);
    ASSERT_NE(u2, 0u);
    EXPECT_STRNE(first, second);
    for (const char* name : {first, second}) {
        const std::string n = name;
        EXPECT_EQ(n.substr(0, dir.Path().size() + 4), dir.Path() + "/~~x") << n;
        // One separator, three prefix characters, four of number and four for ".tmp"; with "~~xyz"
        // cut to "~~x" both names have the same length.
        EXPECT_EQ(n.size(), dir.Path().size() + 1 + 3 + 4 + 4) << "prefix cut to three";
        EXPECT_TRUE(TempFolder::Exists(n)) << "the name is reserved by an empty file";
        EXPECT_EQ(TempFolder::Read(n), "");
    }
    // A given number only forms the name.
    char formed[MAX_PATH];
    // The number is written as four hexadecimal digits, 0x1F as 001F, and returned unchanged. A
    // number of 0, as in the calls above, asks for a free name instead.
    EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "ab", 0x1F, formed), 0x1Fu);
    EXPECT_EQ(std::string(formed), dir / "ab001F.tmp");
    EXPECT_FALSE(TempFolder::Exists(formed));

    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "~~x", 0, formed), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Folders, CreateRemoveAndAttributes)
{
    TempFolder dir;
    const std::string sub = dir / "sub";
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA((dir / "a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    TempFolder::Write(sub + "/f", "x");
    EXPECT_EQ(GetFileAttributesA((sub + "\\f").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFileA((sub + "/f").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Setting attributes makes a file its owner's alone: a copy of another
// user's read-only file (mode 0444) becomes writable for its owner only.
TEST(SetFileAttributes, MakesTheFileTheOwnersAlone)
{
    TempFolder dir;
    const std::string path = dir / "trail.vl~";
    TempFolder::Write(path, "entries");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The rows run on the same file, each starting from the mode left before it: 0444, 0600, 0400.
    // The last row thus shows that the owner's write permission comes back after a read-only
    // setting.
    const struct
    {
        DWORD attributes;
        mode_t mode;
    } cases[] = {{FILE_ATTRIBUTE_ARCHIVE, 0600},
                 {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 0400},
                 {FILE_ATTRIBUTE_NORMAL, 0600}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes)) << c.attributes;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask 07777 takes in the set-user, set-group and sticky bits, so these have to be
        // clear as well.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.attributes;
    }
    EXPECT_EQ(TempFolder::Read(path), "entries") << "the contents stay";

    EXPECT_FALSE(SetFileAttributesA((dir / "missing").c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesA(dir.Path().c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a folder";
    const std::string link = dir / "link";
    // The link points to a file whose attributes were set with success above, so the refusal must
    // come from the link itself.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_FALSE(SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a link is not followed";
}

} // namespace
