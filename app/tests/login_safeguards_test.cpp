// The login against guessing: failed logins in a row lock the login until
// an administrator unlocks it in the user management, every failure is
// recorded for the administrator, who hears of them at the next login, and
// a name that is not a user's takes the time a wrong password takes.

#include "app/login_dialog.h"
#include "app/tests/test_database.h"
#include "app/user_database.h"
#include "app/user_manager.h"

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

const char REG[] = "VEXA Registration";
constexpr int32_t D = 65536;

uint32_t g_now = 1700000000;
uint32_t TestClock()
{
    return g_now;
}

class LoginSafeguards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        g_now = 1700000000;
        XUserDatabase::SetClockForTests(&TestClock);
        const auto db = testdb::NewDatabase(REG, "safeguards.pwd", "admin-pass", path);
        ASSERT_EQ(db->Reload(), 0);
        XUserEntry jdoe("jdoe", "John Doe", 3, "", EncodedPassword());
        jdoe.SetPassword("john-pass");
        ASSERT_EQ(db->AddUserEntry(jdoe), 0);
    }
    void TearDown() override { XUserDatabase::SetClockForTests(nullptr); }
    int32_t Try(const char* login, const char* password)
    {
        XUserDatabase db(REG, path.c_str());
        XUserEntry e;
        ++g_now;
        return db.GetUserAccount(login, password, e);
    }
    testdb::QuickKeys quick;
    std::string path;
};

// Eleven wrong passwords in a row, then the right one: the fifth locks the
// login, and from then on no password opens it; the texts of a wrong
// password and of an unknown name stay as they were.
TEST_F(LoginSafeguards, WrongPasswordsInARowLockTheLoginUntilAnAdministratorUnlocksIt)
{
    std::vector<int32_t> results;
    for (int i = 0; i < 11; ++i)
        results.push_back(Try("jdoe", "guess"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results[size_t(i)], 61) << i;
    for (int i = 5; i < 11; ++i)
        EXPECT_EQ(results[size_t(i)], 72) << i;
    EXPECT_EQ(Try("jdoe", "john-pass"), 72) << "the right password does not open a lock";
    EXPECT_EQ(GetRegistrationErrorText(61, nullptr).StdString(), "Given password is wrong.");
    EXPECT_EQ(GetRegistrationErrorText(60, nullptr).StdString(),
              "User not found in the registration database.");
    EXPECT_EQ(GetRegistrationErrorText(72, nullptr).StdString(),
              "This login is locked after too many failed attempts.\r\n\r\nAn administrator can "
              "unlock it in the user management.");

    {
        XUserDatabase db(REG, path.c_str());
        XUserEntry e;
        ASSERT_EQ(db.SeekUserEntry("jdoe", e), 0);
        EXPECT_TRUE(e.IsLocked());
        EXPECT_EQ(LoginStateText(e).StdString().rfind("Locked since ", 0), 0u)
            << LoginStateText(e).StdString();
        // The administrator hears of it once.
        const std::string notice = db.TakeLoginNotice().StdString();
        EXPECT_NE(notice.find("The login 'jdoe' was locked on "), std::string::npos) << notice;
        EXPECT_NE(notice.find("12 failed logins since the last report (0 with a name"),
                  std::string::npos)
            << notice;
        EXPECT_EQ(db.TakeLoginNotice().StdString(), "") << "reported once";
        ASSERT_EQ(db.UnlockLogin("jdoe"), 0);
    }
    EXPECT_EQ(Try("jdoe", "john-pass"), 0) << "unlocked";
    // A login forgets the failures before it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Try("jdoe", "guess"), 61);
    EXPECT_EQ(Try("jdoe", "john-pass"), 0);
    EXPECT_EQ(Try("jdoe", "guess"), 61) << "the count began again";
}

// The fixed System Administrator, whom nobody could unlock, is locked for
// 30 minutes; names that are not users' are recorded without a name.
TEST_F(LoginSafeguards, TheFixedAdministratorIsLockedForHalfAnHourAndUnknownNamesAreRecorded)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Try("Administrator", "guess"), 61);
    EXPECT_EQ(Try("Administrator", "admin-pass"), 72 + 73 * D);
    EXPECT_EQ(GetRegistrationErrorText(72 + 73 * D, nullptr).StdString(),
              "This login is locked for 30 minutes after too many failed attempts.");
    g_now += 30 * 60;
    EXPECT_EQ(Try("Administrator", "admin-pass"), 0);

    // A clock set back does not lift the lock: it lasts its 30 minutes
    // from the moment the clock then shows.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Try("Administrator", "guess"), 61);
    g_now -= 24 * 3600;
    EXPECT_EQ(Try("Administrator", "admin-pass"), 72 + 73 * D) << "the clock set back a day";
    g_now += 30 * 60 - 2;
    EXPECT_EQ(Try("Administrator", "admin-pass"), 72 + 73 * D);
    g_now += 30 * 60;
    EXPECT_EQ(Try("Administrator", "admin-pass"), 0);

    EXPECT_EQ(Try("nobody", "guess"), 60);
    EXPECT_EQ(Try("jdoe ", "john-pass"), 60);
    XUserDatabase db(REG, path.c_str());
    const std::string notice = db.TakeLoginNotice().StdString();
    EXPECT_NE(notice.find("15 failed logins since the last report (2 with a name that is not a "
                          "user's), the last on "),
              std::string::npos)
        << notice;
    EXPECT_EQ(notice.find("nobody"), std::string::npos) << "no typed name is kept";
}

// A name that is not a user's takes the time of a wrong password: the key
// is derived all the same (and the failure written, as for a user).
TEST_F(LoginSafeguards, AnUnknownNameTakesTheTimeOfAWrongPassword)
{
    EncodedPassword::SetIterations(150000);
    {
        XUserDatabase db(REG, path.c_str());
        SV::String key;
        ASSERT_EQ(db.UnlockRegistrationKey("Administrator", "admin-pass", key), 0);
        XUserDatabase::SetRegistrar("Administrator", key);
        XUserEntry slow("slow", "Slow Key", 3, "", EncodedPassword());
        slow.SetPassword("slow-pass");
        ASSERT_EQ(db.AddUserEntry(slow), 0);
        ASSERT_EQ(db.SetLockAfter(99), 0);
    }
    // Known and unknown attempts take turns, so that a burst of load on the
    // machine falls on both alike; the least time of each is compared, the
    // time the attempt takes when nothing else runs. Without the key
    // derivation an unknown name takes about a third of a known one.
    const auto once = [&](const char* login) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(Try(login, "guess"), 0);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double known = 1e9, unknown = 1e9;
    for (int round = 0; round < 8; ++round) {
        const bool knownFirst = round % 2 == 0;
        const double first = once(knownFirst ? "slow" : "nobody");
        const double second = once(knownFirst ? "nobody" : "slow");
        known = std::min(known, knownFirst ? first : second);
        unknown = std::min(unknown, knownFirst ? second : first);
    }
    EXPECT_GT(unknown, 0.6 * known) << "known " << known << " s, unknown " << unknown << " s";
    EXPECT_LT(unknown, 1.7 * known) << "known " << known << " s, unknown " << unknown << " s";
}

// The administrator sees a login's failures and lock in the user
// management, unlocks it there, and sets how many failures lock a login.
TEST_F(LoginSafeguards, TheUserManagementShowsUnlocksAndSetsTheLimit)
{
    for (int i = 0; i < 5; ++i)
        Try("jdoe", "guess");
    SV::ResMgr resources("vexa510");
    SV::ResMgr* previous = SV::Resource::SetResManager(&resources);
    std::vector<std::string> shown;
    bool unlockEnabled = false;
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        ASSERT_NE(list, nullptr);
        list->SelectEntry(SV::String("jdoe"));
        list->Select();
        shown.push_back(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 8)->GetText().StdString());
        unlockEnabled = d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 5)->IsEnabled();
        ASSERT_TRUE(d.PressButton(SV::RSC_PUSHBUTTON, 5));
        shown.push_back(d.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 8)->GetText().StdString());
        auto* limit = d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 1);
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->GetValue(), 5);
        limit->SetValue(2);
        ASSERT_TRUE(d.PressButton(SV::RSC_CANCELBUTTON, 1));
    });
    {
        XRegistrationInterface registration(REG, path.c_str());
        registration.Init(&resources, nullptr, REG);
        EXPECT_EQ(registration.UserManagement(), 1);
    }
    SV::Resource::SetResManager(previous);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Locked since ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(" after 5 failed attempts"), std::string::npos) << shown[0];
    EXPECT_TRUE(unlockEnabled);
    EXPECT_EQ(shown[1], "") << "unlocked";
    EXPECT_EQ(Try("jdoe", "guess"), 61);
    EXPECT_EQ(Try("jdoe", "guess"), 61);
    EXPECT_EQ(Try("jdoe", "john-pass"), 72) << "two failures lock now";
}

} // namespace VEXA_UNITY_ID
} // namespace
