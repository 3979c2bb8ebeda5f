#pragma once
// The user database: one binary file of accounts (user name, full name,
// stored password, comment, level, password ageing) that also decides whether
// the login is on. Passwords are written as salted PBKDF2-HMAC-SHA256 keys in
// the record's reserved bytes with a marker in the password field; the DES
// crypt and the older shifted forms of earlier files are read only to check
// a password and are replaced by the modern form on the next successful check.
//
// The program seals the file: a last record before the end of the list holds
// an HMAC-SHA256 over every byte before it, keyed by a random key in the
// file beside the database (its name + ".key"). Both are their owner's
// alone, or in a folder that carries a group that group's
// (platform/win/group_folder.h). A database whose
// seal does not fit, or an unsealed one once the key file says the database
// was sealed, is refused at every read: it was changed outside the program.
// Every change rebuilds the file whole (temporary file and rename) with a
// new seal. Legacy (shifted plain text) passwords count only in
// an unsealed database of an older version, or when they were carried over
// into the first seal of such a database.
//
// Each user may also have a signing key record: the public key and the
// private key encrypted (AES-256-GCM) under a PBKDF2 key of the user's
// password. It is made at the user's first login, unlocked at every login,
// re-encrypted when the user changes the password and retired (public half
// kept, so that older signatures still verify) when an administrator sets
// it.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MessageSigner;

class EncodedPassword
{
public:
    enum Form : unsigned char
    {
        FORM_CRYPT = 0,  // DES crypt with the fixed salt (earlier files, empty password)
        FORM_LEGACY = 1, // plain text shifted by one byte (oldest files)
        FORM_PBKDF2 = 2, // salted PBKDF2-HMAC-SHA256, what this program writes
    };
    static constexpr uint32_t DEFAULT_ITERATIONS = 600000;
    // Marker in the password field of records in the modern form.
    static constexpr char MARKER[] = "PBKDF2-SHA256";

    // The crypt form of the empty password ("login off" for the Administrator).
    EncodedPassword();
    // The modern form of a typed password (fresh random salt); the empty
    // password keeps its crypt form so that it still means "no password".
    static EncodedPassword Make(const char* password);
    // The stored form: the 32 password bytes and the 114 reserved bytes.
    EncodedPassword(const unsigned char* text32, const unsigned char* reserved114);

    Form GetForm() const { return form_; }
    bool IsLegacy() const { return form_ == FORM_LEGACY; }
    bool IsEmpty() const;
    // Whether the typed password is the stored one (constant-time compare).
    bool Matches(const char* password) const;
    bool operator==(const EncodedPassword& other) const;

    void Store(unsigned char* text32, unsigned char* reserved114) const;

    // Derives a key of the typed password as a check would, and forgets
    // it: a login that fails before any check takes the time of one.
    static void DeriveForTiming(const char* password);
    // Iterations of newly made keys; never below the default outside tests.
    static void SetIterations(uint32_t iterations) { iterations_ = iterations; }
    static uint32_t GetIterations() { return iterations_; }

private:
    Form form_ = FORM_CRYPT;
    unsigned char text_[32] = {};
    uint32_t rounds_ = 0;
    unsigned char salt_[16] = {};
    unsigned char key_[32] = {};
    static uint32_t iterations_;
};

class XUserEntry
{
public:
    static constexpr int BUFFER_SIZE = 512;
    struct FileBuffer
    {
        unsigned char bytes[BUFFER_SIZE];
    };

    XUserEntry();
    XUserEntry(const SV::String& userName, const EncodedPassword& password);
    XUserEntry(const SV::String& userName, const SV::String& fullName, short level,
               const SV::String& comment, const EncodedPassword& password);

    // 0 when the password fits (detail 67 in the high word: grace login),
    // 61 wrong password, 62 | 68 << 16 expired without grace.
    int32_t CheckAccount(const SV::String& password);
    int32_t SetPassword(const char* password);
    int32_t ChangePassword(const EncodedPassword& old, const char* newPassword);
    // Whether the stored form should be replaced by the modern one.
    bool NeedsUpgrade() const { return upgraded_; }

    int Write(int handle) const;
    int Read(int handle);
    void Encode(FileBuffer& buffer) const;
    // The entry a stored record holds.
    void Load(const FileBuffer& buffer) { Decode(buffer); }

    const SV::String& GetUserName() const { return userName_; }
    const SV::String& GetFullName() const { return fullName_; }
    const SV::String& GetComment() const { return comment_; }
    const SV::String& GetLoginPassword() const { return loginPassword_; }
    short GetUserLevel() const { return level_; }
    const EncodedPassword& GetEncodedPassword() const { return password_; }
    int HasEmptyPwd() const { return password_.IsEmpty() ? 1 : 0; }
    void SetFullName(const SV::String& s) { fullName_ = s; }
    void SetComment(const SV::String& s) { comment_ = s; }
    void SetLoginPassword(const SV::String& s) { loginPassword_ = s; }
    void SetUserLevel(short level) { level_ = level; }
    int32_t GetValidity() const { return validity_; }
    void SetValidity(int32_t seconds) { validity_ = seconds; }
    uint32_t GetExpiry() const { return expiry_; }
    void SetExpiry(uint32_t seconds) { expiry_ = seconds; }
    int32_t GetGraceCount() const { return grace_; }
    void SetGraceCount(int32_t count) { grace_ = count; }

    // Failed logins in a row, the moment (seconds since 1970 UTC) of the
    // last one, and since when the login is locked (0: not locked). Kept in
    // the record's reserved bytes, which older versions keep as they are.
    uint16_t GetFailures() const { return failures_; }
    uint32_t GetLastFailure() const { return lastFailure_; }
    uint32_t GetLockedSince() const { return lockedSince_; }
    bool IsLocked() const { return lockedSince_ != 0; }
    // Whether an administrator was told of the lock at a login.
    bool IsLockReported() const { return (loginState_ & 1) != 0; }
    void SetFailures(uint16_t failures, uint32_t last)
    {
        failures_ = failures;
        lastFailure_ = last;
    }
    void SetLocked(uint32_t since)
    {
        lockedSince_ = since;
        loginState_ = 0;
    }
    void SetLockReported() { loginState_ |= 1; }

protected:
    void Decode(const FileBuffer& buffer);

private:
    SV::String userName_;
    SV::String fullName_;
    EncodedPassword password_;
    SV::String loginPassword_;
    SV::String comment_;
    short level_ = 3;
    int32_t validity_ = -1;
    uint32_t expiry_ = 0xFFFFFFFFu; // stored as -1; read unsigned past 2038
    int32_t grace_ = -1;
    uint16_t failures_ = 0;
    uint32_t lastFailure_ = 0;
    uint32_t lockedSince_ = 0;
    uint8_t loginState_ = 0;
    bool upgraded_ = false;
};

class XUserDatabase
{
public:
    XUserDatabase(const char* name, const char* path);
    ~XUserDatabase();
    XUserDatabase(const XUserDatabase&) = delete;
    XUserDatabase& operator=(const XUserDatabase&) = delete;

    unsigned short Reload();
    int32_t SeekUserEntry(const SV::String& name, XUserEntry& out);
    // Checks the password; a grace login or an upgrade of the stored form is
    // written back to the file at once. Every failure is recorded: a wrong
    // password counts against the login, which GetLockAfter failures in a
    // row lock (72: locked, whatever the password; the fixed System
    // Administrator, whom nobody could unlock, for 30 minutes: detail 73);
    // a name that is not a user's is recorded without a login, after a key
    // derivation that makes it take the time of a check (60).
    int32_t GetUserAccount(const SV::String& name, const SV::String& password, XUserEntry& out);
    // Failed logins in a row that lock a login (kept in the database).
    static constexpr uint16_t DEFAULT_LOCK_AFTER = 5;
    uint16_t GetLockAfter();
    // 0, or the error of the rebuild (66 for 0 attempts).
    int32_t SetLockAfter(uint16_t attempts);
    // An administrator unlocks the login; its failures are forgotten.
    int32_t UnlockLogin(const SV::String& name);
    // The locks and failed logins not yet reported to an administrator,
    // as a text (empty when there are none); they count as reported then.
    SV::String TakeLoginNotice();
    // The moment in seconds since 1970 UTC the login records use (tests).
    static void SetClockForTests(uint32_t (*now)());
    int32_t WriteUserEntry(const XUserEntry& entry);
    int32_t AddUserEntry(const XUserEntry& entry);
    int32_t DeleteUserEntry(const SV::String& name);
    int32_t GetUserList(std::vector<SV::String>& names);
    int32_t Create(const char* password);

    // A fresh installation: without a file an empty database (login off) is
    // created; an existing file is left alone. Returns the error of Open.
    int32_t CreateIfMissing();
    // The first start of a configuration: when the target folder has no
    // database "vexa.pwd", the installation's configuration folder gives its
    // own with its key file, both or neither (a database without a key
    // file beside it only where the target has no key file either). True
    // when a database was copied.
    static bool CopyFromInstallation(const SV::String& installedFolder,
                                     const SV::String& targetFolder);

    // The user's signing key: the private key's hex (PKCS#8 DER) unlocked
    // with the password; a user without a key (or whose key the password no
    // longer opens) gets a new pair, written at once. 0 and an empty text for
    // an empty password; else 0 or an error code.
    int32_t UnlockSigningKey(const SV::String& name, const SV::String& password,
                             SV::String& privateHex);
    // After a password change: the key re-encrypted under the new password
    // when the old one is known and opens it; else the key is retired and a
    // new one made under the new password.
    int32_t RekeySigningKey(const SV::String& name, const SV::String* oldPassword,
                            const SV::String& newPassword);
    // The public keys (hex of X.509 DER) the user has had, the current first.
    std::vector<SV::String> GetPublicKeys(const SV::String& name);
    // Key size of new signing keys; never below the default outside tests.
    static constexpr unsigned DEFAULT_KEY_BITS = 2048;
    static void SetKeyBits(unsigned bits) { keyBits_ = bits; }

    // --- Certification ---------------------------------------------------
    // The registration key certifies the users: its pair is made when the
    // database gets an Administrator password (for a database of an earlier
    // version, at an administrator's first login: CertifyDatabase), and its
    // private half is kept for each administrator encrypted under that
    // administrator's password. It signs each user's certificate: login,
    // full name, level, and every public key the user had with the moments
    // it was issued and retired. In a certified database the administrator
    // makes a user's signing key (adding the user, setting the password),
    // the user's first login encrypts it anew, and only the key the
    // certificate names as current signs. The seal still tells damage; the
    // certificates tell what nobody without an administrator's password can
    // make.
    struct CertifiedKey
    {
        SV::String publicHex;
        uint32_t issued = 0;  // seconds since 1970 UTC
        uint32_t retired = 0; // 0: the current key
    };
    struct Certificate
    {
        bool valid = false; // signed by the registration key and true to the record
        SV::String login;
        SV::String fullName;
        short level = 3;
        std::vector<CertifiedKey> keys;
        uint32_t moment = 0;
        SV::String certifier;
    };
    bool IsCertified();
    // The registration key's public half (hex of X.509 DER) and its
    // fingerprint (SHA-256 of the DER, lower-case hex); empty without one.
    SV::String GetRegistrationKey();
    SV::String GetFingerprint();
    // The login's certificate as the database holds it; not valid when it
    // is missing, does not verify, or the user's record says otherwise.
    Certificate GetCertificate(const SV::String& name);
    // An administrator's copy of the registration key, opened with the
    // password: the private half's hex, or empty (0 either way unless the
    // file fails).
    int32_t UnlockRegistrationKey(const SV::String& name, const SV::String& password,
                                  SV::String& privateHex);
    // What an administrator's copy of the registration key says of the
    // database's: it opens to it; there is no registration key; the
    // administrator holds no copy; the copy does not open with the
    // password; or it opens to another key (the registration was made anew
    // outside the program). The fingerprints of the database's key and of
    // the one the copy holds (when it opens).
    struct RegistrarCheck
    {
        enum State
        {
            OPENS,
            NO_ROOT,
            NO_COPY,
            NOT_OPENED,
            OTHER_KEY
        } state = NO_ROOT;
        SV::String database;
        SV::String held;
    };
    // 0 (the outcome in check, the private half's hex in privateHex when it
    // opens) or the error of the file.
    int32_t CheckRegistrationKey(const SV::String& name, const SV::String& password,
                                 RegistrarCheck& check, SV::String* privateHex = nullptr);

    // --- The pin ----------------------------------------------------------
    // The installation pins user databases to their registration keys in a
    // text file of its own configuration, which only root may write
    // (PIN_FILE in the installation's "config" folder, written by "vexa
    // --pin-registration DATABASE"): one line "<fingerprint> <database
    // path>" each. A pinned database whose registration key is another, or
    // which has none, is refused (59 with detail 21), one that is missing is
    // not made anew, and a new registration key is never made for it (59
    // with detail 22). Without a pin the database's own key is the root.
    static constexpr const char* PIN_FILE = "registration.pin";
    // The pin file this program reads (empty: none).
    static void SetPinFile(const SV::String& file);
    static SV::String GetPinFile();
    // What Open found: the fingerprint the pin names for this database
    // (empty: not pinned), whether the pin file could not be read, and the
    // fingerprint of the database's registration key (empty: none).
    const SV::String& GetPinnedFingerprint() const { return pinned_; }
    bool IsPinUnreadable() const { return pinUnreadable_; }
    const SV::String& GetFoundFingerprint() const { return found_; }
    // Pins the database at path to the registration key with the
    // fingerprint in the pin file (the line of that database replaced);
    // the fingerprint it was pinned to before in previous (empty: none).
    // False with the reason in problem.
    static bool WritePin(const SV::String& pinFile, const SV::String& path,
                         const SV::String& fingerprint, SV::String& previous, std::string& problem);
    // The registration key of the session (an administrator's login): the
    // changes below certify with it. Kept in memory only.
    static void SetRegistrar(const SV::String& login, const SV::String& privateHex);
    static void ClearRegistrar();
    static bool HasRegistrar();
    static SV::String GetRegistrarLogin();
    static std::unique_ptr<MessageSigner> CreateRegistrarSigner();
    // A database without a registration key gets one from the
    // administrator (level 0 or 1) whose password it is, and every user a
    // certificate as the database holds them (this object certifies with
    // it from then on; so does one that Create made). 61 for another login
    // or a wrong password.
    int32_t CertifyDatabase(const SV::String& name, const SV::String& password);
    // Changes an administrator makes; in a certified database each needs
    // the session's registrar (74 without it) and certifies what it
    // changes. A new user gets a signing key encrypted under the password
    // (and an administrator a copy of the registration key); a reset
    // (oldPassword null) a new key, the old one retired now; the user's own
    // change keeps the keys under the new password. One rebuild each.
    int32_t AddUser(const XUserEntry& entry, const SV::String& password);
    int32_t ModifyUser(const XUserEntry& entry);
    int32_t ChangeUserPassword(const SV::String& name, const SV::String* oldPassword,
                               const SV::String& newPassword, XUserEntry* changed = nullptr);
    int32_t DeleteUser(const SV::String& name);

    // --- Group folders -----------------------------------------------------
    // The account's own GxP files in the configuration folder (the studies'
    // settings and their seals, the version book and its key) get the
    // rights their folder calls for; the text names those of other accounts
    // that this account cannot use, with what to run (empty when there are
    // none). The database and its key are shared so whenever they are
    // opened.
    static SV::String ShareConfiguration(const SV::String& folder);
    // For a shared file this account cannot use: whose it is, its rights
    // and what to run; empty when it can be used.
    static SV::String SharedFileAdvice(const SV::String& file);

    // Whether the open file carries the program's seal.
    bool IsSealed() const { return sealed_; }
    SV::String GetKeyFileName() const { return path_ + ".key"; }

    int32_t GetProtection() const { return protection_; }
    int32_t GetError() const { return error_; }
    const char* GetDBFileName() const { return path_.GetStr(); }
    void SetCurrentUser(const XUserEntry& entry) { current_ = entry; }
    const XUserEntry& GetCurrentUser() const { return current_; }

private:
    struct Record
    {
        uint16_t tag = 0;
        std::vector<unsigned char> data;
        uint32_t position = 0; // where it was read
    };
    unsigned short Open();
    // The records of the open file that a rebuild keeps (user records with
    // flags 0 and key records), in file order.
    int32_t ReadRecords(std::vector<Record>& out);
    // Rebuilds the file from the records, sealed, and opens it again.
    int32_t WriteRecords(const std::vector<Record>& records);
    // Reads the records, lets change edit them and writes them back.
    int32_t Rewrite(const std::function<int32_t(std::vector<Record>&)>& change);
    // Writes the entry over the user record at the position (when given)
    // and, for a failure, adds it to the log of failed logins.
    int32_t RecordLogin(const XUserEntry* entry, uint32_t position, bool failed);
    // 0 when the open file's seal fits (or it may stay unsealed); else the
    // error of a changed database.
    int32_t CheckSeal();
    // 0 when the database has the registration key its pin names (or no
    // pin applies); else the error of a database that is not the pinned one.
    int32_t CheckPin();
    bool ReadKey();
    bool WriteKey(bool sealed);
    unsigned short Close();
    // Whether a version book of GxP evaluations lies beside the database.
    bool HasVersionBook() const;
    // Certification inside a rebuild.
    static const Record* FindRecord(const std::vector<Record>& records, uint16_t tag,
                                    const SV::String* user);
    static std::string RootOf(const std::vector<Record>& records);
    static bool ReadCertificate(const std::vector<Record>& records, const SV::String& name,
                                Certificate& out);
    static Certificate CertificateOf(const std::vector<Record>& records, const SV::String& name);
    // The login's current signing keys become retired ones.
    static void RetireKeys(std::vector<Record>& records, const SV::String& name);
    int32_t IssueKey(std::vector<Record>& records, const SV::String& name,
                     const SV::String& password, bool issued);
    int32_t WriteCertificate(std::vector<Record>& records, const SV::String& name);
    int32_t GrantRegistrationKey(std::vector<Record>& records, const SV::String& name,
                                 const SV::String& password);
    // The registration key this object made (a new database, a
    // certification), else the session's.
    const std::string& RegistrarKey() const;
    SV::String RegistrarLogin() const;
    void WipeRegistrar();
    static void RevokeRegistrationKey(std::vector<Record>& records, const SV::String& name);
    int32_t Certify(std::vector<Record>& records, const SV::String& name,
                    const SV::String& password);
    bool IsOK() const { return error_ == 0; }
    int32_t Fail(int32_t code)
    {
        error_ = code;
        return code;
    }

    int32_t error_ = 0;
    SV::String path_;
    int handle_ = -1;
    char name_[24] = {};
    short version_ = 10;
    unsigned char header_[32] = {};
    short protection_ = -1;
    XUserEntry current_;
    bool sealed_ = false;
    bool legacyAllowed_ = false; // legacy passwords count
    std::string key_;            // the seal key, empty when there is none
    bool keySealed_ = false;     // the key file says the database was sealed
    std::string registrarKey_;   // the registration key this object made
    SV::String registrarLogin_;
    SV::String pinned_; // the fingerprint the pin names, empty: not pinned
    SV::String found_;  // the fingerprint of the registration key Open found
    bool pinUnreadable_ = false;
    static unsigned keyBits_;
};
