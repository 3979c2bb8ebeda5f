/*
 * Runs two modal dialogs over the user database: the account list with its buttons, and the form
 * that adds or modifies one account. The list holds only names; each handler that acts on a
 * selected account reads its entry from the database anew by that name. The form writes to the
 * database itself and ends with 1 once that succeeded, whereupon the list dialog refreshes what it
 * shows and sets the changed flag in the data it shares with its caller. Database calls report
 * through a code whose low 16 bits are zero on success.
 */
#include "app/user_manager.h"

#include "app/user_database.h"
#include "base/time_util.h"
#include "platform/sv/msgbox.h"

#include <vector>

namespace {

// The two levels the form can store: row 0 of its level list gives 1, another row gives 3. Level 0
// also occurs in entries; such an account can be neither modified nor deleted here.
constexpr short LEVEL_ADMINISTRATOR = 1;
constexpr short LEVEL_USER = 3;

// A result carries the error in its low 16 bits and a further number above them: 66 + 69 * 65536
// yields 66. A result with only upper bits set therefore counts as success.
int32_t LowCode(int32_t code)
{
    return code & 0xFFFF;
}

// Overwrites the characters in place up to Len(), so it has to run while the string still has its
// length; clearing the string first would leave nothing to loop over.
void Wipe(SV::String& s)
{
    for (uint16_t i = 0; i < s.Len(); ++i)
        s.SetChar(i, 0);
}

} // namespace

// The lock is tested before the count, so a locked entry reports its lock whatever the count is.
// Unlocked, 0 failures give an empty text, 1 gives "1 failed attempt, the last on ..." and 3 give
// "3 failed attempts in a row, the last on ...".
SV::String LoginStateText(const XUserEntry& entry)
{
    const auto date = [](uint32_t moment) {
        return TimeUtil::ConvertToLongDateISO8601TimeString(TimeUtil::CreateFromUnixTime(moment));
    };
    const SV::String count(int(entry.GetFailures()));
    if (entry.IsLocked())
        return "Locked since " + date(entry.GetLockedSince()) + " after " + count +
               " failed attempts";
    if (entry.GetFailures() == 0) return SV::String();
    return count + (entry.GetFailures() == 1 ? " failed attempt" : " failed attempts in a row") +
           ", the last on " + date(entry.GetLastFailure());
}

// ---------------------------------------------------------------- DlgUserManager

DlgUserManager::DlgUserManager(SV::Window* parent, RegManagerData& data)
    : DlgRegistration(parent, RID_DLG_USERMANAGER, data.title), m_data(data),
      m_list(this, SV::ResId(1)), m_add(this, SV::ResId(1)), m_modify(this, SV::ResId(2)),
      m_password(this, SV::ResId(3)), m_delete(this, SV::ResId(4)), m_group(this, SV::ResId(1)),
      m_fullNameLabel(this, SV::ResId(1)), m_permissionLabel(this, SV::ResId(2)),
      m_commentLabel(this, SV::ResId(3)), m_fullName(this, SV::ResId(4)),
      m_permission(this, SV::ResId(5)), m_comment(this, SV::ResId(6)), m_unlock(this, SV::ResId(5)),
      m_loginLabel(this, SV::ResId(7)), m_login(this, SV::ResId(8)),
      m_lockLabel(this, SV::ResId(9)), m_lockAfter(this, SV::ResId(1)),
      m_lockUnit(this, SV::ResId(10)), m_close(this, SV::ResId(1))
{
    // The controls read their layout from the dialog's resource in the initializer list, so it can
    // be released only now. Their ids count per kind of control, which is why a list box, a button
    // and a group box can all have id 1.
    FreeResource();
    m_unlock.ChangeClickHdl(LINK(this, DlgUserManager, UnlockHdl));
    // CloseHdl compares this field with the database's limit again and writes it only if it
    // differs.
    m_lockAfter.SetValue(data.database ? data.database->GetLockAfter()
                                       : XUserDatabase::DEFAULT_LOCK_AFTER);
    m_list.ChangeSelectHdl(LINK(this, DlgUserManager, SelectHdl));
    m_add.ChangeClickHdl(LINK(this, DlgUserManager, AddHdl));
    m_modify.ChangeClickHdl(LINK(this, DlgUserManager, ModifyHdl));
    m_password.ChangeClickHdl(LINK(this, DlgUserManager, PasswordHdl));
    m_delete.ChangeClickHdl(LINK(this, DlgUserManager, DeleteHdl));
    m_close.ChangeClickHdl(LINK(this, DlgUserManager, CloseHdl));
    std::vector<SV::String> names;
    if (data.database) data.database->GetUserList(names);
    for (const SV::String& n : names)
        m_list.InsertEntry(n);
    // With nothing selected, ShowSelected takes its empty branch, so the buttons that need an
    // account start disabled.
    m_list.SetNoSelection();
    ShowSelected();
    m_list.GrabFocus();
}

// Call this after whatever changes the selection or the selected account. An entry that cannot be
// found is treated like no selection: texts are cleared and the account buttons disabled, while
// Add stays usable.
void DlgUserManager::ShowSelected()
{
    XUserEntry entry;
    const bool found = SelectedEntry(entry);
    if (!found) {
        m_fullName.SetText(SV::String());
        m_permission.SetText(SV::String());
        m_comment.SetText(SV::String());
        m_login.SetText(SV::String());
        m_modify.Disable();
        m_password.Disable();
        m_delete.Disable();
        m_unlock.Disable();
        return;
    }
    m_login.SetText(LoginStateText(entry));
    m_unlock.Enable(entry.IsLocked());
    m_fullName.SetText(entry.GetFullName());
    m_permission.SetText(GetPermissionText(entry.GetUserLevel()));
    // Comments are stored with CRLF line ends by the form and shown with LF; the conversion
    // changes the string it is called on, hence the local variable.
    SV::String comment = entry.GetComment();
    m_comment.SetText(comment.ConvertLineEnd(SV::LINEEND_LF));
    m_password.Enable();
    // A level 0 account keeps only the password button.
    m_modify.Enable(entry.GetUserLevel() != 0);
    m_delete.Enable(entry.GetUserLevel() != 0);
}

// The order of the tests matters: the pointer is checked before it is used. True also means that
// the database exists, which the handlers rely on when they use it without a check of their own.
bool DlgUserManager::SelectedEntry(XUserEntry& entry) const
{
    return m_data.database && m_list.GetSelectEntryCount() > 0 &&
           m_data.database->SeekUserEntry(m_list.GetSelectEntry(), entry) == 0;
}

int32_t DlgUserManager::SelectHdl(SV::ListBox*)
{
    ShowSelected();
    return 0;
}

int32_t DlgUserManager::AddHdl(SV::PushButton*)
{
    RegUserData user;
    user.database = m_data.database;
    user.title = m_data.title;
    // The form's constructor sets this flag again from the user name; leaving userName empty is
    // what makes it an add form.
    user.add = true;
    if (ExecuteRegistrationDialog<DlgUser>(m_data.resMgr, this, user) == 1) {
        // OkAdd has put the new name into user.userName. Selecting it makes ShowSelected show the
        // new account.
        m_list.InsertEntry(user.userName);
        m_list.SelectEntry(user.userName);
        ShowSelected();
        m_data.changed = true;
    }
    return 0;
}

int32_t DlgUserManager::ModifyHdl(SV::PushButton* button)
{
    XUserEntry entry;
    if (!SelectedEntry(entry)) return 0;
    // Backs up the disabled button: if the handler runs for a level 0 account, it leads to the
    // password dialog instead of the form.
    if (entry.GetUserLevel() == 0) return PasswordHdl(button);
    RegUserData user;
    user.database = m_data.database;
    user.title = m_data.title;
    user.userName = entry.GetUserName();
    user.add = false;
    if (ExecuteRegistrationDialog<DlgUser>(m_data.resMgr, this, user) == 1) {
        ShowSelected();
        m_data.changed = true;
    }
    return 0;
}

int32_t DlgUserManager::PasswordHdl(SV::PushButton*)
{
    XUserEntry entry;
    if (!SelectedEntry(entry)) return 0;
    RegPasswordData password;
    password.database = m_data.database;
    password.title = m_data.title;
    password.userName = entry.GetUserName();
    password.reset = true;
    if (ExecuteRegistrationDialog<DlgChangePassword>(m_data.resMgr, this, password) == 1)
        m_data.changed = true;
    return 0;
}

int32_t DlgUserManager::DeleteHdl(SV::PushButton*)
{
    XUserEntry entry;
    if (!SelectedEntry(entry)) return 0;
    const SV::String name = entry.GetUserName();
    SV::QueryBox query(this, SV::WB_YES_NO | SV::WB_DEF_YES,
                       "Delete user '" + name + "' from the registration database?");
    if (query.Execute() != SV::RET_YES) return 0;
    // The database comes first and the list row goes only after success, so an account that could
    // not be deleted stays visible.
    const int32_t result = m_data.database->DeleteUser(name);
    if (LowCode(result) != 0) {
        ShowRegistrationError(this, result, m_data.database);
        return 0;
    }
    m_list.RemoveEntry(name);
    ShowSelected();
    m_data.changed = true;
    return 0;
}

int32_t DlgUserManager::UnlockHdl(SV::PushButton*)
{
    XUserEntry entry;
    if (!SelectedEntry(entry)) return 0;
    const int32_t result = m_data.database->UnlockLogin(entry.GetUserName());
    if (LowCode(result) != 0) ShowRegistrationError(this, result, m_data.database);
    // Runs after a failure too, so the login text and the Unlock button follow what the database
    // holds.
    ShowSelected();
    m_data.changed = true;
    return 0;
}

// Stores the lock limit first, then asks about the administrator's password. Returning 0 without
// EndDialog keeps the dialog open; a limit already stored stays stored if the warning is then
// cancelled.
int32_t DlgUserManager::CloseHdl(SV::PushButton*)
{
    if (m_data.database) {
        const int32_t lockAfter = m_lockAfter.GetValue();
        // Zero or less is ignored and the stored limit remains. An unchanged value, say 5 in the
        // field and 5 stored, causes no write.
        if (lockAfter > 0 && lockAfter != m_data.database->GetLockAfter()) {
            const int32_t result = m_data.database->SetLockAfter(uint16_t(lockAfter));
            if (LowCode(result) != 0) {
                ShowRegistrationError(this, result, m_data.database);
                return 0;
            }
            m_data.changed = true;
        }
    }
    XUserEntry admin;
    if (m_data.database &&
        m_data.database->SeekUserEntry(SV::String("Administrator"), admin) == 0 &&
        admin.HasEmptyPwd()) {
        SV::String text("The password of the System Administrator is not set!\r\n\r\n"
                        "This will deactivate the user administration.");
        text.ConvertLineEnd();
        // Cancel returns to the list, where the password can still be set; OK closes with it
        // empty.
        if (SV::WarningBox(this, SV::WB_OK_CANCEL, text).Execute() != SV::RET_OK) return 0;
    }
    EndDialog(0);
    return 1;
}

// While the dialog runs, closing takes the path of the Close button, so the limit is stored and
// the warning shown here as well. CloseHdl does not use its argument, so null will do.
bool DlgUserManager::Close()
{
    if (IsInExecute()) {
        CloseHdl(nullptr);
        return true;
    }
    return DlgRegistration::Close();
}

// ---------------------------------------------------------------- DlgUser

DlgUser::DlgUser(SV::Window* parent, RegUserData& data)
    : DlgRegistration(parent, RID_DLG_USER, data.title), m_data(data),
      m_userLabel(this, SV::ResId(1)), m_user(this, SV::ResId(1)),
      m_fullNameLabel(this, SV::ResId(2)), m_fullName(this, SV::ResId(2)),
      m_levelLabel(this, SV::ResId(3)), m_level(this, SV::ResId(1)),
      m_passwordLabel(this, SV::ResId(4)), m_password(this, SV::ResId(3)),
      m_confirmLabel(this, SV::ResId(5)), m_confirm(this, SV::ResId(4)),
      m_commentLabel(this, SV::ResId(6)), m_comment(this, SV::ResId(1)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    FreeResource();
    m_user.SetMaxTextLen(REG_MAX_USERNAME);
    m_fullName.SetMaxTextLen(REG_MAX_FULLNAME);
    m_comment.SetMaxTextLen(REG_MAX_COMMENT);
    for (SV::Edit* e : {&m_password, &m_confirm}) {
        e->SetMaxTextLen(REG_MAX_PASSWORD);
        e->SetEchoChar('*');
    }
    m_ok.ChangeClickHdl(LINK(this, DlgUser, OkHdl));
    // The name alone decides the mode; whatever the caller put into add is overwritten.
    data.add = data.userName.IsEmpty();
    if (data.add) {
        SetText("Add User");
        m_user.SetText(SV::String());
        m_fullName.SetText(SV::String());
        m_comment.SetText(SV::String());
        // Row 1 is the ordinary user level, so a new account becomes an administrator only by a
        // deliberate choice.
        m_level.SelectEntryPos(1);
        m_user.GrabFocus();
        return;
    }
    SetText("Modify User");
    XUserEntry entry;
    // The result is not needed here: OkModify looks the user up again and reports 60 if there is
    // none.
    if (data.database) data.database->SeekUserEntry(data.userName, entry);
    m_user.SetText(data.userName);
    // The name is the key by which OkModify finds the entry, so it cannot be edited.
    m_user.Disable();
    m_userLabel.Disable();
    m_fullName.SetText(entry.GetFullName());
    SV::String comment = entry.GetComment();
    m_comment.SetText(comment.ConvertLineEnd(SV::LINEEND_LF));
    // Without the password rows the comment and the buttons move up.
    for (SV::Window* w :
         {static_cast<SV::Window*>(&m_passwordLabel), static_cast<SV::Window*>(&m_password),
          static_cast<SV::Window*>(&m_confirmLabel), static_cast<SV::Window*>(&m_confirm)})
        w->Hide();
    // The height freed by the hidden rows, measured before the loop below moves the comment. With
    // the password at y 80 and the comment at y 120, dy is 40: comment and buttons move up by 40
    // and the dialog becomes 40 lower.
    const short dy = short(m_comment.GetPosPixel().Y() - m_password.GetPosPixel().Y());
    for (SV::Window* w :
         {static_cast<SV::Window*>(&m_commentLabel), static_cast<SV::Window*>(&m_comment),
          static_cast<SV::Window*>(&m_ok), static_cast<SV::Window*>(&m_cancel)}) {
        SV::T_POINT<short> pos = w->GetPosPixel();
        w->SetPosPixel(SV::T_POINT<short>(pos.X(), short(pos.Y() - dy)));
    }
    SV::T_SIZE<short> size = GetOutputSizePixel();
    SetOutputSizePixel(SV::T_SIZE<short>(size.Width(), short(size.Height() - dy)));
    // Levels 0 and 1 select row 0, higher ones row 1.
    m_level.SelectEntryPos(entry.GetUserLevel() > 1 ? 1 : 0);
    m_fullName.GrabFocus();
}

// Only asks; the caller puts the user name in place of the full name itself.
bool DlgUser::AcceptMissingFullName(const SV::String& userName)
{
    SV::String text("Fullname entry for user '" + userName +
                    "' is missing.\r\nThe program will use the user name as fullname.");
    text.ConvertLineEnd();
    return SV::WarningBox(this, SV::WB_OK_CANCEL | SV::WB_DEF_OK, text).Execute() == SV::RET_OK;
}

// Checks in turn the confirmation, the name, the password length and the full name, and writes
// only when all pass. The typed password lives in a local string, so each exit after reading it
// has to wipe it first; a new early return must do the same.
bool DlgUser::OkAdd()
{
    XUserDatabase* db = m_data.database;
    SV::String password = m_password.GetText();
    SV::String confirm = m_confirm.GetText();
    const bool same = password == confirm;
    // Not needed after the comparison, so it is wiped before the paths divide.
    Wipe(confirm);
    if (!same) {
        Wipe(password);
        ShowRegistrationError(this, 65, db);
        m_confirm.SetText(SV::String());
        SelectAll(m_password);
        return false;
    }
    const short level = m_level.GetSelectEntryPos() == 0 ? LEVEL_ADMINISTRATOR : LEVEL_USER;
    const SV::String name = m_user.GetText();
    XUserEntry existing;
    // Finding the name means it is taken (63); no database gives 37. Past this point db is not
    // null.
    if (!db || db->SeekUserEntry(name, existing) == 0) {
        Wipe(password);
        ShowRegistrationError(this, db ? 63 : 37, db);
        return false;
    }
    // A new account needs a password of the length every change of it must
    // have; an empty or short one would leave the account open.
    if (password.Len() < 4 || password.Len() > REG_MAX_PASSWORD) {
        Wipe(password);
        // Packs 66 into the low word and 69 into the high one.
        ShowRegistrationError(this, 66 + 69 * 65536, db);
        SelectAll(m_password);
        return false;
    }
    SV::String fullName = m_fullName.GetText();
    if (fullName.IsEmpty()) {
        if (!AcceptMissingFullName(name)) {
            Wipe(password);
            return false;
        }
        fullName = name;
    }
    SV::String comment = m_comment.GetText();
    comment.ConvertLineEnd(SV::LINEEND_CRLF);
    XUserEntry entry(name, fullName, level, comment, EncodedPassword());
    // The entry is built with an empty encoded password, which this fills from the typed one
    // before AddUser stores the entry.
    entry.SetPassword(password.GetStr());
    entry.SetLoginPassword(SV::String());
    // With the user's signing key, encrypted under the password, and the
    // user's certificate.
    const int32_t result = db->AddUser(entry, password);
    // AddUser needs the clear text, so the wipe comes after it, but before the result is tested so
    // that both outcomes are covered.
    Wipe(password);
    if (LowCode(result) != 0) {
        ShowRegistrationError(this, result, db);
        return false;
    }
    ClearPassword(m_password);
    ClearPassword(m_confirm);
    // Hands the name back to AddHdl, which inserts it into the list.
    m_data.userName = name;
    return true;
}

bool DlgUser::OkModify()
{
    XUserDatabase* db = m_data.database;
    const short level = m_level.GetSelectEntryPos() == 0 ? LEVEL_ADMINISTRATOR : LEVEL_USER;
    SV::String fullName = m_fullName.GetText();
    if (fullName.IsEmpty()) {
        if (!AcceptMissingFullName(m_data.userName)) return false;
        fullName = m_data.userName;
    }
    // Starts from the stored entry and replaces only full name, comment and level, so what the
    // form does not show, such as the password, goes back to ModifyUser as it was read.
    XUserEntry entry;
    if (!db || db->SeekUserEntry(m_data.userName, entry) != 0) {
        ShowRegistrationError(this, 60, db);
        return false;
    }
    SV::String comment = m_comment.GetText();
    comment.ConvertLineEnd(SV::LINEEND_CRLF);
    entry.SetFullName(fullName);
    entry.SetComment(comment);
    entry.SetUserLevel(level);
    const int32_t result = db->ModifyUser(entry);
    if (LowCode(result) != 0) {
        ShowRegistrationError(this, result, db);
        return false;
    }
    return true;
}

int32_t DlgUser::OkHdl(SV::PushButton*)
{
    // A failed or cancelled save leaves the form open with its input, so the user can correct it;
    // 1 is reported only after the database accepted the change.
    if (!(m_data.add ? OkAdd() : OkModify())) return 0;
    EndDialog(1);
    return 1;
}
