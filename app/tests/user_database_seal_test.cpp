// The user database is sealed by the program: a file edited outside it, at
// rest or while the program holds it, is refused; the seal is an HMAC that
// Python's hmac module checks; every user's signing key is kept encrypted
// under that user's password.

#include "app/login_dialog.h"
#include "app/tests/test_database.h"
#include "app/user_database.h"
#include "base/persist/vexa_crypto.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr int32_t D = 65536;
constexpr int32_t CHANGED = 59 + 19 * D;
const char NAME[] = "VEXA Registration";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const std::string& path, const std::string& b)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
}

uint32_t U32(const std::string& b, size_t at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

mode_t Mode(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class SealedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto db = testdb::NewDatabase(NAME, "sealed.pwd", "admin-pass", path);
        ASSERT_EQ(db->AddUserEntry(
                      XUserEntry("lab", "Lab User", 3, "", EncodedPassword::Make("lab-pass"))),
                  0);
        base = Bytes(path);
    }
    testdb::QuickKeys quick; // keeps the tests fast
    std::string path, base;
};

// The file and its key are the owner's alone; an older file readable by
// everyone becomes so at its next open.
TEST_F(SealedDatabase, FileAndKeyAreOwnerOnly)
{
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Mode(path + ".key"), 0600u);
    chmod(path.c_str(), 0644);
    XUserDatabase db(NAME, path.c_str());
    EXPECT_EQ(db.GetError(), 0);
    EXPECT_EQ(Mode(path), 0600u);
}

// The seal is the last record: an HMAC-SHA256 over every byte before its
// MAC field, keyed by the key file's key, as Python's hmac computes it.
TEST_F(SealedDatabase, SealIsAnHmacOfTheWholeFile)
{
    // (Behind the two user records: the registration key, its copy, the
    // users' keys and certificates.)
    const size_t seal = base.size() - 48 - 12;
    ASSERT_GT(seal, 32u + 2 * 524);
    EXPECT_EQ(uint8_t(base[seal]), 101);
    EXPECT_EQ(U32(base, seal + 4), 48u);
    EXPECT_EQ(base.substr(seal + 48), std::string(12, '\0')) << "the end of the list follows";
    const VexaTest::ProgramResult check = VexaTest::RunProgram(
        {"python3", "-c",
         "import hmac,hashlib,sys\n"
         "b=open(sys.argv[1],'rb').read(); k=bytes.fromhex(open(sys.argv[2]).readline().strip())\n"
         "s=int(sys.argv[3])\n"
         "sys.exit(0 if hmac.new(k, b[:s+16], hashlib.sha256).digest() == b[s+16:s+48] else 1)",
         path, path + ".key", std::to_string(seal)});
    EXPECT_EQ(check.exitCode, 0) << check;
}

// Edits made outside the program: a user given administrator rights, a
// plain legacy password written into a record, the seal taken off, a user
// appended behind the seal, another installation's key; each is refused
// with the message of a changed database.
TEST_F(SealedDatabase, AnEditedDatabaseIsRefused)
{
    const size_t lab = 32 + 524 + 12; // the lab user's 512 bytes
    const size_t seal = base.size() - 48 - 12;
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> edit;
    } cases[] = {
        {"level byte set to 1", [&](std::string& b) { b[lab + 384] = 1; }},
        {"legacy plain password",
         [&](std::string& b) {
             std::memset(&b[lab + 96], 0, 32);
             std::memcpy(&b[lab + 97], "abc", 3);
         }},
        {"seal removed", [&](std::string& b) { b = b.substr(0, seal) + std::string(12, '\0'); }},
        {"user appended behind the seal",
         [&](std::string& b) {
             std::string rec = b.substr(32 + 524, 524);
             rec[12] = 'm';
             b = b.substr(0, seal + 48) + rec + std::string(12, '\0');
         }},
        {"MAC byte flipped", [&](std::string& b) { b[seal + 20] ^= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = base;
        c.edit(b);
        Save(path, b);
        XUserDatabase db(NAME, path.c_str());
        EXPECT_EQ(db.GetError(), CHANGED);
        EXPECT_EQ(db.GetProtection(), -1);
        EXPECT_NE(GetRegistrationErrorText(db.GetError(), &db)
                      .StdString()
                      .find("failed:\r\nfile has been changed outside the program"),
                  std::string::npos);
        XUserEntry e;
        EXPECT_NE(db.GetUserAccount("lab", "abcd", e) & 0xFFFF, 0);
    }
    // The same file with another key.
    Save(path, base);
    Save(path + ".key", std::string(64, 'a') + "\nsealed\n");
    chmod((path + ".key").c_str(), 0600);
    XUserDatabase db(NAME, path.c_str());
    EXPECT_EQ(db.GetError(), CHANGED);
}

// The file is checked at every read, also while this program holds it.
TEST_F(SealedDatabase, AnEditWhileOpenIsRefusedAtTheNextRead)
{
    XUserDatabase db(NAME, path.c_str());
    ASSERT_EQ(db.GetError(), 0);
    std::string b = base;
    b[32 + 524 + 12 + 384] = 1;
    Save(path, b);
    XUserEntry e;
    EXPECT_EQ(db.SeekUserEntry("lab", e), CHANGED);
}

// An older version's unsealed file opens (its legacy passwords count) and
// is sealed at its first change; after that an unsealed file is refused.
TEST_F(SealedDatabase, AnOlderUnsealedFileOpensUntilItWasSealed)
{
    const size_t seal = 32 + 2 * 524;
    std::string legacy = base.substr(0, seal) + std::string(12, '\0');
    std::memset(&legacy[32 + 524 + 12 + 96], 0, 32);
    std::memcpy(&legacy[32 + 524 + 12 + 97], "old", 3); // "old?" in the legacy form
    std::remove((path + ".key").c_str());
    Save(path, legacy);
    {
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.GetError(), 0);
        EXPECT_FALSE(db.IsSealed());
        XUserEntry e;
        EXPECT_EQ(db.GetUserAccount("lab", "old!", e), 0) << "legacy form, upgraded and sealed";
        EXPECT_TRUE(db.IsSealed());
        EXPECT_EQ(db.GetUserAccount("lab", "old!", e), 0);
    }
    Save(path, legacy);
    XUserDatabase db(NAME, path.c_str());
    EXPECT_EQ(db.GetError(), CHANGED) << "an unsealed file once the database was sealed";
}

// A user's signing key in a certified database: the administrator issues
// it (encrypted under the password; its private half is not in the file),
// the same key at every login and after the user's own password change;
// an administrator's reset retires it (the certificate says when) and
// issues a new one; a deleted user's keys stay certified, retired, for
// what they signed. Without the registration key open none of it changes.
TEST_F(SealedDatabase, SigningKeyFollowsThePassword)
{
    {
        XUserDatabase db(NAME, path.c_str());
        SV::String key;
        ASSERT_EQ(db.UnlockRegistrationKey("Administrator", "admin-pass", key), 0);
        ASSERT_FALSE(key.IsEmpty());
        XUserDatabase::SetRegistrar("Administrator", key);
        ASSERT_TRUE(db.GetCertificate("lab").valid);
        EXPECT_TRUE(db.GetCertificate("lab").keys.empty()) << "added without a password";
        ASSERT_EQ(db.ChangeUserPassword("lab", nullptr, "lab-pass"), 0);
    }
    SV::String first, again;
    {
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.UnlockSigningKey("lab", "lab-pass", first), 0);
        ASSERT_FALSE(first.IsEmpty());
        ASSERT_EQ(db.UnlockSigningKey("lab", "lab-pass", again), 0);
        EXPECT_EQ(again, first);
        const XUserDatabase::Certificate c = db.GetCertificate("lab");
        ASSERT_TRUE(c.valid);
        ASSERT_EQ(c.keys.size(), 1u);
        EXPECT_EQ(c.keys[0].retired, 0u);
    }
    const std::string file = Bytes(path);
    // (The end of the PKCS#8 text: the prime factors, not the modulus that
    // the public half shares.)
    EXPECT_EQ(file.find(first.StdString().substr(first.Len() - 60, 40)), std::string::npos)
        << "the private key is stored encrypted";
    const SV::String publicKey = [&] {
        XUserDatabase db(NAME, path.c_str());
        return db.GetCertificate("lab").keys.at(0).publicHex;
    }();
    // The key signs, and the certified public half verifies it.
    auto signer = VexaCrypto::CreateSigner(first.GetStr());
    auto verifier = VexaCrypto::CreateVerifier(publicKey.GetStr());
    ASSERT_TRUE(signer && verifier);
    const SV::String message("trail entries digest");
    EXPECT_TRUE(verifier->Verify(message, signer->Sign(message)));

    {
        XUserDatabase db(NAME, path.c_str());
        const SV::String old("lab-pass");
        ASSERT_EQ(db.ChangeUserPassword("lab", &old, "lab-pass-2"), 0);
        SV::String key;
        ASSERT_EQ(db.UnlockSigningKey("lab", "lab-pass-2", key), 0);
        EXPECT_EQ(key, first) << "a password change keeps the key";
        EXPECT_EQ(db.UnlockSigningKey("lab", "lab-pass", key), 61) << "the old password no more";
        ASSERT_EQ(db.ChangeUserPassword("lab", nullptr, "lab-pass-3"), 0);
        ASSERT_EQ(db.UnlockSigningKey("lab", "lab-pass-3", key), 0);
        EXPECT_NE(key, first) << "a reset makes a new key";
        const XUserDatabase::Certificate c = db.GetCertificate("lab");
        ASSERT_EQ(c.keys.size(), 2u);
        EXPECT_EQ(c.keys[0].publicHex, publicKey);
        EXPECT_GT(c.keys[0].retired, 0u) << "the retired key, with its moment";
        EXPECT_EQ(c.keys[1].retired, 0u);
        ASSERT_EQ(db.DeleteUserEntry("lab"), 0);
        const XUserDatabase::Certificate gone = db.GetCertificate("lab");
        ASSERT_TRUE(gone.valid) << "a deleted user's signatures verify";
        ASSERT_EQ(gone.keys.size(), 2u);
        EXPECT_GT(gone.keys[1].retired, 0u);
        XUserDatabase::ClearRegistrar();
        EXPECT_EQ(db.ChangeUserPassword("Administrator", nullptr, "admin-pass-2"), 74)
            << "no reset without the registration key";
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
