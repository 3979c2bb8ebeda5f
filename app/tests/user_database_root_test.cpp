// The registration's root: an account that may write the shared
// configuration makes the registration anew (tests/data/user_db_forge.py
// "reroot": a key pair of its own made with openssl in the registration
// key record, every certificate signed anew with it, its key added to the
// users' certificates, the database sealed again with the key file). Where
// the installation pins the database to its registration key the forgery
// is refused with both fingerprints named; an administrator's login tells
// the copy of the registration key he holds that opens to another key;
// the pin command writes the pin. The fingerprints the messages name are
// checked against openssl's.

#include "app/login_dialog.h"
#include "app/user_database.h"
#include "framework/files/signing_keys.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"
#include "testing/test_installation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";
constexpr int32_t D = 65536;

// openssl's fingerprint of a public key: SHA-256 of its DER as openssl
// writes it once it has read it.
std::string OpensslFingerprint(const std::string& publicDer, bool isPem)
{
    const VexaTest::ProgramResult der =
        isPem ? VexaTest::RunProgram({"openssl", "pkey", "-in", publicDer, "-pubout", "-outform",
                                      "DER", "-out", publicDer + ".der"})
              : VexaTest::RunProgram({"openssl", "pkey", "-pubin", "-inform", "DER", "-in",
                                      publicDer, "-outform", "DER", "-out", publicDer + ".der"});
    EXPECT_EQ(der.exitCode, 0) << der;
    const VexaTest::ProgramResult digest =
        VexaTest::RunProgram({"openssl", "dgst", "-sha256", "-r", publicDer + ".der"});
    EXPECT_EQ(digest.exitCode, 0) << digest;
    return digest.output.substr(0, 64);
}

std::string Bytes(const SV::String& hex)
{
    std::string out;
    const std::string text = hex.StdString();
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

class RegistrationRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EncodedPassword::SetIterations(1000);
        XUserDatabase::SetKeyBits(1024);
        XUserDatabase::SetPinFile(SV::String());
        path = folder / "vexa.pwd";
        pins = folder / "registration.pin";
        XUserDatabase db(REG, path.c_str());
        ASSERT_EQ(db.Create("admin-pass"), 0);
        struct User
        {
            const char* login;
            const char* name;
            short level;
        };
        for (const User& u : {User{"jdoe", "John Doe", 3}, User{"mroe", "Mary Roe", 3},
                              User{"kadm", "Kim Admin", 1}}) {
            XUserEntry e(u.login, u.name, u.level, "", EncodedPassword());
            e.SetPassword((std::string(u.login) + "-pass").c_str());
            ASSERT_EQ(db.AddUserEntry(e), 0);
        }
        root = db.GetRegistrationKey();
        ASSERT_FALSE(root.IsEmpty());
        VexaTest::WriteFile(folder / "root.der", Bytes(root));
        pinned = OpensslFingerprint(folder / "root.der", false);
        ASSERT_EQ(pinned, db.GetFingerprint().StdString()) << "openssl's fingerprint";
    }
    void TearDown() override
    {
        XUserDatabase::SetPinFile(SV::String());
        XUserDatabase::ClearRegistrar();
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        XUserDatabase::SetKeyBits(XUserDatabase::DEFAULT_KEY_BITS);
    }
    // The forger's registration: returns openssl's fingerprint of its key.
    std::string ReRoot()
    {
        const std::string pem = folder / "forger.pem";
        std::remove(pem.c_str());
        const VexaTest::ProgramResult r = VexaTest::RunProgram(
            {VexaTest::Python3(), VexaTest::SourceDir() + "/app/tests/data/user_db_forge.py", path,
             path + ".key", "reroot", pem, "jdoe", "mroe"});
        EXPECT_EQ(r.exitCode, 0) << r;
        return OpensslFingerprint(pem, true);
    }
    void Pin()
    {
        SV::String previous;
        std::string problem;
        ASSERT_TRUE(
            XUserDatabase::WritePin(pins.c_str(), path.c_str(), pinned.c_str(), previous, problem))
            << problem;
        XUserDatabase::SetPinFile(pins.c_str());
    }
    int32_t LogIn(const char* login)
    {
        XUserDatabase db(REG, path.c_str());
        XUserEntry e;
        return db.GetUserAccount(login, (std::string(login) + "-pass").c_str(), e);
    }

    VexaTest::TempFolder folder{"root"};
    std::string path, pins, pinned;
    SV::String root;
};

// Without a pin the registration made anew opens and its users log in: the
// database's own key is all the root there is. With the pin it is refused,
// and the message names both keys.
TEST_F(RegistrationRoot, AForgedRegistrationIsRefusedWhereTheInstallationPinsTheKey)
{
    Pin();
    ASSERT_EQ(LogIn("jdoe"), 0) << "the pinned registration opens";
    const std::string forger = ReRoot();
    ASSERT_NE(forger, pinned);

    XUserDatabase::SetPinFile(SV::String());
    {
        XUserDatabase db(REG, path.c_str());
        EXPECT_EQ(db.GetError(), 0) << "unpinned, the forgery opens";
        EXPECT_EQ(db.GetFingerprint().StdString(), forger);
        EXPECT_TRUE(db.GetCertificate("jdoe").valid);
    }
    EXPECT_EQ(LogIn("jdoe"), 0);

    XUserDatabase::SetPinFile(pins.c_str());
    XUserDatabase db(REG, path.c_str());
    EXPECT_EQ(db.GetError(), 59 + 21 * D);
    EXPECT_EQ(db.GetProtection(), -1);
    EXPECT_EQ(db.GetFoundFingerprint().StdString(), forger);
    EXPECT_EQ(db.GetPinnedFingerprint().StdString(), pinned);
    const std::string text = GetRegistrationErrorText(db.GetError(), &db).StdString();
    EXPECT_EQ(text, "Access to file\r\n" + path +
                        " failed:\r\nits registration key is not the one this installation pins "
                        "for it\r\n\r\nRegistration key of the file: " +
                        forger + "\r\nPinned in " + pins + ": " + pinned +
                        "\r\n\r\nThe user registration was made anew or changed outside the "
                        "program: restore the user database and its key file from a "
                        "backup.\r\n\r\nThe access to the program is denied.");
    EXPECT_EQ(LogIn("jdoe"), 60) << "nobody logs in";
}

// A pinned database that is missing is not made anew (login off), one
// without a registration key is refused, and no new registration key is
// made for it.
TEST_F(RegistrationRoot, APinnedDatabaseIsNeverMadeAnew)
{
    Pin();
    const std::string base = VexaTest::ReadFile(path), baseKey = VexaTest::ReadFile(path + ".key");
    std::remove(path.c_str());
    std::remove((path + ".key").c_str());
    {
        XUserDatabase db(REG, path.c_str());
        EXPECT_EQ(db.CreateIfMissing(), 59 + 21 * D);
        EXPECT_FALSE(VexaTest::Exists(path));
        EXPECT_NE(
            GetRegistrationErrorText(db.GetError(), &db)
                .StdString()
                .find("Registration key of the file: none\r\nPinned in " + pins + ": " + pinned),
            std::string::npos);
    }
    {
        // An empty one made while no pin applied is refused: it has no
        // registration key.
        XUserDatabase::SetPinFile(SV::String());
        XUserDatabase db(REG, path.c_str());
        ASSERT_EQ(db.Create(""), 0);
        XUserDatabase::SetPinFile(pins.c_str());
        EXPECT_EQ(db.Reload(), 21);
        EXPECT_EQ(db.GetError(), 59 + 21 * D);
    }
    VexaTest::WriteFile(path, base);
    VexaTest::WriteFile(path + ".key", baseKey);
    {
        // Nobody holds the registration key any more (the Administrator's
        // password emptied, the other administrator made a user): the
        // Administrator's new password would make a new one. Not for a
        // pinned database, and nothing changes.
        XUserDatabase db(REG, path.c_str());
        SV::String key;
        ASSERT_EQ(db.UnlockRegistrationKey("Administrator", "admin-pass", key), 0);
        XUserDatabase::SetRegistrar("Administrator", key);
        XUserEntry kadm;
        ASSERT_EQ(db.SeekUserEntry("kadm", kadm), 0);
        kadm.SetUserLevel(3);
        ASSERT_EQ(db.ModifyUser(kadm), 0);
        ASSERT_EQ(db.ChangeUserPassword("Administrator", nullptr, ""), 0);
        XUserDatabase::ClearRegistrar();
        ASSERT_EQ(db.Reload(), 0);
        EXPECT_EQ(db.GetProtection(), 0) << "the login is off";
        const std::string before = VexaTest::ReadFile(path);
        EXPECT_EQ(db.Create("admin-pass-2"), 59 + 22 * D);
        EXPECT_EQ(VexaTest::ReadFile(path), before) << "the file stays as it was";
        EXPECT_EQ(GetRegistrationErrorText(59 + 22 * D, &db).StdString(),
                  "Access to file\r\n" + path +
                      " failed:\r\nthis installation pins its registration key\r\n\r\nPinned "
                      "in " +
                      pins + ": " + pinned +
                      "\r\n\r\nA new registration key cannot be made while the installation "
                      "pins this one: restore the user database and its key file from a backup, "
                      "or have root remove the database's line from the pin file first.\r\n\r\n"
                      "The access to the program is denied.");
    }
    VexaTest::WriteFile(path, base);
    VexaTest::WriteFile(path + ".key", baseKey);
    EXPECT_EQ(LogIn("mroe"), 0) << "the database put back opens";
}

// An administrator's copy of the registration key opens to the database's
// key; after the registration was made anew it opens to another, which the
// check names beside the database's.
TEST_F(RegistrationRoot, AnAdministratorsCopyTellsARegistrationMadeAnew)
{
    {
        XUserDatabase db(REG, path.c_str());
        for (const char* admin : {"Administrator", "kadm"}) {
            XUserDatabase::RegistrarCheck check;
            SV::String key;
            const std::string password =
                std::string(admin == std::string("kadm") ? "kadm" : "admin") + "-pass";
            ASSERT_EQ(db.CheckRegistrationKey(admin, password.c_str(), check, &key), 0);
            EXPECT_EQ(check.state, XUserDatabase::RegistrarCheck::OPENS) << admin;
            EXPECT_EQ(check.held.StdString(), pinned) << admin;
            EXPECT_FALSE(key.IsEmpty());
        }
        XUserDatabase::RegistrarCheck check;
        ASSERT_EQ(db.CheckRegistrationKey("jdoe", "jdoe-pass", check), 0);
        EXPECT_EQ(check.state, XUserDatabase::RegistrarCheck::NO_COPY) << "a user holds none";
        ASSERT_EQ(db.CheckRegistrationKey("kadm", "wrong-pass", check), 0);
        EXPECT_EQ(check.state, XUserDatabase::RegistrarCheck::NOT_OPENED);
    }
    const std::string forger = ReRoot();
    XUserDatabase db(REG, path.c_str());
    for (const char* admin : {"Administrator", "kadm"}) {
        SCOPED_TRACE(admin);
        XUserDatabase::RegistrarCheck check;
        SV::String key;
        const std::string password =
            std::string(admin == std::string("kadm") ? "kadm" : "admin") + "-pass";
        ASSERT_EQ(db.CheckRegistrationKey(admin, password.c_str(), check, &key), 0);
        EXPECT_EQ(check.state, XUserDatabase::RegistrarCheck::OTHER_KEY);
        EXPECT_EQ(check.held.StdString(), pinned) << "the key the administrator holds";
        EXPECT_EQ(check.database.StdString(), forger) << "the key the database holds now";
        EXPECT_TRUE(key.IsEmpty()) << "it certifies nothing";
    }
}

// The pin command of the installed program writes the pin file beside the
// installation's configuration and tells what it pinned.
TEST_F(RegistrationRoot, ThePinCommandPinsTheDatabaseToItsRegistrationKey)
{
    const std::string program = VexaTest::InstalledProgram("vexa510");
    const std::string pinFile =
        program.substr(0, program.rfind("/bin/")) + "/config/registration.pin";
    VexaTest::ProgramResult r =
        VexaTest::RunProgram({program, "--pin-registration", folder.Path()});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_NE(r.output.find("The user registration " + path +
                            " is pinned to its registration key\n  " + pinned + "\nin " + pinFile +
                            "."),
              std::string::npos)
        << r;
    const std::string pinText = VexaTest::ReadFile(pinFile);
    EXPECT_NE(pinText.find(pinned + " " + path + "\n"), std::string::npos) << pinText;
    struct stat st;
    ASSERT_EQ(stat(pinFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Pinned, the registration made anew is refused by that installation.
    ReRoot();
    XUserDatabase::SetPinFile(pinFile.c_str());
    {
        XUserDatabase db(REG, path.c_str());
        EXPECT_EQ(db.GetError(), 59 + 21 * D);
    }
    // The command pins what the database holds now, and says what it
    // replaced.
    r = VexaTest::RunProgram({program, "--pin-registration", path});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_NE(r.output.find("It was pinned to " + pinned + " before."), std::string::npos) << r;

    // A database without a registration key is not pinned; wrong arguments
    // are told how to call it.
    const std::string plain = folder / "plain.pwd";
    {
        XUserDatabase::SetPinFile(SV::String());
        XUserDatabase db(REG, plain.c_str());
        ASSERT_EQ(db.Create(""), 0);
    }
    r = VexaTest::RunProgram({program, "--pin-registration", plain});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_NE(r.output.find("has no registration key yet"), std::string::npos) << r;
    r = VexaTest::RunProgram({program, "--pin-registration"});
    EXPECT_EQ(r.exitCode, 2) << r;
    EXPECT_NE(r.output.find("Usage: vexa --pin-registration DATABASE"), std::string::npos) << r;
}

} // namespace VEXA_UNITY_ID
} // namespace
