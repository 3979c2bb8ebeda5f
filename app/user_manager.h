#pragma once
// The user manager of the registration: the list of accounts with their
// information, adding, modifying, deleting accounts and resetting their
// passwords (for administrators).

#include "app/login_dialog.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"

class XUserDatabase;

// What the user manager needs; changed is set when it changed the file.
struct RegManagerData
{
    XUserDatabase* database = nullptr;
    SV::String title;
    SV::ResMgr* resMgr = nullptr;
    bool changed = false;
};

// What the user dialog needs: the user name (empty to add one; the new
// name is stored there on success) and whether a user is added.
struct RegUserData
{
    XUserDatabase* database = nullptr;
    SV::String title;
    SV::String userName;
    bool add = true;
};

// Ends with 0 ("Close").
class DlgUserManager : public DlgRegistration
{
public:
    DlgUserManager(SV::Window* parent, RegManagerData& data);
    bool Close() override;

    SV::ListBox& GetUserList() { return m_list; }

private:
    int32_t SelectHdl(SV::ListBox*);
    int32_t AddHdl(SV::PushButton*);
    int32_t ModifyHdl(SV::PushButton*);
    int32_t PasswordHdl(SV::PushButton*);
    int32_t DeleteHdl(SV::PushButton*);
    int32_t UnlockHdl(SV::PushButton*);
    int32_t CloseHdl(SV::PushButton*);
    // Shows the values of the selected user and enables the buttons.
    void ShowSelected();
    // The entry of the login selected in the list; false without a
    // database or a selection.
    bool SelectedEntry(XUserEntry& entry) const;

    RegManagerData& m_data;
    SV::ListBox m_list;
    SV::PushButton m_add;
    SV::PushButton m_modify;
    SV::PushButton m_password;
    SV::PushButton m_delete;
    SV::GroupBox m_group;
    SV::FixedText m_fullNameLabel;
    SV::FixedText m_permissionLabel;
    SV::FixedText m_commentLabel;
    SV::FixedText m_fullName;
    SV::FixedText m_permission;
    SV::FixedText m_comment;
    SV::PushButton m_unlock;
    SV::FixedText m_loginLabel;
    SV::FixedText m_login;
    SV::FixedText m_lockLabel;
    SV::NumericField m_lockAfter;
    SV::FixedText m_lockUnit;
    SV::CancelButton m_close;
};

// What the user manager shows of a login's failures and lock: "Locked
// since <date> after <n> failed attempts", "<n> failed attempts in a row,
// the last on <date>", or nothing.
SV::String LoginStateText(const XUserEntry& entry);

// Adding or modifying one account: ends with 1 when the file was changed,
// else 0.
class DlgUser : public DlgRegistration
{
public:
    DlgUser(SV::Window* parent, RegUserData& data);

private:
    int32_t OkHdl(SV::PushButton*);
    bool OkAdd();
    bool OkModify();
    // The warning about the missing full name; false when cancelled.
    bool AcceptMissingFullName(const SV::String& userName);

    RegUserData& m_data;
    SV::FixedText m_userLabel;
    SV::Edit m_user;
    SV::FixedText m_fullNameLabel;
    SV::Edit m_fullName;
    SV::FixedText m_levelLabel;
    SV::ListBox m_level;
    SV::FixedText m_passwordLabel;
    SV::Edit m_password;
    SV::FixedText m_confirmLabel;
    SV::Edit m_confirm;
    SV::FixedText m_commentLabel;
    SV::MultiLineEdit m_comment;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};
