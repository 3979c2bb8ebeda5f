// The program's login step and user registration command on the real
// application object, with the login dialog answered head-less.

#include "app/login_dialog.h"
#include "app/user_database.h"
#include "app/vexa_app.h"
#include "platform/sv/tests/support/dialog_answers.h"

#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/files/signing_keys.h"
#include "framework/x_ids.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"
#include "testing/test_installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";

class App
{
public:
    // The program file names the installation (nullptr: the test's own).
    explicit App(const char* program = nullptr) : resources("vexa510")
    {
        SV::TestSupport::EnsureApplication();
        previous = SV::Resource::SetResManager(&resources);
        app.InitVersion();
        app.InitAppEnvironment(false);
        app.InitXApp(program);
    }
    ~App()
    {
        app.ShutDown();
        XPointer::Terminate();
        XPen::Terminate();
        XPalette::Terminate();
        DefaultParameter::Terminate();
        SV::Resource::SetResManager(previous);
    }
    std::string DbPath() const { return app.GetUserDatabasePath().StdString(); }
    // The GxP mode bit of the first GxP study.
    bool GlpModeOn() const
    {
        for (const Study* s : *app.GetStudyList())
            if (s->GetFlags() & 0x0001) return (s->GetFlags() & 0x0004) != 0;
        ADD_FAILURE() << "no GxP study in the study table";
        return false;
    }
    // The text of the registration item in the Options menu of the full bar.
    SV::String RegistrationItem() const
    {
        SV::MenuBar* bar = app.GetMainMenuBar();
        SV::PopupMenu* options = bar ? bar->GetPopupMenu(MENU_OPTIONS) : nullptr;
        return options ? options->GetItemText(ID_REGISTRATION) : SV::String();
    }
    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    VexaApp app;
};

Answers::Step Login(const char* user, const char* password)
{
    return [=](SV::ModalDialog& d) {
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(SV::String(user));
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->SetText(SV::String(password));
        ASSERT_TRUE(d.PressButton(SV::RSC_OKBUTTON, 1));
    };
}

// A protected database with the Administrator and one user of level 3.
void MakeDatabase(const std::string& path)
{
    std::remove(path.c_str());
    XUserDatabase db(REG, path.c_str());
    ASSERT_EQ(db.Create("administrator-secret"), 0);
    ASSERT_EQ(db.Reload(), 0);
    XUserEntry alice(SV::String("alice"), SV::String("Alice Liddell"), 3, SV::String(),
                     EncodedPassword());
    alice.SetPassword("through-the-looking-glass");
    ASSERT_EQ(db.AddUserEntry(alice), 0);
}

class LoginStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        EncodedPassword::SetIterations(1000);
        XUserDatabase::SetKeyBits(1024); // quicker signing keys
    }
    void TearDown() override
    {
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        XUserDatabase::SetKeyBits(XUserDatabase::DEFAULT_KEY_BITS);
        SigningKeys::ClearUserSigner();
        SigningKeys::SetUserKeyLookup({});
        SigningKeys::SetRegistry(nullptr);
        SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
        XUserDatabase::ClearRegistrar();
        XUserDatabase::SetPinFile(SV::String());
    }
};

// An installation of the test's own, in which the program's code runs.
struct Installation
{
    std::string Program() const { return program; }
    std::string Config() const { return folder / "config"; }
    VexaTest::TempFolder folder{"installation"};
    std::string program = VexaTest::MakeInstallation(folder.Path());
};

// The registration made anew by someone who may write the configuration
// (tests/data/user_db_forge.py): openssl's fingerprint of the new key.
std::string ReRoot(const std::string& path)
{
    const std::string pem = path + ".forger.pem";
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {VexaTest::Python3(), VexaTest::SourceDir() + "/app/tests/data/user_db_forge.py", path,
         path + ".key", "reroot", pem, "alice"});
    EXPECT_EQ(r.exitCode, 0) << r;
    const VexaTest::ProgramResult der = VexaTest::RunProgram(
        {"openssl", "pkey", "-in", pem, "-pubout", "-outform", "DER", "-out", pem + ".der"});
    EXPECT_EQ(der.exitCode, 0) << der;
    const VexaTest::ProgramResult digest =
        VexaTest::RunProgram({"openssl", "dgst", "-sha256", "-r", pem + ".der"});
    EXPECT_EQ(digest.exitCode, 0) << digest;
    return digest.output.substr(0, 64);
}

// The login unlocks the user's own signing key (made at the first login):
// the session signs with it, the database's public half verifies it, and
// the next login has the same key. With the login off there is none.
TEST_F(LoginStep, LoginUnlocksTheUsersOwnSigningKey)
{
    Answers a;
    App p;
    MakeDatabase(p.DbPath());
    p.app.InitMenuBar();
    EXPECT_EQ(SigningKeys::GetUserSigner(), nullptr);
    a.Then(Login("alice", "through-the-looking-glass"));
    ASSERT_TRUE(p.app.Login());
    const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->login, SV::String("alice"));
    EXPECT_EQ(user->fullName, SV::String("Alice Liddell"));
    const SV::String digest("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const SV::String signature = user->signer->Sign(digest);
    SigningKeys keys;
    auto alice = keys.CreateVerifierOf(SV::String("alice"));
    ASSERT_TRUE(alice);
    EXPECT_TRUE(alice->Verify(digest, signature));
    // The session's registry: the certified keys and the fingerprint the
    // user's saves record.
    ASSERT_NE(SigningKeys::GetRegistry(), nullptr);
    EXPECT_EQ(user->fingerprint, SigningKeys::GetRegistry()->GetFingerprint());
    EXPECT_EQ(user->fingerprint.Len(), 64);
    EXPECT_EQ(SigningKeys::GetRegistrarSigner(), nullptr) << "a user holds no registration key";
    EXPECT_TRUE(keys.CreateVerifierOf(SV::String("Administrator")))
        << "the Administrator's key is made with the database";
    EXPECT_FALSE(keys.CreateVerifierOf(SV::String("nobody")));

    a.Then(Login("alice", "through-the-looking-glass"));
    ASSERT_TRUE(p.app.Login());
    ASSERT_NE(SigningKeys::GetUserSigner(), nullptr);
    EXPECT_TRUE(alice->Verify(digest, SigningKeys::GetUserSigner()->signer->Sign(digest)))
        << "the same key at the next login";
    EXPECT_TRUE(a.Done());

    std::remove(p.DbPath().c_str());
    ASSERT_TRUE(p.app.Login()); // a fresh database: the login is off
    EXPECT_EQ(SigningKeys::GetUserSigner(), nullptr);
}

// Nobody is logged in at start-up; a user logs in with his level, and the
// GxP mode follows the level.
TEST_F(LoginStep, UserLogsInAndGxpModeFollows)
{
    Answers a;
    App p;
    ASSERT_FALSE(p.DbPath().empty());
    MakeDatabase(p.DbPath());
    EXPECT_EQ(p.app.GetUserInfo().level, -1) << "nobody is logged in before the login";
    EXPECT_FALSE(p.GlpModeOn());
    p.app.InitMenuBar();

    a.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->GetText(), SV::String());
        Login("alice", "through-the-looking-glass")(d);
    });
    ASSERT_TRUE(p.app.Login());
    const XApp::UserInfo& user = p.app.GetUserInfo();
    EXPECT_EQ(user.level, 3);
    EXPECT_EQ(user.userName, SV::String("alice"));
    EXPECT_EQ(user.fullName, SV::String("Alice Liddell"));
    EXPECT_TRUE(p.GlpModeOn()) << "a protected login turns the GxP mode on";
    EXPECT_EQ(p.RegistrationItem(), SV::String("Change Pass~word..."));

    // Logging in again proposes the previous user; a cancelled login fails.
    a.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->GetText(), SV::String("alice"));
        ASSERT_TRUE(d.PressButton(SV::RSC_CANCELBUTTON, 1));
    });
    EXPECT_FALSE(p.app.Login());
    EXPECT_TRUE(a.Done());
}

// The fixed System Administrator (level 0) gets administrator level 1, the
// login being on; with the login off the level is 0 and no dialog shows.
TEST_F(LoginStep, LevelZeroAccountIsNotLoginOff)
{
    Answers a;
    App p;
    MakeDatabase(p.DbPath());
    p.app.InitMenuBar();
    a.Then(Login("Administrator", "administrator-secret"));
    ASSERT_TRUE(p.app.Login());
    EXPECT_EQ(p.app.GetUserInfo().level, 1);
    EXPECT_EQ(p.RegistrationItem(), SV::String("User ~Registration..."));
    EXPECT_EQ(p.app.GetUserInfo().userName, SV::String("Administrator"));
    EXPECT_TRUE(p.GlpModeOn());

    // The Administrator empties his password in the user manager: the login
    // is off and the level 0, GxP mode off.
    a.Then([](SV::ModalDialog& d) {
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        list->SelectEntry(SV::String("Administrator"));
        list->Select();
        ASSERT_TRUE(d.PressButton(SV::RSC_PUSHBUTTON, 3));   // ~Password
        ASSERT_TRUE(d.PressButton(SV::RSC_CANCELBUTTON, 1)); // Close, asked, OK
    });
    a.Then([](SV::ModalDialog& d) {
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->SetText(SV::String());
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 3)->SetText(SV::String());
        ASSERT_TRUE(d.PressButton(SV::RSC_OKBUTTON, 1));
    });
    EXPECT_TRUE(p.app.UserRegistration());
    EXPECT_EQ(p.app.GetUserInfo().level, 0);
    EXPECT_FALSE(p.GlpModeOn());
    EXPECT_EQ(p.RegistrationItem(), SV::String("Create User ~Registration..."));

    ASSERT_TRUE(p.app.Login()); // no dialog: the login is off
    EXPECT_EQ(p.app.GetUserInfo().level, 0);
    EXPECT_TRUE(p.app.GetUserInfo().userName.IsEmpty());
    EXPECT_TRUE(a.Done());
}

// A locked login is told to the administrator at the next administrator's
// login, once.
TEST_F(LoginStep, TheAdministratorHearsOfALockAtTheNextLogin)
{
    Answers a;
    App p;
    MakeDatabase(p.DbPath());
    p.app.InitMenuBar();
    for (int i = 0; i < 5; ++i)
        a.Then([](SV::ModalDialog& d) {
            Login("alice", "wrong")(d);
            ASSERT_TRUE(d.PressButton(SV::RSC_CANCELBUTTON, 1));
        });
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(p.app.Login());
    a.messages.clear();
    a.Then(Login("Administrator", "administrator-secret"));
    ASSERT_TRUE(p.app.Login());
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].rfind("Since the last administrator login:\n\nThe login 'alice' was "
                                  "locked on ",
                                  0),
              0u)
        << a.messages[0];
    a.messages.clear();
    a.Then(Login("Administrator", "administrator-secret"));
    ASSERT_TRUE(p.app.Login());
    EXPECT_TRUE(a.messages.empty()) << a.messages.front();
    EXPECT_TRUE(a.Done());
}

// A fresh installation without a database starts with the login off.
TEST_F(LoginStep, FreshInstallationHasTheLoginOff)
{
    Answers a;
    App p;
    std::remove(p.DbPath().c_str());
    p.app.InitMenuBar();
    ASSERT_TRUE(p.app.Login());
    EXPECT_EQ(p.app.GetUserInfo().level, 0);
    for (SV::MenuBar* bar : {p.app.GetMainMenuBar(), p.app.GetInitMenuBar()}) {
        ASSERT_NE(bar, nullptr);
        SV::PopupMenu* options = bar->GetPopupMenu(MENU_OPTIONS);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->GetItemText(ID_REGISTRATION),
                  SV::String("Create User ~Registration..."));
        EXPECT_EQ(options->GetHelpText(ID_REGISTRATION),
                  SV::String("Create the VEXA user registration database"));
    }
    EXPECT_FALSE(p.GlpModeOn());
    XUserDatabase db(REG, p.DbPath().c_str());
    EXPECT_EQ(db.GetProtection(), 0);
}

// A user of level 3 changes his own password from the registration item;
// the application's login password follows.
TEST_F(LoginStep, UserChangesHisPasswordFromTheMenu)
{
    Answers a;
    App p;
    MakeDatabase(p.DbPath());
    a.Then(Login("alice", "through-the-looking-glass"));
    ASSERT_TRUE(p.app.Login());
    a.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetText(), SV::String("Change Password"));
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText("through-the-looking-glass");
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->SetText("a-much-longer-new-password");
        d.GetControl<SV::Edit>(SV::RSC_EDIT, 3)->SetText("a-much-longer-new-password");
        ASSERT_TRUE(d.PressButton(SV::RSC_OKBUTTON, 1));
    });
    EXPECT_TRUE(p.app.UserRegistration());
    EXPECT_EQ(p.app.GetUserInfo().password, SV::String("a-much-longer-new-password"));
    a.Then([](SV::ModalDialog& d) {
        Login("alice", "through-the-looking-glass")(d);
        ASSERT_TRUE(d.PressButton(SV::RSC_CANCELBUTTON, 1));
    });
    a.messages.clear();
    EXPECT_FALSE(p.app.Login());
    ASSERT_FALSE(a.messages.empty());
    EXPECT_EQ(a.messages.back(), "Given password is wrong.");
}

// The registration made anew outside the program: the Administrator's login
// says loudly that the registration key he holds is not the database's,
// naming both, and his session certifies nothing. Where the installation
// pins the registration, nobody logs in to it.
TEST_F(LoginStep, TheAdministratorsLoginTellsARegistrationMadeAnew)
{
    Installation installation;
    Answers a;
    App p(installation.Program().c_str());
    MakeDatabase(p.DbPath());
    SV::String fingerprint;
    {
        XUserDatabase db(REG, p.DbPath().c_str());
        fingerprint = db.GetFingerprint();
    }
    const std::string forger = ReRoot(p.DbPath());
    p.app.InitMenuBar();
    a.Then(Login("Administrator", "administrator-secret"));
    ASSERT_TRUE(p.app.Login());
    const std::string told =
        "The registration key you hold is not the key of this user registration.\n\nYour "
        "registration key: " +
        fingerprint.StdString() + "\nRegistration key of the user database: " + forger +
        "\n\nThe user registration was made anew or changed outside the program: the users and "
        "signing keys it certifies are not the ones its administrators certified. Do not work "
        "under GxP with it; restore the user database and its key file from a backup.";
    EXPECT_NE(std::find(a.messages.begin(), a.messages.end(), told), a.messages.end())
        << ::testing::PrintToString(a.messages);
    EXPECT_EQ(SigningKeys::GetRegistrarSigner(), nullptr) << "nothing is certified with it";
    EXPECT_FALSE(XUserDatabase::HasRegistrar());

    // Pinned by root, the forgery is refused before any login.
    SV::String previous;
    std::string problem;
    ASSERT_TRUE(XUserDatabase::WritePin((installation.Config() + "/registration.pin").c_str(),
                                        p.DbPath().c_str(), fingerprint, previous, problem))
        << problem;
    a.messages.clear();
    EXPECT_FALSE(p.app.Login());
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_NE(a.messages[0].find("its registration key is not the one this installation pins "
                                 "for it\n\nRegistration key of the file: " +
                                 forger + "\nPinned in " + installation.Config() +
                                 "/registration.pin: " + fingerprint.StdString()),
              std::string::npos)
        << a.messages[0];
    EXPECT_TRUE(a.Done());
}

// A first start with an empty shared configuration takes the installation's
// user database with its key file: the users log in to it.
TEST_F(LoginStep, AFirstStartTakesTheInstallationsDatabaseWithItsKey)
{
    Installation installation;
    MakeDatabase(installation.Config() + "/vexa.pwd");
    std::string target;
    {
        App before;
        target = before.DbPath();
    }
    std::remove(target.c_str());
    std::remove((target + ".key").c_str());
    Answers a;
    App p(installation.Program().c_str());
    ASSERT_EQ(p.DbPath(), target);
    EXPECT_EQ(VexaTest::ReadFile(target + ".key"),
              VexaTest::ReadFile(installation.Config() + "/vexa.pwd.key"))
        << "the key file comes with the database";
    p.app.InitMenuBar();
    a.Then(Login("alice", "through-the-looking-glass"));
    ASSERT_TRUE(p.app.Login()) << ::testing::PrintToString(a.messages);
    EXPECT_EQ(p.app.GetUserInfo().userName, SV::String("alice"));
    EXPECT_TRUE(a.Done());
}

} // namespace VEXA_UNITY_ID
} // namespace
