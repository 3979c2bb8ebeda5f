// Files shared by the accounts of a folder's group: a folder its group may
// write (and others may not) carries the group; files and folders made in
// it are that group's, anywhere else their owner's alone. Played with the
// process's own group, which every account may give its files.

#include "platform/win/group_folder.h"
#include "platform/win/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(GroupFolder, FilesAndFoldersMadeInAFolderThatCarriesAGroupAreThatGroups)
{
    TempFolder t;
    const std::string file = t / "vexa.pwd", sub = t / "Kolvane";
    struct Case
    {
        mode_t folder;
        bool carries;
        mode_t file;
        mode_t sub;
    } cases[] = {
        {0770, true, 0660, 02770},
        {02775, true, 0660, 02770},
        {0700, false, 0600, 0700},
        {0777, false, 0600, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(chmod(t.Path().c_str(), c.folder), 0);
        EXPECT_EQ(Win::FolderCarriesGroup(t.Path().c_str()), c.carries);
        TempFolder::Write(file, "x");
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        EXPECT_FALSE(Win::IsSharedFileTrusted(file.c_str())) << "others may read it";
        EXPECT_TRUE(Win::ShareAsFolder(file.c_str()));
        EXPECT_EQ(ModeOf(file), c.file);
        EXPECT_TRUE(Win::IsSharedFileTrusted(file.c_str()));
        ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
        EXPECT_TRUE(Win::ShareFolderLikeParent(sub.c_str()));
        EXPECT_EQ(ModeOf(sub), c.sub);
        ASSERT_EQ(rmdir(sub.c_str()), 0);
    }
    ASSERT_EQ(chmod(t.Path().c_str(), 0700), 0);
    ASSERT_EQ(symlink(file.c_str(), (t / "link").c_str()), 0);
    EXPECT_FALSE(Win::IsSharedFileTrusted((t / "link").c_str())) << "a link is not followed";
}

} // namespace VEXA_UNITY_ID
} // namespace
