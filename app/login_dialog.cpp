/*
 * Handles login, password changes, the creation of the user database and the start of the user
 * management, and words the errors that come up. XRegistrationInterface owns the database; its
 * dialog calls fill a data record with the database pointer and the title, run a dialog and then
 * read its result or the record. The dialogs implemented here call the database, show its errors
 * themselves and stay open after a failed attempt. Init has to come before the dialog calls, which
 * use its resource manager, parent and title.
 */
#include "app/login_dialog.h"

#include "app/error_texts.h"
#include "app/user_database.h"
#include "app/user_manager.h"
#include "gui/gdi_util.h"
#include "platform/sv/msgbox.h"

#include <algorithm>

namespace {

// A result packs two numbers: the error code in the low 16 bits and a detail above them. Code 59
// with detail 7 is 7 * 65536 + 59 = 458811; dividing by DETAIL gives back 7, and Low gives back
// 59.
constexpr int32_t DETAIL = 65536;

int32_t Low(int32_t code)
{
    // The mask also turns -1 into 65535, so a negative code never passes for 0, the value the
    // callers take as success.
    return code & 0xFFFF;
}

// A copy of a typed text that is wiped when it goes.
class SecretText
{
public:
    explicit SecretText(const SV::String& s) : m_text(s) {}
    ~SecretText()
    {
        // The characters are overwritten one by one while the length stays as it is, so the loop
        // reaches each of them.
        for (uint16_t i = 0; i < m_text.Len(); ++i)
            m_text.SetChar(i, 0);
    }
    // Copying is ruled out so that each wrapped text belongs to one scope, at whose end it is
    // wiped.
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    const SV::String& Get() const { return m_text; }

private:
    SV::String m_text;
};

// What to run for a shared file that this account cannot use, as a
// paragraph of its own; empty when it can be used.
SV::String AdviceOn(const SV::String& file)
{
    SV::String advice = XUserDatabase::SharedFileAdvice(file);
    // Returned as it is, so that no empty paragraph is added to the message when there is nothing
    // to advise.
    if (advice.IsEmpty()) return advice;
    return "\r\n\r\n" + advice.ConvertLineEnd(SV::LINEEND_CRLF);
}

} // namespace

// The database may be null: the texts then leave out the file names, keys and advice that have to
// be read from it.
SV::String GetRegistrationErrorText(int32_t code, const XUserDatabase* database)
{
    switch (Low(code)) {
    // The message is built in three parts: the file, the reason taken from the detail, and the
    // denial. A detail without a case adds no reason, but the other two parts still appear.
    case 59: {
        SV::String text = database ? SV::String("Access to file\r\n") + database->GetDBFileName()
                                   : SV::String("Access to user database file");
        text += " failed:\r\n";
        switch (code / DETAIL) {
        case 7:
            text += "file open error";
            if (database) text += AdviceOn(database->GetDBFileName());
            break;
        case 9:
            text += "file read error";
            break;
        case 16:
            text += "file does not exist";
            break;
        case 18:
            text += "file has bad format";
            break;
        case 36:
            text += "file has higher version";
            break;
        case 19:
            text += "file has been changed outside the program";
            break;
        case 20:
            text += "its key file cannot be used";
            if (database) text += AdviceOn(database->GetKeyFileName());
            break;
        // Shows the key found beside the pinned one, so that the two can be compared. A missing
        // key reads "none", and a pin file that cannot be read is reported in place of the pinned
        // key.
        case 21:
            text += "its registration key is not the one this installation pins for it";
            if (database) {
                const SV::String& found = database->GetFoundFingerprint();
                text += "\r\n\r\nRegistration key of the file: " +
                        (found.IsEmpty() ? SV::String("none") : found) + "\r\nPinned in " +
                        XUserDatabase::GetPinFile() + ": " +
                        (database->IsPinUnreadable() ? SV::String("(the file cannot be read)")
                                                     : database->GetPinnedFingerprint()) +
                        "\r\n\r\nThe user registration was made anew or changed outside the "
                        "program: restore the user database and its key file from a backup.";
            }
            break;
        case 22:
            text += "this installation pins its registration key";
            if (database)
                text += "\r\n\r\nPinned in " + XUserDatabase::GetPinFile() + ": " +
                        database->GetPinnedFingerprint() +
                        "\r\n\r\nA new registration key cannot be made while the installation "
                        "pins this one: restore the user database and its key file from a "
                        "backup, or have root remove the database's line from the pin file "
                        "first.";
            break;
        default:
            break;
        }
        text += "\r\n\r\nThe access to the program is denied.";
        return text;
    }
    case 60:
        return "User not found in the registration database.";
    case 61:
        return "Given password is wrong.";
    case 62:
        return "Access denied.";
    case 63:
        return "User already exists in the registration database.";
    case 65:
        return "Confirmation of the password does not match.";
    case 66:
        return "The password must have at least 4 characters.";
    case 74:
        return "The key that certifies the users is not open in this session: only an "
               "administrator who logged in with it can add, change or delete users and set "
               "their passwords.";
    case 72:
        // The detail separates a lock that ends by itself from one that an administrator has to
        // lift: 73 * 65536 + 72 = 4784200 gives the text with the 30 minutes, any other detail the
        // second one.
        return code / DETAIL == 73
                   ? "This login is locked for 30 minutes after too many failed attempts."
                   : "This login is locked after too many failed attempts.\r\n\r\nAn "
                     "administrator can unlock it in the user management.";
    default:
        // The general table knows only plain codes, so the detail is cut off before the call.
        return GetProgramErrorText(Low(code), database ? database->GetDBFileName() : "");
    }
}

// The cases listed here must match those of GetRegistrationErrorText. A registration code left
// out, such as 60, would go to the general table, which has no entry for it and would report an
// unknown error. In the other direction, 37 is meant to go there and shows the text for lack of
// memory.
void ShowRegistrationError(SV::Window* parent, int32_t code, const XUserDatabase* database)
{
    switch (Low(code)) {
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 65:
    case 66:
    case 72:
    case 74: {
        SV::String text = GetRegistrationErrorText(code, database);
        text.ConvertLineEnd();
        SV::ErrorBox(parent, SV::WB_OK, text).Execute();
        break;
    }
    default:
        ShowProgramError(parent, Low(code), database ? database->GetDBFileName() : "");
        break;
    }
}

void ShowRegistrationInfo(SV::Window* parent, const SV::String& userName)
{
    SV::MessBox box(parent, SV::WB_OK, SV::String(),
                    "The password of " + userName + " has been changed.");
    box.Execute();
}

void FormatWindowText(SV::Window& window, const SV::String& title)
{
    // The caption is a format with one string argument; only "%s" and "%%"
    // are expanded, so no caption text can reach a printf.
    const SV::String format = window.GetText();
    SV::String text;
    for (uint16_t i = 0; i < format.Len(); ++i) {
        const char c = format.GetChar(i);
        // "%s - 100%%" with the title "Login" gives "Login - 100%". A percent sign at the very
        // end, or before another letter, is copied as it stands. The inserted title is not scanned
        // again, so a "%s" inside it stays as text.
        if (c == '%' && i + 1 < format.Len()) {
            const char n = format.GetChar(i + 1);
            if (n == 's') {
                text += title;
                ++i;
                continue;
            }
            if (n == '%') {
                text += '%';
                ++i;
                continue;
            }
        }
        text += c;
    }
    window.SetText(text);
}

// Two neighbouring levels share one name, so the text does not tell 0 from 1 or 2 from 3. A level
// outside 0 to 4 gives an empty text.
SV::String GetPermissionText(short level)
{
    switch (level) {
    case 0:
    case 1:
        return "Administrator";
    case 2:
    case 3:
        return "User";
    case 4:
        return "Guest";
    default:
        return SV::String();
    }
}

// ---------------------------------------------------------------- DlgRegistration

DlgRegistration::DlgRegistration(SV::Window* parent, uint16_t resId, const SV::String& title)
    : SV::ModalDialog(parent, SV::ResId(resId, SV::RSC_MODALDIALOG, nullptr))
{
    // The caption loaded with the dialog resource serves as the format, so this can run only after
    // the base class has been constructed.
    FormatWindowText(*this, title);
}

void DlgRegistration::Center()
{
    GdiUtil::CenterOnParent(*this);
}

void DlgRegistration::SelectAll(SV::Edit& edit)
{
    // The selection reaches past the end of any shorter text, so the length need not be read. With
    // the focus set as well, the next key typed replaces the old entry.
    edit.SetSelection(SV::Selection(0, 32767));
    edit.GrabFocus();
}

void DlgRegistration::ClearPassword(SV::Edit& edit)
{
    const uint16_t len = edit.GetText().Len();
    // A text of six characters is first replaced by six blanks and only then emptied. An empty
    // field skips the first step.
    if (len) edit.SetText(SV::String().Fill(len, ' '));
    edit.SetText(SV::String());
}

// ---------------------------------------------------------------- DlgLogin

DlgLogin::DlgLogin(SV::Window* parent, RegLoginData& data)
    : DlgRegistration(parent, RID_DLG_LOGIN, data.title), m_data(data), m_info(this, SV::ResId(1)),
      m_userLabel(this, SV::ResId(2)), m_user(this, SV::ResId(1)),
      m_passwordLabel(this, SV::ResId(3)), m_password(this, SV::ResId(2)),
      m_enter(this, SV::ResId(1)), m_exit(this, SV::ResId(1))
{
    // The resource may be released only now, because the controls in the initializer list are
    // still read from it.
    FreeResource();
    m_user.SetMaxTextLen(REG_MAX_USERNAME);
    m_password.SetMaxTextLen(REG_MAX_PASSWORD);
    m_password.SetEchoChar('*');
    m_enter.ChangeClickHdl(LINK(this, DlgLogin, EnterHdl));
    m_exit.ChangeClickHdl(LINK(this, DlgLogin, ExitHdl));
    m_user.SetText(data.lastUser);
    // With a known last user only the password is left to type, so the focus goes straight to it;
    // otherwise it starts in the name field.
    if (!data.lastUser.IsEmpty())
        m_password.GrabFocus();
    else
        SelectAll(m_user);
}

bool DlgLogin::Close()
{
    // Closing the window while the dialog runs counts as leaving it, with the same -1 as the exit
    // button. Outside Execute there is no dialog to end, and the base class handles the close.
    if (IsInExecute()) {
        ClearPassword(m_password);
        EndDialog(-1);
        return true;
    }
    return DlgRegistration::Close();
}

int32_t DlgLogin::EnterHdl(SV::PushButton*)
{
    XUserEntry entry;
    const SV::String name = m_user.GetText();
    // The preset 60 stands when there is no database, so the login is then refused as for an
    // unknown user.
    int32_t result = 60;
    {
        // The inner block ends the life of the typed copy right after the check, before an error
        // box can open and wait for the user.
        SecretText password(m_password.GetText());
        if (m_data.database) result = m_data.database->GetUserAccount(name, password.Get(), entry);
    }
    if (Low(result) != 0) {
        ShowRegistrationError(this, result, m_data.database);
        // For an unknown user the name has to be typed again, so the password is dropped and the
        // name selected. After other errors, such as 61, the name stays and the password is
        // selected.
        if (Low(result) == 60) {
            ClearPassword(m_password);
            SelectAll(m_user);
        } else {
            SelectAll(m_password);
        }
        return 0;
    }
    ClearPassword(m_password);
    // This line is reached only with a low part of 0, which the preset 60 rules out without a
    // database, so the pointer is set here.
    m_data.database->SetCurrentUser(entry);
    // The user's level is the dialog result and becomes the return value of LoginUser. Since level
    // 0 is an administrator, leaving the dialog has to be told apart by -1.
    EndDialog(entry.GetUserLevel());
    return 1;
}

int32_t DlgLogin::ExitHdl(SV::PushButton*)
{
    ClearPassword(m_password);
    EndDialog(-1);
    return 1;
}

// ---------------------------------------------------------------- DlgAdmin

DlgAdmin::DlgAdmin(SV::Window* parent, RegAdminData& data)
    : DlgRegistration(parent, RID_DLG_ADMIN, data.title), m_data(data), m_info(this, SV::ResId(1)),
      m_passwordLabel(this, SV::ResId(2)), m_password(this, SV::ResId(1)),
      m_confirmLabel(this, SV::ResId(3)), m_confirm(this, SV::ResId(2)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    FreeResource();
    for (SV::Edit* e : {&m_password, &m_confirm}) {
        e->SetMaxTextLen(REG_MAX_PASSWORD);
        e->SetEchoChar('*');
    }
    m_ok.ChangeClickHdl(LINK(this, DlgAdmin, OkHdl));
    m_cancel.ChangeClickHdl(LINK(this, DlgAdmin, CancelHdl));
    m_password.GrabFocus();
}

bool DlgAdmin::Close()
{
    if (IsInExecute()) {
        ClearPassword(m_password);
        ClearPassword(m_confirm);
        EndDialog(-1);
        return true;
    }
    return DlgRegistration::Close();
}

int32_t DlgAdmin::OkHdl(SV::PushButton*)
{
    int32_t result = 0;
    {
        SecretText password(m_password.GetText());
        SecretText confirm(m_confirm.GetText());
        // The two entries are compared before the database is touched, so a typing error creates
        // nothing.
        if (!(password.Get() == confirm.Get())) {
            ShowRegistrationError(this, 65, m_data.database);
            SelectAll(m_password);
            return 0;
        }
        // Without a database the result is 37, which ShowRegistrationError passes on to the
        // general error table.
        result = m_data.database ? m_data.database->Create(password.Get().GetStr()) : 37;
    }
    if (Low(result) == 0) {
        ClearPassword(m_password);
        ClearPassword(m_confirm);
        // Success is 0 here, unlike the 1 of DlgChangePassword; CreateDatabase takes any other
        // value as a dialog that was left.
        EndDialog(0);
        return 1;
    }
    ShowRegistrationError(this, result, m_data.database);
    // The confirmation is emptied after a failure such as 66, so the next attempt needs both
    // entries typed again.
    ClearPassword(m_confirm);
    SelectAll(m_password);
    return 0;
}

int32_t DlgAdmin::CancelHdl(SV::PushButton*)
{
    ClearPassword(m_password);
    ClearPassword(m_confirm);
    EndDialog(-1);
    return 1;
}

// ---------------------------------------------------------------- DlgChangePassword

DlgChangePassword::DlgChangePassword(SV::Window* parent, RegPasswordData& data)
    : DlgRegistration(parent, RID_DLG_CHANGEPASSWORD, data.title), m_data(data),
      m_info(this, SV::ResId(1)), m_oldLabel(this, SV::ResId(2)), m_old(this, SV::ResId(1)),
      m_newLabel(this, SV::ResId(3)), m_new(this, SV::ResId(2)), m_confirmLabel(this, SV::ResId(4)),
      m_confirm(this, SV::ResId(3)), m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    m_info.SetText(m_info.GetText() + "\n'" + data.userName + "'");
    for (SV::Edit* e : {&m_old, &m_new, &m_confirm}) {
        e->SetMaxTextLen(REG_MAX_PASSWORD);
        e->SetEchoChar('*');
        e->SetText(SV::String());
    }
    m_ok.ChangeClickHdl(LINK(this, DlgChangePassword, OkHdl));
    // A reset does not check the old password, so its field is disabled and the focus starts in
    // the new one.
    if (data.reset) {
        m_oldLabel.Disable();
        m_old.Disable();
        m_new.GrabFocus();
    } else {
        m_old.GrabFocus();
    }
}

// Returns 0 in the low part on success, 37 without a database, 60 for an unknown user and 61 for a
// wrong old password; other codes come from the database. The entry read at the start is handed to
// the database call and used again after it.
int32_t DlgChangePassword::ChangeUserPassword(const SV::String& oldPassword,
                                              const SV::String& newPassword)
{
    XUserDatabase* db = m_data.database;
    if (!db) return 37;
    XUserEntry entry;
    if (db->SeekUserEntry(m_data.userName, entry) != 0) return 60;
    // The stored password is salted, so the typed old password is checked
    // against it rather than encoded again; every stored form (also the old
    // ones) can be checked, and the new password is written in the modern
    // form.
    if (!m_data.reset && !entry.GetEncodedPassword().Matches(oldPassword.GetStr())) return 61;
    // The password and the user's signing key change in one rebuild: the
    // same key under the new password when the user typed the old one, a
    // new certified one after a reset (the old public half stays for what
    // it signed).
    int32_t result = db->ChangeUserPassword(m_data.userName, m_data.reset ? nullptr : &oldPassword,
                                            newPassword, &entry);
    if (Low(result) == 0) {
        ShowRegistrationInfo(this, m_data.userName);
        // An administrator who resets another user's password does not keep
        // it in memory.
        if (m_data.reset) entry.SetLoginPassword(SV::String());
        db->SetCurrentUser(entry);
    }
    return result;
}

int32_t DlgChangePassword::OkHdl(SV::PushButton*)
{
    int32_t result = 0;
    {
        SecretText oldPassword(m_old.GetText());
        SecretText newPassword(m_new.GetText());
        SecretText confirm(m_confirm.GetText());
        if (!(newPassword.Get() == confirm.Get())) {
            ShowRegistrationError(this, 65, m_data.database);
            SelectAll(m_new);
            return 0;
        }
        result = ChangeUserPassword(oldPassword.Get(), newPassword.Get());
    }
    if (Low(result) != 0) {
        ShowRegistrationError(this, result, m_data.database);
        ClearPassword(m_confirm);
        // A wrong old password makes the user start over: the other two fields are emptied and the
        // old one is selected. After other errors the old password stays and only the new one has
        // to be entered again.
        if (result == 61) {
            ClearPassword(m_new);
            SelectAll(m_old);
        } else {
            SelectAll(m_new);
        }
        return 0;
    }
    for (SV::Edit* e : {&m_old, &m_new, &m_confirm})
        ClearPassword(*e);
    // ChangePassword looks for exactly this 1 before it refreshes the current user.
    EndDialog(1);
    return 1;
}

// ---------------------------------------------------------------- XRegistrationInterface

XRegistrationInterface::XRegistrationInterface(const char* name, const char* path)
    : m_database(std::make_unique<XUserDatabase>(name, path))
{
}

XRegistrationInterface::~XRegistrationInterface() = default;

// The resource manager and the parent are kept as pointers and used by each later dialog, so both
// must stay valid for as long as dialogs can be opened.
void XRegistrationInterface::Init(SV::ResMgr* resMgr, SV::Window* parent, const char* title)
{
    m_resMgr = resMgr;
    m_parent = parent;
    m_title = SV::String(title);
}

// Returns the level of the user, or -1 when nobody logged in. With protection 0 no dialog appears
// and the result is 0, the same value as the first administrator level. With protection -1 the
// login ends without a message from here.
short XRegistrationInterface::LoginUser(const char* lastUserName)
{
    if (!m_database) {
        ShowRegistrationError(m_parent, 37, nullptr);
        return -1;
    }
    const int32_t protection = m_database->GetProtection();
    if (protection == 0) return 0;
    if (protection == -1) return -1;
    RegLoginData data;
    data.database = m_database.get();
    data.title = m_title;
    data.lastUser = SV::String(lastUserName);
    return ExecuteRegistrationDialog<DlgLogin>(m_resMgr, m_parent, data);
}

void XRegistrationInterface::ChangePassword(const char* userName)
{
    if (!m_database) {
        ShowRegistrationError(m_parent, 37, nullptr);
        return;
    }
    const SV::String name(userName);
    XUserEntry entry;
    // An unknown name is reported at once, so the dialog opens only for a user that the database
    // holds.
    if (m_database->SeekUserEntry(name, entry) != 0) {
        ShowRegistrationError(m_parent, 60, m_database.get());
        return;
    }
    // The name has to be read before the dialog runs, because the dialog sets the current user
    // itself when it succeeds.
    const SV::String current = m_database->GetCurrentUser().GetUserName();
    RegPasswordData data;
    data.database = m_database.get();
    data.title = m_title;
    data.userName = name;
    // With reset off the dialog asks for the old password and checks it.
    data.reset = false;
    if (ExecuteRegistrationDialog<DlgChangePassword>(m_resMgr, m_parent, data) == 1 &&
        name == current && m_database->SeekUserEntry(name, entry) == 0)
        m_database->SetCurrentUser(entry);
}

short XRegistrationInterface::CreateDatabase()
{
    if (!m_database) {
        ShowRegistrationError(m_parent, 37, nullptr);
        return -1;
    }
    RegAdminData data;
    data.database = m_database.get();
    data.title = m_title;
    if (ExecuteRegistrationDialog<DlgAdmin>(m_resMgr, m_parent, data) != 0) return -1;
    // The database is read anew so that this object works with the state just created.
    m_database->Reload();
    return 0;
}

short XRegistrationInterface::UserManagement()
{
    if (!m_database) {
        ShowRegistrationError(m_parent, 37, nullptr);
        return -1;
    }
    RegManagerData data;
    data.database = m_database.get();
    data.title = m_title;
    data.resMgr = m_resMgr;
    data.changed = false;
    // The dialog's own result is not used; whether anything was edited is read from the changed
    // flag of the record, which is why the flag is set to false beforehand.
    ExecuteRegistrationDialog<DlgUserManager>(m_resMgr, m_parent, data);
    // Without a change the reload is skipped and 0 is returned; 1 tells the caller that users were
    // edited.
    if (!data.changed) return 0;
    const SV::String current = m_database->GetCurrentUser().GetUserName();
    m_database->Reload();
    XUserEntry entry;
    // The protection is tested first, so a user is looked up only when the reloaded database
    // reports 1, and is set only when the name is still in it.
    if (m_database->GetProtection() == 1 && m_database->SeekUserEntry(current, entry) == 0)
        m_database->SetCurrentUser(entry);
    return 1;
}

SV::String XRegistrationInterface::GetCurrentUserName() const
{
    // This getter and the three after it read the database without a null test and rely on the
    // constructor having created it. After a login they give the data of the entry that DlgLogin
    // set.
    return m_database->GetCurrentUser().GetUserName();
}

SV::String XRegistrationInterface::GetCurrentFullName() const
{
    return m_database->GetCurrentUser().GetFullName();
}

SV::String XRegistrationInterface::GetCurrentLoginPassword() const
{
    return m_database->GetCurrentUser().GetLoginPassword();
}

short XRegistrationInterface::GetCurrentUserLevel() const
{
    return m_database->GetCurrentUser().GetUserLevel();
}

int XRegistrationInterface::GetProtection() const
{
    // Without a database the answer is 0, the value that LoginUser takes as no login needed.
    return m_database ? m_database->GetProtection() : 0;
}

int32_t XRegistrationInterface::GetError() const
{
    return m_database ? m_database->GetError() : 0;
}

void XRegistrationInterface::ErrorMessage(SV::Window* parent, int32_t code)
{
    // Uses the window passed in instead of the parent from Init, so the box belongs to the window
    // that reports the error.
    ShowRegistrationError(parent, code, m_database.get());
}
