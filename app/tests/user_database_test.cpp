/*
 * Runs the user database against real files, in the home folder or in folders made for one test,
 * and checks results both through its methods and byte by byte in the file. Files of older
 * versions are put together by hand with Record and MakeFile, which give the unsealed layout;
 * Create and the calls after it give the sealed one. Many tests open a second object on the same
 * path, so that what they check has gone through the file. The iteration count of the key
 * derivation is shared by the whole process, so tests that lower it put it back.
 */
#include "app/user_database.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// An error code carries its main number in the low 16 bits and a detail above them: 59 + 16 * D is
// main number 59 with detail 16. A code such as 67 * D has main number 0 and so counts as a
// success with a remark.
constexpr int32_t D = 65536;
const char NAME[] = "VEXA Registration";

std::string Path(const char* file)
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/" + file;
}

// A file that cannot be opened gives an empty vector, so the size checks have to come before any
// indexing.
std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const std::string& path, const std::vector<unsigned char>& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// Little-endian, as the file stores its numbers. The top byte is widened to unsigned before the
// shift, because a byte of 0x80 or more shifted by 24 would not fit an int.
uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A database file with one record per given 512-byte record image.
std::vector<unsigned char> MakeFile(const std::vector<std::vector<unsigned char>>& records,
                                    uint16_t version = 10, const char* name = NAME)
{
    // The 32-byte header: two signature bytes, the version at 2, the name at 4 (ended by the zeros
    // already there) and the offset of the first record at 28.
    std::vector<unsigned char> f(32, 0);
    f[0] = f[1] = 'I';
    f[2] = uint8_t(version);
    std::memcpy(&f[4], name, std::strlen(name));
    Put32(f, 28, 32);
    for (const auto& r : records) {
        // Each record has a 12-byte header before its 512 bytes, so its size field says 524. The
        // first one stands at 32 and names 32 + 524 = 556 as the next.
        size_t at = f.size();
        f.resize(at + 12 + 512, 0);
        f[at] = 100;
        Put32(f, at + 4, 524);
        Put32(f, at + 8, uint32_t(at + 524));
        std::memcpy(&f[at + 12], r.data(), 512);
    }
    // Twelve zero bytes are a record header with tag 0, which ends the list. Without records the
    // file is 32 + 12 = 44 bytes long. No seal is written, so the database takes the file for an
    // older version's.
    f.resize(f.size() + 12, 0);
    return f;
}

// Only the fields the tests need: login at 0, stored password at 96, level at 384. The three
// values of -1 from 386 on mean no validity period, no expiry and no grace count begun.
std::vector<unsigned char> Record(const char* user, const unsigned char* password32,
                                  short level = 3)
{
    std::vector<unsigned char> r(512, 0);
    std::memcpy(&r[0], user, std::strlen(user));
    std::memcpy(&r[96], password32, 32);
    r[384] = uint8_t(level);
    Put32(r, 386, 0xFFFFFFFF);
    Put32(r, 390, 0xFFFFFFFF);
    Put32(r, 394, 0xFFFFFFFF);
    return r;
}

class UserDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EncodedPassword::SetIterations(1000); // keeps the tests fast
        std::remove(path.c_str());
        // Without the key of an earlier test's sealed database, the files
        // made here by hand are an older version's.
        std::remove((path + ".key").c_str());
    }
    // The count is a static member and would otherwise stay at 1000 for tests outside this
    // fixture.
    void TearDown() override
    {
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
    }
    std::string path = Path("vexa.pwd");
};

// A fresh database is the 616-byte layout: header, the Administrator record
// with the empty password (login off), the seal, the end of the list.
TEST_F(UserDatabase, CreateOnMissingFileWritesTheLayout)
{
    // The constructor opens the file at once. A missing file is only reported here; nothing is
    // created until Create is called.
    XUserDatabase db(NAME, path.c_str());
    EXPECT_EQ(db.GetError(), 59 + 16 * D);
    ASSERT_EQ(db.Create(""), 0);
    EXPECT_EQ(db.GetProtection(), 0);
    std::vector<unsigned char> b = Bytes(path);
    // 32 for the header, 524 for the Administrator, 48 for the seal and 12 for the end of the list
    // make 616. An empty password brings no keys or certificates, which would add records.
    ASSERT_EQ(b.size(), 616u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("II\x0a\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[4])), NAME);
    EXPECT_EQ(U32(b, 28), 32u);
    EXPECT_EQ(b[32], 100);
    EXPECT_EQ(U32(b, 36), 524u);
    EXPECT_EQ(U32(b, 40), 556u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44])), "Administrator");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44 + 32])), "System Administrator");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44 + 96])), "QzKsrWCYxmRPY")
        << "crypt(\"\", \"Qz\"), as Python's crypt module computes it";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44 + 128])),
              "Fixed account for the administration of the user database.");
    EXPECT_EQ(b[556], 101) << "the seal";
    // The seal's size is its 12-byte header, 4 bytes of flags and 32 bytes of HMAC. From 556 it
    // therefore reaches to 604, where the end of the list begins.
    EXPECT_EQ(U32(b, 560), 48u);
    EXPECT_EQ(U32(b, 564), 604u);
    for (size_t i = 604; i < 616; ++i)
        EXPECT_EQ(b[i], 0) << "end of list at " << i;
}

// The first start of a configuration takes the installation's database
// together with its key file, or nothing: never a sealed database without
// its key, never a key without its database.
TEST_F(UserDatabase, AFirstStartCopiesTheDatabaseWithItsKeyOrNothing)
{
    VexaTest::TempFolder installed("installed");
    const std::string source = installed / "vexa.pwd";
    {
        // The inner scope closes the database before its files are read and copied.
        XUserDatabase db(NAME, source.c_str());
        ASSERT_EQ(db.Create(""), 0);
    }
    const std::string database = VexaTest::ReadFile(source),
                      key = VexaTest::ReadFile(source + ".key");
    const std::vector<unsigned char> older = MakeFile({});
    const std::string legacy(older.begin(), older.end());
    struct Case
    {
        const char* what;
        bool installedKey;     // the installation has the key file
        const char* targetKey; // what the target folder has as key file (nullptr: none)
        bool targetDatabase;   // the target folder has a database
        bool copied;
    } cases[] = {
        {"an empty folder", true, nullptr, false, true},
        {"a stray key file is replaced with the database's", true, "stray", false, true},
        {"an older version's database without a key file", false, nullptr, false, true},
        {"no key file to go with a stray one", false, "stray", false, false},
        {"a database is there", true, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VexaTest::TempFolder target("target");
        const std::string file = target / "vexa.pwd";
        // Both source files are set up anew for every case, since the case before may have removed
        // the key or left the other kind of database.
        VexaTest::WriteFile(source, c.installedKey ? database : legacy);
        if (c.installedKey)
            VexaTest::WriteFile(source + ".key", key);
        else
            std::remove((source + ".key").c_str());
        if (c.targetKey) VexaTest::WriteFile(file + ".key", c.targetKey);
        if (c.targetDatabase) VexaTest::WriteFile(file, "mine");
        EXPECT_EQ(
            XUserDatabase::CopyFromInstallation(installed.Path().c_str(), target.Path().c_str()),
            c.copied);
        // An existing database must keep its content. The text "mine" is no database, so the
        // checks that open the file are left out for this case.
        if (c.targetDatabase) {
            EXPECT_EQ(VexaTest::ReadFile(file), "mine");
            continue;
        }
        EXPECT_EQ(VexaTest::Exists(file), c.copied);
        if (!c.copied) continue;
        // The older version's database must arrive without a key file, because a key that says
        // "sealed" beside an unsealed file makes the opening fail.
        EXPECT_EQ(VexaTest::Exists(file + ".key"), c.installedKey);
        if (c.installedKey) {
            EXPECT_EQ(VexaTest::ReadFile(file + ".key"), key);
        }
        XUserDatabase db(NAME, file.c_str());
        EXPECT_EQ(db.GetError(), 0) << "the copy opens";
    }
}

// A fresh installation gets an empty database; an existing one stays.
TEST_F(UserDatabase, CreateIfMissingKeepsExistingFiles)
{
    {
        XUserDatabase db(NAME, path.c_str());
        EXPECT_EQ(db.CreateIfMissing(), 0);
        EXPECT_EQ(db.GetProtection(), 0);
        // No registrar is needed here: a database created with an empty password has no
        // registration key, so users are added without a certificate.
        ASSERT_EQ(db.AddUserEntry(XUserEntry("lab", EncodedPassword::Make("lab-pass"))), 0);
    }
    {
        XUserDatabase db(NAME, path.c_str());
        EXPECT_EQ(db.CreateIfMissing(), 0);
        std::vector<SV::String> names;
        db.GetUserList(names);
        EXPECT_EQ(names, (std::vector<SV::String>{"Administrator", "lab"}));
    }
    // Version 11 is newer than the 10 this program writes. Open checks the version before the
    // seal, so the key file left from the steps above does not change the result.
    Save(path, MakeFile({}, 11));
    XUserDatabase foreign(NAME, path.c_str());
    EXPECT_EQ(foreign.CreateIfMissing(), 59 + 36 * D) << "a damaged file is not replaced";
    EXPECT_EQ(Bytes(path).size(), 44u);
}

// A password set here is a PBKDF2 key in the reserved bytes, checked by an
// outside implementation, and only the right password logs in.
TEST_F(UserDatabase, NewPasswordIsSaltedKeyAndChecksOnlyWhenRight)
{
    {
        // With a password, Create also adds key and certificate records. The Administrator's
        // record still comes first, so its data starts at 32 + 12 = 44 as in the plain layout.
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.Create("a long secret phrase"), 0);
    }
    std::vector<unsigned char> b = Bytes(path);
    const unsigned char* rec = &b[44];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 96)), "PBKDF2-SHA256");
    // The reserved bytes start at 398 of the record: the form (1 byte), the rounds at 399, the
    // 16-byte salt at 403 and the 32-byte key at 419.
    EXPECT_EQ(rec[398], 2);
    EXPECT_EQ(U32(b, 44 + 399), 1000u);
    auto hex = [](const unsigned char* p, int n) {
        std::string s;
        char t[3];
        for (int i = 0; i < n; ++i) {
            std::snprintf(t, sizeof t, "%02x", p[i]);
            s += t;
        }
        return s;
    };
    // Salt and key go to Python as hex arguments, and the exit code alone carries the answer: 0
    // when Python derives the same key.
    const VexaTest::ProgramResult check =
        VexaTest::RunProgram({"python3", "-c",
                              "import hashlib,sys\n"
                              "sys.exit(0 if hashlib.pbkdf2_hmac('sha256', b'a long secret phrase',"
                              " bytes.fromhex(sys.argv[1]), 1000).hex() == sys.argv[2] else 1)",
                              hex(rec + 403, 16), hex(rec + 419, 32)});
    EXPECT_EQ(check.exitCode, 0) << "key must be PBKDF2-HMAC-SHA256 of the password" << check;

    XUserDatabase db(NAME, path.c_str());
    // Protection 1 means that the Administrator's record refuses the empty password.
    EXPECT_EQ(db.GetProtection(), 1);
    XUserEntry e;
    EXPECT_EQ(db.GetUserAccount("Administrator", "a long secret phrase", e), 0);
    EXPECT_EQ(e.GetLoginPassword(), "a long secret phrase");
    EXPECT_EQ(db.GetUserAccount("Administrator", "a long secret phrasE", e), 61);
    // "a long s" is the first 8 characters, which would be enough under the old DES form.
    EXPECT_EQ(db.GetUserAccount("Administrator", "a long s", e), 61) << "all characters count";
    EXPECT_EQ(db.GetUserAccount("Administrator", "", e), 61);
    // Logins are compared with their case, so this one is unknown (60) and not merely refused
    // (61).
    EXPECT_EQ(db.GetUserAccount("administrator", "a long secret phrase", e), 60);
}

// Old forms check their right password once and are then stored anew.
TEST_F(UserDatabase, OldFormsCheckAndUpgrade)
{
    // "Qzloy8oXuN8ew" is crypt("abc", "Qz") as computed by Python's crypt module.
    unsigned char crypt32[32] = "Qzloy8oXuN8ew";
    unsigned char legacy32[32] = {0, 'w', 'x', 'y'}; // "wxyz", the last character is not kept
    // The file is unsealed and has no key file beside it, which is what lets its legacy password
    // count.
    Save(path, MakeFile({Record("old", crypt32), Record("older", legacy32)}));
    XUserDatabase db(NAME, path.c_str());
    ASSERT_EQ(db.GetError(), 0);
    EXPECT_EQ(db.GetProtection(), 0) << "no Administrator record";
    XUserEntry e;
    EXPECT_EQ(db.GetUserAccount("old", "abd", e), 61);
    EXPECT_EQ(db.GetUserAccount("older", "", e), 61);
    EXPECT_EQ(db.GetUserAccount("older", "wxy", e), 61);
    EXPECT_EQ(db.GetUserAccount("old", "abc", e), 0);
    EXPECT_EQ(db.GetUserAccount("older", "wxyz", e), 0);
    // Each successful login has rebuilt the file with the new form. The second record's data now
    // starts at 44 + 524 = 568.
    std::vector<unsigned char> b = Bytes(path);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44 + 96])), "PBKDF2-SHA256");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[44 + 524 + 96])), "PBKDF2-SHA256");
    EXPECT_EQ(db.GetUserAccount("old", "abc", e), 0);
    EXPECT_EQ(db.GetUserAccount("old", "abd", e), 61);
    EXPECT_EQ(db.GetUserAccount("older", "wxyz", e), 0);
    EXPECT_EQ(db.GetUserAccount("older", "wxy", e), 61);
}

// The cases fail at different steps of Open: a version above 10, a name that differs, and ten
// bytes that do not fill the 32-byte header. After each the protection stays at -1, which means
// unknown.
TEST_F(UserDatabase, OpenRejectsForeignFiles)
{
    struct Case
    {
        std::vector<unsigned char> file;
        int32_t error;
    } cases[] = {
        {MakeFile({}, 11), 59 + 36 * D},
        {MakeFile({}, 10, "Other Registration"), 59 + 18 * D},
        {std::vector<unsigned char>(10, 'I'), 59 + 9 * D},
    };
    for (const Case& c : cases) {
        Save(path, c.file);
        XUserDatabase db(NAME, path.c_str());
        EXPECT_EQ(db.GetError(), c.error);
        EXPECT_EQ(db.GetProtection(), -1);
    }
}

// A record size below a record header ends the walk with the read error,
// and the error then sticks.
TEST_F(UserDatabase, DamagedRecordSizeFailsAndSticks)
{
    unsigned char crypt32[32] = "Qzloy8oXuN8ew";
    std::vector<unsigned char> f = MakeFile({Record("a", crypt32)});
    // Offset 36 is the size field of the first record, 4 bytes into its header at 32.
    Put32(f, 36, 0);
    Save(path, f);
    XUserDatabase db(NAME, path.c_str());
    XUserEntry e;
    // Open met the same damage while looking for the Administrator, but cleared the error, so this
    // look-up still runs and gives 9. The next one is refused with 11 before it reads, although
    // record "a" could be read.
    EXPECT_EQ(db.SeekUserEntry("b", e), 9);
    EXPECT_EQ(db.SeekUserEntry("a", e), 11);
    std::vector<SV::String> names;
    // On a database in error the list call gives 0 and no names, so an empty list alone does not
    // prove an empty database.
    EXPECT_EQ(db.GetUserList(names), 0);
    EXPECT_TRUE(names.empty());
}

// Expired passwords: five grace logins kept in the file, then refusal; an
// expiry after 2038 still lies in the future.
TEST_F(UserDatabase, AgeingIsWrittenBack)
{
    {
        XUserDatabase db(NAME, path.c_str());
        ASSERT_EQ(db.Create("admin-pass"), 0);
        XUserEntry u("lab", "Lab User", 3, "", EncodedPassword());
        u.SetValidity(3600);
        ASSERT_EQ(u.SetPassword("user-pass"), 0);
        // Has to follow SetPassword, which sets the expiry to now plus the validity of 3600
        // seconds and would overwrite this value.
        u.SetExpiry(1); // long past
        ASSERT_EQ(db.AddUserEntry(u), 0);
        XUserEntry future("late", "", 3, "", EncodedPassword::Make("late-pass"));
        // Above 0x7FFFFFFF, so it would be negative and long past if the expiry were compared as a
        // signed number.
        future.SetExpiry(0x90000000u);
        ASSERT_EQ(db.AddUserEntry(future), 0);
    }
    for (int32_t left = 5; left >= 0; --left) {
        XUserDatabase db(NAME, path.c_str()); // each login opens the file anew
        XUserEntry e;
        // The count starts at -1, and the first expired login sets it to 5. The logins then leave
        // 5, 4, 3, 2, 1 and 0, each with main number 0, which is a success with a warning.
        ASSERT_EQ(db.GetUserAccount("lab", "user-pass", e), 67 * D) << left;
        EXPECT_EQ(e.GetGraceCount(), left > 0 ? 5 - (5 - left) : 0);
        if (left == 0) break;
    }
    XUserDatabase db(NAME, path.c_str());
    XUserEntry e;
    // With the count at 0 in the file the next login is refused: main number 62, detail 68.
    EXPECT_EQ(db.GetUserAccount("lab", "user-pass", e), 62 + 68 * D);
    EXPECT_EQ(db.GetUserAccount("late", "late-pass", e), 0);
    std::vector<SV::String> names;
    EXPECT_EQ(db.GetUserList(names), 0);
    EXPECT_EQ(names, (std::vector<SV::String>{"Administrator", "lab", "late"}));
}

// A password needs 4 to 31 characters, and only level 0 may have an empty one. The two digit
// strings are 31 and 32 characters long, one on each side of the limit. This test has no fixture,
// so it sets and restores the iteration count itself.
TEST(UserEntry, PasswordRules)
{
    EncodedPassword::SetIterations(1000);
    struct Case
    {
        short level;
        const char* password;
        int32_t result;
    } cases[] = {
        {3, "abc", 66 + 69 * D},
        {3, "", 66 + 69 * D},
        {0, "", 0},
        {3, "abcd", 0},
        {3, "0123456789012345678901234567890", 0},
        {3, "01234567890123456789012345678901", 66 + 69 * D},
    };
    for (const Case& c : cases) {
        // A new entry holds the encoded empty password, so a default EncodedPassword passes as the
        // old one.
        XUserEntry e("u", "", c.level, "", EncodedPassword());
        EXPECT_EQ(e.ChangePassword(EncodedPassword(), c.password), c.result) << c.password;
    }
    XUserEntry e("u", "", 3, "", EncodedPassword());
    ASSERT_EQ(e.ChangePassword(EncodedPassword(), "first-password"), 0);
    // The old password is compared in its stored form, salt included. Encoding the right text
    // again therefore does not match; the caller has to hand in the entry's own stored form, as
    // the next call does.
    EXPECT_EQ(e.ChangePassword(EncodedPassword::Make("first-password"), "second"), 61)
        << "a fresh salt gives another key";
    EXPECT_EQ(e.ChangePassword(e.GetEncodedPassword(), "second"), 0);
    EXPECT_EQ(e.CheckAccount("second"), 0);
    EXPECT_EQ(EncodedPassword::DEFAULT_ITERATIONS, 600000u);
    EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
}

// Deleting rebuilds the file; an unknown name keeps every record.
TEST_F(UserDatabase, DeleteRebuildsTheFile)
{
    XUserDatabase db(NAME, path.c_str());
    ASSERT_EQ(db.Create(""), 0);
    ASSERT_EQ(db.Reload(), 0);
    ASSERT_EQ(db.AddUserEntry(XUserEntry("lab", EncodedPassword::Make("lab-pass"))), 0);
    // One user adds a 12-byte header and 512 bytes of data. The seal and the end of the list move
    // behind it.
    EXPECT_EQ(Bytes(path).size(), 616u + 524u);
    EXPECT_EQ(db.DeleteUserEntry("nobody"), 0);
    std::vector<SV::String> names;
    db.GetUserList(names);
    EXPECT_EQ(names, (std::vector<SV::String>{"Administrator", "lab"}));
    XUserEntry e;
    EXPECT_EQ(db.GetUserAccount("lab", "lab-pass", e), 0);
    EXPECT_EQ(db.DeleteUserEntry("lab"), 0);
    // Deleting leaves no gap: the file is written from the remaining records and is back to its
    // first size.
    EXPECT_EQ(Bytes(path).size(), 616u);
    EXPECT_EQ(db.GetUserAccount("lab", "lab-pass", e), 60);
    EXPECT_EQ(db.GetProtection(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
