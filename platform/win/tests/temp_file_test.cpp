// Temporary files beside a target: private while they exist, named after
// the process that made them, and removed by the next one made in their
// folder once that process is gone, never another user's, machine's or
// running process's.

#include "platform/win/file_ops.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"
#include "platform/win/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// A temporary file made in the folder by a child process that has ended.
std::string MadeByAnEndedProcess(const std::string& folder)
{
    const std::string marker = folder + "/made-by";
    EXPECT_EQ(Win::KillPoint::RunKilledAt(0,
                                          [&] {
                                              std::string path;
                                              const int fd = Win::CreateTempFileIn(folder, &path);
                                              if (fd < 0) _exit(3);
                                              TempFolder::Write(marker, path);
                                          }),
              0);
    const std::string path = TempFolder::Read(marker);
    std::filesystem::remove(marker);
    return path;
}

unsigned Mode(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

TEST(TempFile, NewOnesArePrivateAndCarryTheirMakersName)
{
    // A new temporary file lies in the folder asked for, is of mode 0600
    // whatever the umask, and is known by its name.
    TempFolder dir;
    const mode_t oldMask = umask(0);
    char out[Win::MAX_PATH];
    ASSERT_TRUE(Win::CreateTempFileInA(dir.Path().c_str(), out));
    umask(oldMask);
    const std::string path = out;
    EXPECT_EQ(path.rfind(dir.Path() + "/.~vx" + std::to_string(getpid()) + "-", 0), 0u) << path;
    EXPECT_TRUE(Win::IsTempFileName(NameOf(path)));
    EXPECT_EQ(Mode(path), 0600u) << "nobody else may read it";
    for (const char* other : {"plate.vdx", ".~vx.tmp", ".~vx12-x-1-2.tmp", "~~x1A2B.tmp",
                              ".plate.vd~.AbC123", ".~vx12-34-0000abcd-0000abcd.tmp.bak"})
        EXPECT_FALSE(Win::IsTempFileName(other)) << other;
    EXPECT_FALSE(Win::CreateTempFileInA((dir / "missing").c_str(), out));
    EXPECT_EQ(Win::GetLastError(), Win::ERROR_PATH_NOT_FOUND);
}

TEST(TempFile, StaleOnesOfThisUserGoWithTheNextOneInTheirFolder)
{
    // Left by an ended process of this user on this machine: removed when
    // the next temporary file is made there. Kept: this running process's
    // own, another folder's, another machine's, a link with such a name,
    // and files of other names.
    TempFolder dir, elsewhere;
    const std::string stale = MadeByAnEndedProcess(dir.Path());
    const std::string staleElsewhere = MadeByAnEndedProcess(elsewhere.Path());
    ASSERT_TRUE(std::filesystem::exists(stale));
    std::string mine;
    const int fd = Win::CreateTempFileIn(dir.Path(), &mine);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(std::filesystem::exists(stale)) << "an ended process's file goes";
    EXPECT_TRUE(std::filesystem::exists(staleElsewhere)) << "only the folder saved into";

    // Forged from a real name: the same process id with another start time
    // (the id was given anew), and another machine's.
    const std::string name = NameOf(mine);
    const size_t first = name.find('-'), second = name.find('-', first + 1),
                 third = name.find('-', second + 1);
    const std::string reused = name.substr(0, first) + "-1" + name.substr(second);
    const std::string foreign =
        name.substr(0, second) + "-12345678" + name.substr(third, name.size() - third);
    ASSERT_TRUE(Win::IsTempFileName(reused) && Win::IsTempFileName(foreign)) << reused << foreign;
    TempFolder::Write(dir / reused, "x");
    TempFolder::Write(dir / foreign, "x");
    const std::string linked = MadeByAnEndedProcess(elsewhere.Path());
    const std::string link = dir / NameOf(linked);
    std::filesystem::rename(linked, dir / "target");
    ASSERT_EQ(symlink((dir / "target").c_str(), link.c_str()), 0);
    TempFolder::Write(dir / "plate.vdx", "keep");

    EXPECT_EQ(Win::RemoveStaleTempFiles(dir.Path()), 1) << "the reused process id's file";
    EXPECT_FALSE(std::filesystem::exists(dir / reused));
    EXPECT_TRUE(std::filesystem::exists(mine)) << "this running process's own stays";
    EXPECT_TRUE(std::filesystem::exists(dir / foreign)) << "another machine's stays";
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "a link is never taken for a file";
    EXPECT_EQ(TempFolder::Read(dir / "target"), "");
    EXPECT_EQ(TempFolder::Read(dir / "plate.vdx"), "keep");
}

TEST(TempFile, AnotherUsersStaleFileStays)
{
    // A stale temporary file that belongs to another user is not this
    // user's to remove.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempFolder dir;
    const std::string stale = MadeByAnEndedProcess(dir.Path());
    ASSERT_EQ(chown(stale.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Win::RemoveStaleTempFiles(dir.Path()), 0);
    EXPECT_TRUE(std::filesystem::exists(stale));
}

TEST(TempFile, ReplacementTakesItsRightsOnlyWithTheName)
{
    // A private temporary file that replaces a file takes that file's
    // rights, and a new file's when there was none, as it takes the name.
    TempFolder dir;
    TempFolder::Write(dir / "old.ini", "old");
    ASSERT_EQ(chmod((dir / "old.ini").c_str(), 0640), 0);
    char temp[Win::MAX_PATH];
    ASSERT_TRUE(Win::CreateTempFileInA(dir.Path().c_str(), temp));
    TempFolder::Write(temp, "new");
    ASSERT_TRUE(Win::ReplaceFileA((dir / "old.ini").c_str(), temp, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(Mode(dir / "old.ini"), 0640u);
    EXPECT_EQ(TempFolder::Read(dir / "old.ini"), "new");

    const mode_t mask = umask(022);
    ASSERT_TRUE(Win::CreateTempFileInA(dir.Path().c_str(), temp));
    TempFolder::Write(temp, "first");
    ASSERT_TRUE(Win::ReplaceFileA((dir / "new.ini").c_str(), temp, nullptr, 0, nullptr, nullptr));
    umask(mask);
    EXPECT_EQ(Mode(dir / "new.ini"), 0644u) << "the rights of a new file";
}

} // namespace
