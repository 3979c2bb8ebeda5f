#pragma once
// The registration front end: logging the user in against the user
// database, creating the database and changing passwords, with the dialogs
// and the texts of the database's error codes.
//
// One XRegistrationInterface lives for one operation only: its database
// holds the file open and locked from construction to destruction.
//
// Password fields take up to 31 characters, the longest password the
// database accepts; the whole password is hashed. Typed passwords are
// cleared from the fields as soon as they have been checked.

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class XUserDatabase;
class XUserEntry;

// Longest user name, full name, password and comment the dialogs take.
constexpr uint16_t REG_MAX_USERNAME = 31;
constexpr uint16_t REG_MAX_FULLNAME = 63;
constexpr uint16_t REG_MAX_PASSWORD = 31;
constexpr uint16_t REG_MAX_COMMENT = 255;

// Resource ids of the registration dialogs.
enum : uint16_t
{
    RID_DLG_LOGIN = 1060,
    RID_DLG_ADMIN = 1061,
    RID_DLG_CHANGEPASSWORD = 1062,
    RID_DLG_USERMANAGER = 1063,
    RID_DLG_USER = 1064,
};

// The text of a registration error code (low word code, high word detail)
// with the line ends as written; codes the registration does not word
// itself take the program's error texts with the database path.
SV::String GetRegistrationErrorText(int32_t code, const XUserDatabase* database);
// Shows that text in an error box with an OK button on the parent.
void ShowRegistrationError(SV::Window* parent, int32_t code, const XUserDatabase* database);
// "The password of <user> has been changed." in a box with an empty caption.
void ShowRegistrationInfo(SV::Window* parent, const SV::String& userName);
// The window's text used as a format with the title as its one string
// argument: "%s" becomes the title and "%%" a percent sign.
void FormatWindowText(SV::Window& window, const SV::String& title);
// The permission text of a user level: "Administrator", "User", "Guest" or
// empty.
SV::String GetPermissionText(short level);

// Builds a registration dialog while mgr is the current resource manager
// (the previous one is restored right after the dialog exists), centres it
// on its parent and runs it.
template <class Dlg, class... Args> short ExecuteRegistrationDialog(SV::ResMgr* mgr, Args&&... args)
{
    SV::ResMgr* previous = SV::Resource::SetResManager(mgr);
    auto dialog = std::make_unique<Dlg>(std::forward<Args>(args)...);
    SV::Resource::SetResManager(previous);
    dialog->Center();
    return dialog->Execute();
}

// What the login dialog needs.
struct RegLoginData
{
    XUserDatabase* database = nullptr;
    SV::String title;
    SV::String lastUser;
};

// What the Administrator password dialog needs.
struct RegAdminData
{
    XUserDatabase* database = nullptr;
    SV::String title;
};

// What the change-password dialog needs; with reset an administrator sets
// another user's password and the old one is not asked.
struct RegPasswordData
{
    XUserDatabase* database = nullptr;
    SV::String title;
    SV::String userName;
    bool reset = false;
};

// The base of the registration dialogs: built from a resource of the
// current manager, its caption formatted with the title.
class DlgRegistration : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgRegistration(SV::Window* parent, uint16_t resId, const SV::String& title);
    void Center();

protected:
    // The whole text of an edit field selected and focused.
    static void SelectAll(SV::Edit& edit);
    // Clears a password field (the text is overwritten in the field).
    static void ClearPassword(SV::Edit& edit);
};

// Login: ends with the user level of the user who logged in, or -1.
class DlgLogin : public DlgRegistration
{
public:
    DlgLogin(SV::Window* parent, RegLoginData& data);
    bool Close() override;

    SV::Edit& GetUserEdit() { return m_user; }
    SV::Edit& GetPasswordEdit() { return m_password; }

private:
    int32_t EnterHdl(SV::PushButton*);
    int32_t ExitHdl(SV::PushButton*);

    RegLoginData& m_data;
    SV::FixedText m_info;
    SV::FixedText m_userLabel;
    SV::Edit m_user;
    SV::FixedText m_passwordLabel;
    SV::Edit m_password;
    SV::OKButton m_enter;
    SV::CancelButton m_exit;
};

// The password of the fixed Administrator account: ends with 0 when the
// database was created (or its Administrator password set), else -1.
class DlgAdmin : public DlgRegistration
{
public:
    DlgAdmin(SV::Window* parent, RegAdminData& data);
    bool Close() override;

private:
    int32_t OkHdl(SV::PushButton*);
    int32_t CancelHdl(SV::PushButton*);

    RegAdminData& m_data;
    SV::FixedText m_info;
    SV::FixedText m_passwordLabel;
    SV::Edit m_password;
    SV::FixedText m_confirmLabel;
    SV::Edit m_confirm;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// Changing a password: ends with 1 when it was changed, else 0.
class DlgChangePassword : public DlgRegistration
{
public:
    DlgChangePassword(SV::Window* parent, RegPasswordData& data);

private:
    int32_t OkHdl(SV::PushButton*);
    // Looks the user up, checks the old password (or takes the stored one
    // when resetting) and writes the new one; the result code.
    int32_t ChangeUserPassword(const SV::String& oldPassword, const SV::String& newPassword);

    RegPasswordData& m_data;
    SV::FixedText m_info;
    SV::FixedText m_oldLabel;
    SV::Edit m_old;
    SV::FixedText m_newLabel;
    SV::Edit m_new;
    SV::FixedText m_confirmLabel;
    SV::Edit m_confirm;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

class XRegistrationInterface
{
public:
    // Opens the database of that registration name and path.
    XRegistrationInterface(const char* name, const char* path);
    ~XRegistrationInterface();
    XRegistrationInterface(const XRegistrationInterface&) = delete;
    XRegistrationInterface& operator=(const XRegistrationInterface&) = delete;

    void Init(SV::ResMgr* resMgr, SV::Window* parent, const char* title);

    // -1: no database object (after the message of code 37), the database
    // cannot be used (protection -1, no message) or the user left the
    // dialog. 0: the login is off (protection 0, no dialog), or the fixed
    // System Administrator (level 0) logged in: tell the two apart by
    // GetProtection. Otherwise the level of the user who logged in.
    short LoginUser(const char* lastUserName);
    void ChangePassword(const char* userName);
    // 0 when the database was created or its Administrator password set;
    // -1 when cancelled or without database object.
    short CreateDatabase();
    // 1 when the user manager changed anything, 0 when not, -1 without
    // database object.
    short UserManagement();

    SV::String GetCurrentUserName() const;
    SV::String GetCurrentFullName() const;
    SV::String GetCurrentLoginPassword() const;
    short GetCurrentUserLevel() const;
    int GetProtection() const;
    int32_t GetError() const;
    void ErrorMessage(SV::Window* parent, int32_t code);

    XUserDatabase* GetDatabase() const { return m_database.get(); }
    SV::ResMgr* GetResMgr() const { return m_resMgr; }

private:
    std::unique_ptr<XUserDatabase> m_database;
    SV::ResMgr* m_resMgr = nullptr;
    SV::Window* m_parent = nullptr;
    SV::String m_title;
};
