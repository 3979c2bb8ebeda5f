// One user database for several OS accounts: in a folder that carries their
// group, the database and its key are that group's (0660, the folder's
// group), so that each account logs in and changes it; an account outside
// the group reads nothing. Elsewhere they stay their owner's alone. The
// accounts are played by children that take other uids (root only).

#include "app/login_dialog.h"
#include "app/user_database.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// A configuration made in an account's own folder and moved into a group
// folder keeps its rights (0600, the account's group): another account of
// the group is refused with the key file named and what to run, and its
// GxP files are named the same way. The owner's next start gives the files
// the group's rights, and the other account works with them.
TEST_F(SharedDatabase, AConfigurationMovedIntoAGroupFolderBecomesTheGroups)
{
    VexaTest::TempFolder top("/tmp", "vexa-move");
    ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
    const std::string own = top / "own", shared = top / "shared";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), ALICE.uid, ALICE.gid), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 02770), 0);
    ASSERT_EQ(chown(shared.c_str(), 0, LAB), 0);
    ASSERT_EQ(chmod(shared.c_str(), 02770), 0);
    const std::vector<std::string> gxp = {"D2Dens.glp", "D2Dens.glp.seal", "glp-versions.ini",
                                          "glp-versions.key"};
    EXPECT_EQ(As(ALICE,
                 [&] {
                     XUserDatabase db(REG, (own + "/vexa.pwd").c_str());
                     if (db.Create("admin-pass") != 0) return 101;
                     for (const std::string& name : gxp) {
                         const std::string file = own + "/" + name;
                         if (!VexaTest::WriteFile(file, name) || chmod(file.c_str(), 0600) != 0)
                             return 102;
                     }
                     return 0;
                 }),
              0);
    // Moved as a whole, rights and owner kept.
    for (const std::string& name : {std::string("vexa.pwd"), std::string("vexa.pwd.key")})
        ASSERT_EQ(rename((own + "/" + name).c_str(), (shared + "/" + name).c_str()), 0);
    for (const std::string& name : gxp)
        ASSERT_EQ(rename((own + "/" + name).c_str(), (shared + "/" + name).c_str()), 0);
    const std::string path = shared + "/vexa.pwd";
    ASSERT_EQ(StatOf(path + ".key").mode, 0600u);

    // Each file the group cannot use is named with what to run.
    const auto advised = [](const std::string& text, const std::string& file) {
        return text.find(file + " is ") != std::string::npos &&
               text.find("chgrp 47100 '" + file + "' && chmod 0660 '" + file + "'") !=
                   std::string::npos;
    };
    EXPECT_EQ(
        As(BOB,
           [&] {
               XUserDatabase db(REG, path.c_str());
               if (db.GetError() != 59 + 7 * 65536) return 101;
               const std::string text = GetRegistrationErrorText(db.GetError(), &db).StdString();
               if (!advised(text, path) || text.find(", mode 0600, group ") == std::string::npos)
                   return 102;
               const std::string gxpAdvice =
                   XUserDatabase::ShareConfiguration(shared.c_str()).StdString();
               for (const std::string& name : gxp)
                   if (!advised(gxpAdvice, shared + "/" + name)) return 103;
               return 0;
           }),
        0);
    // A database opened to the group by hand, its key not: the key named.
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    ASSERT_EQ(chown(path.c_str(), ALICE.uid, LAB), 0);
    EXPECT_EQ(As(BOB,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     if (db.GetError() != 59 + 20 * 65536) return 101;
                     const std::string text =
                         GetRegistrationErrorText(db.GetError(), &db).StdString();
                     return text.find("its key file cannot be used\r\n\r\n") != std::string::npos &&
                                    advised(text, path + ".key")
                                ? 0
                                : 102;
                 }),
              0);
    // The owner starts once: every file is the group's now.
    EXPECT_EQ(As(ALICE,
                 [&] {
                     if (!XUserDatabase::ShareConfiguration(shared.c_str()).IsEmpty()) return 101;
                     XUserDatabase db(REG, path.c_str());
                     return db.GetError() == 0 ? 0 : 102;
                 }),
              0);
    std::vector<std::string> files = {path, path + ".key"};
    for (const std::string& name : gxp)
        files.push_back(shared + "/" + name);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(StatOf(file).mode, 0660u);
        EXPECT_EQ(StatOf(file).gid, LAB);
    }
    EXPECT_EQ(As(BOB,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     XUserEntry e;
                     if (db.GetUserAccount("Administrator", "admin-pass", e) != 0) return 101;
                     return XUserDatabase::ShareConfiguration(shared.c_str()).IsEmpty() ? 0 : 102;
                 }),
              0);
}

// A rebuild killed before its rename leaves a full copy of the database
// beside it; in a group folder the next account of the group to open the
// database removes it, whoever left it.
TEST_F(SharedDatabase, TheCopiesAKilledRebuildLeavesGoWithTheNextOpen)
{
    VexaTest::TempFolder folder("/tmp", "vexa-copies");
    ASSERT_EQ(chown(folder.Path().c_str(), 0, LAB), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 02770), 0);
    const std::string path = folder / "vexa.pwd";
    EXPECT_EQ(As(ALICE,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     return db.Create("admin-pass") == 0 ? 0 : 101;
                 }),
              0);
    const auto copies = [&] {
        int n = 0;
        for (const std::string& name : folder.Files())
            n += Win::IsTempFileName(name) ? 1 : 0;
        return n;
    };
    // Alice's rebuild killed at each step until one leaves a copy behind.
    int killedAt = 0;
    for (int n = 1; n < 40 && copies() == 0; ++n) {
        const int r = As(ALICE, [&] {
            XUserDatabase db(REG, path.c_str());
            XUserEntry e;
            return Win::KillPoint::RunKilledAt(n,
                                               [&] {
                                                   if (db.SetLockAfter(uint16_t(3 + n)) != 0)
                                                       _exit(3);
                                               }) == 1
                       ? 0
                       : 50;
        });
        if (r == 0) killedAt = n;
    }
    ASSERT_GT(copies(), 0) << "no kill left a copy";
    ASSERT_GT(killedAt, 0);
    // Bob only logs in (nothing is written): the copy goes.
    EXPECT_EQ(As(BOB,
                 [&] {
                     XUserDatabase db(REG, path.c_str());
                     XUserEntry e;
                     return db.GetUserAccount("Administrator", "admin-pass", e) == 0 ? 0 : 101;
                 }),
              0);
    EXPECT_EQ(copies(), 0) << ::testing::PrintToString(folder.Files());
}

} // namespace VEXA_UNITY_ID
} // namespace
