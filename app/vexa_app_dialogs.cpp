// The application's login and user registration, and the end of the
// splash window.

#include "app/about_window.h"
#include "app/login_dialog.h"
#include "app/user_database.h"
#include "app/vexa_app.h"

#include "base/persist/xerror.h"
#include "base/version.h"
#include "framework/files/signing_keys.h"
#include "framework/x_ids.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

namespace {

const char REGISTRATION[] = "VEXA Registration";
constexpr int32_t DB_NOT_FOUND = 59 + 16 * 65536;

// String ids of the registration item's texts.
constexpr uint16_t STR_CREATE = 1080, STR_CREATE_HELP = 1081;
constexpr uint16_t STR_CHANGE = 1082, STR_CHANGE_HELP = 1083;
constexpr uint16_t STR_MANAGE = 1084, STR_MANAGE_HELP = 1085;

void WipeAndClear(SV::String& s)
{
    for (uint16_t i = 0; i < s.Len(); ++i)
        s.SetChar(i, 0);
    s = SV::String();
}

} // namespace

// The registration front end over the configured database, or the one in
// the configuration folder while none is configured.
static std::unique_ptr<XRegistrationInterface>
MakeRegistration(VexaApp& app, const SV::String& configured, SV::ResMgr* mgr)
{
    SV::String path = configured;
    if (path.IsEmpty()) {
        path = app.GetConfigPath();
        if (!path.IsEmpty() && path.GetChar(uint16_t(path.Len() - 1)) != '/') path += "/";
        path += "vexa.pwd";
    }
    auto registration = std::make_unique<XRegistrationInterface>(REGISTRATION, path.GetStr());
    // A fresh installation has no database yet: an empty one (login off)
    // is made; an existing file that cannot be used is never replaced.
    if (registration->GetProtection() == -1 && registration->GetError() == DB_NOT_FOUND &&
        registration->GetDatabase())
        registration->GetDatabase()->CreateIfMissing();
    registration->Init(mgr, SV::Application::GetAppWindow(), REGISTRATION);
    return registration;
}

namespace {

// The users the registration key certifies, looked up in the database
// file whenever a signature is checked; only certificates of the key the
// session began with count.
class DatabaseRegistry : public SigningKeys::Registry
{
public:
    DatabaseRegistry(const SV::String& path, const SV::String& key) : m_path(path), m_key(key) {}
    SigningKeys::CertifiedUser Lookup(const SV::String& login) const override
    {
        SigningKeys::CertifiedUser user;
        XUserDatabase db(REGISTRATION, m_path.GetStr());
        const XUserDatabase::Certificate c = db.GetCertificate(login);
        if (!c.valid || !(db.GetRegistrationKey() == m_key)) return user;
        user.certified = true;
        user.fullName = c.fullName;
        user.level = c.level;
        for (const XUserDatabase::CertifiedKey& k : c.keys)
            user.keys.push_back({k.publicHex, int64_t(k.issued), int64_t(k.retired)});
        return user;
    }
    SV::String GetKey() const override { return m_key; }

private:
    SV::String m_path;
    SV::String m_key;
};

} // namespace

// What an administrator's login says when the copy of the registration key
// he holds does not open to the database's.
static void TellRegistrarCheck(const XUserDatabase::RegistrarCheck& check)
{
    SV::String text;
    switch (check.state) {
    case XUserDatabase::RegistrarCheck::OTHER_KEY:
        text = "The registration key you hold is not the key of this user registration.\n\n"
               "Your registration key: " +
               check.held + "\nRegistration key of the user database: " + check.database +
               "\n\nThe user registration was made anew or changed outside the program: the "
               "users and signing keys it certifies are not the ones its administrators "
               "certified. Do not work under GxP with it; restore the user database and its key "
               "file from a backup.";
        break;
    case XUserDatabase::RegistrarCheck::NOT_OPENED:
        text = "Your copy of the registration key of this user registration (" + check.database +
               ") does not open with your password: it was changed outside the program.\n\n"
               "Until an administrator whose copy opens sets your password anew, you cannot "
               "add, change or delete users.";
        break;
    case XUserDatabase::RegistrarCheck::NO_COPY:
        text = "You hold no copy of the registration key of this user registration (" +
               check.database +
               ").\n\nIf you held one before, the user registration was changed outside the "
               "program. An administrator who holds it gives you one by setting your password "
               "anew (User Registration, Password); until then you cannot add, change or "
               "delete users.";
        break;
    default:
        return;
    }
    SV::ErrorBox(SV::Application::GetAppWindow(), SV::WB_OK, text).Execute();
}

// The session's signer: the logged-in user's own key, unlocked with the
// password just checked; none while the login is off. A certified database
// (one with a registration key; an administrator's first login certifies
// one of an earlier version) is the session's registry, and an
// administrator's login opens the registration key for the changes of the
// user management. Without certificates the users' public keys are looked
// up in the database, and a user's key is made at the first login.
static void SetSessionSigner(XRegistrationInterface& registration, const SV::String& login,
                             const SV::String& fullName, const SV::String& password, short level)
{
    SigningKeys::ClearUserSigner();
    SigningKeys::SetRegistry(nullptr);
    SigningKeys::SetRegistrarSigner(SV::String(), nullptr);
    XUserDatabase::ClearRegistrar();
    XUserDatabase* db = registration.GetDatabase();
    if (!db) return;
    const SV::String path(db->GetDBFileName());
    SigningKeys::SetUserKeyLookup([path](const SV::String& user) {
        XUserDatabase keys(REGISTRATION, path.GetStr());
        return keys.GetPublicKeys(user);
    });
    if (registration.GetProtection() != 1 || login.IsEmpty() || password.IsEmpty()) return;
    const bool administrator = level == 0 || level == 1;
    if (administrator && !db->IsCertified()) (void)db->CertifyDatabase(login, password);
    SV::String fingerprint;
    if (const SV::String root = db->GetRegistrationKey(); !root.IsEmpty()) {
        SigningKeys::SetRegistry(std::make_shared<DatabaseRegistry>(path, root));
        fingerprint = SigningKeys::FingerprintOf(root);
        if (administrator) {
            // The administrator's copy of the registration key must open to
            // the database's: one that does not is told loudly.
            SV::String registrar;
            XUserDatabase::RegistrarCheck check;
            if (db->CheckRegistrationKey(login, password, check, &registrar) == 0) {
                if (check.state == XUserDatabase::RegistrarCheck::OPENS)
                    XUserDatabase::SetRegistrar(login, registrar);
                else
                    TellRegistrarCheck(check);
            }
            WipeAndClear(registrar);
        }
        if (XUserDatabase::HasRegistrar())
            SigningKeys::SetRegistrarSigner(login, std::shared_ptr<const MessageSigner>(
                                                       XUserDatabase::CreateRegistrarSigner()));
    }
    SV::String privateHex;
    if (db->UnlockSigningKey(login, password, privateHex) == 0 && !privateHex.IsEmpty()) {
        std::shared_ptr<const MessageSigner> signer(VexaCrypto::CreateSigner(privateHex.GetStr()));
        if (signer) SigningKeys::SetUserSigner(login, fullName, std::move(signer), fingerprint);
    }
    WipeAndClear(privateHex);
    if (!fingerprint.IsEmpty() && !SigningKeys::GetUserSigner())
        SV::WarningBox(SV::Application::GetAppWindow(), SV::WB_OK,
                       SV::String("The user registration certifies no signing key of ") + login +
                           ": evaluations under GxP rules cannot be saved.\n\nAn administrator "
                           "gives you one by setting your password anew (User Registration, "
                           "Password).")
            .Execute();
}

void VexaApp::SetRegistrationMenuItem(XRegistrationInterface& registration)
{
    uint16_t text = STR_CHANGE, help = STR_CHANGE_HELP;
    // The protection, not the level, says whether the login is off: the
    // fixed System Administrator logs in with level 0 too.
    const int32_t protection = registration.GetProtection();
    if (protection == 0) {
        text = STR_CREATE;
        help = STR_CREATE_HELP;
        WipeAndClear(m_userInfo.password);
        m_userInfo.userName = SV::String();
        m_userInfo.fullName = SV::String();
        m_userInfo.level = 0;
    } else if (m_userInfo.level == 0 || m_userInfo.level == 1) {
        text = STR_MANAGE;
        help = STR_MANAGE_HELP;
        m_userInfo.level = 1;
    }
    SV::ResMgr* mgr = m_resManager ? m_resManager : SV::Resource::GetResManager();
    if (!mgr) return;
    const SV::String itemText(mgr->GetString(text).c_str());
    const SV::String helpText(mgr->GetString(help).c_str());
    for (SV::MenuBar* bar : {GetMainMenuBar(), GetInitMenuBar()}) {
        if (!bar) continue;
        SV::Menu* options = bar->GetPopupMenu(MENU_OPTIONS);
        SV::Menu* menu = options ? options : static_cast<SV::Menu*>(bar);
        menu->SetItemText(ID_REGISTRATION, itemText);
        menu->SetHelpText(ID_REGISTRATION, helpText);
    }
}

bool VexaApp::Login()
{
    const SV::String folder = GetConfigPath();
    if (!GrantConfigFolderAccess(folder)) {
        ShowErrorMessage((SV::String("Insuffient previleges on Vexa config directory\r\n") +
                          folder + "\r\n\r\nThe access to the program is denied.")
                             .ConvertLineEnd()
                             .GetStr());
        return false;
    }
    // In a group folder the account's own GxP files are the group's; those
    // of other accounts that this one cannot use are named.
    if (SV::String advice = XUserDatabase::ShareConfiguration(folder); !advice.IsEmpty())
        SV::WarningBox(SV::Application::GetAppWindow(), SV::WB_OK, advice.ConvertLineEnd())
            .Execute();
    auto registration = MakeRegistration(*this, userDatabasePath_, m_resManager);
    if (registration->GetProtection() == -1) {
        registration->ErrorMessage(SV::Application::GetAppWindow(), registration->GetError());
        return false;
    }
    const short before = m_userInfo.level;
    const short level = registration->LoginUser(m_userInfo.userName.GetStr());
    if (level == -1) return false;

    m_userInfo.userName = registration->GetCurrentUserName();
    m_userInfo.level = level;
    m_userInfo.fullName = registration->GetCurrentFullName();
    WipeAndClear(m_userInfo.password);
    m_userInfo.password = registration->GetCurrentLoginPassword();
    XVersion::SetSoftwareOperator(m_userInfo.fullName, m_userInfo.userName);
    SetSessionSigner(*registration, m_userInfo.userName, m_userInfo.fullName, m_userInfo.password,
                     level);

    SetRegistrationMenuItem(*registration);
    if (m_userInfo.level != before || before == 1) ApplyUserGlpMode();
    // An administrator hears of the locks and failed logins since the last
    // administrator's login.
    if (registration->GetProtection() == 1 && m_userInfo.level == 1 &&
        registration->GetDatabase()) {
        SV::String notice = registration->GetDatabase()->TakeLoginNotice();
        if (!notice.IsEmpty())
            SV::WarningBox(SV::Application::GetAppWindow(), SV::WB_OK, notice.ConvertLineEnd())
                .Execute();
    }
    return true;
}

bool VexaApp::UserRegistration()
{
    auto registration = MakeRegistration(*this, userDatabasePath_, m_resManager);
    const int32_t protection = registration->GetProtection();
    if (protection == -1) {
        registration->ErrorMessage(SV::Application::GetAppWindow(), registration->GetError());
        return false;
    }
    if (protection == 0) {
        if (registration->CreateDatabase() == -1) return false;
        m_userInfo.userName = registration->GetCurrentUserName();
        m_userInfo.fullName = registration->GetCurrentFullName();
        WipeAndClear(m_userInfo.password);
        m_userInfo.password = registration->GetCurrentLoginPassword();
        m_userInfo.level = 1;
        XVersion::SetSoftwareOperator(m_userInfo.fullName, m_userInfo.userName);
        // The Administrator works on with his keys: the registration key
        // just made and his own signing key.
        SetSessionSigner(*registration, m_userInfo.userName, m_userInfo.fullName,
                         m_userInfo.password, 0);
        // The item follows the reloaded database (protected now, unless the
        // Administrator password was left empty).
        SetRegistrationMenuItem(*registration);
        ApplyUserGlpMode();
        return true;
    }
    if (m_userInfo.level == 1) {
        const short result = registration->UserManagement();
        if (registration->GetProtection() == 0) {
            SetRegistrationMenuItem(*registration); // level 0, login off
            ApplyUserGlpMode();
        }
        return result == 1;
    }
    registration->ChangePassword(m_userInfo.userName.GetStr());
    // The login password follows a change, so that a later check of the
    // logged-in user's password asks for the new one.
    if (registration->GetCurrentUserName() == m_userInfo.userName &&
        !registration->GetCurrentLoginPassword().IsEmpty()) {
        WipeAndClear(m_userInfo.password);
        m_userInfo.password = registration->GetCurrentLoginPassword();
    }
    return true;
}

void VexaApp::CloseSplash()
{
    if (!splash_) return;
    splash_->Hide();
    delete splash_;
    splash_ = nullptr;
}
