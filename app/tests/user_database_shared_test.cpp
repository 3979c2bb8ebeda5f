// One user database for several OS accounts: in a folder that carries their
// group, the database and its key are that group's (0660, the folder's
// group), so that each account logs in and changes it; an account outside
// the group reads nothing. Elsewhere they stay their owner's alone. The
// accounts are played by children that take other uids (root only).

#include "app/user_database.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";
constexpr gid_t LAB = 47100; // the group the lab's accounts share

struct Account
{
    uid_t uid;
    gid_t gid;
    bool inLab;
};
const Account ALICE{47101, 47101, true}, BOB{47102, 47102, true}, EVE{47103, 47103, false};

// Runs the step as the account in a child; its exit code (0: the step
// held; 100 + n: expectation n failed).
int As(const Account& who, const std::function<int()>& step)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {LAB};
        if (setgroups(who.inLab ? 1 : 0, groups) != 0 || setgid(who.gid) != 0 ||
            setuid(who.uid) != 0)
            _exit(99);
        _exit(step());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Stat
{
    mode_t mode = 0;
    gid_t gid = 0;
};
Stat StatOf(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    return {mode_t(st.st_mode & 0777), st.st_gid};
}

class SharedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "two OS accounts need root to be played";
        EncodedPassword::SetIterations(1000);
        XUserDatabase::SetKeyBits(1024);
    }
    void TearDown() override
    {
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        XUserDatabase::SetKeyBits(XUserDatabase::DEFAULT_KEY_BITS);
    }
};

TEST_F(SharedDatabase, TwoAccountsOfTheFoldersGroupShareOneDatabase)
{
    VexaTest::TempFolder folder("/tmp", "vexa-shared");
    ASSERT_EQ(chown(folder.Path().c_str(), 0, LAB), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0770), 0);
    const std::string path = folder / "vexa.pwd";

    // Alice makes the database and a user.
    EXPECT_EQ(As(ALICE,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     if (db.Create("admin-pass") != 0) return 101;
                     XUserEntry jdoe("jdoe", "John Doe", 3, "", EncodedPassword());
                     jdoe.SetPassword("john-pass");
                     return db.AddUserEntry(jdoe) == 0 ? 0 : 102;
                 }),
              0);
    for (const std::string& file : {path, path + ".key"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(StatOf(file).mode, 0660u);
        EXPECT_EQ(StatOf(file).gid, LAB);
    }
    // Bob logs in with it, as jdoe and as the Administrator, who adds a
    // user; Alice logs in as that user.
    EXPECT_EQ(As(BOB,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     if (db.GetError() != 0) return 101;
                     XUserEntry e;
                     if (db.GetUserAccount("jdoe", "john-pass", e) != 0) return 102;
                     SV::String key;
                     if (db.GetUserAccount("Administrator", "admin-pass", e) != 0 ||
                         db.UnlockRegistrationKey("Administrator", "admin-pass", key) != 0 ||
                         key.IsEmpty())
                         return 104;
                     XUserDatabase::SetRegistrar("Administrator", key);
                     XUserEntry mroe("mroe", "Mary Roe", 3, "", EncodedPassword());
                     mroe.SetPassword("mary-pass");
                     return db.AddUserEntry(mroe) == 0 ? 0 : 103;
                 }),
              0);
    EXPECT_EQ(StatOf(path).gid, LAB) << "Bob's rebuild is the group's too";
    EXPECT_EQ(StatOf(path).mode, 0660u);
    EXPECT_EQ(As(ALICE,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     XUserEntry e;
                     return db.GetUserAccount("mroe", "mary-pass", e) == 0 ? 0 : 101;
                 }),
              0);
    // An account outside the group reads neither the database nor its key.
    EXPECT_EQ(As(EVE,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     return db.GetProtection() == -1 && access(path.c_str(), R_OK) != 0 &&
                                    access((path + ".key").c_str(), R_OK) != 0
                                ? 0
                                : 101;
                 }),
              0);
}

TEST_F(SharedDatabase, ElsewhereTheDatabaseStaysItsOwnersAlone)
{
    // The folder's group may not write it: it carries no group.
    VexaTest::TempFolder folder("/tmp", "vexa-private");
    ASSERT_EQ(chown(folder.Path().c_str(), ALICE.uid, LAB), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0750), 0);
    const std::string path = folder / "vexa.pwd";
    EXPECT_EQ(As(ALICE,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     return db.Create("admin-pass") == 0 ? 0 : 101;
                 }),
              0);
    for (const std::string& file : {path, path + ".key"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(StatOf(file).mode, 0600u);
    }
    EXPECT_EQ(As(BOB,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     return db.GetProtection() == -1 ? 0 : 101;
                 }),
              0);
}

} // namespace VEXA_UNITY_ID
} // namespace
