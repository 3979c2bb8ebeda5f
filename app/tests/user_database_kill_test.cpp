// A program killed while it changes the user database leaves a database
// that opens with every user: each operation that writes the file runs in a
// child process that is killed at each write, fsync, rename and unlink in
// turn. The temporary files a killed rebuild leaves are private and go with
// the next rebuild in that folder.

#include "app/user_database.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char NAME[] = "VEXA Registration";
using Names = std::vector<SV::String>;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A legacy-form record of "older" (password "wxyz") in a file of its own.
std::string LegacyFile()
{
    std::string f(32, '\0');
    f[0] = f[1] = 'I';
    f[2] = 10;
    std::memcpy(&f[4], NAME, std::strlen(NAME));
    f[28] = 32;
    std::string r(524, '\0');
    r[0] = 100;
    r[4] = char(524 & 0xFF);
    r[5] = char(524 >> 8);
    const uint32_t next = 32 + 524;
    r[8] = char(next & 0xFF);
    r[9] = char(next >> 8);
    std::memcpy(&r[12], "older", 5);
    const char legacy[] = {0, 'w', 'x', 'y'};
    std::memcpy(&r[12 + 96], legacy, sizeof legacy);
    r[12 + 384] = 3;
    for (size_t at : {386u, 390u, 394u})
        std::memset(&r[12 + at], 0xFF, 4);
    return f + r + std::string(12, '\0');
}

class UserDatabaseKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EncodedPassword::SetIterations(1000); // keeps the tests fast
        const char* home = std::getenv("HOME");
        std::string templ = std::string(home && *home ? home : "/tmp") + "/userdb-kill.XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        path = dir + "/vexa.pwd";
        // The database of every round: the legacy user, the Administrator
        // with a password, a user whose password has expired, and bob.
        Save(path, LegacyFile());
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.Create("admin-pass"), 0);
        XUserEntry lab("lab", "Lab User", 3, "", EncodedPassword());
        lab.SetValidity(3600);
        ASSERT_EQ(lab.SetPassword("user-pass"), 0);
        lab.SetExpiry(1); // long past
        ASSERT_EQ(db.AddUserEntry(lab), 0);
        ASSERT_EQ(
            db.AddUserEntry(XUserEntry("bob", "Bob", 3, "", EncodedPassword::Make("bob-pass"))), 0);
        base = Bytes(path);
    }
    void TearDown() override
    {
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (Win::IsTempFileName(e.path().filename().string())) found.push_back(e.path());
        return found;
    }

    // Runs op killed at every kill point in turn, from a fresh copy of the
    // database each time; after each kill, check sees the database. Returns
    // the number of kill points the operation passed.
    int KillAtEveryPoint(const std::function<void()>& op,
                         const std::function<void(const std::string& where)>& check)
    {
        const mode_t databaseMode = [&] {
            struct stat st;
            return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0644;
        }();
        for (int n = 1; n < 500; ++n) {
            if (base.empty())
                std::remove(path.c_str());
            else
                Save(path, base);
            const int r = Win::KillPoint::RunKilledAt(n, op);
            if (r < 0) {
                ADD_FAILURE() << "the child failed at kill point " << n;
                return n;
            }
            const std::string where = "killed at kill point " + std::to_string(n);
            if (r == 0) {
                check("not killed");
                return n - 1;
            }
            check(where);
            // What a killed rebuild leaves is private, or already has the
            // database's rights when the kill came just before its rename.
            for (const std::string& temp : TempFiles()) {
                struct stat st;
                if (stat(temp.c_str(), &st) != 0) continue;
                const mode_t mode = st.st_mode & 0777;
                EXPECT_TRUE(mode == 0600 || mode == databaseMode) << where << ": " << temp;
            }
            // The next rebuild in the folder removes them.
            {
                const bool exists = std::filesystem::exists(path);
                XUserDatabase db(NAME, path.c_str());
                EXPECT_EQ(exists ? db.DeleteUserEntry("nobody") : db.Create("admin-pass"), 0)
                    << where;
            }
            EXPECT_TRUE(TempFiles().empty()) << where << ": stale temporary files stay";
        }
        ADD_FAILURE() << "the operation never ended";
        return 0;
    }

    // The database opens, with protection on, and lists exactly one of the
    // given user sets, each user found by its name.
    void ExpectWhole(const std::string& where, const std::vector<Names>& allowed)
    {
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.GetError(), 0) << where;
        EXPECT_EQ(db.GetProtection(), 1) << where;
        Names names;
        ASSERT_EQ(db.GetUserList(names), 0) << where;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), names), allowed.end())
            << where << ": " << ::testing::PrintToString(names);
        for (const SV::String& name : names) {
            XUserEntry e;
            EXPECT_EQ(db.SeekUserEntry(name, e), 0) << where << ": " << name.StdString();
        }
    }
    // The registration key open, as an administrator's login leaves it
    // (adding and deleting users certify what they change).
    static void AsAdministrator(XUserDatabase& db)
    {
        SV::String key;
        if (db.UnlockRegistrationKey("Administrator", "admin-pass", key) != 0 || key.IsEmpty())
            _exit(6);
        XUserDatabase::SetRegistrar("Administrator", key);
    }
    // Logs the user in with the first password that fits; -1 when none does.
    int LoginWith(const char* user, std::vector<const char*> passwords)
    {
        for (size_t i = 0; i < passwords.size(); ++i) {
            XUserDatabase db(NAME, path.c_str());
            XUserEntry e;
            if ((db.GetUserAccount(user, passwords[i], e) & 0xFFFF) == 0) return int(i);
        }
        return -1;
    }

    std::string dir, path, base;
    const Names all{"older", "Administrator", "lab", "bob"};
};

// Regression: a record was rewritten with its size 0 first and the real size
// last, and a kill between the two lost every user behind it.
TEST_F(UserDatabaseKill, PasswordChangeKeepsEveryUser)
{
    // A password change rewrites bob's record: killed anywhere, every user
    // is there and bob logs in with the old or the new password.
    const int points = KillAtEveryPoint(
        [&] {
            XUserDatabase db(NAME, path.c_str());
            XUserEntry bob;
            if (db.SeekUserEntry("bob", bob) != 0) _exit(3);
            if (bob.ChangePassword(bob.GetEncodedPassword(), "bob-new-pass") != 0) _exit(4);
            if (db.WriteUserEntry(bob) != 0) _exit(5);
        },
        [&](const std::string& where) {
            ExpectWhole(where, {all});
            EXPECT_GE(LoginWith("bob", {"bob-pass", "bob-new-pass"}), 0) << where;
        });
    EXPECT_GE(points, 2) << "the change writes the file";
}

TEST_F(UserDatabaseKill, LoginsThatWriteBackKeepEveryUser)
{
    // A login that upgrades an old password form, and a grace login, write
    // the user's record back.
    const struct
    {
        const char* user;
        const char* password;
    } logins[] = {{"older", "wxyz"}, {"lab", "user-pass"}};
    for (const auto& login : logins) {
        SCOPED_TRACE(login.user);
        const int points = KillAtEveryPoint(
            [&] {
                XUserDatabase db(NAME, path.c_str());
                XUserEntry e;
                if ((db.GetUserAccount(login.user, login.password, e) & 0xFFFF) != 0) _exit(3);
            },
            [&](const std::string& where) {
                ExpectWhole(where, {all});
                EXPECT_EQ(LoginWith(login.user, {login.password}), 0) << where;
            });
        EXPECT_GE(points, 2) << "the login writes the record back";
    }
}

TEST_F(UserDatabaseKill, CreateAddAndDeleteKeepEveryUser)
{
    // Create over the existing file rewrites the Administrator; adding and
    // deleting leave the old or the new list.
    int points = KillAtEveryPoint(
        [&] {
            XUserDatabase db(NAME, path.c_str());
            if (db.Create("new-admin-pass") != 0) _exit(3);
        },
        [&](const std::string& where) {
            ExpectWhole(where, {all});
            EXPECT_GE(LoginWith("Administrator", {"admin-pass", "new-admin-pass"}), 0) << where;
        });
    EXPECT_GE(points, 2) << "Create";

    const Names added{"older", "Administrator", "lab", "bob", "dan"};
    points = KillAtEveryPoint(
        [&] {
            XUserDatabase db(NAME, path.c_str());
            AsAdministrator(db);
            if (db.AddUserEntry(
                    XUserEntry("dan", "Dan", 3, "", EncodedPassword::Make("dan-pass"))) != 0)
                _exit(3);
        },
        [&](const std::string& where) {
            ExpectWhole(where, {all, added});
        });
    EXPECT_GE(points, 2) << "Add";

    const Names deleted{"older", "Administrator", "lab"};
    points = KillAtEveryPoint(
        [&] {
            XUserDatabase db(NAME, path.c_str());
            AsAdministrator(db);
            if (db.DeleteUserEntry("bob") != 0) _exit(3);
        },
        [&](const std::string& where) {
            ExpectWhole(where, {all, deleted});
        });
    EXPECT_GE(points, 2) << "Delete";
}

TEST_F(UserDatabaseKill, CreatingTheFileLeavesNoneOrAWholeOne)
{
    // A new database is made whole before it takes its name: killed, there
    // is no database yet or a complete one with its Administrator.
    base.clear();
    std::remove(path.c_str());
    const int points = KillAtEveryPoint(
        [&] {
            std::remove(path.c_str());
            XUserDatabase db(NAME, path.c_str());
            if (db.Create("admin-pass") != 0) _exit(3);
        },
        [&](const std::string& where) {
            if (!std::filesystem::exists(path)) return;
            ExpectWhole(where, {{"Administrator"}});
        });
    EXPECT_GE(points, 2);
}

} // namespace VEXA_UNITY_ID
} // namespace
