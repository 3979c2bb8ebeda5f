// Logging in, creating the database, managing users and changing
// passwords through the registration dialogs, answered head-less.

#include "app/login_dialog.h"
#include "app/user_database.h"
#include "app/user_manager.h"

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";

std::string DbPath()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/vexa.pwd";
}

std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Answers dialogs in the order they come, each by one step; message boxes
// are recorded and answered with the next queued result (OK when none).
class Script
{
public:
    using Step = std::function<void(SV::ModalDialog&)>;

    Script()
    {
        m_answers.OnDialog([this](SV::ModalDialog& d) {
            ASSERT_FALSE(m_steps.empty()) << "unexpected dialog '" << d.GetText().GetStr() << "'";
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(d);
        });
        m_answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.GetStr());
            if (m_results.empty()) return SV::RET_OK;
            short r = m_results.front();
            m_results.pop_front();
            return r;
        });
        m_answers.OnUnanswered([this](const std::string& what) { unanswered.push_back(what); });
    }
    ~Script()
    {
        for (const std::string& w : unanswered)
            ADD_FAILURE() << w;
    }
    void Then(Step s) { m_steps.push_back(std::move(s)); }
    void Answer(short result) { m_results.push_back(result); }
    bool Done() const { return m_steps.empty(); }

    std::vector<std::string> messages;
    std::vector<std::string> unanswered;

private:
    SV::DialogTestHook::Answers m_answers;
    std::deque<Step> m_steps;
    std::deque<short> m_results;
};

// A look at a dialog when VEXA_SCREENSHOT_DIR names a folder for it.
void Shot(SV::Window& w, const char* name)
{
    if (const char* dir = std::getenv("VEXA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(SV::TestSupport::GrabToPng(w, (std::string(dir) + "/" + name).c_str()));
    }
}

SV::Edit* EditOf(SV::ModalDialog& d, uint16_t id)
{
    return d.GetControl<SV::Edit>(SV::RSC_EDIT, id);
}

void Type(SV::ModalDialog& d, uint16_t id, const char* text)
{
    SV::Edit* e = EditOf(d, id);
    ASSERT_NE(e, nullptr) << "edit " << id << " of '" << d.GetText().GetStr() << "'";
    e->SetText(SV::String(text));
}

void Press(SV::ModalDialog& d, uint16_t type, uint16_t id)
{
    ASSERT_TRUE(d.PressButton(type, id))
        << "button " << id << " of '" << d.GetText().GetStr() << "'";
}

// Login dialog: user name, password, Enter.
Script::Step Login(const char* user, const char* password)
{
    return [=](SV::ModalDialog& d) {
        Type(d, 1, user);
        Type(d, 2, password);
        Press(d, SV::RSC_OKBUTTON, 1);
    };
}

// Administrator dialog: password, confirmation, OK.
Script::Step Admin(const char* password, const char* confirm)
{
    return [=](SV::ModalDialog& d) {
        Type(d, 1, password);
        Type(d, 2, confirm);
        Press(d, SV::RSC_OKBUTTON, 1);
    };
}

// Change-password dialog: old, new, confirmation, OK.
Script::Step Change(const char* oldPw, const char* newPw, const char* confirm)
{
    return [=](SV::ModalDialog& d) {
        if (oldPw) Type(d, 1, oldPw);
        Type(d, 2, newPw);
        Type(d, 3, confirm);
        Press(d, SV::RSC_OKBUTTON, 1);
    };
}

class Registration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        EncodedPassword::SetIterations(1000);
        std::remove(DbPath().c_str());
        mgr = std::make_unique<SV::ResMgr>("vexa510");
        ASSERT_TRUE(mgr->IsValid()) << mgr->GetError();
    }
    void TearDown() override
    {
        XUserDatabase::ClearRegistrar();
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
    }

    // The registration key open, as the Administrator's login leaves it:
    // the user manager certifies what it changes.
    void AsAdministrator()
    {
        XUserDatabase db(REG, DbPath().c_str());
        SV::String key;
        ASSERT_EQ(db.UnlockRegistrationKey("Administrator", "administrator-secret", key), 0);
        ASSERT_FALSE(key.IsEmpty());
        XUserDatabase::SetRegistrar("Administrator", key);
    }

    std::unique_ptr<XRegistrationInterface> Open()
    {
        auto r = std::make_unique<XRegistrationInterface>(REG, DbPath().c_str());
        r->Init(mgr.get(), nullptr, REG);
        return r;
    }

    // A database with the Administrator password set and one user added
    // through the user manager.
    void MakeDatabaseWithUser(const char* user, const char* password)
    {
        Script s;
        s.Then(Admin("administrator-secret", "administrator-secret"));
        auto reg = Open();
        ASSERT_EQ(reg->CreateDatabase(), 0);
        ASSERT_EQ(reg->GetProtection(), 1);
        s.Then([=](SV::ModalDialog& d) {
            auto& m = dynamic_cast<DlgUserManager&>(d);
            Press(d, SV::RSC_PUSHBUTTON, 1); // ~Add
            EXPECT_EQ(m.GetUserList().GetSelectEntry(), SV::String(user));
            Press(d, SV::RSC_CANCELBUTTON, 1); // Close
        });
        s.Then([=](SV::ModalDialog& d) {
            EXPECT_EQ(d.GetText(), SV::String("Add User"));
            Shot(d, "add_user.png");
            Type(d, 1, user);
            Type(d, 2, "Alice Liddell");
            Type(d, 3, password);
            Type(d, 4, password);
            Press(d, SV::RSC_OKBUTTON, 1);
        });
        EXPECT_EQ(reg->UserManagement(), 1);
        EXPECT_TRUE(s.Done());
        EXPECT_TRUE(s.messages.empty()) << s.messages.front();
    }

    std::unique_ptr<SV::ResMgr> mgr;
};

// A user made in the user manager logs in, changes his password, logs out
// and is refused with the old password; passwords count beyond 8 characters.
TEST_F(Registration, UserLogsInChangesPasswordAndIsRefusedWithTheOldOne)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");

    {
        Script s;
        s.Then(Login("alice", "through-the-looking-glass"));
        auto reg = Open();
        EXPECT_EQ(reg->LoginUser("alice"), 3);
        EXPECT_EQ(reg->GetCurrentUserName(), SV::String("alice"));
        EXPECT_EQ(reg->GetCurrentFullName(), SV::String("Alice Liddell"));

        s.Then([](SV::ModalDialog& d) {
            Shot(d, "change_password.png");
            Change("through-the-looking-glass", "down-the-rabbit-hole-2",
                   "down-the-rabbit-hole-2")(d);
        });
        reg->ChangePassword("alice");
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0], "The password of alice has been changed.");
        EXPECT_EQ(reg->GetCurrentUserName(), SV::String("alice"));
    } // logged out: the interface and its file are gone

    struct Case
    {
        const char* password;
        short level;
        const char* message;
    };
    const Case cases[] = {
        {"down-the-rabbit-hole-2", 3, nullptr},
        {"through-the-looking-glass", -1, "Given password is wrong."},
        // Only the ninth character differs: the whole password counts.
        {"down-the-rabbit-hole-3", -1, "Given password is wrong."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        Script s;
        s.Then([&](SV::ModalDialog& d) {
            Login("alice", c.password)(d);
            if (!c.message) return;
            // The dialog stays with the name kept and the password selected.
            EXPECT_TRUE(d.IsInExecute());
            EXPECT_EQ(EditOf(d, 1)->GetText(), SV::String("alice"));
            EXPECT_EQ(EditOf(d, 2)->GetSelected(), SV::String(c.password));
            Press(d, SV::RSC_CANCELBUTTON, 1); // Exit
        });
        auto reg = Open();
        EXPECT_EQ(reg->LoginUser("alice"), c.level);
        if (c.message) {
            ASSERT_EQ(s.messages.size(), 1u);
            EXPECT_EQ(s.messages[0], c.message);
        } else {
            EXPECT_TRUE(s.messages.empty());
        }
        EXPECT_TRUE(s.unanswered.empty());
    }
}

// What the user sees of the login dialog: written as a PNG for a look
// (VEXA_SCREENSHOT_DIR keeps it), with the typed password masked.
TEST_F(Registration, LoginDialogAsShown)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    const char* dir = std::getenv("VEXA_SCREENSHOT_DIR");
    const std::string path = std::string(dir ? dir : std::getenv("HOME")) + "/login_dialog.png";
    SV::Edit* password = nullptr;
    SV::T_POINT<short> passwordAt;
    SV::T_SIZE<short> passwordSize;
    Script s;
    s.Then([&](SV::ModalDialog& d) {
        EXPECT_EQ(EditOf(d, 1)->GetText(), SV::String("alice")) << "the last user is proposed";
        Type(d, 2, "secret-password");
        EXPECT_EQ(EditOf(d, 2)->GetEchoChar(), '*');
        EXPECT_EQ(EditOf(d, 2)->GetMaxTextLen(), REG_MAX_PASSWORD);
        EXPECT_TRUE(SV::TestSupport::GrabToPng(d, path.c_str()));
        password = EditOf(d, 2);
        passwordAt = password->GetPosPixel();
        passwordSize = password->GetSizePixel();
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    auto reg = Open();
    EXPECT_EQ(reg->LoginUser("alice"), -1);
    ASSERT_NE(password, nullptr);
    // The picture shows the typed password as a row of mask characters.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    VexaTest::PngImage shot;
    ASSERT_TRUE(shot.Load(path)) << shot.Error();
    EXPECT_GT(shot.CountPixels(passwordAt.X(), passwordAt.Y(),
                               passwordAt.X() + passwordSize.Width(),
                               passwordAt.Y() + passwordSize.Height(), VexaTest::PngImage::IsDark),
              15 * 20)
        << "fifteen mask characters in the password field";
}

// The login dialog's input is prepared for correction by the error.
TEST_F(Registration, UnknownUserClearsThePassword)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    Script s;
    s.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetText(), SV::String("Vexa Registration"));
        EXPECT_EQ(EditOf(d, 1)->GetText(), SV::String("bob"));
        EXPECT_EQ(EditOf(d, 2)->GetText(), SV::String());
        Login("bob", "whatever-it-is")(d);
        EXPECT_EQ(EditOf(d, 2)->GetText(), SV::String());
        EXPECT_EQ(EditOf(d, 1)->GetSelected(), SV::String("bob"));
        d.Close(); // closing the window leaves the login
    });
    auto reg = Open();
    EXPECT_EQ(reg->LoginUser("bob"), -1);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "User not found in the registration database.");
}

// Login off and the level-0 account both give 0; the protection tells them
// apart.
TEST_F(Registration, LoginOffAndSystemAdministratorAreToldApartByProtection)
{
    {
        Script s;
        s.Then(Admin("", ""));
        auto reg = Open();
        EXPECT_EQ(reg->CreateDatabase(), 0);
        EXPECT_EQ(reg->GetProtection(), 0) << "an empty Administrator password turns login off";
        EXPECT_EQ(reg->LoginUser(""), 0); // no dialog
        EXPECT_TRUE(s.Done());
    }
    Script s;
    s.Then([](SV::ModalDialog& d) {
        Admin("abc", "abc")(d);
        EXPECT_TRUE(d.IsInExecute());
        EXPECT_EQ(EditOf(d, 2)->GetText(), SV::String()) << "confirmation cleared";
        Admin("abcd-long-password", "abcd-long-passwort")(d);
        EXPECT_TRUE(d.IsInExecute());
        Admin("abcd-long-password", "abcd-long-password")(d);
    });
    auto reg = Open();
    EXPECT_EQ(reg->CreateDatabase(), 0);
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0], "The password must have at least 4 characters.");
    EXPECT_EQ(s.messages[1], "Confirmation of the password does not match.");
    EXPECT_EQ(reg->GetProtection(), 1);
    s.Then(Login("Administrator", "abcd-long-password"));
    EXPECT_EQ(reg->LoginUser("Administrator"), 0);
    EXPECT_EQ(reg->GetProtection(), 1) << "level 0 logged in, login on";
    EXPECT_EQ(reg->GetCurrentUserLevel(), 0);
}

// A user whose stored password has the oldest form changes it with his old
// password, and the record is rewritten in the modern form.
TEST_F(Registration, OldFormPasswordCanBeChangedAndIsUpgraded)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    AsAdministrator();
    {
        // The oldest form: byte 0 zero, then the password shifted by one
        // (its last character is not stored).
        unsigned char text[32] = {}, reserved[114] = {};
        std::memcpy(text + 1, "oldpass", 7);
        XUserDatabase db(REG, DbPath().c_str());
        XUserEntry entry(SV::String("carol"), SV::String("Carol"), 3, SV::String(),
                         EncodedPassword(text, reserved));
        ASSERT_TRUE(entry.GetEncodedPassword().IsLegacy());
        ASSERT_EQ(db.AddUserEntry(entry), 0);
    }
    Script s;
    s.Then(Change("oldpassX", "a-new-and-longer-one", "a-new-and-longer-one"));
    auto reg = Open();
    reg->ChangePassword("carol");
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "The password of carol has been changed.");
    XUserEntry stored;
    ASSERT_EQ(reg->GetDatabase()->SeekUserEntry(SV::String("carol"), stored), 0);
    EXPECT_EQ(stored.GetEncodedPassword().GetForm(), EncodedPassword::FORM_PBKDF2);
    EXPECT_TRUE(stored.GetEncodedPassword().Matches("a-new-and-longer-one"));

    // A wrong old password is refused with the old password selected.
    s.Then([](SV::ModalDialog& d) {
        Change("not-the-password", "another-one-1", "another-one-1")(d);
        EXPECT_EQ(EditOf(d, 2)->GetText(), SV::String()) << "new password cleared";
        EXPECT_EQ(EditOf(d, 1)->GetSelected(), SV::String("not-the-password"));
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    reg->ChangePassword("carol");
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[1], "Given password is wrong.");
}

// The user manager: existing names, missing full names, the fixed account,
// and the question when the Administrator password is empty.
TEST_F(Registration, UserManagerAddsModifiesAndWarns)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    AsAdministrator();
    Script s;
    auto reg = Open();
    s.Then([](SV::ModalDialog& d) {
        auto& m = dynamic_cast<DlgUserManager&>(d);
        EXPECT_EQ(m.GetUserList().GetEntryCount(), 2);
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 2)->IsEnabled());
        Press(d, SV::RSC_PUSHBUTTON, 1); // add "alice" again, then "bob" without full name
        m.GetUserList().SelectEntry(SV::String("Administrator"));
        m.GetUserList().Select();
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 4)->IsEnabled())
            << "the fixed account cannot be deleted";
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 2)->IsEnabled())
            << "the fixed account is not modified";
        Press(d, SV::RSC_PUSHBUTTON, 3);   // reset the fixed account's password
        Press(d, SV::RSC_CANCELBUTTON, 1); // Close: asked, Cancel keeps the manager
        EXPECT_TRUE(d.IsInExecute());
        Press(d, SV::RSC_CANCELBUTTON, 1); // asked again, OK
    });
    s.Then([](SV::ModalDialog& d) {
        Type(d, 1, "alice");
        Type(d, 3, "abcdefgh1");
        Type(d, 4, "abcdefgh1");
        Press(d, SV::RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute());
        Type(d, 1, "bob");
        Type(d, 2, "");
        Type(d, 3, "ab");
        Type(d, 4, "ab");
        Press(d, SV::RSC_OKBUTTON, 1);
        EXPECT_TRUE(d.IsInExecute()) << "a new account needs 4 characters";
        Type(d, 3, "bobs-password");
        Type(d, 4, "bobs-password");
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    s.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetText(), SV::String("Change Password"));
        EXPECT_FALSE(EditOf(d, 1)->IsEnabled()) << "no old password when resetting";
        Change(nullptr, "", "")(d); // the fixed account may get an empty password
    });
    s.Answer(SV::RET_OK);     // "already exists"
    s.Answer(SV::RET_OK);     // "at least 4 characters"
    s.Answer(SV::RET_OK);     // missing full name: take the user name
    s.Answer(SV::RET_OK);     // password changed
    s.Answer(SV::RET_CANCEL); // empty Administrator password: stay
    s.Answer(SV::RET_OK);     // and now leave
    EXPECT_EQ(reg->UserManagement(), 1);
    const std::vector<std::string> expected = {
        "User already exists in the registration database.",
        "The password must have at least 4 characters.",
        "Fullname entry for user 'bob' is missing.\nThe program will use the user name as "
        "fullname.",
        "The password of Administrator has been changed.",
        "The password of the System Administrator is not set!\n\nThis will deactivate the user "
        "administration.",
        "The password of the System Administrator is not set!\n\nThis will deactivate the user "
        "administration.",
    };
    EXPECT_EQ(s.messages, expected);
    EXPECT_EQ(reg->GetProtection(), 0) << "reloaded: the login is off now";
    XUserEntry bob;
    ASSERT_EQ(reg->GetDatabase()->SeekUserEntry(SV::String("bob"), bob), 0);
    EXPECT_EQ(bob.GetFullName(), SV::String("bob"));
    EXPECT_EQ(bob.GetUserLevel(), 3);
}

// Modifying an account shows it without the password rows and writes the
// new full name, comment and level in place.
TEST_F(Registration, ModifyUserWithoutPasswordRows)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    AsAdministrator();
    Script s;
    s.Then([](SV::ModalDialog& d) {
        auto& m = dynamic_cast<DlgUserManager&>(d);
        m.GetUserList().SelectEntry(SV::String("alice"));
        m.GetUserList().Select();
        Press(d, SV::RSC_PUSHBUTTON, 2); // ~Modify
        EXPECT_EQ(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 4)->GetText(),
                  SV::String("Queen of Hearts"));
        EXPECT_EQ(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 5)->GetText(),
                  SV::String("Administrator"));
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    s.Then([](SV::ModalDialog& d) {
        EXPECT_EQ(d.GetText(), SV::String("Modify User"));
        EXPECT_EQ(EditOf(d, 1)->GetText(), SV::String("alice"));
        EXPECT_FALSE(EditOf(d, 1)->IsEnabled());
        EXPECT_FALSE(EditOf(d, 3)->IsVisible());
        EXPECT_FALSE(EditOf(d, 4)->IsVisible());
        auto* comment = d.GetControl<SV::MultiLineEdit>(SV::RSC_MULTILINEEDIT, 1);
        EXPECT_EQ(comment->GetPosPixel().Y(), EditOf(d, 3)->GetPosPixel().Y())
            << "the comment takes the place of the password rows";
        EXPECT_EQ(d.GetOutputSizePixel().Height(), 300 - 60);
        auto* level = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        EXPECT_EQ(level->GetSelectEntry(), SV::String("User"));
        Shot(d, "modify_user.png");
        Type(d, 2, "Queen of Hearts");
        comment->SetText("first line\nsecond line");
        level->SelectEntryPos(0);
        Press(d, SV::RSC_OKBUTTON, 1);
    });
    auto reg = Open();
    EXPECT_EQ(reg->UserManagement(), 1);
    EXPECT_TRUE(s.messages.empty());
    XUserEntry alice;
    ASSERT_EQ(reg->GetDatabase()->SeekUserEntry(SV::String("alice"), alice), 0);
    EXPECT_EQ(alice.GetFullName(), SV::String("Queen of Hearts"));
    EXPECT_EQ(alice.GetComment(), SV::String("first line\r\nsecond line"));
    EXPECT_EQ(alice.GetUserLevel(), 1);
    EXPECT_TRUE(alice.GetEncodedPassword().Matches("through-the-looking-glass"))
        << "the password stays";
}

// Deleting a user asks first and rewrites the file without him.
TEST_F(Registration, DeleteAsksAndRemovesTheRecord)
{
    MakeDatabaseWithUser("alice", "through-the-looking-glass");
    AsAdministrator();
    const size_t before = Bytes(DbPath()).size();
    Script s;
    s.Then([](SV::ModalDialog& d) {
        auto& m = dynamic_cast<DlgUserManager&>(d);
        m.GetUserList().SelectEntry(SV::String("alice"));
        m.GetUserList().Select();
        EXPECT_EQ(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 5)->GetText(), SV::String("User"));
        Shot(d, "user_manager.png");
        Press(d, SV::RSC_PUSHBUTTON, 4);
        EXPECT_EQ(m.GetUserList().GetEntryCount(), 1);
        Press(d, SV::RSC_CANCELBUTTON, 1);
    });
    s.Answer(SV::RET_YES);
    auto reg = Open();
    EXPECT_EQ(reg->UserManagement(), 1);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "Delete user 'alice' from the registration database?");
    std::vector<SV::String> users;
    ASSERT_EQ(reg->GetDatabase()->GetUserList(users), 0);
    EXPECT_EQ(users, std::vector<SV::String>{SV::String("Administrator")});
    reg.reset();
    EXPECT_LT(Bytes(DbPath()).size(), before);
}

// The database that cannot be used denies the login without a dialog, and
// its error names the file and the reason.
TEST_F(Registration, UnusableDatabaseTexts)
{
    auto reg = Open(); // no file
    EXPECT_EQ(reg->GetProtection(), -1);
    EXPECT_EQ(reg->LoginUser("x"), -1);
    const std::string path = DbPath();
    struct Case
    {
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {59 + 16 * 65536, "Access to file\r\n" + path +
                              " failed:\r\nfile does not exist\r\n\r\nThe access to the program "
                              "is denied."},
        {59 + 36 * 65536, "Access to file\r\n" + path +
                              " failed:\r\nfile has higher version\r\n\r\nThe access to the "
                              "program is denied."},
        {59 + 99 * 65536,
         "Access to file\r\n" + path + " failed:\r\n\r\n\r\nThe access to the program is denied."},
        {62 + 68 * 65536, "Access denied."},
        {9, "Error reading file " + path},
        {37, path + ":\nOut of memory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRegistrationErrorText(c.code, reg->GetDatabase()).StdString(), c.text)
            << c.code;
    EXPECT_EQ(GetRegistrationErrorText(59 + 7 * 65536, nullptr).StdString(),
              "Access to user database file failed:\r\nfile open error\r\n\r\nThe access to the "
              "program is denied.");
    Script s;
    reg->ErrorMessage(nullptr, reg->GetError());
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0], "Access to file\n" + path +
                                 " failed:\nfile does not exist\n\nThe access to the program is "
                                 "denied.");
}

} // namespace VEXA_UNITY_ID
} // namespace
