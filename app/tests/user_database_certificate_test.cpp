// The registration key certifies the users: each user's certificate
// (login, full name, level, keys with their retirements) is signed by it,
// so that someone who holds the seal's key file and edits the database by
// hand (tests/data/user_db_forge.py, Python's struct and hmac) still fails
// the certificate; a database once sealed or certified is never read as an
// older version's; and the administrator's session certifies what the user
// management changes.

#include "app/user_database.h"
#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";
constexpr int32_t CHANGED = 59 + 19 * 65536;

class Certificates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EncodedPassword::SetIterations(1000);
        XUserDatabase::SetKeyBits(1024);
        path = folder / "vexa.pwd";
        XUserDatabase db(REG, path.c_str());
        ASSERT_EQ(db.Create("admin-pass"), 0);
        for (const auto& [login, name] : {std::pair{"jdoe", "John Doe"}, {"mroe", "Mary Roe"}}) {
            XUserEntry e(login, name, 3, "", EncodedPassword());
            e.SetPassword((std::string(login) + "-pass").c_str());
            ASSERT_EQ(db.AddUserEntry(e), 0);
        }
    }
    void TearDown() override
    {
        XUserDatabase::ClearRegistrar();
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        XUserDatabase::SetKeyBits(XUserDatabase::DEFAULT_KEY_BITS);
    }
    // The forger's edit, sealed again with the key file.
    void Forge(const std::vector<std::string>& edit)
    {
        std::vector<std::string> command{VexaTest::Python3(),
                                         VexaTest::SourceDir() + "/app/tests/data/user_db_forge.py",
                                         path, path + ".key"};
        command.insert(command.end(), edit.begin(), edit.end());
        const VexaTest::ProgramResult r = VexaTest::RunProgram(command);
        ASSERT_EQ(r.exitCode, 0) << r;
    }
    std::vector<SV::String> KeysOf(const char* login)
    {
        XUserDatabase db(REG, path.c_str());
        std::vector<SV::String> keys;
        for (const XUserDatabase::CertifiedKey& k : db.GetCertificate(login).keys)
            keys.push_back(k.publicHex);
        return keys;
    }
    int32_t LogIn(const char* login)
    {
        XUserDatabase db(REG, path.c_str());
        XUserEntry e;
        return db.GetUserAccount(login, (std::string(login) + "-pass").c_str(), e);
    }

    VexaTest::TempFolder folder{"certificates"};
    std::string path;
};

TEST_F(Certificates, WhatIsEditedOutsideTheProgramFailsItsCertificate)
{
    ASSERT_EQ(LogIn("jdoe"), 0);
    const std::vector<SV::String> jdoe = KeysOf("jdoe"), mroe = KeysOf("mroe");
    ASSERT_EQ(jdoe.size(), 1u);
    ASSERT_EQ(mroe.size(), 1u);
    SV::String forgedPrivate, forgedPublic;
    ASSERT_TRUE(SigningKeys::GenerateKeyPair(forgedPrivate, forgedPublic, 1024));
    const std::string base = VexaTest::ReadFile(path), baseKey = VexaTest::ReadFile(path + ".key");
    struct Case
    {
        const char* what;
        std::vector<std::string> edit;
        int32_t login;               // jdoe's login afterwards
        std::function<void()> check; // what the certificates say then
    } cases[] = {
        {"jdoe made an administrator",
         {"level", "jdoe", "1"},
         CHANGED,
         [&] {
             XUserDatabase db(REG, path.c_str());
             EXPECT_FALSE(db.GetCertificate("jdoe").valid);
         }},
        {"jdoe renamed", {"name", "jdoe", "Jane Doe"}, CHANGED, [] {}},
        {"the forger's key added as a retired key of jdoe",
         {"add-key", "jdoe", forgedPublic.StdString()},
         0,
         [&] { EXPECT_EQ(KeysOf("jdoe"), jdoe) << "the certificate names jdoe's keys only"; }},
        {"jdoe's public key copied into mroe's record",
         {"copy-key", "jdoe", "mroe"},
         0,
         [&] { EXPECT_EQ(KeysOf("mroe"), mroe) << "mroe's certificate names mroe's key"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VexaTest::WriteFile(path, base);
        VexaTest::WriteFile(path + ".key", baseKey);
        Forge(c.edit);
        {
            XUserDatabase db(REG, path.c_str());
            EXPECT_EQ(db.GetError(), 0) << "the seal fits: it was made again";
        }
        EXPECT_EQ(LogIn("jdoe"), c.login);
        c.check();
    }
}

TEST_F(Certificates, ADatabaseOnceSealedIsNeverReadAsAnOlderVersions)
{
    const std::string base = VexaTest::ReadFile(path), baseKey = VexaTest::ReadFile(path + ".key");
    // The seal and its key removed, the Administrator given a plain legacy
    // password (an older version's form): refused, whatever else is gone.
    struct Case
    {
        const char* what;
        const char* strip;
        bool book;
        bool opens;
    } cases[] = {
        {"the seal and its key removed", "strip", false, false},
        {"everything but the users removed as well, GxP evaluations kept here", "strip-all", true,
         false},
        {"an older version's database (no GxP evaluation here)", "strip-all", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VexaTest::WriteFile(path, base);
        VexaTest::WriteFile(path + ".key", baseKey);
        std::remove((folder / SigningKeys::VERSION_BOOK).c_str());
        if (c.book) VexaTest::WriteFile(folder / SigningKeys::VERSION_BOOK, "[Evaluations]\n");
        Forge({c.strip});
        XUserDatabase db(REG, path.c_str());
        EXPECT_EQ(db.GetError(), c.opens ? 0 : CHANGED);
        EXPECT_EQ(db.GetProtection(), c.opens ? 1 : -1);
    }
    // Without its file, where GxP evaluations were kept, no empty
    // database (login off) is made.
    std::remove(path.c_str());
    std::remove((path + ".key").c_str());
    VexaTest::WriteFile(folder / SigningKeys::VERSION_BOOK, "[Evaluations]\n");
    XUserDatabase db(REG, path.c_str());
    EXPECT_NE(db.CreateIfMissing(), 0);
    EXPECT_FALSE(VexaTest::Exists(path));
}

TEST_F(Certificates, OnlyTheRegistrationKeyChangesUsersAndEveryAdministratorHoldsIt)
{
    XUserDatabase db(REG, path.c_str());
    // Without the registration key open: nothing is certified, nothing
    // changes.
    XUserEntry eve("eve", "Eve", 3, "", EncodedPassword());
    eve.SetPassword("eve-pass");
    EXPECT_EQ(db.AddUser(eve, "eve-pass"), 74);
    EXPECT_EQ(db.ChangeUserPassword("jdoe", nullptr, "reset-pass"), 74);
    EXPECT_EQ(db.DeleteUser("jdoe"), 74);
    SV::String key;
    ASSERT_EQ(db.UnlockRegistrationKey("jdoe", "jdoe-pass", key), 0);
    EXPECT_TRUE(key.IsEmpty()) << "a user holds no copy of it";
    ASSERT_EQ(db.UnlockRegistrationKey("Administrator", "admin-pass", key), 0);
    ASSERT_FALSE(key.IsEmpty());
    XUserDatabase::SetRegistrar("Administrator", key);
    // A new administrator gets a copy under the own password; changed to a
    // user, the copy goes.
    XUserEntry ada("ada", "Ada Admin", 1, "", EncodedPassword());
    ada.SetPassword("ada-pass");
    ASSERT_EQ(db.AddUser(ada, "ada-pass"), 0);
    SV::String adaKey;
    ASSERT_EQ(db.UnlockRegistrationKey("ada", "ada-pass", adaKey), 0);
    EXPECT_EQ(adaKey, key);
    const SV::String old("ada-pass");
    ASSERT_EQ(db.ChangeUserPassword("ada", &old, "ada-pass-2"), 0);
    ASSERT_EQ(db.UnlockRegistrationKey("ada", "ada-pass-2", adaKey), 0);
    EXPECT_EQ(adaKey, key) << "the copy follows the own password";
    XUserEntry demoted;
    ASSERT_EQ(db.SeekUserEntry("ada", demoted), 0);
    demoted.SetUserLevel(3);
    ASSERT_EQ(db.ModifyUser(demoted), 0);
    ASSERT_EQ(db.UnlockRegistrationKey("ada", "ada-pass-2", adaKey), 0);
    EXPECT_TRUE(adaKey.IsEmpty());
    EXPECT_EQ(db.GetCertificate("ada").level, 3);
    EXPECT_TRUE(db.GetCertificate("ada").valid);
}

TEST_F(Certificates, AnAdministratorsFirstLoginCertifiesADatabaseOfAnEarlierVersion)
{
    // A database as the earlier version kept it: sealed, users with keys of
    // their own made at their first login, no registration key.
    const std::string old = folder / "old.pwd";
    {
        XUserDatabase db(REG, old.c_str());
        ASSERT_EQ(db.Create(""), 0);
        XUserEntry admin;
        ASSERT_EQ(db.SeekUserEntry("Administrator", admin), 0);
        ASSERT_EQ(admin.ChangePassword(admin.GetEncodedPassword(), "admin-pass"), 0);
        ASSERT_EQ(db.WriteUserEntry(admin), 0);
        ASSERT_EQ(db.AddUserEntry(
                      XUserEntry("lab", "Lab User", 3, "", EncodedPassword::Make("lab-pass"))),
                  0);
        ASSERT_FALSE(db.IsCertified());
        SV::String key;
        ASSERT_EQ(db.UnlockSigningKey("lab", "lab-pass", key), 0);
        ASSERT_FALSE(key.IsEmpty()) << "made at the first login, as before";
    }
    XUserDatabase db(REG, old.c_str());
    const std::vector<SV::String> labKeys = db.GetPublicKeys("lab");
    EXPECT_EQ(db.CertifyDatabase("lab", "lab-pass"), 61) << "only an administrator";
    ASSERT_EQ(db.CertifyDatabase("Administrator", "admin-pass"), 0);
    ASSERT_TRUE(db.IsCertified());
    EXPECT_EQ(db.GetFingerprint().Len(), 64);
    const XUserDatabase::Certificate lab = db.GetCertificate("lab");
    ASSERT_TRUE(lab.valid);
    ASSERT_EQ(lab.keys.size(), 1u);
    EXPECT_EQ(lab.keys[0].publicHex, labKeys.at(0)) << "the key the user had, certified";
    EXPECT_EQ(lab.certifier, SV::String("Administrator"));
    // From now on the database makes no key of its own.
    XUserEntry dan("dan", "Dan", 3, "", EncodedPassword::Make("dan-pass"));
    ASSERT_EQ(db.AddUserEntry(dan), 0) << "this object holds the registration key";
    SV::String danKey;
    ASSERT_EQ(db.UnlockSigningKey("dan", "dan-pass", danKey), 0);
    EXPECT_TRUE(danKey.IsEmpty()) << "an administrator sets dan's password to give him one";
}

} // namespace VEXA_UNITY_ID
} // namespace
